// Artwork of the main window, its top bar, the home screen and the settings
// page.

#include "ImageRecipe.h"

#include <QPainterPath>
#include <QtMath>

namespace {

// menuIcon and menuIconOver form a pair: menuButton and magnifier choose between them by the over
// flag. downloadButton takes only the first and turns red when over, so changing the pair leaves
// that state untouched.
const QColor menuIcon(0x7d, 0x4a, 0x69);
const QColor menuIconOver(0x50, 0x1c, 0x3b);
const QColor panelFill(0xfd, 0xf7, 0xfa);
const QColor greyPanel(0xe2, 0xe2, 0xe2);
const QColor greyLine(0xc4, 0xc4, 0xc4);
const QColor ringTrack(0xe6, 0xe1, 0xe4);
const QColor ringBlue(0x3f, 0x8c, 0xd8);
const QColor ringGreen(0x3f, 0xb0, 0x6a);
const QColor ringRed(0xe0, 0x46, 0x4e);

// Round caps add half the pen width beyond each end point. The roof of homeIcon ends at x = 17 and
// with width 3.2 inks out to 18.6, still inside the 40 x 40 box, so leave that margin when moving
// points.
QPen roundPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Paints a larger picture and keeps one cell of it, for the pieces of framed
// areas that style sheets put together again.
void paintCell(
    QPainter &p, int column, int row, qreal cellWidth, qreal cellHeight, const std::function<void(QPainter &)> &whole)
{
    p.save();
    // The shift brings the wanted cell's corner to the origin. Nothing here clips: the edge of the
    // image cuts off the rest, so the image must be exactly one cell in size. Column 2, row 1 of
    // 30 x 30 cells shifts by (-60, -30) and shows x 60 to 90, y 30 to 60.
    p.translate(-column * cellWidth, -row * cellHeight);
    whole(p);
    p.restore();
}

// Menu icons, drawn in a 40 x 40 box centred at the origin.
void homeIcon(QPainter &p, const QColor &c)
{
    p.setPen(roundPen(c, 3.2));
    // QPainter fills an open path as if it were closed, so the brush has to be off before the roof
    // and the walls are drawn, or both would become solid shapes.
    p.setBrush(Qt::NoBrush);
    QPainterPath roof;
    roof.moveTo(-17, -1);
    roof.lineTo(0, -16);
    roof.lineTo(17, -1);
    p.drawPath(roof);
    QPainterPath body;
    // The walls start under the roof stroke. At x = -12 the slope lies at y = -1 - 5 * 15 / 17,
    // about -5.4, so starting at -5 hides the wall ends.
    body.moveTo(-12, -5);
    body.lineTo(-12, 15);
    body.lineTo(12, 15);
    body.lineTo(12, -5);
    p.drawPath(body);
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(-4, 3, 8, 12), 1.5, 1.5);
}

void pawShape(QPainter &p, const QPointF &centre, qreal scale, const QColor &c)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(centre + QPointF(0, 0.18 * scale), 0.32 * scale, 0.26 * scale);
    const QPointF toes[] = { { -0.36, -0.16 }, { -0.13, -0.38 }, { 0.13, -0.38 }, { 0.36, -0.16 } };
    for (const QPointF &toe : toes)
        p.drawEllipse(centre + toe * scale, 0.11 * scale, 0.14 * scale);
    p.restore();
}

// Works in fractions of scale like pawShape: 0.84 wide, from 0.42 above the centre to 0.45 below
// it.
void personShape(QPainter &p, const QPointF &centre, qreal scale, const QColor &c)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(centre + QPointF(0, -0.22 * scale), 0.2 * scale, 0.2 * scale);
    QPainterPath shoulders;
    const QPointF base = centre + QPointF(0, 0.45 * scale);
    shoulders.moveTo(base + QPointF(-0.42 * scale, 0));
    // Both control points lie 0.5 above the base, and such a curve peaks at three quarters of
    // that, 0.375. The shoulders therefore top out 0.075 below the centre, while the head ends
    // 0.02 above it, which leaves a visible neck gap.
    shoulders.cubicTo(base + QPointF(-0.42 * scale, -0.5 * scale), base + QPointF(0.42 * scale, -0.5 * scale),
        base + QPointF(0.42 * scale, 0));
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.restore();
}

// The paw overlaps the right shoulder. Both are drawn in the same colour, so they merge into one
// silhouette.
void userIcon(QPainter &p, const QColor &c)
{
    personShape(p, QPointF(-5, -1), 34, c);
    pawShape(p, QPointF(12, 8), 18, c);
}

