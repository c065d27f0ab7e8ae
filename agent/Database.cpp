#include "Database.h"

#include "DataDoor.h"
#include "DataFolder.h"
#include "JournalRules.h"
#include "RepeatedLines.h"
#include "platform/place/RecordsPlace.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace agent {

const char kCannotOpen[] = "db001";
const char kBusy[] = "db002";
const char kDiskFull[] = "db003";
const char kReplaced[] = "db004";
const char kCheckedByAnotherAgent[] = "checked by another agent";
const char kOpenedByAnotherAgent[] = "opened by another agent";

void fail(const char *code)
{
    throw Failure { QString::fromLatin1(code) };
}

bool isDatabaseFailure(const QString &code)
{
    return code == QLatin1String(kCannotOpen) || code == QLatin1String(kBusy) || code == QLatin1String(kDiskFull)
        || code == QLatin1String(kReplaced);
}

namespace {

// Schema version kept in PRAGMA user_version.
const int kSchemaVersion = 1;
// Marks our files in PRAGMA application_id ("KNRO").
const int kApplicationId = 0x4B4E524F;
const char kMarkFile[] = "PRAGMA application_id=1263424079"; // kApplicationId
const char *const kOurTables[] = { "owners", "pets", "health", "testschedule", "readings" };

const char *const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS owners (
  owner_idx INTEGER PRIMARY KEY AUTOINCREMENT,
  owner_name TEXT NOT NULL,
  owner_birthday TEXT NOT NULL DEFAULT '',
  owner_birthdayNum TEXT NOT NULL DEFAULT '',
  owner_gender TEXT NOT NULL DEFAULT '',
  owner_email TEXT NOT NULL DEFAULT '',
  owner_dr_name TEXT NOT NULL DEFAULT '',
  owner_dr_number TEXT NOT NULL DEFAULT '',
  owner_hospital_name TEXT NOT NULL DEFAULT '',
  create_time TEXT NOT NULL DEFAULT '',
  create_dt TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS pets (
  pet_idx INTEGER PRIMARY KEY AUTOINCREMENT,
  owner_idx INTEGER NOT NULL REFERENCES owners(owner_idx) ON DELETE CASCADE,
  pet_name TEXT NOT NULL,
  pet_birthday TEXT NOT NULL DEFAULT '',
  pet_birthdayNum TEXT NOT NULL DEFAULT '',
  pet_sex TEXT NOT NULL DEFAULT '',
  pet_color TEXT NOT NULL DEFAULT '',
  pet_size TEXT NOT NULL DEFAULT '',
  pet_species TEXT NOT NULL DEFAULT '',
  pet_breed TEXT NOT NULL DEFAULT '',
  create_time TEXT NOT NULL DEFAULT '',
  create_dt TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS pets_by_owner ON pets(owner_idx, pet_idx);
CREATE TABLE IF NOT EXISTS health (
  pet_idx INTEGER PRIMARY KEY REFERENCES pets(pet_idx) ON DELETE CASCADE,
  height_upper TEXT NOT NULL DEFAULT '',
  height__upper_unit TEXT NOT NULL DEFAULT '',
  height TEXT NOT NULL DEFAULT '',
  height_unit TEXT NOT NULL DEFAULT '',
  weight TEXT NOT NULL DEFAULT '',
  weight_unit TEXT NOT NULL DEFAULT '',
  body_mess TEXT NOT NULL DEFAULT '',
  time_of_diagnosis TEXT NOT NULL DEFAULT '',
  is_insulin TEXT NOT NULL DEFAULT '',
  insulin_starting_period TEXT NOT NULL DEFAULT '',
  insulins TEXT NOT NULL DEFAULT '',
  begin_propose REAL NOT NULL,
  end_propose REAL NOT NULL,
  hypoglycemia REAL NOT NULL,
  hyperglycemia REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS testschedule (
  idx INTEGER PRIMARY KEY AUTOINCREMENT,
  pet_idx INTEGER NOT NULL UNIQUE REFERENCES pets(pet_idx) ON DELETE CASCADE,
  before_breakfast_work TEXT NOT NULL,
  before_lunch_work TEXT NOT NULL,
  before_dinner_work TEXT NOT NULL,
  night_work TEXT NOT NULL,
  sleep_work TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS readings (
  idx INTEGER PRIMARY KEY AUTOINCREMENT,
  pet_idx INTEGER NOT NULL REFERENCES pets(pet_idx) ON DELETE CASCADE,
  ddate INTEGER NOT NULL,
  dsec INTEGER NOT NULL,
  time TEXT NOT NULL,
  wdate TEXT NOT NULL,
  wsec INTEGER NOT NULL,
  wday INTEGER NOT NULL,
  value REAL NOT NULL,
  is_ketone INTEGER NOT NULL,
  manual TEXT NOT NULL DEFAULT '',
  memo TEXT NOT NULL DEFAULT '',
  exercise TEXT NOT NULL DEFAULT '',
  meal TEXT NOT NULL DEFAULT '',
  insulin_type TEXT NOT NULL DEFAULT '',
  insulin_amount TEXT NOT NULL DEFAULT '',
  flag_cs TEXT NOT NULL DEFAULT '',
  flag_meal TEXT NOT NULL DEFAULT '',
  flag_hilo TEXT NOT NULL DEFAULT '',
  flag_fasting TEXT NOT NULL DEFAULT '',
  flag_nomark TEXT NOT NULL DEFAULT '',
  flag_ketone TEXT NOT NULL DEFAULT '',
  flag_ext TEXT NOT NULL DEFAULT '',
  cloud TEXT NOT NULL DEFAULT '',
  breed TEXT NOT NULL DEFAULT '',
  update_date_time TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX IF NOT EXISTS readings_unique ON readings(pet_idx, dsec, value, is_ketone);
CREATE INDEX IF NOT EXISTS readings_by_wall ON readings(pet_idx, wdate, wsec, ddate);
)SQL";

// Files written before readings were ordered by their wall-clock time get the
// index that order needs; the one by instant serves no query any more.
const char *const kWallIndex = R"SQL(
CREATE INDEX IF NOT EXISTS readings_by_wall ON readings(pet_idx, wdate, wsec, ddate);
DROP INDEX IF EXISTS readings_by_time;
)SQL";

// The file's stamp (see JournalRules.h): one row, raised first by every
// write, which then marks it with the number SQLite drew for its journal
// ("journal_nonce", for the generation "nonce_generation"). "base" was kept
// by versions that wrote a log, whose logs are judged by it (EarlierLogs.h);
// files of those versions also have a column "origin", which nothing reads.
const char *const kStampSchema = R"SQL(
CREATE TABLE IF NOT EXISTS file_stamp (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  file_id TEXT NOT NULL,
  base INTEGER NOT NULL,
  generation INTEGER NOT NULL,
  journal_nonce INTEGER NOT NULL DEFAULT 0,
  nonce_generation INTEGER NOT NULL DEFAULT -1
);
INSERT OR IGNORE INTO file_stamp (id, file_id, base, generation) VALUES (1, '', 0, 0);
)SQL";
// The mark, for a stamp made before it.
const char *const kStampMark = R"SQL(
ALTER TABLE file_stamp ADD COLUMN journal_nonce INTEGER NOT NULL DEFAULT 0;
ALTER TABLE file_stamp ADD COLUMN nonce_generation INTEGER NOT NULL DEFAULT -1;
)SQL";

QString newFileId()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

// How an answer names what the door refused: a link by its reason alone
// (its target is named beside it), anything else that is no file with the
// kind of thing it is.
struct DoorReason {
    QString reason;
    QString kind;
};
DoorReason reasonFor(const DoorRefusal &refused)
{
    if (refused.kind == FileKind::Link)
        return { QStringLiteral("link"), QString() };
    return { QStringLiteral("not a file"), kindName(refused.kind) };
}

// The reason a failed SQLite call gives for not opening the file.
QString reasonOf(int rc, int osError)
{
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("damaged");
    case SQLITE_FULL:
        return QStringLiteral("disk full");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("busy");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("no access");
    case SQLITE_CANTOPEN:
        if (osError == EROFS)
            return QStringLiteral("read-only disk");
        return osError == EACCES || osError == EPERM ? QStringLiteral("no access") : QStringLiteral("other");
    case SQLITE_IOERR:
        if (osError == ENOSPC || osError == EDQUOT || osError == EFBIG)
            return QStringLiteral("disk full");
        if (osError == EROFS)
            return QStringLiteral("read-only disk");
        return osError == EACCES || osError == EPERM ? QStringLiteral("no access") : QStringLiteral("other");
    default:
        return QStringLiteral("other");
    }
}

// Test hooks, read by the agent's tests alone: where the variable names a
// file, an open that leaves a journal for SQLite to play waits until that
// file exists (at most a minute), so that a test can change the files in
// between: after the look, before SQLite's first read (which takes its lock
// and plays the journal); or under that lock, right before SQLite opens the
// journal by its name.
void testHookWait(const char *variable, const char *before)
{
    const QByteArray go = qgetenv(variable);
    if (go.isEmpty())
        return;
    qWarning() << "test hook: waiting for" << go << before;
    for (int waited = 0; ::access(go.constData(), F_OK) != 0 && waited < 6000; ++waited)
        ::usleep(10000);
}

} // namespace

