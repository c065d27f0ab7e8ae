/*
 * Draws a period's readings over a 24-hour axis, with hourly averages, target limits and a list of
 * days. Each reply is kept whole, and legend, chart and day list are rebuilt from it; hovering and
 * day clicks later read the same reply, so it has to be stored before the rebuild. The series
 * order in the chart is shared knowledge: clicking a day appends its curve behind the three fixed
 * series, and hovering finds curves by position. The pop-up state, an index plus the curve it
 * belongs to, is reset with each rebuild.
 */
#include "DailyTrendGraph.h"

#include "ChartGlucoseValueDialog.h"
#include "ChartView.h"
#include "GraphChart.h"
#include "GraphLoad.h"
#include "GraphRules.h"
#include "app/NotificationCenter.h"
#include "app/PopupHandler.h"
#include "app/RecordReply.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "ui_DailyTrendGraph.h"
#include "uikit/UiRecordNotice.h"

#include <QDebug>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QTime>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

namespace {
const char *const kLimitStyle = "background-color: rgba(0,0,0,0); color: #7d4a69;";

// The series has no parent; the chart takes ownership when it is added.
QLineSeries *averageLine(const QColor &color)
{
    auto *s = new QLineSeries;
    s->setPen(QPen(color, 2));
    return s;
}

QScatterSeries *averageDots(const QColor &color)
{
    auto *s = new QScatterSeries;
    s->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    s->setMarkerSize(6);
    s->setPen(QPen(color));
    s->setBrush(QBrush(color));
    return s;
}
} // namespace

DailyTrendGraph::DailyTrendGraph(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DailyTrendGraph)
    , load(new GraphLoad(this))
    , m_notice(new UiRecordNotice(this, LoadNotice::Subject::Readings))
{
    ui->setupUi(this);
    ui->dateTitleLabel->setText(tr("DAILY_TREND_GRAPH_DATE"));
    connect(load, &GraphLoad::arrived, this, &DailyTrendGraph::finished_getDailyglucose);
    connect(load, &GraphLoad::notAnsweredInTime, m_notice, &UiRecordNotice::showNotYet);
    // The slot is named by text, so the compiler does not notice if the slot is renamed or its
    // signature changes. Both events lead to a fresh load.
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"), "currentPetChanged(int)");
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_PETS_LIST_RELOADED"), "currentPetChanged(int)");
}

DailyTrendGraph::~DailyTrendGraph()
{
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"));
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_PETS_LIST_RELOADED"));
    delete fromDate;
    delete toDate;
    delete ui;
}

ChartGlucoseValueDialog *DailyTrendGraph::popup() const
{
    return GraphChart::popupOf(valuePopup);
}

void DailyTrendGraph::setDateRange(const QDate *from, const QDate *to, QObject *receiver, const char *slot)
{
    // The dates are copied, so the caller keeps its own. A null start leaves the period to the
    // server, and the reply's period is then announced once it has loaded.
    delete fromDate;
    delete toDate;
    fromDate = from ? new QDate(*from) : nullptr;
    toDate = to ? new QDate(*to) : nullptr;
    getDailyglucose(receiver, slot);
}

void DailyTrendGraph::getDailyglucose(QObject *receiver, const char *slot)
{
    load->send(GraphLoad::reportRequest(
                   QStringLiteral("getDailyglucose"), VetData::instance()->currentPetIdx(), fromDate, toDate),
        receiver, slot);
}

// The index passed in is not used: the request reads the current pet itself, and the held period
// stays as it is.
void DailyTrendGraph::currentPetChanged(int)
{
    getDailyglucose(nullptr, nullptr);
}

void DailyTrendGraph::finished_getDailyglucose(QJsonObject *result)
{
    qDebug() << "daily trend reply" << (result != nullptr);
    PopupHandler::instance()->checkReply(result, QString());
    const bool loaded = RecordReply::loaded(result);
    // The chart is drawn anew from the reply it keeps, so the hover never
    // reads data that is gone; a failed load leaves no readings of an earlier
    // pet or period under the notice.
    reply = loaded ? *result : QJsonObject();
    setLegend();
    setUI();
    setDayList();
    // Shown over the chart just made.
    m_notice->showFor(result);
    if (loaded && !fromDate) {
        const QPair<QDate, QDate> dates = GraphRules::replyPeriod(reply);
        // The direct connection delivers the dates within this call, while the reply they were
        // taken from is still the current one.
        NotificationCenter::postNotification(this, QStringLiteral("NOTI_CALENDER_CHANGED"), Qt::DirectConnection,
            Q_ARG(QDate, dates.first), Q_ARG(QDate, dates.second));
    }
}

