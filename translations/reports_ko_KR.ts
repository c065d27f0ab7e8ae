<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>ViewReportMain</name>
    <message>
        <source>REPORT_MAIN</source>
        <translation>리포트</translation>
    </message>
    <message>
        <source>REPORT_TREND_GRAPH</source>
        <translation>추세 그래프</translation>
    </message>
    <message>
        <source>REPORT_AVERAGE_ANALYSIS_GRAPH</source>
        <translation>평균 분석</translation>
    </message>
    <message>
        <source>REPORT_DAILY_TREND_GRAPH</source>
        <translation>일별 추세</translation>
    </message>
    <message>
        <source>REPORT_LOG_BOOK</source>
        <translation>로그북</translation>
    </message>
    <message>
        <source>REPORT_DIARY_LIST</source>
        <translation>다이어리 목록</translation>
    </message>
    <message>
        <source>REPORT_SELECT_RECENT_1DAY</source>
        <translation>최근 1일</translation>
    </message>
    <message>
        <source>REPORT_SELECT_RECENT_3DAYS</source>
        <translation>최근 3일</translation>
    </message>
    <message>
        <source>REPORT_SELECT_RECENT_7DAYS</source>
        <translation>최근 7일</translation>
    </message>
    <message>
        <source>REPORT_SELECT_RECENT_14DAYS</source>
        <translation>최근 14일</translation>
    </message>
    <message>
        <source>REPORT_SELECT_RECENT_30DAYS</source>
        <translation>최근 30일</translation>
    </message>
    <message>
        <source>REPORT_SELECT_RECENT_60DAYS</source>
        <translation>최근 60일</translation>
    </message>
    <message>
        <source>REPORT_SELECT_RECENT_90DAYS</source>
        <translation>최근 90일</translation>
    </message>
    <message>
        <source>REPORT_SELECT_ALL_DATA</source>
        <translation>전체 데이터</translation>
    </message>
    <message>
        <source>REPORT_SELECT_PERIOD</source>
        <translation>기간 설정</translation>
    </message>
    <message>
        <source>MAIL_DIALOG_UNABLE_LAUNCH_CLIENT</source>
        <translation>메일 프로그램을 실행할 수 없습니다.</translation>
    </message>
    <message>
        <source>MAIL_DIALOG_NO_CLIENT</source>
        <translation>기본 메일 프로그램이 없습니다.</translation>
    </message>
    <message>
        <source>MAIL_DIALOG_PDF_MAKING_ERROR_OCCURRED</source>
        <translation>PDF 파일을 만드는 중 오류가 발생했습니다.</translation>
    </message>
    <message>
        <source>MAIL_DIALOG_ATTACHMENT_NOT_CARRIED</source>
        <translation>PDF 파일을 첨부하지 못했습니다. 파일 경로를 메일 프로그램에 전달할 수 없습니다. 새 메일에 파일을 직접 첨부하세요.</translation>
    </message>
    <message>
        <source>MAIL_DIALOG_HANDLER_QUERY_TIMEOUT</source>
        <translation>데스크톱이 사용할 메일 프로그램을 제때 알려 주지 않았습니다. 다시 시도해 주세요.</translation>
    </message>
    <message>
        <source>MAIL_DIALOG_PDF_LOCATION</source>
        <translation>PDF 파일 위치: %1</translation>
    </message>
</context>
<context>
    <name>PDFPageRenderViewSmall</name>
    <message>
        <source>LOG_BOOK_GLUCOSE_UNIT</source>
        <translation>혈당 단위</translation>
    </message>
    <message>
        <source>PDF_EXPORT_NAME</source>
        <translation>이름</translation>
    </message>
    <message>
        <source>PDF_EXPORT_BIRTH</source>
        <translation>생년월일</translation>
    </message>
    <message>
        <source>PDF_EXPORT_GENDER</source>
        <translation>성별</translation>
    </message>
    <message>
        <source>PET_SPEICES</source>
        <translation>종</translation>
    </message>
