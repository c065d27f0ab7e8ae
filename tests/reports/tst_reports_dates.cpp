// The dates under the trend graph of report files, from the real agent with
// seeded readings, in the zone the test runs in (TZ, Europe/Berlin when
// unset): the labels a PDF page shows as text (pdftotext), and how many a JPG
// page shows. Periods cross clock changes of Berlin and Santiago.
#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "ProgramOutput.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/SLObject.h"
#include "app/VetData.h"
#include "reports/PDFMakerModel.h"
#include "reports/PDFPageRenderViewSmall.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <ctime>
#include <memory>

namespace {
// A date label of the graph: a word that is a date alone (the period in the
// header joins two with "~", the print time ends in ",").
const QRegularExpression dateWord(
    QStringLiteral("<word xMin=\"([\\d.]+)\"[^>]*xMax=\"([\\d.]+)\"[^>]*>(\\d{4}-\\d\\d-\\d\\d)</word>"));

struct Label {
    QString text;
    double left, right;
};

// The date labels of a PDF page, left to right.
QList<Label> pdfDateLabels(const QString &path, int page)
{
    const QString html = programOutput(QStringLiteral("pdftotext"),
        { QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
            QString::number(page), path, QStringLiteral("-") });
    QList<Label> labels;
    for (auto it = dateWord.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        labels << Label { m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble() };
    }
    std::sort(labels.begin(), labels.end(), [](const Label &a, const Label &b) { return a.left < b.left; });
    return labels;
}

// The axis labels' colour, rgb(125, 74, 105), as a JPG keeps it.
bool labelInk(QRgb p)
{
    return qAbs(qRed(p) - 125) <= 30 && qAbs(qGreen(p) - 74) <= 30 && qAbs(qBlue(p) - 105) <= 30;
}

// How many date labels a JPG page of the trend graph shows: in the row under
// the plot's bottom line (the lowest grey line across the area), the runs of
// label ink apart by more than a character's gap.
int jpgDateLabels(const QImage &page, const QRect &area)
{
    // The grid's grey, a little lighter where a line falls between pixel rows.
    const auto gridGrey = [](QRgb p) {
        return qRed(p) >= 195 && qRed(p) <= 232 && qAbs(qRed(p) - qGreen(p)) <= 8 && qAbs(qGreen(p) - qBlue(p)) <= 8;
    };
    int bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int grey = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            grey += gridGrey(page.pixel(x, y));
        if (grey > area.width() / 2)
            bottom = y;
    }
    if (bottom < 0)
        return 0;
    QVector<bool> ink(area.width(), false);
    for (int y = bottom + 1; y <= qMin(bottom + 25, area.bottom()); ++y) {
        for (int x = 0; x < area.width(); ++x)
            ink[x] = ink[x] || labelInk(page.pixel(area.left() + x, y));
    }
    int runs = 0;
    int gap = area.width();
    for (int x = 0; x < area.width(); ++x) {
        if (!ink[x]) {
            ++gap;
            continue;
        }
        runs += gap > 15;
        gap = 0;
    }
    return runs;
}
} // namespace

class TestReportsDates : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void trendDates_data();
    void trendDates();

private:
    AgentProcess m_agent;
    std::unique_ptr<TempSettings> m_settings;
    QTranslator m_translator;
    QTemporaryDir m_out;
    QString m_rex;
};

void TestReportsDates::initTestCase()
{
    if (qgetenv("TZ").isEmpty())
        qputenv("TZ", "Europe/Berlin");
    tzset();
    QVERIFY(m_agent.start());
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_agent.url().toString()));
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);
    SLObject::setTransferTimeout(20000);

    // Two readings a day through the whole of 2024, at the local clock's
    // hours with the offset of that day.
    const QString owner = seed::addOwner(m_agent, QStringLiteral("Kim"));
    m_rex = seed::addPet(m_agent, owner, QStringLiteral("Rex"));
    QJsonArray readings;
    int k = 0;
    for (QDate d(2024, 1, 1); d.year() == 2024; d = d.addDays(1)) {
        for (const QTime &t : { QTime(8, 15), QTime(20, 45) }) {
            const QDateTime local(d, t);
            readings << seed::reading(m_rex, QString::number(60 + (k++ * 37) % 220),
                local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate));
        }
    }
    QCOMPARE(AgentProcess::code(seed::upload(m_agent, readings)), QString());
    VetData::instance()->getOwnersList();
    QTRY_VERIFY_WITH_TIMEOUT(VetData::instance()->petsList().size() >= 1, 20000);
    VetData::instance()->presetCurrentPetIdx(m_rex);
}

