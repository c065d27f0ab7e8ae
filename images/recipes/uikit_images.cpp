// Artwork of the widget kit: button pieces, balloon frames, check and radio
// marks, calendar and spin box pictures.

#include "ImageRecipe.h"

#include <QPainterPath>

namespace {

void drawCross(QPainter &p, const QPointF &c, qreal half, const QColor &color, qreal width)
{
    p.save();
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
    p.drawLine(c + QPointF(-half, half), c + QPointF(half, -half));
    p.restore();
}

// Balloon frames: the whole balloon is drawn on a virtual 252 x 71 canvas and
// each piece shows its own window of it, so the pieces join without seams.
const QRect kBalloonPieces[8] = {
    QRect(0, 0, 27, 25), // 01 top left
    QRect(225, 0, 27, 25), // 02 top right
    QRect(0, 46, 27, 25), // 03 bottom left
    QRect(225, 46, 27, 25), // 04 bottom right
    QRect(27, 0, 198, 25), // 05 top
    QRect(27, 46, 198, 25), // 06 bottom
    QRect(0, 25, 27, 21), // 07 left, stretched vertically
    QRect(225, 25, 27, 21), // 08 right, stretched vertically
};

// Draws the complete balloon each time, shifted so that the window of the requested piece starts
// at the origin. The image must have the size of that window, because its edge does the cutting.
// piece is an index from 0 to 7.
void paintBalloonPiece(QPainter &p, int piece, const QColor &fill)
{
    const QRect window = kBalloonPieces[piece];
    p.translate(-window.topLeft());
    const QRectF body(3.0, 3.0, 246.0, 64.0);
    // Soft shadow under the box.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(80, 28, 59, 18));
        // The three layers are translucent and overlap, so the shadow is densest next to the box.
        // The largest, i = 3, covers x 1 to 251 and y 2 to 70: 2 beyond the box at the sides, 1
        // above and 3 below, just inside the 252 x 71 canvas.
        p.drawRoundedRect(body.adjusted(-i + 1, -i + 2, i - 1, i), 12 + i, 12 + i);
    }
    // The outline is derived from the fill, so a new balloon colour needs no second entry. A
    // factor of 150 divides the brightness by 1.5, for example 255 to 170.
    p.setPen(QPen(fill.darker(150), 2.0));
    p.setBrush(fill);
    // With radius 12, the curves of the box and its shadow stay inside the 27 x 25 corner windows.
    // The side pieces hold straight edges only and can be stretched without distortion.
    p.drawRoundedRect(body, 12, 12);
}

// The index is the balloon type, 0 to 2, which becomes 1 to 3 in the file name. This array and
// kBalloonPieces must stay above balloonRegistrar: its constructor reads them during static
// initialisation, which follows the order of definition.
const QColor kBalloonFills[3] = { QColor(0xff, 0xee, 0x45), QColor(0xff, 0x84, 0x84), QColor(0x57, 0xdc, 0xde) };

// Registers 24 pictures, eight pieces for each of three fills, when the static object below is
// constructed. A loop replaces single KANORO_IMAGE entries because name, size and colour all
// follow from the two indices.
struct BalloonRegistrar {
    BalloonRegistrar()
    {
        for (int type = 0; type < 3; ++type) {
            for (int piece = 0; piece < 8; ++piece) {
                const QColor fill = kBalloonFills[type];
                // The piece number is padded to two digits: type 0 and piece 4 give
                // balloon/warning1_05.png, matching the numbers noted in kBalloonPieces.
                const QString name
                    = QStringLiteral("balloon/warning%1_%2.png").arg(type + 1).arg(piece + 1, 2, 10, QLatin1Char('0'));
                // The picture takes its size from the window that paintBalloonPiece later cuts
                // out, so a change to the table affects both. The lambda copies piece and fill,
                // since the loop variables are gone when it is called.
                const QRect window = kBalloonPieces[piece];
                ImageRecipeRegistrar(ImageRecipe { name, window.width(), window.height(),
                    [piece, fill](QPainter &p, const QRectF &) { paintBalloonPiece(p, piece, fill); } });
            }
        }
    }
} balloonRegistrar;

} // namespace

