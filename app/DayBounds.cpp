/*
 * Every bound, in milliseconds or as text, goes through dayStart, so all of them agree on where a
 * day begins.
 */
#include "DayBounds.h"

#include "Settings.h"

namespace DayBounds {

QDateTime dayStart(const QDate &day)
{
    return day.isValid() ? day.startOfDay(Qt::LocalTime) : QDateTime();
}

qint64 dayStartMsecs(const QDate &day)
{
    return dayStart(day).toMSecsSinceEpoch();
}

qint64 dayEndMsecs(const QDate &day)
{
    // Counted back from the next day's start, so days of 23 or 25 hours end correctly too.
    return dayStartMsecs(day.addDays(1)) - 1;
}

QString dayStartText(const QDate &day)
{
    return Settings::toIsoDateTimeString(dayStart(day));
}

void insertPeriod(QJsonObject &params, const QDate &first, const QDate &last)
{
    params.insert(QStringLiteral("from_date"), dayStartText(first));
    params.insert(QStringLiteral("to_date"), dayStartText(last.isValid() ? last.addDays(1) : last));
}

} // namespace DayBounds
