// A look at a journal a crash left that runs short of memory, of room on the
// disk, or of a disk that can be read is told as what it is, never as damage,
// and changes nothing: at every memory limit from where the agent serves the
// file without a journal up to where it plays the journal, in a folder the
// account may not write (where the look's memory stays as bounded as
// elsewhere, and a temporary folder that is missing or not the account's is
// named as such), on a full disk (naming the room it needs and where), and on
// a disk that can no longer be read. Each time the next start with what was
// missing serves every reading. SQLite's own rows for a page it could not
// get are no finding about the file; an agent short of memory at any step
// answers as itself and stops when told; and a large file named as a
// super-journal costs the look neither time nor memory.
#include "AgentLog.h"
#include "AgentProcess.h"
#include "AgentSeed.h"
#include "ClinicFile.h"
#include "CutOffWrite.h"
#include "DatabaseFiles.h"
#include "DatabaseWriter.h"
#include "LoopDisk.h"
#include "MemoryLimit.h"
#include "TestPaths.h"
#include "agent/CheckAnswer.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Readings every 15 minutes for about six years: a file of some 45 MB, whose
// journals are larger than what a look keeps in memory (16 MiB).
const int kReadings = 200000;
// For about thirteen years: a VACUUM's journal of some 45 MB.
const int kManyReadings = 450000;
const qint64 kMB = 1000000;
// The account the agent runs as where the test runs as the superuser.
const uid_t kAccount = 61001;
const gid_t kGroup = 61000;

// The file with that many readings and a journal beside it that a crash
// left: another program's VACUUM cut off before its last page (the journal
// holds the whole file), or a download of the agent's cut off between the
// readings the pet has. Also the file as it was before, without a journal,
// at clean. The readings the file holds once the journal is played.
int crashedFile(const QString &db, const QString &clean, bool vacuum, int readings = kReadings)
{
    if (!makeClinicFile(clean, readings))
        return -1;
    if (vacuum) {
        DatabaseWriter other(clean);
        if (!other.exec("DELETE FROM readings WHERE idx % 3 = 0"))
            return -1;
    }
    QFile::remove(db);
    if (!QFile::copy(clean, db))
        return -1;
    if (vacuum) {
        // Before the last page it writes, counted on a copy it runs through.
        {
            DatabaseWriter copy(db);
            if (!copy.exec("VACUUM"))
                return -1;
        }
        CutPoint cut;
        cut.pages = int(QFileInfo(db).size() / 4096) - 1;
        QFile::remove(db);
        if (!QFile::copy(clean, db)
            || !cutOffStatements(db, { QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("VACUUM") }, cut))
            return -1;
        return readings - readings / 3;
    }
    const CutOffWrite cut = cutOffWrite(db, 20000, CutOffWrite::AgentReadingsBetween);
    return cut.journalLeft && cut.fileWritten ? readings : -1;
}

QJsonObject returnOf(const QJsonObject &reply)
{
    return reply.value("return").toObject();
}

// The first request served the owner list.
bool served(const QJsonObject &reply)
{
    return AgentProcess::code(reply).isEmpty() && reply.contains(QStringLiteral("owner"));
}

QString text(const QJsonObject &reply)
{
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

// The end of the agent's log beside the database, for a failure's message.
QString logEnd(const QString &db)
{
    const QByteArray log = fileBytes(QFileInfo(db).path() + QStringLiteral("/kanoro_agent.log"));
    return QString::fromUtf8(log.mid(std::max(0, log.size() - 3000)));
}

bool own(const QString &path, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    return ::chown(native.constData(), kAccount, kGroup) == 0 && ::chmod(native.constData(), mode) == 0;
}

// The agent serves the file, which then holds every reading and is whole:
// the readings counted with SQLite from the file alone (a logbook of them
// all through the agent would be some hundred MB).
QString servedWhole(AgentProcess &agent, const QString &db, int readings)
{
    if (!agent.start(db))
        return QStringLiteral("the agent did not start");
    const QStringList owners = ownerNames(agent);
    agent.stop();
    const int held = valueInFileAlone(db, "SELECT count(*) FROM readings").toInt();
    if (owners != QStringList { QStringLiteral("Ann") } || held != readings)
        return QStringLiteral("owners %1, %2 readings of %3").arg(owners.join(", ")).arg(held).arg(readings);
    return integrityOf(db);
}

} // namespace

