// A journal or log beside the database is laid only where SQLite itself would
// lay it and the file it leaves is whole, however agents, crashes and other
// programs meet on one file: another agent's saves meanwhile wait for the
// look and are kept, agents starting together beside a hot journal and a
// program writing with SQLite's defaults all go on, a transaction over two
// databases is kept or undone as SQLite does, a name a member writes at a
// journal's end reaches nothing outside the folder, a VACUUM cut off is
// undone, the file's own journal beside a file damaged already is kept, an
// earlier version's log is not laid onto a backup it would damage, a journal
// that holds nothing is emptied, and the look needs no temporary folder. A
// backup put back between the look and the open is looked at again, never
// played onto, and an agent that meets another agent's look past its wait
// refuses rather than playing the journal itself; one that meets another
// agent's plain open past its wait is told just that. No journal or log is
// played unjudged: not one met while another program held the file through
// the look, nor one met by an agent that serves the file already. A copy
// changed elsewhere keeps its changes; the whole check runs by one rule; a
// super-journal's long list costs a look neither time nor log lines.
#include "AgentProcess.h"
#include "AgentSeed.h"
#include "ClinicFolder.h"
#include "CutOffWrite.h"
#include "DatabaseFiles.h"
#include "DatabaseWriter.h"
#include "JournalLook.h"
#include "LockHolder.h"
#include "MemoryLimit.h"
#include "ProgramWriting.h"
#include "TestPaths.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// The codes of the replies that refused.
QStringList refusals(const QStringList &codes)
{
    QStringList refused = codes;
    refused.removeAll(QString());
    return refused;
}

// Readings with marks, insulin and memos, an hour apart.
QJsonArray detailedReadings(const QString &pet, int count, const QDateTime &start)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(
            seed::reading(pet, QString::number(60 + i % 300), start.addSecs(qint64(i) * 3600).toString(Qt::ISODate),
                { { "manual", "N" }, { "memo", QStringLiteral("after the walk, %1").arg(i) }, { "meal", "B" },
                    { "insulin_type", "NPH" }, { "insulin_amount", QString::number(2 + i % 7) },
                    { "flag_meal", i % 2 ? "a" : "b" }, { "flag_fasting", i % 5 ? "" : "f" } }));
    return list;
}

