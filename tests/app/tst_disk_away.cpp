// The disk that holds the records goes away while Kanoro runs, and comes
// back. The user's data folder is a link to a folder on that disk
// (KANORO_TEST_PLACE unset or "folder"), or the database is the user's link
// to the file there ("file"). As the superuser the disk is one of the test's
// own, unmounted under the running data service and mounted again; for any
// other account its folder is renamed away and back, which leaves the link
// leading nowhere the same way. Through the screens: the pages say where the
// way to the records ends and that the disk may not be connected, nothing
// is made at either end of the link, and once the disk is back the records
// come by themselves, and a save is stored in them; a start while the disk
// is away says so over the window, and the word goes once it is back.

#include "AnswerWait.h"
#include "BalloonLog.h"
#include "LocalAgent.h"
#include "LoopDisk.h"
#include "StartNotices.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/AgentStartupCheck.h"
#include "app/AgentTrouble.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "manualentry/Manuallnput.h"
#include "platform/AgentLauncher.h"
#include "platform/SharedDataFolder.h"
#include "shell/ExitConfirmDialog.h"
#include "shell/StartCheckNotice.h"
#include "uikit/UIAlertView.h"
#include "uikit/UiHIconTextButton.h"
#include "users/UserInformation.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <ctime>
#include <memory>
#include <unistd.h>

class TestDiskAway : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void recordsComeBackWithTheDisk();
    void startNoticeGoesWhenTheDiskComes();

private:
    static void settle() { waitForAnswers(30000); }
    QJsonObject agent(const QString &cmd, const QJsonObject &params) { return m_agent.command(cmd, params); }
    bool takeDiskAway();
    bool bringDiskBack();
    // Whether the disk is away as it was left: its mount point empty, or
    // not there at all.
    bool nothingMadeWhereTheDiskWas() const;

    std::unique_ptr<TempSettings> m_settings;
    LocalAgent m_agent;
    QTranslator m_translator;
    QTemporaryDir m_elsewhere;
    LoopDisk m_loop;
    bool m_onLoop = false;
    QString m_disk;
    QString m_link;
    QString m_target;
    QString m_owner;
};

