#pragma once

#include "shell/SettingRules.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

// A pet's health record as the agent keeps it; every field is text.
struct HealthRecord {
    QString pet_idx;
    QString height_upper; // never filled, always sent empty
    QString height__upper_unit; // never filled, always sent empty
    QString height;
    QString height_unit;
    QString weight;
    QString weight_unit;
    QString body_mess;
    QString time_of_diagnosis;
    QString is_insulin;
    QString insulin_starting_period;
    QString insulins;
    QString begin_propose;
    QString end_propose;
    QString hypoglycemia;
    QString hyperglycemia;
    // The four targets in whole mg/dL whatever unit the reply is in; empty
    // when the reply does not carry them. Never sent.
    QString begin_propose_mgdl;
    QString end_propose_mgdl;
    QString hypoglycemia_mgdl;
    QString hyperglycemia_mgdl;

    // The fourteen fields and the four mg/dL targets from the reply's
    // "healthinfo"; a missing object, key or null value, or a value that is
    // no text, gives empty text.
    void readFrom(const QJsonObject &reply);
    // What "setHealthinfo" sends for the pet; without insulin the start date
    // and the insulins go empty while the record keeps them.
    QJsonObject saveParameters(const QString &petIdx, const QString &glucoseUnit) const;
};

// The rules of the health page, without widgets.
namespace HealthRules {

const int kMaxInsulins = 5;
const int kShownNameLength = 20;

// ---- body data ----
enum class BodySystem { Metric, Imperial };
// "ft", "lb" and "lbs" are imperial; anything else, empty included, metric.
bool isImperialUnit(const QString &unit);
struct BodyData {
    QString heightUnit;
    QString height;
    QString weightUnit;
    QString weight;
};
// Converts the height and weight (stored form) to the system; a part already
// in it stays as it is, an empty value only has its unit changed.
BodyData convertBody(const BodyData &shown, BodySystem target);

// ---- glucose targets ----
// The four target texts in the order begin, end, hypoglycaemia,
// hyperglycaemia, checked in the order of the settings page: any empty,
// out of range (all failing cleared), begin not below end (end cleared),
// hypoglycaemia not below hyperglycaemia (hyperglycaemia cleared).
SettingRules::TargetResult checkTargets(const QStringList &texts, const std::function<bool(double)> &inRange);
// The message key of a failed check ("UserHealth" context).
const char *targetMessageKey(SettingRules::TargetCheck check, bool mmol);
// A target as the agent stores it: mg/dL as typed, mmol/L times 18.016
// without decimals.
QString targetToMgdl(const QString &text, bool mmol);

// ---- insulins ----
// The catalogue: five types, each with its names (translation keys of the
// "UserHealth" context; "Caninsulin" has no entry and shows as written).
int insulinTypeCount();
const char *insulinTypeKey(int type);
QList<const char *> insulinNameKeys(int type); // empty for an unknown type

QStringList splitInsulins(const QString &stored);
QString joinInsulins(const QStringList &names);
// The label text of a typed or loaded name: longer than 20 characters is cut
// to 20 and "..." added.
QString shownInsulinName(const QString &name);

// Adding the typed text to the listed names.
struct TypedAdd {
    QStringList added; // the new names, in order
    bool full = false; // the list filled up while pieces were left
};
// The text is trimmed first; empty adds nothing. It is split at "|" and each
// piece that is not listed (compared before trimming, case matters) and not
// empty after trimming is added, up to five names in all.
TypedAdd addTypedInsulins(const QStringList &listed, const QString &typed);

// Removes "e", "E" and "+"; true when the text held any.
bool stripExponentChars(QString *text);

} // namespace HealthRules
