#include "AgentRecovery.h"

#include "AgentKey.h"
#include "AgentTrouble.h"
#include "Settings.h"
#include "platform/AgentLauncher.h"
#include "platform/PlaceMark.h"
#include "platform/sidefiles/SideFiles.h"

#include <QDebug>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>

namespace {

// What a lasting failure is looked after by.
enum class Cause {
    None, // only a restore or a new start ends it
    Wait, // another Kanoro's open of the database: the agent is asked again
    Port, // the port is not our agent's: ours is started once it is free
    Place, // what lies where the agent keeps its files
    Time // nothing the program can see: asked again, less and less often
};

Cause causeOf(AgentStartupCheck::State state, const AgentStartupCheck::FileTrouble &trouble)
{
    switch (state) {
    case AgentStartupCheck::DatabaseBeingChecked:
    case AgentStartupCheck::DatabaseOpenedByAnother:
        return Cause::Wait;
    case AgentStartupCheck::PortTaken:
    case AgentStartupCheck::OtherAccountOnPort:
    case AgentStartupCheck::KeyRefused:
    case AgentStartupCheck::OwnAgentRefusesKey:
    case AgentStartupCheck::NotStarted:
        return Cause::Port;
    case AgentStartupCheck::DatabaseBusy:
    case AgentStartupCheck::AgentShortOfMemory:
        return Cause::Time;
    // A disk that could not be read fails again; a look short of memory or
    // room reads the journal again, so it is made again only once there is
    // more of either.
    case AgentStartupCheck::DatabaseLookFailed:
        return trouble.cause == QLatin1String("read") ? Cause::None : Cause::Place;
    case AgentStartupCheck::DatabaseNotCreated:
    case AgentStartupCheck::DatabaseNoAccess:
    case AgentStartupCheck::DatabaseDiskFull:
    case AgentStartupCheck::DatabaseLogStuck:
    case AgentStartupCheck::DatabaseLogUnreadable:
    case AgentStartupCheck::DatabaseReadOnly:
    case AgentStartupCheck::DatabaseLink:
    case AgentStartupCheck::DatabaseNotAFile:
    case AgentStartupCheck::DatabaseLinkTargetMissing:
    case AgentStartupCheck::DatabaseLeftBesideLink:
    case AgentStartupCheck::DatabaseDiskReadOnly:
    case AgentStartupCheck::DatabaseNotOpened:
    case AgentStartupCheck::KeyNotWritten:
    case AgentStartupCheck::FolderNotWritable:
        return Cause::Place;
    // A damaged or foreign file is mended by a restore, made with Kanoro
    // closed: a file asked for as it is copied in could be taken half-way.
    default:
        return Cause::None;
    }
}

// Whether our agent could take its port now, at 127.0.0.1 and at ::1 where
// the machine has it. A connection in TIME-WAIT there keeps any listener
// out, as another program's listener does.
bool portFree()
{
    const quint16 port = quint16(AgentLauncher::localPort());
    QTcpServer ipv4;
    if (!ipv4.listen(QHostAddress::LocalHost, port))
        return false;
    ipv4.close();
    QTcpServer ipv6;
    return ipv6.listen(QHostAddress::LocalHostIPv6, port) || ipv6.serverError() != QAbstractSocket::AddressInUseError;
}

QString folderOf(const QString &file)
{
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

// What the files the failure is about show now: the database as the program
// and the agent name it, the files beside it and its folder, the key file
// and the key it holds for our port, and what the agent named; for want of
// room or memory, whether there is more.
QByteArray placeMark(AgentStartupCheck::State state, const AgentStartupCheck::FileTrouble &trouble)
{
    const Settings *settings = Settings::instance();
    QStringList paths;
    for (const QString &database : { settings->databaseFilePath, AgentStartupCheck::agentDatabaseFile() }) {
        if (database.isEmpty())
            continue;
        paths << database << folderOf(database) << SideFiles::journalOf(database) << SideFiles::walOf(database)
              << SideFiles::walIndexOf(database);
    }
    const QString keyFile = settings->localAgentKeyFile();
    paths << keyFile << folderOf(keyFile) << trouble.file << folderOf(trouble.file) << trouble.target
          << folderOf(trouble.target) << trouble.folder;
    QByteArray mark = PlaceMark::of(paths);
    // The key our agent wrote once it could: kept in memory, as the
    // settings keep it, and only compared.
    mark += "key " + AgentKey::read(keyFile, AgentLauncher::localPort()) + '\n';
    if (state == AgentStartupCheck::DatabaseDiskFull)
        mark += "room " + QByteArray::number(PlaceMark::roomScale(folderOf(settings->databaseFilePath))) + '\n';
    if (state == AgentStartupCheck::DatabaseLookFailed) {
        if (trouble.cause == QLatin1String("memory"))
            mark += "memory " + QByteArray::number(PlaceMark::memoryScale()) + '\n';
        else if (!trouble.folder.isEmpty())
            mark += "room " + QByteArray::number(PlaceMark::hasRoom(trouble.folder, trouble.needed)) + '\n';
    }
    return mark;
}

} // namespace

AgentRecovery::AgentRecovery(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &AgentRecovery::look);
}

