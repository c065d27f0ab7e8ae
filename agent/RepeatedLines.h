#pragma once

#include <chrono>
#include <mutex>

namespace agent {

// What happens again and again, as often as something outside the agent
// makes it happen (a journal put back beside the file each time it is moved
// aside), is told in full the first time and then once a while: the lines of
// the times between are held back, and the next time told first says how
// many went untold. A time is one handling on one thread (a QuietEnd's
// scope): the first happens() in it decides for all its lines.
class RepeatedLines {
public:
    // what: the thing, as the line of the count names it.
    RepeatedLines(const char *what, std::chrono::milliseconds every);
    RepeatedLines(const RepeatedLines &) = delete;
    RepeatedLines &operator=(const RepeatedLines &) = delete;

    // It happens, on this thread.
    void happens() noexcept;

private:
    const char *m_what;
    const std::chrono::milliseconds m_every;
    std::mutex m_mutex;
    bool m_told = false;
    std::chrono::steady_clock::time_point m_lastTold;
    long m_untold = 0; // since m_lastTold
};

// The end of a handling on this thread: where it leaves, its lines are
// written again, and the next happens() begins another time.
class QuietEnd {
public:
    QuietEnd() = default;
    ~QuietEnd();
    QuietEnd(const QuietEnd &) = delete;
    QuietEnd &operator=(const QuietEnd &) = delete;
};

// For the log's writer: this thread's lines are held back now.
bool linesHeldBack() noexcept;

} // namespace agent
