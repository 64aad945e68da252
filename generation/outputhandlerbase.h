#ifndef OUTPUTHANDLERBASE_H
#define OUTPUTHANDLERBASE_H

#include <QObject>

class QIODevice;
#include <QString>
#include <QStringList>
#include <QVariant>

// Message sink of a generation run. The desktop program writes the lines
// into its output page, the console program onto standard output.
class OutputHandlerBase : public QObject
{
    Q_OBJECT

public:
    explicit OutputHandlerBase(QObject *parent = nullptr);

    // One message line; it may carry HTML markup.
    virtual void printLine(QVariant line) = 0;
    // One line to be shown unchanged (no time prefix). By default the same
    // as printLine, so a sink that does not tell the two apart overrides
    // printLine alone.
    virtual void printLinePassTime(QVariant line);
    // Several message lines in their order, as printLine would print each;
    // a sink may write them in one block.
    virtual void printLines(const QStringList &lines);
    // Everything printed so far.
    virtual QString getLogging() = 0;
    // Writes everything printed so far, as getLogging gives it, to device
    // in UTF-8, a part at a time; false when a part was not written. A sink
    // that keeps a long log overrides it so the log is never copied whole.
    virtual bool writeLogging(QIODevice &device);

    // Writes the text as UTF-8 a part at a time, so that a long text is
    // never held a second time as a whole; false when a part was not
    // written.
    static bool writeUtf8(QIODevice &device, const QString &text);
};

#endif // OUTPUTHANDLERBASE_H
