#pragma once

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

class QNetworkReply;

// Whether the data service the application started answers as our agent does.
// Asked once at start-up: the agent may still be starting, so refused
// connections are retried until a deadline. Another program on the agent's
// port (one that answers otherwise) is told apart from no program at all.
class AgentStartupCheck : public QObject {
    Q_OBJECT

public:
    enum State { Checking, Running, PortTaken, ProgramMissing, NotStarted };
    Q_ENUM(State)

    AgentStartupCheck(const QString &url, bool programFound, QObject *parent = nullptr);

    // Sends the first probe; finished() follows once.
    void start(int deadlineMs = 15000);
    State state() const { return m_state; }
    // The verdict of the last check in this process, for replies that come
    // later: Checking until one has ended.
    static State lastState();

    // True when a reply to "getAgentinfo" is our agent's.
    static bool isAgentAnswer(const QByteArray &body);
    // The sentence that tells the user why the data service is not running;
    // empty while it runs or is still being checked.
    static QString message(State state, int port);
    static QString title();

signals:
    void finished(AgentStartupCheck::State state);

private:
    void probe();
    void answered(QNetworkReply *reply);
    void finish(State state);

    QString m_url;
    bool m_programFound;
    int m_deadlineMs = 0;
    QElapsedTimer m_clock;
    QNetworkAccessManager m_manager;
    State m_state = Checking;
};
