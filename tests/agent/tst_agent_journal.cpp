// A journal or log beside the database is laid only where SQLite itself would
// lay it and the file it leaves is whole, however agents, crashes and other
// programs meet on one file: another agent's saves meanwhile are kept, a
// transaction that committed over two databases stays, a VACUUM cut off is
// undone, an earlier version's log is not laid onto a backup it would damage,
// and a journal that holds nothing is emptied.
#include "AgentProcess.h"
#include "AgentSeed.h"
#include "CutOffWrite.h"
#include "DatabaseFiles.h"
#include "DatabaseWriter.h"

#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// The pending byte of SQLite's locks, which the look at a journal holds.
const off_t kPendingByte = 0x40000000;

// Whether the given process holds a lock on the database's lock bytes.
bool holdsLock(const QString &db, qint64 pid)
{
    const int fd = ::open(QFile::encodeName(db).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe { };
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kPendingByte;
    probe.l_len = 1;
    const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK && probe.l_pid == pid;
    ::close(fd);
    return held;
}

// Pages another program keeps in the file (a table of its own), so that
// judging a journal takes a while.
bool addBulk(const QString &db, int megabytes)
{
    DatabaseWriter other(db);
    return other.exec("CREATE TABLE bulk (b BLOB)")
        && other.exec(QByteArray("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<"
            + QByteArray::number(megabytes * 32) + ") INSERT INTO bulk SELECT randomblob(32000) FROM n")
                          .constData());
}

} // namespace

class TestAgentJournal : public QObject {
    Q_OBJECT

private slots:
    void savesOfAnotherAgentWhileAJournalIsJudged();
    void transactionOverTwoDatabasesCutOffAfterCommit();
    void vacuumCutOff_data();
    void vacuumCutOff();
    void earlierVersionsLogBesideABackup_data();
    void earlierVersionsLogBesideABackup();
    void journalThatIsNotHotIsEmptied();
};

// Agent B serves the file; a write cut off leaves a hot journal; agent A
// starts and judges it (under a lock on SQLite's lock bytes, which the test sees)
// while B saves. Every save B confirmed is in the file afterwards, the file is
// whole, and neither agent calls it damaged.
void TestAgentJournal::savesOfAnotherAgentWhileAJournalIsJudged()
{
    AgentProcess second;
    QVERIFY(second.start());
    QVERIFY(seedRecords(second, QStringLiteral("Before"), 300));
    const QString db = second.dbPath();
    second.stop();
    QVERIFY(addBulk(db, 40));
    QVERIFY(second.start(db));
    QCOMPARE(ownerNames(second), QStringList { QStringLiteral("Before") });
    const CutOffWrite cut = cutOffWrite(db, 400);
    QVERIFY(cut.journalLeft);
    QVERIFY(cut.fileWritten);

    AgentProcess first;
    QVERIFY(first.start(db));
    const QUrl url = first.url();
    const QByteArray key = first.key();
    std::atomic<bool> answered { false };
    QByteArray firstReply;
    std::thread ask([&] {
        const QByteArray body = R"({"ver":"1.0","cmd":"getOwnerslist","data":[{}]})";
        firstReply = AgentProcess::postTo(url, body, 60000, key).body;
        answered = true;
    });
    QElapsedTimer waited;
    waited.start();
    bool judging = false;
    while (!answered && !judging && waited.elapsed() < 30000)
        judging = holdsLock(db, first.process()->processId());
    QStringList confirmed;
    QStringList codes;
    for (int i = 0; judging && (i < 5 || !answered) && i < 200; ++i) {
        const QString name = QStringLiteral("Saved by B %1").arg(i);
        const QJsonObject reply
            = second.command(QStringLiteral("addOwnerinfo"), { { "owner_idx", "" }, { "owner_name", name } }, 60000);
        if (!reply.value("owner").toObject().value("owner_idx").toString().isEmpty())
            confirmed << name;
        codes << AgentProcess::code(reply);
    }
    ask.join();
    QVERIFY2(judging, "the journal was not seen judged");
    QVERIFY(!codes.contains(QStringLiteral("db001")));
    QCOMPARE(AgentProcess::code(QJsonDocument::fromJson(firstReply).object()), QString());
    QVERIFY(!confirmed.isEmpty());
    const QStringList shownByFirst = ownerNames(first);
    for (const QString &name : confirmed)
        QVERIFY2(shownByFirst.contains(name), qPrintable(name));
    first.stop();
    second.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
    const QString stored = valueInFileAlone(db, "SELECT group_concat(owner_name, '|') FROM owners");
    QCOMPARE(stored, (QStringList { QStringLiteral("Before") } + confirmed).join('|'));
    QVERIFY(setAsideIn(QFileInfo(db).absolutePath()).isEmpty());
}

