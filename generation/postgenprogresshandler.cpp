/*
 * Base behaviour of the progress sink for a run without a dialog: display calls do nothing, a
 * message box answers 0, a project command is confirmed, and cancelProcessTriggered() only relays
 * to the cancelProcess signal.
 */
#include "postgenprogresshandler.h"

PostGenProgressHandler::PostGenProgressHandler(QObject *parent)
    : QObject(parent)
{
}

void PostGenProgressHandler::show() {}
void PostGenProgressHandler::setLabelText(QString) {}
void PostGenProgressHandler::setCancelButtonText(QString) {}
void PostGenProgressHandler::adjustSize() {}
void PostGenProgressHandler::hide() {}

int PostGenProgressHandler::showMessageBox(QWidget *, QString, QString, QString)
{
    return 0;
}

void PostGenProgressHandler::cancelProcessTriggered()
{
    emit cancelProcess();
}

bool PostGenProgressHandler::confirmProjectCommand(QString commandLine)
{
    Q_UNUSED(commandLine)
    return true;
}
