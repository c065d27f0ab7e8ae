// Artwork of manual entry: the page icon, the meal-amount and exercise
// pictures (little, normal, plenty), the insulin add button, the dialog's
// delete mark and the framed area of the insulin list and the memo.

#include "ImageRecipe.h"

#include <QPainterPath>

namespace {

QPen roundPen(const QColor &color, qreal width)
{
    // Round joins soften the corners of the bowl and the delete mark, and round caps do the same
    // for the free ends of the limbs and speed lines.
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

const QColor kGreyLine(0xb4, 0xb4, 0xb4);
const QColor kAreaFill(220, 220, 220);
const QColor kDisabled(0x9a, 0x9a, 0x9a);

// A bowl filled to level (0 to 1).
void bowl(QPainter &p, const QRectF &r, qreal level)
{
    // At 36 x 30 the body spans x 3 to 33 and y 10.5 to 27; the space above the rim is left for
    // the food.
    const QRectF body(r.left() + 3, r.top() + r.height() * 0.35, r.width() - 6, r.height() * 0.55);
    // An empty bowl must skip this block: the curve below adds 4 px of its own, so a level of 0
    // would still show a small mound.
    if (level > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe8, 0xa8, 0x5c));
        // A quadratic curve rises only halfway to its control point. In a 30 px high image, level
        // 0.5 puts the control point at y 2.3 and the crest at 6.4; level 1 puts them at -1.9 and
        // 4.3. The crest therefore stays inside the image although the control point leaves it.
        const qreal top = body.top() - level * r.height() * 0.28;
        QPainterPath food;
        food.moveTo(body.left() + 2, body.top());
        food.quadTo(body.center().x(), top - 4, body.right() - 2, body.top());
        food.closeSubpath();
        p.drawPath(food);
    }
    // The shell is painted after the food so that its rim covers the flat base of the mound.
    p.setPen(roundPen(Palette::textLight, 2));
    p.setBrush(Palette::white);
    QPainterPath shell;
    shell.moveTo(body.topLeft());
    shell.lineTo(body.topRight());
    // Each lower corner of the body serves as a control point, so the two sides curve in and meet
    // at the middle of the bottom. The second curve ends where the path began, which completes the
    // outline without closing it explicitly.
    shell.quadTo(body.right(), body.bottom(), body.center().x(), body.bottom());
    shell.quadTo(body.left(), body.bottom(), body.left(), body.top());
    p.drawPath(shell);
}

// A running figure; more speed lines for more exercise.
void runner(QPainter &p, const QRectF &r, int lines)
{
    // The figure is moved 3 px to the right to make room for the speed lines. At a width of 36 its
    // rear foot is at x 14, while the lines end at 8.
    const QPointF c = r.center() + QPointF(3, 0);
    p.setPen(roundPen(Palette::textLight, 2.4));
    p.setBrush(Palette::textLight);
    p.drawEllipse(c + QPointF(2, -9), 2.6, 2.6);
    p.setBrush(Qt::NoBrush);
    p.drawLine(c + QPointF(1, -5), c + QPointF(-2, 3));
    p.drawLine(c + QPointF(-2, 3), c + QPointF(3, 10));
    p.drawLine(c + QPointF(-2, 3), c + QPointF(-7, 9));
    p.drawLine(c + QPointF(0, -3), c + QPointF(6, 0));
    p.drawLine(c + QPointF(0, -3), c + QPointF(-6, -1));
    p.setPen(roundPen(Palette::border, 1.8));
    // Lines are added downwards from 4 px above the centre, 5 px apart: in a 30 px high image
    // three of them lie at y 11, 16 and 21. A count of 0 draws none.
    for (int i = 0; i < lines; ++i) {
        const qreal y = c.y() - 4 + i * 5;
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.left() + 8, y));
    }
}

// The round add button with a syringe and a plus.
void plusButton(QPainter &p, const QRectF &r, int state)
{
    // State 1 is the over look and state 2 the disabled one; any other value falls through to the
    // normal colours. The border below makes the same choice, so a new state has to be added to
    // both.
    const QColor fill = state == 1 ? QColor(0xf8, 0xe1, 0xec) : state == 2 ? QColor(0xe6, 0xe6, 0xe6) : Palette::white;
    const QColor border = state == 1 ? Palette::accent : state == 2 ? kDisabled : Palette::border;
    // Only the face is painted here. The syringe and plus come from syringePlus, which is
    // registered as separate, smaller images.
    Draw::buttonFace(p, r.adjusted(1, 1, -1, -1), fill, border, 8);
}

