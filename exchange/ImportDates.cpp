/*
 * Turns the date, time and UTC offset texts of export fields into calendar values and seconds, and
 * writes them back as ISO 8601 text. RowBuilder tries the byte-wise parser on a reading's first
 * field, then the QString parser, which knows the date orders and half-of-day markers and sorts
 * what it cannot read into kinds. Both yield a WallClock, a date plus seconds of its day with no
 * zone; it becomes an instant only when an offset is subtracted from its wallSeconds. The small
 * number helpers signal bad text by values no valid date or time contains, so one check after
 * parsing catches them.
 */
#include "ImportDates.h"

#include "ImportReaders.h"
#include "app/ReadingTime.h"

#include <QDateTime>
#include <QStringList>

namespace ImportReaders {

// Stands in when wallClockFrom is given an empty date order; dateFrom itself has no such fallback
// and reads nothing under an empty order.
const QString kDefaultOrder = QStringLiteral("YYYY/MM/DD");

namespace {

// The years the agent and the ISO texts know; a spreadsheet's day 0 falls before them.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 9999;

// A four-digit year the agent can hold; -1 otherwise (a two-digit year among them).
int yearValue(const QString &text)
{
    const int year = text.size() == 4 ? digitsValue(text, 4) : -1;
    return year >= kFirstYear && year <= kLastYear ? year : -1;
}

// 0 before noon, 12 after, -1 for no marker of the half of the day.
int halfOfDay(const QString &text)
{
    static const QString am[] = { QStringLiteral("AM"), QStringLiteral("A.M."), QStringLiteral("\uC624\uC804") };
    static const QString pm[] = { QStringLiteral("PM"), QStringLiteral("P.M."), QStringLiteral("\uC624\uD6C4") };
    for (const QString &m : am) {
        if (text.compare(m, Qt::CaseInsensitive) == 0)
            return 0;
    }
    for (const QString &m : pm) {
        if (text.compare(m, Qt::CaseInsensitive) == 0)
            return 12;
    }
    return -1;
}

} // namespace

// Takes one to maxDigits ASCII digits, so with 2 both "7" and "07" give 7, while "" and "007" give
// -1. The length limit also keeps the sum within int.
int digitsValue(const QString &text, int maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return -1;
    int v = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// The order decides how the three parts are read; a null date means the text does not fit it or
// leaves day and month open. An order not named here leaves the year at -1 and so gives a null
// date too.
QDate dateFrom(const QString &order, const QString &text)
{
    const bool ownOrder = order == QLatin1String("YYYY/MM/DD");
    QStringList d;
    bool dotted = false;
    if (text.contains(QLatin1Char('/'))) {
        d = text.split(QLatin1Char('/'));
    } else if (text.contains(QLatin1Char('-'))) {
        d = text.split(QLatin1Char('-'));
    } else if (ownOrder && text.contains(QLatin1Char('.'))) {
        d = text.split(QLatin1Char('.'));
        dotted = true;
    }
    if (d.size() != 3)
        return QDate();
    int year = -1, month = -1, day = -1;
    // Dotted dates are taken day first, with a four-digit year last: "31.12.2023" is 31 December.
    if (dotted) {
        year = yearValue(d.at(2));
        month = digitsValue(d.at(1), 2);
        day = digitsValue(d.at(0), 2);
    } else if (ownOrder) {
        if (d.at(0).size() == 4) {
            year = yearValue(d.at(0));
            month = digitsValue(d.at(1), 2);
            day = digitsValue(d.at(2), 2);
        } else if (d.at(2).size() == 4) {
            year = yearValue(d.at(2));
            const int a = digitsValue(d.at(0), 2), b = digitsValue(d.at(1), 2);
            // With the year last, only a number above 12 shows which part is the day: "13/02/2024"
            // and "02/13/2024" are both 13 February. "03/04/2024" leaves month and day at -1, so
            // no date is returned rather than a guessed one.
            if (a > 12 && b >= 1 && b <= 12) {
                day = a;
                month = b;
            } else if (b > 12 && a >= 1 && a <= 12) {
                month = a;
                day = b;
            }
        }
    } else if (order == QLatin1String("MMM/DD/YYYY")) {
        year = yearValue(d.at(2));
        month = monthFromName(d.at(0));
        day = digitsValue(d.at(1), 2);
    } else if (order == QLatin1String("DD/MMM/YYYY")) {
        year = yearValue(d.at(2));
        month = monthFromName(d.at(1));
        day = digitsValue(d.at(0), 2);
    }
    // The year needs its own test because QDate counts negative years as valid. A month or day of
    // -1, or the 0 of an unknown month name, is refused by isValid.
    if (year < 0 || !QDate::isValid(year, month, day))
        return QDate();
    return QDate(year, month, day);
}

namespace {

// "H", "H:MM" or "H:MM:SS", of 24 hours or of 12 with the half of the day; -1 otherwise.
int secondsFrom(const QString &text, int half)
{
    const QStringList t = text.split(QLatin1Char(':'));
    if (t.size() > 3)
        return -1;
    int hour = digitsValue(t.at(0), 2);
    const int minute = t.size() > 1 ? digitsValue(t.at(1), 2) : 0;
    const int second = t.size() > 2 ? digitsValue(t.at(2), 2) : 0;
    if (half >= 0) {
        if (hour < 1 || hour > 12)
            return -1;
        // The modulo turns 12 into 0 before the half is added: 12 AM gives 0, 12 PM gives 12 and 7
        // PM gives 19.
        hour = hour % 12 + half;
    }
    // Also catches the -1 of any part that was not a number.
    if (!QTime::isValid(hour, minute, second))
        return -1;
    return hour * 3600 + minute * 60 + second;
}

// Whether the text holds a date and a time of day in some form: five groups
// of digits or more (year, month, day, hour, minute) and a clock's ":" or "시".
bool looksLikeDateTime(const QString &text)
{
    int groups = 0;
    bool inDigits = false;
    for (const QChar c : text) {
        const bool d = c.isDigit();
        if (d && !inDigits)
            ++groups;
        inDigits = d;
    }
    // "2024. 5. 1. 18:20" has five groups and a colon and so passes; "18:20:30" has only three
    // groups.
    return groups >= 5 && (text.contains(QLatin1Char(':')) || text.contains(QChar(0xC2DC)));
}

// The seconds of the day of a time in blank-separated parts, the half of the
// day (AM/PM, 오전/오후) before or after it or written onto it; -1 otherwise.
int timeOfDayFrom(const QStringList &parts)
{
    QString time;
    int half = -1;
    if (parts.size() == 2) {
        if ((half = halfOfDay(parts.at(0))) >= 0)
            time = parts.at(1);
        else if ((half = halfOfDay(parts.at(1))) >= 0)
            time = parts.at(0);
        else
            return -1;
    } else if (parts.size() == 1) {
        time = parts.at(0);
        // "7:57PM": the half of the day written onto the time.
        for (int n : { 2, 4 }) {
            // Two characters cover "PM" and the Korean markers, four cover "P.M.". The size test
            // leaves at least one character for the time, and once a marker is found the second
            // round does nothing.
            if (time.size() > n && half < 0 && (half = halfOfDay(time.right(n))) >= 0)
                time.chop(n);
        }
    } else {
        return -1;
    }
    return secondsFrom(time, half);
}

// What a text that is not read says: a clock time alone ("18:20", "6:20 PM"),
// a date and time of another form, or no time at all.
TimeText notRead(const QString &text, const QStringList &parts)
{
    // The colon is required because secondsFrom also takes a bare hour, which would make a plain
    // "12" a time of day.
    if (text.contains(QLatin1Char(':')) && timeOfDayFrom(parts) >= 0)
        return TimeText::TimeOfDay;
    return looksLikeDateTime(text) ? TimeText::Unsure : TimeText::NotTime;
}

} // namespace

// Expects a date, a time and perhaps a separate half-of-day marker, parted by single blanks. Out
// is written only when the result is Read; otherwise the result tells RowBuilder which skip reason
// to give.
TimeText wallClockFrom(const QString &dateOrder, const QString &text, WallClock *out)
{
    if (text.isEmpty())
        return TimeText::NotTime;
    // Two blanks in a row leave an empty part, which is neither a time nor a marker, so such a
    // text is not read. Only blanks at the end are forgiven.
    QStringList parts = text.split(QLatin1Char(' '));
    while (!parts.isEmpty() && parts.constLast().isEmpty())
        parts.removeLast();
    if (parts.size() < 2 || parts.size() > 3)
        return notRead(text, parts);
    const QString &order = dateOrder.isEmpty() ? kDefaultOrder : dateOrder;
    const QDate date = dateFrom(order, parts.at(0));
    const int seconds = timeOfDayFrom(parts.mid(1));
    if (!date.isValid() || seconds < 0)
        return notRead(text, parts);
    out->date = date;
    out->seconds = seconds;
    return TimeText::Read;
}

namespace {

int digit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

} // namespace

// Reads exactly n bytes, so the caller must have checked the length first; one byte that is no
// digit makes the whole result -1.
int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const int d = digit(p[i]);
        if (d < 0)
            return -1;
        v = v * 10 + d;
    }
    return v;
}

