// Sub-index caches: the record cache answers getSubIndexData and the name
// cache getSubIndexName without a statement while a page or a generation run
// reads many sub-indices. The writers of this class keep cached entries
// current, so a reader never gets a value older than the project.

#include "objectdatabase.h"

#include <QMutexLocker>

void ObjectDataBase::cacheAllSubs(quint8 line, quint16 index)
{
    {
        QMutexLocker cacheLock(&mCacheMutex);
        mSubCache.remove(line);
        mCompleteSubCache.remove(line);
        mSubListCache.remove(line);
    }

    QMap<quint32, SUBINDEX_DATA_T> records;
    if (!getLineSubIndexData(line, index, records))
        return; // the line stays uncached, so reads go to the file

    QMutexLocker cacheLock(&mCacheMutex);
    mSubCache.insert(line, records);
    if (index == 0)
        mCompleteSubCache.insert(line);
}

void ObjectDataBase::cacheSubRange(quint8 line, quint16 firstIndex, quint16 lastIndex)
{
    {
        QMutexLocker cacheLock(&mCacheMutex);
        mSubCache.remove(line);
        mCompleteSubCache.remove(line);
        mSubListCache.remove(line);
    }
    QMap<quint32, SUBINDEX_DATA_T> records;
    if (!getSubIndexDataRange(line, firstIndex, lastIndex, records))
        return;
    QMutexLocker cacheLock(&mCacheMutex);
    mSubCache.insert(line, records);
}

bool ObjectDataBase::hasCompleteSubCache(quint8 line) const
{
    QMutexLocker cacheLock(&mCacheMutex);
    return mCompleteSubCache.contains(line);
}

QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> ObjectDataBase::cachedSubs(quint8 line) const
{
    QMutexLocker cacheLock(&mCacheMutex);
    return mSubCache.value(line);
}

void ObjectDataBase::cacheAllSubNames(quint8 line, quint16 index)
{
    // A line whose records are all cached already has every name: they
    // are taken from the records instead of reading the table again, and
    // go into the name cache directly. Entries of other lines stay.
    if (index == 0) {
        QMutexLocker cacheLock(&mCacheMutex);
        const auto lineIt = mSubCache.constFind(line);
        if (lineIt != mSubCache.constEnd() && mCompleteSubCache.contains(line)) {
            for (auto it = lineIt->constBegin(); it != lineIt->constEnd(); ++it) {
                const SUBINDEX_DATA_T &d = it.value();
                mSubNameCache.insert(subNameCacheKey(line, quint16(it.key() >> 8), quint8(it.key() & 0xFF)),
                                     d.denotation.isEmpty() ? d.name : d.denotation);
            }
            return;
        }
    }
    QMap<quint32, QString> names;
    if (!getLineSubIndexNames(line, index, names))
        return;

    // Entries of other lines and objects stay.
    QMutexLocker cacheLock(&mCacheMutex);
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        mSubNameCache.insert(subNameCacheKey(line, quint16(it.key() >> 8), quint8(it.key() & 0xFF)), it.value());
}

bool ObjectDataBase::getLineSubIndexNames(quint8 line, quint16 index, QMap<quint32, QString> &names) const
{
    names.clear();
    Query q(this);
    q->setForwardOnly(true);
    QString statement = QStringLiteral("SELECT denotation, name, objectindex, subindex FROM %1")
                            .arg(lineTable("SubObjects", line));
    QVariantList values;
    if (index != 0) {
        statement += QStringLiteral(" WHERE objectindex = ?");
        values.append(int(index));
    }
    if (!runCounted(q, statement, values, Q_FUNC_INFO))
        return false;
    while (q->next()) {
        const QString denotation = getString(q->value(0).toInt());
        const QString name = denotation.isEmpty() ? getString(q->value(1).toInt()) : denotation;
        names.insert(subCacheKey(quint16(q->value(2).toUInt()), quint8(q->value(3).toUInt())), name);
    }
    return true;
}

void ObjectDataBase::clearCachedSubs(quint8 line)
{
    QMutexLocker cacheLock(&mCacheMutex);
    mSubCache.remove(line);
    mCompleteSubCache.remove(line);
    mSubListCache.remove(line);
}

void ObjectDataBase::clearAllCachedSubs()
{
    QMutexLocker cacheLock(&mCacheMutex);
    mSubCache.clear();
    mCompleteSubCache.clear();
    mSubListCache.clear();
}

