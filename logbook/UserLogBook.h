#pragma once

#include "ReadingRecords.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

class UIButton;
class UITabButtonView;
class UserContentView;

namespace Ui {
class UserLogBook;
}

// The tab bar above the logbook page: the grid and statistics tabs, the
// glucose unit in use and the manual-entry button.
class UserLogbookTabbarView : public QWidget {
    Q_OBJECT

public:
    explicit UserLogbookTabbarView(QWidget *parent = nullptr);
    ~UserLogbookTabbarView() override;

    UIButton *manualEntryButton = nullptr;
    UITabButtonView *tabButtons() const { return m_tabs; }

signals:
    void valueChanged(int index);
    void onManualInputClicked();

public slots:
    void onManualInput();

private:
    UITabButtonView *m_tabs = nullptr;
};

// The logbook page of the report screen: the grid or the statistics, one at
// a time, under a tab bar. setDateRange reaches the page shown and is kept
// for the page shown after a switch.
class UserLogBook : public QWidget {
    Q_OBJECT

public:
    explicit UserLogBook(QWidget *parent = nullptr);
    ~UserLogBook() override;

    void setDateRange(const QDate *from, const QDate *to);

    QWidget *currentPage() const { return m_currentPage; }
    UserLogbookTabbarView *tabBar() const { return m_tabBar; }

public slots:
    void valueChanged(int index);
    void onManualInputClicked();

private:
    void showPage(QWidget *page);

    Ui::UserLogBook *ui;
    UserLogbookTabbarView *m_tabBar = nullptr;
    UserContentView *m_contentView = nullptr;
    QPointer<QWidget> m_currentPage;
    KeptPeriod m_period;
};
