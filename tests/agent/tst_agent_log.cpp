// What the agent confirms is in the database file itself: a plain copy of the
// file is a whole backup, and nothing beside it holds a confirmed record. A
// journal a crash leaves is played only onto the file it began from, whatever
// was done to the file's attributes; one beside another file is moved aside
// and kept. The log an earlier version left is brought into the file. A side
// file that cannot be read, moved or written is told, naming it, and the
// look at them writes nothing.
#include "AgentProcess.h"
#include "AgentSeed.h"
#include "CutOffWrite.h"
#include "DatabaseFiles.h"
#include "DatabaseWriter.h"
#include "OtherAccount.h"
#include "TestPaths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace {

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// What the agent shows after its next start: the owners, and the readings of
// the first owner's cat.
struct Shown {
    QStringList owners;
    int readings = -1;
};

Shown shownAfterStart(AgentProcess &agent, const QString &db, const QString &pet = QStringLiteral("1"))
{
    Shown shown;
    if (!agent.start(db))
        return shown;
    shown.owners = ownerNames(agent);
    shown.readings = readingCount(agent, pet);
    return shown;
}

// The reason of the agent's refusal to open its file, and the file it names.
QPair<QString, QString> refusal(AgentProcess &agent)
{
    const QJsonObject returned = agent.command(QStringLiteral("getOwnerslist"), {}).value("return").toObject();
    return { returned.value("code").toString() + QLatin1Char(' ') + returned.value("reason").toString(),
        returned.value("file").toString() };
}

// The names, modes and bytes of every file in a folder.
QMap<QString, QByteArray> folderState(const QString &folder)
{
    QMap<QString, QByteArray> state;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        // The agent's own log and key change at every start.
        if (file.fileName().startsWith(QLatin1String("kanoro_agent.log")) || file.fileName() == "agent.key")
            continue;
        state.insert(file.fileName(),
            QByteArray::number(int(file.permissions())) + ':' + hashOf(file.absoluteFilePath()).toHex());
    }
    return state;
}

// A folder an earlier version left after a crash, its log holding records it
// had confirmed ("Ann Lee" with her cat Bori and a reading of 142; "Ben Kim"
// with his dog Nabi and 20 readings). "log-unstamped": a version that marked
// no file and brought the log in only when it had grown (the file alone holds
// no record at all). "log-stamped": the version just before the rollback
// journal, killed while another program read the file (the file alone holds
// only "Ann Lee").
QString copyEarlierFolder(const QString &name, const QString &to)
{
    const QString from = TestPaths::source(QStringLiteral("tests/agent/data/") + name);
    for (const QString &file : QDir(from).entryList(QDir::Files)) {
        if (!QFile::copy(from + QLatin1Char('/') + file, to + QLatin1Char('/') + file))
            return QString();
        QFile::setPermissions(to + QLatin1Char('/') + file, QFile::ReadOwner | QFile::WriteOwner);
    }
    return to + QStringLiteral("/kanoro.sqlite");
}

const QStringList kEarlierOwners { QStringLiteral("Ann Lee"), QStringLiteral("Ben Kim") };

// The log's pages as the file would hold them once the log was brought in:
// page number and offset of the newest committed copy.
QList<QPair<quint32, qint64>> newestLogPages(const QByteArray &log)
{
    QList<QPair<quint32, qint64>> pages;
    const quint32 pageSize = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(log.constData() + 8));
    QHash<quint32, qint64> newest;
    for (qint64 at = 32; at + 24 + qint64(pageSize) <= log.size(); at += 24 + pageSize)
        newest.insert(qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(log.constData() + at)), at + 24);
    for (auto it = newest.cbegin(); it != newest.cend(); ++it)
        pages.append({ it.key(), it.value() });
    std::sort(pages.begin(), pages.end());
    return pages;
}

} // namespace

class TestAgentLog : public QObject {
    Q_OBJECT

private slots:
    void saveWhileAnotherProgramReadsStoresNothing();
    void cutOffWriteGoesOnlyWithItsFile_data();
    void cutOffWriteGoesOnlyWithItsFile();
    void firstSaveOfANewFileCutOff();
    void playsBackAsSQLiteDoes_data();
    void playsBackAsSQLiteDoes();
    void crashDuringRealSaves();
    void twoAgentsOnOneFile();
    void fileLostWhileRunningTakesNothing_data();
    void fileLostWhileRunningTakesNothing();
    void earlierVersionsLogIsBroughtIn_data();
    void earlierVersionsLogIsBroughtIn();
    void earlierVersionsLogOfAnotherFileIsSetAside_data();
    void earlierVersionsLogOfAnotherFileIsSetAside();
    void damagedFileIsNotWritten();
    void sideFileOfAnotherAccountIsTold_data();
    void sideFileOfAnotherAccountIsTold();
    void backupPutBackLeavesEveryMemberAbleToSave_data();
    void backupPutBackLeavesEveryMemberAbleToSave();
};