void reportIcon(QPainter &p, const QColor &c)
{
    p.setPen(roundPen(c, 2.8));
    // Keeps the sheet hollow, and also the trend line further down, which is an open path that an
    // active brush would fill.
    p.setBrush(Qt::NoBrush);
    QPainterPath sheet;
    sheet.moveTo(-13, -17);
    sheet.lineTo(6, -17);
    sheet.lineTo(13, -10);
    sheet.lineTo(13, 17);
    sheet.lineTo(-13, 17);
    sheet.closeSubpath();
    p.drawPath(sheet);
    // These two strokes start and end at the ends of the cut corner, (6, -17) and (13, -10), and
    // so turn it into a folded triangle.
    p.drawLine(QPointF(6, -17), QPointF(6, -10));
    p.drawLine(QPointF(6, -10), QPointF(13, -10));
    // A small trend line on the sheet.
    p.setPen(roundPen(c, 2.6));
    QPainterPath trend;
    trend.moveTo(-8, 9);
    trend.lineTo(-3, 2);
    trend.lineTo(2, 6);
    trend.lineTo(8, -3);
    p.drawPath(trend);
}

void dataIcon(QPainter &p, const QColor &c)
{
    p.setPen(roundPen(c, 3.0));
    p.setBrush(Qt::NoBrush);
    // Arrow down into a tray.
    p.drawLine(QPointF(0, -17), QPointF(0, 4));
    QPainterPath head;
    head.moveTo(-8, -4);
    head.lineTo(0, 4);
    head.lineTo(8, -4);
    p.drawPath(head);
    QPainterPath tray;
    // The tray walls begin at y = 4, level with the arrow's tip, so the arrow stops at the mouth
    // of the tray.
    tray.moveTo(-16, 4);
    tray.lineTo(-16, 15);
    tray.lineTo(16, 15);
    tray.lineTo(16, 4);
    p.drawPath(tray);
}

void manualIcon(QPainter &p, const QColor &c)
{
    p.setPen(roundPen(c, 2.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(-15, -14, 22, 30), 3, 3);
    p.drawLine(QPointF(-10, -6), QPointF(1, -6));
    p.drawLine(QPointF(-10, 1), QPointF(-2, 1));
    // The pencil over the pad's corner.
    p.save();
    // The pencil is drawn upright and tilted 40 degrees clockwise by the painter. Translating
    // first makes (8, 2) the pivot; in the other order the offset itself would be rotated. The tip
    // at (0, 13) ends up near (-0.4, 12), at the lower left.
    p.translate(8, 2);
    p.rotate(40);
    p.setPen(roundPen(c, 2.4));
    // An opaque fill hides the pad's outline and lines beneath the pencil, which is why the pencil
    // comes after the pad. The open tip path is filled too, as if closed along y = 7, where the
    // shaft ends.
    p.setBrush(panelFill);
    p.drawRect(QRectF(-3.5, -17, 7, 24));
    QPainterPath tip;
    tip.moveTo(-3.5, 7);
    tip.lineTo(0, 13);
    tip.lineTo(3.5, 7);
    p.drawPath(tip);
    p.restore();
}

// Builds the gear as one path around the origin after moving the painter to the centre. The
// outline alternates between the full radius and 0.78 of it, and the hole takes 0.34. Radius 17
// gives valleys at 13.26 and a hole of 5.78.
void gearShape(QPainter &p, const QPointF &centre, qreal radius, const QColor &c)
{
    p.save();
    p.translate(centre);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath gear;
    // With this rule the ellipse inside the outline counts as a second crossing and is left
    // unfilled, whichever direction the two contours run.
    gear.setFillRule(Qt::OddEvenFill);
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        // Each of the 16 steps is 22.5 degrees wide and reaches 11.25 degrees to either side of
        // its angle. One step ends at the angle where the next begins, so the tooth flanks are
        // radial lines. Even steps are teeth, odd ones valleys.
        const qreal angle = M_PI * i / teeth;
        const qreal r = (i % 2 == 0) ? radius : radius * 0.78;
        const qreal half = M_PI / teeth * 0.5;
        const QPointF a(r * qCos(angle - half), r * qSin(angle - half));
        const QPointF b(r * qCos(angle + half), r * qSin(angle + half));
        if (i == 0)
            gear.moveTo(a);
        else
            gear.lineTo(a);
        gear.lineTo(b);
    }
    // The last point and the first lie at the same angle on different radii, so closing the
    // outline draws the final tooth flank. It must happen before the ellipse is added as a contour
    // of its own.
    gear.closeSubpath();
    // The hole stays open so whatever lies under the gear shows through.
    gear.addEllipse(QPointF(0, 0), radius * 0.34, radius * 0.34);
    p.drawPath(gear);
    p.restore();
}

// Adapts gearShape to the signature that registerMenuButton takes. Radius 17 leaves 3 units to the
// edge of the icon box.
void settingsIcon(QPainter &p, const QColor &c)
{
    gearShape(p, QPointF(0, 0), 17, c);
}

