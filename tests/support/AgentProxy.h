#pragma once

#include "TinyHttpServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>

class AgentProcess;

// The real agent behind a recording proxy: every command the application
// sends is kept in `commands` and answered by the agent, unless
// `replyOverride` has a canned answer for it. Requests can be held with
// `holding` or `holdIf` and answered later, in any order, with forward().
// Point the application at url() (TempSettings::externalAgent).
class AgentProxy : public TinyHttpServer {
public:
    explicit AgentProxy(AgentProcess &agent);

    // The agent's answer to the command, as the proxy passes it on.
    QByteArray agentAnswer(const QJsonObject &command);
    // How long the proxy waits for the agent's answer: as long as the
    // application, which takes a late answer still, and past any test's own
    // limit. An answer a loaded machine holds back is passed on when it
    // comes, never replaced by an empty one, which no agent gives.
    static constexpr int kAgentWaitMs = 600000;
    // Records a held request's command and answers it with the agent's reply.
    void forward(const Request &request);
    // Forwards the requests at these indexes of `requests`, in this order,
    // waiting pauseMs after each.
    void answerHeld(const QList<int> &order, int pauseMs);

    // The recorded commands named cmd, whole.
    QList<QJsonObject> commandsNamed(const QString &cmd) const;
    // The first "data" entry of each recorded command named cmd.
    QList<QJsonObject> sent(const QString &cmd) const;

    // Lets every reply in flight arrive and every deferred deletion run: waits
    // until every request the application sent is answered, but those held
    // here, and then no request came for five rounds of 20 ms. Gives up after
    // `rounds` rounds (30 s by default, far beyond any answer's time on a
    // loaded machine), reached only when a request goes unanswered.
    void settle(int rounds = 1500);

    QList<QJsonObject> commands;
    // A non-null answer replaces the agent's.
    std::function<QByteArray(const QJsonObject &command)> replyOverride;

private:
    AgentProcess &m_agent;
};
