#pragma once

#include <QString>

// Opens the agent's database to the users who share it. In the machine-wide
// folder every user of the machine may read and write the file and SQLite's
// side files; in a user's private folder the user's own permissions stay, since
// a world-writable file there reaches no one else and only weakens it.
namespace FileSecurity {
// Returns false when a permission change failed; a private folder is left alone.
bool shareDatabaseFile(const QString &filePath);
// Gives a file copied into the user's private folder the permissions of a
// file the user creates (read and write as the umask allows), not those of
// its source: the base database beside the programs is open to everyone.
bool makeUsersOwn(const QString &filePath);
// A folder of the user's that no one else can read (made if needed), for
// files handed to other programs of the user; empty when it cannot be made.
QString privateFolder(const QString &name);
} // namespace FileSecurity
