/*
 * Sends the request from a second thread, so that this one can watch the open and stop the agent
 * in the middle of it.
 */
#include "HeldOpen.h"

#include "AgentProcess.h"

#include <QElapsedTimer>
#include <csignal>
#include <utility>

bool HeldOpen::hold(const QString &databaseFile, const std::function<bool(pid_t)> &underWay)
{
    m_agent.setOwnProcessGroup(true);
    if (!m_agent.start(databaseFile))
        return false;
    const QUrl url = m_agent.url();
    const QByteArray key = m_agent.key();
    m_asks
        = std::thread([url, key] { AgentProcess::postTo(url, R"({"ver":"1.0","cmd":"getOwnerslist"})", 300000, key); });
    m_pid = pid_t(m_agent.process()->processId());
    QElapsedTimer waited;
    waited.start();
    // Asked without pause: the open may pass the point in a moment.
    while (!m_stopped && waited.elapsed() < 60000) {
        if (underWay(m_pid))
            m_stopped = ::kill(m_pid, SIGSTOP) == 0;
    }
    return m_stopped;
}

void HeldOpen::goOn()
{
    // SIGCONT comes before join(): a stopped agent cannot answer, and the thread ends only when
    // postTo() returns.
    if (m_pid > 0)
        ::kill(std::exchange(m_pid, 0), SIGCONT);
    if (m_asks.joinable())
        m_asks.join();
}
