#include "AgentStartupCheck.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {
AgentStartupCheck::State lastVerdict = AgentStartupCheck::Checking;
constexpr int kRetryMs = 250;
constexpr int kProbeTimeoutMs = 4000;
} // namespace

AgentStartupCheck::AgentStartupCheck(const QString &url, bool programFound, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_programFound(programFound)
{
    connect(&m_manager, &QNetworkAccessManager::finished, this, &AgentStartupCheck::answered);
}

void AgentStartupCheck::start(int deadlineMs)
{
    m_deadlineMs = deadlineMs;
    m_state = Checking;
    m_clock.start();
    probe();
}

AgentStartupCheck::State AgentStartupCheck::lastState()
{
    return lastVerdict;
}

void AgentStartupCheck::probe()
{
    QNetworkRequest request(QUrl(m_url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(kProbeTimeoutMs);
    m_manager.post(request, QByteArrayLiteral(R"({"ver":"1.0","cmd":"getAgentinfo"})"));
}

bool AgentStartupCheck::isAgentAnswer(const QByteArray &body)
{
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    return answer.value(QLatin1String("return")).isObject()
        && answer.value(QLatin1String("agent")).toObject().value(QLatin1String("dbpath")).isString();
}

void AgentStartupCheck::answered(QNetworkReply *reply)
{
    reply->deleteLater();
    if (m_state != Checking)
        return;
    const QNetworkReply::NetworkError error = reply->error();
    const bool httpAnswer = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (error == QNetworkReply::NoError && isAgentAnswer(reply->readAll())) {
        finish(Running);
        return;
    }
    if (httpAnswer) {
        // Something answers HTTP on the agent's port, and it is not our agent.
        finish(PortTaken);
        return;
    }
    const bool nobodyListens = error == QNetworkReply::ConnectionRefusedError;
    if (nobodyListens && !m_programFound) {
        finish(ProgramMissing);
        return;
    }
    if (m_clock.elapsed() + kRetryMs >= m_deadlineMs) {
        // Connections that were taken but never answered: a program that is
        // not our agent holds the port.
        finish(nobodyListens ? NotStarted : PortTaken);
        return;
    }
    QTimer::singleShot(kRetryMs, this, &AgentStartupCheck::probe);
}

void AgentStartupCheck::finish(State state)
{
    m_state = state;
    lastVerdict = state;
    qDebug() << "data service" << state << message(state, QUrl(m_url).port());
    emit finished(state);
}

QString AgentStartupCheck::title()
{
    return QCoreApplication::translate("AgentStartupCheck", "AGENT_NOT_RUNNING_TITLE");
}

QString AgentStartupCheck::message(State state, int port)
{
    switch (state) {
    case PortTaken:
        return QCoreApplication::translate("AgentStartupCheck", "AGENT_NOT_RUNNING_PORT_TAKEN").arg(port);
    case ProgramMissing:
        return QCoreApplication::translate("AgentStartupCheck", "AGENT_NOT_RUNNING_PROGRAM_MISSING");
    case NotStarted:
        return QCoreApplication::translate("AgentStartupCheck", "AGENT_NOT_RUNNING_NOT_STARTED");
    case Checking:
    case Running:
        break;
    }
    return QString();
}