QPixmap DailyTrendGraph::makeDotPixmap(QColor color, int width, int height)
{
    QPixmap pixmap(width, height);
    // A new pixmap has undefined content, so it is cleared to transparent before the circle is
    // drawn; otherwise the corners would show leftovers.
    pixmap.fill(QColor(255, 255, 255, 0));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(color));
    painter.drawEllipse(QRect(0, 0, width, height));
    return pixmap;
}

void DailyTrendGraph::setLegend()
{
    // Each legend entry adds three layout items, a dot, a caption and a spacer, so two entries
    // make the six removed here. A third entry would need a bound of nine. On the first call the
    // layout runs out at once and the loop ends.
    for (int i = 0; i < 6; ++i) {
        QLayoutItem *item = ui->labelLayout->takeAt(0);
        if (!item)
            break;
        // A spacer has no widget; deleting the null pointer does nothing.
        delete item->widget();
        delete item;
    }
    ui->labelLayout->setAlignment(Qt::AlignRight);
    auto addEntry = [this](const QColor &color, const QString &caption) {
        auto *dot = new QLabel;
        const QPixmap pixmap = makeDotPixmap(color, 10, 10);
        dot->setPixmap(pixmap);
        dot->setFixedWidth(pixmap.width());
        ui->labelLayout->addWidget(dot);
        ui->labelLayout->addWidget(new QLabel(caption));
        ui->labelLayout->addSpacerItem(new QSpacerItem(20, 10, QSizePolicy::Fixed, QSizePolicy::Fixed));
    };
    addEntry(QColor(0, 96, 79), tr("DAILY_TREND_GRAPH_AVG"));
    addEntry(QColor(197, 24, 24), tr("DAILY_TREND_GRAPH_SELECT_DAY"));
}

