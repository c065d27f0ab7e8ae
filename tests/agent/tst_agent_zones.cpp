// Periods, order and duplicates across time zones: each case starts the real
// agent under the zones it needs, on one database, as a computer whose zone
// was changed between storing and viewing would.
#include "AgentProcess.h"
#include "AgentSeed.h"

#include <QtTest>
#include <cstring>
#include <ctime>
#include <sqlite3.h>

namespace {

void setZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    tzset();
}

// The first instant of a day in the current zone, as the application writes it.
QString dayStart(const QDate &day)
{
    const QDateTime start = day.startOfDay(Qt::LocalTime);
    return start.toOffsetFromUtc(start.offsetFromUtc()).toString(Qt::ISODate);
}

QJsonObject meterReading(const QString &pet, const QString &value, const QString &time, const QString &serial)
{
    // As a download builds it: the instant beside the meter's wall-clock time.
    QJsonObject o = seed::reading(pet, value, time);
    o.insert("dDate", QString::number(QDateTime::fromString(time, Qt::ISODate).toMSecsSinceEpoch()));
    o.insert("manual", serial);
    o.insert("breed", "11");
    return o;
}

const char *const kDataCommands[] = { "getLogbook1", "getLogbook2", "getTrendgraph", "getDailyglucose",
    "getAverageanalysis", "getPetsummary", "getGlucosedata" };

} // namespace

class TestAgentZones : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void periodEnds_data();
    void periodEnds();
    void dayWithoutMidnight();
    void sameReadingsAfterZoneChange_data();
    void sameReadingsAfterZoneChange();
    void meterAgainAfterZoneChange();
    void meterReadingsInRepeatedHour_data();
    void meterReadingsInRepeatedHour();
    void olderFileGetsTheWallClockIndex();

private:
    // Starts the agent under the zone on the database of this case.
    void startIn(const QByteArray &zone);
    QJsonObject cmd(const QString &name, const QJsonObject &params) { return m_agent->command(name, params); }
    // Runs SQL on the case's database file while no agent has it open; the
    // first column of each row goes to rows.
    bool sql(const char *text, QStringList *rows = nullptr);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AgentProcess> m_agent;
};

void TestAgentZones::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestAgentZones::cleanup()
{
    m_agent.reset();
    m_dir.reset();
    setZone("UTC");
}

void TestAgentZones::startIn(const QByteArray &zone)
{
    m_agent.reset();
    setZone(zone);
    m_agent = std::make_unique<AgentProcess>();
    QVERIFY(m_agent->start(m_dir->filePath("kanoro.sqlite")));
}

