/*
 * Chooses the data folder afresh on each call, a writable machine-wide one before the user's own,
 * and creates nothing until ensure() is called.
 */
#include "SharedDataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace SharedDataFolder {

QString machineWideFolder()
{
    const QString fromEnv = qEnvironmentVariable("KANORO_MACHINE_DATA_DIR");
    return fromEnv.isEmpty() ? QStringLiteral("/var/lib/kanoro") : fromEnv;
}

QString path()
{
    const QFileInfo machine(machineWideFolder());
    if (machine.isDir() && machine.isWritable())
        return QDir::cleanPath(machine.absoluteFilePath());
    return userFolder();
}

QString userFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An unknown base must not turn into "/Kanoro".
    if (base.isEmpty() || QDir::cleanPath(base) == QDir::rootPath())
        return QString();
    return QDir::cleanPath(base + QStringLiteral("/Kanoro"));
}

bool isMachineWide(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // Both sides are made absolute and cleaned so that spelling does not matter:
    // "/var/lib/kanoro/" matches "/var/lib/kanoro". Symbolic links are not resolved.
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath())
        == QDir::cleanPath(QFileInfo(machineWideFolder()).absoluteFilePath());
}

bool ensure(const QString &folder)
{
    if (folder.isEmpty() || QDir::cleanPath(folder) == QDir::rootPath())
        return false;
    // mkpath also returns true when the folder already exists, so the call can be repeated.
    return QDir().mkpath(folder);
}

} // namespace SharedDataFolder
