#include "guioutputhandler.h"

#include <QDateTime>

namespace {

// The longest a printed line waits for the page while the run keeps the
// event loop from turning.
constexpr qint64 MaxBatchAgeMs = 50;

} // namespace

GUIOutputHandler::GUIOutputHandler(QObject *parent)
    : OutputHandlerBase(parent)
{
    mNextTurn.setSingleShot(true);
    mNextTurn.setInterval(0);
    connect(&mNextTurn, &QTimer::timeout, this, &GUIOutputHandler::flush);
}

void GUIOutputHandler::setOutputForm(GeneratorOutputForm *form)
{
    flush();
    mOutputForm = form;
}

void GUIOutputHandler::startRun()
{
    flush();
    mRunStart = mOutputForm ? mOutputForm->paragraphCount() : 0;
}

void GUIOutputHandler::printLine(QVariant line)
{
    // The clock without the local time zone, which is looked up once per
    // second of stamps when the page shows them.
    queue(line.toString(), QDateTime::currentMSecsSinceEpoch());
}

void GUIOutputHandler::printLinePassTime(QVariant line)
{
    queue(line.toString(), -1);
}

QString GUIOutputHandler::getLogging()
{
    flush();
    return mOutputForm ? mOutputForm->getLoggingFrom(mRunStart) : QString();
}

bool GUIOutputHandler::writeLogging(QIODevice &device)
{
    flush();
    return mOutputForm ? mOutputForm->writeLoggingFrom(mRunStart, device) : true;
}

void GUIOutputHandler::queue(const QString &text, qint64 printedMs)
{
    if (!mOutputForm)
        return;
    if (mPending.isEmpty()) {
        mOldestPending.start();
        mNextTurn.start();
    }
    mPending.append(OutputLine{text, printedMs});
    if (mOldestPending.elapsed() >= MaxBatchAgeMs)
        flush();
}

void GUIOutputHandler::flush()
{
    mNextTurn.stop();
    if (mPending.isEmpty())
        return;
    const QVector<OutputLine> lines = std::move(mPending);
    mPending.clear();
    if (mOutputForm)
        mOutputForm->appendLines(lines);
}
