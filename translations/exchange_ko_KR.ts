<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>CSVMakerThread</name>
    <message>
        <source>PET_SEX_MALE</source>
        <translation>수컷</translation>
    </message>
    <message>
        <source>PET_SEX_MALE_M</source>
        <translation>수컷(중성화)</translation>
    </message>
    <message>
        <source>PET_SEX_FEMALE</source>
        <translation>암컷</translation>
    </message>
    <message>
        <source>PET_SEX_FEMALE_M</source>
        <translation>암컷(중성화)</translation>
    </message>
</context>
<context>
    <name>XLSMakerThread</name>
    <message>
        <source>PET_SEX_MALE</source>
        <translation>수컷</translation>
    </message>
    <message>
        <source>PET_SEX_MALE_M</source>
        <translation>수컷(중성화)</translation>
    </message>
    <message>
        <source>PET_SEX_FEMALE</source>
        <translation>암컷</translation>
    </message>
    <message>
        <source>PET_SEX_FEMALE_M</source>
        <translation>암컷(중성화)</translation>
    </message>
</context>
<context>
    <name>CSVMakerModel</name>
    <message>
        <source>DATA_EXPORT_GLUCOSE_REPORT</source>
        <translation>혈당 리포트</translation>
    </message>
</context>
<context>
    <name>XLSMakerModel</name>
    <message>
        <source>DATA_EXPORT_GLUCOSE_REPORT</source>
        <translation>혈당 리포트</translation>
    </message>
</context>
<context>
    <name>DataSendView</name>
    <message>
        <source>DATA_EXPORT_TITLE</source>
        <translation>데이터 내보내기</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SAVE_AS</source>
        <translation>파일 위치</translation>
    </message>
    <message>
        <source>DATA_EXPORT_FILE_PATH</source>
        <translation>찾아보기</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SETTING_FILE_FORMAT</source>
        <translation>파일 형식</translation>
    </message>
    <message>
        <source>DATA_EXPORT_TERM</source>
        <translation>기간</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELCET_1DAY</source>
        <translation>1일</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELCET_3DAYS</source>
        <translation>3일</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELCET_7DAYS</source>
        <translation>7일</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELCET_14DAYS</source>
        <translation>14일</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELCET_30DAYS</source>
        <translation>30일</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELCET_60DAYS</source>
        <translation>60일</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELCET_90DAYS</source>
        <translation>90일</translation>
    </message>
    <message>
        <source>REPORT_SELECT_ALL_DATA</source>
        <translation>전체 데이터</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELECT_USER_INVALID_POPUP</source>
        <translation>애완동물을 한 마리 이상 선택해야 합니다.</translation>
    </message>
    <message>
        <source>DATA_EXPORT_SELECT_CHECK_DIRECTORY_POPUP</source>
        <translation>파일을 저장할 위치를 선택하세요.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_GLUCOSE_DATA_ROAD_FAIL_POPUP</source>
        <translation>혈당 데이터가 없습니다.</translation>
    </message>
    <message>
        <source>DATA_EXPORT_FILE_WRITE_FAIL_POPUP</source>
        <translation>파일을 쓸 수 없습니다.</translation>
    </message>
    <message>
        <source>DATA_EXPORT_FILE_WRITE_FAIL_FOLDER_POPUP</source>
        <translation>%1 폴더에 파일을 쓸 수 없습니다. 찾아보기로 다른 폴더를 선택한 뒤 다시 내보내세요.</translation>
    </message>