// The menu buttons: the icon sits in the upper part, the button draws its
// caption under it. The settings button has no caption.
void menuButton(QPainter &p, const QRectF &r, bool over, bool withCaption,
    const std::function<void(QPainter &, const QColor &)> &icon)
{
    // Only the over picture paints a background. The accent bar and the bottom line come after the
    // gradient because they lie on top of it.
    if (over) {
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, QColor(0xf8, 0xe4, 0xee));
        fill.setColorAt(1, QColor(0xef, 0xcc, 0xde));
        p.fillRect(r, fill);
        p.fillRect(QRectF(r.left(), r.top(), 5, r.height()), Palette::accent);
        p.setPen(QPen(Palette::border, 1));
        p.drawLine(QPointF(r.left(), r.bottom() - 0.5), QPointF(r.right(), r.bottom() - 0.5));
    }
    p.save();
    // The icons are centred on the origin, so this places them. On the 110 x 92 button a captioned
    // icon is centred at y = 33 and its box covers rows 13 to 53, leaving the rows below for the
    // text; without a caption it sits at y = 46. The over state moves it 2 to the right.
    p.translate(r.center().x() + (over ? 2 : 0), withCaption ? 33 : r.center().y());
    icon(p, over ? menuIconOver : menuIcon);
    p.restore();
}

// Adds two recipes per button, so "home" yields main_buttons/home_normal.png and
// main_buttons/home_over.png. The lambdas are kept in the recipe list and outlive this call, so
// they copy the icon function and the caption flag instead of referring to them.
void registerMenuButton(const char *name, bool withCaption, void (*icon)(QPainter &, const QColor &))
{
    const QString base = QStringLiteral("main_buttons/") + QLatin1String(name);
    imageRecipes().push_back({ base + QStringLiteral("_normal.png"), 110, 92,
        [=](QPainter &p, const QRectF &r) { menuButton(p, r, false, withCaption, icon); } });
    imageRecipes().push_back({ base + QStringLiteral("_over.png"), 110, 92,
        [=](QPainter &p, const QRectF &r) { menuButton(p, r, true, withCaption, icon); } });
}

// Holds no data. The static object exists so that its constructor runs during static
// initialisation and registers twelve pictures, two for each of the six buttons. imageRecipes()
// therefore has to be usable at that stage.
struct MenuButtons {
    MenuButtons()
    {
        registerMenuButton("home", true, homeIcon);
        registerMenuButton("user", true, userIcon);
        registerMenuButton("reportView", true, reportIcon);
        registerMenuButton("dataManagement", true, dataIcon);
        registerMenuButton("manualEntry", true, manualIcon);
        registerMenuButton("settings", false, settingsIcon);
    }
} menuButtons;

// The rounded panel that frames the gauge, cut into a 3 x 3 grid of 30 x 30.
void gaugePanel(QPainter &p)
{
    const QRectF whole(0, 0, 90, 90);
    p.setPen(QPen(Palette::border, 2));
    p.setBrush(Palette::white);
    // The inset of 1 is half the pen width, so the border is not cut at the image edge. The corner
    // curves end 15 units in, inside the 30 x 30 corner cells. The four edge cells thus hold only
    // straight border and the centre cell plain white.
    p.drawRoundedRect(whole.adjusted(1, 1, -1, -1), 14, 14);
}

