<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>PopupHandler</name>
    <message>
        <source>POPUP_EMPTY_REQUEST_FROM_SERVER</source>
        <translation>서버로부터 응답이 없습니다.</translation>
    </message>
    <message>
        <source>re001 - invalid cmd</source>
        <translation>re001 - invalid cmd</translation>
    </message>
    <message>
        <source>re002 - invalid ver</source>
        <translation>re002 - invalid ver</translation>
    </message>
    <message>
        <source>re003 - invalid input</source>
        <translation>re003 - invalid input</translation>
    </message>
    <message>
        <source>MAIN_DOCTOR_ID/PW_INCORRECT_POPUP</source>
        <translation>아이디 또는 비밀번호가 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>dlo61 - dr_id or dr_idx is invalind </source>
        <translation>dlo61 - dr_id or dr_idx is invalind </translation>
    </message>
    <message>
        <source>drl60 - setDoctorrelationship fail</source>
        <translation>drl60 - setDoctorrelationship fail</translation>
    </message>
    <message>
        <source>drl61 - setDoctorrelationship fail</source>
        <translation>drl61 - setDoctorrelationship fail</translation>
    </message>
    <message>
        <source>drl62 - setDoctorrelationship fail</source>
        <translation>drl62 - setDoctorrelationship fail</translation>
    </message>
    <message>
        <source>drl63 - setDoctorrelationship fail</source>
        <translation>drl63 - setDoctorrelationship fail</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USER_INFO_ROAD_FAIL_POPUP</source>
        <translation>사용자 정보가 없습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USER_INFO_SAVE_FAIL_POPUP</source>
        <translation>사용자 정보를 저장하지 못했습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_NEW_USER_SAVE_FAIL_POPUP</source>
        <translation>새 사용자를 저장하지 못했습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USERHEALTH_ROAD_FAIL_POPUP</source>
        <translation>건강 정보가 없습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USERHEALTH_INITIAL_ROAD_FAIL_POPUP</source>
        <translation>기본 건강 정보가 없습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USERHEALTH_SAVE_FAIL_POPUP</source>
        <translation>건강 정보를 저장하지 못했습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USERTESTSCHEDULE_ROAD_FAIL_POPUP</source>
        <translation>측정 일정이 없습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USERTESTSCHEDULE_SAVE_FAIL_POPUP</source>
        <translation>측정 일정을 저장하지 못했습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USERSLIST_ROAD_FAIL_POPUP</source>
        <translation>목록을 수정하지 못했습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_USER_DELETE_FAIL_POPUP</source>
        <translation>사용자를 삭제하지 못했습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_TREND_GRAPH_DATA_ROAD_FAIL_POPUP</source>
        <translation>선택한 기간에
혈당 데이터가 없습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_AVG_GLUCOSE_ANALYSIS_GRAPH_DATA_ROAD_FAIL_POPUP</source>
        <translation>선택한 기간에
혈당 데이터가 없습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_DAILY_TREND_GRAPH_DATA_ROAD_FAIL_POPUP</source>
        <translation>선택한 기간에
혈당 데이터가 없습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_LOGBOOK_DATA_ROAD_FAIL_POPUP</source>
        <translation>선택한 기간에
