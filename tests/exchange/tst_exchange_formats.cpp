// The export files and the import readers as plain code: golden files, the
// same files after LibreOffice saved them again, the quoting, guard and date
// rules, clock changes, and tables of malformed and foreign input.
#include "LongNames.h"
#include "PastedExports.h"
#include "TestPaths.h"
#include "TranslationTables.h"
#include "TrickleBuffer.h"
#include "XmlEvents.h"
#include "exchange/DataLoadView.h"
#include "exchange/ExportFormat.h"
#include "exchange/ImportReaders.h"
#include "exchange/ImportSpool.h"
#include "exchange/ImportUpload.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <ctime>

using ImportReaders::Result;
using ImportReaders::Status;

namespace {

// Prefixes the name with the fixture folder. The result is read by readAll(), loadJson() and
// readFile(), and goldenFiles() also copies a regenerated golden file to it, so changing the
// folder here moves both the place fixtures are read from and the place they are written to.
QString dataPath(const QString &name)
{
    return TestPaths::source(QStringLiteral("tests/exchange/data/") + name);
}

// A file that cannot be opened comes back as an empty array, the same as a file of no bytes. A
// misspelt fixture name therefore raises no error here; where an empty input could pass unnoticed
// the caller has to check, as goldenFiles() and memoShapes_data() do with their isEmpty() checks.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A missing file, malformed JSON or a document whose top level is no object all end as an empty
// object. initTestCase() relies on a later check for that: it compares the number of readings in
// the reply, which an empty object could not satisfy.
QJsonObject loadJson(const QString &name)
{
    return QJsonDocument::fromJson(readAll(dataPath(name))).object();
}

// Gives the empty string for a key that is missing and for a value that is no JSON string, because
// QJsonValue::toString() falls back to its default for both. An empty result thus does not prove
// that the key is absent; tests that need that ask contains() instead, as csvReadingColumns() does
// for flag_cs.
QString field(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// Eighteen headings, each followed by a comma, the last one too. Several helpers depend on that
// shape: olderLine() pads a line to 18 commas, olderHeadingCells() cuts the last comma off before
// it splits, and the newer layout is made by appending "utc_offset," directly. Dropping the final
// comma or adding a heading means changing those places as well.
const QByteArray kOlderHeadings
    = "time,org_glucose value(mg/dL),glucose value(mg/dL),manual,cs,memo,exercise,meal,insulin_type,"
      "insulin_amount,flag_hilo,flag_fasting,flag_nomark,flag_ketone,flag_ext,cloud,flag_meal,breed,";

// A comma-separated file of the given reading lines under the older layout's heading lines.
QByteArray csvFile(const QByteArray &readingLines, const QByteArray &lineEnd = "\n")
{
    return "\xEF\xBB\xBFname,species,birthday,sex," + lineEnd + "Coco,Dog,2019-03-04,Male" + lineEnd + kOlderHeadings
        + lineEnd + readingLines;
}

// A whole reading line of the older layout: the fields given, the others empty.
QByteArray olderLine(const QByteArray &fields)
{
    // Adds the commas that are missing up to 18, then the line end. "2024-05-01 09:00:00
    // ,90,5.0,N,0" has 4 commas and gets 14 more, which makes the line as long as the heading
    // line. Commas are counted wherever they stand, so a quoted field with a comma in it would
    // leave the line one separator short; lines with such a field are written out in full instead.
    return fields + QByteArray(18 - fields.count(','), ',') + '\n';
}

// The same under today's headings, with the UTC offset column.
QByteArray todayCsv(const QByteArray &readingLines)
{
    // The offset becomes the nineteenth column. Nothing pads the reading lines here: the caller
    // writes whole lines, 19 commas each, since in this layout a line with fewer fields counts as
    // cut, which cutLinesSkipped() and shortLines() test on purpose.
    return "\xEF\xBB\xBFname,species,birthday,sex,\nCoco,Dog,2019-03-04,Male\n" + kOlderHeadings + "utc_offset,\n"
        + readingLines;
}

// The default namespace and the prefix ss are bound to the same name, so plain elements and ss:
// attributes both belong to the spreadsheet vocabulary. The prolog goes between the XML
// declaration and the root element, the one place where a document type may stand; the entity
// cases of workbooks_data() use it. The Column element is there so that the reader meets something
// other than a row before the first one.
QByteArray workbook(const QByteArray &rows, const QByteArray &prolog = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + prolog
        + "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
          "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"sheet1\"><Table>"
          "<Column ss:Index=\"2\"/>"
        + rows + "</Table></Worksheet></Workbook>";
}

// Cell text goes in as it is, without escaping. That lets a case pass a reference such as "&x;"
// through to the reader, and it means a caller must escape ordinary text with & or < itself. An
// empty entry still writes a cell, with empty data, so the cells after it keep their columns; a
// cell left out altogether needs ss:Index on the next one, which the cases write by hand.
QByteArray row(const QList<QByteArray> &cells)
{
    QByteArray out = "<Row>";
    for (const QByteArray &c : cells)
        out += "<Cell><Data ss:Type=\"String\">" + c + "</Data></Cell>";
    return out + "</Row>";
}

// The older layout's reading headings, one cell each.
QList<QByteArray> olderHeadingCells()
{
    // The last comma is cut off before the split; otherwise the split would give a nineteenth,
    // empty heading cell after "breed". Tests of the newer layout append "utc_offset" to this
    // list, and it has to land in column 19.
    return kOlderHeadings.chopped(1).split(',');
}

// In the workbook the pet's rows have an empty second cell between the name and the species, which
// the comma-separated form does not have. The head takes three rows as it does there, so readings
// start in row 4 in both and the tests can share their line numbers.
QByteArray xlsHeadRows()
{
    return row({ "name", "", "species", "birthday", "sex" }) + row({ "Coco", "", "Dog", "2019-03-04", "Male" })
        + row(olderHeadingCells());
}

using PastedExports::fromLine;
using PastedExports::rowsOf;
using PastedExports::withRows;

// A diary as its maker writes it: a first line, the pet line given, an empty
// line, the headings and the reading lines given.
QByteArray diary(const QByteArray &pet, const QByteArray &readings)
{
    return "Pelko Diary export\n" + pet + "\n\ndevice_id,glucose(mg/dL),date,time,manual,cs,memo\n" + readings;
}

// The pet lines hold name, birthday and sex. Bori and Mimi differ in all three fields, so a case
// about another pet does not hang on one of them; the cases where a single field differs write
// their own pet line.
const QByteArray kBori = "\"Bori\",2020-01-02,M";
// Two readings, the second with a comma inside a quoted memo. That keeps the quoting at work in
// the cases that paste diaries together: split naively, this line would have eight fields under
// seven headings.
const QByteArray kBoriReadings
    = "SN123,95,2024/05/01,08:30:00,N,0,first\nSN123,110,2024/05/01,12:00:00,N,1,\"rice, then walk\"\n";
const QByteArray kMimi = "\"Mimi\",2021-03-04,F";
// Four readings against Bori's two, of another device and another day. A reader that took this
// part for Bori's would hand on six readings, which no expected count of the refused cases allows,
// as these expect no reading.
const QByteArray kMimiReadings = "SN777,120,2024/05/02,07:00:00,N,0,one\nSN777,130,2024/05/02,12:00:00,N,0,two\n"
                                 "SN777,140,2024/05/02,18:00:00,N,0,three\nSN777,150,2024/05/02,22:00:00,N,0,four\n";

// Runs the rest of a scope in another time zone.
class Zone {
public:
    // The C library keeps what it last read from TZ, so tzset() has to follow the change of the
    // variable before local times are converted. The setting belongs to the whole process, not to
    // the object: whatever runs while a Zone is alive sees the other zone, including the test's
    // own conversions. Expected values that must not depend on it are therefore built from UTC or
    // from texts with an offset.
    explicit Zone(const QByteArray &zone)
        : m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Runs also when a QCOMPARE inside the scope fails, since that macro returns from the
    // function. The tests after it then still find the zone that initTestCase() checked.
    ~Zone()
    {
        qputenv("TZ", m_saved);
        tzset();
    }

private:
    // The zone found at construction. Since each object puts back what it found itself, nested
    // scopes unwind in the right order.
    QByteArray m_saved;
};

// A relative name is a fixture, an absolute one a file that the test wrote to its temporary
// folder. The ending picks the reader, compared with case: ".csv" goes to the comma-separated
// reader, which also takes diaries, and whatever else there is, ".xls" as well as ".xml", goes to
// the workbook reader.
Result readFile(const QString &name)
{
    const QByteArray bytes = readAll(QFileInfo(name).isAbsolute() ? name : dataPath(name));
    return name.endsWith(QLatin1String(".csv")) ? ImportReaders::readCsv(bytes) : ImportReaders::readXls(bytes);
}

} // namespace

// QTest::addColumn and QFETCH store values as QVariant and need these types registered. The macro
// has to be used outside a namespace, which is why these lines stand after the anonymous one and
// before the class whose tables use the types.
Q_DECLARE_METATYPE(Status)
Q_DECLARE_METATYPE(ImportReaders::Layout)
Q_DECLARE_METATYPE(ImportReaders::UnreadField)

class TestExchangeFormats : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once before the rest and stops the run if it fails, so the later
    // slots may count on the zone, the reply and the folder it checks. For a slot with a partner
    // named with _data, the partner fills a table first and the slot then runs once for each row,
    // fetching the columns by name and type. A new test needs its pair declared among these
    // private slots, or it is not called.
    void initTestCase();
    void goldenFiles_data();
    void goldenFiles();
    void goldenReadBack_data();
    void goldenReadBack();
    void csvFields_data();
    void csvFields();
    void csvRecords_data();
    void csvRecords();
    void xmlText_data();
    void xmlText();
    void fileNames_data();
    void fileNames();
    void unwritableFolderWritesNothing();
    void parseImportDate_data();
    void parseImportDate();
    void importTimesInOtherZones_data();
    void importTimesInOtherZones();
    void spreadsheetTimes_data();
    void spreadsheetTimes();
    void spreadsheetFiles_data();
    void spreadsheetFiles();
    void clockChanges_data();
    void clockChanges();
    void repeatedHourInFileOrder_data();
    void repeatedHourInFileOrder();
    void exportListsRepeatedHourByInstant_data();
    void exportListsRepeatedHourByInstant();
    void overlongRepeatedHourIsNotPlaced();
    void wrongLinesSkipped_data();
    void wrongLinesSkipped();
    void cutLinesSkipped_data();
    void cutLinesSkipped();
    void insulinLists_data();
    void insulinLists();
    void formulaGuards_data();
    void formulaGuards();
    void malformedCsv_data();
    void malformedCsv();
    void workbooks_data();
    void workbooks();
    void xmlReader_data();
    void xmlReader();
    void largeFilesReadBack_data();
    void largeFilesReadBack();
    void headingComesFirst_data();
    void headingComesFirst();
    void readingHeadings_data();
    void readingHeadings();
    void shortLines_data();
    void shortLines();
    void secondPetStops_data();
    void secondPetStops();
    void samePetReadOn_data();
    void samePetReadOn();
    void samePetAcrossLayouts();
    void pastedIntoDiary_data();
    void pastedIntoDiary();
    void csvReadingColumns();
    void crLineEndsKeepLastReading();
    void diaryLayout();
    void diaryQuotedLine_data();
    void diaryQuotedLine();
    void diaryMemoOverLines_data();
    void diaryMemoOverLines();
    void memoShapes_data();
    void memoShapes();
    void petNameWithComma_data();
    void petNameWithComma();
    void diaryRefusalsSayWhatIsWrong_data();
    void diaryRefusalsSayWhatIsWrong();
    void skippedLinesSayWhy_data();
    void skippedLinesSayWhy();
    void spoolBatches();
    void batchesKeepClockTimes_data();
    void batchesKeepClockTimes();
    void uploadCounts_data();
    void uploadCounts();
    void refusalsNamedByLine_data();
    void refusalsNamedByLine();
    void importTextsInBothLanguages_data();
    void importTextsInBothLanguages();

private:
    // The reply that the golden files are written from. It holds ten readings, newest first:
    // goldenReadBack() compares reading i of a file with reading 9 - i of this. It is filled once
    // in initTestCase() and then only read, so the order in which tests run does not matter to it.
    QJsonObject m_reply;
    // The pet line used by the tests that write files. Its sex text is fixed to "Female(N.)" in
    // initTestCase() and is part of the golden files' bytes.
    ExportFormat::PetLine m_pet;
    // Holds the files the tests write; QTemporaryDir deletes the folder with its contents when the
    // test object goes. Tests share it, so each uses its own file names, such as "repeated.csv"
    // and "large.csv".
    QTemporaryDir m_dir;
};

void TestExchangeFormats::initTestCase()
{
    // The whole run needs a local zone of UTC+9, 32400 seconds. Expected texts such as
    // "2024-05-01T08:30:05+09:00" and instants made from a local QDateTime depend on it, so with
    // another zone many tests would fail with misleading differences; this stops the run at its
    // cause.
    QCOMPARE(QDateTime(QDate(2024, 5, 1), QTime(0, 0)).offsetFromUtc(), 9 * 3600);
    m_reply = loadJson(QStringLiteral("golden_reply.json"));
    // Doubles as the check that the file was found and parsed, because loadJson() gives an empty
    // object otherwise. The tests that loop over the golden readings use the number ten directly.
    QCOMPARE(ExportFormat::readingCount(m_reply), 10);
    m_pet = ExportFormat::petLine(loadJson(QStringLiteral("golden_pet.json")), QStringLiteral("Female(N.)"));
    QVERIFY(m_dir.isValid());
}

void TestExchangeFormats::goldenFiles_data()
{
    // The locale is a column because the numbers in a file must not follow it. Two rows share
    // golden_mmol.csv and differ in the locale alone, so both runs must produce the same bytes.
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("locale");
    QTest::newRow("csv mg/dL") << "golden_mgdl.csv"
                               << "mg/dL"
                               << "en_US";
    QTest::newRow("csv mmol/L") << "golden_mmol.csv"
                                << "mmol/L"
                                << "en_US";
    // In Brazilian Portuguese a decimal number is written with a comma. A value such as 6.7
    // formatted by the default locale would become "6,7" and split into two fields; comparing with
    // the file written under en_US catches that.
    QTest::newRow("csv mmol/L, decimal-comma locale") << "golden_mmol.csv"
                                                      << "mmol/L"
                                                      << "pt_BR";
    QTest::newRow("xls mg/dL") << "golden_mgdl.xls"
                               << "mg/dL"
                               << "en_US";
}

// Writes the golden reply to the temporary folder under the given unit and locale, then compares
// the bytes with the stored file. Since bytes are compared, a change of quoting, line ends, column
// order or byte-order mark shows here, even one the import would read just as well.
void TestExchangeFormats::goldenFiles()
{
    QFETCH(QString, golden);
    QFETCH(QString, unit);
    QFETCH(QString, locale);
    const QString path = m_dir.filePath(golden);
    const SettingsSnapshot settings(unit, QStringLiteral("yyyy-MM-dd"), QStringLiteral("AP h:mm"));
    // The default locale is changed for the write alone and put back before the first check. A
    // failing QCOMPARE leaves the function at once; were the locale put back after it, the tests
    // that follow would run under the wrong one.
    const QLocale saved;
    QLocale::setDefault(QLocale(locale));
    const auto status = golden.endsWith(QLatin1String(".csv")) ? ExportFormat::writeCsv(path, m_reply, m_pet, settings)
                                                               : ExportFormat::writeXls(path, m_reply, m_pet, settings);
    QLocale::setDefault(saved);
    QCOMPARE(int(status), int(ExportFormat::WriteStatus::Written));
    const QString expectedPath = dataPath(golden);
    // With this variable set the stored file is replaced by the one just written, and the
    // comparison below then compares that file with its own copy. Such a run renews the golden
    // files and proves nothing about them; the change has to be judged from the files'
    // differences.
    if (qEnvironmentVariableIsSet("KANORO_WRITE_GOLDEN")) {
        // QFile::copy() does not overwrite an existing file, so the old golden file has to go
        // first or the copy would fail.
        QFile::remove(expectedPath);
        QVERIFY(QFile::copy(path, expectedPath));
    }
    const QByteArray actual = readAll(path);
    const QByteArray expected = readAll(expectedPath);
    // readAll() gives an empty array for a missing file. Without this line a golden file that is
    // missing and an output that could not be read would compare equal.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(actual, expected);
}

// The rows cover the writer's own files and the same files after a spreadsheet program saved them,
// with quotes, clock forms and date orders changed. They share one expectation, the golden reply,
// so a new resaved fixture needs just a row here as long as it was made from that same reply.
void TestExchangeFormats::goldenReadBack_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("lineBreaksLost");
    QTest::newRow("csv") << "golden_mgdl.csv" << false;
    QTest::newRow("csv in mmol/L") << "golden_mmol.csv" << false;
    QTest::newRow("xls") << "golden_mgdl.xls" << false;
    QTest::newRow("csv saved again by LibreOffice, text quoted") << "golden_mgdl_libreoffice.csv" << false;
    // The time column shown in another form when LibreOffice saved it again
    // (in the workbook, as the text it showed).
    QTest::newRow("csv, 12-hour clock") << "golden_mgdl_libreoffice_12_hour.csv" << false;
    QTest::newRow("csv, Korean 12-hour clock") << "golden_mgdl_libreoffice_12_hour_ko.csv" << false;
    QTest::newRow("csv, Brazilian dates with the year last") << "golden_mgdl_libreoffice_day_first_pt_BR.csv" << false;
    QTest::newRow("csv, German dates with dots") << "golden_mgdl_libreoffice_dots_de_DE.csv" << false;
    // LibreOffice's Excel 2003 XML export drops the line breaks inside a cell.
    QTest::newRow("xls saved again by LibreOffice as Excel 2003 XML") << "golden_mgdl_libreoffice.xml" << true;
    QTest::newRow("Excel 2003 XML, Korean 12-hour clock") << "golden_mgdl_libreoffice_12_hour_ko.xml" << true;
}

// Every value the writer put down comes back, also after LibreOffice opened
// and saved the file.
void TestExchangeFormats::goldenReadBack()
{
    QFETCH(QString, file);
    QFETCH(bool, lineBreaksLost);
    const Result r = readFile(file);
    QCOMPARE(r.status, Status::Read);
    QCOMPARE(r.skipped, 0);
    QCOMPARE(field(r.pet, "user_name"), QStringLiteral("Coco, Jr."));
    QCOMPARE(field(r.pet, "species"), QStringLiteral("Dog"));
    QCOMPARE(field(r.pet, "birthday"), QStringLiteral("2019-03-04"));
    QCOMPARE(field(r.pet, "sex"), QStringLiteral("Female(N.)"));
    QCOMPARE(r.readings.size(), 10);
    // The fields that must come back letter for letter. The others are checked one by one below
    // because they are derived: glucose_unit follows from the ketone flag, and time may have to be
    // made from dDate. flag_cs is compared outside this list as well, though as plainly as these.
    const char *same[] = { "glucose_data", "manual", "memo", "exercise", "meal", "insulin_type", "insulin_amount",
        "flag_hilo", "flag_fasting", "flag_nomark", "flag_ketone", "flag_ext", "cloud", "flag_meal", "breed", "dDate" };
    // Oldest first: the reverse of the reply's order.
    for (int i = 0; i < 10; ++i) {
        // The writer lists the reply from reading 0 on, newest first, and the reader hands its
        // list on from the file's end, so i = 0 is compared with reading 9 and i = 9 with reading
        // 0.
        QJsonObject sent = ExportFormat::readingAt(m_reply, 9 - i);
        // The line feeds are taken out of the expected memo, not out of the one read. A memo that
        // lost other characters along with its line breaks, or gained a blank in their place,
        // still fails.
        if (lineBreaksLost)
            sent.insert(QStringLiteral("memo"), field(sent, "memo").remove(QLatin1Char('\n')));
        const QJsonObject back = r.readings.at(i).toObject();
        // Sixteen keys times ten readings share this check, so its message names the reading, the
        // key, what was sent and what came back; a plain comparison would show just the two texts.
        for (const char *key : same)
            QVERIFY2(field(back, key) == field(sent, key),
                qPrintable(QStringLiteral("%1 %2: %3 / %4").arg(i).arg(key, field(sent, key), field(back, key))));
        QCOMPARE(field(back, "flag_cs"), field(sent, "flag_cs"));
        // The unit belongs to the reading, not to the file: a reading with the ketone flag "kt" is
        // in mmol/L and the others are in mg/dL. This also holds for golden_mmol.csv, whose
        // glucose column was written in mmol/L, because glucose_data comes back as it was sent.
        QCOMPARE(field(back, "glucose_unit"),
            field(sent, "flag_ketone") == QLatin1String("kt") ? QStringLiteral("mmol/L") : QStringLiteral("mg/dL"));
        // The time as recorded, offset included; a reading known only by its
        // instant has the local offset of that instant.
        const QString time = field(sent, "time");
        QCOMPARE(field(back, "time"), time.isEmpty() ? Settings::msecsToIsoDateTimeString(field(sent, "dDate")) : time);
    }

    // The same when the file arrives a few bytes at a time.
    struct Texts : ImportReaders::Sink {
        QList<QByteArray> texts;
        // Keeps each reading's JSON as the bytes handed over, in the order they come, and leaves
        // the line number aside. Comparing bytes makes the small-read runs below exact, down to
        // the order of the keys.
        bool take(const QByteArray &json, int) override
        {
            texts << json;
            return true;
        }
    };
    const QByteArray bytes = readAll(dataPath(file));
    QList<QByteArray> whole;
    // 0 stands for the whole file in one read and has to come first, because that run fills
    // `whole`, which the others are compared with. Reads of 1 and 3 bytes put the edge of a read
    // inside the byte-order mark, multi-byte characters, CR LF pairs, doubled quotes and tags, so
    // a reader that looks ahead without waiting for more bytes gives itself away.
    for (int bytesPerRead : { 0, 1, 3 }) {
        TrickleBuffer buffer(bytesPerRead > 0 ? bytesPerRead : bytes.size());
        buffer.setData(bytes);
        // Unbuffered keeps QIODevice's own read buffer out of the way. With that buffer in
        // between, the reader's requests would no longer meet the small portions that this loop is
        // about.
        QVERIFY(buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        Texts sink;
        const ImportReaders::Summary s = file.endsWith(QLatin1String(".csv")) ? ImportReaders::readCsv(buffer, sink)
                                                                              : ImportReaders::readXls(buffer, sink);
        QCOMPARE(s.status, Status::Read);
        QCOMPARE(s.pet, r.pet);
        QCOMPARE(s.skipped, 0);
        if (bytesPerRead == 0)
            whole = sink.texts;
        QCOMPARE(sink.texts, whole);
        QCOMPARE(sink.texts.size(), 10);
    }
}

void TestExchangeFormats::csvFields_data()
{
    // Each row gives a memo or name and the field as it goes into the file. Two rules act
    // together: an apostrophe goes in front of text that a spreadsheet would take for a formula,
    // and quotes go around text with a comma, a quote or a line break. Either can apply without
    // the other.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "walk"
                           << "walk";
    QTest::newRow("inner quotes") << "said \"hi\""
                                  << "\"said \"\"hi\"\"\"";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    QTest::newRow("line feed") << "a\nb"
                               << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb"
                                     << "\"a\rb\"";
    // The field has six quotes around and in the text: one opens it, each of the two inner ones is
    // doubled, and the last before the blank and the text is again a doubled one. A reader sees a
    // quoted field here, not raw text that happens to begin with a quote.
    QTest::newRow("leading quote") << "\"x\" y"
                                   << "\"\"\"x\"\" y\"";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("formula") << "=1+1 starts"
                             << "'=1+1 starts";
    QTest::newRow("plus") << "+2 units"
                          << "'+2 units";
    QTest::newRow("minus") << "-"
                           << "'-";
    QTest::newRow("at") << "@home"
                        << "'@home";
    // Both rules at once, in their order: the apostrophe is put before "=" first, and the quotes
    // then go around the guarded text. The other way round the apostrophe would stand outside the
    // quotes, and the field would no longer begin with one.
    QTest::newRow("formula with comma") << "=SUM(A1,A2)"
                                        << "\"'=SUM(A1,A2)\"";
    // Text that already looks guarded gets one more apostrophe. The reader takes one off, so
    // "''=x" comes back as "'=x"; without the extra one, the user's own apostrophe would be taken
    // for the guard and lost.
    QTest::newRow("already guarded") << "'=x"
                                     << "''=x";
    // An apostrophe before ordinary text is not touched by the writer, and so the reader must
    // leave it as well. The guard is recognised by what follows the apostrophes, not by the
    // apostrophe alone.
    QTest::newRow("apostrophe alone stays") << "'quoted"
                                            << "'quoted";
    QTest::newRow("only apostrophes") << "''"
                                      << "''";
    QTest::newRow("inside is no formula") << "a=b"
                                          << "a=b";
    QTest::newRow("Korean") << "산책 후"
                            << "산책 후";
    // The plus stands inside the text, so the offset column is written without a guard. Only the
    // first character decides, as with "a=b" above.
    QTest::newRow("offset column") << "UTC+09:00"
                                   << "UTC+09:00";
}

// The writer's field reads back as exactly that one field between two others.
void TestExchangeFormats::csvFields()
{
    // Checks both directions in one row. "=1+1 starts" is written as "'=1+1 starts"; put between
    // two fields it makes the line "x,'=1+1 starts,z,", which has to split into "x", the original
    // value, "z" and the empty field after the last comma. A field that swallowed a neighbour, or
    // broke into two, changes the number of fields and fails.
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(ExportFormat::csvField(value), written);
    const QList<QStringList> records
        = ImportReaders::splitCsvRecords((QStringLiteral("x,") + written + ",z,\n").toUtf8());
    QCOMPARE(records, QList<QStringList> { (QStringList { "x", value, "z", "" }) });
}

void TestExchangeFormats::csvRecords_data()
{
    // Here the text is given as bytes and the records expected from splitCsvRecords() are written
    // out by hand. Most rows are about a quote whose meaning depends on what comes after it: it
    // opens a quoted field only when a closing quote right before a separator, a line end or the
    // end of the text can be found.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::newRow("quotes inside a raw field are text") << QByteArray("a,said \"hi\" twice,b\n")
                                                        << QList<QStringList> { { "a", "said \"hi\" twice", "b" } };
    QTest::newRow("quoted headings") << QByteArray("\"name\",\"species\",\"birthday\",\"sex\"\n")
                                     << QList<QStringList> { { "name", "species", "birthday", "sex" } };
    QTest::newRow("byte-order mark before a quote") << QByteArray("\xEF\xBB\xBF\"name\",\"species\"")
                                                    << QList<QStringList> { { "name", "species" } };
    // The second quote is followed by a blank and more text, so the field was not written as a
    // quoted one. It is taken as raw text, with both quotes kept.
    QTest::newRow("older raw leading quote") << QByteArray("a,\"quoted\" start,b")
                                             << QList<QStringList> { { "a", "\"quoted\" start", "b" } };
    // No closing quote exists, so the quote is an ordinary character and the comma after it
    // separates again: the first line gives two fields, and "c" stays a record of its own. Read as
    // an open quoted field it would have swallowed the next line.
    QTest::newRow("unclosed quote stays on its line") << QByteArray("\"open,b\nc")
                                                      << QList<QStringList> { { "\"open", "b" }, { "c" } };
    // The quote after b is followed by x, not by a separator, so the field that begins at the
    // first quote is raw. Its comma then counts, and the line has the three fields "a, b"x and c,
    // each with its quote kept.
    QTest::newRow("quote closed by other text is raw") << QByteArray("\"a,b\"x,c")
                                                       << QList<QStringList> { { "\"a", "b\"x", "c" } };
    // The quote before oops is followed further on by the one before x, in the next line. That one
    // has text after it and so closes nothing, and the first line ends where its line end stands.
    // Both lines keep their three fields.
    QTest::newRow("unbalanced quote does not swallow the next line")
        << QByteArray("1,\"oops,2\n3,\"x\",4\n") << QList<QStringList> { { "1", "\"oops", "2" }, { "3", "x", "4" } };
    QTest::newRow("CR LF") << QByteArray("a,b\r\nc\r\n") << QList<QStringList> { { "a", "b" }, { "c" } };
    QTest::newRow("CR only") << QByteArray("a\rb") << QList<QStringList> { { "a" }, { "b" } };
    QTest::newRow("empty") << QByteArray() << QList<QStringList> {};
    // An empty line is a record with one empty field, while an empty text, two rows above, gives
    // no record at all. The readers need the difference: a skipped line would shift the line
    // numbers they report.
    QTest::newRow("empty line") << QByteArray("a\n\nb") << QList<QStringList> { { "a" }, { "" }, { "b" } };
    QTest::newRow("quoted line break") << QByteArray("\"1\n2\",x") << QList<QStringList> { { "1\n2", "x" } };
    // Inside quotes the line break is part of the value and stays as it was, CR LF included, while
    // the CR LF after x ends the record. memoShapes_data() builds its expectations for CR LF files
    // on the same rule.
    QTest::newRow("quoted CR LF kept") << QByteArray("\"1\r\n2\",x\r\n")
                                       << QList<QStringList> { { "1\r\n2", "x" } };
    QTest::newRow("doubled quotes") << QByteArray("\"a \"\"b\"\" c\",\"\"")
                                    << QList<QStringList> { { "a \"b\" c", "" } };
    // One apostrophe goes where "=", "+", "@" or "-" follows, whether the field was quoted or not.
    // "''@x" keeps its second one and gives "'@x", the mirror image of what the writer does with
    // guarded-looking text.
    QTest::newRow("guard taken off, quoted or not") << QByteArray("'=1,\"'+2, 3\",''@x,'-")
                                                    << QList<QStringList> { { "=1", "+2, 3", "'@x", "-" } };
    // The comma at the end of a line opens a last, empty field. The export ends its lines this
    // way, so a whole line has one field more than it has headings.
    QTest::newRow("trailing comma") << QByteArray("a,\n") << QList<QStringList> { { "a", "" } };
}

void TestExchangeFormats::csvRecords()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QStringList>, records);
    QCOMPARE(ImportReaders::splitCsvRecords(text), records);
}

