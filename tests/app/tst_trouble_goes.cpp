// Kanoro starts while something keeps its records away that can end while it
// runs: another program on the port of its data service (another account's,
// an agent of the user's own account serving another folder, or a program of
// the user's own), or something at the agent's key file that the agent cannot
// replace (a folder, or a named pipe in a folder it may not write). The start
// notice and the pages say why; once the cause is gone, with no page opened
// or changed, the notice goes, the pages no longer name it, the agent serves
// and the records show.

#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "AnswerWait.h"
#include "BalloonLog.h"
#include "ClosedFolder.h"
#include "ForeignListener.h"
#include "LocalAgent.h"
#include "StartNotices.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "TinyHttpServer.h"
#include "app/AgentKey.h"
#include "app/AgentRecovery.h"
#include "app/AgentStartupCheck.h"
#include "app/AgentTrouble.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "platform/AgentLauncher.h"
#include "platform/SharedDataFolder.h"
#include "shell/MainContentView.h"
#include "shell/MainView.h"
#include "shell/StartCheckNotice.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UiRecordNotice.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <ctime>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The window as a person sees it, with the start notice over it.
QImage screen(QWidget *window)
{
    QImage shot = window->grab().toImage();
    QPainter painter(&shot);
    for (ExitConfirmDialog *dialog : shownDialogs())
        painter.drawPixmap(dialog->pos() - window->pos(), dialog->grab());
    return shot;
}

// Kanoro's window shown, on Home as at a start; Home's view.
MainContentView *shownOnHome(MainView &window)
{
    window.resize(1024, 768);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return nullptr;
    return qobject_cast<MainContentView *>(window.currentPage());
}

constexpr int kReadings = 3;
} // namespace

class TestTroubleGoes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void causeGoneWhileKanoroRuns_data();
    void causeGoneWhileKanoroRuns();
    void homeSummaryComesBackByItself();

private:
    std::unique_ptr<TempSettings> m_settings;
    LocalAgent m_agent;
    QTranslator m_translator;
    QTemporaryDir m_elsewhere;
    QString m_pet;
};

void TestTroubleGoes::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    m_settings = std::make_unique<TempSettings>(QHash<QString, QVariant> { { "language_type", "en_US" } });
    QVERIFY(m_agent.beginInDataFolder());
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);
    m_pet = seed::addPet(m_agent, seed::addOwner(m_agent, QStringLiteral("Ann")), QStringLiteral("Rex"));
    QVERIFY(!m_pet.isEmpty());
    m_agent.command("addPetHealthinfo", { { "pet_idx", m_pet }, { "glucose_unit", "mg/dL" } });
    // Readings of yesterday, which Home counts.
    for (int i = 0; i < kReadings; ++i) {
        const QDateTime time(QDate::currentDate().addDays(-1), QTime(8, 10 * i));
        const QJsonObject stored = m_agent.command("addGlucose",
            seed::reading(
                m_pet, QString::number(120 + i), time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate)));
        QCOMPARE(stored.value("return").toObject().value("code").toString(), QString());
    }
    QVERIFY(Settings::instance()->shouldStartAgent());
    VetData::instance();
    QTRY_COMPARE_WITH_TIMEOUT(VetData::instance()->currentPetIdx(), m_pet, 20000);
}

void TestTroubleGoes::cleanup()
{
    // A row that failed half-way may have left the agent gone.
    if (!m_agent.waitUntilAnswering(500))
        AgentLauncher::startAgain();
    AgentTrouble::instance()->set(AgentStartupCheck::Running);
    waitForAnswers(30000);
}

void TestTroubleGoes::cleanupTestCase()
{
    m_agent.stop();
}

void TestTroubleGoes::causeGoneWhileKanoroRuns_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<int>("told");
    QTest::newRow("another account's program on the port")
        << "other account" << int(AgentStartupCheck::OtherAccountOnPort);
    QTest::newRow("an agent of the user's account serving another folder on the port")
        << "own agent" << int(AgentStartupCheck::OwnAgentRefusesKey);
    QTest::newRow("another program of the user's account on the port")
        << "own program" << int(AgentStartupCheck::PortTaken);
    QTest::newRow("a folder at the key file") << "key folder" << int(AgentStartupCheck::DatabaseNotAFile);
    QTest::newRow("a named pipe at the key file, in a folder the agent may not write")
        << "key pipe" << int(AgentStartupCheck::DatabaseNotAFile);
    // The agent runs with its key and names what keeps it from the database.
    QTest::newRow("a folder at the journal") << "journal folder" << int(AgentStartupCheck::DatabaseNotAFile);
    QTest::newRow("the database a link to a disk not there")
        << "disk away" << int(AgentStartupCheck::DatabaseLinkTargetMissing);
}

