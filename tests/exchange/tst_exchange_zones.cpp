// Importing a file through the dialog into the real agent, both running in
// the zone this test runs under (Santiago, Berlin and Seoul): readings
// recorded with their UTC offsets in another zone keep those instants, also
// both readings of an hour the clock repeated where they were recorded; a
// file without offsets stores each reading of the local zone's repeated hour
// at its own instant where the file's order tells it, in whichever order the
// file lists them, and names the readings whose instant it does not tell.
#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "BalloonLog.h"
#include "TempSettings.h"
#include "app/VetData.h"
#include "exchange/DataLoadView.h"
#include "exchange/DataMakerModel.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UiHIconTextButton.h"

#include <QTranslator>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// An export as it was written in Berlin, newest reading first: on 25 October
// 2026 Berlin shows 02:40 twice, at +02:00 and then at +01:00.
QByteArray berlinExport(const QList<QByteArray> &offsets)
{
    QByteArray bytes
        = "\xEF\xBB\xBFname,species,birthday,sex,\nFold,Dog,2019-03-04,Male\ntime,org_glucose value(mg/dL),"
          "glucose value(mg/dL),manual,cs,memo,exercise,meal,insulin_type,insulin_amount,flag_hilo,"
          "flag_fasting,flag_nomark,flag_ketone,flag_ext,cloud,flag_meal,breed,utc_offset,\n";
    for (const QByteArray &offset : offsets)
        bytes += "2026-10-25 02:40:00 ,150,150,SN77,,,,,,,,,,,,,,D,UTC" + offset + ",\n";
    return bytes;
}

// Of readings in Berlin and in Santiago, those of the zone the test runs in;
// none in a zone whose clock repeats no hour.
QStringList forLocalZone(const QStringList &berlin, const QStringList &santiago)
{
    const QByteArray zone = qgetenv("TZ");
    return zone == "Europe/Berlin" ? berlin : zone == "America/Santiago" ? santiago : QStringList();
}

// The readings of the repeated autumn hour of the zone the test runs in, and
// one on either side of it, oldest first: the instant each one means.
QStringList localAutumnNight()
{
    return forLocalZone({ "2026-10-25T01:50:00+02:00", "2026-10-25T02:10:00+02:00", "2026-10-25T02:40:00+02:00",
                            "2026-10-25T02:10:00+01:00", "2026-10-25T02:40:00+01:00", "2026-10-25T03:10:00+01:00" },
        { "2026-04-04T22:50:00-03:00", "2026-04-04T23:10:00-03:00", "2026-04-04T23:40:00-03:00",
            "2026-04-04T23:10:00-04:00", "2026-04-04T23:40:00-04:00", "2026-04-05T00:20:00-04:00" });
}

// The same, the readings of each pass at other minutes.
QStringList localAutumnMinutes()
{
    return forLocalZone({ "2026-10-25T01:50:00+02:00", "2026-10-25T02:10:00+02:00", "2026-10-25T02:50:00+02:00",
                            "2026-10-25T02:20:00+01:00", "2026-10-25T02:40:00+01:00", "2026-10-25T03:10:00+01:00" },
        { "2026-04-04T22:50:00-03:00", "2026-04-04T23:10:00-03:00", "2026-04-04T23:50:00-03:00",
            "2026-04-04T23:20:00-04:00", "2026-04-04T23:40:00-04:00", "2026-04-05T00:10:00-04:00" });
}

