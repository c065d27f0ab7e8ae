/*
 * Turns readings and agent replies into the numbers, texts and positions the graphs draw, as free
 * functions that keep nothing between calls. The agent sends its figures and counts as JSON texts,
 * so they are read as strings first and then converted. Date axes get their tick count and their
 * day lines from the same interval rule, which keeps both equally dense. Hit testing and pop-up
 * placement work on pixel positions handed in by the caller, and the list builders turn marks and
 * insulin texts into rows.
 */
#include "GraphRules.h"

#include "app/DayBounds.h"
#include "app/ReadingTime.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace GraphRules {

double number(const QJsonObject &object, const char *key)
{
    // toString() gives an empty text for a value stored as a real JSON number, so such a value
    // reads as 0 too.
    return object.value(QLatin1String(key)).toString().toDouble();
}

QDateTime readingDateTime(const QJsonObject &reading)
{
    return ReadingTime::recorded(
        reading.value(QLatin1String("time")).toString(), reading.value(QLatin1String("dDate")).toString());
}

qint64 readingTime(const QJsonObject &reading)
{
    return ReadingTime::axisMsecs(readingDateTime(reading));
}

int timeSlotIndex(const QString &code)
{
    static const char *const codes[] = { "bb", "bl", "bd", "nt", "sl" };
    for (int i = 0; i < 5; ++i) {
        if (code == QLatin1String(codes[i]))
            return i;
    }
    return -1;
}

QString labelFormat(const QString &unit)
{
    return unit == QLatin1String("mg/dL") ? QStringLiteral("%.0lf") : QStringLiteral("%.1lf");
}

// Intervals the width takes: one per 160 px of a page, one per 130 px on screen.
static int intervalsFor(int fixedWidth, int width)
{
    // Rounded up: 650 px on screen give 5 intervals. A width of 0 gives none, which both callers
    // handle apart.
    return fixedWidth > 0 ? int(std::ceil(float(fixedWidth) / 160.0f)) : int(std::ceil(float(width) / 130.0f));
}

int tickCount(qint64 days, int fixedWidth, int width)
{
    const int f = intervalsFor(fixedWidth, width);
    if (days <= 0)
        return 2;
    if (days <= 4)
        return int(days) + 1;
    if (f == 0)
        return -1;
    // 30 days on 650 px give 5 intervals and 6 ticks; 6 days on 1300 px would take 10 intervals
    // but get 7 ticks, one per day boundary.
    return f > days ? int(days) + 1 : f + 1;
}

QList<DayLine> dayLines(qint64 start, qint64 end, int fixedWidth, int width)
{
    QList<DayLine> lines;
    if (end < start)
        return lines;
    const QDate first = QDateTime::fromMSecsSinceEpoch(start).date();
    const QDate last = QDateTime::fromMSecsSinceEpoch(end).date();
    const qint64 days = first.daysTo(last) + 1;
    const int intervals = intervalsFor(fixedWidth, width);
    // Rounded up, so 31 days over 5 intervals step by 7. With no intervals the step is the whole
    // span, which leaves one line at most.
    const qint64 step = intervals > 0 ? std::max<qint64>(1, (days + intervals - 1) / intervals) : days;
    QDate day = first;
    // A start in the middle of a day lies after that day's beginning, so the first line belongs to
    // the next day.
    if (DayBounds::dayStartMsecs(day) < start)
        day = day.addDays(1);
    for (; day <= last; day = day.addDays(step)) {
        const qint64 at = DayBounds::dayStartMsecs(day);
        if (at > end)
            break;
        lines << DayLine { at, day };
    }
    return lines;
}

Band bandOf(double value, double begin, double end)
{
    // Both limits count as inside: with a band of 80 to 180, the values 80 and 180 are In.
    if (value < begin)
        return Band::Below;
    if (value > end)
        return Band::Above;
    return Band::In;
}

QString readingValueText(const QJsonObject &reading, double value)
{
    const QString mark = reading.value(QLatin1String("flag_hilo")).toString();
    if (mark == QLatin1String("Hi") || mark == QLatin1String("Lo"))
        return mark;
    return QString::number(value, 'g', 6);
}

QString trendPopupColor(double value, double begin, double end)
{
    return bandColor(bandOf(value, begin, end));
}

QString bandColor(Band band)
{
    switch (band) {
    case Band::Below:
        return QStringLiteral("#0998d6");
    case Band::Above:
        return QStringLiteral("#e74620");
    case Band::In:
        break;
    }
    return QStringLiteral("#6a7d49");
}

Range glucoseRange(bool hasReadings, double begin, double end, double minGlucose, double maxGlucose)
{
    if (!hasReadings)
        return { begin, end };
    // A band of 80 to 180 with extremes 60 and 300 gives an axis from 30 to 330.
    return { qMin(begin, minGlucose) * 0.5, qMax(end, maxGlucose) * 1.1 };
}

Range weeklyRange(bool hasWeeklyData, double maxGlucose, double endPropose)
{
    const double top = maxGlucose > endPropose ? maxGlucose : endPropose;
    return hasWeeklyData ? Range { 0, top * 1.1 } : Range { 0, endPropose };
}

double hourOfDay(const QDateTime &time)
{
    // An invalid time answers -1 for both hour and minute, which would put the point left of the
    // axis.
    if (!time.isValid())
        return 0;
    return time.time().hour() + time.time().minute() / 60.0;
}

