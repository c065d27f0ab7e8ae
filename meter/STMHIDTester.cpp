#include "meter/STMHIDTester.h"

#include "meter/STMHIDPort.h"
#include "meter/SerialPortTester.h"

#include <QDebug>

namespace {
constexpr int kProbeTimeoutMs = 2000;
}

STMHIDTester::STMHIDTester(STMHIDPort *port, QObject *parent)
    : PortProbe(kProbeTimeoutMs, parent)
    , port(port)
{
    connect(port, &STMHIDPort::readyRead, this, &STMHIDTester::readResponse);
    connect(port, &STMHIDPort::timeoutErrorFromPort, this, &STMHIDTester::timeoutErrorFromPort);
}

STMHIDTester::~STMHIDTester()
{
    qDebug();
    port->close();
    delete port;
}

void STMHIDTester::start()
{
    startProbe();
}

void STMHIDTester::readResponse()
{
    judgeProbeReply();
}

void STMHIDTester::checkResponse()
{
    judgeCheckReply();
}

void STMHIDTester::timeoutErrorFromPort()
{
    emit timeoutError(this);
}

QByteArray STMHIDTester::readPortBytes()
{
    return port->readAll();
}

void STMHIDTester::writeProbeByte()
{
    port->write(&kProbeByte, 1);
}

void STMHIDTester::rewireAfterSuccess()
{
    disconnect(port, &STMHIDPort::readyRead, this, &STMHIDTester::readResponse);
    disconnect(port, &STMHIDPort::timeoutErrorFromPort, this, &STMHIDTester::timeoutErrorFromPort);
    connect(port, &STMHIDPort::readyRead, this, &STMHIDTester::checkResponse);
    connect(port, &STMHIDPort::timeoutErrorFromPort, this, &STMHIDTester::timeoutErrorFromPort);
}

void STMHIDTester::emitTimeoutError()
{
    emit timeoutError(this);
}

void STMHIDTester::emitResponseUnknown()
{
    emit responseUnknown(this);
}

void STMHIDTester::emitResponseSuccess()
{
    emit responseSuccess(this);
}

QString STMHIDTester::portName() const
{
    return QStringLiteral("STM32 HID");
}