// Another program's read keeps a save from the file: the save waits, is
// refused with its own code and stores nothing, never confirmed into a log. A
// backup copied right after a crash then holds every confirmed record.
void TestAgentLog::saveWhileAnotherProgramReadsStoresNothing()
{
    AgentProcess agent;
    QVERIFY(agent.start(QString(), { QStringLiteral("--busy-wait"), QStringLiteral("300") }));
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000, &pet));
    const QString db = agent.dbPath();
    {
        DatabaseWriter reader(db);
        QVERIFY(reader.holdSnapshot());
        QCOMPARE(AgentProcess::code(agent.command(
                     QStringLiteral("addOwnerinfo"), { { "owner_idx", "" }, { "owner_name", "Refused" } })),
            QStringLiteral("db002"));
        QCOMPARE(AgentProcess::code(agent.command(QStringLiteral("addGlucose"),
                     seed::reading(pet, QStringLiteral("123"), QStringLiteral("2025-05-01T08:00:00Z")))),
            QStringLiteral("db002"));
        // Reading goes on meanwhile.
        QCOMPARE(ownerNames(agent), QStringList { QStringLiteral("Before") });
    }
    QVERIFY(!seed::addOwner(agent, QStringLiteral("After")).isEmpty());
    QCOMPARE(AgentProcess::code(agent.command(QStringLiteral("addGlucose"),
                 seed::reading(pet, QStringLiteral("124"), QStringLiteral("2025-05-01T09:00:00Z")))),
        QString());
    // Nothing beside the file holds a confirmed record.
    QCOMPARE(sizeOf(db + QStringLiteral("-journal")), qint64(0));
    QVERIFY(!QFileInfo::exists(db + QStringLiteral("-wal")));
    agent.kill();

    QTemporaryDir elsewhere;
    const QString backup = elsewhere.filePath(QStringLiteral("kanoro.sqlite"));
    QVERIFY(QFile::copy(db, backup));
    QCOMPARE(valueInFileAlone(backup, "SELECT group_concat(owner_name) FROM owners"), QStringLiteral("Before,After"));
    AgentProcess restored;
    const Shown shown = shownAfterStart(restored, backup, pet);
    QCOMPARE(shown.owners, (QStringList { QStringLiteral("Before"), QStringLiteral("After") }));
    QCOMPARE(shown.readings, 3001);
}

// A save cut off halfway by a crash, and then what a user or the system may
// do to the file before the next start.
void TestAgentLog::cutOffWriteGoesOnlyWithItsFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("owners"); // shown after the next start
    QTest::addColumn<bool>("setAside"); // the journal is moved aside
    const QStringList confirmed { "Before", "Confirmed" };
    QTest::newRow("nothing") << "" << confirmed << false;
    QTest::newRow("chmod to the mode it has") << "chmod" << confirmed << false;
    QTest::newRow("chgrp") << "chgrp" << confirmed << false;
    QTest::newRow("touch") << "touch" << confirmed << false;
    QTest::newRow("a hard link (cp -al snapshot)") << "link" << confirmed << false;
    QTest::newRow("an extended attribute") << "xattr" << confirmed << false;
    QTest::newRow("moved out with its side files and back") << "move out and back" << confirmed << false;
    QTest::newRow("file and journal copied elsewhere with cp -a") << "cp -a" << confirmed << false;
    QTest::newRow("the journal's time ahead of the clock") << "journal in the future" << confirmed << false;
    // Taken right before the save that was cut off: nothing confirmed since.
    QTest::newRow("a backup identical to the file the save began from, copied over it")
        << "identical backup" << QStringList { "Before" } << false;
    QTest::newRow("an older backup copied over it") << "older backup" << QStringList { "Before" } << true;
    QTest::newRow("another database renamed over it") << "other database" << QStringList { "Other" } << true;
    QTest::newRow("file removed, base copied in") << "base copy" << QStringList() << true;
    QTest::newRow("file removed, made anew by the agent") << "removed" << QStringList() << false;
    // Its journal holds no stamp, nor page 1 yet: played, as SQLite would.
    QTest::newRow("another program's save cut off, nothing done") << "another program" << confirmed << false;
    // Past page 1, SQLite's count of changes tells its file.
    QTest::newRow("another program's save cut off past page 1, nothing done")
        << "another program past page 1" << confirmed << false;
    QTest::newRow("another program's save cut off past page 1, an older backup copied over it")
        << "another program past page 1, older backup" << QStringList { "Before" } << true;
    // Rows changed in place: its journal holds neither, only the file's
    // length when the change began.
    QTest::newRow("another program's change in place cut off, nothing done")
        << "another program in place" << confirmed << false;
    QTest::newRow("another program's change in place cut off, an older backup of another length copied over it")
        << "another program in place, older backup" << QStringList { "Before" } << true;
}

