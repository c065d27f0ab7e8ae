// Artwork of the data hub and the download dialog: the hub's heading icon and
// its three picture buttons, the progress row (meter, dots, computer), and
// the clock synchronisation button.

#include "ImageRecipe.h"

#include <QPainterPath>

namespace {

QPen roundPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A hand-held glucose meter standing in the rectangle r.
void meter(QPainter &p, const QRectF &r, const QColor &body, const QColor &line)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = r.width();
    // Leaves the top 12 percent of r free for the strip port, which has just that height and so
    // meets the shell.
    const QRectF shell = r.adjusted(w * 0.08, r.height() * 0.12, -w * 0.08, -r.height() * 0.02);
    // The lower limit keeps small pictures readable: a width of 22 would give 0.66 and gets 1.5,
    // while 98 gives 2.94.
    p.setPen(QPen(line, qMax<qreal>(1.5, w * 0.03)));
    p.setBrush(body);
    p.drawRoundedRect(shell, w * 0.18, w * 0.18);
    // Test strip port on top.
    p.setBrush(line);
    p.drawRect(QRectF(r.center().x() - w * 0.12, r.top(), w * 0.24, r.height() * 0.12));
    // Screen with a reading.
    const QRectF screen(shell.left() + w * 0.12, shell.top() + shell.height() * 0.1, shell.width() - w * 0.24,
        shell.height() * 0.38);
    p.setBrush(QColor(0xe8, 0xf4, 0xea));
    p.drawRoundedRect(screen, 4, 4);
    // The digits scale with the screen: a meter 164 high has a shell of 141 and a screen of 53.6,
    // which gives 24-pixel text.
    Draw::centredText(p, screen, QStringLiteral("120"), QColor(0x2f, 0x3b, 0x4b), int(screen.height() * 0.45));
    // Two buttons.
    p.setBrush(line);
    // The screen ends at 48 percent of the shell, so buttons at 70 percent stay clear of it.
    const qreal y = shell.top() + shell.height() * 0.7;
    p.drawEllipse(QPointF(shell.center().x() - w * 0.16, y), w * 0.07, w * 0.07);
    p.drawEllipse(QPointF(shell.center().x() + w * 0.16, y), w * 0.07, w * 0.07);
    p.restore();
}

// A desktop computer's monitor in the rectangle r.
void computer(QPainter &p, const QRectF &r, const QColor &body, const QColor &line)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // All sizes follow the width alone. The drawing reaches down to 0.88 of it, so r must be at
    // least that high: 105.6 pixels for a width of 120.
    const qreal s = r.width();
    const QRectF monitor(r.left() + s * 0.06, r.top() + s * 0.12, s * 0.88, s * 0.58);
    p.setPen(QPen(line, qMax<qreal>(1.5, s * 0.03)));
    p.setBrush(body);
    p.drawRoundedRect(monitor, s * 0.05, s * 0.05);
    p.setBrush(QColor(0xfb, 0xee, 0xf4));
    p.drawRect(monitor.adjusted(s * 0.06, s * 0.06, -s * 0.06, -s * 0.06));
    // A small curve on the screen.
    p.setPen(roundPen(Palette::accent, qMax<qreal>(1.5, s * 0.025)));
    QPainterPath curve;
    const QRectF in = monitor.adjusted(s * 0.12, s * 0.14, -s * 0.12, -s * 0.14);
    curve.moveTo(in.bottomLeft());
    // The first control point pulls the line up and the second pulls it down, which gives a wave
    // that still ends at the top right.
    curve.cubicTo(QPointF(in.left() + in.width() * 0.3, in.top()), QPointF(in.left() + in.width() * 0.6, in.bottom()), in.topRight());
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    // The curve changed pen and brush, so the stand needs the outline colours set again.
    p.setPen(QPen(line, qMax<qreal>(1.5, s * 0.03)));
    p.setBrush(line);
    p.drawRect(QRectF(r.center().x() - s * 0.06, monitor.bottom(), s * 0.12, s * 0.12));
    p.drawRoundedRect(QRectF(r.center().x() - s * 0.22, monitor.bottom() + s * 0.12, s * 0.44, s * 0.06), 2, 2);
    p.restore();
}

