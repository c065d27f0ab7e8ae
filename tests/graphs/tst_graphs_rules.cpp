// The graphs' data preparation as tables: ticks, ranges, captions, pop-up
// placement, the curved graph's lists, and the pop-up and chart view widgets.
#include "ShownText.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/DayBounds.h"
#include "app/Settings.h"
#include "graphs/AverageGlucoseAnalysisDialog.h"
#include "graphs/ChartGlucoseValueDialog.h"
#include "graphs/ChartView.h"
#include "graphs/CurvedGraphModel.h"
#include "graphs/GraphRules.h"
#include "graphs/TrendGraphModel.h"
#include "logbook/ReadingRecords.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>
#include <ctime>
#include <memory>

using namespace GraphRules;

// Checks the graphs' calculations mostly through tables: a slot ending in _data fills rows, and Qt
// Test runs the slot of the same name once for each row. The early slots call free functions of
// GraphRules, the later ones drive the pop-ups, the chart view and the two graph models.
// initTestCase() runs before them all and sets up the temporary settings and English texts they
// share. Slots that change the language setting or the time zone put the old value back through a
// scope guard, because later slots run in the same process.
class TestGraphsRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void ticks_data();
    void ticks();
    void glucoseRanges_data();
    void glucoseRanges();
    void weeklyRanges_data();
    void weeklyRanges();
    void bands_data();
    void bands();
    void hours_data();
    void hours();
    void hourlyAveragesSkipEmptyHours();
    void periodOfReply_data();
    void periodOfReply();
    void hitSquare_data();
    void hitSquare();
    void popupPlacement_data();
    void popupPlacement();
    void weeklyPopupPlacement_data();
    void weeklyPopupPlacement();
    void criterionInMgdl_data();
    void criterionInMgdl();
    void durations_data();
    void durations();
    void durationRuns();
    void insulin_data();
    void insulin();
    void popupValues_data();
    void popupValues();
    void popupRowsAndClose();
    void popupsHoldTheirTexts_data();
    void popupsHoldTheirTexts();
    void dayLinesNameTheirDay_data();
    void dayLinesNameTheirDay();
    void chartViewReportsWholePixels();
    void trendAxisRange();
    void trendModelTicksAndCaptions();
    void curvedModelRange();

private:
    std::unique_ptr<TempSettings> m_settings;
    // installTranslator() keeps just the pointer, so the translator has to live as long as the
    // tests that compare English texts.
    QTranslator m_translator;
};

void TestGraphsRules::initTestCase()
{
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(QStringLiteral("http://127.0.0.1:1/")));
    // A failure in initTestCase() makes Qt Test skip the test slots, so a missing translation
    // shows up once here and not as many wrong captions.
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);
}

void TestGraphsRules::ticks_data()
{
    QTest::addColumn<qint64>("days");
    QTest::addColumn<int>("fixedWidth");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("ticks");
    // A period inside one day still needs both ends of the axis, so 0 days give 2 ticks; the short
    // periods below give days + 1, such as 3 + 1 = 4.
    QTest::newRow("same day") << qint64(0) << 0 << 700 << 2;
    QTest::newRow("three days") << qint64(3) << 0 << 700 << 4;
    // Four days need no width: 0 px still give 4 + 1 = 5 ticks.
    QTest::newRow("four days") << qint64(4) << 0 << 0 << 5;
    // For the 30 days from 1 to 31 May the width decides: 700 px take 7 ticks, 4000 px one for
    // each of the 31 dates.
    QTest::newRow("May on screen") << qint64(30) << 0 << 700 << 7;
    QTest::newRow("May wide") << qint64(30) << 0 << 4000 << 31;
    // A fixed width other than 0 wins over the real one: with 1000 against 4000 the count is 8,
    // not 31.
    QTest::newRow("May printed") << qint64(30) << 1000 << 4000 << 8;
    // Thirty days cannot be spread without a width, and -1 says so; callers have to expect a
    // negative count.
    QTest::newRow("no width") << qint64(30) << 0 << 0 << -1;
}

void TestGraphsRules::ticks()
{
    QFETCH(qint64, days);
    QFETCH(int, fixedWidth);
    QFETCH(int, width);
    QTEST(tickCount(days, fixedWidth, width), "ticks");
}

void TestGraphsRules::glucoseRanges_data()
{
    QTest::addColumn<bool>("readings");
    QTest::addColumn<double>("begin");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("minG");
    QTest::addColumn<double>("maxG");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // Low is half the smaller of begin and minG, high is 1.1 times the larger of end and maxG: 50
    // / 2 = 25 and 300 * 1.1 = 330.
    QTest::newRow("extremes outside band") << true << 80.0 << 150.0 << 50.0 << 300.0 << 25.0 << 330.0;
    // Here the band lies outside the readings and sets both ends: 80 / 2 = 40 and 150 * 1.1 = 165.
    QTest::newRow("inside band") << true << 80.0 << 150.0 << 90.0 << 120.0 << 40.0 << 165.0;
    QTest::newRow("daily") << true << 80.0 << 180.0 << 60.0 << 250.0 << 30.0 << 275.0;
    // Without readings the band is the range, with no margin; the zeros in minG and maxG must not
    // pull the low end to 0.
    QTest::newRow("no readings") << false << 80.0 << 150.0 << 0.0 << 0.0 << 80.0 << 150.0;
}