void DailyTrendGraph::setUI()
{
    if (view) {
        // Taking the item out of the layout frees the layout's wrapper but not the view, which is
        // deleted on its own. This relies on the view being the layout's first item.
        delete ui->graphLayout->takeAt(0);
        delete view;
        view = nullptr;
    }
    // The labels and the pop-up were placed in the scene of the old view, so their pointers must
    // not outlive it.
    loTargetLabel = hiTargetLabel = valuePopup = nullptr;
    popupCurve = -1;
    selectedDayText.clear();

    auto *readings = new QScatterSeries;
    readings->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    readings->setMarkerSize(4);
    readings->setPen(QPen(QColor(133, 150, 158)));
    QLineSeries *averages = averageLine(QColor(0, 96, 79));
    QScatterSeries *averageMarks = averageDots(QColor(0, 96, 79));

    const QString family = Settings::instance()->fontFamily();
    QFont labelsFont = GraphChart::boldFont(15, family);
    const QFont titleFont = GraphChart::boldFont(14, family);

    auto *chart = new QChart;
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundVisible(false);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    // Filled before the chart takes them, so the marker items are built once.
    const int n = reply.value(QLatin1String("glucose")).toObject().value(QLatin1String("count")).toString().toInt();
    // The count is sent as text; if it is missing or not a string it reads as 0, and the chart is
    // drawn with its axes but without points, band or limit labels.
    if (n > 0) {
        QList<QPointF> points;
        for (int i = 0; i < n; ++i) {
            const QJsonObject r = reply.value(QStringLiteral("glucose%1").arg(i)).toObject();
            points << QPointF(
                GraphRules::hourOfDay(GraphRules::readingDateTime(r)), GraphRules::number(r, "glucose_data"));
        }
        readings->replace(points);
        const QList<QPointF> hourly = GraphRules::hourlyPoints(reply.value(QLatin1String("allday")).toObject());
        averages->replace(hourly);
        averageMarks->replace(hourly);
    }
    chart->addSeries(readings);
    chart->addSeries(averages);
    chart->addSeries(averageMarks);
    chart->setLocale(QLocale::system());
    view = new ChartView(chart, nullptr);
    view->setRenderHint(QPainter::Antialiasing);
    ui->graphLayout->addWidget(view);

    const QJsonObject health = reply.value(QLatin1String("health")).toObject();
    const double begin = GraphRules::number(health, "begin_propose");
    const double end = GraphRules::number(health, "end_propose");
    const QString unit = Settings::instance()->getGlucoseUnit();

    auto *axisY = new QValueAxis;
    axisY->setLabelFormat(GraphRules::labelFormat(unit));
    const GraphRules::Range range = GraphRules::glucoseRange(
        n > 0, begin, end, GraphRules::number(health, "minGlucose"), GraphRules::number(health, "maxGlucose"));
    axisY->setRange(range.min, range.max);
    GraphChart::styleAxis(axisY, labelsFont, titleFont,
        tr("DAILY_TREND_GRAPH_BLOOD_GLUCOSE") + QLatin1Char('(') + unit + QLatin1Char(')'));
    chart->addAxis(axisY, Qt::AlignLeft);
    readings->attachAxis(axisY);

    if (n > 0) {
        averages->attachAxis(axisY);
        averageMarks->attachAxis(axisY);
        // A category begins where the one before it ends. With limits 80 and 180 the unnamed
        // category reaches up to 80 and "Target" covers 80 to 180. Equal limits would leave a band
        // without height, so none is made.
        if (begin != end) {
            auto *band = new QCategoryAxis;
            band->append(QString(), begin);
            band->append(QStringLiteral("Target"), end);
            band->setLabelsVisible(false);
            band->setShadesVisible(true);
            band->setShadesPen(QPen(QColor(211, 222, 191)));
            band->setShadesBrush(QBrush(QColor(135, 202, 105)));
            band->setLabelsFont(labelsFont);
            band->setLineVisible(false);
            band->setGridLineVisible(false);
            chart->addAxis(band, Qt::AlignRight);
            readings->attachAxis(band);
            averages->attachAxis(band);
            averageMarks->attachAxis(band);
        }
    }

    // Changed after the vertical axis has been styled, so the smaller font goes to the hour axis
    // and the limit labels.
    labelsFont.setPixelSize(12);
    labelsFont.setFamily(QStringLiteral("Arial Unicode MS"));
    auto *axisX = new QValueAxis;
    // Thirteen ticks over 0 to 24 put one at every second hour, so the labels come out as whole
    // hours: 00:00, 02:00 and so on to 24:00. Another count must divide the day evenly, as the 25
    // of the wide layout does.
    axisX->setTickCount(13);
    axisX->setLabelFormat(QStringLiteral("%02d:00"));
    axisX->setRange(0, 24);
    GraphChart::styleAxis(axisX, labelsFont, titleFont, tr("DAILY_TREND_GRAPH_TIME"));
    chart->addAxis(axisX, Qt::AlignBottom);
    readings->attachAxis(axisX);
    averages->attachAxis(axisX);
    averageMarks->attachAxis(axisX);

    if (n > 0) {
        QGraphicsScene *scene = view->scene();
        loTargetLabel = GraphChart::addLimitLabel(scene, begin, labelsFont, QLatin1String(kLimitStyle));
        // An x of 24 is the right edge of the plot. With no series given, the mapping uses the
        // first series, the readings, so both of its axes have to be attached before this point.
        GraphChart::placeLimitLabel(loTargetLabel, chart->mapToPosition(QPointF(24, begin)));
        hiTargetLabel = GraphChart::addLimitLabel(scene, end, labelsFont, QLatin1String(kLimitStyle));
        GraphChart::placeLimitLabel(hiTargetLabel, chart->mapToPosition(QPointF(24, end)));
    }
    valuePopup = GraphChart::addValuePopup(view->scene());

    // Made anew for each chart, since the connections of the old chart and view ended with them.
    connect(chart, &QChart::plotAreaChanged, this, &DailyTrendGraph::plotAreaChanged);
    connect(view, &ChartView::mouseMoved, this, &DailyTrendGraph::mouseMoved, Qt::DirectConnection);
}

void DailyTrendGraph::plotAreaChanged(QRectF)
{
    const int n = reply.value(QLatin1String("glucose")).toObject().value(QLatin1String("count")).toString().toInt();
    // Limit labels exist only when the chart was built with readings; without them there is
    // nothing to move.
    if (!hiTargetLabel || n == 0)
        return;
    const QJsonObject health = reply.value(QLatin1String("health")).toObject();
    QChart *chart = view->chart();
    const QPointF pB = chart->mapToPosition(QPointF(24, GraphRules::number(health, "begin_propose")));
    const QPointF pE = chart->mapToPosition(QPointF(24, GraphRules::number(health, "end_propose")));
    GraphChart::placeLimitLabel(loTargetLabel, pB);
    // Screen y grows downwards, so the upper limit has the smaller y. When the two lie 20 pixels
    // or less apart the upper label gets an offset of -10. With the lower limit at 200, an upper
    // one at 190 is shifted (180 <= 190), while one at 170 is not.
    GraphChart::placeLimitLabel(hiTargetLabel, pE, pB.y() - 20 <= pE.y() ? -10 : 0);
}