void TestExchangeFormats::xmlText_data()
{
    // The written form has to survive an XML parser unchanged. That rules out characters XML 1.0
    // does not allow, even as references, and it makes references necessary for those a parser
    // would change while reading.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("entities") << "fish & rice <2 cups>"
                              << "fish &amp; rice &lt;2 cups&gt;";
    // U+0001, U+001F and U+FFFE are outside the characters of XML 1.0, and a single one makes the
    // whole document malformed. Dropping them loses a character that cannot be seen; keeping one
    // would lose the file.
    QTest::newRow("control characters dropped")
        << QString("a") + QChar(1) + "b" + QChar(0x1f) + "c" + QChar(0xfffe) << "abc";
    QTest::newRow("tab and line feed as references") << "a\tb\nc"
                                                      << "a&#9;b&#10;c";
    // A parser turns a literal carriage return into a line feed before the program sees it.
    // Written as &#13; it arrives as it was, which largeFilesReadBack() depends on for its memo
    // with a carriage return.
    QTest::newRow("carriage return as reference") << "a\rb"
                                                  << "a&#13;b";
    // 0xD800 is the first half of a surrogate pair; without its second half it stands for no
    // character and has no UTF-8 form. The pair in the next row, two QChars for one character, is
    // kept, so the check must look at the neighbour before it drops a half.
    QTest::newRow("lone surrogate dropped") << QString("x") + QChar(0xd800) + "y"
                                            << "xy";
    QTest::newRow("pair kept") << QString::fromUcs4(U"\U0001F436") << QString::fromUcs4(U"\U0001F436");
    QTest::newRow("quotes unchanged") << "\"'"
                                      << "\"'";
    // The apostrophe belongs to comma-separated files, where a program guesses a field's type from
    // its text. A workbook cell states its type, and an apostrophe put there would come back as
    // part of the memo.
    QTest::newRow("no formula guard in a text cell") << "=1+1"
                                                     << "=1+1";
}

void TestExchangeFormats::xmlText()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(ExportFormat::xmlText(value), written);
}

void TestExchangeFormats::fileNames_data()
{
    // The name of an export is the pet's name, the date and time, the report's title and the
    // ending. The first part is typed by the user, so these rows are about which characters of it
    // reach the file system and how long it may get.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("pet");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/tmp/exports"
                           << "Coco"
                           << "/tmp/exports/Coco_20240501_083005_Glucose Report.csv";
    QTest::newRow("folder with separator") << "/tmp/exports/"
                                           << "Coco"
                                           << "/tmp/exports/Coco_20240501_083005_Glucose Report.csv";
    // Each slash becomes an underscore, and so do the two dots the name begins with: "../" gives
    // "___", after which ".." stays as it is and "/etc/x" gives "_etc_x". The result is one file
    // name inside the folder, neither hidden nor leading out of it.
    QTest::newRow("separators in name") << "/tmp/exports"
                                        << "../../etc/x"
                                        << "/tmp/exports/___.._etc_x_20240501_083005_Glucose Report.csv";
    // Eight characters are replaced, each by one underscore, so the neighbours ? and \" leave two
    // in a row. Replacing them one for one keeps the name's length in characters.
    QTest::newRow("refused characters") << "/tmp/e"
                                        << "a:b*c?\"d<e>f|g\\h"
                                        << "/tmp/e/a_b_c__d_e_f_g_h_20240501_083005_Glucose Report.csv";
    // A dot or blank at the end of the name is dropped, not replaced: the result goes straight on
    // with the underscore of the date.
    QTest::newRow("trailing dot and blank") << "/tmp/e"
                                            << "Max. "
                                            << "/tmp/e/Max_20240501_083005_Glucose Report.csv";
    // A pet without a name is allowed. The file name then begins with the underscore before the
    // date, and no text is put in the name's place.
    QTest::newRow("no name") << "/tmp/e"
                             << ""
                             << "/tmp/e/_20240501_083005_Glucose Report.csv";
    // Long names are shortened by UTF-8 bytes, by whole characters, as the
    // report files' names are: 180 bytes of name leave room for the rest.
    const QString korean = LongNames::korean(200), latin = LongNames::latin(200);
    // Two hundred characters outside the basic plane. Each takes two QChars in the string but four
    // bytes in UTF-8, so a limit counted in QChars or a cut at an odd position would show here.
    QString emoji;
    for (int i = 0; i < 200; ++i)
        emoji += QString::fromUcs4(U"\U0001F436");
    // These 35 bytes follow the name. With at most 180 bytes of name the whole comes to 215, below
    // the 255 bytes that the test itself checks.
    const QString stamp = QStringLiteral("_20240501_083005_Glucose Report.csv");
    QTest::newRow("30 Korean") << "/tmp/e" << korean.left(30) << "/tmp/e/" + korean.left(30) + stamp;
    // 74 Korean characters of three bytes each are 222 bytes, too many; 60 of them are exactly
    // 180. The row above stays whole with 90 bytes, and the row below is cut to the same 60, so
    // the length beyond the limit plays no part.
    QTest::newRow("74 Korean") << "/tmp/e" << korean.left(74) << "/tmp/e/" + korean.left(60) + stamp;
    QTest::newRow("120 Korean") << "/tmp/e" << korean.left(120) << "/tmp/e/" + korean.left(60) + stamp;
    QTest::newRow("200 Latin") << "/tmp/e" << latin << "/tmp/e/" + latin.left(180) + stamp;
    // 180 bytes hold 45 characters of four bytes, and these are 90 QChars, hence left(90).
    QTest::newRow("four-byte characters") << "/tmp/e" << emoji << "/tmp/e/" + emoji.left(90) + stamp;
    // 59 characters are 177 bytes, the blank makes 178, and the next character would make 181. The
    // cut falls right after the blank, which would then end the name, so it is dropped as well.
    // Trimming has to come after shortening for this to work.
    QTest::newRow("a cut before a blank")
        << "/tmp/e" << korean.left(59) + " " + korean << "/tmp/e/" + korean.left(59) + stamp;
}

void TestExchangeFormats::fileNames()
{
    QFETCH(QString, folder);
    QFETCH(QString, pet);
    QFETCH(QString, path);
    // A fixed local time with a single-digit month, day and hour, so the stamp 20240501_083005
    // shows that each part is padded to its full width.
    const QDateTime at(QDate(2024, 5, 1), QTime(8, 30, 5));
    const QString built
        = ExportFormat::exportFilePath(folder, pet, at, QStringLiteral("Glucose Report"), QStringLiteral(".csv"));
    QCOMPARE(built, path);
    // A name the file system takes: at most 255 bytes.
    QVERIFY(QFileInfo(built).fileName().toUtf8().size() <= 255);
}

void TestExchangeFormats::unwritableFolderWritesNothing()
{
    const SettingsSnapshot settings(QStringLiteral("mg/dL"), QString(), QString());
    // The parent folder does not exist, and the writers do not create it: both report that the
    // file could not be opened, and nothing appears at the path.
    const QString path = m_dir.filePath(QStringLiteral("missing/folder/x.csv"));
    QCOMPARE(int(ExportFormat::writeCsv(path, m_reply, m_pet, settings)), int(ExportFormat::WriteStatus::OpenFailed));
    QCOMPARE(int(ExportFormat::writeXls(path, m_reply, m_pet, settings)), int(ExportFormat::WriteStatus::OpenFailed));
    QVERIFY(!QFile::exists(path));
    // An empty object stands for a reply that never came. The writer tells this apart from an
    // export without readings and leaves no file behind, not even one with the headings alone.
    QCOMPARE(int(ExportFormat::writeCsv(m_dir.filePath("y.csv"), QJsonObject(), m_pet, settings)),
        int(ExportFormat::WriteStatus::NoReply));
    QVERIFY(!QFile::exists(m_dir.filePath("y.csv")));
}

void TestExchangeFormats::parseImportDate_data()
{
    // The first column is the order of the date's parts, as a pattern; left empty, the year comes
    // first. The last column is a local time and is invalid in the rows that must be refused,
    // where it is not looked at.
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDateTime>("at");
    const QDateTime may1(QDate(2024, 5, 1), QTime(8, 30, 5));
    // The export ends its time with a blank, so the text still has one after the seconds. The next
    // row is the same without it, and both must give the same moment.
    QTest::newRow("export text") << ""
                                 << "2024-05-01 08:30:05 " << true << may1;
    QTest::newRow("spreadsheet took the blank off") << ""
                                                    << "2024-05-01 08:30:05" << true << may1;
    QTest::newRow("slashes") << "YYYY/MM/DD"
                             << "2024/05/01 08:30:05" << true << may1;
    QTest::newRow("no seconds") << ""
                                << "2024-05-01 08:30" << true << QDateTime(QDate(2024, 5, 1), QTime(8, 30));
    // Minutes and seconds may be missing and count as zero. A time without a colon at all but with
    // four digits, "0830" further down, is refused, so it is not taken for an hour.
    QTest::newRow("hour only") << ""
                               << "2024-05-01 08" << true << QDateTime(QDate(2024, 5, 1), QTime(8, 0));
    QTest::newRow("month name first") << "MMM/DD/YYYY"
                                      << "May-01-2024 08:30:05" << true << may1;
    QTest::newRow("month name middle") << "DD/MMM/YYYY"
                                       << "01/May/2024 08:30:05" << true << may1;
    // Month names are matched with their case: "May" is read in the row above, "may" is not. The
    // day, year and time are the same in both rows, so the letter is what makes the difference.
    QTest::newRow("lower-case month") << "DD/MMM/YYYY"
                                      << "01/may/2024 08:30:05" << false << QDateTime();
    QTest::newRow("unknown order") << "DD.MM.YYYY"
                                   << "01/05/2024 08:30:05" << false << QDateTime();
    QTest::newRow("no blank") << ""
                              << "2024-05-01" << false << QDateTime();
    QTest::newRow("empty") << ""
                           << "" << false << QDateTime();
    QTest::newRow("no separator") << ""
                                  << "20240501 08:30" << false << QDateTime();
    QTest::newRow("short date") << ""
                                << "2024-05 08:30" << false << QDateTime();
    // Two blanks leave an empty part between the date and the time, and the text is refused rather
    // than searched for the time further on.
    QTest::newRow("missing time") << ""
                                  << "2024-05-01  08:30" << false << QDateTime();
    QTest::newRow("time without colon") << ""
                                        << "2024-05-01 0830" << false << QDateTime();
    QTest::newRow("31 April") << ""
                              << "2024-04-31 08:30" << false << QDateTime();
    QTest::newRow("two blanks") << ""
                                << "2024-5-1  8:30" << false << QDateTime();
    QTest::newRow("single digits") << ""
                                   << "2024-5-1 8:30" << true << QDateTime(QDate(2024, 5, 1), QTime(8, 30));
    // With no order given, 5/1/2024 could be the first of May or the fifth of January. It is
    // refused rather than guessed. The dotted form two lines below has one meaning, the day first,
    // and is read.
    QTest::newRow("month-day-year as a spreadsheet writes it") << ""
                                                               << "5/1/2024 8:30" << false << QDateTime();
    QTest::newRow("dots, day first") << ""
                                     << "01.05.2024 08:30:05" << true << may1;
    // The date is the same as in the row above, where it is read. Here the caller asked for month
    // names, and a number in the month's place does not fit, so an explicit order takes precedence
    // over what the dots would tell.
    QTest::newRow("dots under a date order of month names") << "DD/MMM/YYYY"
                                                            << "01.05.2024 08:30:05" << false << QDateTime();
    QTest::newRow("a time without a date") << ""
                                           << "08:30:05" << false << QDateTime();
}

void TestExchangeFormats::parseImportDate()
{
    QFETCH(QString, order);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QDateTime, at);
    // Starts as true, so that a row to be refused fails if the parser forgets to clear the flag.
    bool parsed = true;
    const qint64 ms = ImportReaders::parseImportDate(order, text, &parsed);
    QCOMPARE(parsed, ok);
    if (ok)
        QCOMPARE(ms, at.toMSecsSinceEpoch());
    else
        QCOMPARE(ms, qint64(0));
}

void TestExchangeFormats::importTimesInOtherZones_data()
{
    // The same clock time means another moment in each zone, and the offset in the text has to be
    // that of the date, not of today: Berlin has +02:00 in the July row and +01:00 in the January
    // one.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iso");
    QTest::newRow("summer time") << QByteArray("Europe/Berlin") << "2024-07-01 08:30:05"
                                 << "2024-07-01T08:30:05+02:00";
    QTest::newRow("winter time") << QByteArray("Europe/Berlin") << "2024-01-01 08:30:05"
                                 << "2024-01-01T08:30:05+01:00";
    // An offset that is no whole number of hours, and west of UTC. Dividing -12600 seconds without
    // care for the sign or the minutes would give "-03:00" or "-04:30".
    QTest::newRow("west of UTC") << QByteArray("America/St_Johns") << "2024-01-01 23:59:59"
                                 << "2024-01-01T23:59:59-03:30";
    QTest::newRow("UTC") << QByteArray("UTC") << "2024-01-01 00:00:00"
                         << "2024-01-01T00:00:00Z";
    // The lower bound of the years that are read. The moment lies before 1970, so dDate is
    // negative here and its sign has to survive the way through the text.
    QTest::newRow("the first year read") << QByteArray("UTC") << "1900-01-01 00:00:00"
                                         << "1900-01-01T00:00:00Z";
}

// A file without offsets: the reading's "time" is what Settings writes for its moment.
void TestExchangeFormats::importTimesInOtherZones()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    QFETCH(QString, iso);
    // Both texts are made inside the zone, because Settings turns the moment into text with the
    // local offset of that time. They are compared outside, after the zone is put back.
    QString time, expected;
    {
        Zone in(zone);
        const Result r = ImportReaders::readCsv(csvFile(olderLine(text.toUtf8() + " ,120")));
        QCOMPARE(r.readings.size(), 1);
        time = field(r.readings.at(0).toObject(), "time");
        expected = Settings::msecsToIsoDateTimeString(field(r.readings.at(0).toObject(), "dDate"));
    }
    // The first comparison ties the reader to Settings, the second to a text written by hand. With
    // the first alone, an error that both share would pass.
    QCOMPARE(time, expected);
    QCOMPARE(time, iso);
}

void TestExchangeFormats::spreadsheetTimes_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("text"); // the time field as a spreadsheet wrote it
    QTest::addColumn<QString>("iso"); // the moment stored, empty when the line is named instead
    QTest::addColumn<bool>("undated"); // a line named: its text is a date and time of another form
    // A time of an hour the clock repeats: read only where the offset column
    // tells which of the two it is, named elsewhere.
    QTest::addColumn<bool>("repeated");
    // Adds a time that has one meaning: the zone it is read in and the moment that must be stored.
    // repeated is set for a time in an hour the clock runs through twice, which the files without
    // an offset column cannot place.
    auto read = [](const char *name, const char *zone, const QString &text, const char *iso, bool repeated = false) {
        QTest::newRow(name) << QByteArray(zone) << text << QString::fromLatin1(iso) << false << repeated;
    };
    // Adds a time whose line must be skipped and named. undated says whether it is also counted as
    // a date and time of another form, which tells the user to format the column; a word, a lone
    // date and a number are passed as false, since that advice would not help there.
    auto named = [](const char *name, const QString &text, bool undated = true) {
        QTest::newRow(name) << QByteArray("Asia/Seoul") << text << QString() << undated << false;
    };
    read("the export's form", "Asia/Seoul", "2026-12-04 19:57:00 ", "2026-12-04T19:57:00+09:00");
    read("12-hour clock, evening", "Asia/Seoul", "2026-12-04 7:57 PM", "2026-12-04T19:57:00+09:00");
    read("12-hour clock, morning", "Asia/Seoul", "2026-12-04 7:57 AM", "2026-12-04T07:57:00+09:00");
    // Noon and midnight are where a 12-hour clock goes wrong: 12 PM stays 12, while 12:30 AM, the
    // next row, is 00:30. Adding twelve for PM without looking at the hour would give 24.
    read("12-hour clock, noon", "Asia/Seoul", "2026-12-04 12:00:00 PM", "2026-12-04T12:00:00+09:00");
    read("12-hour clock, after midnight", "Asia/Seoul", "2026-12-04 12:30:05 AM", "2026-12-04T00:30:05+09:00");
    read("12-hour clock, small letters", "Asia/Seoul", "2026-12-04 7:57:30 pm", "2026-12-04T19:57:30+09:00");
    read("12-hour clock, written onto the time", "Asia/Seoul", "2026/12/04 7:57PM", "2026-12-04T19:57:00+09:00");
    read("오후 before the time", "Asia/Seoul", "2026-12-04 오후 7:57:00", "2026-12-04T19:57:00+09:00");
    read("오전 after the time", "Asia/Seoul", "2026-12-04 7:57:00 오전", "2026-12-04T07:57:00+09:00");
    // With the year last and slashes, the order of day and month shows only when one of them is
    // above 12. 25/12 must have the day first and 12/25, the next row, the day second; 12/06/2026
    // further down fits both and is named instead.
    read("year last, day past 12 first", "America/Sao_Paulo", "25/12/2026 19:57:00", "2026-12-25T19:57:00-03:00");
    read("year last, day past 12 second", "America/Sao_Paulo", "12/25/2026 7:57 PM", "2026-12-25T19:57:00-03:00");
    read("summer time", "Europe/Berlin", "2024-07-01 8:30 PM", "2024-07-01T20:30:00+02:00");
    // Santiago's clocks skip from 00:00 to 01:00: the offset from before the change.
    read("12-hour clock in a skipped hour", "America/Santiago", "2024-09-08 12:30 AM", "2024-09-08T00:30:00-04:00");
    read("the first year read", "UTC", "1900-01-01 00:00:00", "1900-01-01T00:00:00Z");
    // Dots put the day first in every locale that writes them with the year last.
    read("dots, day past 12", "Europe/Berlin", "13.05.2026 07:05", "2026-05-13T07:05:00+02:00");
    read("dots, with seconds", "Europe/Berlin", "13.05.2026 07:05:09", "2026-05-13T07:05:09+02:00");
    read("dots, single digits", "Europe/Berlin", "13.5.2026 7:05", "2026-05-13T07:05:00+02:00");
    // 04.12. could be either order by its numbers alone, but the dots settle it: the fourth of
    // December. The same numbers with slashes are among the lines to be named.
    read("dots, day and month both 12 or less", "Europe/Moscow", "04.12.2026 19:57", "2026-12-04T19:57:00+03:00");
    read("dots, 12-hour clock", "America/Sao_Paulo", "04.12.2026 7:57 PM", "2026-12-04T19:57:00-03:00");
    // At 02:30 on this night Berlin's clocks are on their first or second pass through the hour.
    // The offset column says +02:00 and settles it; the older file and the workbook have no such
    // column, and there the single reading must be skipped as untold.
    read("dots, the repeated hour", "Europe/Berlin", "27.10.2024 02:30:00", "2024-10-27T02:30:00+02:00", true);
    read("dots, a skipped hour", "America/Santiago", "08.09.2024 00:30", "2024-09-08T00:30:00-04:00");
    // 06/12/26 leaves open which part is the year as well as the order of day and month. Two-digit
    // years are named in each form tried here, with slashes, dashes, dots and Korean units.
    named("two-digit year, day first", "06/12/26 20:05");
    named("two-digit year, 12-hour clock", "12/06/26 2:04 PM");
    named("two-digit year first", "26-12-04 19:57");
    named("day and month both 12 or less", "12/06/2026 14:04");
    named("day and month both 12 or less, 12-hour clock", "04/12/2026 7:57 PM");
    named("a year before 1900", "0999-01-01 00:00:00");
    // The date that spreadsheets show for a time of day without a date. It parses as a date and
    // time, so the bound at 1900 is what keeps such a reading from being stored more than a
    // century early.
    named("a time without its date, as a spreadsheet's day 0", "1899-12-30 14:04:00");
    // An hour above 12 together with PM contradicts itself, as does 0 with AM below. Neither is
    // repaired by dropping the marker, although 13:57 alone would be read.
    named("13 PM", "2026-12-04 13:57 PM");
    named("0 AM", "2026-12-04 0:57 AM");
    named("two halves of the day", "2026-12-04 오후 7:57 PM");
    named("a zone after the time", "2026-12-04 19:57 UTC");
    named("a fraction of a second", "2026-12-04 19:57:00.500");
    named("minutes past 59", "2026-12-04 19:60");
    named("Korean short date", "24년 10월 27일 2시 30분");
    named("German short date", "27.10.24 02:30");
    named("dots, a year before 1900", "31.12.1899 18:20:00");
    named("dots, a zone after the time", "13.05.2026 07:05 MESZ");
    named("dots, the year first", "2026.05.13 07:05");
    named("dots, 31 April", "31.04.2026 07:05");
    named("a word", "yesterday", false);
    named("a date without a time", "2026-12-04", false);
    named("a number", "1200", false);
    // A time column formatted as a time of day.
    named("a time without a date", "19:57:00");
    named("a time without a date, no seconds", "18:20");
    named("a time without a date, 12-hour clock", "6:20 PM");
    named("a time without a date, 12-hour clock written onto it", "6:20PM");
    named("a time without a date, 오후 before it", "오후 6:20:00");
}

// A time as a spreadsheet writes it again is stored at the moment it means,
// or its line is named; the same through the comma-separated reader, with the
// local zone or the offset column, and through the workbook reader, whatever
// the locale.
void TestExchangeFormats::spreadsheetTimes()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    QFETCH(QString, iso);
    QFETCH(bool, undated);
    QFETCH(bool, repeated);
    const QByteArray time = text.toUtf8();
    // Invalid when the row has no moment. The offset column then holds plain "UTC", which is well
    // formed, so that in the newer layout the time is the one thing wrong with the line.
    const QDateTime at = QDateTime::fromString(iso, Qt::ISODate);
    QByteArray offset = "UTC";
    // Rebuilds the offset column from the expected moment. For -10800 seconds, 180 minutes, it
    // gives "UTC-03:00": the sign is taken first and the size without it, so that the division
    // cannot round a negative number the wrong way. A zero offset is left as the bare "UTC" that
    // the export writes.
    if (at.isValid() && at.offsetFromUtc() != 0) {
        const int minutes = qAbs(at.offsetFromUtc()) / 60;
        offset += QStringLiteral("%1%2:%3")
                      .arg(at.offsetFromUtc() < 0 ? '-' : '+')
                      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                      .arg(minutes % 60, 2, 10, QLatin1Char('0'))
                      .toLatin1();
    }
    const struct {
        const char *reader;
        QByteArray bytes;
        bool csv;
        bool offsets;
    } files[] = {
        { "older CSV", csvFile(olderLine("\"" + time + "\",120,120,N")), true, false },
        { "today's CSV", todayCsv("\"" + time + "\",120,120,N,,,,,,,,,,,,,,D," + offset + ",\n"), true, true },
        { "workbook", workbook(xlsHeadRows() + row({ time, "120", "120", "N" })), false, false },
    };
    const QLocale saved;
    // The locale is changed although the reader should not look at it. A parser that took the date
    // order or the AM and PM texts from the default locale would give different results in these
    // three.
    for (const char *locale : { "en_US", "pt_BR", "ko_KR" }) {
        QLocale::setDefault(QLocale(QLatin1String(locale)));
        for (const auto &file : files) {
            // Names the reader and the locale in each message, because one row of the table runs
            // nine combinations.
            const QByteArray where = QByteArray(file.reader) + ", " + locale;
            Result r;
            {
                Zone in(zone);
                r = file.csv ? ImportReaders::readCsv(file.bytes) : ImportReaders::readXls(file.bytes);
            }
            QVERIFY2(r.status == Status::Read, where);
            // Without an offset the time of a repeated hour is not stored at either of its two
            // moments. It is reported on a list of its own and is not counted as undated: its form
            // was fine, and reformatting the column would not help.
            if (repeated && !file.offsets) {
                QVERIFY2(r.readings.isEmpty(), where);
                QVERIFY2(r.untoldRepeatedLines == QVector<int> { 4 } && r.undated == 0, where);
                continue;
            }
            if (iso.isEmpty()) {
                QVERIFY2(r.readings.isEmpty(), where);
                QVERIFY2(r.skipped == 1 && r.skippedLines == QVector<int> { 4 }, where);
                QVERIFY2(r.undated == (undated ? 1 : 0), where);
                continue;
            }
            QVERIFY2(r.skipped == 0 && r.undated == 0, where);
            QVERIFY2(r.readings.size() == 1, where);
            const QJsonObject reading = r.readings.at(0).toObject();
            QVERIFY2(field(reading, "time") == iso, where + ": " + field(reading, "time").toUtf8());
            // The text could be right and the moment wrong, or the other way round, since they are
            // separate fields of the reading. Both are compared with what the row expects.
            QVERIFY2(field(reading, "dDate") == QString::number(at.toMSecsSinceEpoch()), where);
        }
    }
    QLocale::setDefault(saved);
}