void TestGraphsRules::glucoseRanges()
{
    QFETCH(bool, readings);
    QFETCH(double, begin);
    QFETCH(double, end);
    QFETCH(double, minG);
    QFETCH(double, maxG);
    const Range r = glucoseRange(readings, begin, end, minG, maxG);
    QTEST(r.min, "low");
    QFETCH(double, high);
    // A tenth has no exact binary form, so a high end with a margin of 10 % may differ from the
    // table in its last bits.
    QVERIFY(qFuzzyCompare(r.max, high));
}

void TestGraphsRules::weeklyRanges_data()
{
    QTest::addColumn<bool>("data");
    QTest::addColumn<double>("maxG");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("top");
    // Without averages maxG is ignored: the top stays at 180 although 250 is larger, and gets no
    // margin.
    QTest::newRow("no averages") << false << 250.0 << 180.0 << 180.0;
    // The larger of maxG and end is raised by a tenth: 250 * 1.1 = 275 here, 180 * 1.1 = 198 in
    // the next row.
    QTest::newRow("max above end") << true << 250.0 << 180.0 << 275.0;
    QTest::newRow("end above max") << true << 150.0 << 180.0 << 198.0;
}

void TestGraphsRules::weeklyRanges()
{
    QFETCH(bool, data);
    QFETCH(double, maxG);
    QFETCH(double, end);
    QFETCH(double, top);
    const Range r = weeklyRange(data, maxG, end);
    QCOMPARE(r.min, 0.0);
    QVERIFY(qFuzzyCompare(r.max, top));
}

void TestGraphsRules::bands_data()
{
    QTest::addColumn<double>("value");
    // The band travels as an int, so the enum needs no metatype declaration to serve as a table
    // column.
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("color");
    QTest::newRow("below") << 50.0 << int(Band::Below) << "#0998d6";
    // Both limits belong to the band: 80 and 150 count as In and take its colour, so the
    // comparisons have to be strict on either side.
    QTest::newRow("lower limit") << 80.0 << int(Band::In) << "#6a7d49";
    QTest::newRow("inside") << 100.0 << int(Band::In) << "#6a7d49";
    QTest::newRow("upper limit") << 150.0 << int(Band::In) << "#6a7d49";
    QTest::newRow("above") << 300.0 << int(Band::Above) << "#e74620";
}

void TestGraphsRules::bands()
{
    QFETCH(double, value);
    QTEST(int(bandOf(value, 80, 150)), "band");
    QTEST(trendPopupColor(value, 80, 150), "color");
}

void TestGraphsRules::hours_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<double>("x");
    // Minutes become a fraction of the hour: 15 / 60 = 0.25, hence 8.25. The clock time is taken
    // as written, with its +02:00 offset, and not moved to the zone of the machine.
    QTest::newRow("08:15") << "2024-05-01T08:15:00+02:00" << 8.25;
    QTest::newRow("20:30") << "2024-05-01T20:30:00+02:00" << 20.5;
    QTest::newRow("13:45") << "2024-05-01T13:45:00+02:00" << 13.75;
    QTest::newRow("midnight") << "2024-05-01T00:00:00+02:00" << 0.0;
}

void TestGraphsRules::hours()
{
    QFETCH(QString, time);
    const QJsonObject reading { { "time", time } };
    QTEST(hourOfDay(readingDateTime(reading)), "x");
}

void TestGraphsRules::hourlyAveragesSkipEmptyHours()
{
    // The number in the key is the hour and becomes x. avg9 is present but empty, avg10 and avg11
    // are absent; neither kind may yield a point, least of all one at 0.
    const QJsonObject allday { { "avg7", "100" }, { "avg8", "120.5" }, { "avg9", "" }, { "avg12", "90" } };
    const QList<QPointF> points = hourlyPoints(allday);
    QCOMPARE(points, (QList<QPointF> { { 7, 100 }, { 8, 120.5 }, { 12, 90 } }));
    // "day" holds just the count, and the entries follow as day0 and day1. Dates are listed in
    // that order, and an entry is then found by its date, not by its number.
    const QJsonObject reply { { "day", QJsonObject { { "count", "2" } } },
        { "day0", QJsonObject { { "date", "2024-05-01" }, { "avg3", "70" } } },
        { "day1", QJsonObject { { "date", "2024-05-02" }, { "avg4", "80" } } } };
    QCOMPARE(dayDates(reply), (QStringList { "2024-05-01", "2024-05-02" }));
    QCOMPARE(hourlyPoints(dayEntry(reply, "2024-05-02")), (QList<QPointF> { { 4, 80 } }));
    // An unknown date gives an empty object, not the entry of some neighbouring day.
    QVERIFY(dayEntry(reply, "2024-05-03").isEmpty());
}

