#include "JournalFileMode.h"

#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace agent {

namespace {

// The system's VFS with its own pAppData (its Unix layer reads it at every
// open), found from the pointer SQLite hands over.
struct ModeVfs {
    sqlite3_vfs vfs; // first
    char name[40];
    sqlite3_vfs *disk;
    mode_t mode;
};

// Through a descriptor of its own, never through a link (as SQLite opens a
// journal): a link another member put there leaves its target as it is.
void keepMode(const char *journal, mode_t mode)
{
    const int fd = ::open(journal, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat info { };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 07777) != mode)
        ::fchmod(fd, mode);
    ::close(fd);
}

int openKeepingMode(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    const auto *self = reinterpret_cast<const ModeVfs *>(vfs);
    const int rc = self->disk->xOpen(self->disk, name, file, flags, outFlags);
    if (rc == SQLITE_OK && name && (flags & SQLITE_OPEN_MAIN_JOURNAL))
        keepMode(name, self->mode);
    return rc;
}

} // namespace

const char *journalModeVfs(mode_t mode)
{
    // One for each mode, for the life of the process.
    static std::mutex guard;
    static std::map<mode_t, ModeVfs *> made;
    std::lock_guard<std::mutex> lock(guard);
    ModeVfs *&vfs = made[mode];
    if (!vfs) {
        vfs = new ModeVfs;
        vfs->disk = sqlite3_vfs_find(nullptr);
        vfs->mode = mode;
        std::snprintf(vfs->name, sizeof vfs->name, "kanoro-journal-mode-%o", unsigned(mode));
        vfs->vfs = *vfs->disk;
        vfs->vfs.pNext = nullptr;
        vfs->vfs.zName = vfs->name;
        vfs->vfs.xOpen = openKeepingMode;
        sqlite3_vfs_register(&vfs->vfs, 0);
    }
    return vfs->name;
}

void keepJournalMode(const QString &journal, mode_t mode)
{
    keepMode(QFile::encodeName(journal).constData(), mode);
}

} // namespace agent
