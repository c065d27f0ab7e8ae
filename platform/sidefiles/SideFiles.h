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

} // namespace SideFiles
