// J1939 parameter groups and their SPNs in the per-line tables PGNs<N> and
// SPNs<N>, and the in-memory SPN caches that let a bulk reader read a whole
// line's SPNs with one statement.
//
// The tables carry no key: addPGN and addSPN look a row up and rewrite it,
// or insert one, so (number, direction) and (PGN, SPN, direction) stay
// unique. Rows written before a column existed read it as NULL, which the
// readers turn into 0, false or an empty text. The look-ups read their rows
// once, front to back: their queries are forward-only, so that the driver
// sets up no row cache on every run.

#include "objectdatabase.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QMutexLocker>

namespace {

// Signatures of the debug lines, with the class-qualified record types.
const char kAddPGNSignature[] = "bool ObjectDataBase::addPGN(quint8, quint32, ObjectDataBase::PGN)";
const char kAddSPNSignature[] =
    "bool ObjectDataBase::addSPN(quint8, quint32, quint8, quint32, ObjectDataBase::SPN)";

// Builds the change record that the four writers below send with updateNotify. addPGN and delPGN
// pass 0 as the SPN, since their change concerns the group as a whole.
ObjectDataBase::ChangeSet j1939Change(qint32 kind, quint8 line, quint32 pgn, quint32 spn,
                                      quint8 direction)
{
    ObjectDataBase::ChangeSet change(kind, line);
    change.pgn = pgn;
    change.spn = spn;
    change.direction = direction;
    return change;
}

// The twelve columns of SPNs<N> in the order readSPNRecord reads them.
const char kSpnColumns[] = "pgnnumber, spnnumber, direction, datatype, implementation, varname, "
                           "defaultvalue, name, desc, pos, bitsize, slot_df";

} // namespace

// ---------------------------------------------------------------------------
// Writers
// ---------------------------------------------------------------------------

