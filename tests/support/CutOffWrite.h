#pragma once

#include <QString>

// A write to the agent's database cut off by a crash halfway: a connection
// in a child process with a tiny page cache, so that SQLite already writes
// changed pages into the file before the commit, killed before it commits.
// What it leaves is what a crash in the middle of a large save leaves: a hot
// journal beside a file that holds part of the write.
struct CutOffWrite {
    enum Writer {
        // As the agent writes: the file's stamp first (raised, then marked with
        // the number of the write's journal), then rows of owners
        // ("Cut off 0", "Cut off 1"...).
        Agent,
        // As another program writes: the rows alone, so the journal holds
        // neither the stamp nor page 1.
        OtherProgram,
        // The same after a change of page 1 (SQLite's header), as a write
        // that reached its commit has made.
        OtherProgramPastPageOne,
        // Another program's change of rows in place, as long as they were
        // (owners' names in capitals, readings marked by hand): no page is
        // added or freed, so the journal holds neither the stamp nor page 1
        // (SQLite's header, which keeps the file's length), and the file
        // keeps its length.
        OtherProgramInPlace,
        // The first write into an empty file, as the agent's first open
        // makes it: a table, the stamp, rows.
        FirstWrite,
        // A download stored as the agent stores it: the stamp first, then
        // readings of the pet with index 1, a minute apart from 2033 on.
        AgentReadings,
        // The same with readings spread between those the pet has, as a
        // meter's readings an earlier download missed: its indexes change
        // all over the file.
        AgentReadingsBetween,
    };
    bool journalLeft = false; // a journal with pages to play lies beside the file
    bool fileWritten = false; // the file holds part of the write
};

CutOffWrite cutOffWrite(const QString &dbPath, int rows = 400, CutOffWrite::Writer writer = CutOffWrite::Agent);

// Another program's statements on the database, in a child process whose
// SQLite file calls are watched: killed (SIGKILL) at a chosen point, as a
// crash or a power loss would cut it off there.
struct CutPoint {
    enum Kind {
        // Before the given number of page writes into the database file
        // has been passed: the file holds that many pages of the commit.
        PagesWritten,
        // Right after a transaction over several databases committed: its
        // super-journal removed, the databases' journals not yet.
        SuperJournalRemoved,
    };
    Kind kind = PagesWritten;
    int pages = 0;
};

// True when the child ran the statements up to the cut point and was killed
// there.
bool cutOffStatements(const QString &dbPath, const QStringList &statements, CutPoint at);

// Ends a rollback journal with the name of a super-journal, as SQLite ends
// each database's journal in a transaction over several databases: SQLite
// plays such a journal only while that file exists, then reads it as a list
// of journals and would delete it. False when the journal could not be
// written.
bool nameSuperJournal(const QString &journal, const QByteArray &superJournal);
