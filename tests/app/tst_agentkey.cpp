// The data agent answers only its own user's program: the program sends the
// key from beside its database (an external agent's from the settings) with
// every request, read afresh, and an agent on its port that refuses that key
// (another user's, or one on another data folder) is neither used nor stopped.

#include "AgentProcess.h"
#include "TempSettings.h"
#include "TinyHttpServer.h"
#include "app/AgentKey.h"
#include "app/AgentStartupCheck.h"
#include "app/PopupHandler.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "platform/AgentLauncher.h"
#include "platform/AgentPort.h"
#include "shell/MainView.h"
#include "uikit/UIBalloonAlertView.h"

#include <QApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>
#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QJsonObject kOwners { { "ver", "1.0" }, { "cmd", "getOwnerslist" }, { "data", QJsonArray() } };

QJsonObject addOwner(const QString &name)
{
    return { { "ver", "1.0" }, { "cmd", "addOwnerinfo" },
        { "data", QJsonArray { QJsonObject { { "owner_idx", "" }, { "owner_name", name } } } } };
}

QStringList ownerNames(AgentProcess &agent)
{
    const QJsonObject owners = agent.command(QStringLiteral("getOwnerslist"), {});
    QStringList names;
    for (int i = 0; i < owners.value("owner").toObject().value("count").toString().toInt(); ++i)
        names << owners.value(QStringLiteral("owner%1").arg(i)).toObject().value("owner_name").toString();
    return names;
}

// Every message logged while it lives.
class LogCatcher {
public:
    LogCatcher()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCatcher::take);
    }
    ~LogCatcher() { qInstallMessageHandler(m_previous); }
    QString all() const { return s_lines.join(QLatin1Char('\n')); }

