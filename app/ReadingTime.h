#pragma once

#include <QDateTime>
#include <QString>
#include <limits>

// One rule for the time of day every view, report and export shows a reading
// at: the wall-clock time it was recorded with, as its "time" text writes it.
// Converted to the computer's zone, a reading stored before the zone changed
// would show at another hour, or on another day, in each view differently.
namespace ReadingTime {

// The date and clock time a reading was recorded with: its "time" text as
// written (an offset there is kept, not converted to the local zone); when
// that is no ISO 8601 date-time, its "dDate" in local time.
QDateTime recorded(const QString &time, const QString &dDate);
// Where a reading recorded at that clock time sits on a time axis in local
// time: the same clock time read as local time. A clock time the local clock
// skips sits where the skipped hour ends, so the axis keeps clock-time order.
qint64 axisMsecs(const QDateTime &recorded);

// A clock time as seconds since 1970-01-01 read as UTC: the date and time of
// day it shows, whatever its offset.
qint64 wallSeconds(const QDateTime &recorded);

// The offsets a clock time (wallSeconds) can have in the local zone: two in
// an hour the clock repeats (of the earlier and of the later instant), else
// one. A time in a skipped hour keeps the offset from before the change, so
// it is never lost.
struct LocalOffsets {
    int earlier = 0;
    int later = 0;
    bool repeated() const { return earlier != later; }
};
LocalOffsets localOffsets(qint64 wall);

// The same for the many readings of a file: asking the system for each one
// costs more than the rest of its reading. A day whose offset is the same at
// its first and last second has it all day (no zone changes twice a day).
class LocalZone {
public:
    LocalOffsets offsets(qint64 wall);

private:
    static constexpr int kSlots = 64;
    struct Day {
        qint64 day = std::numeric_limits<qint64>::min();
        bool steady = false;
        int offset = 0;
    };
    int offsetAt(qint64 t);

    Day m_days[kSlots];
};

// Two clock times of repeated hours belong to one such hour: no zone changes
// its clock twice a day.
bool sameRepeatedHour(qint64 wall, qint64 otherWall);

} // namespace ReadingTime
