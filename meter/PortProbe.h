#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QTimerEvent;

// What the three probes (serial port, HID-to-UART bridge, STM32 HID) share:
// the reply collection, the probe timer and the connection check. Each probe
// class adds its port, its signals and the wiring to its port.
class PortProbe : public QObject {
    Q_OBJECT
public:
    // Repeats the probe on a port that already answered.
    void check();
    bool isChecking() const;
    void endCheck();

    // The protocol the reply named, 0 until a reply was judged.
    int protocolType;

protected:
    PortProbe(int probeTimeoutMs, QObject *parent);

    virtual QByteArray readPortBytes() = 0;
    virtual void writeProbeByte() = 0;
    // Moves the port's readyRead() from the probe reader to the check reader.
    virtual void rewireAfterSuccess() = 0;
    virtual void emitTimeoutError() = 0;
    virtual void emitResponseUnknown() = 0;
    virtual void emitResponseSuccess() = 0;
    virtual QString portName() const = 0;

    // The bodies of start(), readResponse() and checkResponse().
    void startProbe();
    void judgeProbeReply();
    void judgeCheckReply();

    // Adds what waits at the port to the reply; true once the reply can be
    // judged, with the timer stopped and protocolType set.
    bool collectReply();
    void stopProbeTimer();
    void timerEvent(QTimerEvent *event) override;

    int timeoutTimerID;
    QByteArray responseBuffer;
    bool checking;

private:
    const int probeTimeoutMs;
};
