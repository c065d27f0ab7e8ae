#include "EarlierLogs.h"

#include "DatabaseImage.h"

namespace agent {

namespace {

// Rules 3 to 5.
QString notOwnBecause(const FileStamp &alone, const FileStamp &logged)
{
    const bool sameStamp = logged.present && alone.present && logged.fileId == alone.fileId && logged.base == alone.base
        && logged.generation == alone.generation;
    // Rule 3.
    if (!logged.present || sameStamp) {
        if (logged.present ? !alone.fileId.isEmpty() : !alone.present)
            return QString();
        return QStringLiteral("another program's writes to a file no program writes");
    }
    // Rule 4.
    if (!logged.fileId.isEmpty() && alone.present && alone.fileId == logged.fileId) {
        if (logged.base <= alone.generation && alone.generation <= logged.generation)
            return QString();
        return QStringLiteral("the log holds generations %1 to %2, the file is at %3")
            .arg(logged.base)
            .arg(logged.generation)
            .arg(alone.generation);
    }
    // Rule 5.
    if (!logged.fileId.isEmpty() && logged.base == -1 && alone.fileId.isEmpty())
        return QString();
    return QStringLiteral("the log is of file %1, the file is %2")
        .arg(logged.fileId, alone.present ? alone.fileId : QStringLiteral("unstamped"));
}

} // namespace

QString logNotOwnBecause(const QByteArray &file, const QByteArray &view)
{
    // Rule 1.
    if (view == file)
        return QString();
    const FileStamp alone = Image(file).stamp();
    if (!file.isEmpty() && !alone.readable)
        return QString();
    // Rule 2: SQLite's header bytes 18 and 19, the versions that write and
    // read the file, are 2 in log mode.
    if (file.size() >= 100 && file.at(18) == 1 && file.at(19) == 1)
        return QStringLiteral("the file is in rollback mode, no log was written for it");
    const Image viewImage(view);
    const QString why = notOwnBecause(alone, viewImage.stamp());
    if (!why.isEmpty())
        return why;
    // Rule 6.
    if (viewImage.passesIntegrityCheck())
        return QString();
    return QStringLiteral("bringing it in would damage the file");
}

} // namespace agent
