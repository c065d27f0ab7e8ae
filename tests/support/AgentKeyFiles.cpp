/*
 * Keeps one process-wide map from port to key file behind three functions; a function-local static
 * creates it on first use, without locking.
 */
#include "AgentKeyFiles.h"

#include <QHash>

namespace AgentKeyFiles {

namespace {
QHash<int, QString> &files()
{
    static QHash<int, QString> byPort;
    return byPort;
}
} // namespace

void remember(int port, const QString &keyFile)
{
    files().insert(port, keyFile);
}

void forget(int port, const QString &keyFile)
{
    if (files().value(port) == keyFile)
        files().remove(port);
}

QString of(int port)
{
    return files().value(port);
}

} // namespace AgentKeyFiles
