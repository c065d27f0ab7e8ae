/*
 * Works out where the agent's files live, which permission bits they get and whether a symbolic
 * link among them may be followed. A path is classed by its parent folder as the user's own, the
 * machine-wide one or any other, and fileModesOf() turns that class into modes, asking
 * RecordsPlace about links. openKeptFile() and isLinkNotFollowed() both rest on followsLinksIn(),
 * which judges a folder by its owner and write bits. No answer is kept between calls: the
 * environment and file system are read anew.
 */
#include "DataFolder.h"

#include "KeyFile.h"
#include "platform/place/RecordsPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace agent {

namespace {

const mode_t kOthers = S_IRWXG | S_IRWXO;

// Takes group and other permissions off; a symbolic link is left alone, since
// its target is not ours to change, also where one was put there since.
bool takeOthersOff(const QByteArray &path)
{
    struct stat info { };
    if (::lstat(path.constData(), &info) != 0)
        return false;
    if (S_ISLNK(info.st_mode) || !(info.st_mode & kOthers))
        return true;
    // Only bits are removed: 0664 becomes 0600, 02750 becomes 02700.
    return ::fchmodat(AT_FDCWD, path.constData(), info.st_mode & 07777 & ~kOthers, AT_SYMLINK_NOFOLLOW) == 0
        || errno == EOPNOTSUPP;
}

} // namespace

QString userDataFolder()
{
    QString base = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/Kanoro"));
}

bool inUserDataFolder(const QString &filePath)
{
    // Compares path text without resolving links, so a data folder that is itself a link still
    // counts as the user's own.
    return QDir::cleanPath(QFileInfo(filePath).absolutePath())
        == QDir::cleanPath(QFileInfo(userDataFolder()).absoluteFilePath());
}

QString machineWideFolder()
{
    const QString fromEnv = qEnvironmentVariable("KANORO_MACHINE_DATA_DIR");
    return QDir::cleanPath(fromEnv.isEmpty() ? QStringLiteral("/var/lib/kanoro") : fromEnv);
}

bool inMachineWideFolder(const QString &filePath)
{
    return QDir::cleanPath(QFileInfo(filePath).absolutePath())
        == QDir::cleanPath(QFileInfo(machineWideFolder()).absoluteFilePath());
}

bool reachedThroughUsersLink(const QString &folder)
{
    return RecordsPlace::of(QDir(folder).filePath(QStringLiteral("kanoro.sqlite"))).folderThroughUsersLink();
}

FileModes fileModesOf(const QString &databaseFile)
{
    FileModes modes;
    // Tested first: if the variable names the user's own data folder, the machine-wide modes win.
    if (inMachineWideFolder(databaseFile)) {
        modes.key = modes.database = modes.journal = kMachineWideFileMode;
        modes.group = keyGroup(databaseFile);
        return modes;
    }
    if (!inUserDataFolder(databaseFile)) {
        modes.key = keyMode(databaseFile);
        modes.group = keyGroup(databaseFile);
        modes.database = 0666;
        modes.journal = 0;
        return modes;
    }
    const RecordsPlace place = RecordsPlace::of(databaseFile);
    if (place.groupFolderThroughUsersLink()) {
        modes.key = modes.database = modes.journal = kGroupFileMode;
        modes.group = place.folderGroup();
    } else if (place.folderThroughUsersLink() && place.whose() == RecordsPlace::Whose::Another) {
        // Key and database keep their 0600 defaults here.
        modes.journal = 0;
    }
    return modes;
}

bool isSymLink(const QString &path)
{
    struct stat info { };
    // cleanPath() drops a trailing slash, with which lstat() would follow the link.
    return ::lstat(QFile::encodeName(QDir::cleanPath(path)).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool followsLinksIn(const QString &folder)
{
    // The folder itself may be a link (to a group's folder, say): the folder
    // it leads to decides.
    struct stat info { };
    return !inMachineWideFolder(QDir(folder).filePath(QStringLiteral("kanoro.sqlite")))
        && ::stat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && !(info.st_mode & (S_IWGRP | S_IWOTH));
}

bool isLinkNotFollowed(const QString &file)
{
    return isSymLink(file) && !followsLinksIn(QFileInfo(file).absolutePath());
}

int openKeptFile(const QString &path, int flags, mode_t mode)
{
    // O_NOFOLLOW concerns the last name only; links in the folders above are still followed.
    if (!followsLinksIn(QFileInfo(path).absolutePath()))
        flags |= O_NOFOLLOW;
    // Without O_NONBLOCK, opening a named pipe for reading would wait for a writer before
    // regularOnly() could refuse it.
    return regularOnly(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode));
}

int regularOnly(int fd)
{
    struct stat info { };
    if (fd < 0 || (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)))
        return fd;
    ::close(fd);
    // Set after close(), which may itself change errno.
    errno = EINVAL;
    return -1;
}

bool keepPrivate(const QString &folder)
{
    if (isSymLink(folder) || reachedThroughUsersLink(folder))
        return QFileInfo(folder).isDir();
    const QByteArray path = QFile::encodeName(folder);
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        // Made 0700 from the start, so it is never open wider; EEXIST means another process made
        // it meanwhile.
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        // The umask may only have taken bits away.
        return ::chmod(path.constData(), 0700) == 0;
    }
    // The folder is closed before its files, so others can no longer reach them by path during the
    // loop.
    if (!QFileInfo(folder).isDir() || !takeOthersOff(path))
        return false;
    bool ok = true;
    const QFileInfoList files
        = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    // One failure does not stop the loop; the remaining files are still closed. Subfolders are not
    // entered.
    for (const QFileInfo &file : files)
        ok = takeOthersOff(QFile::encodeName(file.absoluteFilePath())) && ok;
    return ok;
}

} // namespace agent
