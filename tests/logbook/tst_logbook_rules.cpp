// The logbook's records and rules without an agent: queries, reading dates
// and colours, the grid model's arrangement, row and header behaviour, the
// diary memo, and the loader that lets only the newest reply through.
#include "CalendarWatch.h"
#include "TempSettings.h"
#include "TinyHttpServer.h"
#include "app/NotificationCenter.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "logbook/DiarylistTableviewCell.h"
#include "logbook/LatestReplyLoader.h"
#include "logbook/LogBook1Model.h"
#include "logbook/LogBook1TableViewCell.h"
#include "logbook/LogBook1TableViewHeader.h"
#include "logbook/LogBook2.h"
#include "logbook/ReadingRecords.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UiRecordNotice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QtTest>
#include <memory>

namespace {

QJsonObject readingJson(const QString &time, const QString &slot, const QString &idx = QString())
{
    return { { "idx", idx.isEmpty() ? time : idx }, { "time", time }, { "time_slot", slot }, { "glucose_data", "100" },
        { "dDate", "0" } };
}

QJsonObject replyOf(const QList<QJsonObject> &readings, const QJsonValue &count)
{
    QJsonObject reply { { "glucose", QJsonObject { { "count", count } } },
        { "health", QJsonObject { { "hypoglycemia", "70" }, { "hyperglycemia", "250" } } },
        { "period",
            QJsonObject { { "from_time", "2026-03-02T12:00:00+09:00" }, { "to_time", "x" }, { "from_dDate", "0" },
                { "to_dDate", "0" } } } };
    for (int i = 0; i < readings.size(); ++i)
        reply.insert(QStringLiteral("glucose%1").arg(i), readings[i]);
    return reply;
}

} // namespace

class Counter : public QObject {
    Q_OBJECT
public:
    int calls = 0;
    QList<QJsonObject> replies;
public slots:
    void hit() { ++calls; }
    void reply(QJsonObject *r) { replies << (r ? *r : QJsonObject { { "null", true } }); }
};

class TestLogbookRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readingKeepsNineteenKeys();
    void colours_data();
    void colours();
    void readingDateAsWritten();
    void queries();
    void periodAnnouncement_data();
    void periodAnnouncement();
    void modelArrangesDaysAndSubRows();
    void modelCountRules_data();
    void modelCountRules();
    void modelAnnouncesOnlyWithoutPeriod();
    void rowHeightUnitAndClicks();
    void rowLinesLeaveIconsWhole_data();
    void rowLinesLeaveIconsWhole();
    void headerRanges();
    void memoShortening_data();
    void memoShortening();
    void loaderLetsOnlyTheNewestReplyThrough();
    void statisticsTakeTextsWhole();

private:
    std::unique_ptr<TempSettings> m_settings;
    TinyHttpServer m_server;
};

void TestLogbookRules::initTestCase()
{
    QHash<QString, QVariant> keys = TempSettings::externalAgent(m_server.url());
    keys.insert(QStringLiteral("time_format"), QStringLiteral("hh:mm"));
    m_settings = std::make_unique<TempSettings>(keys);
    SLObject::setTransferTimeout(5000);
    // The owner model asks for its list once; let that pass unheld.
    VetData::instance();
    QTRY_COMPARE(m_server.requests.size(), 1);
    m_server.requests.clear();
}

void TestLogbookRules::readingKeepsNineteenKeys()
{
    const GlucoseReading r = GlucoseReading::fromJson({ { "idx", "4" }, { "extra", "x" }, { "memo", 5 } });
    const QJsonObject json = r.toJson();
    QCOMPARE(json.size(), 19);
    QCOMPARE(json.value("idx").toString(), QStringLiteral("4"));
    QVERIFY(json.value("memo").isString());
    QCOMPARE(json.value("memo").toString(), QString());
    QVERIFY(!json.contains("extra"));
}

