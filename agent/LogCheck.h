#pragma once

#include "CheckAnswer.h"
#include "DataDoor.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace agent {

class FileLocks;

// Before SQLite opens the database, the journal and the log beside it are
// judged by content (JournalRules.h, EarlierLogs.h), so that SQLite plays back
// only what was written for the file at the path. Here, and only here, what
// is judged is done: a journal or log of another file is moved aside under a
// name that says so, and kept; a journal SQLite would not play, or whose
// playing changes nothing, is emptied; the file's own is left to SQLite,
// which plays it at the open (Database::open).
//
// The look holds SQLite's exclusive lock for its whole length (the fence,
// FileLocks.h): no other connection reads or writes meanwhile, so what is
// judged is what another connection would meet, a journal is moved or
// emptied while nobody can play it, and what is gone once the lock is held
// (another program's journal, deleted at its commit) is not there. Where
// another connection keeps its lock past the busy wait, nothing is looked at:
// SQLite waits for that lock too, and plays no journal the look did not judge
// (PlayGate, DataDoor.h), so the open looks again once the lock is free.
//
// The rules before either's own:
//   1 none, or empty                                           Kept
//   2 another connection keeps its lock                        Kept, unjudged: never played
//   3 it cannot be read                                        Unreadable: told, naming it;
//                                                                the file is not opened
// A journal or log judged another file's beside a file that fails SQLite's
// quick check is left as it is with the file (Damaged): nothing is written.
// A look that cannot finish for its own reasons (memory, a read error, a full
// disk for the pages its view keeps aside) changes nothing either, and the
// file is not opened (LookFailed): no journal is played unjudged, none is
// emptied or set aside, and nothing is called damaged.
// Looking writes nothing but that: SQLite plays a journal or reads a log in a
// view whose writes stay in memory or in a file without a name
// (DatabaseView.h), and no named temporary or index file is made. While it
// looks, the agent holds the looking mark (FileLocks.h).
// Tests: tst_agent_log, tst_agent_journal and tst_agent_shortage.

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
    // The file with its journal played back, or as it lies beside a journal
    // SQLite would not play, fails SQLite's integrity check, or a journal or
    // log of another file lies beside a file that fails its quick check: the
    // file must not be opened, and neither is written.
    Damaged,
    // The file's own journal, which SQLite must play back, and this account
    // may not write it (or the file): the file must not be opened.
    NotWritable,
    // The look could not finish for its own reasons, not the file's: nothing
    // was changed, and the file must not be opened.
    LookFailed,
};

struct LogSettling {
    LogVerdict verdict = LogVerdict::Kept;
    // The journal or log the verdict is about (the database file itself for
    // a NotWritable file).
    QString log;
    // Where it was moved, for SetAside.
    QString movedTo;
    // errno of the failure, for Stuck, Unreadable and NotWritable.
    int error = 0;
    // What kept the look from finishing, for LookFailed.
    LookFailure failure;
    // The file's own journal, left for SQLite to play back at the open; the
    // file it leaves passed SQLite's integrity check (an empty one is made
    // anew). What was judged, for the open to find again (JudgedPages): the
    // page that holds the stamp in the played file (0: none); page 1 and
    // that page of the file with the journal, as the look met them; page 1
    // and that page as SQLite leaves them; the journal judged, which SQLite
    // must open to play, and the super-journal it names (NamedFilesScope).
    struct JournalToPlay {
        bool left = false;
        quint32 stampPage = 0;
        QByteArray met;
        QByteArray played;
        quint64 journalDevice = 0;
        quint64 journalInode = 0;
        QByteArray superJournal = QByteArray();
    } toPlay;
    // The log judged the file's own, which SQLite reads at the open and
    // brings into the file: the only one it may open (PlayGate).
    struct LogToRead {
        bool left = false;
        quint64 device = 0;
        quint64 inode = 0;
    } logToRead;
};

// Digests of what the look judged, to be compared with the files as the
// open finds them. fd: the database, read as it lies.
namespace JudgedPages {
// Page 1 and the given page (0: page 1 alone).
QByteArray ofFile(int fd, quint32 stampPage);
// The same, with the journal's size and first sector, read through its
// descriptor.
QByteArray ofFileAndJournal(int fd, quint32 stampPage, int journalFd);
// Page 1 and the stamp page one after the other, as a view holds them.
QByteArray ofPages(const QByteArray &pages);
} // namespace JudgedPages

// Judges the journal and then the log beside the database before SQLite opens
// it, and does what is judged. locks: on the database, the opening mark held.
// waitMs: how long another connection's lock is waited for. With the verdict
// about the first one that was not Kept, if any.
LogSettling settleLogs(const DataPlace &place, FileLocks &locks, int waitMs);

} // namespace agent
