<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>LogBook1</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>LOG_BOOK_HIGH_GLUCOSE</source>
        <translation>High Glucose</translation>
    </message>
    <message>
        <source>LOG_BOOK_LOW_GLUCOSE</source>
        <translation>Low Glucose</translation>
    </message>
    <message>
        <source>LOG_BOOK_CHECK_VALUE</source>
        <translation>Control Solution</translation>
    </message>
    <message>
        <source>LOG_BOOK_MANUALLY</source>
        <translation>Manual Entry</translation>
    </message>
    <message>
        <source>LOG_BOOK_MEMO</source>
        <translation>Memo</translation>
    </message>
    <message>
        <source>LOG_BOOK_INSULIN</source>
        <translation>Insulin</translation>
    </message>
</context>
<context>
    <name>LogBook1TableViewHeader</name>
    <message>
        <source>LOG_BOOK_DATE</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_MORNING</source>
        <translation>Morning</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_NOON</source>
        <translation>Daytime</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_AFTERNOON</source>
        <translation>Afternoon</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_EVENING</source>
        <translation>Evening</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_NIGHT</source>
        <translation>Night</translation>
    </message>
</context>
<context>
    <name>LogBook2</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>Logbook2TableViewHeader</name>
    <message>
        <source>TESTSCHEDULE_MORNING</source>
        <translation>Morning</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_NOON</source>
        <translation>Daytime</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_AFTERNOON</source>
        <translation>Afternoon</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_EVENING</source>
        <translation>Evening</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_NIGHT</source>
        <translation>Night</translation>
    </message>
    <message>
        <source>LOGBOOK_ALL</source>
        <translation>All</translation>
    </message>
</context>
<context>
    <name>Logbook2TableViewCell</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>LOGBOOK_MEASURED_NUMBER</source>
        <translation>Count of Data</translation>
    </message>
    <message>
        <source>LOGBOOK_AVG</source>
        <translation>Average</translation>
    </message>
    <message>
        <source>LOGBOOK_MAXIMUM_VALUE</source>
        <translation>Maximum Value</translation>
    </message>
    <message>
        <source>LOGBOOK_MINIMUM_VALUE</source>
        <translation>Minimum Value</translation>
    </message>
    <message>
        <source>LOGBOOK_HIGH_GLUCOSE_COUNT</source>
        <translation>Hyperglycemia Count</translation>
    </message>
    <message>
        <source>LOGBOOK_LOW_GLUCOSE_COUNT</source>
        <translation>Hypoglycemia Count</translation>
    </message>
    <message>
        <source>LOGBOOK_STANDARD_DEVIATION</source>
        <translation>Standard Deviation</translation>
    </message>
    <message>
        <source>LOGBOOK_MEDIAN_VALUE</source>
        <translation>Median Value</translation>
    </message>
</context>
<context>
    <name>UserLogBook</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>UserLogbookTabbarView</name>
    <message>
        <source>LOG_BOOK_VIEW</source>
        <translation>View Glucose Record</translation>
    </message>
    <message>
        <source>LOG_BOOK_MEASUREMENT_STATISTICS</source>
        <translation>Glucose Statistics</translation>
    </message>
    <message>
        <source>LOG_BOOK_GLUCOSE_UNIT</source>
        <translation>Glucose Unit</translation>
    </message>
</context>
<context>
    <name>DiarylistTableviewCell</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>DiarylistTableviewHeader</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>UserDiaryList</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>DIARY_LIST_GLUCOSE_UNIT</source>
        <translation>Glucose Unit</translation>
    </message>
    <message>
        <source>DIARY_LIST_DATE</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>DIARY_LIST_TIME</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>DIARY_LIST_BLOOD_GLUCOSE</source>
        <translation>Glucose</translation>
    </message>
    <message>
        <source>DIARY_LIST_MEMO</source>
        <translation>Memo</translation>
    </message>
    <message>
        <source>DIARY_LIST_HIGH_GLUCOSE</source>
        <translation>High Glucose</translation>
    </message>
    <message>
        <source>DIARY_LIST_LOW_GLUCOSE</source>
        <translation>Low Glucose</translation>
    </message>
    <message>
        <source>DIARY_LIST_CHECK_VALUE</source>
        <translation>Control Solution</translation>
    </message>
    <message>
        <source>LOG_BOOK_MANUALLY</source>
        <translation>Manual Entry</translation>
    </message>
    <message>
        <source>LOG_BOOK_INSULIN</source>
        <translation>Insulin</translation>
    </message>
</context>
</TS>
