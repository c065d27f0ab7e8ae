#include "ExportRows.h"
#include "ImportDates.h"
#include "ImportLayouts.h"
#include "ImportReaders.h"
#include "XmlPullReader.h"

#include <QJsonObject>
#include <algorithm>
#include <optional>

namespace ImportReaders {

namespace {

const QByteArray kSpreadsheetNs = QByteArrayLiteral("urn:schemas-microsoft-com:office:spreadsheet");
// Row and column numbers of a workbook beyond any sheet's.
constexpr int kMaxIndex = 1 << 24;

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
                skippedAt(m_summary, m_row, SkipReason::OutOfOrder);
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
            skippedAt(m_summary, row, SkipReason::TooLong);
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

} // namespace

Summary readXls(QIODevice &file, Sink &sink, const Control &control)
{
    if (startsAsZip(file))
        return failed(Status::ZippedWorkbook);
    return WorkbookReader(file, sink, control).read();
}

} // namespace ImportReaders
