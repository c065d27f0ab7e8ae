#pragma once

#include "ReadingRecords.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class LatestReplyLoader;

// One pet's readings of a period (or of all time) arranged for the logbook
// grid: one day per row, one column per time slot, several readings of one
// slot stacked as sub-rows (the earliest on top, as the reply comes newest
// first).
class LogBook1Model : public QObject {
    Q_OBJECT

public:
    // The readings of one day by "time_slot" text, each list in sub-row order.
    using Day = QMap<QString, QList<GlucoseReading>>;

    explicit LogBook1Model(QObject *parent = nullptr);
    ~LogBook1Model() override;

    // Sends "getLogbook1" for petIdx and the dates. Only the reply to the
    // newest request is taken in; the receiver's slot runs after that.
    void getLogbook1(QObject *receiver, const char *slot);
    // Rebuilds days, limits and date format from a reply.
    void setLogbookDataFormDb(QJsonObject reply);

    int dayCount() const { return m_days.size(); }
    int subRowCount(int day) const;
    Day dayAt(int day) const { return m_days.value(day); }
    QString dayCaption(int day) const;
    QJsonObject readingAt(int day, int subRow, int column) const;

    // Whether the last reply gave the same days, sub-rows and readings as the
    // one before it: only then may the grid keep the rows it holds.
    bool sameLayoutAsBefore() const { return m_sameLayout; }
    // Whether the newest reply brought the readings (see RecordReply::loaded).
    bool loaded() const { return m_loaded; }

    KeptPeriod period;
    QString petIdx;
    double hypoglycemia = 0;
    double hyperglycemia = 0;

signals:
    void parseComplete();
    void dataLoaded();
    // The newest request has passed the bound and still waits.
    void notAnsweredInTime();

public slots:
    void finished_getTrendgraph(QJsonObject *result);

private:
    QStringList layoutSignature() const;

    QList<Day> m_days;
    QString m_dateFormat;
    LatestReplyLoader *m_loader;
    bool m_sameLayout = false;
    bool m_loaded = false;
};
