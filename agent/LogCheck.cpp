#include "LogCheck.h"

#include "platform/sidefiles/SideFiles.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace agent {

namespace {

// ---- reading files whole, writing nothing ----

const off_t kLargestJudged = off_t(1) << 30;

struct Bytes {
    bool read = false;
    int error = 0; // errno when it could not be read
    QByteArray data;
};

Bytes readWhole(const QString &path)
{
    Bytes bytes;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        bytes.error = errno;
        return bytes;
    }
    struct stat info { };
    const bool stated = ::fstat(fd, &info) == 0;
    // Judged in memory: a file past a gigabyte is no clinic's, and is left to
    // SQLite.
    if (!stated || !S_ISREG(info.st_mode) || info.st_size > kLargestJudged) {
        bytes.error = !stated ? errno : S_ISREG(info.st_mode) ? EFBIG : EINVAL;
        ::close(fd);
        return bytes;
    }
    bytes.data.resize(int(info.st_size));
    qint64 at = 0;
    while (at < bytes.data.size()) {
        const ssize_t got = ::pread(fd, bytes.data.data() + at, size_t(bytes.data.size() - at), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        at += got;
    }
    // A file that shrank meanwhile is read as far as it goes.
    bytes.data.truncate(int(at));
    bytes.read = true;
    ::close(fd);
    return bytes;
}

quint32 bigEndian32(const char *p)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(p));
}

// ---- SQLite's lock bytes ----

// SQLite locks bytes from 1 GiB on: the pending byte, the reserved byte, then
// the shared range. A write takes the reserved byte for itself.
const off_t kLockBytesStart = 0x40000000;
const off_t kLockBytesLength = 512;

// Keeps others from beginning a write while the journal or the log is looked
// at and perhaps moved: read locks on SQLite's lock bytes, which readers share.
// Closing the descriptor drops them; no other connection of this process has
// the file open at this point (Database::open closes its own first).
class WriteFence {
public:
    explicit WriteFence(const QString &dbPath)
    {
        const QByteArray path = QFile::encodeName(dbPath);
        m_fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        m_writable = m_fd >= 0;
        if (m_fd < 0)
            m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return;
        struct flock probe = lockBytes(F_WRLCK);
        probe.l_start = 0;
        probe.l_len = 0; // to the end and beyond, where the lock bytes lie
        // Any lock of another process: a connection is open (an earlier
        // version's, in WAL mode, holds one all along) or a write is under way.
        m_othersActive = ::fcntl(m_fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        if (m_othersActive)
            return;
        struct flock fence = lockBytes(F_RDLCK);
        m_othersActive = ::fcntl(m_fd, F_SETLK, &fence) != 0;
    }
    ~WriteFence()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    WriteFence(const WriteFence &) = delete;
    WriteFence &operator=(const WriteFence &) = delete;

    bool othersActive() const { return m_othersActive; }
    // The file opened for writing; -1 when this account may not write it.
    int writableFd() const { return m_writable ? m_fd : -1; }
    // Keeps readers out too, as SQLite's exclusive lock does: for writing the
    // file. False when another process reads or this one may not write.
    bool takeExclusive()
    {
        struct flock exclusive = lockBytes(F_WRLCK);
        return m_writable && ::fcntl(m_fd, F_SETLK, &exclusive) == 0;
    }

private:
    static struct flock lockBytes(short type)
    {
        struct flock lock { };
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = kLockBytesStart;
        lock.l_len = kLockBytesLength;
        return lock;
    }

    int m_fd = -1;
    bool m_writable = false;
    bool m_othersActive = false;
};

// ---- a database image in memory ----

// The stamp as one image of the file shows it.
struct FileStamp {
    bool readable = false; // SQLite could read the image (an empty one counts)
    bool present = false; // it holds a stamp
    QString fileId; // empty while the file has not been opened by an agent
    qint64 base = 0;
    qint64 generation = 0;
};

// A read-only SQLite connection on bytes in memory: nothing on disk is
// touched, and no lock or index file is made.
class Image {
public:
    explicit Image(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        // Read as a file without a log: an image of a file in WAL mode would
        // otherwise ask for a log that an image cannot have.
        if (m_bytes.size() >= 100 && m_bytes.at(18) == 2 && m_bytes.at(19) == 2) {
            m_bytes[18] = 1;
            m_bytes[19] = 1;
        }
        if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            return;
        auto *data = reinterpret_cast<unsigned char *>(m_bytes.data());
        m_ready = sqlite3_deserialize(m_db, "main", data, m_bytes.size(), m_bytes.size(), SQLITE_DESERIALIZE_READONLY)
            == SQLITE_OK;
    }
    ~Image() { sqlite3_close(m_db); }
    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    FileStamp stamp() const
    {
        FileStamp stamp;
        qint64 tables = 0;
        if (!m_ready || !value("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='file_stamp'", &tables))
            return stamp;
        stamp.readable = true;
        if (tables == 0)
            return stamp;
        sqlite3_stmt *st = nullptr;
        const int rc
            = sqlite3_prepare_v2(m_db, "SELECT file_id, base, generation FROM file_stamp WHERE id=1", -1, &st, nullptr);
        const int step = rc == SQLITE_OK ? sqlite3_step(st) : rc;
        if (step == SQLITE_ROW) {
            stamp.present = true;
            stamp.fileId = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            stamp.base = sqlite3_column_int64(st, 1);
            stamp.generation = sqlite3_column_int64(st, 2);
        } else if (step != SQLITE_DONE) {
            stamp.readable = false;
        }
        sqlite3_finalize(st);
        return stamp;
    }