QList<QPointF> hourlyPoints(const QJsonObject &averages)
{
    QList<QPointF> points;
    for (int h = 0; h < 24; ++h) {
        // An hour without a text gets no point, while a text of "0" does, so gaps are not drawn as
        // zero.
        const QString text = averages.value(QStringLiteral("avg%1").arg(h)).toString();
        if (!text.isEmpty())
            points << QPointF(h, text.toDouble());
    }
    return points;
}

QJsonObject dayEntry(const QJsonObject &reply, const QString &isoDate)
{
    const int count = reply.value(QLatin1String("day")).toObject().value(QLatin1String("count")).toString().toInt();
    for (int j = 0; j < count; ++j) {
        const QJsonObject day = reply.value(QStringLiteral("day%1").arg(j)).toObject();
        if (day.value(QLatin1String("date")).toString() == isoDate)
            return day;
    }
    return QJsonObject();
}

QStringList dayDates(const QJsonObject &reply)
{
    QStringList dates;
    const int count = reply.value(QLatin1String("day")).toObject().value(QLatin1String("count")).toString().toInt();
    for (int j = 0; j < count; ++j)
        dates << reply.value(QStringLiteral("day%1").arg(j)).toObject().value(QLatin1String("date")).toString();
    return dates;
}

static QDate periodEnd(const QJsonObject &period, const char *isoKey, const char *msecsKey)
{
    return ReadingTime::recorded(
        period.value(QLatin1String(isoKey)).toString(), period.value(QLatin1String(msecsKey)).toString())
        .date();
}

QPair<QDate, QDate> replyPeriod(const QJsonObject &reply)
{
    const QJsonObject period = reply.value(QLatin1String("period")).toObject();
    if (period.value(QLatin1String("from_time")).toString().isEmpty())
        return { QDate::currentDate(), QDate::currentDate() };
    return { periodEnd(period, "from_time", "from_dDate"), periodEnd(period, "to_time", "to_dDate") };
}

int hitIndex(int count, const std::function<QPointF(int)> &position, const QPoint &pos)
{
    for (int i = 0; i < count; ++i) {
        const QPointF p = position(i);
        // Where the boxes of several points overlap, the lowest index wins.
        if (p.x() >= pos.x() - 5 && p.x() <= pos.x() + 5 && p.y() >= pos.y() - 5 && p.y() <= pos.y() + 5)
            return i;
    }
    return -1;
}

QPoint popupPlace(int x0, int y0, int w, int h, bool clampLeft)
{
    int top = y0 - h - 10;
    int left = x0 - w / 2;
    // For a height of 60, a point at y 200 gives top 130. A point at y 40 would give -30, so the
    // pop-up goes to the top edge and ends 2 px left of the point instead of covering it.
    if (top < 0) {
        top = 0;
        left = x0 - w - 2;
    }
    if (clampLeft && left < 0)
        left = 0;
    return { left, top };
}

QPoint weeklyPopupPlace(int pointerX, qreal barTopY, int w, int h, int viewWidth)
{
    const int half = w / 2;
    int x;
    // In a view 600 wide, a pop-up 100 wide with the pointer at 580 would end at 630, so it starts
    // at 500.
    if (pointerX + half > viewWidth)
        x = viewWidth - w;
    else
        x = qMax(0, pointerX - half);
    const int y = qMax(0, int(barTopY - h - 20));
    return { x, y };
}

QString durationText(double minutes)
{
    if (minutes <= 0)
        return QString();
    const int h = int(minutes / 60);
    // 125 minutes give 2 and 5. A part that comes to 0 is left out, so half a minute yields an
    // empty text.
    const int m = int(minutes - h * 60);
    QString text;
    if (h > 0)
        text += QString::number(h) + QStringLiteral(" h ");
    if (m > 0)
        text += QString::number(m) + QStringLiteral(" m");
    return text;
}

QStringList durationLines(const QList<QDateTime> &marks)
{
    QStringList lines;
    int i = 0;
    while (i < marks.size()) {
        // A mark at the epoch is an unset one and separates two runs.
        if (marks.at(i).toMSecsSinceEpoch() == 0) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < marks.size() && marks.at(last + 1).toMSecsSinceEpoch() != 0)
            ++last;
        const qint64 minutes = marks.at(i).secsTo(marks.at(last)) / 60;
        // A lone mark spans 0 minutes and is dropped. Numbering follows the lines written, so
        // 10:00, 10:45, unset, 11:00, unset, 12:00, 14:05 gives Section 1 with 45 m and Section 2
        // with 2 h 5 m.
        if (minutes > 0)
            lines << QStringLiteral("Section %1 : %2").arg(lines.size() + 1).arg(durationText(double(minutes)));
        i = last + 1;
    }
    return lines;
}

QList<QJsonObject> insulinRows(const QJsonObject &reading, int &number)
{
    QList<QJsonObject> rows;
    const QStringList types = reading.value(QLatin1String("insulin_type")).toString().split(QLatin1Char('|'));
    const QStringList amounts = reading.value(QLatin1String("insulin_amount")).toString().split(QLatin1Char('|'));
    for (int j = 0; j < types.size(); ++j) {
        // Skipped entries still advance j, which keeps types and amounts paired: "A||B" with
        // "2||3" gives A 2 and B 3. An empty type text splits into one empty entry and so gives no
        // row.
        if (types.at(j).isEmpty())
            continue;
        QJsonObject row = reading;
        row.insert(QStringLiteral("c_index"), QString::number(number));
        row.insert(QStringLiteral("c_insulin_type"), types.at(j));
        row.insert(QStringLiteral("c_insulin_amount"), j < amounts.size() ? amounts.at(j) : QStringLiteral("0"));
        rows << row;
        ++number;
    }
    return rows;
}

} // namespace GraphRules
