#pragma once

#include <QString>
#include <sys/types.h>

// Another program writing the agent's database all along with SQLite's
// defaults: its journal made at each write and deleted at its commit. In a
// child process of its own, it adds a row to a table of its own ("writes"),
// each in a commit of its own, waiting for other connections' locks as long
// as a program would (30 s), until it is stopped.
class ProgramWriting {
public:
    ProgramWriting() = default;
    ProgramWriting(const ProgramWriting &) = delete;
    ProgramWriting &operator=(const ProgramWriting &) = delete;
    ~ProgramWriting() { stop(); }

    // Returns once its table is there and it writes. holdMs: each write
    // keeps SQLite's exclusive lock that long before it commits, as on a disk
    // that takes that long to sync; 0 for as long as SQLite takes.
    bool start(const QString &database, int holdMs = 0);
    // Lets it end its write under way and close; the number of rows it
    // committed, or -1 when a write failed.
    int stop();

private:
    pid_t m_child = -1;
    int m_stop = -1; // closed to stop the child
    int m_reports = -1; // a byte for each commit, 'x' for a failure
};