// The grey update strip around the notice, cut into pieces of 20 x 17.
void noticePanel(QPainter &p)
{
    const QRectF whole(0, 0, 60, 51);
    p.setPen(QPen(greyLine, 1.5));
    p.setBrush(QColor(225, 225, 225));
    // Half of the 1.5 pen is the inset here. The curves end 10.75 units in, less than the 20 x 17
    // cell, so they stay within the corner pieces. A larger radius would spill into the straight
    // ones.
    p.drawRoundedRect(whole.adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
}

// The information column: a pink header of 35 rows, a grey body and a rounded
// foot of 15 rows; 176 wide (7 + 162 + 7).
void informationPanel(QPainter &p, qreal bodyHeight)
{
    // The pieces are cut at rows 35 and 35 + bodyHeight, so pieces meant to join must pass the
    // same bodyHeight. With 20 the panel is 70 high and the foot starts at row 55.
    const qreal height = 35 + bodyHeight + 15;
    const QRectF whole(0, 0, 176, height);
    QPainterPath outline;
    outline.addRoundedRect(whole.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(greyPanel);
    p.drawPath(outline);
    QLinearGradient header(0, 0, 0, 35);
    header.setColorAt(0, QColor(0xfb, 0xec, 0xf3));
    header.setColorAt(1, QColor(0xf1, 0xd2, 0xe1));
    p.save();
    // Painting the same outline again through a clip gives the header the rounded top corners and
    // a straight lower edge. The surrounding save and restore keep the clip away from the later
    // strokes.
    p.setClipRect(QRectF(0, 0, 176, 35));
    p.setBrush(header);
    p.drawPath(outline);
    p.restore();
    p.setPen(QPen(Palette::border, 1));
    // The line fills the last header row, 34 to 35, and so belongs to the header pieces and not to
    // the stretchable body.
    p.drawLine(QPointF(0, 34.5), QPointF(176, 34.5));
    // restore() brought the grey brush back. Without clearing it, this last pass over the outline
    // would paint over the header.
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

// Draws one state of the gauge; the callers pass frames 0 to 9. The track comes first, the
// coloured arc over it and the thin edges last, so they stay visible beside both.
void ring(QPainter &p, const QRectF &r, int frame)
{
    // On the 220 x 220 image this leaves a circle of radius 96. The 16 wide pen covers radii 88 to
    // 104, inside the 110 available.
    const QRectF track = r.adjusted(14, 14, -14, -14);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ringTrack, 16, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(track);
    // Frame 0 shows the bare track. Each further frame adds a ninth of the circle, 40 degrees, or
    // 640 in the sixteenths of a degree that drawArc counts. Frame 3 gives a span of -1920, which
    // is 120 degrees clockwise.
    if (frame > 0) {
        // Frames 1 to 3 are blue, 4 to 6 green and 7 to 9 red.
        const QColor colour = frame <= 3 ? ringBlue : frame <= 6 ? ringGreen : ringRed;
        // Round caps extend a partial arc by 8 units at both ends. Frame 9 is a full circle whose
        // ends meet, so it takes flat caps.
        p.setPen(QPen(colour, 16, Qt::SolidLine, frame == 9 ? Qt::FlatCap : Qt::RoundCap));
        // Clockwise from twelve o'clock; Qt counts angles anticlockwise.
        p.drawArc(track, 90 * 16, -int(360.0 * 16 * frame / 9));
    }
    // A thin inner and outer edge keeps the ring crisp on white.
    p.setPen(QPen(QColor(0xd8, 0xcc, 0xd3), 1));
    // The offset of 8.5 is half the band plus half of this 1 wide pen: the outer edge covers radii
    // 104 to 105 and the inner one 87 to 88, touching the band without covering it.
    p.drawEllipse(track.adjusted(-8.5, -8.5, 8.5, 8.5));
    p.drawEllipse(track.adjusted(8.5, 8.5, -8.5, -8.5));
}

void tab(QPainter &p, const QRectF &r, bool over)
{
    QPainterPath shape;
    // The bottom is not inset, so the sides run down to the image edge and the tab can join what
    // lies beneath it.
    const QRectF box = r.adjusted(0.5, 0.5, -0.5, 0);
    // The path runs from the bottom left over the top to the bottom right and is left open on
    // purpose: the fill closes it, but no line is stroked along the bottom.
    shape.moveTo(box.bottomLeft());
    shape.lineTo(box.left(), box.top() + 5);
    shape.quadTo(box.topLeft(), box.topLeft() + QPointF(5, 0));
    shape.lineTo(box.right() - 5, box.top());
    shape.quadTo(box.topRight(), box.topRight() + QPointF(0, 5));
    shape.lineTo(box.bottomRight());
    p.setPen(QPen(over ? Palette::border : greyLine, 1));
    p.setBrush(over ? Palette::white : QColor(0xee, 0xee, 0xee));
    p.drawPath(shape);
}

void magnifier(QPainter &p, const QRectF &r, bool over)
{
    p.setPen(QPen(over ? Palette::accent : Palette::border, 1.5));
    p.setBrush(over ? QColor(0xf8, 0xe4, 0xee) : Palette::white);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    const QColor c = over ? menuIconOver : menuIcon;
    p.setPen(roundPen(c, 2.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(17.5, 17.5), 7, 7);
    // The handle starts at the lens rim: (22.5, 22.5) is 5 right and 5 down from the lens centre,
    // about 7.07 away against a radius of 7. These coordinates are absolute and fit only the 40 x
    // 40 image.
    p.drawLine(QPointF(22.5, 22.5), QPointF(29, 29));
}

void downloadButton(QPainter &p, const QRectF &r, bool over)
{
    Draw::buttonFace(
        p, r, over ? QColor(0xf8, 0xe4, 0xee) : Palette::white, over ? Palette::accent : Palette::border, 5);
    const QColor c = over ? QColor(0xdb, 0x09, 0x09) : menuIcon;
    p.setPen(roundPen(c, 2.4));
    // The marks are placed relative to the centre. On 36 x 26 that is (18, 13), so the arrow
    // starts at y = 5, its tip is at 16 and the base line at 21.
    const QPointF centre = r.center();
    p.drawLine(centre + QPointF(0, -8), centre + QPointF(0, 3));
    QPainterPath head;
    head.moveTo(centre + QPointF(-5, -2));
    head.lineTo(centre + QPointF(0, 3));
    head.lineTo(centre + QPointF(5, -2));
    p.drawPath(head);
    p.drawLine(centre + QPointF(-8, 8), centre + QPointF(8, 8));
}

void questionMark(QPainter &p, const QRectF &r, bool over)
{
    p.setPen(Qt::NoPen);
    p.setBrush(over ? Palette::accent : Palette::border);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    // Ending the rectangle one unit higher moves its centre from y = 11 to 10.5, half a unit above
    // the centre of the disc.
    Draw::centredText(p, r.adjusted(0, 0, 0, -1), QStringLiteral("?"), Palette::white, 15);
}

} // namespace

// Left menu.
KANORO_IMAGE("main_buttons/basicButtonBg.png", 110, 92, [](QPainter &p, const QRectF &r) {
    QLinearGradient fill(r.topLeft(), r.topRight());
    fill.setColorAt(0, QColor(0xfd, 0xf8, 0xfb));
    fill.setColorAt(1, QColor(0xf6, 0xea, 0xf0));
    p.fillRect(r, fill);
    p.setPen(QPen(QColor(0xee, 0xd9, 0xe4), 1));
    p.drawLine(QPointF(8, r.bottom() - 0.5), QPointF(r.right() - 8, r.bottom() - 0.5));
    p.setPen(QPen(Palette::border, 1));
    // This edge runs the full height, so buttons stacked without a gap show one unbroken line,
    // while the separator above stops 8 units short at both sides. The half unit offset puts the 1
    // wide line on whole pixels.
    p.drawLine(QPointF(r.right() - 0.5, r.top()), QPointF(r.right() - 0.5, r.bottom()));
});

// Top bar.
KANORO_IMAGE("topbar/title.png", 1000, 77, [](QPainter &p, const QRectF &r) {
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, Palette::white);
    fill.setColorAt(1, QColor(0xf8, 0xe9, 0xf1));
    p.fillRect(r, fill);
    p.fillRect(QRectF(0, r.bottom() - 3, r.width(), 3), Palette::border);
});

KANORO_IMAGE("topbar/kanoro.png", 183, 40, [](QPainter &p, const QRectF &r) {
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::accent);
    p.drawRoundedRect(QRectF(1, 2, 36, 36), 9, 9);
    // The paw reaches further up than down, so it is centred one unit below the plate's middle.
    // With scale 26 it covers y 7.5 to 32.4, whose middle is 20, the same as the plate's.
    pawShape(p, QPointF(19, 21), 26, Palette::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the lettering the same whatever resolution the paint device reports;
    // the image has fixed pixel dimensions.
    font.setPixelSize(27);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    p.setFont(font);
    p.setPen(Palette::textDark);
    p.drawText(QRectF(44, 0, r.width() - 44, r.height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Kanoro"));
});

KANORO_IMAGE("topbar/icon_user.png", 48, 44,
    [](QPainter &p, const QRectF &r) { personShape(p, r.center() + QPointF(0, 1), 30, menuIcon); });

// Uses the same image size, centre and scale as the person icon, so the two end at nearly the same
// height: y = 36.2 here and 36.5 there.
KANORO_IMAGE("topbar/icon_pet.png", 48, 44,
    [](QPainter &p, const QRectF &r) { pawShape(p, r.center() + QPointF(0, 1), 30, menuIcon); });

KANORO_IMAGE("topbar/search_normal.png", 40, 40, [](QPainter &p, const QRectF &r) { magnifier(p, r, false); });
KANORO_IMAGE("topbar/search_over.png", 40, 40, [](QPainter &p, const QRectF &r) { magnifier(p, r, true); });

// Soft shadows under the top bar, over the menu and over the page.
KANORO_IMAGE("topbar/titleShadowMenu.png", 110, 5, [](QPainter &p, const QRectF &r) {
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, QColor(0x80, 0x4a, 0x69, 70));
    // Both stops share one colour and differ only in alpha, so the shadow fades out without
    // changing its tint.
    shade.setColorAt(1, QColor(0x80, 0x4a, 0x69, 0));
    p.fillRect(r, shade);
});
KANORO_IMAGE("topbar/titleShadowView.png", 20, 5, [](QPainter &p, const QRectF &r) {
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    // Begins at alpha 50 against 70 over the menu, a lighter shadow. The shade does not vary
    // sideways, so the picture can be repeated horizontally.
    shade.setColorAt(0, QColor(0x80, 0x4a, 0x69, 50));
    shade.setColorAt(1, QColor(0x80, 0x4a, 0x69, 0));
    p.fillRect(r, shade);
});

// Bottom bar.
KANORO_IMAGE("title/titleRepeat.png", 1, 77, [](QPainter &p, const QRectF &r) {
    // The gradient is purely vertical, so one column is enough and repeats sideways without seams.
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(0xf8, 0xe9, 0xf1));
    fill.setColorAt(1, QColor(0xf1, 0xd8, 0xe5));
    p.fillRect(r, fill);
    p.fillRect(QRectF(0, 0, 1, 1), Palette::border);
});

KANORO_IMAGE("title/copyright_logo.png", 77, 28, [](QPainter &p, const QRectF &r) {
    pawShape(p, QPointF(11, 14), 16, Palette::textLight);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Palette::textLight);
    p.drawText(QRectF(21, 0, r.width() - 21, r.height()), Qt::AlignCenter, QStringLiteral("Kanoro"));
});

// Home screen: the title tab above the gauge.
KANORO_IMAGE("home/area/area_top.png", 291, 39, [](QPainter &p, const QRectF &r) {
    QPainterPath shape;
    const QRectF box = r.adjusted(1, 1, -1, 0);
    shape.moveTo(box.bottomLeft());
    shape.lineTo(box.left(), box.top() + 10);
    shape.quadTo(box.topLeft(), box.topLeft() + QPointF(10, 0));
    shape.lineTo(box.right() - 30, box.top());
    // Both control points share x = 276, halfway between neither end but at the height of its own
    // end point. The slope therefore leaves the top edge and reaches the bottom edge horizontally,
    // as an S curve from x = 260 to 290.
    shape.cubicTo(box.right() - 14, box.top(), box.right() - 14, box.bottom(), box.right(), box.bottom());
    // Unlike tab, this shape is closed and gets a bottom line. It lies on the image edge, so only
    // the upper half of the 2 wide stroke shows.
    shape.closeSubpath();
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(0xfb, 0xec, 0xf3));
    fill.setColorAt(1, QColor(0xf1, 0xd2, 0xe1));
    p.setPen(QPen(Palette::border, 2));
    p.setBrush(fill);
    p.drawPath(shape);
});

