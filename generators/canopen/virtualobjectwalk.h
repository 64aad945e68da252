#ifndef VIRTUALOBJECTWALK_H
#define VIRTUALOBJECTWALK_H

#include <QList>
#include <QMap>

#include "objectdatabase.h"

// The one walk over the virtual sub-objects (implementation kind 3) of a
// project. gen_vobjdict.c writes its tables from the rows of this walk and
// gen_define.h sizes those tables from the counts of the same walk, so the
// table sizes always equal the number of rows.
//
// Lines: 0 to 31 with two or more objects from 0x1000 on. Objects: 0x1000
// to 0xFFFF. A sub-object shared by all lines is described on line 0 only.
// Every virtual sub-object is described, either by an entry of its own or
// as part of a compact entry that stands for a run of alike array elements
// up to the end of the object.
class VirtualObjectWalk
{
public:
    // One row of vod_description.
    struct Description
    {
        quint8 line = 0;
        quint16 index = 0;
        quint8 sub = 0;
        bool compact = false;
        quint16 reference = 0; // position within the sub-object's type group
        ObjectDataBase::SUBINDEX_DATA_T data;
    };

    // One row of vod_assign.
    struct Assignment
    {
        quint8 line = 0;
        quint16 index = 0;
        quint16 count = 0;
        quint8 highestSub = 0;
        qint32 objectType = 7;
        quint16 firstDescription = 0;
    };

    // Walks the project; the database is only read.
    explicit VirtualObjectWalk(ObjectDataBase &database);

    // Whether any line of the walk holds a virtual sub-object.
    static bool present(ObjectDataBase &database);
    static QList<quint8> consideredLines(ObjectDataBase &database);

    // The first sub-index of the trailing run of alike elements of an
    // ARRAY (the last element alone when its predecessor differs), the
    // highest sub-index of a RECORD, 0 for every other object.
    static quint8 sameStartSub(ObjectDataBase &database, quint8 line, quint16 index);

    // Storage group (1 to 12) of a data type, 0 for types without one.
    // Reference positions count within a group.
    static int referenceGroup(quint16 dataType);

    const QList<quint8> &lines() const { return mLines; }
    const QList<Description> &descriptions() const { return mDescriptions; }
    const QList<Assignment> &assignments() const { return mAssignments; }
    // Virtual sub-objects stored per group, and per data type.
    quint16 groupCount(int group) const { return mGroupCounts.value(group); }
    quint16 typeCount(quint16 dataType) const { return mTypeCounts.value(dataType); }
    quint16 assignmentsOfLine(quint8 line) const { return mLineAssignments.value(line); }

private:
    QList<quint8> mLines;
    QList<Description> mDescriptions;
    QList<Assignment> mAssignments;
    QMap<int, quint16> mGroupCounts;
    QMap<quint16, quint16> mTypeCounts;
    QMap<quint8, quint16> mLineAssignments;
};

#endif // VIRTUALOBJECTWALK_H
