// Artwork of the owners-and-pets section: tab icons, the edit and add-pet
// buttons of the profile page, the search and add buttons of the list page,
// and the row delete button and date spin arrows the section's forms use.

#include "ImageRecipe.h"

#include <QPainterPath>

namespace {

// The round caps reach half the pen width past each end point, so a line drawn with this pen
// covers more than its coordinates say.
QPen roundPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A person's head and shoulders inside the square r.
void person(QPainter &p, const QRectF &r, const QColor &color)
{
    // The pen and brush set here are undone by the restore at the end, so a caller can go on
    // drawing with its own.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // All proportions come from the width, while offsets are taken from both the top and the
    // bottom edge, so r must be square for head and shoulders to fit together.
    const qreal s = r.width();
    p.drawEllipse(QPointF(r.center().x(), r.top() + 0.32 * s), 0.17 * s, 0.17 * s);
    QPainterPath body;
    body.moveTo(r.left() + 0.18 * s, r.bottom() - 0.08 * s);
    // The curve starts and ends at 0.92 s below the top and is pulled towards 0.52 s. A cubic with
    // both control points at one height covers three quarters of that distance, so the shoulders
    // peak at 0.92 - 0.75 * 0.4 = 0.62 s. The head ends at 0.32 + 0.17 = 0.49 s, which leaves a
    // gap as the neck.
    body.cubicTo(r.left() + 0.2 * s, r.top() + 0.52 * s, r.right() - 0.2 * s, r.top() + 0.52 * s, r.right() - 0.18 * s,
        r.bottom() - 0.08 * s);
    body.closeSubpath();
    p.drawPath(body);
    p.restore();
}

// A paw print centred on c.
void paw(QPainter &p, const QPointF &c, qreal scale, const QColor &color)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The scale is roughly the size of the whole print: with the toes it spans 0.96 of the scale
    // across and 1.01 down, so a scale of 14 gives a paw of about 13 by 14.
    p.drawEllipse(c + QPointF(0, 0.18 * scale), 0.34 * scale, 0.28 * scale);
    // Toe centres as fractions of the scale, relative to c; a negative y lies above the pad.
    const QPointF toes[] = { { -0.36, -0.18 }, { -0.13, -0.40 }, { 0.13, -0.40 }, { 0.36, -0.18 } };
    for (const QPointF &toe : toes)
        p.drawEllipse(c + toe * scale, 0.12 * scale, 0.15 * scale);
    p.restore();
}

// A plus sign in a small disc.
void plusBadge(QPainter &p, const QPointF &c, qreal radius, const QColor &disc, const QColor &mark)
{
    p.save();
    // The white outline sets the disc off from whatever lies beneath it, so the badge has to be
    // drawn after the figure it belongs to.
    p.setPen(QPen(Palette::white, 1.5));
    p.setBrush(disc);
    p.drawEllipse(c, radius, radius);
    // Each arm runs half the radius from the centre and its round cap adds 0.175 of the radius, so
    // the plus ends at 0.675 of the radius, well inside the disc.
    p.setPen(roundPen(mark, radius * 0.35));
    p.drawLine(c + QPointF(-radius * 0.5, 0), c + QPointF(radius * 0.5, 0));
    p.drawLine(c + QPointF(0, -radius * 0.5), c + QPointF(0, radius * 0.5));
    p.restore();
}

// The figure and outline colour the tab icons share, so that they change together on hover.
QColor iconColor(bool over)
{
    return over ? Palette::accent : Palette::textLight;
}

// The four tab icons, 40 x 40.
void profileIcon(QPainter &p, const QRectF &r, bool over)
{
    // In a 40 x 40 image starting at 0,0 the person's square covers 2 to 28 across and 4 to 30
    // down, and the paw is centred on 30,30 in the corner left over.
    person(p, QRectF(r.left() + 2, r.top() + 4, 26, 26), iconColor(over));
    paw(p, QPointF(r.right() - 10, r.bottom() - 10), 14, over ? Palette::textDark : Palette::border);
}

