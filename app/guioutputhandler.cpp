#include "guioutputhandler.h"

#include "generatoroutputform.h"

GUIOutputHandler::GUIOutputHandler(QObject *parent)
    : OutputHandlerBase(parent)
{
}

void GUIOutputHandler::setOutputForm(GeneratorOutputForm *form)
{
    mOutputForm = form;
}

void GUIOutputHandler::startRun()
{
    mRunStart = mOutputForm ? mOutputForm->paragraphCount() : 0;
}

void GUIOutputHandler::printLine(QVariant line)
{
    if (mOutputForm)
        mOutputForm->appendLogging(line.toString());
}

void GUIOutputHandler::printLinePassTime(QVariant line)
{
    if (mOutputForm)
        mOutputForm->appendLoggingPassTime(line.toString());
}

QString GUIOutputHandler::getLogging()
{
    return mOutputForm ? mOutputForm->getLoggingFrom(mRunStart) : QString();
}