void TestAgentLog::cutOffWriteGoesOnlyWithItsFile()
{
    QFETCH(QString, change);
    QFETCH(QStringList, owners);
    QFETCH(bool, setAside);
    QTemporaryDir elsewhere;
    AgentProcess other;
    const QString otherDb = elsewhere.filePath(QStringLiteral("other.sqlite"));
    if (change == "other database") {
        QVERIFY(other.start(otherDb));
        QVERIFY(seedRecords(other, QStringLiteral("Other"), 900));
        other.stop();
    }
    AgentProcess agent;
    QVERIFY(agent.start());
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000, &pet));
    const QString db = agent.dbPath();
    const QString backup = elsewhere.filePath(QStringLiteral("backup.sqlite"));
    QVERIFY(QFile::copy(db, backup));
    if (change != "identical backup")
        QVERIFY(!seed::addOwner(agent, QStringLiteral("Confirmed")).isEmpty());
    // Readings that make the file longer than the backup.
    if (change.contains("in place, older backup")) {
        const QDateTime later(QDate(2025, 3, 1), QTime(7, 0), Qt::UTC);
        QCOMPARE(AgentProcess::code(seed::upload(agent, readings(pet, 300, 60, later))), QString());
    }
    agent.stop();
    const CutOffWrite cut = cutOffWrite(db, 400,
        change == "another program"          ? CutOffWrite::OtherProgram
            : change.contains("past page 1") ? CutOffWrite::OtherProgramPastPageOne
            : change.contains("in place")    ? CutOffWrite::OtherProgramInPlace
                                             : CutOffWrite::Agent);
    QVERIFY(cut.journalLeft);
    QVERIFY(cut.fileWritten);
    const QString journal = db + QStringLiteral("-journal");
    const QByteArray journalBytes = fileBytes(journal);

    const QByteArray native = QFile::encodeName(db);
    QString opened = db;
    if (change == "chmod") {
        QVERIFY(::chmod(native.constData(), 0600) == 0);
    } else if (change == "chgrp") {
        QVERIFY(::chown(native.constData(), uid_t(-1), ::getegid() == 0 ? 61000 : ::getegid()) == 0);
    } else if (change == "touch") {
        QVERIFY(run(QStringLiteral("touch"), { db }));
    } else if (change == "link") {
        QVERIFY(run(QStringLiteral("cp"), { QStringLiteral("-al"), agent.folder(), elsewhere.filePath("snapshot") }));
    } else if (change == "xattr") {
        QVERIFY(::setxattr(native.constData(), "user.kanoro.test", "1", 1, 0) == 0);
    } else if (change == "move out and back") {
        const QString aside = elsewhere.filePath(QStringLiteral("aside"));
        QVERIFY(QDir().mkpath(aside));
        for (const QString &name : { QStringLiteral("kanoro.sqlite"), QStringLiteral("kanoro.sqlite-journal") })
            QVERIFY(run(QStringLiteral("mv"), { agent.folder() + QLatin1Char('/') + name, aside }));
        for (const QString &name : { QStringLiteral("kanoro.sqlite"), QStringLiteral("kanoro.sqlite-journal") })
            QVERIFY(run(QStringLiteral("mv"), { aside + QLatin1Char('/') + name, agent.folder() }));
    } else if (change == "cp -a") {
        const QString copy = elsewhere.filePath(QStringLiteral("copy"));
        QVERIFY(QDir().mkpath(copy));
        QVERIFY(run(QStringLiteral("cp"), { QStringLiteral("-a"), db, journal, copy }));
        opened = copy + QStringLiteral("/kanoro.sqlite");
    } else if (change == "journal in the future") {
        QVERIFY(run(QStringLiteral("touch"), { QStringLiteral("-d"), QStringLiteral("+2 hours"), journal }));
    } else if (change == "identical backup" || change.endsWith("older backup")) {
        QVERIFY(sizeOf(backup) != sizeOf(db) || !change.contains("in place"));
        QVERIFY(run(QStringLiteral("cp"), { backup, db }));
    } else if (change == "other database") {
        QVERIFY(::rename(QFile::encodeName(otherDb).constData(), native.constData()) == 0);
    } else if (change == "base copy") {
        QVERIFY(QFile::remove(db));
        QVERIFY(QFile::copy(TestPaths::binary(QStringLiteral("kanoro.sqlite")), db));
    } else if (change == "removed") {
        QVERIFY(QFile::remove(db));
    }

    const Shown shown = shownAfterStart(agent, opened);
    QCOMPARE(shown.owners, owners);
    if (!owners.isEmpty())
        QCOMPARE(shown.readings, owners.first() == "Other" ? 900 : 3000);
    const QString folder = QFileInfo(opened).absolutePath();
    const QStringList aside = setAsideIn(folder);
    QCOMPARE(aside.size(), setAside ? 1 : 0);
    if (setAside) {
        // Kept as it was, under a name that says what it is.
        QCOMPARE(fileBytes(folder + QLatin1Char('/') + aside.first()), journalBytes);
        QVERIFY(fileBytes(folder + QStringLiteral("/kanoro_agent.log")).contains(aside.first().toUtf8()));
    }
    // The next save goes in, and the file is sound.
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Next")).isEmpty());
    agent.stop();
    QCOMPARE(sizeOf(opened + QStringLiteral("-journal")) > 0, false);
    QCOMPARE(integrityOf(opened), QStringLiteral("ok"));
    QCOMPARE(
        valueInFileAlone(opened, "SELECT count(*) FROM owners WHERE owner_name LIKE 'Cut off%'"), QStringLiteral("0"));
}