class TestAgentShortage : public QObject {
    Q_OBJECT

private slots:
    void checkRowsAboutThePageOrTheFile_data();
    void checkRowsAboutThePageOrTheFile();
    void shortOfMemoryAtEachStep_data();
    void shortOfMemoryAtEachStep();
    void largeFileNamedAsSuperJournal_data();
    void largeFileNamedAsSuperJournal();
    void memoryLimitsFromServingToPlaying_data();
    void memoryLimitsFromServingToPlaying();
    void folderTheAccountMayNotWrite_data();
    void folderTheAccountMayNotWrite();
    void diskThatFailsTheLook_data();
    void diskThatFailsTheLook();
};

// SQLite names a page it could not get, for want of memory or of a read, as
// a row of its check, and the rows after it only follow from that page: the
// check did not run. A finding about the content ahead of them is the
// file's. Fed to the agent's reader: SQLite's own rows for such a page,
// before and after the rows SQLite's check gives of a file whose index was
// made for another column than it names (a real finding), or of a sound one.
void TestAgentShortage::checkRowsAboutThePageOrTheFile_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("failure");
    const QString noMemory = QStringLiteral("Page 7: unable to get the page. error code=7");
    const QString unread = QStringLiteral("Page 7: unable to get the page. error code=266");
    const QString freeList = QStringLiteral("Main freelist: failed to get page 9");
    const QString following = QStringLiteral("Page 12 is never used");
    const QString namedDamaged = QStringLiteral("Page 7: unable to get the page. error code=11");
    const int notRun = int(agent::CheckResult::NotRun);
    const int fails = int(agent::CheckResult::Fails);
    QTest::newRow("a sound file") << QStringList() << false << QStringList() << int(agent::CheckResult::Sound) << 0;
    QTest::newRow("a real finding") << QStringList() << true << QStringList() << fails << 0;
    QTest::newRow("no memory for a page, and what follows from it")
        << QStringList { noMemory, following } << false << QStringList() << notRun << SQLITE_NOMEM;
    QTest::newRow("a page that could not be read, and what follows from it")
        << QStringList { unread, following } << false << QStringList() << notRun << SQLITE_IOERR_READ;
    QTest::newRow("a page of the free list not got")
        << QStringList { freeList } << false << QStringList() << notRun << SQLITE_IOERR;
    QTest::newRow("no memory for a page, ahead of a real finding")
        << QStringList { noMemory } << true << QStringList() << notRun << SQLITE_NOMEM;
    QTest::newRow("a page that could not be read, ahead of a real finding")
        << QStringList { unread, following } << true << QStringList() << notRun << SQLITE_IOERR_READ;
    QTest::newRow("a real finding, ahead of a page that could not be read")
        << QStringList() << true << QStringList { unread } << fails << 0;
    QTest::newRow("a page SQLite found damaged")
        << QStringList { namedDamaged } << false << QStringList() << fails << 0;
}