void TestLogbookRules::colours_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("ketone");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("colour");
    const QString low = "rgb(0, 120, 234)", high = "rgb(236, 0, 0)", ket = "rgb(220,0,250)", normal = "#6d3557";
    QTest::newRow("Lo beats ketone") << "Lo"
                                     << "kt" << 70.0 << 250.0 << low;
    QTest::newRow("Hi beats ketone") << "Hi"
                                     << "kt" << 70.0 << 250.0 << high;
    QTest::newRow("ketone below low") << "40"
                                      << "kt" << 70.0 << 250.0 << ket;
    QTest::newRow("ketone in capitals is none") << "40"
                                                << "KT" << 70.0 << 250.0 << low;
    QTest::newRow("at low") << "70"
                            << "" << 70.0 << 250.0 << low;
    QTest::newRow("at high") << "250"
                             << "" << 70.0 << 250.0 << high;
    QTest::newRow("between") << "120"
                             << "" << 70.0 << 250.0 << normal;
    QTest::newRow("mmol at low") << "3.9"
                                 << "" << 3.9 << 13.9 << low;
    QTest::newRow("mmol between") << "5.5"
                                  << "" << 3.9 << 13.9 << normal;
    QTest::newRow("no limits, positive") << "120"
                                         << "" << 0.0 << 0.0 << high;
    QTest::newRow("no limits, empty") << ""
                                      << "" << 0.0 << 0.0 << low;
}

void TestLogbookRules::colours()
{
    QFETCH(QString, value);
    QFETCH(QString, ketone);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QString, colour);
    const GlucoseReading r = GlucoseReading::fromJson({ { "glucose_data", value }, { "flag_ketone", ketone } });
    QCOMPARE(glucoseColor(r, low, high), colour);
}

void TestLogbookRules::readingDateAsWritten()
{
    const GlucoseReading written = GlucoseReading::fromJson({ { "time", "2026-03-01T23:30:00+09:00" } });
    QCOMPARE(readingDate(written), QDate(2026, 3, 1));
    const qint64 ms = QDateTime(QDate(2026, 3, 4), QTime(1, 0), Qt::LocalTime).toMSecsSinceEpoch();
    const GlucoseReading byMsecs = GlucoseReading::fromJson({ { "time", "" }, { "dDate", QString::number(ms) } });
    QCOMPARE(readingDate(byMsecs), QDate(2026, 3, 4));
}

void TestLogbookRules::queries()
{
    const QDate from(2026, 3, 1), to(2026, 3, 7);
    const QJsonObject period = buildReadingQuery("9", &from, &to);
    QCOMPARE(period.value("from_date").toString(),
        Settings::toIsoDateTimeString(QDateTime(from, QTime(0, 0), Qt::LocalTime)));
    QCOMPARE(period.value("to_date").toString(),
        Settings::toIsoDateTimeString(QDateTime(QDate(2026, 3, 8), QTime(0, 0), Qt::LocalTime)));
    QVERIFY(!period.contains("days"));
    QCOMPARE(period.value("order").toString(), QStringLiteral("des"));
    const QJsonObject all = buildReadingQuery("", nullptr, nullptr);
    QCOMPARE(all.value("days").toString(), QStringLiteral("-1"));
    QVERIFY(!all.contains("from_date") && !all.contains("to_date"));
    QCOMPARE(all.value("pet_idx").toString(), QString());
    QCOMPARE(all.value("glucose_unit").toString(), Settings::instance()->getGlucoseUnit());
    // Half a period is no period.
    QVERIFY(buildReadingQuery("9", &from, nullptr).contains("days"));
}

void TestLogbookRules::periodAnnouncement_data()
{
    QTest::addColumn<QJsonObject>("period");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    const qint64 ms = QDateTime(QDate(2026, 2, 9), QTime(10, 0), Qt::LocalTime).toMSecsSinceEpoch();
    QTest::newRow("empty from_time") << QJsonObject { { "from_time", "" }, { "to_time", "2026-03-01T00:00:00Z" } }
                                     << QDate::currentDate() << QDate::currentDate();
    QTest::newRow("to by msecs") << QJsonObject { { "from_time", "2026-01-02T08:00:00+09:00" }, { "to_time", "bad" },
        { "to_dDate", QString::number(ms) } }
                                 << QDate(2026, 1, 2) << QDate(2026, 2, 9);
    QTest::newRow("both written") << QJsonObject { { "from_time", "2026-01-02T23:30:00-05:00" },
        { "to_time", "2026-01-05T00:10:00+09:00" } }
                                  << QDate(2026, 1, 2) << QDate(2026, 1, 5);
}

