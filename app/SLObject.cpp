#include "SLObject.h"

#include "AgentKey.h"
#include "AgentStartupCheck.h"
#include "Settings.h"
#include "uikit/UIAlertView.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
int timeoutMs = 30000;

// The agent answers only requests with its key. Read for each request: an
// agent started again has written a new one.
void addAgentKey(QNetworkRequest &request)
{
    const QByteArray key = Settings::instance()->getAgentKey();
    if (!key.isEmpty())
        request.setRawHeader(AgentKey::kHeader, key);
}
} // namespace

SLObject::SLObject(QObject *parent)
    : QObject(parent)
{
}

SLObject::~SLObject() = default;

int SLObject::transferTimeout()
{
    return timeoutMs;
}

void SLObject::setTransferTimeout(int msecs)
{
    timeoutMs = msecs;
}

QString SLObject::senderAddresses()
{
    QStringList addresses;
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    for (const QHostAddress &address : all) {
        if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        addresses << address.toString();
    }
    return addresses.join(QLatin1Char('|'));
}

bool SLObject::sendJsonCmd(QJsonObject command)
{
    const QString snd = senderAddresses();
    qDebug().noquote() << "\nhost address : " + snd;
    command.insert(QStringLiteral("snd"), snd);
    return post(QJsonDocument(command).toJson(QJsonDocument::Compact));
}

bool SLObject::sendJsonText(const QByteArray &command)
{
    const QString snd = senderAddresses();
    qDebug().noquote() << "\nhost address : " + snd;
    QByteArray body = command.trimmed();
    if (body.endsWith('}')) {
        body.chop(1);
        if (body.trimmed() != "{")
            body += ',';
        body += "\"snd\":" + QJsonDocument(QJsonArray { snd }).toJson(QJsonDocument::Compact).mid(1);
        body.chop(1);
        body += '}';
    }
    return post(body);
}

bool SLObject::post(const QByteArray &body)
{
    m_overlay = new UIAlertView(3, QColor(Qt::red));
    m_overlay->showAlert();

    connect(
        &m_manager, &QNetworkAccessManager::finished, this, &SLObject::on_finished_AgentRequest, Qt::UniqueConnection);

    // Read as it stands: an address without a scheme fails rather than being
    // guessed into some other one.
    QNetworkRequest request(QUrl(Settings::instance()->getAgentUrl(), QUrl::TolerantMode));
    request.setRawHeader("User-Agent", "Kanoro v1.0");
    request.setRawHeader("X-Custom-User-Agent", "Kanoro v1.0");
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Content-Length", QByteArray::number(body.size()));
    addAgentKey(request);
    // Without it a hung agent would keep the overlay up for good.
    request.setTransferTimeout(timeoutMs);

    QNetworkReply *reply = m_manager.post(request, body);
    return reply->error() == QNetworkReply::NoError;
}

void SLObject::on_finished_AgentRequest(QNetworkReply *reply)
{
    if (m_answered)
        return;
    m_answered = true;
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "agent request failed:" << reply->error() << reply->errorString();
        emit executeCmd(nullptr);
    } else {
        QByteArray body = reply->readAll();
        const int nul = body.indexOf('\0');
        if (nul >= 0)
            body.truncate(nul);
        QJsonObject answer = QJsonDocument::fromJson(body).object();
        if (AgentStartupCheck::lastState() == AgentStartupCheck::PortTaken
            && !answer.value(QLatin1String("return")).isObject()) {
            // Another program holds the agent's port: what it says is no data.
            qDebug() << "answer from a program that is not the agent dropped";
            emit executeCmd(nullptr);
        } else {
            emit executeCmd(&answer);
        }
    }
    // Our own overlay, never the newest: that may belong to an operation
    // started since, a reload this reply set off among them. An overlay that
    // went with its window leaves nothing to close.
    if (m_overlay && UIAlertView::liveOverlays().contains(m_overlay))
        m_overlay->onClose();
    deleteLater();
}
