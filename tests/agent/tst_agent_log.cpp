// The write-ahead log beside the database: it is played only onto the file it
// was written for. A crash keeps every acknowledged write; a log left beside
// a file made anew, another database put in place or a backup put back is
// moved aside and kept, and a damaged file is not written at all.
#include "AgentProcess.h"
#include "AgentSeed.h"
#include "DatabaseWriter.h"
#include "TestPaths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray hashOf(const QString &path)
{
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256);
}

ino_t inodeOf(const QString &path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).exists() ? QFileInfo(path).size() : -1;
}

// What SQLite itself says of the file, read without its log.
QString integrityOf(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    QString verdict;
    const QByteArray uri = "file:" + QFile::encodeName(path) + "?immutable=1";
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return verdict;
}

QStringList ownerNames(AgentProcess &agent)
{
    const QJsonObject reply = agent.command(QStringLiteral("getOwnerslist"), {});
    QStringList names;
    const int count = reply.value("owner").toObject().value("count").toString().toInt();
    for (int i = 0; i < count; ++i)
        names << reply.value(QStringLiteral("owner%1").arg(i)).toObject().value("owner_name").toString();
    return names;
}

int readingCount(AgentProcess &agent, const QString &pet)
{
    return seed::readings(agent.command(QStringLiteral("getLogbook1"), seed::allData(pet))).size();
}

QJsonArray readings(const QString &pet, int count, int firstValue, const QString &memo = QString())
{
    QJsonArray list;
    const QDateTime start(QDate(2024, 3, 1), QTime(7, 0), Qt::UTC);
    for (int i = 0; i < count; ++i)
        list.append(seed::reading(pet, QString::number(firstValue + i % 300),
            start.addSecs(qint64(i) * 3600).toString(Qt::ISODate), { { "memo", memo } }));
    return list;
}

// Owners and a cat with a few thousand readings, as a clinic's file has.
bool seedRecords(AgentProcess &agent, const QString &owner, int count, int firstValue, QString *pet = nullptr)
{
    const QString ownerIdx = seed::addOwner(agent, owner);
    const QString petIdx = seed::addPet(agent, ownerIdx, owner + QStringLiteral("'s cat"), QStringLiteral("Cat"));
    if (pet)
        *pet = petIdx;
    return !petIdx.isEmpty() && AgentProcess::code(seed::upload(agent, readings(petIdx, count, firstValue))).isEmpty()
        && readingCount(agent, petIdx) == count;
}

// The clinic's file as Kanoro leaves it when it closes.
bool seedAndClose(AgentProcess &agent, QString *pet)
{
    const bool seeded = agent.start() && seedRecords(agent, QStringLiteral("Before"), 3000, 60, pet);
    agent.stop();
    return seeded;
}

// Writes the agent acknowledges while another program reads the file, so
// that they stay in the log, and then the crash: the log is left holding
// acknowledged writes the file alone does not have.
bool crashWithLoggedWrites(AgentProcess &agent, QString *loggedPet)
{
    DatabaseWriter reader(agent.dbPath());
    if (!reader.holdSnapshot())
        return false;
    const QString owner = seed::addOwner(agent, QStringLiteral("Logged"));
    *loggedPet = seed::addPet(agent, owner, QStringLiteral("Mimi"), QStringLiteral("Cat"));
    if (loggedPet->isEmpty()
        || !AgentProcess::code(seed::upload(agent, readings(*loggedPet, 3, 150, QStringLiteral("after insulin"))))
                .isEmpty())
        return false;
    agent.kill();
    reader.closeLeavingLog();
    return sizeOf(agent.dbPath() + QStringLiteral("-wal")) > 0;
}

// Another clinic's file with 900 readings, closed cleanly: it has no log of
// its own.
bool makeOtherDatabase(const QString &path)
{
    AgentProcess second;
    const bool made = second.start(path) && seedRecords(second, QStringLiteral("Other"), 900, 300);
    second.stop();
    return made;
}

// The file as an agent from before stamps left it.
bool takeStampOff(const QString &path)
{
    DatabaseWriter file(path);
    return file.exec("DROP TABLE file_stamp");
}

// A backup made with SQLite's own copy: compacted, its pages laid out anew.
bool compactedCopy(const QString &from, const QString &to)
{
    DatabaseWriter file(from);
    const QByteArray sql = "VACUUM INTO '" + QFile::encodeName(to) + "'";
    return file.exec(sql.constData());
}

