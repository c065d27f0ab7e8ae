#pragma once

#include "Database.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace agent {

// Answers one JSON command at a time against the database. Thread-safe: the
// HTTP workers call handle() concurrently and commands are serialised here.
class Agent {
public:
    // The database it creates and its journal get the modes the place
    // gives them (fileModesOf). busyWaitMs: how long a write waits while
    // another program has the database open.
    explicit Agent(const QString &dbPath, int busyWaitMs = kDefaultBusyWaitMs);
    static constexpr int kDefaultBusyWaitMs = 5000;
    // The agent's log file (Database::setLogFile).
    void setLogFile(const QString &path) { m_db.setLogFile(path); }

    // The whole reply body for a request body. commandBegins is called once
    // the request is read and its command may act: before, nothing was done
    // for it (a request that failed there may be read again).
    std::string handle(const std::string &body, void (*commandBegins)() = nullptr);
    // A reply that carries nothing but a code.
    static std::string codeOnly(const char *code);
    // The code of a request that came while the agent stops: it was not
    // read, and nothing of the database was touched for it. Sent again, it
    // reaches the next agent started.
    static constexpr char kStopping[] = "db005";

    // Set once "exitKanoro" has been answered. It is answered at once, also
    // while another command runs: the stop that follows waits for that one.
    bool exitRequested() const { return m_exitRequested; }
    // Waits for the command in progress, at most `wait`, then closes the
    // database for good; false when that command did not end meanwhile (the
    // database is then left to it).
    bool shutdown(std::chrono::milliseconds wait);
    // The stop waits no longer: a command still waiting for its turn answers
    // kStopping, nothing of it done, and so does any later one.
    void giveUpWaiting() { m_givenUp = true; }

    QString dbPath() const { return m_dbPath; }

    // Room for a large request or reply text. A download or a long logbook is
    // tens of megabytes, and fresh memory of that size is faulted in page by
    // page at more cost than writing it: such buffers are handed back after
    // use and kept for the next request.
    // expected: the size needed, or kLargestBuffer when it is not known yet.
    std::string takeBuffer(size_t expected);
    void recycle(std::string &&buffer);
    static constexpr size_t kLargestBuffer = size_t(-1);
    // Smaller buffers are left to the allocator.
    static constexpr size_t kPooledMinimum = size_t(1) << 20;

private:
    // The db001 answer for a database that could not be opened, with why.
    std::string openFailureReply() const;

    QString m_dbPath;
    // Taken by one command at a time; waited for in steps, so that a waiting
    // command sees when the stop gives up.
    std::timed_mutex m_mutex;
    std::atomic<bool> m_givenUp { false };
    Database m_db;
    bool m_closed = false;
    std::atomic<bool> m_exitRequested { false };
    // The database file was found removed or replaced: no write is served.
    bool m_lostFile = false;
    std::mutex m_poolMutex;
    std::vector<std::string> m_pool;
};

// Creates the base database file (schema only) and closes it cleanly.
bool makeBaseDatabase(const QString &path);

} // namespace agent
