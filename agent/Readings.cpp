// The reading commands: storing readings and the data replies built from them.
#include "Commands.h"
#include "JsonStream.h"
#include "Limits.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QJsonDocument>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <sys/mman.h>
#include <vector>

namespace agent {

namespace {

const char *const kSlotCodes[5] = { "bb", "bl", "bd", "nt", "sl" };

// Column order of kSelect* below.
enum Col {
    cIdx,
    cDdate,
    cTime,
    cWdate,
    cWsec,
    cWday,
    cValue,
    cKetone,
    cManual,
    cMemo,
    cExercise,
    cMeal,
    cInsulinType,
    cInsulinAmount,
    cFlagCs,
    cFlagMeal,
    cFlagHilo,
    cFlagFasting,
    cFlagNomark,
    cFlagKetone,
    cFlagExt,
    cCloud,
    cBreed
};

#define READING_SELECT                                                                                                 \
    "SELECT idx, ddate, time, wdate, wsec, wday, value, is_ketone, manual, memo, exercise, meal,"                      \
    " insulin_type, insulin_amount, flag_cs, flag_meal, flag_hilo, flag_fasting, flag_nomark,"                         \
    " flag_ketone, flag_ext, cloud, breed FROM readings"
#define READING_COLUMNS READING_SELECT " WHERE pet_idx=?1"

// The same positions with only what the figures read: statistics need no texts.
#define FIGURE_COLUMNS                                                                                                 \
    "SELECT idx, ddate, NULL, NULL, wsec, wday, value, is_ketone, manual, NULL, NULL, NULL, NULL, NULL,"               \
    " flag_cs, flag_meal, flag_hilo, NULL, NULL, NULL, NULL, NULL, NULL FROM readings WHERE pet_idx=?1"

// Readings are placed by the wall-clock time they were recorded with, so a
// period and an order mean the same readings whatever zone the computer was
// in when they were stored or is in now.
#define IN_PERIOD " AND (wdate, wsec)>=(?2, ?3) AND (wdate, wsec)<(?4, ?5)"
#define WALL_ASC " ORDER BY wdate, wsec, ddate, idx"
#define WALL_DESC " ORDER BY wdate DESC, wsec DESC, ddate DESC, idx DESC"

const char kSelectAllAsc[] = READING_COLUMNS WALL_ASC;
const char kSelectAllDesc[] = READING_COLUMNS WALL_DESC;
const char kSelectPeriodAsc[] = READING_COLUMNS IN_PERIOD WALL_ASC;
const char kSelectPeriodDesc[] = READING_COLUMNS IN_PERIOD WALL_DESC;
const char kFiguresAllAsc[] = FIGURE_COLUMNS WALL_ASC;
const char kFiguresAllDesc[] = FIGURE_COLUMNS WALL_DESC;
const char kFiguresPeriodAsc[] = FIGURE_COLUMNS IN_PERIOD WALL_ASC;
const char kFiguresPeriodDesc[] = FIGURE_COLUMNS IN_PERIOD WALL_DESC;

// The text fields a reading carries through unchanged, in insert order.
constexpr std::string_view kTextFields[]
    = { "manual", "memo", "exercise", "meal", "insulin_type", "insulin_amount", "flag_cs", "flag_meal", "flag_hilo",
          "flag_fasting", "flag_nomark", "flag_ketone", "flag_ext", "cloud", "breed", "update_date_time" };
constexpr int kTextFieldCount = int(sizeof kTextFields / sizeof kTextFields[0]);

bool rawEquals(const Statement &st, int col, const char *text)
{
    int len = 0;
    const char *p = st.raw(col, &len);
    return int(std::strlen(text)) == len && std::memcmp(p, text, size_t(len)) == 0;
}

constexpr int textField(std::string_view key)
{
    for (int i = 0; i < kTextFieldCount; ++i)
        if (key == kTextFields[i])
            return i;
    return -1;
}

// ---- one stored reading, as written ----

// Text is kept as the UTF-8 it is stored in, so a download of a hundred
// thousand readings is not converted back and forth on its way in.
struct NewReading {
    qint64 ddate = 0;
    std::string time;
    WallTime wall;
    double value = 0;
    bool ketone = false;
    std::string fields[kTextFieldCount];
};

// One reading object of an upload, as read from the request text: the values
// of the keys a reading is built from, as UTF-8 text. Other keys are skipped.
class FlatObject {
public:
    void clear()
    {
        for (bool &h : m_has)
            h = false;
    }
    std::string &add(const std::string &key)
    {
        const int slot = slotOf(key);
        if (slot < 0)
            return m_skipped;
        // The last of repeated keys counts, as in a parsed document.
        m_has[slot] = true;
        return m_values[slot];
    }
    QString text(std::string_view key) const
    {
        const std::string *v = find(key);
        return v ? QString::fromUtf8(v->data(), int(v->size())) : QString();
    }
    const std::string &utf8(std::string_view key) const
    {
        static const std::string none;
        const std::string *v = find(key);
        return v ? *v : none;
    }

private:
    // After the text fields, the keys read otherwise.
    static constexpr std::string_view kOtherKeys[] = { "pet_idx", "glucose_unit", "glucose_data", "time", "dDate" };
    static constexpr int kSlots = kTextFieldCount + int(sizeof kOtherKeys / sizeof kOtherKeys[0]);

    static int slotOf(std::string_view key)
    {
        const int field = textField(key);
        if (field >= 0)
            return field;
        for (int i = kTextFieldCount; i < kSlots; ++i)
            if (key == kOtherKeys[i - kTextFieldCount])
                return i;
        return -1;
    }
    const std::string *find(std::string_view key) const
    {
        const int slot = slotOf(key);
        return slot >= 0 && m_has[slot] ? &m_values[slot] : nullptr;
    }

