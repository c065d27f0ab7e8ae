/*
 * Keeps one SQLite connection whose open transaction outlasts the call that began it, until
 * release() or a close ends it.
 */
#include "DatabaseWriter.h"

#include <QFile>
#include <sqlite3.h>

DatabaseWriter::DatabaseWriter(const QString &path)
{
    // SQLite hands out a handle even when the open fails, so it is closed here.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

DatabaseWriter::~DatabaseWriter()
{
    release();
    sqlite3_close(m_db);
}

bool DatabaseWriter::exec(const char *sql)
{
    return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool DatabaseWriter::lock()
{
    return exec("BEGIN IMMEDIATE");
}

void DatabaseWriter::release()
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        exec("ROLLBACK");
}

bool DatabaseWriter::holdSnapshot()
{
    // BEGIN alone reads nothing: the SELECT takes the snapshot.
    return exec("BEGIN") && exec("SELECT count(*) FROM sqlite_master");
}

void DatabaseWriter::closeLeavingLog()
{
    release();
    if (m_db)
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(m_db);
    m_db = nullptr;
}
