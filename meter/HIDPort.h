#pragma once

#include "platform/hiduart/HidUart.h"

#include <QByteArray>
#include <QObject>

class QTimer;

// One opened HID-to-UART bridge with the byte-port operations of a serial
// port. The bridge tells nobody about arriving bytes, so the port polls it
// every 15 ms and turns each read that delivered bytes into readyRead().
class HIDPort : public QObject {
    Q_OBJECT
public:
    HIDPort(HID_UART_DEVICE device, QObject *parent = nullptr);
    ~HIDPort() override;

    void ReceiveData();
    // The bytes of the last read that delivered any; not emptied.
    QByteArray readAll();
    qint64 write(const QByteArray &data);
    qint64 write(const char *data, qint64 size);
    void close();

signals:
    void readyRead();

public slots:
    void checkReceived();

private:
    void sendBytes(const char *data, qint64 size);

    HID_UART_DEVICE device;
    QByteArray m_buffer;
    int lastReadLength;
    QTimer *pollTimer;
    bool busy;
};
