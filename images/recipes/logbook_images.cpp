// Artwork of the logbook grid, the statistics and the diary list: the reading
// marks (ketone, control solution, memo, manual entry, insulin), the header's
// title-mode arrow, the logbook tabs and the manual-entry button.

#include "ImageRecipe.h"

#include <QPainterPath>
#include <cmath>

namespace {

const QColor markBlue(0x2a, 0x6f, 0xc9);
const QColor ketoneMagenta(0xdc, 0x00, 0xfa);
const QColor starGrey(0x4a, 0x4a, 0x4a);
const QColor syringeRed(0xe0, 0x1e, 0x2c);

QPen roundPen(const QColor &color, qreal width)
{
    // Round caps extend each stroke by half the pen width past its end points, so the coordinates
    // used with this pen stop short of the edges.
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void ketone(QPainter &p, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ketoneMagenta);
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    // The letter k, drawn as strokes so it does not depend on a font.
    p.setPen(roundPen(Palette::white, 1.3));
    // The k is placed partly by proportion and partly by fixed offsets. At 12 x 12 the stem stands
    // at x 4.56 from y 2.8 to 9.2, and both arms start near the middle of it. The offsets suit
    // this size; a much smaller rectangle would make the strokes cross.
    const qreal x = r.left() + r.width() * 0.38;
    p.drawLine(QPointF(x, r.top() + 2.8), QPointF(x, r.bottom() - 2.8));
    p.drawLine(QPointF(x + 0.3, r.center().y() + 0.6), QPointF(r.right() - 3.3, r.top() + 4.4));
    p.drawLine(QPointF(x + 1.2, r.center().y()), QPointF(r.right() - 3.1, r.bottom() - 2.8));
}

void star(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    // A five-pointed star reaches higher above its centre than below it, so the centre moves down
    // slightly. At 12 px the tips reach from y 0.7 to about 11.
    const QPointF c = r.center() + QPointF(0, 0.4);
    // At a width of 12 the outer radius is 5.7 and the inner one about 2.4; the 0.3 keeps the tips
    // off the image edge.
    const qreal outer = r.width() * 0.5 - 0.3, inner = outer * 0.42;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 ? inner : outer;
        // Ten points in steps of 36 degrees, starting straight up because y grows downwards. Even
        // steps land on the tips and odd steps on the notches between them.
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point = c + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(starGrey);
    p.drawPath(path);
}

void memo(QPainter &p, const QRectF &r)
{
    // The half-pixel inset centres the 1 px pen on a row or column of pixels, so the outline stays
    // sharp and inside the image.
    const QRectF sheet = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(markBlue, 1));
    p.setBrush(Palette::white);
    p.drawRect(sheet);
    p.setPen(QPen(markBlue, 1));
    // The bound keeps the last line clear of the bottom border. For a 12 px high image the sheet
    // ends at 11.5, so lines fall at 3.5, 6 and 8.5, and 11 is rejected.
    for (qreal y = sheet.top() + 3; y < sheet.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(sheet.left() + 2, y), QPointF(sheet.right() - 2, y));
}

void frame(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(markBlue, 1));
    p.setBrush(Palette::white);
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

void pencil(QPainter &p, const QRectF &r)
{
    // The frame starts 1 px lower than r, so a 12 x 13 image has a square 12 x 12 sheet. The
    // pencil below is still placed from the full rectangle.
    frame(p, QRectF(r.left(), r.top() + 1, r.width(), r.height() - 1));
    p.setPen(roundPen(markBlue, 2));
    p.drawLine(QPointF(r.left() + 3.5, r.bottom() - 3.5), QPointF(r.right() - 3, r.top() + 3.5));
    p.setPen(Qt::NoPen);
    p.setBrush(markBlue);
    // The filled triangle sharpens the lower left end of the round-capped stroke; at 12 x 13 its
    // point lies at (2.5, 10.5).
    QPainterPath tip;
    tip.moveTo(r.left() + 2.5, r.bottom() - 2.5);
    tip.lineTo(r.left() + 2.8, r.bottom() - 4.8);
    tip.lineTo(r.left() + 4.8, r.bottom() - 2.8);
    tip.closeSubpath();
    p.drawPath(tip);
}

void insulin(QPainter &p, const QRectF &r)
{
    frame(p, r);
    // Moving the origin to the centre lets the syringe be drawn lying flat and then turned as a
    // whole. The saved state must be restored, or later drawing with this painter would be turned
    // too.
    p.save();
    p.translate(r.center());
    // Negative angles turn anticlockwise on screen, so the local positive x axis points up and to
    // the right: the needle goes there and the plunger goes to the lower left.
    p.rotate(-45);
    p.setPen(QPen(syringeRed, 1));
    p.setBrush(QColor(0xfb, 0xd0, 0xd4));
    p.drawRect(QRectF(-3.5, -1.6, 6, 3.2));
    p.setPen(roundPen(syringeRed, 1));
    // The needle continues from the right end of the barrel at 2.5; the plunger rod leaves the
    // left end at -3.5 and finishes in a short crossbar.
    p.drawLine(QPointF(2.5, 0), QPointF(5, 0));
    p.drawLine(QPointF(-3.5, 0), QPointF(-5.2, 0));
    p.drawLine(QPointF(-5.2, -1.5), QPointF(-5.2, 1.5));
    p.restore();
}

