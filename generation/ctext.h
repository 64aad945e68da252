#ifndef CTEXT_H
#define CTEXT_H

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

// Small text rules of generated C shared by the J1939 writers.
namespace CText {

// The prefix followed by the number in at least width lower-case
// hexadecimal digits, padded with zeros: one allocation of the final size,
// filled in place (indices and sub-indices are formatted for every row).
template <int PrefixSize>
inline QString prefixedHex(const char (&prefix)[PrefixSize], quint32 value, int width)
{
    static const char digits[] = "0123456789abcdef";
    char buffer[8];
    int count = 0;
    do {
        buffer[7 - count++] = digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    const int zeros = qMax(0, width - count);
    QString text(PrefixSize - 1 + zeros + count, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < PrefixSize - 1; ++i)
        *out++ = QLatin1Char(prefix[i]);
    for (int i = 0; i < zeros; ++i)
        *out++ = QLatin1Char('0');
    for (int i = 8 - count; i < 8; ++i)
        *out++ = QLatin1Char(buffer[i]);
    return text;
}

// The number in at least width lower-case hexadecimal digits, padded with
// zeros, without prefix: the form of indices and sub-indices in generated
// files and documentation.
inline QString hex(quint32 value, int width)
{
    return prefixedHex("", value, width);
}

// The same with the "0x" prefix.
inline QString hex0x(quint32 value, int width)
{
    return prefixedHex("0x", value, width);
}

// The text with every occurrence of before, from left to right and not
// overlapping, replaced by after: the result of QString::replace, built in
// one pass over the text, so that a text with many occurrences costs no
// more than one copy (QString::replace moves the rest of the text once per
// batch of occurrences when the lengths differ).
inline QString replaced(const QString &text, const QString &before, const QString &after,
                        Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    if (before.isEmpty())
        return text;
    int at = text.indexOf(before, 0, cs);
    if (at < 0)
        return text;
    QString result;
    result.reserve(text.size() + qMax(0, after.size() - before.size()) * 16);
    int from = 0;
    for (; at >= 0; at = text.indexOf(before, from, cs)) {
        result.append(text.constData() + from, at - from);
        result += after;
        from = at + before.size();
    }
    result.append(text.constData() + from, text.size() - from);
    return result;
}

// A text that stays inside the C comment it is written into: "*/" cannot
// close it and "/*" cannot open another one (-Wcomment), each broken up by a
// blank, and a line break (CR LF, CR or LF) becomes one blank, so the text
// cannot leave the comment's line. One pass over the text.
inline QString commentSafe(const QString &text)
{
    QString result;
    result.reserve(text.size() + 8);
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            result += QLatin1Char(' ');
            continue;
        }
        result += c;
        if (i + 1 < n) {
            const QChar next = text.at(i + 1);
            if ((c == QLatin1Char('*') && next == QLatin1Char('/'))
                || (c == QLatin1Char('/') && next == QLatin1Char('*')))
                result += QLatin1Char(' ');
        }
    }
    return result;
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

// The application header block of a C source: one include line for every
// name of the blank-separated setting value (empty names skipped), or
// nothing when the value names none.
inline QString applicationHeaders(const QString &value)
{
    const QStringList names = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (names.isEmpty() || value.trimmed().isEmpty())
        return QString();
    QString text = QStringLiteral("/* application header file(s) */\n");
    for (QString name : names) {
        name = name.trimmed();
        if (name.isEmpty())
            continue;
        // A name cannot close the include or start a new line.
        name.replace(QLatin1Char('>'), QLatin1Char('_'));
        name.replace(QLatin1Char('\n'), QLatin1Char('_'));
        text += QLatin1String("#include <") + name + QLatin1String(">\n");
    }
    return text + QLatin1Char('\n');
}

} // namespace CText

#endif // CTEXT_H
