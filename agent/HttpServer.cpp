#include "HttpServer.h"

#include <QDebug>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <new>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace agent {

namespace {

using Clock = std::chrono::steady_clock;

// A request's headers are small: more than this is no client of ours.
const size_t kMaxHeaderBytes = 64 * 1024;
// Time for a request to arrive: this much for the headers and the start of
// the body, and one more millisecond for every KiB of body received (at least
// about 1 MB/s). Loopback clients send a whole request in milliseconds.
const int kArrivalMs = 5000;
const size_t kBytesPerMs = 1024;
// Workers kept ready, and the most there may be. Each connection holds one
// while it is open, so there are far more than commands run at once (one).
const size_t kMinWorkers = 8;
const size_t kMaxWorkers = 256;
// How long an unread body is drained after a refusal before closing, at
// the least: one more millisecond for every KiB drained, as a body arrives.
const int kDrainMs = 2000;

// The answer to a request that failed before its command began, where
// nothing of an answer was written yet: nothing was done, and the client may
// send it again (the code of a write the database did not take). Made at the
// start, so that giving it needs no memory.
std::string failureAnswer(const char *body)
{
    return std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + kContentType
        + "\r\nConnection: close\r\nContent-Length: " + std::to_string(std::strlen(body)) + "\r\n\r\n" + body;
}
const std::string kShortOfMemoryAnswer = failureAnswer(R"({"return":{"code":"db002","reason":"memory"}})");
const std::string kFailedAnswer = failureAnswer(R"({"return":{"code":"db002"}})");

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string trimmed(const std::string &s)
{
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Compares in a time that does not tell how much of a guess was right.
bool sameKey(const std::string &given, const std::string &key)
{
    if (given.size() != key.size())
        return false;
    unsigned char differ = 0;
    for (size_t i = 0; i < key.size(); ++i)
        differ |= static_cast<unsigned char>(given[i] ^ key[i]);
    return differ == 0;
}

// The stop and what it waits for, over every server of the process.
struct StopState {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    int admitted = 0; // requests admitted and not yet handled
    int connections = 0; // connections open
    int waiting = 0; // connections waiting for a request
    // Readable once the stop has begun: wakes the kept-alive connections
    // that wait for their next request, which then close.
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
};

StopState &stopState()
{
    static StopState state;
    return state;
}

// Adds workers while all are busy, up to kMaxWorkers: a connection that only
// waits for its client must not keep the next client waiting.
class WorkerPool : public httplib::TaskQueue {
public:
    WorkerPool()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_threads.reserve(kMaxWorkers);
        while (m_threads.size() < kMinWorkers && spawn()) { }
    }
    void enqueue(std::function<void()> fn) override
    {
        // Every job is a connection, counted from here: one taken just
        // before the stop is still waited for.
        {
            StopState &state = stopState();
            std::lock_guard<std::mutex> lock(state.mutex);
            ++state.connections;
        }
        // A connection for which no worker can be made (the system has no
        // memory or threads left) waits for one that finishes; with none at
        // all, this thread serves it.
        std::function<void()> here;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            try {
                m_jobs.push_back(std::move(fn));
            } catch (const std::exception &) {
                here = std::move(fn);
            }
            if (!here && m_jobs.size() > m_idle && m_threads.size() < kMaxWorkers && !spawn() && m_threads.empty()) {
                here = std::move(m_jobs.back());
                m_jobs.pop_back();
            }
        }
        if (here)
            here();
        else
            m_ready.notify_one();
    }
    void shutdown() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_shutdown = true;
        }
        m_ready.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }

private:
    bool spawn()
    {
        try {
            m_threads.emplace_back([this] { work(); });
            m_spawnFailed = false;
            return true;
        } catch (const std::exception &e) {
            // Said once for a run of failures: under a memory limit every
            // connection beyond the workers there are meets it.
            if (!std::exchange(m_spawnFailed, true)) {
                try {
                    qWarning() << "no further worker could be made:" << e.what() << "- with" << m_threads.size()
                               << "workers, connections wait for one";
                } catch (...) {
                }
            }
            return false;
        }
    }
    void work()
    {
        // A worker that could not log safely serves nothing; the others do.
        if (!AgentServer::prepareThread())
            return;
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                ++m_idle;
                m_ready.wait(lock, [this] { return !m_jobs.empty() || m_shutdown; });
                --m_idle;
                if (m_jobs.empty())
                    return;
                fn = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            fn();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    bool m_shutdown = false;
    bool m_spawnFailed = false;
};

