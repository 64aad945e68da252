#ifndef MODELCHECKER_NUMBERS_H
#define MODELCHECKER_NUMBERS_H

#include <QString>

#include "cohelper.h"

// How the checks read numbers held in default values and settings. A text
// that does not convert reads as 0; blanks around a number are ignored.
namespace checknumbers {

// The frequent plain form read without the general conversion: an optional
// "-" and up to 18 decimal digits, the first not 0 unless it is the only
// one. It reads alike in decimal and in C notation; false for any other
// text (which the callers then convert in full).
inline bool plainDecimal(const QString &text, qint64 &value)
{
    const int size = text.size();
    const QChar *data = text.constData();
    int at = 0;
    const bool negative = size > 0 && data[0] == QLatin1Char('-');
    if (negative)
        at = 1;
    const int digits = size - at;
    if (digits < 1 || digits > 18 || (digits > 1 && data[at] == QLatin1Char('0')))
        return false;
    qint64 number = 0;
    for (; at < size; ++at) {
        const ushort c = data[at].unicode();
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    value = negative ? -number : number;
    return true;
}

// C notation: a leading 0x hexadecimal, a leading 0 octal, else decimal,
// read as the one reading of value texts reads an UNSIGNED64 or
// UNSIGNED32 value, so that the checks of object values agree with the
// generated files.
inline quint64 cUnsigned(const QString &text)
{
    const COHelper::IntegerValue value = COHelper::readInteger(CAN::UNSIGNED64, text);
    return value.isOk() ? value.bits : 0;
}

inline quint32 cUnsigned32(const QString &text)
{
    const COHelper::IntegerValue value = COHelper::readInteger(CAN::UNSIGNED32, text);
    return value.isOk() ? quint32(value.bits) : 0;
}

inline qint64 cSigned(const QString &text)
{
    qint64 plain = 0;
    if (plainDecimal(text, plain))
        return plain;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 0);
    return ok ? value : 0;
}

inline qint64 decimal(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace checknumbers

#endif // MODELCHECKER_NUMBERS_H
