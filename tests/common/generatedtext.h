#ifndef GENERATEDTEXT_H
#define GENERATEDTEXT_H

// Reading generated files in tests and masking what changes between runs.

#include <QFile>
#include <QString>
#include <QStringList>

namespace GeneratedText {

// The whole file as UTF-8; empty when it cannot be read.
inline QString read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The third line of a generated C banner holds the time of generation.
inline QString maskBannerDate(QString text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 2 && lines.at(2).startsWith(QLatin1String(" * ")))
        lines[2] = QStringLiteral(" * <date>");
    return lines.join(QLatin1Char('\n'));
}

} // namespace GeneratedText

#endif // GENERATEDTEXT_H
