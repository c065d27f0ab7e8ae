// The probe on each of the three transports: a table of meter answers and
// the outcome each must give. The serial probe runs over a pseudo-terminal,
// the HID probes over a fake HID device with the same simulated meter behind.

#include "ProbeTimeouts.h"
#include "fakehid/FakeHid.h"
#include "meter/HIDPort.h"
#include "meter/HIDTester.h"
#include "meter/STMHIDPort.h"
#include "meter/STMHIDTester.h"
#include "meter/SerialPortTester.h"
#include "metersim/MeterSimulator.h"
#include "platform/HidApi.h"

#include <QSerialPort>
#include <QtTest>

namespace {

// Records the outcome signals of one probe of any kind.
struct Outcome {
    QStringList signalsSeen;
    int protocolType = -1;
    QElapsedTimer clock;
    qint64 decidedAfterMs = -1;
    ProbeTimeouts timeouts;
    // Probe time-outs that had run out when the decision came.
    int timeoutsBeforeDecision = -1;

    template <typename Tester> void watch(Tester *tester)
    {
        clock.start();
        auto note = [this, tester](const char *what) {
            signalsSeen << QString::fromLatin1(what);
            protocolType = tester->protocolType;
            if (decidedAfterMs < 0) {
                decidedAfterMs = clock.elapsed();
                timeoutsBeforeDecision = timeouts.count();
            }
        };
        QObject::connect(tester, &Tester::timeoutError, [note] { note("timeout"); });
        QObject::connect(tester, &Tester::responseUnknown, [note] { note("unknown"); });
        QObject::connect(tester, &Tester::responseSuccess, [note] { note("success"); });
    }
};

} // namespace

class TestProbe : public QObject {
    Q_OBJECT

private slots:
    void detectMeterType_data();
    void detectMeterType();
    void answers_data();
    void answers();
    void bytesAfterSuccessStayAtThePort();
    void checkJudgesOnlyItsOwnAnswer();
    void stmPortSilenceIsATimeout();
};

void TestProbe::detectMeterType_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("type");
    QTest::newRow("protocol 1") << QByteArray::fromHex("001020") << 1;
    QTest::newRow("protocol 2") << QByteArray::fromHex("ff1d2d") << 2;
    QTest::newRow("protocol 3") << QByteArray::fromHex("001e2e") << 3;
    QTest::newRow("byte 0 is not judged") << QByteArray::fromHex("801e2e") << 3;
    QTest::newRow("extra bytes") << QByteArray::fromHex("001020aabbcc") << 1;
    QTest::newRow("byte 1 off by one place") << QByteArray::fromHex("102030") << 0;
    QTest::newRow("rows do not mix") << QByteArray::fromHex("551d2e") << 0;
    QTest::newRow("unknown") << QByteArray::fromHex("000000") << 0;
    QTest::newRow("two bytes") << QByteArray::fromHex("001e") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
}

void TestProbe::detectMeterType()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, type);
    QCOMPARE(::detectMeterType(&reply), type);
    QCOMPARE(::detectMeterType(nullptr), 0);
}

void TestProbe::answers_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QByteArray>("reply"); // empty: the meter stays silent
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("type");

    struct Row {
        const char *name;
        const char *reply;
        int chunk;
        const char *outcome;
        int type;
    };
    const Row rows[] = {
        { "protocol 1", "001020", 0, "success", 1 },
        { "protocol 2", "001d2d", 0, "success", 2 },
        { "protocol 3", "001e2e", 0, "success", 3 },
        { "unknown", "102030", 0, "unknown", 0 },
        { "extra bytes", "001e2e0102030405", 0, "success", 3 },
        { "one byte at a time", "001d2d", 1, "success", 2 },
        { "short", "001e", 0, "timeout", 0 },
        { "none", "", 0, "timeout", 0 },
    };
    for (const char *transport : { "serial", "bridge", "stm" }) {
        for (const Row &row : rows) {
            // The HID probes wait long; one silent row each is enough there.
            if (QByteArray(transport) != "serial" && QByteArray(row.name) == "short")
                continue;
            QTest::addRow("%s: %s", transport, row.name)
                << QString::fromLatin1(transport) << QByteArray::fromHex(row.reply) << row.chunk
                << QString::fromLatin1(row.outcome) << row.type;
        }
    }
}

