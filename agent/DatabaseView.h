#pragma once

#include "CheckAnswer.h"

#include <QString>
#include <memory>

struct sqlite3;

namespace agent {

class DataPlace;

// What the rules about a journal or log beside the database look at: the
// file as SQLite itself leaves it when it meets the journal or log, seen
// without a byte on disk changing.
//
// SQLite reads the file through the descriptor on which the look holds its
// lock (no other descriptor on the file is opened), and the journal or log
// from disk through the door (DataDoor.h), which also decides what a name
// read from a journal shows and that such a name is never deleted, as for
// the agent's own connection; everything it writes (the pages a journal
// plays back, a log brought in, the journal it empties or deletes
// afterwards) is kept by the view: the first 16 MiB in memory, the rest in a
// file without a name (O_TMPFILE), which no other process can open and which
// goes with the view, even at a crash: in the database's own folder (through
// the door), or where that takes none, in the temporary folder. So SQLite
// alone decides whether and how a journal is played, a super-journal
// included, and a view's memory stays bounded whatever the journal's size:
// where neither folder takes such a file, the view fails rather than keep
// more in memory. Nothing named is written to any folder.
//
// A view that cannot do its work (memory, a read or write error, a full disk
// for the pages kept aside) says so (failure()) rather than show something
// to be judged: only SQLite's word on the content (SQLITE_CORRUPT, a check
// whose first row is about the content, CheckAnswer.h) is about the file.

// The stamp as one view of the file shows it.
struct FileStamp {
    bool readable = false; // SQLite could read the view (an empty file counts)
    bool present = false; // it holds a stamp row
    QString fileId; // empty while the file has not been opened by an agent
    qint64 base = 0;
    qint64 generation = 0;
    // The number SQLite drew for the journal of the write that raised the
    // generation to nonceGeneration (-1: none yet, or a stamp without it).
    qint64 journalNonce = 0;
    qint64 nonceGeneration = -1;

    // The row could be one of ours: an id as the agent gives them, or none
    // yet. A page of another table read in its place shows other values.
    bool looksLikeStamp() const;
};

// The one file beside the database SQLite meets in a view; the other is as
// if it were not there.
enum class SideFile {
    // The file alone, read as a file without a log even where its header
    // says log mode.
    None,
    Journal,
    Log,
};

struct ViewFiles;

class DatabaseView {
public:
    // fd: the database, open for reading; the caller holds the lock that
    // keeps other connections out while the view is used. The place outlives
    // the view.
    DatabaseView(int fd, const DataPlace &place, SideFile side);
    ~DatabaseView();
    DatabaseView(const DatabaseView &) = delete;
    DatabaseView &operator=(const DatabaseView &) = delete;

    // Reads the file as an open does: SQLite plays a hot journal back here.
    // SQLite's result code.
    int open();
    // Brings the log's committed changes into the view (after open()). False
    // when SQLite could not.
    bool checkpoint();

    // The view differs from the file on disk.
    bool changed() const;
    // SQLite opened the journal to play it back: it took it for a write that
    // was cut off (its first byte is not zero), whether it changed the file
    // or not (a super-journal it names cannot be found, say).
    bool tookJournalToPlay() const;
    bool isEmpty() const;
    // SQLite's count of the file's changes in the view's header, which every
    // write in rollback mode raises by one; 0 without a header.
    quint32 changeCounter() const;
    FileStamp stamp();
    // The page that holds the stamp row; 0 when there is none.
    quint32 stampPage();
    // The bytes of a page as the view holds it (its size from the view's
    // header); empty where there is no such page.
    QByteArray page(quint32 number) const;
    CheckResult quickCheck();
    // SQLite's whole check: also every index against its table.
    CheckResult integrityCheck();
    // The first failure of the view itself, not of the file's content: a
    // SQLite result code (SQLITE_NOMEM, SQLITE_IOERR_..., SQLITE_FULL...), or
    // SQLITE_OK while there was none. After one, nothing the view shows can
    // be judged.
    int failure() const;
    // The failure as the user can act on it: for want of room, where and
    // about how much (what the view would keep aside on disk).
    LookFailure lookFailure() const;
    // The stamp read within the view with one page as the file on disk holds
    // it (read through a connection of its own).
    FileStamp stampWithPageOnDisk(quint32 page);

private:
    bool value(const char *sql, qint64 *result);
    CheckResult check(const char *sql);
    // Keeps a result that is not SQLite's word on the content as the view's
    // failure; returns it.
    int noted(int rc);
    bool reopened();
    bool connect();
    void disconnect();

    std::unique_ptr<ViewFiles> m_files;
    sqlite3 *m_db = nullptr;
};

// SQLite's header as the file on disk holds it.
struct DiskHeader {
    bool present = false; // the file holds the header's 100 bytes
    // SQLite's count of the file's changes, which every write in rollback
    // mode raises by one.
    quint32 changeCounter = 0;
    // Bytes 18 and 19, the versions that write and read the file, say
    // rollback journal (1), not log (2).
    bool rollbackMode = false;
    // Bytes 16 and 17: the size of a page.
    qint64 pageSize = 0;
};
DiskHeader headerOnDisk(int fd);

} // namespace agent
