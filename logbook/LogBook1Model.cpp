/*
 * Turns reading replies into a list of days, each mapping a time-slot code to its readings, and
 * serves them by day, sub-row and column. getLogbook1 builds its command from petIdx and period,
 * so both must be set before the call. The loader hands the reply to finished_getTrendgraph, which
 * rebuilds or clears the days, compares the layout with the previous one and only then emits
 * dataLoaded.
 */
#include "LogBook1Model.h"

#include "LatestReplyLoader.h"
#include "app/PopupHandler.h"
#include "app/RecordReply.h"
#include "app/Settings.h"
#include "app/VetData.h"

#include <QDebug>

LogBook1Model::LogBook1Model(QObject *parent)
    : QObject(parent)
    , petIdx(VetData::instance()->currentPetIdx())
    , m_loader(new LatestReplyLoader([this](QJsonObject *reply) { finished_getTrendgraph(reply); }, this))
{
    connect(m_loader, &LatestReplyLoader::newestNotAnsweredInTime, this, &LogBook1Model::notAnsweredInTime);
}

LogBook1Model::~LogBook1Model() = default;

void LogBook1Model::getLogbook1(QObject *receiver, const char *slot)
{
    m_loader->send(
        buildReadingCommand(QStringLiteral("getLogbook1"), petIdx, period.from(), period.to()), receiver, slot);
}

void LogBook1Model::finished_getTrendgraph(QJsonObject *result)
{
    PopupHandler::instance()->checkReply(result, QString());
    // Has to be taken before the days are rebuilt or cleared, as the old layout is gone
    // afterwards.
    const QStringList before = layoutSignature();
    m_loaded = RecordReply::loaded(result);
    if (m_loaded)
        setLogbookDataFormDb(*result);
    else
        m_days.clear();
    m_sameLayout = m_loaded && layoutSignature() == before;
    emit dataLoaded();
}

void LogBook1Model::setLogbookDataFormDb(QJsonObject reply)
{
    m_days.clear();
    m_dateFormat = Settings::instance()->getDateFormat();
    const HealthSummary health = HealthSummary::fromReply(reply);
    hypoglycemia = health.hypoglycemia;
    hyperglycemia = health.hyperglycemia;

    const int count = replyText(reply.value(QStringLiteral("glucose")).toObject(), QStringLiteral("count")).toInt();
    if (count != 0) {
        QDate previous;
        // The count only decides whether to read at all; the loop itself ends at the first missing
        // or empty "glucoseN".
        for (int i = 0;; ++i) {
            const QJsonObject object = reply.value(QStringLiteral("glucose%1").arg(i)).toObject();
            if (object.isEmpty())
                break;
            const GlucoseReading reading = GlucoseReading::fromJson(object);
            const QDate date = readingDate(reading);
            // Compares with the preceding reading only, so readings of one date must be adjacent:
            // dates 5, 5, 4 give two days. The isEmpty check opens the first day even when that
            // reading's date is null and so equals previous.
            if (m_days.isEmpty() || date != previous)
                m_days.append(Day());
            m_days.last()[reading.value(QStringLiteral("time_slot"))].prepend(reading);
            previous = date;
        }
    }

    if (period.isAll()) {
        if (count != 0)
            announceDataPeriod(this, reply);
        else
            announceDates(this, QDate::currentDate(), QDate::currentDate());
    }
    emit parseComplete();
}

// One reading in one slot and three in another give 3; a day out of range gives 0.
int LogBook1Model::subRowCount(int day) const
{
    int most = 0;
    const Day entry = m_days.value(day);
    for (auto it = entry.cbegin(); it != entry.cend(); ++it)
        most = qMax(most, it->size());
    return most;
}

QString LogBook1Model::dayCaption(int day) const
{
    const Day entry = m_days.value(day);
    for (auto it = entry.cbegin(); it != entry.cend(); ++it) {
        if (!it->isEmpty())
            return readingDateTime(it->first()).toString(m_dateFormat);
    }
    return QString();
}

QJsonObject LogBook1Model::readingAt(int day, int subRow, int column) const
{
    const QString code = TimeSlot::code(column);
    if (code.isEmpty())
        return GlucoseReading().toJson();
    const QList<GlucoseReading> readings = m_days.value(day).value(code);
    return readings.value(subRow).toJson();
}

// Gives one text per day, such as "2:14,15" for two sub-rows holding readings 14 and 15. Sorting
// the idx values keeps their order within the day from counting as a change.
QStringList LogBook1Model::layoutSignature() const
{
    QStringList signature;
    for (int d = 0; d < m_days.size(); ++d) {
        QStringList idxs;
        for (const QList<GlucoseReading> &slot : m_days.at(d)) {
            for (const GlucoseReading &r : slot)
                idxs << r.value(QStringLiteral("idx"));
        }
        idxs.sort();
        signature << QString::number(subRowCount(d)) + QLatin1Char(':') + idxs.join(QLatin1Char(','));
    }
    return signature;
}
