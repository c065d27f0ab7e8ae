/*
 * Derives the names of the files kept beside a database, and tells who owns a path and what lies
 * there. The name functions only join strings and touch no disk. ownerOf() and kindOf() ask the
 * system with lstat(), so a link is judged as itself and not by its target.
 */
#include "SideFiles.h"

#include <QFile>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SideFiles {

namespace {

const char kSetAsideMarker[] = ".not-for-this-file-";

QString accountName(uid_t uid)
{
    struct passwd entry { };
    struct passwd *found = nullptr;
    char buffer[1024];
    // An entry too long for the buffer makes the call fail as well, and the number is given then.
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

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
    // The -shm index is left out: only journals and logs are looked for.
    return { journalOf(databaseFileName) + QLatin1String(kSetAsideMarker) + QLatin1Char('*'),
        walOf(databaseFileName) + QLatin1String(kSetAsideMarker) + QLatin1Char('*') };
}

QString ownerOf(const QString &file)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(file).constData(), &info) != 0)
        return QString();
    return accountName(info.st_uid);
}

QString ownAccount()
{
    // The effective account, not the one that started the process.
    return accountName(::geteuid());
}

QString kindOf(const QString &path)
{
    struct stat info { };
    // Empty stands for two cases here, so it does not prove that a file exists.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return QString();
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("folder");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("named pipe");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("socket");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("device");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("link");
    return QStringLiteral("other");
}

} // namespace SideFiles
