// The export files and the import readers as plain code: golden files, the
// quoting and date rules, and tables of malformed input.
#include "TestPaths.h"
#include "exchange/ExportFormat.h"
#include "exchange/ImportReaders.h"
#include "exchange/ImportUpload.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

using ImportReaders::Result;

namespace {

QJsonObject loadJson(const QString &name)
{
    QFile file(TestPaths::source(QStringLiteral("tests/exchange/data/") + name));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString field(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// An export file of the given reading lines under the usual heading lines.
QByteArray csvFile(const QByteArray &readingLines, const QByteArray &lineEnd = "\n")
{
    QByteArray out = "\xEF\xBB\xBFname,species,birthday,sex," + lineEnd + "Coco,Dog,2019-03-04,Male" + lineEnd
        + "time,org_glucose value(mg/dL),glucose value(mg/dL),manual,cs,memo,exercise,meal,insulin_type,"
          "insulin_amount,flag_hilo,flag_fasting,flag_nomark,flag_ketone,flag_ext,cloud,flag_meal,breed,"
        + lineEnd;
    return out + readingLines;
}

QByteArray workbook(const QByteArray &rows, const QByteArray &prolog = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + prolog
        + "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
          "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"sheet1\"><Table>"
          "<Column ss:Index=\"2\"/>"
        + rows + "</Table></Worksheet></Workbook>";
}

QByteArray row(const QList<QByteArray> &cells)
{
    QByteArray out = "<Row>";
    for (const QByteArray &c : cells)
        out += "<Cell><Data ss:Type=\"String\">" + c + "</Data></Cell>";
    return out + "</Row>";
}

QByteArray xlsHeadRows()
{
    return row({ "name", "", "species", "birthday", "sex" }) + row({ "Coco", "", "Dog", "2019-03-04", "Male" })
        + row({ "time", "org_glucose value(mg/dL)", "glucose value(mg/dL)", "manual", "cs", "memo" });
}

} // namespace

Q_DECLARE_METATYPE(Result::Status)

class TestExchangeFormats : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void goldenFiles_data();
    void goldenFiles();
    void goldenReadBack_data();
    void goldenReadBack();
    void csvQuoting_data();
    void csvQuoting();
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
    void malformedCsv_data();
    void malformedCsv();
    void malformedXls_data();
    void malformedXls();
    void csvReadingColumns();
    void crLineEndsKeepLastReading();
    void diaryLayout();
    void diaryQuotedLine_data();
    void diaryQuotedLine();
    void uploadBatches();
    void uploadCounts_data();
    void uploadCounts();

private:
    QJsonObject m_reply;
    ExportFormat::PetLine m_pet;
    QTemporaryDir m_dir;
};

void TestExchangeFormats::initTestCase()
{
    QCOMPARE(QDateTime(QDate(2024, 5, 1), QTime(0, 0)).offsetFromUtc(), 9 * 3600);
    m_reply = loadJson(QStringLiteral("golden_reply.json"));
    QCOMPARE(ExportFormat::readingCount(m_reply), 6);
    m_pet = ExportFormat::petLine(loadJson(QStringLiteral("golden_pet.json")), QStringLiteral("Female(N.)"));
    QVERIFY(m_dir.isValid());
}

void TestExchangeFormats::goldenFiles_data()
{
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QString>("unit");
    QTest::newRow("csv mg/dL") << "golden_mgdl.csv"
                               << "mg/dL";
    QTest::newRow("csv mmol/L") << "golden_mmol.csv"
                                << "mmol/L";
    QTest::newRow("xls mg/dL") << "golden_mgdl.xls"
                               << "mg/dL";
}

void TestExchangeFormats::goldenFiles()
{
    QFETCH(QString, golden);
    QFETCH(QString, unit);
    const QString path = m_dir.filePath(golden);
    const SettingsSnapshot settings(unit, QStringLiteral("yyyy-MM-dd"), QStringLiteral("AP h:mm"));
    const auto status = golden.endsWith(QLatin1String(".csv")) ? ExportFormat::writeCsv(path, m_reply, m_pet, settings)
                                                               : ExportFormat::writeXls(path, m_reply, m_pet, settings);
    QCOMPARE(int(status), int(ExportFormat::WriteStatus::Written));
    const QString expectedPath = TestPaths::source(QStringLiteral("tests/exchange/data/") + golden);
    if (qEnvironmentVariableIsSet("KANORO_WRITE_GOLDEN")) {
        QFile::remove(expectedPath);
        QVERIFY(QFile::copy(path, expectedPath));
    }
    const QByteArray actual = readAll(path);
    const QByteArray expected = readAll(expectedPath);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(actual, expected);
}

void TestExchangeFormats::goldenReadBack_data()
{
    QTest::addColumn<QString>("golden");
    QTest::newRow("csv") << "golden_mgdl.csv";
    QTest::newRow("xls") << "golden_mgdl.xls";
}

// Every value the writer put down comes back from the reader.
void TestExchangeFormats::goldenReadBack()
{
    QFETCH(QString, golden);
    const QByteArray bytes = readAll(TestPaths::source(QStringLiteral("tests/exchange/data/") + golden));
    const bool xls = golden.endsWith(QLatin1String(".xls"));
    const Result r = xls ? ImportReaders::readXls(bytes) : ImportReaders::readCsv(bytes);
    QCOMPARE(r.status, Result::Read);
    QCOMPARE(r.skipped, 0);
    QCOMPARE(field(r.pet, "user_name"), QStringLiteral("Coco, Jr."));
    QCOMPARE(field(r.pet, "species"), QStringLiteral("Dog"));
    QCOMPARE(field(r.pet, "sex"), QStringLiteral("Female(N.)"));
    QCOMPARE(r.readings.size(), 6);
    // Oldest first: the reverse of the reply's order.
    for (int i = 0; i < 6; ++i) {
        const QJsonObject sent = ExportFormat::readingAt(m_reply, 5 - i);
        const QJsonObject back = r.readings.at(i).toObject();
        QCOMPARE(field(back, "glucose_data"), field(sent, "glucose_data"));
        QString memo = field(sent, "memo");
        memo.remove(QChar(1)); // not an XML character; the comma-separated file keeps it
        if (!xls)
            memo = field(sent, "memo");
        if (xls && memo.isEmpty())
            QVERIFY(!back.contains(QLatin1String("memo")));
        else
            QCOMPARE(field(back, "memo"), memo);
        QCOMPARE(field(back, "flag_hilo"), field(sent, "flag_hilo"));
        QCOMPARE(field(back, "flag_ketone"), field(sent, "flag_ketone"));
        QCOMPARE(field(back, "flag_meal"), field(sent, "flag_meal"));
        QCOMPARE(field(back, "cloud"), field(sent, "cloud"));
        QString insulin = field(sent, "insulin_type");
        insulin.replace(QLatin1Char('/'), QLatin1Char('|'));
        QCOMPARE(field(back, "insulin_type"), insulin);
        // The clock time as written; an offset other than the local one is
        // read back as that clock time here.
        const QDateTime written = QDateTime::fromString(field(sent, "time"), Qt::ISODate);
        const QDateTime read = QDateTime::fromMSecsSinceEpoch(field(back, "dDate").toLongLong());
        if (written.isValid()) {
            QCOMPARE(read.date(), written.date());
            QCOMPARE(read.time(), written.time());
        } else {
            QCOMPARE(read.toMSecsSinceEpoch(), field(sent, "dDate").toLongLong());
        }
        QCOMPARE(field(back, "time"), Settings::msecsToIsoDateTimeString(field(back, "dDate")));
    }
}

void TestExchangeFormats::csvQuoting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "walk"
                           << "walk";
    QTest::newRow("inner quotes stay raw") << "said \"hi\""
                                           << "said \"hi\"";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    QTest::newRow("line feed") << "a\nb"
                               << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb"
                                     << "\"a\rb\"";
    QTest::newRow("leading quote") << "\"x\" y"
                                   << "\"\"\"x\"\" y\"";
    QTest::newRow("empty") << ""
                           << "";
}