// An export with its utc_offset column taken out, as a spreadsheet user
// deletes it: the nineteenth field of every line from the headings on, or
// the nineteenth cell of every row that has one.
QByteArray withoutOffsets(const QByteArray &exported, bool workbook)
{
    if (!workbook) {
        QList<QByteArray> lines = exported.split('\n');
        for (int i = 2; i < lines.size(); ++i) {
            QList<QByteArray> fields = lines.at(i).split(',');
            if (fields.size() > 19)
                fields.removeAt(18);
            lines[i] = fields.join(',');
        }
        return lines.join('\n');
    }
    QByteArray out;
    int from = 0;
    for (int rowAt; (rowAt = exported.indexOf("<Row>", from)) >= 0;) {
        const int rowEnd = exported.indexOf("</Row>", rowAt);
        out += exported.mid(from, rowAt - from);
        QByteArray rowText = exported.mid(rowAt, rowEnd - rowAt);
        int cell = -1;
        for (int n = 0; n < 19 && (n == 0 || cell >= 0); ++n)
            cell = rowText.indexOf("<Cell>", cell + 1);
        if (cell >= 0)
            rowText.remove(cell, rowText.indexOf("</Cell>", cell) + 7 - cell);
        out += rowText;
        from = rowEnd;
    }
    return out + exported.mid(from);
}

// The reading lines of a comma-separated file (from the fourth on), or the
// reading rows of a workbook (from the fourth on), and the rest around them.
struct ReadingLines {
    QByteArray head;
    QList<QByteArray> readings;
    QByteArray tail;
};
ReadingLines readingLines(const QByteArray &file, bool workbook)
{
    ReadingLines parts;
    if (!workbook) {
        QList<QByteArray> lines = file.split('\n');
        for (int i = 0; i < 3; ++i)
            parts.head += lines.takeFirst() + '\n';
        if (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();
        for (const QByteArray &line : qAsConst(lines))
            parts.readings << line + '\n';
        return parts;
    }
    int at = 0;
    for (int n = 0; n < 3; ++n)
        at = file.indexOf("</Row>", at) + 6;
    parts.head = file.left(at);
    for (int next; (next = file.indexOf("</Row>", at)) >= 0; at = next + 6)
        parts.readings << file.mid(at, next + 6 - at);
    parts.tail = file.mid(at);
    return parts;
}

// A file of the layout without the offset column, of readings at the wall
// times of those instants, in that order, their values 101, 102...
QByteArray olderFile(const QStringList &instants, bool workbook)
{
    const QByteArray headings = "time,org_glucose value(mg/dL),glucose value(mg/dL),manual,cs,memo,exercise,meal,"
                                "insulin_type,insulin_amount,flag_hilo,flag_fasting,flag_nomark,flag_ketone,"
                                "flag_ext,cloud,flag_meal,breed";
    QList<QList<QByteArray>> rows;
    for (int i = 0; i < instants.size(); ++i) {
        const QByteArray value = QByteArray::number(101 + i);
        rows << QList<QByteArray> { instants.at(i).left(19).replace(QLatin1Char('T'), QLatin1Char(' ')).toUtf8(), value,
            value, "SN77" };
    }
    if (!workbook) {
        QByteArray bytes = "\xEF\xBB\xBFname,species,birthday,sex,\nFold,Dog,2019-03-04,Male\n" + headings + ",\n";
        for (const QList<QByteArray> &cells : qAsConst(rows))
            bytes += cells.join(',') + QByteArray(19 - cells.size(), ',') + '\n';
        return bytes;
    }
    // The workbook's pet row leaves its second cell empty.
    rows.prepend(headings.split(','));
    rows.prepend({ "Fold", "", "Dog", "2019-03-04", "Male" });
    rows.prepend({ "name", "", "species", "birthday", "sex" });
    QByteArray bytes
        = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Workbook "
          "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
          "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"sheet1\"><Table>";
    for (const QList<QByteArray> &cells : qAsConst(rows)) {
        bytes += "<Row>";
        for (const QByteArray &cell : cells)
            bytes += "<Cell><Data ss:Type=\"String\">" + cell + "</Data></Cell>";
        bytes += "</Row>";
    }
    return bytes + "</Table></Worksheet></Workbook>";
}

} // namespace

class TestExchangeZones : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void repeatedHourRecordedElsewhere_data();
    void repeatedHourRecordedElsewhere();
    void repeatedHourWithoutOffsets_data();
    void repeatedHourWithoutOffsets();
    void ownExportWithoutOffsets_data();
    void ownExportWithoutOffsets();
    void olderExportNamesTheHour_data();
    void olderExportNamesTheHour();

