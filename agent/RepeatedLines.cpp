/*
 * Limits how often a recurring event is logged: the first happens() on a thread sets a thread-wide
 * mark, whichever object it is called on, linesHeldBack() reads it, and QuietEnd's destructor
 * clears it.
 */
#include "RepeatedLines.h"

#include <QDebug>

namespace agent {

namespace {

enum class Time { None, Told, HeldBack };
thread_local Time t_time = Time::None;

} // namespace

RepeatedLines::RepeatedLines(const char *what, std::chrono::milliseconds every)
    : m_what(what)
    , m_every(every)
{
}

void RepeatedLines::happens() noexcept
{
    if (t_time != Time::None)
        return;
    long untold = 0;
    std::chrono::steady_clock::duration since {};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        if (m_told && now - m_lastTold < m_every) {
            ++m_untold;
            t_time = Time::HeldBack;
            return;
        }
        // The first time, m_lastTold is still the clock's epoch and this span means nothing, but
        // untold is then 0 and it is not printed.
        since = now - m_lastTold;
        m_told = true;
        m_lastTold = now;
        untold = m_untold;
        m_untold = 0;
    }
    // m_mutex is released by now, so other threads don't wait on it while the line is written.
    t_time = Time::Told;
    if (untold == 0)
        return;
    try {
        qWarning().nospace() << m_what << ": " << untold << (untold == 1 ? " more time" : " more times")
                             << " in the last " << std::chrono::duration_cast<std::chrono::seconds>(since).count()
                             << " s, not told line by line";
    } catch (...) {
    }
}

QuietEnd::~QuietEnd()
{
    t_time = Time::None;
}

bool linesHeldBack() noexcept
{
    return t_time == Time::HeldBack;
}

} // namespace agent