bool ObjectDataBase::addPGN(quint8 line, quint32 number, ObjectDataBase::PGN data)
{
    // The gate alone does not stop every writer: setLockWriteAccess enters the locking thread
    // among the allowed ones, so its statements still pass. This flag is what refuses the writes
    // of that thread too. It is tested first, so a refused call writes nothing and sends no
    // notification.
    if (mWriteLocked)
        return false;

    // The record's own number field is not used: the argument decides.
    const int nameId = getStringId(data.name);
    const int descId = getStringId(data.desc);
    // The row stores name and desc as string ids, which the readers turn back into text with
    // getString. Both ids must be known before the group's table is touched.
    if (nameId < 0 || descId < 0)
        return false; // no row that points at no text
    const QString table = lineTable("PGNs", line);

    // Only this flag leaves the block: the look-up query ends with the scope, before the write
    // below opens its own.
    bool exists = false;
    {
        Query lookup(this);
        lookup->setForwardOnly(true);
        if (!lookup.run(QStringLiteral("SELECT number FROM %1 WHERE number = ? AND direction = ?")
                            .arg(table),
                        {number, data.direction}, kAddPGNSignature))
            return false;
        // One matching row is enough to choose the UPDATE, which then rewrites all rows of this
        // number and direction, should the key be stored more than once.
        exists = lookup->next();
    }

    // The order is binding, because the values are bound by position: it matches the SET list, the
    // comparison in the UPDATE's WHERE clause and the first twelve columns of the INSERT. The
    // UPDATE takes the list twice with the key in between, 12 + 2 + 12 = 26 values; the INSERT
    // takes 12 + 2 = 14. A new column has to be added in all of these places.
    const QVariantList fields = {nameId, descId, data.edp_dp_key, data.priority,
                                 data.cycletime_ms, data.inhibittime_ms, data.mappingcount,
                                 data.issafe ? 1 : 0, data.srvt_ms, data.FD_TrailerFormat,
                                 data.FD_AssuranceType, data.FD_AssuranceDataSize};
    Query write(this);
    bool ok = false;
    // The comparison uses IS because it treats NULL as a value. Take a row whose srvt_ms is NULL
    // and a record that gives 0, all else being equal: "NULL IS 0" is false, so NOT (...) is true
    // and the row is rewritten with 0. With "=" the whole condition would become NULL, and SQLite
    // would skip the row.
    if (exists) {
        // A row that already holds these values is left alone, so that
        // restating a group (as each generation does for its address-claim
        // group) is no change of the project.
        ok = write.run(QStringLiteral("UPDATE %1 SET name = ?, desc = ?, edp_dp_key = ?, priority = ?, "
                                      "cycletime_ms = ?, inhibittime_ms = ?, mappingcount = ?, "
                                      "issafe = ?, srvt_ms = ?, FD_TrailerFormat = ?, "
                                      "FD_AssuranceType = ?, FD_AssuranceDataSize = ? "
                                      "WHERE number = ? AND direction = ? AND NOT (name IS ? AND desc IS ? "
                                      "AND edp_dp_key IS ? AND priority IS ? AND cycletime_ms IS ? "
                                      "AND inhibittime_ms IS ? AND mappingcount IS ? AND issafe IS ? "
                                      "AND srvt_ms IS ? AND FD_TrailerFormat IS ? AND FD_AssuranceType IS ? "
                                      "AND FD_AssuranceDataSize IS ?)")
                           .arg(table),
                       fields + QVariantList{number, data.direction} + fields, kAddPGNSignature);
    } else {
        ok = write.run(QStringLiteral("INSERT INTO %1 (name, desc, edp_dp_key, priority, cycletime_ms, "
                                      "inhibittime_ms, mappingcount, issafe, srvt_ms, "
                                      "FD_TrailerFormat, FD_AssuranceType, FD_AssuranceDataSize, "
                                      "number, direction) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(table),
                       fields + QVariantList{number, data.direction}, kAddPGNSignature);
    }
    // ok tells that the statement ran, not that a row changed: an UPDATE that finds the values
    // already stored succeeds as well.
    if (!ok)
        return false;

    emit updateNotify(j1939Change(ChangeSet::PGNChanged, line, number, 0, data.direction));
    return true;
}

// Works on SPNs<N> alone: it neither looks for the group's row nor adjusts its mappingcount, so a
// caller that adds SPNs has to give addPGN the right count itself. An SPN that exists under the
// same group and direction is rewritten in place and keeps its rowid, which decides the order
// among SPNs of equal pos.
bool ObjectDataBase::addSPN(quint8 line, quint32 pgn, quint8 direction, quint32 spn,
                            ObjectDataBase::SPN data)
{
    if (mWriteLocked)
        return false;

    // The record's pgnnumber, spnnumber and direction are not used.
    const int nameId = getStringId(data.name);
    const int descId = getStringId(data.desc);
    if (nameId < 0 || descId < 0)
        return false; // no row that points at no text
    const QString table = lineTable("SPNs", line);

    bool ok = false;
    {
        Query lookup(this);
        lookup->setForwardOnly(true);
        if (lookup.run(QStringLiteral("SELECT spnnumber FROM %1 "
                                      "WHERE pgnnumber = ? AND spnnumber = ? AND direction = ?")
                           .arg(table),
                       {pgn, spn, direction}, kAddSPNSignature)) {
            const bool exists = lookup->next();
            // Nine values followed by the three key fields, so that one list serves both
            // statements. The INSERT binds it as it is, 12 values. The UPDATE binds it and then
            // the first nine again for its "is anything different" test, 21 values. If a value is
            // added, the 9 in mid(0, 9) has to grow with it.
            const QVariantList fields = {nameId, descId, data.defaultvalue, data.datatype,
                                         data.implementation, data.varname, data.pos,
                                         data.bitsize, data.slot_df, pgn, spn, direction};
            Query write(this);
            // As for groups: a row that holds these values is left alone.
            if (exists)
                ok = write.run(QStringLiteral("UPDATE %1 SET name = ?, desc = ?, defaultvalue = ?, "
                                              "datatype = ?, implementation = ?, varname = ?, "
                                              "pos = ?, bitsize = ?, slot_df = ? "
                                              "WHERE pgnnumber = ? AND spnnumber = ? AND direction = ? "
                                              "AND NOT (name IS ? AND desc IS ? AND defaultvalue IS ? "
                                              "AND datatype IS ? AND implementation IS ? AND varname IS ? "
                                              "AND pos IS ? AND bitsize IS ? AND slot_df IS ?)")
                                   .arg(table),
                               fields + fields.mid(0, 9), kAddSPNSignature);
            else
                ok = write.run(QStringLiteral("INSERT INTO %1 (name, desc, defaultvalue, datatype, "
                                              "implementation, varname, pos, bitsize, slot_df, "
                                              "pgnnumber, spnnumber, direction) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                   .arg(table),
                               fields, kAddSPNSignature);
        }
    }

    // Comes before the notification: a slot that is called directly by the emit may read the SPN
    // at once, and would otherwise be given the cached record from before the write.
    forgetCachedSpns(line);
    if (ok) {
        QMutexLocker lock(&mSpnCacheMutex);
        // forgetCachedSpns does not reach the type cache, so the new type is entered here, and
        // only if the cache holds this very line: its key names no line, and the entry would
        // otherwise mix two lines. After a failed fill the cached line is -1, which no quint8
        // equals. As the key has no direction either, the direction written last decides the type.
        if (mSpnDataTypeCacheLine == line)
            mSpnDataTypeCache.insert(qMakePair(pgn, spn), CAN::CANopenDataType(data.datatype));
    }

    emit updateNotify(j1939Change(ChangeSet::SPNChanged, line, pgn, spn, direction));
    return ok;
}

// Removes the group together with its SPNs in that direction; the same number in the other
// direction stays. A group that does not exist is no error, since a DELETE that matches no row
// still succeeds. The copy methods use this to clear the target without looking first.
bool ObjectDataBase::delPGN(quint8 line, quint32 number, quint8 direction)
{
    if (mWriteLocked)
        return false;

    bool ok = false;
    {
        // The SPN rows go first. After a stop between the two statements the group is still
        // listed, without SPNs, and a second call can finish the job.
        Query q(this);
        q.run(QStringLiteral("DELETE FROM %1 WHERE pgnnumber = ? AND direction = ?")
                  .arg(lineTable("SPNs", line)),
              {number, direction}, Q_FUNC_INFO);
        ok = q.run(QStringLiteral("DELETE FROM %1 WHERE number = ? AND direction = ?")
                       .arg(lineTable("PGNs", line)),
                   {number, direction}, Q_FUNC_INFO);
    }
    forgetCachedSpns(line);

    if (ok)
        emit updateNotify(j1939Change(ChangeSet::PGNDeleted, line, number, 0, direction));
    return ok;
}

// Removes one SPN and leaves the group's row alone, mappingcount included. As with delPGN, an SPN
// that is not there counts as deleted and is notified.
bool ObjectDataBase::delSPN(quint8 line, quint32 pgn, quint8 direction, quint32 spn)
{
    if (mWriteLocked)
        return false;

    bool ok = false;
    {
        Query q(this);
        ok = q.run(QStringLiteral("DELETE FROM %1 WHERE pgnnumber = ? AND spnnumber = ? AND direction = ?")
                       .arg(lineTable("SPNs", line)),
                   {pgn, spn, direction}, Q_FUNC_INFO);
    }
    // Runs whether or not the delete succeeded: dropping a record that is still valid costs one
    // later statement, while keeping an outdated one would let getSPNData and getSPNs go on
    // reporting the SPN.
    forgetCachedSpns(line);

    if (ok)
        emit updateNotify(j1939Change(ChangeSet::SPNDeleted, line, pgn, spn, direction));
    return ok;
}

// ---------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------

bool ObjectDataBase::existsPGN(quint8 line, quint32 number, quint8 direction) const
{
    // A failed statement and a missing row both give false, so false is no proof that the group is
    // absent.
    Query q(this);
    q->setForwardOnly(true);
    return q.run(QStringLiteral("SELECT number FROM %1 WHERE number = ? AND direction = ?")
                     .arg(lineTable("PGNs", line)),
                 {number, direction}, Q_FUNC_INFO)
        && q->next();
}

// Takes the SPN before the direction, as getSPNDataType does, while addSPN, delSPN, getSPNName and
// getSPNData take the direction first. Both are plain integers, so the compiler accepts them
// swapped and the look-up then searches for a key nobody meant.
bool ObjectDataBase::existsSPN(quint8 line, quint32 pgn, quint32 spn, quint8 direction) const
{
    Query q(this);
    q->setForwardOnly(true);
    return q.run(QStringLiteral("SELECT spnnumber FROM %1 "
                                "WHERE pgnnumber = ? AND spnnumber = ? AND direction = ?")
                     .arg(lineTable("SPNs", line)),
                 {pgn, spn, direction}, Q_FUNC_INFO)
        && q->next();
}

// Gives the count stored with the group, not the number of its rows in SPNs<N>. The two can
// differ, because addSPN and delSPN do not adjust the column; fixFaultyPGNSPNCount brings it in
// line with the rows.
quint8 ObjectDataBase::getPGNMappingCount(quint8 line, quint32 number, quint8 direction) const
{
    Query q(this);
    q->setForwardOnly(true);
    return quint8(q.value(QStringLiteral("SELECT mappingcount FROM %1 WHERE number = ? AND direction = ?")
                              .arg(lineTable("PGNs", line)),
                          {number, direction}, Q_FUNC_INFO)
                      .toLongLong());
}

// Asks the table directly and uses neither the record cache nor the type cache. Unlike the type
// cache it respects the direction, so an SPN stored with different types for the two directions is
// told apart. A NULL type reads as 0.
quint16 ObjectDataBase::getSPNDataType(quint8 line, quint32 pgn, quint32 spn, quint8 direction) const
{
    Query q(this);
    q->setForwardOnly(true);
    return quint16(q.value(QStringLiteral("SELECT datatype FROM %1 "
                                          "WHERE pgnnumber = ? AND spnnumber = ? AND direction = ?")
                               .arg(lineTable("SPNs", line)),
                           {pgn, spn, direction}, Q_FUNC_INFO)
                       .toLongLong());
}

// The text also tells how the look-up went: "--" means the statement failed, "-" that there is no
// such group, and an empty text that the group has no name id.
QString ObjectDataBase::getPGNName(quint8 line, quint32 number, quint8 direction) const
{
    Query q(this);
    q->setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT name FROM %1 WHERE number = ? AND direction = ?")
                   .arg(lineTable("PGNs", line)),
               {number, direction}, Q_FUNC_INFO))
        return QStringLiteral("--");
    if (!q->next())
        return QStringLiteral("-");
    return q->value(0).isNull() ? QStringLiteral("") : getString(q->value(0).toInt());
}

