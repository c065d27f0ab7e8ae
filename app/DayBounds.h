#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

// Where a calendar day begins on the local clock. A day begins at its first
// instant, which is 01:00 where summer time starts at midnight (Santiago,
// Asunción, Havana, Beirut, Cairo, the Azores): a period built from midnight
// texts would be empty there.
namespace DayBounds {

// Invalid for an invalid date.
QDateTime dayStart(const QDate &day);
qint64 dayStartMsecs(const QDate &day);
// The last millisecond of the day: the next day's start less one.
qint64 dayEndMsecs(const QDate &day);
// dayStart as ISO 8601 text to the second with its UTC offset ("Z" for zero);
// empty for an invalid date.
QString dayStartText(const QDate &day);
// The "from_date" and "to_date" of an agent request for the days first to
// last, both included: the start of first and the start of the day after last.
void insertPeriod(QJsonObject &params, const QDate &first, const QDate &last);

} // namespace DayBounds
