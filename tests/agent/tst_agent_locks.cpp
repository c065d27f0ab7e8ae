// The database while another program writes it, holding SQLite's write lock
// through a connection of its own: reads go on; a write waits, then says why
// it stored nothing.
#include "AgentProcess.h"
#include "AgentSeed.h"
#include "DatabaseWriter.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtTest>
#include <atomic>
#include <sqlite3.h>
#include <thread>

namespace {

// The wait the agent under test is started with; the default is checked on its own.
const char kShortWait[] = "300";

// Shorthand for the code a reply carries. The tests take an empty string as success and "db002" as
// the refusal given while the lock is held elsewhere.
QString code(const QJsonObject &reply)
{
    return AgentProcess::code(reply);
}

// Wraps one set of parameters as the single element of the "data" array. A request with many
// elements, such as the upload in writeRequest(), is put together by hand.
QJsonObject request(const QString &cmd, const QJsonObject &params)
{
    return QJsonObject { { "ver", "1.0" }, { "cmd", cmd }, { "data", QJsonArray { params } } };
}

} // namespace

// The slots run in the order declared, and the first three tests share one agent and the records
// seeded by initTestCase(). The write rows change those records for good, so each comparison uses
// a reply taken shortly before it and no fixed values.
class TestAgentLocks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readsGoOnWhileAnotherProgramWrites_data();
    void readsGoOnWhileAnotherProgramWrites();
    void writeWaitsThenStoresNothing_data();
    void writeWaitsThenStoresNothing();
    void defaultWaitIsFiveSeconds();
    void readSeesOneState();

private:
    // What a page could show of the seeded records, for comparing before and after.
    QJsonObject state();
    // The requests of the write rows, by row name.
    QJsonObject writeRequest(const QString &row);

    // Runs with the short wait, so that each refused write costs little time. The last two tests
    // start agents of their own.
    AgentProcess m_agent;
    // Record ids as the agent gave them out. m_byHand is the one reading stored through
    // addGlucose, the target of the setGlucose and delGlucose rows.
    QString m_owner, m_pet, m_bare, m_byHand;
};

void TestAgentLocks::initTestCase()
{
    QVERIFY(m_agent.start(QString(), { QStringLiteral("--busy-wait"), QLatin1String(kShortWait) }));
    m_owner = seed::addOwner(m_agent, QStringLiteral("Ann"));
    m_pet = seed::addPet(m_agent, m_owner, QStringLiteral("Coco"));
    m_bare = seed::addPet(m_agent, m_owner, QStringLiteral("Bare"), QStringLiteral("Cat"));
    QJsonArray readings;
    // Thirty readings, one a day at 08:00 UTC: i=0 is 90 on 1 May and i=29 is 119 on 30 May.
    for (int i = 0; i < 30; ++i)
        readings.append(seed::reading(m_pet, QString::number(90 + i),
            QDateTime(QDate(2024, 5, 1 + i), QTime(8, 0), Qt::UTC).toString(Qt::ISODate), { { "manual", "N" } }));
    QCOMPARE(
        seed::upload(m_agent, readings).value("upload").toObject().value("added").toString(), QStringLiteral("30"));
    QCOMPARE(code(m_agent.command(QStringLiteral("addGlucose"),
                 seed::reading(m_pet, QStringLiteral("150"), QStringLiteral("2024-06-05T09:00:00Z")))),
        QString());
    // The reading just added is dated 5 June, after the last uploaded one of 30 May, so it is the
    // last entry of the logbook. A later seeded reading would make this pick the wrong record.
    m_byHand = seed::readings(m_agent.command(QStringLiteral("getLogbook1"), seed::allData(m_pet)))
                   .last()
                   .value("idx")
                   .toString();
    QVERIFY(!m_byHand.isEmpty());
    // A pet from a file of older days, stored without its test times.
    DatabaseWriter other(m_agent.dbPath());
    // Leaves a pet with no schedule rows, which both the "none stored" read row and the
    // setTestschedule write row depend on.
    QVERIFY(other.exec(qPrintable(QStringLiteral("DELETE FROM testschedule WHERE pet_idx=%1").arg(m_bare))));
}