KANORO_IMAGE("balloon/warning_delete_normal.png", 20, 20, [](QPainter &p, const QRectF &r) {
    p.setPen(QPen(Palette::textLight, 1.2));
    // The translucent white lets some of the colour behind the button through.
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
    drawCross(p, r.center(), 3.5, Palette::textDark, 2.0);
});

// Same circle and cross as the normal picture, so only the colours change when the two are
// exchanged.
KANORO_IMAGE("balloon/warning_delete_over.png", 20, 20, [](QPainter &p, const QRectF &r) {
    p.setPen(QPen(Palette::textDark, 1.2));
    p.setBrush(Palette::accent);
    p.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
    drawCross(p, r.center(), 3.5, Palette::white, 2.0);
});

// Close button of the pink title strip.
KANORO_IMAGE("download/exit_normal.png", 30, 30, [](QPainter &p, const QRectF &r) {
    p.setPen(QPen(Palette::white, 2.0));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(r.adjusted(4, 4, -4, -4));
    drawCross(p, r.center(), 5, Palette::white, 2.4);
});

// Inverts the normal state: the faint disc becomes solid white, and the cross takes the accent
// colour, since white would vanish on it.
KANORO_IMAGE("download/exit_over.png", 30, 30, [](QPainter &p, const QRectF &r) {
    p.setPen(QPen(Palette::white, 2.0));
    p.setBrush(Palette::white);
    p.drawEllipse(r.adjusted(4, 4, -4, -4));
    drawCross(p, r.center(), 5, Palette::accent, 2.4);
});

// Selection arrow under the title of the selected tab.
KANORO_IMAGE("users/arrow.png", 22, 21, [](QPainter &p, const QRectF &r) {
    QPainterPath arrow;
    arrow.moveTo(r.center().x(), 5);
    // The base lies on the image's lower edge, where half of the stroke is cut off, so the arrow
    // ends flush with whatever is placed beneath it.
    arrow.lineTo(r.right() - 1, r.bottom());
    arrow.lineTo(r.left() + 1, r.bottom());
    arrow.closeSubpath();
    p.setPen(QPen(Palette::textLight, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Palette::textLight);
    p.drawPath(arrow);
});

namespace {

const QColor kDisabledGrey(0xb4, 0xb4, 0xb4);

// A small desk calendar: binder rings, a coloured header and a day grid.
void paintCalendarIcon(QPainter &p, const QRectF &r, const QColor &frame, const QColor &header, bool filled)
{
    const QRectF page = r.adjusted(2.5, 4.5, -2.5, -1.5);
    p.setPen(QPen(frame, 1.4));
    p.setBrush(filled ? QColor(0xff, 0xf5, 0xfa) : Palette::white);
    p.drawRoundedRect(page, 3, 3);
    QPainterPath top;
    top.addRoundedRect(QRectF(page.left(), page.top(), page.width(), 6.5), 3, 3);
    // Covers the lower corners of the rounded header, so that only its top corners stay round.
    top.addRect(QRectF(page.left(), page.top() + 3, page.width(), 3.5));
    p.setPen(Qt::NoPen);
    p.setBrush(header);
    // The two shapes overlap, and a path is filled by the odd-even rule unless told otherwise,
    // which would leave the overlap empty. simplified() merges them into one outline first.
    p.drawPath(top.simplified());
    p.setPen(QPen(frame, 2.0, Qt::SolidLine, Qt::RoundCap));
    // The rings start 2.5 units above the page and end 3 units inside it, so they have to be drawn
    // after the header.
    p.drawLine(QPointF(page.left() + 5, r.top() + 2), QPointF(page.left() + 5, page.top() + 3));
    p.drawLine(QPointF(page.right() - 5, r.top() + 2), QPointF(page.right() - 5, page.top() + 3));
    p.setPen(Qt::NoPen);
    p.setBrush(frame);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            const QRectF day(page.left() + 3 + col * 4.4, page.top() + 9 + row * 3.8, 2.4, 2.2);
            // Only the filled variant marks a day, the third one in the second row. The brush is
            // set back after each cell, so the accent does not carry over to the next.
            if (filled && row == 1 && col == 2)
                p.setBrush(Palette::accent);
            p.drawRect(day);
            p.setBrush(frame);
        }
    }
}

