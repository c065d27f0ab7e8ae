<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CSVMakerThread</name>
    <message>
        <source>PET_SEX_MALE</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>PET_SEX_MALE_M</source>
        <translation>Male(N.)</translation>
    </message>
    <message>
        <source>PET_SEX_FEMALE</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>PET_SEX_FEMALE_M</source>
        <translation>Female(N.)</translation>
    </message>
</context>
<context>
    <name>XLSMakerThread</name>
    <message>
        <source>PET_SEX_MALE</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>PET_SEX_MALE_M</source>
        <translation>Male(N.)</translation>
    </message>
    <message>
        <source>PET_SEX_FEMALE</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>PET_SEX_FEMALE_M</source>
        <translation>Female(N.)</translation>
    </message>
</context>
<context>
    <name>CSVMakerModel</name>
    <message>
        <source>DATA_EXPORT_GLUCOSE_REPORT</source>
        <translation>Glucose Report</translation>
    </message>
</context>
<context>
    <name>XLSMakerModel</name>
    <message>
        <source>DATA_EXPORT_GLUCOSE_REPORT</source>
        <translation>Glucose Report</translation>
    </message>
</context>
<context>
    <name>DataSendView</name>
    <message>
        <source>DATA_EXPORT_TITLE</source>
        <translation>Export Data</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SAVE_AS</source>
        <translation>File Location</translation>
    </message>
    <message>
        <source>DATA_EXPORT_FILE_PATH</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SETTING_FILE_FORMAT</source>
        <translation>File Format</translation>
    </message>
    <message>
        <source>DATA_EXPORT_TERM</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELCET_1DAY</source>
        <translation>1 day</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELCET_3DAYS</source>
        <translation>3 days</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELCET_7DAYS</source>
        <translation>7 days</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELCET_14DAYS</source>
        <translation>14 days</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELCET_30DAYS</source>
        <translation>30 days</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELCET_60DAYS</source>
        <translation>60 days</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELCET_90DAYS</source>
        <translation>90 days</translation>
    </message>
    <message>
        <source>REPORT_SELECT_ALL_DATA</source>
        <translation>All Data</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELECT_USER_INVALID_POPUP</source>
        <translation>At least one user shoud be selected.</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELECT_CHECK_DIRECTORY_POPUP</source>
        <translation>Pease select the location of saved file.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_GLUCOSE_DATA_ROAD_FAIL_POPUP</source>
        <translation>There is no glucose data.</translation>
    </message>
    <message>
        <source>DATA_EXPORT_FILE_WRITE_FAIL_POPUP</source>
        <translation>The file could not be written.</translation>
    </message>
    <message>
        <source>DATA_EXPORT_FILE_WRITE_FAIL_FOLDER_POPUP</source>
        <translation>The file could not be written in %1. Choose another folder with Browse, then export again.</translation>
    </message>
