#include "AgentStartupCheck.h"

#include "AgentKey.h"
#include "Settings.h"
#include "platform/AgentLauncher.h"
#include "platform/SharedDataFolder.h"
#include "platform/place/RecordsPlace.h"
#include "platform/sidefiles/SideFiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {
AgentStartupCheck::State lastVerdict = AgentStartupCheck::Checking;
QString namedDatabase;
constexpr int kRetryMs = 250;
constexpr int kProbeTimeoutMs = 4000;
// The agent opens and checks its database at the first data command, which
// takes a while on a large file.
constexpr int kDatabaseTimeoutMs = 30000;
} // namespace

AgentStartupCheck::AgentStartupCheck(const QString &url, bool programFound, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_programFound(programFound)
{
    connect(&m_manager, &QNetworkAccessManager::finished, this, &AgentStartupCheck::answered);
    m_wait.setSingleShot(true);
    m_wait.setInterval(kDatabaseTimeoutMs);
    connect(&m_wait, &QTimer::timeout, this, &AgentStartupCheck::late);
}

void AgentStartupCheck::setLocalAgent(int port, const QString &databaseFile)
{
    m_localPort = port;
    m_localDatabase = databaseFile;
    m_keyFile = AgentKey::fileBeside(databaseFile);
}

void AgentStartupCheck::start(int deadlineMs)
{
    m_deadlineMs = deadlineMs;
    m_state = Checking;
    m_askedDatabase = false;
    m_toldOpening = false;
    m_firstRefusalMs = -1;
    m_databaseFile.clear();
    // Whatever agent ends for a held port from now on tells it, also where
    // a request has started another since.
    m_portTakenEnds = AgentLauncher::portTakenEnds();
    m_clock.start();
    probe();
}

AgentStartupCheck::State AgentStartupCheck::lastState()
{
    return lastVerdict;
}

QString AgentStartupCheck::agentDatabaseFile()
{
    return namedDatabase;
}

QNetworkRequest AgentStartupCheck::request(int timeoutMs)
{
    QNetworkRequest request(QUrl(m_url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(timeoutMs);
    m_sentKey = m_keySource ? m_keySource() : QByteArray();
    if (!m_sentKey.isEmpty())
        request.setRawHeader(AgentKey::kHeader, m_sentKey);
    return request;
}

void AgentStartupCheck::probe()
{
    if (m_state != Checking)
        return;
    if (m_localPort > 0) {
        // Our key goes to no listener but ours.
        switch (AgentKey::listenerOn(m_localPort, m_keyFile)) {
        case AgentKey::Listener::Another:
            finish(OtherAccountOnPort);
            return;
        case AgentKey::Listener::Nobody:
        case AgentKey::Listener::Ours:
        case AgentKey::Listener::Unknown:
            break;
        }
    }
    post(QByteArrayLiteral(R"({"ver":"1.0","cmd":"getAgentinfo"})"), kProbeTimeoutMs);
}

void AgentStartupCheck::refused()
{
    if (!m_programFound) {
        finish(ProgramMissing);
        return;
    }
    // Nobody answers, yet the agent we started found its port held: by a
    // listener we cannot reach, or a connection that used it as its own end.
    if (m_localPort > 0
        && (AgentLauncher::agentFoundPortTaken() || AgentLauncher::portTakenEnds() != m_portTakenEnds)) {
        finish(PortTaken);
        return;
    }
    retryOrFinish(NotStarted);
}

void AgentStartupCheck::retryOrFinish(State atDeadline)
{
    if (m_clock.elapsed() + kRetryMs >= m_deadlineMs) {
        finish(atDeadline);
        return;
    }
    QTimer::singleShot(kRetryMs, this, &AgentStartupCheck::probe);
}

void AgentStartupCheck::post(const QByteArray &body, int timeoutMs)
{
    // Our agent takes requests one after the other, and holds each while it
    // opens the file (after a crash, while it or another agent checks the
    // journal): a question given up would be asked again behind itself, and
    // silence is no other program's. While the agent we started runs, each
    // question is asked once and waited for.
    const bool ours = m_localPort > 0 && m_programFound && AgentLauncher::agentRuns();
    m_pending = m_manager.post(request(ours ? 0 : timeoutMs), body);
    if (ours)
        m_wait.start();
    else
        m_wait.stop();
}

void AgentStartupCheck::askDatabase()
{
    m_askedDatabase = true;
    post(QByteArrayLiteral(R"({"ver":"1.0","cmd":"getOwnerslist","data":[]})"), kDatabaseTimeoutMs);
}

void AgentStartupCheck::late()
{
    if (m_state != Checking || !m_pending || m_pending->isFinished())
        return;
    // Ended meanwhile: told as a question without an answer in time.
    if (!AgentLauncher::agentRuns()) {
        m_pending->abort();
        return;
    }
    if (!m_toldOpening) {
        m_toldOpening = true;
        emit stillOpening();
    }
    m_wait.start();
}

bool AgentStartupCheck::isAgentAnswer(const QByteArray &body)
{
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    return answer.value(QLatin1String("return")).isObject()
        && answer.value(QLatin1String("agent")).toObject().value(QLatin1String("dbpath")).isString();
}

bool AgentStartupCheck::isShortOfMemoryAnswer(const QJsonObject &returned)
{
    return returned.value(QLatin1String("code")).toString() == QLatin1String("db002")
        && returned.value(QLatin1String("reason")).toString() == QLatin1String("memory");
}

void AgentStartupCheck::answered(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply == m_pending)
        m_wait.stop();
    if (m_state != Checking)
        return;
    if (m_askedDatabase) {
        databaseAnswered(reply);
        return;
    }
    const QNetworkReply::NetworkError error = reply->error();
    const bool httpAnswer = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const QByteArray body = reply->readAll();
    if (error == QNetworkReply::NoError && isAgentAnswer(body)) {
        m_databaseFile = QJsonDocument::fromJson(body)
                             .object()
                             .value(QLatin1String("agent"))
                             .toObject()
                             .value(QLatin1String("dbpath"))
                             .toString();
        namedDatabase = m_databaseFile;
        // Our agent runs; the owner list shows whether it can use the file.
        askDatabase();
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 403 && QJsonDocument::fromJson(body).object().value(QLatin1String("return")).isObject()) {
        // An agent that wants another key. Ours may have written its new key
        // only after this probe read the old one: ask again with that.
        if (m_keySource && m_keySource() != m_sentKey && m_clock.elapsed() + kRetryMs < m_deadlineMs) {
            QTimer::singleShot(0, this, &AgentStartupCheck::probe);
            return;
        }
        if (m_localPort <= 0) {
            finish(m_external ? ExternalKeyRefused : KeyRefused);
            return;
        }
        // Our agent writes its key again when it finds the file changed; one
        // that cannot write it refuses every key, and the file says why.
        if (m_firstRefusalMs < 0)
            m_firstRefusalMs = m_clock.elapsed();
        if (m_clock.elapsed() - m_firstRefusalMs < AgentKey::kSettleMs && m_clock.elapsed() + kRetryMs < m_deadlineMs) {
            QTimer::singleShot(kRetryMs, this, &AgentStartupCheck::probe);
            return;
        }
        const State refusal = refusalState(m_keyFile, m_localPort);
        m_fileTrouble = keyFileTrouble(m_keyFile, refusal);
        finish(refusal);
        return;
    }
    // Our agent, with no memory left for the answer it would give: its own
    // answer for that needs none.
    if (error == QNetworkReply::NoError
        && isShortOfMemoryAnswer(QJsonDocument::fromJson(body).object().value(QLatin1String("return")).toObject())) {
        finish(AgentShortOfMemory);
        return;
    }
    if (httpAnswer) {
        // Something answers HTTP on the agent's port, and it is not our agent.
        finish(PortTaken);
        return;
    }
    if (error == QNetworkReply::ConnectionRefusedError) {
        refused();
        return;
    }
    // Connections that were taken but never answered: a program that is not
    // our agent holds the port.
    retryOrFinish(PortTaken);
}

void AgentStartupCheck::databaseAnswered(QNetworkReply *reply)
{
    const QJsonObject returned
        = QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("return")).toObject();
    // Only the agent's word that it cannot open the file counts: no answer in
    // time says nothing about the file, and the views report it themselves.
    // Our agent opens its file at this request, and after a crash first
    // checks the journal beside it, which on a large file may take longer
    // than the usual wait: while it runs, the check waits on (late).
    const State state = reply->error() != QNetworkReply::NoError ? Running
        : isShortOfMemoryAnswer(returned)                        ? AgentShortOfMemory
                                                                 : refusalOf(returned, m_databaseFile, &m_fileTrouble);
    finish(state);
}

AgentStartupCheck::State AgentStartupCheck::refusalOf(
    const QJsonObject &returned, const QString &databaseFile, FileTrouble *trouble)
{
    if (!returned.value(QLatin1String("code")).toString().contains(QLatin1String("db001")))
        return Running;
    if (trouble)
        *trouble = { returned.value(QLatin1String("file")).toString(),
            returned.value(QLatin1String("owner")).toString(), returned.value(QLatin1String("account")).toString(),
            returned.value(QLatin1String("target")).toString(), returned.value(QLatin1String("kind")).toString(),
            returned.value(QLatin1String("cause")).toString(), returned.value(QLatin1String("folder")).toString(),
            qint64(returned.value(QLatin1String("needed")).toDouble()) };
    return databaseState(databaseFile, returned.value(QLatin1String("reason")).toString());
}

AgentStartupCheck::State AgentStartupCheck::databaseState(const QString &databaseFile, const QString &reason)
{
    // The agent's own word first: only SQLite's verdict on the file calls it
    // damaged, never a guess from what the file system shows.
    static const QHash<QString, State> byReason {
        { QStringLiteral("damaged"), DatabaseDamaged },
        { QStringLiteral("foreign"), DatabaseForeign },
        { QStringLiteral("not created"), DatabaseNotCreated },
        { QStringLiteral("no access"), DatabaseNoAccess },
        { QStringLiteral("disk full"), DatabaseDiskFull },
        { QStringLiteral("busy"), DatabaseBusy },
        { QStringLiteral("log not set aside"), DatabaseLogStuck },
        { QStringLiteral("log not readable"), DatabaseLogUnreadable },
        { QStringLiteral("read only"), DatabaseReadOnly },
        { QStringLiteral("link"), DatabaseLink },
        { QStringLiteral("look failed"), DatabaseLookFailed },
        { QStringLiteral("checked by another agent"), DatabaseBeingChecked },
        { QStringLiteral("not a file"), DatabaseNotAFile },
        { QStringLiteral("opened by another agent"), DatabaseOpenedByAnother },
        { QStringLiteral("link target missing"), DatabaseLinkTargetMissing },
        { QStringLiteral("beside link"), DatabaseLeftBesideLink },
        { QStringLiteral("read-only disk"), DatabaseDiskReadOnly },
        { QStringLiteral("other"), DatabaseNotOpened },
    };
    if (byReason.contains(reason))
        return byReason.value(reason);
    const QFileInfo file(databaseFile);
    if (!file.exists())
        return DatabaseNotCreated;
    // SQLite also writes its side files beside the database.
    if (!file.isReadable() || !file.isWritable() || !QFileInfo(file.absolutePath()).isWritable())
        return DatabaseNoAccess;
    return DatabaseNotOpened;
}

AgentStartupCheck::State AgentStartupCheck::keyFileState(const QString &keyFile)
{
    const QFileInfo file(keyFile);
    const RecordsPlace place = RecordsPlace::of(keyFile);
    // A link on the way to the folder leads nowhere (its disk may not be
    // connected or mounted): nothing is to be made in its place.
    if (!place.folderThere())
        return place.leadsNowhere() ? DatabaseLinkTargetMissing : DatabaseNotCreated;
    // A link our agent could not replace: it never writes through one.
    if (file.isSymLink())
        return DatabaseLink;
    // No owner or mode lets anyone write there, whether the disk is mounted
    // read-only or the system made it so after errors.
    if (place.folderWrites() == RecordsPlace::Writes::ReadOnly)
        return DatabaseDiskReadOnly;
    // Something other than a plain file there (a folder, a named pipe) that
    // our agent could not replace: told as what it is.
    if (!SideFiles::kindOf(keyFile).isEmpty())
        return DatabaseNotAFile;
    // Another account's file ours may not read and write: our agent could
    // neither write it in place nor, where the sticky bit keeps it, replace
    // it.
    if (file.exists() && !(file.isReadable() && file.isWritable()))
        return KeyNotWritten;
    if (!file.exists() && !QFileInfo(file.absolutePath()).isWritable())
        return FolderNotWritable;
    return KeyRefused;
}

AgentStartupCheck::FileTrouble AgentStartupCheck::keyFileTrouble(const QString &keyFile, State state)
{
    FileTrouble trouble;
    if (state == DatabaseLink || state == DatabaseNotAFile || state == DatabaseDiskReadOnly) {
        trouble.file = keyFile;
        trouble.kind = SideFiles::kindOf(keyFile);
        // Whose it was when found: once it is gone, the agent's own key
        // file lies there, and the message goes.
        trouble.owner = SideFiles::ownerOf(keyFile);
        trouble.target = QFileInfo(keyFile).symLinkTarget();
    }
    if (state == DatabaseLinkTargetMissing) {
        const RecordsPlace::Link broken = RecordsPlace::of(keyFile).brokenLink();
        trouble.file = broken.path;
        trouble.target = broken.leadsTo;
    }
    return trouble;
}

AgentStartupCheck::State AgentStartupCheck::refusalState(const QString &keyFile, int port)
{
    const State state = keyFileState(keyFile);
    return state == KeyRefused && AgentKey::ownAccountListens(port) ? OwnAgentRefusesKey : state;
}

QString AgentStartupCheck::externalKeySetting()
{
    return QStringLiteral("database_url_key_%1")
        .arg(Settings::instance()->value(QStringLiteral("database_url_selected")).toInt());
}

void AgentStartupCheck::finish(State state)
{
    m_state = state;
    lastVerdict = state;
    // Our agent answered nothing: the file named is the one the program knows.
    if (m_databaseFile.isEmpty() && namesKeyFile(state))
        m_databaseFile = m_keyFile;
    else if (m_databaseFile.isEmpty() && isDatabaseProblem(state))
        m_databaseFile = m_localDatabase;
    qDebug() << "data service" << state << message(state, QUrl(m_url).port(), m_databaseFile, m_url);
    emit finished(state);
}

bool AgentStartupCheck::isDatabaseProblem(State state)
{
    switch (state) {
    case DatabaseNotCreated:
    case DatabaseNoAccess:
    case DatabaseDamaged:
    case DatabaseForeign:
    case DatabaseDiskFull:
    case DatabaseBusy:
    case DatabaseLogStuck:
    case DatabaseLogUnreadable:
    case DatabaseReadOnly:
    case DatabaseLink:
    case DatabaseLookFailed:
    case DatabaseBeingChecked:
    case DatabaseNotAFile:
    case DatabaseOpenedByAnother:
    case DatabaseLinkTargetMissing:
    case DatabaseLeftBesideLink:
    case DatabaseDiskReadOnly:
    case DatabaseNotOpened:
    case KeyNotWritten:
    case FolderNotWritable:
        return true;
    default:
        return false;
    }
}

bool AgentStartupCheck::namesKeyFile(State state)
{
    return state == KeyNotWritten || state == FolderNotWritable;
}

QString AgentStartupCheck::openingTitle()
{
    return QCoreApplication::translate("AgentStartupCheck", "DATABASE_STILL_OPENING_TITLE");
}

QString AgentStartupCheck::openingMessage(const QString &databaseFile)
{
    return QCoreApplication::translate("AgentStartupCheck", "DATABASE_STILL_OPENING")
        .arg(QDir::toNativeSeparators(databaseFile));
}

QString AgentStartupCheck::title(State state)
{
    return isDatabaseProblem(state) ? QCoreApplication::translate("AgentStartupCheck", "DATABASE_NOT_OPENED_TITLE")
                                    : QCoreApplication::translate("AgentStartupCheck", "AGENT_NOT_RUNNING_TITLE");
}

namespace {

// What the agent named, completed from the files where it named nothing (an
// agent of an earlier version): the file as the state has it, its owner, and
// this account; where a link points.
AgentStartupCheck::FileTrouble completed(AgentStartupCheck::FileTrouble trouble, const QString &fallbackFile)
{
    if (trouble.file.isEmpty())
        trouble.file = fallbackFile;
    if (trouble.target.isEmpty())
        trouble.target = QFileInfo(trouble.file).symLinkTarget();
    if (trouble.target.isEmpty())
        trouble.target = QStringLiteral("?");
    trouble.target = QDir::toNativeSeparators(trouble.target);
    if (trouble.owner.isEmpty())
        trouble.owner = SideFiles::ownerOf(trouble.file);
    if (trouble.owner.isEmpty())
        trouble.owner = QStringLiteral("?");
    if (trouble.account.isEmpty())
        trouble.account = SideFiles::ownAccount();
    trouble.file = QDir::toNativeSeparators(trouble.file);
    return trouble;
}

// What lies where a file should, in the user's words.
QString kindText(const QString &file, const QString &kind)
{
    static const QHash<QString, const char *> byKind {
        { QStringLiteral("named pipe"), "DATABASE_KIND_NAMED_PIPE" },
        { QStringLiteral("socket"), "DATABASE_KIND_SOCKET" },
        { QStringLiteral("device"), "DATABASE_KIND_DEVICE" },
        { QStringLiteral("folder"), "DATABASE_KIND_FOLDER" },
    };
    // An agent that named no kind: the file as it stands.
    QString named = kind;
    if (named.isEmpty()) {
        const QFileInfo info(file);
        named = info.isDir() ? QStringLiteral("folder") : QString();
    }
    return QCoreApplication::translate("AgentStartupCheck", byKind.value(named, "DATABASE_KIND_OTHER"));
}

// What helps a look that could not finish depends on what kept it: memory,
// room on a disk or a temporary folder (the agent names where and how much),
// or a disk that cannot be read, where starting again only fails again.
QString lookFailedMessage(const QString &file, const AgentStartupCheck::FileTrouble &trouble)
{
    if (trouble.cause == QLatin1String("memory"))
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_LOOK_FAILED_MEMORY").arg(file);
    // Megabytes as a file manager counts them, rounded up.
    const QString megabytes = QLocale().toString((trouble.needed + 999999) / 1000000);
    if (trouble.cause == QLatin1String("space") && trouble.needed > 0 && !trouble.folder.isEmpty())
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_LOOK_FAILED_SPACE")
            .arg(file, megabytes, QDir::toNativeSeparators(trouble.folder));
    // The temporary folder the agent was started with (TMPDIR) would have
    // taken it, were it there and the account's to write.
    const bool temporaryMissing = trouble.cause == QLatin1String("temporary folder missing");
    if ((temporaryMissing || trouble.cause == QLatin1String("temporary folder not writable"))
        && !trouble.folder.isEmpty()) {
        const char *key = temporaryMissing
            ? QT_TRANSLATE_NOOP("AgentStartupCheck", "DATABASE_LOOK_FAILED_TEMPORARY_FOLDER_MISSING")
            : QT_TRANSLATE_NOOP("AgentStartupCheck", "DATABASE_LOOK_FAILED_TEMPORARY_FOLDER_NOT_WRITABLE");
        return QCoreApplication::translate("AgentStartupCheck", key)
            .arg(file, megabytes, QDir::toNativeSeparators(trouble.folder));
    }
    if (trouble.cause == QLatin1String("read")) {
        // The journal beside the file the user's links lead to.
        QString beside = trouble.file.isEmpty() ? RecordsPlace::of(file).journal() : trouble.file;
        if (beside.isEmpty())
            beside = SideFiles::journalOf(file);
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_LOOK_FAILED_READ")
            .arg(file, QDir::toNativeSeparators(beside));
    }
    return QCoreApplication::translate("AgentStartupCheck", "DATABASE_LOOK_FAILED").arg(file);
}

// Whether the database lies in the user's own data folder, where its files
// are the user's alone rather than every member's: as named, and where that
// folder leads (a group's folder behind the user's link is not the user's
// own).
bool inOwnFolder(const QString &databaseFile, const RecordsPlace &place)
{
    const QString own = SharedDataFolder::userFolder();
    return !own.isEmpty() && QDir::cleanPath(QFileInfo(databaseFile).absolutePath()) == own
        && place.whose() == RecordsPlace::Whose::Own;
}

// A command is advised only on a plain file beside the database as the user
// names it, in a folder that is what it says: the user's own, or the
// machine-wide folder. chmod and chown follow a link, a folder needs other
// modes, and a file elsewhere (behind the user's link, on another disk, in a
// group's folder the user's link leads to) is not Kanoro's to judge: its
// owner is asked instead.
bool commandFits(const QString &file, const QString &databaseFile, const RecordsPlace &place)
{
    const QFileInfo info(file);
    if (info.isSymLink() || info.isDir()
        || QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(QFileInfo(databaseFile).absolutePath()))
        return false;
    return inOwnFolder(databaseFile, place) || SharedDataFolder::isMachineWide(info.absolutePath());
}

// A file named as the user reaches it, where the links on the way lead:
// another account asked to let ours use it knows it there (a group's folder
// behind the user's link, say).
QString whereLinksLead(const QString &file)
{
    const QString real = RecordsPlace::of(file).file();
    return QDir::toNativeSeparators(real.isEmpty() ? file : real);
}

// The way to the database leads nowhere: the user's link that is the
// database, or a link on the way to it, leads where nothing is.
QString leadsNowhereMessage(const QString &file, const AgentStartupCheck::FileTrouble &trouble)
{
    RecordsPlace::Link broken { trouble.file, trouble.file, trouble.target, false };
    // An agent that named nothing: the place as it stands.
    if (broken.path.isEmpty())
        broken = RecordsPlace::of(file).brokenLink();
    if (broken.path.isEmpty())
        broken.path = file;
    if (broken.leadsTo.isEmpty())
        broken.leadsTo = QFileInfo(broken.path).symLinkTarget();
    const QString link = QDir::toNativeSeparators(broken.path);
    const QString target = QDir::toNativeSeparators(broken.leadsTo.isEmpty() ? QStringLiteral("?") : broken.leadsTo);
    if (QDir::cleanPath(broken.path) == QDir::cleanPath(file))
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_LINK_TARGET_MISSING").arg(link, target);
    return QCoreApplication::translate("AgentStartupCheck", "DATABASE_WAY_LEADS_NOWHERE")
        .arg(QDir::toNativeSeparators(file), link, target);
}

// Files of the database left beside a link on its way, each with where it
// belongs: what the place shows, and the one the agent named first.
QString leftBesideMessage(const QString &file, const AgentStartupCheck::FileTrouble &trouble)
{
    const RecordsPlace place = RecordsPlace::of(file);
    QStringList moves;
    const auto move = [&moves](const QString &from, const QString &to) {
        const QString line
            = QStringLiteral("%1 \u2192 %2").arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
        if (!moves.contains(line))
            moves << line;
    };
    if (!trouble.file.isEmpty() && !trouble.target.isEmpty())
        move(trouble.file, trouble.target);
    for (const RecordsPlace::LeftBeside &left : place.leftBesideLinks())
        move(left.file, left.belongs);
    const QString real = place.file().isEmpty() ? file : place.file();
    return QCoreApplication::translate("AgentStartupCheck", "DATABASE_LEFT_BESIDE_LINK")
        .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(real), moves.join(QLatin1Char('\n')));
}

// The file SQLite judged damaged, and its journal: where the user's links
// lead, as the agent named it.
QString damagedMessage(const QString &file, const AgentStartupCheck::FileTrouble &trouble)
{
    QString judged = trouble.file;
    if (judged.isEmpty())
        judged = RecordsPlace::of(file).file();
    if (judged.isEmpty())
        judged = file;
    const QString journal = QDir::toNativeSeparators(SideFiles::journalOf(judged));
    if (QDir::cleanPath(judged) == QDir::cleanPath(file))
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_DAMAGED")
            .arg(QDir::toNativeSeparators(file), journal);
    return QCoreApplication::translate("AgentStartupCheck", "DATABASE_DAMAGED_BEHIND_LINK")
        .arg(QDir::toNativeSeparators(judged), journal, QDir::toNativeSeparators(file));
}

// A disk that takes no writes is named by a folder on it: the one the agent
// could not write in, or where the place leads. Where the key's folder
// takes writes, only the database's own disk is read-only (the user's link
// to it), and the key was written.
QString diskReadOnlyMessage(const QString &file, const AgentStartupCheck::FileTrouble &trouble)
{
    const RecordsPlace place = RecordsPlace::of(file);
    const bool keyTakesWrites = place.folderThere() && place.folderWrites() != RecordsPlace::Writes::ReadOnly;
    QString folder;
    if (!trouble.file.isEmpty()) {
        const QFileInfo on(trouble.file);
        folder = on.isDir() && !on.isSymLink() ? on.absoluteFilePath() : on.absolutePath();
        // Named as the user reaches it: where that leads is the disk's.
        const QString real = QFileInfo(folder).canonicalFilePath();
        if (!real.isEmpty())
            folder = real;
    } else {
        folder = keyTakesWrites ? place.fileFolder() : place.folder();
    }
    if (folder.isEmpty())
        folder = QFileInfo(file).absolutePath();
    const char *key = keyTakesWrites && place.fileWrites() == RecordsPlace::Writes::ReadOnly
        ? QT_TRANSLATE_NOOP("AgentStartupCheck", "DATABASE_FILE_DISK_READ_ONLY")
        : QT_TRANSLATE_NOOP("AgentStartupCheck", "DATABASE_DISK_READ_ONLY");
    return QCoreApplication::translate("AgentStartupCheck", key)
        .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)), QDir::toNativeSeparators(file));
}

} // namespace