void TestExchangeFormats::csvQuoting()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(ExportFormat::csvField(value), written);
    // And it reads back as one field between two others.
    const QList<QStringList> records = ImportReaders::splitCsvRecords(QStringLiteral("x,") + written + ",z,\n");
    QCOMPARE(records.first(), (QStringList { "x", value, "z", "" }));
}

void TestExchangeFormats::csvRecords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::newRow("older raw quotes read as before") << "a,\"hi\",b\n"
                                                     << QList<QStringList> { { "a", "\"hi\"", "b" }, { "" } };
    QTest::newRow("unclosed quote is raw") << "\"open,b\nc" << QList<QStringList> { { "\"open", "b" }, { "c" } };
    QTest::newRow("quote closed by other text is raw") << "\"a,b\"x,c" << QList<QStringList> { { "\"a", "b\"x", "c" } };
    QTest::newRow("CR LF") << "a,b\r\nc\r\n" << QList<QStringList> { { "a", "b" }, { "c" }, { "" } };
    QTest::newRow("CR only") << "a\rb" << QList<QStringList> { { "a" }, { "b" } };
    QTest::newRow("empty") << "" << QList<QStringList> { { "" } };
    QTest::newRow("quoted line break") << "\"1\n2\",x" << QList<QStringList> { { "1\n2", "x" } };
}

