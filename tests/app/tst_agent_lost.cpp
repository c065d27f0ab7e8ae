// A data service lost or held while the program runs, with the program's own
// local agent (started and started again the way the program does): a page
// and its save after the agent was killed, a save and an import while the
// agent stops, an agent that cannot be started again, a database file
// removed under the agent, and answers that come after the bound.

#include "../agent/AgentSeed.h"
#include "AgentLog.h"
#include "AgentProcess.h"
#include "AnswerWait.h"
#include "BalloonLog.h"
#include "HeldAnswer.h"
#include "InterfaceLanguage.h"
#include "LocalAgent.h"
#include "LostDatabase.h"
#include "PrintServer.h"
#include "StartNotices.h"
#include "SystemPrintAnswer.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "TimeWaitPort.h"
#include "TinyHttpServer.h"
#include "app/AgentKey.h"
#include "app/AgentTrouble.h"
#include "app/NotificationCenter.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "exchange/DataLoadView.h"
#include "exchange/DataSendView.h"
#include "exchange/dataimportcompleteview.h"
#include "health/UserHealth.h"
#include "health/UserHealthForm.h"
#include "logbook/LogBook1.h"
#include "logbook/LogBook1Model.h"
#include "logbook/UserDiaryList.h"
#include "logbook/UserLogBook.h"
#include "manualentry/ManualinputDialog.h"
#include "manualentry/Manuallnput.h"
#include "platform/AgentLauncher.h"
#include "platform/SharedDataFolder.h"
#include "reports/MailDialogView.h"
#include "reports/PrintDialogView.h"
#include "reports/ViewReportMain.h"
#include "shell/MainContentView.h"
#include "shell/StartCheckNotice.h"
#include "shell/TopBarView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UiDoubleEdit.h"
#include "uikit/UiGlucoseEdit.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio4Group.h"
#include "uikit/UiRecordNotice.h"
#include "uikit/UiSpinbox.h"
#include "users/UserInformation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTranslator>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

namespace {
const QString kStopped = QStringLiteral("The data service has stopped and could not be started again. Nothing more "
                                        "can be shown or stored: please close Kanoro and start it again.");
const QString kMayBeStored = QStringLiteral(
    "The data service has not answered yet. Your change may still be stored: please check before you enter it again.");
const QString kNoResponse = QStringLiteral("No response from server.");
const QString kPortTaken = QStringLiteral(
    "The data service is not running: port %1 is used by another program, or still held by a connection that used "
    "it within the last minute. Kanoro cannot show or store any data until the port is free; it goes on by itself "
    "as soon as it is. To use a port of your own, set KANORO_AGENT_PORT to one below 32768 (see the README).");
const QStringList kNotSaved = { QStringLiteral("The glucose data was not saved. Please try again."),
    QStringLiteral("The glucose data was not saved."),
    QStringLiteral("The readings were not saved. Please try again.") };
} // namespace

// Records the posts of "NOTI_MANUAL_INPUT_COMPLETE".
class CompletionRecorder : public QObject {
    Q_OBJECT
public:
    CompletionRecorder()
    {
        NotificationCenter::addObserver(this, QStringLiteral("NOTI_MANUAL_INPUT_COMPLETE"), "hit(bool)");
    }
    ~CompletionRecorder() override
    {
        NotificationCenter::removeObserver(this, QStringLiteral("NOTI_MANUAL_INPUT_COMPLETE"));
    }
    int posts = 0;
public slots:
    void hit(bool) { ++posts; }
};

class TestAgentLost : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void agentThatCannotStartLeavesNoEditablePage();
    void killedAgentIsStartedAgainAndTheSaveStored();
    void saveWhileTheAgentStopsIsStoredOnce_data();
    void saveWhileTheAgentStopsIsStoredOnce();
    void importWhileTheAgentStopsGoesOn_data();
    void importWhileTheAgentStopsGoesOn();
    void refusalAfterTheStartNamesItsFile_data();
    void refusalAfterTheStartNamesItsFile();
    void requestWithTheOldKeyIsSentAgain();
    void keyFileChangedUnderTheAgent_data();
    void keyFileChangedUnderTheAgent();
    void lastingFailureIsSaidByEveryAction_data();
    void lastingFailureIsSaidByEveryAction();
    void removedDatabaseLastsUntilKanoroStartsAgain_data();
    void removedDatabaseLastsUntilKanoroStartsAgain();
    void removedDatabaseIsNotShownBeforeAnySave_data();
    void removedDatabaseIsNotShownBeforeAnySave();
    void lateAnswerIsShownNotCalledUnsaved_data();
    void lateAnswerIsShownNotCalledUnsaved();
    void portHeldByAnEarlierConnection();
    void lockedPagesUnlockOnceThePortIsFree();

private:
    QJsonObject agent(const QString &cmd, const QJsonObject &params) { return m_agent.command(cmd, params); }
    QJsonObject storedOwner() { return agent("getOwnerinfo", { { "owner_idx", m_owner } }).value("owner").toObject(); }
    QList<QJsonObject> storedReadings()
    {
        return seed::readings(agent("getLogbook1", seed::allData(m_pet, QStringLiteral("asc"))));
    }
    static void click(QWidget *button)
    {
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    template <typename T> static T *child(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QLatin1String(name));
    }
    static bool overwrite(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    // Every answer in, whatever the machine's load; a request that nobody
    // answers (the agent cannot be started) ends by itself within the
    // program's restart deadline.
    static void settle() { waitForAnswers(30000); }
    static bool longBalloonSays(const QString &text)
    {
        for (const UIBalloonAlertView *balloon : UIBalloonAlertView::balloons()) {
            if (balloon->text() == text && balloon->durationMs() >= 10000)
                return true;
        }
        return false;
    }

    static QString databaseFile() { return QDir(SharedDataFolder::path()).filePath(QStringLiteral("kanoro.sqlite")); }
    // Takes the database file away while the agent runs, as another member
    // of a shared folder or a restore would: removed, or `replacement`
    // renamed over it (a copy of the file when empty). A second name keeps
    // the file for the tests after this one.
    static bool loseDatabase(bool replaced, const QString &replacement = QString())
    {
        return LostDatabase::lose(databaseFile(), keptDatabase(), replaced, replacement);
    }
    static QString keptDatabase() { return databaseFile() + QStringLiteral(".kept"); }
    // Shows the page as Manual Entry shows it and types a reading into it.
    void typeReading(Manuallnput &entry, const QDateTime &time, const QString &glucose)
    {
        entry.resize(940, 569);
        entry.show();
        settle();
        child<QDateEdit>(&entry, "dateEdit")->setDate(time.date());
        entry.hourSpinboxWidget()->edit()->setText(QString::number(time.time().hour()));
        entry.minuteSpinboxWidget()->edit()->setText(QString::number(time.time().minute()));
        QTest::keyClicks(child<UiGlucoseEdit>(&entry, "glucoseValueLineEdit"), glucose);
    }
    // A pet with readings enough that their list is an answer of megabytes,
    // which a HeldAnswer holds the agent's stop behind.
    QString bulkPet();
    // Asks the agent that now serves the local port for the bulk pet's
    // readings, taken slowly.
    bool holdTheStop(HeldAnswer &held);
    // What a stop must never bring: the words of a failure, in the language
    // shown now.
    static QStringList stopFailures()
    {
        QStringList texts;
        for (const char *key :
            { "AGENT_STOPPED_RESTART_KANORO", "POPUPHANDLER_SERVICE_STOPPING_POPUP", "AGENT_NOT_ANSWERED_MAY_BE_STORED",
                "POPUP_EMPTY_REQUEST_FROM_SERVER", "AGENT_PORT_TAKEN_NOTHING_SENT" })
            texts << QCoreApplication::translate("PopupHandler", key);
        return texts;
    }
    static void noFailureSaid(const BalloonLog &log)
    {
        for (const QString &text : stopFailures())
            QVERIFY2(!log.messages().contains(text), qPrintable(log.messages().join('\n')));
    }
    // The kept file back in its place; the agent is started again on it.
    bool putDatabaseBack()
    {
        m_agent.kill();
        if (!LostDatabase::putBack(keptDatabase(), databaseFile()))
            return false;
        return AgentLauncher::startAgain() && m_agent.waitUntilAnswering();
    }

    LocalAgent m_agent;
    std::unique_ptr<TempSettings> m_settings;
    // A print system of the test's own, so that nothing can reach a printer
    // of the machine; not running where it cannot be had.
    PrintServer m_printServer;
    QTranslator m_translator;
    QString m_owner;
    QString m_pet;
    QString m_bulkPet;
};

