#pragma once

#include <QString>

// A write to the agent's database cut off by a crash halfway: a connection
// in a child process with a tiny page cache, so that SQLite already writes
// changed pages into the file before the commit, killed before it commits.
// What it leaves is what a crash in the middle of a large save leaves: a hot
// journal beside a file that holds part of the write.
struct CutOffWrite {
    enum Writer {
        // As the agent writes: the file's stamp first, then rows of owners
        // ("Cut off 0", "Cut off 1"...).
        Agent,
        // As another program writes: the rows alone, so the journal holds
        // neither the stamp nor page 1.
        OtherProgram,
        // The same after a change of page 1 (SQLite's header), as a write
        // that reached its commit has made.
        OtherProgramPastPageOne,
        // The first write into an empty file, as the agent's first open
        // makes it: a table, the stamp, rows.
        FirstWrite,
    };
    bool journalLeft = false; // a journal with pages to play lies beside the file
    bool fileWritten = false; // the file holds part of the write
};

CutOffWrite cutOffWrite(const QString &dbPath, int rows = 400, CutOffWrite::Writer writer = CutOffWrite::Agent);