QString AgentStartupCheck::message(State state, int port, const QString &databaseFile, const QString &url)
{
    return message(state, port, databaseFile, url, FileTrouble());
}

QString AgentStartupCheck::message(
    State state, int port, const QString &databaseFile, const QString &url, const FileTrouble &trouble)
{
    const QString file = QDir::toNativeSeparators(databaseFile);
    switch (state) {
    case DatabaseForeign:
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_FOREIGN").arg(file);
    case DatabaseDiskFull: {
        // The disk is named by the folder on it that holds the file.
        const QString folder = RecordsPlace::of(databaseFile).fileFolder();
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_DISK_FULL")
            .arg(file, QDir::toNativeSeparators(folder.isEmpty() ? QFileInfo(databaseFile).absolutePath() : folder));
    }
    case DatabaseBusy:
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_BUSY").arg(file);
    case DatabaseNotOpened: {
        // The file beside the database the agent could not open, where it
        // named one.
        const QString named = QDir::toNativeSeparators(trouble.file);
        if (!trouble.file.isEmpty() && QDir::cleanPath(trouble.file) != QDir::cleanPath(databaseFile))
            return QCoreApplication::translate("AgentStartupCheck", "DATABASE_NOT_OPENED_BESIDE").arg(file, named);
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_NOT_OPENED").arg(file);
    }
    case DatabaseLookFailed:
        return lookFailedMessage(file, trouble);
    case DatabaseBeingChecked:
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_BEING_CHECKED").arg(file);
    case DatabaseOpenedByAnother:
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_OPENED_BY_ANOTHER").arg(file);
    case DatabaseLogStuck: {
        const FileTrouble named = completed(trouble, SideFiles::journalOf(databaseFile));
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_LOG_NOT_SET_ASIDE")
            .arg(named.file, file, named.account, named.owner);
    }
    case DatabaseLogUnreadable: {
        const FileTrouble named = completed(trouble, SideFiles::journalOf(databaseFile));
        const RecordsPlace place = RecordsPlace::of(databaseFile);
        // In the user's own folder the file is to be the user's alone, as
        // the README's restore leaves it; in the machine-wide folder every
        // member's; elsewhere its owner is asked.
        if (!commandFits(
                trouble.file.isEmpty() ? SideFiles::journalOf(databaseFile) : trouble.file, databaseFile, place))
            return QCoreApplication::translate("AgentStartupCheck", "DATABASE_LOG_NOT_READABLE_ELSEWHERE")
                .arg(whereLinksLead(named.file), file, named.account, named.owner);
        const QString text = inOwnFolder(databaseFile, place)
            ? QCoreApplication::translate("AgentStartupCheck", "DATABASE_LOG_NOT_READABLE_OWN_FOLDER")
            : QCoreApplication::translate("AgentStartupCheck", "DATABASE_LOG_NOT_READABLE");
        return text.arg(named.file, file, named.account, named.owner);
    }
    case DatabaseReadOnly: {
        const FileTrouble named = completed(trouble, databaseFile);
        const RecordsPlace place = RecordsPlace::of(databaseFile);
        if (!commandFits(trouble.file.isEmpty() ? databaseFile : trouble.file, databaseFile, place))
            return QCoreApplication::translate("AgentStartupCheck", "DATABASE_READ_ONLY_ELSEWHERE")
                .arg(whereLinksLead(named.file), file, named.account, named.owner);
        const QString text = inOwnFolder(databaseFile, place)
            ? QCoreApplication::translate("AgentStartupCheck", "DATABASE_READ_ONLY_OWN_FOLDER")
            : QCoreApplication::translate("AgentStartupCheck", "DATABASE_READ_ONLY");
        return text.arg(named.file, file, named.account, named.owner);
    }
    case DatabaseLink: {
        // Who made the link can remove it, as can any member where the
        // folder lets them; in the user's own folder nobody else writes, and
        // a link at the database itself is named once.
        const FileTrouble named = completed(trouble, databaseFile);
        const bool own = inOwnFolder(databaseFile, RecordsPlace::of(databaseFile));
        if (QDir::cleanPath(named.file) == QDir::cleanPath(file)) {
            const char *key = own ? QT_TRANSLATE_NOOP("AgentStartupCheck", "DATABASE_IS_LINK_OWN_FOLDER")
                                  : QT_TRANSLATE_NOOP("AgentStartupCheck", "DATABASE_IS_LINK");
            return QCoreApplication::translate("AgentStartupCheck", key).arg(file, named.target, named.owner);
        }
        const char *key = own ? QT_TRANSLATE_NOOP("AgentStartupCheck", "DATABASE_FILE_IS_LINK_OWN_FOLDER")
                              : QT_TRANSLATE_NOOP("AgentStartupCheck", "DATABASE_FILE_IS_LINK");
        return QCoreApplication::translate("AgentStartupCheck", key).arg(named.file, named.target, file, named.owner);
    }
    case DatabaseNotAFile: {
        // As a link: who made it can remove it, as can any member where the
        // folder lets them.
        // The database itself is named once.
        const FileTrouble named = completed(trouble, databaseFile);
        const QString kind = kindText(trouble.file.isEmpty() ? databaseFile : trouble.file, trouble.kind);
        if (QDir::cleanPath(named.file) == QDir::cleanPath(file))
            return QCoreApplication::translate("AgentStartupCheck", "DATABASE_IS_NOT_A_FILE")
                .arg(file, kind, named.owner);
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_NOT_A_FILE")
            .arg(named.file, kind, file, named.owner);
    }
    case DatabaseLinkTargetMissing:
        return leadsNowhereMessage(databaseFile, trouble);
    case DatabaseLeftBesideLink:
        return leftBesideMessage(databaseFile, trouble);
    case DatabaseDiskReadOnly:
        return diskReadOnlyMessage(databaseFile, trouble);
    case KeyNotWritten: {
        // The key file's own owner, as the program finds it: the agent
        // answers nothing while it cannot publish its key. The file is
        // named where the links lead, which that owner knows.
        const FileTrouble named = completed(FileTrouble(), databaseFile);
        return QCoreApplication::translate("AgentStartupCheck", "AGENT_KEY_NOT_WRITTEN")
            .arg(whereLinksLead(databaseFile), named.account, named.owner);
    }
    case FolderNotWritable:
        return QCoreApplication::translate("AgentStartupCheck", "AGENT_FOLDER_NOT_WRITABLE")
            .arg(QDir::toNativeSeparators(QFileInfo(databaseFile).absolutePath()));
    case OtherAccountOnPort:
        return QCoreApplication::translate("AgentStartupCheck", "AGENT_KEY_REFUSED").arg(port);
    case ExternalKeyRefused:
        return QCoreApplication::translate("AgentStartupCheck", "AGENT_EXTERNAL_KEY_REFUSED")
            .arg(url, externalKeySetting());
    case ServiceStopped:
        return QCoreApplication::translate("PopupHandler", "AGENT_STOPPED_RESTART_KANORO");
    case DatabaseReplaced:
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_REPLACED").arg(file);
    case DatabaseNotCreated:
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_NOT_CREATED").arg(file);
    case DatabaseNoAccess: {
        // Another account's file (another member's, in a shared folder): no
        // mode this account could give helps, its owner is asked.
        const FileTrouble named = completed(trouble, databaseFile);
        if (named.owner != named.account && named.owner != QLatin1String("?"))
            return QCoreApplication::translate("AgentStartupCheck", "DATABASE_NO_ACCESS_ASK_OWNER")
                .arg(whereLinksLead(named.file), file, named.account, named.owner);
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_NO_ACCESS").arg(file);
    }
    case DatabaseDamaged:
        return damagedMessage(databaseFile, trouble);
    case PortTaken:
        return QCoreApplication::translate("AgentStartupCheck", "AGENT_NOT_RUNNING_PORT_TAKEN").arg(port);
    case KeyRefused:
        return QCoreApplication::translate("AgentStartupCheck", "AGENT_KEY_REFUSED").arg(port);
    case OwnAgentRefusesKey:
        return QCoreApplication::translate("AgentStartupCheck", "AGENT_OWN_ACCOUNT_KEY_REFUSED").arg(port);
    case ProgramMissing:
        return QCoreApplication::translate("AgentStartupCheck", "AGENT_NOT_RUNNING_PROGRAM_MISSING");
    case AgentShortOfMemory:
        return QCoreApplication::translate("AgentStartupCheck", "AGENT_SHORT_OF_MEMORY");
    case NotStarted:
        return QCoreApplication::translate("AgentStartupCheck", "AGENT_NOT_RUNNING_NOT_STARTED");
    case Checking:
    case Running:
        break;
    }
    return QString();
}
