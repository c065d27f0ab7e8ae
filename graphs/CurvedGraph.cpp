/*
 * Shows a glucose curve with its target band, a hover pop-up, a list of durations and a table of
 * insulin rows. Loads are started on the model by a date range, a pet change or an edited
 * criterion; its dataLoaded signal leads to setUI, which rebuilds everything. While walking the
 * readings, setUI also fills criterionMarks for the duration list and insulinRows for the table,
 * which reads them through the delegate methods further down. Reading i of the model is point i of
 * the line, and hovering relies on that.
 */
#include "CurvedGraph.h"

#include "ChartGlucoseValueDialog.h"
#include "ChartView.h"
#include "CurvedGraphModel.h"
#include "GraphChart.h"
#include "GraphRules.h"
#include "app/NotificationCenter.h"
#include "app/Settings.h"
#include "manualentry/ManualinputDialog.h"
#include "ui_CurvedGraph.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCellCommon3Column.h"
#include "uikit/UITableViewHeaderCommon3Column.h"

#include <QDebug>
#include <QGraphicsProxyWidget>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

// The model starts as null because the criterion field is filled before the model exists, and
// on_lineEdit_standard_textChanged tests for that.
CurvedGraph::CurvedGraph(int fixedWidth, QWidget *parent)
    : QWidget(parent)
    , model(nullptr)
    , ui(new Ui::CurvedGraph)
{
    ui->setupUi(this);
    ui->lineEdit_standard->setValidator(new QIntValidator(0, 1000, this));
    ui->lineEdit_standard->setText(QString::number(Settings::instance()->getGlucoseCurveStandard()));
    model = new CurvedGraphModel(fixedWidth, this);
    connect(model, &CurvedGraphModel::dataLoaded, this, &CurvedGraph::dataLoaded);
    tableView = new UITableView(nullptr);
    // The table pulls its header, row count and cells from this object, so insulinRows must be up
    // to date whenever reloadData is called.
    tableView->setDelegate(this);
    tableView->setMinimumHeight(20);
    ui->verticalLayout_insulin->addWidget(tableView);
    NotificationCenter::addObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"), "currentPetChanged(int)");
}

CurvedGraph::~CurvedGraph()
{
    NotificationCenter::removeObserver(this, QStringLiteral("NOTI_CURRENT_PET_INDEX_CHANGED"));
    // Works on a layout of the form, so it must run before ui is deleted.
    clearDurationList();
    delete model;
    delete ui;
}

ChartGlucoseValueDialog *CurvedGraph::popup() const
{
    return GraphChart::popupOf(valuePopup);
}

// The one load that passes true along with dates and a receiver. Pet changes and criterion edits
// pass false and nulls.
void CurvedGraph::setDateRange(const QDateTime *from, const QDateTime *to, QObject *receiver, const char *slot)
{
    model->startLoad(true, from, to, receiver, slot);
}

void CurvedGraph::currentPetChanged(int)
{
    model->startLoad(false, nullptr, nullptr, nullptr, nullptr);
}

void CurvedGraph::dataLoaded()
{
    setUI();
}

// In mg/dL, whatever unit is displayed. An empty field reads as 0.
int CurvedGraph::criterion() const
{
    return ui->lineEdit_standard->text().toInt();
}

// Stores an accepted criterion and starts a load, which ends in setUI colouring the dots anew.
// Values from 0 to 699 are accepted, and an empty field counts as 0; 700 or more returns before
// anything is stored or loaded.
void CurvedGraph::on_lineEdit_standard_textChanged()
{
    const int v = ui->lineEdit_standard->text().toInt();
    if (v < 0 || v > 699 || !model)
        return;
    // Locked so that no further typing starts another load meanwhile; setUI unlocks it.
    ui->lineEdit_standard->setEnabled(false);
    Settings::instance()->setGlucoseCurveStandard(v);
    model->startLoad(false, nullptr, nullptr, nullptr, nullptr);
}

