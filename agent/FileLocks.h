#pragma once

#include <QElapsedTimer>
#include <QString>

namespace agent {

class DataPlace;

// The agent's own locks on its database, beside the ones SQLite takes, on
// one descriptor kept open from the start of the open until the file is
// closed (after SQLite's connection, whose locks closing a descriptor of
// this process on the file would drop):
// - the fence: SQLite's exclusive lock (all of SQLite's lock bytes), which
//   the look at a journal or log holds for its whole length, so that no
//   other connection reads or writes the file meanwhile;
//   The fence ends with the look, before SQLite takes its own lock: it
//   would keep this process's SQLite out too, and no lock keeps out a copy
//   put over the file (cp takes none). What SQLite plays is checked again
//   under SQLite's own lock instead (Database::open).
// - the opening mark: a byte past SQLite's, held by an agent from the start
//   of its open (the look included) to its end. Another agent that meets it
//   waits for that open to end, both when it opens the file and when it
//   saves, instead of refusing after its busy wait.
// - the looking mark: the byte after it, held only while a look at a
//   journal or log is under way, so that an agent whose wait ran out tells
//   another agent's look after a crash from an open that has not finished.
// Both are open file description locks: SQLite's own locking in this
// process does not change them, no close of another descriptor drops them,
// and they keep SQLite's connections out in every process, this one's too.
class FileLocks {
public:
    FileLocks() = default;
    ~FileLocks() { close(); }
    FileLocks(const FileLocks &) = delete;
    FileLocks &operator=(const FileLocks &) = delete;

    // False when the file cannot be opened (errno tells why). The place
    // holds the file from then on.
    bool open(DataPlace &place);
    void close();
    int fd() const { return m_fd; }

    // Takes the opening mark, first waiting (at most kOpeningWaitMs) while
    // another agent holds it. False when another agent still holds it then:
    // its open (perhaps a look at a journal: anotherAgentLooking()) is still
    // under way, and this agent must neither look nor let its SQLite play a
    // journal meanwhile.
    bool markOpening();
    void unmarkOpening();
    // Another agent's open is under way.
    bool anotherAgentOpening() const;
    // Held while this agent looks at a journal or log beside the file.
    void markLooking();
    void unmarkLooking();
    // Another agent's look at a journal or log is under way.
    bool anotherAgentLooking() const;

    // Takes SQLite's exclusive lock: waits waitMs for other connections to
    // end what they do, longer while another agent opens the file. An account
    // that may only read the file can only keep writers out.
    bool takeFence(int waitMs);
    void dropFence();

    // How long an agent waits for another agent's open, at its own open
    // and, beyond the busy wait, at a save: the look at a large file's
    // journal takes seconds. With the busy wait (5 s unless told otherwise)
    // and the answer, well within the 30 s the program waits for one.
    static const int kOpeningWaitMs = 20000;

private:
    bool lock(short type, qint64 start, qint64 length);
    void unlock(qint64 start, qint64 length);
    bool heldByAnother(qint64 byte) const;

    int m_fd = -1;
    bool m_writable = false;
};

// A wait for another connection's lock: counted against the busy wait,
// except while another agent opens the file (at most kOpeningWaitMs of that).
// One that ends while another agent still opens the file is told as such,
// not as another program's lock (Database::failWith).
class LockWait {
public:
    LockWait(const FileLocks &locks, int waitMs);
    // Sleeps a moment; false once the wait is over.
    bool goOn();

private:
    const FileLocks &m_locks;
    int m_waitMs;
    qint64 m_counted = 0;
    qint64 m_forOthers = 0;
    int m_tries = 0;
    QElapsedTimer m_clock;
};

} // namespace agent
