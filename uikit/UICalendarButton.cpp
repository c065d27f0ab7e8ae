/*
 * Implements two push buttons that drop down a month calendar, one showing the date as text and
 * one showing only icons. Both get their calendar and menu from buildPopup and the calendar's look
 * from calendarSheet. A new selection in the calendar reaches selectionChanged, which closes the
 * popup and emits dateChanged. setDate blocks the calendar's signals instead, so dates set by code
 * are not reported as picks. The menu's show and hide signals are passed on as calendarShow and
 * calendarHide.
 */
#include "UICalendarButton.h"

#include "app/Settings.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDebug>
#include <QMenu>
#include <QWidgetAction>

namespace {

const char kIconDir[] = ":/images/common/icon/";

// Builds a Qt resource path: "arrow_over.png" becomes ":/images/common/icon/arrow_over.png".
QString iconPath(const char *name)
{
    return QLatin1String(kIconDir) + QLatin1String(name);
}

// Builds the sheet for the calendar itself; iconButton only changes the look of the year spin box.
// Type selectors weigh the same in Qt style sheets, so of two matching rules the later one wins.
QString calendarSheet(bool iconButton)
{
    QString sheet;
    // Matches every widget inside the calendar, so it has to come first: placed at the end, it
    // would paint the white spin box and the pale day grid orange too.
    sheet += QStringLiteral("QWidget { background-color: rgb(255, 171, 109); }");
    sheet += QStringLiteral("QMenu { background-color: rgb(255, 201, 162); "
                            "selection-background-color: rgb(151, 85, 125); }");
    sheet += QStringLiteral("QToolButton { color: #000000; icon-size: 55px, 55px; "
                            "background-color: rgb(255, 171, 109); height: 30px; }");
    sheet += QStringLiteral("QAbstractItemView { background-color: rgb(255,255,245); "
                            "selection-background-color: rgb(255, 171, 109); }");
    // The month button draws its arrow inside its right padding; without it
    // the arrow lies over the month name.
    sheet += QStringLiteral("QToolButton#qt_calendar_monthbutton { padding-right: 20px; }");
    sheet += QStringLiteral("QToolButton::menu-indicator { image: url(%1); }").arg(iconPath("spin_down_normal.png"));
    sheet
        += QStringLiteral("QToolButton::menu-indicator:hover { image: url(%1); }").arg(iconPath("spin_down_over.png"));
    sheet += QStringLiteral("QToolButton::menu-indicator:open { top: 3px; image: url(%1); }")
                 .arg(iconPath("spin_down_over.png"));
    if (iconButton) {
        // Fixes the height at 26 pixels and keeps 19 free on the right, enough for the 17 pixel
        // wide up and down buttons placed there by the next two rules.
        sheet += QStringLiteral("QSpinBox { padding-right: 19px; padding-left: 5px; border: 1px solid darkgray; "
                                "border-radius: 7px; min-height: 26px; max-height: 26px; font: 14px; width: 40px; "
                                "background-color: white; }");
        sheet += QStringLiteral("QSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; "
                                "width: 17px; border-width: 1px; }");
        sheet += QStringLiteral("QSpinBox::down-button { subcontrol-origin: border; "
                                "subcontrol-position: bottom right; width: 17px; border-width: 1px; }");
    } else {
        sheet += QStringLiteral("QSpinBox { width: 40px; background-color: white; }");
    }
    sheet += QStringLiteral("QSpinBox::down-arrow { image: url(%1); }").arg(iconPath("spin_down_normal.png"));
    sheet += QStringLiteral("QSpinBox::down-arrow:hover { image: url(%1); }").arg(iconPath("spin_down_over.png"));
    sheet += QStringLiteral("QSpinBox::up-arrow { image: url(%1); }").arg(iconPath("spin_up_normal.png"));
    sheet += QStringLiteral("QSpinBox::up-arrow:hover { image: url(%1); }").arg(iconPath("spin_up_over.png"));
    return sheet;
}

// The calendar drops down as the only entry of the button's menu.
QCalendarWidget *buildPopup(QPushButton *button, QMenu **menuOut)
{
    auto *calendar = new QCalendarWidget(button);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setMinimumSize(200, 200);
    // Read once while building; the date format, by contrast, is asked for anew each time a text
    // is set.
    calendar->setLocale(Settings::currentLocale());
    calendar->setSelectionMode(QCalendarWidget::SingleSelection);
    calendar->setGridVisible(true);
    // Qt's typed-date editor reads digits in the locale's short format, not
    // the user's date format, and turns them into other dates: the calendar
    // takes picks and arrow keys only.
    calendar->setDateEditEnabled(false);
    auto *action = new QWidgetAction(button);
    // The action takes over the calendar, and the menu shows it as an entry.
    action->setDefaultWidget(calendar);
    // setMenu does not take ownership, so the menu needs the button as its parent to be deleted
    // with it.
    auto *menu = new QMenu(button);
    menu->addAction(action);
    button->setMenu(menu);
    *menuOut = menu;
    return calendar;
}

// A click inside a widget action does not close the menu around it, so the pick handlers do it
// here. There may be no popup at all, for instance when code changes the selection directly
// through calendar().
void closeActivePopup()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace

UICalendarButton::UICalendarButton(QWidget *parent)
    : QPushButton(parent)
{
    initialize();
}

UICalendarButton::UICalendarButton(int height, QWidget *parent)
    : QPushButton(parent)
    , m_height(height)
{
    initialize();
}

UICalendarButton::UICalendarButton(int height, const QString &text, QWidget *parent)
    : QPushButton(parent)
    , m_text(text)
    , m_height(height)
{
    initialize();
}

UICalendarButton::~UICalendarButton() = default;

// Shared by the constructors, which must have set m_height before, because updateStyleSheet writes
// it into the sheet.
void UICalendarButton::initialize()
{
    m_disabled = false;
    // Has to come before the connections and the calendar's sheet, which use both pointers it
    // fills.
    m_calendar = buildPopup(this, &m_menu);
    setMinimumWidth(150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &UICalendarButton::selectionChanged);
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, &UICalendarButton::currentPageChanged);
    connect(m_menu, &QMenu::aboutToShow, this, &UICalendarButton::aboutToShow);
    connect(m_menu, &QMenu::aboutToHide, this, &UICalendarButton::aboutToHide);
    m_calendar->setStyleSheet(calendarSheet(false));
    updateStyleSheet();
}

