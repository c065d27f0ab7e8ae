#include "SLObject.h"

#include "AgentKey.h"
#include "AgentRecovery.h"
#include "AgentStartupCheck.h"
#include "AgentTrouble.h"
#include "PopupHandler.h"
#include "RecordReply.h"
#include "Settings.h"
#include "platform/AgentLauncher.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
int timeoutMs = 30000;
// A local agent started again takes a moment to open its port; the refused
// request is sent again at this pace until it has, or until the deadline.
constexpr int kRetryMs = 250;
constexpr int kRestartDeadlineMs = 15000;
// An agent that stops first answers every request it took, each within the
// program's wait, then ends: only then can another take its port. It is
// waited for this long.
constexpr int kStopWaitMs = 30000;
// Agents one request starts at most: one that ends at once is not started
// again and again.
constexpr int kMostStarts = 2;
// The question whether an agent still stops is answered at once.
constexpr int kStopQuestionMs = 5000;
SLObject::Failure deliveredFailure = SLObject::Failure::None;
int unanswered = 0;

// Commands answered from the database file; the agent's own information is not.
bool readsDatabase(const QString &command)
{
    return PopupHandler::onlyReads(command) && command != QLatin1String("getAgentinfo");
}

// A refusal that lasts until the agent opens the database, and ends by
// itself: another Kanoro's open of it, or the disk that holds it gone or
// taking no writes.
bool lastsUntilTheRecordsOpen(AgentStartupCheck::State refusal)
{
    return AgentRecovery::waitsOnAnotherAgent(refusal) || refusal == AgentStartupCheck::DatabaseLinkTargetMissing
        || refusal == AgentStartupCheck::DatabaseDiskReadOnly;
}

// An agent started again may refuse a request that read the key file just
// before it wrote its new key; such a request is sent again this often at most.
constexpr int kNewKeyResends = 3;

// The agent answers only requests with its key. Read for each request: an
// agent started again has written a new one.
QByteArray addAgentKey(QNetworkRequest &request)
{
    const QByteArray key = Settings::instance()->getAgentKey();
    if (!key.isEmpty())
        request.setRawHeader(AgentKey::kHeader, key);
    return key;
}
} // namespace

SLObject::SLObject(QObject *parent)
    : QObject(parent)
{
    m_bound.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, &SLObject::boundPassed);
}

SLObject::~SLObject()
{
    markAnswered();
}

int SLObject::transferTimeout()
{
    return timeoutMs;
}

void SLObject::setTransferTimeout(int msecs)
{
    timeoutMs = msecs;
}

SLObject::Failure SLObject::failureBeingDelivered()
{
    return deliveredFailure;
}

int SLObject::unansweredCount()
{
    return unanswered;
}

void SLObject::markAnswered()
{
    m_answered = true;
    m_bound.stop();
    if (m_counted) {
        m_counted = false;
        --unanswered;
    }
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
    m_command = command.value(QLatin1String("cmd")).toString();
    return post(QJsonDocument(command).toJson(QJsonDocument::Compact));
}

bool SLObject::sendJsonText(const QByteArray &command, const QString &cmd)
{
    const QString snd = senderAddresses();
    qDebug().noquote() << "\nhost address : " + snd;
    m_command = cmd;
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

    m_body = body;
    if (!m_counted) {
        m_counted = true;
        ++unanswered;
    }
    // Read as it stands: an address without a scheme fails rather than being
    // guessed into some other one.
    m_url = QUrl(Settings::instance()->getAgentUrl(), QUrl::TolerantMode);
    send();
    return m_reply && m_reply->error() == QNetworkReply::NoError;
}

void SLObject::send()
{
    m_reply = nullptr;
    if (!mayReachListener()) {
        // Delivered from the event loop, as an answer would be.
        QTimer::singleShot(0, this, &SLObject::notSent);
        return;
    }
    QNetworkRequest request(m_url);
    request.setRawHeader("User-Agent", "Kanoro v1.0");
    request.setRawHeader("X-Custom-User-Agent", "Kanoro v1.0");
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Content-Length", QByteArray::number(m_body.size()));
    m_sentKey = addAgentKey(request);

    m_bodySent = false;
    m_reply = m_manager.post(request, m_body);
    // The network layer reports body bytes as it takes them for the socket,
    // so this errs on the side of "may have arrived".
    QNetworkReply *reply = m_reply;
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this, reply](qint64 sent, qint64) {
        if (sent > 0 && reply == m_reply)
            m_bodySent = true;
    });
    if (!m_boundPassed)
        m_bound.start(timeoutMs);
}