// A crash in the first save into a new, empty file (the first start's):
// played back to the empty file it began from, which the agent then makes
// anew.
void TestAgentLog::firstSaveOfANewFileCutOff()
{
    QTemporaryDir data;
    const QString db = data.filePath(QStringLiteral("kanoro.sqlite"));
    {
        QFile empty(db);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    const CutOffWrite cut = cutOffWrite(db, 400, CutOffWrite::FirstWrite);
    QVERIFY(cut.journalLeft);
    QVERIFY(cut.fileWritten);
    AgentProcess agent;
    const Shown shown = shownAfterStart(agent, db);
    QCOMPARE(shown.owners, QStringList());
    QVERIFY(setAsideIn(data.path()).isEmpty());
    QVERIFY(!seed::addOwner(agent, QStringLiteral("First")).isEmpty());
    agent.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
    QCOMPARE(valueInFileAlone(db, "SELECT group_concat(owner_name) FROM owners"), QStringLiteral("First"));
}

// The file's own journal is played back by SQLite in the agent's connection,
// which keeps the journal file (deleting it, as SQLite does elsewhere, the
// sticky bit forbids to other members): the file it leaves is byte for byte
// the one a plain SQLite connection's playing leaves, for saves of every size
// (one journal segment or several, a file grown or not).
void TestAgentLog::playsBackAsSQLiteDoes_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("a few rows") << 3;
    QTest::newRow("400 rows") << 400;
    QTest::newRow("4000 rows") << 4000;
}

void TestAgentLog::playsBackAsSQLiteDoes()
{
    QFETCH(int, rows);
    AgentProcess agent;
    QVERIFY(agent.start());
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000));
    agent.stop();
    const QString db = agent.dbPath();
    const QByteArray before = fileBytes(db);
    QVERIFY(cutOffWrite(db, rows).journalLeft);
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("kanoro.sqlite"));
    QVERIFY(run(QStringLiteral("cp"), { db, db + QStringLiteral("-journal"), elsewhere.path() }));
    {
        DatabaseWriter sqlite(copy);
        QVERIFY(sqlite.exec("SELECT count(*) FROM owners"));
    }
    QCOMPARE(fileBytes(copy), before);
    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), QStringList { QStringLiteral("Before") });
    agent.stop();
    QCOMPARE(fileBytes(db), before);
}

// The agent killed at any moment of real saves: each save is there whole or
// not at all, the file stays sound, and nothing is set aside.
void TestAgentLog::crashDuringRealSaves()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 100, &pet));
    const QString db = agent.dbPath();
    int stored = 100;
    for (int round = 0; round < 6; ++round) {
        const QDateTime start = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).addDays(round * 400);
        const QJsonObject request { { "ver", "1.0" }, { "cmd", "uploadData" },
            { "data", readings(pet, 8000, 70, start) } };
        const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
        const QUrl url = agent.url();
        const QByteArray key = agent.key();
        std::atomic<bool> confirmed { false };
        std::thread save([&] {
            const AgentProcess::RawReply reply = AgentProcess::postTo(url, body, 30000, key);
            confirmed = reply.ok && AgentProcess::code(AgentProcess::replyOf(reply.body)).isEmpty()
                && reply.body.contains("\"upload\"");
        });
        QTest::qWait(40 + round * 60);
        agent.kill();
        save.join();
        QVERIFY(agent.start(db));
        const int now = readingCount(agent, pet);
        if (confirmed)
            QCOMPARE(now, stored + 8000);
        else
            QVERIFY2(now == stored || now == stored + 8000, qPrintable(QString::number(now)));
        stored = now;
        QVERIFY(setAsideIn(agent.folder()).isEmpty());
    }
    agent.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

