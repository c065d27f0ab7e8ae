#pragma once

#include "GlucoseSeriesModel.h"

#include <QDateTime>

// The curved graph's data: "getTrendgraph" for a period given as two
// date-times, used as they are.
class CurvedGraphModel : public GlucoseSeriesModel {
    Q_OBJECT
public:
    CurvedGraphModel(int fixedWidth, QObject *parent);
    ~CurvedGraphModel() override;

    void getTrendgraph(QObject *receiver, const char *slot);
    void startLoad(bool setDates, const QDateTime *from, const QDateTime *to, QObject *receiver, const char *slot);

    qint64 getStartTime() override;
    qint64 getEndTime() override;
    QString getTimeSlotName(int index) const;
    double getLowGlucose() const;
    double getHiGlucose() const;

    QDateTime *fromDateTime = nullptr;
    QDateTime *toDateTime = nullptr;

private slots:
    void finished_getCurvedgraph(QJsonObject *result);

protected:
    qint64 spanDays() override;
};
