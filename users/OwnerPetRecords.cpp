/*
 * Turns the agent's JSON replies into owner and pet records, builds the parameters that save
 * commands carry, and works out glucose targets and birthdays. A record is filled by readFrom,
 * held as plain text, and handed back by saveParameters, which leaves out the creation times and
 * the base idx. Number and date handling is confined to the free functions at the end. Those lean
 * on the settings for the user's unit values and date format.
 */
#include "OwnerPetRecords.h"

#include "app/GlucoseTargets.h"
#include "app/LocaleNumbers.h"
#include "app/Settings.h"

#include <QHash>
#include <QVariant>

namespace {

// A missing key gives an undefined value, which is no object, so the caller then reads its fields
// from an empty object and gets empty texts.
QJsonObject replyObject(const QJsonObject &reply, const char *key)
{
    const QJsonValue value = reply.value(QLatin1String(key));
    return value.isObject() ? value.toObject() : QJsonObject();
}

} // namespace

// Overwrites each field even when the reply has no owner, so a reused record keeps nothing of the
// owner it held before.
void OwnerRecord::readFrom(const QJsonObject &reply)
{
    const QJsonObject o = replyObject(reply, "owner");
    owner_idx = jsonText(o.value(QLatin1String("owner_idx")));
    owner_name = jsonText(o.value(QLatin1String("owner_name")));
    owner_birthday = jsonText(o.value(QLatin1String("owner_birthday")));
    owner_birthdayNum = jsonText(o.value(QLatin1String("owner_birthdayNum")));
    owner_gender = jsonText(o.value(QLatin1String("owner_gender")));
    owner_email = jsonText(o.value(QLatin1String("owner_email")));
    owner_dr_name = jsonText(o.value(QLatin1String("owner_dr_name")));
    owner_dr_number = jsonText(o.value(QLatin1String("owner_dr_number")));
    owner_hospital_name = jsonText(o.value(QLatin1String("owner_hospital_name")));
    create_time = jsonText(o.value(QLatin1String("create_time")));
    create_dt = jsonText(o.value(QLatin1String("create_dt")));
    base_owner_idx = jsonText(o.value(QLatin1String("base_owner_idx")));
}

// An empty owner_idx is sent as it is; ProfileSave picks the add command over the set command by
// that same emptiness.
QJsonObject OwnerRecord::saveParameters() const
{
    return QJsonObject { { "owner_idx", owner_idx }, { "owner_name", owner_name }, { "owner_birthday", owner_birthday },
        { "owner_birthdayNum", owner_birthdayNum }, { "owner_gender", owner_gender }, { "owner_email", owner_email },
        { "owner_dr_name", owner_dr_name }, { "owner_dr_number", owner_dr_number },
        { "owner_hospital_name", owner_hospital_name } };
}

void PetRecord::readFrom(const QJsonObject &reply)
{
    const QJsonObject o = replyObject(reply, "pet");
    pet_idx = jsonText(o.value(QLatin1String("pet_idx")));
    owner_idx = jsonText(o.value(QLatin1String("owner_idx")));
    pet_name = jsonText(o.value(QLatin1String("pet_name")));
    pet_birthday = jsonText(o.value(QLatin1String("pet_birthday")));
    pet_birthdayNum = jsonText(o.value(QLatin1String("pet_birthdayNum")));
    pet_sex = jsonText(o.value(QLatin1String("pet_sex")));
    pet_color = jsonText(o.value(QLatin1String("pet_color")));
    pet_size = jsonText(o.value(QLatin1String("pet_size")));
    pet_species = jsonText(o.value(QLatin1String("pet_species")));
    pet_breed = jsonText(o.value(QLatin1String("pet_breed")));
    create_time = jsonText(o.value(QLatin1String("create_time")));
    create_dt = jsonText(o.value(QLatin1String("create_dt")));
    base_pet_idx = jsonText(o.value(QLatin1String("base_pet_idx")));
}

QJsonObject PetRecord::saveParameters() const
{
    return QJsonObject { { "pet_idx", pet_idx }, { "owner_idx", owner_idx }, { "pet_name", pet_name },
        { "pet_birthday", pet_birthday }, { "pet_birthdayNum", pet_birthdayNum }, { "pet_sex", pet_sex },
        { "pet_color", pet_color }, { "pet_size", pet_size }, { "pet_species", pet_species },
        { "pet_breed", pet_breed } };
}

QJsonObject newPetHealthParameters(const QString &petIdx, const QString &unit, const QHash<QString, QVariant> &settings)
{
    // The match is exact: with any other unit text the settings count as mg/dL already and go out
    // unchanged.
    const bool mmol = unit == QLatin1String("mmol/L");
    QJsonObject parameters { { "pet_idx", petIdx }, { "glucose_unit", QStringLiteral("mg/dL") } };
    for (const QString &name : GlucoseTargets::keys()) {
        // A target the settings lack becomes empty text and is still inserted below, so the agent
        // gets each key.
        QString text = settings.contains(name) ? settings.value(name).toString() : QString();
        // The settings page keeps the mg/dL value a target it did not change stands for.
        const QString kept = mmol ? GlucoseTargets::keptMgdl(settings, name, true) : QString();
        // The kept value goes first because converting back can shift a target: 5.6 mmol/L gives
        // 100.8896 and is written as 101, even if it stood for 100.
        if (!kept.isEmpty()) {
            text = kept;
        } else if (mmol && !text.trimmed().isEmpty()) {
            // Blank text never gets here and stays blank. A readable 7.0 becomes 126.112 and is
            // sent as "126".
            bool ok = false;
            const double value = LocaleNumbers::toNumber(text, &ok);
            // A value that reads as no number goes as it stands; the agent refuses it.
            if (ok)
                text = QString::number(value * 18.016, 'f', 0);
        }
        parameters.insert(name, text);
    }
    return parameters;
}

QDate birthdayDate(const QString &dateText, const QString &msecsText)
{
    // Only a real calendar day in this form passes: "2020-02-30" is invalid and falls through to
    // the stored instant.
    const QDate date = QDate::fromString(dateText.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        return date;
    // The instant is a local day's first instant; read here, it names that
    // day unless the computer's zone changed since.
    return Settings::msecsToDateTime(msecsText).date();
}

QString birthdayDisplayText(const QJsonObject &entry, const QString &prefix)
{
    // The prefix completes the key names, so "pet" reads pet_birthday and pet_birthdayNum.
    const QDate date = birthdayDate(jsonText(entry.value(prefix + QStringLiteral("_birthday"))),
        jsonText(entry.value(prefix + QStringLiteral("_birthdayNum"))));
    return Settings::instance()->dateToDisplayText(date);
}
