// Failures that must not look like success, and files that are not ours:
// a write that fails on a full disk, a damaged database, another program's
// SQLite file and files from before ours were marked.
#include "AgentProcess.h"
#include "AgentSeed.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

const int kOurApplicationId = 0x4B4E524F;

bool runSql(const QString &path, const char *script)
{
    sqlite3 *db = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, script, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

int readInt(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    int value = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QJsonArray readings(const QString &pet, int count, int day)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(seed::reading(pet, QString::number(40 + i % 500),
            QDateTime(QDate(2024, 7, day), QTime(0, 0), Qt::UTC).addSecs(i * 61).toString(Qt::ISODate),
            { { "memo", QStringLiteral("reading %1").arg(i) } }));
    return list;
}

QString code(const QJsonObject &reply)
{
    return AgentProcess::code(reply);
}

} // namespace

class TestAgentFiles : public QObject {
    Q_OBJECT

private slots:
    void failedWriteReportsNothingAdded();
    void damagedFileRefusedAndUntouched();
    void foreignFileRefusedAndUntouched_data();
    void foreignFileRefusedAndUntouched();
    void ourFilesAreMarked();
};

void TestAgentFiles::failedWriteReportsNothingAdded()
{
    AgentProcess agent;
    // Room for the first records, not for a download of thousands of readings.
    agent.setFileSizeLimit(200 * 1024);
    QVERIFY(agent.start());
    const QString pet = seed::addPet(agent, seed::addOwner(agent));
    QVERIFY(!pet.isEmpty());
    const QJsonObject reply = seed::upload(agent, readings(pet, 6000, 1));
    // The full disk named as such, not as a file that cannot be opened.
    QCOMPARE(code(reply), QStringLiteral("db003"));
    // Nothing but the code: no count of readings that were never stored.
    QCOMPARE(reply.keys(), QStringList { QStringLiteral("return") });
    // The file stays in use: what is stored can still be read.
    QCOMPARE(code(agent.command(QStringLiteral("getPetinfo"), { { "pet_idx", pet } })), QString());
    QCOMPARE(seed::readings(agent.command(QStringLiteral("getLogbook1"), seed::allData(pet))).size(), 0);
    agent.kill();
    agent.setFileSizeLimit(0);
    QVERIFY(agent.start(agent.dbPath()));
    QCOMPARE(seed::readings(agent.command(QStringLiteral("getLogbook1"), seed::allData(pet))).size(), 0);
    // With room again the same download is stored whole.
    QCOMPARE(seed::upload(agent, readings(pet, 6000, 1)).value("upload").toObject().value("added").toString(),
        QStringLiteral("6000"));
}

void TestAgentFiles::damagedFileRefusedAndUntouched()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    const QString owner = seed::addOwner(agent);
    const QString pet = seed::addPet(agent, owner);
    QCOMPARE(code(seed::upload(agent, readings(pet, 2000, 2))), QString());
    agent.stop();
    // Damage pages in the middle of the file, where the readings are.
    const QString db = agent.dbPath();
    {
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() > 64 * 4096);
        QVERIFY(f.seek(30 * 4096));
        f.write(QByteArray(16 * 4096, char(0xA5)));
    }
    const QByteArray damaged = fileHash(db);
    QVERIFY(agent.start(db));
    QCOMPARE(code(agent.command(QStringLiteral("getOwnerslist"), {})), QStringLiteral("db001"));
    const QJsonObject upload = seed::upload(agent, readings(pet, 2000, 3));
    QCOMPARE(code(upload), QStringLiteral("db001"));
    QCOMPARE(upload.keys(), QStringList { QStringLiteral("return") });
    QCOMPARE(code(agent.command(QStringLiteral("setOwnerinfo"), { { "owner_idx", owner }, { "owner_name", "New" } })),
        QStringLiteral("db001"));
    agent.stop();
    QCOMPARE(fileHash(db), damaged);
}

void TestAgentFiles::foreignFileRefusedAndUntouched_data()
{
    QTest::addColumn<QByteArray>("script"); // empty: a file that is no database
    QTest::newRow("other program") << QByteArray(
        "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes(text) VALUES('keep me');");
    QTest::newRow("other mark") << QByteArray("PRAGMA application_id=42; CREATE TABLE owners(x);");
    QTest::newRow("our names, other version") << QByteArray("CREATE TABLE owners(a); PRAGMA user_version=3;");
    QTest::newRow("version only") << QByteArray("PRAGMA user_version=5;");
    QTest::newRow("no database") << QByteArray();
}

void TestAgentFiles::foreignFileRefusedAndUntouched()
{
    QFETCH(QByteArray, script);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("kanoro.sqlite"));
    if (script.isEmpty()) {
        QFile f(db);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("owner,pet\n").repeated(1000));
    } else {
        QVERIFY(runSql(db, script.constData()));
    }
    const QByteArray before = fileHash(db);
    AgentProcess agent;
    QVERIFY(agent.start(db));
    QCOMPARE(code(agent.command(QStringLiteral("getOwnerslist"), {})), QStringLiteral("db001"));
    QCOMPARE(code(agent.command(QStringLiteral("addOwnerinfo"), { { "owner_idx", "" }, { "owner_name", "X" } })),
        QStringLiteral("db001"));
    agent.stop();
    QCOMPARE(fileHash(db), before);
}

void TestAgentFiles::ourFilesAreMarked()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Before")).isEmpty());
    agent.stop();
    QCOMPARE(readInt(agent.dbPath(), "PRAGMA application_id"), kOurApplicationId);
    // A file from before files were marked is still ours, and gets the mark.
    QVERIFY(runSql(agent.dbPath(), "PRAGMA application_id=0;"));
    QVERIFY(agent.start(agent.dbPath()));
    const QJsonObject owners = agent.command(QStringLiteral("getOwnerslist"), {});
    QCOMPARE(owners.value("owner0").toObject().value("owner_name").toString(), QStringLiteral("Before"));
    agent.stop();
    QCOMPARE(readInt(agent.dbPath(), "PRAGMA application_id"), kOurApplicationId);
    // An empty file, as the installer may leave it, becomes ours.
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("kanoro.sqlite"));
    QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
    QVERIFY(agent.start(empty));
    QCOMPARE(code(agent.command(QStringLiteral("getOwnerslist"), {})), QString());
    agent.stop();
    QCOMPARE(readInt(empty, "PRAGMA application_id"), kOurApplicationId);
}

QTEST_GUILESS_MAIN(TestAgentFiles)
#include "tst_agent_files.moc"
