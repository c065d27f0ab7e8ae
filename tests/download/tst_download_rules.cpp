// The download views' rules and widgets without meter or agent: sorting by
// breed code, what an "uploadData" reply means, the generated readings, the
// progress page and one readings list.
#include "TempSettings.h"
#include "TestPaths.h"
#include "TranslationTables.h"
#include "app/Settings.h"
#include "download/DatamanagerView.h"
#include "download/DownloadProgressView.h"
#include "download/DownloadRules.h"
#include "download/DummyDataView.h"
#include "download/GlucosedownloadList.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCellCommon5Column.h"
#include "uikit/UITableViewHeaderCommon5Column.h"
#include "uikit/UiCheckBox.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QTranslator>
#include <QtTest>
#include <ctime>

namespace {

// Builds one reading whose fields are all strings, the numbers included. The dDate of
// 1714626900000 ms is 2024-05-02 05:15 UTC, the same moment as the default time of 07:15 at
// +02:00. A reading made with a time that cannot be parsed therefore still carries its day, which
// listRowsWithoutIsoTime depends on.
QJsonObject reading(const QString &breed, const QString &time = QStringLiteral("2024-05-02T07:15:00+02:00"))
{
    return { { "breed", breed }, { "time", time }, { "dDate", "1714626900000" }, { "glucose_data", "120" } };
}

// Lays the list out as a download: a first entry that holds just the serial number, then one
// reading for each code given. The readings start at index 1, and the sum checked at the end of
// sorting() holds only if the first entry is not counted as a reading.
QJsonArray downloadOf(const QStringList &breeds)
{
    QJsonArray list { QJsonObject { { "sn", "P3" } } };
    for (const QString &b : breeds)
        list.append(reading(b));
    return list;
}

// Draws from a fixed list, round and round.
struct Draws {
    // Must hold at least one value, because the index is taken modulo the size.
    QList<quint32> values;
    int next = 0;
    // Returns the next value and wraps at the end, so ten values can serve thirty draws. The tests
    // pass the object with std::ref, so that the position moves on in this object and not in a
    // copy.
    quint32 operator()() { return values[next++ % values.size()]; }
};

} // namespace

class tst_DownloadRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sorting_data();
    void sorting();
    void uploadReply_data();
    void uploadReply();
    void generatedReadings();
    void generatedTimeOfDay_data();
    void generatedTimeOfDay();
    void mmolIsCut_data();
    void mmolIsCut();
    void emptyDayGivesNoReading();
    void progressText_data();
    void progressText();
    void blinkRunsLeftToRight();
    void listChecksRowsAndHeader();
    void listShowsSpeciesAndUnit();
    void listRowsWithoutIsoTime();
    void bothLanguages_data();
    void bothLanguages();
    void koreanPictures();

private:
    std::unique_ptr<TempSettings> m_settings;
    // A member, because QCoreApplication keeps a pointer to an installed translator and does not
    // take it over: it has to live as long as the tests read English texts.
    QTranslator m_translator;
};

void tst_DownloadRules::initTestCase()
{
    // Fixes the local zone before any time is converted, and tzset() makes the C library read it
    // again. Expected values below rest on it: 1 July at 08:30 must come out with +02:00, Berlin's
    // summer offset, whatever zone the machine is set to.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent("http://127.0.0.1:9/"));
    // Texts such as "Cat3" and "Glucose(mg/dL)" are compared literally further down, so the
    // English table has to be in place before a widget is made.
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);
}

