// Readings through the real agent: storing, editing, and every data reply.
// Runs once per time zone (TZ is set by the build); the agent inherits it.
#include "AgentProcess.h"
#include "AgentSeed.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>
#include <cmath>

namespace {

// Local midnight (or a time) of a day, as the application writes it.
QString localIso(const QDate &date, const QTime &time = QTime(0, 0))
{
    // Qt prints a LocalTime value in ISODate form without any offset, so the moment is first
    // turned into one with a fixed offset. The text then names an exact instant, with the offset
    // that was in force on that date and not today's.
    const QDateTime local(date, time, Qt::LocalTime);
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

// The same local moment as localIso gives, in milliseconds since the epoch. Expected numbers that
// depend on the zone are computed through this and not written out, because the whole file runs
// under several TZ values.
qint64 localMs(const QDate &date, const QTime &time = QTime(0, 0))
{
    return QDateTime(date, time, Qt::LocalTime).toMSecsSinceEpoch();
}

// Builds a reading as a meter would send it. The inserts come after seed::reading, so they replace
// any "manual" or "update_date_time" that extra carries; a "manual" that is neither "Y" nor "N" is
// what sets these readings apart from those typed by hand.
QJsonObject meter(const QString &pet, const QString &value, const QString &time, const QJsonObject &extra = {})
{
    QJsonObject o = seed::reading(pet, value, time, extra);
    o.insert("manual", "SN0042");
    o.insert("update_date_time", "2024-05-01 00:00:00");
    return o;
}

} // namespace

// All tests talk to one running agent with one owner, and what they store stays there. They keep
// apart by working on pets of their own, so a new test should call newPet() and not count on an
// empty store. The ids "99999" and "x" are used as pets that do not exist.
class TestAgentReadings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void addGlucose_data();
    void addGlucose();
    void instantFromTimeText();
    void wallClockFromTimeText();
    void timeSlots_data();
    void timeSlots();
    void loHiPerCommand();
    void markedReadingsKeepTheirNumber();
    void loHiStatisticsShowTheMark();
    void controlAndKetoneReadings();
    void noDriftThroughUnits_data();
    void noDriftThroughUnits();
    void setGlucoseRules();
    void delGlucoseRules();
    void editOfAStaleViewIsRefused_data();
    void editOfAStaleViewIsRefused();
    void removedRecordsAreNamed();
    void uploadCounts();
    void uploadText();
    void periodBounds();
    void calendarDaysWindow();
    void allDataPeriod();
    void orderWithTies();
    void slotStatistics();
    void hourlyAverages();
    void weekdayAverages();
    void noPetNoReadings();
    void everyValueIsText();
    void largeRequestsAndReplies();

private:
    // Sends a single parameter object. Requests whose "data" holds several objects, or none, go
    // through seed::upload, the other m_agent.command overload or m_agent.post.
    QJsonObject cmd(const QString &name, const QJsonObject &params) { return m_agent.command(name, params); }
    // Needs m_owner, so it works only after initTestCase has run.
    QString newPet() { return seed::addPet(m_agent, m_owner); }
    void setSchedule(const QString &pet, const QStringList &times);

    // One process for the whole run: starting it once keeps the data rows cheap, and means a test
    // sees the agent in the state the earlier ones left it.
    AgentProcess m_agent;
    QString m_owner;
};

// Qt Test runs this once before the other slots and runs none of them if it fails, so the tests
// may take a started agent and a valid owner for granted.
void TestAgentReadings::initTestCase()
{
    // Without TZ the run would silently use the machine's own zone, and the build's separate runs
    // would no longer cover the zones they are meant for.
    QVERIFY2(!qgetenv("TZ").isEmpty(), "run with TZ set");
    QVERIFY(m_agent.start());
    m_owner = seed::addOwner(m_agent);
    QVERIFY(!m_owner.isEmpty());
}

// Takes exactly five "HH:mm" texts in the order t1 to t5; a shorter list would index past its end.
// A QCOMPARE that fails in here marks the test as failed but returns only from this helper, so the
// calling test runs on.
void TestAgentReadings::setSchedule(const QString &pet, const QStringList &times)
{
    const QJsonObject reply = cmd("setTestschedule",
        { { "idx", "" }, { "pet_idx", pet }, { "before_breakfast_work", times[0] }, { "before_lunch_work", times[1] },
            { "before_dinner_work", times[2] }, { "night_work", times[3] }, { "sleep_work", times[4] } });
    QCOMPARE(AgentProcess::code(reply), QString());
}

// Each row is one reading and the code expected for it, where an empty code means stored. Accepted
// rows cover the forms of unit and time that may be used; the refused ones each spoil a single
// field, so a failure points at the check for that field.
void TestAgentReadings::addGlucose_data()
{
    // The placeholder is resolved in the test itself, once per row. Rows that share time and value
    // would otherwise meet as duplicates on one pet.
    QTest::addColumn<QString>("pet"); // "$pet" for a fresh pet
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("dDate");
    QTest::addColumn<QString>("code");
    // The offset makes this 2024-04-30T23:00:00Z in every zone the test runs in. It is the instant
    // the "dDate only" row gives as 1714518000000.
    const QString t = QStringLiteral("2024-05-01T08:00:00+09:00");
    QTest::newRow("mg/dL") << "$pet"
                           << "123"
                           << "mg/dL" << t << ""
                           << "";
    // About 18 mg/dL make 1 mmol/L, so 6.8 is close to the 123 mg/dL of the other rows and lies
    // well inside the accepted range.
    QTest::newRow("mmol/L") << "$pet"
                            << "6.8"
                            << "mmol/L" << t << ""
                            << "";
    QTest::newRow("no unit means mg/dL") << "$pet"
                                         << "123"
                                         << "" << t << ""
                                         << "";
    // Either time field is enough by itself; the rows with both empty and with a malformed one
    // show the other side of that rule.
    QTest::newRow("dDate only") << "$pet"
                                << "123"
                                << "mg/dL"
                                << ""
                                << "1714518000000"
                                << "";
    QTest::newRow("time without seconds") << "$pet"
                                          << "123"
                                          << "mg/dL"
                                          << "2024-05-01T08:00+09:00"
                                          << ""
                                          << "";
    QTest::newRow("not a number") << "$pet"
                                  << "12a"
                                  << "mg/dL" << t << ""
                                  << "re003";
    QTest::newRow("empty value") << "$pet"
                                 << ""
                                 << "mg/dL" << t << ""
                                 << "re003";
    QTest::newRow("negative") << "$pet"
                              << "-5"
                              << "mg/dL" << t << ""
                              << "re003";
    QTest::newRow("no time at all") << "$pet"
                                    << "123"
                                    << "mg/dL"
                                    << ""
                                    << ""
                                    << "re003";
    QTest::newRow("bad time") << "$pet"
                              << "123"
                              << "mg/dL"
                              << "yesterday"
                              << ""
                              << "re003";
    // The text has the right shape but February has no 30th. It must be refused, not rolled over
    // to 1 March.
    QTest::newRow("bad date") << "$pet"
                              << "123"
                              << "mg/dL"
                              << "2024-02-30T08:00:00Z"
                              << ""
                              << "re003";
    // A floating-point parser would accept the exponent form. dDate has to be a plain whole number
    // of milliseconds.
    QTest::newRow("bad dDate") << "$pet"
                               << "123"
                               << "mg/dL"
                               << ""
                               << "17145e8"
                               << "re003";
    // Units are matched as whole words: "mmol" is not taken for "mmol/L", while an empty unit does
    // have a meaning.
    QTest::newRow("bad unit") << "$pet"
                              << "123"
                              << "mmol" << t << ""
                              << "re003";
    QTest::newRow("unknown pet") << "99999"
                                 << "123"
                                 << "mg/dL" << t << ""
                                 << "re003";
    QTest::newRow("no pet") << ""
                            << "123"
                            << "mg/dL" << t << ""
                            << "re003";
}

// Stores one reading and checks the code; for accepted rows it then reads the logbook back and
// sends the same object again, which must now be refused with a code of its own, agl70 and not
// re003.
void TestAgentReadings::addGlucose()
{
    QFETCH(QString, pet);
    QFETCH(QString, value);
    QFETCH(QString, unit);
    QFETCH(QString, time);
    QFETCH(QString, dDate);
    QFETCH(QString, code);
    const QString target = pet == QLatin1String("$pet") ? newPet() : pet;
    // Entered by hand, whatever "manual" says (the edit dialog re-adds with "N").
    const QJsonObject r
        = seed::reading(target, value, time, { { "glucose_unit", unit }, { "dDate", dDate }, { "manual", "N" } });
    QCOMPARE(AgentProcess::code(cmd("addGlucose", r)), code);
    // Refused rows end here, as there is no stored reading to look at, and for the rows with an
    // unknown or missing pet no pet to ask about either.
    if (!code.isEmpty())
        return;
    const QList<QJsonObject> stored = seed::readings(cmd("getLogbook1", seed::allData(target)));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().value("manual").toString(), QStringLiteral("Y"));
    // The same reading again (same pet, second and value) is a duplicate.
    QCOMPARE(AgentProcess::code(cmd("addGlucose", r)), QStringLiteral("agl70"));
}

// Three texts show the same clock, 08:00, but stand for different instants. The days lie far
// enough apart that ascending order matches the order of adding in any time zone, so the columns
// can be compared as lists.
void TestAgentReadings::instantFromTimeText()
{
    const QString pet = newPet();
    // With an offset the instant is fixed; without one it is local time.
    QCOMPARE(AgentProcess::code(cmd("addGlucose", seed::reading(pet, "100", "2024-07-01T08:00:00+09:00"))), QString());
    // The agent inherits TZ from this process, so its idea of local time is the same as that of
    // localMs and the expected value can be computed here.
    QCOMPARE(AgentProcess::code(cmd("addGlucose", seed::reading(pet, "110", "2024-07-02T08:00:00"))), QString());
    QCOMPARE(AgentProcess::code(cmd("addGlucose", seed::reading(pet, "120", "2024-07-03T08:00:00Z"))), QString());
    // 08:00 at +09:00 on 1 July is 23:00 UTC on 30 June, which is 1719788400000; 08:00Z on 3 July
    // is 1719993600000. Only the middle value changes with the zone.
    const QJsonObject reply = cmd("getLogbook1", seed::allData(pet, "asc"));
    QCOMPARE(seed::column(reply, "dDate"),
        (QStringList { "1719788400000", QString::number(localMs(QDate(2024, 7, 2), QTime(8, 0))), "1719993600000" }));
    // The time text is kept as given.
    QCOMPARE(seed::column(reply, "time"),
        (QStringList { "2024-07-01T08:00:00+09:00", "2024-07-02T08:00:00", "2024-07-03T08:00:00Z" }));

    // A time derived from dDate is ISO 8601 with the local offset of that instant.
    const qint64 winter = localMs(QDate(2024, 1, 15), QTime(7, 5, 9));
    // With an empty time the agent must write the text itself. A January moment is used beside the
    // July ones so that, in zones with summer time, the two need different offsets; the odd
    // minutes and seconds show that nothing is rounded away.
    QCOMPARE(
        AgentProcess::code(cmd("addGlucose", seed::reading(pet, "90", "", { { "dDate", QString::number(winter) } }))),
        QString());
    // January sorts before the three July readings, so the first entry in ascending order is the
    // one just added.
    const QJsonObject first = seed::readings(cmd("getLogbook1", seed::allData(pet, "asc"))).first();
    QCOMPARE(first.value("time").toString(), localIso(QDate(2024, 1, 15), QTime(7, 5, 9)));
    QCOMPARE(first.value("dDate").toString(), QString::number(winter));
}

