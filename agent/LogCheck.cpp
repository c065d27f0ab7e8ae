#include "LogCheck.h"

#include "DataDoor.h"
#include "DatabaseView.h"
#include "EarlierLogs.h"
#include "FileLocks.h"
#include "JournalRules.h"
#include "RepeatedLines.h"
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

// A side file as it lies, its size -1 when it is not there; error: errno
// when it is there but cannot be read, ELOOP for a symbolic link (never
// followed, as SQLite never opens a journal or log through one), EINVAL for
// anything but a regular file.
FileState sideFile(const DataPlace &place, const QString &name, int *error)
{
    *error = 0;
    FileState state;
    state.size = -1;
    const int fd = place.open(name, O_RDONLY);
    if (fd < 0) {
        *error = errno == ENOENT ? 0 : errno;
        return state;
    }
    struct stat info { };
    if (::fstat(fd, &info) == 0)
        state = { true, quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), 0 };
    ::close(fd);
    return state;
}

// Empties the journal judged, through a descriptor of its own: never a file
// a link leads to, nor another file put at the name since.
bool emptyJournal(const DataPlace &place, const FileState &judged)
{
    const int fd = place.open(place.journalName(), O_WRONLY);
    if (fd < 0)
        return false;
    struct stat info { };
    const bool same
        = ::fstat(fd, &info) == 0 && quint64(info.st_dev) == judged.device && quint64(info.st_ino) == judged.inode;
    const bool emptied = same && ::ftruncate(fd, 0) == 0;
    const int error = same ? errno : ESTALE;
    ::close(fd);
    errno = error;
    return emptied;
}

// ---- moving aside ----

// Renames within the folder without replacing anything there: a log set
// aside earlier is never overwritten. Adds "-2", "-3"... to the name while it
// is taken. The new name as shown.
QString moveAsideUnder(const DataPlace &place, const QString &from, const QString &name, int *error)
{
    for (int n = 1; n < 1000; ++n) {
        const QString target = n == 1 ? name : name + QStringLiteral("-%1").arg(n);
        if (place.renameNoReplace(from, target))
            return place.shown(target);
        if (errno == EEXIST)
            continue;
        *error = errno;
        return QString();
    }
    *error = EEXIST;
    return QString();
}

LogSettling moveAside(const DataPlace &place, const QString &logName, const QString &why)
{
    sideFilesMetAgain().happens();
    LogSettling settling;
    const QString log = place.shown(logName);
    settling.log = log;
    settling.movedTo = moveAsideUnder(
        place, logName, SideFiles::setAsideName(logName, QDateTime::currentDateTime()), &settling.error);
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
LogSettling notTheFilesOwn(int fd, const DataPlace &place, const QString &logName, const QString &why)
{
    const QString log = place.shown(logName);
    DatabaseView file(fd, place, SideFile::None);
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
    return moveAside(place, logName, why);
}

LogSettling settleJournal(const DataPlace &place, int fd)
{
    const QString journalPath = place.shown(place.journalName());
    LogSettling kept;
    kept.log = journalPath;
    // The journal found here is the one judged: what the look reads of it
    // itself, and what the open compares with the one SQLite opens.
    const int journalFd = place.open(place.journalName(), O_RDONLY);
    if (journalFd < 0)
        return errno == ENOENT ? kept : unreadable(journalPath, errno);
    const auto closeJournal = qScopeGuard([journalFd] { ::close(journalFd); });
    struct stat info { };
    if (::fstat(journalFd, &info) != 0)
        return unreadable(journalPath, errno);
    if (info.st_size == 0)
        return kept;
    const FileState journal { true, quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), 0 };
    const QByteArray superJournal = superJournalNamedIn(journalFd);
    JournalJudgement judged;
    {
        const NamedFilesScope named(superJournal);
        judged = judgeJournal(fd, place, journalFd);
    }
    switch (judged.fate) {
    case JournalFate::Leave:
        qDebug().noquote() << "the journal" << journalPath << "is left as it is:" << judged.why;
        return kept;
    case JournalFate::Empty:
        // Emptied under the lock: no write of another connection is under
        // way in it. One this account may not write is told at the open.
        if (emptyJournal(place, journal))
            qDebug().noquote() << "the journal" << journalPath << "holds nothing to undo (" + judged.why + "): emptied";
        else
            qWarning().noquote() << "the journal" << journalPath
                                 << "holds nothing to undo but cannot be emptied:" << std::strerror(errno);
        return kept;
    case JournalFate::SetAside:
        return notTheFilesOwn(fd, place, place.journalName(), judged.why);
    case JournalFate::Damaged:
        qWarning().noquote() << "beside the database lies" << journalPath
                             << "of a write that may have been cut off:" << judged.why
                             << "- the database is not opened, neither is written";
        return damaged(journalPath);
    case JournalFate::Failed:
        return lookFailed(journalPath, judged.failure);
    case JournalFate::Play:
        break;
    }
    // SQLite plays it back at the open, which writes the file and the journal.
    for (const QString &part : { place.journalName(), place.name() }) {
        if (!place.mayWrite(part)) {
            kept.verdict = LogVerdict::NotWritable;
            kept.error = errno;
            kept.log = place.shown(part);
            qWarning() << "the journal" << journalPath
                       << "of a write that was cut off cannot be played back:" << kept.log << std::strerror(kept.error)
                       << "- the database is not opened";
            return kept;
        }
    }
    qWarning() << "the journal" << journalPath
               << "holds a write to this file that was cut off: SQLite undoes it as this agent opens the file";
    kept.toPlay = { true, judged.stampPage, JudgedPages::ofFileAndJournal(fd, judged.stampPage, journalFd),
        JudgedPages::ofPages(judged.playedPages), journal.device, journal.inode, superJournal };
    return kept;
}

