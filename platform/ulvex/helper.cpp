#include "helper.h"
#include "outputfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// "$NODEID" with its "+ offset" / "- offset" terms. The formula must end
// where the text ends or at a character that cannot continue it, so a
// malformed term ("$NODEID+12ab") leaves the text as written.
const QRegularExpression& nodeIdFormula()
{
    static const QRegularExpression re(
        QStringLiteral("\\$NODEID\\b((?:\\s*[+-]\\s*(?:0[xX][0-9A-Fa-f]+|[0-9]+))*)(?=$|[^\\w+\\-.])"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& formulaTerm()
{
    static const QRegularExpression re(
        QStringLiteral("([+-])\\s*(0[xX][0-9A-Fa-f]+|[0-9]+)"));
    return re;
}

// "$s" and "$z" as whole placeholders ("$size" is no placeholder).
const QRegularExpression& numberPlaceholder()
{
    static const QRegularExpression re(QStringLiteral("\\$([sz])(?!\\w)"));
    return re;
}

// The value of a node-id formula for node-id 0, or an empty text when it
// cannot be formed (a number that is not valid C notation such as 08, or a
// result outside 0..0xFFFFFFFF).
QString evaluateNodeIdFormula(const QString& terms)
{
    qint64 value = 0; // this layer knows no line and so no node-id
    auto it = formulaTerm().globalMatch(terms);
    while (it.hasNext()) {
        const QRegularExpressionMatch term = it.next();
        bool ok = false;
        const qulonglong number = term.captured(2).toULongLong(&ok, 0);
        if (!ok || number > 0xFFFFFFFFull)
            return QString();
        value += term.captured(1) == QLatin1String("-") ? -qint64(number) : qint64(number);
    }
    if (value < 0 || value > qint64(0xFFFFFFFF))
        return QString();
    return QStringLiteral("0x") + QString::number(value, 16);
}

QString expandNodeId(const QString& text)
{
    QString result;
    int last = 0;
    auto it = nodeIdFormula().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString value = evaluateNodeIdFormula(match.captured(1));
        result += text.midRef(last, match.capturedStart() - last);
        result += value.isEmpty() ? match.captured(0) : value;
        last = match.capturedEnd();
    }
    result += text.midRef(last);
    return result;
}

QString expandNumbers(const QString& text, quint8 number)
{
    QString result;
    int last = 0;
    auto it = numberPlaceholder().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const bool zeroBased = match.captured(1) == QLatin1String("z");
        const int value = zeroBased ? qMax(0, int(number) - 1) : int(number);
        result += text.midRef(last, match.capturedStart() - last);
        result += QString::number(value);
        last = match.capturedEnd();
    }
    result += text.midRef(last);
    return result;
}

} // namespace

Helper::Helper(quint8 settings)
{
    initSettings(settings);
}

void Helper::initSettings(quint8)
{
}

QString Helper::substituteVariables(const QString& text, quint16, quint8 subIndex)
{
    // Most texts hold no variable; the generators ask for every name.
    const QChar *at = text.constData();
    const QChar *const end = at + text.size();
    while (at != end && *at != QLatin1Char('$'))
        ++at;
    if (at == end)
        return text;
    return expandNumbers(expandNodeId(text), subIndex);
}

QString Helper::UTF8String2ArrayString(const QString& text)
{
    return cStringLiteral(text.toUtf8());
}

QString Helper::cStringLiteral(const QByteArray& bytes)
{
    QString literal;
    literal.reserve(bytes.size() + 2);
    literal += QLatin1Char('"');
    for (const char c : bytes) {
        const uchar byte = static_cast<uchar>(c);
        if (c == '"' || c == '\\' || c == '?') {
            literal += QLatin1Char('\\');
            literal += QLatin1Char(c);
        } else if (byte >= 0x20 && byte < 0x7F) {
            literal += QLatin1Char(c);
        } else {
            // Always three digits, so a following digit cannot join the escape.
            literal += QStringLiteral("\\%1").arg(uint(byte), 3, 8, QLatin1Char('0'));
        }
    }
    literal += QLatin1Char('"');
    return literal;
}

QByteArray Helper::UTF8String2ByteArray(const QString& text)
{
    return text.toUtf8();
}

namespace {

// A generated file whose line ends are changed is held whole: one larger
// than this is no file a generator wrote, and is left as it is.
constexpr qint64 kMaxRewrittenFileSize = qint64(1) << 30;

} // namespace

bool Helper::modifyLineEnding(QString filePath, QString lineEnding)
{
    if (lineEnding != QLatin1String("\r\n") && lineEnding != QLatin1String("\n")
        && lineEnding != QLatin1String("\r"))
        return false;

    // Only a regular file is rewritten, and never through a symbolic link:
    // what a link, FIFO or device of that name stands for is not touched.
    // The file is read through the one descriptor that was checked.
    QByteArray content;
    OutputFile::Found found = OutputFile::Missing;
    if (!OutputFile::readExisting(filePath, kMaxRewrittenFileSize, content, &found, nullptr))
        return found == OutputFile::Missing; // nothing to rewrite

    // Work on bytes: CR and LF never occur inside a UTF-8 sequence, so the
    // file's encoding does not matter.
    const QByteArray ending = lineEnding.toLatin1();
    QByteArray converted;
    converted.reserve(content.size() + content.size() / 16);
    for (int i = 0; i < content.size(); ++i) {
        const char c = content.at(i);
        if (c == '\r') {
            if (i + 1 < content.size() && content.at(i + 1) == '\n')
                ++i;
            converted += ending;
        } else if (c == '\n') {
            converted += ending;
        } else {
            converted += c;
        }
    }
    if (converted == content)
        return true;

    OutputFile target(filePath);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    if (target.write(converted) != converted.size()) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}