void TestLogbookRules::periodAnnouncement()
{
    QFETCH(QJsonObject, period);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    CalendarWatch watch;
    announceDataPeriod(nullptr, QJsonObject { { "period", period } });
    QCOMPARE(watch.posts.size(), 1);
    QCOMPARE(watch.posts[0], qMakePair(from, to));
}

void TestLogbookRules::modelArrangesDaysAndSubRows()
{
    LogBook1Model model;
    const QDate from(2026, 3, 1), to(2026, 3, 3);
    model.period.set(&from, &to);
    model.setLogbookDataFormDb(
        replyOf({ readingJson("2026-03-03T20:10:00+09:00", "nt"), readingJson("2026-03-03T07:40:00+09:00", "bb"),
                    readingJson("2026-03-03T06:50:00+09:00", "bb"), readingJson("2026-03-02T12:00:00+09:00", "bl"),
                    readingJson("2026-03-02T13:00:00+09:00", "xx"), readingJson("2026-03-02T13:30:00+09:00", "xx"),
                    readingJson("2026-03-03T09:00:00+09:00", "bb") },
            "7"));
    QCOMPARE(model.dayCount(), 3);
    QCOMPARE(model.subRowCount(0), 2);
    QCOMPARE(model.readingAt(0, 0, 1).value("time").toString(), QStringLiteral("2026-03-03T06:50:00+09:00"));
    QCOMPARE(model.readingAt(0, 1, 1).value("time").toString(), QStringLiteral("2026-03-03T07:40:00+09:00"));
    QCOMPARE(model.readingAt(0, 0, 4).value("time").toString(), QStringLiteral("2026-03-03T20:10:00+09:00"));
    QCOMPARE(model.readingAt(0, 1, 4).value("idx").toString(), QString());
    QCOMPARE(model.readingAt(0, 0, 4).size(), 19);
    // A slot outside the five codes still adds sub-rows but is shown nowhere.
    QCOMPARE(model.subRowCount(1), 2);
    QCOMPARE(model.readingAt(1, 0, 2).value("time").toString(), QStringLiteral("2026-03-02T12:00:00+09:00"));
    QCOMPARE(model.dayCaption(1), QStringLiteral("2026-03-02"));
    QCOMPARE(model.dayCaption(2), QStringLiteral("2026-03-03"));
    QCOMPARE(model.hypoglycemia, 70.0);
    QCOMPARE(model.hyperglycemia, 250.0);
}

void TestLogbookRules::modelCountRules_data()
{
    QTest::addColumn<QJsonValue>("count");
    QTest::addColumn<int>("present");
    QTest::addColumn<int>("taken");
    QTest::newRow("readings past count are taken") << QJsonValue("3") << 5 << 5;
    QTest::newRow("count 0 takes none") << QJsonValue("0") << 2 << 0;
    QTest::newRow("walk ends where readings end") << QJsonValue("2") << 1 << 1;
    QTest::newRow("count as a number reads as 0") << QJsonValue(3) << 3 << 0;
}

void TestLogbookRules::modelCountRules()
{
    QFETCH(QJsonValue, count);
    QFETCH(int, present);
    QFETCH(int, taken);
    QList<QJsonObject> readings;
    for (int i = 0; i < present; ++i)
        readings << readingJson(QStringLiteral("2026-03-0%1T08:00:00+09:00").arg(9 - i), "bb");
    LogBook1Model model;
    const QDate from(2026, 3, 1), to(2026, 3, 9);
    model.period.set(&from, &to);
    model.setLogbookDataFormDb(replyOf(readings, count));
    QCOMPARE(model.dayCount(), taken);
}

void TestLogbookRules::modelAnnouncesOnlyWithoutPeriod()
{
    CalendarWatch watch;
    LogBook1Model model;
    model.setLogbookDataFormDb(replyOf({ readingJson("2026-03-03T08:00:00+09:00", "bb") }, "1"));
    model.setLogbookDataFormDb(replyOf({}, "0"));
    QCOMPARE(watch.posts.size(), 2);
    QCOMPARE(watch.posts[0].first, QDate(2026, 3, 2));
    QCOMPARE(watch.posts[1], qMakePair(QDate::currentDate(), QDate::currentDate()));
    const QDate day(2026, 3, 1);
    model.period.set(&day, &day);
    model.setLogbookDataFormDb(replyOf({ readingJson("2026-03-01T08:00:00+09:00", "bb") }, "1"));
    QCOMPARE(watch.posts.size(), 2);
}

