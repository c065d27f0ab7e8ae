// The STM32 HID port against a fake device: report layout both ways, one
// readyRead per poll, each byte delivered once, and the silence limit.
// Polls are driven by hand, so no case waits for the 15 ms timer.

#include "fakehid/FakeHid.h"
#include "meter/STMHIDPort.h"
#include "platform/HidApi.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds one report as the device would send it: number, length byte, payload from offset 2, then
// zeros up to size. The length byte is taken as given and not checked against the payload, so a
// case can announce 200 bytes and carry 62. A smaller size stands for a short read: size 12 leaves
// room for 10 payload bytes and cuts the rest.
QByteArray inputReport(unsigned char id, unsigned char length, const QByteArray &payload, int size = 64)
{
    QByteArray report(size, '\0');
    report[0] = char(id);
    if (size > 1)
        report[1] = char(length);
    report.replace(2, qMin(payload.size(), size - 2), payload.left(size - 2));
    return report;
}

// Fills an expected output report with zeros to 64 bytes, so a 3-byte head gets 61 of them. The
// head must not be longer than 64 bytes.
QByteArray padded(const QByteArray &head)
{
    return head + QByteArray(64 - head.size(), '\0');
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so no unread
// report, count or open handle passes from one row to the next.
class TestStmHidPort : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outputReports_data();
    void outputReports();
    void inputReports_data();
    void inputReports();
    void readAllTakesEachByteOnce();
    void noPollWhileReceiversRun();
    void writeDropsAnUnreadReply();
    void silenceLimit();
    void silenceCountBelongsToEachPort();
    void closedPortSendsNothing();

private:
    // Not a slot, so Qt Test does not run it as a case.
    STMHIDPort *openPort();

    std::unique_ptr<FakeHid> hid;
    // Borrowed from hid and set again by init(); it must not be used once cleanup() has reset hid.
    FakeHidDevice *device = nullptr;
    // Declared after hid, so the ports are also destroyed before it when the test object goes.
    std::vector<std::unique_ptr<STMHIDPort>> ports;
};

void TestStmHidPort::init()
{
    hid = std::make_unique<FakeHid>();
    device = &hid->stmDevice();
}

void TestStmHidPort::cleanup()
{
    // The ports hold handles opened through the fake, so they have to go before it does.
    ports.clear();
    hid.reset();
}

// Opens a port on the fake device and keeps ownership in ports. The returned pointer stays valid
// until cleanup(), even when a later call makes the vector grow, because only the owning pointers
// move and not the ports themselves.
STMHIDPort *TestStmHidPort::openPort()
{
    ports.push_back(std::make_unique<STMHIDPort>(hidApi().open(0x0483, 0xA18B, nullptr)));
    return ports.back().get();
}

// An output report is number 1, a length byte and up to 62 payload bytes. The expected result
// counts whole reports, padding included: 64 payload bytes split into 62 and 2, which makes two
// reports and a result of 128.
void TestStmHidPort::outputReports_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QList<QByteArray>>("reports");
    QTest::addColumn<qint64>("result");

    QTest::newRow("probe byte") << QByteArray("\x80", 1) << QList<QByteArray> { padded(QByteArray::fromHex("010180")) }
                                << qint64(64);
    const QByteArray full(62, 'x');
    QTest::newRow("62 bytes fill one report")
        << full << QList<QByteArray> { QByteArray::fromHex("013e") + full } << qint64(64);
    const QByteArray longer = QByteArray(62, 'a') + QByteArray("bc");
    QTest::newRow("64 bytes take two reports") << longer
                                               << QList<QByteArray> { QByteArray::fromHex("013e") + QByteArray(62, 'a'),
                                                      padded(QByteArray::fromHex("0102") + "bc") }
                                               << qint64(128);
    // Writing nothing still sends one report, with length 0.
    QTest::newRow("empty write") << QByteArray() << QList<QByteArray> { padded(QByteArray::fromHex("0100")) }
                                 << qint64(64);
}