void TestAgentShortage::checkRowsAboutThePageOrTheFile()
{
    QFETCH(QStringList, before);
    QFETCH(bool, damaged);
    QFETCH(QStringList, after);
    QFETCH(int, result);
    QFETCH(int, failure);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("kanoro.sqlite"));
    QVERIFY(makeClinicFile(db, 3000));
    if (damaged) {
        DatabaseWriter other(db);
        QVERIFY(other.exec("PRAGMA writable_schema=ON"));
        QVERIFY(other.exec("UPDATE sqlite_master SET sql='CREATE INDEX readings_by_wall ON readings(pet_idx, wdate,"
                           " wsec, dsec)' WHERE name='readings_by_wall'"));
    }
    QStringList rows;
    const auto literal = [](const QString &row) { return QStringLiteral("SELECT '%1'").arg(row); };
    std::transform(before.begin(), before.end(), std::back_inserter(rows), literal);
    rows << QStringLiteral("SELECT * FROM pragma_integrity_check");
    std::transform(after.begin(), after.end(), std::back_inserter(rows), literal);
    sqlite3 *connection = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(db).constData(), &connection, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const auto close = qScopeGuard([connection] { sqlite3_close(connection); });
    const agent::CheckAnswer answer
        = agent::runCheck(connection, rows.join(QStringLiteral(" UNION ALL ")).toUtf8().constData(), SQLITE_IOERR);
    QVERIFY2(!damaged || answer.said.contains(QLatin1String("readings_by_wall")), qPrintable(answer.said));
    QCOMPARE(int(answer.result), result);
    QCOMPARE(answer.failure, failure);
}

// A sound file, and the agent that serves it left with little memory once
// it runs: from none at all, through what SQLite's open and its first reads
// need, to what the first answer needs, while more connections wait than
// there are workers (and no further worker can be made). At each limit
// every request is served or answered that there was no memory for it
// (nothing done, or the file not judged, never "other" nor "damaged"), no
// log line ends the agent, and exitKanoro stops it. The file stays as it was.
void TestAgentShortage::shortOfMemoryAtEachStep_data()
{
    QTest::addColumn<qint64>("headroom");
    // Whether every thread takes memory from one arena, so that none finds
    // room in an arena's address space reserved before the limit: the quick
    // check then finds no memory for the file's pages.
    QTest::addColumn<bool>("oneArena");
    for (const qint64 kib : { 0, 128, 256, 512, 1024, 2048, 3072 })
        QTest::addRow("%lld KiB left", kib) << kib * 1024 << false;
    QTest::newRow("512 KiB left, one arena") << qint64(512 * 1024) << true;
}

void TestAgentShortage::shortOfMemoryAtEachStep()
{
    QFETCH(qint64, headroom);
    QFETCH(bool, oneArena);
    if (const char *why = memoryLimitUnavailable())
        QSKIP(why);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("kanoro.sqlite"));
    QVERIFY(makeClinicFile(db, 3000));
    const QByteArray file = fileBytes(db);
    // The agent that made the file logged there before.
    const AgentLog log(db);
    AgentProcess agent;
    agent.setOneMallocArena(oneArena);
    QVERIFY(agent.start(db));
    QVERIFY(limitMemoryOf(agent.process()->processId(), headroom));
    // Connections that send nothing hold the workers there are.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 12; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QHostAddress::LocalHost, quint16(agent.port()));
        QVERIFY(held.back()->waitForConnected(5000));
    }
    QStringList answers;
    // How the agent fared first: the message is cut at 1000 characters.
    const auto why = [&agent, &log, &answers] {
        return QStringLiteral("agent %1\n%2\n%3").arg(agent.endState(), answers.join('\n'), log.since(600));
    };
    for (const char *cmd : { "getOwnerslist", "getAgentinfo", "getOwnerslist" }) {
        const QJsonObject reply = agent.command(QString::fromLatin1(cmd), {}, 60000);
        const QJsonObject returned = returnOf(reply);
        const QString code = returned.value("code").toString();
        const QString reason = returned.value("reason").toString();
        // With the least memory even the answer may not be made: the
        // connection then closes with none, as after a crash, and the agent
        // goes on. Never another cause.
        const bool told = reply.isEmpty() || code.isEmpty() || (code == "db002" && reason == "memory")
            || (code == "db001" && reason == "look failed" && returned.value("cause").toString() == "memory");
        answers << QStringLiteral("%1: %2").arg(QLatin1String(cmd), text(returned));
        QVERIFY2(told && agent.isRunning(), qPrintable(why()));
    }
    agent.post(R"({"ver":"1.0","cmd":"exitKanoro"})", 20000);
    QVERIFY2(agent.waitForEnd(40000), qPrintable(why()));
    QVERIFY2(agent.process()->exitStatus() == QProcess::NormalExit, qPrintable(why()));
    QVERIFY(fileBytes(db) == file);
}

