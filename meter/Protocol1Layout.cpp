#include "meter/Protocol1Layout.h"

namespace Protocol1 {

const QStringList &modelCodes()
{
    static const QStringList codes = { "VGA", "VGB", "VGC", "VGD", "VGE", "VGF", "VGG", "VGH", "VGI", "VGJ", "VGK",
        "VGL", "VGM", "VGN", "VGO", "VGP", "VGQ", "VGR", "---" };
    return codes;
}

QString furtherModelCode()
{
    return QStringLiteral("VGX");
}

bool serialContains(const QString &serial, int position)
{
    return serial.contains(modelCodes().at(position), Qt::CaseSensitive);
}

QByteArray groups(const QByteArray &memory)
{
    QByteArray out;
    out.reserve(memory.size() * GroupSize);
    for (char byte : memory) {
        out.append(char(GroupLead));
        out.append(MeterPacket::nibbles(quint8(byte)));
    }
    return out;
}

quint8 groupValue(const QByteArray &reply, int group)
{
    return MeterPacket::nibbleValue(char(MeterPacket::byteAt(reply, group * GroupSize + 1)),
        char(MeterPacket::byteAt(reply, group * GroupSize + 2)));
}

int groupWord(const QByteArray &reply, int group)
{
    return groupValue(reply, group) + 256 * groupValue(reply, group + 1);
}

QByteArray encodeRecord(const MeterPacket::ReadingRecord &r)
{
    QByteArray out;
    out.append(char(r.year - 2000));
    out.append(char((r.month & 0x0F) | (r.flag & 0x0F) << 4));
    out.append(char(r.day));
    out.append(char(r.hour));
    out.append(char(r.minute));
    out.append(char(r.second));
    out.append(char(r.value >> 8));
    out.append(char(r.value & 0xFF));
    return out;
}

bool isErased(const QByteArray &recordBytes)
{
    return MeterPacket::byteAt(recordBytes, 0) == 0xFF;
}

MeterPacket::ReadingRecord decodeRecord(const QByteArray &b)
{
    using MeterPacket::byteAt;
    MeterPacket::ReadingRecord r;
    r.year = 2000 + qint8(byteAt(b, 0));
    r.month = byteAt(b, 1) & 0x0F;
    r.flag = byteAt(b, 1) >> 4;
    r.day = qint8(byteAt(b, 2));
    r.hour = qint8(byteAt(b, 3));
    r.minute = qint8(byteAt(b, 4));
    r.second = qint8(byteAt(b, 5));
    r.value = quint16(byteAt(b, 6) << 8 | byteAt(b, 7));
    return r;
}

QByteArray timeSetRequest(const QDateTime &local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    const quint8 values[] = { quint8(d.year() + 48), quint8(d.month()), quint8(d.day()), quint8(t.hour()),
        quint8(t.minute()), quint8(t.second()) };
    QByteArray out(1, char(0xB0));
    quint8 check = 0;
    for (quint8 v : values) {
        out.append(MeterPacket::nibbles(v));
        check ^= v;
    }
    out.append(MeterPacket::nibbles(check));
    return out;
}

} // namespace Protocol1
