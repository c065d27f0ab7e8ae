/*
 * Draws one bar per weekday from a server reply and shows a pop-up while the mouse is over a bar.
 * A new date range, a pet change or a reloaded pet list leads to getAverageanalysis, which sends
 * the request through the loader. The reply comes back in finished_getAverageanalysis, which
 * stores two JSON objects, then rebuilds the counts and the whole chart. The bars, the counts and
 * the X axis categories share one weekday index, Sunday being 0, and weekHovered depends on that.
 */
#include "AverageGlucoseAnalysis.h"

#include "AverageGlucoseAnalysisDialog.h"
#include "GraphChart.h"
#include "GraphLoad.h"
#include "GraphRules.h"
#include "app/NotificationCenter.h"
#include "app/PopupHandler.h"
#include "app/RecordReply.h"
#include "app/Settings.h"
#include "app/VetData.h"
#include "ui_AverageGlucoseAnalysis.h"
#include "uikit/UiRecordNotice.h"

#include <QCursor>
#include <QDebug>
#include <QGraphicsProxyWidget>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

// The order is a contract: position 0 must be Sunday, because setUI appends the axis names in the
// same order and weekHovered uses the bar index to look up countList.
const char *const AverageGlucoseAnalysis::kWeekdayKeys[7]
    = { "sun_before", "mon_before", "tue_before", "wed_before", "thu_before", "fri_before", "sat_before" };

// Sends no request and builds no chart: chartView and popupProxy stay null until the first reply
// is handled.
AverageGlucoseAnalysis::AverageGlucoseAnalysis(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::AverageGlucoseAnalysis)
    , load(new GraphLoad(this))
    , m_notice(new UiRecordNotice(this, LoadNotice::Subject::Readings))
{
    ui->setupUi(this);
    ui->dayTitleLabel->setText(tr("AVERAGE_ANALYSIS_GRAPH_AVERAGE_VALUE_DAYS"));
    connect(load, &GraphLoad::arrived, this, &AverageGlucoseAnalysis::finished_getAverageanalysis);
    connect(load, &GraphLoad::notAnsweredInTime, m_notice, &UiRecordNotice::showNotYet);
    // The slot is named by a string, so renaming currentPetChanged or changing its parameter would
    // still compile while these registrations stopped matching it.
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"), "currentPetChanged(int)");
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_PETS_LIST_RELOADED"), "currentPetChanged(int)");
}

AverageGlucoseAnalysis::~AverageGlucoseAnalysis()
{
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"));
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_PETS_LIST_RELOADED"));
    delete fromDate;
    delete toDate;
    // The pop-up lives in the chart's scene, so it is closed here while that view, a child widget,
    // still exists; child widgets are destroyed after this body has run.
    if (popup() && popup()->isVisible())
        popup()->close();
    delete ui;
}

// Null before the first chart exists and between the removal of an old chart and the making of the
// next, so callers must test the result.
AverageGlucoseAnalysisDialog *AverageGlucoseAnalysis::popup() const
{
    return popupProxy ? qobject_cast<AverageGlucoseAnalysisDialog *>(popupProxy->widget()) : nullptr;
}

// Copies the dates, so the caller keeps ownership of its own. A missing end means a single day:
// from 3 May without an end asks for 3 May to 3 May. Without a start both dates become null and
// the end is ignored.
void AverageGlucoseAnalysis::setDateRange(const QDate *from, const QDate *to, QObject *receiver, const char *slot)
{
    delete fromDate;
    delete toDate;
    fromDate = toDate = nullptr;
    if (from) {
        fromDate = new QDate(*from);
        toDate = new QDate(to ? *to : *from);
    }
    getAverageanalysis(receiver, slot);
}

// Reads the current pet at the moment of sending and uses the stored dates, so a repeated call
// asks for the same period for whichever pet is now current.
void AverageGlucoseAnalysis::getAverageanalysis(QObject *receiver, const char *slot)
{
    load->send(GraphLoad::reportRequest(
                   QStringLiteral("getAverageanalysis"), VetData::instance()->currentPetIdx(), fromDate, toDate),
        receiver, slot);
}

