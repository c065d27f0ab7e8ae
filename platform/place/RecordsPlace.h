#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <sys/types.h>

// Where the records are, described once from the path the user names for
// the database: each symbolic link on the way and where it leads, whether
// each step is there, the folder the key and the database lie in and the
// disk under each, whether that disk takes writes, and whose the folder is.
// The program and the data agent both read it, so that whatever they say
// about the place is the same for every layout: the data folder,
// ~/.local/share or ~/.local a link to another disk, a chain of such links,
// the database itself a link, or a chain of those.
//
// Looking writes nothing: whether a disk takes writes is asked by opening a
// file there for writing without changing it, or by making a file without a
// name that goes at once.
class RecordsPlace {
public:
    // A symbolic link met on the way.
    struct Link {
        // Where it lies: as the user names it while the way follows the
        // path named, else its real path.
        QString path;
        // Its real path, and where it leads, as an absolute path.
        QString real;
        QString leadsTo;
        // The link of the database file (not of a folder on the way).
        bool ofFile = false;
        // Made by this account (the system's own links are root's).
        bool users = false;
    };
    // A file of the database's (its journal, an earlier version's log or
    // that log's index) left beside one of the database's links instead of
    // beside the file, where SQLite looks for it: where it lies, and where
    // it belongs.
    struct LeftBeside {
        QString file;
        QString belongs;
        // It holds something: a journal or log with content.
        bool holdsChanges = false;
    };
    enum class Writes { Takes, ReadOnly, Unknown };
    // The user's own (no other account may write it), a group's (its group
    // or everyone may write it, as the machine-wide folder), or another
    // account's.
    enum class Whose { Own, Group, Another, Unknown };

    // The place of the database the user names (made absolute and clean).
    static RecordsPlace of(const QString &databaseFile);

    QString named() const { return m_named; }
    // Every link on the way, in the order they are met: the folders' first,
    // then the file's own and those it leads through.
    const QList<Link> &links() const { return m_links; }
    bool throughLinks() const { return !m_links.isEmpty(); }
    // The folder is reached through a link this account made (the data
    // folder, ~/.local/share or ~/.local moved by the user to another disk
    // or to a group's folder): the folder it leads to, and the files there,
    // keep the modes their owner gave them.
    bool folderThroughUsersLink() const;
    // A group's folder (its group may write it) behind such a link: it is
    // shared as the machine-wide folder is, by the folder's group, so what
    // Kanoro makes there is open to that group and closed to others.
    bool groupFolderThroughUsersLink() const;
    // A link on the way leads where nothing is (its disk may not be
    // connected or mounted): brokenLink() is that link, missing() the first
    // path on its way that is not there.
    bool leadsNowhere() const { return !m_broken.path.isEmpty(); }
    Link brokenLink() const { return m_broken; }
    // The first path on the way that is not there; empty when every step,
    // the file included, is there.
    QString missing() const { return m_missing; }

    // The folder the key and the program's files lie in, beside the
    // database as the user names it, followed to where it really is; empty
    // where the way there leads nowhere.
    QString folder() const { return m_folder; }
    bool folderThere() const { return m_folderThere; }
    // The database file at the end of every link (its real path, there or
    // not; empty where the way leads nowhere before its folder), and the
    // folder it lies in.
    QString file() const { return m_file; }
    bool fileThere() const { return m_fileThere; }
    QString fileFolder() const;
    // The database's journal, beside the file.
    QString journal() const;

    // Whether the disks under the folder and the file take writes.
    Writes folderWrites() const { return m_folderWrites; }
    Writes fileWrites() const { return m_fileWrites; }
    Whose whose() const { return m_whose; }
    // The folder's owner (a login name, or its number).
    QString folderOwner() const { return m_folderOwner; }
    // The folder's group; -1 where it is not known.
    gid_t folderGroup() const { return m_folderGroup; }
    // Files left beside any link of the database's own (see LeftBeside).
    const QList<LeftBeside> &leftBesideLinks() const { return m_left; }

    // Whether the disk under the folder (open as folderFd, a directory)
    // takes writes: not where it is mounted read-only, nor where a write
    // there gets EROFS, as on a disk the system made read-only after errors
    // (ext4's errors=remount-ro) while it still counts as mounted for
    // writing. Tried on the regular files of those names in it that this
    // account may open for writing, else with a file without a name.
    static Writes writesAt(int folderFd, const QStringList &names = QStringList());

private:
    QString m_named;
    QList<Link> m_links;
    Link m_broken;
    QString m_missing;
    QString m_folder;
    bool m_folderThere = false;
    QString m_file;
    bool m_fileThere = false;
    Writes m_folderWrites = Writes::Unknown;
    Writes m_fileWrites = Writes::Unknown;
    Whose m_whose = Whose::Unknown;
    QString m_folderOwner;
    gid_t m_folderGroup = gid_t(-1);
    QList<LeftBeside> m_left;
};