// As a user puts a backup back: its bytes copied over the file there.
bool copyOver(const QString &from, const QString &to)
{
    const ino_t inode = inodeOf(to);
    QFile file(to);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(fileBytes(from)) > 0 && file.flush()
        && inodeOf(to) == inode;
}

// The salts of the log's header, which SQLite changes each time it begins the
// log again from its start.
QByteArray logSalts(const QString &db)
{
    return fileBytes(db + QStringLiteral("-wal")).mid(16, 8);
}

// The base and generation of the stamp, as a connection sees the file.
QPair<int, int> stampOf(DatabaseWriter &connection)
{
    sqlite3_stmt *st = nullptr;
    QPair<int, int> stamp(-2, -2);
    if (sqlite3_prepare_v2(connection.handle(), "SELECT base, generation FROM file_stamp", -1, &st, nullptr)
            == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        stamp = qMakePair(sqlite3_column_int(st, 0), sqlite3_column_int(st, 1));
    sqlite3_finalize(st);
    return stamp;
}

QStringList setAsideLogs(const QString &folder)
{
    return QDir(folder).entryList({ QStringLiteral("kanoro.sqlite-wal.not-for-this-file-*") }, QDir::Files);
}

} // namespace

class TestAgentLog : public QObject {
    Q_OBJECT

private slots:
    void crashKeepsAcknowledgedWrites();
    void logPlayedOnlyOntoItsOwnFile_data();
    void logPlayedOnlyOntoItsOwnFile();
    void restartedLogGoesOnlyWithItsFile_data();
    void restartedLogGoesOnlyWithItsFile();
    void anotherProgramsLogGoesOnlyWithItsFile_data();
    void anotherProgramsLogGoesOnlyWithItsFile();
    void fileLostWhileRunningTakesNoLog_data();
    void fileLostWhileRunningTakesNoLog();
    void logThatCannotBeMovedAsideIsToldSo();
    void damagedFileIsNotWritten();
    void logIsEmptyAfterEveryWrite();
};

void TestAgentLog::crashKeepsAcknowledgedWrites()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000, 60, &pet));
    QString logged;
    QVERIFY(crashWithLoggedWrites(agent, &logged));
    QVERIFY(agent.start(agent.dbPath()));
    QCOMPARE(ownerNames(agent), (QStringList { QStringLiteral("Before"), QStringLiteral("Logged") }));
    QCOMPARE(readingCount(agent, pet), 3000);
    QCOMPARE(readingCount(agent, logged), 3);
    QVERIFY(setAsideLogs(agent.folder()).isEmpty());
    // Played and brought into the file at once: the file alone holds them now.
    agent.stop();
    QCOMPARE(integrityOf(agent.dbPath()), QStringLiteral("ok"));
    QVERIFY(sizeOf(agent.dbPath() + QStringLiteral("-wal")) <= 0);
}

void TestAgentLog::logPlayedOnlyOntoItsOwnFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("owners"); // shown after the next start
    QTest::newRow("file removed, base copied in") << "base copy" << QStringList();
    QTest::newRow("file removed, made anew by the agent") << "removed" << QStringList();
    QTest::newRow("another database renamed over it") << "other database" << QStringList { "Other" };
    QTest::newRow("an older backup copied over it") << "backup" << QStringList { "Before" };
    // Its bytes are those the log began from: only the copy tells it apart.
    QTest::newRow("a backup identical to the file the log began from")
        << "identical backup" << QStringList { "Before" };
}