// The index passed in is ignored, since the request looks up the current pet itself. The chosen
// date range stays in force for the new pet.
void AverageGlucoseAnalysis::currentPetChanged(int)
{
    getAverageanalysis(nullptr, nullptr);
}

void AverageGlucoseAnalysis::finished_getAverageanalysis(QJsonObject *result)
{
    qDebug() << "average analysis reply" << (result != nullptr);
    PopupHandler::instance()->checkReply(result, QString());
    const bool loaded = RecordReply::loaded(result);
    // A failed load leaves no figures of an earlier pet or period under the notice.
    weeklyAverage = loaded ? result->value(QLatin1String("weekly_average")).toObject() : QJsonObject();
    health = loaded ? result->value(QLatin1String("health")).toObject() : QJsonObject();
    // Runs after a failed load too. The objects are empty then, which gives seven empty counts and
    // seven bars of 0, so the chart is replaced either way.
    setCountList();
    setUI();
    // Shown over the chart just made.
    m_notice->showFor(result);
    // When no period was asked for, the reply tells which one it covers, and that period is
    // announced. A range set through setDateRange is already known to the caller and is not
    // posted.
    if (loaded && !fromDate) {
        const QPair<QDate, QDate> dates = GraphRules::replyPeriod(*result);
        NotificationCenter::postNotification(this, QStringLiteral("NOTI_CALENDER_CHANGED"), Qt::DirectConnection,
            Q_ARG(QDate, dates.first), Q_ARG(QDate, dates.second));
    }
}

// Gives seven entries whatever the reply holds, as a missing key adds an empty string.
// "mon_before" is looked up as "mon_before_count" and lands at index 1, the index of Monday's bar.
void AverageGlucoseAnalysis::setCountList()
{
    countList.clear();
    for (const char *key : kWeekdayKeys)
        countList << weeklyAverage.value(QLatin1String(key) + QStringLiteral("_count")).toString();
}

// The averages arrive as strings; a missing or unreadable one counts as 0. Six empty days and one
// of "5.4" sum to 5.4, hence true.
bool AverageGlucoseAnalysis::hasWeeklyData(const QJsonObject &weeklyAverage)
{
    float sum = 0;
    for (const char *key : kWeekdayKeys)
        sum += weeklyAverage.value(QLatin1String(key)).toString().toFloat();
    return sum != 0;
}

