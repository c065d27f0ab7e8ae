#pragma once

#include <QByteArray>
#include <QString>

// The key the data agent publishes beside its database once it holds its
// port. It answers only requests that carry it, so only the program of a user
// who may read that file reaches the records, and no other account's agent on
// the port is taken for ours. The file holds a line "<key> <port> <uid>" for
// each port an agent serves that database on; the uid names the account whose
// agent listens there. Earlier versions wrote the key alone, "<key>". The key
// is never logged or shown.
namespace AgentKey {
// The request header that carries it.
extern const char kHeader[];
// Our agent writes its key file again within a second or two when it finds
// it changed or gone (a restore of the folder, another member of a shared
// one): a refused key is asked again, read anew, for this long before the
// refusal counts.
constexpr int kSettleMs = 4000;
// "agent.key" in the folder; empty for no folder.
QString fileIn(const QString &folder);
// The key file of the agent that serves this database file.
QString fileBeside(const QString &databaseFile);

// One agent's line of the file.
struct Entry {
    QByteArray key; // empty when the file holds none for the port
    long long uid = -1; // the account whose agent wrote it; -1 for none
};
// What the file holds now for the agent on this port. Of several lines for
// the port, only that of the account that listens there counts (none when
// that is not one line). A file in the earlier form gives its key, naming no
// account: an agent of that version runs on whatever port it was given.
Entry entry(const QString &keyFile, int port);
// The key alone; empty when the file is missing or holds none for the port.
QByteArray read(const QString &keyFile, int port);
// Who listens on the local agent's port. The program sends its key, or any
// request, only to a listener of its own account or of the account the key
// file names for the port: another account listening first at 127.0.0.1,
// at any address or at ::1 (which "localhost" may also name) gets nothing.
// Where the system lists nobody, the connection is still tried: the tables
// may leave sockets out, and then only a refused connection tells.
enum class Listener {
    Nobody, // the system lists nobody taking connections to 127.0.0.1 there
    Ours, // our account's or the key file's: our agent, or one starting
    Another, // another account listens there
    Unknown // the system does not tell
};
Listener listenerOn(int port, const QString &keyFile);
// Whether the system shows a listener at 127.0.0.1 on the port, all of them
// of our own account: an agent that refuses our key there is one of ours
// (of an earlier version, or serving another data folder).
bool ownAccountListens(int port);

// The text as a key (hex digits, blanks around it dropped); empty when it
// is none, so that nothing else goes into a request header.
QByteArray checked(const QByteArray &text);
} // namespace AgentKey
