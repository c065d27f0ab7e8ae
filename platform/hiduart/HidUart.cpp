/*
 * Drives a HID-to-UART bridge through hidapi: feature reports set the bridge up, and interrupt
 * reports carry the serial data in pieces of up to 63 bytes. Opening finds the device by its index
 * in a fresh enumeration and yields a heap-allocated handle, which the configuration, read and
 * write calls take and HidUart_Close frees. A read keeps the surplus of a report in the handle for
 * the next read. Nothing here locks that state, so threads that share a handle must take turns.
 */
#include "platform/hiduart/HidUart.h"

#include "platform/DeviceAccess.h"
#include "platform/HidApi.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <cerrno>
#include <cstring>
#include <cwchar>

struct HidUartDevice {
    hid_device *hid = nullptr;
    // Milliseconds for a whole HidUart_Read call, not for each report.
    uint32_t readTimeout = 1000;
    uint32_t writeTimeout = 1000;
    // Bytes of the last report that did not fit the caller's buffer.
    QByteArray pending;
};

namespace {

constexpr unsigned char kUartEnableReport = 0x41;
constexpr unsigned char kPurgeReport = 0x43;
constexpr unsigned char kVersionReport = 0x46;
constexpr unsigned char kUartConfigReport = 0x50;
constexpr unsigned char kPurgeBothFifos = 0x03;
constexpr int kMaxDataPerReport = 63;
constexpr int kReportSize = 64;

// The enumeration entry of the given index, or null; the caller frees the list.
hid_device_info *deviceAt(hid_device_info *list, uint32_t index)
{
    // Counts index down along the list, so index 2 in a list of two runs off its end.
    for (hid_device_info *d = list; d; d = d->next) {
        if (index == 0)
            return d;
        --index;
    }
    return nullptr;
}

// Cuts the text to 259 bytes so that the terminating zero fits; out must have room for
// HidUartStringLength bytes.
void copyOut(char *out, const QByteArray &text)
{
    const int n = qMin(text.size(), HidUartStringLength - 1);
    std::memcpy(out, text.constData(), size_t(n));
    out[n] = '\0';
}

// A null string, as hidapi may give for a device without a serial number, becomes an empty text.
QByteArray wideToUtf8(const wchar_t *text)
{
    return text ? QString::fromWCharArray(text).toUtf8() : QByteArray();
}

// The array's type gives the length, report number included; a result other than that length
// counts as a failure.
template <size_t N> bool sendFeature(HidUartDevice *device, const unsigned char (&report)[N])
{
    return hidApi().send_feature_report(device->hid, report, N) == int(N);
}

} // namespace

HidUartStatus HidUart_GetNumDevices(uint32_t *numDevices, uint16_t vid, uint16_t pid)
{
    if (!numDevices)
        return HidUartInvalidParameter;
    // A null list counts as zero devices and still returns success.
    hid_device_info *list = hidApi().enumerate(vid, pid);
    uint32_t count = 0;
    for (hid_device_info *d = list; d; d = d->next)
        ++count;
    hidApi().free_enumeration(list);
    *numDevices = count;
    return HidUartSuccess;
}

HidUartStatus HidUart_GetString(uint32_t deviceNum, uint16_t vid, uint16_t pid, char *deviceString, uint32_t options)
{
    // The options run from 1 to 6 without a gap, so this range check leaves no value that the
    // switch below does not handle.
    if (!deviceString || options < HidUartVidString || options > HidUartProductString)
        return HidUartInvalidParameter;
    hid_device_info *list = hidApi().enumerate(vid, pid);
    hid_device_info *d = deviceAt(list, deviceNum);
    if (!d) {
        hidApi().free_enumeration(list);
        return HidUartDeviceNotFound;
    }
    QByteArray text;
    switch (options) {
    case HidUartVidString:
        // Padded to four digits: 0xEA becomes "00EA".
        text = QByteArray::number(d->vendor_id, 16).rightJustified(4, '0').toUpper();
        break;
    case HidUartPidString:
        text = QByteArray::number(d->product_id, 16).rightJustified(4, '0').toUpper();
        break;
    case HidUartPathString:
        text = QByteArray(d->path ? d->path : "");
        break;
    case HidUartSerialString:
        text = wideToUtf8(d->serial_number);
        break;
    case HidUartManufacturerString:
        text = wideToUtf8(d->manufacturer_string);
        break;
    case HidUartProductString:
        text = wideToUtf8(d->product_string);
        break;
    }
    // text holds its own copy by now, so the list may go before copyOut() runs.
    hidApi().free_enumeration(list);
    copyOut(deviceString, text);
    return HidUartSuccess;
}