</context>
<context>
    <name>DataLoadView</name>
    <message>
        <source>DATA_IMPORT_TITLE</source>
        <translation>데이터 가져오기</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SAVE_AS</source>
        <translation>파일 위치</translation>
    </message>
    <message>
        <source>DATA_IMPORT_FILE_PATH</source>
        <translation>찾아보기</translation>
    </message>
    <message>
        <source>DATA_IMPORT_TERM</source>
        <translation>기간</translation>
    </message>
    <message>
        <source>DATA_IMPORT_NAME</source>
        <translation>이름</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SPECIES</source>
        <translation>종</translation>
    </message>
    <message>
        <source>DATA_IMPORT_BIRTH</source>
        <translation>생년월일</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SEX</source>
        <translation>성별</translation>
    </message>
    <message>
        <source>DATA_IMPORT_FORMAT_POPUP</source>
        <translation>데이터를 가져오지 못했습니다.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_ONE_POPUP</source>
        <translation>1줄을 건너뛰었습니다.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_POPUP</source>
        <translation>%1줄을 건너뛰었습니다.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_LINE_LIST</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>DATA_IMPORT_NO_PET_POPUP</source>
        <translation>먼저 애완동물을 선택하세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_OTHER_PET_CONFIRM</source>
        <translation>이 파일은 %1(%2)의 데이터입니다. %3(%4)에 저장할까요?</translation>
    </message>
    <message>
        <source>DATA_IMPORT_OTHER_PET_NO_SPECIES_CONFIRM</source>
        <translation>이 파일은 %1의 데이터입니다. %2(%3)에 저장할까요?</translation>
    </message>
    <message>
        <source>DATA_IMPORT_UPLOAD_INCOMPLETE_POPUP</source>
        <translation>일부 데이터가 저장되지 않았습니다.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_TOO_LARGE</source>
        <translation>파일이 256MB보다 큽니다.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_NOT_EXPORT</source>
        <translation>Kanoro에서 내보낸 파일이 아닙니다.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DAMAGED</source>
        <translation>파일의 %1번째 줄이 손상되었습니다.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_NO_READINGS</source>
        <translation>파일에 측정값이 없습니다.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_UNREADABLE</source>
        <translation>파일을 읽을 수 없습니다.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_HEADING</source>
        <translation>%1번째 줄에서 &quot;%3&quot; 열 자리에 &quot;%2&quot; 열이 있습니다. 열을 내보낸 파일의 순서대로 두세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_HEADING_MISSING</source>
        <translation>%1번째 줄에 &quot;%2&quot; 열이 제자리에 없습니다. 열을 내보낸 파일의 순서대로 두세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_SEMICOLONS</source>
        <translation>파일의 필드가 &quot;;&quot;로 구분되어 있습니다. 쉼표로 구분된 UTF-8 CSV로 다시 저장하세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_NOT_UTF8</source>
        <translation>파일이 UTF-8 텍스트가 아닙니다(%1번째 줄). 쉼표로 구분된 UTF-8 CSV로 다시 저장하세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_ONE_POPUP</source>
        <translation>측정값 1개가 거부되었습니다: %1.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_POPUP</source>
        <translation>측정값 %1개가 거부되었습니다: %2.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_MORE_POPUP</source>
        <translation>측정값 %1개가 거부되었습니다: %2 외 %3개.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_LINE</source>
        <translation>%1번째 줄(%2)</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_LINES</source>
        <translation>%1번째 줄(%2)</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_FORM</source>
        <translation>측정값 형식이 아님</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_PET</source>
        <translation>없는 애완동물</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_UNIT</source>
        <translation>알 수 없는 혈당 단위</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_VALUE</source>
        <translation>범위를 벗어났거나 숫자가 아닌 값</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_TIME</source>
        <translation>읽을 수 없는 시간</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REFUSED_OTHER</source>
        <translation>데이터 에이전트가 거부함</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_ZIPPED_WORKBOOK</source>
        <translation>파일이 Kanoro가 읽지 못하는 .xlsx 또는 .ods 통합 문서입니다. 쉼표로 구분된 UTF-8 CSV나 XML 스프레드시트 2003(LibreOffice에서는 Microsoft Excel 2003 XML)으로 다시 저장하세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_PET_NOT_NAMED</source>
        <translation>파일에 &quot;%1&quot;의 데이터가 있고, %2번째 줄부터는 애완동물 이름이 빠진 다른 내보낸 파일이어서 다른 애완동물의 데이터일 수 있습니다. 애완동물마다 그 애완동물의 내보낸 파일 전체를 따로 가져오세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_SEVERAL_PETS</source>
        <translation>파일에 둘 이상의 애완동물의 혈당 데이터가 들어 있습니다: &quot;%1&quot;의 데이터와, %2번째 줄부터 &quot;%3&quot;의 데이터. 애완동물마다 그 애완동물의 내보낸 파일을 따로 가져오세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_PET_LINE_MISSING</source>
        <translation>파일에 &quot;%1&quot;의 데이터가 있고, %2번째 줄부터는 애완동물 정보 줄이 빠진 다른 다이어리가 있어 다른 애완동물의 데이터일 수 있습니다. 애완동물마다 그 다이어리를 따로 가져오세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_LINE_NOT_READING</source>
        <translation>파일에 &quot;%1&quot;의 데이터가 있고, %2번째 줄은 혈당 데이터가 아닙니다: &quot;%3&quot;. 그 아래의 데이터는 다른 애완동물의 데이터일 수 있습니다. 메모 줄이면 지우고, 아니면 애완동물마다 그 다이어리를 따로 가져오세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_DATE_EMPTY</source>
        <translation>파일에 &quot;%1&quot;의 데이터가 있고, %2번째 줄은 날짜가 없는 혈당 데이터입니다: &quot;%3&quot;. 그 줄에 날짜(yyyy/mm/dd)를 적거나 줄을 지운 뒤 파일을 다시 가져오세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_DATE</source>
        <translation>파일에 &quot;%1&quot;의 데이터가 있고, %2번째 줄의 날짜 &quot;%3&quot;을(를) 읽을 수 없습니다: &quot;%4&quot;. 날짜를 yyyy/mm/dd 형식으로 고치거나 줄을 지운 뒤 파일을 다시 가져오세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_TIME_EMPTY</source>
        <translation>파일에 &quot;%1&quot;의 데이터가 있고, %2번째 줄은 시간이 없는 혈당 데이터입니다: &quot;%3&quot;. 그 줄에 시간(hh:mm:ss)을 적거나 줄을 지운 뒤 파일을 다시 가져오세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_TIME</source>
        <translation>파일에 &quot;%1&quot;의 데이터가 있고, %2번째 줄의 시간 &quot;%3&quot;을(를) 읽을 수 없습니다: &quot;%4&quot;. 시간을 hh:mm:ss 형식으로 고치거나 줄을 지운 뒤 파일을 다시 가져오세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_SEVERAL_PETS</source>
        <translation>파일에 둘 이상의 애완동물의 혈당 데이터가 들어 있습니다: &quot;%1&quot;의 데이터와, %2번째 줄부터 &quot;%3&quot;의 데이터. 애완동물마다 그 다이어리를 따로 가져오세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_OTHER_PET_LINE</source>
        <translation>파일에 &quot;%1&quot;의 데이터가 있고, %2번째 줄은 다른 애완동물 &quot;%3&quot;의 정보입니다: &quot;%4&quot;. 그 아래의 데이터는 그 애완동물의 데이터일 수 있습니다. 메모 줄이면 지우고, 아니면 애완동물마다 그 다이어리를 따로 가져오세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_EXPORT_IN_DIARY</source>
        <translation>파일에 &quot;%1&quot;의 다이어리가 있고, %2번째 줄부터는 Kanoro에서 내보낸 파일의 일부가 있어 다른 애완동물의 데이터일 수 있습니다. 파일을 하나씩 따로 가져오세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_DIARY_IN_EXPORT</source>
        <translation>파일에 &quot;%1&quot;의 내보낸 데이터가 있고, %2번째 줄부터는 다이어리의 일부가 있어 다른 애완동물의 데이터일 수 있습니다. 파일을 하나씩 따로 가져오세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_TIME_FORM</source>
        <translation>파일의 시간이 내보낸 파일의 형식(yyyy-mm-dd hh:mm:ss)이 아니어서 측정 시각을 확실히 읽을 수 없습니다. 스프레드시트에서 시간 열의 셀 서식을 yyyy-mm-dd hh:mm:ss로 지정한 뒤 파일을 다시 저장하세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_TIME_FORM</source>
        <translation>내보낸 파일의 형식(yyyy-mm-dd hh:mm:ss)이 아닌 시간은 확실히 읽을 수 없을 때가 있습니다. 스프레드시트에서 시간 열의 셀 서식을 그렇게 지정한 뒤 파일을 다시 저장하세요</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REPEATED_HOUR_ONE_POPUP</source>
        <translation>%1번째 줄은 시계를 되돌릴 때 반복되는 한 시간 안의 시각입니다. utc_offset 열이 없으면 두 번 중 어느 때의 시각인지 파일에서 알 수 없습니다. 스프레드시트에서 파일을 저장할 때 utc_offset 열을 그대로 두세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REPEATED_HOUR_POPUP</source>
        <translation>%1번째 줄은 시계를 되돌릴 때 반복되는 한 시간 안의 시각입니다. utc_offset 열이 없으면 각각 두 번 중 어느 때의 시각인지 파일에서 알 수 없습니다. 스프레드시트에서 파일을 저장할 때 utc_offset 열을 그대로 두세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REPEATED_HOUR_MORE_POPUP</source>
        <translation>%1번째 줄 외 %2줄은 시계를 되돌릴 때 반복되는 한 시간 안의 시각입니다. utc_offset 열이 없으면 각각 두 번 중 어느 때의 시각인지 파일에서 알 수 없습니다. 스프레드시트에서 파일을 저장할 때 utc_offset 열을 그대로 두세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_LINE</source>
        <translation>%1번째 줄: %2.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_LINES</source>
        <translation>%1번째 줄: %2.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_LINES_MORE</source>
        <translation>%1번째 줄 외 %2줄: %3.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_CUT</source>
        <translation>줄이 잘려 필드가 머리글보다 적습니다</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_MORE_FIELDS</source>
        <translation>필드가 머리글보다 많습니다. 메모에 쉼표가 있으면 메모를 따옴표로 묶으세요</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_PAIRED_QUOTES</source>
        <translation>한 필드의 따옴표가 다른 필드에서 닫혀 필드가 밀렸을 수 있습니다. 따옴표가 든 메모는 따옴표로 묶고 안의 따옴표는 두 번 쓰세요</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_UNREAD_DATE</source>
        <translation>날짜를 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_UNREAD_TIME</source>
        <translation>시간을 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_UNREAD_OFFSET</source>
        <translation>utc_offset을 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_NOT_READING</source>
        <translation>측정값에 있어야 할 날짜와 시간이 없습니다</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_TOO_LONG</source>
        <translation>어떤 측정값 줄보다도 깁니다</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_OUT_OF_ORDER</source>
        <translation>행 번호가 위 행보다 뒤에 오지 않습니다</translation>
    </message>
    <message>
        <source>DATA_IMPORT_REASON_TABS</source>
        <translation>파일의 필드가 탭으로 구분되어 있습니다. 쉼표로 구분된 UTF-8 CSV로 다시 저장하세요.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_SKIPPED_OTHER_REASONS</source>
        <translation>그 밖의 이유로 읽지 않았습니다</translation>
    </message>