void TestLogbookRules::rowHeightUnitAndClicks()
{
    QCOMPARE(LogBook1TableViewCell::rowHeightUnit(), 50);
    LogBook1TableViewCell row(2);
    QCOMPARE(LogBook1TableViewCell::rowHeightUnit(), 60);
    QCOMPARE(row.maximumHeight(), 120);
    row.row = 6;
    const GlucoseReading lo
        = GlucoseReading::fromJson({ { "glucose_data", "Lo" }, { "time", "2026-03-03T07:05:00+09:00" },
            { "manual", "y" }, { "flag_cs", "cs" }, { "flag_ketone", "kt" }, { "insulin_type", " " } });
    row.setReading(lo, "rgb(0, 120, 234)", 1, 4);
    LogBook1ColumnView *cell = row.slotCell(1, 4);
    QCOMPARE(cell->valueLabel->text(), QStringLiteral("Lo"));
    QCOMPARE(cell->timeLabel->text(), QStringLiteral("07:05"));
    QVERIFY(cell->ketoneLabel->isVisibleTo(&row) && cell->csLabel->isVisibleTo(&row));
    QVERIFY(!cell->manualLabel->isVisibleTo(&row));
    QVERIFY(cell->insulinLabel->isVisibleTo(&row));
    QVERIFY(!cell->memoLabel->isVisibleTo(&row));

    QSignalSpy clicks(&row, &LogBook1TableViewCell::onClickedAtIndex);
    QTest::mouseClick(row.slotCell(0, 4), Qt::LeftButton);
    QCOMPARE(clicks.size(), 0);
    QTest::mouseClick(cell, Qt::LeftButton);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks[0], (QList<QVariant> { 6, 1, 4 }));
}

void TestLogbookRules::rowLinesLeaveIconsWhole_data()
{
    // 1: the screen; 8: about what a report page gets on a PDF or a printer.
    QTest::addColumn<int>("scale");
    QTest::newRow("screen") << 1;
    QTest::newRow("page") << 8;
}