private:
    QString selectNewPet();
    QString importFile(const QString &name, const QByteArray &bytes, QString *skipped = nullptr);
    // The stored readings of the pet as "instant value", sorted.
    QStringList storedReadings(const QString &pet);

    AgentProcess m_agent;
    std::unique_ptr<TempSettings> m_settings;
    QTranslator m_translator;
    QTemporaryDir m_folder;
    QString m_owner;
};

void TestExchangeZones::initTestCase()
{
    QVERIFY2(!qgetenv("TZ").isEmpty(), "the test runs in a pinned time zone");
    QVERIFY(m_agent.start());
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_agent.url().toString()));
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);
    m_owner = seed::addOwner(m_agent, QStringLiteral("Eva"));
    VetData *vet = VetData::instance();
    vet->getOwnersList();
    QTRY_COMPARE(vet->ownerCount(), 1);
    vet->setCurrentOwnerIndex(0);
}

void TestExchangeZones::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_translator);
    qDeleteAll(UIBalloonAlertView::balloons());
}

void TestExchangeZones::repeatedHourRecordedElsewhere_data()
{
    QTest::addColumn<QList<QByteArray>>("files"); // imported one after the other
    QTest::addColumn<QStringList>("counts"); // "added, present" of each
    QTest::addColumn<QStringList>("stored"); // oldest first
    const QByteArray both = berlinExport({ "+01:00", "+02:00" });
    const QStringList pair { "2026-10-25T02:40:00+02:00", "2026-10-25T02:40:00+01:00" };
    QTest::newRow("both passes") << QList<QByteArray> { both } << QStringList { "2, 0" } << pair;
    QTest::newRow("both passes, then again")
        << QList<QByteArray> { both, both } << QStringList { "2, 0", "0, 2" } << pair;
    // The same meter's readings sent again as a zone's time of its own are the ones stored.
    QTest::newRow("both passes, then as another zone's time")
        << QList<QByteArray> { both, berlinExport({ "+05:30", "+05:30" }) } << QStringList { "2, 0", "0, 2" } << pair;
    QTest::newRow("one pass, then both") << QList<QByteArray> { berlinExport({ "+02:00" }), both }
                                         << QStringList { "1, 0", "1, 1" } << pair;
    QTest::newRow("one pass, then another zone's time")
        << QList<QByteArray> { berlinExport({ "+02:00" }), berlinExport({ "+05:30" }) }
        << QStringList { "1, 0", "0, 1" } << QStringList { pair.first() };
}

// A pet of the file's name, made current, so that its readings go up without a question.
QString TestExchangeZones::selectNewPet()
{
    VetData *vet = VetData::instance();
    const int pets = vet->petCount();
    const QString pet = seed::addPet(m_agent, m_owner, QStringLiteral("Fold"));
    vet->reloadPetsList();
    if (!QTest::qWaitFor([&] { return vet->petCount() == pets + 1; }, AgentProcess::appAnswerMs()))
        return QString();
    for (int row = 0; row < vet->petCount(); ++row) {
        if (vet->petsList().value(QStringLiteral("pet%1").arg(row)).toObject().value("pet_idx").toString() == pet)
            vet->setCurrentPetIndex(row);
    }
    return vet->currentPetIdx() == pet ? pet : QString();
}

