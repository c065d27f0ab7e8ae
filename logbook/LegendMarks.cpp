/*
 * Builds a legend piece by piece in the caller's layout, pairs of mark and text first and then a
 * spacer that takes the spare width, so that the pairs stay together.
 */
#include "LegendMarks.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSpacerItem>

QPixmap LegendMarks::circlePixmap(const QColor &colour, int width, int height)
{
    QPixmap pixmap(width, height);
    // A new pixmap has undefined content; this makes everything outside the disc transparent.
    pixmap.fill(QColor(255, 255, 255, 0));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addEllipse(QRectF(0, 0, width, height));
    painter.fillPath(path, QBrush(colour, Qt::SolidPattern));
    return pixmap;
}

void LegendMarks::addItem(QBoxLayout *layout, const QPixmap &mark, const QString &text)
{
    auto *markLabel = new QLabel;
    markLabel->setPixmap(mark);
    markLabel->setFixedWidth(mark.width());
    layout->addWidget(markLabel);
    layout->addWidget(new QLabel(text));
}

void LegendMarks::addEnd(QBoxLayout *layout)
{
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Preferred));
}
