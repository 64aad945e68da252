#ifndef CANTYPES_H
#define CANTYPES_H

// Types and name tables of the CAN and CANopen world shared by the project
// model, the generators, the importers and the signal libraries. The header
// needs nothing but Qt Core, so libraries outside the project model can use
// it without linking the database.

#include <QMap>
#include <QString>
#include <QtGlobal>

namespace CAN {

// Data type codes: the CiA 301 data type indices, extended from 100 upward
// by the system's own codes for unsigned bit fields of other widths and for
// the variable-length J1939 texts.
enum CANopenDataType : quint16 {
    NO_DATATYPE = 0x00,
    BOOLEAN = 0x01,
    INTEGER8 = 0x02,
    INTEGER16 = 0x03,
    INTEGER32 = 0x04,
    UNSIGNED8 = 0x05,
    UNSIGNED16 = 0x06,
    UNSIGNED32 = 0x07,
    REAL32 = 0x08,
    VISIBLE_STRING = 0x09,
    OCTET_STRING = 0x0A,
    UNICODE_STRING = 0x0B,
    TIME_OF_DAY = 0x0C,
    TIME_DIFFERENCE = 0x0D,
    DOMAIN = 0x0F,
    INTEGER24 = 0x10,
    REAL64 = 0x11,
    INTEGER40 = 0x12,
    INTEGER48 = 0x13,
    INTEGER56 = 0x14,
    INTEGER64 = 0x15,
    UNSIGNED24 = 0x16,
    UNSIGNED40 = 0x18,
    UNSIGNED48 = 0x19,
    UNSIGNED56 = 0x1A,
    UNSIGNED64 = 0x1B,

    // Unsigned bit fields of the widths that CiA 301 has no type for.
    UNSIGNED2 = 100,
    UNSIGNED3 = 101,
    UNSIGNED4 = 102,
    UNSIGNED5 = 103,
    UNSIGNED6 = 104,
    UNSIGNED7 = 105,
    UNSIGNED9 = 106,
    UNSIGNED10 = 107,
    UNSIGNED11 = 108,
    UNSIGNED12 = 109,
    UNSIGNED13 = 110,
    UNSIGNED14 = 111,
    UNSIGNED15 = 112,
    UNSIGNED19 = 117,
    UNSIGNED18 = 118,
    UNSIGNED21 = 119,
    // J1939 texts of variable length: ended by a NUL or by an asterisk.
    VIS_STRING_NULL = 120,
    VIS_STRING_ASTERIKS = 121,
    UTF8_STRING = 124,
    UNSIGNED29 = 129
};

// Kinds of CAN error frames; their names are in errorFrameMap.
enum ErrorFrameType : quint8 {
    STUFF_ERROR = 1,
    FORM_ERROR = 2,
    ACK_ERROR = 3,
    BIT_ERROR = 4,
    FAST_DATA_BIT_ERROR = 5,
    CRC_ERROR = 6,
    DATA_LENGTH_ERROR = 7,
    UNSPECIFIED_ERROR = 8
};

inline const QMap<quint8, QString> errorFrameMap = {
    {STUFF_ERROR, QStringLiteral("Stuff error")},
    {FORM_ERROR, QStringLiteral("Form error")},
    {ACK_ERROR, QStringLiteral("Acknowledgment error")},
    {BIT_ERROR, QStringLiteral("Bit error")},
    {FAST_DATA_BIT_ERROR, QStringLiteral("Fast data bit error")},
    {CRC_ERROR, QStringLiteral("CRC error")},
    {DATA_LENGTH_ERROR, QStringLiteral("Data length error")},
    {UNSPECIFIED_ERROR, QStringLiteral("unspecified error")},
};

} // namespace CAN

namespace CANopen {

enum ObjectCode : qint32 {
    VAR = 7,
    ARRAY = 8,
    RECORD = 9
};

// Kinds of CANopen messages; each enumerator bears the name of its text.
enum MessageType : qint32 {
    UNKNOWN = 0,
    SDO_REQ = 1,
    SDO_RES = 2,
    SDO_SEGSTARTSTOP = 3,
    SDO_ABORT = 4,
    SYNC = 5,
    SRDO = 6,
    PDO = 7,
    NMT = 8,
    EMCY = 9,
    NMT_EC = 10,
    NMT_EC_BOOTUP = 11,
    TIME = 12,
    LSS_REQ = 13,
    LSS_RES = 14,
    SDO_DYN_REQ = 15,
    FLYMA = 16,
    INFO = 17,
    Sleep = 18,
    GFC = 19
};

// Built after errorFrameMap (declaration order within the header), released
// before it.
inline const QMap<MessageType, QString> messageTypeStrings = {
    {UNKNOWN, QStringLiteral("UNKNOWN")},
    {SDO_REQ, QStringLiteral("SDO_REQ")},
    {SDO_RES, QStringLiteral("SDO_RES")},
    {SDO_SEGSTARTSTOP, QStringLiteral("SDO_SEGSTARTSTOP")},
    {SDO_ABORT, QStringLiteral("SDO_ABORT")},
    {SYNC, QStringLiteral("SYNC")},
    {SRDO, QStringLiteral("SRDO")},
    {PDO, QStringLiteral("PDO")},
    {NMT, QStringLiteral("NMT")},
    {EMCY, QStringLiteral("EMCY")},
    {NMT_EC, QStringLiteral("NMT_EC")},
    {NMT_EC_BOOTUP, QStringLiteral("NMT_EC_BOOTUP")},
    {TIME, QStringLiteral("TIME")},
    {LSS_REQ, QStringLiteral("LSS_REQ")},
    {LSS_RES, QStringLiteral("LSS_RES")},
    {SDO_DYN_REQ, QStringLiteral("SDO_DYN_REQ")},
    {FLYMA, QStringLiteral("FLYMA")},
    {INFO, QStringLiteral("INFO")},
    {Sleep, QStringLiteral("Sleep")},
    {GFC, QStringLiteral("GFC")},
};

} // namespace CANopen

#endif // CANTYPES_H