// An arrow from a to b with a head of the given size.
void arrow(QPainter &p, const QPointF &a, const QPointF &b, const QColor &color, qreal width, qreal head)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(roundPen(color, width));
    p.drawLine(a, b);
    // Runs from the tip b back towards a. Changing its length or angle keeps the start point, so
    // both barbs begin at the tip, 35 degrees to either side of the shaft. The points a and b must
    // differ, or there is no direction to turn.
    QLineF back(b, a);
    back.setLength(head);
    QLineF left = back, right = back;
    left.setAngle(back.angle() + 35);
    right.setAngle(back.angle() - 35);
    p.drawLine(left);
    p.drawLine(right);
    p.restore();
}

// Leaves its pen and brush set on the painter, unlike meter and arrow. The generator gives each
// picture a painter of its own, so nothing carries over.
void dot(QPainter &p, const QRectF &r, bool lit)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Palette::border, 2));
    p.setBrush(lit ? Palette::accent : Palette::white);
    p.drawEllipse(r.adjusted(3, 3, -3, -3));
}

// The hub's download picture: meter, arrow, computer on a rounded panel,
// with room at the bottom for the caption.
void downloadPicture(QPainter &p, const QRectF &r, bool over)
{
    p.setRenderHint(QPainter::Antialiasing);
    Draw::buttonFace(p, r.adjusted(2, 2, -2, -2), over ? Palette::accent : Palette::fill, Palette::border, 18);
    const QColor line = over ? Palette::white : Palette::textLight;
    const QColor body = over ? QColor(0xd9, 0x8f, 0xb6) : Palette::white;
    // The positions are meant for the 506 by 230 canvas: the meter covers x 90 to 170, the arrow
    // 203 to 303 and the computer 306 to 426. Nothing reaches below y 156, which leaves 74 pixels,
    // less the panel's edge, for the caption.
    meter(p, QRectF(r.left() + 90, r.top() + 22, 80, 134), body, line);
    arrow(p, QPointF(r.center().x() - 50, r.top() + 95), QPointF(r.center().x() + 50, r.top() + 95), line, 6, 18);
    computer(p, QRectF(r.right() - 200, r.top() + 30, 120, 120), body, line);
}

// A round picture button with an arrow into (import) or out of (export) a tray.
void exchangePicture(QPainter &p, const QRectF &r, int state, bool incoming)
{
    p.setRenderHint(QPainter::Antialiasing);
    // State 1 is the pointer-over look and 2 the disabled one; any other value gives the normal
    // look. The same test picks the line and border colours.
    const QColor fill = state == 1 ? Palette::accent : state == 2 ? QColor(0xdc, 0xdc, 0xdf) : Palette::fill;
    const QColor line = state == 1 ? Palette::white : state == 2 ? QColor(0x86, 0x87, 0x87) : Palette::textLight;
    p.setPen(QPen(state == 2 ? QColor(0xb3, 0xb3, 0xb3) : Palette::border, 2));
    p.setBrush(fill);
    p.drawEllipse(r.adjusted(3, 3, -3, -3));
    const QPointF c = r.center();
    // The tray.
    p.setPen(roundPen(line, 5));
    QPainterPath tray;
    tray.moveTo(c + QPointF(-26, 6));
    tray.lineTo(c + QPointF(-26, 24));
    tray.lineTo(c + QPointF(26, 24));
    tray.lineTo(c + QPointF(26, 6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tray);
    // Both arrows use the same two points in opposite order. The inward tip stops at 12 below the
    // centre, under the tray's rim at 6 and above its floor at 24.
    if (incoming)
        arrow(p, c + QPointF(0, -30), c + QPointF(0, 12), line, 5, 13);
    else
        arrow(p, c + QPointF(0, 12), c + QPointF(0, -30), line, 5, 13);
}

// An analogue clock face.
void clockIcon(QPainter &p, const QRectF &r, const QColor &color)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
    p.setPen(roundPen(color, 2));
    // The hands have fixed lengths that suit the 24-pixel icon, whose face has a radius of 10. A
    // larger r would get a larger face with the same short hands.
    p.drawLine(r.center(), r.center() + QPointF(0, -6.5));
    p.drawLine(r.center(), r.center() + QPointF(5, 2));
}

