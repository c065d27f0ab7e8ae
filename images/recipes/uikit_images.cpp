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
    QRect(0, 0, 27, 25),    // 01 top left
    QRect(225, 0, 27, 25),  // 02 top right
    QRect(0, 46, 27, 25),   // 03 bottom left
    QRect(225, 46, 27, 25), // 04 bottom right
    QRect(27, 0, 198, 25),  // 05 top
    QRect(27, 46, 198, 25), // 06 bottom
    QRect(0, 25, 27, 21),   // 07 left, stretched vertically
    QRect(225, 25, 27, 21), // 08 right, stretched vertically
};

void paintBalloonPiece(QPainter &p, int piece, const QColor &fill)
{
    const QRect window = kBalloonPieces[piece];
    p.translate(-window.topLeft());
    const QRectF body(3.0, 3.0, 246.0, 64.0);
    // Soft shadow under the box.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(80, 28, 59, 18));
        p.drawRoundedRect(body.adjusted(-i + 1, -i + 2, i - 1, i), 12 + i, 12 + i);
    }
    p.setPen(QPen(fill.darker(150), 2.0));
    p.setBrush(fill);
    p.drawRoundedRect(body, 12, 12);
}

const QColor kBalloonFills[3] = {QColor(0xff, 0xee, 0x45), QColor(0xff, 0x84, 0x84), QColor(0x57, 0xdc, 0xde)};

struct BalloonRegistrar
{
    BalloonRegistrar()
    {
        for (int type = 0; type < 3; ++type) {
            for (int piece = 0; piece < 8; ++piece) {
                const QColor fill = kBalloonFills[type];
                const QString name =
                    QStringLiteral("balloon/warning%1_%2.png").arg(type + 1).arg(piece + 1, 2, 10, QLatin1Char('0'));
                const QRect window = kBalloonPieces[piece];
                ImageRecipeRegistrar(ImageRecipe{name, window.width(), window.height(),
                                                 [piece, fill](QPainter &p, const QRectF &) {
                                                     paintBalloonPiece(p, piece, fill);
                                                 }});
            }
        }
    }
} balloonRegistrar;

} // namespace

KANORO_IMAGE("balloon/warning_delete_normal.png", 20, 20, [](QPainter &p, const QRectF &r) {
    p.setPen(QPen(Palette::textLight, 1.2));
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
    drawCross(p, r.center(), 3.5, Palette::textDark, 2.0);
});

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
    arrow.lineTo(r.right() - 1, r.bottom());
    arrow.lineTo(r.left() + 1, r.bottom());
    arrow.closeSubpath();
    p.setPen(QPen(Palette::textLight, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Palette::textLight);
    p.drawPath(arrow);
});
