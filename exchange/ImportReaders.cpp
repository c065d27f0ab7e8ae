#include "ImportReaders.h"

#include "ExportFormat.h"
#include "TextBytes.h"
#include "XmlPullReader.h"
#include "app/ReadingTime.h"

#include <QBuffer>
#include <QDate>
#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <QTextCodec>
#include <QVector>
#include <algorithm>
#include <limits>
#include <optional>

namespace ImportReaders {

namespace {

const QString kDefaultOrder = QStringLiteral("YYYY/MM/DD");
const QByteArray kSpreadsheetNs = QByteArrayLiteral("urn:schemas-microsoft-com:office:spreadsheet");

// One line or row, one cell or field: far beyond anything the export writes
// (a memo holds at most a few thousand characters).
constexpr int kMaxRecordBytes = 1 << 20;
constexpr int kBlockBytes = 256 * 1024;
// The older layout's reading columns; the export now adds the UTC offset.
constexpr int kOlderColumns = 18;
constexpr int kOffsetColumn = 18;
// Row and column numbers of a workbook beyond any sheet's.
constexpr int kMaxIndex = 1 << 24;

// ---- dates and times ----

struct WallClock {
    QDate date;
    int seconds = 0; // of the day
};

// What a reading's time field says.
enum class TimeText {
    Read, // one wall-clock time, read for sure
    // A date and a time of day written in another form than the export's
    // (a two-digit year, day and month in an unknown order, a date before
    // 1900...): which moment it means cannot be told for sure.
    Unsure,
    // A time of day alone, as a spreadsheet shows a cell formatted as a
    // time: the day it belongs to is lost.
    TimeOfDay,
    NotTime,
};

// The years the agent and the ISO texts know; a spreadsheet's day 0 falls before them.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 9999;

// Digits only, at most maxDigits of them; -1 otherwise.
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

// The date in the pet line's date order. In the export's own order, year
// first, the year is told by its four digits: a date whose year comes last is
// read when its day is past 12, which tells it from the month. Every locale
// that writes dots with the year last writes the day first ("13.05.2026", as
// German and Russian spreadsheets show dates): such a date is read whatever
// its day.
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
    if (year < 0 || !QDate::isValid(year, month, day))
        return QDate();
    return QDate(year, month, day);
}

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
        hour = hour % 12 + half;
    }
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
    if (text.contains(QLatin1Char(':')) && timeOfDayFrom(parts) >= 0)
        return TimeText::TimeOfDay;
    return looksLikeDateTime(text) ? TimeText::Unsure : TimeText::NotTime;
}

