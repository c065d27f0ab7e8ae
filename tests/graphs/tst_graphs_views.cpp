// The graphs as a user meets them: drawn offscreen from the real agent with
// seeded readings (reached through a proxy that records every command and can
// hold replies back), hovered by pixel position, and written to PNG files.
#include "../agent/AgentSeed.h"
#include "AgentProcess.h"
#include "AgentProxy.h"
#include "ShownText.h"
#include "TempSettings.h"
#include "TestPaths.h"
#include "app/NotificationCenter.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "app/VetData.h"
#include "graphs/AverageGlucoseAnalysis.h"
#include "graphs/AverageGlucoseAnalysisDialog.h"
#include "graphs/ChartGlucoseValueDialog.h"
#include "graphs/ChartView.h"
#include "graphs/CurvedGraph.h"
#include "graphs/CurvedGraphModel.h"
#include "graphs/DailyTrendGraph.h"
#include "graphs/GraphRules.h"
#include "graphs/TrendGraph.h"
#include "graphs/TrendGraphModel.h"
#include "logbook/LogBook1.h"
#include "logbook/LogBook2.h"
#include "logbook/TwoweekSummary.h"
#include "manualentry/ManualinputDialog.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UiRecordNotice.h"

#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QTranslator>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>
#include <ctime>
#include <functional>
#include <memory>

using namespace QtCharts;

// Stands in for the report page maker: records what the graph held each time
// its slot ran.
class Receiver : public QObject {
    Q_OBJECT
public:
    // Read at the moment the slot runs, so a test can tell whether the graph had already taken in
    // its data when it called the receiver. Left empty, each call records 0 and just the number of
    // calls counts. The lambdas given here capture a test's locals by reference, so the graph must
    // still be there whenever the slot can run.
    std::function<int()> probe;
    // One entry per call, oldest first. The tests wait on its size to know a load has ended, and
    // compare its contents where the state at that moment matters.
    QList<int> seen;
public slots:
    // The reply object is ignored; the graph's own state is what gets checked.
    void loaded(QJsonObject *) { seen << (probe ? probe() : 0); }
};

// Records the periods posted to the calendar.
class CalendarSpy : public QObject {
    Q_OBJECT
public:
    CalendarSpy()
    {
        // The slot is given as text, so its signature here must follow the slot below. A mismatch
        // would not be caught by the compiler, and the tests would then see no posts.
        NotificationCenter::addObserver(this, QStringLiteral("NOTI_CALENDER_CHANGED"), "changed(QDate,QDate)");
    }
    // Taken off again under the same name, so a post made by a later test does not go to a spy
    // that is gone.
    ~CalendarSpy() override { NotificationCenter::removeObserver(this, QStringLiteral("NOTI_CALENDER_CHANGED")); }
    QList<QPair<QDate, QDate>> posts;
public slots:
    void changed(QDate from, QDate to) { posts << qMakePair(from, to); }
};

// Qt Test runs the slots in the order they are declared, on one agent, one proxy and one set of
// settings. The tests therefore lean on a common resting state: pet A current, unit mg/dL, curve
// criterion 150, English texts, proxy not holding. A test that changes one of these has to put it
// back. Slots ending in _data supply the rows for the test of the same name.
class TestGraphsViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void trendGraphDrawsPeriod();
    void trendHoverByPixel();
    void trendAllDataPostsPeriod();
    void dailyTrendAveragesAndDay();
    void dailyTrendNullReplyLeavesNoReadings();
    void weeklyBars();
    void curvedGraphCriterion_data();
    void curvedGraphCriterion();
    void curvedGraphJudgesInMgdl_data();
    void curvedGraphJudgesInMgdl();
    void hiLoReadingsPopUpAsHiAndLo_data();
    void hiLoReadingsPopUpAsHiAndLo();
    void petChangeReloads();
    void twoLoadsKeepNewest_data();
    void twoLoadsKeepNewest();
    void goneReceiverOrGraphIsSkipped();
    void koreanPictures();
    void koreanMmolPopupsShowWhole();
    void twoWeekSummaryStacksViews();

private:
    QList<QJsonObject> sent(const QString &cmd) const { return m_proxy.sent(cmd); }
    void settle();
    static void moveTo(ChartView *view, const QPointF &p);
    static QPointF pointPos(ChartView *view, int series, int index);
    void snapshot(QWidget *w, const QString &name);
    // Shows the graph and loads the seeded period, the receiver counting replies.
    template <typename Graph> void showAndLoad(Graph &graph, const QSize &size, Receiver &receiver);
    // The curved graph takes its period as date-times: whole days from m_from to m_to.
    void showAndLoad(CurvedGraph &graph, const QSize &size, Receiver &receiver);
    QJsonObject agentReply(const QString &cmd, const QDate &from, const QDate &to);
    // Korean texts, type and language until the table returned goes.
    std::shared_ptr<QTranslator> korean();

    // Declared before the proxy, which is built from it: members are constructed in this order and
    // destroyed in reverse, so the proxy does not outlast the agent it forwards to.
    AgentProcess m_agent;
    AgentProxy m_proxy { m_agent };
    // Held by pointer because it needs the proxy's address, and is made only after the proxy is
    // known to listen.
    std::unique_ptr<TempSettings> m_settings;
    // A member and not a local of initTestCase, since the application keeps a pointer to an
    // installed translator and does not own it.
    QTranslator m_translator;
    QString m_petA, m_petB;
    // Readings of pet A: 14 days with three each make 42. Most expected counts derive from it.
    int m_countA = 0;
    const QDate m_from { 2024, 5, 1 };
    // The last day counts in full. Requests for the period therefore end at midnight of the
    // following day, 15 May.
    const QDate m_to { 2024, 5, 14 };
};

// The base figures repeat every 8 readings and get the day of the month added. The first reading
// is 55 + 1 = 56; the highest is reading 37, on 13 May, with 260 + 13 = 273. The spread puts
// readings below, inside and above the target range, which the trend test insists on.
static const int kValues[] = { 55, 95, 130, 180, 210, 260, 75, 140 };
// Three separate hours, 8, 12 and 20, so the hourly averages have exactly three points. The
// quarter and half hours let the daily view show that it places readings by minute and averages by
// full hour.
static const char *const kTimes[] = { "08:15", "12:30", "20:45" };