void TestExchangeFormats::csvRecords()
{
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, records);
    QCOMPARE(ImportReaders::splitCsvRecords(text), records);
}

void TestExchangeFormats::xmlText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("entities") << "fish & rice <2 cups>"
                              << "fish &amp; rice &lt;2 cups&gt;";
    QTest::newRow("control characters dropped")
        << QString("a") + QChar(1) + "b" + QChar(0x1f) + "c" + QChar(0xfffe) << "abc";
    QTest::newRow("tab and line feed kept") << "a\tb\nc"
                                            << "a\tb\nc";
    QTest::newRow("carriage return as reference") << "a\rb"
                                                  << "a&#13;b";
    QTest::newRow("lone surrogate dropped") << QString("x") + QChar(0xd800) + "y"
                                            << "xy";
    QTest::newRow("pair kept") << QString::fromUcs4(U"\U0001F436") << QString::fromUcs4(U"\U0001F436");
    QTest::newRow("quotes unchanged") << "\"'"
                                      << "\"'";
}

void TestExchangeFormats::xmlText()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(ExportFormat::xmlText(value), written);
}

void TestExchangeFormats::fileNames_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("pet");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/tmp/exports"
                           << "Coco"
                           << "/tmp/exports/Coco_20240501_083005_Glucose Report.csv";
    QTest::newRow("folder with separator") << "/tmp/exports/"
                                           << "Coco"
                                           << "/tmp/exports/Coco_20240501_083005_Glucose Report.csv";
    QTest::newRow("separators in name") << "/tmp/exports"
                                        << "../../etc/x"
                                        << "/tmp/exports/.._.._etc_x_20240501_083005_Glucose Report.csv";
    QTest::newRow("refused characters") << "/tmp/e"
                                        << "a:b*c?\"d<e>f|g\\h"
                                        << "/tmp/e/a_b_c__d_e_f_g_h_20240501_083005_Glucose Report.csv";
    QTest::newRow("trailing dot and blank") << "/tmp/e"
                                            << "Max. "
                                            << "/tmp/e/Max_20240501_083005_Glucose Report.csv";
    QTest::newRow("no name") << "/tmp/e"
                             << ""
                             << "/tmp/e/_20240501_083005_Glucose Report.csv";
}

void TestExchangeFormats::fileNames()
{
    QFETCH(QString, folder);
    QFETCH(QString, pet);
    QFETCH(QString, path);
    const QDateTime at(QDate(2024, 5, 1), QTime(8, 30, 5));
    QCOMPARE(
        ExportFormat::exportFilePath(folder, pet, at, QStringLiteral("Glucose Report"), QStringLiteral(".csv")), path);
}

void TestExchangeFormats::unwritableFolderWritesNothing()
{
    const SettingsSnapshot settings(QStringLiteral("mg/dL"), QString(), QString());
    const QString path = m_dir.filePath(QStringLiteral("missing/folder/x.csv"));
    QCOMPARE(int(ExportFormat::writeCsv(path, m_reply, m_pet, settings)), int(ExportFormat::WriteStatus::OpenFailed));
    QCOMPARE(int(ExportFormat::writeXls(path, m_reply, m_pet, settings)), int(ExportFormat::WriteStatus::OpenFailed));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(int(ExportFormat::writeCsv(m_dir.filePath("y.csv"), QJsonObject(), m_pet, settings)),
        int(ExportFormat::WriteStatus::NoReply));
    QVERIFY(!QFile::exists(m_dir.filePath("y.csv")));
}