void tst_DownloadRules::sorting_data()
{
    QTest::addColumn<QStringList>("breeds");
    QTest::addColumn<QList<int>>("dogCounts");
    QTest::addColumn<QList<int>>("catCounts");
    QTest::addColumn<int>("unassigned");
    QTest::newRow("serial entry only") << QStringList() << QList<int> { 0, 0, 0, 0 } << QList<int> { 0, 0, 0, 0 } << 0;
    // The tens digit picks the species and the units digit the slot: 23 is a cat in slot 3, so
    // catCounts[2] is 1, and 11 is a dog in slot 1, so dogCounts[0] is 1. The order in the
    // download plays no part.
    QTest::newRow("23 then 11") << QStringList { "23", "11" } << QList<int> { 1, 0, 0, 0 } << QList<int> { 0, 0, 1, 0 }
                                << 0;
    QTest::newRow("every slot") << QStringList { "11", "12", "13", "14", "21", "22", "23", "24" }
                                << QList<int> { 1, 1, 1, 1 } << QList<int> { 1, 1, 1, 1 } << 0;
    // Of these nine codes just 11 has a list. 31 and 34 have another tens digit, 1 and 4 have
    // none, the empty text and "abc" are no numbers, and 15 and 20 lie right outside 11 to 14 and
    // 21 to 24. That leaves eight unassigned.
    QTest::newRow("codes without a list") << QStringList { "31", "34", "1", "4", "", "abc", "15", "20", "11" }
                                          << QList<int> { 1, 0, 0, 0 } << QList<int> { 0, 0, 0, 0 } << 8;
}

void tst_DownloadRules::sorting()
{
    QFETCH(QStringList, breeds);
    QFETCH(QList<int>, dogCounts);
    QFETCH(QList<int>, catCounts);
    QFETCH(int, unassigned);
    const DownloadRules::SortedReadings sorted = DownloadRules::sortReadings(downloadOf(breeds));
    // Both species have their four lists even when no reading came, so callers may index slots 0
    // to 3 without asking first. The loop below does so.
    QCOMPARE(sorted.dog.size(), 4);
    QCOMPARE(sorted.cat.size(), 4);
    for (int j = 0; j < 4; ++j) {
        QCOMPARE(sorted.dog[j].size(), dogCounts[j]);
        QCOMPARE(sorted.cat[j].size(), catCounts[j]);
    }
    QCOMPARE(sorted.unassigned, unassigned);
    // A reading ends up either in a list or in the unassigned count; none may drop out unnoticed.
    QCOMPARE(sorted.assigned + sorted.unassigned, breeds.size());
}

void tst_DownloadRules::uploadReply_data()
{
    QTest::addColumn<QByteArray>("json"); // empty: a null reply
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("duplicates");
    QTest::addColumn<int>("rejected");
    QTest::addColumn<int>("accountsFor"); // -1: for no number sent
    QTest::addColumn<QString>("rejections"); // position:reason, comma-separated
    QTest::newRow("null reply") << QByteArray() << false << 0 << 0 << 0 << -1 << "";
    QTest::newRow("no return") << QByteArray("{}") << false << 0 << 0 << 0 << -1 << "";
    QTest::newRow("return null") << QByteArray(R"({"return":null})") << false << 0 << 0 << 0 << -1 << "";
    // A reply with an error code and a bare "added" leaves all counts at zero. The row "every one
    // refused" below also has an error code, but its full set of counts is kept: stored is false
    // there while two rejections are still reported.
    QTest::newRow("error code") << QByteArray(R"({"return":{"code":"re003"},"upload":{"added":"0"}})") << false << 0
                                << 0 << 0 << -1 << "";
    QTest::newRow("db error") << QByteArray(R"({"return":{"code":"db001"}})") << false << 0 << 0 << 0 << -1 << "";
    // The complete case: 3 added + 1 duplicate + 1 rejected make the 5 received, and position 4 is
    // inside the list of positions 0 to 4. So the reply accounts for exactly 5 readings sent, and
    // its rejection is listed.
    QTest::newRow("stored") << QByteArray(R"({"return":{"code":""},"upload":{"received":"5","added":"3",)"
                                          R"("duplicates":"1","rejected":"1","rejections":{"4":"time"}}})")
                            << true << 3 << 1 << 1 << 5 << "4:time";
    QTest::newRow("counts without positions")
        << QByteArray(R"({"return":{"code":""},"upload":{"received":"5","added":"3","duplicates":"1","rejected":"1"}})")
        << true << 3 << 1 << 1 << -1 << "";
    QTest::newRow("every one refused") << QByteArray(R"({"return":{"code":"re003"},"upload":{"received":"2",)"
                                                     R"("added":"0","duplicates":"0","rejected":"2",)"
                                                     R"("rejections":{"0":"pet","1":"value"}}})")
                                       << false << 0 << 0 << 2 << 2 << "0:pet,1:value";
    // 1 + 0 + 1 is 2, not the 3 received. The single counts are still reported, but the positions
    // are dropped and the reply accounts for no number of readings.
    QTest::newRow("counts do not add up") << QByteArray(R"({"return":{"code":""},"upload":{"received":"3",)"
                                                        R"("added":"1","duplicates":"0","rejected":"1",)"
                                                        R"("rejections":{"2":"value"}}})")
                                          << true << 1 << 0 << 1 << -1 << "";
    // The counts add up to 2, yet a list of two has positions 0 and 1 only. A rejection at
    // position 2 cannot belong to it, so the positions are dropped as in the row before.
    QTest::newRow("position beyond the list") << QByteArray(R"({"return":{"code":""},"upload":{"received":"2",)"
                                                            R"("added":"1","duplicates":"0","rejected":"1",)"
                                                            R"("rejections":{"2":"value"}}})")
                                              << true << 1 << 0 << 1 << -1 << "";
    // A "return" without a code is taken like one with an empty code: stored, with all counts at
    // zero.
    QTest::newRow("stored without counts") << QByteArray(R"({"return":{}})") << true << 0 << 0 << 0 << -1 << "";
}

