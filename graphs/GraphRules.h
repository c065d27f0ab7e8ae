#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>

// What the graphs compute before anything is drawn: axis ranges, tick counts,
// captions, the points taken from the agent's averages, pop-up placement and
// the curved graph's lists. Free of widgets so tests reach every rule.
namespace GraphRules {

// Milliseconds since the epoch of a reading: its ISO "time", else its "dDate".
qint64 readingTime(const QJsonObject &reading);
QDateTime readingDateTime(const QJsonObject &reading);
// A number from a JSON text; anything else reads as 0.
double number(const QJsonObject &object, const char *key);

// Position of a time-slot code among "bb", "bl", "bd", "nt", "sl" (exact
// compare), -1 for anything else.
int timeSlotIndex(const QString &code);

// Value-axis label format for the unit of the settings.
QString labelFormat(const QString &unit);

// X tick count of the date axes: about one interval per 130 px on screen and
// per 160 px on a page, never more intervals than days; -1 leaves the axis as it is.
int tickCount(qint64 days, int fixedWidth, int width);

// A line of a date axis and the day it names: it stands where that day
// begins on the local clock (01:00 on a day whose clock skips midnight).
struct DayLine {
    qint64 msecs = 0;
    QDate day;
};
// The date lines between start and end (msecs, both included): the first day
// that begins in the range and every step-th day after it, step the fewest
// whole days that keep the intervals as wide as the tick rule's.
QList<DayLine> dayLines(qint64 start, qint64 end, int fixedWidth, int width);

// Which dot series a trend reading joins.
enum class Band { Below, In, Above };
Band bandOf(double value, double begin, double end);
// The pop-up colour of a trend reading.
QString trendPopupColor(double value, double begin, double end);
QString bandColor(Band band);
// The value a pop-up shows for one reading: "Hi" or "Lo" for a reading the
// agent marks so (its figure is only what it counts as), else the figure.
QString readingValueText(const QJsonObject &reading, double value);

struct Range {
    double min = 0;
    double max = 0;
    bool operator==(const Range &o) const { return min == o.min && max == o.max; }
};
// Y range of the trend and daily trend graphs: the band alone without
// readings, else the wider of band and extremes, with room below and above.
Range glucoseRange(bool hasReadings, double begin, double end, double minGlucose, double maxGlucose);
// Y range of the weekly bars.
Range weeklyRange(bool hasWeeklyData, double maxGlucose, double endPropose);

// X of a reading on the 24-hour axis (13:45 gives 13.75).
double hourOfDay(const QDateTime &time);
// (hour, value) of every non-empty "avg<h>" of an hourly averages object.
QList<QPointF> hourlyPoints(const QJsonObject &averages);
// The day entry of the reply whose "date" is the ISO date, or an empty object.
QJsonObject dayEntry(const QJsonObject &reply, const QString &isoDate);
// The ISO dates of the reply's day entries, in index order.
QStringList dayDates(const QJsonObject &reply);

// The period a reply answered for, posted to the calendar when all data was
// asked for; today twice when the reply names no start.
QPair<QDate, QDate> replyPeriod(const QJsonObject &reply);

// Index of the first point within 5 px of pos (bounds included), or -1.
int hitIndex(int count, const std::function<QPointF(int)> &position, const QPoint &pos);
// Top-left of a pop-up of size w x h whose bottom edge stands 10 px above the
// point; at the top edge it moves beside the point, to its left.
QPoint popupPlace(int x0, int y0, int w, int h, bool clampLeft);
// Top-left of the weekly pop-up: centred on the pointer, 20 px above the bar,
// kept inside the view.
QPoint weeklyPopupPlace(int pointerX, qreal barTopY, int w, int h, int viewWidth);

// Duration text of a run: "2 h 5 m", "45 m", "2 h ".
QString durationText(double minutes);
// The numbered lines of the runs of set marks (msecs not 0); runs shorter than
// a minute take no line.
QStringList durationLines(const QList<QDateTime> &marks);
// The insulin rows of one reading; number is the running number, advanced.
QList<QJsonObject> insulinRows(const QJsonObject &reading, int &number);

} // namespace GraphRules
