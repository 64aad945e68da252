#ifndef CTEXT_H
#define CTEXT_H

#include <QDateTime>
#include <QLocale>
#include <QString>

// Small text rules of generated C shared by the J1939 writers.
namespace CText {

// A text that cannot close the C comment it is written into.
inline QString commentSafe(QString text)
{
    return text.replace(QLatin1String("*/"), QLatin1String("* /"));
}

// A setting read as a decimal integer: 0 when unset or no number.
inline int decimal(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

// A setting read as an unsigned number in C notation ("0x" hexadecimal, a
// leading 0 octal, else decimal): 0 when unset or no number.
inline quint64 cUnsigned(const QString &text)
{
    bool ok = false;
    const quint64 value = text.trimmed().toULongLong(&ok, 0);
    return ok ? value : 0;
}

// The local date and time of a generated file's banner, in Qt's text date
// form with C-locale names.
inline QString bannerDate()
{
    return QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
}

} // namespace CText

#endif // CTEXT_H