// The date, a blank and the time of day; blanks may follow, as the export
// writes one. Anything else after the time, and any date or time that could
// mean another moment, is not read.
TimeText wallClockFrom(const QString &dateOrder, const QString &text, WallClock *out)
{
    if (text.isEmpty())
        return TimeText::NotTime;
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

int digit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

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

// The export's own "yyyy-MM-dd HH:mm[:ss]" without going through texts; false
// when the field has another shape (the general reading then decides).
bool wallClockFast(const QByteArray &field, WallClock *out)
{
    const char *p = field.constData();
    int n = field.size();
    while (n > 0 && p[n - 1] == ' ')
        --n;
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

qint64 wallSeconds(const WallClock &w)
{
    return (w.date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + w.seconds;
}

using ReadingTime::LocalOffsets;
using ReadingTime::LocalZone;

// A UTC offset as the export writes it: "UTC", or "UTC" and "+HH:MM" / "-HH:MM".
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

void appendDigits(QByteArray &out, int value, int width)
{
    char buf[8];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        buf[i] = char('0' + value % 10);
    out.append(buf, width);
}

// ISO 8601 with the wall-clock time as written and the offset it was taken
// with; "Z" for the zero offset, as the app writes its own times.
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

// ---- a reading as JSON text ----

void appendEscaped(QByteArray &out, const char *p, int n)
{
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
}

class JsonText {
public:
    void clear()
    {
        m_out.clear();
        m_out += '{';
    }
    void add(const char *key, const QByteArray &value)
    {
        if (m_out.size() > 1)
            m_out += ',';
        m_out += '"';
        m_out += key;
        m_out += "\":\"";
        appendEscaped(m_out, value.constData(), value.size());
        m_out += '"';
    }
    const QByteArray &finish()
    {
        m_out += '}';
        return m_out;
    }

private:
    QByteArray m_out;
};

// UTF-8 as text, a leading U+FEFF kept (QString::fromUtf8 takes it for a byte-order mark).
QString utf8Text(const QByteArray &bytes)
{
    static QTextCodec *const codec = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->toUnicode(bytes.constData(), bytes.size(), &state);
}

QString withoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    return text;
}

bool allEmpty(const QVector<QByteArray> &fields)
{
    for (const QByteArray &f : fields) {
        if (!f.isEmpty())
            return false;
    }
    return true;
}

// A reading handed on, at that moment.
void counted(Summary &summary, qint64 moment)
{
    ++summary.count;
    summary.first = summary.dated ? std::min(summary.first, moment) : moment;
    summary.last = summary.dated ? std::max(summary.last, moment) : moment;
    summary.dated = true;
}

// Keeps the first lines of the file among those named so far: a repeated
// hour's readings are skipped only once the hour is over, after lines that
// follow them.
void namedLine(QVector<int> &lines, int line)
{
    lines.insert(int(std::upper_bound(lines.cbegin(), lines.cend(), line) - lines.cbegin()), line);
    if (lines.size() > kNamedSkippedLines)
        lines.removeLast();
}

// A line not read, at that line of the file.
void skippedAt(Summary &summary, int line)
{
    ++summary.skipped;
    namedLine(summary.skippedLines, line);
}

// ---- the passes of a repeated hour ----

using ReadingTime::sameRepeatedHour;

// Which of its two instants a reading of a repeated hour takes.
enum class Pass { Earlier, Later, Untold };

// How a file runs around the readings of a repeated hour.
enum class Direction { NewestFirst, OldestFirst, Untold };

// The readings on either side of the hour tell how the file runs there:
// before them a later time and after them an earlier one, newest first, or
// the other way round. A side without a reading tells nothing; two sides
// that disagree (a file pasted together there) tell nothing either.
Direction directionAround(
    const std::optional<qint64> &before, const std::optional<qint64> &after, qint64 lowest, qint64 highest)
{
    int newest = 0, oldest = 0;
    if (before) {
        newest += *before > highest;
        oldest += *before < lowest;
    }
    if (after) {
        newest += *after < lowest;
        oldest += *after > highest;
    }
    if (newest > 0 && oldest == 0)
        return Direction::NewestFirst;
    if (oldest > 0 && newest == 0)
        return Direction::OldestFirst;
    return Direction::Untold;
}

// The passes of the readings of one repeated hour, by their clock times in
// the order the file lists them, for a file that runs newest first (or
// oldest first). The export lists that hour by instant: newest first, the
// readings of the later pass come first, each no newer than the one before,
// then those of the earlier pass. The one place where the times go up is
// where the file goes over to the other pass, and it tells every reading's
// pass. Where the times never go up, the file may go over anywhere (as a file
// listed or sorted by clock time does through both passes), and no reading's
// pass is told; where they go up more than once, the file is not in that
// order at all (fits false). Equal times tell nothing: two readings of one
// pass may share a time.
QVector<Pass> passesInOrder(const QVector<qint64> &walls, bool newestFirst, bool *fits)
{
    int turn = -1, turns = 0;
    for (int i = 1; i < walls.size(); ++i) {
        const bool goesOver = newestFirst ? walls.at(i) > walls.at(i - 1) : walls.at(i) < walls.at(i - 1);
        if (goesOver && turns++ == 0)
            turn = i;
    }
    *fits = turns <= 1;
    QVector<Pass> passes(walls.size(), Pass::Untold);
    if (turns != 1)
        return passes;
    const Pass first = newestFirst ? Pass::Later : Pass::Earlier;
    const Pass second = newestFirst ? Pass::Earlier : Pass::Later;
    for (int i = 0; i < walls.size(); ++i)
        passes[i] = i < turn ? first : second;
    return passes;
}

// A reading's pass where the file's order tells it: in the direction the file
// runs, or, where that is not told, in the one order the readings fit, or as
// both orders place it alike. Untold otherwise: such a reading is not stored
// at a guessed instant.
QVector<Pass> passesOf(const QVector<qint64> &walls, Direction direction)
{
    bool newestFits = false, oldestFits = false;
    const QVector<Pass> newest
        = direction != Direction::OldestFirst ? passesInOrder(walls, true, &newestFits) : QVector<Pass>();
    const QVector<Pass> oldest
        = direction != Direction::NewestFirst ? passesInOrder(walls, false, &oldestFits) : QVector<Pass>();
    QVector<Pass> passes(walls.size(), Pass::Untold);
    for (int i = 0; i < walls.size(); ++i) {
        if (newestFits && oldestFits)
            passes[i] = newest.at(i) == oldest.at(i) ? newest.at(i) : Pass::Untold;
        else if (newestFits)
            passes[i] = newest.at(i);
        else if (oldestFits)
            passes[i] = oldest.at(i);
    }
    return passes;
}

// ---- the reading lines and rows of an export ----

// What a reading heading line says of the columns below it: the export's
// headings, with or without the UTC offset column. Columns headed after the
// last of them are not read.
struct Headings {
    bool ours = false;
    bool withOffsets = false;
    int named = 0; // headings up to the last one that is not empty
    // Not ours: the first column whose heading is not the export's, and what stands there.
    int column = 0;
    QString found;
    QString expected;
};

Headings readHeadings(const QVector<QByteArray> &cells)
{
    // Either unit may head the value column; the other columns have one heading each.
    static const QStringList mgdl = ExportFormat::columnHeadings(QStringLiteral("mg/dL"));
    static const QStringList mmol = ExportFormat::columnHeadings(QStringLiteral("mmol/L"));
    Headings h;
    h.named = cells.size();
    while (h.named > 0 && cells.at(h.named - 1).trimmed().isEmpty())
        --h.named;
    auto text = [&cells](int c) { return utf8Text(cells.value(c)).trimmed(); };
    auto wrong = [&](int c) {
        h.column = c;
        h.found = text(c);
        h.expected = mgdl.at(c);
        return h;
    };
    for (int c = 0; c < kOlderColumns; ++c) {
        if (text(c) != mgdl.at(c) && text(c) != mmol.at(c))
            return wrong(c);
    }
    const QString &offset = mgdl.at(kOffsetColumn);
    h.withOffsets = text(kOffsetColumn) == offset;
    // The offset column moved further out would leave readings without their offsets.
    for (int c = kOffsetColumn + 1; !h.withOffsets && c < h.named; ++c) {
        if (text(c) == offset)
            return wrong(kOffsetColumn);
    }
    h.ours = true;
    return h;
}

// Builds readings from the fields of an export's reading lines (or the cells
// of its reading rows), column by column as the layout places them.
class RowBuilder {
public:
    enum Outcome { Empty, Kept, Held, Skipped, SinkFailed };

    explicit RowBuilder(Sink &sink, Summary &summary)
        : m_sink(sink)
        , m_summary(summary)
    {
    }

    void setPetFields(const QString &device, const QString &order)
    {
        m_device = device.toUtf8();
        m_order = order;
    }

    // The reading headings, the export's: their number bounds a line's
    // fields, and the offset column tells a file of today's layout.
    void setHeadings(const Headings &headings)
    {
        m_columns = headings.named;
        m_withOffsets = headings.withOffsets;
    }
    bool withOffsets() const { return m_withOffsets; }
    // Fewer fields than these and the reading was cut: the fields it still
    // has would be stored with what it lost taken as empty.
    void setRequiredFields(int fields) { m_required = fields; }

    // The fields begin with a date and time: a reading's line, not the rest of
    // one, also when which moment it means cannot be told. A clock time alone
    // may as well be the rest of a memo.
    bool startsDated(const QVector<QByteArray> &fields) const
    {
        WallClock wall;
        if (fields.isEmpty())
            return false;
        const TimeText read = dateTimeOf(fields.at(0), &wall);
        return read == TimeText::Read || read == TimeText::Unsure;
    }

    // A reading's whole line, on its own: it begins with a date and time and
    // has the fields a reading of this layout needs (its time and value, and
    // today's offset), so that it is no rest of a field from the line above.
    bool standsAlone(const QVector<QByteArray> &fields) const
    {
        return fields.size() >= std::max(m_required, 2) && startsDated(fields);
    }

    // line: where the reading stands in the file, for the count of skipped lines.
    Outcome add(const QVector<QByteArray> &fields, int line)
    {
        if (allEmpty(fields))
            return Empty;
        if (fields.size() < m_required || !fits(fields))
            return skip(line);
        const int n = fields.size();
        WallClock wall;
        const TimeText read = dateTimeOf(fields.at(0), &wall);
        if (read != TimeText::Read) {
            // Both are times a spreadsheet rewrote: the file can be saved again so that they are read.
            if (read == TimeText::Unsure || read == TimeText::TimeOfDay)
                ++m_summary.undated;
            return skip(line);
        }
        const qint64 w = wallSeconds(wall);
        const bool carried = m_withOffsets && n > kOffsetColumn && !fields.at(kOffsetColumn).trimmed().isEmpty();
        int offset = 0;
        bool zulu = false;
        LocalOffsets local;
        if (carried) {
            if (!offsetFrom(fields.at(kOffsetColumn), &offset, &zulu))
                return skip(line);
        } else {
            local = m_zone.offsets(w);
            offset = local.earlier;
            zulu = offset == 0;
        }
        const bool repeated = local.repeated();
        if (m_hour && !(repeated && sameRepeatedHour(m_hour->firstWall, w)) && !closeHour(w))
            return SinkFailed;
        const std::optional<qint64> before = std::exchange(m_lastWall, w);
        if (repeated)
            return hold(fields, wall, local, line, before);
        return handOn(fields, wall, offset, zulu, line) ? Kept : SinkFailed;
    }

    // At the end of an export, hands on the readings of a repeated hour still
    // held; false when the sink failed. The order of an export pasted below
    // tells nothing of this one's.
    bool finish()
    {
        m_lastWall.reset();
        return !m_hour || closeHour(std::nullopt);
    }

private:
    bool handOn(const QVector<QByteArray> &fields, const WallClock &wall, int offset, bool zulu, int line)
    {
        const int n = fields.size();
        const qint64 moment = (wallSeconds(wall) - offset) * 1000;
        m_json.clear();
        m_json.add("dDate", QByteArray::number(moment));
        m_json.add("time", isoText(wall, offset, zulu));
        if (n > 1) {
            m_json.add("glucose_data", fields.at(1));
            m_json.add("glucose_unit", n > 13 && fields.at(13) == "kt" ? "mmol/L" : "mg/dL");
        }
        if (n > 3)
            m_json.add("manual", fields.at(3) == "N" && !m_device.isEmpty() ? m_device : fields.at(3));
        if (n > 4 && (fields.at(4) == "cs" || fields.at(4) == "Y"))
            m_json.add("flag_cs", "cs");
        static const char *const middle[] = { "memo", "exercise", "meal" };
        for (int c = 5; c < 8 && c < n; ++c)
            m_json.add(middle[c - 5], fields.at(c));
        const QByteArray type = fields.value(8), amount = fields.value(9);
        const bool slashLists = usesSlashes(type, amount);
        if (!type.isEmpty())
            m_json.add("insulin_type", slashLists ? QByteArray(type).replace('/', '|') : type);
        if (!amount.isEmpty())
            m_json.add("insulin_amount", slashLists ? QByteArray(amount).replace('/', '|') : amount);
        static const char *const flags[]
            = { "flag_hilo", "flag_fasting", "flag_nomark", "flag_ketone", "flag_ext", "cloud", "flag_meal", "breed" };
        for (int c = 10; c < 18 && c < n; ++c)
            m_json.add(flags[c - 10], fields.at(c));
        if (!m_sink.take(m_json.finish(), line))
            return false;
        counted(m_summary, moment);
        return true;
    }

    // The date and time of a reading's first field, as the export or the
    // heading's date order writes it.
    TimeText dateTimeOf(const QByteArray &field, WallClock *wall) const
    {
        return wallClockFast(field, wall) ? TimeText::Read : wallClockFrom(m_order, utf8Text(field), wall);
    }

    Outcome skip(int line)
    {
        skippedAt(m_summary, line);
        return Skipped;
    }

    // A field beyond the headings (but the empty one after the export's last
    // comma) means the line was split where it should not have been: stored,
    // it would land in the wrong columns.
    bool fits(const QVector<QByteArray> &fields) const
    {
        const int n = fields.size();
        return n <= m_columns || (n == m_columns + 1 && fields.at(n - 1).isEmpty());
    }

    // Lists were once separated by "/"; today's files keep "|" and write
    // names such as "Humulin 70/30" as they are. A pair of an older file is
    // taken as "/"-separated only when names and amounts then pair up.
    bool usesSlashes(const QByteArray &type, const QByteArray &amount) const
    {
        if (m_withOffsets || type.isEmpty() || amount.isEmpty() || type.contains('|') || amount.contains('|'))
            return false;
        const int items = type.count('/') + 1;
        return items > 1 && items == amount.count('/') + 1;
    }

    // A reading of a repeated hour written without its offset waits, with the
    // others of that hour that follow it in the file, until a reading outside
    // the hour (or the end of the file) shows how the file runs around them.
    Outcome hold(const QVector<QByteArray> &fields, const WallClock &wall, const LocalOffsets &offsets, int line,
        const std::optional<qint64> &before)
    {
        if (!m_hour)
            m_hour = Hour { wallSeconds(wall), before, {}, 0, false };
        if (m_hour->overflowed)
            return skipUntold(line);
        HeldReading h { {}, wall, wallSeconds(wall), offsets, line };
        h.fields.reserve(fields.size());
        for (const QByteArray &f : fields) {
            // A comma-separated record's fields point into the reader's buffer.
            h.fields.append(QByteArray(f.constData(), f.size()));
            m_hour->bytes += f.size();
        }
        m_hour->bytes += kHeldReadingBytes;
        m_hour->held.append(h);
        if (m_hour->bytes <= kMaxHeldBytes)
            return Held;
        // An hour this long is made up: its order cannot be seen whole, so
        // none of its readings is placed.
        for (const HeldReading &held : qAsConst(m_hour->held))
            skipUntold(held.line);
        m_hour->held.clear();
        m_hour->overflowed = true;
        return Skipped;
    }

    // The held readings of the hour go on at the instants the file's order
    // tells; those whose pass it does not tell are skipped and named.
    bool closeHour(const std::optional<qint64> &after)
    {
        const Hour hour = std::move(*m_hour);
        m_hour.reset();
        if (hour.held.isEmpty())
            return true;
        QVector<qint64> walls;
        walls.reserve(hour.held.size());
        for (const HeldReading &h : hour.held)
            walls.append(h.seconds);
        const auto range = std::minmax_element(walls.cbegin(), walls.cend());
        const QVector<Pass> passes = passesOf(walls, directionAround(hour.before, after, *range.first, *range.second));
        for (int i = 0; i < hour.held.size(); ++i) {
            const HeldReading &h = hour.held.at(i);
            if (passes.at(i) == Pass::Untold) {
                skipUntold(h.line);
                continue;
            }
            const int offset = passes.at(i) == Pass::Later ? h.offsets.later : h.offsets.earlier;
            if (!handOn(h.fields, h.wall, offset, offset == 0, h.line))
                return false;
        }
        return true;
    }

    Outcome skipUntold(int line)
    {
        ++m_summary.untoldRepeated;
        namedLine(m_summary.untoldRepeatedLines, line);
        return skip(line);
    }

    struct HeldReading {
        QVector<QByteArray> fields;
        WallClock wall;
        qint64 seconds = 0;
        LocalOffsets offsets;
        int line = 0;
    };
    // The readings of one repeated hour met so far, and the time of the dated
    // reading before them.
    struct Hour {
        qint64 firstWall = 0;
        std::optional<qint64> before;
        QVector<HeldReading> held;
        qint64 bytes = 0;
        bool overflowed = false;
    };
    // Far beyond the readings of one hour.
    static constexpr int kMaxHeldBytes = 16 << 20;
    static constexpr int kHeldReadingBytes = 128;

    Sink &m_sink;
    Summary &m_summary;
    JsonText m_json;
    QByteArray m_device;
    QString m_order;
    int m_columns = kOlderColumns;
    int m_required = 0;
    bool m_withOffsets = false;
    LocalZone m_zone;
    std::optional<Hour> m_hour;
    // The time of the last dated reading, held or handed on.
    std::optional<qint64> m_lastWall;
};

// ---- bytes ----

int lineEnds(const char *p, int n)
{
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] == '\n' || (p[i] == '\r' && (i + 1 == n || p[i + 1] != '\n')))
            ++count;
    }
    return count;
}

// A leading apostrophe before "=", "+", "-" or "@" is the guard today's
// export puts before text a spreadsheet would take for a formula; one is
// taken off again. Files without the offset column never had guards.
QByteArray withoutFormulaGuard(const QByteArray &field)
{
    int i = 0;
    while (i < field.size() && field.at(i) == '\'')
        ++i;
    if (i == 0 || i == field.size())
        return field;
    const char c = field.at(i);
    return c == '=' || c == '+' || c == '-' || c == '@' ? field.mid(1) : field;
}

// ---- comma-separated records ----

// Whether a line, split on its own, is a record of its own in the layout
// being read (a reading, a heading line): no quote joins it to the line above.
using LineTest = std::function<bool(const QVector<QByteArray> &fields)>;

enum class Split { Done, NeedMore, Long };

struct SplitRecord {
    int end = 0; // past the record's line end, or at the end of the bytes
    bool terminated = false; // a line end ended it
    // A quote still open at the end of the file, or the file ended right
    // after a separator where the layout's lines end in a named field: the
    // file was cut inside the record.
    bool cut = false;
};

