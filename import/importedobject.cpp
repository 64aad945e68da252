/*
 * Gives the variables of imported and copied CANopen objects, SPNs and CAN signals names that are
 * unique across the lines of a project, and prepares the notes that tell the user what was
 * renamed. VariableNames is the register: it maps each name to the holder that got it first, and
 * is filled by takeDevice before names are derived or tested against it. The makeCopied...,
 * nameCopied... and makeSetNamesUnique functions read stored records, ask the register for names
 * and write changed records back. Besides this, small helpers correct sub-index 0, choose how
 * string entries are implemented and list what the model check would refuse.
 */
#include "importedobject.h"

#include "cantypes.h"
#include "cnames.h"
#include "datatypetable.h"
#include "helper.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <functional>
#include "objectdatabase.h"


namespace ImportedObject
{
// True for objects whose sub-index 0 is a setting rather than a plain count of entries, such as
// the PDO mapping objects at 0x1600 to 0x17FF and 0x1A00 to 0x1BFF, where it states how many
// entries are mapped. updateSub0Values must not overwrite these. Note that 0x1380 and 0x13FE lie
// outside the ranges.
bool isSub0Changeable(quint16 index)
{
    return index == 0x13FF || (index >= 0x1381 && index <= 0x13FD)
        || (index >= 0x1600 && index <= 0x17FF) || (index >= 0x1A00 && index <= 0x1BFF);
}

// Brings sub-index 0 of an array or record in line with the sub-indices stored. It takes the
// highest number, not how many there are: with sub-indices 0, 1, 2 and 5 the value becomes 5. An
// object that is missing or has no sub-indices is left as it is.
void updateSub0Values(ObjectDataBase &db, quint8 line, quint16 index)
{
    const QList<quint8> subs = db.getSubIndices(line, index, 0);
    if (subs.isEmpty())
        return;
    ObjectDataBase::INDEX_DATA_T object;
    if (!db.getIndexData(line, index, object))
        return;
    // 8 and 9 are the CANopen object codes of ARRAY and RECORD; in a plain variable sub-index 0 is
    // the data itself and must not be replaced by a count.
    if (object.objecttype != 8 && object.objecttype != 9)
        return;
    // In 0x1003, the error history, sub-index 0 counts the errors recorded, so the highest
    // sub-index would be a false value there.
    if (index == 0x1003 || isSub0Changeable(index))
        return;
    // getSubIndices answers in ascending order.
    const quint8 highest = subs.last();
    db.setSubIndexValue(line, index, 0, QString::number(highest));
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    if (subs.first() == 0 && db.getSubIndexData(line, index, 0, sub0)) {
        // Implementation 3 is kept; every other kind becomes 1, and the default value follows the
        // value set above.
        if (sub0.implementation != 3)
            sub0.implementation = 1;
        sub0.defaultvalue = QString::number(highest);
        db.addSubIndex(line, index, 0, sub0);
    }
}

// Turns a display name into a candidate variable name without checking it. Runs of white space
// become one underscore and hyphens vanish, so "Max  Speed" gives "max_speed" and "A - B" gives
// "a__b". Brackets, leading digits or accented letters stay, which is why callers still test the
// result with CNames.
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

// A sub-index as the findings of the model check name it.
QString objectHolderText(quint8 line, quint16 index, quint8 subIndex)
{
    return QCoreApplication::translate("ImportedObject", "Line %1, object 0x%2-0x%3")
        .arg(line)
        .arg(index, 4, 16, QLatin1Char('0'))
        .arg(subIndex, 2, 16, QLatin1Char('0'));
}

// The first name of a variable expression ("block" of "&block.value[2]").
QString rootName(const QString &expression)
{
    // The search is not anchored, so "2abc" gives "abc" and a text without any ASCII letter or
    // underscore gives an empty string. Comparing the result with the whole text is therefore the
    // test for a plain name used throughout.
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    return word.match(expression).captured();
}

} // namespace

// Holder keys of SPNs begin with "p", those of raw CAN elements with "c" and those of objects with
// "o", so the three kinds can share one register without equal keys.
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

// Builds the key for the line of the last takeDevice call, so a register must be loaded for a line
// before names of that line's objects are derived or held.
QString VariableNames::holderOf(quint16 index, int subIndex) const
{
    return objectHolder(mLine, index, subIndex);
}

