#ifndef CANMESSAGE_H
#define CANMESSAGE_H

#include "cantimestamp.h"
#include "dravik_global.h"

#include "cantypes.h"

#include <QByteArray>
#include <QDataStream>
#include <QMetaType>

namespace CAN {

// State of a CAN controller. Registered with the meta-type system for
// programs that pass it through queued connections; the library itself does
// not use it.
enum CanState {
    CS_Unknown = 0,
    CS_ErrorActive = 1,
    CS_ErrorWarning = 2,
    CS_ErrorPassive = 3,
    CS_BusOff = 4
};

// One CAN or CAN FD frame: identifier, up to 64 data bytes and six flags
// whose meaning the user of the library decides.
//
// Stream record (17 + length bytes): qint32 magic 0xC0DE1EFF, qint16
// version 1, qint8 length, the valid data bytes, then flag2, qint32 id,
// flag1, flag5, flag3, flag4, flag6.
//
// A length above maxDataLength is taken as maxDataLength wherever a length
// enters (constructor, stream reader, byte-range helper) or leaves (stream
// writer), so nothing reads or writes past the data array.
struct DRAVIK_EXPORT CanMessage
{
    static constexpr int maxDataLength = 64;

    CanMessage() = default;
    // Copies byteCount bytes from data (up to 64; none when data is null).
    CanMessage(unsigned int identifier, unsigned int byteCount, unsigned char *data);

    // The bytes data[from] to data[to - 1] (to = -1 means to = length); with
    // append false in reverse order, data[to - 1] first. The run is bounded
    // by the data array, not by length.
    QByteArray dataToByteArray(int from, int to, bool append) const;

    // Reads the fields that follow the magic number and the version.
    void deserializeVersion1(QDataStream &stream);

    quint32 id = 0;
    quint8 length = 0;
    quint8 data[maxDataLength] = {};
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    bool flag4 = false;
    bool flag5 = false;
    bool flag6 = false;
};

// A frame as received from a CAN interface: its reception time and three
// further fields that the library only carries.
//
// Stream record (44 + length bytes): qint32 magic 0xC0DE1EFF, qint16
// version 1, qint32 auxInt, qint16 auxShort, auxFlag, then the complete
// time-stamp record and the complete frame record.
struct DRAVIK_EXPORT CanRxMessage
{
    // Reads the fields that follow the magic number and the version; the
    // nested records are read by their own readers.
    void deserializeVersion1(QDataStream &stream);

    CanTimeStamp timeStamp;
    CanMessage message;
    bool auxFlag = false;
    qint32 auxInt = 0;
    qint16 auxShort = 0;
};

DRAVIK_EXPORT QDataStream &operator<<(QDataStream &stream, const CanMessage &message);
DRAVIK_EXPORT QDataStream &operator>>(QDataStream &stream, CanMessage &message);
DRAVIK_EXPORT QDataStream &operator<<(QDataStream &stream, const CanRxMessage &message);
DRAVIK_EXPORT QDataStream &operator>>(QDataStream &stream, CanRxMessage &message);

} // namespace CAN

Q_DECLARE_TYPEINFO(CAN::CanMessage, Q_MOVABLE_TYPE);
Q_DECLARE_TYPEINFO(CAN::CanRxMessage, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(CAN::CanMessage)
Q_DECLARE_METATYPE(CAN::CanRxMessage)
Q_DECLARE_METATYPE(CAN::CanState)

#endif // CANMESSAGE_H
