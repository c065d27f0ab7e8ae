/*
 * Draws a clickable tab from up to three looks, one per control state, and reports presses and
 * hovering. The setters fill the slot of one state; paintEvent picks the slot of m_state and
 * borrows the Normal icon, title or background where that slot is empty, while title colours have
 * no such fallback. Mouse events, setSelected and setEnabled move m_state. The arrow depends on
 * call order: setting the Over background drops it, and setting the Over icon afterwards brings it
 * back if m_arrowFlag is on.
 */
#include "UIIconButton.h"

#include "app/Settings.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

static const char kArrowPath[] = ":/images/users/arrow.png";

UIIconButton::UIIconButton(QWidget *parent)
    : QWidget(parent)
    , m_titleColors { QColor(0x77, 0x7f, 0x82), QColor(0x7d, 0x4a, 0x69), QColor(0xc0, 0xc0, 0xc0) }
{
    m_font.setFamily(Settings::instance()->fontFamily());
    m_font.setPixelSize(m_titlePixelSize);
    m_font.setWeight(75);
    // Loaded here only to be measured, since m_arrow comes and goes later; an image that fails to
    // load measures 0 by 0.
    const QImage arrow(QString::fromLatin1(kArrowPath));
    m_arrowHeight = arrow.height();
    m_arrowWidth = arrow.width();
}

UIIconButton::~UIIconButton() = default;

void UIIconButton::repaintForState(int state)
{
    if (UIControl::changeShows(state, m_state, isEnabled()))
        repaint();
}

void UIIconButton::setImage(const QImage &image, int state)
{
    UIControl::checkState(state);
    m_backgrounds[state].reset(new QImage(image));
    if (state == UIControl::Over)
        m_arrow.reset();
    repaintForState(state);
    // The image's size becomes the widget's fixed size, so with differing images the last one set
    // decides it, whatever its state.
    setMinimumSize(image.size());
    setMaximumSize(image.size());
}

void UIIconButton::setIcon(const QImage &image, int state)
{
    UIControl::checkState(state);
    m_icons[state].reset(new QImage(image));
    updateGeometry();
    if (state == UIControl::Over) {
        if (m_arrowFlag)
            m_arrow.reset(new QImage(QString::fromLatin1(kArrowPath)));
        else
            m_arrow.reset();
    }
    repaintForState(state);
}

void UIIconButton::setTitle(const QString &text, int state)
{
    UIControl::checkState(state);
    m_titles[state].reset(new QString(text));
    updateGeometry();
    repaintForState(state);
}

void UIIconButton::setTitleColor(const QColor &color, int state)
{
    UIControl::checkState(state);
    m_titleColors[state] = color;
    repaintForState(state);
}

void UIIconButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_state = UIControl::stateAfterSelection(selected, m_state);
    repaint();
}

// QWidget::setEnabled is not virtual, so m_state follows only calls made through this class.
// Enabling starts again from Normal.
void UIIconButton::setEnabled(bool enabled)
{
    m_state = enabled ? UIControl::Normal : UIControl::Disabled;
    QWidget::setEnabled(enabled);
    update();
}

// Zero means centred; any other value is the left edge of the content in pixels.
void UIIconButton::setContentIndent(int indent)
{
    if (indent == m_contentIndent)
        return;
    m_contentIndent = indent;
    update();
}

void UIIconButton::setTitleFontPixelSize(int pixelSize)
{
    if (pixelSize == m_font.pixelSize())
        return;
    m_font.setPixelSize(pixelSize);
    updateGeometry();
    update();
}

void UIIconButton::setArrowVisible(bool visible)
{
    m_arrowFlag = visible;
}

namespace {
// Air left and right of a tab's content when the bar has the room.
const int kContentPadding = 10;
// Smallest title size a tab falls back to when its bar is too narrow.
const int kSmallestTitlePixelSize = 11;
} // namespace

QSize UIIconButton::titleBox(const QString &title, const QFont &font) const
{
    const QRect box = QFontMetrics(font).boundingRect(rect(), Qt::AlignLeft | Qt::AlignVCenter, title);
    return QSize(box.width() + 3, box.height());
}