혈당 데이터가 없습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_GLUCOSE_DATA_ROAD_FAIL_POPUP</source>
        <translation>혈당 데이터가 없습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_GLUCOSE_DATA_ADDED_POPUP</source>
        <translation>새 혈당 데이터가 추가되었습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_GLUCOSE_DATA_ADD_FAIL_POPUP</source>
        <translation>이미 저장된 혈당 데이터입니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_GLUCOSE_DATA_MODIFY_FAIL_POPUP</source>
        <translation>혈당 데이터를 수정하지 못했습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_GLUCOSE_DATA_DELETE_FAIL_POPUP</source>
        <translation>혈당 데이터를 삭제하지 못했습니다.</translation>
    </message>
    <message>
        <source>sgc60 setGlucosecloud fail</source>
        <translation>sgc60 setGlucosecloud fail</translation>
    </message>
    <message>
        <source>POPUPHANDLER_DATABASE_BUSY_POPUP</source>
        <translation>다른 프로그램이 Kanoro 데이터베이스를 열고 있어 아무것도 저장되지 않았습니다. 그 프로그램(데이터베이스 뷰어 등)을 닫거나 잠시 기다린 후 다시 저장하세요.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_DATABASE_BUSY_DELETE_POPUP</source>
        <translation>다른 프로그램이 Kanoro 데이터베이스를 열고 있어 아무것도 삭제되지 않았습니다. 그 프로그램(데이터베이스 뷰어 등)을 닫거나 잠시 기다린 후 다시 삭제하세요.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_DISK_FULL_POPUP</source>
        <translation>%1이(가) 있는 디스크가 가득 차서 아무것도 변경되지 않았습니다. 그 디스크의 공간을 확보한 후 다시 저장하세요.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_READING_REMOVED_REASON</source>
        <translation>다른 사용자가 이 혈당 데이터를 삭제했습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_PET_REMOVED_REASON</source>
        <translation>다른 사용자가 이 애완동물을 삭제했습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_OWNER_REMOVED_REASON</source>
        <translation>다른 사용자가 이 주인을 삭제했습니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_READING_CHANGED_REASON</source>
        <translation>다른 사용자가 이 혈당 데이터를 변경했습니다. 지금 저장된 내용으로 다시 표시합니다.</translation>
    </message>
    <message>
        <source>AGENT_STOPPED_RESTART_KANORO</source>
        <translation>데이터 서비스가 중지되었고 다시 시작할 수 없습니다. 더 이상 데이터를 보거나 저장할 수 없으니 Kanoro를 닫고 다시 시작하세요.</translation>
    </message>
    <message>
        <source>AGENT_NOT_ANSWERED_MAY_BE_STORED</source>
        <translation>데이터 서비스가 아직 응답하지 않았습니다. 변경 내용이 저장되었을 수 있으니 다시 입력하기 전에 확인하세요.</translation>
    </message>
    <message>
        <source>AGENT_NOT_ANSWERED_NOT_LOADED</source>
        <translation>데이터 서비스가 아직 응답하지 않아 데이터를 아직 불러오지 못했습니다. 서비스가 응답하는 즉시 표시됩니다.</translation>
    </message>
    <message>
        <source>AGENT_PORT_TAKEN_NOTHING_SENT</source>
        <translation>아무것도 표시하거나 저장하지 않았습니다: Kanoro 데이터 서비스의 포트 %1을(를) 다른 사용자의 Kanoro 또는 다른 프로그램이 사용하고 있습니다. 그 프로그램이 끝나면 Kanoro가 저절로 다시 작동합니다. 그동안 작업하려면 KANORO_AGENT_PORT로 내 계정만의 포트를 지정하고 Kanoro를 다시 시작하세요(README 참조).</translation>
    </message>
    <message>
        <source>POPUPHANDLER_SHORT_OF_MEMORY_POPUP</source>
        <translation>데이터 서비스의 메모리가 부족하여 아무것도 변경되지 않았습니다. 필요 없는 프로그램을 닫은 후 다시 시도하세요.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_DATABASE_REPLACED_POPUP</source>
        <translation>Kanoro가 실행되는 동안 Kanoro 데이터베이스 %1이(가) 삭제되거나 다른 파일로 바뀌어서 아무것도 변경되지 않았습니다. Kanoro를 닫고 다시 시작하세요.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_SERVICE_STOPPING_POPUP</source>
        <translation>요청이 도착했을 때 데이터 서비스가 종료되는 중이어서 요청이 처리되지 않았고 아무것도 변경되지 않았습니다. 다시 시도하세요. Kanoro가 데이터 서비스를 다시 시작합니다.</translation>
    </message>
    <message>
        <source>POPUPHANDLER_SERVICE_STOPPING_ELSEWHERE_POPUP</source>
        <translation>요청이 도착했을 때 데이터 서비스가 종료되는 중이어서 요청이 처리되지 않았고 아무것도 변경되지 않았습니다. 데이터 서비스가 다시 시작된 후 다시 시도하세요.</translation>
    </message>