void TestGraphsRules::periodOfReply_data()
{
    QTest::addColumn<QJsonObject>("period");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // Midnight UTC on 1 June as milliseconds in text form, the fallback for an end time that
    // cannot be parsed.
    const QString june = QString::number(QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    // The start keeps its written date: 08:00+09:00 is 23:00 UTC on 30 April, yet 1 May is
    // expected. The unreadable to_time gives way to to_dDate, which yields 1 June.
    QTest::newRow("iso as written") << QJsonObject { { "from_time", "2024-05-01T08:00:00+09:00" },
        { "to_time", "nonsense" }, { "to_dDate", june } }
                                    << QDate(2024, 5, 1) << QDate(2024, 6, 1);
    // An empty start turns both ends into today, even though to_time holds a valid date of its
    // own.
    QTest::newRow("empty start") << QJsonObject { { "from_time", "" }, { "to_time", "2024-05-01T08:00:00+09:00" } }
                                 << QDate::currentDate() << QDate::currentDate();
    QTest::newRow("missing") << QJsonObject() << QDate::currentDate() << QDate::currentDate();
}

void TestGraphsRules::periodOfReply()
{
    QFETCH(QJsonObject, period);
    const QPair<QDate, QDate> dates = replyPeriod(QJsonObject { { "period", period } });
    QTEST(dates.first, "from");
    QTEST(dates.second, "to");
}

void TestGraphsRules::hitSquare_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("hit");
    // The target is a square, not a circle: a point 5 px off in both directions is about 7.1 px
    // away and still hits. The pointer is at (100, 50).
    QTest::newRow("5 px right and above") << QPointF(105, 45) << 0;
    QTest::newRow("5 px left and below") << QPointF(95, 55) << 0;
    // The distance must not be cut to whole pixels first, or 5.5 would become 5 and hit.
    QTest::newRow("5.5 px away") << QPointF(105.5, 50) << -1;
    QTest::newRow("6 px below") << QPointF(100, 56) << -1;
}

void TestGraphsRules::hitSquare()
{
    QFETCH(QPointF, point);
    // hitIndex() gets the number of points, a function from index to position, and the pointer; it
    // returns the index of the point hit or -1.
    QTEST(hitIndex(
              1, [&](int) { return point; }, QPoint(100, 50)),
        "hit");
    // Of two points under the pointer the first wins.
    QCOMPARE(hitIndex(
                 2, [&](int) { return QPointF(100, 50); }, QPoint(100, 50)),
        0);
}

void TestGraphsRules::popupPlacement_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("clamp");
    QTest::addColumn<QPoint>("place");
    // The pop-up is 105 by 115: half its width is 52 in whole pixels, and its lower edge stays 10
    // px above the point, so y is 200 - 115 - 10 = 75.
    QTest::newRow("centred above") << QPoint(300, 200) << true << QPoint(300 - 52, 200 - 115 - 10);
    // Above the point there is no room, as 100 - 115 - 10 = -25. The pop-up goes to y = 0 and
    // moves left of the point with a gap of 2 px, so that it does not cover it.
    QTest::newRow("near top") << QPoint(300, 100) << true << QPoint(300 - 105 - 2, 0);
    // 20 - 52 = -32 would start outside the chart, so clamping moves x to 0.
    QTest::newRow("near left") << QPoint(20, 200) << true << QPoint(0, 75);
    // Without clamping the same point keeps x = -32.
    QTest::newRow("near left, curved") << QPoint(20, 200) << false << QPoint(20 - 52, 75);
}

void TestGraphsRules::popupPlacement()
{
    QFETCH(QPoint, point);
    QFETCH(bool, clamp);
    QTEST(popupPlace(point.x(), point.y(), 105, 115, clamp), "place");
}

void TestGraphsRules::weeklyPopupPlacement_data()
{
    QTest::addColumn<int>("pointer");
    QTest::addColumn<double>("barTop");
    QTest::addColumn<QPoint>("place");
    // The pop-up is 100 by 76 on a chart 800 px wide: x is 300 - 50 = 250, and y is 200 - 76 - 20
    // = 104, 20 px clear of the bar.
    QTest::newRow("middle") << 300 << 200.0 << QPoint(250, 104);
    // 780 - 50 = 730 would run past the right edge, so x stops at 800 - 100 = 700.
    QTest::newRow("right edge") << 780 << 200.0 << QPoint(700, 104);
    // 20 - 50 = -30 is raised to 0.
    QTest::newRow("left edge") << 20 << 200.0 << QPoint(0, 104);
    // 90 - 76 - 20 = -6 is raised to 0; unlike the pop-up over a point, this one does not step
    // aside and x stays 250.
    QTest::newRow("tall bar") << 300 << 90.0 << QPoint(250, 0);
}

void TestGraphsRules::weeklyPopupPlacement()
{
    QFETCH(int, pointer);
    QFETCH(double, barTop);
    QTEST(weeklyPopupPlace(pointer, barTop, 100, 76, 800), "place");
}

void TestGraphsRules::criterionInMgdl_data()
{
    QTest::addColumn<int>("criterion"); // mg/dL, as typed
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("mgdl");
    QTest::addColumn<bool>("atOrBelow");
    QTest::newRow("mg/dL equal") << 150 << "150"
                                 << "150" << true;
    QTest::newRow("mg/dL above") << 150 << "151"
                                 << "151" << false;
    // The criterion counts as met when the value equals it, which is why 70 against 70 is true.
    QTest::newRow("mmol/L at the criterion") << 70 << "3.9"
                                             << "70" << true;
    // 71 mg/dL shows as 3.9 too, yet lies above a criterion of 70.
    QTest::newRow("mmol/L just above, same text") << 70 << "3.9"
                                                  << "71" << false;
    // Comparing the shown number would go wrong here: 10.0 is below 150, but the 180 mg/dL behind
    // it is not.
    QTest::newRow("mmol/L far above") << 150 << "10.0"
                                      << "180" << false;
    // With no mg/dL value in the reply the shown one is used: 150 against 150.
    QTest::newRow("reply without mg/dL") << 150 << "150"
                                         << "" << true;
}

