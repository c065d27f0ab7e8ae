#include "Agent.h"

#include "Commands.h"
#include "DataDoor.h"
#include "JsonStream.h"
#include "Limits.h"
#include "RepeatedLines.h"
#include "platform/place/RecordsPlace.h"
#include "platform/sidefiles/SideFiles.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace agent {

const char *const kDefaultSchedule[5] = { "07:00", "12:00", "18:00", "21:00", "23:00" };

namespace {

// Made at start: a request that ran out of memory gets it without more.
const std::string kShortOfMemoryReply = R"({"return":{"code":"db002","reason":"memory"}})";

const char *const kScheduleKeys[5]
    = { "before_breakfast_work", "before_lunch_work", "before_dinner_work", "night_work", "sleep_work" };

const char *const kOwnerFields[] = { "owner_name", "owner_birthday", "owner_birthdayNum", "owner_gender", "owner_email",
    "owner_dr_name", "owner_dr_number", "owner_hospital_name" };
const char *const kPetFields[]
    = { "pet_name", "pet_birthday", "pet_birthdayNum", "pet_sex", "pet_color", "pet_size", "pet_species", "pet_breed" };
const char *const kHealthTextFields[] = { "height_upper", "height__upper_unit", "height", "height_unit", "weight",
    "weight_unit", "body_mess", "time_of_diagnosis", "is_insulin", "insulin_starting_period", "insulins" };
const char *const kTargetKeys[4] = { "begin_propose", "end_propose", "hypoglycemia", "hyperglycemia" };

QString idText(qint64 id)
{
    return QString::number(id);
}

// Reads an identifier parameter: empty gives false without failing.
bool optionalId(const Params &p, const char *key, qint64 *id, const char *codeOnBad)
{
    const QString t = p.text(key);
    if (t.isEmpty())
        return false;
    if (!parseId(t, id))
        fail(codeOnBad);
    return true;
}

qint64 requiredId(const Params &p, const char *key, const char *code)
{
    qint64 id = 0;
    if (!optionalId(p, key, &id, code))
        fail(code);
    return id;
}

QString nowIso()
{
    return isoLocal(QDateTime::currentMSecsSinceEpoch());
}

// "Dog" or "Cat", whatever the letter case; anything else is refused.
bool normaliseSpecies(const QString &in, QString *out)
{
    if (in.compare(QLatin1String("Dog"), Qt::CaseInsensitive) == 0)
        *out = QStringLiteral("Dog");
    else if (in.compare(QLatin1String("Cat"), Qt::CaseInsensitive) == 0)
        *out = QStringLiteral("Cat");
    else
        return false;
    return true;
}

bool ownerExists(Database &db, qint64 ownerIdx)
{
    Statement st(db, "SELECT 1 FROM owners WHERE owner_idx=?");
    st.bind(1, ownerIdx);
    return st.step();
}

const char kOwnerSelect[]
    = "SELECT owner_idx, owner_name, owner_birthday, owner_birthdayNum, owner_gender, owner_email,"
      " owner_dr_name, owner_dr_number, owner_hospital_name, create_time, create_dt FROM owners";

QJsonObject ownerRecord(const Statement &st)
{
    QJsonObject o;
    o.insert(QStringLiteral("owner_idx"), idText(st.int64(0)));
    for (int i = 0; i < 8; ++i)
        o.insert(QLatin1String(kOwnerFields[i]), st.text(i + 1));
    o.insert(QStringLiteral("create_time"), st.text(9));
    o.insert(QStringLiteral("create_dt"), st.text(10));
    o.insert(QStringLiteral("base_owner_idx"), idText(st.int64(0)));
    return o;
}

const char kPetSelect[] = "SELECT pet_idx, owner_idx, pet_name, pet_birthday, pet_birthdayNum, pet_sex, pet_color,"
                          " pet_size, pet_species, pet_breed, create_time, create_dt FROM pets";

QJsonObject petRecord(const Statement &st)
{
    QJsonObject o;
    o.insert(QStringLiteral("pet_idx"), idText(st.int64(0)));
    o.insert(QStringLiteral("owner_idx"), idText(st.int64(1)));
    for (int i = 0; i < 8; ++i)
        o.insert(QLatin1String(kPetFields[i]), st.text(i + 2));
    o.insert(QStringLiteral("create_time"), st.text(10));
    o.insert(QStringLiteral("create_dt"), st.text(11));
    o.insert(QStringLiteral("base_pet_idx"), idText(st.int64(0)));
    return o;
}

// ---- owners and pets ----

void cmdGetOwnerslist(Context &c)
{
    Statement st(c.db, (QByteArray(kOwnerSelect) + " ORDER BY owner_idx").constData());
    int n = 0;
    while (st.step())
        c.reply.insert(QStringLiteral("owner%1").arg(n++), ownerRecord(st));
    c.reply.insert(QStringLiteral("owner"), QJsonObject { { QStringLiteral("count"), QString::number(n) } });
}

void cmdGetPetslist(Context &c)
{
    qint64 owner = 0;
    int n = 0;
    if (optionalId(c.params, "owner_idx", &owner, "re003")) {
        Statement st(c.db, (QByteArray(kPetSelect) + " WHERE owner_idx=? ORDER BY pet_idx").constData());
        st.bind(1, owner);
        while (st.step())
            c.reply.insert(QStringLiteral("pet%1").arg(n++), petRecord(st));
    }
    c.reply.insert(QStringLiteral("pet"), QJsonObject { { QStringLiteral("count"), QString::number(n) } });
}

void cmdGetOwnerinfo(Context &c)
{
    const qint64 owner = requiredId(c.params, "owner_idx", "uif60");
    Statement st(c.db, (QByteArray(kOwnerSelect) + " WHERE owner_idx=?").constData());
    st.bind(1, owner);
    if (!st.step())
        fail("uif60");
    c.reply.insert(QStringLiteral("owner"), ownerRecord(st));
}

void cmdGetPetinfo(Context &c)
{
    qint64 pet = 0;
    if (!optionalId(c.params, "pet_idx", &pet, "uif60"))
        return; // no pet yet: nothing to show, nothing wrong
    Statement st(c.db, (QByteArray(kPetSelect) + " WHERE pet_idx=?").constData());
    st.bind(1, pet);
    if (!st.step())
        fail("uif60");
    c.reply.insert(QStringLiteral("pet"), petRecord(st));
}

void cmdAddOwnerinfo(Context &c)
{
    const QString name = c.params.text("owner_name").trimmed();
    if (name.isEmpty())
        fail("uif80");
    Statement st(c.db,
        "INSERT INTO owners(owner_name, owner_birthday, owner_birthdayNum, owner_gender,"
        " owner_email, owner_dr_name, owner_dr_number, owner_hospital_name, create_time,"
        " create_dt) VALUES(?,?,?,?,?,?,?,?,?,?)");
    st.bind(1, name);
    for (int i = 1; i < 8; ++i)
        st.bind(i + 1, c.params.text(kOwnerFields[i]));
    st.bind(9, nowIso());
    st.bind(10, QString::number(QDateTime::currentMSecsSinceEpoch()));
    st.step();
    c.reply.insert(
        QStringLiteral("owner"), QJsonObject { { QStringLiteral("owner_idx"), idText(c.db.lastInsertId()) } });
}

void cmdSetOwnerinfo(Context &c)
{
    const qint64 owner = requiredOwner(c, "uif70");
    if (c.params.has("owner_name") && c.params.text("owner_name").trimmed().isEmpty())
        fail("uif70");
    for (int i = 0; i < 8; ++i) {
        if (!c.params.has(kOwnerFields[i]))
            continue;
        const QString value = c.params.text(kOwnerFields[i]);
        updateColumn(c.db, "owners", "owner_idx", owner, kOwnerFields[i], i == 0 ? value.trimmed() : value);
    }
    c.reply.insert(QStringLiteral("owner"), QJsonObject { { QStringLiteral("owner_idx"), idText(owner) } });
}

void cmdAddPetinfo(Context &c)
{
    c.replyOnRefusal.insert(QStringLiteral("pet"), QJsonObject { { QStringLiteral("pet_idx"), QJsonValue() } });
    const qint64 owner = requiredOwner(c, "uif80");
    const QString name = c.params.text("pet_name").trimmed();
    QString species;
    if (name.isEmpty() || !normaliseSpecies(c.params.text("pet_species"), &species))
        fail("uif80");
    Statement st(c.db,
        "INSERT INTO pets(owner_idx, pet_name, pet_birthday, pet_birthdayNum, pet_sex,"
        " pet_color, pet_size, pet_species, pet_breed, create_time, create_dt)"
        " VALUES(?,?,?,?,?,?,?,?,?,?,?)");
    st.bind(1, owner).bind(2, name);
    for (int i = 1; i < 8; ++i)
        st.bind(i + 2, i == 6 ? species : c.params.text(kPetFields[i]));
    st.bind(10, nowIso());
    st.bind(11, QString::number(QDateTime::currentMSecsSinceEpoch()));
    st.step();
    const qint64 pet = c.db.lastInsertId();
    insertDefaultHealth(c.db, pet);
    insertDefaultSchedule(c.db, pet);
    c.reply.insert(QStringLiteral("pet"), QJsonObject { { QStringLiteral("pet_idx"), idText(pet) } });
}

void cmdSetPetinfo(Context &c)
{
    // The application tells an update from a creation by this null, also on failure.
    c.replyOnRefusal.insert(QStringLiteral("pet"), QJsonObject { { QStringLiteral("pet_idx"), QJsonValue() } });
    c.reply = c.replyOnRefusal;
    const qint64 pet = requiredPet(c, "uif70");
    if (c.params.has("pet_name") && c.params.text("pet_name").trimmed().isEmpty())
        fail("uif70");
    QString species;
    if (c.params.has("pet_species") && !normaliseSpecies(c.params.text("pet_species"), &species))
        fail("uif70");
    for (int i = 0; i < 8; ++i) {
        if (!c.params.has(kPetFields[i]))
            continue;
        const QString value = c.params.text(kPetFields[i]);
        updateColumn(c.db, "pets", "pet_idx", pet, kPetFields[i], i == 0 ? value.trimmed() : i == 6 ? species : value);
    }
}

void cmdDelOwners(Context &c)
{
    const qint64 owner = requiredOwner(c, "udl60");
    // Pets, and with them their readings, health record and schedule, follow
    // through the foreign keys' cascades inside this transaction.
    Statement st(c.db, "DELETE FROM owners WHERE owner_idx=?");
    st.bind(1, owner);
    st.step();
}

void cmdDelPets(Context &c)
{
    const qint64 pet = requiredPet(c, "udl60");
    Statement st(c.db, "DELETE FROM pets WHERE pet_idx=?");
    st.bind(1, pet);
    st.step();
}

// ---- health ----

// A target sent in the given unit, in mg/dL; empty keeps the stored value.
bool targetFromText(const QString &text, Unit unit, double *mgdl, const char *code)
{
    if (text.trimmed().isEmpty())
        return false;
    double v = 0;
    if (!parseNumber(text, &v) || v < 0)
        fail(code);
    // A value this large cannot be mmol/L: the settings held it in mg/dL.
    if (unit == Unit::MmolL && v > kMmolMax)
        unit = Unit::MgDl;
    *mgdl = std::round(toMgdl(v, unit));
    return true;
}

// The health page's rules for the targets: each within the meter's range,
// the pre-meal range and the limits each with the lower below the upper.
// Targets not sent keep their stored values and count in the comparisons.
void writeTargets(Database &db, qint64 pet, const Params &p, Unit unit, const char *code)
{
    const Targets stored = loadTargets(db, pet);
    double values[4] = { stored.begin, stored.end, stored.hypo, stored.hyper };
    bool present[4];
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        present[i] = targetFromText(p.text(kTargetKeys[i]), unit, &values[i], code);
        if (present[i] && (values[i] < kLoMgdl || values[i] > kHiMgdl))
            fail(code);
        any = any || present[i];
    }
    if (!any)
        return;
    if (values[0] >= values[1] || values[2] >= values[3])
        fail(code);
    for (int i = 0; i < 4; ++i)
        if (present[i])
            updateColumn(db, "health", "pet_idx", pet, kTargetKeys[i], values[i]);
}