Database::~Database()
{
    close();
}

bool Database::open(const QString &path)
{
    // Where it meets a journal or log put back as often as it goes, its lines
    // may be held back (sideFilesMetAgain): written again once it ends.
    const QuietEnd quietEnd;
    // A file or journal that changed between the look and SQLite's open
    // (a backup copied over the file, another program's write) is looked at
    // again, never opened on the verdict about the one before.
    for (int look = 1;; ++look) {
        bool lookAgain = false;
        if (openOnce(path, &lookAgain) || !lookAgain)
            return isOpen();
        if (look == kLooks) {
            qWarning() << "the database or its journal kept changing while it was opened:" << path;
            m_openFailure = QStringLiteral("busy");
            return false;
        }
    }
}

bool Database::openOnce(const QString &path, bool *lookAgain)
{
    close();
    m_openFailure.clear();
    m_openFailureFile.clear();
    m_openFailureKind.clear();
    m_openFailureTarget.clear();
    m_judgedFile.clear();
    m_lookFailure = LookFailure();
    // Every call into SQLite is already serialised by the agent; the
    // library's own count of allocated memory would take a global lock for
    // each allocation. Only possible before the library is first set up.
    static const int memStatus = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(memStatus)
    // The place is settled once for the whole open: the file, its journal
    // and log, the locks, the look and SQLite all reach the same files, by
    // their names in that folder. A symbolic link where the agent keeps a
    // file, in a folder others may write, may lead to a file of this
    // account's that is no concern of theirs: nothing is opened, emptied,
    // changed or served through it.
    const QString folder = QFileInfo(path).absolutePath();
    DataPlace::Refusal refused;
    std::shared_ptr<DataPlace> place = DataPlace::settle(path, &refused);
    // A link on the way to the folder that leads nowhere (the data folder,
    // or a folder above it, a link to a disk not there): nothing is made at
    // either end.
    if (!place && refused.error == ENOENT && refused.file == folder) {
        const RecordsPlace described = RecordsPlace::of(path);
        if (described.leadsNowhere() && !described.brokenLink().ofFile) {
            linkLeadsNowhere(path, described.brokenLink().path, described.brokenLink().leadsTo);
            return false;
        }
    }
    if (!place && refused.error == ENOENT && refused.file == folder && QDir().mkpath(folder))
        place = DataPlace::settle(path, &refused);
    if (!place && refused.error == ELOOP) {
        qWarning() << refused.file << "is a symbolic link to" << QFileInfo(refused.file).symLinkTarget()
                   << "- nothing is opened or changed through it, the database is not opened";
        m_openFailure = QStringLiteral("link");
        m_openFailureFile = refused.file;
        return false;
    }
    // The account's link, to a folder that is not there: its disk may just
    // not be mounted, and nothing is made in the database's place.
    if (!place && (refused.error == ENOENT || refused.error == ENOTDIR) && refused.file != folder) {
        linkLeadsNowhere(path, refused.file, QFileInfo(refused.file).symLinkTarget());
        return false;
    }
    if (!place) {
        qWarning() << "cannot reach the database" << path << "-" << refused.file << std::strerror(refused.error);
        m_openFailure = QStringLiteral("not created");
        return false;
    }
    if (m_modesOfPlace) {
        const FileModes modes = fileModesOf(path);
        m_createMode = modes.database;
        m_journalFileMode = modes.journal;
    }
    place->setJournalMode(m_journalFileMode);
    m_gate = PlayGate();
    place->setPlayGate(&m_gate);
    m_judgedFile = place->shown(place->name());
    // The journal is never taken through a link, as SQLite never plays one.
    const QString journal = place->journalName();
    const QString linked = place->kindAt(journal) == FileKind::Link ? place->shown(journal)
        : isLinkNotFollowed(m_logFile)                              ? m_logFile
                                                                    : QString();
    if (!linked.isEmpty()) {
        qWarning() << linked << "is a symbolic link to" << QFileInfo(linked).symLinkTarget()
                   << "- nothing is opened or changed through it, the database is not opened";
        m_openFailure = QStringLiteral("link");
        m_openFailureFile = linked;
        return false;
    }
    // Nothing but a regular file is opened: a named pipe, say, would keep
    // every open waiting, the stop included.
    for (const QString &name : { place->name(), journal, place->logName(), place->logIndexName() }) {
        if (notAFile(*place, name))
            return false;
    }
    // The file itself is made where it is missing, with exactly the given
    // mode whatever the umask; SQLite gives its journal the same mode. Never
    // at the end of a link: its target's disk may just not be there.
    errno = ENOENT;
    if (place->kindAt(place->name()) == FileKind::None
        && (place->throughLink() || !place->create(place->name(), m_createMode))) {
        const int error = errno;
        if (place->throughLink()) {
            linkLeadsNowhere(path, path, place->file());
            return false;
        }
        qWarning() << "cannot create" << place->file() << std::strerror(error);
        m_openFailure = error == ENOSPC || error == EDQUOT ? QStringLiteral("disk full")
            : error == EROFS                               ? QStringLiteral("read-only disk")
                                                           : QStringLiteral("not created");
        if (error == EROFS)
            m_openFailureFile = place->shown(place->name());
        return false;
    }
    // The database moved alone behind the account's link, its journal or
    // log left beside the link: without it the file would read as damaged or
    // short of records. Nothing is moved from here.
    const DataPlace::LeftBehind left = place->leftBesideLink();
    if (!left.file.isEmpty()) {
        qWarning() << left.file << "lies beside the link" << path << "- it belongs beside the database, at"
                   << place->shown(left.name) << "; nothing is opened or changed";
        m_openFailure = QStringLiteral("beside link");
        m_openFailureFile = left.file;
        m_openFailureTarget = place->shown(left.name);
        return false;
    }
    // From here to the end of the open, other agents wait for this one (also
    // past their busy wait), and its own descriptor on the file is kept.
    m_place = place;
    if (!m_locks.open(*place))
        qDebug() << "cannot look at" << place->file() << std::strerror(errno);
    const bool marked = m_locks.markOpening();
    const auto unmark = qScopeGuard([this] {
        m_locks.unmarkOpening();
        if (!m_db) {
            m_locks.close();
            dropPlace();
        }
    });
    // Another agent's open lasts past the wait: a journal is neither looked
    // at nor played here meanwhile. Only where that agent's look is under
    // way is the file being checked after a crash.
    if (!marked) {
        const bool looking = m_locks.anotherAgentLooking();
        qWarning().noquote() << "another agent is still opening" << path
                             << (looking ? "(looking at a journal a crash left)" : "(no look under way)")
                             << "- the database is not opened meanwhile";
        m_openFailure = QLatin1String(looking ? kCheckedByAnotherAgent : kOpenedByAnotherAgent);
        return false;
    }
    // A journal or log beside the file is judged before SQLite would play it
    // onto this file: the file's own is left to SQLite, another file's moved
    // aside.
    const LogSettling settled = settleLogs(*place, m_locks, m_busyWaitMs);
    const QString settledName = QFileInfo(settled.log).fileName();
    switch (settled.verdict) {
    case LogVerdict::Stuck:
        m_openFailure = place->kindAt(settledName) == FileKind::Link ? QStringLiteral("link")
                                                                     : QStringLiteral("log not set aside");
        m_openFailureFile = settled.log;
        return false;
    case LogVerdict::Unreadable:
        if (settled.error == EINVAL && notAFile(*place, settledName))
            return false;
        m_openFailure = settled.error == EACCES || settled.error == EPERM ? QStringLiteral("log not readable")
            : settled.error == ELOOP                                      ? QStringLiteral("link")
                                                                          : QStringLiteral("other");
        m_openFailureFile = settled.log;
        return false;
    case LogVerdict::NotWritable:
        m_openFailure = readOnlyReason(*place);
        m_openFailureFile = settled.log;
        return false;
    case LogVerdict::Damaged:
        m_openFailure = QStringLiteral("damaged");
        return false;
    case LogVerdict::LookFailed:
        m_openFailure = QStringLiteral("look failed");
        m_openFailureFile = settled.log;
        m_lookFailure = settled.failure;
        return false;
    default:
        break;
    }
    place->keepJournalMode();
    sqlite3 *db = nullptr;
    // SQLite is given the settled real path, which it names as the look
    // does; through the door it reaches each file there by its name alone.
    const QByteArray native = QByteArray::fromStdString(place->nativeFile());
    const FileState before = place->stateOf(place->name());
    clearDoorRefusal();
    const int rc = sqlite3_open_v2(native.constData(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, DataPlace::doorVfs());
    if (rc != SQLITE_OK) {
        const int error = sqlite3_system_errno(db);
        qWarning() << "cannot open" << place->file() << (db ? sqlite3_errmsg(db) : "");
        const bool linkedNow = sqlite3_extended_errcode(db) == SQLITE_CANTOPEN_SYMLINK;
        sqlite3_close(db);
        // A link or another kind of file put there since the start of the
        // open.
        if (refusedByDoor())
            return false;
        // No memory to open it says nothing of the file.
        if (causeOf(rc, error) == LookFailure::Cause::Memory) {
            noteLookFailure(lookFailureOf(rc, error));
            return false;
        }
        m_openFailure = linkedNow ? QStringLiteral("link") : reasonOf(rc, error);
        // The disk is named by the file: through the account's link, on
        // another disk than the folder's. A file this account may not open
        // is named too, so that its owner is (another member's, in a shared
        // folder).
        if (linkedNow || m_openFailure == QLatin1String("read-only disk")
            || m_openFailure == QLatin1String("no access"))
            m_openFailureFile = place->shown(place->name());
        return false;
    }
    // The file opened is the one that was at the name just before: it stayed
    // there while SQLite opened it.
    const FileState after = place->stateOf(place->name());
    if (!before.present || !after.present || after.device != before.device || after.inode != before.inode) {
        qWarning() << "the file changed while it was opened:" << place->file();
        m_openFailure = QStringLiteral("other");
        sqlite3_close(db);
        return false;
    }
    m_device = dev_t(after.device);
    m_inode = ino_t(after.inode);
    place->hold(m_device, m_inode);
    m_db = db;
    m_path = path;
    m_damaged = false;
    // SQLite opens a file it may not write for reading only, and says so
    // only at the first save: a file that cannot take a save is not served.
    const QString unwritable = unwritablePart();
    if (!unwritable.isEmpty()) {
        qWarning() << "this account may not write" << unwritable << "- the database is not opened";
        m_openFailure = readOnlyReason(*place);
        m_openFailureFile = unwritable;
        close();
        return false;
    }
    // Until the file is known to be ours and sound, closing must not bring
    // a log of an earlier version into it.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    try {
        sqlite3_busy_handler(m_db, &Database::waitForLock, this);
        // Held from the first read to the end of the open: SQLite plays a hot
        // journal (judged the file's own) back under its exclusive lock, and
        // in this mode keeps the journal file instead of deleting it, which
        // in a group folder with the sticky bit only its maker may do; it
        // empties it afterwards, as a backup taken then must find it.
        exec("PRAGMA locking_mode=EXCLUSIVE");
        exec("PRAGMA journal_size_limit=0");
        // SQLite plays the journal the look left it only onto the file and
        // with the journal the look judged, as found under SQLite's
        // exclusive lock right before: a file put in since (a backup copied
        // over it), or another journal, is looked at again. A file's time
        // says nothing here: any writer may set it back.
        // Any other journal or log SQLite meets (one put there since the
        // look, or one the look left while another program held the file)
        // is not played, and the file is looked at again.
        if (settled.logToRead.left) {
            const LogSettling::LogToRead judged = settled.logToRead;
            m_gate.logCheck = [judged](int logFd) {
                struct stat log { };
                return ::fstat(logFd, &log) == 0 && quint64(log.st_dev) == judged.device
                    && quint64(log.st_ino) == judged.inode;
            };
        }
        if (settled.toPlay.left) {
            testHookWait("KANORO_AGENT_TEST_HOOK_WAIT_BEFORE_OPEN", "before SQLite reads the database");
            m_gate.check = [this, &settled](int journalFd) { return stillAsJudged(settled.toPlay, journalFd); };
            m_gate.beforeOpen = [] {
                testHookWait("KANORO_AGENT_TEST_HOOK_WAIT_BEFORE_JOURNAL_OPEN", "before SQLite opens the journal");
            };
        }
        // Nothing is written before the file is known to be ours and sound:
        // another program's file or a damaged one is left as it is.
        clearDoorRefusal();
        Kind kind = Kind::Unread;
        PlayGate gate;
        {
            // Closed again right after: what SQLite meets later, no look judged.
            const auto closeGate = qScopeGuard([this, &gate] { gate = std::exchange(m_gate, PlayGate()); });
            const NamedFilesScope named(settled.toPlay.superJournal);
            kind = inspect();
        }
        if (gate.refused) {
            qWarning() << "the database or its journal changed since the look, or the look left it:" << path
                       << "- looked at again";
            close();
            m_openFailure.clear();
            *lookAgain = true;
            return false;
        }
        const bool playedAsJudged = settled.toPlay.left && notePlayedJournal(settled.toPlay, gate.met);
        if (refusedByDoor()) {
            close();
            return false;
        }
        if (kind == Kind::Unread) {
            qWarning() << "no memory to read the database, left untouched:" << path;
            close();
            return false;
        }
        if (kind == Kind::Foreign) {
            noteOpenFailure(QStringLiteral("damaged"));
            qWarning() << (m_openFailure == QLatin1String("foreign") ? "not a Kanoro database"
                                                                     : "not readable as a database")
                       << "(" << m_openFailure << "), left untouched:" << path;
            close();
            return false;
        }
        // The look checked the file SQLite leaves with that journal in full:
        // where this agent's SQLite played it onto the file the look judged,
        // the quick check would read the same file again.
        if (kind == Kind::Ours && !playedAsJudged && !quickCheck()) {
            close();
            return false;
        }
        // A rollback journal with a sync at every commit: a reply that
        // reports success means the change is in the file itself, on disk,
        // also across a power loss.
        if (!useRollbackJournal()) {
            const QString unwritableLog = unwritablePart();
            qWarning() << "the log of an earlier version is kept open by another program:" << path;
            noteOpenFailure(unwritableLog.isEmpty() ? QStringLiteral("busy") : readOnlyReason(*m_place));
            m_openFailureFile = unwritableLog;
            close();
            return false;
        }
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA foreign_keys=ON");
        createSchema();
        exec("PRAGMA locking_mode=NORMAL");
        // The lock is let go at the next read.
        exec("SELECT count(*) FROM sqlite_master");
    } catch (const Failure &f) {
        qWarning() << "cannot prepare" << path << lastError();
        if (!refusedByDoor())
            m_openFailure = reasonOf(sqlite3_extended_errcode(m_db), sqlite3_system_errno(m_db));
        if (f.reason == QLatin1String("read-only disk") || m_openFailure == QLatin1String("read-only disk")) {
            m_openFailure = QStringLiteral("read-only disk");
            m_openFailureFile = place->shown(place->name());
        }
        close();
        return false;
    }
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    qDebug() << "database open" << path;
    return true;
}