// Fills the register with the names in use. The other lines are read first, and since the first
// holder of a name keeps it, a name used on another line and on this one belongs to the other
// line. The skipped holders are left out, so that a record about to be named does not claim its
// present name.
void VariableNames::takeDevice(const ObjectDataBase &db, quint8 line, const QSet<QString> &skipped)
{
    mLine = line;
    // The generated files of all lines share one C name space.
    for (quint8 other : db.getNodes()) {
        if (other < 254 && other != line)
            takeLine(db, other, skipped);
    }
    // The target line comes last, also because takeLine moves mLine to the line it reads and the
    // later derivations need it to be this one.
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
        // For objects the skip set is asked for the key of the whole object, so one entry leaves
        // out all its sub-indices; for SPNs and signals further down it is asked for the single
        // holder.
        if (skipped.contains(objectHolder(line, a.index, -1)) || !db.getSubIndexData(line, a.index, a.subIndex, sub))
            continue;
        const QString varname = shown.value(objectHolder(line, a.index, a.subIndex), sub.varname);
        if (varname.isEmpty())
            continue;
        // A plain name belongs to its sub-index, the root of a member or
        // element to the object.
        const bool plain = rootName(varname) == varname;
        // With "block.a" at sub-index 1 and "block.b" at sub-index 2, "block" goes to the object,
        // so both may use it, while a sub-index of another object finds it taken. The full
        // expressions are registered per sub-index, so the same member is not given twice.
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
                // A signal with implementation 0 holds no variable, so a name left in its record
                // does not block others.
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

// The first holder wins: a second one that brings the same name is ignored without notice. The
// order in which names are taken thus decides who counts as the owner.
void VariableNames::take(const QString &name, const QString &holder)
{
    if (!name.isEmpty() && !mHolders.contains(name))
        mHolders.insert(name, holder);
}

void VariableNames::takeSignal(const QString &name, const QString &holder)
{
    // An element or member holds the root of its expression as well.
    take(name, holder);
    // For a plain name this call changes nothing, as the name was just entered. For an expression
    // the root belongs to this one signal, unlike in objects, where the members share it through
    // the object's key.
    take(rootName(name), holder);
}

// A name is also free for the holder that already has it, so asking again for the same sub-index
// can give the same name, and all sub-indices of an object get the same base.
bool VariableNames::isFree(const QString &name, const QString &holder) const
{
    const auto it = mHolders.constFind(name);
    return it == mHolders.constEnd() || it.value() == holder;
}

QString VariableNames::counted(const QString &base, const QString &holder)
{
    // Each holder refuses at most one count, and the rule refuses a name
    // that is one of the generated files' only for a few counts of a base or
    // for every count of a family's: beyond this many a count of a base the
    // rule takes is free.
    const int last = mHolders.size() + 64;
    // A base whose counts the rule refuses (a family of the generated
    // files: od_, mv_, CO_, ...) gives way to "v_" and the base, which no
    // generated name begins with.
    for (const QString &stem : {base, QStringLiteral("v_") + base}) {
        // The bare base is not tried, as callers have already found it unusable, so it starts at 2
        // while the "v_" form starts bare. For a base "speed" the order is speed_2, speed_3 and so
        // on, then v_speed, v_speed_2.
        for (int count = stem == base ? 2 : 1; count <= last; ++count) {
            const QString candidate = count == 1 ? stem : stem + QLatin1Char('_') + QString::number(count);
            if (CNames::isIdentifier(candidate) && isFree(candidate, holder)) {
                mHolders.insert(candidate, holder);
                return candidate;
            }
        }
    }
    // An empty result means no name was found; nothing is registered then.
    return QString();
}

// Takes the first candidate that is a valid identifier and free, in order of preference, and
// otherwise counts up from the base. The name is registered at once, so the next derivation
// already sees it as taken.
QString VariableNames::first(const QStringList &candidates, const QString &base, const QString &holder)
{
    for (const QString &candidate : candidates) {
        if (CNames::isIdentifier(candidate) && isFree(candidate, holder)) {
            mHolders.insert(candidate, holder);
            return candidate;
        }
    }
    return counted(base, holder);
}

// Records a fallback whenever the outcome differs from the wish, also when no name was found and
// given is empty. It returns the given name so that a derivation can end with this call.
QString VariableNames::noted(quint16 index, quint8 subIndex, const QString &intended, const QString &given)
{
    if (given != intended)
        mFallbacks.append({index, subIndex, intended, given});
    return given;
}

// Names a variable after its sub-index, then after object and sub-index, then by number. For
// 0x2000 sub-index 1, "Speed" of "Motor", the order is speed, motor_speed, v_81921, v_8192_1, then
// v_8192_1_2. Anything but the first is noted as a fallback.
QString VariableNames::derive(const QString &subName, const QString &objectName, quint16 index, quint8 subIndex)
{
    const QString own = derivedVariableName(subName);
    const QString object = derivedVariableName(objectName);
    // The underscore makes the number pair unambiguous: without it, index 6553 with sub-index 51
    // and index 65535 with sub-index 1 both give v_655351.
    const QString numbered = QStringLiteral("v_%1_%2").arg(index).arg(subIndex);
    return noted(index, subIndex, own,
                 first({own, object.isEmpty() ? QString() : object + QLatin1Char('_') + own,
                        QStringLiteral("v_%1%2").arg(index).arg(subIndex), numbered},
                       numbered, holderOf(index, subIndex)));
}

// Registers a name without asking whether it is free; if another holder has it, that holder keeps
// it. Use holdIfFree where a clash matters.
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
    // Both tests come before anything is registered, so a refusal leaves the register unchanged.
    // The root is tested for the object when the name is an expression, which lets "block.a" and
    // "block.b" stand side by side in one object.
    if (!isFree(root, holderOf(index, plain ? subIndex : -1)) || (!plain && !isFree(name, holderOf(index, subIndex))))
        return false;
    hold(name, index, subIndex);
    return true;
}

