#include "ReadingTime.h"

#include "Settings.h"

namespace ReadingTime {

QDateTime recorded(const QString &time, const QString &dDate)
{
    const QDateTime written = QDateTime::fromString(time, Qt::ISODate);
    if (Settings::isValidDateTime(written))
        return written;
    return Settings::msecsToDateTime(dDate);
}

qint64 axisMsecs(const QDateTime &recorded)
{
    if (!recorded.isValid())
        return 0;
    const QDateTime local(recorded.date(), recorded.time(), Qt::LocalTime);
    if (local.isValid())
        return local.toMSecsSinceEpoch();
    // A skipped stretch lasts an hour or two; it ends at the first minute the clock shows.
    const QDateTime wall(recorded.date(), QTime(recorded.time().hour(), recorded.time().minute()), Qt::UTC);
    for (int minute = 1; minute <= 180; ++minute) {
        const QDateTime next = wall.addSecs(minute * 60);
        const QDateTime shown(next.date(), next.time(), Qt::LocalTime);
        if (shown.isValid())
            return shown.toMSecsSinceEpoch();
    }
    return recorded.toMSecsSinceEpoch();
}

} // namespace ReadingTime