void TestAgentLog::logPlayedOnlyOntoItsOwnFile()
{
    QFETCH(QString, change);
    QFETCH(QStringList, owners);
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath(QStringLiteral("other.sqlite"));
    if (change == "other database")
        QVERIFY(makeOtherDatabase(other));
    AgentProcess agent;
    QVERIFY(agent.start());
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000, 60, &pet));
    const QString db = agent.dbPath();
    const QString backup = elsewhere.filePath(QStringLiteral("backup.sqlite"));
    QVERIFY(QFile::copy(db, backup));
    // Written after the backup and brought into the file: not in the backup.
    if (change != "identical backup")
        QVERIFY(!seed::addOwner(agent, QStringLiteral("After backup")).isEmpty());
    QString logged;
    QVERIFY(crashWithLoggedWrites(agent, &logged));
    const QByteArray log = fileBytes(db + QStringLiteral("-wal"));
    if (change == "base copy") {
        QVERIFY(QFile::remove(db));
        QVERIFY(QFile::copy(TestPaths::binary(QStringLiteral("kanoro.sqlite")), db));
    } else if (change == "removed") {
        QVERIFY(QFile::remove(db));
    } else if (change == "other database") {
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(db).constData()) == 0);
    } else {
        QVERIFY(copyOver(backup, db));
    }
    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), owners);
    if (change == "other database")
        QCOMPARE(readingCount(agent, QStringLiteral("1")), 900);
    if (change.endsWith("backup"))
        QCOMPARE(readingCount(agent, pet), 3000);
    // The next pet gets no other pet's readings.
    const QString owner = seed::addOwner(agent, QStringLiteral("New"));
    const QString fresh = seed::addPet(agent, owner, QStringLiteral("Nabi"), QStringLiteral("Cat"));
    QVERIFY(!fresh.isEmpty());
    QCOMPARE(readingCount(agent, fresh), 0);
    // The log is kept, under a name that says what it is.
    const QStringList aside = setAsideLogs(agent.folder());
    QCOMPARE(aside.size(), 1);
    QCOMPARE(fileBytes(agent.folder() + QLatin1Char('/') + aside.first()), log);
    QVERIFY(fileBytes(agent.folder() + QStringLiteral("/kanoro_agent.log")).contains(aside.first().toUtf8()));
    agent.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
    // Kept at later starts too.
    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), owners + QStringList { QStringLiteral("New") });
    agent.stop();
    QCOMPARE(setAsideLogs(agent.folder()), aside);
}

// SQLite begins a log again from its start, without shrinking it, once
// everything in it is in the file while another program still reads: the log
// then holds only the pages of the writes since. Put back instead of the file:
// a backup from before the file had its stamp, as it was or compacted.
void TestAgentLog::restartedLogGoesOnlyWithItsFile_data()
{
    QTest::addColumn<QString>("putBack");
    QTest::addColumn<QStringList>("owners"); // shown after the next start
    QTest::newRow("nothing: the file itself") << "" << QStringList { "Before", "W1", "W2" };
    QTest::newRow("the same file from before its stamp") << "copy" << QStringList { "Before" };
    QTest::newRow("a compacted copy from before its stamp") << "compacted" << QStringList { "Before" };
    // Stamped, and at a generation the log passed through before SQLite
    // began it again: what it lacks is no longer in the log.
    QTest::newRow("the stamped file from before W1") << "stamped" << QStringList { "Before" };
}

void TestAgentLog::restartedLogGoesOnlyWithItsFile()
{
    QFETCH(QString, putBack);
    QFETCH(QStringList, owners);
    AgentProcess agent;
    QString pet;
    QVERIFY(seedAndClose(agent, &pet));
    const QString db = agent.dbPath();
    QVERIFY(takeStampOff(db));
    QTemporaryDir elsewhere;
    const QString backup = elsewhere.filePath(QStringLiteral("backup.sqlite"));
    if (putBack == "copy")
        QVERIFY(QFile::copy(db, backup));
    else if (putBack == "compacted")
        QVERIFY(compactedCopy(db, backup));

    QVERIFY(agent.start(db));
    if (putBack == "stamped")
        QVERIFY(QFile::copy(db, backup));
    DatabaseWriter reader(db);
    QVERIFY(reader.holdSnapshot());
    QVERIFY(!seed::addOwner(agent, QStringLiteral("W1")).isEmpty());
    // The reader moves on, and now reads W1 from the log.
    reader.release();
    QVERIFY(reader.holdSnapshot());
    agent.kill();
    // The next agent brings the whole log into the file but cannot empty it.
    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), (QStringList { QStringLiteral("Before"), QStringLiteral("W1") }));
    reader.release();
    QVERIFY(reader.holdSnapshot());
    const QByteArray salts = logSalts(db);
    QVERIFY(!seed::addOwner(agent, QStringLiteral("W2")).isEmpty());
    QVERIFY2(logSalts(db) != salts, "SQLite did not begin the log again");
    agent.kill();
    // The log says it began from the file as W2 found it.
    reader.release();
    QCOMPARE(stampOf(reader), qMakePair(2, 3));
    reader.closeLeavingLog();
    const QByteArray log = fileBytes(db + QStringLiteral("-wal"));

    if (!putBack.isEmpty())
        QVERIFY(copyOver(backup, db));
    QVERIFY(agent.start(db));
    QCOMPARE(AgentProcess::code(agent.command(QStringLiteral("getOwnerslist"), {})), QString());
    QCOMPARE(ownerNames(agent), owners);
    QCOMPARE(readingCount(agent, pet), 3000);
    const QStringList aside = setAsideLogs(agent.folder());
    QCOMPARE(aside.size(), putBack.isEmpty() ? 0 : 1);
    if (!aside.isEmpty())
        QCOMPARE(fileBytes(agent.folder() + QLatin1Char('/') + aside.first()), log);
    agent.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

