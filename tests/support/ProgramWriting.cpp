#include "ProgramWriting.h"

#include <QFile>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

bool ProgramWriting::start(const QString &database)
{
    const QByteArray native = QFile::encodeName(database);
    int stopPipe[2], reports[2];
    if (::pipe(stopPipe) != 0)
        return false;
    if (::pipe(reports) != 0) {
        ::close(stopPipe[0]);
        ::close(stopPipe[1]);
        return false;
    }
    m_child = ::fork();
    if (m_child == 0) {
        // Only SQLite and system calls in the child.
        ::close(stopPipe[1]);
        ::close(reports[0]);
        sqlite3 *db = nullptr;
        const auto report = [&](char what) { (void)!::write(reports[1], &what, 1); };
        if (sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_busy_timeout(db, 30000) != SQLITE_OK
            || sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS writes (n INTEGER)", nullptr, nullptr, nullptr)
                != SQLITE_OK) {
            report('x');
            ::_exit(1);
        }
        report('s');
        struct pollfd stopped {
            stopPipe[0], POLLIN, 0
        };
        for (int n = 1; ::poll(&stopped, 1, 2) == 0; ++n) {
            const QByteArray insert = "INSERT INTO writes VALUES (" + QByteArray::number(n) + ")";
            report(sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr) == SQLITE_OK ? 'w' : 'x');
        }
        sqlite3_close(db);
        ::_exit(0);
    }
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
    while (::read(m_reports, &what, 1) == 1) {
        committed += what == 'w';
        failed = failed || what == 'x';
    }
    ::close(m_reports);
    ::waitpid(m_child, nullptr, 0);
    m_child = -1;
    return failed ? -1 : committed;
}
