/*
 * Cuts comma-separated bytes into records and fields, from a device read block by block or from
 * text already in memory. CsvSource::next() drives the streamed case: it hands the unread part of
 * its buffer to splitRecord(), calls fill() when the answer is NeedMore, then checks the record's
 * bytes for damage or another encoding before it moves on. splitRecord() keeps no state, so after
 * NeedMore the record is split again from its start. The line number, flags and offsets in
 * CsvSource describe the last record, and unquoted fields point into its buffer.
 */
#include "CsvRecords.h"

#include "ImportLayouts.h"
#include "TextBytes.h"

#include <QBuffer>
#include <QIODevice>
#include <QStringList>

namespace ImportReaders {

namespace {

constexpr int kBlockBytes = 256 * 1024;

// "\r\n" counts once, at its '\n'; a '\r' counts only where no '\n' follows it in the range. So
// "a\r\nb\rc\n" gives 3.
int lineEnds(const char *p, int n)
{
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] == '\n' || (p[i] == '\r' && (i + 1 == n || p[i + 1] != '\n')))
            ++count;
    }
    return count;
}

bool endsField(char c)
{
    return c == ',' || c == '\n' || c == '\r';
}

bool lineStandsAlone(const char *line, int size, const LineTest &alone)
{
    QVector<QByteArray> fields;
    // The line is passed with eof true, so its end closes the last field instead of asking for
    // more bytes. A line too long to be a record does not stand alone.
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
};

Closing closingQuote(const char *b, int from, int p, int n, bool eof, const LineTest *alone)
{
    // from is the start of the record and serves only to measure its length; the search itself
    // begins after the quote at p. Without a line test, line ends are passed over like other
    // characters.
    Closing closing;
    int j = p + 1;
    while (j < n) {
        // Far beyond any field of ours: the quote is text.
        if (j - from > kMaxRecordBytes)
            return closing;
        const char c = b[j];
        if (c == '"') {
            // A doubled quote is stepped over whole. In "a""b" with p at 0, the pair at 2 and 3 is
            // skipped and the quote closes at 5.
            if (j + 1 < n && b[j + 1] == '"') {
                j += 2;
                continue;
            }
            // A quote on the last byte at hand may be the first half of a doubled one; only the
            // end of the file settles it.
            closing.needMore = j + 1 == n && !eof;
            closing.at = closing.needMore ? -1 : j;
            return closing;
        }
        if (alone && (c == '\n' || c == '\r')) {
            int start = j + 1;
            // The '\n' of a "\r\n" may still be in the next block, and the next line's start
            // depends on it.
            if (c == '\r' && start == n && !eof) {
                closing.needMore = true;
                return closing;
            }
            if (c == '\r' && start < n && b[start] == '\n')
                ++start;
            int end = start;
            while (end < n && b[end] != '\n' && b[end] != '\r')
                ++end;
            // The next line is not whole yet, so it cannot be tested. More bytes are asked for
            // only while the record is within its limit; beyond it the quote is text.
            if (end == n && !eof) {
                closing.needMore = end - from <= kMaxRecordBytes;
                return closing;
            }
            if (lineStandsAlone(b + start, end - start, *alone))
                return closing;
            // The search goes on at the start of the tested line, not behind it, as the closing
            // quote may stand in it.
            j = start;
            continue;
        }
        ++j;
    }
    closing.needMore = !eof;
    return closing;
}

} // namespace

QByteArray withoutFormulaGuard(const QByteArray &field)
{
    int i = 0;
    while (i < field.size() && field.at(i) == '\'')
        ++i;
    // With no apostrophe, or nothing but apostrophes, there is no character behind them to look
    // at. Otherwise just one comes off: "'=1" becomes "=1", "''=1" becomes "'=1", and "'abc"
    // stays.
    if (i == 0 || i == field.size())
        return field;
    const char c = field.at(i);
    return c == '=' || c == '+' || c == '-' || c == '@' ? field.mid(1) : field;
}