</context>
<context>
    <name>AgentStartupCheck</name>
    <message>
        <source>AGENT_NOT_RUNNING_TITLE</source>
        <translation>데이터 서비스가 실행되지 않음</translation>
    </message>
    <message>
        <source>AGENT_NOT_RUNNING_PORT_TAKEN</source>
        <translation>데이터 서비스가 실행되지 않습니다: 포트 %1을(를) 다른 프로그램이 사용하고 있거나, 지난 1분 안에 그 포트를 쓴 연결이 아직 점유하고 있습니다. 포트가 빌 때까지 데이터를 보거나 저장할 수 없으며, 포트가 비면 Kanoro가 저절로 다시 작동합니다. 내 계정만의 포트를 쓰려면 KANORO_AGENT_PORT를 32768보다 작은 포트로 설정하세요(README 참조).</translation>
    </message>
    <message>
        <source>AGENT_NOT_RUNNING_PROGRAM_MISSING</source>
        <translation>데이터 서비스가 실행되지 않습니다: Kanoro 폴더에 kanoro_agent 프로그램이 없습니다. 데이터를 보거나 저장할 수 없으니 Kanoro를 다시 설치하세요.</translation>
    </message>
    <message>
        <source>AGENT_NOT_RUNNING_NOT_STARTED</source>
        <translation>데이터 서비스를 시작하지 못했습니다. Kanoro를 다시 시작할 때까지 데이터를 보거나 저장할 수 없습니다.</translation>
    </message>
    <message>
        <source>AGENT_SHORT_OF_MEMORY</source>
        <translation>데이터 서비스는 실행 중이지만 응답할 여유 메모리가 부족하여 데이터를 보거나 저장할 수 없습니다. 아무것도 변경되지 않았고 잃은 기록도 없습니다. 다른 프로그램을 닫아 메모리를 확보한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_NOT_OPENED_TITLE</source>
        <translation>기록을 열 수 없음</translation>
    </message>
    <message>
        <source>DATABASE_NOT_CREATED</source>
        <translation>데이터베이스 %1을(를) 만들 수 없습니다. 내 계정이 그 폴더에 쓸 수 있게 한 뒤 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_NO_ACCESS</source>
        <translation>내 계정에 데이터베이스 %1을(를) 읽고 쓸 권한이 없습니다. 파일과 폴더에 권한을 준 뒤 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_NO_ACCESS_ASK_OWNER</source>
        <translation>Kanoro 데이터 서비스를 실행하는 계정 %3은(는) %4 계정의 %1을(를) 읽을 수도 쓸 수도 없어 %2의 기록을 열 수 없습니다. %4 또는 %1의 관리자에게 계정 %3이(가) 이 파일을 읽고 쓸 수 있게 해 달라고 요청하세요. 허용되면 Kanoro가 기록을 저절로 엽니다.</translation>
    </message>
    <message>
        <source>DATABASE_DAMAGED</source>
        <translation>데이터베이스 %1이(가) 손상되었습니다. 저널 %2이(가) 있다면 그것과 함께 그대로 두었습니다: 두 파일에는 마지막 백업 이후에 저장한 기록이 아직 들어 있습니다. 먼저 데이터베이스와 저널을 안전한 곳에 복사한 후 백업을 복원하고, 기록을 다시 입력하지 마세요.</translation>
    </message>
    <message>
        <source>AGENT_KEY_REFUSED</source>
        <translation>데이터 서비스가 실행되지 않습니다: 포트 %1을(를) 다른 사용자의 Kanoro 또는 다른 프로그램이 사용하고 있습니다. 그 프로그램이 끝날 때까지 데이터를 보거나 저장할 수 없으며, 그 프로그램이 끝나면 Kanoro가 저절로 다시 작동합니다. 그동안 작업하려면 KANORO_AGENT_PORT로 내 계정만의 포트를 지정하세요(README 참조).</translation>
    </message>
    <message>
        <source>AGENT_OWN_ACCOUNT_KEY_REFUSED</source>
        <translation>데이터 서비스가 실행되지 않습니다: 포트 %1을(를) 내 계정의 다른 Kanoro 데이터 서비스(이전 Kanoro가 남긴 것이거나 다른 데이터 폴더를 쓰는 것)가 사용하고 있으며, 이 Kanoro의 키를 거부합니다. 그 데이터 서비스(포트 %1에서 실행 중인 내 계정의 kanoro_agent 프로그램)를 시스템 모니터 등에서 끝내면 Kanoro가 저절로 다시 작동합니다.</translation>
    </message>
    <message>
        <source>DATABASE_FOREIGN</source>
        <translation>파일 %1은(는) Kanoro 데이터베이스가 아니므로(다른 프로그램의 파일) 그대로 두었습니다. 이 파일을 다른 곳으로 옮기거나 그 자리에 Kanoro 데이터베이스를 넣은 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_LOOK_FAILED</source>
        <translation>비정상 종료 후 Kanoro가 데이터베이스 %1 검사를 마치지 못했습니다: 여유 메모리나 디스크 공간이 부족하거나 디스크를 읽을 수 없었습니다. 아무것도 변경되지 않았고 잃은 기록도 없습니다. 다른 프로그램을 닫아 메모리를 확보한 후(또는 데이터베이스 폴더의 디스크 공간을 확보한 후) Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_LOOK_FAILED_MEMORY</source>
        <translation>여유 메모리가 부족하여 Kanoro가 데이터베이스 %1 검사를 마치지 못했습니다. 아무것도 변경되지 않았고 잃은 기록도 없습니다. 다른 프로그램을 닫아 메모리를 확보한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_LOOK_FAILED_SPACE</source>
        <translation>비정상 종료 후 Kanoro가 데이터베이스 %1 검사를 마치지 못했습니다: 검사하는 내용을 따로 보관하려면 폴더 %3에 약 %2 MB의 여유 디스크 공간이 필요한데 그만큼 남아 있지 않습니다. 아무것도 변경되지 않았고 잃은 기록도 없습니다. 그 디스크에서 %2 MB 이상을 확보한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_LOOK_FAILED_READ</source>
        <translation>Kanoro가 데이터베이스 %1을(를) 검사하는 동안 디스크를 읽을 수 없어서 데이터베이스를 열지 않았고 아무것도 변경하지 않았습니다. 디스크가 고장 났을 수 있으므로 Kanoro를 다시 시작해도 해결되지 않습니다. 지금 바로 데이터베이스와 그 옆의 %2(있는 경우)를 다른 디스크나 USB 메모리에 복사하세요. 중단된 저장을 포함한 모든 기록이 이 두 파일에 들어 있습니다. 그런 다음 디스크를 점검받고, 두 복사본을 함께 정상적인 디스크에 다시 두세요.</translation>
    </message>
    <message>
        <source>DATABASE_LOOK_FAILED_TEMPORARY_FOLDER_MISSING</source>
        <translation>비정상 종료 후 Kanoro가 데이터베이스 %1 검사를 마치지 못했습니다: 검사하는 내용을 따로 보관하려면 쓸 수 있는 폴더에 약 %2 MB가 필요한데, 이를 위해 지정된 임시 폴더 %3(TMPDIR)이(가) 없습니다. 아무것도 변경되지 않았고 잃은 기록도 없습니다. 폴더 %3을(를) 만든 후(또는 TMPDIR을 여유 공간이 %2 MB 이상인 폴더로 설정한 후) Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_LOOK_FAILED_TEMPORARY_FOLDER_NOT_WRITABLE</source>
        <translation>비정상 종료 후 Kanoro가 데이터베이스 %1 검사를 마치지 못했습니다: 검사하는 내용을 따로 보관하려면 쓸 수 있는 폴더에 약 %2 MB가 필요한데, 이를 위해 지정된 임시 폴더 %3(TMPDIR)에 내 계정이 쓸 수 없습니다. 아무것도 변경되지 않았고 잃은 기록도 없습니다. TMPDIR을 여유 공간이 %2 MB 이상인 내 계정의 폴더로 설정한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_STILL_OPENING_TITLE</source>
        <translation>기록을 기다리는 중</translation>
    </message>
    <message>
        <source>DATABASE_STILL_OPENING</source>
        <translation>Kanoro 데이터 서비스가 아직 데이터베이스 %1을(를) 여는 중입니다. 큰 데이터베이스이거나, 비정상 종료 뒤이거나, 다른 Kanoro가 함께 열고 있으면 시간이 걸립니다. Kanoro를 닫지 마세요: 데이터베이스가 열리는 대로 기록이 표시되며, 그동안 잃는 것은 없습니다.</translation>
    </message>
    <message>
        <source>DATABASE_DISK_FULL</source>
        <translation>%2이(가) 있는 디스크가 가득 차서 Kanoro가 데이터베이스 %1을(를) 열 수 없습니다. 그 디스크의 공간을 확보한 후 Kanoro를 다시 시작하세요. 아무것도 변경되지 않았습니다.</translation>
    </message>
    <message>
        <source>DATABASE_BUSY</source>
        <translation>다른 프로그램이 데이터베이스 %1을(를) 잠그고 있어서 Kanoro가 열 수 없습니다. 그 프로그램을 닫은 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_LOG_NOT_SET_ASIDE</source>
        <translation>데이터베이스 %2 옆에 다른 데이터베이스 파일(삭제, 교체 또는 백업에서 복원된 파일)을 위해 기록된 저널 %1이(가) 있습니다. Kanoro 데이터 서비스를 실행하는 계정 %3은(는) 이를 옮길 수 없습니다: %4 계정의 파일이거나 폴더가 허용하지 않습니다. 이 파일이 이 데이터베이스에 적용되지 않도록 Kanoro는 데이터베이스를 열지 않습니다. %4 또는 폴더 관리자에게 이 파일을 폴더 밖으로 옮겨 보관해 달라고 요청한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_LOG_NOT_READABLE</source>
        <translation>데이터베이스 %2 옆에 %1이(가) 있습니다. 이 파일은 %4 계정의 변경 기록(저널)이며, Kanoro 데이터 서비스를 실행하는 계정 %3은(는) 이 파일을 읽을 수 없습니다. 이 파일을 읽지 않고는 어느 데이터베이스 파일을 위해 기록되었는지 알 수 없으므로 Kanoro는 데이터베이스를 열지 않습니다. %4 또는 폴더 관리자에게 폴더를 함께 쓰는 모든 사용자가 이 파일을 읽고 쓸 수 있게 해 달라고(chmod 0666) 요청한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_LOG_NOT_READABLE_OWN_FOLDER</source>
        <translation>데이터베이스 %2 옆에 %1이(가) 있습니다. 이 파일은 %4 계정의 변경 기록(저널)이며, Kanoro 데이터 서비스를 실행하는 계정 %3은(는) 이 파일을 읽을 수 없습니다. 이 파일을 읽지 않고는 어느 데이터베이스 파일을 위해 기록되었는지 알 수 없으므로 Kanoro는 데이터베이스를 열지 않습니다. 이 저널은 내 데이터 폴더에 있으며 그 폴더의 파일은 모두 나만의 것입니다: %3 계정의 소유로 하고 그 계정만 읽고 쓸 수 있게 한 후(chown %3, chmod 0600; 다른 계정의 파일은 관리자 권한이 있어야 바꿀 수 있습니다) Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_READ_ONLY</source>
        <translation>Kanoro 데이터 서비스를 실행하는 계정 %3은(는) %4 계정의 %1을(를) 읽을 수는 있지만 쓸 수는 없습니다. 이대로는 %2의 기록을 보여 줄 수만 있고 저장할 수는 없으므로 Kanoro는 데이터베이스를 열지 않습니다. %4 또는 폴더 관리자에게 폴더를 함께 쓰는 모든 사용자가 쓸 수 있게 해 달라고(시스템 공용 폴더의 파일은 모두가 읽고 쓸 수 있어야 합니다: chmod 0666) 요청한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_READ_ONLY_OWN_FOLDER</source>
        <translation>Kanoro 데이터 서비스를 실행하는 계정 %3은(는) %4 계정의 %1을(를) 읽을 수는 있지만 쓸 수는 없습니다. 이대로는 %2의 기록을 보여 줄 수만 있고 저장할 수는 없으므로 Kanoro는 데이터베이스를 열지 않습니다. 이 파일은 내 데이터 폴더에 있으며 나만의 파일입니다: %3 계정의 소유로 하고 그 계정만 읽고 쓸 수 있게 한 후(chown %3, chmod 0600; 다른 계정의 파일은 관리자 권한이 있어야 바꿀 수 있습니다) Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_READ_ONLY_ELSEWHERE</source>
        <translation>Kanoro 데이터 서비스를 실행하는 계정 %3은(는) %4 계정의 %1을(를) 읽을 수는 있지만 쓸 수는 없습니다. 이대로는 %2의 기록을 보여 줄 수만 있고 저장할 수는 없으므로 Kanoro는 데이터베이스를 열지 않습니다. %4 또는 %1의 관리자에게 계정 %3이(가) 쓸 수 있게 해 달라고 요청한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_LOG_NOT_READABLE_ELSEWHERE</source>
        <translation>Kanoro가 데이터베이스 %2을(를) 두는 곳에 %1이(가) 있습니다. 이 파일은 %4 계정의 변경 기록(저널)이며, Kanoro 데이터 서비스를 실행하는 계정 %3은(는) 이 파일을 읽을 수 없습니다. 이 파일을 읽지 않고는 어느 데이터베이스 파일을 위해 기록되었는지 알 수 없으므로 Kanoro는 데이터베이스를 열지 않습니다. %4 또는 %1의 관리자에게 계정 %3이(가) 이 파일을 읽고 쓸 수 있게 해 달라고 요청한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_LINK_TARGET_MISSING</source>
        <translation>데이터베이스 %1은(는) %2을(를) 가리키는 링크이지만 그 위치에 파일이 없습니다: 그 파일이 있는 디스크가 연결되거나 마운트되지 않았을 수 있습니다. Kanoro는 아무것도 만들거나 바꾸지 않았으며 데이터베이스를 열지 않습니다. 그 디스크를 연결하거나 마운트하세요: 디스크가 돌아오는 대로 Kanoro가 기록을 엽니다. %1이나 %2에 새 데이터베이스를 만들지 마세요: 기록은 그 디스크에 있습니다.</translation>
    </message>
    <message>
        <source>DATABASE_LEFT_BESIDE_LINK</source>
        <translation>데이터베이스 %1은(는) 파일 %2을(를) 가리키는 링크인데, 데이터베이스를 옮길 때 그 데이터베이스의 파일이 중간의 링크 옆에 남았습니다. SQLite는 이 파일들을 데이터베이스 파일 옆에서만 읽으므로, 이대로는 기록이 손상되었거나 일부가 빠진 것처럼 보입니다. Kanoro는 데이터베이스를 열지 않았으며 아무것도 바꾸지 않았습니다. Kanoro를 닫고 각 파일을 제자리로 옮기세요:
