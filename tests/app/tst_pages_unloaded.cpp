// Pages that show readings, opened as the user opens them, while the
// program's own data service is stopped for good, replaced on its port by
// another program, killed, or silent past the bound: a page that did not get
// its data says so until a later load brings it, and never passes for a pet
// without readings. The Owner/Pet, Manual Entry, Health Management and Time
// Setting pages, held past the bound, say so too.

#include "../agent/AgentSeed.h"
#include "AnswerWait.h"
#include "BalloonLog.h"
#include "LocalAgent.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "TinyHttpServer.h"
#include "app/AgentTrouble.h"
#include "app/LoadNotice.h"
#include "app/NotificationCenter.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "download/DownloadCompleteView.h"
#include "download/GlucosedownloadList.h"
#include "graphs/AverageGlucoseAnalysis.h"
#include "graphs/DailyTrendGraph.h"
#include "graphs/TrendGraph.h"
#include "graphs/TrendGraphModel.h"
#include "health/UserHealth.h"
#include "health/UserHealthForm.h"
#include "health/UserTestSchedule.h"
#include "logbook/LogBook1.h"
#include "logbook/LogBook1Model.h"
#include "logbook/LogBook2.h"
#include "logbook/UserDiaryList.h"
#include "logbook/UserLogBook.h"
#include "manualentry/Manuallnput.h"
#include "platform/SharedDataFolder.h"
#include "reports/ViewReportMain.h"
#include "shell/MainContentView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UiDoubleEdit.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRecordNotice.h"
#include "uikit/UiSpinbox.h"
#include "users/UserInformation.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTranslator>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
// While a failure lasts the notice says its reason and what helps.
const QString kReadingsNotLoaded = QStringLiteral("The readings could not be loaded, so none are shown here: this is "
                                                  "not an empty record. ");
const QString kPortTaken = QStringLiteral("The data service is not running: port %1 is used by another program, "
                                          "or still held by a connection that used it within the last minute. "
                                          "Kanoro cannot show or store any data until the port is free; it goes on "
                                          "by itself as soon as it is. To use a port of your own, set "
                                          "KANORO_AGENT_PORT to one below 32768 (see the README).");
const QString kNotLoadedYet = QStringLiteral("The data could not be loaded yet: the data service has not answered. It "
                                             "is shown here as soon as the service answers.");
const QString kLoadNotAnswered = QStringLiteral("The data service has not answered yet, so the data could not be "
                                                "loaded yet. It is shown as soon as the service answers.");
const QString kMayBeStored = QStringLiteral(
    "The data service has not answered yet. Your change may still be stored: please check before you enter it again.");
const QString kStopped = QStringLiteral("The data service has stopped and could not be started again. Nothing more "
                                        "can be shown or stored: please close Kanoro and start it again.");
const int kReadings = 3;

// The report screen's list of views.
enum ReportView { Trend = 0, Average = 1, Daily = 2, Logbook = 3, Diary = 4 };
const int kAllData = 7;
} // namespace

// One page as the user sees it: what to grab, its notice, and how many
// readings it shows.
struct Page {
    QString name;
    std::unique_ptr<QWidget> widget;
    std::function<UiRecordNotice *()> notice;
    std::function<int()> shown;
};

class TestPagesUnloaded : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void homeWithoutTheListsSaysSo();
    void pagesSayWhatDidNotLoad_data();
    void pagesSayWhatDidNotLoad();
    void lateLoadSaysNotLoadedYet_data();
    void lateLoadSaysNotLoadedYet();
    void recordPagesHeldSayNotLoadedYet_data();
    void recordPagesHeldSayNotLoadedYet();
    void downloadListSaysThePetsDidNotLoad();