    // The page that holds the stamp row; 0 when there is none.
    quint32 stampPage() const
    {
        qint64 page = 0;
        if (!m_ready || !value("SELECT rootpage FROM sqlite_master WHERE type='table' AND name='file_stamp'", &page))
            return 0;
        return quint32(page);
    }

    bool passesQuickCheck() const
    {
        sqlite3_stmt *st = nullptr;
        const bool sound = m_ready && sqlite3_prepare_v2(m_db, "PRAGMA quick_check(1)", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW
            && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok") == 0;
        sqlite3_finalize(st);
        return sound;
    }

private:
    bool value(const char *sql, qint64 *result) const
    {
        sqlite3_stmt *st = nullptr;
        const bool ok = sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
        if (ok)
            *result = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return ok;
    }

    QByteArray m_bytes;
    sqlite3 *m_db = nullptr;
    bool m_ready = false;
};

// The page's bytes within an image, empty past its end.
QByteArray pageOf(const QByteArray &image, quint32 page, quint32 pageSize)
{
    const qint64 at = qint64(page - 1) * pageSize;
    return page == 0 || at + pageSize > image.size() ? QByteArray() : image.mid(int(at), int(pageSize));
}

// The image with one page as another image holds it (zeros past its end).
QByteArray withPage(QByteArray image, quint32 page, quint32 pageSize, const QByteArray &from)
{
    const qint64 at = qint64(page - 1) * pageSize;
    if (page == 0 || at + pageSize > image.size())
        return image;
    QByteArray bytes = pageOf(from, page, pageSize);
    if (bytes.isEmpty())
        bytes = QByteArray(int(pageSize), '\0');
    image.replace(int(at), int(pageSize), bytes);
    return image;
}

// SQLite's count of the file's changes, which every write in rollback mode
// raises by one.
quint32 changeCounter(const QByteArray &image)
{
    return image.size() >= 100 ? bigEndian32(image.constData() + 24) : 0;
}

// ---- the rollback journal ----

const unsigned char kJournalMagic[8] = { 0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7 };

// A journal as SQLite plays it back when it finds it hot.
struct Journal {
    bool valid = false;
    quint32 pageSize = 0;
    quint32 pagesBefore = 0; // the file's length in pages when the write began
    QHash<quint32, QByteArray> pages; // page number: its content before the write
};

Journal parseJournal(const QByteArray &bytes)
{
    Journal journal;
    const char *data = bytes.constData();
    const qint64 size = bytes.size();
    quint32 sectorSize = 0;
    qint64 at = 0;
    for (bool first = true;; first = false) {
        // Each header begins at a multiple of the sector size.
        if (!first && sectorSize)
            at = (at + sectorSize - 1) / sectorSize * sectorSize;
        if (at + 28 > size || std::memcmp(data + at, kJournalMagic, sizeof kJournalMagic) != 0)
            break;
        quint32 records = bigEndian32(data + at + 8);
        const quint32 checksumStart = bigEndian32(data + at + 12);
        const quint32 pagesBefore = bigEndian32(data + at + 16);
        if (first) {
            sectorSize = bigEndian32(data + at + 20);
            journal.pageSize = bigEndian32(data + at + 24);
            if (journal.pageSize < 512 || journal.pageSize > 65536 || (journal.pageSize & (journal.pageSize - 1))
                || sectorSize < 32 || sectorSize > 65536 || (sectorSize & (sectorSize - 1)))
                return journal;
            journal.valid = true;
            journal.pagesBefore = pagesBefore;
        }
        if (at + sectorSize > size)
            break;
        at += sectorSize;
        const qint64 recordSize = qint64(journal.pageSize) + 8;
        // Written without syncs: the records fill the rest of the file.
        if (records == 0xffffffffu)
            records = quint32((size - sectorSize) / recordSize);
        bool ended = false;
        for (quint32 r = 0; r < records; ++r) {
            if (at + recordSize > size) {
                ended = true;
                break;
            }
            const quint32 page = bigEndian32(data + at);
            const QByteArray content = bytes.mid(int(at + 4), int(journal.pageSize));
            const quint32 checksum = bigEndian32(data + at + 4 + journal.pageSize);
            at += recordSize;
            const quint32 lockPage = quint32(kLockBytesStart / journal.pageSize) + 1;
            if (page == 0 || page == lockPage) {
                ended = true;
                break;
            }
            if (page > journal.pagesBefore)
                continue;
            quint32 sum = checksumStart;
            for (int i = int(journal.pageSize) - 200; i > 0; i -= 200)
                sum += quint8(content.at(i));
            if (sum != checksum) {
                ended = true;
                break;
            }
            if (!journal.pages.contains(page))
                journal.pages.insert(page, content);
        }
        if (ended)
            break;
    }
    return journal;
}

// The file as playing the journal back leaves it.
QByteArray beforeImage(const QByteArray &file, const Journal &journal)
{
    QByteArray image = file;
    const qint64 length = qint64(journal.pagesBefore) * journal.pageSize;
    if (image.size() > length)
        image.truncate(int(length));
    else if (image.size() + journal.pageSize <= length)
        image.append(QByteArray(int(length - image.size()), '\0'));
    for (auto it = journal.pages.cbegin(); it != journal.pages.cend(); ++it) {
        const qint64 at = qint64(it.key() - 1) * journal.pageSize;
        if (at + journal.pageSize <= image.size())
            image.replace(int(at), int(journal.pageSize), it.value());
    }
    return image;
}

// ---- the write-ahead log of earlier versions ----

const int kLogHeaderBytes = 32;
const int kFrameHeaderBytes = 24;
const quint32 kLogMagic = 0x377f0682; // the last bit: checksums of big-endian words
const quint32 kLogVersion = 3007000;

// SQLite's running checksum of a log: pairs of 32-bit words.
void addChecksum(const char *data, int bytes, bool bigEndian, quint32 *s0, quint32 *s1)
{
    const auto *p = reinterpret_cast<const uchar *>(data);
    for (int i = 0; i + 8 <= bytes; i += 8) {
        const quint32 x0 = bigEndian ? qFromBigEndian<quint32>(p + i) : qFromLittleEndian<quint32>(p + i);
        const quint32 x1 = bigEndian ? qFromBigEndian<quint32>(p + i + 4) : qFromLittleEndian<quint32>(p + i + 4);
        *s0 += x0 + *s1;
        *s1 += x1 + *s0;
    }
}

// The file as SQLite reads it with the log: the frames of the log's current
// round (salts of its header), each checksum right, up to the last that ends
// a commit. Empty when the log holds no such commit.
QByteArray logView(const QByteArray &file, const QByteArray &log)
{
    const char *header = log.constData();
    if (log.size() < kLogHeaderBytes)
        return QByteArray();
    const quint32 magic = bigEndian32(header);
    const quint32 pageSize = bigEndian32(header + 8);
    if ((magic & ~1u) != kLogMagic || bigEndian32(header + 4) != kLogVersion || pageSize < 512 || pageSize > 65536
        || (pageSize & (pageSize - 1)) != 0)
        return QByteArray();
    const bool bigEndian = magic & 1;
    quint32 s0 = 0, s1 = 0;
    addChecksum(header, 24, bigEndian, &s0, &s1);
    if (s0 != bigEndian32(header + 24) || s1 != bigEndian32(header + 28))
        return QByteArray();
    QHash<quint32, qint64> committed, uncommitted;
    quint32 pagesAfter = 0;
    const int frameSize = kFrameHeaderBytes + int(pageSize);
    for (qint64 at = kLogHeaderBytes; at + frameSize <= log.size(); at += frameSize) {
        const char *frame = log.constData() + at;
        const quint32 page = bigEndian32(frame);
        if (page == 0 || bigEndian32(frame + 8) != bigEndian32(header + 16)
            || bigEndian32(frame + 12) != bigEndian32(header + 20))
            break;
        addChecksum(frame, 8, bigEndian, &s0, &s1);
        addChecksum(frame + kFrameHeaderBytes, int(pageSize), bigEndian, &s0, &s1);
        if (s0 != bigEndian32(frame + 16) || s1 != bigEndian32(frame + 20))
            break;
        uncommitted.insert(page, at + kFrameHeaderBytes);
        if (const quint32 after = bigEndian32(frame + 4)) {
            for (auto it = uncommitted.cbegin(); it != uncommitted.cend(); ++it)
                committed.insert(it.key(), it.value());
            uncommitted.clear();
            pagesAfter = after;
        }
    }
    if (committed.isEmpty())
        return QByteArray();
    QByteArray image = file;
    const qint64 length = qint64(pagesAfter) * pageSize;
    if (image.size() > length)
        image.truncate(int(length));
    else
        image.append(QByteArray(int(length - image.size()), '\0'));
    for (auto it = committed.cbegin(); it != committed.cend(); ++it)
        image.replace(int(qint64(it.key() - 1) * pageSize), int(pageSize), log.mid(int(it.value()), int(pageSize)));
    return image;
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
                             << "- it was written for another file:" << why;
        return settling;
    }
    settling.verdict = LogVerdict::SetAside;
    qWarning().noquote() << "set aside as" << settling.movedTo << "- it was written for another file:" << why;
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

// A journal or log judged another file's: moved aside, unless the file alone
// fails SQLite's quick check, which leaves both as they are for the open to
// tell.
LogSettling notTheFilesOwn(const QString &log, const QByteArray &file, const QString &why)
{
    if (!Image(file).passesQuickCheck()) {
        LogSettling settling;
        settling.verdict = LogVerdict::Damaged;
        settling.log = log;
        qWarning().noquote() << "beside a database that fails the quick check lies" << log
                             << "written for another file (" + why + ") - neither is written";
        return settling;
    }
    return moveAside(log, why);
}

// Whose journal it is: empty when it is the file's own, else why not.
QString journalNotOwnBecause(
    const Journal &journal, const QByteArray &before, const Image &beforeView, const QByteArray &file)
{
    // Rule 5.
    const bool holdsFirstPage = journal.pages.contains(1);
    if (holdsFirstPage) {
        const quint32 counter = changeCounter(before);
        const quint32 now = changeCounter(file);
        if (now != counter && now != counter + 1)
            return QStringLiteral("the file's change count is %1, the journal began at %2").arg(now).arg(counter);
    }
    const FileStamp stamp = beforeView.stamp();
    const quint32 stampPage = beforeView.stampPage();
    if (stamp.present && stampPage && journal.pages.contains(stampPage)) {
        // Rule 6: the file's own stamp page, read within the before image.
        const FileStamp fileStamp = Image(withPage(before, stampPage, journal.pageSize, file)).stamp();
        // At the next generation the page was written; the write that gives
        // the file its id changes that too.
        if (fileStamp.present
            && (fileStamp.generation == stamp.generation ? fileStamp.fileId == stamp.fileId
                                                         : fileStamp.generation == stamp.generation + 1
                        && (fileStamp.fileId == stamp.fileId || stamp.fileId.isEmpty())))
            return QString();
        return QStringLiteral("the journal began from file %1 at generation %2, the file is %3 at generation %4")
            .arg(stamp.fileId)
            .arg(stamp.generation)
            .arg(fileStamp.present ? fileStamp.fileId : QStringLiteral("unstamped"))
            .arg(fileStamp.generation);
    }
    if (!stamp.present) {
        // Rule 7: the file as it lies, read as a whole.
        const FileStamp fileStamp = Image(file).stamp();
        if (!fileStamp.present || fileStamp.generation <= 1)
            return QString();
        return QStringLiteral("the journal began from a file without a stamp, the file is at generation %1")
            .arg(fileStamp.generation);
    }
    // Rule 8, unless rule 5 spoke for it: what SQLite would do, as long as
    // the file it leaves is sound.
    if (holdsFirstPage || beforeView.passesQuickCheck())
        return QString();
    return QStringLiteral("the journal holds nothing that tells its file, and playing it would damage the file");
}

bool writeAll(int fd, const char *data, qint64 size, qint64 at)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size_t(size), at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
        at += written;
    }
    return true;
}