// 1 readable or writable, 0 timed out, -1 failed.
int waitFor(int sock, short events, int ms)
{
    pollfd p { sock, events, 0 };
    for (;;) {
        const int r = ::poll(&p, 1, std::max(ms, 0));
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0 ? 1 : r;
    }
}

// One connection's socket with a read buffer and the arrival clock of the
// request being read.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int sock, time_t writeTimeoutSec)
        : m_sock(sock)
        , m_writeMs(int(writeTimeoutSec * 1000))
    {
    }

    void startRequest()
    {
        m_start = Clock::now();
        m_bytes = 0;
        m_inHeaders = true;
        m_written = 0;
        m_requestPos = m_pos;
        m_refilled = false;
    }
    // Reads the request again from its start: only where all of it that was
    // read still lies in the buffer and nothing of an answer was written.
    bool rewind()
    {
        if (m_refilled || m_written > 0)
            return false;
        m_pos = m_requestPos;
        m_bytes = 0;
        m_inHeaders = true;
        return true;
    }
    void headersRead()
    {
        m_inHeaders = false;
        m_bytes = 0;
    }
    void restartClock()
    {
        m_start = Clock::now();
        m_bytes = 0;
    }
    bool bufferEmpty() const { return m_pos == m_len; }
    // Bytes of the current request's answer written so far.
    size_t written() const { return m_written; }

    bool is_readable() const override { return m_pos < m_len || waitFor(m_sock, POLLIN, remainingMs()) > 0; }
    bool is_writable() const override { return waitFor(m_sock, POLLOUT, m_writeMs) > 0; }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_pos == m_len) {
            if (m_inHeaders && m_bytes >= kMaxHeaderBytes)
                return -1;
            if (waitFor(m_sock, POLLIN, remainingMs()) <= 0)
                return -1;
            // A large read goes straight to the caller.
            m_refilled = true;
            if (size >= sizeof m_buffer)
                return count(receive(ptr, size));
            const ssize_t n = receive(m_buffer, sizeof m_buffer);
            if (n <= 0)
                return n;
            // A request's first bytes start the buffer: it can be read again.
            m_refilled = m_bytes > 0 || !m_inHeaders;
            m_requestPos = m_refilled ? m_requestPos : 0;
            m_pos = 0;
            m_len = size_t(n);
        }
        const size_t n = std::min(size, m_len - m_pos);
        std::memcpy(ptr, m_buffer + m_pos, n);
        m_pos += n;
        return count(ssize_t(n));
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        for (;;) {
            const ssize_t n = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0)
                m_written += size_t(n);
            return n;
        }
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { address(false, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { address(true, ip, port); }
    socket_t socket() const override { return m_sock; }

private:
    int remainingMs() const
    {
        const auto allowed = std::chrono::milliseconds(kArrivalMs + qint64(m_bytes / kBytesPerMs));
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(allowed - (Clock::now() - m_start)).count());
    }
    ssize_t receive(char *to, size_t size)
    {
        for (;;) {
            const ssize_t n = ::recv(m_sock, to, size, 0);
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }
    ssize_t count(ssize_t n)
    {
        if (n > 0)
            m_bytes += size_t(n);
        return n;
    }
    void address(bool local, std::string &ip, int &port) const
    {
        sockaddr_storage addr {};
        socklen_t len = sizeof addr;
        const int r = local ? ::getsockname(m_sock, reinterpret_cast<sockaddr *>(&addr), &len)
                            : ::getpeername(m_sock, reinterpret_cast<sockaddr *>(&addr), &len);
        if (r != 0)
            return;
        char text[INET6_ADDRSTRLEN] = {};
        if (addr.ss_family == AF_INET6) {
            const auto *a6 = reinterpret_cast<const sockaddr_in6 *>(&addr);
            ::inet_ntop(AF_INET6, &a6->sin6_addr, text, sizeof text);
            port = ntohs(a6->sin6_port);
        } else {
            const auto *a4 = reinterpret_cast<const sockaddr_in *>(&addr);
            ::inet_ntop(AF_INET, &a4->sin_addr, text, sizeof text);
            port = ntohs(a4->sin_port);
        }
        ip = text;
    }

    int m_sock;
    int m_writeMs;
    Clock::time_point m_start = Clock::now();
    size_t m_bytes = 0;
    bool m_inHeaders = true;
    size_t m_written = 0;
    char m_buffer[64 * 1024];
    size_t m_pos = 0, m_len = 0;
    // Where the current request starts in the buffer, and whether the
    // buffer has been filled again since.
    size_t m_requestPos = 0;
    bool m_refilled = false;
};

// Memory held back for a request that found none: given up for it, and the
// request read again. A request needs far less; an agent whose memory ran
// out still answers, and the exitKanoro of the program that ends stops it.
const size_t kReserveBytes = 4 << 20;
std::atomic<void *> g_reserve { nullptr };

void takeReserve()
{
    if (!g_reserve.load()) {
        void *taken = std::malloc(kReserveBytes);
        void *none = nullptr;
        if (taken && !g_reserve.compare_exchange_strong(none, taken))
            std::free(taken);
    }
}

// True where there was a reserve to give up.
bool giveUpReserve()
{
    void *held = g_reserve.exchange(nullptr);
    std::free(held);
    return held != nullptr;
}

thread_local ConnectionStream *t_stream = nullptr;
thread_local bool t_close = false;
thread_local bool t_bodyUnread = false;
// Whether this thread's request was admitted and is not handled yet.
thread_local bool t_admitted = false;
// Whether this thread's request reached its command.
thread_local bool t_commandBegun = false;

// Waits for a request: true once bytes are there. A new connection waits for
// its first (its client connected to send it); one that has been answered
// waits for its next until its idle time is up or the stop begins. A
// request that reaches it then is never read, as one that meets the end of
// the idle time: the client sends it again on a new connection, where it is
// told that the agent stops (Qt's network access does so by itself).
bool awaitRequest(int sock, bool next, int ms)
{
    StopState &state = stopState();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        ++state.waiting;
    }
    state.changed.notify_all();
    pollfd p[2] = { { sock, POLLIN, 0 }, { state.wake, POLLIN, 0 } };
    int r;
    do
        r = ::poll(p, next ? 2 : 1, std::max(ms, 0));
    while (r < 0 && errno == EINTR);
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        --state.waiting;
    }
    if (next && (p[1].revents & POLLIN))
        return false;
    return r > 0 && (p[0].revents & (POLLIN | POLLHUP | POLLERR));
}