// The curved graph compares a reading's mg/dL value with the criterion.
void TestGraphsRules::criterionInMgdl()
{
    QFETCH(int, criterion);
    QFETCH(QString, shown);
    QFETCH(QString, mgdl);
    QJsonObject reading { { "glucose_data", shown } };
    // The key is left out altogether when the row has no value, so that the fallback to
    // glucose_data is exercised and not the reading of an empty text.
    if (!mgdl.isEmpty())
        reading.insert("glucose_mgdl", mgdl);
    QTEST(readingMgdl(reading) <= criterion, "atOrBelow");
}

void TestGraphsRules::durations_data()
{
    QTest::addColumn<double>("minutes");
    QTest::addColumn<QString>("text");
    // Zero minutes give an empty text, not "0 m".
    QTest::newRow("none") << 0.0 << "";
    QTest::newRow("45 m") << 45.0 << "45 m";
    // 125 = 2 * 60 + 5, hence "2 h 5 m".
    QTest::newRow("2 h 5 m") << 125.0 << "2 h 5 m";
    // The space after "h" stays when no minutes follow; the section lines in durationRuns() show
    // the same ending.
    QTest::newRow("2 h") << 120.0 << "2 h ";
}

void TestGraphsRules::durations()
{
    QFETCH(double, minutes);
    QTEST(durationText(minutes), "text");
}

void TestGraphsRules::durationRuns()
{
    const QDate day(2024, 5, 1);
    auto at = [&](int h, int m, int s = 0) { return QDateTime(day, QTime(h, m, s)); };
    // The epoch marks a reading above the criterion and ends the current run. In the first list
    // 08:00 to 08:30 gives 30 m, and 10:00 to 12:06 gives 2 h 6 m; the reading at 12:05 lies
    // inside that run and changes nothing.
    const QDateTime none = QDateTime::fromMSecsSinceEpoch(0);
    // 08:00 90, 08:30 95, 09:10 120, 10:00 80, 12:05 70, 12:06 99 against 100.
    QCOMPARE(durationLines({ at(8, 0), at(8, 30), none, at(10, 0), at(12, 5), at(12, 6) }),
        (QStringList { "Section 1 : 30 m", "Section 2 : 2 h 6 m" }));
    // The first run lasts 59 seconds, less than a minute: it gets no line and uses up no number,
    // so the hour after the break is Section 1.
    QCOMPARE(
        durationLines({ at(8, 0), at(8, 0, 59), none, at(9, 0), at(10, 0) }), (QStringList { "Section 1 : 1 h " }));
    // One reading alone has no length, so it makes no section.
    QCOMPARE(durationLines({ at(8, 0) }), QStringList());
    QCOMPARE(durationLines({ none, none }), QStringList());
}

void TestGraphsRules::insulin_data()
{
    QTest::addColumn<QString>("types");
    QTest::addColumn<QString>("amounts");
    QTest::addColumn<QStringList>("rows");
    // Types and amounts are split at "|" and paired by position. B has no amount of its own and
    // shows 0 instead of being dropped.
    QTest::newRow("two types one amount") << "A|B"
                                          << "4" << QStringList { "5 A 4", "6 B 0" };
    // An empty type drops its row together with the amount 3, while B keeps the 5 at its own
    // position. The dropped row takes no number either, so B is row 5.
    QTest::newRow("empty first type") << "|B"
                                      << "3|5" << QStringList { "5 B 5" };
    // Empty text gives no rows at all, not one row of blanks.
    QTest::newRow("no insulin") << ""
                                << "" << QStringList();
}

void TestGraphsRules::insulin()
{
    QFETCH(QString, types);
    QFETCH(QString, amounts);
    int number = 5;
    QStringList rows;
    for (const QJsonObject &row :
        insulinRows(QJsonObject { { "insulin_type", types }, { "insulin_amount", amounts }, { "idx", "9" } }, number)) {
        // Rows split from one record all carry that record's idx, so each can be traced back to
        // it.
        QCOMPARE(row.value("idx").toString(), QStringLiteral("9"));
        rows << row.value("c_index").toString() + ' ' + row.value("c_insulin_type").toString() + ' '
                + row.value("c_insulin_amount").toString();
    }
    QTEST(rows, "rows");
    // insulinRows() moves number on by the rows it made, so the next record can continue the
    // numbering: 5 becomes 7 after two rows.
    QCOMPARE(number, 5 + rows.size());
}

