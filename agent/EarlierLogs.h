#pragma once

#include "CheckAnswer.h"

#include <QString>

namespace agent {

class DataPlace;

// The write-ahead log of earlier versions ("<file>-wal"), which held the
// changes themselves: one a crash left behind holds records those versions
// had confirmed. SQLite opens a log it finds beside a file, whatever the
// file's header says, so before the agent opens the file (and leaves the log
// for its rollback journal, bringing the log in) the log is judged by two
// views (DatabaseView.h): the file alone ("file"), and the file as SQLite
// reads it with the log, its committed changes brought in ("view"). Every
// write of the versions that stamped their files put the stamp into the log,
// with "base", the generation the log began from (-1: the log gave the file
// its id).
//
//   rule                                                       verdict
//   1 the file's header says rollback mode                     NotOwn: a file keeps the log
//                                                                      mode until its log is
//                                                                      brought in; this one is
//                                                                      another's (a backup
//                                                                      copied over it)
//   2 SQLite cannot bring it in (the file it would leave is    NotOwn: it was not written on
//     malformed)                                                       this file
//   3 bringing it in changes nothing, or the file alone        Own: nothing to lose; the
//     cannot be read as a database                                  open tells a damaged file
//   4 the view shows no write of ours (no stamp, or the        Own: another program's, or
//     file's own): the file alone has an id, or neither has         an unstamping version's,
//     a stamp (a file from before stamps)                           writes to a file of ours
//     otherwise (the base file every new user copies)          NotOwn: no program writes it
//   5 the log's id is the file's, and the file's generation    Own: a checkpoint may have
//     lies between the log's base and its generation                brought part of it in
//   6 the log gave the id (base -1), the file alone has none   Own
//     otherwise                                                NotOwn: another file
//   7 an Own log whose view fails SQLite's integrity check     NotOwn: it would damage the
//                                                                      file
// No time or file status counts: a backup copied over the file at a generation
// the log passed through takes the log, as the file itself would.

// Empty when the log is the file's own, else why not. fd: the database, with
// the look's lock held on it. failed: set where a view could not be read for
// the look's own reasons (memory, a read error): nothing is judged then.
QString logNotOwnBecause(int fd, const DataPlace &place, LookFailure *failed);

} // namespace agent
