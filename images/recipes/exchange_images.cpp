// Artwork of the export and import dialogs: the folder button, the export and
// import icons and the period buttons.

#include "ImageRecipe.h"

#include <QPainterPath>

namespace {

// A rounded face with a vertical gradient and a border.
void face(QPainter &p, const QRectF &r, const QColor &top, const QColor &bottom, const QColor &border, qreal radius)
{
    // The 1 px inset keeps the border inside the image: a 1.2 px pen is centred on the path and
    // reaches 0.6 px outwards. An 88 x 30 image gets an 86 x 28 face.
    const QRectF box = r.adjusted(1, 1, -1, -1);
    // Both ends share the same x, so the colour changes only from top to bottom, over exactly the
    // height of the inset box.
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0.0, top);
    gradient.setColorAt(1.0, bottom);
    p.setPen(QPen(border, 1.2));
    p.setBrush(gradient);
    p.drawRoundedRect(box, radius, radius);
}

// A sheet of paper with a folded corner, and an arrow leaving (export) or
// entering it (import).
void sheetWithArrow(QPainter &p, const QRectF &r, bool outward)
{
    const QColor ink = Palette::textLight;
    QPainterPath sheet;
    // With r at the origin of a 44 x 40 image, the sheet spans x 7 to 27 and y 4 to 32, which
    // leaves the right side free for the arrow.
    const qreal l = r.left() + 7, t = r.top() + 4, w = 20, h = 28;
    sheet.moveTo(l, t);
    sheet.lineTo(l + w - 7, t);
    sheet.lineTo(l + w, t + 7);
    sheet.lineTo(l + w, t + h);
    sheet.lineTo(l, t + h);
    sheet.closeSubpath();
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Palette::white);
    p.drawPath(sheet);
    // The outline only cuts the corner off diagonally; these two strokes add the inner edges of
    // the fold.
    p.drawLine(QPointF(l + w - 7, t), QPointF(l + w - 7, t + 7));
    p.drawLine(QPointF(l + w - 7, t + 7), QPointF(l + w, t + 7));
    p.setPen(QPen(Palette::border, 1.6));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(l + 4, t + 13 + 5 * i), QPointF(l + w - 4, t + 13 + 5 * i));
    // The shaft lies 2 px below the middle of the sheet and overlaps its right edge by 2 px. In a
    // 44 px wide image, export runs from x 25 to 41 and import from 41 to 25.
    const qreal y = t + h / 2 + 2;
    const qreal x0 = outward ? l + w - 2 : r.right() - 3;
    const qreal x1 = outward ? r.right() - 3 : l + w - 2;
    p.setPen(QPen(Palette::accent, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
    // The barbs must point back towards the tail, so the sign follows the direction of travel.
    // Export ends at 41 and its barbs reach back to 35; import ends at 25 and its barbs reach back
    // to 31.
    const qreal dir = x1 > x0 ? -1 : 1;
    p.drawLine(QPointF(x1, y), QPointF(x1 + dir * 6, y - 6));
    p.drawLine(QPointF(x1, y), QPointF(x1 + dir * 6, y + 6));
}

} // namespace

KANORO_IMAGE("data_management/fileLocation_normal.png", 88, 30, [](QPainter &p, const QRectF &r) {
    face(p, r, Palette::white, QColor(0xee, 0xee, 0xf0), QColor(0xb8, 0xb8, 0xbc), 7);
});
KANORO_IMAGE("data_management/fileLocation_over.png", 88, 30,
    [](QPainter &p, const QRectF &r) { face(p, r, QColor(0xc2, 0x6b, 0x9a), Palette::accent, Palette::accent, 7); });
KANORO_IMAGE("data_management/fileLocation_disabled.png", 88, 30, [](QPainter &p, const QRectF &r) {
    face(p, r, QColor(0xf4, 0xf4, 0xf4), QColor(0xe8, 0xe8, 0xe8), QColor(0xd0, 0xd0, 0xd0), 7);
});

KANORO_IMAGE(
    "data_management/icon_exportData.png", 44, 40, [](QPainter &p, const QRectF &r) { sheetWithArrow(p, r, true); });
KANORO_IMAGE(
    "data_management/icon_importData.png", 44, 40, [](QPainter &p, const QRectF &r) { sheetWithArrow(p, r, false); });

// The inset face is 32 px high, so the radius of 16 is exactly half of it and the ends become
// semicircles. A change of height needs a matching radius to keep this form.
KANORO_IMAGE("common/button/period_btn_normal.png", 96, 34,
    [](QPainter &p, const QRectF &r) { face(p, r, Palette::white, Palette::fill, Palette::border, 16); });
KANORO_IMAGE("common/button/period_btn_over.png", 96, 34,
    [](QPainter &p, const QRectF &r) { face(p, r, QColor(0xc2, 0x6b, 0x9a), Palette::accent, Palette::accent, 16); });