void TestExchangeFormats::parseImportDate_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDateTime>("at");
    const QDateTime may1(QDate(2024, 5, 1), QTime(8, 30, 5));
    QTest::newRow("export text") << ""
                                 << "2024-05-01 08:30:05 " << true << may1;
    QTest::newRow("slashes") << "YYYY/MM/DD"
                             << "2024/05/01 08:30:05" << true << may1;
    QTest::newRow("no seconds") << ""
                                << "2024-05-01 08:30" << true << QDateTime(QDate(2024, 5, 1), QTime(8, 30));
    QTest::newRow("hour only") << ""
                               << "2024-05-01 08" << true << QDateTime(QDate(2024, 5, 1), QTime(8, 0));
    QTest::newRow("month name first") << "MMM/DD/YYYY"
                                      << "May-01-2024 08:30:05" << true << may1;
    QTest::newRow("month name middle") << "DD/MMM/YYYY"
                                       << "01/May/2024 08:30:05" << true << may1;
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
}

void TestExchangeFormats::parseImportDate()
{
    QFETCH(QString, order);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QDateTime, at);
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
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iso");
    QTest::newRow("summer time") << QByteArray("Europe/Berlin") << "2024-07-01 08:30:05"
                                 << "2024-07-01T08:30:05+02:00";
    QTest::newRow("winter time") << QByteArray("Europe/Berlin") << "2024-01-01 08:30:05"
                                 << "2024-01-01T08:30:05+01:00";
    QTest::newRow("west of UTC") << QByteArray("America/St_Johns") << "2024-01-01 23:59:59"
                                 << "2024-01-01T23:59:59-03:30";
    QTest::newRow("UTC") << QByteArray("UTC") << "2024-01-01 00:00:00"
                         << "2024-01-01T00:00:00Z";
    QTest::newRow("early year") << QByteArray("UTC") << "0999-01-01 00:00:00"
                                << "0999-01-01T00:00:00Z";
}

// The reading's "time" is what Settings writes for its moment, whatever the zone.
void TestExchangeFormats::importTimesInOtherZones()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    QFETCH(QString, iso);
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
    const Result r = ImportReaders::readCsv(csvFile(text.toUtf8() + " ,120,\n"));
    QString time, expected;
    if (r.readings.size() == 1) {
        time = field(r.readings.at(0).toObject(), "time");
        expected = Settings::msecsToIsoDateTimeString(field(r.readings.at(0).toObject(), "dDate"));
    }
    qputenv("TZ", saved);
    tzset();
    QCOMPARE(r.readings.size(), 1);
    QCOMPARE(time, expected);
    QCOMPARE(time, iso);
}

void TestExchangeFormats::malformedCsv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Result::Status>("status");
    QTest::addColumn<int>("readings");
    QTest::addColumn<int>("skipped");
    const QByteArray good = "2024-05-01 08:30:05 ,120,120,N,,walk,,,,,,,,,,,,D,\n";
    QTest::newRow("empty file") << QByteArray() << Result::Nothing << 0 << 0;
    QTest::newRow("three lines") << QByteArray("name,species,birthday,sex,\nCoco,Dog,x,Male\nh") << Result::Nothing << 0
                                 << 0;
    QTest::newRow("semicolons") << QByteArray("name;species;birthday;sex;\nCoco;Dog;x;Male\nh\n" + good)
                                << Result::NotExport << 0 << 0;
    QTest::newRow("no comma in line 1") << QByteArray("hello\nworld\nthis\nis text\n") << Result::NotExport << 0 << 0;
    QTest::newRow("binary") << QByteArray("\x01\x02\x03\n\xff\xfe\n\n\n", 10) << Result::NotExport << 0 << 0;
    QTest::newRow("diary layout") << QByteArray("x\nCoco,2019,M\nx\ndevice_id,date\n1,2\n") << Result::DiaryLayout << 0
                                  << 0;
    QTest::newRow("well formed") << csvFile(good) << Result::Read << 1 << 0;
    QTest::newRow("missing BOM") << csvFile(good).mid(3) << Result::Read << 1 << 0;
    QTest::newRow("CR LF") << csvFile("2024-05-01 08:30:05 ,120,120,N,,walk,,,,,,,,,,,,D,\r\n", "\r\n") << Result::Read
                           << 1 << 0;
    QTest::newRow("header only") << csvFile("") << Result::Read << 0 << 0;
    QTest::newRow("bad dates skipped") << csvFile(good
        + "20240501 08:30,120,120,N,\n"
          "2024-05-01,120,120,N,\n"
          ",120,120,N,\n"
          "2024-13-01 08:30,120,\n"
          "garbage\n") << Result::Read << 1
                                       << 5;
    QTest::newRow("memo with commas and line breaks")
        << csvFile("2024-05-01 08:30:05 ,120,120,N,,\"a, b\nc\r\nd\",,,,,,,,,,,,D,\n" + good) << Result::Read << 2 << 0;
    QTest::newRow("older raw memo with comma shifts columns")
        << csvFile("2024-05-01 08:30:05 ,120,120,N,,a, b,,,,,,,,,,,D,\n") << Result::Read << 1 << 0;
    QTest::newRow("zero byte ends the text") << csvFile(good + QByteArray("\0", 1) + good) << Result::Read << 1 << 0;
}

