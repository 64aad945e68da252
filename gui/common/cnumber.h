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

// The same reading for one width, as the object masks read sub-object
// values: a text that is no number (the empty text and a "$NODEID" formula
// included) or does not fit the width reads as 0.
inline quint32 readCUInt32(const QString &text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 0);
    return ok ? quint32(value) : 0;
}

inline qint32 readCInt32(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 0);
    return ok ? qint32(value) : 0;
}

inline quint64 readCUInt64(const QString &text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 0);
    return ok ? quint64(value) : 0;
}

#endif // CNUMBER_H
