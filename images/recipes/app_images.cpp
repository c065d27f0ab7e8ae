// Application-wide artwork: the window icon.

#include "ImageRecipe.h"

#include <QPainterPath>

// Offsets and radii are fractions of scale. With centre (112, 140) and scale 150 the pad lies at
// (112, 167) with radii 51 and 42, and the first toe at (58, 113).
static void paintPaw(QPainter &p, const QPointF &centre, qreal scale, const QColor &color)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre + QPointF(0, 0.18 * scale), 0.34 * scale, 0.28 * scale);
    const QPointF toes[] = {{-0.36, -0.18}, {-0.13, -0.40}, {0.13, -0.40}, {0.36, -0.18}};
    for (const QPointF &toe : toes)
        p.drawEllipse(centre + toe * scale, 0.12 * scale, 0.15 * scale);
    p.restore();
}

KANORO_IMAGE("kanoro_icon.png", 256, 256, [](QPainter &p, const QRectF &r) {
    // The 6-pixel border is drawn half outside this rectangle, so 5 of the 8 pixels stay clear.
    const QRectF face = r.adjusted(8, 8, -8, -8);
    QLinearGradient gradient(face.topLeft(), face.bottomRight());
    gradient.setColorAt(0.0, Palette::accent.lighter(120));
    gradient.setColorAt(1.0, Palette::textDark);
    p.setPen(QPen(Palette::border, 6));
    p.setBrush(gradient);
    p.drawRoundedRect(face, 48, 48);
    paintPaw(p, QPointF(112, 140), 150, Palette::white);
    // A blood drop beside the paw.
    QPainterPath drop;
    drop.moveTo(196, 52);
    drop.cubicTo(176, 84, 168, 98, 168, 112);
    // Starts at (168, 112), where the first curve ends, and sweeps through the bottom to (224,
    // 112), where the last curve begins.
    drop.arcTo(QRectF(168, 84, 56, 56), 180, 180);
    drop.cubicTo(224, 98, 216, 84, 196, 52);
    p.setPen(QPen(Palette::white, 4));
    p.setBrush(QColor(0xe0, 0x3c, 0x5a));
    p.drawPath(drop);
});