HidUartStatus HidUart_Open(HID_UART_DEVICE *device, uint32_t deviceNum, uint16_t vid, uint16_t pid)
{
    if (!device)
        return HidUartInvalidParameter;
    *device = nullptr;
    hid_device_info *list = hidApi().enumerate(vid, pid);
    hid_device_info *d = deviceAt(list, deviceNum);
    // Cleared so that a value left by an earlier call cannot pass for the reason open_path()
    // failed.
    errno = 0;
    hid_device *hid = (d && d->path) ? hidApi().open_path(d->path) : nullptr;
    // Saved at once, because freeing the list may change errno. The list itself has to last until
    // here, as it owns d->path.
    const int openError = errno;
    const bool found = d != nullptr;
    hidApi().free_enumeration(list);
    if (!found)
        return HidUartDeviceNotFound;
    if (!hid)
        return DeviceAccess::isPermissionError(openError) ? HidUartDeviceAccessError : HidUartDeviceIoFailed;

    auto *opened = new HidUartDevice;
    opened->hid = hid;
    // The bridge keeps its UART off until told; stale bytes from an earlier
    // session must not reach the new reader.
    const unsigned char enable[] = { kUartEnableReport, 0x01 };
    const unsigned char purge[] = { kPurgeReport, kPurgeBothFifos };
    // The handle reaches the caller only after both reports went out; until then *device stays
    // null and the failure path here closes and frees everything.
    if (!sendFeature(opened, enable) || !sendFeature(opened, purge)) {
        hidApi().close(hid);
        delete opened;
        return HidUartDeviceIoFailed;
    }
    *device = opened;
    return HidUartSuccess;
}

HidUartStatus HidUart_GetPartNumber(HID_UART_DEVICE device, uint8_t *partNumber, uint8_t *version)
{
    if (!device)
        return HidUartInvalidHandle;
    if (!partNumber || !version)
        return HidUartInvalidParameter;
    // The first byte tells hidapi which report to fetch and keeps its place in the answer, so the
    // data starts at index 1.
    unsigned char report[3] = { kVersionReport, 0, 0 };
    if (hidApi().get_feature_report(device->hid, report, sizeof report) < int(sizeof report))
        return HidUartDeviceIoFailed;
    *partNumber = report[1];
    *version = report[2];
    return HidUartSuccess;
}

HidUartStatus HidUart_SetUartConfig(
    HID_UART_DEVICE device, uint32_t baudRate, uint8_t dataBits, uint8_t parity, uint8_t stopBits, uint8_t flowControl)
{
    if (!device)
        return HidUartInvalidHandle;
    // Data bits, parity, stop bits and flow control are codes, not counts: eight data bits are
    // passed as 3, and passing 8 is refused.
    if (baudRate < 300 || baudRate > 1000000 || dataBits > HidUartEightDataBits || parity > HidUartSpaceParity
        || stopBits > HidUartLongStopBit || flowControl > HidUartRtsCtsFlowControl)
        return HidUartInvalidParameter;
    // The baud rate goes out most significant byte first: 115200 is 0x0001C200 and is sent as 00
    // 01 C2 00.
    const unsigned char report[] = { kUartConfigReport, uint8_t(baudRate >> 24), uint8_t(baudRate >> 16),
        uint8_t(baudRate >> 8), uint8_t(baudRate), parity, flowControl, dataBits, stopBits };
    return sendFeature(device, report) ? HidUartSuccess : HidUartDeviceIoFailed;
}

HidUartStatus HidUart_SetTimeouts(HID_UART_DEVICE device, uint32_t readTimeout, uint32_t writeTimeout)
{
    if (!device)
        return HidUartInvalidHandle;
    device->readTimeout = readTimeout;
    device->writeTimeout = writeTimeout;
    return HidUartSuccess;
}

