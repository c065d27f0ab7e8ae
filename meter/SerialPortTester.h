#pragma once

#include "meter/PortProbe.h"

class QSerialPort;

// Classifies a probe reply by its bytes 1 and 2: 1, 2 or 3 for the meter
// protocol it names, 0 for none (also for a reply of two bytes or fewer).
int detectMeterType(QByteArray *reply);

// The probe byte every meter answers with its protocol.
constexpr char kProbeByte = char(0x80);
// A reply of more bytes than this can be judged.
constexpr int kProbeReplyShortLength = 2;

// Runs the probe on one opened serial port: writes the probe byte, collects
// the reply until it can be judged and reports the outcome. It owns its port.
class SerialPortTester : public PortProbe {
    Q_OBJECT
public:
    SerialPortTester(QSerialPort *port, QObject *parent = nullptr);
    ~SerialPortTester() override;

    QSerialPort *port;

signals:
    void timeoutError(SerialPortTester *sender);
    void responseUnknown(SerialPortTester *sender);
    void responseSuccess(SerialPortTester *sender);

public slots:
    void start();

private slots:
    void readResponse();
    void checkResponse();

private:
    QByteArray readPortBytes() override;
    void writeProbeByte() override;
    void rewireAfterSuccess() override;
    void emitTimeoutError() override;
    void emitResponseUnknown() override;
    void emitResponseSuccess() override;
    QString portName() const override;
};
