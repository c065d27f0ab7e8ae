#include "TimeWaitPort.h"

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
sockaddr_in loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    return address;
}

// Whether a listener with SO_REUSEADDR, as the agent's, can take the port.
bool listenable(int port)
{
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const sockaddr_in address = loopback(port);
    const bool ok = ::bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(sock);
    return ok;
}
} // namespace

namespace TimeWaitPort {

bool leave(int port)
{
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in elsewhere = loopback(0);
    socklen_t length = sizeof elsewhere;
    if (::bind(server, reinterpret_cast<sockaddr *>(&elsewhere), sizeof elsewhere) != 0 || ::listen(server, 1) != 0
        || ::getsockname(server, reinterpret_cast<sockaddr *>(&elsewhere), &length) != 0) {
        ::close(server);
        return false;
    }
    // Bound past what the agent's own earlier connections left on the port
    // (they allow reuse), then connected without SO_REUSEADDR, as a client is.
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int reuse = 1;
    ::setsockopt(client, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    const sockaddr_in own = loopback(port);
    const bool bound = ::bind(client, reinterpret_cast<const sockaddr *>(&own), sizeof own) == 0;
    reuse = 0;
    ::setsockopt(client, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    const bool connected
        = bound && ::connect(client, reinterpret_cast<const sockaddr *>(&elsewhere), sizeof elsewhere) == 0;
    const int accepted = connected ? ::accept(server, nullptr, nullptr) : -1;
    // Our end closes first and so waits out TIME-WAIT once the peer has closed too.
    ::close(client);
    if (accepted >= 0) {
        ::usleep(50 * 1000);
        ::close(accepted);
    }
    ::close(server);
    ::usleep(50 * 1000);
    return connected && accepted >= 0 && held(port);
}

bool held(int port)
{
    return !listenable(port);
}

} // namespace TimeWaitPort