void TestAgentLost::initTestCase()
{
    // Before anything asks for printers: the print library keeps the first
    // print system it finds.
    if (PrintServer::unavailable().isEmpty() && m_printServer.start())
        m_printServer.useInThisProcess();
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // The program's own settings: the agent is the local one it starts.
    m_settings = std::make_unique<TempSettings>(QHash<QString, QVariant> { { "language_type", "en_US" } });
    QVERIFY(m_agent.beginInDataFolder());
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);

    m_owner = agent("addOwnerinfo",
        { { "owner_idx", "" }, { "owner_name", "Ann" }, { "owner_gender", "F" }, { "owner_birthday", "1980-02-03" },
            { "owner_dr_name", "Dr. Kim" } })
                  .value("owner")
                  .toObject()
                  .value("owner_idx")
                  .toString();
    m_pet = agent("addPetinfo",
        { { "pet_idx", "" }, { "owner_idx", m_owner }, { "pet_name", "Rex" }, { "pet_species", "Dog" },
            { "pet_sex", "M" }, { "pet_birthday", "2019-05-04" } })
                .value("pet")
                .toObject()
                .value("pet_idx")
                .toString();
    QVERIFY(!m_pet.isEmpty());
    agent("addPetHealthinfo", { { "pet_idx", m_pet }, { "glucose_unit", "mg/dL" } });
    agent("setHealthinfo", { { "pet_idx", m_pet }, { "insulins", "Lantus" }, { "is_insulin", "Y" } });

    QVERIFY(Settings::instance()->shouldStartAgent());
    QCOMPARE(Settings::instance()->getAgentUrl(), AgentLauncher::localUrl());
    QCOMPARE(m_agent.starts(), 1);
    VetData::instance();
    QTRY_COMPARE(VetData::instance()->currentPetIdx(), m_pet);
}

void TestAgentLost::cleanup()
{
    // A stop a test made lasts in this process until the agent answers again.
    AgentTrouble::instance()->set(AgentStartupCheck::Running);
    m_agent.resume();
    m_agent.setStartable(true);
    // A test that failed half-way may have left the agent gone.
    if (!m_agent.waitUntilAnswering(500))
        AgentLauncher::startAgain();
    SLObject::setTransferTimeout(30000);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<UIDialog *>(w))
            w->close();
    }
    settle();
    qDeleteAll(UIBalloonAlertView::balloons());
    // A removed database emptied the owner and pet lists.
    if (VetData::instance()->petCount() == 0 || VetData::instance()->currentPetIdx() != m_pet) {
        VetData::instance()->getOwnersList();
        QTRY_COMPARE_WITH_TIMEOUT(VetData::instance()->currentPetIdx(), m_pet, 20000);
    }
}

void TestAgentLost::cleanupTestCase()
{
    m_agent.stop();
}

// With the agent gone and its program no longer startable, the page says
// the service stopped and shows nothing that could be saved.
void TestAgentLost::agentThatCannotStartLeavesNoEditablePage()
{
    m_agent.setStartable(false);
    m_agent.kill();
    BalloonLog log;

    std::unique_ptr<UserInformation> profile(new UserInformation(UserInformation::ShowCurrent));
    profile->show();
    QTRY_VERIFY_WITH_TIMEOUT(log.messages().contains(kStopped), 20000);
    settle();
    QVERIFY(!log.messages().contains(kNoResponse));
    QVERIFY(!profile->ownerLoaded());
    QVERIFY(!child<QLineEdit>(profile.get(), "userNameEdit")->isEnabled());
    QVERIFY(!child<QLineEdit>(profile.get(), "userEmailEdit")->isEnabled());
    QVERIFY(!child<QLineEdit>(profile.get(), "lineEdit_pet_name")->isEnabled());
    QVERIFY(!profile->saveButton()->isEnabled());
    QVERIFY(!profile->addPetButton()->isEnabled());
    QVERIFY(profile->recordNotice()->isVisible());
    profile->resize(940, 569);
    settle();
    profile->grab().save(TestPaths::artifactDir() + QStringLiteral("/agent_lost_profile.png"));
    // The notice says what helps while the service stays stopped.
    QCOMPARE(profile->recordNotice()->text(),
        QStringLiteral("This record could not be loaded, so it cannot be changed here. ") + kStopped);

    log.clear();
    std::unique_ptr<UserHealth> health(new UserHealth(nullptr));
    health->show();
    QTRY_VERIFY_WITH_TIMEOUT(log.messages().contains(kStopped), 20000);
    // The page's other loads meet the stopped service too, each in its time.
    settle();
    QVERIFY(!health->isEnabled());
    QVERIFY(health->loadedPet().isEmpty());
    QVERIFY(health->recordNotice()->isVisible());
    QVERIFY(UIAlertView::liveOverlays().isEmpty());

    // The agent can be started again: the next request starts it.
    m_agent.setStartable(true);
    profile.reset(new UserInformation(UserInformation::ShowCurrent));
    profile->show();
    QTRY_VERIFY_WITH_TIMEOUT(profile->ownerLoaded(), 20000);
    QVERIFY(!profile->recordNotice()->isVisible());
}

// Killed under an open page: the save finds nobody listening, the agent is
// started again and the same save stored, with the record as shown.
void TestAgentLost::killedAgentIsStartedAgainAndTheSaveStored()
{
    const QJsonObject before = storedOwner();
    QCOMPARE(before.value("owner_name").toString(), QStringLiteral("Ann"));
    const int starts = m_agent.starts();
    m_agent.kill();
    BalloonLog log;

    // Opened while nobody listens: loaded from the agent started again.
    UserInformation page(UserInformation::ShowCurrent);
    page.show();
    QTRY_VERIFY_WITH_TIMEOUT(page.ownerLoaded() && page.petLoaded(), 20000);
    QCOMPARE(m_agent.starts(), starts + 1);
    QCOMPARE(child<QLineEdit>(&page, "userNameEdit")->text(), QStringLiteral("Ann"));
    QCOMPARE(child<QLineEdit>(&page, "lineEdit_pet_name")->text(), QStringLiteral("Rex"));

    // Killed again before the save: the save itself starts it.
    settle();
    QTest::keyClicks(child<QLineEdit>(&page, "userEmailEdit"), QStringLiteral("ann@example.org"));
    m_agent.kill();
    click(page.saveButton());
    QTRY_COMPARE_WITH_TIMEOUT(storedOwner().value("owner_email").toString(), QStringLiteral("ann@example.org"), 20000);
    QCOMPARE(m_agent.starts(), starts + 2);
    const QJsonObject after = storedOwner();
    for (const char *key : { "owner_name", "owner_gender", "owner_birthday", "owner_dr_name" })
        QCOMPARE(after.value(key).toString(), before.value(key).toString());
    QTRY_VERIFY(!page.ownerModified());
    settle();
    QVERIFY2(!log.messages().contains(kNoResponse) && !log.messages().contains(kStopped),
        qPrintable(log.messages().join('\n')));
    QVERIFY(UIAlertView::liveOverlays().isEmpty());
}

