#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

class GraphLoad;

// The readings of one pet over a period as the trend and curved graphs draw
// them against time: the records and health summary of the newest
// "getTrendgraph" reply, their extremes and the x-axis range and ticks.
class GlucoseSeriesModel : public QObject {
    Q_OBJECT
public:
    GlucoseSeriesModel(int fixedWidth, QObject *parent);
    ~GlucoseSeriesModel() override;

    void resetRange();
    void calculateRange();
    virtual qint64 getStartTime() = 0;
    virtual qint64 getEndTime() = 0;
    int getTickCount(int width);

    qint64 getTime(int index) const;
    double getGlucose(int index) const;
    // The reading's value in mg/dL, the unit it is compared with targets in.
    double getGlucoseMgdl(int index) const;
    QJsonObject getRecord(int index) const { return records.at(index); }
    int count() const { return records.size(); }
    double getMinGlucose() const;
    double getMaxGlucose() const;
    QString getUnit() const;
    QDate getFirstDate() const;
    QDate getLastDate() const;
    double getLowestGlucose();
    double getHighestGlucose();
    GraphLoad *loader() const { return load; }
    // Whether the newest reply brought the readings (see RecordReply::loaded).
    bool loaded() const { return m_loaded; }

    QString petIdx;
    QList<QJsonObject> records;
    QJsonObject health;
    qint64 minTime;
    qint64 maxTime;
    double minValue;
    double maxValue;
    int fixedWidth;

signals:
    void dataLoaded();

protected:
    // Empties the data and sends the request for the current pet.
    void beginLoad();
    // Takes in the newest reply; periodHeld tells whether a period was asked for.
    void takeReply(QJsonObject *result, bool periodHeld);
    bool rangesComputed() const;
    // Days the axis spans, for the tick rule.
    virtual qint64 spanDays() = 0;
    // Start and end with readings and no period: padded by a fortieth of the span.
    qint64 paddedStart();
    qint64 paddedEnd();

    GraphLoad *load;
    QVector<qint64> times;
    bool m_loaded = false;
};
