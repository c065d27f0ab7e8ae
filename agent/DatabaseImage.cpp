/*
 * Opens a database file's bytes in memory through SQLite to read its stamp and run SQLite's
 * checks, swaps single pages in such bytes, and lets SQLite play a journal or log onto temporary
 * copies. An Image sets up its connection once, in the constructor; a failed setup later shows as
 * an unreadable stamp, page 0 or a failed check. The page and header functions need no connection
 * and work on the raw bytes. playedCopy() works on disk and returns its result as bytes, the form
 * an Image takes.
 */
#include "DatabaseImage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace agent {

bool FileStamp::looksLikeStamp() const
{
    // Either no id at all or exactly 32 lowercase hex digits; an id of 31 digits or with a capital
    // letter does not match.
    static const QRegularExpression id(QStringLiteral("^([0-9a-f]{32})?$"));
    return present && id.match(fileId).hasMatch() && generation >= 0;
}

Image::Image(QByteArray bytes)
    : m_bytes(std::move(bytes))
{
    // Read as a file without a log: an image of a file in WAL mode would
    // otherwise ask for a log that an image cannot have.
    if (m_bytes.size() >= 100 && m_bytes.at(18) == 2 && m_bytes.at(19) == 2) {
        // Writing through [] detaches the array first, so the caller's bytes keep their WAL mark.
        m_bytes[18] = 1;
        m_bytes[19] = 1;
    }
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return;
    // Read only: SQLite never writes the buffer, so the bytes are shared with
    // the caller's, not copied.
    auto *data = const_cast<unsigned char *>(reinterpret_cast<const unsigned char *>(m_bytes.constData()));
    // SQLite uses the buffer in place and is not told to free it, so m_bytes must stay unchanged
    // until the connection is closed. Success here does not mean the bytes are a database: that
    // shows at the first query.
    m_ready = sqlite3_deserialize(m_db, "main", data, m_bytes.size(), m_bytes.size(), SQLITE_DESERIALIZE_READONLY)
        == SQLITE_OK;
}

Image::~Image()
{
    sqlite3_close(m_db);
}

FileStamp Image::stamp() const
{
    FileStamp stamp;
    qint64 tables = 0;
    // A count gives a row even when nothing matches, so a failure here means an unreadable image,
    // and 0 means a readable one without a stamp table.
    if (!m_ready || !value("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='file_stamp'", &tables))
        return stamp;
    stamp.readable = true;
    if (tables == 0)
        return stamp;
    sqlite3_stmt *st = nullptr;
    const int rc
        = sqlite3_prepare_v2(m_db, "SELECT file_id, base, generation FROM file_stamp WHERE id=1", -1, &st, nullptr);
    // A failed prepare passes its code on as the step's, so both failures end in the last branch.
    // SQLITE_DONE is no failure: the table is there without a row 1.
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

quint32 Image::stampPage() const
{
    qint64 page = 0;
    if (!m_ready || !value("SELECT rootpage FROM sqlite_master WHERE type='table' AND name='file_stamp'", &page))
        return 0;
    return quint32(page);
}

bool Image::passesQuickCheck() const
{
    return checkSaysOk("PRAGMA quick_check(1)");
}

bool Image::passesIntegrityCheck() const
{
    return checkSaysOk("PRAGMA integrity_check(1)");
}

bool Image::checkSaysOk(const char *sql) const
{
    sqlite3_stmt *st = nullptr;
    // A sound database gives the single row "ok"; otherwise the first row describes a problem, so
    // one step is enough.
    const bool sound = m_ready && sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW
        && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
    return sound;
}

// Leaves *result alone on failure and does not test m_ready, which callers do first.
bool Image::value(const char *sql, qint64 *result) const
{
    sqlite3_stmt *st = nullptr;
    const bool ok = sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
    if (ok)
        *result = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return ok;
}

QByteArray pageOf(const QByteArray &image, quint32 page, quint32 pageSize)
{
    // Pages count from 1: page 3 of 4096 bytes starts at 8192 and needs an image of at least
    // 12288. A page cut short by the end counts as missing.
    const qint64 at = qint64(page - 1) * pageSize;
    return page == 0 || at + pageSize > image.size() ? QByteArray() : image.mid(int(at), int(pageSize));
}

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

quint32 pageSizeOf(const QByteArray &image)
{
    if (image.size() < 100)
        return 0;
    // 65536 does not fit in the two bytes, so it is stored as 1.
    const quint32 size = qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(image.constData() + 16));
    return size == 1 ? 65536 : size;
}

quint32 changeCounter(const QByteArray &image)
{
    return image.size() >= 100 ? qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(image.constData() + 24)) : 0;
}

namespace {

bool writeFile(const QString &path, const QByteArray &bytes, int *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing is reported as a full disk, or the loop would never end.
        if (written <= 0) {
            *error = written < 0 ? errno : ENOSPC;
            ::close(fd);
            return false;
        }
        data += written;
        left -= written;
    }
    ::close(fd);
    return true;
}

} // namespace

PlayedCopy playedCopy(const QByteArray &file, const QByteArray &side, SideFile kind)
{
    PlayedCopy played;
    // Private to this account: the copies hold the clinic's records.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kanoro-judge-XXXXXX"));
    if (!folder.isValid()) {
        played.error = errno ? errno : EACCES;
        return played;
    }
    const QString copy = folder.filePath(QStringLiteral("copy.sqlite"));
    // SQLite finds a journal or log only by the database's name plus this suffix.
    const QString sideCopy = copy + (kind == SideFile::Journal ? QStringLiteral("-journal") : QStringLiteral("-wal"));
    if (!writeFile(copy, file, &played.error) || !writeFile(sideCopy, side, &played.error))
        return played;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        == SQLITE_OK) {
        // The first read plays a hot journal back. A log is read without an
        // index file and its committed changes are written into the copy.
        // Errors are the copy's own (a file that is no database, say): what
        // SQLite left is what counts.
        if (kind == SideFile::Journal) {
            sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        } else {
            // Must come before the first read: only then does SQLite keep the log's index in its
            // own memory.
            sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close(db);
    QFile result(copy);
    if (!result.open(QIODevice::ReadOnly)) {
        played.error = EIO;
        return played;
    }
    // Read into memory now, since the folder goes when this function returns.
    played.file = result.readAll();
    played.made = true;
    return played;
}

} // namespace agent
