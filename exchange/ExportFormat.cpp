/*
 * Turns a reply of numbered readings into a CSV file or an XML spreadsheet, and builds the name
 * for such a file. Both writers pass a body to writeFile, which opens the file, lets the body add
 * text through an Output and commits only if every write went through. The rows of both come from
 * forEachInWritingOrder and readingValues, so the two formats share order and columns. The columns
 * are matched by position alone: columnHeadings, kReadingKeys and readingValues have to change
 * together.
 */
#include "ExportFormat.h"

#include "TextBytes.h"
#include "app/ReadingTime.h"
#include "platform/WholeFile.h"
#include "reports/ReportRules.h"

#include <QDir>
#include <QJsonValue>
#include <QTranslator>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace ExportFormat {

namespace {

// These fill columns 4 to 18 in the order columnHeadings names them. The memo is third here, which
// puts it at index 5 of a row, where writeCsv looks for it.
const char *const kReadingKeys[] = { "manual", "flag_cs", "memo", "exercise", "meal", "insulin_type", "insulin_amount",
    "flag_hilo", "flag_fasting", "flag_nomark", "flag_ketone", "flag_ext", "cloud", "flag_meal", "breed" };

// A missing key or a value that is not a JSON string gives an empty text; numbers are not
// converted.
QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// Pads with zeros on the left but never cuts: with width 2, 7 becomes "07" and 123 stays "123".
void appendNumber(QString &out, int value, int width)
{
    const QString digits = QString::number(value);
    for (int i = digits.size(); i < width; ++i)
        out += QLatin1Char('0');
    out += digits;
}

// Collects UTF-8 bytes and hands them to the file in large pieces, keeping
// track of whether every write went through.
class Output {
public:
    explicit Output(WholeFile &file)
        : m_file(file)
    {
        // The buffer is flushed only after a piece has been added, so it can pass kChunk by that
        // piece; the extra room covers this.
        m_buffer.reserve(kChunk + 4096);
    }
    void add(const QByteArray &bytes)
    {
        m_buffer += bytes;
        if (m_buffer.size() >= kChunk)
            flush();
    }
    void add(const QString &text) { add(text.toUtf8()); }
    void flush()
    {
        // A short write counts as a failure. Once m_ok is false it stays so: later pieces are
        // dropped unwritten, and the buffer is still emptied so that it can't grow.
        if (m_ok && !m_buffer.isEmpty() && m_file.write(m_buffer) != m_buffer.size())
            m_ok = false;
        m_buffer.clear();
    }
    // Gives the file its name when it is whole; otherwise nothing replaces what was there.
    WriteStatus finish()
    {
        // The last piece is written before m_ok is tested, since that write can fail too.
        flush();
        if (!m_ok) {
            m_file.discard();
            return WriteStatus::StreamFailed;
        }
        return m_file.commitWhole() ? WriteStatus::Written : WriteStatus::CommitFailed;
    }

private:
    static constexpr int kChunk = 1 << 16;
    WholeFile &m_file;
    QByteArray m_buffer;
    bool m_ok = true;
};

// What body adds replaces the file only when every byte went through.
WriteStatus writeFile(const QString &path, const QJsonObject &reply, const std::function<void(Output &)> &body)
{
    // This comes before the file is touched, so an empty reply leaves an existing export alone. A
    // reply that merely has no readings is not empty and still gives a file.
    if (reply.isEmpty())
        return WriteStatus::NoReply;
    WholeFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WriteStatus::OpenFailed;
    Output out(file);
    // The body has no result of its own; a failed write inside it is remembered by the Output and
    // reported by finish().
    body(out);
    return out.finish();
}

} // namespace

// The switch has no default, so a compiler can warn when a new status lacks a text. The returned
// strings are literals and are not to be freed.
const char *statusText(WriteStatus status)
{
    switch (status) {
    case WriteStatus::Written:
        return "written";
    case WriteStatus::NoReply:
        return "no reply to write";
    case WriteStatus::OpenFailed:
        return "file could not be opened";
    case WriteStatus::StreamFailed:
        return "writing the file failed";
    case WriteStatus::CommitFailed:
        return "file could not be committed";
    }
    return "";
}

