#include "meter/FactoryCommands.h"

#include "meter/MeterPacket.h"

#include <QDebug>

using namespace MeterPacket;

namespace FactoryCommands {

int tableInt(const Table &table, const QString &key)
{
    return table.value(key).toInt();
}

QByteArray tableCharacter(const Table &table, const QString &key)
{
    // Settings hands every value back as text; a text that holds a number is
    // still that character code, or a reloaded table would write the meter's
    // debug and time-format bytes as 0.
    bool ok = false;
    const int code = table.value(key).toInt(&ok);
    return QString(QChar(char16_t(ok ? code : 0))).toUtf8();
}

namespace {
QByteArray rawWrite(quint16 address, const QByteArray &data)
{
    return QByteArray(1, char(0x8C)) + nibbles16(address) + data;
}

QByteArray debugFlag(const Table &t)
{
    return tableCharacter(t, "q_debugflag_upper") + tableCharacter(t, "q_debugflag_lower");
}

QByteArray timeFormat(const Table &t)
{
    return tableCharacter(t, "q_timeformat_upper") + tableCharacter(t, "q_timeformat_lower");
}

quint8 oneOrTwo(int value)
{
    return value == 1 || value == 2 ? quint8(value) : 0;
}
} // namespace

bool isRaw(Sp::ProtocolCommand command)
{
    return (command >= Sp::QC_READ_MEMORY && command <= Sp::QC_READ_10E6)
        || (command >= Sp::QC_COMMAND_91 && command <= Sp::QC_WRITE_0009_FFFF)
        || (command >= Sp::QC_COMMAND_E0 && command <= Sp::QC_WRITE_000A_00_10);
}

QByteArray request(Sp::ProtocolCommand command, const Table &t, quint16 readoutAddress)
{
    switch (command) {
    case Sp::QC_READ_MEMORY:
        return memoryRead(readoutAddress, 12);
    case Sp::QC_COMMAND_81_86:
        return QByteArray("\x81\x86", 2);
    case Sp::QC_WRITE_0001_01_DF:
        return rawWrite(0x0001, nibbles(0x01) + debugFlag(t));
    case Sp::QC_WRITE_0001_00_DF:
        return rawWrite(0x0001, nibbles(0x00) + debugFlag(t));
    case Sp::QC_WRITE_0200_TF_00:
        return rawWrite(0x0200, timeFormat(t) + nibbles(0x00));
    case Sp::QC_WRITE_0200_TF_01:
        return rawWrite(0x0200, timeFormat(t) + nibbles(0x01));
    case Sp::QC_WRITE_0001_00_12:
        return memoryWrite(0x0001, 0x00, 0x12);
    case Sp::QC_WRITE_0001_DF_11:
        return rawWrite(0x0001, debugFlag(t) + nibbles(0x11));
    case Sp::QC_WRITE_0001_DF_10:
        return rawWrite(0x0001, debugFlag(t) + nibbles(0x10));
    case Sp::QC_COMMAND_8D:
        return QByteArray(1, char(0x8D)) + nibbles(0x00);
    case Sp::QC_WRITE_0001_DF_00:
        return rawWrite(0x0001, debugFlag(t) + nibbles(0x00));
    case Sp::QC_WRITE_0001_DF_01:
        return rawWrite(0x0001, debugFlag(t) + nibbles(0x01));
    case Sp::QC_WRITE_001B_YEAR_DATEFORMAT: {
        const int mcu = tableInt(t, "mcutype");
        const bool withYear = mcu == 1 || (mcu == 0 && tableInt(t, "q_flag_year") == 1);
        const quint8 year = withYear ? quint8(tableInt(t, "q_startyear") - 2000) : 0;
        return memoryWrite(0x001B, year, tableInt(t, "q_dateformat") == 1 ? 0x01 : 0x00);
    }
    case Sp::QC_WRITE_001C_MEMORY_ENDYEAR:
        return memoryWrite(0x001C, quint8(tableInt(t, "q_memory_count")), quint8(tableInt(t, "q_endyear") - 2000));
    case Sp::QC_WRITE_001D_MEMORY_HIGH:
        return memoryWrite(0x001D, 0x00, quint8(tableInt(t, "q_memory_count") >> 8));
    case Sp::QC_WRITE_0111_BLEWAY: {
        const int way = tableInt(t, "q_bleway");
        return memoryWrite(0x0111, 0x00, way == 2 ? 0xDD : way == 1 ? 0x01 : 0x00);
    }
    case Sp::QC_WRITE_001A_TEMP_UNIT:
        return memoryWrite(0x001A, oneOrTwo(tableInt(t, "q_tempset")), oneOrTwo(tableInt(t, "q_unitset")));
    case Sp::QC_WRITE_0033_HYPO: {
        const int hypo = tableInt(t, "q_sethypo");
        qDebug() << "Sethypo = " << hypo;
        return memoryWrite(0x0033, 0x00, quint8(hypo));
    }
    case Sp::QC_READ_10E6:
        return memoryRead(0x10E6, 2);
    case Sp::QC_COMMAND_91:
        return QByteArray(1, char(0x91));
    case Sp::QC_COMMAND_9A_1:
        return QByteArray("\x9A\x01", 2);
    case Sp::QC_COMMAND_9A_2:
        return QByteArray("\x9A\x02", 2);
    case Sp::QC_COMMAND_9A_3:
        return QByteArray("\x9A\x03", 2);
    case Sp::QC_WRITE_021E_00_01:
        return memoryWrite(0x021E, 0x00, 0x01);
    case Sp::QC_WRITE_021E_00_00:
        return memoryWrite(0x021E, 0x00, 0x00);
    case Sp::QC_WRITE_0007_FFFF:
        return memoryWrite(0x0007, 0xFF, 0xFF);
    case Sp::QC_WRITE_0008_FFFF:
        return memoryWrite(0x0008, 0xFF, 0xFF);
    case Sp::QC_WRITE_0009_FFFF:
        return memoryWrite(0x0009, 0xFF, 0xFF);
    case Sp::QC_COMMAND_E0:
        return QByteArray("\xE0\x01\xE1", 3);
    case Sp::QC_WRITE_FLAGS: {
        QByteArray out("\xE1\x01\x05", 3);
        for (const char *key :
            { "q_flag_default", "q_flag_nomark", "q_flag_premeal", "q_flag_postmeal", "q_flag_fasting" })
            out.append(char(tableInt(t, key) & 0xFF));
        char check = 0;
        for (char c : out)
            check ^= c;
        out.append(check);
        return out;
    }
    case Sp::QC_WRITE_000A_00_10:
        return memoryWrite(0x000A, 0x00, 0x10);
    default:
        return QByteArray();
    }
}

} // namespace FactoryCommands