// name is assigned only on success; after false it still holds what the caller put there.
bool ObjectDataBase::getSPNName(quint8 line, quint32 pgn, quint8 direction, quint32 spn,
                                QString &name)
{
    Query q(this);
    q->setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT name FROM %1 "
                              "WHERE pgnnumber = ? AND spnnumber = ? AND direction = ?")
                   .arg(lineTable("SPNs", line)),
               {pgn, spn, direction}, Q_FUNC_INFO)
        || !q->next())
        return false;
    name = q->value(0).isNull() ? QStringLiteral("") : getString(q->value(0).toInt());
    return true;
}

// data stays untouched when the group is missing or the statement fails. pgnEqual builds on this:
// it ignores the result and compares the default record it passed in.
bool ObjectDataBase::getPGNData(quint8 line, quint32 number, quint8 direction,
                                ObjectDataBase::PGN &data) const
{
    Query q(this);
    q->setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT edp_dp_key, priority, cycletime_ms, inhibittime_ms, mappingcount, "
                              "direction, name, desc, issafe, srvt_ms, FD_TrailerFormat, "
                              "FD_AssuranceType, FD_AssuranceDataSize FROM %1 "
                              "WHERE number = ? AND direction = ?")
                   .arg(lineTable("PGNs", line)),
               {number, direction}, Q_FUNC_INFO)
        || !q->next())
        return false;

    // Both helpers read the current row by the position in the SELECT list above, so a column
    // added in the middle shifts all the numbers below. toLongLong gives 0 for NULL, which covers
    // rows older than a column.
    auto num = [&](int column) { return q->value(column).toLongLong(); };
    auto text = [&](int column) {
        return q->value(column).isNull() ? QStringLiteral("") : getString(q->value(column).toInt());
    };
    data.number = number;
    data.edp_dp_key = quint8(num(0));
    data.priority = quint8(num(1));
    data.cycletime_ms = quint16(num(2));
    data.inhibittime_ms = quint16(num(3));
    data.mappingcount = quint16(num(4));
    data.direction = quint8(num(5));
    data.name = text(6);
    data.desc = text(7);
    data.issafe = num(8) != 0;
    data.srvt_ms = quint16(num(9));
    data.FD_TrailerFormat = quint8(num(10));
    data.FD_AssuranceType = quint8(num(11));
    data.FD_AssuranceDataSize = quint8(num(12));
    return true;
}

