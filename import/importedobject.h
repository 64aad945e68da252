#ifndef IMPORTEDOBJECT_H
#define IMPORTEDOBJECT_H

// Rules for an object that has just been brought into a line from another
// file or line: the object import dialog and the manufacturer segment form
// both apply them to every object they copy.

#include "objectdatabase.h"

#include <QString>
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
// removed, lower-cased; other characters stay.
QString derivedVariableName(const QString &text);

// A visible, UTF-8 or octet string cannot be a Managed Variable: the stack
// keeps no storage for its length. An imported one of that kind becomes a
// Managed Const when it is read-only ("ro" or "const") and otherwise an
// Application Variable named after the sub-index (derivedVariableName, or
// "v_" with the index and sub-index in decimal when that gives no C
// identifier). Every other sub-index is left as it is. True when sub was
// changed.
bool takeStringKind(quint16 index, quint8 subIndex, ObjectDataBase::SUBINDEX_DATA_T &sub);
}

#endif