%3
(그 이름의 파일이 이미 있다면 둘 다 그대로 두고 도움을 요청하세요) 그런 다음 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_DISK_READ_ONLY</source>
        <translation>%1이(가) 있는 디스크에 쓸 수 없습니다: 읽기 전용으로 마운트되었거나, 디스크에서 오류를 발견한 시스템이 읽기 전용으로 바꾸었습니다. Kanoro 데이터 서비스는 그곳에 기록도 키 파일도 쓸 수 없으므로 데이터베이스 %2을(를) 열지 않습니다. 아무것도 바뀌지 않았습니다. 이런 디스크에서는 파일의 소유자나 권한을 바꿔도 소용이 없습니다: 디스크를 점검받고 다시 쓸 수 있게 해 달라고 이 컴퓨터의 관리자에게 요청하세요. 디스크에 다시 쓸 수 있게 되는 대로 Kanoro가 기록을 엽니다.</translation>
    </message>
    <message>
        <source>DATABASE_FILE_IS_LINK</source>
        <translation>데이터베이스 %3 옆의 %1은(는) %4 계정이 만든 심볼릭 링크로, %2을(를) 가리킵니다. 이런 링크를 통해 폴더의 다른 사용자가 Kanoro로 하여금 자신과 관계없는 파일을 비우거나 바꾸거나 보여 주게 할 수 있으므로, Kanoro는 이 링크를 통해 아무것도 열거나 바꾸지 않았으며 데이터베이스를 열지 않습니다. 링크만 삭제하거나(링크가 가리키는 파일은 그대로 남습니다) 폴더 관리자에게 삭제해 달라고 요청한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_IS_NOT_A_FILE</source>
        <translation>데이터베이스 %1은(는) 파일이 아니라 %3 계정이 만든 %2입니다. Kanoro는 기록을 일반 파일에만 보관하므로 그곳에서 아무것도 열지 않았으며 바뀐 기록은 없습니다. 그것을 삭제하거나 폴더 관리자에게 삭제해 달라고 요청한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_NOT_A_FILE</source>
        <translation>Kanoro가 데이터베이스 %3 또는 그 옆의 파일을 두는 곳인 %1은(는) 파일이 아니라 %4 계정이 만든 %2입니다. Kanoro는 기록을 일반 파일에만 보관하므로 그곳에서 아무것도 열지 않았고 데이터베이스를 열지 않습니다. 바뀐 기록은 없습니다. 그것을 삭제하거나 폴더 관리자에게 삭제해 달라고 요청한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_KIND_NAMED_PIPE</source>
        <translation>명명된 파이프</translation>
    </message>
    <message>
        <source>DATABASE_KIND_SOCKET</source>
        <translation>소켓</translation>
    </message>
    <message>
        <source>DATABASE_KIND_DEVICE</source>
        <translation>장치 파일</translation>
    </message>
    <message>
        <source>DATABASE_KIND_FOLDER</source>
        <translation>폴더</translation>
    </message>
    <message>
        <source>DATABASE_KIND_OTHER</source>
        <translation>특수 파일</translation>
    </message>
    <message>
        <source>DATABASE_FILE_IS_LINK_OWN_FOLDER</source>
        <translation>데이터베이스 %3 옆의 %1은(는) %4 계정이 만든 심볼릭 링크로, %2을(를) 가리킵니다. Kanoro는 이 파일을 링크를 통해 다루지 않으므로, 이 링크를 통해 아무것도 열거나 바꾸지 않았으며 데이터베이스를 열지 않습니다. 이 링크는 내 데이터 폴더에 있습니다: 링크만 삭제한 후(링크가 가리키는 파일은 그대로 남습니다) Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_IS_LINK</source>
        <translation>데이터베이스 %1은(는) %3 계정이 만든 심볼릭 링크로, %2을(를) 가리킵니다. 이런 링크를 통해 폴더의 다른 사용자가 Kanoro로 하여금 자신과 관계없는 파일을 비우거나 바꾸거나 보여 주게 할 수 있으므로, Kanoro는 이 링크를 통해 아무것도 열거나 바꾸지 않았으며 데이터베이스를 열지 않습니다. 링크만 삭제하거나(링크가 가리키는 파일은 그대로 남습니다) 폴더 관리자에게 삭제해 달라고 요청한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_IS_LINK_OWN_FOLDER</source>
        <translation>데이터베이스 %1은(는) %3 계정이 만든 심볼릭 링크로, %2을(를) 가리킵니다. Kanoro는 이 링크를 통해 데이터베이스를 다루지 않으므로, 이 링크를 통해 아무것도 열거나 바꾸지 않았으며 데이터베이스를 열지 않습니다. 이 링크는 내 데이터 폴더에 있습니다: %2이(가) 내 Kanoro 데이터베이스라면 링크 대신 그 파일을 이 자리로 옮기고, 아니라면 링크만 삭제하세요(링크가 가리키는 파일은 그대로 남습니다). 그런 다음 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_NOT_OPENED</source>
        <translation>Kanoro가 데이터베이스 %1을(를) 열 수 없어서 그대로 두었습니다. 디스크와 파일을 확인한 후(같은 폴더의 kanoro_agent.log에 이유가 있습니다) Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_NOT_OPENED_BESIDE</source>
        <translation>Kanoro가 데이터베이스 %1을(를) 열 수 없습니다: 그 옆의 파일 %2을(를) 열 수 없었습니다. 두 파일 모두 그대로 두었습니다. 그 파일과 디스크를 확인한 후(같은 폴더의 kanoro_agent.log에 이유가 있습니다) Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_BEING_CHECKED</source>
        <translation>다른 Kanoro가 비정상 종료 후 데이터베이스 %1을(를) 아직 검사하고 있어서 지금은 열 수 없습니다. 아무것도 읽거나 변경하지 않았습니다. Kanoro를 닫지 마세요: 그 검사가 끝나는 대로 기록이 표시되며, 그때 저장되지 않은 내용을 다시 저장할 수 있습니다.</translation>
    </message>
    <message>
        <source>DATABASE_OPENED_BY_ANOTHER</source>
        <translation>다른 Kanoro가 아직 데이터베이스 %1을(를) 여는 중이어서 지금은 열 수 없습니다. 아무것도 읽거나 변경하지 않았습니다. Kanoro를 닫지 마세요: 그 Kanoro가 데이터베이스를 열면 곧 기록이 표시됩니다.</translation>
    </message>
    <message>
        <source>AGENT_KEY_NOT_WRITTEN</source>
        <translation>Kanoro 데이터 서비스가 키 파일 %1에 쓸 수 없습니다: %3 계정이 만든 파일이며 내 계정(%2)에 읽기와 쓰기를 허용하지 않았습니다. %3 또는 그 폴더의 관리자에게 그룹이 이 파일을 읽고 쓸 수 있게 하거나(chmod g+rw) 파일을 삭제해 달라고 요청한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>AGENT_FOLDER_NOT_WRITABLE</source>
        <translation>Kanoro 데이터 서비스가 데이터베이스와 키 파일이 있는 폴더 %1에 쓸 수 없습니다. 내 계정이 그 폴더에 쓸 수 있게 한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>AGENT_EXTERNAL_KEY_REFUSED</source>
        <translation>%1의 데이터 서비스가 Kanoro의 키를 거부하여 아무것도 표시하거나 저장할 수 없습니다. 그 서비스의 데이터베이스 옆에 있는 agent.key 파일의 키를 Settings.ini의 %2 항목에 복사한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_REPLACED</source>
        <translation>Kanoro가 실행되는 동안 Kanoro 데이터베이스 %1이(가) 삭제되거나 다른 파일로 바뀌었습니다. 더 이상 데이터를 보거나 저장할 수 없으니 Kanoro를 닫고 다시 시작하세요.</translation>
    </message>
    <message>
        <source>DATABASE_WAY_LEADS_NOWHERE</source>
        <translation>Kanoro는 데이터베이스를 %1에 두는데, 그곳으로 가는 길의 링크 %2이(가) 가리키는 %3이(가) 없습니다: 그것이 있는 디스크가 연결되거나 마운트되지 않았을 수 있습니다. Kanoro는 아무것도 만들거나 바꾸지 않았으며 데이터베이스를 열지 않습니다. 그 디스크를 연결하거나 마운트하세요: 디스크가 돌아오는 대로 Kanoro가 기록을 엽니다. %3이나 새 데이터베이스를 직접 만들지 마세요: 기록은 그 디스크에 있습니다.</translation>
    </message>
    <message>
        <source>DATABASE_FILE_DISK_READ_ONLY</source>
        <translation>데이터베이스 %2이(가) 가리키는 %1이(가) 있는 디스크에 쓸 수 없습니다: 읽기 전용으로 마운트되었거나, 디스크에서 오류를 발견한 시스템이 읽기 전용으로 바꾸었습니다. 이대로는 기록을 보여 줄 수만 있고 저장할 수는 없으므로 Kanoro는 데이터베이스를 열지 않습니다. 아무것도 바뀌지 않았습니다. 이런 디스크에서는 파일의 소유자나 권한을 바꿔도 소용이 없습니다: 디스크를 점검받고 다시 쓸 수 있게 해 달라고 이 컴퓨터의 관리자에게 요청하세요. 디스크에 다시 쓸 수 있게 되는 대로 Kanoro가 기록을 엽니다.</translation>
    </message>
    <message>
        <source>DATABASE_DAMAGED_BEHIND_LINK</source>
        <translation>데이터베이스 %3은(는) 파일 %1을(를) 가리키는 링크이며, 그 파일이 손상되었습니다. 저널 %2이(가) 있다면 그것과 함께 그대로 두었습니다: 두 파일에는 마지막 백업 이후에 저장한 기록이 아직 들어 있습니다. 먼저 %1과(와) %2(링크가 아니라 파일)를 안전한 곳에 복사한 후 %1 자리에 백업을 두고, 기록을 다시 입력하지 마세요.</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>SETTINGS_RESET_TITLE</source>
        <translation>설정 초기화</translation>
    </message>
    <message>
        <source>SETTINGS_RESET_AT_START</source>
        <translation>설정을 잃었거나 읽을 수 없어 기본 설정을 사용합니다. 설정 화면에서 확인해 주세요. (파일: %1)</translation>
    </message>
    <message>
        <source>SETTINGS_RESET_FROM_PROGRAM_FOLDER</source>
        <translation>설정 파일이 없어 새로 만들었습니다. 언어, 혈당 단위, 날짜와 시간 형식, 혈당 목표는 %1에서 가져왔고, 내보내기 폴더와 데이터 서비스는 기본값입니다. 설정 화면에서 확인해 주세요. (파일: %2)</translation>
    </message>
