#include "FaultRows.h"

#include "MeterSession.h"
#include "ProtocolMeter.h"

#include <QRegularExpression>
#include <QTest>

namespace FaultRows {

void addColumns()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QString>("outcome");
}

void run(MeterSession &session, ProtocolMeter &meter, const std::function<void(const QJsonArray &)> &checkList)
{
    QFETCH(QByteArray, request);
    QFETCH(int, occurrence);
    QFETCH(int, fault);
    QFETCH(QByteArray, argument);
    QFETCH(QString, outcome);
    meter.addFault(request, occurrence, ProtocolMeter::Fault(fault), argument);
    QVERIFY(session.connect(300));
    const bool completes = outcome.startsWith("complete");
    // A broken CRC that is taken anyway is logged as a warning.
    if (fault == int(ProtocolMeter::Fault::BadCrc) && outcome != "crc")
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("CRC mismatch accepted"));
    session.protocol()->downloadData();
    QVERIFY(session.recorder().waitFor(outcome, 5000));
    QCOMPARE(session.recorder().events, QStringList { outcome });
    if (completes)
        checkList(session.recorder().readings);
    else
        QCOMPARE(session.protocol()->state(), 0);
}

} // namespace FaultRows
