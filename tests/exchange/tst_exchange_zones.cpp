// Importing a file through the dialog into the real agent, both running in
// the zone this test runs under (Santiago, Berlin and Seoul): readings
// recorded with their UTC offsets in another zone keep those instants, also
// both readings of an hour the clock repeated where they were recorded.
#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "TempSettings.h"
#include "app/VetData.h"
#include "exchange/DataLoadView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UiHIconTextButton.h"

#include <QTranslator>
#include <QtTest>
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

} // namespace

class TestExchangeZones : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void repeatedHourRecordedElsewhere_data();
    void repeatedHourRecordedElsewhere();

private:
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

// Two meter readings of one clock time and value with their own offsets in
// one file are two instants wherever the agent runs; sent again, with their
// offsets or another zone's, they are the readings already stored.
void TestExchangeZones::repeatedHourRecordedElsewhere()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(QStringList, counts);
    QFETCH(QStringList, stored);
    VetData *vet = VetData::instance();
    const int pets = vet->petCount();
    // The file's pet, so that its readings go up without a question.
    const QString pet = seed::addPet(m_agent, m_owner, QStringLiteral("Fold"));
    vet->reloadPetsList();
    QTRY_COMPARE(vet->petCount(), pets + 1);
    for (int row = 0; row < vet->petCount(); ++row) {
        if (vet->petsList().value(QStringLiteral("pet%1").arg(row)).toObject().value("pet_idx").toString() == pet)
            vet->setCurrentPetIndex(row);
    }
    QCOMPARE(vet->currentPetIdx(), pet);
    QStringList got;
    for (int i = 0; i < files.size(); ++i) {
        QFile file(m_folder.filePath(QStringLiteral("berlin%1.csv").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(files.at(i));
        file.close();
        DataLoadView dialog;
        dialog.show();
        dialog.importFile(file.fileName());
        QTRY_VERIFY(!dialog.isReading());
        QVERIFY(dialog.uploadButton()->isEnabled());
        QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isUploaded(), AgentProcess::appAnswerMs());
        got << QStringLiteral("%1, %2").arg(dialog.uploadCounts().added).arg(dialog.uploadCounts().present);
    }
    QCOMPARE(got, counts);
    QCOMPARE(seed::column(m_agent.command(QStringLiteral("getLogbook1"), seed::allData(pet, "asc")), "time"), stored);
}

QTEST_MAIN(TestExchangeZones)
#include "tst_exchange_zones.moc"