private:
    QJsonObject agent(const QString &cmd, const QJsonObject &params) { return m_agent.command(cmd, params); }
    static void settle(int ms = 200)
    {
        QTest::qWait(ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The user picks the pet again in the top bar: every open page loads anew.
    static void petChosenAgain()
    {
        const int row = VetData::instance()->currentPetIndex();
        NotificationCenter::postNotification(
            nullptr, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"), Qt::DirectConnection, Q_ARG(int, row));
    }
    static std::vector<Page> openPages();
    static bool allLoaded(const std::vector<Page> &pages);
    static QString noticeStates(const std::vector<Page> &pages);
    void useLanguage(const QString &language);
    void grabAll(const std::vector<Page> &pages, const QString &prefix);

    LocalAgent m_agent;
    std::unique_ptr<TempSettings> m_settings;
    QTranslator m_english;
    QTranslator m_korean;
    QString m_owner;
    QString m_pet;
};

void TestPagesUnloaded::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    m_settings = std::make_unique<TempSettings>(QHash<QString, QVariant> { { "language_type", "en_US" } });
    QVERIFY(m_agent.beginInDataFolder());
    QVERIFY(m_english.load(QStringLiteral(":/linguist_en_US.qm")));
    QVERIFY(m_korean.load(QStringLiteral(":/linguist_ko_KR.qm")));
    QCoreApplication::installTranslator(&m_english);

    m_owner = agent("addOwnerinfo",
        { { "owner_idx", "" }, { "owner_name", "Ann" }, { "owner_gender", "F" }, { "owner_birthday", "1980-02-03" } })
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
    // Within the home screen's last 14 days, in the morning before a meal.
    for (int day = 1; day <= kReadings; ++day) {
        const QDateTime when(QDate::currentDate().addDays(-day), QTime(8, 0));
        const QJsonObject stored = agent("addGlucose",
            seed::reading(m_pet, QString::number(100 + 20 * day),
                when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODate)));
        QVERIFY2(stored.value("return").toObject().value("code").toString().isEmpty(),
            qPrintable(QJsonDocument(stored).toJson()));
    }
    Settings::instance()->setReportDurationIndex(kAllData);
    QVERIFY(Settings::instance()->shouldStartAgent());
}

void TestPagesUnloaded::cleanup()
{
    // A failure a test made lasts in this process until the agent answers again.
    AgentTrouble::instance()->set(AgentStartupCheck::Running);
    m_agent.resume();
    m_agent.setStartable(true);
    SLObject::setTransferTimeout(30000);
    useLanguage(QStringLiteral("en_US"));
    // A load the held agent answers late ends here, not in the next test.
    waitForAnswers(30000);
    qDeleteAll(UIBalloonAlertView::balloons());
}

void TestPagesUnloaded::cleanupTestCase()
{
    m_agent.stop();
}

void TestPagesUnloaded::useLanguage(const QString &language)
{
    QCoreApplication::removeTranslator(&m_korean);
    QCoreApplication::removeTranslator(&m_english);
    QCoreApplication::installTranslator(language == QLatin1String("ko_KR") ? &m_korean : &m_english);
}

