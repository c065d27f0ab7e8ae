#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// Glucose targets kept in the user's unit while the agent keeps whole mg/dL.
// A one-decimal mmol/L text stands for more than one mg/dL value (79 and 80
// both show as 4.4), so a target the user did not change travels with the
// mg/dL value it was made from, never through its rounded text.
namespace GlucoseTargets {

// The four target keys, in the order begin, end, hypoglycaemia, hyperglycaemia.
inline const QStringList &keys()
{
    static const QStringList names { QStringLiteral("begin_propose"), QStringLiteral("end_propose"),
        QStringLiteral("hypoglycemia"), QStringLiteral("hyperglycemia") };
    return names;
}

// The settings key that keeps a target's mg/dL value beside it.
inline QString mgdlKey(const QString &key)
{
    return key + QStringLiteral("_mgdl");
}

// A typed target in mg/dL: mg/dL as typed (stored form), mmol/L times 18.016
// without decimals.
QString toMgdl(const QString &text, bool mmol);

// The mg/dL value the settings keep beside a target, when it is a whole number
// and still shows as the target's text in mmol/L; else empty. In mg/dL the
// target's own text.
QString keptMgdl(const QHash<QString, QVariant> &settings, const QString &key, bool mmol);

// A target as an entry holds it: its text in the entry's unit and, when
// known, the whole mg/dL value it stands for.
struct ShownTarget {
    QString text;
    QString mgdl;
};

// The whole mg/dL value a shown target stands for: the one kept with it,
// else its text converted (toMgdl).
QString mgdlOf(const ShownTarget &target, bool mmol);

// The target in the other unit, taken to be in the one it is not in. To
// mmol/L the text is made from the mg/dL value, which is kept; to mg/dL the
// kept value is the text, else the nearest whole mg/dL, whose mmol/L text is
// the figure again, so that a typed figure survives any number of switches.
ShownTarget inUnit(const ShownTarget &target, bool mmol);

} // namespace GlucoseTargets
