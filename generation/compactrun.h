#ifndef COMPACTRUN_H
#define COMPACTRUN_H

#include <QList>

#include <functional>

#include "objectdatabase.h"

// The compact description of an array or record in gen_objdict.c: the
// trailing run of equal sub-objects is described by one row. The generator
// writes the rows by it and the model check counts them by it.
namespace CompactRun {

using RecordOf = std::function<const ObjectDataBase::SUBINDEX_DATA_T &(quint8 sub)>;

// Whether two sub-objects can share one row of a run (their names may differ).
bool alike(const ObjectDataBase::SUBINDEX_DATA_T &a, const ObjectDataBase::SUBINDEX_DATA_T &b);

// The first sub-index of the object's compact run, 255 without one. `subs`
// are the object's sub-indices from 0 upwards in ascending order. Objects
// below 0x1200 have no run; for the V4 stack neither has an object with
// more than 255 sub-indices.
quint8 start(quint16 index, const QList<quint8> &subs, bool v4, const RecordOf &record);

} // namespace CompactRun

#endif // COMPACTRUN_H