void TestStmHidPort::outputReports()
{
    QFETCH(QByteArray, payload);
    QFETCH(QList<QByteArray>, reports);
    QFETCH(qint64, result);
    STMHIDPort *port = openPort();
    QCOMPARE(port->write(payload), result);
    QCOMPARE(device->writtenReports, reports);
    // Without this the second comparison would also see the first write's reports. The payload is
    // sent again to hold both write() overloads to the same result.
    device->writtenReports.clear();
    QCOMPARE(port->write(payload.constData(), payload.size()), result);
    QCOMPARE(device->writtenReports, reports);
}

// Payload is taken from reports numbered 2, and the length byte decides how much of it counts: the
// "zz" behind a length of 0 is dropped.
void TestStmHidPort::inputReports_data()
{
    QTest::addColumn<QList<QByteArray>>("reports");
    QTest::addColumn<QByteArray>("payload");

    QTest::newRow("three reports, one poll") << QList<QByteArray> { inputReport(2, 3, "abc"), inputReport(2, 2, "de"),
        inputReport(2, 1, "f") } << QByteArray("abcdef");
    QTest::newRow("foreign report numbers are skipped")
        << QList<QByteArray> { inputReport(1, 3, "xyz"), inputReport(2, 2, "ok"), inputReport(3, 2, "no") }
        << QByteArray("ok");
    QTest::newRow("empty reports are skipped")
        << QList<QByteArray> { inputReport(2, 0, "zz"), inputReport(2, 1, "y") } << QByteArray("y");
    QTest::newRow("length over 62 is cut to 62")
        << QList<QByteArray> { inputReport(2, 200, QByteArray(62, 'm')) } << QByteArray(62, 'm');
    // The length byte says 40 but the report is 12 bytes long, so 12 - 2 = 10 bytes are delivered.
    QTest::newRow("length over what was read is cut")
        << QList<QByteArray> { inputReport(2, 40, "0123456789", 12) } << QByteArray("0123456789");
}

void TestStmHidPort::inputReports()
{
    QFETCH(QList<QByteArray>, reports);
    QFETCH(QByteArray, payload);
    STMHIDPort *port = openPort();
    QSignalSpy readable(port, &STMHIDPort::readyRead);
    // All the reports wait before the poll, so a single checkReceived() has to drain them and
    // still emit just one readyRead.
    device->inputReports = reports;
    port->checkReceived();
    QCOMPARE(readable.count(), 1);
    QCOMPARE(port->readAll(), payload);
    // Non-blocking while the poll reads, blocking again after it.
    QCOMPARE(device->nonblockingCalls, (QList<int> { 1, 0 }));
}

void TestStmHidPort::readAllTakesEachByteOnce()
{
    STMHIDPort *port = openPort();
    QSignalSpy readable(port, &STMHIDPort::readyRead);

    device->inputReports = { inputReport(2, 2, "12") };
    port->checkReceived();
    QCOMPARE(port->readAll(), QByteArray("12"));
    device->inputReports = { inputReport(2, 2, "34") };
    port->checkReceived();
    QCOMPARE(port->readAll(), QByteArray("34"));
    QCOMPARE(port->readAll(), QByteArray());

    // Two polls with nobody reading in between: nothing is lost.
    device->inputReports = { inputReport(2, 1, "5") };
    port->checkReceived();
    device->inputReports = { inputReport(2, 1, "6") };
    port->checkReceived();
    QCOMPARE(port->readAll(), QByteArray("56"));
    // Four polls brought data: "12", "34", "5" and "6".
    QCOMPARE(readable.count(), 4);

    // A poll without a report emits nothing.
    port->checkReceived();
    QCOMPARE(readable.count(), 4);
}

