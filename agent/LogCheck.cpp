#include "LogCheck.h"

#include "DataFolder.h"
#include "DatabaseView.h"
#include "EarlierLogs.h"
#include "FileLocks.h"
#include "JournalRules.h"
#include "platform/sidefiles/SideFiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <new>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace agent {

namespace {

const qint64 kLogHeaderBytes = 32;

// A side file's size as it lies, -1 when it is not there; error: errno when
// it is there but cannot be read, ELOOP for a symbolic link (never followed,
// as SQLite never opens a journal or log through one), EINVAL for anything
// but a regular file.
qint64 sizeOfSideFile(const QString &path, int *error)
{
    *error = 0;
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *error = errno == ENOENT ? 0 : errno;
        return -1;
    }
    struct stat info { };
    const qint64 size = ::fstat(fd, &info) == 0 ? qint64(info.st_size) : -1;
    if (size >= 0 && !S_ISREG(info.st_mode))
        *error = EINVAL;
    ::close(fd);
    return *error ? -1 : size;
}

// Empties the journal judged, through a descriptor of its own: never a file
// a link leads to, nor another file put at the path since.
bool emptyJournal(const QString &path, const FileState &judged)
{
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info { };
    const bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && quint64(info.st_dev) == judged.device
        && quint64(info.st_ino) == judged.inode;
    const bool emptied = same && ::ftruncate(fd, 0) == 0;
    const int error = same ? errno : ESTALE;
    ::close(fd);
    errno = error;
    return emptied;
}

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

LogSettling unreadable(const QString &log, int error)
{
    LogSettling settling;
    settling.verdict = LogVerdict::Unreadable;
    settling.log = log;
    settling.error = error;
    qWarning() << "beside the database lies" << log << "which cannot be read:" << std::strerror(error)
               << "- the database is not opened";
    return settling;
}

LogSettling lookFailed(const QString &log, const LookFailure &failure)
{
    LogSettling settling;
    settling.verdict = LogVerdict::LookFailed;
    settling.log = log;
    settling.failure = failure;
    QString room;
    if (failure.cause == LookFailure::Cause::Space)
        room = QStringLiteral(" - it needs about %1 MB free in %2")
                   .arg((failure.needed + 999999) / 1000000)
                   .arg(failure.folder);
    qWarning().noquote() << "the look at" << log << "could not finish:" << failure.text + room
                         << "- nothing was changed, the database is not opened";
    return settling;
}

LogSettling damaged(const QString &log)
{
    LogSettling settling;
    settling.verdict = LogVerdict::Damaged;
    settling.log = log;
    return settling;
}

// A journal or log judged another file's: moved aside, unless the file alone
// fails SQLite's quick check, which leaves both as they are for the open to
// tell.
LogSettling notTheFilesOwn(int fd, const QString &dbPath, const QString &log, const QString &why)
{
    DatabaseView file(fd, dbPath, SideFile::None);
    file.open();
    switch (file.quickCheck()) {
    case CheckResult::Fails:
        qWarning().noquote() << "beside a database that fails the quick check lies" << log
                             << "not written for it (" + why + ") - neither is written";
        return damaged(log);
    case CheckResult::NotRun:
        return lookFailed(log, file.lookFailure());
    case CheckResult::Sound:
        break;
    }
    return moveAside(log, why);
}

LogSettling settleJournal(const QString &dbPath, const QString &journalPath, int fd)
{
    LogSettling kept;
    kept.log = journalPath;
    int error = 0;
    const FileState journal = stateOf(journalPath);
    if (sizeOfSideFile(journalPath, &error) <= 0)
        return error ? unreadable(journalPath, error) : kept;
    const JournalJudgement judged = judgeJournal(fd, dbPath);
    switch (judged.fate) {
    case JournalFate::Leave:
        qDebug().noquote() << "the journal" << journalPath << "is left as it is:" << judged.why;
        return kept;
    case JournalFate::Empty:
        // Emptied under the lock: no write of another connection is under
        // way in it. One this account may not write is told at the open.
        if (emptyJournal(journalPath, journal))
            qDebug().noquote() << "the journal" << journalPath << "holds nothing to undo (" + judged.why + "): emptied";
        else
            qWarning().noquote() << "the journal" << journalPath
                                 << "holds nothing to undo but cannot be emptied:" << std::strerror(errno);
        return kept;
    case JournalFate::SetAside:
        return notTheFilesOwn(fd, dbPath, journalPath, judged.why);
    case JournalFate::Damaged:
        qWarning().noquote() << "beside the database lies" << journalPath
                             << "of a write that was cut off, and the file it leaves fails SQLite's integrity check"
                             << "- the database is not opened, neither is written";
        return damaged(journalPath);
    case JournalFate::Failed:
        return lookFailed(journalPath, judged.failure);
    case JournalFate::Play:
        break;
    }
    // SQLite plays it back at the open, which writes the file and the journal.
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
    qWarning() << "the journal" << journalPath
               << "holds a write to this file that was cut off: SQLite undoes it as this agent opens the file";
    kept.toPlay = { true, judged.stampPage, JudgedPages::ofFileAndJournal(fd, judged.stampPage, journalPath),
        JudgedPages::ofPages(judged.playedPages) };
    return kept;
}

