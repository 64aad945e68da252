// Object record cache of a generation run: each generator of a run walks
// the objects of a line; they are read once for all of them. Writers of the
// Objects tables drop the line's records, so a reader falls back to the
// file rather than see an older record.

#include "objectdatabase.h"

#include <QMutexLocker>

void ObjectDataBase::cacheAllIndices(quint8 line)
{
    forgetCachedIndices(line);
    QMap<quint16, INDEX_DATA_T> records;
    if (!getLineIndexData(line, records))
        return; // the line stays uncached, so reads go to the file
    QMutexLocker cacheLock(&mCacheMutex);
    mIndexCache.insert(line, records);
}

bool ObjectDataBase::hasIndexCache(quint8 line) const
{
    QMutexLocker cacheLock(&mCacheMutex);
    return mIndexCache.contains(line);
}

QMap<quint16, ObjectDataBase::INDEX_DATA_T> ObjectDataBase::cachedIndices(quint8 line) const
{
    QMutexLocker cacheLock(&mCacheMutex);
    return mIndexCache.value(line);
}

void ObjectDataBase::clearAllCachedIndices()
{
    QMutexLocker cacheLock(&mCacheMutex);
    mIndexCache.clear();
}

void ObjectDataBase::forgetCachedIndices(quint8 line)
{
    QMutexLocker cacheLock(&mCacheMutex);
    mIndexCache.remove(line);
}
