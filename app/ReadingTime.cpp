/*
 * Reads a reading's clock time from its stored texts, then places it on a local axis or counts it
 * as plain seconds. Those seconds are what the offset lookups take. Both lookups run through
 * offsetsOf(), which is handed its source of offsets: the system itself, or LocalZone's cache of
 * days.
 */
#include "ReadingTime.h"

#include "Settings.h"

#include <algorithm>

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
    // Where the clock jumps from 02:00 to 03:00, 02:30:45 counts from 02:30 and finds 03:00 at
    // minute 30.
    for (int minute = 1; minute <= 180; ++minute) {
        const QDateTime next = wall.addSecs(minute * 60);
        const QDateTime shown(next.date(), next.time(), Qt::LocalTime);
        if (shown.isValid())
            return shown.toMSecsSinceEpoch();
    }
    return recorded.toMSecsSinceEpoch();
}

qint64 wallSeconds(const QDateTime &recorded)
{
    return QDateTime(recorded.date(), recorded.time(), Qt::UTC).toSecsSinceEpoch();
}

namespace {

int localOffsetAt(qint64 secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::LocalTime).offsetFromUtc();
}

template <typename OffsetAt> LocalOffsets offsetsOf(qint64 wall, OffsetAt offsetAt)
{
    // Zone offsets stay below a day, so these two instants lie on either side of the real one.
    const int before = offsetAt(wall - 86400), after = offsetAt(wall + 86400);
    const bool beforeFits = offsetAt(wall - before) == before;
    if (before == after) {
        const int offset = beforeFits ? before : offsetAt(wall - before);
        return { offset, offset };
    }
    const bool afterFits = offsetAt(wall - after) == after;
    // Set back from 7200 to 3600, both fit in the repeated hour; the larger offset gives the
    // earlier instant.
    if (beforeFits && afterFits)
        return { std::max(before, after), std::min(before, after) };
    const int offset = afterFits ? after : before;
    return { offset, offset };
}

} // namespace

LocalOffsets localOffsets(qint64 wall)
{
    return offsetsOf(wall, localOffsetAt);
}

LocalOffsets LocalZone::offsets(qint64 wall)
{
    return offsetsOf(wall, [this](qint64 t) { return offsetAt(t); });
}

int LocalZone::offsetAt(qint64 t)
{
    // Rounds down before 1970 too: second -1 falls on day -1, which goes to slot 63.
    const qint64 day = t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
    Day &slot = m_days[int(((day % kSlots) + kSlots) % kSlots)];
    if (slot.day != day) {
        slot.day = day;
        slot.offset = localOffsetAt(day * 86400);
        slot.steady = localOffsetAt(day * 86400 + 86399) == slot.offset;
    }
    // On a day with a change the cached offset holds for only part of it, so the system is asked.
    return slot.steady ? slot.offset : localOffsetAt(t);
}

bool sameRepeatedHour(qint64 wall, qint64 otherWall)
{
    return qAbs(wall - otherWall) < 86400;
}

} // namespace ReadingTime