// Gathers six replies into one object, so that a single comparison covers them all. It is called
// only while no test holds the lock.
QJsonObject TestAgentLocks::state()
{
    QJsonObject s;
    s.insert("owners", m_agent.command(QStringLiteral("getOwnerslist"), {}));
    s.insert("pets", m_agent.command(QStringLiteral("getPetslist"), { { "owner_idx", m_owner } }));
    s.insert("logbook", m_agent.command(QStringLiteral("getLogbook1"), seed::allData(m_pet)));
    s.insert("health",
        m_agent.command(QStringLiteral("getHealthinfo"), { { "pet_idx", m_pet }, { "glucose_unit", "mg/dL" } }));
    s.insert("schedule", m_agent.command(QStringLiteral("getTestschedule"), { { "pet_idx", m_pet } }));
    s.insert("bare schedule", m_agent.command(QStringLiteral("getTestschedule"), { { "pet_idx", m_bare } }));
    return s;
}

void TestAgentLocks::readsGoOnWhileAnotherProgramWrites_data()
{
    QTest::addColumn<QString>("cmd");
    // The rows name the pet by a word, and the test turns that word into the id.
    QTest::addColumn<QString>("pet"); // "pet", "bare" or "" for none
    QTest::addColumn<QJsonObject>("params");
    const QJsonObject all = seed::allData(QString());
    const QJsonObject unit { { "glucose_unit", "mg/dL" } };
    QTest::newRow("getOwnerslist") << "getOwnerslist"
                                   << "" << QJsonObject();
    QTest::newRow("getPetslist") << "getPetslist"
                                 << "" << QJsonObject();
    QTest::newRow("getOwnerinfo") << "getOwnerinfo"
                                  << "" << QJsonObject();
    QTest::newRow("getPetinfo") << "getPetinfo"
                                << "pet" << QJsonObject();
    QTest::newRow("getHealthinfo") << "getHealthinfo"
                                   << "pet" << unit;
    QTest::newRow("getTestschedule") << "getTestschedule"
                                     << "pet" << QJsonObject();
    // Answering for a pet without stored times must not involve storing them: a read that tried to
    // write would meet the lock and be refused.
    QTest::newRow("getTestschedule, none stored") << "getTestschedule"
                                                  << "bare" << QJsonObject();
    QTest::newRow("getLogbook1") << "getLogbook1"
                                 << "pet" << all;
    QTest::newRow("getLogbook2") << "getLogbook2"
                                 << "pet" << all;
    QTest::newRow("getTrendgraph") << "getTrendgraph"
                                   << "pet" << all;
    QTest::newRow("getDailyglucose") << "getDailyglucose"
                                     << "pet" << all;
    QTest::newRow("getAverageanalysis") << "getAverageanalysis"
                                        << "pet" << all;
    QTest::newRow("getPetsummary") << "getPetsummary"
                                   << "pet" << all;
    QTest::newRow("getGlucosedata") << "getGlucosedata"
                                    << "pet" << all;
}

// Each read answers with the data it gives when nobody writes, and does not
// wait for the lock: waiting would end in the busy code.
void TestAgentLocks::readsGoOnWhileAnotherProgramWrites()
{
    QFETCH(QString, cmd);
    QFETCH(QString, pet);
    QFETCH(QJsonObject, params);
    params.insert("owner_idx", m_owner);
    // Rows with an empty pet name send no pet_idx at all, only the owner.
    if (!pet.isEmpty())
        params.insert("pet_idx", pet == QLatin1String("pet") ? m_pet : m_bare);
    // The reply to compare with is taken before the lock, with the very parameters used under it.
    const QJsonObject free = m_agent.command(request(cmd, params));
    QCOMPARE(code(free), QString());
    // A refusal holds the "return" key alone; asking for more than one key makes sure there is
    // data to compare.
    QVERIFY(free.size() > 1);

    DatabaseWriter other(m_agent.dbPath());
    QVERIFY(other.lock());
    QElapsedTimer clock;
    clock.start();
    const QJsonObject locked = m_agent.command(request(cmd, params));
    // This agent gives up after its short wait, so a read that queued for the lock would come back
    // refused and fail the comparison below. The clock catches longer stalls.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(locked, free);
}

void TestAgentLocks::writeWaitsThenStoresNothing_data()
{
    QTest::addColumn<QString>("row");
    // The names double as the selector in writeRequest(), so both lists must match. setGlucose has
    // to stay ahead of delGlucose, since the latter ends by really deleting the reading that both
    // use.
    for (const char *row : { "addOwnerinfo", "setOwnerinfo", "addPetinfo", "setPetinfo", "setHealthinfo",
             "setTestschedule, none stored", "addGlucose", "setGlucose", "delGlucose", "uploadData" })
        QTest::newRow(row) << row;
}

