#include "clioutputhandler.h"


#include <cstdio>

CLIOutputHandler::CLIOutputHandler(QObject *parent)
    : OutputHandlerBase(parent)
    , outStream(new QTextStream(stdout, QIODevice::ReadWrite))
{
    outStream->setCodec("UTF-8");
}

CLIOutputHandler::~CLIOutputHandler()
{
    outStream->flush();
    delete outStream;
}

QString CLIOutputHandler::plainText(const QString &line)
{
    if (!line.contains(QLatin1Char('<')) && !line.contains(QLatin1Char('&')))
        return line;
    // Only the tags go (a "<" up to the next ">" without another "<" in
    // between); the text between them stays.
    const QChar *data = line.constData();
    const int size = line.size();
    QString stripped;
    stripped.reserve(size);
    for (int i = 0; i < size; ++i) {
        if (data[i] == QLatin1Char('<')) {
            int end = i + 1;
            while (end < size && data[end] != QLatin1Char('<') && data[end] != QLatin1Char('>'))
                ++end;
            if (end < size && data[end] == QLatin1Char('>')) {
                i = end;
                continue;
            }
        }
        stripped += data[i];
    }
    if (!stripped.contains(QLatin1Char('&')))
        return stripped;
    // The four entities of the markup; a decoded "&" never starts another.
    static const struct
    {
        QLatin1String entity;
        QChar character;
    } entities[] = {{QLatin1String("&lt;"), QLatin1Char('<')},
                    {QLatin1String("&gt;"), QLatin1Char('>')},
                    {QLatin1String("&quot;"), QLatin1Char('"')},
                    {QLatin1String("&amp;"), QLatin1Char('&')}};
    QString text;
    text.reserve(stripped.size());
    const QStringRef all(&stripped);
    for (int i = 0; i < stripped.size(); ++i) {
        if (stripped.at(i) == QLatin1Char('&')) {
            bool decoded = false;
            for (const auto &e : entities) {
                if (all.mid(i, e.entity.size()) == e.entity) {
                    text += e.character;
                    i += e.entity.size() - 1;
                    decoded = true;
                    break;
                }
            }
            if (decoded)
                continue;
        }
        text += stripped.at(i);
    }
    return text;
}

void CLIOutputHandler::printLine(QVariant line)
{
    const QString text = plainText(line.toString());
    *outStream << text << '\n';
    logging += text + QLatin1Char('\n');
    outStream->flush();
}

void CLIOutputHandler::printLines(const QStringList &lines)
{
    QString block;
    for (const QString &line : lines) {
        block += plainText(line);
        block += QLatin1Char('\n');
    }
    *outStream << block;
    logging += block;
    outStream->flush();
}

QString CLIOutputHandler::getLogging()
{
    return logging;
}

void CLIOutputHandler::print(QVariant value)
{
    const QString text = value.toString();
    *outStream << text;
    logging += text;
    outStream->flush();
}

CLIOutputHandler &CLIOutputHandler::operator<<(QVariant value)
{
    const QString text = value.toString() + QLatin1Char(' ');
    *outStream << text;
    logging += text;
    outStream->flush();
    return *this;
}

void CLIOutputHandler::printHelpValue(QString option, QString text)
{
    *outStream << '\t' << option << "\t\t" << text << '\n';
    outStream->flush();
}