bool endsField(char c)
{
    return c == ',' || c == '\n' || c == '\r';
}

Split splitRecord(const char *b, int from, int n, bool eof, const LineTest *alone, bool lastFieldNamed,
    QVector<QByteArray> &fields, SplitRecord *record);

bool lineStandsAlone(const char *line, int size, const LineTest &alone)
{
    QVector<QByteArray> fields;
    SplitRecord record;
    // Without a line end in it, no quote of the line joins another.
    return splitRecord(line, 0, size, true, nullptr, false, fields, &record) == Split::Done && alone(fields);
}

// Where the quote that opens a field at p closes: at, or -1 where the quote
// is a character of the field (it never closes, or a line it would join is
// a record of its own); needMore where the bytes at hand do not tell yet.
struct Closing {
    int at = -1;
    bool needMore = false;
    bool openAtEnd = false; // still open at the end of the file
};

Closing closingQuote(const char *b, int from, int p, int n, bool eof, const LineTest *alone)
{
    Closing closing;
    int j = p + 1;
    while (j < n) {
        // Far beyond any field of ours: the quote is text.
        if (j - from > kMaxRecordBytes)
            return closing;
        const char c = b[j];
        if (c == '"') {
            if (j + 1 < n && b[j + 1] == '"') {
                j += 2;
                continue;
            }
            closing.needMore = j + 1 == n && !eof;
            closing.at = closing.needMore ? -1 : j;
            return closing;
        }
        if (alone && (c == '\n' || c == '\r')) {
            int start = j + 1;
            if (c == '\r' && start == n && !eof) {
                closing.needMore = true;
                return closing;
            }
            if (c == '\r' && start < n && b[start] == '\n')
                ++start;
            int end = start;
            while (end < n && b[end] != '\n' && b[end] != '\r')
                ++end;
            if (end == n && !eof) {
                closing.needMore = end - from <= kMaxRecordBytes;
                return closing;
            }
            if (lineStandsAlone(b + start, end - start, *alone))
                return closing;
            j = start;
            continue;
        }
        ++j;
    }
    closing.needMore = !eof;
    closing.openAtEnd = eof;
    return closing;
}

// The one grammar of the comma-separated layouts, for a record and its
// fields alike: the record at from in b[0, n), eof when n is the end of the
// file; its fields point into b. A field ends at a comma or a line end. A
// field that begins with a quote whose closing quote stands right before a
// separator is quoted: "" in it is a quote, and it keeps its line ends. Any
// other field is read raw, quotes and all, as older files and people write
// them (a ditto mark, inches). Where a quote would join lines of which one
// is a record of its own (alone says which), it is a character of its field,
// and each line is read on its own.
Split splitRecord(const char *b, int from, int n, bool eof, const LineTest *alone, bool lastFieldNamed,
    QVector<QByteArray> &fields, SplitRecord *record)
{
    fields.clear();
    *record = SplitRecord();
    int p = from;
    while (true) {
        bool quoted = false;
        if (p < n && b[p] == '"') {
            const Closing closing = closingQuote(b, from, p, n, eof, alone);
            if (closing.needMore)
                return Split::NeedMore;
            // The line is still split raw below, so that the lines after a
            // quote open to the end of the file stay records of their own.
            if (closing.openAtEnd)
                record->cut = true;
            const int q = closing.at;
            if (q >= 0 && (q + 1 == n || endsField(b[q + 1]))) {
                QByteArray value(b + p + 1, q - p - 1);
                value.replace("\"\"", "\"");
                fields.append(value);
                p = q + 1;
                quoted = true;
            }
        }
        if (!quoted) {
            int k = p;
            while (k < n && !endsField(b[k]))
                ++k;
            if (k - from > kMaxRecordBytes)
                return Split::Long;
            if (k == n && !eof)
                return Split::NeedMore;
            fields.append(QByteArray::fromRawData(b + p, k - p));
            p = k;
        }
        if (p - from > kMaxRecordBytes)
            return Split::Long;
        if (p == n) {
            // The file ends right after a separator: with no separator at
            // the end of a whole line, the last field was cut away.
            if (lastFieldNamed && p > from && b[p - 1] == ',')
                record->cut = true;
            record->end = p;
            return Split::Done;
        }
        if (b[p] == ',') {
            ++p;
            continue;
        }
        if (b[p] == '\r') {
            if (p + 1 == n && !eof)
                return Split::NeedMore;
            if (p + 1 < n && b[p + 1] == '\n')
                ++p;
        }
        record->terminated = true;
        record->end = p + 1;
        return Split::Done;
    }
}

// Comma-separated records from a stream, split by the one grammar.
class CsvSource {
public:
    // NotUtf8: bytes of another encoding than UTF-8, found at damagedLine();
    // Utf16: the file begins as UTF-16 text. After NotUtf8 and Damaged the
    // next record may still be asked for.
    enum Outcome { Record, End, TooLong, Damaged, NotUtf8, Utf16, Cancelled, ReadFailed };

    CsvSource(QIODevice &device, const Control &control)
        : m_device(device)
        , m_control(control)
    {
    }

    // Which lines are records of their own, that no quote joins to the line
    // above; without it, a quote joins any lines up to where it closes.
    void setLineTest(LineTest alone) { m_alone = std::move(alone); }

    // The next record. Fields point into the buffer and stay valid until the next call.
    Outcome next(QVector<QByteArray> &fields)
    {
        if (m_control.cancel && m_control.cancel->load(std::memory_order_relaxed))
            return Cancelled;
        if (m_skipLine && !skipLine())
            return m_failed ? ReadFailed : End;
        if (!m_started) {
            m_started = true;
            if (!fill())
                return ReadFailed;
            if (startsAsUtf16())
                return Utf16;
            if (m_buf.startsWith("\xEF\xBB\xBF"))
                m_pos = 3;
        }
        m_recordLine = m_line;
        while (true) {
            if (m_pos == m_buf.size()) {
                if (m_eof)
                    return End;
                if (!fill())
                    return ReadFailed;
                continue;
            }
            SplitRecord record;
            const Split split = splitRecord(m_buf.constData(), m_pos, m_buf.size(), m_eof, m_alone ? &m_alone : nullptr,
                m_lastFieldNamed, fields, &record);
            if (split == Split::NeedMore) {
                if (!fill())
                    return ReadFailed;
                continue;
            }
            if (split == Split::Long) {
                m_skipLine = true;
                return TooLong;
            }
            const int end = record.end;
            m_cut = record.cut;
            m_terminated = record.terminated;
            Outcome outcome = Record;
            const int bad = TextBytes::firstNonText(m_buf.constData() + m_pos, end - m_pos);
            if (bad >= 0) {
                m_damagedLine = m_line + lineEnds(m_buf.constData() + m_pos, bad);
                // A zero byte, or a character cut by the end of the file, is
                // damage; any other byte that is no UTF-8 is another encoding's.
                const int at = m_pos + bad;
                const bool cut
                    = m_eof && end == m_buf.size() && TextBytes::isCutSequence(m_buf.constData() + at, end - at);
                outcome = m_buf.at(at) == 0 || cut ? Damaged : NotUtf8;
            }
            m_line += lineEnds(m_buf.constData() + m_pos, end - m_pos);
            m_recordStart = m_pos;
            m_recordEnd = end;
            if (m_terminated && m_buf.at(--m_recordEnd) == '\n' && m_recordEnd > m_pos
                && m_buf.at(m_recordEnd - 1) == '\r')
                --m_recordEnd;
            m_pos = end;
            return outcome;
        }
    }

    int damagedLine() const { return m_damagedLine; }
    // The line the last record (or line too long) starts on, from 1.
    int recordLine() const { return m_recordLine; }
    // The file was cut inside the last record (SplitRecord::cut).
    bool recordCut() const { return m_cut; }
    // Whether the layout's lines end in a named field, as a spreadsheet
    // writes them, rather than with a separator, as the export does.
    void setLastFieldNamed(bool named) { m_lastFieldNamed = named; }
    // The last record ended with a line end, not with the end of the file.
    bool recordTerminated() const { return m_terminated; }
    // The last record as the file holds it, without its line end; valid until the next call.
    QByteArray recordBytes() const
    {
        return QByteArray::fromRawData(m_buf.constData() + m_recordStart, m_recordEnd - m_recordStart);
    }

private:
    // A byte-order mark of UTF-16, or text of one byte in two zero, as in
    // "n\0a\0"; UTF-8 text holds no zero byte.
    bool startsAsUtf16() const
    {
        if (m_buf.startsWith("\xFF\xFE") || m_buf.startsWith("\xFE\xFF"))
            return true;
        const char *b = m_buf.constData();
        return m_buf.size() >= 4
            && ((b[0] != 0 && b[1] == 0 && b[2] != 0 && b[3] == 0)
                || (b[0] == 0 && b[1] != 0 && b[2] == 0 && b[3] != 0));
    }

    // Reads the next block, keeping the record being read; false on a read error.
    bool fill()
    {
        if (m_eof)
            return true;
        if (m_pos > 0) {
            m_buf.remove(0, m_pos);
            m_pos = 0;
        }
        const int old = m_buf.size();
        m_buf.resize(old + kBlockBytes);
        const qint64 got = m_device.read(m_buf.data() + old, kBlockBytes);
        m_buf.resize(old + int(std::max<qint64>(got, 0)));
        if (got < 0) {
            m_failed = true;
            return false;
        }
        if (got == 0)
            m_eof = true;
        m_read += got;
        if (m_control.progress)
            m_control.progress(m_read);
        return true;
    }

    // Drops the rest of a line too long to be a record.
    bool skipLine()
    {
        while (true) {
            const char *b = m_buf.constData();
            for (int i = m_pos; i < m_buf.size(); ++i) {
                if (b[i] == '\n' || b[i] == '\r') {
                    m_pos = i + 1;
                    if (b[i] == '\r' && m_pos < m_buf.size() && b[m_pos] == '\n')
                        ++m_pos;
                    ++m_line;
                    m_skipLine = false;
                    return true;
                }
            }
            m_pos = m_buf.size();
            if (m_eof || !fill() || (m_eof && m_pos == m_buf.size())) {
                m_skipLine = false;
                return false;
            }
        }
    }

    QIODevice &m_device;
    const Control &m_control;
    LineTest m_alone;
    QByteArray m_buf;
    int m_pos = 0;
    bool m_started = false;
    bool m_eof = false;
    bool m_failed = false;
    bool m_skipLine = false;
    int m_line = 1;
    int m_recordLine = 1;
    int m_recordStart = 0;
    int m_recordEnd = 0;
    int m_damagedLine = 0;
    bool m_cut = false;
    bool m_terminated = false;
    bool m_lastFieldNamed = false;
    qint64 m_read = 0;
};

QString fieldText(const QVector<QByteArray> &fields, int i)
{
    return utf8Text(fields.value(i));
}

Summary failed(Status status, int line = 0)
{
    Summary s;
    s.status = status;
    s.line = line;
    return s;
}

