#pragma once

#include "meter/SerialProtocolAbstract.h"

#include <QJsonArray>
#include <QStringList>

// Records everything a protocol reports, in order, as short texts
// ("timeout 33", "complete 4", "crc", ...), and keeps a copy of the last
// reading list.
class ProtocolRecorder : public QObject {
    Q_OBJECT
public:
    explicit ProtocolRecorder(SerialProtocolAbstract *protocol);

    QStringList events;
    QJsonArray readings;
    float lastProgress = -1;
    QDateTime meterTime;
    QDateTime sentTime;

    bool has(const QString &event) const { return events.contains(event); }
    // Waits until the event has been reported (or the time is up).
    // Runs the event loop without the sleeps of QTest::qWaitFor, which
    // would add 10 ms to every round trip of a download.
    bool waitFor(const QString &event, int msecs = 5000);
    bool waitForAny(int msecs = 5000);

signals:
    void recorded();

private:
    void record(const QString &event);
};