// The cause is in place as Kanoro starts (its agent could not take the port,
// or runs and refuses every key as it cannot write its own): the start
// notice and Home say why, and they go on saying it while the cause lasts.
// Then the cause goes, and nothing else is done: the notice goes, Home shows
// the records and names nothing, the agent serves, no cover is left, and a
// click reaches the window.
void TestTroubleGoes::causeGoneWhileKanoroRuns()
{
    QFETCH(QString, cause);
    QFETCH(int, told);
    if (cause == "other account" && ::geteuid() != 0)
        QSKIP("takes another account for the program on the port: needs the superuser");
    const int port = AgentLauncher::localPort();
    const QString folder = SharedDataFolder::path();
    const QString keyFile = AgentKey::fileIn(folder);
    const QString database = Settings::instance()->databaseFilePath;
    const QString journal = database + QStringLiteral("-journal");
    // Where the disk the database moved to is mounted, once it is.
    const QString disk = m_elsewhere.filePath(QStringLiteral("disk"));
    const QString onDisk = disk + QStringLiteral("/kanoro.sqlite");
    const QString away = m_elsewhere.filePath(QStringLiteral("unplugged"));

    // Kanoro's agent is gone; what keeps the next one away is put in place.
    m_agent.kill();
    ForeignListener foreign;
    AgentProcess ownAgent;
    std::unique_ptr<TinyHttpServer> program;
    ClosedFolder closed(folder);
    if (cause == "other account") {
        QVERIFY(foreign.start(QStringLiteral("127.0.0.1"), port, 65534, 65534));
    } else if (cause == "own agent") {
        ownAgent.setPort(port);
        QVERIFY(ownAgent.start(m_elsewhere.filePath(QStringLiteral("kanoro.sqlite"))));
    } else if (cause == "own program") {
        program = std::make_unique<TinyHttpServer>(quint16(port));
        QVERIFY(program->isListening());
        program->answer = "<html><body>Welcome</body></html>";
    } else if (cause == "journal folder") {
        // The agent left no change open: whatever journal lies there holds
        // nothing, and is kept aside meanwhile.
        QVERIFY(!QFileInfo::exists(journal) || QFile::rename(journal, journal + ".kept"));
        QVERIFY(QDir().mkdir(journal));
        QVERIFY(AgentLauncher::startAgain());
    } else if (cause == "disk away") {
        // The database moved to another disk, linked from its place; that
        // disk is not plugged in.
        QVERIFY(QDir().mkpath(away));
        QVERIFY(QFile::rename(database, away + "/kanoro.sqlite"));
        QVERIFY(!QFileInfo::exists(journal) || QFile::rename(journal, away + "/kanoro.sqlite-journal"));
        QVERIFY(QFile::link(onDisk, database));
        QVERIFY(AgentLauncher::startAgain());
    } else {
        QVERIFY(QFile::remove(keyFile));
        if (cause == "key folder") {
            QVERIFY(QDir(folder).mkdir(QStringLiteral("agent.key")));
        } else {
            QVERIFY(::mkfifo(QFile::encodeName(keyFile).constData(), 0600) == 0);
            if (!closed.close())
                QSKIP(qPrintable(closed.why()));
        }
        QVERIFY(AgentLauncher::startAgain());
    }

    // Kanoro starts: the lists, its window on Home, the check and its notice,
    // as its main does.
    VetData::instance()->clearSelection();
    VetData::instance()->reloadLists();
    QTRY_VERIFY_WITH_TIMEOUT(VetData::instance()->listsMissing(), 30000);
    MainView window(nullptr);
    MainContentView *home = shownOnHome(window);
    QVERIFY(home);
    AgentStartupCheck check(AgentLauncher::localUrl(), AgentLauncher::wasStarted());
    check.setKeySource([] { return Settings::instance()->getAgentKey(); });
    check.setLocalAgent(port, Settings::instance()->databaseFilePath);
    StartCheckNotice notice(&check, &window, true);
    check.start();
    QTRY_VERIFY_WITH_TIMEOUT(check.state() != AgentStartupCheck::Checking, 30000);
    QCOMPARE(int(check.state()), told);
    QCOMPARE(int(AgentTrouble::instance()->state()), told);
    QCOMPARE(shownDialogs().size(), 1);
    const QString said = shownDialogs().first()->text();
    // The cause, named: the port, the file and what lies there, or where
    // the link leads.
    if (cause == "journal folder")
        QVERIFY2(said.contains(QDir::toNativeSeparators(journal)) && said.contains("folder"), qPrintable(said));
    else if (cause == "disk away")
        QVERIFY2(said.contains(QDir::toNativeSeparators(onDisk)), qPrintable(said));
    else if (told == AgentStartupCheck::DatabaseNotAFile)
        QVERIFY2(said.contains(QDir::toNativeSeparators(keyFile))
                && said.contains(cause == "key folder" ? "folder" : "named pipe"),
            qPrintable(said));
    else
        QVERIFY2(said.contains(QString::number(port)), qPrintable(said));
    QTRY_VERIFY_WITH_TIMEOUT(home->loadNotice()->isVisible(), 30000);
    QTRY_VERIFY2(home->loadNotice()->text().endsWith(said), qPrintable(home->loadNotice()->text()));
    const QString name = QString(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z]+"), "_");
    QVERIFY(screen(&window).save(TestPaths::artifactDir() + "/trouble_goes_" + name + "_told.png"));

    // While the cause lasts, the watch looks again and again and clears
    // nothing.
    QTest::qWait(3 * AgentRecovery::kPollMs + 1000);
    QCOMPARE(int(AgentTrouble::instance()->state()), told);
    QCOMPARE(shownDialogs().size(), 1);
    QVERIFY(home->loadNotice()->isVisible());
    QCOMPARE(home->summary().count, QStringLiteral("---"));

    // The cause goes; nothing else is done.
    QElapsedTimer gone;
    gone.start();
    if (cause == "other account") {
        foreign.stop();
    } else if (cause == "own agent") {
        ownAgent.stop();
    } else if (cause == "own program") {
        program.reset();
    } else if (cause == "journal folder") {
        QVERIFY(QDir().rmdir(journal));
        QVERIFY(!QFileInfo::exists(journal + ".kept") || QFile::rename(journal + ".kept", journal));
    } else if (cause == "disk away") {
        // The disk is plugged in again.
        QVERIFY(QFile::rename(away, disk));
    } else {
        closed.open();
        if (cause == "key folder")
            QVERIFY(QDir(folder).rmdir(QStringLiteral("agent.key")));
        else
            QVERIFY(QFile::remove(keyFile));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!AgentTrouble::instance()->lasts(), 90000);
    QTRY_VERIFY_WITH_TIMEOUT(shownDialogs().isEmpty(), 10000);
    qDebug() << "the notice went" << gone.elapsed() << "ms after its cause";
    QTRY_COMPARE_WITH_TIMEOUT(VetData::instance()->currentPetIdx(), m_pet, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(home->summary().count, QString::number(kReadings), 30000);
    QTRY_VERIFY(!home->loadNotice()->isVisible());
    QVERIFY2(shownNotices(&window).isEmpty(), qPrintable(shownNotices(&window)));
    QCOMPARE(window.currentPage(), home);
    // The agent serves, with the key it published.
    QVERIFY(m_agent.waitUntilAnswering());
    QCOMPARE(
        m_agent.command("getPetinfo", { { "pet_idx", m_pet } }).value("pet").toObject().value("pet_name").toString(),
        QStringLiteral("Rex"));
    if (cause == "other account") {
        QCOMPARE(foreign.connections(), 0);
        QCOMPARE(foreign.received(), QByteArray());
    }
    waitForAnswers(30000);
    QVERIFY(screen(&window).save(TestPaths::artifactDir() + "/trouble_goes_" + name + "_gone.png"));
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    QList<QWidget *> buttons;
    for (UIButton *button : window.menuButtons())
        buttons << button;
    const QStringList missed = clicksThatMissed(buttons);
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join('\n')));
    if (cause == "disk away") {
        // The database back in its place, for what follows.
        m_agent.kill();
        QVERIFY(QFile::remove(database));
        QVERIFY(QFile::rename(onDisk, database));
        QVERIFY(!QFileInfo::exists(onDisk + "-journal") || QFile::rename(onDisk + "-journal", journal));
        QVERIFY(AgentLauncher::startAgain() && m_agent.waitUntilAnswering());
    }
}

