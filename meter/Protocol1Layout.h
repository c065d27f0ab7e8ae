#pragma once

// The memory of a protocol-1 meter as the protocol reads it. The meter
// simulator builds its memory image from these same definitions.
//
// Every memory read of n bytes is answered with 3 x n bytes: one group per
// byte, a lead byte 0x8B that carries no value, then the high nibble as
// 0x1_ and the low nibble as 0x2_. Erased memory reads 0xFF, so a group
// 8B 1F 2F marks the end of what is stored.
//
// A reading record is 8 bytes; the meter stores them from the record base
// upwards, one slot each, and the download lists them last slot first:
//
//   byte 0  year - 2000 (0xFF: erased slot, no reading)
//   byte 1  bits 0-3 month (1-12), bits 4-7 event flag (gflag)
//   byte 2  day
//   byte 3  hour
//   byte 4  minute
//   byte 5  second
//   byte 6  glucose value in mg/dL, high byte
//   byte 7  glucose value, low byte
//
// The gflag keeps the meaning it has for protocol 2: 1 dog, 2 cat, 3 other
// species, 5 to 7 the same with control solution.
//
// When the memory is full the ring pointer P says where the ring wraps:
// slots 0 to M - P - 1 and M - P to M - 1 are read in separate requests.

#include "meter/MeterPacket.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Protocol1 {

constexpr quint8 GroupLead = 0x8B;
constexpr int GroupSize = 3;
constexpr int RecordSize = 8;
constexpr int MaxRecordsPerRead = 10;

constexpr quint16 SerialAddress = 0x1034;
constexpr int SerialLength = 10;
constexpr quint16 CountAddress = 0x1086;
constexpr quint16 PointerAddress = 0x1088;

// The maker's model codes by position; position 18 stands for none.
const QStringList &modelCodes();
// The code that puts a ten-byte serial's records at 0xC200.
QString furtherModelCode();
bool serialContains(const QString &serial, int position);

// Memory bytes as the meter sends them, and back.
QByteArray groups(const QByteArray &memory);
quint8 groupValue(const QByteArray &reply, int group); // 0 past the end
int groupWord(const QByteArray &reply, int group); // low byte first

QByteArray encodeRecord(const MeterPacket::ReadingRecord &record);
bool isErased(const QByteArray &recordBytes);
MeterPacket::ReadingRecord decodeRecord(const QByteArray &recordBytes);

// 0xB0, then year - 2000, month, day, hour, minute, second and their XOR, nibble coded.
QByteArray timeSetRequest(const QDateTime &local);
constexpr int TimeSetReplySize = 17;

} // namespace Protocol1
