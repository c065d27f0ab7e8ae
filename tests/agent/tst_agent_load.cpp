// The agent against clients that try to exhaust it: bodies without a length,
// slow senders, huge bodies at once, junk lengths and log flooding. Each case
// is bounded in time and stops by itself.
#include "AgentProcess.h"
#include "AgentSeed.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QtTest>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A blocking loopback connection, for sending tens of megabytes as fast as
// the agent takes them.
class RawConnection {
public:
    explicit RawConnection(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(quint16(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }
    // False once the agent no longer takes bytes.
    bool send(const char *data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::send(m_fd, data, size, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }
    bool send(const QByteArray &bytes) { return send(bytes.constData(), size_t(bytes.size())); }
    void finishSending() { ::shutdown(m_fd, SHUT_WR); }
    // Everything until the agent closes or the time is up.
    QByteArray receive(int timeoutMs)
    {
        QByteArray answer;
        QElapsedTimer clock;
        clock.start();
        char buffer[65536];
        while (clock.elapsed() < timeoutMs) {
            pollfd p { m_fd, POLLIN, 0 };
            if (::poll(&p, 1, int(timeoutMs - clock.elapsed())) <= 0)
                break;
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, int(n));
        }
        return answer;
    }

private:
    int m_fd = -1;
};

// A figure of /proc/<pid>/status in kB ("VmHWM", "VmRSS").
qint64 statusKb(qint64 pid, const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

QByteArray headers(const AgentProcess &agent)
{
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(agent.port())
        + "\r\nContent-Type: application/json\r\n" + agent.keyHeader();
}

} // namespace

class TestAgentLoad : public QObject {
    Q_OBJECT

private slots:
    void chunkedBodyHeldToLimit();
    void junkLengthAnsweredAtOnce_data();
    void junkLengthAnsweredAtOnce();
    void slowClientsDoNotHoldWorkers_data();
    void slowClientsDoNotHoldWorkers();
    void hugeBodiesAtOnceStayInBounds();
    void logStaysSmall();
};

void TestAgentLoad::chunkedBodyHeldToLimit()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    QCOMPARE(seed::ownerCount(agent), 0);
    // A 200 MiB owner name in 1 MiB chunks: no length to refuse it by.
    RawConnection c(agent.port());
    QVERIFY(c.isOpen());
    QVERIFY(c.send(headers(agent) + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n"));
    const QByteArray start = R"({"ver":"1.0","cmd":"addOwnerinfo","data":[{"owner_name":")";
    c.send(QByteArray::number(start.size(), 16) + "\r\n" + start + "\r\n");
    const QByteArray chunk = "100000\r\n" + QByteArray(1 << 20, 'a') + "\r\n";
    for (int i = 0; i < 200 && c.send(chunk); ++i) { }
    c.send(QByteArray("4\r\n\"}]}\r\n0\r\n\r\n"));
    c.finishSending();
    const QByteArray answer = c.receive(20000);
    QCOMPARE(AgentProcess::code(AgentProcess::replyOf(answer)), QStringLiteral("re003"));
    QCOMPARE(seed::ownerCount(agent), 0);
    // Never more than the limit read, and no buffer beyond it kept.
    const qint64 pid = agent.process()->processId();
    QVERIFY2(statusKb(pid, "VmHWM") < 300 * 1024, qPrintable(QString::number(statusKb(pid, "VmHWM"))));
    QVERIFY2(statusKb(pid, "VmRSS") < 200 * 1024, qPrintable(QString::number(statusKb(pid, "VmRSS"))));
}

void TestAgentLoad::junkLengthAnsweredAtOnce_data()
{
    QTest::addColumn<QByteArray>("lengthLines");
    QTest::newRow("negative") << QByteArray("Content-Length: -5\r\n");
    QTest::newRow("not a number") << QByteArray("Content-Length: 5x\r\n");
    QTest::newRow("huge") << QByteArray("Content-Length: 99999999999999999999\r\n");
    QTest::newRow("over the limit") << QByteArray("Content-Length: 67108865\r\n");
    QTest::newRow("two lengths") << QByteArray("Content-Length: 5\r\nContent-Length: 6\r\n");
    QTest::newRow("length and chunked") << QByteArray("Content-Length: 5\r\nTransfer-Encoding: chunked\r\n");
    QTest::newRow("other encoding") << QByteArray("Transfer-Encoding: gzip\r\n");
}

void TestAgentLoad::junkLengthAnsweredAtOnce()
{
    QFETCH(QByteArray, lengthLines);
    AgentProcess agent;
    QVERIFY(agent.start());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(agent.port()));
    QVERIFY(socket.waitForConnected(5000));
    QElapsedTimer clock;
    clock.start();
    // The body never comes: the answer must not wait for it.
    socket.write(headers(agent) + lengthLines + "\r\n");
    QByteArray answer;
    while (!answer.contains("}}") && clock.elapsed() < 10000 && socket.waitForReadyRead(200))
        answer += socket.readAll();
    answer += socket.readAll();
    // The agent used to wait 5 s for the body; allow for a loaded machine.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(AgentProcess::code(AgentProcess::replyOf(answer)), QStringLiteral("re003"));
}

void TestAgentLoad::slowClientsDoNotHoldWorkers_data()
{
    QTest::addColumn<bool>("inBody");
    QTest::newRow("header lines") << false;
    QTest::newRow("body bytes") << true;
}

void TestAgentLoad::slowClientsDoNotHoldWorkers()
{
    QFETCH(bool, inBody);
    AgentProcess agent;
    QVERIFY(agent.start());
    // More slow clients than the agent used to have workers.
    const int clients = 80;
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < clients; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, quint16(agent.port()));
        QVERIFY(s->waitForConnected(5000));
        s->write(inBody ? headers(agent) + "Content-Length: 100000\r\n\r\n{" : QByteArray("POST / HTTP/1.1\r\n"));
        slow.push_back(std::move(s));
    }
    // Each sends a little now and then, for up to 20 s.
    QElapsedTimer clock;
    clock.start();
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, [&] {
        for (auto &s : slow)
            if (s->state() == QAbstractSocket::ConnectedState)
                s->write(inBody ? QByteArray(" ") : QByteArray("X-Slow: 1\r\n"));
    });
    trickle.start(1000);
    QTest::qWait(1500);

    // A normal request meanwhile is answered within a few seconds (the app
    // gives up after 30).
    QElapsedTimer request;
    request.start();
    const QJsonObject reply = agent.command(QStringLiteral("getOwnerslist"), {}, 15000);
    const qint64 took = request.elapsed();
    qInfo("a normal request beside %d slow clients took %lld ms", clients, took);
    QCOMPARE(AgentProcess::code(reply), QString());
    QVERIFY2(took < 8000, qPrintable(QString::number(took)));

    // And the slow ones are let go, however long they would go on.
    while (clock.elapsed() < 20000) {
        const bool anyOpen = std::any_of(slow.begin(), slow.end(),
            [](const std::unique_ptr<QTcpSocket> &s) { return s->state() == QAbstractSocket::ConnectedState; });
        if (!anyOpen)
            break;
        QTest::qWait(200);
    }
    trickle.stop();
    const int open = int(std::count_if(slow.begin(), slow.end(),
        [](const std::unique_ptr<QTcpSocket> &s) { return s->state() == QAbstractSocket::ConnectedState; }));
    QCOMPARE(open, 0);
}

