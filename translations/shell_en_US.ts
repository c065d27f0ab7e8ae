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
</TS>
