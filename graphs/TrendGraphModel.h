#pragma once

#include "GlucoseSeriesModel.h"
#include "GraphRules.h"

// The trend graph's data: "getTrendgraph" for whole days of a period.
class TrendGraphModel : public GlucoseSeriesModel {
    Q_OBJECT
public:
    TrendGraphModel(int fixedWidth, QObject *parent);
    ~TrendGraphModel() override;

    void getTrendgraph(QObject *receiver, const char *slot);
    // Load start: new dates when setDates is true, then the request.
    void startLoad(bool setDates, const QDate *from, const QDate *to, QObject *receiver, const char *slot);

    qint64 getStartTime() override;
    qint64 getEndTime() override;
    QString getTimeSlotName(int index) const;
    double getBeginPropose() const;
    double getEndPropose() const;
    // Which side of the target band reading index lies on, compared in mg/dL.
    GraphRules::Band bandAt(int index) const;

    QDate *fromDate = nullptr;
    QDate *toDate = nullptr;

signals:
    void setCalenderDate(QDate from, QDate to);

public slots:
    void finished_getTrendgraph(QJsonObject *result);

protected:
    qint64 spanDays() override;
};
