#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class QObject;

// One reading as the agent sends it in a data reply: always the nineteen keys
// below, each as text (a key the reply lacks, or sends as a non-string, is
// empty text).
class GlucoseReading {
public:
    static const QStringList &keys();

    static GlucoseReading fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    QString value(const QString &key) const { return m_values.value(key); }
    void setValue(const QString &key, const QString &text);
    // The value in mg/dL, as the limits are compared (see readingMgdl).
    double mgdl() const;

private:
    QMap<QString, QString> m_values;
    QString m_mgdl;
};

// Values are compared with the pet's limits and targets in mg/dL, as the
// agent counts them, whatever unit is shown: a data reply carries each
// reading's value ("glucose_mgdl") and each target ("<key>_mgdl") in mg/dL
// beside the texts in the unit asked for. A reply without them is compared
// in its own unit.
double readingMgdl(const QJsonObject &reading);
double targetMgdl(const QJsonObject &health, const QString &key);

// The five daily slot codes in the order of the grid's columns 1 to 5.
namespace TimeSlot {
const QStringList &codes();
// 1 to 5 for "bb", "bl", "bd", "nt", "sl"; 0 for anything else.
int column(const QString &code);
// The code of column 1 to 5; empty for any other column.
QString code(int column);
// The test-schedule key of column 1 to 5.
QString scheduleKey(int column);
} // namespace TimeSlot

// The pet's low and high limits of a data reply's "health" block, in mg/dL.
struct HealthSummary {
    double hypoglycemia = 0;
    double hyperglycemia = 0;
    static HealthSummary fromReply(const QJsonObject &reply);
};

// The span of a data reply's "period" block as two dates; today twice when
// "from_time" is empty.
struct DataPeriod {
    QDate from;
    QDate to;
    static DataPeriod fromReply(const QJsonObject &reply);
};

// The period a view keeps for its loads: both days or neither (all data).
class KeptPeriod {
public:
    // Half a period is no period: it is kept as all data.
    void set(const QDate *from, const QDate *to);
    const QDate *from() const { return m_from ? &*m_from : nullptr; }
    const QDate *to() const { return m_to ? &*m_to : nullptr; }
    bool isAll() const { return !m_from; }

private:
    std::optional<QDate> m_from;
    std::optional<QDate> m_to;
};

// A value of a reply object as text: empty for a missing key, a null or a
// value that is not a string.
QString replyText(const QJsonObject &object, const QString &key);

// The parameter object of "getLogbook1" and "getLogbook2". A period is given
// as both dates or neither (all readings).
QJsonObject buildReadingQuery(const QString &petIdx, const QDate *from, const QDate *to);
// The whole command envelope for one of those commands.
QJsonObject buildReadingCommand(const QString &cmd, const QString &petIdx, const QDate *from, const QDate *to);

// The date and time of a reading: its "time" as written there, or the local
// time of "dDate" when "time" is not a valid date-time.
QDateTime readingDateTime(const GlucoseReading &reading);
QDate readingDate(const GlucoseReading &reading);

// The style-sheet colour of a reading's value against the pet's limits (mg/dL).
QString glucoseColor(const GlucoseReading &reading, double hypoglycemia, double hyperglycemia);

// Posts "NOTI_CALENDER_CHANGED" (direct, two QDate) with the reply's period.
void announceDataPeriod(QObject *sender, const QJsonObject &reply);
// The same post with the two dates given.
void announceDates(QObject *sender, const QDate &from, const QDate &to);
