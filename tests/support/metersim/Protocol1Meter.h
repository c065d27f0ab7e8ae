#pragma once

#include "ProtocolMeter.h"

#include <QByteArray>

// A protocol-1 meter: a memory image read through memory reads, laid out as
// meter/Protocol1Layout.h describes, and a clock that the time set moves.
class Protocol1Meter : public ProtocolMeter {
public:
    // serialBytes: the ten bytes at the serial address (ProtocolReplies builds both forms).
    Protocol1Meter(const QByteArray &serialBytes, quint16 recordBase);

    // Stores readings from slot 0 up and sets the count to their number.
    Protocol1Meter &setReadings(const QList<ProtocolReplies::StoredReading> &readings);
    Protocol1Meter &setCount(int count);
    Protocol1Meter &setRingPointer(int pointer);
    // Answer the serial read of an eight-byte serial with its 24 bytes only.
    Protocol1Meter &setShortSerialReply(bool shortReply);

    const QList<ProtocolReplies::StoredReading> &readings() const { return m_readings; }
    // (address, length) of every record read, in order.
    QList<QPair<int, int>> recordReads() const { return m_recordReads; }

    int take(const QByteArray &input, MeterReply &reply) override;

private:
    void poke(int address, const QByteArray &bytes);

    QByteArray m_memory;
    quint16 m_recordBase;
    bool m_shortSerialReply = false;
    QList<ProtocolReplies::StoredReading> m_readings;
    QList<QPair<int, int>> m_recordReads;
};
