// Reading colours, the statistics' low and high counts and the trend graph's
// bands judge a reading at the pet's limits alike, in mg/dL and in mmol/L,
// where several whole mg/dL values show as one text.
#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "TempSettings.h"
#include "app/Settings.h"
#include "graphs/TrendGraphModel.h"
#include "logbook/ReadingRecords.h"

#include <QtTest>

namespace {

// The colours are compared as text, so they must be spelled just as glucoseColor returns them, one
// in hex and two as rgb.
const QString lowColour = QStringLiteral("rgb(0, 120, 234)");
const QString highColour = QStringLiteral("rgb(236, 0, 0)");
const QString normalColour = QStringLiteral("#6d3557");

// Targets 80 to 200 mg/dL, limits 70 and 240: in mmol/L 4.4, 11.1, 3.9, 13.3.
const int kValues[] = { 69, 70, 71, 72, 79, 80, 81, 199, 200, 201, 238, 239, 240, 241 };

} // namespace

// The readings are uploaded once and then asked for again in each unit. One test checks each
// reading's text, colour and band, the other checks the agent's own counts against the colours.
class TestLogbookLimits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readingAtTheLimits_data();
    void readingAtTheLimits();
    void countsAgreeWithColours_data();
    void countsAgreeWithColours();

private:
    // Asks for all of the pet's readings, oldest first, with values in the given unit.
    QJsonObject reply(const char *cmd, const QString &unit)
    {
        return m_agent.command(QLatin1String(cmd), seed::allData(m_pet, QStringLiteral("asc"), unit));
    }
    // The reading of the reply whose memo names its mg/dL value.
    static int indexOf(const QList<QJsonObject> &readings, int mgdl);

    AgentProcess m_agent;
    std::unique_ptr<TempSettings> m_settings;
    QString m_pet;
};

// Targets and limits are stored in mg/dL whichever unit is asked for later, so both units are
// judged against the same four numbers.
void TestLogbookLimits::initTestCase()
{
    QVERIFY(m_agent.start());
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_agent.url().toString()));
    m_pet = seed::addPet(m_agent, seed::addOwner(m_agent));
    QVERIFY(!m_pet.isEmpty());
    m_agent.command("setHealthinfo",
        { { "pet_idx", m_pet }, { "begin_propose", "80" }, { "end_propose", "200" }, { "hypoglycemia", "70" },
            { "hyperglycemia", "240" }, { "glucose_unit", "mg/dL" } });
    QJsonArray readings;
    int minute = 0;
    for (int value : kValues) {
        // The readings lie one minute apart, from 08:00 to 08:13, so no two share a time. The memo
        // keeps the mg/dL value, which the reply in mmol/L no longer shows.
        readings.append(seed::reading(m_pet, QString::number(value),
            QStringLiteral("2024-06-03T08:%1:00-04:00").arg(minute++, 2, 10, QLatin1Char('0')),
            { { "memo", QString::number(value) } }));
    }
    QCOMPARE(AgentProcess::code(seed::upload(m_agent, readings)), QString());
}

// The shown value cannot serve as the key: 70 and 71 are both 3.9 in mmol/L. Gives -1 when no memo
// matches, which the callers check before they use the index.
int TestLogbookLimits::indexOf(const QList<QJsonObject> &readings, int mgdl)
{
    for (int i = 0; i < readings.size(); ++i) {
        if (readings.at(i).value("memo").toString() == QString::number(mgdl))
            return i;
    }
    return -1;
}

