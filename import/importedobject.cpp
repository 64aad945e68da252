#include "importedobject.h"

#include "cantypes.h"
#include "cnames.h"

#include <QRegularExpression>
#include <functional>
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

// A sub-index of a line that holds a name, or (sub-index -1) an object
// whose sub-indices are members or elements of it.
QString objectHolder(quint8 line, quint16 index, int subIndex)
{
    return subIndex < 0 ? QStringLiteral("o%1.%2").arg(line).arg(index)
                        : QStringLiteral("o%1.%2.%3").arg(line).arg(index).arg(subIndex);
}

// The first name of a variable expression ("block" of "&block.value[2]").
QString rootName(const QString &expression)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    return word.match(expression).captured();
}

} // namespace

QString VariableNames::spnHolder(quint8 line, quint32 pgn, quint8 direction, quint32 spn)
{
    return QStringLiteral("p%1.%2.%3.%4").arg(line).arg(pgn).arg(direction).arg(spn);
}

QString VariableNames::elementHolder(quint8 line, quint32 id, quint8 direction, quint32 number)
{
    return QStringLiteral("c%1.%2.%3.%4").arg(line).arg(id).arg(direction).arg(number);
}

QString VariableNames::objectHolderOf(quint8 line, quint16 index)
{
    return objectHolder(line, index, -1);
}

QString VariableNames::subIndexHolder(quint8 line, quint16 index, quint8 subIndex)
{
    return objectHolder(line, index, subIndex);
}

QString VariableNames::holderOf(quint16 index, int subIndex) const
{
    return objectHolder(mLine, index, subIndex);
}

void VariableNames::takeDevice(const ObjectDataBase &db, quint8 line, const QSet<QString> &skipped)
{
    mLine = line;
    // The generated files of all lines share one C name space.
    for (quint8 other : db.getNodes()) {
        if (other < 254 && other != line)
            takeLine(db, other, skipped);
    }
    takeLine(db, line, skipped);
    mLine = line;
}

void VariableNames::takeLine(const ObjectDataBase &db, quint8 line, const QSet<QString> &skipped)
{
    mLine = line;
    // What an open editor shows counts in place of what is stored.
    const QHash<QString, QString> shown = db.shownVariableNames();
    for (const ObjectDataBase::SubAddress &a : db.getSubsByProperty(line, QStringLiteral("implementation"),
                                                                   QStringLiteral("2"))) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        if (skipped.contains(objectHolder(line, a.index, -1)) || !db.getSubIndexData(line, a.index, a.subIndex, sub))
            continue;
        const QString varname = shown.value(objectHolder(line, a.index, a.subIndex), sub.varname);
        if (varname.isEmpty())
            continue;
        // A plain name belongs to its sub-index, the root of a member or
        // element to the object.
        const bool plain = rootName(varname) == varname;
        take(rootName(varname), objectHolder(line, a.index, plain ? a.subIndex : -1));
        if (!plain)
            take(varname, objectHolder(line, a.index, a.subIndex));
    }
    // The variables of SPNs and raw CAN signals share the line's names.
    for (quint8 direction : {quint8(0x77), quint8(0x55)}) {
        for (const ObjectDataBase::PGNWithSPNs &group : db.getPGNsWithSPNs(line, direction, 0, 0xFFFFFFFFu)) {
            for (const ObjectDataBase::SPN &spn : group.spns) {
                const QString holder = spnHolder(line, group.number, direction, spn.spnnumber);
                const QString varname = shown.value(holder, spn.varname).trimmed();
                if (spn.implementation != 0 && !varname.isEmpty() && !skipped.contains(holder))
                    takeSignal(varname, holder);
            }
        }
        for (const ObjectDataBase::CANIDWithElements &message : db.getCANIDsWithElements(line, direction)) {
            for (const ObjectDataBase::DataElement &element : message.elements) {
                const QString holder = elementHolder(line, message.id, direction, element.number);
                const QString varname = shown.value(holder, element.varname).trimmed();
                if (element.implementation != 0 && !varname.isEmpty() && !skipped.contains(holder))
                    takeSignal(varname, holder);
            }
        }
    }
}

void VariableNames::take(const QString &name, const QString &holder)
{
    if (!name.isEmpty() && !mHolders.contains(name))
        mHolders.insert(name, holder);
}

