// The factory read-out of protocol 3: twelve bytes of meter memory per
// request, each byte as a three-byte group, decoded into the q_ settings.
#include "app/Settings.h"
#include "meter/FactoryCommands.h"
#include "meter/SerialComm.h"
#include "meter/SerialProtocol3.h"

#include <QDebug>
#include <cstring>

using namespace MeterPacket;

namespace {

// The twelve memory bytes of a block reply and the forms the layouts read.
struct Block {
    // Expected to hold 36 bytes, three for each of the twelve memory bytes.
    QByteArray reply;
    // Group k starts at reply byte 3k, which is skipped; the two after it carry the value. Memory
    // byte 4 comes from reply bytes 13 and 14.
    quint8 m(int k) const { return nibbleValue(byteAt(reply, 3 * k + 1), byteAt(reply, 3 * k + 2)); }
    // Low byte first: 0x34 followed by 0x12 gives 52 + 256 * 18 = 4660, or 0x1234.
    int w(int k) const { return m(k) + 256 * m(k + 1); }
    float floatOf(quint8 b0, quint8 b1, quint8 b2, quint8 b3) const
    {
        // The lowest byte comes first, and memcpy reinterprets the bits without breaking aliasing
        // rules. Bytes 00 00 80 3F make 0x3F800000, which is 1.0.
        const quint32 bits = quint32(b0) | quint32(b1) << 8 | quint32(b2) << 16 | quint32(b3) << 24;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    QString f(int k) const { return QString::asprintf("%.3f", double(floatOf(m(k), m(k + 1), m(k + 2), m(k + 3)))); }
    QString t() const
    {
        QString text;
        // Takes all twelve bytes and does not stop at a zero byte.
        for (int k = 0; k < 12; ++k)
            text.append(QChar(m(k)));
        return text;
    }
    int year(int k) const { return 2000 + m(k); }
    // Folds any byte into 0 to 2, so an unexpected 0xFF (255) becomes 0 instead of an out-of-range
    // choice.
    int mod3(int k) const { return m(k) % 3; }
    // The index counts reply bytes, not memory bytes, and the result is signed. raw(16) and
    // raw(17) are the two value characters of memory byte 5.
    int raw(int i) const { return qint8(byteAt(reply, i)); }
};

// Six words, at memory bytes 0, 2, ... 10, under their keys.
void insertWords(QHash<QString, QVariant> &table, const Block &b, std::initializer_list<const char *> keys)
{
    // At most six keys fit, because a seventh would read memory byte 12, past the end of the
    // block.
    int k = 0;
    for (const char *key : keys) {
        table.insert(key, b.w(k));
        k += 2;
    }
}

void insertErrorFlags(QHash<QString, QVariant> &table, int e)
{
    // The value 1 has its own display, with dots for the higher bits. Other values show bits 3 to
    // 0 one by one: 6 gives O, X, X, O. Higher bits are ignored.
    if (e == 1) {
        table.insert("q_errcode_8", ".");
        table.insert("q_errcode_4", ".");
        table.insert("q_errcode_2", ".");
        table.insert("q_errcode_1", "X");
        return;
    }
    auto flag = [e](int bit) { return QString(e & (1 << bit) ? "X" : "O"); };
    table.insert("q_errcode_8", flag(3));
    table.insert("q_errcode_4", flag(2));
    table.insert("q_errcode_2", flag(1));
    table.insert("q_errcode_1", flag(0));
}

} // namespace

void SerialProtocol3::readQcData()
{
    m_table = Settings::instance()->getSettings();
    // The mode fixes start address and decoder together; parseQcData later picks the decoder from
    // m_colorMeter, so the two must stay in step.
    if (m_table.value("target_mode").toString() == QLatin1String("MODE_COLORMETER")) {
        m_colorMeter = 1;
        m_readoutAddress = 0x1800;
    } else {
        m_colorMeter = 0;
        m_readoutAddress = 0x1000;
    }
    requestNextQcData();
}

void SerialProtocol3::requestNextQcData()
{
    const QByteArray request = FactoryCommands::request(Sp::QC_READ_MEMORY, m_table, m_readoutAddress);
    // Bypasses requestCommand, so neither m_state nor the list index is touched. m_command has to
    // be set before sending, because handleBytes and timerEvent recognise a factory block by it.
    m_command = Sp::QC_READ_MEMORY;
    m_waitCounter = 0;
    const qint64 written = sendRequest(request);
    qDebug() << "qc read" << hex(request) << "written" << written;
}

void SerialProtocol3::parseQcData(QByteArray reply)
{
    if (m_colorMeter == 1)
        parseQcData_cs_color(reply);
    else
        parseQcData_default(reply);
}

// Blocks 0xF600 to 0xF630 and 0xF648 to 0xF9A4 that both layouts share.
void SerialProtocol3::decodeQcCommon(const QByteArray &reply)
{
    const Block b { reply };
    QHash<QString, QVariant> &t = m_table;
    // Nothing in the reply is compared with the address; it is taken as the answer to the last
    // request. The address may therefore move on only after decoding.
    switch (m_readoutAddress) {
    case 0xF600:
        m_firmware = b.t();
        t.insert("q_fwdate", m_firmware);
        break;
    case 0xF60C:
        m_firmware = b.t();
        t.insert("q_fwtime", m_firmware);
        break;
    case 0xF630:
        t.insert("q_current_data", b.w(0));
        t.insert("q_temp_data", b.w(2));
        insertErrorFlags(t, b.w(6));
        break;
    case 0xF648:
        t.insert("q_square_sum", b.w(6));
        break;
    default:
        break;
    }
}

void SerialProtocol3::parseQcData_cs_color(QByteArray reply)
{
    // This is the block after 0xF998. It is requested like the others, but its arrival only marks
    // the end and its content is not decoded.
    if (m_readoutAddress == 0xF9A4) {
        endReadout();
        return;
    }
    const Block b { reply };
    QHash<QString, QVariant> &t = m_table;
    qDebug() << "memory = " << (int(m_readoutAddress) - 0x1800) / 12 + 1;
    decodeQcCommon(reply);
    const quint16 a = m_readoutAddress;
    if (a == 0x1800) {
        t.insert("q_avref", b.w(0));
        t.insert("q_daccalwork", b.w(2));
        t.insert("q_daccalthird", b.w(4));
        t.insert("q_gainslope", b.f(6));
        // The float begins in the last two bytes of this block, so they are kept for 0x180C, which
        // must be read next.
        m_floatCarry = QByteArray(1, char(b.m(10))) + QByteArray(1, char(b.m(11)));
    } else if (a == 0x180C) {
        const float ycut = b.floatOf(byteAt(m_floatCarry, 0), byteAt(m_floatCarry, 1), b.m(0), b.m(1));
        t.insert("q_gainYcut", QString::asprintf("%.3f", double(ycut)));
        t.insert("q_qc_5", b.mod3(2));
        t.insert("q_qc_10", b.mod3(3));
        t.insert("q_current_qc", b.mod3(4));
        t.insert("q_lcd", b.mod3(5));
        t.insert("q_fuel_gage", b.mod3(6));
        t.insert("q_sound", b.mod3(7));
    } else if (a == 0x18FC) {
        t.insert("q_hourmodeflag", b.m(4));
        t.insert("q_timeformat_upper", b.raw(16));
        t.insert("q_timeformat_lower", b.raw(17));
    } else if (a == 0x1914) {
        qDebug() << "start qc address";
    } else if (a == 0xF618) {
        insertWords(t, b,
            { "q_withoutIR_0", "q_withoutIR_1", "q_withoutIR_2", "q_withoutIR_3", "q_withIR_code5_0",
                "q_withIR_code5_1" });
    } else if (a == 0xF624) {
        insertWords(t, b,
            { "q_withIR_code5_3", "q_withIR_code5_4", "q_withIR_code10_1", "q_withIR_code10_2", "q_withIR_code10_3",
                "q_withIR_code10_4" });
    } else if (a == 0xF630) {
        t.insert("q_r1", b.w(8));
        t.insert("q_r2", b.w(10));
    } else if (a == 0xF63C) {
        t.insert("q_r3", b.w(0));
        t.insert("q_4", b.w(2));
        t.insert("q_r5", b.w(4));
        t.insert("q_niso_qc_p623", b.w(6));
        t.insert("q_niso_qc_p628", b.w(8));
        // Computed here from the two words; the default layout reads this value from the meter
        // instead.
        t.insert("q_niso_qc_pDiff", b.w(6) - b.w(8));
    } else if (a == 0xF998) {
        // Each part of the version is the sum of two memory bytes.
        t.insert("q_fw_version", QString::asprintf("%d %d %d", b.m(0) + b.m(1), b.m(2) + b.m(3), b.m(4) + b.m(5)));
    } else if (a != 0x1884 && a < 0xF600) {
        qDebug() << "not yet";
    }
    moveToNextQcBlock(0x1914);
}

void SerialProtocol3::parseQcData_default(QByteArray reply)
{
    if (m_readoutAddress == 0xF9A4) {
        endReadout();
        return;
    }
    const Block b { reply };
    QHash<QString, QVariant> &t = m_table;
    decodeQcCommon(reply);
    const quint16 a = m_readoutAddress;
    if (a == 0x1000) {
        t.insert("q_avref", b.w(0));
        t.insert("q_daccalwork", b.w(2));
        t.insert("q_daccalthird", b.w(4));
    } else if (a == 0x100C) {
        t.insert("q_gainslope", b.f(0));
        t.insert("q_gainYcut", b.f(4));
        t.insert("q_unitset", b.m(8));
        t.insert("q_tempset", b.m(9));
        t.insert("q_dateformat", b.m(10));
        t.insert("q_startyear", b.year(11));
    } else if (a == 0x1018) {
        t.insert("q_endyear", b.year(0));
        t.insert("q_memory_count", b.w(1));
        t.insert("q_bleway", b.m(10) == 0xDD ? 2 : int(b.m(10)));
    } else if (a == 0x1078) {
        t.insert("q_codevalue", b.m(9));
        static const char *const debugTexts[] = { "OFF", "ON(1)", "ON(2)", "\xEB\xB6\x88\xEB\x9F\x89" };
        // The bound keeps the index inside the four texts; a larger byte shows as N/A.
        t.insert("q_debugflag", b.m(10) < 4 ? QString::fromUtf8(debugTexts[b.m(10)]) : QStringLiteral("N/A"));
        // Reply bytes 31 and 32 belong to memory byte 10, the same one that gives q_debugflag; 34
        // and 35 belong to byte 11.
        t.insert("q_debugflag_upper", b.raw(31));
        t.insert("q_debugflag_lower", b.raw(32));
        t.insert("q_hourmodeflag", b.m(11));
        t.insert("q_debugflag_next_upper", b.raw(34));
        t.insert("q_debugflag_next_lower", b.raw(35));
        qDebug() << "start qc address";
    } else if (a == 0xF618) {
        insertWords(
            t, b, { "q_ledoff_1", "q_ledoff_2", "q_ledoff_3", "q_ledoff_4", "q_ledon_code5_1", "q_ledon_code5_2" });
    } else if (a == 0xF624) {
        insertWords(t, b,
            { "q_ledon_code5_3", "q_ledon_code5_4", "q_ledon_code10_1", "q_ledon_code10_2", "q_ledon_code10_3",
                "q_ledon_code10_4" });
    } else if (a == 0xF630) {
        t.insert("q_current_outputCal_verify", b.w(8));
        t.insert("q_current_outputCal_verify2", b.w(10));
    } else if (a == 0xF63C) {
        t.insert("q_current_outputCal_verify3", b.w(0));
        t.insert("q_osc_fault", QString::asprintf("%f", double(b.floatOf(b.m(2), b.m(3), b.m(4), b.m(5)))));
        t.insert("q_niso_qc_p623", b.w(6));
        t.insert("q_niso_qc_p628", b.w(8));
        t.insert("q_niso_qc_pDiff", b.w(10));
    } else if (a == 0xF998) {
        // 0xF0 in byte 5 marks a four-part version and is not printed itself. Bytes 1, 0, 2, 0, 5,
        // 0xF0, 1, 3 give "1 2 5 4".
        if (b.m(5) == 0xF0)
            t.insert("q_fw_version",
                QString::asprintf("%d %d %d %d", b.m(0) + b.m(1), b.m(2) + b.m(3), b.m(4), b.m(6) + b.m(7)));
        else
            t.insert("q_fw_version", QString::asprintf("%d %d %d", b.m(0) + b.m(1), b.m(2) + b.m(3), b.m(4) + b.m(5)));
    } else if (a >= 0x1024 && a <= 0x106C) {
        qDebug() << "not yet";
    }
    moveToNextQcBlock(0x1078);
}

// The layout's own blocks end at lastLayoutBlock; the shared ones follow
// from 0xF600, with a jump from 0xF648 to the firmware blocks.
void SerialProtocol3::moveToNextQcBlock(quint16 lastLayoutBlock)
{
    // The comparisons are exact, so a layout's last block must lie a multiple of 12 above its
    // start. From 0x1000 to 0x1078 is 120 bytes, or 10 steps; from 0x1800 to 0x1914 is 276, or 23
    // steps. An end address off that grid would be stepped over.
    const quint16 a = m_readoutAddress;
    if (a == lastLayoutBlock)
        m_readoutAddress = 0xF600;
    else if (a == 0xF648)
        m_readoutAddress = 0xF998;
    else
        m_readoutAddress = quint16(a + 12);
    requestNextQcData();
}

void SerialProtocol3::endReadout()
{
    stopReplyTimer();
    qDebug() << "q_serialnumber" << m_table.value("q_serialnumber").toString() << "q_new_serialnumber"
             << m_table.value("q_new_serialnumber").toString();
    // The decoded values reach Settings only here, so a read-out that times out earlier does not
    // store its partial table.
    Settings::instance()->setSettings(m_table);
    // Cleared before the signal, so later bytes are no longer treated as a factory block.
    m_command = Sp::NONE;
    emit finishReadingQcData();
}
