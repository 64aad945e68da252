// UDS access tables of one line: the sessions in which each active service
// (and each sub-function of ECU Reset and Routine Control) is accepted, and
// the security levels that give access to it.

#include "commongeneratorhelperbase.h"
#include "ctext.h"

#include "objectdatabase.h"

namespace {

// Both ends are included, so a table scan visits 239 service numbers in ascending order, and the
// rows of a table come out in that order.
const int firstSid = 0x10;
const int lastSid = 0xFE;
const int ecuReset = 0x11;
const int routineControl = 0x31;

// These services get one row for each of their three sub-functions, the others a single row. The
// size functions rely on this: getUDSSessionTableSize adds 2 for each of them and
// getUDSSecurityTableSize counts 3, so a change here or in subFunctionDefines has to be carried
// into both.
bool hasSubFunctionRows(int sid)
{
    return sid == ecuReset || sid == routineControl;
}

QStringList subFunctionDefines(int sid)
{
    if (sid == ecuReset)
        return {QStringLiteral("UDS_SUB_RESET_HR"), QStringLiteral("UDS_SUB_RESET_KOFFONR"),
                QStringLiteral("UDS_SUB_RESET_SR")};
    // Reached for every number but ECU Reset, so a caller has to ask hasSubFunctionRows first.
    return {QStringLiteral("UDS_ROUTINE_CTRL_START"), QStringLiteral("UDS_ROUTINE_CTRL_STOP"),
            QStringLiteral("UDS_ROUTINE_CTRL_REQ_RESULT")};
}

QString hexByte(unsigned int value)
{
    // Only the low 8 bits are written, with two digits: 5 becomes 0x05.
    return QStringLiteral("0x%1").arg(value & 0xFF, 2, 16, QLatin1Char('0'));
}

// The list line of a row: the items and their count.
QString listLine(const QStringList &items)
{
    // The arg call applies to the closing literal alone, so a "%1" inside an item stays as it is.
    // Two items A and B give "{A, B}, 2u},".
    return QLatin1String("\t\t\t{") + items.join(QLatin1String(", "))
        + QStringLiteral("}, %1u},\n").arg(items.size());
}

// Drops the ",\n" of the last row and closes the table.
QString endTable(QString text)
{
    // Every row ends with a comma and a line break because a row does not know whether another
    // follows; only the last one has to lose them.
    if (text.endsWith(QLatin1String(",\n")))
        text.chop(2);
    return text + QLatin1String("\n\t};\n\n");
}

} // namespace

QString CommonGeneratorHelperBase::serviceName(int sid) const
{
    // Comment text: it must not be able to end the comment.
    return CText::commentSafe(mSIDNames.value(UDS::SID(sid)));
}

QString CommonGeneratorHelperBase::serviceRows(int sid, const QString &list) const
{
    QString text = QLatin1String("\t\t/* ") + serviceName(sid) + QLatin1String(" */\n");
    if (hasSubFunctionRows(sid)) {
        const QString sidText = hexByte(unsigned(sid));
        // The same list is repeated under each sub-function, so the sub-functions of a service
        // cannot differ in sessions or levels.
        for (const QString &define : subFunctionDefines(sid))
            text += QLatin1String("\t\t{ ") + sidText + QLatin1String(", ") + define
                + QLatin1String(",\n") + list;
    } else {
        text += QLatin1String("\t\t{ ") + hexByte(unsigned(sid)) + QLatin1String(", 0u,\n") + list;
    }
    return text;
}

QString CommonGeneratorHelperBase::convertSessionToStackDefine(unsigned char session) const
{
    switch (session) {
    case 1:
        return QStringLiteral("UDS_SUB_SESSION_DS");
    case 2:
        return QStringLiteral("UDS_SUB_SESSION_PRGS");
    case 3:
        return QStringLiteral("UDS_SUB_SESSION_EXTDS");
    case 4:
        return QStringLiteral("UDS_SUB_SESSION_SSDS");
    case 0x40:
        return QStringLiteral("UDS_SUB_SESSION_MANU_40");
    default:
        break;
    }
    // Sessions above 0x40 are written as an offset from that define: 0x43 becomes
    // "UDS_SUB_SESSION_MANU_40 + 0x03".
    if (session > 0x40)
        return QLatin1String("UDS_SUB_SESSION_MANU_40 + ") + hexByte(session - 0x40u);
    // Left for 0 and for 5 to 0x3F, which have no define here; 5 is written as 0x05.
    return hexByte(session);
}

