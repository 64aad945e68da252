#ifndef CLIOUTPUTHANDLER_H
#define CLIOUTPUTHANDLER_H

#include "outputhandlerbase.h"

#include <QString>
#include <QTextStream>
#include <QVariant>

// Message sink of the console program: every line goes to standard output
// at once, with its markup tags removed, and into a collected log that the
// run stores in its check log file.
class CLIOutputHandler : public OutputHandlerBase
{
    Q_OBJECT

public:
    explicit CLIOutputHandler(QObject *parent = nullptr);
    ~CLIOutputHandler() override;

    void printLine(QVariant line) override;
    // The lines as printLine prints them, written and flushed once.
    void printLines(const QStringList &lines) override;
    QString getLogging() override;

    // Writes the text as it is, without line end.
    void print(QVariant value);
    // Writes the text and one blank, without line end.
    CLIOutputHandler &operator<<(QVariant value);
    // One help line: tab, option, two tabs, text, line feed. Not logged.
    void printHelpValue(QString option, QString text);

    // The text of a message line as the console shows it: tags removed,
    // the character entities of the markup decoded.
    static QString plainText(const QString &line);

private:
    QTextStream *outStream;
    QString logging;
};

#endif // CLIOUTPUTHANDLER_H
