/*
 * Reads a key file with a bounded wait and a bounded size: read() opens the file and checks its
 * kind, lockWithin() tries for the shared lock, and readOpen() collects the bytes.
 */
#include "KeyFileBytes.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KeyFileBytes {

namespace {
constexpr int kLockPollMs = 10;
} // namespace

bool lockWithin(int fd, int operation, int waitMs)
{
    // waited adds up the sleeps: a waitMs of 25 gives tries at about 0, 10, 20 and 30 ms.
    for (int waited = 0;; waited += kLockPollMs) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= waitMs)
            return false;
        ::usleep(kLockPollMs * 1000);
    }
}

Outcome readOpen(int fd, QByteArray *out)
{
    out->clear();
    char buffer[4096];
    // One byte past the limit tells a file of exactly kLargest from a larger one.
    while (out->size() <= kLargest) {
        // The offset comes from the bytes already gathered, so the descriptor's own position
        // neither matters nor moves.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(out->size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out->clear();
            return Outcome::Unread;
        }
        if (n == 0)
            return Outcome::Whole;
        out->append(buffer, int(n));
    }
    out->truncate(int(kLargest));
    return Outcome::TooLarge;
}

Outcome read(const QString &path, int lockWaitMs, QByteArray *out)
{
    out->clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return Outcome::Unread;
    struct stat info { };
    Outcome outcome = Outcome::Unread;
    // Asked of the open descriptor, so the file checked is the very one that is read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        lockWithin(fd, LOCK_SH, lockWaitMs);
        outcome = readOpen(fd, out);
    }
    ::close(fd);
    return outcome;
}

} // namespace KeyFileBytes
