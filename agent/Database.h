#pragma once

#include "DataDoor.h"
#include "FileLocks.h"
#include "LogCheck.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/types.h>

namespace agent {

// Thrown by every database call that fails; the command then answers with the
// code it carries and its transaction is rolled back.
struct Failure {
    QString code;
    // Why, where the code alone does not tell (the answer's "reason").
    QString reason = QString();
    // The file it concerns and what lies there ("kind"), where a file of the
    // database could not be opened because it is a link or no file.
    QString file = QString();
    QString kind = QString();
};

[[noreturn]] void fail(const char *code);

// The codes of a database failure; nothing of the command is stored.
extern const char kCannotOpen[]; // the file cannot be opened or read
// Another program had the database open (reading or writing) past the wait.
extern const char kBusy[];
extern const char kDiskFull[]; // the disk (or the user's share of it) is full
// The file at the database's path is no longer the one the agent has open
// (removed or replaced while it ran): nothing is written into the lost file.
extern const char kReplaced[];
bool isDatabaseFailure(const QString &code);
// The reason beside kCannotOpen, at the open or at any command, where another
// agent's look at a journal after a crash lasted past the wait: nothing was
// read or stored, and the journal was left to that agent.
extern const char kCheckedByAnotherAgent[];
// The reason where another agent's open lasted past the wait without a look
// under way (beside kCannotOpen at the open, kBusy at a command): nothing was
// read or stored, and a moment later the file can be used.
extern const char kOpenedByAnotherAgent[];

class Statement;

// One SQLite connection. The caller serialises access (one command at a time).
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (and if needed creates) the file and brings its schema up to date.
    // A file it creates is readable and writable by every user, or as the
    // place says once setModesOfPlace() was called. Returns false on failure, and
    // for a file that is another program's or fails SQLite's quick check,
    // which are left exactly as they are.
    bool open(const QString &path);
    // How often the open looks at a journal that changed before SQLite
    // played it.
    static const int kLooks = 3;
    void close();
    // The modes of the file it creates and of the journal follow the place
    // at each open (fileModesOf): a folder behind the user's link may have
    // been away at the start, or become a group's since.
    void setModesOfPlace(bool ofPlace) { m_modesOfPlace = ofPlace; }
    // The mode of a file it creates.
    void setCreateMode(mode_t mode) { m_createMode = mode; }
    // The mode the journal keeps, in place of the database's own, which
    // SQLite would give it: in the machine-wide folder a copy put in without
    // the folder's mode must not pass it on, and every other member would be
    // refused for the journal until its maker's next save. 0: SQLite's.
    void setJournalFileMode(mode_t mode) { m_journalFileMode = mode; }
    // Off for the base file that every new user copies: each copy gets an
    // id of its own at its first open.
    void setGivesId(bool givesId) { m_givesId = givesId; }
    // The agent's log: a symbolic link there that is not followed keeps the
    // file from being opened, as one at the file or its journal does.
    void setLogFile(const QString &path) { m_logFile = path; }