KANORO_IMAGE(
    "home/area/area_middle_1.png", 30, 30, [](QPainter &p, const QRectF &) { paintCell(p, 0, 0, 30, 30, gaugePanel); });
// Pieces are numbered in reading order: piece n is column (n - 1) % 3, row (n - 1) / 3. Piece 6 is
// column 2, row 1.
KANORO_IMAGE(
    "home/area/area_middle_2.png", 30, 30, [](QPainter &p, const QRectF &) { paintCell(p, 1, 0, 30, 30, gaugePanel); });
KANORO_IMAGE(
    "home/area/area_middle_3.png", 30, 30, [](QPainter &p, const QRectF &) { paintCell(p, 2, 0, 30, 30, gaugePanel); });
KANORO_IMAGE(
    "home/area/area_middle_4.png", 30, 30, [](QPainter &p, const QRectF &) { paintCell(p, 0, 1, 30, 30, gaugePanel); });
KANORO_IMAGE(
    "home/area/area_middle_5.png", 30, 30, [](QPainter &p, const QRectF &) { paintCell(p, 1, 1, 30, 30, gaugePanel); });
KANORO_IMAGE(
    "home/area/area_middle_6.png", 30, 30, [](QPainter &p, const QRectF &) { paintCell(p, 2, 1, 30, 30, gaugePanel); });