Split splitRecord(const char *b, int from, int n, bool eof, const LineTest *alone, bool lastFieldNamed,
    QVector<QByteArray> &fields, SplitRecord *record)
{
    fields.clear();
    *record = SplitRecord();
    int p = from;
    // Each pass reads one field and leaves p on the separator behind it. After NeedMore or Long,
    // fields holds only what was split so far.
    while (true) {
        bool quoted = false;
        if (p < n && b[p] == '"') {
            const Closing closing = closingQuote(b, from, p, n, eof, alone);
            if (closing.needMore)
                return Split::NeedMore;
            // A quote that never closes, to the end of the file as anywhere
            // else, is a character: the line is split raw below.
            const int q = closing.at;
            // Something other than a separator behind the closing quote, as in "a"b, makes the
            // whole field raw text, quotes included.
            if (q >= 0 && (q + 1 == n || endsField(b[q + 1]))) {
                // A quoted field is a copy, since its doubled quotes are shrunk; a raw field below
                // only refers to b and lives no longer than it.
                QByteArray value(b + p + 1, q - p - 1);
                value.replace("\"\"", "\"");
                if (value.contains(',')) {
                    record->quotedComma = q + 1;
                    record->commaAtQuoteEdge |= value.startsWith(',') || value.endsWith(',');
                }
                fields.append(value);
                p = q + 1;
                quoted = true;
            }
        }
        if (!quoted) {
            int k = p;
            while (k < n && !endsField(b[k]))
                ++k;
            // The length is tested before more bytes are asked for, so a line without separators
            // cannot make the buffer grow without limit.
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
            // The loop goes round even where the comma was the last byte of the file: "a," gives
            // two fields, the second empty.
            ++p;
            continue;
        }
        if (b[p] == '\r') {
            // Without waiting here, a '\n' at the head of the next block would be read as an empty
            // record.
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

CsvSource::Outcome CsvSource::next(QVector<QByteArray> &fields)
{
    if (m_control.cancel && m_control.cancel->load(std::memory_order_relaxed))
        return Cancelled;
    // A line reported as TooLong is dropped at the call after it. Where the file ends inside it,
    // the answer is End.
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
        // With no bytes left the answer is End, so a line end closing the file is not followed by
        // a record of one empty field.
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
        m_quotedComma = record.quotedComma;
        m_commaAtQuoteEdge = record.commaAtQuoteEdge;
        Outcome outcome = Record;
        const int bad = TextBytes::firstNonText(m_buf.constData() + m_pos, end - m_pos);
        if (bad >= 0) {
            m_damagedLine = m_line + lineEnds(m_buf.constData() + m_pos, bad);
            // A zero byte, or a character cut by the end of the file, is
            // damage; any other byte that is no UTF-8 is another encoding's.
            const int at = m_pos + bad;
            const bool cut = m_eof && end == m_buf.size() && TextBytes::isCutSequence(m_buf.constData() + at, end - at);
            outcome = m_buf.at(at) == 0 || cut ? Damaged : NotUtf8;
        }
        m_line += lineEnds(m_buf.constData() + m_pos, end - m_pos);
        m_recordStart = m_pos;
        m_recordEnd = end;
        // Takes off '\n' and a '\r' before it, or a lone '\r' by the first step alone.
        if (m_terminated && m_buf.at(--m_recordEnd) == '\n' && m_recordEnd > m_pos && m_buf.at(m_recordEnd - 1) == '\r')
            --m_recordEnd;
        m_pos = end;
        return outcome;
    }
}

bool CsvSource::recordMayPairFields(int named) const
{
    if (m_quotedComma < 0)
        return false;
    const QByteArray line = recordBytes();
    // A record over several lines holds its line breaks in quotes.
    if (line.contains('\n') || line.contains('\r'))
        return false;
    const int raw = line.count(',') + 1;
    if (raw > named && !(raw == named + 1 && line.endsWith(',')))
        return false;
    if (m_commaAtQuoteEdge)
        return true;
    // Only commas and blanks behind the quoted field, as in "a,b",, mean that fields were simply
    // left empty.
    for (int i = m_quotedComma; i < m_recordEnd; ++i) {
        const char c = m_buf.at(i);
        if (c != ',' && c != ' ' && c != '\t')
            return true;
    }
    return false;
}

bool CsvSource::startsAsUtf16() const
{
    if (m_buf.startsWith("\xFF\xFE") || m_buf.startsWith("\xFE\xFF"))
        return true;
    const char *b = m_buf.constData();
    return m_buf.size() >= 4
        && ((b[0] != 0 && b[1] == 0 && b[2] != 0 && b[3] == 0) || (b[0] == 0 && b[1] != 0 && b[2] == 0 && b[3] != 0));
}

bool CsvSource::fill()
{
    if (m_eof)
        return true;
    // Used bytes go first, which moves the current record to offset 0. Offsets and raw fields
    // taken before this call no longer hold.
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
    // Only a read of no bytes marks the end, not a short one, so m_eof is set one call after the
    // last bytes came.
    if (got == 0)
        m_eof = true;
    m_read += got;
    if (m_control.progress)
        m_control.progress(m_read);
    return true;
}

bool CsvSource::skipLine()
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
        // Everything searched counts as used, so fill() drops it and a huge line does not pile up
        // in memory.
        m_pos = m_buf.size();
        if (m_eof || !fill() || (m_eof && m_pos == m_buf.size())) {
            m_skipLine = false;
            return false;
        }
    }
}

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

QStringList splitQuotedLine(const QString &line)
{
    QStringList fields;
    // splitRecord() would make one empty field of an empty line. Of a text with several records
    // only the first is returned.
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
    // The source keeps references to the buffer and the control, so both are declared before it
    // and outlive it.
    const Control control;
    CsvSource source(buffer, control);
    QList<QStringList> records;
    QVector<QByteArray> fields;
    while (true) {
        const CsvSource::Outcome outcome = source.next(fields);
        // A line too long is left out and reading goes on; any other failure ends the list with
        // the records gathered so far.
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

} // namespace ImportReaders