void TestDiskAway::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const bool fileLink = qgetenv("KANORO_TEST_PLACE") == "file";
    m_settings = std::make_unique<TempSettings>(QHash<QString, QVariant> { { "language_type", "en_US" } });
    m_onLoop = ::geteuid() == 0 && m_loop.make(16 << 20);
    if (!m_onLoop)
        qInfo("the disk is a folder renamed away and back: %s",
            ::geteuid() == 0 ? qPrintable(m_loop.why()) : "only the superuser may mount a disk of its own");
    m_disk = m_onLoop ? m_loop.folder() : m_elsewhere.filePath(QStringLiteral("disk"));
    const QString folder = SharedDataFolder::userFolder();
    QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
    if (fileLink) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_link = folder + QStringLiteral("/kanoro.sqlite");
        m_target = m_disk + QStringLiteral("/kanoro.sqlite");
        QVERIFY(QDir().mkpath(m_disk));
        // The records made on the disk while it was there.
        QProcess maker;
        maker.start(TestPaths::binary(QStringLiteral("kanoro_agent")), { QStringLiteral("--make-base"), m_target });
        QVERIFY(maker.waitForFinished(60000) && maker.exitCode() == 0);
        QVERIFY(QFile::setPermissions(m_target, QFile::ReadOwner | QFile::WriteOwner));
    } else {
        m_link = folder;
        m_target = m_disk + QStringLiteral("/Kanoro");
        QVERIFY(QDir().mkpath(m_target));
        QVERIFY(QFile::setPermissions(m_target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QVERIFY(QFile::link(m_target, m_link));
    QCOMPARE(SharedDataFolder::path(), folder);
    QVERIFY(m_agent.begin(QDir(folder).filePath(QStringLiteral("kanoro.sqlite"))));
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);
    m_owner = agent("addOwnerinfo", { { "owner_idx", "" }, { "owner_name", "Ann" }, { "owner_gender", "F" } })
                  .value("owner")
                  .toObject()
                  .value("owner_idx")
                  .toString();
    QVERIFY(!agent("addPetinfo",
        { { "pet_idx", "" }, { "owner_idx", m_owner }, { "pet_name", "Rex" }, { "pet_species", "Dog" },
            { "pet_sex", "M" }, { "pet_birthday", "2019-05-04" } })
                 .value("pet")
                 .toObject()
                 .value("pet_idx")
                 .toString()
                 .isEmpty());
    VetData::instance();
    QTRY_VERIFY_WITH_TIMEOUT(!VetData::instance()->listsMissing() && VetData::instance()->ownerCount() == 1, 20000);
}

void TestDiskAway::cleanupTestCase()
{
    m_agent.stop();
}

bool TestDiskAway::takeDiskAway()
{
    // The data service keeps files of the disk open, as a program does
    // when a disk is pulled out.
    if (m_onLoop)
        return m_loop.unmount(true);
    return QFile::rename(m_disk, m_disk + QStringLiteral(".away"));
}

bool TestDiskAway::bringDiskBack()
{
    if (m_onLoop)
        return m_loop.mountAgain();
    return QFile::rename(m_disk + QStringLiteral(".away"), m_disk);
}

bool TestDiskAway::nothingMadeWhereTheDiskWas() const
{
    if (!m_onLoop)
        return !QFileInfo::exists(m_disk);
    return QDir(m_disk).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void TestDiskAway::recordsComeBackWithTheDisk()
{
    QWidget window;
    window.resize(1024, 768);
    window.show();
    BalloonLog balloons;
    UserInformation profile(UserInformation::ShowCurrent);
    Manuallnput entry(nullptr);
    const std::initializer_list<QWidget *> pages { &profile, &entry };
    for (QWidget *page : pages) {
        page->resize(940, 569);
        page->show();
    }
    QTRY_VERIFY_WITH_TIMEOUT(profile.ownerLoaded(), 20000);
    settle();

    // The disk goes away while Kanoro runs; the next look at the records
    // meets it.
    QVERIFY(takeDiskAway());
    VetData::instance()->reloadOwnersList();
    QTRY_COMPARE_WITH_TIMEOUT(AgentTrouble::instance()->state(), AgentStartupCheck::DatabaseLinkTargetMissing, 30000);
    const QString said = AgentTrouble::instance()->text();
    QVERIFY2(said.contains(m_link) && said.contains(m_target) && said.contains("not be connected or mounted")
            && said.contains("Do not make"),
        qPrintable(said));
    QVERIFY2(!said.contains("write to that folder") && !said.contains("removed or replaced"), qPrintable(said));
    for (QWidget *page : pages) {
        QTRY_VERIFY(!page->isEnabled());
        QTRY_VERIFY2(shownNotices(page).contains(said), qPrintable(shownNotices(page)));
    }
    const QString place = qgetenv("KANORO_TEST_PLACE") == "file" ? QStringLiteral("file") : QStringLiteral("folder");
    profile.grab().save(TestPaths::artifactDir() + QStringLiteral("/disk_away_%1.png").arg(place));
    // Kanoro waits for the disk, and makes nothing where it was.
    QTest::qWait(3 * 2000);
    QCOMPARE(AgentTrouble::instance()->state(), AgentStartupCheck::DatabaseLinkTargetMissing);
    QVERIFY(nothingMadeWhereTheDiskWas());
    QVERIFY(QFileInfo(m_link).isSymLink());
    const QStringList wrong { "removed or replaced", "Let your account", "No response from server." };
    for (const QString &text : balloons.messages()) {
        for (const QString &word : wrong)
            QVERIFY2(!text.contains(word), qPrintable(text));
    }

    // Back: the records come by themselves, and a save is stored in them.
    QVERIFY(bringDiskBack());
    QTRY_VERIFY_WITH_TIMEOUT(!AgentTrouble::instance()->lasts(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!VetData::instance()->listsMissing() && VetData::instance()->ownerCount() == 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(profile.ownerLoaded(), 20000);
    for (QWidget *page : pages) {
        QTRY_VERIFY(page->isEnabled());
        QTRY_VERIFY2(shownNotices(page).isEmpty(), qPrintable(shownNotices(page)));
    }
    settle();
    auto *email = profile.findChild<QLineEdit *>(QStringLiteral("userEmailEdit"));
    QVERIFY(email);
    QTest::keyClicks(email, QStringLiteral("ann@example.org"));
    QTest::mouseClick(profile.saveButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_COMPARE_WITH_TIMEOUT(
        agent("getOwnerinfo", { { "owner_idx", m_owner } }).value("owner").toObject().value("owner_email").toString(),
        QStringLiteral("ann@example.org"), 20000);
    settle();
    QVERIFY(UIAlertView::liveOverlays().isEmpty());
    profile.grab().save(TestPaths::artifactDir() + QStringLiteral("/disk_back_%1.png").arg(place));
}

// Kanoro starts while the disk is away: its start notice says where the way
// to the records ends, over the window, and nothing is made. Once the disk
// is back the notice goes by itself and the records show.
void TestDiskAway::startNoticeGoesWhenTheDiskComes()
{
    QVERIFY(takeDiskAway());
    QWidget window;
    window.resize(1024, 768);
    window.show();
    VetData::instance()->reloadOwnersList();
    AgentStartupCheck check(AgentLauncher::localUrl(), AgentLauncher::wasStarted());
    check.setKeySource([] { return Settings::instance()->getAgentKey(); });
    check.setLocalAgent(AgentLauncher::localPort(), Settings::instance()->databaseFilePath);
    StartCheckNotice notice(&check, &window, true);
    check.start();
    QTRY_VERIFY_WITH_TIMEOUT(check.state() != AgentStartupCheck::Checking, 30000);
    QCOMPARE(check.state(), AgentStartupCheck::DatabaseLinkTargetMissing);
    QTRY_COMPARE(shownDialogs().size(), 1);
    const QString said = shownDialogs().first()->text();
    QVERIFY2(said.contains(m_link) && said.contains(m_target) && said.contains("Do not make"), qPrintable(said));
    QVERIFY(nothingMadeWhereTheDiskWas());

    QVERIFY(bringDiskBack());
    QTRY_VERIFY_WITH_TIMEOUT(shownDialogs().isEmpty(), 60000);
    QTRY_VERIFY(!AgentTrouble::instance()->lasts());
    QTRY_VERIFY_WITH_TIMEOUT(!VetData::instance()->listsMissing() && VetData::instance()->ownerCount() == 1, 20000);
    settle();
    QVERIFY(UIAlertView::liveOverlays().isEmpty());
}

QTEST_MAIN(TestDiskAway)
#include "tst_disk_away.moc"
