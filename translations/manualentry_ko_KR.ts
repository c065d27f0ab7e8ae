<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>ManualinputDialog</name>
    <message>
        <source>MANULALINPUT_TITLE</source>
        <translation>수동 입력</translation>
    </message>
    <message>
        <source>MANUALINPUT_MEAL_AMOUNT</source>
        <translation>식사량</translation>
    </message>
    <message>
        <source>MANUALINPUT_ENTER_DATE</source>
        <translation>날짜</translation>
    </message>
    <message>
        <source>MANUALINPUT_ENTER_TIME</source>
        <translation>시간</translation>
    </message>
    <message>
        <source>MANUALINPUT_ENTER_GLUCOSE</source>
        <translation>혈당</translation>
    </message>
    <message>
        <source>MANUALINPUT_EXERCISE_INFO</source>
        <translation>운동량</translation>
    </message>
    <message>
        <source>MANUALINPUT_INSULIN</source>
        <translation>인슐린</translation>
    </message>
    <message>
        <source>MANUALINPUT_MEMO</source>
        <translation>메모</translation>
    </message>
    <message>
        <source>MANUALINPUT_MEMO_MAX_SIZE </source>
        <translation>500자 이내로 입력해 주세요.</translation>
    </message>
    <message>
        <source>MANUALINPUT_INSULIN_VALUE_INSERT_POPUP</source>
        <translation>인슐린 투여량을 입력해 주세요.</translation>
    </message>
    <message>
        <source>MANUALINPUT_GLUCOSE_EMPTY_POPUP</source>
        <translation>혈당 값을 입력해 주세요.</translation>
    </message>
    <message>
        <source>MANUALINPUT_MMOL/L_OUT_OF_RANGE_POPUP</source>
        <translation>혈당 값은 0.6에서 33.3 mmol/L 사이여야 합니다.</translation>
    </message>
    <message>
        <source>MANUALINPUT_MG/DL_OUT_OF_RANGE_POPUP</source>
        <translation>혈당 값은 10에서 600 mg/dL 사이여야 합니다.</translation>
    </message>
    <message>
        <source>MANUALINPUT_TIME_NOT_EXIST_POPUP</source>
        <translation>그날에는 이 시각이 없습니다. 서머타임이 시작될 때 시계가 이 시간을 건너뜁니다. 다른 시각을 선택하세요.</translation>
    </message>
    <message>
        <source>MANUALINPUT_TIME_EMPTY_POPUP</source>
        <translation>측정 시각의 시와 분을 입력하세요.</translation>
    </message>
    <message>
        <source>MANUALINPUT_SAVE_FAIL_POPUP</source>
        <translation>혈당 데이터가 저장되지 않았습니다.</translation>
    </message>
    <message>
        <source>MANUALINPUT_SERVER_REQUEST_EMPTY_POPUP</source>
        <translation>혈당 데이터가 저장되지 않았습니다. 다시 시도해 주세요.</translation>
    </message>
    <message>
        <source>MANUALINPUT_DELETE_TITLE</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>MANUALINPUT_DELETE_CONFIRM</source>
        <translation>이 혈당 데이터를 삭제하시겠습니까?</translation>
    </message>
    <message>
        <source>MANUALINPUT_DELETE_FAIL_POPUP</source>
        <translation>혈당 데이터가 삭제되지 않았습니다.</translation>
    </message>
</context>
<context>
    <name>Manuallnput</name>
    <message>
        <source>MANUALINPUT_MAIN</source>
        <translation>수동 입력</translation>
    </message>
    <message>
        <source>MANUALINPUT_MEAL_AMOUNT </source>
        <translation>식사량</translation>
    </message>
    <message>
        <source>MANUALINPUT_ENTER_DATE</source>
        <translation>날짜</translation>
    </message>
    <message>
        <source>MANUALINPUT_ENTER_TIME</source>
        <translation>시간</translation>
    </message>
    <message>
        <source>MANUALINPUT_ENTER_GLUCOSE</source>
        <translation>혈당</translation>
    </message>
    <message>
        <source>MANUALINPUT_EXERCISE_INFO</source>
        <translation>운동량</translation>
    </message>
    <message>
        <source>MANUALINPUT_INSULIN</source>
        <translation>인슐린</translation>
    </message>
    <message>
        <source>MANUALINPUT_MEMO</source>
        <translation>메모</translation>
    </message>
    <message>
        <source>MANUALINPUT_MEMO_MAX_SIZE </source>
        <translation>500자 이내로 입력해 주세요.</translation>
    </message>
    <message>
        <source>MANUALINPUT_INSULIN_VALUE_INSERT_POPUP</source>
        <translation>인슐린 투여량을 입력해 주세요.</translation>
    </message>
    <message>
        <source>MANUALINPUT_GLUCOSE_EMPTY_POPUP</source>
        <translation>혈당 값을 입력해 주세요.</translation>
    </message>
    <message>
        <source>MANUALINPUT_MMOL/L_OUT_OF_RANGE_POPUP</source>
        <translation>혈당 값은 0.6에서 33.3 mmol/L 사이여야 합니다.</translation>
    </message>
    <message>
        <source>MANUALINPUT_MG/DL_OUT_OF_RANGE_POPUP</source>
        <translation>혈당 값은 10에서 600 mg/dL 사이여야 합니다.</translation>
    </message>
    <message>
        <source>MANUALINPUT_TIME_NOT_EXIST_POPUP</source>
        <translation>그날에는 이 시각이 없습니다. 서머타임이 시작될 때 시계가 이 시간을 건너뜁니다. 다른 시각을 선택하세요.</translation>
    </message>
    <message>
        <source>MANUALINPUT_TIME_EMPTY_POPUP</source>
        <translation>측정 시각의 시와 분을 입력하세요.</translation>
    </message>
    <message>
        <source>MANUALINPUT_SAVE_FAIL_POPUP</source>
        <translation>혈당 데이터가 저장되지 않았습니다.</translation>
    </message>
    <message>
        <source>MANUALINPUT_NO_PET_POPUP</source>
        <translation>선택된 애완동물이 없어 혈당 데이터를 저장하지 않았습니다. 창 위쪽에서 주인과 애완동물을 선택한 후 다시 저장하세요.</translation>
    </message>
    <message>
        <source>MANUALINPUT_PET_CHANGED_POPUP</source>
        <translation>이 혈당 데이터를 입력한 뒤 선택된 애완동물이 바뀌어서 저장하지 않았습니다. 창 위쪽의 애완동물을 확인한 후 다시 저장하세요.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_GLUCOSE_DATA_ADDED_POPUP</source>
        <translation>새 혈당 데이터가 추가되었습니다.</translation>
    </message>
</context>
</TS>
