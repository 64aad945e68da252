#ifndef CNUMBER_H
#define CNUMBER_H

#include <QString>

// A number in the C convention of base prefixes: 0x or 0X hexadecimal, a
// leading 0 octal, else decimal. Anything that is no number in full gives
// ok false.
inline qulonglong readCNumber(const QString &text, bool *ok)
{
    return text.toULongLong(ok, 0);
}

#endif // CNUMBER_H
