// The logbook grid, the statistics and the diary list against the real agent
// (temporary database, reached through a proxy that records every command and
// can hold replies back), offscreen, in the time zone the test runs under.
#include "AgentProcess.h"
#include "AgentProxy.h"
#include "CalendarWatch.h"
#include "ShownText.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/NotificationCenter.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "logbook/DiarylistTableviewCell.h"
#include "logbook/LogBook1.h"
#include "logbook/LogBook1Model.h"
#include "logbook/LogBook1TableViewCell.h"
#include "logbook/LogBook1TableViewHeader.h"
#include "logbook/LogBook2.h"
#include "logbook/ReadingEditor.h"
#include "logbook/UserDiaryList.h"
#include "logbook/UserLogBook.h"
#include "manualentry/ManualinputDialog.h"
#include "ui_DiarylistTableviewCell.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UIIconButton.h"
#include "uikit/UITabButtonView.h"
#include "uikit/UITableScrollView.h"
#include "uikit/UITableView.h"
#include "uikit/UiHIconTextButton.h"

#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QTranslator>
#include <QtTest>
#include <memory>

namespace {

const QString lowColour = QStringLiteral("rgb(0, 120, 234)");
const QString highColour = QStringLiteral("rgb(236, 0, 0)");
const QString ketoneColour = QStringLiteral("rgb(220,0,250)");
const QString normalColour = QStringLiteral("#6d3557");

QString localIso(const QDate &date, const QTime &time)
{
    return Settings::toIsoDateTimeString(QDateTime(date, time, Qt::LocalTime));
}

QString colourOf(const QLabel *label)
{
    const QString style = label->styleSheet();
    const int start = style.indexOf(QLatin1String("color : ")) + 8;
    return style.mid(start, style.indexOf(QLatin1Char(';'), start) - start);
}

} // namespace

// Records the report-view receiver calls, with what the view held then.
class Receiver : public QObject {
    Q_OBJECT
public:
    std::function<void()> onCall;
    int calls = 0;
    QList<bool> nullReplies;
public slots:
    void loaded(QJsonObject *reply)
    {
        ++calls;
        nullReplies << (reply == nullptr);
        if (onCall)
            onCall();
    }
};

// Records the calendar posts of views asked for all data.
class ManualEntryWatch : public QObject {
    Q_OBJECT
public:
    ManualEntryWatch() { NotificationCenter::addObserver(this, "NOTI_LOAD_MANUALINPUT", "posted()"); }
    ~ManualEntryWatch() override { NotificationCenter::removeObserver(this, "NOTI_LOAD_MANUALINPUT"); }
    int count = 0;
public slots:
    void posted() { ++count; }
};

class TestLogbookViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void gridDaysSlotsAndMarks();
    void gridColoursInBothUnits_data();
    void gridColoursInBothUnits();
    void periodIncludesLastDayOnly();
    void headerShowsScheduleRanges();
    void statisticsAsTheAgentSendsThem();
    void diaryRows();
    void diaryShowsMemosAsText();
    void receiverRunsAfterTheViewTookInTheData();
    void petChangeReloadsEveryView();
    void olderReplyNeverLands_data();
    void olderReplyNeverLands();
    void clickOpensACopyAfterTheHandler();
    void diaryClickOpensACopyAfterTheHandler();
    void clickOpensTheEditDialog();
    void deletionReloadsTheGridFully();
    void logbookPageTabs();
    void tabsLookAsChosen();
    void pictures_data();
    void pictures();

private:
    void settle() { m_proxy.settle(); }
    // "selected" or "normal" for each of the logbook page's two tabs, as drawn.
    static QString tabLooks(const UserLogBook &page);
    void selectPet(const QString &petIdx);
    QList<QJsonObject> sent(const QString &cmd) const { return m_proxy.sent(cmd); }
    QString addReading(const QString &pet, const QString &value, const QDate &date, const QTime &time,
        const QJsonObject &extra = QJsonObject());
    void uploadMeter(
        const QString &pet, const QString &value, const QDate &date, const QTime &time, const QString &hilo);
    LogBook1TableViewCell *gridRow(LogBook1 &grid, int row);
    void loadAll(LogBook1 &grid);
    void loadAll(UserDiaryList &diary);

    AgentProcess m_agent;
    AgentProxy m_proxy { m_agent };
    std::unique_ptr<TempSettings> m_settings;
    QTranslator m_translator;
    QString m_petA, m_petB, m_petC;
    QHash<QString, QString> m_idx; // reading name → idx
};

