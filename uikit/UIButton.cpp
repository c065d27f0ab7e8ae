/*
 * Paints a button from pictures and text kept per control state and turns mouse events into state
 * changes. The layer setters store a copy and ask repaintForState whether the change can be seen
 * now; the mouse handlers and selection calls move m_state. paintEvent reads m_state to choose the
 * layers, and takes one that was not set for that state from Normal, so a caller may supply state
 * 0 alone.
 */
#include "UIButton.h"

#include <QMouseEvent>
#include <QPainter>

// Titles of image buttons are always shown at this size.
static const int kTitlePixelSize = 14;
// Titles sit in the bottom band of the picture.
static const int kTitleBandHeight = 36;

UIButton::UIButton(QWidget *parent, bool stretchBackground)
    : QWidget(parent)
    , m_titleColors { QColor(0x7e, 0x76, 0x81), QColor(Qt::white), QColor(0xc0, 0xc0, 0xc0) }
    , m_stretchBackground(stretchBackground)
{
    m_font.setFamily(QStringLiteral("NanumGothic"));
    m_font.setPixelSize(m_titlePixelSize);
    m_font.setWeight(75);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

UIButton::~UIButton() = default;

void UIButton::repaintForState(int state)
{
    if (UIControl::changeShows(state, m_state, isEnabled()))
        repaint();
}

// Only the foreground images count: the button gets the largest width and the largest height among
// them, so 40x30 and 44x28 give 44x30. Minimum and maximum are set equal to fix the size; a zero
// extent releases that direction again.
void UIButton::updateFixedSize()
{
    int width = 0;
    int height = 0;
    for (const auto &image : m_images) {
        if (!image)
            continue;
        width = qMax(width, image->width());
        height = qMax(height, image->height());
    }
    if (width > 0) {
        setMinimumWidth(width);
        setMaximumWidth(width);
    } else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (height > 0) {
        setMinimumHeight(height);
        setMaximumHeight(height);
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void UIButton::setImage(const QImage &image, int state)
{
    UIControl::checkState(state);
    // A null QImage still counts as set: it adds nothing to the size, and paintEvent then draws
    // nothing instead of falling back to Normal.
    m_images[state].reset(new QImage(image));
    updateFixedSize();
    repaintForState(state);
}

void UIButton::setBackgroundImage(const QImage &image, int state)
{
    UIControl::checkState(state);
    m_backgrounds[state].reset(new QImage(image));
    repaintForState(state);
}

void UIButton::setTitle(const QString &text, int state)
{
    UIControl::checkState(state);
    m_titles[state].reset(new QString(text));
    repaintForState(state);
}

void UIButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Deselecting turns Over into Normal even with the pointer still inside; the next enter event
    // brings Over back.
    m_state = UIControl::stateAfterSelection(selected, m_state);
    repaint();
}

void UIButton::setOverState()
{
    m_state = UIControl::Over;
    repaint();
}

void UIButton::setNormalState()
{
    m_state = UIControl::Normal;
    repaint();
}

void UIButton::setTitleIndent(int indent)
{
    if (indent == m_titleIndent)
        return;
    m_titleIndent = indent;
    if (m_titles[UIControl::Normal])
        update();
}

void UIButton::setTitleFontPixelSize(int pixelSize)
{
    if (m_font.pixelSize() == pixelSize)
        return;
    m_font.setPixelSize(pixelSize);
    if (m_titles[UIControl::Normal])
        update();
}

void UIButton::paintEvent(QPaintEvent *)
{
    const int s = m_state;
    // The state indexes arrays of three entries below, so anything outside 0 to 2 must stop here.
    if (s < UIControl::Normal || s > UIControl::Disabled)
        return;
    QPainter p(this);

    const QImage *background = m_backgrounds[s] ? m_backgrounds[s].get() : m_backgrounds[UIControl::Normal].get();
    if (background) {
        if (m_stretchBackground)
            p.drawImage(rect(), *background);
        else
            p.drawImage(QPoint(0, 0), *background);
    }

    const QImage *foreground = m_images[s] ? m_images[s].get() : m_images[UIControl::Normal].get();
    if (foreground)
        p.drawImage(QPoint(0, 0), *foreground);

    const QString *title = m_titles[s] ? m_titles[s].get() : m_titles[UIControl::Normal].get();
    if (title) {
        setTitleFontPixelSize(kTitlePixelSize);
        p.setFont(m_font);
        p.setPen(m_titleColors[s]);
        // The indent narrows the band from the right, which moves centred text left by half of it:
        // at width 100 and indent 20 the centre lies at 40, not 50.
        const QRect band(0, height() - kTitleBandHeight, width() - m_titleIndent, kTitleBandHeight);
        p.drawText(band, Qt::AlignCenter, *title);
    }
}

void UIButton::mousePressEvent(QMouseEvent *)
{
    m_state = UIControl::Over;
    repaint();
    emit onClicked(this);
}

// The empty body keeps the release accepted; QWidget's own handler would pass it on to the parent.
void UIButton::mouseReleaseEvent(QMouseEvent *) { }

void UIButton::enterEvent(QEvent *)
{
    if (!isEnabled() || m_state == UIControl::Over)
        return;
    m_state = UIControl::Over;
    repaint();
    emit onOver(this);
}

void UIButton::leaveEvent(QEvent *)
{
    // A selected button keeps its Over look when the pointer leaves.
    if (m_selected || m_state == UIControl::Normal)
        return;
    m_state = UIControl::Normal;
    repaint();
}
