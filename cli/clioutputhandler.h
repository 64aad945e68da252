#ifndef CLIOUTPUTHANDLER_H
#define CLIOUTPUTHANDLER_H

#include "outputhandlerbase.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

class QFile;

// Message sink of the console program: every line goes to standard output
// at once, with its markup tags removed, and into the log of everything
// printed, which the run stores in its check log file.
//
// The log is kept as UTF-8 in an unnamed temporary file, with at most
// LogBufferBytes of it in memory, so that a run of hundreds of thousands of
// findings holds none of them twice; writeLogging copies it a part at a
// time. Where no temporary file can be made or written, the rest of the log
// stays in memory.
class CLIOutputHandler : public OutputHandlerBase
{
    Q_OBJECT

public:
    // The part of the log held in memory before it goes to the file.
    static constexpr int LogBufferBytes = 1 << 16;

    explicit CLIOutputHandler(QObject *parent = nullptr);
    ~CLIOutputHandler() override;

    void printLine(QVariant line) override;
    // The lines as printLine prints them, written and flushed once.
    void printLines(const QStringList &lines) override;
    // The whole log as one text; writeLogging gives it without a copy.
    QString getLogging() override;
    bool writeLogging(QIODevice &device) override;

    // Writes the text as it is, without line end.
    void print(QVariant value);
    // Writes the text and one blank, without line end.
    CLIOutputHandler &operator<<(QVariant value);
    // One help line: tab, option, two tabs, text, line feed. Not logged.
    void printHelpValue(QString option, QString text);

    // The text of a message line as the console shows it: tags removed,
    // the character entities of the markup decoded.
    static QString plainText(const QString &line);
    // The same appended to out, without a text of its own in between.
    static void appendPlainText(QString &out, const QString &line);

private:
    // Writes the text to standard output and flushes it; with logged also
    // appends it to the log.
    void write(const QString &text, bool logged);
    // The same with the text in UTF-8.
    void writeBytes(QByteArray bytes, bool logged);
    // Moves the log's buffer into its file; false when it stays in memory.
    bool spool();

    // The end of the log not yet in the file.
    QByteArray mBuffer;
    // The log's file, once the log has outgrown its buffer.
    std::unique_ptr<QFile> mSpool;
    qint64 mSpooled = 0;
    // No file could be made or written: the log goes on in mBuffer.
    bool mSpoolFailed = false;
};

#endif // CLIOUTPUTHANDLER_H