// Weekday, workday, slot and hour come from the clock written in the time text, not from the
// instant converted to the agent's zone. The two readings carry different offsets, so no single
// agent zone could give both expected results by conversion.
void TestAgentReadings::wallClockFromTimeText()
{
    const QString pet = newPet();
    // 23:30 on Friday 1 March in Seoul: whatever the agent's zone, the text's
    // own date, hour and weekday count.
    QCOMPARE(AgentProcess::code(cmd("addGlucose", seed::reading(pet, "100", "2024-03-01T23:30:00+09:00"))), QString());
    // This is 05:15 UTC on Sunday. Converted to a zone at UTC-8 it would become 21:15 on Saturday,
    // with a different date, hour and weekday.
    QCOMPARE(AgentProcess::code(cmd("addGlucose", seed::reading(pet, "140", "2024-03-03T00:15:00-05:00"))), QString());
    const QList<QJsonObject> list = seed::readings(cmd("getLogbook1", seed::allData(pet, "asc")));
    QCOMPARE(list.size(), 2);
    // Weekdays are numbered from Sunday as 0, so Friday is 5 and the second reading's Sunday is 0.
    // Monday to Friday numbers alone would not tell this apart from a count that makes Sunday 7.
    QCOMPARE(list[0].value("week_of_day").toString(), QStringLiteral("5"));
    QCOMPARE(list[0].value("workday").toString(), QStringLiteral("Y"));
    QCOMPARE(list[0].value("time_slot").toString(), QStringLiteral("sl"));
    QCOMPARE(list[1].value("week_of_day").toString(), QStringLiteral("0"));
    QCOMPARE(list[1].value("workday").toString(), QStringLiteral("N"));

    const QJsonObject daily = cmd("getDailyglucose", seed::allData(pet));
    // Only days that have readings get a block: 2 March lies between the two and is neither
    // counted nor numbered, so day1 is 3 March.
    QCOMPARE(daily.value("day").toObject().value("count").toString(), QStringLiteral("2"));
    QCOMPARE(daily.value("day0").toObject().value("date").toString(), QStringLiteral("2024-03-01"));
    QCOMPARE(daily.value("day0").toObject().value("avg23").toString(), QStringLiteral("100"));
    QCOMPARE(daily.value("day1").toObject().value("date").toString(), QStringLiteral("2024-03-03"));
    QCOMPARE(daily.value("day1").toObject().value("avg0").toString(), QStringLiteral("140"));
    // "allday" merges the hours of all days, here one reading at hour 23 and one at hour 0. An
    // hour without readings gives an empty text, not a zero that a graph could draw.
    QCOMPARE(daily.value("allday").toObject().value("avg23").toString(), QStringLiteral("100"));
    QCOMPARE(daily.value("allday").toObject().value("avg12").toString(), QString());
}

// The five times t1 to t5 cut the day into bb, bl, bd, nt and sl. Each slot includes its start and
// excludes its end, and sl runs from t5 round to t1 of the next morning. The rows sit on the
// boundaries and one second before them, and use one schedule for each way of meeting midnight.
void TestAgentReadings::timeSlots_data()
{
    QTest::addColumn<QStringList>("schedule");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("slot");
    // The plain case: t1 to t5 rise within one day, so only sl crosses midnight, from 23:00 to
    // 06:59:59.
    const QStringList usual { "07:00", "12:00", "18:00", "21:00", "23:00" };
    QTest::newRow("at t1") << usual << "07:00:00"
                           << "bb";
    QTest::newRow("just before t1") << usual << "06:59:59"
                                    << "sl";
    QTest::newRow("03:00") << usual << "03:00:00"
                           << "sl";
    QTest::newRow("at t2") << usual << "12:00:00"
                           << "bl";
    QTest::newRow("just before t2") << usual << "11:59:59"
                                    << "bb";
    QTest::newRow("at t3") << usual << "18:00:00"
                           << "bd";
    QTest::newRow("at t4") << usual << "21:00:00"
                           << "nt";
    QTest::newRow("just before t5") << usual << "22:59:59"
                                    << "nt";
    QTest::newRow("at t5") << usual << "23:00:00"
                           << "sl";
    QTest::newRow("midnight") << usual << "00:00:00"
                              << "sl";
    // Here t5 is smaller than t4, so nt is the slot that crosses midnight, from 23:30 to 00:59:59,
    // and sl lies wholly in the morning from 01:00 to 09:59:59. A plain test of t4 <= clock < t5
    // would find no time at all for nt.
    const QStringList late { "10:00", "14:00", "19:00", "23:30", "01:00" };
    QTest::newRow("crossing: after 23:30") << late << "00:30:00"
                                           << "nt";
    QTest::newRow("crossing: at 01:00") << late << "01:00:00"
                                        << "sl";
    QTest::newRow("crossing: 03:00") << late << "03:00:00"
                                     << "sl";
    QTest::newRow("crossing: before t1") << late << "09:59:59"
                                         << "sl";
    QTest::newRow("crossing: at t1") << late << "10:00:00"
                                     << "bb";
    // With t1 at 00:00 no slot crosses midnight. sl ends where the day ends, so an end of 00:00
    // has to be read as 24:00, or 23:59:59 would belong to no slot.
    const QStringList early { "00:00", "06:00", "12:00", "18:00", "22:00" };
    QTest::newRow("t1 at midnight") << early << "00:00:00"
                                    << "bb";
    QTest::newRow("t1 at midnight, late evening") << early << "23:59:59"
                                                  << "sl";
}

// Checks each row through two commands, as the slot named on the reading and the slot it is
// counted under in the statistics must agree.
void TestAgentReadings::timeSlots()
{
    QFETCH(QStringList, schedule);
    QFETCH(QString, clock);
    QFETCH(QString, slot);
    const QString pet = newPet();
    // The schedule is in place before the reading is added, so the test does not depend on whether
    // a slot is worked out when storing or when reading.
    setSchedule(pet, schedule);
    QCOMPARE(
        AgentProcess::code(cmd("addGlucose", seed::reading(pet, "100", "2024-04-10T" + clock + "+09:00"))), QString());
    QCOMPARE(seed::column(cmd("getLogbook1", seed::allData(pet)), "time_slot"), QStringList { slot });
    QCOMPARE(
        cmd("getLogbook2", seed::allData(pet)).value(slot).toObject().value("count").toString(), QStringLiteral("1"));
}

// One set of readings seen through every command. A meter's very low or very high figure becomes
// Lo or Hi even without a mark, and each command has its own way to show it: as a word, as the
// counting figure 10 or 600, or as the raw number with the flag that was sent.
void TestAgentReadings::loHiPerCommand()
{
    const QString pet = newPet();
    const QString day = QStringLiteral("2024-05-02T");
    // The pairs 20 and 5, 650 and 650 differ in whether the meter set flag_hilo, so mark and
    // number are each shown to be enough alone. The last reading is below the others' Lo limit
    // too, but was typed by hand.
    const QJsonObject up = seed::upload(m_agent,
        {
            meter(pet, "20", day + "08:00:00+09:00", { { "flag_hilo", "Lo" } }),
            meter(pet, "5", day + "08:10:00+09:00"),
            meter(pet, "650", day + "08:20:00+09:00", { { "flag_hilo", "Hi" } }),
            meter(pet, "650", day + "08:30:00+09:00"), meter(pet, "100", day + "08:40:00+09:00"),
            seed::reading(pet, "15", day + "08:50:00+09:00"), // by hand: stays a number
        });
    QCOMPARE(up.value("upload").toObject().value("added").toString(), QStringLiteral("6"));

    // The readings are ten minutes apart, so ascending order is the order of the batch and every
    // column below can be checked against it.
    const QJsonObject all = seed::allData(pet, "asc");
    QCOMPARE(
        seed::column(cmd("getLogbook1", all), "glucose_data"), (QStringList { "Lo", "Lo", "Hi", "Hi", "100", "15" }));
    // The graph, the diary and the summary need numbers to draw and average, so Lo counts as 10
    // and Hi as 600. The 15 typed by hand passes through unchanged.
    const QStringList numbers { "10", "10", "600", "600", "100", "15" };
    QCOMPARE(seed::column(cmd("getTrendgraph", all), "glucose_data"), numbers);
    QCOMPARE(seed::column(cmd("getDailyglucose", all), "glucose_data"), numbers);
    QCOMPARE(seed::column(cmd("getPetsummary", all), "glucose_data"), numbers);
    // The export gives back what was received, so it can be imported again without loss: 5 keeps
    // its empty flag although the logbook shows it as Lo.
    const QJsonObject exported = cmd("getGlucosedata", all);
    QCOMPARE(seed::column(exported, "glucose_data"), (QStringList { "20", "5", "650", "650", "100", "15" }));
    QCOMPARE(seed::column(exported, "flag_hilo"), (QStringList { "Lo", "", "Hi", "", "", "" }));

    const QJsonObject stats = cmd("getLogbook2", all).value("all").toObject();
    // The extremes are shown as marks, while the average of the same readings is a number.
    QCOMPARE(stats.value("min").toString(), QStringLiteral("Lo"));
    QCOMPARE(stats.value("max").toString(), QStringLiteral("Hi"));
    // Below are the two Lo readings, counted as 10, and the 15; above are the two Hi readings,
    // counted as 600.
    QCOMPARE(stats.value("below").toString(), QStringLiteral("3"));
    QCOMPARE(stats.value("above").toString(), QStringLiteral("2"));
    QCOMPARE(stats.value("avg").toString(), QStringLiteral("223")); // 1335 / 6 = 222.5
    // Unlike the statistics, this block gives the extremes as numbers, so a graph can scale its
    // axis by them.
    const QJsonObject health = cmd("getTrendgraph", all).value("health").toObject();
    QCOMPARE(health.value("minGlucose").toString(), QStringLiteral("10"));
    QCOMPARE(health.value("maxGlucose").toString(), QStringLiteral("600"));
    // The counting figures are converted like any other value: 10 / 18 is 0.56 and shows as 0.6,
    // 600 / 18 is 33.33 and shows as 33.3.
    const QJsonObject inMmol = cmd("getTrendgraph", seed::allData(pet, "asc", "mmol/L"));
    QCOMPARE(seed::column(inMmol, "glucose_data").first(), QStringLiteral("0.6"));
    QCOMPARE(inMmol.value("health").toObject().value("maxGlucose").toString(), QStringLiteral("33.3"));
    // Beside each shown value and target, the one the limits are compared in.
    QCOMPARE(seed::column(inMmol, "glucose_mgdl").first(), QStringLiteral("10"));
    // A limit rounded for display cannot be compared exactly: 70 mg/dL shows as 3.9 mmol/L, which
    // converts back to about 70.2. The _mgdl fields carry the limit itself.
    const QJsonObject limits = inMmol.value("health").toObject();
    QCOMPARE(limits.value("hypoglycemia").toString() + ' ' + limits.value("hypoglycemia_mgdl").toString(),
        QStringLiteral("3.9 70"));
    QCOMPARE(limits.value("end_propose").toString() + ' ' + limits.value("end_propose_mgdl").toString(),
        QStringLiteral("11.1 200"));
}

