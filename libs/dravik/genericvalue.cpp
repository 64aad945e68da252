/*
 * Reads a stored integer's 32 bits as a float without converting the number: 0x3F800000 gives 1.0,
 * not 1065353216.0.
 */
#include "genericvalue.h"

#include <cstring>

GenericValue::GenericValue()
    : scaledValue(0)
{
}

float GenericValue::valueToFloat(bool scaled) const
{
    const quint32 bits = scaled ? scaledValue.toUInt() : value.toUInt();
    static_assert(sizeof(float) == sizeof(quint32), "float is not 32 bits wide");
    float result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}