void TestExchangeFormats::malformedCsv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Result::Status, status);
    QFETCH(int, readings);
    QFETCH(int, skipped);
    const Result r = ImportReaders::readCsv(bytes);
    QCOMPARE(r.status, status);
    QCOMPARE(r.readings.size(), readings);
    QCOMPARE(r.skipped, skipped);
    QCOMPARE(r.times.size(), readings);
    if (status != Result::Read)
        QVERIFY(r.pet.isEmpty());
    for (const QJsonValue &v : r.readings) {
        // Nothing dated by accident: no 1970 and no "now".
        const qint64 ms = field(v.toObject(), "dDate").toLongLong();
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(ms).date(), QDate(2024, 5, 1));
    }
}

void TestExchangeFormats::malformedXls_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Result::Status>("status");
    QTest::addColumn<int>("readings");
    QTest::addColumn<int>("skipped");
    const QByteArray good = row({ "2024-05-01 08:30:05 ", "120", "120", "N", "", "Lunchtime" });
    QTest::newRow("well formed") << workbook(xlsHeadRows() + good) << Result::Read << 1 << 0;
    QTest::newRow("several lines") << workbook(xlsHeadRows() + "\n  " + good + "\n") << Result::Read << 1 << 0;
    QTest::newRow("empty file") << QByteArray() << Result::NotWorkbook << 0 << 0;
    QTest::newRow("comma-separated text") << csvFile("2024-05-01 08:30:05 ,120,\n") << Result::NotWorkbook << 0 << 0;
    QTest::newRow("truncated") << workbook(xlsHeadRows() + good).left(400) << Result::NotWorkbook << 0 << 0;
    QTest::newRow("no worksheet") << QByteArray("<?xml version=\"1.0\"?><Workbook><Styles/></Workbook>")
                                  << Result::NotExport << 0 << 0;
    QTest::newRow("no table") << QByteArray("<Workbook><Worksheet><Names/></Worksheet></Workbook>") << Result::NotExport
                              << 0 << 0;
    QTest::newRow("wrong heading") << workbook(
        row({ "name", "", "breed", "birthday", "sex" }) + row({ "Coco" }) + row({ "time" }) + good)
                                   << Result::NotExport << 0 << 0;
    QTest::newRow("entity bomb") << workbook(xlsHeadRows() + row({ "2024-05-01 08:30", "1", "", "", "", "&e9;" }),
        "<!DOCTYPE Workbook [<!ENTITY e0 \"lol\"><!ENTITY e1 \"&e0;&e0;&e0;&e0;&e0;&e0;&e0;&e0;&e0;&e0;\">"
        "<!ENTITY e2 \"&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;\"><!ENTITY e3 \"&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;\">"
        "<!ENTITY e4 \"&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;\"><!ENTITY e5 \"&e4;&e4;&e4;&e4;&e4;&e4;&e4;&e4;\">"
        "<!ENTITY e6 \"&e5;&e5;&e5;&e5;&e5;&e5;&e5;&e5;\"><!ENTITY e7 \"&e6;&e6;&e6;&e6;&e6;&e6;&e6;&e6;\">"
        "<!ENTITY e8 \"&e7;&e7;&e7;&e7;&e7;&e7;&e7;&e7;\"><!ENTITY e9 \"&e8;&e8;&e8;&e8;&e8;&e8;&e8;&e8;\">]>")
                                 << Result::NotWorkbook << 0 << 0;
    QTest::newRow("external entity") << workbook(xlsHeadRows() + row({ "2024-05-01 08:30", "1", "", "", "", "&x;" }),
        "<!DOCTYPE Workbook [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>")
                                     << Result::NotWorkbook << 0 << 0;
    QTest::newRow("undeclared entity") << workbook(xlsHeadRows() + row({ "2024-05-01 08:30", "1", "&x;" }))
                                       << Result::NotWorkbook << 0 << 0;
    QTest::newRow("bad and missing dates skipped")
        << workbook(xlsHeadRows() + good + row({ "", "120" }) + row({ "yesterday", "120" }) + "<Other/>")
        << Result::Read << 1 << 2;
    QTest::newRow("two column elements: heading row read as a reading")
        << workbook("<Column/>" + xlsHeadRows() + good) << Result::Read << 1 << 1;
}