    std::string m_values[kSlots];
    bool m_has[kSlots] = {};
    std::string m_skipped;
};

// A stored value a form can give: glucose above zero and at most the largest
// typed figure (mg/dL); a ketone figure is kept as sent within that bound.
bool plausibleValue(double value, bool ketone)
{
    return ketone ? value >= 0 && value <= kMaxGlucoseMgdl : value > 0 && value <= kMaxGlucoseMgdl;
}

// Any figure a meter's record can hold.
bool meterFigure(double mgdl)
{
    return mgdl >= 0 && mgdl <= kMaxMeterFigure;
}

// Why a sent reading is not stored; the texts travel in the upload reply.
enum class Refusal { None, Form, Pet, Unit, Value, Time };

const char *refusalCode(Refusal r)
{
    switch (r) {
    case Refusal::Form:
        return "form";
    case Refusal::Pet:
        return "pet";
    case Refusal::Unit:
        return "unit";
    case Refusal::Value:
        return "value";
    case Refusal::Time:
        return "time";
    case Refusal::None:
        break;
    }
    return "";
}

// Builds a reading from request keys (Params or FlatObject); says why it
// cannot be stored.
template <typename Keys> Refusal readReading(const Keys &p, NewReading *r)
{
    Unit unit;
    if (!parseUnit(p.text("glucose_unit"), &unit))
        return Refusal::Unit;
    for (int i = 0; i < kTextFieldCount; ++i)
        r->fields[i] = p.utf8(kTextFields[i].data()); // the names are literals, so terminated
    r->ketone = r->fields[textField("flag_ketone")] == "kt";
    double v = 0;
    if (!parseNumber(p.text("glucose_data"), &v))
        return Refusal::Value;
    // Ketone readings are kept as the meter gave them, whatever unit is named.
    r->value = r->ketone ? v : std::round(toMgdl(v, unit));
    // A meter's glucose figure is what it recorded, marked Hi or Lo or not
    // (0 and 0xFFFF included): kept as sent, the views show it as Lo or Hi.
    const bool fromMeter = !r->ketone && r->fields[textField("manual")] != "Y";
    if (fromMeter ? !meterFigure(r->value) : !plausibleValue(r->value, r->ketone))
        return Refusal::Value;

    const QString time = p.text("time").trimmed();
    const QString ddate = p.text("dDate").trimmed();
    if (!time.isEmpty()) {
        if (!parseIsoDateTime(time, &r->wall))
            return Refusal::Time;
        r->time = time.toStdString();
        r->ddate = r->wall.msecsSinceEpoch();
        if (!ddate.isEmpty()) {
            // Both times name one instant; texts hold whole seconds.
            bool ok = false;
            const qint64 sent = ddate.toLongLong(&ok);
            if (!ok || std::llabs(sent - r->ddate) >= 1000)
                return Refusal::Time;
            r->ddate = sent;
        }
        return Refusal::None;
    }
    bool ok = false;
    r->ddate = ddate.toLongLong(&ok);
    if (!ok)
        return Refusal::Time;
    const QString derived = isoLocal(r->ddate);
    r->time = derived.toStdString();
    return parseIsoDateTime(derived, &r->wall) ? Refusal::None : Refusal::Time;
}

qint64 localOffsetAt(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc();
}

// The UTC offset a reading was recorded with; a time written without one is
// local time at the reading's instant.
int recordedOffset(const WallTime &wall, qint64 ddate)
{
    return wall.hasOffset ? wall.offsetSeconds : int(localOffsetAt(ddate));
}

qint64 floorSeconds(qint64 ms)
{
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

class Inserter {
public:
    explicit Inserter(Database &db)
        : m_db(db)
        , m_st(db,
              "INSERT INTO readings(pet_idx, ddate, dsec, time, wdate, wsec, wday, value, is_ketone,"
              " manual, memo, exercise, meal, insulin_type, insulin_amount, flag_cs, flag_meal,"
              " flag_hilo, flag_fasting, flag_nomark, flag_ketone, flag_ext, cloud, breed,"
              " update_date_time) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
        , m_fromMeter(db,
              "SELECT idx, time, ddate FROM readings WHERE pet_idx=?1 AND wdate=?2 AND wsec=?3 AND value=?4"
              " AND is_ketone=?5 AND manual=?6")
    {
    }
    // False when the same reading is already stored: same pet, second and
    // value; or, for a meter's reading, the same meter, wall-clock time and
    // value, which a meter gives again after the computer's zone changed.
    bool insert(qint64 pet, const NewReading &r)
    {
        const std::string &source = r.fields[textField("manual")];
        if (!source.empty() && source != "Y" && source != "N") {
            const QString day = r.wall.dateText();
            m_fromMeter.reset();
            m_fromMeter.bind(1, pet)
                .bindStatic(2, day)
                .bind(3, r.wall.secondsOfDay())
                .bind(4, r.value)
                .bind(5, r.ketone ? 1 : 0)
                .bindStatic(6, source);
            if (m_fromMeter.step() && storedFromMeter(r))
                return false;
        }
        m_st.reset();
        m_st.bind(1, pet)
            .bind(2, r.ddate)
            .bind(3, floorSeconds(r.ddate))
            .bindStatic(4, r.time)
            .bind(5, r.wall.dateText())
            .bind(6, r.wall.secondsOfDay())
            .bind(7, r.wall.weekday())
            .bind(8, r.value)
            .bind(9, r.ketone ? 1 : 0);
        for (int i = 0; i < kTextFieldCount; ++i)
            m_st.bindStatic(10 + i, r.fields[i]);
        if (!m_st.stepUnlessConstraint())
            return false;
        if (m_firstStored == 0)
            m_firstStored = m_db.lastInsertId();
        return true;
    }

private:
    // Whether the meter's readings at the reading's wall-clock time (the
    // first already stepped to) hold this one. Another offset is another
    // instant (both readings of an hour the clock repeats, recorded with
    // their offsets) only when this upload holds the stored reading too:
    // sent again after a zone change, a meter's reading comes with the new
    // zone's offset, and a meter's clock and an older file carry no offset,
    // so the download and the import guess it unlike.
    bool storedFromMeter(const NewReading &r)
    {
        const int offset = recordedOffset(r.wall, r.ddate);
        bool another = true;
        do {
            const qint64 idx = m_fromMeter.int64(0);
            WallTime stored;
            if (!parseIsoDateTime(m_fromMeter.text(1), &stored))
                return true;
            if (recordedOffset(stored, m_fromMeter.int64(2)) == offset) {
                // The same instant: the reading itself, which this upload holds.
                if (m_firstStored == 0 || idx < m_firstStored)
                    m_heldAgain.insert(idx);
                return true;
            }
            if ((m_firstStored == 0 || idx < m_firstStored) && !m_heldAgain.contains(idx))
                another = false;
        } while (m_fromMeter.step());
        return !another;
    }

    Database &m_db;
    Statement m_st;
    Statement m_fromMeter;
    qint64 m_firstStored = 0; // idx of the first reading this upload stored; later ones get higher ones
    QSet<qint64> m_heldAgain; // stored before, and in this upload as well
};

// ---- queries ----

// A wall-clock time a period starts or ends at: readings recorded at or after
// it are in (start) or out (end).
struct WallBound {
    QString day; // "yyyy-MM-dd"
    int second = 0; // of the day; may be 86400 for a bound after the day's last second
};

struct Query {
    qint64 pet = 0; // 0: no pet given
    bool all = true;
    qint64 from = 0, to = 0;
    int fromOffset = 0, toOffset = 0;
    WallBound fromWall, toWall;
    bool desc = false;
    Unit unit = Unit::MgDl;
    int schedule[5] = {};
    Targets targets;
};

WallBound wallBound(const QDate &day, int msOfDay)
{
    // Readings hold whole seconds: one a millisecond after a second's start is in the next.
    return { QLocale::c().toString(day, QStringLiteral("yyyy-MM-dd")), (msOfDay + 999) / 1000 };
}

// A period end as sent: its instant, and its wall-clock time as written.
// The first instant of a local day stands for the whole day, also where that
// day has no midnight (summer time starting at 00:00).
bool parseBound(const QString &text, qint64 *ms, int *offset, WallBound *wall)
{
    WallTime w;
    if (!parseIsoDateTime(text, &w))
        return false;
    const QDate day(w.year, w.month, w.day);
    const int msOfDay = w.secondsOfDay() * 1000 + w.msec;
    if (w.hasOffset) {
        *ms = w.msecsSinceEpoch();
    } else {
        // Written without offset: local time, a time the clock skips moved past the gap.
        const QDateTime local(day, QTime::fromMSecsSinceStartOfDay(msOfDay), Qt::LocalTime);
        *ms = local.isValid() ? local.toMSecsSinceEpoch() : day.startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
    }
    *offset = w.hasOffset ? w.offsetSeconds : int(localOffsetAt(*ms));
    const bool startsDay
        = msOfDay != 0 && *offset == localOffsetAt(*ms) && day.startOfDay(Qt::LocalTime).toMSecsSinceEpoch() == *ms;
    *wall = wallBound(day, startsDay ? 0 : msOfDay);
    return true;
}

Query readQuery(Context &c, bool defaultDesc)
{
    const Params &p = c.params;
    Query q;
    const QString pet = p.text("pet_idx");
    if (!pet.isEmpty() && !parseId(pet, &q.pet))
        fail("re003");
    if (!parseUnit(p.text("glucose_unit"), &q.unit))
        fail("re003");
    const QString order = p.text("order");
    if (order.isEmpty())
        q.desc = defaultDesc;
    else if (order == QLatin1String("asc") || order == QLatin1String("des"))
        q.desc = order == QLatin1String("des");
    else
        fail("re003");

    // A period end that is sent must be readable: an empty one is a date the
    // sender could not write, never a request for all data. Only "days" or no
    // period keys at all ask for everything.
    const QString daysText = p.text("days").trimmed();
    if (p.has("from_date")) {
        if (!p.has("to_date") || !parseBound(p.text("from_date"), &q.from, &q.fromOffset, &q.fromWall)
            || !parseBound(p.text("to_date"), &q.to, &q.toOffset, &q.toWall))
            fail("re003");
        q.all = false;
    } else if (!daysText.isEmpty() && daysText != QLatin1String("-1")) {
        bool ok = false;
        const int days = daysText.toInt(&ok);
        if (!ok || days <= 0 || days > 366000)
            fail("re003");
        if (!p.has("to_date")) {
            const QDate tomorrow = QDate::currentDate().addDays(1);
            q.to = tomorrow.startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
            q.toOffset = int(localOffsetAt(q.to));
            q.toWall = wallBound(tomorrow, 0);
        } else if (!parseBound(p.text("to_date"), &q.to, &q.toOffset, &q.toWall)) {
            fail("re003");
        }
        // Calendar days on the wall clock, so a day with a clock change stays one day.
        const QDate first = QDate::fromString(q.toWall.day, QStringLiteral("yyyy-MM-dd")).addDays(-days);
        q.fromWall = { QLocale::c().toString(first, QStringLiteral("yyyy-MM-dd")), q.toWall.second };
        q.from = q.toWall.second == 0
            ? first.startOfDay(Qt::LocalTime).toMSecsSinceEpoch()
            : QDateTime::fromMSecsSinceEpoch(q.to, Qt::LocalTime).addDays(-days).toMSecsSinceEpoch();
        q.fromOffset = int(localOffsetAt(q.from));
        q.all = false;
    } else if (p.has("to_date")) {
        fail("re003"); // an end without a start
    }
    if (q.pet > 0) {
        loadScheduleSeconds(c.db, q.pet, q.schedule);
        q.targets = loadTargets(c.db, q.pet);
    } else {
        loadScheduleSeconds(c.db, 0, q.schedule);
    }
    return q;
}

// The slot whose test time is the latest at or before the wall-clock time on
// the 24-hour ring; of equal times the later slot wins, as the header's ranges
// give the earlier one an empty range.
int timeSlot(const int schedule[5], int secondsOfDay)
{
    int best = 0, bestDistance = 86400;
    for (int k = 0; k < 5; ++k) {
        const int d = ((secondsOfDay - schedule[k]) % 86400 + 86400) % 86400;
        if (d <= bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

// How a reading's value is seen by the figures: control-solution and ketone
// readings do not count; Lo and Hi count at the ends of the meter's range.
struct Seen {
    bool counts = false;
    bool lo = false, hi = false;
    double mgdl = 0;
};

Seen see(const Statement &st)
{
    Seen s;
    const bool ketone = st.int64(cKetone) != 0;
    s.counts = !ketone && !rawEquals(st, cFlagCs, "cs");
    const double v = st.real(cValue);
    if (!ketone && !rawEquals(st, cManual, "Y")) {
        if (rawEquals(st, cFlagHilo, "Hi"))
            s.hi = true;
        else if (rawEquals(st, cFlagHilo, "Lo"))
            s.lo = true;
        else if (v < kLoMgdl)
            s.lo = true;
        else if (v > kHiMgdl)
            s.hi = true;
    }
    s.mgdl = s.lo ? kLoMgdl : s.hi ? kHiMgdl : v;
    return s;
}

enum class Style {
    Logbook, // Lo/Hi as text for meter readings
    Numbers, // numbers only
    Export // the stored number, with the export's extra keys
};

// Writes one reading's JSON into a buffer sized for it, then appends that in
// one go (done()): a reply can hold a hundred thousand readings. Not in the
// destructor: the append may find no memory, and a destructor may not throw.
class ReadingWriter {
public:
    ReadingWriter(std::string &out, size_t bound)
        : m_out(out)
    {
        if (bound > sizeof m_local) {
            m_heap.reset(new char[bound]);
            m_begin = m_heap.get();
        } else {
            m_begin = m_local;
        }
        m_p = m_begin;
    }
    void done() { m_out.append(m_begin, size_t(m_p - m_begin)); }

    template <size_t N> void lit(const char (&text)[N])
    {
        std::memcpy(m_p, text, N - 1);
        m_p += N - 1;
    }
    void bytes(const char *text, size_t n)
    {
        std::memcpy(m_p, text, n);
        m_p += n;
    }
    void number(qint64 v)
    {
        char buf[24];
        char *end = buf + sizeof buf, *p = end;
        const bool negative = v < 0;
        unsigned long long u
            = negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        do {
            *--p = char('0' + u % 10);
            u /= 10;
        } while (u);
        if (negative)
            *--p = '-';
        bytes(p, size_t(end - p));
    }
    // A JSON string's content (without quotes) from UTF-8 text.
    void escaped(const char *text, int len)
    {
        static const char hex[] = "0123456789abcdef";
        for (int i = 0; i < len; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c >= 0x20 && c != '"' && c != '\\') {
                *m_p++ = char(c);
                continue;
            }
            *m_p++ = '\\';
            switch (c) {
            case '"':
                *m_p++ = '"';
                break;
            case '\\':
                *m_p++ = '\\';
                break;
            case '\n':
                *m_p++ = 'n';
                break;
            case '\r':
                *m_p++ = 'r';
                break;
            case '\t':
                *m_p++ = 't';
                break;
            default:
                lit("u00");
                *m_p++ = hex[c >> 4];
                *m_p++ = hex[c & 15];
            }
        }
    }
    // A text column of the row, as fetched once by TextColumns.
    void column(const struct TextColumns &t, int col);
    // Further members "key":"column text", each after a closing quote and comma.
    struct Member {
        const char *key;
        int col;
    };
    void columns(const struct TextColumns &t, std::initializer_list<Member> members);

private:
    std::string &m_out;
    char m_local[8192];
    std::unique_ptr<char[]> m_heap;
    char *m_begin = nullptr;
    char *m_p = nullptr;
};

// The text columns of a row, fetched once.
struct TextColumns {
    const char *text[cBreed + 1] = {};
    int len[cBreed + 1] = {};
    size_t total = 0;
    explicit TextColumns(const Statement &st)
    {
        static const int shown[] = { cTime, cManual, cMemo, cExercise, cMeal, cInsulinType, cInsulinAmount, cFlagCs,
            cFlagMeal, cFlagHilo, cFlagFasting, cFlagNomark, cFlagKetone, cFlagExt, cCloud, cBreed };
        for (int col : shown) {
            text[col] = st.raw(col, &len[col]);
            total += size_t(len[col]);
        }
    }
};

void ReadingWriter::column(const TextColumns &t, int col)
{
    escaped(t.text[col], t.len[col]);
}

void ReadingWriter::columns(const TextColumns &t, std::initializer_list<Member> members)
{
    for (const Member &m : members) {
        lit("\",\"");
        bytes(m.key, std::strlen(m.key));
        lit("\":\"");
        column(t, m.col);
    }
}

void appendReading(std::string &out, int n, const Statement &st, const Seen &seen, const Query &q, Style style)
{
    const TextColumns t(st);
    const size_t bound = 576 + t.total * 6; // keys, numbers and codes; every byte escaped as \u00XX at worst
    std::string value;
    if (st.int64(cKetone))
        value = formatRaw(st.real(cValue));
    else if (style == Style::Logbook && seen.lo)
        value = "Lo";
    else if (style == Style::Logbook && seen.hi)
        value = "Hi";
    else if (style == Style::Numbers)
        value = formatGlucose(seen.mgdl, q.unit);
    else
        value = formatGlucose(st.real(cValue), q.unit);
    const int wday = int(st.int64(cWday));
    const char *slot = kSlotCodes[timeSlot(q.schedule, int(st.int64(cWsec)))];

    ReadingWriter w(out, bound);
    w.lit(",\"glucose");
    w.number(n);
    w.lit("\":{\"idx\":\"");
    w.number(st.int64(cIdx));
    w.lit("\",\"dDate\":\"");
    w.number(st.int64(cDdate));
    w.lit("\",\"time\":\"");
    w.column(t, cTime);
    w.lit("\",\"glucose_data\":\"");
    w.bytes(value.data(), value.size());
    if (style != Style::Export) {
        // The value in mg/dL beside the shown text: the views compare it with
        // the limits as the counts do, whatever unit they show.
        w.lit("\",\"glucose_mgdl\":\"");
        if (!st.int64(cKetone)) {
            const std::string mgdl = formatGlucose(seen.mgdl, Unit::MgDl);
            w.bytes(mgdl.data(), mgdl.size());
        }
    }
    w.lit("\",\"manual\":\"");
    w.column(t, cManual);
    w.lit("\",\"week_of_day\":\"");
    w.number(wday);
    w.columns(t,
        { { "memo", cMemo }, { "exercise", cExercise }, { "meal", cMeal }, { "insulin_type", cInsulinType },
            { "insulin_amount", cInsulinAmount } });
    w.lit("\",\"time_slot\":\"");
    w.bytes(slot, 2);
    w.lit("\",\"workday\":\"");
    w.bytes(wday >= 1 && wday <= 5 ? "Y" : "N", 1);
    w.columns(t, { { "flag_cs", cFlagCs }, { "flag_meal", cFlagMeal } });
    w.lit("\",\"flag_hilo\":\"");
    if (style == Style::Numbers) {
        // What the number stands for: 600 and 10 are also the figures of Hi and Lo.
        if (seen.hi || seen.lo)
            w.bytes(seen.hi ? "Hi" : "Lo", 2);
    } else {
        w.column(t, cFlagHilo);
    }
    w.columns(t, { { "flag_fasting", cFlagFasting }, { "flag_nomark", cFlagNomark }, { "flag_ketone", cFlagKetone } });
    if (style == Style::Export)
        w.columns(t, { { "flag_ext", cFlagExt }, { "cloud", cCloud }, { "breed", cBreed } });
    w.lit("\"}");
    w.done();
}

void bindQuery(Statement &st, const Query &q)
{
    st.bind(1, q.pet);
    if (!q.all)
        st.bind(2, q.fromWall.day).bind(3, q.fromWall.second).bind(4, q.toWall.day).bind(5, q.toWall.second);
}

// Room for the readings of a reply, so the text is not moved while it grows.
void reserveFor(Context &c, const Query &q)
{
    if (q.pet <= 0)
        return;
    Statement st(c.db,
        q.all ? "SELECT count(*) FROM readings WHERE pet_idx=?1"
              : "SELECT count(*) FROM readings WHERE pet_idx=?1" IN_PERIOD);
    bindQuery(st, q);
    st.step();
    const size_t bytes = size_t(st.int64(0)) * 400 + 1024;
    c.raw.reserve(bytes);
    // Fresh memory is faulted in page by page; for a large reply ask for huge
    // pages, which cuts the faults by a factor of 512.
    const uintptr_t huge = 2u << 20;
    const auto begin = reinterpret_cast<uintptr_t>(c.raw.data());
    const uintptr_t first = (begin + huge - 1) & ~(huge - 1);
    const uintptr_t last = (begin + c.raw.capacity()) & ~(huge - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}

// Walks the query's readings in its order; figuresOnly leaves the texts a
// reply would show unread (NULL).
template <typename F> void forEachReading(Context &c, const Query &q, F f, bool figuresOnly = false)
{
    if (q.pet <= 0)
        return;
    const char *sql = figuresOnly
        ? (q.all ? (q.desc ? kFiguresAllDesc : kFiguresAllAsc) : (q.desc ? kFiguresPeriodDesc : kFiguresPeriodAsc))
        : (q.all ? (q.desc ? kSelectAllDesc : kSelectAllAsc) : (q.desc ? kSelectPeriodDesc : kSelectPeriodAsc));
    Statement st(c.db, sql);
    bindQuery(st, q);
    while (st.step())
        f(st);
}

QString fmt(double mgdl, Unit unit)
{
    return QString::fromStdString(formatGlucose(mgdl, unit));
}

struct Extremes {
    int n = 0;
    double min = 0, max = 0;
    void add(double v)
    {
        min = n ? std::min(min, v) : v;
        max = n ? std::max(max, v) : v;
        ++n;
    }
};

// Walks the readings that count, each added to the extremes first.
template <typename F> void forEachCountedReading(Context &c, const Query &q, Extremes &e, F f, bool figuresOnly = false)
{
    forEachReading(
        c, q,
        [&](const Statement &st) {
            const Seen seen = see(st);
            if (!seen.counts)
                return;
            e.add(seen.mgdl);
            f(st, seen);
        },
        figuresOnly);
}

void addHealth(Context &c, const Query &q, const Extremes &e)
{
    const Targets &t = q.targets;
    QJsonObject h;
    h.insert(QStringLiteral("begin_propose"), fmt(t.begin, q.unit));
    h.insert(QStringLiteral("end_propose"), fmt(t.end, q.unit));
    h.insert(QStringLiteral("hypoglycemia"), fmt(t.hypo, q.unit));
    h.insert(QStringLiteral("hyperglycemia"), fmt(t.hyper, q.unit));
    // The targets once more in mg/dL, the unit every comparison is made in.
    h.insert(QStringLiteral("begin_propose_mgdl"), fmt(t.begin, Unit::MgDl));
    h.insert(QStringLiteral("end_propose_mgdl"), fmt(t.end, Unit::MgDl));
    h.insert(QStringLiteral("hypoglycemia_mgdl"), fmt(t.hypo, Unit::MgDl));
    h.insert(QStringLiteral("hyperglycemia_mgdl"), fmt(t.hyper, Unit::MgDl));
    h.insert(QStringLiteral("lowGlucose"), fmt(t.begin, q.unit));
    h.insert(QStringLiteral("hiGlucose"), fmt(t.end, q.unit));
    h.insert(QStringLiteral("minGlucose"), e.n ? fmt(e.min, q.unit) : QString());
    h.insert(QStringLiteral("maxGlucose"), e.n ? fmt(e.max, q.unit) : QString());
    h.insert(QStringLiteral("glucose_unit"), QLatin1String(unitText(q.unit)));
    c.reply.insert(QStringLiteral("health"), h);
}

void addPeriod(Context &c, const Query &q)
{
    QString fromTime, toTime, fromMs, toMs;
    if (!q.all) {
        fromTime = isoWithOffset(q.from, q.fromOffset);
        // The last second before the end, on the clock the end was written
        // in: where that clock changed at the end (a day without midnight),
        // the offset before the change, so the text names the day before.
        const bool sameClock = q.toOffset == localOffsetAt(q.to);
        toTime = isoWithOffset(q.to - 1000, sameClock ? int(localOffsetAt(q.to - 1000)) : q.toOffset);
        fromMs = QString::number(q.from);
        toMs = QString::number(q.to - 1000);
    } else if (q.pet > 0) {
        // The span of all the pet's readings, whichever command asks.
        Statement first(c.db, "SELECT time, ddate FROM readings WHERE pet_idx=?1" WALL_ASC " LIMIT 1");
        first.bind(1, q.pet);
        if (first.step()) {
            fromTime = first.text(0);
            fromMs = QString::number(first.int64(1));
            Statement last(c.db, "SELECT time, ddate FROM readings WHERE pet_idx=?1" WALL_DESC " LIMIT 1");
            last.bind(1, q.pet);
            last.step();
            toTime = last.text(0);
            toMs = QString::number(last.int64(1));
        }
    }
    c.reply.insert(QStringLiteral("period"),
        QJsonObject { { QStringLiteral("from_time"), fromTime }, { QStringLiteral("to_time"), toTime },
            { QStringLiteral("from_dDate"), fromMs }, { QStringLiteral("to_dDate"), toMs } });
}

void addCount(Context &c, int n)
{
    c.reply.insert(QStringLiteral("glucose"), QJsonObject { { QStringLiteral("count"), QString::number(n) } });
}

// Readings of the query in the given style; returns their number.
int listReadings(Context &c, const Query &q, Style style, bool countingOnly, Extremes *e)
{
    reserveFor(c, q);
    int n = 0;
    forEachReading(c, q, [&](const Statement &st) {
        const Seen seen = see(st);
        if (seen.counts)
            e->add(seen.mgdl);
        if (countingOnly && !seen.counts)
            return;
        appendReading(c.raw, n++, st, seen, q, style);
    });
    addCount(c, n);
    return n;
}

// ---- statistics ----

struct Sample {
    double mgdl;
    bool lo, hi;
};

QJsonObject statistics(std::vector<Sample> &s, const Query &q)
{
    QJsonObject o;
    const int n = int(s.size());
    o.insert(QStringLiteral("count"), QString::number(n));
    if (n == 0) {
        // Counts are zero; there is no value to show.
        o.insert(QStringLiteral("above"), QStringLiteral("0"));
        o.insert(QStringLiteral("below"), QStringLiteral("0"));
        for (const char *key : { "avg", "max", "min", "stddev", "median" })
            o.insert(QLatin1String(key), QStringLiteral("-"));
        return o;
    }
    double sum = 0;
    int above = 0, below = 0;
    const Sample *minS = &s[0], *maxS = &s[0];
    for (const Sample &x : s) {
        sum += x.mgdl;
        if (x.hi || x.mgdl >= q.targets.hyper)
            ++above;
        if (x.lo || x.mgdl <= q.targets.hypo)
            ++below;
        if (x.mgdl < minS->mgdl || (x.mgdl == minS->mgdl && x.lo))
            minS = &x;
        if (x.mgdl > maxS->mgdl || (x.mgdl == maxS->mgdl && x.hi))
            maxS = &x;
    }
    const double mean = sum / n;
    double squares = 0;
    for (const Sample &x : s)
        squares += (x.mgdl - mean) * (x.mgdl - mean);
    const double sd = n > 1 ? std::sqrt(squares / (n - 1)) : 0.0;
    std::vector<double> values;
    values.reserve(s.size());
    for (const Sample &x : s)
        values.push_back(x.mgdl);
    std::sort(values.begin(), values.end());
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;

    o.insert(QStringLiteral("avg"), fmt(mean, q.unit));
    // A Hi or Lo reading shows as such wherever it is the value shown.
    auto shown = [&q](const Sample &x) {
        return x.hi ? QStringLiteral("Hi") : x.lo ? QStringLiteral("Lo") : fmt(x.mgdl, q.unit);
    };
    o.insert(QStringLiteral("max"), shown(*maxS));
    o.insert(QStringLiteral("min"), shown(*minS));
    o.insert(QStringLiteral("above"), QString::number(above));
    o.insert(QStringLiteral("below"), QString::number(below));
    o.insert(QStringLiteral("stddev"), n > 1 ? fmt(sd, q.unit) : QStringLiteral("0"));
    o.insert(QStringLiteral("median"), fmt(median, q.unit));
    return o;
}

QString averageText(double sum, int n, Unit unit)
{
    return n ? fmt(sum / n, unit) : QString();
}

} // namespace

// ---- storing ----

void cmdAddGlucose(Context &c)
{
    const qint64 pet = requiredPet(c, "re003");
    NewReading r;
    if (readReading(c.params, &r) != Refusal::None)
        fail("re003");
    // Only people add single readings; marked otherwise it would be locked
    // like a meter's (the edit dialog sends "N" for a reading it re-adds).
    // A person's figure keeps the limits whatever Hi or Lo mark it carries.
    if (!plausibleValue(r.value, r.ketone))
        fail("re003");
    r.fields[textField("manual")] = "Y";
    if (!Inserter(c.db).insert(pet, r))
        fail("agl70");
}

void cmdUploadData(Context &c)
{
    Inserter inserter(c.db);
    QHash<QString, qint64> pets; // pet_idx text → id, 0 when unknown
    int received = 0, added = 0, duplicates = 0, rejected = 0;
    QJsonObject rejections;
    if (c.dataBegin) {
        JsonStream js(c.dataBegin, c.dataEnd);
        js.take('[');
        FlatObject object;
        std::string key, text;
        bool more = !js.take(']');
        while (more) {
            ++received;
            bool usable = js.peek() == '{';
            if (!usable) {
                if (!js.skipValue())
                    fail("re003");
            } else {
                object.clear();
                js.take('{');
                bool open = !js.take('}');
                while (open) {
                    bool scalar = false;
                    if (!js.string(&key) || !js.take(':'))
                        fail("re003");
                    const bool isText = js.peek() == '"';
                    if (!js.value(&text, &scalar))
                        fail("re003");
                    // A reading holds texts only, each within its field's length.
                    if (isText && fitsField(key, text))
                        object.add(key) = text;
                    else
                        usable = false;
                    if (js.take('}'))
                        break;
                    if (!js.take(','))
                        fail("re003");
                }
            }
            if (js.take(']'))
                more = false;
            else if (!js.take(','))
                fail("re003");

            NewReading r;
            Refusal why = usable ? Refusal::None : Refusal::Form;
            qint64 pet = 0;
            if (usable) {
                const QString petText = object.text("pet_idx");
                auto it = pets.find(petText);
                if (it == pets.end()) {
                    qint64 id = 0;
                    if (!parseId(petText, &id) || !petExists(c.db, id))
                        id = 0;
                    it = pets.insert(petText, id);
                }
                pet = it.value();
                why = pet == 0 ? Refusal::Pet : readReading(object, &r);
            }
            if (why != Refusal::None) {
                ++rejected;
                // By position in the sent array, so a sender knows which ones stay unstored.
                rejections.insert(QString::number(received - 1), QLatin1String(refusalCode(why)));
                continue;
            }
            if (inserter.insert(pet, r))
                ++added;
            else
                ++duplicates;
        }
    }
    if (rejected)
        qWarning() << "uploadData rejected" << rejected << "of" << received;
    c.reply.insert(QStringLiteral("upload"),
        QJsonObject { { QStringLiteral("received"), QString::number(received) },
            { QStringLiteral("added"), QString::number(added) },
            { QStringLiteral("duplicates"), QString::number(duplicates) },
            { QStringLiteral("rejected"), QString::number(rejected) }, { QStringLiteral("rejections"), rejections } });
    if (received > 0 && rejected == received) {
        c.code = QStringLiteral("re003");
        // A pet named by a well-formed id that is not stored was removed,
        // as the other commands say of it.
        for (auto it = pets.cbegin(); it != pets.cend(); ++it) {
            qint64 id = 0;
            if (it.value() == 0 && parseId(it.key(), &id))
                c.reason = QStringLiteral("pet removed");
        }
    }
}

namespace {

// A reading's texts that its edit shows or sends back, by their columns.
struct ShownText {
    const char *key;
    int col;
};
const ShownText kShownTexts[] = { { "manual", cManual }, { "memo", cMemo }, { "exercise", cExercise },
    { "meal", cMeal }, { "insulin_type", cInsulinType }, { "insulin_amount", cInsulinAmount }, { "flag_cs", cFlagCs },
    { "flag_meal", cFlagMeal }, { "flag_hilo", cFlagHilo }, { "flag_fasting", cFlagFasting },
    { "flag_nomark", cFlagNomark }, { "flag_ketone", cFlagKetone } };

// Whether the stored reading (st, stepped to it) is still what the sender
// showed: every key the sender gave is compared, the glucose value as stored
// when the listing gave it in mg/dL beside the shown text, else as shown in
// the unit it was shown in.
bool stillAsShown(const Statement &st, const Params &shown)
{
    for (const ShownText &k : kShownTexts) {
        if (shown.has(k.key) && shown.text(k.key) != st.text(k.col))
            return false;
    }
    const QString time = shown.text("time");
    if (!time.isEmpty()) {
        if (time != st.text(cTime))
            return false;
    } else if (shown.has("dDate") && shown.text("dDate") != QString::number(st.int64(cDdate))) {
        return false;
    }
    // A meter's figure cannot change, and may be shown as Hi, Lo or its limit.
    double value = 0;
    if (st.text(cManual) == QLatin1String("Y") && parseNumber(shown.text("glucose_data"), &value)) {
        Unit unit;
        if (!parseUnit(shown.text("glucose_unit"), &unit))
            fail("sgl60");
        const double stored = st.real(cValue);
        const double asShown = st.int64(cKetone) ? stored : std::stod(formatGlucose(stored, unit));
        if (std::fabs(value - asShown) > 1e-9)
            return false;
        // One decimal of mmol/L covers two or three mg/dL: a correction within
        // them shows the same text.
        double mgdl = 0;
        if (!st.int64(cKetone) && parseNumber(shown.text("glucose_mgdl"), &mgdl)
            && std::fabs(mgdl - std::stod(formatGlucose(stored, Unit::MgDl))) > 1e-9)
            return false;
    }
    return true;
}

// The stored reading as the logbook lists it, in the unit it was shown in.
QJsonObject listedReading(Context &c, const Statement &st, qint64 pet, const Params &shown)
{
    Query q;
    if (!parseUnit(shown.text("glucose_unit"), &q.unit))
        q.unit = Unit::MgDl;
    loadScheduleSeconds(c.db, pet, q.schedule);
    std::string text;
    appendReading(text, 0, st, see(st), q, Style::Logbook);
    // Written as a member of a reply: ,"glucose0":{...}
    const size_t open = text.find('{');
    return QJsonDocument::fromJson(QByteArray::fromStdString(text.substr(open))).object();
}

// Refuses with code when the sender said how it showed the reading and the
// stored one differs: nothing of the command is done, and the reading goes
// back as it is now.
void refuseIfChangedSinceShown(Context &c, qint64 idx, qint64 pet, const char *code)
{
    if (c.shown.object().isEmpty())
        return;
    Statement stored(c.db, READING_SELECT " WHERE idx=?1");
    stored.bind(1, idx);
    stored.step();
    if (stillAsShown(stored, c.shown))
        return;
    c.replyOnRefusal.insert(QStringLiteral("glucose"), listedReading(c, stored, pet, c.shown));
    c.reason = QStringLiteral("reading changed");
    fail(code);
}

} // namespace

void cmdSetGlucose(Context &c)
{
    const Params &p = c.params;
    qint64 idx = 0;
    if (!parseId(p.text("idx"), &idx))
        fail("sgl60");
    Statement st(c.db, "SELECT ddate, time, value, is_ketone, manual, pet_idx FROM readings WHERE idx=?");
    st.bind(1, idx);
    if (!st.step())
        failRemoved(c, "sgl60", "reading");
    refuseIfChangedSinceShown(c, idx, st.int64(5), "sgl60");
    qint64 ddate = st.int64(0);
    QString time = st.text(1);
    double value = st.real(2);
    const bool ketone = st.int64(3) != 0;
    const bool byHand = st.text(4) == QLatin1String("Y");
    bool valueChanged = false, timeChanged = false;

    if (p.has("glucose_data")) {
        Unit unit;
        double sent = 0;
        if (!parseUnit(p.text("glucose_unit"), &unit) || !parseNumber(p.text("glucose_data"), &sent))
            fail("sgl60");
        // The value as it was shown in the sent unit comes back unchanged:
        // keep the stored number rather than drift through a rounded one.
        const double shown = ketone ? value : std::stod(formatGlucose(value, unit));
        if (std::fabs(sent - shown) > 1e-9) {
            value = ketone ? sent : std::round(toMgdl(sent, unit));
            valueChanged = true;
            if (!plausibleValue(value, ketone))
                fail("sgl60");
        }
    }
    const QString sentTime = p.text("time").trimmed();
    const QString sentDdate = p.text("dDate").trimmed();
    WallTime wall;
    if (!sentTime.isEmpty()) {
        if (!parseIsoDateTime(sentTime, &wall))
            fail("sgl60");
        if (sentTime != time) {
            // The time wins: a dDate sent beside it may be the stale one.
            time = sentTime;
            ddate = wall.msecsSinceEpoch();
            timeChanged = true;
        }
    } else if (!sentDdate.isEmpty()) {
        bool ok = false;
        const qint64 d = sentDdate.toLongLong(&ok);
        if (!ok)
            fail("sgl60");
        if (d != ddate) {
            ddate = d;
            time = isoLocal(d);
            timeChanged = true;
        }
    } else if (p.has("time") || p.has("dDate")) {
        // Asked to move the reading to a time the sender could not write
        // (one the clock skips): keeping the old time is no success.
        fail("sgl60");
    }
    if (!parseIsoDateTime(time, &wall))
        fail("sgl60");
    // A meter reading keeps what the meter measured.
    if (!byHand && (valueChanged || timeChanged))
        fail("sgl60");

    Statement up(c.db, "UPDATE readings SET ddate=?, dsec=?, time=?, wdate=?, wsec=?, wday=?, value=? WHERE idx=?");
    up.bind(1, ddate)
        .bind(2, floorSeconds(ddate))
        .bind(3, time)
        .bind(4, wall.dateText())
        .bind(5, wall.secondsOfDay())
        .bind(6, wall.weekday())
        .bind(7, value)
        .bind(8, idx);
    if (!up.stepUnlessConstraint())
        fail("sgl60");

    static const char *const editable[] = { "memo", "exercise", "meal", "insulin_type", "insulin_amount", "flag_cs",
        "flag_meal", "flag_hilo", "flag_fasting", "flag_nomark" };
    for (const char *column : editable)
        if (p.has(column))
            updateColumn(c.db, "readings", "idx", idx, column, p.text(column));
}

void cmdDelGlucose(Context &c)
{
    qint64 idx = 0;
    if (!parseId(c.params.text("idx"), &idx))
        fail("dgl60");
    Statement st(c.db, "SELECT manual, pet_idx FROM readings WHERE idx=?");
    st.bind(1, idx);
    if (!st.step())
        failRemoved(c, "dgl60", "reading");
    if (st.text(0) != QLatin1String("Y"))
        fail("dgl60");
    // Deleted from a stale view, it would take another user's correction.
    refuseIfChangedSinceShown(c, idx, st.int64(1), "dgl60");
    Statement del(c.db, "DELETE FROM readings WHERE idx=?");
    del.bind(1, idx);
    del.step();
}

// ---- data replies ----

namespace {

// The replies that list readings: each command's default order, style and
// the code it answers when a pet has none in the period.
void readingsReply(Context &c, bool defaultDesc, Style style, bool countingOnly, const char *noneCode)
{
    const Query q = readQuery(c, defaultDesc);
    Extremes e;
    const int n = listReadings(c, q, style, countingOnly, &e);
    addHealth(c, q, e);
    addPeriod(c, q);
    if (n == 0 && q.pet > 0 && noneCode)
        c.code = QLatin1String(noneCode);
}

} // namespace

void cmdGetLogbook1(Context &c)
{
    readingsReply(c, true, Style::Logbook, false, "glb60");
}

void cmdGetTrendgraph(Context &c)
{
    readingsReply(c, false, Style::Numbers, true, "gtg60");
}

void cmdGetGlucosedata(Context &c)
{
    readingsReply(c, true, Style::Export, false, nullptr);
}

void cmdGetLogbook2(Context &c)
{
    const Query q = readQuery(c, true);
    std::vector<Sample> bySlot[5], all;
    Extremes e;
    forEachCountedReading(
        c, q, e,
        [&](const Statement &st, const Seen &seen) {
            const Sample s { seen.mgdl, seen.lo, seen.hi };
            bySlot[timeSlot(q.schedule, int(st.int64(cWsec)))].push_back(s);
            all.push_back(s);
        },
        true);
    for (int k = 0; k < 5; ++k)
        c.reply.insert(QLatin1String(kSlotCodes[k]), statistics(bySlot[k], q));
    c.reply.insert(QStringLiteral("all"), statistics(all, q));
    addHealth(c, q, e);
    addPeriod(c, q);
    if (all.empty() && q.pet > 0)
        c.code = QStringLiteral("glb80");
}

void cmdGetDailyglucose(Context &c)
{
    const Query q = readQuery(c, false);
    struct Hours {
        double sum[24] = {};
        int n[24] = {};
    };
    Hours allday;
    std::map<std::string, Hours> days; // "yyyy-MM-dd" sorts by date
    std::string lastDate;
    Hours *lastDay = nullptr;
    Extremes e;
    int n = 0;
    reserveFor(c, q);
    forEachCountedReading(c, q, e, [&](const Statement &st, const Seen &seen) {
        appendReading(c.raw, n++, st, seen, q, Style::Numbers);
        const int hour = std::min(23, std::max(0, int(st.int64(cWsec) / 3600)));
        int len = 0;
        const char *date = st.raw(cWdate, &len);
        // Readings come in time order, so mostly the day is the last one's.
        if (!lastDay || lastDate.compare(0, std::string::npos, date, size_t(len)) != 0) {
            lastDate.assign(date, size_t(len));
            lastDay = &days[lastDate];
        }
        lastDay->sum[hour] += seen.mgdl;
        ++lastDay->n[hour];
        allday.sum[hour] += seen.mgdl;
        ++allday.n[hour];
    });
    addCount(c, n);
    // Written as text like the readings: a long history has thousands of days.
    auto appendHours = [&](const char *key, int index, const Hours &h, const std::string *date) {
        c.raw.append(",\"");
        c.raw.append(key);
        if (index >= 0)
            c.raw.append(std::to_string(index));
        c.raw.append("\":{");
        if (date) {
            c.raw.append("\"date\":");
            appendJsonString(c.raw, *date);
            c.raw.push_back(',');
        }
        for (int i = 0; i < 24; ++i) {
            c.raw.append("\"avg");
            c.raw.append(std::to_string(i));
            c.raw.append("\":\"");
            if (h.n[i])
                c.raw.append(formatGlucose(h.sum[i] / h.n[i], q.unit));
            c.raw.append(i < 23 ? "\"," : "\"}");
        }
    };
    appendHours("allday", -1, allday, nullptr);
    int j = 0;
    for (const auto &day : days)
        appendHours("day", j++, day.second, &day.first);
    c.reply.insert(QStringLiteral("day"), QJsonObject { { QStringLiteral("count"), QString::number(j) } });
    addHealth(c, q, e);
    addPeriod(c, q);
    if (n == 0 && q.pet > 0)
        c.code = QStringLiteral("gdg60");
}

void cmdGetAverageanalysis(Context &c)
{
    const Query q = readQuery(c, false);
    double sum[7] = {};
    int count[7] = {};
    Extremes e;
    forEachCountedReading(
        c, q, e,
        [&](const Statement &st, const Seen &seen) {
            const int slot = timeSlot(q.schedule, int(st.int64(cWsec)));
            if (slot > 2 || rawEquals(st, cFlagMeal, "af"))
                return; // pre-meal: morning, daytime and afternoon slots, not marked after a meal
            const int wday = int(st.int64(cWday));
            sum[wday] += seen.mgdl;
            ++count[wday];
        },
        true);
    static const char *const names[7] = { "sun", "mon", "tue", "wed", "thu", "fri", "sat" };
    QJsonObject w;
    int total = 0;
    for (int d = 0; d < 7; ++d) {
        w.insert(QStringLiteral("%1_before").arg(QLatin1String(names[d])), averageText(sum[d], count[d], q.unit));
        w.insert(QStringLiteral("%1_before_count").arg(QLatin1String(names[d])), QString::number(count[d]));
        total += count[d];
    }
    w.insert(QStringLiteral("weekly_count"), QString::number(total));
    c.reply.insert(QStringLiteral("weekly_average"), w);
    addHealth(c, q, e);
    addPeriod(c, q);
    if (e.n == 0 && q.pet > 0)
        c.code = QStringLiteral("gaa60");
}

void cmdGetPetsummary(Context &c)
{
    const Query q = readQuery(c, false);
    Extremes e;
    double sum = 0;
    int n = 0;
    reserveFor(c, q);
    forEachCountedReading(c, q, e, [&](const Statement &st, const Seen &seen) {
        sum += seen.mgdl;
        appendReading(c.raw, n++, st, seen, q, Style::Numbers);
    });
    addCount(c, n);
    QJsonObject s;
    s.insert(QStringLiteral("avg"), n ? fmt(sum / n, q.unit) : QStringLiteral("---"));
    // Compared with the targets' mg/dL keys, so the ring shows alike in either unit.
    s.insert(QStringLiteral("avg_mgdl"), n ? fmt(sum / n, Unit::MgDl) : QStringLiteral("---"));
    s.insert(QStringLiteral("min"), n ? fmt(e.min, q.unit) : QString());
    s.insert(QStringLiteral("max"), n ? fmt(e.max, q.unit) : QString());
    s.insert(QStringLiteral("count"), QString::number(n));
    s.insert(QStringLiteral("glucose_unit"), QLatin1String(unitText(q.unit)));
    c.reply.insert(QStringLiteral("summary"), s);
    addHealth(c, q, e);
    addPeriod(c, q);
}

} // namespace agent
