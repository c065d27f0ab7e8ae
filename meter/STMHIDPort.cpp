#include "meter/STMHIDPort.h"

#include "platform/HidApi.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {
constexpr int kPollMs = 15;
constexpr int kMaxReportsPerPoll = 65536;
constexpr unsigned char kOutputReportId = 0x01;
constexpr unsigned char kInputReportId = 0x02;
} // namespace

STMHIDPort::STMHIDPort(hid_device *device, QObject *parent)
    : QObject(parent)
    , device(device)
    , lastPollLength(0)
    , pollTimer(new QTimer(this))
    , busy(false)
    , emptyPollCount(0)
{
    pollTimer->setInterval(kPollMs);
    connect(pollTimer, &QTimer::timeout, this, &STMHIDPort::checkReceived);
    pollTimer->start();
}

STMHIDPort::~STMHIDPort()
{
    close();
}

void STMHIDPort::checkReceived()
{
    if (!busy)
        ReceiveData();
}

void STMHIDPort::ReceiveData()
{
    if (!device)
        return;
    busy = true;
    hidApi().set_nonblocking(device, 1);
    int received = 0;
    bool endedEmpty = false;
    for (int i = 0; i < kMaxReportsPerPoll; ++i) {
        unsigned char report[kReportSize] = {};
        const int n = hidApi().read(device, report, kReportSize);
        if (n <= 0) {
            ++emptyPollCount;
            endedEmpty = true;
            break;
        }
        emptyPollCount = 0;
        logchar(report[0]);
        logchar(report[1]);
        if (report[0] != kInputReportId || report[1] == 0)
            continue;
        // A length byte that claims more than the report holds is cut down.
        const int length = qMax(0, qMin(int(report[1]), qMin(kMaxPayload, n - 2)));
        for (int k = 0; k < length; ++k)
            logchar(report[2 + k]);
        m_buffer.append(reinterpret_cast<const char *>(report + 2), length);
        received += length;
    }
    if (endedEmpty && emptyPollCount >= quint32(kSilentPollLimit)) {
        qDebug() << "read buffer empty - timeoutErrorFromPort()";
        close();
        busy = false;
        emit timeoutErrorFromPort();
        return;
    }
    hidApi().set_nonblocking(device, 0);
    if (received > 0) {
        lastPollLength = received;
        qDebug() << "readBuf len: " << received;
        qDebug() << "readBuf: " << m_buffer.toHex(' ');
        // Still busy while the receivers run: one that waits in a nested
        // event loop must not get a second poll inside its own.
        const QPointer<STMHIDPort> self(this);
        emit readyRead();
        if (!self)
            return;
    }
    busy = false;
}

QByteArray STMHIDPort::readAll()
{
    QByteArray taken;
    taken.swap(m_buffer);
    return taken;
}

qint64 STMHIDPort::write(const QByteArray &data)
{
    return writeWithPaddingData(data);
}

qint64 STMHIDPort::write(const char *data, qint64 size)
{
    busy = true;
    const qint64 result = writeWithPaddingData(QByteArray(data, int(size)));
    busy = false;
    return result;
}

qint64 STMHIDPort::writeWithPaddingData(QByteArray data)
{
    qDebug() << data.size();
    busy = true;
    if (lastPollLength > 0) {
        lastPollLength = 0;
        m_buffer.clear();
    }
    // A longer write goes out as several reports; the result adds them up.
    qint64 total = 0;
    int offset = 0;
    do {
        const qint64 sent = sendReport(data.mid(offset, kMaxPayload));
        if (sent < 0) {
            total = sent;
            break;
        }
        total += sent;
        offset += kMaxPayload;
    } while (offset < data.size());
    busy = false;
    return total;
}

qint64 STMHIDPort::sendReport(const QByteArray &payload)
{
    // A closed port must not reach hidapi.
    if (!device)
        return -1;
    unsigned char report[kReportSize] = {};
    report[0] = kOutputReportId;
    report[1] = static_cast<unsigned char>(payload.size());
    std::copy(payload.cbegin(), payload.cend(), report + 2);
    for (int k = 0; k < payload.size() + 2; ++k)
        logchar(report[k]);
    const int result = hidApi().write(device, report, kReportSize);
    if (result != 0)
        qDebug() << "write bytes : " << payload.size() << result;
    return result;
}

void STMHIDPort::clearBuffer()
{
    m_buffer.clear();
}

void STMHIDPort::logchar(unsigned char byte)
{
    const bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    if (letter)
        qDebug("read : %02x %c", byte, byte);
    else
        qDebug("read : %02x", byte);
}

void STMHIDPort::close()
{
    if (pollTimer) {
        pollTimer->stop();
        pollTimer = nullptr;
    }
    if (device) {
        hidApi().close(device);
        device = nullptr;
    }
}