std::vector<Page> TestPagesUnloaded::openPages()
{
    std::vector<Page> pages;
    {
        auto *home = new MainContentView(nullptr);
        pages.push_back({ QStringLiteral("home"), std::unique_ptr<QWidget>(home), [home] { return home->loadNotice(); },
            [home] { return home->summary().count.toInt(); } });
    }
    // The report screen shows one view at a time: one screen for each.
    auto report = [&pages](const QString &name, int view) -> ViewReportMain * {
        Settings::instance()->setReportTypeIndex(view);
        auto *screen = new ViewReportMain(nullptr);
        pages.push_back({ name, std::unique_ptr<QWidget>(screen), nullptr, nullptr });
        return screen;
    };
    {
        ViewReportMain *screen = report(QStringLiteral("trend"), Trend);
        auto view = [screen] { return qobject_cast<TrendGraph *>(screen->currentReportView()); };
        pages.back().notice = [view] { return view()->loadNotice(); };
        pages.back().shown = [view] { return view()->model->count(); };
    }
    {
        ViewReportMain *screen = report(QStringLiteral("average"), Average);
        auto view = [screen] { return qobject_cast<AverageGlucoseAnalysis *>(screen->currentReportView()); };
        pages.back().notice = [view] { return view()->loadNotice(); };
        pages.back().shown = [view] {
            int sum = 0;
            for (const QString &count : view()->counts())
                sum += count.toInt();
            return sum;
        };
    }
    {
        ViewReportMain *screen = report(QStringLiteral("daily"), Daily);
        auto view = [screen] { return qobject_cast<DailyTrendGraph *>(screen->currentReportView()); };
        pages.back().notice = [view] { return view()->loadNotice(); };
        pages.back().shown
            = [view] { return view()->data().value("glucose").toObject().value("count").toString().toInt(); };
    }
    {
        ViewReportMain *screen = report(QStringLiteral("logbook"), Logbook);
        auto view = [screen] {
            return qobject_cast<LogBook1 *>(qobject_cast<UserLogBook *>(screen->currentReportView())->currentPage());
        };
        pages.back().notice = [view] { return view()->loadNotice(); };
        pages.back().shown = [view] { return view()->model()->dayCount(); };
    }
    {
        ViewReportMain *screen = report(QStringLiteral("statistics"), Logbook);
        auto *logbook = qobject_cast<UserLogBook *>(screen->currentReportView());
        logbook->valueChanged(1);
        auto view = [logbook] { return qobject_cast<LogBook2 *>(logbook->currentPage()); };
        pages.back().notice = [view] { return view()->loadNotice(); };
        // The count of all readings.
        pages.back().shown = [view] { return view()->statisticText(6, 0).toInt(); };
    }
    {
        ViewReportMain *screen = report(QStringLiteral("diary"), Diary);
        auto view = [screen] { return qobject_cast<UserDiaryList *>(screen->currentReportView()); };
        pages.back().notice = [view] { return view()->loadNotice(); };
        pages.back().shown = [view] { return view()->numberOfRows(); };
    }
    for (Page &page : pages) {
        page.widget->resize(1000, 640);
        page.widget->show();
    }
    return pages;
}

bool TestPagesUnloaded::allLoaded(const std::vector<Page> &pages)
{
    for (const Page &page : pages) {
        if (page.notice()->isVisible() || page.shown() != kReadings)
            return false;
    }
    return UIAlertView::liveOverlays().isEmpty();
}

QString TestPagesUnloaded::noticeStates(const std::vector<Page> &pages)
{
    QStringList states;
    for (const Page &page : pages) {
        states << page.name + QStringLiteral(": ") + QString::number(page.shown()) + QStringLiteral(" shown, notice ")
                + (page.notice()->isVisible() ? page.notice()->text() : QStringLiteral("hidden"));
    }
    return states.join(QLatin1Char('\n'));
}

void TestPagesUnloaded::grabAll(const std::vector<Page> &pages, const QString &prefix)
{
    for (const Page &page : pages)
        page.widget->grab().save(TestPaths::artifactDir() + QStringLiteral("/unloaded_") + prefix + QLatin1Char('_')
            + page.name + QStringLiteral(".png"));
}