// Plays the file's own journal back as SQLite would, from the image judged,
// and empties it. Done here rather than left to SQLite, which would delete the
// journal afterwards: in a group folder with the sticky bit only its maker may.
LogSettling playJournal(const QString &dbPath, const QString &journalPath, const QByteArray &file,
    const QByteArray &before, quint32 pageSize, WriteFence &fence)
{
    LogSettling settling;
    settling.log = journalPath;
    const int journal = ::open(QFile::encodeName(journalPath).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (journal < 0) {
        settling.verdict = LogVerdict::NotWritable;
        settling.error = errno;
        qWarning() << "the journal" << journalPath << "of a write that was cut off cannot be emptied:"
                   << std::strerror(settling.error) << "- the database is not opened";
        return settling;
    }
    if (fence.writableFd() < 0) {
        settling.verdict = LogVerdict::NotWritable;
        settling.error = EACCES;
        settling.log = dbPath;
        ::close(journal);
        return settling;
    }
    if (!fence.takeExclusive()) {
        // Someone began to read meanwhile: SQLite plays it once they are done.
        ::close(journal);
        return settling;
    }
    const int fd = fence.writableFd();
    int pages = 0;
    bool written = true;
    for (qint64 at = 0; written && at < before.size(); at += pageSize) {
        if (at + pageSize <= file.size()
            && std::memcmp(before.constData() + at, file.constData() + at, size_t(pageSize)) == 0)
            continue;
        written = writeAll(fd, before.constData() + at, pageSize, at);
        ++pages;
    }
    written = written && (file.size() <= before.size() || ::ftruncate(fd, before.size()) == 0) && ::fsync(fd) == 0;
    if (!written) {
        settling.verdict = LogVerdict::NotWritable;
        settling.error = errno;
        settling.log = dbPath;
        qWarning() << "the journal" << journalPath << "could not be played back:" << std::strerror(settling.error);
        ::close(journal);
        return settling;
    }
    // The file is whole again: from here the journal holds nothing to play.
    if (::ftruncate(journal, 0) != 0 || ::fsync(journal) != 0)
        qWarning() << "the journal" << journalPath << "was played back but not emptied:" << std::strerror(errno);
    ::close(journal);
    settling.verdict = LogVerdict::Played;
    qWarning() << "a write that was cut off was undone from its journal" << journalPath << "-" << pages
               << "pages written back";
    return settling;
}

// The journal's rules (LogCheck.h), from rule 4 on.
LogSettling judgeJournal(const QString &dbPath, const QString &journalPath, const QByteArray &file,
    const QByteArray &bytes, WriteFence &fence)
{
    LogSettling kept;
    kept.log = journalPath;
    const Journal journal = parseJournal(bytes);
    if (!journal.valid)
        return kept;
    const QByteArray before = beforeImage(file, journal);
    // Rule 4.
    if (before == file)
        return playJournal(dbPath, journalPath, file, before, journal.pageSize, fence);
    const Image beforeView(before);
    const QString notOwn = journalNotOwnBecause(journal, before, beforeView, file);
    if (!notOwn.isEmpty())
        return notTheFilesOwn(journalPath, file, notOwn);
    // Rule 9.
    if (!beforeView.passesQuickCheck()) {
        kept.verdict = LogVerdict::Damaged;
        qWarning() << "the database as its journal" << journalPath
                   << "would leave it fails the quick check - neither is written";
        return kept;
    }
    return playJournal(dbPath, journalPath, file, before, journal.pageSize, fence);
}

// The log's rules (LogCheck.h), from rule 4 on.
LogSettling judgeLog(const QString &logPath, const QByteArray &file, const QByteArray &bytes)
{
    LogSettling kept;
    kept.log = logPath;
    const QByteArray view = logView(file, bytes);
    // Rule 4.
    if (view.isEmpty() || view == file)
        return kept;
    const FileStamp alone = Image(file).stamp();
    if (!file.isEmpty() && !alone.readable)
        return kept;
    const FileStamp logged = Image(view).stamp();
    const bool sameStamp = logged.present && alone.present && logged.fileId == alone.fileId && logged.base == alone.base
        && logged.generation == alone.generation;
    // Rule 5.
    if (!logged.present || sameStamp) {
        if (logged.present ? !alone.fileId.isEmpty() : !alone.present)
            return kept;
        return notTheFilesOwn(logPath, file, QStringLiteral("another program's writes to a file no program writes"));
    }
    // Rule 6.
    if (!logged.fileId.isEmpty() && alone.present && alone.fileId == logged.fileId) {
        if (logged.base <= alone.generation && alone.generation <= logged.generation)
            return kept;
        return notTheFilesOwn(logPath, file,
            QStringLiteral("the log holds generations %1 to %2, the file is at %3")
                .arg(logged.base)
                .arg(logged.generation)
                .arg(alone.generation));
    }
    // Rule 7.
    if (!logged.fileId.isEmpty() && logged.base == -1 && alone.fileId.isEmpty())
        return kept;
    return notTheFilesOwn(logPath, file,
        QStringLiteral("the log is of file %1, the file is %2")
            .arg(logged.fileId, alone.present ? alone.fileId : QStringLiteral("unstamped")));
}

// Reads the side file and judges it; Kept when there is none to judge.
template <typename Judge>
LogSettling settleOne(const QString &dbPath, const QString &sidePath, qint64 smallest, Judge judge)
{
    LogSettling kept;
    struct stat info { };
    if (::stat(QFile::encodeName(sidePath).constData(), &info) != 0 || info.st_size < smallest)
        return kept;
    const Bytes side = readWhole(sidePath);
    if (!side.read)
        return side.error == EFBIG ? kept : unreadable(sidePath, side.error);
    // Journal rule 1: not hot.
    if (side.data.isEmpty() || side.data.at(0) == 0)
        return kept;
    const Bytes file = readWhole(dbPath);
    // A file this account cannot read: its open tells why.
    if (!file.read)
        return kept;
    return judge(sidePath, file.data, side.data);
}

} // namespace