// Imports the file through the dialog: "added, present", empty when it did
// not go up; skipped: what the dialog said of the lines it skipped.
QString TestExchangeZones::importFile(const QString &name, const QByteArray &bytes, QString *skipped)
{
    QFile file(m_folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    file.close();
    DataLoadView dialog;
    dialog.show();
    dialog.importFile(file.fileName());
    if (!QTest::qWaitFor([&] { return !dialog.isReading(); }, AgentProcess::appAnswerMs())
        || !dialog.uploadButton()->isEnabled())
        return QString();
    if (skipped)
        *skipped = dialog.skippedLines() > 0 ? lastBalloonText() : QString();
    QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    if (!QTest::qWaitFor([&] { return dialog.isUploaded(); }, AgentProcess::appAnswerMs()))
        return QString();
    return QStringLiteral("%1, %2").arg(dialog.uploadCounts().added).arg(dialog.uploadCounts().present);
}

// Two meter readings of one clock time and value with their own offsets in
// one file are two instants wherever the agent runs; sent again, with their
// offsets or another zone's, they are the readings already stored.
void TestExchangeZones::repeatedHourRecordedElsewhere()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(QStringList, counts);
    QFETCH(QStringList, stored);
    const QString pet = selectNewPet();
    QVERIFY(!pet.isEmpty());
    QStringList got;
    for (int i = 0; i < files.size(); ++i)
        got << importFile(QStringLiteral("berlin%1.csv").arg(i), files.at(i));
    QCOMPARE(got, counts);
    QCOMPARE(seed::column(m_agent.command(QStringLiteral("getLogbook1"), seed::allData(pet, "asc")), "time"), stored);
}

void TestExchangeZones::repeatedHourWithoutOffsets_data()
{
    QTest::addColumn<bool>("workbook");
    QTest::addColumn<bool>("newestFirst");
    QTest::newRow("csv, newest first") << false << true;
    QTest::newRow("csv, oldest first") << false << false;
    QTest::newRow("workbook, newest first") << true << true;
    QTest::newRow("workbook, oldest first") << true << false;
}

// Readings of the local zone's repeated hour in a file without offsets, two
// of them at each of two times, are stored each at the instant it means,
// whether the file lists them newest first, as the export does, or oldest
// first.
void TestExchangeZones::repeatedHourWithoutOffsets()
{
    QFETCH(bool, workbook);
    QFETCH(bool, newestFirst);
    const QStringList night = localAutumnNight();
    if (night.isEmpty())
        QSKIP("the clock of this zone repeats no hour");
    QStringList file = night;
    if (newestFirst)
        std::reverse(file.begin(), file.end());
    const QString pet = selectNewPet();
    QVERIFY(!pet.isEmpty());
    const QString name = workbook ? QStringLiteral("older.xls") : QStringLiteral("older.csv");
    QCOMPARE(importFile(name, olderFile(file, workbook)), QStringLiteral("%1, 0").arg(night.size()));
    // Each instant with the value it had in the file; the logbook lists
    // readings by their clock times, so both sides are sorted.
    QStringList expected;
    for (const QString &instant : night)
        expected << instant + QStringLiteral(" %1").arg(101 + file.indexOf(instant));
    expected.sort();
    QCOMPARE(storedReadings(pet), expected);
}

QStringList TestExchangeZones::storedReadings(const QString &pet)
{
    const QJsonObject reply = m_agent.command(QStringLiteral("getLogbook1"), seed::allData(pet, "asc"));
    const QStringList times = seed::column(reply, "time"), values = seed::column(reply, "glucose_data");
    QStringList stored;
    for (int i = 0; i < times.size(); ++i)
        stored << times.at(i) + QLatin1Char(' ') + values.value(i);
    stored.sort();
    return stored;
}

void TestExchangeZones::ownExportWithoutOffsets_data()
{
    QTest::addColumn<bool>("workbook");
    QTest::addColumn<QString>("lines"); // as exported, reversed, or pasted twice
    QTest::addColumn<QString>("counts"); // "added, present"
    for (const bool workbook : { false, true }) {
        const char *format = workbook ? "workbook" : "csv";
        QTest::addRow("%s, as exported", format) << workbook << "as exported"
                                                 << "6, 0";
        QTest::addRow("%s, reversed", format) << workbook << "reversed"
                                              << "6, 0";
        QTest::addRow("%s, pasted twice", format) << workbook << "pasted twice"
                                                  << "6, 6";
    }
}

