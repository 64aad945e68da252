/*
 * Gives a message sink its default behaviour on top of the printLine and getLogging a subclass
 * supplies, and writes a text to a device as UTF-8 in parts.
 */
#include "outputhandlerbase.h"

#include <QIODevice>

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

bool OutputHandlerBase::writeLogging(QIODevice &device)
{
    return writeUtf8(device, getLogging());
}

bool OutputHandlerBase::writeUtf8(QIODevice &device, const QString &text)
{
    constexpr int kPart = 1 << 16;
    int at = 0;
    while (at < text.size()) {
        // 70000 code units go out as 65536 and then 4464; a part cut after a high surrogate takes
        // 65537.
        int size = qMin(kPart, text.size() - at);
        // A surrogate pair stays in one part.
        if (at + size < text.size() && text.at(at + size - 1).isHighSurrogate())
            ++size;
        const QByteArray bytes = text.midRef(at, size).toUtf8();
        if (device.write(bytes) != bytes.size())
            return false;
        at += size;
    }
    return true;
}
