<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>UserHealth</name>
    <message>
        <source>BMI</source>
        <translation>신체 정보</translation>
    </message>
    <message>
        <source>USER_HEALTH_HEIGHT</source>
        <translation>키</translation>
    </message>
    <message>
        <source>USER_HEALTH_WEIGHT</source>
        <translation>체중</translation>
    </message>
    <message>
        <source>USER_HEALTH_GLYCOSURIA_TYPE</source>
        <translation>당뇨 유형</translation>
    </message>
    <message>
        <source>USER_HEALTH_DIAGNOSIS_DATE</source>
        <translation>진단일</translation>
    </message>
    <message>
        <source>USER_HEALTH_BLOOD_SUGAR_TARGET</source>
        <translation>목표 혈당</translation>
    </message>
    <message>
        <source>USER_HEALTH_BEFORE_MEAL</source>
        <translation>목표 범위</translation>
    </message>
    <message>
        <source>USER_HEALTH_HYPOGLYCEMIA</source>
        <translation>저혈당</translation>
    </message>
    <message>
        <source>USER_HEALTH_HYPERGLYCEMIA</source>
        <translation>고혈당</translation>
    </message>
    <message>
        <source>USER_HEALTH_BELOW</source>
        <translation>이하</translation>
    </message>
    <message>
        <source>USER_HEALTH_ABOVE</source>
        <translation>이상</translation>
    </message>
    <message>
        <source>USER_HEALTH_INSULIN</source>
        <translation>인슐린</translation>
    </message>
    <message>
        <source>USER_HEALTH_BEGIN_DATE</source>
        <translation>시작일</translation>
    </message>
    <message>
        <source>USER_HEALTH_DIRECT_INPUT</source>
        <translation>직접 입력</translation>
    </message>
    <message>
        <source>USER_HEALTH_ENTER_MANDATORY_VALLUE_POPUP</source>
        <translation>목표 혈당을 모두 입력하세요.</translation>
    </message>
    <message>
        <source>USER_HEALTH_MMOL/L_OUT_OF_RANGE_POPUP</source>
        <translation>혈당 값은 0.6 ~ 33.3 mmol/L 사이여야 합니다.</translation>
    </message>
    <message>
        <source>USER_HEALTH_MG/DL_OUT_OF_RANGE_POPUP</source>
        <translation>혈당 값은 10 ~ 600 mg/dL 사이여야 합니다.</translation>
    </message>
    <message>
        <source>SETTINGS_ENTER_SMALL_VALLUE_POPUP</source>
        <translation>너무 큰 값이 입력되었습니다. 더 작은 값을 입력하세요.</translation>
    </message>
    <message>
        <source>USER_HEALTH_FULL_INSULIN_LIST_POPUP</source>
        <translation>더 이상 추가할 수 없습니다.</translation>
    </message>
    <message>
        <source>RAPID_ACTING</source>
        <translation>초속효성</translation>
    </message>
    <message>
        <source>REGULAR</source>
        <translation>속효성</translation>
    </message>
    <message>
        <source>LONG_ACTING</source>
        <translation>지속형</translation>
    </message>
    <message>
        <source>NPH</source>
        <translation>NPH</translation>
    </message>
    <message>
        <source>MIXTYPE</source>
        <translation>혼합형</translation>
    </message>
    <message>
        <source>NOVOLOG</source>
        <translation>Novolog</translation>
    </message>
    <message>
        <source>HUMALOG</source>
        <translation>Humalog</translation>
    </message>
    <message>
        <source>APIDRA</source>
        <translation>Apidra</translation>
    </message>
    <message>
        <source>NOVORAPID</source>
        <translation>NovoRapid</translation>
    </message>
    <message>
        <source>NOVOLIN_R</source>
        <translation>Novolin R</translation>
    </message>
    <message>
        <source>HUMULIN_R</source>
        <translation>Humulin R</translation>
    </message>
    <message>
        <source>LANTUS</source>
        <translation>Lantus</translation>
    </message>
    <message>
        <source>LEVEMIR_FLEXPEN</source>
        <translation>Levemir FlexPen</translation>
    </message>
    <message>
        <source>NOVOLIN_N</source>
        <translation>Novolin N</translation>
    </message>
    <message>
        <source>VETSULIN</source>
        <translation>Vetsulin</translation>
    </message>
    <message>
        <source>PZI VET</source>
        <translation>PZI VET</translation>
    </message>
    <message>
        <source>HUMULIN_N</source>
        <translation>Humulin N</translation>
    </message>
    <message>
        <source>INSULATARD</source>
        <translation>Insulatard</translation>
    </message>
    <message>
        <source>NOVOMIX_30</source>
        <translation>Novomix 30</translation>
    </message>
    <message>
        <source>NOVOMIX_50</source>
        <translation>Novomix 50</translation>
    </message>
    <message>
        <source>NOVOMIX_70</source>
        <translation>Novomix 70</translation>
    </message>
    <message>
        <source>MIXTARD_30</source>
        <translation>Mixtard 30</translation>
    </message>
    <message>
        <source>HUMULIN_30</source>
        <translation>Humulin 30</translation>
    </message>
    <message>
        <source>HUMULIN_70</source>
        <translation>Humulin 70</translation>
    </message>
    <message>
        <source>HUMALOG_MIX_25</source>
        <translation>Humalog Mix 25</translation>
    </message>
    <message>
        <source>HUMALOG_MIX_50</source>
        <translation>Humalog Mix 50</translation>
    </message>
</context>
<context>
    <name>UserTestSchedule</name>
    <message>
        <source>USER_TESTSCHEDULE_SLOT</source>
        <translation>구분</translation>
    </message>
    <message>
        <source>USER_TESTSCHEDULE_TIME</source>
        <translation>시간</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_MORNING</source>
        <translation>아침</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_NOON</source>
        <translation>낮</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_AFTERNOON</source>
        <translation>오후</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_EVENING</source>
        <translation>저녁</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_NIGHT</source>
        <translation>밤</translation>
    </message>
    <message>
        <source>USER_TESTSCHEDULE_AM</source>
        <translation>오전</translation>
    </message>
    <message>
        <source>USER_TESTSCHEDULE_PM</source>
        <translation>오후</translation>
    </message>
    <message>
        <source>USER_TESTSCHEDULE_OUT_OF_ORDER_POPUP</source>
        <translation>검사 시간은 하루의 순서대로 이어져야 합니다. 순서에 맞게 바꿔 주세요.</translation>
    </message>
</context>
</TS>