void TestExchangeFormats::malformedXls()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Result::Status, status);
    QFETCH(int, readings);
    QFETCH(int, skipped);
    const Result r = ImportReaders::readXls(bytes);
    QCOMPARE(r.status, status);
    QCOMPARE(r.readings.size(), readings);
    QCOMPARE(r.skipped, skipped);
    if (status != Result::Read) {
        QVERIFY(r.pet.isEmpty());
        return;
    }
    for (const QJsonValue &v : r.readings)
        QVERIFY(!field(v.toObject(), "memo").contains(QLatin1String("/bin/")));
}

void TestExchangeFormats::csvReadingColumns()
{
    const Result r = ImportReaders::readCsv(
        csvFile("2024-05-01 08:30:05 ,120,6.7,N,Y,memo,1,2,Rapid/Long,2/4,hi,fs,nm,kt,e,kqx,af,D,extra\n"
                "2024-05-01 09:00:00 ,90,5.0,N,0,,,,,\n"));
    QCOMPARE(r.status, Result::Read);
    QCOMPARE(r.readings.size(), 2);
    const QJsonObject full = r.readings.at(1).toObject();
    QCOMPARE(field(full, "glucose_data"), QStringLiteral("120"));
    QCOMPARE(field(full, "glucose_unit"), QStringLiteral("mmol/L")); // "kt" in the ketone column
    QCOMPARE(field(full, "flag_cs"), QStringLiteral("cs"));
    QCOMPARE(field(full, "insulin_type"), QStringLiteral("Rapid|Long"));
    QCOMPARE(field(full, "insulin_amount"), QStringLiteral("2|4"));
    QCOMPARE(field(full, "flag_meal"), QStringLiteral("af"));
    QVERIFY(!full.contains(QLatin1String("breed")));
    const QJsonObject brief = r.readings.at(0).toObject();
    QVERIFY(!brief.contains(QLatin1String("flag_cs")));
    QVERIFY(!brief.contains(QLatin1String("insulin_type")));
    QCOMPARE(field(brief, "memo"), QString());
    QCOMPARE(field(brief, "glucose_unit"), QStringLiteral("mg/dL"));
}

void TestExchangeFormats::crLineEndsKeepLastReading()
{
    QByteArray bytes = csvFile("2024-05-01 08:30:05 ,120,\r2024-05-01 09:30:05 ,130,", "\r");
    const Result r = ImportReaders::readCsv(bytes);
    QCOMPARE(r.readings.size(), 2);
    QCOMPARE(field(r.readings.at(0).toObject(), "glucose_data"), QStringLiteral("130"));
    QCOMPARE(field(r.pet, "user_name"), QStringLiteral("Coco"));
}

