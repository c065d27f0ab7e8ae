#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace agent {

// The one way to the files of a database. Its place is settled once per
// open: the folder is opened as a directory and its descriptor kept, its real
// path read from that descriptor; a database that is the account's own link
// (in a folder followsLinksIn() allows) is resolved once to its target's
// folder and name, which then is the place. Every file of the database (the
// file itself, its journal, the log and its index, the look's spill file) is
// reached only by a name within that folder, through its descriptor: never
// through a link, never blocking, and only as a regular file; anything else
// is refused at once and named. The one file outside it is the look's spill
// file where the folder takes none: made without a name in the temporary
// folder by the look itself (DatabaseView.h).
//
// SQLite's own opens go the same way. Its Unix layer opens, stats, deletes
// and asks about files by path; the agent replaces those system calls
// (xSetSystemCall), so that a path within a settled folder is reached
// through the folder's descriptor by the rules above, and gives SQLite the
// settled real path. Every connection of the agent uses one VFS over the
// system's (doorVfs()), which also holds the gate before a journal is played
// and the mode a journal keeps.
//
// A name that comes from a file's content (a super-journal named at a
// journal's end, the journals a super-journal lists) is data: whether it
// exists may be asked, as SQLite asks it to tell a committed transaction
// from a cut-off one; it may be read, but only as a regular file opened
// without blocking that is not the database itself (else it reads as empty);
// it is never deleted, changed, created or waited on. Only the database's
// own journal and log, and a super-journal beside it named as SQLite names
// one, are ever deleted.

// The bytes of a log's header: a log of no more holds no change.
const qint64 kLogHeaderBytes = 32;

// What lies at a name in the folder, a link as itself.
enum class FileKind { None, Regular, Link, Folder, NamedPipe, Socket, Device, Other };
FileKind kindOf(const struct stat &info);
// "named pipe", "socket", "device", "folder", ...: the words a refusal's
// answer carries ("kind").
QString kindName(FileKind kind);

// A file as it lies: which it is, its size and its last change (a symbolic
// link as itself, never what it points at).
struct FileState {
    bool present = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 changedNs = 0;
    bool operator==(const FileState &other) const;
};

struct PlayGate;
class RepeatedLines;

class DataPlace {
public:
    // Why settle() found no place.
    struct Refusal {
        int error = 0; // errno; ELOOP: a link that is not followed
        QString file; // the link, or the folder that cannot be opened
    };
    // Settles the place of the database at dbPath (absolute). Null with the
    // refusal where the folder cannot be opened or the file is a link that
    // is not followed where it lies.
    static std::shared_ptr<DataPlace> settle(const QString &dbPath, Refusal *refusal);
    ~DataPlace();
    DataPlace(const DataPlace &) = delete;
    DataPlace &operator=(const DataPlace &) = delete;

    int folderFd() const { return m_folderFd; }
    // The folder's real path, and the database's name in it.
    QString folder() const;
    QString name() const;
    // The real path of the database, as SQLite is given it.
    QString file() const;
    std::string nativeFile() const { return (m_folder == "/" ? m_folder : m_folder + '/') + m_name; }
    const std::string &nativeFolder() const { return m_folder; }
    // A file of the folder as the user knows it: under the folder as it was
    // named, or, where the database was reached through the account's link,
    // beside its target.
    QString shown(const QString &name) const;
    QString journalName() const;
    QString logName() const;
    QString logIndexName() const;
    QString shownFolder() const { return m_shownFolder; }
    // Whether links in this folder are the account's own (followsLinksIn).
    bool followsLinks() const { return m_followsLinks; }
    // Whether the database was reached through the account's link.
    bool throughLink() const { return m_throughLink; }
    // A journal or log with content that lies beside the account's link
    // rather than beside the file it leads to (the database moved alone):
    // the file, and its name in this folder. An empty file where none.
    struct LeftBehind {
        QString file;
        QString name;
    };
    LeftBehind leftBesideLink() const { return m_leftBesideLink; }
    // Whether the folder's disk takes no writes: mounted read-only, or a
    // write there got EROFS (a disk the system made read-only after errors
    // still counts as mounted for writing), at an open of the door's or
    // when asked (RecordsPlace::writesAt).
    bool takesNoWrites() const;
    // Whether a write there gets EROFS now, as asked of the disk.
    bool refusesWritesNow() const;
    // A write to a file of the folder got EROFS.
    void noteWriteRefused() const { m_writeRefused = true; }

    // The file at the name, a link as itself.
    FileKind kindAt(const QString &name, struct stat *info = nullptr) const;
    FileState stateOf(const QString &name) const;
    // Opens a file of the folder (open(2) flags; O_NOFOLLOW, O_NONBLOCK,
    // O_CLOEXEC and O_NOCTTY are added): -1 with errno where it cannot be
    // opened, ELOOP for a link, EINVAL for anything but a regular file.
    int open(const QString &name, int flags, mode_t mode = 0) const;
    // Makes the file where it is missing, with exactly the given mode
    // whatever the umask. False with errno where it can neither be made nor
    // found.
    bool create(const QString &name, mode_t mode) const;
    bool remove(const QString &name) const;
    // Renames within the folder without replacing anything there (EEXIST).
    bool renameNoReplace(const QString &from, const QString &to) const;
    // This account may write the file (errno tells why not); an empty name:
    // the folder.
    bool mayWrite(const QString &name) const;
    // A file without a name in the folder (O_TMPFILE), which goes with its
    // descriptor; -1 with errno where none can be made.
    int tempFile() const;

