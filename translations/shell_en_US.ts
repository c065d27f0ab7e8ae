<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>MainView</name>
    <message>
        <source>MAIN_HOME</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>MAIN_USER</source>
        <translation>Owner / Pet</translation>
    </message>
    <message>
        <source>MAIN_REPORT</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>MAIN_DATA</source>
        <translation>Download / 
Data</translation>
    </message>
    <message>
        <source>MAIN_MANULALINPUT</source>
        <translation>Manual Entry</translation>
    </message>
</context>
<context>
    <name>ExitConfirmDialog</name>
    <message>
        <source>EXIT_CONFIRM_TITLE</source>
        <translation>Confirmation</translation>
    </message>
</context>
<context>
    <name>MainDoctorRelationTabbarView</name>
    <message>
        <source>HOME_SETTING_DOCTOR_RELATIONSHIP</source>
        <translation>Doctor Relationships</translation>
    </message>
    <message>
        <source>HOME_SETTING_PATIENT_ASSIGNMENT</source>
        <translation>User assignment</translation>
    </message>
</context>
<context>
    <name>MainContentView</name>
    <message>
        <source>HOME_RECENT_14DAYS_AVG</source>
        <translation>14-day Average</translation>
    </message>
    <message>
        <source>LOG_BOOK_GLUCOSE_UNIT</source>
        <translation>Glucose Unit</translation>
    </message>
    <message>
        <source>HOME_UPDATE_VERSION_ALARM</source>
        <translation>New version is available. Please update to the latest version.</translation>
    </message>
    <message>
        <source>HOME_CURRENT_VERSION</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>HOME_LATEST_VERSION</source>
        <translation>Latest version</translation>
    </message>
    <message>
        <source>HOME_INFORMATION</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>HOME_INTERNET_DISCONNECTED</source>
        <translation>Network is not connected.</translation>
    </message>
    <message>
        <source>INFO_CONFIRM</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>INFO_CONFIRM_EXIT_PROGRAM_BYSETTING</source>
        <translation>Kanoro will be closed for normal installation after downloading.</translation>
    </message>
</context>
<context>
    <name>SettingView</name>
    <message>
        <source>SETTING_MAIN</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>SETTINGS_LANGUAGE</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>SETTINGS_DATE_FORMAT</source>
        <translation>Date Format</translation>
    </message>
    <message>
        <source>SETTINGS_TIME_FORMAT</source>
        <translation>Time Format</translation>
    </message>
    <message>
        <source>SETTINGS_GLUCOSE_UNIT</source>
        <translation>Glucose Unit</translation>
    </message>
    <message>
        <source>SETTINGS_BLOOD_SUGAR_TARGET_DEFAULT</source>
        <translation>Glucose Target Defaults</translation>
    </message>
    <message>
        <source>SETTINGS_BLOOD_SUGAR_TARGET</source>
        <translation>Target Values</translation>
    </message>
    <message>
        <source>SETTINGS_HYPOGLYCEMIA </source>
        <translation>Hypoglycemia</translation>
    </message>
    <message>
        <source>SETTINGS_HYPERGLYCEMIA</source>
        <translation>Hyperglycemia</translation>
    </message>
    <message>
        <source>SETTINGS_BELOW</source>
        <translation>Below</translation>
    </message>
    <message>
        <source>SETTINGS_ABOVE</source>
        <translation>Above</translation>
    </message>
    <message>
        <source>SYSTEM</source>
        <translation>System Language</translation>
    </message>
    <message>
        <source>ENGLISH</source>
        <translation>English</translation>
    </message>
    <message>
        <source>KOREAN</source>
        <translation>한국어</translation>
    </message>
    <message>
        <source>SETTINGS_GLUCOSETARGETDEFAULTS_TOOLTIP</source>
        <translation>&quot;Glucose Target Defaults&quot; are set as the initial &quot;Glucose Target&quot; for new users.</translation>
    </message>
    <message>
        <source>SETTINGS_GLUCOSEUNIT_CHANGED_ALERT</source>
        <translation>Please mind that the change of glucose unit also changes the range of glucose value on Logbook.</translation>
    </message>
    <message>
        <source>SETTINGS_ENTER_MANDATORY_VALLUE_POPUP</source>
        <translation>All values are needed to be entered.</translation>
    </message>
    <message>
        <source>SETTINGS_MG/DL_OUT_OF_RANGE_POPUP</source>
        <translation>Glucose value range should be 10 to 600 mg/dL.</translation>
    </message>
    <message>
        <source>SETTINGS_MMOL/L_OUT_OF_RANGE_POPUP</source>
        <translation>Glucose value range should be 0.6 to 33.3 mmol/L.</translation>
    </message>
    <message>
        <source>SETTINGS_ENTER_SMALL_VALLUE_POPUP</source>
        <translation>Too small value is entered. Please enter a larger one.</translation>
    </message>
    <message>
        <source>SETTINGS_CONFIRM</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>SETTINGS_CONFIRM_EXIT_PROGRAM_BYSETTING</source>
        <translation>Kanoro will be closed so as 
to be applied with the new settings. 
Please restart Kanoro.</translation>
    </message>
    <message>
        <source>SETTINGS_NOT_SAVED_POPUP</source>
        <translation>The settings could not be saved: %1 cannot be written. Check that the file and its folder may be written to, then save again.</translation>
    </message>
    <message>
        <source>*</source>
        <translation>*</translation>
    </message>
</context>
<context>
    <name>DialogForQXAuth</name>
    <message>
        <source>DATA_QX_TITLE</source>
        <translation>Kanoro Agent Authorization</translation>
    </message>
</context>
</TS>
