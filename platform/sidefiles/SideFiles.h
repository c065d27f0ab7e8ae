#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The files beside the database "kanoro.sqlite": SQLite's rollback journal,
// the write-ahead log and its index that earlier versions kept, and the logs
// the data agent moved aside because they were written for another file.
namespace SideFiles {

// "<database>-journal": the pages a write under way changes, as they were
// before it. Empty between writes.
QString journalOf(const QString &databaseFile);
// "<database>-wal" and "<database>-shm": the log earlier versions wrote their
// changes into, and SQLite's index of it.
QString walOf(const QString &databaseFile);
QString walIndexOf(const QString &databaseFile);

// The name a journal or log moved aside gets: "<log>.not-for-this-file-<when>",
// the time as yyyyMMdd-HHmmss.
QString setAsideName(const QString &logFile, const QDateTime &when);
// The names (patterns for QDir::entryList) that find every log moved aside
// beside a database of this file name.
QStringList setAsidePatterns(const QString &databaseFileName);

// The login name of the account that owns a file (the database, a side file
// or the folder), or its number where the system has no name for it; empty
// when the file cannot be looked at; a symbolic link's own, who made it. Whose
// a file is, and which account the agent runs as, is what a member of a
// shared folder needs to know who can help.
QString ownerOf(const QString &file);
// The same for the account this process runs as.
QString ownAccount();
// What lies at the path where it is no file, a link as itself: "named pipe",
// "socket", "device", "folder", "link" or "other"; empty for a regular file
// or nothing at all.
QString kindOf(const QString &path);

} // namespace SideFiles