QString VariableNames::numbered(quint16 index, quint8 subIndex)
{
    const QString name = QStringLiteral("v_%1%2").arg(index).arg(subIndex);
    return noted(index, subIndex, name,
                 first({name, QStringLiteral("v_%1_%2").arg(index).arg(subIndex)}, name, holderOf(index, subIndex)));
}

// Names a sub-index as part of its object's variable: "Max Speed" of "Motor Data" gives
// motor_data.max_speed, and sub-index 1 of an array gives motor_data[0]. An element therefore
// needs a sub-index of at least 1.
QString VariableNames::deriveMember(const QString &subName, const QString &objectName, quint16 index,
                                    quint8 subIndex, bool element)
{
    const QString object = derivedVariableName(objectName);
    const QString own = derivedVariableName(subName);
    const QString part = element ? QStringLiteral("[%1]").arg(subIndex - 1) : QLatin1Char('.') + own;
    // Without an object name, or without a member name in a record, there is no wish to state; the
    // intended name stays empty and the note later says that the variable had none.
    const QString intended = object.isEmpty() || (!element && own.isEmpty()) ? QString() : object + part;
    const QString numbered = QStringLiteral("v_%1").arg(index);
    // The base is registered for the object, not the sub-index, so later sub-indices of this
    // object are given the same one. If motor_data is held elsewhere, the whole of object 0x2000
    // moves to motor_data_8192.
    const QString base = first({object, object.isEmpty() ? QString() : object + QLatin1Char('_') + QString::number(index),
                                numbered},
                               numbered, holderOf(index, -1));
    if (base.isEmpty())
        return noted(index, subIndex, intended, base);
    const QString holder = holderOf(index, subIndex);
    if (element) {
        const QString name = base + part;
        // No search for a free name is needed: the base is this object's and each sub-index has an
        // element number of its own.
        mHolders.insert(name, holder);
        return noted(index, subIndex, intended, name);
    }
    // A member is named once in its record: the sub-index decides a clash,
    // then a count.
    const QString fallback = QStringLiteral("sub%1").arg(subIndex);
    // A held name can block at most one of the candidates, so this many tries get past all
    // clashes. Two members called "value" at sub-indices 1 and 2 become value and sub2; if sub2 is
    // taken too, sub2_2 follows.
    const int last = mHolders.size() + 2;
    for (int count = 0; count <= last; ++count) {
        const QString member =
            count == 0 ? own : count == 1 ? fallback : fallback + QLatin1Char('_') + QString::number(count);
        const QString name = base + QLatin1Char('.') + member;
        // A member of its own ("a.b" of a text would be a member's member);
        // at file scope only the record's name stands, so a member may
        // begin with an underscore.
        if (rootName(member) == member && !member.isEmpty() && CNames::isAddressable(name) && isFree(name, holder)) {
            mHolders.insert(name, holder);
            return noted(index, subIndex, intended, name);
        }
    }
    return noted(index, subIndex, intended, QString());
}