// A meter sends 0xFFFF (or 0) beside its Hi or Lo mark: the mark is what the
// reading is, so it is stored whatever the number; a meter's unmarked figure
// is its record too, while by-hand readings keep the limits.
void TestAgentReadings::markedReadingsKeepTheirNumber()
{
    const QString pet = newPet();
    const QString day = QStringLiteral("2024-05-03T");
    // Of the five, only the fourth is refused: it has a mark as well, but is typed by hand and
    // lies beyond the limit for such readings. The last has its mark in lower case and is kept as
    // sent.
    const QJsonObject up = seed::upload(m_agent,
        {
            meter(pet, "65535", day + "08:00:00+09:00", { { "flag_hilo", "Hi" } }),
            meter(pet, "0", day + "08:10:00+09:00", { { "flag_hilo", "Lo" } }),
            meter(pet, "1500", day + "08:20:00+09:00"),
            seed::reading(pet, "5000", day + "08:30:00+09:00", { { "flag_hilo", "Hi" } }),
            meter(pet, "1500", day + "08:40:00+09:00", { { "flag_hilo", "hi" } }),
        });
    // A refused reading does not fail the batch. The request succeeds, and the refusal shows only
    // in the counts and under the reading's place, counted from 0.
    QCOMPARE(AgentProcess::code(up), QString());
    const QJsonObject counts = up.value("upload").toObject();
    QCOMPARE(counts.value("added").toString(), QStringLiteral("4"));
    QCOMPARE(counts.value("rejected").toString(), QStringLiteral("1"));
    QCOMPARE(counts.value("rejections").toObject(), (QJsonObject { { "3", "value" } }));

    const QJsonObject all = seed::allData(pet, "asc");
    // The third and fifth show as Hi, one without a mark and one marked "hi"; their figure of 1500
    // is beyond the meter range in either case.
    QCOMPARE(seed::column(cmd("getLogbook1", all), "glucose_data"), (QStringList { "Hi", "Lo", "Hi", "Hi" }));
    const QJsonObject exported = cmd("getGlucosedata", all);
    QCOMPARE(seed::column(exported, "glucose_data"), (QStringList { "65535", "0", "1500", "1500" }));
    // Flags are exported letter for letter, with the lower-case "hi" and the missing one left
    // alone. The graph below gets a flag worked out from the reading, which is the same "Hi" for
    // both.
    QCOMPARE(seed::column(exported, "flag_hilo"), (QStringList { "Hi", "Lo", "", "hi" }));
    // The graphs get the counting figures and what they stand for.
    const QJsonObject trend = cmd("getTrendgraph", all);
    QCOMPARE(seed::column(trend, "glucose_data"), (QStringList { "600", "10", "600", "600" }));
    QCOMPARE(seed::column(trend, "flag_hilo"), (QStringList { "Hi", "Lo", "Hi", "Hi" }));
    QCOMPARE(trend.value("health").toObject().value("maxGlucose").toString(), QStringLiteral("600"));
    // The same download again is already stored.
    const QJsonObject again = seed::upload(m_agent,
        { meter(pet, "65535", day + "08:00:00+09:00", { { "flag_hilo", "Hi" } }),
            meter(pet, "0", day + "08:10:00+09:00", { { "flag_hilo", "Lo" } }) });
    QCOMPARE(again.value("upload").toObject().value("duplicates").toString(), QStringLiteral("2"));
    // A reading added alone is stored as typed by hand, so a mark lifts no limit.
    for (const auto &marked : { qMakePair(QStringLiteral("65535"), QStringLiteral("Hi")),
             qMakePair(QStringLiteral("0"), QStringLiteral("Lo")) }) {
        // 09:00 is not used by any stored reading, so a refusal can come only from the value.
        // "manual" is "N" here, and the reading still counts as typed by hand because of the
        // command it is sent with.
        const QJsonObject byHand = seed::reading(
            pet, marked.first, day + "09:00:00+09:00", { { "flag_hilo", marked.second }, { "manual", "N" } });
        QCOMPARE(AgentProcess::code(cmd("addGlucose", byHand)), QStringLiteral("re003"));
    }
    // Still the four from the upload, so neither refused reading left anything behind.
    QCOMPARE(seed::readings(cmd("getGlucosedata", all)).size(), 4);
}

// Statistics show a Hi or Lo reading as Hi or Lo wherever it is the value
// shown; averages count them as 600 and 10.
void TestAgentReadings::loHiStatisticsShowTheMark()
{
    // The readings are placed so that bb and bl hold one marked reading each, and nt holds a
    // marked one beside a plain number.
    const QString pet = newPet();
    const QString d = QStringLiteral("2024-02-08T");
    seed::upload(m_agent,
        { meter(pet, "5", d + "07:10:00+09:00", { { "flag_hilo", "Lo" } }),
            meter(pet, "65535", d + "13:00:00+09:00", { { "flag_hilo", "Hi" } }),
            meter(pet, "0", d + "22:00:00+09:00", { { "flag_hilo", "Lo" } }),
            meter(pet, "150", d + "22:10:00+09:00") });
    const QJsonObject reply = cmd("getLogbook2", seed::allData(pet));
    // The name slot is only a local shorthand here. A missing block or key yields an empty text,
    // so a misspelt key fails the comparison and does not crash.
    auto slot = [&](const char *code, const char *key) { return reply.value(code).toObject().value(key).toString(); };
    // With a single reading, maximum and minimum are the same one, so both show the mark, while
    // the average beside them stays a number.
    QCOMPARE(slot("bb", "max"), QStringLiteral("Lo"));
    QCOMPARE(slot("bb", "min"), QStringLiteral("Lo"));
    QCOMPARE(slot("bb", "avg"), QStringLiteral("10"));
    QCOMPARE(slot("bl", "max"), QStringLiteral("Hi"));
    QCOMPARE(slot("bl", "min"), QStringLiteral("Hi"));
    QCOMPARE(slot("bl", "avg"), QStringLiteral("600"));
    // Each extreme shows a mark only if the reading behind it has one: the highest here is a plain
    // 150, the lowest is Lo.
    QCOMPARE(slot("nt", "max"), QStringLiteral("150"));
    QCOMPARE(slot("nt", "min"), QStringLiteral("Lo"));
    // The Lo reading enters as 10 and not as the 0 the meter sent: (10 + 150) / 2 = 80. With the
    // raw 0 it would be 75.
    QCOMPARE(slot("nt", "avg"), QStringLiteral("80"));
    QCOMPARE(slot("all", "max"), QStringLiteral("Hi"));
    QCOMPARE(slot("all", "min"), QStringLiteral("Lo"));
}

// A control solution or ketone reading belongs in the record but says nothing about the pet's
// glucose. Each command is checked for the side it falls on, in both units, with one ordinary
// reading of 100 that must be the only one to count.
void TestAgentReadings::controlAndKetoneReadings()
{
    const QString pet = newPet();
    const QString day = QStringLiteral("2024-05-06T"); // a Monday
    QCOMPARE(
        seed::upload(m_agent,
            { meter(pet, "100", day + "08:00:00+09:00"),
                meter(pet, "300", day + "08:10:00+09:00", { { "flag_cs", "cs" } }),
                meter(pet, "1.5", day + "08:20:00+09:00", { { "flag_ketone", "kt" }, { "glucose_unit", "mmol/L" } }) })
            .value("upload")
            .toObject()
            .value("added")
            .toString(),
        QStringLiteral("3"));
    // Both units are tried because conversion is where a ketone value could be spoilt: it is in
    // mmol/L already and must read 1.5 whichever glucose unit is asked for.
    for (const QString unit : { "mg/dL", "mmol/L" }) {
        const QJsonObject all = seed::allData(pet, "asc", unit);
        // Logbook, diary and export show them; the ketone value stays raw.
        QCOMPARE(seed::column(cmd("getLogbook1", all), "glucose_data").last(), QStringLiteral("1.5"));
        // The control reading does have a glucose value and keeps it. For the ketone reading the
        // field is empty, so nothing can compare it with glucose limits.
        QCOMPARE(seed::column(cmd("getLogbook1", all), "glucose_mgdl"), (QStringList { "100", "300", "" }));
        QCOMPARE(seed::readings(cmd("getGlucosedata", all)).size(), 3);
        // Graphs, statistics, averages and the summary leave them out.
        QCOMPARE(seed::readings(cmd("getTrendgraph", all)).size(), 1);
        QCOMPARE(seed::readings(cmd("getDailyglucose", all)).size(), 1);
        QCOMPARE(cmd("getLogbook2", all).value("all").toObject().value("count").toString(), QStringLiteral("1"));
        QCOMPARE(cmd("getAverageanalysis", all).value("weekly_average").toObject().value("weekly_count").toString(),
            QStringLiteral("1"));
        QCOMPARE(cmd("getPetsummary", all).value("summary").toObject().value("count").toString(), QStringLiteral("1"));
        // The logbook lists the control reading of 300, yet the highest value given beside the
        // list is 100, or 5.6 in mmol/L.
        QCOMPARE(cmd("getLogbook1", all).value("health").toObject().value("maxGlucose").toString(),
            unit == QLatin1String("mg/dL") ? QStringLiteral("100") : QStringLiteral("5.6"));
    }
}

// Values are stored in whole mg/dL but may be shown and sent back in mmol/L with one decimal. The
// rows compare sending back the shown figure, which must leave the stored one alone, with really
// changing it.
void TestAgentReadings::noDriftThroughUnits_data()
{
    QTest::addColumn<QString>("stored"); // mg/dL
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("after"); // mg/dL
    // 100 mg/dL shows as 5.6. Converting 5.6 back gives about 101, so a plain conversion on each
    // save would push the value up although nobody touched it.
    QTest::newRow("shown mmol/L sent back") << "100"
                                            << "mmol/L"
                                            << "5.6"
                                            << "100";
    // 5.7 differs from the 5.6 that was shown, so it is a real change and is converted: about
    // 102.6, stored as 103.
    QTest::newRow("mmol/L changed") << "100"
                                    << "mmol/L"
                                    << "5.7"
                                    << "103";
    // The counterpart to the row above, where conversion happens to be exact: 99 / 18 is 5.5 and
    // 5.5 times 18 is 99.
    QTest::newRow("shown 5.5 sent back") << "99"
                                         << "mmol/L"
                                         << "5.5"
                                         << "99";
    QTest::newRow("mg/dL unchanged") << "100"
                                     << "mg/dL"
                                     << "100"
                                     << "100";
    QTest::newRow("mg/dL changed") << "100"
                                   << "mg/dL"
                                   << "105"
                                   << "105";
}

