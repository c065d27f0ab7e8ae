// Kanoro starts on a database another Kanoro's data service is still
// opening, with no journal to look at: that service was stopped in its plain
// open (SIGSTOP), as a busy or suspended machine holds it, and goes on later.
// The program's own agent, started the way the program does, waits for that
// open at each request; the start is told with the program's own start-up
// notice over its main window, in the language the system names.

#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "BalloonLog.h"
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
#include "shell/MainView.h"
#include "shell/StartCheckNotice.h"
#include "uikit/UIAlertView.h"
#include "uikit/UiGlucoseEdit.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiSpinbox.h"
#include "users/UserInformation.h"

#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QtTest>
#include <csignal>
#include <ctime>
#include <memory>

namespace {
// The window as a person sees it, with the start notice over it.
QImage screen(QWidget *window, ExitConfirmDialog *dialog)
{
    QImage shot = window->grab().toImage();
    if (dialog) {
        QPainter painter(&shot);
        painter.drawPixmap(dialog->pos() - window->pos(), dialog->grab());
    }
    return shot;
}
} // namespace

class TestStartBesideAnOpen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void toldAsAnotherKanoroOpeningAndTheRecordsComeByThemselves();

private:
    std::unique_ptr<TempSettings> m_settings;
    LocalAgent m_agent;
    AgentProcess m_other;
    QString m_db;
    QString m_pet;
};

void TestStartBesideAnOpen::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // No language set: the system's, as at a first start.
    m_settings = std::make_unique<TempSettings>();
    const QString folder = SharedDataFolder::path();
    QVERIFY(SharedDataFolder::ensure(folder));
    m_db = QDir(folder).filePath(QStringLiteral("kanoro.sqlite"));

    // The records of the shared database, and rows that make an open's
    // quick check of the file last a while. No journal lies beside it.
    AgentProcess maker;
    QVERIFY(maker.start(m_db));
    const QString owner = seed::addOwner(maker, QStringLiteral("Ann"));
    m_pet = seed::addPet(maker, owner, QStringLiteral("Rex"));
    QVERIFY(!m_pet.isEmpty());
    maker.stop();
    QVERIFY(addBulk(m_db, 600000));
}

void TestStartBesideAnOpen::cleanupTestCase()
{
    if (m_other.isRunning())
        ::kill(pid_t(m_other.process()->processId()), SIGCONT);
    m_agent.stop();
    m_other.stop();
}

