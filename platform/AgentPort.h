#pragma once

#include <QList>
#include <QString>

// What the system tells about the local agent's port: who listens on it.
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

} // namespace AgentPort