// Adds a value in mg/dL, loads it in the user's unit, sends an edit in that unit, then looks at
// the stored value in mg/dL. The edit also changes the memo, so an untouched value cannot be
// mistaken for an edit that was dropped.
void TestAgentReadings::noDriftThroughUnits()
{
    QFETCH(QString, stored);
    QFETCH(QString, unit);
    QFETCH(QString, sent);
    QFETCH(QString, after);
    const QString pet = newPet();
    QCOMPARE(AgentProcess::code(cmd("addGlucose", seed::reading(pet, stored, "2024-05-03T09:00:00+09:00"))), QString());
    const QJsonObject shown = seed::readings(cmd("getLogbook1", seed::allData(pet, "des", unit))).first();
    // The edit dialog sends what it loaded with its own changes, in the user's unit.
    QJsonObject edit { { "idx", shown.value("idx") }, { "pet_idx", pet }, { "glucose_data", sent },
        { "glucose_unit", unit }, { "manual", "Y" }, { "memo", "edited" }, { "week_of_day", "" },
        { "flag_ketone", "" } };
    QCOMPARE(AgentProcess::code(cmd("setGlucose", edit)), QString());
    const QJsonObject back = seed::readings(cmd("getLogbook1", seed::allData(pet))).first();
    QCOMPARE(back.value("glucose_data").toString(), after);
    QCOMPARE(back.value("memo").toString(), QStringLiteral("edited"));
    // A mmol/L value shows back as sent.
    if (unit == QLatin1String("mmol/L"))
        QCOMPARE(seed::column(cmd("getLogbook1", seed::allData(pet, "des", unit)), "glucose_data").first(), sent);
}

// Goes through the edit rules on one pet with a meter reading and two typed by hand. The steps
// build on each other: the moved reading is later the one the third is made to copy, and the final
// checks rely on every refused edit having changed nothing.
void TestAgentReadings::setGlucoseRules()
{
    const QString pet = newPet();
    const QString other = newPet();
    QCOMPARE(seed::upload(m_agent,
                 { meter(pet, "150", "2024-05-04T07:30:00+09:00"),
                     seed::reading(pet, "120", "2024-05-04T12:30:00+09:00", { { "memo", "lunch" } }),
                     seed::reading(pet, "130", "2024-05-04T18:30:00+09:00") })
                 .value("upload")
                 .toObject()
                 .value("added")
                 .toString(),
        QStringLiteral("3"));
    // Ascending order puts the meter reading first and the two hand readings after it. The later
    // steps keep that order, since the move to 13:45 stays between 07:30 and 18:30.
    const QList<QJsonObject> list = seed::readings(cmd("getLogbook1", seed::allData(pet, "asc")));
    const QString meterIdx = list[0].value("idx").toString();
    const QString handIdx = list[1].value("idx").toString();

    // An unknown id and an empty one give the same code. The empty one must not be taken as a wish
    // to add a reading.
    QCOMPARE(AgentProcess::code(cmd("setGlucose", { { "idx", "99999" }, { "memo", "x" } })), QStringLiteral("sgl60"));
    QCOMPARE(AgentProcess::code(cmd("setGlucose", { { "idx", "" }, { "memo", "x" } })), QStringLiteral("sgl60"));
    // A meter reading: notes may change, what the meter measured may not.
    QCOMPARE(AgentProcess::code(cmd("setGlucose",
                 { { "idx", meterIdx }, { "pet_idx", pet }, { "memo", "after walk" }, { "manual", "Y" } })),
        QString());
    // One unit more than the stored 150 is already a change to what the meter measured. The whole
    // edit is refused, not just the field.
    QCOMPARE(AgentProcess::code(
                 cmd("setGlucose", { { "idx", meterIdx }, { "glucose_data", "151" }, { "glucose_unit", "mg/dL" } })),
        QStringLiteral("sgl60"));
    QCOMPARE(AgentProcess::code(
                 cmd("setGlucose", { { "idx", meterIdx }, { "time", "2024-05-04T07:40:00+09:00" }, { "dDate", "" } })),
        QStringLiteral("sgl60"));
    // Sending the measured value along is fine as long as it equals the stored one. An edit form
    // that sends all its fields can therefore still save a memo on a meter reading.
    QCOMPARE(AgentProcess::code(
                 cmd("setGlucose", { { "idx", meterIdx }, { "glucose_data", "150" }, { "glucose_unit", "mg/dL" } })),
        QString());
    // The memo set before the refused edits is still there, so those edits did not reset other
    // fields.
    QJsonObject m = seed::readings(cmd("getLogbook1", seed::allData(pet, "asc")))[0];
    QCOMPARE(m.value("memo").toString(), QStringLiteral("after walk"));
    QCOMPARE(m.value("manual").toString(), QStringLiteral("SN0042")); // the stored manual stays

    // A reading by hand moves in time: the time wins over the stale dDate sent with it,
    // and the request's pet (the current pet) never moves it elsewhere.
    const QString oldDdate = list[1].value("dDate").toString();
    // The request carries a time and a dDate that contradict each other, as happens when a form
    // changes one and sends the other as loaded.
    QCOMPARE(AgentProcess::code(cmd("setGlucose",
                 { { "idx", handIdx }, { "pet_idx", other }, { "glucose_data", "120" }, { "glucose_unit", "mg/dL" },
                     { "dDate", oldDdate }, { "time", "2024-05-04T13:45:00+09:00" }, { "manual", "N" } })),
        QString());
    const QJsonObject moved = seed::readings(cmd("getLogbook1", seed::allData(pet, "asc")))[1];
    QCOMPARE(moved.value("time").toString(), QStringLiteral("2024-05-04T13:45:00+09:00"));
    // 13:45 at +09:00 is 04:45 UTC, or 1714797900000. dDate was recomputed from the new time, so
    // the two fields agree again.
    QCOMPARE(moved.value("dDate").toString(), QStringLiteral("1714797900000"));
    // "N" was sent with the edit, but where a reading came from cannot be edited, in the same way
    // as the meter's "SN0042" above.
    QCOMPARE(moved.value("manual").toString(), QStringLiteral("Y"));
    QCOMPARE(moved.value("memo").toString(), QStringLiteral("lunch")); // not sent, not changed
    // The other pet is empty, so the pet_idx in the request neither moved the reading nor made a
    // copy of it.
    QCOMPARE(seed::readings(cmd("getLogbook1", seed::allData(other))).size(), 0);

    // Editing one reading into a copy of another is refused.
    const QString thirdIdx = seed::readings(cmd("getLogbook1", seed::allData(pet, "asc")))[2].value("idx").toString();
    // Value and time would both match the reading moved to 13:45. Duplicates are refused when
    // adding, so an edit must not be a way round that rule.
    QCOMPARE(AgentProcess::code(cmd("setGlucose",
                 { { "idx", thirdIdx }, { "glucose_data", "120" }, { "glucose_unit", "mg/dL" },
                     { "time", "2024-05-04T13:45:00+09:00" } })),
        QStringLiteral("sgl60"));
    QCOMPARE(AgentProcess::code(
                 cmd("setGlucose", { { "idx", thirdIdx }, { "glucose_data", "abc" }, { "glucose_unit", "mg/dL" } })),
        QStringLiteral("sgl60"));
    // Neither the copy nor the value that is no number was stored: the third reading still has its
    // 130.
    QCOMPARE(seed::column(cmd("getLogbook1", seed::allData(pet, "asc")), "glucose_data"),
        (QStringList { "150", "120", "130" }));
    // Asked to move it to a time the sender could not write: refused, not
    // answered as done with the old time kept.
    QCOMPARE(AgentProcess::code(cmd("setGlucose",
                 { { "idx", thirdIdx }, { "glucose_data", "131" }, { "glucose_unit", "mg/dL" }, { "time", "" },
                     { "dDate", "" } })),
        QStringLiteral("sgl60"));
    // The 131 sent in the same request was valid, but an edit is taken as a whole or not at all,
    // so the value stays at 130 along with the time.
    QCOMPARE(seed::readings(cmd("getLogbook1", seed::allData(pet, "asc")))[2].value("glucose_data").toString(),
        QStringLiteral("130"));
}

// Only readings typed by hand can be deleted. A meter reading is refused with the same code as an
// unknown id, so the code alone does not tell the two cases apart.
void TestAgentReadings::delGlucoseRules()
{
    const QString pet = newPet();
    seed::upload(m_agent,
        { meter(pet, "150", "2024-05-05T07:30:00+09:00"), seed::reading(pet, "120", "2024-05-05T12:30:00+09:00") });
    const QList<QJsonObject> list = seed::readings(cmd("getLogbook1", seed::allData(pet, "asc")));
    QCOMPARE(AgentProcess::code(cmd("delGlucose", { { "idx", "99999" } })), QStringLiteral("dgl60"));
    QCOMPARE(
        AgentProcess::code(cmd("delGlucose", { { "idx", list[0].value("idx").toString() } })), QStringLiteral("dgl60"));
    QCOMPARE(AgentProcess::code(cmd("delGlucose", { { "idx", list[1].value("idx").toString() } })), QString());
    // The meter reading is what remains, so the one successful delete removed the right record.
    QCOMPARE(seed::column(cmd("getLogbook1", seed::allData(pet)), "glucose_data"), QStringList { "150" });
}

// An edit or a delete says how it showed the reading (a second "data"
// object); it is refused, nothing of it stored, when the stored reading
// changed since, and the reply carries the reading as it is now.
void TestAgentReadings::editOfAStaleViewIsRefused_data()
{
    // Rows with deleting set run the same story through delGlucose. A delete sends no values of
    // its own, so there the shown reading is all the agent has to notice the change by.
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QJsonObject>("otherEdit"); // what another user stored meanwhile
    QTest::addColumn<QString>("unit"); // the unit the edit showed
    QTest::addColumn<bool>("refused");
    // An empty object means that nobody else edited; the test then skips that step and expects the
    // request to succeed.
    const QJsonObject none;
    const QJsonObject value { { "glucose_data", "229" }, { "glucose_unit", "mg/dL" } };
    // 219 and 220 mg/dL are both 12.2 mmol/L.
    const QJsonObject nextValue { { "glucose_data", "220" }, { "glucose_unit", "mg/dL" } };
    // A quarter of an hour after the original 08:30. The dDate is left empty, so the time text
    // alone decides.
    const QJsonObject time { { "time", "2024-05-06T08:45:00+09:00" }, { "dDate", "" } };
    QTest::newRow("unchanged") << false << none << "mg/dL" << false;
    // The shown value is a rounded 12.2 in this row. Comparing it with the stored 219 must not
    // look like a change, or no one using mmol/L could ever save.
    QTest::newRow("unchanged, shown in mmol/L") << false << none << "mmol/L" << false;
    QTest::newRow("value") << false << value << "mg/dL" << true;
    QTest::newRow("value, shown in mmol/L") << false << value << "mmol/L" << true;
    // The shown 12.2 is the same before and after the other edit, so only the mg/dL figure sent
    // along can reveal that 219 became 220.
    QTest::newRow("value, shown the same in mmol/L") << false << nextValue << "mmol/L" << true;
    // Any field may be the one that changed. The edit under test also writes the memo, so letting
    // it through would silently wipe out "by A".
    QTest::newRow("memo") << false << QJsonObject { { "memo", "by A" } } << "mg/dL" << true;
    QTest::newRow("meal") << false << QJsonObject { { "meal", "good" } } << "mg/dL" << true;
    QTest::newRow("insulin") << false << QJsonObject { { "insulin_type", "Lantus" }, { "insulin_amount", "2" } }
                             << "mg/dL" << true;
    QTest::newRow("time") << false << time << "mg/dL" << true;
    QTest::newRow("delete, unchanged, shown in mmol/L") << true << none << "mmol/L" << false;
    QTest::newRow("delete, value") << true << value << "mg/dL" << true;
    QTest::newRow("delete, value, shown in mmol/L") << true << value << "mmol/L" << true;
    QTest::newRow("delete, value, shown the same in mmol/L") << true << nextValue << "mmol/L" << true;
    QTest::newRow("delete, memo") << true << QJsonObject { { "memo", "by A" } } << "mg/dL" << true;
    QTest::newRow("delete, time") << true << time << "mg/dL" << true;
}

