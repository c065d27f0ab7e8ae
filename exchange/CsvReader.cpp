#include "CsvRecords.h"
#include "DiaryReader.h"
#include "ExportRows.h"
#include "ImportLayouts.h"
#include "ImportReaders.h"

#include <QIODevice>
#include <QJsonObject>
#include <QStringList>

namespace ImportReaders {

namespace {

// Fields that point into a reader's buffer, as fields of their own.
QVector<QByteArray> owned(const QVector<QByteArray> &fields)
{
    QVector<QByteArray> out;
    out.reserve(fields.size());
    for (const QByteArray &f : fields)
        out.append(QByteArray(f.constData(), f.size()));
    return out;
}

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

    // quotesMayPair: a quote in one of its fields may close in another
    // (CsvSource::recordMayPairFields), which would have made it short.
    void hold(const QVector<QByteArray> &fields, int line, bool terminated, bool quotesMayPair)
    {
        for (const QByteArray &f : fields) {
            m_fields.append(QByteArray(f.constData(), f.size()));
            m_bytes += f.size() + 1;
        }
        m_lines.append(line);
        m_terminated = terminated;
        m_quotesMayPair = quotesMayPair;
        m_firstReason = m_rows.startsDated(fields) ? SkipReason::Cut : m_rows.unreadReason(fields);
    }

    // Takes the line when it goes on with the held reading's memo: never a
    // heading line, where another export pasted below begins.
    bool joins(const QVector<QByteArray> &fields, int line, bool terminated)
    {
        if (!m_memoLines || m_fields.size() != kMemoColumn + 1 || m_fields.size() + fields.size() - 1 > m_whole
            || m_rows.startsDated(fields) || isHeadingLine(fields))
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
        const bool alone = m_lines.size() == 1;
        if (!isWhole() && alone && m_quotesMayPair) {
            // Its fields may have moved: none of it is taken for granted.
            skippedAt(m_summary, m_lines.first(), SkipReason::PairedQuotes);
        } else if (!isWhole() && alone && memoSpilled()) {
            skippedAt(m_summary, m_lines.first(), SkipReason::MoreFields);
        } else if (isWhole() || (readingFollows && m_terminated && alone && m_fields.size() > kValueColumn)) {
            m_fields.resize(m_whole);
            if (guarded) {
                for (QByteArray &f : m_fields)
                    f = withoutFormulaGuard(f);
            }
            ok = m_rows.add(m_fields, m_lines.first()) != RowBuilder::SinkFailed;
        } else {
            for (int i = 0; i < m_lines.size(); ++i)
                skippedAt(m_summary, m_lines.at(i), i == 0 ? m_firstReason : SkipReason::Cut);
        }
        m_fields.clear();
        m_lines.clear();
        m_bytes = 0;
        return ok;
    }

private:
    static constexpr int kValueColumn = 1;
    static constexpr int kMemoColumn = 5;
    static constexpr int kInsulinTypeColumn = 8;

    // A comma in the memo of a line that stops before its last headings
    // moves the rest of the memo into the columns after it, which no count
    // of fields tells: a blank there, where the export writes codes, does.
    bool memoSpilled() const
    {
        for (int c = kMemoColumn + 1; c < m_fields.size(); ++c) {
            if (c != kInsulinTypeColumn && m_fields.at(c).contains(' '))
                return true;
        }
        return false;
    }

    RowBuilder &m_rows;
    Summary &m_summary;
    QVector<QByteArray> m_fields;
    QVector<int> m_lines;
    int m_whole = 0;
    int m_bytes = 0;
    bool m_memoLines = false;
    bool m_terminated = false;
    bool m_quotesMayPair = false;
    SkipReason m_firstReason = SkipReason::Cut; // of its first line, when it is not read
};

} // namespace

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
        // Line 1 of an export saved again with ";" or tabs between fields.
        if (const auto separator = savedWithOtherSeparator(fields, 1, "species"))
            return failed(*separator);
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
    int named = 0; // the reading headings up to the last one that is not empty
    const auto useHeadings = [&](const Headings &headings, const QVector<QByteArray> &fields) {
        rows.setHeadings(headings);
        named = headings.named;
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
    const auto readingLine = [&](QVector<QByteArray> &fields, int at, bool cut, bool terminated, bool pairs) {
        if (cut) {
            skippedAt(summary, at, SkipReason::Cut);
            return true;
        }
        if (!rows.withOffsets() && shortLine.isShort(fields) && !allEmpty(fields)) {
            shortLine.hold(fields, at, terminated, pairs);
            return true;
        }
        if (rows.withOffsets()) {
            for (QByteArray &f : fields)
                f = withoutFormulaGuard(f);
        }
        return rows.add(fields, at, pairs) != RowBuilder::SinkFailed;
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
        bool pairs = false;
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
            } else if (!readingLine(waiting->fields, waiting->line, false, waiting->terminated, waiting->pairs)) {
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
                skippedAt(summary, source.recordLine(), SkipReason::TooLong);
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
            waiting = Waiting { owned(fields), source.recordLine(), source.recordTerminated(),
                source.recordMayPairFields(named) };
        } else if (!readingLine(fields, source.recordLine(), source.recordCut(), source.recordTerminated(),
                       source.recordMayPairFields(named))) {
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

} // namespace ImportReaders