</context>
<context>
    <name>PDFPageRenderView</name>
    <message>
        <source>LOG_BOOK_GLUCOSE_UNIT</source>
        <translation>혈당 단위</translation>
    </message>
    <message>
        <source>PDF_EXPORT_NAME</source>
        <translation>이름</translation>
    </message>
    <message>
        <source>PDF_EXPORT_BIRTH</source>
        <translation>생년월일</translation>
    </message>
    <message>
        <source>PDF_EXPORT_GENDER</source>
        <translation>성별</translation>
    </message>
    <message>
        <source>PET_SPEICES</source>
        <translation>종</translation>
    </message>
    <message>
        <source>PET_SEX_MALE</source>
        <translation>수컷</translation>
    </message>
    <message>
        <source>PET_SEX_FEMALE</source>
        <translation>암컷</translation>
    </message>
    <message>
        <source>PET_SEX_MALE_M</source>
        <translation>수컷 (중성화)</translation>
    </message>
    <message>
        <source>PET_SEX_FEMALE_M</source>
        <translation>암컷 (중성화)</translation>
    </message>
    <message>
        <source>PET_SPEICES_DOG</source>
        <translation>개</translation>
    </message>
    <message>
        <source>PET_SPEICES_CAT</source>
        <translation>고양이</translation>
    </message>
</context>
<context>
    <name>PDFMakerModel</name>
    <message>
        <source>PDF_EXPORT_TREND_GRAPH</source>
        <translation>추세 그래프</translation>
    </message>
    <message>
        <source>PDF_EXPORT_AVERAGE_ANALYSIS_GRAPH</source>
        <translation>평균 분석</translation>
    </message>
    <message>
        <source>PDF_EXPORT_DAILY_TREND_GRAPH</source>
        <translation>일별 추세</translation>
    </message>
    <message>
        <source>PDF_EXPORT_LOG_BOOK</source>
        <translation>로그북</translation>
    </message>
    <message>
        <source>PDF_EXPORT_DIARY_LIST</source>
        <translation>다이어리 목록</translation>
    </message>
    <message>
        <source>PDF_EXPORT_ALLDATA</source>
        <translation>전체 데이터</translation>
    </message>
    <message>
        <source>PDF_EXPORT_BLOOD_GLUCOSE_LOG</source>
        <translation>님의 혈당기록</translation>
    </message>
    <message>
        <source>JPG_EXPORT_TREND_GRAPH</source>
        <translation>추세 그래프</translation>
    </message>
    <message>
        <source>JPG_EXPORT_AVERAGE_ANALYSIS_GRAPH</source>
        <translation>평균 분석</translation>
    </message>
    <message>
        <source>JPG_EXPORT_DAILY_TREND_GRAPH</source>
        <translation>일별 추세</translation>
    </message>
    <message>
        <source>JPG_EXPORT_LOG_BOOK</source>
        <translation>로그북</translation>
    </message>
    <message>
        <source>JPG_EXPORT_DIARY_LIST</source>
        <translation>다이어리 목록</translation>
    </message>
    <message>
        <source>PDF_EXPORT_FILE_WRITE_FAIL_POPUP</source>
        <translation>리포트 파일을 저장할 수 없습니다.</translation>
    </message>