void TestLogbookLimits::readingAtTheLimits_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("mgdl");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("band");
    const int below = int(GraphRules::Band::Below), in = int(GraphRules::Band::In),
              above = int(GraphRules::Band::Above);
    struct Row {
        int mgdl;
        const char *mmol;
        QString colour;
        int band;
    };
    // Colour follows the limits and includes them: 70 is low and 240 is high. The band follows the
    // targets, and 80 and 200 are still inside. Pairs that share a text show why rounded values
    // must not be compared: 239 and 240 are both 13.3, but just 240 is coloured high.
    const QList<Row> rows = {
        { 69, "3.8", lowColour, below },
        { 70, "3.9", lowColour, below },
        { 71, "3.9", normalColour, below },
        { 72, "4.0", normalColour, below },
        { 79, "4.4", normalColour, below },
        { 80, "4.4", normalColour, in },
        { 81, "4.5", normalColour, in },
        { 199, "11.0", normalColour, in },
        { 200, "11.1", normalColour, in },
        { 201, "11.2", normalColour, above },
        { 238, "13.2", normalColour, above },
        { 239, "13.3", normalColour, above },
        { 240, "13.3", highColour, above },
        { 241, "13.4", highColour, above },
    };
    // Each value gives two rows that differ in unit and text alone, so colour and band have to
    // come out the same in both.
    for (const Row &row : rows) {
        QTest::addRow("%d mg/dL", row.mgdl)
            << "mg/dL" << row.mgdl << QString::number(row.mgdl) << row.colour << row.band;
        QTest::addRow("%d mg/dL as mmol/L", row.mgdl)
            << "mmol/L" << row.mgdl << QString::fromLatin1(row.mmol) << row.colour << row.band;
    }
}

void TestLogbookLimits::readingAtTheLimits()
{
    QFETCH(QString, unit);
    QFETCH(int, mgdl);
    QFETCH(QString, shown);
    QFETCH(QString, colour);
    QFETCH(int, band);

    // The logbook grid and the diary list colour a reading of "getLogbook1".
    const QJsonObject logbook = reply("getLogbook1", unit);
    const QList<QJsonObject> listed = seed::readings(logbook);
    const int i = indexOf(listed, mgdl);
    QVERIFY(i >= 0);
    const GlucoseReading reading = GlucoseReading::fromJson(listed.at(i));
    // Confirms that the reply is in the asked unit, so the colour check below really runs on the
    // rounded text.
    QCOMPARE(reading.value("glucose_data"), shown);
    // The limits are taken from the same reply as the reading, so both are in one unit.
    const HealthSummary limits = HealthSummary::fromReply(logbook);
    QCOMPARE(glucoseColor(reading, limits.hypoglycemia, limits.hyperglycemia), colour);

    // The trend graph's dot and pop-up.
    TrendGraphModel model(800, nullptr);
    QJsonObject trend = reply("getTrendgraph", unit);
    // The reply is handed straight to the handler, so the model is filled at once and there is
    // nothing to wait for.
    model.finished_getTrendgraph(&trend);
    // The model has its own list, so the reading is looked up again; bandAt counts by that list.
    const int j = indexOf(model.records, mgdl);
    QVERIFY(j >= 0);
    QCOMPARE(int(model.bandAt(j)), band);
}

void TestLogbookLimits::countsAgreeWithColours_data()
{
    QTest::addColumn<QString>("unit");
    QTest::newRow("mg/dL") << "mg/dL";
    QTest::newRow("mmol/L") << "mmol/L";
}

void TestLogbookLimits::countsAgreeWithColours()
{
    QFETCH(QString, unit);
    const QJsonObject logbook = reply("getLogbook1", unit);
    const HealthSummary limits = HealthSummary::fromReply(logbook);
    int low = 0, high = 0;
    for (const QJsonObject &object : seed::readings(logbook)) {
        const QString colour
            = glucoseColor(GlucoseReading::fromJson(object), limits.hypoglycemia, limits.hyperglycemia);
        // A comparison adds 1 when it holds and 0 when it does not.
        low += colour == lowColour;
        high += colour == highColour;
    }
    // The low ones are 69 and 70, the high ones 240 and 241. Fixed numbers keep the test from
    // passing when both sides are wrong alike.
    QCOMPARE(low, 2);
    QCOMPARE(high, 2);
    // The agent counts for itself here and sends its counts as text, so the numbers are turned
    // into text to compare.
    const QJsonObject all = reply("getLogbook2", unit).value("all").toObject();
    QCOMPARE(all.value("below").toString(), QString::number(low));
    QCOMPARE(all.value("above").toString(), QString::number(high));
}

QTEST_MAIN(TestLogbookLimits)
#include "tst_logbook_limits.moc"
