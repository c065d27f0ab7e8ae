#include "SideFiles.h"

namespace SideFiles {

namespace {

const char kSetAsideMarker[] = ".not-for-this-file-";

} // namespace

QString journalOf(const QString &databaseFile)
{
    return databaseFile + QStringLiteral("-journal");
}

QString walOf(const QString &databaseFile)
{
    return databaseFile + QStringLiteral("-wal");
}

QString walIndexOf(const QString &databaseFile)
{
    return databaseFile + QStringLiteral("-shm");
}

QString setAsideName(const QString &logFile, const QDateTime &when)
{
    return logFile + QLatin1String(kSetAsideMarker) + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QStringList setAsidePatterns(const QString &databaseFileName)
{
    return { journalOf(databaseFileName) + QLatin1String(kSetAsideMarker) + QLatin1Char('*'),
        walOf(databaseFileName) + QLatin1String(kSetAsideMarker) + QLatin1Char('*') };
}

} // namespace SideFiles
