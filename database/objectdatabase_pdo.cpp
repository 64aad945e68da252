// PDO links between lines (table Connections), the test whether two
// sub-indices can be linked, and the lock marks of PDOs and mappings.

#include "objectdatabase.h"

#include <QDebug>
#include <QSqlError>
#include <QTime>

namespace {
// Table names can't be bound as SQL values, so the lock helpers splice these constants into their
// statements with arg(). Both tables have the columns node and pdoindex, which is why one set of
// helpers serves PDOs and mappings alike.
const char kLockedPDOs[] = "LockedPDOs";
const char kLockedMappings[] = "LockedMappings";

// Packs an address into one map key: the factor 256 leaves the low byte free for the sub-index, so
// two different pairs can't collide. Index 0x1A00 with sub 3 gives 0x1A0003. Filling and reading
// the type maps must both go through this function.
unsigned int subKey(quint16 index, quint8 sub)
{
    return static_cast<unsigned int>(index) * 256u + sub;
}
} // namespace

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

bool ObjectDataBase::runConnectionStatement(const QString &statement, const QVariantList &values,
                                            const char *signature, bool refuseWhileLocked)
{
    // A refused write and a failed statement both come back as false, so a caller can't tell them
    // apart from the result alone.
    if (refuseWhileLocked && mWriteLocked)
        return false;
    Query q(this);
    return q.run(statement, values, signature);
}

// Answers yes only if the statement ran and gave at least one row. A failed statement therefore
// reads as "no such row".
bool ObjectDataBase::existRow(const QString &statement, const QVariantList &values,
                              const char *signature) const
{
    Query q(this);
    return q.run(statement, values, signature) && q->next();
}

// ---------------------------------------------------------------------------
// Links
// ---------------------------------------------------------------------------

