#pragma once

#include "CheckAnswer.h"

#include <QByteArray>
#include <QString>

namespace agent {

class DataPlace;

// What becomes of a rollback journal beside the database, judged by content.
//
// The agent keeps a rollback journal ("<file>-journal"): it holds the pages a
// write under way changes, as they were before it. A journal a crash leaves
// behind is "hot", and SQLite writes its pages back at the next open, undoing
// the write that was cut off. But SQLite finds a journal by the database's
// path, not by the file: a hot journal is written back onto whatever file
// lies at the path, be it the file it began from or a backup copied over it,
// which it would damage or silently turn back. So before the agent opens the
// file, the journal is judged by two views (DatabaseView.h): the file as it
// lies ("file"), and the file as SQLite leaves it after playing the journal
// ("played"; SQLite's own rules decide, a super-journal included).
//
// Each of our files carries a stamp (table file_stamp): a random id given at
// its first open, and a generation that every write raises as its first
// change, so that every journal of ours holds the stamp page as it was. The
// write then marks the stamp with the number SQLite drew for the header of
// its journal, just made: a file one generation on is the cut-off write's
// only where it shows that journal's number. No page is written to the
// file between the two changes, so a write cut off leaves the stamp there
// marked, or as the journal holds it. A stamp marked for an earlier
// generation (a write of a version before the mark, or of another program)
// tells nothing either way.
//
//   rule                                                       fate
//   1 playing it changes nothing: SQLite takes it for no       Empty: nothing to undo; the
//     write cut off (its first byte zero, as before any page          journal is emptied now, the
//     of its write reached the file; a file of no pages)              file checked as at any open
//     SQLite takes it for a write cut off, but would not play  Empty, where the file as it
//     it (its super-journal gone) or it holds only what the           lies passes SQLite's
//     file holds                                                      integrity check
//     the same, and the file fails SQLite's integrity check    Damaged: a write may have been
//     (a super-journal this account cannot find: the write            cut off all the same; the
//     may have been cut off all the same)                             file and journal kept
//     SQLite fails before it changes anything                  Leave: the open tells why
//   2 the file's change counter is neither the played file's   SetAside: a file of another
//     nor the next one (every write SQLite commits in                    history
//     rollback mode raises it, on page 1)
//     the journal holds another page 1 than the file's, and    SetAside: another file
//     the file's counter is the played file's (SQLite writes
//     page 1 only at a commit, raising the counter as it
//     writes it)
//     past the last header SQLite plays lies one of the write  SetAside: another file
//     not yet synced (so it had not begun its commit), and
//     the file's page 1 is not the journal's, or the records
//     after it (pages SQLite had not yet written into the
//     file) hold a page the file holds otherwise
//     the journal holds no page 1 and began from a file of     SetAside: a file of another
//     some pages (its header's count), and the file is                 length
//     shorter or has pages of another size: a write shrinks
//     a file, or changes its pages' size, only at its commit,
//     once page 1 (SQLite's header) is in the journal (it may
//     grow the file before)
//   3 the played file holds a stamp, and the file shows the    Play: before or after its
//     same id at the same generation or the next, read at the        stamp page was written
//     played file's stamp page
//     the file shows the next generation, marked for it with   SetAside: another write made
//     another number than the journal's first header holds            that generation (a copy
//                                                                     changed once elsewhere,
//                                                                     copied back)
//     the file shows another stamp there                       SetAside: another file, or
//                                                                        the same one at
//                                                                        another generation
//                                                                        (a backup)
//     the file shows no stamp there (its pages were moved,     Play, by rule 2
//     as by a VACUUM)
//   4 the played file holds no stamp (the write began from an  Play: the write that gave the
//     empty file or one from before stamps), and the file            id
//     holds none either or one at generation 1 at most
//     otherwise                                                SetAside: later writes are the
//                                                                        file's
//   5 the played file fails SQLite's integrity check, and so   Damaged: refused, the file and
//     does the file as it lies                                          the journal kept as
//                                                                       they are
//     the played file fails it, the file as it lies passes    SetAside: the journal does not
//                                                                       fit the file
// So the whole check runs on the file as SQLite leaves it wherever SQLite
// takes the journal for a write cut off, and on the file as it lies where
// that one fails (rule 5), and nowhere else: beside no
// journal, an empty one or one of zeros, the open's quick check alone
// decides, as for any file. The log says why it ran.
// A look that cannot finish for reasons of its own (memory, a read or write
// error, a full disk for the pages the view keeps aside: DatabaseView's
// failure()) judges nothing (Failed): the journal is left as it is, and the
// file is not opened, so that nothing is played unjudged. Only SQLite's word
// on the content (SQLITE_CORRUPT, a check whose first row is about the
// content: CheckAnswer.h) is damage.
// A journal is set aside only on evidence that it began from another file:
// a file that is damaged already (an index out of order) keeps its own
// journal beside it. A journal of another program's write holds no stamp of
// ours; rule 2 judges it by page 1 where it holds it, and by the pages it
// kept after its last sync where it holds any. One that holds neither tells
// only the length it began from: a backup of that length or longer takes it,
// as SQLite would play it, unless the file it leaves fails the check the
// file passes alone.
// What is done with the fate is LogCheck.h's.

// Where a journal's first header keeps the number SQLite draws anew for each
// header (its checksum's start value).
const qint64 kJournalNonceAt = 12;

enum class JournalFate { Empty, Leave, Play, SetAside, Damaged, Failed };

struct JournalJudgement {
    JournalFate fate = JournalFate::Leave;
    QString why;
    // For Play: the page that holds the stamp in the played file (0: none),
    // and page 1 and that page as SQLite leaves them, one after the other.
    quint32 stampPage = 0;
    QByteArray playedPages = QByteArray();
    // For Failed: what kept the look from finishing.
    LookFailure failure = LookFailure();
};

// The name of the super-journal the journal ends with, as SQLite reads it
// when it plays the journal; empty where it names none.
QByteArray superJournalNamedIn(int journalFd);

// fd: the database, with the look's lock held on it; journalFd: the journal
// as the look found it, whose header is read through it (the open compares
// the journal SQLite opens with it).
JournalJudgement judgeJournal(int fd, const DataPlace &place, int journalFd);

} // namespace agent
