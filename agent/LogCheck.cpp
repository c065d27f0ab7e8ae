#include "LogCheck.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QtEndian>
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
const int kFrameHeaderBytes = 24;
const quint32 kLogMagic = 0x377f0682; // the last bit: checksums of big-endian words
const quint32 kLogVersion = 3007000;

// The log's index: two copies of its header, then the checkpoint's record.
const int kIndexHeaderBytes = 48;
const int kIndexBackfillAt = 96;
const int kIndexRegionBytes = 32768;

quint32 bigEndian32(const uchar *p)
{
    return qFromBigEndian<quint32>(p);
}

// SQLite's running checksum of a log: pairs of 32-bit words.
void addChecksum(const uchar *data, int bytes, bool bigEndian, quint32 *s0, quint32 *s1)
{
    for (int i = 0; i + 8 <= bytes; i += 8) {
        const quint32 x0 = bigEndian ? qFromBigEndian<quint32>(data + i) : qFromLittleEndian<quint32>(data + i);
        const quint32 x1 = bigEndian ? qFromBigEndian<quint32>(data + i + 4) : qFromLittleEndian<quint32>(data + i + 4);
        *s0 += x0 + *s1;
        *s1 += x1 + *s0;
    }
}

// The frames of a log that SQLite counts: those of the current round (salts
// of the header), each checksum right, up to the last that ends a commit.
struct CountedFrames {
    quint32 pageSize = 0;
    quint32 pagesAfter = 0; // the file's length in pages after the last commit
    QHash<quint32, qint64> lastVersion; // page number: offset of its newest copy
};

CountedFrames countedFrames(const QString &logPath)
{
    CountedFrames counted;
    QFile log(logPath);
    uchar header[kLogHeaderBytes];
    if (!log.open(QIODevice::ReadOnly) || log.read(reinterpret_cast<char *>(header), sizeof header) != sizeof header)
        return counted;
    const quint32 magic = bigEndian32(header);
    const quint32 pageSize = bigEndian32(header + 8);
    if ((magic & ~1u) != kLogMagic || bigEndian32(header + 4) != kLogVersion || pageSize < 512 || pageSize > 65536
        || (pageSize & (pageSize - 1)) != 0)
        return counted;
    const bool bigEndian = magic & 1;
    quint32 s0 = 0, s1 = 0;
    addChecksum(header, 24, bigEndian, &s0, &s1);
    if (s0 != bigEndian32(header + 24) || s1 != bigEndian32(header + 28))
        return counted;
    counted.pageSize = pageSize;
    QHash<quint32, qint64> uncommitted;
    QByteArray frame(kFrameHeaderBytes + int(pageSize), '\0');
    const auto *bytes = reinterpret_cast<const uchar *>(frame.constData());
    for (qint64 at = kLogHeaderBytes; log.read(frame.data(), frame.size()) == frame.size(); at += frame.size()) {
        const quint32 page = bigEndian32(bytes);
        if (page == 0 || bigEndian32(bytes + 8) != bigEndian32(header + 16)
            || bigEndian32(bytes + 12) != bigEndian32(header + 20))
            break;
        addChecksum(bytes, 8, bigEndian, &s0, &s1);
        addChecksum(bytes + kFrameHeaderBytes, int(pageSize), bigEndian, &s0, &s1);
        if (s0 != bigEndian32(bytes + 16) || s1 != bigEndian32(bytes + 20))
            break;
        uncommitted.insert(page, at + kFrameHeaderBytes);
        if (const quint32 pagesAfter = bigEndian32(bytes + 4)) {
            for (auto it = uncommitted.cbegin(); it != uncommitted.cend(); ++it)
                counted.lastVersion.insert(it.key(), it.value());
            uncommitted.clear();
            counted.pagesAfter = pagesAfter;
        }
    }
    return counted;
}

qint64 nanoseconds(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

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

// The file alone, as SQLite's quick check finds it.
bool passesQuickCheck(const QString &dbPath)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    const QByteArray uri = uriOf(dbPath, "?immutable=1");
    const bool sound
        = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
            == SQLITE_OK
        && sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW
        && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return sound;
}

} // namespace

LogRound logRound(sqlite3 *db)
{
    LogRound round;
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods
        || file->pMethods->iVersion < 2)
        return round;
    // Mapped through the connection's own file: opening and closing the index
    // here would drop every lock this process holds on it.
    void volatile *region = nullptr;
    if (file->pMethods->xShmMap(file, 0, kIndexRegionBytes, 0, &region) != SQLITE_OK || !region)
        return round;
    uchar index[kIndexBackfillAt + 4];
    std::memcpy(index, const_cast<const void *>(region), sizeof index);
    quint32 version = 0, lastFrame = 0, saltOne = 0, saltTwo = 0, inFile = 0;
    std::memcpy(&version, index, 4);
    std::memcpy(&lastFrame, index + 16, 4);
    std::memcpy(&saltOne, index + 32, 4);
    std::memcpy(&saltTwo, index + 36, 4);
    std::memcpy(&inFile, index + kIndexBackfillAt, 4);
    // Both copies of the header agree unless a writer is half-way through.
    if (version != kLogVersion || index[12] == 0
        || std::memcmp(index, index + kIndexHeaderBytes, kIndexHeaderBytes) != 0)
        return round;
    round.known = true;
    round.salt = (quint64(saltOne) << 32) | saltTwo;
    round.allInFile = inFile >= lastFrame;
    return round;
}

