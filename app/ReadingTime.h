#pragma once

#include <QDateTime>
#include <QString>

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

} // namespace ReadingTime