// Proposes a name from free text and a number, written in hexadecimal. For "Speed" and 0x1F0 the
// name in the given style comes first, then the same with "_1f0", then counts of that; a text that
// yields nothing starts from v_1f0. No fallback is recorded.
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
    if (CNames::isIdentifier(root) && isFree(root, holder)) {
        take(root, holder);
        return root;
    }
    return counted(CNames::isIdentifier(root) ? root : QStringLiteral("v_") + root, holder);
}

// Registers name and root only if both are free for the holder. A text without a name in it is
// refused.
bool VariableNames::takeIfFree(const QString &name, const QString &holder)
{
    const QString root = rootName(name);
    if (root.isEmpty() || !isFree(name, holder) || !isFree(root, holder))
        return false;
    takeSignal(name, holder);
    return true;
}

// Returns the name to use for a signal: the same one if it is free, otherwise a plain name with
// the number appended in hexadecimal, such as speed_1f0.
QString VariableNames::keep(const QString &name, quint32 number, const QString &holder)
{
    const QString root = rootName(name);
    if (root.isEmpty() || (isFree(name, holder) && isFree(root, holder))) {
        takeSignal(name, holder);
        return name;
    }
    // Only a plain name is renamed; an expression is the application's.
    if (root != name) {
        // The clash remains here: takeSignal adds what is still free and leaves names held by
        // others with their holders.
        takeSignal(name, holder);
        return name;
    }
    const QString suffixed = name + QLatin1Char('_') + QString::number(number, 16);
    return first({suffixed}, suffixed, holder);
}

// The last field tells the two reasons for a rename apart: true when the old name was valid and so
// lost to another holder, false when it was empty or not addressable. renamedNote picks its
// sentence by it.
Renamed renamedSubIndex(quint8 line, quint16 index, quint8 subIndex, const QString &from, const QString &to)
{
    return {objectHolderText(line, index, subIndex), from, to, !from.isEmpty() && CNames::isAddressable(from)};
}

// Turns recorded fallbacks into rename entries for the object stored at index. The fallbacks may
// have been recorded under another index, fallbackIndex, so the two are kept apart. An entry
// counts only if the stored sub-index is still an implementation 2 variable with exactly the name
// given.
QList<Renamed> renamedFallbacks(const ObjectDataBase &db, quint8 line, quint16 index,
                                const QList<VariableNames::Fallback> &fallbacks, quint16 fallbackIndex)
{
    QList<Renamed> renamed;
    for (const VariableNames::Fallback &fallback : fallbacks) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        // A derivation that found no name leaves it missing, which the
        // check's refusals say.
        if (fallback.index != fallbackIndex || fallback.given.isEmpty() || !db.getSubIndexData(line, index, fallback.subIndex, sub)
            || sub.implementation != 2 || sub.varname != fallback.given)
            continue;
        renamed << renamedSubIndex(line, index, fallback.subIndex, fallback.intended, fallback.given);
    }
    return renamed;
}

