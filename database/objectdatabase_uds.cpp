// UDS service settings of a line: which services are active and their
// session and security-level lists, in the table UDSSettings<N>.

#include "objectdatabase.h"

#include <QSet>

namespace {
// Bounds of the count in getUDSServiceActiveCnt, both ends included: 0xFE - 0x10 + 1 = 239 ids at
// most, so the count fits its quint8.
const int kFirstCountedSid = 0x10;
const int kLastCountedSid = 0xFE;
} // namespace

// Returns false both when the statement fails and when the line has no row for the service. The
// output arguments are then left untouched, so what the caller put in them beforehand serves as
// the default.
bool ObjectDataBase::readUDSRow(quint8 line, UDS::SID sid, bool &active, QString &sessions,
                                QString &userlevels)
{
    Query q(this);
    if (!q.run(QStringLiteral("SELECT active, sessions, userlevels FROM %1 WHERE sid = ?")
                   .arg(lineTable("UDSSettings", line)),
               {int(sid)}, Q_FUNC_INFO)
        || !q->next())
        return false;
    active = q->value(0).toLongLong() != 0;
    sessions = q->value(1).toString();
    userlevels = q->value(2).toString();
    return true;
}

// Writes the whole row at once, so a caller that changes one field must first read the other two
// and pass them back in.
bool ObjectDataBase::writeUDSRow(quint8 line, UDS::SID sid, bool active, const QString &sessions,
                                 const QString &userlevels, const char *signature)
{
    bool written = false;
    {
        // The query lives in its own block: its statement and its lock are released before
        // updateNotify runs the connected slots.
        Query q(this);
        // A setter that found no row passes null strings on to here; they are stored as empty
        // text.
        written = q.run(QStringLiteral("INSERT OR REPLACE INTO %1 (sid, active, sessions, userlevels) "
                                       "VALUES (?, ?, ?, ?)")
                            .arg(lineTable("UDSSettings", line)),
                        {int(sid), active ? 1 : 0, sessions.isNull() ? QStringLiteral("") : sessions,
                         userlevels.isNull() ? QStringLiteral("") : userlevels},
                        signature);
    }
    if (written)
        emit updateNotify(ChangeSet(ChangeSet::UDSSettingsChanged, line));
    return written;
}

bool ObjectDataBase::isUDSServiceActive(quint8 line, UDS::SID sid)
{
    bool active = false;
    QString sessions, userlevels;
    return readUDSRow(line, sid, active, sessions, userlevels) && active;
}

quint8 ObjectDataBase::getUDSServiceActiveCnt(quint8 line)
{
    // One statement for the whole table; the first row of a service id
    // decides, as a look-up per id would.
    Query q(this);
    if (!q.run(QStringLiteral("SELECT sid, active FROM %1 WHERE sid >= ? AND sid <= ?")
                   .arg(lineTable("UDSSettings", line)),
               {kFirstCountedSid, kLastCountedSid}, Q_FUNC_INFO))
        return 0;
    QSet<int> seen;
    quint8 count = 0;
    while (q->next()) {
        const int sid = q->value(0).toInt();
        // A table without a key constraint on sid can hold several rows of one service. With the
        // rows (0x22, 1) and (0x22, 0), the first adds one and the second is skipped.
        if (seen.contains(sid))
            continue;
        seen.insert(sid);
        if (q->value(1).toLongLong() != 0)
            ++count;
    }
    return count;
}

// Keeps the stored session and level lists. For a service without a row it creates one with both
// lists empty.
bool ObjectDataBase::setUDSServiceActive(quint8 line, UDS::SID sid, bool active)
{
    if (mWriteLocked)
        return false;
    bool oldActive = false;
    QString sessions, userlevels;
    readUDSRow(line, sid, oldActive, sessions, userlevels);
    return writeUDSRow(line, sid, active, sessions, userlevels, Q_FUNC_INFO);
}

// Gives a null string when there is no row to read.
QString ObjectDataBase::getUDSServiceSessions(quint8 line, UDS::SID sid)
{
    bool active = false;
    QString sessions, userlevels;
    readUDSRow(line, sid, active, sessions, userlevels);
    return sessions;
}

QString ObjectDataBase::getUDSServiceUserLevels(quint8 line, UDS::SID sid)
{
    bool active = false;
    QString sessions, userlevels;
    readUDSRow(line, sid, active, sessions, userlevels);
    return userlevels;
}

// A service without a row is created as inactive here, since active keeps its initial false.
bool ObjectDataBase::setUDSServiceSessions(quint8 line, UDS::SID sid, QString sessions)
{
    if (mWriteLocked)
        return false;
    bool active = false;
    QString oldSessions, userlevels;
    readUDSRow(line, sid, active, oldSessions, userlevels);
    return writeUDSRow(line, sid, active, sessions, userlevels, Q_FUNC_INFO);
}

bool ObjectDataBase::setUDSServiceUserLevels(quint8 line, UDS::SID sid, QString userlevels)
{
    if (mWriteLocked)
        return false;
    bool active = false;
    QString sessions, oldUserlevels;
    readUDSRow(line, sid, active, sessions, oldUserlevels);
    return writeUDSRow(line, sid, active, sessions, userlevels, Q_FUNC_INFO);
}

// Writes many services with a single notification at the end. With replaceAll, an empty list just
// empties the table.
bool ObjectDataBase::setUDSServices(quint8 line, const QList<UDSService> &services, bool replaceAll)
{
    if (mWriteLocked)
        return false;
    bool written = true;
    {
        const QString table = lineTable("UDSSettings", line);
        Query q(this);
        if (replaceAll)
            written = q.run(QStringLiteral("DELETE FROM %1").arg(table), Q_FUNC_INFO);
        // The first failure ends the loop; rows written before it are not taken back here.
        for (const UDSService &service : services) {
            if (!written)
                break;
            // The text is the same for each service, so from the second one on, run finds the
            // statement already prepared in the cache.
            written = q.run(QStringLiteral("INSERT OR REPLACE INTO %1 (sid, active, sessions, userlevels) "
                                           "VALUES (?, ?, ?, ?)")
                                .arg(table),
                            {service.sid, service.active ? 1 : 0,
                             service.sessions.isNull() ? QStringLiteral("") : service.sessions,
                             service.userlevels.isNull() ? QStringLiteral("") : service.userlevels},
                            Q_FUNC_INFO);
        }
    }
    // Sent even after a failure, because the delete or some of the inserts may already have
    // changed the table.
    emit updateNotify(ChangeSet(ChangeSet::UDSSettingsChanged, line));
    return written;
}