void TestExchangeFormats::diaryLayout()
{
    const QStringList lines { "Pelko Diary export", "\"Bella\",2020-01-02,F", "",
        "device_id,glucose(mg/dL),date,time,manual,cs,postmeal,nomark,Lo,Hi,fasting,ketone,insulin_type,memo",
        "SN123,95,2024/05/01,08:30:00,N,1,1,1,0,1,yes,Y,\"Rapid, Long\",first",
        "0,110,2024/05/01,09:00:00,N,0,0,0,1,0,1,1,,second", ",120,2024/05/02,10:00:00,Y,,,,,,,,,third",
        "Pelko Diary 2,80,2024/05/03,,N,,,,,,,,,no time", "" };
    const Result r = ImportReaders::readDiary(lines);
    QCOMPARE(r.status, Result::Read);
    QCOMPARE(field(r.pet, "user_name"), QStringLiteral("Bella"));
    QCOMPARE(field(r.pet, "used"), QStringLiteral("ok"));
    QVERIFY(!r.pet.contains(QLatin1String("species")));
    QCOMPARE(r.skipped, 1);
    QCOMPARE(r.readings.size(), 3);
    const QJsonObject first = r.readings.at(2).toObject();
    QCOMPARE(field(first, "sn"), QStringLiteral("SN123"));
    QCOMPARE(field(first, "manual"), QStringLiteral("SN123"));
    QCOMPARE(field(first, "glucose_data"), QStringLiteral("95"));
    QCOMPARE(field(first, "glucose_unit"), QStringLiteral("mg/dL"));
    QCOMPARE(field(first, "flag_cs"), QStringLiteral("cs"));
    QCOMPARE(field(first, "flag_meal"), QStringLiteral("af"));
    QCOMPARE(field(first, "flag_hilo"), QStringLiteral("Hi"));
    QVERIFY(!first.contains(QLatin1String("flag_fasting")));
    QVERIFY(!first.contains(QLatin1String("flag_ketone")));
    QCOMPARE(field(first, "insulin_type"), QStringLiteral("Rapid, Long"));
    QCOMPARE(field(first, "dDate").toLongLong(), QDateTime(QDate(2024, 5, 1), QTime(8, 30)).toMSecsSinceEpoch());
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

void TestExchangeFormats::diaryQuotedLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("quoted comma") << "a,\"b,c\",d" << QStringList { "a", "b,c", "d" };
    QTest::newRow("trailing comma") << "a," << QStringList { "a", "" };
    QTest::newRow("leading comma") << ",a" << QStringList { "", "a" };
    QTest::newRow("closing quote last") << "a,\"b\"" << QStringList { "a", "b", "" };
    QTest::newRow("empty") << "" << QStringList {};
}

void TestExchangeFormats::diaryQuotedLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(ImportReaders::splitQuotedLine(line), fields);
}

void TestExchangeFormats::uploadBatches()
{
    QJsonArray readings;
    for (int i = 0; i < 2500; ++i)
        readings.append(QJsonObject { { "glucose_data", QString::number(i) } });
    readings.insert(7, QJsonObject());
    const QList<QJsonArray> batches = ImportUpload::batches(readings, QStringLiteral("12"));
    QCOMPARE(batches.size(), 3);
    QCOMPARE(batches.at(0).size(), 1000);
    QCOMPARE(batches.at(2).size(), 500);
    QCOMPARE(batches.at(2).last().toObject().value("pet_idx").toString(), QStringLiteral("12"));
    QCOMPARE(batches.at(2).last().toObject().value("glucose_data").toString(), QStringLiteral("2499"));
    // A byte bound cuts earlier, but never leaves a reading out.
    const QJsonArray big { QJsonObject { { "memo", QString(4000, 'x') } }, QJsonObject { { "memo", "y" } } };
    const QList<QJsonArray> bySize = ImportUpload::batches(big, QStringLiteral("1"), 1000, 1000);
    QCOMPARE(bySize.size(), 2);
    QCOMPARE(ImportUpload::request(bySize.at(0)).value("cmd").toString(), QStringLiteral("uploadData"));
}

void TestExchangeFormats::uploadCounts_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("present");
    QTest::addColumn<int>("refused");
    QTest::addColumn<bool>("clean");
    QTest::newRow("all stored") << QByteArray(R"({"upload":{"added":"3","duplicates":"0","rejected":"0"}})") << 3 << 0
                                << 0 << true;
    QTest::newRow("refused") << QByteArray(R"({"upload":{"added":"1","duplicates":"1","refused":"1"}})") << 1 << 1 << 1
                             << false;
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
    ImportUpload::addReply(counts, reply.isEmpty() ? nullptr : &object, 3);
    QCOMPARE(counts.sent, 3);
    QCOMPARE(counts.added, added);
    QCOMPARE(counts.present, present);
    QCOMPARE(counts.refused, refused);
    QCOMPARE(counts.clean(), clean);
}

QTEST_GUILESS_MAIN(TestExchangeFormats)
#include "tst_exchange_formats.moc"