void TestExchangeFormats::spreadsheetFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QVector<int>>("named");
    // The export of the golden readings, opened in LibreOffice (in that
    // language) with the time column taken as dates, shown in the locale's
    // short form, and saved again: the year has two digits and the seconds
    // are gone. The workbook is the export's, its time cells holding as text
    // what LibreOffice showed for them. In the CSV a memo's line break in the
    // fourth reading makes its line 7 go on in line 8.
    const QVector<int> lines { 4, 5, 6, 7, 9 }, rows { 4, 5, 6, 7, 8 };
    QTest::newRow("csv, American short dates") << "golden_mgdl_libreoffice_short_dates.csv" << lines;
    QTest::newRow("csv, Brazilian short dates") << "golden_mgdl_libreoffice_short_dates_pt_BR.csv" << lines;
    QTest::newRow("csv, Korean short dates") << "golden_mgdl_libreoffice_short_dates_ko.csv" << lines;
    QTest::newRow("workbook, Korean short dates") << "golden_mgdl_libreoffice_short_dates_ko.xml" << rows;
    // The time column formatted as a time of day (German "HH:MM"): the dates are gone.
    QTest::newRow("csv, German times of day") << "golden_mgdl_libreoffice_time_of_day_de_DE.csv" << lines;
}

// A file a spreadsheet saved with no time in a form that can be read for
// sure: every reading's line is named as such, nothing is handed on.
void TestExchangeFormats::spreadsheetFiles()
{
    QFETCH(QString, file);
    QFETCH(QVector<int>, named);
    const Result r = readFile(file);
    QCOMPARE(r.status, Status::Read);
    QCOMPARE(r.readings.size(), 0);
    // All ten readings are counted as skipped and as undated, while skippedLines names just the
    // first five. The count and the list answer different questions and must not be derived from
    // each other.
    QCOMPARE(r.skipped, 10);
    QCOMPARE(r.undated, 10);
    QCOMPARE(r.skippedLines, named);
}

void TestExchangeFormats::clockChanges_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("times"); // oldest first
    QTest::addColumn<QList<qint64>>("instants");
    // 00:30 UTC is 02:30 in Berlin before the clocks go back. One hour later, at 01:30 UTC, it is
    // 02:30 again, now with +01:00. The expected instants below are given as distances from these
    // two.
    const QDateTime utc0030(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC);
    const qint64 summer = utc0030.toMSecsSinceEpoch(), winter = summer + 3600 * 1000;
    // Two readings with the same clock time, told apart by their offsets alone. The newer one,
    // with +01:00, stands first, as in an export.
    const QByteArray autumnToday = todayCsv("2024-10-27 02:30:00 ,96,96,N,,,,,,,,,,,,,,D,UTC+01:00,\n"
                                            "2024-10-27 02:30:00 ,95,95,N,,,,,,,,,,,,,,D,UTC+02:00,\n");
    // The same pet's export pasted below another: the order its own readings
    // run in around the hour tells their instants, not the reading above it.
    const QByteArray pastedBelow
        = fromLine(csvFile(olderLine("2024-10-27 02:10:00 ,97,97,N") + olderLine("2024-10-27 02:30:00 ,98,98,N")
                       + olderLine("2024-10-27 01:00:00 ,99,99,N")),
            1);
    // In the pasted part the times run 02:10, 02:30, 01:00 from newest to oldest. Going up from
    // 02:10 to 02:30 is possible only where the second pass gives way to the first, so 02:10 has
    // +01:00 and 02:30 has +02:00. The reading of 20 October above would suggest a file that runs
    // oldest first, and under that the answer would be the wrong way round.
    QTest::newRow("an hour repeated at the start of an export pasted below")
        << QByteArray("Europe/Berlin") << csvFile(olderLine("2024-10-20 08:00:00 ,90,90,N")) + pastedBelow
        << QStringList { "2024-10-27T01:00:00+02:00", "2024-10-27T02:30:00+02:00", "2024-10-27T02:10:00+01:00",
               "2024-10-20T08:00:00+02:00" }
        << QList<qint64> { summer - 5400 * 1000, summer, winter - 1200 * 1000,
               QDateTime(QDate(2024, 10, 20), QTime(6, 0), Qt::UTC).toMSecsSinceEpoch() };
    QTest::newRow("both autumn hours, offsets carried")
        << QByteArray("Europe/Berlin") << autumnToday
        << QStringList { "2024-10-27T02:30:00+02:00", "2024-10-27T02:30:00+01:00" } << QList<qint64> { summer, winter };
    // The offsets in the file decide, not the zone of the computer: read in Seoul, the same bytes
    // must give the same texts and instants as in Berlin.
    QTest::newRow("the same file read in another zone")
        << QByteArray("Asia/Seoul") << autumnToday
        << QStringList { "2024-10-27T02:30:00+02:00", "2024-10-27T02:30:00+01:00" } << QList<qint64> { summer, winter };
    // The repeated hour of an older file on a 12-hour clock, by instant, newest first.
    const auto at = [summer](int minutesAfterSummer0030) { return summer + minutesAfterSummer0030 * 60000LL; };
    // The lines read 2:40, 2:20, 2:50, 2:10, newest first. The one rise, from 2:20 to 2:50, marks
    // the border: the two above it have +01:00, the two below +02:00. In minutes from 00:30 UTC
    // they are 70, 50, 20 and -20, listed here in reverse. The 12-hour form has to be read before
    // this order can be seen.
    QTest::newRow("both autumn hours of an older file on a 12-hour clock")
        << QByteArray("Europe/Berlin")
        << csvFile("2024-10-27 2:40:00 AM,95,95,N,,,,,,,,,,,,,,D,\n2024-10-27 2:20:00 AM,95,95,N,,,,,,,,,,,,,,D,\n"
                   "2024-10-27 2:50:00 AM,95,95,N,,,,,,,,,,,,,,D,\n2024-10-27 2:10:00 AM,95,95,N,,,,,,,,,,,,,,D,\n")
        << QStringList { "2024-10-27T02:10:00+02:00", "2024-10-27T02:50:00+02:00", "2024-10-27T02:20:00+01:00",
               "2024-10-27T02:40:00+01:00" }
        << QList<qint64> { at(-20), at(20), at(50), at(70) };
    // On this night Berlin's clocks jump from 02:00 to 03:00 and 02:30 does not exist. It is taken
    // with the offset that held before the change, +01:00, which makes it 01:30 UTC, and the text
    // keeps the 02:30 the file shows.
    QTest::newRow("spring gap keeps the offset from before")
        << QByteArray("Europe/Berlin") << csvFile(olderLine("2024-03-31 02:30:00 ,95,95,N"))
        << QStringList { "2024-03-31T02:30:00+01:00" }
        << QList<qint64> { QDateTime(QDate(2024, 3, 31), QTime(1, 30), Qt::UTC).toMSecsSinceEpoch() };
    QTest::newRow("no local midnight in Santiago")
        << QByteArray("America/Santiago") << csvFile(olderLine("2024-09-08 00:30:00 ,95,95,N"))
        << QStringList { "2024-09-08T00:30:00-04:00" }
        << QList<qint64> { QDateTime(QDate(2024, 9, 8), QTime(4, 30), Qt::UTC).toMSecsSinceEpoch() };
    // Both offsets are zero, but the texts stay apart: "UTC" comes back as Z and "UTC+00:00" as
    // +00:00. The time as recorded is kept, not brought to one form.
    QTest::newRow("zero offset as UTC and as +00:00")
        << QByteArray("Asia/Seoul")
        << todayCsv("2024-01-01 10:00:00 ,95,95,N,,,,,,,,,,,,,,,UTC,\n2024-01-01 09:00:00 ,95,95,N,,,,,,,,,,,,,,,UTC+00:00,\n")
        << QStringList { "2024-01-01T09:00:00+00:00", "2024-01-01T10:00:00Z" }
        << QList<qint64> { QDateTime(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch(),
               QDateTime(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch() };
}

void TestExchangeFormats::clockChanges()
{
    QFETCH(QByteArray, zone);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, times);
    QFETCH(QList<qint64>, instants);
    // Declared outside the scope so that the checks run after the zone is put back. Nothing in
    // them converts a time, which is why the results can be compared in whatever zone.
    Result r;
    {
        Zone in(zone);
        r = ImportReaders::readCsv(bytes);
    }
    QCOMPARE(r.status, Status::Read);
    QCOMPARE(r.skipped, 0);
    QCOMPARE(r.readings.size(), times.size());
    for (int i = 0; i < times.size(); ++i) {
        QCOMPARE(field(r.readings.at(i).toObject(), "time"), times.at(i));
        QCOMPARE(field(r.readings.at(i).toObject(), "dDate"), QString::number(instants.at(i)));
    }
}

void TestExchangeFormats::repeatedHourInFileOrder_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<bool>("asWorkbook");
    // The instant each reading means, as the file lists them; "?" before it:
    // the file's order does not tell it, and the line is skipped.
    QTest::addColumn<QStringList>("file");
    // Turns a file's lines round, giving the same night listed oldest first. The "?" travels with
    // its line, so a mark must be true for both directions.
    const auto reversed = [](const QStringList &lines) {
        QStringList out;
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            out << *it;
        return out;
    };
    // Adds each case twice, as CSV and as a workbook, from the same list of instants. The two
    // readers must reach the same decision about the repeated hour.
    const auto rows = [](const QByteArray &name, const QByteArray &zone, const QStringList &file) {
        for (const bool asWorkbook : { false, true })
            QTest::addRow("%s, %s", name.constData(), asWorkbook ? "workbook" : "csv") << zone << asWorkbook << file;
    };
    const QByteArray berlin = "Europe/Berlin", santiago = "America/Santiago";

    // Other times in each pass, as the export lists them: the hour by instant,
    // newest first, so the times go up once, where the earlier pass begins;
    // as read back, turned round, and two exports one below the other.
    const auto byInstant = [&](const char *place, const QByteArray &zone, const QStringList &night) {
        // Four files from one night. Where the night is pasted twice, the hour occurs two times in
        // the file and each occurrence must be judged by the readings around it, not by the other
        // copy.
        const QByteArray name(place);
        rows(name + ", by instant, newest first", zone, night);
        rows(name + ", by instant, oldest first", zone, reversed(night));
        rows(name + ", by instant, pasted twice", zone, night + night);
        rows(name + ", by instant, oldest first, pasted twice", zone, reversed(night) + reversed(night));
    };
    // Listed by clock time, as exports of earlier versions did, the passes
    // interleave: nothing tells them apart.
    const auto byClock = [&](const char *place, const QByteArray &zone, const QStringList &night) {
        const QByteArray name(place);
        rows(name + ", by clock time, newest first", zone, night);
        rows(name + ", by clock time, oldest first", zone, reversed(night));
        rows(name + ", by clock time, pasted twice", zone, night + night);
    };
    // The clock times run 03:10, 02:40, 02:20, 02:50, 02:10, 01:50. They fall except for one rise,
    // from 02:20 to 02:50, and there the earlier pass begins. The readings before and after the
    // hour show that the file runs from newest to oldest; in a file of the other direction a fall
    // would mark the border.
    const QStringList berlinNight { "2024-10-27T03:10:00+01:00", "2024-10-27T02:40:00+01:00",
        "2024-10-27T02:20:00+01:00", "2024-10-27T02:50:00+02:00", "2024-10-27T02:10:00+02:00",
        "2024-10-27T01:50:00+02:00" };
    byInstant("Berlin", berlin, berlinNight);
    // The same readings sorted by clock time: 02:50, 02:40, 02:20, 02:10 fall without a break, as
    // they would if all were of one pass. The four are marked as untold, while 03:10 and 01:50 are
    // outside the hour and must still be read.
    byClock("Berlin", berlin,
        { "2024-10-27T03:10:00+01:00", "?2024-10-27T02:50:00+02:00", "?2024-10-27T02:40:00+01:00",
            "?2024-10-27T02:20:00+01:00", "?2024-10-27T02:10:00+02:00", "2024-10-27T01:50:00+02:00" });
    // Santiago's clocks go back from midnight to 23:00 of the day before.
    byInstant("Santiago", santiago,
        { "2026-04-05T00:10:00-04:00", "2026-04-04T23:40:00-04:00", "2026-04-04T23:20:00-04:00",
            "2026-04-04T23:50:00-03:00", "2026-04-04T23:10:00-03:00", "2026-04-04T22:50:00-03:00" });
    byClock("Santiago", santiago,
        { "2026-04-05T00:10:00-04:00", "?2026-04-04T23:50:00-03:00", "?2026-04-04T23:40:00-04:00",
            "?2026-04-04T23:20:00-04:00", "?2026-04-04T23:10:00-03:00", "2026-04-04T22:50:00-03:00" });
    // The hour alone: it fits one order only.
    rows("Berlin, the hour alone, by instant", berlin, berlinNight.mid(1, 4));
    // Readings of one time in both passes, by instant: the times still go up once.
    const QStringList santiagoPairs { "2026-04-05T00:20:00-04:00", "2026-04-04T23:40:00-04:00",
        "2026-04-04T23:10:00-04:00", "2026-04-04T23:40:00-03:00", "2026-04-04T23:10:00-03:00",
        "2026-04-04T22:50:00-03:00" };
    // The hour lists 23:40, 23:10, 23:40, 23:10. Each time occurs twice, yet the single rise from
    // 23:10 back to 23:40 still shows the border, so equal times do not by themselves make the
    // order unreadable.
    rows("Santiago, pairs by instant, newest first", santiago, santiagoPairs);
    rows("Santiago, pairs by instant, oldest first", santiago, reversed(santiagoPairs));
    // Two readings may share a time within one pass: a pair tells nothing,
    // nor does a time met once, with or without readings around it.
    rows("Berlin, a pair", berlin,
        { "2024-10-27T03:10:00+01:00", "?2024-10-27T02:30:00+01:00", "?2024-10-27T02:30:00+02:00",
            "2024-10-27T01:50:00+02:00" });
    // With nothing but two equal times there is neither a rise nor a fall. Giving them one pass
    // each would be a guess, since two readings can also fall into the same minute of one pass.
    rows("Berlin, a pair alone", berlin, { "?2024-10-27T02:30:00+01:00", "?2024-10-27T02:30:00+02:00" });
    rows("Berlin, a time met once", berlin,
        { "2024-10-27T03:10:00+01:00", "?2024-10-27T02:30:00+02:00", "2024-10-27T01:50:00+02:00" });
    // An export sorted by time in a spreadsheet puts readings of one time side by side.
    rows("Berlin, sorted by time by hand", berlin,
        { "2024-10-27T01:50:00+02:00", "?2024-10-27T02:10:00+01:00", "?2024-10-27T02:10:00+02:00",
            "?2024-10-27T02:30:00+01:00", "?2024-10-27T02:30:00+02:00", "2024-10-27T03:10:00+01:00" });
    // Two autumns: each hour goes by the readings around it; the later one's
    // pair tells nothing. A spring gap lies between.
    const QStringList twoAutumns { "2023-10-29T01:50:00+02:00", "2023-10-29T02:15:00+02:00",
        "2023-10-29T02:45:00+02:00", "2023-10-29T02:15:00+01:00", "2023-10-29T03:10:00+01:00",
        "2024-03-31T02:30:00+01:00", "?2024-10-27T02:15:00+02:00", "?2024-10-27T02:15:00+01:00" };
    // In 2023 the hour lists 02:15, 02:45, 02:15 in a file that runs oldest first, so the fall
    // after 02:45 marks the second pass. The pair of 2024 shows no such step and stays untold, and
    // the time in the spring gap gets +01:00 without being taken for a repeated one.
    rows("Berlin, two autumns and a spring, oldest first", berlin, twoAutumns);
    rows("Berlin, two autumns and a spring, newest first", berlin, reversed(twoAutumns));
    // A file pasted together just before the hour: the readings around it
    // disagree, and the hour fits one order only.
    rows("Berlin, pasted together before the hour", berlin,
        QStringList { "2024-10-27T00:30:00+02:00" } + berlinNight.mid(1));
}

// A file without UTC offsets holds clock times only: a reading of an hour the
// clock repeated is read at the instant the file's order tells, and skipped
// and named where it tells none. None is stored at the other pass's instant.
void TestExchangeFormats::repeatedHourInFileOrder()
{
    QFETCH(QByteArray, zone);
    QFETCH(bool, asWorkbook);
    QFETCH(QStringList, file);
    QByteArray lines, rows;
    QStringList expectedTimes, expectedMoments, expectedValues;
    QVector<int> untold;
    for (int i = 0; i < file.size(); ++i) {
        // The instant with its offset is what the row expects; the file is given just the wall
        // time. "2024-10-27T02:40:00+01:00" becomes "2024-10-27 02:40:00", its first 19 characters
        // with a blank for the T. The "?" has to go before that, or the count would be one off.
        QString instant = file.at(i);
        const bool skipped = instant.startsWith(QLatin1Char('?'));
        instant.remove(QLatin1Char('?'));
        const QByteArray wall = instant.left(19).replace(QLatin1Char('T'), QLatin1Char(' ')).toUtf8();
        // Numbers the readings 100, 101 and so on in file order. Within a repeated hour two
        // readings can share their clock time, so this value is what tells which of them came
        // back.
        const QByteArray value = QByteArray::number(100 + i);
        // The CSV line ends its time with a blank as the export does, and the workbook cell holds
        // the bare time. Apart from that the two files say the same.
        lines += olderLine(wall + " ," + value + ',' + value + ",N");
        rows += row({ wall, value, value, "N" });
        // Lines and rows of readings are numbered from 4.
        if (skipped) {
            untold << 4 + i;
            continue;
        }
        expectedTimes << instant;
        expectedMoments << QString::number(QDateTime::fromString(instant, Qt::ISODate).toMSecsSinceEpoch());
        expectedValues << QString::fromLatin1(value);
    }
    Result r;
    {
        Zone in(zone);
        r = asWorkbook ? ImportReaders::readXls(workbook(xlsHeadRows() + rows))
                       : ImportReaders::readCsv(csvFile(lines));
    }
    QCOMPARE(r.status, Status::Read);
    // An untold reading counts as skipped and as untold at once, and nothing else in these files
    // may be skipped. A night listed by clock time and pasted twice has eight such lines, more
    // than are named, so the counts are compared in full and the line lists up to
    // kNamedSkippedLines.
    QCOMPARE(r.skipped, untold.size());
    QCOMPARE(r.untoldRepeated, untold.size());
    QCOMPARE(r.untoldRepeatedLines, untold.mid(0, ImportReaders::kNamedSkippedLines));
    QCOMPARE(r.skippedLines, untold.mid(0, ImportReaders::kNamedSkippedLines));
    // The readings come oldest first: the reverse of the file.
    QStringList times, moments, values;
    for (int i = r.readings.size() - 1; i >= 0; --i) {
        const QJsonObject reading = r.readings.at(i).toObject();
        times << field(reading, "time");
        moments << field(reading, "dDate");
        values << field(reading, "glucose_data");
    }
    // The values come first. If the wrong readings were dropped, this fails with their numbers,
    // which says more than a list of times that does not match.
    QCOMPARE(values, expectedValues);
    QCOMPARE(times, expectedTimes);
    QCOMPARE(moments, expectedMoments);
}

void TestExchangeFormats::exportListsRepeatedHourByInstant_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<bool>("asWorkbook");
    QTest::addColumn<QStringList>("byClock"); // the readings as the agent lists them, by clock time, newest first
    // Nine readings by clock time. The last, 02:30 of the day before, has a clock time that the
    // next night repeats but stands in an hour that came once, so it must keep its place. By
    // instant the hour has to be listed as 02:40, 02:30 and 02:20 with +01:00, then 02:50, 02:30
    // and 02:10 with +02:00.
    const QStringList berlin { "2024-10-27T03:10:00+01:00", "2024-10-27T02:50:00+02:00", "2024-10-27T02:40:00+01:00",
        "2024-10-27T02:30:00+01:00", "2024-10-27T02:30:00+02:00", "2024-10-27T02:20:00+01:00",
        "2024-10-27T02:10:00+02:00", "2024-10-27T01:50:00+02:00", "2024-10-26T02:30:00+02:00" };
    const QStringList santiago { "2026-04-05T00:10:00-04:00", "2026-04-04T23:50:00-03:00", "2026-04-04T23:40:00-04:00",
        "2026-04-04T23:20:00-04:00", "2026-04-04T23:10:00-03:00", "2026-04-04T22:50:00-03:00" };
    for (const bool asWorkbook : { false, true }) {
        const char *format = asWorkbook ? "workbook" : "csv";
        QTest::addRow("Berlin, %s", format) << QByteArray("Europe/Berlin") << asWorkbook << berlin;
        QTest::addRow("Santiago, %s", format) << QByteArray("America/Santiago") << asWorkbook << santiago;
    }
}

