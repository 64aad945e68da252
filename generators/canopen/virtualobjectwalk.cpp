#include "virtualobjectwalk.h"

#include "linesubrecords.h"

#include <algorithm>

namespace {

constexpr quint8 VirtualObject = 3;
constexpr quint16 TimeOfDay = 0x0C;
constexpr quint16 TimeDifference = 0x0D;
constexpr quint16 Unsigned48 = 0x19;

// Where an object's rows sit in mDescriptions. first stays -1 as long as the object has no row of
// its own.
struct ObjectRange
{
    int first = -1;
    quint16 count = 0;
};

} // namespace

QList<quint8> VirtualObjectWalk::consideredLines(ObjectDataBase &database)
{
    QList<quint8> lines;
    // Only lines the project has: asking for the objects of a missing line
    // is a failing statement.
    QList<quint8> nodes = database.getNodes();
    std::sort(nodes.begin(), nodes.end());
    for (quint8 line : nodes) {
        if (line < 32 && database.getIndices(line, 0x1000, 0xFFFF).size() >= 2)
            lines.append(line);
    }
    return lines;
}

bool VirtualObjectWalk::present(ObjectDataBase &database)
{
    for (quint8 line : consideredLines(database)) {
        LineSubRecords records(database, line);
        for (quint16 index : database.getIndices(line, 0x1000, 0xFFFF)) {
            const LineSubRecords::Range subs = records.object(index);
            for (auto it = subs.begin; it != subs.end; ++it) {
                if (it->implementation == VirtualObject)
                    return true;
            }
        }
    }
    return false;
}

// Types in one group share one sequence of positions: a 0x01 followed by a 0x05 get positions 0
// and 1 of group 1.
int VirtualObjectWalk::referenceGroup(quint16 dataType)
{
    switch (dataType) {
    case 0x01: case 0x05: return 1;
    case 0x02: return 2;
    case 0x03: return 3;
    case 0x04: return 4;
    case 0x06: return 5;
    case 0x07: return 6;
    case 0x08: return 7;
    case 0x0C: case 0x0D: case 0x19: return 8;
    case 0x10: return 9;
    case 0x16: return 10;
    case 0x18: return 11;
    case 0x1B: return 12;
    default: return 0;
    }
}

quint8 VirtualObjectWalk::sameStartSub(ObjectDataBase &database, quint8 line, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    database.getIndexData(line, index, object);
    if (object.objecttype != 8 && object.objecttype != 9)
        return 0;
    const QList<quint8> elements = database.getSubIndices(line, index, 1);
    if (elements.isEmpty())
        return 0;
    // A RECORD is not searched for alike elements; only its last one can be a compact start.
    if (object.objecttype == 9 || elements.size() == 1)
        return elements.last();

    ObjectDataBase::SUBINDEX_DATA_T last;
    database.getSubIndexData(line, index, elements.last(), last);
    quint8 start = elements.last();
    // Goes backwards while the sub-indices are consecutive and the content equals that of the last
    // element. With elements 1 to 5, where 3, 4 and 5 are alike and 2 differs, the result is 3.
    // With elements 1, 2, 3 and 5 it stays 5, because the gap ends the run at once.
    for (int i = elements.size() - 2; i >= 0; --i) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        database.getSubIndexData(line, index, elements.at(i), data);
        data.name = last.name; // the name does not make elements differ
        if (elements.at(i) + 1 != elements.at(i + 1) || !data.contentCompare(last))
            break;
        start = elements.at(i);
    }
    return start;
}

VirtualObjectWalk::VirtualObjectWalk(ObjectDataBase &database)
{
    mLines = consideredLines(database);
    QMap<quint32, ObjectRange> line0Objects; // index -> described rows on line 0

    for (quint8 line : qAsConst(mLines)) {
        LineSubRecords records(database, line);
        for (quint16 index : database.getIndices(line, 0x1000, 0xFFFF)) {
            const LineSubRecords::Range subs = records.object(index);
            if (subs.isEmpty())
                continue;
            // Asked at the first virtual sub-object: most objects have none.
            int start = -1;
            ObjectRange range;
            bool anyVirtual = false;
            bool inCompactRun = false;
            bool sharedObject = false;
            quint8 highestSub = 0;
            for (auto it = subs.begin; it != subs.end; ++it) {
                const quint8 sub = quint8(it.key() & 0xFF);
                const ObjectDataBase::SUBINDEX_DATA_T *record = &it.value();
                // Set ahead of the filter below, so it ends as the object's last sub-index even
                // when that one is not virtual.
                highestSub = sub;
                // Sub-index 0 alone decides whether the object as a whole counts as shared.
                if (sub == 0)
                    sharedObject = record->sharedlines;
                if (record->implementation != VirtualObject)
                    continue;
                if (start < 0)
                    start = sameStartSub(database, line, index);
                ObjectDataBase::SUBINDEX_DATA_T data = *record;
                anyVirtual = true;
                if (line != 0 && data.sharedlines)
                    continue; // described on line 0
                // The time types are held as UNSIGNED48.
                if (data.datatype == TimeOfDay || data.datatype == TimeDifference)
                    data.datatype = Unsigned48;

                // Storage: every virtual sub-object gets its position,
                // also those that a compact entry stands for.
                const int group = referenceGroup(data.datatype);
                // A type without a group keeps position 0 and takes no place in any group, but it
                // is still counted by type below.
                quint16 reference = 0;
                if (group != 0)
                    reference = mGroupCounts[group]++;
                // Counted after the time types were changed, so a TIME_OF_DAY adds to the count of
                // 0x19 and not to that of 0x0C.
                ++mTypeCounts[data.datatype];
                // The rest of a run ends here, counted but without a row. Four alike virtual
                // elements 1 to 4 take four positions and give one row, for sub-index 1.
                if (inCompactRun)
                    continue;

                Description row;
                row.line = line;
                row.index = index;
                row.sub = sub;
                // sameStartSub gives 0 for a plain variable, which equals its sub-index 0, so that
                // single row is marked compact as well.
                row.compact = sub == start;
                row.reference = reference;
                row.data = data;
                // Read before the append, so it is the position the new row is about to take.
                if (range.first < 0)
                    range.first = mDescriptions.size();
                ++range.count;
                mDescriptions.append(row);
                if (row.compact)
                    inCompactRun = true;
            }
            // Only a later line asks for the rows of line 0.
            if (line == 0 && mLines.size() > 1)
                line0Objects.insert(index, range);
            if (!anyVirtual)
                continue;

            Assignment assignment;
            assignment.line = line;
            assignment.index = index;
            assignment.highestSub = highestSub;
            ObjectDataBase::INDEX_DATA_T object;
            database.getIndexData(line, index, object);
            assignment.objectType = object.objecttype;
            // An object shared by all lines uses the rows of line 0.
            if (line != 0 && sharedObject && line0Objects.contains(index))
                range = line0Objects.value(index);
            assignment.count = range.count;
            // An object without rows gets 0, which is also the position of a real row; only a
            // count of 0 tells the two apart.
            assignment.firstDescription = range.first < 0 ? 0 : quint16(range.first);
            mAssignments.append(assignment);
            ++mLineAssignments[line];
        }
    }
}