void SLObject::boundPassed()
{
    if (m_answered)
        return;
    m_boundPassed = true;
    qDebug() << "agent has not answered within" << timeoutMs << "ms";
    if (m_endsAtBound) {
        // Given up here: what arrives later is not read.
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        if (reply)
            reply->abort();
        deliverFailure(Failure::NoAnswer);
        return;
    }
    // The user may go on; the request waits for its answer, which still
    // reaches the page that sent it.
    closeOverlay();
    {
        const UIBalloonAlertView::Answer said(m_command);
        PopupHandler::instance()->showNotAnsweredYet(m_command);
    }
    emit notAnsweredInTime();
}

void SLObject::deliver(QJsonObject *answer)
{
    // What the page says of this answer replaces what was said of the one
    // before: a refusal a retry has stored, or a wait now answered.
    const UIBalloonAlertView::Answer said(m_command);
    emit executeCmd(answer);
}

bool SLObject::isLocalAgent() const
{
    return m_url == QUrl(AgentLauncher::localUrl(), QUrl::TolerantMode);
}

bool SLObject::mayReachListener() const
{
    // The key, and the request, go only to a listener of our own account or
    // of the one the key file names: never to another account's program that
    // took the port (at 127.0.0.1, at any address, or at ::1). Where the
    // system lists nobody, the connection is tried: a refusal then says what
    // the tables may have left out.
    if (isLocalAgent()
        && AgentKey::listenerOn(AgentLauncher::localPort(), Settings::instance()->localAgentKeyFile())
            == AgentKey::Listener::Another) {
        qDebug() << "request not sent: another account listens on the agent's port";
        return false;
    }
    return true;
}

void SLObject::notSent()
{
    if (m_answered)
        return;
    AgentTrouble::instance()->set(AgentStartupCheck::OtherAccountOnPort);
    deliverFailure(Failure::PortTaken);
}

bool SLObject::mayStartAgentAgain() const
{
    // Only the agent this program starts on its own address; an external
    // one belongs to someone else.
    return Settings::instance()->shouldStartAgent() && isLocalAgent();
}

void SLObject::retryWhenAgentStarted()
{
    // Nothing is out while the agent starts: the bound counts from the next send.
    m_bound.stop();
    if (!m_restartClock.isValid()) {
        m_restartClock.start();
        m_launchesSeen = AgentLauncher::launches();
        m_portTakenSeen = AgentLauncher::portTakenEnds();
        qWarning() << "nobody listens at" << m_url.toString() << "- starting the agent again";
    }
    // An agent started since could not take its port (a connection still
    // holds it, say): told as the port taken, not as a service that stopped,
    // also where another request has started one more since.
    if (AgentLauncher::portTakenEnds() != m_portTakenSeen) {
        qWarning() << "the agent started again found its port taken";
        AgentTrouble::instance()->set(AgentStartupCheck::PortTaken);
        deliverFailure(Failure::PortTaken);
        return;
    }
    // Asked at each try: the agent started last may still be ending (it
    // answers what it took first), and only once it has gone is another
    // started in its place.
    if (!AgentLauncher::startAgain()) {
        deliverFailure(Failure::ServiceStopped);
        return;
    }
    if (AgentLauncher::launches() != m_launchesSeen) {
        m_launchesSeen = AgentLauncher::launches();
        m_startClock.start();
        ++m_starts;
    }
    // An agent started since has its time to open its port; one still
    // ending, the time its stop may take.
    const bool late = m_startClock.isValid()
        ? m_starts > kMostStarts || m_startClock.elapsed() + kRetryMs > kRestartDeadlineMs
        : m_restartClock.elapsed() + kRetryMs > kStopWaitMs;
    if (late) {
        qWarning() << "the agent did not start again";
        deliverFailure(Failure::ServiceStopped);
        return;
    }
    QTimer::singleShot(kRetryMs, this, &SLObject::send);
}

