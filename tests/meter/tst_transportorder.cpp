// The order in which the link tries the transports, with fake HID devices
// and a simulated meter on a pseudo-terminal standing in for the serial port.

#include "fakehid/FakeHid.h"
#include "meter/SerialComm.h"
#include "metersim/MeterSimulator.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

namespace {

// What stands behind a transport in a row.
enum Behaviour { Absent = -1, Unknown = 0, Silent = 9 };

void addMeter(MeterEngine &engine, int behaviour)
{
    if (behaviour == Unknown)
        engine.add(ProbeResponder(0));
    else if (behaviour >= 1 && behaviour <= 3)
        engine.add(ProbeResponder(behaviour));
}

const QByteArray kProbe("\x80", 1);

} // namespace

class TestTransportOrder : public QObject {
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void stmLinkCarriesBytes();
    void stmSilenceAfterSuccess_data();
    void stmSilenceAfterSuccess();
    void refusedHidDeviceIsNamed_data();
    void refusedHidDeviceIsNamed();
};

void TestTransportOrder::order_data()
{
    QTest::addColumn<int>("stm");
    QTest::addColumn<int>("bridge");
    QTest::addColumn<int>("bridgeProductId");
    QTest::addColumn<int>("serial");
    QTest::addColumn<int>("expectedType"); // 0: connectionError
    QTest::addColumn<bool>("serialProbed");

    QTest::newRow("STM32 answers first") << 3 << 2 << 0xEA80 << 1 << 3 << false;
    QTest::newRow("STM32 fails, bridge answers") << int(Unknown) << 2 << 0xEA80 << 1 << 2 << false;
    QTest::newRow("STM32 silent, bridge answers") << int(Silent) << 1 << 0xEA80 << int(Absent) << 1 << false;
    QTest::newRow("STM32 fails, no bridge") << int(Unknown) << int(Absent) << 0xEA80 << 1 << 0 << false;
    QTest::newRow("bridge fails, serial answers") << int(Absent) << int(Unknown) << 0xEA80 << 1 << 1 << true;
    QTest::newRow("bridge fails, no serial port") << int(Absent) << int(Unknown) << 0xEA80 << int(Absent) << 0 << false;
    QTest::newRow("bridge 0x8A32 only") << int(Absent) << 2 << 0x8A32 << int(Absent) << 2 << false;
    QTest::newRow("nothing plugged in") << int(Absent) << int(Absent) << 0xEA80 << int(Absent) << 0 << false;
}

