// The rules of the health and test schedule pages as tables of cases.
#include "health/HealthRules.h"
#include "health/TestTimeRules.h"

#include <QJsonArray>
#include <QtTest>

using TestTimeRules::SlotMinutes;
// The click and ring tables have a SlotMinutes column, and addColumn and QFETCH find a cell's type
// through Qt's meta-type system.
Q_DECLARE_METATYPE(SlotMinutes)

namespace {
// Counts minutes from midnight, so 11:30 is 690. Nothing is range checked, which lets a case build
// a time beyond the day: 25:00 becomes 1500.
int hm(int hour, int minute)
{
    return hour * 60 + minute;
}
// The position of a time is its slot number, 0 to 4. The slots form a ring, so slot 0 is the later
// neighbour of slot 4.
SlotMinutes ring(int a, int b, int c, int d, int e)
{
    return SlotMinutes { a, b, c, d, e };
}
} // namespace

// QtTest runs a test once per row of the table that its _data twin fills, and a test without a
// twin once. The rules are called directly and the class keeps no state, so the tests do not
// depend on their order.
class TestHealthRules : public QObject {
    Q_OBJECT

private slots:
    void readTime_data();
    void readTime();
    void dial_data();
    void dial();
    void click_data();
    void click();
    void walkThroughNoon();
    void ringOrder_data();
    void ringOrder();
    void labelTime_data();
    void labelTime();
    void scheduleRecord();

    void bodyConversion_data();
    void bodyConversion();
    void targetsToMgdl_data();
    void targetsToMgdl();
    void targetCheck_data();
    void targetCheck();
    void typedInsulins_data();
    void typedInsulins();
    void storedInsulins();
    void healthRecord();
};

// A text reads as a time when it has numbers on both sides of a colon. Leading zeros are not
// needed: 7:5 is five past seven.
void TestHealthRules::readTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::newRow("plain") << "06:00" << true << 6 << 0;
    QTest::newRow("late") << "23:50" << true << 23 << 50;
    QTest::newRow("short") << "7:5" << true << 7 << 5;
    // Reading does not hold the hour to 23. A time of 1500 minutes is turned down by inRingOrder
    // instead.
    QTest::newRow("past a day") << "25:00" << true << 25 << 0;
    QTest::newRow("empty") << "" << false << 0 << 0;
    QTest::newRow("hour only") << "07" << false << 0 << 0;
    QTest::newRow("letters") << "ab:cd" << false << 0 << 0;
}

void TestHealthRules::readTime()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, hour);
    QFETCH(int, minute);
    int readHour = 0;
    int readMinute = 0;
    QCOMPARE(TestTimeRules::readTime(text, &readHour, &readMinute), ok);
    // The zeros in the failing rows are fillers: what a failed read leaves in the two outputs is
    // not part of the rule.
    if (ok) {
        QCOMPARE(readHour, hour);
        QCOMPARE(readMinute, minute);
    }
}

// The morning starts at 0 on this dial but the afternoon at 12. From 13 on, 12 is taken off, so 23
// shows as 11 PM.
void TestHealthRules::dial_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("pm");
    QTest::newRow("00") << 0 << 0 << false;
    QTest::newRow("11") << 11 << 11 << false;
    QTest::newRow("12") << 12 << 12 << true;
    QTest::newRow("13") << 13 << 1 << true;
    QTest::newRow("23") << 23 << 11 << true;
}

void TestHealthRules::dial()
{
    QFETCH(int, hour);
    QFETCH(int, shown);
    QFETCH(bool, pm);
    const TestTimeRules::Dial dial = TestTimeRules::dialFor(hour);
    QCOMPARE(dial.hour, shown);
    QCOMPARE(dial.pm, pm);
}