// Names of owners each agent added, asked of all of them at once; codes gets
// each reply's code, with its reason where it gives one: "db001 (busy)".
QStringList addOwnersTogether(const QList<AgentProcess *> &agents, const QString &prefix, int each, QStringList *codes)
{
    QStringList confirmed;
    std::vector<std::thread> threads;
    QMutex guard;
    for (int a = 0; a < agents.size(); ++a) {
        const QUrl url = agents[a]->url();
        const QByteArray key = agents[a]->key();
        threads.emplace_back([&, a, url, key] {
            for (int i = 0; i < each; ++i) {
                const QString name = QStringLiteral("%1 %2.%3").arg(prefix).arg(a).arg(i);
                const QByteArray body = QJsonDocument(
                    QJsonObject { { "ver", "1.0" }, { "cmd", "addOwnerinfo" },
                        { "data", QJsonArray { QJsonObject { { "owner_idx", "" }, { "owner_name", name } } } } })
                                            .toJson(QJsonDocument::Compact);
                const QJsonObject reply
                    = QJsonDocument::fromJson(AgentProcess::postTo(url, body, 60000, key).body).object();
                const QString reason = reply.value("return").toObject().value("reason").toString();
                QMutexLocker locked(&guard);
                if (!reply.value("owner").toObject().value("owner_idx").toString().isEmpty())
                    confirmed << name;
                *codes << (reason.isEmpty() ? AgentProcess::code(reply)
                                            : QStringLiteral("%1 (%2)").arg(AgentProcess::code(reply), reason));
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    return confirmed;
}

// Waits until the file holds the text (an agent's log line, say).
bool waitForText(const QString &path, const QByteArray &text, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!fileBytes(path).contains(text)) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// Writes the bytes as the whole of the file, in place (the same file, as cp
// does when it copies over one).
bool writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The hot journal another agent's database (owner "Other"), made at
// otherDb, is left with by a save cut off; empty where none was left.
QByteArray anotherDatabasesJournal(const QString &otherDb)
{
    AgentProcess other;
    if (!other.start(otherDb) || !seedRecords(other, QStringLiteral("Other"), 300))
        return QByteArray();
    other.stop();
    return cutOffWrite(otherDb, 400).journalLeft ? fileBytes(otherDb + QStringLiteral("-journal")) : QByteArray();
}

// SQLite's count of the file's changes, from its header; 0 without one.
quint32 changeCountOf(const QString &db)
{
    QFile file(db);
    const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(100) : QByteArray();
    return header.size() == 100 ? qFromBigEndian<quint32>(header.constData() + 24) : 0;
}

// Raises SQLite's count of the file's changes to the given one, each time by
// a write (SQLite writes nothing where a row would stay as it is).
bool raiseChangeCount(const QString &db, const char *update, quint32 to)
{
    DatabaseWriter writer(db);
    while (writer.isOpen() && changeCountOf(db) < to) {
        if (!writer.exec(update))
            return false;
    }
    return changeCountOf(db) == to;
}

// Writes that change one field of the first row and back again.
const char kToggleOwner[]
    = "UPDATE owners SET owner_hospital_name=CASE owner_hospital_name WHEN '' THEN '-' ELSE '' END WHERE owner_idx=1";
const char kToggleNote[] = "UPDATE notes SET n=CASE WHEN n GLOB '-*' THEN substr(n, 2) ELSE '-' || n END WHERE rowid=1";

// Another program's database of notes, of about the given number of pages.
bool makeProgramDatabase(const QString &path, int pages)
{
    sqlite3 *program = nullptr;
    const QByteArray fill = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<"
        + QByteArray::number(pages * 3) + ") INSERT INTO notes SELECT hex(randomblob(600)) FROM n";
    const bool made = sqlite3_open(QFile::encodeName(path).constData(), &program) == SQLITE_OK
        && sqlite3_exec(program, "CREATE TABLE notes (n TEXT)", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(program, fill.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(program);
    return made;
}

// Makes the file's index of readings by wall time name another column than
// its entries were made for: SQLite's quick check passes, its integrity
// check does not.
bool misorderIndex(const QString &db)
{
    DatabaseWriter other(db);
    return other.exec("PRAGMA writable_schema=ON")
        && other.exec("UPDATE sqlite_master SET sql='CREATE INDEX readings_by_wall ON readings(pet_idx, wdate,"
                      " wsec, dsec)' WHERE name='readings_by_wall'");
}

// An agent started with one of its test hooks set, asked for its owners at
// once: its open waits at the hook until release(), which then waits for
// that answer (also where the test ends before).
class HeldOpen {
public:
    HeldOpen(AgentProcess &agent, const char *hook)
        : m_agent(agent)
        , m_hook(hook)
    {
    }
    ~HeldOpen() { release(); }
    HeldOpen(const HeldOpen &) = delete;
    HeldOpen &operator=(const HeldOpen &) = delete;

    // Started, and waiting at the hook.
    bool start(const QString &db)
    {
        const QByteArray saved = qgetenv(m_hook);
        qputenv(m_hook, QFile::encodeName(m_go));
        const bool started = m_agent.start(db);
        qputenv(m_hook, saved);
        if (!started)
            return false;
        const QUrl url = m_agent.url();
        const QByteArray key = m_agent.key();
        m_ask = std::thread([this, url, key] {
            m_reply = AgentProcess::postTo(url, R"({"ver":"1.0","cmd":"getOwnerslist","data":[{}]})", 60000, key).body;
        });
        return waitForText(log(), "test hook: waiting", 30000);
    }
    void release()
    {
        if (!m_ask.joinable())
            return;
        QFile(m_go).open(QIODevice::WriteOnly);
        m_ask.join();
    }
    QByteArray reply() const { return m_reply; }
    QString log() const { return m_agent.folder() + QStringLiteral("/kanoro_agent.log"); }

private:
    AgentProcess &m_agent;
    const char *m_hook;
    QTemporaryDir m_dir;
    const QString m_go = m_dir.filePath(QStringLiteral("go"));
    std::thread m_ask;
    QByteArray m_reply;
};

} // namespace

class TestAgentJournal : public QObject {
    Q_OBJECT

private slots:
    void savesOfAnotherAgentWhileAJournalIsJudged();
    void agentsBesideAProgramWritingWithSQLitesDefaults_data();
    void agentsBesideAProgramWritingWithSQLitesDefaults();
    void transactionOverTwoDatabasesCutOff_data();
    void transactionOverTwoDatabasesCutOff();
    void superJournalNamedInAJournal_data();
    void superJournalNamedInAJournal();
    void unplayedJournalBesideAFileItLeavesDamaged_data();
    void unplayedJournalBesideAFileItLeavesDamaged();
    void ownJournalBesideAFileDamagedAlreadyIsKept();
    void lookNeedsNoTemporaryFolder_data();
    void lookNeedsNoTemporaryFolder();
    void vacuumCutOff_data();
    void vacuumCutOff();
    void lookWithoutMemoryChangesNothing_data();
    void lookWithoutMemoryChangesNothing();
    void earlierVersionsLogBesideABackup_data();
    void earlierVersionsLogBesideABackup();
    void journalThatIsNotHotIsEmptied();
    void backupPutBackBetweenTheLookAndTheOpen_data();
    void backupPutBackBetweenTheLookAndTheOpen();
    void journalRenamedOverTheJudgedOne_data();
    void journalRenamedOverTheJudgedOne();
    void anotherAgentsOpenPastTheWait_data();
    void anotherAgentsOpenPastTheWait();
    void journalBesideAFileAnotherProgramReads_data();
    void journalBesideAFileAnotherProgramReads();
    void journalMetWhileServing_data();
    void journalMetWhileServing();
    void journalOfAnotherDatabase_data();
    void journalOfAnotherDatabase();
    void journalPutBackAgainAndAgain();
    void copyChangedElsewhere_data();
    void copyChangedElsewhere();
    void wholeCheckBesideJournals_data();
    void wholeCheckBesideJournals();
    void manyFilesNamedInASuperJournal_data();
    void manyFilesNamedInASuperJournal();
};

// Agent B serves the file, waiting for another connection's lock a shorter
// time than a look at a journal takes; a write cut off leaves a hot journal;
// agent A starts and judges it (seen by the look's own locks) while B saves.
// B's saves wait for A's open and are stored, the file is whole, and neither
// agent refuses.
void TestAgentJournal::savesOfAnotherAgentWhileAJournalIsJudged()
{
    const QStringList shortWait { QStringLiteral("--busy-wait"), QStringLiteral("300") };
    AgentProcess second;
    QVERIFY(second.start(QString(), shortWait));
    QVERIFY(seedRecords(second, QStringLiteral("Before"), 300));
    const QString db = second.dbPath();
    second.stop();
    QVERIFY(addBulk(db, 600000));
    QVERIFY(second.start(db, shortWait));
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
        judging = lookUnderWay(db);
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
    QVERIFY2(judging, "the look was not seen");
    QCOMPARE(refusals(codes), QStringList());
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

// Another program writes the file all along with SQLite's defaults (its
// journal made and deleted at each commit) while agents start beside it:
// once with no crash, a journal that is gone when the lock is had is none;
// after a crash, two or three agents start together beside its hot journal,
// and one of them or the program undoes it. An agent refuses only where the
// program keeps its lock past the agent's wait (a disk slow to sync, a busy
// machine, or on purpose): told as busy, at its start (db001, "busy") or at
// a save (db002), storing nothing of it; once the program is done, the same
// agent stores. Every save confirmed by an agent or the program is in the
// whole file.
void TestAgentJournal::agentsBesideAProgramWritingWithSQLitesDefaults_data()
{
    QTest::addColumn<bool>("crash");
    QTest::addColumn<int>("agents"); // started together
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("holdMs"); // the program's lock at each write; 0: as long as SQLite takes
    QTest::newRow("no crash, one agent started 15 times") << false << 1 << 15 << 0;
    QTest::newRow("a hot journal, two agents starting together") << true << 2 << 3 << 0;
    QTest::newRow("a hot journal, three agents starting together") << true << 3 << 3 << 0;
    QTest::newRow("each write keeping the lock past the agent's wait, one agent started 3 times")
        << false << 1 << 3 << 1000;
}

void TestAgentJournal::agentsBesideAProgramWritingWithSQLitesDefaults()
{
    QFETCH(bool, crash);
    QFETCH(int, agents);
    QFETCH(int, rounds);
    QFETCH(int, holdMs);
    // Shorter than the program's lock, so that the wait runs out.
    const QStringList options
        = holdMs > 0 ? QStringList { QStringLiteral("--busy-wait"), QStringLiteral("300") } : QStringList();
    AgentProcess seeder;
    QVERIFY(seeder.start());
    QVERIFY(seedRecords(seeder, QStringLiteral("Before"), 300));
    seeder.stop();
    const QString db = seeder.dbPath();
    QStringList confirmed { QStringLiteral("Before") };
    QStringList codes;
    int written = 0;
    for (int round = 0; round < rounds; ++round) {
        if (crash)
            QVERIFY(cutOffWrite(db, 400).journalLeft);
        std::vector<std::unique_ptr<AgentProcess>> started;
        QList<AgentProcess *> together;
        for (int a = 0; a < agents; ++a) {
            started.push_back(std::make_unique<AgentProcess>());
            QVERIFY(started.back()->start(db, options));
            together << started.back().get();
        }
        // The agents' first requests open the file: after a crash, as the
        // program starts writing; else while it writes.
        ProgramWriting program;
        if (!crash)
            QVERIFY(program.start(db, holdMs));
        QStringList firstCodes;
        std::thread first(
            [&] { confirmed << addOwnersTogether(together, QStringLiteral("Round %1").arg(round), 1, &firstCodes); });
        const bool writing = !crash || program.start(db, holdMs);
        first.join();
        QVERIFY(writing);
        codes << firstCodes;
        confirmed << addOwnersTogether(together, QStringLiteral("Round %1 then").arg(round), 3, &codes);
        const int committed = program.stop();
        QVERIFY(committed >= 0);
        written += committed;
        // An agent the program kept out is not left refusing: asked one at a
        // time, with nothing else writing.
        for (int a = 0; a < agents; ++a) {
            QStringList afterCodes;
            confirmed << addOwnersTogether(
                { together.at(a) }, QStringLiteral("Round %1 after, agent %2").arg(round).arg(a), 1, &afterCodes);
            QCOMPARE(refusals(afterCodes), QStringList());
        }
        for (auto &agent : started)
            agent->stop();
    }
    const QStringList refused = refusals(codes);
    const QStringList toldBusy { QStringLiteral("db001 (busy)"), QStringLiteral("db002") };
    for (const QString &refusal : refused)
        QVERIFY2(toldBusy.contains(refusal), qPrintable(refused.join(", ")));
    if (holdMs > 0)
        QVERIFY(!refused.isEmpty());
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
    QStringList stored = valueInFileAlone(db, "SELECT group_concat(owner_name, '|') FROM owners").split('|');
    stored.sort();
    confirmed.sort();
    QCOMPARE(stored, confirmed);
    QCOMPARE(valueInFileAlone(db, "SELECT count(*) FROM writes").toInt(), written);
    QVERIFY(setAsideIn(QFileInfo(db).absolutePath()).isEmpty());
    QVERIFY(sizeOf(db + QStringLiteral("-journal")) <= 0);
}

// Another program's transaction over our file and one of its own, cut off:
// right after it committed (its super-journal removed), SQLite does not play
// our file's journal back, and neither is it played here; before (a page of
// our file written, the super-journal beside it), our file's write is undone
// and the super-journal deleted, as SQLite does, and the other file holds
// nothing of the write; the agent's log names the super-journal deleted.
void TestAgentJournal::transactionOverTwoDatabasesCutOff_data()
{
    QTest::addColumn<bool>("committed");
    QTest::addColumn<QStringList>("owners");
    QTest::addColumn<QString>("notes");
    QTest::newRow("right after the commit") << true << QStringList { "Before", "Committed in two files" } << "with it";
    QTest::newRow("before the commit, a page of our file written") << false << QStringList { "Before" } << "";
}

void TestAgentJournal::transactionOverTwoDatabasesCutOff()
{
    QFETCH(bool, committed);
    QFETCH(QStringList, owners);
    QFETCH(QString, notes);
    AgentProcess agent;
    QVERIFY(agent.start());
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 300));
    agent.stop();
    const QString db = agent.dbPath();
    const QString journal = db + QStringLiteral("-journal");
    const QString other = agent.folder() + QStringLiteral("/other.sqlite");
    {
        sqlite3 *program = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(other).constData(), &program), SQLITE_OK);
        QCOMPARE(sqlite3_exec(program, "CREATE TABLE notes (n TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(program);
    }
    // Our file's pages are written first: before the commit, its first page.
    CutPoint cut;
    cut.kind = committed ? CutPoint::SuperJournalRemoved : CutPoint::PagesWritten;
    cut.pages = 1;
    QVERIFY(cutOffStatements(db,
        { QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("ATTACH '%1' AS other").arg(other),
            QStringLiteral("BEGIN"),
            QStringLiteral("INSERT INTO owners (owner_name) VALUES ('Committed in two files')"),
            QStringLiteral("INSERT INTO other.notes VALUES ('with it')"), QStringLiteral("COMMIT") },
        cut));
    QVERIFY(sizeOf(journal) > 0);
    QVERIFY(fileBytes(journal).at(0) != 0);
    const QStringList superJournals { QStringLiteral("kanoro.sqlite-mj*") };
    QCOMPARE(QDir(agent.folder()).entryList(superJournals, QDir::Files).size(), committed ? 0 : 1);

    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), owners);
    QVERIFY(QDir(agent.folder()).entryList(superJournals, QDir::Files).isEmpty());
    QCOMPARE(fileBytes(agent.folder() + QStringLiteral("/kanoro_agent.log")).contains("deleted the super-journal"),
        !committed);
    QVERIFY(setAsideIn(agent.folder()).isEmpty());
    // Emptied at the open, before any save: a backup can be taken now, and
    // another program may open the file for reading.
    QCOMPARE(sizeOf(journal), qint64(0));
    {
        sqlite3 *reader = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(db).constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(reader, "SELECT count(*) FROM owners", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(reader);
    }
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Next")).isEmpty());
    agent.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
    {
        DatabaseWriter program(other);
        QVERIFY(program.exec("SELECT count(*) FROM notes"));
    }
    QCOMPARE(valueInFileAlone(other, "SELECT group_concat(n) FROM notes"), notes);
    QVERIFY(QDir(agent.folder()).entryList(superJournals, QDir::Files).isEmpty());
}

// A journal may end with the name of a super-journal, any path: SQLite plays
// the journal only while that file exists, then reads it as a list of
// journals and deletes it when none of them points back. In the machine-wide
// folder every member may write the journal. A name there that leads out of
// the folder, to a file of the account whose agent opens the database next
// (in that account's own home) or to a named pipe, or that names the
// database itself, is never deleted, changed or waited on: the write that
// was cut off is undone, the records served, the agent stops at once, and
// the file stays as it was.
void TestAgentJournal::superJournalNamedInAJournal_data()
{
    QTest::addColumn<QString>("named");
    QTest::newRow("a file of the account's own, in its home") << "file";
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("the database itself") << "database";
}

void TestAgentJournal::superJournalNamedInAJournal()
{
    QFETCH(QString, named);
    SKIP_WHERE_CLOSED_TO_OTHER_ACCOUNTS();
    // As the superuser, the journal is another member's, the file named in
    // it the account's own, in its home. Otherwise all this account's.
    const ClinicAccounts clinic = ClinicAccounts::here();
    const ClinicFolder shared(clinic, 02770);
    QVERIFY(shared.isValid());
    const QString home = shared.beside(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    QVERIFY(::chown(QFile::encodeName(home).constData(), clinic.account, clinic.clinic) == 0);
    QVERIFY(::chmod(QFile::encodeName(home).constData(), 0700) == 0);
    const QString db = shared.path() + QStringLiteral("/kanoro.sqlite");
    const QString target = named == "database" ? db : home + QStringLiteral("/notes");
    const QByteArray notes = "the account's own notes\n";
    if (named == "pipe") {
        QVERIFY(::mkfifo(QFile::encodeName(target).constData(), 0600) == 0);
    } else if (named == "file") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(notes), qint64(notes.size()));
        file.close();
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0600) == 0);
    }
    if (named != "database")
        QVERIFY(::chown(QFile::encodeName(target).constData(), clinic.account, clinic.clinic) == 0);

    AgentProcess agent;
    if (clinic.superuser)
        agent.setAccount(clinic.account, clinic.clinic);
    QVERIFY(agent.start(db));
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 300, &pet));
    agent.stop();
    const CutOffWrite cut = cutOffWrite(db, 400);
    QVERIFY(cut.journalLeft);
    QVERIFY(cut.fileWritten);
    const QString journal = db + QStringLiteral("-journal");
    QVERIFY(nameSuperJournal(journal, QFile::encodeName(target)));
    QVERIFY(::chown(QFile::encodeName(journal).constData(), clinic.member, clinic.clinic) == 0);

    QVERIFY(agent.start(db));
    const AgentProcess::RawReply first = agent.post(R"({"ver":"1.0","cmd":"getOwnerslist"})", 20000);
    QVERIFY2(first.ok, "no answer");
    QCOMPARE(ownerNames(agent), QStringList { QStringLiteral("Before") });
    QCOMPARE(readingCount(agent, pet), 300);
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Next")).isEmpty());
    agent.post(R"({"ver":"1.0","cmd":"exitKanoro"})", 5000);
    QVERIFY(agent.waitForEnd(10000));
    struct stat info { };
    QVERIFY(::lstat(QFile::encodeName(target).constData(), &info) == 0);
    QCOMPARE(S_ISFIFO(info.st_mode), named == "pipe");
    if (named == "file")
        QCOMPARE(fileBytes(target), notes);
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
    QCOMPARE(valueInFileAlone(db, "SELECT group_concat(owner_name, '|') FROM owners"), QStringLiteral("Before|Next"));
}

