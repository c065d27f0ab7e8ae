#pragma once

#include "meter/PortProbe.h"

class HIDPort;

// The probe over a HID-to-UART bridge. Unlike a bare poll-by-poll check, it
// gathers the reply across polls before judging it, as the serial probe does:
// a meter whose reply comes in two polls is still found.
class HIDTester : public PortProbe {
    Q_OBJECT
public:
    HIDTester(HIDPort *port, QObject *parent = nullptr);
    ~HIDTester() override;

    HIDPort *port;

signals:
    void timeoutError(HIDTester *sender);
    void responseUnknown(HIDTester *sender);
    void responseSuccess(HIDTester *sender);

public slots:
    void start();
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