// Another program's transaction over our file and one of its own, cut off
// right after it committed (its super-journal removed): SQLite does not play
// such a journal back, and neither is it played here.
void TestAgentJournal::transactionOverTwoDatabasesCutOffAfterCommit()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 300));
    agent.stop();
    const QString db = agent.dbPath();
    const QString journal = db + QStringLiteral("-journal");
    const QString other = agent.folder() + QStringLiteral("/other.sqlite");
    CutPoint committed;
    committed.kind = CutPoint::SuperJournalRemoved;
    QVERIFY(cutOffStatements(db,
        { QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("ATTACH '%1' AS other").arg(other),
            QStringLiteral("CREATE TABLE other.notes (n TEXT)"), QStringLiteral("BEGIN"),
            QStringLiteral("INSERT INTO owners (owner_name) VALUES ('Committed in two files')"),
            QStringLiteral("INSERT INTO other.notes VALUES ('with it')"), QStringLiteral("COMMIT") },
        committed));
    QVERIFY(sizeOf(journal) > 0);
    QVERIFY(fileBytes(journal).at(0) != 0);

    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), (QStringList { "Before", "Committed in two files" }));
    QVERIFY(setAsideIn(agent.folder()).isEmpty());
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Next")).isEmpty());
    agent.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
    QCOMPARE(sizeOf(journal) > 0, false);
    QCOMPARE(valueInFileAlone(other, "SELECT group_concat(n) FROM notes"), QStringLiteral("with it"));
}

// Another program's VACUUM moves every page; cut off after some of them were
// written, its journal is the file's own, and SQLite's playing it back leaves
// the file as it was.
void TestAgentJournal::vacuumCutOff_data()
{
    QTest::addColumn<int>("pages"); // written before the cut; -1: all but the last
    QTest::newRow("after page 1") << 1;
    QTest::newRow("after 3 pages") << 3;
    QTest::newRow("after 20 pages") << 20;
    QTest::newRow("after all but the last page") << -1;
}

void TestAgentJournal::vacuumCutOff()
{
    QFETCH(int, pages);
    AgentProcess agent;
    QVERIFY(agent.start());
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000, &pet));
    // Freed pages, so that the VACUUM moves the rest.
    for (int i = 0; i < 3; ++i)
        QVERIFY(!seed::addOwner(agent, QStringLiteral("Gone %1").arg(i)).isEmpty());
    agent.stop();
    const QString db = agent.dbPath();
    {
        DatabaseWriter other(db);
        QVERIFY(other.exec("DELETE FROM owners WHERE owner_name LIKE 'Gone%'"));
        QVERIFY(other.exec("DELETE FROM readings WHERE idx % 3 = 0"));
    }
    const QByteArray before = fileBytes(db);
    const int pageSize = 4096;
    CutPoint cut;
    cut.pages = pages >= 0 ? pages : int(before.size() / pageSize) * 2 / 3 - 1;
    QVERIFY(cutOffStatements(db, { QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("VACUUM") }, cut));
    QVERIFY(fileBytes(db) != before);

    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), QStringList { QStringLiteral("Before") });
    QCOMPARE(readingCount(agent, pet), 2000);
    QVERIFY(setAsideIn(agent.folder()).isEmpty());
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Next")).isEmpty());
    agent.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

