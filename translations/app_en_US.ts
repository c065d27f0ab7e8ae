<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>PopupHandler</name>
    <message>
        <source>POPUP_EMPTY_REQUEST_FROM_SERVER</source>
        <translation>No response from server.</translation>
    </message>
    <message>
        <source>re001 - invalid cmd</source>
        <translation>re001 - invalid cmd</translation>
    </message>
    <message>
        <source>re002 - invalid ver</source>
        <translation>re002 - invalid ver</translation>
    </message>
    <message>
        <source>re003 - invalid input</source>
        <translation>re003 - invalid input</translation>
    </message>
    <message>
        <source>MAIN_DOCTOR_ID/PW_INCORRECT_POPUP</source>
        <translation>Invalid ID or incorrect password entered.</translation>
    </message>
    <message>
        <source>dlo61 - dr_id or dr_idx is invalind </source>
        <translation>dlo61 - dr_id or dr_idx is invalind </translation>
    </message>
    <message>
        <source>drl60 - setDoctorrelationship fail</source>
        <translation>drl60 - setDoctorrelationship fail</translation>
    </message>
    <message>
        <source>drl61 - setDoctorrelationship fail</source>
        <translation>drl61 - setDoctorrelationship fail</translation>
    </message>
    <message>
        <source>drl62 - setDoctorrelationship fail</source>
        <translation>drl62 - setDoctorrelationship fail</translation>
    </message>
    <message>
        <source>drl63 - setDoctorrelationship fail</source>
        <translation>drl63 - setDoctorrelationship fail</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USER_INFO_ROAD_FAIL_POPUP</source>
        <translation>No user info.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USER_INFO_SAVE_FAIL_POPUP</source>
        <translation>Failed to save user info.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_NEW_USER_SAVE_FAIL_POPUP</source>
        <translation>Failed to save new user.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USERHEALTH_ROAD_FAIL_POPUP</source>
        <translation>No healthinfo.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USERHEALTH_INITIAL_ROAD_FAIL_POPUP</source>
        <translation>No default healthinfo.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USERHEALTH_SAVE_FAIL_POPUP</source>
        <translation>Failed to save a healthinfo.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USERTESTSCHEDULE_ROAD_FAIL_POPUP</source>
        <translation>There is no test schedule.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USERTESTSCHEDULE_SAVE_FAIL_POPUP</source>
        <translation>Failed to save a test schedule.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USERSLIST_ROAD_FAIL_POPUP</source>
        <translation>Failed to modify the checklist.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USER_DELETE_FAIL_POPUP</source>
        <translation>Failed to delete user.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_TREND_GRAPH_DATA_ROAD_FAIL_POPUP</source>
        <translation>There is no glucose data 
in the selected period.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_AVG_GLUCOSE_ANALYSIS_GRAPH_DATA_ROAD_FAIL_POPUP</source>
        <translation>There is no glucose data 
in the selected period.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_DAILY_TREND_GRAPH_DATA_ROAD_FAIL_POPUP</source>
        <translation>There is no glucose data 
in the selected period.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_LOGBOOK_DATA_ROAD_FAIL_POPUP</source>
        <translation>There is no glucose data 
