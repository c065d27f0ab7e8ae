// Kanoro starts on a database whose journal, left by a crash, another
// Kanoro's data service is still checking: that service was stopped in its
// look (SIGSTOP), as a busy or suspended machine holds it, and goes on later.
// The program's own agent, started the way the program does, waits for that
// look at each request; the start is told with the program's own start-up
// notice over a window, in the language the system names.

#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "BalloonLog.h"
#include "CutOffWrite.h"
#include "HeldOpen.h"
#include "JournalLook.h"
#include "LocalAgent.h"
#include "StartNotices.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/AgentStartupCheck.h"
#include "app/AgentTrouble.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "app/VetData.h"
#include "manualentry/Manuallnput.h"
#include "platform/AgentLauncher.h"
#include "platform/SharedDataFolder.h"
#include "shell/ExitConfirmDialog.h"
#include "shell/StartCheckNotice.h"
#include "uikit/UIAlertView.h"
#include "uikit/UiGlucoseEdit.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRecordNotice.h"
#include "uikit/UiSpinbox.h"
#include "users/UserInformation.h"

#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QtTest>
#include <csignal>
#include <ctime>
#include <memory>

class TestStartBesideALook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void oneTrueWordAndTheRecordsComeByThemselves();

private:
    QJsonObject agent(const QString &cmd, const QJsonObject &params) { return m_agent.command(cmd, params); }

    std::unique_ptr<TempSettings> m_settings;
    LocalAgent m_agent;
    AgentProcess m_other;
    QString m_db;
    QString m_pet;
};

void TestStartBesideALook::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // No language set: the system's, as at a first start.
    m_settings = std::make_unique<TempSettings>();
    const QString folder = SharedDataFolder::path();
    QVERIFY(SharedDataFolder::ensure(folder));
    m_db = QDir(folder).filePath(QStringLiteral("kanoro.sqlite"));

    // The records of the shared database, and rows that make a look at its
    // journal last a while.
    AgentProcess maker;
    QVERIFY(maker.start(m_db));
    const QString owner = seed::addOwner(maker, QStringLiteral("Ann"));
    m_pet = seed::addPet(maker, owner, QStringLiteral("Rex"));
    QVERIFY(!m_pet.isEmpty());
    maker.stop();
    QVERIFY(addBulk(m_db, 600000));
    const CutOffWrite cut = cutOffWrite(m_db, 400);
    QVERIFY(cut.journalLeft && cut.fileWritten);
}

void TestStartBesideALook::cleanupTestCase()
{
    if (m_other.isRunning())
        ::kill(pid_t(m_other.process()->processId()), SIGCONT);
    m_agent.stop();
    m_other.stop();
}

