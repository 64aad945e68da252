#ifndef CNUMBER_H
#define CNUMBER_H

#include <QString>

#include "cohelper.h"

// Sub-object values as the object masks read them, through the one reading
// of value texts (COHelper::readInteger): C notation with an optional sign,
// 0x or 0X hexadecimal, a leading 0 octal, else decimal.

// An unsigned 64-bit number; ok false for anything that is none in full.
inline qulonglong readCNumber(const QString &text, bool *ok)
{
    const COHelper::IntegerValue value = COHelper::readInteger(CAN::UNSIGNED64, text);
    if (ok)
        *ok = value.isOk();
    return value.isOk() ? value.toUnsigned() : 0;
}

// The same reading for one width: a text that is no number (the empty text
// and a "$NODEID" formula included) or does not fit the type reads as 0.
inline quint32 readCUInt32(const QString &text)
{
    const COHelper::IntegerValue value = COHelper::readInteger(CAN::UNSIGNED32, text);
    return value.isOk() ? quint32(value.toUnsigned()) : 0;
}

// An UNSIGNED32 text read as a signed 32-bit number: what lies above the
// signed range ("0x80000000") reads as 0, which the SRDO signature takes
// for a COB-ID that cannot be signed.
inline qint32 readCInt32(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 0);
    return ok ? qint32(value) : 0;
}

inline quint64 readCUInt64(const QString &text)
{
    const COHelper::IntegerValue value = COHelper::readInteger(CAN::UNSIGNED64, text);
    return value.isOk() ? value.toUnsigned() : 0;
}

#endif // CNUMBER_H
