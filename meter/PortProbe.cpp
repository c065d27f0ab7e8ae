#include "meter/PortProbe.h"

#include "meter/SerialPortTester.h"

#include <QDebug>
#include <QTimerEvent>

PortProbe::PortProbe(int probeTimeoutMs, QObject *parent)
    : QObject(parent)
    , protocolType(0)
    , timeoutTimerID(0)
    , checking(false)
    , probeTimeoutMs(probeTimeoutMs)
{
    // The probe time-out runs from construction; start() follows at once.
    timeoutTimerID = startTimer(probeTimeoutMs, Qt::CoarseTimer);
}

void PortProbe::check()
{
    checking = true;
    // A check judges only the answer to its own probe byte.
    responseBuffer.clear();
    writeProbeByte();
    if (timeoutTimerID != 0) {
        qDebug() << "timeoutTimerID = " << timeoutTimerID;
        killTimer(timeoutTimerID);
    }
    timeoutTimerID = startTimer(probeTimeoutMs, Qt::CoarseTimer);
}

void PortProbe::startProbe()
{
    checking = false;
    writeProbeByte();
}

void PortProbe::judgeProbeReply()
{
    qDebug();
    if (!collectReply())
        return;
    if (protocolType != 0) {
        // Our own connection comes first, ahead of the link's forwarding one.
        rewireAfterSuccess();
        emitResponseSuccess();
    } else {
        emitResponseUnknown();
    }
}

void PortProbe::judgeCheckReply()
{
    qDebug();
    // Outside a check the bytes stay at the port for the meter protocol.
    if (!checking || !collectReply())
        return;
    if (protocolType != 0)
        emitResponseSuccess();
    else
        emitResponseUnknown();
}

bool PortProbe::isChecking() const
{
    return checking;
}

void PortProbe::endCheck()
{
    checking = false;
}

void PortProbe::stopProbeTimer()
{
    if (timeoutTimerID != 0) {
        qDebug() << "timeoutTimerID = " << timeoutTimerID;
        killTimer(timeoutTimerID);
        timeoutTimerID = 0;
    }
}

bool PortProbe::collectReply()
{
    responseBuffer.append(readPortBytes());
    qDebug() << responseBuffer.toHex(' ');
    if (responseBuffer.size() <= kProbeReplyShortLength)
        return false;
    stopProbeTimer();
    protocolType = detectMeterType(&responseBuffer);
    return true;
}

void PortProbe::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timeoutTimerID) {
        QObject::timerEvent(event);
        return;
    }
    qDebug() << portName();
    stopProbeTimer();
    emitTimeoutError();
}
