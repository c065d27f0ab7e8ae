/*
 * Holds the readings of one reply with their parsed times and health values, and answers range
 * questions about them. A load begins by emptying everything, and the reply then refills it and
 * signals its listeners. The extremes are computed on first demand and kept until the next reset,
 * so a change to the records has to be followed by a reset.
 */
#include "GlucoseSeriesModel.h"

#include "GraphLoad.h"
#include "GraphRules.h"
#include "app/NotificationCenter.h"
#include "app/PopupHandler.h"
#include "app/RecordReply.h"
#include "app/VetData.h"
#include "logbook/ReadingRecords.h"

#include <QDebug>
#include <limits>

GlucoseSeriesModel::GlucoseSeriesModel(int fixedWidth, QObject *parent)
    : QObject(parent)
    , petIdx(VetData::instance()->currentPetIdx())
    , fixedWidth(fixedWidth)
    , load(new GraphLoad(this))
{
    resetRange();
}

GlucoseSeriesModel::~GlucoseSeriesModel()
{
    qDebug() << "model destroyed";
}

// The minimums start high and the maximums at zero, so the first reading replaces them. The
// untouched minTime also marks the range as not yet computed.
void GlucoseSeriesModel::resetRange()
{
    minTime = std::numeric_limits<qint64>::max();
    maxTime = 0;
    minValue = 10000000.0;
    maxValue = 0.0;
}

bool GlucoseSeriesModel::rangesComputed() const
{
    return minTime != std::numeric_limits<qint64>::max();
}

void GlucoseSeriesModel::calculateRange()
{
    for (int i = 0; i < records.size(); ++i) {
        const qint64 t = getTime(i);
        const double g = getGlucose(i);
        if (t < minTime)
            minTime = t;
        if (t > maxTime)
            maxTime = t;
        if (g < minValue)
            minValue = g;
        if (g > maxValue)
            maxValue = g;
    }
}

qint64 GlucoseSeriesModel::paddedStart()
{
    if (!rangesComputed())
        calculateRange();
    // Adds a fortieth of the span on each side: 40 days of readings start one day earlier. A
    // single reading has no span and gets no padding. At least one record is required, as the
    // starting extremes are no usable times.
    return minTime - (maxTime - minTime) / 40;
}

qint64 GlucoseSeriesModel::paddedEnd()
{
    if (!rangesComputed())
        calculateRange();
    return maxTime + (maxTime - minTime) / 40;
}

int GlucoseSeriesModel::getTickCount(int width)
{
    return GraphRules::tickCount(spanDays(), fixedWidth, width);
}

qint64 GlucoseSeriesModel::getTime(int index) const
{
    // Reading ISO texts is the costly part of a rebuild over years of data;
    // the times of a reply are read once.
    if (times.size() == records.size())
        return times.at(index);
    return GraphRules::readingTime(records.at(index));
}

double GlucoseSeriesModel::getGlucose(int index) const
{
    return GraphRules::number(records.at(index), "glucose_data");
}

double GlucoseSeriesModel::getGlucoseMgdl(int index) const
{
    return readingMgdl(records.at(index));
}

double GlucoseSeriesModel::getMinGlucose() const
{
    return GraphRules::number(health, "minGlucose");
}
double GlucoseSeriesModel::getMaxGlucose() const
{
    return GraphRules::number(health, "maxGlucose");
}
QString GlucoseSeriesModel::getUnit() const
{
    return health.value(QLatin1String("glucose_unit")).toString();
}

QDate GlucoseSeriesModel::getFirstDate() const
{
    // Takes the first record as the earliest, which relies on the readings arriving in ascending
    // order.
    return records.isEmpty() ? QDate::currentDate() : QDateTime::fromMSecsSinceEpoch(getTime(0)).date();
}

QDate GlucoseSeriesModel::getLastDate() const
{
    return records.isEmpty() ? QDate::currentDate()
                             : QDateTime::fromMSecsSinceEpoch(getTime(records.size() - 1)).date();
}

// Without records this returns the starting value 10000000, and the highest returns 0.
double GlucoseSeriesModel::getLowestGlucose()
{
    if (!rangesComputed())
        calculateRange();
    return minValue;
}

double GlucoseSeriesModel::getHighestGlucose()
{
    if (!rangesComputed())
        calculateRange();
    return maxValue;
}

void GlucoseSeriesModel::beginLoad()
{
    records.clear();
    times.clear();
    health = QJsonObject();
    // The current pet is read here, so this has to run before a request is built from petIdx.
    petIdx = VetData::instance()->currentPetIdx();
    resetRange();
}

void GlucoseSeriesModel::takeReply(QJsonObject *result, bool periodHeld)
{
    PopupHandler::instance()->checkReply(result, QString());
    // The newest reply replaces what an earlier one left.
    records.clear();
    times.clear();
    health = QJsonObject();
    resetRange();
    // A failed load leaves the lists empty instead of keeping the earlier readings.
    m_loaded = RecordReply::loaded(result);
    if (m_loaded) {
        qDebug() << *result;
        const int n
            = result->value(QLatin1String("glucose")).toObject().value(QLatin1String("count")).toString().toInt();
        records.reserve(n);
        times.reserve(n);
        for (int i = 0; i < n; ++i) {
            records << result->value(QStringLiteral("glucose%1").arg(i)).toObject();
            times << GraphRules::readingTime(records.constLast());
        }
        health = result->value(QLatin1String("health")).toObject();
        const QJsonObject period = result->value(QLatin1String("period")).toObject();
        // The reply's period is announced when it names no start time or when the caller holds no
        // period of its own.
        if (period.value(QLatin1String("from_time")).toString().isEmpty() || !periodHeld) {
            const QPair<QDate, QDate> dates = GraphRules::replyPeriod(*result);
            NotificationCenter::postNotification(this, QStringLiteral("NOTI_CALENDER_CHANGED"), Qt::DirectConnection,
                Q_ARG(QDate, dates.first), Q_ARG(QDate, dates.second));
        }
    }
    // Emitted after a failed load too, and last, so listeners find records, times and health
    // already in step.
    emit dataLoaded();
}
