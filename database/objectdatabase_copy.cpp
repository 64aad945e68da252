// Whole objects and sub-indices of the object dictionary: copies inside the
// project and from another project, the object clipboard on line 254,
// comparisons in three strengths, default-to-current value copies, metadata
// lists and the pending metadata pair of the metadata editor.

#include "objectdatabase.h"
#include "objectdatabase_copy.h"

#include <QDebug>

namespace {

// Line and index of the object on the clipboard.
constexpr quint8 kClipboardLine = 254;
// Only saveIndex fills this slot on its own account, after emptying the whole line, and
// pasteSavedIndex reads it back. Both compare line and index against this pair to recognise the
// clipboard object itself.
constexpr quint16 kClipboardIndex = 0xF000;

// One sub-index read from a source before anything is written, so a copy
// whose source is the destination project loses nothing.
struct SubRecord
{
    quint8 sub;
    ObjectDataBase::SUBINDEX_DATA_T data;
};

// A sub-index whose record cannot be read is left out of the list without an error to the caller.
// The result can therefore be shorter than what getSubIndices returns for the same object.
QList<SubRecord> readSubRecords(const ObjectDataBase &db, quint8 line, quint16 index)
{
    QList<SubRecord> records;
    for (const quint8 sub : db.getSubIndices(line, index, 0)) {
        SubRecord r{sub, ObjectDataBase::SUBINDEX_DATA_T()};
        if (db.getSubIndexData(line, index, sub, r.data))
            records.append(r);
    }
    return records;
}

} // namespace

