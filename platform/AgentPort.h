#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What the system tells about the local agent's port and its key file: who
// listens on the port, and the key file read as the agent writes it.
namespace AgentPort {

struct Listener {
    // Takes connections to 127.0.0.1 (bound there, or to any address).
    bool reachedAt127 = false;
    // The account that listens.
    long long uid = -1;
};

// Every socket listening on the port at a loopback or wildcard address, of
// IPv4 and IPv6 (so also one on ::1 alone). *known is false when the system
// does not tell (no /proc/net), and the list is then empty.
QList<Listener> listeners(int port, bool *known);

// This process's account.
long long ownUid();

// The file's bytes, at most maxBytes, read under a shared lock: the agent
// rewrites its key file in place under an exclusive one, so a reader never
// sees half of it. Empty when it cannot be read (or stays locked).
QByteArray readShared(const QString &path, qint64 maxBytes);

} // namespace AgentPort
