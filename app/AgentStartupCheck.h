#pragma once

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <functional>

class QNetworkReply;
class QNetworkRequest;

// Whether the data service the application started answers as our agent does,
// and can use its database. Asked once at start-up: the agent may still be
// starting, so refused connections are retried until a deadline. Another
// program on the agent's port (one that answers otherwise) is told apart from
// no program at all, and so is an agent that refuses our key (another user's,
// or one serving another data folder); a database file the agent cannot open
// is told apart from an empty one.
class AgentStartupCheck : public QObject {
    Q_OBJECT

public:
    enum State {
        Checking,
        Running,
        PortTaken,
        KeyRefused,
        ProgramMissing,
        NotStarted,
        DatabaseNotCreated,
        DatabaseNoAccess,
        DatabaseDamaged
    };
    Q_ENUM(State)

    AgentStartupCheck(const QString &url, bool programFound, QObject *parent = nullptr);

    // Where the key the agent asks for comes from, read afresh for each
    // probe: our agent writes a new one when it starts. None: no key is sent.
    void setKeySource(std::function<QByteArray()> source) { m_keySource = std::move(source); }

    // Sends the first probe; finished() follows once.
    void start(int deadlineMs = 15000);
    State state() const { return m_state; }
    // The database file our agent named; empty until it answered.
    QString databaseFile() const { return m_databaseFile; }
    // The verdict of the last check in this process, for replies that come
    // later: Checking until one has ended.
    static State lastState();

    // True when a reply to "getAgentinfo" is our agent's.
    static bool isAgentAnswer(const QByteArray &body);
    // Why the agent could not open its database file, read from the file and
    // its folder as they stand.
    static State databaseState(const QString &databaseFile);

    // The sentence that tells the user why the data service is not running or
    // cannot use its database, and what to do; empty while it runs or is
    // still being checked.
    static QString message(State state, int port, const QString &databaseFile = QString());
    static QString title(State state);

signals:
    void finished(AgentStartupCheck::State state);

private:
    void probe();
    void askDatabase();
    void answered(QNetworkReply *reply);
    void databaseAnswered(QNetworkReply *reply);
    void finish(State state);
    QNetworkRequest request(int timeoutMs);

    QString m_url;
    std::function<QByteArray()> m_keySource;
    // The key the last probe carried.
    QByteArray m_sentKey;
    bool m_programFound;
    QString m_databaseFile;
    bool m_askedDatabase = false;
    int m_deadlineMs = 0;
    QElapsedTimer m_clock;
    QNetworkAccessManager m_manager;
    State m_state = Checking;
};
