#pragma once

#include <QString>
#include <functional>
#include <sys/types.h>

// Another process holding a file until it is let go: a flock() on a file it
// opened for reading, as any account that may read the file can, or a read
// of the database as a viewer that has it open keeps it.
class LockHolder {
public:
    LockHolder() = default;
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;
    ~LockHolder() { release(); }

    // operation: LOCK_SH or LOCK_EX. False when the lock could not be had.
    bool hold(const QString &path, int operation);
    // A read transaction on the SQLite database: no other program can bring
    // a change into the file meanwhile. False when it could not be begun.
    bool holdReading(const QString &database);
    void release();

private:
    // Runs take in a child process, which keeps what it took until released.
    // Only system calls that take no lock: the child is a bare fork.
    bool holdWith(const std::function<bool()> &take);
    // Whether the child took what it was to hold, as it says on the pipe.
    bool told(const int ready[2]);

    pid_t m_child = -1;
};
