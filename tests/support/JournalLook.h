#pragma once

#include <QString>
#include <fcntl.h>

// An agent's look at a journal a crash left beside its database: rows that
// make it last a while, and its locks, by which another process sees it
// under way.

// SQLite's pending byte, the first of its lock bytes, and the byte an agent
// holds while it opens the file.
const off_t kPendingByte = 0x40000000;
const off_t kOpeningByte = kPendingByte + 1024;
// The byte an agent holds while it looks at a journal.
const off_t kLookingByte = kOpeningByte + 1;
// The first byte of SQLite's shared range, which a connection reading the
// file holds.
const off_t kSharedByte = kPendingByte + 2;

// Rows another program keeps in the file (a table of its own, indexed), so
// that judging a journal takes a while: SQLite's integrity check reads every
// index entry's row. The index is built after the rows, from one sort: row
// by row into an index of random keys takes several times as long.
bool addBulk(const QString &db, int rows);

// A lock another process holds on the byte, as F_GETLK reports it: l_pid is
// -1 for an open file description lock, which SQLite never takes.
struct flock lockOn(const QString &db, off_t byte);

// An open file description lock is held on the byte (as an agent takes
// them, and SQLite never does).
bool agentHolds(const QString &db, off_t byte);

// An agent's look at a journal is under way: its opening and looking marks,
// and its fence on SQLite's lock bytes.
bool lookUnderWay(const QString &db);
