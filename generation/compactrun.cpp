/*
 * Finds the trailing run of sub-objects that one row can describe. The last sub-object serves as
 * the model, and start walks down from it, using alike to compare each lower neighbour, until one
 * differs, a gap appears or the list ends.
 */
#include "compactrun.h"

namespace CompactRun {

bool alike(const ObjectDataBase::SUBINDEX_DATA_T &a, const ObjectDataBase::SUBINDEX_DATA_T &b)
{
    return a.datatype == b.datatype && a.accesstype == b.accesstype && a.pdomapping == b.pdomapping
           && a.lowlimit == b.lowlimit && a.uplimit == b.uplimit && a.size == b.size
           && a.defaultineds == b.defaultineds && a.limitineds == b.limitineds
           && a.implementation == b.implementation && a.varname.simplified() == b.varname.simplified()
           && a.nvstorage == b.nvstorage && a.defaultvalue == b.defaultvalue
           && a.writedefaulttoeds == b.writedefaulttoeds;
}

quint8 start(quint16 index, const QList<quint8> &all, bool v4, const RecordOf &record)
{
    if (index < 0x1200 || all.size() < 3)
        return 255;
    if (v4 && all.size() > 255)
        return 255;
    QList<quint8> subs = all;
    if (!subs.isEmpty() && subs.first() == 0)
        subs.removeFirst();
    if (subs.size() < 2)
        return 255;
    // Copied: the record function may hand out a reference into a cache
    // that later calls grow.
    const ObjectDataBase::SUBINDEX_DATA_T model = record(subs.last());
    int pos = subs.size() - 2;
    if (subs.at(pos) != subs.last() - 1)
        return 255;
    quint8 result = 255;
    for (;;) {
        const quint8 candidate = subs.at(pos);
        // A difference ends the run just above it: with 1 to 4 where only 1 differs, the result is
        // 2. If the first comparison already fails, it is still 255.
        if (!alike(record(candidate), model))
            return result;
        if (pos == 0)
            return candidate;
        result = candidate;
        // A gap below a matching entry discards the whole run: 1, 3, 4, 5, all alike, give 255.
        if (subs.at(pos - 1) != candidate - 1)
            return 255;
        --pos;
    }
}

} // namespace CompactRun