// Why the source gave no record.
Summary sourceFailed(CsvSource::Outcome outcome, const CsvSource &source)
{
    switch (outcome) {
    case CsvSource::Cancelled:
        return failed(Status::Cancelled);
    case CsvSource::ReadFailed:
        return failed(Status::Unreadable);
    case CsvSource::Utf16:
        return failed(Status::NotUtf8, 1);
    case CsvSource::NotUtf8:
        return failed(Status::NotUtf8, source.damagedLine());
    default:
        return failed(Status::Damaged, source.damagedLine());
    }
}

Summary wrongHeadings(const Headings &headings, int line)
{
    Summary s = failed(Status::WrongHeadings, line);
    s.heading = headings.found;
    s.expectedHeading = headings.expected;
    return s;
}

// ---- another export pasted below the first ----

// It begins at any of its heading lines: the pet heading, the pet line right
// before the reading headings (the line above it left out), or the reading
// headings alone. Its readings are read on only when its pet line names the
// file's first pet.
struct PastedExport {
    int line = 0; // where it begins; 0 while there is none
    bool awaitsPetLine = false; // its pet heading read: the pet line comes next
    std::optional<QVector<QByteArray>> petLine;
};

// Asked of every line: the first two headings, which no unit changes, as bytes.
bool isReadingHeadings(const QVector<QByteArray> &cells)
{
    static const QStringList headings = ExportFormat::columnHeadings(QStringLiteral("mg/dL"));
    static const QByteArray time = headings.at(0).toUtf8(), raw = headings.at(1).toUtf8();
    return cells.size() > 1 && cells.at(0).trimmed() == time && cells.at(1).trimmed() == raw;
}

// Fields that point into a reader's buffer, as fields of their own.
QVector<QByteArray> owned(const QVector<QByteArray> &fields)
{
    QVector<QByteArray> out;
    out.reserve(fields.size());
    for (const QByteArray &f : fields)
        out.append(QByteArray(f.constData(), f.size()));
    return out;
}

// What a pet line says of its pet besides the name.
const char *const kPetDetails[] = { "species", "birthday", "sex" };

QString petName(const QJsonObject &pet)
{
    return pet.value(QLatin1String("user_name")).toString();
}

// Whether two pet lines' texts of one detail mean the same: a sex as any
// language the writers use has it, a species (which the export writes as
// stored, in no language) whatever its case.
bool sameDetail(const char *key, const QString &a, const QString &b)
{
    if (qstrcmp(key, "species") == 0)
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
    if (qstrcmp(key, "sex") == 0) {
        const QString codeA = ExportFormat::sexCode(a), codeB = ExportFormat::sexCode(b);
        if (!codeA.isEmpty() && !codeB.isEmpty())
            return codeA == codeB;
    }
    return a == b;
}

QString petDetail(const QJsonObject &pet, const char *key)
{
    return pet.value(QLatin1String(key)).toString();
}

bool samePet(const QJsonObject &a, const QJsonObject &b)
{
    for (const char *key : kPetDetails) {
        if (!sameDetail(key, petDetail(a, key), petDetail(b, key)))
            return false;
    }
    return petName(a) == petName(b);
}

// The two pets by name; where the names do not tell them apart, each with
// what else its pet line says that the other's does not.
QStringList shownPets(const QJsonObject &first, const QJsonObject &second)
{
    if (petName(first) != petName(second) && !petName(first).isEmpty() && !petName(second).isEmpty())
        return { petName(first), petName(second) };
    const auto shown = [](const QJsonObject &pet, const QJsonObject &other) {
        QStringList differing;
        for (const char *key : kPetDetails) {
            const QString value = petDetail(pet, key);
            if (!sameDetail(key, value, petDetail(other, key)))
                differing << value;
        }
        if (differing.isEmpty())
            return petName(pet);
        return (petName(pet) + QLatin1String(" (") + differing.join(QLatin1String(", ")) + QLatin1Char(')')).trimmed();
    };
    return { shown(first, second), shown(second, first) };
}

// Another pet's export begins at line.
Summary severalPets(const QJsonObject &first, const QJsonObject &second, int line)
{
    Summary s = failed(Status::SeveralPets, line);
    s.pets = shownPets(first, second);
    return s;
}

// Another export begins at line without the pet line that would name its pet.
Summary unnamedPet(const QJsonObject &first, int line)
{
    Summary s = failed(Status::SeveralPets, line);
    s.pets = QStringList { petName(first) };
    return s;
}

// A part of the other layout begins at line, in a file of this layout.
Summary otherLayout(const QJsonObject &first, Layout layout, int line)
{
    Summary s = unnamedPet(first, line);
    s.layout = layout;
    s.otherLayout = layout == Layout::Diary ? Layout::Export : Layout::Diary;
    return s;
}

// ---- the diary layout ----

// A diary's heading line begins with this column; the comma-separated import
// knows a diary by it on line 4.
const char kDiaryFirstHeading[] = "device_id";

bool isDiaryHeadings(const QStringList &fields)
{
    return fields.value(0).contains(QLatin1String(kDiaryFirstHeading));
}

// The pet of a diary's pet line, split as every line of the file is: name,
// birthday and sex; a diary names no species.
QJsonObject diaryPet(const QStringList &fields)
{
    QJsonObject pet;
    pet.insert(QStringLiteral("used"), QStringLiteral("ok"));
    pet.insert(QStringLiteral("user_name"), withoutLineBreaks(fields.value(0)));
    pet.insert(QStringLiteral("birthday"), fields.value(1));
    pet.insert(QStringLiteral("sex"), fields.value(2));
    return pet;
}

// Three groups of digits with one separator between them, as a birthday is
// written, also after a spreadsheet wrote it again.
bool looksLikeDate(const QString &text)
{
    for (const QChar separator : { QLatin1Char('-'), QLatin1Char('/'), QLatin1Char('.') }) {
        const QStringList parts = text.split(separator);
        if (parts.size() == 3
            && std::all_of(parts.cbegin(), parts.cend(), [](const QString &p) { return digitsValue(p, 4) >= 0; }))
            return true;
    }
    return false;
}

// A clock time, read or not: digits, then a ":" ("25:00:00", "8:30 PM").
bool looksLikeClock(const QString &text)
{
    return !text.isEmpty() && text.at(0).isDigit() && text.contains(QLatin1Char(':'));
}

// A line in the shape of a diary's pet line, a spreadsheet's empty cells
// after it aside: a name, then a birthday (a date, or empty) and a sex in any
// words (not a number, a date or a time, or empty), not both empty, nothing
// more. It is asked only of lines that gave no reading. No other line of a
// diary or an export has that shape: a reading line holds its glucose value
// (a number, or empty) second, then its date and more; the title above the
// pet line is a single field; heading lines hold no date; and an export's
// pet line holds its species second and its sex fourth.
bool shapedAsDiaryPet(QStringList fields)
{
    for (QString &f : fields)
        f = withoutLineBreaks(f).trimmed();
    while (!fields.isEmpty() && fields.constLast().isEmpty())
        fields.removeLast();
    if (fields.size() < 2 || fields.size() > 3 || fields.at(0).isEmpty())
        return false;
    const QString &birthday = fields.at(1);
    const QString sex = fields.value(2);
    bool number = false;
    sex.toDouble(&number);
    return (birthday.isEmpty() || looksLikeDate(birthday)) && !number && !looksLikeDate(sex)
        && !sex.contains(QLatin1Char(':'));
}

// The first field of a diary's heading line, as the export reader meets it.
bool isDiaryHeadingField(const QByteArray &field)
{
    return field.trimmed() == kDiaryFirstHeading;
}

// A heading line of either layout, whole: the export's pet heading or its
// reading headings, or a diary's heading line. Such a line begins a part of
// a file, never the rest of a field.
bool isHeadingLine(const QVector<QByteArray> &fields)
{
    const auto text = [&fields](int i) { return fields.value(i).trimmed(); };
    if (text(0) == "name" && text(1) == "species" && text(2) == "birthday" && text(3) == "sex")
        return true;
    if (isDiaryHeadingField(fields.value(0)) && fields.size() > 1)
        return true;
    return isReadingHeadings(fields) && readHeadings(fields).ours;
}

// A heading line of an export (its pet heading or its reading headings),
// which no line of a diary is.
bool isExportHeadings(const QStringList &fields)
{
    static const QStringList readingHeadings = ExportFormat::columnHeadings(QStringLiteral("mg/dL"));
    const QString first = fields.value(0).trimmed(), second = fields.value(1).trimmed();
    return (first == QLatin1String("name") && second == QLatin1String("species"))
        || (first == readingHeadings.at(0) && second == readingHeadings.at(1));
}

// Builds readings from a diary's reading lines, by the columns its heading line names.
class DiaryReader {
public:
    // Misfit: a reading's line whose fields do not fit the heading line:
    // fewer, as a line cut short (at the end of a copy, or then ended by a
    // line end), which may have lost part of its time, value or memo; or
    // more that hold text, as where a comma split a field or the heading
    // line was cut. Its fields would land in the wrong columns or be lost.
    enum Outcome { Blank, Taken, Undated, Misfit, SinkFailed };

    DiaryReader(Sink &sink, Summary &summary)
        : m_sink(sink)
        , m_summary(summary)
    {
    }

    // Another diary's headings replace those before; its readings carry
    // nothing over from the other's.
    void headings(const QStringList &headings)
    {
        startDiary();
        m_effectAt.clear();
        QHash<QString, int> columnOf;
        for (int i = 0; i < headings.size(); ++i)
            columnOf.insert(withoutLineBreaks(headings.at(i)), i);
        static const struct {
            const char *heading;
            Effect effect;
        } table[] = { { kDiaryFirstHeading, Device }, { "glucose(mg/dL)", Glucose }, { "date", Date }, { "time", Time },
            { "cs", Cs }, { "postmeal", PostMeal }, { "nomark", NoMark }, { "Lo", Lo }, { "Hi", Hi },
            { "fasting", Fasting }, { "manual", Manual }, { "insulin_type", InsulinType },
            { "insulin_amount", InsulinAmount }, { "exercise", Exercise }, { "memo", Memo }, { "meal", Meal },
            { "ketone", Ketone } };
        // Each position goes to the first heading of the table that names it; a
        // heading the file lacks counts as column 1.
        for (const auto &entry : table) {
            const int column = columnOf.value(QLatin1String(entry.heading), 0);
            if (!m_effectAt.contains(column))
                m_effectAt.insert(column, entry.effect);
        }
        m_dateColumn = m_effectAt.key(Date, -1);
        m_timeColumn = m_effectAt.key(Time, -1);
        m_named = headings.size();
        while (m_named > 0 && withoutLineBreaks(headings.at(m_named - 1)).trimmed().isEmpty())
            --m_named;
    }

