/*
 * Runs a real agent as a child process and talks to it over HTTP, through Qt's network classes or
 * as raw bytes on a socket. start() launches the child with the settings made beforehand and polls
 * until it answers; only then does it record the key file in AgentKeyFiles, where key() and
 * postTo() look it up by port. A setting changed later reaches only the next agent started. stop()
 * asks by command and falls back to kill().
 */
#include "AgentProcess.h"

#include "AgentKeyFiles.h"
#include "OtherAccount.h"
#include "TestPaths.h"
#include "app/AgentKey.h"
#include "app/SLObject.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Exit status of an agent that found its port taken.
const int kPortTaken = 3;

// A process whose writes beyond a file size fail as on a full disk, instead
// of the signal that would end it, and with a umask of its own.
class LimitedProcess : public QProcess {
public:
    LimitedProcess(
        qint64 limit, int mask, long long uid = -1, long long gid = -1, long long memberOf = -1, bool ownGroup = false)
        : m_limit(limit)
        , m_mask(mask)
        , m_uid(uid)
        , m_gid(gid)
        , m_memberOf(memberOf)
        , m_ownGroup(ownGroup)
    {
    }

protected:
    // Runs in the child between fork and exec, so the group, umask, account and limit change for
    // the agent and not for the test process.
    void setupChildProcess() override
    {
        if (m_ownGroup)
            ::setpgid(0, 0);
        if (m_mask >= 0)
            ::umask(mode_t(m_mask));
        takeOtherAccount(m_uid, m_gid, m_memberOf);
        if (m_limit <= 0)
            return;
        ::signal(SIGXFSZ, SIG_IGN); // kept across exec
        // Soft and hard limit are both lowered, so an unprivileged agent cannot raise them again.
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG.
        const rlimit r { rlim_t(m_limit), rlim_t(m_limit) };
        ::setrlimit(RLIMIT_FSIZE, &r);
    }

private:
    qint64 m_limit;
    int m_mask;
    long long m_uid;
    long long m_gid;
    long long m_memberOf;
    bool m_ownGroup;
};
} // namespace

AgentProcess::AgentProcess() = default;

AgentProcess::~AgentProcess()
{
    if (isRunning())
        stop();
    // Must follow stop(): its exit request takes the key from the entry this removes.
    forgetKey();
}

// Matches the entry by both m_port and m_dbPath, so it has to run before either gets a new value.
// Port 0 means no start has chosen one yet.
void AgentProcess::forgetKey()
{
    if (m_port)
        AgentKeyFiles::forget(m_port, AgentKey::fileBeside(m_dbPath));
}

QByteArray AgentProcess::key() const
{
    return keyFor(url());
}

namespace {
QByteArray keyHeaderOf(const QByteArray &key)
{
    // Without a key there is no header line at all, rather than one with an empty value.
    return key.isEmpty() ? QByteArray() : QByteArray(AgentKey::kHeader) + ": " + key + "\r\n";
}
} // namespace

QByteArray AgentProcess::keyHeader() const
{
    return keyHeaderOf(key());
}

QByteArray AgentProcess::keyFor(const QUrl &url)
{
    const QString file = AgentKeyFiles::of(url.port());
    return file.isEmpty() ? QByteArray() : AgentKey::read(file, url.port());
}

QByteArray AgentProcess::keyIn(const QString &folder, int port)
{
    return AgentKey::read(AgentKey::fileIn(folder), port);
}