// Needs a loaded model. The order matters: the old view goes first, then the series are filled,
// then the axes are attached, and the labels and pop-up come last because they are placed in the
// new view's scene.
void CurvedGraph::setUI()
{
    if (chartView) {
        // Removes the layout item, which does not own the view, and then the view itself. The old
        // chart, labels and pop-up die with its scene, so the three pointers below are cleared.
        delete ui->verticalLayout_graph->takeAt(0);
        delete chartView;
        chartView = nullptr;
    }
    loTargetLabel = hiTargetLabel = valuePopup = nullptr;
    ui->lineEdit_standard->setEnabled(true);
    ui->label_lowest->setText(QStringLiteral("0"));
    ui->label_space->setText(QStringLiteral("0"));

    auto *line = new QLineSeries;
    line->setPointsVisible(false);
    line->setPen(QPen(QColor(QStringLiteral("#3f4f5d")), 1));
    QScatterSeries *above = GraphChart::dotSeries(QStringLiteral("#fd4862"), 5);
    QScatterSeries *atOrBelow = GraphChart::dotSeries(QStringLiteral("#000000"), 5);

    auto *chart = new QChart;
    chart->setTheme(QChart::ChartThemeBlueIcy);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setLocale(QLocale::system());
    chartView = new ChartView(chart, nullptr);
    chartView->setRenderHint(QPainter::Antialiasing);

    criterionMarks.clear();
    insulinRows = QJsonArray();
    // Compared in mg/dL whatever the unit shown: in mmol/L a criterion of 70
    // lies between the readings 70 and 71 mg/dL, which both show as "3.9".
    const int limit = criterion();
    // The line gets every reading, while each dot goes into one of two series, because a scatter
    // series has a single colour.
    QList<QPointF> linePoints, abovePoints, belowPoints;
    int number = 1;
    for (int i = 0; i < model->count(); ++i) {
        const qint64 t = model->getTime(i);
        const double g = model->getGlucose(i);
        linePoints << QPointF(double(t), g);
        // A reading equal to the criterion counts as below it. Each reading adds one mark: its
        // time when at or below, epoch 0 when above. With a criterion of 70, readings of 65, 70
        // and 71 give time, time, epoch 0.
        if (model->getGlucoseMgdl(i) <= limit) {
            belowPoints << QPointF(double(t), g);
            criterionMarks << QDateTime::fromMSecsSinceEpoch(t);
        } else {
            abovePoints << QPointF(double(t), g);
            criterionMarks << QDateTime::fromMSecsSinceEpoch(0);
        }
        // A record can yield several rows or none, so table rows do not correspond to reading
        // indexes.
        for (const QJsonObject &row : GraphRules::insulinRows(model->getRecord(i), number)) {
            qDebug() << row;
            insulinRows.append(row);
        }
    }
    line->replace(linePoints);
    above->replace(abovePoints);
    atOrBelow->replace(belowPoints);
    // Filled before the chart takes them, so the marker items are built once.
    chart->addSeries(line);
    // The line has to stay the first series: placeLimitLabels and mouseMoved fetch it as series 0.
    chart->addSeries(above);
    chart->addSeries(atOrBelow);

    qint64 start = model->getStartTime();
    qint64 end = model->getEndTime();
    // One reading, or several at one instant, would leave the axis without a length, so a day
    // (86400000 ms) is added on both sides. A lone reading at noon on 5 May gives noon on 4 May to
    // noon on 6 May. The end is computed first because start is then changed.
    if (start == end) {
        end = start + 86400000;
        start -= 86400000;
    }
    auto *axisX = new QDateTimeAxis;
    // A first estimate from the widget's width; plotAreaChanged refines it with the width of the
    // plot itself.
    axisX->setTickCount(model->getTickCount(width()));
    axisX->setRange(QDateTime::fromMSecsSinceEpoch(start), QDateTime::fromMSecsSinceEpoch(end));
    axisX->setFormat(Settings::instance()->getDateFormat());
    axisX->setTitleText(QStringLiteral("혈당곡선 그랫슈?"));
    const QString unit = Settings::instance()->getGlucoseUnit();
    auto *axisY = new QValueAxis;
    axisY->setLabelFormat(GraphRules::labelFormat(unit));
    // Without readings the axis spans the two targets. Otherwise it leaves room around the curve:
    // readings from 80 to 300 give an axis from 40 to 330.
    if (model->count() == 0)
        axisY->setRange(model->getLowGlucose(), model->getHiGlucose());
    else
        axisY->setRange(model->getMinGlucose() * 0.5, model->getMaxGlucose() * 1.1);
    axisY->setTitleText(QStringLiteral("혈당량(") + unit + QLatin1Char(')'));
    // The chart is low; the theme's title type would cut the unit off.
    QFont titleFont = axisY->titleFont();
    titleFont.setPixelSize(11);
    axisY->setTitleFont(titleFont);
    axisX->setTitleFont(titleFont);
    chart->addAxis(axisX, Qt::AlignBottom);
    line->attachAxis(axisX);
    chart->addAxis(axisY, Qt::AlignLeft);
    line->attachAxis(axisY);
    // The dots need the same two axes as the line, or they would be scaled on their own and drift
    // off it.
    for (QAbstractSeries *s : { static_cast<QAbstractSeries *>(above), static_cast<QAbstractSeries *>(atOrBelow) }) {
        s->attachAxis(axisX);
        s->attachAxis(axisY);
    }

    if (model->count() > 0) {
        // A category axis with hidden labels, line and grid, used for its shading. Its second
        // category runs from the low to the high target. It is attached to the same series as
        // axisY, so the band follows the same vertical scale.
        auto *band = new QCategoryAxis;
        band->setLabelFormat(GraphRules::labelFormat(unit));
        band->append(QStringLiteral("lo target"), model->getLowGlucose());
        band->append(QStringLiteral("hi target"), model->getHiGlucose());
        band->setLabelsVisible(false);
        band->setShadesVisible(true);
        band->setShadesBrush(QBrush(QColor(153, 204, 153)));
        band->setLineVisible(false);
        band->setGridLineVisible(false);
        chart->addAxis(band, Qt::AlignRight);
        for (QAbstractSeries *s : chart->series())
            s->attachAxis(band);
        const double lowest = model->getLowestGlucose();
        // The lowest point is a reading: a Lo (or, of only Hi, a Hi) one says so.
        QString lowestText = QString::number(lowest, 'g', 6);
        // Several readings can share the lowest value, so the search goes on past those whose text
        // is the plain number. If two stand at 20, shown as "20" and "Lo", the label reads "Lo".
        for (int i = 0; i < model->count(); ++i) {
            if (model->getGlucose(i) != lowest)
                continue;
            const QString shown = GraphRules::readingValueText(model->getRecord(i), lowest);
            if (shown != lowestText) {
                lowestText = shown;
                break;
            }
        }
        ui->label_lowest->setText(lowestText);
        // Six significant digits keep floating-point residue out of the difference: 12.3 less 4.5
        // reads "7.8".
        ui->label_space->setText(QString::number(model->getHighestGlucose() - lowest, 'g', 6));
        // Taken after the widening above, so the target labels sit at the right end of the axis.
        // It is kept because they are placed again whenever the plot area changes.
        labelX = double(end);
        const QString style = QStringLiteral("background-color: rgba(0,0,0,0);");
        loTargetLabel = GraphChart::addLimitLabel(chartView->scene(), model->getLowGlucose(), font(), style);
        hiTargetLabel = GraphChart::addLimitLabel(chartView->scene(), model->getHiGlucose(), font(), style);
        placeLimitLabels();
        valuePopup = GraphChart::addValuePopup(chartView->scene());
    }
    connect(chart, &QChart::plotAreaChanged, this, &CurvedGraph::plotAreaChanged);
    connect(chartView, &ChartView::mouseMoved, this, &CurvedGraph::mouseMoved, Qt::DirectConnection);
    // Added after the signals are connected, so the layout pass that gives the chart its size
    // already reaches plotAreaChanged.
    ui->verticalLayout_graph->addWidget(chartView);
    setDurationList();
    tableView->reloadData();
}

