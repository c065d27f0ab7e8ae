/*
 * Requests the glucose readings of a period and works out the time axis they are drawn on. A load
 * stores copies of the two bounds, empties the old data, then sends the request; the reply comes
 * back through the loader's signal and is unpacked by the base class. Start, end and span come
 * from a held bound where there is one, else from the padded range of the readings.
 */
#include "CurvedGraphModel.h"

#include "GraphLoad.h"
#include "GraphRules.h"
#include "app/Settings.h"

CurvedGraphModel::CurvedGraphModel(int fixedWidth, QObject *parent)
    : GlucoseSeriesModel(fixedWidth, parent)
{
    connect(load, &GraphLoad::arrived, this, &CurvedGraphModel::finished_getCurvedgraph);
}

CurvedGraphModel::~CurvedGraphModel()
{
    delete fromDateTime;
    delete toDateTime;
}

void CurvedGraphModel::startLoad(
    bool setDates, const QDateTime *from, const QDateTime *to, QObject *receiver, const char *slot)
{
    // With setDates false the bounds of the last call stay, so the same period is asked for again;
    // a null pointer drops its bound.
    if (setDates) {
        delete fromDateTime;
        delete toDateTime;
        fromDateTime = from ? new QDateTime(*from) : nullptr;
        toDateTime = to ? new QDateTime(*to) : nullptr;
    }
    beginLoad();
    getTrendgraph(receiver, slot);
}

void CurvedGraphModel::getTrendgraph(QObject *receiver, const char *slot)
{
    resetRange();
    QJsonObject data { { "pet_idx", petIdx } };
    if (fromDateTime) {
        data.insert(QStringLiteral("from_date"), Settings::toIsoDateTimeString(*fromDateTime));
        // After beginLoad there are no records, so an open end is sent as the current time less
        // one millisecond.
        data.insert(QStringLiteral("to_date"),
            Settings::toIsoDateTimeString(toDateTime ? *toDateTime : QDateTime::fromMSecsSinceEpoch(getEndTime())));
    } else {
        data.insert(QStringLiteral("days"), QStringLiteral("-1"));
    }
    data.insert(QStringLiteral("order"), QStringLiteral("asc"));
    data.insert(QStringLiteral("glucose_unit"), Settings::instance()->getGlucoseUnit());
    load->send(GraphLoad::request(QStringLiteral("getTrendgraph"), data), receiver, slot);
}

void CurvedGraphModel::finished_getCurvedgraph(QJsonObject *result)
{
    takeReply(result, fromDateTime != nullptr);
}

qint64 CurvedGraphModel::getStartTime()
{
    if (fromDateTime)
        return fromDateTime->toMSecsSinceEpoch();
    return records.isEmpty() ? QDateTime::currentMSecsSinceEpoch() : paddedStart();
}

qint64 CurvedGraphModel::getEndTime()
{
    // The end bound is exclusive: midnight gives 23:59:59.999 of the day before.
    if (toDateTime)
        return toDateTime->toMSecsSinceEpoch() - 1;
    return records.isEmpty() ? QDateTime::currentMSecsSinceEpoch() - 1 : paddedEnd();
}

qint64 CurvedGraphModel::spanDays()
{
    // Without an end the span runs to the end of the axis.
    if (fromDateTime)
        return fromDateTime->daysTo(toDateTime ? *toDateTime : QDateTime::fromMSecsSinceEpoch(getEndTime()));
    // Compares dates, not elapsed hours: from 23:00 to 01:00 counts as one day.
    return QDateTime::fromMSecsSinceEpoch(getStartTime())
        .date()
        .daysTo(QDateTime::fromMSecsSinceEpoch(getEndTime()).date());
}

QString CurvedGraphModel::getTimeSlotName(int index) const
{
    // Night readings ("sl") are captioned like any other code: dawn.
    static const char *const keys[]
        = { QT_TR_NOOP("TREND_GRAPH_BEFORE_BREAKFAST"), QT_TR_NOOP("TREND_GRAPH_BEFORE_LUNCH"),
              QT_TR_NOOP("TREND_GRAPH_BEFORE_DINNER"), QT_TR_NOOP("TREND_GRAPH_NIGHT") };
    const int slot = GraphRules::timeSlotIndex(records.at(index).value(QLatin1String("time_slot")).toString());
    return slot < 0 || slot > 3 ? tr("TREND_GRAPH_SLEEP") : tr(keys[slot]);
}

double CurvedGraphModel::getLowGlucose() const
{
    return GraphRules::number(health, "lowGlucose");
}
double CurvedGraphModel::getHiGlucose() const
{
    return GraphRules::number(health, "hiGlucose");
}