void rightArrow(QPainter &p, const QRectF &r, bool over)
{
    p.setPen(roundPen(over ? Palette::textLight : Palette::border, 2.6));
    p.setBrush(Qt::NoBrush);
    // The chevron reaches 4 px left and 3 px right of this point, so after the shift it spans x
    // 9.5 to 16.5 in a 24 px image.
    const QPointF c = r.center() + QPointF(1.5, 0);
    QPainterPath chevron;
    chevron.moveTo(c + QPointF(-4, -6));
    chevron.lineTo(c + QPointF(3, 0));
    chevron.lineTo(c + QPointF(-4, 6));
    p.drawPath(chevron);
}

// A logbook tab: a rounded top over the bar's base line; the chosen tab is
// filled so that its white title stands out.
void logbookTab(QPainter &p, const QRectF &r, bool over)
{
    QPainterPath shape;
    // The bottom edge is not inset, so the sides run down to the very edge of the image and meet
    // whatever is drawn below.
    const QRectF box = r.adjusted(0.5, 0.5, -0.5, 0);
    shape.moveTo(box.bottomLeft());
    shape.lineTo(box.left(), box.top() + 8);
    // The control point is the square corner itself, which rounds the turn over 8 px in each
    // direction.
    shape.quadTo(box.topLeft(), box.topLeft() + QPointF(8, 0));
    shape.lineTo(box.right() - 8, box.top());
    shape.quadTo(box.topRight(), box.topRight() + QPointF(0, 8));
    shape.lineTo(box.bottomRight());
    // The path is left open at the bottom: the pen draws no line there, while the brush fills it
    // as if it were closed.
    p.setPen(QPen(Palette::border, 1));
    p.setBrush(over ? Palette::accent : Palette::fill);
    p.drawPath(shape);
}

// The manual-entry button: a pencil writing on a sheet.
void manualEntryButton(QPainter &p, const QRectF &r, bool over)
{
    Draw::buttonFace(p, r.adjusted(1, 1, -1, -1), over ? Palette::accent : Palette::white, Palette::border, 8);
    const QColor ink = over ? Palette::white : Palette::textLight;
    // In the 58 x 41 button the sheet covers x 17 to 35 and y 9 to 32. It sits left of the centre
    // line to leave room for the pencil, which ends 9 px beyond its right edge.
    const QRectF sheet(r.center().x() - 12, r.top() + 9, 18, 23);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(sheet);
    for (int i = 0; i < 3; ++i)
        p.drawLine(
            QPointF(sheet.left() + 4, sheet.top() + 6 + i * 5), QPointF(sheet.right() - 4, sheet.top() + 6 + i * 5));
    p.setPen(roundPen(ink, 3));
    p.drawLine(QPointF(sheet.right() - 2, sheet.bottom() - 2), QPointF(sheet.right() + 9, sheet.top() + 2));
}

} // namespace

// These drawing functions already have the signature a recipe takes, so they are passed without a
// lambda. The same functions serve the report names further down, and a change to one mark alters
// both sets.
KANORO_IMAGE("icon/icon_ketone.png", 12, 12, ketone);
KANORO_IMAGE("icon/icon_star.png", 12, 12, star);
KANORO_IMAGE("icon/memo.png", 10, 12, memo);
KANORO_IMAGE("icon/pencil.png", 12, 13, pencil);
KANORO_IMAGE("icon/icon_insulin.png", 14, 14, insulin);

KANORO_IMAGE("report/icon_ketone.png", 12, 12, ketone);
KANORO_IMAGE("report/icon_star.png", 12, 12, star);
KANORO_IMAGE("report/icon_pencil.png", 12, 13, pencil);
KANORO_IMAGE("report/icon_insulin.png", 14, 14, insulin);

KANORO_IMAGE("common/button/btn_rightArrow.png", 24, 24, [](QPainter &p, const QRectF &r) { rightArrow(p, r, false); });
KANORO_IMAGE(
    "common/button/btn_rightArrow_over.png", 24, 24, [](QPainter &p, const QRectF &r) { rightArrow(p, r, true); });

// The two states share one outline and differ only in the fill, so swapping the images does not
// shift the tab.
KANORO_IMAGE("report/logbook_tab_normal.png", 241, 32, [](QPainter &p, const QRectF &r) { logbookTab(p, r, false); });
KANORO_IMAGE("report/logbook_tab_over.png", 241, 32, [](QPainter &p, const QRectF &r) { logbookTab(p, r, true); });
KANORO_IMAGE("report/button_manualEntry_normal.png", 58, 41,
    [](QPainter &p, const QRectF &r) { manualEntryButton(p, r, false); });
KANORO_IMAGE(
    "report/button_manualEntry_over.png", 58, 41, [](QPainter &p, const QRectF &r) { manualEntryButton(p, r, true); });
