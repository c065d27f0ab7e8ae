#include "AgentProcess.h"

#include "TestPaths.h"
#include "app/SLObject.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
// Exit status of an agent that found its port taken.
const int kPortTaken = 3;

// A process whose writes beyond a file size fail as on a full disk, instead
// of the signal that would end it, and with a umask of its own.
class LimitedProcess : public QProcess {
public:
    LimitedProcess(qint64 limit, int mask)
        : m_limit(limit)
        , m_mask(mask)
    {
    }

protected:
    void setupChildProcess() override
    {
        if (m_mask >= 0)
            ::umask(mode_t(m_mask));
        if (m_limit <= 0)
            return;
        ::signal(SIGXFSZ, SIG_IGN); // kept across exec
        const rlimit r { rlim_t(m_limit), rlim_t(m_limit) };
        ::setrlimit(RLIMIT_FSIZE, &r);
    }

private:
    qint64 m_limit;
    int m_mask;
};
} // namespace

AgentProcess::AgentProcess() = default;

AgentProcess::~AgentProcess()
{
    if (isRunning())
        stop();
}

int AgentProcess::freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

int AgentProcess::quietPort()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int port = 20000 + int(QRandomGenerator::global()->bounded(12000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, quint16(port)))
            return port;
    }
    return freePort();
}

int AgentProcess::appAnswerMs()
{
    return SLObject::transferTimeout() + 10000;
}

QString AgentProcess::folder() const
{
    return m_dir ? m_dir->path() : QString();
}

bool AgentProcess::start(const QString &dbPath, const QStringList &extraArgs)
{
    if (!m_dir) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid())
            return false;
    }
    m_dbPath = dbPath.isEmpty() ? QDir(m_dir->path()).filePath(QStringLiteral("kanoro.sqlite")) : dbPath;
    // The port may be taken between asking and binding: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort();
        m_process = std::make_unique<LimitedProcess>(m_fileSizeLimit, m_umask);
        m_process->setWorkingDirectory(m_dir->path());
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->start(TestPaths::binary(QStringLiteral("kanoro_agent")),
            QStringList { QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--db"), m_dbPath }
                + extraArgs);
        if (!m_process->waitForStarted(5000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            if (m_process->state() == QProcess::NotRunning)
                break;
            const RawReply r = post(QByteArrayLiteral("{\"ver\":\"1.0\",\"cmd\":\"getAgentinfo\"}"), 500);
            if (r.ok)
                return true;
            QThread::msleep(20);
        }
        if (m_process->state() == QProcess::NotRunning && m_process->exitCode() == kPortTaken)
            continue;
        kill();
        return false;
    }
    return false;
}

void AgentProcess::stop()
{
    if (!isRunning())
        return;
    post(QByteArrayLiteral("{\"ver\":\"1.0\",\"cmd\":\"exitKanoro\"}"), 2000);
    if (!m_process->waitForFinished(3000))
        kill();
}

void AgentProcess::kill()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process->processId()), SIGKILL);
        m_process->waitForFinished(5000);
    }
}

bool AgentProcess::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

QUrl AgentProcess::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

AgentProcess::RawReply AgentProcess::post(const QByteArray &body, int timeoutMs)
{
    return postTo(url(), body, timeoutMs);
}

AgentProcess::RawReply AgentProcess::postTo(const QUrl &url, const QByteArray &body, int timeoutMs)
{
    RawReply result;
    QNetworkAccessManager manager;
    // The headers the application's own client sends.
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "Kanoro v1.0");
    request.setRawHeader("X-Custom-User-Agent", "Kanoro v1.0");
    request.setRawHeader("Content-Type", "application/json");
    QNetworkReply *reply = manager.post(request, body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    if (reply->isFinished()) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.ok = reply->error() == QNetworkReply::NoError;
    } else {
        reply->abort();
    }
    delete reply;
    return result;
}

QByteArray AgentProcess::requestBytes(const QByteArray &body, const QByteArray &headers) const
{
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port)
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + headers
        + "Connection: close\r\n\r\n" + body;
}

QByteArray AgentProcess::exchange(const QByteArray &bytes, int timeoutMs, const QHostAddress &address)
{
    QTcpSocket socket;
    socket.connectToHost(address, quint16(m_port));
    if (!socket.waitForConnected(timeoutMs))
        return QByteArray();
    socket.write(bytes);
    QElapsedTimer clock;
    clock.start();
    QByteArray answer;
    while (clock.elapsed() < timeoutMs && socket.state() == QAbstractSocket::ConnectedState) {
        if (socket.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - clock.elapsed()))))
            answer += socket.readAll();
    }
    answer += socket.readAll();
    return answer;
}

QJsonObject AgentProcess::replyOf(const QByteArray &answer)
{
    const int end = answer.indexOf("\r\n\r\n");
    return end < 0 ? QJsonObject() : QJsonDocument::fromJson(answer.mid(end + 4)).object();
}

QJsonObject AgentProcess::command(const QJsonObject &request, int timeoutMs)
{
    const RawReply r = post(QJsonDocument(request).toJson(QJsonDocument::Compact), timeoutMs);
    if (!r.ok)
        return QJsonObject();
    return QJsonDocument::fromJson(r.body).object();
}

QJsonObject AgentProcess::command(const QString &cmd, const QJsonObject &params, int timeoutMs)
{
    return command(QJsonObject { { QStringLiteral("ver"), QStringLiteral("1.0") }, { QStringLiteral("cmd"), cmd },
                       { QStringLiteral("data"), QJsonArray { params } } },
        timeoutMs);
}

QString AgentProcess::code(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("return"))
        .toObject()
        .value(QStringLiteral("code"))
        .toString(QStringLiteral("<no code>"));
}