void TestTransportOrder::order()
{
    QFETCH(int, stm);
    QFETCH(int, bridge);
    QFETCH(int, bridgeProductId);
    QFETCH(int, serial);
    QFETCH(int, expectedType);
    QFETCH(bool, serialProbed);

    FakeHid hid;
    MeterEngine stmMeter;
    MeterEngine bridgeMeter;
    FakeHidDevice *stmDevice = nullptr;
    FakeHidDevice *bridgeDevice = nullptr;
    if (stm != Absent) {
        stmDevice = &hid.stmDevice();
        stmDevice->attachMeter(&stmMeter, FakeHidDevice::Framing::StmHid);
        addMeter(stmMeter, stm);
    }
    if (bridge != Absent) {
        bridgeDevice = &hid.bridgeDevice(quint16(bridgeProductId));
        bridgeDevice->attachMeter(&bridgeMeter, FakeHidDevice::Framing::Bridge);
        addMeter(bridgeMeter, bridge);
    }
    // The serial meter is always on the line, listed only when present, so a
    // search of the serial ports would show in what it received.
    MeterSimulator line;
    addMeter(line.engine(), serial);
    ScopedSerialPorts only(serial == Absent ? QStringList() : QStringList { line.portPath() });

    // close() schedules the link's deletion, so it lives on the heap.
    QPointer<SerialComm> link = new SerialComm;
    QSignalSpy ready(link, &SerialComm::portReady);
    QSignalSpy failed(link, &SerialComm::connectionError);
    link->open();
    QTRY_VERIFY_WITH_TIMEOUT(ready.count() + failed.count() > 0, 15000);
    QTest::qWait(100);
    if (expectedType == 0) {
        QCOMPARE(failed.count(), 1);
        QCOMPARE(ready.count(), 0);
    } else {
        QCOMPARE(ready.count(), 1);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(link->protocolType(), expectedType);
    }
    QCOMPARE(line.engine().received(), serialProbed ? kProbe : QByteArray());
    if (serial != Absent && !(serialProbed && expectedType != 0))
        QCOMPARE(line.hostHandles(), 0);

    // A device whose probe failed is closed; one that won stays open.
    if (stmDevice) {
        QCOMPARE(stmDevice->openCount, 1);
        QCOMPARE(stmDevice->isOpen(), expectedType != 0 && expectedType == stm);
        QCOMPARE(stmMeter.received(), kProbe);
    }
    if (bridgeDevice) {
        const bool searched = stm == Absent || stm == Unknown || stm == Silent;
        QCOMPARE(bridgeDevice->openCount, searched ? 1 : 0);
        QCOMPARE(bridgeDevice->isOpen(), searched && expectedType != 0 && expectedType == bridge);
        // Line settings: 9600 baud, no parity, no flow control, 8 data bits, 1 stop bit.
        if (searched)
            QVERIFY(bridgeDevice->featureReports.contains(QByteArray::fromHex("5000002580 00 00 03 00")));
    }

    link->close();
    for (FakeHidDevice *device : hid.devices())
        QVERIFY(!device->isOpen());
    QCOMPARE(line.hostHandles(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(link.isNull());
}

void TestTransportOrder::stmLinkCarriesBytes()
{
    FakeHid hid;
    MeterEngine meter;
    meter.add(ProbeResponder(3));
    // A request longer than one report, and a reply longer than one report.
    const QByteArray request = QByteArray(70, 'q');
    const QByteArray answer = QByteArray(100, 'a') + QByteArray(30, 'b');
    meter.add(ScriptResponder().add(request, splitReply(answer, 40, 0, 40)));
    FakeHidDevice &device = hid.stmDevice();
    device.attachMeter(&meter, FakeHidDevice::Framing::StmHid);
    ScopedSerialPorts only({});

    SerialComm link;
    QSignalSpy ready(&link, &SerialComm::portReady);
    link.open();
    QVERIFY(ready.wait(10000));
    QCOMPARE(link.protocolType(), 3);

    QSignalSpy readable(&link, &SerialComm::readyRead);
    QCOMPARE(link.writeData(request), qlonglong(128));
    QCOMPARE(meter.received(), kProbe + request);
    QByteArray got;
    while (got.size() < answer.size() && readable.wait(10000))
        got += link.readAll();
    // Every byte once, though the answer came over several polls.
    QCOMPARE(got, answer);
    QVERIFY(readable.count() >= 2);
}

void TestTransportOrder::stmSilenceAfterSuccess_data()
{
    QTest::addColumn<bool>("deleteOnFirst");
    QTest::newRow("receiver keeps the link") << false;
    QTest::newRow("receiver deletes the link") << true;
}

void TestTransportOrder::stmSilenceAfterSuccess()
{
    QFETCH(bool, deleteOnFirst);
    FakeHid hid;
    MeterEngine meter;
    meter.add(ProbeResponder(2));
    FakeHidDevice &device = hid.stmDevice();
    device.attachMeter(&meter, FakeHidDevice::Framing::StmHid);
    ScopedSerialPorts only({});

    QPointer<SerialComm> link = new SerialComm;
    QSignalSpy ready(link, &SerialComm::portReady);
    QList<bool> reports;
    connect(link, &SerialComm::maintainConnection, this, [&](bool connected) {
        reports << connected;
        if (deleteOnFirst)
            delete link.data();
    });
    link->open();
    QVERIFY(ready.wait(10000));
    // The meter says nothing more: after about 4 s the port gives up.
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), 15000);
    QTest::qWait(100);
    const QList<bool> expected = deleteOnFirst ? QList<bool> { false } : QList<bool> { false, false };
    QCOMPARE(reports, expected);
    QVERIFY(!device.isOpen());
    if (link) {
        QVERIFY(!link->isConnected());
        delete link.data();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_GUILESS_MAIN(TestTransportOrder)

void TestTransportOrder::refusedHidDeviceIsNamed_data()
{
    QTest::addColumn<QString>("refused"); // "stm" or "bridge"
    QTest::addColumn<int>("openError");
    QTest::addColumn<int>("mode"); // of the device file
    QTest::addColumn<int>("answering"); // 0 none, 1 the bridge, 2 a serial port
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("groupNamed"); // the device file's group, joining which helps

    QTest::newRow("STM32 refused, group may open it") << "stm" << EACCES << 0660 << 0 << true << true;
    QTest::newRow("STM32 refused by EPERM") << "stm" << EPERM << 0660 << 0 << true << true;
    QTest::newRow("STM32 refused, root's alone") << "stm" << EACCES << 0600 << 0 << true << false;
    QTest::newRow("STM32 refused, bridge answers") << "stm" << EACCES << 0660 << 1 << true << true;
    QTest::newRow("STM32 refused, serial answers") << "stm" << EACCES << 0660 << 2 << true << true;
    QTest::newRow("STM32 busy") << "stm" << EBUSY << 0660 << 0 << false << false;
    QTest::newRow("bridge refused, group may open it") << "bridge" << EACCES << 0660 << 0 << true << true;
    QTest::newRow("bridge refused, serial answers") << "bridge" << EACCES << 0660 << 2 << true << true;
    QTest::newRow("bridge gone") << "bridge" << ENODEV << 0660 << 0 << false << false;
}

// A HID meter whose hidraw device this account may not open: the search goes
// on as before, and the link names the device for the connectionError() that
// follows when nothing answers.
void TestTransportOrder::refusedHidDeviceIsNamed()
{
    QFETCH(QString, refused);
    QFETCH(int, openError);
    QFETCH(int, mode);
    QFETCH(int, answering);
    QFETCH(bool, named);
    QFETCH(bool, groupNamed);
    // The device file the fake lists, with the owner and mode a udev rule gives.
    QTemporaryDir folder;
    const QString node = folder.filePath("hidraw3");
    QString fileGroup;
    if (!makeDeviceFile(node, mode, &fileGroup))
        QSKIP(kNoDeviceFileGroup);

    FakeHid hid;
    FakeHidDevice &device = refused == "stm" ? hid.stmDevice() : hid.bridgeDevice();
    device.path = QFile::encodeName(node).toStdString();
    device.openError = openError;
    MeterEngine bridgeMeter;
    if (answering == 1) {
        hid.bridgeDevice().attachMeter(&bridgeMeter, FakeHidDevice::Framing::Bridge);
        bridgeMeter.add(ProbeResponder(2));
    }
    MeterSimulator line;
    if (answering == 2)
        line.engine().add(ProbeResponder(1));
    ScopedSerialPorts only(answering == 2 ? QStringList { line.portPath() } : QStringList());

    QPointer<SerialComm> link = new SerialComm;
    QSignalSpy ready(link, &SerialComm::portReady);
    QSignalSpy failed(link, &SerialComm::connectionError);
    link->open();
    QTRY_VERIFY_WITH_TIMEOUT(ready.count() + failed.count() > 0, 15000);
    QCOMPARE(device.openCount, 0);
    QCOMPARE(ready.count(), answering ? 1 : 0);
    QCOMPARE(failed.count(), answering ? 0 : 1);
    if (answering)
        QCOMPARE(link->protocolType(), answering == 1 ? 2 : 1);
    const RefusedDevice noted = link->refusedDevice();
    QCOMPARE(noted.path, named ? node : QString());
    QCOMPARE(noted.group, groupNamed ? fileGroup : QString());
    link->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

#include "tst_transportorder.moc"