bool Database::stillAsJudged(const LogSettling::JournalToPlay &judged, int journalFd) const
{
    // The look read the file through the descriptor the locks hold: it must
    // be the file SQLite has open, holding what it held. The journal SQLite
    // opened by its name is the one judged, not one put at the name since.
    struct stat held { };
    struct stat journal { };
    return m_locks.fd() >= 0 && ::fstat(m_locks.fd(), &held) == 0 && held.st_dev == m_device && held.st_ino == m_inode
        && ::fstat(journalFd, &journal) == 0 && quint64(journal.st_dev) == judged.journalDevice
        && quint64(journal.st_ino) == judged.journalInode
        && JudgedPages::ofFileAndJournal(m_locks.fd(), judged.stampPage, journalFd) == judged.met;
}

bool Database::notAFile(const DataPlace &place, const QString &name)
{
    const FileKind kind = place.kindAt(name);
    if (kind == FileKind::None || kind == FileKind::Regular || kind == FileKind::Link)
        return false;
    m_openFailure = QStringLiteral("not a file");
    m_openFailureFile = place.shown(name);
    m_openFailureKind = kindName(kind);
    qWarning().noquote() << m_openFailureFile << "is a" << m_openFailureKind
                         << "- not a file; nothing is opened there, the database is not opened";
    return true;
}

