#ifndef LINESUBRECORDS_H
#define LINESUBRECORDS_H

#include "objectdatabase.h"

#include <QMap>

// The sub-object records of one line for a generator's pass over it: the
// complete cache the model check leaves (shared and only read, so no record
// is copied) when there is one, else each record read on request.
class LineSubRecords
{
public:
    LineSubRecords(const ObjectDataBase &database, quint8 line)
        : mDatabase(database)
        , mLine(line)
        , mCached(database.hasCompleteSubCache(line))
    {
        if (mCached)
            mRecords = database.cachedSubs(line);
    }

    quint8 line() const { return mLine; }
    // Whether the records are the complete cache, and the cache itself.
    bool cached() const { return mCached; }
    const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> &records() const { return mRecords; }

    // The record of one sub-object, null when there is none (a complete
    // cache holds every row). Valid until the next call.
    const ObjectDataBase::SUBINDEX_DATA_T *find(quint16 index, quint8 sub)
    {
        if (mCached) {
            const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> &records = mRecords;
            const auto it = records.constFind((quint32(index) << 8) | sub);
            return it == records.constEnd() ? nullptr : &it.value();
        }
        mRead = ObjectDataBase::SUBINDEX_DATA_T();
        return mDatabase.getSubIndexData(mLine, index, sub, mRead) ? &mRead : nullptr;
    }

    // The records of one object's sub-objects from `first` on, ascending,
    // by (index << 8) | sub: a range of the complete cache, else read in
    // one statement. Valid until the next call.
    struct Range
    {
        QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T>::const_iterator begin;
        QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T>::const_iterator end;
        bool isEmpty() const { return begin == end; }
    };
    Range object(quint16 index, quint8 first = 0)
    {
        const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> *records = &mRecords;
        if (!mCached) {
            // The one object's rows also for index 0 (which the line's
            // call takes for the whole line).
            mDatabase.getSubIndexDataRange(mLine, index, index, mObject);
            records = &mObject;
        }
        return {records->lowerBound((quint32(index) << 8) | first), records->lowerBound((quint32(index) + 1) << 8)};
    }

private:
    const ObjectDataBase &mDatabase;
    quint8 mLine;
    bool mCached;
    QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> mRecords;
    ObjectDataBase::SUBINDEX_DATA_T mRead;
    QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> mObject;
};

#endif // LINESUBRECORDS_H