    // Why the last open() failed, as the "reason" of a db001 answer: "not
    // created", "no access", "damaged" (no database, or failing SQLite's
    // quick check), "foreign" (another program's database), "disk full",
    // "busy", "read only" (the file, its journal or its folder may be read
    // but not written), "log not set aside" (a journal or log written for
    // another file lies beside it and may not be moved), "log not readable",
    // "link" (the file, its journal, the agent's log, or a log beside the
    // file that may not be moved aside, is a symbolic link that is not
    // followed: see followsLinksIn), "look failed" (the journal or log
    // beside it could not be judged, or the file checked, for want of
    // memory, a read error or a full disk: nothing was changed; lookFailure()
    // says which), "checked by another agent" (kCheckedByAnotherAgent),
    // "opened by another agent" (kOpenedByAnotherAgent), "not a file" (a
    // named pipe, a socket, a device or a folder where the file, its journal,
    // its log or the log's index lies: openFailureKind() says which),
    // "link target missing" (the database is the account's link to a file,
    // or a folder, that is not there: its disk may not be mounted; nothing
    // is made), "beside link" (the database is the account's link, and its
    // journal or log lies beside the link, not beside the file), "read-only
    // disk" (as "read only" or "not created", on a disk mounted read-only)
    // or "other".
    QString openFailure() const { return m_openFailure; }
    // For "look failed": what kept the look from finishing.
    LookFailure lookFailure() const { return m_lookFailure; }
    // The file the failure is about, where it is not the database itself (a
    // journal, a log, the folder) or where the reason names it: "read only",
    // "log not set aside", "log not readable", "link", "not a file", and
    // "look failed" at a journal or log.
    QString openFailureFile() const { return m_openFailureFile; }
    // What lies there for "not a file": "named pipe", "socket", "device",
    // "folder" or "other".
    QString openFailureKind() const { return m_openFailureKind; }
    // For "link target missing", where the link leads; for "beside link",
    // where the file left beside the link belongs, beside the database.
    QString openFailureTarget() const { return m_openFailureTarget; }
    // The database file the last open judged, where the account's links
    // lead (as openFailureFile() names files); empty where it found none.
    QString judgedFile() const { return m_judgedFile; }
    // Whether the path still names the file that is open (same device and
    // inode).
    bool isStillAtPath() const;
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    // How long a write waits for another connection's lock (longer while
    // another agent opens the file); set before open().
    void setBusyWait(int ms) { m_busyWaitMs = ms; }

    void exec(const char *sql);
    // A write transaction: taken at once, so a command never meets another
    // writer half-way. Its first change raises the file's generation, so the
    // journal holds the stamp as it was (JournalRules.h). It ends with
    // commit(): the change is in the file itself, synced, before the write is
    // reported; another program that reads the file meanwhile makes the
    // commit wait (busy wait), then fail with kBusy, storing nothing. Or with
    // rollback().
    // Each transaction begins with SQLite's lock taken, where SQLite plays a
    // journal that lies beside the file: only one that a look judged the
    // file's own (PlayGate). One met that no look judged (another agent's
    // crash, a journal put beside the file since the open) is not played:
    // the file is closed and opened again, which looks at it first, and the
    // transaction begun then; where that open fails, the file stays closed
    // (openFailure()) and Failure is thrown.
    void begin();
    // A read transaction: the snapshot of the first statement holds for every
    // later one; another connection's write waits until it ends.
    void beginRead();
    void commit();
    void rollback();
    // A transaction is open: nothing of it is in the file yet.
    bool inTransaction() const;
    qint64 lastInsertId() const;
    int changes() const;
    sqlite3 *handle() const { return m_db; }
    QString lastError() const;
    // A command met a damaged page; the file must not be used further.
    bool isDamaged() const { return m_damaged; }
    void noteFailure(int rc);
    // Ends the command with the code that says why SQLite failed. osError:
    // errno right after the failing call.
    [[noreturn]] void failWith(int rc, int osError);

private:
    // One open, with one look at the journal and log. lookAgain: set where
    // the file or journal changed between the look and SQLite's open, or
    // SQLite met one the look did not judge.
    bool openOnce(const QString &path, bool *lookAgain);
    // Runs begin, then firstRead (null: none), which take SQLite's lock;
    // where SQLite met a journal no look judged, opens the file again first.
    void beginJudged(const char *begin, const char *firstRead);
    // Unread: there was no memory to read it, which says nothing of the file.
    enum class Kind { Empty, Ours, Foreign, Unread };
    Kind inspect();
    bool readInt(const char *sql, int *value);
    // The open's failure where a look or a check could not finish.
    void noteLookFailure(const LookFailure &failure);
    // SQLite's quick check: false, with the open's failure noted, where the
    // file fails it ("damaged") or it could not finish.
    bool quickCheck();
    // Keeps the first reason found while open() inspects the file.
    void noteOpenFailure(const QString &reason);
    void createSchema();
    // Raises the stamp's generation, the write's first change; markStamp:
    // then marks it with the write's journal (a stamp made before the mark
    // cannot take it).
    void raiseGeneration(bool markStamp = true);
    void markWithJournal();
    // Lets go of the place, whose gate then refuses every journal.
    void dropPlace();
    // Names what keeps this account from writing the open file: the file
    // itself, its journal, or the folder the journal must be made in. Empty
    // when nothing does.
    QString unwritablePart() const;
    // Notes the refusal of the database at path, the account's link (or
    // reached through links) to where nothing is: the link named is the one
    // on the way that leads nowhere, where the place shows it.
    void linkLeadsNowhere(const QString &path, QString link, QString target);
    // "read-only disk" where the folder's disk is mounted read-only, else
    // "read only".
    static QString readOnlyReason(const DataPlace &place);
    // Leaves the write-ahead log of earlier versions for the rollback
    // journal; false when another connection keeps the log open.
    bool useRollbackJournal();
    // SQLite's busy handler: waits for another connection's lock (LockWait).
    static int waitForLock(void *self, int tries);
    // The file SQLite has open and the journal it opened (journalFd) are
    // those the look judged, holding what they held.
    bool stillAsJudged(const LogSettling::JournalToPlay &judged, int journalFd) const;
    // Refuses the open, naming the file, where something other than a
    // regular file or a link lies at the name.
    bool notAFile(const DataPlace &place, const QString &name);
    // The same where the door refused one of SQLite's opens.
    bool refusedByDoor();
    // Says whether this agent's SQLite played the journal the look left
    // (playedHere: it opened it to play it) onto the file the look judged:
    // true where the file, under SQLite's lock, holds page 1 and the stamp
    // page as the look's SQLite left them.
    bool notePlayedJournal(const LogSettling::JournalToPlay &judged, bool playedHere);