// half is half the width, and the depth equals it: half = 5 gives a chevron 10 wide and 5 deep,
// vertically centred on the given point.
void paintChevronDown(QPainter &p, const QPointF &c, qreal half, const QColor &color, qreal width)
{
    p.save();
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(c + QPointF(-half, -half / 2));
    path.lineTo(c + QPointF(0, half / 2));
    path.lineTo(c + QPointF(half, -half / 2));
    p.drawPath(path);
    p.restore();
}

// The arrows of the spin box: a rounded triangle in the arrow column.
void paintSpinArrow(QPainter &p, const QRectF &r, bool up, const QColor &color)
{
    // The two triangles are mirror images, 9 wide and 5.5 high, with the tip 3 units from the
    // centre and the base 2.5 on the other side.
    const QPointF c = r.center();
    QPainterPath triangle;
    if (up) {
        triangle.moveTo(c.x(), c.y() - 3);
        triangle.lineTo(c.x() + 4.5, c.y() + 2.5);
        triangle.lineTo(c.x() - 4.5, c.y() + 2.5);
    } else {
        triangle.moveTo(c.x(), c.y() + 3);
        triangle.lineTo(c.x() + 4.5, c.y() - 2.5);
        triangle.lineTo(c.x() - 4.5, c.y() - 2.5);
    }
    triangle.closeSubpath();
    // Stroking in the fill colour with round joins softens the corners and adds 0.6 around the
    // triangle.
    p.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(color);
    p.drawPath(triangle);
}

void paintSpinArrowOver(QPainter &p, const QRectF &r, bool up)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf6, 0xdd, 0xea));
    p.drawRoundedRect(r.adjusted(2, 1, -2, -1), 3, 3);
    // The arrow goes on top of the highlight and uses the same rectangle as in the normal state,
    // so it does not move when the picture changes.
    paintSpinArrow(p, r, up, Palette::accent);
}

} // namespace

KANORO_IMAGE("common/icon/calendar_normal.png", 25, 24,
    [](QPainter &p, const QRectF &r) { paintCalendarIcon(p, r, Palette::textLight, Palette::border, false); });

// The last argument switches on the tinted page and the marked day, which the normal and the
// disabled picture leave out.
KANORO_IMAGE("common/icon/calendar_over.png", 25, 24,
    [](QPainter &p, const QRectF &r) { paintCalendarIcon(p, r, Palette::textDark, Palette::accent, true); });

KANORO_IMAGE("common/icon/calendar_disabled.png", 25, 24,
    [](QPainter &p, const QRectF &r) { paintCalendarIcon(p, r, kDisabledGrey, QColor(0xd6, 0xd6, 0xd6), false); });

// Drop-down indicator of the icon-only calendar button.
KANORO_IMAGE("common/icon/arrow_normal.png", 34, 34,
    [](QPainter &p, const QRectF &r) { paintChevronDown(p, r.center() + QPointF(0, 1), 5, Palette::textLight, 2.2); });

KANORO_IMAGE("common/icon/arrow_over.png", 34, 34, [](QPainter &p, const QRectF &r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf6, 0xdd, 0xea));
    // The disc lies at the exact centre, while the chevron keeps the offset of 1 it has in the
    // normal picture, so it does not jump.
    p.drawEllipse(r.center(), 12, 12);
    paintChevronDown(p, r.center() + QPointF(0, 1), 5, Palette::accent, 2.4);
});

// Equal offsets on top and bottom move the rectangle without resizing it. The up arrow is centred
// at y = 8 and the down arrow at y = 6 of their 14 rows, so in a stacked pair they move towards
// each other.
KANORO_IMAGE("common/icon/spin_up_normal.png", 20, 14,
    [](QPainter &p, const QRectF &r) { paintSpinArrow(p, r.adjusted(0, 1, 0, 1), true, Palette::textLight); });

// The highlight moves with the arrow: it covers y 2 to 14 here and 0 to 12 in the down picture, so
// each reaches the edge where the two meet.
KANORO_IMAGE("common/icon/spin_up_over.png", 20, 14,
    [](QPainter &p, const QRectF &r) { paintSpinArrowOver(p, r.adjusted(0, 1, 0, 1), true); });

