// PDO link lists and the PDO communication and mapping objects of a line:
// links with the signal filter, static mappings, where a sub-index is mapped,
// and the clean-up that removes unused PDOs and freezes the mapping of the
// others.
//
// CiA 301 layout: receive PDO communication objects at 0x1400-0x15FF,
// transmit PDO communication objects at 0x1800-0x19FF; the mapping object of
// communication object p is p + 0x200. Sub-index 1 of a communication object
// is the COB-ID (bit 31 set: PDO not valid); sub-index 0 of a mapping object
// is the entry count, sub-indices 1 up are entries (index << 16 | sub << 8 |
// bit length).

#include "objectdatabase.h"

#include "cohelper.h"

#include <QDebug>

namespace {

constexpr quint16 kMappingOffset = 0x200;
constexpr quint32 kCobIdInvalid = 0x80000000u;

// An UNSIGNED32 value of a sub-object (COB-IDs, mapping entries) through
// the one reading of value texts; 0 for a text that is no such number.
quint32 cNumber(const QString &text)
{
    const COHelper::IntegerValue value = COHelper::readInteger(CAN::UNSIGNED32, text);
    return value.isOk() ? quint32(value.toUnsigned()) : 0;
}

// The COB-ID of a communication object. A COB-ID written relative to the
// node id ("$NODEID+0x180") stands for a valid, non-zero identifier of the
// device unless its offset carries the invalid bit.
quint32 cobId(const QString &text)
{
    const QString t = text.trimmed();
    QString offsetText;
    if (COHelper::splitNodeIdFormula(t, &offsetText)) {
        const COHelper::IntegerValue read = COHelper::readInteger(CAN::UNSIGNED32, offsetText);
        if (!read.isOk())
            return 0;
        const quint32 offset = quint32(read.toUnsigned());
        // Node ids are 1 and up, so the identifier itself is never 0.
        return offset == 0 ? 1 : offset;
    }
    if (t.startsWith(QLatin1String("$NODEID"), Qt::CaseInsensitive))
        return 0;
    return cNumber(t);
}

QList<quint16> communicationObjects(const ObjectDataBase &db, quint8 line)
{
    return db.getIndices(line, 0x1400, 0x15FF) + db.getIndices(line, 0x1800, 0x19FF);
}

} // namespace

quint32 ObjectDataBase::subIndexNumber(quint8 line, quint16 index, quint8 sub) const
{
    return cNumber(getSubIndexValue(line, index, sub));
}

bool ObjectDataBase::noteWriteFailure(const char *operation)
{
    mLastError = mWriteLocked ? QStringLiteral("%1: write access to the project is locked.")
                                    .arg(QLatin1String(operation))
                              : QStringLiteral("%1: a write to the project failed.").arg(QLatin1String(operation));
    qDebug().noquote() << operation << mLastError;
    return false;
}

// ---------------------------------------------------------------------------
// Link lists
// ---------------------------------------------------------------------------

QList<ObjectDataBase::Connection> ObjectDataBase::readConnections(const QString &statement,
                                                                  const QVariantList &values, bool all,
                                                                  const char *signature) const
{
    QList<Connection> rows;
    {
        Query q(this);
        if (!q.run(statement, values, signature))
            return rows;
        while (q->next()) {
            Connection c;
            c.prodnode = quint8(q->value(0).toUInt());
            c.prodindex = quint16(q->value(1).toUInt());
            c.prodsub = quint8(q->value(2).toUInt());
            c.connode = quint8(q->value(3).toUInt());
            c.conindex = quint16(q->value(4).toUInt());
            c.consub = quint8(q->value(5).toUInt());
            c.priority = quint8(q->value(6).toUInt());
            rows.append(c);
        }
    }
    if (all)
        return rows;

    // Links of producers that belong to a signal sent by multiplexed PDOs
    // are not PDO links of their own.
    QList<Connection> result;
    for (const Connection &c : qAsConst(rows)) {
        SUBINDEX_DATA_T producer;
        SIGNAL_T signal;
        if (getSubIndexData(c.prodnode, c.prodindex, c.prodsub, producer))
            getSignalData(c.prodnode, producer.signalid, signal);
        if (signal.accesstype != QLatin1String("txmpdo"))
            result.append(c);
    }
    return result;
}

