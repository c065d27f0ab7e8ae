<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>UIAlertView</name>
    <message>
        <source>CONFIRM</source>
        <translation>CONFIRM</translation>
    </message>
</context>
<context>
    <name>UiRecordNotice</name>
    <message>
        <source>RECORD_NOT_LOADED</source>
        <translation>This record could not be loaded, so it cannot be changed here. Open the page again once the data service answers.</translation>
    </message>
</context>
</TS>
