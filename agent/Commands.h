#pragma once

#include "Database.h"
#include "Values.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <string>

namespace agent {

// The parameters of one request object; every value is read as text (a number
// as its decimal text, null or missing as empty).
class Params {
public:
    Params() = default;
    explicit Params(const QJsonObject &object)
        : m_object(object)
    {
    }
    bool has(const char *key) const { return m_object.contains(QLatin1String(key)); }
    QString text(const char *key) const;
    std::string utf8(const char *key) const { return text(key).toStdString(); }
    const QJsonObject &object() const { return m_object; }

private:
    QJsonObject m_object;
};

struct Context {
    Database &db;
    QString dbPath;
    Params params; // data[0] when it is an object
    // For "uploadData" the "data" array is left as text and read reading by
    // reading; empty when the request has none.
    const char *dataBegin = nullptr;
    const char *dataEnd = nullptr;
    QString code; // reply code, empty on success
    QJsonObject reply; // result members
    QJsonObject replyOnRefusal; // the members a refusal still carries
    std::string raw; // further members, each written as ,"key":value
    // Why the command was refused where its code alone does not tell: written
    // beside the code as "return"."reason" ("pet removed", "reading changed").
    QString reason;
    // "setGlucose" and "delGlucose" only: the reading as the sender showed it
    // (data[1]); a save or delete whose stored reading no longer matches it
    // is refused.
    Params shown;
    // The file a database failure concerns, and what lies there: written
    // beside the reason, with its owner and this account, as at the open.
    QString failedFile;
    QString failedKind;
};

// Refuses the command with its code because the record it names is no longer
// stored (another program removed it); record: "owner", "pet" or "reading".
[[noreturn]] void failRemoved(Context &c, const char *code, const char *record);
// The owner or pet the command names by "owner_idx" or "pet_idx": refused
// with code where the id is missing or malformed, and told as removed where
// it is no longer stored.
qint64 requiredOwner(Context &c, const char *code);
qint64 requiredPet(Context &c, const char *code);

using Handler = void (*)(Context &);
// The handler of a command name, or null when there is none; writes: whether
// the command may change the database.
Handler findHandler(const QString &cmd, bool *writes = nullptr);

// Sets one column of one row. Table and column names come from our own
// lists, never from the request.
void updateColumn(
    Database &db, const char *table, const char *keyColumn, qint64 id, const char *column, const QString &value);
void updateColumn(Database &db, const char *table, const char *keyColumn, qint64 id, const char *column, double value);

// Shared by the owner/pet and the reading commands.
bool petExists(Database &db, qint64 petIdx);
struct Targets {
    double begin = 80, end = 200, hypo = 70, hyper = 240; // mg/dL
};
Targets loadTargets(Database &db, qint64 petIdx);
void insertDefaultHealth(Database &db, qint64 petIdx);
void insertDefaultSchedule(Database &db, qint64 petIdx);
// Test times in seconds of the day, slot order; the defaults when the pet has none.
void loadScheduleSeconds(Database &db, qint64 petIdx, int seconds[5]);

// Reading commands (Readings.cpp).
void cmdAddGlucose(Context &c);
void cmdSetGlucose(Context &c);
void cmdDelGlucose(Context &c);
void cmdUploadData(Context &c);
void cmdGetLogbook1(Context &c);
void cmdGetLogbook2(Context &c);
void cmdGetTrendgraph(Context &c);
void cmdGetDailyglucose(Context &c);
void cmdGetAverageanalysis(Context &c);
void cmdGetPetsummary(Context &c);
void cmdGetGlucosedata(Context &c);

// The default daily test times, slot order.
extern const char *const kDefaultSchedule[5];

} // namespace agent