void tst_DownloadRules::uploadReply()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, stored);
    QFETCH(int, added);
    QFETCH(int, duplicates);
    QFETCH(int, rejected);
    QFETCH(int, accountsFor);
    QFETCH(QString, rejections);
    QJsonObject object = QJsonDocument::fromJson(json).object();
    // An empty column stands for no reply at all and is passed as a null pointer; "{}" is a reply
    // without content. Both must read as not stored.
    const DownloadRules::UploadOutcome outcome = DownloadRules::readUploadReply(json.isEmpty() ? nullptr : &object);
    QCOMPARE(outcome.stored, stored);
    QCOMPARE(outcome.added, added);
    QCOMPARE(outcome.duplicates, duplicates);
    QCOMPARE(outcome.rejected, rejected);
    // Tries every number from 0 to 6, so that a reply matching more than the expected number would
    // show too. With -1 in the column none of them may match.
    for (int sent = 0; sent <= 6; ++sent)
        QCOMPARE(outcome.accountsFor(sent), sent == accountsFor);
    QStringList listed;
    for (auto it = outcome.rejections.begin(); it != outcome.rejections.end(); ++it)
        listed << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    QCOMPARE(listed.join(QLatin1Char(',')), rejections);
}

void tst_DownloadRules::generatedReadings()
{
    // Per reading: time fraction, value, meal, species, slot.
    Draws draws { { 16384, 50, 1, 2, 1, 0, 200, 0, 3, 3 } };
    const QDate today(2024, 6, 10);
    // Two days of three readings take five draws each, thirty in all. The ten values above run
    // through three times, so the readings alternate between the first five values and the last
    // five.
    const QJsonArray readings
        = DownloadRules::generateReadings(2, 3, false, QStringLiteral("7"), today, std::ref(draws));
    QCOMPARE(readings.size(), 6);
    QStringList days;
    for (const QJsonValue &v : readings) {
        const QJsonObject r = v.toObject();
        QCOMPARE(r.value("manual").toString(), QString("Y"));
        QCOMPARE(r.value("pet_idx").toString(), QString("7"));
        QCOMPARE(r.value("glucose_unit").toString(), QString("mg/dL"));
        const int breed = r.value("breed").toString().toInt();
        QVERIFY(DownloadRules::hasList(breed));
        const QDateTime time = QDateTime::fromString(r.value("time").toString(), Qt::ISODate);
        QVERIFY(time.isValid());
        // The text with its offset and the milliseconds in dDate have to name the same moment,
        // since both travel with the reading.
        QCOMPARE(time.toMSecsSinceEpoch(), r.value("dDate").toString().toLongLong());
        days << time.date().toString(Qt::ISODate);
    }
    // Yesterday's readings come first in the array.
    QCOMPARE(
        days, (QStringList { "2024-06-09", "2024-06-09", "2024-06-09", "2024-06-10", "2024-06-10", "2024-06-10" }));
    // The first reading made (today, i = 0) is the last in the array: f = 0.5
    // of a day is noon; value 50 + 50; meal draw 1 gives "af"; draw 2 a dog; slot 1 + 1.
    const QJsonObject first = readings.last().toObject();
    QCOMPARE(QDateTime::fromString(first.value("time").toString(), Qt::ISODate).time(), QTime(12, 0));
    QCOMPARE(first.value("glucose_data").toString(), QString("100"));
    QCOMPARE(first.value("flag_meal").toString(), QString("af"));
    QCOMPARE(first.value("breed").toString(), QString("12"));
    // The second: f = 0 gives 00:00; value 250, no meal mark, a cat in slot 4.
    const QJsonObject second = readings.at(4).toObject();
    QCOMPARE(second.value("glucose_data").toString(), QString("250"));
    QCOMPARE(second.value("flag_meal").toString(), QString("0"));
    QCOMPARE(second.value("breed").toString(), QString("24"));
}

