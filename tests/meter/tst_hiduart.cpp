// Our HID-to-UART calls and the port over them, checked byte for byte
// against a fake bridge.

#include "fakehid/FakeHid.h"
#include "meter/HIDPort.h"
#include "platform/hiduart/HidUart.h"

#include <QSignalSpy>
#include <QtTest>
#include <cerrno>

namespace {
constexpr uint16_t kVid = 0x10C4;
constexpr uint16_t kPid = 0xEA80;

QByteArray bridgeReport(const QByteArray &data)
{
    return char(data.size()) + data;
}
} // namespace

class TestHidUart : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void countsDevicesByProduct();
    void strings_data();
    void strings();
    void openEnablesAndPurgesTheUart();
    void openFailures();
    void partNumber();
    void uartConfig_data();
    void uartConfig();
    void writeSplitsIntoReports_data();
    void writeSplitsIntoReports();
    void readGathersReports();
    void readKeepsWhatDidNotFit();
    void readTrustsNoLengthByte();
    void callsWithoutDevice();

    void portDeliversEachReadOnce();
    void portWriteAndClose();

private:
    HID_UART_DEVICE openBridge(uint32_t index = 0);

    std::unique_ptr<FakeHid> hid;
    QList<HID_UART_DEVICE> opened;
};

void TestHidUart::init()
{
    hid = std::make_unique<FakeHid>();
    hid->bridgeDevice(kPid).serialNumber = QStringLiteral("SN-A");
    hid->bridgeDevice(0x8A32).serialNumber = QStringLiteral("SN-B");
    hid->bridgeDevice(kPid).serialNumber = QStringLiteral("SN-C");
}

void TestHidUart::cleanup()
{
    for (HID_UART_DEVICE d : qAsConst(opened))
        HidUart_Close(d);
    opened.clear();
    hid.reset();
}

HID_UART_DEVICE TestHidUart::openBridge(uint32_t index)
{
    HID_UART_DEVICE device = nullptr;
    if (HidUart_Open(&device, index, kVid, kPid) == HidUartSuccess)
        opened << device;
    return device;
}

void TestHidUart::countsDevicesByProduct()
{
    uint32_t count = 99;
    QCOMPARE(HidUart_GetNumDevices(&count, kVid, kPid), HidUartSuccess);
    QCOMPARE(count, 2u);
    QCOMPARE(HidUart_GetNumDevices(&count, kVid, 0x8A32), HidUartSuccess);
    QCOMPARE(count, 1u);
    QCOMPARE(HidUart_GetNumDevices(&count, 0x1234, kPid), HidUartSuccess);
    QCOMPARE(count, 0u);
}

void TestHidUart::strings_data()
{
    QTest::addColumn<uint32_t>("index");
    QTest::addColumn<uint32_t>("option");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("serial of the first") << 0u << uint32_t(HidUartSerialString) << int(HidUartSuccess)
                                         << QByteArray("SN-A");
    QTest::newRow("serial of the second")
        << 1u << uint32_t(HidUartSerialString) << int(HidUartSuccess) << QByteArray("SN-C");
    QTest::newRow("vendor id") << 0u << uint32_t(HidUartVidString) << int(HidUartSuccess) << QByteArray("10C4");
    QTest::newRow("product id") << 0u << uint32_t(HidUartPidString) << int(HidUartSuccess) << QByteArray("EA80");
    QTest::newRow("manufacturer") << 0u << uint32_t(HidUartManufacturerString) << int(HidUartSuccess)
                                  << QByteArray("Fake maker");
    QTest::newRow("no such index") << 2u << uint32_t(HidUartSerialString) << int(HidUartDeviceNotFound) << QByteArray();
    QTest::newRow("no such option") << 0u << 9u << int(HidUartInvalidParameter) << QByteArray();
}

void TestHidUart::strings()
{
    QFETCH(uint32_t, index);
    QFETCH(uint32_t, option);
    QFETCH(int, status);
    QFETCH(QByteArray, text);
    char buffer[HidUartStringLength] = {};
    QCOMPARE(HidUart_GetString(index, kVid, kPid, buffer, option), status);
    QCOMPARE(QByteArray(buffer), text);
}

void TestHidUart::openEnablesAndPurgesTheUart()
{
    HID_UART_DEVICE device = openBridge(1);
    QVERIFY(device);
    const QList<FakeHidDevice *> devices = hid->devices();
    // Index 1 among the 0xEA80 bridges is the third device added.
    QCOMPARE(devices.at(2)->openCount, 1);
    QCOMPARE(devices.at(0)->openCount, 0);
    const QList<QByteArray> expected { QByteArray::fromHex("4101"), QByteArray::fromHex("4303") };
    QCOMPARE(devices.at(2)->featureReports, expected);
}

