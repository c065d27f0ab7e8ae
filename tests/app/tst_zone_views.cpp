// The same period in every view, report and export, whatever zone the
// computer is in: readings recorded in Berlin, Seoul and Santiago, stored while
// the computer was in Berlin, viewed after it moved to the zone this test runs
// under (Santiago, Berlin and Seoul). The period covers 8 September 2024,
// which has no midnight in Santiago.
#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "AgentProxy.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/DayBounds.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "exchange/DataMakerModel.h"
#include "graphs/ChartGlucoseValueDialog.h"
#include "graphs/ChartView.h"
#include "graphs/DailyTrendGraph.h"
#include "graphs/TrendGraph.h"
#include "graphs/TrendGraphModel.h"
#include "logbook/DiarylistTableviewCell.h"
#include "logbook/LogBook1.h"
#include "logbook/LogBook1Model.h"
#include "logbook/UserDiaryList.h"
#include "ui_DiarylistTableviewCell.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UITableView.h"

#include <QGraphicsTextItem>
#include <QListWidget>
#include <QTranslator>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QXYSeries>
#include <QtTest>
#include <ctime>
#include <memory>

using namespace QtCharts;

namespace {

void setZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    tzset();
}

// Recorded times, oldest first; the period is 8 to 21 September.
const char *const kRecorded[] = {
    "2024-08-20T12:00:00+02:00", // before the period
    "2024-09-08T00:30:00+02:00", // Berlin
    "2024-09-08T23:50:00+02:00",
    "2024-09-15T07:15:00+09:00", // Seoul
    "2024-09-21T23:30:00-03:00", // Santiago
    "2024-09-22T00:10:00+02:00", // after the period
};
// What every view shows of the four in the period, oldest first.
const QStringList kShown { "2024-09-08 00:30", "2024-09-08 23:50", "2024-09-15 07:15", "2024-09-21 23:30" };

} // namespace

class Receiver : public QObject {
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void loaded(QJsonObject *) { ++calls; }
};

class TestZoneViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void logbookAndDiary();
    void trendGraph();
    void dailyTrend();
    void csvExport();
    void everyPeriodRequestHasBothEnds();

private:
    void settle() { m_proxy.settle(); }
    static QPointF pointPos(ChartView *view, int series, int index);
    // Shows a graph and loads the period into it.
    template <typename Graph> void showAndLoad(Graph &graph, const QSize &size);
    // A picture to look at, named by the zone the test runs in.
    void snapshot(QWidget *w, const QString &name)
    {
        const QString zone = QString::fromLatin1(m_zone).section(QLatin1Char('/'), -1).toLower();
        QVERIFY(w->grab().save(TestPaths::artifactDir() + "/zone_views_" + name + '_' + zone + ".png"));
    }

    AgentProcess m_agent;
    AgentProxy m_proxy { m_agent };
    std::unique_ptr<TempSettings> m_settings;
    QTranslator m_translator;
    QTemporaryDir m_folder;
    QByteArray m_zone;
    QString m_pet;
    const QDate m_from { 2024, 9, 8 };
    const QDate m_to { 2024, 9, 21 };
};

void TestZoneViews::initTestCase()
{
    m_zone = qgetenv("TZ");
    QVERIFY2(!m_zone.isEmpty(), "the test runs in a pinned time zone");
    // Stored while the computer is in Berlin.
    setZone("Europe/Berlin");
    QVERIFY(m_agent.start());
    QVERIFY(m_proxy.isListening());
    QHash<QString, QVariant> keys = TempSettings::externalAgent(m_proxy.url());
    keys.insert(QStringLiteral("time_format"), QStringLiteral("hh:mm"));
    keys.insert(QStringLiteral("date_format"), QStringLiteral("yyyy-MM-dd"));
    keys.insert(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
    m_settings = std::make_unique<TempSettings>(keys);
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);

    m_pet = seed::addPet(m_agent, seed::addOwner(m_agent, QStringLiteral("Kim")), QStringLiteral("Rex"));
    QJsonArray readings;
    int value = 101;
    for (const char *time : kRecorded)
        readings << seed::reading(m_pet, QString::number(value++), QLatin1String(time));
    QCOMPARE(seed::upload(m_agent, readings).value("upload").toObject().value("added").toString(), QStringLiteral("6"));
    // Viewed after the computer moved to the test's zone.
    m_agent.stop();
    setZone(m_zone);
    QVERIFY(m_agent.start(m_agent.dbPath()));
    VetData::instance()->getOwnersList();
    QTRY_VERIFY(!VetData::instance()->currentPetIdx().isEmpty());
    QCOMPARE(VetData::instance()->currentPetIdx(), m_pet);
}