in the selected period.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_GLUCOSE_DATA_ROAD_FAIL_POPUP</source>
        <translation>There is no glucose data.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_GLUCOSE_DATA_ADDED_POPUP</source>
        <translation>New glucose data added successfully.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_GLUCOSE_DATA_ADD_FAIL_POPUP</source>
        <translation>This glucose data already saved.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_GLUCOSE_DATA_MODIFY_FAIL_POPUP</source>
        <translation>Failed to modify glucose data.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_GLUCOSE_DATA_DELETE_FAIL_POPUP</source>
        <translation>Failed to delete glucose data.</translation>
    </message>
    <message>
        <source>sgc60 setGlucosecloud fail</source>
        <translation>sgc60 setGlucosecloud fail</translation>
    </message>
    <message>
        <source>POPUPHANDLER_DATABASE_BUSY_POPUP</source>
        <translation>Another program has the Kanoro database open, so nothing was saved. Close that program (a database viewer, say) or wait a moment, and save again.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_DATABASE_BUSY_DELETE_POPUP</source>
        <translation>Another program has the Kanoro database open, so nothing was deleted. Close that program (a database viewer, say) or wait a moment, and delete again.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_DISK_FULL_POPUP</source>
        <translation>The disk that holds %1 is full, so nothing was changed. Free some space on that disk and save again.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_READING_REMOVED_REASON</source>
        <translation>Another user has deleted this reading.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_PET_REMOVED_REASON</source>
        <translation>Another user has deleted this pet.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_OWNER_REMOVED_REASON</source>
        <translation>Another user has deleted this owner.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_READING_CHANGED_REASON</source>
        <translation>Another user has changed this reading: it is shown again as now stored.</translation>
    </message>
    <message>
        <source>AGENT_STOPPED_RESTART_KANORO</source>
        <translation>The data service has stopped and could not be started again. Nothing more can be shown or stored: please close Kanoro and start it again.</translation>
    </message>
    <message>
        <source>AGENT_NOT_ANSWERED_MAY_BE_STORED</source>
        <translation>The data service has not answered yet. Your change may still be stored: please check before you enter it again.</translation>
    </message>
    <message>
        <source>AGENT_NOT_ANSWERED_NOT_LOADED</source>
        <translation>The data service has not answered yet, so the data could not be loaded yet. It is shown as soon as the service answers.</translation>
    </message>
    <message>
        <source>AGENT_PORT_TAKEN_NOTHING_SENT</source>
        <translation>Nothing was shown or stored: port %1 of Kanoro's data service is used by another user's Kanoro or another program. Kanoro goes on by itself once that program has ended. To work while it runs, give your account a port of its own with KANORO_AGENT_PORT and start Kanoro again (see the README).</translation>
    </message>
    <message>
        <source>POPUPHANDLER_SHORT_OF_MEMORY_POPUP</source>
        <translation>The data service ran short of memory, so nothing was changed. Close programs you do not need, then try again.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_DATABASE_REPLACED_POPUP</source>
        <translation>The Kanoro database %1 was removed or replaced while Kanoro was running, so nothing was changed. Close Kanoro and start it again.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_SERVICE_STOPPING_POPUP</source>
        <translation>The data service was stopping when this request reached it, so nothing was done and nothing was changed. Try again: Kanoro starts the data service again.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_SERVICE_STOPPING_ELSEWHERE_POPUP</source>
        <translation>The data service was stopping when this request reached it, so nothing was done and nothing was changed. Try again once the data service has been started again.</translation>
    </message>
