#ifndef MODELCHECKER_NUMBERS_H
#define MODELCHECKER_NUMBERS_H

#include <QString>

// How the checks read numbers held in default values and settings. A text
// that does not convert reads as 0; blanks around a number are ignored.
namespace checknumbers {

// C notation: a leading 0x hexadecimal, a leading 0 octal, else decimal.
inline quint64 cUnsigned(const QString &text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 0);
    return ok ? value : 0;
}

inline quint32 cUnsigned32(const QString &text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 0);
    return ok ? value : 0;
}

inline qint64 cSigned(const QString &text)
{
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
