/*
 * Supplies PortProbe with the reads, writes and signals of one QSerialPort. The port's readyRead
 * first leads to judgeProbeReply(); once rewireAfterSuccess() has run, the same signal leads to
 * judgeCheckReply().
 */
#include "meter/SerialPortTester.h"

#include <QDebug>
#include <QSerialPort>

namespace {
constexpr int kProbeTimeoutMs = 1000;
}

int detectMeterType(QByteArray *reply)
{
    // Byte 0 is not examined, but it must be there: a reply of 80 1D 2D gives 2, while 1D 2D alone
    // gives 0.
    if (!reply || reply->size() <= kProbeReplyShortLength)
        return 0;
    const auto b1 = quint8(reply->at(1));
    const auto b2 = quint8(reply->at(2));
    if (b1 == 0x10 && b2 == 0x20)
        return 1;
    if (b1 == 0x1D && b2 == 0x2D)
        return 2;
    if (b1 == 0x1E && b2 == 0x2E)
        return 3;
    return 0;
}

SerialPortTester::SerialPortTester(QSerialPort *port, QObject *parent)
    : PortProbe(kProbeTimeoutMs, parent)
    , port(port)
{
    connect(port, &QSerialPort::readyRead, this, &SerialPortTester::readResponse);
}

SerialPortTester::~SerialPortTester()
{
    // Logged first, because portName() reads the port that is deleted below.
    qDebug() << portName();
    if (port) {
        port->close();
        delete port;
        port = nullptr;
    }
}

void SerialPortTester::start()
{
    startProbe();
}

void SerialPortTester::readResponse()
{
    judgeProbeReply();
}

void SerialPortTester::checkResponse()
{
    judgeCheckReply();
}

QByteArray SerialPortTester::readPortBytes()
{
    return port->readAll();
}

void SerialPortTester::writeProbeByte()
{
    port->write(&kProbeByte, 1);
}

void SerialPortTester::rewireAfterSuccess()
{
    // Without this disconnect both slots would run for the same incoming bytes.
    disconnect(port, &QSerialPort::readyRead, this, &SerialPortTester::readResponse);
    connect(port, &QSerialPort::readyRead, this, &SerialPortTester::checkResponse);
}

void SerialPortTester::emitTimeoutError()
{
    emit timeoutError(this);
}

void SerialPortTester::emitResponseUnknown()
{
    emit responseUnknown(this);
}

void SerialPortTester::emitResponseSuccess()
{
    emit responseSuccess(this);
}

QString SerialPortTester::portName() const
{
    return port ? port->portName() : QString();
}
