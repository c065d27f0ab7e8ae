/*
 * Builds and places the pieces a line chart shares. Band-limit labels and the value pop-up are
 * plain widgets wrapped in proxies inside the chart's scene, so their places are worked out from
 * chart positions. A hover runs from hoverIndex, which picks a reading, through the caller filling
 * the pop-up, to placePopup, which needs the filled pop-up's size. The helpers keep no state of
 * their own; the last reading picked is remembered in the pop-up's currentIndex.
 */
#include "GraphChart.h"

#include "ChartGlucoseValueDialog.h"
#include "ChartView.h"
#include "GraphRules.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QLabel>
#include <QPainter>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QXYSeries>

using namespace QtCharts;

namespace GraphChart {

QFont boldFont(int pixelSize, const QString &family)
{
    QFont font(family);
    font.setWeight(75);
    font.setPixelSize(pixelSize);
    return font;
}

void styleAxis(QAbstractAxis *axis, const QFont &labels, const QFont &title, const QString &titleText)
{
    axis->setLabelsFont(labels);
    axis->setTitleFont(title);
    axis->setLabelsColor(QColor(125, 74, 105));
    axis->setTitleText(titleText);
    axis->setTitleBrush(QBrush(QColor(80, 28, 59)));
    axis->setGridLinePen(QPen(QColor(202, 202, 202)));
    axis->setLineVisible(false);
}

void setDayLines(
    QCategoryAxis *axis, const QList<GraphRules::DayLine> &lines, const QString &format, const QLocale &locale)
{
    QStringList labels;
    for (const GraphRules::DayLine &line : lines)
        labels << locale.toString(line.day, format);
    // The plot's resize handler calls this too, so an unchanged list leaves the axis alone instead
    // of rebuilding its categories.
    if (labels == axis->categoriesLabels())
        return;
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    // A category ends at each line; the first begins off the axis, so a line
    // on the axis's start is drawn and named too.
    axis->setStartValue(axis->min() - 1);
    // append() takes a category only when its label is new and its end lies above the last one, so
    // lines must come in ascending order.
    for (int i = 0; i < lines.size(); ++i)
        axis->append(labels.at(i), double(lines.at(i).msecs));
}

QGraphicsProxyWidget *addLimitLabel(QGraphicsScene *scene, double value, const QFont &font, const QString &style)
{
    auto *label = new QLabel(QString::number(value, 'g', 6));
    label->setFont(font);
    label->setStyleSheet(style);
    // The proxy takes over the label and the scene owns the proxy, so callers delete neither.
    return scene->addWidget(label);
}

void placeLimitLabel(QGraphicsProxyWidget *label, const QPointF &p, qreal dy)
{
    // With p at (300, 100) and dy 0 the box runs from x 302 to 342 and y 90 to 110, centred on the
    // limit.
    label->setGeometry(QRectF(p.x() + 2, p.y() + dy - 10, 40, 20));
}

QScatterSeries *dotSeries(const QString &color, int size)
{
    auto *s = new QScatterSeries;
    s->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    s->setMarkerSize(size);
    s->setColor(QColor(color));
    s->setBorderColor(QColor(color));
    return s;
}

int hoverIndex(ChartView *view, ChartGlucoseValueDialog *popup, const QPoint &pos, int readings)
{
    if (!popup || !view)
        return -1;
    QChart *chart = view->chart();
    auto *line = qobject_cast<QXYSeries *>(chart->series().value(0));
    if (!line)
        return -1;
    const QVector<QPointF> points = line->pointsVector();
    const int i = GraphRules::hitIndex(
        points.size(), [&](int k) { return chart->mapToPosition(points.at(k), line); }, pos);
    if (i < 0) {
        if (popup->isVisible())
            popup->close();
        return -1;
    }
    // The drawn line can hold more points than the model has readings: 30 points against a count
    // of 0 once a load has emptied the records. Stopping here keeps the caller from looking up a
    // record that is gone.
    if (i >= readings)
        return -1;
    if (i == popup->currentIndex) {
        popup->update();
        return -1;
    }
    popup->currentIndex = i;
    return i;
}

int popupWidth(QWidget *popup, int leastWidth, const QList<QWidget *> &rows)
{
    // Style sheet fonts reach the labels when they are polished.
    popup->ensurePolished();
    constexpr int frame = 2 * (3 + 3);
    int width = leastWidth;
    for (QWidget *row : rows) {
        // isHidden() is true just for rows hidden explicitly; isVisible() would also be false for
        // every row while the pop-up itself is not shown.
        if (!row->isHidden())
            width = qMax(width, row->sizeHint().width() + frame);
    }
    return width;
}

QGraphicsProxyWidget *addValuePopup(QGraphicsScene *scene)
{
    auto *popup = new ChartGlucoseValueDialog(nullptr);
    popup->hide();
    QGraphicsProxyWidget *proxy = scene->addWidget(popup);
    proxy->setZValue(1000);
    return proxy;
}

ChartGlucoseValueDialog *popupOf(QGraphicsProxyWidget *proxy)
{
    return proxy ? qobject_cast<ChartGlucoseValueDialog *>(proxy->widget()) : nullptr;
}

void placePopup(QGraphicsProxyWidget *proxy, QChart *chart, const QPointF &chartPos, bool clampLeft)
{
    const QPointF s = chart->mapToParent(chartPos);
    QWidget *popup = proxy->widget();
    // The pop-up's current size decides the place, so its texts must be set before this call.
    const QPoint place = GraphRules::popupPlace(int(s.x()), int(s.y()), popup->width(), popup->height(), clampLeft);
    popup->move(place);
}

static QPoint itemPlace(QGraphicsProxyWidget *item, ChartView *view, const QPoint &offset)
{
    // The scene position is used as a position in the view, which holds while the view is neither
    // scrolled nor scaled.
    const QPoint scenePos(int(item->pos().x()), int(item->pos().y()));
    return view->mapToParent(scenePos) + offset;
}

void renderItem(QGraphicsProxyWidget *item, ChartView *view, QPaintDevice *device, const QPoint &offset,
    const QRegion &region, QWidget::RenderFlags flags)
{
    if (!item || !view || !item->widget())
        return;
    item->widget()->render(device, itemPlace(item, view, offset), region, flags);
}

void renderItem(QGraphicsProxyWidget *item, ChartView *view, QPainter *painter, const QPoint &offset,
    const QRegion &region, QWidget::RenderFlags flags)
{
    if (!item || !view || !item->widget())
        return;
    item->widget()->render(painter, itemPlace(item, view, offset), region, flags);
}

} // namespace GraphChart