bool TestAgentZones::sql(const char *text, QStringList *rows)
{
    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(m_dir->filePath("kanoro.sqlite"));
    if (sqlite3_open(path.constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    auto collect = [](void *out, int, char **values, char **) {
        if (out)
            static_cast<QStringList *>(out)->append(QString::fromUtf8(values[0]));
        return 0;
    };
    const bool ok = sqlite3_exec(db, text, collect, rows, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

void TestAgentZones::periodEnds_data()
{
    QTest::addColumn<QJsonObject>("period");
    QTest::addColumn<QString>("code");
    const QDate today = QDate::currentDate();
    setZone("America/Santiago");
    const QString from = dayStart(today.addDays(-1)), to = dayStart(today.addDays(1));
    // A period end that was sent must be readable; only "days" or no period
    // keys at all mean all data.
    QTest::newRow("start empty") << QJsonObject { { "from_date", "" }, { "to_date", to } } << "re003";
    QTest::newRow("end empty") << QJsonObject { { "from_date", from }, { "to_date", "" } } << "re003";
    QTest::newRow("both empty") << QJsonObject { { "from_date", "" }, { "to_date", "" } } << "re003";
    QTest::newRow("start null") << QJsonObject { { "from_date", QJsonValue() }, { "to_date", to } } << "re003";
    QTest::newRow("no end") << QJsonObject { { "from_date", from } } << "re003";
    QTest::newRow("end alone") << QJsonObject { { "to_date", to } } << "re003";
    QTest::newRow("end alone beside all data") << QJsonObject { { "to_date", to }, { "days", "-1" } } << "re003";
    QTest::newRow("start unreadable") << QJsonObject { { "from_date", "2024-09-08" }, { "to_date", to } } << "re003";
    QTest::newRow("days with an empty end") << QJsonObject { { "to_date", "" }, { "days", "14" } } << "re003";
    QTest::newRow("period") << QJsonObject { { "from_date", from }, { "to_date", to } } << "";
    QTest::newRow("days up to an end") << QJsonObject { { "to_date", to }, { "days", "14" } } << "";
    QTest::newRow("days") << QJsonObject { { "days", "14" } } << "";
    QTest::newRow("all data") << QJsonObject { { "days", "-1" } } << "";
    QTest::newRow("no period keys") << QJsonObject {} << "";
}

void TestAgentZones::periodEnds()
{
    QFETCH(QJsonObject, period);
    QFETCH(QString, code);
    startIn("America/Santiago");
    const QString pet = seed::addPet(*m_agent, seed::addOwner(*m_agent));
    const QString now = QDateTime::currentDateTime()
                            .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                            .toString(Qt::ISODate);
    QCOMPARE(AgentProcess::code(cmd("addGlucose", seed::reading(pet, "123", now))), QString());
    for (const char *command : kDataCommands) {
        QJsonObject params = period;
        params.insert("pet_idx", pet);
        params.insert("glucose_unit", "mg/dL");
        const QJsonObject reply = cmd(QLatin1String(command), params);
        QVERIFY2(!reply.isEmpty(), command);
        QCOMPARE(AgentProcess::code(reply), code);
        if (code.isEmpty() && std::strcmp(command, "getLogbook1") == 0)
            QCOMPARE(seed::readings(reply).size(), 1);
    }
}

// 8 September 2024 starts at 01:00 in Santiago: the day's first instant
// stands for the whole day, and a period may start or end there.
void TestAgentZones::dayWithoutMidnight()
{
    startIn("America/Santiago");
    const QString pet = seed::addPet(*m_agent, seed::addOwner(*m_agent));
    QCOMPARE(dayStart(QDate(2024, 9, 8)), QStringLiteral("2024-09-08T01:00:00-03:00"));
    const QStringList times { "2024-08-20T12:00:00-04:00", "2024-09-07T23:30:00-04:00", "2024-09-08T01:00:00-03:00",
        "2024-09-08T00:30:00+09:00", // recorded in Seoul: 00:30 on the 8th on its clock
        "2024-09-21T23:59:00-03:00", "2024-09-22T00:00:00-03:00" };
    QJsonArray batch;
    for (int i = 0; i < times.size(); ++i)
        batch.append(seed::reading(pet, QString::number(100 + i), times.at(i)));
    QCOMPARE(seed::upload(*m_agent, batch).value("upload").toObject().value("added").toString(), QStringLiteral("6"));

    const QJsonObject twoWeeks
        = cmd("getLogbook1", seed::period(pet, dayStart(QDate(2024, 9, 8)), dayStart(QDate(2024, 9, 22))));
    QCOMPARE(AgentProcess::code(twoWeeks), QString());
    QCOMPARE(seed::column(twoWeeks, "time"),
        (QStringList { "2024-09-08T00:30:00+09:00", "2024-09-08T01:00:00-03:00", "2024-09-21T23:59:00-03:00" }));
    // A period ending on that day is answered like any other.
    const QJsonObject endingThere
        = cmd("getTrendgraph", seed::period(pet, dayStart(QDate(2024, 9, 7)), dayStart(QDate(2024, 9, 8))));
    QCOMPARE(AgentProcess::code(endingThere), QString());
    QCOMPARE(seed::column(endingThere, "time"), QStringList { "2024-09-07T23:30:00-04:00" });
    QCOMPARE(endingThere.value("period").toObject().value("to_time").toString(),
        QStringLiteral("2024-09-07T23:59:59-04:00"));
    QCOMPARE(
        twoWeeks.value("period").toObject().value("from_time").toString(), QStringLiteral("2024-09-08T01:00:00-03:00"));
    QCOMPARE(
        twoWeeks.value("period").toObject().value("to_time").toString(), QStringLiteral("2024-09-21T23:59:59-03:00"));
}

void TestAgentZones::sameReadingsAfterZoneChange_data()
{
    QTest::addColumn<QByteArray>("viewedIn");
    QTest::newRow("Seoul") << QByteArray("Asia/Seoul");
    QTest::newRow("Santiago") << QByteArray("America/Santiago");
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
}

// Readings stored in Berlin, viewed after the computer moved to another zone:
// a period and the order go by the wall-clock time each was recorded with.
void TestAgentZones::sameReadingsAfterZoneChange()
{
    QFETCH(QByteArray, viewedIn);
    startIn("Europe/Berlin");
    const QString pet = seed::addPet(*m_agent, seed::addOwner(*m_agent));
    const QStringList times { "2024-04-30T23:30:00+02:00", "2024-05-01T00:30:00+02:00", "2024-05-07T23:30:00+02:00",
        "2024-05-08T00:30:00+02:00",
        // Recorded in Seoul before the move: later on the wall clock, earlier in time.
        "2024-05-07T23:45:00+09:00" };
    QJsonArray batch;
    for (int i = 0; i < times.size(); ++i)
        batch.append(seed::reading(pet, QString::number(100 + 10 * i), times.at(i)));
    QCOMPARE(seed::upload(*m_agent, batch).value("upload").toObject().value("added").toString(), QStringLiteral("5"));

    startIn(viewedIn);
    const QJsonObject week
        = seed::period(pet, dayStart(QDate(2024, 5, 1)), dayStart(QDate(2024, 5, 8)), QStringLiteral("asc"));
    const QStringList inWeek { "2024-05-01T00:30:00+02:00", "2024-05-07T23:30:00+02:00", "2024-05-07T23:45:00+09:00" };
    for (const char *command : { "getLogbook1", "getTrendgraph", "getDailyglucose", "getGlucosedata" })
        QCOMPARE(seed::column(cmd(QLatin1String(command), week), "time"), inWeek);
    QJsonObject newestFirst = week;
    newestFirst.insert("order", "des");
    QCOMPARE(seed::column(cmd("getLogbook1", newestFirst), "glucose_data"), (QStringList { "140", "120", "110" }));
    // Days, hours and counts by the same clock.
    const QJsonObject daily = cmd("getDailyglucose", week);
    QCOMPARE(daily.value("day0").toObject().value("date").toString(), QStringLiteral("2024-05-01"));
    QCOMPARE(daily.value("day0").toObject().value("avg0").toString(), QStringLiteral("110"));
    QCOMPARE(daily.value("day1").toObject().value("date").toString(), QStringLiteral("2024-05-07"));
    QCOMPARE(daily.value("day1").toObject().value("avg23").toString(), QStringLiteral("130"));
    QCOMPARE(cmd("getLogbook2", week).value("all").toObject().value("count").toString(), QStringLiteral("3"));
    // All data spans the first and the last reading on the wall clock.
    const QJsonObject all = cmd("getTrendgraph", seed::allData(pet)).value("period").toObject();
    QCOMPARE(all.value("from_time").toString(), times.first());
    QCOMPARE(all.value("to_time").toString(), QStringLiteral("2024-05-08T00:30:00+02:00"));
}

// A meter gives its wall-clock times; after the computer's zone changed they
// name other instants. Downloading the same meter again stores nothing new.
void TestAgentZones::meterAgainAfterZoneChange()
{
    startIn("Europe/Berlin");
    const QString pet = seed::addPet(*m_agent, seed::addOwner(*m_agent));
    const QStringList clock { "2024-05-01T07:30:00", "2024-05-01T19:45:10", "2024-10-27T02:30:00" };
    auto download = [&](const QString &offsetSummer, const QString &offsetWinter) {
        QJsonArray batch;
        for (int i = 0; i < clock.size(); ++i)
            batch.append(meterReading(
                pet, QString::number(90 + i), clock.at(i) + (i < 2 ? offsetSummer : offsetWinter), "SN77"));
        return seed::upload(*m_agent, batch).value("upload").toObject();
    };
    QCOMPARE(download("+02:00", "+01:00").value("added").toString(), QStringLiteral("3"));

    startIn("Asia/Seoul");
    const QJsonObject again = download("+09:00", "+09:00");
    QCOMPARE(again.value("added").toString(), QStringLiteral("0"));
    QCOMPARE(again.value("duplicates").toString(), QStringLiteral("3"));

    // Other readings keep their rules: another meter, another value, or a
    // reading by hand at the same wall-clock time are new.
    const QJsonObject others = seed::upload(*m_agent,
        { meterReading(pet, "90", "2024-05-01T07:30:00+09:00", "SN78"),
            meterReading(pet, "91", "2024-05-01T07:30:00+09:00", "SN77"),
            seed::reading(pet, "90", "2024-05-01T07:30:00+08:00") })
                                   .value("upload")
                                   .toObject();
    QCOMPARE(others.value("added").toString(), QStringLiteral("3"));
    QCOMPARE(seed::readings(cmd("getLogbook1", seed::allData(pet))).size(), 6);
    // The same reading by hand again, at the same instant, stays a duplicate.
    QCOMPARE(seed::upload(*m_agent, { seed::reading(pet, "90", "2024-05-01T07:30:00+08:00") })
                 .value("upload")
                 .toObject()
                 .value("duplicates")
                 .toString(),
        QStringLiteral("1"));
}

void TestAgentZones::meterReadingsInRepeatedHour_data()
{
    QTest::addColumn<QByteArray>("firstIn");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QString>("firstCounts");
    QTest::addColumn<QByteArray>("againIn");
    QTest::addColumn<QStringList>("again");
    QTest::addColumn<QString>("againCounts");
    QTest::addColumn<QStringList>("stored"); // oldest first
    // Berlin shows 02:40 twice on 27 October 2024, at +02:00 and at +01:00.
    const QByteArray berlin("Europe/Berlin"), seoul("Asia/Seoul"), santiago("America/Santiago");
    const QString summer("2024-10-27T02:40:00+02:00"), winter("2024-10-27T02:40:00+01:00"),
        seoulTime("2024-10-27T02:40:00+09:00");
    const QStringList pair { summer, winter };
    QTest::newRow("both passes, then again")
        << berlin << pair << "added 2, duplicates 0" << berlin << pair << "added 0, duplicates 2" << pair;
    // Recorded with their offsets, they are two instants wherever the agent runs.
    QTest::newRow("both passes stored in Santiago, then again")
        << santiago << pair << "added 2, duplicates 0" << santiago << pair << "added 0, duplicates 2" << pair;
    QTest::newRow("both passes stored in Seoul, then again after moving")
        << seoul << pair << "added 2, duplicates 0" << santiago << QStringList { seoulTime, seoulTime }
        << "added 0, duplicates 2" << pair;
    QTest::newRow("one pass, then both") << berlin << QStringList { summer } << "added 1, duplicates 0" << santiago
                                         << pair << "added 1, duplicates 1" << pair;
    QTest::newRow("both passes, then again after moving")
        << berlin << pair << "added 2, duplicates 0" << seoul << QStringList { seoulTime, seoulTime }
        << "added 0, duplicates 2" << pair;
    QTest::newRow("both passes, then as another zone's time")
        << berlin << pair << "added 2, duplicates 0" << berlin << QStringList { seoulTime, seoulTime }
        << "added 0, duplicates 2" << pair;
    QTest::newRow("one pass, then another zone's time")
        << berlin << QStringList { summer } << "added 1, duplicates 0" << berlin << QStringList { seoulTime }
        << "added 0, duplicates 1" << QStringList { summer };
    // A pass sent alone may be a guess: a download and an older file pick unlike.
    QTest::newRow("one pass, then the other")
        << berlin << QStringList { summer } << "added 1, duplicates 0" << berlin << QStringList { winter }
        << "added 0, duplicates 1" << QStringList { summer };
    QTest::newRow("recorded in Seoul, then both passes")
        << seoul << QStringList { seoulTime } << "added 1, duplicates 0" << berlin << pair << "added 0, duplicates 2"
        << QStringList { seoulTime };
    // The day before, 02:40 is shown once: +01:00 is another zone's time.
    QTest::newRow("a day before the repeated hour")
        << berlin << QStringList { "2024-10-26T02:40:00+02:00" } << "added 1, duplicates 0" << berlin
        << QStringList { "2024-10-26T02:40:00+01:00" } << "added 0, duplicates 1"
        << QStringList { "2024-10-26T02:40:00+02:00" };
}

// The same meter, value and clock time twice is one reading read again after
// a zone change, unless one upload brings both with offsets of their own.
void TestAgentZones::meterReadingsInRepeatedHour()
{
    QFETCH(QByteArray, firstIn);
    QFETCH(QStringList, first);
    QFETCH(QString, firstCounts);
    QFETCH(QByteArray, againIn);
    QFETCH(QStringList, again);
    QFETCH(QString, againCounts);
    QFETCH(QStringList, stored);
    startIn(firstIn);
    const QString pet = seed::addPet(*m_agent, seed::addOwner(*m_agent));
    auto download = [&](const QStringList &times) {
        QJsonArray batch;
        for (const QString &time : times)
            batch.append(meterReading(pet, "150", time, "SN77"));
        const QJsonObject counts = seed::upload(*m_agent, batch).value("upload").toObject();
        return QStringLiteral("added %1, duplicates %2")
            .arg(counts.value("added").toString(), counts.value("duplicates").toString());
    };
    QCOMPARE(download(first), firstCounts);
    startIn(againIn);
    QCOMPARE(download(again), againCounts);
    QCOMPARE(seed::column(cmd("getLogbook1", seed::allData(pet, "asc")), "time"), stored);
}

// A file written before readings were kept in wall-clock order gets its index
// when the agent opens it, and answers in that order.
void TestAgentZones::olderFileGetsTheWallClockIndex()
{
    startIn("Europe/Berlin");
    const QString pet = seed::addPet(*m_agent, seed::addOwner(*m_agent));
    seed::upload(*m_agent,
        { seed::reading(pet, "100", "2024-05-02T07:00:00+09:00"), seed::reading(pet, "110", "2024-05-01T23:30:00Z") });
    m_agent->stop();
    QVERIFY(sql("DROP INDEX readings_by_wall; CREATE INDEX readings_by_time ON readings(pet_idx, ddate, idx);"));
    startIn("Europe/Berlin");
    QCOMPARE(seed::column(cmd("getLogbook1", seed::allData(pet)), "glucose_data"), (QStringList { "110", "100" }));
    m_agent->stop();
    QStringList names;
    QVERIFY(sql("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='readings' ORDER BY name", &names));
    QCOMPARE(names, (QStringList { "readings_by_wall", "readings_unique" }));
}

QTEST_GUILESS_MAIN(TestAgentZones)
#include "tst_agent_zones.moc"
