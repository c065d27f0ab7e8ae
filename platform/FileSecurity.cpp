#include "FileSecurity.h"

#include "SharedDataFolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>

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

bool makeUsersOwn(const QString &filePath)
{
    // Read and put back: the umask has no getter (start-up runs on one thread).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::chmod(QFile::encodeName(filePath).constData(), 0666 & ~mask) != 0) {
        qWarning() << "cannot set the user's permissions on" << filePath;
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
