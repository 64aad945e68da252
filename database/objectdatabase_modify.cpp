// Read-modify-write of one row for the editors: the row is read, the
// editor's changed fields are put into it and it is written back, all under
// one statement lock, through the row's ordinary reader and writer.

#include "objectdatabase.h"

namespace {

// Writes an edited row back only when the edit changed something. Each modify function hands
// modifyRow a reader, a field comparison and a writer for one record type; modifyRow reads the
// row, lets the caller alter a copy, compares the two and writes the copy if they differ. The
// comparisons leave out key fields such as number and direction, because the writers set those
// again from the arguments. A stored column missing from a comparison would make an edit to it
// alone come back as Unchanged and be lost.
bool samePGN(const ObjectDataBase::PGN &a, const ObjectDataBase::PGN &b)
{
    return a.name == b.name && a.desc == b.desc && a.edp_dp_key == b.edp_dp_key && a.priority == b.priority
        && a.cycletime_ms == b.cycletime_ms && a.inhibittime_ms == b.inhibittime_ms
        && a.mappingcount == b.mappingcount && a.srvt_ms == b.srvt_ms && a.issafe == b.issafe
        && a.FD_TrailerFormat == b.FD_TrailerFormat && a.FD_AssuranceType == b.FD_AssuranceType
        && a.FD_AssuranceDataSize == b.FD_AssuranceDataSize;
}

// A variable name the project lacks (NULL) reads as a null text; a record
// that still holds it null is written back NULL, one that holds an empty
// text writes the empty text.
bool sameText(const QString &a, const QString &b)
{
    return a == b && a.isNull() == b.isNull();
}

// The variable name goes through sameText, so an edit from NULL to an empty text counts as a
// change and is written, although QString's == calls the two equal.
bool sameSPN(const ObjectDataBase::SPN &a, const ObjectDataBase::SPN &b)
{
    return a.pos == b.pos && a.name == b.name && a.desc == b.desc && a.defaultvalue == b.defaultvalue
        && a.datatype == b.datatype && a.implementation == b.implementation && sameText(a.varname, b.varname)
        && a.bitsize == b.bitsize && a.slot_df == b.slot_df;
}

bool sameCANID(const ObjectDataBase::CANID &a, const ObjectDataBase::CANID &b)
{
    return a.name == b.name && a.desc == b.desc && a.cycletime_ms == b.cycletime_ms
        && a.inhibittime_ms == b.inhibittime_ms && a.mappingcount == b.mappingcount;
}

// Position and bit size must stay in this comparison: modifyDataElement replaces the row when one
// of them differs, but it gets that far only if the edit is seen here first.
bool sameDataElement(const ObjectDataBase::DataElement &a, const ObjectDataBase::DataElement &b)
{
    return a.pos == b.pos && a.name == b.name && a.desc == b.desc && a.defaultvalue == b.defaultvalue
        && a.datatype == b.datatype && a.implementation == b.implementation && sameText(a.varname, b.varname)
        && a.bitsize == b.bitsize;
}

bool sameIndex(const ObjectDataBase::INDEX_DATA_T &a, const ObjectDataBase::INDEX_DATA_T &b)
{
    return a.name == b.name && a.datatype == b.datatype && a.objecttype == b.objecttype
        && a.description == b.description && a.category == b.category && a.device_class == b.device_class
        && a.fwsupported == b.fwsupported && a.metadata == b.metadata;
}

bool sameSubIndex(const ObjectDataBase::SUBINDEX_DATA_T &a, const ObjectDataBase::SUBINDEX_DATA_T &b)
{
    // The record's equality leaves out four stored columns.
    return a == b && a.allowedaccesstypes == b.allowedaccesstypes && a.denotation == b.denotation
        && a.managedbyqzt == b.managedbyqzt && a.signalid == b.signalid;
}

} // namespace

// Callers name Record explicitly, since it cannot be deduced from a lambda passed as
// std::function. Failed stands for a locked project or a writer that returned false, RowGone for a
// reader that found nothing, and Unchanged means the writer was not called.
template <class Record>
ObjectDataBase::RowWrite ObjectDataBase::modifyRow(const std::function<bool(Record &)> &read,
                                                   const std::function<bool(const Record &, const Record &)> &same,
                                                   const std::function<bool(const Record &)> &write,
                                                   const std::function<void(Record &)> &change)
{
    if (mWriteLocked)
        return RowWrite::Failed;
    // The writer's notice is emitted while the lock is held, as for every
    // writer; receivers are queued, so they read the project after the
    // write.
    StatementLock lock(this);
    Record stored;
    // The reader has one bool for both cases, so a query that fails also ends as RowGone.
    if (!read(stored))
        return RowWrite::RowGone;
    // The record as read stays untouched in stored; the caller's change works on a copy, so the
    // comparison below has both states.
    Record record = stored;
    // Calling an empty std::function would throw. Without a change the copy equals the stored
    // record and the result is Unchanged.
    if (change)
        change(record);
    if (same(record, stored))
        return RowWrite::Unchanged;
    return write(record) ? RowWrite::Written : RowWrite::Failed;
}

