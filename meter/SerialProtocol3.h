/*
 * Combines reading download, command lists and the factory read-out on one serial link. They share
 * m_command and the base class's buffer and timer, so only one can be under way at a time. Lists
 * and the read-out each start by copying Settings into m_table; the read-out fills that copy block
 * by block and writes it back at its end.
 */
#pragma once

#include "meter/SerialProtocolAbstract.h"

#include <QHash>
#include <QVariant>

// Meter protocol 3: framed packets, readings in batches of up to 27 with
// GLUE, clock read and set, and the factory read-out and command lists.
class SerialProtocol3 : public SerialProtocolAbstract {
    Q_OBJECT
public:
    SerialProtocol3(SerialComm *comm, QObject *parent);
    ~SerialProtocol3() override;

    int readSerialNumberOnly();
    int requestDeleteData();
    QByteArray makeWriteNewSerialNumber();

    // These builders return only tag and data; buildRequest adds the header and CRC.
    static QByteArray makeGluecoseResultDataTx(QByteArray index);
    static QByteArray makeGluecoseResultDataTxExpanded(QByteArray index, QByteArray count);
    static QByteArray makeCurrentIndexOfGluecose();
    static QByteArray makeReadSerialNumber();
    static QByteArray makeWriteSerialNumber(QByteArray serial);
    QByteArray makeWriteAPNNumber() const;
    static void appendCrc(QByteArray &packet) { MeterPacket::appendCrc(packet); }

    // A reference to the live table: during a read-out it is only partly updated until
    // finishReadingQcData is emitted.
    const QHash<QString, QVariant> &settingsTable() const { return m_table; }
    quint16 readoutAddress() const { return m_readoutAddress; }

public slots:
    void deleteData() override;
    qint64 requestCommand(
        const Sp::ProtocolCommand &command, QByteArray *first, QByteArray *second, QByteArray *third) override;
    void parseReceivedData(QByteArray packet) override;
    QByteArray *lastPacket() override { return &m_lastPacket; }
    void readBleInfo() override;
    void readQcData() override;
    void doCommands(QList<Sp::ProtocolCommand> commands) override;

protected:
    void handleBytes(const QByteArray &bytes) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QByteArray buildRequest(Sp::ProtocolCommand command, QByteArray *first, QByteArray *second);
    void processPacket(QByteArray packet);

    // Command lists.
    void advanceList();
    void failList(Sp::ProtocolCommand command);

    // Factory read-out.
    void requestNextQcData();
    void parseQcData(QByteArray reply);
    void parseQcData_cs_color(QByteArray reply);
    void parseQcData_default(QByteArray reply);
    void decodeQcCommon(const QByteArray &reply);
    void moveToNextQcBlock(quint16 lastLayoutBlock);
    void endReadout();

    // Address of the block now awaited, which also selects how that block is decoded.
    quint16 m_readoutAddress = 0;
    bool m_serialOnly = false;
    QHash<QString, QVariant> m_table;
    QString m_firmware;
    // First two bytes of a float that starts in block 0x1800 and ends in 0x180C.
    QByteArray m_floatCarry;
    QList<Sp::ProtocolCommand> m_commandList;
    // Requests accepted since doCommands, which equals the index of the next command.
    int m_listIndex = 0;
    // Timer ticks spent waiting for the current factory block.
    int m_waitCounter = 0;
    bool m_listActive = false;
};
