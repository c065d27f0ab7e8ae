#pragma once

#include <QString>

// Starts the local data agent "kanoro_agent" from the application folder, by
// absolute path, detached, at most once per process. The agent is stopped by
// its own "exitKanoro" command, not by us.
namespace AgentLauncher {
// True when the agent was started now or earlier in this process.
// The agent is told the database file so both sides use the same one.
bool startOnce(const QString &applicationFolder, const QString &databaseFile);
bool wasStarted();
// The local agent's port: 9001, or KANORO_AGENT_PORT when it names another
// (tests run side by side, each with an agent or stand-in of its own).
int localPort();
// "http://localhost:<port>/".
QString localUrl();
} // namespace AgentLauncher
