#pragma once

#include <QDate>
#include <QJsonObject>
#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QRegion>
#include <QWidget>

class ChartView;
class ChartGlucoseValueDialog;
class GraphLoad;
class QGraphicsProxyWidget;
class QListWidgetItem;
class UiRecordNotice;
namespace Ui {
class DailyTrendGraph;
}

// The daily trend: a period's readings by time of day with the hourly
// averages, the target band and a day list whose entry lays that day's
// averages over the chart.
class DailyTrendGraph : public QWidget {
    Q_OBJECT
public:
    explicit DailyTrendGraph(QWidget *parent = nullptr);
    ~DailyTrendGraph() override;

    void setDateRange(const QDate *from, const QDate *to, QObject *receiver = nullptr, const char *slot = nullptr);
    void getDailyglucose(QObject *receiver, const char *slot);
    ChartView *chartView() const { return view; }
    void hideDayList();
    void renderTargetLabel(QPainter *painter, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags);
    void renderTargetLabel(
        QPaintDevice *device, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags);
    void renderValuePopup(QPainter *painter, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags);
    QString timeSlotCaption(int i) const;
    static QPixmap makeDotPixmap(QColor color, int width, int height);

    const QJsonObject &data() const { return reply; }
    ChartGlucoseValueDialog *popup() const;
    QGraphicsProxyWidget *lowLabel() const { return loTargetLabel; }
    QGraphicsProxyWidget *highLabel() const { return hiTargetLabel; }
    GraphLoad *loader() const { return load; }
    UiRecordNotice *loadNotice() const { return m_notice; }

    // The curves of the chart, by series position.
    enum Curve { Readings = 0, Averages = 1, SelectedDay = 3 };

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void plotAreaChanged(QRectF plotArea);
    void finished_getDailyglucose(QJsonObject *result);
    void currentPetChanged(int userIndex);
    void on_listWidget_itemClicked(QListWidgetItem *item);
    void mouseMoved(QPoint pos);

private:
    void setLegend();
    void setUI();
    void setDayList();
    void showPopup(int curve, int index, const QPointF &chartPos);

    Ui::DailyTrendGraph *ui;
    QDate *fromDate = nullptr;
    QDate *toDate = nullptr;
    ChartView *view = nullptr;
    QGraphicsProxyWidget *loTargetLabel = nullptr;
    QGraphicsProxyWidget *hiTargetLabel = nullptr;
    QGraphicsProxyWidget *valuePopup = nullptr;
    QJsonObject reply;
    GraphLoad *load;
    UiRecordNotice *m_notice;
    // The curve the pop-up's index belongs to, and the day laid over the chart.
    int popupCurve = -1;
    QString selectedDayText;
};
