/*
 * Keeps a file lock or an SQLite read transaction in a child process, apart from the test's own.
 * Both ways of taking make a pipe, start the child and hand the pipe to told(), which waits for
 * one byte: 'y' once the thing is held, otherwise 'n'. The child then sleeps until release() kills
 * it, and the kernel drops its lock with it.
 */
#include "LockHolder.h"

#include "ChildProcess.h"

#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

bool LockHolder::hold(const QString &path, int operation)
{
    // Encoded before the fork, as the conversion allocates memory.
    const QByteArray native = QFile::encodeName(path);
    return holdWith([native, operation] {
        // Only system calls in the child.
        const int fd = ::open(native.constData(), O_RDONLY);
        return fd >= 0 && ::flock(fd, operation) == 0;
    });
}

namespace {

// A viewer's read of the database, args its path: said on descriptor 3, then
// kept until the process is killed.
int holdReadingHere(const QByteArrayList &args)
{
    sqlite3 *db = nullptr;
    const char result = args.size() == 1
            && sqlite3_open_v2(args.first().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK
        ? 'y'
        : 'n';
    (void)!::write(3, &result, 1);
    for (;;)
        ::pause();
}
const bool readingHere = ChildProcess::runIfAsked("lock-holder-reading", holdReadingHere);

} // namespace

bool LockHolder::holdReading(const QString &database)
{
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return false;
    m_child = ChildProcess::start("lock-holder-reading", { QFile::encodeName(database) }, { ready[1] });
    return told(ready);
}

bool LockHolder::holdWith(const std::function<bool()> &take)
{
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return false;
    m_child = ::fork();
    if (m_child == 0) {
        const char result = take() ? 'y' : 'n';
        (void)!::write(ready[1], &result, 1);
        for (;;)
            ::pause();
    }
    return told(ready);
}

// The parent's write end is closed first: if the child dies without answering, read() then returns
// 0 instead of waiting on.
bool LockHolder::told(const int ready[2])
{
    ::close(ready[1]);
    char result = 'n';
    const bool answered = m_child > 0 && ::read(ready[0], &result, 1) == 1;
    ::close(ready[0]);
    return answered && result == 'y';
}

void LockHolder::release()
{
    // kill() with -1 would signal every process this one may reach.
    if (m_child <= 0)
        return;
    ::kill(m_child, SIGKILL);
    ::waitpid(m_child, nullptr, 0);
    m_child = -1;
}
