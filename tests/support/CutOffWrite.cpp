#include "CutOffWrite.h"

#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

CutOffWrite cutOffWrite(const QString &dbPath, int rows, CutOffWrite::Writer writer)
{
    const QByteArray before = bytesOf(dbPath);
    const QByteArray native = QFile::encodeName(dbPath);
    const pid_t child = ::fork();
    if (child == 0) {
        // Only SQLite and system calls from here on.
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ::_exit(1);
        const auto step = [db](const char *sql) {
            if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                ::_exit(2);
        };
        step("PRAGMA journal_mode=TRUNCATE");
        step("PRAGMA synchronous=FULL");
        step("PRAGMA cache_size=2");
        step("BEGIN IMMEDIATE");
        if (writer == CutOffWrite::Agent)
            step("UPDATE file_stamp SET generation=generation+1 WHERE id=1");
        else if (writer == CutOffWrite::OtherProgramPastPageOne)
            step("PRAGMA user_version=1");
        else if (writer == CutOffWrite::FirstWrite)
            step("CREATE TABLE owners (owner_idx INTEGER PRIMARY KEY AUTOINCREMENT, owner_name TEXT, owner_email TEXT);"
                 "CREATE TABLE file_stamp (id INTEGER PRIMARY KEY, file_id TEXT, base INTEGER, generation INTEGER,"
                 " origin TEXT);"
                 "INSERT INTO file_stamp VALUES (1, 'cut off', -1, 1, '')");
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(
            db, "INSERT INTO owners (owner_name, owner_email) VALUES ('Cut off ' || ?1, ?2)", -1, &st, nullptr);
        const QByteArray filler(900, 'x');
        for (int i = 0; i < rows; ++i) {
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_text(st, 2, filler.constData(), filler.size(), SQLITE_STATIC);
            if (sqlite3_step(st) != SQLITE_DONE)
                ::_exit(3);
            sqlite3_reset(st);
        }
        ::kill(::getpid(), SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    CutOffWrite left;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSIGNALED(status))
        return left;
    const QString journal = dbPath + QStringLiteral("-journal");
    left.journalLeft = QFileInfo(journal).size() > 0 && bytesOf(journal).at(0) != 0;
    left.fileWritten = bytesOf(dbPath) != before;
    return left;
}
