#pragma once

#include "ImportReaders.h"

#include <QByteArray>
#include <QVector>
#include <functional>

class QIODevice;

// The records and fields of the comma-separated layouts, split by one
// grammar for the export and the diary alike, from a stream.
namespace ImportReaders {

// A leading apostrophe before "=", "+", "-" or "@" is the guard today's
// export puts before text a spreadsheet would take for a formula; one is
// taken off again. Files without the offset column never had guards.
QByteArray withoutFormulaGuard(const QByteArray &field);

// Whether a line, split on its own, is a record of its own in the layout
// being read (a reading, a heading line): no quote joins it to the line above.
using LineTest = std::function<bool(const QVector<QByteArray> &fields)>;

enum class Split { Done, NeedMore, Long };

struct SplitRecord {
    int end = 0; // past the record's line end, or at the end of the bytes
    bool terminated = false; // a line end ended it
    // The file ended right after a separator where the layout's lines end in
    // a named field: the file was cut inside the record.
    bool cut = false;
    // Past the closing quote of the last quoted field that holds a comma, -1
    // for none; and whether such a field begins or ends with its comma, as
    // where the quotes of two fields (two ditto marks) make one of them.
    int quotedComma = -1;
    bool commaAtQuoteEdge = false;
};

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
    QVector<QByteArray> &fields, SplitRecord *record);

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
    Outcome next(QVector<QByteArray> &fields);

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
    // Whether the last record, a line short of named headings, may owe that
    // to a quote in one field that closes in another rather than to fields
    // left off its end: read with its quotes as text, the line fits those
    // headings too, and the quoted field holding a comma begins or ends with
    // it, or text follows it.
    bool recordMayPairFields(int named) const;

private:
    // A byte-order mark of UTF-16, or text of one byte in two zero, as in
    // "n\0a\0"; UTF-8 text holds no zero byte.
    bool startsAsUtf16() const;

    // Reads the next block, keeping the record being read; false on a read error.
    bool fill();

    // Drops the rest of a line too long to be a record.
    bool skipLine();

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
    int m_quotedComma = -1; // in the buffer, as SplitRecord::quotedComma
    bool m_commaAtQuoteEdge = false;
    bool m_lastFieldNamed = false;
    qint64 m_read = 0;
};

// Why the source gave no record.
Summary sourceFailed(CsvSource::Outcome outcome, const CsvSource &source);

} // namespace ImportReaders