void syringePlus(QPainter &p, const QRectF &r, bool disabled)
{
    const QColor c = disabled ? kDisabled : Palette::textLight;
    p.save();
    // The syringe moves 4 px left of the centre so that the plus fits at the upper right.
    p.translate(r.center() + QPointF(-4, 0));
    // The syringe is drawn upright with its needle downwards; the anticlockwise turn sends the
    // needle to the lower right and the plunger to the upper left.
    p.rotate(-45);
    p.setPen(roundPen(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(-3, -8, 6, 13));
    p.drawLine(QPointF(0, 5), QPointF(0, 10));
    p.drawLine(QPointF(0, -8), QPointF(0, -11));
    p.drawLine(QPointF(-3, -11), QPointF(3, -11));
    // The rotation has to end before the plus is drawn, or the plus would appear as a tilted cross
    // in another place.
    p.restore();
    p.setPen(roundPen(c, 2.4));
    const QPointF plus = r.center() + QPointF(7, -5);
    p.drawLine(plus + QPointF(-3.5, 0), plus + QPointF(3.5, 0));
    p.drawLine(plus + QPointF(0, -3.5), plus + QPointF(0, 3.5));
}

// A rounded grey area of 30 x 30 cut into a 3 x 3 grid of 10 px cells.
void area(QPainter &p)
{
    // The 1.2 px pen reaches 0.6 px beyond the path, so the outline fills the range from 0 to 30
    // exactly. The radius of 7 is below the cell size of 10, which keeps each curve within its
    // corner cell.
    p.setPen(QPen(kGreyLine, 1.2));
    p.setBrush(kAreaFill);
    p.drawRoundedRect(QRectF(0.6, 0.6, 28.8, 28.8), 7, 7);
}

void areaCell(QPainter &p, int column, int row)
{
    p.save();
    // The whole area is drawn each time, shifted so that the wanted cell lands at the origin.
    // Column 2, row 1 moves it by (-20, -10), and a 10 x 10 image then shows only x 20 to 30 and y
    // 10 to 20. Neighbouring pieces match because they come from the same drawing.
    p.translate(-column * 10, -row * 10);
    area(p);
    p.restore();
}

} // namespace

KANORO_IMAGE("manualEntry/manualEntry.png", 53, 48, [](QPainter &p, const QRectF &r) {
    // The pad covers x 8 to 36 and y 5 to 43, leaving the right side to the pen that is laid over
    // it.
    const QRectF pad(r.left() + 8, r.top() + 5, 28, 38);
    p.setPen(roundPen(Palette::textLight, 2.6));
    p.setBrush(Palette::white);
    p.drawRoundedRect(pad, 4, 4);
    p.setPen(roundPen(Palette::border, 2.2));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(pad.left() + 6, pad.top() + 10 + i * 8), QPointF(pad.right() - 6, pad.top() + 10 + i * 8));
    p.save();
    // The pen is drawn upright around this point and then turned 35 degrees clockwise, which
    // swings its tip down and left to about (33, 34), over the pad. The position is absolute and
    // does not follow r, so it suits only this image size.
    p.translate(40, 24);
    p.rotate(35);
    p.setPen(roundPen(Palette::textDark, 2));
    p.setBrush(Palette::accent);
    p.drawRect(QRectF(-3.5, -16, 7, 22));
    QPainterPath tip;
    tip.moveTo(-3.5, 6);
    tip.lineTo(0, 12);
    tip.lineTo(3.5, 6);
    tip.closeSubpath();
    p.setBrush(Palette::white);
    p.drawPath(tip);
    p.restore();
});

// The three pictures differ only in the fill level passed to bowl, so the shell has the same place
// and size in each.
KANORO_IMAGE("manualEntry/mealLack.png", 36, 30, [](QPainter &p, const QRectF &r) { bowl(p, r, 0.0); });
KANORO_IMAGE("manualEntry/mealNormal.png", 36, 30, [](QPainter &p, const QRectF &r) { bowl(p, r, 0.5); });
KANORO_IMAGE("manualEntry/mealPlenty.png", 36, 30, [](QPainter &p, const QRectF &r) { bowl(p, r, 1.0); });
// The number is the count of speed lines: none, two and three.
KANORO_IMAGE("manualEntry/exerciseLack.png", 36, 30, [](QPainter &p, const QRectF &r) { runner(p, r, 0); });
KANORO_IMAGE("manualEntry/exerciseNormal.png", 36, 30, [](QPainter &p, const QRectF &r) { runner(p, r, 2); });
KANORO_IMAGE("manualEntry/exercisePlenty.png", 36, 30, [](QPainter &p, const QRectF &r) { runner(p, r, 3); });

