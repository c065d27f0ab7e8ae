#pragma once

// The agent's database as the agent tests look at it: read with SQLite from
// the file alone, seeded through the agent, and what was moved aside.
#include "AgentProcess.h"
#include "AgentSeed.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <sqlite3.h>

namespace {

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray hashOf(const QString &path)
{
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256);
}

inline qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).exists() ? QFileInfo(path).size() : -1;
}

// A value SQLite reads from the file alone, as it lies on disk (no journal,
// no log, no lock): the first column of the first row, or the error.
inline QString valueInFileAlone(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    QString value;
    const QByteArray uri = "file:" + QFile::encodeName(path) + "?immutable=1";
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        const int rc = sqlite3_step(st);
        value = rc == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)))
                                 : QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        value = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

inline QString integrityOf(const QString &path)
{
    return valueInFileAlone(path, "PRAGMA integrity_check");
}

inline QStringList ownerNames(AgentProcess &agent)
{
    const QJsonObject reply = agent.command(QStringLiteral("getOwnerslist"), {});
    QStringList names;
    const int count = reply.value("owner").toObject().value("count").toString().toInt();
    for (int i = 0; i < count; ++i)
        names << reply.value(QStringLiteral("owner%1").arg(i)).toObject().value("owner_name").toString();
    return names;
}

inline int readingCount(AgentProcess &agent, const QString &pet)
{
    return seed::readings(agent.command(QStringLiteral("getLogbook1"), seed::allData(pet))).size();
}

inline QJsonArray readings(const QString &pet, int count, int firstValue, const QDateTime &start)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(seed::reading(pet, QString::number(firstValue + i % 300),
            start.addSecs(qint64(i) * 3600).toString(Qt::ISODate), { { "manual", "N" } }));
    return list;
}

// An owner with a cat and a few thousand readings, as a clinic's file has.
inline bool seedRecords(AgentProcess &agent, const QString &owner, int count, QString *pet = nullptr)
{
    const QString ownerIdx = seed::addOwner(agent, owner);
    const QString petIdx = seed::addPet(agent, ownerIdx, owner + QStringLiteral("'s cat"), QStringLiteral("Cat"));
    if (pet)
        *pet = petIdx;
    const QDateTime start(QDate(2024, 3, 1), QTime(7, 0), Qt::UTC);
    return !petIdx.isEmpty() && AgentProcess::code(seed::upload(agent, readings(petIdx, count, 60, start))).isEmpty()
        && readingCount(agent, petIdx) == count;
}

inline QStringList setAsideIn(const QString &folder)
{
    return QDir(folder).entryList({ QStringLiteral("kanoro.sqlite-journal.not-for-this-file-*"),
                                      QStringLiteral("kanoro.sqlite-wal.not-for-this-file-*") },
        QDir::Files);
}

} // namespace