// A download cut off, and its journal naming a super-journal this account
// cannot find: SQLite takes the write for committed and would not play the
// journal, though the file holds part of the write, its indexes short of
// rows. The file is refused as damaged, and it and the journal are kept as
// they are.
void TestAgentJournal::unplayedJournalBesideAFileItLeavesDamaged_data()
{
    QTest::addColumn<QString>("named");
    QTest::newRow("a path that is missing") << "missing";
    QTest::newRow("a file in another member's home") << "home";
}

void TestAgentJournal::unplayedJournalBesideAFileItLeavesDamaged()
{
    QFETCH(QString, named);
    SKIP_WHERE_CLOSED_TO_OTHER_ACCOUNTS();
    // As the superuser, the home is another member's (0700). Otherwise this
    // account's, which it may not pass through (0000).
    const ClinicAccounts clinic = ClinicAccounts::here();
    const ClinicFolder shared(clinic, 02770);
    QVERIFY(shared.isValid());
    const QString home = shared.beside(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    const QString superJournal = home + QStringLiteral("/kanoro.sqlite-mj0123459AB");
    {
        QFile file(superJournal);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QFile::encodeName(shared.path() + QStringLiteral("/kanoro.sqlite-journal"))) > 0);
    }
    if (named == "missing")
        QVERIFY(QFile::remove(superJournal));
    const QByteArray nativeHome = QFile::encodeName(home);
    QVERIFY(::chown(nativeHome.constData(), clinic.member, clinic.clinic) == 0);
    const auto openHome = qScopeGuard([&nativeHome] { ::chmod(nativeHome.constData(), 0700); });
    QVERIFY(::chmod(nativeHome.constData(), clinic.superuser || named == "missing" ? 0700 : 0) == 0);

    const QString db = shared.path() + QStringLiteral("/kanoro.sqlite");
    AgentProcess agent;
    if (clinic.superuser)
        agent.setAccount(clinic.account, clinic.clinic);
    QVERIFY(agent.start(db));
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000));
    agent.stop();
    const CutOffWrite cut = cutOffWrite(db, 3000, CutOffWrite::AgentReadingsBetween);
    QVERIFY(cut.journalLeft);
    QVERIFY(cut.fileWritten);
    const QString journal = db + QStringLiteral("-journal");
    QVERIFY(nameSuperJournal(journal, QFile::encodeName(superJournal)));
    // What SQLite would leave: the file as it lies.
    QVERIFY(integrityOf(db) != QLatin1String("ok"));
    const QByteArray file = fileBytes(db);
    const QByteArray journalBytes = fileBytes(journal);

    QVERIFY(agent.start(db));
    const QJsonObject returned = agent.command(QStringLiteral("getOwnerslist"), {}).value("return").toObject();
    QCOMPARE(returned.value("code").toString(), QStringLiteral("db001"));
    QCOMPARE(returned.value("reason").toString(), QStringLiteral("damaged"));
    agent.stop();
    QVERIFY(setAsideIn(shared.path()).isEmpty());
    QVERIFY(fileBytes(db) == file);
    QVERIFY(fileBytes(journal) == journalBytes);
}

// A file whose index is out of order already (SQLite's quick check passes,
// its integrity check does not) and a download cut off beside it: the
// journal is the file's own, so it is neither set aside nor played onto the
// file whole again; the file is refused as damaged, and both are kept as
// they are.
void TestAgentJournal::ownJournalBesideAFileDamagedAlreadyIsKept()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000));
    agent.stop();
    const QString db = agent.dbPath();
    QVERIFY(misorderIndex(db));
    QCOMPARE(valueInFileAlone(db, "PRAGMA quick_check"), QStringLiteral("ok"));
    QVERIFY(integrityOf(db) != QLatin1String("ok"));
    const CutOffWrite cut = cutOffWrite(db, 3000, CutOffWrite::AgentReadings);
    QVERIFY(cut.journalLeft);
    QVERIFY(cut.fileWritten);
    const QByteArray file = fileBytes(db);
    const QByteArray journal = fileBytes(db + QStringLiteral("-journal"));

    QVERIFY(agent.start(db));
    const QJsonObject returned = agent.command(QStringLiteral("getOwnerslist"), {}).value("return").toObject();
    QCOMPARE(returned.value("code").toString(), QStringLiteral("db001"));
    QCOMPARE(returned.value("reason").toString(), QStringLiteral("damaged"));
    agent.stop();
    QVERIFY(setAsideIn(agent.folder()).isEmpty());
    QVERIFY(fileBytes(db) == file);
    QVERIFY(fileBytes(db + QStringLiteral("-journal")) == journal);
}

// The look at a journal writes nothing to the temporary folder: one that is
// missing, or a file in its place, changes nothing for the user.
void TestAgentJournal::lookNeedsNoTemporaryFolder_data()
{
    QTest::addColumn<QString>("temporary");
    QTest::newRow("an empty folder") << "folder";
    QTest::newRow("a folder that is missing") << "missing";
    QTest::newRow("a file in place of the folder") << "file";
}

void TestAgentJournal::lookNeedsNoTemporaryFolder()
{
    QFETCH(QString, temporary);
    AgentProcess agent;
    QVERIFY(agent.start());
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000));
    agent.stop();
    const QString db = agent.dbPath();
    QVERIFY(cutOffWrite(db, 400).journalLeft);
    QTemporaryDir parent;
    const QString tmp = parent.filePath(QStringLiteral("tmp"));
    if (temporary == "folder") {
        QVERIFY(QDir().mkpath(tmp));
    } else if (temporary == "file") {
        QFile file(tmp);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QByteArray saved = qgetenv("TMPDIR");
    const auto restore = qScopeGuard([&saved] { qputenv("TMPDIR", saved); });
    qputenv("TMPDIR", QFile::encodeName(tmp));
    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), QStringList { QStringLiteral("Before") });
    agent.stop();
    QCOMPARE(sizeOf(db + QStringLiteral("-journal")), qint64(0));
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
    QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        temporary == "missing" ? QStringList() : QStringList { QStringLiteral("tmp") });
    if (temporary == "folder")
        QCOMPARE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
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

