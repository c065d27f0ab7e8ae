#pragma once

#include <QString>
#include <functional>
#include <sys/types.h>
#include <thread>

class AgentProcess;

// Another Kanoro's data service stopped in its open of a database (SIGSTOP),
// as a busy or suspended machine holds it: it is started on the file, asked
// for the owner list, which opens it, and stopped once the open has come as
// far as a test needs. It goes on at goOn(), at the latest when this ends.
class HeldOpen {
public:
    explicit HeldOpen(AgentProcess &agent)
        : m_agent(agent)
    {
    }
    ~HeldOpen() { goOn(); }
    HeldOpen(const HeldOpen &) = delete;
    HeldOpen &operator=(const HeldOpen &) = delete;

    // False when the agent did not start, or underWay (given the agent's
    // process id) did not hold within a minute.
    bool hold(const QString &databaseFile, const std::function<bool(pid_t)> &underWay);
    // Lets the agent go on, and waits for the answer to what it was asked.
    void goOn();

private:
    AgentProcess &m_agent;
    std::thread m_asks;
    pid_t m_pid = 0;
    bool m_stopped = false;
};