// The export lists the readings of an hour the clock repeats by instant,
// newest first, and all others as the agent lists them.
void TestExchangeFormats::exportListsRepeatedHourByInstant()
{
    QFETCH(QByteArray, zone);
    QFETCH(bool, asWorkbook);
    QFETCH(QStringList, byClock);
    // Builds a reply as the writers take it: the count as text under "glucose", the readings under
    // "glucose0", "glucose1" and so on. The readings are put in by clock time, so an export that
    // simply kept the order would fail.
    QJsonObject reply { { "glucose", QJsonObject { { "count", QString::number(byClock.size()) } } } };
    QList<QPair<qint64, QString>> byInstant;
    for (int k = 0; k < byClock.size(); ++k) {
        const qint64 moment = QDateTime::fromString(byClock.at(k), Qt::ISODate).toMSecsSinceEpoch();
        reply.insert(QStringLiteral("glucose%1").arg(k),
            QJsonObject { { "time", byClock.at(k) }, { "dDate", QString::number(moment) },
                { "glucose_data", QString::number(100 + k) }, { "manual", "N" } });
        byInstant << qMakePair(moment, byClock.at(k));
    }
    // Sorted by moment, newest first. The moments are all different, also for the two readings of
    // 02:30, so the order is fully determined and an unstable sort does no harm.
    std::sort(byInstant.begin(), byInstant.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList expected;
    for (const auto &reading : qAsConst(byInstant))
        expected << reading.second;
    const QString path = m_dir.filePath(asWorkbook ? QStringLiteral("repeated.xls") : QStringLiteral("repeated.csv"));
    const SettingsSnapshot settings(QStringLiteral("mg/dL"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm"));
    Result r;
    {
        // The zone covers the writing as well as the reading. The writer needs it to know which
        // hour is repeated, and the file is then read in the zone it was written in. A check that
        // fails in here still puts the zone back, through the destructor.
        Zone in(zone);
        const auto status = asWorkbook ? ExportFormat::writeXls(path, reply, m_pet, settings)
                                       : ExportFormat::writeCsv(path, reply, m_pet, settings);
        QCOMPARE(int(status), int(ExportFormat::WriteStatus::Written));
        r = readFile(path);
    }
    QCOMPARE(r.status, Status::Read);
    // The readings come in the reverse of the file's order.
    QStringList listed;
    // Reading the result from its end gives the file's order again. Comparing it with the list
    // sorted by moment shows that the file itself was ordered by instant.
    for (int i = r.readings.size() - 1; i >= 0; --i)
        listed << field(r.readings.at(i).toObject(), "time");
    QCOMPARE(listed, expected);
}

// An hour the clock repeats holding more readings than are held to see its
// order (a made-up file, or one pasted together many times): none of them is
// placed, whatever order they would tell; the readings around it are.
void TestExchangeFormats::overlongRepeatedHourIsNotPlaced()
{
    // Long memos reach the size with fewer lines. One line comes to 1046 bytes, so about 17
    // thousand of them make the 17 MiB that the loop asks for.
    const QByteArray memo(1000, 'm');
    QByteArray hour;
    int lines = 0;
    while (hour.size() < (17 << 20)) {
        // The times go up and down between 02:20 and 02:40 from line to line, the pattern of a
        // made-up file. What matters for the result is the amount: the hour is too long to be
        // held, so its order is not looked at.
        const QByteArray wall = QByteArray("2024-10-27 02:") + (lines % 2 ? "40" : "20") + ":00 ";
        hour += olderLine(wall + ",120,120,N,," + memo);
        ++lines;
    }
    Result r;
    {
        Zone in("Europe/Berlin");
        r = ImportReaders::readCsv(
            csvFile(olderLine("2024-10-27 03:10:00 ,101,101,N") + hour + olderLine("2024-10-27 01:50:00 ,102,102,N")));
    }
    QCOMPARE(r.status, Status::Read);
    QCOMPARE(r.untoldRepeated, lines);
    QCOMPARE(r.skipped, lines);
    QCOMPARE(r.untoldRepeatedLines, (QVector<int> { 5, 6, 7, 8, 9 }));
    // The readings before and after the hour are read as in a file of ordinary size, each with its
    // own offset. Giving up on the hour must not reach beyond it.
    QCOMPARE(r.readings.size(), 2);
    QCOMPARE(field(r.readings.at(0).toObject(), "time"), QStringLiteral("2024-10-27T01:50:00+02:00"));
    QCOMPARE(field(r.readings.at(1).toObject(), "time"), QStringLiteral("2024-10-27T03:10:00+01:00"));
}

void TestExchangeFormats::wrongLinesSkipped_data()
{
    // Each file holds a whole line with the memo "fine" next to a doubtful one. The whole line has
    // to survive, which shows that the reader finds its way back to the start of a line after a
    // broken one.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("memos"); // of the readings kept, oldest first
    QTest::addColumn<int>("skipped");
    const QByteArray good = "2024-05-01 08:30:05 ,120,120,N,,fine,,,,,,,,,,,,D,\n";
    // The quote before oops is never closed and so is plain text, and the comma in the memo splits
    // it. That pushes the breed beyond the last heading; storing the line would put "open" into
    // the exercise column.
    QTest::newRow("unbalanced quote") << csvFile("2024-05-02 08:30:05 ,120,120,N,,\"oops, open,,,,,,,,,,,,D,\n" + good)
                                      << QStringList { "fine" } << 1;
    QTest::newRow("older raw memo with a comma")
        << csvFile("2024-05-02 08:30:05 ,120,120,N,,a, b,,,,,,,,,,,,,\n" + good) << QStringList { "fine" } << 1;
    // The first line ends early and the next begins no reading, and together they have just the
    // fields of one line. So they are joined, with the line break put back into the memo, and
    // nothing is skipped.
    QTest::newRow("older raw memo with a line break")
        << csvFile(good + "2024-05-02 08:30:05 ,120,120,N,,first\nsecond,,,,,,,,,,,,D,\n")
        << QStringList { "first\nsecond", "fine" } << 0;
    QTest::newRow("field beyond today's columns")
        << todayCsv("2024-05-02 08:30:05 ,120,120,N,,x,,,,,,,,,,,,D,UTC+09:00,extra\n"
                    "2024-05-01 08:30:05 ,120,120,N,,fine,,,,,,,,,,,,D,UTC+09:00,\n")
        << QStringList { "fine" } << 1;
    // The offset lacks its "UTC". Reading the time as local instead could store another moment
    // without a word, so the line is skipped although everything else in it is fine.
    QTest::newRow("damaged offset") << todayCsv("2024-05-02 08:30:05 ,120,120,N,,x,,,,,,,,,,,,D,+09:00,\n"
                                                "2024-05-01 08:30:05 ,120,120,N,,fine,,,,,,,,,,,,D,UTC+09:00,\n")
                                    << QStringList { "fine" } << 1;
    QTest::newRow("empty lines are not counted") << csvFile("\n,,,,\n" + good + "\n") << QStringList { "fine" } << 0;
    // Five lines, each without a usable date and time: no separators in the date, no time, an
    // empty field, a month 13, and plain text. Each counts once, and the reading above them is
    // kept.
    QTest::newRow("unreadable dates") << csvFile(good
        + "20240501 08:30,120,120,N,\n"
          "2024-05-01,120,120,N,\n"
          ",120,120,N,\n"
          "2024-13-01 08:30,120,\n"
          "garbage\n") << QStringList { "fine" }
                                      << 5;
    // 3 MiB without a line end. The reader must give the line up without taking the following one
    // along, which is why the good reading stands after it here.
    QTest::newRow("a line too long to be a reading")
        << csvFile("2024-05-02 08:30:05 ,120,120,N,," + QByteArray(3 << 20, 'x') + ",,\n" + good)
        << QStringList { "fine" } << 1;
    // The mirror case: the quote stays open up to the end of the file, and the good reading stands
    // before it. Looking for the closing quote must have a limit and must not cost what was read
    // already.
    QTest::newRow("a quote open to the end")
        << csvFile(good + "2024-05-02 08:30:05 ,120,120,N,,\"" + QByteArray(3 << 20, 'x') + "\n")
        << QStringList { "fine" } << 1;
}

// A line that does not fit the headings is counted, never stored in the wrong columns.
void TestExchangeFormats::wrongLinesSkipped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, memos);
    QFETCH(int, skipped);
    const Result r = ImportReaders::readCsv(bytes);
    QCOMPARE(r.status, Status::Read);
    QCOMPARE(r.skipped, skipped);
    QStringList kept;
    for (const QJsonValue &v : r.readings)
        kept << field(v.toObject(), "memo");
    QCOMPARE(kept, memos);
    // Each good line has the value 120. A line stored one column off would show another text here
    // even if its memo happened to fit.
    for (const QJsonValue &v : r.readings)
        QCOMPARE(field(v.toObject(), "glucose_data"), QStringLiteral("120"));
}

void TestExchangeFormats::cutLinesSkipped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("kept"); // glucose values, in file order
    QTest::addColumn<QVector<int>>("skippedLines");
    QTest::addColumn<QString>("memo"); // of the second reading, 24 or 242, when it is kept
    QTest::addColumn<QString>("breed");
    const QByteArray first = "2025-12-14 06:00:00 ,120,120,SN-1234,,fine,,,,,,,,,,,,D,UTC+09:00,\n";
    // The tests cut this line by position. The time and its blank take 20 characters and ",242"
    // four more: left(24) ends after the value, and left(23) ends in "24", a number that looks
    // like a reading but is wrong. left(50) ends inside the quoted memo.
    const QByteArray whole
        = "2025-12-14 07:01:00 ,242,242,SN-1234,,\"Ate well, then slept\",1,2,Rapid,4,,,,,,,af,D,UTC+09:00,";
    const QByteArray after = "2025-12-14 08:00:00 ,130,130,SN-1234,,,,,,,,,,,,,,D,UTC+09:00,";
    const QByteArray twoLines = "2025-12-14 06:00:00 ,120,120,SN-1234,,\"a\nb\",,,,,,,,,,,,D,UTC+09:00,\n";
    const QByteArray older = "2025-12-14 07:01:00 ,242,242,SN-1234,,Ate well,1,2,Rapid,4,,,,,,,af,D,";
    // Written again by a spreadsheet: text quoted, no comma at the end of a line.
    const QByteArray savedHead = "\"name\",\"species\",\"birthday\",\"sex\"\n\"Coco\",\"Dog\",2019-03-04,\"Male\"\n"
        + QByteArray(kOlderHeadings).replace(",", "\",\"").prepend('"').chopped(2) + ",\"utc_offset\"\n";
    const QByteArray saved
        = "\"2025-12-14 07:01:00 \",242,242,\"SN-1234\",,\"Ate well\",,,,,,,,,,,,\"D\",\"UTC+09:00\"";
    const QStringList both { "120", "242" }, one { "120" };
    const QString wholeMemo = "Ate well, then slept";
    // In today's layout the offset is never empty, so no spreadsheet drops a
    // separator: a line with fewer fields than the heading line was cut,
    // whether a line end follows it (an editor ends the last line of a cut
    // file it saves) or not. In the older layout only a last line that no line
    // end follows can be cut by a cut file; a short line that one follows lost
    // the empty fields at its end to a spreadsheet, and is read with them
    // empty when the time and the value are there.
    for (const bool ended : { true, false }) {
        // The whole set of cases runs twice, with and without a line end after the last line. In
        // the newer layout the answer is the same for both; in the older one it differs, which the
        // two lambdas below express.
        const QByteArray end = ended ? "\n" : "";
        const QByteArray ending = ended ? ", final line end" : ", no final line end";
        auto row = [&](const char *name) -> QTestData & { return QTest::newRow((name + ending).constData()); };
        // For a short line that counts as read when a line end follows and as cut when none does.
        // `before` holds the values of the readings above it; the default suits files that begin
        // with the reading of 120.
        auto shortRow = [&](const char *name, const QByteArray &bytes, const QString &value, int line,
                            const QString &memo, const QStringList &before = { "120" }) {
            row(name) << bytes << (ended ? before + QStringList { value } : before)
                      << (ended ? QVector<int>() : QVector<int> { line }) << memo << QString();
        };
        // For a line that is skipped either way. kept lists the readings around it that must
        // remain, in file order.
        auto cutRow = [&](const char *name, const QByteArray &bytes, int line, const QStringList &kept = { "120" }) {
            row(name) << bytes << kept << QVector<int> { line } << QString() << QString();
        };
        row("a whole line") << todayCsv(first + whole + end) << both << QVector<int>() << wholeMemo << "D";
        // The case with the most to lose: the line ends in "24" where the file had 242. Stored, it
        // would be a plausible low value, so the line must be recognised by its missing fields,
        // not by its content.
        cutRow("cut inside the value", todayCsv(first + whole.left(23) + end), 5);
        cutRow("cut after the value", todayCsv(first + whole.left(24) + end), 5);
        cutRow("cut after the value's comma", todayCsv(first + whole.left(25) + end), 5);
        cutRow("cut inside an unquoted memo", todayCsv(first + "2025-12-14 07:01:00 ,242,242,SN-1234,,Ate w" + end), 5);
        row("cut inside a quoted memo") << todayCsv(first + whole.left(50) + end) << one << QVector<int> { 5 }
                                        << QString() << QString();
        row("cut inside a quoted memo's second line")
            << todayCsv(first + "2025-12-14 07:01:00 ,242,242,SN-1234,,\"Ate well,\nthen sl" + end) << one
            << QVector<int> { 5, 6 } << QString() << QString();
        // Whole by its fields: the quote is a character of the memo, on the
        // last line as on any other, and the empty offset is taken as local.
        row("a quote never closed, empty fields to the end")
            << todayCsv(first + "2025-12-14 07:01:00 ,242,242,SN-1234,,\"" + QByteArray(14, ',') + end) << both
            << QVector<int>() << "\"" << QString();
        // Just the final comma is missing. The line might be complete, but "UTC+09:00" at the end
        // of a cut file could also have lost characters, and without its separator nothing proves
        // that it is whole.
        cutRow("cut before the last comma", todayCsv(first + whole.chopped(1) + end), 5);
        cutRow("a line cut after the value in the middle", todayCsv(first + whole.left(24) + "\n" + after + end), 5,
            { "120", "130" });
        // The line was broken after its value and the rest stands below it. Joining the two would
        // need a guess about what was lost between them, so both lines are skipped and the reading
        // after them is kept.
        row("a line cut in the middle, the rest on the next line")
            << todayCsv(first + whole.left(24) + "\n" + whole.mid(24) + "\n" + after + end)
            << QStringList { "120", "130" } << QVector<int> { 5, 6 } << QString() << QString();
        cutRow("line numbers count a memo's line breaks", todayCsv(twoLines + whole.left(24) + end), 6);
        cutRow("CR LF line ends", todayCsv(first + after + "\n" + whole.left(24) + end).replace("\n", "\r\n"), 6,
            { "120", "130" });
        row("older layout, a whole line")
            << csvFile(older + end) << QStringList { "242" } << QVector<int>() << "Ate well"
            << "D";
        // Cutting "D," off leaves a line that lacks its last heading's field. Followed by a line
        // end it is taken as a row whose empty last cell was dropped, and is read without a breed;
        // at the very end of the file it counts as cut.
        shortRow("older layout, breed lost", csvFile(older.chopped(2) + end), "242", 4, "Ate well", {});
        // Older files wrote a memo's line break as it was.
        row("older layout, a memo over two lines")
            << csvFile(QByteArray(older).replace("Ate well", "Ate well\nthen slept") + end) << QStringList { "242" }
            << QVector<int>() << "Ate well\nthen slept"
            << "D";
        // A spreadsheet quotes a memo with a line break: one of several lines that stays short was cut.
        row("older layout, cut inside a memo's second line")
            << csvFile(older.left(older.indexOf("well") + 4) + "\nthen sl" + end) << QStringList()
            << QVector<int> { 4, 5 } << QString() << QString();
        row("saved again by a spreadsheet, a whole line")
            << savedHead + saved + end << QStringList { "242" } << QVector<int>() << "Ate well"
            << "D";
        // Two characters are missing, the closing quote and the last digit of the offset. The open
        // quote makes the field raw text, which is no valid offset, so the line goes whichever way
        // the file ends.
        row("saved again by a spreadsheet, cut inside the offset")
            << savedHead + saved.chopped(2) + end << QStringList() << QVector<int> { 4 } << QString() << QString();
        // A reading with no offset ends with a separator only when the line is whole.
        row("saved again by a spreadsheet, cut before the offset")
            << savedHead + saved.left(saved.lastIndexOf(',') + 1) + end
            << (ended ? QStringList { "242" } : QStringList()) << (ended ? QVector<int>() : QVector<int> { 4 })
            << "Ate well"
            << "D";
    }
}

// A line the file lost its end of is counted with its line number; nothing
// of it is stored.
void TestExchangeFormats::cutLinesSkipped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, kept);
    QFETCH(QVector<int>, skippedLines);
    QFETCH(QString, memo);
    QFETCH(QString, breed);
    const Result r = ImportReaders::readCsv(bytes);
    QCOMPARE(r.status, Status::Read);
    QStringList values;
    // The reader's list runs from the end of the file, so each value is put in front to get the
    // file's order that `kept` is written in.
    for (const QJsonValue &v : r.readings)
        values.prepend(field(v.toObject(), "glucose_data"));
    QCOMPARE(values, kept);
    QCOMPARE(r.count, kept.size());
    QCOMPARE(r.skipped, skippedLines.size());
    QCOMPARE(r.skippedLines, skippedLines);
    for (const QJsonValue &v : r.readings) {
        const QString value = field(v.toObject(), "glucose_data");
        // "24" is looked for as well as "242", so that a value cut by a digit, if it were ever
        // stored, would meet the checks below instead of passing by.
        if (value == QLatin1String("242") || value == QLatin1String("24")) {
            QCOMPARE(field(v.toObject(), "memo"), memo);
            QCOMPARE(field(v.toObject(), "breed"), breed);
            QCOMPARE(field(v.toObject(), "time"), QStringLiteral("2025-12-14T07:01:00+09:00"));
        }
    }
}

void TestExchangeFormats::insulinLists_data()
{
    // The older layout joined the names of a list with slashes, which names themselves may
    // contain; the newer one uses bars. Each row gives the two fields as they stand in a file of
    // one layout and as they must come back.
    QTest::addColumn<bool>("today");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("readType");
    QTest::addColumn<QString>("readAmount");
    QTest::newRow("older list of two") << false << "Rapid/Long"
                                       << "2/4"
                                       << "Rapid|Long"
                                       << "2|4";
    // Split at the slash the name gives two parts, but there is a single amount. A list has as
    // many names as amounts, so this is one name and both fields stay as they are.
    QTest::newRow("older name with a slash") << false << "Humulin 70/30"
                                             << "4"
                                             << "Humulin 70/30"
                                             << "4";
    QTest::newRow("older unit with a slash") << false << "Caninsulin 40 IU/ml"
                                             << "3"
                                             << "Caninsulin 40 IU/ml"
                                             << "3";
    QTest::newRow("older list already with bars") << false << "Humulin 70/30|Rapid"
                                                  << "4|2"
                                                  << "Humulin 70/30|Rapid"
                                                  << "4|2";
    // Three parts by the slashes against two amounts. It could be told by eye which slash belongs
    // to the name, but not by counting, so nothing is changed rather than paired wrongly.
    QTest::newRow("older counts that do not pair") << false << "Humulin 70/30/Rapid"
                                                   << "4/2"
                                                   << "Humulin 70/30/Rapid"
                                                   << "4/2";
    // In the newer layout a slash is part of the text even where both counts agree. The offset
    // column is what tells the layouts apart here, since the fields are the same as an older
    // list's.
    QTest::newRow("today's names are never split") << true << "Rapid/Long"
                                                   << "1/2"
                                                   << "Rapid/Long"
                                                   << "1/2";
    QTest::newRow("today's list") << true << "Vetsulin, 40 U/ml|Humulin 70/30"
                                  << "2|4"
                                  << "Vetsulin, 40 U/ml|Humulin 70/30"
                                  << "2|4";
}

void TestExchangeFormats::insulinLists()
{
    QFETCH(bool, today);
    QFETCH(QString, type);
    QFETCH(QString, amount);
    QFETCH(QString, readType);
    QFETCH(QString, readAmount);
    // The five commas after N lead to the ninth column, the insulin type, and the amount follows
    // in the tenth; eight more lead to the breed in the eighteenth. csvField() quotes "Vetsulin,
    // 40 U/ml|Humulin 70/30" because of its comma, which would otherwise shift the amount.
    const QByteArray line = "2024-05-01 08:30:05 ,120,120,N,,,,,"
        + ExportFormat::csvField(type).toUtf8() + "," + ExportFormat::csvField(amount).toUtf8() + ",,,,,,,,D,"
        + (today ? "UTC+09:00," : "") + "\n";
    const Result r = ImportReaders::readCsv(today ? todayCsv(line) : csvFile(line));
    QCOMPARE(r.readings.size(), 1);
    QCOMPARE(field(r.readings.at(0).toObject(), "insulin_type"), readType);
    QCOMPARE(field(r.readings.at(0).toObject(), "insulin_amount"), readAmount);
}

void TestExchangeFormats::formulaGuards_data()
{
    // Whether an apostrophe was added or typed depends on the layout: guards came with the offset
    // column, so files without it are taken word for word.
    QTest::addColumn<bool>("today");
    QTest::addColumn<QByteArray>("written"); // as the pet's name and the memo
    QTest::addColumn<QString>("read");
    QTest::newRow("today's guard") << true << QByteArray("'=1+1") << "=1+1";
    QTest::newRow("today's guard before an apostrophe") << true << QByteArray("''-2") << "'-2";
    QTest::newRow("today's quoted guard") << true << QByteArray("\"'@a, b\"") << "@a, b";
    QTest::newRow("today's apostrophe before text") << true << QByteArray("'tis") << "'tis";
    QTest::newRow("older files had no guards") << false << QByteArray("'=1+1") << "'=1+1";
    // An older file may hold a memo that the user began with an apostrophe. Taking it off would
    // change the user's text, although it looks just like a guard.
    QTest::newRow("older apostrophe before a dash") << false << QByteArray("'-- see vet") << "'-- see vet";
}

// Only the apostrophe today's export adds goes again.
void TestExchangeFormats::formulaGuards()
{
    QFETCH(bool, today);
    QFETCH(QByteArray, written);
    QFETCH(QString, read);
    const QByteArray headings = kOlderHeadings + (today ? "utc_offset," : "");
    const QByteArray bytes = "name,species,birthday,sex,\n" + written + ",Dog,2019-03-04,Male\n" + headings
        + "\n2024-05-01 08:30:05 ,120,120,N,," + written + ",,,,,,,,,,,,D," + (today ? "UTC+09:00," : "") + "\n";
    const Result r = ImportReaders::readCsv(bytes);
    QCOMPARE(r.status, Status::Read);
    QCOMPARE(r.readings.size(), 1);
    QCOMPARE(field(r.readings.at(0).toObject(), "memo"), read);
    QCOMPARE(field(r.pet, "user_name"), read);
}

void TestExchangeFormats::malformedCsv_data()
{
    // `line` is the line blamed for a refusal, and 0 where the file as a whole is the trouble or
    // where nothing is wrong. `readings` is 0 in each refused row, even where good readings stand
    // above the fault.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("readings");
    const QByteArray good = "2024-05-01 08:30:05 ,120,120,N,,walk,,,,,,,,,,,,D,\n";
    QTest::newRow("empty file") << QByteArray() << Status::NotExport << 0 << 0;
    // A file that ends after its headings is an export without readings, not a damaged one. The
    // birthday "x" passes as well: the reader does not judge the pet line's dates here.
    QTest::newRow("heading only") << "name,species,birthday,sex,\nCoco,Dog,x,Male\n" + kOlderHeadings << Status::Read
                                  << 0 << 0;
    QTest::newRow("semicolons") << QByteArray("name;species;birthday;sex;\nCoco;Dog;x;Male\nh\n" + good)
                                << Status::Semicolons << 0 << 0;
    QTest::newRow("no comma in line 1") << QByteArray("hello\nworld\nthis\nis text\n") << Status::NotExport << 0 << 0;
    QTest::newRow("binary") << QByteArray("\x01\x02\x03\n\xff\xfe\n\n\n", 10) << Status::NotExport << 0 << 0;
    QTest::newRow("UTF-16") << QByteArray("\xff\xfen\0a\0m\0e\0,\0s\0", 14) << Status::NotUtf8 << 1 << 0;
    QTest::newRow("well formed") << csvFile(good) << Status::Read << 0 << 1;
    QTest::newRow("missing BOM") << csvFile(good).mid(3) << Status::Read << 0 << 1;
    QTest::newRow("CR LF") << csvFile("2024-05-01 08:30:05 ,120,120,N,,walk,,,,,,,,,,,,D,\r\n", "\r\n") << Status::Read
                           << 0 << 1;
    QTest::newRow("header only") << csvFile("") << Status::Read << 0 << 0;
    QTest::newRow("memo with commas and line breaks")
        << csvFile("2024-05-01 08:30:05 ,120,120,N,,\"a, b\nc\r\nd\",,,,,,,,,,,,D,\n" + good) << Status::Read << 0
        << 2;
    QTest::newRow("zero byte") << csvFile(good + good + QByteArray("\0", 1) + good) << Status::Damaged << 6 << 0;
    QTest::newRow("not UTF-8 after the heading")
        << csvFile(good + "2024-05-01 08:30:05 ,120,120,N,,caf\xe9,\n") << Status::NotUtf8 << 5 << 0;
    QTest::newRow("not UTF-8 inside a quoted line break")
        << csvFile("2024-05-01 08:30:05 ,120,120,N,,\"a\nb\xc3\",\n") << Status::NotUtf8 << 5 << 0;
    // The two bytes are the beginning of a three-byte character. They are not wrong as such, the
    // rest is missing, so the file is reported as damaged and not as one in another encoding.
    QTest::newRow("a character cut by the end of the file")
        << csvFile(good + "2024-05-01 08:30:05 ,120,120,N,,\xed\x95") << Status::Damaged << 5 << 0;
}

void TestExchangeFormats::malformedCsv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);
    QFETCH(int, line);
    QFETCH(int, readings);
    const Result r = ImportReaders::readCsv(bytes);
    QCOMPARE(r.status, status);
    QCOMPARE(r.line, line);
    QCOMPARE(r.readings.size(), readings);
    QCOMPARE(r.count, readings);
    // A refused file must not leave half a result: the pet line was read before the fault was met,
    // yet it is not handed on.
    if (status != Status::Read)
        QVERIFY(r.pet.isEmpty());
    for (const QJsonValue &v : r.readings) {
        // Nothing dated by accident: no 1970 and no "now".
        const qint64 ms = field(v.toObject(), "dDate").toLongLong();
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(ms).date(), QDate(2024, 5, 1));
    }
}

void TestExchangeFormats::workbooks_data()
{
    // The rows are about the freedom other programs have in writing the same table: prefixes,
    // cells and rows left out and numbered, elements of their own. After them come documents that
    // are no such table or are broken.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");
    QTest::addColumn<int>("line");
    QTest::addColumn<QStringList>("memos"); // oldest first
    QTest::addColumn<int>("skipped");
    const QByteArray good = row({ "2024-05-01 08:30:05 ", "120", "120", "N", "", "Lunchtime" });
    // The heading row with a prefix on elements and attributes alike, and with its row number
    // given, because the document that uses it leaves out the pet's row, number 2.
    QByteArray prefixedHeadings = "<s:Row s:Index=\"3\">";
    for (const QByteArray &heading : olderHeadingCells())
        prefixedHeadings += "<s:Cell><s:Data s:Type=\"String\">" + heading + "</s:Data></s:Cell>";
    prefixedHeadings += "</s:Row>";
    QTest::newRow("well formed") << workbook(xlsHeadRows() + good) << Status::Read << 0 << QStringList { "Lunchtime" }
                                 << 0;
    QTest::newRow("several lines") << workbook(xlsHeadRows() + "\n  " + good + "\n") << Status::Read << 0
                                   << QStringList { "Lunchtime" } << 0;
    QTest::newRow("prefixes of any name")
        << QByteArray("<?xml version=\"1.0\"?><s:Workbook xmlns:s=\"urn:schemas-microsoft-com:office:spreadsheet\">"
                      "<s:Worksheet s:Name=\"a\"><s:Table><s:Row><s:Cell><s:Data s:Type=\"String\">name</s:Data>"
                      "</s:Cell><s:Cell s:Index=\"3\"><s:Data s:Type=\"String\">species</s:Data></s:Cell></s:Row>"
               + prefixedHeadings
               + "<s:Row s:Index=\"4\"><s:Cell><s:Data s:Type=\"String\">2024-05-01 08:30:05</s:Data></s:Cell>"
                 "<s:Cell><s:Data s:Type=\"Number\">120</s:Data></s:Cell><s:Cell s:Index=\"6\">"
                 "<s:Data s:Type=\"String\">prefixed</s:Data></s:Cell></s:Row></s:Table></s:Worksheet>"
                 "</s:Workbook>")
        << Status::Read << 0 << QStringList { "prefixed" } << 0;
    // Row 5 follows row 3 directly, and its third cell is placed in column 4. Merged across one
    // more column it covers 4 and 5, so the next cell, without a number, is column 6, the memo.
    // The time carries a T and a fraction of zero, the form of a DateTime cell, and is read
    // nevertheless.
    QTest::newRow("cells placed by index, merged and numbered, dates as DateTime")
        << workbook(xlsHeadRows()
            + "<Row ss:Index=\"5\"><Cell><Data ss:Type=\"DateTime\">2024-05-01T08:30:05.000</Data></Cell>"
              "<Cell><Data ss:Type=\"Number\">120</Data></Cell><Cell ss:Index=\"4\" ss:MergeAcross=\"1\">"
              "<Data ss:Type=\"String\">N</Data></Cell><Cell><Data ss:Type=\"String\">merged past cs</Data></Cell>"
              "</Row>")
        << Status::Read << 0 << QStringList { "merged past cs" } << 0;
    // The memo's cell claims to be a date and begins with a T. The T of a real DateTime is taken
    // as the border between date and time; here there is no time, so the text must come through
    // with its T.
    QTest::newRow("a DateTime cell without a time keeps its text")
        << workbook(xlsHeadRows()
            + "<Row><Cell><Data ss:Type=\"DateTime\">2024-05-01T08:30:05</Data></Cell><Cell><Data ss:Type=\"Number\">"
              "120</Data></Cell><Cell ss:Index=\"6\"><Data ss:Type=\"DateTime\">T한국어</Data></Cell></Row>")
        << Status::Read << 0 << QStringList { "T한국어" } << 0;
    // The comment inside the first cell has a Data element as well, which must not replace the
    // cell's own. The memo is split into formatted pieces, "rich " and "text", whose texts are put
    // together, and the page breaks after the rows are passed over.
    QTest::newRow("elements we do not write")
        << workbook("<Column/><Column ss:Span=\"3\"/>" + xlsHeadRows()
            + "<Row ss:Height=\"12\"><Cell ss:StyleID=\"s1\"><Data ss:Type=\"String\">2024-05-01 08:30:05 </Data>"
              "<Comment ss:Author=\"x\"><ss:Data>not the cell</ss:Data></Comment></Cell><Cell><Data "
              "ss:Type=\"Number\">120</Data><NamedCell ss:Name=\"n\"/></Cell><Cell ss:Index=\"6\"><ss:Data "
              "ss:Type=\"String\" xmlns=\"http://www.w3.org/TR/REC-html40\"><Font html:Color=\"#000000\" "
              "xmlns:html=\"http://www.w3.org/TR/REC-html40\">rich </Font><B>text</B></ss:Data></Cell></Row>"
              "<x:PageBreaks xmlns:x=\"urn:schemas-microsoft-com:office:excel\"/>")
        << Status::Read << 0 << QStringList { "rich text" } << 0;
    QTest::newRow("only the first worksheet")
        << QByteArray(workbook(xlsHeadRows() + good))
               .replace("</Worksheet>",
                   "</Worksheet><Worksheet><Table>" + xlsHeadRows()
                       + row({ "2024-05-02 08:30:05 ", "120", "", "", "", "second sheet" }) + "</Table></Worksheet>")
        << Status::Read << 0 << QStringList { "Lunchtime" } << 0;
    // Column 40 lies beyond the eighteen headings, so the text in it belongs to nothing. The row
    // is counted as skipped instead of being read without that cell.
    QTest::newRow("a cell beyond the headings")
        << workbook(xlsHeadRows()
            + "<Row><Cell><Data ss:Type=\"String\">2024-05-01 08:30:05</Data></Cell><Cell ss:Index=\"40\">"
              "<Data ss:Type=\"String\">stray</Data></Cell></Row>"
            + good)
        << Status::Read << 0 << QStringList { "Lunchtime" } << 1;
    // The offset is never empty, so a spreadsheet leaves no row without it:
    // such a row was cut. Empty cells before it may be left out.
    const QByteArray todayHeadRows = row({ "name", "", "species", "birthday", "sex" })
        + row({ "Coco", "", "Dog", "2019-03-04", "Male" }) + row(olderHeadingCells() << "utc_offset");
    // The memo is placed in column 6 and the offset in column 19, with the empty cells between
    // them left out as a spreadsheet does. Without an offset the row simply ends after the memo,
    // which is the row that counts as cut.
    auto todayRow = [](const QByteArray &memo, const QByteArray &offset) {
        return "<Row><Cell><Data ss:Type=\"String\">2024-05-01 08:30:05 </Data></Cell><Cell><Data ss:Type=\"String\">"
               "120</Data></Cell><Cell ss:Index=\"6\"><Data ss:Type=\"String\">"
            + memo + "</Data></Cell>"
            + (offset.isEmpty() ? QByteArray()
                                : "<Cell ss:Index=\"19\"><Data ss:Type=\"String\">" + offset + "</Data></Cell>")
            + "</Row>";
    };
    QTest::newRow("today's layout, a row without its offset")
        << workbook(todayHeadRows + todayRow("kept", "UTC+09:00") + todayRow("cut", "") + todayRow("also", "UTC+09:00"))
        << Status::Read << 0 << QStringList { "also", "kept" } << 1;
    QTest::newRow("bad and missing dates skipped")
        << workbook(xlsHeadRows() + good + row({ "", "120" }) + row({ "yesterday", "120" }) + "<Other/>")
        << Status::Read << 0 << QStringList { "Lunchtime" } << 2;
    QTest::newRow("a memo with time in it is kept")
        << workbook(xlsHeadRows() + row({ "2024-05-01 08:30:05 ", "120", "", "", "", "bedtime snack" }))
        << Status::Read << 0 << QStringList { "bedtime snack" } << 0;
    QTest::newRow("empty file") << QByteArray() << Status::NotExport << 0 << QStringList() << 0;
    QTest::newRow("comma-separated text") << csvFile("2024-05-01 08:30:05 ,120,\n") << Status::NotExport << 0
                                          << QStringList() << 0;
    QTest::newRow("another XML document")
        << QByteArray("<?xml version=\"1.0\"?><html><body>x</body></html>") << Status::NotExport << 0
        << QStringList() << 0;
    QTest::newRow("no worksheet") << QByteArray("<?xml version=\"1.0\"?><Workbook><Styles/></Workbook>")
                                  << Status::NotExport << 0 << QStringList() << 0;
    QTest::newRow("no table") << QByteArray("<Workbook><Worksheet><Names/></Worksheet></Workbook>")
                              << Status::NotExport << 0 << QStringList() << 0;
    QTest::newRow("wrong heading") << workbook(
        row({ "name", "", "breed", "birthday", "sex" }) + row({ "Coco" }) + row({ "time" }) + good)
                                   << Status::NotExport << 0 << QStringList() << 0;
    QTest::newRow("truncated after the heading")
        << workbook(xlsHeadRows() + good).replace("<Row><Cell><Data ss:Type=\"String\">2024", "\n\n<Row><Cell><Da")
        << Status::Damaged << 3 << QStringList() << 0;
    QTest::newRow("cut short") << workbook(xlsHeadRows() + good).left(700) << Status::Damaged << 1 << QStringList()
                               << 0;
    // Each entity repeats the one before it 8 or 10 times, so the single reference in the memo
    // would grow to more than 600 million letters. The document type alone is enough for the
    // refusal, and the status is that of a file which is no export.
    QTest::newRow("entity bomb") << workbook(xlsHeadRows() + row({ "2024-05-01 08:30", "1", "", "", "", "&e9;" }),
        "<!DOCTYPE Workbook [<!ENTITY e0 \"lol\"><!ENTITY e1 \"&e0;&e0;&e0;&e0;&e0;&e0;&e0;&e0;&e0;&e0;\">"
        "<!ENTITY e2 \"&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;\"><!ENTITY e3 \"&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;\">"
        "<!ENTITY e4 \"&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;\"><!ENTITY e5 \"&e4;&e4;&e4;&e4;&e4;&e4;&e4;&e4;\">"
        "<!ENTITY e6 \"&e5;&e5;&e5;&e5;&e5;&e5;&e5;&e5;\"><!ENTITY e7 \"&e6;&e6;&e6;&e6;&e6;&e6;&e6;&e6;\">"
        "<!ENTITY e8 \"&e7;&e7;&e7;&e7;&e7;&e7;&e7;&e7;\"><!ENTITY e9 \"&e8;&e8;&e8;&e8;&e8;&e8;&e8;&e8;\">]>")
                                 << Status::NotExport << 0 << QStringList() << 0;
    QTest::newRow("external entity") << workbook(xlsHeadRows() + row({ "2024-05-01 08:30", "1", "", "", "", "&x;" }),
        "<!DOCTYPE Workbook [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>")
                                     << Status::NotExport << 0 << QStringList() << 0;
    // Here there is no document type, so the heading is read and the fault is met later, at the
    // reference. The result is a damaged file with a line number, not a foreign one.
    QTest::newRow("undeclared entity") << workbook(xlsHeadRows() + row({ "2024-05-01 08:30", "1", "&x;" }))
                                       << Status::Damaged << 1 << QStringList() << 0;
}