void TestGraphsViews::initTestCase()
{
    // Set ahead of the agent's start and of the date-times built below. In May this zone is at
    // +02:00, the offset written into the seeded readings and into the request texts the tests
    // compare, so a reading's day and local hour do not depend on the machine.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library take up the changed TZ at once.
    tzset();
    QVERIFY(m_agent.start());
    QVERIFY(m_proxy.isListening());
    m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent(m_proxy.url()));
    QVERIFY(m_translator.load(QStringLiteral(":/linguist_en_US.qm")));
    QCoreApplication::installTranslator(&m_translator);

    const QString owner = seed::addOwner(m_agent, QStringLiteral("Kim"));
    m_petA = seed::addPet(m_agent, owner, QStringLiteral("Rex"));
    m_petB = seed::addPet(m_agent, owner, QStringLiteral("Mimi"), QStringLiteral("Cat"));
    QJsonArray readings;
    // Runs on across days, so the value (every 8), the time (every 3) and the insulin (every 5)
    // cycle independently. Reading k falls on day k / 3 of the period, counted from 0; the curved
    // graph test uses this to work out its expected counts.
    int k = 0;
    for (QDate d = m_from; d <= m_to; d = d.addDays(1)) {
        for (const char *t : kTimes) {
            QJsonObject extra;
            // Readings 0, 5, 10 up to 40 carry insulin, nine in all. Each names two types but a
            // single amount from 1 to 7, so the second type has no figure of its own; the insulin
            // table shows 0 for it.
            if (k % 5 == 0)
                extra = { { "insulin_type", "Lantus|NPH" }, { "insulin_amount", QStringLiteral("%1").arg(k % 7 + 1) } };
            readings << seed::reading(m_petA, QString::number(kValues[k % 8] + d.day()),
                d.toString(Qt::ISODate) + 'T' + t + QStringLiteral(":00+02:00"), extra);
            ++k;
        }
    }
    m_countA = readings.size();
    // An empty code means the agent took the upload. The readings go straight to the agent, so
    // they leave no trace among the commands recorded by the proxy.
    QCOMPARE(AgentProcess::code(seed::upload(m_agent, readings)), QString());
    // Pet B gets two readings inside the same period, a count that cannot be mistaken for pet A's
    // 42 when the pet is switched.
    QCOMPARE(AgentProcess::code(seed::upload(m_agent,
                 { seed::reading(m_petB, "120", "2024-05-03T09:00:00+02:00"),
                     seed::reading(m_petB, "90", "2024-05-04T09:00:00+02:00") })),
        QString());
    VetData::instance()->getOwnersList();
    // The list is fetched asynchronously and brings a current pet with it. Pet A is chosen after
    // that, so the choice is not made ahead of the list's arrival.
    QTRY_VERIFY(!VetData::instance()->currentPetIdx().isEmpty());
    VetData::instance()->presetCurrentPetIdx(m_petA);
    QCOMPARE(VetData::instance()->currentPetIdx(), m_petA);
}

void TestGraphsViews::cleanupTestCase()
{
    // Balloons are reached through a static list and belong to no test, so what is left of them is
    // deleted once at the end.
    qDeleteAll(UIBalloonAlertView::balloons());
}

void TestGraphsViews::settle()
{
    // Every answer not held in, however late a loaded machine brings it.
    m_proxy.settle();
}

void TestGraphsViews::moveTo(ChartView *view, const QPointF &p)
{
    // Positions are in viewport pixels, because a graphics view takes its mouse events on its
    // viewport. The event is sent and not posted: the hover has been handled when this returns,
    // and callers can look at the pop-up straight away.
    QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
}

QPointF TestGraphsViews::pointPos(ChartView *view, int series, int index)
{
    // The index is the series' place in the order it was added to the chart. It must name a line
    // or scatter series; a bar series would make the cast null.
    auto *xy = qobject_cast<QXYSeries *>(view->chart()->series().at(series));
    // Goes from data value to chart position to viewport pixel, the last step rounding to whole
    // pixels. It reads the chart's present geometry, so a position taken before a resize or before
    // the layout has settled points elsewhere.
    return view->mapFromScene(view->chart()->mapToPosition(xy->at(index), xy));
}

void TestGraphsViews::snapshot(QWidget *w, const QString &name)
{
    // A failed check here returns from this helper only. The calling test is marked as failed but
    // runs on.
    QVERIFY(w->grab().save(TestPaths::artifactDir() + QStringLiteral("/graphs_") + name + QStringLiteral(".png")));
}