bool ObjectDataBase::addConnection(quint8 prodnode, quint16 prodindex, quint8 prodsub,
                                   quint8 connode, quint16 conindex, quint8 consub,
                                   quint8 priority)
{
    // The lock is tested before the statement is prepared, so a locked database gives a silent
    // false, while an SQL error is also written to the debug output.
    if (mWriteLocked)
        return false;
    // The seven values are stored as given. Neither the data types nor an existing link are
    // checked here; callers that need this use isConnectionPossible or isConnected first. The
    // order of the values must follow the order of the column list.
    Query q(this);
    if (q.run(QStringLiteral("INSERT INTO Connections (prodnode, prodindex, prodsub, connode, "
                             "conindex, consub, priority) VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {prodnode, prodindex, prodsub, connode, conindex, consub, priority}, Q_FUNC_INFO))
        return true;
    qDebug() << Q_FUNC_INFO << mDatabase.lastError().text();
    return false;
}

// All six address parts must match, but the priority is not compared, so the link goes whatever
// priority it has. A DELETE that finds no row is not an SQL error.
bool ObjectDataBase::removeConnnection(quint8 prodnode, quint16 prodindex, quint8 prodsub,
                                       quint8 connode, quint16 conindex, quint8 consub)
{
    return runConnectionStatement(
        QStringLiteral("DELETE FROM Connections WHERE prodnode = ? AND prodindex = ? AND "
                       "prodsub = ? AND connode = ? AND conindex = ? AND consub = ?"),
        {prodnode, prodindex, prodsub, connode, conindex, consub}, Q_FUNC_INFO, true);
}

// Drops the links that have the line at either end, hence the OR and the same value bound twice.
bool ObjectDataBase::removeConnnection(quint8 line)
{
    return runConnectionStatement(
        QStringLiteral("DELETE FROM Connections WHERE prodnode = ? OR connode = ?"), {line, line},
        Q_FUNC_INFO, true);
}

// Clears an object from both ends of its links: first where it produces, then where it consumes.
// The result is that of the second DELETE.
bool ObjectDataBase::removeConnnection(quint8 line, quint16 index)
{
    if (mWriteLocked)
        return false;
    runConnectionStatement(
        QStringLiteral("DELETE FROM Connections WHERE prodnode = ? AND prodindex = ?"),
        {line, index}, Q_FUNC_INFO, true);
    return runConnectionStatement(
        QStringLiteral("DELETE FROM Connections WHERE connode = ? AND conindex = ?"),
        {line, index}, Q_FUNC_INFO, true);
}

// Same two steps as for a whole object, narrowed to one sub-index. Links of the object's other
// sub-indices stay.
bool ObjectDataBase::removeConnnection(quint8 line, quint16 index, quint8 sub)
{
    if (mWriteLocked)
        return false;
    removeProducerConnections(line, index, sub);
    return removeConsumerConnection(line, index, sub);
}

// Removes the links to all consumers of this sub-index; links in which it is itself the consumer
// are left alone.
bool ObjectDataBase::removeProducerConnections(quint8 line, quint16 index, quint8 sub)
{
    return runConnectionStatement(
        QStringLiteral("DELETE FROM Connections WHERE prodnode = ? AND prodindex = ? AND prodsub = ?"),
        {line, index, sub}, Q_FUNC_INFO, true);
}

bool ObjectDataBase::removeConsumerConnection(quint8 line, quint16 index, quint8 sub)
{
    if (mWriteLocked)
        return false;
    if (runConnectionStatement(
            QStringLiteral("DELETE FROM Connections WHERE connode = ? AND conindex = ? AND consub = ?"),
            {line, index, sub}, Q_FUNC_INFO, true))
        return true;
    qDebug() << Q_FUNC_INFO << mDatabase.lastError().text();
    return false;
}

// Only the pair 0, 0 means "everything". A single zero is no wildcard: both nodes are compared, so
// (3, 0) deletes just the rows with producer node 3 and consumer node 0.
void ObjectDataBase::clearConnections(quint8 prodLine, quint8 conLine)
{
    if (prodLine == 0 && conLine == 0)
        runConnectionStatement(QStringLiteral("DELETE FROM Connections"), {}, Q_FUNC_INFO, true);
    else
        runConnectionStatement(
            QStringLiteral("DELETE FROM Connections WHERE prodnode = ? AND connode = ?"),
            {prodLine, conLine}, Q_FUNC_INFO, true);
}

// Replaces the row instead of updating it. A link that did not exist before is therefore created
// with the given priority.
bool ObjectDataBase::updateConnectionPriority(ObjectDataBase::Connection c)
{
    if (mWriteLocked)
        return false;
    // The deletion has to come first. It ignores the priority, so run after the insertion it would
    // remove the new row as well.
    removeConnnection(c.prodnode, c.prodindex, c.prodsub, c.connode, c.conindex, c.consub);
    return addConnection(c.prodnode, c.prodindex, c.prodsub, c.connode, c.conindex, c.consub,
                         c.priority);
}

// Renumbers an object at both ends of the links. The condition holds no node, so the links of
// every line that uses oldIndex are changed.
void ObjectDataBase::updateConnections(quint16 oldIndex, quint16 newIndex)
{
    // The table is written to the debug output before and after the change, so the two states can
    // be compared.
    dumpConnections();
    // Column names can't be bound, so they come from this fixed list. One arg() call fills both
    // places of %1: the first pass sets prodindex where it equals oldIndex, the second does the
    // same for conindex.
    for (const char *column : {"prodindex", "conindex"}) {
        Query q(this);
        if (!q.run(QStringLiteral("UPDATE Connections SET %1 = ? WHERE %1 = ?")
                       .arg(QLatin1String(column)),
                   {newIndex, oldIndex}, Q_FUNC_INFO))
            qDebug() << Q_FUNC_INFO << false << q->lastError().text();
    }
    dumpConnections();
}

bool ObjectDataBase::moveConnections(quint8 fromLine, quint8 toLine)
{
    qDebug() << Q_FUNC_INFO << fromLine << toLine;
    executeSql(QStringLiteral("UPDATE Connections SET prodnode = ? WHERE prodnode = ?"),
               {toLine, fromLine});
    executeSql(QStringLiteral("UPDATE Connections SET connode = ? WHERE connode = ?"),
               {toLine, fromLine});
    // Sent after both updates, so that a receiver reading the table finds producer and consumer
    // nodes already moved.
    emit updateNotify(ChangeSet(ChangeSet::ProjectChanged));
    return true;
}

// The direction counts: a link stored from A to B is not found when asked for as B to A.
bool ObjectDataBase::isConnected(quint8 prodnode, quint16 prodindex, quint8 prodsub,
                                 quint8 connode, quint16 conindex, quint8 consub)
{
    return existRow(QStringLiteral("SELECT prodnode FROM Connections WHERE prodnode = ? AND "
                                   "prodindex = ? AND prodsub = ? AND connode = ? AND "
                                   "conindex = ? AND consub = ? LIMIT 1"),
                    {prodnode, prodindex, prodsub, connode, conindex, consub}, Q_FUNC_INFO);
}

// True as soon as one consumer is linked; LIMIT 1 ends the search at the first row.
bool ObjectDataBase::isProducerConnected(quint8 line, quint16 index, quint8 sub)
{
    return existRow(QStringLiteral("SELECT prodnode FROM Connections WHERE prodnode = ? AND "
                                   "prodindex = ? AND prodsub = ? LIMIT 1"),
                    {line, index, sub}, Q_FUNC_INFO);
}

bool ObjectDataBase::isConsumerConnected(quint8 line, quint16 index, quint8 sub)
{
    return existRow(QStringLiteral("SELECT connode FROM Connections WHERE connode = ? AND "
                                   "conindex = ? AND consub = ? LIMIT 1"),
                    {line, index, sub}, Q_FUNC_INFO);
}

// Gives only the node of the producer. Together with getProducer, which gives index and sub-index,
// it makes up the full address.
quint8 ObjectDataBase::getProducerNode(quint8 conLine, quint16 conIndex, quint8 conSub)
{
    Query q(this);
    return static_cast<quint8>(
        q.value(QStringLiteral("SELECT prodnode FROM Connections WHERE connode = ? AND "
                               "conindex = ? AND consub = ?"),
                {conLine, conIndex, conSub}, Q_FUNC_INFO)
            .toUInt());
}

// A default SubAddress stands for both "not linked" and a failed statement. The node is not part
// of the result; getProducerNode supplies it.
ObjectDataBase::SubAddress ObjectDataBase::getProducer(quint8 conLine, quint16 conIndex,
                                                       quint8 conSub)
{
    Query q(this);
    if (!q.run(QStringLiteral("SELECT prodindex, prodsub FROM Connections WHERE connode = ? AND "
                              "conindex = ? AND consub = ?"),
               {conLine, conIndex, conSub}, Q_FUNC_INFO)
        || !q->next())
        return SubAddress();
    return SubAddress(static_cast<quint16>(q->value(0).toUInt()),
                      static_cast<quint8>(q->value(1).toUInt()));
}

// One producer can feed several consumers, but just the first row is read, and without ORDER BY
// the database decides which one that is. Use it where one consumer is enough.
ObjectDataBase::SubAddress ObjectDataBase::getConsumer(quint8 prodLine, quint16 prodIndex,
                                                       quint8 prodSub)
{
    Query q(this);
    if (!q.run(QStringLiteral("SELECT conindex, consub FROM Connections WHERE prodnode = ? AND "
                              "prodindex = ? AND prodsub = ?"),
               {prodLine, prodIndex, prodSub}, Q_FUNC_INFO)
        || !q->next())
        return SubAddress();
    return SubAddress(static_cast<quint16>(q->value(0).toUInt()),
                      static_cast<quint8>(q->value(1).toUInt()));
}

int ObjectDataBase::getConnectionCount() const
{
    Query q(this);
    return q.value(QStringLiteral("SELECT count(*) FROM Connections"), {}, Q_FUNC_INFO).toInt();
}

void ObjectDataBase::dumpConnections() const
{
    Query q(this);
    if (!q.run(QStringLiteral("SELECT prodnode, prodindex, prodsub, connode, conindex, consub "
                              "FROM Connections ORDER BY prodnode"),
               Q_FUNC_INFO))
        return;
    qDebug() << Q_FUNC_INFO << "Connections:";
    // Object indices are printed in hexadecimal, nodes and sub-indices in decimal: index 6144
    // appears as "1800".
    while (q->next()) {
        qDebug() << Q_FUNC_INFO << q->value(0).toUInt()
                 << QString::number(q->value(1).toUInt(), 16) << q->value(2).toUInt()
                 << q->value(3).toUInt() << QString::number(q->value(4).toUInt(), 16)
                 << q->value(5).toUInt();
    }
}

// ---------------------------------------------------------------------------
// Link test
// ---------------------------------------------------------------------------

quint16 ObjectDataBase::subIndexDataType(quint8 line, quint16 index, quint8 sub) const
{
    Query q(this);
    return static_cast<quint16>(
        q.value(QStringLiteral("SELECT datatype FROM %1 WHERE objectindex = ? AND subindex = ?")
                    .arg(lineTable("SubObjects", line)),
                {index, sub}, Q_FUNC_INFO)
            .toUInt());
}

bool ObjectDataBase::isConnectionPossible(quint8 prodLine, quint16 prodIndex, quint8 prodSub,
                                          quint8 conLine, quint16 conIndex, quint8 conSub)
{
    // Links join two different lines, and index 0 names no object. This test precedes the one for
    // the placeholder address, so even that address can't be linked within one line.
    if (prodLine == conLine || prodIndex == 0 || conIndex == 0)
        return false;
    // The address 0xFFFF/0xFF on either side is accepted without a type lookup. Both parts must
    // match: 0xFFFF with sub 1 goes on to the type comparison.
    if ((prodIndex == 0xFFFF && prodSub == 0xFF) || (conIndex == 0xFFFF && conSub == 0xFF))
        return true;
    // Equal data types are all that is asked for here. Each call runs two queries; for testing
    // many pairs, initPossibleConnectionQuery and the overload with dataType work from memory.
    return subIndexDataType(prodLine, prodIndex, prodSub)
        == subIndexDataType(conLine, conIndex, conSub);
}

// Reads the types of a whole line in one scan. It only adds to the map or overwrites entries, so
// the caller has to empty the map first; if the statement fails, the map stays as it was.
void ObjectDataBase::readDataTypes(quint8 line, QMap<unsigned int, unsigned short> &map)
{
    Query q(this);
    q->setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT objectindex, subindex, datatype FROM %1")
                   .arg(lineTable("SubObjects", line)),
               Q_FUNC_INFO))
        return;
    while (q->next())
        map.insert(subKey(static_cast<quint16>(q->value(0).toUInt()),
                          static_cast<quint8>(q->value(1).toUInt())),
                   static_cast<unsigned short>(q->value(2).toUInt()));
}

// Must run before the isConnectionPossible overload with dataType, and again when either line
// changes or its data types do, because that overload sees only these two maps.
void ObjectDataBase::initPossibleConnectionQuery(quint8 prodLine, quint8 conLine)
{
    qDebug() << Q_FUNC_INFO << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    // Without clearing, sub-indices of the previously loaded lines would remain and be taken for
    // those of the new ones.
    connectionProducerTypes.clear();
    connectionConsumerTypes.clear();
    readDataTypes(prodLine, connectionProducerTypes);
    readDataTypes(conLine, connectionConsumerTypes);
    qDebug() << Q_FUNC_INFO << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

// The line numbers serve only to refuse links within one line; the types come from the maps, which
// must have been loaded for the same producer and consumer line. The address 0xFFFF/0xFF has no
// special role in this overload.
bool ObjectDataBase::isConnectionPossible(quint8 prodLine, quint16 prodIndex, quint8 prodSub,
                                          quint8 conLine, quint16 conIndex, quint8 conSub,
                                          quint16 &dataType)
{
    if (prodLine == conLine || prodIndex == 0 || conIndex == 0)
        return false;
    // value() with a default looks up without inserting, so testing does not grow the maps.
    const unsigned short producer = connectionProducerTypes.value(subKey(prodIndex, prodSub), 0);
    const unsigned short consumer = connectionConsumerTypes.value(subKey(conIndex, conSub), 0);
    // Set even when the types differ, so the caller learns the producer's type along with a
    // refusal: types 6 and 7 give false and dataType 6. The early return above leaves dataType
    // untouched.
    dataType = producer;
    return producer == consumer;
}

// ---------------------------------------------------------------------------
// Lock marks
// ---------------------------------------------------------------------------

bool ObjectDataBase::clearLocked(const char *table, int line)
{
    if (mWriteLocked)
        return false;
    Query q(this);
    if (line < 0)
        return q.run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)), Q_FUNC_INFO);
    return q.run(QStringLiteral("DELETE FROM %1 WHERE node = ?").arg(QLatin1String(table)),
                 {line}, Q_FUNC_INFO);
}