KANORO_IMAGE("common/icon/spin_down_normal.png", 20, 14,
    [](QPainter &p, const QRectF &r) { paintSpinArrow(p, r.adjusted(0, -1, 0, -1), false, Palette::textLight); });

KANORO_IMAGE("common/icon/spin_down_over.png", 20, 14,
    [](QPainter &p, const QRectF &r) { paintSpinArrowOver(p, r.adjusted(0, -1, 0, -1), false); });

// The frame of the spin box: a white field and, at the right, the arrow column.
KANORO_IMAGE("common/icon/spin_area.png", 65, 28, [](QPainter &p, const QRectF &r) {
    const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Palette::border, 1.0));
    p.setBrush(Palette::white);
    p.drawRoundedRect(box, 6, 6);
    QPainterPath column;
    // The column ends at x = 64 and spans y 1 to 27, which leaves the 1 wide border of the field
    // visible around it.
    column.addRoundedRect(QRectF(39.5, 1, 24.5, 26), 5, 5);
    // Squares off the two left corners, so the column meets the divider with a straight side. The
    // overlap makes simplified() necessary below, as in paintCalendarIcon.
    column.addRect(QRectF(39.5, 1, 6, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::fill);
    p.drawPath(column.simplified());
    p.setPen(QPen(Palette::border, 1.0));
    p.drawLine(QPointF(39.5, 1), QPointF(39.5, 27));
});

// The tilde between the from and to dates.
KANORO_IMAGE("common/icon/wave.png", 13, 8, [](QPainter &p, const QRectF &r) {
    QPainterPath wave;
    wave.moveTo(1, r.height() / 2 + 1);
    wave.cubicTo(3, 0.5, 6, 1, 6.5, r.height() / 2);
    // The second half is the first turned by 180 degrees around (6.5, 4). The control points on
    // either side of that point lie on one line, so the curve passes through it without a kink.
    wave.cubicTo(7, r.height() - 1, 10, r.height() - 0.5, 12, r.height() / 2 - 1);
    p.setPen(QPen(Palette::textLight, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
});

KANORO_IMAGE("common/icon/radio_normal.png", 22, 22, [](QPainter &p, const QRectF &r) {
    p.setPen(QPen(Palette::border, 1.6));
    p.setBrush(Palette::white);
    p.drawEllipse(r.center(), 8.5, 8.5);
});

KANORO_IMAGE("common/icon/radio_over.png", 22, 22, [](QPainter &p, const QRectF &r) {
    p.setPen(QPen(Palette::accent, 1.6));
    p.setBrush(Palette::white);
    p.drawEllipse(r.center(), 8.5, 8.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::textLight);
    // A radius of 4.6 leaves a white gap of 3.1 between the dot and the inner side of the ring,
    // which starts at 7.7.
    p.drawEllipse(r.center(), 4.6, 4.6);
});

KANORO_IMAGE("common/icon/check_normal.png", 18, 18, [](QPainter &p, const QRectF &r) {
    p.setPen(QPen(Palette::border, 1.4));
    p.setBrush(Palette::white);
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
});

KANORO_IMAGE("common/icon/check_over.png", 18, 18, [](QPainter &p, const QRectF &r) {
    p.setPen(QPen(Palette::accent, 1.4));
    p.setBrush(Palette::accent);
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    QPainterPath tick;
    // The tick uses absolute coordinates that fit the 18 x 18 image, and is drawn after the box
    // because it lies in white on the accent fill.
    tick.moveTo(4.8, 9.2);
    tick.lineTo(7.8, 12.2);
    tick.lineTo(13.3, 5.8);
    p.setPen(QPen(Palette::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
});

// Background of a disabled push button.
KANORO_IMAGE("common/button/button_disabled.png", 127, 52, [](QPainter &p, const QRectF &r) {
    // The same insets as in button_normal.png and button_over.png keep the face in place when the
    // button changes its state.
    const QRectF face = r.adjusted(2, 3, -2, -3);
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0.0, QColor(0xee, 0xee, 0xee));
    gradient.setColorAt(1.0, QColor(0xdc, 0xdc, 0xdc));
    p.setPen(QPen(QColor(0xc4, 0xc4, 0xc4), 1.0));
    p.setBrush(gradient);
    p.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
});
