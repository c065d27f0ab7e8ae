<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ManualinputDialog</name>
    <message>
        <source>MANULALINPUT_TITLE</source>
        <translation>Manual Entry</translation>
    </message>
    <message>
        <source>MANUALINPUT_MEAL_AMOUNT</source>
        <translation>Meal amount</translation>
    </message>
    <message>
        <source>MANUALINPUT_ENTER_DATE</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>MANUALINPUT_ENTER_TIME</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>MANUALINPUT_ENTER_GLUCOSE</source>
        <translation>Glucose</translation>
    </message>
    <message>
        <source>MANUALINPUT_EXERCISE_INFO</source>
        <translation>Exercise</translation>
    </message>
    <message>
        <source>MANUALINPUT_INSULIN</source>
        <translation>Insulin</translation>
    </message>
    <message>
        <source>MANUALINPUT_MEMO</source>
        <translation>Memo</translation>
    </message>
    <message>
        <source>MANUALINPUT_MEMO_MAX_SIZE </source>
        <translation>Please enter less than 500 characters.</translation>
    </message>
    <message>
        <source>MANUALINPUT_INSULIN_VALUE_INSERT_POPUP</source>
        <translation>Enter insulin amount.</translation>
    </message>
    <message>
        <source>MANUALINPUT_GLUCOSE_EMPTY_POPUP</source>
        <translation>Please enter name Glucose value.</translation>
    </message>
    <message>
        <source>MANUALINPUT_MMOL/L_OUT_OF_RANGE_POPUP</source>
        <translation>Glucose value range should be 0.6 to 33.3 mmol/L.</translation>
    </message>
    <message>
        <source>MANUALINPUT_MG/DL_OUT_OF_RANGE_POPUP</source>
        <translation>Glucose value range should be 10 to 600 mg/dL.</translation>
    </message>
    <message>
        <source>MANUALINPUT_TIME_NOT_EXIST_POPUP</source>
        <translation>This time does not exist on that day: the clock skips it when summer time starts. Please choose another time.</translation>
    </message>
    <message>
        <source>MANUALINPUT_TIME_EMPTY_POPUP</source>
        <translation>Please enter the hour and the minute of the reading.</translation>
    </message>
    <message>
        <source>MANUALINPUT_SAVE_FAIL_POPUP</source>
        <translation>The glucose data was not saved.</translation>
    </message>
    <message>
        <source>MANUALINPUT_SERVER_REQUEST_EMPTY_POPUP</source>
        <translation>The glucose data was not saved. Please try again.</translation>
    </message>
    <message>
        <source>MANUALINPUT_DELETE_TITLE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>MANUALINPUT_DELETE_CONFIRM</source>
        <translation>Do you want to delete this glucose data?</translation>
    </message>
    <message>
        <source>MANUALINPUT_DELETE_FAIL_POPUP</source>
        <translation>The glucose data was not deleted.</translation>
    </message>
</context>
<context>
    <name>Manuallnput</name>
    <message>
        <source>MANUALINPUT_MAIN</source>
        <translation>Manual Entry</translation>
    </message>
    <message>
        <source>MANUALINPUT_MEAL_AMOUNT </source>
        <translation>Meal amount</translation>
    </message>
    <message>
        <source>MANUALINPUT_ENTER_DATE</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>MANUALINPUT_ENTER_TIME</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>MANUALINPUT_ENTER_GLUCOSE</source>
        <translation>Glucose</translation>
    </message>
    <message>
        <source>MANUALINPUT_EXERCISE_INFO</source>
        <translation>Exercise</translation>
    </message>
    <message>
        <source>MANUALINPUT_INSULIN</source>
        <translation>Insulin</translation>
    </message>
    <message>
        <source>MANUALINPUT_MEMO</source>
        <translation>Memo</translation>
    </message>
    <message>
        <source>MANUALINPUT_MEMO_MAX_SIZE </source>
        <translation>Please enter less than 500 characters.</translation>
    </message>
    <message>
        <source>MANUALINPUT_INSULIN_VALUE_INSERT_POPUP</source>
        <translation>Enter insulin amount.</translation>
    </message>
    <message>
        <source>MANUALINPUT_GLUCOSE_EMPTY_POPUP</source>
        <translation>Please enter name Glucose value.</translation>
    </message>
    <message>
        <source>MANUALINPUT_MMOL/L_OUT_OF_RANGE_POPUP</source>
        <translation>Glucose value range should be 0.6 to 33.3 mmol/L.</translation>
    </message>
    <message>
        <source>MANUALINPUT_MG/DL_OUT_OF_RANGE_POPUP</source>
        <translation>Glucose value range should be 10 to 600 mg/dL.</translation>
    </message>
    <message>
        <source>MANUALINPUT_TIME_NOT_EXIST_POPUP</source>
        <translation>This time does not exist on that day: the clock skips it when summer time starts. Please choose another time.</translation>
    </message>
    <message>
        <source>MANUALINPUT_TIME_EMPTY_POPUP</source>
        <translation>Please enter the hour and the minute of the reading.</translation>
    </message>
    <message>
        <source>MANUALINPUT_SAVE_FAIL_POPUP</source>
        <translation>The glucose data was not saved.</translation>
    </message>
    <message>
        <source>MANUALINPUT_NO_PET_POPUP</source>
        <translation>No pet is chosen, so the reading was not stored. Choose the owner and the pet at the top of the window, then save again.</translation>
    </message>
    <message>
        <source>MANUALINPUT_PET_CHANGED_POPUP</source>
        <translation>The chosen pet has changed since this reading was typed, so it was not stored. Check the pet at the top of the window, then save again.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_GLUCOSE_DATA_ADDED_POPUP</source>
        <translation>New glucose data added successfully.</translation>
    </message>
</context>
</TS>
