/*
 * Builds the database in two stages: the agent creates the file and stores the owner and the pet,
 * then SQLite writes the readings straight into the table. The agent is stopped before the file is
 * opened directly. From there on `stored` carries the first failure to the end, so that the
 * statement and the connection are released in that case too.
 */
#include "ClinicFile.h"

#include "AgentProcess.h"

#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <sqlite3.h>

bool makeClinicFile(const QString &path, int readings)
{
    {
        AgentProcess agent;
        if (!agent.start(path))
            return false;
        const QJsonObject owner
            = agent.command(QStringLiteral("addOwnerinfo"), { { "owner_idx", "" }, { "owner_name", "Ann" } });
        const QString ownerIdx = owner.value("owner").toObject().value("owner_idx").toString();
        const QJsonObject pet = agent.command(QStringLiteral("addPetinfo"),
            { { "pet_idx", "" }, { "owner_idx", ownerIdx }, { "pet_name", "Bori" }, { "pet_species", "Cat" } });
        // The insert below names pet 1 outright, so with another number the readings would not
        // belong to this pet.
        if (pet.value("pet").toObject().value("pet_idx").toString() != QLatin1String("1"))
            return false;
        agent.stop();
    }
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    bool stored = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, "PRAGMA journal_mode=TRUNCATE", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db,
               "INSERT INTO readings(pet_idx, ddate, dsec, time, wdate, wsec, wday, value, is_ketone, manual, flag_cs,"
               " flag_hilo, breed, update_date_time) VALUES(1, ?1 * 1000, ?1, ?2, ?3, ?4, ?5, ?6, 0, 'SN0001', '0',"
               " '0', '11', '2025-01-01 00:00:00')",
               -1, &st, nullptr)
            == SQLITE_OK;
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; stored && i < readings; ++i) {
        // Reading 0 lies at 23:59:53 on 31 December 2024, reading 1 at 23:44:53, and so on
        // backwards.
        const QDateTime t = start.addSecs(-qint64(i) * 900 - 7);
        const QByteArray time = t.toString(Qt::ISODate).toUtf8();
        const QByteArray day = t.date().toString(Qt::ISODate).toUtf8();
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, t.toSecsSinceEpoch());
        // SQLITE_TRANSIENT has SQLite copy the text, as the arrays end with each pass.
        sqlite3_bind_text(st, 2, time.constData(), time.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, day.constData(), day.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 4, t.time().msecsSinceStartOfDay() / 1000);
        // Qt counts Monday as 1 to Sunday as 7; the remainder makes Sunday 0 and leaves the
        // others.
        sqlite3_bind_int(st, 5, t.date().dayOfWeek() % 7);
        // Gives 40, 77, 114 and so on, within 40 to 439.
        sqlite3_bind_double(st, 6, 40 + (i * 37) % 400);
        stored = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    stored = stored && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closing without the COMMIT rolls the inserts back, so a failed run leaves no readings.
    sqlite3_close(db);
    return stored;
}
