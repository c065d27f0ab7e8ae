// Artwork of the report screen and its print and mail dialogs: the header
// buttons (mail, print, export), the screen's header icon and the dialogs'
// action icons.

#include "ImageRecipe.h"

#include <QPainterPath>

namespace {

void envelope(QPainter &p, const QRectF &box, const QColor &ink)
{
    // The shape functions take the ink as a parameter and draw within the given box, so one
    // drawing serves both header buttons and action icons. They leave the pen and brush changed.
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 2, 2);
    QPainterPath flap;
    flap.moveTo(box.topLeft());
    // The flap is an open V whose point lies 55 per cent of the way down: 11 px in a box 20 px
    // high.
    flap.lineTo(box.center().x(), box.top() + box.height() * 0.55);
    flap.lineTo(box.topRight());
    p.drawPath(flap);
}

void printerShape(QPainter &p, const QRectF &box, const QColor &ink)
{
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const qreal w = box.width(), h = box.height();
    // The parts are stacked from back to front: paper feed, body, then the printed sheet. In a 26
    // x 20 box the body spans y 6 to 14.4 and the sheet y 11.6 to 20.
    p.drawRect(QRectF(box.left() + w * 0.25, box.top(), w * 0.5, h * 0.3));
    p.drawRoundedRect(QRectF(box.left(), box.top() + h * 0.3, w, h * 0.42), 3, 3);
    // The white fill hides the lower edge of the body where the sheet overlaps it, so the sheet
    // must be drawn last.
    p.setBrush(Palette::white);
    p.drawRect(QRectF(box.left() + w * 0.22, box.top() + h * 0.58, w * 0.56, h * 0.42));
}

void exportShape(QPainter &p, const QRectF &box, const QColor &ink)
{
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The sheet takes 62 per cent of the width, about 16 px of 26. The arrow starts at its middle,
    // crosses its right edge and ends at the edge of the box.
    const QRectF sheet(box.left(), box.top(), box.width() * 0.62, box.height());
    p.drawRect(sheet);
    const qreal y = box.center().y();
    p.drawLine(QPointF(sheet.center().x(), y), QPointF(box.right(), y));
    p.drawLine(QPointF(box.right(), y), QPointF(box.right() - 6, y - 6));
    p.drawLine(QPointF(box.right(), y), QPointF(box.right() - 6, y + 6));
}

using Shape = void (*)(QPainter &, const QRectF &, const QColor &);

void headerButton(QPainter &p, const QRectF &r, bool over, Shape shape)
{
    Draw::buttonFace(p, r.adjusted(1, 1, -1, -1), over ? Palette::accent : Palette::white, Palette::border, 8);
    // The symbol box is a fixed 26 x 20 centred on the button; at 58 x 41 it covers x 16 to 42 and
    // y 10.5 to 30.5.
    const QRectF box(r.center().x() - 13, r.center().y() - 10, 26, 20);
    // The ink changes together with the face: white on the accent colour, dark grey text colour on
    // white would be lost if only one of them were switched.
    shape(p, box, over ? Palette::white : Palette::textLight);
}

void actionIcon(QPainter &p, const QRectF &r, bool over, Shape shape)
{
    // The insets are proportional here: a 40 x 40 icon loses 6 px at each side and 8.8 px above
    // and below, which gives a box of 28 x 22.4. No face is painted, so the white ink of the over
    // state needs a darker background to show.
    const QRectF box = r.adjusted(r.width() * 0.15, r.height() * 0.22, -r.width() * 0.15, -r.height() * 0.22);
    shape(p, box, over ? Palette::white : Palette::textLight);
}

void reportIcon(QPainter &p, const QRectF &r)
{
    const QRectF sheet(r.left() + 10, r.top() + 4, 30, 40);
    p.setPen(QPen(Palette::textLight, 2));
    p.setBrush(Palette::white);
    p.drawRoundedRect(sheet, 3, 3);
    p.setPen(QPen(Palette::accent, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A rising chart line drawn relative to the sheet; in the 53 x 48 image it passes (15, 36),
    // (22, 26), (28, 31) and (35, 14).
    QPainterPath line;
    line.moveTo(sheet.left() + 5, sheet.bottom() - 8);
    line.lineTo(sheet.left() + 12, sheet.bottom() - 18);
    line.lineTo(sheet.left() + 18, sheet.bottom() - 13);
    line.lineTo(sheet.right() - 5, sheet.top() + 10);
    // Qt fills an open path as if it were closed, so the sheet's white brush is cleared to leave
    // only the stroke.
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
}

} // namespace

// Both names use the same function and size, so the two icons stay identical.
KANORO_IMAGE("report/view_report_normal.png", 53, 48, reportIcon);
KANORO_IMAGE("maincontentview/viewReport_normal.png", 53, 48, reportIcon);
// The lambda fixes the state and the shape, since a recipe passes only the painter and the
// rectangle. A new header button needs a shape function and one such pair of entries.
KANORO_IMAGE("report/button_email_normal.png", 58, 41,
    [](QPainter &p, const QRectF &r) { headerButton(p, r, false, envelope); });
KANORO_IMAGE("report/button_email_over.png", 58, 41,
    [](QPainter &p, const QRectF &r) { headerButton(p, r, true, envelope); });
KANORO_IMAGE("report/button_printing_normal.png", 58, 41,
    [](QPainter &p, const QRectF &r) { headerButton(p, r, false, printerShape); });
KANORO_IMAGE("report/button_printing_over.png", 58, 41,
    [](QPainter &p, const QRectF &r) { headerButton(p, r, true, printerShape); });
KANORO_IMAGE("report/button_export_normal.png", 58, 41,
    [](QPainter &p, const QRectF &r) { headerButton(p, r, false, exportShape); });
KANORO_IMAGE("report/button_export_over.png", 58, 41,
    [](QPainter &p, const QRectF &r) { headerButton(p, r, true, exportShape); });
KANORO_IMAGE("report/print_normal.png", 40, 40, [](QPainter &p, const QRectF &r) { actionIcon(p, r, false, printerShape); });
KANORO_IMAGE("report/print_over.png", 40, 40, [](QPainter &p, const QRectF &r) { actionIcon(p, r, true, printerShape); });
KANORO_IMAGE("report/email_normal.png", 40, 40, [](QPainter &p, const QRectF &r) { actionIcon(p, r, false, envelope); });
KANORO_IMAGE("report/email_over.png", 40, 40, [](QPainter &p, const QRectF &r) { actionIcon(p, r, true, envelope); });