// A look that cannot have the memory it needs judges nothing: the agent says
// so ("look failed"), and the file and its journal stay as they are byte for
// byte, nothing set aside, nothing played. With memory again, the next start
// plays the journal and serves every reading. Memory runs short from the
// start of the request, or (held before the open, the request read) within
// the look itself.
void TestAgentJournal::lookWithoutMemoryChangesNothing_data()
{
    QTest::addColumn<bool>("vacuum"); // else a save of the agent's cut off
    QTest::addColumn<bool>("inTheLook"); // the memory runs short within the look
    QTest::newRow("another program's VACUUM cut off late: the journal holds the whole file") << true << false;
    QTest::newRow("a save of the agent's cut off") << false << false;
    QTest::newRow("another program's VACUUM cut off late, memory short within the look") << true << true;
    QTest::newRow("a save of the agent's cut off, memory short within the look") << false << true;
}

void TestAgentJournal::lookWithoutMemoryChangesNothing()
{
    QFETCH(bool, vacuum);
    QFETCH(bool, inTheLook);
    if (const char *why = memoryLimitUnavailable())
        QSKIP(why);
    AgentProcess agent;
    QVERIFY(agent.start());
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000, &pet));
    agent.stop();
    const QString db = agent.dbPath();
    const QString journal = db + QStringLiteral("-journal");
    if (vacuum) {
        {
            DatabaseWriter other(db);
            QVERIFY(other.exec("DELETE FROM readings WHERE idx % 3 = 0"));
        }
        CutPoint cut;
        cut.pages = int(fileBytes(db).size() / 4096) * 2 / 3 - 1;
        QVERIFY(cutOffStatements(db, { QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("VACUUM") }, cut));
    } else {
        const CutOffWrite cut = cutOffWrite(db, 400);
        QVERIFY(cut.journalLeft && cut.fileWritten);
    }
    const QByteArray file = fileBytes(db);
    const QByteArray pages = fileBytes(journal);
    QVERIFY(pages.size() > 4096);

    // The agent opens its file at the first data command: from here on, it
    // may take little more memory than it holds. Within the look: the
    // command is held before the open (opening a named pipe nobody writes)
    // until the limit is set.
    QTemporaryDir hold;
    const QString pipe = hold.filePath(QStringLiteral("pipe"));
    const char *hook = "KANORO_AGENT_TEST_HOOK_OPEN_BEFORE_COMMAND";
    const QByteArray saved = qgetenv(hook);
    if (inTheLook)
        qputenv(hook, QFile::encodeName(pipe));
    const bool started = agent.start(db);
    qputenv(hook, saved);
    QVERIFY(started);
    QJsonObject refused;
    if (inTheLook) {
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QUrl url = agent.url();
        const QByteArray key = agent.key();
        QByteArray reply;
        std::thread ask([&] {
            reply = AgentProcess::postTo(url, R"({"ver":"1.0","cmd":"getOwnerslist","data":[{}]})", 60000, key).body;
        });
        const bool held
            = waitForText(agent.folder() + QStringLiteral("/kanoro_agent.log"), "test hook: opening", 30000);
        const bool limited = held && limitMemoryOf(agent.process()->processId(), 4 << 20);
        // Lets the command go on.
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
        ask.join();
        QVERIFY(held && limited);
        refused = QJsonDocument::fromJson(reply).object();
    } else {
        QVERIFY(limitMemoryOf(agent.process()->processId(), 4 << 20));
        refused = agent.command(QStringLiteral("getOwnerslist"));
    }
    const QString code = AgentProcess::code(refused);
    const QString reason = refused.value("return").toObject().value("reason").toString();
    const QString cause = refused.value("return").toObject().value("cause").toString();
    if (inTheLook) {
        QCOMPARE(
            code + QLatin1Char(' ') + reason + QLatin1Char(' ') + cause, QStringLiteral("db001 look failed memory"));
    } else {
        // Where the memory runs out first varies with the load: within the
        // look (told as a look that failed) or just before it (told as
        // memory short). Either way the request is refused and nothing is
        // touched.
        QVERIFY2((code == QLatin1String("db001") && reason == QLatin1String("look failed"))
                || (code == QLatin1String("db002") && reason == QLatin1String("memory")),
            qPrintable(code + QLatin1Char(' ') + reason));
    }
    agent.stop();
    QVERIFY(fileBytes(db) == file);
    QVERIFY(fileBytes(journal) == pages);
    QVERIFY(setAsideIn(agent.folder()).isEmpty());

    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), QStringList { QStringLiteral("Before") });
    QCOMPARE(readingCount(agent, pet), vacuum ? 2000 : 3000);
    QVERIFY(setAsideIn(agent.folder()).isEmpty());
    agent.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

// An earlier version that never stamped its files wrote into the file in its
// log, and crashed; a backup was then copied over the file. The log would
// damage the backup: it is set aside and named, and the backup serves whole.
void TestAgentJournal::earlierVersionsLogBesideABackup_data()
{
    QTest::addColumn<int>("pets");
    QTest::addColumn<int>("each"); // readings of each pet in the backup
    QTest::addColumn<bool>("detailed"); // with marks, insulin and memos
    QTest::addColumn<int>("sinceBackup"); // readings stored after the backup was taken
    QTest::newRow("one reading since the backup") << 1 << 300 << false << 1;
    QTest::newRow("500 readings since the backup") << 1 << 300 << false << 500;
    // SQLite cannot bring such a log into the backup at all.
    QTest::newRow("two pets of 1,500 readings with marks, insulin and memos, 500 since the backup")
        << 2 << 1500 << true << 500;
}

void TestAgentJournal::earlierVersionsLogBesideABackup()
{
    QFETCH(int, pets);
    QFETCH(int, each);
    QFETCH(bool, detailed);
    QFETCH(int, sinceBackup);
    AgentProcess agent;
    QVERIFY(agent.start());
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), each, &pet));
    const QDateTime start(QDate(2024, 3, 1), QTime(7, 0), Qt::UTC);
    QStringList petsShown { pet };
    for (int p = 1; p < pets; ++p) {
        const QString other = seed::addPet(agent, QStringLiteral("1"), QStringLiteral("Pet %1").arg(p));
        QCOMPARE(AgentProcess::code(seed::upload(agent, detailedReadings(other, each, start))), QString());
        petsShown << other;
    }
    if (detailed)
        QCOMPARE(AgentProcess::code(seed::upload(agent, detailedReadings(pet, each, start.addSecs(1800)))), QString());
    const int inBackup = detailed ? 2 * each : each;
    const QString db = agent.dbPath();
    QTemporaryDir elsewhere;
    const QString backup = elsewhere.filePath(QStringLiteral("kanoro.sqlite"));
    agent.stop();
    QVERIFY(QFile::copy(db, backup));
    QVERIFY(agent.start(db));
    const QJsonArray later = detailed
        ? detailedReadings(pet, sinceBackup, QDateTime(QDate(2025, 6, 1), QTime(7, 0), Qt::UTC))
        : readings(pet, sinceBackup, 200, QDateTime(QDate(2025, 6, 1), QTime(7, 0), Qt::UTC));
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
    QCOMPARE(readingCount(agent, pet), inBackup);
    for (const QString &other : petsShown.mid(1))
        QCOMPARE(readingCount(agent, other), each);
    const QStringList aside = setAsideIn(agent.folder());
    QCOMPARE(aside.size(), 1);
    QVERIFY(aside.first().startsWith(QLatin1String("kanoro.sqlite-wal.not-for-this-file-")));
    QCOMPARE(fileBytes(agent.folder() + QLatin1Char('/') + aside.first()), logBytes);
    // The readings since the backup, uploaded again, are stored once.
    QCOMPARE(AgentProcess::code(seed::upload(agent, later)), QString());
    QCOMPARE(readingCount(agent, pet), inBackup + sinceBackup);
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

// A save cut off; the agent judges its journal the file's own, and a backup
// taken before the last confirmed save is copied over the file before SQLite
// opens it (the agent held there by its test hook). The journal is not
// played onto the backup: the file is looked at again, and the journal set
// aside as one of another generation of the file. Where nothing is put
// back, the journal is played as judged, and the file found as the look's
// SQLite left it.
void TestAgentJournal::backupPutBackBetweenTheLookAndTheOpen_data()
{
    QTest::addColumn<bool>("putBack");
    QTest::addColumn<QStringList>("owners"); // shown afterwards
    QTest::newRow("nothing put back") << false << QStringList { "Before", "Confirmed" };
    QTest::newRow("an older backup copied over the file") << true << QStringList { "Before" };
}

