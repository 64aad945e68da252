#ifndef OBJECTDATABASE_COPY_H
#define OBJECTDATABASE_COPY_H

#include <QtGlobal>

// CANopen data type code (CiA 301) of a network-variable area that starts at
// the index: 0xA000/0xA480 INTEGER8, 0xA040/0xA4C0 UNSIGNED8, 0xA0C0/0xA540
// INTEGER16, 0xA100/0xA580 UNSIGNED16, 0xA1C0/0xA640 INTEGER32, 0xA200/0xA680
// UNSIGNED32. Every other index, also one inside an area, gives 0.
quint16 index2DataType(quint16 index);

// Lines 254 (object clipboard) and 255 (import staging) are scratch lines of
// the model, never lines of the device.
inline bool isScratchLine(quint8 line)
{
    return line == 254 || line == 255;
}

#endif // OBJECTDATABASE_COPY_H