// Two agents on one file, as two members of the machine-wide folder run them:
// each one's saves are refused alike while another program reads, and after
// a crash of both every confirmed save of either is there.
void TestAgentLog::twoAgentsOnOneFile()
{
    AgentProcess first;
    QVERIFY(first.start(QString(), { QStringLiteral("--busy-wait"), QStringLiteral("300") }));
    QVERIFY(seedRecords(first, QStringLiteral("Before"), 500));
    const QString db = first.dbPath();
    AgentProcess second;
    QVERIFY(second.start(db, { QStringLiteral("--busy-wait"), QStringLiteral("300") }));
    QCOMPARE(ownerNames(second), QStringList { QStringLiteral("Before") });
    {
        DatabaseWriter reader(db);
        QVERIFY(reader.holdSnapshot());
        for (AgentProcess *agent : { &first, &second })
            QCOMPARE(AgentProcess::code(agent->command(
                         QStringLiteral("addOwnerinfo"), { { "owner_idx", "" }, { "owner_name", "Refused" } })),
                QStringLiteral("db002"));
    }
    QVERIFY(!seed::addOwner(first, QStringLiteral("First")).isEmpty());
    QVERIFY(!seed::addOwner(second, QStringLiteral("Second")).isEmpty());
    QCOMPARE(ownerNames(first), (QStringList { "Before", "First", "Second" }));
    first.kill();
    second.kill();
    const Shown shown = shownAfterStart(first, db);
    QCOMPARE(shown.owners, (QStringList { "Before", "First", "Second" }));
    QCOMPARE(shown.readings, 500);
    QVERIFY(setAsideIn(first.folder()).isEmpty());
    first.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

// The file removed or replaced while the agent runs: nothing more is stored
// in it, and the file put in its place gets nothing of the lost one.
void TestAgentLog::fileLostWhileRunningTakesNothing_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("removed, then made anew") << false;
    QTest::newRow("another database renamed over it") << true;
}

void TestAgentLog::fileLostWhileRunningTakesNothing()
{
    QFETCH(bool, replaced);
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath(QStringLiteral("other.sqlite"));
    {
        AgentProcess second;
        QVERIFY(second.start(other));
        QVERIFY(seedRecords(second, QStringLiteral("Other"), 900));
        second.stop();
    }
    AgentProcess agent;
    QVERIFY(agent.start());
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000));
    const QString db = agent.dbPath();
    if (replaced)
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(db).constData()) == 0);
    else
        QVERIFY(QFile::remove(db));
    QCOMPARE(AgentProcess::code(
                 agent.command(QStringLiteral("addOwnerinfo"), { { "owner_idx", "" }, { "owner_name", "Lost" } })),
        QStringLiteral("db004"));
    agent.stop();
    if (!replaced)
        QVERIFY(QFile::copy(TestPaths::binary(QStringLiteral("kanoro.sqlite")), db));
    const Shown shown = shownAfterStart(agent, db);
    QCOMPARE(shown.owners, replaced ? QStringList { QStringLiteral("Other") } : QStringList());
    if (replaced)
        QCOMPARE(shown.readings, 900);
    QVERIFY(setAsideIn(agent.folder()).isEmpty());
    agent.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

// A folder an earlier version left after a crash: the records its log holds
// are brought into the file, whatever was done to the file's attributes and
// however far a crash had brought the log in, so that the file alone holds
// them afterwards and a backup taken as the README says is whole.
void TestAgentLog::earlierVersionsLogIsBroughtIn_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("change");
    for (const char *folder : { "log-unstamped", "log-stamped" }) {
        QTest::addRow("%s, nothing", folder) << folder << "";
        QTest::addRow("%s, half of the log brought in", folder) << folder << "half";
        QTest::addRow("%s, all but the last page brought in", folder) << folder << "all but one";
    }
    QTest::newRow("log-stamped, chmod to the mode it has") << "log-stamped"
                                                           << "chmod";
    QTest::newRow("log-stamped, touch") << "log-stamped"
                                        << "touch";
    QTest::newRow("log-stamped, the log's time ahead of the clock") << "log-stamped"
                                                                    << "log in the future";
}