void tst_DownloadRules::generatedTimeOfDay_data()
{
    QTest::addColumn<double>("f");
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("perDay");
    QTest::addColumn<qint64>("ms");
    // Half of the day's 86400000 ms is 43200000, which is noon.
    QTest::newRow("first of the day from f alone") << 0.5 << 0 << 3 << qint64(43200000);
    // A tenth of a day is 8640000 ms, or 02:24. For this early draw the result is four times as
    // much, 34560000 ms or 09:36.
    QTest::newRow("early morning times four") << 0.1 << 0 << 1 << qint64(8640000 * 4);
    // 144000000 ms is more than a day. What remains after taking one day off is 57600000 ms, or
    // 16:00, so a result stays within 0 to 86399999.
    QTest::newRow("later reading wraps the day") << 0.5 << 1 << 3 << qint64(144000000 % 86400000);
    QTest::newRow("f zero") << 0.0 << 2 << 3 << qint64(0);
}

void tst_DownloadRules::generatedTimeOfDay()
{
    QFETCH(double, f);
    QFETCH(int, i);
    QFETCH(int, perDay);
    QFETCH(qint64, ms);
    QCOMPARE(DownloadRules::generatedTimeOfDay(f, i, perDay), ms);
}

void tst_DownloadRules::mmolIsCut_data()
{
    QTest::addColumn<float>("mgdl");
    QTest::addColumn<QString>("text");
    // 100 mg/dL is about 5.55 mmol/L and becomes 5.5 where rounding would give 5.6. In the same
    // way 250 is about 13.88 and becomes 13.8.
    QTest::newRow("100") << 100.0f << "5.5";
    QTest::newRow("59 is cut, not rounded") << 59.0f << "3.2";
    QTest::newRow("250") << 250.0f << "13.8";
}

void tst_DownloadRules::mmolIsCut()
{
    QFETCH(float, mgdl);
    QFETCH(QString, text);
    // Six significant digits hide the tail a float gains when widened to double, so 3.2f prints as
    // "3.2".
    QCOMPARE(QString::number(double(DownloadRules::mmolCutToOneDecimal(mgdl)), 'g', 6), text);
}

void tst_DownloadRules::emptyDayGivesNoReading()
{
    // No days, or no readings a day, must give an empty array and not a division by zero or an
    // endless loop.
    Draws draws { { 1 } };
    QVERIFY(DownloadRules::generateReadings(0, 5, false, "1", QDate(2024, 1, 1), std::ref(draws)).isEmpty());
    QVERIFY(DownloadRules::generateReadings(3, 0, true, "1", QDate(2024, 1, 1), std::ref(draws)).isEmpty());
    QCOMPARE(DummyDataView::isoDateTimeWithOffset(QDateTime(QDate(2024, 7, 1), QTime(8, 30), Qt::LocalTime)),
        QString("2024-07-01T08:30:00+02:00"));
}

void tst_DownloadRules::progressText_data()
{
    QTest::addColumn<float>("progress");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0f << "0%";
    QTest::newRow("1") << 1.0f << "100%";
    // 99.9 rounds up, so the page can read 100% shortly before the end. 45.6 likewise shows as
    // 46%.
    QTest::newRow("0.999") << 0.999f << "100%";
    QTest::newRow("0.456") << 0.456f << "46%";
}

