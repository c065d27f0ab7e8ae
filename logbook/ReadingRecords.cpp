/*
 * Turns the agent's data replies into readings, limits and dates, and builds the commands that ask
 * for those replies. Reply fields are read as text through replyText and become numbers only when
 * a value is compared with a limit. What is compared is the mg/dL text where the reply has one,
 * while the text in the chosen unit is what gets shown. Nothing here remembers an earlier reply,
 * so the functions can be called in any order.
 */
#include "ReadingRecords.h"

#include "app/DayBounds.h"
#include "app/NotificationCenter.h"
#include "app/ReadingTime.h"
#include "app/Settings.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonValue>

namespace {

const QString lowColor = QStringLiteral("rgb(0, 120, 234)");
const QString highColor = QStringLiteral("rgb(236, 0, 0)");
const QString ketoneColor = QStringLiteral("rgb(220,0,250)");
const QString normalColor = QStringLiteral("#6d3557");

QDate dateOf(const QString &isoText, const QString &msecsText)
{
    return ReadingTime::recorded(isoText, msecsText).date();
}

} // namespace

const QStringList &GlucoseReading::keys()
{
    // Built on the first call and shared afterwards. The list decides what a reading holds:
    // fromJson fills these keys, toJson writes them, and setValue ignores a key that is not among
    // them.
    static const QStringList all { QStringLiteral("idx"), QStringLiteral("dDate"), QStringLiteral("time"),
        QStringLiteral("glucose_data"), QStringLiteral("manual"), QStringLiteral("week_of_day"), QStringLiteral("memo"),
        QStringLiteral("exercise"), QStringLiteral("meal"), QStringLiteral("insulin_type"),
        QStringLiteral("insulin_amount"), QStringLiteral("time_slot"), QStringLiteral("workday"),
        QStringLiteral("flag_cs"), QStringLiteral("flag_meal"), QStringLiteral("flag_hilo"),
        QStringLiteral("flag_fasting"), QStringLiteral("flag_nomark"), QStringLiteral("flag_ketone") };
    return all;
}

GlucoseReading GlucoseReading::fromJson(const QJsonObject &object)
{
    GlucoseReading reading;
    for (const QString &key : keys())
        reading.m_values.insert(key, replyText(object, key));
    // Kept beside the map, not in it, so toJson does not write it. A reading rebuilt from that
    // JSON has no mg/dL text, and mgdl() then falls back to "glucose_data".
    reading.m_mgdl = replyText(object, QStringLiteral("glucose_mgdl"));
    return reading;
}

// The value in mg/dL when the reply gave one, else the shown one.
static double mgdlOr(const QString &mgdl, const QString &shown)
{
    // With "99" in mg/dL and "5.5" shown the result is 99; without the mg/dL text it is 5.5. Text
    // that is no number, such as "Lo" or an empty string, converts to 0.
    return (mgdl.isEmpty() ? shown : mgdl).toDouble();
}

double GlucoseReading::mgdl() const
{
    return mgdlOr(m_mgdl, value(QStringLiteral("glucose_data")));
}

double readingMgdl(const QJsonObject &reading)
{
    return mgdlOr(
        replyText(reading, QStringLiteral("glucose_mgdl")), replyText(reading, QStringLiteral("glucose_data")));
}

double targetMgdl(const QJsonObject &health, const QString &key)
{
    // For the key "hypoglycemia" this looks for "hypoglycemia_mgdl" first, then for "hypoglycemia"
    // itself.
    return mgdlOr(replyText(health, key + QStringLiteral("_mgdl")), replyText(health, key));
}

QJsonObject GlucoseReading::toJson() const
{
    QJsonObject object;
    for (const QString &key : keys())
        object.insert(key, m_values.value(key));
    return object;
}

void GlucoseReading::setValue(const QString &key, const QString &text)
{
    if (keys().contains(key))
        m_values.insert(key, text);
}

const QStringList &TimeSlot::codes()
{
    static const QStringList all { QStringLiteral("bb"), QStringLiteral("bl"), QStringLiteral("bd"),
        QStringLiteral("nt"), QStringLiteral("sl") };
    return all;
}

int TimeSlot::column(const QString &code)
{
    // indexOf gives -1 for an unknown code, which the added 1 turns into 0; "bd" at index 2 gives
    // column 3.
    return codes().indexOf(code) + 1;
}

QString TimeSlot::code(int column)
{
    // The range is tested first because at() must not be called with an index outside the list.
    // Column 4 reads index 3, "nt".
    return column >= 1 && column <= 5 ? codes().at(column - 1) : QString();
}