void TestAgentLoad::hugeBodiesAtOnceStayInBounds()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    QCOMPARE(seed::ownerCount(agent), 0);
    // 60 MB of empty objects, eight requests at once.
    QByteArray body = R"({"ver":"1.0","cmd":"getOwnerslist","data":[)";
    const int objects = 20 * 1000 * 1000;
    body.reserve(body.size() + objects * 3 + 4);
    for (int i = 0; i < objects; ++i)
        body.append(i ? ",{}" : "{}");
    body.append("]}");
    const QByteArray request = headers(agent) + "Content-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
    const int clients = 8;
    std::vector<QByteArray> answers(clients);
    std::vector<std::thread> threads;
    const int port = agent.port();
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            RawConnection c(port);
            if (c.send(request))
                answers[size_t(i)] = c.receive(90000);
        });
    for (std::thread &t : threads)
        t.join();
    for (const QByteArray &a : answers)
        QCOMPARE(AgentProcess::code(AgentProcess::replyOf(a)), QString());
    const qint64 peak = statusKb(agent.process()->processId(), "VmHWM");
    qInfo("agent peak after %d bodies of %.0f MB at once: %.0f MB", clients, body.size() / 1e6, peak / 1024.0);
    QVERIFY2(peak > 0 && peak < 400 * 1024, qPrintable(QString::number(peak)));
}

void TestAgentLoad::logStaysSmall()
{
    AgentProcess agent;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("kanoro_agent.log"));
    // A log already at its size is moved aside at the next line.
    {
        QFile f(log);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5 * 1024 * 1024, 'x'));
    }
    QVERIFY(agent.start(dir.filePath(QStringLiteral("kanoro.sqlite"))));
    QCOMPARE(seed::ownerCount(agent), 0);
    QVERIFY(QFileInfo(log).size() < 1024 * 1024);
    QCOMPARE(QFileInfo(log + QStringLiteral(".1")).size(), qint64(5 * 1024 * 1024));

    // Five requests with a 10 MB command name add little to it.
    const qint64 before = QFileInfo(log).size();
    const QByteArray body = R"({"ver":"1.0","cmd":")" + QByteArray(10 * 1000 * 1000, 'A') + R"(","data":[]})";
    for (int i = 0; i < 5; ++i)
        QCOMPARE(AgentProcess::code(AgentProcess::replyOf(agent.exchange(agent.requestBytes(body), 30000))),
            QStringLiteral("re001"));
    QVERIFY2(QFileInfo(log).size() - before < 10 * 1024, qPrintable(QString::number(QFileInfo(log).size())));
}

QTEST_GUILESS_MAIN(TestAgentLoad)
#include "tst_agent_load.moc"
