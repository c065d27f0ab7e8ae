#pragma once

#include <QByteArray>
#include <QString>

// Reading "agent.key" as the data agent and the program both do. Another
// account may put a named pipe or a link there, or hold the file's lock for
// good: neither side may wait on it or read through it.
namespace KeyFileBytes {

// A key file holds a line per port; more than this is no key file of ours.
constexpr qint64 kLargest = 64 * 1024;

enum class Outcome {
    Whole, // the file's bytes, all of them
    TooLarge, // larger than kLargest: its first kLargest bytes
    Unread, // no regular file there, or a read error: nothing
};

// Takes the flock() operation (LOCK_SH, LOCK_EX) if it comes free within
// waitMs; 0 tries once. Writers hold the lock only while they write a few
// lines; a lock held longer may be anyone's who can read the file.
bool lockWithin(int fd, int operation, int waitMs);

// Reads the open file from its start into *out.
Outcome readOpen(int fd, QByteArray *out);

// Reads the file at the path into *out when it is a regular one: never
// through a link, and opening never waits (a named pipe would block). Read
// under the shared lock if it comes free within lockWaitMs, and all the same
// when it does not.
Outcome read(const QString &path, int lockWaitMs, QByteArray *out);

} // namespace KeyFileBytes
