#include "outputhandlerbase.h"

OutputHandlerBase::OutputHandlerBase(QObject *parent)
    : QObject(parent)
{
}

void OutputHandlerBase::printLinePassTime(QVariant line)
{
    printLine(line);
}
