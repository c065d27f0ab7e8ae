/*
 * Leaves database files as a process does that dies in the middle of a write: a child kills itself
 * with SIGKILL, so nothing in it can tidy up. cutOffStatements() runs the given SQL over a VFS
 * that kills at the cut point; cutOffWrite() makes a write of its own and kills before the commit.
 * The parent waits and judges by the signal, as an ordinary exit status means that the cut was not
 * reached. nameSuperJournal() stands apart and adds a record to a journal already there.
 */
#include "CutOffWrite.h"

#include "ChildProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A VFS over the system's own that kills this process at the cut point. Only
// used in the child.
struct Watch {
    sqlite3_vfs *base = nullptr;
    CutPoint at;
    int pagesWritten = 0;
};
// The file methods are handed only their file, so they find the cut point and the count here. All
// files of the child share the one count.
Watch watch;

// SQLite allocates this block and passes it around as a sqlite3_file, so `file` has to stay the
// first member for the casts to hold.
struct WatchedFile {
    sqlite3_file file;
    bool mainDb;
    sqlite3_file *real; // the system VFS's file
};

sqlite3_file *realOf(sqlite3_file *file)
{
    return reinterpret_cast<WatchedFile *>(file)->real;
}

int watchedWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    // Compared before it is raised, and killed before the write: with pages = 2 two writes go
    // through and the process dies at the third. Writes to a journal do not count.
    if (reinterpret_cast<WatchedFile *>(file)->mainDb && watch.at.kind == CutPoint::PagesWritten
        && watch.pagesWritten++ == watch.at.pages)
        ::kill(::getpid(), SIGKILL);
    return realOf(file)->pMethods->xWrite(realOf(file), data, amount, offset);
}

int watchedClose(sqlite3_file *file)
{
    const int rc = realOf(file)->pMethods ? realOf(file)->pMethods->xClose(realOf(file)) : SQLITE_OK;
    sqlite3_free(realOf(file));
    return rc;
}

// Makes a method that hands its arguments on to the system's file. The two methods below that take
// nothing but the file are written out, since an empty argument list would leave a stray comma
// here.
#define FORWARD(name, signature, ...)                                                                                  \
    int watched##name signature                                                                                        \
    {                                                                                                                  \
        return realOf(file)->pMethods->x##name(realOf(file), __VA_ARGS__);                                             \
    }
FORWARD(Read, (sqlite3_file * file, void *data, int amount, sqlite3_int64 offset), data, amount, offset)
FORWARD(Truncate, (sqlite3_file * file, sqlite3_int64 size), size)
FORWARD(Sync, (sqlite3_file * file, int flags), flags)
FORWARD(FileSize, (sqlite3_file * file, sqlite3_int64 *size), size)
FORWARD(Lock, (sqlite3_file * file, int level), level)
FORWARD(Unlock, (sqlite3_file * file, int level), level)
FORWARD(CheckReservedLock, (sqlite3_file * file, int *out), out)
FORWARD(FileControl, (sqlite3_file * file, int op, void *arg), op, arg)
#undef FORWARD
int watchedSectorSize(sqlite3_file *file)
{
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}
int watchedDeviceCharacteristics(sqlite3_file *file)
{
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

// Version 1 methods: no shared memory, so a log-mode file is kept out (as
// none of these cuts needs one).
const sqlite3_io_methods watchedMethods = { 1, watchedClose, watchedRead, watchedWrite, watchedTruncate, watchedSync,
    watchedFileSize, watchedLock, watchedUnlock, watchedCheckReservedLock, watchedFileControl, watchedSectorSize,
    watchedDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };

int watchedOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *watched = reinterpret_cast<WatchedFile *>(file);
    // SQLite sets this flag for attached databases as well, so writes to them count towards the
    // same cut; journals and temporary files come without it.
    watched->mainDb = flags & SQLITE_OPEN_MAIN_DB;
    watched->real = static_cast<sqlite3_file *>(sqlite3_malloc(watch.base->szOsFile));
    // Zeroed, so that pMethods is null unless the system VFS sets it.
    std::memset(watched->real, 0, size_t(watch.base->szOsFile));
    const int rc = watch.base->xOpen(watch.base, name, watched->real, flags, outFlags);
    // SQLite closes a file whose pMethods is set even when opening it failed; null keeps it away
    // from the block freed below.
    file->pMethods = rc == SQLITE_OK ? &watchedMethods : nullptr;
    if (rc != SQLITE_OK)
        sqlite3_free(watched->real);
    return rc;
}

int watchedDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    // The deletion is done first, then the kill: the transaction over several files is committed
    // by then, while the journals of the single databases have yet to be cleared.
    const int rc = watch.base->xDelete(watch.base, name, syncDir);
    // SQLite names a super-journal "<database>-mj" and nine characters.
    if (watch.at.kind == CutPoint::SuperJournalRemoved && std::strstr(name, "-mj"))
        ::kill(::getpid(), SIGKILL);
    return rc;
}

// The statements, args the database, the cut point's kind and pages, then
// the statements one by one: killed at the cut point.
int cutOffStatementsHere(const QByteArrayList &args)
{
    if (args.size() < 3)
        return 1;
    const QByteArray &native = args.at(0);
    CutPoint at;
    at.kind = CutPoint::Kind(args.at(1).toInt());
    at.pages = args.at(2).toInt();
    const QByteArrayList sql = args.mid(3);
    static sqlite3_vfs watched;
    // Looked up before the registration below, which makes the watching VFS the default; later
    // this would find that one, and it would call itself.
    watch.base = sqlite3_vfs_find(nullptr);
    watch.at = at;
    // The copy keeps the system's other methods. szOsFile covers the wrapper alone, as
    // watchedOpen() allocates the system's file separately.
    watched = *watch.base;
    watched.zName = "cut-off";
    watched.szOsFile = int(sizeof(WatchedFile));
    watched.xOpen = watchedOpen;
    watched.xDelete = watchedDelete;
    sqlite3 *db = nullptr;
    if (sqlite3_vfs_register(&watched, 1) != SQLITE_OK
        || sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        ::_exit(1);
    // Status 2 is a statement that failed, 3 that all ran and the cut point never came.
    for (const QByteArray &statement : sql) {
        if (sqlite3_exec(db, statement.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            ::_exit(2);
    }
    ::_exit(3);
}
// Objects of one file are initialised from top to bottom, so this has to stay below `watch`, which
// the part uses.
const bool statementsHere = ChildProcess::runIfAsked("cut-off-statements", cutOffStatementsHere);

// As the agent marks the stamp it has just raised, where the stamp has room
// for it: with the number SQLite drew for the write's journal, at byte 12 of
// its header.
void markStamp(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT count(*) FROM pragma_table_info('file_stamp') WHERE name='nonce_generation'", -1, &st, nullptr);
    const bool marked = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
    sqlite3_finalize(st);
    sqlite3_file *journal = nullptr;
    unsigned char nonce[4];
    // The journal has a header only once the transaction has changed a page, so the stamp must be
    // raised before this call. Byte 12 follows eight bytes of magic and four of the page count.
    if (!marked || sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) != SQLITE_OK || !journal
        || !journal->pMethods || journal->pMethods->xRead(journal, nonce, 4, 12) != SQLITE_OK)
        return;
    sqlite3_prepare_v2(
        db, "UPDATE file_stamp SET journal_nonce=?, nonce_generation=generation WHERE id=1", -1, &st, nullptr);
    // Read as unsigned and bound with 64 bits, so a number from 2^31 up is not stored as a
    // negative one.
    sqlite3_bind_int64(st, 1, qFromBigEndian<quint32>(nonce));
    if (sqlite3_step(st) != SQLITE_DONE)
        ::_exit(2);
    sqlite3_finalize(st);
}

// The write, args the database, the rows and the writer: killed before it
// commits.
int cutOffWriteHere(const QByteArrayList &args)
{
    if (args.size() != 3)
        return 1;
    const QByteArray &native = args.at(0);
    const int rows = args.at(1).toInt();
    const auto writer = CutOffWrite::Writer(args.at(2).toInt());
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        ::_exit(1);
    const auto step = [db](const char *sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            ::_exit(2);
    };
    step("PRAGMA journal_mode=TRUNCATE");
    step("PRAGMA synchronous=FULL");
    // With room for two pages SQLite has to write changed pages to the file before the commit;
    // with a large cache the kill could leave the file untouched.
    step("PRAGMA cache_size=2");
    // Takes the write lock at once, so a database locked by another fails here and not halfway.
    step("BEGIN IMMEDIATE");
    const bool readings = writer == CutOffWrite::AgentReadings || writer == CutOffWrite::AgentReadingsBetween;
    // The agent's writers raise the stamp before anything else. The other program leaves it alone;
    // user_version is kept in the file's header, so setting it changes page 1 first.
    if (writer == CutOffWrite::Agent || readings) {
        step("UPDATE file_stamp SET generation=generation+1 WHERE id=1");
        markStamp(db);
    } else if (writer == CutOffWrite::OtherProgramPastPageOne)
        step("PRAGMA user_version=1");
    if (writer == CutOffWrite::OtherProgramInPlace) {
        // Changes rows already there and adds none; the kill follows at once, so `rows` plays no
        // part for this writer.
        step("UPDATE owners SET owner_name=upper(owner_name)");
        step("UPDATE readings SET manual=CASE manual WHEN 'N' THEN 'Y' ELSE 'N' END");
        ::kill(::getpid(), SIGKILL);
    } else if (writer == CutOffWrite::FirstWrite)
        step("CREATE TABLE owners (owner_idx INTEGER PRIMARY KEY AUTOINCREMENT, owner_name TEXT, owner_email TEXT);"
             "CREATE TABLE file_stamp (id INTEGER PRIMARY KEY, file_id TEXT, base INTEGER, generation INTEGER,"
             " origin TEXT);"
             "INSERT INTO file_stamp VALUES (1, 'cut off', -1, 1, '')");
    // Readings at first + i * apart: after the file's, or between them
    // (five minutes off theirs, so none is stored already).
    sqlite3_int64 first = 2000000000, apart = 60;
    sqlite3_stmt *st = nullptr;
    if (writer == CutOffWrite::AgentReadingsBetween) {
        sqlite3_prepare_v2(db, "SELECT min(dsec), max(dsec) FROM readings WHERE pet_idx=1", -1, &st, nullptr);
        if (sqlite3_step(st) != SQLITE_ROW)
            ::_exit(3);
        first = sqlite3_column_int64(st, 0) + 300;
        // Spreads the rows over the file's span in whole steps of 900 s, which keeps each 300 s
        // off the stored ones. For readings from 0 to 90000 and 10 rows, 89700 / 10 / 900 gives 9,
        // so they are 8100 s apart. At least one step is kept, or many rows would share one time.
        // `rows` must not be 0 here.
        apart = std::max<sqlite3_int64>((sqlite3_column_int64(st, 1) - first) / rows / 900, 1) * 900;
        sqlite3_finalize(st);
    }
    sqlite3_prepare_v2(db,
        readings ? "INSERT INTO readings (pet_idx, ddate, dsec, time, wdate, wsec, wday, value, is_ketone, manual,"
                   " memo) VALUES (1, (?3 + ?1 * ?4) * 1000, ?3 + ?1 * ?4,"
                   " strftime('%Y-%m-%dT%H:%M:%SZ', ?3 + ?1 * ?4, 'unixepoch'), date(?3 + ?1 * ?4, 'unixepoch'),"
                   " (?3 + ?1 * ?4) % 86400, 3, 60 + ?1 % 300, 0, 'SN0001', ?2)"
                 : "INSERT INTO owners (owner_name, owner_email) VALUES ('Cut off ' || ?1, ?2)",
        -1, &st, nullptr);
    // The 900 bytes make each owner large, so that few rows fill the small cache; readings get an
    // empty memo.
    const QByteArray filler(readings ? 0 : 900, 'x');
    for (int i = 0; i < rows; ++i) {
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, filler.constData(), filler.size(), SQLITE_STATIC);
        // The insert into owners has only the first two parameters; for it SQLite refuses these
        // two bindings, and the result is not looked at.
        sqlite3_bind_int64(st, 3, first);
        sqlite3_bind_int64(st, 4, apart);
        if (sqlite3_step(st) != SQLITE_DONE)
            ::_exit(3);
        sqlite3_reset(st);
    }
    ::kill(::getpid(), SIGKILL);
    ::_exit(4);
}
const bool writeHere = ChildProcess::runIfAsked("cut-off-write", cutOffWriteHere);

} // namespace