// A journal a crash left ends with the name of a large file, a sparse one
// of zeros: SQLite's own super-journals are short lists of names. The look
// answers as fast as without it, its memory bounded, and serves every
// reading; the file named stays as it was.
void TestAgentShortage::largeFileNamedAsSuperJournal_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("20 MB") << 20 * kMB;
    QTest::newRow("400 MB") << 400 * kMB;
    QTest::newRow("3 GB") << 3000 * kMB;
}

void TestAgentShortage::largeFileNamedAsSuperJournal()
{
    QFETCH(qint64, size);
    AgentProcess agent;
    QVERIFY(agent.start());
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 300, &pet));
    agent.stop();
    const QString db = agent.dbPath();
    const CutOffWrite cut = cutOffWrite(db, 400);
    QVERIFY(cut.journalLeft && cut.fileWritten);
    QTemporaryDir elsewhere;
    const QString named = elsewhere.filePath(QStringLiteral("large"));
    {
        QFile large(named);
        QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(size));
    }
    QVERIFY(nameSuperJournal(db + QStringLiteral("-journal"), QFile::encodeName(named)));

    QVERIFY(agent.start(db));
    QElapsedTimer clock;
    clock.start();
    const QJsonObject reply = agent.command(QStringLiteral("getOwnerslist"), {}, 120000);
    const qint64 took = clock.elapsed();
    const qint64 peakKiB = memoryFigureOf(agent.process()->processId(), "VmHWM");
    QVERIFY2(served(reply), qPrintable(text(reply) + '\n' + logEnd(db)));
    qInfo("answered after %lld ms, the agent's peak memory %.1f MB", took, peakKiB / 1024.0);
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's allocator keeps freed memory aside and runs slower:
    // only the time tells there, with room for the slower build.
    QVERIFY2(took < 60000, qPrintable(QString::number(took)));
#else
    QVERIFY2(took < 20000, qPrintable(QString::number(took)));
    QVERIFY2(peakKiB > 0 && peakKiB < 100 * 1024, qPrintable(QString::number(peakKiB)));
#endif
    QCOMPARE(readingCount(agent, pet), 300);
    agent.stop();
    QCOMPARE(QFileInfo(named).size(), size);
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

// One start per limit, 10 MB apart: from the least memory with which the
// agent serves the file without a journal, up to where it plays the journal.
// Each start is served or says "look failed" (never "damaged", never without
// an answer), and leaves the files as they were where it failed.
void TestAgentShortage::memoryLimitsFromServingToPlaying_data()
{
    QTest::addColumn<bool>("vacuum");
    QTest::newRow("another program's VACUUM cut off late: the journal holds the whole file") << true;
    QTest::newRow("a download of the agent's cut off between the readings") << false;
}

void TestAgentShortage::memoryLimitsFromServingToPlaying()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer's allocator reserves address space as it goes: a limit on the agent's address space "
          "says nothing of the memory its look takes");
