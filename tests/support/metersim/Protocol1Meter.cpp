#include "Protocol1Meter.h"

#include "meter/Protocol1Layout.h"

using namespace MeterPacket;

Protocol1Meter::Protocol1Meter(const QByteArray &serialBytes, quint16 recordBase)
    : m_memory(0x10000, char(0xFF))
    , m_recordBase(recordBase)
{
    poke(Protocol1::SerialAddress, serialBytes.left(Protocol1::SerialLength));
    setCount(0);
    setRingPointer(0);
}

void Protocol1Meter::poke(int address, const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size() && address + i < m_memory.size(); ++i)
        m_memory[address + i] = bytes.at(i);
}

Protocol1Meter &Protocol1Meter::setReadings(const QList<ProtocolReplies::StoredReading> &readings)
{
    m_readings = readings;
    for (int i = 0; i < readings.size(); ++i)
        poke(m_recordBase + Protocol1::RecordSize * i,
            Protocol1::encodeRecord(ProtocolReplies::toRecord(readings.at(i))));
    return setCount(readings.size());
}

Protocol1Meter &Protocol1Meter::setCount(int count)
{
    poke(Protocol1::CountAddress, QByteArray(1, char(count & 0xFF)) + QByteArray(1, char(count >> 8)));
    return *this;
}

Protocol1Meter &Protocol1Meter::setRingPointer(int pointer)
{
    poke(Protocol1::PointerAddress, QByteArray(1, char(pointer & 0xFF)) + QByteArray(1, char(pointer >> 8)));
    return *this;
}

Protocol1Meter &Protocol1Meter::setShortSerialReply(bool shortReply)
{
    m_shortSerialReply = shortReply;
    return *this;
}

int Protocol1Meter::take(const QByteArray &input, MeterReply &reply)
{
    if (input.isEmpty())
        return NotMine;
    const quint8 first = quint8(input.at(0));
    if (first == 0xB0) {
        if (input.size() < 15)
            return NeedMore;
        const QByteArray request = input.left(15);
        quint8 v[7];
        for (int i = 0; i < 7; ++i)
            v[i] = nibbleValue(request.at(1 + 2 * i), request.at(2 + 2 * i));
        const QDateTime set(QDate(2000 + v[0], v[1], v[2]), QTime(v[3], v[4], v[5]), Qt::LocalTime);
        if (set.isValid())
            setClock(set);
        return answer("TIME", request, Protocol1::groups(QByteArray(5, 0x06)) + QByteArray("\r\n", 2), reply, false);
    }
    if (first != 0x8B)
        return NotMine;
    if (input.size() < 7)
        return NeedMore;
    const QByteArray request = input.left(7);
    const int address = nibbleValue(request.at(1), request.at(2)) << 8 | nibbleValue(request.at(3), request.at(4));
    const int length = nibbleValue(request.at(5), request.at(6));
    QByteArray groups = Protocol1::groups(m_memory.mid(address, length));
    if (address == Protocol1::SerialAddress && m_shortSerialReply)
        groups.truncate(24);
    if (address >= m_recordBase && address != Protocol1::SerialAddress)
        m_recordReads.append({ address, length });
    const QByteArray name = address == Protocol1::SerialAddress ? "RSNB"
        : address == Protocol1::CountAddress                    ? "NCOT"
        : address == Protocol1::PointerAddress                  ? "POINTER"
                                                                : "GLUC";
    return answer(name, request, groups, reply, false);
}