int AgentProcess::freePort()
{
    // Port 0 lets the system choose. The probe closes on return, so another program may take the
    // port before the caller binds it; start() retries for that reason. 0 is returned when
    // listening fails.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

int AgentProcess::quietPort()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        // bounded(12000) gives 0 to 11999, so the port lies between 20000 and 31999, under Linux's
        // default ephemeral range, which begins at 32768. After 100 taken ports the fallback does
        // come from the system's range.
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
    // The folder is made once and kept, so a second start() with no path opens the same database
    // again.
    if (!m_dir) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid())
            return false;
    }
    // Comes before m_dbPath changes, as the entry of the previous run is found by its old path.
    forgetKey();
    m_dbPath = dbPath.isEmpty() ? QDir(m_dir->path()).filePath(QStringLiteral("kanoro.sqlite")) : dbPath;
    // The port may be taken between asking and binding: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        forgetKey();
        m_port = m_fixedPort ? m_fixedPort : freePort();
        // Replacing the pointer destroys the previous QProcess, which kills an agent still running
        // and waits for its end.
        m_process = std::make_unique<LimitedProcess>(m_fileSizeLimit, m_umask, m_uid, m_gid, m_memberOf, m_ownGroup);
        m_process->setWorkingDirectory(m_dir->path());
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (m_oneArena)
            environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
        // Inserted last, so a test's own variables win over inherited ones and over the arena
        // setting.
        environment.insert(m_environment);
        m_process->setProcessEnvironment(environment);
        m_process->start(TestPaths::binary(QStringLiteral("kanoro_agent")),
            QStringList { QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--db"), m_dbPath }
                + extraArgs);
        if (!m_process->waitForStarted(5000))
            return false;
        // Until it answers: a loaded machine may take many seconds to start
        // it and make its database, and as long for its first answer.
        QElapsedTimer clock;
        clock.start();
        // The time is checked only between requests, so one begun just before 30 s can add its own
        // 5 s.
        while (clock.elapsed() < 30000) {
            // Qt notices the child's end while events are processed, which the event loop in
            // postTo() does on each round.
            if (m_process->state() == QProcess::NotRunning)
                break;
            // Its own key, read afresh: the agent writes it once it holds the
            // port, and another agent there must not count as this one.
            const QByteArray key = AgentKey::read(AgentKey::fileBeside(m_dbPath), m_port);
            // A null key would make postTo() look the port up in AgentKeyFiles, perhaps finding
            // another agent's key. The empty but non-null array sends none.
            const RawReply r = postTo(url(), QByteArrayLiteral("{\"ver\":\"1.0\",\"cmd\":\"getAgentinfo\"}"), 5000,
                key.isNull() ? QByteArray("") : key);
            if (r.ok || (m_readyWhenRefusing && r.status == 403)) {
                AgentKeyFiles::remember(m_port, AgentKey::fileBeside(m_dbPath));
                return true;
            }
            QThread::msleep(20);
        }
        // Only a port chosen here is worth another attempt; a fixed one would be the same again.
        // Any other early exit, or silence for the whole wait, fails the start.
        if (m_process->state() == QProcess::NotRunning && m_process->exitCode() == kPortTaken && !m_fixedPort)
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
    // The result is ignored, since only the process ending counts. The limits add up to about 10 s
    // at worst: 2 s for the request, 3 s for the exit, 5 s after SIGKILL.
    post(QByteArrayLiteral("{\"ver\":\"1.0\",\"cmd\":\"exitKanoro\"}"), 2000);
    if (!waitForEnd(3000))
        kill();
}

void AgentProcess::kill()
{
    if (!m_process)
        return;
    // processId() is 0 once the process has ended, and kill(0, SIGKILL) would hit the test's own
    // process group.
    if (m_process->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process->processId()), SIGKILL);
        m_process->waitForFinished(5000);
    }
}

bool AgentProcess::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

QString AgentProcess::endState() const
{
    if (!m_process)
        return QStringLiteral("not started");
    if (isRunning())
        return QStringLiteral("running");
    // Qt gives the signal as the exit code of a process a signal ended.
    return m_process->exitStatus() == QProcess::CrashExit
        ? QStringLiteral("ended by signal %1").arg(m_process->exitCode())
        : QStringLiteral("exited with status %1").arg(m_process->exitCode());
}

bool AgentProcess::waitForEnd(int timeoutMs)
{
    // The state is tested first because waitForFinished() returns false for a process that has
    // already ended.
    return m_process && (m_process->state() == QProcess::NotRunning || m_process->waitForFinished(timeoutMs));
}

QUrl AgentProcess::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

AgentProcess::RawReply AgentProcess::post(const QByteArray &body, int timeoutMs)
{
    return postTo(url(), body, timeoutMs);
}

