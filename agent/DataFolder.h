#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace agent {

// The user's own data folder, $XDG_DATA_HOME/Kanoro or ~/.local/share/Kanoro.
// It holds a clinic's medical records: the folder is the user's alone (0700)
// and so is every file in it (0600), whatever the umask. The machine-wide
// folder and any other folder named with --db keep their modes.
QString userDataFolder();
// Whether the file lies directly in the user's own data folder.
bool inUserDataFolder(const QString &filePath);
// Makes the folder (0700) when it is missing, else takes every permission of
// group and others off it and off each file in it; never adds one. A folder
// reached through a symbolic link of the account's own (the folder itself,
// ~/.local/share or ~/.local a link to a group's folder, say) is used as it
// is: where it leads and the files there are not ours to change. False when
// the folder cannot be made or a mode cannot be changed.
bool keepPrivate(const QString &folder);
// Whether the folder is reached through a link of the account's own.
bool reachedThroughUsersLink(const QString &folder);
// The folder every member of the clinic shares, as the program finds it:
// $KANORO_MACHINE_DATA_DIR, else /var/lib/kanoro.
QString machineWideFolder();
// Whether the file lies directly in the machine-wide folder.
bool inMachineWideFolder(const QString &filePath);
// The mode of every file in the machine-wide folder: the folder is closed to
// all but its group (2770), each file in it open to every member.
constexpr mode_t kMachineWideFileMode = 0666;
// The mode of every file the agent makes in a group's folder behind the
// user's link: no mode of the folder is ours to rely on there, so the files
// themselves are closed to all but the group.
constexpr mode_t kGroupFileMode = 0660;

// The modes of what the agent makes beside the database, as the place is
// now: in the user's own data folder the user's alone, also behind the
// user's link to a folder of the user's own; in the machine-wide folder
// every member's; behind the user's link to a group's folder the group's,
// shared as the machine-wide folder is; elsewhere (--db) the key follows
// the database (keyMode), a database made is open to all, and the journal
// takes the database's mode, as SQLite gives it (as it does behind the
// user's link to another account's folder).
struct FileModes {
    // The key file, and the agent's log.
    mode_t key = 0600;
    // The key file's group; -1 to leave it as it comes.
    gid_t group = gid_t(-1);
    // A database the agent makes.
    mode_t database = 0600;
    // The journal; 0 for the database's own.
    mode_t journal = 0600;
};
FileModes fileModesOf(const QString &databaseFile);
// Whether the path itself is a symbolic link.
bool isSymLink(const QString &path);

// Whether a symbolic link in the folder is followed to the file it points at:
// only in a folder of this account that no other account may write (the
// user's own data folder, 0700), where a link can only be the account's own.
// In the machine-wide folder, or any folder whose group or others may write
// it or that another account owns, a member could point a link at a file of
// whoever starts next: there a link is never followed.
bool followsLinksIn(const QString &folder);
// Whether the file is a symbolic link that is not followed where it lies.
bool isLinkNotFollowed(const QString &file);
// Opens a file the agent keeps (open(2) flags; O_CLOEXEC, O_NOCTTY and
// O_NONBLOCK are added): through a symbolic link only where followsLinksIn()
// allows it (else ELOOP), and only a regular file (else EINVAL). Every later
// act on it goes through the descriptor. -1 with errno when it cannot.
int openKeptFile(const QString &path, int flags, mode_t mode = 0);
// The descriptor where it is one on a regular file; else it is closed, and
// -1 with errno EINVAL (-1 stays -1).
int regularOnly(int fd);

} // namespace agent
