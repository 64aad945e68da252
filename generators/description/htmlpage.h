#ifndef HTMLPAGE_H
#define HTMLPAGE_H

#include "plaintext.h"

#include <QString>
#include <QtGlobal>

// What the two HTML documentation pages share: the page head with its style
// sheet, the escaping of model texts and the shading of table rows.
namespace HtmlPage {

// The text with "&", "<", ">", '"' and "'" written as entities, so that no
// project text is read as markup.
QString escape(const QString &text);

// A description made fit for a page: escaped, then the German umlauts and
// "ß" written as their entities and every line feed as "<br>".
QString stringConvert(const QString &text);

// escape and stringConvert of a text appended to a page's buffer: a text
// that holds nothing to convert is written as it stands, with no copy.
void appendEscaped(OutputBuffer &out, const QString &text);
void appendConverted(OutputBuffer &out, const QString &text);

// The local date and time of generation in the C locale
// ("Tue Mar 5 14:03:09 2024").
QString generationTime();

// The page up to and including "  <body>\n": the banner comment naming the
// project and the program, the character set, the title (kind, project and
// time) and the style sheet.
QString head(const QString &projectName, const QString &titleKind, const QString &time,
             const QString &toolVersion);

// The index in the form of the tables of contents: "0x" and at least four
// lower-case hexadecimal digits.
QString hexNumber(quint32 number);

// Rows whose shading alternates within one section of a page.
class ShadedRows
{
public:
    void reset() { mCount = 0; }
    // The opening tag of the next row: "alt" for the first, third, ...
    QLatin1String open()
    {
        ++mCount;
        return (mCount % 2) ? QLatin1String("   <tr class=\"alt\">\n") : QLatin1String("   <tr>\n");
    }
    // The same tag appended to a page's buffer.
    void open(OutputBuffer &out)
    {
        ++mCount;
        if (mCount % 2)
            PlainText::literal(out, "   <tr class=\"alt\">\n");
        else
            PlainText::literal(out, "   <tr>\n");
    }

private:
    quint8 mCount = 0;
};

} // namespace HtmlPage

#endif // HTMLPAGE_H
