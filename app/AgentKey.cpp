#include "AgentKey.h"

#include "platform/AgentPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>

namespace {
// The agent writes 64 digits; a shorter or longer text is no key of its.
constexpr int kMinDigits = 32;
constexpr int kMaxDigits = 128;
// A line per port; a larger file is no key file.
constexpr qint64 kLargestFile = 64 * 1024;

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
    QByteArray content = AgentPort::readKeyFile(keyFile, kLargestFile);
    // Only whole lines: a file being written may end in part of one.
    content.truncate(content.lastIndexOf('\n') + 1);
    QList<Entry> forPort;
    bool anyLine = false;
    QByteArray olderKey;
    int olderLines = 0;
    for (const QByteArray &line : content.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 1 && !checked(fields[0]).isEmpty()) {
            olderKey = checked(fields[0]);
            ++olderLines;
            continue;
        }
        if (fields.size() != 3)
            continue;
        bool portOk = false, uidOk = false;
        const int linePort = fields[1].toInt(&portOk);
        const long long uid = fields[2].toLongLong(&uidOk);
        const QByteArray key = checked(fields[0]);
        if (!portOk || !uidOk || uid < 0 || key.isEmpty())
            continue;
        anyLine = true;
        if (linePort != port)
            continue;
        Entry found;
        found.key = key;
        found.uid = uid;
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
    if (!anyLine && olderLines == 1) {
        Entry older;
        older.key = olderKey;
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
    const QByteArray key = text.trimmed();
    if (key.size() < kMinDigits || key.size() > kMaxDigits)
        return QByteArray();
    for (const char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return QByteArray();
    }
    return key;
}

} // namespace AgentKey
