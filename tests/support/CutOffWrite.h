#pragma once

#include <QString>

// A write to the agent's database cut off by a crash halfway: a connection
// that writes as the agent does (the file's stamp first, then rows) in a child
// process with a tiny page cache, so that SQLite already writes changed pages
// into the file before the commit, and that is killed before it commits. What
// it leaves is what a crash of the agent in the middle of a large save leaves:
// a hot journal beside a file that holds part of the write.
struct CutOffWrite {
    bool journalLeft = false; // a journal with pages to play lies beside the file
    bool fileWritten = false; // the file holds part of the write
};

// Adds rows owners ("Cut off 0", "Cut off 1"...) in the write that is cut off.
// asAgent false: as another program writes, without touching the stamp.
CutOffWrite cutOffWrite(const QString &dbPath, int rows = 400, bool asAgent = true);
