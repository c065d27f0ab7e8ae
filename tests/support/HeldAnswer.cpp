#include "HeldAnswer.h"

#include "AgentProcess.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The socket buffers of both ends hold a few megabytes at most (the system's
// tcp_wmem bound, 4 MiB here); an answer well past that keeps the agent
// writing.
constexpr int kReceiveBuffer = 4096;
constexpr qint64 kAnswerWaitMs = 60000;
// A little is taken this often, well within the agent's write time-out, so
// that the answer goes on going out.
constexpr int kPaceMs = 500;
} // namespace

HeldAnswer::HeldAnswer()
{
    m_pace.setInterval(kPaceMs);
    QObject::connect(&m_pace, &QTimer::timeout, [this] { takeSome(); });
}

bool HeldAnswer::hold(int port, const QByteArray &key, const QByteArray &body)
{
    release();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    // Set before the connection, so that the window the agent sees stays small.
    const int size = kReceiveBuffer;
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return false;
    const QByteArray request = AgentProcess::requestBytesFor(port, key, body);
    for (qint64 sent = 0; sent < request.size();) {
        const ssize_t n = ::send(m_fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    // The answer has begun: the agent handled the request and writes it.
    pollfd ready { m_fd, POLLIN, 0 };
    char first = 0;
    if (::poll(&ready, 1, int(kAnswerWaitMs)) != 1 || ::recv(m_fd, &first, 1, MSG_PEEK) != 1)
        return false;
    m_pace.start();
    return true;
}

void HeldAnswer::takeSome()
{
    char buffer[kReceiveBuffer];
    if (m_fd >= 0)
        ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
}

void HeldAnswer::release()
{
    m_pace.stop();
    if (m_fd < 0)
        return;
    char buffer[65536];
    QElapsedTimer clock;
    clock.start();
    // What is left, as long as the agent still sends it.
    while (clock.elapsed() < kAnswerWaitMs) {
        pollfd ready { m_fd, POLLIN, 0 };
        if (::poll(&ready, 1, 1000) != 1 || ::recv(m_fd, buffer, sizeof buffer, 0) <= 0)
            break;
    }
    ::close(m_fd);
    m_fd = -1;
}
