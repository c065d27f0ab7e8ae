/*
 * Draws a pet's glucose readings as a line with coloured dots, a shaded target band and a hover
 * pop-up. A chosen period or a pet notification starts a load in the model; its dataLoaded signal
 * makes setUI throw the old chart away and build a new one from the model's readings. Later
 * resizes only move the limit labels and refresh ticks and day lines. Three orders hold the parts
 * together: the line is the chart's first series, its points follow the model's indexes, and the
 * hidden time axis is added before the day axis.
 */
#include "TrendGraph.h"

#include "ChartGlucoseValueDialog.h"
#include "ChartView.h"
#include "GraphChart.h"
#include "GraphLoad.h"
#include "GraphRules.h"
#include "TrendGraphModel.h"
#include "app/NotificationCenter.h"
#include "app/Settings.h"
#include "ui_TrendGraph.h"
#include "uikit/UiRecordNotice.h"

#include <QDebug>
#include <QGraphicsProxyWidget>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

namespace {
const char *const kLimitStyle = "background-color: rgba(0,0,0,0); color: #7d4a69;";
}

TrendGraph::TrendGraph(int fixedWidth, QWidget *parent)
    : QWidget(parent)
    , model(new TrendGraphModel(fixedWidth, this))
    , ui(new Ui::TrendGraph)
    , m_notice(new UiRecordNotice(this, LoadNotice::Subject::Readings))
{
    ui->setupUi(this);
    connect(model, &TrendGraphModel::dataLoaded, this, &TrendGraph::dataLoaded);
    connect(model->loader(), &GraphLoad::notAnsweredInTime, m_notice, &UiRecordNotice::showNotYet);
    // The slot is named by text, so the compiler does not notice when it is renamed; both strings
    // must follow its signature.
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"), "currentPetChanged(int)");
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_PETS_LIST_RELOADED"), "currentPetChanged(int)");
}

TrendGraph::~TrendGraph()
{
    qDebug() << "trend graph destroyed";
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"));
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_PETS_LIST_RELOADED"));
    delete ui;
}

ChartGlucoseValueDialog *TrendGraph::popup() const
{
    return GraphChart::popupOf(valuePopup);
}

void TrendGraph::setDateRange(const QDate *from, const QDate *to, QObject *receiver, const char *slot)
{
    model->startLoad(true, from, to, receiver, slot);
}

void TrendGraph::currentPetChanged(int)
{
    // The index carried by the notification is not used; the load goes out without dates and
    // without a receiver.
    model->startLoad(false, nullptr, nullptr, nullptr, nullptr);
}

void TrendGraph::dataLoaded()
{
    setUI();
    // Shown over the chart just made.
    m_notice->showUnless(model->loaded());
}

