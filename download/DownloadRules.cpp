/*
 * Sorts downloaded readings into pet slots, interprets upload replies and makes test readings, in
 * functions that keep no state between calls. sortReadings sends each reading through breedCode,
 * hasList and isCatCode to find its slot. readUploadReply believes a reply's reading-by-reading
 * account only where its counts and its refusals agree. generateReadings takes its randomness from
 * the caller's draw, so the order of the draws decides the result.
 */
#include "DownloadRules.h"

#include "app/Settings.h"

#include <cmath>

namespace DownloadRules {

int breedCode(const QJsonObject &reading)
{
    bool ok = false;
    // Only a JSON string counts: toString gives an empty text for a JSON number, so a numeric 11
    // ends as 0, which has no list.
    const int code = reading.value(QStringLiteral("breed")).toString().toInt(&ok, 10);
    return ok ? code : 0;
}

bool hasList(int code)
{
    return (code >= 11 && code <= 14) || (code >= 21 && code <= 24);
}

bool isCatCode(int code)
{
    // Tells the two families apart only for codes that hasList accepts; 30 would pass here too.
    return code > 20;
}

int timeColumnWidth(
    const QFontMetrics &metrics, const QString &format, const QLocale &locale, int formWidth, int margin)
{
    // Tries all 1440 minutes, as digits and day-period words differ in width. With a widest text
    // of 90, a margin of 4 and a form width of 80, the column becomes 90 + 8 + 2 = 100.
    int widest = 0;
    for (int hour = 0; hour < 24; ++hour) {
        for (int minute = 0; minute < 60; ++minute)
            widest = qMax(widest, metrics.horizontalAdvance(locale.toString(QTime(hour, minute), format)));
    }
    // One pixel each side, as a label draws its text within its margins.
    return qMax(formWidth, widest + 2 * margin + 2);
}

SortedReadings sortReadings(const QJsonArray &downloadList)
{
    SortedReadings sorted;
    // All slots exist from the start, empty ones included, so the index below is valid.
    for (int j = 0; j < SlotsPerSpecies; ++j) {
        sorted.dog.append(QJsonArray());
        sorted.cat.append(QJsonArray());
    }
    for (int i = 1; i < downloadList.size(); ++i) {
        // An entry that is no object becomes an empty one, gets code 0 and is counted as
        // unassigned.
        const QJsonObject reading = downloadList.at(i).toObject();
        const int code = breedCode(reading);
        if (!hasList(code)) {
            ++sorted.unassigned;
            continue;
        }
        QList<QJsonArray> &family = isCatCode(code) ? sorted.cat : sorted.dog;
        // Code 23 goes to cat index 23 % 10 - 1 = 2; hasList has already limited the index to 0 to
        // 3.
        family[code % 10 - 1].append(reading);
        ++sorted.assigned;
    }
    return sorted;
}

namespace {

int countOf(const QJsonObject &upload, const char *key)
{
    // Counts are expected as text; a missing or unreadable one becomes 0.
    return upload.value(QLatin1String(key)).toString().toInt();
}

} // namespace

UploadOutcome readUploadReply(const QJsonObject *reply)
{
    UploadOutcome outcome;
    if (!reply)
        return outcome;
    const QJsonValue returned = reply->value(QStringLiteral("return"));
    if (!returned.isObject())
        return outcome;
    const QJsonObject upload = reply->value(QStringLiteral("upload")).toObject();
    outcome.received = countOf(upload, "received");
    outcome.added = countOf(upload, "added");
    outcome.duplicates = countOf(upload, "duplicates");
    outcome.rejected = countOf(upload, "rejected");
    const QJsonValue listed = upload.value(QStringLiteral("rejections"));
    // The object must be there even when nothing was refused; without it the reply does not
    // account for its readings.
    bool readable = listed.isObject();
    const QJsonObject rejections = listed.toObject();
    for (auto it = rejections.begin(); it != rejections.end() && readable; ++it) {
        bool ok = false;
        const int index = it.key().toInt(&ok, 10);
        readable = ok && index >= 0 && index < outcome.received && it.value().isString();
        if (readable)
            outcome.rejections.insert(index, it.value().toString());
    }
    // Received 5 fits added 3, duplicates 1 and rejected 1 with one listed refusal. Comparing the
    // sizes also catches keys such as "1" and "01", which fall on the same index.
    outcome.perReading = readable && outcome.rejections.size() == outcome.rejected
        && outcome.added + outcome.duplicates + outcome.rejected == outcome.received;
    // A partly read list must not be taken for the full set of refusals.
    if (!outcome.perReading)
        outcome.rejections.clear();

    const QJsonValue code = returned.toObject().value(QStringLiteral("code"));
    // A missing code counts as success like an empty one; a code that is not a string does not.
    outcome.stored = code.isUndefined() || (code.isString() && code.toString().isEmpty());
    return outcome;
}

qint64 timeDiffMsecs(const QDateTime &meterTime, const QDateTime &sentTime)
{
    // Positive when the meter is ahead: 12:00:05 against a sent 12:00:00 gives 5000.
    return sentTime.msecsTo(meterTime);
}

qint64 generatedTimeOfDay(double f, int i, int perDay)
{
    constexpr qint64 day = 86400000;
    // perDay must not be 0. With perDay 4, i 1 and f 0.5, t is 21600000, ms becomes 108000000 and
    // wraps to 21600000, six o'clock.
    const qint64 t = (day / perDay) * i;
    qint64 ms = qint64(f * double(t) * 10);
    // Reading 0 has t = 0, so its time is drawn from the whole day instead. An f of 0.125 gives
    // 03:00, which the step below turns into 12:00; four times a value under six hours still stays
    // within the day.
    if (ms == 0)
        ms = qint64(f * double(day));
    ms %= day;
    // Few readings are taken before six in the morning.
    if (ms < 21600000)
        ms *= 4;
    return ms;
}

float mmolCutToOneDecimal(float mgdl)
{
    const float mmol = mgdl / 18.016f;
    // 100 mg/dL is about 5.55 and gives 5.5, where rounding would give 5.6.
    return float(std::floor(mmol * 10.0f) / 10.0f);
}

QJsonArray generateReadings(
    int days, int perDay, bool mmol, const QString &petIdx, const QDate &today, const std::function<quint32()> &draw)
{
    QJsonArray readings;
    for (int d = 0; d > -days; --d) {
        for (int i = 0; i < perDay; ++i) {
            // The remainder is at most 32767, so f stays below 1.
            const double f = double(draw() % 32768) / 32768.0;
            const qint64 ms = generatedTimeOfDay(f, i, perDay);
            QDateTime when(today.addDays(d), QTime(0, 0), Qt::LocalTime);
            when.setTime(QTime::fromMSecsSinceStartOfDay(int(ms)));

            QJsonObject reading;
            reading.insert(QStringLiteral("pet_idx"), petIdx);
            reading.insert(QStringLiteral("dDate"), QString::number(when.toMSecsSinceEpoch()));
            reading.insert(QStringLiteral("time"), Settings::toIsoDateTimeString(when));
            reading.insert(QStringLiteral("manual"), QStringLiteral("Y"));
            reading.insert(QStringLiteral("flag_cs"), QStringLiteral("0"));
            reading.insert(QStringLiteral("flag_meal"), QStringLiteral("0"));
            reading.insert(QStringLiteral("flag_hilo"), QStringLiteral("0"));
            reading.insert(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));

            // Ranges from 50 to 250 mg/dL.
            float value = float(draw() % 201 + 50);
            if (draw() % 3 == 1)
                reading.insert(QStringLiteral("flag_meal"), QStringLiteral("af"));
            // Half dog, half cat.
            const int tens = draw() % 2 == 0 ? 10 : 20;
            // Gives 11 to 14 or 21 to 24, exactly the codes hasList accepts.
            reading.insert(QStringLiteral("breed"), QString::number(tens + int(draw() % 4) + 1));
            if (mmol) {
                reading.insert(QStringLiteral("glucose_unit"), QStringLiteral("mmol/L"));
                value = mmolCutToOneDecimal(value);
            }
            // Six significant digits hide the float's error: 5.9 is written as "5.9".
            reading.insert(QStringLiteral("glucose_data"), QString::number(double(value), 'g', 6));
            readings.prepend(reading);
        }
    }
    return readings;
}

} // namespace DownloadRules
