#pragma once

#include <QDate>
#include <QPoint>
#include <QRectF>
#include <QRegion>
#include <QWidget>

class ChartView;
class ChartGlucoseValueDialog;
class QGraphicsProxyWidget;
class TrendGraphModel;
class UiRecordNotice;
namespace QtCharts {
class QCategoryAxis;
}
namespace Ui {
class TrendGraph;
}

// The trend graph: a pet's readings over a period against time, dots coloured
// against the target band, with the band shaded and a hover pop-up.
class TrendGraph : public QWidget {
    Q_OBJECT
public:
    TrendGraph(int fixedWidth, QWidget *parent = nullptr);
    ~TrendGraph() override;

    // Loads the period (both null: all data); receiver's slot runs after the
    // chart has been rebuilt for the newest data.
    void setDateRange(const QDate *from, const QDate *to, QObject *receiver = nullptr, const char *slot = nullptr);
    void setUI();

    void renderTargetLabel(
        QPaintDevice *device, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags);
    void renderTargetLabel(QPainter *painter, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags);
    void renderValuePopup(
        QPaintDevice *device, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags);
    void renderValuePopup(QPainter *painter, const QPoint &offset, const QRegion &region, QWidget::RenderFlags flags);

    TrendGraphModel *model;
    ChartView *chartView = nullptr;
    ChartGlucoseValueDialog *popup() const;
    QGraphicsProxyWidget *lowLabel() const { return loTargetLabel; }
    QGraphicsProxyWidget *highLabel() const { return hiTargetLabel; }
    UiRecordNotice *loadNotice() const { return m_notice; }

private slots:
    void currentPetChanged(int petIndex);
    void plotAreaChanged(QRectF plotArea);
    void dataLoaded();
    void mouseMoved(QPoint pos);

private:
    // The date lines drawn: one where each category ends, named by its day.
    QtCharts::QCategoryAxis *dayAxis() const;

    Ui::TrendGraph *ui;
    QGraphicsProxyWidget *loTargetLabel = nullptr;
    QGraphicsProxyWidget *hiTargetLabel = nullptr;
    QGraphicsProxyWidget *valuePopup = nullptr;
    UiRecordNotice *m_notice;
    double labelX = 0;
};
