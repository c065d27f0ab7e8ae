<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>MainView</name>
    <message>
        <source>MAIN_HOME</source>
        <translation>처음으로</translation>
    </message>
    <message>
        <source>MAIN_USER</source>
        <translation>주인 / 애완동물</translation>
    </message>
    <message>
        <source>MAIN_REPORT</source>
        <translation>리포트</translation>
    </message>
    <message>
        <source>MAIN_DATA</source>
        <translation>다운로드 /
데이터</translation>
    </message>
    <message>
        <source>MAIN_MANULALINPUT</source>
        <translation>수동 입력</translation>
    </message>
</context>
</TS>