void TestLogbookRules::rowLinesLeaveIconsWhole()
{
    QFETCH(int, scale);
    QWidget host;
    auto *row = new LogBook1TableViewCell(1, &host);
    row->setReading(GlucoseReading::fromJson({ { "glucose_data", "154" }, { "time", "2026-03-03T08:15:00+09:00" },
                        { "memo", "m" }, { "manual", "Y" }, { "insulin_type", "Humulin 70/30" } }),
        "#6d3557", 0, 1);
    row->setGeometry(0, 0, 868, LogBook1TableViewCell::rowHeightUnit());
    host.resize(row->size());
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const int unit = LogBook1TableViewCell::rowHeightUnit();
    // The bottom line is the row's last pixel row; every icon stays above it.
    LogBook1ColumnView *cell = row->slotCell(0, 1);
    for (QLabel *icon : { cell->memoLabel, cell->manualLabel, cell->insulinLabel })
        QVERIFY2(icon->mapTo(row, QPoint(0, icon->height())).y() <= unit - 1, qPrintable(QString::number(icon->y())));

    QImage image(row->size() * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    row->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    // In an empty slot cell the line covers exactly the last pixel row, as
    // on screen, at any scale.
    const int x = row->slotCell(0, 5)->geometry().center().x() * scale;
    const QRgb line = qRgb(179, 179, 179);
    for (int y = (unit - 1) * scale; y < unit * scale; ++y)
        QCOMPARE(image.pixel(x, y), line);
    for (int y = (unit - 2) * scale; y < (unit - 1) * scale; ++y)
        QCOMPARE(image.pixel(x, y), qRgb(255, 255, 255));
}

void TestLogbookRules::headerRanges()
{
    QCOMPARE(LogBook1TableViewHeader::formatScheduleTime("07:00"), QStringLiteral("07:00"));
    QCOMPARE(LogBook1TableViewHeader::formatScheduleTime("7:00"), QString());
    QCOMPARE(LogBook1TableViewHeader::formatScheduleTime(""), QString());
    Settings::instance()->setValue(QStringLiteral("time_format"), QStringLiteral("h:mm AP"));
    QCOMPARE(LogBook1TableViewHeader::formatScheduleTime("21:05"), QStringLiteral("9:05 PM"));
    Settings::instance()->setValue(QStringLiteral("time_format"), QStringLiteral("hh:mm"));

    // No agent answers here: the header keeps empty times until a reply.
    m_server.holding = true;
    m_server.requests.clear();
    LogBook1TableViewHeader header;
    QCOMPARE(header.titleLabel(0)->minimumWidth(), 126);
    QCOMPARE(header.titleLabel(0)->maximumWidth(), 126);
    header.toggleTitleMode();
    QCOMPARE(header.titleLabel(3)->text(), QStringLiteral(" ~ "));
    LogBook1TableViewHeader second;
    QCOMPARE(second.titleLabel(1)->text(), QStringLiteral(" ~ "));
    header.toggleTitleMode();
    QCOMPARE(LogBook1TableViewHeader::timeRangeMode, 0);
    QTRY_COMPARE(m_server.requests.size(), 2);
    m_server.holding = false;
    for (const TinyHttpServer::Request &r : m_server.requests)
        m_server.respond(r, 200,
            R"({"return":{"code":""},"testschedule":{"idx":"1","pet_idx":"",)"
            R"("before_breakfast_work":"07:00","before_lunch_work":"12:00",)"
            R"("before_dinner_work":"18:00","night_work":"21:00","sleep_work":"23:00"}})");
    m_server.requests.clear();
    QTRY_COMPARE(header.schedule().times[4], QStringLiteral("23:00"));
    QTRY_COMPARE(second.schedule().times[0], QStringLiteral("07:00"));
    header.toggleTitleMode();
    const QStringList expected { "07:00 ~ 12:00", "12:00 ~ 18:00", "18:00 ~ 21:00", "21:00 ~ 23:00", "23:00 ~ 07:00" };
    for (int c = 1; c <= 5; ++c)
        QCOMPARE(header.titleLabel(c)->text(), expected[c - 1]);
    header.toggleTitleMode();
    QCOMPARE(header.titleLabel(5)->text(), QStringLiteral("TESTSCHEDULE_NIGHT"));
    qDeleteAll(UIBalloonAlertView::balloons());
}

void TestLogbookRules::memoShortening_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown");
    const QString forty(40, QLatin1Char('a'));
    const QString fortyOne(41, QLatin1Char('b'));
    const QString hangul = QString(20, QChar(0xD55C));
    QTest::newRow("40 Latin shown whole") << forty << 100 << forty;
    QTest::newRow("41 Latin always marked") << fortyOne << 500 << fortyOne + "...";
    QTest::newRow("41 Latin cut by width") << fortyOne << 120 << QString(10, QLatin1Char('b')) + "...";
    QTest::newRow("Hangul") << hangul << 360 << QString(10, QChar(0xD55C)) + "...";
    QTest::newRow("empty") << QString() << 300 << QString();
}

void TestLogbookRules::memoShortening()
{
    QFETCH(QString, memo);
    QFETCH(int, width);
    QFETCH(QString, shown);
    QCOMPARE(DiarylistTableviewCell::shortenedMemo(memo, width), shown);
}