    sqlite3 *m_db = nullptr;
    QString m_path;
    bool m_damaged = false;
    bool m_modesOfPlace = false;
    bool m_givesId = true;
    mode_t m_createMode = 0666;
    mode_t m_journalFileMode = 0;
    QString m_logFile;
    int m_busyWaitMs = 5000;
    // Settled at each open, kept to the close: every file of the database is
    // reached through it.
    std::shared_ptr<DataPlace> m_place;
    // The place's gate for this connection's plays: open only for the
    // journal the open's look judged, while the open reads the file first.
    PlayGate m_gate;
    FileLocks m_locks;
    std::optional<LockWait> m_lockWait;
    QString m_openFailure;
    QString m_openFailureFile;
    QString m_openFailureKind;
    QString m_openFailureTarget;
    QString m_judgedFile;
    LookFailure m_lookFailure;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

// A prepared statement bound by position (1-based); never built from request text.
class Statement {
public:
    Statement(Database &db, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int i, const QString &v);
    // Binds without copying: the text must outlive the statement's next step.
    Statement &bindStatic(int i, const QString &v);
    Statement &bindStatic(int i, const std::string &v); // UTF-8
    Statement &bind(int i, const QByteArray &v);
    Statement &bind(int i, qint64 v);
    Statement &bind(int i, int v) { return bind(i, qint64(v)); }
    Statement &bind(int i, double v);
    Statement &bindNull(int i);

    // Steps once: true while a row is available, false when done.
    bool step();
    // Steps a statement that may hit a uniqueness constraint: false when it did.
    bool stepUnlessConstraint();
    void reset();

    qint64 int64(int col) const { return sqlite3_column_int64(m_stmt, col); }
    double real(int col) const { return sqlite3_column_double(m_stmt, col); }
    bool isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
    QString text(int col) const;
    // Raw UTF-8 view of a text column, valid until the next step.
    const char *raw(int col, int *len) const;

private:
    Database &m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace agent