void TestLogbookViews::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("TZ"), "the test runs in a pinned time zone");
    QVERIFY(m_agent.start());
    QVERIFY(m_proxy.isListening());
    QHash<QString, QVariant> keys = TempSettings::externalAgent(m_proxy.url());
    keys.insert(QStringLiteral("time_format"), QStringLiteral("hh:mm"));
    keys.insert(QStringLiteral("date_format"), QStringLiteral("yyyy-MM-dd"));
    keys.insert(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
    m_settings = std::make_unique<TempSettings>(keys);
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);

    const QJsonObject owner = m_agent.command(
        QStringLiteral("addOwnerinfo"), { { "owner_idx", "" }, { "owner_name", "Ann" }, { "owner_gender", "F" } });
    const QString ownerIdx = owner.value("owner").toObject().value("owner_idx").toString();
    auto addPet = [&](const QString &name) {
        const QJsonObject r = m_agent.command(QStringLiteral("addPetinfo"),
            { { "pet_idx", "" }, { "owner_idx", ownerIdx }, { "pet_name", name }, { "pet_species", "Dog" },
                { "pet_sex", "M" } });
        const QString pet = r.value("pet").toObject().value("pet_idx").toString();
        m_agent.command(QStringLiteral("addPetHealthinfo"),
            { { "pet_idx", pet }, { "glucose_unit", "mg/dL" }, { "begin_propose", "80" }, { "end_propose", "200" },
                { "hypoglycemia", "70" }, { "hyperglycemia", "250" } });
        return pet;
    };
    m_petA = addPet(QStringLiteral("Bello"));
    m_petB = addPet(QStringLiteral("Mimi"));
    m_petC = addPet(QStringLiteral("Coco"));
    QVERIFY(!m_petA.isEmpty() && !m_petB.isEmpty() && !m_petC.isEmpty());
    QCOMPARE(AgentProcess::code(m_agent.command(QStringLiteral("setTestschedule"),
                 { { "idx", "" }, { "pet_idx", m_petB }, { "before_breakfast_work", "06:30" },
                     { "before_lunch_work", "11:00" }, { "before_dinner_work", "17:00" }, { "night_work", "20:00" },
                     { "sleep_work", "22:30" } })),
        QString());

    const QDate d1(2026, 3, 1), d2(2026, 3, 2), d3(2026, 3, 3);
    m_idx["d1-1200"] = addReading(m_petA, "150", d1, QTime(12, 0));
    uploadMeter(m_petA, "600", d2, QTime(12, 0), "Hi");
    uploadMeter(m_petA, "10", d2, QTime(18, 30), "Lo");
    m_idx["d2-2359"] = addReading(m_petA, "100", d2, QTime(23, 59));
    m_idx["d3-0000"] = addReading(m_petA, "100", d3, QTime(0, 0));
    m_idx["d3-0300"] = addReading(m_petA, "100", d3, QTime(3, 0), { { "flag_ketone", "kt" } });
    m_idx["d3-0700"] = addReading(m_petA, "70", d3, QTime(7, 0), { { "memo", "first line\nsecond line" } });
    m_idx["d3-0740"]
        = addReading(m_petA, "250", d3, QTime(7, 40), { { "insulin_type", "Rapid" }, { "insulin_amount", "2" } });
    m_idx["d3-2130"] = addReading(m_petA, "120", d3, QTime(21, 30), { { "flag_cs", "cs" } });
    addReading(m_petB, "99", QDate(2026, 3, 5), QTime(12, 0));
    // Memos that look like markup, and one of several lines.
    const QString picture = TestPaths::artifactDir() + QStringLiteral("/memo_marker.png");
    QImage marker(40, 40, QImage::Format_RGB32);
    marker.fill(Qt::red);
    QVERIFY(marker.save(picture));
    addReading(m_petC, "120", d1, QTime(8, 0), { { "memo", "Fed <b>late</b>" } });
    addReading(
        m_petC, "130", d1, QTime(9, 0), { { "memo", QStringLiteral("<img src=\"file://%1\"> seen").arg(picture) } });
    addReading(m_petC, "140", d1, QTime(10, 0), { { "memo", "Walk 30 min\r\nthen rested\n\n  on the sofa an hour" } });
    addReading(m_petC, "150", d1, QTime(11, 0), { { "memo", "Walk 30 min\nthen rested" } });

    // The application's owner and pet model, pointed at pet A.
    VetData::instance();
    QTRY_VERIFY_WITH_TIMEOUT(VetData::instance()->petCount() == 3, 10000);
    selectPet(m_petA);
}

void TestLogbookViews::cleanupTestCase()
{
    readingEditorStandIn() = nullptr;
    qDeleteAll(UIBalloonAlertView::balloons());
}

void TestLogbookViews::init()
{
    settle();
    selectPet(m_petA);
    settle();
    m_proxy.commands.clear();
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
}