void TestExchangeFormats::workbooks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);
    QFETCH(int, line);
    QFETCH(QStringList, memos);
    QFETCH(int, skipped);
    const Result r = ImportReaders::readXls(bytes);
    QCOMPARE(r.status, status);
    QCOMPARE(r.line, line);
    QCOMPARE(r.skipped, skipped);
    QStringList kept;
    for (const QJsonValue &v : r.readings) {
        kept << field(v.toObject(), "memo");
        QCOMPARE(field(v.toObject(), "glucose_data"), QStringLiteral("120"));
        // Each row that is read uses the one date and time, written in several ways, so a single
        // check covers them: the prefixed, the numbered and the DateTime forms must all mean the
        // same local moment.
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(field(v.toObject(), "dDate").toLongLong()),
            QDateTime(QDate(2024, 5, 1), QTime(8, 30, 5)));
    }
    QCOMPARE(kept, memos);
    if (status != Status::Read)
        QVERIFY(r.pet.isEmpty());
}

void TestExchangeFormats::xmlReader_data()
{
    // Each document is given with whether it is well formed in the sense of both readers. For the
    // ones that are, the events must also agree; for the others the refusal is enough.
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("wellFormed");
    // Writes each 16-bit unit with its low byte first, after the byte-order mark FF FE of that
    // order.
    auto utf16 = [](const QString &text) {
        QByteArray bytes("\xFF\xFE");
        for (const QChar ch : text) {
            bytes += char(ch.unicode() & 0xFF);
            bytes += char(ch.unicode() >> 8);
        }
        return bytes;
    };
    // The inner element binds the prefix a to another name and c switches the default namespace
    // off, each for its own scope. The element a:e after them must again mean the outer binding.
    QTest::newRow("prefixes, defaults and their scopes")
        << QByteArray("<?xml version=\"1.0\"?><a:w xmlns:a=\"urn:a\" xmlns=\"urn:d\"><b a:i=\"1\" j='2'>"
                      "<c xmlns=\"\"/><a:d xmlns:a=\"urn:other\"/></b><a:e/></a:w>")
        << true;
    QTest::newRow("references, CDATA, comments, instructions")
        << QByteArray("<r>a &amp; b &lt;&gt; &quot;&apos; &#233;&#x1F436;<![CDATA[<x> & y]]><!-- c --><?pi x?>z</r>")
        << true;
    // A literal CR LF or CR in text counts as one line feed, and inside an attribute line breaks
    // and tabs become blanks. The references &#10; and &#13; are exempt from both and must arrive
    // as the characters they name.
    QTest::newRow("line ends in text and attributes")
        << QByteArray("<r a=\"x\r\ny\tz&#10;\">1\r\n2\r3&#13;4</r>") << true;
    QTest::newRow("byte-order mark and white space around the root")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- x -->\n<r> <s/> </r>\n") << true;
    QTest::newRow("UTF-16 with its byte-order mark")
        << utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"\u00e9\">\ud55c\uae00</r>")) << true;
    QTest::newRow("a declared Latin-1 encoding")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>caf\xe9</r>") << true;
    QTest::newRow("the xml prefix") << QByteArray("<r xml:space=\"preserve\"> </r>") << true;
    QTest::newRow("characters of several bytes")
        << QByteArray("<r a=\"한\">산책 후 &#xD55C;\xF0\x9F\x90\xB6<![CDATA[개]]>é</r>") << true;
    // The first rows have the exact form of the export; then come one with a blank after its cell,
    // one with a row number, and one without cells. They are used under the usual namespaces and,
    // below, under others.
    const QByteArray rows
        = "<Row><Cell><Data ss:Type=\"String\">a &amp; b&#13;</Data></Cell><Cell><Data ss:Type=\"String\"></Data>"
          "</Cell></Row><Row><Cell><Data ss:Type=\"String\">x</Data></Cell> </Row><Row ss:Index=\"9\"><Cell>"
          "<Data ss:Type=\"String\">y</Data></Cell></Row><Row></Row>";
    QTest::newRow("rows as the export writes them, and others")
        << "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Table>"
            + rows + "</Table></Workbook>"
        << true;
    // The text of the rows is the same as before, but the names mean something else. The events
    // must report the names bound here, so a reader may not conclude them from the way the row
    // looks.
    QTest::newRow("rows whose prefix means something else")
        << "<Workbook xmlns=\"urn:x\" xmlns:ss=\"urn:y\"><Table>" + rows + "</Table></Workbook>" << true;
    // This row and the two after it look like the export's up to one detail: a reference never
    // declared, a prefix never bound, a wrong closing tag. Recognising the usual shape must not
    // let any of the three through.
    QTest::newRow("a row of the export's shape with a reference to nothing")
        << QByteArray("<Workbook xmlns:ss=\"urn:y\"><Row><Cell><Data ss:Type=\"String\">&x;</Data></Cell></Row>"
                      "</Workbook>")
        << false;
    QTest::newRow("a row of the export's shape with its prefix bound to nothing")
        << QByteArray("<Workbook><Row><Cell><Data ss:Type=\"String\">a</Data></Cell></Row></Workbook>") << false;
    QTest::newRow("a row of the export's shape closed by another tag")
        << QByteArray("<Workbook xmlns:ss=\"urn:y\"><Row><Cell><Data ss:Type=\"String\">a</Data></Cell></Rox>"
                      "</Workbook>")
        << false;
    QTest::newRow("document type") << QByteArray("<!DOCTYPE r><r/>") << false;
    QTest::newRow("crossed tags") << QByteArray("<a><b></a></b>") << false;
    QTest::newRow("prefix bound to nothing") << QByteArray("<a:b/>") << false;
    QTest::newRow("attribute prefix bound to nothing") << QByteArray("<a b:c=\"1\"/>") << false;
    QTest::newRow("two roots") << QByteArray("<a/><b/>") << false;
    QTest::newRow("text outside the root") << QByteArray("<a/>x") << false;
    QTest::newRow("no root") << QByteArray("<?xml version=\"1.0\"?>") << false;
    QTest::newRow("not closed") << QByteArray("<a><b>") << false;
    QTest::newRow("entity never declared") << QByteArray("<a>&nbsp;</a>") << false;
    QTest::newRow("attribute twice") << QByteArray("<a b=\"1\" b=\"2\"/>") << false;
    QTest::newRow("less-than in a value") << QByteArray("<a b=\"<\"/>") << false;
    QTest::newRow("reference to no character") << QByteArray("<a>&#0;</a>") << false;
    QTest::newRow("prefix bound to the empty name") << QByteArray("<a xmlns:p=\"\"/>") << false;
    QTest::newRow("attribute without a value") << QByteArray("<a b/>") << false;
}

// The import's reader reports what the general reader does, and refuses what it refuses.
void TestExchangeFormats::xmlReader()
{
    // Three runs over one document: the general reader as the measure, then the import's reader
    // with its two settings of the last argument. The flags are compared first, because the events
    // of a refused document need not agree.
    QFETCH(QByteArray, document);
    QFETCH(bool, wellFormed);
    bool generalOk = false, oursOk = false, stepwiseOk = false;
    const QStringList expected = XmlEvents::general(document, &generalOk);
    const QStringList events = XmlEvents::ours(document, &oursOk);
    const QStringList stepwise = XmlEvents::ours(document, &stepwiseOk, false);
    QCOMPARE(generalOk, wellFormed);
    QCOMPARE(oursOk, wellFormed);
    QCOMPARE(stepwiseOk, wellFormed);
    if (wellFormed) {
        QCOMPARE(events, expected);
        QCOMPARE(stepwise, expected);
    }
    // The same when the document arrives a few bytes at a time, after a
    // comment long enough that the reader starts before it has the rest.
    const QByteArray padded = XmlEvents::withLeadingComment(document);
    // Reads of one, two and five bytes over the same document with a long comment in front. A
    // refused document must be refused here as well, also when its fault arrives in pieces.
    for (int bytesPerRead : { 1, 2, 5 }) {
        bool trickledOk = false;
        const QStringList trickled = XmlEvents::ours(padded, &trickledOk, true, bytesPerRead);
        QCOMPARE(trickledOk, wellFormed);
        if (wellFormed)
            QCOMPARE(trickled, expected);
    }
}

void TestExchangeFormats::largeFilesReadBack_data()
{
    QTest::addColumn<bool>("csv");
    // In the third case the file is changed after writing so that its cells no longer have the
    // form the export uses. The content stays the same, and so must the result.
    QTest::addColumn<bool>("styled"); // cells written as other programs write them, not as the export does
    QTest::newRow("csv") << true << false;
    QTest::newRow("xls") << false << false;
    QTest::newRow("xls with styled cells") << false << true;
}

// Files of many blocks read back reading by reading, whatever falls on a block's edge.
void TestExchangeFormats::largeFilesReadBack()
{
    QFETCH(bool, csv);
    QFETCH(bool, styled);
    // Ten memos in turn, so each occurs 300 times among the 3000 readings. Two are 3000 characters
    // long, one of them Hangul at three bytes a character, which moves the following readings to
    // ever other places relative to the reader's blocks.
    const QStringList memos { "fish & rice <2 cups>", "line\nbreak", "carriage\rreturn", "산책 후", "=1+1",
        "\"quoted\", comma", QString(3000, QLatin1Char('m')), "", "'apostrophe", QString(3000, QChar(0xD55C)) };
    QJsonObject reply;
    const int count = 3000;
    reply.insert("glucose", QJsonObject { { "count", QString::number(count) } });
    // A fixed offset of one hour instead of the local zone, and steps of ten minutes back from
    // there. The newer layout writes the offset, so the times come back the same although the test
    // runs at UTC+9.
    const QDateTime start(QDate(2024, 10, 27), QTime(3, 0), Qt::OffsetFromUTC, 3600);
    for (int i = 0; i < count; ++i) {
        reply.insert(QStringLiteral("glucose%1").arg(i),
            QJsonObject { { "time", start.addSecs(-qint64(i) * 600).toString(Qt::ISODate) },
                { "glucose_data", QString::number(40 + i % 500) }, { "memo", memos.at(i % memos.size()) },
                { "breed", "D" } });
    }
    const QString path = m_dir.filePath(csv ? "large.csv" : "large.xls");
    const SettingsSnapshot settings(QStringLiteral("mg/dL"), QString(), QString());
    QCOMPARE(int(csv ? ExportFormat::writeCsv(path, reply, m_pet, settings)
                     : ExportFormat::writeXls(path, reply, m_pet, settings)),
        int(ExportFormat::WriteStatus::Written));
    // Makes sure the file is large enough for the test to mean something. If the memos were
    // shortened, the test would still pass without reaching beyond the first blocks.
    QVERIFY(QFileInfo(path).size() > 1 << 20);
    // The file object lives in this block alone; leaving it closes the file and writes out what is
    // still buffered, before readFile() opens it by name. The file is emptied first because the
    // new content takes the place of the old and does not follow it.
    if (styled) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll().replace("<Cell><Data", "<Cell ss:StyleID=\"s22\"><Data");
        QVERIFY(file.resize(0));
        QVERIFY(file.write(bytes) == bytes.size());
    }
    const Result r = readFile(path);
    QCOMPARE(r.status, Status::Read);
    QCOMPARE(r.skipped, 0);
    QCOMPARE(r.readings.size(), count);
    for (int i = 0; i < count; ++i) {
        // Reading i counts from the file's end, so it is compared with number count - 1 - i of the
        // reply: i = 0 with 2999.
        const QJsonObject sent = ExportFormat::readingAt(reply, count - 1 - i);
        const QJsonObject back = r.readings.at(i).toObject();
        QCOMPARE(field(back, "memo"), field(sent, "memo"));
        QCOMPARE(field(back, "time"), field(sent, "time"));
        QCOMPARE(field(back, "glucose_data"), field(sent, "glucose_data"));
    }
}

void TestExchangeFormats::readingHeadings_data()
{
    // found and expected are the two headings at the first place where the file departs from the
    // layout. Both are empty for files that are read and for refusals that have nothing to do with
    // headings.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("csv");
    QTest::addColumn<Status>("status");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("readings");
    const QByteArray head = "name,species,birthday,sex,\nCoco,Dog,2019-03-04,Male\n";
    const QByteArray older = kOlderHeadings, today = kOlderHeadings + "utc_offset,";
    const QByteArray olderReading = "2024-05-01 08:30:05 ,120,120,N,,walk,,,,,,,,,,,,D,";
    const QByteArray todayReading = olderReading + "UTC+09:00,";
    auto csv = [&](const char *name, const QByteArray &headings, const QByteArray &reading) -> QTestData & {
        return QTest::newRow(name) << head + headings + "\n" + reading + "\n" << true;
    };
    // Takes a heading out and puts it back behind another. Both are searched with their commas, so
    // "memo" cannot match inside a longer heading, but the first heading of the line, which has no
    // comma before it, cannot be moved this way.
    auto moved = [](QByteArray headings, const QByteArray &heading, const QByteArray &after) {
        headings.replace("," + heading + ",", ",");
        return headings.replace("," + after + ",", "," + after + "," + heading + ",");
    };
    csv("today's, mg/dL", today, todayReading) << Status::Read << 0 << QString() << QString() << 1;
    csv("today's, mmol/L", QByteArray(today).replace(",glucose value(mg/dL),", ",glucose value(mmol/L),"), todayReading)
        << Status::Read << 0 << QString() << QString() << 1;
    csv("the older layout's", older, olderReading) << Status::Read << 0 << QString() << QString() << 1;
    csv("the older layout's, in mmol/L", QByteArray(older).replace(",glucose value(mg/dL),", ",glucose value(mmol/L),"),
        olderReading)
        << Status::Read << 0 << QString() << QString() << 1;
    // A column that a user added at the end changes nothing about the ones before it, so the file
    // is read. Compare "the offset behind another heading" below, where the same addition comes
    // before utc_offset and the file is refused.
    csv("a heading after the older layout's last", older + "notes,", olderReading + "x,")
        << Status::Read << 0 << QString() << QString() << 1;
    csv("a heading after today's last", today + "notes,", todayReading + "x,")
        << Status::Read << 0 << QString() << QString() << 1;
    // A spreadsheet drops the separators of empty cells after the offset.
    csv("a heading after today's last, its empty cell dropped", today + "notes,", todayReading.chopped(1))
        << Status::Read << 0 << QString() << QString() << 1;
    // With memo gone from the sixth place, exercise stands there. The reading line keeps its old
    // order, so reading it by position would have put its texts under the wrong headings.
    csv("memo moved after the offset", moved(today, "memo", "utc_offset"), todayReading)
        << Status::WrongHeadings << 3 << "exercise"
        << "memo" << 0;
    csv("a column inserted after the time", QByteArray(today).replace("time,", "time,note,"), todayReading)
        << Status::WrongHeadings << 3 << "note"
        << "org_glucose value(mg/dL)" << 0;
    // After the eighteen older headings the next may be utc_offset or something unknown, but an
    // offset further on must not be overlooked: its times would be read as local ones.
    csv("the offset behind another heading", older + "notes,utc_offset,", olderReading + "x,UTC+09:00,")
        << Status::WrongHeadings << 3 << "notes"
        << "utc_offset" << 0;
    csv("two columns swapped", QByteArray(today).replace("flag_hilo,flag_fasting", "flag_fasting,flag_hilo"),
        todayReading)
        << Status::WrongHeadings << 3 << "flag_fasting"
        << "flag_hilo" << 0;
    // The line ends where flag_hilo should stand, so the heading found is empty. The refusal names
    // what is missing and does not read on with fewer columns.
    csv("a heading line cut short", older.left(older.indexOf(",flag_hilo")), olderReading)
        << Status::WrongHeadings << 3 << ""
        << "flag_hilo" << 0;
    csv("another letter case", QByteArray(today).replace("time,", "Time,"), todayReading)
        << Status::WrongHeadings << 3 << "Time"
        << "time" << 0;
    // A reading stands where the headings belong. Its first field is reported without the blank at
    // its end, and the line is not counted as a reading that was skipped.
    csv("no heading line", olderReading, olderReading) << Status::WrongHeadings << 3 << "2024-05-01 08:30:05"
                                                       << "time" << 0;
    QTest::newRow("pet name over two lines") << "name,species,birthday,sex,\n\"Co\nco\",Dog,2019-03-04,Male\n"
            + moved(today, "memo", "utc_offset") + "\n" + todayReading + "\n"
                                             << true << Status::WrongHeadings << 4 << "exercise"
                                             << "memo" << 0;

    auto cells = [](const QByteArray &headings) { return headings.chopped(1).split(','); };
    const QByteArray petRows
        = row({ "name", "", "species", "birthday", "sex" }) + row({ "Coco", "", "Dog", "2019-03-04", "Male" });
    const QByteArray good = row({ "2024-05-01 08:30:05 ", "120", "120", "N", "", "walk" });
    // Adds the offset in column 19 to a row that has six cells, leaving out those between, as a
    // spreadsheet would.
    const QByteArray todayGood = QByteArray(good).replace(
        "</Row>", "<Cell ss:Index=\"19\"><Data ss:Type=\"String\">UTC+09:00</Data></Cell></Row>");
    QTest::newRow("workbook, today's") << workbook(petRows + row(cells(today)) + todayGood) << false << Status::Read
                                       << 0 << QString() << QString() << 1;
    QTest::newRow("workbook, memo moved") << workbook(petRows + row(cells(moved(today, "memo", "utc_offset"))) + good)
                                          << false << Status::WrongHeadings << 3 << "exercise"
                                          << "memo" << 0;
    QTest::newRow("workbook, no heading row")
        << workbook(petRows + QByteArray(good).replace("<Row>", "<Row ss:Index=\"4\">")) << false
        << Status::WrongHeadings << 3 << ""
        << "time" << 0;
    QTest::newRow("workbook, a reading in the heading row")
        << workbook(petRows + good) << false << Status::WrongHeadings << 3 << "2024-05-01 08:30:05"
        << "time" << 0;
    // Without headings and without readings there is nothing that could land in a wrong column, so
    // the file is read as an export with no readings. The case above it differs just by a reading.
    QTest::newRow("workbook, no heading row and no readings")
        << workbook(petRows) << false << Status::Read << 0 << QString() << QString() << 0;

    // Our export after LibreOffice changed it and saved it again.
    auto file = [](const char *name) { return readAll(dataPath(QString::fromLatin1(name))); };
    QTest::newRow("LibreOffice, memo moved after the offset")
        << file("golden_mgdl_libreoffice_memo_moved.csv") << true << Status::WrongHeadings << 3 << "exercise"
        << "memo" << 0;
    QTest::newRow("LibreOffice workbook, memo moved after the offset")
        << file("golden_mgdl_libreoffice_memo_moved.xml") << false << Status::WrongHeadings << 3 << "exercise"
        << "memo" << 0;
    QTest::newRow("LibreOffice, a column inserted after the time")
        << file("golden_mgdl_libreoffice_column_inserted.csv") << true << Status::WrongHeadings << 3 << "note"
        << "org_glucose value(mg/dL)" << 0;
    QTest::newRow("LibreOffice, \";\" between fields") << file("golden_mgdl_libreoffice_semicolons.csv") << true
                                                       << Status::Semicolons << 0 << QString() << QString() << 0;
    QTest::newRow("LibreOffice, UTF-16") << file("golden_mgdl_libreoffice_utf16.csv") << true << Status::NotUtf8 << 1
                                         << QString() << QString() << 0;
    // The first character beyond ASCII is the Korean memo's.
    QTest::newRow("LibreOffice, Korean code page")
        << file("golden_mgdl_libreoffice_cp949.csv") << true << Status::NotUtf8 << 10 << QString() << QString() << 0;
    QTest::newRow("UTF-16 big-endian without byte-order mark")
        << QByteArray("\0n\0a\0m\0e\0,\0s", 11) << true << Status::NotUtf8 << 1 << QString() << QString() << 0;
    // Saved as a workbook of another format: a zip file, whatever its name.
    QTest::newRow("LibreOffice .xlsx") << file("golden_mgdl_libreoffice.xlsx") << true << Status::ZippedWorkbook << 0
                                       << QString() << QString() << 0;
    // The same bytes go through both readers, because the user can give such a file either ending.
    // Both have to recognise the zip file and say so, instead of calling it a damaged text.
    QTest::newRow("LibreOffice .xlsx, read as a workbook")
        << file("golden_mgdl_libreoffice.xlsx") << false << Status::ZippedWorkbook << 0 << QString() << QString() << 0;
    QTest::newRow("LibreOffice .ods") << file("golden_mgdl_libreoffice.ods") << false << Status::ZippedWorkbook << 0
                                      << QString() << QString() << 0;
    QTest::newRow("Excel, \";\" between fields") << "name;species;birthday;sex;\nCoco;Dog;2019-03-04;Male\n"
            + QByteArray(today).replace(',', ';') + "\n" + QByteArray(todayReading).replace(',', ';') + "\n"
                                                 << true << Status::Semicolons << 0 << QString() << QString() << 0;
    QTest::newRow("LibreOffice, tabs between fields")
        << file("golden_mgdl_libreoffice_tabs.csv") << true << Status::Tabs << 0 << QString() << QString() << 0;
    QTest::newRow("tabs between fields") << "name\tspecies\tbirthday\tsex\t\nCoco\tDog\t2019-03-04\tMale\n"
            + QByteArray(today).replace(',', '\t') + "\n" + QByteArray(todayReading).replace(',', '\t') + "\n"
                                         << true << Status::Tabs << 0 << QString() << QString() << 0;
}

// A file whose reading columns are not where the export put them is refused
// before anything is read from it, naming the first heading out of place;
// so is an export saved again with other separators or in another encoding.
void TestExchangeFormats::readingHeadings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, csv);
    QFETCH(Status, status);
    QFETCH(int, line);
    QFETCH(QString, found);
    QFETCH(QString, expected);
    QFETCH(int, readings);
    const Result r = csv ? ImportReaders::readCsv(bytes) : ImportReaders::readXls(bytes);
    QCOMPARE(r.status, status);
    QCOMPARE(r.line, line);
    QCOMPARE(r.heading, found);
    QCOMPARE(r.expectedHeading, expected);
    QCOMPARE(r.readings.size(), readings);
    // A refusal for the headings comes before the readings are looked at, so no line may have been
    // counted as skipped on the way.
    QCOMPARE(r.skipped, 0);
    for (const QJsonValue &v : r.readings) {
        QCOMPARE(field(v.toObject(), "memo"), QStringLiteral("walk"));
        QCOMPARE(field(v.toObject(), "time"), QStringLiteral("2024-05-01T08:30:05+09:00"));
    }
    if (status != Status::Read)
        QVERIFY(r.pet.isEmpty());
}