// The health page's own forms of its fields; other fields are kept as sent.
bool validHealthText(const char *field, const QString &v)
{
    auto is = [field](const char *name) { return qstrcmp(field, name) == 0; };
    auto oneOf = [&v](std::initializer_list<const char *> allowed) {
        for (const char *a : allowed)
            if (v == QLatin1String(a))
                return true;
        return false;
    };
    if (v.isEmpty())
        return true;
    if (is("height") || is("weight")) {
        double number = 0;
        return parseNumber(v, &number) && number >= 0;
    }
    if (is("height_unit"))
        return oneOf({ "cm", "ft" });
    if (is("weight_unit"))
        return oneOf({ "kg", "lbs", "lb" });
    if (is("is_insulin"))
        return oneOf({ "Y", "N" });
    if (is("time_of_diagnosis") || is("insulin_starting_period"))
        return v.size() == 10 && QDate::fromString(v, QStringLiteral("yyyy-MM-dd")).isValid();
    return true;
}

void ensureHealthRow(Database &db, qint64 pet)
{
    Statement st(db, "SELECT 1 FROM health WHERE pet_idx=?");
    st.bind(1, pet);
    if (!st.step())
        insertDefaultHealth(db, pet);
}

void cmdAddPetHealthinfo(Context &c)
{
    const qint64 pet = requiredPet(c, "re003");
    Unit unit;
    if (!parseUnit(c.params.text("glucose_unit"), &unit))
        fail("re003");
    ensureHealthRow(c.db, pet);
    writeTargets(c.db, pet, c.params, unit, "re003");
}