// Reads and drops what the client still sends, so that a refusal sent before
// its body was read arrives instead of a reset: as long as the client sends
// as fast as a body must arrive, up to the largest body. A client that
// sends its whole body before it reads (a busy machine slows a 64 MiB
// upload to seconds) then finds its answer.
void drain(int sock)
{
    ::shutdown(sock, SHUT_WR);
    const auto start = Clock::now();
    size_t drained = 0;
    char buffer[64 * 1024];
    while (drained <= kMaxBody) {
        const auto allowed = std::chrono::milliseconds(kDrainMs + qint64(drained / kBytesPerMs));
        const int ms
            = int(std::chrono::duration_cast<std::chrono::milliseconds>(start + allowed - Clock::now()).count());
        if (ms <= 0 || waitFor(sock, POLLIN, ms) <= 0)
            return;
        const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EINTR))
            return;
        if (n > 0)
            drained += size_t(n);
    }
}

// A request whose reading, command or answer failed by an exception (memory
// ran out, say). Where its command had not begun and nothing of its answer
// was written, it is told that nothing was done; otherwise the connection
// closes without more, as after a crash: nothing here could tell what was
// done. Needs no memory.
void answerFailure(ConnectionStream &stream, bool memory, const char *what)
{
    const bool untouched = !t_commandBegun && stream.written() == 0;
    try {
        qWarning() << "request failed:" << what << (untouched ? "- answered that nothing was done" : "- closed");
    } catch (...) {
    }
    if (!untouched)
        return;
    const std::string &answer = memory ? kShortOfMemoryAnswer : kFailedAnswer;
    size_t sent = 0;
    while (sent < answer.size()) {
        const ssize_t n = stream.write(answer.data() + sent, answer.size() - sent);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
    t_bodyUnread = true;
}

} // namespace

HostCheck::HostCheck(const QString &listen, const QStringList &names, int port)
    : m_port(port)
{
    QStringList hosts = names;
    if (listen.isEmpty())
        hosts << QStringLiteral("localhost") << QStringLiteral("127.0.0.1") << QStringLiteral("::1");
    else
        hosts << listen;
    for (const QString &h : hosts) {
        // An IPv6 address is written in brackets in a Host header.
        const bool v6 = h.contains(QLatin1Char(':')) && !h.startsWith(QLatin1Char('['));
        const QString name = v6 ? QLatin1Char('[') + h + QLatin1Char(']') : h;
        m_allowed.push_back(lower(name.toStdString()) + ':' + std::to_string(port));
    }
}