// A click moves the hour box by one hour or the minute box by ten minutes. It is refused when the
// new time would reach or pass the neighbour on that side, and the last four columns of a refused
// row then repeat the old time.
void TestHealthRules::click_data()
{
    QTest::addColumn<SlotMinutes>("times");
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("hourBox");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("hourShown");
    QTest::addColumn<int>("minuteShown");
    QTest::addColumn<bool>("pm");

    const SlotMinutes beforeNoon = ring(hm(7, 0), hm(11, 30), hm(12, 0), hm(18, 0), hm(21, 0));
    QTest::newRow("hour up next to a neighbour")
        << beforeNoon << 1 << true << true << false << hm(11, 30) << 11 << 30 << false;
    QTest::newRow("minute up 30 from a neighbour")
        << beforeNoon << 1 << false << true << true << hm(11, 40) << 11 << 40 << false;
    QTest::newRow("minute up 20 from a neighbour") << ring(hm(7, 0), hm(11, 40), hm(12, 0), hm(18, 0), hm(21, 0)) << 1
                                                   << false << true << true << hm(11, 50) << 11 << 50 << false;
    // The step would land on 12:00 itself, and meeting a neighbour is refused just like passing
    // it.
    QTest::newRow("minute up 10 from a neighbour") << ring(hm(7, 0), hm(11, 50), hm(12, 0), hm(18, 0), hm(21, 0)) << 1
                                                   << false << true << false << hm(11, 50) << 11 << 50 << false;

    // The neighbours are hours away here, so these rows test the dial alone: 12 to 13 o'clock
    // turns the box from 12 to 1 and keeps PM.
    const SlotMinutes far = ring(hm(7, 0), hm(11, 0), hm(18, 0), hm(20, 0), hm(22, 0));
    QTest::newRow("11 AM up is 12 PM") << far << 1 << true << true << true << hm(12, 0) << 12 << 0 << true;
    QTest::newRow("12 PM up is 01 PM") << ring(hm(7, 0), hm(12, 0), hm(18, 0), hm(20, 0), hm(22, 0)) << 1 << true
                                       << true << true << hm(13, 0) << 1 << 0 << true;
    QTest::newRow("01 PM down is 12 PM") << ring(hm(7, 0), hm(13, 0), hm(18, 0), hm(20, 0), hm(22, 0)) << 1 << true
                                         << false << true << hm(12, 0) << 12 << 0 << true;
    QTest::newRow("12 PM down is 11 AM") << ring(hm(7, 0), hm(12, 0), hm(18, 0), hm(20, 0), hm(22, 0)) << 1 << true
                                         << false << true << hm(11, 0) << 11 << 0 << false;
    QTest::newRow("02 PM up is 03 PM") << ring(hm(7, 0), hm(14, 0), hm(18, 0), hm(20, 0), hm(22, 0)) << 1 << true
                                       << true << true << hm(15, 0) << 3 << 0 << true;
    QTest::newRow("10 AM down is 09 AM") << ring(hm(7, 0), hm(10, 0), hm(18, 0), hm(20, 0), hm(22, 0)) << 1 << true
                                         << false << true << hm(9, 0) << 9 << 0 << false;

    // 23:30 plus an hour is 1470 minutes, which wraps to 30. The later neighbour is slot 0 at
    // 06:00, so there is room.
    QTest::newRow("last slot over midnight") << ring(hm(6, 0), hm(12, 0), hm(18, 0), hm(21, 0), hm(23, 30)) << 4 << true
                                             << true << true << hm(0, 30) << 0 << 30 << false;
    QTest::newRow("first slot back over midnight") << ring(hm(0, 30), hm(12, 0), hm(18, 0), hm(21, 0), hm(23, 0)) << 0
                                                   << true << false << true << hm(23, 30) << 11 << 30 << true;
    // Neighbours across midnight are as near as the clock shows them.
    QTest::newRow("down past a neighbour over midnight")
        << ring(hm(6, 0), hm(12, 0), hm(18, 0), hm(23, 50), hm(0, 30)) << 4 << true << false << false << hm(0, 30) << 0
        << 30 << false;
    // Comparing bare minutes would miss this one: the new 30 is smaller than the old 1410, yet on
    // the ring it lies ten minutes past slot 0 at 00:20.
    QTest::newRow("up past a neighbour over midnight") << ring(hm(0, 20), hm(12, 0), hm(18, 0), hm(21, 0), hm(23, 30))
                                                       << 4 << true << true << false << hm(23, 30) << 11 << 30 << true;
    QTest::newRow("evening up past night over midnight")
        << ring(hm(6, 0), hm(12, 0), hm(18, 0), hm(23, 50), hm(0, 30)) << 3 << true << true << false << hm(23, 50) << 11
        << 50 << true;
    QTest::newRow("down over midnight with room") << ring(hm(6, 0), hm(12, 0), hm(18, 0), hm(22, 0), hm(0, 30)) << 4
                                                  << true << false << true << hm(23, 30) << 11 << 30 << true;
    // Seen from slot 4 at 23:20, slot 0 stands at 1440. An hour down is 1380, which lies before
    // the 1400 of slot 4 and so is refused.
    QTest::newRow("00:00 earlier counts as 24:00") << ring(hm(0, 0), hm(12, 0), hm(18, 0), hm(21, 0), hm(23, 20)) << 0
                                                   << true << false << false << hm(0, 0) << 0 << 0 << false;
    QTest::newRow("next at 00:00 counts as 24:00") << ring(hm(0, 0), hm(12, 0), hm(18, 0), hm(21, 0), hm(22, 30)) << 4
                                                   << true << true << true << hm(23, 30) << 11 << 30 << true;
    QTest::newRow("next at 00:00 too close") << ring(hm(0, 0), hm(12, 0), hm(18, 0), hm(21, 0), hm(23, 10)) << 4 << true
                                             << true << false << hm(23, 10) << 11 << 10 << true;
    // The minute box stops at 50 and does not carry into the hour. The click still counts as
    // allowed while the neighbour is far off; with one at 12:00 the same click is refused, as in a
    // row above.
    QTest::newRow("minute box at its end stays") << ring(hm(7, 0), hm(11, 50), hm(18, 0), hm(20, 0), hm(22, 0)) << 1
                                                 << false << true << true << hm(11, 50) << 11 << 50 << false;
    QTest::newRow("minute down keeps PM") << ring(hm(7, 0), hm(12, 10), hm(18, 0), hm(20, 0), hm(22, 0)) << 1 << false
                                          << false << true << hm(12, 0) << 12 << 0 << true;

    // Refused hour clicks put the box back on the dial hour.
    QTest::newRow("refused 12 PM up") << ring(hm(7, 0), hm(12, 30), hm(13, 0), hm(20, 0), hm(22, 0)) << 1 << true
                                      << true << false << hm(12, 30) << 12 << 30 << true;
    QTest::newRow("refused 11 PM up") << ring(hm(7, 0), hm(12, 0), hm(18, 0), hm(23, 30), hm(23, 50)) << 3 << true
                                      << true << false << hm(23, 30) << 11 << 30 << true;
    QTest::newRow("refused 12 PM down") << ring(hm(7, 0), hm(11, 30), hm(12, 0), hm(20, 0), hm(22, 0)) << 2 << true
                                        << false << false << hm(12, 0) << 12 << 0 << true;
    QTest::newRow("refused 01 PM down") << ring(hm(7, 0), hm(12, 30), hm(13, 0), hm(20, 0), hm(22, 0)) << 2 << true
                                        << false << false << hm(13, 0) << 1 << 0 << true;
    QTest::newRow("refused 03 PM up") << ring(hm(7, 0), hm(15, 0), hm(15, 30), hm(20, 0), hm(22, 0)) << 1 << true
                                      << true << false << hm(15, 0) << 3 << 0 << true;
}

