#pragma once

#include "LogBook1TableViewHeader.h"
#include "uikit/UITableViewDelegate.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

class LogBook1Model;
class UITableView;
class UiRecordNotice;

namespace Ui {
class LogBook1;
}

// The logbook grid page: a legend and a table with one row per day and one
// column per daily time slot. Also a report view, loaded with setDateRange
// and walked through its table-delegate operations by the page maker.
class LogBook1 : public QWidget, public UITableViewDelegate {
    Q_OBJECT

public:
    explicit LogBook1(QWidget *parent = nullptr);
    ~LogBook1() override;

    // Both dates or neither (all readings); the receiver's slot runs once,
    // after the page has taken in the newest data.
    void setDateRange(const QDate *from, const QDate *to, QObject *receiver, const char *slot);
    void toggleTitleMode();

    int numberOfRows() override;
    QWidget *cellForRowAtIndex(int row) override;
    bool canEditRowAtIndex(int row) override;
    void commitEditRowAtIndex(TableViewEditingStyle style, int row) override;
    int heightForRowAtIndex(int row) override;
    int heightForHeader() override;
    QWidget *viewForHeader() override;
    void didSelectRowAtIndex(int row) override;
    void didDeselectRowAtIndex(int row) override;

    LogBook1Model *model() const { return m_model; }
    UITableView *tableView() const { return m_tableView; }
    LogBook1TableViewHeader *header() const { return m_header; }
    UiRecordNotice *loadNotice() const { return m_notice; }

public slots:
    // Called as the page leaves its holder: no notification reaches it after.
    void stopObserving();

private slots:
    void currentPetChanged(int petIndex);
    void needRefresh();
    void onClickedAtIndex(int cellIndex, int row, int column);
    void manualInputComplete(bool allReload);
    void dataLoaded();
    void on_pushButton_clicked();

private:
    void setLegend();

    Ui::LogBook1 *ui;
    QPointer<LogBook1TableViewHeader> m_header;
    bool m_reloadVisibleOnly = false;
    bool m_observing = false;
    LogBook1Model *m_model = nullptr;
    UITableView *m_tableView = nullptr;
    UiRecordNotice *m_notice = nullptr;
};