void TestAgentJournal::backupPutBackBetweenTheLookAndTheOpen()
{
    QFETCH(bool, putBack);
    QFETCH(QStringList, owners);
    AgentProcess agent;
    QVERIFY(agent.start());
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000, &pet));
    const QString db = agent.dbPath();
    QTemporaryDir elsewhere;
    const QString backup = elsewhere.filePath(QStringLiteral("backup.sqlite"));
    QVERIFY(QFile::copy(db, backup));
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Confirmed")).isEmpty());
    agent.stop();
    const CutOffWrite cut = cutOffWrite(db, 400);
    QVERIFY(cut.journalLeft);
    QVERIFY(cut.fileWritten);
    const QString journal = db + QStringLiteral("-journal");
    const QByteArray journalBytes = fileBytes(journal);

    HeldOpen held(agent, "KANORO_AGENT_TEST_HOOK_WAIT_BEFORE_OPEN");
    QVERIFY(held.start(db));
    if (putBack)
        QVERIFY(writeInPlace(db, fileBytes(backup)));
    held.release();
    QCOMPARE(AgentProcess::code(QJsonDocument::fromJson(held.reply()).object()), QString());
    QCOMPARE(ownerNames(agent), owners);
    QCOMPARE(readingCount(agent, pet), 3000);
    const QStringList aside = setAsideIn(agent.folder());
    QCOMPARE(aside.size(), putBack ? 1 : 0);
    if (putBack)
        QCOMPARE(fileBytes(agent.folder() + QLatin1Char('/') + aside.first()), journalBytes);
    // Said only where the file SQLite left is the one the look judged.
    QCOMPARE(fileBytes(held.log()).contains("undid the write that was cut off"), !putBack);
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Next")).isEmpty());
    agent.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

// A save cut off; the agent judges its journal the file's own, and under
// SQLite's lock, right before SQLite opens the journal by its name (the agent
// held there by its test hook), another file is renamed over the journal.
// SQLite plays only the journal judged: the file is looked at again, and the
// journal now at the name judged. Another database's journal is never played
// onto the file: its owners are never served nor written, and the journal is
// kept. A copy of the very journal judged is played as the file's own.
void TestAgentJournal::journalRenamedOverTheJudgedOne_data()
{
    QTest::addColumn<QString>("renamed");
    QTest::newRow("another database's journal") << "other";
    QTest::newRow("a copy of the journal judged") << "copy";
}

void TestAgentJournal::journalRenamedOverTheJudgedOne()
{
    QFETCH(QString, renamed);
    AgentProcess agent;
    QVERIFY(agent.start());
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000, &pet));
    agent.stop();
    const QString db = agent.dbPath();
    const QString journal = db + QStringLiteral("-journal");
    // In the same folder, so that it can be renamed over the journal.
    const QString otherFolder = agent.folder() + QStringLiteral("/other");
    QVERIFY(QDir().mkpath(otherFolder));
    const QString otherDb = otherFolder + QStringLiteral("/kanoro.sqlite");
    const QString put = otherFolder + QStringLiteral("/kanoro.sqlite-journal");
    if (renamed == "other") {
        AgentProcess other;
        QVERIFY(other.start(otherDb));
        QVERIFY(seedRecords(other, QStringLiteral("Other"), 3000));
        other.stop();
        QVERIFY(cutOffWrite(otherDb, 400).journalLeft);
    }
    const CutOffWrite cut = cutOffWrite(db, 400);
    QVERIFY(cut.journalLeft);
    QVERIFY(cut.fileWritten);
    if (renamed == "copy")
        QVERIFY(QFile::copy(journal, put));
    const QByteArray putBytes = fileBytes(put);
    QVERIFY(!putBytes.isEmpty());

    HeldOpen held(agent, "KANORO_AGENT_TEST_HOOK_WAIT_BEFORE_JOURNAL_OPEN");
    QVERIFY(held.start(db));
    QVERIFY(::rename(QFile::encodeName(put).constData(), QFile::encodeName(journal).constData()) == 0);
    held.release();
    const QStringList owners = ownerNames(agent);
    agent.stop();
    QVERIFY2(!owners.join(',').contains("Other"), qPrintable(owners.join(',')));
    QVERIFY(!valueInFileAlone(db, "SELECT group_concat(owner_name) FROM owners").contains("Other"));
    const QStringList aside = setAsideIn(agent.folder());
    if (renamed == "copy") {
        QCOMPARE(owners, QStringList { QStringLiteral("Before") });
        QCOMPARE(integrityOf(db), QStringLiteral("ok"));
        QVERIFY(aside.isEmpty());
    } else {
        // Kept: moved aside, or at its name beside a file refused as damaged.
        QVERIFY(aside.size() == 1 ? fileBytes(agent.folder() + QLatin1Char('/') + aside.first()) == putBytes
                                  : fileBytes(journal) == putBytes);
    }
    QVERIFY(fileBytes(held.log()).contains("changed since the look"));
}

// Agent A is stopped in its open, longer than any wait: in its look at a hot
// journal, or in a plain open (no journal; its quick check of a large file,
// reading it). Agent B, starting or serving already, answers within the
// program's wait what is true: that another agent is still checking the
// database after a crash, or only that another agent is still opening it;
// it does not play the journal. A, continued, plays it and serves every
// reading, and so does B afterwards.
void TestAgentJournal::anotherAgentsOpenPastTheWait_data()
{
    QTest::addColumn<bool>("crash"); // a hot journal lies beside the file
    QTest::addColumn<bool>("running"); // B served the file before A started
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a look: an agent starting") << true << false << "db001"
                                               << "checked by another agent";
    QTest::newRow("a look: a save of an agent serving the file") << true << true << "db001"
                                                                 << "checked by another agent";
    QTest::newRow("a plain open: an agent starting") << false << false << "db001"
                                                     << "opened by another agent";
    QTest::newRow("a plain open: a save of an agent serving the file") << false << true << "db002"
                                                                       << "opened by another agent";
}

void TestAgentJournal::anotherAgentsOpenPastTheWait()
{
    QFETCH(bool, crash);
    QFETCH(bool, running);
    QFETCH(QString, code);
    QFETCH(QString, reason);
    AgentProcess second;
    QVERIFY(second.start());
    QString pet;
    QVERIFY(seedRecords(second, QStringLiteral("Before"), 300, &pet));
    const QString db = second.dbPath();
    second.stop();
    QVERIFY(addBulk(db, 600000));
    if (running) {
        QVERIFY(second.start(db));
        QCOMPARE(ownerNames(second), QStringList { QStringLiteral("Before") });
    }
    if (crash) {
        const CutOffWrite cut = cutOffWrite(db, 400);
        QVERIFY(cut.journalLeft);
        QVERIFY(cut.fileWritten);
    }
    const QString journal = db + QStringLiteral("-journal");
    const QByteArray journalBytes = fileBytes(journal);
    QCOMPARE(journalBytes.isEmpty(), !crash);

    AgentProcess first;
    QVERIFY(first.start(db));
    const QUrl url = first.url();
    const QByteArray key = first.key();
    QByteArray firstReply;
    std::thread ask([&] {
        firstReply = AgentProcess::postTo(url, R"({"ver":"1.0","cmd":"getOwnerslist","data":[{}]})", 120000, key).body;
    });
    const pid_t opening = pid_t(first.process()->processId());
    bool stopped = false;
    bool continued = false;
    const auto goOn = [&] {
        if (!std::exchange(continued, true)) {
            ::kill(opening, SIGCONT);
            ask.join();
        }
    };
    const auto goOnAtEnd = qScopeGuard(goOn);
    // In a plain open: its opening mark, and its SQLite connection's read
    // lock, which a save of B's must wait for.
    const auto inOpen = [&db, opening, crash] {
        return crash ? lookUnderWay(db) : agentHolds(db, kOpeningByte) && lockOn(db, kSharedByte).l_pid == opening;
    };
    QElapsedTimer waited;
    waited.start();
    while (!stopped && waited.elapsed() < 30000) {
        if (inOpen())
            stopped = ::kill(opening, SIGSTOP) == 0;
    }
    QVERIFY2(stopped, "the open was not seen");
    QVERIFY(inOpen());
    QCOMPARE(lookUnderWay(db), crash);

    // The program waits 30 s for an answer, at start and for a save.
    QJsonObject returned;
    if (running) {
        const QJsonObject owner { { "owner_idx", "" }, { "owner_name", QStringLiteral("Saved by B") } };
        returned = second.command(QStringLiteral("addOwnerinfo"), owner, 30000).value("return").toObject();
    } else {
        QVERIFY(second.start(db));
        returned = second.command(QStringLiteral("getOwnerslist"), {}, 30000).value("return").toObject();
    }
    QCOMPARE(returned.value("code").toString(), code);
    QCOMPARE(returned.value("reason").toString(), reason);
    QVERIFY(inOpen());
    QVERIFY(fileBytes(journal) == journalBytes);

    goOn();
    QCOMPARE(AgentProcess::code(QJsonDocument::fromJson(firstReply).object()), QString());
    QCOMPARE(ownerNames(first), QStringList { QStringLiteral("Before") });
    QCOMPARE(readingCount(first, pet), 300);
    QCOMPARE(ownerNames(second), QStringList { QStringLiteral("Before") });
    QCOMPARE(readingCount(second, pet), 300);
    QVERIFY(!seed::addOwner(second, QStringLiteral("Next")).isEmpty());
    first.stop();
    second.stop();
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
    QVERIFY(setAsideIn(QFileInfo(db).absolutePath()).isEmpty());
}