void cmdGetHealthinfo(Context &c)
{
    Unit unit;
    if (!parseUnit(c.params.text("glucose_unit"), &unit))
        fail("re003");
    QJsonObject h;
    for (const char *key : kHealthTextFields)
        if (qstrcmp(key, "height_upper") && qstrcmp(key, "height__upper_unit"))
            h.insert(QLatin1String(key), QString());
    Targets t;
    qint64 pet = 0;
    if (optionalId(c.params, "pet_idx", &pet, "uhi60")) {
        if (!petExists(c.db, pet))
            fail("uhi60");
        Statement st(c.db,
            "SELECT height, height_unit, weight, weight_unit, body_mess, time_of_diagnosis,"
            " is_insulin, insulin_starting_period, insulins FROM health WHERE pet_idx=?");
        st.bind(1, pet);
        if (st.step()) {
            static const char *const keys[] = { "height", "height_unit", "weight", "weight_unit", "body_mess",
                "time_of_diagnosis", "is_insulin", "insulin_starting_period", "insulins" };
            for (int i = 0; i < 9; ++i)
                h.insert(QLatin1String(keys[i]), st.text(i));
        }
        t = loadTargets(c.db, pet);
    }
    h.insert(QStringLiteral("pet_idx"), pet ? idText(pet) : QString());
    const double values[4] = { t.begin, t.end, t.hypo, t.hyper };
    for (int i = 0; i < 4; ++i) {
        h.insert(QLatin1String(kTargetKeys[i]), QString::fromStdString(formatGlucose(values[i], unit)));
        // A mmol/L text stands for more than one mg/dL value: the page sends
        // this one back for a target the user left alone.
        h.insert(QLatin1String(kTargetKeys[i]) + QStringLiteral("_mgdl"),
            QString::fromStdString(formatGlucose(values[i], Unit::MgDl)));
    }
    c.reply.insert(QStringLiteral("healthinfo"), h);
}