void TestAgentLog::earlierVersionsLogIsBroughtIn()
{
    QFETCH(QString, folder);
    QFETCH(QString, change);
    QTemporaryDir data;
    const QString db = copyEarlierFolder(folder, data.path());
    QVERIFY(!db.isEmpty());
    const QString log = db + QStringLiteral("-wal");
    if (change == "half" || change == "all but one") {
        // A crash while the log was being brought in: the file holds the
        // newest copies of the first pages already.
        const QByteArray logBytes = fileBytes(log);
        const auto pages = newestLogPages(logBytes);
        const int count = change == "half" ? pages.size() / 2 : pages.size() - 1;
        const int pageSize = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(logBytes.constData() + 8));
        QFile file(db);
        QVERIFY(file.open(QIODevice::ReadWrite));
        for (int i = 0; i < count; ++i) {
            QVERIFY(file.seek(qint64(pages[i].first - 1) * pageSize));
            QVERIFY(file.write(logBytes.mid(int(pages[i].second), pageSize)) == pageSize);
        }
    } else if (change == "chmod") {
        QVERIFY(::chmod(QFile::encodeName(db).constData(), 0600) == 0);
    } else if (change == "touch") {
        QVERIFY(run(QStringLiteral("touch"), { db }));
    } else if (change == "log in the future") {
        QVERIFY(run(QStringLiteral("touch"), { QStringLiteral("-d"), QStringLiteral("+2 hours"), log }));
    }

    AgentProcess agent;
    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), kEarlierOwners);
    QCOMPARE(readingCount(agent, QStringLiteral("1")), 1);
    QCOMPARE(readingCount(agent, QStringLiteral("2")), 20);
    QVERIFY(setAsideIn(data.path()).isEmpty());
    // The log is in the file and gone; the file keeps a rollback journal now.
    QVERIFY(!QFileInfo::exists(log));
    QCOMPARE(valueInFileAlone(db, "SELECT group_concat(owner_name) FROM owners"), kEarlierOwners.join(','));
    QCOMPARE(fileBytes(db).mid(18, 2), QByteArray("\x01\x01", 2));
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Next")).isEmpty());
    agent.kill();

    // The README's backup: Kanoro closed, the file copied alone.
    QTemporaryDir elsewhere;
    const QString backup = elsewhere.filePath(QStringLiteral("kanoro.sqlite"));
    QVERIFY(QFile::copy(db, backup));
    AgentProcess restored;
    QVERIFY(restored.start(backup));
    QCOMPARE(ownerNames(restored), kEarlierOwners + QStringList { QStringLiteral("Next") });
    restored.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

// The log an earlier version left beside another file is not played onto it.
void TestAgentLog::earlierVersionsLogOfAnotherFileIsSetAside_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("owners"); // shown after the next start
    QTest::newRow("the base file copied in") << "base copy" << QStringList();
    QTest::newRow("another database") << "other database" << QStringList { "Other" };
    // The log brought in and written on since: the log is older than the file.
    QTest::newRow("the same file, past the log") << "past the log" << (kEarlierOwners + QStringList { "Later" });
}

void TestAgentLog::earlierVersionsLogOfAnotherFileIsSetAside()
{
    QFETCH(QString, file);
    QFETCH(QStringList, owners);
    QTemporaryDir data;
    const QString db = copyEarlierFolder(QStringLiteral("log-stamped"), data.path());
    const QString log = db + QStringLiteral("-wal");
    const QByteArray logBytes = fileBytes(log);
    AgentProcess agent;
    if (file == "base copy") {
        QVERIFY(QFile::remove(db));
        QVERIFY(QFile::copy(TestPaths::binary(QStringLiteral("kanoro.sqlite")), db));
    } else if (file == "other database") {
        for (const QString &name : { db, log, db + QStringLiteral("-shm") })
            QVERIFY(QFile::remove(name));
        QVERIFY(agent.start(db));
        QVERIFY(seedRecords(agent, QStringLiteral("Other"), 300));
        agent.stop();
    } else {
        QVERIFY(agent.start(db));
        QVERIFY(!seed::addOwner(agent, QStringLiteral("Later")).isEmpty());
        agent.stop();
    }
    {
        QFile put(log);
        QVERIFY(put.open(QIODevice::WriteOnly));
        QVERIFY(put.write(logBytes) == logBytes.size());
    }
    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), owners);
    const QStringList aside = setAsideIn(data.path());
    QCOMPARE(aside.size(), 1);
    QVERIFY(aside.first().startsWith(QLatin1String("kanoro.sqlite-wal.not-for-this-file-")));
    QCOMPARE(fileBytes(data.filePath(aside.first())), logBytes);
    agent.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

// A file that fails SQLite's check is left exactly as it is, and so is the
// journal beside it: the journal is not played, nothing is emptied.
void TestAgentLog::damagedFileIsNotWritten()
{
    QTemporaryDir data;
    AgentProcess agent;
    QVERIFY(agent.start(data.filePath(QStringLiteral("kanoro.sqlite"))));
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000));
    agent.stop();
    const QString db = agent.dbPath();
    QVERIFY(cutOffWrite(db).journalLeft);
    {
        // The first page of the readings, which the save cut off (owners
        // alone) did not touch, overwritten.
        const QString page = valueInFileAlone(db, "SELECT rootpage FROM sqlite_master WHERE name='readings'");
        QFile file(db);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek((page.toLongLong() - 1) * 4096));
        QVERIFY(file.write(QByteArray(4096, '\x5a')) == 4096);
    }
    const QMap<QString, QByteArray> before = folderState(data.path());
    QVERIFY(agent.start(db));
    const QJsonObject reply = agent.command(QStringLiteral("getOwnerslist"), {});
    QCOMPARE(AgentProcess::code(reply), QStringLiteral("db001"));
    QCOMPARE(reply.value("return").toObject().value("reason").toString(), QStringLiteral("damaged"));
    agent.stop();
    QCOMPARE(folderState(data.path()), before);
}

