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
<context>
    <name>UiRecordNotice</name>
    <message>
        <source>RECORD_NOT_LOADED</source>
        <translation>이 기록을 불러오지 못해 여기에서 변경할 수 없습니다. 데이터 서비스가 응답하면 페이지를 다시 여십시오.</translation>
    </message>
</context>
</TS>
