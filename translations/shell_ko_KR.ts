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
<context>
    <name>ExitConfirmDialog</name>
    <message>
        <source>EXIT_CONFIRM_TITLE</source>
        <translation>확인</translation>
    </message>
</context>
<context>
    <name>MainDoctorRelationTabbarView</name>
    <message>
        <source>HOME_SETTING_DOCTOR_RELATIONSHIP</source>
        <translation>의사관계조정</translation>
    </message>
    <message>
        <source>HOME_SETTING_PATIENT_ASSIGNMENT</source>
        <translation>환자배정</translation>
    </message>
</context>
<context>
    <name>MainContentView</name>
    <message>
        <source>HOME_RECENT_14DAYS_AVG</source>
        <translation>최근 14일 동안의 평균값</translation>
    </message>
    <message>
        <source>LOG_BOOK_GLUCOSE_UNIT</source>
        <translation>단위</translation>
    </message>
    <message>
        <source>HOME_UPDATE_VERSION_ALARM</source>
        <translation>새 버전이 있습니다. 최신 버전으로 업데이트하세요.</translation>
    </message>
    <message>
        <source>HOME_CURRENT_VERSION</source>
        <translation>버전</translation>
    </message>
    <message>
        <source>HOME_LATEST_VERSION</source>
        <translation>최신 버전</translation>
    </message>
    <message>
        <source>HOME_INFORMATION</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>HOME_INTERNET_DISCONNECTED</source>
        <translation>네트워크에 연결되어 있지 않습니다.</translation>
    </message>
    <message>
        <source>INFO_CONFIRM</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>INFO_CONFIRM_EXIT_PROGRAM_BYSETTING</source>
        <translation>다운로드 후 정상적인 설치를 위해 Kanoro를 종료합니다.</translation>
    </message>
</context>
<context>
    <name>SettingView</name>
    <message>
        <source>SETTING_MAIN</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>SETTINGS_LANGUAGE</source>
        <translation>언어 설정</translation>
    </message>
    <message>
        <source>SETTINGS_DATE_FORMAT</source>
        <translation>날짜 형식 설정</translation>
    </message>
    <message>
        <source>SETTINGS_TIME_FORMAT</source>
        <translation>시간 형식 설정</translation>
    </message>
    <message>
        <source>SETTINGS_GLUCOSE_UNIT</source>
        <translation>혈당 단위 설정</translation>
    </message>
    <message>
        <source>SETTINGS_BLOOD_SUGAR_TARGET_DEFAULT</source>
        <translation>혈당 목표 기본값</translation>
    </message>
    <message>
        <source>SETTINGS_BLOOD_SUGAR_TARGET</source>
        <translation>목표 혈당</translation>
    </message>
    <message>
        <source>SETTINGS_HYPOGLYCEMIA </source>
        <translation>저혈당</translation>
    </message>
    <message>
        <source>SETTINGS_HYPERGLYCEMIA</source>
        <translation>고혈당</translation>
    </message>
    <message>
        <source>SETTINGS_BELOW</source>
        <translation>이하</translation>
    </message>
    <message>
        <source>SETTINGS_ABOVE</source>
        <translation>이상</translation>
    </message>
    <message>
        <source>SYSTEM</source>
        <translation>시스템 언어</translation>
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
        <translation>&quot;혈당 목표 기본값&quot;은 새 사용자의 최초 &quot;목표 혈당&quot;으로 사용됩니다.</translation>
    </message>
    <message>
        <source>SETTINGS_GLUCOSEUNIT_CHANGED_ALERT</source>
        <translation>혈당 단위를 변경하시면 로그북 등에서 표시되는 혈당값의 범위가 변경되어 혼란의 소지가 있으니 주의하시기 바랍니다.</translation>
    </message>
    <message>
        <source>SETTINGS_ENTER_MANDATORY_VALLUE_POPUP</source>
        <translation>혈당목표는 모두 입력해야 합니다.</translation>
    </message>
    <message>
        <source>SETTINGS_MG/DL_OUT_OF_RANGE_POPUP</source>
        <translation>혈당값은 10~600mg/dL 까지 입력가능합니다.</translation>
    </message>
    <message>
        <source>SETTINGS_MMOL/L_OUT_OF_RANGE_POPUP</source>
        <translation>혈당값은 0.6~33.3mmol/L 까지 입력가능합니다.</translation>
    </message>
    <message>
        <source>SETTINGS_ENTER_SMALL_VALLUE_POPUP</source>
        <translation>입력한 값보다 큰 값을 입력하세요.</translation>
    </message>
    <message>
        <source>SETTINGS_CONFIRM</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>SETTINGS_CONFIRM_EXIT_PROGRAM_BYSETTING</source>
        <translation>중요 설정이 변경되어 Kanoro를 종료합니다. Kanoro를 재시작하셔서 사용하세요.</translation>
    </message>
    <message>
        <source>SETTINGS_NOT_SAVED_POPUP</source>
        <translation>설정을 저장하지 못했습니다. %1 파일에 쓸 수 없습니다. 파일과 폴더에 쓰기 권한이 있는지 확인한 뒤 다시 저장하세요.</translation>
    </message>
    <message>
        <source>*</source>
        <translation>*</translation>
    </message>
</context>
</TS>