void cmdSetHealthinfo(Context &c)
{
    const qint64 pet = requiredPet(c, "uhi70");
    ensureHealthRow(c.db, pet);
    for (const char *field : kHealthTextFields) {
        if (!c.params.has(field))
            continue;
        const QString value = c.params.text(field);
        if (!validHealthText(field, value))
            fail("uhi71");
        updateColumn(c.db, "health", "pet_idx", pet, field, value);
    }
    // The health page always sends the targets in mg/dL, whatever unit it names.
    writeTargets(c.db, pet, c.params, Unit::MgDl, "uhi71");
}

// ---- test schedule ----

QJsonObject scheduleObject(const QString &idx, const QString &pet, const QString times[5])
{
    QJsonObject o;
    o.insert(QStringLiteral("idx"), idx);
    o.insert(QStringLiteral("pet_idx"), pet);
    for (int i = 0; i < 5; ++i)
        o.insert(QLatin1String(kScheduleKeys[i]), times[i]);
    return o;
}

QJsonObject defaultScheduleObject(const QString &pet)
{
    QString times[5];
    for (int i = 0; i < 5; ++i)
        times[i] = QLatin1String(kDefaultSchedule[i]);
    return scheduleObject(QString(), pet, times);
}

void cmdGetTestschedule(Context &c)
{
    qint64 pet = 0;
    const QString petText = c.params.text("pet_idx");
    if (petText.isEmpty()) {
        c.reply.insert(QStringLiteral("testschedule"), defaultScheduleObject(QString()));
        return;
    }
    // An unknown pet still gets a complete record, so the views keep valid times.
    c.replyOnRefusal.insert(QStringLiteral("testschedule"), defaultScheduleObject(petText));
    if (!parseId(petText, &pet) || !petExists(c.db, pet))
        fail("uts60");
    Statement st(c.db,
        "SELECT idx, before_breakfast_work, before_lunch_work, before_dinner_work,"
        " night_work, sleep_work FROM testschedule WHERE pet_idx=?");
    st.bind(1, pet);
    if (!st.step()) {
        // Reading stores nothing: the defaults, without an idx; saving them
        // stores the pet's record.
        c.reply.insert(QStringLiteral("testschedule"), defaultScheduleObject(idText(pet)));
        return;
    }
    QString times[5];
    for (int i = 0; i < 5; ++i)
        times[i] = st.text(i + 1);
    c.reply.insert(QStringLiteral("testschedule"), scheduleObject(idText(st.int64(0)), idText(pet), times));
}

void cmdInitTestschedule(Context &c)
{
    c.reply.insert(QStringLiteral("testschedule"), defaultScheduleObject(QString()));
}

bool validTime(const QString &t)
{
    if (t.size() != 5 || t[2] != QLatin1Char(':'))
        return false;
    // ASCII digits only: other scripts' digits would read as zero.
    for (int i : { 0, 1, 3, 4 })
        if (t[i].unicode() < '0' || t[i].unicode() > '9')
            return false;
    return t.leftRef(2).toInt() <= 23 && t.midRef(3).toInt() <= 59;
}

void cmdSetTestschedule(Context &c)
{
    const qint64 pet = requiredPet(c, "uts80");
    QString times[5];
    for (int i = 0; i < 5; ++i) {
        times[i] = c.params.text(kScheduleKeys[i]);
        if (!validTime(times[i]))
            fail("uts80");
    }
    Statement find(c.db, "SELECT idx FROM testschedule WHERE pet_idx=?");
    find.bind(1, pet);
    const bool exists = find.step();
    const qint64 storedIdx = exists ? find.int64(0) : 0;
    const QString idxText = c.params.text("idx");
    if (!idxText.isEmpty()) {
        qint64 idx = 0;
        if (!parseId(idxText, &idx) || !exists || idx != storedIdx)
            fail("uts80");
    }
    if (!exists)
        insertDefaultSchedule(c.db, pet);
    Statement st(c.db,
        "UPDATE testschedule SET before_breakfast_work=?, before_lunch_work=?,"
        " before_dinner_work=?, night_work=?, sleep_work=? WHERE pet_idx=?");
    for (int i = 0; i < 5; ++i)
        st.bind(i + 1, times[i]);
    st.bind(6, pet);
    st.step();
}

// ---- agent ----

void cmdGetAgentinfo(Context &c)
{
    c.reply.insert(QStringLiteral("agent"),
        QJsonObject { { QStringLiteral("workingpath"), QDir::currentPath() }, { QStringLiteral("dbpath"), c.dbPath } });
}

void cmdExitKanoro(Context &) { }