void TestHealthRules::click()
{
    QFETCH(SlotMinutes, times);
    QFETCH(int, slot);
    QFETCH(bool, hourBox);
    QFETCH(bool, up);
    QFETCH(bool, allowed);
    QFETCH(int, minutes);
    QFETCH(int, hourShown);
    QFETCH(int, minuteShown);
    QFETCH(bool, pm);
    // A refused step still has to carry the full old time, so its boxes are checked like those of
    // an allowed one.
    const TestTimeRules::Step step = TestTimeRules::click(times, slot, hourBox, up);
    QCOMPARE(step.allowed, allowed);
    QCOMPARE(step.minutes, minutes);
    QCOMPARE(step.hourBox, hourShown);
    QCOMPARE(step.minuteBox, minuteShown);
    QCOMPARE(step.pm, pm);
}

// Up through all 24 hours of a lone slot and back comes home.
void TestHealthRules::walkThroughNoon()
{
    // Slot 4 walks from 06:00 up to 01:00 (the next slot, slot 0, is at 02:00).
    SlotMinutes times = ring(hm(2, 0), hm(3, 0), hm(4, 0), hm(5, 0), hm(6, 0));
    QStringList seen;
    // Nineteen hours take 06:00 to 25:00, which is 01:00 on the ring. One hour more would land on
    // slot 0 at 02:00.
    for (int i = 0; i < 19; ++i) {
        const TestTimeRules::Step step = TestTimeRules::click(times, 4, true, true);
        QVERIFY2(step.allowed, qPrintable(QString::number(i)));
        // The new time goes back into the ring, so each click starts from the result of the one
        // before.
        times[4] = step.minutes;
        seen << QStringLiteral("%1%2").arg(step.hourBox).arg(step.pm ? "P" : "A");
    }
    QCOMPARE(seen.join(' '), QString("7A 8A 9A 10A 11A 12P 1P 2P 3P 4P 5P 6P 7P 8P 9P 10P 11P 0A 1A"));
    QCOMPARE(times[4], hm(1, 0));
    QVERIFY(!TestTimeRules::click(times, 4, true, true).allowed);
}