// A log that holds only another program's writes (a database viewer that
// added readings and died): no page of it shows which file it was written
// for. It is played onto that file, untouched since, and onto no other.
void TestAgentLog::anotherProgramsLogGoesOnlyWithItsFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("readings"); // of the first pet after the next start
    QTest::newRow("nothing: the file itself") << "" << 3082;
    QTest::newRow("file removed, base copied in") << "base copy" << 0;
    QTest::newRow("an identical backup copied over it") << "backup" << 3000;
}

void TestAgentLog::anotherProgramsLogGoesOnlyWithItsFile()
{
    QFETCH(QString, change);
    QFETCH(int, readings);
    AgentProcess agent;
    QString pet;
    QVERIFY(seedAndClose(agent, &pet));
    const QString db = agent.dbPath();
    QTemporaryDir elsewhere;
    const QString backup = elsewhere.filePath(QStringLiteral("backup.sqlite"));
    QVERIFY(QFile::copy(db, backup));
    {
        DatabaseWriter viewer(db);
        QVERIFY(viewer.exec("BEGIN"));
        for (int i = 0; i < 82; ++i) {
            const QByteArray sql
                = "INSERT INTO readings (pet_idx, ddate, dsec, time, wdate, wsec, wday, value, is_ketone)"
                  " VALUES ("
                + pet.toLatin1() + ", 0, " + QByteArray::number(1800000000 + i * 60)
                + ", '2027-01-15T08:00:00Z', '2027-01-15', 28800, 5, 120, 0)";
            QVERIFY(viewer.exec(sql.constData()));
        }
        QVERIFY(viewer.exec("COMMIT"));
        viewer.closeLeavingLog();
    }
    QVERIFY(sizeOf(db + QStringLiteral("-wal")) > 0);
    if (change == "base copy") {
        QVERIFY(QFile::remove(db));
        QVERIFY(QFile::copy(TestPaths::binary(QStringLiteral("kanoro.sqlite")), db));
    } else if (change == "backup") {
        QVERIFY(copyOver(backup, db));
    }
    QVERIFY(agent.start(db));
    QCOMPARE(AgentProcess::code(agent.command(QStringLiteral("getOwnerslist"), {})), QString());
    QCOMPARE(ownerNames(agent), change == "base copy" ? QStringList() : QStringList { QStringLiteral("Before") });
    if (change != "base copy")
        QCOMPARE(readingCount(agent, pet), readings);
    QCOMPARE(setAsideLogs(agent.folder()).size(), change.isEmpty() ? 0 : 1);
    agent.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

void TestAgentLog::fileLostWhileRunningTakesNoLog_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("removed, then made anew") << false;
    QTest::newRow("another database renamed over it") << true;
}

void TestAgentLog::fileLostWhileRunningTakesNoLog()
{
    QFETCH(bool, replaced);
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath(QStringLiteral("other.sqlite"));
    QVERIFY(makeOtherDatabase(other));
    AgentProcess agent;
    QVERIFY(agent.start());
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000, 60));
    const QString db = agent.dbPath();
    DatabaseWriter reader(db);
    QVERIFY(reader.holdSnapshot());
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Logged")).isEmpty());
    QVERIFY(sizeOf(db + QStringLiteral("-wal")) > 0);
    if (replaced)
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(db).constData()) == 0);
    else
        QVERIFY(QFile::remove(db));
    QCOMPARE(
        AgentProcess::code(agent.command(QStringLiteral("addOwnerinfo"),
            { { QStringLiteral("owner_idx"), QString() }, { QStringLiteral("owner_name"), QStringLiteral("Lost") } })),
        QStringLiteral("db004"));
    // Closed in order, as Kanoro closes it.
    agent.stop();
    reader.closeLeavingLog();
    if (!replaced)
        QVERIFY(QFile::copy(TestPaths::binary(QStringLiteral("kanoro.sqlite")), db));
    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), replaced ? QStringList { QStringLiteral("Other") } : QStringList());
    if (replaced)
        QCOMPARE(readingCount(agent, QStringLiteral("1")), 900);
    QCOMPARE(setAsideLogs(agent.folder()).size(), 1);
    agent.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

