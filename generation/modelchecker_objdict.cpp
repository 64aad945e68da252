#include "modelchecker.h"

#include "compactrun.h"

#include "objectdatabase.h"

// Rules that keep gen_objdict.c within what its tables can hold.

void ModelChecker::checkObjectDescriptionSize(quint16 index, bool compactRuns, bool v4Stack)
{
    // The rows gen_objdict.c describes the object with: one per sub-object
    // outside the virtual dictionary, a compact run of equal sub-objects
    // (when the project asks for them) counted once.
    const QList<quint8> subs = db->getSubIndices(line, index, 0);
    if (subs.size() <= 255)
        return; // fits whatever it is made of
    QHash<quint8, ObjectDataBase::SUBINDEX_DATA_T> records;
    for (quint8 sub : subs) {
        ObjectDataBase::SUBINDEX_DATA_T record;
        db->getSubIndexData(line, index, sub, record);
        records.insert(sub, record);
    }
    quint8 runStart = 255;
    if (compactRuns) {
        runStart = CompactRun::start(index, subs, v4Stack,
                                     [&records](quint8 sub) -> const ObjectDataBase::SUBINDEX_DATA_T & {
                                         return *records.find(sub);
                                     });
    }
    int described = 0;
    for (quint8 sub : subs) {
        if (sub > runStart)
            break;
        if (records.value(sub).implementation != 3)
            ++described;
    }
    if (described > 255)
        reportError(ErrorPrefix
                        + tr("Object 0x%1 on line %2 has more than 255 sub-objects in its description (%3); the "
                             "object dictionary cannot describe it.")
                              .arg(QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0')), QString::number(line),
                                   QString::number(described)));
}

void ModelChecker::checkLineTableNames(const QList<quint8> &lines, quint32 &count)
{
    const bool multiLine =
        lines.size() >= 2 || db->getMiscSettingsValue(QStringLiteral("generateML")) == QLatin1String("true");
    if (!multiLine)
        return;
    for (quint8 l : lines) {
        if (l > 25 && db->getIndices(l, 0x1000, 0xFFFF).size() >= 2)
            reportError(ProjectErrorPrefix
                            + tr("Line %1 is above 25: the table names of gen_objdict.c built from its line number "
                                 "would not be C identifiers.")
                                  .arg(l),
                        count);
    }
}