KANORO_IMAGE("manualEntry/plus_normal.png", 44, 30, [](QPainter &p, const QRectF &r) { plusButton(p, r, 0); });
// The health page's insulin add buttons wear the same face.
KANORO_IMAGE("users/plus_normal.png", 44, 30, [](QPainter &p, const QRectF &r) { plusButton(p, r, 0); });
KANORO_IMAGE("manualEntry/plus_over.png", 44, 30, [](QPainter &p, const QRectF &r) { plusButton(p, r, 1); });
KANORO_IMAGE("manualEntry/plus_disabled.png", 44, 30, [](QPainter &p, const QRectF &r) { plusButton(p, r, 2); });
// The normal and disabled images differ only in ink colour; the geometry is shared, so the symbol
// does not move when the state changes.
KANORO_IMAGE(
    "manualEntry/insulin_plus_normal.png", 30, 24, [](QPainter &p, const QRectF &r) { syringePlus(p, r, false); });
KANORO_IMAGE(
    "manualEntry/insulin_plus_disabled.png", 30, 24, [](QPainter &p, const QRectF &r) { syringePlus(p, r, true); });

// The dialog's delete mark, the size of the save and cancel marks.
KANORO_IMAGE("manualEntry/button_delete.png", 45, 36, [](QPainter &p, const QRectF &r) {
    const QPointF c = r.center();
    p.setPen(roundPen(Palette::textLight, 3));
    p.setBrush(Qt::NoBrush);
    p.drawLine(c + QPointF(-11, -9), c + QPointF(11, -9));
    p.drawLine(c + QPointF(-4, -13), c + QPointF(4, -13));
    // The can is left open at the top, 3 px below the lid line. It narrows from 16 px to 12 px,
    // and the two ribs further down lean inwards with it.
    QPainterPath can;
    can.moveTo(c + QPointF(-8, -6));
    can.lineTo(c + QPointF(-6, 14));
    can.lineTo(c + QPointF(6, 14));
    can.lineTo(c + QPointF(8, -6));
    p.drawPath(can);
    p.setPen(roundPen(Palette::textLight, 2));
    p.drawLine(c + QPointF(-2.5, -2), c + QPointF(-2, 10));
    p.drawLine(c + QPointF(2.5, -2), c + QPointF(2, 10));
});

// The framed area: eight pieces in reading order around its centre.
KANORO_IMAGE("common/area/textarea_insulin3_1.png", 10, 10, [](QPainter &p, const QRectF &) { areaCell(p, 0, 0); });
KANORO_IMAGE("common/area/textarea_insulin3_2.png", 10, 10, [](QPainter &p, const QRectF &) { areaCell(p, 1, 0); });
KANORO_IMAGE("common/area/textarea_insulin3_3.png", 10, 10, [](QPainter &p, const QRectF &) { areaCell(p, 2, 0); });
KANORO_IMAGE("common/area/textarea_insulin3_4.png", 10, 10, [](QPainter &p, const QRectF &) { areaCell(p, 0, 1); });
// The numbering skips the centre cell (1, 1), so piece 4 at column 0 is followed directly by piece
// 5 at column 2.
KANORO_IMAGE("common/area/textarea_insulin3_5.png", 10, 10, [](QPainter &p, const QRectF &) { areaCell(p, 2, 1); });
KANORO_IMAGE("common/area/textarea_insulin3_6.png", 10, 10, [](QPainter &p, const QRectF &) { areaCell(p, 0, 2); });
KANORO_IMAGE("common/area/textarea_insulin3_7.png", 10, 10, [](QPainter &p, const QRectF &) { areaCell(p, 1, 2); });
KANORO_IMAGE("common/area/textarea_insulin3_8.png", 10, 10, [](QPainter &p, const QRectF &) { areaCell(p, 2, 2); });