    // A reading's own line, split on its own: its time reads with its date
    // (or with the date of the line before, where the time comes first), or
    // its date and time have a reading's shape though one of them cannot be
    // read (a time of 25:00:00). Heading lines aside, nothing else of a
    // diary has that shape.
    bool shapedAsReading(const QVector<QByteArray> &fields) const
    {
        if (m_timeColumn < 0 || fields.size() <= m_timeColumn)
            return false;
        const QString time = utf8Text(fields.at(m_timeColumn)).trimmed();
        const bool ownDate = m_dateColumn >= 0 && m_dateColumn < m_timeColumn;
        const QString date = ownDate ? utf8Text(fields.at(m_dateColumn)).trimmed() : m_dateText;
        return readMoment(QString(), date + QLatin1Char(' ') + time).isValid()
            || (looksLikeDate(date) && looksLikeClock(time));
    }

    // What keeps a reading's line that gave no reading from being one: its
    // date or its time, and what stands there. None for a line with neither
    // a date nor a clock time where the headings put them (a note, a pet line).
    QPair<UnreadField, QString> unreadOf(const QStringList &fields) const
    {
        const auto text = [&fields](int column) { return withoutLineBreaks(fields.value(column)).trimmed(); };
        const QString date = m_dateColumn >= 0 ? text(m_dateColumn) : QString();
        const QString time = m_timeColumn >= 0 ? text(m_timeColumn) : QString();
        if (!looksLikeDate(date) && !looksLikeClock(time))
            return { UnreadField::None, QString() };
        if (!dateFrom(kDefaultOrder, date).isValid())
            return { UnreadField::Date, date };
        return { UnreadField::Time, time };
    }

    // The date and the device carry from one reading line to the next, within one diary.
    void startDiary()
    {
        m_dateText.clear();
        m_deviceText.clear();
    }

    // number: the line's, from 1. An undated line is not counted here: it
    // may begin another diary.
    Outcome reading(const QStringList &fields, int number)
    {
        if (std::all_of(fields.cbegin(), fields.cend(),
                [](const QString &f) { return withoutLineBreaks(f).trimmed().isEmpty(); }))
            return Blank;
        QJsonObject o;
        bool dated = false;
        qint64 moment = 0;
        auto flag = [&o](const QString &field, const char *key, const char *value) {
            if (field == QLatin1String("1"))
                o.insert(QLatin1String(key), QLatin1String(value));
        };
        for (int p = 0; p < fields.size(); ++p) {
            const QString field = withoutLineBreaks(fields.at(p));
            switch (m_effectAt.value(p, None)) {
            case None:
                break;
            case Device:
                if (field != QLatin1String("0")) {
                    o.insert(QStringLiteral("sn"), field);
                    m_deviceText = field;
                    if (field.contains(QLatin1String("Pelko Diary")))
                        o.insert(QStringLiteral("cloud"), QStringLiteral("kqx"));
                }
                break;
            case Glucose:
                o.insert(QStringLiteral("glucose_data"), field);
                o.insert(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
                break;
            case Date:
                m_dateText = field;
                break;
            case Time: {
                // The date of the line (or of the line before) with this time;
                // the date text itself does not grow.
                const QDateTime at = readMoment(QString(), m_dateText + QLatin1Char(' ') + field);
                dated = at.isValid();
                if (dated) {
                    moment = at.toMSecsSinceEpoch();
                    o.insert(QStringLiteral("dDate"), QString::number(moment));
                    const int offset = at.offsetFromUtc();
                    WallClock wall { at.date(), at.time().msecsSinceStartOfDay() / 1000 };
                    o.insert(QStringLiteral("time"), QString::fromLatin1(isoText(wall, offset, offset == 0)));
                }
                break;
            }
            case Cs:
                flag(field, "flag_cs", "cs");
                break;
            case PostMeal:
                flag(field, "flag_meal", "af");
                break;
            case NoMark:
                flag(field, "flag_nomark", "nm");
                break;
            case Lo:
                flag(field, "flag_hilo", "Lo");
                break;
            case Hi:
                flag(field, "flag_hilo", "Hi");
                break;
            case Fasting:
                flag(field, "flag_fasting", "fs");
                break;
            case Manual:
                o.insert(QStringLiteral("manual"),
                    field == QLatin1String("N") && !m_deviceText.isEmpty() ? m_deviceText : field);
                break;
            case InsulinType:
                o.insert(QStringLiteral("insulin_type"), field);
                break;
            case InsulinAmount:
                o.insert(QStringLiteral("insulin_amount"), field);
                break;
            case Exercise:
                o.insert(QStringLiteral("exercise"), field);
                break;
            case Memo:
                // A memo keeps its line breaks, as in an export.
                o.insert(QStringLiteral("memo"), fields.at(p));
                break;
            case Meal:
                o.insert(QStringLiteral("meal"), field);
                break;
            case Ketone:
                flag(field, "flag_ketone", "kt");
                break;
            }
        }
        if (!dated)
            return Undated;
        if (fields.size() < m_named
            || std::any_of(fields.cbegin() + std::min(m_named, int(fields.size())), fields.cend(),
                [](const QString &f) { return !withoutLineBreaks(f).trimmed().isEmpty(); }))
            return Misfit;
        if (!m_sink.take(QJsonDocument(o).toJson(QJsonDocument::Compact), number))
            return SinkFailed;
        counted(m_summary, moment);
        return Taken;
    }

private:
    enum Effect {
        None,
        Device,
        Glucose,
        Date,
        Time,
        Cs,
        PostMeal,
        NoMark,
        Lo,
        Hi,
        Fasting,
        Manual,
        InsulinType,
        InsulinAmount,
        Exercise,
        Memo,
        Meal,
        Ketone
    };

    Sink &m_sink;
    Summary &m_summary;
    QHash<int, Effect> m_effectAt;
    int m_dateColumn = -1;
    int m_timeColumn = -1;
    int m_named = 0; // headings up to the last one that is not empty
    QString m_dateText;
    QString m_deviceText;
};

// A diary file record by record: its pet on line 2, its headings on line 4,
// its readings below. Another diary pasted below begins at its pet line,
// known by its shape (or as the file's own pet line again), or at its heading
// line, whose pet line stands above it as line 2 does above line 4. It is
// read on, under its own headings or those above, when its pet line names
// the file's pet; another pet, headings that no pet line names, an export's
// heading lines, or any other line that gave no reading with readings below
// it, end the reading with nothing of the file taken.
class DiaryFile {
public:
    explicit DiaryFile(Sink &sink)
        : m_reader(sink, m_summary)
    {
    }

    // Whether a line on its own is a record of this diary: a heading line,
    // and below the headings a reading's line.
    bool standsAlone(const QVector<QByteArray> &fields) const
    {
        return isHeadingLine(fields) || (m_records >= 4 && m_reader.shapedAsReading(fields));
    }

    // fields: the record split as every record of the file is; text: the
    // record as the file holds it; line: where it begins in the file, from
    // 1 (a quoted memo may take several). False ends the reading; finish()
    // says why.
    bool record(const QStringList &fields, const QString &text, int line)
    {
        const int n = ++m_records;
        if (n <= 4) {
            if (n == 2) {
                m_summary.pet = diaryPet(fields);
            } else if (n == 4) {
                if (savedWithSemicolons(fields))
                    return stop(failed(Status::Semicolons));
                m_reader.headings(fields);
            }
            return true;
        }
        if (isDiaryHeadings(fields))
            return otherHeadings(fields, n, line);
        if (isExportHeadings(fields))
            return exportHeadings(fields, n, line);
        switch (m_reader.reading(fields, line)) {
        case DiaryReader::Blank:
            return true;
        case DiaryReader::Misfit:
            skippedAt(m_summary, line);
            return true;
        case DiaryReader::SinkFailed:
            return stop(failed(Status::Unreadable));
        case DiaryReader::Taken:
            // A diary whose headings were left out reads on under those above.
            m_petLine = 0;
            // A line that gave nothing has readings below it: whatever its
            // shape (a pet line of another form, a note, a reading whose
            // time cannot be read), they may be another pet's, and are not
            // taken without the user seeing that line.
            if (!m_held.isEmpty())
                return stop(inDiary(unreadLine(m_held.constFirst())));
            return true;
        case DiaryReader::Undated:
            break;
        }
        // Its pet line is read as its shape was: quotes group commas, so
        // that a name with a comma is one name.
        if (shapedAsDiaryPet(fields) || samePet(m_summary.pet, diaryPet(fields)))
            return otherPetLine(fields, text, n, line);
        // It waits: right above another diary's pet line, it is that diary's
        // own first line; below it, readings may show it to be a line that
        // cannot be passed over.
        m_held.append(Held { n, line, fields, text });
        if (m_held.size() > kHeadLines)
            skippedAt(m_summary, m_held.takeFirst().line);
        return true;
    }

    // A record that cannot be taken whole, at line: too long to be one of
    // the diary's, or cut by the end of the file.
    void notWhole(int line)
    {
        ++m_records;
        skippedAt(m_summary, line);
    }

    Summary finish()
    {
        if (m_failure)
            return *m_failure;
        if (m_records < 4)
            return failed(Status::NotExport);
        endHeld(m_records + 1);
        m_summary.status = Status::Read;
        return m_summary;
    }

private:
    // The lines above a diary's headings: line 1, the pet, line 3.
    static constexpr int kHeadLines = 3;

    // A record that gave nothing, while it may head another diary.
    struct Held {
        int record = 0; // counted from 1, as the diary's own lines are
        int line = 0; // in the file
        QStringList fields;
        QString text;
    };

    bool stop(const Summary &failure)
    {
        m_failure = failure;
        return false;
    }

    // A diary's heading line saved again with ";" between fields: one field
    // that begins with the first heading, quoted or not.
    static bool savedWithSemicolons(const QStringList &fields)
    {
        if (fields.size() != 1)
            return false;
        QString line = fields.first();
        line.remove(QLatin1Char('"'));
        return line.contains(QLatin1Char(';'))
            && line.section(QLatin1Char(';'), 0, 0).trimmed() == QLatin1String(kDiaryFirstHeading);
    }

    // Another diary begins at line.
    static Summary inDiary(Summary refused)
    {
        refused.layout = refused.otherLayout = Layout::Diary;
        return refused;
    }

    Summary unreadLine(const Held &held) const
    {
        Summary s = failed(Status::UnreadLine, held.line);
        s.pets = QStringList { petName(m_summary.pet) };
        s.text = held.text;
        const auto unread = m_reader.unreadOf(held.fields);
        s.unreadField = unread.first;
        s.unreadText = unread.second;
        return s;
    }

    // Another diary's pet line (also one whose headings are left out).
    bool otherPetLine(const QStringList &fields, const QString &text, int n, int line)
    {
        const QJsonObject pet = diaryPet(fields);
        if (!samePet(m_summary.pet, pet)) {
            Summary refused = inDiary(severalPets(m_summary.pet, pet, line));
            // Among the readings, with no diary's first line above it, it
            // may as well be a note: it is shown as it stands.
            if (m_held.isEmpty() || m_held.constLast().record != n - 1)
                refused.text = text;
            return stop(refused);
        }
        endHeld(n - 1);
        m_petLine = n;
        m_reader.startDiary();
        return true;
    }

