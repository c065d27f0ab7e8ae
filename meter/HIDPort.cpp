#include "meter/HIDPort.h"

#include <QDebug>
#include <QTimer>

namespace {
constexpr int kPollMs = 15;
constexpr int kReadSize = 100;
} // namespace

HIDPort::HIDPort(HID_UART_DEVICE device, QObject *parent)
    : QObject(parent)
    , device(device)
    , lastReadLength(0)
    , pollTimer(new QTimer(this))
    , busy(false)
{
    pollTimer->setInterval(kPollMs);
    connect(pollTimer, &QTimer::timeout, this, &HIDPort::checkReceived);
    pollTimer->start();
}

HIDPort::~HIDPort()
{
    if (pollTimer) {
        pollTimer->stop();
        pollTimer = nullptr;
    }
    if (device) {
        HidUart_Close(device);
        device = nullptr;
    }
}

void HIDPort::checkReceived()
{
    if (!busy)
        ReceiveData();
}

void HIDPort::ReceiveData()
{
    if (!device)
        return;
    busy = true;
    uint8_t data[kReadSize];
    uint32_t count = 0;
    const HidUartStatus status = HidUart_Read(device, data, kReadSize, &count);
    if ((status == HidUartSuccess || status == HidUartReadTimedOut) && count > 0) {
        m_buffer = QByteArray(reinterpret_cast<const char *>(data), int(count));
        lastReadLength = int(count);
        emit readyRead();
        qDebug() << "len = " << count;
        qDebug() << "m_buffer = " << m_buffer.toHex(' ');
    }
    busy = false;
}

QByteArray HIDPort::readAll()
{
    return m_buffer;
}

qint64 HIDPort::write(const QByteArray &data)
{
    sendBytes(data.constData(), data.size());
    return 0;
}

qint64 HIDPort::write(const char *data, qint64 size)
{
    sendBytes(data, size);
    return 0;
}

void HIDPort::sendBytes(const char *data, qint64 size)
{
    if (lastReadLength > 0) {
        lastReadLength = 0;
        m_buffer.clear();
    }
    // A closed port sends nothing.
    if (!device || size <= 0)
        return;
    uint32_t written = 0;
    HidUart_Write(device, reinterpret_cast<const uint8_t *>(data), uint32_t(size), &written);
}

void HIDPort::close()
{
    if (pollTimer) {
        pollTimer->stop();
        pollTimer = nullptr;
    }
    if (device) {
        const HidUartStatus status = HidUart_Close(device);
        qDebug() << "close status = " << status;
        device = nullptr;
    }
}