void SLObject::waitUntilStopped(const QJsonObject &answer)
{
    qWarning() << "the agent stops and did nothing of the request - it goes again once the agent has gone";
    m_bound.stop();
    m_stoppingAnswer = answer;
    m_stopClock.start();
    QTimer::singleShot(kRetryMs, this, &SLObject::askWhetherStopped);
}

void SLObject::askWhetherStopped()
{
    if (m_answered)
        return;
    if (!mayReachListener()) {
        notSent();
        return;
    }
    QNetworkRequest request(m_url);
    request.setRawHeader("Content-Type", "application/json");
    request.setTransferTimeout(kStopQuestionMs);
    addAgentKey(request);
    QNetworkReply *probe = m_manager.post(request, QByteArrayLiteral(R"({"ver":"1.0","cmd":"getAgentinfo"})"));
    connect(probe, &QNetworkReply::finished, this, [this, probe] { stopAsked(probe); });
}

void SLObject::stopAsked(QNetworkReply *probe)
{
    probe->deleteLater();
    if (m_answered)
        return;
    // Nobody listens: the agent has gone, and ours is started in its place.
    if (probe->error() == QNetworkReply::ConnectionRefusedError) {
        retryWhenAgentStarted();
        return;
    }
    const QString code = QJsonDocument::fromJson(probe->readAll())
                             .object()
                             .value(QLatin1String("return"))
                             .toObject()
                             .value(QLatin1String("code"))
                             .toString();
    const bool stopping = PopupHandler::storeStopOf(code) == PopupHandler::StoreStop::ServiceStopping;
    // Another agent answers (started by another member of the folder, say):
    // it takes the request, and a key it wrote anew is sent as any is.
    if (probe->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && !stopping) {
        send();
        return;
    }
    if (m_stopClock.elapsed() + kRetryMs > kStopWaitMs) {
        qWarning() << "the agent did not end its stop in time";
        markAnswered();
        deliver(&m_stoppingAnswer);
        closeOverlay();
        deleteLater();
        return;
    }
    QTimer::singleShot(kRetryMs, this, &SLObject::askWhetherStopped);
}

void SLObject::deliverFailure(Failure failure)
{
    markAnswered();
    // It lasts until Kanoro is started again: every action that meets it says so.
    if (failure == Failure::ServiceStopped)
        AgentTrouble::instance()->set(AgentStartupCheck::ServiceStopped);
    const Failure outer = deliveredFailure;
    deliveredFailure = failure;
    deliver(nullptr);
    deliveredFailure = outer;
    closeOverlay();
    deleteLater();
}

void SLObject::closeOverlay()
{
    // Our own overlay, never the newest: that may belong to an operation
    // started since, a reload this reply set off among them. An overlay that
    // went with its window leaves nothing to close.
    if (m_overlay && UIAlertView::liveOverlays().contains(m_overlay))
        m_overlay->onClose();
    m_overlay = nullptr;
}

