#include "LogCheck.h"

#include "DatabaseImage.h"
#include "EarlierLogs.h"
#include "JournalRules.h"
#include "platform/sidefiles/SideFiles.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace agent {

namespace {

// Judged in memory: a file past a gigabyte is no clinic's, and is left to
// SQLite.
const off_t kLargestJudged = off_t(1) << 30;
const int kLogHeaderBytes = 32;

struct Bytes {
    bool read = false;
    int error = 0; // errno when it could not be read
    QByteArray data;
};

Bytes readAll(int fd)
{
    Bytes bytes;
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kLargestJudged) {
        bytes.error = errno ? errno : EINVAL;
        if (S_ISREG(info.st_mode) && info.st_size > kLargestJudged)
            bytes.error = EFBIG;
        return bytes;
    }
    bytes.data.resize(int(info.st_size));
    qint64 at = 0;
    while (at < bytes.data.size()) {
        const ssize_t got = ::pread(fd, bytes.data.data() + at, size_t(bytes.data.size() - at), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            bytes.error = errno;
            return bytes;
        }
        if (got == 0)
            break;
        at += got;
    }
    bytes.data.truncate(int(at));
    bytes.read = true;
    return bytes;
}

// A side file (journal, log) read whole through a descriptor of its own: it
// is another file than the database, so closing it keeps the fence.
Bytes readSideFile(const QString &path)
{
    Bytes bytes;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        bytes.error = errno;
        return bytes;
    }
    bytes = readAll(fd);
    ::close(fd);
    return bytes;
}

// ---- SQLite's lock bytes ----

// SQLite locks bytes from 1 GiB on: the pending byte, the reserved byte, then
// the shared range.
const off_t kLockBytesStart = 0x40000000;
const off_t kLockBytesLength = 512;

// SQLite's exclusive lock, taken on the database through one descriptor and
// held until it is destroyed: every other connection waits (busy) meanwhile,
// and none can meet a hot journal and play it. The file is read through the
// same descriptor. An account that may only read the file can only keep
// writers out.
class Fence {
public:
    Fence(const QString &dbPath, int waitMs)
    {
        const QByteArray path = QFile::encodeName(dbPath);
        m_fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        const bool writable = m_fd >= 0;
        if (m_fd < 0)
            m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return;
        struct flock lock { };
        lock.l_type = writable ? F_WRLCK : F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = kLockBytesStart;
        lock.l_len = kLockBytesLength;
        // Another connection's read or write lasts moments; an earlier
        // version's connection in WAL mode holds its lock all along.
        QElapsedTimer waited;
        waited.start();
        while (!(m_held = ::fcntl(m_fd, F_SETLK, &lock) == 0) && (errno == EACCES || errno == EAGAIN)
            && waited.elapsed() < waitMs)
            QThread::msleep(10);
    }
    ~Fence()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fence(const Fence &) = delete;
    Fence &operator=(const Fence &) = delete;

    bool held() const { return m_held; }
    Bytes readFile() const { return readAll(m_fd); }

private:
    int m_fd = -1;
    bool m_held = false;
};

// ---- moving aside ----

// Renames without replacing anything there: a log set aside earlier is never
// overwritten. Adds "-2", "-3"... to the name while it is taken.
QString moveAsideUnder(const QString &from, const QString &name, int *error)
{
    const QByteArray source = QFile::encodeName(from);
    for (int n = 1; n < 1000; ++n) {
        const QString target = n == 1 ? name : name + QStringLiteral("-%1").arg(n);
        const QByteArray path = QFile::encodeName(target);
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno == EEXIST)
            continue;
        // A file system without the flag: look first, then rename.
        if (errno == EINVAL && !QFile::exists(target) && ::rename(source.constData(), path.constData()) == 0)
            return target;
        *error = errno;
        return QString();
    }
    *error = EEXIST;
    return QString();
}

LogSettling moveAside(const QString &log, const QString &why)
{
    LogSettling settling;
    settling.log = log;
    settling.movedTo = moveAsideUnder(log, SideFiles::setAsideName(log, QDateTime::currentDateTime()), &settling.error);
    if (settling.movedTo.isEmpty()) {
        settling.verdict = LogVerdict::Stuck;
        qWarning().noquote() << "cannot set aside" << log << "-" << std::strerror(settling.error)
                             << "- it was not written for this file:" << why;
        return settling;
    }
    settling.verdict = LogVerdict::SetAside;
    qWarning().noquote() << "set aside as" << settling.movedTo << "- it was not written for this file:" << why;
    return settling;
}

// A side file that cannot be judged: it cannot be read, or (judging) the
// copies SQLite plays cannot be made.
LogSettling unreadable(const QString &log, int error, bool judging = false)
{
    LogSettling settling;
    settling.verdict = LogVerdict::Unreadable;
    settling.log = log;
    settling.error = error;
    qWarning() << "beside the database lies" << log
               << (judging ? "which cannot be judged, its copies not made:" : "which cannot be read:")
               << std::strerror(error) << "- the database is not opened";
    return settling;
}

