#pragma once

#include <QString>
#include <QtGlobal>

struct sqlite3;

namespace agent {

// What one of SQLite's checks (integrity_check, quick_check) says of a file.
enum class CheckResult {
    Sound,
    Fails, // SQLite's word on the content
    NotRun, // the check could not be done: memory, a read (the failure says which)
};

// SQLite names a page it could not get as a row of the check ("Page 7:
// unable to get the page. error code=7"), not as the step's result, and a
// page it did not read leaves rows behind it that only follow from that
// (a child's depth, pages never used). So the rows are read in order: the
// first one decides. One about the content is the file's word; one naming a
// page SQLite could not get, for want of memory or a read, means nothing
// after it can be judged, and the check did not run.
struct CheckAnswer {
    CheckResult result = CheckResult::NotRun;
    // For NotRun: SQLite's result code for what kept it from the check.
    int failure = 0;
    // What SQLite said other than "ok", for the log.
    QString said;
};

// Why a look at the file could not finish, as the user can act on it.
struct LookFailure {
    enum class Cause {
        None,
        Memory,
        // No room for what the look keeps aside: the disk is full, or no
        // folder would take the file it keeps it in.
        Space,
        // The disk could not be read (or written): it may be failing.
        Read,
        // The database's folder takes no file for what the look keeps aside,
        // and the temporary folder (TMPDIR) that would is not there, or may
        // not be written by the account.
        TemporaryFolderMissing,
        TemporaryFolderNotWritable,
        Other,
    };
    Cause cause = Cause::None;
    // For Space and the temporary folder: the folder that needs room, and
    // about how many bytes.
    QString folder = QString();
    qint64 needed = 0;
    // For the log: SQLite's words, and the system's.
    QString text = QString();
    bool failed() const { return cause != Cause::None; }
    // As the agent's answer names it: "memory", "space", "read", "temporary
    // folder missing", "temporary folder not writable" or "other".
    QString causeName() const;
};

// The cause of a failure SQLite reports (osError: errno of the call that
// failed, 0 when unknown).
LookFailure::Cause causeOf(int rc, int osError);
// With the text for the log.
LookFailure lookFailureOf(int rc, int osError);

// Runs the check (a PRAGMA that may give several rows). unnamed: the code a
// row means that names no code ("failed to get page 9"), as the caller's
// files know what could fail there.
CheckAnswer runCheck(sqlite3 *db, const char *pragma, int unnamed);

// A SQLite result code that is SQLite's word on the file's content (a
// damaged page, no database at all), not a failure to read it: memory, a
// read or write, a full disk, a lock.
bool isAboutContent(int rc);

// The code a row of a check names as SQLite's own failure to get a page;
// SQLITE_OK for a row about the content. unnamed as for runCheck.
int failureNamedIn(const QString &row, int unnamed);

} // namespace agent
