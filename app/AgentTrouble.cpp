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
    // A held port is let go in time, a file in the way is removed, another
    // Kanoro's open of the database ends: nothing else would ask again while
    // no page asks the agent anything.
    if (AgentRecovery::ends(state, trouble))
        AgentRecovery::watch();
    emit changed();
}

QString AgentTrouble::text() const
{
    return lasts() ? textFor(m_state, m_trouble) : QString();
}

QString AgentTrouble::textFor(AgentStartupCheck::State state, const AgentStartupCheck::FileTrouble &trouble)
{
    const Settings *settings = Settings::instance();
    // The file the agent serves, as it named it; the program's own until it has.
    QString database = AgentStartupCheck::agentDatabaseFile();
    if (database.isEmpty())
        database = settings->databaseFilePath;
    const QString file = AgentStartupCheck::namesKeyFile(state) ? settings->localAgentKeyFile() : database;
    return AgentStartupCheck::message(state, AgentLauncher::localPort(), file, settings->getAgentUrl(), trouble);
}