void TestGraphsRules::popupValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("shownUnit");
    QTest::newRow("mg/dL") << "100"
                           << "mg/dL"
                           << "100"
                           << "mg/dL";
    // Outside mg/dL the value is shown with one decimal: 5.56 becomes 5.6, and a whole 7 becomes
    // 7.0.
    QTest::newRow("mmol/L rounds") << "5.56"
                                   << "mmol/L"
                                   << "5.6"
                                   << "mmol/L";
    QTest::newRow("mmol/L whole") << "7"
                                  << "mmol/L"
                                  << "7.0"
                                  << "mmol/L";
    // The unit is matched with its exact case: "mg/dl" is not "mg/dL", so 100 gets the decimal.
    QTest::newRow("lower-case l") << "100"
                                  << "mg/dl"
                                  << "100.0"
                                  << "mg/dl";
    // Text that is neither a number nor a mark such as Hi or Lo counts as 0 and comes out as 0.0.
    QTest::newRow("not a number") << "abc"
                                  << "mmol/L"
                                  << "0.0"
                                  << "mmol/L";
    // A meter's mark is no amount: it reads alone, in either unit.
    QTest::newRow("Hi, mg/dL") << "Hi"
                               << "mg/dL"
                               << "Hi"
                               << "";
    QTest::newRow("Lo, mmol/L") << "Lo"
                                << "mmol/L"
                                << "Lo"
                                << "";
}

void TestGraphsRules::popupValues()
{
    QFETCH(QString, value);
    QFETCH(QString, unit);
    ChartGlucoseValueDialog popup;
    popup.set3RowsString(QStringLiteral("Title"), value, unit, QStringLiteral("bottom"), QStringLiteral("#e74620"));
    QTEST(popup.valueText(), "shown");
    QTEST(popup.unitText(), "shownUnit");
    const QLabel *unitLabel = popup.findChild<QLabel *>(QStringLiteral("UnitLabel"));
    // isHidden() tells whether the label itself was hidden. isVisible() would be false for every
    // row here, since the pop-up is never shown in this test.
    QCOMPARE(unitLabel->isHidden(), popup.unitText().isEmpty());
    QVERIFY(popup.colorStyle().contains(QLatin1String("#e74620")));
    // The next value of the same pop-up has its unit again.
    popup.set3RowsString(QStringLiteral("Title"), QStringLiteral("100"), unit, QString(), QStringLiteral("#e74620"));
    QCOMPARE(popup.unitText(), unit);
    QVERIFY(!unitLabel->isHidden());
}

void TestGraphsRules::popupRowsAndClose()
{
    ChartGlucoseValueDialog popup;
    // INT_MAX stands for no point: a real index such as 0 could not be told apart from the first
    // reading.
    QCOMPARE(popup.currentIndex, INT_MAX);
    // The same pop-up is filled with two rows and then with three, so the bottom line has to come
    // back after a filling without one.
    popup.set2RowsString(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("mg/dL"));
    popup.set3RowsString(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("mg/dL"), QStringLiteral("b"),
        QStringLiteral("#000000"));
    popup.show();
    QCOMPARE(popup.bottomText(), QStringLiteral("b"));
    QVERIFY(popup.findChild<QLabel *>("label3")->isHidden());
    // A title of 50 characters must not widen the pop-up; it stays at the form's 105 px.
    popup.set3RowsString(QString(50, 'x'), QStringLiteral("1"), QStringLiteral("mg/dL"), QString(), QString());
    QCOMPARE(popup.width(), 105);
    popup.currentIndex = 3;
    // After hiding and closing, the index 3 must be forgotten, or the pop-up would still claim to
    // belong to that point.
    popup.hide();
    popup.close();
    QCOMPARE(popup.currentIndex, INT_MAX);
}

void TestGraphsRules::popupsHoldTheirTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("weekly");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("bottom");
    QTest::addColumn<bool>("least"); // the texts fit the form's own width
    const QString english = QStringLiteral("2024-03-04\nPM 3:25");
    const QString korean = QString::fromUtf8("2024-03-04\n오후 3:25");
    // Rows with least set demand exactly the form's width; the others may be wider, as far as the
    // fonts need it.
    QTest::newRow("95 mg/dL keeps the least width") << "en_US" << false << "95"
                                                    << "mg/dL" << QString() << true;
    QTest::newRow("250 mg/dL") << "en_US" << false << "250"
                               << "mg/dL" << english << false;
    QTest::newRow("7.4 mmol/L") << "en_US" << false << "7.4"
                                << "mmol/L" << english << false;
    QTest::newRow("13.9 mmol/L") << "en_US" << false << "13.9"
                                 << "mmol/L" << english << false;
    QTest::newRow("13.9 mmol/L, Korean") << "ko_KR" << false << "13.9"
                                         << "mmol/L" << korean << false;
    QTest::newRow("33.3 mmol/L, Korean") << "ko_KR" << false << "33.3"
                                         << "mmol/L" << korean << false;
    QTest::newRow("weekday 13.9 mmol/L") << "en_US" << true << "13.9"
                                         << "mmol/L" << QString() << false;
    QTest::newRow("weekday 13.8889 mmol/L, Korean") << "ko_KR" << true << "13.8889"
                                                    << "mmol/L" << QString() << false;
    QTest::newRow("weekday 99 mg/dL keeps the least width") << "en_US" << true << "99"
                                                            << "mg/dL" << QString() << true;
}