// Started while the owner and pet lists cannot be loaded: home has no pet to
// ask about, and says why instead of showing "---" as for a pet without
// readings, and the owner page offers no first owner's form; once the lists
// come, home shows the pet's summary.
void TestPagesUnloaded::homeWithoutTheListsSaysSo()
{
    m_agent.kill();
    auto other = std::make_unique<TinyHttpServer>(quint16(m_agent.url().port()));
    QVERIFY(other->isListening());
    other->status = 404;
    other->answer = "<html><body>Not Found</body></html>";

    // The home screen asks for the lists as it is made.
    MainContentView home(nullptr);
    home.resize(1000, 640);
    home.show();
    QTRY_VERIFY_WITH_TIMEOUT(VetData::instance()->listsMissing(), 10000);
    QTRY_VERIFY(home.loadNotice()->isVisible());
    QTRY_COMPARE(home.loadNotice()->text(), kReadingsNotLoaded + kPortTaken.arg(m_agent.url().port()));
    QCOMPARE(home.summary().count, QStringLiteral("---"));
    settle();
    home.grab().save(TestPaths::artifactDir() + QStringLiteral("/unloaded_home_without_lists.png"));
    // Nor is the owner page a first owner's empty form: it says its record
    // did not load.
    {
        UserInformation profile(UserInformation::ShowCurrent);
        profile.show();
        // Its loads are answered at once, but a busy machine takes its time to hand them on.
        waitForAnswers(30000);
        QVERIFY(!profile.ownerLoaded());
        QVERIFY(!profile.findChild<QLineEdit *>(QStringLiteral("userNameEdit"))->isEnabled());
        QVERIFY(profile.recordNotice()->isVisible());
        QCOMPARE(profile.recordNotice()->text(),
            QStringLiteral("This record could not be loaded, so it cannot be changed here. ")
                + kPortTaken.arg(m_agent.url().port()));
    }

    // The port is free again: the next request starts the agent.
    other.reset();
    VetData::instance()->reloadOwnersList();
    QTRY_COMPARE_WITH_TIMEOUT(VetData::instance()->currentPetIdx(), m_pet, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(home.summary().count, QString::number(kReadings), 20000);
    QVERIFY(!home.loadNotice()->isVisible());
    QVERIFY(!VetData::instance()->listsMissing());
}

void TestPagesUnloaded::pagesSayWhatDidNotLoad_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("loads");
    QTest::newRow("service stopped for good") << "stopped"
                                              << "en_US" << false;
    QTest::newRow("another program's web page on the port") << "web page"
                                                            << "en_US" << false;
    QTest::newRow("another program's JSON on the port") << "json"
                                                        << "en_US" << false;
    QTest::newRow("another program's web page on the port, Korean") << "web page"
                                                                    << "ko_KR" << false;
    QTest::newRow("service killed and started again") << "killed"
                                                      << "en_US" << true;
}

// Every page that shows readings, loaded once, then loaded again with the
// service in trouble: a page without its data says so over an empty page
// (nothing of the earlier load stays under the notice), until a later load
// brings the readings back.
void TestPagesUnloaded::pagesSayWhatDidNotLoad()
{
    QFETCH(QString, fault);
    QFETCH(QString, language);
    QFETCH(bool, loads);
    QVERIFY(m_agent.waitUntilAnswering());
    QTRY_COMPARE(VetData::instance()->currentPetIdx(), m_pet);
    useLanguage(language);
    std::vector<Page> pages = openPages();
    QTRY_VERIFY2_WITH_TIMEOUT(allLoaded(pages), qPrintable(noticeStates(pages)), 20000);
    const int starts = m_agent.starts();

    std::unique_ptr<TinyHttpServer> other;
    m_agent.kill();
    if (fault == QLatin1String("stopped")) {
        m_agent.setStartable(false);
    } else if (fault != QLatin1String("killed")) {
        other = std::make_unique<TinyHttpServer>(quint16(m_agent.url().port()));
        QVERIFY(other->isListening());
        if (fault == QLatin1String("web page")) {
            other->status = 404;
            other->answer = "<html><body>Not Found</body></html>";
        } else {
            other->answer = R"({"status":"ok","items":[]})";
        }
    }
    BalloonLog log;
    petChosenAgain();

    if (loads) {
        QTRY_VERIFY2_WITH_TIMEOUT(
            allLoaded(pages) && m_agent.starts() > starts, qPrintable(noticeStates(pages)), 20000);
        waitForAnswers(30000);
        QVERIFY2(allLoaded(pages), qPrintable(noticeStates(pages)));
        QVERIFY2(log.messages().isEmpty(), qPrintable(log.messages().join('\n')));
        return;
    }
    // Each notice says the reason and what helps: another program on the
    // port, or the service stopped.
    QTRY_VERIFY_WITH_TIMEOUT(AgentTrouble::instance()->lasts(), 20000);
    const QString expected = LoadNotice::text(LoadNotice::Subject::Readings, LoadNotice::Stand::Failed);
    if (language == QLatin1String("en_US"))
        QCOMPARE(expected,
            kReadingsNotLoaded + (fault == QLatin1String("stopped") ? kStopped : kPortTaken.arg(m_agent.url().port())));
    else
        QVERIFY2(expected.contains(QStringLiteral("측정값"))
                && expected.contains(fault == QLatin1String("stopped") ? QStringLiteral("Kanoro를 닫고 다시 시작")
                                                                       : QStringLiteral("KANORO_AGENT_PORT")),
            qPrintable(expected));
    for (const Page &page : pages) {
        QTRY_VERIFY2_WITH_TIMEOUT(page.notice()->isVisible(), qPrintable(noticeStates(pages)), 20000);
        QTRY_COMPARE(page.notice()->text(), expected);
        // Nothing of the earlier load passes for this one.
        QVERIFY2(page.shown() == 0, qPrintable(noticeStates(pages)));
        // Over the page, whole.
        QVERIFY(page.notice()->width() <= page.notice()->parentWidget()->width());
        QVERIFY(page.notice()->mapTo(page.widget.get(), QPoint(0, 0)).y() >= 0);
    }
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    settle();
    // It lasts: the balloons have gone, the notices stay.
    qDeleteAll(UIBalloonAlertView::balloons());
    for (const Page &page : pages)
        QVERIFY2(page.notice()->isVisible(), qPrintable(page.name));
    if (fault == QLatin1String("stopped"))
        QVERIFY2(log.messages().contains(kStopped), qPrintable(log.messages().join('\n')));
    QVERIFY2(!log.messages().contains(kMayBeStored), qPrintable(log.messages().join('\n')));
    grabAll(pages, fault.replace(QLatin1Char(' '), QLatin1Char('_')) + QLatin1Char('_') + language);

    // The service is back: the next load shows the readings and no notice.
    other.reset();
    m_agent.setStartable(true);
    petChosenAgain();
    QTRY_VERIFY2_WITH_TIMEOUT(allLoaded(pages), qPrintable(noticeStates(pages)), 20000);
}

