#pragma once

#include <QString>

namespace agent {

// SQLite keeps its write-ahead log by the database's path ("<file>-wal"), not
// by the file: a log left by a crash is played onto whatever file lies at the
// path at the next open, be it a new file, another database renamed over it
// or a backup put back. Each of our files therefore carries a stamp (table
// file_stamp): a random id given at its first open, and a generation that
// every write raises. A log is played only onto the file it was written for:
// one whose stamp is the log's and whose generation lies between the one the
// log began from and the one it ends with.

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

// Whether a log whose latest stamp is `log` was written for a file whose own
// stamp is `file` (identity: fileIdentity() of that file now).
bool logBelongsTo(const FileStamp &log, const FileStamp &file, const QString &identity);

// Device, inode, size and time of change of a file, as one text; empty when
// it cannot be read.
QString fileIdentity(const QString &path);

// Looks at the log beside the database before it is opened: a log written
// for another file is moved aside under a name that says so (and kept), so
// that SQLite never plays it onto this one. Left alone: no log or an empty
// one, a log another process has open with the file, a file SQLite cannot
// read at all (its open tells why, changing nothing), and a log of an agent
// before stamps whose file has none either. False when a log of another file
// lies there and cannot be moved aside.
bool settleLog(const QString &dbPath);

} // namespace agent
