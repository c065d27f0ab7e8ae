#pragma once

#include "ReadingRecords.h"
#include "uikit/UITableViewCellAbstract.h"
#include "uikit/UITableViewDelegate.h"

#include <QDate>
#include <QJsonObject>
#include <QLabel>
#include <QList>
#include <QWidget>

class LatestReplyLoader;
class UITableView;
class UiRecordNotice;

namespace Ui {
class LogBook2;
class Logbook2TableViewCell;
} // namespace Ui

// The statistics page: eight statistics for each time slot and for all
// readings of a period, shown exactly as the agent sends them. Also a report
// view.
class LogBook2 : public QWidget, public UITableViewDelegate {
    Q_OBJECT

public:
    explicit LogBook2(QWidget *parent = nullptr);
    ~LogBook2() override;

    // Both dates or neither (all data); the receiver's slot runs once, after
    // the page has taken in the newest data.
    void setDateRange(const QDate *from, const QDate *to, QObject *receiver, const char *slot);
    void getLogbook2(QObject *receiver, const char *slot);

    // The block keys of the value columns 1 to 6 and the statistic keys of rows 0 to 7.
    static const QStringList &columnKeys();
    static const QStringList &rowKeys();
    // The text shown in value column 1 to 6 of statistic row 0 to 7.
    QString statisticText(int column, int row) const;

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
    UiRecordNotice *loadNotice() const { return m_notice; }

public slots:
    void stopObserving();

private slots:
    void finished_getLogbook2(QJsonObject *result);
    void currentPetChanged(int petIndex);

private:
    Ui::LogBook2 *ui;
    KeptPeriod m_period;
    UITableView *m_tableView = nullptr;
    QJsonObject m_statistics;
    bool m_reloadVisibleOnly = false;
    bool m_observing = false;
    LatestReplyLoader *m_loader;
    UiRecordNotice *m_notice = nullptr;
};

// The column header of the statistics table.
class Logbook2TableViewHeader : public QWidget {
    Q_OBJECT

public:
    explicit Logbook2TableViewHeader(QWidget *parent = nullptr);
    QLabel *label(int column) const { return m_labels.value(column); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QLabel *> m_labels;
};

// One statistic row: its caption and six value texts.
class Logbook2TableViewCell : public UITableViewCellAbstract {
    Q_OBJECT

public:
    Logbook2TableViewCell(int row, QWidget *parent = nullptr);
    ~Logbook2TableViewCell() override;

    void setText(int column, const QString &text);
    QLabel *label(int column) const { return m_labels.value(column); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_statisticRow;
    Ui::Logbook2TableViewCell *ui;
    QList<QLabel *> m_labels;
};