private:
    static void take(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QStringList LogCatcher::s_lines;

// A line of /proc/net/tcp: a socket of the account listening at 127.0.0.1 on the port.
QByteArray listeningLine(int port, long long uid)
{
    const in_addr loopback { htonl(INADDR_LOOPBACK) };
    quint32 word = 0;
    std::memcpy(&word, &loopback, 4);
    return "   0: " + QByteArray::number(word, 16).rightJustified(8, '0').toUpper() + ':'
        + QByteArray::number(port, 16).rightJustified(4, '0').toUpper()
        + " 00000000:0000 0A 00000000:00000000 00:00000000 00000000 " + QByteArray::number(uid)
        + "        0 4242 1 0000000000000000 100 0 0 10 0\n";
}

// What an agent that serves records answers, to any command.
QByteArray agentAnswer(const QString &databaseFile)
{
    return QJsonDocument(
        QJsonObject { { "return", QJsonObject { { "code", "" } } },
            { "agent", QJsonObject { { "dbpath", databaseFile } } }, { "owner", QJsonObject { { "count", "1" } } },
            { "owner0", QJsonObject { { "owner_idx", "1" }, { "owner_name", "Older Kennel" } } } })
        .toJson(QJsonDocument::Compact);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_AgentKey : public QObject {
    Q_OBJECT

    // The local agent's port is this test's own.
    int m_port = AgentProcess::quietPort();
    std::unique_ptr<TempSettings> m_temp;
    QTranslator m_english;
    AgentProcess m_ours;

    QString ourDatabase() const { return m_temp->sharedFolder() + QStringLiteral("/kanoro.sqlite"); }

    // What the program's agent client gets: 0 an answer (kept in *answer),
    // 1 none (null), -1 nothing in time.
    static int ask(const QJsonObject &command, QJsonObject *answer = nullptr)
    {
        int outcome = -1;
        QObject receiver;
        auto *client = new SLObject(nullptr);
        connect(client, &SLObject::executeCmd, &receiver, [&outcome, answer](QJsonObject *reply) {
            outcome = reply ? 0 : 1;
            if (reply && answer)
                *answer = *reply;
        });
        client->sendJsonCmd(command);
        for (int i = 0; i < 1000 && outcome < 0; ++i)
            QTest::qWait(20);
        return outcome;
    }

    // As the program checks its local agent at start.
    AgentStartupCheck::State startUpCheck()
    {
        AgentStartupCheck check(AgentLauncher::localUrl(), true);
        check.setKeySource([] { return Settings::instance()->getAgentKey(); });
        check.setLocalAgent(AgentLauncher::localPort(), ourDatabase());
        QSignalSpy finished(&check, &AgentStartupCheck::finished);
        check.start(3000);
        // A port another account listens on is told before any connection.
        if (finished.isEmpty() && !finished.wait(20000))
            return AgentStartupCheck::Checking;
        return check.state();
    }

    // The main window closed as the user closes it: the first close is
    // refused while the exit request goes out, the window ends a second later.
    static void openAndCloseMainWindow()
    {
        MainView window(nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(300);
        QTimer::singleShot(0, &window, [&window] { window.close(); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
        watchdog.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // The system's socket tables as the test writes them: a heading, then
    // these lines (the IPv6 table empty).
    QTemporaryDir m_tables;
    void useSocketTables(const QByteArray &lines)
    {
        const QByteArray heading = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
                                   "timeout inode\n";
        QVERIFY(writeFile(m_tables.filePath("tcp"), heading + lines));
        QVERIFY(writeFile(m_tables.filePath("tcp6"), heading));
        AgentPort::setSocketTables(m_tables.filePath("tcp"), m_tables.filePath("tcp6"));
    }

private slots:
    void initTestCase()
    {
        qputenv("KANORO_AGENT_PORT", QByteArray::number(m_port));
        m_temp = std::make_unique<TempSettings>(
            QHash<QString, QVariant> { { "database_location", "local" }, { "language_type", "en_US" } });
        QVERIFY(QDir().mkpath(m_temp->sharedFolder()));
        // No agent program beside the test: the agents are the test's own.
        QVERIFY(Settings::instance()->shouldStartAgent());
        QVERIFY(!AgentLauncher::wasStarted());
        QVERIFY(m_english.load(QStringLiteral(":/linguist_en_US.qm")));
        QCoreApplication::installTranslator(&m_english);
        PopupHandler::instance();
        m_ours.setPort(m_port);
        // The main window closes in several tests; a quit posted when it
        // does would end the fixture's waits for the agents later on.
        QApplication::setQuitOnLastWindowClosed(false);
        qRegisterMetaType<AgentStartupCheck::State>();
    }

    void cleanup() { AgentPort::setSocketTables(QString(), QString()); }

    void cleanupTestCase()
    {
        QCoreApplication::removeTranslator(&m_english);
        qDeleteAll(UIBalloonAlertView::balloons());
    }

    // Our agent, started again, writes a new key: the next request reads it.
    void ownAgentIsReachedWithItsFreshKey()
    {
        QVERIFY(m_ours.start(ourDatabase()));
        QJsonObject answer;
        QCOMPARE(ask(addOwner(QStringLiteral("Kennel of A")), &answer), 0);
        QCOMPARE(AgentProcess::code(answer), QString());
        const QByteArray first = m_ours.key();
        m_ours.kill();
        QVERIFY(m_ours.start(ourDatabase()));
        QVERIFY(m_ours.key() != first);
        QCOMPARE(ask(kOwners, &answer), 0);
        QCOMPARE(answer.value("owner0").toObject().value("owner_name").toString(), QStringLiteral("Kennel of A"));
    }

    // The exit request on close carries the key too: our own agent ends.
    void closingEndsOurOwnAgent()
    {
        if (!m_ours.isRunning())
            QVERIFY(m_ours.start(ourDatabase()));
        QCOMPARE(startUpCheck(), AgentStartupCheck::Running);
        openAndCloseMainWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!m_ours.isRunning(), 10000);
        QCOMPARE(m_ours.process()->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_ours.process()->exitCode(), 0);
    }

    // Another agent (another user's, or ours on another data folder) holds
    // our port; our folder holds the key our own agent wrote before. The
    // start-up says so, nothing of it is shown or written, and it is not
    // stopped on close.
    void anotherAgentOnOurPortIsNeitherUsedNorStopped()
    {
        QVERIFY(!m_ours.isRunning());
        QVERIFY(!Settings::instance()->localAgentKey().isEmpty());
        AgentProcess other;
        other.setPort(m_port);
        QVERIFY(other.start());
        QCOMPARE(AgentProcess::code(other.command(addOwner(QStringLiteral("Kennel of B")))), QString());
        // An agent of our own account: told as such, never as another user's.
        QCOMPARE(startUpCheck(), AgentStartupCheck::OwnAgentRefusesKey);
        const QString text = AgentStartupCheck::message(AgentStartupCheck::OwnAgentRefusesKey, m_port);
        QVERIFY2(text.contains(
                     QStringLiteral("port %1 is held by another Kanoro data service of your own account").arg(m_port))
                && text.contains(QStringLiteral("kanoro_agent of your account on port %1").arg(m_port))
                && !text.contains(QLatin1String("another user")),
            qPrintable(text));

        QCOMPARE(ask(kOwners), 1);
        QCOMPARE(ask(addOwner(QStringLiteral("Typed by A"))), 1);
        openAndCloseMainWindow();
        QVERIFY(!other.process()->waitForFinished(1500));
        QCOMPARE(ownerNames(other), QStringList { QStringLiteral("Kennel of B") });
    }

    // The same, watched on the wire: what the program sends to a service
    // that refuses its key. Not one request is an exit request.
    void noExitRequestToAServiceThatRefusesOurKey()
    {
        TinyHttpServer other;
        QVERIFY(other.isListening());
        other.status = 403;
        other.answer = R"({"return":{"code":"re003"}})";
        const int port = QUrl(other.url()).port();
        qputenv("KANORO_AGENT_PORT", QByteArray::number(port));
        const auto restore = qScopeGuard([this] { qputenv("KANORO_AGENT_PORT", QByteArray::number(m_port)); });
        QCOMPARE(startUpCheck(), AgentStartupCheck::OwnAgentRefusesKey);
        openAndCloseMainWindow();
        QTest::qWait(500);
        QVERIFY(!other.requests.isEmpty());
        for (const TinyHttpServer::Request &request : qAsConst(other.requests)) {
            QVERIFY2(
                request.command().value("cmd").toString() != QLatin1String("exitKanoro"), request.body.constData());
            QCOMPARE(request.header("X-Kanoro-Key"), Settings::instance()->localAgentKey());
        }
    }

    // An external agent's key is a setting beside its address; a wrong one
    // gets no data. The key is never logged.
    void externalAgentKeyIsASetting()
    {
        AgentProcess other;
        QVERIFY(other.start());
        QCOMPARE(AgentProcess::code(other.command(addOwner(QStringLiteral("Kennel of B")))), QString());
        const QByteArray key = other.key();
        const QHash<QString, QVariant> keys = TempSettings::externalAgent(other.url().toString());
        QCOMPARE(keys.value("database_url_key_0").toString(), QString::fromLatin1(key));
        const auto restore = qScopeGuard([] { Settings::instance()->setValue("database_location", "local"); });
        {
            LogCatcher log;
            for (auto it = keys.cbegin(); it != keys.cend(); ++it)
                Settings::instance()->setValue(it.key(), it.value());
            QJsonObject answer;
            QCOMPARE(ask(kOwners, &answer), 0);
            QCOMPARE(answer.value("owner0").toObject().value("owner_name").toString(), QStringLiteral("Kennel of B"));
            QVERIFY(Settings::instance()->setSettings(Settings::instance()->getSettings()));
            QCOMPARE(ask(kOwners), 0);
            QVERIFY(!log.all().isEmpty());
            QVERIFY(!log.all().contains(QString::fromLatin1(key)));
        }
        Settings::instance()->setValue("database_url_key_0", QString(64, QLatin1Char('0')));
        QCOMPARE(ask(kOwners), 1);
        Settings::instance()->setValue("database_url_key_0", QString());
        QCOMPARE(ask(addOwner(QStringLiteral("Typed without a key"))), 1);
        QCOMPARE(ownerNames(other), QStringList { QStringLiteral("Kennel of B") });
    }

    // What readers take from the key file for a port. Whoever may write the
    // file may add a line for a port: of several, only the line of the
    // account that listens there counts, and none when that is unclear. The
    // file of an earlier version holds the key alone.
    void keyFileLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("listening"); // "ours", "other" or "" in the socket tables
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<qlonglong>("uid");
        const QByteArray a(64, 'a'), b(64, 'b'), c(64, 'c');
        const QByteArray own = QByteArray::number(::getuid());
        const QByteArray port = QByteArray::number(m_port), otherPort = QByteArray::number(m_port + 1);
        const QByteArray ours = a + ' ' + port + ' ' + own + '\n';
        const QByteArray added = b + ' ' + port + " 4242\n";
        const qlonglong me = ::getuid();
        QTest::newRow("one line") << ours << "" << a << me;
        QTest::newRow("one line and another port's") << b + ' ' + otherPort + " 4242\n" + ours << "" << a << me;
        QTest::newRow("a line added, ours listening") << ours + added << "ours" << a << me;
        QTest::newRow("a line added, its account listening") << ours + added << "other" << b << 4242LL;
        QTest::newRow("a line added, nobody listed") << ours + added << "" << QByteArray() << -1LL;
        QTest::newRow("two lines of the account listening") << ours + c + ' ' + port + ' ' + own + '\n'
                                                            << "ours" << QByteArray() << -1LL;
        QTest::newRow("the same line twice") << ours + ours << "" << a << me;
        QTest::newRow("a line not yet ended") << ours.trimmed() << "" << QByteArray() << -1LL;
        QTest::newRow("the earlier form") << a + '\n' << "" << a << -1LL;
        QTest::newRow("the earlier form, an agent listening") << a + '\n' << "ours" << a << -1LL;
        QTest::newRow("the earlier form beside a line") << c + '\n' + b + ' ' + otherPort + " 4242\n"
                                                        << "" << QByteArray() << -1LL;
        QTest::newRow("two keys in the earlier form") << a + '\n' + c + '\n' << "" << QByteArray() << -1LL;
    }
    void keyFileLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, listening);
        QFETCH(QByteArray, key);
        QFETCH(qlonglong, uid);
        QTemporaryDir dir;
        const QString file = AgentKey::fileIn(dir.path());
        QVERIFY(writeFile(file, content));
        useSocketTables(
            listening.isEmpty() ? QByteArray() : listeningLine(m_port, listening == "ours" ? ::getuid() : 4242));
        const AgentKey::Entry found = AgentKey::entry(file, m_port);
        QCOMPARE(found.key, key);
        QCOMPARE(found.uid, uid);
        // A listener of another account is trusted only when the line taken names it.
        if (listening == "other")
            QCOMPARE(AgentKey::listenerOn(m_port, file) == AgentKey::Listener::Ours, uid == 4242);
    }

    // A named pipe put at the key file blocks whoever opens it to read: the
    // program reads no key from it, and at once.
    void namedPipeAtTheKeyFileIsNotWaitedOn()
    {
        QTemporaryDir dir;
        const QString file = AgentKey::fileIn(dir.path());
        const QByteArray native = QFile::encodeName(file);
        QVERIFY(::mkfifo(native.constData(), 0600) == 0);
        std::packaged_task<QByteArray()> reading([&file, this] { return AgentKey::read(file, m_port); });
        std::future<QByteArray> key = reading.get_future();
        std::thread reader(std::move(reading));
        const bool done = key.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
        if (!done) {
            // Let the blocked reader go before failing.
            const int writer = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
            ::close(writer);
        }
        reader.join();
        QVERIFY2(done, "the key file's reader waited on a named pipe");
        QCOMPARE(key.get(), QByteArray());
    }

    // An agent of an earlier version, of our own account, still on our port
    // after an upgrade: it wrote its key alone into the key file. The program
    // is served by it and asks it to exit at close. Holding another key, it is
    // told as an agent of our own account, and not asked to exit.
    void olderAgentOfOurAccount_data()
    {
        QTest::addColumn<bool>("itsKey");
        QTest::newRow("its key in the file") << true;
        QTest::newRow("another key in the file") << false;
    }
    void olderAgentOfOurAccount()
    {
        QFETCH(bool, itsKey);
        QVERIFY(!m_ours.isRunning());
        const QByteArray older(64, 'e');
        TinyHttpServer agent { quint16(m_port) };
        QVERIFY(agent.isListening());
        agent.requiredKey = older;
        const QString databaseFile = ourDatabase();
        agent.handler = [databaseFile](const QJsonObject &) { return agentAnswer(databaseFile); };
        const QString keyFile = Settings::instance()->localAgentKeyFile();
        const QByteArray keyBefore = [&keyFile] {
            QFile file(keyFile);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        const auto restore = qScopeGuard([&keyFile, &keyBefore] { writeFile(keyFile, keyBefore); });
        QVERIFY(writeFile(keyFile, (itsKey ? older : QByteArray(64, 'f')) + '\n'));

        if (itsKey) {
            QCOMPARE(startUpCheck(), AgentStartupCheck::Running);
            QJsonObject answer;
            QCOMPARE(ask(kOwners, &answer), 0);
            QCOMPARE(answer.value("owner0").toObject().value("owner_name").toString(), QStringLiteral("Older Kennel"));
        } else {
            QCOMPARE(startUpCheck(), AgentStartupCheck::OwnAgentRefusesKey);
            QCOMPARE(ask(kOwners), 1);
        }
        agent.requests.clear();
        openAndCloseMainWindow();
        QTest::qWait(500);
        bool exitAsked = false;
        for (const TinyHttpServer::Request &request : qAsConst(agent.requests)) {
            if (request.command().value("cmd").toString() == QLatin1String("exitKanoro")) {
                exitAsked = true;
                QCOMPARE(request.header("X-Kanoro-Key"), older);
            }
        }
        QCOMPARE(exitAsked, itsKey);
    }

    // Where the system's socket tables list nobody on the port (a container
    // or a compatibility layer may give them empty), the program still tries
    // the connection, reaches its own agent and asks it to exit at close.
    void emptySocketTablesStillReachOurAgent()
    {
        useSocketTables(QByteArray());
        if (!m_ours.isRunning())
            QVERIFY(m_ours.start(ourDatabase()));
        QCOMPARE(AgentKey::listenerOn(m_port, Settings::instance()->localAgentKeyFile()), AgentKey::Listener::Nobody);
        QCOMPARE(startUpCheck(), AgentStartupCheck::Running);
        QJsonObject answer;
        QCOMPARE(ask(kOwners, &answer), 0);
        QCOMPARE(AgentProcess::code(answer), QString());
        openAndCloseMainWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!m_ours.isRunning(), 10000);
        QCOMPARE(m_ours.process()->exitCode(), 0);
    }

    // Only where the tables show another account listening is nothing sent.
    void tablesShowingAnotherAccountGetNothing()
    {
        TinyHttpServer other;
        QVERIFY(other.isListening());
        const int port = QUrl(other.url()).port();
        qputenv("KANORO_AGENT_PORT", QByteArray::number(port));
        const auto restore = qScopeGuard([this] { qputenv("KANORO_AGENT_PORT", QByteArray::number(m_port)); });
        useSocketTables(listeningLine(port, 4242));
        QCOMPARE(startUpCheck(), AgentStartupCheck::OtherAccountOnPort);
        QCOMPARE(ask(kOwners), 1);
        openAndCloseMainWindow();
        QTest::qWait(500);
        QCOMPARE(other.requests.size(), 0);
    }
};

QTEST_MAIN(tst_AgentKey)
#include "tst_agentkey.moc"
