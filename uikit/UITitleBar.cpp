/*
 * Draws a fixed-height title strip and turns left-button drags on it into movement steps. A press
 * records the cursor's screen position, a move emits the difference and records the new position,
 * and a release ends the drag. The strip moves and closes nothing itself; its signals leave that
 * to whoever is connected.
 */
#include "UITitleBar.h"

#include "UIButton.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

static const QColor kStripColor(0xce, 0x93, 0xb1);

UITitleBar::UITitleBar(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(33);
    setMaximumHeight(33);
    setStyleSheet(QStringLiteral("background-color: #ce93b1;"));

    m_titleLabel = new QLabel;
    QFont font = m_titleLabel->font();
    font.setPixelSize(24);
    font.setWeight(75);
    m_titleLabel->setFont(font);
    m_titleLabel->setStyleSheet(QStringLiteral("color: #2f3b4b; font: bold 20px;"));

    auto *close = new UIButton(nullptr, false);
    close->setImage(QImage(QStringLiteral(":/images/download/exit_normal.png")), UIControl::Normal);
    close->setImage(QImage(QStringLiteral(":/images/download/exit_over.png")), UIControl::Over);
    connect(close, &UIButton::onClicked, this, &UITitleBar::onClose);

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addItem(new QSpacerItem(60, 20, QSizePolicy::Fixed, QSizePolicy::Fixed));
    // This expanding spacer and its twin after the title share the free width, so the title stays
    // midway between the left gap and the close button.
    layout->addItem(new QSpacerItem(60, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(m_titleLabel);
    layout->addItem(new QSpacerItem(60, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(close);
    layout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Fixed));
    setLayout(layout);
}

UITitleBar::~UITitleBar() = default;

void UITitleBar::setTitle(const QString &text)
{
    m_titleLabel->setText(text);
}

QString UITitleBar::title() const
{
    return m_titleLabel->text();
}

// A plain QWidget subclass doesn't paint its style sheet background, so the strip is filled here.
void UITitleBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kStripColor);
}

void UITitleBar::mousePressEvent(QMouseEvent *event)
{
    // buttons() is the full set held down, so pressing another button along with the left one ends
    // the drag.
    if (event->buttons() != Qt::LeftButton) {
        m_dragging = false;
        return;
    }
    m_dragging = true;
    const QPoint global = event->screenPos().toPoint();
    m_lastX = global.x();
    m_lastY = global.y();
}

void UITitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // Screen coordinates stay steady when the receiver moves the window under the cursor. After a
    // press at (100, 50), moves to (110, 55) and (112, 55) emit (10, 5) and (2, 0).
    const QPoint global = event->screenPos().toPoint();
    m_currentX = global.x();
    m_currentY = global.y();
    emit titleBarDragging(QPoint(m_currentX - m_lastX, m_currentY - m_lastY));
    m_lastX = m_currentX;
    m_lastY = m_currentY;
}

void UITitleBar::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

void UITitleBar::resizeEvent(QResizeEvent *event)
{
    qDebug() << event->size();
    QWidget::resizeEvent(event);
}
