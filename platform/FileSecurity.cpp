#include "FileSecurity.h"

#include "SharedDataFolder.h"
#include "platform/place/RecordsPlace.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSecurity {

bool shareDatabaseFile(const QString &filePath)
{
    if (!SharedDataFolder::isMachineWide(QFileInfo(filePath).absolutePath()))
        return true;
    const QFileDevice::Permissions readWriteAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    bool ok = true;
    const QString sideFiles[]
        = { QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm") };
    for (const QString &suffix : sideFiles) {
        const QString path = filePath + suffix;
        if (!QFile::exists(path))
            continue;
        if (!QFile::setPermissions(path, readWriteAll)) {
            qWarning() << "cannot open to sharing users:" << path;
            ok = false;
        }
    }
    return ok;
}

namespace {

const mode_t kOthers = S_IRWXG | S_IRWXO;

// A symbolic link is left alone: its target is not ours to change.
void takeOthersOff(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info { };
    if (::lstat(native.constData(), &info) != 0 || S_ISLNK(info.st_mode) || !(info.st_mode & kOthers))
        return;
    if (::chmod(native.constData(), info.st_mode & 07777 & ~kOthers) != 0)
        qWarning() << "cannot keep to the user alone:" << path;
}

bool isSymLink(const QString &path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(QDir::cleanPath(path)).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

bool keepPrivate(const QString &folder)
{
    if (folder.isEmpty() || QDir::cleanPath(folder) == QDir::rootPath())
        return false;
    // The user's link on the way (the folder itself, ~/.local/share or
    // ~/.local moved elsewhere) may lead to a group's folder: its modes are
    // its owner's.
    if (isSymLink(folder)
        || RecordsPlace::of(QDir(folder).filePath(QStringLiteral("kanoro.sqlite"))).folderThroughUsersLink()) {
        qDebug() << "data folder reached through a link, its modes are left as they are:" << folder << "->"
                 << QFileInfo(folder).canonicalFilePath();
        return QFileInfo(folder).isDir();
    }
    const QByteArray native = QFile::encodeName(folder);
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        // The umask may only have taken bits away.
        ::chmod(native.constData(), 0700);
        return QFileInfo(folder).isDir();
    }
    if (!QFileInfo(folder).isDir())
        return false;
    takeOthersOff(folder);
    const QFileInfoList files
        = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &file : files)
        takeOthersOff(file.absoluteFilePath());
    return true;
}

bool shareWithGroup(const QString &filePath, gid_t group)
{
    const QByteArray native = QFile::encodeName(filePath);
    if ((group != gid_t(-1) && ::chown(native.constData(), uid_t(-1), group) != 0)
        || ::chmod(native.constData(), 0660) != 0) {
        qWarning() << "cannot open to the folder's group:" << filePath;
        return false;
    }
    return true;
}

bool makePrivateFile(const QString &filePath)
{
    if (::chmod(QFile::encodeName(filePath).constData(), 0600) != 0) {
        qWarning() << "cannot keep to the user alone:" << filePath;
        return false;
    }
    return true;
}

} // namespace FileSecurity

QString FileSecurity::privateFolder(const QString &name)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        return QString();
    const QString path = QDir(base).filePath(name);
    if (!QDir().mkpath(path))
        return QString();
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return path;
}