bool cutOffStatements(const QString &dbPath, const QStringList &statements, CutPoint at)
{
    // The part reads these by position: the file, the kind, the pages, then the statements.
    QByteArrayList args { QFile::encodeName(dbPath), QByteArray::number(int(at.kind)), QByteArray::number(at.pages) };
    for (const QString &statement : statements)
        args.append(statement.toUtf8());
    const pid_t child = ChildProcess::start("cut-off-statements", args);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

CutOffWrite cutOffWrite(const QString &dbPath, int rows, CutOffWrite::Writer writer)
{
    // Read before the child starts, to tell afterwards whether changed pages reached the file.
    const QByteArray before = bytesOf(dbPath);
    const pid_t child = ChildProcess::start(
        "cut-off-write", { QFile::encodeName(dbPath), QByteArray::number(rows), QByteArray::number(int(writer)) });
    int status = 0;
    CutOffWrite left;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSIGNALED(status))
        return left;
    const QString journal = dbPath + QStringLiteral("-journal");
    // A finished transaction leaves the journal empty in TRUNCATE mode, and SQLite takes one that
    // starts with a zero byte as done. The size test also keeps at(0) within the array.
    left.journalLeft = QFileInfo(journal).size() > 0 && bytesOf(journal).at(0) != 0;
    left.fileWritten = bytesOf(dbPath) != before;
    return left;
}