// The program's own export of readings at other minutes in each pass of the
// local zone's repeated hour, its utc_offset column deleted in a spreadsheet:
// every reading is stored at its own instant, once, whether the lines stay as
// exported, are turned round or are pasted twice.
void TestExchangeZones::ownExportWithoutOffsets()
{
    QFETCH(bool, workbook);
    QFETCH(QString, lines);
    QFETCH(QString, counts);
    const QStringList night = localAutumnMinutes();
    if (night.isEmpty())
        QSKIP("the clock of this zone repeats no hour");
    const QString from = selectNewPet();
    QVERIFY(!from.isEmpty());
    QJsonArray readings;
    for (int i = 0; i < night.size(); ++i)
        readings << seed::reading(from, QString::number(101 + i), night.at(i));
    QCOMPARE(AgentProcess::code(seed::upload(m_agent, readings)), QString());
    const QStringList expected = storedReadings(from);
    QCOMPARE(expected.size(), night.size());

    QTemporaryDir out;
    std::unique_ptr<DataMakerModel> maker(
        workbook ? static_cast<DataMakerModel *>(new XLSMakerModel(out.path())) : new CSVMakerModel(out.path()));
    maker->setPeriod(QDate(1, 1, 1), QDate(1, 1, 1));
    QSignalSpy done(maker.get(), &DataMakerModel::complete);
    QVERIFY(maker->startExport());
    QVERIFY(done.wait(AgentProcess::appAnswerMs()));
    QCOMPARE(maker->outcome(), DataMakerModel::Written);
    QFile exported(maker->filePath());
    QVERIFY(exported.open(QIODevice::ReadOnly));
    ReadingLines file = readingLines(withoutOffsets(exported.readAll(), workbook), workbook);
    QCOMPARE(file.readings.size(), night.size());
    if (lines == QLatin1String("reversed"))
        std::reverse(file.readings.begin(), file.readings.end());
    else if (lines == QLatin1String("pasted twice"))
        file.readings += file.readings;
    QByteArray bytes = file.head;
    for (const QByteArray &line : qAsConst(file.readings))
        bytes += line;
    bytes += file.tail;
    QVERIFY(!bytes.contains("utc_offset") && !bytes.contains("UTC"));

    const QString to = selectNewPet();
    QVERIFY(!to.isEmpty());
    QString skipped;
    QCOMPARE(importFile(workbook ? QStringLiteral("own.xls") : QStringLiteral("own.csv"), bytes, &skipped), counts);
    QCOMPARE(skipped, QString());
    QCOMPARE(storedReadings(to), expected);
}

void TestExchangeZones::olderExportNamesTheHour_data()
{
    repeatedHourWithoutOffsets_data();
}

// An export of an earlier version listed the repeated hour by clock time,
// its passes interleaved: without offsets nothing tells them apart. Those
// readings are not stored, and the dialog names their lines and says to keep
// the utc_offset column; the readings around the hour are stored.
void TestExchangeZones::olderExportNamesTheHour()
{
    QFETCH(bool, workbook);
    QFETCH(bool, newestFirst);
    QStringList night = localAutumnMinutes();
    if (night.isEmpty())
        QSKIP("the clock of this zone repeats no hour");
    std::stable_sort(
        night.begin(), night.end(), [](const QString &a, const QString &b) { return a.left(19) < b.left(19); });
    if (newestFirst)
        std::reverse(night.begin(), night.end());
    const QString pet = selectNewPet();
    QVERIFY(!pet.isEmpty());
    QString skipped;
    QCOMPARE(importFile(workbook ? QStringLiteral("older.xls") : QStringLiteral("older.csv"),
                 olderFile(night, workbook), &skipped),
        QStringLiteral("2, 0"));
    QVERIFY2(skipped.startsWith(QStringLiteral("4 lines were skipped. "))
            && skipped.contains(QStringLiteral("Lines 5, 6, 7 and 8 hold times of the hour the clock repeats"))
            && skipped.contains(QStringLiteral("Keep the utc_offset column")),
        qPrintable(skipped));
    QStringList expected;
    for (const int i : { 0, 5 })
        expected << night.at(i) + QStringLiteral(" %1").arg(101 + i);
    expected.sort();
    QCOMPARE(storedReadings(pet), expected);
}

QTEST_MAIN(TestExchangeZones)
#include "tst_exchange_zones.moc"
