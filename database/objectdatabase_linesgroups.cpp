// Lines and groups: line names, the NMT master search, copying and moving
// whole lines, the EnergyBus line copy, and named groups of lines in table
// Groups (member list: decimal line numbers separated by single blanks).

#include "objectdatabase.h"
#include "objectdatabase_copy.h"

namespace {
const QChar kMemberSeparator = QLatin1Char(' ');
} // namespace

bool ObjectDataBase::getNodeName(quint8 line, QString &name) const
{
    Query q(this);
    if (!q.run(QStringLiteral("SELECT name FROM Nodes WHERE nodeId = ?"), {line}, Q_FUNC_INFO) || !q->next())
        return false;
    name = q->value(0).toString();
    return true;
}

quint8 ObjectDataBase::getNetworkMaster() const
{
    for (const quint8 line : getNodes()) {
        // The clipboard and import staging lines are no lines of the network.
        if (isScratchLine(line) || !existIndex(line, 0x1F80))
            continue;
        const COHelper::IntegerValue startup =
            COHelper::readInteger(CAN::UNSIGNED32, getSubIndexCurrentValue(line, 0x1F80, 0));
        if (startup.isOk() && (startup.toUnsigned() & 1))
            return line;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Line copies and moves
// ---------------------------------------------------------------------------

bool ObjectDataBase::copyLineFromDatabase(ObjectDataBase *source, quint8 sourceLine, quint8 line, quint16 first,
                                          quint16 last)
{
    if (!source)
        return false;
    // A line copied onto itself is already what it should become.
    if (source == this && sourceLine == line)
        return true;

    bool ok = true;
    source->cacheAllSubs(sourceLine, 0);
    for (const quint16 index : source->getIndices(sourceLine, first, last)) {
        INDEX_DATA_T object;
        if (!source->getIndexData(sourceLine, index, object))
            continue;
        // The source's sub-indices are read before this project is written,
        // since writes to this project may drop cached entries of the source.
        QList<QPair<quint8, SUBINDEX_DATA_T>> subs;
        for (const quint8 sub : source->getSubIndices(sourceLine, index, 0)) {
            SUBINDEX_DATA_T data;
            if (source->getSubIndexData(sourceLine, index, sub, data))
                subs.append(qMakePair(sub, data));
        }
        ok = delIndex(line, index, true) && ok;
        ok = addIndex(line, index, object) && ok;
        for (const auto &s : qAsConst(subs))
            ok = addSubIndex(line, index, s.first, s.second) && ok;
    }
    source->clearCachedSubs(sourceLine);

    // A direction without parameter groups is no failure of the line copy.
    copyPGNsFromDatabase(source, sourceLine, line, 0, 0x1FFFF, 0x77);
    copyPGNsFromDatabase(source, sourceLine, line, 0, 0x1FFFF, 0x55);
    return ok || noteWriteFailure(Q_FUNC_INFO);
}

bool ObjectDataBase::moveNode(quint8 from, quint8 to)
{
    // While write access is locked the line itself could not be moved, but
    // its links and signals would be: refuse before anything changes.
    if (mWriteLocked)
        return noteWriteFailure(Q_FUNC_INFO);
    if (from == to)
        return true;

    const QString group = findGroup(from);

    NODE_DATA_T node;
    getNodeData(from, node);
    addNode(to, node);
    copyLineFromDatabase(this, from, to, 0x1000, 0xFFFF);
    moveConnections(from, to);

    // The per-line copies of the settings tables go with the line.
    for (const char *base : {"DescriptionSettings", "GeneralSettings"}) {
        executeSql(QStringLiteral("DROP TABLE %1").arg(lineTable(base, to)));
        executeSql(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2").arg(lineTable(base, to), lineTable(base, from)));
    }

    delNode(from);

    if (!group.isEmpty()) {
        delNodeFromGroup(group, from);
        addNodeToGroup(group, to);
    }

    // A failure is written as a debug line with the statement and its error.
    Query q(this);
    return q.run(QStringLiteral("UPDATE Signals SET nodeid = ? WHERE nodeid = ?"), {to, from},
                 "bool ObjectDataBase::moveNode(quint8, quint8)");
}

QList<quint16> ObjectDataBase::specialEBObsolete(const ObjectDataBase *source, quint8 line) const
{
    QList<quint16> obsolete;
    if (!source)
        return obsolete;
    const QList<quint16> theirs = source->getIndices(line, 0x1000, 0xFFFF);
    // PDOs made by the assistant are replaced; standard objects that the
    // source no longer has go, and so do generated ones (wizard source 454);
    // manufacturer objects 0x2000-0x5FFF always stay.
    for (const quint16 index : getIndices(line, 0x1000, 0xFFFF)) {
        INDEX_DATA_T object;
        getIndexData(line, index, object);
        bool remove = false;
        if (index >= 0x1400 && index <= 0x17FF) {
            remove = object.device_class == QLatin1String("rpdo");
        } else if (index >= 0x1800 && index <= 0x1BFF) {
            remove = !object.device_class.isEmpty();
        } else if (index == 0x1000 || index == 0x1001 || (index >= 0x1100 && index <= 0x13FF)
                   || (index >= 0x1C00 && index <= 0x1FFF)) {
            remove = !theirs.contains(index);
        } else if ((index >= 0x1002 && index <= 0x10FF) || index >= 0x6000) {
            SUBINDEX_DATA_T sub0;
            remove = getSubIndexData(line, index, 0, sub0) && sub0.wizardsource == 454 && !theirs.contains(index);
        }
        if (remove)
            obsolete.append(index);
    }
    return obsolete;
}

bool ObjectDataBase::specialEBCopy(ObjectDataBase *source, quint8 line)
{
    if (!source)
        return false;
    // While write access is locked the objects would be refused but the
    // settings taken: refuse before anything changes.
    if (mWriteLocked)
        return noteWriteFailure(Q_FUNC_INFO);

    const QList<quint16> own = getIndices(line, 0x1000, 0xFFFF);
    const QList<quint16> theirs = source->getIndices(line, 0x1000, 0xFFFF);
    const QList<quint16> obsolete = specialEBObsolete(source, line);

    bool ok = true;
    for (const quint16 index : qAsConst(obsolete))
        ok = delIndex(line, index, false) && ok;

    for (const quint16 index : theirs) {
        if (own.contains(index))
            ok = copyIndexFromDatabaseWithoutDefaultandDescription(source, line, index, line, index) && ok;
        else
            ok = copyIndexFromDatabase(source, line, index, line, index, true) && ok;
    }

    for (const QString &item : source->getEnergyBusKeys())
        ok = setEnergyBusSettingsValue(item, source->getEnergyBusSettingsValue(item)) && ok;

    return ok || noteWriteFailure(Q_FUNC_INFO);
}

// ---------------------------------------------------------------------------
// Groups
// ---------------------------------------------------------------------------

QStringList ObjectDataBase::getGroups() const
{
    QStringList names;
    Query q(this);
    if (!q.run(QStringLiteral("SELECT name FROM Groups ORDER BY rowid"), Q_FUNC_INFO))
        return names;
    while (q->next())
        names.append(q->value(0).toString());
    return names;
}

bool ObjectDataBase::addGroup(QString name)
{
    if (mWriteLocked)
        return false;

    bool result = false;
    {
        Query q(this);
        if (q.run(QStringLiteral("SELECT 1 FROM Groups WHERE name = ?"), {name}, Q_FUNC_INFO)) {
            if (q->next()) {
                result = true;
            } else {
                // Named columns, so a groupid column assigns its own key.
                Query insert(this);
                result = insert.run(QStringLiteral("INSERT INTO Groups (name, nodeidlist) VALUES (?, ?)"),
                                    {name, QStringLiteral("")}, "bool ObjectDataBase::addGroup(QString)");
            }
        }
    }
    emit updateNotify(ChangeSet(ChangeSet::GroupsChanged));
    return result;
}

bool ObjectDataBase::delGroup(QString name)
{
    if (mWriteLocked)
        return false;
    bool result;
    {
        Query q(this);
        result = q.run(QStringLiteral("DELETE FROM Groups WHERE name = ?"), {name}, Q_FUNC_INFO);
    }
    emit updateNotify(ChangeSet(ChangeSet::GroupsChanged));
    return result;
}

bool ObjectDataBase::renameGroup(QString oldName, QString newName)
{
    if (mWriteLocked)
        return false;
    if (!getGroups().contains(oldName))
        return false;
    bool result;
    {
        Query q(this);
        result = q.run(QStringLiteral("UPDATE Groups SET name = ? WHERE name = ?"), {newName, oldName}, Q_FUNC_INFO);
    }
    if (result)
        emit updateNotify(ChangeSet(ChangeSet::GroupsChanged));
    return result;
}

bool ObjectDataBase::groupMembers(const QString &name, QStringList &members) const
{
    Query q(this);
    if (!q.run(QStringLiteral("SELECT nodeidlist FROM Groups WHERE name = ?"), {name}, Q_FUNC_INFO) || !q->next())
        return false;
    // Empty parts are kept, so the list is stored back exactly as it was.
    members = q->value(0).toString().split(kMemberSeparator);
    return true;
}

bool ObjectDataBase::storeGroupMembers(const QString &name, const QStringList &members)
{
    bool ok;
    {
        Query q(this);
        ok = q.run(QStringLiteral("UPDATE Groups SET nodeidlist = ? WHERE name = ?"),
                   {members.join(kMemberSeparator), name}, Q_FUNC_INFO);
    }
    if (ok)
        emit updateNotify(ChangeSet(ChangeSet::GroupsChanged));
    return ok;
}

bool ObjectDataBase::addNodeToGroup(QString name, quint8 line)
{
    if (!getGroups().contains(name))
        return false;
    QStringList members;
    if (!groupMembers(name, members))
        return false;
    const QString member = QString::number(line);
    if (members.contains(member))
        return true;
    members.append(member);
    return storeGroupMembers(name, members);
}

bool ObjectDataBase::delNodeFromGroup(QString name, quint8 line)
{
    if (name.isEmpty())
        name = findGroup(line);
    if (!getGroups().contains(name))
        return false;
    QStringList members;
    if (!groupMembers(name, members))
        return false;
    const QString member = QString::number(line);
    if (!members.contains(member))
        return true;
    members.removeAll(member);
    return storeGroupMembers(name, members);
}

QList<quint8> ObjectDataBase::getNodesInGroup(QString name) const
{
    QList<quint8> lines;
    QStringList members;
    if (!getGroups().contains(name) || !groupMembers(name, members))
        return lines;
    for (const QString &member : qAsConst(members)) {
        if (member.isEmpty())
            continue;
        bool ok = false;
        const uint line = member.toUInt(&ok, 0);
        if (ok)
            lines.append(quint8(line));
    }
    return lines;
}

QString ObjectDataBase::findGroup(quint8 line) const
{
    for (const QString &name : getGroups()) {
        if (getNodesInGroup(name).contains(line))
            return name;
    }
    return QString();
}