// The rows fit this rule: going forward from slot to slot, and from slot 4 back to slot 0, takes
// exactly one day, with no gap of zero. The row with night after midnight gives 300 + 360 + 350 +
// 40 + 390 = 1440.
void TestHealthRules::ringOrder_data()
{
    QTest::addColumn<SlotMinutes>("times");
    QTest::addColumn<bool>("inOrder");
    QTest::newRow("one day") << ring(hm(7, 0), hm(12, 0), hm(18, 0), hm(21, 0), hm(23, 0)) << true;
    QTest::newRow("night after midnight") << ring(hm(7, 0), hm(12, 0), hm(18, 0), hm(23, 50), hm(0, 30)) << true;
    QTest::newRow("morning after midnight") << ring(hm(0, 10), hm(12, 0), hm(18, 0), hm(21, 0), hm(23, 0)) << true;
    // From 23:50 forward to 23:30 is 1420 minutes, so the whole ring adds up to 2880, two days.
    QTest::newRow("night before evening") << ring(hm(6, 0), hm(12, 0), hm(18, 0), hm(23, 50), hm(23, 30)) << false;
    QTest::newRow("evening past night") << ring(hm(7, 0), hm(12, 0), hm(18, 0), hm(0, 50), hm(0, 30)) << false;
    // The gaps still add up to 1440 here, so the sum alone would let this pass. The zero between
    // slots 1 and 2 rules it out.
    QTest::newRow("two on one time") << ring(hm(7, 0), hm(12, 0), hm(12, 0), hm(21, 0), hm(23, 0)) << false;
    QTest::newRow("twice round the clock") << ring(hm(6, 0), hm(18, 0), hm(6, 0), hm(18, 0), hm(5, 0)) << false;
    QTest::newRow("no-pet placeholders") << ring(hm(6, 0), hm(12, 0), hm(6, 0), hm(10, 0), hm(4, 0)) << false;
    // Taken modulo a day, 25:00 would be 01:00 and fit between 21:00 and 07:00. It is refused
    // because 1500 is not a time of day.
    QTest::newRow("beyond a day") << ring(hm(7, 0), hm(12, 0), hm(18, 0), hm(21, 0), hm(25, 0)) << false;
}

void TestHealthRules::ringOrder()
{
    QFETCH(SlotMinutes, times);
    QFETCH(bool, inOrder);
    QCOMPARE(TestTimeRules::inRingOrder(times), inOrder);
}

// The label is ten minutes before the given dial time, with no zero in front of the hour. The step
// back can change the half of the day, as at noon and midnight, or just the hour: 1 PM becomes
// PM12:50.
void TestHealthRules::labelTime_data()
{
    QTest::addColumn<bool>("pm");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QString>("label");
    QTest::newRow("06 AM") << false << 6 << 0 << "AM5:50";
    QTest::newRow("midnight") << false << 0 << 0 << "PM11:50";
    QTest::newRow("noon") << true << 12 << 0 << "AM11:50";
    QTest::newRow("01 PM") << true << 1 << 0 << "PM12:50";
}

void TestHealthRules::labelTime()
{
    QFETCH(bool, pm);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QString, label);
    QCOMPARE(TestTimeRules::labelTime(pm, hour, minute, "AM", "PM"), label);
}

