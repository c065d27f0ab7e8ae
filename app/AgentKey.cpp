#include "AgentKey.h"

#include "platform/AgentPort.h"
#include "platform/keyfile/KeyFileBytes.h"
#include "platform/keyfile/KeyFileLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>

namespace {
// The agent holds its lock only while it writes a few lines.
constexpr int kLockWaitMs = 100;
} // namespace

namespace AgentKey {

const char kHeader[] = "X-Kanoro-Key";

QString fileIn(const QString &folder)
{
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("agent.key"));
}

QString fileBeside(const QString &databaseFile)
{
    return databaseFile.isEmpty() ? QString() : fileIn(QFileInfo(databaseFile).absolutePath());
}

Entry entry(const QString &keyFile, int port)
{
    if (keyFile.isEmpty())
        return Entry();
    QByteArray content;
    KeyFileBytes::read(keyFile, kLockWaitMs, &content);
    const KeyFileLines::Content file = KeyFileLines::parse(content);
    QList<Entry> forPort;
    for (const KeyFileLines::Line &line : file.lines) {
        if (line.port != port)
            continue;
        Entry found;
        found.key = line.key;
        found.uid = line.uid;
        if (std::none_of(forPort.cbegin(), forPort.cend(),
                [&found](const Entry &e) { return e.key == found.key && e.uid == found.uid; }))
            forPort << found;
    }
    if (forPort.size() == 1)
        return forPort.first();
    if (forPort.size() > 1) {
        // Another line for the port, written by whoever may write the file:
        // only the line of the account that listens there counts.
        bool known = false;
        const QList<AgentPort::Listener> listeners = AgentPort::listeners(port, &known);
        QList<Entry> listening;
        for (const Entry &e : qAsConst(forPort)) {
            if (std::any_of(listeners.cbegin(), listeners.cend(),
                    [&e](const AgentPort::Listener &l) { return l.uid == e.uid; }))
                listening << e;
        }
        return listening.size() == 1 ? listening.first() : Entry();
    }
    // The file an earlier version wrote: the key alone, of whichever agent
    // of that version runs on the port; it names no account.
    if (file.lines.isEmpty() && file.keysAlone.size() == 1) {
        Entry older;
        older.key = file.keysAlone.first();
        return older;
    }
    return Entry();
}

QByteArray read(const QString &keyFile, int port)
{
    return entry(keyFile, port).key;
}

Listener listenerOn(int port, const QString &keyFile)
{
    bool known = false;
    const QList<AgentPort::Listener> listeners = AgentPort::listeners(port, &known);
    if (!known)
        return Listener::Unknown;
    const long long own = AgentPort::ownUid();
    long long named = -2; // read only when a listener is not our own
    bool reached = false;
    for (const AgentPort::Listener &listener : listeners) {
        if (listener.uid != own) {
            if (listener.uid < 0)
                return Listener::Another;
            if (named == -2)
                named = entry(keyFile, port).uid;
            if (listener.uid != named)
                return Listener::Another;
        }
        reached = reached || listener.reachedAt127;
    }
    return reached ? Listener::Ours : Listener::Nobody;
}

bool ownAccountListens(int port)
{
    bool known = false;
    const QList<AgentPort::Listener> listeners = AgentPort::listeners(port, &known);
    const long long own = AgentPort::ownUid();
    return std::any_of(
               listeners.cbegin(), listeners.cend(), [](const AgentPort::Listener &l) { return l.reachedAt127; })
        && std::all_of(
            listeners.cbegin(), listeners.cend(), [own](const AgentPort::Listener &l) { return l.uid == own; });
}

QByteArray checked(const QByteArray &text)
{
    return KeyFileLines::checkedKey(text);
}

} // namespace AgentKey
