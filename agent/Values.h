#pragma once

#include <QString>
#include <QtGlobal>
#include <string>

namespace agent {

// mmol/L = mg/dL / this factor.
constexpr double kMmolFactor = 18.016;
// The meter's measuring range; readings beyond it are shown as Lo and Hi.
constexpr double kLoMgdl = 10.0;
constexpr double kHiMgdl = 600.0;
// Above this a value labelled mmol/L can only be meant as mg/dL.
constexpr double kMmolMax = 33.3;

enum class Unit { MgDl, MmolL };

// "mg/dL" or empty gives mg/dL, "mmol/L" mmol/L; anything else is refused.
bool parseUnit(const QString &text, Unit *unit);
const char *unitText(Unit unit);

// A glucose value (mg/dL) in the given unit: whole mg/dL, or mmol/L with one decimal.
std::string formatGlucose(double mgdl, Unit unit);
// A ketone reading as stored, without conversion.
std::string formatRaw(double value);
// A value sent in the given unit, in mg/dL. Conversions from mmol/L are rounded
// to whole mg/dL, which shows back as the same mmol/L text.
double toMgdl(double value, Unit unit);
// Strict decimal number (no exponent, no hex, no blanks); false when not one.
bool parseNumber(const QString &text, double *value);
// Positive decimal identifier without leading zeros.
bool parseId(const QString &text, qint64 *id);

// A date-time as written in a "time" text: its own wall clock, and its offset
// when it carries one.
struct WallTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;
    bool hasOffset = false;
    int offsetSeconds = 0;

    int secondsOfDay() const { return hour * 3600 + minute * 60 + second; }
    // "yyyy-MM-dd"
    QString dateText() const;
    // 0 Sunday … 6 Saturday.
    int weekday() const;
    // The instant; a text without offset is read as local time.
    qint64 msecsSinceEpoch() const;
};

// ISO 8601 "yyyy-MM-ddTHH:mm[:ss[.zzz]]" with an optional "Z" or "±HH:mm" offset.
bool parseIsoDateTime(const QString &text, WallTime *out);
// The instant as ISO 8601 local time with its offset ("Z" for zero).
QString isoLocal(qint64 msecs);
// The instant with the given offset, ISO 8601 ("Z" for zero).
QString isoWithOffset(qint64 msecs, int offsetSeconds);

// Appends a JSON string literal for UTF-8 text.
void appendJsonString(std::string &out, const char *text, int len);
inline void appendJsonString(std::string &out, const std::string &text)
{
    appendJsonString(out, text.data(), int(text.size()));
}

} // namespace agent