// Only the exact indices listed give a type: 0xA040 returns UNSIGNED8, while 0xA041 falls to the
// default and returns 0, which callers must take as no type. Each type has two indices 0x480
// apart, such as 0xA040 and 0xA4C0.
quint16 index2DataType(quint16 index)
{
    switch (index) {
    case 0xA000:
    case 0xA480:
        return CAN::INTEGER8;
    case 0xA040:
    case 0xA4C0:
        return CAN::UNSIGNED8;
    case 0xA0C0:
    case 0xA540:
        return CAN::INTEGER16;
    case 0xA100:
    case 0xA580:
        return CAN::UNSIGNED16;
    case 0xA1C0:
    case 0xA640:
        return CAN::INTEGER32;
    case 0xA200:
    case 0xA680:
        return CAN::UNSIGNED32;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Sub-index copies
// ---------------------------------------------------------------------------

bool ObjectDataBase::copySubIndex(quint8 line, quint16 index, quint8 fromSub, quint8 toSub)
{
    if (mWriteLocked)
        return false;
    SUBINDEX_DATA_T data;
    if (!getSubIndexData(line, index, fromSub, data))
        return false;
    return addSubIndex(line, index, toSub, data);
}

// Copies one sub-index record only, nothing of the object around it. Whether the destination
// object exists is not checked here; the result is that of addSubIndex.
bool ObjectDataBase::copySubIndexFromDatabase(ObjectDataBase *source, quint8 srcLine, quint16 srcIndex,
                                              quint8 srcSub, quint8 dstLine, quint16 dstIndex, quint8 dstSub)
{
    if (!source || !source->existIndex(srcLine, srcIndex))
        return false;
    SUBINDEX_DATA_T data;
    if (!source->getSubIndexData(srcLine, srcIndex, srcSub, data))
        return false;
    return addSubIndex(dstLine, dstIndex, dstSub, data);
}

// ---------------------------------------------------------------------------
// Whole-object copy inside the project and the clipboard
// ---------------------------------------------------------------------------

bool ObjectDataBase::copyIndexWrites(quint8 srcLine, quint16 srcIndex, quint8 dstLine, quint16 dstIndex,
                                     int &subCount)
{
    // Set before the first return, so a source that cannot be read reports no sub-indices. The
    // write lock is left to the callers, which test it before they come here.
    subCount = 0;
    INDEX_DATA_T object;
    if (!getIndexData(srcLine, srcIndex, object))
        return false;

    // The destination goes before the source's sub-indices are read, so source and destination
    // must be different objects; each caller returns early when they are the same. Only the object
    // record is already in memory. From here on a failure is collected in ok and the remaining
    // steps still run, which is why each call stands to the left of the && ok.
    bool ok = delIndex(dstLine, dstIndex, false);
    ok = addIndex(dstLine, dstIndex, object) && ok;

    // The source's sub-indices are read from memory, and listeners hear of
    // the new sub-indices once, after all writes.
    cacheAllSubs(srcLine, srcIndex);
    // One list serves both loops below, so listeners are told of the same sub-indices that the
    // copy went through.
    const QList<quint8> subs = getSubIndices(srcLine, srcIndex, 0);
    // The earlier state is kept and put back afterwards, so a caller that had already blocked the
    // signals finds them still blocked. In that case the notifications after the loop reach nobody
    // either.
    const bool wasBlocked = blockSignals(true);
    for (const quint8 sub : subs) {
        SUBINDEX_DATA_T data;
        // One unreadable sub-index makes the whole copy report failure, but the others are still
        // copied.
        if (!getSubIndexData(srcLine, srcIndex, sub, data)) {
            ok = false;
            continue;
        }
        ok = addSubIndex(dstLine, dstIndex, sub, data) && ok;
    }
    blockSignals(wasBlocked);
    for (const quint8 sub : subs)
        emit updateNotify(ChangeSet(ChangeSet::SubIndexChanged, dstLine, dstIndex, sub));

    clearCachedSubNames();
    // Counts the sub-indices the source lists, not those written: with three listed and one
    // unreadable, subCount is 3 and the result is false.
    subCount = subs.size();
    return ok;
}

// A false result does not mean that the destination is unchanged. If the source record cannot be
// read nothing is touched, but after that point the old destination has been deleted. Failures are
// returned without a call to noteWriteFailure, unlike in saveIndex and pasteSavedIndex.
bool ObjectDataBase::copyIndex(quint8 srcLine, quint16 srcIndex, quint8 dstLine, quint16 dstIndex)
{
    if (mWriteLocked)
        return false;
    // Copying an object onto itself would delete its sub-indices before copyIndexWrites reads
    // them, so it ends here as done.
    if (srcLine == dstLine && srcIndex == dstIndex)
        return true;
    int subCount = 0;
    const bool ok = copyIndexWrites(srcLine, srcIndex, dstLine, dstIndex, subCount);
    // An object without sub-indices is copied, but counts as no copy.
    return ok && subCount > 0;
}

bool ObjectDataBase::saveIndex(quint8 line, quint16 index)
{
    if (mWriteLocked)
        return false;
    // Tested before the clipboard is emptied, so a request for a missing object leaves the earlier
    // clipboard content in place.
    if (!existIndex(line, index))
        return false;
    // The clipboard object itself is already saved; deleting its line first
    // would lose it.
    if (line == kClipboardLine && index == kClipboardIndex)
        return true;
    // The line is removed as a whole and created again with default node data, so nothing of an
    // earlier save stays beside the new object.
    delNode(kClipboardLine);
    addNode(kClipboardLine, NODE_DATA_T());
    int subCount = 0;
    // The count is ignored here: an object without sub-indices counts as saved, while copyIndex
    // would return false for it.
    return copyIndexWrites(line, index, kClipboardLine, kClipboardIndex, subCount)
        || noteWriteFailure(Q_FUNC_INFO);
}

bool ObjectDataBase::pasteSavedIndex(quint8 line, quint16 index)
{
    if (mWriteLocked)
        return false;
    // With an empty clipboard the method ends before copyIndexWrites can delete the target object.
    if (!existIndex(kClipboardLine, kClipboardIndex))
        return false;
    if (line == kClipboardLine && index == kClipboardIndex)
        return true;
    // The clipboard is only read, so the same object can be pasted several times.
    int subCount = 0;
    return copyIndexWrites(kClipboardLine, kClipboardIndex, line, index, subCount)
        || noteWriteFailure(Q_FUNC_INFO);
}

// ---------------------------------------------------------------------------
// Copies from another project
// ---------------------------------------------------------------------------

bool ObjectDataBase::copyIndexFromDatabase(ObjectDataBase *source, quint8 srcLine, quint16 srcIndex,
                                           quint8 dstLine, quint16 dstIndex, bool withSubIndices)
{
    if (!source || !source->existIndex(srcLine, srcIndex))
        return false;
    INDEX_DATA_T object;
    if (!source->getIndexData(srcLine, srcIndex, object))
        return false;
    // Read before the destination is deleted: the source may be this project.
    const QList<SubRecord> subs = withSubIndices ? readSubRecords(*source, srcLine, srcIndex) : QList<SubRecord>();

    // Object and sub-indices are both in memory by now, so the delete cannot take away anything
    // still to be read, even when source and destination are the same object. Without
    // withSubIndices the list is empty and only the object record is written.
    bool ok = delIndex(dstLine, dstIndex, false);
    ok = addIndex(dstLine, dstIndex, object) && ok;
    for (const SubRecord &r : subs)
        ok = addSubIndex(dstLine, dstIndex, r.sub, r.data) && ok;
    return ok || noteWriteFailure(Q_FUNC_INFO);
}

// Updates an object from its source while keeping what belongs to the destination. Nothing is
// deleted up front, because the destination's description and its sub-indices are still needed for
// the merge; surplus sub-indices go last.
bool ObjectDataBase::copyIndexFromDatabaseWithoutDefaultandDescription(ObjectDataBase *source, quint8 srcLine,
                                                                       quint16 srcIndex, quint8 dstLine,
                                                                       quint16 dstIndex)
{
    if (!source || !source->existIndex(srcLine, srcIndex))
        return false;
    INDEX_DATA_T object;
    if (!source->getIndexData(srcLine, srcIndex, object))
        return false;
    const QList<SubRecord> subs = readSubRecords(*source, srcLine, srcIndex);
    // The full list of numbers is kept beside the records that could be read. A sub-index that
    // exists in the source but failed to read is then not mistaken for one the source lacks, and
    // the destination keeps its own.
    const QList<quint8> sourceSubs = source->getSubIndices(srcLine, srcIndex, 0);

    // The destination keeps its object description (empty for a new object).
    INDEX_DATA_T destination;
    getIndexData(dstLine, dstIndex, destination);
    object.description = destination.description;
    bool ok = addIndex(dstLine, dstIndex, object);

    // Sub-indices changed by the user keep their default value and description.
    for (SubRecord r : subs) {
        SUBINDEX_DATA_T own;
        // With a source default of 5 and an own default of 7, the result is 7 if the destination's
        // sub-index is marked as changed by the user, otherwise 5. All other fields, the current
        // value included, come from the source in both cases.
        if (getSubIndexData(dstLine, dstIndex, r.sub, own) && own.changedbyuser) {
            r.data.defaultvalue = own.defaultvalue;
            r.data.description = own.description;
            // The mark is carried over with the values; otherwise the source's mark would replace
            // it and the next update could overwrite the user's default and description.
            r.data.changedbyuser = own.changedbyuser;
        }
        ok = addSubIndex(dstLine, dstIndex, r.sub, r.data) && ok;
    }

    // Removes what the source does not have: if the destination holds 0, 1, 2 and 3 and the source
    // 0, 1 and 2, sub-index 3 is deleted.
    for (const quint8 sub : getSubIndices(dstLine, dstIndex, 0)) {
        if (!sourceSubs.contains(sub))
            ok = delSubIndex(dstLine, dstIndex, sub, false) && ok;
    }
    return ok || noteWriteFailure(Q_FUNC_INFO);
}

// ---------------------------------------------------------------------------
// Comparisons
// ---------------------------------------------------------------------------

bool ObjectDataBase::SUBINDEX_DATA_T::operator==(const SUBINDEX_DATA_T &o) const
{
    // Decides the Full comparison, so a field missing from this list can differ unnoticed.
    // Variable names are compared with outer whitespace removed and inner runs reduced to one
    // space: "a  b " equals "a b".
    return name == o.name
        && datatype == o.datatype
        && accesstype == o.accesstype
        && defaultvalue == o.defaultvalue
        && currentvalue == o.currentvalue
        && pdomapping == o.pdomapping
        && lowlimit == o.lowlimit
        && uplimit == o.uplimit
        && size == o.size
        && defaultineds == o.defaultineds
        && limitineds == o.limitineds
        && refuseread == o.refuseread
        && refusewrite == o.refusewrite
        && implementation == o.implementation
        && sharedlines == o.sharedlines
        && description == o.description
        && varname.simplified() == o.varname.simplified()
        && category == o.category
        && writedefaulttoeds == o.writedefaulttoeds
        && changedbyuser == o.changedbyuser
        && wizardsource == o.wizardsource
        && nvstorage == o.nvstorage
        && dcfcomponent == o.dcfcomponent
        && cyclicread == o.cyclicread
        && metadata == o.metadata;
}

// Weaker than operator==: it passes over the current value, description, category, shared lines,
// read and write refusal, user-change mark, wizard source, DCF component, cyclic read and
// metadata. The default value still counts.
bool ObjectDataBase::SUBINDEX_DATA_T::contentCompare(const SUBINDEX_DATA_T &o) const
{
    return name == o.name
        && datatype == o.datatype
        && accesstype == o.accesstype
        && pdomapping == o.pdomapping
        && lowlimit == o.lowlimit
        && uplimit == o.uplimit
        && size == o.size
        && defaultineds == o.defaultineds
        && limitineds == o.limitineds
        && implementation == o.implementation
        && varname.simplified() == o.varname.simplified()
        && nvstorage == o.nvstorage
        && defaultvalue == o.defaultvalue
        && writedefaulttoeds == o.writedefaulttoeds;
}

// The arguments come as both lines, then both indices, unlike the line and index pairs of the copy
// methods; swapping them compiles without an error. Line and index themselves are not compared, so
// an object can equal its copy elsewhere.
bool ObjectDataBase::compareObjects(ObjectDataBase *other, quint8 thisLine, quint8 otherLine, quint16 thisIndex,
                                    quint16 otherIndex, ObjectCompare mode) const
{
    if (!other)
        return false;

    // An absent object reads as a default record.
    INDEX_DATA_T a;
    INDEX_DATA_T b;
    getIndexData(thisLine, thisIndex, a);
    other->getIndexData(otherLine, otherIndex, b);
    if (mode == ObjectCompare::Full) {
        if (a.category != b.category || a.datatype != b.datatype || a.objecttype != b.objecttype
            || a.name != b.name || a.description != b.description || a.device_class != b.device_class
            || a.fwsupported != b.fwsupported || a.metadata != b.metadata)
            return false;
    } else if (a.datatype != b.datatype || a.objecttype != b.objecttype || a.name != b.name) {
        // Both weaker modes look at these three object fields only; they differ from each other
        // just in the sub-index comparison below.
        return false;
    }

    const QList<quint8> subs = getSubIndices(thisLine, thisIndex, 0);
    // The numbers must match exactly and in the same order: 0, 1, 2 against 0, 1, 3 ends here
    // before a sub-index record is read. The loop can therefore use one list for both sides.
    if (subs != other->getSubIndices(otherLine, otherIndex, 0))
        return false;

    for (const quint8 sub : subs) {
        SUBINDEX_DATA_T x;
        SUBINDEX_DATA_T y;
        getSubIndexData(thisLine, thisIndex, sub, x);
        other->getSubIndexData(otherLine, otherIndex, sub, y);
        // Stays false for a mode the switch does not handle, so such a mode reports a difference
        // rather than equality.
        bool equal = false;
        switch (mode) {
        case ObjectCompare::Full:
            equal = x == y;
            break;
        case ObjectCompare::IgnoreDescription:
            equal = x.contentCompare(y);
            break;
        case ObjectCompare::IgnoreDefaultDescription:
            // The content comparison without the default value.
            x.defaultvalue = y.defaultvalue;
            // x is a local copy, so levelling the default value changes nothing in the project.
            // The writedefaulttoeds flag is still compared.
            equal = x.contentCompare(y);
            break;
        }
        if (!equal)
            return false;
    }
    return true;
}

bool ObjectDataBase::objectEqual(ObjectDataBase *other, quint8 thisLine, quint8 otherLine, quint16 thisIndex,
                                 quint16 otherIndex) const
{
    return compareObjects(other, thisLine, otherLine, thisIndex, otherIndex, ObjectCompare::Full);
}

bool ObjectDataBase::objectEqualIgnoreDescription(ObjectDataBase *other, quint8 thisLine, quint8 otherLine,
                                                  quint16 thisIndex, quint16 otherIndex) const
{
    return compareObjects(other, thisLine, otherLine, thisIndex, otherIndex, ObjectCompare::IgnoreDescription);
}

bool ObjectDataBase::objectEqualIgnoreDefaultDescription(ObjectDataBase *other, quint8 thisLine,
                                                         quint8 otherLine, quint16 thisIndex,
                                                         quint16 otherIndex) const
{
    return compareObjects(other, thisLine, otherLine, thisIndex, otherIndex,
                          ObjectCompare::IgnoreDefaultDescription);
}

// ---------------------------------------------------------------------------
// Values and metadata
// ---------------------------------------------------------------------------

bool ObjectDataBase::copyDefaultToCurrentValues(quint8 line, quint16 index, bool onlyEmpty)
{
    bool ok = true;
    for (const quint8 sub : getSubIndices(line, index, 0)) {
        const QString current = getSubIndexCurrentValue(line, index, sub);
        // With onlyEmpty set, a current value of 3 stays and only empty ones are filled; without
        // it, every sub-index is overwritten. An object without sub-indices gives true.
        if (onlyEmpty && !current.isEmpty())
            continue;
        ok = setSubIndexCurrentValue(line, index, sub, getSubIndexValue(line, index, sub)) && ok;
    }
    return ok || noteWriteFailure(Q_FUNC_INFO);
}

// Collects the distinct metadata maps of a line, without saying which object they came from: two
// objects with equal metadata give one entry. The list is not cleared first, so maps the caller
// already has in it are not added again.
bool ObjectDataBase::getAllIndexMetaData(quint8 line, QList<QMap<QString, QString>> &list) const
{
    bool ok = true;
    const QString statement =
        QStringLiteral("SELECT metadata FROM %1 WHERE objectindex = ?").arg(lineTable("Objects", line));
    for (const quint16 index : getIndices(line, 0x1000, 0xFFFF)) {
        QMap<QString, QString> map;
        {
            Query q(this);
            if (!q.run(statement, {int(index)}, Q_FUNC_INFO)) {
                // The other objects are still read after a failed query, so the list may hold a
                // partial result when the method returns false.
                ok = false;
                continue;
            }
            if (!q->next())
                continue;
            decodeMetaData(q->value(0), map);
        }
        if (!map.isEmpty() && !list.contains(map))
            list.append(map);
    }
    return ok;
}

// Unlike getAllIndexMetaData, this keeps an entry for each row with its object and sub-index, so
// equal metadata appears repeatedly. Only NULL is filtered out; a stored value that decodes to an
// empty map still gives an entry. Entries are appended to what the list already holds.
bool ObjectDataBase::getAllSubIndicesWithMetaData(quint8 line, QList<ObjectDataBase::INDEX_SUB_METADATA_T> &list) const
{
    Query q(this);
    // Must be set before the query runs. The rows are read once from first to last, so the driver
    // need not keep earlier ones.
    q->setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT objectindex, subindex, metadata FROM %1 WHERE metadata IS NOT NULL")
                   .arg(lineTable("SubObjects", line)),
               Q_FUNC_INFO))
        return false;
    while (q->next()) {
        INDEX_SUB_METADATA_T entry;
        entry.objectindex = quint16(q->value(0).toUInt());
        entry.subindex = quint8(q->value(1).toUInt());
        decodeMetaData(q->value(2), entry.metadata);
        list.append(entry);
    }
    return true;
}

// Holds a single pair in members and writes nothing to the tables; a second call replaces the
// first pair.
void ObjectDataBase::saveTempMetadata(QString key, QString value)
{
    mTempMetadataKey = key;
    mTempMetadataValue = value;
}

// Returns a copy and leaves the pair in place, so it can be read repeatedly until the next
// saveTempMetadata.
QPair<QString, QString> ObjectDataBase::getTempMetadata() const
{
    return qMakePair(mTempMetadataKey, mTempMetadataValue);
}
