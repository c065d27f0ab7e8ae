#pragma once

#include <QPoint>
#include <QtCharts/QChartView>

// A chart view that handles no mouse input itself: it reports each move as a
// whole-pixel position and leaving, and the graphs do their own hit tests.
class ChartView : public QtCharts::QChartView {
    Q_OBJECT
public:
    explicit ChartView(QWidget *parent = nullptr);
    ChartView(QtCharts::QChart *chart, QWidget *parent = nullptr);
    ~ChartView() override;

signals:
    void mouseMoved(QPoint p);
    void mouseLeaved();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
