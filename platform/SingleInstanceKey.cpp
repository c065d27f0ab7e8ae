#include "SingleInstanceKey.h"

#include <QSharedMemory>
#include <unistd.h>

namespace SingleInstanceKey {

QString userKey(const QString &key)
{
    return QStringLiteral("%1-%2").arg(key).arg(getuid());
}

void clearAbandonedBlock(const QString &key)
{
    // Detaching the last attachment removes the block; a live instance keeps
    // its own attachment, so its block stays.
    QSharedMemory probe(key);
    if (probe.attach())
        probe.detach();
}

} // namespace SingleInstanceKey
