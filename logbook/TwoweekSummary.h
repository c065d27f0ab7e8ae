#pragma once

#include <QDate>
#include <QPoint>
#include <QRegion>
#include <QWidget>

class LogBook1;
class LogBook2;
class TrendGraph;
namespace Ui {
class TwoweekSummary;
}

// One pet's period on one scrolling page: the trend graph above the
// statistics and the logbook grid, loaded with one call.
class TwoweekSummary : public QWidget {
    Q_OBJECT
public:
    explicit TwoweekSummary(QWidget *parent = nullptr);
    ~TwoweekSummary() override;

    void setDateRange(const QDate *from, const QDate *to);
    void renderValuePopup(
        QPaintDevice *device, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags);
    void renderValuePopup(QPainter *painter, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags);

    TrendGraph *trendGraph() const { return trend; }
    LogBook2 *statistics() const { return stats; }
    LogBook1 *grid() const { return logbook; }

private:
    Ui::TwoweekSummary *ui;
    TrendGraph *trend;
    LogBook2 *stats;
    LogBook1 *logbook;
};
