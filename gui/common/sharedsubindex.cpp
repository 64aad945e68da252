/*
 * Carries one sub-index record to the other project lines, one target at a time: the object record
 * if wanted, the caller's hook, the sub-index itself, and for sub-index 0 the object record again.
 */
#include "sharedsubindex.h"

namespace SharedSubIndex
{
QList<quint8> otherProjectLines(const ObjectDataBase &db, quint8 line)
{
    QList<quint8> lines;
    for (const quint8 target : db.getNodes()) {
        if (target <= kHighestProjectLine && target != line)
            lines.append(target);
    }
    return lines;
}

void propagate(ObjectDataBase &db, quint8 line, quint16 index, quint8 subIndex,
               const Options &options)
{
    ObjectDataBase::SUBINDEX_DATA_T record;
    db.getSubIndexData(line, index, subIndex, record);
    for (const quint8 target : otherProjectLines(db, line)) {
        if (options.createMissingObject && !db.existIndex(target, index)) {
            ObjectDataBase::INDEX_DATA_T object;
            if (db.getIndexData(0, index, object) && !db.addIndex(target, index, object))
                return;
        }
        if (options.beforeWrite)
            options.beforeWrite(target, record);
        if (!db.addSubIndex(target, index, subIndex, record))
            return;
        if (subIndex == 0) {
            ObjectDataBase::INDEX_DATA_T object;
            if (db.getIndexData(0, index, object) && !db.addIndex(target, index, object))
                return;
        }
    }
}
}