QString TestAgentLost::bulkPet()
{
    if (!m_bulkPet.isEmpty())
        return m_bulkPet;
    const QString pet = agent("addPetinfo",
        { { "pet_idx", "" }, { "owner_idx", m_owner }, { "pet_name", "Bulk" }, { "pet_species", "Cat" },
            { "pet_sex", "F" }, { "pet_birthday", "2018-01-02" } })
                            .value("pet")
                            .toObject()
                            .value("pet_idx")
                            .toString();
    // About 370 bytes a reading in the list: 20,000 are well past what the
    // socket buffers of both ends hold.
    const QDateTime start(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC);
    for (int batch = 0; batch < 20; ++batch) {
        QJsonArray readings;
        for (int i = 0; i < 1000; ++i)
            readings.append(seed::reading(pet, QString::number(60 + i % 300),
                start.addSecs(600 * (batch * 1000 + i)).toString(Qt::ISODate), { { "manual", "N" } }));
        const QJsonObject request { { "ver", "1.0" }, { "cmd", "uploadData" }, { "data", readings } };
        if (AgentProcess::code(QJsonDocument::fromJson(
                AgentProcess::postTo(m_agent.url(), QJsonDocument(request).toJson(QJsonDocument::Compact), 60000,
                    AgentProcess::keyIn(SharedDataFolder::path(), AgentLauncher::localPort()))
                    .body)
                                   .object())
            != QString())
            return QString();
    }
    m_bulkPet = pet;
    return pet;
}

bool TestAgentLost::holdTheStop(HeldAnswer &held)
{
    const QString pet = bulkPet();
    if (pet.isEmpty())
        return false;
    const QJsonObject request { { "ver", "1.0" }, { "cmd", "getLogbook1" },
        { "data", QJsonArray { seed::allData(pet) } } };
    return held.hold(AgentLauncher::localPort(),
        AgentProcess::keyIn(SharedDataFolder::path(), AgentLauncher::localPort()),
        QJsonDocument(request).toJson(QJsonDocument::Compact));
}

void TestAgentLost::saveWhileTheAgentStopsIsStoredOnce_data()
{
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QString>("language");
    QTest::newRow("SIGTERM, as at a log-out") << "SIGTERM"
                                              << "en_US";
    QTest::newRow("SIGTERM, Korean") << "SIGTERM"
                                     << "ko_KR";
    QTest::newRow("exitKanoro from another program") << "exitKanoro"
                                                     << "en_US";
}

// The agent Kanoro started is told to stop (a log-out's SIGTERM, or another
// program's exitKanoro) and lingers in its stop behind a slow client while
// the user saves a reading by hand. Nothing of the save reached the agent
// that stops: once that agent has gone, Kanoro starts another and the save
// goes to it, stored once, without a word of failure and without telling
// the user to close Kanoro.
void TestAgentLost::saveWhileTheAgentStopsIsStoredOnce()
{
    QFETCH(QString, stop);
    QFETCH(QString, language);
    QVERIFY(m_agent.waitUntilAnswering());
    const Language shown(language);
    QVERIFY(shown.loaded());
    const QString added = QCoreApplication::translate("Manuallnput", "POPUPHANDLER_GLUCOSE_DATA_ADDED_POPUP");
    static int row = 0;
    const QDate day(2024, 8, 1 + row++);

    Manuallnput entry(nullptr);
    typeReading(entry, QDateTime(day, QTime(7, 15)), QStringLiteral("151"));
    const int readingsBefore = storedReadings().size();
    const int starts = m_agent.starts();

    HeldAnswer held;
    QVERIFY(holdTheStop(held));
    BalloonLog log;
    const AgentLog agentLog(databaseFile());
    if (stop == QLatin1String("SIGTERM"))
        m_agent.terminate();
    else
        m_agent.stop();
    QTRY_VERIFY_WITH_TIMEOUT(agentLog.says(QStringLiteral("stopping")), 10000);
    click(entry.saveButtonWidget());
    QTRY_VERIFY2_WITH_TIMEOUT(log.messages().contains(added), qPrintable(log.messages().join('\n')), 60000);
    held.release();
    settle();

    QCOMPARE(m_agent.starts(), starts + 1);
    const QList<QJsonObject> readings = storedReadings();
    QCOMPARE(readings.size(), readingsBefore + 1);
    int saved = 0;
    for (const QJsonObject &r : readings)
        saved += r.value("time").toString().startsWith(day.toString(Qt::ISODate) + QStringLiteral("T07:15"))
            && r.value("glucose_data").toString() == QLatin1String("151");
    QCOMPARE(saved, 1);
    QCOMPARE(child<UiGlucoseEdit>(&entry, "glucoseValueLineEdit")->text(), QString());
    noFailureSaid(log);
    QVERIFY(!AgentTrouble::instance()->lasts());
    QVERIFY(UIAlertView::liveOverlays().isEmpty());
    const QStringList missed = clicksThatMissed({ child<UiGlucoseEdit>(&entry, "glucoseValueLineEdit") });
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join('\n')));
}

void TestAgentLost::importWhileTheAgentStopsGoesOn_data()
{
    QTest::addColumn<bool>("anothersAgent");
    QTest::addColumn<QString>("language");
    QTest::newRow("SIGTERM to the agent Kanoro started") << false << "en_US";
    // Two members of the machine-wide folder share one agent: the other
    // member's, which their Kanoro tells to exit when they close it.
    QTest::newRow("the other member closes Kanoro, Korean") << true << "ko_KR";
}

// An import of thousands of readings goes up in batches while the agent that
// serves them stops, lingering behind a slow client: the batch it took is
// answered in full, the next goes to the agent Kanoro starts once that one
// has gone. Every reading is stored once, and the result says so.
void TestAgentLost::importWhileTheAgentStopsGoesOn()
{
    QFETCH(bool, anothersAgent);
    QFETCH(QString, language);
    QVERIFY(m_agent.waitUntilAnswering());
    QVERIFY(!bulkPet().isEmpty());
    const Language shown(language);
    QVERIFY(shown.loaded());
    static int row = 0;
    const int year = 2010 + row++;
    const int total = 5000;
    QByteArray bytes = "name,species,birthday,sex,\nRex,Dog,2019-05-04,Male\n"
                       "time,org_glucose value(mg/dL),glucose value(mg/dL),manual,cs,memo,exercise,meal,"
                       "insulin_type,insulin_amount,flag_hilo,flag_fasting,flag_nomark,flag_ketone,flag_ext,cloud,"
                       "flag_meal,breed,\n";
    const QDateTime start(QDate(year, 1, 1), QTime(0, 0));
    for (int i = 0; i < total; ++i)
        bytes += start.addSecs(600 * i).toString("yyyy-MM-dd HH:mm:ss ").toUtf8() + ","
            + QByteArray::number(60 + i % 300) + ",,N,,line " + QByteArray::number(i) + ",\n";
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("diary.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    const auto inYear = [this, year] {
        int count = 0;
        for (const QJsonObject &r : storedReadings())
            count += r.value("time").toString().startsWith(QString::number(year));
        return count;
    };

    // The other member's agent serves the folder; the one Kanoro started has gone.
    std::unique_ptr<AgentProcess> other;
    if (anothersAgent) {
        m_agent.kill();
        other = std::make_unique<AgentProcess>();
        other->setPort(AgentLauncher::localPort());
        QVERIFY(other->start(databaseFile()));
    }
    const int starts = m_agent.starts();

    DataLoadView dialog;
    dialog.show();
    dialog.importFile(path);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isReading(), 30000);
    settle();
    HeldAnswer held;
    QVERIFY(holdTheStop(held));
    BalloonLog log;
    const AgentLog agentLog(databaseFile());
    click(dialog.uploadButton());
    QTRY_VERIFY_WITH_TIMEOUT(dialog.uploadCounts().answered >= 1000, 30000);
    if (other)
        AgentProcess::postTo(other->url(), R"({"ver":"1.0","cmd":"exitKanoro"})", 3000, other->key());
    else
        m_agent.terminate();
    QTRY_VERIFY_WITH_TIMEOUT(agentLog.says(QStringLiteral("stopping")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isUploaded(), 120000);
    held.release();
    settle();
    if (other)
        QVERIFY(other->waitForEnd(30000));

    QCOMPARE(m_agent.starts(), starts + 1);
    QVERIFY2(dialog.uploadCounts().clean(), qPrintable(dialog.resultView()->resultText()));
    QCOMPARE(dialog.uploadCounts().added, total);
    QCOMPARE(inYear(), total);
    QVERIFY2(!dialog.resultView()->resultText().contains(
                 QCoreApplication::translate("dataimportcompleteview", "DATA_IMPORT_STOPPED_SERVICE_STOPPING")),
        qPrintable(dialog.resultView()->resultText()));
    noFailureSaid(log);
    QVERIFY(UIAlertView::liveOverlays().isEmpty());
    const QStringList missed = clicksThatMissed({ dialog.uploadButton() });
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join('\n')));
}

