/*
 * Declares the widget that loads weekday averages, charts them and keeps what the hover pop-up
 * needs. Data goes from the loader through finished_getAverageanalysis into the two JSON objects,
 * and from there into the chart.
 */
#pragma once

#include <QDate>
#include <QJsonObject>
#include <QStringList>
#include <QWidget>

class AverageGlucoseAnalysisDialog;
class UiRecordNotice;
class GraphLoad;
class QGraphicsProxyWidget;
namespace QtCharts {
class QBarSet;
class QChart;
class QChartView;
} // namespace QtCharts
namespace Ui {
class AverageGlucoseAnalysis;
}

// The weekly average analysis: each weekday's pre-meal average as a bar, with
// a pop-up of its count and value.
class AverageGlucoseAnalysis : public QWidget {
    Q_OBJECT
public:
    explicit AverageGlucoseAnalysis(QWidget *parent = nullptr);
    ~AverageGlucoseAnalysis() override;

    // A null start clears the stored period; the load is sent in either case.
    void setDateRange(const QDate *from, const QDate *to, QObject *receiver = nullptr, const char *slot = nullptr);
    void getAverageanalysis(QObject *receiver, const char *slot);
    // True when the seven weekday averages add up to something other than 0.
    static bool hasWeeklyData(const QJsonObject &weeklyAverage);
    static const char *const kWeekdayKeys[7];

    // The view, pop-up and bar set are replaced on each reply, so pointers from these getters must
    // not be kept across a load.
    QtCharts::QChartView *view() const { return chartView; }
    AverageGlucoseAnalysisDialog *popup() const;
    QtCharts::QBarSet *bars() const { return barSet; }
    QStringList counts() const { return countList; }
    GraphLoad *loader() const { return load; }
    UiRecordNotice *loadNotice() const { return m_notice; }

private slots:
    void currentPetChanged(int petIndex);
    void finished_getAverageanalysis(QJsonObject *result);
    void weekHovered(bool status, int index, QtCharts::QBarSet *barset);

private:
    void setCountList();
    void setUI();

    Ui::AverageGlucoseAnalysis *ui;
    // Owned copies, either both set or both null; null means no period was chosen.
    QDate *fromDate = nullptr;
    QDate *toDate = nullptr;
    QtCharts::QChartView *chartView = nullptr;
    // Owned by the chart view's scene and dies with it.
    QGraphicsProxyWidget *popupProxy = nullptr;
    QJsonObject weeklyAverage;
    QJsonObject health;
    // Parallel to kWeekdayKeys, one entry per weekday.
    QStringList countList;
    QtCharts::QBarSet *barSet = nullptr;
    QtCharts::QChart *chart = nullptr;
    GraphLoad *load;
    UiRecordNotice *m_notice;
};
