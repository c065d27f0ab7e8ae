#include "LockHolder.h"

#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

bool LockHolder::hold(const QString &path, int operation)
{
    const QByteArray native = QFile::encodeName(path);
    return holdWith([native, operation] {
        // Only system calls in the child.
        const int fd = ::open(native.constData(), O_RDONLY);
        return fd >= 0 && ::flock(fd, operation) == 0;
    });
}

bool LockHolder::holdReading(const QString &database)
{
    const QByteArray native = QFile::encodeName(database);
    return holdWith([native] {
        // Only SQLite and system calls in the child.
        sqlite3 *db = nullptr;
        return sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    });
}

bool LockHolder::holdWith(const std::function<bool()> &take)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    m_child = ::fork();
    if (m_child == 0) {
        const char result = take() ? 'y' : 'n';
        (void)!::write(ready[1], &result, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char result = 'n';
    const bool told = m_child > 0 && ::read(ready[0], &result, 1) == 1;
    ::close(ready[0]);
    return told && result == 'y';
}

void LockHolder::release()
{
    if (m_child <= 0)
        return;
    ::kill(m_child, SIGKILL);
    ::waitpid(m_child, nullptr, 0);
    m_child = -1;
}