void TestPagesUnloaded::lateLoadSaysNotLoadedYet_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en_US") << "en_US";
    QTest::newRow("ko_KR") << "ko_KR";
}

// The service holds the loads past the bound: each page says its data could
// not be loaded yet (nothing about a change that may be stored: a load
// changes nothing), and shows the readings once the answers come.
void TestPagesUnloaded::lateLoadSaysNotLoadedYet()
{
    QFETCH(QString, language);
    QVERIFY(m_agent.waitUntilAnswering());
    useLanguage(language);
    std::vector<Page> pages = openPages();
    QTRY_VERIFY2_WITH_TIMEOUT(allLoaded(pages), qPrintable(noticeStates(pages)), 20000);

    BalloonLog log;
    SLObject::setTransferTimeout(400);
    m_agent.pause();
    petChosenAgain();
    const QString expected = LoadNotice::text(LoadNotice::Subject::Readings, LoadNotice::Stand::NotYet);
    if (language == QLatin1String("en_US"))
        QCOMPARE(expected, kNotLoadedYet);
    for (const Page &page : pages)
        QTRY_VERIFY2_WITH_TIMEOUT(
            page.notice()->isVisible() && page.notice()->text() == expected, qPrintable(noticeStates(pages)), 10000);
    // The user is not held behind an overlay meanwhile.
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    const QString balloon = QCoreApplication::translate("PopupHandler", "AGENT_NOT_ANSWERED_NOT_LOADED");
    if (language == QLatin1String("en_US"))
        QCOMPARE(balloon, kLoadNotAnswered);
    QVERIFY2(log.messages().contains(balloon), qPrintable(log.messages().join('\n')));
    QVERIFY2(!log.messages().contains(QCoreApplication::translate("PopupHandler", "AGENT_NOT_ANSWERED_MAY_BE_STORED")),
        qPrintable(log.messages().join('\n')));
    settle();
    grabAll(pages, QStringLiteral("not_yet_") + language);

    m_agent.resume();
    QTRY_VERIFY2_WITH_TIMEOUT(allLoaded(pages), qPrintable(noticeStates(pages)), 20000);
}

void TestPagesUnloaded::recordPagesHeldSayNotLoadedYet_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("language");
    QTest::newRow("owner and pet") << "profile"
                                   << "en_US";
    QTest::newRow("owner and pet, Korean") << "profile"
                                           << "ko_KR";
    QTest::newRow("manual entry") << "entry"
                                  << "en_US";
    QTest::newRow("health management") << "health"
                                       << "en_US";
    QTest::newRow("health management, Korean") << "health"
                                               << "ko_KR";
    QTest::newRow("time setting") << "schedule"
                                  << "en_US";
}