void tst_DownloadRules::progressText()
{
    QFETCH(float, progress);
    QFETCH(QString, text);
    DownloadProgressView view;
    // Before the first setProgress() there is no text at all, not "0%".
    QCOMPARE(view.percentText(), QString());
    view.setProgress(progress);
    QCOMPARE(view.percentText(), text);
}

// Steps the dots by calling advanceBlink() directly. No event loop runs between the calls, so a
// timer of the view cannot move the light in between. After dot 2 it returns to dot 0, and -1
// stands for none lit.
void tst_DownloadRules::blinkRunsLeftToRight()
{
    DownloadProgressView view;
    QCOMPARE(view.litDot(), -1);
    view.startBlink();
    QVERIFY(view.isBlinking());
    QCOMPARE(view.litDot(), 0);
    view.advanceBlink();
    QCOMPARE(view.litDot(), 1);
    view.advanceBlink();
    QCOMPARE(view.litDot(), 2);
    view.advanceBlink();
    QCOMPARE(view.litDot(), 0);
}

void tst_DownloadRules::listChecksRowsAndHeader()
{
    GlucosedownloadList list;
    list.resize(551, 403);
    const QJsonArray pets { QJsonObject { { "pet_idx", "1" }, { "pet_name", "Rex" } },
        QJsonObject { { "pet_idx", "2" }, { "pet_name", "Bella" } },
        QJsonObject { { "pet_idx", "3" }, { "pet_name", "Max" } } };
    QJsonArray readings;
    for (int i = 0; i < 5; ++i)
        readings.append(reading("11"));
    list.setData(11, pets, readings);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.selectedPetIdx(), QString("1"));
    list.petChooser()->setCurrentIndex(2);
    QCOMPARE(list.selectedPetIdx(), QString("3"));

    // The header's box sets all rows, those not yet scrolled into view included, because
    // checkedRows() is asked and not the cells.
    QTest::mouseClick(list.header()->checkBox(), Qt::LeftButton);
    QCOMPARE(list.checkedRows(), (QList<int> { 0, 1, 2, 3, 4 }));
    QTRY_VERIFY(list.table()->cellAtRow(4));
    // Asks the table for the cell again at each use, since cellAtRow() can return null while the
    // table is still laying out its rows.
    auto cell = [&](int r) { return qobject_cast<UITableViewCellCommon5Column *>(list.table()->cellAtRow(r)); };
    QVERIFY(cell(4)->checkBox()->isChecked());

    QTest::mouseClick(cell(3)->checkBox(), Qt::LeftButton);
    // One row less clears the header's box but leaves the other rows alone. Checking that row
    // again, a few lines down, sets the header by itself.
    QCOMPARE(list.checkedRows(), (QList<int> { 0, 1, 2, 4 }));
    QVERIFY(!list.header()->checkBox()->isChecked());
    // A press that reports the state the row already has changes no count.
    list.checkBoxStateChanged(3, 0);
    QVERIFY(!list.header()->checkBox()->isChecked());
    QTest::mouseClick(cell(3)->checkBox(), Qt::LeftButton);
    QVERIFY(list.header()->checkBox()->isChecked());

    QTest::mouseClick(list.header()->checkBox(), Qt::LeftButton);
    QVERIFY(list.checkedRows().isEmpty());
    QTRY_VERIFY(cell(0) && !cell(0)->checkBox()->isChecked());
}

void tst_DownloadRules::listShowsSpeciesAndUnit()
{
    for (const char *unit : { "mg/dL", "mmol/L" }) {
        m_settings->write({ { "glucose_unit", unit } });
        // Makes the shared Settings take up what was just written to the file. The list is built
        // after this, so it meets the new unit.
        Settings::instance()->sync();
        GlucosedownloadList list;
        list.resize(551, 403);
        QJsonArray readings { reading("23") };
        list.setData(23, QJsonArray(), readings);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.header()->text(3), QString("Glucose(%1)").arg(unit));
        QTRY_VERIFY(list.table()->cellAtRow(0));
        auto *row = qobject_cast<UITableViewCellCommon5Column *>(list.table()->cellAtRow(0));
        QCOMPARE(row->text(0), QString("Cat3"));
        QCOMPARE(row->text(1), QString("2024-05-02"));
        // 120 mg/dL is about 6.67 mmol/L. The list shows 6.7, rounded, whereas
        // mmolCutToOneDecimal() would cut.
        QCOMPARE(row->text(3), QString(unit) == "mmol/L" ? QString("6.7") : QString("120"));
        QCOMPARE(list.selectedPetIdx(), QString());
    }
    // Back to mg/dL, so that the tests after this one do not inherit the last unit of the loop.
    m_settings->write({ { "glucose_unit", "mg/dL" } });
    Settings::instance()->sync();
}