// A shared folder with the sticky bit: another member's log of another file
// lies beside the database, and no other member may move it. The file is not
// opened, and the reason says so.
void TestAgentLog::logThatCannotBeMovedAsideIsToldSo()
{
    if (::geteuid() != 0)
        QSKIP("runs the agent as another account: needs the superuser");
    const gid_t clinic = 61000;
    const uid_t member = 61001, other = 61002;
    AgentProcess elsewhere;
    QVERIFY(elsewhere.start());
    QVERIFY(seedRecords(elsewhere, QStringLiteral("Elsewhere"), 300, 60));
    QString logged;
    QVERIFY(crashWithLoggedWrites(elsewhere, &logged));
    const QByteArray foreignLog = fileBytes(elsewhere.dbPath() + QStringLiteral("-wal"));

    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString folder = dir.filePath(QStringLiteral("kanoro"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chown(QFile::encodeName(folder).constData(), 0, clinic) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 01770) == 0);
    const QString db = folder + QStringLiteral("/kanoro.sqlite");
    AgentProcess agent;
    agent.setAccount(member, clinic);
    QVERIFY(agent.start(db));
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 300, 60));
    agent.stop();
    const QString log = db + QStringLiteral("-wal");
    {
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(foreignLog) == foreignLog.size());
    }
    QVERIFY(::chown(QFile::encodeName(log).constData(), other, clinic) == 0);
    QVERIFY(::chmod(QFile::encodeName(log).constData(), 0660) == 0);
    const QByteArray file = hashOf(db);

    QVERIFY(agent.start(db));
    const QJsonObject reply = agent.command(QStringLiteral("getOwnerslist"), {});
    QCOMPARE(AgentProcess::code(reply), QStringLiteral("db001"));
    QCOMPARE(reply.value("return").toObject().value("reason").toString(), QStringLiteral("log not set aside"));
    agent.stop();
    QCOMPARE(fileBytes(log), foreignLog);
    QCOMPARE(hashOf(db), file);
    QVERIFY(setAsideLogs(folder).isEmpty());
}

// A file that fails SQLite's check is left exactly as it is, and so is the
// log beside it: neither the open nor the close brings the log into it.
void TestAgentLog::damagedFileIsNotWritten()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000, 60));
    QString logged;
    QVERIFY(crashWithLoggedWrites(agent, &logged));
    const QString db = agent.dbPath();
    {
        // A page of readings in the second half of the file overwritten.
        QFile file(db);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 pages = file.size() / 4096;
        QVERIFY(pages > 20);
        QVERIFY(file.seek((pages * 3 / 4) * 4096));
        QVERIFY(file.write(QByteArray(4096, '\x5a')) == 4096);
    }
    const QByteArray file = hashOf(db);
    const QByteArray log = hashOf(db + QStringLiteral("-wal"));
    QVERIFY(agent.start(db));
    const QJsonObject reply = agent.command(QStringLiteral("getOwnerslist"), {});
    QCOMPARE(AgentProcess::code(reply), QStringLiteral("db001"));
    QCOMPARE(reply.value("return").toObject().value("reason").toString(), QStringLiteral("damaged"));
    agent.stop();
    QCOMPARE(hashOf(db), file);
    QCOMPARE(hashOf(db + QStringLiteral("-wal")), log);
}

// Every write is in the file itself before it is acknowledged, so a crash
// between writes leaves no log to play.
void TestAgentLog::logIsEmptyAfterEveryWrite()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 500, 60, &pet));
    QCOMPARE(sizeOf(agent.dbPath() + QStringLiteral("-wal")), qint64(0));
    QCOMPARE(AgentProcess::code(agent.command(QStringLiteral("addGlucose"),
                 seed::reading(pet, QStringLiteral("123"), QStringLiteral("2024-05-01T08:00:00+09:00")))),
        QString());
    QCOMPARE(sizeOf(agent.dbPath() + QStringLiteral("-wal")), qint64(0));
    agent.kill();
    QCOMPARE(integrityOf(agent.dbPath()), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(TestAgentLog)
#include "tst_agent_log.moc"