void TestHidUart::openFailures()
{
    HID_UART_DEVICE device = reinterpret_cast<HID_UART_DEVICE>(0x1);
    QCOMPARE(HidUart_Open(&device, 5, kVid, kPid), HidUartDeviceNotFound);
    QVERIFY(!device);
    hid->devices().at(0)->failOpen = true;
    QVERIFY(HidUart_Open(&device, 0, kVid, kPid) != HidUartSuccess);
    QVERIFY(!device);
    // A device this account may not open is told from one that fails.
    hid->devices().at(0)->failOpen = false;
    hid->devices().at(0)->openError = EACCES;
    QCOMPARE(HidUart_Open(&device, 0, kVid, kPid), HidUartDeviceAccessError);
    QVERIFY(!device);
    hid->devices().at(0)->openError = EIO;
    QCOMPARE(HidUart_Open(&device, 0, kVid, kPid), HidUartDeviceIoFailed);
    QVERIFY(!device);
    QCOMPARE(HidUart_Open(nullptr, 0, kVid, kPid), HidUartInvalidParameter);
}

void TestHidUart::partNumber()
{
    hid->devices().at(0)->featureAnswers[0x46] = QByteArray::fromHex("460a01");
    HID_UART_DEVICE device = openBridge();
    uint8_t part = 0;
    uint8_t version = 0;
    QCOMPARE(HidUart_GetPartNumber(device, &part, &version), HidUartSuccess);
    QCOMPARE(part, uint8_t(0x0A));
    QCOMPARE(version, uint8_t(0x01));
    hid->devices().at(0)->featureAnswers.clear();
    QVERIFY(HidUart_GetPartNumber(device, &part, &version) != HidUartSuccess);
}

void TestHidUart::uartConfig_data()
{
    QTest::addColumn<uint32_t>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("flow");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("report");
    QTest::newRow("meter line 9600 8N1") << 9600u << int(HidUartEightDataBits) << int(HidUartNoParity)
                                         << int(HidUartShortStopBit) << int(HidUartNoFlowControl) << int(HidUartSuccess)
                                         << QByteArray::fromHex("50 00002580 00 00 03 00");
    QTest::newRow("115200 7E2 with flow control")
        << 115200u << int(HidUartSevenDataBits) << int(HidUartEvenParity) << int(HidUartLongStopBit)
        << int(HidUartRtsCtsFlowControl) << int(HidUartSuccess) << QByteArray::fromHex("50 0001c200 02 01 02 01");
    QTest::newRow("baud rate out of range")
        << 100u << int(HidUartEightDataBits) << 0 << 0 << 0 << int(HidUartInvalidParameter) << QByteArray();
    QTest::newRow("unknown parity") << 9600u << int(HidUartEightDataBits) << 7 << 0 << 0 << int(HidUartInvalidParameter)
                                    << QByteArray();
}

void TestHidUart::uartConfig()
{
    QFETCH(uint32_t, baud);
    QFETCH(int, dataBits);
    QFETCH(int, parity);
    QFETCH(int, stopBits);
    QFETCH(int, flow);
    QFETCH(int, status);
    QFETCH(QByteArray, report);
    HID_UART_DEVICE device = openBridge();
    FakeHidDevice *fake = hid->devices().at(0);
    fake->featureReports.clear();
    QCOMPARE(HidUart_SetUartConfig(device, baud, uint8_t(dataBits), uint8_t(parity), uint8_t(stopBits), uint8_t(flow)),
        status);
    const QList<QByteArray> expected = report.isEmpty() ? QList<QByteArray>() : QList<QByteArray> { report };
    QCOMPARE(fake->featureReports, expected);
}

void TestHidUart::writeSplitsIntoReports_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<QByteArray>>("reports");
    QTest::newRow("probe byte") << QByteArray("\x80", 1) << QList<QByteArray> { QByteArray::fromHex("0180") };
    const QByteArray full(63, 'f');
    QTest::newRow("63 bytes, one report") << full << QList<QByteArray> { bridgeReport(full) };
    const QByteArray longer(100, 'L');
    QTest::newRow("100 bytes, two reports")
        << longer << QList<QByteArray> { bridgeReport(longer.left(63)), bridgeReport(longer.mid(63)) };
}

void TestHidUart::writeSplitsIntoReports()
{
    QFETCH(QByteArray, data);
    QFETCH(QList<QByteArray>, reports);
    HID_UART_DEVICE device = openBridge();
    uint32_t written = 0;
    QCOMPARE(
        HidUart_Write(device, reinterpret_cast<const uint8_t *>(data.constData()), uint32_t(data.size()), &written),
        HidUartSuccess);
    QCOMPARE(written, uint32_t(data.size()));
    QCOMPARE(hid->devices().at(0)->writtenReports, reports);
}