struct Entry {
    const char *name;
    Handler handler;
    // Only writers take the write lock: reads go on while another program
    // writes the database.
    bool writes;
};

const Entry kCommands[] = {
    { "getOwnerslist", cmdGetOwnerslist, false },
    { "getPetslist", cmdGetPetslist, false },
    { "getOwnerinfo", cmdGetOwnerinfo, false },
    { "getPetinfo", cmdGetPetinfo, false },
    { "addOwnerinfo", cmdAddOwnerinfo, true },
    { "setOwnerinfo", cmdSetOwnerinfo, true },
    { "addPetinfo", cmdAddPetinfo, true },
    { "setPetinfo", cmdSetPetinfo, true },
    { "addPetHealthinfo", cmdAddPetHealthinfo, true },
    { "delOwners", cmdDelOwners, true },
    { "delPets", cmdDelPets, true },
    { "getHealthinfo", cmdGetHealthinfo, false },
    { "setHealthinfo", cmdSetHealthinfo, true },
    { "getTestschedule", cmdGetTestschedule, false },
    { "initTestschedule", cmdInitTestschedule, false },
    { "setTestschedule", cmdSetTestschedule, true },
    { "addGlucose", cmdAddGlucose, true },
    { "setGlucose", cmdSetGlucose, true },
    { "delGlucose", cmdDelGlucose, true },
    { "uploadData", cmdUploadData, true },
    { "getLogbook1", cmdGetLogbook1, false },
    { "getLogbook2", cmdGetLogbook2, false },
    { "getTrendgraph", cmdGetTrendgraph, false },
    { "getDailyglucose", cmdGetDailyglucose, false },
    { "getAverageanalysis", cmdGetAverageanalysis, false },
    { "getPetsummary", cmdGetPetsummary, false },
    { "getGlucosedata", cmdGetGlucosedata, false },
    { "getAgentinfo", cmdGetAgentinfo, false },
    { "exitKanoro", cmdExitKanoro, false },
};

// The object at `index` of "data", read member by member: the commands other
// than uploads take their parameters from the first alone, so the rest of the
// array is only checked, never built. False when it is not an object of
// values; an array without that element gives an empty object.
bool readParams(const char *begin, const char *end, QJsonObject *out, int index = 0)
{
    JsonStream js(begin, end);
    if (!js.take('['))
        return false;
    if (js.take(']'))
        return true;
    for (int i = 0; i < index; ++i) {
        if (!js.skipValue())
            return false;
        if (!js.take(','))
            return true;
    }
    if (!js.take('{'))
        return false;
    if (js.take('}'))
        return true;
    std::string key, text;
    for (;;) {
        bool scalar = false;
        if (!js.string(&key) || !js.take(':'))
            return false;
        // Every field is text: a number or true in its place is a client's
        // mistake, not a value to store.
        const bool isText = js.peek() == '"';
        if (!js.value(&text, &scalar) || !isText || !fitsField(key, text))
            return false;
        out->insert(QString::fromStdString(key), QString::fromStdString(text));
        if (js.take('}'))
            return true;
        if (!js.take(','))
            return false;
    }
}

// A refusal's file: its owner and the account the agent runs as, which a
// member of a shared folder needs to know who can help; a symbolic link with
// where it points, and anything else that is not a file with what it is.
void nameFile(QJsonObject &returned, const QString &reason, const QString &file, const QString &kind)
{
    returned.insert(QStringLiteral("file"), file);
    const QString owner = SideFiles::ownerOf(file);
    if (!owner.isEmpty())
        returned.insert(QStringLiteral("owner"), owner);
    returned.insert(QStringLiteral("account"), SideFiles::ownAccount());
    if (reason == QLatin1String("link"))
        returned.insert(QStringLiteral("target"), QFileInfo(file).symLinkTarget());
    if (!kind.isEmpty())
        returned.insert(QStringLiteral("kind"), kind);
}

std::string serialise(Context &c)
{
    QJsonObject top = c.reply;
    QJsonObject returned { { QStringLiteral("code"), c.code } };
    if (!c.code.isEmpty() && !c.reason.isEmpty())
        returned.insert(QStringLiteral("reason"), c.reason);
    if (!c.code.isEmpty() && !c.failedFile.isEmpty())
        nameFile(returned, c.reason, c.failedFile, c.failedKind);
    top.insert(QStringLiteral("return"), returned);
    const QByteArray json = QJsonDocument(top).toJson(QJsonDocument::Compact);
    if (c.raw.empty())
        return std::string(json.constData(), size_t(json.size()));
    // The large members were written first, each with a leading comma: the
    // first comma becomes the opening brace and the small members follow, so
    // the large part is never copied.
    std::string out = std::move(c.raw);
    out[0] = '{';
    out.push_back(',');
    out.append(json.constData() + 1, size_t(json.size() - 1));
    return out;
}

} // namespace

QString Params::text(const char *key) const
{
    // Every value was checked to be text when the request was read.
    return m_object.value(QLatin1String(key)).toString();
}

Handler findHandler(const QString &cmd, bool *writes)
{
    for (const Entry &e : kCommands) {
        if (cmd == QLatin1String(e.name)) {
            if (writes)
                *writes = e.writes;
            return e.handler;
        }
    }
    return nullptr;
}

