#include "AgentKey.h"

#include "platform/AgentPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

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
    Entry found;
    if (keyFile.isEmpty())
        return found;
    const QList<QByteArray> lines = AgentPort::readShared(keyFile, kLargestFile).split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool portOk = false, uidOk = false;
        if (fields.size() != 3 || fields[1].toInt(&portOk) != port || !portOk)
            continue;
        const long long uid = fields[2].toLongLong(&uidOk);
        const QByteArray key = checked(fields[0]);
        if (!uidOk || uid < 0 || key.isEmpty())
            continue;
        found.key = key;
        found.uid = uid;
    }
    return found;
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
