#include "Protocol3Meter.h"

using namespace MeterPacket;
using namespace ProtocolReplies;

Protocol3Meter::Protocol3Meter(const QByteArray &serial, const QList<StoredReading> &readings)
    : m_serial(serial)
    , m_readings(readings)
{
}

Protocol3Meter &Protocol3Meter::setReadings(const QList<StoredReading> &readings)
{
    m_readings = readings;
    return *this;
}

Protocol3Meter &Protocol3Meter::setReportedCount(int count)
{
    m_reportedCount = count;
    return *this;
}

Protocol3Meter &Protocol3Meter::setMemory(quint16 address, const QByteArray &twelveBytes)
{
    for (int i = 0; i < twelveBytes.size(); ++i)
        m_memory.insert(address + i, twelveBytes.at(i));
    return *this;
}

QByteArray Protocol3Meter::memory(quint16 address, int length) const
{
    QByteArray out;
    for (int i = 0; i < length; ++i)
        out.append(m_memory.value(address + i, char(0xFF)));
    return out;
}

Protocol3Meter &Protocol3Meter::setAnswersBle(bool answers)
{
    m_answersBle = answers;
    return *this;
}

QByteArray Protocol3Meter::readingReply(const QByteArray &tag, const QByteArray &data) const
{
    if (tag != "GLUE")
        return QByteArray();
    const int index = byteAt(data, 0) << 8 | byteAt(data, 1);
    return glueReply(m_readings, index, byteAt(data, 2));
}

QByteArray Protocol2Meter::readingReply(const QByteArray &tag, const QByteArray &data) const
{
    if (tag != "GLUC")
        return QByteArray();
    const int index = byteAt(data, 0) << 8 | byteAt(data, 1);
    if (index < 1 || index > m_readings.size())
        return errorReply("SIZE");
    return glucReply(m_readings.at(index - 1));
}

int Protocol3Meter::take(const QByteArray &input, MeterReply &reply)
{
    if (input.isEmpty())
        return NotMine;
    const quint8 first = quint8(input.at(0));
    // Raw factory memory reads and writes.
    if (first == 0x8B || first == 0x8C) {
        const int size = first == 0x8B ? 7 : 9;
        if (input.size() < size)
            return NeedMore;
        const QByteArray request = input.left(size);
        const quint16 address
            = quint16(nibbleValue(request.at(1), request.at(2)) << 8 | nibbleValue(request.at(3), request.at(4)));
        if (first == 0x8C) {
            setMemory(address,
                QByteArray(1, char(nibbleValue(request.at(5), request.at(6))))
                    + QByteArray(1, char(nibbleValue(request.at(7), request.at(8)))));
            return answer("WRITE", request, QByteArray(1, 0x06), reply, false);
        }
        const int length = nibbleValue(request.at(5), request.at(6));
        QByteArray groups;
        for (char byte : memory(address, length)) {
            groups.append(Stx);
            groups.append(nibbles(quint8(byte)));
        }
        return answer("READ", request, groups, reply, false);
    }
    const Scan s = scan(input);
    if (s.result == Scan::NeedMore)
        return NeedMore;
    if (s.result == Scan::Discard)
        return NotMine;
    const QByteArray request = input.left(s.length);
    if (!crcMatches(request))
        return answer("BAD", request, errorReply("ECRC"), reply, true);
    const QByteArray tag = tagOf(request);
    const QByteArray data = dataOf(request);
    QByteArray out;
    if (tag == "RSNB") {
        out = serialReply(m_serial);
    } else if (tag == "NCOT") {
        out = countReply(m_reportedCount >= 0 ? m_reportedCount : m_readings.size());
    } else if (tag == "RTIM") {
        out = clockReply("RTIM", clock());
    } else if (tag == "WTIM") {
        const ReadingRecord r = readingRecord(data + QByteArray(3, '\0'), 0);
        setClock(r.dateTime());
        out = clockReply("WTIM", clock());
    } else if (tag == "RBLE") {
        if (!m_answersBle)
            return answer(tag, request, QByteArray(), reply, true);
        out = frame("RBLE", "SIMBLE");
    } else {
        out = readingReply(tag, data);
        if (out.isEmpty())
            out = errorReply("HEAD");
    }
    return answer(tag, request, out, reply, true);
}
