/*
 * Commands reach the agent by two ways that share one list. The handler set in the constructor
 * answers at once, from a canned reply or from the agent; forward() answers a held request later,
 * from the agent alone. Both record the command before they ask the agent, and settle() counts
 * that list together with the requests to notice traffic.
 */
#include "AgentProxy.h"

#include "AgentProcess.h"
#include "AnswerWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

AgentProxy::AgentProxy(AgentProcess &agent)
    : m_agent(agent)
{
    handler = [this](const QJsonObject &command) {
        commands << command;
        if (replyOverride) {
            const QByteArray canned = replyOverride(command);
            // Only a null array means that there is no canned answer; an empty one that is not
            // null is sent as it is.
            if (!canned.isNull())
                return canned;
        }
        return agentAnswer(command);
    };
}

QByteArray AgentProxy::agentAnswer(const QJsonObject &command)
{
    return QJsonDocument(m_agent.command(command, kAgentWaitMs)).toJson(QJsonDocument::Compact);
}

void AgentProxy::forward(const Request &request)
{
    const QJsonObject command = request.command();
    commands << command;
    respond(request, 200, agentAnswer(command));
}

void AgentProxy::answerHeld(const QList<int> &order, int pauseMs)
{
    // forward() may see more requests come in; index the ones held now.
    const QList<Request> held = requests;
    for (int i : order) {
        forward(held.at(i));
        QTest::qWait(pauseMs);
    }
}

QList<QJsonObject> AgentProxy::commandsNamed(const QString &cmd) const
{
    QList<QJsonObject> named;
    for (const QJsonObject &c : commands) {
        if (c.value("cmd").toString() == cmd)
            named << c;
    }
    return named;
}

QList<QJsonObject> AgentProxy::sent(const QString &cmd) const
{
    QList<QJsonObject> data;
    // A command without "data" gives an empty object, so the result keeps one entry for each
    // command named.
    for (const QJsonObject &c : commandsNamed(cmd))
        data << c.value("data").toArray().at(0).toObject();
    return data;
}

void AgentProxy::settle(int rounds)
{
    waitForAnswers(
        rounds * 20, [this] { return heldCount(); }, [this] { return commands.size() + requests.size(); });
}