// Kanoro runs with its records shown; its agent is lost and another program
// of the user's account takes the port before the pet is chosen again: Home
// says why it shows no summary. Once that program has ended, with nothing
// else done, Home shows the summary and names nothing.
void TestTroubleGoes::homeSummaryComesBackByItself()
{
    MainView window(nullptr);
    MainContentView *home = shownOnHome(window);
    QVERIFY(home);
    QTRY_COMPARE_WITH_TIMEOUT(home->summary().count, QString::number(kReadings), 30000);
    const int port = AgentLauncher::localPort();
    m_agent.kill();
    auto program = std::make_unique<TinyHttpServer>(quint16(port));
    QVERIFY(program->isListening());
    program->answer = "<html><body>Welcome</body></html>";
    VetData::instance()->setCurrentPetIdx(m_pet);
    QTRY_VERIFY_WITH_TIMEOUT(home->loadNotice()->isVisible(), 30000);
    QVERIFY2(home->loadNotice()->text().contains(QString::number(port)), qPrintable(home->loadNotice()->text()));
    QCOMPARE(AgentTrouble::instance()->state(), AgentStartupCheck::PortTaken);

    program.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!AgentTrouble::instance()->lasts(), 90000);
    QTRY_VERIFY_WITH_TIMEOUT(!home->loadNotice()->isVisible(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(home->summary().count, QString::number(kReadings), 30000);
    QVERIFY2(shownNotices(&window).isEmpty(), qPrintable(shownNotices(&window)));
    waitForAnswers(30000);
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
}

QTEST_MAIN(TestTroubleGoes)
#include "tst_trouble_goes.moc"