// Another Kanoro's data service began to check the journal and was stopped
// in its look; this Kanoro starts meanwhile. One word says what is true (the
// other Kanoro still checks, keep this one open), never a second on top of
// it; the pages that would show or store records say why they cannot. Once
// the other look goes on and ends, the word goes by itself, the owner and
// pet lists load, the pages open, and a reading typed by hand is stored.
void TestStartBesideALook::oneTrueWordAndTheRecordsComeByThemselves()
{
    // The other Kanoro's service starts its look and is stopped in it.
    HeldOpen other(m_other);
    QVERIFY2(other.hold(m_db, [this](pid_t) { return lookUnderWay(m_db); }), "the other look was not seen");

    // This Kanoro starts as its main does: the agent before the settings,
    // which would start one of their own.
    QVERIFY(m_agent.begin(m_db));
    loadTranslator();
    QWidget window;
    window.resize(1024, 768);
    window.show();
    VetData::instance();
    AgentStartupCheck check(AgentLauncher::localUrl(), AgentLauncher::wasStarted());
    check.setKeySource([] { return Settings::instance()->getAgentKey(); });
    check.setLocalAgent(AgentLauncher::localPort(), Settings::instance()->databaseFilePath);
    StartCheckNotice notice(&check, &window, true);
    // Every dialog that shows at once, and every word said, all along.
    int mostAtOnce = 0;
    QStringList said;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        const QList<ExitConfirmDialog *> shown = shownDialogs();
        mostAtOnce = qMax(mostAtOnce, shown.size());
        for (const ExitConfirmDialog *dialog : shown) {
            if (!said.contains(dialog->text()))
                said << dialog->text();
        }
    });
    watch.start(20);
    check.start();

    const QString beingChecked = AgentStartupCheck::message(
        AgentStartupCheck::DatabaseBeingChecked, AgentLauncher::localPort(), Settings::instance()->databaseFilePath);
    QTRY_VERIFY_WITH_TIMEOUT(said.contains(beingChecked), 90000);
    // The check itself comes to its end while the other look still waits.
    QTRY_VERIFY_WITH_TIMEOUT(check.state() != AgentStartupCheck::Checking, 120000);
    QCOMPARE(int(check.state()), int(AgentStartupCheck::DatabaseBeingChecked));
    QVERIFY(lookUnderWay(m_db));
    QCOMPARE(AgentTrouble::instance()->state(), AgentStartupCheck::DatabaseBeingChecked);
    window.grab().save(TestPaths::artifactDir() + QStringLiteral("/start_beside_a_look_window.png"));
    if (notice.dialog())
        notice.dialog()->grab().save(TestPaths::artifactDir() + QStringLiteral("/start_beside_a_look_notice.png"));

    // The pages say why, and take nothing.
    UserInformation profile(UserInformation::ShowCurrent);
    profile.resize(940, 569);
    profile.show();
    Manuallnput entry(nullptr);
    entry.resize(940, 569);
    entry.show();
    QTRY_VERIFY_WITH_TIMEOUT(shownNotices(&entry).endsWith(beingChecked), 30000);
    QVERIFY(!entry.isEnabled());
    QVERIFY(!profile.ownerLoaded());

    // The other look goes on and ends: nobody starts anything again.
    other.goOn();
    QTRY_VERIFY_WITH_TIMEOUT(!AgentTrouble::instance()->lasts(), 90000);
    QTRY_VERIFY_WITH_TIMEOUT(shownDialogs().isEmpty(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(VetData::instance()->currentPetIdx(), m_pet, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(profile.ownerLoaded(), 30000);
    QCOMPARE(profile.findChild<QLineEdit *>(QStringLiteral("userNameEdit"))->text(), QStringLiteral("Ann"));
    QTRY_VERIFY(!profile.recordNotice()->isVisible());
    QTRY_VERIFY(entry.isEnabled());
    QTRY_VERIFY(shownNotices(&entry).isEmpty());
    QCOMPARE(mostAtOnce, 1);
    QCOMPARE(said, QStringList { beingChecked });

    // A reading typed by hand is stored for the pet now shown.
    BalloonLog log;
    entry.findChild<QDateEdit *>(QStringLiteral("dateEdit"))->setDate(QDate(2024, 6, 2));
    entry.hourSpinboxWidget()->edit()->setText(QStringLiteral("7"));
    entry.minuteSpinboxWidget()->edit()->setText(QStringLiteral("15"));
    QTest::keyClicks(entry.findChild<UiGlucoseEdit *>(QStringLiteral("glucoseValueLineEdit")), QStringLiteral("142"));
    QTest::mouseClick(entry.saveButtonWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_VERIFY_WITH_TIMEOUT(
        log.messages().contains(QCoreApplication::translate("Manuallnput", "POPUPHANDLER_GLUCOSE_DATA_ADDED_POPUP")),
        30000);
    QCOMPARE(seed::readings(agent(QStringLiteral("getLogbook1"), seed::allData(m_pet))).size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(SLObject::unansweredCount(), 0, 30000);
    QVERIFY(UIAlertView::liveOverlays().isEmpty());
    const QStringList missed
        = clicksThatMissed({ entry.findChild<UiGlucoseEdit *>(QStringLiteral("glucoseValueLineEdit")) });
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join('\n')));
}

QTEST_MAIN(TestStartBesideALook)
#include "tst_start_beside_a_look.moc"