// Needs chartView and both labels; its callers run it when there are readings. Target values are
// turned into scene positions through the line's axes.
void CurvedGraph::placeLimitLabels()
{
    QChart *chart = chartView->chart();
    QAbstractSeries *line = chart->series().value(0);
    GraphChart::placeLimitLabel(loTargetLabel, chart->mapToPosition(QPointF(labelX, model->getLowGlucose()), line));
    GraphChart::placeLimitLabel(hiTargetLabel, chart->mapToPosition(QPointF(labelX, model->getHiGlucose()), line));
}

// Target labels are plain scene items that do not move with the chart, so each change of the plot
// area needs new positions for them.
void CurvedGraph::plotAreaChanged(QRectF plotArea)
{
    if (!chartView)
        return;
    if (hiTargetLabel && model->count() > 0)
        placeLimitLabels();
    if (auto *axisX = qobject_cast<QDateTimeAxis *>(chartView->chart()->axes(Qt::Horizontal).value(0))) {
        const int ticks = model->getTickCount(int(plotArea.width()));
        // A date axis needs at least two ticks; with a smaller result the current count stays.
        if (ticks >= 2)
            axisX->setTickCount(ticks);
    }
}

// Finds the reading near the pointer and fills the pop-up for it. A negative index means there is
// nothing new to show. The same index is used for the line's point and the model's record, so the
// two must stay in step.
void CurvedGraph::mouseMoved(QPoint pos)
{
    ChartGlucoseValueDialog *pop = popup();
    const int i = GraphChart::hoverIndex(chartView, pop, pos, model->count());
    if (i < 0)
        return;
    QChart *chart = chartView->chart();
    auto *line = qobject_cast<QLineSeries *>(chart->series().value(0));
    const QPointF point = line->at(i);
    const QDateTime when = GraphRules::readingDateTime(model->getRecord(i));
    Settings *settings = Settings::instance();
    // The value goes through readingValueText, so a reading marked Hi or Lo keeps its mark instead
    // of the plotted number. The bottom text is two lines, date over time.
    pop->set3RowsString(model->getTimeSlotName(i), GraphRules::readingValueText(model->getRecord(i), point.y()),
        settings->getGlucoseUnit(),
        when.toString(settings->getDateFormat()) + QLatin1Char('\n') + when.toString(settings->getTimeFormat()),
        QStringLiteral("#6a7d49;"));
    // Placed once filled: the texts set its width.
    GraphChart::placePopup(valuePopup, chart, chart->mapToPosition(point, line), false);
    pop->show();
}