// Reads the row the query stands on, so the caller must have called next() successfully and must
// have selected exactly kSpnColumns. getSPNData, cacheAllSpnDataForLine and getPGNsWithSPNs share
// it, which keeps a record the same whichever way it was read.
void ObjectDataBase::readSPNRecord(const QSqlQuery &q, ObjectDataBase::SPN &data) const
{
    // Columns in the order of kSpnColumns.
    auto num = [&](int column) { return q.value(column).toLongLong(); };
    auto text = [&](int column) {
        return q.value(column).isNull() ? QStringLiteral("") : getString(q.value(column).toInt());
    };
    data.pgnnumber = quint32(num(0));
    data.spnnumber = quint32(num(1));
    data.direction = quint8(num(2));
    data.datatype = quint16(num(3));
    data.implementation = quint8(num(4));
    // A variable name the project lacks (NULL) reads as a null text, so that
    // a record written back unchanged keeps it NULL.
    data.varname = q.value(5).isNull() ? QString() : q.value(5).toString();
    // varname and defaultvalue hold their text in the row itself; name and desc hold string ids
    // and need getString.
    data.defaultvalue = q.value(6).isNull() ? QStringLiteral("") : q.value(6).toString();
    data.name = text(7);
    data.desc = text(8);
    data.pos = quint8(num(9));
    data.bitsize = quint16(num(10));
    data.slot_df = quint16(num(11));
}

