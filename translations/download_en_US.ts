<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DownloadView</name>
    <message>
        <source>DATA_DOWNLOAD_PROGRESS_TITLE</source>
        <translation>Download Data</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_CONNECT_WARNING_TITLE</source>
        <translation>Connection failed</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_CONNECT_METER_OR_TURN_ON_TEXT</source>
        <translation>Please retry to download after connecting
the device or turning on the device.</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_UNKNOWN_ERROR_TRY_AGAIN_TEXT</source>
        <translation>Unknown error occurred. Please retry.</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_METER_REFUSED_JOIN_GROUP_TEXT</source>
        <translation>The meter was found at %1,
but your account may not open it.
Add your account to the group &quot;%2&quot;,
then log out and log in again.</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_METER_REFUSED_TEXT</source>
        <translation>The meter was found at %1,
but your account may not open it.
Ask the administrator for a udev rule that lets
your account open it (see the README),
then plug the meter in again.</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_COMPLETED</source>
        <translation>Download completed</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_METER_TIME</source>
        <translation>Meter time</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_SYSTEM_TIME</source>
        <translation>System time</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_UNKNOWN</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_COMPLETE_TIMESYNC</source>
        <translation> Synchronize   </translation>
    </message>
    <message>
        <source>TIME_SYNC_CONFIRM_DIALOG_TITLE</source>
        <translation>Synchronize</translation>
    </message>
    <message>
        <source>TIME_SYNC_CONFIRM_DIALOG_ALERT</source>
        <translation>Please mind that the time of saved glucose values and report stay the same when the meter time is changed.</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_COMPLETE_TIMESYNCRONIZING</source>
        <translation>Time synchronized</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_COMPLETE_REQUEST_TIMESYNC</source>
        <translation>Time synchronization request completed</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_FAIL_TIMESYNCRONIZING</source>
        <translation>Failed to synchronize time.</translation>
    </message>
</context>
<context>
    <name>DatamanagerView</name>
    <message>
        <source>DATA_MANAGER_MAIN</source>
        <translation>Download / Data</translation>
    </message>
    <message>
        <source>DATA_MANAGE_DOWNLOAD</source>
        <translation>Download Data</translation>
    </message>
    <message>
        <source>DATA_MANAGER_EXPORT</source>
        <translation>Export Data</translation>
    </message>
    <message>
        <source>DATA_MANAGER_IMPORT</source>
        <translation>Import Data</translation>
    </message>
</context>
<context>
    <name>GlucosedownloadList</name>
    <message>
        <source>PET_SPEICES</source>
        <translation>Species</translation>
    </message>
    <message>
        <source>PET_SPEICES_DOG</source>
        <translation>Dog</translation>
    </message>
    <message>
        <source>PET_SPEICES_CAT</source>
        <translation>Cat</translation>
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
        <source>DATA_DOWNLOAD_REFUSED_PET</source>
        <translation>Pet not found</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_REFUSED_VALUE</source>
        <translation>Value refused</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_REFUSED_TIME</source>
        <translation>Time refused</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_REFUSED_UNIT</source>
        <translation>Unit refused</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_REFUSED_FORM</source>
        <translation>Unreadable</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_REFUSED</source>
        <translation>Refused</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_NOT_STORED</source>
        <translation>Not stored: %1</translation>
    </message>
</context>
<context>
    <name>DownloadCompleteView</name>
    <message>
        <source>DATA_DOWNLOAD_DATA_COUNT</source>
        <translation>Number of Data</translation>
    </message>
    <message>
        <source>PET_DATA_STORE_POPUP</source>
        <translation>Glucose data saved</translation>
    </message>
    <message>
        <source>PET_DATA_PROGRESS_POPUP</source>
        <translation>There are yet stored data. Do you want to save?</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_UNASSIGNED_COUNT</source>
        <translation>%1 readings belong to no dog or cat slot and cannot be assigned to a pet.</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_UNREADABLE_COUNT</source>
        <translation>%1 records from the meter could not be read.</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_SAVE_RESULT</source>
        <translation>Saved: %1 new, %2 already stored, %3 refused.</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_SAVE_FAILED</source>
        <translation>The readings were not saved. Please try again.</translation>
    </message>
</context>
</TS>
