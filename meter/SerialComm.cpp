#include "meter/SerialComm.h"

#include "meter/HIDPort.h"
#include "meter/HIDTester.h"
#include "meter/STMHIDPort.h"
#include "meter/STMHIDTester.h"
#include "meter/SerialPortSearch.h"
#include "meter/SerialPortTester.h"
#include "platform/HidApi.h"
#include "platform/hiduart/HidUart.h"

#include <QDebug>
#include <QSerialPortInfo>
#include <cerrno>

namespace {

constexpr unsigned short kStmVendorId = 0x0483;
constexpr unsigned short kStmProductId = 0xA18B;
constexpr uint16_t kBridgeVendorId = 0x10C4;
constexpr uint16_t kBridgeProductIdA = 0x8A32;
constexpr uint16_t kBridgeProductIdB = 0xEA80;
constexpr int kHidStringLength = 255;

enum PortKind { SerialKind = 0, HidUartKind = 1, StmHidKind = 2 };

QString hidString(int (*get)(hid_device *, wchar_t *, size_t), hid_device *device)
{
    wchar_t text[kHidStringLength] = {};
    get(device, text, kHidStringLength);
    text[kHidStringLength - 1] = 0;
    return QString::fromWCharArray(text);
}

// An empty text or a zero identifier is logged as a single blank.
QString orBlank(const QString &text)
{
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

QString hexOrBlank(bool has, quint16 id)
{
    return has && id != 0 ? QString::number(id, 16) : QStringLiteral(" ");
}

} // namespace

SerialComm::SerialComm(QObject *parent)
    : QObject(parent)
    , serialTester(nullptr)
    , serialPort(nullptr)
    , m_protocolType(0)
    , baudRate(9600)
    , hidTester(nullptr)
    , hidPort(nullptr)
    , stmTester(nullptr)
    , stmPort(nullptr)
    , portKind(SerialKind)
{
}

SerialComm::~SerialComm()
{
    qDebug() << (serialPort ? serialPort->portName() : QString());
    releaseAll();
}

void SerialComm::open()
{
    qDebug();
    m_refused = RefusedDevice();
    if (checkStmPort())
        return;
    if (checkHidPort())
        return;
    if (checkSerialPort())
        return;
    // connectionError() has been emitted and its receiver may have deleted us.
    qDebug() << "Failed to open port!";
}

int SerialComm::protocolType() const
{
    return m_protocolType;
}

void SerialComm::close()
{
    qDebug();
    releaseAll();
    deleteLater();
}

void SerialComm::releaseAll()
{
    // Ports close now, so a new attempt can open them at once; the probe
    // objects go later, since we may be inside one of their signals.
    auto release = [this](PortProbe *probe) {
        if (!probe)
            return;
        disconnect(probe, nullptr, this, nullptr);
        probe->deleteLater();
    };
    for (SerialPortTester *t : qAsConst(serialTesters)) {
        t->port->close();
        release(t);
    }
    for (HIDTester *t : qAsConst(hidTesters)) {
        t->port->close();
        release(t);
    }
    for (STMHIDTester *t : qAsConst(stmTesters)) {
        t->port->close();
        release(t);
    }
    serialTesters.clear();
    hidTesters.clear();
    stmTesters.clear();

    if (serialPort) {
        disconnect(serialPort, nullptr, this, nullptr);
        serialPort->close();
    }
    if (hidPort) {
        disconnect(hidPort, nullptr, this, nullptr);
        hidPort->close();
    }
    if (stmPort) {
        disconnect(stmPort, nullptr, this, nullptr);
        stmPort->close();
    }
    serialPort = nullptr;
    hidPort = nullptr;
    stmPort = nullptr;
    release(serialTester);
    release(hidTester);
    release(stmTester);
    serialTester = nullptr;
    hidTester = nullptr;
    stmTester = nullptr;
    for (PortProbe *retired : qAsConst(retiredTesters))
        retired->deleteLater();
    retiredTesters.clear();
}

void SerialComm::retire(PortProbe *probe)
{
    // Its port stays in use; it no longer speaks to us nor reads the port.
    disconnect(probe, nullptr, this, nullptr);
    probe->endCheck();
    retiredTesters.append(probe);
}

bool SerialComm::checkStmPort()
{
    qDebug();
    errno = 0;
    hid_device *device = hidApi().open(kStmVendorId, kStmProductId, nullptr);
    if (!device) {
        noteRefusedHid(kStmVendorId, kStmProductId, errno);
        return false;
    }
    qDebug() << "Manufacturer String: " << hidString(hidApi().get_manufacturer_string, device);
    qDebug() << "Product String: " << hidString(hidApi().get_product_string, device);
    qDebug() << "Serial Number String: " << hidString(hidApi().get_serial_number_string, device);

    auto *port = new STMHIDPort(device);
    qDebug() << "STM32L Hid device open success";

    portKind = StmHidKind;
    auto *tester = new STMHIDTester(port);
    stmTesters.append(tester);
    connect(tester, &STMHIDTester::timeoutError, this, qOverload<STMHIDTester *>(&SerialComm::timeoutError));
    connect(tester, &STMHIDTester::responseUnknown, this, qOverload<STMHIDTester *>(&SerialComm::responseUnknown));
    connect(tester, &STMHIDTester::responseSuccess, this, qOverload<STMHIDTester *>(&SerialComm::responseSuccess));
    tester->start();
    return true;
}

bool SerialComm::checkHidPort()
{
    qDebug();
    uint32_t count = 0;
    HidUart_GetNumDevices(&count, kBridgeVendorId, kBridgeProductIdA);
    if (count == 0)
        HidUart_GetNumDevices(&count, kBridgeVendorId, kBridgeProductIdB);
    if (count == 0)
        return false;

    uint16_t productId = 0;
    uint32_t index = 0;
    char serial[HidUartStringLength];
    for (uint32_t i = 0; i < count && productId == 0; ++i) {
        if (HidUart_GetString(i, kBridgeVendorId, kBridgeProductIdB, serial, HidUartSerialString) == HidUartSuccess)
            productId = kBridgeProductIdB;
        else if (HidUart_GetString(i, kBridgeVendorId, kBridgeProductIdA, serial, HidUartSerialString)
            == HidUartSuccess)
            productId = kBridgeProductIdA;
        index = i;
    }
    if (productId == 0)
        return false;

    HID_UART_DEVICE device = nullptr;
    const HidUartStatus opened = HidUart_Open(&device, index, kBridgeVendorId, productId);
    if (opened == HidUartDeviceAccessError
        && HidUart_GetString(index, kBridgeVendorId, productId, serial, HidUartPathString) == HidUartSuccess)
        noteRefused(QString::fromLocal8Bit(serial));
    if (opened != HidUartSuccess)
        return false;
    uint8_t partNumber = 0;
    uint8_t version = 0;
    HidUart_GetPartNumber(device, &partNumber, &version);
    HidUart_SetUartConfig(
        device, uint32_t(baudRate), HidUartEightDataBits, HidUartNoParity, HidUartShortStopBit, HidUartNoFlowControl);
    HidUart_SetTimeouts(device, 0, 100);

    auto *port = new HIDPort(device);
    qDebug() << "Hid device open success";

    portKind = HidUartKind;
    auto *tester = new HIDTester(port);
    hidTesters.append(tester);
    connect(tester, &HIDTester::timeoutError, this, qOverload<HIDTester *>(&SerialComm::timeoutError));
    connect(tester, &HIDTester::responseUnknown, this, qOverload<HIDTester *>(&SerialComm::responseUnknown));
    connect(tester, &HIDTester::responseSuccess, this, qOverload<HIDTester *>(&SerialComm::responseSuccess));
    tester->start();
    return true;
}

bool SerialComm::checkSerialPort()
{
    qDebug();
    const QList<SerialPortCandidate> ports = serialPortCandidates();
    int inPlay = ports.size();
    for (const SerialPortCandidate &candidate : ports) {
        const QSerialPortInfo &info = candidate.info;
        const bool known = !info.isNull();
        qDebug() << orBlank(known ? info.portName() : candidate.location);
        qDebug() << orBlank(info.description());
        qDebug() << orBlank(info.manufacturer());
        qDebug() << orBlank(info.serialNumber());
        qDebug() << orBlank(candidate.location);
        qDebug() << hexOrBlank(info.hasVendorIdentifier(), info.vendorIdentifier());
        qDebug() << hexOrBlank(info.hasProductIdentifier(), info.productIdentifier());

        QSerialPort *port = openSerialPort(candidate);
        if (!port) {
            --inPlay;
            continue;
        }
        portKind = SerialKind;
        qDebug() << port->portName();
        qDebug("baudrate: %d", int(port->baudRate()));
        qDebug("data: %d", int(port->dataBits()));
        qDebug("parity: %d", int(port->parity()));
        qDebug("stop bits: %d", int(port->stopBits()));
        qDebug("flow control: %d", int(port->flowControl()));

        auto *tester = new SerialPortTester(port);
        serialTesters.append(tester);
        connect(
            tester, &SerialPortTester::timeoutError, this, qOverload<SerialPortTester *>(&SerialComm::timeoutError));
        connect(tester, &SerialPortTester::responseUnknown, this,
            qOverload<SerialPortTester *>(&SerialComm::responseUnknown));
        connect(tester, &SerialPortTester::responseSuccess, this,
            qOverload<SerialPortTester *>(&SerialComm::responseSuccess));
        tester->start();
    }
    if (inPlay == 0) {
        emit connectionError();
        return false;
    }
    return true;
}

QSerialPort *SerialComm::openSerialPort(const SerialPortCandidate &candidate)
{
    auto *port = new QSerialPort;
    // A path that the system does not list (a pseudo-terminal) has no port
    // information; it is opened by its name.
    if (!candidate.info.isNull())
        port->setPort(candidate.info);
    else
        port->setPortName(candidate.location);
    port->setBaudRate(baudRate, QSerialPort::AllDirections);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (port->open(QIODevice::ReadWrite))
        return port;
    qDebug() << candidate.location << port->errorString();
    delete port;
    // The port's error does not tell a refused open from one another
    // program holds: ask the file itself.
    if (DeviceAccess::mayNotOpen(candidate.location))
        noteRefused(candidate.location);
    return nullptr;
}

void SerialComm::noteRefused(const QString &path)
{
    qDebug() << path << "may not be opened by this account";
    if (m_refused.isEmpty())
        m_refused = DeviceAccess::refused(path);
}

void SerialComm::noteRefusedHid(unsigned short vendorId, unsigned short productId, int openError)
{
    if (!DeviceAccess::isPermissionError(openError))
        return;
    // hid_open opens the first device listed for the IDs.
    hid_device_info *list = hidApi().enumerate(vendorId, productId);
    const QString path = list && list->path ? QString::fromLocal8Bit(list->path) : QString();
    hidApi().free_enumeration(list);
    if (!path.isEmpty())
        noteRefused(path);
}

void SerialComm::responseSuccess(SerialPortTester *sender)
{
    qDebug();
    if (serialTester || sender->isChecking()) {
        qDebug() << "connection answers";
        emit maintainConnection(true);
        return;
    }
    if (!serialTesters.contains(sender))
        return;
    const QList<SerialPortTester *> testers = serialTesters;
    serialTesters.clear();
    for (SerialPortTester *t : testers) {
        if (t == sender) {
            serialTester = t;
            serialPort = t->port;
            connect(serialPort, &QSerialPort::readyRead, this, &SerialComm::readyRead);
            connect(serialPort, &QSerialPort::errorOccurred, this, &SerialComm::error);
            m_protocolType = t->protocolType;
        } else {
            // The loser goes now, and its port with it.
            disconnect(t, nullptr, this, nullptr);
            delete t;
        }
    }
    emit portReady();
}

void SerialComm::responseSuccess(HIDTester *sender)
{
    qDebug();
    if (hidTester || sender->isChecking()) {
        qDebug() << "connection answers";
        emit maintainConnection(true);
        return;
    }
    if (!hidTesters.contains(sender))
        return;
    hidTester = sender;
    hidPort = sender->port;
    connect(hidPort, &HIDPort::readyRead, this, &SerialComm::readyRead);
    m_protocolType = sender->protocolType;
    hidTesters.clear();
    emit portReady();
}

void SerialComm::responseSuccess(STMHIDTester *sender)
{
    qDebug();
    if (stmTester || sender->isChecking()) {
        qDebug() << "connection answers";
        emit maintainConnection(true);
        return;
    }
    if (!stmTesters.contains(sender))
        return;
    stmTester = sender;
    stmPort = sender->port;
    connect(stmPort, &STMHIDPort::readyRead, this, &SerialComm::readyRead);
    connect(stmPort, &STMHIDPort::timeoutErrorFromPort, this, &SerialComm::timeoutErrorFromPort);
    m_protocolType = sender->protocolType;
    stmTesters.clear();
    emit portReady();
}

void SerialComm::timeoutError(SerialPortTester *sender)
{
    qDebug();
    if (serialTester) {
        retire(serialTester);
        serialTester = nullptr;
        emit maintainConnection(false);
        return;
    }
    responseUnknown(sender);
}

void SerialComm::timeoutError(HIDTester *sender)
{
    qDebug();
    if (hidTester) {
        retire(hidTester);
        hidTester = nullptr;
        emit maintainConnection(false);
        return;
    }
    responseUnknown(sender);
}

void SerialComm::timeoutError(STMHIDTester *sender)
{
    qDebug();
    if (stmTester) {
        retire(stmTester);
        stmTester = nullptr;
        emit maintainConnection(false);
        return;
    }
    responseUnknown(sender);
}

void SerialComm::responseUnknown(SerialPortTester *sender)
{
    qDebug();
    // A connection check that hears a foreign answer: the meter is gone, the port stays.
    if (sender == serialTester) {
        timeoutError(sender);
        return;
    }
    if (dropFailedProbe(serialTesters, sender, serialPort))
        emit connectionError();
}

void SerialComm::responseUnknown(HIDTester *sender)
{
    qDebug();
    if (sender == hidTester) {
        timeoutError(sender);
        return;
    }
    if (dropFailedProbe(hidTesters, sender, hidPort))
        checkSerialPort();
}

void SerialComm::responseUnknown(STMHIDTester *sender)
{
    qDebug();
    if (sender == stmTester) {
        timeoutError(sender);
        return;
    }
    if (dropFailedProbe(stmTesters, sender, stmPort) && !checkHidPort())
        emit connectionError();
}

template <typename Tester, typename Port>
bool SerialComm::dropFailedProbe(QList<Tester *> &testers, Tester *sender, Port *selectedPort)
{
    if (!testers.removeOne(sender))
        return false;
    disconnect(sender, nullptr, this, nullptr);
    // Its port closes now; the probe itself may be inside its own signal.
    sender->port->close();
    sender->deleteLater();
    return testers.isEmpty() && !selectedPort;
}

void SerialComm::timeoutErrorFromPort()
{
    qDebug();
    emit maintainConnection(false);
}

qlonglong SerialComm::writeData(const char *data, qlonglong size)
{
    switch (portKind) {
    case SerialKind:
        return serialPort ? serialPort->write(data, size) : -1;
    case HidUartKind:
        return hidPort ? hidPort->write(data, size) : -1;
    case StmHidKind:
        return stmPort ? stmPort->write(data, size) : -1;
    }
    return -1;
}

qlonglong SerialComm::writeData(QByteArray data)
{
    switch (portKind) {
    case SerialKind:
        return serialPort ? serialPort->write(data.constData(), data.size()) : -1;
    case HidUartKind:
        return hidPort ? hidPort->write(data) : -1;
    case StmHidKind:
        return stmPort ? stmPort->write(data) : -1;
    }
    return -1;
}

QByteArray SerialComm::readAll()
{
    switch (portKind) {
    case SerialKind:
        return serialPort ? serialPort->readAll() : QByteArray();
    case HidUartKind:
        return hidPort ? hidPort->readAll() : QByteArray();
    case StmHidKind:
        return stmPort ? stmPort->readAll() : QByteArray();
    }
    return QByteArray();
}

void SerialComm::clearBuffer_mac_stm() { }

void SerialComm::checkConnection()
{
    switch (portKind) {
    case SerialKind:
        if (serialTester)
            serialTester->check();
        break;
    case HidUartKind:
        if (hidTester)
            hidTester->check();
        break;
    case StmHidKind:
        if (stmTester)
            stmTester->check();
        break;
    }
}

bool SerialComm::isConnected() const
{
    switch (portKind) {
    case SerialKind:
        return serialTester != nullptr;
    case HidUartKind:
        return hidTester != nullptr;
    case StmHidKind:
        return stmTester != nullptr;
    }
    return false;
}

void SerialComm::endConnectionCheck()
{
    switch (portKind) {
    case SerialKind:
        if (serialTester)
            serialTester->endCheck();
        break;
    case HidUartKind:
        if (hidTester)
            hidTester->endCheck();
        break;
    case StmHidKind:
        if (stmTester)
            stmTester->endCheck();
        break;
    }
}