LogSettling settleLog(const DataPlace &place, int fd)
{
    const QString logPath = place.shown(place.logName());
    LogSettling kept;
    kept.log = logPath;
    int error = 0;
    const FileState log = sideFile(place, place.logName(), &error);
    const qint64 size = log.size;
    // SQLite never writes a log through a link: one there is no log of this
    // file, and is set aside as such, its target left as it is.
    if (error == ELOOP)
        return notTheFilesOwn(fd, place, place.logName(), QStringLiteral("it is a symbolic link"));
    if (size <= kLogHeaderBytes)
        return error ? unreadable(logPath, error) : kept;
    // SQLite removes a log beside an empty file, which holds no record of it:
    // kept aside instead.
    struct stat file { };
    if (::fstat(fd, &file) == 0 && file.st_size == 0)
        return moveAside(place, place.logName(), QStringLiteral("the file is empty"));
    LookFailure failed;
    const QString notOwn = logNotOwnBecause(fd, place, &failed);
    if (failed.failed())
        return lookFailed(logPath, failed);
    if (!notOwn.isEmpty())
        return notTheFilesOwn(fd, place, place.logName(), notOwn);
    kept.logToRead = { true, log.device, log.inode };
    return kept;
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

QByteArray JudgedPages::ofFileAndJournal(int fd, quint32 stampPage, int journalFd)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(ofFile(fd, stampPage));
    struct stat info { };
    if (::fstat(journalFd, &info) == 0) {
        // Its first sector holds the header, with a number drawn anew for
        // each write.
        digest.addData(QByteArray::number(qint64(info.st_size)));
        digest.addData(readAt(journalFd, 512, 0));
    }
    return digest.result();
}

QByteArray JudgedPages::ofPages(const QByteArray &pages)
{
    return QCryptographicHash::hash(pages, QCryptographicHash::Sha256);
}

LogSettling settleLogs(const DataPlace &place, FileLocks &locks, int waitMs)
{
    LogSettling kept;
    const QString journal = place.shown(place.journalName());
    const QString log = place.shown(place.logName());
    if (place.stateOf(place.journalName()).size == 0 && place.stateOf(place.logName()).size <= kLogHeaderBytes
        && place.kindAt(place.logName()) != FileKind::Link)
        return kept;
    if (!locks.takeFence(waitMs)) {
        qDebug() << "another connection keeps its lock on the database past the wait: the journal and log are not"
                    " looked at now; SQLite plays none it meets (it waits for that lock first), and the database is"
                    " looked at again";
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
    const LogSettling settled = guarded(journal, [&] { return settleJournal(place, locks.fd()); });
    if (settled.verdict != LogVerdict::Kept && settled.verdict != LogVerdict::SetAside)
        return settled;
    const LogSettling logSettled = guarded(log, [&] { return settleLog(place, locks.fd()); });
    // The index of a log set aside goes with it; SQLite builds a new one.
    if (logSettled.verdict == LogVerdict::SetAside)
        place.remove(place.logIndexName());
    if (logSettled.verdict != LogVerdict::Kept || settled.verdict == LogVerdict::Kept) {
        LogSettling result = logSettled;
        result.toPlay = settled.toPlay;
        return result;
    }
    LogSettling result = settled;
    result.logToRead = logSettled.logToRead;
    return result;
}

} // namespace agent