// The pop-ups keep their form's width at least and widen to their texts, in
// the fonts this machine has: no value, unit or bottom line is cut.
void TestGraphsRules::popupsHoldTheirTexts()
{
    QFETCH(QString, language);
    QFETCH(bool, weekly);
    QFETCH(QString, value);
    QFETCH(QString, unit);
    QFETCH(QString, bottom);
    QFETCH(bool, least);
    Settings::instance()->setValue(QStringLiteral("language_type"), language);
    // QVERIFY and QCOMPARE leave the function at once when they fail, so a plain statement at the
    // end would not put the language back for the later tests.
    const auto restore
        = qScopeGuard([] { Settings::instance()->setValue(QStringLiteral("language_type"), QStringLiteral("en_US")); });
    // Filled and shown the way the graphs do, inside a chart's scene.
    QGraphicsScene scene;
    QGraphicsView view(&scene);
    view.resize(600, 400);
    view.show();
    QWidget *popup = nullptr;
    int leastWidth = 0;
    if (weekly) {
        auto *weekday = new AverageGlucoseAnalysisDialog;
        // Read before any text is set, because filling the pop-up may raise its minimum width.
        leastWidth = weekday->minimumWidth();
        weekday->setColors(QStringLiteral("#efa647"), QStringLiteral("#8a3b0c"));
        weekday->set2RowsString(QStringLiteral("3/14"), value, unit);
        popup = weekday;
    } else {
        auto *reading = new ChartGlucoseValueDialog;
        leastWidth = reading->minimumWidth();
        reading->set3RowsString(QString::fromUtf8(language == "ko_KR" ? "아침" : "Morning"), value, unit, bottom,
            QStringLiteral("#e74620"));
        // Without a bottom text the third row is hidden, so that an empty line takes no part in
        // the layout.
        if (bottom.isEmpty())
            reading->setRowsHidden(false, false, true);
        popup = reading;
    }
    // These are the widths the placement tables use, 100 for the weekly pop-up and 105 for the
    // other; a changed form has to be followed there too.
    QCOMPARE(leastWidth, weekly ? 100 : 105);
    // addWidget() needs a widget without a parent and hands it to the scene, which deletes it;
    // hence the plain new above and no delete below.
    scene.addWidget(popup);
    popup->show();
    // Sizes are final only after the view is exposed and pending layout events have run, so the
    // measurements have to wait for both.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QApplication::processEvents();
    // The title row wraps and shrinks its type by design.
    const QString cut = ShownText::cutLines(popup, { QStringLiteral("label1") });
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    QVERIFY(popup->width() >= leastWidth);
    if (least)
        QCOMPARE(popup->width(), leastWidth);
    // The border holds the rows: nothing reaches past the pop-up's edge.
    for (const QLabel *label : popup->findChildren<QLabel *>()) {
        // A hidden row may keep an old position and size, so only visible labels are checked.
        // mapTo() turns their position into pop-up coordinates even when they sit in a nested
        // widget.
        if (label->isVisible())
            QVERIFY(QRect(QPoint(), popup->size()).contains(QRect(label->mapTo(popup, QPoint()), label->size())));
    }
    // The Korean rows leave a picture for a look by eye. Each run of other characters in the row's
    // name becomes one underscore: "13.9 mmol/L, Korean" gives 13_9_mmol_L_Korean.
    if (QByteArray(QTest::currentDataTag()).contains("Korean"))
        popup->grab().save(TestPaths::artifactDir()
            + QStringLiteral("/graphs_popup_%1.png")
                  .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "_")));
}

void TestGraphsRules::dayLinesNameTheirDay_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines"); // each line's local date and clock time
    // Builds the expected lines: count days, step days apart, each at 00:00 unless clocks names
    // another time for that date. From 20 February 2024 with step 2 and count 7 they run 20, 22,
    // 24, 26, 28 February, 1 and 3 March, as 2024 is a leap year.
    const auto lines = [](const QDate &first, int step, int count, const QHash<QString, QString> &clocks = {}) {
        QStringList out;
        for (int i = 0; i < count; ++i) {
            const QString day = first.addDays(i * step).toString(Qt::ISODate);
            out << day + QLatin1Char(' ') + clocks.value(day, QStringLiteral("00:00"));
        }
        return out;
    };
    // 910 px take seven intervals: every second day of fourteen.
    QTest::newRow("Berlin, 14 days") << QByteArray("Europe/Berlin") << QDate(2024, 2, 20) << QDate(2024, 3, 4) << 910
                                     << lines(QDate(2024, 2, 20), 2, 7);
    // 31 March has 23 hours. Counting 8 * 24 hours from the start on 25 March would put the line
    // of 2 April at 01:00.
    QTest::newRow("Berlin, across the clock change") << QByteArray("Europe/Berlin") << QDate(2024, 3, 25)
                                                     << QDate(2024, 4, 7) << 910 << lines(QDate(2024, 3, 25), 2, 7);
    // 27 October has 25 hours. Counting 8 * 24 hours from 21 October would end at 23:00 on the
    // 28th, so the line would stand in the wrong day.
    QTest::newRow("Berlin, autumn hour twice") << QByteArray("Europe/Berlin") << QDate(2024, 10, 21)
                                               << QDate(2024, 11, 3) << 910 << lines(QDate(2024, 10, 21), 2, 7);
    // 8 September begins at 01:00 in Santiago.
    QTest::newRow("Santiago, a day without midnight")
        << QByteArray("America/Santiago") << QDate(2024, 9, 2) << QDate(2024, 9, 15) << 910
        << lines(QDate(2024, 9, 2), 2, 7, { { "2024-09-08", "01:00" } });
    // The first line stands at 01:00, but that hour must not carry over: the following lines are
    // back at 00:00.
    QTest::newRow("Santiago, period from that day")
        << QByteArray("America/Santiago") << QDate(2024, 9, 8) << QDate(2024, 9, 21) << 910
        << lines(QDate(2024, 9, 8), 2, 7, { { "2024-09-08", "01:00" } });
    // Five days fit into the seven intervals, so no day is skipped.
    QTest::newRow("Seoul, wide: every day")
        << QByteArray("Asia/Seoul") << QDate(2024, 3, 1) << QDate(2024, 3, 5) << 910 << lines(QDate(2024, 3, 1), 1, 5);
    // Steps of 6 days give 1, 7, 13, 19, 25 and 31 May, six lines in all.
    QTest::newRow("Berlin, 31 days in 6 intervals") << QByteArray("Europe/Berlin") << QDate(2024, 5, 1)
                                                    << QDate(2024, 5, 31) << 700 << lines(QDate(2024, 5, 1), 6, 6);
    QTest::newRow("Berlin, one day") << QByteArray("Europe/Berlin") << QDate(2024, 3, 4) << QDate(2024, 3, 4) << 910
                                     << lines(QDate(2024, 3, 4), 1, 1);
    // With a width of 0 just the first day gets its line, and nothing may be divided by the width.
    QTest::newRow("Berlin, not laid out yet") << QByteArray("Europe/Berlin") << QDate(2024, 3, 1) << QDate(2024, 3, 14)
                                              << 0 << lines(QDate(2024, 3, 1), 1, 1);
}

