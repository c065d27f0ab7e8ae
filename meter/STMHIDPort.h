#pragma once

#include <QByteArray>
#include <QObject>
#include <hidapi/hidapi.h>

class QTimer;

// One opened STM32 HID meter with the byte-port operations of a serial port.
// Bytes travel in 64-byte reports: out, 0x01, a length byte and up to 62
// bytes; in, 0x02, a length byte and up to 62 bytes. The port polls every
// 15 ms and closes itself after about 4 s without a report.
class STMHIDPort : public QObject {
    Q_OBJECT
public:
    STMHIDPort(hid_device *device, QObject *parent = nullptr);
    ~STMHIDPort() override;

    void ReceiveData();
    // Takes every byte received so far: each byte is delivered once.
    QByteArray readAll();
    qint64 write(const QByteArray &data);
    qint64 write(const char *data, qint64 size);
    qint64 writeWithPaddingData(QByteArray data);
    void clearBuffer();
    void logchar(unsigned char byte);
    void close();

    static constexpr int kReportSize = 64;
    static constexpr int kMaxPayload = 62;
    // Polls in a row without an input report before the port gives up.
    static constexpr int kSilentPollLimit = 267;

signals:
    void readyRead();
    void timeoutErrorFromPort();

public slots:
    void checkReceived();

private:
    qint64 sendReport(const QByteArray &payload);

    hid_device *device;
    QByteArray m_buffer;
    int lastPollLength;
    QTimer *pollTimer;
    bool busy;
    // Kept per port, so a port opened after a silent one starts afresh.
    quint32 emptyPollCount;
};