void failRemoved(Context &c, const char *code, const char *record)
{
    c.reason = QLatin1String(record) + QStringLiteral(" removed");
    fail(code);
}

qint64 requiredOwner(Context &c, const char *code)
{
    const qint64 owner = requiredId(c.params, "owner_idx", code);
    if (!ownerExists(c.db, owner))
        failRemoved(c, code, "owner");
    return owner;
}

qint64 requiredPet(Context &c, const char *code)
{
    const qint64 pet = requiredId(c.params, "pet_idx", code);
    if (!petExists(c.db, pet))
        failRemoved(c, code, "pet");
    return pet;
}

namespace {

// How often a command waiting for its turn looks whether the stop gave up,
// and after how many looks the log says it waits.
const std::chrono::milliseconds kTurnStep(50);
const int kTurnStepsToSay = 20;

// A test hook, read by the agent's tests alone: where the variable names a
// file, a command that needs the database first opens it for reading, as
// SQLite opens its files. A named pipe there holds the command in that system
// call, with its turn taken, for as long as nobody opens the pipe to write.
void testHookOpenBeforeCommand()
{
    static const QByteArray path = qgetenv("KANORO_AGENT_TEST_HOOK_OPEN_BEFORE_COMMAND");
    if (path.isEmpty() || ::access(path.constData(), F_OK) != 0)
        return;
    qWarning() << "test hook: opening" << path;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}

QByteArray updateSql(const char *table, const char *keyColumn, const char *column)
{
    return QByteArray("UPDATE ") + table + " SET " + column + "=? WHERE " + keyColumn + "=?";
}

} // namespace

void updateColumn(
    Database &db, const char *table, const char *keyColumn, qint64 id, const char *column, const QString &value)
{
    Statement st(db, updateSql(table, keyColumn, column).constData());
    st.bind(1, value).bind(2, id);
    st.step();
}

void updateColumn(Database &db, const char *table, const char *keyColumn, qint64 id, const char *column, double value)
{
    Statement st(db, updateSql(table, keyColumn, column).constData());
    st.bind(1, value).bind(2, id);
    st.step();
}

bool petExists(Database &db, qint64 petIdx)
{
    Statement st(db, "SELECT 1 FROM pets WHERE pet_idx=?");
    st.bind(1, petIdx);
    return st.step();
}

Targets loadTargets(Database &db, qint64 petIdx)
{
    Targets t;
    Statement st(db, "SELECT begin_propose, end_propose, hypoglycemia, hyperglycemia FROM health WHERE pet_idx=?");
    st.bind(1, petIdx);
    if (st.step()) {
        t.begin = st.real(0);
        t.end = st.real(1);
        t.hypo = st.real(2);
        t.hyper = st.real(3);
    }
    return t;
}

void insertDefaultHealth(Database &db, qint64 petIdx)
{
    const Targets t;
    Statement st(db,
        "INSERT OR IGNORE INTO health(pet_idx, begin_propose, end_propose, hypoglycemia, hyperglycemia)"
        " VALUES(?,?,?,?,?)");
    st.bind(1, petIdx).bind(2, t.begin).bind(3, t.end).bind(4, t.hypo).bind(5, t.hyper);
    st.step();
}

void insertDefaultSchedule(Database &db, qint64 petIdx)
{
    Statement st(db,
        "INSERT OR IGNORE INTO testschedule(pet_idx, before_breakfast_work, before_lunch_work,"
        " before_dinner_work, night_work, sleep_work) VALUES(?,?,?,?,?,?)");
    st.bind(1, petIdx);
    for (int i = 0; i < 5; ++i)
        st.bind(i + 2, QString::fromLatin1(kDefaultSchedule[i]));
    st.step();
}

void loadScheduleSeconds(Database &db, qint64 petIdx, int seconds[5])
{
    QString times[5];
    for (int i = 0; i < 5; ++i)
        times[i] = QLatin1String(kDefaultSchedule[i]);
    if (petIdx > 0) {
        Statement st(db,
            "SELECT before_breakfast_work, before_lunch_work, before_dinner_work, night_work,"
            " sleep_work FROM testschedule WHERE pet_idx=?");
        st.bind(1, petIdx);
        if (st.step())
            for (int i = 0; i < 5; ++i)
                times[i] = st.text(i);
    }
    for (int i = 0; i < 5; ++i) {
        const QString &t = validTime(times[i]) ? times[i] : QString::fromLatin1(kDefaultSchedule[i]);
        seconds[i] = t.leftRef(2).toInt() * 3600 + t.midRef(3).toInt() * 60;
    }
}

namespace {

// Buffers kept for reuse: a large request and a large reply.
const size_t kPooledBuffers = 2;

} // namespace

Agent::Agent(const QString &dbPath, int busyWaitMs)
    : m_dbPath(dbPath)
{
    m_db.setModesOfPlace(true);
    m_db.setBusyWait(busyWaitMs);
    // A reply's buffer comes back from the end of its answer, where no
    // memory may be asked for: the room to keep it is taken now.
    m_pool.reserve(kPooledBuffers + 1);
}

