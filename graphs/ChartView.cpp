/*
 * Turns mouse moves and leaving into signals for the graph that owns the view.
 */
#include "ChartView.h"

#include <QDebug>
#include <QMouseEvent>

ChartView::ChartView(QWidget *parent)
    : QChartView(parent)
{
    setStyleSheet(QStringLiteral("background-color: transparent;"));
    viewport()->setMouseTracking(true);
}

ChartView::ChartView(QtCharts::QChart *chart, QWidget *parent)
    : QChartView(chart, parent)
{
    // Moves without a pressed button must reach the hover handlers.
    viewport()->setMouseTracking(true);
}

ChartView::~ChartView()
{
    qDebug() << "chart view destroyed";
}

// The base class is not called, so chart items get no hover events from moves; positions are
// rounded, 10.6 becoming 11.
void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved(QPoint(qRound(event->localPos().x()), qRound(event->localPos().y())));
}

void ChartView::leaveEvent(QEvent *)
{
    emit mouseLeaved();
}