bool Database::refusedByDoor()
{
    const DoorRefusal refused = lastDoorRefusal();
    if (refused.file.isEmpty())
        return false;
    const DoorReason named = reasonFor(refused);
    m_openFailure = named.reason;
    m_openFailureFile = refused.file;
    m_openFailureKind = named.kind;
    return true;
}

bool Database::notePlayedJournal(const LogSettling::JournalToPlay &judged, bool playedHere)
{
    // SQLite empties a journal it played (journal_size_limit=0), or deletes
    // it (another program's connection).
    const QString journal = m_place->shown(m_place->journalName());
    if (m_place->stateOf(m_place->journalName()).size > 0) {
        qWarning() << "the journal" << journal << "was not played at the open";
        return false;
    }
    if (!playedHere) {
        qWarning() << "the write that was cut off was undone from" << journal << "by another connection";
        return false;
    }
    // Read under SQLite's lock, through the descriptor on the file SQLite
    // has open.
    struct stat held { };
    if (m_locks.fd() < 0 || ::fstat(m_locks.fd(), &held) != 0 || held.st_dev != m_device || held.st_ino != m_inode
        || JudgedPages::ofFile(m_locks.fd(), judged.stampPage) != judged.played) {
        qWarning() << "the write that was cut off was undone from" << journal
                   << "but the file is not as the look left it - it is checked again";
        return false;
    }
    qWarning().nospace() << "this agent (process " << ::getpid() << ") undid the write that was cut off, from "
                         << journal;
    return true;
}

