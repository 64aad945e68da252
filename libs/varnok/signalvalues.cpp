/*
 * Compares CANopen object values and streams them as versioned records, with the fields read back
 * in the order they were written.
 */
#include "signalvalues.h"

namespace {
// A change to the record's fields or their order needs a new number, since the reader accepts this
// one alone.
constexpr qint16 recordVersion = 1;
}

J1939Value::J1939Value() = default;

CANopenObjectValue::CANopenObjectValue() = default;

CANopenObjectValue::~CANopenObjectValue() = default;

bool CANopenObjectValue::operator==(const CANopenObjectValue &other) const
{
    return value == other.value
        && attributeByte1 == other.attributeByte1
        && attributeByte2 == other.attributeByte2
        && attributeReal1 == other.attributeReal1
        && attributeReal2 == other.attributeReal2
        && auxValue == other.auxValue;
}

QDataStream &operator<<(QDataStream &stream, const CANopenObjectValue &value)
{
    stream << recordVersion << value.value << value.attributeByte1 << value.attributeByte2
           << value.attributeReal1 << value.attributeReal2 << value.auxValue;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, CANopenObjectValue &value)
{
    qint16 version = 0;
    stream >> version;
    // An empty stream leaves the version at 0, which is refused here as well.
    if (version != recordVersion)
        return stream;
    stream >> value.value >> value.attributeByte1 >> value.attributeByte2
           >> value.attributeReal1 >> value.attributeReal2 >> value.auxValue;
    return stream;
}
