#include "SingleInstanceKey.h"

#include <QDir>
#include <QSharedMemory>

#include <unistd.h>

namespace SingleInstanceKey {

QString nativeKey(const QString &key)
{
    // The key names a file whose inode identifies the block; the user's runtime
    // folder is private to the user, the temp folder fallback carries the uid.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("%1-%2.instance").arg(key).arg(getuid()));
}

void clearAbandonedBlock(const QString &nativeKey)
{
    // Detaching the last attachment removes the block; a live instance keeps
    // its own attachment, so its block stays.
    QSharedMemory probe;
    probe.setNativeKey(nativeKey);
    if (probe.attach())
        probe.detach();
}

} // namespace SingleInstanceKey