void TestHealthRules::scheduleRecord()
{
    TestSchedule schedule;
    // Fields that are missing, null or not text read as empty, so the number 12 does not turn into
    // a time.
    schedule.readFrom(QJsonObject { { "idx", "4" }, { "pet_idx", "9" }, { "before_breakfast_work", "07:05" },
        { "before_lunch_work", 12 }, { "night_work", QJsonValue() } });
    QCOMPARE(schedule.idx, QString("4"));
    QCOMPARE(schedule.times[0], QString("07:05"));
    QCOMPARE(schedule.times[1], QString());
    QCOMPARE(schedule.times[3], QString());
    const QJsonObject sent = schedule.saveParameters();
    // Seven keys go out although just three fields were filled, so an empty time is sent and not
    // left out.
    QCOMPARE(sent.keys().size(), 7);
    QCOMPARE(sent.value("pet_idx").toString(), QString("9"));
    QCOMPARE(TestTimeRules::timeText(425), QString("07:05"));
}

// A foot is 30.48 cm and is shown with two decimals; a kilogram is about 2.2 lbs, shown with one.
// 170 / 30.48 is 5.577 and becomes 5.58.
void TestHealthRules::bodyConversion_data()
{
    QTest::addColumn<QStringList>("shown"); // height unit, height, weight unit, weight
    QTest::addColumn<bool>("imperial");
    QTest::addColumn<QStringList>("result");
    QTest::newRow("cm to ft") << QStringList { "cm", "170", "kg", "10" } << true
                              << QStringList { "ft", "5.58", "lbs", "22.0" };
    // The conversion starts from the shown text, so rounding stays in the value: 5.58 × 30.48 is
    // 170.08 and comes back as 170.1, not 170.
    QTest::newRow("ft back to cm") << QStringList { "ft", "5.58", "lbs", "22.0" } << false
                                   << QStringList { "cm", "170.1", "kg", "10.0" };
    // A value already in the wanted system keeps its text and its unit, even an empty unit.
    QTest::newRow("empty units are metric")
        << QStringList { "", "170", "", "10" } << false << QStringList { "", "170", "", "10" };
    QTest::newRow("empty units to imperial")
        << QStringList { "", "30.48", "", "" } << true << QStringList { "ft", "1.00", "lbs", "" };
    // Since lb already means pounds, neither the 3 nor the spelling of the unit is touched.
    QTest::newRow("lb is a pound unit") << QStringList { "ft", "5", "lb", "3" } << true
                                        << QStringList { "ft", "5", "lb", "3" };
    QTest::newRow("kg beside ft") << QStringList { "ft", "5.00", "kg", "10" } << true
                                  << QStringList { "ft", "5.00", "lbs", "22.0" };
}

void TestHealthRules::bodyConversion()
{
    QFETCH(QStringList, shown);
    QFETCH(bool, imperial);
    QFETCH(QStringList, result);
    const HealthRules::BodyData out = HealthRules::convertBody({ shown[0], shown[1], shown[2], shown[3] },
        imperial ? HealthRules::BodySystem::Imperial : HealthRules::BodySystem::Metric);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QStringList { out.heightUnit, out.height, out.weightUnit, out.weight }), result);
}

// The rows fit a factor a little over 18, rounded to a whole number. 13.3 is the telling one: 18
// flat gives 239.4 and so 239, while 18.02 gives 239.7 and so 240.
void TestHealthRules::targetsToMgdl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("mmol");
    QTest::addColumn<QString>("stored");
    QTest::newRow("4.4") << "4.4" << true << "79";
    QTest::newRow("10.0") << "10.0" << true << "180";
    QTest::newRow("3.9") << "3.9" << true << "70";
    QTest::newRow("13.3") << "13.3" << true << "240";
    QTest::newRow("5.5") << "5.5" << true << "99";
    QTest::newRow("comma") << "5,5" << true << "99";
    QTest::newRow("mg/dL as typed") << "120" << false << "120";
}

void TestHealthRules::targetsToMgdl()
{
    QFETCH(QString, text);
    QFETCH(bool, mmol);
    QFETCH(QString, stored);
    QCOMPARE(HealthRules::targetToMgdl(text, mmol), stored);
}