// The machine-wide folder, set up as the README says (2770, and with the
// sticky bit): a journal or log of another member lies beside the database.
// What this member's agent may not read or move is told as the side file it
// is, naming it; the look at it writes nothing, not even an index file.
void TestAgentLog::sideFileOfAnotherAccountIsTold_data()
{
    QTest::addColumn<QString>("side");
    QTest::addColumn<int>("mode"); // of the side file
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a journal of another file, not to be moved (sticky bit)")
        << "journal" << 0666 << 03770 << "db001 log not set aside";
    QTest::newRow("an earlier version's log of another file, not to be moved (sticky bit)")
        << "wal" << 0666 << 03770 << "db001 log not set aside";
    QTest::newRow("a journal this member may not read") << "journal" << 0600 << 02770 << "db001 log not readable";
    QTest::newRow("an earlier version's log this member may not read")
        << "wal" << 0600 << 02770 << "db001 log not readable";
}

void TestAgentLog::sideFileOfAnotherAccountIsTold()
{
    QFETCH(QString, side);
    QFETCH(int, mode);
    QFETCH(int, folderMode);
    QFETCH(QString, reason);
    if (::geteuid() != 0)
        QSKIP("runs the agent as other accounts: needs the superuser");
    SKIP_WHERE_CLOSED_TO_OTHER_ACCOUNTS();
    const gid_t clinic = 61000;
    const uid_t member = 61001, other = 61002;
    // A side file written for another database.
    QTemporaryDir elsewhere;
    QByteArray foreign;
    if (side == "journal") {
        AgentProcess agent;
        QVERIFY(agent.start(elsewhere.filePath(QStringLiteral("kanoro.sqlite"))));
        QVERIFY(seedRecords(agent, QStringLiteral("Elsewhere"), 300));
        agent.stop();
        QVERIFY(cutOffWrite(agent.dbPath()).journalLeft);
        foreign = fileBytes(agent.dbPath() + QStringLiteral("-journal"));
    } else {
        foreign = fileBytes(TestPaths::source(QStringLiteral("tests/agent/data/log-stamped/kanoro.sqlite-wal")));
    }

    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString folder = dir.filePath(QStringLiteral("kanoro"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chown(QFile::encodeName(folder).constData(), 0, clinic) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
    const QString db = folder + QStringLiteral("/kanoro.sqlite");
    AgentProcess agent;
    agent.setAccount(member, clinic);
    QVERIFY(agent.start(db));
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 300));
    agent.stop();
    const QString sideFile = db + QLatin1Char('-') + side;
    QFile::remove(sideFile);
    {
        QFile file(sideFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(foreign) == foreign.size());
    }
    QVERIFY(::chown(QFile::encodeName(sideFile).constData(), other, clinic) == 0);
    QVERIFY(::chmod(QFile::encodeName(sideFile).constData(), mode_t(mode)) == 0);
    const QMap<QString, QByteArray> before = folderState(folder);

    QVERIFY(agent.start(db));
    QCOMPARE(refusal(agent), qMakePair(reason, sideFile));
    const QJsonObject returned = agent.command(QStringLiteral("getOwnerslist"), {}).value("return").toObject();
    QCOMPARE(returned.value("owner").toString(), QString::number(other));
    agent.stop();
    QCOMPARE(folderState(folder), before);
}

// The README's restore in the machine-wide folder, by a member whose umask
// is 022: every member can save afterwards. A copy put in place without the
// folder's mode is read only for the others: their agent says so at start,
// naming the file and its owner, instead of serving it as if it could save,
// and makes no file in the folder; and the file's owner can still save. The
// key and the journal the owner's agent writes meanwhile keep the folder's
// mode, not the copy's, so that the one fix the owner is told of at start
// lets every member save, whoever started first.
void TestAgentLog::backupPutBackLeavesEveryMemberAbleToSave_data()
{
    QTest::addColumn<bool>("asReadme");
    QTest::addColumn<bool>("ownerFirst"); // the owner starts and saves before the other member
    QTest::newRow("as the README says") << true << false;
    QTest::newRow("copied in with cp under umask 022, the owner first") << false << true;
    QTest::newRow("copied in with cp under umask 022, another member first") << false << false;
}