KANORO_IMAGE(
    "home/area/area_middle_7.png", 30, 30, [](QPainter &p, const QRectF &) { paintCell(p, 0, 2, 30, 30, gaugePanel); });
KANORO_IMAGE(
    "home/area/area_middle_8.png", 30, 30, [](QPainter &p, const QRectF &) { paintCell(p, 1, 2, 30, 30, gaugePanel); });
KANORO_IMAGE(
    "home/area/area_middle_9.png", 30, 30, [](QPainter &p, const QRectF &) { paintCell(p, 2, 2, 30, 30, gaugePanel); });

// The update strip: eight pieces in reading order around its centre.
KANORO_IMAGE("home/area/area_bottom_1.png", 20, 17,
    [](QPainter &p, const QRectF &) { paintCell(p, 0, 0, 20, 17, noticePanel); });
KANORO_IMAGE("home/area/area_bottom_2.png", 20, 17,
    [](QPainter &p, const QRectF &) { paintCell(p, 1, 0, 20, 17, noticePanel); });
KANORO_IMAGE("home/area/area_bottom_3.png", 20, 17,
    [](QPainter &p, const QRectF &) { paintCell(p, 2, 0, 20, 17, noticePanel); });
KANORO_IMAGE("home/area/area_bottom_4.png", 20, 17,
    [](QPainter &p, const QRectF &) { paintCell(p, 0, 1, 20, 17, noticePanel); });
// The centre cell has no piece, so from here on the numbers are one lower than in a full grid:
// piece 5 is column 2, row 1.
KANORO_IMAGE("home/area/area_bottom_5.png", 20, 17,
    [](QPainter &p, const QRectF &) { paintCell(p, 2, 1, 20, 17, noticePanel); });
KANORO_IMAGE("home/area/area_bottom_6.png", 20, 17,
    [](QPainter &p, const QRectF &) { paintCell(p, 0, 2, 20, 17, noticePanel); });
KANORO_IMAGE("home/area/area_bottom_7.png", 20, 17,
    [](QPainter &p, const QRectF &) { paintCell(p, 1, 2, 20, 17, noticePanel); });
KANORO_IMAGE("home/area/area_bottom_8.png", 20, 17,
    [](QPainter &p, const QRectF &) { paintCell(p, 2, 2, 20, 17, noticePanel); });