// Plays two users on one reading. View B is loaded first, user A's edit is stored, then B saves or
// deletes along with the view from before. What comes next depends on the row: gone, saved, or
// refused with the current reading returned.
void TestAgentReadings::editOfAStaleViewIsRefused()
{
    QFETCH(bool, deleting);
    QFETCH(QJsonObject, otherEdit);
    QFETCH(QString, unit);
    QFETCH(bool, refused);
    const QString pet = newPet();
    QCOMPARE(AgentProcess::code(
                 cmd("addGlucose", seed::reading(pet, "219", "2024-05-06T08:30:00+09:00", { { "memo", "fasted" } }))),
        QString());
    // This must be loaded before the other edit, because it is the view that goes stale.
    const QJsonObject shown = seed::readings(cmd("getLogbook1", seed::allData(pet, "asc", unit))).first();
    const QString idx = shown.value("idx").toString();
    if (!otherEdit.isEmpty()) {
        otherEdit.insert("idx", idx);
        QCOMPARE(AgentProcess::code(cmd("setGlucose", otherEdit)), QString());
    }
    // Loaded in the same unit as the view, so it can be compared whole with the reading that a
    // refusal returns. Without another edit it equals shown.
    const QJsonObject now = seed::readings(cmd("getLogbook1", seed::allData(pet, "asc", unit))).first();

    // As the edit dialog sends a memo added: every other field as it was shown.
    QJsonObject save { { "idx", idx }, { "pet_idx", pet }, { "glucose_data", shown.value("glucose_data") },
        { "glucose_unit", unit }, { "manual", "Y" }, { "memo", "by B" }, { "exercise", "" }, { "meal", "" },
        { "insulin_type", "" }, { "insulin_amount", "" }, { "flag_meal", "" }, { "flag_fasting", "" } };
    // The shown values are given with their unit, since a glucose_data of 12.2 means nothing
    // without it.
    QJsonObject asShown { { "glucose_unit", unit } };
    // The keys are copied as they were shown, including glucose_mgdl, which tells apart values
    // that look the same in mmol/L. A key missing from the list could not be used to detect a
    // change in it.
    for (const char *key : { "glucose_data", "glucose_mgdl", "time", "dDate", "manual", "memo", "exercise", "meal",
             "insulin_type", "insulin_amount", "flag_meal", "flag_fasting", "flag_ketone" })
        asShown.insert(QLatin1String(key), shown.value(QLatin1String(key)));
    // Only the first object is replaced. The view still goes along as the second, so a delete is
    // checked in the same way as an edit.
    if (deleting)
        save = QJsonObject { { "idx", idx } };
    // cmd() wraps one parameter object, so the request is put together here with both in "data":
    // first what to do, then how the reading was shown.
    const QJsonObject reply = m_agent.command(QJsonObject { { "ver", "1.0" },
        { "cmd", deleting ? "delGlucose" : "setGlucose" }, { "data", QJsonArray { save, asShown } } });

    const QList<QJsonObject> left = seed::readings(cmd("getLogbook1", seed::allData(pet, "asc", unit)));
    // After an accepted delete the list is empty, so this case has to leave before first() is
    // called below.
    if (deleting && !refused) {
        QCOMPARE(AgentProcess::code(reply), QString());
        QVERIFY(left.isEmpty());
        return;
    }
    QCOMPARE(left.size(), 1);
    const QJsonObject after = left.first();
    if (!refused) {
        QCOMPARE(AgentProcess::code(reply), QString());
        QCOMPARE(after.value("memo").toString(), QStringLiteral("by B"));
        // The value was sent back as shown, in mmol/L in one of the rows, and must not have
        // drifted while the memo was saved.
        QCOMPARE(after.value("glucose_data"), shown.value("glucose_data"));
        return;
    }
    QCOMPARE(AgentProcess::code(reply), QLatin1String(deleting ? "dgl60" : "sgl60"));
    QCOMPARE(reply.value("return").toObject().value("reason").toString(), QStringLiteral("reading changed"));
    // The reply holds the reading complete and in the unit that was asked for, so the sender can
    // show what changed without another request.
    QCOMPARE(reply.value("glucose").toObject(), now);
    // The stored reading still equals the one read before the request, so neither "by B" nor any
    // other part of the refused edit got in.
    QCOMPARE(after, now);
}

// A record another user removed is named as such beside the usual code.
void TestAgentReadings::removedRecordsAreNamed()
{
    const QString pet = newPet();
    QCOMPARE(AgentProcess::code(cmd("addGlucose", seed::reading(pet, "120", "2024-05-07T12:30:00+09:00"))), QString());
    const QString idx = seed::readings(cmd("getLogbook1", seed::allData(pet))).first().value("idx").toString();
    QCOMPARE(AgentProcess::code(cmd("delGlucose", { { "idx", idx } })), QString());
    // Gives an empty text when the reply has no reason, which lets the same helper check that none
    // was named.
    auto reason = [](const QJsonObject &reply) { return reply.value("return").toObject().value("reason").toString(); };
    // The id was valid a moment ago, so this is what a second user meets when saving an edit
    // dialog left open during the delete.
    QJsonObject reply = cmd("setGlucose", { { "idx", idx }, { "memo", "x" } });
    QCOMPARE(AgentProcess::code(reply), QStringLiteral("sgl60"));
    QCOMPARE(reason(reply), QStringLiteral("reading removed"));
    reply = cmd("delGlucose", { { "idx", idx } });
    QCOMPARE(AgentProcess::code(reply), QStringLiteral("dgl60"));
    QCOMPARE(reason(reply), QStringLiteral("reading removed"));
    // Refusals of what the request itself holds name no removal.
    QCOMPARE(reason(cmd("setGlucose", { { "idx", "" }, { "memo", "x" } })), QString());
    QCOMPARE(reason(cmd("addGlucose", seed::reading("", "120", "2024-05-07T12:30:00+09:00"))), QString());

    // Removes the pet itself. Its id is still well formed, and that is what separates the next
    // cases from the empty and malformed ids.
    QCOMPARE(AgentProcess::code(cmd("delPets", { { "pet_idx", pet } })), QString());
    reply = cmd("addGlucose", seed::reading(pet, "120", "2024-05-07T12:30:00+09:00"));
    QCOMPARE(AgentProcess::code(reply), QStringLiteral("re003"));
    QCOMPARE(reason(reply), QStringLiteral("pet removed"));
    // An import's batch for it too, each reading refused for its pet.
    reply = m_agent.command(QJsonObject { { "ver", "1.0" }, { "cmd", "uploadData" },
        { "data", QJsonArray { seed::reading(pet, "120", "2024-05-07T12:30:00+09:00") } } });
    // Every reading in this batch fails on its pet, so the request as a whole gets a code. A batch
    // in which others are stored succeeds, as uploadCounts shows.
    QCOMPARE(AgentProcess::code(reply), QStringLiteral("re003"));
    QCOMPARE(reason(reply), QStringLiteral("pet removed"));
    QCOMPARE(
        reply.value("upload").toObject().value("rejections").toObject().value("0").toString(), QStringLiteral("pet"));
    // A pet id that is no id at all names no removal.
    reply = m_agent.command(QJsonObject { { "ver", "1.0" }, { "cmd", "uploadData" },
        { "data", QJsonArray { seed::reading("x", "120", "2024-05-07T12:30:00+09:00") } } });
    QCOMPARE(AgentProcess::code(reply), QStringLiteral("re003"));
    QCOMPARE(reason(reply), QString());
}

