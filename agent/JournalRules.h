#pragma once

#include <QByteArray>
#include <QString>

namespace agent {

// Whose a rollback journal is, judged by content.
//
// The agent keeps a rollback journal ("<file>-journal"): it holds the pages a
// write under way changes, as they were before it. A journal a crash leaves
// behind is "hot", and SQLite writes its pages back at the next open, undoing
// the write that was cut off. But SQLite finds a journal by the database's
// path, not by the file: a hot journal is written back onto whatever file
// lies at the path, be it the file it began from or a backup copied over it,
// which it would damage or silently turn back. So before the agent opens the
// file, the journal is judged by two images: the file as it lies ("file"),
// and the file as SQLite leaves it after playing the journal back onto a copy
// ("played"; SQLite's own rules decide, a super-journal included).
//
// Each of our files carries a stamp (table file_stamp): a random id given at
// its first open, and a generation that every write raises as its first
// change, so that every journal of ours holds the stamp page as it was.
//
//   rule                                                       verdict
//   1 playing it changes nothing (also: SQLite would not play  Own
//     it, as for a journal whose super-journal is gone)
//   2 the file's change counter is neither the played file's   NotOwn: a file of another
//     nor the next one (every write SQLite commits in                  history
//     rollback mode raises it, on page 1)
//   3 the played file holds a stamp, and the file shows the    Own: before or after its
//     same id at the same generation or the next: read at the       stamp page was written
//     played file's stamp page, or in the file as a whole (a
//     write that moved the pages, such as VACUUM)
//     the file shows another stamp there                       NotOwn: another file, or the
//                                                                      same one at another
//                                                                      generation (a backup)
//     the file shows no stamp at all (its pages were moved     Own, by rule 2
//     and the stamp's new page not yet written)
//   4 the played file holds no stamp (the write began from an  Own: the write that gave the
//     empty file or one from before stamps), and the file            id
//     holds none either or one at generation 1 at most
//     otherwise                                                NotOwn: later writes are the
//                                                                      file's
//   5 an Own journal whose played file fails SQLite's          NotOwn: it would damage the
//     integrity check                                                  file
// A journal of another program's write holds no stamp of ours, but page 1
// once the write reached its commit: rule 2 judges it then, rule 5 always.
// What becomes of a journal judged NotOwn (moved aside, or left with a file
// that is damaged anyway) is LogCheck.h's.

// Empty when the journal is the file's own (Own), else why not (NotOwn).
QString journalNotOwnBecause(const QByteArray &file, const QByteArray &played);

} // namespace agent