QString TimeSlot::scheduleKey(int column)
{
    // Must stay in the order of codes(), since both are indexed by column - 1: column 4 is "nt"
    // there and "night_work" here.
    static const char *const keys[]
        = { "before_breakfast_work", "before_lunch_work", "before_dinner_work", "night_work", "sleep_work" };
    return column >= 1 && column <= 5 ? QLatin1String(keys[column - 1]) : QString();
}

HealthSummary HealthSummary::fromReply(const QJsonObject &reply)
{
    // A missing "health" block reads as an empty object, which makes both limits 0.
    const QJsonObject health = reply.value(QStringLiteral("health")).toObject();
    HealthSummary summary;
    summary.hypoglycemia = targetMgdl(health, QStringLiteral("hypoglycemia"));
    summary.hyperglycemia = targetMgdl(health, QStringLiteral("hyperglycemia"));
    return summary;
}

DataPeriod DataPeriod::fromReply(const QJsonObject &reply)
{
    const QJsonObject period = reply.value(QStringLiteral("period")).toObject();
    DataPeriod span;
    const QString fromTime = replyText(period, QStringLiteral("from_time"));
    // Only "from_time" decides whether there is a period. Neither date is checked for validity
    // below; ReadingSpanQuery tests both before it passes them on.
    if (fromTime.isEmpty()) {
        span.from = span.to = QDate::currentDate();
        return span;
    }
    span.from = dateOf(fromTime, replyText(period, QStringLiteral("from_dDate")));
    span.to = dateOf(replyText(period, QStringLiteral("to_time")), replyText(period, QStringLiteral("to_dDate")));
    return span;
}

void KeptPeriod::set(const QDate *from, const QDate *to)
{
    // Clearing both first means that half a period leaves nothing behind, so the two are set or
    // empty together and isAll() needs to test only one. The dates are copied, so the caller's may
    // go away afterwards, but the pointers must not come from this object's own from() and to(),
    // whose values end here.
    m_from.reset();
    m_to.reset();
    if (from && to) {
        m_from = *from;
        m_to = *to;
    }
}

QString replyText(const QJsonObject &object, const QString &key)
{
    // toString() does not convert: a JSON number 120 gives empty text, not "120".
    return object.value(key).toString();
}

QJsonObject buildReadingQuery(const QString &petIdx, const QDate *from, const QDate *to)
{
    QJsonObject query;
    query.insert(QStringLiteral("pet_idx"), petIdx);
    // Half a period is no query; it asks for all readings like no period.
    if (from && to)
        DayBounds::insertPeriod(query, *from, *to);
    else
        query.insert(QStringLiteral("days"), QStringLiteral("-1"));
    query.insert(QStringLiteral("order"), QStringLiteral("des"));
    // Read at each call, so a changed unit applies from the next request on.
    query.insert(QStringLiteral("glucose_unit"), Settings::instance()->getGlucoseUnit());
    return query;
}

QJsonObject buildReadingCommand(const QString &cmd, const QString &petIdx, const QDate *from, const QDate *to)
{
    return QJsonObject { { QStringLiteral("ver"), QStringLiteral("1.0") }, { QStringLiteral("cmd"), cmd },
        { QStringLiteral("data"), QJsonArray { buildReadingQuery(petIdx, from, to) } } };
}

QDateTime readingDateTime(const GlucoseReading &reading)
{
    return ReadingTime::recorded(reading.value(QStringLiteral("time")), reading.value(QStringLiteral("dDate")));
}

QDate readingDate(const GlucoseReading &reading)
{
    return readingDateTime(reading).date();
}

QString glucoseColor(const GlucoseReading &reading, double hypoglycemia, double hyperglycemia)
{
    const QString value = reading.value(QStringLiteral("glucose_data"));
    if (value == QLatin1String("Lo"))
        return lowColor;
    if (value == QLatin1String("Hi"))
        return highColor;
    // The ketone mark wins over the limits, but not over "Lo" and "Hi" above.
    if (reading.value(QStringLiteral("flag_ketone")) == QLatin1String("kt"))
        return ketoneColor;
    // Both limits belong to the coloured side: with limits of 70 and 180, 70 is low, 180 is high
    // and 120 is normal.
    const double number = reading.mgdl();
    if (number <= hypoglycemia)
        return lowColor;
    if (number >= hyperglycemia)
        return highColor;
    return normalColor;
}

void announceDataPeriod(QObject *sender, const QJsonObject &reply)
{
    qDebug() << "period" << reply.value(QStringLiteral("period")).toObject();
    const DataPeriod span = DataPeriod::fromReply(reply);
    announceDates(sender, span.from, span.to);
}

void announceDates(QObject *sender, const QDate &from, const QDate &to)
{
    NotificationCenter::postNotification(
        sender, QStringLiteral("NOTI_CALENDER_CHANGED"), Qt::DirectConnection, Q_ARG(QDate, from), Q_ARG(QDate, to));
}
