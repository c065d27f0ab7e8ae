/*
 * Checks texts and turns them into units, numbers, ids and date-times, and writes such values back
 * as text for replies. The parsers return false for what they refuse and write their output only
 * on success, so a caller's value survives a refusal. Glucose is handled in mg/dL, and a unit
 * matters only where a value is read or written. WallTime carries a parsed wall clock until an
 * instant is needed; isoWithOffset() goes the other way. The functions share no changing state.
 */
#include "Values.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace agent {

bool parseUnit(const QString &text, Unit *unit)
{
    if (text.isEmpty() || text == QLatin1String("mg/dL")) {
        *unit = Unit::MgDl;
        return true;
    }
    if (text == QLatin1String("mmol/L")) {
        *unit = Unit::MmolL;
        return true;
    }
    return false;
}

const char *unitText(Unit unit)
{
    return unit == Unit::MmolL ? "mmol/L" : "mg/dL";
}

std::string formatGlucose(double mgdl, Unit unit)
{
    // Written for every reading of a reply: std::to_chars rounds exactly as
    // printf does but without its locale and format parsing.
    char buf[48];
    // 100 mg/dL is 5.55 mmol/L and gives "5.6". Whole mg/dL go through std::round first because
    // to_chars takes an exact half to the even digit: 100.5 gives "101", not "100".
    const auto r = unit == Unit::MmolL
        ? std::to_chars(buf, buf + sizeof buf, mgdl / kMmolFactor, std::chars_format::fixed, 1)
        : std::to_chars(buf, buf + sizeof buf, std::round(mgdl), std::chars_format::fixed, 0);
    // A number too long for the buffer gives an empty string.
    if (r.ec != std::errc())
        return std::string();
    return std::string(buf, size_t(r.ptr - buf));
}

std::string formatRaw(double value)
{
    char buf[48];
    // Ten significant digits hide binary noise: 0.30000000000000004 is written "0.3".
    std::snprintf(buf, sizeof buf, "%.10g", value);
    return buf;
}

double toMgdl(double value, Unit unit)
{
    // 5.6 mmol/L is 100.89, kept as 101, which formatGlucose() shows as 5.6 again. Rounding moves
    // a value by at most 0.5 mg/dL, about 0.028 mmol/L, too little to change a one-decimal text.
    return unit == Unit::MmolL ? std::round(value * kMmolFactor) : value;
}

bool parseNumber(const QString &text, double *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 32)
        return false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+'))
        ++i;
    int digits = 0, dots = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // Compared by code, not with isDigit(), which would let in digits of other scripts.
        if (c.unicode() >= '0' && c.unicode() <= '9')
            ++digits;
        else if (c == QLatin1Char('.'))
            ++dots;
        else
            return false;
    }
    if (digits == 0 || dots > 1)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool parseId(const QString &text, qint64 *id)
{
    // Eighteen digits stay below the qint64 limit of about 9.2e18, so the conversion can't
    // overflow. Refusing a leading zero refuses "0" too.
    if (text.isEmpty() || text.size() > 18 || text[0] == QLatin1Char('0'))
        return false;
    for (QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    *id = text.toLongLong();
    return true;
}

QString WallTime::dateText() const
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return QString::fromLatin1(buf);
}

int WallTime::weekday() const
{
    // Qt counts Monday 1 to Sunday 7, so the remainder turns only Sunday into 0.
    return QDate(year, month, day).dayOfWeek() % 7;
}

qint64 WallTime::msecsSinceEpoch() const
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    // The wall clock is read as if it were UTC, then the offset is taken off: 12:00 at +02:00
    // becomes 10:00 UTC.
    if (hasOffset)
        return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - qint64(offsetSeconds) * 1000;
    return QDateTime(date, time, Qt::LocalTime).toMSecsSinceEpoch();
}