int Database::waitForLock(void *self, int tries)
{
    auto *db = static_cast<Database *>(self);
    if (tries == 0)
        db->m_lockWait.emplace(db->m_locks, db->m_busyWaitMs);
    return db->m_lockWait->goOn() ? 1 : 0;
}

bool Database::useRollbackJournal()
{
    // From the write-ahead log of an earlier version, the change brings the
    // whole log into the file and removes it; it needs every other
    // connection closed.
    Statement mode(*this, "PRAGMA journal_mode=TRUNCATE");
    const bool changed = mode.step() && mode.text(0) == QLatin1String("truncate");
    mode.reset();
    return changed;
}

void Database::linkLeadsNowhere(const QString &path, QString link, QString target)
{
    // Named as the program names it: the link on the way whose target is
    // not there, in a chain too.
    const RecordsPlace described = RecordsPlace::of(path);
    if (described.leadsNowhere()) {
        link = described.brokenLink().path;
        target = described.brokenLink().leadsTo;
    }
    qWarning() << link << "is a link to" << target
               << "where there is no file (its disk may not be mounted) - nothing is made or opened";
    m_openFailure = QStringLiteral("link target missing");
    m_openFailureFile = link;
    m_openFailureTarget = target;
}

QString Database::readOnlyReason(const DataPlace &place)
{
    // No owner or mode lets anyone write on a disk that takes no writes.
    return place.takesNoWrites() ? QStringLiteral("read-only disk") : QStringLiteral("read only");
}

