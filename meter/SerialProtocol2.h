/*
 * Adapts the shared framed-packet code to a meter that delivers one record per request. The
 * protected hooks receive bytes and timer ticks, and the private methods turn them into stored
 * readings and follow-up requests.
 */
#pragma once

#include "meter/SerialProtocolAbstract.h"

// Meter protocol 2: framed packets like protocol 3, but one reading per GLUC
// request and a 5000 ms reply time.
class SerialProtocol2 : public SerialProtocolAbstract {
    Q_OBJECT
public:
    SerialProtocol2(SerialComm *comm, QObject *parent);
    ~SerialProtocol2() override;

    static void appendCrc(QByteArray &packet) { MeterPacket::appendCrc(packet); }

public slots:
    void deleteData() override { }
    qint64 requestCommand(
        const Sp::ProtocolCommand &command, QByteArray *first, QByteArray *second, QByteArray *third) override;
    void parseReceivedData(QByteArray packet) override;
    QByteArray *lastPacket() override { return &m_lastPacket; }
    void readBleInfo() override { }
    void readQcData() override { }
    // Ignores the list and emits nothing, so completion cannot be awaited here.
    void doCommands(QList<Sp::ProtocolCommand>) override { }

protected:
    void handleBytes(const QByteArray &bytes) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void processPacket(QByteArray packet);
    QJsonObject glucReading(const QByteArray &packet, int offset);
};