void TestExchangeFormats::secondPetStops_data()
{
    // Each file holds one pet's part with another part pasted below it, cut off at different
    // places. fromLine() and rowsOf() are given the line or row at which the pasted part begins,
    // counted from 1.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("csv");
    QTest::addColumn<int>("line"); // where the other export begins
    // The first pet, then the other where a pet line names it.
    QTest::addColumn<QStringList>("pets");
    auto file = [](const char *name) { return readAll(dataPath(QString::fromLatin1(name))); };
    const QStringList coco { "Coco, Jr.", "Nabi" };
    const QStringList unnamed { "Coco, Jr." };
    const QByteArray ours = file("golden_mgdl.csv");
    // The second pet is made from the first one's export by changing name and species. The
    // readings stay the same, so it is the pet line alone that can tell the two apart.
    const QByteArray nabi = QByteArray(ours).replace("\"Coco, Jr.\",Dog", "Nabi,Cat");
    QTest::newRow("CSV, two exports one below the other") << ours + fromLine(nabi, 1) << true << 15 << coco;
    const QByteArray saved = file("golden_mgdl_libreoffice.csv");
    QTest::newRow("CSV, saved again by LibreOffice")
        << saved + QByteArray(saved).replace("\"Coco, Jr.\",\"Dog\"", "\"Nabi\",\"Cat\"") << true << 15 << coco;
    QTest::newRow("CSV, in the older layout") << csvFile(olderLine("2024-05-01 08:30:05,120,120,Y,,walk"))
            + csvFile(olderLine("2024-05-02 08:30:05,130,130,Y,,walk")).replace("Coco,Dog", "Nabi,Cat")
                                              << true << 5 << QStringList { "Coco", "Nabi" };
    QTest::newRow("CSV, the second heading last") << ours + "name,species,birthday,sex,\n" << true << 15 << unnamed;
    // The other export pasted from a later line on.
    QTest::newRow("CSV, without its first line") << ours + fromLine(nabi, 2) << true << 15 << coco;
    // The pasted part begins with the reading headings and names no pet. It could be the same
    // pet's, but nothing says so, so the reading stops and just the first pet is named.
    QTest::newRow("CSV, from its reading headings on") << ours + fromLine(nabi, 3) << true << 15 << unnamed;
    QTest::newRow("CSV, without its first line, saved by LibreOffice")
        << file("golden_mgdl_libreoffice_two_pets_without_first_line.csv") << true << 15 << coco;
    QTest::newRow("CSV, from its reading headings on, saved by LibreOffice")
        << file("golden_mgdl_libreoffice_two_pets_from_headings.csv") << true << 15 << unnamed;
    QTest::newRow("CSV, in the older layout, without its first line")
        << csvFile(olderLine("2024-05-01 08:30:05,120,120,Y,,walk"))
            + fromLine(csvFile(olderLine("2024-05-02 08:30:05,130,130,Y,,walk")).replace("Coco,Dog", "Nabi,Cat"), 2)
        << true << 5 << QStringList { "Coco", "Nabi" };
    QTest::newRow("CSV, in the older layout, from its reading headings on")
        << csvFile(olderLine("2024-05-01 08:30:05,120,120,Y,,walk"))
            + fromLine(csvFile(olderLine("2024-05-02 08:30:05,130,130,Y,,walk")), 3)
        << true << 5 << QStringList { "Coco" };
    QTest::newRow("CSV, its pet line left out")
        << ours + fromLine(nabi, 1).replace("Nabi,Cat,2019-03-04,Female(N.)\n", "") << true << 15 << unnamed;
    QTest::newRow("CSV, its pet line and reading headings left out")
        << ours + "name,species,birthday,sex,\n" + fromLine(nabi, 4) << true << 15 << unnamed;
    // Pet lines of one name that differ in what else they say.
    QTest::newRow("CSV, another pet of the same name")
        << ours + fromLine(QByteArray(ours).replace(",Dog,2019-03-04,", ",Cat,2020-01-01,"), 1) << true << 15
        << QStringList { "Coco, Jr. (Dog, 2019-03-04)", "Coco, Jr. (Cat, 2020-01-01)" };
    QTest::newRow("CSV, the same name, not neutered in the other")
        << ours + fromLine(QByteArray(ours).replace("Female(N.)", "Female"), 2) << true << 15
        << QStringList { "Coco, Jr. (Female(N.))", "Coco, Jr. (Female)" };

    QTest::newRow("CSV, the same name, not neutered in the other, in Korean")
        << ours + fromLine(QByteArray(ours).replace("Female(N.)", "암컷"), 2) << true << 15
        << QStringList { "Coco, Jr. (Female(N.))", QString::fromUtf8("Coco, Jr. (암컷)") };

    // Diaries pasted one below the other.
    const QStringList boriMimi { "Bori", "Mimi" };
    QTest::newRow("diary, another pet's below")
        << diary(kBori, kBoriReadings) + diary(kMimi, kMimiReadings) << true << 8 << boriMimi;
    QTest::newRow("diary, a third one of another pet") << diary(kBori, kBoriReadings) + diary(kBori, kBoriReadings)
            + diary(kMimi, kMimiReadings) << true << 14 << boriMimi;
    QTest::newRow("diary, another pet's, saved again by LibreOffice")
        << file("diary_libreoffice_two_pets.csv") << true << 8 << boriMimi;
    QTest::newRow("diary, another pet's without its headings") << diary(kBori, kBoriReadings) + "Pelko Diary export\n"
            + kMimi + "\n\n" + kMimiReadings << true << 8 << boriMimi;
    QTest::newRow("diary, another pet's, its sex in no words of ours")
        << diary(kBori, kBoriReadings) + diary("Mimi,2021-03-04,girl", kMimiReadings) << true << 8 << boriMimi;
    QTest::newRow("diary, another from its headings on")
        << diary(kBori, kBoriReadings) + fromLine(diary(kMimi, kMimiReadings), 4) << true << 7
        << QStringList { "Bori" };
    QTest::newRow("diary, another pet of the same name")
        << diary(kBori, kBoriReadings) + diary("Bori,2018-06-07,M", kMimiReadings) << true << 8
        << QStringList { "Bori (2020-01-02)", "Bori (2018-06-07)" };
    // A quote left open in the last memo, another pet's part pasted below:
    // the quote takes in none of its lines, in every layout.
    const QByteArray openQuote = diary(kBori, kBoriReadings + "SN123,120,2024/05/01,18:00:00,N,0,\"ate little\n");
    QTest::newRow("diary, a quote left open above another pet's diary")
        << openQuote + diary(kMimi, kMimiReadings) << true << 9 << boriMimi;
    QTest::newRow("diary, a quote left open above another pet's line and readings")
        << openQuote + kMimi + "\n" + kMimiReadings << true << 8 << boriMimi;
    QTest::newRow("diary, a quote left open above another pet's headings")
        << openQuote + fromLine(diary(kMimi, kMimiReadings), 4) << true << 8 << QStringList { "Bori" };
    QTest::newRow("diary, a quote left open above an export")
        << openQuote + fromLine(nabi, 1) << true << 8 << QStringList { "Bori" };
    const QByteArray exportOpenQuote = csvFile(olderLine("2024-05-01 08:30:05,120,120,Y,,\"ate little"));
    QTest::newRow("CSV, a quote left open above another pet's export") << exportOpenQuote
            + fromLine(csvFile(olderLine("2024-05-02 08:30:05,130,130,Y,,walk")), 1).replace("Coco,Dog", "Nabi,Cat")
                                                                       << true << 5 << QStringList { "Coco", "Nabi" };
    QTest::newRow("CSV, a quote left open above its reading headings")
        << exportOpenQuote + fromLine(csvFile(olderLine("2024-05-02 08:30:05,130,130,Y,,walk")), 3) << true << 5
        << QStringList { "Coco" };
    QTest::newRow("CSV, a quote left open above a diary")
        << exportOpenQuote + diary(kMimi, kMimiReadings) << true << 6 << QStringList { "Coco" };

    // Our workbook with the second pet's rows pasted below the first's.
    const QByteArray book = file("golden_mgdl.xls");
    const QByteArray nabiBook = QByteArray(book).replace("Coco, Jr.", "Nabi");
    // The first row added gets the number after the rows already there. Counting them in the
    // fixture keeps the expectation right if the golden reply changes.
    const int secondHeading = book.count("<Row>") + 1;
    QTest::newRow("workbook, two exports one below the other")
        << withRows(book, rowsOf(nabiBook, 1)) << false << secondHeading << coco;
    QTest::newRow("workbook, pasted and saved again by LibreOffice")
        << file("golden_mgdl_libreoffice_two_pets.xml") << false << secondHeading << coco;
    QTest::newRow("workbook, the second heading last")
        << withRows(book, rowsOf(book, 1, 1)) << false << secondHeading << unnamed;
    QTest::newRow("workbook, without its first row")
        << withRows(book, rowsOf(nabiBook, 2)) << false << secondHeading << coco;
    QTest::newRow("workbook, from its reading headings on")
        << withRows(book, rowsOf(nabiBook, 3)) << false << secondHeading << unnamed;
    QTest::newRow("workbook, without its first row, saved by LibreOffice")
        << file("golden_mgdl_libreoffice_two_pets_without_first_line.xml") << false << secondHeading << coco;
    QTest::newRow("workbook, from its reading headings on, saved by LibreOffice")
        << file("golden_mgdl_libreoffice_two_pets_from_headings.xml") << false << secondHeading << unnamed;
}

// Another export pasted below the readings, from any of its heading lines
// on, stops the reading there when it is another pet's, or when no pet line
// names its pet: none of its readings, nor any of the file's, is taken for
// the pet the file names first, and the pets are named as far as the file
// names them.
void TestExchangeFormats::secondPetStops()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, csv);
    QFETCH(int, line);
    QFETCH(QStringList, pets);
    const Result r = csv ? ImportReaders::readCsv(bytes) : ImportReaders::readXls(bytes);
    // The status, the place and the pets are checked together with the empty list of readings: the
    // first pet's own readings are held back too, since the user has to decide about the file as a
    // whole.
    QCOMPARE(r.status, Status::SeveralPets);
    QCOMPARE(r.line, line);
    QCOMPARE(r.pets, pets);
    QVERIFY(r.readings.isEmpty());
}

void TestExchangeFormats::samePetReadOn_data()
{
    // `single` is the part that is repeated, read on its own as the measure. The expected result
    // is its readings as often as `copies` says, so the cases need no values written out.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("csv");
    QTest::addColumn<QByteArray>("single"); // the one export, read alone
    QTest::addColumn<int>("copies");
    auto file = [](const char *name) { return readAll(dataPath(QString::fromLatin1(name))); };
    const QByteArray ours = file("golden_mgdl.csv");
    QTest::newRow("CSV, our export twice") << ours + fromLine(ours, 1) << true << ours << 2;
    QTest::newRow("CSV, three times") << ours + fromLine(ours, 1) + fromLine(ours, 1) << true << ours << 3;
    QTest::newRow("CSV, again without its first line") << ours + fromLine(ours, 2) << true << ours << 2;
    QTest::newRow("CSV, twice, saved by LibreOffice")
        << file("golden_mgdl_libreoffice_twice.csv") << true << file("golden_mgdl_libreoffice.csv") << 2;
    // One pet's exports, one written in English and one in Korean.
    const QByteArray korean = QByteArray(ours).replace("Female(N.)", "암컷(중성화)");
    QTest::newRow("CSV, in English and in Korean") << ours + fromLine(korean, 1) << true << ours << 2;
    QTest::newRow("CSV, in Korean, then in English without its first line")
        << korean + fromLine(ours, 2) << true << korean << 2;
    const QByteArray book = file("golden_mgdl.xls");
    QTest::newRow("workbook, twice") << withRows(book, rowsOf(book, 1)) << false << book << 2;
    QTest::newRow("workbook, again without its first row") << withRows(book, rowsOf(book, 2)) << false << book << 2;
    QTest::newRow("workbook, twice, saved by LibreOffice")
        << file("golden_mgdl_libreoffice_twice.xml") << false << file("golden_mgdl_libreoffice.xml") << 2;
    const QByteArray bookKorean = QByteArray(book).replace("Female(N.)", "암컷(중성화)");
    QTest::newRow("workbook, in English and in Korean") << withRows(book, rowsOf(bookKorean, 1)) << false << book << 2;

    const QByteArray bori = diary(kBori, kBoriReadings);
    QTest::newRow("diary twice") << bori + bori << true << bori << 2;
    QTest::newRow("diary three times") << bori + bori + bori << true << bori << 3;
    QTest::newRow("diary again without its headings")
        << bori + "Pelko Diary export\n" + kBori + "\n\n" + kBoriReadings << true << bori << 2;
    QTest::newRow("diary again, its sex in the export's words")
        << bori + diary("Bori,2020-01-02,Male", kBoriReadings) + diary("Bori,2020-01-02,수컷", kBoriReadings) << true
        << bori << 3;
    const QByteArray savedDiary = file("diary_libreoffice_twice.csv");
    // The single diary is cut out of the saved file, up to the second time its first line occurs.
    // The search begins at position 1 because the file itself starts with that text at 0.
    QTest::newRow("diary twice, saved by LibreOffice")
        << savedDiary << true << savedDiary.left(savedDiary.indexOf("\"Pelko Diary export\"", 1)) << 2;
    // A quote left open in a memo above the copy pasted below.
    const QByteArray openQuote = file("memo_diary_quote_unclosed.csv");
    QTest::newRow("diary with a quote left open, twice") << openQuote + openQuote << true << openQuote << 2;
    const QByteArray exportOpenQuote = file("memo_export_quote_unclosed.csv");
    QTest::newRow("CSV with a quote left open, twice")
        << exportOpenQuote + fromLine(exportOpenQuote, 1) << true << exportOpenQuote << 2;
}

// One pet's export pasted below its own readings, from a heading line on,
// reads on as the same pet's: its lines are readings, none skipped. The
// agent keeps a reading sent twice once.
void TestExchangeFormats::samePetReadOn()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, csv);
    QFETCH(QByteArray, single);
    QFETCH(int, copies);
    const Result one = csv ? ImportReaders::readCsv(single) : ImportReaders::readXls(single);
    // Without readings in the single file the expected list would be empty, and a reader that
    // found nothing in either file would pass.
    QVERIFY(!one.readings.isEmpty());
    const Result r = csv ? ImportReaders::readCsv(bytes) : ImportReaders::readXls(bytes);
    QCOMPARE(r.status, Status::Read);
    QCOMPARE(r.pet, one.pet);
    QCOMPARE(r.skipped, 0);
    // The readings come from the file's end, but the copies are alike, so their lists can simply
    // be put one after the other. Equal readings are not merged here.
    QJsonArray expected;
    for (int i = 0; i < copies; ++i) {
        for (const QJsonValue &v : one.readings)
            expected.append(v);
    }
    QCOMPARE(r.readings, expected);
}

void TestExchangeFormats::pastedIntoDiary_data()
{
    QTest::addColumn<QString>("file"); // in tests/exchange/data, also as LibreOffice saved it again
    QTest::addColumn<Status>("status");
    QTest::addColumn<int>("line"); // where the other part begins
    QTest::addColumn<QStringList>("pets"); // the first pet, then the other where a pet line names it
    QTest::addColumn<ImportReaders::Layout>("layout"); // the file's, and the other part's
    QTest::addColumn<ImportReaders::Layout>("otherLayout");
    QTest::addColumn<int>("readings"); // read when the same pet's lines read on
    QTest::addColumn<bool>("shown"); // the refusal holds that line as the file does
    using ImportReaders::Layout;
    const Layout diary = Layout::Diary;
    const QStringList boriMimi { "Bori", "Mimi" };
    const QStringList bori { "Bori" };
    for (const QString &saved : { QString(), QStringLiteral("_libreoffice") }) {
        // Takes the fixture's name without its ending and adds the part for the resaved version,
        // so each shape is tried as typed and as LibreOffice wrote it, with the same expectation.
        // Shapes that change on saving have rows of their own after the loop.
        const auto row = [&](const char *shape, const char *name) -> QTestData & {
            return QTest::addRow("%s%s", shape, saved.isEmpty() ? "" : ", saved again by LibreOffice")
                << QStringLiteral("%1%2.csv").arg(QLatin1String(name), saved);
        };
        // Bori's diary, below it another pet's line, its sex in any words,
        // and that pet's readings without a heading line. Among the readings
        // such a line may as well be a note: it is shown.
        row("another pet, \"male\"", "diary_another_pet_male")
            << Status::SeveralPets << 7 << boriMimi << diary << diary << 0 << true;
        row("another pet, \"MALE\"", "diary_another_pet_upper_case")
            << Status::SeveralPets << 7 << boriMimi << diary << diary << 0 << true;
        row("another pet, \"Male(N)\"", "diary_another_pet_neutered")
            << Status::SeveralPets << 7 << boriMimi << diary << diary << 0 << true;
        row("another pet, no sex", "diary_another_pet_no_sex")
            << Status::SeveralPets << 7 << boriMimi << diary << diary << 0 << true;
        // Its name with a comma, which a diary's pet line splits at as line 2 does.
        row("another pet, a comma in its name", "diary_another_pet_comma_name")
            << Status::SeveralPets << 7 << QStringList { "Bori", "Coco, Jr." } << diary << diary << 0 << true;
        // A note among the readings, in the shape of a pet line.
        row("a note line", "diary_note_line")
            << Status::SeveralPets << 6 << QStringList { "Bori", "Vet visit" } << diary << diary << 0 << true;
        // Another pet's line in shapes no pet line of a diary has, with its
        // readings below and no heading line: refused, naming that line.
        row("another pet, sex \"1\"", "diary_another_pet_sex_one")
            << Status::UnreadLine << 7 << bori << diary << diary << 0 << true;
        row("another pet, sex \"0\"", "diary_another_pet_sex_zero")
            << Status::UnreadLine << 7 << bori << diary << diary << 0 << true;
        row("another pet, a fourth field", "diary_another_pet_fourth_field")
            << Status::UnreadLine << 7 << bori << diary << diary << 0 << true;
        row("another pet, its birthday in words", "diary_another_pet_birthday_words")
            << Status::UnreadLine << 7 << bori << diary << diary << 0 << true;
        row("another pet, its birthday as a spreadsheet's day number", "diary_another_pet_birthday_serial")
            << Status::UnreadLine << 7 << bori << diary << diary << 0 << true;
        row("another pet, its name alone", "diary_another_pet_name_only")
            << Status::UnreadLine << 7 << bori << diary << diary << 0 << true;
        // The same pet's line in the words of the file's own reads on, as
        // its pet line, under the headings above.
        row("the same pet, \"male\"", "diary_same_pet_male")
            << Status::Read << 0 << QStringList() << Layout::Export << Layout::Export << 6 << false;
        // A diary whose first line is there but not its pet line.
        row("a second diary without its pet line", "diary_without_pet_line")
            << Status::SeveralPets << 9 << bori << diary << diary << 0 << false;
        // A second diary with its headings, its pet line of another shape
        // where a pet line stands: read as the pet line it is.
        row("a second diary, its pet line of another shape", "diary_headings_under_other_pet_line")
            << Status::SeveralPets << 8 << boriMimi << diary << diary << 0 << false;
        row("an export below a diary", "diary_export_below")
            << Status::SeveralPets << 7 << bori << diary << Layout::Export << 0 << false;
        row("a diary below an export", "diary_below_export")
            << Status::SeveralPets << 7 << QStringList { "Coco" } << Layout::Export << diary << 0 << false;
    }
    // A name alone as a hand writes it, where a second diary's pet line stands.
    QTest::newRow("a second diary, its pet line a name alone")
        << "diary_headings_under_name_only.csv" << Status::SeveralPets << 7 << boriMimi << diary << diary << 0 << false;
    // "Dec 17, 2026" as written, and as LibreOffice wrote it again: 12/17/26.
    QTest::newRow("another pet, its birthday with a comma")
        << "diary_another_pet_birthday_comma.csv" << Status::UnreadLine << 7 << bori << diary << diary << 0 << true;
    // Saved again, the birthday has become 12/17/26 and lost its comma. The line then has three
    // fields like a pet line and is taken for one, so the status changes from an unread line to a
    // second pet, though the user did the same thing.
    QTest::newRow("another pet, its birthday with a comma, saved again by LibreOffice")
        << "diary_another_pet_birthday_comma_libreoffice.csv" << Status::SeveralPets << 7 << boriMimi << diary << diary
        << 0 << true;
}

// A diary and what a user pastes below it, or an export with a diary below:
// a line in the shape of a pet line starts another diary whatever its sex
// word, another pet's stops the reading, and so do a diary whose pet line is
// missing, a part of the other layout, and any other line that gives no
// reading with readings below it, with nothing of the file taken.
void TestExchangeFormats::pastedIntoDiary()
{
    QFETCH(QString, file);
    QFETCH(Status, status);
    QFETCH(int, line);
    QFETCH(QStringList, pets);
    QFETCH(ImportReaders::Layout, layout);
    QFETCH(ImportReaders::Layout, otherLayout);
    QFETCH(int, readings);
    QFETCH(bool, shown);
    const Result r = readFile(file);
    QCOMPARE(r.status, status);
    QCOMPARE(r.readings.size(), readings);
    QCOMPARE(r.count, readings);
    QCOMPARE(r.skipped, 0);
    // A file that was read has no line, no other part and no text to compare, and the columns for
    // them hold fillers.
    if (status == Status::Read) {
        QCOMPARE(field(r.pet, "user_name"), QStringLiteral("Bori"));
        return;
    }
    QCOMPARE(r.line, line);
    QCOMPARE(r.pets, pets);
    QCOMPARE(r.layout, layout);
    QCOMPARE(r.otherLayout, otherLayout);
    // The line is taken out of the fixture itself, number `line` counted from 1. It has to be
    // shown as it stands in the file, quotes included, so that the user can find it.
    QCOMPARE(r.text, shown ? QString::fromUtf8(readAll(dataPath(file)).split('\n').value(line - 1)) : QString());
}

// An export of the older layout with one of today's pasted below it: each
// is read under its own reading headings.
void TestExchangeFormats::samePetAcrossLayouts()
{
    // The second part brings its own offset, +02:00, while the first has none and is read in local
    // time, +09:00. Had the headings of the first part stayed in force, the offset would have been
    // a field beyond the last column.
    const Result r = ImportReaders::readCsv(csvFile(olderLine("2024-05-01 08:30:05,120,120,Y,,walk"))
        + fromLine(todayCsv("2024-05-02 08:30:05 ,130,130,Y,,run,,,,,,,,,,,,,UTC+02:00,\n"), 1));
    QCOMPARE(r.status, Status::Read);
    QCOMPARE(r.skipped, 0);
    QCOMPARE(r.readings.size(), 2);
    QCOMPARE(field(r.readings.at(1).toObject(), "time"), QStringLiteral("2024-05-01T08:30:05+09:00"));
    QCOMPARE(field(r.readings.at(0).toObject(), "time"), QStringLiteral("2024-05-02T08:30:05+02:00"));
    QCOMPARE(field(r.readings.at(0).toObject(), "memo"), QStringLiteral("run"));
}

