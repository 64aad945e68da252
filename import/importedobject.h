#ifndef IMPORTEDOBJECT_H
#define IMPORTEDOBJECT_H

// Rules for an object that has just been brought into a line from another
// file or line: the object import dialog and the manufacturer segment form
// both apply them to every object they copy.

#include "cnames.h"
#include "objectdatabase.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ImportedObject
{
// True for the objects whose sub-index 0 counts entries at run time (the SRDO
// and PDO mapping objects): 0x13FF, 0x1381-0x13FD, 0x1600-0x17FF,
// 0x1A00-0x1BFF. The pre-defined error field 0x1003 is not among them.
bool isSub0Changeable(quint16 index);

// Brings sub-index 0 of an ARRAY or RECORD object up to date with its
// sub-indices: its default value becomes the highest sub-index number and its
// kind Managed Const (a Virtual Object stays one). Objects of another code,
// objects without sub-indices, 0x1003 and the objects of isSub0Changeable
// keep sub-index 0 as it is.
void updateSub0Values(ObjectDataBase &db, quint8 line, quint16 index);

// The variable name an imported sub-index gets from a text (its name): white
// space removed at both ends and each inner run of it made one "_", every "-"
// removed, lower-cased; other characters stay. VariableNames takes it only
// when it passes CNames::isIdentifier, and falls back on names that do.
QString derivedVariableName(const QString &text);

// The variable names held on one line (by sub-indices, SPNs and raw CAN
// signals), each with what holds it, so that a derived name is given to
// one holder only.
//
// Every name a derivation below makes, its counted and member fallbacks
// included, passes the check's rule (CNames::isIdentifier, for a member or
// element CNames::isAddressable) and is registered before it is returned.
// A count runs from 2 and is bounded; where the rule refuses every count of
// a base (a family of the generated files: "mv_101_2", "od_2", "CO_2"),
// "v_" and the base is counted instead. A derivation that still finds no
// free name returns an empty name, which the caller stores as it is: the
// model check then refuses the item as one without a variable name.
class VariableNames
{
public:
    // Registers the names of the line's application variables: those of
    // the sub-indices of kind 2 and of the SPNs and signals of a kind other
    // than 0. The holders in skipped are left out (signals or objects just
    // copied, which are to be named after the others). A holder whose name
    // an open editor shows and has not stored yet
    // (ObjectDataBase::shownVariableNames) holds that name, not the stored
    // one.
    void takeLine(const ObjectDataBase &db, quint8 line, const QSet<QString> &skipped = QSet<QString>());
    // The names of every line of the project (lines 0 to 253, whose
    // generated files share one C name space) and of the given line, which
    // the derived names are then for.
    void takeDevice(const ObjectDataBase &db, quint8 line, const QSet<QString> &skipped = QSet<QString>());
    // The derived name of a sub-index: derivedVariableName of its name when
    // that is a C identifier, no keyword and held by no other sub-index;
    // else the object's derived name, "_" and the sub-index's; else "v_"
    // with the index and sub-index in decimal, then with a "_" between
    // them, then with "_" and a count. The name is registered for the
    // sub-index.
    QString derive(const QString &subName, const QString &objectName, quint16 index, quint8 subIndex);
    // Registers a name that a sub-index was given (by the file), so that no
    // derived name takes it.
    void hold(const QString &name, quint16 index, quint8 subIndex);
    // The name of a sub-index given by its number (a DOMAIN): "v_" with the
    // index and sub-index in decimal, else with a "_" between them, else
    // with "_" and a count; registered for the sub-index.
    QString numbered(quint16 index, quint8 subIndex);
    // The derived name of an element of an ARRAY (element: the object's
    // name, "[" the sub-index minus 1 "]") or a member of a RECORD (the
    // object's name, ".", the sub-index's name). The object's part is a C
    // identifier, no keyword, that no other object or sub-index holds (else
    // with "_" and the index in decimal, else "v_" and the index); a member
    // that the rule refuses, or that another sub-index holds, is "sub" and
    // the sub-index in decimal, then that with "_" and a count from 2.
    // Registered for the sub-index.
    QString deriveMember(const QString &subName, const QString &objectName, quint16 index, quint8 subIndex,
                         bool element);

    // The variable of a signal or SPN named by text (number: its message or
    // parameter group): CNames::derive in the style ("v_" and the number in
    // hexadecimal when that leaves nothing); when another holder has it,
    // with "_" and the number in hexadecimal; then with "_" and a count
    // from 2. Registered for holder.
    QString propose(const QString &text, CNames::Style style, quint32 number, const QString &holder);
    // A signal's or SPN's name as it comes from another project or line:
    // kept when no other holder has it (or when it is an expression, which
    // is the application's), else with "_" and the number in hexadecimal,
    // then with "_" and a count from 2. Registered for holder.
    QString keep(const QString &name, quint32 number, const QString &holder);
    // Registers the name for holder when no other holder has it (nor the
    // root of its expression); false otherwise.
    bool takeIfFree(const QString &name, const QString &holder);
    // Registers a name that a sub-index brings from another project (the
    // Keep choice of the object import) when it passes the check's rule
    // (CNames::isAddressable) and no other holder has it; false otherwise.
    bool holdIfFree(const QString &name, quint16 index, quint8 subIndex);
    // The root that the expressions of a set of objects (which share roots
    // on purpose) get for their root: the root itself when the check's
    // rule takes it and no holder outside the set has it, else the root
    // ("v_" in front when the rule refuses it) counted. Registered for
    // holder, the set.
    QString setRoot(const QString &root, const QString &holder);
    static QString spnHolder(quint8 line, quint32 pgn, quint8 direction, quint32 spn);
    // The holder of a sub-index's name.
    static QString subIndexHolder(quint8 line, quint16 index, quint8 subIndex);
    // The holder of an object's names, for the skipped set of takeLine.
    static QString objectHolderOf(quint8 line, quint16 index);
    static QString elementHolder(quint8 line, quint32 id, quint8 direction, quint32 number);

    // A name of a sub-index that derive, deriveMember or numbered made and
    // that is not the one the derivation meant (the sub-index's derived
    // name; the object's derived name with the member or element; the
    // numbered name), because the rule refuses that one or another holder
    // has it. intended is empty where the texts give no name; given is
    // empty where no free name was found.
    struct Fallback
    {
        quint16 index;
        quint8 subIndex;
        QString intended;
        QString given;
    };
    // The fallbacks of the derivations of this register, in their order.
    const QList<Fallback> &fallbacks() const { return mFallbacks; }

private:
    // Records a derivation's name when it is not the one meant; returns it.
    QString noted(quint16 index, quint8 subIndex, const QString &intended, const QString &given);
    void take(const QString &name, const QString &holder);
    void takeSignal(const QString &name, const QString &holder);
    bool isFree(const QString &name, const QString &holder) const;
    QString holderOf(quint16 index, int subIndex) const;
    // The first candidate that the rule takes and no other holder has, else
    // counted; registered for holder.
    QString first(const QStringList &candidates, const QString &base, const QString &holder);
    // base "_" and a count from 2 that the rule takes and no other holder
    // has, else "v_" and the base, then counted as well; registered for
    // holder. Empty when the bounded counts find none.
    QString counted(const QString &base, const QString &holder);
    QHash<QString, QString> mHolders; // name -> holder (a sub-index, an object, an SPN, a signal)
    quint8 mLine = 0;                 // of the sub-indices named
    QList<Fallback> mFallbacks;
};

// A variable name that the naming of a copy changed: its holder as the
// findings of the model check name it ("Line 0, object 0x2f11-0x00",
// "Line 0, PGN 65265, SPN 84", "Line 0, CAN-ID 0x181, signal "Speed""), the
// name it brought and the name it got. held: the name it brought passes
// the check's rule and another holder of the device has it.
struct Renamed
{
    QString holder;
    QString from;
    QString to;
    bool held = true;
};
// The rename of a sub-index's variable from one name to another.
Renamed renamedSubIndex(quint8 line, quint16 index, quint8 subIndex, const QString &from, const QString &to);
// The renames of the object (line, index) that the fallbacks made for the
// object fallbackIndex tell (its index where the names were derived: the
// staging line's for the names of a Read), one for each Application
// Variable that still holds the name it was given; fallbacks of other
// objects, and those that found no name, are left out.
QList<Renamed> renamedFallbacks(const ObjectDataBase &db, quint8 line, quint16 index,
                                const QList<VariableNames::Fallback> &fallbacks, quint16 fallbackIndex);
// The line that the roads that copy print for a rename, old and new name.
QString renamedNote(const Renamed &renamed);
// The lines of the renames, one a line.
QString renamedNotes(const QList<Renamed> &renamed);

// The variable name of an Application Variable copied onto a line: the
// name it brings where the check's rule takes it and no other holder of
// the device has it, else VariableNames::deriveMember for a sub-index of an
// ARRAY or RECORD above 0 and VariableNames::derive for any other. The name
// is registered for the sub-index.
QString givenOrDerivedName(VariableNames &names, const ObjectDataBase::INDEX_DATA_T &object, quint16 index,
                           quint8 subIndex, const ObjectDataBase::SUBINDEX_DATA_T &sub);
// Gives each Application Variable of the copied object (line, index) the
// name givenOrDerivedName gives; sub-indices that bring one name get the
// name the first of them gets, so a variable they share stays shared. Only
// the sub-indices whose name changed are written; the renames stored.
QList<Renamed> nameCopiedVariables(ObjectDataBase &db, quint8 line, quint16 index, VariableNames &names);
// The same for one sub-index copied into an object of the line whose other
// sub-indices keep their names; names holds the device's names but the
// object's, and gets those of the other sub-indices first.
QList<Renamed> nameCopiedVariable(ObjectDataBase &db, quint8 line, quint16 index, quint8 subIndex,
                                  VariableNames &names);

// The signals of the given messages (or SPNs of the given parameter groups)
// of one direction that were copied onto a line, named against every other
// holder of the device (VariableNames::takeDevice). The copies that bring
// one name keep sharing one name: the name itself when no other holder has
// it, else the one name VariableNames::keep gives the first of them. The
// renames stored.
QList<Renamed> makeCopiedSignalNamesUnique(ObjectDataBase &db, quint8 line, quint8 direction,
                                           const QList<quint32> &ids);
QList<Renamed> makeCopiedSpnNamesUnique(ObjectDataBase &db, quint8 line, quint8 direction,
                                        const QList<quint32> &pgns);
// The same for parameter groups copied onto several lines or in both
// directions at once, named as one copy.
struct CopiedGroups
{
    quint8 line;
    quint8 direction;
    QList<quint32> pgns;
};
QList<Renamed> makeCopiedSpnNamesUnique(ObjectDataBase &db, const QList<CopiedGroups> &copied);

// The application variables of a set of objects copied onto a line as one
// whole (the EnergyBus template), whose expressions share roots on purpose:
// "block[0].state" and "block[1].value" name one structure of the
// application. names holds every name of the device but those of the
// objects the set replaces. Each root is renamed through setRoot, the same
// in every expression of the set, so the set keeps its shape; an
// expression the check's rule refuses with a sound root is named by
// VariableNames::derive after its sub-index. True when a name changed.
bool makeSetNamesUnique(ObjectDataBase &set, quint8 line, VariableNames &names);

// What the model check will refuse of the object (line, index), one text a
// finding, its holder named as the check's findings name it: a sub-index
// whose data type the generated object dictionary does not hold
// (DataTypeTable::objectDictionaryVerdict), an Application Variable without
// a variable name or with one the check's rule refuses
// (CNames::checkAddressable, the name's formulas substituted), and an
// object define name the rule refuses (CNames::checkIdentifier).
QStringList checkRefusals(const ObjectDataBase &db, quint8 line, quint16 index);

// A visible, UTF-8 or octet string cannot be a Managed Variable: the stack
// keeps no storage for its length. An imported one of that kind becomes a
// Managed Const when it is read-only ("ro" or "const") and otherwise an
// Application Variable named after the sub-index (VariableNames::derive
// with the object's name; without a register the sub-index's derived name,
// or "v_" with the index and sub-index in decimal when that gives no C
// identifier that the check takes). Every other sub-index is left as it is. True when sub was
// changed.
bool takeStringKind(quint16 index, quint8 subIndex, ObjectDataBase::SUBINDEX_DATA_T &sub,
                    VariableNames *names = nullptr, const QString &objectName = QString());
}

#endif
