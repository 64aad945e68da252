#include "importedobject.h"

#include "cantypes.h"
#include "objectdatabase.h"

#include <QRegularExpression>

namespace ImportedObject
{
bool isSub0Changeable(quint16 index)
{
    return index == 0x13FF || (index >= 0x1381 && index <= 0x13FD)
        || (index >= 0x1600 && index <= 0x17FF) || (index >= 0x1A00 && index <= 0x1BFF);
}

void updateSub0Values(ObjectDataBase &db, quint8 line, quint16 index)
{
    const QList<quint8> subs = db.getSubIndices(line, index, 0);
    if (subs.isEmpty())
        return;
    ObjectDataBase::INDEX_DATA_T object;
    if (!db.getIndexData(line, index, object))
        return;
    if (object.objecttype != 8 && object.objecttype != 9)
        return;
    if (index == 0x1003 || isSub0Changeable(index))
        return;
    // getSubIndices answers in ascending order.
    const quint8 highest = subs.last();
    db.setSubIndexValue(line, index, 0, QString::number(highest));
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    if (subs.first() == 0 && db.getSubIndexData(line, index, 0, sub0)) {
        if (sub0.implementation != 3)
            sub0.implementation = 1;
        sub0.defaultvalue = QString::number(highest);
        db.addSubIndex(line, index, 0, sub0);
    }
}

QString derivedVariableName(const QString &text)
{
    return text.simplified().replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char('-')).toLower();
}

bool takeStringKind(quint16 index, quint8 subIndex, ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    if (sub.implementation != 0)
        return false;
    if (sub.datatype != CAN::VISIBLE_STRING && sub.datatype != CAN::OCTET_STRING && sub.datatype != CAN::UTF8_STRING)
        return false;
    if (sub.accesstype == QLatin1String("ro") || sub.accesstype == QLatin1String("const")) {
        sub.implementation = 1;
        return true;
    }
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    sub.implementation = 2;
    sub.varname = derivedVariableName(sub.name);
    if (!identifier.match(sub.varname).hasMatch())
        sub.varname = QStringLiteral("v_%1%2").arg(index).arg(subIndex);
    return true;
}
}