    // The held record where the pet line of the diary whose headings are
    // record n stands, right above them or with a line between, when it is
    // one: below that diary's first line, more than a name alone, or a name
    // with the two empty fields after it that a hand leaves (a spreadsheet
    // pads a diary's first line as it pads a pet line). A first line alone
    // there means the pet line is missing.
    const Held *heldPetLine(int n) const
    {
        if (m_held.isEmpty() || n - m_held.constLast().record > 2)
            return nullptr;
        const Held &held = m_held.constLast();
        const bool belowFirstLine = m_held.size() > 1 && m_held.at(m_held.size() - 2).record == held.record - 1;
        const auto named = std::count_if(held.fields.cbegin(), held.fields.cend(),
            [](const QString &f) { return !withoutLineBreaks(f).trimmed().isEmpty(); });
        return belowFirstLine || named > 1 || (named == 1 && held.fields.size() == 3) ? &held : nullptr;
    }

    bool otherHeadings(const QStringList &fields, int n, int line)
    {
        // Its pet line was read already, right above or with a line between.
        // The line there is not taken for one unseen: it may be a diary's
        // first line, its pet line left out.
        if (m_petLine == 0 || n - m_petLine > 2) {
            if (const Held *pet = heldPetLine(n))
                return stop(inDiary(severalPets(m_summary.pet, diaryPet(pet->fields), pet->line)));
            return stop(inDiary(unnamedPet(m_summary.pet, line)));
        }
        endHeld(m_petLine - 1);
        m_petLine = 0;
        m_reader.headings(fields);
        return true;
    }

    // An export pasted into the diary begins at its pet heading, or at the
    // line right above its reading headings where one waits (its pet line).
    bool exportHeadings(const QStringList &fields, int n, int line)
    {
        const bool petHeading = fields.value(1).trimmed() == QLatin1String("species");
        const bool lineAbove = !m_held.isEmpty() && m_held.constLast().record == n - 1;
        return stop(
            otherLayout(m_summary.pet, Layout::Diary, petHeading || !lineAbove ? line : m_held.constLast().line));
    }

    // The records held from record on are another diary's own lines above
    // its headings; those before it could not be read.
    void endHeld(int record)
    {
        for (const Held &held : qAsConst(m_held)) {
            if (held.record < record)
                skippedAt(m_summary, held.line);
        }
        m_held.clear();
    }

    Summary m_summary;
    DiaryReader m_reader;
    std::optional<Summary> m_failure;
    QVector<Held> m_held;
    int m_records = 0;
    int m_petLine = 0; // another diary's pet line (a record), while its headings may follow
};

// The diary file, its records split as an export's are, by the one grammar:
// a quoted memo keeps its line breaks, in files whose lines end in LF or in
// CR LF alike, and a quote never joins a reading's line to the line above.
Summary readDiaryStream(QIODevice &file, Sink &sink, const Control &control)
{
    CsvSource source(file, control);
    DiaryFile diary(sink);
    source.setLineTest([&diary](const QVector<QByteArray> &fields) { return diary.standsAlone(fields); });
    QVector<QByteArray> fields;
    QStringList texts;
    while (true) {
        const CsvSource::Outcome outcome = source.next(fields);
        switch (outcome) {
        case CsvSource::Record:
            // A quote open to the end of the file: the file was cut inside it.
            if (source.recordCut()) {
                diary.notWhole(source.recordLine());
                break;
            }
            texts.clear();
            for (const QByteArray &f : qAsConst(fields))
                texts << utf8Text(f);
            if (!diary.record(texts, utf8Text(source.recordBytes()), source.recordLine()))
                return diary.finish();
            break;
        case CsvSource::TooLong:
            diary.notWhole(source.recordLine());
            break;
        case CsvSource::End:
            return diary.finish();
        default:
            return sourceFailed(outcome, source);
        }
    }
}

// ---- SpreadsheetML ----

// "HH:mm:ss" at from.
bool isClockTime(const QByteArray &text, int from)
{
    const char *p = text.constData() + from;
    return text.size() >= from + 8 && digits(p, 2) >= 0 && p[2] == ':' && digits(p + 3, 2) >= 0 && p[5] == ':'
        && digits(p + 6, 2) >= 0;
}

class WorkbookReader {
public:
    WorkbookReader(QIODevice &file, Sink &sink, const Control &control)
        : m_xml(file, control.progress)
        , m_control(control)
        , m_rows(sink, m_summary)
    {
    }

    Summary read()
    {
        while (!m_done) {
            if (m_control.cancel && m_control.cancel->load(std::memory_order_relaxed))
                return failed(Status::Cancelled);
            switch (m_xml.next()) {
            case XmlPullReader::StartElement:
                if (!startElement())
                    return m_failure;
                break;
            case XmlPullReader::EndElement:
                if (!endElement())
                    return m_failure;
                break;
            case XmlPullReader::Text:
                if (m_inData) {
                    if (m_cellText.size() + m_xml.textSize() > kMaxRecordBytes)
                        m_rowTooLong = true;
                    else
                        m_cellText.append(m_xml.text(), m_xml.textSize());
                }
                break;
            case XmlPullReader::EndOfDocument:
                m_done = true;
                break;
            case XmlPullReader::Error:
                return broken();
            }
        }
        if (!m_headingSeen)
            return failed(Status::NotExport);
        if (m_waiting) {
            Waiting w = std::move(*m_waiting);
            m_waiting.reset();
            if (!readingRow(w.cells, w.dateTimeCells, w.row, false))
                return m_failure;
        }
        if (m_other.awaitsPetLine)
            return unnamedPet(m_summary.pet, m_other.line);
        if (m_other.petLine && !otherPetTaken())
            return m_failure;
        if (!m_rows.finish())
            return failed(Status::Unreadable);
        m_summary.status = Status::Read;
        return m_summary;
    }

private:
    enum Kind { Workbook, Worksheet, Table, Row, Cell, Data, Other };

    Summary broken() const
    {
        if (m_xml.failure() == XmlPullReader::ReadFailed)
            return failed(Status::Unreadable);
        // A document type is refused outright; before its heading a file is
        // simply not ours; after it, it is damaged.
        if (!m_headingSeen || m_xml.failure() == XmlPullReader::DocumentType)
            return failed(Status::NotExport);
        return failed(Status::Damaged, m_xml.lineNumber());
    }

    bool stop(const Summary &failure)
    {
        m_failure = failure;
        return false;
    }

    template <int N> bool isOurs(const char (&name)[N]) const
    {
        static const QByteArray none;
        return m_xml.is(kSpreadsheetNs, name) || m_xml.is(none, name);
    }

    // An ss: attribute (or one without a prefix); empty when absent.
    template <int N> QByteArray attributeText(const char (&name)[N]) const
    {
        QByteArray value;
        if (!m_xml.attribute(kSpreadsheetNs, name, &value))
            m_xml.attribute(QByteArray(), name, &value);
        return value;
    }

    // The same as a positive number, at most a few million rows or columns; 0 when absent.
    template <int N> int number(const char (&name)[N]) const
    {
        return std::min(std::max(0, attributeText(name).trimmed().toInt()), kMaxIndex);
    }

    bool startElement()
    {
        const Kind parent = m_stack.isEmpty() ? Other : m_stack.last();
        Kind kind = Other;
        if (m_stack.isEmpty()) {
            if (!isOurs("Workbook"))
                return stop(failed(Status::NotExport));
            kind = Workbook;
        } else if (parent == Workbook && !m_worksheetSeen && isOurs("Worksheet")) {
            m_worksheetSeen = true;
            kind = Worksheet;
        } else if (parent == Worksheet && !m_tableSeen && isOurs("Table")) {
            m_tableSeen = true;
            kind = Table;
        } else if (parent == Table && isOurs("Row")) {
            kind = Row;
            const int index = number("Index");
            m_row = index > 0 ? index : std::min(m_row + 1, kMaxIndex);
            m_cells.clear();
            m_dateTimeCells.clear();
            m_column = 0;
            m_rowTooLong = false;
            const QByteArray &ns = m_xml.defaultNamespace();
            if ((ns.isEmpty() || ns == kSpreadsheetNs) && m_xml.takeStringCells(&m_cells))
                return rowEnded(); // read whole, end tag included
        } else if (parent == Row && isOurs("Cell")) {
            kind = Cell;
            const int index = number("Index");
            m_column = index > 0 ? index : std::min(m_column + 1, kMaxIndex);
            m_mergeAcross = number("MergeAcross");
            m_cellText.clear();
            m_cellHasData = false;
        } else if (parent == Cell && !m_cellHasData && isOurs("Data")) {
            kind = Data;
            m_cellHasData = true;
            m_inData = true;
            m_cellIsDateTime = attributeText("Type") == "DateTime";
        }
        // Inside Data, markup formats the text: its characters count, as they
        // do while m_inData holds.
        m_stack.append(kind);
        return true;
    }

    bool endElement()
    {
        if (m_stack.isEmpty())
            return true;
        const Kind kind = m_stack.takeLast();
        switch (kind) {
        case Data:
            m_inData = false;
            return true;
        case Cell:
            if (m_cellHasData && m_column > 0) {
                // No column of ours lies that far out; a cell there is content that does not fit.
                if (m_column > 256) {
                    if (!m_cellText.isEmpty())
                        m_rowTooLong = true;
                } else {
                    if (m_cells.size() < m_column)
                        m_cells.resize(m_column);
                    m_cells[m_column - 1] = m_cellText;
                    if (m_cellIsDateTime)
                        m_dateTimeCells.append(m_column - 1);
                }
            }
            m_column = std::min(m_column + m_mergeAcross, kMaxIndex);
            return true;
        case Row:
            return rowEnded();
        case Table:
        case Workbook:
            m_done = true; // only the first table of the first worksheet is read
            return true;
        default:
            return true;
        }
    }

    // A DateTime cell in the export's own form: "yyyy-MM-dd HH:mm:ss", or the
    // date alone for a date cell. Text without a clock time stays as it is.
    static void convertDateTimes(QVector<QByteArray> &cells, const QVector<int> &dateTimeCells, bool withTime)
    {
        for (int c : dateTimeCells) {
            QByteArray &cell = cells[c];
            const int t = cell.indexOf('T');
            if (t < 0 || !isClockTime(cell, t + 1))
                continue;
            QByteArray time = cell.mid(t + 1, 8);
            cell.truncate(t);
            if (withTime || time != "00:00:00")
                cell += ' ' + time;
        }
    }

    bool rowEnded()
    {
        if (m_row <= m_lastRow) {
            // Rows out of order belong to no layout of ours.
            if (m_headingSeen)
                skippedAt(m_summary, m_row);
            return true;
        }
        m_lastRow = m_row;
        if (!m_headingSeen) {
            if (m_row != 1 || m_cells.value(2) != "species")
                return stop(failed(Status::NotExport));
            m_headingSeen = true;
            return true;
        }
        if (m_row == 2) {
            convertDateTimes(m_cells, m_dateTimeCells, false);
            m_summary.pet = takePetRow(m_cells);
            return true;
        }
        if (m_row == 3)
            return useHeadings();
        return rowBelowHeadings();
    }