void DailyTrendGraph::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize can come before the first reply has built a chart.
    if (!view)
        return;
    auto *axisX = qobject_cast<QValueAxis *>(view->chart()->axes(Qt::Horizontal).value(0));
    if (!axisX)
        return;
    const int w = event->size().width();
    // Hourly ticks above 1500 pixels, two-hourly ones below 1400. Between the two the present
    // count stays, so small width changes around one threshold do not make the axis flip back and
    // forth.
    if (w > 1500)
        axisX->setTickCount(25);
    else if (w < 1400)
        axisX->setTickCount(13);
}

void DailyTrendGraph::setDayList()
{
    ui->listWidget->setUpdatesEnabled(false);
    ui->listWidget->clear();
    ui->listWidget->setUpdatesEnabled(true);
    const QString format = Settings::instance()->getDateFormat();
    for (const QString &date : GraphRules::dayDates(reply)) {
        auto *item = new QListWidgetItem(QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).toString(format));
        // The shown text may use the system locale's digits: the day is kept as sent.
        item->setData(Qt::UserRole, date);
        item->setTextAlignment(Qt::AlignHCenter);
        ui->listWidget->addItem(item);
    }
    ui->dateTitleLabel->setStyleSheet(QStringLiteral(
        "background-color: #e77337; border: 1px solid; border-color: #e77337; border-top-left-radius: 10px; "
        "border-top-right-radius: 10px; color: rgb(255, 255, 255); font: bold 17px; font-family: %1;")
                                          .arg(Settings::instance()->fontFamily()));
}

// Connected through its name by setupUi, so it has to keep matching the list widget's object name
// and signal.
void DailyTrendGraph::on_listWidget_itemClicked(QListWidgetItem *item)
{
    if (!view || !item)
        return;
    QChart *chart = view->chart();
    // Drops the line and dots of the day chosen before, leaving the three fixed series. Removing a
    // series hands its ownership back to the caller, hence the delete.
    while (chart->series().size() > 3) {
        QAbstractSeries *s = chart->series().constLast();
        chart->removeSeries(s);
        delete s;
    }
    // The pop-up may show a point of the day that has just gone.
    if (popupCurve == SelectedDay && popup())
        popup()->close();
    QLineSeries *dayLine = averageLine(QColor(197, 24, 24));
    QScatterSeries *dayMarks = averageDots(QColor(197, 24, 24));
    const QString iso = item->data(Qt::UserRole).toString();
    const QList<QPointF> points = GraphRules::hourlyPoints(GraphRules::dayEntry(reply, iso));
    dayLine->replace(points);
    dayMarks->replace(points);
    chart->addSeries(dayLine);
    chart->addSeries(dayMarks);
    for (QAbstractSeries *s : { static_cast<QAbstractSeries *>(dayLine), static_cast<QAbstractSeries *>(dayMarks) }) {
        // A series must be in the chart before an axis can be attached. The first vertical axis is
        // the value axis, because setUI adds it ahead of the target band.
        s->attachAxis(chart->axes(Qt::Horizontal).value(0));
        s->attachAxis(chart->axes(Qt::Vertical).value(0));
    }
    selectedDayText = item->text();
}

void DailyTrendGraph::hideDayList()
{
    ui->listWidget->hide();
    ui->dateTitleLabel->hide();
}

QString DailyTrendGraph::timeSlotCaption(int i) const
{
    // The night key of this view ends in a blank; unknown codes read as morning.
    static const char *const keys[] = { QT_TR_NOOP("TESTSCHEDULE_MORNING"), QT_TR_NOOP("TESTSCHEDULE_NOON"),
        QT_TR_NOOP("TESTSCHEDULE_AFTERNOON"), QT_TR_NOOP("TESTSCHEDULE_EVENING"), QT_TR_NOOP("TESTSCHEDULE_NIGHT ") };
    const int slot = GraphRules::timeSlotIndex(
        reply.value(QStringLiteral("glucose%1").arg(i)).toObject().value(QLatin1String("time_slot")).toString());
    // An unknown code gives a negative slot, which is raised to 0, the morning entry.
    return tr(keys[qMax(slot, 0)]);
}