// Tries the record cache first and then the table. A miss does not fill the cache; that is done
// only by cacheAllSpnDataForLine, for a whole line. False means that neither source had the SPN or
// that the statement failed, and data is then unchanged.
bool ObjectDataBase::getSPNData(quint8 line, quint32 pgn, quint8 direction, quint32 spn,
                                ObjectDataBase::SPN &data) const
{
    if (getSPNDataFromCache(line, pgn, direction, spn, data))
        return true;

    Query q(this);
    q->setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT %1 FROM %2 WHERE pgnnumber = ? AND spnnumber = ? AND direction = ?")
                   .arg(QLatin1String(kSpnColumns), lineTable("SPNs", line)),
               {pgn, spn, direction}, Q_FUNC_INFO)
        || !q->next())
        return false;
    readSPNRecord(q.query(), data);
    // The key fields come from the arguments.
    data.pgnnumber = pgn;
    data.spnnumber = spn;
    data.direction = direction;
    return true;
}

QList<quint32> ObjectDataBase::getPGNs(quint8 line, quint8 direction, bool withoutSafe) const
{
    // "WHERE 1" is true for every row and lets both optional conditions be appended with AND,
    // whichever of them apply.
    QString statement = QStringLiteral("SELECT number FROM %1 WHERE 1").arg(lineTable("PGNs", line));
    QVariantList values;
    // Direction 0 stands for both directions. A number that is stored in both then appears twice:
    // group 100 under 0x55 and 0x77 gives 100, 100.
    if (direction != 0) {
        statement += QStringLiteral(" AND direction = ?");
        values << direction;
    }
    // "issafe = 0" alone would drop rows whose issafe is NULL, although getPGNData reads them as
    // not safe.
    if (withoutSafe)
        statement += QStringLiteral(" AND (issafe IS NULL OR issafe = 0)");
    statement += QStringLiteral(" ORDER BY number");

    QList<quint32> numbers;
    Query q(this);
    q->setForwardOnly(true);
    if (!q.run(statement, values, Q_FUNC_INFO))
        return numbers;
    while (q->next())
        numbers.append(quint32(q->value(0).toLongLong()));
    return numbers;
}