void TestHidUart::readGathersReports()
{
    HID_UART_DEVICE device = openBridge();
    HidUart_SetTimeouts(device, 0, 100);
    hid->devices().at(0)->inputReports = { bridgeReport("abc"), bridgeReport("de") };
    uint8_t buffer[100] = {};
    uint32_t count = 0;
    // Fewer bytes than asked for: the time-out status, with the count read.
    QCOMPARE(HidUart_Read(device, buffer, 100, &count), HidUartReadTimedOut);
    QCOMPARE(count, 5u);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer), int(count)), QByteArray("abcde"));
    QCOMPARE(HidUart_Read(device, buffer, 100, &count), HidUartReadTimedOut);
    QCOMPARE(count, 0u);
}

void TestHidUart::readKeepsWhatDidNotFit()
{
    HID_UART_DEVICE device = openBridge();
    HidUart_SetTimeouts(device, 0, 100);
    hid->devices().at(0)->inputReports = { bridgeReport("abcd") };
    uint8_t buffer[4] = {};
    uint32_t count = 0;
    QCOMPARE(HidUart_Read(device, buffer, 3, &count), HidUartSuccess);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer), int(count)), QByteArray("abc"));
    QCOMPARE(HidUart_Read(device, buffer, 3, &count), HidUartReadTimedOut);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer), int(count)), QByteArray("d"));
}

void TestHidUart::readTrustsNoLengthByte()
{
    HID_UART_DEVICE device = openBridge();
    HidUart_SetTimeouts(device, 0, 100);
    // Report number 60, but only 4 data bytes came in.
    hid->devices().at(0)->inputReports = { char(60) + QByteArray("wxyz") };
    uint8_t buffer[100] = {};
    uint32_t count = 0;
    QCOMPARE(HidUart_Read(device, buffer, 100, &count), HidUartReadTimedOut);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buffer), int(count)), QByteArray("wxyz"));
}

void TestHidUart::callsWithoutDevice()
{
    uint8_t byte = 0;
    uint32_t count = 0;
    QCOMPARE(HidUart_Read(nullptr, &byte, 1, &count), HidUartInvalidHandle);
    QCOMPARE(HidUart_Write(nullptr, &byte, 1, &count), HidUartInvalidHandle);
    QCOMPARE(HidUart_SetTimeouts(nullptr, 0, 0), HidUartInvalidHandle);
    QCOMPARE(HidUart_Close(nullptr), HidUartInvalidHandle);
}

void TestHidUart::portDeliversEachReadOnce()
{
    HID_UART_DEVICE device = nullptr;
    QCOMPARE(HidUart_Open(&device, 0, kVid, kPid), HidUartSuccess);
    HidUart_SetTimeouts(device, 0, 100);
    FakeHidDevice *fake = hid->devices().at(0);
    HIDPort port(device);
    QSignalSpy readable(&port, &HIDPort::readyRead);

    port.checkReceived();
    QCOMPARE(readable.count(), 0);
    fake->inputReports = { bridgeReport("one") };
    port.checkReceived();
    QCOMPARE(readable.count(), 1);
    QCOMPARE(port.readAll(), QByteArray("one"));
    // A poll without bytes leaves the buffer as it was.
    port.checkReceived();
    QCOMPARE(readable.count(), 1);
    QCOMPARE(port.readAll(), QByteArray("one"));
    fake->inputReports = { bridgeReport("two") };
    port.checkReceived();
    QCOMPARE(readable.count(), 2);
    QCOMPARE(port.readAll(), QByteArray("two"));
}

void TestHidUart::portWriteAndClose()
{
    HID_UART_DEVICE device = nullptr;
    QCOMPARE(HidUart_Open(&device, 0, kVid, kPid), HidUartSuccess);
    HidUart_SetTimeouts(device, 0, 100);
    FakeHidDevice *fake = hid->devices().at(0);
    HIDPort port(device);

    fake->inputReports = { bridgeReport("reply") };
    port.checkReceived();
    QCOMPARE(port.write(QByteArray("req")), qint64(0));
    // The first write after a read empties the buffer.
    QCOMPARE(port.readAll(), QByteArray());
    QCOMPARE(port.write("\x80", 1), qint64(0));
    const QList<QByteArray> sent { bridgeReport("req"), QByteArray::fromHex("0180") };
    QCOMPARE(fake->writtenReports, sent);

    port.close();
    port.close();
    QCOMPARE(fake->closeCount, 1);
    port.write(QByteArray("late"));
    QCOMPARE(fake->writtenReports, sent);
}

QTEST_GUILESS_MAIN(TestHidUart)
#include "tst_hiduart.moc"