void TestExchangeFormats::shortLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("kept"); // "value memo breed time", in file order
    QTest::addColumn<QVector<int>>("skippedLines");
    // As Excel writes a row whose last cells are empty: no separators for them.
    const QStringList all { "120 walk D 2024-05-01T08:30:05+09:00", "98  D 2024-05-02T07:00:00+09:00",
        "101 run  2024-05-03T07:00:00+09:00", "99   2024-05-04T07:00:00+09:00" };
    // This line already lacks the comma after its breed. It is kept in each of the cases built on
    // it, so the missing last separator by itself is not a fault in the older layout.
    const QByteArray first = "2024-05-01 08:30:05 ,120,120,N,,walk,,,,,,,,,,,,D\n";
    const QByteArray dropped = first
        + "2024-05-02 07:00:00 ,98,98,N,,,,,,,,,,,,,,D\n2024-05-03 07:00:00 ,101,101,N,,run\n2024-05-04 07:00:00 "
          ",99,99";
    QTest::newRow("older layout, empty cells at the end dropped")
        << csvFile(dropped) << QStringList(all.mid(0, 3)) << QVector<int> { 7 };
    QTest::newRow("older layout, and a final line end") << csvFile(dropped + "\n") << all << QVector<int>();
    // The offset is never empty: no spreadsheet drops the separators before it.
    QTest::newRow("today's layout, lines without their offsets were cut")
        << todayCsv(
               "2024-05-01 08:30:05 ,120,120,N,,walk,,,,,,,,,,,,D,UTC+09:00,\n2024-05-02 07:00:00 ,98,98,N,,,,,,,,,"
               ",,,,,D\r\n2024-05-03 07:00:00 ,101,101,N,,run\r\n\r\n2024-05-04 07:00:00 ,99,99\r\n")
        << QStringList(all.mid(0, 1)) << QVector<int> { 5, 6, 8 };
    // A line with a time and nothing after it has no value to store. It takes the value's
    // separator, as in the next case, to make a reading with an empty value out of it.
    QTest::newRow("only the time") << csvFile(first + "2024-05-02 07:00:00\n") << QStringList(all.mid(0, 1))
                                   << QVector<int> { 5 };
    // An empty value is the agent's to refuse, as in a whole line.
    QTest::newRow("an empty value") << csvFile(first + "2024-05-02 07:00:00 ,\n")
                                    << QStringList { all.at(0), "   2024-05-02T07:00:00+09:00" } << QVector<int>();
    QTest::newRow("a line that begins no reading follows")
        << csvFile(first + "2024-05-02 07:00:00 ,98,98,N,,,\n2024-05-0\n2024-05-03 07:00:00 ,101,101,N,,run\n")
        << QStringList { all.at(0), all.at(2) } << QVector<int> { 5, 6 };

    // A diary's reading line with fewer fields than its heading line, as
    // where a copy was cut in it (at the end of the file, or then ended by a
    // line end), or with text beyond them.
    const QByteArray diaryFirst = "SN123,95,2024/05/01,08:30:00,N,0,first\n";
    const QByteArray diaryLast = "SN123,105,2024/05/01,18:00:00,N,0,last\n";
    const QString firstKept = "95 first  2024-05-01T08:30:00+09:00", lastKept = "105 last  2024-05-01T18:00:00+09:00";
    QTest::newRow("diary, cut in its time at the end")
        << diary(kBori, diaryFirst + "SN123,110,2024/05/01,12:0") << QStringList { firstKept } << QVector<int> { 6 };
    QTest::newRow("diary, cut in its time, then a line end and more")
        << diary(kBori, diaryFirst + "SN123,110,2024/05/01,12:0\n" + diaryLast) << QStringList { firstKept, lastKept }
        << QVector<int> { 6 };
    // Fields left off the end of a line that ends are empty, as in the
    // older export: nothing shifts.
    QTest::newRow("diary, ending after its time, then a line end and more")
        << diary(kBori, diaryFirst + "SN123,110,2024/05/01,12:00:00\n" + diaryLast)
        << QStringList { firstKept, "110   2024-05-01T12:00:00+09:00", lastKept } << QVector<int>();
    // The quote is a character of its memo as on any line; what follows, no reading, is named.
    QTest::newRow("diary, cut in a memo opened with a quote")
        << diary(kBori, diaryFirst + "SN123,110,2024/05/01,12:00:00,N,1,\"ate little\nvomi")
        << QStringList { firstKept, "110 \"ate little  2024-05-01T12:00:00+09:00" } << QVector<int> { 7 };
    // The comma in the memo makes eight fields under seven headings. What follows is a reading,
    // and still the file is not refused: the line has its date and time, so it is a reading's line
    // with one fault, skipped and named.
    QTest::newRow("diary, a comma in an unquoted memo")
        << diary(kBori, diaryFirst + "SN123,110,2024/05/01,12:00:00,N,1,rice, then walk\n" + diaryLast)
        << QStringList { firstKept, lastKept } << QVector<int> { 6 };
    // Its heading line cut short: the readings below would lose the columns it lost.
    QTest::newRow("diary, its heading line cut short")
        << QByteArray("Pelko Diary export\n\"Bori\",2020-01-02,M\n\ndevice_id,glucose(mg/dL),date,time,ma\n")
            + diaryFirst + diaryLast
        << QStringList() << QVector<int> { 5, 6 };
    // Empty cells a spreadsheet pads after the headings' last say nothing.
    QTest::newRow("diary, empty fields beyond the headings")
        << diary(kBori, "SN123,95,2024/05/01,08:30:00,N,0,first,,,\n") << QStringList { firstKept } << QVector<int>();

    // Lines typed to their memo, meal, manual or a flag, the fields after left off.
    const QStringList typed { "101 c0  2026-12-01T08:10:00+09:00", "102 lunch  2026-12-01T12:10:00+09:00",
        "103   2026-12-01T18:10:00+09:00", "104 fasted  2026-12-02T08:00:00+09:00", "105   2026-12-02T12:00:00+09:00" };
    const QByteArray shortDiary = readAll(dataPath("diary_short_lines.csv"));
    QTest::newRow("diary, lines ending after the memo, the meal, manual and a flag")
        << shortDiary << typed << QVector<int>();
    QTest::newRow("diary, the same, CR LF") << QByteArray(shortDiary).replace("\n", "\r\n") << typed << QVector<int>();
    QTest::newRow("diary, the same, CR alone") << QByteArray(shortDiary).replace("\n", "\r") << typed << QVector<int>();
    QTest::newRow("diary, the same, saved again by LibreOffice")
        << readAll(dataPath("diary_short_lines_libreoffice.csv")) << typed << QVector<int>();
    // Where the file ends in such a line, the copy may have been cut in it.
    QTest::newRow("diary, the same, no line end after the last")
        << shortDiary.chopped(1) << QStringList(typed.mid(0, 4)) << QVector<int> { 9 };
    // As a widely used spreadsheet saves a CSV: its first rows with every
    // separator, later rows whose last cells are empty without theirs.
    QByteArray padded = "Pelko Diary export,,,,,,,,,,,,,,,,\n\"Bori\",2020-01-02,M,,,,,,,,,,,,,,\n,,,,,,,,,,,,,,,,\n"
                        "device_id,glucose(mg/dL),date,time,cs,postmeal,nomark,Lo,Hi,fasting,manual,insulin_type,"
                        "insulin_amount,exercise,memo,meal,ketone\n";
    QStringList allRows;
    // 24 readings, each third without a memo. From the thirteenth on the commas at the end are
    // taken off: number 12 has no memo and then ends after its Y in the eleventh column, number 13
    // ends after the memo m13. Both must be read as the padded lines are.
    for (int i = 0; i < 24; ++i) {
        const QString memo = i % 3 ? QStringLiteral("m%1").arg(i) : QString();
        QByteArray line = QStringLiteral("0,%1,2026/12/%2,08:00:00,0,0,0,0,0,0,Y,,,,%3,,")
                              .arg(100 + i)
                              .arg(i + 1, 2, 10, QLatin1Char('0'))
                              .arg(memo)
                              .toUtf8();
        if (i >= 12)
            while (line.endsWith(','))
                line.chop(1);
        padded += line + "\n";
        allRows << QStringLiteral("%1 %2  2026-12-%3T08:00:00+09:00")
                       .arg(100 + i)
                       .arg(memo)
                       .arg(i + 1, 2, 10, QLatin1Char('0'));
    }
    QTest::newRow("diary, later rows without their trailing separators")
        << padded.replace("\n", "\r\n") << allRows << QVector<int>();
    // A quote in one field that closes in another made the line short: its
    // fields may have moved, and it is named. A memo in quotes with a comma,
    // the fields after it left off, is read.
    QTest::newRow("diary, ditto marks in two columns")
        << diary(kBori, diaryFirst + "SN123,110,2024/05/01,12:00:00,\",\",1\n" + diaryLast)
        << QStringList { firstKept, lastKept } << QVector<int> { 6 };
    QTest::newRow("diary, a memo in quotes with a comma, ending there")
        << diary(kBori, diaryFirst + "SN123,110,2024/05/01,12:00:00,N,1,\"rice, then walk\"\n" + diaryLast)
        << QStringList { firstKept, "110 rice, then walk  2024-05-01T12:00:00+09:00", lastKept } << QVector<int>();
    // A comma in the memo of a line that ends early moves the memo's rest
    // into the next column, where no count of fields shows it.
    QTest::newRow("diary, a comma in the memo of a line ending early")
        << QByteArray(shortDiary).replace(",lunch,2\n", ",ate, then slept\n")
        << QStringList(typed.mid(0, 1) + typed.mid(2)) << QVector<int> { 6 };
    QTest::newRow("older layout, a comma in the memo of a line ending early")
        << csvFile(first + "2024-05-02 07:00:00 ,98,98,N,,ate, then slept\n") << QStringList(all.mid(0, 1))
        << QVector<int> { 5 };
    QTest::newRow("older layout, ditto marks in two columns")
        << csvFile(first + "2024-05-02 07:00:00 ,98,98,N,,\",\",,,,,,,,,,,D,\n") << QStringList(all.mid(0, 1))
        << QVector<int> { 5 };
    QTest::newRow("older layout, a memo in quotes and inches in the next column")
        << csvFile(first + "2024-05-02 07:00:00 ,98,98,N,,\"ate,5\",,,,,,,,,,,D,\n") << QStringList(all.mid(0, 1))
        << QVector<int> { 5 };
    QTest::newRow("older layout, a memo in quotes with a comma, ending there")
        << csvFile(first + "2024-05-02 07:00:00 ,98,98,N,,\"ate, then slept\"\n")
        << QStringList { all.at(0), "98 ate, then slept  2024-05-02T07:00:00+09:00" } << QVector<int>();
    // Another export of the pet pasted below, its byte-order mark kept: its
    // heading is no rest of the short line above.
    QTest::newRow("older layout, another export of the pet pasted below")
        << csvFile(first + "2024-05-02 07:00:00 ,98,98,N,,walk\n") + csvFile("2024-05-03 07:00:00 ,101,101,N,,run\n")
        << QStringList { all.at(0), "98 walk  2024-05-02T07:00:00+09:00", "101 run  2024-05-03T07:00:00+09:00" }
        << QVector<int>();
}

// A short line of the older layout that a line end and a reading (or the end
// of the file) follow lost the separators of its empty cells to a
// spreadsheet, and is read with them empty; without time and value it is no
// reading, and anything else following means it was cut. In today's layout
// every short line was cut, and so was a diary's: nothing half-read of it is
// stored, and it is named.
void TestExchangeFormats::shortLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, kept);
    QFETCH(QVector<int>, skippedLines);
    const Result r = ImportReaders::readCsv(bytes);
    QCOMPARE(r.status, Status::Read);
    QStringList read;
    for (const QJsonValue &v : r.readings) {
        const QJsonObject o = v.toObject();
        // Puts the four fields into one text, so that a row can state a whole reading, and puts it
        // in front to get the file's order back. Empty fields leave their blanks, so a value in a
        // wrong field changes the text.
        read.prepend(
            QStringList { field(o, "glucose_data"), field(o, "memo"), field(o, "breed"), field(o, "time") }.join(
                QLatin1Char(' ')));
        QCOMPARE(field(o, "glucose_unit"), QStringLiteral("mg/dL"));
    }
    QCOMPARE(read, kept);
    QCOMPARE(r.skippedLines, skippedLines);
}

void TestExchangeFormats::headingComesFirst_data()
{
    // The start is repeated up to 64 MiB. The kinds differ in how soon they could be recognised:
    // text without a line end offers no line to look at, so the reader needs a limit of its own
    // there.
    QTest::addColumn<bool>("csv");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("text without line breaks") << true << QByteArray("x");
    QTest::newRow("lines of another kind") << true << QByteArray("a,b,c\n");
    QTest::newRow("a binary file") << true << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10);
    QTest::newRow("not XML") << false << QByteArray("x");
    QTest::newRow("XML of another kind") << false << QByteArray("<?xml version=\"1.0\"?><html><p>x</p>");
}

// A large file that is no export is refused after its first few blocks.
void TestExchangeFormats::headingComesFirst()
{
    QFETCH(bool, csv);
    QFETCH(QByteArray, start);
    // 64 MiB of it, made at once: byte by byte takes the sanitizer build long.
    QByteArray bytes = start.repeated(((64 << 20) + start.size() - 1) / start.size());
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // Takes readings and drops them. None should come, but the readers need a receiver.
    struct Nothing : ImportReaders::Sink {
        bool take(const QByteArray &, int) override { return true; }
    } sink;
    // The progress call leaves the last position reported here, which stands for how much of the
    // file was read. The bound below, 8 MiB of the 64, allows for several blocks but not for a
    // search through the file.
    qint64 read = 0;
    ImportReaders::Control control;
    control.progress = [&read](qint64 done) { read = done; };
    const ImportReaders::Summary s
        = csv ? ImportReaders::readCsv(buffer, sink, control) : ImportReaders::readXls(buffer, sink, control);
    QCOMPARE(s.status, Status::NotExport);
    QVERIFY2(read <= (8 << 20), qPrintable(QString::number(read)));
}

void TestExchangeFormats::csvReadingColumns()
{
    // The first line fills each of the eighteen columns with a text of its own, so a mix-up of two
    // columns shows. The value stored is the 120 of the second column; the 6.7 beside it is the
    // same reading in the display unit and is not taken.
    const Result r = ImportReaders::readCsv(
        csvFile("2024-05-01 08:30:05 ,120,6.7,N,Y,memo,1,2,Rapid/Long,2/4,hi,fs,nm,kt,e,kqx,af,D,\n"
            + olderLine("2024-05-01 09:00:00 ,90,5.0,N,0")));
    QCOMPARE(r.status, Status::Read);
    QCOMPARE(r.readings.size(), 2);
    const QJsonObject full = r.readings.at(1).toObject();
    QCOMPARE(field(full, "glucose_data"), QStringLiteral("120"));
    QCOMPARE(field(full, "glucose_unit"), QStringLiteral("mmol/L")); // "kt" in the ketone column
    QCOMPARE(field(full, "flag_cs"), QStringLiteral("cs"));
    QCOMPARE(field(full, "insulin_type"), QStringLiteral("Rapid|Long"));
    QCOMPARE(field(full, "insulin_amount"), QStringLiteral("2|4"));
    QCOMPARE(field(full, "flag_meal"), QStringLiteral("af"));
    QCOMPARE(field(full, "breed"), QStringLiteral("D"));
    const QJsonObject brief = r.readings.at(0).toObject();
    // "0" in the cs column means no, and the key is left out instead of being stored as empty.
    // field() could not tell the two apart, so the test asks for the key itself.
    QVERIFY(!brief.contains(QLatin1String("flag_cs")));
    QVERIFY(!brief.contains(QLatin1String("insulin_type")));
    QCOMPARE(field(brief, "breed"), QString());
    QCOMPARE(field(brief, "memo"), QString());
    QCOMPARE(field(brief, "glucose_unit"), QStringLiteral("mg/dL"));
}

void TestExchangeFormats::crLineEndsKeepLastReading()
{
    // The lines end in CR alone, and the last reading has no line end at all. It has its eighteen
    // separators, so it is whole and must not be lost as cut. A reader that waits after a CR for a
    // possible LF has to settle at the end of the file.
    QByteArray bytes = csvFile(
        olderLine("2024-05-01 08:30:05 ,120").replace('\n', '\r') + olderLine("2024-05-01 09:30:05 ,130").chopped(1),
        "\r");
    const Result r = ImportReaders::readCsv(bytes);
    QCOMPARE(r.readings.size(), 2);
    QCOMPARE(field(r.readings.at(0).toObject(), "glucose_data"), QStringLiteral("130"));
    QCOMPARE(field(r.pet, "user_name"), QStringLiteral("Coco"));
}

void TestExchangeFormats::diaryLayout()
{
    // The second reading's device is 0, the third's is empty, and the fourth has no time. The
    // empty text at the end gives the joined file a final line end, so its last reading line is
    // not taken for a cut one.
    const QStringList lines { "Pelko Diary export", "\"Bella\",2020-01-02,F", "",
        "device_id,glucose(mg/dL),date,time,manual,cs,postmeal,nomark,Lo,Hi,fasting,ketone,insulin_type,memo",
        "SN123,95,2024/05/01,08:30:00,N,1,1,1,0,1,yes,Y,\"Rapid, Long\",first",
        "0,110,2024/05/01,09:00:00,N,0,0,0,1,0,1,1,,second", ",120,2024/05/02,10:00:00,Y,,,,,,,,,third",
        "Pelko Diary 2,80,2024/05/03,,N,,,,,,,,,no time", "" };
    // As lines, and as a file the comma-separated import recognises by its headings.
    for (const Result &r :
        { ImportReaders::readDiary(lines), ImportReaders::readCsv(lines.join(QLatin1String("\r\n")).toUtf8()) }) {
        QCOMPARE(r.status, Status::Read);
        QCOMPARE(field(r.pet, "user_name"), QStringLiteral("Bella"));
        QCOMPARE(field(r.pet, "used"), QStringLiteral("ok"));
        QVERIFY(!r.pet.contains(QLatin1String("species")));
        QCOMPARE(r.skipped, 1);
        // The line without a time is the eighth: four lines of head, then the fourth reading line.
        // It is the last line with content, so it is skipped and does not stop the reading.
        QCOMPARE(r.skippedLines, QVector<int> { 8 });
        QCOMPARE(r.readings.size(), 3);
        const QJsonObject first = r.readings.at(2).toObject();
        QCOMPARE(field(first, "sn"), QStringLiteral("SN123"));
        // The file says N for manual, and the reading gets the device's text in that field. The
        // device also goes into sn, which the second reading below does not have, as its own
        // device field is 0.
        QCOMPARE(field(first, "manual"), QStringLiteral("SN123"));
        QCOMPARE(field(first, "glucose_data"), QStringLiteral("95"));
        QCOMPARE(field(first, "glucose_unit"), QStringLiteral("mg/dL"));
        QCOMPARE(field(first, "flag_cs"), QStringLiteral("cs"));
        QCOMPARE(field(first, "flag_meal"), QStringLiteral("af"));
        // Lo and Hi are two columns in a diary and one field in a reading. Here Lo is 0 and Hi is
        // 1; the second reading has them the other way round and gives "Lo".
        QCOMPARE(field(first, "flag_hilo"), QStringLiteral("Hi"));
        // The file has "yes" for fasting and "Y" for ketone, and neither counts. The second
        // reading has 1 in the ketone column and gets "kt". With ketone set the unit would matter
        // too, which is why a doubtful word is not taken for a yes.
        QVERIFY(!first.contains(QLatin1String("flag_fasting")));
        QVERIFY(!first.contains(QLatin1String("flag_ketone")));
        QCOMPARE(field(first, "insulin_type"), QStringLiteral("Rapid, Long"));
        QCOMPARE(field(first, "dDate").toLongLong(), QDateTime(QDate(2024, 5, 1), QTime(8, 30)).toMSecsSinceEpoch());
        QCOMPARE(field(first, "time"), QStringLiteral("2024-05-01T08:30:00+09:00"));
        // A device of 0 keeps the device text of the line before.
        const QJsonObject second = r.readings.at(1).toObject();
        QVERIFY(!second.contains(QLatin1String("sn")));
        QCOMPARE(field(second, "manual"), QStringLiteral("SN123"));
        QCOMPARE(field(second, "flag_hilo"), QStringLiteral("Lo"));
        QCOMPARE(field(second, "flag_ketone"), QStringLiteral("kt"));
        QCOMPARE(field(second, "dDate").toLongLong(), QDateTime(QDate(2024, 5, 1), QTime(9, 0)).toMSecsSinceEpoch());
        // A line beginning with a comma keeps its columns.
        const QJsonObject third = r.readings.at(0).toObject();
        QCOMPARE(field(third, "glucose_data"), QStringLiteral("120"));
        QCOMPARE(field(third, "memo"), QStringLiteral("third"));
    }
}

void TestExchangeFormats::diaryQuotedLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("quoted comma") << "a,\"b,c\",d" << QStringList { "a", "b,c", "d" };
    QTest::newRow("trailing comma") << "a," << QStringList { "a", "" };
    QTest::newRow("leading comma") << ",a" << QStringList { "", "a" };
    QTest::newRow("closing quote last") << "a,\"b\"" << QStringList { "a", "b" };
    // An empty line gives no field at all here, unlike splitCsvRecords(), which gives one empty
    // field for it.
    QTest::newRow("empty") << "" << QStringList {};
    // As a record of the file is split: "" is a quote, and a quote that does
    // not close right before a separator is text.
    QTest::newRow("doubled quotes") << "a,\"he said \"\"sit\"\"\",b" << QStringList { "a", "he said \"sit\"", "b" };
    // The quote after big is followed by a blank, so it closes nothing, and both quotes stay in
    // the memo. The same rule leaves the inch mark and the single ditto mark of the next rows as
    // they are.
    QTest::newRow("quoted word") << "a,\"big\" dog barked,b" << QStringList { "a", "\"big\" dog barked", "b" };
    QTest::newRow("inches") << "a,5\" scratch on paw,b" << QStringList { "a", "5\" scratch on paw", "b" };
    QTest::newRow("a ditto mark") << "a,\",b" << QStringList { "a", "\"", "b" };
}

void TestExchangeFormats::diaryQuotedLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(ImportReaders::splitQuotedLine(line), fields);
}

void TestExchangeFormats::diaryMemoOverLines_data()
{
    QTest::addColumn<QString>("file"); // in tests/exchange/data
    QTest::newRow("LF") << "diary_memo_lines.csv";
    // Lines end in CR LF, the line breaks inside the memos are bare LF.
    QTest::newRow("CR LF") << "diary_memo_lines_crlf.csv";
    QTest::newRow("saved again by LibreOffice") << "diary_memo_lines_libreoffice.csv";
}

// A quoted memo over two lines is one reading's memo, kept whole with its
// line break, also where its second line has the shape of a pet line.
void TestExchangeFormats::diaryMemoOverLines()
{
    QFETCH(QString, file);
    const QByteArray bytes = readAll(dataPath(file));
    // Split at LF alone, so in the file with CR LF each line keeps its CR when it is handed to
    // readDiary(). The memos must come out the same all the same, without a CR in them.
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (const Result &r : { ImportReaders::readCsv(bytes), ImportReaders::readDiary(lines) }) {
        QCOMPARE(r.status, Status::Read);
        QCOMPARE(r.skipped, 0);
        QCOMPARE(r.count, 3);
        QStringList memos;
        for (const QJsonValue &v : r.readings)
            memos.prepend(field(v.toObject(), "memo"));
        // The second memo's second line reads "slept,2024-05-01,well": three fields with a date in
        // the middle, like a pet line. It stands inside quotes, so the quotes must be followed
        // before a line is looked at for what it might start.
        QCOMPARE(memos, (QStringList { "ate little\nvomited once", "walk\nslept,2024-05-01,well", "last" }));
        QCOMPARE(field(r.readings.at(0).toObject(), "time"), QStringLiteral("2024-05-01T18:00:00+09:00"));
    }
}

void TestExchangeFormats::memoShapes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("readings"); // "value memo", in file order
    // Eight readings, 111 to 118, under the heading lines; the memos as the
    // files in tests/exchange/data hold them, and as they are meant.
    const QStringList plain { "a", "b", "c", "d", "e", "f", "g", "h" };
    // Starts from the plain memos a to h and replaces the ones given by their position, counted
    // from 0. A shape thus states just what is special about it, and the plain neighbours show
    // whether a quote reached too far.
    const auto with = [&plain](std::initializer_list<std::pair<int, const char *>> memos) {
        QStringList out = plain;
        for (const auto &m : memos)
            out[m.first] = QString::fromUtf8(m.second);
        return out;
    };
    const struct {
        const char *shape;
        QStringList memos;
    } shapes[] = {
        // A person's "same as above", once and twice a few lines apart.
        { "ditto_once", with({ { 2, "\"" } }) },
        { "ditto_twice", with({ { 1, "\"" }, { 4, "\"" } }) },
        { "quote_unclosed", with({ { 1, "\"ate little" } }) },
        // The quote opened above closed four lines further down by inches.
        { "inches", with({ { 1, "\"ate little" }, { 5, "scratch 5\"" } }) },
        { "quoted_word", with({ { 2, "\"big\" dog barked" } }) },
        // As the export writes a memo: "" for a quote, line breaks in quotes.
        { "doubled_quotes", with({ { 2, "he said \"sit\"\nthen ate" } }) },
        { "line_breaks", with({ { 2, "ate little\nvomited once" }, { 5, "walk\n\nslept, well" } }) },
        // On the file's last line, as on any other.
        { "ditto_last", with({ { 7, "\"" } }) },
        { "quote_unclosed_last", with({ { 7, "\"ate little" } }) },
    };
    // A line break inside quotes is kept as the file has it, so the expected memo changes with the
    // file's line end: in a CR LF file "then ate" follows a CR LF. Memos without a break are not
    // affected.
    const auto readings = [](const QStringList &memos, const char *lineEnd) {
        QStringList out;
        for (int i = 0; i < memos.size(); ++i)
            out << QStringLiteral("%1 %2").arg(111 + i).arg(QString(memos.at(i)).replace("\n", lineEnd));
        return out;
    };
    for (const auto &shape : shapes) {
        for (const char *layout : { "diary", "export" }) {
            const QString name = QStringLiteral("memo_%1_%2").arg(QLatin1String(layout), QLatin1String(shape.shape));
            const QByteArray file = readAll(dataPath(name + ".csv"));
            // A misspelt or missing fixture reads as empty, and its rows would then fail with
            // results that do not point to the cause.
            QVERIFY(!file.isEmpty());
            // The export's file is of the older layout, whose memos were
            // written as they were; today's has its offsets, its memos edited by hand.
            QList<QPair<QByteArray, QByteArray>> files { { layout, file } };
            // Makes a file of the newer layout out of the older one by adding the heading and,
            // after each breed, the offset. It works on lines that end in "D," and so relies on
            // the fixtures having a breed in each reading.
            if (QByteArray(layout) == "export")
                files << qMakePair(QByteArray("today's export"),
                    QByteArray(file).replace("breed,\n", "breed,utc_offset,\n").replace(",D,\n", ",D,UTC+09:00,\n"));
            for (const auto &f : qAsConst(files)) {
                // The shapes are tried with LF, CR LF and CR, with an empty line at the end and
                // without a final line end. The reader decides about a quote by looking at what
                // follows it, and each of these changes what follows the last memo.
                QTest::addRow("%s, %s, LF", f.first.constData(), shape.shape)
                    << f.second << readings(shape.memos, "\n");
                QTest::addRow("%s, %s, CR LF", f.first.constData(), shape.shape)
                    << QByteArray(f.second).replace("\n", "\r\n") << readings(shape.memos, "\r\n");
                QTest::addRow("%s, %s, CR", f.first.constData(), shape.shape)
                    << QByteArray(f.second).replace("\n", "\r") << readings(shape.memos, "\r");
                // An empty line after the last, and no line end after it.
                QTest::addRow("%s, %s, LF, an empty line after", f.first.constData(), shape.shape) << f.second
                        + "\n" << readings(shape.memos, "\n");
                QTest::addRow("%s, %s, CR LF, an empty line after", f.first.constData(), shape.shape)
                    << QByteArray(f.second).replace("\n", "\r\n") + "\r\n"
                    << readings(shape.memos, "\r\n");
                // The last line ends with its fields complete, or, in a diary, with the memo
                // itself. For the shapes whose stray quote is in the last memo, the quote is then
                // the last thing the reader can look at before the file ends.
                QTest::addRow("%s, %s, no line end after the last", f.first.constData(), shape.shape)
                    << f.second.chopped(1) << readings(shape.memos, "\n");
            }
            // LibreOffice's own reading of the file joins what a stray quote
            // opens to where another closes it, and writes it so quoted.
            QTest::addRow("%s, %s, saved again by LibreOffice", layout, shape.shape)
                << readAll(dataPath(name + "_libreoffice.csv")) << readings(shape.memos, "\n");
        }
        // Today's export writes each memo quoted, "" for a quote.
        QByteArray lines;
        // The readings are one hour apart from 07:00 to 14:00, with the values 111 to 118.
        // csvField() writes a memo of a single quote as four quotes: the outer pair, and the inner
        // one doubled.
        for (int i = 0; i < shape.memos.size(); ++i)
            lines += QStringLiteral("2024-05-01 %1:00:00 ,%2,%2,N,,%3,,,,,,,,,,,,D,UTC+09:00,\n")
                         .arg(7 + i, 2, 10, QLatin1Char('0'))
                         .arg(111 + i)
                         .arg(ExportFormat::csvField(shape.memos.at(i)))
                         .toUtf8();
        QTest::addRow("today's export as it writes it, %s", shape.shape)
            << todayCsv(lines) << readings(shape.memos, "\n");
    }
}

// Quotes in memos never swallow readings: every reading line of a diary or
// an export comes back as a reading, its memo as written (a quote of the
// export's own "" and line breaks in quotes as meant), and the count told is
// the file's.
void TestExchangeFormats::memoShapes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, readings);
    const Result r = ImportReaders::readCsv(bytes);
    QCOMPARE(r.status, Status::Read);
    // Compared before the count, since the line numbers say which memo went wrong.
    QCOMPARE(r.skippedLines, QVector<int>());
    QCOMPARE(r.skipped, 0);
    QCOMPARE(r.count, readings.size());
    QStringList read;
    for (const QJsonValue &v : r.readings)
        read.prepend(field(v.toObject(), "glucose_data") + QLatin1Char(' ') + field(v.toObject(), "memo"));
    QCOMPARE(read, readings);
}

