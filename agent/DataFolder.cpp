#include "DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace agent {

namespace {

const mode_t kOthers = S_IRWXG | S_IRWXO;

// Takes group and other permissions off; a symbolic link is left alone, since
// its target is not ours to change.
bool takeOthersOff(const QByteArray &path)
{
    struct stat info { };
    if (::lstat(path.constData(), &info) != 0)
        return false;
    if (S_ISLNK(info.st_mode) || !(info.st_mode & kOthers))
        return true;
    return ::chmod(path.constData(), info.st_mode & 07777 & ~kOthers) == 0;
}

} // namespace

QString userDataFolder()
{
    QString base = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/Kanoro"));
}

bool inUserDataFolder(const QString &filePath)
{
    return QDir::cleanPath(QFileInfo(filePath).absolutePath())
        == QDir::cleanPath(QFileInfo(userDataFolder()).absoluteFilePath());
}

QString machineWideFolder()
{
    const QString fromEnv = qEnvironmentVariable("KANORO_MACHINE_DATA_DIR");
    return QDir::cleanPath(fromEnv.isEmpty() ? QStringLiteral("/var/lib/kanoro") : fromEnv);
}

bool inMachineWideFolder(const QString &filePath)
{
    return QDir::cleanPath(QFileInfo(filePath).absolutePath())
        == QDir::cleanPath(QFileInfo(machineWideFolder()).absoluteFilePath());
}

bool isSymLink(const QString &path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(QDir::cleanPath(path)).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool keepPrivate(const QString &folder)
{
    if (isSymLink(folder))
        return QFileInfo(folder).isDir();
    const QByteArray path = QFile::encodeName(folder);
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        // The umask may only have taken bits away.
        return ::chmod(path.constData(), 0700) == 0;
    }
    if (!QFileInfo(folder).isDir() || !takeOthersOff(path))
        return false;
    bool ok = true;
    const QFileInfoList files
        = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &file : files)
        ok = takeOthersOff(QFile::encodeName(file.absoluteFilePath())) && ok;
    return ok;
}

} // namespace agent