bool logBeginsAfresh(sqlite3 *db, const QString &dbPath, const LogRound &afterLastWrite)
{
    struct stat info { };
    if (::stat(QFile::encodeName(dbPath + QStringLiteral("-wal")).constData(), &info) != 0 || info.st_size == 0)
        return true;
    const LogRound now = logRound(db);
    if (!now.known)
        return false;
    return now.allInFile || (afterLastWrite.known && now.salt != afterLastWrite.salt);
}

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

bool logBelongsTo(const LogSight &sight)
{
    const FileStamp &log = sight.log;
    const FileStamp &file = sight.file;
    if (!log.readable)
        return false;
    // Every write of ours leaves its stamp in the log: one that shows the
    // file's own (or none) holds another program's writes, or an agent's from
    // before stamps. It goes only with the file it was written with, which no
    // copy or rename has touched since; never with the base file a new user
    // copies, which no program but an agent writes.
    const bool sameStamp = log.present && file.present && log.fileId == file.fileId && log.base == file.base
        && log.generation == file.generation;
    if (!log.present || sameStamp) {
        if (sight.fileChangedAfterLog)
            return false;
        return log.present ? !file.fileId.isEmpty() : !file.present;
    }
    if (log.fileId.isEmpty())
        return false;
    // The file at any generation the log passed through: a checkpoint may
    // have brought part of the log into it before the crash. At the one the
    // log began from, the file is the one the log began with only while
    // nothing changed it since: a backup identical to it is another file.
    if (file.present && file.fileId == log.fileId)
        return log.base <= file.generation && file.generation <= log.generation
            && (file.generation != log.base || !sight.fileChangedAfterLog);
    // The log gave the file its id: it applies to the file as it was then,
    // untouched since.
    return log.base == -1 && (!file.present || file.fileId.isEmpty()) && !sight.identity.isEmpty()
        && sight.identity == log.origin && !sight.fileChangedAfterLog;
}

bool logChangesNothing(const QString &dbPath)
{
    const CountedFrames counted = countedFrames(dbPath + QStringLiteral("-wal"));
    if (counted.lastVersion.isEmpty())
        return true;
    QFile database(dbPath);
    QFile log(dbPath + QStringLiteral("-wal"));
    if (!database.open(QIODevice::ReadOnly) || !log.open(QIODevice::ReadOnly)
        || database.size() != qint64(counted.pagesAfter) * counted.pageSize)
        return false;
    for (auto it = counted.lastVersion.cbegin(); it != counted.lastVersion.cend(); ++it) {
        if (!database.seek(qint64(it.key() - 1) * counted.pageSize) || !log.seek(it.value())
            || database.read(counted.pageSize) != log.read(counted.pageSize))
            return false;
    }
    return true;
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

LogVerdict settleLog(const QString &dbPath)
{
    const QString log = dbPath + QStringLiteral("-wal");
    const QByteArray nativeLog = QFile::encodeName(log);
    struct stat logInfo { };
    if (::stat(nativeLog.constData(), &logInfo) != 0 || logInfo.st_size < kLogHeaderBytes)
        return LogVerdict::Kept;
    // Another process working on the file owns its log.
    if (openElsewhere(dbPath)) {
        qDebug() << "the database is open in another process; its log is left as it is";
        return LogVerdict::Kept;
    }
    // Our files hold their first page before they ever have a log. SQLite
    // deletes a log it finds beside an empty file; it is kept here instead.
    struct stat database { };
    const bool known = ::stat(QFile::encodeName(dbPath).constData(), &database) == 0;
    LogSight sight;
    if (!known || database.st_size > 0) {
        sight.file = readStamp(dbPath, false);
        if (!sight.file.readable)
            return LogVerdict::Kept;
        if (logChangesNothing(dbPath))
            return LogVerdict::Kept;
        sight.log = readStamp(dbPath, true);
        sight.identity = fileIdentity(dbPath);
        sight.fileChangedAfterLog = known && nanoseconds(database.st_ctim) > nanoseconds(logInfo.st_mtim);
        if (logBelongsTo(sight))
            return LogVerdict::Kept;
        // A damaged file is left as it is, its log included: the open calls
        // it damaged.
        if (!passesQuickCheck(dbPath))
            return LogVerdict::Kept;
    }
    const QString name = log + QLatin1Char('.') + QLatin1String(kSetAsideMarker) + QLatin1Char('-')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString moved = moveAsideUnder(log, name);
    if (moved.isEmpty()) {
        qWarning() << "a log written for another file lies beside the database and cannot be moved aside:" << log
                   << std::strerror(errno);
        return LogVerdict::Stuck;
    }
    // The index of that log goes with it; SQLite builds a new one.
    ::unlink(QFile::encodeName(dbPath + QStringLiteral("-shm")).constData());
    qWarning() << "a log written for another file lay beside the database; set aside as" << moved << "- file id"
               << sight.file.fileId << "generation" << sight.file.generation << "; log for" << sight.log.fileId
               << "generations" << sight.log.base << "to" << sight.log.generation;
    return LogVerdict::SetAside;
}

} // namespace agent
