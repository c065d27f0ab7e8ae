#pragma once

#include "ImportDates.h"
#include "ImportReaders.h"
#include "app/ReadingTime.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

// The export's reading lines and rows, as the comma-separated reader and the
// workbook reader both take them: their headings, and the readings built
// from their fields or cells.
namespace ImportReaders {

// The older layout's reading columns; the export now adds the UTC offset.
constexpr int kOlderColumns = 18;
constexpr int kOffsetColumn = 18;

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

Headings readHeadings(const QVector<QByteArray> &cells);
Summary wrongHeadings(const Headings &headings, int line);
// Asked of every line: the first two headings, which no unit changes, as bytes.
bool isReadingHeadings(const QVector<QByteArray> &cells);

// It begins at any of its heading lines: the pet heading, the pet line right
// before the reading headings (the line above it left out), or the reading
// headings alone. Its readings are read on only when its pet line names the
// file's first pet.
struct PastedExport {
    int line = 0; // where it begins; 0 while there is none
    bool awaitsPetLine = false; // its pet heading read: the pet line comes next
    std::optional<QVector<QByteArray>> petLine;
};

// A reading as compact JSON text, its values escaped.
class JsonText {
public:
    void clear()
    {
        m_out.clear();
        m_out += '{';
    }
    void add(const char *key, const QByteArray &value);
    const QByteArray &finish()
    {
        m_out += '}';
        return m_out;
    }

private:
    QByteArray m_out;
};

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
    bool startsDated(const QVector<QByteArray> &fields) const;

    // A reading's whole line, on its own: it begins with a date and time and
    // has the fields a reading of this layout needs (its time and value, and
    // today's offset), so that it is no rest of a field from the line above.
    bool standsAlone(const QVector<QByteArray> &fields) const;

    // line: where the reading stands in the file, for the count of skipped
    // lines. quotesMayPair: a quote in one field may close in another, which
    // is then why a line is short of fields.
    Outcome add(const QVector<QByteArray> &fields, int line, bool quotesMayPair = false);

    // Why a line whose first field is no date and time that can be read for
    // sure is not read (Cut for one whose first field is read).
    SkipReason unreadReason(const QVector<QByteArray> &fields) const;

    // At the end of an export, hands on the readings of a repeated hour still
    // held; false when the sink failed. The order of an export pasted below
    // tells nothing of this one's.
    bool finish();

private:
    bool handOn(const QVector<QByteArray> &fields, const WallClock &wall, int offset, bool zulu, int line);

    // The date and time of a reading's first field, as the export or the
    // heading's date order writes it.
    TimeText dateTimeOf(const QByteArray &field, WallClock *wall) const;

    Outcome skip(int line, SkipReason reason);

    // A field beyond the headings (but the empty one after the export's last
    // comma) means the line was split where it should not have been: stored,
    // it would land in the wrong columns.
    bool fits(const QVector<QByteArray> &fields) const;

    // Lists were once separated by "/"; today's files keep "|" and write
    // names such as "Humulin 70/30" as they are. A pair of an older file is
    // taken as "/"-separated only when names and amounts then pair up.
    bool usesSlashes(const QByteArray &type, const QByteArray &amount) const;

    // A reading of a repeated hour written without its offset waits, with the
    // others of that hour that follow it in the file, until a reading outside
    // the hour (or the end of the file) shows how the file runs around them.
    Outcome hold(const QVector<QByteArray> &fields, const WallClock &wall, const ReadingTime::LocalOffsets &offsets,
        int line, const std::optional<qint64> &before);

    // The held readings of the hour go on at the instants the file's order
    // tells; those whose pass it does not tell are skipped and named.
    bool closeHour(const std::optional<qint64> &after);

    Outcome skipUntold(int line);

    struct HeldReading {
        QVector<QByteArray> fields;
        WallClock wall;
        qint64 seconds = 0;
        ReadingTime::LocalOffsets offsets;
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
    ReadingTime::LocalZone m_zone;
    std::optional<Hour> m_hour;
    // The time of the last dated reading, held or handed on.
    std::optional<qint64> m_lastWall;
};

} // namespace ImportReaders