void AgentRecovery::watch()
{
    static auto *recovery = new AgentRecovery;
    recovery->restart();
}

bool AgentRecovery::ends(AgentStartupCheck::State state, const AgentStartupCheck::FileTrouble &trouble)
{
    const Cause cause = causeOf(state, trouble);
    // Only the agent this program starts is started again; an external one
    // is someone else's, but its database is looked at all the same.
    if (cause == Cause::Port)
        return Settings::instance()->shouldStartAgent();
    return cause != Cause::None;
}

bool AgentRecovery::waitsOnAnotherAgent(AgentStartupCheck::State state)
{
    return causeOf(state, AgentStartupCheck::FileTrouble()) == Cause::Wait;
}

void AgentRecovery::restart()
{
    // A new cause: looked at afresh, and checked soon.
    m_checkedMark.clear();
    m_lastMark.clear();
    m_gapMs = kPollMs;
    m_sinceCheck.invalidate();
    if (m_check || m_timer.isActive())
        return;
    m_timer.start();
}

bool AgentRecovery::placeChanged()
{
    const AgentTrouble *lasting = AgentTrouble::instance();
    const QByteArray mark = placeMark(lasting->state(), lasting->trouble());
    // A file still being copied or moved is not asked about half-way.
    const bool settled = mark == m_lastMark;
    m_lastMark = mark;
    return settled && mark != m_checkedMark;
}

void AgentRecovery::look()
{
    const AgentTrouble *lasting = AgentTrouble::instance();
    const AgentStartupCheck::State state = lasting->state();
    if (!ends(state, lasting->trouble()))
        return;
    const Cause cause = causeOf(state, lasting->trouble());
    if (cause == Cause::Wait) {
        qDebug() << "asking whether the database can be opened now";
        check();
        return;
    }
    const bool changed = placeChanged();
    const bool gapPassed = !m_sinceCheck.isValid() || m_sinceCheck.elapsed() + 50 >= m_gapMs;
    // Nobody of ours listens: as a page's request would, ours is started
    // once the port is free.
    if (Settings::instance()->shouldStartAgent() && !AgentLauncher::agentRuns()) {
        if (!gapPassed || !portFree()) {
            m_timer.start();
            return;
        }
        qDebug() << "port" << AgentLauncher::localPort() << "is free - starting the agent";
        if (!AgentLauncher::startAgain()) {
            m_timer.start();
            return;
        }
        check();
        return;
    }
    // Our agent runs: one that did not answer in time is asked again; one
    // that refuses our key, or cannot use its database, once what it found
    // in the way has changed.
    const bool timed = cause == Cause::Time || state == AgentStartupCheck::NotStarted;
    if (gapPassed && (timed || changed)) {
        check();
        return;
    }
    m_timer.start();
}

void AgentRecovery::check()
{
    Settings *settings = Settings::instance();
    const bool local = settings->shouldStartAgent();
    m_checkedMark = m_lastMark;
    m_sinceCheck.start();
    m_check = new AgentStartupCheck(
        local ? AgentLauncher::localUrl() : settings->getAgentUrl(), !local || AgentLauncher::wasStarted(), this);
    m_check->setKeySource([] { return Settings::instance()->getAgentKey(); });
    if (local)
        m_check->setLocalAgent(AgentLauncher::localPort(), settings->databaseFilePath);
    else
        m_check->setExternal(true);
    connect(m_check, &AgentStartupCheck::finished, this, &AgentRecovery::checked);
    m_check->start();
}

void AgentRecovery::checked(AgentStartupCheck::State state)
{
    const AgentStartupCheck::FileTrouble trouble = m_check->fileTrouble();
    m_check->deleteLater();
    m_check = nullptr;
    AgentTrouble *lasting = AgentTrouble::instance();
    // Ended meanwhile (a page's answer), or now one nothing here ends.
    if (!ends(lasting->state(), lasting->trouble()))
        return;
    const AgentStartupCheck::State before = lasting->state();
    // The check's word is what lasts now, if anything: the same cause, or
    // what keeps the records away once it has gone.
    lasting->set(state, trouble);
    if (lasting->state() == before)
        m_gapMs = qMin(m_gapMs * 2, kLongestGapMs);
    if (ends(lasting->state(), lasting->trouble()) && !m_timer.isActive())
        m_timer.start();
}