#endif
    QFETCH(bool, vacuum);
    QTemporaryDir dir;
    const QString clean = dir.filePath(QStringLiteral("clean/kanoro.sqlite"));
    const QString db = dir.filePath(QStringLiteral("crashed/kanoro.sqlite"));
    QVERIFY(QDir().mkpath(QFileInfo(clean).path()) && QDir().mkpath(QFileInfo(db).path()));
    const int readings = crashedFile(db, clean, vacuum);
    QVERIFY(readings > 0);
    const QString journal = db + QStringLiteral("-journal");
    const QByteArray file = fileBytes(db);
    const QByteArray pages = fileBytes(journal);
    QVERIFY(pages.size() > 16 * kMB);

    const auto startLimited = [](AgentProcess &agent, const QString &path, qint64 headroom) {
        return agent.start(path) && limitMemoryOf(agent.process()->processId(), headroom);
    };
    qint64 least = -1;
    for (qint64 headroom = 0; least < 0 && headroom <= 300 * kMB; headroom += 10 * kMB) {
        AgentProcess agent;
        QVERIFY(startLimited(agent, clean, headroom));
        if (served(agent.command(QStringLiteral("getOwnerslist"), {}, 60000)))
            least = headroom;
        agent.stop();
    }
    QVERIFY2(least >= 0, "the agent serves the file without a journal under no limit tried");

    // Every start is told, then judged: what each limit gave is the message.
    QStringList answers;
    bool played = false;
    bool allTold = true;
    for (qint64 headroom = least; !played && headroom <= least + 400 * kMB; headroom += 10 * kMB) {
        AgentProcess agent;
        QVERIFY(startLimited(agent, db, headroom));
        const QJsonObject reply = agent.command(QStringLiteral("getOwnerslist"), {}, 120000);
        const QJsonObject returned = returnOf(reply);
        const bool running = agent.isRunning();
        played = served(reply);
        const bool lookFailed = returned.value("code").toString() == QLatin1String("db001")
            && returned.value("reason").toString() == QLatin1String("look failed")
            && returned.value("cause").toString() == QLatin1String("memory");
        allTold = allTold && running && (played || lookFailed);
        answers << QStringLiteral("%1 MB: %2%3")
                       .arg(headroom / kMB)
                       .arg(played ? QStringLiteral("served") : text(returned))
                       .arg(running ? QString() : QStringLiteral(" - the agent ended"));
        // A message holds only so much: the agent's log comes apart.
        if (!running)
            qInfo().noquote() << logEnd(db);
        agent.stop();
        if (!played) {
            QVERIFY(fileBytes(db) == file);
            QVERIFY(fileBytes(journal) == pages);
            QVERIFY(setAsideIn(QFileInfo(db).path()).isEmpty());
        }
    }
    qInfo().noquote() << answers.join('\n');
    QVERIFY2(allTold && played, qPrintable(answers.join('\n')));

    AgentProcess agent;
    QCOMPARE(servedWhole(agent, db, readings), QStringLiteral("ok"));
}

// A folder the account may read but not write, as a group's folder may be,
// with the file and its journal the account's: no file without a name can be
// made there for what the look keeps aside. The temporary folder takes it,
// and the look's memory stays what it is in a folder the account may write;
// where neither folder takes it, the look fails as itself, naming the
// temporary folder as missing or not the account's to write and the room it
// needs, and changes nothing. Nothing named is left in either folder.
void TestAgentShortage::folderTheAccountMayNotWrite_data()
{
    QTest::addColumn<QString>("cause"); // of the look's failure; empty: the temporary folder takes it
    QTest::newRow("the temporary folder takes what the look keeps aside") << QString();
    QTest::newRow("no temporary folder") << "temporary folder missing";
    QTest::newRow("a temporary folder the account may not write") << "temporary folder not writable";
}