template <typename Graph> void TestGraphsViews::showAndLoad(Graph &graph, const QSize &size, Receiver &receiver)
{
    // Size and exposure come before the load, so the chart is laid out at its final size and hover
    // positions are real pixels. The receiver must be a fresh one, because the wait below expects
    // its first call. A failure leaves just this helper, which is why callers look at
    // currentTestFailed() before they touch the chart.
    graph.resize(size);
    graph.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    graph.setDateRange(&m_from, &m_to, &receiver, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE(receiver.seen.size(), 1);
    // Gives the event loop a few turns for pending layout and paint work before pointPos() reads
    // the geometry.
    QTest::qWait(20);
}

void TestGraphsViews::showAndLoad(CurvedGraph &graph, const QSize &size, Receiver &receiver)
{
    graph.resize(size);
    graph.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    // The end is midnight after the last day, 15 May 00:00. The graphs that take dates are given
    // 14 May and add the day themselves, so both overloads cover the same 42 readings. For a
    // CurvedGraph this overload is picked over the template, being an equally good match that is
    // no template.
    const QDateTime from(m_from, QTime(0, 0)), to(m_to.addDays(1), QTime(0, 0));
    graph.setDateRange(&from, &to, &receiver, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE(receiver.seen.size(), 1);
    QTest::qWait(20);
}

QJsonObject TestGraphsViews::agentReply(const QString &cmd, const QDate &from, const QDate &to)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    // Asks the agent directly and past the proxy, so the call is neither held nor recorded among
    // the graph's own requests. The period is built the way the graphs send it, with the end moved
    // to the following midnight, so the reply can serve as the expected value for what they draw.
    return m_agent.command(cmd,
        seed::period(m_petA, Settings::textToIsoDateTimeString(from.toString(format), format),
            Settings::textToIsoDateTimeString(to.addDays(1).toString(format), format)));
}

void TestGraphsViews::trendGraphDrawsPeriod()
{
    TrendGraph graph(0, nullptr);
    graph.resize(1000, 420);
    graph.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    Receiver receiver;
    // Gives -1 while there is no chart. The 42 expected below therefore shows that both the chart
    // and the filled model were there before the receiver was called.
    receiver.probe = [&] { return graph.chartView ? graph.model->count() : -1; };
    // Cleared so that the first getTrendgraph found below belongs to this graph and not to an
    // earlier test.
    m_proxy.commands.clear();
    graph.setDateRange(&m_from, &m_to, &receiver, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE(receiver.seen, QList<int> { m_countA });

    const QJsonObject request = sent("getTrendgraph").value(0);
    QCOMPARE(request.value("from_date").toString(), QStringLiteral("2024-05-01T00:00:00+02:00"));
    QCOMPARE(request.value("to_date").toString(), QStringLiteral("2024-05-15T00:00:00+02:00"));
    QCOMPARE(request.value("order").toString(), QStringLiteral("asc"));

    QChart *chart = graph.chartView->chart();
    const double begin = graph.model->getBeginPropose(), end = graph.model->getEndPropose();
    QVERIFY(begin > 0 && end > begin);
    int above = 0, inside = 0, below = 0;
    // Sorts the readings the way the chart is expected to: a reading equal to either limit counts
    // as inside.
    for (int i = 0; i < graph.model->count(); ++i) {
        const double g = graph.model->getGlucose(i);
        (g < begin ? below : g > end ? above : inside)++;
    }
    // Without at least one reading of each kind, the comparisons below could pass on empty series.
    QVERIFY(above > 0 && inside > 0 && below > 0);
    // Series 0 runs through all readings, and 1, 2 and 3 hold the dots above, inside and below.
    // Hovering uses series 0, so its indices are those of the model.
    QCOMPARE(qobject_cast<QXYSeries *>(chart->series().at(0))->count(), m_countA);
    QCOMPARE(qobject_cast<QXYSeries *>(chart->series().at(1))->count(), above);
    QCOMPARE(qobject_cast<QXYSeries *>(chart->series().at(2))->count(), inside);
    QCOMPARE(qobject_cast<QXYSeries *>(chart->series().at(3))->count(), below);
    QCOMPARE(qobject_cast<QScatterSeries *>(chart->series().at(1))->color(), QColor("#ec0000"));
    QCOMPARE(qobject_cast<QScatterSeries *>(chart->series().at(3))->color(), QColor("#0998f3"));

    auto *axisX = qobject_cast<QDateTimeAxis *>(chart->axes(Qt::Horizontal).value(0));
    QCOMPARE(axisX->min(), QDateTime(m_from, QTime(0, 0)));
    // The axis stops at the last millisecond of 14 May, although the request runs to midnight of
    // the 15th; otherwise an empty extra day would begin at the right edge.
    QCOMPARE(axisX->max(), QDateTime(m_to, QTime(23, 59, 59, 999)));
    QTRY_VERIFY(chart->plotArea().width() > 100);
    // Waited for, because the tick count follows the plot's width and that settles only with the
    // layout.
    QTRY_COMPARE(axisX->tickCount(), graph.model->getTickCount(int(chart->plotArea().width())));
    // One interval per started 130 pixels, plus the closing tick. A plot 900 pixels wide would
    // give 900 / 130 = 6.9, so 7 intervals and 8 ticks.
    QCOMPARE(axisX->tickCount(), int(std::ceil(chart->plotArea().width() / 130)) + 1);
    auto *axisY = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
    // Worked out again from the model's own limits and extremes, so the check follows the rule and
    // not fixed numbers that a change to the seed would upset.
    const GraphRules::Range range
        = GraphRules::glucoseRange(true, begin, end, graph.model->getMinGlucose(), graph.model->getMaxGlucose());
    QCOMPARE(axisY->min(), range.min);
    QCOMPARE(axisY->max(), range.max);
    QCOMPARE(axisY->labelFormat(), QStringLiteral("%.0lf"));
    QCOMPARE(axisY->titleText(), QStringLiteral("Glucose(mg/dL)"));
    QCOMPARE(qobject_cast<QLabel *>(graph.lowLabel()->widget())->text(), QString::number(begin));
    QCOMPARE(qobject_cast<QLabel *>(graph.highLabel()->widget())->text(), QString::number(end));
    // The upper label sits above the lower one, right of the plot.
    QVERIFY(graph.highLabel()->pos().y() < graph.lowLabel()->pos().y());
    // Scene y grows downwards, so the check above reads smaller as higher. This one keeps the
    // label out of the plotted area.
    QVERIFY(graph.highLabel()->pos().x() >= chart->plotArea().right());
    snapshot(&graph, QStringLiteral("trend"));
}

void TestGraphsViews::trendHoverByPixel()
{
    TrendGraph graph(0, nullptr);
    Receiver receiver;
    showAndLoad(graph, QSize(1000, 420), receiver);
    QVERIFY(!QTest::currentTestFailed());
    ChartGlucoseValueDialog *popup = graph.popup();
    QVERIFY(popup && !popup->isVisible());

    // The fifth reading: 12 May... whatever it is, its own texts come back.
    const int i = 20;
    // Index 20 is 6 * 3 + 2: the third reading of 7 May, at 20:45, with 210 + 7 = 217. The
    // expected texts come from the record itself, so they hold if the seed changes.
    const QJsonObject reading = graph.model->getRecord(i);
    // Four pixels off in both directions, since a user rarely hits the exact spot: the nearest
    // point within reach has to answer.
    moveTo(graph.chartView, pointPos(graph.chartView, 0, i) + QPointF(4, -4));
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->currentIndex, i);
    QCOMPARE(popup->titleText(), graph.model->getTimeSlotName(i));
    QCOMPARE(popup->valueText(), reading.value("glucose_data").toString());
    const QDateTime when = GraphRules::readingDateTime(reading);
    QCOMPARE(
        popup->bottomText(), when.toString("yyyy-MM-dd") + '\n' + when.toString(Settings::instance()->getTimeFormat()));
    QVERIFY(popup->colorStyle().contains(GraphRules::trendPopupColor(
        graph.model->getGlucose(i), graph.model->getBeginPropose(), graph.model->getEndPropose())));
    // Above the point, centred on it.
    const QPointF scenePos = graph.chartView->chart()->mapToPosition(
        qobject_cast<QXYSeries *>(graph.chartView->chart()->series().at(0))->at(i));
    // The place is computed from the point itself and not from the mouse, so the offset of the
    // hover does not move the pop-up.
    QCOMPARE(popup->pos(),
        GraphRules::popupPlace(int(scenePos.x()), int(scenePos.y()), popup->width(), popup->height(), true));
    snapshot(&graph, QStringLiteral("trend_hover"));

    // The report page draws the pop-up where it stands.
    QImage page(graph.size(), QImage::Format_ARGB32);
    page.fill(Qt::white);
    graph.renderValuePopup(&page, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
    // The pop-up's geometry is taken as lying in the chart view and is mapped to the graph, whose
    // coordinates the image shares. The centre pixel tells whether it was painted.
    const QPoint inside = graph.chartView->mapToParent(popup->geometry().center());
    QVERIFY(page.pixelColor(inside) != QColor(Qt::white));

    moveTo(graph.chartView, QPointF(2, 2));
    QVERIFY(!popup->isVisible());
    // INT_MAX stands for no point hovered. Being no valid index, it lets the next hover on any
    // point, including the one just left, fill the pop-up anew.
    QCOMPARE(popup->currentIndex, INT_MAX);
    // The same pixel is tested again with the pop-up hidden, which shows that the colour found
    // before came from the pop-up and not from the chart.
    page.fill(Qt::white);
    graph.renderValuePopup(&page, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
    QCOMPARE(page.pixelColor(inside), QColor(Qt::white));
}

void TestGraphsViews::trendAllDataPostsPeriod()
{
    CalendarSpy calendar;
    TrendGraph graph(0, nullptr);
    Receiver receiver;
    // Null dates ask for all data. The graph then learns the period from the readings and posts it
    // to the calendar, here 1 to 14 May.
    graph.setDateRange(nullptr, nullptr, &receiver, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE(receiver.seen.size(), 1);
    QCOMPARE(calendar.posts, (QList<QPair<QDate, QDate>> { { m_from, m_to } }));
    QCOMPARE(graph.model->count(), m_countA);
}

void TestGraphsViews::dailyTrendAveragesAndDay()
{
    DailyTrendGraph graph(nullptr);
    graph.resize(1000, 460);
    graph.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    Receiver receiver;
    // Three series are expected as long as no day is picked: the readings at 0, the averages at 1
    // and one more.
    receiver.probe = [&] { return graph.chartView() ? graph.chartView()->chart()->series().size() : -1; };
    graph.setDateRange(&m_from, &m_to, &receiver, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE(receiver.seen, QList<int> { 3 });
    QTest::qWait(20);

    const QJsonObject reply = agentReply(QStringLiteral("getDailyglucose"), m_from, m_to);
    QChart *chart = graph.chartView()->chart();
    auto *readings = qobject_cast<QXYSeries *>(chart->series().at(0));
    QCOMPARE(readings->count(), m_countA);
    // The x axis counts hours as decimals: 08:15 is 8 + 15 / 60 = 8.25, and 20:45 is 20.75.
    QCOMPARE(readings->at(0).x(), 8.25);
    QCOMPARE(readings->at(2).x(), 20.75);
    // Only the three hours with readings have an average point.
    auto *averages = qobject_cast<QXYSeries *>(chart->series().at(1));
    QCOMPARE(averages->count(), 3);
    QCOMPARE(averages->at(0).x(), 8.0);
    QCOMPARE(averages->pointsVector().toList(), GraphRules::hourlyPoints(reply.value("allday").toObject()));
    auto *axisX = qobject_cast<QValueAxis *>(chart->axes(Qt::Horizontal).value(0));
    // From 0 to 24, 13 ticks are one every two hours; the 25 expected for wide pages are one every
    // hour.
    QCOMPARE(axisX->tickCount(), 13);
    QCOMPARE(axisX->max(), 24.0);

    // A reading of the morning slot is captioned Morning in this view too.
    const QString slot0 = reply.value("glucose0").toObject().value("time_slot").toString();
    QCOMPARE(slot0, QStringLiteral("bb"));
    QCOMPARE(graph.timeSlotCaption(0), QStringLiteral("Morning"));

    auto *list = graph.findChild<QListWidget *>("listWidget");
    // Both ends count: 13 days from the first to the last, plus one, make 14 rows. Row 2 is
    // therefore 3 May and row 5 is 6 May.
    QCOMPARE(list->count(), m_from.daysTo(m_to) + 1);
    QCOMPARE(list->item(2)->text(), QStringLiteral("2024-05-03"));
    QListWidgetItem *day = list->item(2);
    list->setCurrentItem(day);
    // Setting the current item alone does not send itemClicked, so the signal a real click would
    // bring is emitted by hand.
    emit list->itemClicked(day);
    // A picked day adds two series, and its points are at place 3. Picking another day must leave
    // the total at five, or the overlays would pile up.
    QCOMPARE(chart->series().size(), 5);
    auto *dayLine = qobject_cast<QXYSeries *>(chart->series().at(3));
    QCOMPARE(dayLine->pointsVector().toList(),
        GraphRules::hourlyPoints(GraphRules::dayEntry(reply, QStringLiteral("2024-05-03"))));
    QCOMPARE(dayLine->count(), 3);

    // The day's point wins and its pop-up is titled by the day.
    ChartGlucoseValueDialog *popup = graph.popup();
    moveTo(graph.chartView(), pointPos(graph.chartView(), 3, 0));
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->titleText(), QStringLiteral("2024-05-03"));
    QVERIFY(popup->colorStyle().contains("#e74620"));
    QCOMPARE(popup->bottomText(), QTime(8, 0).toString(Settings::instance()->getTimeFormat()));
    snapshot(&graph, QStringLiteral("daily_trend_day"));
    // Same index on another curve fills the pop-up anew.
    moveTo(graph.chartView(), pointPos(graph.chartView(), 1, 0));
    // The index stays 0 while the curve changes, so a pop-up that compared indices alone would
    // keep the texts of the day's point.
    QCOMPARE(popup->currentIndex, 0);
    QCOMPARE(popup->titleText(), QStringLiteral("Average\nValues"));
    QVERIFY(popup->colorStyle().contains("#00604f"));
    snapshot(&graph, QStringLiteral("daily_trend_average"));

    // Another day replaces the overlay.
    emit list->itemClicked(list->item(5));
    QCOMPARE(chart->series().size(), 5);
    QCOMPARE(qobject_cast<QXYSeries *>(chart->series().at(3))->pointsVector().toList(),
        GraphRules::hourlyPoints(GraphRules::dayEntry(reply, QStringLiteral("2024-05-06"))));

    // Wide pages get one tick per hour.
    graph.resize(1501, 460);
    // Checked without waiting, so the graph must set its ticks within the resize itself. The steps
    // go down from 1501: 1450 still has hourly ticks, 1399 is back at 13.
    QCOMPARE(axisX->tickCount(), 25);
    graph.resize(1450, 460);
    QCOMPARE(axisX->tickCount(), 25);
    graph.resize(1399, 460);
    QCOMPARE(axisX->tickCount(), 13);
    graph.resize(1000, 460);
    graph.hideDayList();
    QVERIFY(list->isHidden());
    snapshot(&graph, QStringLiteral("daily_trend_report"));
}

// A failed load leaves no readings of the earlier one under the page's
// notice, and the chart and the data its hover reads stay together.
void TestGraphsViews::dailyTrendNullReplyLeavesNoReadings()
{
    DailyTrendGraph graph(nullptr);
    Receiver receiver;
    showAndLoad(graph, QSize(1000, 460), receiver);
    QVERIFY(!QTest::currentTestFailed());
    const int i = 7;
    // Taken while the point is still drawn. After the failed load the series is empty, and there
    // would be no point left to ask for its position.
    const QPointF where = pointPos(graph.chartView(), 0, i);
    QVERIFY(!graph.loadNotice()->isVisible());

    // Holding is switched on before the request goes out; otherwise the agent's real answer could
    // arrive ahead of the error.
    m_proxy.holding = true;
    // Requests are not cleared between tests, so they are counted and addressed from here.
    const int before = m_proxy.requests.size();
    graph.setDateRange(&m_from, &m_to, &receiver, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE(m_proxy.requests.size(), before + 1);
    m_proxy.holding = false;
    // Answers in the agent's place with an HTTP 500 and no body. The receiver is still called,
    // which is what the page relies on to learn that the load is over.
    m_proxy.respond(m_proxy.requests.last(), 500, QByteArray());
    QTRY_COMPARE(receiver.seen.size(), 2);

    QVERIFY(graph.loadNotice()->isVisible());
    QCOMPARE(graph.data().value("glucose").toObject().value("count").toString().toInt(), 0);
    ChartView *view = graph.chartView();
    QVERIFY(view);
    // The chart is kept and the series is emptied. Hovering where a point used to be then finds
    // nothing, and cannot reach into data that has been replaced.
    QVERIFY(qobject_cast<QScatterSeries *>(view->chart()->series().value(0))->points().isEmpty());
    moveTo(view, where);
    QVERIFY(!graph.popup() || !graph.popup()->isVisible());
}

void TestGraphsViews::weeklyBars()
{
    CalendarSpy calendar;
    AverageGlucoseAnalysis graph(nullptr);
    Receiver receiver;
    showAndLoad(graph, QSize(1000, 460), receiver);
    QVERIFY(!QTest::currentTestFailed());
    // A load with given dates posts nothing; the calendar already shows that period.
    QVERIFY(calendar.posts.isEmpty());

    const QJsonObject weekly
        = agentReply(QStringLiteral("getAverageanalysis"), m_from, m_to).value("weekly_average").toObject();
    QCOMPARE(graph.bars()->count(), 7);
    for (int d = 0; d < 7; ++d) {
        QCOMPARE(graph.bars()->at(d),
            qreal(weekly.value(QLatin1String(AverageGlucoseAnalysis::kWeekdayKeys[d])).toString().toFloat()));
        QCOMPARE(graph.counts().at(d),
            weekly.value(QLatin1String(AverageGlucoseAnalysis::kWeekdayKeys[d]) + QStringLiteral("_count")).toString());
    }
    QVERIFY(AverageGlucoseAnalysis::hasWeeklyData(weekly));

    // The slot is called by name with a bar index of the test's choosing, in place of finding the
    // bar by pixel. The argument types are matched as text, so QtCharts::QBarSet * has to be
    // spelled as in the slot's declaration.
    QVERIFY(QMetaObject::invokeMethod(
        &graph, "weekHovered", Q_ARG(bool, true), Q_ARG(int, 3), Q_ARG(QtCharts::QBarSet *, graph.bars())));
    AverageGlucoseAnalysisDialog *popup = graph.popup();
    QVERIFY(popup->isVisible());
    // The title gives the day's count over the week's, as in 6/42 for a weekday that occurs twice
    // in the two weeks.
    QCOMPARE(popup->titleText(), graph.counts().at(3) + '/' + weekly.value("weekly_count").toString());
    QCOMPARE(popup->valueText(), QString::number(graph.bars()->at(3)));
    QCOMPARE(popup->unitText(), QStringLiteral("mg/dL"));
    snapshot(&graph, QStringLiteral("weekly_average"));
    QVERIFY(QMetaObject::invokeMethod(
        &graph, "weekHovered", Q_ARG(bool, false), Q_ARG(int, 3), Q_ARG(QtCharts::QBarSet *, graph.bars())));
    QVERIFY(!popup->isVisible());
}

void TestGraphsViews::curvedGraphCriterion_data()
{
    QTest::addColumn<QString>("unit");
    QTest::newRow("mg/dL") << "mg/dL";
    QTest::newRow("mmol/L") << "mmol/L";
}

void TestGraphsViews::curvedGraphCriterion()
{
    QFETCH(QString, unit);
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), unit);
    Settings::instance()->setGlucoseCurveStandard(150);
    CurvedGraph graph(0, nullptr);
    graph.resize(883, 477);
    graph.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    // The criterion is shown in mg/dL in both rows, also while the readings are shown in mmol/L.
    QCOMPARE(graph.findChild<QLineEdit *>("lineEdit_standard")->text(), QStringLiteral("150"));
    Receiver receiver;
    const QDateTime from(m_from, QTime(0, 0)), to(m_to.addDays(1), QTime(0, 0));
    graph.setDateRange(&from, &to, &receiver, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE(receiver.seen.size(), 1);
    QTest::qWait(20);
    // Put back as soon as the graph is drawn. The counts below come from series already filled,
    // while the reload at the end of the test runs in mg/dL for both rows.
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));

    // The same readings are judged alike in either unit.
    int expectedAbove = 0;
    // Rebuilds the seed: reading k has base k % 8 and lies on day k / 3. The bases 180, 210 and
    // 260 come up 15 times and are above 150; 140 passes it twice, as 151 on 11 May and 154 on 14
    // May. That makes 17 above and 25 at or below.
    for (int k = 0; k < m_countA; ++k)
        expectedAbove += kValues[k % 8] + m_from.addDays(k / 3).day() > 150;
    QChart *chart = graph.chartView->chart();
    // Unlike the trend graph, this one has two kinds of dots: series 1 strictly above the
    // criterion, series 2 at or below it.
    QCOMPARE(qobject_cast<QXYSeries *>(chart->series().at(1))->count(), expectedAbove);
    QCOMPARE(qobject_cast<QXYSeries *>(chart->series().at(2))->count(), m_countA - expectedAbove);

    // Insulin: Lantus|NPH on every fifth reading, two rows each.
    const QJsonArray rows = graph.insulinTableRows();
    // The division rounds up: (42 + 4) / 5 = 9 readings with insulin, and so 18 rows.
    QCOMPARE(rows.size(), 2 * ((m_countA + 4) / 5));
    QCOMPARE(rows.at(0).toObject().value("c_index").toString(), QStringLiteral("1"));
    QCOMPARE(rows.at(0).toObject().value("c_insulin_type").toString(), QStringLiteral("Lantus"));
    QCOMPARE(rows.at(1).toObject().value("c_insulin_amount").toString(), QStringLiteral("0"));
    QCOMPARE(graph.numberOfRows(), rows.size());
    // An index one past the end must give no cell.
    QVERIFY(!graph.cellForRowAtIndex(rows.size()));

    // A dose row opens the reading it belongs to for editing.
    QString opened;
    // The call below returns only after its dialog is closed, so the closing is arranged
    // beforehand. The timer fires inside the dialog's event loop, notes which reading was opened
    // and closes it; without it the test would hang there.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<ManualinputDialog *>(w); dialog && dialog->isVisible()) {
                opened = dialog->record().value(QStringLiteral("idx"));
                dialog->close();
            }
        }
    });
    // Rows 0 and 1 belong to the first dosed reading, so row 2 is the first row of the second one.
    // A table that took the row number for the reading number would open the wrong record.
    graph.didSelectRowAtIndex(2);
    QCOMPARE(opened, rows.at(2).toObject().value("idx").toString());
    // Two missing values would compare equal above, so the identifier must also be there.
    QVERIFY(!opened.isEmpty());

    // Runs at or below the criterion: more than four, so none is listed.
    const QStringList lines = [&] {
        // A reading above the criterion is entered as time zero, which marks a break:
        // durationLines() gets one entry per reading and can tell where a run ends.
        QList<QDateTime> marks;
        for (int i = 0; i < graph.model->count(); ++i)
            marks << (graph.model->getGlucoseMgdl(i) <= 150 ? QDateTime::fromMSecsSinceEpoch(graph.model->getTime(i))
                                                            : QDateTime::fromMSecsSinceEpoch(0));
        return GraphRules::durationLines(marks);
    }();
    QCOMPARE(graph.durationLabels().size(), lines.size() > 4 ? 0 : lines.size());
    QCOMPARE(
        graph.findChild<QLabel *>("label_lowest")->text(), QString::number(graph.model->getLowestGlucose(), 'g', 6));
    // The slash of the unit would be taken for a folder in the file name.
    snapshot(&graph, QStringLiteral("curved_") + QString(unit).replace('/', '_'));

    // A criterion of 250 reloads and leaves the edit enabled afterwards.
    const int sentBefore = sent("getTrendgraph").size();
    graph.findChild<QLineEdit *>("lineEdit_standard")->setText(QStringLiteral("250"));
    // The edit is locked as soon as the new text starts the reload, and opens again when the reply
    // is in. Waiting for that also makes sure that the request has been recorded before it is
    // counted.
    QVERIFY(!graph.findChild<QLineEdit *>("lineEdit_standard")->isEnabled());
    QTRY_VERIFY(graph.findChild<QLineEdit *>("lineEdit_standard")->isEnabled());
    QCOMPARE(sent("getTrendgraph").size(), sentBefore + 1);
    QCOMPARE(Settings::instance()->getGlucoseCurveStandard(), 250);
    graph.findChild<QLineEdit *>("lineEdit_standard")->setText(QStringLiteral("700"));
    // 700 is not accepted, and the stored criterion stays at 250.
    QCOMPARE(Settings::instance()->getGlucoseCurveStandard(), 250);
    Settings::instance()->setGlucoseCurveStandard(150);
}