QList<ObjectDataBase::Connection> ObjectDataBase::getPDOConnections(bool all) const
{
    return readConnections(QStringLiteral("SELECT prodnode, prodindex, prodsub, connode, conindex, consub, "
                                          "priority FROM Connections ORDER BY prodnode"),
                           {}, all, Q_FUNC_INFO);
}

QList<ObjectDataBase::Connection> ObjectDataBase::getPDOConnections(quint8 prodLine, quint8 conLine,
                                                                     bool all) const
{
    return readConnections(QStringLiteral("SELECT prodnode, prodindex, prodsub, connode, conindex, consub, "
                                          "priority FROM Connections WHERE prodnode = ? AND connode = ? "
                                          "ORDER BY prodnode"),
                           {prodLine, conLine}, all, Q_FUNC_INFO);
}

// ---------------------------------------------------------------------------
// Mapping objects
// ---------------------------------------------------------------------------

bool ObjectDataBase::isMappingStatic(quint8 line, quint16 pdoIndex) const
{
    const quint16 mapping = quint16(pdoIndex + kMappingOffset);
    // One record for both reads: a missing sub-index leaves what was read
    // before (a missing object keeps the default "ro").
    SUBINDEX_DATA_T data;
    getSubIndexData(line, mapping, 0, data);
    if (data.accesstype != QLatin1String("rw"))
        return true;
    getSubIndexData(line, mapping, 1, data);
    return data.accesstype != QLatin1String("rw");
}

QList<ObjectDataBase::SubAddress> ObjectDataBase::mappingEntriesFor(quint8 line, quint16 index, quint8 sub,
                                                                    bool firstOnly) const
{
    QList<SubAddress> found;
    const QList<quint16> mappings = getIndices(line, 0x1600, 0x17FF) + getIndices(line, 0x1A00, 0x1BFF);
    for (const quint16 mapping : mappings) {
        // Every entry present counts, also those beyond the entry count.
        const QList<quint8> entries = getSubIndices(line, mapping, 1);
        for (const quint8 entry : entries) {
            const quint32 value = subIndexNumber(line, mapping, entry);
            if ((value >> 16) == index && ((value >> 8) & 0xFF) == sub) {
                found.append(SubAddress(mapping, entry));
                if (firstOnly)
                    return found;
            }
        }
    }
    return found;
}

bool ObjectDataBase::isObjectMapped(quint8 line, quint16 index, quint8 sub) const
{
    // Only application objects are rewritten by the editor's type changes.
    if (index < 0x2000)
        return false;
    return !mappingEntriesFor(line, index, sub, true).isEmpty();
}

QList<ObjectDataBase::SubAddress> ObjectDataBase::getMappingObjectsForObject(quint8 line, quint16 index,
                                                                             quint8 sub) const
{
    return mappingEntriesFor(line, index, sub, false);
}

bool ObjectDataBase::removeUnusedPDOsAndMakeOtherPDOsstatic(quint8 line)
{
    bool ok = true;

    // A PDO is in use when it maps something and has a valid, non-zero COB-ID.
    for (const quint16 pdo : communicationObjects(*this, line)) {
        const quint16 mapping = quint16(pdo + kMappingOffset);
        const quint8 count = quint8(subIndexNumber(line, mapping, 0));
        const quint32 cob = cobId(getSubIndexValue(line, pdo, 1));
        if (count != 0 && cob != 0 && (cob & kCobIdInvalid) == 0)
            continue;
        ok = delIndex(line, pdo, false) && ok;
        ok = delIndex(line, mapping, false) && ok;
    }

    // The remaining PDOs keep exactly their counted entries, all constant.
    for (const quint16 pdo : communicationObjects(*this, line)) {
        const quint16 mapping = quint16(pdo + kMappingOffset);
        const quint8 count = quint8(subIndexNumber(line, mapping, 0));
        for (const quint8 sub : getSubIndices(line, mapping, 0)) {
            if (sub > count)
                ok = delSubIndex(line, mapping, sub, false) && ok;
        }
        for (const quint8 sub : getSubIndices(line, mapping, 0)) {
            SUBINDEX_DATA_T data;
            if (!getSubIndexData(line, mapping, sub, data))
                continue;
            data.accesstype = QStringLiteral("const");
            ok = addSubIndex(line, mapping, sub, data) && ok;
        }
    }

    return ok || noteWriteFailure(Q_FUNC_INFO);
}
