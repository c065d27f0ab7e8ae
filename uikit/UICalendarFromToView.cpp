/*
 * Joins two calendar buttons into a period with a wave sign between them. A pick in one button
 * arrives as dateChanged and may move the other button's date; the closing of either calendar is
 * passed on as rangeChanged with both current dates. Dates set by code go straight to the buttons
 * and emit nothing.
 */
#include "UICalendarFromToView.h"

#include "UICalendarButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

UICalendarFromToView::UICalendarFromToView(int buttonHeight, QWidget *parent)
    : QWidget(parent)
    , m_fromButton(new UICalendarButton(buttonHeight, nullptr))
    , m_toButton(new UICalendarButton(buttonHeight, nullptr))
{
    initialize(parent);
}

UICalendarFromToView::UICalendarFromToView(QWidget *parent)
    : UICalendarFromToView(30, parent)
{
}

UICalendarFromToView::UICalendarFromToView(int buttonHeight, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_fromButton(new UICalendarButton(buttonHeight, text, nullptr))
    , m_toButton(new UICalendarButton(buttonHeight, text, nullptr))
{
    initialize(parent);
}

UICalendarFromToView::~UICalendarFromToView() = default;

void UICalendarFromToView::initialize(QWidget *)
{
    auto *wave = new QLabel;
    wave->setAlignment(Qt::AlignCenter);
    wave->setMinimumWidth(16);
    wave->setMaximumWidth(16);
    wave->setPixmap(QPixmap(QStringLiteral(":/images/common/icon/wave.png")));

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_fromButton);
    layout->addWidget(wave);
    layout->addWidget(m_toButton);
    setLayout(layout);

    connect(m_fromButton, &UICalendarButton::calendarHide, this, &UICalendarFromToView::calendarFromHide);
    connect(m_fromButton, &UICalendarButton::dateChanged, this, &UICalendarFromToView::checkInvalidFromDate);
    connect(m_toButton, &UICalendarButton::dateChanged, this, &UICalendarFromToView::checkInvalidToDate);
    connect(m_toButton, &UICalendarButton::calendarHide, this, &UICalendarFromToView::calendarToHide);

    setMinimumWidth(m_fromButton->sizeHint().width() + m_toButton->sizeHint().width());
}

// Takes both dates as given: the order is compared only after a pick, so the caller must pass a
// from date not later than the to date.
void UICalendarFromToView::setRange(const QDate &from, const QDate &to)
{
    m_fromButton->setDate(from);
    m_toButton->setDate(to);
}

QDate UICalendarFromToView::fromDate() const
{
    return m_fromButton->date();
}

QDate UICalendarFromToView::toDate() const
{
    return m_toButton->date();
}

void UICalendarFromToView::setFromDate(const QDate &date)
{
    m_fromButton->setDate(date);
}

void UICalendarFromToView::setToDate(const QDate &date)
{
    m_toButton->setDate(date);
}

// Goes to the buttons, whose own setEnabled also changes their colours; the view itself stays
// enabled.
void UICalendarFromToView::setEnabled(bool enabled)
{
    m_fromButton->setEnabled(enabled);
    m_toButton->setEnabled(enabled);
}

// Replaces the buttons' entire sheet, including height and calendar icon. A later setEnabled
// rebuilds the built-in sheet, so call this after it.
void UICalendarFromToView::setButtonStyleSheet(const QString &styleSheet)
{
    m_fromButton->setStyleSheet(styleSheet);
    m_toButton->setStyleSheet(styleSheet);
}

void UICalendarFromToView::calendarFromHide()
{
    emit rangeChanged(fromDate(), toDate());
}

void UICalendarFromToView::calendarToHide()
{
    emit rangeChanged(fromDate(), toDate());
}

// A from date picked past the end pulls the end along: with 5 to 10 March, picking the 15th gives
// 15 to 15 March. setDate emits no dateChanged, so the two checks cannot trigger each other.
void UICalendarFromToView::checkInvalidFromDate(QDate date)
{
    if (fromDate() > toDate())
        m_toButton->setDate(date);
}

void UICalendarFromToView::checkInvalidToDate(QDate date)
{
    if (fromDate() > toDate())
        m_fromButton->setDate(date);
}
