#include "AgentRecovery.h"

#include "AgentTrouble.h"
#include "Settings.h"
#include "VetData.h"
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

bool portTaken()
{
    return AgentTrouble::instance()->state() == AgentStartupCheck::PortTaken;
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

void AgentRecovery::start()
{
    // Only the agent this program starts; an external one is someone else's.
    if (!Settings::instance()->shouldStartAgent() || m_check || m_timer.isActive())
        return;
    m_timer.start();
}

void AgentRecovery::look()
{
    if (!portTaken())
        return;
    if (!portFree()) {
        m_timer.start();
        return;
    }
    qDebug() << "port" << AgentLauncher::localPort() << "is free again - starting the agent";
    if (!AgentLauncher::startAgain()) {
        m_timer.start();
        return;
    }
    Settings *settings = Settings::instance();
    m_check = new AgentStartupCheck(AgentLauncher::localUrl(), true, this);
    m_check->setKeySource([] { return Settings::instance()->getAgentKey(); });
    m_check->setLocalAgent(AgentLauncher::localPort(), settings->databaseFilePath);
    connect(m_check, &AgentStartupCheck::finished, this, &AgentRecovery::checked);
    m_check->start();
}

void AgentRecovery::checked(AgentStartupCheck::State state)
{
    const AgentStartupCheck::FileTrouble trouble = m_check->fileTrouble();
    m_check->deleteLater();
    m_check = nullptr;
    if (!portTaken())
        return;
    // The service runs: what lasts now, if anything, is its database's trouble.
    if (state == AgentStartupCheck::Running || AgentStartupCheck::isDatabaseProblem(state)) {
        AgentTrouble::instance()->set(state, trouble);
        if (state == AgentStartupCheck::Running && VetData::instance()->listsMissing())
            VetData::instance()->reloadOwnersList();
        return;
    }
    m_timer.start();
}
