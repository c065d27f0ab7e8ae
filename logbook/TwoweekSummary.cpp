/*
 * Stacks the trend graph, the statistics and the logbook grid in one layout and hands all three
 * the same period. Each view then loads for itself, and the page keeps no copy of the dates.
 */
#include "TwoweekSummary.h"

#include "LogBook1.h"
#include "LogBook2.h"
#include "graphs/TrendGraph.h"
#include "ui_TwoweekSummary.h"

TwoweekSummary::TwoweekSummary(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TwoweekSummary)
    , trend(new TrendGraph(0, nullptr))
    , stats(new LogBook2(nullptr))
    , logbook(new LogBook1(nullptr))
{
    ui->setupUi(this);
    const struct {
        QWidget *view;
        int height;
    } views[] = { { trend, 400 }, { stats, 500 }, { logbook, 500 } };
    // Equal minimum and maximum fix each height. Adding a view to the layout also gives it a
    // parent, which deletes it later, so the destructor frees only the form.
    for (const auto &v : views) {
        v.view->setMinimumHeight(v.height);
        v.view->setMaximumHeight(v.height);
        v.view->setMinimumWidth(800);
        ui->verticalLayout->addWidget(v.view);
    }
}

TwoweekSummary::~TwoweekSummary()
{
    delete ui;
}

void TwoweekSummary::setDateRange(const QDate *from, const QDate *to)
{
    // No receiver is given, so nobody is told when these loads finish.
    trend->setDateRange(from, to, nullptr, nullptr);
    stats->setDateRange(from, to, nullptr, nullptr);
    logbook->setDateRange(from, to, nullptr, nullptr);
}

void TwoweekSummary::renderValuePopup(
    QPaintDevice *device, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags)
{
    // Only the graph has a value popup to draw.
    if (trend)
        trend->renderValuePopup(device, offset, region, flags);
}

void TwoweekSummary::renderValuePopup(
    QPainter *painter, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags)
{
    if (trend)
        trend->renderValuePopup(painter, offset, region, flags);
}