AgentProcess::RawReply AgentProcess::postTo(
    const QUrl &url, const QByteArray &body, int timeoutMs, const QByteArray &key)
{
    RawReply result;
    QNetworkAccessManager manager;
    // The headers the application's own client sends.
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "Kanoro v1.0");
    request.setRawHeader("X-Custom-User-Agent", "Kanoro v1.0");
    request.setRawHeader("Content-Type", "application/json");
    // Null and empty differ here: null asks for the remembered key, empty means send none.
    const QByteArray sentKey = key.isNull() ? keyFor(url) : key;
    if (!sentKey.isEmpty())
        request.setRawHeader(AgentKey::kHeader, sentKey);
    QNetworkReply *reply = manager.post(request, body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A reply that has already finished would not signal again, and the loop would sit until the
    // timer fired.
    if (!reply->isFinished())
        loop.exec();
    if (reply->isFinished()) {
        // Qt reports HTTP statuses such as 403 as errors, so ok is false there while status and
        // body are still filled in; start() relies on that. After a time-out the result keeps its
        // defaults, with status 0.
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.ok = reply->error() == QNetworkReply::NoError;
    } else {
        reply->abort();
    }
    delete reply;
    return result;
}

QByteArray AgentProcess::requestBytes(const QByteArray &body, const QByteArray &headers, bool close) const
{
    return requestBytesFor(m_port, key(), body, headers, close);
}

QByteArray AgentProcess::requestBytesFor(
    int port, const QByteArray &key, const QByteArray &body, const QByteArray &headers, bool close)
{
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n"
        + keyHeaderOf(key) + headers + (close ? "Connection: close\r\n" : "") + "\r\n" + body;
}

QByteArray AgentProcess::readAnswer(QTcpSocket &socket, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray answer;
    // True once head and body are both complete. For "HTTP/1.1 200 OK", "Content-Length: 2" and
    // body "{}", head is 34, so 34 + 4 + 2 = 40 bytes are needed. left(head + 2) keeps the CRLF
    // that the pattern needs after a last header. Without a Content-Length it stays false, and
    // reading goes on until close or time-out.
    auto whole = [&answer] {
        const int head = answer.indexOf("\r\n\r\n");
        if (head < 0)
            return false;
        const QRegularExpressionMatch length = QRegularExpression(
            QStringLiteral("\r\nContent-Length: *(\\d+)\r\n"), QRegularExpression::CaseInsensitiveOption)
                                                   .match(QString::fromLatin1(answer.left(head + 2)));
        return length.hasMatch() && answer.size() >= head + 4 + length.captured(1).toInt();
    };
    while (!whole() && clock.elapsed() < timeoutMs) {
        // Bytes already buffered are taken before waiting, because waitForReadyRead() waits for
        // new ones.
        answer += socket.readAll();
        if (whole() || socket.state() != QAbstractSocket::ConnectedState)
            break;
        // At least 1 ms, as Qt takes -1 to mean waiting without limit and the time may run out
        // just before this call.
        socket.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - clock.elapsed())));
    }
    return answer + socket.readAll();
}

QByteArray AgentProcess::exchange(const QByteArray &bytes, int timeoutMs, const QHostAddress &address)
{
    QTcpSocket socket;
    socket.connectToHost(address, quint16(m_port));
    if (!socket.waitForConnected(timeoutMs))
        return QByteArray();
    socket.write(bytes);
    // The clock starts after connecting, which has the same limit of its own, so a call can last
    // about twice timeoutMs.
    QElapsedTimer clock;
    clock.start();
    QByteArray answer;
    // Content-Length is not looked at, so a connection the agent keeps open costs the full time;
    // readAnswer() suits those.
    while (clock.elapsed() < timeoutMs && socket.state() == QAbstractSocket::ConnectedState) {
        if (socket.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - clock.elapsed()))))
            answer += socket.readAll();
    }
    // Fetches what arrived together with the close, when the loop ends without reading it.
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
    // An HTTP error also gives an empty object, even if it had a JSON body; post() shows the
    // status and body.
    if (!r.ok)
        return QJsonObject();
    return QJsonDocument::fromJson(r.body).object();
}

QJsonObject AgentProcess::command(const QString &cmd, const QJsonObject &params, int timeoutMs)
{
    // params becomes the single element of an array, so a call without params sends "data":[{}].
    return command(QJsonObject { { QStringLiteral("ver"), QStringLiteral("1.0") }, { QStringLiteral("cmd"), cmd },
                       { QStringLiteral("data"), QJsonArray { params } } },
        timeoutMs);
}

QString AgentProcess::code(const QJsonObject &reply)
{
    // A missing "return", a missing "code" and a code that is not a string all give "<no code>",
    // so a comparison fails with a readable value.
    return reply.value(QStringLiteral("return"))
        .toObject()
        .value(QStringLiteral("code"))
        .toString(QStringLiteral("<no code>"));
}