// The service holds the load of the Owner/Pet page, Manual Entry, Health
// Management or Time Setting past the bound: the page says its data could not
// be loaded yet, instead of a blank greyed record or a form that looks ready,
// takes nothing the record would replace, and shows what it loads once the
// answer comes.
void TestPagesUnloaded::recordPagesHeldSayNotLoadedYet()
{
    QFETCH(QString, page);
    QFETCH(QString, language);
    QVERIFY(m_agent.waitUntilAnswering());
    QTRY_COMPARE(VetData::instance()->currentPetIdx(), m_pet);
    agent("setHealthinfo",
        { { "pet_idx", m_pet }, { "insulins", "Lantus" }, { "is_insulin", "Y" }, { "weight", "12" },
            { "weight_unit", "kg" }, { "glucose_unit", "mg/dL" } });
    agent("setTestschedule",
        { { "idx", "" }, { "pet_idx", m_pet }, { "before_breakfast_work", "07:00" }, { "before_lunch_work", "12:00" },
            { "before_dinner_work", "18:00" }, { "night_work", "21:00" }, { "sleep_work", "23:00" } });
    useLanguage(language);
    const QString expected = LoadNotice::text(LoadNotice::Subject::Record, LoadNotice::Stand::NotYet);
    if (language == QLatin1String("en_US"))
        QCOMPARE(expected, kNotLoadedYet);

    BalloonLog log;
    SLObject::setTransferTimeout(400);
    m_agent.pause();
    std::unique_ptr<QWidget> widget;
    if (page == QLatin1String("profile"))
        widget = std::make_unique<UserInformation>(UserInformation::ShowCurrent);
    else if (page == QLatin1String("health"))
        widget = std::make_unique<UserHealth>(nullptr);
    else if (page == QLatin1String("schedule"))
        widget = std::make_unique<UserTestSchedule>(nullptr);
    else
        widget = std::make_unique<Manuallnput>(nullptr);
    widget->resize(940, 569);
    widget->show();
    auto said = [&widget] {
        QString text;
        for (const UiRecordNotice *notice : widget->findChildren<UiRecordNotice *>())
            text += notice->isVisible() ? notice->text() : QString();
        return text;
    };
    QTRY_COMPARE_WITH_TIMEOUT(said(), expected, 10000);
    // The user is not held behind an overlay meanwhile.
    QTRY_VERIFY(UIAlertView::liveOverlays().isEmpty());
    const QString balloon = QCoreApplication::translate("PopupHandler", "AGENT_NOT_ANSWERED_NOT_LOADED");
    QVERIFY2(log.messages().contains(balloon), qPrintable(log.messages().join('\n')));
    // What the answer would replace cannot be entered meanwhile.
    auto *health = qobject_cast<UserHealth *>(widget.get());
    auto *schedule = qobject_cast<UserTestSchedule *>(widget.get());
    if (health) {
        QTest::keyClicks(health->form()->userweightEdit, QStringLiteral("99"));
        QCOMPARE(health->form()->userweightEdit->text(), QString());
        QVERIFY(!health->saveButton()->isEnabled());
    } else if (schedule) {
        QTest::mouseClick(schedule->hourBoxes().at(0)->upButton(), Qt::LeftButton);
        QCOMPARE(schedule->hourBoxes().at(0)->valueText(), QString());
        QVERIFY(!schedule->saveButton()->isEnabled());
    }
    settle();
    widget->grab().save(
        TestPaths::artifactDir() + QStringLiteral("/unloaded_not_yet_") + page + '_' + language + ".png");

    m_agent.resume();
    QTRY_VERIFY_WITH_TIMEOUT(said().isEmpty(), 20000);
    if (health) {
        QTRY_COMPARE_WITH_TIMEOUT(health->loadedPet(), m_pet, 20000);
        QVERIFY(health->isEnabled());
        QCOMPARE(health->form()->userweightEdit->text(), QStringLiteral("12"));
        QCOMPARE(health->insulinNames(), QStringList { QStringLiteral("Lantus") });
    } else if (schedule) {
        QTRY_COMPARE_WITH_TIMEOUT(schedule->loadedPet(), m_pet, 20000);
        QCOMPARE(schedule->hourBoxes().at(0)->valueText(), QStringLiteral("07"));
        QVERIFY(schedule->hourBoxes().at(0)->upButton()->isEnabled());
    } else if (auto *profile = qobject_cast<UserInformation *>(widget.get())) {
        QTRY_VERIFY_WITH_TIMEOUT(profile->ownerLoaded() && profile->petLoaded(), 20000);
        QCOMPARE(widget->findChild<QLineEdit *>(QStringLiteral("userNameEdit"))->text(), QStringLiteral("Ann"));
        QCOMPARE(widget->findChild<QLineEdit *>(QStringLiteral("lineEdit_pet_name"))->text(), QStringLiteral("Rex"));
    } else {
        auto *insulins = widget->findChild<QComboBox *>(QStringLiteral("insulinComboBox"));
        QTRY_VERIFY_WITH_TIMEOUT(insulins->isEnabled(), 20000);
        QVERIFY(insulins->findText(QStringLiteral("Lantus")) >= 0);
    }
    waitForAnswers(30000);
    QVERIFY(said().isEmpty());
}

