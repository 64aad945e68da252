// Batch write of SPNs for the parameter-group importers: one transaction,
// the key of every SPN row of the line read once, one prepared INSERT and
// one prepared UPDATE (by row id) for the whole batch.

#include "objectdatabase.h"
#include "sqlitehandle.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>

namespace {

// Handed to the key query, both prepared statements, logFailure and the commit message, so they
// all name the same method.
const char kAddSPNsSignature[] = "bool ObjectDataBase::addSPNs(quint8, const QList<ObjectDataBase::SPN>&)";

// Identity of an SPN row within one line's table: the same SPN number under another parameter
// group or direction is a separate row.
struct SpnKey
{
    quint32 pgn;
    quint32 spn;
    quint8 direction;
    bool operator==(const SpnKey &o) const { return pgn == o.pgn && spn == o.spn && direction == o.direction; }
};

// Must stay consistent with operator==. The group number fills the upper 32 bits, so pgn 1 with
// spn 2 hashes 0x100000002. The leading :: is needed because this overload hides the global ones.
uint qHash(const SpnKey &k, uint seed = 0)
{
    return ::qHash((quint64(k.pgn) << 32) | k.spn, seed) ^ k.direction;
}

} // namespace

// One bad SPN does not stop the batch: it is skipped, the others are still committed, and the
// result is false. So false does not mean that nothing was written.
bool ObjectDataBase::addSPNs(quint8 line, const QList<ObjectDataBase::SPN> &spns)
{
    // Tested before the empty list, so a locked database answers false even when there is nothing
    // to write.
    if (mWriteLocked)
        return false;
    if (spns.isEmpty())
        return true;

    const QString table = lineTable("SPNs", line);
    bool allStored = true;
    {
        // The whole batch holds the statement lock, so no other thread's
        // statement lands inside the transaction.
        StatementLock lock(this);
        mDatabase.transaction();

        // Row ids of the rows already there, by key (a key written twice
        // before has every one of its rows rewritten, as addSPN does).
        QHash<SpnKey, QVector<qint64>> rows;
        {
            Query keys(this);
            // Has to be set before the statement runs. The rows are read once from first to last,
            // so Qt need not keep them for stepping back.
            keys->setForwardOnly(true);
            if (keys.run(QStringLiteral("SELECT rowid, pgnnumber, spnnumber, direction FROM %1").arg(table),
                         kAddSPNsSignature)) {
                while (keys->next())
                    rows[SpnKey{keys->value(1).toUInt(), keys->value(2).toUInt(), quint8(keys->value(3).toUInt())}]
                        .append(keys->value(0).toLongLong());
            } else {
                // Without the keys, rows already there would look new and be inserted a second
                // time. Clearing the flag keeps both statements unprepared, so nothing is written.
                allStored = false;
            }
        }

        Query insert(this);
        Query update(this);
        const bool prepared =
            allStored
            && insert->prepare(QStringLiteral("INSERT INTO %1 (name, desc, defaultvalue, datatype, implementation, "
                                              "varname, pos, bitsize, slot_df, pgnnumber, spnnumber, direction) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                   .arg(table))
            && update->prepare(QStringLiteral("UPDATE %1 SET name = ?, desc = ?, defaultvalue = ?, datatype = ?, "
                                              "implementation = ?, varname = ?, pos = ?, bitsize = ?, slot_df = ? "
                                              "WHERE rowid = ?")
                                   .arg(table));
        if (!prepared) {
            // The UPDATE is prepared only after the INSERT succeeded, so a valid insert error
            // tells which of the two to log.
            logFailure(kAddSPNsSignature, insert->lastError().isValid() ? *insert : *update);
            allStored = false;
        }

        for (const SPN &d : spns) {
            if (!prepared)
                break;
            const int nameId = getStringId(d.name);
            const int descId = getStringId(d.desc);
            if (nameId < 0 || descId < 0) {
                // No row that points at no text; the batch reports the loss.
                allStored = false;
                continue;
            }
            const SpnKey k{d.pgnnumber, d.spnnumber, d.direction};
            // Nine values in the order of both the SET list and the first nine INSERT columns. The
            // key columns are left out because an update does not change them.
            const QVariantList fields = {nameId,    descId, d.defaultvalue, d.datatype, d.implementation,
                                         d.varname, d.pos,  d.bitsize,      d.slot_df};
            if (refuseUnkeptText(fields)) {
                allStored = false;
                continue;
            }
            const auto it = rows.constFind(k);
            if (it != rows.constEnd()) {
                for (const qint64 rowid : *it) {
                    for (int i = 0; i < fields.size(); ++i)
                        update->bindValue(i, boundValue(fields.at(i)));
                    // Position 9, right after the fields at 0 to 8, is the rowid of the WHERE
                    // clause.
                    update->bindValue(fields.size(), rowid);
                    if (!update.exec(kAddSPNsSignature))
                        allStored = false;
                }
            } else {
                for (int i = 0; i < fields.size(); ++i)
                    insert->bindValue(i, boundValue(fields.at(i)));
                insert->bindValue(9, d.pgnnumber);
                insert->bindValue(10, d.spnnumber);
                insert->bindValue(11, d.direction);
                // Recording the new row id lets a later entry with the same key in this batch take
                // the UPDATE branch. Of two equal keys the first inserts, the second overwrites
                // that row, and the last one wins.
                if (insert.exec(kAddSPNsSignature))
                    rows[k].append(insert->lastInsertId().toLongLong());
                else
                    allStored = false;
            }
        }

        // Reached after failures too, so the transaction does not stay open.
        if (!mDatabase.commit()) {
            qDebug().noquote() << kAddSPNsSignature << "commit failed:" << mDatabase.lastError().text();
            allStored = false;
        }
    }

    forgetCachedSpns(line);
    {
        QMutexLocker lock(&mSpnCacheMutex);
        // The cache serves one line at a time, so it is touched only if it holds this one. Its key
        // has no direction: both directions of an SPN share an entry.
        if (mSpnDataTypeCacheLine == line) {
            for (const SPN &d : spns)
                mSpnDataTypeCache.insert(qMakePair(d.pgnnumber, d.spnnumber), CAN::CANopenDataType(d.datatype));
        }
    }
    return allStored;
}