    // The pet of a pet row; its cells past the sex tell how the readings
    // below it are read.
    QJsonObject takePetRow(const QVector<QByteArray> &cells)
    {
        m_rows.setPetFields(fieldText(cells, 5), fieldText(cells, 8));
        QJsonObject pet;
        pet.insert(QStringLiteral("user_name"), fieldText(cells, 0));
        pet.insert(QStringLiteral("species"), fieldText(cells, 2));
        pet.insert(QStringLiteral("birthday"), fieldText(cells, 3));
        pet.insert(QStringLiteral("sex"), fieldText(cells, 4));
        return pet;
    }

    bool useHeadings()
    {
        const Headings headings = readHeadings(m_cells);
        if (!headings.ours)
            return stop(wrongHeadings(headings, m_row));
        m_rows.setHeadings(headings);
        // A spreadsheet leaves out a row's empty cells at its end, but the
        // offset is never empty: a row that ends before it was cut.
        m_rows.setRequiredFields(headings.withOffsets ? kOffsetColumn + 1 : 0);
        m_readingHeadingsSeen = true;
        return true;
    }

    // A pet row is never one of dates, and a date cell starts a reading.
    bool beginsReading() const { return m_dateTimeCells.contains(0) || m_rows.startsDated(m_cells); }

    bool rowBelowHeadings()
    {
        const bool petHeading = m_cells.value(2) == "species";
        const bool readingHeadings = isReadingHeadings(m_cells);
        if (m_waiting) {
            Waiting w = std::move(*m_waiting);
            m_waiting.reset();
            if (readingHeadings) {
                convertDateTimes(w.cells, w.dateTimeCells, false);
                m_other.line = w.row;
                m_other.petLine = std::move(w.cells);
            } else if (!readingRow(w.cells, w.dateTimeCells, w.row, false)) {
                return false;
            }
        }
        if (m_other.awaitsPetLine) {
            if (petHeading || readingHeadings || m_rowTooLong || beginsReading())
                return stop(unnamedPet(m_summary.pet, m_other.line));
            convertDateTimes(m_cells, m_dateTimeCells, false);
            m_other.awaitsPetLine = false;
            m_other.petLine = m_cells;
            return true;
        }
        // Its reading headings left out: its rows are read under those above.
        if (m_other.petLine && !readingHeadings && !otherPetTaken())
            return false;
        if (petHeading) {
            if (!m_rows.finish())
                return stop(failed(Status::Unreadable));
            m_other = PastedExport { m_row, true, std::nullopt };
            return true;
        }
        if (readingHeadings) {
            if (!m_rows.finish())
                return stop(failed(Status::Unreadable));
            if (!m_other.petLine)
                return stop(unnamedPet(m_summary.pet, m_row));
            return otherPetTaken() && useHeadings();
        }
        if (!m_rowTooLong && !allEmpty(m_cells) && !beginsReading()) {
            m_waiting = Waiting { m_cells, m_dateTimeCells, m_row };
            return true;
        }
        return readingRow(m_cells, m_dateTimeCells, m_row, m_rowTooLong);
    }

    // Another export's readings go on only under the file's first pet.
    bool otherPetTaken()
    {
        const QJsonObject pet = takePetRow(*m_other.petLine);
        if (!samePet(m_summary.pet, pet))
            return stop(severalPets(m_summary.pet, pet, m_other.line));
        m_other = PastedExport();
        return true;
    }

    bool readingRow(QVector<QByteArray> &cells, const QVector<int> &dateTimeCells, int row, bool tooLong)
    {
        // Without their headings, nothing tells what the cells are.
        if (!m_readingHeadingsSeen)
            return stop(wrongHeadings(readHeadings({}), 3));
        if (tooLong) {
            skippedAt(m_summary, row);
            return true;
        }
        convertDateTimes(cells, dateTimeCells, true);
        if (m_rows.add(cells, row) == RowBuilder::SinkFailed)
            return stop(failed(Status::Unreadable));
        return true;
    }

    // A row below the headings that begins no reading waits for the next
    // one: reading headings after it make it the pet row of another export.
    struct Waiting {
        QVector<QByteArray> cells;
        QVector<int> dateTimeCells;
        int row = 0;
    };

    XmlPullReader m_xml;
    const Control &m_control;
    Summary m_summary;
    RowBuilder m_rows;
    Summary m_failure;
    QVector<Kind> m_stack;
    QVector<QByteArray> m_cells;
    QVector<int> m_dateTimeCells;
    QByteArray m_cellText;
    int m_row = 0;
    int m_lastRow = 0;
    PastedExport m_other;
    std::optional<Waiting> m_waiting;
    int m_column = 0;
    int m_mergeAcross = 0;
    bool m_inData = false;
    bool m_cellHasData = false;
    bool m_cellIsDateTime = false;
    bool m_rowTooLong = false;
    bool m_done = false;
    bool m_headingSeen = false;
    bool m_readingHeadingsSeen = false;
    bool m_worksheetSeen = false;
    bool m_tableSeen = false;
};

// Collects what a reader hands on, for the readers over bytes.
class Collector : public Sink {
public:
    bool take(const QByteArray &json, int) override
    {
        m_readings.append(QJsonDocument::fromJson(json).object());
        return true;
    }
    QJsonArray reversed() const
    {
        QJsonArray out;
        for (auto it = m_readings.crbegin(); it != m_readings.crend(); ++it)
            out.append(*it);
        return out;
    }

private:
    QList<QJsonObject> m_readings;
};

Result collected(const Summary &summary, const Collector &collector)
{
    Result r;
    static_cast<Summary &>(r) = summary;
    if (summary.status == Status::Read)
        r.readings = collector.reversed();
    return r;
}

} // namespace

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

QDateTime readMoment(const QString &dateOrder, const QString &text)
{
    WallClock w;
    if (wallClockFrom(dateOrder, text, &w) != TimeText::Read)
        return QDateTime();
    return QDateTime(w.date, QTime::fromMSecsSinceStartOfDay(w.seconds * 1000), Qt::OffsetFromUTC,
        ReadingTime::localOffsets(wallSeconds(w)).earlier);
}

qint64 parseImportDate(const QString &dateOrder, const QString &text, bool *ok)
{
    const QDateTime at = readMoment(dateOrder, text);
    *ok = at.isValid();
    return *ok ? at.toMSecsSinceEpoch() : 0;
}

QStringList splitQuotedLine(const QString &line)
{
    QStringList fields;
    if (line.isEmpty())
        return fields;
    const QByteArray bytes = line.toUtf8();
    QVector<QByteArray> split;
    SplitRecord record;
    splitRecord(bytes.constData(), 0, bytes.size(), true, nullptr, false, split, &record);
    for (const QByteArray &f : qAsConst(split))
        fields << utf8Text(f);
    return fields;
}

QList<QStringList> splitCsvRecords(const QByteArray &text)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    const Control control;
    CsvSource source(buffer, control);
    QList<QStringList> records;
    QVector<QByteArray> fields;
    while (true) {
        const CsvSource::Outcome outcome = source.next(fields);
        if (outcome == CsvSource::TooLong)
            continue;
        if (outcome != CsvSource::Record)
            break;
        QStringList record;
        for (const QByteArray &f : qAsConst(fields))
            record << utf8Text(withoutFormulaGuard(f));
        records << record;
    }
    return records;
}

namespace {

// A reading line of the older layout (no offset column) with fewer fields
// than its heading line waits for what follows. Spreadsheets leave out the
// separators of empty cells at the end of a row: when a line end follows and
// the next line begins a reading, or the file ends, the line is read with its
// missing fields empty, as long as it has the time and the value. Anything
// else following means it was cut, and it is skipped; so is a short last
// line that no line end follows, which is where a cut file ends.
// An older file wrote a memo's line break as it was, so a reading whose line
// ends in its memo goes on in the next lines. The parts are joined again
// while each further one begins with no date and the whole stays within the
// heading's fields; a reading of several lines that never comes whole was
// cut, and each of its lines is skipped (a spreadsheet that saves such a
// memo quotes it). Together the lines are held to a record's bound.
class ShortLine {
public:
    ShortLine(RowBuilder &rows, Summary &summary)
        : m_rows(rows)
        , m_summary(summary)
    {
    }

    void setWholeLineFields(int fields, bool memoLines)
    {
        m_whole = fields;
        m_memoLines = memoLines;
    }
    bool isShort(const QVector<QByteArray> &fields) const { return fields.size() < m_whole; }
    bool isHeld() const { return !m_fields.isEmpty(); }

    void hold(const QVector<QByteArray> &fields, int line, bool terminated)
    {
        for (const QByteArray &f : fields) {
            m_fields.append(QByteArray(f.constData(), f.size()));
            m_bytes += f.size() + 1;
        }
        m_lines.append(line);
        m_terminated = terminated;
    }

    // Takes the line when it goes on with the held reading's memo.
    bool joins(const QVector<QByteArray> &fields, int line, bool terminated)
    {
        if (!m_memoLines || m_fields.size() != kMemoColumn + 1 || m_fields.size() + fields.size() - 1 > m_whole
            || m_rows.startsDated(fields))
            return false;
        int bytes = 0;
        for (const QByteArray &f : fields)
            bytes += f.size() + 1;
        if (m_bytes + bytes > kMaxRecordBytes)
            return false;
        m_bytes += bytes;
        m_fields.last() += '\n' + fields.first();
        for (int i = 1; i < fields.size(); ++i)
            m_fields.append(QByteArray(fields.at(i).constData(), fields.at(i).size()));
        m_lines.append(line);
        m_terminated = terminated;
        return true;
    }
    bool isWhole() const { return m_fields.size() == m_whole; }

    // Hands on the held reading, whole or with its missing fields empty when
    // a reading or the end of the file follows, or skips its lines; false
    // when the sink failed.
    bool release(bool readingFollows, bool guarded)
    {
        if (m_fields.isEmpty())
            return true;
        bool ok = true;
        if (isWhole() || (readingFollows && m_terminated && m_lines.size() == 1 && m_fields.size() > kValueColumn)) {
            m_fields.resize(m_whole);
            if (guarded) {
                for (QByteArray &f : m_fields)
                    f = withoutFormulaGuard(f);
            }
            ok = m_rows.add(m_fields, m_lines.first()) != RowBuilder::SinkFailed;
        } else {
            for (int line : qAsConst(m_lines))
                skippedAt(m_summary, line);
        }
        m_fields.clear();
        m_lines.clear();
        m_bytes = 0;
        return ok;
    }

private:
    static constexpr int kValueColumn = 1;
    static constexpr int kMemoColumn = 5;

    RowBuilder &m_rows;
    Summary &m_summary;
    QVector<QByteArray> m_fields;
    QVector<int> m_lines;
    int m_whole = 0;
    int m_bytes = 0;
    bool m_memoLines = false;
    bool m_terminated = false;
};

// Line 1 of an export saved again with ";" between fields, quoted or not.
bool savedWithSemicolons(const QVector<QByteArray> &fields)
{
    QByteArray line;
    for (const QByteArray &f : fields)
        line += f + ',';
    line.replace('"', QByteArray());
    const QList<QByteArray> parts = line.split(';');
    return parts.size() > 1 && parts.at(1).trimmed() == "species";
}

} // namespace