bool HostCheck::allows(const std::string &host) const
{
    std::string h = lower(trimmed(host));
    if (m_port == 80 && h.find(':') == std::string::npos && h.find(']') == std::string::npos)
        h += ":80";
    return std::find(m_allowed.begin(), m_allowed.end(), h) != m_allowed.end();
}

const char *refusalOf(const httplib::Request &req, const HostCheck &hosts, const std::string &key, bool *forbidden)
{
    *forbidden = true;
    if (req.get_header_value_count("Host") != 1 || !hosts.allows(req.get_header_value("Host")))
        return "Host is not this agent";
    if (key.empty() || req.get_header_value_count(kKeyHeader) != 1
        || !sameKey(trimmed(req.get_header_value(kKeyHeader)), key))
        return "no key or another key";
    // Browsers name the page that makes a request; our own client never does.
    if (req.has_header("Origin"))
        return "request from a web page";
    if (lower(trimmed(req.get_header_value("Sec-Fetch-Site"))) == "cross-site")
        return "cross-site request";
    *forbidden = false;
    if (req.method != "POST")
        return nullptr; // answered as no command of ours
    // A page can send text/plain and a few other types without asking first;
    // it must ask before sending JSON, and we never say yes.
    const std::string type = req.get_header_value("Content-Type");
    if (req.get_header_value_count("Content-Type") != 1
        || lower(trimmed(type.substr(0, type.find(';')))) != "application/json")
        return "body is not application/json";
    const size_t lengths = req.get_header_value_count("Content-Length");
    const bool chunked = req.has_header("Transfer-Encoding");
    if (chunked
        && (lengths > 0 || req.get_header_value_count("Transfer-Encoding") != 1
            || lower(trimmed(req.get_header_value("Transfer-Encoding"))) != "chunked"))
        return "unusable Transfer-Encoding";
    if (lengths > 1)
        return "more than one Content-Length";
    if (lengths == 1) {
        const std::string length = trimmed(req.get_header_value("Content-Length"));
        if (length.empty() || length.size() > 12 || length.find_first_not_of("0123456789") != std::string::npos)
            return "bad Content-Length";
        if (std::stoull(length) > kMaxBody)
            return "body too large";
    }
    return nullptr;
}

bool BodyBudget::take(size_t size, std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wait counts from the last room given back: bodies queued behind
    // others that are being handled, however slowly the machine runs them,
    // are not refused; only a queue that stands still is.
    while (m_free < size) {
        const quint64 gives = m_gives;
        if (!m_freed.wait_for(lock, wait, [&] { return m_free >= size || m_gives != gives; }))
            return false;
    }
    m_free -= size;
    return true;
}

void BodyBudget::give(size_t size)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free += size;
        ++m_gives;
    }
    m_freed.notify_all();
}

AgentServer::AgentServer()
{
    takeReserve();
    new_task_queue = [] { return new WorkerPool; };
    // Left to the connection loop, which knows what of the request was done
    // and written; the library's own answer would tell a failure as another.
    set_exception_handler(
        [](const httplib::Request &, httplib::Response &, std::exception_ptr e) { std::rethrow_exception(e); });
}

void AgentServer::queueConnections()
{
    // Beyond the connections queued, the system drops a client's call, which
    // calls again a second or more later: a program that opens a page asks
    // several things at once, while a busy machine takes them slowly.
    const socket_t listener = svr_sock_;
    if (listener != INVALID_SOCKET)
        ::listen(listener, SOMAXCONN);
}

bool AgentServer::prepareThread()
{
    // Qt makes what it keeps for a thread at the thread's first log line.
    // Made there when memory has run out, Qt's cleanup of the failure reads
    // a null pointer and ends the process, where the line would only be
    // lost: made here, as the thread starts.
    try {
        return QThread::currentThread() != nullptr;
    } catch (const std::exception &) {
        return false;
    }
}

void AgentServer::commandBegins()
{
    t_commandBegun = true;
}

void AgentServer::closeAfterAnswer(bool bodyUnread)
{
    t_close = true;
    t_bodyUnread = t_bodyUnread || bodyUnread;
}

