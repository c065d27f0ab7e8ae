#pragma once

#include "meter/PortProbe.h"

class STMHIDPort;

// The probe over an STM32 HID meter: 2000 ms to answer, and the port's own
// silence limit counts as a time-out. The reply is gathered across polls.
class STMHIDTester : public PortProbe {
    Q_OBJECT
public:
    STMHIDTester(STMHIDPort *port, QObject *parent = nullptr);
    ~STMHIDTester() override;

    STMHIDPort *port;

signals:
    void timeoutError(STMHIDTester *sender);
    void responseUnknown(STMHIDTester *sender);
    void responseSuccess(STMHIDTester *sender);

public slots:
    void start();
    void readResponse();
    void checkResponse();
    void timeoutErrorFromPort();

private:
    QByteArray readPortBytes() override;
    void writeProbeByte() override;
    void rewireAfterSuccess() override;
    void emitTimeoutError() override;
    void emitResponseUnknown() override;
    void emitResponseSuccess() override;
    QString portName() const override;
};