// Rebuilds the whole sheet from m_height and m_disabled, so it must run again after either
// changes. Equal minimum and maximum heights fix the content height: with 27 the sheet reads
// "min-height: 27px;max-height: 27px".
void UICalendarButton::updateStyleSheet()
{
    const QString h = QString::number(m_height);
    QString sheet = QStringLiteral("QPushButton  {color: ");
    sheet += m_disabled ? QStringLiteral("#868787;") : QStringLiteral("#7d4a69;");
    sheet += QStringLiteral("min-height: ") + h + QStringLiteral("px;max-height: ") + h
        + QStringLiteral("px;background: ");
    // Two stops at the same position give a hard edge instead of a fade: the enabled button is
    // darker in its top fifth, and the hover rule below moves that edge to the middle. The
    // disabled gradient has one colour throughout and looks flat.
    sheet += m_disabled ? QStringLiteral("qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,stop: 0 #dcdcdf, stop: 0.4 "
                                         "#dcdcdf,stop: 0.5 #dcdcdf, stop: 1.0 #dcdcdf);")
                        : QStringLiteral("qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #dcdcdf, stop: 0.2 "
                                         "#dcdcdf, stop: 0.2 #f5f5f5, stop: 1.0 #f5f5f5);");
    sheet += QStringLiteral("}");
    sheet += QStringLiteral("QPushButton:hover {background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 "
                            "#dcdcdf, stop: 0.5 #dcdcdf, stop: 0.5 #f5f5f5, stop: 1.0 #f5f5f5);}");
    // The two-argument arg() calls below fill %1 with the height and %2 with the icon path in one
    // pass, so the arrow area is as tall as the button's content.
    const QString indicator = QStringLiteral("{width: 30px;height: %1px;subcontrol-position: right center;"
                                             "subcontrol-origin: padding;image: url(%2);}");
    sheet += QStringLiteral("QPushButton::menu-indicator") + indicator.arg(h, iconPath("calendar_normal.png"));
    sheet += QStringLiteral("QPushButton::menu-indicator:hover") + indicator.arg(h, iconPath("calendar_over.png"));
    sheet
        += QStringLiteral("QPushButton::menu-indicator:disabled") + indicator.arg(h, iconPath("calendar_disabled.png"));
    sheet += QStringLiteral("QPushButton::menu-indicator:pressed") + indicator.arg(h, iconPath("calendar_over.png"));
    setStyleSheet(sheet);
}

void UICalendarButton::setDate(const QDate &date)
{
    // Keeps selectionChanged from running, which would close whatever popup is open and emit
    // dateChanged for a date nobody picked.
    m_calendar->blockSignals(true);
    m_calendar->setSelectedDate(date);
    setText(date.toString(Settings::instance()->getDateFormat()));
    m_calendar->update();
    m_calendar->blockSignals(false);
}

QDate UICalendarButton::date() const
{
    return m_calendar->selectedDate();
}

// QWidget::setEnabled is not virtual, so this version runs only when called on a UICalendarButton;
// a call through a QWidget pointer would leave the colours as they were.
void UICalendarButton::setEnabled(bool enabled)
{
    m_disabled = !enabled;
    updateStyleSheet();
    QWidget::setEnabled(enabled);
}

void UICalendarButton::showCalendar()
{
    showMenu();
}