void TestAgentShortage::folderTheAccountMayNotWrite()
{
    QFETCH(QString, cause);
    const bool temporaryFolder = cause.isEmpty();
    if (::geteuid() != 0)
        QSKIP("the agent runs as another account, which only the superuser can start");
    SKIP_WHERE_CLOSED_TO_OTHER_ACCOUNTS();
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString clean = dir.filePath(QStringLiteral("clean/kanoro.sqlite"));
    const QString made = dir.filePath(QStringLiteral("made/kanoro.sqlite"));
    QVERIFY(QDir().mkpath(QFileInfo(clean).path()) && QDir().mkpath(QFileInfo(made).path()));
    const int readings = crashedFile(made, clean, true, kManyReadings);
    QVERIFY(readings > 0);
    const QByteArray file = fileBytes(made);
    const QByteArray pages = fileBytes(made + QStringLiteral("-journal"));
    QVERIFY2(pages.size() > 40 * kMB, qPrintable(QString::number(pages.size())));
    const QString temporary = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temporary));
    QVERIFY(own(temporary, 0700));
    const QByteArray savedTemporary = qgetenv("TMPDIR");
    const auto restore = qScopeGuard([&savedTemporary] { qputenv("TMPDIR", savedTemporary); });

    // The same files in a folder of the account's, and in one it may only
    // read (with the agent's log and key file there already, the account's).
    QString db;
    qint64 peak[2] = { 0, 0 };
    for (const bool writable : { true, false }) {
        const QString folder = dir.filePath(writable ? QStringLiteral("own") : QStringLiteral("group"));
        QVERIFY(QDir().mkpath(folder));
        db = folder + QStringLiteral("/kanoro.sqlite");
        for (const QString &name : { QStringLiteral("kanoro_agent.log"), QStringLiteral("agent.key") }) {
            QFile kept(folder + QLatin1Char('/') + name);
            QVERIFY(kept.open(QIODevice::WriteOnly));
            kept.close();
            QVERIFY(own(kept.fileName(), 0600));
        }
        QVERIFY(
            QFile::copy(made, db) && QFile::copy(made + QStringLiteral("-journal"), db + QStringLiteral("-journal")));
        QVERIFY(own(db, 0600) && own(db + QStringLiteral("-journal"), 0600));
        QVERIFY(writable ? own(folder, 0700) : ::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        if (writable || temporaryFolder) {
            qputenv("TMPDIR", QFile::encodeName(temporary));
            AgentProcess agent;
            agent.setAccount(kAccount, kGroup);
            QVERIFY(agent.start(db));
            const QJsonObject reply = agent.command(QStringLiteral("getOwnerslist"), {}, 120000);
            QVERIFY2(served(reply), qPrintable(text(reply)));
            peak[writable ? 0 : 1] = memoryFigureOf(agent.process()->processId(), "VmHWM");
            agent.stop();
        }
    }
    if (temporaryFolder) {
        qInfo("the agent's peak memory with a journal of %.1f MB: %.1f MB in a folder it may write, %.1f MB in one "
              "it may only read",
            pages.size() / 1048576.0, peak[0] / 1024.0, peak[1] / 1024.0);
        QVERIFY2(peak[0] > 0 && peak[1] <= peak[0] + 8 * 1024, qPrintable(QString::number(peak[1] - peak[0])));
    } else {
        // Missing, or the superuser's and open to read only.
        const QString unusable = dir.filePath(QStringLiteral("not-the-accounts"));
        if (cause == "temporary folder not writable")
            QVERIFY(QDir().mkpath(unusable));
        qputenv("TMPDIR", QFile::encodeName(unusable));
        AgentProcess agent;
        agent.setAccount(kAccount, kGroup);
        QVERIFY(agent.start(db));
        const QJsonObject returned = returnOf(agent.command(QStringLiteral("getOwnerslist"), {}, 120000));
        QCOMPARE(returned.value("reason").toString(), QStringLiteral("look failed"));
        QCOMPARE(returned.value("cause").toString(), cause);
        QCOMPARE(returned.value("folder").toString(), unusable);
        QVERIFY(returned.value("needed").toDouble() >= pages.size() - 17 * 1048576.0);
        agent.stop();
        QVERIFY(fileBytes(db) == file);
        QVERIFY(fileBytes(db + QStringLiteral("-journal")) == pages);
        QCOMPARE(QFileInfo::exists(unusable), cause == "temporary folder not writable");

        qputenv("TMPDIR", QFile::encodeName(temporary));
        QVERIFY(agent.start(db));
        QVERIFY(served(agent.command(QStringLiteral("getOwnerslist"), {}, 120000)));
        agent.stop();
    }
    QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QCOMPARE(QDir(QFileInfo(db).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList({ QStringLiteral("agent.key"), QStringLiteral("kanoro.sqlite"),
            QStringLiteral("kanoro.sqlite-journal"), QStringLiteral("kanoro_agent.log") }));
    AgentProcess agent;
    agent.setAccount(kAccount, kGroup);
    QCOMPARE(servedWhole(agent, db, readings), QStringLiteral("ok"));
}

// A disk of its own that fails the look: with too little room left for what
// the look keeps aside (plain SQLite would play the journal in place), or
// that can no longer be read past the middle of the journal. The look fails
// as itself, naming about how much room it needs and where, or that the
// disk could not be read (rather than that the file is damaged, or that
// starting again helps), and changes nothing. With that much room, or on the
// disk made whole again, the next start serves every reading.
void TestAgentShortage::diskThatFailsTheLook_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("a full disk") << "space";
    QTest::newRow("a disk that cannot be read") << "read";
}