// A download while the owner's pets could not be loaded: no pet can be
// chosen for the readings, and the result says why instead of looking like
// an owner without dogs; the readings stay in sight.
void TestPagesUnloaded::downloadListSaysThePetsDidNotLoad()
{
    QVERIFY(m_agent.waitUntilAnswering());
    QTRY_COMPARE(VetData::instance()->currentPetIdx(), m_pet);
    // As the meter protocol hands them on: the meter's entry, then readings.
    const QJsonArray download { QJsonObject { { "serial", "SIM" } },
        QJsonObject {
            { "breed", "11" }, { "time", "2024-05-01T08:00:00" }, { "glucose_data", "120" }, { "dDate", "" } },
        QJsonObject {
            { "breed", "11" }, { "time", "2024-05-01T18:00:00" }, { "glucose_data", "140" }, { "dDate", "" } } };
    m_agent.kill();
    m_agent.setStartable(false);
    VetData::instance()->reloadPetsList();
    QTRY_VERIFY_WITH_TIMEOUT(VetData::instance()->listsMissing(), 10000);
    QCOMPARE(VetData::instance()->petCount(), 0);

    for (const QString &language : { QStringLiteral("en_US"), QStringLiteral("ko_KR") }) {
        useLanguage(language);
        DownloadCompleteView result(nullptr);
        result.resize(800, 500);
        result.SetDataList(download);
        result.show();
        settle();
        QCOMPARE(result.lists().size(), 1);
        QVERIFY(!result.lists().first()->isEnabled());
        const QString expected = LoadNotice::text(LoadNotice::Subject::Pets, LoadNotice::Stand::Failed);
        if (language == QLatin1String("en_US"))
            QVERIFY2(expected.startsWith(QStringLiteral("The owner's pets could not be loaded")), qPrintable(expected));
        QVERIFY2(result.noticeText().contains(expected), qPrintable(result.noticeText()));
        result.grab().save(
            TestPaths::artifactDir() + QStringLiteral("/unloaded_download_list_") + language + QStringLiteral(".png"));
    }

    m_agent.setStartable(true);
    VetData::instance()->reloadPetsList();
    QTRY_VERIFY_WITH_TIMEOUT(!VetData::instance()->listsMissing() && VetData::instance()->petCount() == 1, 20000);
    DownloadCompleteView result(nullptr);
    result.SetDataList(download);
    result.show();
    QVERIFY(result.lists().first()->isEnabled());
    QVERIFY2(result.noticeText().isEmpty(), qPrintable(result.noticeText()));
}

QTEST_MAIN(TestPagesUnloaded)
#include "tst_pages_unloaded.moc"