// Each request must alter something state() shows, or the last check of the test fails. A name
// that matches no branch falls through to the upload at the end.
QJsonObject TestAgentLocks::writeRequest(const QString &row)
{
    if (row == QLatin1String("addOwnerinfo"))
        return request(row, { { "owner_idx", "" }, { "owner_name", "Ben" } });
    if (row == QLatin1String("setOwnerinfo"))
        return request(row, { { "owner_idx", m_owner }, { "owner_email", "ann@example.org" } });
    if (row == QLatin1String("addPetinfo"))
        return request(
            row, { { "pet_idx", "" }, { "owner_idx", m_owner }, { "pet_name", "Nori" }, { "pet_species", "Dog" } });
    if (row == QLatin1String("setPetinfo"))
        return request(row, { { "pet_idx", m_pet }, { "pet_color", "Brown" } });
    if (row == QLatin1String("setHealthinfo"))
        return request(row, { { "pet_idx", m_pet }, { "weight", "12" }, { "weight_unit", "kg" } });
    // Matched by its beginning because the row name carries a suffix, which must not be sent as
    // the command.
    if (row.startsWith(QLatin1String("setTestschedule")))
        return request(QStringLiteral("setTestschedule"),
            { { "idx", "" }, { "pet_idx", m_bare }, { "before_breakfast_work", "06:00" },
                { "before_lunch_work", "12:00" }, { "before_dinner_work", "18:00" }, { "night_work", "21:00" },
                { "sleep_work", "23:00" } });
    if (row == QLatin1String("addGlucose"))
        return request(row, seed::reading(m_pet, QStringLiteral("111"), QStringLiteral("2024-07-01T10:00:00Z")));
    if (row == QLatin1String("setGlucose"))
        return request(row, { { "idx", m_byHand }, { "glucose_data", "155" }, { "glucose_unit", "mg/dL" } });
    if (row == QLatin1String("delGlucose"))
        return request(row, { { "idx", m_byHand } });
    QJsonArray readings;
    // Ten minutes apart from midnight on 1 August: i=199 is 299 at 09:10 on 2 August. None of
    // these times coincides with a seeded reading.
    for (int i = 0; i < 200; ++i)
        readings.append(seed::reading(m_pet, QString::number(100 + i),
            QDateTime(QDate(2024, 8, 1), QTime(0, 0), Qt::UTC).addSecs(i * 600).toString(Qt::ISODate),
            { { "manual", "N" } }));
    return QJsonObject { { "ver", "1.0" }, { "cmd", "uploadData" }, { "data", readings } };
}

// A write waits for the lock, then answers the busy code alone and stores
// nothing; once the other program is done, the same write is stored.
void TestAgentLocks::writeWaitsThenStoresNothing()
{
    QFETCH(QString, row);
    // Built once and sent twice, so the lock is the only difference between the refused attempt
    // and the stored one.
    const QJsonObject write = writeRequest(row);
    const QJsonObject before = state();
    {
        // The inner block limits the life of this connection: its lock must be gone before the
        // state is read again and the write repeated.
        DatabaseWriter other(m_agent.dbPath());
        QVERIFY(other.lock());
        const QJsonObject reply = m_agent.command(write);
        QCOMPARE(code(reply), QStringLiteral("db002"));
        QCOMPARE(reply.keys(), QStringList { QStringLiteral("return") });
    }
    QCOMPARE(state(), before);
    QCOMPARE(code(m_agent.command(write)), QString());
    // Guards the earlier equality: if state() could not show this write, finding it unchanged
    // after the refusal would prove nothing.
    QVERIFY(state() != before);
}

// Without the option a write waits five seconds, and reads still answer at once.
void TestAgentLocks::defaultWaitIsFiveSeconds()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    const QString owner = seed::addOwner(agent, QStringLiteral("Ann"));
    DatabaseWriter other(agent.dbPath());
    QVERIFY(other.lock());
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(seed::ownerCount(agent), 1);
    // Half of the five seconds, so a read that sat out the wait cannot pass.
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    clock.restart();
    QCOMPARE(code(agent.command(QStringLiteral("setOwnerinfo"), { { "owner_idx", owner }, { "owner_name", "B" } })),
        QStringLiteral("db002"));
    // Allows 200 ms of slack below five seconds. Only the lower bound is checked.
    QVERIFY2(clock.elapsed() >= 4800, qPrintable(QString::number(clock.elapsed())));
}