// Lists what the model check would refuse in one object: its define name, data types and variable
// names. It only reads; an object that is not there gives an empty list.
QStringList checkRefusals(const ObjectDataBase &db, quint8 line, quint16 index)
{
    QStringList refusals;
    ObjectDataBase::INDEX_DATA_T object;
    if (!db.getIndexData(line, index, object))
        return refusals;
    const QString define = object.metadata.value(QStringLiteral("objectdefine"));
    if (!define.isEmpty() && CNames::checkIdentifier(CNames::objectDefineName(define)).verdict != CNames::Verdict::Fine)
        refusals << QCoreApplication::translate("ImportedObject",
                                                "Line %1, object 0x%2: the define name '%3' is no name the check "
                                                "takes; the model check refuses it.")
                        .arg(line)
                        .arg(index, 4, 16, QLatin1Char('0'))
                        .arg(define);
    for (const quint8 number : db.getSubIndices(line, index, 0)) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        if (!db.getSubIndexData(line, index, number, sub))
            continue;
        const QString holder = objectHolderText(line, index, number);
        switch (DataTypeTable::objectDictionaryVerdict(sub.datatype)) {
        case DataTypeTable::Verdict::NoType:
            refusals << QCoreApplication::translate("ImportedObject",
                                                    "%1: the sub-index has no data type the object dictionary "
                                                    "knows; the model check refuses it.")
                            .arg(holder);
            break;
        case DataTypeTable::Verdict::NotGenerated:
            refusals << QCoreApplication::translate("ImportedObject",
                                                    "%1: the data type %2 is not held by the generated object "
                                                    "dictionary; the model check refuses it.")
                            .arg(holder, QLatin1String(DataTypeTable::find(sub.datatype)->name));
            // The table entry is used without a test, so this verdict must only be given for types
            // that the table lists.
            break;
        case DataTypeTable::Verdict::Generated:
            break;
        }
        // Only implementation 2 refers to a variable of the application, so the other kinds need
        // no name.
        if (sub.implementation != 2)
            continue;
        // The name is checked after substituteVariables has worked on it with this index and
        // sub-index, while the message quotes the text as stored.
        if (sub.varname.isEmpty())
            refusals << QCoreApplication::translate("ImportedObject",
                                                    "%1: the variable has no name; the model check refuses it.")
                            .arg(holder);
        else if (CNames::checkAddressable(Helper::substituteVariables(sub.varname, index, number),
                                          GeneratedNames::Writer::None)
                     .verdict
                 != CNames::Verdict::Fine)
            refusals << QCoreApplication::translate("ImportedObject",
                                                    "%1: the variable '%2' is no name the check takes; the model "
                                                    "check refuses it.")
                            .arg(holder, sub.varname);
    }
    return refusals;
}

QString renamedNote(const Renamed &renamed)
{
    // This test has to come first, as the sentences below assume that the old name itself was
    // unusable.
    if (renamed.held)
        return QCoreApplication::translate("ImportedObject",
                                           "%1: the variable '%2' is held by another holder of the device; it is "
                                           "now '%3'.")
            .arg(renamed.holder, renamed.from, renamed.to);
    if (renamed.from.isEmpty())
        return QCoreApplication::translate("ImportedObject", "%1: the variable had no name; it is now '%2'.")
            .arg(renamed.holder, renamed.to);
    return QCoreApplication::translate("ImportedObject",
                                       "%1: the variable '%2' is no name the check takes; it is now '%3'.")
        .arg(renamed.holder, renamed.from, renamed.to);
}

QString renamedNotes(const QList<Renamed> &renamed)
{
    QStringList notes;
    for (const Renamed &rename : renamed)
        notes << renamedNote(rename);
    return notes.join(QLatin1Char('\n'));
}

