// Any byte sequence through the frame reader and the packet accessors: no
// crash, no read outside the buffer, no endless loop.
#include "meter/MeterPacket.h"
#include "meter/Protocol1Layout.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Plays the input twice: first as a stream that scan() cuts into packets from the front, then as
// fixed-size protocol-1 groups and records. Results of the accessors are dropped, since only their
// reads matter here. A broken promise about lengths ends in __builtin_trap(), which the fuzzer
// records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace MeterPacket;
    QByteArray buffer(reinterpret_cast<const char *>(data), int(size));
    int guard = 0;
    while (!buffer.isEmpty() && ++guard <= int(size) + 1) {
        const Scan s = scan(buffer);
        if (s.result == Scan::NeedMore)
            break;
        // Zero would leave the buffer as it was and the loop without progress; more than
        // buffer.size() would claim bytes that never arrived.
        if (s.length <= 0 || s.length > buffer.size())
            __builtin_trap();
        if (s.result == Scan::Complete) {
            const QByteArray packet = buffer.left(s.length);
            crcMatches(packet);
            tagToCommand(packet);
            tagToCommandProtocol2(packet);
            readTotalCount(packet);
            const int records = glueRecordCount(packet);
            if (records * GlueRecordSize > dataOf(packet).size())
                __builtin_trap();
            for (int i = 0; i < records; ++i)
                readingRecord(packet, DataOffset + i * GlueRecordSize).isPlausible();
        }
        buffer.remove(0, s.length);
    }
    // The same bytes as protocol-1 groups and records.
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    // Empty input still passes 0 < 3, so groupWord() is also asked for a group that is not there.
    for (int g = 0; g * Protocol1::GroupSize < bytes.size() + 3; ++g)
        Protocol1::groupWord(bytes, g);
    for (int i = 0; i + Protocol1::RecordSize <= bytes.size(); i += Protocol1::RecordSize)
        Protocol1::decodeRecord(bytes.mid(i, Protocol1::RecordSize)).isPlausible();
    return 0;
}
