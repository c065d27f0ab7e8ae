#pragma once

#include "ReadingRecords.h"
#include "uikit/UITableViewDelegate.h"

#include <QDate>
#include <QJsonObject>
#include <QPixmap>
#include <QWidget>

class LatestReplyLoader;
class UITableView;
class UiRecordNotice;

namespace Ui {
class UserDiaryList;
}

// The diary list: every reading of a period (or of all time) with its value,
// marks and the first line of its memo. Also a report view.
class UserDiaryList : public QWidget, public UITableViewDelegate {
    Q_OBJECT

public:
    explicit UserDiaryList(QWidget *parent = nullptr);
    ~UserDiaryList() override;

    // Both dates or neither (all readings); the receiver's slot runs once,
    // after the list has taken in the newest data.
    void setDateRange(const QDate *from, const QDate *to, QObject *receiver, const char *slot);
    void getLogbook1(QObject *receiver, const char *slot);

    int numberOfRows() override;
    QWidget *cellForRowAtIndex(int row) override;
    bool canEditRowAtIndex(int row) override;
    void commitEditRowAtIndex(TableViewEditingStyle style, int row) override;
    int heightForRowAtIndex(int row) override;
    int heightForHeader() override;
    QWidget *viewForHeader() override;
    void didSelectRowAtIndex(int row) override;
    void didDeselectRowAtIndex(int row) override;

    UITableView *tableView() const { return m_tableView; }
    const QJsonObject &reply() const { return m_reply; }
    UiRecordNotice *loadNotice() const { return m_notice; }

public slots:
    void stopObserving();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onClickedManualInput(int cellIndex);
    void currentPetChanged(int petIndex);
    void finished_getLogbook1(QJsonObject *result);
    void manualInputComplete(bool allReload);

private:
    QPixmap circlePixmap(const QColor &colour, int width, int height);
    void setLegend();
    void fitTimeColumn();

    Ui::UserDiaryList *ui;
    UITableView *m_tableView = nullptr;
    QJsonObject m_reply;
    KeptPeriod m_period;
    bool m_reloadVisibleOnly = false;
    double m_hypoLimit = 0;
    double m_hyperLimit = 0;
    bool m_observing = false;
    LatestReplyLoader *m_loader;
    UiRecordNotice *m_notice = nullptr;
    // The time column's width: 0 until the list is shown, -1 where the form's suffices.
    int m_timeWidth = 0;
};
