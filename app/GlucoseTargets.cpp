#include "GlucoseTargets.h"

#include "LocaleNumbers.h"

namespace GlucoseTargets {

namespace {

const double kMgdlPerMmol = 18.016;

} // namespace

QString toMgdl(const QString &text, bool mmol)
{
    if (!mmol)
        return LocaleNumbers::toStored(text);
    return QString::number(LocaleNumbers::toNumber(text) * kMgdlPerMmol, 'f', 0);
}

QString keptMgdl(const QHash<QString, QVariant> &settings, const QString &key, bool mmol)
{
    const QString stored = settings.value(key).toString();
    if (!mmol)
        return LocaleNumbers::toStored(stored);
    bool shownOk = false;
    bool keptOk = false;
    const double shown = LocaleNumbers::toNumber(stored, &shownOk);
    const QString kept = settings.value(mgdlKey(key)).toString().trimmed();
    const int mgdl = kept.toInt(&keptOk);
    // A value written by hand or by an older version no longer matches.
    if (!shownOk || !keptOk || mgdl <= 0
        || QString::number(mgdl / kMgdlPerMmol, 'f', 1) != QString::number(shown, 'f', 1))
        return QString();
    return QString::number(mgdl);
}

QString mgdlOf(const ShownTarget &target, bool mmol)
{
    return target.mgdl.isEmpty() ? toMgdl(target.text, mmol) : target.mgdl;
}

ShownTarget inUnit(const ShownTarget &target, bool mmol)
{
    if (!mmol) {
        // Truncating here would turn 6.6 (118.9 mg/dL) into 118, which
        // reads 6.5 on the way back.
        return { target.mgdl.isEmpty() ? toMgdl(target.text, true) : target.mgdl, target.mgdl };
    }
    bool whole = false;
    const int mgdl = LocaleNumbers::toStored(target.mgdl.isEmpty() ? target.text : target.mgdl).toInt(&whole, 10);
    // A whole mg/dL text is exact; its mmol/L text is not.
    return { LocaleNumbers::shown(mgdl / kMgdlPerMmol, 1), whole && mgdl > 0 ? QString::number(mgdl) : target.mgdl };
}

} // namespace GlucoseTargets
