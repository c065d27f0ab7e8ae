#pragma once

#include <QString>

namespace agent {

// Before SQLite opens the database, the journal and the log beside it are
// judged by content (JournalRules.h, EarlierLogs.h), so that SQLite plays back
// only what was written for the file at the path: one of another file is
// moved aside under a name that says so, and kept. The file's own is left to
// SQLite, which plays it at the open (Database::open).
//
// The look holds SQLite's exclusive lock for its whole length, on the one
// descriptor through which it reads the file: no other connection reads or
// writes meanwhile, so what is judged is what another connection would
// meet, and a journal is moved while nobody can play it. (Closing any other
// descriptor on the file would drop the process's locks; none is opened.)
// Where another connection keeps its lock past the busy wait, journal and log
// are left to SQLite, which plays a hot journal only where no write is under
// way.
//
// The rules before either's own:
//   1 none, empty, or a journal that is not hot (first byte   Kept (the open empties such
//     zero: SQLite ignores it)                                   a journal)
//   2 another connection keeps its lock                        Kept
//   3 it cannot be read                                        Unreadable: told, naming it;
//                                                                the file is not opened
// A journal or log judged another file's beside a file that fails SQLite's
// quick check is left as it is with the file (Damaged): nothing is written.
// Looking writes nothing beside the database: the copies SQLite plays are in
// a private folder, and no index file is made.
// Tests: tst_agent_log and tst_agent_journal.

enum class LogVerdict {
    // No journal or log, one that is the file's, or one left to SQLite.
    Kept,
    // One of another file, moved aside under a name that says so (kept).
    SetAside,
    // One of another file that cannot be moved aside (another account's, in a
    // folder with the sticky bit): the file must not be opened.
    Stuck,
    // One this account may not read: nobody can tell whose it is, so the file
    // must not be opened.
    Unreadable,
    // A journal or log of another file, or one that would damage the file,
    // lies beside a file that fails SQLite's quick check: the file must not
    // be opened, and neither is written.
    Damaged,
    // The file's own journal, which SQLite must play back, and this account
    // may not write it (or the file): the file must not be opened.
    NotWritable,
};

struct LogSettling {
    LogVerdict verdict = LogVerdict::Kept;
    // The journal or log the verdict is about (the database file itself for
    // a NotWritable file).
    QString log;
    // Where it was moved, for SetAside.
    QString movedTo;
    // errno of the failure, for Stuck, Unreadable (also: the copies to judge
    // could not be made) and NotWritable.
    int error = 0;
};

// Judges the journal and then the log beside the database before SQLite opens
// it, and moves aside what was written for another file. waitMs: how long
// another connection's lock is waited for. With the verdict about the first
// one that was not Kept, if any.
LogSettling settleLogs(const QString &dbPath, int waitMs);

} // namespace agent