std::string Agent::takeBuffer(size_t expected)
{
    std::lock_guard<std::mutex> lock(m_poolMutex);
    if (m_pool.empty())
        return std::string();
    // The smallest that is large enough, else the largest (kept in that order).
    auto it = std::find_if(
        m_pool.begin(), m_pool.end(), [expected](const std::string &b) { return b.capacity() >= expected; });
    if (it == m_pool.end())
        --it;
    std::string buffer = std::move(*it);
    m_pool.erase(it);
    return buffer;
}

void Agent::recycle(std::string &&buffer)
{
    // A buffer larger than any request is never kept.
    if (buffer.capacity() < kPooledMinimum || buffer.capacity() > kMaxBody)
        return;
    buffer.clear();
    std::lock_guard<std::mutex> lock(m_poolMutex);
    m_pool.push_back(std::move(buffer));
    // Of too many, the smallest goes.
    std::sort(m_pool.begin(), m_pool.end(),
        [](const std::string &a, const std::string &b) { return a.capacity() < b.capacity(); });
    if (m_pool.size() > kPooledBuffers)
        m_pool.erase(m_pool.begin());
}

std::string Agent::codeOnly(const char *code)
{
    return std::string("{\"return\":{\"code\":\"") + code + "\"}}";
}

std::string Agent::handle(const std::string &body, void (*commandBegins)())
{
    // Lines held back about a journal met again (RepeatedLines.h) never
    // outlast the request.
    const QuietEnd quietEnd;
    // The envelope is read in one pass; "data" is only located here and read
    // by the command, so a large upload never becomes one document in memory.
    JsonStream js(body.data(), body.data() + body.size());
    QString ver, cmd;
    bool verIsText = false;
    const char *dataBegin = nullptr, *dataEnd = nullptr;
    bool ok = js.take('{');
    if (ok && !js.take('}')) {
        std::string key, text;
        for (;;) {
            if (!js.string(&key) || !js.take(':')) {
                ok = false;
                break;
            }
            if (key == "data") {
                js.atEnd();
                dataBegin = js.position();
                ok = js.skipValue();
                dataEnd = js.position();
            } else {
                bool scalar = false;
                const bool isString = js.peek() == '"';
                ok = js.value(&text, &scalar);
                if (key == "ver") {
                    ver = QString::fromStdString(text);
                    verIsText = isString;
                } else if (key == "cmd") {
                    cmd = isString ? QString::fromStdString(text) : QString();
                }
            }
            if (!ok || js.take('}'))
                break;
            if (!js.take(',')) {
                ok = false;
                break;
            }
        }
    }
    if (!ok || !js.atEnd()) {
        qWarning() << "request is not a JSON object";
        return codeOnly("re003");
    }
    if (!verIsText || ver != QLatin1String("1.0"))
        return codeOnly("re002");
    bool writes = false;
    const Handler handler = findHandler(cmd, &writes);
    if (!handler) {
        qWarning() << "unknown command" << cmd.left(40);
        return codeOnly("re001");
    }
    const bool streamed = cmd == QLatin1String("uploadData");
    // A reading's edit or delete may say how the reading was shown, so that
    // one made on a stale view changes nothing.
    const bool guarded = cmd == QLatin1String("setGlucose") || cmd == QLatin1String("delGlucose");
    QJsonObject params, shown;
    if (dataBegin && *dataBegin != 'n') { // "data": null counts as none
        if (*dataBegin != '[' || (!streamed && !readParams(dataBegin, dataEnd, &params))
            || (guarded && !readParams(dataBegin, dataEnd, &shown, 1)))
            return codeOnly("re003");
    } else {
        dataBegin = dataEnd = nullptr;
    }

    if (cmd == QLatin1String("exitKanoro")) {
        m_exitRequested = true;
        qDebug() << "exitKanoro";
        return codeOnly("");
    }
    if (commandBegins)
        commandBegins();
    std::unique_lock<std::timed_mutex> lock(m_mutex, std::defer_lock);
    for (int steps = 1; !m_givenUp && !lock.try_lock_for(kTurnStep); ++steps) {
        // A slow answer then tells why.
        if (steps == kTurnStepsToSay)
            qDebug() << cmd << "waits for the command under way";
    }
    if (m_givenUp) {
        qDebug() << cmd << "not carried out: the agent stops";
        return codeOnly(kStopping);
    }
    if (m_closed)
        return codeOnly(kCannotOpen);
    // Opened at the first command: on first run the application copies the
    // base file into place only after it has started us.
    const bool needsDb = cmd != QLatin1String("getAgentinfo") && cmd != QLatin1String("initTestschedule");
    if (needsDb)
        testHookOpenBeforeCommand();
    if (needsDb && !m_db.isOpen() && !m_db.open(m_dbPath))
        return openFailureReply();
    // A file removed or replaced under us (another user of a shared folder,
    // a restore) would take every later change with it unseen, and what it
    // still holds is no longer what the path holds: once the path names
    // another file or none, nothing more is read or written.
    if (needsDb && !m_lostFile && !m_db.isStillAtPath() && RecordsPlace::of(m_dbPath).leadsNowhere()) {
        // Not removed: a link on the way leads nowhere now, as when the disk
        // that holds the file went away. What is held of it is let go, and
        // the file is opened anew, and judged, once the way leads to it
        // again; meanwhile the open tells where the way ends.
        qWarning() << "the way to the database leads nowhere now:" << m_dbPath
                   << "- it is opened again once it is back";
        m_db.close();
        if (!m_db.open(m_dbPath))
            return openFailureReply();
    }
    if (needsDb && (m_lostFile || !m_db.isStillAtPath())) {
        if (!m_lostFile)
            qWarning() << "the database file was removed or replaced:" << m_dbPath
                       << "- nothing more is read or stored";
        m_lostFile = true;
        return codeOnly(kReplaced);
    }

    Context c { m_db, m_dbPath, Params(params), streamed ? dataBegin : nullptr, streamed ? dataEnd : nullptr, QString(),
        QJsonObject(), QJsonObject(), takeBuffer(kLargestBuffer), QString(), Params(shown), QString(), QString() };
    // What the door refused is told of this command alone.
    clearDoorRefusal();
    try {
        if (needsDb && writes)
            m_db.begin();
        else if (needsDb)
            m_db.beginRead();
        handler(c);
        if (needsDb && writes)
            m_db.commit();
        else if (needsDb)
            m_db.commit();
    } catch (const Failure &f) {
        // Opened again for a journal met since, and not opened: told as at
        // the first open.
        if (needsDb && !m_db.isOpen())
            return openFailureReply();
        m_db.rollback();
        c.code = f.code;
        c.raw.clear();
        // Nothing built before the failure is reported; a refusal keeps only
        // what the command gives on purpose, a database failure nothing.
        c.reply = isDatabaseFailure(f.code) ? QJsonObject() : c.replyOnRefusal;
        if (isDatabaseFailure(f.code)) {
            c.reason = f.reason;
            c.failedFile = f.file;
            c.failedKind = f.kind;
        }
    } catch (const std::bad_alloc &) {
        // A read changed nothing, and a write whose transaction is still
        // open is undone here: either is told as memory, nothing done.
        const bool undone = !writes || m_db.inTransaction();
        m_db.rollback();
        if (undone)
            return kShortOfMemoryReply;
        return codeOnly(kCannotOpen);
    } catch (const std::exception &e) {
        qWarning() << cmd << "failed:" << e.what();
        m_db.rollback();
        return codeOnly(kCannotOpen);
    }
    if (m_db.isDamaged()) {
        qWarning() << "database damaged; closed";
        m_db.close();
    }
    if (!c.code.isEmpty())
        qDebug() << cmd << "answered" << c.code;
    std::string reply = serialise(c);
    recycle(std::move(c.raw)); // when the reply did not take it
    return reply;
}

