#pragma once

#include <QDate>
#include <QWidget>

class QLabel;
class UICalendarButton;

// A from/to period of two calendar buttons that keeps the from date not after
// the to date and reports the range whenever one of the calendars closes.
class UICalendarFromToView : public QWidget {
    Q_OBJECT

public:
    UICalendarFromToView(int buttonHeight, QWidget *parent = nullptr);
    explicit UICalendarFromToView(QWidget *parent = nullptr);
    UICalendarFromToView(int buttonHeight, const QString &text, QWidget *parent = nullptr);
    ~UICalendarFromToView() override;

    void setRange(const QDate &from, const QDate &to);
    QDate fromDate() const;
    QDate toDate() const;
    void setFromDate(const QDate &date);
    void setToDate(const QDate &date);
    void setEnabled(bool enabled);
    void setButtonStyleSheet(const QString &styleSheet);

    UICalendarButton *fromButton() const { return m_fromButton; }
    UICalendarButton *toButton() const { return m_toButton; }

signals:
    void rangeChanged(QDate from, QDate to);

private slots:
    void calendarFromHide();
    void calendarToHide();
    void checkInvalidFromDate(QDate date);
    void checkInvalidToDate(QDate date);
    void initialize(QWidget *parent);

private:
    UICalendarButton *m_fromButton;
    UICalendarButton *m_toButton;
};
