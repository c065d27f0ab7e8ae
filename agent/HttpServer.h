#pragma once

// The HTTP side of the agent: who may send commands, how long a request may
// take to arrive, and how many bytes of request bodies are held at once.
#include "Limits.h"

#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <httplib.h>
#include <mutex>
#include <string>
#include <vector>

namespace agent {

// The Host header values a request may carry. A page in a browser can make
// the browser send requests here, and with a name of its own that resolves to
// this machine (DNS rebinding) it could even read the answers: only the names
// the agent is reached by are accepted.
class HostCheck {
public:
    // listen empty: the loopback names and addresses. Otherwise that address
    // and the names the operator added.
    HostCheck(const QString &listen, const QStringList &names, int port);
    bool allows(const std::string &host) const;

private:
    std::vector<std::string> m_allowed; // lower case, "name:port"
    int m_port;
};

// The header that carries the key written beside the database. Only the
// program of a user who may read that file knows it, so another account on
// this machine cannot use the agent, nor another user's program take it for
// its own.
const char kKeyHeader[] = "X-Kanoro-Key";

// The type of every answer. With the charset named the library does not gzip
// replies: compressing tens of megabytes for a loopback peer only costs time
// on both ends.
const char kContentType[] = "application/json; charset=utf-8";

// Why a request is refused before its body is read: null when it may go on.
// *forbidden tells a request from someone who may not send commands at all.
// key: what kKeyHeader must carry (an empty key lets nothing through).
const char *refusalOf(const httplib::Request &req, const HostCheck &hosts, const std::string &key, bool *forbidden);

// Bytes of request bodies held in memory at once, over all connections.
// Bodies are parsed before the command lock, so without a bound many large
// requests at once take memory without limit; beyond the bound they wait.
class BodyBudget {
public:
    explicit BodyBudget(size_t total)
        : m_free(total)
    {
    }
    // Takes size bytes once they are free; false when no room at all was
    // given back for `wait` meanwhile.
    bool take(size_t size, std::chrono::milliseconds wait);
    void give(size_t size);

    // The bytes one request holds, given back when it ends.
    class Hold {
    public:
        explicit Hold(BodyBudget &budget)
            : m_budget(budget)
        {
        }
        ~Hold()
        {
            if (m_held)
                m_budget.give(m_held);
        }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        // Holds total bytes in all; false when the room did not come (take).
        bool growTo(size_t total, std::chrono::milliseconds wait)
        {
            if (total <= m_held)
                return true;
            if (!m_budget.take(total - m_held, wait))
                return false;
            m_held = total;
            return true;
        }

    private:
        BodyBudget &m_budget;
        size_t m_held = 0;
    };

private:
    std::mutex m_mutex;
    std::condition_variable m_freed;
    size_t m_free;
    // How often room was given back.
    quint64 m_gives = 0;
};

// httplib's server with our own connection loop: every request must arrive
// (headers and body) within a time that grows only with the bytes received,
// so clients that send slowly cannot hold the workers; workers are added
// while all are busy, up to a bound.
class AgentServer : public httplib::Server {
public:
    AgentServer();

    // For the request being handled on this thread:
    // the connection closes after the answer; bodyUnread: the client may
    // still be sending a body we did not read, which is drained briefly so
    // that the client sees the answer rather than a reset.
    static void closeAfterAnswer(bool bodyUnread);
    // The headers are in: from now on only the body counts.
    static void headersRead();
    // Starts the arrival time again (after waiting for room for the body).
    static void restartClock();

    // Once bound: the system keeps as many connections as it allows for us
    // until they are taken, not the library's five.
    void queueConnections();

    // Readies the calling thread for log lines while memory lasts; false
    // where it has run out. Every thread of the agent calls it first.
    static bool prepareThread();

    // The request on this thread reaches its command: from here on, a
    // failure cannot tell the client that nothing of it was done.
    static void commandBegins();

    // The stop, for every server at once. A request is admitted once its
    // headers are in and it may go on; from the stop's beginning none is, and
    // the ones admitted before are handled and answered in full. Until the
    // agent exits, the listening socket takes new connections, so that every
    // request that comes is answered that the agent stops; a kept-alive
    // connection that waits for its next request closes as the stop begins,
    // as at the end of its idle time, and its client sends again on a new one.
    // False once the stop has begun.
    static bool admit();
    // The request admitted on this thread is handled (its answer may still
    // be going out); nothing where none was admitted.
    static void handled();
    // No request is admitted from now on, and the kept-alive connections
    // waiting for their next close. Returns how many admitted requests are
    // not yet handled.
    static int beginStop();
    static bool stopping();
    // Waits until every admitted request is handled, at most until `until`;
    // the number still under way then.
    static int waitUntilHandled(std::chrono::steady_clock::time_point until);
    // Waits until no answer is being read or written any more, at most until
    // `until`: every connection open waits for a request, or holds one still
    // under way.
    static void waitForAnswers(std::chrono::steady_clock::time_point until);
    // How long an answer may take to go out: the socket's write time-out and
    // a refusal's drain. A client that does not take its answer does not keep
    // the agent longer.
    static std::chrono::milliseconds answerBound();
    // Stops listening, once the connections the system has already taken for
    // us are ours: their clients may have sent a request, which is answered
    // (the agent stops) rather than reset. New connections are refused. At
    // the latest at `until`, should clients go on connecting.
    void stopListening(std::chrono::steady_clock::time_point until);
    // The end of the stop: waits until every connection has closed (one
    // whose request has come is answered first), at most until `until`,
    // requests still under way aside; the number of the others still open
    // then.
    static int letGo(std::chrono::steady_clock::time_point until);

private:
    bool process_and_close_socket(socket_t sock) override;
};

} // namespace agent
