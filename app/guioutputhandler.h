#ifndef GUIOUTPUTHANDLER_H
#define GUIOUTPUTHANDLER_H

#include "outputhandlerbase.h"

#include <QPointer>

class GeneratorOutputForm;

// The desktop program's message sink of a generation run: every line goes
// to the "Generator Output" page. The page keeps the lines of all runs; the
// run reads back only its own (from startRun on), so the model checker's
// log file holds one run.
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

private:
    QPointer<GeneratorOutputForm> mOutputForm;
    int mRunStart = 0;
};

#endif // GUIOUTPUTHANDLER_H
