#pragma once

#include <QtGlobal>
#include <signal.h>
#include <sys/resource.h>

// A full disk for this process: from set() on, no file it writes (on any of
// its threads) grows past the given size, as on a file system that has filled
// up. Writes past it fail with EFBIG; SIGXFSZ, which would end the process
// instead, is ignored meanwhile. lift(), or the object's end, takes it away.
class FileSizeLimit {
public:
    FileSizeLimit() = default;
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool set(qint64 bytes);
    void lift();
    bool isSet() const { return m_set; }

private:
    bool m_set = false;
    struct rlimit m_before { };
    struct sigaction m_signalBefore { };
};
