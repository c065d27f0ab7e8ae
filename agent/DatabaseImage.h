#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace agent {

// What the rules about a journal or log beside the database look at: images
// of the file in memory, read without writing anything, and the file as
// SQLite itself leaves it when it meets the journal or log, played onto
// copies in a private folder.

// The stamp as one image of the file shows it.
struct FileStamp {
    bool readable = false; // SQLite could read the image (an empty one counts)
    bool present = false; // it holds a stamp row
    QString fileId; // empty while the file has not been opened by an agent
    qint64 base = 0;
    qint64 generation = 0;

    // The row could be one of ours: an id as the agent gives them, or none
    // yet. A page of another table read in its place shows other values.
    bool looksLikeStamp() const;
};

// A read-only SQLite connection on bytes in memory: nothing on disk is
// touched, and no lock or index file is made.
class Image {
public:
    explicit Image(QByteArray bytes);
    ~Image();
    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    FileStamp stamp() const;
    // The page that holds the stamp row; 0 when there is none.
    quint32 stampPage() const;
    bool passesQuickCheck() const;
    // SQLite's whole check: also every index against its table.
    bool passesIntegrityCheck() const;

private:
    bool value(const char *sql, qint64 *result) const;
    bool checkSaysOk(const char *sql) const;

    QByteArray m_bytes;
    sqlite3 *m_db = nullptr;
    bool m_ready = false;
};

// The page's bytes within an image, empty past its end.
QByteArray pageOf(const QByteArray &image, quint32 page, quint32 pageSize);
// The image with one page as another image holds it (zeros past its end).
QByteArray withPage(QByteArray image, quint32 page, quint32 pageSize, const QByteArray &from);
// The page size an image's header gives; 0 for no database header.
quint32 pageSizeOf(const QByteArray &image);
// SQLite's count of the file's changes, which every write in rollback mode
// raises by one.
quint32 changeCounter(const QByteArray &image);

enum class SideFile { Journal, Log };

struct PlayedCopy {
    bool made = false; // false: the copies could not be written (error)
    int error = 0;
    QByteArray file; // the file as SQLite left it
};

// Copies the file and its journal or log into a private folder and lets
// SQLite open them there as it opens the database: a hot journal is played
// back by SQLite's own rules (a super-journal included, which stays where it
// is), a log's committed changes are brought into the copy. The folder is
// removed afterwards; nothing beside the database is touched.
PlayedCopy playedCopy(const QByteArray &file, const QByteArray &side, SideFile kind);

} // namespace agent