// Another Kanoro's data service is stopped in its plain open; this Kanoro
// starts meanwhile. The one word said is what is true: our service is still
// opening the file it names, or another Kanoro is, and the records come by
// themselves. The user closes it, and it stays closed, though the start
// check and the watch meet the same wait again. The waiting cover over the
// window keeps the window's size whatever the dialog's. Once the other open
// goes on and ends, the owner and pet lists load and the pages open without
// a restart, and a reading typed by hand is stored.
void TestStartBesideAnOpen::toldAsAnotherKanoroOpeningAndTheRecordsComeByThemselves()
{
    // The other Kanoro's service starts its open and is stopped in it: it
    // holds its opening mark, and its connection reads the file.
    const auto inOpen = [this](pid_t opening) {
        return agentHolds(m_db, kOpeningByte) && lockOn(m_db, kSharedByte).l_pid == opening;
    };
    // What both agents did, where the test fails.
    const auto logOnFailure = qScopeGuard([this] {
        QFile log(QFileInfo(m_db).absoluteDir().filePath(QStringLiteral("kanoro_agent.log")));
        if (QTest::currentTestFailed() && log.open(QIODevice::ReadOnly))
            qWarning().noquote() << "agent log:" << log.readAll();
    });
    HeldOpen other(m_other);
    QVERIFY2(other.hold(m_db, inOpen), "the other open was not seen");
    const pid_t opening = pid_t(m_other.process()->processId());
    QVERIFY(inOpen(opening));
    QVERIFY(!lookUnderWay(m_db));

    // This Kanoro starts as its main does: the agent before the settings,
    // which would start one of their own, then the window, the lists, the
    // check and its notice.
    QVERIFY(m_agent.begin(m_db));
    loadTranslator();
    MainView window(nullptr);
    window.resize(1024, 768);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    VetData::instance();
    AgentStartupCheck check(AgentLauncher::localUrl(), AgentLauncher::wasStarted());
    check.setKeySource([] { return Settings::instance()->getAgentKey(); });
    check.setLocalAgent(AgentLauncher::localPort(), Settings::instance()->databaseFilePath);
    StartCheckNotice notice(&check, &window, true);
    // Every dialog shown, every word said, and every cover that does not
    // cover its window, all along.
    int mostAtOnce = 0;
    QStringList said;
    QStringList shrunk;
    bool closed = false;
    int shownSinceClosed = 0;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        const QList<ExitConfirmDialog *> shown = shownDialogs();
        mostAtOnce = qMax(mostAtOnce, shown.size());
        if (closed)
            shownSinceClosed += shown.size();
        for (const ExitConfirmDialog *dialog : shown) {
            if (!said.contains(dialog->text()))
                said << dialog->text();
        }
        for (const UIAlertView *cover : UIAlertView::liveOverlays()) {
            const QWidget *host = cover->parentWidget();
            if (cover->isVisible() && host && cover->geometry() != host->rect())
                shrunk << QStringLiteral("%1x%2 at %3,%4 over %5 of %6x%7")
                              .arg(cover->width())
                              .arg(cover->height())
                              .arg(cover->x())
                              .arg(cover->y())
                              .arg(QString::fromLatin1(host->metaObject()->className()))
                              .arg(host->width())
                              .arg(host->height());
        }
    });
    watch.start(20);
    check.start();

    const int port = AgentLauncher::localPort();
    const QString file = Settings::instance()->databaseFilePath;
    const QString opened = AgentStartupCheck::message(AgentStartupCheck::DatabaseOpenedByAnother, port, file);
    const QStringList trueWords { AgentStartupCheck::openingMessage(file), opened };

    // The first word: one of what is true, naming the file.
    QTRY_VERIFY_WITH_TIMEOUT(!said.isEmpty(), 90000);
    QVERIFY2(trueWords.contains(said.first()), qPrintable(said.first()));
    QVERIFY(said.first().contains(QDir::toNativeSeparators(file)));
    QCOMPARE(shownDialogs().size(), 1);
    const QString language = QLocale().name();
    ExitConfirmDialog *first = shownDialogs().first();
    QVERIFY(screen(&window, first)
                .save(TestPaths::artifactDir() + QStringLiteral("/start_beside_an_open_%1.png").arg(language)));

    // The user closes it; the wait goes on.
    QTest::mouseClick(first->okButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    closed = true;
    QTRY_VERIFY(shownDialogs().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(check.state() != AgentStartupCheck::Checking, 120000);
    QCOMPARE(check.state(), AgentStartupCheck::DatabaseOpenedByAnother);
    QCOMPARE(AgentTrouble::instance()->state(), AgentStartupCheck::DatabaseOpenedByAnother);
    QVERIFY(inOpen(opening));

    // The pages say why, and take nothing.
    UserInformation profile(UserInformation::ShowCurrent);
    profile.resize(940, 569);
    profile.show();
    Manuallnput entry(nullptr);
    entry.resize(940, 569);
    entry.show();
    QTRY_VERIFY_WITH_TIMEOUT(shownNotices(&entry).endsWith(opened), 30000);
    QVERIFY(!entry.isEnabled());
    QVERIFY(!profile.ownerLoaded());
    // The watch asks again meanwhile and meets the same wait: no word again.
    QTest::qWait(25000);
    QCOMPARE(AgentTrouble::instance()->state(), AgentStartupCheck::DatabaseOpenedByAnother);

    // The other open goes on and ends: nobody starts anything again.
    other.goOn();
    QTRY_VERIFY_WITH_TIMEOUT(!AgentTrouble::instance()->lasts(), 90000);
    QTRY_COMPARE_WITH_TIMEOUT(VetData::instance()->currentPetIdx(), m_pet, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(profile.ownerLoaded(), 30000);
    QCOMPARE(profile.findChild<QLineEdit *>(QStringLiteral("userNameEdit"))->text(), QStringLiteral("Ann"));
    QTRY_VERIFY(!profile.recordNotice()->isVisible());
    QTRY_VERIFY(entry.isEnabled());
    QTRY_VERIFY(shownNotices(&entry).isEmpty());
    QCOMPARE(shownSinceClosed, 0);
    QCOMPARE(mostAtOnce, 1);
    QCOMPARE(said.size(), 1);
    QVERIFY2(shrunk.isEmpty(), qPrintable(shrunk.join('\n')));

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
    QCOMPARE(seed::readings(m_agent.command(QStringLiteral("getLogbook1"), seed::allData(m_pet))).size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(SLObject::unansweredCount(), 0, 30000);
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    QVERIFY2(shrunk.isEmpty(), qPrintable(shrunk.join('\n')));
}

QTEST_MAIN(TestStartBesideAnOpen)
#include "tst_start_beside_an_open.moc"