QString TestLogbookViews::addReading(
    const QString &pet, const QString &value, const QDate &date, const QTime &time, const QJsonObject &extra)
{
    QJsonObject r { { "pet_idx", pet }, { "glucose_data", value }, { "glucose_unit", "mg/dL" },
        { "time", localIso(date, time) }, { "dDate", "" }, { "manual", "Y" } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r.insert(it.key(), it.value());
    const QJsonObject reply = m_agent.command(QStringLiteral("addGlucose"), r);
    [&] { QCOMPARE(AgentProcess::code(reply), QString()); }();
    // The idx of the reading just added: the pet's newest by idx.
    const QJsonObject all = m_agent.command(QStringLiteral("getLogbook1"),
        { { "pet_idx", pet }, { "days", "-1" }, { "order", "des" }, { "glucose_unit", "mg/dL" } });
    QString idx;
    const int n = all.value("glucose").toObject().value("count").toString().toInt();
    for (int i = 0; i < n; ++i) {
        const QJsonObject g = all.value(QStringLiteral("glucose%1").arg(i)).toObject();
        if (g.value("time").toString() == localIso(date, time))
            idx = g.value("idx").toString();
    }
    return idx;
}

void TestLogbookViews::uploadMeter(
    const QString &pet, const QString &value, const QDate &date, const QTime &time, const QString &hilo)
{
    const QJsonObject r { { "pet_idx", pet }, { "glucose_data", value }, { "glucose_unit", "mg/dL" },
        { "time", localIso(date, time) }, { "dDate", "" }, { "manual", "N" }, { "flag_hilo", hilo } };
    m_agent.command(QJsonObject { { "ver", "1.0" }, { "cmd", "uploadData" }, { "data", QJsonArray { r } } });
}

void TestLogbookViews::selectPet(const QString &petIdx)
{
    const QJsonObject pets = VetData::instance()->petsList();
    for (int row = 0; row < pets.size(); ++row) {
        if (pets.value(QStringLiteral("pet%1").arg(row)).toObject().value("pet_idx").toString() == petIdx) {
            if (VetData::instance()->currentPetIdx() != petIdx)
                VetData::instance()->setCurrentPetIndex(row);
            return;
        }
    }
    QFAIL("pet not in the list");
}

LogBook1TableViewCell *TestLogbookViews::gridRow(LogBook1 &grid, int row)
{
    return qobject_cast<LogBook1TableViewCell *>(grid.tableView()->cellAtRow(row));
}

void TestLogbookViews::loadAll(LogBook1 &grid)
{
    grid.resize(980, 900);
    grid.show();
    Receiver receiver;
    grid.setDateRange(nullptr, nullptr, &receiver, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE_WITH_TIMEOUT(receiver.calls, 1, 10000);
    settle();
}

void TestLogbookViews::loadAll(UserDiaryList &diary)
{
    diary.resize(900, 600);
    diary.show();
    Receiver receiver;
    diary.setDateRange(nullptr, nullptr, &receiver, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE_WITH_TIMEOUT(receiver.calls, 1, 10000);
    settle();
}

void TestLogbookViews::gridDaysSlotsAndMarks()
{
    CalendarWatch calendar;
    LogBook1 grid;
    QVERIFY(sent("getLogbook1").isEmpty());
    loadAll(grid);

    const QList<QJsonObject> queries = sent("getLogbook1");
    QCOMPARE(queries.size(), 1);
    QCOMPARE(queries[0].value("days").toString(), QStringLiteral("-1"));
    QCOMPARE(queries[0].value("order").toString(), QStringLiteral("des"));
    QCOMPARE(queries[0].value("pet_idx").toString(), m_petA);
    QCOMPARE(calendar.posts.size(), 1);
    QCOMPARE(calendar.posts[0], qMakePair(QDate(2026, 3, 1), QDate(2026, 3, 3)));

    // Days newest first; 3 March has two readings in "bb" and two in "sl".
    QCOMPARE(grid.numberOfRows(), 3);
    QCOMPARE(grid.model()->dayCaption(0), QStringLiteral("2026-03-03"));
    QCOMPARE(grid.model()->dayCaption(2), QStringLiteral("2026-03-01"));
    QCOMPARE(grid.model()->subRowCount(0), 2);
    QCOMPARE(grid.heightForRowAtIndex(0), 120);

    LogBook1TableViewCell *day3 = gridRow(grid, 0);
    QVERIFY(day3);
    QCOMPARE(day3->height(), 120);
    QCOMPARE(day3->dateLabel()->text(), QStringLiteral("2026-03-03"));
    // Earliest on top; a reading exactly at a test time belongs to that slot,
    // one at 03:00 to the night slot of the evening before.
    QCOMPARE(day3->slotCell(0, 1)->timeLabel->text(), QStringLiteral("07:00"));
    QCOMPARE(day3->slotCell(1, 1)->timeLabel->text(), QStringLiteral("07:40"));
    QCOMPARE(day3->slotCell(0, 5)->timeLabel->text(), QStringLiteral("00:00"));
    QCOMPARE(day3->slotCell(1, 5)->timeLabel->text(), QStringLiteral("03:00"));
    QCOMPARE(day3->slotCell(0, 4)->timeLabel->text(), QStringLiteral("21:30"));
    QVERIFY(day3->slotCell(0, 2)->valueLabel->text().isEmpty());
    QVERIFY(day3->slotCell(1, 4)->valueLabel->text().isEmpty());

    // The five marks.
    QVERIFY(day3->slotCell(0, 1)->memoLabel->isVisibleTo(day3));
    QVERIFY(day3->slotCell(0, 1)->manualLabel->isVisibleTo(day3));
    QVERIFY(!day3->slotCell(0, 1)->insulinLabel->isVisibleTo(day3));
    QVERIFY(day3->slotCell(1, 1)->insulinLabel->isVisibleTo(day3));
    QVERIFY(!day3->slotCell(1, 1)->memoLabel->isVisibleTo(day3));
    QVERIFY(day3->slotCell(1, 5)->ketoneLabel->isVisibleTo(day3));
    QVERIFY(!day3->slotCell(0, 5)->ketoneLabel->isVisibleTo(day3));
    QVERIFY(day3->slotCell(0, 4)->csLabel->isVisibleTo(day3));
    QVERIFY(!day3->slotCell(0, 1)->csLabel->isVisibleTo(day3));
    LogBook1TableViewCell *day2 = gridRow(grid, 1);
    QVERIFY(day2);
    QCOMPARE(day2->slotCell(0, 2)->valueLabel->text(), QStringLiteral("Hi"));
    QCOMPARE(day2->slotCell(0, 3)->valueLabel->text(), QStringLiteral("Lo"));
    QVERIFY(!day2->slotCell(0, 2)->manualLabel->isVisibleTo(day2));
}

void TestLogbookViews::gridColoursInBothUnits_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("atLow");
    QTest::addColumn<QString>("atHigh");
    QTest::newRow("mg/dL") << "mg/dL"
                           << "70"
                           << "250";
    QTest::newRow("mmol/L") << "mmol/L"
                            << "3.9"
                            << "13.9";
}

void TestLogbookViews::gridColoursInBothUnits()
{
    QFETCH(QString, unit);
    QFETCH(QString, atLow);
    QFETCH(QString, atHigh);
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), unit);
    LogBook1 grid;
    loadAll(grid);
    QCOMPARE(sent("getLogbook1").value(0).value("glucose_unit").toString(), unit);
    LogBook1TableViewCell *day3 = gridRow(grid, 0);
    LogBook1TableViewCell *day2 = gridRow(grid, 1);
    QVERIFY(day3 && day2);
    QCOMPARE(day3->slotCell(0, 1)->valueLabel->text(), atLow);
    QCOMPARE(colourOf(day3->slotCell(0, 1)->valueLabel), lowColour);
    QCOMPARE(day3->slotCell(1, 1)->valueLabel->text(), atHigh);
    QCOMPARE(colourOf(day3->slotCell(1, 1)->valueLabel), highColour);
    QCOMPARE(colourOf(day3->slotCell(1, 5)->valueLabel), ketoneColour);
    QCOMPARE(colourOf(day3->slotCell(0, 5)->valueLabel), normalColour);
    QCOMPARE(colourOf(day2->slotCell(0, 2)->valueLabel), highColour);
    QCOMPARE(colourOf(day2->slotCell(0, 3)->valueLabel), lowColour);
    QCOMPARE(day2->slotCell(0, 2)->valueLabel->text(), QStringLiteral("Hi"));
}

