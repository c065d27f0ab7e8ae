<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>UIAlertView</name>
    <message>
        <source>CONFIRM</source>
        <translation>CONFIRM</translation>
    </message>
</context>
</TS>
