/*
 * Shows a check box as two child labels, a mark picture and a caption, side by side. A left press
 * flips the state and picture before onChecked() goes out, while setChecked() sets them from code
 * without a signal.
 */
#include "UiCheckBox.h"

#include "KitLayoutSize.h"

#include <QHBoxLayout>
#include <QMouseEvent>

UiCheckBox::UiCheckBox(const QString &text, bool checked, bool highlightCaption, int fixedWidth, QWidget *parent)
    : QLabel(parent)
    , m_checked(checked)
{
    // A width of 0 or less leaves the width to the layout.
    if (fixedWidth > 0)
        setFixedWidth(fixedWidth);
    m_normalPixmap = QPixmap(QStringLiteral(":/images/common/icon/check_normal.png"));
    m_checkedPixmap = QPixmap(QStringLiteral(":/images/common/icon/check_over.png"));
    m_markLabel = new QLabel(this);
    m_markLabel->setFixedHeight(18);
    m_markLabel->setPixmap(m_checked ? m_checkedPixmap : m_normalPixmap);
    m_captionLabel = new QLabel(text, this);

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(m_markLabel);
    // The caption label exists even without text, so captionLabel() is not null; it is then hidden
    // and the mark centred.
    if (!text.isEmpty()) {
        layout->addWidget(m_captionLabel);
        layout->setAlignment(Qt::AlignLeft);
    } else {
        m_captionLabel->hide();
        layout->setAlignment(Qt::AlignCenter);
    }
    setLayout(layout);
    m_highlightCaption = highlightCaption;
}

UiCheckBox::~UiCheckBox() = default;

void UiCheckBox::setChecked(bool checked)
{
    m_markLabel->setPixmap(checked ? m_checkedPixmap : m_normalPixmap);
    if (m_highlightCaption) {
        m_captionLabel->setStyleSheet(checked ? QStringLiteral("font: bold; color: #501c3b;")
                                              : QStringLiteral("font:normal; color: rgb(135,135,135);"));
    }
    m_checked = checked;
}

// The mark isn't redrawn here; the new picture shows the next time the box is set or pressed to
// checked.
void UiCheckBox::setCheckedImage(const QString &path)
{
    m_checkedPixmap = QPixmap(path);
}

void UiCheckBox::setBoxWidth(int width)
{
    setFixedWidth(width);
}

void UiCheckBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_markLabel->setPixmap(m_checked ? m_normalPixmap : m_checkedPixmap);
        m_checked = !m_checked;
    }
    emit onChecked();
}

// The label's own hint covers its own text and pixmap, which this class leaves unset because the
// child labels hold the content.
QSize UiCheckBox::sizeHint() const
{
    return KitLayoutSize::hint(this, QLabel::sizeHint());
}

QSize UiCheckBox::minimumSizeHint() const
{
    return KitLayoutSize::minimum(this, QLabel::minimumSizeHint());
}