KANORO_IMAGE("home/notice.png", 41, 41, [](QPainter &p, const QRectF &r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xdb, 0x09, 0x09));
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
    p.setBrush(Palette::white);
    // The image is 41 wide, so its middle is 20.5. The bar covers x 18 to 23 and the dot is
    // centred on the same axis, 2.5 units below the bar.
    p.drawRoundedRect(QRectF(18, 9, 5, 15), 2.5, 2.5);
    p.drawEllipse(QPointF(20.5, 29.5), 3, 3);
});

// The gauge.
KANORO_IMAGE("home/circle.png", 220, 220, [](QPainter &p, const QRectF &r) { ring(p, r, 0); });
// The number in the file name equals the frame passed to ring. All frames share the size of
// circle.png, so exchanging them does not move the gauge.
KANORO_IMAGE("home/circleMotion_frame1.png", 220, 220, [](QPainter &p, const QRectF &r) { ring(p, r, 1); });
KANORO_IMAGE("home/circleMotion_frame2.png", 220, 220, [](QPainter &p, const QRectF &r) { ring(p, r, 2); });
KANORO_IMAGE("home/circleMotion_frame3.png", 220, 220, [](QPainter &p, const QRectF &r) { ring(p, r, 3); });
KANORO_IMAGE("home/circleMotion_frame4.png", 220, 220, [](QPainter &p, const QRectF &r) { ring(p, r, 4); });
KANORO_IMAGE("home/circleMotion_frame5.png", 220, 220, [](QPainter &p, const QRectF &r) { ring(p, r, 5); });
KANORO_IMAGE("home/circleMotion_frame6.png", 220, 220, [](QPainter &p, const QRectF &r) { ring(p, r, 6); });
KANORO_IMAGE("home/circleMotion_frame7.png", 220, 220, [](QPainter &p, const QRectF &r) { ring(p, r, 7); });
KANORO_IMAGE("home/circleMotion_frame8.png", 220, 220, [](QPainter &p, const QRectF &r) { ring(p, r, 8); });
KANORO_IMAGE("home/circleMotion_frame9.png", 220, 220, [](QPainter &p, const QRectF &r) { ring(p, r, 9); });

KANORO_IMAGE("home/glucose_count.png", 70, 30, [](QPainter &p, const QRectF &r) {
    p.setPen(QPen(greyLine, 1));
    p.setBrush(QColor(0xf4, 0xf4, 0xf4));
    // The radius is half of the 29 units left after the inset, so the short sides become full half
    // circles.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 14.5, 14.5);
});

// Information column pieces.
KANORO_IMAGE("home/version/rightArea_corner1.png", 7, 35, [](QPainter &p, const QRectF &) { informationPanel(p, 20); });
KANORO_IMAGE("home/version/rightArea_top.png", 162, 35, [](QPainter &p, const QRectF &) {
    // Skips the 7 columns of the left corner piece. The clip inside informationPanel follows the
    // translation, so the header stays in place on the panel.
    p.translate(-7, 0);
    informationPanel(p, 20);
});
KANORO_IMAGE("home/version/rightArea_corner2.png", 7, 35, [](QPainter &p, const QRectF &) {
    // 169 is 7 + 162, the columns of the left corner and the top piece.
    p.translate(-169, 0);
    informationPanel(p, 20);
});
KANORO_IMAGE("home/version/rightArea_left.png", 7, 20, [](QPainter &p, const QRectF &) {
    // Skips the 35 header rows. This piece and its right counterpart show body rows 35 to 55,
    // where nothing changes vertically, so they can be stretched.
    p.translate(0, -35);
    informationPanel(p, 20);
});
KANORO_IMAGE("home/version/rightArea_right.png", 7, 20, [](QPainter &p, const QRectF &) {
    p.translate(-169, -35);
    informationPanel(p, 20);
});
KANORO_IMAGE("home/version/rightArea_corner3.png", 7, 15, [](QPainter &p, const QRectF &) {
    // 55 is the header's 35 rows plus the body height of 20 passed below; changing one of them
    // requires changing the other in all three foot pieces.
    p.translate(0, -55);
    informationPanel(p, 20);
});
KANORO_IMAGE("home/version/rightArea_bottom.png", 162, 15, [](QPainter &p, const QRectF &) {
    p.translate(-7, -55);
    informationPanel(p, 20);
});
KANORO_IMAGE("home/version/rightArea_corner4.png", 7, 15, [](QPainter &p, const QRectF &) {
    p.translate(-169, -55);
    informationPanel(p, 20);
});

KANORO_IMAGE("home/tab_normal.png", 45, 23, [](QPainter &p, const QRectF &r) { tab(p, r, false); });
KANORO_IMAGE("home/tab_over.png", 45, 23, [](QPainter &p, const QRectF &r) { tab(p, r, true); });
KANORO_IMAGE("home/download.png", 36, 26, [](QPainter &p, const QRectF &r) { downloadButton(p, r, false); });
KANORO_IMAGE("home/download_over.png", 36, 26, [](QPainter &p, const QRectF &r) { downloadButton(p, r, true); });

