// Signals and signal groups: named process values of a line, each bound to
// an object dictionary entry (ref = index * 256 + sub-index), in the
// project-wide tables Signals and SignalGroups. Signal names are string ids;
// group names are plain text.

#include "objectdatabase.h"

#include <QDebug>
#include <QSqlError>

namespace {

// Signatures of the debug lines, with the class-qualified record types.
const char kAddSignalSignature[] = "quint32 ObjectDataBase::addSignal(quint8, ObjectDataBase::SIGNAL_T&)";
const char kUpdateSignalGroupsSignature[] =
    "bool ObjectDataBase::updateSignalGroups(QList<ObjectDataBase::SignalGroupData>)";

QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

quint32 ObjectDataBase::addSignal(quint8 line, ObjectDataBase::SIGNAL_T &data)
{
    qDebug() << kAddSignalSignature << line << data.sigid << data.name;
    if (mWriteLocked)
        return 0;

    // A row that points at no text, or a text the project cannot keep, is
    // not written; the stored signal stays.
    const int nameId = getStringId(data.name);
    if (nameId < 0 || refuseUnkeptText({data.accesstype, data.defaultvalue}))
        return 0;

    // The signal keeps its id: it is stored again under the same sigid.
    if (data.sigid != 0)
        delSignal(line, data.sigid);

    // A failed statement writes its debug line (signature, statement,
    // error) in Query::run.
    Query q(this);
    // The row belongs to the record's nodeid, not to the line argument.
    const bool stored = q.run(QStringLiteral("INSERT INTO Signals (sigid, nodeid, name, datatype, accesstype, "
                          "defaultvalue, signalgroup, ref, transmittype, transmittrigger, "
                          "eventtimer, syncvalue, syncstartvalue, routing) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          {data.sigid != 0 ? QVariant(data.sigid) : QVariant(QVariant::LongLong), data.nodeid,
           nameId, data.datatype, notNull(data.accesstype), notNull(data.defaultvalue),
           data.signalgroup, data.ref, data.transmittype, data.transmittrigger,
           data.eventtimer, data.syncvalue, data.syncstartvalue, data.routing},
          kAddSignalSignature);
    // Without the row the lookup below could find another signal of the
    // same content.
    if (!stored)
        return 0;

    // The stored row is found again by its content (first match by sigid).
    const QVariant sigid = q.value(
        QStringLiteral("SELECT sigid FROM Signals WHERE nodeid = ? AND name = ? AND datatype = ? "
                       "AND signalgroup = ? AND ref = ? AND transmittype = ? AND transmittrigger = ? "
                       "AND eventtimer = ? AND syncvalue = ? AND syncstartvalue = ? AND routing = ? "
                       "ORDER BY sigid LIMIT 1"),
        {data.nodeid, nameId, data.datatype, data.signalgroup, data.ref, data.transmittype,
         data.transmittrigger, data.eventtimer, data.syncvalue, data.syncstartvalue, data.routing},
        kAddSignalSignature);
    return sigid.isValid() ? quint32(sigid.toLongLong()) : 0;
}

bool ObjectDataBase::getSignalData(quint8 line, quint32 sigid, ObjectDataBase::SIGNAL_T &data) const
{
    Query q(this);
    if (!q.run(QStringLiteral("SELECT name, datatype, accesstype, defaultvalue, signalgroup, ref, "
                              "transmittype, transmittrigger, eventtimer, syncvalue, syncstartvalue, "
                              "routing FROM Signals WHERE nodeid = ? AND sigid = ?"),
               {line, sigid}, Q_FUNC_INFO))
        return false;
    if (!q->next())
        return true;

    auto num = [&](int column) { return q->value(column).toLongLong(); };
    data.sigid = sigid;
    data.nodeid = line;
    data.name = q->value(0).isNull() ? QStringLiteral("") : getString(q->value(0).toInt());
    data.datatype = quint32(num(1));
    data.accesstype = notNull(q->value(2).toString());
    data.defaultvalue = notNull(q->value(3).toString());
    data.signalgroup = quint32(num(4));
    data.ref = quint32(num(5));
    data.transmittype = quint8(num(6));
    data.transmittrigger = quint8(num(7));
    data.eventtimer = quint16(num(8));
    data.syncvalue = quint16(num(9));
    data.syncstartvalue = quint8(num(10));
    data.routing = quint8(num(11));
    return true;
}

bool ObjectDataBase::getSignalSortDataByIndex(quint8 line, quint16 index, quint8 sub,
                                              ObjectDataBase::SIGNAL_T &data) const
{
    Query q(this);
    if (!q.run(QStringLiteral("SELECT transmittype, transmittrigger, eventtimer, syncvalue, "
                              "syncstartvalue, routing FROM Signals WHERE nodeid = ? AND ref = ? "
                              "ORDER BY sigid LIMIT 1"),
               {line, quint32(index) * 256u + sub}, Q_FUNC_INFO))
        return false;
    if (!q->next())
        return true;

    auto num = [&](int column) { return q->value(column).toLongLong(); };
    data.nodeid = line;
    data.transmittype = quint8(num(0));
    data.transmittrigger = quint8(num(1));
    data.eventtimer = quint16(num(2));
    data.syncvalue = quint16(num(3));
    data.syncstartvalue = quint8(num(4));
    data.routing = quint8(num(5));
    return true;
}

QList<quint32> ObjectDataBase::getSignals(quint8 line) const
{
    QList<quint32> ids;
    Query q(this);
    if (!q.run(QStringLiteral("SELECT sigid FROM Signals WHERE nodeid = ? ORDER BY sigid"), {line},
               Q_FUNC_INFO))
        return ids;
    while (q->next())
        ids.append(quint32(q->value(0).toLongLong()));
    return ids;
}

bool ObjectDataBase::delSignal(quint8 line, quint32 sigid)
{
    if (mWriteLocked)
        return false;
    Query q(this);
    if (q.run(QStringLiteral("DELETE FROM Signals WHERE nodeid = ? AND sigid = ?"), {line, sigid},
              Q_FUNC_INFO))
        return true;
    qDebug() << Q_FUNC_INFO << false << q->lastError().text();
    return false;
}

bool ObjectDataBase::delAllSignals(quint8 line)
{
    const QList<quint32> ids = getSignals(line);
    for (quint32 sigid : ids)
        delSignal(line, sigid);
    emit updateNotify(ChangeSet(ChangeSet::AllSignalsDeleted, line));
    return true;
}

void ObjectDataBase::updateSignalRef(quint8 line, quint32 sigid, quint32 ref)
{
    // The row is found by its sigid alone, which is unique in the project.
    Q_UNUSED(line)
    Query q(this);
    q.run(QStringLiteral("UPDATE Signals SET ref = ? WHERE sigid = ?"), {ref, sigid}, Q_FUNC_INFO);
}

quint32 ObjectDataBase::addSignalGroup(QString name)
{
    if (mWriteLocked)
        return 0;

    quint32 result = 0;
    {
        Query q(this);
        const QString lookup =
            QStringLiteral("SELECT sigid FROM SignalGroups WHERE name = ? ORDER BY sigid LIMIT 1");
        bool ok = q.run(lookup, {notNull(name)}, Q_FUNC_INFO);
        if (ok && !q->next())
            ok = q.run(QStringLiteral("INSERT INTO SignalGroups (sigid, name) VALUES (NULL, ?)"),
                       {notNull(name)}, Q_FUNC_INFO);
        if (!ok) {
            qDebug() << Q_FUNC_INFO << false << q->lastQuery() << q->lastError().text();
        } else {
            const QVariant sigid = q.value(lookup, {notNull(name)}, Q_FUNC_INFO);
            if (sigid.isValid()) {
                result = quint32(sigid.toLongLong());
                qDebug() << Q_FUNC_INFO << q->lastError().text() << q->lastQuery() << result;
            }
        }
    }
    qDebug() << Q_FUNC_INFO << result << name;
    return result;
}

bool ObjectDataBase::delSignalGroup(quint32 sigid)
{
    if (mWriteLocked)
        return false;
    // Signals that refer to the group keep their signalgroup.
    Query q(this);
    return q.run(QStringLiteral("DELETE FROM SignalGroups WHERE sigid = ?"), {sigid}, Q_FUNC_INFO);
}

QList<ObjectDataBase::SignalGroupData> ObjectDataBase::getSignalGroups() const
{
    QList<SignalGroupData> groups;
    Query q(this);
    if (!q.run(QStringLiteral("SELECT sigid, name FROM SignalGroups ORDER BY sigid"), Q_FUNC_INFO))
        return groups;
    while (q->next()) {
        SignalGroupData group;
        group.sigid = quint32(q->value(0).toLongLong());
        group.name = notNull(q->value(1).toString());
        groups.append(group);
    }
    return groups;
}

bool ObjectDataBase::updateSignalGroups(QList<ObjectDataBase::SignalGroupData> groups)
{
    if (mWriteLocked)
        return false;
    qDebug() << kUpdateSignalGroupsSignature;

    // Current groups named in the list are kept under their sigid with the
    // list's name; the others are dropped.
    QList<SignalGroupData> kept;
    const QList<SignalGroupData> current = getSignalGroups();
    for (const SignalGroupData &group : current) {
        for (const SignalGroupData &entry : qAsConst(groups)) {
            if (entry.sigid == group.sigid) {
                SignalGroupData k;
                k.sigid = group.sigid;
                k.name = entry.name;
                kept.append(k);
                break;
            }
        }
    }

    // The table is rewritten in one transaction: when a statement fails it
    // is rolled back, so the groups are never left half written.
    {
        StatementLock lock(this);
        mDatabase.transaction();
        bool ok = false;
        {
            Query q(this);
            ok = q.run(QStringLiteral("DELETE FROM SignalGroups"), kUpdateSignalGroupsSignature);
            for (const SignalGroupData &k : qAsConst(kept)) {
                if (ok)
                    ok = q.run(QStringLiteral("INSERT INTO SignalGroups (sigid, name) VALUES (?, ?)"),
                               {k.sigid, notNull(k.name)}, kUpdateSignalGroupsSignature);
                if (!ok)
                    qDebug() << kUpdateSignalGroupsSignature << q->lastError().text() << q->lastQuery();
            }
        }
        if (ok)
            mDatabase.commit();
        else
            mDatabase.rollback();
    }

    // The remaining entries are created by name under new ids.
    for (const SignalGroupData &entry : qAsConst(groups)) {
        bool isKept = false;
        for (const SignalGroupData &k : qAsConst(kept)) {
            if (k.sigid == entry.sigid || k.name == entry.name) {
                isKept = true;
                break;
            }
        }
        if (!isKept)
            addSignalGroup(entry.name);
    }
    return true;
}