// A journal or log judged not the file's: moved aside, unless the file alone
// fails SQLite's quick check, which leaves both as they are for the open to
// tell.
LogSettling notTheFilesOwn(const QString &log, const QByteArray &file, const QString &why)
{
    if (!Image(file).passesQuickCheck()) {
        LogSettling settling;
        settling.verdict = LogVerdict::Damaged;
        settling.log = log;
        qWarning().noquote() << "beside a database that fails the quick check lies" << log
                             << "not written for it (" + why + ") - neither is written";
        return settling;
    }
    return moveAside(log, why);
}

bool mayWrite(const QString &path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

LogSettling settleJournal(const QString &dbPath, const QString &journalPath, const QByteArray &file)
{
    LogSettling kept;
    kept.log = journalPath;
    const Bytes journal = readSideFile(journalPath);
    if (!journal.read)
        return journal.error == EFBIG ? kept : unreadable(journalPath, journal.error);
    if (journal.data.isEmpty())
        return kept;
    // Not hot: SQLite does not play it (the open empties it).
    if (journal.data.at(0) == 0)
        return kept;
    // SQLite deletes a journal beside an empty file, unplayed.
    if (file.isEmpty())
        return kept;
    const PlayedCopy played = playedCopy(file, journal.data, SideFile::Journal);
    if (!played.made)
        return unreadable(journalPath, played.error, true);
    const QString notOwn = journalNotOwnBecause(file, played.file);
    if (!notOwn.isEmpty())
        return notTheFilesOwn(journalPath, file, notOwn);
    // SQLite plays it back at the open, which writes the file and the journal
    // (also where it changes nothing).
    for (const QString &part : { journalPath, dbPath }) {
        if (!mayWrite(part)) {
            kept.verdict = LogVerdict::NotWritable;
            kept.error = errno;
            kept.log = part;
            qWarning() << "the journal" << journalPath << "of a write that was cut off cannot be played back:" << part
                       << std::strerror(kept.error) << "- the database is not opened";
            return kept;
        }
    }
    if (played.file != file)
        qWarning() << "a write that was cut off is undone from its journal" << journalPath;
    return kept;
}

LogSettling settleLog(const QString &logPath, const QByteArray &file)
{
    LogSettling kept;
    kept.log = logPath;
    const Bytes log = readSideFile(logPath);
    if (!log.read)
        return log.error == EFBIG ? kept : unreadable(logPath, log.error);
    if (log.data.size() < kLogHeaderBytes)
        return kept;
    // SQLite removes a log beside an empty file, which holds no record of it:
    // kept aside instead.
    if (file.isEmpty())
        return log.data.size() > kLogHeaderBytes ? moveAside(logPath, QStringLiteral("the file is empty")) : kept;
    const PlayedCopy view = playedCopy(file, log.data, SideFile::Log);
    if (!view.made)
        return unreadable(logPath, view.error, true);
    const QString notOwn = logNotOwnBecause(file, view.file);
    return notOwn.isEmpty() ? kept : notTheFilesOwn(logPath, file, notOwn);
}

bool isPresent(const QString &path, qint64 smallest)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && info.st_size >= smallest;
}

} // namespace

LogSettling settleLogs(const QString &dbPath, int waitMs)
{
    LogSettling kept;
    const QString journal = SideFiles::journalOf(dbPath);
    const QString log = SideFiles::walOf(dbPath);
    const bool hasJournal = isPresent(journal, 1);
    const bool hasLog = isPresent(log, kLogHeaderBytes);
    if (!hasJournal && !hasLog)
        return kept;
    const Fence fence(dbPath, waitMs);
    if (!fence.held()) {
        qDebug() << "another connection keeps its lock on the database; its journal and log are left to SQLite";
        return kept;
    }
    const Bytes file = fence.readFile();
    // A file this account cannot read, or one past the size judged: its open
    // tells why, or SQLite plays what lies beside it.
    if (!file.read)
        return kept;
    LogSettling settled;
    if (hasJournal) {
        settled = settleJournal(dbPath, journal, file.data);
        if (settled.verdict != LogVerdict::Kept && settled.verdict != LogVerdict::SetAside)
            return settled;
    }
    if (hasLog) {
        const LogSettling logSettled = settleLog(log, file.data);
        // The index of a log set aside goes with it; SQLite builds a new one.
        if (logSettled.verdict == LogVerdict::SetAside)
            ::unlink(QFile::encodeName(SideFiles::walIndexOf(dbPath)).constData());
        if (logSettled.verdict != LogVerdict::Kept || settled.verdict == LogVerdict::Kept)
            return logSettled;
    }
    return settled;
}

} // namespace agent