</context>
<context>
    <name>LoadNotice</name>
    <message>
        <source>RECORD_NOT_LOADED</source>
        <translation>이 기록을 불러오지 못해 여기에서 변경할 수 없습니다. 데이터 서비스가 응답하면 페이지를 다시 여세요.</translation>
    </message>
    <message>
        <source>READINGS_NOT_LOADED</source>
        <translation>측정값을 불러오지 못해 여기에 표시하지 못했습니다. 빈 기록이 아닙니다. 데이터 서비스가 응답하면 페이지를 다시 여세요.</translation>
    </message>
    <message>
        <source>DATA_NOT_LOADED_YET</source>
        <translation>데이터를 아직 불러오지 못했습니다. 데이터 서비스가 응답하지 않았습니다. 서비스가 응답하는 즉시 여기에 표시됩니다.</translation>
    </message>
    <message>
        <source>PETS_NOT_LOADED</source>
        <translation>주인의 애완동물 목록을 불러오지 못해 이 측정값에 애완동물을 지정할 수 없으므로 지금은 저장할 수 없습니다. 데이터 서비스가 응답하면 다시 다운로드하세요.</translation>
    </message>
    <message>
        <source>RECORD_NOT_LOADED_BECAUSE</source>
        <translation>이 기록을 불러오지 못해 여기에서 변경할 수 없습니다.</translation>
    </message>
    <message>
        <source>READINGS_NOT_LOADED_BECAUSE</source>
        <translation>측정값을 불러오지 못해 여기에 표시하지 못했습니다. 빈 기록이 아닙니다.</translation>
    </message>
    <message>
        <source>PETS_NOT_LOADED_BECAUSE</source>
        <translation>주인의 애완동물 목록을 불러오지 못해 이 측정값에 애완동물을 지정할 수 없으므로 지금은 저장할 수 없습니다.</translation>
    </message>
    <message>
        <source>NOTHING_STORED_NOW_BECAUSE</source>
        <translation>지금은 여기서 아무것도 저장할 수 없습니다.</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>DATA_FOLDER_NOTICE_TITLE</source>
        <translation>기록이 있는 곳</translation>
    </message>
    <message>
        <source>DATA_FOLDER_CHANGED</source>
        <translation>이제 Kanoro는 기록을 폴더 %1에 보관합니다. 이전에 시작했을 때의 기록은 %2에 있으며, 지금은 표시되지 않습니다.</translation>
    </message>
    <message>
        <source>DATABASE_MADE_AGAIN</source>
        <translation>이전에는 %2을(를) 사용했지만 이번 시작 때 폴더 %1에 데이터베이스가 없어서 Kanoro가 비어 있는 새 데이터베이스를 만들었습니다. 기록이 있었다면 Kanoro를 닫고 %2의 백업을 복원한 후 Kanoro를 다시 시작하세요.</translation>
    </message>
    <message>
        <source>LOG_SET_ASIDE</source>
        <translation>Kanoro가 데이터베이스 옆에서 다른 데이터베이스 파일을 위해 기록된 저널이나 로그를 찾았습니다(파일이 삭제되었거나, 교체되었거나, 백업에서 복원되었습니다). Kanoro는 이를 적용하지 않고 다음 위치에 보관했습니다:
