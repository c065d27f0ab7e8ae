#include "DatabaseView.h"

#include "DataDoor.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <new>
#include <sqlite3.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace agent {

bool FileStamp::looksLikeStamp() const
{
    static const QRegularExpression id(QStringLiteral("^([0-9a-f]{32})?$"));
    return present && id.match(fileId).hasMatch() && generation >= 0;
}

namespace {

// What SQLite writes is kept in blocks of this size.
const qint64 kBlock = 4096;
const int kHeaderBytes = 100;

// The page size a header's bytes 16 and 17 give (1 stands for 65536).
qint64 pageSizeIn(const char *header)
{
    const quint32 stored = qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(header + 16));
    return stored == 1 ? 65536 : stored;
}

// The most memory a view keeps written blocks in; the rest go to a file
// without a name.
const qint64 kMemoryBlocks = 4096; // 16 MiB

// Bytes read from a descriptor at an offset: fewer at its end; -1 on error.
qint64 readAt(int fd, char *into, qint64 length, qint64 at)
{
    qint64 got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, into + got, size_t(length - got), at + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

bool writeAt(int fd, const char *from, qint64 length, qint64 at)
{
    qint64 put = 0;
    while (put < length) {
        const ssize_t n = ::pwrite(fd, from + put, size_t(length - put), at + put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        put += n;
    }
    return true;
}

// The blocks SQLite writes in one view, of all its files: the first in
// memory, one region taken at the first write; past it in a file without a
// name (O_TMPFILE: no other process can open it, and it goes with the
// descriptor), so that a look costs at most that region whatever the
// journal's size, and nothing is left behind. The file is made in the
// database's folder, else in the temporary folder; where neither takes it,
// the view fails rather than keep more in memory.
// The first failure (memory, a read or write of a file) is kept: a view that
// met one shows nothing SQLite can be judged by.
struct BlockStore {
    const DataPlace *place = nullptr;
    std::string temporaryFolder;
    // The file past the memory region is, or was last tried, in the
    // temporary folder rather than the database's.
    bool spillInTemporary = false;
    char *memory = nullptr; // kMemoryBlocks blocks
    int spillFd = -1;
    bool noSpillFile = false;
    std::vector<qint32> unused;
    qint32 next = 0;
    // The first failure: SQLite's result code for it, and errno.
    int failure = SQLITE_OK;
    int osError = 0;
    // The first failure is that no file could be made past the region.
    bool spillRefused = false;

    BlockStore() = default;
    BlockStore(const BlockStore &) = delete;
    BlockStore &operator=(const BlockStore &) = delete;
    ~BlockStore()
    {
        if (memory)
            ::munmap(memory, size_t(kMemoryBlocks * kBlock));
        if (spillFd >= 0)
            ::close(spillFd);
    }

    int fail(int rc, int error)
    {
        if (failure == SQLITE_OK) {
            failure = rc;
            osError = error;
        }
        return rc;
    }

    // A file system without such files, or a folder this account may not
    // write (a file it may only read is told at the open): the temporary
    // folder takes the file instead.
    int makeSpillFile()
    {
        spillInTemporary = false;
        spillFd = place->tempFile();
        if (spillFd < 0) {
            spillInTemporary = true;
            spillFd = ::open(temporaryFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        }
        if (spillFd >= 0)
            return SQLITE_OK;
        noSpillFile = true;
        spillRefused = failure == SQLITE_OK;
        return fail(SQLITE_CANTOPEN, errno);
    }

    // A block's place: in memory below kMemoryBlocks, above it in the spill
    // file. SQLITE_OK, or the failure's code.
    int take(qint32 *slot)
    {
        if (!unused.empty()) {
            *slot = unused.back();
            unused.pop_back();
            return SQLITE_OK;
        }
        if (!memory) {
            void *region = ::mmap(nullptr, size_t(kMemoryBlocks * kBlock), PROT_READ | PROT_WRITE,
                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (region == MAP_FAILED)
                return fail(SQLITE_NOMEM, errno);
            memory = static_cast<char *>(region);
        }
        if (next >= kMemoryBlocks && spillFd < 0) {
            if (noSpillFile)
                return SQLITE_CANTOPEN;
            if (const int rc = makeSpillFile())
                return rc;
        }
        *slot = next++;
        return SQLITE_OK;
    }

    // Also from destructors, and from SQLite's calls, which no exception
    // may leave: a slot without the memory to list it is not used again.
    void give(qint32 slot) noexcept
    {
        try {
            unused.push_back(slot);
        } catch (const std::bad_alloc &) {
        }
    }

    char *inMemory(qint32 slot) const { return slot < kMemoryBlocks ? memory + qint64(slot) * kBlock : nullptr; }

    bool read(qint32 slot, char *into, qint64 offset, qint64 length)
    {
        if (const char *block = inMemory(slot)) {
            std::memcpy(into, block + offset, size_t(length));
            return true;
        }
        if (readAt(spillFd, into, length, qint64(slot - kMemoryBlocks) * kBlock + offset) == length)
            return true;
        fail(SQLITE_IOERR_READ, errno);
        return false;
    }

    int write(qint32 slot, const char *from, qint64 offset, qint64 length)
    {
        if (char *block = inMemory(slot)) {
            std::memcpy(block + offset, from, size_t(length));
            return SQLITE_OK;
        }
        if (writeAt(spillFd, from, length, qint64(slot - kMemoryBlocks) * kBlock + offset))
            return SQLITE_OK;
        return fail(errno == ENOSPC || errno == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE, errno);
    }
};

// One file as a view shows it: the file on disk where SQLite wrote nothing,
// and what it wrote, in the view's blocks.
struct ViewFile {
    BlockStore *store = nullptr;
    int fd = -1; // the file on disk, read only; -1: none
    bool ownsFd = false;
    bool exists = false;
    qint64 size = 0;
    qint64 diskSize = 0; // as it was met on disk
    qint64 shownFromDisk = 0; // below it, unwritten bytes are the disk's; above, zeros
    std::vector<qint32> places; // by block number: where it was written, -1: not written
    // Shown as on disk whatever was written.
    qint64 diskRangeFrom = 0;
    qint64 diskRangeTo = 0;

    explicit ViewFile(BlockStore *blocks)
        : store(blocks)
    {
    }
    ViewFile(const ViewFile &) = delete;
    ViewFile &operator=(const ViewFile &) = delete;
    ~ViewFile()
    {
        dropDisk();
        dropBlocks(0);
    }

    void backBy(int descriptor, bool owns)
    {
        struct stat info { };
        fd = descriptor;
        ownsFd = owns;
        exists = true;
        diskSize = ::fstat(fd, &info) == 0 ? qint64(info.st_size) : 0;
        size = shownFromDisk = diskSize;
    }

    void dropDisk()
    {
        if (ownsFd && fd >= 0)
            ::close(fd);
        fd = -1;
        ownsFd = false;
    }

    // Gives back the blocks from the given one on.
    void dropBlocks(qint64 from)
    {
        for (qint64 block = from; block < qint64(places.size()); ++block) {
            if (places[size_t(block)] >= 0)
                store->give(places[size_t(block)]);
        }
        if (from < qint64(places.size()))
            places.resize(size_t(from));
    }

    qint32 slotOf(qint64 block) const { return block < qint64(places.size()) ? places[size_t(block)] : -1; }

    void remove()
    {
        dropDisk();
        exists = false;
        size = shownFromDisk = 0;
        dropBlocks(0);
    }

    void makeEmpty()
    {
        remove();
        exists = true;
    }

    // Unwritten bytes: the disk's below shownFromDisk, zeros above.
    bool fromDisk(char *into, qint64 length, qint64 at, qint64 shownBelow) const
    {
        const qint64 fromFile = std::clamp(shownBelow - at, qint64(0), length);
        qint64 got = 0;
        if (fromFile > 0 && fd >= 0) {
            got = readAt(fd, into, fromFile, at);
            if (got < 0) {
                store->fail(SQLITE_IOERR_READ, errno);
                return false;
            }
        }
        std::memset(into + got, 0, size_t(length - got));
        return true;
    }

    // The bytes within the file's size; -1 on a read error.
    qint64 read(char *into, qint64 length, qint64 at) const
    {
        const qint64 end = std::min(at + length, size);
        for (qint64 pos = at; pos < end;) {
            const qint64 block = pos / kBlock;
            const qint64 n = std::min((block + 1) * kBlock, end) - pos;
            const qint32 slot = slotOf(block);
            if (slot >= 0 ? !store->read(slot, into + (pos - at), pos - block * kBlock, n)
                          : !fromDisk(into + (pos - at), n, pos, shownFromDisk))
                return -1;
            pos += n;
        }
        const qint64 rawFrom = std::max(at, diskRangeFrom);
        const qint64 rawTo = std::min(end, diskRangeTo);
        if (rawFrom < rawTo && !fromDisk(into + (rawFrom - at), rawTo - rawFrom, rawFrom, diskSize))
            return -1;
        return std::max(end - at, qint64(0));
    }

    // SQLite's result code.
    int write(const char *from, qint64 length, qint64 at)
    {
        for (qint64 pos = at; pos < at + length;) {
            const qint64 block = pos / kBlock;
            const qint64 offset = pos - block * kBlock;
            const qint64 n = std::min(kBlock - offset, at + length - pos);
            qint32 slot = slotOf(block);
            if (slot < 0) {
                if (const int rc = store->take(&slot))
                    return rc;
                if (qint64(places.size()) <= block)
                    places.resize(size_t(block + 1), -1);
                places[size_t(block)] = slot;
                // A block written in part keeps the rest as it was shown.
                if (n < kBlock) {
                    char bytes[kBlock];
                    if (!fromDisk(bytes, kBlock, block * kBlock, std::min(shownFromDisk, size)))
                        return SQLITE_IOERR_READ;
                    if (const int rc = store->write(slot, bytes, 0, kBlock))
                        return rc;
                }
            }
            if (const int rc = store->write(slot, from + (pos - at), offset, n))
                return rc;
            pos += n;
        }
        size = std::max(size, at + length);
        return SQLITE_OK;
    }

    int truncate(qint64 length)
    {
        if (length < size) {
            shownFromDisk = std::min(shownFromDisk, length);
            dropBlocks((length + kBlock - 1) / kBlock);
            const qint32 partial = slotOf(length / kBlock);
            if (partial >= 0) {
                static const char zeros[kBlock] = {};
                const qint64 offset = length - (length / kBlock) * kBlock;
                if (const int rc = store->write(partial, zeros, offset, kBlock - offset))
                    return rc;
            }
        }
        size = length;
        return SQLITE_OK;
    }

    bool differsFromDisk() const
    {
        if (!exists || fd < 0 || size != diskSize)
            return true;
        char disk[kBlock];
        char written[kBlock];
        for (qint64 block = 0; block < qint64(places.size()); ++block) {
            const qint32 slot = places[size_t(block)];
            const qint64 at = block * kBlock;
            const qint64 n = std::min(kBlock, size - at);
            if (slot < 0 || n <= 0)
                continue;
            if (readAt(fd, disk, n, at) != n) {
                store->fail(SQLITE_IOERR_READ, errno);
                return true;
            }
            if (!store->read(slot, written, 0, n) || std::memcmp(disk, written, size_t(n)))
                return true;
        }
        return false;
    }
};

struct ViewHandle {
    sqlite3_file base;
    ViewFile *file;
    ViewFile *temporary; // owned: a file without a name
    bool deleteOnClose;
};

ViewFile *fileOf(sqlite3_file *file)
{
    return reinterpret_cast<ViewHandle *>(file)->file;
}

int viewClose(sqlite3_file *file)
{
    auto *handle = reinterpret_cast<ViewHandle *>(file);
    if (handle->deleteOnClose)
        handle->file->remove();
    delete handle->temporary;
    return SQLITE_OK;
}

int viewRead(sqlite3_file *file, void *data, int amount, sqlite3_int64 offset)
{
    const qint64 got = fileOf(file)->read(static_cast<char *>(data), amount, offset);
    if (got < 0)
        return SQLITE_IOERR_READ;
    if (got < amount) {
        std::memset(static_cast<char *>(data) + got, 0, size_t(amount - got));
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

int viewWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    try {
        return fileOf(file)->write(static_cast<const char *>(data), amount, offset);
    } catch (const std::bad_alloc &) {
        return fileOf(file)->store->fail(SQLITE_NOMEM, ENOMEM);
    }
}

int viewTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return fileOf(file)->truncate(size);
}

int viewSync(sqlite3_file *, int)
{
    return SQLITE_OK;
}

int viewFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    *size = fileOf(file)->size;
    return SQLITE_OK;
}

// The caller's lock keeps every other connection out.
int viewLock(sqlite3_file *, int)
{
    return SQLITE_OK;
}

int viewCheckReservedLock(sqlite3_file *, int *reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}

int viewFileControl(sqlite3_file *, int, void *)
{
    return SQLITE_NOTFOUND;
}

// As the system's VFS answers for a file on a local disk.
int viewSectorSize(sqlite3_file *)
{
    return 4096;
}

int viewDeviceCharacteristics(sqlite3_file *)
{
    return SQLITE_IOCAP_POWERSAFE_OVERWRITE;
}

// Version 1: no shared memory, so a log is read with its index in this
// connection's memory (locking_mode=EXCLUSIVE), and no file is mapped.
const sqlite3_io_methods kViewMethods = { 1, viewClose, viewRead, viewWrite, viewTruncate, viewSync, viewFileSize,
    viewLock, viewLock, viewCheckReservedLock, viewFileControl, viewSectorSize, viewDeviceCharacteristics, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr };

} // namespace

// The files of one view, and the VFS through which SQLite meets them.
struct ViewFiles {
    sqlite3_vfs vfs {};
    std::string name;
    sqlite3_vfs *disk = nullptr;
    const DataPlace *place = nullptr;
    std::string dbName; // as SQLite names the database: the place's real path
    SideFile side = SideFile::None;
    bool sidesHidden = false;
    // SQLite opened the journal to play it: it took it for a write cut off.
    bool journalToPlay = false;
    BlockStore store;
    std::map<std::string, std::unique_ptr<ViewFile>> files;

    bool hidden(const std::string &path) const
    {
        const auto beside = [this, &path](const char *suffix) { return path == dbName + suffix; };
        if (beside("-shm"))
            return true;
        if (beside("-journal"))
            return sidesHidden || side != SideFile::Journal;
        if (beside("-wal"))
            return sidesHidden || side != SideFile::Log;
        return false;
    }

    // The name of a file beside the database; empty for any other path.
    QString nameInFolder(const std::string &path) const
    {
        const std::string &folder = place->nativeFolder();
        const size_t from = folder == "/" ? 1 : folder.size() + 1;
        if (path.size() <= from || path.compare(0, folder.size(), folder) != 0 || path[from - 1] != '/'
            || path.find('/', from) != std::string::npos)
            return QString();
        return QFile::decodeName(QByteArray::fromStdString(path.substr(from)));
    }

    // Met at the first call that names it: read from disk from then on
    // (never the database, whose descriptor is the caller's), through the
    // door. Null for a file this view leaves out, whatever an earlier
    // connection met.
    ViewFile *fileFor(const char *path)
    {
        if (hidden(path))
            return nullptr;
        auto known = files.find(path);
        if (known != files.end())
            return known->second.get();
        auto file = std::make_unique<ViewFile>(&store);
        const QString name = nameInFolder(path);
        const int fd = name.isEmpty() ? -1 : place->open(name, O_RDONLY);
        if (fd >= 0)
            file->backBy(fd, true);
        return files.emplace(path, std::move(file)).first->second.get();
    }

    // As SQLite's own deletes go: the database's journal and log, and a
    // super-journal beside it; whatever else a journal names is left.
    bool mayRemove(const char *path) const
    {
        return path == dbName + "-journal" || path == dbName + "-wal" || DoorRules::mayDelete(path);
    }

    // The journal or log the view meets, as it lay on disk; 0 for none.
    qint64 sideFileSize() const
    {
        const char *suffix = side == SideFile::Journal ? "-journal" : side == SideFile::Log ? "-wal" : nullptr;
        const auto met = suffix ? files.find(dbName + suffix) : files.end();
        return met != files.end() ? met->second->diskSize : 0;
    }

    static ViewFiles *of(sqlite3_vfs *vfs) { return static_cast<ViewFiles *>(vfs->pAppData); }

    static int open(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
    {
        auto *handle = reinterpret_cast<ViewHandle *>(file);
        *handle = ViewHandle { { nullptr }, nullptr, nullptr, false };
        try {
            // A name read from a journal, read as the door reads it.
            if (name && (flags & SQLITE_OPEN_SUPER_JOURNAL)) {
                const int fd = DoorRules::openToRead(name);
                if (fd < 0)
                    return SQLITE_CANTOPEN;
                handle->file = handle->temporary = new ViewFile(&of(vfs)->store);
                handle->temporary->backBy(fd, true);
                handle->base.pMethods = &kViewMethods;
                if (outFlags)
                    *outFlags = flags;
                return SQLITE_OK;
            }
            // As SQLite opens a hot journal, under its exclusive lock; a
            // write's own journal is opened to be made.
            if (name && (flags & SQLITE_OPEN_MAIN_JOURNAL) && (flags & SQLITE_OPEN_READWRITE)
                && !(flags & SQLITE_OPEN_CREATE))
                of(vfs)->journalToPlay = true;
            ViewFile *named = name ? of(vfs)->fileFor(name) : nullptr;
            if ((!named || !named->exists) && name && !(flags & SQLITE_OPEN_CREATE))
                return SQLITE_CANTOPEN;
            if (named) {
                if (!named->exists)
                    named->makeEmpty();
                handle->file = named;
                handle->deleteOnClose = flags & SQLITE_OPEN_DELETEONCLOSE;
            } else {
                // Without a name, or one left out: this connection's alone.
                handle->file = handle->temporary = new ViewFile(&of(vfs)->store);
                handle->temporary->exists = true;
            }
        } catch (const std::bad_alloc &) {
            return of(vfs)->store.fail(SQLITE_NOMEM, ENOMEM);
        }
        handle->base.pMethods = &kViewMethods;
        if (outFlags)
            *outFlags = flags;
        return SQLITE_OK;
    }

    static int remove(sqlite3_vfs *vfs, const char *name, int)
    {
        try {
            if (!of(vfs)->mayRemove(name))
                return SQLITE_OK;
            if (ViewFile *file = of(vfs)->fileFor(name))
                file->remove();
        } catch (const std::bad_alloc &) {
            return of(vfs)->store.fail(SQLITE_NOMEM, ENOMEM);
        }
        return SQLITE_OK;
    }

    static int access(sqlite3_vfs *vfs, const char *name, int flags, int *result)
    {
        ViewFiles *files = of(vfs);
        try {
            if (files->hidden(name)) {
                *result = 0;
                return SQLITE_OK;
            }
            const auto known = files->files.find(name);
            if (known != files->files.end()) {
                *result = known->second->exists;
                return SQLITE_OK;
            }
        } catch (const std::bad_alloc &) {
            return files->store.fail(SQLITE_NOMEM, ENOMEM);
        }
        return files->disk->xAccess(files->disk, name, flags, result);
    }
};

DatabaseView::DatabaseView(int fd, const DataPlace &place, SideFile side)
    : m_files(std::make_unique<ViewFiles>())
{
    ViewFiles &files = *m_files;
    // The system's calls SQLite makes go through the door from here on.
    files.disk = sqlite3_vfs_find(DataPlace::doorVfs());
    files.side = side;
    files.place = &place;
    files.dbName = place.nativeFile();
    files.store.place = &place;
    // As named: one that is missing is told as such, not as no folder.
    const QByteArray temporary = qgetenv("TMPDIR");
    files.store.temporaryFolder = temporary.isEmpty() ? std::string("/tmp") : temporary.toStdString();
    auto db = std::make_unique<ViewFile>(&files.store);
    db->backBy(fd, false);
    if (side == SideFile::None) {
        // Read as a file without a log: in log mode SQLite would ask for the
        // log this view leaves out.
        char versions[2] = { 0, 0 };
        if (db->read(versions, 2, 18) == 2 && versions[0] == 2 && versions[1] == 2)
            db->write("\x01\x01", 2, 18);
    }
    files.files.emplace(files.dbName, std::move(db));
    files.name = "kanoro-view-" + std::to_string(reinterpret_cast<quintptr>(this));
    files.vfs = *files.disk;
    files.vfs.iVersion = 2;
    files.vfs.szOsFile = int(sizeof(ViewHandle));
    files.vfs.pNext = nullptr;
    files.vfs.zName = files.name.c_str();
    files.vfs.pAppData = &files;
    files.vfs.xOpen = &ViewFiles::open;
    files.vfs.xDelete = &ViewFiles::remove;
    files.vfs.xAccess = &ViewFiles::access;
    sqlite3_vfs_register(&files.vfs, 0);
}

DatabaseView::~DatabaseView()
{
    disconnect();
    sqlite3_vfs_unregister(&m_files->vfs);
}

int DatabaseView::failure() const
{
    return m_files->store.failure;
}

LookFailure DatabaseView::lookFailure() const
{
    const BlockStore &store = m_files->store;
    if (store.failure == SQLITE_OK)
        return LookFailure();
    LookFailure failure = lookFailureOf(store.failure, store.osError);
    if (store.spillRefused) {
        // The temporary folder was tried last: one that is not there, or not
        // the account's to write, is told as such, not as room.
        const int error = store.osError;
        failure.cause = error == ENOENT || error == ENOTDIR       ? LookFailure::Cause::TemporaryFolderMissing
            : error == EACCES || error == EPERM || error == EROFS ? LookFailure::Cause::TemporaryFolderNotWritable
                                                                  : LookFailure::Cause::Space;
        failure.text
            = QStringLiteral("no file to keep pages aside can be made in %1 or %2: %3")
                  .arg(m_files->place->folder(), QFile::decodeName(store.temporaryFolder.c_str()), failure.text);
    }
    if (failure.cause == LookFailure::Cause::Space || failure.cause == LookFailure::Cause::TemporaryFolderMissing
        || failure.cause == LookFailure::Cause::TemporaryFolderNotWritable) {
        failure.folder
            = store.spillInTemporary ? QFile::decodeName(store.temporaryFolder.c_str()) : m_files->place->folder();
        // What SQLite writes while it plays a journal or brings in a log
        // comes to about the side file's size; the first part stays in
        // memory.
        failure.needed = std::max(m_files->sideFileSize() - kMemoryBlocks * kBlock, qint64(1) << 20);
    }
    return failure;
}

int DatabaseView::noted(int rc)
{
    // SQLite's word on the file's content is the file's, not the look's.
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE || isAboutContent(rc))
        return rc;
    // Memory, a read or write, a full disk, a lock: the look's.
    return m_files->store.fail(rc, m_db ? sqlite3_system_errno(m_db) : 0);
}

bool DatabaseView::connect()
{
    if (m_db)
        return true;
    const int rc = sqlite3_open_v2(m_files->dbName.c_str(), &m_db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, m_files->name.c_str());
    if (rc != SQLITE_OK) {
        noted(rc);
        disconnect();
        return false;
    }
    // SQLite names the file as the view does, or the view would judge
    // another file than SQLite plays onto.
    const char *opened = sqlite3_db_filename(m_db, "main");
    if (!opened || m_files->dbName != opened) {
        m_files->store.fail(SQLITE_CANTOPEN, 0);
        disconnect();
        return false;
    }
    // As the agent's own open: a journal is played, a log read, under an
    // exclusive lock. Nothing goes to a temporary file.
    sqlite3_exec(m_db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    // The whole check reads index pages again and again: pages kept aside on
    // disk cost a read each time. As much cache as the view's memory.
    sqlite3_exec(m_db, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
    return true;
}

void DatabaseView::disconnect()
{
    sqlite3_close(m_db);
    m_db = nullptr;
}

bool DatabaseView::reopened()
{
    // The journal was played or the log read at the first open: a later one
    // meets the view as SQLite left it.
    return m_db || open() == SQLITE_OK;
}

int DatabaseView::open()
{
    if (!connect())
        return failure() != SQLITE_OK ? failure() : SQLITE_CANTOPEN;
    // Errors are the file's own (one that is no database, say): what SQLite
    // left is what counts. Others are the look's (failure()).
    return noted(sqlite3_exec(m_db, "PRAGMA schema_version", nullptr, nullptr, nullptr));
}

bool DatabaseView::checkpoint()
{
    sqlite3_stmt *st = nullptr;
    bool done = connect()
        && noted(sqlite3_prepare_v2(m_db, "PRAGMA wal_checkpoint(TRUNCATE)", -1, &st, nullptr)) == SQLITE_OK
        && noted(sqlite3_step(st)) == SQLITE_ROW;
    // Busy, frames in the log, frames brought in.
    done = done && sqlite3_column_int(st, 0) == 0 && sqlite3_column_int(st, 1) == sqlite3_column_int(st, 2);
    sqlite3_finalize(st);
    return done;
}

bool DatabaseView::changed() const
{
    return m_files->files.at(m_files->dbName)->differsFromDisk();
}

bool DatabaseView::tookJournalToPlay() const
{
    return m_files->journalToPlay;
}

bool DatabaseView::isEmpty() const
{
    return m_files->files.at(m_files->dbName)->size == 0;
}

quint32 DatabaseView::changeCounter() const
{
    char header[kHeaderBytes];
    return m_files->files.at(m_files->dbName)->read(header, kHeaderBytes, 0) == kHeaderBytes
        ? qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(header + 24))
        : 0;
}

DiskHeader headerOnDisk(int fd)
{
    char bytes[kHeaderBytes];
    DiskHeader header;
    header.present = readAt(fd, bytes, kHeaderBytes, 0) == kHeaderBytes;
    if (header.present) {
        header.changeCounter = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(bytes + 24));
        header.rollbackMode = bytes[18] == 1 && bytes[19] == 1;
        header.pageSize = pageSizeIn(bytes);
    }
    return header;
}

FileStamp DatabaseView::stamp()
{
    FileStamp stamp;
    qint64 tables = 0;
    if (!value("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='file_stamp'", &tables))
        return stamp;
    stamp.readable = true;
    if (tables == 0)
        return stamp;
    // A stamp made before the mark has no column for it.
    qint64 markColumns = 0;
    if (!value("SELECT count(*) FROM pragma_table_info('file_stamp') WHERE name='nonce_generation'", &markColumns)) {
        stamp.readable = false;
        return stamp;
    }
    sqlite3_stmt *st = nullptr;
    const int rc = sqlite3_prepare_v2(m_db,
        markColumns ? "SELECT file_id, base, generation, journal_nonce, nonce_generation FROM file_stamp WHERE id=1"
                    : "SELECT file_id, base, generation, 0, -1 FROM file_stamp WHERE id=1",
        -1, &st, nullptr);
    const int step = noted(rc == SQLITE_OK ? sqlite3_step(st) : rc);
    const char *fileId = step == SQLITE_ROW ? reinterpret_cast<const char *>(sqlite3_column_text(st, 0)) : nullptr;
    if (step == SQLITE_ROW && !fileId && sqlite3_errcode(m_db) == SQLITE_NOMEM) {
        // No memory for the id's text: not a stamp without one.
        noted(SQLITE_NOMEM);
        stamp.readable = false;
    } else if (step == SQLITE_ROW) {
        stamp.present = true;
        stamp.fileId = QString::fromUtf8(fileId);
        stamp.base = sqlite3_column_int64(st, 1);
        stamp.generation = sqlite3_column_int64(st, 2);
        stamp.journalNonce = sqlite3_column_int64(st, 3);
        stamp.nonceGeneration = sqlite3_column_int64(st, 4);
    } else if (step != SQLITE_DONE) {
        stamp.readable = false;
    }
    sqlite3_finalize(st);
    return stamp;
}

quint32 DatabaseView::stampPage()
{
    qint64 page = 0;
    return value("SELECT rootpage FROM sqlite_master WHERE type='table' AND name='file_stamp'", &page) ? quint32(page)
                                                                                                       : 0;
}

QByteArray DatabaseView::page(quint32 number) const
{
    char header[kHeaderBytes];
    const ViewFile &db = *m_files->files.at(m_files->dbName);
    if (number == 0 || db.read(header, kHeaderBytes, 0) != kHeaderBytes)
        return QByteArray();
    const qint64 pageSize = pageSizeIn(header);
    QByteArray bytes(int(pageSize), Qt::Uninitialized);
    const qint64 got = db.read(bytes.data(), pageSize, qint64(number - 1) * pageSize);
    bytes.resize(int(std::max(got, qint64(0))));
    return bytes;
}

FileStamp DatabaseView::stampWithPageOnDisk(quint32 page)
{
    char header[kHeaderBytes];
    ViewFile &db = *m_files->files.at(m_files->dbName);
    if (page == 0 || db.read(header, kHeaderBytes, 0) != kHeaderBytes)
        return FileStamp();
    const qint64 pageSize = pageSizeIn(header);
    // A connection of its own, which meets neither journal nor log.
    disconnect();
    db.diskRangeFrom = qint64(page - 1) * pageSize;
    db.diskRangeTo = db.diskRangeFrom + pageSize;
    m_files->sidesHidden = true;
    FileStamp stamp;
    if (open() == SQLITE_OK)
        stamp = this->stamp();
    disconnect();
    db.diskRangeFrom = db.diskRangeTo = 0;
    m_files->sidesHidden = false;
    return stamp;
}

CheckResult DatabaseView::quickCheck()
{
    return check("PRAGMA quick_check(10)");
}

CheckResult DatabaseView::integrityCheck()
{
    return check("PRAGMA integrity_check(10)");
}

CheckResult DatabaseView::check(const char *sql)
{
    if (!reopened())
        return failure() != SQLITE_OK ? CheckResult::NotRun : CheckResult::Fails;
    // The view's own reads and writes note their failures as they come: a
    // page SQLite could not get otherwise was for want of memory.
    const CheckAnswer answer = runCheck(m_db, sql, SQLITE_NOMEM);
    if (answer.result == CheckResult::NotRun)
        noted(answer.failure);
    if (!answer.said.isEmpty())
        qDebug().noquote() << "SQLite's check of the view:" << answer.said;
    // A failure of the view's own files, before the check or during it,
    // leaves nothing to judge by either.
    return failure() != SQLITE_OK ? CheckResult::NotRun : answer.result;
}

bool DatabaseView::value(const char *sql, qint64 *result)
{
    sqlite3_stmt *st = nullptr;
    const bool ok = reopened() && noted(sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr)) == SQLITE_OK
        && noted(sqlite3_step(st)) == SQLITE_ROW;
    if (ok)
        *result = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return ok;
}

} // namespace agent
