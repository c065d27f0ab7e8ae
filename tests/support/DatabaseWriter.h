#pragma once

#include <QString>

struct sqlite3;

// Another program writing the agent's database, through a SQLite connection
// of its own in this process: it can take the write lock and keep it, as a
// program in the middle of its own writes does.
class DatabaseWriter {
public:
    explicit DatabaseWriter(const QString &path);
    ~DatabaseWriter();
    DatabaseWriter(const DatabaseWriter &) = delete;
    DatabaseWriter &operator=(const DatabaseWriter &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    bool exec(const char *sql);
    // BEGIN IMMEDIATE: the write lock is this connection's until release().
    bool lock();
    // Ends the transaction lock() or holdSnapshot() began, storing nothing.
    void release();
    // A read transaction that keeps what it read until release(): the agent
    // cannot bring its later writes from the log into the file meanwhile.
    bool holdSnapshot();
    // Closes as a program that was killed: without the closing checkpoint of
    // the last connection, so the log beside the file stays as it is.
    void closeLeavingLog();
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};
