/*
 * Declares two calendar buttons with the same date interface but no common base beyond
 * QPushButton, so code handling both must name each type. dateChanged reports a changed selection
 * in the calendar, while calendarShow and calendarHide follow the popup, whether or not a date was
 * picked. setDate emits none of them.
 */
#pragma once

#include <QDate>
#include <QPushButton>

class QCalendarWidget;
class QMenu;

// A push button showing a date in the user's format that drops down a month
// calendar for picking one day.
class UICalendarButton : public QPushButton {
    Q_OBJECT

public:
    explicit UICalendarButton(QWidget *parent = nullptr);
    UICalendarButton(int height, QWidget *parent = nullptr);
    UICalendarButton(int height, const QString &text, QWidget *parent = nullptr);
    ~UICalendarButton() override;

    void setDate(const QDate &date);
    QDate date() const;
    // Hides the QWidget function of the same name in order to recolour the button as well.
    void setEnabled(bool enabled);
    void showCalendar();

    // Owned by the button through Qt's object tree; callers must not delete it. Selecting a date
    // directly on it, unlike setDate, does emit dateChanged.
    QCalendarWidget *calendar() const { return m_calendar; }
    QMenu *popup() const { return m_menu; }

signals:
    void dateChanged(QDate date);
    void calendarShow();
    void calendarHide();

private slots:
    void selectionChanged();
    void currentPageChanged(int year, int month);
    void aboutToShow();
    void aboutToHide();
    void initialize();

private:
    void updateStyleSheet();

    QCalendarWidget *m_calendar = nullptr;
    QMenu *m_menu = nullptr;
    QString m_text;
    // Content height in pixels, written into the style sheet as both minimum and maximum.
    int m_height = 27;
    // Selects the colours in updateStyleSheet; setEnabled keeps it in step with the widget.
    bool m_disabled = false;
};

// An icon-only calendar button (calendar icon and drop-down arrow) for views
// that show the date elsewhere.
class UiCalendarOnlyButton : public QPushButton {
    Q_OBJECT

public:
    explicit UiCalendarOnlyButton(QWidget *parent = nullptr);
    ~UiCalendarOnlyButton() override;

    void setDate(const QDate &date);
    QDate date() const;
    void setImages(const QString &iconNormal, const QString &iconOver, const QString &indicatorNormal,
        const QString &indicatorOver);
    void showCalendar();

    QCalendarWidget *calendar() const { return m_calendar; }
    QMenu *popup() const { return m_menu; }

signals:
    void dateChanged(QDate date);
    void calendarShow();
    void calendarHide();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private slots:
    void selectionChanged();
    void aboutToShow();
    void aboutToHide();

private:
    void updateStyleSheet();

    QCalendarWidget *m_calendar = nullptr;
    QMenu *m_menu = nullptr;
    // Paths of the images: the icon pair is swapped in the enter and leave events, the indicator
    // pair goes into the style sheet.
    QString m_iconNormal;
    QString m_iconOver;
    QString m_indicatorNormal;
    QString m_indicatorOver;
};
