#include "FileSecurity.h"

#include "SharedDataFolder.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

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

} // namespace FileSecurity