// An earlier version that never stamped its files wrote into the file in its
// log, and crashed; a backup was then copied over the file. The log would
// damage the backup: it is set aside and named, and the backup serves whole.
void TestAgentJournal::earlierVersionsLogBesideABackup_data()
{
    QTest::addColumn<int>("sinceBackup"); // readings stored after the backup was taken
    QTest::newRow("one reading since the backup") << 1;
    QTest::newRow("500 readings since the backup") << 500;
}

void TestAgentJournal::earlierVersionsLogBesideABackup()
{
    QFETCH(int, sinceBackup);
    AgentProcess agent;
    QVERIFY(agent.start());
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 300, &pet));
    const QString db = agent.dbPath();
    QTemporaryDir elsewhere;
    const QString backup = elsewhere.filePath(QStringLiteral("kanoro.sqlite"));
    agent.stop();
    QVERIFY(QFile::copy(db, backup));
    QVERIFY(agent.start(db));
    const QJsonArray later = readings(pet, sinceBackup, 200, QDateTime(QDate(2025, 6, 1), QTime(7, 0), Qt::UTC));
    QCOMPARE(AgentProcess::code(seed::upload(agent, later)), QString());
    agent.stop();
    {
        // The earlier version's save: into its log, the stamp untouched.
        DatabaseWriter earlier(db);
        QVERIFY(earlier.exec("PRAGMA journal_mode=WAL"));
        QVERIFY(earlier.exec("INSERT INTO readings (pet_idx, ddate, dsec, time, wdate, wsec, wday, value, is_ketone)"
                             " VALUES (1, 20250701, 1751353200, '07:00', '2025-07-01', 25200, 2, 111, 0)"));
        earlier.closeLeavingLog();
    }
    const QString log = db + QStringLiteral("-wal");
    QVERIFY(sizeOf(log) > 32);
    const QByteArray logBytes = fileBytes(log);
    QVERIFY(QFile::remove(db));
    QVERIFY(QFile::copy(backup, db));

    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), QStringList { QStringLiteral("Before") });
    QCOMPARE(readingCount(agent, pet), 300);
    const QStringList aside = setAsideIn(agent.folder());
    QCOMPARE(aside.size(), 1);
    QVERIFY(aside.first().startsWith(QLatin1String("kanoro.sqlite-wal.not-for-this-file-")));
    QCOMPARE(fileBytes(agent.folder() + QLatin1Char('/') + aside.first()), logBytes);
    // The readings since the backup, uploaded again, are stored once.
    QCOMPARE(AgentProcess::code(seed::upload(agent, later)), QString());
    QCOMPARE(readingCount(agent, pet), 300 + sinceBackup);
    agent.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

// A journal whose first byte is zero (a crash before SQLite synced it) holds
// nothing SQLite plays: the file is left as it is and the journal emptied, so
// that the README's backup step can be met.
void TestAgentJournal::journalThatIsNotHotIsEmptied()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 300));
    agent.stop();
    const QString db = agent.dbPath();
    const QByteArray before = fileBytes(db);
    const QString journal = db + QStringLiteral("-journal");
    {
        QFile cold(journal);
        QVERIFY(cold.open(QIODevice::WriteOnly));
        QVERIFY(cold.write(QByteArray(512, '\0') + QByteArray(4096, '\x5a')) == 4608);
    }
    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), QStringList { QStringLiteral("Before") });
    agent.stop();
    QCOMPARE(sizeOf(journal), qint64(0));
    QCOMPARE(fileBytes(db), before);
    QVERIFY(setAsideIn(agent.folder()).isEmpty());
}

QTEST_GUILESS_MAIN(TestAgentJournal)
#include "tst_agent_journal.moc"
