// The data agent answers only its own user's program: the program sends the
// key from beside its database (an external agent's from the settings) with
// every request, read afresh, and an agent on its port that refuses that key
// (another user's, or one on another data folder) is neither used nor stopped.

#include "AgentProcess.h"
#include "TempSettings.h"
#include "TinyHttpServer.h"
#include "app/AgentStartupCheck.h"
#include "app/PopupHandler.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "platform/AgentLauncher.h"
#include "shell/MainView.h"
#include "uikit/UIBalloonAlertView.h"

#include <QApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>
#include <memory>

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

    static AgentStartupCheck::State startUpCheck()
    {
        AgentStartupCheck check(AgentLauncher::localUrl(), true);
        check.setKeySource([] { return Settings::instance()->getAgentKey(); });
        QSignalSpy finished(&check, &AgentStartupCheck::finished);
        check.start(3000);
        if (!finished.wait(20000))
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
        QCOMPARE(startUpCheck(), AgentStartupCheck::KeyRefused);
        const QString text = AgentStartupCheck::message(AgentStartupCheck::KeyRefused, m_port);
        QVERIFY2(
            text.contains(QStringLiteral("port %1 is used by another user's Kanoro or another program").arg(m_port)),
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
        QCOMPARE(startUpCheck(), AgentStartupCheck::KeyRefused);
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
};

QTEST_MAIN(tst_AgentKey)
#include "tst_agentkey.moc"
