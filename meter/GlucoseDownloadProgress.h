#pragma once

#include <QObject>

// Counts the readings of a download and reports the fraction received, at
// once when a step begins and every 500 ms while readings arrive.
class GlucoseDownloadProgress : public QObject {
    Q_OBJECT
public:
    explicit GlucoseDownloadProgress(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    float progress() const { return total == 0 ? 0.0f : float(received) / float(total); }
    void reset()
    {
        total = 0;
        received = 0;
        emit downloadProgress(progress());
    }
    void setTotal(int n)
    {
        total = n;
        received = 0;
        emit downloadProgress(progress());
    }
    void addReceived(int n)
    {
        received += n;
        if (timerId == 0) {
            timerId = startTimer(500, Qt::CoarseTimer);
            emit downloadProgress(progress());
        }
    }
    int nextRequestIndex() const { return kind == 1 ? received : received + 1; }
    int nextRequestCount() const
    {
        if (received >= total)
            return 0;
        if (kind == 3)
            return qMin(total - received, 27);
        if (kind == 2)
            return received + 1;
        return qMin(total - received, 10);
    }
    bool isReporting() const { return timerId != 0; }

    int total = 0;
    int received = 0;
    int kind = 1;
    int timerId = 0;

signals:
    void downloadProgress(float progress);

protected:
    void timerEvent(QTimerEvent *) override;
};