// An icon brings its 3 pixel gap even without a title: a 24 pixel icon and a 60 pixel title box
// need 87.
int UIIconButton::contentWidth(const QFont &font, int state) const
{
    const QImage *icon = m_icons[state] ? m_icons[state].get() : m_icons[UIControl::Normal].get();
    const QString *title = m_titles[state] ? m_titles[state].get() : m_titles[UIControl::Normal].get();
    const int tw = title ? titleBox(*title, font).width() : 0;
    return icon ? icon->width() + 3 + tw : tw;
}

int UIIconButton::contentWidth() const
{
    const bool known = m_state >= UIControl::Normal && m_state <= UIControl::Disabled;
    return contentWidth(m_font, known ? m_state : UIControl::Normal);
}

// The widest state counts, so a change of state needs no new layout. A content width of 87, a font
// height of 22 and icons 30 high give 107 by 40.
QSize UIIconButton::sizeHint() const
{
    int width = 0;
    int height = QFontMetrics(m_font).height();
    for (int s = UIControl::Normal; s <= UIControl::Disabled; ++s) {
        width = qMax(width, contentWidth(m_font, s));
        if (m_icons[s])
            height = qMax(height, m_icons[s]->height());
    }
    return QSize(width + 2 * kContentPadding, height + 10);
}

void UIIconButton::paintEvent(QPaintEvent *)
{
    const int s = m_state;
    if (s < UIControl::Normal || s > UIControl::Disabled)
        return;
    QPainter p(this);
    p.setPen(m_titleColors[s]);
    // A bar narrower than its tabs' content gets smaller titles rather than
    // titles cut at the tab's edges.
    QFont font = m_font;
    // Shrinks a local copy one pixel at a time, so m_font is back at full size once the widget is
    // wider. The icon keeps its width, so the content may still be too wide when the loop stops at
    // 11.
    while (font.pixelSize() > kSmallestTitlePixelSize && contentWidth(font, s) > width())
        font.setPixelSize(font.pixelSize() - 1);
    p.setFont(font);

    const QImage *background = m_backgrounds[s] ? m_backgrounds[s].get() : m_backgrounds[UIControl::Normal].get();
    if (background)
        p.drawImage(rect(), *background);

    const QImage *icon = m_icons[s] ? m_icons[s].get() : m_icons[UIControl::Normal].get();
    const QString *title = m_titles[s] ? m_titles[s].get() : m_titles[UIControl::Normal].get();
    const QImage *arrow = (s == UIControl::Over && m_arrow) ? m_arrow.get() : nullptr;

    const int W = width();
    const int H = height();
    int tw = 0;
    int th = 0;
    if (title) {
        const QSize box = titleBox(*title, font);
        tw = box.width();
        th = box.height();
    }

    if (icon) {
        // W 100, icon 24 and tw 40 put the icon at 18 and the title at 45; the 3 pixel gap is left
        // out of the centring.
        const int x0 = m_contentIndent != 0 ? m_contentIndent : (W - icon->width() - tw) / 2;
        p.drawImage(QPoint(x0, (H - icon->height()) / 2 - 5), *icon);
        if (title)
            p.drawText(QRect(x0 + icon->width() + 3, (H - th) / 2 - 5, tw, th), 0, *title);
        if (arrow)
            p.drawImage(QPoint(x0 + icon->width() + 3 + tw / 2 - m_arrowWidth, H - m_arrowHeight), *arrow);
    } else if (title) {
        const int x = m_contentIndent != 0 ? m_contentIndent : (W - tw) / 2;
        p.drawText(QRect(x, (H - th) / 2, tw, th), 0, *title);
    }
}

void UIIconButton::mousePressEvent(QMouseEvent *)
{
    if (m_state == UIControl::Disabled)
        return;
    // State and paint come before the signal, so the pressed look already shows while the
    // receivers run.
    m_state = UIControl::Over;
    repaint();
    emit onClicked(this);
}

// An empty override accepts the release; QWidget's own handler would ignore it and let it pass to
// the parent.
void UIIconButton::mouseReleaseEvent(QMouseEvent *) { }

void UIIconButton::enterEvent(QEvent *)
{
    if (m_state != UIControl::Normal)
        return;
    m_state = UIControl::Over;
    repaint();
    emit onOver(this);
}

void UIIconButton::leaveEvent(QEvent *)
{
    // A selected tab keeps its look when the pointer leaves.
    if (m_state == UIControl::Disabled || m_selected || m_state == UIControl::Normal)
        return;
    m_state = UIControl::Normal;
    repaint();
}