void TestReportsDates::trendDates_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("dates");
    const QStringList berlinSpring { "2024-03-25", "2024-03-28", "2024-03-31", "2024-04-03", "2024-04-06" };
    // 8 September begins at 01:00 in Santiago.
    const QStringList santiagoSpring { "2024-09-02", "2024-09-05", "2024-09-08", "2024-09-11", "2024-09-14" };
    const QStringList year { "2024-01-01", "2024-03-02", "2024-05-02", "2024-07-02", "2024-09-01", "2024-11-01" };
    // Mode 1 is the file the mail dialog attaches and the export dialog writes.
    for (int mode : { 1, 0, 2 }) {
        const QString kind = mode == 2 ? QStringLiteral("jpg") : QStringLiteral("pdf %1").arg(mode);
        QTest::addRow("%s, 14 days over Berlin's spring change", qPrintable(kind))
            << mode << QDate(2024, 3, 25) << QDate(2024, 4, 7) << berlinSpring;
        QTest::addRow("%s, 14 days over Santiago's spring change", qPrintable(kind))
            << mode << QDate(2024, 9, 2) << QDate(2024, 9, 15) << santiagoSpring;
        QTest::addRow("%s, a year", qPrintable(kind)) << mode << QDate(2024, 1, 1) << QDate(2024, 12, 31) << year;
    }
}

// A report's trend graph shows the day lines and dates the printed page and
// the screen show at the page's width.
void TestReportsDates::trendDates()
{
    QFETCH(int, mode);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, dates);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
    const QString folder = m_out.filePath(tag);
    QVERIFY(QDir().mkpath(folder));
    QWidget host;
    PDFMakerModel maker(folder, PDFMakerModel::TrendFlag, mode, &host);
    maker.setDateRange(&from, &to);
    maker.setPetList({ VetData::instance()->currentPetIndex() });
    QSignalSpy done(&maker, &PDFMakerModel::complete);
    maker.start();
    QVERIFY(done.size() == 1 || done.wait(60000));
    QCOMPARE(done.at(0).at(0).toBool(), false);
    const QString zone = QString::fromLocal8Bit(qgetenv("TZ")).replace('/', '_');
    const QString picture = TestPaths::artifactDir() + QStringLiteral("/reports_dates_%1_%2").arg(zone, tag);

    if (mode == 2) {
        QCOMPARE(maker.jpgFileList.size(), 1);
        const QImage page(maker.jpgFileList.first());
        QVERIFY(!page.isNull());
        page.save(picture + QStringLiteral(".png"));
        PDFPageRenderViewSmall layout;
        layout.show();
        const QRect content(layout.contentPosition(), layout.contentSize());
        layout.hide();
        QCOMPARE(jpgDateLabels(page, content), dates.size());
        return;
    }
    const QString pdf = maker.pdfFileList.value(0);
    QProcess::execute(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-singlefile"), pdf,
            picture });
    const QList<Label> labels = pdfDateLabels(pdf, 1);
    QStringList shown;
    for (const Label &label : labels)
        shown << label.text;
    QCOMPARE(shown, dates);
    // Spread over the graph, not piled at its start.
    const double pageWidth = 595;
    QVERIFY2(labels.last().right - labels.first().left > pageWidth / 2,
        qPrintable(QStringLiteral("%1 .. %2").arg(labels.first().left).arg(labels.last().right)));
}

QTEST_MAIN(TestReportsDates)
#include "tst_reports_dates.moc"
