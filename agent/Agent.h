#pragma once

#include "Database.h"

#include <QString>
#include <mutex>
#include <string>

namespace agent {

// Answers one JSON command at a time against the database. Thread-safe: the
// HTTP workers call handle() concurrently and commands are serialised here.
class Agent {
public:
    explicit Agent(const QString &dbPath);

    // The whole reply body for a request body.
    std::string handle(const std::string &body);
    // A reply that carries nothing but a code.
    static std::string codeOnly(const char *code);

    // Set once "exitKanoro" has been answered.
    bool exitRequested() const { return m_exitRequested; }
    // Waits for the command in progress, then closes the database for good.
    void shutdown();

    QString dbPath() const { return m_dbPath; }

private:
    QString m_dbPath;
    std::mutex m_mutex;
    Database m_db;
    bool m_closed = false;
    bool m_exitRequested = false;
};

// Creates the base database file (schema only) and closes it cleanly.
bool makeBaseDatabase(const QString &path);

} // namespace agent
