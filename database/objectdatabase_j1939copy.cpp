// J1939 parameter groups as a whole: copying them with their SPNs from
// another database, comparing them with one of another database, and the
// three repair passes over the stored PGNs and SPNs (SPN counts, extended
// data page bits kept apart from the number, SPN directions).

#include "objectdatabase.h"

#include <QDebug>
#include <QSqlError>
#include <QTime>

namespace {

const quint8 kReceive = 0x77;
const quint8 kTransmit = 0x55;

// The SPNs of one PGN of a source database, read before the target is
// changed, so that copying a PGN onto itself loses none of them.
struct SpnRow
{
    quint32 number = 0;
    ObjectDataBase::SPN data;
};

QList<SpnRow> readSpns(const ObjectDataBase &source, quint8 line, quint32 pgn, quint8 direction)
{
    QList<SpnRow> rows;
    const QList<quint32> numbers = source.getSPNs(line, pgn, direction);
    for (quint32 number : numbers) {
        SpnRow row;
        row.number = number;
        if (source.getSPNData(line, pgn, direction, number, row.data))
            rows.append(row);
    }
    return rows;
}

} // namespace

bool ObjectDataBase::copyPGNsFromDatabase(ObjectDataBase *source, quint8 sourceLine,
                                          quint8 targetLine, quint32 first, quint32 last,
                                          quint8 direction)
{
    if (!source)
        return false;
    const QList<quint32> numbers = source->getPGNs(sourceLine, direction, false);
    if (numbers.isEmpty())
        return false;

    for (quint32 number : numbers) {
        if (number < first || number > last)
            continue;
        PGN pgn;
        if (!source->getPGNData(sourceLine, number, direction, pgn))
            continue;
        const QList<SpnRow> spns = readSpns(*source, sourceLine, number, direction);

        // Replaces a PGN of that number and direction with all its SPNs.
        delPGN(targetLine, number, direction);
        addPGN(targetLine, number, pgn);
        for (const SpnRow &row : spns)
            addSPN(targetLine, number, direction, row.number, row.data);
    }
    return true;
}

bool ObjectDataBase::copyPGNFromDatabase(ObjectDataBase *source, quint8 sourceLine,
                                         quint8 targetLine, quint32 pgn, quint8 sourceDirection,
                                         quint8 targetDirection, quint8 implementation)
{
    if (!source || !source->existsPGN(sourceLine, pgn, sourceDirection))
        return false;

    PGN data;
    if (source->getPGNData(sourceLine, pgn, sourceDirection, data)) {
        const QList<SpnRow> spns = readSpns(*source, sourceLine, pgn, sourceDirection);

        delPGN(targetLine, pgn, targetDirection);
        data.direction = targetDirection;
        // A group the target refuses (write protection) is no copy.
        if (!addPGN(targetLine, pgn, data)) {
            qDebug() << "adPGN() failed: " << targetLine << pgn << data.name;
            return false;
        }

        for (SpnRow row : spns) {
            row.data.direction = targetDirection;
            // 0 and 2 are the two implementations; any other value keeps
            // the source's.
            if (implementation == 0 || implementation == 2)
                row.data.implementation = implementation;
            addSPN(targetLine, pgn, targetDirection, row.number, row.data);
        }
    }
    return true;
}

bool ObjectDataBase::pgnEqual(ObjectDataBase *other, quint8 line, quint8 otherLine, quint32 pgn,
                              quint32 otherPgn, quint8 direction)
{
    if (!other)
        return false;

    // An absent PGN compares as a default record.
    PGN a, b;
    getPGNData(line, pgn, direction, a);
    other->getPGNData(otherLine, otherPgn, direction, b);
    if (a.number != b.number || a.edp_dp_key != b.edp_dp_key || a.priority != b.priority
        || a.cycletime_ms != b.cycletime_ms || a.inhibittime_ms != b.inhibittime_ms
        || a.mappingcount != b.mappingcount || a.direction != b.direction
        || a.srvt_ms != b.srvt_ms || a.issafe != b.issafe || a.name != b.name
        || a.FD_TrailerFormat != b.FD_TrailerFormat || a.FD_AssuranceType != b.FD_AssuranceType
        || a.FD_AssuranceDataSize != b.FD_AssuranceDataSize || a.desc != b.desc)
        return false;

    const QList<quint32> spns = getSPNs(line, pgn, direction);
    if (spns != other->getSPNs(otherLine, otherPgn, direction))
        return false;

    // pgnnumber, direction and slot_df are not part of the comparison.
    for (quint32 spn : spns) {
        SPN x, y;
        getSPNData(line, pgn, direction, spn, x);
        other->getSPNData(otherLine, otherPgn, direction, spn, y);
        if (x.pos != y.pos || x.name != y.name || x.desc != y.desc
            || x.defaultvalue != y.defaultvalue || x.datatype != y.datatype
            || x.spnnumber != y.spnnumber || x.implementation != y.implementation
            || x.varname != y.varname || x.bitsize != y.bitsize)
            return false;
    }
    return true;
}

