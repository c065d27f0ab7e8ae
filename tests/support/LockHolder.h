#pragma once

#include <QString>
#include <sys/types.h>

// Another process holding a flock() on a file it opened for reading, as any
// account that may read the file can, until it is let go.
class LockHolder {
public:
    LockHolder() = default;
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;
    ~LockHolder() { release(); }

    // operation: LOCK_SH or LOCK_EX. False when the lock could not be had.
    bool hold(const QString &path, int operation);
    void release();

private:
    pid_t m_child = -1;
};