// Another program (a database viewer) holds a read transaction on the file
// from before the agent starts to past its look's wait, and a journal lies
// beside the file: another database's, or the file's own beside a backup
// copied over it. The look cannot run then; once the reader lets go, SQLite
// does not play that journal unjudged: the file is looked at, the journal
// judged not the file's and moved aside, kept, and the file served as it is.
void TestAgentJournal::journalBesideAFileAnotherProgramReads_data()
{
    QTest::addColumn<bool>("backup"); // else another database's journal
    QTest::addColumn<QStringList>("owners");
    QTest::newRow("another database's journal") << false << QStringList { "Before", "Confirmed" };
    QTest::newRow("the file's own journal beside a backup copied over it") << true << QStringList { "Before" };
}

void TestAgentJournal::journalBesideAFileAnotherProgramReads()
{
    QFETCH(bool, backup);
    QFETCH(QStringList, owners);
    // The look's wait and SQLite's are each this long: the reader lets go
    // well within SQLite's, even on a busy machine.
    const QStringList wait { QStringLiteral("--busy-wait"), QStringLiteral("6000") };
    AgentProcess agent;
    QVERIFY(agent.start(QString(), wait));
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 300, &pet));
    const QString db = agent.dbPath();
    agent.stop();
    QTemporaryDir elsewhere;
    const QString backupFile = elsewhere.filePath(QStringLiteral("backup.sqlite"));
    QVERIFY(QFile::copy(db, backupFile));
    QVERIFY(agent.start(db, wait));
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Confirmed")).isEmpty());
    agent.stop();
    const QString journal = db + QStringLiteral("-journal");
    QByteArray journalBytes;
    if (backup) {
        QVERIFY(cutOffWrite(db, 400).journalLeft);
        journalBytes = fileBytes(journal);
        QVERIFY(QFile::remove(journal));
        QVERIFY(writeInPlace(db, fileBytes(backupFile)));
    } else {
        journalBytes = anotherDatabasesJournal(elsewhere.filePath(QStringLiteral("other/kanoro.sqlite")));
        QVERIFY(!journalBytes.isEmpty());
    }
    // A reader meets no journal; it is put there once the reader holds the
    // file.
    LockHolder reader;
    QVERIFY(reader.holdReading(db));
    QVERIFY(writeInPlace(journal, journalBytes));

    QVERIFY(agent.start(db, wait));
    const QUrl url = agent.url();
    const QByteArray key = agent.key();
    QByteArray firstReply;
    std::thread ask([&] {
        firstReply = AgentProcess::postTo(url, R"({"ver":"1.0","cmd":"getOwnerslist","data":[{}]})", 60000, key).body;
    });
    const QString log = agent.folder() + QStringLiteral("/kanoro_agent.log");
    const bool lookSkipped = waitForText(log, "another connection keeps its lock on the database", 30000);
    // SQLite's own wait for the reader is under way now.
    reader.release();
    ask.join();
    QVERIFY(lookSkipped);
    QCOMPARE(AgentProcess::code(QJsonDocument::fromJson(firstReply).object()), QString());
    QCOMPARE(ownerNames(agent), owners);
    QCOMPARE(readingCount(agent, pet), 300);
    agent.stop();
    const QStringList aside = setAsideIn(agent.folder());
    QCOMPARE(aside.size(), 1);
    QCOMPARE(fileBytes(agent.folder() + QLatin1Char('/') + aside.first()), journalBytes);
    QVERIFY(fileBytes(log).contains("which no look has judged - refused"));
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
    QVERIFY(!valueInFileAlone(db, "SELECT group_concat(owner_name) FROM owners").contains("Other"));
}

// A journal or log met by an agent that serves the file already, whose look
// at the start found none: a save of another member's agent cut off on the
// shared file (written as the agent writes and cut off at a chosen point,
// met at this agent's next read or save; or that agent itself killed in a
// download), another database's journal put beside the file, or the log an
// earlier version wrote at a later state of the file, put beside this one (a
// backup of it). SQLite plays none unjudged: the agent opens the file again,
// looking first, and then answers. The file's own journal is played, and the
// agent's log names the play; another's journal or log is moved aside and
// kept, never played.
void TestAgentJournal::journalMetWhileServing_data()
{
    QTest::addColumn<QString>("met");
    QTest::addColumn<bool>("save"); // met by a save; else by a read
    QTest::newRow("another agent's save cut off, met at a read") << "cut off" << false;
    QTest::newRow("another agent's save cut off, met at a save") << "cut off" << true;
    QTest::newRow("another agent killed in a download on the file, met at a read") << "killed" << false;
    QTest::newRow("another database's journal put beside the file, met at a read") << "other" << false;
    QTest::newRow("an earlier version's log of a later state, met at a read") << "log" << false;
}

void TestAgentJournal::journalMetWhileServing()
{
    QFETCH(QString, met);
    QFETCH(bool, save);
    AgentProcess agent;
    QVERIFY(agent.start());
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 300, &pet));
    const QString db = agent.dbPath();
    const QString journal = db + QStringLiteral("-journal");
    const QString log = agent.folder() + QStringLiteral("/kanoro_agent.log");
    QTemporaryDir elsewhere;
    QString putAt = journal;
    QByteArray put;
    if (met == "other") {
        put = anotherDatabasesJournal(elsewhere.filePath(QStringLiteral("kanoro.sqlite")));
    } else if (met == "log") {
        const QString backup = elsewhere.filePath(QStringLiteral("backup.sqlite"));
        agent.stop();
        QVERIFY(QFile::copy(db, backup));
        QVERIFY(agent.start(db));
        QCOMPARE(AgentProcess::code(
                     seed::upload(agent, readings(pet, 500, 200, QDateTime(QDate(2025, 6, 1), QTime(7, 0), Qt::UTC)))),
            QString());
        agent.stop();
        {
            // The earlier version's save: into its log.
            DatabaseWriter earlier(db);
            QVERIFY(earlier.exec("PRAGMA journal_mode=WAL"));
            QVERIFY(earlier.exec("UPDATE readings SET value=value+1 WHERE idx % 2 = 0"));
            earlier.closeLeavingLog();
        }
        putAt = db + QStringLiteral("-wal");
        put = fileBytes(putAt);
        QVERIFY(put.size() > 32);
        QVERIFY(QFile::remove(putAt));
        QFile::remove(db + QStringLiteral("-shm"));
        QVERIFY(QFile::remove(db));
        QVERIFY(QFile::copy(backup, db));
        QVERIFY(agent.start(db));
    }
    QCOMPARE(ownerNames(agent), QStringList { QStringLiteral("Before") });
    int stored = 300;
    if (met == "killed") {
        // Another member's agent on the file, killed while its download has
        // written pages into the file (the journal's header then marks it
        // for playing); where the kill came too early or too late, again.
        AgentProcess sibling;
        for (int round = 0; round < 5 && put.isEmpty(); ++round) {
            QVERIFY(sibling.start(db));
            stored = readingCount(sibling, pet);
            const QJsonObject request { { "ver", "1.0" }, { "cmd", "uploadData" },
                { "data",
                    readings(
                        pet, 60000, 70, QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addDays(round * 400)) } };
            const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
            const QUrl url = sibling.url();
            const QByteArray key = sibling.key();
            std::thread save([&] { AgentProcess::postTo(url, body, 60000, key); });
            const auto hot = [&] {
                QFile file(journal);
                char first = 0;
                return file.open(QIODevice::ReadOnly) && file.getChar(&first) && first != 0;
            };
            const qint64 sizeBefore = sizeOf(db);
            QElapsedTimer clock;
            clock.start();
            while (!(hot() && sizeOf(db) > sizeBefore) && clock.elapsed() < 30000 && sibling.isRunning())
                QThread::usleep(200);
            sibling.kill();
            save.join();
            if (hot() && sizeOf(db) > sizeBefore)
                put = fileBytes(journal);
        }
        QVERIFY(!put.isEmpty());
    } else if (met == "cut off") {
        const CutOffWrite cut = cutOffWrite(db, 3000, CutOffWrite::AgentReadings);
        QVERIFY(cut.journalLeft);
        QVERIFY(cut.fileWritten);
        put = fileBytes(journal);
    } else {
        QVERIFY(!put.isEmpty());
        QVERIFY(writeInPlace(putAt, put));
    }
    QVERIFY(!put.isEmpty());

    if (save)
        QVERIFY(!seed::addOwner(agent, QStringLiteral("Next")).isEmpty());
    const QStringList owners = save ? QStringList { "Before", "Next" } : QStringList { "Before" };
    QCOMPARE(ownerNames(agent), owners);
    QCOMPARE(readingCount(agent, pet), stored);
    QVERIFY(fileBytes(log).contains("that no look has judged"));
    // The play is named; only the file's own is played.
    const bool own = met == "cut off" || met == "killed";
    QCOMPARE(fileBytes(log).contains("undid the write that was cut off"), own);
    agent.stop();
    const QStringList aside = setAsideIn(agent.folder());
    QCOMPARE(aside.size(), own ? 0 : 1);
    if (!own)
        QCOMPARE(fileBytes(agent.folder() + QLatin1Char('/') + aside.first()), put);
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