// Sends one mixed batch and follows each reading into the counts: added, duplicates and rejected
// together always make up received. Then come the same batch again, batches with nothing usable,
// and one of real download size.
void TestAgentReadings::uploadCounts()
{
    const QString pet = newPet();
    const QString other = newPet();
    const qint64 ms = localMs(QDate(2024, 8, 1), QTime(6, 0));
    // Places 0, 1 and 7 are stored, 2 repeats 0, and 3 to 6 are refused: 3 + 1 + 4 = 8. The batch
    // mixes two pets, so the pet is looked up for each reading and not once per request.
    const QJsonArray batch {
        meter(pet, "101", "2024-05-07T08:00:00+09:00", { { "breed", "11" }, { "flag_ext", "x1" }, { "cloud", "N" } }),
        meter(other, "102", "2024-05-07T08:05:00+09:00"),
        meter(pet, "101", "2024-05-07T08:00:00.400+09:00"), // same second, same value: a duplicate
        meter("99999", "103", "2024-05-07T08:10:00+09:00"), meter("", "104", "2024-05-07T08:15:00+09:00"),
        meter(pet, "105", "half past eight"), meter(pet, "Hi", "2024-05-07T08:25:00+09:00"),
        QJsonObject {
            { "pet_idx", pet }, { "glucose_data", "107" }, { "dDate", QString::number(ms) } }, // most keys missing
    };
    const QJsonObject first = seed::upload(m_agent, batch);
    // Four of eight were refused, yet there is no code, because some could be stored.
    QCOMPARE(AgentProcess::code(first), QString());
    const QJsonObject counts = first.value("upload").toObject();
    QCOMPARE(counts.value("received").toString(), QStringLiteral("8"));
    QCOMPARE(counts.value("added").toString(), QStringLiteral("3"));
    QCOMPARE(counts.value("duplicates").toString(), QStringLiteral("1"));
    QCOMPARE(counts.value("rejected").toString(), QStringLiteral("4"));
    // Each refused reading by its place in the batch, with the reason.
    QCOMPARE(counts.value("rejections").toObject(),
        (QJsonObject { { "3", "pet" }, { "4", "pet" }, { "5", "time" }, { "6", "value" } }));
    // A second download of the same readings adds nothing.
    const QJsonObject second = seed::upload(m_agent, batch).value("upload").toObject();
    QCOMPARE(second.value("added").toString(), QStringLiteral("0"));
    // The three stored before plus the one that was a duplicate the first time. The refused ones
    // are refused again and never turn into duplicates.
    QCOMPARE(second.value("duplicates").toString(), QStringLiteral("4"));

    const QList<QJsonObject> stored = seed::readings(cmd("getGlucosedata", seed::allData(pet, "asc")));
    // Of the three stored, 102 went to the other pet, which leaves 101 and 107 here.
    QCOMPARE(stored.size(), 2);
    // Fields the agent does not need for its own work still come back in the export as they were
    // sent.
    QCOMPARE(stored[0].value("breed").toString(), QStringLiteral("11"));
    QCOMPARE(stored[0].value("flag_ext").toString(), QStringLiteral("x1"));
    QCOMPARE(stored[0].value("cloud").toString(), QStringLiteral("N"));
    // This reading came with a dDate only, so its time text was written by the agent, in local
    // time with the offset of that August day.
    QCOMPARE(stored[1].value("time").toString(), localIso(QDate(2024, 8, 1), QTime(6, 0)));
    // A key missing from the upload reads back as empty text. It is not filled in with "Y" as
    // addGlucose does.
    QCOMPARE(stored[1].value("manual").toString(), QString());

    // Its one reading has no pet, so nothing in the batch could be stored and the request itself
    // is answered with a code.
    QCOMPARE(
        AgentProcess::code(seed::upload(m_agent, { meter("", "1", "2024-05-07T08:00:00Z") })), QStringLiteral("re003"));
    // Nothing sent is not an error: the counts still come, with zero received.
    const QJsonObject empty = seed::upload(m_agent, {});
    QCOMPARE(AgentProcess::code(empty), QString());
    QCOMPARE(empty.value("upload").toObject().value("received").toString(), QStringLiteral("0"));

    // A download-sized batch in one request.
    QJsonArray many;
    // Ten readings a day at 08:00 to 17:00 over 300 days. No two share a time, so none can be
    // dropped as a duplicate and the count must be the full 3000. The hours also keep clear of the
    // night hours in which clocks are usually changed.
    for (int i = 0; i < 3000; ++i)
        many.append(meter(
            pet, QString::number(50 + i % 300), localIso(QDate(2023, 1, 1).addDays(i / 10), QTime(i % 10 + 8, 0))));
    QCOMPARE(seed::upload(m_agent, many).value("upload").toObject().value("added").toString(), QStringLiteral("3000"));
}

// Text must survive the way in and out unchanged, both from Qt's own JSON writer and from a body
// written by hand with forms that Qt would not produce. The same body shows which kinds of
// malformed entry are refused singly, and a last one what refuses the whole request.
void TestAgentReadings::uploadText()
{
    const QString pet = newPet();
    // Holds the characters JSON has to escape, two-byte and three-byte letters, and one sign
    // outside the basic plane that needs a surrogate pair. The tab at the end shows that the text
    // is not trimmed.
    const QString memo = QStringLiteral("line 1\nline 2 \"quoted\" back\\slash \u00e9 \ud55c \U0001F600 tab\t");
    QCOMPARE(seed::upload(m_agent, { seed::reading(pet, "100", "2024-06-01T08:00:00+09:00", { { "memo", memo } }) })
                 .value("upload")
                 .toObject()
                 .value("added")
                 .toString(),
        QStringLiteral("1"));
    // Escapes as other writers send them: \u sequences, a surrogate pair, "\/".
    // Of a repeated key the last counts, as in a parsed document. Every value
    // is text: a nested value, a number or null makes the reading unusable.
    const QByteArray body = "{\"ver\":\"1.0\",\"cmd\":\"uploadData\",\"data\":["
                            "{\"pet_idx\":\""
        + pet.toUtf8()
        + "\",\"glucose_data\":\"55\",\"glucose_data\":\"101\",\"time\":\"2024-06-01T09:00:00+09:00\","
          "\"memo\":\"caf\\u00e9 \\ud83d\\ude00 a\\/b\",\"exercise\":\"\",\"manual\":\"Y\"},"
          "{\"pet_idx\":\""
        + pet.toUtf8()
        + "\",\"glucose_data\":\"102\",\"time\":\"2024-06-01T10:00:00+09:00\","
          "\"memo\":{\"nested\":[1,2]}},"
          "{\"pet_idx\":\""
        + pet.toUtf8()
        + "\",\"glucose_data\":104,\"time\":\"2024-06-01T12:00:00+09:00\"},"
          "{\"pet_idx\":\""
        + pet.toUtf8()
        + "\",\"glucose_data\":\"105\",\"time\":\"2024-06-01T13:00:00+09:00\",\"exercise\":null},"
          "\"not a reading\"]}";
    // Posted as raw bytes, since passing it through QJsonObject would merge the repeated key and
    // rewrite the escapes before the agent saw them.
    const AgentProcess::RawReply r = m_agent.post(body);
    const QJsonObject counts = QJsonDocument::fromJson(r.body).object().value("upload").toObject();
    QCOMPARE(counts.value("added").toString(), QStringLiteral("1"));
    QCOMPARE(counts.value("rejected").toString(), QStringLiteral("4"));
    // In order: a nested memo, a number as value, a null, and an entry that is no object. Each is
    // refused by itself, and the good reading at place 0 is still stored.
    QCOMPARE(counts.value("rejections").toObject(),
        (QJsonObject { { "1", "form" }, { "2", "form" }, { "3", "form" }, { "4", "form" } }));
    const QList<QJsonObject> list = seed::readings(cmd("getLogbook1", seed::allData(pet, "asc")));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].value("memo").toString(), memo);
    QCOMPARE(list[1].value("memo").toString(), QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x98\x80 a/b"));
    // 101 is the second of the two glucose_data keys; 55 came first and was overridden.
    QCOMPARE(list[1].value("glucose_data").toString(), QStringLiteral("101"));

    // A batch that is not valid JSON stores nothing.
    const QByteArray broken = "{\"ver\":\"1.0\",\"cmd\":\"uploadData\",\"data\":[{\"pet_idx\":\"" + pet.toUtf8()
        + "\",\"glucose_data\":\"103\",\"time\":\"2024-06-01T11:00:00Z\"},{\"memo\":\"\\x\"}]}";
    // "\x" is no JSON escape. It stands in the second entry, so the first, which is complete and
    // valid, must not have been stored by the time the fault is found.
    QCOMPARE(AgentProcess::code(QJsonDocument::fromJson(m_agent.post(broken).body).object()), QStringLiteral("re003"));
    QCOMPARE(seed::readings(cmd("getLogbook1", seed::allData(pet))).size(), 2);
}

// A period includes its start and excludes its end. Readings one second either side of both
// bounds, and exactly on them, check this for four commands, along with the bounds echoed in the
// reply.
void TestAgentReadings::periodBounds()
{
    const QString pet = newPet();
    const QDate d(2024, 3, 9); // the weekend New York moves its clocks
    // Two calendar days, not 48 hours: in New York they last 47, as an hour is skipped on 10
    // March. Adding milliseconds to from would miss the second midnight there.
    const qint64 from = localMs(d), to = localMs(d.addDays(2));
    QJsonArray batch;
    // The first lies just before the period and the last exactly on its end, so both stay out; the
    // two between are the first and the last second inside.
    for (qint64 ms : { from - 1000, from, to - 1000, to })
        batch.append(QJsonObject {
            { "pet_idx", pet }, { "glucose_data", "100" }, { "dDate", QString::number(ms) }, { "manual", "Y" } });
    QCOMPARE(seed::upload(m_agent, batch).value("upload").toObject().value("added").toString(), QStringLiteral("4"));
    const QJsonObject q = seed::period(pet, localIso(d), localIso(d.addDays(2)));
    for (const char *command : { "getLogbook1", "getTrendgraph", "getDailyglucose", "getGlucosedata" }) {
        const QJsonObject reply = cmd(command, q);
        QCOMPARE(seed::column(reply, "dDate"), (QStringList { QString::number(from), QString::number(to - 1000) }));
        const QJsonObject period = reply.value("period").toObject();
        QCOMPARE(period.value("from_time").toString(), localIso(d));
        // The end asked for is midnight and is not part of the period, so the reply names the last
        // full second that is: 23:59:59 of the day before. to_dDate gives that same second.
        QCOMPARE(period.value("to_time").toString(), localIso(d.addDays(1), QTime(23, 59, 59)));
        QCOMPARE(period.value("from_dDate").toString(), QString::number(from));
        QCOMPARE(period.value("to_dDate").toString(), QString::number(to - 1000));
    }
    // The curved graph asks with times of day, to the millisecond.
    const QDateTime justAfter = QDateTime::fromMSecsSinceEpoch(from + 1, Qt::LocalTime);
    // The period is one millisecond long and the reading at from lies in it. The text has to be
    // written with milliseconds: in plain ISODate both bounds would read the same and the period
    // would be empty.
    const QJsonObject ms = cmd("getTrendgraph",
        seed::period(
            pet, localIso(d), justAfter.toOffsetFromUtc(justAfter.offsetFromUtc()).toString(Qt::ISODateWithMs)));
    QCOMPARE(seed::column(ms, "dDate"), QStringList { QString::number(from) });
    // A period without readings still echoes its bounds.
    const QJsonObject none
        = cmd("getTrendgraph", seed::period(pet, localIso(QDate(2020, 1, 1)), localIso(QDate(2020, 1, 2))));
    QCOMPARE(AgentProcess::code(none), QStringLiteral("gtg60"));
    QCOMPARE(none.value("period").toObject().value("from_time").toString(), localIso(QDate(2020, 1, 1)));
    // A bound that cannot be read is a faulty request with its own code, not a period that happens
    // to hold no readings.
    QCOMPARE(
        AgentProcess::code(cmd("getTrendgraph", seed::period(pet, "2020-01-01", "never"))), QStringLiteral("re003"));
}