void AgentServer::headersRead()
{
    if (t_stream)
        t_stream->headersRead();
}

void AgentServer::restartClock()
{
    if (t_stream)
        t_stream->restartClock();
}

bool AgentServer::admit()
{
    StopState &state = stopState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.stopping)
        return false;
    if (!t_admitted) {
        t_admitted = true;
        ++state.admitted;
    }
    return true;
}

void AgentServer::handled()
{
    if (!t_admitted)
        return;
    t_admitted = false;
    StopState &state = stopState();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        --state.admitted;
    }
    state.changed.notify_all();
}

int AgentServer::beginStop()
{
    StopState &state = stopState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!std::exchange(state.stopping, true)) {
        const uint64_t one = 1;
        (void)!::write(state.wake, &one, sizeof one);
    }
    return state.admitted;
}

bool AgentServer::stopping()
{
    StopState &state = stopState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.stopping;
}

int AgentServer::waitUntilHandled(Clock::time_point until)
{
    StopState &state = stopState();
    std::unique_lock<std::mutex> lock(state.mutex);
    state.changed.wait_until(lock, until, [&state] { return state.admitted == 0; });
    return state.admitted;
}

void AgentServer::waitForAnswers(Clock::time_point until)
{
    StopState &state = stopState();
    std::unique_lock<std::mutex> lock(state.mutex);
    state.changed.wait_until(lock, until, [&state] { return state.connections - state.waiting - state.admitted <= 0; });
}

std::chrono::milliseconds AgentServer::answerBound()
{
    return std::chrono::seconds(CPPHTTPLIB_WRITE_TIMEOUT_SECOND) + std::chrono::milliseconds(kDrainMs);
}

int AgentServer::letGo(Clock::time_point until)
{
    StopState &state = stopState();
    std::unique_lock<std::mutex> lock(state.mutex);
    state.changed.wait_until(lock, until, [&state] { return state.connections - state.admitted <= 0; });
    return state.connections - state.admitted;
}

void AgentServer::stopListening(Clock::time_point until)
{
    // The listening thread takes them as they come; for a listening socket
    // the system counts those waiting in tcpi_unacked. Bounded all the same,
    // should clients go on connecting.
    const socket_t listener = svr_sock_;
    const auto end = std::min(until, Clock::now() + std::chrono::milliseconds(kArrivalMs));
    while (listener != INVALID_SOCKET && Clock::now() < end) {
        tcp_info info {};
        socklen_t size = sizeof info;
        if (::getsockopt(listener, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 || info.tcpi_unacked == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop();
}

bool AgentServer::process_and_close_socket(socket_t sock)
{
    StopState &state = stopState();
    ConnectionStream stream(sock, write_timeout_sec_);
    t_stream = &stream;
    size_t left = keep_alive_max_count_;
    bool ok = true;
    bool served = false;
    // An idle kept-alive connection waits this long for its next request.
    const int idleMs = int(keep_alive_timeout_sec_ * 1000);
    while (ok && left-- > 0) {
        // While the agent stops, a request that comes on a new connection
        // is refused, which tells the client why.
        if (stream.bufferEmpty() && !awaitRequest(sock, served, idleMs))
            break;
        stream.startRequest();
        t_close = t_bodyUnread = t_commandBegun = false;
        bool closed = false;
        try {
            try {
                ok = process_request(stream, left == 0, closed, nullptr);
            } catch (const std::bad_alloc &) {
                // Nothing of it done: once more, with the reserve.
                if (t_commandBegun || !stream.rewind() || !giveUpReserve())
                    throw;
                t_close = t_bodyUnread = false;
                ok = process_request(stream, left == 0, closed, nullptr);
            }
        } catch (const std::bad_alloc &) {
            answerFailure(stream, true, "out of memory");
            ok = false;
        } catch (const std::exception &e) {
            answerFailure(stream, false, e.what());
            ok = false;
        } catch (...) {
            answerFailure(stream, false, "unknown exception");
            ok = false;
        }
        served = true;
        // Whatever way the request ended (an error answer, a broken line).
        handled();
        takeReserve();
        if (closed || t_close)
            break;
    }
    if (t_bodyUnread)
        drain(sock);
    t_stream = nullptr;
    t_close = t_bodyUnread = t_commandBegun = false;
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        --state.connections;
    }
    state.changed.notify_all();
    return ok;
}

} // namespace agent
