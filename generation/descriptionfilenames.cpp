#include "descriptionfilenames.h"

#include "cohelper.h"

namespace DescriptionFileNames
{

QString perLine(const QString &folder, const QString &project, int line, const QString &suffix)
{
    // Joined, not filled into a pattern: a folder or project name may hold
    // "%1" itself.
    QString name = folder + QLatin1Char('/') + project;
    if (line != NoLine)
        name += QLatin1Char('_') + QString::number(line);
    return name + suffix;
}

QString textDocumentation(const QString &folder, const QString &project, int line, bool besideJ1939)
{
    const QString beside = besideJ1939 ? QStringLiteral("_od") : QString();
    // Only the file of a project with one line says "doc" in its name.
    return perLine(folder, project, line,
                   line != NoLine ? beside + QStringLiteral(".txt") : beside + QStringLiteral("_doc.txt"));
}

QString htmlDocumentation(const QString &folder, const QString &project, int line, bool besideJ1939)
{
    return perLine(folder, project, line, besideJ1939 ? QStringLiteral("_od.html") : QStringLiteral(".html"));
}

QString xdd(const QString &folder, const QString &vendorId, const QString &project, int line)
{
    // The vendor ID is read as every other reader of the value reads it.
    const COHelper::IntegerValue value = COHelper::readInteger(CAN::UNSIGNED32, vendorId);
    const quint64 vendor = value.status == COHelper::IntegerValue::Ok ? value.bits : 0;
    const QString vendorPart = QStringLiteral("%1").arg(vendor, 8, 16, QLatin1Char('0'));
    return perLine(folder, vendorPart + QLatin1Char('_') + project, line, QStringLiteral(".xdd"));
}

} // namespace DescriptionFileNames