void TestGraphsViews::curvedGraphJudgesInMgdl_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("criterion");
    QTest::addColumn<int>("atOrBelow");
    for (const char *unit : { "mg/dL", "mmol/L" }) {
        // The readings are 70, 71, 239, 240 and 241, and a reading equal to the criterion counts
        // as at or below. So 70 takes one, 71 takes two and 240 takes four.
        QTest::addRow("%s, criterion 70", unit) << unit << 70 << 1;
        QTest::addRow("%s, criterion 71", unit) << unit << 71 << 2;
        QTest::addRow("%s, criterion 240", unit) << unit << 240 << 4;
    }
}

// 70 and 71 mg/dL both show as "3.9" mmol/L: the dots are judged in mg/dL,
// so a criterion of 70 parts them in either unit.
void TestGraphsViews::curvedGraphJudgesInMgdl()
{
    QFETCH(QString, unit);
    QFETCH(int, criterion);
    QFETCH(int, atOrBelow);
    // Each row gets a pet of its own, so its five readings do not mix with those of the rows
    // before or with pet A's.
    const QString pet = seed::addPet(m_agent, seed::addOwner(m_agent), QStringLiteral("Limits"));
    QJsonArray readings;
    int minute = 10;
    for (const char *value : { "70", "71", "239", "240", "241" })
        readings << seed::reading(pet, value, QStringLiteral("2024-05-06T08:%1:00+02:00").arg(minute++));
    // The readings lie a minute apart, from 08:10 to 08:14, so no two share a time.
    QCOMPARE(AgentProcess::code(seed::upload(m_agent, readings)), QString());
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), unit);
    Settings::instance()->setGlucoseCurveStandard(criterion);
    VetData::instance()->presetCurrentPetIdx(pet);

    CurvedGraph graph(0, nullptr);
    Receiver receiver;
    showAndLoad(graph, QSize(883, 477), receiver);
    // Unit, criterion and pet go back before the checks, because a failed check leaves the test at
    // once. The dots are drawn by then and keep their counts.
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
    Settings::instance()->setGlucoseCurveStandard(150);
    VetData::instance()->presetCurrentPetIdx(m_petA);

    QChart *chart = graph.chartView->chart();
    QCOMPARE(qobject_cast<QXYSeries *>(chart->series().at(2))->count(), atOrBelow);
    QCOMPARE(qobject_cast<QXYSeries *>(chart->series().at(1))->count(), 5 - atOrBelow);
}

