#ifndef GENERATEDTEXT_H
#define GENERATEDTEXT_H

// Reading generated files in tests and masking what changes between runs.

#include <QFile>
#include <QRegularExpression>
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

// Every date and time a run writes, wherever it stands: "Fri Dec 18
// 05:09:30 2026" (banners, the HTML title), and the EDS file's creation and
// modification fields ("05:09AM", "12-18-2026").
inline QString maskDates(QString text)
{
    static const QRegularExpression stamp(
        QStringLiteral("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}"));
    static const QRegularExpression edsFields(
        QStringLiteral("^((Creation|Modification)(Time|Date)=).*$"), QRegularExpression::MultilineOption);
    text.replace(stamp, QStringLiteral("<date>"));
    text.replace(edsFields, QStringLiteral("\\1<date>"));
    return text;
}

} // namespace GeneratedText

#endif // GENERATEDTEXT_H