std::string Agent::openFailureReply() const
{
    // The program tells the user why, naming the file: only SQLite's own
    // verdict on it is called damaged. A file beside it, or one this account
    // may not write, is named with its owner and the account the agent runs
    // as, which a member of a shared folder needs to know who can help; a
    // symbolic link with where it points, and anything else that is not a
    // file with what it is.
    QJsonObject returned { { QStringLiteral("code"), QLatin1String(kCannotOpen) },
        { QStringLiteral("reason"), m_db.openFailure() } };
    // A file called damaged is named as the one judged, where the
    // account's link leads: its journal lies beside it.
    QString file = m_db.openFailureFile();
    if (file.isEmpty() && m_db.openFailure() == QLatin1String("damaged"))
        file = m_db.judgedFile();
    if (!file.isEmpty())
        nameFile(returned, m_db.openFailure(), file, m_db.openFailureKind());
    if (!m_db.openFailureTarget().isEmpty())
        returned.insert(QStringLiteral("target"), m_db.openFailureTarget());
    // A look that could not finish says what would let it: memory, room on
    // a disk or a temporary folder (where, and about how much), or a disk
    // that cannot be read.
    const LookFailure look = m_db.lookFailure();
    if (look.failed()) {
        returned.insert(QStringLiteral("cause"), look.causeName());
        if (!look.folder.isEmpty()) {
            returned.insert(QStringLiteral("folder"), look.folder);
            returned.insert(QStringLiteral("needed"), double(look.needed));
        }
    }
    return QJsonDocument(QJsonObject { { QStringLiteral("return"), returned } })
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

bool Agent::shutdown(std::chrono::milliseconds wait)
{
    std::unique_lock<std::timed_mutex> lock(m_mutex, std::defer_lock);
    if (!lock.try_lock_for(wait))
        return false;
    m_closed = true;
    m_db.close();
    return true;
}

bool makeBaseDatabase(const QString &path)
{
    // Every new user's first start copies this file: anyone may read it, only
    // its maker write it, so nobody can plant records in it.
    Database db;
    db.setCreateMode(0644);
    db.setGivesId(false);
    if (!db.open(path))
        return false;
    db.close();
    // Only the file is copied for a new user; the journal it leaves is empty.
    QFile::remove(SideFiles::journalOf(path));
    return true;
}

} // namespace agent
