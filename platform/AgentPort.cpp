#include "AgentPort.h"

#include <QFile>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <unistd.h>

namespace {

// The state of a listening socket in /proc/net/tcp.
const QByteArray kListen = "0A";

QString tcpTable = QStringLiteral("/proc/net/tcp");
QString tcp6Table = QStringLiteral("/proc/net/tcp6");

// An address as /proc/net/tcp{,6} prints it: the bytes of the address in
// 32-bit words, each as the machine holds it in memory.
QByteArray wordsOf(const void *address, int size)
{
    QByteArray text;
    const auto *bytes = static_cast<const unsigned char *>(address);
    for (int i = 0; i < size; i += 4) {
        quint32 word = 0;
        std::memcpy(&word, bytes + i, 4);
        text += QByteArray::number(word, 16).rightJustified(8, '0').toUpper();
    }
    return text;
}

struct Address {
    QByteArray text;
    bool reachedAt127;
};

const QList<Address> &watched4()
{
    static const QList<Address> addresses = [] {
        const in_addr loopback { htonl(INADDR_LOOPBACK) };
        const in_addr any { htonl(INADDR_ANY) };
        return QList<Address> { { wordsOf(&loopback, 4), true }, { wordsOf(&any, 4), true } };
    }();
    return addresses;
}

const QList<Address> &watched6()
{
    static const QList<Address> addresses = [] {
        in6_addr mapped127 {}, mappedAny {};
        inet_pton(AF_INET6, "::ffff:127.0.0.1", &mapped127);
        inet_pton(AF_INET6, "::ffff:0.0.0.0", &mappedAny);
        // "::" takes IPv4 connections too unless it was made IPv6-only,
        // which the system does not tell: counted as taking them.
        return QList<Address> { { wordsOf(&in6addr_loopback, 16), false }, { wordsOf(&in6addr_any, 16), true },
            { wordsOf(&mapped127, 16), true }, { wordsOf(&mappedAny, 16), true } };
    }();
    return addresses;
}

bool readTable(const QString &path, const QList<Address> &watched, int port, QList<AgentPort::Listener> *out)
{
    QFile table(path);
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray portText = ':' + QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
    table.readLine(); // the headings
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid ...
        if (fields.size() < 8 || fields[3] != kListen || !fields[1].endsWith(portText))
            continue;
        const QByteArray address = fields[1].left(fields[1].size() - portText.size());
        for (const Address &candidate : watched) {
            if (candidate.text != address)
                continue;
            AgentPort::Listener listener;
            listener.reachedAt127 = candidate.reachedAt127;
            bool ok = false;
            listener.uid = fields[7].toLongLong(&ok);
            if (!ok)
                listener.uid = -1;
            out->append(listener);
        }
    }
    return true;
}

} // namespace

namespace AgentPort {

QList<Listener> listeners(int port, bool *known)
{
    QList<Listener> found;
    // A system without IPv6 has no tcp6 table; the IPv4 one tells enough.
    *known = readTable(tcpTable, watched4(), port, &found);
    if (*known)
        readTable(tcp6Table, watched6(), port, &found);
    else
        found.clear();
    return found;
}

long long ownUid()
{
    return static_cast<long long>(::getuid());
}

void setSocketTables(const QString &tcp, const QString &tcp6)
{
    tcpTable = tcp.isEmpty() ? QStringLiteral("/proc/net/tcp") : tcp;
    tcp6Table = tcp6.isEmpty() ? QStringLiteral("/proc/net/tcp6") : tcp6;
}

} // namespace AgentPort
