#include "AgentStartupCheck.h"

#include "AgentKey.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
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
// The agent opens and checks its database at the first data command, which
// takes a while on a large file.
constexpr int kDatabaseTimeoutMs = 30000;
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
    m_askedDatabase = false;
    m_databaseFile.clear();
    m_clock.start();
    probe();
}

AgentStartupCheck::State AgentStartupCheck::lastState()
{
    return lastVerdict;
}

QNetworkRequest AgentStartupCheck::request(int timeoutMs)
{
    QNetworkRequest request(QUrl(m_url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(timeoutMs);
    m_sentKey = m_keySource ? m_keySource() : QByteArray();
    if (!m_sentKey.isEmpty())
        request.setRawHeader(AgentKey::kHeader, m_sentKey);
    return request;
}

void AgentStartupCheck::probe()
{
    m_manager.post(request(kProbeTimeoutMs), QByteArrayLiteral(R"({"ver":"1.0","cmd":"getAgentinfo"})"));
}

void AgentStartupCheck::askDatabase()
{
    m_askedDatabase = true;
    m_manager.post(request(kDatabaseTimeoutMs), QByteArrayLiteral(R"({"ver":"1.0","cmd":"getOwnerslist","data":[]})"));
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
    if (m_askedDatabase) {
        databaseAnswered(reply);
        return;
    }
    const QNetworkReply::NetworkError error = reply->error();
    const bool httpAnswer = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const QByteArray body = reply->readAll();
    if (error == QNetworkReply::NoError && isAgentAnswer(body)) {
        m_databaseFile = QJsonDocument::fromJson(body)
                             .object()
                             .value(QLatin1String("agent"))
                             .toObject()
                             .value(QLatin1String("dbpath"))
                             .toString();
        // Our agent runs; the owner list shows whether it can use the file.
        askDatabase();
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 403 && QJsonDocument::fromJson(body).object().value(QLatin1String("return")).isObject()) {
        // An agent that wants another key. Ours may have written its new key
        // only after this probe read the old one: ask again with that.
        if (m_keySource && m_keySource() != m_sentKey && m_clock.elapsed() + kRetryMs < m_deadlineMs) {
            QTimer::singleShot(0, this, &AgentStartupCheck::probe);
            return;
        }
        finish(KeyRefused);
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

void AgentStartupCheck::databaseAnswered(QNetworkReply *reply)
{
    const QString code = QJsonDocument::fromJson(reply->readAll())
                             .object()
                             .value(QLatin1String("return"))
                             .toObject()
                             .value(QLatin1String("code"))
                             .toString();
    // Only the agent's word that it cannot open the file counts: no answer in
    // time says nothing about the file, and the views report it themselves.
    if (reply->error() != QNetworkReply::NoError || !code.contains(QLatin1String("db001"))) {
        finish(Running);
        return;
    }
    finish(databaseState(m_databaseFile));
}

AgentStartupCheck::State AgentStartupCheck::databaseState(const QString &databaseFile)
{
    const QFileInfo file(databaseFile);
    if (!file.exists())
        return DatabaseNotCreated;
    // SQLite also writes its side files beside the database.
    if (!file.isReadable() || !file.isWritable() || !QFileInfo(file.absolutePath()).isWritable())
        return DatabaseNoAccess;
    return DatabaseDamaged;
}

void AgentStartupCheck::finish(State state)
{
    m_state = state;
    lastVerdict = state;
    qDebug() << "data service" << state << message(state, QUrl(m_url).port(), m_databaseFile);
    emit finished(state);
}

QString AgentStartupCheck::title(State state)
{
    switch (state) {
    case DatabaseNotCreated:
    case DatabaseNoAccess:
    case DatabaseDamaged:
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_NOT_OPENED_TITLE");
    default:
        return QCoreApplication::translate("AgentStartupCheck", "AGENT_NOT_RUNNING_TITLE");
    }
}

QString AgentStartupCheck::message(State state, int port, const QString &databaseFile)
{
    const QString file = QDir::toNativeSeparators(databaseFile);
    switch (state) {
    case DatabaseNotCreated:
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_NOT_CREATED").arg(file);
    case DatabaseNoAccess:
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_NO_ACCESS").arg(file);
    case DatabaseDamaged:
        return QCoreApplication::translate("AgentStartupCheck", "DATABASE_DAMAGED").arg(file);
    case PortTaken:
        return QCoreApplication::translate("AgentStartupCheck", "AGENT_NOT_RUNNING_PORT_TAKEN").arg(port);
    case KeyRefused:
        return QCoreApplication::translate("AgentStartupCheck", "AGENT_KEY_REFUSED").arg(port);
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