void VariableNames::takeSignal(const QString &name, const QString &holder)
{
    // An element or member holds the root of its expression as well.
    take(name, holder);
    take(rootName(name), holder);
}

bool VariableNames::isFree(const QString &name, const QString &holder) const
{
    const auto it = mHolders.constFind(name);
    return it == mHolders.constEnd() || it.value() == holder;
}

QString VariableNames::first(const QStringList &candidates, const QString &counted, const QString &holder)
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

void VariableNames::hold(const QString &name, quint16 index, quint8 subIndex)
{
    const bool plain = rootName(name) == name;
    take(rootName(name), holderOf(index, plain ? subIndex : -1));
    if (!plain)
        take(name, holderOf(index, subIndex));
}

bool VariableNames::holdIfFree(const QString &name, quint16 index, quint8 subIndex)
{
    if (!CNames::isAddressable(name))
        return false;
    const QString root = rootName(name);
    const bool plain = root == name;
    if (!isFree(root, holderOf(index, plain ? subIndex : -1)) || (!plain && !isFree(name, holderOf(index, subIndex))))
        return false;
    hold(name, index, subIndex);
    return true;
}

QString VariableNames::numbered(quint16 index, quint8 subIndex)
{
    const QString name = QStringLiteral("v_%1%2").arg(index).arg(subIndex);
    return first({name, QStringLiteral("v_%1_%2").arg(index).arg(subIndex)}, name, holderOf(index, subIndex));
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

QString VariableNames::propose(const QString &text, CNames::Style style, quint32 number, const QString &holder)
{
    const QString hex = QString::number(number, 16);
    QString base = CNames::derive(text, style);
    if (base.isEmpty())
        base = QStringLiteral("v_") + hex;
    const QString suffixed = base + QLatin1Char('_') + hex;
    return first({base, suffixed}, suffixed, holder);
}

QString VariableNames::setRoot(const QString &root, const QString &holder)
{
    if (CNames::isAddressable(root) && isFree(root, holder)) {
        take(root, holder);
        return root;
    }
    const QString base = CNames::isIdentifier(root) ? root : QStringLiteral("v_") + root;
    for (int count = 2;; ++count) {
        const QString candidate = base + QLatin1Char('_') + QString::number(count);
        if (CNames::isAddressable(candidate) && isFree(candidate, holder)) {
            take(candidate, holder);
            return candidate;
        }
    }
}

bool VariableNames::takeIfFree(const QString &name, const QString &holder)
{
    const QString root = rootName(name);
    if (root.isEmpty() || !isFree(name, holder) || !isFree(root, holder))
        return false;
    takeSignal(name, holder);
    return true;
}

QString VariableNames::keep(const QString &name, quint32 number, const QString &holder)
{
    const QString root = rootName(name);
    if (root.isEmpty() || (isFree(name, holder) && isFree(root, holder))) {
        takeSignal(name, holder);
        return name;
    }
    // Only a plain name is renamed; an expression is the application's.
    if (root != name) {
        takeSignal(name, holder);
        return name;
    }
    const QString suffixed = name + QLatin1Char('_') + QString::number(number, 16);
    return first({suffixed}, suffixed, holder);
}

namespace {

// A variable name that a copy brought onto a line: its holder, the number
// of its message or parameter group, and how a new name is stored.
struct CopiedName
{
    QString holder;
    QString name;
    quint32 number;
    std::function<void(const QString &)> rename;
};

// The copied names that no other holder has stay; the others are named
// after them, unique against every name of the device.
void makeCopiedNamesUnique(VariableNames &names, const QList<CopiedName> &copies)
{
    QSet<QString> kept;
    for (const CopiedName &copy : copies)
        if (names.takeIfFree(copy.name, copy.holder))
            kept.insert(copy.holder);
    for (const CopiedName &copy : copies) {
        if (copy.name.isEmpty() || kept.contains(copy.holder))
            continue;
        const QString name = names.keep(copy.name, copy.number, copy.holder);
        if (name != copy.name)
            copy.rename(name);
    }
}

} // namespace

void makeCopiedSignalNamesUnique(ObjectDataBase &db, quint8 line, quint8 direction, const QList<quint32> &ids)
{
    QSet<QString> copied;
    QList<CopiedName> copies;
    for (const ObjectDataBase::CANIDWithElements &message : db.getCANIDsWithElements(line, direction)) {
        if (!ids.contains(message.id))
            continue;
        for (const ObjectDataBase::DataElement &element : message.elements) {
            const QString holder = VariableNames::elementHolder(line, message.id, direction, element.number);
            copied.insert(holder);
            if (element.implementation == 0)
                continue;
            copies.append({holder, element.varname.trimmed(), message.id,
                           [&db, line, direction, id = message.id, element = element](const QString &name) mutable {
                               element.varname = name;
                               db.addDataElement(line, id, direction, element.number, element);
                           }});
        }
    }
    VariableNames names;
    names.takeDevice(db, line, copied);
    makeCopiedNamesUnique(names, copies);
}

void makeCopiedSpnNamesUnique(ObjectDataBase &db, quint8 line, quint8 direction, const QList<quint32> &pgns)
{
    QSet<QString> copied;
    QList<CopiedName> copies;
    for (const ObjectDataBase::PGNWithSPNs &group : db.getPGNsWithSPNs(line, direction, 0, 0xFFFFFFFFu)) {
        if (!pgns.contains(group.number))
            continue;
        for (const ObjectDataBase::SPN &spn : group.spns) {
            const QString holder = VariableNames::spnHolder(line, group.number, direction, spn.spnnumber);
            copied.insert(holder);
            if (spn.implementation == 0)
                continue;
            copies.append({holder, spn.varname.trimmed(), group.number,
                           [&db, line, direction, pgn = group.number, spn = spn](const QString &name) mutable {
                               spn.varname = name;
                               db.addSPN(line, pgn, direction, spn.spnnumber, spn);
                           }});
        }
    }
    VariableNames names;
    names.takeDevice(db, line, copied);
    makeCopiedNamesUnique(names, copies);
}

QString givenOrDerivedName(VariableNames &names, const ObjectDataBase::INDEX_DATA_T &object, quint16 index,
                           quint8 subIndex, const ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    const QString given = sub.varname.trimmed();
    if (names.holdIfFree(given, index, subIndex))
        return given;
    const bool member = (object.objecttype == CANopen::RECORD || object.objecttype == CANopen::ARRAY) && subIndex > 0;
    return member ? names.deriveMember(sub.name, object.name, index, subIndex, object.objecttype == CANopen::ARRAY)
                  : names.derive(sub.name, object.name, index, subIndex);
}

void nameCopiedVariables(ObjectDataBase &db, quint8 line, quint16 index, VariableNames &names)
{
    ObjectDataBase::INDEX_DATA_T object;
    if (!db.getIndexData(line, index, object))
        return;
    for (const quint8 number : db.getSubIndices(line, index, 0)) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        if (!db.getSubIndexData(line, index, number, sub) || sub.implementation != 2)
            continue;
        const QString name = givenOrDerivedName(names, object, index, number, sub);
        if (name == sub.varname)
            continue;
        sub.varname = name;
        db.addSubIndex(line, index, number, sub);
    }
}

