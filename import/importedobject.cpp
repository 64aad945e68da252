#include "importedobject.h"

#include "cantypes.h"
#include "cnames.h"

#include <QRegularExpression>
#include "objectdatabase.h"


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

namespace {

// A sub-index that holds a name, or (sub-index -1) an object whose
// sub-indices are members or elements of it.
qint32 holderOf(quint16 index, int subIndex)
{
    return (qint32(index) << 9) | (subIndex < 0 ? 0x1FF : subIndex);
}

// The first name of a variable expression ("block" of "&block.value[2]").
QString rootName(const QString &expression)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    return word.match(expression).captured();
}

} // namespace

void VariableNames::takeLine(const ObjectDataBase &db, quint8 line)
{
    for (const ObjectDataBase::SubAddress &a : db.getSubsByProperty(line, QStringLiteral("implementation"),
                                                                   QStringLiteral("2"))) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        if (!db.getSubIndexData(line, a.index, a.subIndex, sub) || sub.varname.isEmpty())
            continue;
        // A plain name belongs to its sub-index, the root of a member or
        // element to the object.
        const bool plain = rootName(sub.varname) == sub.varname;
        mHolders.insert(rootName(sub.varname), holderOf(a.index, plain ? a.subIndex : -1));
        if (!plain)
            mHolders.insert(sub.varname, holderOf(a.index, a.subIndex));
    }
}

bool VariableNames::isFree(const QString &name, qint32 holder) const
{
    const auto it = mHolders.constFind(name);
    return it == mHolders.constEnd() || it.value() == holder;
}

QString VariableNames::first(const QStringList &candidates, const QString &counted, qint32 holder)
{
    QString name;
    for (const QString &candidate : candidates) {
        if (CNames::isIdentifier(candidate) && isFree(candidate, holder)) {
            name = candidate;
            break;
        }
    }
    for (int count = 2; name.isEmpty(); ++count) {
        const QString candidate = counted + QLatin1Char('_') + QString::number(count);
        if (isFree(candidate, holder))
            name = candidate;
    }
    mHolders.insert(name, holder);
    return name;
}

QString VariableNames::derive(const QString &subName, const QString &objectName, quint16 index, quint8 subIndex)
{
    const QString own = derivedVariableName(subName);
    const QString object = derivedVariableName(objectName);
    const QString numbered = QStringLiteral("v_%1_%2").arg(index).arg(subIndex);
    return first({own, object.isEmpty() ? QString() : object + QLatin1Char('_') + own,
                  QStringLiteral("v_%1%2").arg(index).arg(subIndex), numbered},
                 numbered, holderOf(index, subIndex));
}

QString VariableNames::deriveMember(const QString &subName, const QString &objectName, quint16 index,
                                    quint8 subIndex, bool element)
{
    const QString object = derivedVariableName(objectName);
    const QString numbered = QStringLiteral("v_%1").arg(index);
    const QString base = first({object, object.isEmpty() ? QString() : object + QLatin1Char('_') + QString::number(index),
                                numbered},
                               numbered, holderOf(index, -1));
    if (element)
        return base + QStringLiteral("[%1]").arg(subIndex - 1);
    // A member is named once in its record: the sub-index decides a clash.
    const QString own = derivedVariableName(subName);
    const QString fallback = QStringLiteral("sub%1").arg(subIndex);
    for (const QString &member : {own, fallback}) {
        const QString name = base + QLatin1Char('.') + member;
        if (CNames::isIdentifier(member) && isFree(name, holderOf(index, subIndex))) {
            mHolders.insert(name, holderOf(index, subIndex));
            return name;
        }
    }
    return base + QLatin1Char('.') + fallback;
}

bool takeStringKind(quint16 index, quint8 subIndex, ObjectDataBase::SUBINDEX_DATA_T &sub, VariableNames *names,
                    const QString &objectName)
{
    if (sub.implementation != 0)
        return false;
    if (sub.datatype != CAN::VISIBLE_STRING && sub.datatype != CAN::OCTET_STRING && sub.datatype != CAN::UTF8_STRING)
        return false;
    if (sub.accesstype == QLatin1String("ro") || sub.accesstype == QLatin1String("const")) {
        sub.implementation = 1;
        return true;
    }
    sub.implementation = 2;
    if (names) {
        sub.varname = names->derive(sub.name, objectName, index, subIndex);
        return true;
    }
    sub.varname = derivedVariableName(sub.name);
    if (!CNames::isIdentifier(sub.varname))
        sub.varname = QStringLiteral("v_%1%2").arg(index).arg(subIndex);
    return true;
}
}
