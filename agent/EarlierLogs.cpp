/*
 * Judges a write-ahead log by reading the database through SQLite twice, with the log and without
 * it. logNotOwnBecause() first settles what the view with the log can settle alone, then hands
 * both stamps to notOwnBecause(), and leaves the integrity check for last. An empty answer means
 * an own log or a look that failed, so the caller must read *failed before acting on it.
 */
#include "EarlierLogs.h"

#include "DatabaseView.h"

#include <sqlite3.h>

namespace agent {

namespace {

// Rules 4 to 6.
QString notOwnBecause(const FileStamp &alone, const FileStamp &logged)
{
    const bool sameStamp = logged.present && alone.present && logged.fileId == alone.fileId && logged.base == alone.base
        && logged.generation == alone.generation;
    // Rule 4.
    if (!logged.present || sameStamp) {
        // A stamp that is the same in both views speaks for the log only if it carries an id.
        if (logged.present ? !alone.fileId.isEmpty() : !alone.present)
            return QString();
        return QStringLiteral("another program's writes to a file no program writes");
    }
    // Rule 5.
    if (!logged.fileId.isEmpty() && alone.present && alone.fileId == logged.fileId) {
        // Both ends count: with base 5 and generation 9, a file at 5, 7 or 9 takes the log, one at
        // 4 or 10 does not.
        if (logged.base <= alone.generation && alone.generation <= logged.generation)
            return QString();
        return QStringLiteral("the log holds generations %1 to %2, the file is at %3")
            .arg(logged.base)
            .arg(logged.generation)
            .arg(alone.generation);
    }
    // Rule 6.
    if (!logged.fileId.isEmpty() && logged.base == -1 && alone.fileId.isEmpty())
        return QString();
    return QStringLiteral("the log is of file %1, the file is %2")
        .arg(logged.fileId, alone.present ? alone.fileId : QStringLiteral("unstamped"));
}

} // namespace

QString logNotOwnBecause(int fd, const DataPlace &place, LookFailure *failed)
{
    // Rule 1.
    if (headerOnDisk(fd).rollbackMode)
        return QStringLiteral("the file is in rollback mode, no log was written for it");
    // Rule 2.
    DatabaseView view(fd, place, SideFile::Log);
    const bool broughtIn = view.open() == SQLITE_OK && view.checkpoint();
    const bool changed = broughtIn && view.changed();
    // Asked before broughtIn: a view short of memory also fails to open or checkpoint, and that
    // must not become a verdict against the log.
    if (view.failure() != SQLITE_OK) {
        *failed = view.lookFailure();
        return QString();
    }
    if (!broughtIn)
        return QStringLiteral("SQLite cannot bring it into the file");
    // Rule 3.
    if (!changed)
        return QString();
    DatabaseView file(fd, place, SideFile::None);
    file.open();
    const FileStamp alone = file.stamp();
    const FileStamp logged = view.stamp();
    // Asked again for both views, since reading the stamps can fail too.
    for (const DatabaseView *met : { &file, &view }) {
        if (met->failure() != SQLITE_OK) {
            *failed = met->lookFailure();
            return QString();
        }
    }
    if (!file.isEmpty() && !alone.readable)
        return QString();
    const QString why = notOwnBecause(alone, logged);
    if (!why.isEmpty())
        return why;
    // Rule 7.
    switch (view.integrityCheck()) {
    case CheckResult::Sound:
        return QString();
    case CheckResult::NotRun:
        *failed = view.lookFailure();
        return QString();
    case CheckResult::Fails:
        break;
    }
    return QStringLiteral("bringing it in would damage the file");
}

} // namespace agent