// Matches the exact code. "M", an empty text and any unknown code all end at the male key.
const char *sexKey(const QString &petSex)
{
    if (petSex == QLatin1String("MN"))
        return "PET_SEX_MALE_M";
    if (petSex == QLatin1String("F"))
        return "PET_SEX_FEMALE";
    if (petSex == QLatin1String("FS"))
        return "PET_SEX_FEMALE_M";
    return "PET_SEX_MALE";
}

// The way back from a pet line's sex to its code: accepts the code itself, the translation key or
// any shipped translation of it. The result is a null string when nothing matches.
QString sexCode(const QString &text)
{
    static const char *const codes[] = { "M", "MN", "F", "FS" };
    // The writers translate the sex in their own contexts.
    static const char *const writers[] = { "CSVMakerThread", "XLSMakerThread" };
    // Per code, every text a pet line may hold for it, from the tables shipped.
    static const QVector<QStringList> forms = [] {
        // Built once, on the first call. The translators are released when the lambda ends, and
        // only the collected strings stay.
        std::vector<std::unique_ptr<QTranslator>> tables;
        for (const QString &name : QDir(QStringLiteral(":/")).entryList({ QStringLiteral("linguist_*.qm") })) {
            auto table = std::make_unique<QTranslator>();
            if (table->load(QStringLiteral(":/") + name))
                tables.push_back(std::move(table));
        }
        QVector<QStringList> out;
        for (const char *code : codes) {
            const char *key = sexKey(QLatin1String(code));
            QStringList known { QLatin1String(code), QLatin1String(key) };
            for (const auto &table : tables) {
                for (const char *writer : writers)
                    known << table->translate(writer, key);
            }
            // A table without the key translates to an empty string. Left in, it would make a
            // blank sex field match the first code, "M".
            known.removeAll(QString());
            out << known;
        }
        return out;
    }();
    // Only outer blanks are forgiven; case has to match. The codes are tried in order, so a text
    // shared by two of them goes to the earlier one.
    const QString t = text.trimmed();
    for (int i = 0; i < forms.size(); ++i) {
        if (forms.at(i).contains(t))
            return QLatin1String(codes[i]);
    }
    return QString();
}

// The sex is the caller's finished text and is not read from the pet object.
PetLine petLine(const QJsonObject &pet, const QString &sexText)
{
    return PetLine { text(pet, "pet_name"), text(pet, "pet_species"), text(pet, "pet_birthday"), sexText };
}

// The count is stored as a string: "12" gives 12, while a missing, numeric or unreadable value
// gives 0.
int readingCount(const QJsonObject &reply)
{
    return reply.value(QLatin1String("glucose")).toObject().value(QLatin1String("count")).toString().toInt();
}

// Readings lie flat in the reply as "glucose0", "glucose1" and so on. A missing number gives an
// empty object, not an error.
QJsonObject readingAt(const QJsonObject &reply, int k)
{
    return reply.value(QLatin1String("glucose") + QString::number(k)).toObject();
}

QStringList columnHeadings(const QString &unit)
{
    return QStringList { QStringLiteral("time"), QStringLiteral("org_glucose value(mg/dL)"),
        QStringLiteral("glucose value(") + unit + QLatin1Char(')'), QStringLiteral("manual"), QStringLiteral("cs"),
        QStringLiteral("memo"), QStringLiteral("exercise"), QStringLiteral("meal"), QStringLiteral("insulin_type"),
        QStringLiteral("insulin_amount"), QStringLiteral("flag_hilo"), QStringLiteral("flag_fasting"),
        QStringLiteral("flag_nomark"), QStringLiteral("flag_ketone"), QStringLiteral("flag_ext"),
        QStringLiteral("cloud"), QStringLiteral("flag_meal"), QStringLiteral("breed"), QStringLiteral("utc_offset") };
}

