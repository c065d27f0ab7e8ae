#pragma once

#include "AgentProcess.h"
#include "app/AgentStartupCheck.h"

#include <QSignalSpy>
#include <QTest>

// Runs the program's start-up check against a test's agent as the program's
// own local agent on that database (its port, and its key read beside the
// database as the program reads it) until the check finishes; false where
// it did not within the wait.
inline bool runAsLocalCheck(AgentStartupCheck &check, AgentProcess &agent, const QString &database)
{
    check.setKeySource([&agent] { return agent.key(); });
    check.setLocalAgent(agent.port(), database);
    QSignalSpy finished(&check, &AgentStartupCheck::finished);
    check.start(1500);
    return QTest::qWaitFor([&finished] { return finished.count() == 1; }, 30000);
}
