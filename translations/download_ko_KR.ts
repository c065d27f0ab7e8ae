<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>DownloadView</name>
    <message>
        <source>DATA_DOWNLOAD_PROGRESS_TITLE</source>
        <translation>데이터 받기</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_CONNECT_WARNING_TITLE</source>
        <translation>연결 실패</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_CONNECT_METER_OR_TURN_ON_TEXT</source>
        <translation>혈당기를 연결하시고 
전원을 켜신 후 다운로드를 실행해 주세요.</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_UNKNOWN_ERROR_TRY_AGAIN_TEXT</source>
        <translation>알 수 없는 에러입니다. 재시도해 주세요.</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_METER_REFUSED_JOIN_GROUP_TEXT</source>
        <translation>%1에서 혈당기를 찾았지만
내 계정에는 열 권한이 없습니다.
내 계정을 &quot;%2&quot; 그룹에 추가한 뒤
로그아웃했다가 다시 로그인하세요.</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_METER_REFUSED_TEXT</source>
        <translation>%1에서 혈당기를 찾았지만
내 계정에는 열 권한이 없습니다.
관리자에게 내 계정이 열 수 있게 하는 udev 규칙을
요청한 뒤(README 참조) 혈당기를 다시 연결하세요.</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_COMPLETED</source>
        <translation>데이터 다운로드 완료</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_METER_TIME</source>
        <translation>혈당기 시간</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_SYSTEM_TIME</source>
        <translation>시스템 시간</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_UNKNOWN</source>
        <translation>알 수 없음</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_COMPLETE_TIMESYNC</source>
        <translation>시간 동기화</translation>
    </message>
    <message>
        <source>TIME_SYNC_CONFIRM_DIALOG_TITLE</source>
        <translation>시간 동기화</translation>
    </message>
    <message>
        <source>TIME_SYNC_CONFIRM_DIALOG_ALERT</source>
        <translation>혈당기 시간이 변경되어도 혈당기와 리포트에 이미 저장된 혈당값들의 시간은 변경되지 않아 혼란스러울 수 있으니 주의하시기 바랍니다.</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_COMPLETE_TIMESYNCRONIZING</source>
        <translation>시간 동기화 완료</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_COMPLETE_REQUEST_TIMESYNC</source>
        <translation>시간 동기화 요청 완료</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_FAIL_TIMESYNCRONIZING</source>
        <translation>시간동기화에 실패하였습니다. </translation>
    </message>
</context>
<context>
    <name>DatamanagerView</name>
    <message>
        <source>DATA_MANAGER_MAIN</source>
        <translation>다운로드 / 데이터</translation>
    </message>
    <message>
        <source>DATA_MANAGE_DOWNLOAD</source>
        <translation>데이터 받기</translation>
    </message>
    <message>
        <source>DATA_MANAGER_EXPORT</source>
        <translation>데이터 내보내기</translation>
    </message>
    <message>
        <source>DATA_MANAGER_IMPORT</source>
        <translation>데이터 가져오기</translation>
    </message>
</context>
<context>
    <name>GlucosedownloadList</name>
    <message>
        <source>PET_SPEICES</source>
        <translation>종</translation>
    </message>
    <message>
        <source>PET_SPEICES_DOG</source>
        <translation>개</translation>
    </message>
    <message>
        <source>PET_SPEICES_CAT</source>
        <translation>고양이</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_DATE</source>
        <translation>날짜</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_TIME</source>
        <translation>시간</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_BLOOD_GLUCOSE</source>
        <translation>혈당값</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_REFUSED_PET</source>
        <translation>애완동물 없음</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_REFUSED_VALUE</source>
        <translation>값 거부됨</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_REFUSED_TIME</source>
        <translation>시간 거부됨</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_REFUSED_UNIT</source>
        <translation>단위 거부됨</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_REFUSED_FORM</source>
        <translation>읽을 수 없음</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_REFUSED</source>
        <translation>거부됨</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_NOT_STORED</source>
        <translation>저장 안 됨: %1</translation>
    </message>
</context>
<context>
    <name>DownloadCompleteView</name>
    <message>
        <source>DATA_DOWNLOAD_DATA_COUNT</source>
        <translation>혈당 데이터 수</translation>
    </message>
    <message>
        <source>PET_DATA_STORE_POPUP</source>
        <translation>혈당 데이터 저장</translation>
    </message>
    <message>
        <source>PET_DATA_PROGRESS_POPUP</source>
        <translation>저장하지 않은 데이터가 있습니다. 저장시도하시겠습니까?</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_UNASSIGNED_COUNT</source>
        <translation>%1개의 혈당값은 개나 고양이 슬롯에 속하지 않아 애완동물에 지정할 수 없습니다.</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_UNREADABLE_COUNT</source>
        <translation>혈당기의 기록 %1개를 읽을 수 없습니다.</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_SAVE_RESULT</source>
        <translation>저장: 새 혈당값 %1개, 이미 저장됨 %2개, 거부됨 %3개.</translation>
    </message>
    <message>
        <source>DATA_DOWNLOAD_SAVE_FAILED</source>
        <translation>혈당값을 저장하지 못했습니다. 다시 시도해 주세요.</translation>
    </message>
</context>
</TS>