void healthIcon(QPainter &p, const QRectF &r, bool over)
{
    // With a 40 x 40 image the card spans 5 to 35 across and 3 to 37 down. The cross is centred 3
    // above the card's middle, at 20,17, and ends at 26, which leaves room for the line at 32.
    const QRectF card = r.adjusted(5, 3, -5, -3);
    p.setPen(QPen(iconColor(over), 2));
    p.setBrush(Palette::white);
    p.drawRoundedRect(card, 4, 4);
    // Without this the card's outline pen would also run round both bars and show as lines where
    // they cross.
    p.setPen(Qt::NoPen);
    p.setBrush(over ? QColor(0xe0, 0x3c, 0x5a) : Palette::border);
    const QPointF c = card.center() + QPointF(0, -3);
    p.drawRect(QRectF(c.x() - 3, c.y() - 9, 6, 18));
    p.drawRect(QRectF(c.x() - 9, c.y() - 3, 18, 6));
    p.setPen(QPen(iconColor(over), 1.5));
    p.drawLine(QPointF(card.left() + 5, card.bottom() - 5), QPointF(card.right() - 5, card.bottom() - 5));
}

void scheduleIcon(QPainter &p, const QRectF &r, bool over)
{
    const QRectF face = r.adjusted(4, 4, -4, -4);
    p.setPen(QPen(iconColor(over), 2.5));
    p.setBrush(Palette::white);
    p.drawEllipse(face);
    p.setPen(roundPen(over ? Palette::textDark : Palette::textLight, 2.5));
    // The long hand points straight up to twelve; the short one, 8 right and 4 down, points just
    // before four.
    p.drawLine(face.center(), face.center() + QPointF(0, -11));
    p.drawLine(face.center(), face.center() + QPointF(8, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::border);
    for (int i = 0; i < 12; ++i) {
        QTransform t;
        // A mapped point is rotated first and then moved to the centre, although the calls stand
        // the other way round. For i = 3 the point 0,-13 turns by 90 degrees to 13,0, the three
        // o'clock mark. Only the point is mapped; the painter's own transform stays as it was.
        t.translate(face.center().x(), face.center().y());
        t.rotate(30 * i);
        p.drawEllipse(t.map(QPointF(0, -13)), 1.2, 1.2);
    }
}

void listIcon(QPainter &p, const QRectF &r, bool over)
{
    for (int i = 0; i < 3; ++i) {
        // The rows lie at 9, 20 and 31, so in a 40 high image the middle one is centred and the
        // outer ones keep 9 from the edges.
        const qreal y = r.top() + 9 + i * 11;
        p.setPen(Qt::NoPen);
        p.setBrush(over ? Palette::accent : Palette::border);
        p.drawEllipse(QPointF(r.left() + 8, y), 3.5, 3.5);
        p.setPen(roundPen(iconColor(over), 3));
        p.drawLine(QPointF(r.left() + 15, y), QPointF(r.right() - 5, y));
    }
}

// The small header buttons of the profile page, 36 x 28: a rounded face and
// an emblem; the disabled look is grey.
void headerButton(QPainter &p, const QRectF &r, int state,
    const std::function<void(QPainter &, const QRectF &, const QColor &)> &emblem)
{
    // The inset keeps the outline, which reaches 0.75 outside the face, within the image.
    const QRectF face = r.adjusted(1, 1, -1, -1);
    QColor fill = Palette::white;
    QColor border = Palette::border;
    QColor mark = Palette::textLight;
    // State 1 is the hover look and 2 the disabled one; any other value, such as the 0 used below,
    // keeps the normal colours set above.
    if (state == 1) {
        fill = QColor(0xf8, 0xe1, 0xec);
        border = Palette::accent;
        mark = Palette::textDark;
    } else if (state == 2) {
        fill = QColor(0xee, 0xee, 0xee);
        border = QColor(0xc8, 0xc8, 0xc8);
        mark = QColor(0xb0, 0xb0, 0xb0);
    }
    p.setPen(QPen(border, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(face, 7, 7);
    // The emblem is centred in the face and receives the colour of the state, so one emblem
    // function serves all three looks.
    emblem(p, face, mark);
}

void pencil(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    // The pencil is laid out along the x axis around 0,0. Moving the origin to the centre before
    // turning makes it turn about its own middle, and -45 degrees brings the tip at 9,0 to the
    // upper right.
    p.translate(r.center());
    p.rotate(-45);
    p.setPen(QPen(color, 1.2));
    p.setBrush(color);
    // The parts join end to end: the white end from -10 to -7, the shaft from -7 to 4 and the tip
    // from 4 to 9.
    p.drawRect(QRectF(-7, -2.5, 11, 5));
    QPainterPath tip;
    tip.moveTo(4, -2.5);
    tip.lineTo(9, 0);
    tip.lineTo(4, 2.5);
    tip.closeSubpath();
    p.drawPath(tip);
    p.setBrush(Palette::white);
    p.drawRect(QRectF(-10, -2.5, 3, 5));
    p.restore();
}

void petPlus(QPainter &p, const QRectF &r, const QColor &color)
{
    // The badge takes the paw's colour, so both turn grey in the disabled look. It comes second so
    // that its white ring lies over the toes.
    paw(p, r.center() + QPointF(-4, 1), 15, color);
    plusBadge(p, r.center() + QPointF(9, -4), 5.5, color, Palette::white);
}

// The list page's buttons.
void searchButton(QPainter &p, const QRectF &r, bool over)
{
    const QRectF face = r.adjusted(1, 1, -1, -1);
    p.setPen(QPen(over ? Palette::accent : Palette::border, 1.5));
    p.setBrush(over ? QColor(0xf8, 0xe1, 0xec) : Palette::white);
    p.drawRoundedRect(face, 8, 8);
    p.setPen(roundPen(over ? Palette::textDark : Palette::textLight, 3));
    p.setBrush(Qt::NoBrush);
    // The glass is placed in image coordinates and not relative to r, so it suits a 36 x 36 image
    // starting at 0,0. The handle begins at 21,21, just past the ring's lower right point near
    // 20.45,20.45.
    p.drawEllipse(QPointF(15.5, 15.5), 7, 7);
    p.drawLine(QPointF(21, 21), QPointF(27, 27));
}

void addButton(QPainter &p, const QRectF &r, bool over, bool owner)
{
    const QRectF face = r.adjusted(1, 2, -1, -2);
    // Only the y of the two points differs, so the colour runs straight down from the top to the
    // bottom of the face.
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0.0, over ? QColor(0xf8, 0xe1, 0xec) : Palette::white);
    gradient.setColorAt(1.0, over ? QColor(0xee, 0xc4, 0xd8) : QColor(0xf6, 0xe6, 0xee));
    p.setPen(QPen(over ? Palette::accent : Palette::border, 1.5));
    p.setBrush(gradient);
    p.drawRoundedRect(face, 9, 9);
    const QColor mark = over ? Palette::textDark : Palette::textLight;
    // In a 76 x 44 image the face is centred on 38,22. The owner's square spans 21 to 51 across
    // and 7 to 37 down, and the paw is centred on 35,23; both sit left of the middle to make room
    // for the badge at 55,17.
    if (owner)
        person(p, QRectF(face.center().x() - 17, face.top() + 5, 30, 30), mark);
    else
        paw(p, QPointF(face.center().x() - 3, face.center().y() + 1), 22, mark);
    plusBadge(p, QPointF(face.center().x() + 17, face.center().y() - 5), 7.5, over ? Palette::accent : Palette::border,
        Palette::white);
}

void deleteButton(QPainter &p, const QRectF &r, bool over)
{
    p.setPen(QPen(over ? Palette::textDark : Palette::border, 1.2));
    p.setBrush(over ? Palette::accent : Palette::white);
    // In a 22 x 22 image the disc has a radius of 9.5, and the cross reaches about 6.8 from the
    // centre with its round caps.
    p.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
    p.setPen(roundPen(over ? Palette::white : Palette::textLight, 2.2));
    const QPointF c = r.center();
    p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
    p.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
}

void spinArrow(QPainter &p, const QRectF &r, bool up, bool over)
{
    p.setPen(Qt::NoPen);
    p.setBrush(over ? Palette::accent : Palette::textLight);
    const QPointF c = r.center();
    QPainterPath arrow;
    // Both arrows are 9 wide and 5 high around the centre, mirrored top to bottom; in a 20 x 13
    // image they span 4 to 9 down.
    if (up) {
        arrow.moveTo(c + QPointF(-4.5, 2.5));
        arrow.lineTo(c + QPointF(4.5, 2.5));
        arrow.lineTo(c + QPointF(0, -2.5));
    } else {
        arrow.moveTo(c + QPointF(-4.5, -2.5));
        arrow.lineTo(c + QPointF(4.5, -2.5));
        arrow.lineTo(c + QPointF(0, 2.5));
    }
    arrow.closeSubpath();
    p.drawPath(arrow);
}

} // namespace

// Each entry ties an image name and a pixel size to a drawing function, with the look fixed in the
// lambda. Several functions use fixed offsets, so a changed size here needs a look at the
// coordinates there.
KANORO_IMAGE("users/userProfile_normal.png", 40, 40, [](QPainter &p, const QRectF &r) { profileIcon(p, r, false); });
KANORO_IMAGE("users/userProfile_over.png", 40, 40, [](QPainter &p, const QRectF &r) { profileIcon(p, r, true); });
KANORO_IMAGE(
    "users/healthManagement_normal.png", 40, 40, [](QPainter &p, const QRectF &r) { healthIcon(p, r, false); });
KANORO_IMAGE("users/healthManagement_over.png", 40, 40, [](QPainter &p, const QRectF &r) { healthIcon(p, r, true); });
KANORO_IMAGE("users/testSchedule_normal.png", 40, 40, [](QPainter &p, const QRectF &r) { scheduleIcon(p, r, false); });
KANORO_IMAGE("users/testSchedule_over.png", 40, 40, [](QPainter &p, const QRectF &r) { scheduleIcon(p, r, true); });
KANORO_IMAGE("users/accountSettings_normal.png", 40, 40, [](QPainter &p, const QRectF &r) { listIcon(p, r, false); });
KANORO_IMAGE("users/accountSettings_over.png", 40, 40, [](QPainter &p, const QRectF &r) { listIcon(p, r, true); });

KANORO_IMAGE("users/edit_normal.png", 36, 28, [](QPainter &p, const QRectF &r) { headerButton(p, r, 0, pencil); });
KANORO_IMAGE("users/edit_over.png", 36, 28, [](QPainter &p, const QRectF &r) { headerButton(p, r, 1, pencil); });
KANORO_IMAGE("users/edit_disabled.png", 36, 28, [](QPainter &p, const QRectF &r) { headerButton(p, r, 2, pencil); });
KANORO_IMAGE("users/pet_plus_normal.png", 36, 28, [](QPainter &p, const QRectF &r) { headerButton(p, r, 0, petPlus); });
KANORO_IMAGE("users/pet_plus_over.png", 36, 28, [](QPainter &p, const QRectF &r) { headerButton(p, r, 1, petPlus); });
KANORO_IMAGE(
    "users/pet_plus_disabled.png", 36, 28, [](QPainter &p, const QRectF &r) { headerButton(p, r, 2, petPlus); });

KANORO_IMAGE(
    "users/user_management/search_normal.png", 36, 36, [](QPainter &p, const QRectF &r) { searchButton(p, r, false); });
KANORO_IMAGE(
    "users/user_management/search_over.png", 36, 36, [](QPainter &p, const QRectF &r) { searchButton(p, r, true); });
// The two flags are hover and then owner, so "false, true" is the owner button at rest.
KANORO_IMAGE("users/user_management/plus_owner_normal.png", 76, 44,
    [](QPainter &p, const QRectF &r) { addButton(p, r, false, true); });
KANORO_IMAGE("users/user_management/plus_owner_over.png", 76, 44,
    [](QPainter &p, const QRectF &r) { addButton(p, r, true, true); });
KANORO_IMAGE("users/user_management/plus_pet_normal.png", 76, 44,
    [](QPainter &p, const QRectF &r) { addButton(p, r, false, false); });
KANORO_IMAGE("users/user_management/plus_pet_over.png", 76, 44,
    [](QPainter &p, const QRectF &r) { addButton(p, r, true, false); });

// Shared with the other list views that have a delete column and date edits.
KANORO_IMAGE(
    "common/button/delete_normal.png", 22, 22, [](QPainter &p, const QRectF &r) { deleteButton(p, r, false); });
KANORO_IMAGE("common/button/delete_over.png", 22, 22, [](QPainter &p, const QRectF &r) { deleteButton(p, r, true); });
// The two flags are direction and then hover, so "true, false" is the up arrow at rest.
KANORO_IMAGE(
    "common/button/spin_up_normal.png", 20, 13, [](QPainter &p, const QRectF &r) { spinArrow(p, r, true, false); });
KANORO_IMAGE(
    "common/button/spin_up_over.png", 20, 13, [](QPainter &p, const QRectF &r) { spinArrow(p, r, true, true); });
KANORO_IMAGE(
    "common/button/spin_down_normal.png", 20, 13, [](QPainter &p, const QRectF &r) { spinArrow(p, r, false, false); });
KANORO_IMAGE(
    "common/button/spin_down_over.png", 20, 13, [](QPainter &p, const QRectF &r) { spinArrow(p, r, false, true); });