void TestLogbookViews::periodIncludesLastDayOnly()
{
    CalendarWatch calendar;
    LogBook1 grid;
    grid.resize(980, 600);
    grid.show();
    const QDate from(2026, 3, 1), to(2026, 3, 2);
    Receiver receiver;
    grid.setDateRange(&from, &to, &receiver, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE_WITH_TIMEOUT(receiver.calls, 1, 10000);
    const QJsonObject query = sent("getLogbook1").value(0);
    QCOMPARE(query.value("from_date").toString(), localIso(from, QTime(0, 0)));
    QCOMPARE(query.value("to_date").toString(), localIso(QDate(2026, 3, 3), QTime(0, 0)));
    QVERIFY(!query.contains("days"));
    QCOMPARE(grid.numberOfRows(), 2);
    // 23:59 of the last day is in, midnight after it is not.
    QCOMPARE(grid.model()->readingAt(0, 0, 5).value("idx").toString(), m_idx["d2-2359"]);
    QCOMPARE(grid.model()->dayCaption(0), QStringLiteral("2026-03-02"));
    QVERIFY(calendar.posts.isEmpty());
}

void TestLogbookViews::headerShowsScheduleRanges()
{
    LogBook1 grid;
    settle();
    LogBook1TableViewHeader *header = grid.header();
    QVERIFY(header);
    QCOMPARE(header->titleLabel(1)->text(), QStringLiteral("Morning"));
    grid.toggleTitleMode();
    QCOMPARE(header->titleLabel(1)->text(), QStringLiteral("07:00 ~ 12:00"));
    QCOMPARE(header->titleLabel(5)->text(), QStringLiteral("23:00 ~ 07:00"));
    QTest::mouseClick(header->arrowButton(), Qt::LeftButton);
    QCOMPARE(header->titleLabel(5)->text(), QStringLiteral("Night"));

    selectPet(m_petB);
    settle();
    QCOMPARE(header->schedule().pet_idx, m_petB);
    QCOMPARE(header->titleLabel(1)->text(), QStringLiteral("Morning"));
    grid.toggleTitleMode();
    QCOMPARE(header->titleLabel(1)->text(), QStringLiteral("06:30 ~ 11:00"));
    QCOMPARE(header->titleLabel(5)->text(), QStringLiteral("22:30 ~ 06:30"));
    grid.toggleTitleMode();
}

void TestLogbookViews::statisticsAsTheAgentSendsThem()
{
    CalendarWatch calendar;
    LogBook2 statistics;
    statistics.resize(900, 500);
    statistics.show();
    QCOMPARE(statistics.numberOfRows(), 8);
    Receiver receiver;
    QString countAtCall;
    receiver.onCall = [&] { countAtCall = statistics.statisticText(6, 0); };
    statistics.setDateRange(nullptr, nullptr, &receiver, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE_WITH_TIMEOUT(receiver.calls, 1, 10000);
    settle();
    QCOMPARE(countAtCall, QStringLiteral("7"));
    QCOMPARE(calendar.posts.size(), 1);
    QCOMPARE(calendar.posts[0], qMakePair(QDate(2026, 3, 1), QDate(2026, 3, 3)));

    const QJsonObject expected = m_agent.command(QStringLiteral("getLogbook2"),
        { { "pet_idx", m_petA }, { "days", "-1" }, { "order", "des" }, { "glucose_unit", "mg/dL" } });
    for (int c = 1; c <= 6; ++c) {
        const QJsonObject block = expected.value(LogBook2::columnKeys().at(c - 1)).toObject();
        for (int r = 0; r < 8; ++r) {
            const QString text = block.value(LogBook2::rowKeys().at(r)).toString();
            QCOMPARE(statistics.statisticText(c, r), text);
            auto *row = qobject_cast<Logbook2TableViewCell *>(statistics.tableView()->cellAtRow(r));
            QVERIFY(row);
            QCOMPARE(row->label(c)->text(), text);
        }
    }
    auto *first = qobject_cast<Logbook2TableViewCell *>(statistics.tableView()->cellAtRow(0));
    QCOMPARE(first->label(0)->text(), QStringLiteral("Count of Data"));
    QCOMPARE(first->height(), 45);
}

void TestLogbookViews::diaryRows()
{
    CalendarWatch calendar;
    UserDiaryList diary;
    loadAll(diary);
    QCOMPARE(calendar.posts.size(), 1);
    QCOMPARE(diary.numberOfRows(), 9);
    QCOMPARE(diary.heightForRowAtIndex(0), 30);

    // Newest first: 21:30, 07:40, 07:00 of 3 March, ...
    auto *row = qobject_cast<DiarylistTableviewCell *>(diary.tableView()->cellAtRow(2));
    QVERIFY(row);
    QCOMPARE(row->form()->dateLabel->text(), QStringLiteral("2026-03-03"));
    QCOMPARE(row->form()->timeLabel->text(), QStringLiteral("07:00"));
    QCOMPARE(row->form()->glucoseLabel->text(), QStringLiteral("70"));
    QCOMPARE(colourOf(row->form()->glucoseLabel), lowColour);
    QCOMPARE(row->form()->memoLabel->text(), QStringLiteral("first line / second line"));
    QVERIFY(row->form()->manualIcon->isVisibleTo(row));
    QVERIFY(!row->form()->insulinIcon->isVisibleTo(row));
    QVERIFY(row->form()->ketoneLabel->pixmap(Qt::ReturnByValue).isNull());

    auto *cs = qobject_cast<DiarylistTableviewCell *>(diary.tableView()->cellAtRow(0));
    QVERIFY(cs);
    QCOMPARE(cs->form()->timeLabel->text(), QStringLiteral("21:30"));
    QVERIFY(!cs->form()->csLabel->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(cs->form()->memoLabel->text().isEmpty());
    auto *insulin = qobject_cast<DiarylistTableviewCell *>(diary.tableView()->cellAtRow(1));
    QVERIFY(insulin->form()->insulinIcon->isVisibleTo(insulin));
    QCOMPARE(colourOf(insulin->form()->glucoseLabel), highColour);
    auto *ketone = qobject_cast<DiarylistTableviewCell *>(diary.tableView()->cellAtRow(3));
    QCOMPARE(ketone->form()->timeLabel->text(), QStringLiteral("03:00"));
    QVERIFY(!ketone->form()->ketoneLabel->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(colourOf(ketone->form()->glucoseLabel), ketoneColour);
}

// A memo is the user's text: shown as typed (no markup, no pictures), its
// later lines joined on the row so that the "..." says when text is cut.
void TestLogbookViews::diaryShowsMemosAsText()
{
    selectPet(m_petC);
    UserDiaryList diary;
    loadAll(diary);
    QCOMPARE(diary.numberOfRows(), 4);
    QStringList memos;
    for (int r = 0; r < 4; ++r) {
        auto *row = qobject_cast<DiarylistTableviewCell *>(diary.tableView()->cellAtRow(r));
        QVERIFY(row);
        QCOMPARE(ShownText::markupLabels(row), QStringList());
        memos << row->form()->memoLabel->text();
    }
    // Newest first: 11:00, 10:00, 09:00, 08:00.
    QCOMPARE(memos[0], QStringLiteral("Walk 30 min / then rested"));
    QVERIFY2(memos[1].startsWith(QStringLiteral("Walk 30 min / then rested / on")), qPrintable(memos[1]));
    QVERIFY2(memos[1].endsWith(QStringLiteral("...")), qPrintable(memos[1]));
    QVERIFY2(memos[2].startsWith(QStringLiteral("<img src=")), qPrintable(memos[2]));
    QCOMPARE(memos[3], QStringLiteral("Fed <b>late</b>"));

    // The report pages draw rows the page makes the same way.
    std::unique_ptr<QWidget> printed(diary.cellForRowAtIndex(3));
    printed->resize(868, 30);
    QCOMPARE(ShownText::markupLabels(printed.get()), QStringList());
    QCOMPARE(qobject_cast<DiarylistTableviewCell *>(printed.get())->form()->memoLabel->text(),
        QStringLiteral("Fed <b>late</b>"));
    diary.grab().save(TestPaths::artifactDir() + QStringLiteral("/diary_memos_as_text.png"));
}

void TestLogbookViews::receiverRunsAfterTheViewTookInTheData()
{
    LogBook1 grid;
    LogBook2 statistics;
    UserDiaryList diary;
    Receiver gridReceiver, statisticsReceiver, diaryReceiver;
    int gridRows = -1, diaryRows = -1;
    QString gridFirstValue, statisticsCount;
    gridReceiver.onCall = [&] {
        gridRows = grid.numberOfRows();
        std::unique_ptr<QWidget> row(grid.cellForRowAtIndex(0));
        gridFirstValue = static_cast<LogBook1TableViewCell *>(row.get())->slotCell(0, 1)->valueLabel->text();
    };
    statisticsReceiver.onCall = [&] { statisticsCount = statistics.statisticText(6, 0); };
    diaryReceiver.onCall = [&] { diaryRows = diary.numberOfRows(); };
    const QDate from(2026, 3, 3), to(2026, 3, 3);
    grid.setDateRange(&from, &to, &gridReceiver, SLOT(loaded(QJsonObject *)));
    statistics.setDateRange(&from, &to, &statisticsReceiver, SLOT(loaded(QJsonObject *)));
    diary.setDateRange(&from, &to, &diaryReceiver, SLOT(loaded(QJsonObject *)));
    settle();
    QCOMPARE(gridReceiver.calls, 1);
    QCOMPARE(statisticsReceiver.calls, 1);
    QCOMPARE(diaryReceiver.calls, 1);
    QCOMPARE(gridRows, 1);
    QCOMPARE(gridFirstValue, QStringLiteral("70"));
    QCOMPARE(statisticsCount, QStringLiteral("3"));
    QCOMPARE(diaryRows, 5);
    QCOMPARE(gridReceiver.nullReplies, QList<bool> { false });
}

void TestLogbookViews::petChangeReloadsEveryView()
{
    CalendarWatch calendar;
    LogBook1 grid;
    LogBook2 statistics;
    UserDiaryList diary;
    const QDate from(2026, 3, 1), to(2026, 3, 31);
    grid.setDateRange(&from, &to, nullptr, nullptr);
    statistics.setDateRange(&from, &to, nullptr, nullptr);
    diary.setDateRange(&from, &to, nullptr, nullptr);
    settle();
    QCOMPARE(grid.numberOfRows(), 3);
    m_proxy.commands.clear();

    selectPet(m_petB);
    settle();
    for (const char *cmd : { "getLogbook1", "getLogbook2", "getTestschedule" }) {
        const QList<QJsonObject> queries = sent(QLatin1String(cmd));
        QVERIFY2(!queries.isEmpty(), cmd);
        for (const QJsonObject &q : queries)
            QCOMPARE(q.value("pet_idx").toString(), m_petB);
    }
    // The period is kept.
    QCOMPARE(sent("getLogbook1").value(0).value("from_date").toString(), localIso(from, QTime(0, 0)));
    QCOMPARE(grid.numberOfRows(), 1);
    QCOMPARE(grid.model()->dayCaption(0), QStringLiteral("2026-03-05"));
    QCOMPARE(diary.numberOfRows(), 1);
    QCOMPARE(statistics.statisticText(6, 0), QStringLiteral("1"));
    QCOMPARE(grid.header()->schedule().pet_idx, m_petB);
    QVERIFY(calendar.posts.isEmpty());
}

void TestLogbookViews::olderReplyNeverLands_data()
{
    QTest::addColumn<bool>("olderLast");
    QTest::newRow("older reply arrives last") << true;
    QTest::newRow("older reply arrives first") << false;
}

void TestLogbookViews::olderReplyNeverLands()
{
    QFETCH(bool, olderLast);
    CalendarWatch calendar;
    m_proxy.requests.clear();
    m_proxy.holding = true;
    // The header asks for pet A's schedule as it is made.
    LogBook1 grid;
    LogBook2 statistics;
    UserDiaryList diary;
    QTRY_COMPARE_WITH_TIMEOUT(m_proxy.requests.size(), 1, 10000);

    Receiver gridReceiver, statisticsReceiver, diaryReceiver;
    QString gridPetAtCall;
    gridReceiver.onCall = [&] { gridPetAtCall = grid.model()->readingAt(0, 0, 2).value("idx").toString(); };
    grid.setDateRange(nullptr, nullptr, &gridReceiver, SLOT(loaded(QJsonObject *)));
    statistics.setDateRange(nullptr, nullptr, &statisticsReceiver, SLOT(loaded(QJsonObject *)));
    diary.setDateRange(nullptr, nullptr, &diaryReceiver, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE_WITH_TIMEOUT(m_proxy.requests.size(), 4, 10000);
    selectPet(m_petB);
    // Three data requests for pet B and the header's schedule request.
    QTRY_COMPARE_WITH_TIMEOUT(m_proxy.requests.size(), 8, 10000);

    QList<TinyHttpServer::Request> order = m_proxy.requests;
    if (olderLast)
        std::stable_partition(order.begin(), order.end(), [this](const TinyHttpServer::Request &r) {
            return r.command().value("data").toArray().at(0).toObject().value("pet_idx").toString() == m_petB;
        });
    m_proxy.holding = false;
    for (const TinyHttpServer::Request &r : order) {
        m_proxy.forward(r);
        QTest::qWait(30);
    }
    settle();
    m_proxy.requests.clear();

    // Only pet B's data is shown, and every receiver ran once, on it.
    QCOMPARE(grid.numberOfRows(), 1);
    QCOMPARE(grid.model()->dayCaption(0), QStringLiteral("2026-03-05"));
    QCOMPARE(diary.numberOfRows(), 1);
    QCOMPARE(statistics.statisticText(6, 0), QStringLiteral("1"));
    QCOMPARE(gridReceiver.calls, 1);
    QCOMPARE(statisticsReceiver.calls, 1);
    QCOMPARE(diaryReceiver.calls, 1);
    QVERIFY(!gridPetAtCall.isEmpty());
    QCOMPARE(grid.header()->schedule().pet_idx, m_petB);
    // Pet B's replies post its own span; pet A's post nothing.
    QCOMPARE(calendar.posts.size(), 3);
    for (const auto &post : calendar.posts)
        QCOMPARE(post, qMakePair(QDate(2026, 3, 5), QDate(2026, 3, 5)));
}

void TestLogbookViews::clickOpensACopyAfterTheHandler()
{
    QList<QJsonObject> opened;
    readingEditorStandIn() = [&](const QJsonObject &reading) { opened << reading; };
    LogBook1 grid;
    loadAll(grid);
    LogBook1TableViewCell *day3 = gridRow(grid, 0);
    QVERIFY(day3);
    QTest::mouseClick(day3->slotCell(1, 1), Qt::LeftButton);
    QVERIFY2(opened.isEmpty(), "the dialog must not run inside the row's mouse handler");
    // A reply taken in before the dialog opens changes nothing about which
    // reading it edits.
    grid.model()->setLogbookDataFormDb(QJsonObject());
    grid.tableView()->reloadData();
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened[0].value("idx").toString(), m_idx["d3-0740"]);
    QCOMPARE(opened[0].value("insulin_type").toString(), QStringLiteral("Rapid"));
    QCOMPARE(opened[0].keys().size(), 19);

    // An empty slot opens nothing.
    loadAll(grid);
    QTest::mouseClick(gridRow(grid, 0)->slotCell(1, 2), Qt::LeftButton);
    QTest::qWait(50);
    QCOMPARE(opened.size(), 1);
    readingEditorStandIn() = nullptr;
}

void TestLogbookViews::diaryClickOpensACopyAfterTheHandler()
{
    QList<QJsonObject> opened;
    readingEditorStandIn() = [&](const QJsonObject &reading) { opened << reading; };
    UserDiaryList diary;
    diary.resize(900, 600);
    diary.show();
    diary.setDateRange(nullptr, nullptr, nullptr, nullptr);
    settle();
    auto *row = qobject_cast<DiarylistTableviewCell *>(diary.tableView()->cellAtRow(2));
    QVERIFY(row);
    QTest::mouseClick(row->form()->manualIcon, Qt::LeftButton);
    QVERIFY(opened.isEmpty());
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened[0].value("idx").toString(), m_idx["d3-0700"]);

    QTest::mouseClick(diary.tableView()->cellAtRow(0), Qt::LeftButton);
    QVERIFY(opened.size() == 1);
    QTRY_COMPARE(opened.size(), 2);
    QCOMPARE(opened[1].value("idx").toString(), m_idx["d3-2130"]);
    readingEditorStandIn() = nullptr;
}

void TestLogbookViews::clickOpensTheEditDialog()
{
    LogBook1 grid;
    loadAll(grid);
    QString shown;
    bool dialogWasModal = false;
    // The dialog runs modally; look at it from inside its loop, then close it.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<ManualinputDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        dialogWasModal = true;
        shown = dialog->record().value(QStringLiteral("idx"));
        dialog->close();
    });
    poll.start(20);
    QTest::mouseClick(gridRow(grid, 0)->slotCell(0, 1), Qt::LeftButton);
    QTRY_VERIFY(dialogWasModal);
    settle();
    QCOMPARE(shown, m_idx["d3-0700"]);
}

void TestLogbookViews::deletionReloadsTheGridFully()
{
    LogBook1 grid;
    loadAll(grid);
    QCOMPARE(grid.model()->subRowCount(0), 2);
    for (const char *name : { "d3-0740", "d3-0300" })
        QCOMPARE(AgentProcess::code(
                     m_agent.command(QStringLiteral("delGlucose"), { { "idx", m_idx[QLatin1String(name)] } })),
            QString());
    // The edit dialog posts false after a deletion.
    NotificationCenter::postNotification(
        nullptr, QStringLiteral("NOTI_MANUAL_INPUT_COMPLETE"), Qt::DirectConnection, Q_ARG(bool, false));
    settle();
    QCOMPARE(grid.model()->subRowCount(0), 1);
    LogBook1TableViewCell *day3 = gridRow(grid, 0);
    QVERIFY(day3);
    QCOMPARE(day3->subRowCount(), 1);
    QCOMPARE(day3->height(), 60);
    const UITableScrollViewModel *rows = grid.tableView()->scrollView()->model();
    for (int r = 0; r < grid.numberOfRows(); ++r)
        QCOMPARE(rows->rowHeight(r), grid.heightForRowAtIndex(r));
    QVERIFY(day3->slotCell(0, 1)->valueLabel->text() == QStringLiteral("70"));

    // Put the readings back for the other tests.
    m_idx["d3-0740"] = addReading(
        m_petA, "250", QDate(2026, 3, 3), QTime(7, 40), { { "insulin_type", "Rapid" }, { "insulin_amount", "2" } });
    m_idx["d3-0300"] = addReading(m_petA, "100", QDate(2026, 3, 3), QTime(3, 0), { { "flag_ketone", "kt" } });
}

void TestLogbookViews::logbookPageTabs()
{
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mmol/L"));
    ManualEntryWatch manualEntry;
    UserLogBook page;
    page.resize(1000, 700);
    page.show();
    settle();
    QVERIFY(qobject_cast<LogBook1 *>(page.currentPage()));
    QVERIFY(sent("getLogbook1").isEmpty());
    QCOMPARE(tabLooks(page), QString("normal normal"));
    QCOMPARE(page.tabBar()->findChild<QLabel *>("unitLabel")->text(), QStringLiteral("Glucose Unit:mmol/L"));
    QCOMPARE(page.tabBar()->height(), 45);

    const QDate from(2026, 3, 1), to(2026, 3, 2);
    page.setDateRange(&from, &to);
    settle();
    QCOMPARE(sent("getLogbook1").size(), 1);
    QCOMPARE(qobject_cast<LogBook1 *>(page.currentPage())->numberOfRows(), 2);

    m_proxy.commands.clear();
    page.valueChanged(1);
    settle();
    QVERIFY(qobject_cast<LogBook2 *>(page.currentPage()));
    QCOMPARE(sent("getLogbook2").size(), 1);
    QCOMPARE(sent("getLogbook2")[0].value("from_date").toString(), localIso(from, QTime(0, 0)));
    page.valueChanged(1);
    page.valueChanged(7);
    settle();
    QCOMPARE(sent("getLogbook2").size(), 1);
    page.valueChanged(0);
    settle();
    auto *grid = qobject_cast<LogBook1 *>(page.currentPage());
    QVERIFY(grid);
    QCOMPARE(sent("getLogbook1").size(), 1);
    page.valueChanged(0);
    QCOMPARE(grid->header()->titleLabel(1)->text(), QStringLiteral("07:00 ~ 12:00"));
    page.valueChanged(0);

    QTest::mouseClick(page.tabBar()->manualEntryButton, Qt::LeftButton);
    QCOMPARE(manualEntry.count, 1);
}

QString TestLogbookViews::tabLooks(const UserLogBook &page)
{
    QStringList looks;
    for (int i = 0; i < 2; ++i) {
        const UIIconButton *tab = page.tabBar()->tabButtons()->button(i);
        looks << (tab->state() == 1 ? QStringLiteral("selected") : QStringLiteral("normal"));
    }
    return looks.join(QLatin1Char(' '));
}

void TestLogbookViews::tabsLookAsChosen()
{
    // The pointer moves and clicks as a user's would, so the tabs see their
    // enter and leave events too.
    UserLogBook page;
    page.resize(1000, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    UITabButtonView *tabs = page.tabBar()->tabButtons();
    QWidget *away = page.tabBar()->findChild<QLabel *>("unitLabel");
    QCOMPARE(tabLooks(page), QString("normal normal"));
    QTest::mouseMove(tabs->button(1));
    QCOMPARE(tabLooks(page), QString("normal selected"));
    QTest::mouseMove(away);
    QCOMPARE(tabLooks(page), QString("normal normal"));

    QTest::mouseMove(tabs->button(1));
    QTest::mouseClick(tabs->button(1), Qt::LeftButton);
    settle();
    QVERIFY(qobject_cast<LogBook2 *>(page.currentPage()));
    QTest::mouseMove(away);
    QCOMPARE(tabLooks(page), QString("normal selected"));

    // Back to the grid: only its tab stays marked.
    QTest::mouseMove(tabs->button(0));
    QTest::mouseClick(tabs->button(0), Qt::LeftButton);
    settle();
    QVERIFY(qobject_cast<LogBook1 *>(page.currentPage()));
    QTest::mouseMove(away);
    QCOMPARE(tabLooks(page), QString("selected normal"));
    page.tabBar()->grab().save(TestPaths::artifactDir() + QStringLiteral("/logbook_tabs_back_to_grid.png"));

    // A new logbook page, as the report screen builds on return, starts unmarked.
    UserLogBook again;
    again.show();
    QCOMPARE(tabLooks(again), QString("normal normal"));
}

void TestLogbookViews::pictures_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en_US") << "en_US";
    QTest::newRow("ko_KR") << "ko_KR";
}

void TestLogbookViews::pictures()
{
    QFETCH(QString, language);
    QTranslator korean;
    if (language == QLatin1String("ko_KR")) {
        QVERIFY(korean.load(QStringLiteral(":/linguist_ko_KR.qm")));
        QCoreApplication::installTranslator(&korean);
    }
    const QString dir = TestPaths::artifactDir() + QStringLiteral("/logbook_");
    const QString zone = language + QLatin1Char('_')
        + QString::fromLocal8Bit(qgetenv("TZ")).replace(QLatin1Char('/'), QLatin1Char('_'));
    UserLogBook page;
    page.resize(1000, 640);
    page.show();
    page.setDateRange(nullptr, nullptr);
    settle();
    page.grab().save(dir + QStringLiteral("grid_") + zone + QStringLiteral(".png"));
    page.valueChanged(1);
    settle();
    page.grab().save(dir + QStringLiteral("statistics_") + zone + QStringLiteral(".png"));
    UserDiaryList diary;
    diary.resize(900, 420);
    diary.show();
    diary.setDateRange(nullptr, nullptr, nullptr, nullptr);
    settle();
    diary.grab().save(dir + QStringLiteral("diary_") + zone + QStringLiteral(".png"));
}

QTEST_MAIN(TestLogbookViews)
#include "tst_logbook_views.moc"