// Draws only the button face, with the same state numbers as exchangePicture. The clock is a
// separate picture, so it can be placed beside the button's text.
void syncButton(QPainter &p, const QRectF &r, int state)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = state == 1 ? Palette::accent : state == 2 ? QColor(0xdc, 0xdc, 0xdf) : Palette::white;
    Draw::buttonFace(p, r, fill, state == 2 ? QColor(0xb3, 0xb3, 0xb3) : Palette::border, 8);
}

} // namespace

// The two rectangles overlap by one pixel, but each drawing is inset: the meter's shell ends at
// about 22.2 and the monitor begins at 24.8. Each use of the macro names its registrar after the
// source line, so two on one line would clash.
KANORO_IMAGE("data_management/icon_dataManagement.png", 53, 48, [](QPainter &p, const QRectF &r) {
    meter(p, QRectF(r.left() + 2, r.top() + 4, 22, 40), Palette::white, Palette::textLight);
    computer(p, QRectF(r.right() - 30, r.top() + 10, 30, 30), Palette::white, Palette::textLight);
});

// Both looks come from one function and have one size, so swapping them moves nothing on the
// screen.
KANORO_IMAGE("data_management/downloadData_normal.png", 506, 230,
    [](QPainter &p, const QRectF &r) { downloadPicture(p, r, false); });
KANORO_IMAGE("data_management/downloadData_over.png", 506, 230,
    [](QPainter &p, const QRectF &r) { downloadPicture(p, r, true); });

// The last two arguments are the state and the direction; true points the arrow into the tray.
KANORO_IMAGE("data_management/importData_normal.png", 107, 107,
    [](QPainter &p, const QRectF &r) { exchangePicture(p, r, 0, true); });
KANORO_IMAGE("data_management/importData_over.png", 107, 107,
    [](QPainter &p, const QRectF &r) { exchangePicture(p, r, 1, true); });
KANORO_IMAGE("data_management/importData_disabled.png", 107, 107,
    [](QPainter &p, const QRectF &r) { exchangePicture(p, r, 2, true); });
KANORO_IMAGE("data_management/exportData_normal.png", 107, 107,
    [](QPainter &p, const QRectF &r) { exchangePicture(p, r, 0, false); });
KANORO_IMAGE("data_management/exportData_over.png", 107, 107,
    [](QPainter &p, const QRectF &r) { exchangePicture(p, r, 1, false); });
KANORO_IMAGE("data_management/exportData_disabled.png", 107, 107,
    [](QPainter &p, const QRectF &r) { exchangePicture(p, r, 2, false); });

// The meter gets the whole canvas, as its shell brings its own inset.
KANORO_IMAGE("download/deviceIcon.png", 98, 164,
    [](QPainter &p, const QRectF &r) { meter(p, r, Palette::white, Palette::textLight); });
// On 114 pixels the monitor and its foot end at about 100, so the square canvas holds them.
KANORO_IMAGE("download/progress_icon.png", 114, 114,
    [](QPainter &p, const QRectF &r) { computer(p, r, Palette::white, Palette::textLight); });
// The circle is inset by 3 pixels and its 2-pixel outline adds 1 outside, which leaves 2 pixels
// clear on each side.
KANORO_IMAGE("download/progress_normal.png", 24, 24, [](QPainter &p, const QRectF &r) { dot(p, r, false); });
KANORO_IMAGE("download/progress_over.png", 24, 24, [](QPainter &p, const QRectF &r) { dot(p, r, true); });

KANORO_IMAGE("download/button2_normal.png", 150, 40, [](QPainter &p, const QRectF &r) { syncButton(p, r, 0); });
KANORO_IMAGE("download/button2_over.png", 150, 40, [](QPainter &p, const QRectF &r) { syncButton(p, r, 1); });
KANORO_IMAGE("download/button2_disabled.png", 150, 40, [](QPainter &p, const QRectF &r) { syncButton(p, r, 2); });
KANORO_IMAGE("download/time_icon_normal.png", 24, 24,
    [](QPainter &p, const QRectF &r) { clockIcon(p, r, Palette::textLight); });
// White, to stand out against the accent fill that the button face has in state 1.
KANORO_IMAGE("download/time_icon_over.png", 24, 24,
    [](QPainter &p, const QRectF &r) { clockIcon(p, r, Palette::white); });