QString Database::unwritablePart() const
{
    const DataPlace &place = *m_place;
    if (sqlite3_db_readonly(m_db, "main") == 1)
        return place.shown(place.name());
    for (const QString &side : { place.journalName(), place.logName(), place.logIndexName() }) {
        // SQLite never opens one through a link (one at the journal keeps the
        // file from being opened at all): what it points at is no concern.
        // One that another program's commit deleted meanwhile is no file
        // this account cannot write.
        if (place.kindAt(side) == FileKind::Regular && !place.mayWrite(side) && errno != ENOENT)
            return place.shown(side);
    }
    // The journal is made at the first write where it is missing.
    if (place.kindAt(place.journalName()) == FileKind::None && !place.mayWrite(QString()))
        return place.shownFolder();
    return QString();
}

void Database::dropPlace()
{
    if (m_place)
        m_place->setPlayGate(nullptr);
    m_place.reset();
}

bool Database::isStillAtPath() const
{
    // The path as the user named it (a restore may have put another folder
    // in its place), and the name in the folder SQLite reaches.
    struct stat info { };
    if (!m_place || ::stat(QFile::encodeName(m_path).constData(), &info) != 0 || info.st_dev != m_device
        || info.st_ino != m_inode)
        return false;
    const FileState here = m_place->stateOf(m_place->name());
    return here.present && here.device == quint64(m_device) && here.inode == quint64(m_inode);
}

void Database::close()
{
    if (!m_db) {
        m_locks.close();
        dropPlace();
        return;
    }
    // A damaged file is not written, and neither is a file that no longer
    // lies at the path: SQLite would also delete the log at the path, which
    // may by now be another file's.
    if (m_damaged || !isStillAtPath())
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    // Only now: closing any descriptor on the file would drop SQLite's locks.
    m_locks.close();
    dropPlace();
    qDebug() << "database closed" << m_path;
}

Database::Kind Database::inspect()
{
    // A file that is not SQLite at all fails the first read.
    int objects = 0, application = 0, version = 0;
    if (!readInt("SELECT count(*) FROM sqlite_master", &objects) || !readInt("PRAGMA application_id", &application)
        || !readInt("PRAGMA user_version", &version))
        return m_lookFailure.cause == LookFailure::Cause::Memory ? Kind::Unread : Kind::Foreign;
    if (objects == 0 && application == 0 && version == 0)
        return Kind::Empty;
    if (application == kApplicationId)
        return Kind::Ours;
    if (application != 0 || version != kSchemaVersion) {
        noteOpenFailure(QStringLiteral("foreign"));
        return Kind::Foreign;
    }
    // Written before files were marked: ours when it holds our tables.
    for (const char *table : kOurTables) {
        int found = 0;
        const QByteArray sql
            = QByteArray("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='") + table + "'";
        if (!readInt(sql.constData(), &found) || found != 1) {
            noteOpenFailure(QStringLiteral("foreign"));
            return Kind::Foreign;
        }
    }
    return Kind::Ours;
}

bool Database::readInt(const char *sql, int *value)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    const bool ok = rc == SQLITE_ROW;
    const int osError = sqlite3_system_errno(m_db);
    if (ok)
        *value = sqlite3_column_int(st, 0);
    else if (causeOf(rc, osError) == LookFailure::Cause::Memory)
        noteLookFailure(lookFailureOf(rc, osError));
    else
        noteOpenFailure(reasonOf(rc, osError));
    sqlite3_finalize(st);
    return ok;
}