HidUartStatus HidUart_Read(HID_UART_DEVICE device, uint8_t *buffer, uint32_t numBytesToRead, uint32_t *numBytesRead)
{
    if (!device)
        return HidUartInvalidHandle;
    if (!buffer || !numBytesRead || numBytesToRead == 0)
        return HidUartInvalidParameter;
    *numBytesRead = 0;

    // Bytes left from an earlier report go out first, which keeps the stream in order. When they
    // fill the request, the device is not asked at all.
    QByteArray got = device->pending.left(int(numBytesToRead));
    device->pending.remove(0, got.size());

    QElapsedTimer clock;
    clock.start();
    HidUartStatus status = HidUartSuccess;
    while (uint32_t(got.size()) < numBytesToRead) {
        // One time budget covers the whole call: with 1000 ms and a report after 300 ms, the next
        // wait is at most 700 ms. It is held at 0 or above below, because hidapi takes a negative
        // time-out as waiting without end.
        const qint64 left = qint64(device->readTimeout) - clock.elapsed();
        unsigned char report[kReportSize];
        const int n = hidApi().read_timeout(device->hid, report, sizeof report, int(qMax<qint64>(left, 0)));
        if (n < 0) {
            status = HidUartReadError;
            break;
        }
        // An empty answer ends the read only once the time is used up. Even a time-out of 0
        // therefore polls once, and goes on collecting reports that are already queued until a
        // poll brings nothing.
        if (n == 0) {
            if (left <= 0)
                break;
            continue;
        }
        // The report number is the data count; never trust it past what came in.
        const int count = qMin(int(report[0]), qMin(n - 1, kMaxDataPerReport));
        if (count <= 0)
            continue;
        // With 10 bytes wanted and 25 in the report, ten go to the caller and fifteen to pending.
        // Pending is empty at this point, since the loop is entered only after all of it was
        // handed out, so appending keeps the order.
        const int wanted = int(numBytesToRead) - got.size();
        got.append(reinterpret_cast<const char *>(report + 1), qMin(count, wanted));
        if (count > wanted)
            device->pending.append(reinterpret_cast<const char *>(report + 1 + wanted), count - wanted);
    }
    // Bytes gathered before a read error are delivered too, as they cannot be read a second time.
    std::memcpy(buffer, got.constData(), size_t(got.size()));
    *numBytesRead = uint32_t(got.size());
    if (status != HidUartSuccess)
        return status;
    return uint32_t(got.size()) < numBytesToRead ? HidUartReadTimedOut : HidUartSuccess;
}

HidUartStatus HidUart_Write(
    HID_UART_DEVICE device, const uint8_t *buffer, uint32_t numBytesToWrite, uint32_t *numBytesWritten)
{
    if (!device)
        return HidUartInvalidHandle;
    if (!buffer || !numBytesWritten || numBytesToWrite == 0)
        return HidUartInvalidParameter;
    *numBytesWritten = 0;
    uint32_t done = 0;
    while (done < numBytesToWrite) {
        // 130 bytes go out as reports of 63, 63 and 4.
        const int count = int(qMin<uint32_t>(numBytesToWrite - done, kMaxDataPerReport));
        unsigned char report[kReportSize];
        report[0] = static_cast<unsigned char>(count);
        std::memcpy(report + 1, buffer + done, size_t(count));
        // Only the filled part of the report is sent. After a failure *numBytesWritten holds the
        // bytes of the reports that went out before it, so a caller can tell where to resume.
        if (hidApi().write(device->hid, report, size_t(count + 1)) != count + 1)
            return HidUartWriteError;
        done += uint32_t(count);
        *numBytesWritten = done;
    }
    return HidUartSuccess;
}

// Sends nothing to the bridge. Unread pending bytes are lost with the handle, which must not be
// used again.
HidUartStatus HidUart_Close(HID_UART_DEVICE device)
{
    if (!device)
        return HidUartInvalidHandle;
    hidApi().close(device->hid);
    delete device;
    return HidUartSuccess;
}
