#include "PopupHandler.h"

#include "AgentTrouble.h"
#include "SLObject.h"
#include "Settings.h"
#include "VetData.h"
#include "platform/AgentLauncher.h"
#include "platform/place/RecordsPlace.h"
#include "uikit/UIBalloonAlertView.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

struct ReplyCodeRow {
    QStringList codes;
    const char *key;
    int type;
    // 0 any command, 1 only "uploadData", 2 any command but "uploadData".
    int commandRule;
};

const char *const kNoResponse = QT_TRANSLATE_NOOP("PopupHandler", "POPUP_EMPTY_REQUEST_FROM_SERVER");
const char *const kServiceStopped = QT_TRANSLATE_NOOP("PopupHandler", "AGENT_STOPPED_RESTART_KANORO");
const char *const kMayBeStored = QT_TRANSLATE_NOOP("PopupHandler", "AGENT_NOT_ANSWERED_MAY_BE_STORED");
const char *const kNotLoadedYet = QT_TRANSLATE_NOOP("PopupHandler", "AGENT_NOT_ANSWERED_NOT_LOADED");
const char *const kPortTaken = QT_TRANSLATE_NOOP("PopupHandler", "AGENT_PORT_TAKEN_NOTHING_SENT");
// Stands for the lasting failure's own text (AgentTrouble::text).
const char kLasting[] = "AGENT_TROUBLE";

// The message and balloon type for a transfer that brought no answer, by why
// it brought none: a request that may have arrived is never called lost.
PopupHandler::Verdict noAnswerVerdict()
{
    PopupHandler::Verdict verdict;
    verdict.showMessage = true;
    verdict.result = false;
    // While a failure lasts, every action that meets it says its reason and
    // what helps, long enough to be read; a request that may have arrived is
    // still said to be so.
    const SLObject::Failure failure = SLObject::failureBeingDelivered();
    if (AgentTrouble::instance()->lasts() && failure != SLObject::Failure::MayHaveArrived) {
        verdict.key = kLasting;
        verdict.type = 1;
        verdict.durationMs = AgentTrouble::kBalloonMs;
        return verdict;
    }
    switch (failure) {
    case SLObject::Failure::ServiceStopped:
        verdict.key = kServiceStopped;
        verdict.type = 1;
        break;
    case SLObject::Failure::MayHaveArrived:
        verdict.key = kMayBeStored;
        verdict.durationMs = AgentTrouble::kBalloonMs;
        break;
    case SLObject::Failure::PortTaken:
        verdict.key = kPortTaken;
        verdict.type = 1;
        break;
    default:
        verdict.key = kNoResponse;
    }
    return verdict;
}

// The agent could not open its database: told with the file, the cause and
// what helps, in the words of the start (AgentTrouble::textFor).
const char kCannotOpen[] = "db001";
// A write the database did not take: its codes and messages.
const char kDatabaseBusy[] = "db002";
const char kDiskFull[] = "db003";
const char *const kDatabaseBusyKey = QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_DATABASE_BUSY_POPUP");
const char *const kDatabaseBusyDeleteKey = QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_DATABASE_BUSY_DELETE_POPUP");
const char *const kDiskFullKey = QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_DISK_FULL_POPUP");
const char *const kDatabaseReplacedKey = QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_DATABASE_REPLACED_POPUP");
// The agent was stopping: Kanoro starts its own again at the next request,
// one it does not start is someone else's to start.
const char *const kServiceStoppingKey = QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_SERVICE_STOPPING_POPUP");
// The agent had no memory to carry the request out: nothing was stored, and
// no other program is to blame.
const char *const kShortOfMemoryKey = QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_SHORT_OF_MEMORY_POPUP");
const char *const kServiceStoppingElsewhereKey
    = QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_SERVICE_STOPPING_ELSEWHERE_POPUP");

