/*
 * Coordinates agents and SQLite connections through byte-range locks on one descriptor of the
 * database. The fence covers the bytes SQLite itself locks; two bytes beyond them carry the marks
 * between agents. open() comes first, as the locks live on its descriptor and go when close()
 * closes it. takeFence() paces its retries with LockWait, which probes the opening mark to decide
 * how waiting time is counted.
 */
#include "FileLocks.h"

#include "DataDoor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace agent {

namespace {

// SQLite locks bytes from 1 GiB on: the pending byte, the reserved byte, then
// the shared range.
const qint64 kLockBytesStart = 0x40000000;
const qint64 kLockBytesLength = 512;
// The opening and looking marks: bytes SQLite never locks.
const qint64 kOpeningByte = kLockBytesStart + 1024;
const qint64 kLookingByte = kOpeningByte + 1;

} // namespace

bool FileLocks::open(DataPlace &place)
{
    close();
    m_fd = place.open(place.name(), O_RDWR);
    m_writable = m_fd >= 0;
    // m_writable stays false on this path, so lock() asks for read locks only.
    if (m_fd < 0 && errno != ELOOP && errno != EINVAL)
        m_fd = place.open(place.name(), O_RDONLY);
    struct stat info { };
    if (m_fd >= 0 && ::fstat(m_fd, &info) == 0)
        place.hold(info.st_dev, info.st_ino);
    return m_fd >= 0;
}

void FileLocks::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool FileLocks::lock(short type, qint64 start, qint64 length)
{
    // The zeroes matter: locks of this kind are refused unless l_pid is 0.
    struct flock lock { };
    // A write lock needs the file open for writing.
    lock.l_type = m_writable ? type : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    // Does not wait: a conflict fails at once with EAGAIN or EACCES, which the retry loops read
    // from errno.
    return m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
}

void FileLocks::unlock(qint64 start, qint64 length)
{
    struct flock lock { };
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    if (m_fd >= 0)
        ::fcntl(m_fd, F_OFD_SETLK, &lock);
}

bool FileLocks::markOpening()
{
    if (m_fd < 0)
        return true;
    QElapsedTimer waited;
    waited.start();
    while (!lock(F_WRLCK, kOpeningByte, 1)) {
        if (errno != EAGAIN && errno != EACCES)
            return true;
        // One last try; the answer is false only if it fails and the byte is still held.
        if (waited.elapsed() >= kOpeningWaitMs)
            return lock(F_WRLCK, kOpeningByte, 1) || !anotherAgentOpening();
        ::usleep(10000);
    }
    return true;
}

void FileLocks::unmarkOpening()
{
    unlock(kOpeningByte, 1);
}

// Probes with a write lock, which conflicts with read locks too, so a mark set through a read-only
// descriptor is seen. This descriptor's own locks do not count, and a failed query reads as not
// held.
bool FileLocks::heldByAnother(qint64 byte) const
{
    struct flock probe { };
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = byte;
    probe.l_len = 1;
    return m_fd >= 0 && ::fcntl(m_fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

bool FileLocks::anotherAgentOpening() const
{
    return heldByAnother(kOpeningByte);
}

void FileLocks::markLooking()
{
    lock(F_WRLCK, kLookingByte, 1);
}

void FileLocks::unmarkLooking()
{
    unlock(kLookingByte, 1);
}

bool FileLocks::anotherAgentLooking() const
{
    return heldByAnother(kLookingByte);
}

bool FileLocks::takeFence(int waitMs)
{
    if (m_fd < 0)
        return false;
    LockWait wait(*this, waitMs);
    while (!lock(F_WRLCK, kLockBytesStart, kLockBytesLength)) {
        // errno is tested before goOn(), whose own system calls may change it.
        if ((errno != EAGAIN && errno != EACCES) || !wait.goOn())
            return false;
    }
    return true;
}

void FileLocks::dropFence()
{
    unlock(kLockBytesStart, kLockBytesLength);
}

LockWait::LockWait(const FileLocks &locks, int waitMs)
    : m_locks(locks)
    , m_waitMs(waitMs)
{
    m_clock.start();
}

bool LockWait::goOn()
{
    // The whole step goes to one account: with waitMs 100, 300 ms during another agent's opening
    // leave the 100 untouched while m_forOthers is below kOpeningWaitMs; beyond that, such time
    // counts too.
    const qint64 step = m_clock.restart();
    if (m_locks.anotherAgentOpening() && m_forOthers < FileLocks::kOpeningWaitMs)
        m_forOthers += step;
    else
        m_counted += step;
    if (m_counted >= m_waitMs)
        return false;
    // Short at first, as SQLite's own busy wait: most locks last moments.
    static const int kSleepsMs[] = { 1, 2, 5, 10 };
    ::usleep(useconds_t(kSleepsMs[std::min(m_tries++, 3)] * 1000));
    return true;
}

} // namespace agent
