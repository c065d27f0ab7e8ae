#include "HomeSummary.h"

#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace HomeSummary {

const char *const noValue = "---";

static QString textAt(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return QString();
    return value.toString();
}

PetSummary noData()
{
    PetSummary summary;
    summary.average = QLatin1String(noValue);
    summary.count = QLatin1String(noValue);
    return summary;
}

PetSummary readReply(const QJsonObject *reply)
{
    if (!reply)
        return noData();
    const QJsonObject result = reply->value(QLatin1String("return")).toObject();
    if (!result.value(QLatin1String("code")).toString().isEmpty())
        return noData();
    const QJsonValue summaryValue = reply->value(QLatin1String("summary"));
    if (!summaryValue.isObject())
        return noData();
    const QJsonObject summary = summaryValue.toObject();
    const QJsonObject health = reply->value(QLatin1String("health")).toObject();
    PetSummary texts;
    texts.average = textAt(summary, "avg");
    texts.count = textAt(summary, "count");
    texts.unit = textAt(summary, "glucose_unit");
    texts.beginTarget = textAt(health, "begin_propose");
    texts.endTarget = textAt(health, "end_propose");
    texts.lowLimit = textAt(health, "hypoglycemia");
    texts.highLimit = textAt(health, "hyperglycemia");
    texts.averageMgdl = textAt(summary, "avg_mgdl");
    texts.beginTargetMgdl = textAt(health, "begin_propose_mgdl");
    texts.endTargetMgdl = textAt(health, "end_propose_mgdl");
    texts.lowLimitMgdl = textAt(health, "hypoglycemia_mgdl");
    texts.highLimitMgdl = textAt(health, "hyperglycemia_mgdl");
    return texts;
}

QString averageText(const QString &average, const QString &unit)
{
    if (average == QLatin1String(noValue))
        return average;
    const double value = average.toDouble();
    return QString::asprintf(unit == QLatin1String("mmol/L") ? "%.1f" : "%.0f", value);
}

QString circleFrameImage(double v, double b, double e, double lo, double hi)
{
    const double a = std::max(b, lo);
    const double c = std::min(e, hi);
    const double bounds[] = {
        lo,
        lo + (a - lo) * 0.5,
        a,
        a + (c - a) / 3,
        a + 2 * (c - a) / 3,
        c,
        c + (hi - c) * 0.5,
        hi,
    };
    int frame = 9;
    for (int i = 0; i < 8; ++i) {
        if (v <= bounds[i]) {
            frame = i + 1;
            break;
        }
    }
    return QStringLiteral(":/images/home/circleMotion_frame%1.png").arg(frame);
}

QString circleFrameStyleSheet(double v, double b, double e, double lo, double hi)
{
    // A value that is not a number compares with nothing; keep the plain ring.
    if (std::isnan(v) || std::isnan(b) || std::isnan(e) || std::isnan(lo) || std::isnan(hi))
        return QStringLiteral("border-image: url(:/images/home/circle.png);");
    return QStringLiteral("border-image: url(%1);").arg(circleFrameImage(v, b, e, lo, hi));
}

QString summaryStyleSheet(const PetSummary &s)
{
    // Without an average (no reading in the period, no pet, no answer) the
    // ring shows no arc: read as 0 it would claim a reading below target.
    // In mmol/L two whole mg/dL values can show as one text: 71 mg/dL and the
    // low limit of 70 both read "3.9". mg/dL judges as the readings' colours do.
    const bool mgdl = !s.averageMgdl.isEmpty() && !s.beginTargetMgdl.isEmpty() && !s.endTargetMgdl.isEmpty()
        && !s.lowLimitMgdl.isEmpty() && !s.highLimitMgdl.isEmpty();
    const auto number = [mgdl](const QString &inMgdl, const QString &shown) {
        return (mgdl ? inMgdl : shown).toDouble();
    };
    bool ok = false;
    const double average = (mgdl ? s.averageMgdl : s.average).toDouble(&ok);
    return circleFrameStyleSheet(ok ? average : std::nan(""), number(s.beginTargetMgdl, s.beginTarget),
        number(s.endTargetMgdl, s.endTarget), number(s.lowLimitMgdl, s.lowLimit),
        number(s.highLimitMgdl, s.highLimit));
}

} // namespace HomeSummary
