// The first answer after a crash: a hot journal beside a clinic's file of
// 100,000 and of 1,000,000 readings, left by a download of the agent's cut
// off before its commit (readings after the pet's, which touch few pages,
// and readings between them, which touch its indexes all over), and by
// another program's VACUUM cut off before the last page it writes (the
// journal holds the whole file), and another program's change over the file
// and a file of its own cut off right after its commit (its super-journal
// gone: SQLite plays nothing, and the agent's look checks the file as it
// lies in full, as a change may have been cut off in it).
// Times the agent from its start to the answer to the first request (its
// look at the journal, SQLite's playing it, the open) and, in the same run,
// plain SQLite opening a copy of the same file and journal and running
// quick_check (and, for scale, its whole integrity check, which the agent's
// look runs on the file the journal leaves). Prints for each the best and
// the median with the spread of the runs and the ratio; the agent's peak
// memory with the journal and without it, beside the journal's size; and the
// most the agent's temporary folder held meanwhile.
#include "AgentProcess.h"
#include "BenchFigures.h"
#include "ClinicFile.h"
#include "CutOffWrite.h"
#include "DatabaseWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {

const int kRepeats = 5;
// The download cut off: a meter's memory, stored as the agent stores it.
const int kCutOffReadings = 5000;

[[noreturn]] void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::exit(1);
}

void copyInto(const QString &folder, const QStringList &files)
{
    for (const QString &file : files) {
        const QString to = folder + QLatin1Char('/') + QFileInfo(file).fileName();
        QFile::remove(to);
        if (!QFile::copy(file, to))
            fail("cannot copy", file);
    }
}

// Everything below a folder, in bytes.
qint64 bytesBelow(const QString &folder)
{
    std::error_code error;
    qint64 bytes = 0;
    for (std::filesystem::recursive_directory_iterator it(folder.toStdString(), error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error))
            bytes += qint64(it->file_size(error));
    }
    return bytes;
}

double plainSQLite(const QString &db, const char *check = "PRAGMA quick_check")
{
    QElapsedTimer clock;
    clock.start();
    sqlite3 *handle = nullptr;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(db).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(handle, check, -1, &st, nullptr) != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW
        || qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok"))
        fail("plain SQLite:", QString::fromUtf8(sqlite3_errmsg(handle)));
    sqlite3_finalize(st);
    sqlite3_close(handle);
    return clock.nsecsElapsed() / 1e6;
}

struct AgentRun {
    double startToAnswer = 0; // ms
    double firstAnswer = 0; // ms of it: the first request alone
    long peakMemoryKiB = 0;
    qint64 temporaryPeak = 0; // bytes in its temporary folder
    qint64 temporaryLeft = 0;
    qint64 journalLeft = 0;
};