void TestAgentLost::refusalAfterTheStartNamesItsFile_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en_US";
    QTest::newRow("Korean") << "ko_KR";
}

// Long after Kanoro's start, a directory appears where the journal beside the
// database belongs, and the agent is started again (after a crash): the save
// that meets its refusal says which file, why and what helps, as the start
// would, long enough to be read, and stores nothing. With the directory gone,
// the same save is stored.
void TestAgentLost::refusalAfterTheStartNamesItsFile()
{
    QFETCH(QString, language);
    QVERIFY(m_agent.waitUntilAnswering());
    const Language shown(language);
    QVERIFY(shown.loaded());
    static int row = 0;
    const QDate day(2024, 9, 1 + row++);
    Manuallnput entry(nullptr);
    typeReading(entry, QDateTime(day, QTime(8, 40)), QStringLiteral("133"));
    const int readingsBefore = storedReadings().size();

    // The agent left no transaction open: whatever journal lies there holds
    // nothing to undo, and is kept aside meanwhile.
    m_agent.kill();
    const QString journal = databaseFile() + QStringLiteral("-journal");
    const QString keptJournal = journal + QStringLiteral(".kept");
    QFile::remove(keptJournal);
    const bool hadJournal = QFileInfo(journal).isFile();
    QVERIFY(!hadJournal || QFile::rename(journal, keptJournal));
    QVERIFY(QDir().mkdir(journal));
    auto restore = qScopeGuard([&] {
        QDir().rmdir(journal);
        if (hadJournal)
            QFile::rename(keptJournal, journal);
    });

    BalloonLog log;
    click(entry.saveButtonWidget());
    QTRY_VERIFY_WITH_TIMEOUT(!log.messages().isEmpty() && SLObject::unansweredCount() == 0, 30000);
    settle();
    const QString said = log.messages().join('\n');
    const QString named = QDir::toNativeSeparators(journal);
    QVERIFY2(said.contains(named) && said.contains(QDir::toNativeSeparators(databaseFile())), qPrintable(said));
    QVERIFY2(!said.contains(QLatin1String("db001")), qPrintable(said));
    QVERIFY(longBalloonSays(log.messages().first()));
    if (language == QLatin1String("ko_KR"))
        QVERIFY2(said.contains(QStringLiteral("Kanoro를 다시 시작")), qPrintable(said));
    // Kept as typed, for the save once the file is put right.
    QCOMPARE(child<UiGlucoseEdit>(&entry, "glucoseValueLineEdit")->text(), QStringLiteral("133"));
    entry.grab().save(TestPaths::artifactDir() + QStringLiteral("/agent_lost_refusal_names_file_") + language + ".png");

    restore.dismiss();
    QVERIFY(QDir().rmdir(journal));
    QVERIFY(!hadJournal || QFile::rename(keptJournal, journal));
    QCOMPARE(storedReadings().size(), readingsBefore);
    log.clear();
    qDeleteAll(UIBalloonAlertView::balloons());
    click(entry.saveButtonWidget());
    QTRY_VERIFY_WITH_TIMEOUT(
        log.messages().contains(QCoreApplication::translate("Manuallnput", "POPUPHANDLER_GLUCOSE_DATA_ADDED_POPUP")),
        30000);
    QCOMPARE(storedReadings().size(), readingsBefore + 1);
    settle();
    QVERIFY(UIAlertView::liveOverlays().isEmpty());
    const QStringList missed = clicksThatMissed({ child<UiGlucoseEdit>(&entry, "glucoseValueLineEdit") });
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join('\n')));
}

// A request that read the key file just before an agent started again wrote
// its new key is refused unread; it goes again with the new key, and the page
// loads without a word of failure.
void TestAgentLost::requestWithTheOldKeyIsSentAgain()
{
    QVERIFY(m_agent.waitUntilAnswering());
    const QString keyFile = AgentKey::fileIn(SharedDataFolder::path());
    const QByteArray key = AgentKey::read(keyFile, AgentLauncher::localPort());
    QVERIFY(!key.isEmpty());
    QFile published(keyFile);
    QVERIFY(published.open(QIODevice::ReadOnly));
    const QByteArray content = published.readAll();
    published.close();
    const int starts = m_agent.starts();
    BalloonLog log;

    // The agent holds the request sent with the old key until the new one is
    // in the file, as an agent that has just taken the port would.
    m_agent.pause();
    QVERIFY(overwrite(keyFile, QByteArray(content).replace(key, QByteArray(key.size(), 'a'))));
    UserInformation page(UserInformation::ShowCurrent);
    page.show();
    // The page's loads are out, with the key they read.
    QTRY_VERIFY(SLObject::unansweredCount() > 0);
    QVERIFY(overwrite(keyFile, content));
    m_agent.resume();

    QTRY_VERIFY_WITH_TIMEOUT(page.ownerLoaded() && page.petLoaded(), 10000);
    QCOMPARE(child<QLineEdit>(&page, "userNameEdit")->text(), QStringLiteral("Ann"));
    QVERIFY(!page.recordNotice()->isVisible());
    QCOMPARE(m_agent.starts(), starts);
    settle();
    QVERIFY2(log.messages().isEmpty(), qPrintable(log.messages().join('\n')));
}

void TestAgentLost::keyFileChangedUnderTheAgent_data()
{
    QTest::addColumn<bool>("removed");
    QTest::newRow("removed") << true;
    QTest::newRow("an older copy put back") << false;
}

// A restore of the folder or another member of a shared one removes or
// replaces the key file while the agent runs: the user's next request goes
// through (the agent writes its key again, the request waits for it), and
// no agent is started again.
void TestAgentLost::keyFileChangedUnderTheAgent()
{
    QFETCH(bool, removed);
    QVERIFY(m_agent.waitUntilAnswering());
    const QString keyFile = AgentKey::fileIn(SharedDataFolder::path());
    const QByteArray key = AgentKey::read(keyFile, AgentLauncher::localPort());
    QVERIFY(!key.isEmpty());
    QFile published(keyFile);
    QVERIFY(published.open(QIODevice::ReadOnly));
    const QByteArray content = published.readAll();
    published.close();
    const int starts = m_agent.starts();
    BalloonLog log;

    if (removed)
        QVERIFY(QFile::remove(keyFile));
    else
        QVERIFY(overwrite(keyFile, QByteArray(content).replace(key, QByteArray(key.size(), 'b'))));
    UserInformation page(UserInformation::ShowCurrent);
    page.show();
    QTRY_VERIFY_WITH_TIMEOUT(page.ownerLoaded() && page.petLoaded(), 15000);
    QCOMPARE(child<QLineEdit>(&page, "userNameEdit")->text(), QStringLiteral("Ann"));
    QVERIFY(!page.recordNotice()->isVisible());
    QCOMPARE(AgentKey::read(keyFile, AgentLauncher::localPort()), key);
    QCOMPARE(m_agent.starts(), starts);
    settle();
    QVERIFY2(log.messages().isEmpty(), qPrintable(log.messages().join('\n')));
}

