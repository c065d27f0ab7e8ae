/*
 * Caps the growth of files through the soft RLIMIT_FSIZE and restores what the first set() found.
 */
#include "FileSizeLimit.h"

bool FileSizeLimit::set(qint64 bytes)
{
    // Saved once only: a second set() would otherwise keep our own limit and SIG_IGN as the state
    // to restore.
    if (!m_set) {
        if (::getrlimit(RLIMIT_FSIZE, &m_before) != 0)
            return false;
        struct sigaction ignore { };
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        if (::sigaction(SIGXFSZ, &ignore, &m_signalBefore) != 0)
            return false;
    }
    struct rlimit limit = m_before;
    // Only the soft limit: it can be raised again up to the hard one.
    limit.rlim_cur = rlim_t(bytes);
    // setrlimit refuses a soft limit above the hard one.
    if (m_before.rlim_max != RLIM_INFINITY && limit.rlim_cur > m_before.rlim_max)
        limit.rlim_cur = m_before.rlim_max;
    const bool done = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!m_set && !done) {
        ::sigaction(SIGXFSZ, &m_signalBefore, nullptr);
        return false;
    }
    m_set = true;
    return done;
}

void FileSizeLimit::lift()
{
    if (!m_set)
        return;
    ::setrlimit(RLIMIT_FSIZE, &m_before);
    ::sigaction(SIGXFSZ, &m_signalBefore, nullptr);
    m_set = false;
}
