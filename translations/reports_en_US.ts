<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ViewReportMain</name>
    <message>
        <source>REPORT_MAIN</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>REPORT_TREND_GRAPH</source>
        <translation>Trend Graph</translation>
    </message>
    <message>
        <source>REPORT_AVERAGE_ANALYSIS_GRAPH</source>
        <translation>Average Analysis</translation>
    </message>
    <message>
        <source>REPORT_DAILY_TREND_GRAPH</source>
        <translation>Daily Trend</translation>
    </message>
    <message>
        <source>REPORT_LOG_BOOK</source>
        <translation>Logbook</translation>
    </message>
    <message>
        <source>REPORT_DIARY_LIST</source>
        <translation>Diary List</translation>
    </message>
    <message>
        <source>REPORT_SELECT_RECENT_1DAY</source>
        <translation>Recent 1 day</translation>
    </message>
    <message>
        <source>REPORT_SELECT_RECENT_3DAYS</source>
        <translation>Recent 3 days</translation>
    </message>
    <message>
        <source>REPORT_SELECT_RECENT_7DAYS</source>
        <translation>Recent 7 days</translation>
    </message>
    <message>
        <source>REPORT_SELECT_RECENT_14DAYS</source>
        <translation>Recent 14 days</translation>
    </message>
    <message>
        <source>REPORT_SELECT_RECENT_30DAYS</source>
        <translation>Recent 30 days</translation>
    </message>
    <message>
        <source>REPORT_SELECT_RECENT_60DAYS</source>
        <translation>Recent 60 days</translation>
    </message>
    <message>
        <source>REPORT_SELECT_RECENT_90DAYS</source>
        <translation>Recent 90 days</translation>
    </message>
    <message>
        <source>REPORT_SELECT_ALL_DATA</source>
        <translation>All Data</translation>
    </message>
    <message>
        <source>REPORT_SELECT_PERIOD</source>
        <translation>Set period</translation>
    </message>
    <message>
        <source>MAIL_DIALOG_UNABLE_LAUNCH_CLIENT</source>
        <translation>Mail application cannot be launched.</translation>
    </message>
    <message>
        <source>MAIL_DIALOG_NO_CLIENT</source>
        <translation>There is no default mail application.</translation>
    </message>
    <message>
        <source>MAIL_DIALOG_PDF_MAKING_ERROR_OCCURRED</source>
        <translation>An error occurred during making a PDF file.</translation>
    </message>
    <message>
        <source>MAIL_DIALOG_ATTACHMENT_NOT_CARRIED</source>
        <translation>The PDF file could not be attached: its path cannot be passed to the mail application. Attach the file to a new mail yourself.</translation>
    </message>
    <message>
        <source>MAIL_DIALOG_HANDLER_QUERY_TIMEOUT</source>
        <translation>The desktop did not say in time which mail application to use. Please try again.</translation>
    </message>
    <message>
        <source>MAIL_DIALOG_PDF_LOCATION</source>
        <translation>The PDF file is here: %1</translation>
    </message>
</context>
<context>
    <name>PDFPageRenderViewSmall</name>
    <message>
        <source>LOG_BOOK_GLUCOSE_UNIT</source>
        <translation>Glucose Unit</translation>
    </message>
    <message>
        <source>PDF_EXPORT_NAME</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>PDF_EXPORT_BIRTH</source>
        <translation>Date of Birth</translation>
    </message>
    <message>
        <source>PDF_EXPORT_GENDER</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>PET_SPEICES</source>
        <translation>Species</translation>
    </message>
</context>
<context>
    <name>PDFPageRenderView</name>
    <message>
        <source>LOG_BOOK_GLUCOSE_UNIT</source>
        <translation>Glucose Unit</translation>
    </message>
    <message>
        <source>PDF_EXPORT_NAME</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>PDF_EXPORT_BIRTH</source>
        <translation>Date of Birth</translation>
    </message>
    <message>
        <source>PDF_EXPORT_GENDER</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>PET_SPEICES</source>
        <translation>Species</translation>
    </message>
    <message>
        <source>PET_SEX_MALE</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>PET_SEX_FEMALE</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>PET_SEX_MALE_M</source>
        <translation>Male (N.)</translation>
    </message>
    <message>
        <source>PET_SEX_FEMALE_M</source>
        <translation>Female (N.)</translation>
    </message>
    <message>
        <source>PET_SPEICES_DOG</source>
        <translation>Dog</translation>
    </message>
    <message>
        <source>PET_SPEICES_CAT</source>
        <translation>Cat</translation>
    </message>
</context>
<context>
    <name>PDFMakerModel</name>
    <message>
        <source>PDF_EXPORT_TREND_GRAPH</source>
        <translation>Trend Graph</translation>
    </message>
    <message>
        <source>PDF_EXPORT_AVERAGE_ANALYSIS_GRAPH</source>
        <translation>Average Analysis</translation>
    </message>
    <message>
        <source>PDF_EXPORT_DAILY_TREND_GRAPH</source>
        <translation>Daily Trend</translation>
    </message>
    <message>
        <source>PDF_EXPORT_LOG_BOOK</source>
        <translation>Logbook</translation>
    </message>
    <message>
        <source>PDF_EXPORT_DIARY_LIST</source>
        <translation>Diary List</translation>
    </message>
    <message>
        <source>PDF_EXPORT_ALLDATA</source>
        <translation>All Data</translation>
    </message>
    <message>
        <source>PDF_EXPORT_BLOOD_GLUCOSE_LOG</source>
        <translation>'s Glucose</translation>
    </message>
    <message>
        <source>JPG_EXPORT_TREND_GRAPH</source>
        <translation>Trend Graph</translation>
    </message>
    <message>
        <source>JPG_EXPORT_AVERAGE_ANALYSIS_GRAPH</source>
        <translation>Average Analysis</translation>
    </message>
    <message>
        <source>JPG_EXPORT_DAILY_TREND_GRAPH</source>
        <translation>Daily Trend</translation>
    </message>
    <message>
        <source>JPG_EXPORT_LOG_BOOK</source>
        <translation>Logbook</translation>
    </message>
    <message>
        <source>JPG_EXPORT_DIARY_LIST</source>
        <translation>Diary List</translation>
    </message>
    <message>
        <source>PDF_EXPORT_FILE_WRITE_FAIL_POPUP</source>
        <translation>The report file could not be written.</translation>
    </message>
