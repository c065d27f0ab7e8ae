/*
 * Implements two picture buttons that swap style sheets and pixmaps to show their state and emit
 * onClickedButton() on mouse release. In the horizontal one the setters store pictures and text
 * styles, and the look methods pick from them when the cursor enters or leaves or the selection
 * changes. setSelected() switches it into a toggle mode in which leaving restores the look of the
 * current selection. The vertical one changes just its background on hover.
 */
#include "UiHIconTextButton.h"

#include "app/Settings.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

// A style sheet set without a selector also reaches child widgets, so without this the icon and
// caption would repeat the button's background.
static const char kTransparentBorder[] = "border-image: transparent;";

static QString borderImage(const QString &path)
{
    return QStringLiteral("border-image:url(") + path + QStringLiteral(");");
}

UiHIconTextButton::UiHIconTextButton(
    const QString &normalImage, const QString &overImage, bool hasIcon, bool hasText, QWidget *parent)
    : QLabel(parent)
    , m_normalImage(normalImage)
    , m_overImage(overImage)
    , m_hasIcon(hasIcon)
    , m_hasText(hasText)
{
    setMargin(0);
    setFont(QFont(Settings::instance()->fontFamily()));
    // Both labels are created whatever the flags say, so the setters need no null checks.
    m_iconLabel = new QLabel;
    m_iconLabel->setMargin(0);
    m_iconLabel->setStyleSheet(QLatin1String(kTransparentBorder));
    m_textLabel = new QLabel;
    m_textLabel->setStyleSheet(QLatin1String(kTransparentBorder));
    m_layout = new QHBoxLayout;
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (hasIcon)
        m_layout->addWidget(m_iconLabel);
    if (hasText)
        m_layout->addWidget(m_textLabel);
    disabledImage = QStringLiteral(":/images/common/button/button_disabled.png");
    setLayout(m_layout);
    // The normal picture sets the size; one that fails to load measures 0 by 0, which leaves
    // nothing to see until setButtonSize() is called.
    setFixedSize(QPixmap(normalImage).size());
    setStyleSheet(borderImage(normalImage));
}

UiHIconTextButton::~UiHIconTextButton()
{
    // Labels left out of the layout have no parent of their own.
    if (!m_hasIcon)
        delete m_iconLabel;
    if (!m_hasText)
        delete m_textLabel;
}

void UiHIconTextButton::setBackground(const QString &path)
{
    setStyleSheet(borderImage(path));
}

// The transparent border is appended directly, so a style must be empty or end in a semicolon:
// color: red; becomes color: red;border-image: transparent;
void UiHIconTextButton::setCaptionStyle(const QString &style)
{
    m_textLabel->setStyleSheet(style + QLatin1String(kTransparentBorder));
}

void UiHIconTextButton::setText(const QString &text, int alignment)
{
    m_textLabel->setText(text);
    if (!m_hasIcon)
        m_layout->setAlignment(Qt::AlignCenter);
    // Comes after the icon test so that it overrides the centring there. The 5 pixel bottom margin
    // stays even if a later call passes 16.
    if (alignment != 16) {
        m_layout->setAlignment(Qt::Alignment(196));
        setContentsMargins(0, 0, 0, 5);
    }
}

// Applied at once, while the over and disabled styles are stored until their look is shown.
void UiHIconTextButton::setTextStyleSheet(const QString &style)
{
    m_normalTextStyle = style;
    setCaptionStyle(style);
}

void UiHIconTextButton::setOverTextStyleSheet(const QString &style)
{
    m_overTextStyle = style;
}

void UiHIconTextButton::setDisabledTextStyleSheet(const QString &style)
{
    m_disabledTextStyle = style;
}

void UiHIconTextButton::setIcon(const QString &imagePath)
{
    const QPixmap icon(imagePath);
    m_iconLabel->setPixmap(icon);
    m_iconLabel->setFixedHeight(icon.height());
    m_layout->setAlignment(Qt::AlignCenter);
    m_iconNormal = imagePath;
}

void UiHIconTextButton::setIcon(const QString &normalPath, const QString &overPath)
{
    m_iconLabel->setPixmap(QPixmap(normalPath));
    m_layout->setAlignment(Qt::AlignCenter);
    m_iconNormal = normalPath;
    m_iconOver = overPath;
}