void DailyTrendGraph::mouseMoved(QPoint pos)
{
    ChartGlucoseValueDialog *pop = popup();
    if (!pop || !view)
        return;
    QChart *chart = view->chart();
    const QList<QAbstractSeries *> series = chart->series();
    QList<int> order;
    // More than three series means a day is laid over the chart. It is tried first, then the
    // averages, then the readings, so where points overlap the first curve in that order wins.
    if (series.size() > 3)
        order << SelectedDay;
    order << Averages << Readings;
    for (int curve : qAsConst(order)) {
        auto *xy = qobject_cast<QXYSeries *>(series.value(curve));
        if (!xy)
            continue;
        const QVector<QPointF> points = xy->pointsVector();
        // The points are compared in chart pixels, not in hours and glucose values, so the hit
        // area does not depend on the axis ranges. A negative result means no point of this curve
        // is under the mouse.
        const int i = GraphRules::hitIndex(
            points.size(), [&](int k) { return chart->mapToPosition(points.at(k), xy); }, pos);
        if (i < 0)
            continue;
        // Index and curve are compared together, since index 3 exists on the averages as well as
        // on the readings. On the same point the pop-up keeps its texts and is merely repainted.
        if (i == pop->currentIndex && curve == popupCurve) {
            pop->update();
            return;
        }
        showPopup(curve, i, points.at(i));
        return;
    }
    if (pop->isVisible())
        pop->close();
    // Forgetting the curve makes a return to the same point count as a new hit, so the pop-up is
    // filled and shown again.
    popupCurve = -1;
}

void DailyTrendGraph::showPopup(int curve, int index, const QPointF &point)
{
    ChartGlucoseValueDialog *pop = popup();
    QChart *chart = view->chart();
    pop->currentIndex = index;
    popupCurve = curve;
    Settings *settings = Settings::instance();
    const QString value = QString::number(point.y(), 'g', 6);
    const QString unit = settings->getGlucoseUnit();
    // Averages sit on whole hours, so an x of 14 is parsed as 14:00. A fractional x would give an
    // invalid time and an empty text; the readings branch takes its time from the record instead.
    const QString hourText = QTime::fromString(QString::number(point.x(), 'g', 6), QStringLiteral("h"))
                                 .toString(settings->getTimeFormat());
    if (curve == SelectedDay) {
        pop->set3RowsString(selectedDayText, value, unit, hourText, QStringLiteral("#e74620"));
    } else if (curve == Averages) {
        pop->set3RowsString(tr("DAILY_TREND_GRAPH_AVG"), value, unit, hourText, QStringLiteral("#00604f"));
    } else {
        // The readings were added in the order of their reply keys, so the point index is also the
        // number in the key: point 5 is "glucose5".
        const QJsonObject reading = reply.value(QStringLiteral("glucose%1").arg(index)).toObject();
        const QDateTime when = GraphRules::readingDateTime(reading);
        pop->set3RowsString(timeSlotCaption(index), GraphRules::readingValueText(reading, point.y()), unit,
            when.toString(settings->getDateFormat()) + QLatin1Char('\n') + when.toString(settings->getTimeFormat()),
            QStringLiteral("#717a7e"));
    }
    // Placed once filled: the texts set its width.
    GraphChart::placePopup(valuePopup, chart, chart->mapToPosition(point, chart->series().value(curve)), true);
    pop->show();
}

void DailyTrendGraph::renderTargetLabel(
    QPainter *painter, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags)
{
    if (!hiTargetLabel || !hiTargetLabel->isVisible())
        return;
    // The item is drawn relative to the view, which sits inside the layout's margin. The left
    // margin serves for both directions: with 9, an offset of (0, 0) becomes (9, 9).
    const int margin = layout()->contentsMargins().left();
    GraphChart::renderItem(hiTargetLabel, view, painter, offset + QPoint(margin, margin), region, flags);
}

void DailyTrendGraph::renderTargetLabel(
    QPaintDevice *device, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags)
{
    if (!hiTargetLabel || !hiTargetLabel->isVisible())
        return;
    // Unlike the painter variant this passes the offset on as given, so a caller has to include
    // the margin if it wants one.
    GraphChart::renderItem(hiTargetLabel, view, device, offset, region, flags);
}

void DailyTrendGraph::renderValuePopup(
    QPainter *painter, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags)
{
    // The pop-up is drawn only while it is open on screen.
    if (!popup() || !popup()->isVisible())
        return;
    const int margin = layout()->contentsMargins().left();
    GraphChart::renderItem(valuePopup, view, painter, offset + QPoint(margin, margin), region, flags);
}