void TestAgentLost::lastingFailureIsSaidByEveryAction_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("service stopped for good") << "stopped";
    QTest::newRow("another program on the port, answering 403") << "403";
    QTest::newRow("another program on the port, answering 501") << "501";
}

// A failure that lasts is said by every action that meets it, with its reason
// and what helps, long enough to be read; the pages that would store what the
// user enters stay locked and say so, and open again once the service answers.
void TestAgentLost::lastingFailureIsSaidByEveryAction()
{
    QFETCH(QString, fault);
    QVERIFY(m_agent.waitUntilAnswering());
    const int port = AgentLauncher::localPort();
    // A refused key, here by a service of our own account, is an agent of
    // ours we cannot reach; any other error is another program.
    const QString reason = fault == "stopped" ? kStopped
        : fault == "403"
        ? QStringLiteral("The data service is not running: port %1 is held by another Kanoro data service of your "
                         "own account (left by an older Kanoro, or serving another data folder), which refuses this "
                         "Kanoro's key. End that data service (the program kanoro_agent of your account on port %1, "
                         "for example in the system monitor): Kanoro goes on by itself once it has ended.")
              .arg(port)
        : kPortTaken.arg(port);
    std::unique_ptr<TinyHttpServer> other;
    m_agent.kill();
    if (fault == "stopped") {
        m_agent.setStartable(false);
    } else {
        other = std::make_unique<TinyHttpServer>(quint16(port));
        QVERIFY(other->isListening());
        other->status = fault.toInt();
        other->answer = "{\"return\":{\"code\":\"re003\"}}";
    }
    BalloonLog log;
    // Two actions, one after the other: each says the reason and what helps,
    // never only "No response from server.", and long enough to be read.
    for (int action = 0; action < 2; ++action) {
        log.clear();
        UserInformation profile(UserInformation::ShowCurrent);
        profile.show();
        QTRY_VERIFY2_WITH_TIMEOUT(log.messages().contains(reason), qPrintable(log.messages().join('\n')), 20000);
        QVERIFY2(!log.messages().contains(kNoResponse), qPrintable(log.messages().join('\n')));
        bool long_enough = false;
        for (const UIBalloonAlertView *balloon : UIBalloonAlertView::balloons())
            long_enough = long_enough || (balloon->text() == reason && balloon->durationMs() >= 10000);
        QVERIFY(long_enough);
        settle();
        QVERIFY(!profile.isEnabled());
        QVERIFY(profile.recordNotice()->isVisible());
        QCOMPARE(profile.recordNotice()->text(),
            QStringLiteral("This record could not be loaded, so it cannot be changed here. ") + reason);
    }
    QVERIFY(AgentTrouble::instance()->lasts());

    // What the user would store cannot be entered: the pages are locked and say why.
    UserInformation newOwner(UserInformation::NewOwner);
    Manuallnput entry(nullptr);
    for (QWidget *page : std::initializer_list<QWidget *> { &newOwner, &entry }) {
        page->resize(940, 569);
        page->show();
        settle();
        QVERIFY(!page->isEnabled());
        QString said;
        for (const UiRecordNotice *notice : page->findChildren<UiRecordNotice *>())
            said += notice->isVisible() ? notice->text() : QString();
        QCOMPARE(said, QStringLiteral("Nothing can be stored here now. ") + reason);
    }
    newOwner.grab().save(TestPaths::artifactDir() + QStringLiteral("/agent_lost_locked_") + fault + ".png");

    // The service answers again: the pages open, their notices go.
    other.reset();
    m_agent.setStartable(true);
    log.clear();
    UserInformation again(UserInformation::ShowCurrent);
    again.show();
    QTRY_VERIFY_WITH_TIMEOUT(!AgentTrouble::instance()->lasts(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(again.ownerLoaded() && again.petLoaded(), 20000);
    QVERIFY(newOwner.isEnabled() && entry.isEnabled() && again.isEnabled());
    for (QWidget *page : std::initializer_list<QWidget *> { &newOwner, &entry, &again }) {
        for (const UiRecordNotice *notice : page->findChildren<UiRecordNotice *>())
            QVERIFY(!notice->isVisible());
    }
    settle();
    QVERIFY2(log.messages().isEmpty(), qPrintable(log.messages().join('\n')));
}

void TestAgentLost::removedDatabaseLastsUntilKanoroStartsAgain_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("language");
    QTest::newRow("removed") << false << "en_US";
    QTest::newRow("replaced by another file") << true << "en_US";
    QTest::newRow("replaced by another file, Korean") << true << "ko_KR";
}

// Another member of a shared folder removes the database file, or a restore
// puts another file in its place, while Kanoro runs: the agent stores nothing
// more until it is started again. From the first save that meets it, every
// action says so with what helps, the pages that store stay locked, and the
// pages of records and readings show the notice instead of the removed file's
// records.
void TestAgentLost::removedDatabaseLastsUntilKanoroStartsAgain()
{
    QFETCH(bool, replaced);
    QFETCH(QString, language);
    QVERIFY(m_agent.waitUntilAnswering());
    const QString db = QDir(SharedDataFolder::path()).filePath(QStringLiteral("kanoro.sqlite"));
    QCOMPARE(Settings::instance()->databaseFilePath, db);
    // A reading within the home screen's last 14 days.
    const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(8, 0));
    agent("addGlucose",
        seed::reading(
            m_pet, QStringLiteral("130"), yesterday.toOffsetFromUtc(yesterday.offsetFromUtc()).toString(Qt::ISODate)));
    const int readingsBefore = storedReadings().size();
    auto storedWeight = [this] {
        return agent("getHealthinfo", { { "pet_idx", m_pet }, { "glucose_unit", "mg/dL" } })
            .value("healthinfo")
            .toObject()
            .value("weight")
            .toString();
    };
    const QString weightBefore = storedWeight();
    QVERIFY(weightBefore != QStringLiteral("33"));

    QTranslator korean;
    if (language == QLatin1String("ko_KR")) {
        QVERIFY(korean.load(QStringLiteral(":/linguist_ko_KR.qm")));
        QCoreApplication::installTranslator(&korean);
    }
    const QString reason = QCoreApplication::translate("AgentStartupCheck", "DATABASE_REPLACED").arg(db);
    const QString locked = QCoreApplication::translate("LoadNotice", "NOTHING_STORED_NOW_BECAUSE") + ' ' + reason;
    if (language == QLatin1String("en_US"))
        QCOMPARE(reason,
            QStringLiteral("The Kanoro database %1 was removed or replaced while Kanoro was running. Nothing more "
                           "can be shown or stored: please close Kanoro and start it again.")
                .arg(db));
    else
        QVERIFY2(reason.contains(db) && reason.contains(QStringLiteral("Kanoro를 닫고 다시 시작")), qPrintable(reason));

    // Home and the logbook show the reading while the file is in place.
    Settings::instance()->setReportTypeIndex(3);
    auto logbookOf = [](const ViewReportMain &report) {
        return qobject_cast<LogBook1 *>(qobject_cast<UserLogBook *>(report.currentReportView())->currentPage());
    };
    {
        MainContentView home(nullptr);
        ViewReportMain report(nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(home.summary().count.toInt() >= 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(logbookOf(report)->model()->dayCount() >= 1, 10000);
        settle();
    }

    // Open before the file goes, with what they show loaded.
    UserHealth health(nullptr);
    health.show();
    QTRY_COMPARE(health.loadedPet(), m_pet);
    Manuallnput entry(nullptr);
    entry.resize(940, 569);
    entry.show();
    settle();
    QVERIFY(entry.isEnabled());
    QVERIFY(shownNotices(&entry).isEmpty());

    auto putBack = qScopeGuard([this, &korean] {
        QCoreApplication::removeTranslator(&korean);
        putDatabaseBack();
    });
    QVERIFY(loseDatabase(replaced));

    // The first save: said with what helps, long enough to be read, and the
    // page locks.
    BalloonLog log;
    child<QDateEdit>(&entry, "dateEdit")->setDate(QDate(2024, 6, 3));
    entry.hourSpinboxWidget()->edit()->setText(QStringLiteral("7"));
    entry.minuteSpinboxWidget()->edit()->setText(QStringLiteral("15"));
    QTest::keyClicks(child<UiGlucoseEdit>(&entry, "glucoseValueLineEdit"), QStringLiteral("142"));
    click(entry.saveButtonWidget());
    QTRY_VERIFY2_WITH_TIMEOUT(log.messages().contains(reason), qPrintable(log.messages().join('\n')), 10000);
    QVERIFY(longBalloonSays(reason));
    QCOMPARE(AgentTrouble::instance()->state(), AgentStartupCheck::DatabaseReplaced);
    settle();
    QVERIFY(!entry.isEnabled());
    QCOMPARE(shownNotices(&entry), locked);
    entry.grab().save(TestPaths::artifactDir() + QStringLiteral("/agent_lost_database_entry_") + language + ".png");

    // A second save, on a page that was open before: refused with the same words.
    log.clear();
    qDeleteAll(UIBalloonAlertView::balloons());
    QTest::keyClicks(health.form()->userweightEdit, QStringLiteral("33"));
    click(health.saveButton());
    QTRY_VERIFY2_WITH_TIMEOUT(log.messages().contains(reason), qPrintable(log.messages().join('\n')), 10000);
    QVERIFY(longBalloonSays(reason));
    settle();

    // Pages opened now: nothing of the removed file is shown as current.
    log.clear();
    UserInformation newOwner(UserInformation::NewOwner);
    newOwner.resize(940, 569);
    newOwner.show();
    UserInformation profile(UserInformation::ShowCurrent);
    profile.resize(940, 569);
    profile.show();
    MainContentView home(nullptr);
    home.resize(1000, 640);
    home.show();
    ViewReportMain report(nullptr);
    report.resize(1000, 640);
    report.show();
    settle();
    QVERIFY(!newOwner.isEnabled());
    QCOMPARE(shownNotices(&newOwner), locked);
    QVERIFY(!profile.ownerLoaded());
    QVERIFY(!profile.isEnabled());
    QCOMPARE(profile.recordNotice()->text(),
        QCoreApplication::translate("LoadNotice", "RECORD_NOT_LOADED_BECAUSE") + ' ' + reason);
    QVERIFY(profile.recordNotice()->isVisible());
    const QString readingsNotice
        = QCoreApplication::translate("LoadNotice", "READINGS_NOT_LOADED_BECAUSE") + ' ' + reason;
    QVERIFY(home.loadNotice()->isVisible());
    QCOMPARE(home.loadNotice()->text(), readingsNotice);
    QVERIFY2(home.summary().count.toInt() == 0, qPrintable(home.summary().count));
    LogBook1 *logbook = logbookOf(report);
    QVERIFY(logbook);
    QVERIFY(logbook->loadNotice()->isVisible());
    QCOMPARE(logbook->loadNotice()->text(), readingsNotice);
    QCOMPARE(logbook->model()->dayCount(), 0);
    // Each load said it too.
    QVERIFY2(log.messages().count(reason) >= 3, qPrintable(log.messages().join('\n')));
    QVERIFY(UIAlertView::liveOverlays().isEmpty());
    home.grab().save(TestPaths::artifactDir() + QStringLiteral("/agent_lost_database_home_") + language + ".png");

    // It lasts: the balloons have gone, the state, the locks and the notices stay.
    qDeleteAll(UIBalloonAlertView::balloons());
    QTest::qWait(300);
    QCOMPARE(AgentTrouble::instance()->state(), AgentStartupCheck::DatabaseReplaced);
    QVERIFY(!entry.isEnabled() && !newOwner.isEnabled());
    QVERIFY(home.loadNotice()->isVisible() && logbook->loadNotice()->isVisible());

    // The agent started again on the file put back: neither save was stored.
    putBack.dismiss();
    QCoreApplication::removeTranslator(&korean);
    QVERIFY(putDatabaseBack());
    QCOMPARE(storedReadings().size(), readingsBefore);
    QCOMPARE(storedWeight(), weightBefore);
}

void TestAgentLost::removedDatabaseIsNotShownBeforeAnySave_data()
{
    QTest::addColumn<bool>("replaced");
    // Which meets the lost file first: home's summary or the export's read.
    QTest::addColumn<bool>("homeFirst");
    QTest::newRow("removed, the export meets it first") << false << false;
    QTest::newRow("an older copy renamed over it, home meets it first") << true << true;
}

// The database file removed, or an older copy renamed over it, while Kanoro
// runs, and nothing saved since: the first read already meets it. Home, the
// diary and the logbook show the notice instead of the removed file's
// readings, the top bar's choosers keep none of its names, and mail, export
// and print say why and send, write and print nothing.
void TestAgentLost::removedDatabaseIsNotShownBeforeAnySave()
{
    QFETCH(bool, replaced);
    QFETCH(bool, homeFirst);
    QVERIFY(m_agent.waitUntilAnswering());
    const QString db = databaseFile();
    // The copy is older than the reading below: only the removed file has it.
    const QString older = db + QStringLiteral(".older");
    QFile::remove(older);
    QVERIFY(QFile::copy(db, older));
    static int row = 0;
    const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(9, ++row));
    agent("addGlucose",
        seed::reading(m_pet, QStringLiteral("131"),
            yesterday.toOffsetFromUtc(yesterday.offsetFromUtc()).toString(Qt::ISODate),
            { { "memo", "only in the removed file" } }));
    const int readings = storedReadings().size();
    QVERIFY(readings >= 1);

    TopBarView topBar;
    VetData::instance()->reloadOwnersList();
    QTRY_COMPARE(topBar.petComboBox()->currentText(), QStringLiteral("Rex"));
    QCOMPARE(topBar.ownerComboBox()->currentText(), QStringLiteral("Ann"));
    // Export dialogs open before the file goes, with the pet chosen.
    QTemporaryDir out;
    const QDate from = yesterday.date().addDays(-7), to = QDate::currentDate();
    DataSendView::setOpensFolder(false);
    QPointer<DataSendView> csv = new DataSendView(2, &from, &to, 8, nullptr);
    QPointer<DataSendView> pdf = new DataSendView(4, &from, &to, 8, nullptr);
    const auto closeDialogs = qScopeGuard([&csv, &pdf] {
        delete csv.data();
        delete pdf.data();
    });
    settle();

    auto putBack = qScopeGuard([this, &older] {
        putDatabaseBack();
        QFile::remove(older);
    });
    QVERIFY(loseDatabase(replaced, older));
    const QString reason = QCoreApplication::translate("AgentStartupCheck", "DATABASE_REPLACED").arg(db);
    const QString readingsNotice
        = QCoreApplication::translate("LoadNotice", "READINGS_NOT_LOADED_BECAUSE") + ' ' + reason;
    BalloonLog log;
    const auto saidWhy = [&log, &reason] {
        return QTest::qWaitFor([&] { return log.messages().contains(reason); }, 20000) && longBalloonSays(reason);
    };
    const auto exportNothing = [&](DataSendView *dialog) {
        log.clear();
        const QString folder = out.filePath(QString::number(quintptr(dialog)));
        QVERIFY(QDir().mkpath(folder));
        dialog->show();
        dialog->findChild<QLineEdit *>(QStringLiteral("pathLineEdit"))->setText(folder);
        QTest::mouseClick(dialog->exportButtonWidget(), Qt::LeftButton);
        QVERIFY2(saidWhy(), qPrintable(log.messages().join('\n')));
        settle();
        QVERIFY(dialog->isVisible());
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        dialog->hide();
    };
    if (!homeFirst)
        exportNothing(csv);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(AgentTrouble::instance()->state(),
        homeFirst ? AgentStartupCheck::Running : AgentStartupCheck::DatabaseReplaced);

    // Home: no average or count of the removed file's readings.
    log.clear();
    MainContentView home(nullptr);
    home.resize(1000, 640);
    home.show();
    settle();
    QCOMPARE(AgentTrouble::instance()->state(), AgentStartupCheck::DatabaseReplaced);
    QVERIFY2(saidWhy(), qPrintable(log.messages().join('\n')));
    QVERIFY(home.loadNotice()->isVisible());
    QCOMPARE(home.loadNotice()->text(), readingsNotice);
    QVERIFY2(home.summary().count.toInt() == 0, qPrintable(home.summary().count));
    QCOMPARE(home.summary().average, QLatin1String(HomeSummary::noValue));
    // No name of the removed file stays to be chosen.
    QCOMPARE(topBar.ownerComboBox()->count(), 0);
    QCOMPARE(topBar.petComboBox()->count(), 0);
    QCOMPARE(VetData::instance()->ownerCount(), 0);
    QCOMPARE(VetData::instance()->petCount(), 0);
    QVERIFY(VetData::instance()->listsMissing());
    home.grab().save(TestPaths::artifactDir() + QStringLiteral("/agent_lost_unsaved_home_")
        + (replaced ? QStringLiteral("replaced") : QStringLiteral("removed")) + ".png");
    if (homeFirst)
        exportNothing(csv);
    if (QTest::currentTestFailed())
        return;

    // The diary and the logbook of the report screen.
    for (const int type : { 4, 3 }) {
        log.clear();
        Settings::instance()->setReportTypeIndex(type);
        ViewReportMain report(nullptr);
        report.resize(1000, 640);
        report.show();
        settle();
        QVERIFY2(saidWhy(), qPrintable(log.messages().join('\n')));
        QWidget *view = report.currentReportView();
        if (auto *diary = qobject_cast<UserDiaryList *>(view)) {
            QVERIFY(diary->loadNotice()->isVisible());
            QCOMPARE(diary->loadNotice()->text(), readingsNotice);
            QCOMPARE(diary->numberOfRows(), 0);
        } else {
            auto *logbook = qobject_cast<LogBook1 *>(qobject_cast<UserLogBook *>(view)->currentPage());
            QVERIFY(logbook);
            QVERIFY(logbook->loadNotice()->isVisible());
            QCOMPARE(logbook->loadNotice()->text(), readingsNotice);
            QCOMPARE(logbook->model()->dayCount(), 0);
        }
    }

    // Mail, the report export and print: each says why, nothing goes out.
    {
        log.clear();
        const QString folder = out.filePath(QStringLiteral("mail"));
        QVERIFY(QDir().mkpath(folder));
        MailDialogView::setMailFolder(folder);
        const auto noFolder = qScopeGuard([] { MailDialogView::setMailFolder(QString()); });
        QPointer<MailDialogView> mail = new MailDialogView(&from, &to, 4, 8);
        QSignalSpy sent(mail.data(), &MailDialogView::sendMailComplete);
        mail->show();
        emit mail->actionButton()->onClickedButton();
        QVERIFY2(saidWhy(), qPrintable(log.messages().join('\n')));
        settle();
        QVERIFY(sent.isEmpty());
        QVERIFY(!mail->pageMaker());
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        delete mail.data();
    }
    exportNothing(pdf);
    if (QTest::currentTestFailed())
        return;
    if (!m_printServer.isRunning())
        QSKIP(qPrintable(QStringLiteral("no print system of the test's own: ") + PrintServer::unavailable()));
    {
        log.clear();
        QFile::remove(m_printServer.jobFile());
        const SystemPrintAnswer answer;
        QPointer<PrintDialogView> print = new PrintDialogView(&from, &to, 4, 8);
        print->show();
        emit print->actionButton()->onClickedButton();
        QVERIFY2(saidWhy(), qPrintable(log.messages().join('\n')));
        settle();
        QVERIFY(!answer.answered());
        QVERIFY(!print->pageMaker());
        QVERIFY(print->isVisible());
        QCOMPARE(m_printServer.pendingJobs(), 0);
        QVERIFY(!QFileInfo::exists(m_printServer.jobFile()));
        delete print.data();
    }
    QVERIFY(UIAlertView::liveOverlays().isEmpty());

    // The file put back, under an agent started again, still holds the reading.
    putBack.dismiss();
    QVERIFY(putDatabaseBack());
    QFile::remove(older);
    QCOMPARE(storedReadings().size(), readings);
}

void TestAgentLost::lateAnswerIsShownNotCalledUnsaved_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("reading edit") << "edit";
    QTest::newRow("reading edit closed before the answer") << "edit closed";
    QTest::newRow("manual entry") << "add";
    QTest::newRow("health record") << "health";
    QTest::newRow("owner record") << "owner";
}

