#ifndef GUIOUTPUTHANDLER_H
#define GUIOUTPUTHANDLER_H

#include "outputhandlerbase.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include "generatoroutputform.h"

// The desktop program's message sink of a generation run: every line goes
// to the "Generator Output" page. The page keeps the lines of all runs; the
// run reads back only its own (from startRun on), so the model checker's
// log file holds one run.
//
// Lines reach the page in batches: what was printed until the next turn of
// the event loop goes in as one edit of the page, and a run that keeps the
// event loop busy hands its lines over at least every 50 ms. A line keeps
// the time it was printed. Whoever writes to the page directly during a run
// prints through the sink instead, so the order of the lines stays.
class GUIOutputHandler : public OutputHandlerBase
{
    Q_OBJECT

public:
    explicit GUIOutputHandler(QObject *parent = nullptr);

    void setOutputForm(GeneratorOutputForm *form);
    // Marks where the lines of the next run begin on the page.
    void startRun();

    void printLine(QVariant line) override;
    void printLinePassTime(QVariant line) override;
    QString getLogging() override;
    bool writeLogging(QIODevice &device) override;
    // Lines printed that wait for the next turn of the event loop to reach
    // the page.
    bool hasPendingLines() const { return !mPending.isEmpty(); }

public slots:
    // Hands the lines printed so far to the page.
    void flush();

private:
    void queue(const QString &text, qint64 printedMs);

    QPointer<GeneratorOutputForm> mOutputForm;
    int mRunStart = 0;
    QVector<OutputLine> mPending;
    QTimer mNextTurn;
    QElapsedTimer mOldestPending;
};

#endif // GUIOUTPUTHANDLER_H