// An over style or over icon that was not set falls back to the normal one.
void UiHIconTextButton::showOverLook()
{
    setBackground(m_overImage);
    setCaptionStyle(m_overTextStyle.isEmpty() ? m_normalTextStyle : m_overTextStyle);
    if (m_hasIcon)
        m_iconLabel->setPixmap(QPixmap(m_iconOver.isEmpty() ? m_iconNormal : m_iconOver));
}

void UiHIconTextButton::showNormalLook()
{
    setBackground(m_normalImage);
    setCaptionStyle(m_normalTextStyle);
}

void UiHIconTextButton::showSelectedLook()
{
    setBackground(m_selected ? m_overImage : m_normalImage);
    setCaptionStyle(m_selected ? m_overTextStyle : m_normalTextStyle);
}

// The first call turns selection mode on for good, even with false, as nothing here clears it.
void UiHIconTextButton::setSelected(bool selected)
{
    m_selectionMode = true;
    m_selected = selected;
    showSelectedLook();
}

void UiHIconTextButton::setEnabled(bool enabled)
{
    if (enabled) {
        setBackground(m_normalImage);
        if (m_hasText)
            setCaptionStyle(m_normalTextStyle);
        // The icon is put back only where the disabled look replaces it, that is when
        // disabledIconImage is set.
        if (m_hasIcon && !disabledIconImage.isEmpty())
            m_iconLabel->setPixmap(QPixmap(m_iconNormal));
    } else {
        setBackground(disabledImage);
        if (m_hasText)
            setCaptionStyle(m_disabledTextStyle);
        if (m_hasIcon && !disabledIconImage.isEmpty())
            m_iconLabel->setPixmap(QPixmap(disabledIconImage));
    }
    // QWidget::setEnabled() is not virtual, so call this method through the button's own type if
    // the look is to follow the state.
    QWidget::setEnabled(enabled);
}

void UiHIconTextButton::setButtonSize(QSize size)
{
    setFixedSize(size);
}

void UiHIconTextButton::mouseReleaseEvent(QMouseEvent *)
{
    emit onClickedButton();
}

// Enter and leave events also reach disabled widgets, unlike mouse releases, so this check keeps
// the disabled look in place.
void UiHIconTextButton::enterEvent(QEvent *)
{
    if (!isEnabled())
        return;
    showOverLook();
}

void UiHIconTextButton::leaveEvent(QEvent *)
{
    if (!isEnabled())
        return;
    // The normal look goes first and the selection look over it; the icon is restored separately,
    // as neither of them touches it.
    showNormalLook();
    if (m_selectionMode)
        showSelectedLook();
    if (m_hasIcon)
        m_iconLabel->setPixmap(QPixmap(m_iconNormal));
}

UiVIconTextButton::UiVIconTextButton(const QString &normalImage, const QString &overImage, QWidget *parent)
    : QLabel(parent)
    , m_normalImage(normalImage)
    , m_overImage(overImage)
{
    m_iconLabel = new QLabel;
    m_iconLabel->setStyleSheet(QLatin1String(kTransparentBorder));
    m_textLabel = new QLabel;
    m_textLabel->setStyleSheet(QStringLiteral("border-image:transparent;"));
    m_layout = new QVBoxLayout;
    m_layout->setAlignment(Qt::AlignCenter);
    m_layout->setContentsMargins(0, 0, 0, 10);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_iconLabel);
    // Takes the spare height, so the icon sits at the top and the caption at the bottom.
    m_layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Preferred, QSizePolicy::Expanding));
    m_layout->addWidget(m_textLabel);
    setLayout(m_layout);
    setFixedSize(QPixmap(normalImage).size());
    setStyleSheet(QStringLiteral("border-image: url(") + normalImage + QStringLiteral(");"));
}

UiVIconTextButton::~UiVIconTextButton() = default;

void UiVIconTextButton::setText(const QString &text)
{
    m_textLabel->setText(text);
}

void UiVIconTextButton::setIcon(const QString &imagePath)
{
    m_iconLabel->setPixmap(QPixmap(imagePath));
}

void UiVIconTextButton::setButtonSize(QSize size)
{
    setFixedSize(size);
}

void UiVIconTextButton::mouseReleaseEvent(QMouseEvent *)
{
    emit onClickedButton();
}

void UiVIconTextButton::enterEvent(QEvent *)
{
    if (isEnabled())
        setStyleSheet(borderImage(m_overImage));
}

void UiVIconTextButton::leaveEvent(QEvent *)
{
    if (isEnabled())
        setStyleSheet(borderImage(m_normalImage));
}