// The row itself is the mark: present means locked, absent means unlocked. There is no flag to
// read.
bool ObjectDataBase::isLocked(const char *table, quint8 line, quint16 index) const
{
    return existRow(QStringLiteral("SELECT node FROM %1 WHERE node = ? AND pdoindex = ? LIMIT 1")
                        .arg(QLatin1String(table)),
                    {line, index}, Q_FUNC_INFO);
}

void ObjectDataBase::setLocked(const char *table, quint8 line, quint16 index, bool locked)
{
    if (mWriteLocked)
        return;
    // The present state decides whether anything is written. Locking twice adds no second row, and
    // unlocking something unlocked runs no DELETE.
    const bool exists = isLocked(table, line, index);
    Query q(this);
    if (locked && !exists)
        q.run(QStringLiteral("INSERT INTO %1 (node, pdoindex) VALUES (?, ?)").arg(QLatin1String(table)),
              {line, index}, Q_FUNC_INFO);
    else if (!locked && exists)
        q.run(QStringLiteral("DELETE FROM %1 WHERE node = ? AND pdoindex = ?").arg(QLatin1String(table)),
              {line, index}, Q_FUNC_INFO);
}

// Indices come back in ascending order. An empty list means no marks or a failed statement.
QList<unsigned short> ObjectDataBase::getLocked(const char *table, quint8 line) const
{
    QList<unsigned short> list;
    Query q(this);
    if (!q.run(QStringLiteral("SELECT pdoindex FROM %1 WHERE node = ? ORDER BY pdoindex")
                   .arg(QLatin1String(table)),
               {line}, Q_FUNC_INFO))
        return list;
    while (q->next())
        list.append(static_cast<unsigned short>(q->value(0).toUInt()));
    return list;
}