void TestGraphsViews::hiLoReadingsPopUpAsHiAndLo_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("marked"); // false: figures beyond the range without a mark, as protocols 1 and 2 send
    QTest::newRow("mg/dL") << "mg/dL"
                           << "150" << true;
    QTest::newRow("mmol/L") << "mmol/L"
                            << "8.3" << true;
    QTest::newRow("mmol/L, unmarked figures") << "mmol/L"
                                              << "8.3" << false;
}

// Readings a meter marked Hi and Lo, or sent beyond 10 to 600 without a mark,
// are drawn at their counting figures, but every pop-up of one reading says
// Hi or Lo, as the logbook does, without a unit.
void TestGraphsViews::hiLoReadingsPopUpAsHiAndLo()
{
    QFETCH(QString, unit);
    QFETCH(QString, plain);
    QFETCH(bool, marked);
    const QString pet = seed::addPet(m_agent, seed::addOwner(m_agent), QStringLiteral("Marks"));
    auto meterReading = [&](const char *value, const char *time, const char *mark) {
        // In the unmarked row each flag is sent as "0", and the figures 65535 and 0 have to speak
        // for themselves.
        return seed::reading(pet, value, QStringLiteral("2024-05-05T%1:00+02:00").arg(time),
            { { "manual", "SN0001" }, { "flag_hilo", marked ? mark : "0" } });
    };
    const QJsonObject up = seed::upload(m_agent,
        { meterReading("65535", "08:30", "Hi"), meterReading("0", "12:30", "Lo"), meterReading("150", "20:30", "") });
    // All three must be stored, the extreme figures included; a rejected one would shift the
    // indices used below.
    QCOMPARE(up.value("upload").toObject().value("added").toString(), QStringLiteral("3"));
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), unit);
    VetData::instance()->presetCurrentPetIdx(pet);
    // Runs on every way out, also when a check in the middle fails, so later tests find pet A and
    // mg/dL again.
    const auto restore = qScopeGuard([this] {
        Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
        VetData::instance()->presetCurrentPetIdx(m_petA);
    });
    // In order of time, which is the order of the points in series 0 of each graph. 150 mg/dL is
    // about 8.33 mmol/L and shows as 8.3.
    const QStringList expected { "Hi", "Lo", plain };
    // A mark is no amount: no unit beside it.
    const QStringList expectedUnit { QString(), QString(), unit };

    TrendGraph trend(0, nullptr);
    Receiver trendLoaded;
    showAndLoad(trend, QSize(1000, 420), trendLoaded);
    QCOMPARE(trend.model->count(), 3);
    for (int i = 0; i < 3; ++i) {
        moveTo(trend.chartView, pointPos(trend.chartView, 0, i) + QPointF(4, -4));
        QVERIFY(trend.popup()->isVisible());
        QCOMPARE(trend.popup()->valueText(), expected[i]);
        QCOMPARE(trend.popup()->unitText(), expectedUnit[i]);
    }
    snapshot(&trend, QStringLiteral("trend_hi_") + QString(unit).replace('/', '_'));

    DailyTrendGraph daily(nullptr);
    Receiver dailyLoaded;
    showAndLoad(daily, QSize(1000, 460), dailyLoaded);
    for (int i = 0; i < 3; ++i) {
        moveTo(daily.chartView(), pointPos(daily.chartView(), 0, i));
        QVERIFY(daily.popup()->isVisible());
        QCOMPARE(daily.popup()->titleText(), daily.timeSlotCaption(i));
        QCOMPARE(daily.popup()->valueText(), expected[i]);
        QCOMPARE(daily.popup()->unitText(), expectedUnit[i]);
    }

    CurvedGraph curved(0, nullptr);
    Receiver curvedLoaded;
    showAndLoad(curved, QSize(883, 477), curvedLoaded);
    for (int i = 0; i < 3; ++i) {
        moveTo(curved.chartView, pointPos(curved.chartView, 0, i) + QPointF(4, -4));
        QVERIFY(curved.popup()->isVisible());
        QCOMPARE(curved.popup()->valueText(), expected[i]);
        QCOMPARE(curved.popup()->unitText(), expectedUnit[i]);
    }
    // The lowest reading is the one marked Lo, so the label must carry the mark as well and not
    // the figure it is drawn at.
    QCOMPARE(curved.findChild<QLabel *>("label_lowest")->text(), QStringLiteral("Lo"));
}

