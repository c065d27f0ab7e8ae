// Artwork of the test schedule page: the frame of the table, its colon and
// the initialise mark. The health page shares the manual-entry page's plus
// faces and framed area.

#include "ImageRecipe.h"

#include <QPainterPath>

namespace {

const QColor kGreyArea(231, 231, 231);
const QColor kHeaderBand(0xf3, 0xdc, 0xe8);
const int kHeaderHeight = 30;

QPen roundPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// One piece of a rounded frame: the frame's outline is `outline` in the
// piece's own coordinates (it reaches beyond the piece where the frame goes
// on); the inside is grey, with the header band above `band` pixels.
void framePiece(QPainter &p, const QRectF &r, const QRectF &outline, qreal band)
{
    QPainterPath shape;
    shape.addRoundedRect(outline, 12, 12);
    p.save();
    p.setClipRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreyArea);
    p.drawPath(shape);
    if (band > 0) {
        p.save();
        p.setClipRect(QRectF(r.left(), r.top(), r.width(), band), Qt::IntersectClip);
        p.setBrush(kHeaderBand);
        p.drawPath(shape);
        p.setClipPath(shape, Qt::IntersectClip);
        p.setPen(QPen(Palette::border, 1));
        p.drawLine(QPointF(r.left(), band - 0.5), QPointF(r.right(), band - 0.5));
        p.restore();
    }
    p.setPen(QPen(Palette::border, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.restore();
}

} // namespace

// The schedule table's frame: corners, header band and edges.
KANORO_IMAGE("users/testScheduleArea/bgarea_01.png", 30, 44,
    [](QPainter &p, const QRectF &r) { framePiece(p, r, QRectF(8, 1, 100, 200), kHeaderHeight); });
KANORO_IMAGE("users/testScheduleArea/bgarea_02.png", 30, 44,
    [](QPainter &p, const QRectF &r) { framePiece(p, r, QRectF(-78, 1, 100, 200), kHeaderHeight); });
KANORO_IMAGE("users/testScheduleArea/bgarea_03.png", 30, 21,
    [](QPainter &p, const QRectF &r) { framePiece(p, r, QRectF(8, -100, 100, 119), 0); });
KANORO_IMAGE("users/testScheduleArea/bgarea_04.png", 30, 21,
    [](QPainter &p, const QRectF &r) { framePiece(p, r, QRectF(-78, -100, 100, 119), 0); });
KANORO_IMAGE("users/testScheduleArea/bgarea_05.png", 440, 44,
    [](QPainter &p, const QRectF &r) { framePiece(p, r, QRectF(-100, 1, 640, 200), kHeaderHeight); });
KANORO_IMAGE("users/testScheduleArea/bgarea_06.png", 30, 365,
    [](QPainter &p, const QRectF &r) { framePiece(p, r, QRectF(8, -100, 100, 565), 0); });
KANORO_IMAGE("users/testScheduleArea/bgarea_07.png", 440, 21,
    [](QPainter &p, const QRectF &r) { framePiece(p, r, QRectF(-100, -100, 640, 119), 0); });
KANORO_IMAGE("users/testScheduleArea/bgarea_08.png", 30, 365,
    [](QPainter &p, const QRectF &r) { framePiece(p, r, QRectF(-78, -100, 100, 565), 0); });

KANORO_IMAGE("common/icon/dotdot.png", 4, 14, [](QPainter &p, const QRectF &) {
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::textDark);
    p.drawEllipse(QPointF(2, 3.5), 1.6, 1.6);
    p.drawEllipse(QPointF(2, 10.5), 1.6, 1.6);
});

// Initialise: a circular arrow.
KANORO_IMAGE("users/button_initialize.png", 45, 36, [](QPainter &p, const QRectF &r) {
    const QPointF c = r.center();
    p.setPen(roundPen(Palette::textLight, 4));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - 11, c.y() - 11, 22, 22), 100 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::textLight);
    QPainterPath head;
    head.moveTo(c + QPointF(-3, -17));
    head.lineTo(c + QPointF(5, -11));
    head.lineTo(c + QPointF(-3, -5));
    head.closeSubpath();
    p.drawPath(head);
});
