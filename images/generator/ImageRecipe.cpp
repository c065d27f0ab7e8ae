/*
 * Holds the list that image recipes join during static initialisation, and two drawing helpers
 * that leave the painter as they found it.
 */
#include "ImageRecipe.h"

#include <QFont>
#include <QPainterPath>

std::vector<ImageRecipe> &imageRecipes()
{
    // Created on the first call, so registrars in different source files can run in any order.
    static std::vector<ImageRecipe> recipes;
    return recipes;
}

namespace Draw {

void buttonFace(QPainter &p, const QRectF &r, const QColor &fill, const QColor &border, qreal radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1.0));
    p.setBrush(fill);
    // Half a pixel inwards keeps the 1-pixel border inside r.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
}

void centredText(QPainter &p, const QRectF &r, const QString &text, const QColor &color, int pixelSize, bool bold)
{
    p.save();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
}

} // namespace Draw
