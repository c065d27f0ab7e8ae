#pragma once

#include "GraphRules.h"

#include <QFont>
#include <QLocale>
#include <QPoint>
#include <QRegion>
#include <QString>
#include <QWidget>

class ChartView;
class ChartGlucoseValueDialog;
class QGraphicsProxyWidget;
class QGraphicsScene;
class QPainter;
class QPaintDevice;
namespace QtCharts {
class QAbstractAxis;
class QCategoryAxis;
class QChart;
class QScatterSeries;
} // namespace QtCharts

// The thin drawing layer the line graphs share: axis looks, the band-limit
// labels and the value pop-up floated in the chart's scene.
namespace GraphChart {

QFont boldFont(int pixelSize, const QString &family);
// Label and title colours, grid and hidden line of the graphs' axes.
void styleAxis(QtCharts::QAbstractAxis *axis, const QFont &labels, const QFont &title, const QString &titleText);
// Makes the category axis draw the date lines, each labelled with its day in
// the format; the axis keeps its range. Nothing changes when the labels do not.
void setDayLines(QtCharts::QCategoryAxis *axis, const QList<GraphRules::DayLine> &lines, const QString &format,
    const QLocale &locale);
// A band-limit label in the scene at the value point p of the chart.
QGraphicsProxyWidget *addLimitLabel(QGraphicsScene *scene, double value, const QFont &font, const QString &style);
void placeLimitLabel(QGraphicsProxyWidget *label, const QPointF &p, qreal dy = 0);
// Circle markers in one colour, fill and outline.
QtCharts::QScatterSeries *dotSeries(const QString &color, int size);
// The hover step of the graphs whose first series holds one point per reading:
// the index of the reading to show anew, or -1 when the pop-up was closed, only
// repainted, or the old chart is still shown while a load is under way.
int hoverIndex(ChartView *view, ChartGlucoseValueDialog *popup, const QPoint &pos, int readings);
// The width a pop-up needs: its least width, or wider where one of its rows
// needs more (the rows' texts in their own fonts, inside the 3 px border and
// the 3 px margin on either side).
int popupWidth(QWidget *popup, int leastWidth, const QList<QWidget *> &rows);
// A hidden value pop-up in the scene.
QGraphicsProxyWidget *addValuePopup(QGraphicsScene *scene);
ChartGlucoseValueDialog *popupOf(QGraphicsProxyWidget *proxy);
// Moves the pop-up above the chart position of a point.
void placePopup(QGraphicsProxyWidget *proxy, QtCharts::QChart *chart, const QPointF &chartPos, bool clampLeft);
// Draws the widget held by a scene item where it sits on the chart view's parent.
void renderItem(QGraphicsProxyWidget *item, ChartView *view, QPaintDevice *device, const QPoint &offset,
    const QRegion &region, QWidget::RenderFlags flags);
void renderItem(QGraphicsProxyWidget *item, ChartView *view, QPainter *painter, const QPoint &offset,
    const QRegion &region, QWidget::RenderFlags flags);

} // namespace GraphChart
