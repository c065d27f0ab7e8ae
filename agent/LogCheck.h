#pragma once

#include <QString>

namespace agent {

// What the agent confirms is in the database file itself when it confirms it:
// SQLite keeps a rollback journal ("<file>-journal", see Database::open), which
// holds only the pages a write under way changes, as they were before it. So a
// plain copy of the file, taken while no write is under way, is a whole backup,
// and nothing beside the file ever holds a confirmed record. A journal a crash
// leaves behind is "hot": the next connection writes its pages back, undoing
// the write that was cut off.
//
// SQLite finds a journal by the database's path, not by the file: a hot journal
// is written back onto whatever file lies at the path, be it the file it began
// from or a backup copied over it. Written onto another file, its pages would
// corrupt that file, so before each open the journal is judged by content: by
// the file as the journal would leave it (the "before" image) and by the file
// as it lies now. Each of our files carries a stamp (table file_stamp): a
// random id given at its first open, and a generation that every write raises
// first, so that every journal of ours holds the stamp page as it was.
//
// The journal beside the file, in the order the rules are asked:
//   rule                                                       verdict    why
//   1 none, empty, or not hot (first byte zero, empty file)    Kept       nothing to play
//   2 another process holds a lock on the file                 Kept       a write under way owns it
//   3 the journal cannot be read                               Unreadable told, naming it; not opened
//   4 playing it leaves every byte of the file as it is        Played     harmless
//   5 it holds page 1, and the file's change counter is        SetAside   a file of another history
//     neither the journal's nor the next one
//   6 it holds the stamp page: the file's own stamp page has   Played     the file it began from,
//     the same id at the journal's generation or the next                 before or after the page
//                                                                         was written
//     otherwise                                                SetAside   another file, or the same
//                                                                         one at another generation
//   7 the before image holds no stamp (the write began from    Played     the write that gave the id
//     an empty file or one from before stamps), and the file
//     holds none either or one at generation 1 at most
//     otherwise                                                SetAside   later writes are the file's
//   8 it holds neither page 1 nor the stamp page (another      Played     as SQLite would play it
//     program's write cut off early): the before image passes
//     SQLite's quick check
//     otherwise                                                SetAside   it would damage the file
//   9 the file's own, but the before image fails SQLite's      Damaged    neither file nor journal
//     quick check                                                         is written
// A journal of another program's write holds not our stamp page, but page 1
// once the write reached its commit (SQLite counts every write there): rule 5
// judges it then, rule 8 before. Where a journal is another
// file's and the file alone fails the quick check, both are left as they are
// and the open calls the file damaged. The agent plays the file's own journal
// back itself, from the image it judged, and empties it (Played): SQLite would
// delete it afterwards, which in a group folder with the sticky bit only its
// maker may do. A journal it may not empty, or a file it may not write, is
// NotWritable.
// Tests (tst_agent_log): rules 4 and 6 cutOffWriteGoesOnlyWithItsFile (the
// agent's save; the played file is SQLite's own: playsBackAsSQLiteDoes), 5
// and 8 its rows of another program's save, 7 firstSaveOfANewFileCutOff, 9
// damagedFileIsNotWritten, 2 twoAgentsOnOneFile, 3 and moving aside
// sideFileOfAnotherAccountIsTold.
//
// Earlier versions kept a write-ahead log ("<file>-wal") instead, which holds
// the changes themselves; one a crash left behind holds confirmed records. It
// is played onto the file before the journal mode changes (Database::open),
// and judged first by the same content: the file as the log would leave it
// (the log's view) and the file alone. Every write of the versions that
// stamped their files put the stamp into the log, with "base", the generation
// the log began from (-1: the log gave the file its id).
//   rule                                                       verdict    why
//   1 none, shorter than its header                            Kept
//   2 another process has the file open                        Kept       its log is live
//   3 the log cannot be read                                   Unreadable told, naming it
//   4 playing it changes nothing, or the file alone cannot     Kept       nothing to lose; the open
//     be read as a database                                               tells a damaged file
//     (beside an empty file, a log with a commit is set aside)
//   5 the log's view shows no write of ours (no stamp, or the  Kept       another program's writes
//     file's own): the file alone has an id, or neither has              to a file of ours
//     a stamp (a file from before stamps)
//     otherwise (the base file every new user copies)          SetAside   no program writes it
//   6 the log's id is the file's, and the file's generation    Kept       a checkpoint may have
//     lies between the log's base and its generation                     brought part of it in
//   7 the log gave the id (base -1), the file alone has none   Kept
//   otherwise                                                  SetAside   another file
//     (Damaged instead, where the file alone fails the quick check)
// No time or file status counts: a backup copied over the file at a generation
// the log passed through takes the log, as the file itself would (README).
// Tests (tst_agent_log): earlierVersionsLogIsBroughtIn (the logs of two earlier
// versions, also half brought in), earlierVersionsLogOfAnotherFileIsSetAside,
// sideFileOfAnotherAccountIsTold.
//
// Looking writes nothing: the file, the journal and the log are read into
// memory and judged there, and no index file is made.

enum class LogVerdict {
    // No journal or log, one that is the file's, or one left to SQLite.
    Kept,
    // The file's own journal, played back and emptied.
    Played,
    // One of another file, moved aside under a name that says so (kept).
    SetAside,
    // One of another file that cannot be moved aside (another account's, in a
    // folder with the sticky bit): the file must not be opened.
    Stuck,
    // One this account may not read: nobody can tell whose it is, so the file
    // must not be opened.
    Unreadable,
    // The file the journal would leave fails SQLite's quick check, or a
    // journal or log of another file lies beside a file that fails it: the
    // file must not be opened, and neither is written.
    Damaged,
    // The file's own journal, which this account may not empty (or the file
    // it may not write): the file must not be opened.
    NotWritable,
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
};

// Judges the journal and then the log beside the database before SQLite opens
// it (see the rules above), and moves aside what was written for another file.
// With the verdict about the first one that was not Kept, if any.
LogSettling settleLogs(const QString &dbPath);

} // namespace agent
