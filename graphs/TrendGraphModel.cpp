/*
 * Keeps the trend graph's period and turns it into requests and axis limits. startLoad stores the
 * dates and sends the request; the load's arrived signal then brings the reply to
 * finished_getTrendgraph. The time limits come from the stored dates where they exist and
 * otherwise from the loaded records, so without dates they change with each reply.
 */
#include "TrendGraphModel.h"

#include "GraphLoad.h"
#include "GraphRules.h"
#include "app/DayBounds.h"
#include "logbook/ReadingRecords.h"

TrendGraphModel::TrendGraphModel(int fixedWidth, QObject *parent)
    : GlucoseSeriesModel(fixedWidth, parent)
{
    connect(load, &GraphLoad::arrived, this, &TrendGraphModel::finished_getTrendgraph);
}

TrendGraphModel::~TrendGraphModel()
{
    delete fromDate;
    delete toDate;
}

// The dates are copied, so the caller keeps its own. With setDates false the stored period is
// requested again.
void TrendGraphModel::startLoad(bool setDates, const QDate *from, const QDate *to, QObject *receiver, const char *slot)
{
    if (setDates) {
        delete fromDate;
        delete toDate;
        fromDate = from ? new QDate(*from) : nullptr;
        toDate = to ? new QDate(*to) : nullptr;
    }
    beginLoad();
    getTrendgraph(receiver, slot);
}

void TrendGraphModel::getTrendgraph(QObject *receiver, const char *slot)
{
    resetRange();
    load->send(GraphLoad::reportRequest(QStringLiteral("getTrendgraph"), petIdx, fromDate, toDate), receiver, slot);
}

void TrendGraphModel::finished_getTrendgraph(QJsonObject *result)
{
    takeReply(result, fromDate != nullptr);
}

qint64 TrendGraphModel::getStartTime()
{
    if (fromDate)
        return DayBounds::dayStartMsecs(*fromDate);
    return records.isEmpty() ? QDateTime::currentMSecsSinceEpoch() : paddedStart();
}

// With no end date and no records the axis closes at the end of today, which keeps it after the
// start, the current moment.
qint64 TrendGraphModel::getEndTime()
{
    if (toDate)
        return DayBounds::dayEndMsecs(*toDate);
    return records.isEmpty() ? DayBounds::dayEndMsecs(QDate::currentDate()) : paddedEnd();
}

// Counts date steps, not days covered: 1 to 8 March gives 7, a single day 0.
qint64 TrendGraphModel::spanDays()
{
    if (fromDate)
        return fromDate->daysTo(toDate ? *toDate : *fromDate);
    return QDateTime::fromMSecsSinceEpoch(getStartTime())
        .date()
        .daysTo(QDateTime::fromMSecsSinceEpoch(getEndTime()).date());
}

QString TrendGraphModel::getTimeSlotName(int index) const
{
    // The order must match the numbers timeSlotIndex returns; a negative one means sleep.
    static const char *const keys[] = { QT_TR_NOOP("TESTSCHEDULE_MORNING"), QT_TR_NOOP("TESTSCHEDULE_NOON"),
        QT_TR_NOOP("TESTSCHEDULE_AFTERNOON"), QT_TR_NOOP("TESTSCHEDULE_EVENING"), QT_TR_NOOP("TESTSCHEDULE_NIGHT") };
    const int slot = GraphRules::timeSlotIndex(records.at(index).value(QLatin1String("time_slot")).toString());
    return slot < 0 ? tr("TREND_GRAPH_SLEEP") : tr(keys[slot]);
}

double TrendGraphModel::getBeginPropose() const
{
    return GraphRules::number(health, "begin_propose");
}
double TrendGraphModel::getEndPropose() const
{
    return GraphRules::number(health, "end_propose");
}

GraphRules::Band TrendGraphModel::bandAt(int index) const
{
    return GraphRules::bandOf(getGlucoseMgdl(index), targetMgdl(health, QStringLiteral("begin_propose")),
        targetMgdl(health, QStringLiteral("end_propose")));
}
