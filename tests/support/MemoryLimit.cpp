/*
 * Reads a process's memory figures from /proc and caps its address space from outside with
 * prlimit(), measured from what it holds at that moment.
 */
#include "MemoryLimit.h"

#include <QFile>
#include <QList>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define KANORO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KANORO_ADDRESS_SANITIZER 1
#endif
#endif

qint64 memoryFigureOf(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line "VmSize:   200000 kB" gives 200000.
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

bool limitMemoryOf(qint64 pid, qint64 headroom)
{
    const qint64 heldKiB = memoryFigureOf(pid, "VmSize");
    if (heldKiB <= 0)
        return false;
    // The figure is in KiB, the headroom in bytes: 200000 and 1048576 make 205848576. Soft and
    // hard limit are equal, so an unprivileged process cannot raise it again.
    const rlim_t bytes = rlim_t(heldKiB * 1024 + headroom);
    const struct rlimit limit {
        bytes, bytes
    };
    return ::prlimit(pid_t(pid), RLIMIT_AS, &limit, nullptr) == 0;
}

const char *memoryLimitUnavailable()
{
#ifdef KANORO_ADDRESS_SANITIZER
    return "the agent runs under AddressSanitizer, whose allocator takes address space beyond any limit set here "
           "and ends the process when refused it";
#else
    return nullptr;
#endif
}
