#pragma once

#include <QString>

// An agent's look at a journal a crash left beside its database: rows that
// make it last a while, and its locks, by which another process sees it
// under way.

// Rows another program keeps in the file (a table of its own, indexed), so
// that judging a journal takes a while: SQLite's integrity check reads every
// index entry's row.
bool addBulk(const QString &db, int rows);

// An agent's look at a journal is under way: its opening mark, and its fence
// on SQLite's lock bytes, neither of which a SQLite connection takes.
bool lookUnderWay(const QString &db);
