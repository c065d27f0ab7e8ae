#include "DataDoor.h"

#include "DataFolder.h"
#include "RepeatedLines.h"
#include "platform/place/RecordsPlace.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>
#include <vector>

namespace agent {

namespace {

// How many of the account's own links lead from the name to the file.
const int kMaxLinks = 8;

std::mutex g_placesGuard;
std::vector<std::weak_ptr<DataPlace>> g_places;

// The folder itself, or one a link leads to: a directory, its descriptor
// kept. One this account may only pass through is kept for the names in it.
int openFolder(int at, const QByteArray &path)
{
    const int fd = ::openat(at, path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0 || errno != EACCES)
        return fd;
    return ::openat(at, path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

std::string realPathOf(int folderFd, const QString &fallback)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folderFd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n > 0 && target[0] == '/') {
        target[n] = 0;
        return target;
    }
    return QFile::encodeName(QFileInfo(fallback).canonicalFilePath()).toStdString();
}

// followsLinksIn() for a folder already open.
bool followsLinksAt(int folderFd)
{
    struct stat folder { };
    struct stat machineWide { };
    if (::fstat(folderFd, &folder) != 0)
        return false;
    const QByteArray shared = QFile::encodeName(machineWideFolder());
    if (::stat(shared.constData(), &machineWide) == 0 && machineWide.st_dev == folder.st_dev
        && machineWide.st_ino == folder.st_ino)
        return false;
    return folder.st_uid == ::geteuid() && !(folder.st_mode & (S_IWGRP | S_IWOTH));
}

QByteArray native(const QString &name)
{
    return QFile::encodeName(name);
}

} // namespace

FileKind kindOf(const struct stat &info)
{
    switch (info.st_mode & S_IFMT) {
    case S_IFREG:
        return FileKind::Regular;
    case S_IFLNK:
        return FileKind::Link;
    case S_IFDIR:
        return FileKind::Folder;
    case S_IFIFO:
        return FileKind::NamedPipe;
    case S_IFSOCK:
        return FileKind::Socket;
    case S_IFCHR:
    case S_IFBLK:
        return FileKind::Device;
    default:
        return FileKind::Other;
    }
}

QString kindName(FileKind kind)
{
    switch (kind) {
    case FileKind::None:
        return QStringLiteral("none");
    case FileKind::Regular:
        return QStringLiteral("file");
    case FileKind::Link:
        return QStringLiteral("link");
    case FileKind::Folder:
        return QStringLiteral("folder");
    case FileKind::NamedPipe:
        return QStringLiteral("named pipe");
    case FileKind::Socket:
        return QStringLiteral("socket");
    case FileKind::Device:
        return QStringLiteral("device");
    case FileKind::Other:
        break;
    }
    return QStringLiteral("other");
}

bool FileState::operator==(const FileState &other) const
{
    return present == other.present && device == other.device && inode == other.inode && size == other.size
        && changedNs == other.changedNs;
}

std::shared_ptr<DataPlace> DataPlace::settle(const QString &dbPath, Refusal *refusal)
{
    const QFileInfo named(dbPath);
    QString shownFolder = named.absolutePath();
    QByteArray name = native(named.fileName());
    // The folder's own path may hold links (the data folder may be one, to a
    // folder on another disk): they are the account's or the system's.
    int fd = openFolder(AT_FDCWD, native(shownFolder));
    if (fd < 0) {
        *refusal = { errno, shownFolder };
        return nullptr;
    }
    bool throughLink = false;
    DataPlace::LeftBehind leftBehind;
    for (int links = 0;; ++links) {
        struct stat info { };
        if (::fstatat(fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode))
            break;
        const QString link = QDir::cleanPath(shownFolder + QLatin1Char('/') + QFile::decodeName(name));
        // Only the account's own link, where nobody else may put one.
        if (!followsLinksAt(fd) || links == kMaxLinks) {
            ::close(fd);
            *refusal = { ELOOP, link };
            return nullptr;
        }
        // SQLite reads a journal only beside the file: one left beside any
        // link on the way to it is told, never taken or moved from here.
        for (const char *suffix : { "-journal", "-wal" }) {
            struct stat side { };
            if (!leftBehind.file.isEmpty())
                break;
            if (::fstatat(fd, (name + suffix).constData(), &side, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(side.st_mode)
                && side.st_size > 0)
                leftBehind.file = link + QLatin1String(suffix);
        }
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlinkat(fd, name.constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size()) {
            ::close(fd);
            *refusal = { n < 0 ? errno : ENAMETOOLONG, link };
            return nullptr;
        }
        target.resize(int(n));
        const int slash = target.lastIndexOf('/');
        const QByteArray targetFolder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
        name = target.mid(slash + 1);
        // A link to a folder leads to no database file.
        const bool noFile = name.isEmpty() || name == "." || name == "..";
        const int next = noFile ? -1 : openFolder(fd, targetFolder);
        const int error = noFile ? EISDIR : errno;
        ::close(fd);
        if (next < 0) {
            *refusal = { error, link };
            return nullptr;
        }
        fd = next;
        throughLink = true;
        shownFolder = QFile::decodeName(QByteArray::fromStdString(realPathOf(fd, QString())));
    }
    std::shared_ptr<DataPlace> place(new DataPlace);
    place->m_folderFd = fd;
    place->m_folder = realPathOf(fd, shownFolder);
    place->m_name = name.toStdString();
    place->m_shownFolder = throughLink ? QFile::decodeName(QByteArray::fromStdString(place->m_folder)) : shownFolder;
    place->m_followsLinks = followsLinksAt(fd);
    place->m_throughLink = throughLink;
    if (!leftBehind.file.isEmpty()) {
        leftBehind.name = place->name() + leftBehind.file.mid(leftBehind.file.lastIndexOf(QLatin1Char('-')));
        place->m_leftBesideLink = leftBehind;
    }
    if (throughLink)
        qDebug() << dbPath << "is a link of this account's: the database is" << place->file();
    std::lock_guard<std::mutex> lock(g_placesGuard);
    g_places.erase(std::remove_if(g_places.begin(), g_places.end(),
                       [](const std::weak_ptr<DataPlace> &known) { return known.expired(); }),
        g_places.end());
    g_places.push_back(place);
    return place;
}

DataPlace::~DataPlace()
{
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

QString DataPlace::folder() const
{
    return QFile::decodeName(QByteArray::fromStdString(m_folder));
}

QString DataPlace::name() const
{
    return QFile::decodeName(QByteArray::fromStdString(m_name));
}

QString DataPlace::file() const
{
    return QFile::decodeName(QByteArray::fromStdString(nativeFile()));
}

QString DataPlace::shown(const QString &name) const
{
    return m_shownFolder == QLatin1String("/") ? m_shownFolder + name : m_shownFolder + QLatin1Char('/') + name;
}

bool DataPlace::takesNoWrites() const
{
    return m_writeRefused || refusesWritesNow();
}

bool DataPlace::refusesWritesNow() const
{
    // The journal is opened for writing without a change; the database is
    // not, as closing a second descriptor on it would drop SQLite's locks.
    return RecordsPlace::writesAt(m_folderFd, { journalName() }) == RecordsPlace::Writes::ReadOnly;
}

QString DataPlace::journalName() const
{
    return name() + QStringLiteral("-journal");
}

QString DataPlace::logName() const
{
    return name() + QStringLiteral("-wal");
}

QString DataPlace::logIndexName() const
{
    return name() + QStringLiteral("-shm");
}

FileKind DataPlace::kindAt(const QString &name, struct stat *info) const
{
    struct stat found { };
    if (::fstatat(m_folderFd, native(name).constData(), &found, AT_SYMLINK_NOFOLLOW) != 0)
        return FileKind::None;
    if (info)
        *info = found;
    return kindOf(found);
}

FileState DataPlace::stateOf(const QString &name) const
{
    FileState state;
    struct stat info { };
    if (kindAt(name, &info) == FileKind::None)
        return state;
    state.present = true;
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.size = info.st_size;
    state.changedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return state;
}

int DataPlace::open(const QString &name, int flags, mode_t mode) const
{
    const int fd
        = ::openat(m_folderFd, native(name).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0 && errno == EROFS)
        noteWriteRefused();
    return regularOnly(fd);
}

bool DataPlace::create(const QString &name, mode_t mode) const
{
    const int fd = ::openat(m_folderFd, native(name).constData(),
        O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0 && errno == EROFS)
        noteWriteRefused();
    if (fd < 0)
        return errno == EEXIST;
    ::fchmod(fd, mode);
    ::close(fd);
    return true;
}

bool DataPlace::remove(const QString &name) const
{
    return ::unlinkat(m_folderFd, native(name).constData(), 0) == 0;
}

bool DataPlace::renameNoReplace(const QString &from, const QString &to) const
{
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    if (::renameat2(m_folderFd, source.constData(), m_folderFd, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // A file system without the flag: look first, then rename.
    struct stat info { };
    if (::fstatat(m_folderFd, target.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(m_folderFd, source.constData(), m_folderFd, target.constData()) == 0;
}

bool DataPlace::mayWrite(const QString &name) const
{
    const QByteArray path = name.isEmpty() ? QByteArray(".") : native(name);
    return ::faccessat(m_folderFd, path.constData(), W_OK, AT_EACCESS) == 0;
}

int DataPlace::tempFile() const
{
    return ::openat(m_folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

void DataPlace::keepJournalMode() const
{
    if (!m_journalMode)
        return;
    const int fd = open(journalName(), O_RDONLY);
    if (fd < 0)
        return;
    // Only its owner may change a file's mode.
    struct stat info { };
    if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 07777) != m_journalMode)
        ::fchmod(fd, m_journalMode);
    ::close(fd);
}

void DataPlace::hold(dev_t device, ino_t inode)
{
    std::lock_guard<std::mutex> lock(g_placesGuard);
    m_heldDevice = device;
    m_heldInode = inode;
    m_held = true;
}

bool DataPlace::holds(dev_t device, ino_t inode) const
{
    return m_held && m_heldDevice == device && m_heldInode == inode;
}

// ---- SQLite's opens ----

namespace {

using OpenCall = int (*)(const char *, int, int);
using StatCall = int (*)(const char *, struct stat *);
using AccessCall = int (*)(const char *, int);
using UnlinkCall = int (*)(const char *);
using ReadlinkCall = ssize_t (*)(const char *, char *, size_t);
using FchmodCall = int (*)(int, mode_t);

// The system's calls as SQLite had them, for paths outside every settled
// folder (its temporary files, /dev/null).
struct SystemCalls {
    OpenCall open = nullptr;
    StatCall stat = nullptr;
    StatCall lstat = nullptr;
    AccessCall access = nullptr;
    UnlinkCall unlink = nullptr;
    ReadlinkCall readlink = nullptr;
    FchmodCall fchmod = nullptr;
};
SystemCalls g_system;
sqlite3_vfs *g_unix = nullptr;
sqlite3_vfs g_door;

// The flags of the SQLite open under way on this thread, its journal's mode
// to keep, what the door refused, and the armed gate.
thread_local int t_openFlags = 0;
thread_local int t_keptModeFd = -1;
thread_local mode_t t_keptMode = 0;
thread_local DoorRefusal t_refusal;
// The gate and its check, while SQLite opens the journal to play it or a
// log, and whether it refused that open (SQLite's second try, for reading,
// included).
thread_local PlayGate *t_gatedOpen = nullptr;
thread_local const std::function<bool(int)> *t_gatedCheck = nullptr;
thread_local bool t_refusedNow = false;
// The super-journal of this thread's scope, the files named in a journal
// read in it, those read as empty past the bound, and the names left off the
// super-journal's list (NamedFilesScope).
thread_local QByteArray t_superJournal;
thread_local int t_namedRead = 0;
thread_local int t_namedPassed = 0;
thread_local qint64 t_namesLeftOff = 0;

// The settled place whose folder holds the path, and the name in it, the
// path's own tail ("." for the folder itself). Null for any other path:
// relative, elsewhere, or with "." or ".." at its end. Allocates nothing:
// SQLite calls it where memory may have run out.
std::shared_ptr<DataPlace> placeOf(const char *path, const char **name)
{
    if (!path || path[0] != '/')
        return nullptr;
    const std::string_view whole(path);
    const size_t slash = whole.rfind('/');
    const std::string_view folder = whole.substr(0, std::max<size_t>(slash, 1));
    const std::string_view leaf = whole.substr(slash + 1);
    const bool named = !leaf.empty() && leaf != "." && leaf != "..";
    std::lock_guard<std::mutex> lock(g_placesGuard);
    for (const std::weak_ptr<DataPlace> &known : g_places) {
        std::shared_ptr<DataPlace> place = known.lock();
        if (!place)
            continue;
        const std::string_view own = place->nativeFolder();
        if (own == whole) {
            *name = ".";
            return place;
        }
        if (own == folder && named) {
            *name = path + slash + 1;
            return place;
        }
    }
    return nullptr;
}

QString decoded(const char *name)
{
    return QFile::decodeName(QByteArray(name));
}

bool heldByAPlace(const struct stat &info)
{
    std::lock_guard<std::mutex> lock(g_placesGuard);
    for (const std::weak_ptr<DataPlace> &known : g_places) {
        const std::shared_ptr<DataPlace> place = known.lock();
        if (place && place->holds(info.st_dev, info.st_ino))
            return true;
    }
    return false;
}

void refuse(const DataPlace &place, const char *name, FileKind kind)
{
    t_refusal = { place.shown(decoded(name)), kind };
    qWarning().noquote() << t_refusal.file << "is a" << kindName(kind) << "- not a file, not opened";
}

// An empty regular file of its own.
int emptyFile()
{
    const int fd = ::memfd_create("kanoro-empty", MFD_CLOEXEC);
    return fd >= 0 ? fd : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// SQLite reads a super-journal whole, and of a journal named in one only
// its end (the super-journal name it closes with). Its own super-journals
// name each database of one transaction (the main one and at most 125
// attached) by a path of at most 4096 bytes: some 500 KiB at the very most.
// A larger file is read as its last bytes within this bound, which keep a
// journal's end as it is, so that whatever a journal names costs the look
// neither time nor memory.
const off_t kNamedFileBound = off_t(1) << 20;

// The last kNamedFileBound bytes of the file, in a file of its own; -1
// where they could not be had.
int endOf(int fd, off_t size)
{
    const int copy = ::memfd_create("kanoro-named-end", MFD_CLOEXEC);
    off_t from = size - kNamedFileBound;
    size_t left = size_t(kNamedFileBound);
    while (copy >= 0 && left > 0) {
        const ssize_t n = ::sendfile(copy, fd, &from, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        left -= size_t(n);
    }
    if (copy >= 0 && left > 0) {
        ::close(copy);
        return -1;
    }
    return copy;
}

// The super-journal's first kNamesListed names, in a file of their own; the
// descriptor itself where it lists no more (or they could not be had).
int firstNamesOf(int fd)
{
    std::vector<char> bytes(static_cast<size_t>(kNamedFileBound));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    size_t kept = 0;
    for (int names = 0; kept < got && names < NamedFilesScope::kNamesListed; ++names)
        kept = size_t(std::find(bytes.begin() + qint64(kept), bytes.begin() + qint64(got), '\0') - bytes.begin()) + 1;
    if (kept >= got)
        return fd;
    const int copy = ::memfd_create("kanoro-named-list", MFD_CLOEXEC);
    if (copy < 0 || ::write(copy, bytes.data(), kept) != ssize_t(kept)) {
        if (copy >= 0)
            ::close(copy);
        return fd;
    }
    t_namesLeftOff += std::count(bytes.begin() + qint64(kept), bytes.begin() + qint64(got), '\0');
    ::close(fd);
    return copy;
}

int openToReadIn(const DataPlace *place, const char *name, const char *path)
{
    if (t_namedRead >= NamedFilesScope::kNamedFilesRead) {
        ++t_namedPassed;
        return emptyFile();
    }
    ++t_namedRead;
    // First a descriptor that opens nothing: what is there is looked at
    // before it is opened, and its close drops no lock.
    const int probe = place ? ::openat(place->folderFd(), name, O_PATH | O_NOFOLLOW | O_CLOEXEC)
                            : ::open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (probe < 0 && errno == ENOENT)
        return -1;
    struct stat info { };
    int fd = -1;
    if (probe >= 0 && ::fstat(probe, &info) == 0 && S_ISREG(info.st_mode) && !heldByAPlace(info)) {
        char reopen[64];
        std::snprintf(reopen, sizeof reopen, "/proc/self/fd/%d", probe);
        fd = ::open(reopen, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat opened { };
        if (fd >= 0 && (::fstat(fd, &opened) != 0 || opened.st_ino != info.st_ino || opened.st_dev != info.st_dev)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (probe >= 0)
        ::close(probe);
    const bool large = fd >= 0 && info.st_size > kNamedFileBound;
    if (large) {
        const int end = endOf(fd, info.st_size);
        ::close(fd);
        fd = end;
    }
    // The list SQLite goes through, name by name.
    if (fd >= 0 && !t_superJournal.isEmpty() && t_superJournal == path)
        fd = firstNamesOf(fd);
    if (fd >= 0 && large)
        qWarning() << "SQLite reads" << path << "named in a journal as its last" << kNamedFileBound << "bytes of"
                   << info.st_size << "- more than SQLite writes there";
    else if (fd >= 0)
        qDebug() << "SQLite reads" << path << "as a journal named in a journal";
    if (fd >= 0)
        return fd;
    qWarning() << "SQLite reads" << path
               << "named in a journal as empty: it is no regular file this agent may read, or the database itself";
    return emptyFile();
}

// The journal SQLite opened to play: judged through the descriptor it
// reads, else closed. Once refused, SQLite's second try (for reading) is
// refused too.
bool passesGate(PlayGate &gate, int fd) noexcept
{
    bool passed = false;
    try {
        passed = !t_refusedNow && *t_gatedCheck && (*t_gatedCheck)(fd);
    } catch (...) {
    }
    if (passed)
        return true;
    if (!t_refusedNow)
        sideFilesMetAgain().happens();
    t_refusedNow = true;
    gate.refused = true;
    ::close(fd);
    errno = EACCES;
    return false;
}

// The calls below are made by SQLite's C code: nothing may be thrown
// through it (memory that runs out fails the call instead).

int doorOpen(const char *path, int flags, int mode) noexcept
{
    t_keptModeFd = -1;
    try {
        const char *name = nullptr;
        const std::shared_ptr<DataPlace> place = placeOf(path, &name);
        if (t_openFlags & SQLITE_OPEN_SUPER_JOURNAL) {
            // A name read from a journal: read at most, never made or
            // changed.
            if (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) {
                qWarning() << "SQLite would open" << path << "named in a journal for writing - refused";
                errno = EACCES;
                return -1;
            }
            return openToReadIn(place.get(), name, path);
        }
        if (!place)
            return g_system.open(path, flags, mode);
        // SQLite opens the folder to sync it after a journal was made.
        if (std::strcmp(name, ".") == 0)
            return ::openat(place->folderFd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int fd = ::openat(place->folderFd(), name, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, mode_t(mode));
        struct stat info { };
        if (fd < 0) {
            const int error = errno;
            // SQLite opens the file for reading alone where it may not
            // write it, and says nothing: the disk that refused is noted.
            if (error == EROFS)
                place->noteWriteRefused();
            const FileKind kind = place->kindAt(decoded(name));
            if (kind != FileKind::None && kind != FileKind::Regular)
                refuse(*place, name, kind);
            errno = error;
            return -1;
        }
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            refuse(*place, name, kindOf(info));
            errno = EINVAL;
            return -1;
        }
        // A log SQLite makes anew, or one without a change, holds nothing to
        // judge.
        const bool emptyLog = (t_openFlags & SQLITE_OPEN_WAL) && info.st_size <= kLogHeaderBytes;
        if (t_gatedOpen && !emptyLog && !passesGate(*t_gatedOpen, fd)) {
            if (t_openFlags & SQLITE_OPEN_WAL)
                qWarning() << "SQLite would read the log" << path << "which no look has judged - refused";
            return -1;
        }
        if (place->journalMode() && decoded(name) == place->journalName()) {
            // SQLite gives the journal the database's mode when it is empty,
            // right after this open: the mode kept takes its place.
            t_keptModeFd = fd;
            t_keptMode = place->journalMode();
            if (info.st_uid == ::geteuid() && (info.st_mode & 07777) != t_keptMode)
                ::fchmod(fd, t_keptMode);
        }
        return fd;
    } catch (...) {
        errno = ENOMEM;
        return -1;
    }
}

int doorFchmod(int fd, mode_t mode) noexcept
{
    if (fd == t_keptModeFd) {
        t_keptModeFd = -1;
        mode = t_keptMode;
    }
    return g_system.fchmod(fd, mode);
}

int statAt(const DataPlace &place, const char *name, struct stat *info)
{
    if (std::strcmp(name, ".") == 0)
        return ::fstat(place.folderFd(), info);
    return ::fstatat(place.folderFd(), name, info, AT_SYMLINK_NOFOLLOW);
}

// stat and lstat alike: within a settled folder a link is never followed.
int statThroughDoor(const char *path, struct stat *info, StatCall elsewhere) noexcept
{
    // SQLite asks after every name a super-journal lists, empty ones too: a
    // file of zeros lists a name for each byte.
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    try {
        const char *name = nullptr;
        const std::shared_ptr<DataPlace> place = placeOf(path, &name);
        return place ? statAt(*place, name, info) : elsewhere(path, info);
    } catch (...) {
        errno = ENOMEM;
        return -1;
    }
}

int doorStat(const char *path, struct stat *info) noexcept
{
    return statThroughDoor(path, info, g_system.stat);
}

int doorLstat(const char *path, struct stat *info) noexcept
{
    return statThroughDoor(path, info, g_system.lstat);
}

int doorAccess(const char *path, int mode) noexcept
{
    try {
        const char *name = nullptr;
        const std::shared_ptr<DataPlace> place = placeOf(path, &name);
        return place ? ::faccessat(place->folderFd(), name, mode, 0) : g_system.access(path, mode);
    } catch (...) {
        errno = ENOMEM;
        return -1;
    }
}

int doorUnlink(const char *path) noexcept
{
    try {
        const char *name = nullptr;
        const std::shared_ptr<DataPlace> place = placeOf(path, &name);
        if (!place)
            return g_system.unlink(path);
        if (std::strcmp(name, ".") == 0) {
            errno = EISDIR;
            return -1;
        }
        return ::unlinkat(place->folderFd(), name, 0);
    } catch (...) {
        errno = ENOMEM;
        return -1;
    }
}

ssize_t doorReadlink(const char *path, char *buffer, size_t size) noexcept
{
    try {
        const char *name = nullptr;
        const std::shared_ptr<DataPlace> place = placeOf(path, &name);
        return place ? ::readlinkat(place->folderFd(), name, buffer, size) : g_system.readlink(path, buffer, size);
    } catch (...) {
        errno = ENOMEM;
        return -1;
    }
}

// What a place without a gate of its own is judged by: nothing passes.
thread_local PlayGate t_noGate;

// The gate of the place whose journal SQLite opens to play it (for writing,
// as it is there: a write's own journal is opened to be made), or whose log
// it opens; null for any other open. log: it is the log.
PlayGate *gateOf(const char *name, int flags, bool *log)
{
    *log = name && (flags & SQLITE_OPEN_WAL);
    const bool play = name && (flags & SQLITE_OPEN_MAIN_JOURNAL) && (flags & SQLITE_OPEN_READWRITE)
        && !(flags & SQLITE_OPEN_CREATE);
    if (!play && !*log)
        return nullptr;
    const char *leaf = nullptr;
    const std::shared_ptr<DataPlace> place = placeOf(name, &leaf);
    if (!place || decoded(leaf) != (*log ? place->logName() : place->journalName()))
        return nullptr;
    if (place->playGate())
        return place->playGate();
    t_noGate = PlayGate();
    return &t_noGate;
}

int doorXOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags) noexcept
{
    PlayGate *gate = nullptr;
    bool log = false;
    try {
        gate = gateOf(name, flags, &log);
        // A log is judged by what SQLite meets (one it makes anew passes).
        if (gate && !log && !gate->check) {
            gate->met = true;
            gate->refused = true;
            sideFilesMetAgain().happens();
            qWarning() << "SQLite would play the journal" << name << "which no look has judged - refused";
            file->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
        if (gate && !log) {
            gate->met = true;
            if (gate->beforeOpen)
                gate->beforeOpen();
        }
    } catch (...) {
        file->pMethods = nullptr;
        return SQLITE_NOMEM;
    }
    const int saved = t_openFlags;
    t_openFlags = flags;
    t_gatedOpen = gate;
    t_gatedCheck = gate ? (log ? &gate->logCheck : &gate->check) : nullptr;
    t_refusedNow = false;
    int rc = g_unix->xOpen(g_unix, name, file, flags, outFlags);
    t_gatedOpen = nullptr;
    t_gatedCheck = nullptr;
    t_openFlags = saved;
    t_keptModeFd = -1;
    if (gate && t_refusedNow) {
        if (rc == SQLITE_OK && file->pMethods)
            file->pMethods->xClose(file);
        file->pMethods = nullptr;
        rc = SQLITE_CANTOPEN;
    }
    return rc;
}

int doorXDelete(sqlite3_vfs *, const char *name, int syncDir) noexcept
{
    // SQLite then goes on as after a delete: the file's own journal is
    // played, the records served.
    bool superJournal = false;
    if (!DoorRules::mayDelete(name, &superJournal)) {
        try {
            qWarning() << "SQLite would delete" << name << "- left as it is";
        } catch (...) {
        }
        return SQLITE_OK;
    }
    const int rc = g_unix->xDelete(g_unix, name, syncDir);
    // Named in a journal: another program's file, gone at the playing.
    if (superJournal && rc == SQLITE_OK) {
        try {
            qWarning() << "SQLite deleted the super-journal" << name << "named in the journal it played";
        } catch (...) {
        }
    }
    return rc;
}

void installDoor()
{
    g_unix = sqlite3_vfs_find("unix");
    g_system.open = reinterpret_cast<OpenCall>(g_unix->xGetSystemCall(g_unix, "open"));
    g_system.stat = reinterpret_cast<StatCall>(g_unix->xGetSystemCall(g_unix, "stat"));
    g_system.lstat = reinterpret_cast<StatCall>(g_unix->xGetSystemCall(g_unix, "lstat"));
    g_system.access = reinterpret_cast<AccessCall>(g_unix->xGetSystemCall(g_unix, "access"));
    g_system.unlink = reinterpret_cast<UnlinkCall>(g_unix->xGetSystemCall(g_unix, "unlink"));
    g_system.readlink = reinterpret_cast<ReadlinkCall>(g_unix->xGetSystemCall(g_unix, "readlink"));
    g_system.fchmod = reinterpret_cast<FchmodCall>(g_unix->xGetSystemCall(g_unix, "fchmod"));
    const auto replace = [](const char *call, sqlite3_syscall_ptr by) {
        if (g_unix->xSetSystemCall(g_unix, call, by) != SQLITE_OK)
            qFatal("SQLite's Unix layer has no system call %s", call);
    };
    replace("open", reinterpret_cast<sqlite3_syscall_ptr>(&doorOpen));
    replace("stat", reinterpret_cast<sqlite3_syscall_ptr>(&doorStat));
    replace("lstat", reinterpret_cast<sqlite3_syscall_ptr>(&doorLstat));
    replace("access", reinterpret_cast<sqlite3_syscall_ptr>(&doorAccess));
    replace("unlink", reinterpret_cast<sqlite3_syscall_ptr>(&doorUnlink));
    replace("readlink", reinterpret_cast<sqlite3_syscall_ptr>(&doorReadlink));
    replace("fchmod", reinterpret_cast<sqlite3_syscall_ptr>(&doorFchmod));
    g_door = *g_unix;
    g_door.pNext = nullptr;
    g_door.zName = "kanoro-door";
    g_door.xOpen = doorXOpen;
    g_door.xDelete = doorXDelete;
    sqlite3_vfs_register(&g_door, 1);
}

} // namespace

const char *DataPlace::doorVfs()
{
    static std::once_flag installed;
    std::call_once(installed, installDoor);
    return g_door.zName;
}

RepeatedLines &sideFilesMetAgain()
{
    static RepeatedLines metAgain(
        "a journal or log beside the file that no look judged, or not written for it, was met again",
        std::chrono::seconds(10));
    return metAgain;
}

DoorRefusal lastDoorRefusal()
{
    return t_refusal;
}

void clearDoorRefusal()
{
    t_refusal = DoorRefusal();
}

NamedFilesScope::NamedFilesScope(const QByteArray &superJournal)
{
    t_superJournal = superJournal;
    t_namedRead = 0;
    t_namedPassed = 0;
    t_namesLeftOff = 0;
}

NamedFilesScope::~NamedFilesScope()
{
    try {
        if (t_namesLeftOff > 0)
            qWarning() << "SQLite was given the first" << kNamesListed << "names of the super-journal"
                       << t_superJournal.constData() << "named in a journal, and not the" << t_namesLeftOff
                       << "after them: SQLite lists fewer";
        if (t_namedPassed > 0)
            qWarning() << "SQLite read" << t_namedPassed << "more files named in a journal as empty: past the"
                       << kNamedFilesRead << "read for one look, more than SQLite names in one";
    } catch (...) {
    }
    t_superJournal.clear();
    t_namedRead = 0;
    t_namedPassed = 0;
    t_namesLeftOff = 0;
}

bool DoorRules::mayDelete(const char *path, bool *superJournal)
{
    if (superJournal)
        *superJournal = false;
    try {
        const char *name = nullptr;
        const std::shared_ptr<DataPlace> place = placeOf(path, &name);
        struct stat info { };
        if (!place || std::strcmp(name, ".") == 0 || statAt(*place, name, &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        const QString leaf = decoded(name);
        if (leaf == place->journalName() || leaf == place->logName())
            return true;
        // As SQLite names the super-journal of a transaction over several
        // databases: "<database>-mj", six hexadecimal digits, "9" and two more.
        static const QRegularExpression namedAsSQLite(QStringLiteral("^.+-mj[0-9A-F]{6}9[0-9A-F]{2}$"));
        const bool named = namedAsSQLite.match(leaf).hasMatch();
        if (superJournal)
            *superJournal = named;
        return named;
    } catch (...) {
        return false;
    }
}

int DoorRules::openToRead(const char *path)
{
    try {
        const char *name = nullptr;
        const std::shared_ptr<DataPlace> place = placeOf(path, &name);
        return openToReadIn(place.get(), name, path);
    } catch (...) {
        errno = ENOMEM;
        return -1;
    }
}

} // namespace agent
