// Bulk writers of the importers: parameter groups with their SPNs and raw
// CAN messages with their data elements, written in one transaction through
// prepared statements. The keys a line already has are read once, so each
// row costs one write and no lookup.

#include "objectdatabase.h"
#include "sqlitehandle.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>

namespace {

// Writes whole lists of groups or messages into one line's tables and can list the SPN numbers a
// line already has. Both writers follow the same path: refuse when mWriteLocked is set, take the
// statement lock, read the existing keys into sets, open a transaction, prepare the statements,
// then walk the batch. The key sets choose between INSERT and UPDATE and are updated as rows
// succeed, so they must stay in step with the tables. A failed row does not end the batch; it only
// turns the result to false.
const char kAddPGNsSignature[] =
    "bool ObjectDataBase::addPGNsWithSPNs(quint8, const QList<ObjectDataBase::PGNWithSPNs>&)";
const char kReplaceCANIDsSignature[] =
    "bool ObjectDataBase::replaceCANIDsWithElements(quint8, const QList<ObjectDataBase::CANIDWithElements>&)";

using GroupKey = QPair<quint32, quint8>;              // number, direction
using SignalKey = QPair<QPair<quint32, quint32>, quint8>; // (group, number), direction

// Prepares one statement of a bulk write; false with a debug line when the
// statement does not prepare.
bool prepare(QSqlQuery &query, const QString &statement, const char *signature)
{
    if (query.prepare(statement))
        return true;
    qDebug().noquote() << signature << statement << query.lastError().text();
    return false;
}

// Binds the values in order and runs the prepared statement, counted.
bool execute(QSqlQuery &query, const QVariantList &values, const char *signature,
             std::atomic<quint64> &statements)
{
    // Counted before the run, so a statement that fails is in the total too. Relaxed order is
    // enough because the counter guards no other data.
    statements.fetch_add(1, std::memory_order_relaxed);
    // Binding is by position from 0, so each value list must follow the order of the question
    // marks in its statement.
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, boundValue(values.at(i)));
    if (query.exec())
        return true;
    qDebug().noquote() << signature << query.lastQuery() << query.lastError().text();
    return false;
}

// The name and description ids head every row; a text the pool could not
// take leaves its row unwritten and the batch reported as failed, never a
// row pointing at no text.
bool hasTextIds(const QVariantList &values)
{
    // Needs a list of at least two entries with the name id first and the description id second.
    // Id 0 passes; only negative ids are turned down.
    return values.at(0).toInt() >= 0 && values.at(1).toInt() >= 0;
}

} // namespace

// Result is keyed by PGN number. A PGN without SPNs in this direction has no entry, and a failed
// read gives the same empty hash as a line without rows.
QHash<quint32, QSet<quint32>> ObjectDataBase::getSPNNumbersByPGN(quint8 line, quint8 direction) const
{
    QHash<quint32, QSet<quint32>> numbers;
    Query q(this);
    q->setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT pgnnumber, spnnumber FROM %1 WHERE direction = ?").arg(lineTable("SPNs", line)),
               {direction}, Q_FUNC_INFO))
        return numbers;
    // Values are read as 64-bit numbers first, so the full quint32 range fits before the cast.
    while (q->next())
        numbers[quint32(q->value(0).toLongLong())].insert(quint32(q->value(1).toLongLong()));
    return numbers;
}

