/*
 * Reads and writes the health record and holds the checks and conversions behind its fields. A
 * reply becomes text fields through readFrom, and saveParameters turns them back into a request.
 * In between, the functions of HealthRules work on plain values and keep no state; the one shared
 * object is the insulin catalogue, which is built once and only read. Numbers typed in the user's
 * locale pass through LocaleNumbers before they are calculated with or checked.
 */
#include "HealthRules.h"

#include "app/GlucoseTargets.h"
#include "app/LocaleNumbers.h"
#include "users/OwnerPetRecords.h"

#include <QCoreApplication>

namespace {

// Both directions of convertBody use the same factors, dividing towards imperial and multiplying
// towards metric.
const double kCmPerFoot = 30.48;
const double kKgPerPound = 0.453592;

// The pointers refer to string literals, which live as long as the program, so copies of the lists
// stay valid.
struct InsulinType {
    const char *key;
    QList<const char *> names;
};

// Built on the first call. A type's position here is the number that insulinTypeKey and
// insulinNameKeys take, so inserting or moving an entry renumbers the types after it.
const QList<InsulinType> &catalogue()
{
    static const QList<InsulinType> types = {
        { QT_TRANSLATE_NOOP("UserHealth", "RAPID_ACTING"),
            { QT_TRANSLATE_NOOP("UserHealth", "NOVOLOG"), QT_TRANSLATE_NOOP("UserHealth", "HUMALOG"),
                QT_TRANSLATE_NOOP("UserHealth", "APIDRA"), QT_TRANSLATE_NOOP("UserHealth", "NOVORAPID") } },
        { QT_TRANSLATE_NOOP("UserHealth", "REGULAR"),
            { QT_TRANSLATE_NOOP("UserHealth", "NOVOLIN_R"), QT_TRANSLATE_NOOP("UserHealth", "HUMULIN_R") } },
        { QT_TRANSLATE_NOOP("UserHealth", "LONG_ACTING"),
            { QT_TRANSLATE_NOOP("UserHealth", "LANTUS"), QT_TRANSLATE_NOOP("UserHealth", "LEVEMIR_FLEXPEN") } },
        { QT_TRANSLATE_NOOP("UserHealth", "NPH"),
            { QT_TRANSLATE_NOOP("UserHealth", "NOVOLIN_N"), QT_TRANSLATE_NOOP("UserHealth", "VETSULIN"), "Caninsulin",
                QT_TRANSLATE_NOOP("UserHealth", "PZI VET"), QT_TRANSLATE_NOOP("UserHealth", "HUMULIN_N"),
                QT_TRANSLATE_NOOP("UserHealth", "INSULATARD") } },
        { QT_TRANSLATE_NOOP("UserHealth", "MIXTYPE"),
            { QT_TRANSLATE_NOOP("UserHealth", "NOVOMIX_30"), QT_TRANSLATE_NOOP("UserHealth", "NOVOMIX_50"),
                QT_TRANSLATE_NOOP("UserHealth", "NOVOMIX_70"), QT_TRANSLATE_NOOP("UserHealth", "MIXTARD_30"),
                QT_TRANSLATE_NOOP("UserHealth", "HUMULIN_30"), QT_TRANSLATE_NOOP("UserHealth", "HUMULIN_70"),
                QT_TRANSLATE_NOOP("UserHealth", "HUMALOG_MIX_25"),
                QT_TRANSLATE_NOOP("UserHealth", "HUMALOG_MIX_50") } },
    };
    return types;
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

void HealthRecord::readFrom(const QJsonObject &reply)
{
    // A missing "healthinfo" becomes an empty object, so the fields below are overwritten with
    // empty text and nothing of an earlier pet's record stays behind.
    const QJsonObject h = reply.value(QLatin1String("healthinfo")).toObject();
    const auto field = [&h](const char *key) { return jsonText(h.value(QLatin1String(key))); };
    pet_idx = field("pet_idx");
    height = field("height");
    height_unit = field("height_unit");
    weight = field("weight");
    weight_unit = field("weight_unit");
    body_mess = field("body_mess");
    time_of_diagnosis = field("time_of_diagnosis");
    is_insulin = field("is_insulin");
    insulin_starting_period = field("insulin_starting_period");
    insulins = field("insulins");
    begin_propose = field("begin_propose");
    end_propose = field("end_propose");
    hypoglycemia = field("hypoglycemia");
    hyperglycemia = field("hyperglycemia");
    begin_propose_mgdl = field("begin_propose_mgdl");
    end_propose_mgdl = field("end_propose_mgdl");
    hypoglycemia_mgdl = field("hypoglycemia_mgdl");
    hyperglycemia_mgdl = field("hyperglycemia_mgdl");
}

QJsonObject HealthRecord::saveParameters(const QString &petIdx, const QString &glucoseUnit) const
{
    // Only the exact text "N" counts as no insulin; an empty or unknown value still sends the
    // start date and the insulins.
    const bool insulin = is_insulin != QLatin1String("N");
    return QJsonObject {
        { QStringLiteral("pet_idx"), petIdx },
        { QStringLiteral("height_upper"), height_upper },
        { QStringLiteral("height__upper_unit"), height__upper_unit },
        { QStringLiteral("height"), height },
        { QStringLiteral("height_unit"), height_unit },
        { QStringLiteral("weight"), weight },
        { QStringLiteral("weight_unit"), weight_unit },
        { QStringLiteral("body_mess"), body_mess },
        { QStringLiteral("time_of_diagnosis"), time_of_diagnosis },
        { QStringLiteral("is_insulin"), is_insulin },
        { QStringLiteral("insulin_starting_period"), insulin ? insulin_starting_period : QString() },
        { QStringLiteral("insulins"), insulin ? insulins : QString() },
        { QStringLiteral("begin_propose"), begin_propose },
        { QStringLiteral("end_propose"), end_propose },
        { QStringLiteral("hypoglycemia"), hypoglycemia },
        { QStringLiteral("hyperglycemia"), hyperglycemia },
        { QStringLiteral("glucose_unit"), glucoseUnit },
    };
}

namespace HealthRules {

bool isImperialUnit(const QString &unit)
{
    return unit == QLatin1String("ft") || unit == QLatin1String("lb") || unit == QLatin1String("lbs");
}

// Height and weight are handled separately, so a record with mixed units has just the differing
// part converted. Results are rounded, so a round trip can shift a value: 180 cm becomes 5.91 ft,
// and that converts back to 180.1 cm.
BodyData convertBody(const BodyData &shown, BodySystem target)
{
    BodyData out = shown;
    // Here an empty unit counts as metric: the value is divided and the imperial unit filled in.
    if (target == BodySystem::Imperial) {
        if (shown.heightUnit != QLatin1String("ft")) {
            out.heightUnit = QStringLiteral("ft");
            if (!shown.height.isEmpty())
                out.height = fixed(LocaleNumbers::toNumber(shown.height) / kCmPerFoot, 2);
        }
        // Both spellings count as pounds, so a stored "lb" is kept and not rewritten to "lbs". A
        // weight of 10 kg becomes 22.0 lbs.
        if (shown.weightUnit != QLatin1String("lb") && shown.weightUnit != QLatin1String("lbs")) {
            out.weightUnit = QStringLiteral("lbs");
            if (!shown.weight.isEmpty())
                out.weight = fixed(LocaleNumbers::toNumber(shown.weight) / kKgPerPound, 1);
        }
    } else {
        // An empty unit is taken as metric already, so the number is not multiplied and the unit
        // stays empty.
        if (shown.heightUnit != QLatin1String("cm") && !shown.heightUnit.isEmpty()) {
            out.heightUnit = QStringLiteral("cm");
            if (!shown.height.isEmpty())
                out.height = fixed(LocaleNumbers::toNumber(shown.height) * kCmPerFoot, 1);
        }
        if (shown.weightUnit != QLatin1String("kg") && !shown.weightUnit.isEmpty()) {
            out.weightUnit = QStringLiteral("kg");
            if (!shown.weight.isEmpty())
                out.weight = fixed(LocaleNumbers::toNumber(shown.weight) * kKgPerPound, 1);
        }
    }
    return out;
}

SettingRules::TargetResult checkTargets(const QStringList &texts, const std::function<bool(double)> &inRange)
{
    // The texts are rewritten as plain numbers with a decimal point, whatever separator the user
    // typed. Empty ones stay empty, because converting them would turn a missing target into a
    // number and the Missing result could not be told.
    QStringList numbers;
    for (const QString &text : texts)
        numbers << (text.isEmpty() ? text : QString::number(LocaleNumbers::toNumber(text), 'g', 12));
    return SettingRules::checkTargets(numbers, inRange);
}

// Returns an untranslated key, or null when there is nothing to report. The unit matters only for
// the range message, since the limits differ between the two.
const char *targetMessageKey(SettingRules::TargetCheck check, bool mmol)
{
    switch (check) {
    case SettingRules::TargetCheck::Passed:
        return nullptr;
    case SettingRules::TargetCheck::Missing:
        return QT_TRANSLATE_NOOP("UserHealth", "USER_HEALTH_ENTER_MANDATORY_VALLUE_POPUP");
    case SettingRules::TargetCheck::OutOfRange:
        return mmol ? QT_TRANSLATE_NOOP("UserHealth", "USER_HEALTH_MMOL/L_OUT_OF_RANGE_POPUP")
                    : QT_TRANSLATE_NOOP("UserHealth", "USER_HEALTH_MG/DL_OUT_OF_RANGE_POPUP");
    // Both order errors share one message; the check result itself still tells them apart.
    case SettingRules::TargetCheck::StartNotBelowEnd:
    case SettingRules::TargetCheck::LowNotBelowHigh:
        return QT_TRANSLATE_NOOP("UserHealth", "SETTINGS_ENTER_SMALL_VALLUE_POPUP");
    }
    return nullptr;
}

QString targetToMgdl(const QString &text, bool mmol)
{
    return GlucoseTargets::toMgdl(text, mmol);
}

int insulinTypeCount()
{
    return catalogue().size();
}

const char *insulinTypeKey(int type)
{
    // The range test makes an unknown type give null, where at() would assert or read outside the
    // list.
    return type >= 0 && type < catalogue().size() ? catalogue().at(type).key : nullptr;
}

QList<const char *> insulinNameKeys(int type)
{
    return type >= 0 && type < catalogue().size() ? catalogue().at(type).names : QList<const char *>();
}

// Empty parts are dropped, so "A||B" gives A and B, and empty text gives an empty list and not one
// empty name.
QStringList splitInsulins(const QString &stored)
{
    return stored.split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// The counterpart of splitInsulins. A name must not contain "|" itself, or it comes back as
// several names.
QString joinInsulins(const QStringList &names)
{
    QStringList kept;
    for (const QString &name : names) {
        if (!name.isEmpty())
            kept << name;
    }
    return kept.join(QLatin1Char('|'));
}

// The dots come on top of the limit: a name of 21 characters is shown as 20 plus three, while one
// of exactly 20 stays whole.
QString shownInsulinName(const QString &name)
{
    return name.length() > kShownNameLength ? name.left(kShownNameLength) + QStringLiteral("...") : name;
}

// The listed names are not changed; the caller gets the new ones in added and has to append them
// itself.
TypedAdd addTypedInsulins(const QStringList &listed, const QString &typed)
{
    TypedAdd result;
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return result;
    // A full list is reported before the pieces are looked at, so even a name that is already
    // listed sets full. Blank text has returned earlier and never does.
    if (listed.size() >= kMaxInsulins) {
        result.full = true;
        return result;
    }
    const QStringList pieces = text.split(QLatin1Char('|'));
    // The working copy grows with each accepted piece, so the limit and the duplicate test also
    // cover names from the same input: "A|A" adds A once.
    QStringList names = listed;
    for (int i = 0; i < pieces.size(); ++i) {
        // Tested before the piece is examined, so any piece left over sets full, even an empty
        // one. With four names listed, "X|Y" adds X and stops at Y with full set; "X" alone fills
        // the list without setting it.
        if (names.size() >= kMaxInsulins) {
            result.full = true;
            break;
        }
        const bool duplicate = names.contains(pieces.at(i));
        const QString name = pieces.at(i).trimmed();
        if (!duplicate && !name.isEmpty()) {
            names << name;
            result.added << name;
        }
    }
    return result;
}

// The text is written back only when something was removed; on false it is untouched.
bool stripExponentChars(QString *text)
{
    const QString cleaned = SettingRules::withoutExponentChars(*text);
    if (cleaned == *text)
        return false;
    *text = cleaned;
    return true;
}

} // namespace HealthRules
