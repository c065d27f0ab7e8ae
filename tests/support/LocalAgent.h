#pragma once

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// The application's own local agent, started the way the program starts it
// (AgentLauncher, from the program folder, on the local port) so that the
// application may also start it again. The program folder is a temporary one
// whose "kanoro_agent" writes down its process id and runs the real agent.
// The launcher starts once per process: begin() comes before the first
// Settings object, and the local port (KANORO_AGENT_PORT) is this test's own.
class LocalAgent {
public:
    LocalAgent();
    ~LocalAgent();
    LocalAgent(const LocalAgent &) = delete;
    LocalAgent &operator=(const LocalAgent &) = delete;

    // Picks the port, starts the agent on databaseFile and waits until it
    // answers.
    bool begin(const QString &databaseFile);
    // The same on kanoro.sqlite in the data folder the settings name, made
    // first where it is missing.
    bool beginInDataFolder();
    // Waits until an agent answers on the local port.
    bool waitUntilAnswering(int ms = 15000) const;
    QUrl url() const;
    // Sends a command to the agent directly, as the program would, and
    // returns its answer (empty when there is none).
    QJsonObject command(const QString &cmd, const QJsonObject &params) const;
    // The process id of the agent started last (0 before any).
    qint64 pid() const;
    // How many agents were started so far.
    int starts() const;
    // SIGKILL, as a crash would; waits until the port is free.
    void kill();
    // SIGTERM, as a log-out or another program sends it: the agent stops
    // in its own time.
    void terminate();
    // SIGSTOP and SIGCONT: the agent holds every request, then goes on.
    void pause();
    void resume();
    // Whether a further start of the agent can succeed.
    void setStartable(bool startable);
    // Asks the running agent to exit.
    void stop();

private:
    QString program() const;
    // The key the agent started last wrote beside its database.
    QByteArray key() const;
    QTemporaryDir m_dir;
    QString m_databaseFile;
    int m_port = 0;
};