// Adds or updates, never deletes: an SPN already stored for a group but absent from the batch
// keeps its row. False can mean that nothing was written or that only some rows were left out.
bool ObjectDataBase::addPGNsWithSPNs(quint8 line, const QList<ObjectDataBase::PGNWithSPNs> &groups)
{
    if (mWriteLocked)
        return false;

    const QString pgnTable = lineTable("PGNs", line);
    const QString spnTable = lineTable("SPNs", line);
    // The whole batch holds the statement lock, so no other thread's
    // statement lands inside the transaction.
    StatementLock lock(this);

    QSet<GroupKey> groupKeys;
    QSet<SignalKey> signalKeys;
    {
        // The inner scope ends the read query before the transaction starts.
        Query read(this);
        read->setForwardOnly(true);
        if (!read.run(QStringLiteral("SELECT number, direction FROM %1").arg(pgnTable), kAddPGNsSignature))
            return false;
        mObjectStatements.fetch_add(2, std::memory_order_relaxed);
        while (read->next())
            groupKeys.insert(GroupKey(quint32(read->value(0).toLongLong()), quint8(read->value(1).toUInt())));
        // Reusing the query drops its previous result, so the group keys must be read out
        // completely before this call.
        if (!read.run(QStringLiteral("SELECT pgnnumber, spnnumber, direction FROM %1").arg(spnTable),
                      kAddPGNsSignature))
            return false;
        while (read->next())
            signalKeys.insert(SignalKey(qMakePair(quint32(read->value(0).toLongLong()),
                                                  quint32(read->value(1).toLongLong())),
                                        quint8(read->value(2).toUInt())));
    }

    mDatabase.transaction();
    bool allStored = true;
    // Collects the data types of rows that were really written, as ((group, SPN number), type),
    // for the cache update after the commit.
    QList<QPair<QPair<quint32, quint32>, quint16>> storedTypes;
    {
        // These queries live in their own scope so that they are destroyed before the commit.
        QSqlQuery insertGroup(mDatabase);
        QSqlQuery updateGroup(mDatabase);
        QSqlQuery insertSignal(mDatabase);
        QSqlQuery updateSignal(mDatabase);
        // The chain stops at the first statement that does not prepare. The loop below is then
        // skipped, the transaction ends empty and the method returns false.
        const bool prepared =
            prepare(insertGroup,
                       QStringLiteral("INSERT INTO %1 (name, desc, edp_dp_key, priority, cycletime_ms, "
                                      "inhibittime_ms, mappingcount, issafe, srvt_ms, FD_TrailerFormat, "
                                      "FD_AssuranceType, FD_AssuranceDataSize, number, direction) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(pgnTable),
                       kAddPGNsSignature)
            && prepare(updateGroup,
                       QStringLiteral("UPDATE %1 SET name = ?, desc = ?, edp_dp_key = ?, priority = ?, "
                                      "cycletime_ms = ?, inhibittime_ms = ?, mappingcount = ?, issafe = ?, "
                                      "srvt_ms = ?, FD_TrailerFormat = ?, FD_AssuranceType = ?, "
                                      "FD_AssuranceDataSize = ? WHERE number = ? AND direction = ?")
                           .arg(pgnTable),
                       kAddPGNsSignature)
            && prepare(insertSignal,
                       QStringLiteral("INSERT INTO %1 (name, desc, defaultvalue, datatype, implementation, "
                                      "varname, pos, bitsize, slot_df, pgnnumber, spnnumber, direction) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(spnTable),
                       kAddPGNsSignature)
            && prepare(updateSignal,
                       QStringLiteral("UPDATE %1 SET name = ?, desc = ?, defaultvalue = ?, datatype = ?, "
                                      "implementation = ?, varname = ?, pos = ?, bitsize = ?, slot_df = ? "
                                      "WHERE pgnnumber = ? AND spnnumber = ? AND direction = ?")
                           .arg(spnTable),
                       kAddPGNsSignature);
        allStored = prepared;
        for (int g = 0; prepared && g < groups.size(); ++g) {
            const PGNWithSPNs &group = groups.at(g);
            const PGN &d = group.data;
            const GroupKey groupKey(group.number, d.direction);
            const bool exists = groupKeys.contains(groupKey);
            // Twelve data values come first, then number and direction. The INSERT lists its
            // columns in that order and the UPDATE has the two keys in its WHERE clause at the
            // end, so one list fits both.
            const QVariantList values = {getStringId(d.name), getStringId(d.desc),
                                         d.edp_dp_key, d.priority, d.cycletime_ms, d.inhibittime_ms,
                                         d.mappingcount, d.issafe ? 1 : 0, d.srvt_ms, d.FD_TrailerFormat,
                                         d.FD_AssuranceType, d.FD_AssuranceDataSize, group.number, d.direction};
            // The checks run from left to right, so a row refused for its texts never reaches the
            // database. Leaving the group here also skips its SPNs, so none are written under a
            // group whose own row failed.
            if (!hasTextIds(values) || refuseUnkeptText(values) || !execute(exists ? updateGroup : insertGroup, values, kAddPGNsSignature, mObjectStatements)) {
                allStored = false;
                continue;
            }
            // A group listed twice in the batch is inserted the first time and updated the second,
            // because its key is known from here on.
            groupKeys.insert(groupKey);

            for (const SPN &s : group.spns) {
                // The group number is part of the key: SPN 100 in groups 1 and 2 makes two
                // separate rows. The direction comes from the group, not from the SPN.
                const SignalKey signalKey(qMakePair(group.number, s.spnnumber), d.direction);
                const QVariantList spnValues = {getStringId(s.name), getStringId(s.desc),
                                                s.defaultvalue, s.datatype, s.implementation, s.varname,
                                                s.pos, s.bitsize, s.slot_df, group.number, s.spnnumber,
                                                d.direction};
                // A failing SPN is left out alone; the remaining SPNs of the group are still
                // tried.
                if (!hasTextIds(spnValues) || refuseUnkeptText(spnValues)
                    || !execute(signalKeys.contains(signalKey) ? updateSignal : insertSignal, spnValues,
                             kAddPGNsSignature, mObjectStatements)) {
                    allStored = false;
                    continue;
                }
                signalKeys.insert(signalKey);
                storedTypes.append(qMakePair(qMakePair(group.number, s.spnnumber), s.datatype));
            }
        }
    }
    // Commits even when some rows failed, so the good rows stay and the return value reports the
    // others.
    mDatabase.commit();

    forgetCachedSpns(line);
    QMutexLocker cacheLock(&mSpnCacheMutex);
    // The type cache holds one line at a time and its keys carry no line number, so types of
    // another line must not be put into it.
    if (mSpnDataTypeCacheLine == line) {
        for (const auto &type : qAsConst(storedTypes))
            mSpnDataTypeCache.insert(type.first, CAN::CANopenDataType(type.second));
    }
    return allStored;
}

// Unlike the PGN writer, this one replaces the elements of each message it is given. Messages
// outside the batch keep their rows and elements.
bool ObjectDataBase::replaceCANIDsWithElements(quint8 line,
                                               const QList<ObjectDataBase::CANIDWithElements> &messages)
{
    if (mWriteLocked)
        return false;

    const QString idTable = lineTable("CANIDs", line);
    const QString elementTable = lineTable("DataElements", line);
    StatementLock lock(this);

    QSet<GroupKey> idKeys;
    // Messages that have elements in the table; for the others the DELETE can be saved.
    QSet<GroupKey> withElements;
    {
        Query read(this);
        read->setForwardOnly(true);
        if (!read.run(QStringLiteral("SELECT id, direction FROM %1").arg(idTable), kReplaceCANIDsSignature))
            return false;
        mObjectStatements.fetch_add(2, std::memory_order_relaxed);
        while (read->next())
            idKeys.insert(GroupKey(quint32(read->value(0).toLongLong()), quint8(read->value(1).toUInt())));
        if (!read.run(QStringLiteral("SELECT DISTINCT canid, direction FROM %1").arg(elementTable),
                      kReplaceCANIDsSignature))
            return false;
        while (read->next())
            withElements.insert(GroupKey(quint32(read->value(0).toLongLong()), quint8(read->value(1).toUInt())));
    }

    mDatabase.transaction();
    bool allStored = true;
    {
        QSqlQuery insertId(mDatabase);
        QSqlQuery updateId(mDatabase);
        QSqlQuery deleteElements(mDatabase);
        QSqlQuery insertElement(mDatabase);
        const bool prepared =
            prepare(insertId,
                       QStringLiteral("INSERT INTO %1 (name, desc, cycletime_ms, inhibittime_ms, mappingcount, "
                                      "id, direction) VALUES (?, ?, ?, ?, ?, ?, ?)")
                           .arg(idTable),
                       kReplaceCANIDsSignature)
            && prepare(updateId,
                       QStringLiteral("UPDATE %1 SET name = ?, desc = ?, cycletime_ms = ?, inhibittime_ms = ?, "
                                      "mappingcount = ? WHERE id = ? AND direction = ?")
                           .arg(idTable),
                       kReplaceCANIDsSignature)
            && prepare(deleteElements,
                       QStringLiteral("DELETE FROM %1 WHERE canid = ? AND direction = ?").arg(elementTable),
                       kReplaceCANIDsSignature)
            && prepare(insertElement,
                       QStringLiteral("INSERT INTO %1 (name, desc, defaultvalue, datatype, implementation, "
                                      "varname, pos, bitsize, canid, number, direction) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(elementTable),
                       kReplaceCANIDsSignature);
        allStored = prepared;
        for (int m = 0; prepared && m < messages.size(); ++m) {
            const CANIDWithElements &message = messages.at(m);
            const CANID &d = message.data;
            const GroupKey key(message.id, d.direction);
            // Five data values, then id and direction, in the order shared by the INSERT and the
            // UPDATE.
            const QVariantList values = {getStringId(d.name), getStringId(d.desc),
                                         d.cycletime_ms, d.inhibittime_ms, d.mappingcount, message.id,
                                         d.direction};
            // When the message row cannot be written, its old elements are left untouched.
            if (!hasTextIds(values) || refuseUnkeptText(values) || !execute(idKeys.contains(key) ? updateId : insertId, values, kReplaceCANIDsSignature,
                         mObjectStatements)) {
                allStored = false;
                continue;
            }
            idKeys.insert(key);
            // Runs for an empty element list too, which clears the message's old elements. If the
            // DELETE fails, no new elements are added, so old and new ones never mix.
            if (withElements.contains(key)
                && !execute(deleteElements, {message.id, d.direction}, kReplaceCANIDsSignature,
                            mObjectStatements)) {
                allStored = false;
                continue;
            }
            for (const DataElement &e : message.elements) {
                const QVariantList elementValues = {getStringId(e.name), getStringId(e.desc),
                                                    e.defaultvalue, e.datatype, e.implementation, e.varname,
                                                    e.pos, e.bitsize, message.id, e.number, d.direction};
                // Always an INSERT, since the old elements are gone by now. One failing element
                // does not stop the rest.
                if (!hasTextIds(elementValues) || refuseUnkeptText(elementValues) || !execute(insertElement, elementValues, kReplaceCANIDsSignature, mObjectStatements))
                    allStored = false;
            }
            // Makes a repeated message replace its earlier entry: if id 5 comes first with three
            // elements and again with two in the same direction, the second pass deletes the three
            // and leaves two.
            if (!message.elements.isEmpty())
                withElements.insert(key);
        }
    }
    mDatabase.commit();
    return allStored;
}