// A command that reads several times reads one state of the file, also while
// another program keeps adding: the readings listed and the span the reply
// names come from the same moment.
void TestAgentLocks::readSeesOneState()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    const QString pet = seed::addPet(agent, seed::addOwner(agent));
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    QJsonArray readings;
    // Ten minutes apart, the last at 21:10 on 18 May 2020, with values cycling from 60 to 359. All
    // lie well before the 2030 readings the thread adds.
    for (int i = 0; i < 20000; ++i)
        readings.append(seed::reading(
            pet, QString::number(60 + i % 300), start.addSecs(i * 600).toString(Qt::ISODate), { { "manual", "N" } }));
    QCOMPARE(
        seed::upload(agent, readings).value("upload").toObject().value("added").toString(), QStringLiteral("20000"));

    // Each added reading later than all before it, each in a transaction of its own.
    std::atomic<bool> stop { false };
    // Counts inserts that succeeded, not attempts.
    std::atomic<int> added { 0 };
    std::thread writer([&] {
        // Opened inside the thread, so this connection is used by that thread alone.
        DatabaseWriter other(agent.dbPath());
        // Commits do not wait for the disk, which lets more of them fall within each read.
        other.exec("PRAGMA synchronous=OFF");
        // Lets an insert wait up to a second for a lock the agent holds instead of failing at
        // once.
        sqlite3_busy_timeout(other.handle(), 1000);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(other.handle(),
            "INSERT INTO readings(pet_idx, ddate, dsec, time, wdate, wsec, wday, value, is_ketone, manual)"
            " VALUES(?,?,?,?,?,?,?,100,0,'N')",
            -1, &st, nullptr);
        // The index moves on even when an insert fails. That leaves a gap of a minute, but later
        // readings still have later times.
        for (int i = 0; !stop; ++i) {
            const QDateTime at = QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i * 60);
            const QByteArray time = at.toString(Qt::ISODateWithMs).toUtf8();
            const QByteArray day = at.date().toString(Qt::ISODate).toUtf8();
            sqlite3_bind_int64(st, 1, pet.toLongLong());
            sqlite3_bind_int64(st, 2, at.toMSecsSinceEpoch());
            sqlite3_bind_int64(st, 3, at.toSecsSinceEpoch());
            // SQLITE_TRANSIENT makes SQLite take its own copy, as the byte arrays last only for
            // this pass of the loop.
            sqlite3_bind_text(st, 4, time.constData(), time.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, day.constData(), day.size(), SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 6, at.time().msecsSinceStartOfDay() / 1000);
            // Qt counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0. 1 January
            // 2030, a Tuesday, gives 2.
            sqlite3_bind_int(st, 7, at.date().dayOfWeek() % 7);
            // With no transaction opened, SQLITE_DONE means the row is committed, so the count
            // never runs ahead of the file.
            if (sqlite3_step(st) == SQLITE_DONE)
                ++added;
            // Needed after success and failure alike before the statement can be bound again.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    });
    // A failing check returns from the function early, and destroying a thread that was not joined
    // ends the program. Declared after the thread and all it refers to, the guard runs before any
    // of them is destroyed.
    auto joined = qScopeGuard([&] {
        stop = true;
        writer.join();
    });
    // Holds the rounds back until the writer has stored something, so that reads and inserts
    // really overlap.
    QTRY_VERIFY(added > 0);
    for (int round = 0; round < 5; ++round) {
        // Must be read before the command is sent: what is counted by now is committed and has to
        // be listed. With 40 added, at least 20040 are expected; more may arrive before the agent
        // reads.
        const int addedBefore = added;
        const QJsonObject reply = agent.command(QStringLiteral("getGlucosedata"), seed::allData(pet));
        QCOMPARE(code(reply), QString());
        const QList<QJsonObject> listed = seed::readings(reply);
        QVERIFY(listed.size() >= 20000 + addedBefore);
        const QJsonObject span = reply.value("period").toObject();
        // A reading committed between two separate looks at the file would make the span end later
        // than the last one listed.
        QCOMPARE(span.value("to_dDate").toString(), listed.last().value("dDate").toString());
        QCOMPARE(span.value("from_dDate").toString(), listed.first().value("dDate").toString());
    }
    QVERIFY(added > 0);
}

QTEST_GUILESS_MAIN(TestAgentLocks)
#include "tst_agent_locks.moc"