void TestExchangeFormats::petNameWithComma_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");
    QTest::addColumn<int>("line"); // where the other pet begins
    QTest::addColumn<QStringList>("pets"); // both pets as the refusal names them; the file's alone when read
    QTest::addColumn<int>("readings");
    const auto file = [](const char *name) { return readAll(dataPath(QString::fromLatin1(name))); };
    // Name and birthday are alike, so the refusal adds the sex, the one thing that differs. The
    // name is shown whole, with its comma.
    const QStringList bothSexes { "Bori, Jr (Male)", "Bori, Jr (Female)" };
    // Its pet line below the readings, another sex: another pet.
    QTest::newRow("another sex below") << file("diary_comma_name_other_sex.csv") << Status::SeveralPets << 7
                                       << bothSexes << 0;
    QTest::newRow("another sex below, saved again by LibreOffice")
        << file("diary_comma_name_other_sex_libreoffice.csv") << Status::SeveralPets << 7 << bothSexes << 0;
    QTest::newRow("a second diary of another sex")
        << diary("\"Bori, Jr\",2026-12-17,Male", kBoriReadings) + diary("\"Bori, Jr\",2026-12-17,Female", kMimiReadings)
        << Status::SeveralPets << 8 << bothSexes << 0;
    QTest::newRow("another name below") << diary("\"Bori, Jr\",2026-12-17,Male", kBoriReadings)
            + "\"Bori, Sr\",2026-12-17,Male\n" + kMimiReadings
                                        << Status::SeveralPets << 7 << QStringList { "Bori, Jr", "Bori, Sr" } << 0;
    // The same pet's line again reads on.
    QTest::newRow("the same pet below") << file("diary_comma_name_same_pet.csv") << Status::Read << 0
                                        << QStringList { "Bori, Jr" } << 6;
    QTest::newRow("the same pet below, saved again by LibreOffice")
        << file("diary_comma_name_same_pet_libreoffice.csv") << Status::Read << 0 << QStringList { "Bori, Jr" } << 6;
}

// A diary's pet lines are split as its readings are: a name with a comma is
// one name, shown whole, and pet lines are compared whole, sex included.
void TestExchangeFormats::petNameWithComma()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);
    QFETCH(int, line);
    QFETCH(QStringList, pets);
    QFETCH(int, readings);
    const Result r = ImportReaders::readCsv(bytes);
    QCOMPARE(r.status, status);
    QCOMPARE(r.readings.size(), readings);
    // For a file that was read, the first entry of pets holds the name. Birthday and sex are
    // checked along with it, because a name split at its comma would push both one field on.
    if (status == Status::Read) {
        QCOMPARE(field(r.pet, "user_name"), pets.value(0));
        QCOMPARE(field(r.pet, "birthday"), QStringLiteral("2026-12-17"));
        QCOMPARE(field(r.pet, "sex"), QStringLiteral("Male"));
        QCOMPARE(r.skipped, 0);
        return;
    }
    QCOMPARE(r.line, line);
    QCOMPARE(r.pets, pets);
}

void TestExchangeFormats::diaryRefusalsSayWhatIsWrong_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");
    QTest::addColumn<int>("line");
    QTest::addColumn<ImportReaders::UnreadField>("unread");
    QTest::addColumn<QString>("unreadText");
    using ImportReaders::UnreadField;
    const auto file = [](const char *name) { return readAll(dataPath(QString::fromLatin1(name))); };
    const auto bori = [](const QByteArray &line) {
        return diary(kBori, "SN123,95,2024/05/01,08:30:00,N,0,first\n" + line + '\n' + kMimiReadings);
    };
    // A reading's line among the readings whose date or time cannot be read.
    QTest::newRow("a time of 25:00:00") << file("diary_time_unread.csv") << Status::UnreadLine << 6 << UnreadField::Time
                                        << "25:00:00";
    QTest::newRow("a time of 25:00:00, saved again by LibreOffice")
        << file("diary_time_unread_libreoffice.csv") << Status::UnreadLine << 6 << UnreadField::Time << "25:00:00";
    QTest::newRow("an empty date") << file("diary_date_empty.csv") << Status::UnreadLine << 6 << UnreadField::Date
                                   << "";
    QTest::newRow("an empty date, saved again by LibreOffice")
        << file("diary_date_empty_libreoffice.csv") << Status::UnreadLine << 6 << UnreadField::Date << "";
    QTest::newRow("a date that is none") << bori("SN123,110,2024/13/45,12:00:00,N,1,second") << Status::UnreadLine << 6
                                         << UnreadField::Date << "2024/13/45";
    // An empty field is told by the column it stands in. The unread text is empty then, so it is
    // unreadField that says what is wrong.
    QTest::newRow("an empty time") << bori("SN123,110,2024/05/01,,N,1,second") << Status::UnreadLine << 6
                                   << UnreadField::Time << "";
    // A note has neither.
    QTest::newRow("a note") << bori("fed at the vet's") << Status::UnreadLine << 6 << UnreadField::None << "";
    // The pet line in the Korean code page, as LibreOffice saves it so.
    QTest::newRow("its pet line in code page 949, saved by LibreOffice")
        << file("diary_cp949_libreoffice.csv") << Status::NotUtf8 << 2 << UnreadField::None << "";
    // 보리 in that code page.
    QTest::newRow("its pet line in code page 949")
        << diary("\"\xBA\xB8\xB8\xAE\",2020-01-02,M", kBoriReadings) << Status::NotUtf8 << 2 << UnreadField::None << "";
    QTest::newRow("saved again with \";\" between fields by LibreOffice")
        << file("diary_semicolons_libreoffice.csv") << Status::Semicolons << 0 << UnreadField::None << "";
    // The semicolons replace the commas everywhere, also the one inside Bori's quoted memo. No
    // heading is found by commas then, and the file must still be recognised as a diary with
    // another separator.
    QTest::newRow("saved with \";\" between fields")
        << diary(kBori, kBoriReadings).replace(',', ';') << Status::Semicolons << 0 << UnreadField::None << "";
    QTest::newRow("saved again with tabs between fields by LibreOffice")
        << file("diary_tabs_libreoffice.csv") << Status::Tabs << 0 << UnreadField::None << "";
    QTest::newRow("saved with tabs between fields")
        << diary(kBori, kBoriReadings).replace(',', '\t') << Status::Tabs << 0 << UnreadField::None << "";
}

// A diary refused says what is wrong: which field of a reading's line cannot
// be read, the code page of a pet line, the separator of a re-saved file.
// Nothing of it is taken.
void TestExchangeFormats::diaryRefusalsSayWhatIsWrong()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);
    QFETCH(int, line);
    QFETCH(ImportReaders::UnreadField, unread);
    QFETCH(QString, unreadText);
    const Result r = ImportReaders::readCsv(bytes);
    QCOMPARE(r.status, status);
    QCOMPARE(r.line, line);
    QVERIFY(r.readings.isEmpty());
    // The pet line was readable in most of these files and comes before the fault. It is not
    // handed on either.
    QVERIFY(r.pet.isEmpty());
    QCOMPARE(r.unreadField, unread);
    QCOMPARE(r.unreadText, unreadText);
}

void TestExchangeFormats::skippedLinesSayWhy_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("csv");
    QTest::addColumn<QString>("notice");
    const QByteArray good = "2024-05-01 08:30:05 ,120,120,N,,walk,,,,,,,,,,,,D,\n";
    const QByteArray today = "2024-05-01 08:30:05 ,120,120,N,,walk,,,,,,,,,,,,D,UTC+09:00,\n";
    // Two kinds of trouble share the sample: this line has no date at all, and the two after it
    // have a good date but fields that do not fit the headings. The mixed case at the end of the
    // table repeats them in a fixed pattern.
    const QByteArray unreadTime = "yesterday,98,98,N,,,,,,,,,,,,,,D,\n";
    const QByteArray comma = "2024-05-02 07:00:00 ,98,98,N,,ate, then slept,,,,,,,,,,,,D,\n";
    const QByteArray paired = "2024-05-02 07:00:00 ,98,98,N,,\",\",,,,,,,,,,,D,\n";
    const QByteArray rows = row({ "2024-05-01 08:30:05 ", "120", "120", "N", "", "walk" });
    // One entry gives the file once and the notice in two languages, and the loop below makes two
    // rows of it. The notices are compared word for word, so a change in a translation has to be
    // made here as well.
    const struct {
        const char *reason;
        QByteArray bytes;
        bool csv;
        const char *english;
        const char *korean;
    } reasons[] = {
        { "cut short", todayCsv(today + "2024-05-02 07:00:00 ,98,98\n"), true,
            "1 line was skipped. Line 5: cut short, it has fewer fields than the headings.",
            "1줄을 건너뛰었습니다. 5번째 줄: 줄이 잘려 필드가 머리글보다 적습니다." },
        { "a comma in a memo", diary(kBori, kBoriReadings + "SN123,120,2024/05/01,18:00:00,N,0,ate, then slept\n"),
            true,
            "1 line was skipped. Line 7: more fields than the headings, as a comma in a memo makes; put such a memo "
            "in quotes.",
            "1줄을 건너뛰었습니다. 7번째 줄: 필드가 머리글보다 많습니다. 메모에 쉼표가 있으면 메모를 따옴표로 "
            "묶으세요." },
        { "a quote pairing two fields", csvFile(good + paired), true,
            "1 line was skipped. Line 5: a quote in one field closes in another, so the fields may have moved; put a "
            "memo with a quote in quotes, its quotes doubled.",
            "1줄을 건너뛰었습니다. 5번째 줄: 한 필드의 따옴표가 다른 필드에서 닫혀 필드가 밀렸을 수 있습니다. "
            "따옴표가 든 메모는 따옴표로 묶고 안의 따옴표는 두 번 쓰세요." },
        { "a diary's date", diary(kBori, kBoriReadings + "SN123,120,2024/13/45,18:00:00,N,0,late\n"), true,
            "1 line was skipped. Line 7: the date cannot be read.",
            "1줄을 건너뛰었습니다. 7번째 줄: 날짜를 읽을 수 없습니다." },
        { "a diary's time", diary(kBori, kBoriReadings + "SN123,120,2024/05/01,25:00:00,N,0,late\n"), true,
            "1 line was skipped. Line 7: the time cannot be read.",
            "1줄을 건너뛰었습니다. 7번째 줄: 시간을 읽을 수 없습니다." },
        { "an export's time", csvFile(good + "2024-05-02,98,98,N,,,,,,,,,,,,,,D,\n"), true,
            "1 line was skipped. Line 5: the time cannot be read.",
            "1줄을 건너뛰었습니다. 5번째 줄: 시간을 읽을 수 없습니다." },
        { "a time of another form", csvFile(good + "06/12/26 20:05 ,98,98,N,,,,,,,,,,,,,,D,\n"), true,
            "1 line was skipped. Line 5: times not in the export's form yyyy-mm-dd hh:mm:ss cannot always be read "
            "for sure; format the time column so in the spreadsheet (Format Cells) and save the file again.",
            "1줄을 건너뛰었습니다. 5번째 줄: 내보낸 파일의 형식(yyyy-mm-dd hh:mm:ss)이 아닌 시간은 확실히 읽을 수 "
            "없을 때가 있습니다. 스프레드시트에서 시간 열의 셀 서식을 그렇게 지정한 뒤 파일을 다시 저장하세요." },
        { "an offset", todayCsv(today + "2024-05-02 07:00:00 ,98,98,N,,,,,,,,,,,,,,D,+09:00,\n"), true,
            "1 line was skipped. Line 5: the utc_offset cannot be read.",
            "1줄을 건너뛰었습니다. 5번째 줄: utc_offset을 읽을 수 없습니다." },
        { "no reading", csvFile(good + "fed at the vet's\n"), true,
            "1 line was skipped. Line 5: no date and time where a reading has them.",
            "1줄을 건너뛰었습니다. 5번째 줄: 측정값에 있어야 할 날짜와 시간이 없습니다." },
        { "too long", csvFile(good + "2024-05-02 08:30:05 ,120,120,N,," + QByteArray(3 << 20, 'x') + ",,\n"), true,
            "1 line was skipped. Line 5: longer than any reading's line.",
            "1줄을 건너뛰었습니다. 5번째 줄: 어떤 측정값 줄보다도 깁니다." },
        { "a row out of order",
            workbook(xlsHeadRows() + QByteArray(rows).replace("<Row>", "<Row ss:Index=\"5\">")
                + QByteArray(rows).replace("<Row>", "<Row ss:Index=\"4\">")),
            false, "1 line was skipped. Line 4: its row number does not come after the row above.",
            "1줄을 건너뛰었습니다. 4번째 줄: 행 번호가 위 행보다 뒤에 오지 않습니다." },
        // By reason, each where its first line stands, a few lines of each.
        { "several reasons", csvFile(good + unreadTime.repeated(5) + comma + comma + paired + unreadTime), true,
            "9 lines were skipped. Lines 5, 6, 7 and 3 more: the time cannot be read. Lines 10 and 11: more fields "
            "than the headings, as a comma in a memo makes; put such a memo in quotes. Line 12: a quote in one field "
            "closes in another, so the fields may have moved; put a memo with a quote in quotes, its quotes doubled.",
            "9줄을 건너뛰었습니다. 5, 6, 7번째 줄 외 3줄: 시간을 읽을 수 없습니다. 10, 11번째 줄: 필드가 머리글보다 "
            "많습니다. 메모에 쉼표가 있으면 메모를 따옴표로 묶으세요. 12번째 줄: 한 필드의 따옴표가 다른 필드에서 "
            "닫혀 필드가 밀렸을 수 있습니다. 따옴표가 든 메모는 따옴표로 묶고 안의 따옴표는 두 번 쓰세요." },
    };
    for (const auto &r : reasons) {
        QTest::addRow("%s, English", r.reason) << "en_US" << r.bytes << r.csv << QString::fromUtf8(r.english);
        QTest::addRow("%s, Korean", r.reason) << "ko_KR" << r.bytes << r.csv << QString::fromUtf8(r.korean);
    }
}

// Every skipped line says why, by reason with the lines of each, in both
// languages: what the user needs to mend the file.
void TestExchangeFormats::skippedLinesSayWhy()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, csv);
    QFETCH(QString, notice);
    // The notice is looked up in the table installed at the time, so the translator goes in before
    // the notice is made. It is built into the program as a resource; a table that cannot be
    // loaded fails here, not as a text in the wrong language.
    QTranslator table;
    QVERIFY(table.load(QStringLiteral(":/linguist_%1.qm").arg(language)));
    QCoreApplication::installTranslator(&table);
    // Takes the translator out again also when a check fails and the function returns early. The
    // guard is declared after the table and so runs before the table is destroyed.
    const auto removed = qScopeGuard([&table] { QCoreApplication::removeTranslator(&table); });
    const Result r = csv ? ImportReaders::readCsv(bytes) : ImportReaders::readXls(bytes);
    QCOMPARE(r.status, Status::Read);
    // Each sample has a good reading beside the bad lines. With nothing read, the case would be
    // about a file that brings nothing, not about a notice on skipped lines.
    QVERIFY(r.count > 0);
    QCOMPARE(DataLoadView::skippedNotice(r), notice);
}

void TestExchangeFormats::spoolBatches()
{
    ImportSpool spool;
    QVERIFY(spool.open());
    // 2500 readings numbered in file order, with line numbers from 4 on as in an export. finish()
    // has to come before the spool is read from.
    for (int i = 0; i < 2500; ++i)
        QVERIFY(spool.take(
            QJsonDocument(QJsonObject { { "glucose_data", QString::number(i) } }).toJson(QJsonDocument::Compact),
            4 + i));
    QVERIFY(spool.finish());
    QCOMPARE(spool.count(), 2500);
    // The list runs from the file's last reading to its first.
    QCOMPARE(field(spool.reading(0), "glucose_data"), QStringLiteral("2499"));
    QCOMPARE(field(spool.reading(2499), "glucose_data"), QStringLiteral("0"));
    int next = 0;
    QList<QJsonArray> batches;
    // nextBatch() moves `next` on by what it took and gives a batch of no readings when the spool
    // is used up, which ends the loop. With its usual bound the 2500 readings make batches of
    // 1000, 1000 and 500.
    for (ImportUpload::Batch b; (b = ImportUpload::nextBatch(spool, next, QStringLiteral("12"))).readings > 0;) {
        QJsonParseError error;
        const QJsonObject request = QJsonDocument::fromJson(b.request, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(request.value("ver").toString(), QStringLiteral("1.0"));
        QCOMPARE(request.value("cmd").toString(), QStringLiteral("uploadData"));
        batches << request.value("data").toArray();
        QCOMPARE(batches.last().size(), b.readings);
    }
    QCOMPARE(batches.size(), 3);
    QCOMPARE(batches.at(0).size(), 1000);
    QCOMPARE(batches.at(2).size(), 500);
    // The first reading of the first batch is the file's last, so the oldest readings of an export
    // go up first. The pet's number is not in the spool: it is added to each reading when the
    // request is made.
    QCOMPARE(batches.at(0).first().toObject().value("glucose_data").toString(), QStringLiteral("2499"));
    QCOMPARE(batches.at(2).last().toObject().value("pet_idx").toString(), QStringLiteral("12"));
    QCOMPARE(batches.at(2).last().toObject().value("glucose_data").toString(), QStringLiteral("0"));

    // A byte bound cuts earlier, but never leaves a reading out.
    ImportSpool big;
    QVERIFY(big.open());
    // This reading alone is larger than the bound of 1000 bytes used below. It is put in first and
    // therefore sent last, after the small one.
    big.take(QJsonDocument(QJsonObject { { "memo", QString(4000, 'x') } }).toJson(QJsonDocument::Compact), 4);
    big.take("{}", 5);
    QVERIFY(big.finish());
    next = 0;
    // The small reading goes alone, because the big one no longer fits beside it. The next call
    // has nothing but the big one in front of it and sends it in spite of the bound; holding it
    // back would leave the loop standing still.
    QCOMPARE(ImportUpload::nextBatch(big, next, QStringLiteral("1"), 1000, 1000).readings, 1);
    const ImportUpload::Batch last = ImportUpload::nextBatch(big, next, QStringLiteral("1"), 1000, 1000);
    QCOMPARE(last.readings, 1);
    QCOMPARE(QJsonDocument::fromJson(last.request).object().value("data").toArray().at(0).toObject(),
        (QJsonObject { { "pet_idx", "1" }, { "memo", QString(4000, 'x') } }));
    QCOMPARE(next, 2);
    QCOMPARE(ImportUpload::nextBatch(big, next, QStringLiteral("1"), 1000, 1000).readings, 0);
}

void TestExchangeFormats::batchesKeepClockTimes_data()
{
    QTest::addColumn<int>("readings");
    QTest::addColumn<int>("runStart"); // readings of one clock time, in the order sent
    QTest::addColumn<int>("runLength");
    // The sizes follow from where a run of equal times lies against the bound of ten. A batch is
    // cut before such a run if it can be, and goes on past the bound if the run began with the
    // batch.
    QTest::addColumn<QVector<int>>("batches"); // their sizes, ten readings a batch
    // Readings 9 and 10 share their time, and a cut after ten would fall between them. So the
    // first batch stops at nine, the second takes readings 9 to 18, and the last one is left over.
    QTest::newRow("a pair across the bound") << 20 << 9 << 2 << QVector<int> { 9, 10, 1 };
    QTest::newRow("a run that ends the batch early") << 20 << 5 << 10 << QVector<int> { 5, 10, 5 };
    // The run begins with the batch, so there is nothing before it to cut at. The batch takes all
    // thirteen and stops there instead of filling up with others.
    QTest::newRow("a run that fills the batch runs on") << 20 << 0 << 13 << QVector<int> { 13, 7 };
    QTest::newRow("a run from inside to the end") << 30 << 10 << 20 << QVector<int> { 10, 20 };
    // Twenty is the most a batch takes for the sake of a run, twice the bound. The run of 25 is
    // parted there: 20 go first, then its last five together with the five readings after it.
    QTest::newRow("a run beyond twice the bound is parted") << 30 << 0 << 25 << QVector<int> { 20, 10 };
}

// The agent keeps both readings of a repeated hour only when they come in
// one request: a batch never parts readings of one clock time, within a bound.
void TestExchangeFormats::batchesKeepClockTimes()
{
    QFETCH(int, readings);
    QFETCH(int, runStart);
    QFETCH(int, runLength);
    QFETCH(QVector<int>, batches);
    ImportSpool spool;
    QVERIFY(spool.open());
    // The spool hands readings on in the reverse of the file's order.
    for (int i = readings - 1; i >= 0; --i) {
        // Readings inside the run share the minute of its first one; the others have the minute of
        // their own number. The times go up with i, so outside the run no two neighbours are
        // alike.
        const int minute = i >= runStart && i < runStart + runLength ? runStart : i;
        const QString time = QDateTime(QDate(2024, 10, 27), QTime(0, 0)).addSecs(60 * minute).toString(Qt::ISODate);
        // The readings are put in from the last to the first, since the spool turns the order
        // round, so that number 0 is sent first and the positions in the table are those of the
        // sending order.
        QVERIFY(spool.take(QJsonDocument(QJsonObject { { "time", time + "+01:00" } }).toJson(QJsonDocument::Compact),
            4 + readings - 1 - i));
    }
    QVERIFY(spool.finish());
    QVector<int> sizes;
    int next = 0;
    for (ImportUpload::Batch b; (b = ImportUpload::nextBatch(spool, next, QStringLiteral("1"), 10)).readings > 0;) {
        QCOMPARE(QJsonDocument::fromJson(b.request).object().value("data").toArray().size(), b.readings);
        sizes << b.readings;
    }
    QCOMPARE(next, readings);
    QCOMPARE(sizes, batches);
}

void TestExchangeFormats::uploadCounts_data()
{
    // The reply is given as the agent's text. Its numbers come as strings, and a key may be
    // missing, which counts as zero.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("present");
    QTest::addColumn<int>("refused");
    QTest::addColumn<bool>("clean");
    QTest::newRow("all stored") << QByteArray(R"({"upload":{"added":"3","duplicates":"0","rejected":"0"}})") << 3 << 0
                                << 0 << true;
    QTest::newRow("refused") << QByteArray(R"({"upload":{"added":"1","duplicates":"1","refused":"1"}})") << 1 << 1 << 1
                             << false;
    // The reply is an error and says nothing about the three readings sent. None is counted as
    // added or refused, but the result is not clean: nobody confirmed them.
    QTest::newRow("error without counts") << QByteArray(R"({"return":{"code":"re003"}})") << 0 << 0 << 0 << false;
    QTest::newRow("no reply") << QByteArray() << 0 << 0 << 0 << false;
}

void TestExchangeFormats::uploadCounts()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, added);
    QFETCH(int, present);
    QFETCH(int, refused);
    QFETCH(bool, clean);
    ImportUpload::Counts counts;
    const QJsonObject object = QJsonDocument::fromJson(reply).object();
    // A null pointer stands for a request that got no reply. The three readings are counted as
    // sent in each case, which is how the difference between sent and accounted for becomes
    // visible.
    ImportUpload::addReply(counts, reply.isEmpty() ? nullptr : &object, 3);
    QCOMPARE(counts.sent, 3);
    QCOMPARE(counts.added, added);
    QCOMPARE(counts.present, present);
    QCOMPARE(counts.refused, refused);
    QCOMPARE(counts.clean(), clean);
}

void TestExchangeFormats::refusalsNamedByLine_data()
{
    // Each reply comes with the file's lines of the readings in its request, in the order they
    // were sent. The agent knows a reading by its position alone, so this list is what leads back
    // to the file.
    QTest::addColumn<QList<QByteArray>>("replies"); // one per batch, in the order sent
    QTest::addColumn<QList<QVector<int>>>("lines"); // the file's line of each reading of each batch
    QTest::addColumn<int>("refused");
    QTest::addColumn<QStringList>("named"); // "line reason", in file order
    QTest::newRow("none refused") << QList<QByteArray> { R"({"upload":{"added":"2","rejected":"0"}})" }
                                  << QList<QVector<int>> { { 5, 4 } } << 0 << QStringList();
    QTest::newRow("by position in the request")
        << QList<QByteArray> { R"({"upload":{"added":"1","rejected":"2","rejections":{"0":"value","2":"form"}}})" }
        << QList<QVector<int>> { { 9, 7, 4 } } << 2 << QStringList { "4 form", "9 value" };
    // An export lists the newest reading first; the oldest goes up first.
    QTest::newRow("the first lines of the file, over batches")
        << QList<QByteArray> { R"({"upload":{"rejected":"3","rejections":{"0":"value","1":"value","2":"time"}}})",
               R"({"upload":{"rejected":"4","rejections":{"0":"form","1":"unit","2":"value","3":"pet"}}})" }
        << QList<QVector<int>> { { 12, 11, 10 }, { 9, 8, 5, 4 } } << 7
        << QStringList { "4 pet", "5 value", "8 unit", "9 form", "10 time" };
    QTest::newRow("positions outside the request or not numbers") << QList<QByteArray> {
        R"({"upload":{"rejected":"3","rejections":{"5":"value","x":"form","-1":"unit","1":"pet"}}})"
    } << QList<QVector<int>> { { 6, 5 } } << 3 << QStringList { "5 pet" };
    QTest::newRow("an agent that names none") << QList<QByteArray> { R"({"upload":{"rejected":"2"}})" }
                                              << QList<QVector<int>> { { 6, 5 } } << 2 << QStringList();
}

// The readings the agent refused are named by the file's lines they came from,
// the first few of the whole file whatever batch they were sent in.
void TestExchangeFormats::refusalsNamedByLine()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QList<QVector<int>>, lines);
    QFETCH(int, refused);
    QFETCH(QStringList, named);
    ImportUpload::Counts counts;
    // One Counts object goes through all the replies, as in a real upload. Both the number and the
    // list have to grow from batch to batch.
    for (int i = 0; i < replies.size(); ++i) {
        const QJsonObject reply = QJsonDocument::fromJson(replies.at(i)).object();
        ImportUpload::addReply(counts, &reply, lines.at(i).size(), lines.at(i));
    }
    QCOMPARE(counts.refused, refused);
    QStringList got;
    for (const ImportUpload::Refusal &r : counts.refusals)
        got << QStringLiteral("%1 %2").arg(r.line).arg(r.reason);
    QCOMPARE(got, named);
}

void TestExchangeFormats::importTextsInBothLanguages_data()
{
    QTest::addColumn<QString>("className");
    QTest::newRow("import dialog") << "DataLoadView";
    QTest::newRow("import result view") << "dataimportcompleteview";
}

// Every message of the import has its English and Korean text.
void TestExchangeFormats::importTextsInBothLanguages()
{
    QFETCH(QString, className);
    using namespace TranslationTables;
    // The tables are read from the source files of the translations, not from the compiled ones,
    // so a text still missing is found before a translation is built into the program.
    const Table english = readTable(TestPaths::source("translations/exchange_en_US.ts"));
    const Table korean = readTable(TestPaths::source("translations/exchange_ko_KR.ts"));
    const QSet<QString> keys = usedKeys(QStringLiteral("exchange"), className);
    // If no key were found, for instance after a class was renamed, the loop would have nothing to
    // check and the test would pass without having looked at a text.
    QVERIFY(!keys.isEmpty());
    for (const QString &key : keys) {
        QVERIFY2(!english.value(className).value(key).isEmpty(), qPrintable("no English text for " + key));
        QVERIFY2(!korean.value(className).value(key).isEmpty(), qPrintable("no Korean text for " + key));
    }
}

// Runs the slots under a QCoreApplication, without a display. The include below has to follow the
// class, because a class with Q_OBJECT that is defined in a source file needs the generated code
// compiled into that same file.
QTEST_GUILESS_MAIN(TestExchangeFormats)
#include "tst_exchange_formats.moc"