</context>
<context>
    <name>PrintDialogView</name>
    <message>
        <source>PRINT_TEXT_TITLE</source>
        <translation>인쇄</translation>
    </message>
    <message>
        <source>PRINT_REPORT_TYPE</source>
        <translation>리포트 종류 선택</translation>
    </message>
    <message>
        <source>PRINT_PERIOD</source>
        <translation>인쇄 기간</translation>
    </message>
    <message>
        <source>PRINT_SELECT_ALL_DE</source>
        <translation>전체 선택/해제</translation>
    </message>
    <message>
        <source>PRINT_TREND_GRAPH</source>
        <translation>추세 그래프</translation>
    </message>
    <message>
        <source>PRINT_AVERAGE_ANALYSIS_GRAPH</source>
        <translation>평균 분석</translation>
    </message>
    <message>
        <source>PRINT_DAILY_TREND_GRAPH</source>
        <translation>일별 추세</translation>
    </message>
    <message>
        <source>PRINT_LOGBOOK</source>
        <translation>로그북</translation>
    </message>
    <message>
        <source>PRINT_DIARY_LIST</source>
        <translation>다이어리 목록</translation>
    </message>
    <message>
        <source>PRINT_1DAYS</source>
        <translation>1일</translation>
    </message>
    <message>
        <source>PRINT_3DAYS</source>
        <translation>3일</translation>
    </message>
    <message>
        <source>PRINT_7DAYS</source>
        <translation>7일</translation>
    </message>
    <message>
        <source>PRINT_14DAYS</source>
        <translation>14일</translation>
    </message>
    <message>
        <source>PRINT_30DAYS</source>
        <translation>30일</translation>
    </message>
    <message>
        <source>PRINT_60DAYS</source>
        <translation>60일</translation>
    </message>
    <message>
        <source>PRINT_90DAYS</source>
        <translation>90일</translation>
    </message>
    <message>
        <source>PRINT_ALL_DATA</source>
        <translation>전체 데이터</translation>
    </message>
    <message>
        <source>PRINT_NO_INSTALLED_PRINT_POPUP</source>
        <translation>설치된 프린터가 없습니다. 
프린터를 설정하세요.</translation>
    </message>
    <message>
        <source>PRINT_START_FAIL_POPUP</source>
        <translation>프린터를 시작할 수 없습니다.</translation>
    </message>
    <message>
        <source>PRINT_QUEUE_REFUSES_JOBS_POPUP</source>
        <translation>&quot;%1&quot; 프린터가 지금 인쇄 작업을 받지 않습니다.
다른 프린터를 선택하거나, 프린터 설정에서 이 프린터의 대기열을 사용하도록 설정하세요.</translation>
    </message>
</context>
<context>
    <name>MailDialogView</name>
    <message>
        <source>MAIL_TEXT_TITLE</source>
        <translation>이메일 보내기</translation>
    </message>
    <message>
        <source>MAIL_REPORT_TYPE</source>
        <translation>리포트 종류 선택</translation>
    </message>
    <message>
        <source>MAIL_PERIOD</source>
        <translation>기간 선택</translation>
    </message>
    <message>
        <source>MAIL_SELECT_ALL_DE</source>
        <translation>전체 선택/해제</translation>
    </message>
    <message>
        <source>MAIL_TREND_GRAPH</source>
        <translation>추세 그래프</translation>
    </message>
    <message>
        <source>MAIL_AVERAGE_ANALYSIS_GRAPH</source>
        <translation>평균 분석</translation>
    </message>
    <message>
        <source>MAIL_DAILY_TREND_GRAPH</source>
        <translation>일별 추세</translation>
    </message>
    <message>
        <source>MAIL_LOGBOOK</source>
        <translation>로그북</translation>
    </message>
    <message>
        <source>MAIL_DIARY_LIST</source>
        <translation>다이어리 목록</translation>
    </message>
    <message>
        <source>MAIL_1DAY</source>
        <translation>1일</translation>
    </message>
    <message>
        <source>MAIL_3DAYS</source>
        <translation>3일</translation>
    </message>
    <message>
        <source>MAIL_7DAYS</source>
        <translation>7일</translation>
    </message>
    <message>
        <source>MAIL_14DAYS</source>
        <translation>14일</translation>
    </message>
    <message>
        <source>MAIL_30DAYS</source>
        <translation>30일</translation>
    </message>
    <message>
        <source>MAIL_60DAYS</source>
        <translation>60일</translation>
    </message>
    <message>
        <source>MAIL_90DAYS</source>
        <translation>90일</translation>
    </message>
    <message>
        <source>MAIL_ALL_DATA</source>
        <translation>전체 데이터</translation>
    </message>
    <message>
        <source>MAIL_DIALOG_NO_PRIVATE_FOLDER</source>
        <translation>메일 첨부 파일을 둘 폴더를 만들 수 없습니다. 메일을 보내지 않았습니다.</translation>
    </message>
</context>
<context>
    <name>ReportView</name>
    <message>
        <source>REPORT</source>
        <translation>리포트 보기</translation>
    </message>
</context>
</TS>