void TestProbe::answers()
{
    QFETCH(QString, transport);
    QFETCH(QByteArray, reply);
    QFETCH(int, chunkSize);
    QFETCH(QString, outcome);
    QFETCH(int, type);

    // Pieces come 60 ms apart: several HID polls, several serial reads.
    ProbeResponder probe(0);
    probe.setReply(reply).setTiming(chunkSize, 20, 60).setAnswerCount(reply.isEmpty() ? 0 : -1);

    Outcome seen;
    FakeHid hid;
    std::unique_ptr<MeterSimulator> line;
    std::unique_ptr<QObject> tester;
    MeterEngine engine;
    engine.add(probe);
    int timeoutMs = 1000;

    if (transport == "serial") {
        line = std::make_unique<MeterSimulator>();
        line->engine().add(probe);
        auto *port = new QSerialPort;
        port->setPortName(line->portPath());
        QVERIFY(port->open(QIODevice::ReadWrite));
        auto *t = new SerialPortTester(port);
        seen.watch(t);
        tester.reset(t);
        t->start();
    } else if (transport == "bridge") {
        hid.bridgeDevice().attachMeter(&engine, FakeHidDevice::Framing::Bridge);
        HID_UART_DEVICE device = nullptr;
        QCOMPARE(HidUart_Open(&device, 0, 0x10C4, 0xEA80), HidUartSuccess);
        HidUart_SetTimeouts(device, 0, 100);
        auto *t = new HIDTester(new HIDPort(device));
        seen.watch(t);
        tester.reset(t);
        t->start();
    } else {
        hid.stmDevice().attachMeter(&engine, FakeHidDevice::Framing::StmHid);
        auto *t = new STMHIDTester(new STMHIDPort(hidApi().open(0x0483, 0xA18B, nullptr)));
        seen.watch(t);
        tester.reset(t);
        t->start();
        timeoutMs = 2000;
    }

    // A loaded machine delays the decision; the wait ends as soon as it came.
    QTRY_VERIFY_WITH_TIMEOUT(!seen.signalsSeen.isEmpty(), timeoutMs + 10000);
    QTest::qWait(100);
    QCOMPARE(seen.signalsSeen, QStringList { outcome });
    QCOMPARE(seen.protocolType, outcome == "timeout" ? 0 : type);
    // The probe timer is a coarse one: it may fire up to 5 % early, so a
    // time-out comes after 90 % at the least; load only delays it, so no
    // upper bound holds. An answer is judged when it is complete, before the
    // time-out ran out, however long a busy machine made that take: a tester
    // that waited for its timer to judge would have seen it run out.
    if (outcome == "timeout")
        QVERIFY2(seen.decidedAfterMs >= timeoutMs * 9 / 10, qPrintable(QString::number(seen.decidedAfterMs)));
    else
        QCOMPARE(seen.timeoutsBeforeDecision, 0);
    const QByteArray probeByte("\x80", 1);
    const QByteArray sentToMeter = line ? line->engine().received() : engine.received();
    QCOMPARE(sentToMeter, probeByte);
}

void TestProbe::bytesAfterSuccessStayAtThePort()
{
    MeterSimulator line;
    line.engine().add(ProbeResponder(3));
    line.engine().add(ScriptResponder().add("A", { { "meter data", 0 } }));
    auto *port = new QSerialPort;
    port->setPortName(line.portPath());
    QVERIFY(port->open(QIODevice::ReadWrite));
    SerialPortTester tester(port);
    QSignalSpy success(&tester, &SerialPortTester::responseSuccess);
    tester.start();
    QVERIFY(success.wait(2000));

    port->write("A");
    QTRY_COMPARE_WITH_TIMEOUT(port->bytesAvailable(), qint64(10), 2000);
    QCOMPARE(port->readAll(), QByteArray("meter data"));
    QCOMPARE(success.count(), 1);
}

void TestProbe::checkJudgesOnlyItsOwnAnswer()
{
    MeterSimulator line;
    // The first probe is answered as protocol 3, the second as nothing known.
    int probes = 0;
    line.engine().add(FunctionResponder([&probes](const QByteArray &input, MeterReply &reply) {
        if (quint8(input.at(0)) != 0x80)
            return MeterResponder::NotMine;
        reply.append({ QByteArray::fromHex(++probes == 1 ? "001e2e" : "000000"), 0 });
        return 1;
    }));
    auto *port = new QSerialPort;
    port->setPortName(line.portPath());
    QVERIFY(port->open(QIODevice::ReadWrite));
    SerialPortTester tester(port);
    QSignalSpy success(&tester, &SerialPortTester::responseSuccess);
    QSignalSpy unknown(&tester, &SerialPortTester::responseUnknown);
    tester.start();
    QVERIFY(success.wait(2000));

    tester.check();
    QVERIFY(tester.isChecking());
    QVERIFY(unknown.wait(2000));
    QCOMPARE(tester.protocolType, 0);
    tester.endCheck();
    QVERIFY(!tester.isChecking());
}

void TestProbe::stmPortSilenceIsATimeout()
{
    FakeHid hid;
    hid.stmDevice();
    auto *port = new STMHIDPort(hidApi().open(0x0483, 0xA18B, nullptr));
    STMHIDTester tester(port);
    QSignalSpy timeouts(&tester, &STMHIDTester::timeoutError);
    QMetaObject::invokeMethod(port, "timeoutErrorFromPort");
    // At once, without waiting for the probe timer.
    QCOMPARE(timeouts.count(), 1);
}

QTEST_GUILESS_MAIN(TestProbe)
#include "tst_probe.moc"
