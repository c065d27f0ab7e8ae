/*
 * Finds where a database file really lies and what can be written there. RecordsPlace::of walks
 * the path name by name and follows links itself, so that it can record the links it followed and
 * the name or link at which the way broke off. What the walk found then decides the rest: write
 * probes of the folder named and of the file's own folder, the folder's ownership, and a search
 * for SQLite side files beside links of the file.
 */
#include "RecordsPlace.h"

#include "platform/sidefiles/SideFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// As the system gives up resolving a path.
const int kMostLinks = 40;

// One name still to walk: from the path named, or from where a link leads.
struct Step {
    QString name;
    bool named = false;
    // Index in m_links of the link whose target brought this name in, or -1 for a name of the path
    // as given.
    int fromLink = -1;
};

// The root already ends in a slash, so a second one is not added.
QString join(const QString &folder, const QString &name)
{
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// The folder open for looking, or -1: one this account may only pass
// through still answers where its disk is and whose it is.
int openFolder(const QString &folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    // Only a lack of read permission earns the second try: O_PATH needs none on the folder itself.
    if (fd >= 0 || errno != EACCES)
        return fd;
    return ::open(native(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

RecordsPlace::Writes writesOf(const QString &folder, const QStringList &names)
{
    const int fd = openFolder(folder);
    if (fd < 0)
        return RecordsPlace::Writes::Unknown;
    const RecordsPlace::Writes writes = RecordsPlace::writesAt(fd, names);
    ::close(fd);
    return writes;
}

} // namespace

RecordsPlace::Writes RecordsPlace::writesAt(int folderFd, const QStringList &names)
{
    struct statvfs disk { };
    // A read-only mount settles the answer before permissions come into it.
    if (::fstatvfs(folderFd, &disk) == 0 && (disk.f_flag & ST_RDONLY))
        return Writes::ReadOnly;
    // Opened for writing, nothing written: only a regular file, so that no
    // named pipe's reader sees an end.
    for (const QString &name : names) {
        struct stat info { };
        if (::fstatat(folderFd, native(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        // The flags cover a name replaced since the check above: a link is refused, and a pipe
        // does not block.
        const int fd
            = ::openat(folderFd, native(name).constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) {
            ::close(fd);
            return Writes::Takes;
        }
        // Other errors, such as a lack of permission on this one file, say nothing about the
        // folder, so the next name is tried.
        if (errno == EROFS)
            return Writes::ReadOnly;
    }
    // A nameless file tests whether the folder takes new files and vanishes when closed. Where the
    // file system has no O_TMPFILE, the error is another than EROFS and the answer is Unknown.
    const int made = ::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (made >= 0) {
        ::close(made);
        return Writes::Takes;
    }
    return errno == EROFS ? Writes::ReadOnly : Writes::Unknown;
}

RecordsPlace RecordsPlace::of(const QString &databaseFile)
{
    RecordsPlace place;
    // cleanPath() removes ".." by text alone, so the ".." steps met in the walk come from link
    // targets.
    place.m_named = QDir::cleanPath(QFileInfo(databaseFile).absoluteFilePath());
    std::deque<Step> way;
    for (const QString &part : place.m_named.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        way.push_back({ part, true, -1 });
    // The real folder come to so far, with no link left in it; a ".." can therefore simply drop
    // its last name.
    QString reached = QStringLiteral("/");
    // The path as named, as far as the named steps have come.
    QString shown = QStringLiteral("/");
    bool reachedFile = !way.empty();
    while (!way.empty()) {
        // The last name is the database's: the folder it is named in is
        // reached.
        if (way.size() == 1 && way.front().named) {
            // Reached at most once, as the names a link puts in are not marked as named.
            place.m_folder = reached;
            place.m_folderThere = true;
        }
        const Step step = way.front();
        way.pop_front();
        if (step.name == QLatin1String("."))
            continue;
        if (step.name == QLatin1String("..")) {
            reached = QFileInfo(reached).path();
            continue;
        }
        const QString next = join(reached, step.name);
        const QString seen = step.named ? join(shown, step.name) : next;
        if (step.named)
            shown = seen;
        struct stat info { };
        // Anything before the last name must be a folder or a link; a plain file there ends the
        // walk just as a missing name does.
        const bool last = way.empty();
        if (::lstat(native(next).constData(), &info) != 0
            || (!last && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode))) {
            place.m_missing = next;
            if (step.fromLink >= 0)
                place.m_broken = place.m_links.at(step.fromLink);
            // When only the last name fails, m_file still tells where the file would be, while
            // m_fileThere stays unset.
            if (last && place.m_folderThere)
                place.m_file = next;
            reachedFile = false;
            break;
        }
        if (!S_ISLNK(info.st_mode)) {
            reached = next;
            continue;
        }
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(native(next).constData(), target.data(), size_t(target.size()));
        // A target that fills the buffer may have been cut, so it counts as unreadable. Forty
        // links are followed and the next one ends the walk, which also stops links that lead in a
        // circle.
        if (n <= 0 || n >= target.size() || place.m_links.size() == kMostLinks) {
            place.m_missing = next;
            place.m_broken = { seen, next, QString(), last, info.st_uid == ::geteuid() };
            reachedFile = false;
            break;
        }
        target.resize(int(n));
        const QString text = QFile::decodeName(target);
        const bool absolute = text.startsWith(QLatin1Char('/'));
        // Cleaned for the record only. The walk goes on with the raw parts, because dropping
        // "x/.." by text would be wrong where x is itself a link.
        const QString leadsTo = QDir::cleanPath(absolute ? text : join(reached, text));
        place.m_links << Link { seen, next, leadsTo, last, info.st_uid == ::geteuid() };
        const int index = place.m_links.size() - 1;
        if (absolute)
            reached = QStringLiteral("/");
        const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // Pushed in reverse so that the first part comes out first: a link to "a/b" with "c" still
        // to walk leaves a, b, c.
        for (auto it = parts.crbegin(); it != parts.crend(); ++it)
            way.push_front({ *it, false, index });
        // A link of the file leads to the file, a folder's to a folder.
        if (last && parts.isEmpty())
            way.push_front({ QStringLiteral("."), false, index });
    }
    if (reachedFile) {
        place.m_file = reached;
        place.m_fileThere = true;
    }
    if (place.m_folderThere) {
        const QString name = QFileInfo(place.m_named).fileName();
        place.m_folderWrites = writesOf(place.m_folder, { QStringLiteral("agent.key"), name });
        struct stat folder { };
        if (::stat(native(place.m_folder).constData(), &folder) == 0) {
            // Write permission for the group or for others outweighs ownership: one's own folder
            // with mode 0775 is Group, with 0755 it is Own.
            place.m_whose = folder.st_mode & (S_IWGRP | S_IWOTH) ? Whose::Group
                : folder.st_uid == ::geteuid()                   ? Whose::Own
                                                                 : Whose::Another;
            place.m_folderOwner = SideFiles::ownerOf(place.m_folder);
            place.m_folderGroup = folder.st_gid;
        }
        const QString fileFolder = place.fileFolder();
        // A second probe is made only when links took the file to another folder.
        place.m_fileWrites = fileFolder.isEmpty() || fileFolder == place.m_folder
            ? place.m_folderWrites
            : writesOf(fileFolder, { QFileInfo(place.m_file).fileName() });
    }
    // SQLite looks for them beside the file alone.
    if (!place.m_file.isEmpty()) {
        for (const Link &link : qAsConst(place.m_links)) {
            if (!link.ofFile)
                continue;
            for (const QString &side :
                { SideFiles::journalOf(QString()), SideFiles::walOf(QString()), SideFiles::walIndexOf(QString()) }) {
                struct stat info { };
                if (::lstat(native(link.real + side).constData(), &info) != 0 || !S_ISREG(info.st_mode))
                    continue;
                // The WAL index holds no changes of its own, as SQLite rebuilds it from the WAL; a
                // journal or WAL counts once it has content.
                const bool changes = info.st_size > 0 && side != SideFiles::walIndexOf(QString());
                place.m_left << LeftBeside { link.path + side, place.m_file + side, changes };
            }
        }
    }
    return place;
}

// Counts folder links wherever the walk met them, also those on the way to which a link of the
// file led.
bool RecordsPlace::folderThroughUsersLink() const
{
    return std::any_of(m_links.cbegin(), m_links.cend(), [](const Link &link) { return !link.ofFile && link.users; });
}

bool RecordsPlace::groupFolderThroughUsersLink() const
{
    return m_whose == Whose::Group && folderThroughUsersLink();
}

QString RecordsPlace::fileFolder() const
{
    return m_file.isEmpty() ? QString() : QFileInfo(m_file).path();
}

// An unknown file place gives an empty result, so callers have to check for it before they use the
// name.
QString RecordsPlace::journal() const
{
    return m_file.isEmpty() ? QString() : SideFiles::journalOf(m_file);
}