// Passes readings on in reply order, except those in an hour that the clock change repeats. There
// the wall time alone can't order them, so they are held back and sorted by instant, latest first:
// 02:30 at UTC+1 (01:30 UTC) goes before 02:40 at UTC+2 (00:40 UTC).
void forEachInWritingOrder(const QJsonObject &reply, const std::function<void(const QJsonObject &)> &write)
{
    const int count = readingCount(reply);
    ReadingTime::LocalZone zone;
    // The readings of the repeated hour being listed, with their instants.
    QVector<QPair<qint64, QJsonObject>> run;
    // The wall time of the run's first reading, meaningful only while run is not empty.
    qint64 runWall = 0;
    const auto endRun = [&] {
        // The sort is stable, so readings of the same instant keep their reply order.
        std::stable_sort(run.begin(), run.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (const auto &reading : qAsConst(run))
            write(reading.second);
        run.clear();
    };
    for (int k = 0; k < count; ++k) {
        const QJsonObject reading = readingAt(reply, k);
        const QDateTime at = ReadingTime::recorded(text(reading, "time"), text(reading, "dDate"));
        const qint64 wall = ReadingTime::wallSeconds(at);
        // A reading without a valid time is never held back; it is written where it stands.
        const bool repeated = at.isValid() && zone.offsets(wall).repeated();
        // The held run has to go out before this reading is handled, or a later reading would
        // overtake it. It also ends when the reading falls in a different repeated hour.
        if (!run.isEmpty() && !(repeated && ReadingTime::sameRepeatedHour(runWall, wall)))
            endRun();
        if (!repeated) {
            write(reading);
            continue;
        }
        if (run.isEmpty())
            runWall = wall;
        run.append(qMakePair(at.toMSecsSinceEpoch(), reading));
    }
    // Without this, a reply that ends inside a repeated hour would lose its last rows.
    endRun();
}

// Gives the reading's own wall time, such as "2024-03-05 07:08:09 ". The closing blank is part of
// the field and makes up the 20 characters reserved. The offset is left to offsetField.
QString dateTimeField(const QJsonObject &reading)
{
    const QDateTime at = ReadingTime::recorded(text(reading, "time"), text(reading, "dDate"));
    const QDate d = at.date();
    const QTime t = at.time();
    QString out;
    out.reserve(20);
    out += QString::number(d.year());
    out += QLatin1Char('-');
    appendNumber(out, d.month(), 2);
    out += QLatin1Char('-');
    appendNumber(out, d.day(), 2);
    out += QLatin1Char(' ');
    appendNumber(out, t.hour(), 2);
    out += QLatin1Char(':');
    appendNumber(out, t.minute(), 2);
    out += QLatin1Char(':');
    appendNumber(out, t.second(), 2);
    out += QLatin1Char(' ');
    return out;
}

namespace {

QString offsetText(int seconds, bool zulu)
{
    if (zulu)
        return QStringLiteral("UTC");
    QString out = QStringLiteral("UTC");
    out += seconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    // The sign is already written, so the absolute value keeps both parts positive: -12600 seconds
    // are 210 minutes, giving "UTC-03:30".
    const int minutes = qAbs(seconds) / 60;
    appendNumber(out, minutes / 60, 2);
    out += QLatin1Char(':');
    appendNumber(out, minutes % 60, 2);
    return out;
}

} // namespace

// Takes the offset from the time text if that parses, otherwise from the date made of dDate, where
// a zero offset is written as plain "UTC".
QString offsetField(const QJsonObject &reading)
{
    const QString time = text(reading, "time").trimmed();
    const QDateTime at = QDateTime::fromString(time, Qt::ISODate);
    if (!SettingsSnapshot::isValidDateTime(at)) {
        const QDateTime local = SettingsSnapshot::msecsToDateTime(text(reading, "dDate"));
        return offsetText(local.offsetFromUtc(), local.offsetFromUtc() == 0);
    }
    // The offset as the text names it: "Z" and "+00:00" stay apart.
    if (time.endsWith(QLatin1Char('Z')) || time.endsWith(QLatin1Char('z')))
        return offsetText(0, true);
    // A text with no offset parses as local time. The field then stays empty instead of claiming
    // this computer's zone. Qt::UTC is let through because Qt gives that spec to an offset of
    // zero, as in "+00:00".
    if (at.timeSpec() != Qt::OffsetFromUTC && at.timeSpec() != Qt::UTC)
        return QString();
    return offsetText(at.offsetFromUtc(), false);
}

// Builds one row of 19 values: time, raw and formatted glucose, the 15 keyed fields and the
// offset. They are plain text; guarding, quoting and escaping are left to the writers.
QStringList readingValues(const QJsonObject &reading, const SettingsSnapshot &settings)
{
    QStringList values;
    values.reserve(19);
    const QString glucose = text(reading, "glucose_data");
    values << dateTimeField(reading) << glucose
           << settings.formatGlucose(glucose, text(reading, "flag_hilo"), text(reading, "flag_ketone"));
    for (const char *key : kReadingKeys)
        values << text(reading, key);
    values << offsetField(reading);
    return values;
}

// Leading apostrophes are skipped, so "'=1" needs a guard just as "=1" does and becomes "''=1".
// Taking one apostrophe off a guarded value thus gives back the original. Empty values and those
// of apostrophes alone need none.
bool needsFormulaGuard(const QString &value)
{
    int i = 0;
    while (i < value.size() && value.at(i) == QLatin1Char('\''))
        ++i;
    if (i == value.size())
        return false;
    const QChar first = value.at(i);
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
        || first == QLatin1Char('@');
}

QString withFormulaGuard(const QString &value)
{
    return needsFormulaGuard(value) ? QLatin1Char('\'') + value : value;
}

bool csvNeedsQuotes(const QString &value)
{
    for (const QChar ch : value) {
        if (ch == QLatin1Char(',') || ch == QLatin1Char('"') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
            return true;
    }
    return false;
}

// Inner quotes are doubled, so 5" long becomes "5"" long" with the outer quotes added.
QString csvQuoted(const QString &value)
{
    if (!csvNeedsQuotes(value))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvField(const QString &value)
{
    // The guard goes on first so that it ends up inside the quotes: =A,B becomes "'=A,B". On
    // quoted text the check would see the quote mark and miss the sign.
    return csvQuoted(withFormulaGuard(value));
}

// Characters the local code page lacks don't survive this, although the file itself is UTF-8. Only
// writeCsv uses it; the workbook keeps the memo as it is, apart from xmlText.
QString memoThroughCodePage(const QString &memo)
{
    // The memo has always gone through the local code page; a zero ends it.
    return QString::fromLocal8Bit(memo.toLocal8Bit());
}

WriteStatus writeCsv(
    const QString &path, const QJsonObject &reply, const PetLine &pet, const SettingsSnapshot &settings)
{
    return writeFile(path, reply, [&](Output &out) {
        // The byte order mark tells spreadsheet programs that the file is UTF-8. The explicit
        // QByteArray picks the overload, as a bare literal would fit both.
        out.add(QByteArray("\xEF\xBB\xBF"
                           "name,species,birthday,sex,\n"));
        out.add(csvField(pet.name) + QLatin1Char(',') + csvField(pet.species) + QLatin1Char(',')
            + csvField(pet.birthday) + QLatin1Char(',') + csvField(pet.sex) + QLatin1Char('\n'));
        out.add(columnHeadings(settings.getGlucoseUnit()).join(QLatin1Char(',')) + QLatin1String(",\n"));
        QString line;
        forEachInWritingOrder(reply, [&](const QJsonObject &reading) {
            QStringList values = readingValues(reading, settings);
            // Done before csvField, so that guard and quotes are put around the memo's final text.
            values[5] = memoThroughCodePage(values.at(5));
            line.clear();
            for (const QString &value : qAsConst(values)) {
                line += csvField(value);
                line += QLatin1Char(',');
            }
            line += QLatin1Char('\n');
            out.add(line);
        });
    });
}

// Escapes text for element content; quote marks stay as they are, so it does not suit attribute
// values. Characters XML forbids are dropped, because a single one would make the whole workbook
// unreadable to a parser.
QString xmlText(const QString &value)
{
    QString out;
    out.reserve(value.size());
    const int n = value.size();
    for (int i = 0; i < n; ++i) {
        const QChar ch = value.at(i);
        uint code = ch.unicode();
        // Whole pairs are copied before the next test, which drops any surrogate and so only meets
        // unpaired ones.
        if (ch.isHighSurrogate() && i + 1 < n && value.at(i + 1).isLowSurrogate()) {
            out += ch;
            out += value.at(++i);
            continue;
        }
        if (ch.isSurrogate() || !TextBytes::isXmlChar(code))
            continue;
        switch (code) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        // As references, so the document stays one line and spreadsheets keep
        // the breaks (a parser would also turn a bare CR into a line feed).
        case '\r':
            out += QLatin1String("&#13;");
            break;
        case '\n':
            out += QLatin1String("&#10;");
            break;
        case '\t':
            out += QLatin1String("&#9;");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// Leaves Workbook, Worksheet and Table open for the rows; workbookTail closes them. Column 2, the
// mg/dL value, is hidden.
QString workbookHead()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<?mso-application progid=\"Excel.Sheet\"?>"
                          "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
                          " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
                          " xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
                          " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\""
                          " xmlns:html=\"http://www.w3.org/TR/REC-html40\">"
                          "<Styles>"
                          "<Style ss:ID=\"Default\" ss:Name=\"Normal\">"
                          "<Alignment ss:Vertical=\"Center\"/>"
                          "<Borders/>"
                          "<Interior/>"
                          "<NumberFormat/>"
                          "<Protection/>"
                          "</Style>"
                          "<Style ss:ID=\"s22\">"
                          "<Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Center\"/>"
                          "</Style>"
                          "</Styles>"
                          "<Worksheet ss:Name=\"sheet1\">"
                          "<Table x:FullColumns=\"1\" x:FullRows=\"1\" ss:DefaultColumnWidth=\"120\""
                          " ss:DefaultRowHeight=\"13.5\">"
                          "<Column ss:Index=\"2\" ss:Hidden=\"1\" ss:AutoFitWidth=\"0\"/>");
}

QString workbookTail()
{
    return QStringLiteral("</Table></Worksheet></Workbook>");
}

namespace {

// Every cell is typed as a string, so numbers and text starting with "=" stay text and no formula
// guard is added. Rows are appended; the caller clears the string.
void appendRow(QString &out, const QStringList &cells)
{
    out += QLatin1String("<Row>");
    for (const QString &cell : cells) {
        out += QLatin1String("<Cell><Data ss:Type=\"String\">");
        out += xmlText(cell);
        out += QLatin1String("</Data></Cell>");
    }
    out += QLatin1String("</Row>");
}

} // namespace

WriteStatus writeXls(
    const QString &path, const QJsonObject &reply, const PetLine &pet, const SettingsSnapshot &settings)
{
    return writeFile(path, reply, [&](Output &out) {
        out.add(workbookHead());
        const int count = readingCount(reply);
        QString row;
        // A count of zero still gets the pet and heading rows; only a negative one leaves them
        // out.
        if (count >= 0) {
            // The empty second cell falls under the hidden column, so the pet's visible fields
            // stand side by side.
            appendRow(row,
                { QStringLiteral("name"), QString(), QStringLiteral("species"), QStringLiteral("birthday"),
                    QStringLiteral("sex") });
            appendRow(row, { pet.name, QString(), pet.species, pet.birthday, pet.sex });
            appendRow(row, columnHeadings(settings.getGlucoseUnit()));
            out.add(row);
        }
        forEachInWritingOrder(reply, [&](const QJsonObject &reading) {
            row.clear();
            appendRow(row, readingValues(reading, settings));
            out.add(row);
        });
        out.add(workbookTail());
    });
}

// Replaces separators and other reserved characters one for one, so "a/b. " becomes "a_b". A name
// made only of dots and blanks comes back empty.
QString safeFileNamePart(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar ch : name) {
        if (ch.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(ch))
            out += QLatin1Char('_');
        else
            out += ch;
    }
    // Windows drops trailing dots and blanks, which would rename the file.
    while (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}

// With name parts that need no change, Rex, log and .csv give "Rex_20240305_070809_log.csv" in the
// folder. The suffix is added as it stands and has to bring its own dot.
QString exportFilePath(
    const QString &folder, const QString &petName, const QDateTime &at, const QString &title, const QString &suffix)
{
    const QDate d = at.date();
    const QTime t = at.time();
    const QString stamp = QString::asprintf(
        "_%d%02d%02d_%02d%02d%02d_", d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    // The name is shortened by UTF-8 bytes as the report files' names are, so
    // that a long name still leaves a file name the file system takes.
    return QDir(folder).filePath(
        safeFileNamePart(ReportRules::safeFileNamePart(petName)) + stamp + safeFileNamePart(title) + suffix);
}

} // namespace ExportFormat
