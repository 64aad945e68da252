#include "outputhandlerbase.h"

OutputHandlerBase::OutputHandlerBase(QObject *parent)
    : QObject(parent)
{
}

void OutputHandlerBase::printLinePassTime(QVariant line)
{
    printLine(line);
}

void OutputHandlerBase::printLines(const QStringList &lines)
{
    for (const QString &line : lines)
        printLine(line);
}