// Checks the summary's window of whole local days, which ends with the day before to_date. It also
// checks what the summary says for a pet without readings.
void TestAgentReadings::calendarDaysWindow()
{
    const QString pet = newPet();
    // Read once and used for every bound, so the readings and the queries agree on which day is
    // today.
    const QDate today = QDate::currentDate();
    // Today and the 13 days before it make 14. Going back by dates and not by 14 times 24 hours
    // keeps the start at midnight even if the clocks changed in between.
    const qint64 start = localMs(today.addDays(-13));
    QJsonArray batch;
    // The reading one millisecond before the window has the value 300, so letting it in would show
    // twice: in a count of 3 and in an average of 167 in place of 100.
    for (qint64 ms : { start - 1, start, localMs(today, QTime(12, 0)) })
        batch.append(QJsonObject { { "pet_idx", pet }, { "glucose_data", ms == start - 1 ? "300" : "100" },
            { "dDate", QString::number(ms) }, { "manual", "Y" } });
    seed::upload(m_agent, batch);
    // The home screen: the 14 calendar days up to the end of today.
    const QJsonObject reply = cmd("getPetsummary",
        { { "pet_idx", pet }, { "glucose_unit", "mg/dL" }, { "to_date", localIso(today.addDays(1)) },
            { "days", "14" } });
    QCOMPARE(AgentProcess::code(reply), QString());
    const QJsonObject summary = reply.value("summary").toObject();
    QCOMPARE(summary.value("count").toString(), QStringLiteral("2"));
    QCOMPARE(summary.value("avg").toString(), QStringLiteral("100"));
    QCOMPARE(summary.value("avg_mgdl").toString(), QStringLiteral("100"));
    QCOMPARE(summary.value("glucose_unit").toString(), QStringLiteral("mg/dL"));
    QCOMPARE(reply.value("health").toObject().value("begin_propose").toString(), QStringLiteral("80"));
    // The start was not sent; the agent worked it out from to_date and days, and it must land on
    // the same local midnight.
    QCOMPARE(reply.value("period").toObject().value("from_dDate").toString(), QString::number(start));
    // In mmol/L the average is also given in mg/dL, the unit the ring compares in.
    const QJsonObject mmol = cmd("getPetsummary",
        { { "pet_idx", pet }, { "glucose_unit", "mmol/L" }, { "to_date", localIso(today.addDays(1)) },
            { "days", "14" } });
    // 5.6 converted back would give about 101, so avg_mgdl has to come from the average before it
    // was rounded for display.
    QCOMPARE(mmol.value("summary").toObject().value("avg").toString(), QStringLiteral("5.6"));
    QCOMPARE(mmol.value("summary").toObject().value("avg_mgdl").toString(), QStringLiteral("100"));
    QCOMPARE(mmol.value("health").toObject().value("begin_propose_mgdl").toString(), QStringLiteral("80"));

    const QJsonObject empty = cmd("getPetsummary",
        { { "pet_idx", newPet() }, { "glucose_unit", "mmol/L" }, { "to_date", localIso(today.addDays(1)) },
            { "days", "14" } });
    // Having no readings is a normal answer for this command and gives no code. The average shows
    // as "---", which differs from the "-" that getLogbook2 uses for an empty slot.
    QCOMPARE(AgentProcess::code(empty), QString());
    QCOMPARE(empty.value("summary").toObject().value("avg").toString(), QStringLiteral("---"));
    QCOMPARE(empty.value("summary").toObject().value("avg_mgdl").toString(), QStringLiteral("---"));
    QCOMPARE(empty.value("summary").toObject().value("count").toString(), QStringLiteral("0"));
    // The limits come along even without readings: 240 mg/dL is 13.3 mmol/L.
    QCOMPARE(empty.value("health").toObject().value("hyperglycemia").toString(), QStringLiteral("13.3"));
}

// Asked for all data, a reply names as its period the span from the first stored reading to the
// last.
void TestAgentReadings::allDataPeriod()
{
    const QString pet = newPet();
    // Uploaded out of order, with a control reading as the latest. Graphs and averages leave that
    // one out, so a span taken from the readings they use would end a day too early.
    seed::upload(m_agent,
        { seed::reading(pet, "100", "2024-02-01T08:00:00+09:00"),
            meter(pet, "200", "2024-02-03T09:00:00+09:00", { { "flag_cs", "cs" } }),
            seed::reading(pet, "150", "2024-02-02T08:00:00+09:00") });
    // The same span for every command, control readings included.
    for (const char *command :
        { "getLogbook1", "getLogbook2", "getTrendgraph", "getDailyglucose", "getAverageanalysis" }) {
        const QJsonObject period = cmd(command, seed::allData(pet)).value("period").toObject();
        // The bounds repeat the time text of the readings themselves, offset included, so these
        // values are the same in each zone the test runs in.
        QCOMPARE(period.value("from_time").toString(), QStringLiteral("2024-02-01T08:00:00+09:00"));
        QCOMPARE(period.value("to_time").toString(), QStringLiteral("2024-02-03T09:00:00+09:00"));
        QCOMPARE(period.value("from_dDate").toString(), QStringLiteral("1706742000000"));
        QCOMPARE(period.value("to_dDate").toString(), QStringLiteral("1706918400000"));
    }
}

// Two readings may share a second if their values differ. Their order must then still be fixed,
// and descending must be the exact reverse of ascending, ties included, or entries would change
// places when the view is turned round.
void TestAgentReadings::orderWithTies()
{
    const QString pet = newPet();
    seed::upload(m_agent,
        { seed::reading(pet, "100", "2024-02-05T08:00:00+09:00"),
            seed::reading(pet, "110", "2024-02-05T08:00:00+09:00"),
            seed::reading(pet, "90", "2024-02-04T08:00:00+09:00") });
    const QStringList asc = seed::column(cmd("getLogbook1", seed::allData(pet, "asc")), "glucose_data");
    QCOMPARE(asc, (QStringList { "90", "100", "110" }));
    QCOMPARE(seed::column(cmd("getLogbook1", seed::allData(pet, "des")), "glucose_data"),
        (QStringList { "110", "100", "90" }));
    // Each command's own order when none is given: the logbook newest first, graphs oldest first.
    QJsonObject noOrder = seed::allData(pet);
    // seed::allData names an order, so it has to be taken out to reach each command's default.
    noOrder.remove("order");
    QCOMPARE(seed::column(cmd("getLogbook1", noOrder), "glucose_data").first(), QStringLiteral("110"));
    QCOMPARE(seed::column(cmd("getTrendgraph", noOrder), "glucose_data").first(), QStringLiteral("90"));
    // An order that is not known is refused; it does not fall back to the default.
    QCOMPARE(
        AgentProcess::code(cmd("getLogbook1", { { "pet_idx", pet }, { "order", "newest" } })), QStringLiteral("re003"));
}

// Works through one slot with four readings, two with a single reading that lies exactly on a
// limit, and one that is empty, so that every figure can be checked by hand.
void TestAgentReadings::slotStatistics()
{
    const QString pet = newPet();
    const QString d = QStringLiteral("2024-02-07T");
    seed::upload(m_agent,
        { seed::reading(pet, "80", d + "07:10:00+09:00"), seed::reading(pet, "100", d + "07:20:00+09:00"),
            seed::reading(pet, "120", d + "07:30:00+09:00"), seed::reading(pet, "140", d + "07:40:00+09:00"),
            seed::reading(pet, "70", d + "13:00:00+09:00"), seed::reading(pet, "240", d + "22:00:00+09:00") });
    const QJsonObject reply = cmd("getLogbook2", seed::allData(pet));
    QCOMPARE(AgentProcess::code(reply), QString());
    // 80, 100, 120 and 140 add up to 440, so the average is 110. With an even count the median is
    // the mean of the two in the middle, (100 + 120) / 2, also 110.
    const QJsonObject bb = reply.value("bb").toObject();
    QCOMPARE(bb.value("count").toString(), QStringLiteral("4"));
    QCOMPARE(bb.value("avg").toString(), QStringLiteral("110"));
    QCOMPARE(bb.value("median").toString(), QStringLiteral("110"));
    // The squared distances from 110 are 900, 100, 100 and 900. Divided by 3 the root is 25.8,
    // shown as 26; dividing by 4 would give 22, so this figure tells the two formulas apart.
    QCOMPARE(bb.value("stddev").toString(), QStringLiteral("26")); // sample: sqrt(2000/3)
    QCOMPARE(bb.value("min").toString(), QStringLiteral("80"));
    QCOMPARE(bb.value("max").toString(), QStringLiteral("140"));
    QCOMPARE(bb.value("above").toString(), QStringLiteral("0"));
    QCOMPARE(bb.value("below").toString(), QStringLiteral("0"));
    const QJsonObject bl = reply.value("bl").toObject();
    QCOMPARE(bl.value("below").toString(), QStringLiteral("1")); // at the low limit counts
    // With one reading the sample formula would divide by zero, so this case has to give 0 by a
    // rule of its own.
    QCOMPARE(bl.value("stddev").toString(), QStringLiteral("0"));
    QCOMPARE(reply.value("nt").toObject().value("above").toString(), QStringLiteral("1")); // at the high limit counts
    // An empty slot still gets a full block: counts are 0, and figures that do not exist without
    // readings are "-", so that no one takes a 0 for a measured value.
    const QJsonObject bd = reply.value("bd").toObject();
    for (const char *key : { "count", "above", "below" })
        QCOMPARE(bd.value(key).toString(), QStringLiteral("0"));
    for (const char *key : { "avg", "max", "min", "stddev", "median" })
        QCOMPARE(bd.value(key).toString(), QStringLiteral("-"));
    QCOMPARE(reply.value("all").toObject().value("count").toString(), QStringLiteral("6"));
    // Converted from the mg/dL results: 110 / 18 is 6.11 and 80 / 18 is 4.44, each shown with one
    // decimal.
    const QJsonObject mmol = cmd("getLogbook2", seed::allData(pet, "des", "mmol/L")).value("bb").toObject();
    QCOMPARE(mmol.value("avg").toString(), QStringLiteral("6.1"));
    QCOMPARE(mmol.value("min").toString(), QStringLiteral("4.4"));
}

// Averages by hour, once over all days and once for each day. The readings share hour 7 on two
// days, with a different number on each, so the two kinds of average cannot be mistaken for each
// other.
void TestAgentReadings::hourlyAverages()
{
    const QString pet = newPet();
    seed::upload(m_agent,
        { seed::reading(pet, "100", "2024-02-10T07:05:00+09:00"),
            seed::reading(pet, "121", "2024-02-10T07:55:00+09:00"),
            seed::reading(pet, "140", "2024-02-11T07:30:00+09:00"),
            seed::reading(pet, "60", "2024-02-11T19:30:00+09:00") });
    const QJsonObject reply = cmd("getDailyglucose", seed::allData(pet, "des"));
    QCOMPARE(AgentProcess::code(reply), QString());
    const QJsonObject allday = reply.value("allday").toObject();
    // One key for each hour of the day, present even when the hour has no readings; its value is
    // then empty.
    QCOMPARE(allday.size(), 24);
    // The average runs over the readings, not over the days' averages: 361 / 3 is 120.3, while the
    // mean of 110.5 and 140 would show as 125.
    QCOMPARE(allday.value("avg7").toString(), QStringLiteral("120")); // 361 / 3
    QCOMPARE(allday.value("avg19").toString(), QStringLiteral("60"));
    QCOMPARE(allday.value("avg8").toString(), QString());
    QCOMPARE(reply.value("day").toObject().value("count").toString(), QStringLiteral("2"));
    // Days ascend whatever the readings' order.
    QCOMPARE(reply.value("day0").toObject().value("date").toString(), QStringLiteral("2024-02-10"));
    // Halves round up: (100 + 121) / 2 is 110.5 and shows as 111.
    QCOMPARE(reply.value("day0").toObject().value("avg7").toString(), QStringLiteral("111")); // 110.5
    QCOMPARE(reply.value("day0").toObject().value("avg19").toString(), QString());
    QCOMPARE(reply.value("day1").toObject().value("avg19").toString(), QStringLiteral("60"));
}