ObjectDataBase::RowWrite ObjectDataBase::modifyPGN(quint8 line, quint32 pgn, quint8 direction,
                                                   const std::function<void(ObjectDataBase::PGN &)> &change)
{
    return modifyRow<PGN>(
        [&](PGN &r) { return getPGNData(line, pgn, direction, r); }, samePGN,
        [&](const PGN &r) {
            // The change function gets the whole record and may have altered its key fields. They
            // are set back to the arguments, so the write goes to the row that was read and not to
            // another one.
            PGN keyed = r;
            keyed.number = pgn;
            keyed.direction = direction;
            return addPGN(line, pgn, keyed);
        },
        change);
}

ObjectDataBase::RowWrite ObjectDataBase::modifySPN(quint8 line, quint32 pgn, quint8 direction, quint32 spn,
                                                   const std::function<void(ObjectDataBase::SPN &)> &change)
{
    return modifyRow<SPN>(
        [&](SPN &r) { return getSPNData(line, pgn, direction, spn, r); }, sameSPN,
        [&](const SPN &r) {
            SPN keyed = r;
            keyed.pgnnumber = pgn;
            keyed.direction = direction;
            keyed.spnnumber = spn;
            return addSPN(line, pgn, direction, spn, keyed);
        },
        change);
}

ObjectDataBase::RowWrite ObjectDataBase::modifyCANID(quint8 line, quint32 id, quint8 direction,
                                                     const std::function<void(ObjectDataBase::CANID &)> &change)
{
    return modifyRow<CANID>(
        [&](CANID &r) { return getCANIDData(line, id, direction, r); }, sameCANID,
        [&](const CANID &r) {
            CANID keyed = r;
            keyed.id = id;
            keyed.direction = direction;
            return addCANID(line, id, keyed);
        },
        change);
}

ObjectDataBase::RowWrite
ObjectDataBase::modifyDataElement(quint8 line, quint32 id, quint8 direction, quint32 number,
                                  const std::function<void(ObjectDataBase::DataElement &)> &change)
{
    return modifyRow<DataElement>(
        [&](DataElement &r) { return getDataElementData(line, id, direction, number, r); }, sameDataElement,
        [&](const DataElement &r) {
            DataElement keyed = r;
            keyed.canid = id;
            keyed.direction = direction;
            keyed.number = number;
            // The element's writer keeps the stored position and bit size
            // of an existing element: a new one of either replaces the row.
            DataElement now;
            // An edit of the bit size from 8 to 16 deletes the element and adds it anew, while an
            // edit of the name alone goes straight to addDataElement. If the delete fails, the add
            // is not tried and modifyRow reports Failed.
            if (getDataElementData(line, id, direction, number, now)
                && (now.pos != keyed.pos || now.bitsize != keyed.bitsize)
                && !delDataElement(line, id, direction, number))
                return false;
            return addDataElement(line, id, direction, number, keyed);
        },
        change);
}

ObjectDataBase::RowWrite ObjectDataBase::modifyIndex(quint8 line, quint16 index,
                                                     const std::function<void(ObjectDataBase::INDEX_DATA_T &)> &change)
{
    // existIndex asks the table itself, while getIndexData may answer from the line's cached
    // records. Asking both means that a row absent from the file is reported as RowGone.
    return modifyRow<INDEX_DATA_T>(
        [&](INDEX_DATA_T &r) { return existIndex(line, index) && getIndexData(line, index, r); }, sameIndex,
        [&](const INDEX_DATA_T &r) { return addIndex(line, index, r); }, change);
}

ObjectDataBase::RowWrite
ObjectDataBase::modifySubIndex(quint8 line, quint16 index, quint8 sub,
                               const std::function<void(ObjectDataBase::SUBINDEX_DATA_T &)> &change)
{
    // As in modifyIndex, the table is asked first because getSubIndexData may answer from the
    // sub-index cache.
    return modifyRow<SUBINDEX_DATA_T>(
        [&](SUBINDEX_DATA_T &r) { return existSubIndex(line, index, sub) && getSubIndexData(line, index, sub, r); },
        sameSubIndex, [&](const SUBINDEX_DATA_T &r) { return addSubIndex(line, index, sub, r); }, change);
}