</context>
<context>
    <name>dataimportcompleteview</name>
    <message>
        <source>DATA_DOWNLOAD_DATA_COUNT</source>
        <translation>데이터 개수</translation>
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
        <translation>혈당</translation>
    </message>
    <message>
        <source>DATA_IMPORT_RESULT_COUNTS</source>
        <translation>추가됨: %1   이미 있음: %2   거부됨: %3</translation>
    </message>
    <message>
        <source>DATA_IMPORT_RESULT_UNANSWERED</source>
        <translation>데이터 에이전트가 일부 데이터를 확인하지 않았습니다.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_RESULT_REFUSED_ROW</source>
        <translation>거부됨</translation>
    </message>
    <message>
        <source>DATA_IMPORT_STOPPED_DATABASE_BUSY</source>
        <translation>가져오기가 중단되었습니다: 다른 프로그램이 Kanoro 데이터베이스를 열고 있습니다. 그 프로그램(데이터베이스 뷰어 등)을 닫은 후 같은 파일을 다시 가져오세요. 아직 없는 데이터만 추가됩니다.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_STOPPED_DISK_FULL</source>
        <translation>가져오기가 중단되었습니다: %1이(가) 있는 디스크가 가득 찼습니다. 그 디스크의 공간을 확보한 후 같은 파일을 다시 가져오세요. 아직 없는 데이터만 추가됩니다.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_STOPPED_PET_REMOVED</source>
        <translation>가져오기가 중단되었습니다: 다른 사용자가 애완동물 &quot;%1&quot;을(를) 삭제하여, 이번에 가져온 데이터를 포함한 그 혈당 데이터도 함께 삭제되었습니다. 파일의 데이터는 하나도 저장되지 않았습니다.</translation>
    </message>
    <message>
        <source>DATA_IMPORT_STOPPED_SERVICE_STOPPING</source>
        <translation>가져오기가 중단되었습니다: 데이터 서비스가 종료되는 중이었습니다. 같은 파일을 다시 가져오세요. 아직 없는 데이터만 추가됩니다.</translation>
    </message>
</context>
</TS>
