#include "LockHolder.h"

#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

bool LockHolder::hold(const QString &path, int operation)
{
    const QByteArray native = QFile::encodeName(path);
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    m_child = ::fork();
    if (m_child == 0) {
        // Only system calls from here on.
        const int fd = ::open(native.constData(), O_RDONLY);
        const char result = fd >= 0 && ::flock(fd, operation) == 0 ? 'y' : 'n';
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
