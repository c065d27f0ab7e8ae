/*
 * Holds one reading as text under record keys and translates it from and to the agent's JSON. Two
 * tables of key pairs drive both directions, so a key added to only one of them is either read but
 * missing from requests, or sent without being read. setJson fills the record, setValue changes
 * single entries, and the two toJson forms write it out for a request or for the log.
 */
#include "GlucoseDataModel.h"

#include "app/VetData.h"


namespace {

// Record key and agent key, in the order the record reads a reply.
struct KeyPair {
    // The key in this hash and the agent's name for it differ only for the meal: "mealAmount"
    // here, "meal" there.
    const char *record;
    const char *agent;
};
const KeyPair kReadOrder[] = {
    { "idx", "idx" },
    { "glucose_data", "glucose_data" },
    { "flag_ketone", "flag_ketone" },
    { "flag_meal", "flag_meal" },
    { "flag_fasting", "flag_fasting" },
    { "dDate", "dDate" },
    { "time", "time" },
    { "manual", "manual" },
    { "week_of_day", "week_of_day" },
    { "memo", "memo" },
    { "exercise", "exercise" },
    { "mealAmount", "meal" },
    { "insulin_type", "insulin_type" },
    { "insulin_amount", "insulin_amount" },
    { "glucose_unit", "glucose_unit" },
};

// The keys every request carries after "idx" and "pet_idx" and the optional groups.
const KeyPair kCommonKeys[] = {
    { "manual", "manual" },
    { "flag_ketone", "flag_ketone" },
    { "flag_meal", "flag_meal" },
    { "flag_fasting", "flag_fasting" },
    { "week_of_day", "week_of_day" },
    { "memo", "memo" },
    { "exercise", "exercise" },
    { "mealAmount", "meal" },
    { "insulin_type", "insulin_type" },
    { "insulin_amount", "insulin_amount" },
};

} // namespace

GlucoseDataModel::GlucoseDataModel() = default;

GlucoseDataModel::~GlucoseDataModel() = default;

void GlucoseDataModel::setJson(QJsonObject json)
{
    // Also drops keys that setValue added outside the table.
    clear();
    for (const KeyPair &key : kReadOrder) {
        const QJsonValue value = json.value(QLatin1String(key.agent));
        // A JSON string "120" is kept as it is, while a JSON number 120 becomes empty text.
        insert(QLatin1String(key.record), value.isString() ? value.toString() : QString());
    }
}

void GlucoseDataModel::setValue(QString key, QString value)
{
    insert(key, value);
}

// A key the record lacks is sent as empty text, not left out. Only the glucose and date-time
// groups are omitted when their flag is false.
QJsonObject GlucoseDataModel::toJson(bool withGlucose, bool withDateTime) const
{
    QJsonObject json;
    json.insert(QStringLiteral("idx"), value(QStringLiteral("idx")));
    // Taken from the current pet at the time of the call; the record itself holds no pet.
    json.insert(QStringLiteral("pet_idx"), VetData::instance()->currentPetIdx());
    if (withGlucose) {
        json.insert(QStringLiteral("glucose_data"), value(QStringLiteral("glucose_data")));
        json.insert(QStringLiteral("glucose_unit"), value(QStringLiteral("glucose_unit")));
    }
    if (withDateTime) {
        json.insert(QStringLiteral("dDate"), value(QStringLiteral("dDate")));
        json.insert(QStringLiteral("time"), value(QStringLiteral("time")));
    }
    for (const KeyPair &key : kCommonKeys)
        json.insert(QLatin1String(key.agent), value(QLatin1String(key.record)));
    return json;
}

// Differs from the request form in having no "pet_idx" and in always writing the glucose and time
// keys.
QJsonObject GlucoseDataModel::toJson() const
{
    QJsonObject json;
    for (const KeyPair &key : kReadOrder)
        json.insert(QLatin1String(key.agent), value(QLatin1String(key.record)));
    return json;
}
