#pragma once

#include <QString>

// Starts the local data agent "kanoro_agent" from the application folder, by
// absolute path, in a session of its own, at most once per process unless it
// is lost. The agent is stopped by its own "exitKanoro" command, not by us.
namespace AgentLauncher {
// True when the agent was started now or earlier in this process.
// The agent is told the database file so both sides use the same one.
bool startOnce(const QString &applicationFolder, const QString &databaseFile);
bool wasStarted();
// Starts the agent again as startOnce did, after it was found gone while the
// program runs. While the agent started last still runs (it may be opening
// its port) nothing more is started, so requests that find the agent gone
// together start one agent. False when there is nothing to start or it cannot
// be started.
bool startAgain();
// Whether the agent started last has ended because its port was held (its
// exit status 3): by another program, or by a connection that used the port
// as its own end and stays in TIME-WAIT for a minute after it closed.
bool agentFoundPortTaken();
// Whether the agent started last from this process still runs.
bool agentRuns();
// How many agents this process has started so far: a caller that waits for
// one to take the port tells by it whether one was started since it began.
int launches();
// How many of them ended because their port was held: a caller that waits
// for one to take the port tells by it whether one started since found it
// held, whatever was started after that one.
int portTakenEnds();
// The program is ending and has asked its agent to exit: nothing is started
// again after this.
void noMoreStarts();
// The local agent's port: 9001, or KANORO_AGENT_PORT when it names another
// (tests run side by side, each with an agent or stand-in of its own).
int localPort();
// "http://127.0.0.1:<port>/": the address the agent always holds. The name
// "localhost" may also lead to ::1, where another account could listen.
QString localUrl();
// Whether the address names the local agent ("localhost", 127.0.0.1 or
// [::1] with the local port), as a settings file of an earlier version or a
// hand-edited one may.
bool isLocalUrl(const QString &url);
} // namespace AgentLauncher