// Lists the SPNs by pos and, where pos is equal, in the order of their rows. Both cache fillers
// sort the same way, so the order does not depend on whether the cache answers. pgnEqual compares
// these lists directly and therefore counts a different order as a difference.
QList<quint32> ObjectDataBase::getSPNs(quint8 line, quint32 pgn, quint8 direction) const
{
    QList<quint32> spns;
    // A group without SPNs has no entry in the cache, so it counts as a miss and costs a statement
    // that returns no row.
    if (getSPNsFromCache(line, pgn, direction, spns))
        return spns;

    Query q(this);
    q->setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT spnnumber FROM %1 WHERE pgnnumber = ? AND direction = ? ORDER BY pos, rowid")
                   .arg(lineTable("SPNs", line)),
               {pgn, direction}, Q_FUNC_INFO))
        return spns;
    while (q->next())
        spns.append(quint32(q->value(0).toLongLong()));
    return spns;
}

// ---------------------------------------------------------------------------
// SPN caches
// ---------------------------------------------------------------------------

bool ObjectDataBase::cacheAllSpnDataForLine(quint8 line)
{
    // The maps are filled locally and put in place at the end under the mutex. The statement may
    // have to wait at the gate; if the cache mutex were held meanwhile, the thread that has
    // blocked updates could get stuck in getSPNData, waiting for a cache whose holder waits for
    // it.
    QMap<SPN_Identifier, SPN> records;
    QMap<QPair<quint32, quint8>, QList<quint32>> lists;
    {
        Query q(this);
        q->setForwardOnly(true);
        if (q.run(QStringLiteral("SELECT %1 FROM %2 ORDER BY pgnnumber, pos, rowid")
                      .arg(QLatin1String(kSpnColumns), lineTable("SPNs", line)),
                  Q_FUNC_INFO)) {
            while (q->next()) {
                SPN spn;
                readSPNRecord(q.query(), spn);
                SPN_Identifier id;
                id.line = line;
                id.pgn = spn.pgnnumber;
                id.direction = spn.direction;
                id.spn = spn.spnnumber;
                records.insert(id, spn);
                // Appending keeps the order of the query: SPN 900 at pos 1 and SPN 80 at pos 2 are
                // listed as 900, 80, not by number.
                lists[qMakePair(spn.pgnnumber, spn.direction)].append(spn.spnnumber);
            }
        }
    }

    // A failed read leaves the caches empty: every reader then falls back
    // to its statement.
    QMutexLocker lock(&mSpnCacheMutex);
    mSpnCache = records;
    mSpnListCache.clear();
    if (!lists.isEmpty())
        mSpnListCache.insert(line, lists);
    return true;
}

// Fills the type cache and the list cache with one statement and leaves the full records in
// mSpnCache alone. A failed read returns false and leaves both caches it fills empty.
bool ObjectDataBase::cacheAllSpnDataTypes(quint8 line)
{
    QMap<QPair<quint32, quint32>, CAN::CANopenDataType> types;
    QMap<QPair<quint32, quint8>, QList<quint32>> lists;
    bool ok = false;
    {
        Query q(this);
        q->setForwardOnly(true);
        ok = q.run(QStringLiteral("SELECT datatype, spnnumber, pgnnumber, direction FROM %1 "
                                  "ORDER BY pgnnumber, pos, rowid")
                       .arg(lineTable("SPNs", line)),
                   Q_FUNC_INFO);
        while (ok && q->next()) {
            const auto type = CAN::CANopenDataType(quint16(q->value(0).toLongLong()));
            const quint32 spn = quint32(q->value(1).toLongLong());
            const quint32 pgn = quint32(q->value(2).toLongLong());
            const quint8 direction = quint8(q->value(3).toLongLong());
            // The key has no direction: the later row of a pair wins.
            types.insert(qMakePair(pgn, spn), type);
            lists[qMakePair(pgn, direction)].append(spn);
        }
    }

    QMutexLocker lock(&mSpnCacheMutex);
    mSpnDataTypeCache = types;
    // The line goes in under the same lock as the types, so addSPN never sees one without the
    // other. -1 marks a failed read and matches no line.
    mSpnDataTypeCacheLine = ok ? line : -1;
    // Both fillers share the list cache and replace it as a whole, so it holds the line that was
    // cached last by either of them.
    mSpnListCache.clear();
    if (!lists.isEmpty())
        mSpnListCache.insert(line, lists);
    return ok;
}

