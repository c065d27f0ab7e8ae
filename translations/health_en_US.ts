<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>UserHealth</name>
    <message>
        <source>BMI</source>
        <translation>Physical Information</translation>
    </message>
    <message>
        <source>USER_HEALTH_HEIGHT</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>USER_HEALTH_WEIGHT</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>USER_HEALTH_GLYCOSURIA_TYPE</source>
        <translation>Type of Diabetes</translation>
    </message>
    <message>
        <source>USER_HEALTH_DIAGNOSIS_DATE</source>
        <translation>Date of Diagnosis</translation>
    </message>
    <message>
        <source>USER_HEALTH_BLOOD_SUGAR_TARGET</source>
        <translation>Glucose Target</translation>
    </message>
    <message>
        <source>USER_HEALTH_BEFORE_MEAL</source>
        <translation>Target Values</translation>
    </message>
    <message>
        <source>USER_HEALTH_HYPOGLYCEMIA</source>
        <translation>Hypoglycemia</translation>
    </message>
    <message>
        <source>USER_HEALTH_HYPERGLYCEMIA</source>
        <translation>Hyperglycemia</translation>
    </message>
    <message>
        <source>USER_HEALTH_BELOW</source>
        <translation>Below</translation>
    </message>
    <message>
        <source>USER_HEALTH_ABOVE</source>
        <translation>Above</translation>
    </message>
    <message>
        <source>USER_HEALTH_INSULIN</source>
        <translation>Insulin</translation>
    </message>
    <message>
        <source>USER_HEALTH_BEGIN_DATE</source>
        <translation>Start Date</translation>
    </message>
    <message>
        <source>USER_HEALTH_DIRECT_INPUT</source>
        <translation>Direct input</translation>
    </message>
    <message>
        <source>USER_HEALTH_ENTER_MANDATORY_VALLUE_POPUP</source>
        <translation>Please enter all glucose targets.</translation>
    </message>
    <message>
        <source>USER_HEALTH_MMOL/L_OUT_OF_RANGE_POPUP</source>
        <translation>Glucose value range should be 0.6 to 33.3 mmol/L.</translation>
    </message>
    <message>
        <source>USER_HEALTH_MG/DL_OUT_OF_RANGE_POPUP</source>
        <translation>Glucose value range should be 10 to 600 mg/dL.</translation>
    </message>
    <message>
        <source>SETTINGS_ENTER_SMALL_VALLUE_POPUP</source>
        <translation>Too large value is entered. Please enter a smaller one.</translation>
    </message>
    <message>
        <source>USER_HEALTH_FULL_INSULIN_LIST_POPUP</source>
        <translation>No more item can be added.</translation>
    </message>
    <message>
        <source>RAPID_ACTING</source>
        <translation>Rapid-acting</translation>
    </message>
    <message>
        <source>REGULAR</source>
        <translation>Regular</translation>
    </message>
    <message>
        <source>LONG_ACTING</source>
        <translation>Long-acting</translation>
    </message>
    <message>
        <source>NPH</source>
        <translation>NPH</translation>
    </message>
    <message>
        <source>MIXTYPE</source>
        <translation>Mixtype</translation>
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
        <translation>Slot</translation>
    </message>
    <message>
        <source>USER_TESTSCHEDULE_TIME</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_MORNING</source>
        <translation>Morning</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_NOON</source>
        <translation>Daytime</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_AFTERNOON</source>
        <translation>Afternoon</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_EVENING</source>
        <translation>Evening</translation>
    </message>
    <message>
        <source>TESTSCHEDULE_NIGHT</source>
        <translation>Night</translation>
    </message>
    <message>
        <source>USER_TESTSCHEDULE_AM</source>
        <translation>AM</translation>
    </message>
    <message>
        <source>USER_TESTSCHEDULE_PM</source>
        <translation>PM</translation>
    </message>
    <message>
        <source>USER_TESTSCHEDULE_OUT_OF_ORDER_POPUP</source>
        <translation>The test times must follow one another through the day. Please put them in order.</translation>
    </message>
</context>
</TS>