void TestStmHidPort::noPollWhileReceiversRun()
{
    // A receiver that waits in a nested loop (a dialog, a wait) must not see
    // a second poll, and so a second readyRead, inside its own.
    STMHIDPort *port = openPort();
    int depth = 0;
    int deepest = 0;
    int calls = 0;
    connect(port, &STMHIDPort::readyRead, port, [&] {
        ++calls;
        deepest = qMax(deepest, ++depth);
        // Leaves a report waiting, so the nested poll below would emit readyRead again if it were
        // allowed to read.
        device->inputReports = { inputReport(2, 1, "7") };
        port->checkReceived();
        --depth;
    });
    device->inputReports = { inputReport(2, 1, "6") };
    port->checkReceived();
    QCOMPARE(calls, 1);
    QCOMPARE(deepest, 1);
    // Once the receivers are done, polls run again.
    port->checkReceived();
    // This poll delivers the "7" queued during the first signal. The receiver then queues another
    // "7", which stays unread in the device, hence "67" below and not "677".
    QCOMPARE(calls, 2);
    QCOMPARE(port->readAll(), QByteArray("67"));
}

void TestStmHidPort::writeDropsAnUnreadReply()
{
    STMHIDPort *port = openPort();
    device->inputReports = { inputReport(2, 3, "old") };
    port->checkReceived();
    // The write discards "old", so a reply nobody read cannot be mistaken for the answer to this
    // request.
    port->write(QByteArray("req"));
    QCOMPARE(port->readAll(), QByteArray());
    // A later reply is kept until read, even across a further write.
    device->inputReports = { inputReport(2, 3, "new") };
    port->checkReceived();
    QCOMPARE(port->readAll(), QByteArray("new"));
    port->write(QByteArray("req"));
    device->inputReports = { inputReport(2, 1, "!") };
    port->checkReceived();
    QCOMPARE(port->readAll(), QByteArray("!"));
}

// The limit counts polls in a row that find nothing. The poll with the report counts as 1 and the
// next 265 bring it to 266, still within the limit; one more makes 267 and closes the port. At 15
// ms a poll that is about 4 s.
void TestStmHidPort::silenceLimit()
{
    STMHIDPort *port = openPort();
    QSignalSpy silence(port, &STMHIDPort::timeoutErrorFromPort);
    // These 200 would push the total past the limit during the 265 polls below if the report did
    // not restart the count.
    for (int i = 0; i < 200; ++i)
        port->checkReceived();
    // Any report, even one without payload, starts the count again; that
    // poll's closing read already finds nothing, so it counts as the first.
    device->inputReports = { inputReport(7, 0, QByteArray()) };
    port->checkReceived();
    for (int i = 0; i < 265; ++i)
        port->checkReceived();
    QCOMPARE(silence.count(), 0);
    QVERIFY(device->isOpen());
    port->checkReceived();
    QCOMPARE(silence.count(), 1);
    QVERIFY(!device->isOpen());
    // Closed: it polls no more and reports once only.
    const int reads = device->readCount;
    // More polls than the limit, so a count still running after the close would report a second
    // time.
    for (int i = 0; i < 300; ++i)
        port->checkReceived();
    QCOMPARE(silence.count(), 1);
    QCOMPARE(device->readCount, reads);
}

// The first port uses up its limit and stays alive in ports while the second opens the same
// device. With a shared count, the second port's first empty poll would already report silence.
void TestStmHidPort::silenceCountBelongsToEachPort()
{
    STMHIDPort *first = openPort();
    for (int i = 0; i < STMHIDPort::kSilentPollLimit; ++i)
        first->checkReceived();
    QVERIFY(!device->isOpen());

    // A second download in the same session starts with a fresh count.
    STMHIDPort *second = openPort();
    QSignalSpy silence(second, &STMHIDPort::timeoutErrorFromPort);
    QSignalSpy readable(second, &STMHIDPort::readyRead);
    second->checkReceived();
    QCOMPARE(silence.count(), 0);
    device->inputReports = { inputReport(2, 2, "hi") };
    second->checkReceived();
    QCOMPARE(readable.count(), 1);
    QCOMPARE(second->readAll(), QByteArray("hi"));
}

// The second close() must not reach the device again, and a write after it returns -1 instead of a
// byte count.
void TestStmHidPort::closedPortSendsNothing()
{
    STMHIDPort *port = openPort();
    port->close();
    port->close();
    QCOMPARE(device->closeCount, 1);
    QCOMPARE(port->write(QByteArray("x")), qint64(-1));
    QVERIFY(device->writtenReports.isEmpty());
}

// Runs the cases under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStmHidPort)
#include "tst_stmhidport.moc"