bool Database::quickCheck()
{
    // A page SQLite could not get without naming why was for memory or a
    // read: which one, the system's word may tell.
    errno = 0;
    const CheckAnswer answer = runCheck(m_db, "PRAGMA quick_check(10)", SQLITE_IOERR);
    const int osError = sqlite3_system_errno(m_db) ? sqlite3_system_errno(m_db) : errno;
    switch (answer.result) {
    case CheckResult::Sound:
        return true;
    case CheckResult::Fails:
        qWarning().noquote() << "quick check:" << answer.said;
        qWarning() << "database is damaged, left untouched:" << m_path;
        noteOpenFailure(QStringLiteral("damaged"));
        return false;
    case CheckResult::NotRun:
        break;
    }
    // Only SQLite's own verdict on the file calls it damaged; memory, a lock
    // or a read error says nothing about the records.
    qWarning().noquote() << "the quick check could not finish:" << sqlite3_errstr(answer.failure) << answer.said;
    const LookFailure failure = lookFailureOf(answer.failure, osError);
    if (failure.cause == LookFailure::Cause::Memory || failure.cause == LookFailure::Cause::Read)
        noteLookFailure(failure);
    else
        noteOpenFailure(reasonOf(answer.failure, osError));
    return false;
}

void Database::noteLookFailure(const LookFailure &failure)
{
    noteOpenFailure(QStringLiteral("look failed"));
    if (m_lookFailure.cause == LookFailure::Cause::None)
        m_lookFailure = failure;
}

void Database::noteOpenFailure(const QString &reason)
{
    if (m_openFailure.isEmpty())
        m_openFailure = reason;
}

void Database::createSchema()
{
    Statement version(*this, "PRAGMA user_version");
    version.step();
    const int current = int(version.int64(0));
    version.reset();
    Statement application(*this, "PRAGMA application_id");
    application.step();
    const bool marked = application.int64(0) == kApplicationId;
    application.reset();
    Statement wallIndex(*this, "SELECT count(*) FROM sqlite_master WHERE type='index' AND name='readings_by_wall'");
    wallIndex.step();
    const bool indexed = wallIndex.int64(0) != 0;
    wallIndex.reset();
    Statement stampTable(*this, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='file_stamp'");
    stampTable.step();
    const bool stamped = stampTable.int64(0) != 0;
    stampTable.reset();
    bool hasId = false;
    bool stampMarked = false;
    if (stamped) {
        Statement id(*this, "SELECT count(*) FROM file_stamp WHERE id=1 AND file_id<>''");
        id.step();
        hasId = id.int64(0) != 0;
        Statement mark(*this, "SELECT count(*) FROM pragma_table_info('file_stamp') WHERE name='nonce_generation'");
        mark.step();
        stampMarked = mark.int64(0) != 0;
    }
    if (current >= kSchemaVersion && marked && indexed && stamped && stampMarked && (hasId || !m_givesId))
        return;
    exec("BEGIN IMMEDIATE");
    try {
        const auto giveId = [this](bool markStamp) {
            Statement give(*this, "UPDATE file_stamp SET file_id=?, base=-1, generation=generation+1 WHERE id=1");
            give.bind(1, newFileId()).step();
            if (markStamp)
                markWithJournal();
        };
        // A stamped file's stamp changes first, as in every write.
        if (stamped && m_givesId && !hasId)
            giveId(stampMarked);
        else if (stamped)
            raiseGeneration(stampMarked);
        if (current < kSchemaVersion) {
            exec(kSchema);
            exec("PRAGMA user_version=1");
        }
        exec(kWallIndex);
        exec(kStampSchema);
        if (stamped && !stampMarked)
            exec(kStampMark);
        exec(kMarkFile);
        if (!stamped && m_givesId)
            giveId(true);
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

void Database::noteFailure(int rc)
{
    // A damaged page found while working: nothing more is written to the file.
    if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB)
        m_damaged = true;
}

void Database::failWith(int rc, int osError)
{
    noteFailure(rc);
    qWarning() << "sql failed:" << lastError() << "code" << sqlite3_extended_errcode(m_db) << "errno" << osError
               << "system errno" << sqlite3_system_errno(m_db);
    switch (rc & 0xff) {
    case SQLITE_BUSY:
        // Not another program: another agent still opens the file past the
        // wait, looking at a journal a crash left or not.
        if (m_locks.anotherAgentLooking())
            throw Failure { QString::fromLatin1(kCannotOpen), QString::fromLatin1(kCheckedByAnotherAgent) };
        if (m_locks.anotherAgentOpening())
            throw Failure { QString::fromLatin1(kBusy), QString::fromLatin1(kOpenedByAnotherAgent) };
        fail(kBusy);
    case SQLITE_FULL:
        fail(kDiskFull);
    case SQLITE_NOMEM:
        // The command is undone: told as memory, as a request the agent had
        // no memory for, never as something wrong with the file.
        throw Failure { QString::fromLatin1(kBusy), QStringLiteral("memory") };
    case SQLITE_IOERR:
        // A write past the disk's end, the user's quota or a file-size limit:
        // SQLite names only the last of these SQLITE_FULL.
        if (osError == ENOSPC || osError == EDQUOT || osError == EFBIG)
            fail(kDiskFull);
        break;
    default:
        break;
    }
    // The disk turned read-only under the agent (after errors, say): the
    // write got EROFS, or SQLite, refused the journal for writing, opened it
    // for reading and could not write it.
    if (m_place && (osError == EROFS || sqlite3_system_errno(m_db) == EROFS || m_place->refusesWritesNow())) {
        m_place->noteWriteRefused();
        throw Failure { QString::fromLatin1(kCannotOpen), QStringLiteral("read-only disk"),
            m_place->shown(m_place->name()) };
    }
    // A link or no file put in the folder since the open, where SQLite
    // opens the journal or the log: named, as at the open.
    const DoorRefusal refused = lastDoorRefusal();
    if (!refused.file.isEmpty()) {
        const DoorReason named = reasonFor(refused);
        throw Failure { QString::fromLatin1(kCannotOpen), named.reason, refused.file, named.kind };
    }
    fail(kCannotOpen);
}

void Database::exec(const char *sql)
{
    char *err = nullptr;
    errno = 0;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const int osError = errno;
        qWarning() << "sql failed:" << (err ? err : "") << sql;
        sqlite3_free(err);
        failWith(rc, osError);
    }
}

void Database::begin()
{
    beginJudged("BEGIN IMMEDIATE", nullptr);
    raiseGeneration();
}

void Database::beginJudged(const char *begin, const char *firstRead)
{
    // As at the open: each journal met again is one time of it.
    const QuietEnd quietEnd;
    for (int look = 1;; ++look) {
        m_gate = PlayGate();
        try {
            exec(begin);
            if (firstRead)
                exec(firstRead);
            return;
        } catch (const Failure &) {
            if (!m_gate.refused)
                throw;
            // Told as an open whose file or journal kept changing.
            if (look == kLooks) {
                qWarning() << "a journal or log that no look has judged kept coming back beside" << m_path;
                throw Failure { QString::fromLatin1(kCannotOpen), QStringLiteral("busy") };
            }
        }
        rollback();
        qWarning() << "SQLite met a journal or log beside" << m_path
                   << "that no look has judged: the database is opened again, looking at it first";
        const QString path = m_path;
        close();
        if (!open(path))
            throw Failure { QString::fromLatin1(kCannotOpen), m_openFailure };
    }
}

void Database::raiseGeneration(bool markStamp)
{
    Statement stamp(*this, "UPDATE file_stamp SET generation=generation+1 WHERE id=1");
    stamp.step();
    if (markStamp)
        markWithJournal();
}

void Database::markWithJournal()
{
    // SQLite made the journal's header at the write's first change, with a
    // number drawn anew for it. Where it cannot be read, the stamp keeps the
    // mark of an earlier generation, which tells nothing.
    sqlite3_file *journal = nullptr;
    uchar nonce[4];
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) != SQLITE_OK || !journal
        || !journal->pMethods || journal->pMethods->xRead(journal, nonce, sizeof nonce, kJournalNonceAt) != SQLITE_OK)
        return;
    Statement mark(*this, "UPDATE file_stamp SET journal_nonce=?, nonce_generation=generation WHERE id=1");
    mark.bind(1, qint64(qFromBigEndian<quint32>(nonce))).step();
}