</context>
<context>
    <name>PrintDialogView</name>
    <message>
        <source>PRINT_TEXT_TITLE</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>PRINT_REPORT_TYPE</source>
        <translation>Select Report Type</translation>
    </message>
    <message>
        <source>PRINT_PERIOD</source>
        <translation>Printing Period</translation>
    </message>
    <message>
        <source>PRINT_SELECT_ALL_DE</source>
        <translation>Select All/De-select</translation>
    </message>
    <message>
        <source>PRINT_TREND_GRAPH</source>
        <translation>Trend Graph</translation>
    </message>
    <message>
        <source>PRINT_AVERAGE_ANALYSIS_GRAPH</source>
        <translation>Average Analysis</translation>
    </message>
    <message>
        <source>PRINT_DAILY_TREND_GRAPH</source>
        <translation>Daily Trend</translation>
    </message>
    <message>
        <source>PRINT_LOGBOOK</source>
        <translation>Logbook</translation>
    </message>
    <message>
        <source>PRINT_DIARY_LIST</source>
        <translation>Diary List</translation>
    </message>
    <message>
        <source>PRINT_1DAYS</source>
        <translation>1day</translation>
    </message>
    <message>
        <source>PRINT_3DAYS</source>
        <translation>3days</translation>
    </message>
    <message>
        <source>PRINT_7DAYS</source>
        <translation>7days</translation>
    </message>
    <message>
        <source>PRINT_14DAYS</source>
        <translation>14days</translation>
    </message>
    <message>
        <source>PRINT_30DAYS</source>
        <translation>30days</translation>
    </message>
    <message>
        <source>PRINT_60DAYS</source>
        <translation>60days</translation>
    </message>
    <message>
        <source>PRINT_90DAYS</source>
        <translation>90days</translation>
    </message>
    <message>
        <source>PRINT_ALL_DATA</source>
        <translation>All Data</translation>
    </message>
    <message>
        <source>PRINT_NO_INSTALLED_PRINT_POPUP</source>
        <translation>There is no installed printer. 
Please set up the printer.</translation>
    </message>
    <message>
        <source>PRINT_START_FAIL_POPUP</source>
        <translation>The printer could not be started.</translation>
    </message>
    <message>
        <source>PRINT_QUEUE_REFUSES_JOBS_POPUP</source>
        <translation>The printer &quot;%1&quot; does not take print jobs now.
Choose another printer, or enable this printer's queue in the printer settings.</translation>
    </message>
</context>
<context>
    <name>MailDialogView</name>
    <message>
        <source>MAIL_TEXT_TITLE</source>
        <translation>Send Email</translation>
    </message>
    <message>
        <source>MAIL_REPORT_TYPE</source>
        <translation>Select Report Type</translation>
    </message>
    <message>
        <source>MAIL_PERIOD</source>
        <translation>Select Period</translation>
    </message>
    <message>
        <source>MAIL_SELECT_ALL_DE</source>
        <translation>Select All/De-select</translation>
    </message>
    <message>
        <source>MAIL_TREND_GRAPH</source>
        <translation>Trend Graph</translation>
    </message>
    <message>
        <source>MAIL_AVERAGE_ANALYSIS_GRAPH</source>
        <translation>Average Analysis</translation>
    </message>
    <message>
        <source>MAIL_DAILY_TREND_GRAPH</source>
        <translation>Daily Trend</translation>
    </message>
    <message>
        <source>MAIL_LOGBOOK</source>
        <translation>Logbook</translation>
    </message>
    <message>
        <source>MAIL_DIARY_LIST</source>
        <translation>Diary List</translation>
    </message>
    <message>
        <source>MAIL_1DAY</source>
        <translation>1day</translation>
    </message>
    <message>
        <source>MAIL_3DAYS</source>
        <translation>3days</translation>
    </message>
    <message>
        <source>MAIL_7DAYS</source>
        <translation>7days</translation>
    </message>
    <message>
        <source>MAIL_14DAYS</source>
        <translation>14days</translation>
    </message>
    <message>
        <source>MAIL_30DAYS</source>
        <translation>30days</translation>
    </message>
    <message>
        <source>MAIL_60DAYS</source>
        <translation>60days</translation>
    </message>
    <message>
        <source>MAIL_90DAYS</source>
        <translation>90days</translation>
    </message>
    <message>
        <source>MAIL_ALL_DATA</source>
        <translation>All Data</translation>
    </message>
    <message>
        <source>MAIL_DIALOG_NO_PRIVATE_FOLDER</source>
        <translation>The folder for the mail attachment cannot be made. Nothing was sent.</translation>
    </message>
</context>
<context>
    <name>ReportView</name>
    <message>
        <source>REPORT</source>
        <translation>View Report</translation>
    </message>
</context>
</TS>
