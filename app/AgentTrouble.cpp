#include "AgentTrouble.h"

#include "AgentRecovery.h"
#include "Settings.h"
#include "platform/AgentLauncher.h"

#include <QDebug>

AgentTrouble::AgentTrouble(QObject *parent)
    : QObject(parent)
{
}

AgentTrouble *AgentTrouble::instance()
{
    static AgentTrouble *trouble = new AgentTrouble(nullptr);
    return trouble;
}

void AgentTrouble::set(AgentStartupCheck::State state, const AgentStartupCheck::FileTrouble &trouble)
{
    if (state == AgentStartupCheck::Checking)
        state = AgentStartupCheck::Running;
    m_trouble = trouble;
    if (state == m_state)
        return;
    m_state = state;
    qDebug() << "lasting trouble of the agent:" << state;
    // A held port is let go in time: nothing else would start the agent
    // again while no page asks it anything.
    if (state == AgentStartupCheck::PortTaken)
        AgentRecovery::watch();
    emit changed();
}

QString AgentTrouble::text() const
{
    if (!lasts())
        return QString();
    const Settings *settings = Settings::instance();
    const QString file
        = AgentStartupCheck::namesKeyFile(m_state) ? settings->localAgentKeyFile() : settings->databaseFilePath;
    return AgentStartupCheck::message(m_state, AgentLauncher::localPort(), file, settings->getAgentUrl(), m_trouble);
}