bool ObjectDataBase::getSPNDataFromCache(quint8 line, quint32 pgn, quint8 direction, quint32 spn,
                                         ObjectDataBase::SPN &data) const
{
    SPN_Identifier id;
    id.line = line;
    id.pgn = pgn;
    id.direction = direction;
    id.spn = spn;
    // The record is copied out while the lock is held, because another thread's forgetCachedSpns
    // may erase the entry as soon as it is released.
    QMutexLocker lock(&mSpnCacheMutex);
    const auto it = mSpnCache.constFind(id);
    if (it == mSpnCache.constEnd())
        return false;
    data = it.value();
    return true;
}

bool ObjectDataBase::getSPNsFromCache(quint8 line, quint32 pgn, quint8 direction,
                                      QList<quint32> &spns) const
{
    QMutexLocker lock(&mSpnCacheMutex);
    const auto lineIt = mSpnListCache.constFind(line);
    if (lineIt == mSpnListCache.constEnd())
        return false;
    // False says only that the cache cannot answer, either for the whole line or for this group
    // and direction. It does not say that the group has no SPNs.
    const auto it = lineIt->constFind(qMakePair(pgn, direction));
    if (it == lineIt->constEnd())
        return false;
    spns = it.value();
    return true;
}

bool ObjectDataBase::getSPNDataTypesFromCache(quint8 line, quint32 pgn, QList<quint32> spns,
                                              QList<CAN::CANopenDataType> &types) const
{
    Q_UNUSED(line) // the type cache holds one line and is keyed without it
    QMutexLocker lock(&mSpnCacheMutex);
    // Appends exactly one type for each requested SPN, in the order of the request, so that types
    // added to an empty list match spns by index. An SPN that is not cached gets NO_DATATYPE as a
    // placeholder to keep the two in step.
    for (quint32 spn : qAsConst(spns))
        types.append(mSpnDataTypeCache.value(qMakePair(pgn, spn), CAN::NO_DATATYPE));
    return true;
}

// Appends one type per matching row, which differs from the cached variant. For spns 5, 3 and rows
// stored as 3, then 5, it gives the types of 3, 5, where the cache gives those of 5, 3. An SPN
// without a row adds nothing, and one stored in both directions adds two, so the result cannot be
// matched to spns by index.
bool ObjectDataBase::getSPNDataTypes(quint8 line, quint32 pgn, QList<quint32> spns,
                                     QList<CAN::CANopenDataType> &types) const
{
    Query q(this);
    q->setForwardOnly(true);
    // In table order, whichever way SQLite finds the rows.
    if (!q.run(QStringLiteral("SELECT datatype, spnnumber FROM %1 WHERE pgnnumber = ? ORDER BY rowid")
                   .arg(lineTable("SPNs", line)),
               {pgn}, Q_FUNC_INFO))
        return false;
    while (q->next()) {
        if (spns.contains(quint32(q->value(1).toLongLong())))
            types.append(CAN::CANopenDataType(quint16(q->value(0).toLongLong())));
    }
    return true;
}

// Ends a bulk read: from here on getSPNData and getSPNs go to the table until a line is cached
// again. The type cache is not part of this.
void ObjectDataBase::clearAllCachedSpnData()
{
    QMutexLocker lock(&mSpnCacheMutex);
    mSpnCache.clear();
    mSpnListCache.clear();
}

