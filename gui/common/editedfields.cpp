#include "editedfields.h"

#include <QCoreApplication>
#include <QDebug>

namespace {
std::function<void(const QString &)> &sink()
{
    static std::function<void(const QString &)> current;
    return current;
}
} // namespace

namespace EditorOutput {

void setSink(std::function<void(const QString &)> lineSink)
{
    sink() = std::move(lineSink);
}

void print(const QString &line)
{
    if (sink())
        sink()(line);
    else
        qInfo().noquote() << line;
}

QString goneMessage(const QString &item)
{
    return QCoreApplication::translate("EditorOutput",
                                       "%1 was removed from the project elsewhere: the change made in its editor "
                                       "is not saved.")
        .arg(item);
}

QString itemName(quint16 index)
{
    return QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
}

QString itemName(quint16 index, quint8 subIndex)
{
    return QCoreApplication::translate("EditorOutput", "%1 sub-index %2").arg(itemName(index)).arg(subIndex);
}

} // namespace EditorOutput