// Runs only when the selected date really changes: clicking the day already selected emits no
// dateChanged and leaves the calendar open.
void UICalendarButton::selectionChanged()
{
    const QDate picked = m_calendar->selectedDate();
    setText(picked.toString(Settings::instance()->getDateFormat()));
    closeActivePopup();
    emit dateChanged(picked);
}

// Turning to another month is only logged; the button's text stays and no signal goes out.
void UICalendarButton::currentPageChanged(int year, int month)
{
    qDebug() << year << month;
    qDebug() << m_calendar->selectedDate();
}

void UICalendarButton::aboutToShow()
{
    // Gives the calendar the keyboard, so the arrow keys work without a click into it first.
    m_calendar->setFocus(Qt::OtherFocusReason);
    emit calendarShow();
}

void UICalendarButton::aboutToHide()
{
    emit calendarHide();
}

UiCalendarOnlyButton::UiCalendarOnlyButton(QWidget *parent)
    : QPushButton(parent)
    , m_iconNormal(iconPath("calendar_normal.png"))
    , m_iconOver(iconPath("calendar_over.png"))
    , m_indicatorNormal(iconPath("arrow_normal.png"))
    , m_indicatorOver(iconPath("arrow_over.png"))
{
    m_calendar = buildPopup(this, &m_menu);
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &UiCalendarOnlyButton::selectionChanged);
    connect(m_menu, &QMenu::aboutToShow, this, &UiCalendarOnlyButton::aboutToShow);
    connect(m_menu, &QMenu::aboutToHide, this, &UiCalendarOnlyButton::aboutToHide);
    m_calendar->setStyleSheet(calendarSheet(true));
    updateStyleSheet();
}

UiCalendarOnlyButton::~UiCalendarOnlyButton() = default;

// Resets the icon to the normal one, and puts the arrow images into the sheet. The minimum width
// is the icon plus 24 for the arrow and 6 to spare: an icon 28 pixels wide gives 58.
void UiCalendarOnlyButton::updateStyleSheet()
{
    const QPixmap normal(m_iconNormal);
    setIcon(QIcon(normal));
    setIconSize(normal.size());
    const QString indicator = QStringLiteral("{width: 24px;height: 25px;subcontrol-position: right center;"
                                             "subcontrol-origin: padding;image: url(%1);}");
    QString sheet = QStringLiteral("QPushButton  {min-height: 41px; max-height: 41px; max-width:1px;"
                                   "border: 0px transparent;background: transparent;}");
    sheet += QStringLiteral("QPushButton::menu-indicator") + indicator.arg(m_indicatorNormal);
    sheet += QStringLiteral("QPushButton::menu-indicator:hover") + indicator.arg(m_indicatorOver);
    sheet += QStringLiteral("QPushButton::menu-indicator:pressed") + indicator.arg(m_indicatorOver);
    setStyleSheet(sheet);
    // The sheet leaves the contents one pixel wide, which hides the button
    // wherever no form gives it a width: keep room for icon and arrow.
    setMinimumWidth(normal.width() + 24 + 6);
}

// Moves the selection silently, as the text button does, but there is no text to bring up to date.
void UiCalendarOnlyButton::setDate(const QDate &date)
{
    m_calendar->blockSignals(true);
    m_calendar->setSelectedDate(date);
    m_calendar->update();
    m_calendar->blockSignals(false);
}

QDate UiCalendarOnlyButton::date() const
{
    return m_calendar->selectedDate();
}

// Takes image paths, not pictures. The normal icon shows at once, even under the pointer; the over
// icon appears at the next enter event.
void UiCalendarOnlyButton::setImages(
    const QString &iconNormal, const QString &iconOver, const QString &indicatorNormal, const QString &indicatorOver)
{
    m_iconNormal = iconNormal;
    m_iconOver = iconOver;
    m_indicatorNormal = indicatorNormal;
    m_indicatorOver = indicatorOver;
    updateStyleSheet();
}

void UiCalendarOnlyButton::showCalendar()
{
    showMenu();
}

// The sheet swaps only the arrow on hover, so the main icon is exchanged here by hand. A disabled
// button keeps its normal icon.
void UiCalendarOnlyButton::enterEvent(QEvent *event)
{
    if (isEnabled())
        setIcon(QIcon(QPixmap(m_iconOver)));
    QPushButton::enterEvent(event);
}

void UiCalendarOnlyButton::leaveEvent(QEvent *event)
{
    // Not tied to isEnabled, so a button disabled while under the pointer still gets its normal
    // icon back.
    setIcon(QIcon(QPixmap(m_iconNormal)));
    QPushButton::leaveEvent(event);
}

void UiCalendarOnlyButton::selectionChanged()
{
    const QDate picked = m_calendar->selectedDate();
    closeActivePopup();
    emit dateChanged(picked);
}

void UiCalendarOnlyButton::aboutToShow()
{
    m_calendar->setFocus(Qt::OtherFocusReason);
    emit calendarShow();
}

void UiCalendarOnlyButton::aboutToHide()
{
    emit calendarHide();
}
