#pragma once

#include "platform/DeviceAccess.h"

#include <QList>
#include <QObject>
#include <QSerialPort>

class PortProbe;
class SerialPortTester;
class HIDTester;
class HIDPort;
class STMHIDTester;
class STMHIDPort;
struct SerialPortCandidate;

// The meter link. open() looks for the meter on the STM32 HID device, then on
// the HID-to-UART bridge, then on every serial port, probing each port it
// opens; the first port whose probe is answered wins (portReady()), and when
// nothing answers connectionError() comes once, possibly before open()
// returns. From then on the meter protocol reads and writes through it.
//
// After connectionError() and after maintainConnection(false) the link
// touches nothing of itself, so the receiver may delete it in its slot.
// close() and destruction release every probe and port at once.
//
// A device that the search finds but this account may not open is skipped
// like any port that does not open; refusedDevice() tells the first such one,
// so that a connectionError() can be told for what it is.
class SerialComm : public QObject {
    Q_OBJECT
public:
    explicit SerialComm(QObject *parent = nullptr);
    ~SerialComm() override;

    void open();
    int protocolType() const;
    void close();
    // The first device of this search that this account may not open; empty
    // when there was none.
    RefusedDevice refusedDevice() const { return m_refused; }

    // Connection check; nothing in the application starts one.
    void checkConnection();
    bool isConnected() const;
    void endConnectionCheck();

signals:
    void portReady();
    void connectionError();
    void readyRead();
    void error(QSerialPort::SerialPortError error);
    void maintainConnection(bool connected);

public slots:
    qlonglong writeData(const char *data, qlonglong size);
    qlonglong writeData(QByteArray data);
    QByteArray readAll();
    void clearBuffer_mac_stm();

private slots:
    void timeoutError(SerialPortTester *sender);
    void responseUnknown(SerialPortTester *sender);
    void responseSuccess(SerialPortTester *sender);
    void timeoutError(HIDTester *sender);
    void responseUnknown(HIDTester *sender);
    void responseSuccess(HIDTester *sender);
    void timeoutError(STMHIDTester *sender);
    void responseUnknown(STMHIDTester *sender);
    void responseSuccess(STMHIDTester *sender);
    void timeoutErrorFromPort();

private:
    bool checkStmPort();
    bool checkHidPort();
    bool checkSerialPort();
    QSerialPort *openSerialPort(const SerialPortCandidate &candidate);
    void noteRefused(const QString &path);
    // A HID open that failed: noted when hidapi lists the device and the
    // open was refused for lack of permission.
    void noteRefusedHid(unsigned short vendorId, unsigned short productId, int openError);
    // Closes every port at once and hands every probe to deleteLater.
    void releaseAll();
    void retire(PortProbe *probe);
    // Drops a probe that failed its search; true when it was the last of its
    // kind and that kind has no port selected.
    template <typename Tester, typename Port>
    bool dropFailedProbe(QList<Tester *> &testers, Tester *sender, Port *selectedPort);

    QList<SerialPortTester *> serialTesters;
    SerialPortTester *serialTester;
    QSerialPort *serialPort;
    int m_protocolType;
    int baudRate;
    QList<HIDTester *> hidTesters;
    HIDTester *hidTester;
    HIDPort *hidPort;
    QList<STMHIDTester *> stmTesters;
    STMHIDTester *stmTester;
    STMHIDPort *stmPort;
    int portKind;
    // Selected probes that stopped answering: their ports stay in use, and
    // they are released with the link.
    QList<PortProbe *> retiredTesters;
    RefusedDevice m_refused;
};
