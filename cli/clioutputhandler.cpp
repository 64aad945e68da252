#include "clioutputhandler.h"

#include <QRegularExpression>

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
    // Only the tags go; the text between them stays.
    static const QRegularExpression tag(QStringLiteral("<[^<>]*>"));
    QString text = line;
    text.remove(tag);
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

void CLIOutputHandler::printLine(QVariant line)
{
    const QString text = plainText(line.toString());
    *outStream << text << '\n';
    logging += text + QLatin1Char('\n');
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
