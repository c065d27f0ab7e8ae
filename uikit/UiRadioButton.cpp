/*
 * A label that holds a round mark and a caption and acts as one radio button. radioToggled is sent
 * by a mouse press alone; setChecked changes mark and state silently, so a group can uncheck its
 * other radios during a press without setting off more signals.
 */
#include "UiRadioButton.h"

#include "KitLayoutSize.h"

#include <QHBoxLayout>
#include <QMouseEvent>

UiRadioButton::UiRadioButton(bool checked, const QString &text, QWidget *parent)
    : QLabel(parent)
    , m_checked(checked)
{
    m_normalPixmap = QPixmap(QStringLiteral(":/images/common/icon/radio_normal.png"));
    m_checkedPixmap = QPixmap(QStringLiteral(":/images/common/icon/radio_over.png"));
    m_markLabel = new QLabel(this);
    m_markLabel->setFixedSize(25, 25);
    m_markLabel->setPixmap(m_checked ? m_checkedPixmap : m_normalPixmap);
    m_captionLabel = new QLabel(text, this);
    refreshCaptionStyle();

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_markLabel);
    layout->addItem(new QSpacerItem(3, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    layout->addWidget(m_captionLabel);
    setLayout(layout);
}

UiRadioButton::~UiRadioButton() = default;

void UiRadioButton::refreshCaptionStyle()
{
    m_captionLabel->setStyleSheet(
        m_disabled ? QStringLiteral("font: 16px; color: #868787;") : QStringLiteral("font: 16px; color: #7d4a69;"));
}

void UiRadioButton::setChecked(bool checked)
{
    m_markLabel->setPixmap(checked ? m_checkedPixmap : m_normalPixmap);
    m_checked = checked;
    refreshCaptionStyle();
}

// Hides QWidget::setEnabled, which is not virtual: a call through a QWidget pointer would leave
// the caption in its old colour.
void UiRadioButton::setEnabled(bool enabled)
{
    m_disabled = !enabled;
    refreshCaptionStyle();
    QWidget::setEnabled(enabled);
}

void UiRadioButton::setTextImage(const QString &path)
{
    m_captionLabel->setPixmap(QPixmap(path));
}

void UiRadioButton::mousePressEvent(QMouseEvent *event)
{
    // A press never unchecks, yet each press is told: a checked radio sends true again, and a
    // right click on an unchecked one sends false.
    if (event->button() == Qt::LeftButton && !m_checked) {
        m_markLabel->setPixmap(m_checkedPixmap);
        m_checked = true;
        refreshCaptionStyle();
    }
    emit radioToggled(m_checked);
}

void UiRadioButton::setFloorWidth(int width)
{
    m_floorWidth = width;
    updateGeometry();
}

QSize UiRadioButton::sizeHint() const
{
    return KitLayoutSize::hint(this, QLabel::sizeHint()).expandedTo(minimumSizeHint());
}

QSize UiRadioButton::minimumSizeHint() const
{
    QSize size = KitLayoutSize::minimum(this, QLabel::minimumSizeHint());
    if (m_floorWidth > 0) {
        // A caption measured to the pixel is cut by the first pixel a tight layout takes.
        const int spare = 6;
        // With a floor of 110, a content width of 90 gives 110 and one of 108 gives 114.
        size.setWidth(qMax(m_floorWidth, size.width() + spare));
    }
    return size;
}