// Settings page.
KANORO_IMAGE("settings/icon_settings.png", 53, 48, [](QPainter &p, const QRectF &r) {
    gearShape(p, r.center() + QPointF(-4, -2), 19, Palette::textLight);
    // The small gear is painted second and overlaps the large one: the centres are about 23.8
    // apart, less than the radii 19 + 9.
    gearShape(p, QPointF(41, 37), 9, Palette::border);
});
KANORO_IMAGE("settings/question_normal.png", 22, 22, [](QPainter &p, const QRectF &r) { questionMark(p, r, false); });
KANORO_IMAGE("settings/question_over.png", 22, 22, [](QPainter &p, const QRectF &r) { questionMark(p, r, true); });

KANORO_IMAGE("common/icon/underline.png", 100, 5, [](QPainter &p, const QRectF &r) {
    // The solid line takes rows 1 and 2 and the translucent one row 3; rows 0 and 4 stay unpainted
    // as margin.
    p.fillRect(QRectF(0, 1, r.width(), 2), Palette::border);
    p.fillRect(QRectF(0, 3, r.width(), 1), QColor(0xce, 0x93, 0xb1, 90));
});
// Two units are painted and two left empty, so repeating the picture sideways gives an evenly
// dotted line.
KANORO_IMAGE("common/icon/dotline.png", 4, 2,
    [](QPainter &p, const QRectF &) { p.fillRect(QRectF(0, 0, 2, 2), Palette::border); });
// Doctor-relation views.
KANORO_IMAGE("report/logbook_tab_button_normal.png", 250, 23, [](QPainter &p, const QRectF &r) { tab(p, r, false); });
// The same drawing serves the 45 and the 250 wide tabs, because tab measures its 5 unit corners
// from the box edges.
KANORO_IMAGE("report/logbook_tab_button_over.png", 250, 23, [](QPainter &p, const QRectF &r) { tab(p, r, true); });
KANORO_IMAGE("btn/btn_rightArrow.png", 16, 12, [](QPainter &p, const QRectF &) {
    p.setPen(roundPen(Palette::textLight, 2));
    p.drawLine(QPointF(2, 6), QPointF(13, 6));
    p.drawLine(QPointF(9, 2), QPointF(13, 6));
    p.drawLine(QPointF(9, 10), QPointF(13, 6));
});
KANORO_IMAGE("icon/delete.png", 22, 22, [](QPainter &p, const QRectF &r) {
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::border);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    p.setPen(roundPen(Palette::white, 2.2));
    p.drawLine(QPointF(7.5, 7.5), QPointF(14.5, 14.5));
    p.drawLine(QPointF(14.5, 7.5), QPointF(7.5, 14.5));
});

// Push-button faces and the save and cancel marks of the confirmation dialog
// and the settings page; same outline as the kit's disabled face.
KANORO_IMAGE("common/button/button_normal.png", 127, 52, [](QPainter &p, const QRectF &r) {
    const QRectF face = r.adjusted(2, 3, -2, -3);
    // The gradient spans the face and not the whole image, so both end colours are reached inside
    // the outline.
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0.0, Palette::white);
    gradient.setColorAt(1.0, QColor(0xf6, 0xe6, 0xee));
    p.setPen(QPen(Palette::border, 1.0));
    p.setBrush(gradient);
    p.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
});
KANORO_IMAGE("common/button/button_over.png", 127, 52, [](QPainter &p, const QRectF &r) {
    const QRectF face = r.adjusted(2, 3, -2, -3);
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0.0, QColor(0xf8, 0xe1, 0xec));
    gradient.setColorAt(1.0, QColor(0xec, 0xc2, 0xd7));
    p.setPen(QPen(Palette::accent, 1.5));
    p.setBrush(gradient);
    // The inset is half of the 1.5 pen, as 0.5 is for the 1.0 pen of the normal face. The outer
    // edges coincide, so the button does not change size when the pictures are swapped.
    p.drawRoundedRect(face.adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
});
KANORO_IMAGE("common/button/button_save.png", 45, 36, [](QPainter &p, const QRectF &r) {
    p.setPen(roundPen(Palette::textLight, 4.5));
    QPainterPath tick;
    // On 45 x 36 the centre is (22.5, 18), so the tick runs from (11.5, 18) down to (19.5, 26) and
    // up to (34.5, 9).
    tick.moveTo(r.center() + QPointF(-11, 0));
    tick.lineTo(r.center() + QPointF(-3, 8));
    tick.lineTo(r.center() + QPointF(12, -9));
    p.drawPath(tick);
});
KANORO_IMAGE("common/button/button_cancel.png", 45, 36, [](QPainter &p, const QRectF &r) {
    p.setPen(roundPen(Palette::textLight, 4.5));
    p.drawLine(r.center() + QPointF(-9, -9), r.center() + QPointF(9, 9));
    p.drawLine(r.center() + QPointF(9, -9), r.center() + QPointF(-9, 9));
});
