#include "LogCheck.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace agent {

namespace {

// The name a log moved aside gets: "<file>-wal.not-for-this-file-<when>".
const char kSetAsideMarker[] = "not-for-this-file";

// A WAL shorter than its header holds no frame: SQLite ignores it.
const off_t kLogHeaderBytes = 32;

QByteArray uriOf(const QString &path, const char *query)
{
    QByteArray uri("file:");
    for (const char c : QFile::encodeName(path)) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::strchr("/._-~", c))
            uri += c;
        else
            uri += '%' + QByteArray::number(byte, 16).rightJustified(2, '0');
    }
    return uri + query;
}

// Whether another process has the database open: SQLite holds a lock on the
// file for as long as a connection in WAL mode is open.
bool openElsewhere(const QString &dbPath)
{
    const int fd = ::open(QFile::encodeName(dbPath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct flock probe { };
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0; // to the end and beyond, where SQLite's lock bytes lie
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// Renames without replacing anything there: a log set aside earlier is never
// overwritten. Adds "-2", "-3"... to the name while it is taken.
QString moveAsideUnder(const QString &from, const QString &name)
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
        return QString();
    }
    return QString();
}

} // namespace

FileStamp readStamp(const QString &dbPath, bool withLog)
{
    FileStamp stamp;
    // The file alone: "immutable" makes SQLite read it as it lies on disk,
    // without its log, locks or side files. With the log: read-only, and the
    // last connection's closing checkpoint is turned off.
    const QByteArray uri = uriOf(dbPath, withLog ? "?mode=ro" : "?immutable=1");
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return stamp;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(
            db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='file_stamp'", -1, &st, nullptr)
            == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW) {
        stamp.readable = true;
        const bool hasTable = sqlite3_column_int(st, 0) > 0;
        sqlite3_finalize(st);
        st = nullptr;
        if (hasTable) {
            const int rc = sqlite3_prepare_v2(
                db, "SELECT file_id, base, generation, origin FROM file_stamp WHERE id=1", -1, &st, nullptr);
            const int step = rc == SQLITE_OK ? sqlite3_step(st) : rc;
            if (step == SQLITE_ROW) {
                stamp.present = true;
                stamp.fileId = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
                stamp.base = sqlite3_column_int64(st, 1);
                stamp.generation = sqlite3_column_int64(st, 2);
                stamp.origin = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
            } else if (step != SQLITE_DONE) {
                stamp.readable = false;
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return stamp;
}

bool logBelongsTo(const FileStamp &log, const FileStamp &file, const QString &identity)
{
    if (!log.readable)
        return false;
    // Neither carries a stamp: a log of an agent from before stamps, played
    // as it always was.
    if (!log.present)
        return !file.present;
    // A log that leaves the stamp as it is was not written by a stamping agent.
    if (file.present && log.fileId == file.fileId && log.base == file.base && log.generation == file.generation)
        return true;
    if (log.fileId.isEmpty())
        return false;
    // The file at any generation the log passed through: a checkpoint may
    // have brought part of the log into it before the crash.
    if (file.present && file.fileId == log.fileId)
        return log.base <= file.generation && file.generation <= log.generation;
    // The log gave the file its id: it applies to the file as it was then,
    // untouched since.
    return log.base == -1 && (!file.present || file.fileId.isEmpty()) && !identity.isEmpty() && identity == log.origin;
}

QString fileIdentity(const QString &path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    return QStringLiteral("%1:%2:%3:%4.%5")
        .arg(quint64(info.st_dev))
        .arg(quint64(info.st_ino))
        .arg(qint64(info.st_size))
        .arg(qint64(info.st_mtim.tv_sec))
        .arg(qint64(info.st_mtim.tv_nsec), 9, 10, QLatin1Char('0'));
}

bool settleLog(const QString &dbPath)
{
    const QString log = dbPath + QStringLiteral("-wal");
    struct stat info { };
    if (::stat(QFile::encodeName(log).constData(), &info) != 0 || info.st_size < kLogHeaderBytes)
        return true;
    // Another process working on the file owns its log.
    if (openElsewhere(dbPath)) {
        qDebug() << "the database is open in another process; its log is left as it is";
        return true;
    }
    // Our files hold their first page before they ever have a log. SQLite
    // deletes a log it finds beside an empty file; it is kept here instead.
    struct stat database { };
    const bool empty = ::stat(QFile::encodeName(dbPath).constData(), &database) == 0 && database.st_size == 0;
    FileStamp file;
    FileStamp written;
    if (!empty) {
        file = readStamp(dbPath, false);
        if (!file.readable)
            return true;
        written = readStamp(dbPath, true);
        if (logBelongsTo(written, file, fileIdentity(dbPath)))
            return true;
    }
    const QString name = log + QLatin1Char('.') + QLatin1String(kSetAsideMarker) + QLatin1Char('-')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString moved = moveAsideUnder(log, name);
    if (moved.isEmpty()) {
        qWarning() << "a log written for another file lies beside the database and cannot be moved aside:" << log
                   << std::strerror(errno);
        return false;
    }
    // The index of that log goes with it; SQLite builds a new one.
    ::unlink(QFile::encodeName(dbPath + QStringLiteral("-shm")).constData());
    qWarning() << "a log written for another file lay beside the database; set aside as" << moved << "- file id"
               << file.fileId << "generation" << file.generation << "; log for" << written.fileId << "generations"
               << written.base << "to" << written.generation;
    return true;
}

} // namespace agent