bool ObjectDataBase::clearLockedPDOs() { return clearLocked(kLockedPDOs, -1); }
bool ObjectDataBase::clearLockedPDOs(quint8 line) { return clearLocked(kLockedPDOs, line); }
bool ObjectDataBase::isPdoLocked(quint8 line, quint16 index) const { return isLocked(kLockedPDOs, line, index); }
void ObjectDataBase::setLockedPdo(quint8 line, quint16 index, bool locked) { setLocked(kLockedPDOs, line, index, locked); }
QList<unsigned short> ObjectDataBase::getLockedPDOs(quint8 line) const { return getLocked(kLockedPDOs, line); }

// Mapping marks live in their own table, so locking a PDO does not lock its mapping, nor the other
// way round.
bool ObjectDataBase::clearLockedMappings() { return clearLocked(kLockedMappings, -1); }
bool ObjectDataBase::clearLockedMappings(quint8 line) { return clearLocked(kLockedMappings, line); }
bool ObjectDataBase::isMappingLocked(quint8 line, quint16 index) const { return isLocked(kLockedMappings, line, index); }
void ObjectDataBase::setLockedMapping(quint8 line, quint16 index, bool locked) { setLocked(kLockedMappings, line, index, locked); }
QList<unsigned short> ObjectDataBase::getLockedMappings(quint8 line) const { return getLocked(kLockedMappings, line); }
