#include "DiaryReader.h"

#include "CsvRecords.h"
#include "ExportFormat.h"
#include "ImportDates.h"
#include "ImportLayouts.h"

#include <QHash>
#include <QIODevice>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace ImportReaders {

namespace {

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

// A clock time written whole, as a clock writes it: its minutes, and its
// seconds where it has them, of two digits ("8:30", "08:30:00 PM"; not
// "12:0", "12").
bool wholeClock(const QString &text)
{
    static const QRegularExpression clock(QStringLiteral("(^|\\s)\\d{1,2}:\\d{2}(:\\d{2})?(?![\\d:])"));
    return clock.match(text).hasMatch();
}

// A clock time, read or not: digits, then a ":" ("25:00:00", "8:30 PM").
bool looksLikeClock(const QString &text)
{
    return !text.isEmpty() && text.at(0).isDigit() && text.contains(QLatin1Char(':'));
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
    // Misfit: a reading's line whose fields do not fit the heading line
    // (misfit() says how): more that hold text, as where a comma split a
    // field or the heading line was cut; or fewer where a quote may have
    // made one field of two, or the line was cut short. Its fields would
    // land in the wrong columns or be lost.
    enum Outcome { Blank, Taken, Undated, Misfit, SinkFailed };

    // How a reading's line ended in the file.
    struct LineEnd {
        bool terminated = false; // by a line end, not by the end of the file
        bool quotesMayPair = false; // CsvSource::recordMayPairFields
    };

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

    // The headings up to the last one that is not empty.
    int named() const { return m_named; }
    // Why the last Misfit did not fit.
    SkipReason misfit() const { return m_misfit; }

    // Why a reading's line that gave no reading is skipped.
    SkipReason unreadReason(const QStringList &fields) const
    {
        switch (unreadOf(fields).first) {
        case UnreadField::Date:
            return SkipReason::UnreadDate;
        case UnreadField::Time:
            return SkipReason::UnreadTime;
        case UnreadField::None:
            break;
        }
        return SkipReason::NotReading;
    }

    // The date and the device carry from one reading line to the next, within one diary.
    void startDiary()
    {
        m_dateText.clear();
        m_deviceText.clear();
    }

    // number: the line's, from 1. An undated line is not counted here: it
    // may begin another diary.
    Outcome reading(const QStringList &fields, int number, const LineEnd &end)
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
        const int n = fields.size();
        if (std::any_of(fields.cbegin() + std::min(m_named, n), fields.cend(),
                [](const QString &f) { return !withoutLineBreaks(f).trimmed().isEmpty(); }))
            return misfitBy(SkipReason::MoreFields);
        // Fields left off its end are empty, as a spreadsheet or a hand leaves
        // them; not where a quote may have made one field of two, nor where
        // the file ends in the line or the line ends in a time cut short.
        if (n < m_named) {
            if (end.quotesMayPair)
                return misfitBy(SkipReason::PairedQuotes);
            if (memoSpilled(fields))
                return misfitBy(SkipReason::MoreFields);
            if (!end.terminated || (n - 1 == m_timeColumn && !wholeClock(fields.at(m_timeColumn))))
                return misfitBy(SkipReason::Cut);
        }
        if (!m_sink.take(QJsonDocument(o).toJson(QJsonDocument::Compact), number))
            return SinkFailed;
        counted(m_summary, moment);
        return Taken;
    }

private:
    // In a line that stops before its last headings, a comma in the memo
    // moves the rest of the memo into the columns after it, which no count
    // of fields tells: words there that no such column holds (a mark other
    // than 0 or 1, a code with a blank in it) do.
    bool memoSpilled(const QStringList &fields) const
    {
        const int memo = m_effectAt.key(Memo, -1);
        for (int p = memo < 0 ? fields.size() : memo + 1; p < fields.size(); ++p) {
            const QString field = withoutLineBreaks(fields.at(p));
            switch (m_effectAt.value(p, None)) {
            case Cs:
            case PostMeal:
            case NoMark:
            case Lo:
            case Hi:
            case Fasting:
            case Ketone:
                if (!field.trimmed().isEmpty() && field.trimmed() != QLatin1String("0")
                    && field.trimmed() != QLatin1String("1"))
                    return true;
                break;
            case Exercise:
            case Meal:
            case InsulinAmount:
                if (field.contains(QLatin1Char(' ')))
                    return true;
                break;
            default:
                break;
            }
        }
        return false;
    }

    Outcome misfitBy(SkipReason reason)
    {
        m_misfit = reason;
        return Misfit;
    }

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
    SkipReason m_misfit = SkipReason::Cut;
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

    // fields: the record split as every record of the file is; source: the
    // record as the file holds it, the line it begins on (from 1; a quoted
    // memo may take several) and how it ends. False ends the reading;
    // finish() says why.
    bool record(const QStringList &fields, const CsvSource &source)
    {
        const int n = ++m_records;
        const int line = source.recordLine();
        if (n <= 4) {
            if (n == 2) {
                m_summary.pet = diaryPet(fields);
            } else if (n == 4) {
                // The heading line saved again with ";" or tabs between its fields: one field.
                const auto separator = fields.size() == 1
                    ? savedWithOtherSeparator({ source.recordBytes() }, 0, kDiaryFirstHeading)
                    : std::nullopt;
                if (separator)
                    return stop(failed(*separator));
                m_reader.headings(fields);
            }
            return true;
        }
        const QString text = utf8Text(source.recordBytes());
        if (isDiaryHeadings(fields))
            return otherHeadings(fields, n, line);
        if (isExportHeadings(fields))
            return exportHeadings(fields, n, line);
        const DiaryReader::LineEnd end { source.recordTerminated(), source.recordMayPairFields(m_reader.named()) };
        switch (m_reader.reading(fields, line, end)) {
        case DiaryReader::Blank:
            return true;
        case DiaryReader::Misfit:
            skippedAt(m_summary, line, m_reader.misfit());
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
            skipHeld(m_held.takeFirst());
        return true;
    }

    // A record that cannot be taken whole, at line: too long to be one of
    // the diary's, or cut by the end of the file.
    void notWhole(int line, SkipReason reason)
    {
        ++m_records;
        skippedAt(m_summary, line, reason);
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

    void skipHeld(const Held &held) { skippedAt(m_summary, held.line, m_reader.unreadReason(held.fields)); }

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
                skipHeld(held);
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

} // namespace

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
            if (source.recordCut()) {
                diary.notWhole(source.recordLine(), SkipReason::Cut);
                break;
            }
            texts.clear();
            for (const QByteArray &f : qAsConst(fields))
                texts << utf8Text(f);
            if (!diary.record(texts, source))
                return diary.finish();
            break;
        case CsvSource::TooLong:
            diary.notWhole(source.recordLine(), SkipReason::TooLong);
            break;
        case CsvSource::End:
            return diary.finish();
        default:
            return sourceFailed(outcome, source);
        }
    }
}

} // namespace ImportReaders