namespace {

// A variable name that a copy brought onto a line: its holder (for the
// register and as the findings name it), the number of its message or
// parameter group, and how a new name is stored (false when the project
// refused it).
struct CopiedName
{
    QString holder;
    QString where;
    QString name;
    // Appended in hexadecimal when the name has to change, so copies from different messages tend
    // to differ without counting.
    quint32 number;
    std::function<bool(const QString &)> rename;
};

// The copied names that no other holder has stay; the others are named
// after them, unique against every name of the device. The copies are
// grouped by name: holders that share a name in the source share the one
// name the group gets, which its first holder registers.
QList<Renamed> makeCopiedNamesUnique(VariableNames &names, const QList<CopiedName> &copies)
{
    // Keeps the names in the order they first appear, since iterating over the hash would give an
    // arbitrary order and so varying results.
    QStringList order;
    QHash<QString, QList<const CopiedName *>> groups;
    for (const CopiedName &copy : copies) {
        if (copy.name.isEmpty())
            continue;
        QList<const CopiedName *> &group = groups[copy.name];
        if (group.isEmpty())
            order << copy.name;
        // The groups point into the list of copies, which must stay unchanged until the renaming
        // is done.
        group << &copy;
    }
    // All free names are claimed before the first rename. Otherwise "speed" of message 0x1F0 could
    // be renamed to speed_1f0 although a later copy brings that very name; this way it becomes
    // speed_1f0_2.
    QSet<QString> kept;
    for (const QString &name : qAsConst(order))
        if (names.takeIfFree(name, groups.value(name).first()->holder))
            kept.insert(name);
    QList<Renamed> renamed;
    for (const QString &name : qAsConst(order)) {
        if (kept.contains(name))
            continue;
        const QList<const CopiedName *> group = groups.value(name);
        const QString to = names.keep(name, group.first()->number, group.first()->holder);
        // Expressions come back from keep unchanged even when they clash, so they are neither
        // stored again nor reported.
        if (to == name)
            continue;
        for (const CopiedName *copy : group) {
            // Only renames that the project stored are reported.
            if (copy->rename(to))
                renamed.append({copy->where, name, to, true});
        }
    }
    return renamed;
}

QString signalText(const QString &name, quint32 number)
{
    return name.trimmed().isEmpty() ? QString::number(number) : QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

// Works on messages already copied onto the line: it collects their signals, loads the register
// without them and renames those whose names are taken elsewhere.
QList<Renamed> makeCopiedSignalNamesUnique(ObjectDataBase &db, quint8 line, quint8 direction,
                                           const QList<quint32> &ids)
{
    QSet<QString> copied;
    QList<CopiedName> copies;
    for (const ObjectDataBase::CANIDWithElements &message : db.getCANIDsWithElements(line, direction)) {
        if (!ids.contains(message.id))
            continue;
        for (const ObjectDataBase::DataElement &element : message.elements) {
            const QString holder = VariableNames::elementHolder(line, message.id, direction, element.number);
            // Signals without a variable are entered too; the set must be complete before
            // takeDevice runs. A copy that was registered itself could be read before the original
            // and appear to own the name.
            copied.insert(holder);
            if (element.implementation == 0)
                continue;
            const QString where = QCoreApplication::translate("ImportedObject", "Line %1, CAN-ID 0x%2, signal %3")
                                      .arg(line)
                                      .arg(QString::number(message.id, 16), signalText(element.name, element.number));
            // The function keeps its own copy of the element, because the loop's data is gone when
            // it is called; the database is held by reference. The whole record is written back
            // with only the name changed.
            copies.append({holder, where, element.varname.trimmed(), message.id,
                           [&db, line, direction, id = message.id, element = element](const QString &name) mutable {
                               element.varname = name;
                               return db.addDataElement(line, id, direction, element.number, element);
                           }});
        }
    }
    VariableNames names;
    names.takeDevice(db, line, copied);
    return makeCopiedNamesUnique(names, copies);
}

QList<Renamed> makeCopiedSpnNamesUnique(ObjectDataBase &db, quint8 line, quint8 direction,
                                        const QList<quint32> &pgns)
{
    return makeCopiedSpnNamesUnique(db, {{line, direction, pgns}});
}

// Treats copies on several lines or directions as one set, so a name shared between them in the
// source remains shared after a rename.
QList<Renamed> makeCopiedSpnNamesUnique(ObjectDataBase &db, const QList<CopiedGroups> &copied)
{
    QSet<QString> holders;
    QList<CopiedName> copies;
    for (const CopiedGroups &groups : copied) {
        const quint8 line = groups.line;
        const quint8 direction = groups.direction;
        for (const ObjectDataBase::PGNWithSPNs &group : db.getPGNsWithSPNs(line, direction, 0, 0xFFFFFFFFu)) {
            if (!groups.pgns.contains(group.number))
                continue;
            for (const ObjectDataBase::SPN &spn : group.spns) {
                const QString holder = VariableNames::spnHolder(line, group.number, direction, spn.spnnumber);
                holders.insert(holder);
                if (spn.implementation == 0)
                    continue;
                const QString where = QCoreApplication::translate("ImportedObject", "Line %1, PGN %2, SPN %3")
                                          .arg(line)
                                          .arg(group.number)
                                          .arg(spn.spnnumber);
                copies.append({holder, where, spn.varname.trimmed(), group.number,
                               [&db, line, direction, pgn = group.number, spn = spn](const QString &name) mutable {
                                   spn.varname = name;
                                   return db.addSPN(line, pgn, direction, spn.spnnumber, spn);
                               }});
            }
        }
    }
    // Also guards the access to the first group below: where copies exist, there is at least one
    // group.
    if (copies.isEmpty())
        return {};
    VariableNames names;
    // One line is enough here, as takeDevice reads the other lines as well and the holder keys
    // carry their own line number.
    names.takeDevice(db, copied.first().line, holders);
    return makeCopiedNamesUnique(names, copies);
}

// Keeps the name a sub-index brings if it is addressable and free, otherwise derives one; either
// way the result is registered. Spaces around the name are dropped.
QString givenOrDerivedName(VariableNames &names, const ObjectDataBase::INDEX_DATA_T &object, quint16 index,
                           quint8 subIndex, const ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    const QString given = sub.varname.trimmed();
    if (names.holdIfFree(given, index, subIndex))
        return given;
    // Sub-index 0 of an array or record is not a member of the variable, so it is named like a
    // single variable.
    const bool member = (object.objecttype == CANopen::RECORD || object.objecttype == CANopen::ARRAY) && subIndex > 0;
    return member ? names.deriveMember(sub.name, object.name, index, subIndex, object.objecttype == CANopen::ARRAY)
                  : names.derive(sub.name, object.name, index, subIndex);
}

namespace {

// The Application Variables of an object copied onto a line (only: the one
// sub-index copied, -1 every one) named as nameCopiedVariables says.
QList<Renamed> nameCopiedSubs(ObjectDataBase &db, quint8 line, quint16 index, int only, VariableNames &names)
{
    QList<Renamed> renamed;
    ObjectDataBase::INDEX_DATA_T object;
    if (!db.getIndexData(line, index, object))
        return renamed;
    const QList<quint8> numbers = db.getSubIndices(line, index, 0);
    QList<ObjectDataBase::SUBINDEX_DATA_T> subs;
    for (const quint8 number : numbers) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        db.getSubIndexData(line, index, number, sub);
        // An entry is added even if the read fails, so both lists keep the same positions for the
        // second loop.
        subs << sub;
        // The sub-indices not copied keep their names.
        if (only >= 0 && number != only && sub.implementation == 2 && !sub.varname.trimmed().isEmpty())
            names.hold(sub.varname.trimmed(), index, number);
    }
    QHash<QString, QString> shared; // a name sub-indices bring -> the name its first one got
    for (int i = 0; i < numbers.size(); ++i) {
        const quint8 number = numbers.at(i);
        ObjectDataBase::SUBINDEX_DATA_T sub = subs.at(i);
        if ((only >= 0 && number != only) || sub.implementation != 2)
            continue;
        const QString given = sub.varname.trimmed();
        QString name;
        const auto it = shared.constFind(given);
        // Sub-indices that shared a variable in the source go on sharing it: if two bring "speed"
        // and the first becomes "motor_speed", the second gets that too instead of a name of its
        // own.
        if (!given.isEmpty() && it != shared.constEnd()) {
            name = it.value();
        } else {
            name = givenOrDerivedName(names, object, index, number, sub);
            if (!given.isEmpty())
                shared.insert(given, name);
        }
        // Compared with the stored text, so a name that merely loses its outer spaces is written
        // back, but it is not reported as renamed below.
        if (name == sub.varname)
            continue;
        sub.varname = name;
        if (db.addSubIndex(line, index, number, sub) && name != given)
            renamed.append(renamedSubIndex(line, index, number, given, name));
    }
    return renamed;
}

} // namespace

// Names every variable of the object. The register must have been loaded for this same line, as it
// builds the object keys from the line it was loaded with.
QList<Renamed> nameCopiedVariables(ObjectDataBase &db, quint8 line, quint16 index, VariableNames &names)
{
    return nameCopiedSubs(db, line, index, -1, names);
}

QList<Renamed> nameCopiedVariable(ObjectDataBase &db, quint8 line, quint16 index, quint8 subIndex,
                                  VariableNames &names)
{
    return nameCopiedSubs(db, line, index, subIndex, names);
}

// Adapts the names in a separate set of objects to those already on the line. Only the set is
// changed; the register gains the names chosen. Returns whether any name was altered.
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
            // Each root is settled once, so parts of one structure stay together: if "block" is
            // taken and becomes block_2, "&block.value[2]" turns into "&block_2.value[2]" and
            // "block.count" into "block_2.count".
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

// Chooses an implementation for a string sub-index that has none yet: 1 if it can only be read,
// otherwise 2 with a variable name. The record is changed in place and storing it is left to the
// caller; false means that nothing was changed.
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
    // With a register the name is unique on the device. Without one it is only checked to be a
    // valid identifier, and index and sub-index replace it if it is not, as in v_81921 for 0x2000
    // sub-index 1.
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