void ObjectDataBase::fixFaultyPGNSPNCount()
{
    // Each line's SPNs and groups are read in one statement each and matched
    // in memory: the tables have no index on the group number, and a look-up
    // per group would read the whole table once per group. Only the rows of
    // a group whose count is wrong are written, by their row id.
    using Key = QPair<quint32, quint8>; // group number, direction
    struct Stored
    {
        qint64 count = 0;         // the first row's, as a look-up by key reads it
        QList<qint64> rowIds;     // every row of the key, all corrected together
    };
    const QList<quint8> lines = getNodes();
    for (quint8 line : lines) {
        QHash<Key, qint64> counts;
        QHash<Key, Stored> stored;
        QList<Key> order;
        {
            Query q(this);
            q->setForwardOnly(true);
            // A line whose SPNs cannot be read is left as it is rather than
            // given counts of 0.
            if (!q.run(QStringLiteral("SELECT pgnnumber, direction FROM %1").arg(lineTable("SPNs", line)),
                       Q_FUNC_INFO))
                continue;
            while (q->next())
                ++counts[Key(quint32(q->value(0).toLongLong()), quint8(q->value(1).toLongLong()))];
            if (!q.run(QStringLiteral("SELECT rowid, number, direction, mappingcount FROM %1 "
                                      "WHERE direction = ? OR direction = ? ORDER BY rowid")
                           .arg(lineTable("PGNs", line)),
                       {kReceive, kTransmit}, Q_FUNC_INFO))
                continue;
            while (q->next()) {
                const Key key(quint32(q->value(1).toLongLong()), quint8(q->value(2).toLongLong()));
                auto it = stored.find(key);
                if (it == stored.end()) {
                    it = stored.insert(key, Stored());
                    // The whole stored value is compared, so a count of 256
                    // or more is corrected too.
                    it->count = q->value(3).toLongLong();
                    order.append(key);
                }
                it->rowIds.append(q->value(0).toLongLong());
            }
        }
        const QString table = lineTable("PGNs", line);
        for (const Key &key : qAsConst(order)) {
            const Stored &group = stored[key];
            const qint64 count = counts.value(key);
            if (group.count == count)
                continue;
            Query q(this);
            for (const qint64 rowId : group.rowIds)
                q.run(QStringLiteral("UPDATE %1 SET mappingcount = ? WHERE rowid = ?").arg(table), {count, rowId},
                      Q_FUNC_INFO);
        }
    }
    clearAllCachedSpnData();
    qDebug() << Q_FUNC_INFO << QTime::currentTime().toString();
}

void ObjectDataBase::fixEDP_DP_PGNs()
{
    const QList<quint8> lines = getNodes();
    for (quint8 line : lines) {
        cacheAllSpnDataForLine(line);
        for (quint8 direction : {kReceive, kTransmit}) {
            const QList<quint32> numbers = getPGNs(line, direction, false);
            for (quint32 number : numbers) {
                PGN pgn;
                if (!getPGNData(line, number, direction, pgn) || pgn.edp_dp_key == 0)
                    continue;
                const quint32 newNumber = quint32(pgn.edp_dp_key) * 65536u + number;
                pgn.edp_dp_key = 0;
                pgn.number = newNumber;
                // The old PGN is removed only once it and all its SPNs are
                // stored under the new number; a refused or failed write
                // leaves it where it is.
                if (!addPGN(line, newNumber, pgn))
                    continue;
                bool moved = true;
                const QList<quint32> spns = getSPNs(line, number, direction);
                for (quint32 spnNumber : spns) {
                    SPN spn;
                    if (getSPNData(line, number, direction, spnNumber, spn)
                        && !addSPN(line, newNumber, direction, spnNumber, spn))
                        moved = false;
                }
                if (moved)
                    delPGN(line, number, direction);
            }
        }
    }
    clearAllCachedSpnData();
}

bool ObjectDataBase::updatePGNdirectionAttributes(quint8 line)
{
    struct PgnDirection
    {
        quint8 direction = 0;
        bool needsChange = false;
    };
    // PGN numbers met exactly once; a number that exists twice (both
    // directions, or a duplicate) is left alone.
    QMap<quint32, PgnDirection> pgns;
    QList<quint32> ignored;
    {
        Query q(this);
        if (q.run(QStringLiteral("SELECT number, direction FROM %1").arg(lineTable("PGNs", line)),
                  Q_FUNC_INFO)) {
            while (q->next()) {
                const quint32 number = quint32(q->value(0).toLongLong());
                if (ignored.contains(number))
                    continue;
                if (pgns.contains(number)) {
                    pgns.remove(number);
                    ignored.append(number);
                    continue;
                }
                PgnDirection entry;
                entry.direction = quint8(q->value(1).toLongLong());
                pgns.insert(number, entry);
            }
        }
    }
    {
        Query q(this);
        if (q.run(QStringLiteral("SELECT pgnnumber, direction FROM %1").arg(lineTable("SPNs", line)),
                  Q_FUNC_INFO)) {
            while (q->next()) {
                const auto it = pgns.find(quint32(q->value(0).toLongLong()));
                if (it != pgns.end() && it->direction != quint8(q->value(1).toLongLong()))
                    it->needsChange = true;
            }
        }
    }

    // One transaction for all updates, under the statement lock so that no
    // other statement lands inside it.
    StatementLock lock(this);
    mDatabase.transaction();
    {
        Query q(this);
        if (q->prepare(QStringLiteral("UPDATE %1 SET direction = ? WHERE pgnnumber = ?")
                           .arg(lineTable("SPNs", line)))) {
            for (auto it = pgns.constBegin(); it != pgns.constEnd(); ++it) {
                if (!it->needsChange)
                    continue;
                q->bindValue(0, it->direction);
                q->bindValue(1, it.key());
                q.exec(Q_FUNC_INFO);
            }
        } else {
            qDebug() << Q_FUNC_INFO << q->lastError().text();
        }
    }
    mDatabase.commit();
    forgetCachedSpns(line);
    return true;
}