    // The mode the journal keeps, in place of the database's own, which
    // SQLite would give it; 0: SQLite's. Applied by SQLite's opens of the
    // journal, and here to one already there, where this account owns it.
    void setJournalMode(mode_t mode) { m_journalMode = mode; }
    mode_t journalMode() const { return m_journalMode; }
    void keepJournalMode() const;
    // The database file the agent has open: never read as a super-journal
    // (a second descriptor's close would drop SQLite's locks on it).
    void hold(dev_t device, ino_t inode);
    bool holds(dev_t device, ino_t inode) const;
    // The gate every play of this place's journal, and every read of its
    // log, passes (PlayGate); where none is set, every journal and every log
    // with content is refused.
    void setPlayGate(PlayGate *gate) { m_gate = gate; }
    PlayGate *playGate() const { return m_gate; }

    // The name of the VFS every connection of the agent opens with.
    static const char *doorVfs();

private:
    DataPlace() = default;

    int m_folderFd = -1;
    std::string m_folder; // real path
    std::string m_name;
    QString m_shownFolder;
    bool m_followsLinks = false;
    bool m_throughLink = false;
    LeftBehind m_leftBesideLink;
    mode_t m_journalMode = 0;
    dev_t m_heldDevice = 0;
    ino_t m_heldInode = 0;
    bool m_held = false;
    PlayGate *m_gate = nullptr;
    mutable std::atomic<bool> m_writeRefused { false };
};

// A journal or log met beside the file that no look judged (refused here at
// SQLite's open) or that was not written for it (moved aside by a look): one
// put back as often as it goes is told once a while (RepeatedLines.h).
RepeatedLines &sideFilesMetAgain();

// What the door last refused on this thread at an open of SQLite's: a link,
// or a file that is not a regular file, named as shown.
struct DoorRefusal {
    QString file;
    FileKind kind = FileKind::None;
};
DoorRefusal lastDoorRefusal();
void clearDoorRefusal();

// SQLite plays a hot journal at a read that finds the file unlocked: the
// first read of an open, or the first of any later transaction (a journal
// another agent's crash left, or one put beside the file since). It takes its
// exclusive lock, then opens the journal by its name for writing and plays
// it. Every such open of a place's journal passes its gate, run on the
// descriptor SQLite opened under SQLite's lock, before SQLite reads a byte of
// it: only the journal a look judged, holding what it held, passes (a
// journal renamed over the one judged is another file); any other, and any
// journal at all while none was judged, is refused: SQLite is told that it
// cannot be opened and plays nothing, and the connection's owner looks at it
// before SQLite may play it (Database.h). The same holds for a log (an
// earlier version's "-wal"), which SQLite reads wherever it finds one with
// content, whatever the file's header says: only the log the look judged
// the file's own is opened (one SQLite makes anew, empty, for a file whose
// header says log mode, passes too).
struct PlayGate {
    // Whether the journal SQLite opened is the one judged; empty while none
    // was: every journal is refused then.
    std::function<bool(int journalFd)> check;
    // The same for a log with content.
    std::function<bool(int logFd)> logCheck;
    // Run right before SQLite opens the journal (a test's pause).
    std::function<void()> beforeOpen;
    bool met = false; // SQLite opened a journal to play it
    bool refused = false; // a journal or log
};

// SQLite reads each file a super-journal lists (to tell whether the
// super-journal is still needed) as it plays a journal that names one; its
// own super-journals list at most 126, one for each database of a change.
// Within one scope (a look, or the play of the open), SQLite is given the
// super-journal the journal names as its first kNamesListed names, and at
// most kNamedFilesRead files named in a journal are read in all; any further
// one reads as empty, unlogged. The scope's end says in one line what was
// left out, so that whatever a journal names costs a look neither more time
// nor more log lines. Scopes are of one thread.
class NamedFilesScope {
public:
    static const int kNamesListed = 127;
    // The list and each name on it.
    static const int kNamedFilesRead = kNamesListed + 1;
    // superJournal: the name the journal played in the scope ends with, as
    // SQLite reads it (empty: none).
    explicit NamedFilesScope(const QByteArray &superJournal);
    ~NamedFilesScope();
    NamedFilesScope(const NamedFilesScope &) = delete;
    NamedFilesScope &operator=(const NamedFilesScope &) = delete;
};

// The rules above for SQLite's opens, for the look's own VFS.
namespace DoorRules {
// Whether SQLite may delete the file: the database's own journal or log, or
// a super-journal beside it as SQLite names one (superJournal: it is one).
// Anything else is left, and the call is logged.
bool mayDelete(const char *path, bool *superJournal = nullptr);
// A super-journal or a journal it lists, to be read: a descriptor on the
// regular file, or on an empty one in its place; -1 with errno (ENOENT)
// where nothing is there.
int openToRead(const char *path);
} // namespace DoorRules

} // namespace agent