// Another database's journal put beside the file, whose change count
// happens to be the one that journal's write began at, or the next: another
// Kanoro database's, left by another program's write cut off on it (which
// changed page 1 and rows, not the stamp), this file as long as that one,
// longer or shorter, by one cut off at its commit, or by one that changed
// rows in place (neither page 1 nor the stamp); another program's
// database's, left by a write cut off at its commit, alone or over two
// databases (its super-journal still there). Nothing of the other database
// is served: the journal is moved aside, kept and named, this file stays as
// it was byte for byte, and a save lands.
void TestAgentJournal::journalOfAnotherDatabase_data()
{
    // "kanoro", "kanoro, at its commit", "kanoro, in place", "program", "program, two databases"
    QTest::addColumn<QString>("other");
    QTest::addColumn<int>("apart"); // this file's change count less the one the write began at
    QTest::addColumn<int>("length"); // this file's length against the other's: -1 shorter, 0 the same, 1 longer
    QTest::newRow("another Kanoro database's, counts one apart, the same length") << "kanoro" << 1 << 0;
    QTest::newRow("another Kanoro database's, counts equal, this file longer") << "kanoro" << 0 << 1;
    QTest::newRow("another Kanoro database's, counts one apart, this file longer") << "kanoro" << 1 << 1;
    QTest::newRow("another Kanoro database's, counts equal, this file shorter") << "kanoro" << 0 << -1;
    QTest::newRow("another Kanoro database's, counts one apart, this file shorter") << "kanoro" << 1 << -1;
    QTest::newRow("another Kanoro database's, cut at its commit, counts one apart, this file longer")
        << "kanoro, at its commit" << 1 << 1;
    // Neither page 1 nor the stamp in that journal.
    QTest::newRow("another Kanoro database's, a change in place cut off, this file longer")
        << "kanoro, in place" << 0 << 1;
    QTest::newRow("another program's database's, cut at its commit, counts equal") << "program" << 0 << 1;
    QTest::newRow("another program's database's, cut at its commit, counts one apart") << "program" << 1 << 1;
    QTest::newRow("another program's write over two databases, cut at its commit, counts equal")
        << "program, two databases" << 0 << 1;
}

void TestAgentJournal::journalOfAnotherDatabase()
{
    QFETCH(QString, other);
    QFETCH(int, apart);
    QFETCH(int, length);
    AgentProcess agent;
    QVERIFY(agent.start());
    QString pet;
    const int stored = length > 0 ? 3000 : 300;
    QVERIFY(seedRecords(agent, QStringLiteral("This"), stored, &pet));
    agent.stop();
    const QString db = agent.dbPath();
    QTemporaryDir elsewhere;
    const QString otherDb = elsewhere.filePath(QStringLiteral("other.sqlite"));
    const bool kanoro = other.startsWith(QLatin1String("kanoro"));
    if (kanoro) {
        AgentProcess otherAgent;
        QVERIFY(otherAgent.start(otherDb));
        QVERIFY(seedRecords(otherAgent, QStringLiteral("Other"), length < 0 ? 3000 : 300));
        otherAgent.stop();
    } else {
        QVERIFY(makeProgramDatabase(otherDb, 60));
    }
    const quint32 count = std::max(changeCountOf(db), changeCountOf(otherDb) + quint32(apart));
    QVERIFY(raiseChangeCount(db, kToggleOwner, count));
    QVERIFY(raiseChangeCount(otherDb, kanoro ? kToggleOwner : kToggleNote, count - quint32(apart)));
    QString superJournal;
    if (other == "kanoro" || other == "kanoro, in place") {
        const CutOffWrite cut = cutOffWrite(
            otherDb, 400, other == "kanoro" ? CutOffWrite::OtherProgramPastPageOne : CutOffWrite::OtherProgramInPlace);
        QVERIFY(cut.journalLeft);
    } else {
        const QString two = elsewhere.filePath(QStringLiteral("two.sqlite"));
        QVERIFY(makeProgramDatabase(two, 1));
        const bool both = other == "program, two databases";
        QStringList statements { QStringLiteral("PRAGMA journal_mode=DELETE") };
        if (both)
            statements << QStringLiteral("ATTACH '%1' AS two").arg(two) << QStringLiteral("BEGIN");
        statements << (kanoro ? QStringLiteral("UPDATE owners SET owner_name=upper(owner_name)")
                              : QStringLiteral("UPDATE notes SET n=lower(n)"));
        if (both)
            statements << QStringLiteral("INSERT INTO two.notes VALUES ('with it')") << QStringLiteral("COMMIT");
        // Killed at its first write into the file: every page it changes
        // is in its journal, synced.
        QVERIFY(cutOffStatements(otherDb, statements, CutPoint()));
        const QStringList named = QDir(elsewhere.path()).entryList({ QStringLiteral("other.sqlite-mj*") });
        QCOMPARE(named.size(), both ? 1 : 0);
        if (both)
            superJournal = elsewhere.filePath(named.first());
    }
    QCOMPARE(changeCountOf(otherDb) + quint32(apart), changeCountOf(db));
    const QByteArray journalBytes = fileBytes(otherDb + QStringLiteral("-journal"));
    QVERIFY(journalBytes.size() > 4096 && journalBytes.at(0) != 0);
    QVERIFY(writeInPlace(db + QStringLiteral("-journal"), journalBytes));
    const QByteArray file = fileBytes(db);

    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), QStringList { QStringLiteral("This") });
    QCOMPARE(readingCount(agent, pet), stored);
    QVERIFY(fileBytes(db) == file);
    QVERIFY(!seed::addOwner(agent, QStringLiteral("Next")).isEmpty());
    QCOMPARE(ownerNames(agent), QStringList({ "This", "Next" }));
    agent.stop();
    const QStringList aside = setAsideIn(agent.folder());
    QCOMPARE(aside.size(), 1);
    QCOMPARE(fileBytes(agent.folder() + QLatin1Char('/') + aside.first()), journalBytes);
    QVERIFY(fileBytes(agent.folder() + QStringLiteral("/kanoro_agent.log")).contains(QFile::encodeName(aside.first())));
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
    if (!superJournal.isEmpty())
        QVERIFY(QFileInfo::exists(superJournal));
}

// Another database's journal put back beside the file again and again while
// the agent serves it (a tool that keeps restoring it): every request is
// answered from this file alone, or refused as a file that kept changing
// while it was opened, never without a reason; every copy put there is
// moved aside and kept, never played; and the agent's log tells of it once
// a while, then how many times it did not tell, rather than at each copy.
void TestAgentJournal::journalPutBackAgainAndAgain()
{
    AgentProcess agent;
    QVERIFY(agent.start());
    QVERIFY(seedRecords(agent, QStringLiteral("This"), 3000));
    const QString db = agent.dbPath();
    const QString journal = db + QStringLiteral("-journal");
    const QString log = agent.folder() + QStringLiteral("/kanoro_agent.log");
    QTemporaryDir elsewhere;
    const QByteArray put = anotherDatabasesJournal(elsewhere.filePath(QStringLiteral("kanoro.sqlite")));
    QVERIFY(!put.isEmpty());
    // Put back as such a tool does: written beside, renamed over the name.
    const QString staged = elsewhere.filePath(QStringLiteral("staged"));
    std::atomic<bool> putting { true };
    std::thread putBack([&] {
        while (putting) {
            if (sizeOf(journal) <= 0 && writeInPlace(staged, put))
                ::rename(QFile::encodeName(staged).constData(), QFile::encodeName(journal).constData());
            QThread::usleep(200);
        }
    });
    // Until the log has told the count once (the agent tells it at most
    // every ten seconds or so).
    QStringList answers;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; clock.elapsed() < 60000 && (i < 40 || !fileBytes(log).contains("not told line by line")); ++i) {
        const QJsonObject reply = i % 4 == 3
            ? agent.command(QStringLiteral("addOwnerinfo"),
                QJsonObject { { "owner_idx", "" }, { "owner_name", QStringLiteral("Added %1").arg(i) } })
            : agent.command(QStringLiteral("getOwnerslist"), {});
        answers << (AgentProcess::code(reply) + QLatin1Char(' ')
            + reply.value("return").toObject().value("reason").toString())
                       .trimmed();
        for (int n = 0; n < reply.value("owner").toObject().value("count").toString().toInt(); ++n)
            QVERIFY(!reply.value(QStringLiteral("owner%1").arg(n))
                         .toObject()
                         .value("owner_name")
                         .toString()
                         .startsWith(QLatin1String("Other")));
    }
    putting = false;
    putBack.join();
    agent.stop();
    for (const QString &answer : answers)
        QVERIFY2(answer.isEmpty() || answer == QLatin1String("db001 busy"), qPrintable(answers.join(QLatin1Char(','))));
    const QStringList aside = setAsideIn(agent.folder());
    for (const QString &name : aside)
        QVERIFY(fileBytes(agent.folder() + QLatin1Char('/') + name) == put);
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
    const QByteArray told = fileBytes(log);
    QVERIFY(told.contains("not told line by line"));
    // A few times told in full (each with the few looks of one open),
    // whatever the copies moved aside.
    const int seconds = int(clock.elapsed() / 1000);
    QVERIFY2(aside.size() > 20 && told.count("set aside as") <= (seconds / 10 + 1) * 6,
        qPrintable(QStringLiteral("%1 moved aside, %2 told, in %3 s")
                       .arg(aside.size())
                       .arg(told.count("set aside as"))
                       .arg(seconds)));
}

