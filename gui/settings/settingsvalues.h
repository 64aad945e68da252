#ifndef SETTINGSVALUES_H
#define SETTINGSVALUES_H

// How the settings pages read a stored text back into a widget. Every
// setting is stored as text; the pages differ in how strictly they read a
// switch or a number, so each page names the reader its settings use:
//
//   isExactlyOne     "1" and nothing else (no blank, no "01", no "true")
//   isDecimalOne     the text read as a decimal integer is 1 (" 1" too)
//   readUnsigned     an unsigned number in C notation (0x hexadecimal,
//                    leading 0 octal, else decimal); 0 when it is none
//   readLow8         the low 8 bits of readUnsigned (257 reads 1)
//   readSigned       a signed number in C notation; 0 when it is none
//   isNotZero        readSigned is not 0 (so "-1" and "0x10" are on)
//   readDecimal      a signed decimal integer as written (no blanks, no C
//                    notation); 0 when it is none
//
// Blanks around a number are ignored by the C-notation readers; a text that is
// not a number in full reads as 0.

#include "cnumber.h"

#include <QString>

namespace SettingsValue {

inline bool isExactlyOne(const QString &text)
{
    return text == QLatin1String("1");
}

inline bool isDecimalOne(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    return ok && value == 1;
}

inline qulonglong readUnsigned(const QString &text)
{
    // A minus sign is no unsigned number, whatever the conversion makes of
    // it.
    if (text.trimmed().startsWith(QLatin1Char('-')))
        return 0;
    bool ok = false;
    const qulonglong value = readCNumber(text.trimmed(), &ok);
    return ok ? value : 0;
}

inline quint8 readLow8(const QString &text)
{
    return quint8(readUnsigned(text) & 0xFF);
}

inline qlonglong readSigned(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 0);
    return ok ? value : 0;
}

inline qlonglong readDecimal(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

inline bool isNotZero(const QString &text)
{
    return readSigned(text) != 0;
}

// The stored form of a switch: "1" or "0".
inline QString switchText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace SettingsValue

#endif // SETTINGSVALUES_H
