#pragma once

#include <QString>

struct sqlite3;

namespace agent {

// SQLite keeps its write-ahead log by the database's path ("<file>-wal"), not
// by the file: a log left by a crash is played onto whatever file lies at the
// path at the next open, be it a new file, another database renamed over it
// or a backup put back. Each of our files therefore carries a stamp (table
// file_stamp): a random id given at its first open, and a generation that
// every write raises. The rule that keeps a log to its own file has two
// halves, both here.
//
// What every write puts into the log (Database::begin and commitWrite):
//  1. The first page, which holds the schema, and the stamp row. SQLite counts
//     only the frames written since it last began the log (it begins it again
//     from the start, without shrinking the file, once everything in it is in
//     the file), so every write carries them: whatever part of a log SQLite
//     counts, read with any file, shows the schema and stamp of the file it was
//     written for, never that file's own.
//  2. The generation raised by one, and "base": the generation the file on
//     disk had when the counted part of the log began. A write sets it when the
//     log begins afresh with it (logBeginsAfresh()), and keeps it otherwise.
//
// What the check before each open asks (settleLog): a log is played only onto
// the file it was written for, at a generation the log passed through, and,
// where the file is still at the generation the log began from, only when the
// file was not changed after the log was last written (a backup identical to
// it, copied back after a crash, is another file). A log that shows no write
// of ours (another program's) goes only with a file that an agent has given
// an id and that was not changed after it. A log that would change nothing in
// the file is left to SQLite, whatever wrote it.

// Where SQLite's index of the log (the "-shm" file, as the connection maps
// it) says the log stands.
struct LogRound {
    bool known = false;
    // Changes whenever SQLite begins the log again.
    quint64 salt = 0;
    // Every frame of the log is in the file already.
    bool allInFile = false;
};
LogRound logRound(sqlite3 *db);

// With the write lock held, at the start of a write: whether the counted part
// of the log begins with it. So it does when the log is empty, when everything
// in it is in the file already (SQLite may begin it again), and when another
// program began it again after our last write, whose round was afterLastWrite.
bool logBeginsAfresh(sqlite3 *db, const QString &dbPath, const LogRound &afterLastWrite);

// The stamp as one view of the file shows it.
struct FileStamp {
    bool readable = false; // SQLite could read the file (an empty file counts)
    bool present = false; // it holds a stamp
    QString fileId; // empty while the file has not been opened by an agent
    qint64 base = 0; // the generation the log began from; -1: the log gave the id
    qint64 generation = 0;
    QString origin; // with base -1: the file as it was when the id was given
};

// withLog false: the file alone, as it is on disk; true: as SQLite sees it
// with the log beside it. Neither view writes anything.
FileStamp readStamp(const QString &dbPath, bool withLog);

// What the check knows of a database and the log beside it.
struct LogSight {
    FileStamp log; // the file as SQLite sees it with the log
    FileStamp file; // the file alone
    QString identity; // fileIdentity() of the file now
    // The file's status changed after the log was last written: copied or
    // renamed into place, written by another program.
    bool fileChangedAfterLog = false;
};

// Whether the log was written for the file (see the rule above).
bool logBelongsTo(const LogSight &sight);

// Whether playing the log would leave the file exactly as it is: every page
// the log holds for SQLite is the file's already, and so is its length.
bool logChangesNothing(const QString &dbPath);

// Device, inode, size and time of change of a file, as one text; empty when
// it cannot be read.
QString fileIdentity(const QString &path);

enum class LogVerdict {
    // No log, one that is the file's, or one left alone.
    Kept,
    // A log of another file, moved aside under a name that says so.
    SetAside,
    // A log of another file that cannot be moved aside (the folder or the
    // log's owner does not allow it): the file must not be opened.
    Stuck,
};

// Looks at the log beside the database before it is opened: a log written
// for another file is moved aside under a name that says so (and kept), so
// that SQLite never plays it onto this one. Left alone: no log or an empty
// one, a log another process has open with the file, a log that changes
// nothing, a file SQLite cannot read at all (its open tells why, changing
// nothing), and a log of an agent before stamps beside the unchanged file it
// was written with.
LogVerdict settleLog(const QString &dbPath);

} // namespace agent