void TrendGraph::setUI()
{
    const double begin = model->getBeginPropose();
    const double end = model->getEndPropose();
    if (chartView) {
        // takeAt() hands over the layout item, which has to be deleted here. That does not delete
        // the widget it held, so the view is deleted on its own.
        delete ui->verticalLayout->takeAt(0);
        delete chartView;
        chartView = nullptr;
    }
    // These lived in the old view's scene. Without readings no new ones are made, and null is what
    // the resize, hover and render methods test for.
    loTargetLabel = hiTargetLabel = valuePopup = nullptr;

    QFont fontA = GraphChart::boldFont(12, QStringLiteral("Arial Unicode MS"));
    QFont fontB = GraphChart::boldFont(14, Settings::instance()->fontFamily());

    // This must stay the first series added: hovering and label placing fetch it as
    // series().value(0).
    auto *line = new QLineSeries;
    line->setPointsVisible(false);
    line->setPen(QPen(QColor(88, 127, 72), 2));
    QScatterSeries *above = GraphChart::dotSeries(QStringLiteral("#ec0000"), 5);
    QScatterSeries *inBand = GraphChart::dotSeries(QStringLiteral("#587f48"), 5);
    QScatterSeries *below = GraphChart::dotSeries(QStringLiteral("#0998f3"), 5);

    auto *chart = new QChart;
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundVisible(false);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setLocale(QLocale::system());

    chartView = new ChartView(chart, nullptr);
    chartView->setContentsMargins(0, 0, 0, 0);
    chartView->setStyleSheet(QStringLiteral("background-color: rgb(242, 242, 242);"));
    chartView->setRenderHint(QPainter::Antialiasing);

    const int n = model->count();
    QList<QPointF> linePoints, abovePoints, inPoints, belowPoints;
    // The line gets one point for each reading, in model order, so point i is reading i; hovering
    // depends on that. The three dot series split the same points by band and lose the index.
    for (int i = 0; i < n; ++i) {
        const QPointF p(double(model->getTime(i)), model->getGlucose(i));
        linePoints << p;
        switch (model->bandAt(i)) {
        case GraphRules::Band::Below:
            belowPoints << p;
            break;
        case GraphRules::Band::Above:
            abovePoints << p;
            break;
        case GraphRules::Band::In:
            inPoints << p;
            break;
        }
    }
    line->replace(linePoints);
    above->replace(abovePoints);
    inBand->replace(inPoints);
    below->replace(belowPoints);
    // Series are filled before the chart takes them: a series the chart already
    // shows rebuilds its marker items on every change.
    for (QAbstractSeries *s : { static_cast<QAbstractSeries *>(line), static_cast<QAbstractSeries *>(above),
             static_cast<QAbstractSeries *>(inBand), static_cast<QAbstractSeries *>(below) })
        chart->addSeries(s);

    qint64 start = model->getStartTime();
    qint64 stop = model->getEndTime();
    // A range without width cannot place a point. One day in milliseconds on either side puts a
    // single moment in the middle of a two-day axis.
    if (start == stop) {
        start -= 86400000;
        stop += 86400000;
    }

    auto *axisX = new QDateTimeAxis;
    axisX->setTickCount(model->getTickCount(width()));
    axisX->setRange(QDateTime::fromMSecsSinceEpoch(start), QDateTime::fromMSecsSinceEpoch(stop));
    axisX->setFormat(Settings::instance()->getDateFormat());
    GraphChart::styleAxis(axisX, fontA, fontB, tr("TREND_GRAPH_DATE"));
    // Lines at even steps fall wherever the milliseconds do: on a day's last
    // millisecond, or an hour before midnight after a clock change, and were
    // named after the day before. This axis only places the points; the lines
    // drawn stand where days begin and name their own day.
    axisX->setVisible(false);
    auto *days = new QCategoryAxis;
    days->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    GraphChart::styleAxis(days, fontA, fontB, tr("TREND_GRAPH_DATE"));

    const QString unit = Settings::instance()->getGlucoseUnit();
    auto *axisY = new QValueAxis;
    axisY->setLabelFormat(GraphRules::labelFormat(unit));
    const GraphRules::Range range
        = GraphRules::glucoseRange(n > 0, begin, end, model->getMinGlucose(), model->getMaxGlucose());
    axisY->setRange(range.min, range.max);
    // From here on the font serves the value axis and the limit labels; the date axes have already
    // taken their 12 px copy.
    fontA.setPixelSize(15);
    fontB.setFamily(QStringLiteral("Arial Unicode MS"));
    GraphChart::styleAxis(
        axisY, fontA, fontB, tr("TREND_GRAPH_BLOOD_GLUCOSE") + QLatin1Char('(') + unit + QLatin1Char(')'));
    // The time axis goes in before the day axis, because plotAreaChanged reads horizontal axis 0
    // as the former and dayAxis() reads axis 1 as the latter.
    chart->addAxis(axisX, Qt::AlignBottom);
    line->attachAxis(axisX);
    chart->addAxis(days, Qt::AlignBottom);
    line->attachAxis(days);
    chart->addAxis(axisY, Qt::AlignLeft);
    line->attachAxis(axisY);
    for (QAbstractSeries *s : { static_cast<QAbstractSeries *>(above), static_cast<QAbstractSeries *>(inBand),
             static_cast<QAbstractSeries *>(below) }) {
        s->attachAxis(axisX);
        s->attachAxis(days);
        s->attachAxis(axisY);
    }
    // The same range as the time axis, so a day line stands exactly where a point of that moment
    // would. It is set before setDayLines, which reads the axis's minimum.
    days->setRange(double(start), double(stop));
    GraphChart::setDayLines(days, GraphRules::dayLines(start, stop, model->fixedWidth, width()),
        Settings::instance()->getDateFormat(), chart->locale());

    if (n > 0) {
        // Equal limits leave no stretch to shade, and a category must end above the one before it.
        if (begin != end) {
            auto *band = new QCategoryAxis;
            band->setLabelFormat(GraphRules::labelFormat(unit));
            band->setLabelsFont(fontA);
            // The first category ends at the low limit and the second runs from there to the high
            // one, for example 80 to 180. The names are not shown; separate labels carry the
            // figures.
            band->append(QStringLiteral("lo target"), begin);
            band->append(QStringLiteral("hi target"), end);
            band->setShadesPen(QPen(QColor(211, 222, 191)));
            band->setLabelsVisible(false);
            band->setShadesVisible(true);
            band->setShadesBrush(QBrush(QColor(135, 202, 105)));
            band->setLineVisible(false);
            band->setGridLineVisible(false);
            chart->addAxis(band, Qt::AlignRight);
            for (QAbstractSeries *s : chart->series())
                s->attachAxis(band);
        }
        // The right end of the time axis, kept so that plotAreaChanged can place the labels again
        // without working the range out anew.
        labelX = double(stop);
        qDebug() << "band" << begin << end;
        QGraphicsScene *scene = chartView->scene();
        loTargetLabel = GraphChart::addLimitLabel(scene, begin, fontA, QLatin1String(kLimitStyle));
        GraphChart::placeLimitLabel(loTargetLabel, chart->mapToPosition(QPointF(labelX, begin), line));
        hiTargetLabel = GraphChart::addLimitLabel(scene, end, fontA, QLatin1String(kLimitStyle));
        GraphChart::placeLimitLabel(hiTargetLabel, chart->mapToPosition(QPointF(labelX, end), line));
        // The pop-up exists only in a chart with readings; without it hoverIndex returns -1 at
        // once.
        valuePopup = GraphChart::addValuePopup(scene);
    }

    // Connected once everything is in place, so layout changes during the build do not run the
    // handler on a half-made chart.
    connect(chart, &QChart::plotAreaChanged, this, &TrendGraph::plotAreaChanged);
    connect(chartView, &ChartView::mouseMoved, this, &TrendGraph::mouseMoved, Qt::DirectConnection);
    ui->verticalLayout->addWidget(chartView);
}

