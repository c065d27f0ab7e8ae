#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <atomic>
#include <functional>

class QIODevice;

// The readers of the import: the comma-separated and SpreadsheetML files the
// export writes (also after a spreadsheet saved them again), and the older
// diary layout. Plain code without widgets. The readers stream: they look at
// the heading before anything else, hold one line or row at a time and hand
// every reading on as it is read, so memory stays bounded whatever the file
// holds. A line that begins no reading waits for the next one, which tells
// whether it is the pet line of another export pasted below. Otherwise only
// readings of an hour the clock repeats, written without their UTC offset,
// wait for the next reading outside that hour: the order the file runs in
// there tells which of the two instants each one means, and those it does
// not tell are skipped, never stored at a guessed instant.
namespace ImportReaders {

enum class Status {
    Read, // the heading of an export and its pet were found (perhaps no reading)
    NotExport, // not a file the export writes
    Damaged, // the heading was fine, the file breaks later (see line)
    Unreadable, // reading the file, or keeping what was read, failed
    Cancelled,
    // The reading headings are not the export's (a column moved, inserted or
    // removed): at line, heading stands where expectedHeading belongs.
    WrongHeadings,
    Semicolons, // comma-separated text saved again with ";" between fields
    Tabs, // the same with tabs between fields
    NotUtf8, // saved as UTF-16 or in another code page (first found at line)
    ZippedWorkbook, // a workbook saved as .xlsx or .ods: a zip file, not read
    // Another export (or diary) below the readings, from any of its heading
    // or pet lines on, of another pet or of one no pet line names (a sex
    // written in another language is the same pet's): it begins at line;
    // pets holds the first pet's name and, when a pet line names it, the
    // other's. Also a file of the other layout (an export in a diary, a
    // diary in an export), whoever's it is. Nothing of the file is taken.
    SeveralPets,
    // A line below a diary's headings that gave no reading and is no pet line
    // the reader knows (a pet line of another shape, a note), with readings
    // below it that may be another pet's: at line, holding text. Nothing of
    // the file is taken.
    UnreadLine,
};

// The two layouts the import reads: the export's, and the older diary's.
enum class Layout { Export, Diary };

// What of a reading's line cannot be read.
enum class UnreadField { None, Date, Time };

// How many skipped lines a summary names; the rest are only counted.
constexpr int kNamedSkippedLines = 5;

// Why a line was skipped, for the user to mend it.
enum class SkipReason {
    // Fewer fields than the headings where no spreadsheet leaves fields out:
    // the line was cut short (the file ends in it, or the rest of it is lost).
    Cut,
    // Text beyond the last heading, as a comma in a memo not in quotes leaves.
    MoreFields,
    // A quote in one field closes in another: read as one field, the fields
    // after it may have moved, read with the quotes as text they may not.
    PairedQuotes,
    UnreadDate,
    UnreadTime, // of an export's line, its date and time
    // A date and time written in another form than the export's: which
    // moment it means cannot be told for sure.
    TimeForm,
    UnreadOffset,
    // A time of the hour the clock repeats, written without its UTC offset,
    // whose instant the file's order does not tell.
    RepeatedHour,
    NotReading, // neither a date nor a time where the headings put them
    TooLong, // longer than any reading's line
    OutOfOrder, // a workbook row numbered before the one above it
};
constexpr int kSkipReasons = int(SkipReason::OutOfOrder) + 1;

// The lines skipped for one reason: how many, and the first few in file order.
struct SkippedLines {
    int count = 0;
    QVector<int> lines;
};

struct Summary {
    Status status = Status::NotExport;
    int line = 0; // Damaged, WrongHeadings, NotUtf8, SeveralPets, UnreadLine: the line it was found on, from 1
    QString heading; // WrongHeadings: what stands there, empty when nothing does
    QString expectedHeading;
    // UnreadLine, and SeveralPets where another pet's line stands among a
    // diary's readings: that line as the file holds it.
    QString text;
    // UnreadLine of a reading's line whose date or time cannot be read:
    // which, and what stands there (empty when nothing does).
    UnreadField unreadField = UnreadField::None;
    QString unreadText;
    // SeveralPets: the first pet's name, then the other's if named; each with
    // what else its pet line says where the names do not tell them apart.
    QStringList pets;
    // SeveralPets: the layout of the file's first part, and of the part that begins at line.
    Layout layout = Layout::Export;
    Layout otherLayout = Layout::Export;
    QJsonObject pet; // "user_name", "species", "birthday", "sex"
    int count = 0; // readings handed on
    int skipped = 0; // lines whose date could not be read or whose fields did not fit the headings
    // Of those, the lines whose time is written in another form than the
    // export's, so that the moment it means cannot be told for sure.
    int undated = 0;
    // Of those, the readings of an hour the clock repeats, written without
    // their UTC offset, whose instant the file's order does not tell.
    int untoldRepeated = 0;
    // The first few of those, as an editor numbers lines from 1 (a workbook's
    // row numbers), in file order: of all skipped lines and of the readings
    // of a repeated hour.
    QVector<int> skippedLines;
    QVector<int> untoldRepeatedLines;
    // The skipped lines by their reason, indexed by SkipReason.
    std::array<SkippedLines, kSkipReasons> skippedFor;
    bool dated = false; // first and last hold the earliest and latest moment
    qint64 first = 0;
    qint64 last = 0;
};

// Takes each reading, in file order, as compact JSON text: an object of
// string values ready for "uploadData" (without "pet_idx"), with the line it
// starts on (a workbook's row number).
class Sink {
public:
    virtual ~Sink() = default;
    // False ends the reading as Unreadable.
    virtual bool take(const QByteArray &json, int line) = 0;
};

struct Control {
    std::function<void(qint64 bytesRead)> progress;
    const std::atomic<bool> *cancel = nullptr;
};

// Whether the device's next bytes begin a zip file, as .xlsx and .ods
// workbooks do; nothing is read off it.
bool startsAsZip(QIODevice &file);

// The file is read from its current position to its end. Exports (or
// diaries) of one pet pasted one below the other are read as one.
Summary readCsv(QIODevice &file, Sink &sink, const Control &control = Control());
Summary readXls(QIODevice &file, Sink &sink, const Control &control = Control());

// The same over bytes in memory, the readings collected, for tests and fuzzing.
struct Result : Summary {
    QJsonArray readings; // in the reverse of file order: oldest first for an export
};
Result readCsv(const QByteArray &bytes);
Result readXls(const QByteArray &bytes);
// The diary layout as lines, read as the file they make joined by line feeds
// (a quoted memo may go over several), diaries pasted below included; needs
// at least four.
Result readDiary(const QStringList &lines);

// Milliseconds since the epoch of a date-time text read as local time; ok
// false when the text has no date and time that can be read for sure: a
// two-digit year, a year before 1900, day and month both 12 or less with the
// year last after "/" or "-" (a date with dots puts the day first), anything
// but a half of the day (AM/PM, 오전/오후) beside the time, a time without its
// date.
qint64 parseImportDate(const QString &dateOrder, const QString &text, bool *ok);
// The same as a date-time with the local offset of that wall-clock time: a
// time of a skipped hour keeps the offset from before the change, one of a
// repeated hour takes the earlier instant. Invalid when the text cannot be read.
QDateTime readMoment(const QString &dateOrder, const QString &text);
int monthFromName(const QString &name);

// The records of comma-separated text as the import splits them (RFC 4180,
// with a field whose quote does not close right before a separator read
// raw, quotes and all), formula guards removed as in a file of today's
// layout. A quote joins any lines up to where it closes: the readers also
// keep it from joining a line that is a record of its own in their layout.
QList<QStringList> splitCsvRecords(const QByteArray &text);
// One line's fields by the same rule, as a diary's line is split.
QStringList splitQuotedLine(const QString &line);

// The earliest and latest moment of the readings, both starting from now.
struct Period {
    qint64 first = 0;
    qint64 last = 0;
};
Period period(const Summary &summary, qint64 now);

} // namespace ImportReaders