void CurvedGraph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Ends at height() - 1 so that the last pixel row gets the full end colour.
    QLinearGradient gradient(0, 0, 0, height() - 1);
    gradient.setColorAt(0, QColor(245, 245, 245));
    gradient.setColorAt(1, QColor(220, 220, 220));
    painter.fillRect(rect(), gradient);
}

QString CurvedGraph::durationText(double minutes)
{
    return GraphRules::durationText(minutes);
}

// Replaces the list from criterionMarks, so setUI must have filled those first.
void CurvedGraph::setDurationList()
{
    clearDurationList();
    for (int i = 0; i < criterionMarks.size(); ++i)
        qDebug() << i << criterionMarks.at(i).toString();
    const QStringList lines = GraphRules::durationLines(criterionMarks);
    // Five runs or more do not fit the box: none is shown.
    if (lines.isEmpty() || lines.size() > 4)
        return;
    for (int i = 0; i < lines.size(); ++i) {
        auto *label = new QLabel(lines.at(i));
        // Label i goes into layout position i, and clearDurationList counts on that pairing.
        sectionLabels << label;
        label->setMinimumWidth(150);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout;
        row->addWidget(label);
        ui->verticalLayout_duration->insertLayout(i, row);
    }
}

// Walks backwards because taking an item shifts those after it. Deleting a row's layout leaves its
// label alive, so the label is deleted first.
void CurvedGraph::clearDurationList()
{
    for (int i = ui->verticalLayout_duration->count() - 1; i >= 0; --i) {
        if (i < sectionLabels.size())
            delete sectionLabels.takeAt(i);
        delete ui->verticalLayout_duration->takeAt(i);
    }
}

int CurvedGraph::numberOfRows()
{
    qDebug() << insulinRows.size();
    return insulinRows.size();
}

// Hands out a new cell on each call, or null for a row outside the list. The columns follow the
// header: order, insulin, amount.
QWidget *CurvedGraph::cellForRowAtIndex(int row)
{
    if (row < 0 || row >= insulinRows.size())
        return nullptr;
    const QJsonObject r = insulinRows.at(row).toObject();
    auto *cell = new UITableViewCellCommon3Column(nullptr);
    cell->setText(0, r.value(QLatin1String("c_index")).toString());
    cell->setText(1, r.value(QLatin1String("c_insulin_type")).toString());
    cell->setText(2, r.value(QLatin1String("c_insulin_amount")).toString());
    return cell;
}

// No row can be edited in place, which is why commitEditRowAtIndex stores nothing.
bool CurvedGraph::canEditRowAtIndex(int row)
{
    qDebug() << row;
    return false;
}

void CurvedGraph::commitEditRowAtIndex(TableViewEditingStyle style, int row)
{
    qDebug() << style << row;
}

int CurvedGraph::heightForRowAtIndex(int)
{
    return 0;
}

int CurvedGraph::heightForHeader()
{
    return 0;
}

// The texts must keep the column order used in cellForRowAtIndex.
QWidget *CurvedGraph::viewForHeader()
{
    qDebug() << "insulin table header";
    auto *header = new UITableViewHeaderCommon3Column(nullptr);
    header->setText(0, QStringLiteral("순서"));
    header->setText(1, QStringLiteral("인슐린"));
    header->setText(2, QStringLiteral("양"));
    return header;
}

// Opens the entry dialog with the row's JSON object. exec blocks here until the dialog is closed,
// while other events, such as a finished load, are still handled.
void CurvedGraph::didSelectRowAtIndex(int row)
{
    qDebug() << row;
    if (row < 0 || row >= insulinRows.size())
        return;
    auto *dialog = new ManualinputDialog(insulinRows.at(row).toObject(), nullptr);
    dialog->exec();
}

void CurvedGraph::didDeselectRowAtIndex(int row)
{
    qDebug() << row;
}