void TestLogbookRules::loaderLetsOnlyTheNewestReplyThrough()
{
    m_server.requests.clear();
    m_server.holding = true;
    QList<QString> takenIn;
    LatestReplyLoader loader([&](QJsonObject *r) { takenIn << (r ? r->value("tag").toString() : "null"); }, nullptr);
    Counter first, second, noArgs;
    loader.send(QJsonObject { { "cmd", "a" } }, &first, SLOT(reply(QJsonObject *)));
    loader.send(QJsonObject { { "cmd", "b" } }, &second, SLOT(reply(QJsonObject *)));
    loader.send(QJsonObject { { "cmd", "c" } }, &noArgs, SLOT(hit()));
    QTRY_COMPARE(m_server.requests.size(), 3);
    QCOMPARE(loader.inFlight(), 3);
    auto tagOf = [](const TinyHttpServer::Request &r) {
        return QStringLiteral(R"({"return":{"code":""},"tag":"%1"})").arg(r.command().value("cmd").toString()).toUtf8();
    };
    // Held in the order sent; they may have arrived in another.
    QList<TinyHttpServer::Request> held = m_server.requests;
    std::sort(held.begin(), held.end(), [](const TinyHttpServer::Request &x, const TinyHttpServer::Request &y) {
        return x.command().value("cmd").toString() < y.command().value("cmd").toString();
    });
    m_server.holding = false;
    // The newest first, the older ones after it: they are dropped.
    m_server.respond(held[2], 200, tagOf(held[2]));
    QTRY_COMPARE(takenIn.size(), 1);
    QCOMPARE(first.replies.size(), 1);
    m_server.respond(held[0], 200, tagOf(held[0]));
    m_server.respond(held[1], 200, tagOf(held[1]));
    QTRY_COMPARE(loader.inFlight(), 0);
    QCOMPARE(takenIn, QList<QString> { "c" });
    QCOMPARE(first.replies.size(), 1);
    QCOMPARE(first.replies[0].value("tag").toString(), QStringLiteral("c"));
    QCOMPARE(second.replies.size(), 1);
    QCOMPARE(noArgs.calls, 1);

    // A later reply calls no receiver of before; a null newest reply still does.
    loader.send(QJsonObject { { "cmd", "d" } });
    QTRY_COMPARE(loader.inFlight(), 0);
    QCOMPARE(first.replies.size(), 1);
    m_server.status = 500;
    loader.send(QJsonObject { { "cmd", "e" } }, &first, SLOT(reply(QJsonObject *)));
    QTRY_COMPARE(first.replies.size(), 2);
    m_server.status = 200;
    QCOMPARE(first.replies[1].value("null").toBool(), true);
    QCOMPARE(takenIn.last(), QStringLiteral("null"));
    m_server.requests.clear();
    qDeleteAll(UIBalloonAlertView::balloons());
}

void TestLogbookRules::statisticsTakeTextsWhole()
{
    m_server.requests.clear();
    m_server.answer = R"({"return":{"code":""},"all":{"count":"3","avg":120,"max":"Hi"},)"
                      R"("bb":{"count":"1","median":"5.5"},"period":{"from_time":""}})";
    CalendarWatch calendar;
    LogBook2 statistics;
    Counter receiver;
    statistics.setDateRange(nullptr, nullptr, &receiver, SLOT(reply(QJsonObject *)));
    QTRY_COMPARE(receiver.replies.size(), 1);
    QCOMPARE(statistics.statisticText(6, 0), QStringLiteral("3"));
    QCOMPARE(statistics.statisticText(6, 1), QString());
    QCOMPARE(statistics.statisticText(6, 2), QStringLiteral("Hi"));
    QCOMPARE(statistics.statisticText(1, 7), QStringLiteral("5.5"));
    QCOMPARE(statistics.statisticText(2, 0), QString());
    QCOMPARE(calendar.posts.size(), 1);
    QCOMPARE(calendar.posts[0], qMakePair(QDate::currentDate(), QDate::currentDate()));

    // A second reply replaces every text; a failed one leaves none of them
    // under the page's notice and still reaches the receiver.
    m_server.answer = R"({"return":{"code":""},"bb":{"count":"2"}})";
    const QDate day(2026, 3, 1);
    statistics.setDateRange(&day, &day, &receiver, SLOT(reply(QJsonObject *)));
    QTRY_COMPARE(receiver.replies.size(), 2);
    QCOMPARE(statistics.statisticText(6, 0), QString());
    QCOMPARE(statistics.statisticText(1, 0), QStringLiteral("2"));
    QCOMPARE(calendar.posts.size(), 1);
    m_server.status = 500;
    statistics.setDateRange(&day, &day, &receiver, SLOT(reply(QJsonObject *)));
    QTRY_COMPARE(receiver.replies.size(), 3);
    m_server.status = 200;
    QCOMPARE(receiver.replies[2].value("null").toBool(), true);
    QCOMPARE(statistics.statisticText(1, 0), QString());
    QVERIFY(!statistics.loadNotice()->isHidden());
    const QJsonObject query = m_server.requests.last().command().value("data").toArray().at(0).toObject();
    QCOMPARE(query.value("pet_idx").toString(), VetData::instance()->currentPetIdx());
    m_server.answer = R"({"return":{"code":""}})";
    m_server.requests.clear();
    qDeleteAll(UIBalloonAlertView::balloons());
}

QTEST_MAIN(TestLogbookRules)
#include "tst_logbook_rules.moc"
