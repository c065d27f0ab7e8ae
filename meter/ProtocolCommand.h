#pragma once

#include <QMetaType>

namespace Sp {

// Commands of the three meter protocols. Framed commands are named after their
// tags; values above CMND are meter error replies.
enum ProtocolCommand {
    NONE = 0,
    GLUC = 1,
    GLUE = 2,
    NCOT = 3,
    RSNB = 4,
    WSNB = 5,
    RTIM = 6,
    WTIM = 7,
    SVDT = 8,
    DELD = 9,
    READ_RING_POINTER = 10,
    QC_READ_MEMORY = 13,
    QC_COMMAND_81_86 = 14,
    QC_WRITE_0001_01_DF = 15,
    QC_WRITE_0001_00_DF = 16,
    QC_WRITE_0200_TF_00 = 17,
    QC_WRITE_0200_TF_01 = 18,
    QC_WRITE_0001_00_12 = 19,
    QC_WRITE_0001_DF_11 = 20,
    QC_WRITE_0001_DF_10 = 21,
    QC_COMMAND_8D = 22,
    QC_WRITE_0001_DF_00 = 23,
    QC_WRITE_0001_DF_01 = 24,
    QC_WRITE_001B_YEAR_DATEFORMAT = 25,
    QC_WRITE_001C_MEMORY_ENDYEAR = 26,
    QC_WRITE_001D_MEMORY_HIGH = 27,
    QC_WRITE_0111_BLEWAY = 28,
    QC_WRITE_001A_TEMP_UNIT = 29,
    QC_WRITE_0033_HYPO = 30,
    QC_READ_10E6 = 31,
    WBLE = 32,
    RBLE = 33,
    CBLE = 34,
    DBLE = 35,
    QC_COMMAND_91 = 37,
    QC_COMMAND_9A_1 = 38,
    QC_COMMAND_9A_2 = 39,
    QC_COMMAND_9A_3 = 40,
    QC_WRITE_021E_00_01 = 41,
    QC_WRITE_021E_00_00 = 42,
    QC_WRITE_0007_FFFF = 43,
    QC_WRITE_0008_FFFF = 44,
    QC_WRITE_0009_FFFF = 45,
    WKY1 = 46,
    RKY1 = 47,
    QC_COMMAND_E0 = 48,
    QC_WRITE_FLAGS = 49,
    QC_WRITE_000A_00_10 = 50,
    RAPN = 51,
    WAPN = 52,
    CMND = 53,
    TOUT = 54,
    HEAD = 55,
    SIZE = 56,
    ECRC = 57,
};

// Every reply tag above this value is a meter error.
constexpr int LastNonErrorCommand = CMND;

} // namespace Sp

Q_DECLARE_METATYPE(Sp::ProtocolCommand)