// Rebuilds the chart from scratch out of weeklyAverage and health, so both must be set before the
// call.
void AverageGlucoseAnalysis::setUI()
{
    if (chartView) {
        // Deleting the layout item does not delete the widget it holds, so the view is deleted
        // separately. Its scene goes with it, taking the chart, the bars and the pop-up along,
        // which is why popupProxy is cleared too.
        delete ui->graphlayout2->takeAt(0);
        delete chartView;
        chartView = nullptr;
        popupProxy = nullptr;
    }
    const QFont barFont = GraphChart::boldFont(11, font().family());
    QFont axisLabels = GraphChart::boldFont(10, QStringLiteral("Arial Unicode MS"));
    QFont axisTitle = GraphChart::boldFont(14, Settings::instance()->fontFamily());

    barSet = new QBarSet(tr("AVERAGE_ANALYSIS_GRAPH_PRE_MEAL"));
    barSet->setLabelFont(barFont);
    barSet->setLabelColor(QColor(80, 28, 59));
    for (const char *key : kWeekdayKeys)
        barSet->append(weeklyAverage.value(QLatin1String(key)).toString().toFloat());
    barSet->setColor(QColor(QStringLiteral("#56b89f")));

    auto *series = new QBarSeries;
    // The series takes ownership of the set, the chart that of the series and axes, and the view's
    // scene that of the chart. barSet and chart are therefore plain pointers, valid as long as
    // chartView.
    series->append(barSet);
    series->setLabelsVisible(true);
    series->setBarWidth(0.8);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);

    chart = new QChart;
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundVisible(false);
    chart->addSeries(series);
    chart->setAnimationOptions(QChart::NoAnimation);

    auto *axisX = new QBarCategoryAxis;
    axisX->append({ tr("AVERAGE_ANALYSIS_GRAPH_SUN"), tr("AVERAGE_ANALYSIS_GRAPH_MON"),
        tr("AVERAGE_ANALYSIS_GRAPH_TUE"), tr("AVERAGE_ANALYSIS_GRAPH_WED"), tr("AVERAGE_ANALYSIS_GRAPH_THU"),
        tr("AVERAGE_ANALYSIS_GRAPH_FRI"), tr("AVERAGE_ANALYSIS_GRAPH_SAT") });
    GraphChart::styleAxis(axisX, axisLabels, axisTitle, tr("AVERAGE_ANALYSIS_GRAPH_WEEK"));
    // An axis has to be in the chart before a series of that chart can be attached to it.
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);

    const QString unit = Settings::instance()->getGlucoseUnit();
    auto *axisY = new QValueAxis;
    axisLabels.setPixelSize(12);
    axisTitle.setFamily(QStringLiteral("Arial Unicode MS"));
    GraphChart::styleAxis(axisY, axisLabels, axisTitle,
        tr("AVERAGE_ANALYSIS_GRAPH_BLOOD_GLUCOSE") + QLatin1Char('(') + unit + QLatin1Char(')'));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    const GraphRules::Range range = GraphRules::weeklyRange(hasWeeklyData(weeklyAverage),
        health.value(QLatin1String("maxGlucose")).toString().toFloat(),
        health.value(QLatin1String("end_propose")).toString().toFloat());
    axisY->setRange(range.min, range.max);
    axisY->setLabelFormat(GraphRules::labelFormat(unit));
    chart->legend()->hide();

    chartView = new QChartView(chart);
    chartView->setStyleSheet(QStringLiteral("background-color:transparent;"));
    chartView->setRenderHint(QPainter::Antialiasing);
    ui->graphlayout2->addWidget(chartView);

    // Made without a parent because a scene accepts only top-level widgets. The proxy owns it from
    // then on, and the high Z value keeps it above the bars and labels.
    auto *pop = new AverageGlucoseAnalysisDialog(nullptr);
    pop->hide();
    popupProxy = chartView->scene()->addWidget(pop);
    popupProxy->setZValue(1000);
    connect(series, &QBarSeries::hovered, this, &AverageGlucoseAnalysis::weekHovered);
}

void AverageGlucoseAnalysis::weekHovered(bool status, int index, QBarSet *barset)
{
    AverageGlucoseAnalysisDialog *pop = popup();
    if (!pop)
        return;
    // Closed on every hover change, so leaving a bar needs no more work and entering another one
    // starts from a hidden pop-up.
    if (pop->isVisible())
        pop->close();
    if (!status)
        return;
    const qreal value = barset->at(index);
    // Categories are centred on whole numbers, so the bar index serves as the X value: Wednesday's
    // bar is at x = 3.
    const QPointF barTop = chart->mapToPosition(QPointF(index, value), chart->series().value(0));
    const int px = ui->graphWidget2->mapFromGlobal(QCursor::pos()).x();
    pop->setColors(QStringLiteral("#efa647"), QStringLiteral("#8a3b0c"));
    // The title is the weekday's count over the week's, such as "3/12". The default six
    // significant digits hide the float rounding of the stored value: 5.4 reads "5.4", not
    // 5.40000009.
    pop->set2RowsString(
        countList.value(index) + QLatin1Char('/') + weeklyAverage.value(QLatin1String("weekly_count")).toString(),
        QString::number(value), Settings::instance()->getGlucoseUnit());
    // Placed once filled: the texts set its width.
    pop->move(GraphRules::weeklyPopupPlace(px, barTop.y(), pop->width(), pop->height(), chartView->width()));
    pop->show();
}