LogSettling settleLog(const QString &dbPath, const QString &logPath, int fd)
{
    LogSettling kept;
    kept.log = logPath;
    int error = 0;
    const qint64 size = sizeOfSideFile(logPath, &error);
    // SQLite never writes a log through a link: one there is no log of this
    // file, and is set aside as such, its target left as it is.
    if (error == ELOOP)
        return notTheFilesOwn(fd, dbPath, logPath, QStringLiteral("it is a symbolic link"));
    if (size <= kLogHeaderBytes)
        return error ? unreadable(logPath, error) : kept;
    // SQLite removes a log beside an empty file, which holds no record of it:
    // kept aside instead.
    struct stat file { };
    if (::fstat(fd, &file) == 0 && file.st_size == 0)
        return moveAside(logPath, QStringLiteral("the file is empty"));
    LookFailure failed;
    const QString notOwn = logNotOwnBecause(fd, dbPath, &failed);
    if (failed.failed())
        return lookFailed(logPath, failed);
    return notOwn.isEmpty() ? kept : notTheFilesOwn(fd, dbPath, logPath, notOwn);
}

// Bytes read from a descriptor at an offset: fewer at its end or on error.
QByteArray readAt(int fd, qint64 length, qint64 at)
{
    QByteArray bytes(int(length), Qt::Uninitialized);
    qint64 got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size_t(length - got), at + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    bytes.resize(int(got));
    return bytes;
}

} // namespace

QByteArray JudgedPages::ofFile(int fd, quint32 stampPage)
{
    const DiskHeader header = headerOnDisk(fd);
    QByteArray pages;
    if (header.present) {
        pages = readAt(fd, header.pageSize, 0);
        if (stampPage > 0)
            pages += readAt(fd, header.pageSize, qint64(stampPage - 1) * header.pageSize);
    }
    return ofPages(pages);
}

QByteArray JudgedPages::ofFileAndJournal(int fd, quint32 stampPage, const QString &journal)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(ofFile(fd, stampPage));
    const int journalFd
        = ::open(QFile::encodeName(journal).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    struct stat info { };
    if (journalFd >= 0 && ::fstat(journalFd, &info) == 0) {
        // Its first sector holds the header, with a number drawn anew for
        // each write.
        digest.addData(QByteArray::number(qint64(info.st_size)));
        digest.addData(readAt(journalFd, 512, 0));
    }
    if (journalFd >= 0)
        ::close(journalFd);
    return digest.result();
}

QByteArray JudgedPages::ofPages(const QByteArray &pages)
{
    return QCryptographicHash::hash(pages, QCryptographicHash::Sha256);
}

bool FileState::operator==(const FileState &other) const
{
    return present == other.present && device == other.device && inode == other.inode && size == other.size
        && changedNs == other.changedNs;
}

FileState stateOf(const QString &path)
{
    // A link as itself: what it points at is not looked at.
    FileState state;
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return state;
    state.present = true;
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.size = info.st_size;
    state.changedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return state;
}

bool mayWrite(const QString &path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

LogSettling settleLogs(const QString &dbPath, FileLocks &locks, int waitMs)
{
    LogSettling kept;
    const QString journal = SideFiles::journalOf(dbPath);
    const QString log = SideFiles::walOf(dbPath);
    if (stateOf(journal).size == 0 && stateOf(log).size <= kLogHeaderBytes && !isSymLink(log))
        return kept;
    if (!locks.takeFence(waitMs)) {
        qDebug() << "another connection keeps its lock on the database; its journal and log are left to SQLite";
        return kept;
    }
    // Other agents whose wait for this open runs out meanwhile are told
    // that a look is under way.
    locks.markLooking();
    const auto dropFence = qScopeGuard([&locks] {
        locks.unmarkLooking();
        locks.dropFence();
    });
    // Memory that runs out outside a view is the look's failure too: nothing
    // is changed while a judgement is under way.
    const auto guarded = [](const QString &about, const std::function<LogSettling()> &settle) {
        try {
            return settle();
        } catch (const std::bad_alloc &) {
            return lookFailed(about, lookFailureOf(SQLITE_NOMEM, ENOMEM));
        }
    };
    const LogSettling settled = guarded(journal, [&] { return settleJournal(dbPath, journal, locks.fd()); });
    if (settled.verdict != LogVerdict::Kept && settled.verdict != LogVerdict::SetAside)
        return settled;
    const LogSettling logSettled = guarded(log, [&] { return settleLog(dbPath, log, locks.fd()); });
    // The index of a log set aside goes with it; SQLite builds a new one.
    if (logSettled.verdict == LogVerdict::SetAside)
        ::unlink(QFile::encodeName(SideFiles::walIndexOf(dbPath)).constData());
    if (logSettled.verdict != LogVerdict::Kept || settled.verdict == LogVerdict::Kept) {
        LogSettling result = logSettled;
        result.toPlay = settled.toPlay;
        return result;
    }
    return settled;
}

} // namespace agent
