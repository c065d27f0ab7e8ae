#pragma once

#include <QByteArray>
#include <QString>

// The key the data agent writes beside its database once it holds its port.
// It answers only requests that carry it, so only the program of a user who
// may read that file reaches the records, and no other account's agent on
// the port is taken for ours. The key is never logged or shown.
namespace AgentKey {
// The request header that carries it.
extern const char kHeader[];
// "agent.key" in the folder; empty for no folder.
QString fileIn(const QString &folder);
// The key file of the agent that serves this database file.
QString fileBeside(const QString &databaseFile);
// The key the file holds now; empty when it is missing or holds no key.
QByteArray read(const QString &keyFile);
// The text as a key (hex digits, blanks around it dropped); empty when it
// is none, so that nothing else goes into a request header.
QByteArray checked(const QByteArray &text);
} // namespace AgentKey
