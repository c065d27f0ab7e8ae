#include "ProtocolRecorder.h"

#include <QTest>

ProtocolRecorder::ProtocolRecorder(SerialProtocolAbstract *p)
    : QObject(p)
{
    connect(p, &SerialProtocolAbstract::timeoutError, this,
            [this](Sp::ProtocolCommand c) { events << QString("timeout %1").arg(int(c)); });
    connect(p, &SerialProtocolAbstract::errorOccurred, this,
            [this](Sp::ProtocolCommand c) { events << QString("error %1").arg(int(c)); });
    connect(p, &SerialProtocolAbstract::errorCrc, this, [this] { events << "crc"; });
    connect(p, &SerialProtocolAbstract::errorUnresolvedCommand, this,
            [this](Sp::ProtocolCommand c) { events << QString("unresolved %1").arg(int(c)); });
    connect(p, &SerialProtocolAbstract::downloadProgress, this, [this](float f) { lastProgress = f; });
    connect(p, &SerialProtocolAbstract::downloadComplete, this, [this](QJsonArray *list) {
        readings = *list;
        events << QString("complete %1").arg(list->size());
    });
    connect(p, &SerialProtocolAbstract::needReopenSerialComm, this, [this] { events << "reopen"; });
    connect(p, &SerialProtocolAbstract::completeTimeSync, this, [this](QDateTime *meter, QDateTime *sent) {
        meterTime = meter ? *meter : QDateTime();
        sentTime = sent ? *sent : QDateTime();
        events << "synced";
    });
    connect(p, &SerialProtocolAbstract::completeReadTime, this, [this](QDateTime *meter) {
        meterTime = *meter;
        events << "clock";
    });
    connect(p, &SerialProtocolAbstract::failTimeSync, this, [this] { events << "sync failed"; });
    connect(p, &SerialProtocolAbstract::finishReadingQcData, this, [this] { events << "qc done"; });
    connect(p, &SerialProtocolAbstract::finishDoCommands, this, [this](bool ok, Sp::ProtocolCommand c) {
        events << QString("commands %1 %2").arg(ok ? "done" : "failed").arg(int(c));
    });
}

bool ProtocolRecorder::waitFor(const QString &event, int msecs)
{
    return QTest::qWaitFor([&] { return has(event); }, msecs);
}