%1
그 다른 파일의 것이니(이전 버전의 로그에는 그 파일의 기록이 들어 있을 수 있습니다) 지우지 마세요. 지금 표시되는 기록은 %2의 기록입니다.</translation>
    </message>
    <message>
        <source>LOG_SET_ASIDE_BEHIND_LINK</source>
        <translation>Kanoro 데이터베이스 %3은(는) %2을(를) 가리키는 링크입니다. Kanoro가 그 파일 옆에서 다른 데이터베이스 파일을 위해 기록된 저널이나 로그를 찾았습니다(파일이 삭제되었거나, 교체되었거나, 백업에서 복원되었습니다). Kanoro는 이를 적용하지 않고 다음 위치에 보관했습니다:
%1
그 다른 파일의 것이니(이전 버전의 로그에는 그 파일의 기록이 들어 있을 수 있습니다) 지우지 마세요. 지금 표시되는 기록은 %2의 기록입니다.</translation>
    </message>
    <message>
        <source>DATABASE_MEMBERS_CANNOT_WRITE</source>
        <translation>데이터베이스 %1은(는) 시스템 공용 폴더에 있지만 내 계정만 쓸 수 있어, 폴더의 다른 구성원은 이 데이터베이스를 열 수 없습니다(폴더의 권한 없이 백업에서 복원되었을 수 있습니다). 내 파일이므로 다음 명령으로 모든 구성원이 쓸 수 있게 하세요:
chmod 0666 %1
그러면 다른 구성원도 다시 저장할 수 있습니다.</translation>
    </message>
</context>
</TS>