void TrendGraph::plotAreaChanged(QRectF plotArea)
{
    if (!chartView)
        return;
    QChart *chart = chartView->chart();
    // The two labels are made together, so testing one covers both. While a load has emptied the
    // model they stay where they are.
    if (hiTargetLabel && model->count() > 0) {
        QAbstractSeries *line = chart->series().value(0);
        const QPointF lo = chart->mapToPosition(QPointF(labelX, model->getBeginPropose()), line);
        const QPointF hi = chart->mapToPosition(QPointF(labelX, model->getEndPropose()), line);
        GraphChart::placeLimitLabel(loTargetLabel, lo);
        // Labels are 20 px high, so limits closer than that would overlap. With the low limit at y
        // 100 and the high one at 85, the shift moves the upper box from 75–95 to 65–85, clear of
        // the lower one at 90–110.
        GraphChart::placeLimitLabel(hiTargetLabel, hi, hi.y() >= lo.y() - 20 ? -10 : 0);
    }
    const QList<QAbstractAxis *> axes = chart->axes(Qt::Horizontal);
    if (auto *axisX = qobject_cast<QDateTimeAxis *>(axes.value(0))) {
        const int ticks = model->getTickCount(int(plotArea.width()));
        // The tick rule answers -1 when the plot has no width yet; the axis then keeps its count.
        if (ticks >= 2)
            axisX->setTickCount(ticks);
    }
    if (QCategoryAxis *days = dayAxis()) {
        // The axis holds its range as doubles, rounded back to whole milliseconds here. Only the
        // width has changed, so the range is reused and just the spacing of the lines can differ.
        GraphChart::setDayLines(days,
            GraphRules::dayLines(
                qRound64(days->min()), qRound64(days->max()), model->fixedWidth, int(plotArea.width())),
            Settings::instance()->getDateFormat(), chart->locale());
    }
}

QCategoryAxis *TrendGraph::dayAxis() const
{
    return chartView ? qobject_cast<QCategoryAxis *>(chartView->chart()->axes(Qt::Horizontal).value(1)) : nullptr;
}

void TrendGraph::mouseMoved(QPoint pos)
{
    ChartGlucoseValueDialog *pop = popup();
    // A result of -1 also covers a missing view or pop-up, so both pointers can be used after this
    // check.
    const int i = GraphChart::hoverIndex(chartView, pop, pos, model->count());
    if (i < 0)
        return;
    QChart *chart = chartView->chart();
    auto *line = qobject_cast<QLineSeries *>(chart->series().value(0));
    const QPointF point = line->at(i);
    const double g = point.y();
    const QDateTime when = GraphRules::readingDateTime(model->getRecord(i));
    Settings *settings = Settings::instance();
    qDebug() << g << QString::number(g, 'g', 6);
    // The text may be "Hi" or "Lo" instead of the figure, while the colour follows the reading's
    // band, as its dot does.
    pop->set3RowsString(model->getTimeSlotName(i), GraphRules::readingValueText(model->getRecord(i), g),
        settings->getGlucoseUnit(),
        when.toString(settings->getDateFormat()) + QLatin1Char('\n') + when.toString(settings->getTimeFormat()),
        GraphRules::bandColor(model->bandAt(i)));
    // Placed once filled: the texts set its width.
    GraphChart::placePopup(valuePopup, chart, chart->mapToPosition(point, line), true);
    pop->show();
}

void TrendGraph::renderTargetLabel(
    QPaintDevice *device, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags)
{
    // In a chart without readings the label is null and renderItem draws nothing.
    GraphChart::renderItem(hiTargetLabel, chartView, device, offset, region, flags);
}

void TrendGraph::renderTargetLabel(
    QPainter *painter, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags)
{
    GraphChart::renderItem(hiTargetLabel, chartView, painter, offset, region, flags);
}

// A pop-up that was never shown holds no reading and stays off the page.
void TrendGraph::renderValuePopup(
    QPaintDevice *device, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags)
{
    if (popup() && popup()->isVisible())
        GraphChart::renderItem(valuePopup, chartView, device, offset, region, flags);
}

void TrendGraph::renderValuePopup(
    QPainter *painter, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags)
{
    // The visibility test comes first because renderItem itself would also draw a hidden pop-up.
    if (popup() && popup()->isVisible())
        GraphChart::renderItem(valuePopup, chartView, painter, offset, region, flags);
}