// The texts are begin, end, hypo and hyper, and the cleared column holds the positions of the
// fields to empty. The first check that fails decides, in this order: missing, out of range, begin
// against end, hypo against hyper.
void TestHealthRules::targetCheck_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("check");
    QTest::addColumn<QList<int>>("cleared");
    QTest::addColumn<QString>("key");
    using SettingRules::TargetCheck;
    QTest::newRow("passes") << QStringList { "80", "200", "70", "240" } << int(TargetCheck::Passed) << QList<int>()
                            << QString();
    QTest::newRow("one empty") << QStringList { "80", "", "70", "240" } << int(TargetCheck::Missing) << QList<int>()
                               << "USER_HEALTH_ENTER_MANDATORY_VALLUE_POPUP";
    QTest::newRow("empty wins over range") << QStringList { "5", "200", "", "240" } << int(TargetCheck::Missing)
                                           << QList<int>() << "USER_HEALTH_ENTER_MANDATORY_VALLUE_POPUP";
    QTest::newRow("below the limit") << QStringList { "5", "200", "70", "240" } << int(TargetCheck::OutOfRange)
                                     << QList<int> { 0 } << "USER_HEALTH_MG/DL_OUT_OF_RANGE_POPUP";
    // Both bad fields, 700 and 5, are gathered before the check reports. The two pairs are out of
    // order as well, but that is not reached.
    QTest::newRow("range before order") << QStringList { "700", "200", "70", "5" } << int(TargetCheck::OutOfRange)
                                        << QList<int> { 0, 3 } << "USER_HEALTH_MG/DL_OUT_OF_RANGE_POPUP";
    // Begin has to be strictly below end, so equal values fail, and the upper field of the pair is
    // the one to clear.
    QTest::newRow("begin equals end") << QStringList { "100", "100", "70", "240" } << int(TargetCheck::StartNotBelowEnd)
                                      << QList<int> { 1 } << "SETTINGS_ENTER_SMALL_VALLUE_POPUP";
    QTest::newRow("hypo equals hyper") << QStringList { "80", "200", "70", "70" } << int(TargetCheck::LowNotBelowHigh)
                                       << QList<int> { 3 } << "SETTINGS_ENTER_SMALL_VALLUE_POPUP";
    QTest::newRow("begin order before hypo order")
        << QStringList { "200", "100", "240", "70" } << int(TargetCheck::StartNotBelowEnd) << QList<int> { 1 }
        << "SETTINGS_ENTER_SMALL_VALLUE_POPUP";
}

void TestHealthRules::targetCheck()
{
    QFETCH(QStringList, texts);
    QFETCH(int, check);
    QFETCH(QList<int>, cleared);
    QFETCH(QString, key);
    // The range test is handed in by the caller. This one takes whole numbers from 10 to 600,
    // which makes 5 and 700 fail.
    const auto inRange = [](double v) { return v == std::floor(v) && v >= 10 && v <= 600; };
    const SettingRules::TargetResult result = HealthRules::checkTargets(texts, inRange);
    QCOMPARE(int(result.check), check);
    QCOMPARE(result.cleared, cleared);
    QCOMPARE(QString::fromLatin1(HealthRules::targetMessageKey(result.check, false)), key);
    if (result.check == SettingRules::TargetCheck::OutOfRange)
        QCOMPARE(QString::fromLatin1(HealthRules::targetMessageKey(result.check, true)),
            QString("USER_HEALTH_MMOL/L_OUT_OF_RANGE_POPUP"));
}

// A bar separates the typed names, and a list holds five at most. The added column has just the
// new names, without those already listed.
void TestHealthRules::typedInsulins_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<bool>("full");
    QTest::newRow("one") << QStringList() << "  Lantus " << QStringList { "Lantus" } << false;
    QTest::newRow("fills up") << QStringList { "X", "Y", "Z" } << "A|B|C|D" << QStringList { "A", "B" } << true;
    // Three and two make five here too, yet full stays false: it tells that a name found no room,
    // not that the list has none left.
    QTest::newRow("last piece fits") << QStringList { "X", "Y", "Z" } << "A|B" << QStringList { "A", "B" } << false;
    QTest::newRow("already full") << QStringList { "1", "2", "3", "4", "5" } << "A" << QStringList() << true;
    // The second piece still has its leading space when it is compared, so it differs from the
    // first. Trimming then makes the two alike.
    QTest::newRow("compared before trimming")
        << QStringList() << "Lantus| Lantus" << QStringList { "Lantus", "Lantus" } << false;
    QTest::newRow("twice the same") << QStringList() << "A|A" << QStringList { "A" } << false;
    QTest::newRow("listed one") << QStringList { "A" } << "A|B" << QStringList { "B" } << false;
    QTest::newRow("case matters") << QStringList { "lantus" } << "Lantus" << QStringList { "Lantus" } << false;
    QTest::newRow("only a bar") << QStringList() << "|" << QStringList() << false;
    QTest::newRow("blank") << QStringList() << "   " << QStringList() << false;
}