// The agent's reasons beside a refusal's code, and the sentence each adds.
struct ReasonRow {
    const char *reason;
    PopupHandler::RecordFate fate;
    const char *key;
};
const ReasonRow kReasons[] = {
    { "reading removed", PopupHandler::RecordFate::ReadingRemoved,
        QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_READING_REMOVED_REASON") },
    { "pet removed", PopupHandler::RecordFate::PetRemoved,
        QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_PET_REMOVED_REASON") },
    { "owner removed", PopupHandler::RecordFate::OwnerRemoved,
        QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_OWNER_REMOVED_REASON") },
    { "reading changed", PopupHandler::RecordFate::ReadingChanged,
        QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_READING_CHANGED_REASON") },
};

// The row of the reason a refusal carries; null for none.
const ReasonRow *reasonOf(const QJsonObject *reply)
{
    if (!reply)
        return nullptr;
    const QJsonObject returned = reply->value(QLatin1String("return")).toObject();
    const QString code = returned.value(QLatin1String("code")).toString();
    const QString reason = returned.value(QLatin1String("reason")).toString();
    if (code.isEmpty() || reason.isEmpty())
        return nullptr;
    for (const ReasonRow &row : kReasons) {
        if (reason == QLatin1String(row.reason))
            return &row;
    }
    return nullptr;
}

const QList<ReplyCodeRow> &replyCodes()
{
    static const QList<ReplyCodeRow> rows = {
        { { kCannotOpen }, kCannotOpen, 1, 0 },
        { { kDatabaseBusy }, kDatabaseBusyKey, 1, 0 },
        { { kDiskFull }, kDiskFullKey, 1, 0 },
        { { PopupHandler::kDatabaseReplacedCode }, kDatabaseReplacedKey, 1, 0 },
        { { PopupHandler::kServiceStoppingCode }, kServiceStoppingKey, 1, 0 },
        { { "re001" }, QT_TRANSLATE_NOOP("PopupHandler", "re001 - invalid cmd"), 1, 0 },
        { { "re002" }, QT_TRANSLATE_NOOP("PopupHandler", "re002 - invalid ver"), 1, 0 },
        { { "re003" }, QT_TRANSLATE_NOOP("PopupHandler", "re003 - invalid input"), 1, 0 },
        { { "dlo60" }, QT_TRANSLATE_NOOP("PopupHandler", "MAIN_DOCTOR_ID/PW_INCORRECT_POPUP"), 0, 0 },
        { { "dlo61" }, QT_TRANSLATE_NOOP("PopupHandler", "dlo61 - dr_id or dr_idx is invalind "), 0, 0 },
        { { "drl60" }, QT_TRANSLATE_NOOP("PopupHandler", "drl60 - setDoctorrelationship fail"), 0, 0 },
        { { "drl61" }, QT_TRANSLATE_NOOP("PopupHandler", "drl61 - setDoctorrelationship fail"), 0, 0 },
        { { "drl62" }, QT_TRANSLATE_NOOP("PopupHandler", "drl62 - setDoctorrelationship fail"), 0, 0 },
        { { "drl63" }, QT_TRANSLATE_NOOP("PopupHandler", "drl63 - setDoctorrelationship fail"), 0, 0 },
        { { "uif60" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_USER_INFO_ROAD_FAIL_POPUP"), 0, 0 },
        { { "uif70" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_USER_INFO_SAVE_FAIL_POPUP"), 0, 0 },
        { { "uif80" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_NEW_USER_SAVE_FAIL_POPUP"), 0, 0 },
        { { "uhi60" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_USERHEALTH_ROAD_FAIL_POPUP"), 0, 0 },
        { { "uhi61" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_USERHEALTH_INITIAL_ROAD_FAIL_POPUP"), 0, 0 },
        { { "uhi70", "uhi71", "uhi72" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_USERHEALTH_SAVE_FAIL_POPUP"),
            0, 0 },
        { { "uts60" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_USERTESTSCHEDULE_ROAD_FAIL_POPUP"), 0, 0 },
        { { "uts80" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_USERTESTSCHEDULE_SAVE_FAIL_POPUP"), 0, 0 },
        { { "uls60" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_USERSLIST_ROAD_FAIL_POPUP"), 0, 0 },
        { { "udl60" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_USER_DELETE_FAIL_POPUP"), 0, 0 },
        { { "gtg60" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_TREND_GRAPH_DATA_ROAD_FAIL_POPUP"), 0, 0 },
        { { "gaa60" },
            QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_AVG_GLUCOSE_ANALYSIS_GRAPH_DATA_ROAD_FAIL_POPUP"), 0, 0 },
        { { "gdg60" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_DAILY_TREND_GRAPH_DATA_ROAD_FAIL_POPUP"), 0, 0 },
        { { "glb60" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_LOGBOOK_DATA_ROAD_FAIL_POPUP"), 0, 0 },
        { { "glb80" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_LOGBOOK_DATA_ROAD_FAIL_POPUP"), 0, 0 },
        { { "glu60" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_GLUCOSE_DATA_ROAD_FAIL_POPUP"), 0, 0 },
        { { "agl20" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_GLUCOSE_DATA_ADDED_POPUP"), 2, 1 },
        { { "agl70" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_GLUCOSE_DATA_ADD_FAIL_POPUP"), 0, 2 },
        { { "sgl60" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_GLUCOSE_DATA_MODIFY_FAIL_POPUP"), 0, 0 },
        { { "dgl60" }, QT_TRANSLATE_NOOP("PopupHandler", "POPUPHANDLER_GLUCOSE_DATA_DELETE_FAIL_POPUP"), 0, 0 },
        { { "sgc60" }, QT_TRANSLATE_NOOP("PopupHandler", "sgc60 setGlucosecloud fail"), 0, 0 },
    };
    return rows;
}

} // namespace

PopupHandler::PopupHandler(QObject *parent)
    : QObject(parent)
{
}

PopupHandler *PopupHandler::instance()
{
    static PopupHandler *handler = new PopupHandler(nullptr);
    return handler;
}

PopupHandler::Verdict PopupHandler::verdictFor(const QJsonObject *reply, const QString &command)
{
    if (!reply)
        return noAnswerVerdict();
    Verdict verdict;
    const QJsonValue returned = reply->value(QStringLiteral("return"));
    if (returned.isUndefined() || returned.isNull()) {
        verdict.showMessage = true;
        verdict.key = kNoResponse;
        return verdict;
    }
    const QJsonValue codeValue = returned.toObject().value(QStringLiteral("code"));
    const QString code = codeValue.isString() ? codeValue.toString() : QString();
    if (code.isEmpty())
        return verdict;
    const bool upload = command == QLatin1String("uploadData");
    for (const ReplyCodeRow &row : replyCodes()) {
        if ((row.commandRule == 1 && !upload) || (row.commandRule == 2 && upload))
            continue;
        for (const QString &text : row.codes) {
            if (code.contains(text, Qt::CaseSensitive)) {
                verdict.showMessage = true;
                verdict.key = row.key;
                // A delete the database did not take removed nothing.
                if (row.key == kDatabaseBusyKey
                    && returned.toObject().value(QLatin1String("reason")).toString() == QLatin1String("memory"))
                    verdict.key = kShortOfMemoryKey;
                else if (row.key == kDatabaseBusyKey && isDelete(command))
                    verdict.key = kDatabaseBusyDeleteKey;
                if (row.key == kServiceStoppingKey && !Settings::instance()->shouldStartAgent())
                    verdict.key = kServiceStoppingElsewhereKey;
                verdict.type = row.type;
                verdict.result = false;
                // The agent stores nothing more until Kanoro is started
                // again, or nothing was stored and the user must save again
                // once the database is free or the disk has room: long
                // enough to be read, as any lasting failure.
                if (row.key == kDatabaseReplacedKey || row.key == kDatabaseBusyKey || row.key == kDiskFullKey
                    || verdict.key == kShortOfMemoryKey || row.key == kServiceStoppingKey || row.key == kCannotOpen)
                    verdict.durationMs = AgentTrouble::kBalloonMs;
                if (row.key == kCannotOpen)
                    verdict.refusal = returned.toObject();
                if (const ReasonRow *reason = reasonOf(reply)) {
                    verdict.reasonKey = reason->key;
                    verdict.durationMs = AgentTrouble::kBalloonMs;
                }
                return verdict;
            }
        }
    }
    return verdict;
}

const char PopupHandler::kDatabaseReplacedCode[] = "db004";
const char PopupHandler::kServiceStoppingCode[] = "db005";

PopupHandler::RecordFate PopupHandler::recordFateOf(const QJsonObject *reply)
{
    const ReasonRow *reason = reasonOf(reply);
    return reason ? reason->fate : RecordFate::Unchanged;
}

bool PopupHandler::ownerOrPetRemoved(const QJsonObject *reply)
{
    const RecordFate fate = recordFateOf(reply);
    return fate == RecordFate::PetRemoved || fate == RecordFate::OwnerRemoved;
}

PopupHandler::StoreStop PopupHandler::storeStopOf(const QString &code)
{
    // Read as the table reads it: the first row the code matches wins.
    const QJsonObject reply { { QStringLiteral("return"), QJsonObject { { QStringLiteral("code"), code } } } };
    const char *key = verdictFor(&reply, QString()).key;
    if (key == kDatabaseBusyKey)
        return StoreStop::DatabaseBusy;
    if (key == kDiskFullKey)
        return StoreStop::DiskFull;
    if (key == kDatabaseReplacedKey)
        return StoreStop::DatabaseLost;
    if (key == kServiceStoppingKey || key == kServiceStoppingElsewhereKey)
        return StoreStop::ServiceStopping;
    return StoreStop::None;
}

QString PopupHandler::textOf(const Verdict &verdict)
{
    if (!verdict.key)
        return QString();
    if (verdict.key == kLasting)
        return AgentTrouble::instance()->text();
    if (verdict.key == kCannotOpen) {
        AgentStartupCheck::FileTrouble named;
        AgentStartupCheck::State state = AgentStartupCheck::refusalOf(verdict.refusal, QString(), &named);
        // Without the agent's reason nothing is guessed from the files here.
        if (verdict.refusal.value(QLatin1String("reason")).toString().isEmpty())
            state = AgentStartupCheck::DatabaseNotOpened;
        return AgentTrouble::textFor(state, named);
    }
    if (verdict.key == kDatabaseReplacedKey) {
        // Once it lasts, every action says the lasting failure's words.
        const AgentTrouble *trouble = AgentTrouble::instance();
        return trouble->state() == AgentStartupCheck::DatabaseReplaced ? trouble->text() : databaseLostText();
    }
    const QString text = QCoreApplication::translate("PopupHandler", verdict.key);
    if (verdict.key == kDiskFullKey)
        return text.arg(databaseDiskFolder());
    if (verdict.key == kPortTaken)
        return text.arg(AgentLauncher::localPort());
    if (verdict.reasonKey)
        return text + QLatin1Char('\n') + QCoreApplication::translate("PopupHandler", verdict.reasonKey);
    return text;
}

QString PopupHandler::databaseDiskFolder()
{
    QString database = AgentStartupCheck::agentDatabaseFile();
    if (database.isEmpty())
        database = Settings::instance()->databaseFilePath;
    const QString folder = RecordsPlace::of(database).fileFolder();
    return QDir::toNativeSeparators(folder.isEmpty() ? QFileInfo(database).absolutePath() : folder);
}

QString PopupHandler::databaseLostText()
{
    return QCoreApplication::translate("PopupHandler", kDatabaseReplacedKey)
        .arg(QDir::toNativeSeparators(Settings::instance()->databaseFilePath));
}

bool PopupHandler::checkReply(QJsonObject *reply, QString command)
{
    if (suppressed)
        return false;
    const Verdict verdict = verdictFor(reply, command);
    if (verdict.showMessage) {
        const QString text = textOf(verdict);
        qDebug() << "reply message" << verdict.key << text;
        UIBalloonAlertView::showMessage(text, verdict.type, verdict.durationMs, false, 14);
    }
    // The lists still name what another user removed: they are loaded again.
    if (ownerOrPetRemoved(reply))
        VetData::instance()->reloadLists();
    return verdict.result;
}

bool PopupHandler::onlyReads(const QString &command)
{
    return command.startsWith(QLatin1String("get"));
}

bool PopupHandler::isDelete(const QString &command)
{
    return command.startsWith(QLatin1String("del"));
}

void PopupHandler::showNotAnsweredYet(const QString &command)
{
    if (suppressed)
        return;
    const bool reads = onlyReads(command);
    const char *key = reads ? kNotLoadedYet : kMayBeStored;
    const QString text = QCoreApplication::translate("PopupHandler", key);
    qDebug() << "reply message" << key << text;
    // Said after the bound, when the user may have looked away: a change
    // that may or may not be stored must still be read.
    UIBalloonAlertView::showMessage(text, 0, reads ? 2000 : AgentTrouble::kBalloonMs, false, 14);
}
