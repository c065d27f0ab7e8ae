/*
 * Runs a second process that keeps inserting rows into a SQLite database while the test uses it.
 * Two pipes join them: closing one ends the writer's loop, and the other carries a byte for each
 * attempt, which stop() adds up once start() has consumed the first.
 */
#include "ProgramWriting.h"

#include "ChildProcess.h"

#include <QFile>
#include <fcntl.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The other program: args are the database and how long each write keeps
// its lock; descriptor 3 ends when it is to stop, 4 takes its reports.
int writeAlong(const QByteArrayList &args)
{
    const int stopping = 3, reports = 4;
    sqlite3 *db = nullptr;
    const auto report = [&](char what) { (void)!::write(reports, &what, 1); };
    const auto exec = [&db](const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    const int holdMs = args.value(1).toInt();
    // Opened without SQLITE_OPEN_CREATE, so a wrong path fails instead of making an empty
    // database.
    if (args.size() != 2 || sqlite3_open_v2(args.first().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_busy_timeout(db, 30000) != SQLITE_OK
        || sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS writes (n INTEGER)", nullptr, nullptr, nullptr) != SQLITE_OK) {
        report('x');
        return 1;
    }
    report('s');
    struct pollfd stopped {
        stopping, POLLIN, 0
    };
    // The 2 ms time-out paces the writes. Once the parent closes its end, poll() reports the
    // hang-up and returns 1, which ends the loop between two writes.
    for (int n = 1; ::poll(&stopped, 1, 2) == 0; ++n) {
        const QByteArray insert = "INSERT INTO writes VALUES (" + QByteArray::number(n) + ")";
        if (holdMs <= 0) {
            report(exec(insert.constData()) ? 'w' : 'x');
            continue;
        }
        if (!exec("BEGIN EXCLUSIVE")) {
            report('x');
            continue;
        }
        bool written = exec(insert.constData());
        ::usleep(useconds_t(holdMs) * 1000);
        written = written && exec("COMMIT");
        // Without this a failed write would leave its transaction open, and the next BEGIN would
        // fail.
        if (!written)
            exec("ROLLBACK");
        report(written ? 'w' : 'x');
    }
    sqlite3_close(db);
    return 0;
}
const bool writingHere = ChildProcess::runIfAsked("program-writing", writeAlong);

} // namespace

bool ProgramWriting::start(const QString &database, int holdMs)
{
    int stopPipe[2], reports[2];
    // Close-on-exec keeps unrelated programs from inheriting the write end, which would hide the
    // stop from the child.
    if (::pipe2(stopPipe, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(reports, O_CLOEXEC) != 0) {
        ::close(stopPipe[0]);
        ::close(stopPipe[1]);
        return false;
    }
    m_child = ChildProcess::start(
        "program-writing", { QFile::encodeName(database), QByteArray::number(holdMs) }, { stopPipe[0], reports[1] });
    ::close(stopPipe[0]);
    ::close(reports[1]);
    m_stop = stopPipe[1];
    m_reports = reports[0];
    char first = 0;
    if (m_child < 0 || ::read(m_reports, &first, 1) != 1 || first != 's') {
        stop();
        return false;
    }
    return true;
}

int ProgramWriting::stop()
{
    if (m_child <= 0)
        return -1;
    ::close(m_stop);
    int committed = 0;
    bool failed = false;
    char what = 0;
    // Reads until the child's end closes, before waitpid(), so the child cannot block on a full
    // pipe. Reports "wwx" give -1, "ww" gives 2.
    while (::read(m_reports, &what, 1) == 1) {
        committed += what == 'w';
        failed = failed || what == 'x';
    }
    ::close(m_reports);
    ::waitpid(m_child, nullptr, 0);
    m_child = -1;
    return failed ? -1 : committed;
}