// Averages by weekday over readings taken before a meal. A reading marked as after a meal is left
// out, and so is one from the evening; readings from different weeks fall together on their
// weekday.
void TestAgentReadings::weekdayAverages()
{
    const QString pet = newPet();
    seed::upload(m_agent,
        {
            seed::reading(pet, "100", "2024-02-12T07:30:00+09:00"), // Monday morning
            seed::reading(pet, "120", "2024-02-12T12:30:00+09:00", { { "flag_meal", "af" } }), // after a meal
            seed::reading(pet, "200", "2024-02-12T21:30:00+09:00"), // evening: not pre-meal
            seed::reading(pet, "150", "2024-02-14T18:30:00+09:00"), // Wednesday afternoon
            seed::reading(pet, "110", "2024-02-19T13:30:00+09:00", { { "flag_meal", "bf" } }), // next Monday, daytime
        });
    const QJsonObject w = cmd("getAverageanalysis", seed::allData(pet)).value("weekly_average").toObject();
    // The two Mondays together: (100 + 110) / 2 = 105. Had the 120 or the 200 been let in, both
    // this and the count of 2 would change.
    QCOMPARE(w.value("mon_before").toString(), QStringLiteral("105"));
    QCOMPARE(w.value("mon_before_count").toString(), QStringLiteral("2"));
    QCOMPARE(w.value("wed_before").toString(), QStringLiteral("150"));
    QCOMPARE(w.value("wed_before_count").toString(), QStringLiteral("1"));
    // A weekday without readings has an empty average and a count of "0", so the two fields differ
    // in how they say nothing.
    QCOMPARE(w.value("sun_before").toString(), QString());
    QCOMPARE(w.value("sun_before_count").toString(), QStringLiteral("0"));
    // The readings behind the averages, 100, 110 and 150, not the five that were stored. The 200
    // left out here still counts for the highest value checked next.
    QCOMPARE(w.value("weekly_count").toString(), QStringLiteral("3"));
    // Extremes come also where the reply carries no readings.
    QCOMPARE(cmd("getAverageanalysis", seed::allData(pet)).value("health").toObject().value("maxGlucose").toString(),
        QStringLiteral("200"));
}

// Tells apart two kinds of emptiness: no pet chosen, which is answered quietly, and a pet that has
// no readings, which most commands report with a code. In both cases the blocks around the missing
// readings must be there.
void TestAgentReadings::noPetNoReadings()
{
    // No pet yet (a fresh install): empty answers, no code, so no balloon.
    const QStringList commands { "getLogbook1", "getLogbook2", "getTrendgraph", "getDailyglucose", "getAverageanalysis",
        "getPetsummary", "getGlucosedata" };
    for (const QString &command : commands) {
        const QJsonObject reply = cmd(command, seed::allData(""));
        QCOMPARE(AgentProcess::code(reply), QString());
        QCOMPARE(reply.value("period").toObject().value("from_time").toString(), QString());
        // Without a pet the unit and limits still have to come from somewhere, so views can be
        // drawn before the first pet is added.
        QCOMPARE(reply.value("health").toObject().value("glucose_unit").toString(), QStringLiteral("mg/dL"));
    }
    // A pet without readings: each command's own code, with the blocks the views read.
    const QString pet = newPet();
    // Matched to commands by position, so the two lists must be kept in the same order. The last
    // two stand for getPetsummary and getGlucosedata, which do not treat an empty result as an
    // error.
    const QStringList codes { "glb60", "glb80", "gtg60", "gdg60", "gaa60", "", "" };
    for (int i = 0; i < commands.size(); ++i) {
        const QJsonObject reply = cmd(commands[i], seed::allData(pet));
        QCOMPARE(AgentProcess::code(reply), codes[i]);
        // There is no lowest reading to report, so the field is empty, while the limits beside it
        // are filled as usual.
        QCOMPARE(reply.value("health").toObject().value("minGlucose").toString(), QString());
        QCOMPARE(reply.value("health").toObject().value("lowGlucose").toString(), QStringLiteral("80"));
    }
    QCOMPARE(cmd("getGlucosedata", seed::allData(pet)).value("glucose").toObject().value("count").toString(),
        QStringLiteral("0"));
}

// Clients read every field as text, and toString() on a JSON number gives an empty text without
// complaint. A value that slipped out as a number would therefore look missing rather than fail.
void TestAgentReadings::everyValueIsText()
{
    const QString pet = newPet();
    seed::upload(m_agent,
        { meter(pet, "100", "2024-02-20T07:30:00+09:00"), seed::reading(pet, "150", "2024-02-21T12:30:00+09:00") });
    for (const char *command : { "getLogbook1", "getLogbook2", "getTrendgraph", "getDailyglucose", "getAverageanalysis",
             "getPetsummary", "getGlucosedata" }) {
        // Both ways of asking, as the period block is made up differently for each. The dates
        // cover both readings, so replies with readings are checked and not just empty ones.
        for (const QJsonObject &q :
            { seed::allData(pet), seed::period(pet, localIso(QDate(2024, 2, 1)), localIso(QDate(2024, 3, 1))) }) {
            const QJsonObject reply = cmd(command, q);
            QString where;
            // where is filled by the check and joined to the command's name, so a failure says
            // which field of which reply it was.
            QVERIFY2(seed::allStrings(reply, &where), qPrintable(QString::fromLatin1(command) + where));
        }
    }
    // Every reading carries the 19 keys and its value in mg/dL; the export the
    // 19 and three more.
    const QJsonObject first = seed::readings(cmd("getLogbook1", seed::allData(pet))).first();
    // Counting the keys catches a field added or dropped by accident, which checks of single
    // values would not notice.
    QCOMPARE(first.size(), 20);
    QVERIFY(first.contains("glucose_mgdl"));
    QCOMPARE(seed::readings(cmd("getGlucosedata", seed::allData(pet))).first().size(), 22);
}

// Megabytes of request and reply text, one after another and at once: every
// reply is whole JSON of its own, whatever a larger one before it held.
void TestAgentReadings::largeRequestsAndReplies()
{
    // A pet of its own with 6000 readings and nothing else, so the exact counts and the byte
    // comparisons below hold.
    const QString pet = newPet();
    // Padding: 6000 memos of 120 characters are 720,000 bytes by themselves, and the other fields
    // take the texts past a megabyte.
    const QString memo = QString(120, QLatin1Char('m'));
    QJsonArray batch;
    const QDateTime start(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);
    // Half an hour apart and counted in UTC, so no clock change can make two of them meet or leave
    // a gap; together they cover 125 days.
    for (int i = 0; i < 6000; ++i)
        batch.append(meter(pet, QString::number(60 + i % 300), start.addSecs(qint64(i) * 1800).toString(Qt::ISODate),
            { { "memo", memo } }));
    const QByteArray upload
        = QJsonDocument(QJsonObject { { "ver", "1.0" }, { "cmd", "uploadData" }, { "data", batch } }).toJson();
    // Guards the test itself: if the readings were made smaller, it would still pass below this
    // size without trying what it is for.
    QVERIFY(upload.size() > (1 << 20));
    auto uploadCounts
        = [&](const QByteArray &body) { return QJsonDocument::fromJson(body).object().value("upload").toObject(); };
    QCOMPARE(uploadCounts(m_agent.post(upload).body).value("added").toString(), QStringLiteral("6000"));

    auto request = [&](const char *name, const QJsonObject &params) {
        return QJsonDocument(QJsonObject { { "ver", "1.0" }, { "cmd", name }, { "data", QJsonArray { params } } })
            .toJson(QJsonDocument::Compact);
    };
    // fromJson also reports an error for anything after the closing brace, so a reply that still
    // had the tail of an earlier, longer one behind it would fail here.
    auto whole = [](const QByteArray &body) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        return error.error == QJsonParseError::NoError && doc.isObject();
    };
    const QByteArray logbook = request("getLogbook1", seed::allData(pet, "des"));
    // Kept as the reference. The stored data does not change from here on, so the same request
    // must give these same bytes each time.
    const QByteArray first = m_agent.post(logbook).body;
    QVERIFY(first.size() > (1 << 20));
    QVERIFY(whole(first));
    QCOMPARE(seed::readings(QJsonDocument::fromJson(first).object()).size(), 6000);

    // A small reply right after a large one.
    const QByteArray small
        = m_agent
              .post(request("getLogbook1",
                  seed::period(pet, start.toString(Qt::ISODate), start.addSecs(3 * 1800).toString(Qt::ISODate))))
              .body;
    // Shows just the start of a broken reply, as the message could otherwise run to megabytes.
    QVERIFY2(whole(small), small.left(200).constData());
    // The period ends at the time of the fourth reading, which is excluded, so those at 0, 30 and
    // 60 minutes remain.
    QCOMPARE(seed::readings(QJsonDocument::fromJson(small).object()).size(), 3);

    // Large ones at once, on connections of their own.
    QNetworkAccessManager manager;
    QList<QNetworkReply *> replies;
    // The upload runs among the reads on purpose. All its readings are stored already, so it gives
    // the agent work to do without changing what the two logbook requests must return.
    const QList<QByteArray> bodies { logbook, request("getDailyglucose", seed::allData(pet)), upload, logbook };
    for (const QByteArray &body : bodies) {
        // These requests go past m_agent.post, so the address, content type and key have to be set
        // here for each of them.
        QNetworkRequest r(m_agent.url());
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        r.setRawHeader("X-Kanoro-Key", m_agent.key());
        // post() returns at once, and the four requests are under way together before any reply is
        // waited for.
        replies << manager.post(r, body);
    }
    // The macro keeps the event loop running while it waits, and without that the replies would
    // never finish. The minute is an upper limit for slow machines, not a pause.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(replies.begin(), replies.end(), [](QNetworkReply *r) { return r->isFinished(); }), 60000);
    QList<QByteArray> answers;
    for (QNetworkReply *r : replies) {
        QCOMPARE(r->error(), QNetworkReply::NoError);
        // readAll() empties the reply, so the text is kept in answers, at the same place as its
        // request in bodies.
        answers << r->readAll();
        QVERIFY(whole(answers.last()));
    }
    // Both logbook replies equal the first byte for byte, so replies made at the same time did not
    // mix, and the upload beside them changed nothing.
    QCOMPARE(answers[0], first);
    QCOMPARE(answers[3], first);
    QCOMPARE(seed::readings(QJsonDocument::fromJson(answers[1]).object()).size(), 6000);
    // All 6000 are recognised as stored already, even while other requests read the same pet.
    QCOMPARE(uploadCounts(answers[2]).value("duplicates").toString(), QStringLiteral("6000"));
    // The replies belong to the caller, who has to delete them; they are done and read by now, and
    // the manager still exists.
    qDeleteAll(replies);
    // Once more after the rush, to show that the agent came out of it in working order with its
    // data unchanged.
    QCOMPARE(m_agent.post(logbook).body, first);
}

// Sets up an application object without a user interface. That is enough for the event loop the
// network needs, and lets the test run where there is no display.
QTEST_GUILESS_MAIN(TestAgentReadings)
#include "tst_agent_readings.moc"