bool nameSuperJournal(const QString &journal, const QByteArray &superJournal)
{
    QFile file(journal);
    // The fields read below end at byte 28 with the page size.
    if (!file.open(QIODevice::ReadWrite) || file.size() < 28)
        return false;
    const QByteArray header = file.read(28);
    const quint32 sectorSize = qFromBigEndian<quint32>(header.constData() + 20);
    const quint32 pageSize = qFromBigEndian<quint32>(header.constData() + 24);
    // Both serve as divisors below.
    if (sectorSize == 0 || pageSize == 0)
        return false;
    // At the next sector, as SQLite writes it with full syncs: the page
    // number of the lock bytes, the name, its length and checksum, and the
    // journal's magic.
    const qint64 at = (file.size() + sectorSize - 1) / sectorSize * sectorSize;
    QByteArray record(4, Qt::Uninitialized);
    // The page at 1 GiB holds the lock bytes and never data, so its number cannot be taken for
    // that of a saved page. With pages of 4096 bytes it is 262145.
    qToBigEndian<quint32>(0x40000000 / pageSize + 1, record.data());
    record += superJournal;
    quint32 sum = 0;
    // Bytes count as signed, so 0xC3 takes 61 away; the cast gives the same sum where plain char
    // is unsigned.
    for (const char c : superJournal)
        sum += quint32(qint32(static_cast<signed char>(c)));
    QByteArray numbers(8, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(superJournal.size()), numbers.data());
    qToBigEndian<quint32>(sum, numbers.data() + 4);
    record += numbers;
    // SQLite looks for the record from the end of the file backwards, so the magic must be the
    // last eight bytes.
    record += QByteArray::fromHex("d9d505f920a163d7");
    // resize() fills the gap up to the sector's start with zeros: with sectors of 512 bytes a
    // journal of 5000 grows to 5120 before the record is added.
    return file.resize(at) && file.seek(at) && file.write(record) == record.size() && file.flush();
}