AgentRun agentRun(const QString &db, const QString &temporary)
{
    AgentRun run;
    std::atomic<bool> watching { true };
    std::atomic<qint64> peak { 0 };
    std::thread watch([&] {
        while (watching) {
            const qint64 now = bytesBelow(temporary);
            if (now > peak)
                peak = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const QByteArray savedTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    AgentProcess agent;
    QElapsedTimer clock;
    clock.start();
    const bool started = agent.start(db);
    qputenv("TMPDIR", savedTemporary);
    if (!started)
        fail("the agent did not start on", db);
    const qint64 startedNs = clock.nsecsElapsed();
    const QJsonObject reply = agent.command(QStringLiteral("getOwnerslist"), {}, 120000);
    run.startToAnswer = clock.nsecsElapsed() / 1e6;
    run.firstAnswer = (clock.nsecsElapsed() - startedNs) / 1e6;
    if (!AgentProcess::code(reply).isEmpty() || !reply.contains(QStringLiteral("owner")))
        fail("the first answer was", QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
    run.peakMemoryKiB = peakKiB(agent.process()->processId());
    watching = false;
    watch.join();
    agent.stop();
    run.temporaryPeak = peak;
    run.temporaryLeft = bytesBelow(temporary);
    run.journalLeft = QFileInfo(db + QStringLiteral("-journal")).size();
    // The file's own journal is played, never moved aside as another's.
    if (!QFileInfo(db).dir().entryList({ QStringLiteral("kanoro.sqlite-journal.not-for-this-file-*") }).isEmpty())
        fail("the agent set aside the file's own journal beside", db);
    return run;
}

void line(const char *what, const Runs &runs, const char *unit = "ms")
{
    std::printf("  %-44s best %8.1f %s, median %8.1f (runs %.1f-%.1f)\n", what, runs.best(), unit, runs.median(),
        runs.best(), runs.worst());
}

enum class Crash { ReadingsAfter, ReadingsBetween, Vacuum, SuperJournalGone };

// Another program's change of the file and a file of its own, in one
// transaction, cut off once its super-journal is removed: committed, but
// the file's journal still names the super-journal.
void cutOffAfterCommitOverTwoFiles(const QString &clean, const QString &crashed)
{
    copyInto(QFileInfo(crashed).path(), { clean });
    const QString other = QFileInfo(crashed).path() + QStringLiteral("/other.sqlite");
    sqlite3 *program = nullptr;
    const bool made = sqlite3_open(QFile::encodeName(other).constData(), &program) == SQLITE_OK
        && sqlite3_exec(program, "CREATE TABLE notes (n TEXT)", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(program);
    if (!made)
        fail("cannot make", other);
    CutPoint cut;
    cut.kind = CutPoint::SuperJournalRemoved;
    if (!cutOffStatements(crashed,
            { QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("ATTACH '%1' AS other").arg(other),
                QStringLiteral("BEGIN"), QStringLiteral("UPDATE readings SET memo='checked' WHERE idx % 50 = 0"),
                QStringLiteral("INSERT INTO other.notes VALUES ('checked')"), QStringLiteral("COMMIT") },
            cut))
        fail("the change over two files was not cut off");
}

// Another program's VACUUM of the file, cut off late: every third reading
// deleted first, so that it moves every page, then killed before the last
// page it writes. The file without the journal is that after the delete.
void cutOffVacuum(const QString &clean, const QString &crashed)
{
    {
        DatabaseWriter other(clean);
        if (!other.exec("DELETE FROM readings WHERE idx % 3 = 0"))
            fail("cannot delete readings in", clean);
    }
    // The pages the VACUUM writes, counted on a copy it runs through.
    copyInto(QFileInfo(crashed).path(), { clean });
    {
        DatabaseWriter copy(crashed);
        if (!copy.exec("VACUUM"))
            fail("cannot VACUUM", crashed);
    }
    CutPoint cut;
    cut.pages = int(QFileInfo(crashed).size() / 4096) - 1;
    copyInto(QFileInfo(crashed).path(), { clean });
    if (!cutOffStatements(crashed, { QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("VACUUM") }, cut))
        fail("the VACUUM was not cut off");
}

void benchmark(int readings, Crash crash)
{
    QTemporaryDir work;
    const QString clean = work.filePath(QStringLiteral("clean/kanoro.sqlite"));
    const QString crashed = work.filePath(QStringLiteral("crashed/kanoro.sqlite"));
    QDir().mkpath(QFileInfo(clean).path());
    QDir().mkpath(QFileInfo(crashed).path());
    if (!makeClinicFile(clean, readings))
        fail("cannot make", clean);
    QString what;
    if (crash == Crash::Vacuum) {
        cutOffVacuum(clean, crashed);
        what = QStringLiteral("another program's VACUUM cut off before its last page");
    } else if (crash == Crash::SuperJournalGone) {
        cutOffAfterCommitOverTwoFiles(clean, crashed);
        what = QStringLiteral("a change over two files cut off after its commit, its super-journal gone: "
                              "the agent checks the file in full");
    } else {
        copyInto(QFileInfo(crashed).path(), { clean });
        const bool between = crash == Crash::ReadingsBetween;
        const CutOffWrite cut = cutOffWrite(
            crashed, kCutOffReadings, between ? CutOffWrite::AgentReadingsBetween : CutOffWrite::AgentReadings);
        if (!cut.journalLeft || !cut.fileWritten)
            fail("the download was not cut off");
        what = QStringLiteral("a download of %1 readings %2 cut off")
                   .arg(kCutOffReadings)
                   .arg(between ? QStringLiteral("between the pet's") : QStringLiteral("after the pet's"));
    }
    const QString journal = crashed + QStringLiteral("-journal");
    const double fileMB = QFileInfo(crashed).size() / 1048576.0;
    const double journalMB = QFileInfo(journal).size() / 1048576.0;
    std::printf("\n%d readings: a %.1f MB file, a hot journal of %.2f MB (%s)\n", readings, fileMB, journalMB,
        qPrintable(what));
    std::fflush(stdout);

    const QString plainFolder = work.filePath(QStringLiteral("plain"));
    const QString agentFolder = work.filePath(QStringLiteral("agent"));
    const QString temporary = work.filePath(QStringLiteral("tmp"));
    for (const QString &folder : { plainFolder, agentFolder, temporary })
        QDir().mkpath(folder);
    Runs plain, plainWhole, agent, firstAnswer, noJournal, noJournalAnswer;
    long peakWith = 0, peakWithout = 0;
    qint64 temporaryPeak = 0, temporaryLeft = 0;
    for (int i = 0; i < kRepeats; ++i) {
        copyInto(plainFolder, { crashed, journal });
        plain.add(plainSQLite(plainFolder + QStringLiteral("/kanoro.sqlite")));
        copyInto(plainFolder, { crashed, journal });
        plainWhole.add(plainSQLite(plainFolder + QStringLiteral("/kanoro.sqlite"), "PRAGMA integrity_check"));

        copyInto(agentFolder, { crashed, journal });
        const AgentRun run = agentRun(agentFolder + QStringLiteral("/kanoro.sqlite"), temporary);
        if (run.journalLeft != 0)
            fail("the agent left the journal unplayed");
        agent.add(run.startToAnswer);
        firstAnswer.add(run.firstAnswer);
        peakWith = std::max(peakWith, run.peakMemoryKiB);
        temporaryPeak = std::max(temporaryPeak, run.temporaryPeak);
        temporaryLeft = std::max(temporaryLeft, run.temporaryLeft);

        QFile::remove(agentFolder + QStringLiteral("/kanoro.sqlite-journal"));
        copyInto(agentFolder, { clean });
        const AgentRun plainStart = agentRun(agentFolder + QStringLiteral("/kanoro.sqlite"), temporary);
        noJournal.add(plainStart.startToAnswer);
        noJournalAnswer.add(plainStart.firstAnswer);
        peakWithout = std::max(peakWithout, plainStart.peakMemoryKiB);
    }
    line("plain SQLite: open the copy, quick_check", plain);
    line("  (for scale: open the copy, integrity_check)", plainWhole);
    line("agent: start to first answer", agent);
    line("  of which the first request", firstAnswer);
    line("agent without a journal: start to first answer", noJournal);
    line("  of which the first request", noJournalAnswer);
    std::printf("  ratio to plain SQLite: best %.2fx, median %.2fx (without a journal: median %.2fx)\n",
        agent.best() / plain.best(), agent.median() / plain.median(), noJournal.median() / plain.median());
    std::printf(
        "  agent peak memory: %.1f MB with the journal, %.1f MB without (%.1f MB more; the journal is %.2f MB)\n",
        peakWith / 1024.0, peakWithout / 1024.0, (peakWith - peakWithout) / 1024.0, journalMB);
    std::printf("  agent temporary folder: at most %lld bytes during the runs, %lld left after them\n",
        static_cast<long long>(temporaryPeak), static_cast<long long>(temporaryLeft));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> counts { 100000, 1000000 };
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i)
            counts.push_back(std::atoi(argv[i]));
    }
    std::printf("The first answer after a crash, %d runs each, agent and plain SQLite alternating\n", kRepeats);
    for (int readings : counts) {
        for (Crash crash : { Crash::ReadingsAfter, Crash::ReadingsBetween, Crash::Vacuum, Crash::SuperJournalGone })
            benchmark(readings, crash);
    }
    return 0;
}
