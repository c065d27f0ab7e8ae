// The agent against hostile and clumsy clients: requests as they go over the
// wire, sent through raw sockets so that no library tidies them up.
#include "AgentProcess.h"
#include "AgentSeed.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QtTest>

namespace {

const QByteArray kAddOwner = R"({"ver":"1.0","cmd":"addOwnerinfo","data":[{"owner_idx":"","owner_name":"Mallory"}]})";

// "%PORT%" in header lines stands for the agent's port. The agent's key goes
// with them, so that every other check is seen on its own.
QByteArray rawRequest(const AgentProcess &agent, QByteArray headers, const QByteArray &body)
{
    headers.replace("%PORT%", QByteArray::number(agent.port()));
    return "POST / HTTP/1.1\r\n" + headers + agent.keyHeader() + "Content-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

class TestAgentGuard : public QObject {
    Q_OBJECT

private slots:
    void webPagesAndForeignHostsRefused_data();
    void webPagesAndForeignHostsRefused();
    void ourClientsHeadersAccepted_data();
    void ourClientsHeadersAccepted();
    void crossSiteExitIgnored();
    void listenAddressAndAddedNames();
    void requestsWithoutTheKeyRefused_data();
    void requestsWithoutTheKeyRefused();

private:
    AgentProcess m_shared;
    // One owner's records, and another agent with a data folder of its own.
    AgentProcess m_keyed, m_other;
};

void TestAgentGuard::webPagesAndForeignHostsRefused_data()
{
    QTest::addColumn<QByteArray>("headers");
    const QByteArray host = "Host: 127.0.0.1:%PORT%\r\n";
    const QByteArray json = "Content-Type: application/json\r\n";
    // What a page in a browser can send without asking first.
    QTest::newRow("text/plain") << host + "Content-Type: text/plain\r\n";
    QTest::newRow("form") << host + "Content-Type: application/x-www-form-urlencoded\r\n";
    QTest::newRow("multipart") << host + "Content-Type: multipart/form-data; boundary=x\r\n";
    QTest::newRow("no type") << host;
    QTest::newRow("json look-alike") << host + "Content-Type: application/jsonx\r\n";
    // Pages name themselves.
    QTest::newRow("origin") << host + json + "Origin: http://evil.example\r\n";
    QTest::newRow("origin null") << host + json + "Origin: null\r\n";
    QTest::newRow("cross-site") << host + json + "Sec-Fetch-Site: cross-site\r\n";
    // DNS rebinding: the page's own name, resolved to this machine.
    QTest::newRow("foreign host") << "Host: evil.example:%PORT%\r\n" + json;
    QTest::newRow("host without port") << "Host: 127.0.0.1\r\n" + json;
    QTest::newRow("other port") << "Host: localhost:1\r\n" + json;
    QTest::newRow("two hosts") << host + "Host: evil.example:%PORT%\r\n" + json;
    QTest::newRow("no host") << json;
}

void TestAgentGuard::webPagesAndForeignHostsRefused()
{
    QFETCH(QByteArray, headers);
    if (!m_shared.isRunning())
        QVERIFY(m_shared.start());
    const QByteArray answer = m_shared.exchange(rawRequest(m_shared, headers, kAddOwner));
    QVERIFY2(!answer.isEmpty(), "no answer");
    QCOMPARE(AgentProcess::code(AgentProcess::replyOf(answer)), QStringLiteral("re003"));
    QCOMPARE(seed::ownerCount(m_shared), 0);
}

void TestAgentGuard::ourClientsHeadersAccepted_data()
{
    QTest::addColumn<QByteArray>("headers");
    const QByteArray json = "Content-Type: application/json\r\n";
    QTest::newRow("client")
        << "Host: 127.0.0.1:%PORT%\r\nUser-Agent: Kanoro v1.0\r\nX-Custom-User-Agent: Kanoro v1.0\r\n" + json;
    QTest::newRow("localhost") << "Host: localhost:%PORT%\r\n" + json;
    QTest::newRow("upper case") << QByteArray("Host: LOCALHOST:%PORT%\r\nContent-Type: Application/JSON\r\n");
    QTest::newRow("ipv6 literal") << "Host: [::1]:%PORT%\r\n" + json;
    QTest::newRow("charset") << QByteArray(
        "Host: 127.0.0.1:%PORT%\r\nContent-Type: application/json; charset=utf-8\r\n");
    QTest::newRow("same-origin fetch") << "Host: 127.0.0.1:%PORT%\r\n" + json + "Sec-Fetch-Site: none\r\n";
}

void TestAgentGuard::ourClientsHeadersAccepted()
{
    QFETCH(QByteArray, headers);
    if (!m_shared.isRunning())
        QVERIFY(m_shared.start());
    const int before = seed::ownerCount(m_shared);
    const QByteArray answer = m_shared.exchange(rawRequest(m_shared, headers, kAddOwner));
    QCOMPARE(AgentProcess::code(AgentProcess::replyOf(answer)), QString());
    QCOMPARE(seed::ownerCount(m_shared), before + 1);
    // Leave the refusal rows an empty table.
    QCOMPARE(AgentProcess::code(m_shared.command(QStringLiteral("delOwners"),
                 { { "owner_idx", AgentProcess::replyOf(answer).value("owner").toObject().value("owner_idx") } })),
        QString());
}

void TestAgentGuard::crossSiteExitIgnored()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    // The simple request a page would make with fetch(..., {mode: "no-cors"}).
    const QByteArray answer = agent.exchange(rawRequest(agent,
        "Host: 127.0.0.1:%PORT%\r\nContent-Type: text/plain;charset=UTF-8\r\nOrigin: http://evil.example\r\n"
        "Sec-Fetch-Site: cross-site\r\n",
        R"({"ver":"1.0","cmd":"exitKanoro"})"));
    QVERIFY(answer.startsWith("HTTP/1.1 403"));
    QVERIFY(!agent.process()->waitForFinished(1500));
    QCOMPARE(AgentProcess::code(agent.command(QStringLiteral("getOwnerslist"), {})), QString());
}

void TestAgentGuard::listenAddressAndAddedNames()
{
    AgentProcess agent;
    QVERIFY(agent.start(QString(),
        { QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--allow-host"),
            QStringLiteral("kanoro.test") }));
    const QByteArray json = "Content-Type: application/json\r\n";
    const QByteArray info = R"({"ver":"1.0","cmd":"initTestschedule"})";
    auto codeWith = [&](const QByteArray &host) {
        return AgentProcess::code(
            AgentProcess::replyOf(agent.exchange(rawRequest(agent, "Host: " + host + "\r\n" + json, info))));
    };
    QCOMPARE(codeWith("kanoro.test:%PORT%"), QString());
    QCOMPARE(codeWith("127.0.0.1:%PORT%"), QString());
    QCOMPARE(codeWith("localhost:%PORT%"), QStringLiteral("re003"));
    QCOMPARE(codeWith("other.test:%PORT%"), QStringLiteral("re003"));
}

// Only the program of the user who may read the key beside the database gets
// an answer: any other request is refused before its body is read, and
// nothing is stored, read out or stopped.
void TestAgentGuard::requestsWithoutTheKeyRefused_data()
{
    QTest::addColumn<QByteArray>("keyLines");
    QTest::addColumn<bool>("withKey"); // the agent's own key follows the lines
    QTest::newRow("no key") << QByteArray() << false;
    QTest::newRow("another folder's key") << QByteArray("X-Kanoro-Key: %OTHER%\r\n") << false;
    QTest::newRow("empty key") << QByteArray("X-Kanoro-Key: \r\n") << false;
    QTest::newRow("one digit changed") << QByteArray("X-Kanoro-Key: %CHANGED%\r\n") << false;
    QTest::newRow("key cut short") << QByteArray("X-Kanoro-Key: %SHORT%\r\n") << false;
    QTest::newRow("key and more") << QByteArray("X-Kanoro-Key: %KEY%0\r\n") << false;
    QTest::newRow("another key beside it") << QByteArray("X-Kanoro-Key: %OTHER%\r\n") << true;
}

void TestAgentGuard::requestsWithoutTheKeyRefused()
{
    QFETCH(QByteArray, keyLines);
    QFETCH(bool, withKey);
    if (!m_keyed.isRunning()) {
        QVERIFY(m_keyed.start());
        QVERIFY(!seed::addOwner(m_keyed, QStringLiteral("Secret Kennel")).isEmpty());
    }
    if (!m_other.isRunning())
        QVERIFY(m_other.start());
    const QByteArray key = m_keyed.key();
    QCOMPARE(key.size(), 64);
    QVERIFY(m_other.key() != key);
    QByteArray changed = key;
    changed[10] = changed[10] == '0' ? '1' : '0';
    keyLines.replace("%OTHER%", m_other.key())
        .replace("%CHANGED%", changed)
        .replace("%SHORT%", key.left(63))
        .replace("%KEY%", key);
    if (withKey)
        keyLines += m_keyed.keyHeader();
    const QByteArray head = "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_keyed.port())
        + "\r\nContent-Type: application/json\r\n" + keyLines;
    auto send = [&](const QByteArray &body) {
        return m_keyed.exchange(
            head + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    };

    const QByteArray added = send(kAddOwner);
    QVERIFY2(added.startsWith("HTTP/1.1 403"), added.constData());
    QCOMPARE(AgentProcess::code(AgentProcess::replyOf(added)), QStringLiteral("re003"));
    const QByteArray listed = send(R"({"ver":"1.0","cmd":"getOwnerslist","data":[]})");
    QVERIFY2(listed.startsWith("HTTP/1.1 403"), listed.constData());
    QVERIFY(!listed.contains("Secret"));
    const QByteArray exited = send(R"({"ver":"1.0","cmd":"exitKanoro"})");
    QVERIFY2(exited.startsWith("HTTP/1.1 403"), exited.constData());

    // Refused on the headers alone: a body that never comes is not waited for.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(m_keyed.port()));
    QVERIFY(socket.waitForConnected(5000));
    QElapsedTimer clock;
    clock.start();
    socket.write(head + "Content-Length: 100000\r\n\r\n{");
    QByteArray unread;
    while (!unread.contains("}}") && clock.elapsed() < 10000) {
        socket.waitForReadyRead(200);
        unread += socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState)
            break;
    }
    QVERIFY2(unread.startsWith("HTTP/1.1 403"), unread.constData());
    // The agent takes 5 s before it gives up on a body; allow for a loaded machine.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));

    // Nothing stored, the agent still serves its own program, with the same key.
    QVERIFY(!m_keyed.process()->waitForFinished(200));
    const QJsonObject owners = m_keyed.command(QStringLiteral("getOwnerslist"), {});
    QCOMPARE(owners.value("owner").toObject().value("count").toString(), QStringLiteral("1"));
    QCOMPARE(owners.value("owner0").toObject().value("owner_name").toString(), QStringLiteral("Secret Kennel"));
    QCOMPARE(m_keyed.key(), key);
}

QTEST_GUILESS_MAIN(TestAgentGuard)
#include "tst_agent_guard.moc"