// Every date line stands where its day begins on the local clock and names
// that day, whatever the zone does to the hours in between.
void TestGraphsRules::dayLinesNameTheirDay()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", zone);
    // The C library reads TZ again on tzset(); without it local times could still follow the
    // previous zone.
    tzset();
    const auto restore = qScopeGuard([&] {
        qputenv("TZ", saved);
        tzset();
    });
    // The axis of a period: its first day's start to its last day's end.
    const QList<DayLine> drawn = dayLines(DayBounds::dayStartMsecs(from), DayBounds::dayEndMsecs(to), 0, width);
    QStringList shown;
    for (const DayLine &line : drawn) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(line.msecs);
        // The position is turned back into a local date in the row's zone, which catches a line
        // that is an hour off and slips into the neighbouring day.
        QCOMPARE(at.date(), line.day);
        shown << line.day.toString(Qt::ISODate) + QLatin1Char(' ') + at.toString(QStringLiteral("hh:mm"));
    }
    QCOMPARE(shown, lines);
    // Without a period the axis starts inside a day: the lines start with the next.
    const qint64 noon = DayBounds::dayStartMsecs(from) + 12 * 3600 * 1000;
    const QList<DayLine> padded = dayLines(noon, DayBounds::dayEndMsecs(to), 0, width);
    // When the period is a single day, no further day starts after noon within it, so there is no
    // line at all. Otherwise value(0) is used, which gives a default entry on an empty list and
    // lets the comparison fail without a crash.
    if (from < to)
        QCOMPARE(padded.value(0).day, from.addDays(1));
    else
        QVERIFY(padded.isEmpty());
}

