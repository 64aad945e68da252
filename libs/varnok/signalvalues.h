#ifndef SIGNALVALUES_H
#define SIGNALVALUES_H

#include "libvarnok_global.h"

#include "genericvalue.h"

#include <QDataStream>

// One value of a J1939 signal: a GenericValue without additions.
class LIBVARNOK_EXPORT J1939Value : public GenericValue
{
public:
    J1939Value();
};

// One value of a CANopen object, with four attributes that the library only
// carries, compares and streams.
//
// Stream record: qint16 version 1, the raw value as QVariant, qint8
// attributeByte1, qint8 attributeByte2, double attributeReal1, double
// attributeReal2, qint32 auxValue. The scaled value is not part of it.
class LIBVARNOK_EXPORT CANopenObjectValue : public GenericValue
{
public:
    CANopenObjectValue();
    ~CANopenObjectValue();
    CANopenObjectValue(const CANopenObjectValue &) = default;
    CANopenObjectValue &operator=(const CANopenObjectValue &) = default;

    // Raw value, attributes and auxValue are equal; the scaled value takes
    // no part. Doubles are compared exactly, so a NaN attribute is equal to
    // nothing.
    bool operator==(const CANopenObjectValue &other) const;

    qint8 attributeByte1 = 0;
    qint8 attributeByte2 = 0;
    double attributeReal1 = 0.0;
    double attributeReal2 = 0.0;
};

LIBVARNOK_EXPORT QDataStream &operator<<(QDataStream &stream, const CANopenObjectValue &value);
// A record of another version is left in the stream behind its version and
// leaves the value unchanged.
LIBVARNOK_EXPORT QDataStream &operator>>(QDataStream &stream, CANopenObjectValue &value);

#endif // SIGNALVALUES_H
