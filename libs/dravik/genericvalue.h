#ifndef GENERICVALUE_H
#define GENERICVALUE_H

#include "dravik_global.h"

#include <QVariant>

// One sampled value of a signal: the value as received, the value after
// scaling, and one further integer that the value carries.
class DRAVIK_EXPORT GenericValue
{
public:
    GenericValue();

    // The raw value (scaled false) or the scaled value (scaled true)
    // converted to an unsigned 32-bit integer, whose bits are then read as
    // an IEEE 754 single-precision number. A variant that does not convert
    // gives the bit pattern 0, that is 0.0.
    float valueToFloat(bool scaled) const;

    QVariant value;
    QVariant scaledValue;
    qint32 auxValue = 0;
};

#endif // GENERICVALUE_H
