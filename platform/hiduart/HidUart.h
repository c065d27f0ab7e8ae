#pragma once

#include <cstdint>

// Our own calls for the Silicon Labs HID-to-UART bridges (CP2110, CP2114),
// written over hidapi from the bridges' published HID report layout:
//   - interrupt reports carry UART data; the report number (byte 0) is the
//     count of data bytes that follow, 1 to 63;
//   - feature report 0x41 enables the UART, 0x43 purges its FIFOs, 0x46 gives
//     the part number and version, 0x50 holds the line settings (baud rate as
//     four bytes, most significant first, then parity, flow control, data bits
//     and stop bits).
// Every call returns 0 on success or one of the status codes below. The
// devices are counted and opened by index among those hidapi enumerates for
// a vendor and product ID.

using HidUartStatus = int;

enum : HidUartStatus {
    HidUartSuccess = 0x00,
    HidUartDeviceNotFound = 0x01,
    HidUartInvalidHandle = 0x02,
    HidUartInvalidParameter = 0x04,
    HidUartReadError = 0x10,
    HidUartWriteError = 0x11,
    HidUartReadTimedOut = 0x12,
    HidUartDeviceIoFailed = 0x14,
    // The device is there, but this account may not open it.
    HidUartDeviceAccessError = 0x15,
};

// Options of HidUart_GetString.
enum : uint32_t {
    HidUartVidString = 1,
    HidUartPidString = 2,
    HidUartPathString = 3,
    HidUartSerialString = 4,
    HidUartManufacturerString = 5,
    HidUartProductString = 6,
};

// Size of the buffer HidUart_GetString fills, terminating zero included.
constexpr int HidUartStringLength = 260;

// Line settings of HidUart_SetUartConfig.
enum : uint8_t {
    HidUartFiveDataBits = 0,
    HidUartSixDataBits = 1,
    HidUartSevenDataBits = 2,
    HidUartEightDataBits = 3,
    HidUartNoParity = 0,
    HidUartOddParity = 1,
    HidUartEvenParity = 2,
    HidUartMarkParity = 3,
    HidUartSpaceParity = 4,
    HidUartShortStopBit = 0,
    HidUartLongStopBit = 1,
    HidUartNoFlowControl = 0,
    HidUartRtsCtsFlowControl = 1,
};

struct HidUartDevice;
using HID_UART_DEVICE = HidUartDevice *;

HidUartStatus HidUart_GetNumDevices(uint32_t *numDevices, uint16_t vid, uint16_t pid);
HidUartStatus HidUart_GetString(uint32_t deviceNum, uint16_t vid, uint16_t pid, char *deviceString, uint32_t options);
// Opens the device, enables its UART and purges both FIFOs.
HidUartStatus HidUart_Open(HID_UART_DEVICE *device, uint32_t deviceNum, uint16_t vid, uint16_t pid);
HidUartStatus HidUart_GetPartNumber(HID_UART_DEVICE device, uint8_t *partNumber, uint8_t *version);
HidUartStatus HidUart_SetUartConfig(
    HID_UART_DEVICE device, uint32_t baudRate, uint8_t dataBits, uint8_t parity, uint8_t stopBits, uint8_t flowControl);
HidUartStatus HidUart_SetTimeouts(HID_UART_DEVICE device, uint32_t readTimeout, uint32_t writeTimeout);
// Reads up to numBytesToRead bytes, waiting at most the read time-out. Fewer
// bytes than asked for give HidUartReadTimedOut with the count of those read.
HidUartStatus HidUart_Read(HID_UART_DEVICE device, uint8_t *buffer, uint32_t numBytesToRead, uint32_t *numBytesRead);
// Sends the bytes in reports of at most 63 bytes each.
HidUartStatus HidUart_Write(
    HID_UART_DEVICE device, const uint8_t *buffer, uint32_t numBytesToWrite, uint32_t *numBytesWritten);
HidUartStatus HidUart_Close(HID_UART_DEVICE device);