bool startsAsZip(QIODevice &file)
{
    return file.peek(4) == QByteArrayLiteral("PK\x03\x04");
}

Summary readCsv(QIODevice &file, Sink &sink, const Control &control)
{
    if (startsAsZip(file))
        return failed(Status::ZippedWorkbook);
    CsvSource source(file, control);
    QVector<QByteArray> fields;
    const auto outcomeStatus = [&source](CsvSource::Outcome outcome) { return sourceFailed(outcome, source); };
    Summary summary;
    RowBuilder rows(sink, summary);
    // Records read so far: below the reading headings (line 3), a reading's
    // line is a record of its own as well.
    int line = 1;
    source.setLineTest([&rows, &line](const QVector<QByteArray> &f) {
        return isHeadingLine(f) || (line >= 3 && rows.standsAlone(f));
    });

    // The heading comes first: anything else is refused before the rest is read.
    // Its words are plain ASCII: another encoding than UTF-16 shows only later.
    CsvSource::Outcome outcome = source.next(fields);
    if (outcome == CsvSource::Cancelled || outcome == CsvSource::ReadFailed || outcome == CsvSource::Utf16)
        return outcomeStatus(outcome);
    if (outcome != CsvSource::Record)
        return failed(Status::NotExport);
    if (fields.value(1) != "species") {
        if (savedWithSemicolons(fields))
            return failed(Status::Semicolons);
        // A diary file names its columns on line 4 instead. Its pet line may
        // be in another code page: that is told once line 4 shows a diary.
        std::optional<Summary> notText;
        for (int record = 2; record <= 4; ++record) {
            outcome = source.next(fields);
            if (outcome == CsvSource::Cancelled || outcome == CsvSource::ReadFailed)
                return outcomeStatus(outcome);
            if (outcome == CsvSource::NotUtf8 || outcome == CsvSource::Damaged) {
                if (!notText)
                    notText = outcomeStatus(outcome);
            } else if (outcome != CsvSource::Record) {
                return failed(Status::NotExport);
            }
        }
        if (!fields.value(0).contains(kDiaryFirstHeading))
            return failed(Status::NotExport);
        if (notText)
            return *notText;
        if (!file.seek(0))
            return failed(Status::Unreadable);
        return readDiaryStream(file, sink, control);
    }

    ShortLine shortLine(rows, summary);
    // A pet line waits for the headings, which tell whether its fields carry
    // guards; its fields past the sex tell how the readings below it are read.
    const auto takePetLine = [&rows](QVector<QByteArray> petFields, bool guarded) {
        if (guarded) {
            for (QByteArray &f : petFields)
                f = withoutFormulaGuard(f);
        }
        rows.setPetFields(fieldText(petFields, 4), fieldText(petFields, 8));
        QJsonObject pet;
        pet.insert(QStringLiteral("user_name"), withoutLineBreaks(fieldText(petFields, 0)));
        pet.insert(QStringLiteral("species"), fieldText(petFields, 1));
        pet.insert(QStringLiteral("birthday"), fieldText(petFields, 2));
        pet.insert(QStringLiteral("sex"), fieldText(petFields, 3));
        return pet;
    };
    QVector<QByteArray> petFields;
    bool petRead = false, petTaken = false;
    const auto takePet = [&](bool guarded) {
        petTaken = true;
        if (petRead)
            summary.pet = takePetLine(petFields, guarded);
    };
    const auto useHeadings = [&](const Headings &headings, const QVector<QByteArray> &fields) {
        rows.setHeadings(headings);
        source.setLastFieldNamed(!fields.constLast().trimmed().isEmpty());
        // Today's offset column is never empty, so no spreadsheet drops a
        // separator before it: a line with fewer fields than the heading
        // line was cut (a cut file saved again by an editor, which ends its
        // last line) or edited by hand. Only the empty cells of columns added
        // after the offset may lose their separators.
        if (rows.withOffsets())
            rows.setRequiredFields(headings.named > kOffsetColumn + 1 ? kOffsetColumn + 1 : fields.size());
        else
            rows.setRequiredFields(0);
        // Today's export quotes a memo that holds a line break.
        shortLine.setWholeLineFields(fields.size(), !rows.withOffsets());
    };
    // Where a reading belongs, below the headings.
    const auto readingLine = [&](QVector<QByteArray> &fields, int at, bool cut, bool terminated) {
        if (cut) {
            skippedAt(summary, at);
            return true;
        }
        if (!rows.withOffsets() && shortLine.isShort(fields) && !allEmpty(fields)) {
            shortLine.hold(fields, at, terminated);
            return true;
        }
        if (rows.withOffsets()) {
            for (QByteArray &f : fields)
                f = withoutFormulaGuard(f);
        }
        return rows.add(fields, at) != RowBuilder::SinkFailed;
    };
    PastedExport other;
    // Its readings go on only under the file's first pet.
    const auto otherPetRefused = [&](bool guarded) -> std::optional<Summary> {
        const QJsonObject pet = takePetLine(*other.petLine, guarded);
        if (!samePet(summary.pet, pet))
            return severalPets(summary.pet, pet, other.line);
        other = PastedExport();
        return std::nullopt;
    };
    // A line below the headings that begins no reading waits for the next
    // one: reading headings after it make it the pet line of another export.
    struct Waiting {
        QVector<QByteArray> fields;
        int line = 0;
        bool terminated = false;
    };
    std::optional<Waiting> waiting;
    // The last line in the shape of a diary's pet line, which begins a diary
    // whose heading line follows right below it or with a line between.
    int diaryPetLine = 0;
    while (true) {
        outcome = source.next(fields);
        if (outcome != CsvSource::Record && outcome != CsvSource::End && outcome != CsvSource::TooLong)
            return outcomeStatus(outcome);
        const bool record = outcome == CsvSource::Record;
        const bool belowHeadings = record && line >= 3;
        const bool petHeading = belowHeadings && fields.value(1) == "species";
        const bool readingHeadings = belowHeadings && isReadingHeadings(fields);
        if (belowHeadings && isDiaryHeadingField(fields.value(0))) {
            const int at = source.recordLine();
            return otherLayout(
                summary.pet, Layout::Export, diaryPetLine > 0 && at - diaryPetLine <= 2 ? diaryPetLine : at);
        }
        if (belowHeadings && !rows.startsDated(fields)) {
            QStringList texts;
            for (int i = 0; i < fields.size(); ++i)
                texts << fieldText(fields, i);
            if (shapedAsDiaryPet(texts))
                diaryPetLine = source.recordLine();
        }
        if (waiting) {
            if (readingHeadings) {
                other.line = waiting->line;
                other.petLine = std::move(waiting->fields);
            } else if (!readingLine(waiting->fields, waiting->line, false, waiting->terminated)) {
                return failed(Status::Unreadable);
            }
            waiting.reset();
        }
        if (other.awaitsPetLine) {
            if (!record || petHeading || readingHeadings || rows.startsDated(fields))
                return unnamedPet(summary.pet, other.line);
            other.awaitsPetLine = false;
            other.petLine = owned(fields);
            continue;
        }
        if (other.petLine && !readingHeadings) {
            // Its reading headings left out: its lines are read under those above.
            if (const auto refused = otherPetRefused(rows.withOffsets()))
                return *refused;
        }
        if (shortLine.isHeld()) {
            if (record && !source.recordCut()
                && shortLine.joins(fields, source.recordLine(), source.recordTerminated())) {
                ++line;
                if (shortLine.isWhole() && !shortLine.release(true, rows.withOffsets()))
                    return failed(Status::Unreadable);
                continue;
            }
            // Empty lines between say nothing of the held line.
            if (record && !source.recordCut() && allEmpty(fields)) {
                ++line;
                continue;
            }
            // At another export's heading, the export ends as it does at the end of the file.
            const bool readingFollows
                = outcome == CsvSource::End || (record && (rows.startsDated(fields) || petHeading || readingHeadings));
            if (!shortLine.release(readingFollows, rows.withOffsets()))
                return failed(Status::Unreadable);
        }
        if (outcome == CsvSource::End)
            break;
        if (outcome == CsvSource::TooLong) {
            ++line;
            if (line == 3)
                return failed(Status::NotExport); // no heading line of ours is that long
            if (line > 3)
                skippedAt(summary, source.recordLine());
            continue;
        }
        ++line;
        if (line == 2) {
            petFields = owned(fields);
            petRead = true;
        } else if (line == 3) {
            const Headings headings = readHeadings(fields);
            if (!headings.ours)
                return wrongHeadings(headings, source.recordLine());
            useHeadings(headings, fields);
            takePet(rows.withOffsets());
        } else if (petHeading) {
            if (!rows.finish())
                return failed(Status::Unreadable);
            other = PastedExport { source.recordLine(), true, std::nullopt };
        } else if (readingHeadings) {
            if (!rows.finish())
                return failed(Status::Unreadable);
            if (!other.petLine)
                return unnamedPet(summary.pet, source.recordLine());
            const Headings headings = readHeadings(fields);
            if (const auto refused = otherPetRefused(headings.withOffsets))
                return *refused;
            if (!headings.ours)
                return wrongHeadings(headings, source.recordLine());
            useHeadings(headings, fields);
        } else if (!source.recordCut() && !allEmpty(fields) && !rows.startsDated(fields)) {
            waiting = Waiting { owned(fields), source.recordLine(), source.recordTerminated() };
        } else if (!readingLine(fields, source.recordLine(), source.recordCut(), source.recordTerminated())) {
            return failed(Status::Unreadable);
        }
    }
    if (!petTaken)
        takePet(false);
    if (!rows.finish())
        return failed(Status::Unreadable);
    summary.status = Status::Read;
    return summary;
}

Summary readXls(QIODevice &file, Sink &sink, const Control &control)
{
    if (startsAsZip(file))
        return failed(Status::ZippedWorkbook);
    return WorkbookReader(file, sink, control).read();
}

namespace {

Result readBytes(const QByteArray &bytes, Summary (*read)(QIODevice &, Sink &, const Control &))
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Collector collector;
    return collected(read(buffer, collector, Control()), collector);
}

} // namespace

Result readCsv(const QByteArray &bytes)
{
    return readBytes(bytes, readCsv);
}

Result readXls(const QByteArray &bytes)
{
    return readBytes(bytes, readXls);
}

Result readDiary(const QStringList &lines)
{
    if (lines.size() < 4)
        return Result();
    return readBytes(lines.join(QLatin1Char('\n')).toUtf8(), readDiaryStream);
}

Period period(const Summary &summary, qint64 now)
{
    Period p { now, now };
    if (summary.dated) {
        p.first = std::min(p.first, summary.first);
        p.last = std::max(p.last, summary.last);
    }
    return p;
}

} // namespace ImportReaders