void TestAgentLog::backupPutBackLeavesEveryMemberAbleToSave()
{
    QFETCH(bool, asReadme);
    QFETCH(bool, ownerFirst);
    if (::geteuid() != 0)
        QSKIP("runs the agent as other accounts: needs the superuser");
    SKIP_WHERE_CLOSED_TO_OTHER_ACCOUNTS();
    const gid_t clinic = 61000;
    const uid_t alice = 61001, bob = 61002;
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString folder = dir.filePath(QStringLiteral("kanoro"));
    QVERIFY(run(QStringLiteral("install"),
        { QStringLiteral("-d"), QStringLiteral("-o"), QStringLiteral("root"), QStringLiteral("-g"),
            QString::number(clinic), QStringLiteral("-m"), QStringLiteral("2770"), folder }));
    const QString db = folder + QStringLiteral("/kanoro.sqlite");
    const QString journal = db + QStringLiteral("-journal");
    const QByteArray savedMachine = qgetenv("KANORO_MACHINE_DATA_DIR");
    const auto restore = qScopeGuard([&savedMachine] { qputenv("KANORO_MACHINE_DATA_DIR", savedMachine); });
    qputenv("KANORO_MACHINE_DATA_DIR", QFile::encodeName(folder));
    const QString backups = dir.filePath(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(backups));
    QVERIFY(::chown(QFile::encodeName(backups).constData(), alice, clinic) == 0);

    AgentProcess aliceAgent;
    aliceAgent.setAccount(alice, clinic);
    aliceAgent.setUmask(022);
    AgentProcess bobAgent;
    bobAgent.setAccount(bob, clinic);
    bobAgent.setUmask(022);
    QVERIFY(aliceAgent.start(db));
    QVERIFY(seedRecords(aliceAgent, QStringLiteral("Before"), 300));
    aliceAgent.stop();
    QVERIFY(bobAgent.start(db));
    QVERIFY(!seed::addOwner(bobAgent, QStringLiteral("Bob's")).isEmpty());
    bobAgent.stop();

    // Alice's steps, under her account and umask.
    const auto asAlice = [&](const QString &command) {
        OtherAccountProcess shell(alice, clinic, 022);
        shell.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), command });
        return shell.waitForFinished(30000) && shell.exitCode() == 0;
    };
    QVERIFY(asAlice(QStringLiteral("cp '%1' '%2/backup.sqlite'").arg(db, backups)));
    QVERIFY(aliceAgent.start(db));
    QVERIFY(!seed::addOwner(aliceAgent, QStringLiteral("After backup")).isEmpty());
    aliceAgent.stop();
    QVERIFY(
        asAlice(QStringLiteral("mkdir '%1/before-restore' && mv '%2' '%2'-* '%1/before-restore/'").arg(backups, db)));
    if (asReadme)
        QVERIFY(asAlice(QStringLiteral("install -m 0666 '%1/backup.sqlite' '%2'").arg(backups, db)));
    else
        QVERIFY(asAlice(QStringLiteral("cp '%1/backup.sqlite' '%2'").arg(backups, db)));

    const auto aliceSaves = [&] {
        // The file's owner is not locked out by what the other agent left.
        QVERIFY(aliceAgent.start(db));
        QVERIFY(!seed::addOwner(aliceAgent, QStringLiteral("Alice again")).isEmpty());
        aliceAgent.stop();
    };
    if (ownerFirst)
        aliceSaves();
    QVERIFY(bobAgent.start(db));
    if (asReadme) {
        QCOMPARE(ownerNames(bobAgent), (QStringList { "Before", "Bob's" }));
        QVERIFY(!seed::addOwner(bobAgent, QStringLiteral("Bob again")).isEmpty());
    } else {
        const QStringList before = QDir(folder).entryList(QDir::Files);
        QCOMPARE(refusal(bobAgent), qMakePair(QStringLiteral("db001 read only"), db));
        const QJsonObject returned = bobAgent.command(QStringLiteral("getOwnerslist"), {}).value("return").toObject();
        QCOMPARE(returned.value("owner").toString(), QString::number(alice));
        QCOMPARE(returned.value("account").toString(), QString::number(bob));
        QCOMPARE(QDir(folder).entryList(QDir::Files), before);
    }
    bobAgent.stop();
    if (!ownerFirst)
        aliceSaves();
    const auto modeOf = [](const QString &path) {
        struct stat info { };
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    QCOMPARE(modeOf(folder + QStringLiteral("/agent.key")), 0666);
    QCOMPARE(modeOf(journal), 0666);
    if (!asReadme) {
        // The one fix the owner is told of at start lets every member save.
        QVERIFY(asAlice(QStringLiteral("chmod 0666 '%1'").arg(db)));
        QVERIFY(bobAgent.start(db));
        QVERIFY(!seed::addOwner(bobAgent, QStringLiteral("Bob after the fix")).isEmpty());
        bobAgent.stop();
    }
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(TestAgentLog)
#include "tst_agent_log.moc"
