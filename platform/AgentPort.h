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
// does not tell (no /proc/net), and the list is then empty. Where the tables
// list nothing (a container or a compatibility layer may give them empty),
// an empty list says nothing about who listens.
QList<Listener> listeners(int port, bool *known);
// Reads these files instead of /proc/net/tcp and /proc/net/tcp6 (tests);
// empty names go back to the system's.
void setSocketTables(const QString &tcp, const QString &tcp6);

// This process's account.
long long ownUid();

// The file's bytes, at most maxBytes. Only a regular file is read, never
// through a link, and opening it never waits (a named pipe put there would
// block). The agent rewrites its key file in place under an exclusive lock,
// which is taken for a moment if it can be; a lock held for longer (any
// account that may read the file can hold one) is not waited for. Empty when
// the file cannot be read.
QByteArray readKeyFile(const QString &path, qint64 maxBytes);

} // namespace AgentPort
