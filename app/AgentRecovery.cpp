#include "AgentRecovery.h"

#include "AgentTrouble.h"
#include "Settings.h"
#include "platform/AgentLauncher.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpServer>

namespace {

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
    recovery->start();
}

bool AgentRecovery::ends(AgentStartupCheck::State state)
{
    return state == AgentStartupCheck::PortTaken || waitsOnAnotherAgent(state) || waitsOnTheDisk(state);
}

bool AgentRecovery::waitsOnTheDisk(AgentStartupCheck::State state)
{
    return state == AgentStartupCheck::DatabaseLinkTargetMissing || state == AgentStartupCheck::DatabaseDiskReadOnly;
}

bool AgentRecovery::waitsOnAnotherAgent(AgentStartupCheck::State state)
{
    return state == AgentStartupCheck::DatabaseBeingChecked || state == AgentStartupCheck::DatabaseOpenedByAnother;
}

void AgentRecovery::start()
{
    if (m_check || m_timer.isActive())
        return;
    // Only the agent this program starts is started again; an external one
    // is someone else's, but its database is looked at all the same.
    if (AgentTrouble::instance()->state() == AgentStartupCheck::PortTaken && !Settings::instance()->shouldStartAgent())
        return;
    m_timer.start();
}

void AgentRecovery::look()
{
    const AgentStartupCheck::State state = AgentTrouble::instance()->state();
    if (!ends(state))
        return;
    Settings *settings = Settings::instance();
    const bool local = settings->shouldStartAgent();
    if (state == AgentStartupCheck::PortTaken) {
        if (!portFree()) {
            m_timer.start();
            return;
        }
        qDebug() << "port" << AgentLauncher::localPort() << "is free again - starting the agent";
        if (!AgentLauncher::startAgain()) {
            m_timer.start();
            return;
        }
    } else {
        qDebug() << "asking whether the database can be opened now";
    }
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
    if (!ends(lasting->state()))
        return;
    // The service runs: what lasts now, if anything, is its database's trouble.
    if (state == AgentStartupCheck::Running || AgentStartupCheck::isDatabaseProblem(state))
        lasting->set(state, trouble);
    if (ends(lasting->state()))
        m_timer.start();
}
