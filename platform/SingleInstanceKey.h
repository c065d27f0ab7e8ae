#pragma once

#include <QString>

// Shared memory here is seen by every user of the machine and outlives a
// crashed process, so the single-instance block gets a key of its own per user
// and a block left behind by a crash is cleared before the guard runs.
//
// The block lives in System V shared memory, found through ftok() of a key file
// in the temp folder. ftok() keeps only part of the file's inode number, so a
// key file can lead to a block that belongs to another file, even to another
// program. The guard therefore judges blocks by their holders, not by their
// mere presence.
namespace SingleInstanceKey {

// The application key made private to the current user.
QString userKey(const QString &key);

// Holds the per-user lock that serialises the guard of every process using the
// key: creating, judging, attaching and detaching the block happen under it.
// The lock is a kernel file lock, so a crashed holder never leaves it taken.
class GuardLock {
public:
    explicit GuardLock(const QString &key);
    ~GuardLock();
    GuardLock(const GuardLock &) = delete;
    GuardLock &operator=(const GuardLock &) = delete;

private:
    int m_fd = -1;
};

// Prepares the key before the block is created or attached; call it under the
// GuardLock. A block of this user with `size` bytes that no process holds any
// more (left by a crash) is removed. When the key file is missing, or leads to
// a block that cannot be ours, it gets an inode whose key leads to no block
// at all, so the guard never mistakes a foreign block for a live instance.
void clearAbandonedBlock(const QString &key, int size);

// The last bytes of a block mark the key file it was made through (its device
// and inode). A live block like ours under our key but with another mark was
// made through another key file that ftok() maps to the same key: no instance
// of ours. Written by the instance that creates the block; messages never
// reach these bytes.
constexpr int kMarkSize = 4;
void markBlock(const QString &key, void *data, int size);

} // namespace SingleInstanceKey