void TestGraphsViews::petChangeReloads()
{
    TrendGraph trend(0, nullptr);
    DailyTrendGraph daily(nullptr);
    AverageGlucoseAnalysis weekly(nullptr);
    Receiver receiver;
    trend.setDateRange(&m_from, &m_to, &receiver, SLOT(loaded(QJsonObject *)));
    daily.setDateRange(&m_from, &m_to, &receiver, SLOT(loaded(QJsonObject *)));
    weekly.setDateRange(&m_from, &m_to, &receiver, SLOT(loaded(QJsonObject *)));
    // The three graphs share one receiver, so three calls mean that each has loaded once. None of
    // them needs to be shown for that.
    QTRY_COMPARE(receiver.seen.size(), 3);
    QCOMPARE(trend.model->count(), m_countA);

    m_proxy.commands.clear();
    // The row is looked up, since the order of the pets in the list is the agent's affair. With
    // two rows, 1 - rowB is the way back to pet A.
    const int rowB
        = VetData::instance()->petsList().value("pet1").toObject().value("pet_idx").toString() == m_petB ? 1 : 0;
    // No graph is told to load. Each has to notice the change itself and ask again for the period
    // it already shows, which the to_date check below confirms.
    VetData::instance()->setCurrentPetIndex(rowB);
    QTRY_COMPARE(trend.model->count(), 2);
    QTRY_COMPARE(daily.data().value("glucose").toObject().value("count").toString(), QStringLiteral("2"));
    QTRY_COMPARE(sent("getAverageanalysis").size(), 1);
    for (const char *cmd : { "getTrendgraph", "getDailyglucose", "getAverageanalysis" }) {
        QCOMPARE(sent(cmd).value(0).value("pet_idx").toString(), m_petB);
        QCOMPARE(sent(cmd).value(0).value("to_date").toString(), QStringLiteral("2024-05-15T00:00:00+02:00"));
    }
    QCOMPARE(qobject_cast<QXYSeries *>(trend.chartView->chart()->series().at(0))->count(), 2);
    VetData::instance()->setCurrentPetIndex(1 - rowB);
    QTRY_COMPARE(trend.model->count(), m_countA);
    // The trend graph is known to be back, but the other two may still await replies. They are let
    // in before the graphs go.
    settle();
}