void TestAgentShortage::diskThatFailsTheLook()
{
    QFETCH(QString, cause);
    LoopDisk disk;
    if (!disk.make(256 * 1048576))
        QSKIP(qPrintable(disk.why()));
    QTemporaryDir dir;
    const QString clean = dir.filePath(QStringLiteral("kanoro.sqlite"));
    const QString db = disk.folder() + QStringLiteral("/kanoro.sqlite");
    const int readings = crashedFile(db, clean, true, kManyReadings);
    QVERIFY(readings > 0);
    const QString journal = db + QStringLiteral("-journal");
    const QByteArray file = fileBytes(db);
    const QByteArray pages = fileBytes(journal);
    QVERIFY2(pages.size() > 40 * kMB, qPrintable(QString::number(pages.size())));
    if (cause == "space") {
        QVERIFY(disk.leaveFree(4 * kMB));
    } else {
        // The journal's second half lies past the file on the disk, and
        // nothing of either is kept in memory.
        const qint64 cut = disk.placeOf(journal, pages.size() / 2);
        QVERIFY2(cut > disk.endOf(db), qPrintable(QStringLiteral("%1 %2").arg(cut).arg(disk.endOf(db))));
        QVERIFY(disk.remount());
        QVERIFY(disk.cutAt(cut));
    }

    AgentProcess agent;
    QVERIFY(agent.start(db));
    QElapsedTimer clock;
    clock.start();
    const AgentProcess::RawReply reply
        = agent.post(R"({"ver":"1.0","cmd":"getOwnerslist","data":[{}]})", 120000);
    const QJsonObject returned = returnOf(QJsonDocument::fromJson(reply.body).object());
    QVERIFY2(returned.value("code").toString() == QLatin1String("db001"),
        qPrintable(QStringLiteral("HTTP %1 after %2 ms, agent %3: %4\n%5")
                       .arg(reply.status ? QString::number(reply.status) : QStringLiteral("no answer"))
                       .arg(clock.elapsed())
                       .arg(agent.endState(), QString::fromUtf8(reply.body), logEnd(db))));
    QCOMPARE(returned.value("reason").toString(), QStringLiteral("look failed"));
    QCOMPARE(returned.value("cause").toString(), cause);
    QCOMPARE(returned.value("file").toString(), journal);
    const qint64 needed = qint64(returned.value("needed").toDouble());
    if (cause == "space") {
        QCOMPARE(returned.value("folder").toString(), disk.folder());
        QVERIFY2(needed > 4 * kMB && needed <= pages.size(), qPrintable(text(returned)));
    }
    QVERIFY(agent.isRunning());
    agent.stop();
    if (cause == "read") {
        QVERIFY(disk.makeWhole());
        QVERIFY(disk.remount());
    }
    QVERIFY(fileBytes(db) == file);
    QVERIFY(fileBytes(journal) == pages);
    QVERIFY(setAsideIn(disk.folder()).isEmpty());

    if (cause == "space")
        QVERIFY(disk.leaveFree(needed));
    QCOMPARE(servedWhole(agent, db, readings), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(TestAgentShortage)
#include "tst_agent_shortage.moc"
