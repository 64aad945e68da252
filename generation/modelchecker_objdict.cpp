#include "modelchecker.h"

#include "objectdatabase.h"

// Rules that keep gen_objdict.c within what its tables can hold.

void ModelChecker::checkObjectDescriptionSize(quint16 index)
{
    // An array is described in compact runs, which stay below the limit.
    ObjectDataBase::INDEX_DATA_T object;
    if (!db->getIndexData(line, index, object) || object.objecttype == CANopen::ARRAY)
        return;
    int described = 0;
    for (quint8 sub : db->getSubIndices(line, index, 0)) {
        ObjectDataBase::SUBINDEX_DATA_T record;
        if (db->getSubIndexData(line, index, sub, record) && record.implementation != 3)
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