bool makeSetNamesUnique(ObjectDataBase &set, quint8 line, VariableNames &names)
{
    const QString holder = QStringLiteral("set");
    QHash<QString, QString> roots; // the set's root -> its name on the line
    bool changed = false;
    for (const ObjectDataBase::SubAddress &a :
         set.getSubsByProperty(line, QStringLiteral("implementation"), QStringLiteral("2"))) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        if (!set.getSubIndexData(line, a.index, a.subIndex, sub) || sub.varname.trimmed().isEmpty())
            continue;
        const QString name = sub.varname.trimmed();
        const QString root = rootName(name);
        QString renamed = name;
        if (!root.isEmpty()) {
            auto it = roots.find(root);
            if (it == roots.end())
                it = roots.insert(root, names.setRoot(root, holder));
            renamed.replace(name.indexOf(root), root.size(), it.value());
        }
        // A text without a name in it, or one the rule refuses, is named
        // after its sub-index.
        if (root.isEmpty() || !CNames::isAddressable(renamed))
            renamed = names.derive(sub.name, set.getIndexName(line, a.index), a.index, a.subIndex);
        if (renamed == sub.varname)
            continue;
        sub.varname = renamed;
        set.addSubIndex(line, a.index, a.subIndex, sub);
        changed = true;
    }
    return changed;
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