void TestGraphsViews::twoLoadsKeepNewest_data()
{
    QTest::addColumn<bool>("newestFirst");
    QTest::addColumn<bool>("allData");
    QTest::newRow("newest answered first") << true << false;
    QTest::newRow("oldest answered first") << false << false;
    QTest::newRow("all data twice") << true << true;
}

void TestGraphsViews::twoLoadsKeepNewest()
{
    QFETCH(bool, newestFirst);
    QFETCH(bool, allData);
    CalendarSpy calendar;
    TrendGraph graph(0, nullptr);
    Receiver receiver;
    // Records the count at each call, so a receiver called with the superseded data would leave a
    // 42 where 6 is expected.
    receiver.probe = [&] { return graph.model->count(); };
    const QDate shortTo = m_from.addDays(1);
    const int before = m_proxy.requests.size();
    // Both requests must be under way at once, so the replies are held until the second has
    // arrived.
    m_proxy.holding = true;
    graph.setDateRange(nullptr, nullptr, &receiver, SLOT(loaded(QJsonObject *)));
    if (allData)
        graph.setDateRange(nullptr, nullptr, &receiver, SLOT(loaded(QJsonObject *)));
    else
        graph.setDateRange(&m_from, &shortTo, &receiver, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE(m_proxy.requests.size(), before + 2);
    m_proxy.holding = false;
    // The short period is 1 and 2 May with three readings each, so 6.
    const int newestCount = allData ? m_countA : 6;
    // The two requests may reach the proxy in either order; the newest is the
    // one for the short period (all-data requests are alike).
    const bool swapped = !allData
        && m_proxy.requests.at(before).command().value("data").toArray().at(0).toObject().value("to_date").toString()
            == QStringLiteral("2024-05-03T00:00:00+02:00");
    auto answer = [&](int k) { m_proxy.forward(m_proxy.requests.at(before + (swapped ? 1 - k : k))); };
    if (allData) {
        answer(0);
        answer(1);
        // Both loads report, and both when the newest data is in: the receiver of a superseded
        // load is not left waiting, and it sees the same readings as the other.
        QTRY_COMPARE(receiver.seen, (QList<int> { newestCount, newestCount }));
    } else if (newestFirst) {
        answer(1);
        QTRY_COMPARE(receiver.seen, (QList<int> { newestCount, newestCount }));
        answer(0);
    } else {
        answer(0);
        // That nothing happens cannot be waited for, so the old reply gets a fixed time in which
        // it could do harm.
        QTest::qWait(200);
        QVERIFY(receiver.seen.isEmpty());
        answer(1);
        QTRY_COMPARE(receiver.seen, (QList<int> { newestCount, newestCount }));
    }
    QTest::qWait(200);
    // The superseded reply changed nothing and posted nothing.
    QCOMPARE(receiver.seen.size(), 2);
    QCOMPARE(graph.model->count(), newestCount);
    QCOMPARE(qobject_cast<QXYSeries *>(graph.chartView->chart()->series().at(0))->count(), newestCount);
    // All data twice posts the period once and not per load. With a short period on top nothing is
    // posted, as the all-data reply was superseded.
    QCOMPARE(calendar.posts.size(), allData ? 1 : 0);
    settle();
}

void TestGraphsViews::goneReceiverOrGraphIsSkipped()
{
    auto graph = std::make_unique<DailyTrendGraph>(nullptr);
    auto gone = std::make_unique<Receiver>();
    Receiver kept;
    const int before = m_proxy.requests.size();
    m_proxy.holding = true;
    graph->setDateRange(&m_from, &m_to, gone.get(), SLOT(loaded(QJsonObject *)));
    graph->setDateRange(&m_from, &m_to, &kept, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE(m_proxy.requests.size(), before + 2);
    // The receiver goes while both replies are outstanding. The graph must drop it and still call
    // the one that is left, exactly once.
    gone.reset();
    m_proxy.holding = false;
    for (int k = 0; k < 2; ++k)
        m_proxy.forward(m_proxy.requests.at(before + k));
    QTRY_COMPARE(kept.seen.size(), 1);

    // A graph closed while its load is under way takes no reply.
    m_proxy.holding = true;
    graph->setDateRange(&m_from, &m_to, &kept, SLOT(loaded(QJsonObject *)));
    QTRY_COMPARE(m_proxy.requests.size(), before + 3);
    // Here the graph itself goes first. The reply then has no one to take it, and the receiver,
    // which is still alive, must not be called.
    graph.reset();
    m_proxy.holding = false;
    m_proxy.forward(m_proxy.requests.at(before + 2));
    QTest::qWait(300);
    QCOMPARE(kept.seen.size(), 1);
    settle();
}

std::shared_ptr<QTranslator> TestGraphsViews::korean()
{
    auto *table = new QTranslator;
    // Loaded before anything is changed: on failure the English state is untouched, and the null
    // result fails the caller's check.
    if (!table->load(QStringLiteral(":/linguist_ko_KR.qm"))) {
        delete table;
        return nullptr;
    }
    QCoreApplication::removeTranslator(&m_translator);
    QCoreApplication::installTranslator(table);
    Startup::ensureNanumFont();
    Settings::instance()->setValue(QStringLiteral("language_type"), QStringLiteral("ko_KR"));
    // The deleter undoes the change, so Korean lasts as long as the caller keeps the pointer.
    // Callers take it ahead of their graphs: locals are destroyed in reverse, and the graphs are
    // gone when English returns.
    return std::shared_ptr<QTranslator>(table, [this](QTranslator *gone) {
        Settings::instance()->setValue(QStringLiteral("language_type"), QStringLiteral("en_US"));
        QCoreApplication::removeTranslator(gone);
        delete gone;
        QCoreApplication::installTranslator(&m_translator);
    });
}

void TestGraphsViews::koreanPictures()
{
    const auto screen = korean();
    QVERIFY(screen);

    DailyTrendGraph daily(nullptr);
    Receiver receiver;
    showAndLoad(daily, QSize(1000, 460), receiver);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(daily.timeSlotCaption(0), QStringLiteral("아침"));
    moveTo(daily.chartView(), pointPos(daily.chartView(), 0, 1));
    QCOMPARE(daily.popup()->titleText(), daily.timeSlotCaption(1));
    snapshot(&daily, QStringLiteral("daily_trend_ko"));

    TrendGraph trend(0, nullptr);
    Receiver trendReceiver;
    showAndLoad(trend, QSize(1000, 420), trendReceiver);
    QVERIFY(!QTest::currentTestFailed());
    moveTo(trend.chartView, pointPos(trend.chartView, 0, 30));
    QVERIFY(trend.popup()->isVisible());
    snapshot(&trend, QStringLiteral("trend_ko"));

    AverageGlucoseAnalysis weekly(nullptr);
    Receiver weeklyReceiver;
    showAndLoad(weekly, QSize(1000, 460), weeklyReceiver);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(weekly.findChild<QLabel *>("dayTitleLabel")->text(), QStringLiteral("요일별 평균 혈당"));
    snapshot(&weekly, QStringLiteral("weekly_average_ko"));
}

// Korean and mmol/L, the highest reading of each graph hovered: every pop-up
// shows its value, unit and bottom lines whole, placed by its own width.
void TestGraphsViews::koreanMmolPopupsShowWhole()
{
    const auto screen = korean();
    QVERIFY(screen);
    Settings *settings = Settings::instance();
    settings->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mmol/L"));
    const auto restore
        = qScopeGuard([&] { settings->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL")); });
    const QStringList title { QStringLiteral("label1") };
    // Gives the first of equal highest points; an empty list gives 0, so the caller needs at least
    // one point.
    const auto highest = [](const QVector<QPointF> &points) {
        int top = 0;
        for (int i = 1; i < points.size(); ++i)
            top = points.at(i).y() > points.at(top).y() ? i : top;
        return top;
    };

    TrendGraph trend(0, nullptr);
    Receiver trendLoaded;
    showAndLoad(trend, QSize(1000, 420), trendLoaded);
    QVERIFY(!QTest::currentTestFailed());
    auto *line = qobject_cast<QXYSeries *>(trend.chartView->chart()->series().at(0));
    const int top = highest(line->pointsVector());
    // Makes sure that the value has two digits before the point, the widest text to fit. The
    // seed's highest, 273 mg/dL, is about 15.2 mmol/L.
    QVERIFY(line->at(top).y() >= 10.0);
    moveTo(trend.chartView, pointPos(trend.chartView, 0, top));
    ChartGlucoseValueDialog *popup = trend.popup();
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->unitText(), QStringLiteral("mmol/L"));
    QVERIFY2(ShownText::cutLines(popup, title).isEmpty(), qPrintable(ShownText::cutLines(popup, title)));
    // The Korean mmol/L texts need more than 105 pixels. The place checked next must therefore
    // come from the pop-up's actual width, or it would sit off centre.
    QVERIFY(popup->width() > 105);
    const QPointF at = trend.chartView->chart()->mapToPosition(line->at(top), line);
    QCOMPARE(popup->pos(), GraphRules::popupPlace(int(at.x()), int(at.y()), popup->width(), popup->height(), true));
    snapshot(&trend, QStringLiteral("trend_popup_ko_mmol"));

    DailyTrendGraph daily(nullptr);
    Receiver dailyLoaded;
    showAndLoad(daily, QSize(1000, 460), dailyLoaded);
    QVERIFY(!QTest::currentTestFailed());
    auto *readings = qobject_cast<QXYSeries *>(daily.chartView()->chart()->series().at(0));
    moveTo(daily.chartView(), pointPos(daily.chartView(), 0, highest(readings->pointsVector())));
    QVERIFY(daily.popup()->isVisible());
    QVERIFY2(
        ShownText::cutLines(daily.popup(), title).isEmpty(), qPrintable(ShownText::cutLines(daily.popup(), title)));
    snapshot(&daily, QStringLiteral("daily_trend_popup_ko_mmol"));

    AverageGlucoseAnalysis weekly(nullptr);
    Receiver weeklyLoaded;
    showAndLoad(weekly, QSize(1000, 460), weeklyLoaded);
    QVERIFY(!QTest::currentTestFailed());
    // Picks the tallest bar, the first of equals, as the longest value the weekly pop-up has to
    // show.
    int day = 0;
    for (int d = 1; d < 7; ++d)
        day = weekly.bars()->at(d) > weekly.bars()->at(day) ? d : day;
    QVERIFY(QMetaObject::invokeMethod(
        &weekly, "weekHovered", Q_ARG(bool, true), Q_ARG(int, day), Q_ARG(QtCharts::QBarSet *, weekly.bars())));
    QVERIFY(weekly.popup()->isVisible());
    QCOMPARE(weekly.popup()->unitText(), QStringLiteral("mmol/L"));
    QVERIFY2(
        ShownText::cutLines(weekly.popup(), title).isEmpty(), qPrintable(ShownText::cutLines(weekly.popup(), title)));
    snapshot(&weekly, QStringLiteral("weekly_popup_ko_mmol"));
}

void TestGraphsViews::twoWeekSummaryStacksViews()
{
    TwoweekSummary page(nullptr);
    page.resize(900, 800);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Nothing is loaded until a period is given.
    QVERIFY(!page.trendGraph()->chartView);
    QCOMPARE(page.trendGraph()->minimumHeight(), 400);
    QCOMPARE(page.statistics()->maximumHeight(), 500);
    QCOMPARE(page.grid()->minimumWidth(), 800);

    m_proxy.commands.clear();
    page.setDateRange(nullptr, nullptr);
    QTRY_COMPARE(page.trendGraph()->model->count(), m_countA);
    QTRY_VERIFY(sent("getLogbook1").size() >= 1);
    QTRY_VERIFY(sent("getLogbook2").size() >= 1);
    for (const char *cmd : { "getTrendgraph", "getLogbook2", "getLogbook1" })
        QCOMPARE(sent(cmd).value(0).value("days").toString(), QStringLiteral("-1"));
    settle();
    QTest::qWait(300);

    // The trend graph's pop-up is drawn onto a page through the summary.
    TrendGraph *trend = page.trendGraph();
    // The page stacks its views and gives the graph its width late, so the hover waits for a plot
    // of usable size.
    QTRY_VERIFY(trend->chartView->chart()->plotArea().width() > 100);
    moveTo(trend->chartView, pointPos(trend->chartView, 0, 25));
    QVERIFY(trend->popup()->isVisible());
    // Sized after the trend graph and not the page: the summary passes the drawing on, and the
    // pop-up lands at its place within the graph.
    QImage image(trend->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    page.renderValuePopup(&image, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
    QVERIFY(image.pixelColor(trend->chartView->mapToParent(trend->popup()->geometry().center())) != QColor(Qt::white));
    snapshot(&page, QStringLiteral("two_week_summary"));
}

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the classes with Q_OBJECT are declared in this source and not in a header.
QTEST_MAIN(TestGraphsViews)
#include "tst_graphs_views.moc"