void ObjectDataBase::leaveCachesToProcessEnd()
{
    // What is left is kept reachable from here until the process ends.
    struct LeftCaches
    {
        decltype(mSubCache) subs;
        decltype(mSubListCache) subLists;
        decltype(mIndexCache) objects;
        decltype(mSubNameCache) names;
        decltype(mStrings) strings;
        decltype(mStringIds) stringIds;
        LeftCaches *earlier = nullptr;
    };
    static LeftCaches *left = nullptr;
    auto *caches = new LeftCaches;
    QMutexLocker cacheLock(&mCacheMutex);
    caches->subs.swap(mSubCache);
    caches->subLists.swap(mSubListCache);
    caches->objects.swap(mIndexCache);
    caches->names.swap(mSubNameCache);
    caches->strings.swap(mStrings);
    caches->stringIds.swap(mStringIds);
    mCompleteSubCache.clear();
    mStringPoolComplete = false;
    caches->earlier = left;
    left = caches;
}

void ObjectDataBase::clearCachedSubNames()
{
    QMutexLocker cacheLock(&mCacheMutex);
    mSubNameCache.clear();
}

void ObjectDataBase::refreshCachedSub(quint8 line, quint16 index, quint8 sub, const SUBINDEX_DATA_T &data)
{
    QMutexLocker cacheLock(&mCacheMutex);
    // An entry that is already cached is replaced; a new sub-index joins
    // only a complete line. Other lines and sub-indices stay uncached.
    auto lineIt = mSubCache.find(line);
    if (lineIt != mSubCache.end()) {
        auto it = lineIt->find(subCacheKey(index, sub));
        if (it != lineIt->end())
            it.value() = storedForm(data);
        else if (mCompleteSubCache.contains(line)) {
            lineIt->insert(subCacheKey(index, sub), storedForm(data));
            mSubListCache.remove(line);
        }
    }
    auto nameIt = mSubNameCache.find(subNameCacheKey(line, index, sub));
    if (nameIt != mSubNameCache.end())
        nameIt.value() = data.denotation.isEmpty() ? data.name : data.denotation;
}

void ObjectDataBase::refreshCachedSubName(quint8 line, quint16 index, quint8 sub)
{
    const quint32 key = subNameCacheKey(line, index, sub);
    {
        QMutexLocker cacheLock(&mCacheMutex);
        if (!mSubNameCache.contains(key))
            return;
    }
    // The display name depends on both name and denotation: read them back.
    QString name;
    {
        Query q(this);
        if (!runCounted(q,
                        QStringLiteral("SELECT denotation, name FROM %1 WHERE objectindex = ? AND subindex = ?")
                            .arg(lineTable("SubObjects", line)),
                        {int(index), int(sub)}, Q_FUNC_INFO)
            || !q->next()) {
            QMutexLocker cacheLock(&mCacheMutex);
            mSubNameCache.remove(key);
            return;
        }
        const QString denotation = getString(q->value(0).toInt());
        name = denotation.isEmpty() ? getString(q->value(1).toInt()) : denotation;
    }
    QMutexLocker cacheLock(&mCacheMutex);
    auto it = mSubNameCache.find(key);
    if (it != mSubNameCache.end())
        it.value() = name;
}

void ObjectDataBase::forgetCachedSubs(quint8 line, quint16 index, int sub)
{
    // sub < 0: every sub-index of the object. Both keys keep the sub-index
    // in their low byte, so one object's entries form one key range.
    const quint32 firstSub = sub < 0 ? 0 : quint32(sub);
    const quint32 lastSub = sub < 0 ? 0xFF : quint32(sub);
    QMutexLocker cacheLock(&mCacheMutex);
    // A forgotten entry may still exist in the file: the line is no longer
    // complete.
    mCompleteSubCache.remove(line);
    mSubListCache.remove(line);
    auto lineIt = mSubCache.find(line);
    if (lineIt != mSubCache.end()) {
        auto it = lineIt->lowerBound(subCacheKey(index, quint8(firstSub)));
        while (it != lineIt->end() && it.key() <= subCacheKey(index, quint8(lastSub)))
            it = lineIt->erase(it);
    }
    auto it = mSubNameCache.lowerBound(subNameCacheKey(line, index, quint8(firstSub)));
    while (it != mSubNameCache.end() && it.key() <= subNameCacheKey(line, index, quint8(lastSub)))
        it = mSubNameCache.erase(it);
}

void ObjectDataBase::forgetCachedLine(quint8 line)
{
    QMutexLocker cacheLock(&mCacheMutex);
    mIndexCache.remove(line);
    mSubCache.remove(line);
    mCompleteSubCache.remove(line);
    mSubListCache.remove(line);
    for (auto it = mSubNameCache.begin(); it != mSubNameCache.end();) {
        if (((it.key() >> 8) & 0xFF) == line)
            it = mSubNameCache.erase(it);
        else
            ++it;
    }
}
