#pragma once

#include "platform/SendMail.h"

#include <QDate>
#include <QPair>
#include <QPointF>
#include <QWidget>

class ContentView;
namespace Ui {
class ViewReportMain;
}

// The report screen: one report view at a time (graphs, logbook, diary list)
// for the current pet and a chosen period, with the mail, print and export
// dialogs in its header.
class ViewReportMain : public QWidget {
    Q_OBJECT

public:
    explicit ViewReportMain(QWidget *parent = nullptr);
    ~ViewReportMain() override;

    // (from, to) as Julian day numbers; (0, 0) means all data.
    QPointF getDateRange(int index);
    void loadReportContent(const QDate *from, const QDate *to);
    void saveCalenderRange();
    QWidget *currentReportView() const { return m_reportView; }
    Ui::ViewReportMain *form() const { return ui; }

public slots:
    void reportListIndexChanged(int index);
    void reportDurationIndexChanged(int index);
    void onClickedApplyBtn();
    void setCalenderDate(QDate from, QDate to);
    void setCalenderDateFromGraph(QDate from, QDate to);
    void calenderRangeChanged(QDate from, QDate to);

private slots:
    void on_mailButton_clicked();
    void on_printButton_clicked();
    void on_exportButton_clicked();
    void sendMailComplete(SendMail::SendMailResult result);

private:
    ContentView *m_content = nullptr;
    QWidget *m_reportView = nullptr;
    Ui::ViewReportMain *ui;
};

// The current local time and the time `days` calendar days before it, as
// milliseconds since the epoch, the earlier one first.
QPair<qint64, qint64> recentDaysMsecs(int days);
