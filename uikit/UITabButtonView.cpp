/*
 * Lays out tab buttons in a row of fixed height and turns a press on one of them into an index.
 * The setters that take an index pass straight on to that button, which must exist, so
 * setNumberOfButtons has to come first. A press runs onClicked, which moves the selection and
 * emits valueChanged, while setCurrentIndex moves it silently.
 */
#include "UITabButtonView.h"

#include "UIIconButton.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>

UITabButtonView::UITabButtonView(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(70);
    setMaximumHeight(70);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(5, 5, 5, 5);
    setNumberOfButtons(2);
    setCurrentIndex(0);
}

UITabButtonView::~UITabButtonView() = default;

void UITabButtonView::setNumberOfButtons(int count)
{
    while (m_buttons.size() < count) {
        auto *button = new UIIconButton(this);
        m_layout->addWidget(button);
        connect(button, &UIIconButton::onClicked, this, &UITabButtonView::onClicked);
        m_buttons.append(button);
    }
    // qMax ends the loop at an empty list when count is negative.
    while (m_buttons.size() > qMax(count, 0)) {
        UIIconButton *button = m_buttons.takeLast();
        m_layout->removeWidget(button);
        // A tab may be the sender of the click that shrinks the bar.
        button->hide();
        button->disconnect(this);
        button->deleteLater();
    }
    update();
}

// An index that matches no button leaves none selected.
void UITabButtonView::setCurrentIndex(int index)
{
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setSelected(i == index);
}

void UITabButtonView::setTitle(const QString &text, int index, int state)
{
    m_buttons.at(index)->setTitle(text, state);
}

void UITabButtonView::setIcon(const QImage &image, int index, int state)
{
    m_buttons.at(index)->setIcon(image, state);
}

void UITabButtonView::setImage(const QImage &image, int index, int state)
{
    m_buttons.at(index)->setImage(image, state);
}

void UITabButtonView::setEnabled(int index, bool enabled)
{
    m_buttons.at(index)->setEnabled(enabled);
}

void UITabButtonView::setSelectedTitleColor(int index, const QColor &color)
{
    m_buttons.at(index)->setTitleColor(color, 1);
}

void UITabButtonView::setButtonMinimumSize(int index, int width, int height)
{
    m_buttons.at(index)->setMinimumSize(width, height);
}

void UITabButtonView::setBottomLineVisible(bool visible)
{
    m_bottomLine = visible;
    update();
}

QSize UITabButtonView::sizeHint() const
{
    // Adds up the explicit minimum widths, as set by setImage or setButtonMinimumSize: two tabs
    // 100 wide give 204.
    int width = 4;
    int height = 0;
    for (const UIIconButton *button : m_buttons) {
        width += button->minimumWidth();
        height = qMax(height, button->minimumHeight());
    }
    const QSize size(width, height);
    qDebug() << size;
    return size;
}

void UITabButtonView::onClicked(UIIconButton *sender)
{
    // Tabs after the pressed one are unselected only after the receivers ran.
    const QList<UIIconButton *> buttons = m_buttons;
    // The walk uses a copy because a receiver of valueChanged may change the number of tabs; tabs
    // removed then go through deleteLater, not an immediate delete. With three tabs, pressing 1
    // unselects 0, selects 1, emits 1 and then unselects 2.
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == sender) {
            sender->setSelected(true);
            qDebug() << "tab" << i;
            emit valueChanged(i);
        } else {
            buttons[i]->setSelected(false);
        }
    }
}

void UITabButtonView::paintEvent(QPaintEvent *)
{
    if (!m_bottomLine)
        return;
    QPainter p(this);
    p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1));
    p.drawLine(20, height() - 1, width() - 21, height() - 1);
}
