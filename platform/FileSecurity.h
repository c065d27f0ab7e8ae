#pragma once

#include <QString>
#include <sys/types.h>

// Who may reach the agent's database. In the machine-wide folder every user of
// the machine may read and write the file and SQLite's side files. The user's
// own data folder holds a clinic's medical records: it is the user's alone
// (0700) and so is every file in it (0600), whatever the umask.
namespace FileSecurity {
// Returns false when a permission change failed; a private folder is left alone.
bool shareDatabaseFile(const QString &filePath);
// A file copied into a group's folder behind the user's link, which is
// shared as the machine-wide folder is: read and write for its owner and
// that group (-1: the group it has), closed to others. False when a change
// failed.
bool shareWithGroup(const QString &filePath, gid_t group);
// Makes the user's own data folder (0700) when it is missing, else takes every
// permission of group and others off it and off each file in it (the agent's
// database, its side files and logs); never adds one. A folder reached
// through a symbolic link the user made (the folder itself, ~/.local/share
// or ~/.local a link to a group's folder, say) is used as it is: where it
// leads and the files there are not ours to change. False when the folder
// cannot be made (or a link leads to no folder); a mode that cannot be
// changed is logged.
bool keepPrivate(const QString &folder);
// A file copied into the private folder: read and write for the user alone,
// not the modes of its source (the base database beside the programs is
// open to everyone, or read-only).
bool makePrivateFile(const QString &filePath);
// A folder of the user's that no one else can read (made if needed), for
// files handed to other programs of the user; empty when it cannot be made.
QString privateFolder(const QString &name);
} // namespace FileSecurity