void Database::beginRead()
{
    // A deferred transaction takes SQLite's lock at its first read.
    beginJudged("BEGIN", "PRAGMA schema_version");
}

void Database::commit()
{
    exec("COMMIT");
}

bool Database::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

void Database::rollback()
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

qint64 Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

QString Database::lastError() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

Statement::Statement(Database &db, const char *sql)
    : m_db(db)
{
    errno = 0;
    const int rc = sqlite3_prepare_v2(db.handle(), sql, -1, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        const int osError = errno;
        qWarning() << "prepare failed:" << sql;
        db.failWith(rc, osError);
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement &Statement::bind(int i, const QString &v)
{
    return bind(i, v.toUtf8());
}

Statement &Statement::bindStatic(int i, const QString &v)
{
    static const ushort empty = 0;
    sqlite3_bind_text16(m_stmt, i, v.isNull() ? &empty : v.utf16(), v.size() * 2, SQLITE_STATIC);
    return *this;
}

Statement &Statement::bindStatic(int i, const std::string &v)
{
    sqlite3_bind_text(m_stmt, i, v.data(), int(v.size()), SQLITE_STATIC);
    return *this;
}

Statement &Statement::bind(int i, const QByteArray &v)
{
    sqlite3_bind_text(m_stmt, i, v.constData(), v.size(), SQLITE_TRANSIENT);
    return *this;
}

Statement &Statement::bind(int i, qint64 v)
{
    sqlite3_bind_int64(m_stmt, i, v);
    return *this;
}

Statement &Statement::bind(int i, double v)
{
    sqlite3_bind_double(m_stmt, i, v);
    return *this;
}

Statement &Statement::bindNull(int i)
{
    sqlite3_bind_null(m_stmt, i);
    return *this;
}

bool Statement::step()
{
    errno = 0;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_db.failWith(rc, errno);
}

bool Statement::stepUnlessConstraint()
{
    errno = 0;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    if ((rc & 0xff) == SQLITE_CONSTRAINT) {
        sqlite3_reset(m_stmt);
        return false;
    }
    m_db.failWith(rc, errno);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

QString Statement::text(int col) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
}

const char *Statement::raw(int col, int *len) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    *len = p ? sqlite3_column_bytes(m_stmt, col) : 0;
    return p ? p : "";
}

} // namespace agent
