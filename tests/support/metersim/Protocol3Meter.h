#pragma once

#include "ProtocolMeter.h"

#include <QMap>

// A protocol-3 meter (and, with protocol 2, its single-reading twin): serial
// number, stored readings, clock, the factory memory and a BLE answer.
class Protocol3Meter : public ProtocolMeter {
public:
    explicit Protocol3Meter(
        const QByteArray &serial = "P3SIM0000001", const QList<ProtocolReplies::StoredReading> &readings = {});

    Protocol3Meter &setReadings(const QList<ProtocolReplies::StoredReading> &readings);
    // The count NCOT reports; by default the number of stored readings.
    Protocol3Meter &setReportedCount(int count);
    // Twelve bytes of factory memory at a block address.
    Protocol3Meter &setMemory(quint16 address, const QByteArray &twelveBytes);
    QByteArray memory(quint16 address, int length) const;
    Protocol3Meter &setAnswersBle(bool answers);

    const QList<ProtocolReplies::StoredReading> &readings() const { return m_readings; }
    QByteArray serial() const { return m_serial; }

    int take(const QByteArray &input, MeterReply &reply) override;

protected:
    // Protocol 2 answers GLUC with one reading; protocol 3 with GLUE batches.
    virtual QByteArray readingReply(const QByteArray &tag, const QByteArray &data) const;

    QByteArray m_serial;
    QList<ProtocolReplies::StoredReading> m_readings;
    int m_reportedCount = -1;
    QMap<int, char> m_memory;
    bool m_answersBle = true;
};

class Protocol2Meter : public Protocol3Meter {
public:
    explicit Protocol2Meter(
        const QByteArray &serial = "P2SIM0000001", const QList<ProtocolReplies::StoredReading> &readings = {})
        : Protocol3Meter(serial, readings)
    {
    }

protected:
    QByteArray readingReply(const QByteArray &tag, const QByteArray &data) const override;
};
