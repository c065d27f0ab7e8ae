/*
 * Reads a meter whose replies carry no packet frame, by overriding the hooks that
 * SerialProtocolAbstract offers. The private part pairs the address and progress of the memory
 * reads with a follow-up timer and its retry count.
 */
#pragma once

#include "meter/SerialProtocolAbstract.h"

#include <QTimer>

// Meter protocol 1: unframed memory reads answered in three-byte groups, and
// a clock setting. It has no clock read and checks no CRC.
class SerialProtocol1 : public SerialProtocolAbstract {
    Q_OBJECT
public:
    SerialProtocol1(SerialComm *comm, QObject *parent);
    ~SerialProtocol1() override;

    int readingMaximum() const { return m_readingMaximum; }
    int ringPointer() const { return m_ringPointer; }

public slots:
    int syncTime() override;
    // Returns the constant 4 and sends nothing, so no clock reply follows the call.
    int readTime() override { return 4; }
    void deleteData() override { }
    qint64 requestCommand(
        const Sp::ProtocolCommand &command, QByteArray *first, QByteArray *second, QByteArray *third) override;
    void parseReceivedData(QByteArray reply) override;
    // Hands out the member itself, so the pointer is valid only while this object lives.
    QByteArray *lastPacket() override { return &m_lastPacket; }
    void readBleInfo() override { }
    void readQcData() override { }
    // The list is dropped without a completion signal, so a caller must not wait for one.
    void doCommands(QList<Sp::ProtocolCommand>) override { }

private slots:
    void serialNumberType1Timeout();

protected:
    void handleBytes(const QByteArray &bytes) override;
    void timerEvent(QTimerEvent *event) override;

private:
    bool replyComplete();
    QByteArray takeReply();
    void processPacket(QByteArray reply);
    void continueAfterSerial();
    void finishDownload();
    void parseSerialNumber(const QByteArray &reply);
    void parseReadings(const QByteArray &reply);
    quint16 recordBase() const;

    quint16 m_readAddress = 0;
    int m_serialKind = 0;
    int m_sizeCode = 0;
    int m_readingMaximum = 1000;
    int m_ringPointer = 0;
    int m_nReqMaxCnt = 1;
    QTimer m_followUpTimer;
    bool m_shortSerial = false;
    int m_followUpRetries = 3;
    int m_readingsInReply = 0;
};