</context>
<context>
    <name>AgentStartupCheck</name>
    <message>
        <source>AGENT_NOT_RUNNING_TITLE</source>
        <translation>Data service not running</translation>
    </message>
    <message>
        <source>AGENT_NOT_RUNNING_PORT_TAKEN</source>
        <translation>The data service is not running: port %1 is used by another program, or still held by a connection that used it within the last minute. Kanoro cannot show or store any data until the port is free; it goes on by itself as soon as it is. To use a port of your own, set KANORO_AGENT_PORT to one below 32768 (see the README).</translation>
    </message>
    <message>
        <source>AGENT_NOT_RUNNING_PROGRAM_MISSING</source>
        <translation>The data service is not running: its program kanoro_agent is missing from Kanoro's folder. Kanoro cannot show or store any data; please reinstall Kanoro.</translation>
    </message>
    <message>
        <source>AGENT_NOT_RUNNING_NOT_STARTED</source>
        <translation>The data service is not running: it did not start. Kanoro cannot show or store any data until it is started again.</translation>
    </message>
    <message>
        <source>AGENT_SHORT_OF_MEMORY</source>
        <translation>The data service runs, but has too little free memory left to answer: Kanoro cannot show or store any data. Nothing was changed, and no record is lost. Close other programs to free memory, then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_NOT_OPENED_TITLE</source>
        <translation>Records cannot be opened</translation>
    </message>
    <message>
        <source>DATABASE_NOT_CREATED</source>
        <translation>Kanoro cannot create its database %1. Let your account write to that folder, then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_NO_ACCESS</source>
        <translation>Your account may not read and write the database %1. Allow it on the file and its folder, then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_NO_ACCESS_ASK_OWNER</source>
        <translation>The account %3, under which Kanoro's data service runs, may neither read nor write %1, which belongs to %4, so Kanoro cannot open the records of %2. Ask %4 or whoever looks after %1 to let the account %3 read and write it: Kanoro opens the records by itself once it may.</translation>
    </message>
    <message>
        <source>DATABASE_DAMAGED</source>
        <translation>The database %1 is damaged. It was left as it is, with its journal %2 if there is one: they still hold the records stored since your last backup. Copy the database and its journal to a safe place first, then restore a backup; do not type your records again.</translation>
    </message>
    <message>
        <source>AGENT_KEY_REFUSED</source>
        <translation>The data service is not running: port %1 is used by another user's Kanoro or another program. Kanoro cannot show or store any data until that program has ended; it goes on by itself as soon as it has. To work while it runs, give your account a port of its own with KANORO_AGENT_PORT (see the README).</translation>
    </message>
    <message>
        <source>AGENT_OWN_ACCOUNT_KEY_REFUSED</source>
        <translation>The data service is not running: port %1 is held by another Kanoro data service of your own account (left by an older Kanoro, or serving another data folder), which refuses this Kanoro's key. End that data service (the program kanoro_agent of your account on port %1, for example in the system monitor): Kanoro goes on by itself once it has ended.</translation>
    </message>
    <message>
        <source>DATABASE_FOREIGN</source>
        <translation>The file %1 is not a Kanoro database (it belongs to another program) and was left as it is. Move it elsewhere, or put your Kanoro database there, then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_LOOK_FAILED</source>
        <translation>Kanoro could not finish checking the database %1 after a crash: there was not enough free memory or disk space, or the disk could not be read. Nothing was changed, and no record is lost. Close other programs to free memory (or free disk space in the database's folder), then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_LOOK_FAILED_MEMORY</source>
        <translation>Kanoro could not finish checking the database %1: there was not enough free memory. Nothing was changed, and no record is lost. Close other programs to free memory, then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_LOOK_FAILED_SPACE</source>
        <translation>Kanoro could not finish checking the database %1 after a crash: to keep aside what it checks it needs about %2 MB of free disk space in the folder %3, and there is not that much. Nothing was changed, and no record is lost. Free at least %2 MB on that disk, then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_LOOK_FAILED_READ</source>
        <translation>The disk could not be read while Kanoro checked the database %1, so Kanoro did not open it and changed nothing. Starting Kanoro again will not help: the disk may be failing. Copy the database and %2 beside it (where it is there) to another disk or a USB stick now: together they hold all your records, the save that was cut off included. Then have the disk checked, and put both copies back together onto a sound disk.</translation>
    </message>
    <message>
        <source>DATABASE_LOOK_FAILED_TEMPORARY_FOLDER_MISSING</source>
        <translation>Kanoro could not finish checking the database %1 after a crash: to keep aside what it checks it needs about %2 MB in a folder it may write, and the temporary folder %3 it was given for that (TMPDIR) does not exist. Nothing was changed, and no record is lost. Create the folder %3 (or set TMPDIR to a folder with at least %2 MB free), then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_LOOK_FAILED_TEMPORARY_FOLDER_NOT_WRITABLE</source>
        <translation>Kanoro could not finish checking the database %1 after a crash: to keep aside what it checks it needs about %2 MB in a folder it may write, and your account may not write the temporary folder %3 it was given for that (TMPDIR). Nothing was changed, and no record is lost. Set TMPDIR to a folder of your own with at least %2 MB free, then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_STILL_OPENING_TITLE</source>
        <translation>Waiting for your records</translation>
    </message>
    <message>
        <source>DATABASE_STILL_OPENING</source>
        <translation>Kanoro's data service is still opening the database %1. That takes a while on a large database, after a crash, or while another Kanoro opens it too. Keep Kanoro open: your records appear as soon as the database is open, and nothing is lost meanwhile.</translation>
    </message>
    <message>
        <source>DATABASE_DISK_FULL</source>
        <translation>Kanoro cannot open its database %1: the disk that holds %2 is full. Free some space on that disk, then start Kanoro again. Nothing was changed.</translation>
    </message>
    <message>
        <source>DATABASE_BUSY</source>
        <translation>Another program holds the database %1 locked, so Kanoro cannot open it. Close that program, then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_LOG_NOT_SET_ASIDE</source>
        <translation>Beside the database %2 lies %1, a journal written for another database file (one removed, replaced or put back from a backup). The account %3, under which Kanoro's data service runs, may not move it aside: it belongs to %4, or the folder does not allow it. So that it is never applied to this database, Kanoro does not open the database. Ask %4 or whoever looks after the folder to move it out of the folder and keep it, then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_LOG_NOT_READABLE</source>
        <translation>Beside the database %2 lies %1, a journal of changes that belongs to %4 and that the account %3, under which Kanoro's data service runs, may not read. Without reading it Kanoro cannot tell which database file it was written for, so it does not open the database. Ask %4 or whoever looks after the folder to let every user of the folder read and write it (chmod 0666), then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_LOG_NOT_READABLE_OWN_FOLDER</source>
        <translation>Beside the database %2 lies %1, a journal of changes that belongs to %4 and that the account %3, under which Kanoro's data service runs, may not read. Without reading it Kanoro cannot tell which database file it was written for, so it does not open the database. The journal lies in your own data folder, where every file is yours alone: let it belong to %3 and let that account alone read and write it (chown %3 and chmod 0600; a file of another account needs the superuser to change it), then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_READ_ONLY</source>
        <translation>The account %3, under which Kanoro's data service runs, may read but not write %1, which belongs to %4. Kanoro could show the records of %2 but not save any, so it does not open the database. Ask %4 or whoever looks after the folder to let every user of the folder write it (in the machine-wide folder every file is readable and writable by all: chmod 0666), then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_READ_ONLY_OWN_FOLDER</source>
        <translation>The account %3, under which Kanoro's data service runs, may read but not write %1, which belongs to %4. Kanoro could show the records of %2 but not save any, so it does not open the database. The file lies in your own data folder, where it is yours alone: let it belong to %3 and let that account alone read and write it (chown %3 and chmod 0600; a file of another account needs the superuser to change it), then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_READ_ONLY_ELSEWHERE</source>
        <translation>The account %3, under which Kanoro's data service runs, may read but not write %1, which belongs to %4. Kanoro could show the records of %2 but not save any, so it does not open the database. Ask %4 or whoever looks after %1 to let the account %3 write it, then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_LOG_NOT_READABLE_ELSEWHERE</source>
        <translation>Where Kanoro keeps the database %2 lies %1, a journal of changes that belongs to %4 and that the account %3, under which Kanoro's data service runs, may not read. Without reading it Kanoro cannot tell which database file it was written for, so it does not open the database. Ask %4 or whoever looks after %1 to let the account %3 read and write it, then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_LINK_TARGET_MISSING</source>
        <translation>The database %1 is a link to %2, but there is no file there: the disk that holds it may not be connected or mounted. Kanoro made and changed nothing and does not open the database. Connect or mount that disk: Kanoro opens your records as soon as it is there. Do not make a new database at %1 or %2: your records are on that disk.</translation>
    </message>
    <message>
        <source>DATABASE_LEFT_BESIDE_LINK</source>
        <translation>The database %1 is a link to the file %2, but files of that database were left beside a link on the way when the database was moved. SQLite reads them only beside the database file; without them the records would look damaged or incomplete. Kanoro did not open the database and changed nothing. Close Kanoro and move each of them to where it belongs:
%3
(if a file of that name is already there, leave both and ask for help), then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_DISK_READ_ONLY</source>
        <translation>The disk that holds %1 takes no writes: it is mounted read-only, or the system made it read-only after finding errors on it. Kanoro's data service can write nothing there, neither records nor its key file, so it does not open the database %2; nothing was changed. No change of a file's owner or permissions helps on such a disk: have the disk checked and made writable again (ask whoever looks after this computer). Kanoro opens your records as soon as the disk takes writes.</translation>
    </message>
    <message>
        <source>DATABASE_FILE_IS_LINK</source>
        <translation>%1, beside the database %3, is a symbolic link to %2, made by the account %4. Through such a link another user of the folder could have Kanoro empty, change or show a file that is not theirs, so Kanoro opened and changed nothing through it and does not open the database. Remove the link (only the link: the file it points to stays as it is), or ask whoever looks after the folder to remove it, then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_IS_NOT_A_FILE</source>
        <translation>The database %1 is a %2 (made by the account %3), not a file. Kanoro keeps its records only in plain files, so it opened nothing there; no record was changed. Remove that %2, or ask whoever looks after the folder to remove it, then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_NOT_A_FILE</source>
        <translation>%1, where Kanoro keeps the database %3 or a file beside it, is a %2 (made by the account %4), not a file. Kanoro keeps its records only in plain files, so it opened nothing there and does not open the database; no record was changed. Remove that %2, or ask whoever looks after the folder to remove it, then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_KIND_NAMED_PIPE</source>
        <translation>named pipe</translation>
    </message>
    <message>
        <source>DATABASE_KIND_SOCKET</source>
        <translation>socket</translation>
    </message>
    <message>
        <source>DATABASE_KIND_DEVICE</source>
        <translation>device file</translation>
    </message>
    <message>
        <source>DATABASE_KIND_FOLDER</source>
        <translation>folder</translation>
    </message>
    <message>
        <source>DATABASE_KIND_OTHER</source>
        <translation>special file</translation>
    </message>
    <message>
        <source>DATABASE_FILE_IS_LINK_OWN_FOLDER</source>
        <translation>%1, beside the database %3, is a symbolic link to %2, made by the account %4. Kanoro does not take this file through a link, so it opened and changed nothing through it and does not open the database. The link lies in your own data folder: remove it (only the link: the file it points to stays as it is), then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_IS_LINK</source>
        <translation>The database %1 is a symbolic link to %2, made by the account %3. Through such a link another user of the folder could have Kanoro empty, change or show a file that is not theirs, so Kanoro opened and changed nothing through it and does not open the database. Remove the link (only the link: the file it points to stays as it is), or ask whoever looks after the folder to remove it, then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_IS_LINK_OWN_FOLDER</source>
        <translation>The database %1 is a symbolic link to %2, made by the account %3. Kanoro does not take the database through this link, so it opened and changed nothing through it and does not open the database. The link lies in your own data folder: if %2 is your Kanoro database, move it in place of the link; otherwise remove the link (only the link: the file it points to stays as it is). Then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_NOT_OPENED</source>
        <translation>Kanoro cannot open its database %1 and left it as it is. Check the disk and the file (the log kanoro_agent.log beside it says why), then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_NOT_OPENED_BESIDE</source>
        <translation>Kanoro cannot open its database %1: the file %2 beside it could not be opened. Both were left as they are. Check that file and the disk (the log kanoro_agent.log beside them says why), then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_BEING_CHECKED</source>
        <translation>Another Kanoro is still checking the database %1 after a crash, so this one cannot open it yet. Nothing was read or changed. Keep Kanoro open: your records appear as soon as that check is done, and you can then save again what was not saved.</translation>
    </message>
    <message>
        <source>DATABASE_OPENED_BY_ANOTHER</source>
        <translation>Another Kanoro is still opening the database %1, so this one cannot open it yet. Nothing was read or changed. Keep Kanoro open: your records appear as soon as that Kanoro has opened it.</translation>
    </message>
    <message>
        <source>AGENT_KEY_NOT_WRITTEN</source>
        <translation>Kanoro's data service cannot write its key file %1: the account %3 made it and has not let yours (%2) read and write it. Ask %3 or whoever looks after that folder to let the group read and write the file (chmod g+rw) or to remove it, then start Kanoro again.</translation>
    </message>
    <message>
        <source>AGENT_FOLDER_NOT_WRITABLE</source>
        <translation>Kanoro's data service cannot write in the folder %1, which holds the database and its key file. Let your account write to that folder, then start Kanoro again.</translation>
    </message>
    <message>
        <source>AGENT_EXTERNAL_KEY_REFUSED</source>
        <translation>The data service at %1 refused Kanoro's key, so nothing can be shown or stored. Copy the key from the agent.key file beside that service's database into Settings.ini under %2, then start Kanoro again.</translation>
    </message>
    <message>
        <source>DATABASE_REPLACED</source>
        <translation>The Kanoro database %1 was removed or replaced while Kanoro was running. Nothing more can be shown or stored: please close Kanoro and start it again.</translation>
    </message>
    <message>
        <source>DATABASE_WAY_LEADS_NOWHERE</source>
        <translation>Kanoro keeps its database at %1, but the way there leads through the link %2 to %3, which is not there: the disk that holds it may not be connected or mounted. Kanoro made and changed nothing and does not open the database. Connect or mount that disk: Kanoro opens your records as soon as it is there. Do not make %3 or a new database yourself: your records are on that disk.</translation>
    </message>
    <message>
        <source>DATABASE_FILE_DISK_READ_ONLY</source>
        <translation>The disk that holds %1, where the database %2 leads, takes no writes: it is mounted read-only, or the system made it read-only after finding errors on it. Kanoro could show your records but not save any, so it does not open the database; nothing was changed. No change of a file's owner or permissions helps on such a disk: have the disk checked and made writable again (ask whoever looks after this computer). Kanoro opens your records as soon as the disk takes writes.</translation>
    </message>
    <message>
        <source>DATABASE_DAMAGED_BEHIND_LINK</source>
        <translation>The database %3 is a link to the file %1, and that file is damaged. It was left as it is, with its journal %2 if there is one: they still hold the records stored since your last backup. Copy %1 and %2 (the files, not the link) to a safe place first, then put a backup in place of %1; do not type your records again.</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>SETTINGS_RESET_TITLE</source>
        <translation>Settings reset</translation>
    </message>
    <message>
        <source>SETTINGS_RESET_AT_START</source>
        <translation>The settings were lost or could not be read, so the defaults are in use. Please check them on the Settings page. (File: %1)</translation>
    </message>
    <message>
        <source>SETTINGS_RESET_FROM_PROGRAM_FOLDER</source>
        <translation>The settings were lost, so new ones were made: the language, glucose unit, date and time formats and glucose targets were taken from %1, and the export folder and the data service are at their defaults. Please check them on the Settings page. (File: %2)</translation>
    </message>
</context>
<context>
    <name>LoadNotice</name>
    <message>
        <source>RECORD_NOT_LOADED</source>
        <translation>This record could not be loaded, so it cannot be changed here. Open the page again once the data service answers.</translation>
    </message>
    <message>
        <source>READINGS_NOT_LOADED</source>
        <translation>The readings could not be loaded, so none are shown here: this is not an empty record. Open the page again once the data service answers.</translation>
    </message>
    <message>
        <source>DATA_NOT_LOADED_YET</source>
        <translation>The data could not be loaded yet: the data service has not answered. It is shown here as soon as the service answers.</translation>
    </message>
    <message>
        <source>PETS_NOT_LOADED</source>
        <translation>The owner's pets could not be loaded, so no pet can be chosen for these readings and they cannot be stored now. Download them again once the data service answers.</translation>
    </message>
    <message>
        <source>RECORD_NOT_LOADED_BECAUSE</source>
        <translation>This record could not be loaded, so it cannot be changed here.</translation>
    </message>
    <message>
        <source>READINGS_NOT_LOADED_BECAUSE</source>
        <translation>The readings could not be loaded, so none are shown here: this is not an empty record.</translation>
    </message>
    <message>
        <source>PETS_NOT_LOADED_BECAUSE</source>
        <translation>The owner's pets could not be loaded, so no pet can be chosen for these readings and they cannot be stored now.</translation>
    </message>
    <message>
        <source>NOTHING_STORED_NOW_BECAUSE</source>
        <translation>Nothing can be stored here now.</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>DATA_FOLDER_NOTICE_TITLE</source>
        <translation>Where your records are</translation>
    </message>
    <message>
        <source>DATA_FOLDER_CHANGED</source>
        <translation>Kanoro now keeps its records in the folder %1. The records of your earlier starts are in %2, which Kanoro does not show now.</translation>
    </message>
    <message>
        <source>DATABASE_MADE_AGAIN</source>
        <translation>There was no database in the folder %1 at this start, though Kanoro used %2 before, so Kanoro has made a new, empty one. If you had records, close Kanoro, put a backup of %2 back, then start Kanoro again.</translation>
    </message>
    <message>
        <source>LOG_SET_ASIDE</source>
        <translation>Kanoro found beside its database a journal or log of changes that was written for another database file (the file had been removed, replaced or put back from a backup). Kanoro did not apply it and kept it as:
%1
It belongs to that other file (a log of an earlier version may hold records of it): keep it. The records shown now are those of %2.</translation>
    </message>
    <message>
        <source>LOG_SET_ASIDE_BEHIND_LINK</source>
        <translation>Kanoro's database %3 is a link to %2. Beside that file Kanoro found a journal or log of changes that was written for another database file (the file had been removed, replaced or put back from a backup). Kanoro did not apply it and kept it as:
%1
It belongs to that other file (a log of an earlier version may hold records of it): keep it. The records shown now are those of %2.</translation>
    </message>
    <message>
        <source>DATABASE_MEMBERS_CANNOT_WRITE</source>
        <translation>The database %1 lies in the machine-wide folder, but only your account may write it, so the other members of the folder cannot open it (it may have been put back from a backup without the folder's mode). It is your file: let every member write it with
chmod 0666 %1
and the others can save again.</translation>
    </message>
</context>
</TS>