// The agent holds the save past the bound: the user is told the change may
// still be stored and may go on; once the agent answers, the page shows what
// it stored. Nothing calls the change unsaved.
void TestAgentLost::lateAnswerIsShownNotCalledUnsaved()
{
    QFETCH(QString, page);
    QVERIFY(m_agent.waitUntilAnswering());
    static int row = 0;
    const QString day = QStringLiteral("2024-05-%1").arg(10 + ++row);
    agent("addGlucose", seed::reading(m_pet, QStringLiteral("120"), day + QStringLiteral("T08:00:00+02:00")));
    QJsonObject reading;
    for (const QJsonObject &r : storedReadings()) {
        if (r.value("time").toString().startsWith(day))
            reading = r;
    }
    QVERIFY(!reading.isEmpty());
    const int readingsBefore = storedReadings().size();

    std::unique_ptr<QWidget> widget;
    QPointer<ManualinputDialog> dialog;
    CompletionRecorder done;
    if (page.startsWith(QLatin1String("edit"))) {
        dialog = new ManualinputDialog(reading, nullptr);
        dialog->show();
        settle();
        child<QTextEdit>(dialog, "memoTextEdit")->setPlainText(QStringLiteral("held"));
    } else if (page == QLatin1String("add")) {
        auto *add = new Manuallnput(nullptr);
        widget.reset(add);
        add->show();
        settle();
        child<QDateEdit>(add, "dateEdit")->setDate(QDate(2024, 6, 2));
        add->hourSpinboxWidget()->edit()->setText(QStringLiteral("7"));
        add->minuteSpinboxWidget()->edit()->setText(QStringLiteral("15"));
        QTest::keyClicks(child<UiGlucoseEdit>(add, "glucoseValueLineEdit"), QStringLiteral("142"));
    } else if (page == QLatin1String("health")) {
        auto *health = new UserHealth(nullptr);
        widget.reset(health);
        health->show();
        QTRY_COMPARE(health->loadedPet(), m_pet);
        QTest::keyClicks(health->form()->userweightEdit, QStringLiteral("33"));
    } else {
        auto *profile = new UserInformation(UserInformation::ShowCurrent);
        widget.reset(profile);
        profile->show();
        QTRY_VERIFY(profile->ownerLoaded() && profile->petLoaded());
        QTest::keyClicks(child<QLineEdit>(profile, "hospitalEdit"), QStringLiteral("Seoul Clinic"));
    }
    settle();

    BalloonLog log;
    SLObject::setTransferTimeout(400);
    m_agent.pause();
    if (dialog)
        click(dialog->saveButtonWidget());
    else if (auto *add = qobject_cast<Manuallnput *>(widget.get()))
        click(add->saveButtonWidget());
    else if (auto *health = qobject_cast<UserHealth *>(widget.get()))
        click(health->saveButton());
    else
        click(qobject_cast<UserInformation *>(widget.get())->saveButton());

    QTRY_VERIFY_WITH_TIMEOUT(log.messages().contains(kMayBeStored), 10000);
    // The short bound was for the held save; what the page asks after it
    // gets the usual one, however slowly a loaded machine answers.
    SLObject::setTransferTimeout(30000);
    // The user is not held behind an overlay while the agent is silent.
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    if (page == QLatin1String("edit closed"))
        dialog->close();
    // The user goes on for a while before the agent answers.
    QTest::qWait(600);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_agent.resume();
    // The page shows some of the save at once (the owner half's fields and
    // mode); what follows is read once the held answer, and what it set
    // off, came.
    settle();

    if (page.startsWith(QLatin1String("edit"))) {
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 10000);
        QTRY_COMPARE(done.posts, 1);
        QString memo;
        for (const QJsonObject &r : storedReadings()) {
            if (r.value("idx") == reading.value("idx"))
                memo = r.value("memo").toString();
        }
        QCOMPARE(memo, QStringLiteral("held"));
    } else if (auto *add = qobject_cast<Manuallnput *>(widget.get())) {
        QTRY_VERIFY_WITH_TIMEOUT(
            log.messages().contains(QStringLiteral("New glucose data added successfully.")), 10000);
        QCOMPARE(child<UiGlucoseEdit>(add, "glucoseValueLineEdit")->text(), QString());
        QCOMPARE(storedReadings().size(), readingsBefore + 1);
    } else if (auto *health = qobject_cast<UserHealth *>(widget.get())) {
        // Saved, then loaded again from the agent.
        QTRY_VERIFY_WITH_TIMEOUT(!health->isModified(), 10000);
        QTRY_COMPARE(health->loadedPet(), m_pet);
        QCOMPARE(health->form()->userweightEdit->text(), QStringLiteral("33"));
        QCOMPARE(health->record().weight, QStringLiteral("33"));
        QCOMPARE(agent("getHealthinfo", { { "pet_idx", m_pet }, { "glucose_unit", "mg/dL" } })
                     .value("healthinfo")
                     .toObject()
                     .value("weight")
                     .toString(),
            QStringLiteral("33"));
    } else {
        auto *profile = qobject_cast<UserInformation *>(widget.get());
        QTRY_COMPARE_WITH_TIMEOUT(profile->ownerRecord().owner_hospital_name, QStringLiteral("Seoul Clinic"), 10000);
        QTRY_VERIFY(!profile->ownerModified());
        QCOMPARE(storedOwner().value("owner_hospital_name").toString(), QStringLiteral("Seoul Clinic"));
    }
    settle();
    for (const QString &text : kNotSaved)
        QVERIFY2(!log.messages().contains(text), qPrintable(log.messages().join('\n')));
    QVERIFY(!log.messages().contains(kNoResponse));
    QVERIFY(UIAlertView::liveOverlays().isEmpty());
}