void TestGraphsRules::chartViewReportsWholePixels()
{
    ChartView view(new QtCharts::QChart, nullptr);
    view.resize(200, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy moved(&view, &ChartView::mouseMoved);
    QSignalSpy left(&view, &ChartView::mouseLeaved);
    // Rounding goes to the nearest pixel, with halves upwards: 10.5 becomes 11, 20.49 becomes 20,
    // -0.5 becomes 0 and 3.5 becomes 4. Cutting off the fraction would give 10 and 3.
    for (const QPointF &p : { QPointF(10.5, 20.49), QPointF(-0.5, 3.5) }) {
        QMouseEvent move(QEvent::MouseMove, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // A scroll area receives its mouse events through the viewport, whereas the leave event
        // below goes to the view itself.
        QCoreApplication::sendEvent(view.viewport(), &move);
    }
    QCOMPARE(moved.count(), 2);
    QCOMPARE(moved.at(0).at(0).toPoint(), QPoint(11, 20));
    QCOMPARE(moved.at(1).at(0).toPoint(), QPoint(0, 4));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    QCOMPARE(left.count(), 1);
    // Dragging with the left button must not open a zoom rectangle.
    QVERIFY(view.rubberBand() == QtCharts::QChartView::NoRubberBand);
}

void TestGraphsRules::trendAxisRange()
{
    TrendGraphModel model(0, nullptr);
    const QDateTime first(QDate(2024, 3, 1), QTime(0, 0));
    const QDateTime last(QDate(2024, 3, 11), QTime(0, 0));
    model.records << QJsonObject { { "time", first.toString(Qt::ISODateWithMs) }, { "glucose_data", "100" } }
                  << QJsonObject { { "time", last.toString(Qt::ISODateWithMs) }, { "glucose_data", "200" } };
    // Without a set period the axis runs from 6 hours before the first reading to 6 hours after
    // the last: 29 February 18:00 to 11 March 06:00.
    QCOMPARE(model.getStartTime(), first.addSecs(-6 * 3600).toMSecsSinceEpoch());
    QCOMPARE(model.getEndTime(), last.addSecs(6 * 3600).toMSecsSinceEpoch());
    QCOMPARE(model.getLowestGlucose(), 100.0);
    QCOMPARE(model.getHighestGlucose(), 200.0);

    model.records.removeLast();
    // In this test resetRange() follows each change to records before the range is read again.
    model.resetRange();
    // A single reading gets no margin; with 6 hours on either side the two ends would lie 12 hours
    // apart.
    QCOMPARE(model.getStartTime(), model.getEndTime());

    model.records.clear();
    model.resetRange();
    // With no readings and no period the axis ends at the last millisecond of today.
    QCOMPARE(model.getEndTime(), QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)).toMSecsSinceEpoch() - 1);

    const QDate from(2024, 5, 1), to(2024, 5, 31);
    // A set period takes over from the readings, here without another resetRange().
    model.fromDate = new QDate(from);
    model.toDate = new QDate(to);
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(model.getStartTime()), QDateTime(from, QTime(0, 0)));
    // The last day counts in full, up to 23:59:59.999.
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(model.getEndTime()), QDateTime(to, QTime(23, 59, 59, 999)));
    // The same numbers as in ticks_data(): 30 days give 7 ticks at 700 px and 31 at 4000 px.
    QCOMPARE(model.getTickCount(700), 7);
    QCOMPARE(model.getTickCount(4000), 31);
    // The first argument is the fixed width. It outweighs the 300 px asked for below, so the count
    // is 8 as in the row "May printed".
    TrendGraphModel printed(1000, nullptr);
    printed.fromDate = new QDate(from);
    printed.toDate = new QDate(to);
    QCOMPARE(printed.getTickCount(300), 8);
}

void TestGraphsRules::trendModelTicksAndCaptions()
{
    TrendGraphModel model(0, nullptr);
    // Codes are matched with their case: "sl" is Night, while "SL" and the empty code fall through
    // to Dawn.
    const QStringList codes { "bb", "bl", "bd", "nt", "sl", "SL", "" };
    for (const QString &s : codes)
        model.records << QJsonObject { { "time_slot", s } };
    QStringList captions;
    for (int i = 0; i < codes.size(); ++i)
        captions << model.getTimeSlotName(i);
    QCOMPARE(captions, (QStringList { "Morning", "Daytime", "Afternoon", "Evening", "Night", "Dawn", "Dawn" }));
    // A reading without time or dDate lies at the epoch.
    QCOMPARE(model.getTime(6), qint64(0));

    CurvedGraphModel curved(0, nullptr);
    for (const QString &s : codes)
        curved.records << QJsonObject { { "time_slot", s } };
    // The curved graph has its own captions for the same codes: "nt" is Evening in the trend graph
    // and "Before-\nSleep" here, "sl" is Night there and Dawn here.
    QCOMPARE(curved.getTimeSlotName(0), QStringLiteral("Before-\nBreakfast"));
    QCOMPARE(curved.getTimeSlotName(3), QStringLiteral("Before-\nSleep"));
    QCOMPARE(curved.getTimeSlotName(4), QStringLiteral("Dawn"));
    QCOMPARE(curved.getTimeSlotName(6), QStringLiteral("Dawn"));
}

void TestGraphsRules::curvedModelRange()
{
    CurvedGraphModel model(0, nullptr);
    // This model takes a period with clock times, not whole days, so the axis begins at 08:30
    // sharp.
    model.fromDateTime = new QDateTime(QDate(2024, 5, 1), QTime(8, 30));
    model.toDateTime = new QDateTime(QDate(2024, 5, 3), QTime(20, 0));
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(model.getStartTime()), *model.fromDateTime);
    // The end is exclusive: 20:00 becomes 19:59:59.999.
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(model.getEndTime()), QDateTime(QDate(2024, 5, 3), QTime(19, 59, 59, 999)));
    *model.fromDateTime = QDateTime(QDate(2024, 5, 1), QTime(23, 0));
    *model.toDateTime = QDateTime(QDate(2024, 5, 2), QTime(1, 0));
    // Two hours across midnight get 2 ticks. The changed period is used at once, with no reset in
    // between.
    QCOMPARE(model.getTickCount(700), 2);
    *model.fromDateTime = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    *model.toDateTime = QDateTime(QDate(2024, 5, 31), QTime(0, 0));
    QCOMPARE(model.getTickCount(700), 7);
    for (const char *v : { "120", "85", "240" })
        model.records << QJsonObject { { "glucose_data", v } };
    // The health object claims 10 and 500 as extremes; the model has to ignore them and take 85
    // and 240 from its own records.
    model.health = QJsonObject { { "minGlucose", "10" }, { "maxGlucose", "500" } };
    QCOMPARE(model.getLowestGlucose(), 85.0);
    QCOMPARE(model.getHighestGlucose(), 240.0);
}

// The class is declared in a .cpp file, so the code moc makes for Q_OBJECT has to be included
// below it or the test will not link.
QTEST_MAIN(TestGraphsRules)
#include "tst_graphs_rules.moc"