void tst_DownloadRules::listRowsWithoutIsoTime()
{
    GlucosedownloadList list;
    list.resize(551, 403);
    list.setData(11, QJsonArray(), QJsonArray { reading("11", "not a time") });
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QTRY_VERIFY(list.table()->cellAtRow(0));
    auto *row = qobject_cast<UITableViewCellCommon5Column *>(list.table()->cellAtRow(0));
    QCOMPARE(row->text(0), QString("Dog1"));
    QCOMPARE(row->text(1), QString("2024-05-02"));
    // The time column stays empty for a text that is no ISO time. The date column above it still
    // reads 2024-05-02, which can come only from dDate.
    QCOMPARE(row->text(2), QString());
}

void tst_DownloadRules::bothLanguages_data()
{
    QTest::addColumn<QString>("className");
    for (const char *name : { "DownloadView", "DatamanagerView", "GlucosedownloadList", "DownloadCompleteView" })
        QTest::newRow(name) << QString(name);
}

void tst_DownloadRules::bothLanguages()
{
    using namespace TranslationTables;
    QFETCH(QString, className);
    const Table english = readTable(TestPaths::source("translations/download_en_US.ts"));
    const Table korean = readTable(TestPaths::source("translations/download_ko_KR.ts"));
    // Collects the keys the class uses in the sources of the download folder. The set must not be
    // empty, or the loop below would pass without having compared anything.
    const QSet<QString> keys = usedKeys(QStringLiteral("download"), className);
    QVERIFY(!keys.isEmpty());
    for (const QString &key : keys) {
        QVERIFY2(!english.value(className).value(key).isEmpty(), qPrintable("no English text for " + key));
        QVERIFY2(!korean.value(className).value(key).isEmpty(), qPrintable("no Korean text for " + key));
    }
    // Counts fill their place holders in both languages.
    for (const char *key : { "DATA_DOWNLOAD_UNASSIGNED_COUNT", "DATA_DOWNLOAD_UNREADABLE_COUNT" }) {
        if (className == "DownloadCompleteView")
            QVERIFY(korean.value(className).value(key).contains("%1"));
    }
}

void tst_DownloadRules::koreanPictures()
{
    QTranslator korean;
    QVERIFY(korean.load(QStringLiteral(":/linguist_ko_KR.qm")));
    // Qt asks the translator installed last first, so Korean now wins over the English one from
    // initTestCase. The inner block destroys the widgets before the Korean table is removed again.
    QCoreApplication::installTranslator(&korean);
    {
        DatamanagerView hub;
        hub.resize(1022, 540);
        hub.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hub));
        QCOMPARE(hub.findChild<QLabel *>("label_12")->text(), QString::fromUtf8("다운로드 / 데이터"));
        hub.grab().save(TestPaths::artifactDir() + "/download_hub_ko.png");

        GlucosedownloadList list;
        list.resize(551, 200);
        list.setData(21, QJsonArray { QJsonObject { { "pet_idx", "1" }, { "pet_name", "나비" } } },
            QJsonArray { reading("21"), reading("21") });
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Code 21 is the species word followed by the slot number, here in Korean.
        QCOMPARE(list.speciesText(), QString::fromUtf8("고양이1"));
        QTest::qWait(50);
        list.grab().save(TestPaths::artifactDir() + "/download_list_ko.png");
    }
    QCoreApplication::removeTranslator(&korean);
}

QTEST_MAIN(tst_DownloadRules)
#include "tst_download_rules.moc"
