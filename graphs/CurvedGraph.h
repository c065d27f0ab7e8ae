#pragma once

#include "uikit/UITableViewDelegate.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QWidget>

class ChartView;
class ChartGlucoseValueDialog;
class CurvedGraphModel;
class QGraphicsProxyWidget;
class QLabel;
class UITableView;
namespace Ui {
class CurvedGraph;
}

// A glucose curve over a period judged against a criterion the user types:
// readings above it red, at or below it black, with the runs spent at or
// below it and a table of the insulin doses.
class CurvedGraph : public QWidget, public UITableViewDelegate {
    Q_OBJECT
public:
    CurvedGraph(int fixedWidth, QWidget *parent = nullptr);
    ~CurvedGraph() override;

    void setDateRange(
        const QDateTime *from, const QDateTime *to, QObject *receiver = nullptr, const char *slot = nullptr);
    void setUI();
    void setDurationList();
    void clearDurationList();
    static QString durationText(double minutes);

    int numberOfRows() override;
    QWidget *cellForRowAtIndex(int row) override;
    bool canEditRowAtIndex(int row) override;
    void commitEditRowAtIndex(TableViewEditingStyle style, int row) override;
    int heightForRowAtIndex(int row) override;
    int heightForHeader() override;
    QWidget *viewForHeader() override;
    void didSelectRowAtIndex(int row) override;
    void didDeselectRowAtIndex(int row) override;

    CurvedGraphModel *model;
    ChartView *chartView = nullptr;
    ChartGlucoseValueDialog *popup() const;
    QList<QLabel *> durationLabels() const { return sectionLabels; }
    QJsonArray insulinTableRows() const { return insulinRows; }
    UITableView *insulinTable() const { return tableView; }
    // The criterion as typed, in mg/dL whatever the unit of the readings.
    int criterion() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void plotAreaChanged(QRectF plotArea);
    void dataLoaded();
    void on_lineEdit_standard_textChanged();
    void currentPetChanged(int petIndex);
    void mouseMoved(QPoint pos);

private:
    void placeLimitLabels();

    Ui::CurvedGraph *ui;
    QGraphicsProxyWidget *loTargetLabel = nullptr;
    QGraphicsProxyWidget *hiTargetLabel = nullptr;
    QGraphicsProxyWidget *valuePopup = nullptr;
    QList<QDateTime> criterionMarks;
    QList<QLabel *> sectionLabels;
    double labelX = 0;
    UITableView *tableView = nullptr;
    QJsonArray insulinRows;
};