QString CommonGeneratorHelperBase::getUDSSessionTableName(unsigned char line) const
{
    return QStringLiteral("sessionTbl_%1").arg(line);
}

QString CommonGeneratorHelperBase::getUDSSessionTableSize(unsigned char line) const
{
    if (!mDataBase)
        return QStringLiteral("0");
    // Starts from one row per active service; ECU Reset and Routine Control have three rows each
    // and so add two more. Five active services including both give 9. The sum has to agree with
    // the rows that getUDSSessionTable writes.
    quint8 rows = mDataBase->getUDSServiceActiveCnt(line);
    if (mDataBase->isUDSServiceActive(line, UDS::SID(ecuReset)))
        rows += 2;
    if (mDataBase->isUDSServiceActive(line, UDS::SID(routineControl)))
        rows += 2;
    return QStringLiteral("%1").arg(rows);
}

QString CommonGeneratorHelperBase::getUDSSessionTable(unsigned char line) const
{
    if (!mDataBase)
        return QString();

    QString rows;
    for (int sid = firstSid; sid <= lastSid; ++sid) {
        if (!mDataBase->isUDSServiceActive(line, UDS::SID(sid)))
            continue;
        // A service without configured sessions is still active and counted, so it needs a row;
        // "1" makes it accepted in UDS_SUB_SESSION_DS.
        QString sessions = mDataBase->getUDSServiceSessions(line, UDS::SID(sid));
        if (sessions.isEmpty())
            sessions = QStringLiteral("1");
        QStringList defines;
        // Empty parts are kept and read as 0 by cNumber, so "1,,3" gives three entries with 0x00
        // in the middle, and the written count is 3.
        const QStringList items = sessions.split(QLatin1Char(','), Qt::KeepEmptyParts);
        for (const QString &item : items)
            defines << convertSessionToStackDefine(static_cast<unsigned char>(cNumber(item)));
        rows += serviceRows(sid, listLine(defines));
    }
    // A line without active services has no table.
    if (rows.isEmpty())
        return QString();
    return endTable(QLatin1String("\tstatic UDS_REQ_SESSION_TYPE_TABLE_T\t")
                    + getUDSSessionTableName(line) + QLatin1String("[] = {\n") + rows);
}

QString CommonGeneratorHelperBase::getUDSSecurityTableSize(unsigned char line) const
{
    if (!mDataBase)
        return QStringLiteral("0");
    // Unlike the session table, this one leaves out services without levels. The conditions have
    // to stay the same as in getUDSSecurityTable, or size and rows disagree. Eight bits are
    // enough: 239 services plus two extra rows for each of two services make 243.
    quint8 rows = 0;
    for (int sid = firstSid; sid <= lastSid; ++sid) {
        if (mDataBase->isUDSServiceActive(line, UDS::SID(sid))
            && !mDataBase->getUDSServiceUserLevels(line, UDS::SID(sid)).isEmpty())
            rows += hasSubFunctionRows(sid) ? 3 : 1;
    }
    return QStringLiteral("%1").arg(rows);
}

QString CommonGeneratorHelperBase::getUDSSecurityTableName(unsigned char line) const
{
    // The size text "0" also serves as the sign that no table exists. getUDSSecurityTable makes
    // the same test, so NULL is named exactly when no definition is written.
    if (getUDSSecurityTableSize(line) == QLatin1String("0"))
        return QStringLiteral("NULL");
    return QStringLiteral("securityLvlTbl_%1").arg(line);
}

QString CommonGeneratorHelperBase::getUDSSecurityTable(unsigned char line) const
{
    if (!mDataBase || getUDSSecurityTableSize(line) == QLatin1String("0"))
        return QString();

    QString text = QLatin1String("\tstatic UDS_SECURITY_LEVEL_TABLE_T\t")
        + getUDSSecurityTableName(line) + QLatin1String("[] = {\n");
    for (int sid = firstSid; sid <= lastSid; ++sid) {
        if (!mDataBase->isUDSServiceActive(line, UDS::SID(sid)))
            continue;
        const QString levels = mDataBase->getUDSServiceUserLevels(line, UDS::SID(sid));
        if (levels.isEmpty())
            continue;
        // The levels go into the text as the user entered them.
        text += serviceRows(sid, listLine(levels.split(QLatin1Char(','), Qt::KeepEmptyParts)));
    }
    return endTable(text);
}
