#include "meter/HIDTester.h"

#include "meter/HIDPort.h"
#include "meter/SerialPortTester.h"

#include <QDebug>

namespace {
constexpr int kProbeTimeoutMs = 1000;
}

HIDTester::HIDTester(HIDPort *port, QObject *parent)
    : PortProbe(kProbeTimeoutMs, parent)
    , port(port)
{
    connect(port, &HIDPort::readyRead, this, &HIDTester::readResponse);
}

HIDTester::~HIDTester()
{
    qDebug();
    port->close();
    delete port;
}

void HIDTester::start()
{
    startProbe();
}

void HIDTester::readResponse()
{
    judgeProbeReply();
}

void HIDTester::checkResponse()
{
    judgeCheckReply();
}

QByteArray HIDTester::readPortBytes()
{
    return port->readAll();
}

void HIDTester::writeProbeByte()
{
    port->write(&kProbeByte, 1);
}

void HIDTester::rewireAfterSuccess()
{
    disconnect(port, &HIDPort::readyRead, this, &HIDTester::readResponse);
    connect(port, &HIDPort::readyRead, this, &HIDTester::checkResponse);
}

void HIDTester::emitTimeoutError()
{
    emit timeoutError(this);
}

void HIDTester::emitResponseUnknown()
{
    emit responseUnknown(this);
}

void HIDTester::emitResponseSuccess()
{
    emit responseSuccess(this);
}

QString HIDTester::portName() const
{
    return QStringLiteral("HID-to-UART");
}
