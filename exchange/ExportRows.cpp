#include "ExportRows.h"

#include "ExportFormat.h"
#include "ImportLayouts.h"

#include <QStringList>
#include <algorithm>

namespace ImportReaders {

namespace {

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

} // namespace

void JsonText::add(const char *key, const QByteArray &value)
{
    if (m_out.size() > 1)
        m_out += ',';
    m_out += '"';
    m_out += key;
    m_out += "\":\"";
    appendEscaped(m_out, value.constData(), value.size());
    m_out += '"';
}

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

Summary wrongHeadings(const Headings &headings, int line)
{
    Summary s = failed(Status::WrongHeadings, line);
    s.heading = headings.found;
    s.expectedHeading = headings.expected;
    return s;
}

bool isReadingHeadings(const QVector<QByteArray> &cells)
{
    static const QStringList headings = ExportFormat::columnHeadings(QStringLiteral("mg/dL"));
    static const QByteArray time = headings.at(0).toUtf8(), raw = headings.at(1).toUtf8();
    return cells.size() > 1 && cells.at(0).trimmed() == time && cells.at(1).trimmed() == raw;
}

bool RowBuilder::startsDated(const QVector<QByteArray> &fields) const
{
    WallClock wall;
    if (fields.isEmpty())
        return false;
    const TimeText read = dateTimeOf(fields.at(0), &wall);
    return read == TimeText::Read || read == TimeText::Unsure;
}

bool RowBuilder::standsAlone(const QVector<QByteArray> &fields) const
{
    return fields.size() >= std::max(m_required, 2) && startsDated(fields);
}

RowBuilder::Outcome RowBuilder::add(const QVector<QByteArray> &fields, int line, bool quotesMayPair)
{
    if (allEmpty(fields))
        return Empty;
    if (fields.size() < m_required)
        return skip(line, quotesMayPair ? SkipReason::PairedQuotes : SkipReason::Cut);
    if (!fits(fields))
        return skip(line, SkipReason::MoreFields);
    const int n = fields.size();
    WallClock wall;
    if (dateTimeOf(fields.at(0), &wall) != TimeText::Read)
        return skip(line, unreadReason(fields));
    const qint64 w = wallSeconds(wall);
    const bool carried = m_withOffsets && n > kOffsetColumn && !fields.at(kOffsetColumn).trimmed().isEmpty();
    int offset = 0;
    bool zulu = false;
    ReadingTime::LocalOffsets local;
    if (carried) {
        if (!offsetFrom(fields.at(kOffsetColumn), &offset, &zulu))
            return skip(line, SkipReason::UnreadOffset);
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

bool RowBuilder::finish()
{
    m_lastWall.reset();
    return !m_hour || closeHour(std::nullopt);
}

bool RowBuilder::handOn(const QVector<QByteArray> &fields, const WallClock &wall, int offset, bool zulu, int line)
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

TimeText RowBuilder::dateTimeOf(const QByteArray &field, WallClock *wall) const
{
    return wallClockFast(field, wall) ? TimeText::Read : wallClockFrom(m_order, utf8Text(field), wall);
}

SkipReason RowBuilder::unreadReason(const QVector<QByteArray> &fields) const
{
    WallClock wall;
    switch (dateTimeOf(fields.value(0), &wall)) {
    case TimeText::Unsure:
    case TimeText::TimeOfDay:
        // Times a spreadsheet rewrote: the file can be saved again so that they are read.
        return SkipReason::TimeForm;
    case TimeText::NotTime:
        return fields.size() > 1 ? SkipReason::UnreadTime : SkipReason::NotReading;
    case TimeText::Read:
        break;
    }
    return SkipReason::Cut;
}

RowBuilder::Outcome RowBuilder::skip(int line, SkipReason reason)
{
    skippedAt(m_summary, line, reason);
    return Skipped;
}

bool RowBuilder::fits(const QVector<QByteArray> &fields) const
{
    const int n = fields.size();
    return n <= m_columns || (n == m_columns + 1 && fields.at(n - 1).isEmpty());
}

bool RowBuilder::usesSlashes(const QByteArray &type, const QByteArray &amount) const
{
    if (m_withOffsets || type.isEmpty() || amount.isEmpty() || type.contains('|') || amount.contains('|'))
        return false;
    const int items = type.count('/') + 1;
    return items > 1 && items == amount.count('/') + 1;
}

RowBuilder::Outcome RowBuilder::hold(const QVector<QByteArray> &fields, const WallClock &wall,
    const ReadingTime::LocalOffsets &offsets, int line, const std::optional<qint64> &before)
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

bool RowBuilder::closeHour(const std::optional<qint64> &after)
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

RowBuilder::Outcome RowBuilder::skipUntold(int line)
{
    return skip(line, SkipReason::RepeatedHour);
}

} // namespace ImportReaders