// The agent started again cannot take its port while a connection that used
// it as its own end lingers in TIME-WAIT: each action says the port is taken
// and what helps, not that the service stopped. Once the minute is over, the
// service is started again and the next action is served.
void TestAgentLost::portHeldByAnEarlierConnection()
{
    const int port = AgentLauncher::localPort();
    m_agent.kill();
    QVERIFY(TimeWaitPort::leave(port));
    BalloonLog log;
    const QString reason = kPortTaken.arg(port);
    {
        UserInformation profile(UserInformation::ShowCurrent);
        profile.show();
        QTRY_VERIFY2_WITH_TIMEOUT(log.messages().contains(reason), qPrintable(log.messages().join('\n')), 20000);
        settle();
        QVERIFY2(!log.messages().contains(kStopped), qPrintable(log.messages().join('\n')));
        QVERIFY(!profile.ownerLoaded());
        QCOMPARE(profile.recordNotice()->text(),
            QStringLiteral("This record could not be loaded, so it cannot be changed here. ") + reason);
    }
    QCOMPARE(AgentTrouble::instance()->state(), AgentStartupCheck::PortTaken);

    // Free, or already taken by the agent started once it was.
    QTRY_VERIFY_WITH_TIMEOUT(!AgentTrouble::instance()->lasts() || !TimeWaitPort::held(port), 90000);
    UserInformation again(UserInformation::ShowCurrent);
    again.show();
    QTRY_VERIFY_WITH_TIMEOUT(again.ownerLoaded(), 20000);
    QVERIFY(!AgentTrouble::instance()->lasts());
}