LogSettling settleLogs(const QString &dbPath)
{
    LogSettling kept;
    const QString journal = SideFiles::journalOf(dbPath);
    const QString log = SideFiles::walOf(dbPath);
    struct stat info { };
    const bool hasJournal = ::stat(QFile::encodeName(journal).constData(), &info) == 0 && info.st_size > 0;
    const bool hasLog = ::stat(QFile::encodeName(log).constData(), &info) == 0 && info.st_size >= kLogHeaderBytes;
    if (!hasJournal && !hasLog)
        return kept;
    // Rule 2 of both.
    WriteFence fence(dbPath);
    if (fence.othersActive()) {
        qDebug() << "the database is open in another process; its journal and log are left as they are";
        return kept;
    }
    // SQLite deletes a journal beside an empty file, and the log of an empty
    // file holds no record of it.
    if (::stat(QFile::encodeName(dbPath).constData(), &info) == 0 && info.st_size == 0) {
        if (!hasLog)
            return kept;
        const Bytes side = readWhole(log);
        if (!side.read)
            return unreadable(log, side.error);
        return logView(QByteArray(), side.data).isEmpty() ? kept : moveAside(log, QStringLiteral("the file is empty"));
    }
    LogSettling settled;
    if (hasJournal) {
        settled
            = settleOne(dbPath, journal, 1, [&](const QString &path, const QByteArray &file, const QByteArray &bytes) {
                  return judgeJournal(dbPath, path, file, bytes, fence);
              });
        if (settled.verdict != LogVerdict::Kept && settled.verdict != LogVerdict::SetAside
            && settled.verdict != LogVerdict::Played)
            return settled;
    }
    if (hasLog) {
        const LogSettling logSettled = settleOne(dbPath, log, kLogHeaderBytes, judgeLog);
        // The index of a log set aside goes with it; SQLite builds a new one.
        if (logSettled.verdict == LogVerdict::SetAside)
            ::unlink(QFile::encodeName(SideFiles::walIndexOf(dbPath)).constData());
        if (logSettled.verdict != LogVerdict::Kept || settled.verdict == LogVerdict::Kept)
            return logSettled;
    }
    return settled;
}

} // namespace agent