void TestZoneViews::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_translator);
    qDeleteAll(UIBalloonAlertView::balloons());
}

QPointF TestZoneViews::pointPos(ChartView *view, int series, int index)
{
    auto *xy = qobject_cast<QXYSeries *>(view->chart()->series().at(series));
    return view->mapFromScene(view->chart()->mapToPosition(xy->at(index), xy));
}

template <typename Graph> void TestZoneViews::showAndLoad(Graph &graph, const QSize &size)
{
    graph.resize(size);
    graph.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    Receiver loaded;
    graph.setDateRange(&m_from, &m_to, &loaded, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE(loaded.calls, 1);
    QTest::qWait(20);
}

void TestZoneViews::logbookAndDiary()
{
    LogBook1 grid;
    Receiver gridLoaded;
    grid.setDateRange(&m_from, &m_to, &gridLoaded, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE(gridLoaded.calls, 1);
    // Days newest first, each reading on the day of its own clock.
    QCOMPARE(grid.numberOfRows(), 3);
    QCOMPARE(grid.model()->dayCaption(0), QStringLiteral("2024-09-21"));
    QCOMPARE(grid.model()->dayCaption(1), QStringLiteral("2024-09-15"));
    QCOMPARE(grid.model()->dayCaption(2), QStringLiteral("2024-09-08"));

    UserDiaryList diary;
    diary.resize(900, 600);
    diary.show();
    Receiver diaryLoaded;
    diary.setDateRange(&m_from, &m_to, &diaryLoaded, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE(diaryLoaded.calls, 1);
    settle();
    QCOMPARE(diary.numberOfRows(), kShown.size());
    QStringList shown;
    for (int row = diary.numberOfRows() - 1; row >= 0; --row) {
        auto *cell = qobject_cast<DiarylistTableviewCell *>(diary.tableView()->cellAtRow(row));
        QVERIFY(cell);
        shown << cell->form()->dateLabel->text() + ' ' + cell->form()->timeLabel->text();
    }
    QCOMPARE(shown, kShown);
    snapshot(&diary, QStringLiteral("diary"));
}

// The points sit at their clock times on the axis, and the pop-up says so.
void TestZoneViews::trendGraph()
{
    TrendGraph graph(0, nullptr);
    showAndLoad(graph, QSize(1000, 420));
    QCOMPARE(graph.model->count(), kShown.size());
    auto *line = qobject_cast<QXYSeries *>(graph.chartView->chart()->series().at(0));
    auto *axisX = qobject_cast<QDateTimeAxis *>(graph.chartView->chart()->axes(Qt::Horizontal).value(0));
    QCOMPARE(axisX->min(), DayBounds::dayStart(m_from));
    // Each date label the graph draws stands on the line where its own day
    // begins on this zone's clock: the 8th at 01:00 in Santiago.
    QChart *chart = graph.chartView->chart();
    auto *dots = qobject_cast<QXYSeries *>(chart->series().at(0));
    // The labels follow the plot's width once the layout has settled.
    const auto misplaced = [&] {
        QStringList named, wrong;
        for (QGraphicsItem *item : chart->scene()->items()) {
            auto *text = dynamic_cast<QGraphicsTextItem *>(item);
            const QDate day = text ? QDate::fromString(text->toPlainText(), QStringLiteral("yyyy-MM-dd")) : QDate();
            if (!day.isValid() || !text->isVisible())
                continue;
            const qreal middle = text->mapToScene(text->boundingRect().center()).x();
            const qreal dayStart
                = chart->mapToScene(chart->mapToPosition(QPointF(DayBounds::dayStartMsecs(day), 0), dots)).x();
            if (qAbs(middle - dayStart) > 2)
                wrong << QStringLiteral("%1 stands at %2, its day begins at %3")
                             .arg(day.toString(Qt::ISODate))
                             .arg(middle)
                             .arg(dayStart);
            named << day.toString(Qt::ISODate);
        }
        if (named.size() < 2 || !named.contains(m_from.toString(Qt::ISODate)))
            wrong << QStringLiteral("labels: ") + named.join(',');
        return wrong.join(QStringLiteral("; "));
    };
    QTRY_VERIFY2(misplaced().isEmpty(), qPrintable(misplaced()));
    QStringList placed, popped;
    ChartGlucoseValueDialog *popup = graph.popup();
    for (int i = 0; i < line->count(); ++i) {
        placed << QDateTime::fromMSecsSinceEpoch(qint64(line->at(i).x())).toString("yyyy-MM-dd hh:mm");
        QMouseEvent move(
            QEvent::MouseMove, pointPos(graph.chartView, 0, i), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(graph.chartView->viewport(), &move);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->currentIndex, i);
        popped << popup->bottomText().replace('\n', ' ');
    }
    // Santiago's clock skips 00:00 to 01:00 on the 8th: the point sits where
    // the clock resumes, still in clock-time order; the pop-up keeps 00:30.
    QStringList places = kShown;
    if (m_zone == "America/Santiago")
        places[0] = QStringLiteral("2024-09-08 01:00");
    QCOMPARE(placed, places);
    QCOMPARE(popped, kShown);
    snapshot(&graph, QStringLiteral("trend"));
}

void TestZoneViews::dailyTrend()
{
    DailyTrendGraph graph(nullptr);
    showAndLoad(graph, QSize(1000, 460));
    auto *readings = qobject_cast<QXYSeries *>(graph.chartView()->chart()->series().at(0));
    QList<double> hours;
    for (const QPointF &p : readings->pointsVector())
        hours << p.x();
    std::sort(hours.begin(), hours.end());
    QCOMPARE(hours, (QList<double> { 0.5, 7.25, 23.5, 23 + 50 / 60.0 }));
    auto *days = graph.findChild<QListWidget *>("listWidget");
    QVERIFY(days);
    QStringList listed;
    for (int i = 0; i < days->count(); ++i)
        listed << days->item(i)->text();
    QVERIFY2(listed.contains("2024-09-08") && listed.contains("2024-09-21") && !listed.contains("2024-09-22"),
        qPrintable(listed.join(',')));
}

void TestZoneViews::csvExport()
{
    CSVMakerModel maker(m_folder.path());
    // The export dialog hands over the day after the last one.
    maker.setPeriod(m_from, m_to.addDays(1));
    QSignalSpy done(&maker, &DataMakerModel::complete);
    QVERIFY(maker.startExport());
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    QCOMPARE(maker.outcome(), DataMakerModel::Written);
    QFile file(maker.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList times;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("2024-"))
            times << QString::fromLatin1(line.left(16));
    }
    std::sort(times.begin(), times.end());
    QCOMPARE(times, kShown);
}

// Runs last: every view above asked for the period by its days' first instants.
void TestZoneViews::everyPeriodRequestHasBothEnds()
{
    int periods = 0;
    for (const QJsonObject &command : m_proxy.commands) {
        const QJsonObject data = command.value("data").toArray().at(0).toObject();
        if (!data.contains("from_date") && !data.contains("to_date"))
            continue;
        ++periods;
        QCOMPARE(data.value("from_date").toString(), DayBounds::dayStartText(m_from));
        const QString to = data.value("to_date").toString();
        QCOMPARE(to, DayBounds::dayStartText(m_to.addDays(1)));
    }
    QVERIFY(periods >= 5);
    if (m_zone == "America/Santiago")
        QCOMPARE(DayBounds::dayStartText(m_from), QStringLiteral("2024-09-08T01:00:00-03:00"));
}

QTEST_MAIN(TestZoneViews)
#include "tst_zone_views.moc"
