#ifndef SHAREDSUBINDEX_H
#define SHAREDSUBINDEX_H

// Copies a sub-index marked "Shared in all lines" into the same object of
// every other project line, after it has been written in one line. The page
// (duplicating a sub-index) and the sub-index editor (saving one) both use
// it; they differ only in whether a missing object is created first and in
// what happens to the target line's PDO mappings.

#include <functional>

#include <QtGlobal>

#include "objectdatabase.h"

namespace SharedSubIndex
{
// The highest line number that holds a project line. Lines above it (the
// object clipboard 254, the import staging line 255) never receive copies.
constexpr quint8 kHighestProjectLine = 32;

struct Options
{
    // Write line 0's object record into a target line that lacks the object
    // before the sub-index is written there.
    bool createMissingObject = false;
    // Called for every target line just before the sub-index is written
    // there, with the record about to be written.
    std::function<void(quint8 targetLine, const ObjectDataBase::SUBINDEX_DATA_T &record)> beforeWrite;
};

// The lines other than line that getNodes lists and that are project lines,
// in getNodes' order.
QList<quint8> otherProjectLines(const ObjectDataBase &db, quint8 line);

// Copies (line, index, subIndex) whole into every other project line. For
// sub-index 0 line 0's object record follows into each target. The first
// refused write ends the copy; lines handled before keep theirs.
void propagate(ObjectDataBase &db, quint8 line, quint16 index, quint8 subIndex,
               const Options &options);
}

#endif