</context>
<context>
    <name>DataLoadView</name>
    <message>
        <source>DATA_IMPORT_TITLE</source>
        <translation>Import Data</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SAVE_AS</source>
        <translation>File Location</translation>
    </message>
    <message>
        <source>DATA_IMPORT_FILE_PATH</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>DATA_IMPORT_TERM</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>DATA_IMPORT_NAME</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SPECIES</source>
        <translation>Species</translation>
    </message>
    <message>
        <source>DATA_IMPORT_BIRTH</source>
        <translation>Date of Birth</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SEX</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>DATA_IMPORT_FORMAT_POPUP</source>
        <translation>Failed to import data.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_ONE_POPUP</source>
        <translation>1 line was skipped.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_POPUP</source>
        <translation>%1 lines were skipped.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_LINE_LIST</source>
        <translation>%1 and %2</translation>
    </message>
    <message>
        <source>DATA_IMPORT_NO_PET_POPUP</source>
        <translation>Select a pet first.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_OTHER_PET_CONFIRM</source>
        <translation>This file holds the readings of %1 (%2). Store them for %3 (%4)?</translation>
    </message>
    <message>
        <source>DATA_IMPORT_OTHER_PET_NO_SPECIES_CONFIRM</source>
        <translation>This file holds the readings of %1. Store them for %2 (%3)?</translation>
    </message>
    <message>
        <source>DATA_IMPORT_UPLOAD_INCOMPLETE_POPUP</source>
        <translation>Not every reading was stored.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_TOO_LARGE</source>
        <translation>The file is larger than 256 MB.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_NOT_EXPORT</source>
        <translation>The file is not a Kanoro export.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DAMAGED</source>
        <translation>The file is damaged at line %1.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_NO_READINGS</source>
        <translation>The file holds no readings.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_UNREADABLE</source>
        <translation>The file could not be read.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_HEADING</source>
        <translation>Line %1 has the column &quot;%2&quot; where &quot;%3&quot; belongs. Keep the columns in the order of the export.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_HEADING_MISSING</source>
        <translation>Line %1 has no column &quot;%2&quot; in its place. Keep the columns in the order of the export.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_SEMICOLONS</source>
        <translation>The file has &quot;;&quot; between its fields. Save it as CSV, UTF-8, with commas between fields.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_NOT_UTF8</source>
        <translation>The file is not UTF-8 text (line %1). Save it as CSV, UTF-8, with commas between fields.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_ONE_POPUP</source>
        <translation>1 reading was refused: %1.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_POPUP</source>
        <translation>%1 readings were refused: %2.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_MORE_POPUP</source>
        <translation>%1 readings were refused: %2 and %3 more.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_LINE</source>
        <translation>line %1 (%2)</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_LINES</source>
        <translation>lines %1 (%2)</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_FORM</source>
        <translation>not a reading form</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_PET</source>
        <translation>no such pet</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_UNIT</source>
        <translation>unknown glucose unit</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_VALUE</source>
        <translation>value out of range or not a number</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_TIME</source>
        <translation>time not readable</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_OTHER</source>
        <translation>refused by the data agent</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_ZIPPED_WORKBOOK</source>
        <translation>The file is a workbook saved as .xlsx or .ods, which Kanoro does not read. Save it as CSV, UTF-8, with commas between fields, or as XML Spreadsheet 2003 (in LibreOffice: Microsoft Excel 2003 XML).</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_PET_NOT_NAMED</source>
        <translation>The file holds the readings of &quot;%1&quot;, and from line %2 on another export whose pet's name is missing, so that they may be another pet's. Import each pet's own export, whole, into that pet.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_SEVERAL_PETS</source>
        <translation>The file holds the readings of more than one pet: those of &quot;%1&quot;, and from line %2 on those of &quot;%3&quot;. Import each pet's own export into that pet.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_PET_LINE_MISSING</source>
        <translation>The file holds the readings of &quot;%1&quot;, and from line %2 on another diary whose pet line is missing, so that they may be another pet's. Import each pet's diary on its own.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_LINE_NOT_READING</source>
        <translation>The file holds the readings of &quot;%1&quot;, and line %2 holds no reading: &quot;%3&quot;. The readings below it may be another pet's. If the line is a note, delete it; otherwise import each pet's diary on its own.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_DATE_EMPTY</source>
        <translation>The file holds the readings of &quot;%1&quot;, and line %2 is a reading without a date: &quot;%3&quot;. Write its date (yyyy/mm/dd) into the line or delete the line, then import the file again.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_DATE</source>
        <translation>The file holds the readings of &quot;%1&quot;, and line %2 is a reading whose date &quot;%3&quot; cannot be read: &quot;%4&quot;. Write the date as yyyy/mm/dd or delete the line, then import the file again.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_TIME_EMPTY</source>
        <translation>The file holds the readings of &quot;%1&quot;, and line %2 is a reading without a time: &quot;%3&quot;. Write its time (hh:mm:ss) into the line or delete the line, then import the file again.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_TIME</source>
        <translation>The file holds the readings of &quot;%1&quot;, and line %2 is a reading whose time &quot;%3&quot; cannot be read: &quot;%4&quot;. Write the time as hh:mm:ss or delete the line, then import the file again.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_SEVERAL_PETS</source>
        <translation>The file holds the readings of more than one pet: those of &quot;%1&quot;, and from line %2 on those of &quot;%3&quot;. Import each pet's diary on its own.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_OTHER_PET_LINE</source>
        <translation>The file holds the readings of &quot;%1&quot;, and line %2 names another pet, &quot;%3&quot;: &quot;%4&quot;. The readings below it may be that pet's. If the line is a note, delete it; otherwise import each pet's diary on its own.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_EXPORT_IN_DIARY</source>
        <translation>The file holds the diary of &quot;%1&quot;, and from line %2 on part of a Kanoro export, which may be another pet's. Import each file on its own.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_IN_EXPORT</source>
        <translation>The file holds the export of &quot;%1&quot;, and from line %2 on part of a diary, which may be another pet's. Import each file on its own.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_TIME_FORM</source>
        <translation>The times in the file are not in the export's form yyyy-mm-dd hh:mm:ss, so their moments cannot be read for sure. In the spreadsheet, format the time column as yyyy-mm-dd hh:mm:ss (Format Cells), then save the file again.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_TIME_FORM</source>
        <translation>times not in the export's form yyyy-mm-dd hh:mm:ss cannot always be read for sure; format the time column so in the spreadsheet (Format Cells) and save the file again</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REPEATED_HOUR_ONE_POPUP</source>
        <translation>Line %1 holds a time of the hour the clock repeats when it is set back: without the utc_offset column the file does not tell which of the two it is. Keep the utc_offset column when you save the file in a spreadsheet.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REPEATED_HOUR_POPUP</source>
        <translation>Lines %1 hold times of the hour the clock repeats when it is set back: without the utc_offset column the file does not tell which of the two each is. Keep the utc_offset column when you save the file in a spreadsheet.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REPEATED_HOUR_MORE_POPUP</source>
        <translation>Lines %1 and %2 more hold times of the hour the clock repeats when it is set back: without the utc_offset column the file does not tell which of the two each is. Keep the utc_offset column when you save the file in a spreadsheet.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_LINE</source>
        <translation>Line %1: %2.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_LINES</source>
        <translation>Lines %1: %2.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_LINES_MORE</source>
        <translation>Lines %1 and %2 more: %3.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_CUT</source>
        <translation>cut short, it has fewer fields than the headings</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_MORE_FIELDS</source>
        <translation>more fields than the headings, as a comma in a memo makes; put such a memo in quotes</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_PAIRED_QUOTES</source>
        <translation>a quote in one field closes in another, so the fields may have moved; put a memo with a quote in quotes, its quotes doubled</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_UNREAD_DATE</source>
        <translation>the date cannot be read</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_UNREAD_TIME</source>
        <translation>the time cannot be read</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_UNREAD_OFFSET</source>
        <translation>the utc_offset cannot be read</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_NOT_READING</source>
        <translation>no date and time where a reading has them</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_TOO_LONG</source>
        <translation>longer than any reading's line</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_OUT_OF_ORDER</source>
        <translation>its row number does not come after the row above</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_TABS</source>
        <translation>The file has tabs between its fields. Save it as CSV, UTF-8, with commas between fields.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_OTHER_REASONS</source>
        <translation>for other reasons</translation>
    </message>