void TestHealthRules::typedInsulins()
{
    QFETCH(QStringList, listed);
    QFETCH(QString, typed);
    QFETCH(QStringList, added);
    QFETCH(bool, full);
    const HealthRules::TypedAdd add = HealthRules::addTypedInsulins(listed, typed);
    QCOMPARE(add.added, added);
    QCOMPARE(add.full, full);
}

void TestHealthRules::storedInsulins()
{
    // Empty pieces are dropped both in splitting and in joining, so a doubled bar does not become
    // a nameless entry.
    QCOMPARE(HealthRules::splitInsulins("Vetsulin||Lantus"), (QStringList { "Vetsulin", "Lantus" }));
    QCOMPARE(HealthRules::joinInsulins({ "Vetsulin", "", "Lantus" }), QString("Vetsulin|Lantus"));
    QCOMPARE(HealthRules::joinInsulins({}), QString());
    // The name has 25 letters. Over 20 it is cut to its first 20 and gets three dots; at exactly
    // 20 it is shown whole.
    const QString name = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");
    QCOMPARE(HealthRules::shownInsulinName(name), QString("ABCDEFGHIJKLMNOPQRST..."));
    QCOMPARE(HealthRules::shownInsulinName(name.left(20)), name.left(20));
    QCOMPARE(HealthRules::insulinTypeCount(), 5);
    QCOMPARE(HealthRules::insulinNameKeys(3).size(), 6);
    // Types are numbered 0 to 4, so 5 is one past the end and gives an empty list.
    QVERIFY(HealthRules::insulinNameKeys(5).isEmpty());
    QString text = QStringLiteral("1e+2E");
    QVERIFY(HealthRules::stripExponentChars(&text));
    QCOMPARE(text, QString("12"));
    // The result tells whether the text changed, so a second pass over the bare digits returns
    // false.
    QVERIFY(!HealthRules::stripExponentChars(&text));
}

void TestHealthRules::healthRecord()
{
    HealthRecord record;
    // The record sits one level down, under healthinfo. The number and the null in it read as
    // empty text.
    record.readFrom(QJsonObject { { "healthinfo",
        QJsonObject { { "pet_idx", "3" }, { "height", 12 }, { "weight", "4.5" }, { "insulins", QJsonValue() },
            { "is_insulin", "N" }, { "insulin_starting_period", "2024-01-02" }, { "begin_propose", "80" } } } });
    QCOMPARE(record.pet_idx, QString("3"));
    QCOMPARE(record.height, QString());
    QCOMPARE(record.weight, QString("4.5"));
    QCOMPARE(record.begin_propose, QString("80"));
    record.insulins = QStringLiteral("Lantus");
    // With is_insulin at N the insulin name and its start date go out blank, though the record
    // still holds both.
    QJsonObject sent = record.saveParameters("3", "mmol/L");
    QCOMPARE(sent.size(), 17);
    QCOMPARE(sent.value("insulins").toString(), QString());
    QCOMPARE(sent.value("insulin_starting_period").toString(), QString());
    QCOMPARE(sent.value("glucose_unit").toString(), QString("mmol/L"));
    // Turning the flag to Y brings both back, which shows that the earlier save blanked the
    // outgoing object and not the record.
    record.is_insulin = QStringLiteral("Y");
    sent = record.saveParameters("3", "mg/dL");
    QCOMPARE(sent.value("insulins").toString(), QString("Lantus"));
    QCOMPARE(sent.value("insulin_starting_period").toString(), QString("2024-01-02"));

    HealthRecord empty;
    // A reply without healthinfo must leave a fresh record empty.
    empty.readFrom(QJsonObject { { "return", QJsonObject() } });
    QVERIFY(empty.pet_idx.isEmpty() && empty.is_insulin.isEmpty());
}

// The rules need no widgets, so this main starts a core application without a display.
QTEST_GUILESS_MAIN(TestHealthRules)
#include "tst_health_rules.moc"