void SLObject::on_finished_AgentRequest(QNetworkReply *reply)
{
    if (m_answered || reply != m_reply)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "agent request failed:" << reply->error() << reply->errorString();
        // Refused before any of it was sent: nobody listens, so the request
        // can be sent again without being stored twice.
        const bool nobodyListens = reply->error() == QNetworkReply::ConnectionRefusedError && !m_bodySent;
        if (nobodyListens && mayStartAgentAgain()) {
            reply->deleteLater();
            retryWhenAgentStarted();
            return;
        }
        // Our agent, started again meanwhile, wants the key it wrote after
        // this request read the old one. It refuses before reading a byte of
        // the body, so the request goes again with the new key.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 403 && mayStartAgentAgain() && m_newKeyResends < kNewKeyResends
            && Settings::instance()->getAgentKey() != m_sentKey) {
            ++m_newKeyResends;
            qWarning() << "the agent was started again with a new key - sending the request again";
            reply->deleteLater();
            send();
            return;
        }
        // Not while a failure already lasts: the refusal is no news then.
        if (status == 403 && mayStartAgentAgain() && !AgentTrouble::instance()->lasts()) {
            if (!m_keyRefusedClock.isValid())
                m_keyRefusedClock.start();
            if (m_keyRefusedClock.elapsed() + kRetryMs < AgentKey::kSettleMs) {
                qWarning() << "the agent refused the key - sending the request again once its key file is written";
                reply->deleteLater();
                m_bound.stop();
                QTimer::singleShot(kRetryMs, this, &SLObject::send);
                return;
            }
        }
        // An HTTP error status is the agent's own answer.
        const bool agentAnswered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        // On the local agent's port it lasts: our agent refuses every key
        // (it cannot publish its own), or another program holds the port.
        if (agentAnswered && isLocalAgent()) {
            const QString keyFile = Settings::instance()->localAgentKeyFile();
            const AgentStartupCheck::State state = status == 403
                ? AgentStartupCheck::refusalState(keyFile, AgentLauncher::localPort())
                : AgentStartupCheck::PortTaken;
            AgentTrouble::instance()->set(state, AgentStartupCheck::keyFileTrouble(keyFile, state));
            deliverFailure(Failure::PortTaken);
            return;
        }
        // A read that may have arrived changed nothing.
        if (m_bodySent && !agentAnswered && !PopupHandler::onlyReads(m_command))
            deliverFailure(Failure::MayHaveArrived);
        else if (m_restartClock.isValid() && !agentAnswered)
            deliverFailure(Failure::ServiceStopped);
        else
            deliverFailure(Failure::NoAnswer);
        return;
    }
    QByteArray body = reply->readAll();
    const int nul = body.indexOf('\0');
    if (nul >= 0)
        body.truncate(nul);
    QJsonObject answer = QJsonDocument::fromJson(body).object();
    const bool fromAgent = answer.value(QLatin1String("return")).isObject();
    const QJsonObject returned = answer.value(QLatin1String("return")).toObject();
    const QString code = returned.value(QLatin1String("code")).toString();
    // Once, so that an agent that stops again at the next try is told.
    if (fromAgent && PopupHandler::storeStopOf(code) == PopupHandler::StoreStop::ServiceStopping && mayStartAgentAgain()
        && !m_stopClock.isValid()) {
        reply->deleteLater();
        m_reply = nullptr;
        waitUntilStopped(answer);
        return;
    }
    markAnswered();
    if (!fromAgent && isLocalAgent()) {
        // Our agent always answers with its reply code: another program holds
        // its port, and what it says is no data.
        qDebug() << "answer from a program that is not the agent dropped";
        AgentTrouble::instance()->set(AgentStartupCheck::PortTaken);
        deliverFailure(Failure::PortTaken);
        return;
    }
    if (!fromAgent && AgentStartupCheck::lastState() == AgentStartupCheck::PortTaken) {
        qDebug() << "answer from a program that is not the agent dropped";
        deliver(nullptr);
    } else {
        AgentTrouble *trouble = AgentTrouble::instance();
        if (PopupHandler::storeStopOf(code) == PopupHandler::StoreStop::DatabaseLost) {
            // The agent stores nothing more until it is started again.
            trouble->set(AgentStartupCheck::DatabaseReplaced);
        } else if (trouble->state() == AgentStartupCheck::DatabaseReplaced) {
            // What it still reads comes from the file that was removed: no
            // page shows that as current data.
            if (readsDatabase(m_command))
                answer = QJsonObject { { QStringLiteral("return"),
                    QJsonObject { { QStringLiteral("code"), QLatin1String(PopupHandler::kDatabaseReplacedCode) } } } };
        } else if (lastsUntilTheRecordsOpen(AgentStartupCheck::refusalOf(returned))) {
            // Another Kanoro's data service still opens the database (after
            // a crash, it checks it), or the disk that holds it went away or
            // takes no writes: it lasts until ours opens it, which is
            // watched.
            AgentStartupCheck::FileTrouble named;
            trouble->set(AgentStartupCheck::refusalOf(returned, QString(), &named), named);
        } else if (RecordReply::loaded(&answer)) {
            // The agent answers again with what was asked: nothing lasts.
            trouble->set(AgentStartupCheck::Running);
        }
        deliver(&answer);
    }
    closeOverlay();
    deleteLater();
}
