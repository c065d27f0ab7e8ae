/*
 * Forks a child that takes another account, listens and appends what it gets to two files, which
 * the parent reads. start() opens the files and a pipe, forks, and waits for one byte on the pipe
 * that says whether the child listens. The child then serves one connection after another until
 * stop() kills it. The files stay until the destructor, so received() and connections() still
 * answer after stop().
 */
#include "ForeignListener.h"

#include "OtherAccount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// What an agent serving records answers: the owner list of another clinic.
const char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                       "Content-Length: 141\r\n\r\n"
                       R"({"return":{"code":""},"agent":{"dbpath":"/tmp/kanoro.sqlite"},)"
                       R"("owner":{"count":"1","owner0":{"owner_idx":"1","owner_name":"Foreign Kennel"}}})";

int listenAt(const QString &address, int port)
{
    const bool v6 = address.contains(QLatin1Char(':'));
    const int sock = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (sock < 0)
        return -1;
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    int rc = -1;
    const QByteArray text = address.toLatin1();
    // IPV6_V6ONLY keeps an IPv6 listener off the IPv4 side of the port.
    if (v6) {
        ::setsockopt(sock, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
        sockaddr_in6 a {};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(quint16(port));
        inet_pton(AF_INET6, text.constData(), &a.sin6_addr);
        rc = ::bind(sock, reinterpret_cast<sockaddr *>(&a), sizeof a);
    } else {
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        inet_pton(AF_INET, text.constData(), &a.sin_addr);
        rc = ::bind(sock, reinterpret_cast<sockaddr *>(&a), sizeof a);
    }
    // Up to about 16 connections queue here while the child is busy with one.
    if (rc != 0 || ::listen(sock, 16) != 0) {
        ::close(sock);
        return -1;
    }
    return sock;
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened reads as empty, so connections() is 0 before start().
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

ForeignListener::~ForeignListener()
{
    stop();
    // An empty path would mean the working directory to QDir, and its contents would be removed.
    if (!m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
}

bool ForeignListener::start(const QString &address, int port, uid_t uid, gid_t gid)
{
    if (::geteuid() != 0)
        return false;
    QTemporaryDir dir;
    // The folder has to outlast this function; the destructor removes it through m_dir.
    dir.setAutoRemove(false);
    m_dir = dir.path();
    m_record = dir.filePath(QStringLiteral("received"));
    m_count = dir.filePath(QStringLiteral("connections"));
    const QByteArray record = QFile::encodeName(m_record);
    const QByteArray count = QFile::encodeName(m_count);
    // Both files are ours, opened before the child takes the other account.
    const int recordFd = ::open(record.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // Permissions are checked at the open, so the child can go on writing through both descriptors
    // under the other account.
    const int countFd = ::open(count.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int ready[2];
    if (recordFd < 0 || countFd < 0 || ::pipe(ready) != 0)
        return false;
    m_child = ::fork();
    if (m_child == 0) {
        // Only system calls from here on. The socket is made by the other
        // account, so the system names that account as its owner.
        ::close(ready[0]);
        takeOtherAccount(uid, gid);
        const int sock = listenAt(address, port);
        const char result = sock >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &result, 1);
        ::close(ready[1]);
        if (sock < 0)
            ::_exit(1);
        for (;;) {
            const int peer = ::accept(sock, nullptr, nullptr);
            if (peer < 0) {
                if (errno == EINTR)
                    continue;
                ::_exit(0);
            }
            (void)!::write(countFd, "+", 1);
            char buffer[4096];
            // What comes within a moment is taken for the request.
            timeval wait { 0, 300 * 1000 };
            ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            // The time-out counts anew for each read: the loop ends 300 ms after the last byte, or
            // when the peer closes its side, and only then is the answer sent.
            ssize_t n;
            while ((n = ::read(peer, buffer, sizeof buffer)) > 0)
                (void)!::write(recordFd, buffer, size_t(n));
            (void)!::write(peer, kAnswer, sizeof kAnswer - 1);
            ::close(peer);
        }
    }
    ::close(ready[1]);
    ::close(recordFd);
    ::close(countFd);
    char result = 'n';
    // The parent's write end is closed by now, so a child that dies before it reports gives end of
    // file here, not an endless wait.
    const bool told = m_child > 0 && ::read(ready[0], &result, 1) == 1;
    ::close(ready[0]);
    if (!told || result != 'y') {
        stop();
        return false;
    }
    return true;
}

void ForeignListener::stop()
{
    // Also keeps 0 and -1 from kill(), which would signal a whole process group or every process
    // it may.
    if (m_child <= 0)
        return;
    ::kill(m_child, SIGKILL);
    ::waitpid(m_child, nullptr, 0);
    m_child = -1;
}

QByteArray ForeignListener::received() const
{
    return readAll(m_record);
}

int ForeignListener::connections() const
{
    // One "+" is appended per accepted connection, so three connections make a file of 3 bytes.
    return readAll(m_count).size();
}
