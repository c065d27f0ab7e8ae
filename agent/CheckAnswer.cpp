#include "CheckAnswer.h"

#include <QStringList>
#include <cerrno>
#include <cstring>
#include <new>
#include <sqlite3.h>

namespace agent {

bool isAboutContent(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_ERROR:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
        return true;
    default:
        return false;
    }
}

LookFailure::Cause causeOf(int rc, int osError)
{
    if ((rc & 0xff) == SQLITE_NOMEM || rc == SQLITE_IOERR_NOMEM || osError == ENOMEM)
        return LookFailure::Cause::Memory;
    if ((rc & 0xff) == SQLITE_FULL || osError == ENOSPC || osError == EDQUOT || osError == EFBIG)
        return LookFailure::Cause::Space;
    if (rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ || ((rc & 0xff) == SQLITE_IOERR && osError == EIO))
        return LookFailure::Cause::Read;
    return LookFailure::Cause::Other;
}

LookFailure lookFailureOf(int rc, int osError)
{
    LookFailure failure;
    failure.cause = causeOf(rc, osError);
    failure.text = QString::fromUtf8(sqlite3_errstr(rc));
    if (osError)
        failure.text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(osError)));
    return failure;
}

QString LookFailure::causeName() const
{
    switch (cause) {
    case Cause::Memory:
        return QStringLiteral("memory");
    case Cause::Space:
        return QStringLiteral("space");
    case Cause::Read:
        return QStringLiteral("read");
    case Cause::TemporaryFolderMissing:
        return QStringLiteral("temporary folder missing");
    case Cause::TemporaryFolderNotWritable:
        return QStringLiteral("temporary folder not writable");
    case Cause::None:
    case Cause::Other:
        break;
    }
    return QStringLiteral("other");
}

int failureNamedIn(const QString &row, int unnamed)
{
    // A tree page, with the code of what kept SQLite from it; a page of the
    // free list or of a long row, without one. Either is a page within the
    // file that is not a lock page, which SQLite only fails to get for
    // memory or a read.
    // Read without asking for memory: where it has run out, a pattern's
    // match fails quietly, and the row would be taken for damage.
    static const QLatin1String named("unable to get the page. error code=");
    const int at = row.indexOf(named);
    if (at >= 0) {
        int rc = 0;
        int digits = 0;
        for (int i = at + named.size(); i < row.size() && row.at(i).isDigit() && digits < 9; ++i, ++digits)
            rc = rc * 10 + row.at(i).digitValue();
        if (digits > 0)
            return isAboutContent(rc) ? SQLITE_OK : rc;
    }
    return row.contains(QLatin1String("failed to get page")) ? unnamed : SQLITE_OK;
}

CheckAnswer runCheck(sqlite3 *db, const char *pragma, int unnamed)
{
    CheckAnswer answer;
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, pragma, -1, &st, nullptr);
    try {
        QStringList said;
        bool decided = false;
        bool ok = false;
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(st);
            if (rc != SQLITE_ROW)
                break;
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            if (!text) {
                // No memory for the row's text.
                rc = SQLITE_NOMEM;
                break;
            }
            // The tree's rows come as one, a line each, under a heading.
            for (const QString &row : QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (row == QLatin1String("ok"))
                    ok = true;
                if (row == QLatin1String("ok") || row.startsWith(QLatin1String("*** in database ")))
                    continue;
                said << row;
                if (!decided) {
                    decided = true;
                    answer.failure = failureNamedIn(row, unnamed);
                    answer.result = answer.failure == SQLITE_OK ? CheckResult::Fails : CheckResult::NotRun;
                }
            }
        }
        if (!decided) {
            if (rc == SQLITE_DONE && ok) {
                answer.result = CheckResult::Sound;
            } else if (isAboutContent(rc)) {
                answer.result = CheckResult::Fails;
                said << QString::fromUtf8(sqlite3_errmsg(db));
            } else {
                answer.result = CheckResult::NotRun;
                answer.failure = rc == SQLITE_DONE ? unnamed : rc;
            }
        }
        answer.said = said.join(QLatin1String("; "));
    } catch (const std::bad_alloc &) {
        answer = CheckAnswer();
        answer.failure = SQLITE_NOMEM;
    }
    sqlite3_finalize(st);
    return answer;
}

} // namespace agent