</context>
<context>
    <name>dataimportcompleteview</name>
    <message>
        <source>DATA_DOWNLOAD_DATA_COUNT</source>
        <translation>Number of Data</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_DATE</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_TIME</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_BLOOD_GLUCOSE</source>
        <translation>Glucose</translation>
    </message>
    <message>
        <source>DATA_IMPORT_RESULT_COUNTS</source>
        <translation>Added: %1   Already present: %2   Refused: %3</translation>
    </message>
    <message>
        <source>DATA_IMPORT_RESULT_UNANSWERED</source>
        <translation>The data agent did not confirm every reading.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_RESULT_REFUSED_ROW</source>
        <translation>Refused</translation>
    </message>
    <message>
        <source>DATA_IMPORT_STOPPED_DATABASE_BUSY</source>
        <translation>The import stopped: another program has the Kanoro database open. Close that program (a database viewer, say), then import the same file again; only the readings still missing are added.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_STOPPED_DISK_FULL</source>
        <translation>The import stopped: the disk that holds %1 is full. Free some space on that disk and import the same file again; only the readings still missing are added.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_STOPPED_PET_REMOVED</source>
        <translation>The import stopped: another user deleted the pet &quot;%1&quot;, and with it its readings, those of this import among them. None of the file's readings is stored.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_STOPPED_SERVICE_STOPPING</source>
        <translation>The import stopped: the data service was stopping. Import the same file again; only the readings still missing are added.</translation>
    </message>
</context>
</TS>
