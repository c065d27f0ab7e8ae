#include "ProtocolRecorder.h"

#include <QEventLoop>
#include <QTimer>

ProtocolRecorder::ProtocolRecorder(SerialProtocolAbstract *p)
    : QObject(p)
{
    connect(p, &SerialProtocolAbstract::timeoutError, this,
        [this](Sp::ProtocolCommand c) { record(QString("timeout %1").arg(int(c))); });
    connect(p, &SerialProtocolAbstract::errorOccurred, this,
        [this](Sp::ProtocolCommand c) { record(QString("error %1").arg(int(c))); });
    connect(p, &SerialProtocolAbstract::errorCrc, this, [this] { record("crc"); });
    connect(p, &SerialProtocolAbstract::errorUnresolvedCommand, this,
        [this](Sp::ProtocolCommand c) { record(QString("unresolved %1").arg(int(c))); });
    connect(p, &SerialProtocolAbstract::downloadProgress, this, [this](float f) { lastProgress = f; });
    connect(p, &SerialProtocolAbstract::downloadComplete, this, [this](QJsonArray *list) {
        readings = *list;
        record(QString("complete %1").arg(list->size()));
    });
    connect(p, &SerialProtocolAbstract::needReopenSerialComm, this, [this] { record("reopen"); });
    connect(p, &SerialProtocolAbstract::completeTimeSync, this, [this](QDateTime *meter, QDateTime *sent) {
        meterTime = meter ? *meter : QDateTime();
        sentTime = sent ? *sent : QDateTime();
        record("synced");
    });
    connect(p, &SerialProtocolAbstract::completeReadTime, this, [this](QDateTime *meter) {
        meterTime = *meter;
        record("clock");
    });
    connect(p, &SerialProtocolAbstract::failTimeSync, this, [this] { record("sync failed"); });
    connect(p, &SerialProtocolAbstract::finishReadingQcData, this, [this] { record("qc done"); });
    connect(p, &SerialProtocolAbstract::finishDoCommands, this, [this](bool ok, Sp::ProtocolCommand c) {
        record(QString("commands %1 %2").arg(ok ? "done" : "failed").arg(int(c)));
    });
}

void ProtocolRecorder::record(const QString &event)
{
    events << event;
    emit recorded();
}

namespace {
template <typename Done> bool runUntil(ProtocolRecorder *recorder, Done done, int msecs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(recorder, &ProtocolRecorder::recorded, &loop, [&] {
        if (done())
            loop.quit();
    });
    timer.start(msecs);
    loop.exec();
    return done();
}
} // namespace

bool ProtocolRecorder::waitFor(const QString &event, int msecs)
{
    return runUntil(
        this, [&] { return has(event); }, msecs);
}

bool ProtocolRecorder::waitForAny(int msecs)
{
    return runUntil(
        this, [&] { return !events.isEmpty(); }, msecs);
}