// The owner and pet lists could not be loaded because a connection that used
// the agent's port still holds it, as at a start right after another
// program's: the start notice says so, and the pages that store stay locked
// and say why. Without any page asking anything, once the port is free the
// service is started, the notice's dialog goes, every locked page unlocks
// and the lists are loaded.
void TestAgentLost::lockedPagesUnlockOnceThePortIsFree()
{
    const int port = AgentLauncher::localPort();
    m_agent.kill();
    QVERIFY(TimeWaitPort::leave(port));
    VetData::instance()->reloadOwnersList();
    QTRY_VERIFY_WITH_TIMEOUT(VetData::instance()->listsMissing(), 20000);
    QCOMPARE(AgentTrouble::instance()->state(), AgentStartupCheck::PortTaken);
    QWidget window;
    window.resize(1024, 768);
    window.show();
    AgentStartupCheck check(AgentLauncher::localUrl(), AgentLauncher::wasStarted());
    check.setKeySource([] { return Settings::instance()->getAgentKey(); });
    check.setLocalAgent(port, Settings::instance()->databaseFilePath);
    StartCheckNotice notice(&check, &window, true);
    check.start();
    QTRY_VERIFY_WITH_TIMEOUT(check.state() != AgentStartupCheck::Checking, 20000);
    QCOMPARE(check.state(), AgentStartupCheck::PortTaken);
    QCOMPARE(shownDialogs().size(), 1);
    QCOMPARE(shownDialogs().first()->text(), kPortTaken.arg(port));
    UserInformation profile(UserInformation::ShowCurrent);
    Manuallnput entry(nullptr);
    const std::initializer_list<QWidget *> pages { &profile, &entry };
    for (QWidget *page : pages) {
        page->resize(940, 569);
        page->show();
    }
    settle();
    const int starts = m_agent.starts();
    const QString reason = kPortTaken.arg(port);
    for (QWidget *page : pages) {
        QVERIFY(!page->isEnabled());
        QVERIFY2(shownNotices(page).endsWith(reason), qPrintable(shownNotices(page)));
    }
    profile.grab().save(TestPaths::artifactDir() + QStringLiteral("/port_held_profile_locked.png"));

    QTRY_VERIFY_WITH_TIMEOUT(!AgentTrouble::instance()->lasts(), 90000);
    QVERIFY(m_agent.starts() > starts);
    QTRY_VERIFY(shownDialogs().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!VetData::instance()->listsMissing() && VetData::instance()->ownerCount() == 1, 20000);
    QTRY_COMPARE(VetData::instance()->currentPetIdx(), m_pet);
    // The owner page, which had no owner to load, loads the current one.
    QTRY_VERIFY_WITH_TIMEOUT(profile.ownerLoaded(), 20000);
    for (QWidget *page : pages) {
        QTRY_VERIFY(page->isEnabled());
        QTRY_VERIFY2(shownNotices(page).isEmpty(), qPrintable(shownNotices(page)));
    }
    settle();
    QVERIFY(UIAlertView::liveOverlays().isEmpty());
}

QTEST_MAIN(TestAgentLost)
#include "tst_agent_lost.moc"