// The shared file beside the journal of a save of the agent's cut off, and a
// copy of the file taken before that save, changed elsewhere by an agent
// (readings typed, a download) and copied back over the file with cp. The
// journal is played onto the copy only where the copy is still the file the
// save began from; one change on or more, the copy is another file: the
// journal is moved aside, kept, and the copy served with every change.
void TestAgentJournal::copyChangedElsewhere_data()
{
    QTest::addColumn<int>("typed"); // readings typed by hand, each a save
    QTest::addColumn<int>("downloaded"); // readings of one download, one save
    QTest::newRow("the copy as taken") << 0 << 0;
    QTest::newRow("one reading typed") << 1 << 0;
    QTest::newRow("a download of 30,000 readings") << 0 << 30000;
    QTest::newRow("two readings typed") << 2 << 0;
}

void TestAgentJournal::copyChangedElsewhere()
{
    QFETCH(int, typed);
    QFETCH(int, downloaded);
    AgentProcess agent;
    QVERIFY(agent.start());
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000, &pet));
    const QString db = agent.dbPath();
    agent.stop();
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("kanoro.sqlite"));
    QVERIFY(QFile::copy(db, copy));
    const CutOffWrite cut = cutOffWrite(db, 3000, CutOffWrite::AgentReadings);
    QVERIFY(cut.journalLeft);
    QVERIFY(cut.fileWritten);
    const QString journal = db + QStringLiteral("-journal");
    const QByteArray journalBytes = fileBytes(journal);

    AgentProcess changes;
    QVERIFY(changes.start(copy));
    QCOMPARE(readingCount(changes, pet), 3000);
    for (int i = 0; i < typed; ++i)
        QCOMPARE(AgentProcess::code(changes.command(QStringLiteral("addGlucose"),
                     seed::reading(pet, QString::number(120 + i),
                         QDateTime(QDate(2026, 1, 5), QTime(8, i), Qt::UTC).toString(Qt::ISODate)))),
            QString());
    if (downloaded > 0)
        QCOMPARE(AgentProcess::code(seed::upload(
                     changes, readings(pet, downloaded, 70, QDateTime(QDate(2026, 2, 1), QTime(7, 0), Qt::UTC)))),
            QString());
    changes.stop();
    QVERIFY(writeInPlace(db, fileBytes(copy)));

    QVERIFY(agent.start(db));
    QCOMPARE(ownerNames(agent), QStringList { QStringLiteral("Before") });
    QCOMPARE(readingCount(agent, pet), 3000 + typed + downloaded);
    agent.stop();
    const QStringList aside = setAsideIn(agent.folder());
    const bool changed = typed + downloaded > 0;
    QCOMPARE(aside.size(), changed ? 1 : 0);
    if (changed)
        QCOMPARE(fileBytes(agent.folder() + QLatin1Char('/') + aside.first()), journalBytes);
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

// A file whose index is out of order (SQLite's quick check passes, its
// integrity check does not), beside what lies there as its journal. One rule
// decides whether the whole check runs: where SQLite takes the journal for a
// write that was cut off (here one over two databases, whose super-journal
// is gone, which SQLite does not play), the file may hold part of it, and
// is checked in full, the log saying why; beside no journal, an empty one or
// one SQLite takes for none (zeros), the file is served as the quick check
// finds it, and the journal emptied.
void TestAgentJournal::wholeCheckBesideJournals_data()
{
    QTest::addColumn<QString>("journal");
    QTest::addColumn<bool>("checked"); // the whole check runs, and the file is refused as damaged
    QTest::newRow("no journal") << "none" << false;
    QTest::newRow("an empty journal") << "empty" << false;
    QTest::newRow("512 bytes of zeros") << "zeros" << false;
    QTest::newRow("4,608 bytes, the first 512 zeros") << "cold" << false;
    QTest::newRow("a write over two databases cut off after its commit") << "committed" << true;
}

void TestAgentJournal::wholeCheckBesideJournals()
{
    QFETCH(QString, journal);
    QFETCH(bool, checked);
    AgentProcess agent;
    QVERIFY(agent.start());
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 3000));
    agent.stop();
    const QString db = agent.dbPath();
    const QString journalPath = db + QStringLiteral("-journal");
    QVERIFY(misorderIndex(db));
    QFile::remove(journalPath);
    if (journal == "committed") {
        const QString other = agent.folder() + QStringLiteral("/other.sqlite");
        sqlite3 *program = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(other).constData(), &program), SQLITE_OK);
        QCOMPARE(sqlite3_exec(program, "CREATE TABLE notes (n TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(program);
        CutPoint cut;
        cut.kind = CutPoint::SuperJournalRemoved;
        QVERIFY(cutOffStatements(db,
            { QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("ATTACH '%1' AS other").arg(other),
                QStringLiteral("BEGIN"), QStringLiteral("INSERT INTO owners (owner_name) VALUES ('Committed')"),
                QStringLiteral("INSERT INTO other.notes VALUES ('with it')"), QStringLiteral("COMMIT") },
            cut));
    } else if (journal != "none") {
        QVERIFY(writeInPlace(journalPath,
            journal == "zeros"      ? QByteArray(512, '\0')
                : journal == "cold" ? QByteArray(512, '\0') + QByteArray(4096, '\x5a')
                                    : QByteArray()));
    }
    QCOMPARE(valueInFileAlone(db, "PRAGMA quick_check"), QStringLiteral("ok"));
    QVERIFY(integrityOf(db) != QLatin1String("ok"));
    const QByteArray file = fileBytes(db);
    const QByteArray journalBytes = fileBytes(journalPath);

    QVERIFY(agent.start(db));
    const QJsonObject returned = agent.command(QStringLiteral("getOwnerslist"), {}).value("return").toObject();
    agent.stop();
    const QByteArray log = fileBytes(agent.folder() + QStringLiteral("/kanoro_agent.log"));
    QCOMPARE(log.contains("SQLite's integrity check runs"), checked);
    if (checked) {
        QCOMPARE(returned.value("code").toString(), QStringLiteral("db001"));
        QCOMPARE(returned.value("reason").toString(), QStringLiteral("damaged"));
        QVERIFY(log.contains("SQLite takes the journal for a write that was cut off"));
        QVERIFY(fileBytes(journalPath) == journalBytes);
    } else {
        QCOMPARE(returned.value("code").toString(), QString());
        QVERIFY(sizeOf(journalPath) <= 0);
    }
    QVERIFY(fileBytes(db) == file);
    QVERIFY(setAsideIn(agent.folder()).isEmpty());
}

// A journal of a save cut off names a super-journal that lists a great many
// files: short names of the agent's working folder, or the name of a large
// file again and again. SQLite is given the first names only, a few more
// than it lists at most, so the look reads a bounded number of files (its
// time is shown, not judged, here): the log holds a line for each one read
// and one for the rest, at the look and the open alike. The write is undone,
// nothing named is changed.
void TestAgentJournal::manyFilesNamedInASuperJournal_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<bool>("large"); // the name of a file of 20 MB; else "."
    QTest::newRow("100,000 short names") << 100000 << false;
    QTest::newRow("25,000 names of a large file") << 25000 << true;
}

void TestAgentJournal::manyFilesNamedInASuperJournal()
{
    QFETCH(int, names);
    QFETCH(bool, large);
    AgentProcess agent;
    QVERIFY(agent.start());
    QString pet;
    QVERIFY(seedRecords(agent, QStringLiteral("Before"), 300, &pet));
    agent.stop();
    const QString db = agent.dbPath();
    const CutOffWrite cut = cutOffWrite(db, 400);
    QVERIFY(cut.journalLeft && cut.fileWritten);
    QTemporaryDir elsewhere;
    const QString largeFile = elsewhere.filePath(QStringLiteral("l"));
    {
        QFile file(largeFile);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(20 << 20));
    }
    const QString superJournal = elsewhere.filePath(QStringLiteral("s"));
    {
        // Within the MiB SQLite is given to read, however long the
        // temporary folder's name.
        const QByteArray name = (large ? QFile::encodeName(largeFile) : QByteArray(".")) + '\0';
        const int listedNames = qMin(names, ((1 << 20) - 1) / name.size());
        QVERIFY(listedNames > 1000);
        QFile file(superJournal);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(name.repeated(listedNames)), qint64(name.size()) * listedNames);
    }
    const QByteArray listed = fileBytes(superJournal);
    QVERIFY(nameSuperJournal(db + QStringLiteral("-journal"), QFile::encodeName(superJournal)));

    QVERIFY(agent.start(db));
    QElapsedTimer clock;
    clock.start();
    const QJsonObject reply = agent.command(QStringLiteral("getOwnerslist"), {}, 120000);
    const qint64 took = clock.elapsed();
    QCOMPARE(AgentProcess::code(reply), QString());
    qInfo("answered after %lld ms", took);
    QCOMPARE(ownerNames(agent), QStringList { QStringLiteral("Before") });
    QCOMPARE(readingCount(agent, pet), 300);
    agent.stop();
    const QByteArray log = fileBytes(agent.folder() + QStringLiteral("/kanoro_agent.log"));
    // The look and the open: at most 128 files read, a line each, and one
    // line for the rest.
    QVERIFY2(
        log.count("named in a journal") <= 2 * (128 + 1), qPrintable(QString::number(log.count("named in a journal"))));
    QVERIFY(log.contains("after them: SQLite lists fewer"));
    QCOMPARE(fileBytes(superJournal), listed);
    QCOMPARE(sizeOf(largeFile), qint64(20 << 20));
    QCOMPARE(integrityOf(db), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(TestAgentJournal)
#include "tst_agent_journal.moc"