// Drops the whole line rather than one record, because a changed pos also moves the SPN within the
// group's list. A loop that writes while it reads thus loses the cache at its first write and goes
// on with single statements.
void ObjectDataBase::forgetCachedSpns(quint8 line)
{
    QMutexLocker lock(&mSpnCacheMutex);
    mSpnListCache.remove(line);
    SPN_Identifier first;
    first.line = line;
    // Depends on identifiers being sorted by line first and on a default identifier being the
    // lowest within its line. lowerBound then lands on the line's first record, its records stand
    // side by side, and the loop can stop at the first one of another line.
    auto it = mSpnCache.lowerBound(first);
    while (it != mSpnCache.end() && it.key().line == line)
        it = mSpnCache.erase(it);
}

// Reads groups and SPNs with one statement each and joins them in memory, instead of two look-ups
// per group. first and last are both included. The direction has to match exactly: 0 does not mean
// both here, as it does in getPGNs. The caches are neither used nor filled.
QList<ObjectDataBase::PGNWithSPNs> ObjectDataBase::getPGNsWithSPNs(quint8 line, quint8 direction, quint32 first,
                                                                  quint32 last) const
{
    QList<PGNWithSPNs> groups;
    // Maps a group number to its index in groups. An index stays valid while the list grows, which
    // a pointer to an element might not.
    QHash<quint32, int> position;
    Query q(this);
    q->setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT number, edp_dp_key, priority, cycletime_ms, inhibittime_ms, mappingcount, "
                              "direction, name, desc, issafe, srvt_ms, FD_TrailerFormat, FD_AssuranceType, "
                              "FD_AssuranceDataSize FROM %1 WHERE direction = ? AND number >= ? AND number <= ? "
                              "ORDER BY number")
                   .arg(lineTable("PGNs", line)),
               {direction, first, last}, Q_FUNC_INFO))
        return groups;
    auto num = [&](int column) { return q->value(column).toLongLong(); };
    auto text = [&](int column) {
        return q->value(column).isNull() ? QStringLiteral("") : getString(q->value(column).toInt());
    };
    while (q->next()) {
        const quint32 number = quint32(num(0));
        // A key stored twice reads as its first row, as in getPGNData.
        if (position.contains(number))
            continue;
        PGNWithSPNs group;
        group.number = number;
        // The record is filled through this reference before the group is appended, since append
        // stores a copy that later assignments would not reach.
        PGN &data = group.data;
        data.number = number;
        data.edp_dp_key = quint8(num(1));
        data.priority = quint8(num(2));
        data.cycletime_ms = quint16(num(3));
        data.inhibittime_ms = quint16(num(4));
        data.mappingcount = quint16(num(5));
        data.direction = quint8(num(6));
        data.name = text(7);
        data.desc = text(8);
        data.issafe = num(9) != 0;
        data.srvt_ms = quint16(num(10));
        data.FD_TrailerFormat = quint8(num(11));
        data.FD_AssuranceType = quint8(num(12));
        data.FD_AssuranceDataSize = quint8(num(13));
        position.insert(number, groups.size());
        groups.append(group);
    }
    // Kept per group, because the same SPN number may occur in several groups and is a duplicate
    // only within one.
    QHash<quint32, QSet<quint32>> seen;
    if (!q.run(QStringLiteral("SELECT %1 FROM %2 WHERE direction = ? ORDER BY pgnnumber, pos, rowid")
                   .arg(QLatin1String(kSpnColumns), lineTable("SPNs", line)),
               {direction}, Q_FUNC_INFO))
        return groups;
    while (q->next()) {
        SPN spn;
        readSPNRecord(q.query(), spn);
        // The statement is not limited to first and last, so it also returns SPNs of groups
        // outside the range, and of groups that have no row. Neither has a position, and both are
        // passed over.
        const auto found = position.constFind(spn.pgnnumber);
        if (found == position.constEnd())
            continue;
        // An SPN stored twice reads as its first row, as in getSPNData.
        QSet<quint32> &numbers = seen[spn.pgnnumber];
        if (numbers.contains(spn.spnnumber))
            continue;
        numbers.insert(spn.spnnumber);
        spn.direction = direction;
        // Rows arrive sorted by pos and rowid within a group, so spns has the same order as the
        // list from getSPNs.
        groups[found.value()].spns.append(spn);
    }
    return groups;
}
