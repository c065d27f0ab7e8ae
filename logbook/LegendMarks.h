#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class QBoxLayout;

namespace LegendMarks {
// A filled disc on a transparent picture, as the legends mark high and low.
QPixmap circlePixmap(const QColor &colour, int width, int height);
// A mark label as wide as its picture, then a text label.
void addItem(QBoxLayout *layout, const QPixmap &mark, const QString &text);
// The expanding spacer that closes a legend.
void addEnd(QBoxLayout *layout);
} // namespace LegendMarks