namespace {

bool digitsAt(const QString &s, int pos, int count, int *value)
{
    // Checked before any character is read, so callers may pass a position at or past the end.
    if (pos + count > s.size())
        return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const ushort c = s[pos + i].unicode();
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

} // namespace

bool parseIsoDateTime(const QString &text, WallTime *out)
{
    const QString s = text.trimmed();
    WallTime w;
    // The order matters: the size test must come before the single characters are indexed, up to
    // s[13].
    if (!digitsAt(s, 0, 4, &w.year) || s.size() < 16 || s[4] != QLatin1Char('-') || !digitsAt(s, 5, 2, &w.month)
        || s[7] != QLatin1Char('-') || !digitsAt(s, 8, 2, &w.day)
        || (s[10] != QLatin1Char('T') && s[10] != QLatin1Char(' ')) || !digitsAt(s, 11, 2, &w.hour)
        || s[13] != QLatin1Char(':') || !digitsAt(s, 14, 2, &w.minute))
        return false;
    int pos = 16;
    if (pos < s.size() && s[pos] == QLatin1Char(':')) {
        if (!digitsAt(s, pos + 1, 2, &w.second))
            return false;
        pos += 3;
        if (pos < s.size() && (s[pos] == QLatin1Char('.') || s[pos] == QLatin1Char(','))) {
            int start = ++pos, frac = 0, n = 0;
            while (pos < s.size() && s[pos].isDigit()) {
                // Digits after the third are dropped, not rounded: ".1239" gives 123 ms.
                if (n < 3) {
                    frac = frac * 10 + s[pos].digitValue();
                    ++n;
                }
                ++pos;
            }
            if (pos == start)
                return false;
            // Fills up to milliseconds: ".5" leaves frac 5 and n 1, and two rounds make it 500.
            while (n++ < 3)
                frac *= 10;
            w.msec = frac;
        }
    }
    if (pos < s.size()) {
        const QChar c = s[pos];
        if (c == QLatin1Char('Z') && pos + 1 == s.size()) {
            w.hasOffset = true;
        } else if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
            int oh = 0, om = 0;
            if (!digitsAt(s, pos + 1, 2, &oh))
                return false;
            int next = pos + 3;
            if (next < s.size() && s[next] == QLatin1Char(':'))
                ++next;
            // Minutes may be left out, so "+02", "+0200" and "+02:00" mean the same; nothing may
            // follow them.
            if (next < s.size()) {
                if (!digitsAt(s, next, 2, &om) || next + 2 != s.size())
                    return false;
            }
            if (oh > 14 || om > 59)
                return false;
            w.hasOffset = true;
            // The sign covers hours and minutes together: "-03:30" is -12600 s, not -3 h plus 30
            // min.
            w.offsetSeconds = (oh * 3600 + om * 60) * (c == QLatin1Char('-') ? -1 : 1);
        } else {
            return false;
        }
    }
    // The digits alone would allow February 30 or hour 24. Second 60 is refused as well.
    if (!QDate::isValid(w.year, w.month, w.day) || w.hour > 23 || w.minute > 59 || w.second > 59)
        return false;
    *out = w;
    return true;
}

QString isoWithOffset(qint64 msecs, int offsetSeconds)
{
    // The instant is moved by the offset and written as UTC, so the digits show that offset's wall
    // clock: 0 with 3600 gives "1970-01-01T01:00:00+01:00". Milliseconds are left out.
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(msecs + qint64(offsetSeconds) * 1000, Qt::UTC);
    // Digits as JSON readers expect them: Qt writes the system locale's own
    // digits otherwise ("٢٠٢٤" under ar_EG).
    QString text = QLocale::c().toString(wall, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (offsetSeconds == 0)
        return text + QLatin1Char('Z');
    // Split without the sign, since division of a negative number would give negative parts:
    // -12600 becomes 3 and 30, "-03:30".
    const int a = std::abs(offsetSeconds);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", offsetSeconds < 0 ? '-' : '+', a / 3600, (a % 3600) / 60);
    return text + QLatin1String(buf);
}

QString isoLocal(qint64 msecs)
{
    // The offset is the one in force at that instant, not today's, so summer and winter times each
    // get their own.
    return isoWithOffset(msecs, QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime).offsetFromUtc());
}

void appendJsonString(std::string &out, const char *text, int len)
{
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    int start = 0;
    for (int i = 0; i < len; ++i) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be taken for
        // control characters; unsigned, they pass unchanged.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // Plain bytes are copied in runs: start marks the first one not yet written, and each
        // escape flushes the run before it.
        out.append(text + start, size_t(i - start));
        start = i + 1;
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            out.append("\\u00");
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    // Writes the run after the last escape, or the whole text where there was none.
    out.append(text + start, size_t(len - start));
    out.push_back('"');
}

} // namespace agent