// Reads only year-first texts such as "2024-05-01 18:20", with or without seconds, which need no
// date order. False is not final: RowBuilder::dateTimeOf then asks wallClockFrom.
bool wallClockFast(const QByteArray &field, WallClock *out)
{
    const char *p = field.constData();
    int n = field.size();
    while (n > 0 && p[n - 1] == ' ')
        --n;
    // The length is tested first, since the fixed positions read here and below exist only in a
    // text of 16 or 19 characters.
    if ((n != 16 && n != 19) || (p[4] != '-' && p[4] != '/') || p[7] != p[4] || p[10] != ' ' || p[13] != ':')
        return false;
    const int year = digits(p, 4), month = digits(p + 5, 2), day = digits(p + 8, 2);
    const int hour = digits(p + 11, 2), minute = digits(p + 14, 2);
    int second = 0;
    if (n == 19) {
        if (p[16] != ':')
            return false;
        second = digits(p + 17, 2);
    }
    if (year < kFirstYear || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0
        || !QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return false;
    out->date = QDate(year, month, day);
    out->seconds = hour * 3600 + minute * 60 + second;
    return true;
}

// Counts the clock time as if it were UTC, so subtracting the UTC offset gives the instant.
// 1970-01-02 00:00:10 gives 86410; dates before 1970 give negative values.
qint64 wallSeconds(const WallClock &w)
{
    return (w.date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + w.seconds;
}

// "UTC-03:30" gives -12600 seconds. Plain "UTC" and "UTC+00:00" both give 0, and zulu keeps them
// apart so that isoText can write "Z" for one and "+00:00" for the other. On false neither output
// is touched.
bool offsetFrom(const QByteArray &field, int *seconds, bool *zulu)
{
    const QByteArray t = field.trimmed();
    if (!t.startsWith("UTC"))
        return false;
    if (t.size() == 3) {
        *seconds = 0;
        *zulu = true;
        return true;
    }
    const char *p = t.constData() + 3;
    if (t.size() != 9 || (p[0] != '+' && p[0] != '-') || p[3] != ':')
        return false;
    const int hours = digits(p + 1, 2), minutes = digits(p + 4, 2);
    if (hours < 0 || hours > 18 || minutes < 0 || minutes > 59)
        return false;
    *seconds = (hours * 3600 + minutes * 60) * (p[0] == '-' ? -1 : 1);
    *zulu = false;
    return true;
}

namespace {

// Fills from the right and pads with zeros, so 7 at width 2 becomes "07". The value must not be
// negative, and the width must not exceed the buffer.
void appendDigits(QByteArray &out, int value, int width)
{
    char buf[8];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        buf[i] = char('0' + value % 10);
    out.append(buf, width);
}

} // namespace

// With zulu set the offset is ignored. Otherwise the sign is written first and the rest comes from
// the absolute value: -12600 is 210 minutes, hence "-03:30".
QByteArray isoText(const WallClock &w, int offset, bool zulu)
{
    QByteArray out;
    out.reserve(25);
    appendDigits(out, w.date.year(), 4);
    out += '-';
    appendDigits(out, w.date.month(), 2);
    out += '-';
    appendDigits(out, w.date.day(), 2);
    out += 'T';
    appendDigits(out, w.seconds / 3600, 2);
    out += ':';
    appendDigits(out, w.seconds / 60 % 60, 2);
    out += ':';
    appendDigits(out, w.seconds % 60, 2);
    if (zulu) {
        out += 'Z';
        return out;
    }
    out += offset < 0 ? '-' : '+';
    const int minutes = qAbs(offset) / 60;
    appendDigits(out, minutes / 60, 2);
    out += ':';
    appendDigits(out, minutes % 60, 2);
    return out;
}

// Matches the exact English spelling, case included, whatever the locale. The 0 for an unknown
// name makes dateFrom's validity check fail.
int monthFromName(const QString &name)
{
    static const char *const names[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    for (int i = 0; i < 12; ++i) {
        if (name == QLatin1String(names[i]))
            return i + 1;
    }
    return 0;
}

// The text carries no offset, so the local zone supplies it. In an hour the clock repeats this
// takes the earlier offset at once, where RowBuilder holds such readings until the file's order
// tells their pass.
QDateTime readMoment(const QString &dateOrder, const QString &text)
{
    WallClock w;
    if (wallClockFrom(dateOrder, text, &w) != TimeText::Read)
        return QDateTime();
    return QDateTime(w.date, QTime::fromMSecsSinceStartOfDay(w.seconds * 1000), Qt::OffsetFromUTC,
        ReadingTime::localOffsets(wallSeconds(w)).earlier);
}

// The 0 returned on failure is also the valid instant 1970-01-01 UTC, so callers must look at ok.
qint64 parseImportDate(const QString &dateOrder, const QString &text, bool *ok)
{
    const QDateTime at = readMoment(dateOrder, text);
    *ok = at.isValid();
    return *ok ? at.toMSecsSinceEpoch() : 0;
}

} // namespace ImportReaders
