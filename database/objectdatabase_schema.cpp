// Tables of the project file: the global tables of a new project, the
// per-line tables, the rebuilds that add uniqueness constraints, and the
// column setter of Nodes used by the text form.

#include "objectdatabase.h"

#include <QDebug>
#include <QSqlError>
#include <QTime>

namespace {

// Columns of Nodes after the key, in the order of the table.
const char *const kNodeColumns[] = {
    "name", "edspath", "xddpath", "dcfpath", "tpdocnt", "rpdocnt", "ismaster",
    "issyncproducer", "issyncconsumer", "ishbconsumer", "isemergencyproducer",
    "isemergencyconsumer", "ismpdosupported", "iscanopengateway", "allpdosstatic",
    "excludegeneration", "generatedcf", "prefix", "outputpath", "iconpath",
    "isbootupmanager", "isconfigmanager", "excludepdolinking", "multilinedata", "lssslave"};

// Columns of SubObjects<N>, in the order of the table.
const char *const kSubObjectColumns[] = {
    "objectindex", "subindex", "name", "datatype", "accesstype", "defaultvalue",
    "currentvalue", "pdomapping", "lowlimit", "uplimit", "size", "defaultineds",
    "limitineds", "refuseread", "refusewrite", "allowedaccesstypes", "implementation",
    "varname", "description", "category", "writedefaulttoeds", "cyclicread",
    "dcfcomponent", "changedbyuser", "wizardsource", "denotation", "sharedlines",
    "managedbyqzt", "signalid", "nvstorage", "metadata"};

// The rebuild of UDSSettings<N> carries over just these columns. A column added to the CREATE
// statement but not here would be created empty, and its old values would go with the dropped
// table.
const char *const kUDSColumns[] = {"sid", "active", "sessions", "userlevels"};

// The array length is deduced from the argument, so a name added to one of the arrays above needs
// no count changed elsewhere.
template <size_t N>
QStringList columnList(const char *const (&columns)[N])
{
    QStringList list;
    for (const char *c : columns)
        list << QLatin1String(c);
    return list;
}

} // namespace

// The number follows the base directly, without separator or leading zero: "SubObjects" and 12
// give "SubObjects12". The column setters compare against this form, so a change here must be made
// there too.
QString ObjectDataBase::lineTable(const char *base, int line)
{
    return QLatin1String(base) + QString::number(line);
}

// The key nodeId is not in the list, so a column check against it also refuses changes to the key.
QStringList ObjectDataBase::nodeColumns()
{
    return columnList(kNodeColumns);
}

// The base is compared exactly, case included. IF NOT EXISTS leaves a table that is already there
// untouched, with its older columns and constraints; to get the current form, the old table must
// first be moved out of the way, as the rebuilds below do.
QString ObjectDataBase::createLineTableStatement(const char *base, int line)
{
    const QString table = lineTable(base, line);
    const QLatin1String b(base);
    // As an integer primary key, objectindex is the rowid itself and serves as the conflict target
    // of the generic upsert. The integer columns name and description hold ids from getStringId,
    // not the texts.
    if (b == QLatin1String("Objects"))
        return QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS %1 (objectindex integer primary key, name integer, "
                   "datatype integer not null, objecttype integer not null, description integer, "
                   "category integer, device_class integer, fwsupported integer, metadata blob)")
            .arg(table);
    // The generic upsert names (objectindex, subindex) as its conflict target, and SQLite rejects
    // that statement on a table without the UNIQUE constraint. The upsert also starts a new row
    // with 0 for datatype, accesstype and implementation, so another NOT NULL column without a
    // default would have to be added there as well. Limits and values are text, which keeps a form
    // such as "0x10" as written.
    if (b == QLatin1String("SubObjects"))
        return QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS %1 (objectindex integer not null, "
                   "subindex integer not null, name integer, datatype integer not null, "
                   "accesstype text not null, defaultvalue text, currentvalue text, "
                   "pdomapping integer, lowlimit text, uplimit text, size integer, "
                   "defaultineds integer, limitineds integer, refuseread integer, "
                   "refusewrite integer, allowedaccesstypes text, implementation integer not null, "
                   "varname text, description integer, category integer, "
                   "writedefaulttoeds integer, cyclicread integer, dcfcomponent integer, "
                   "changedbyuser integer, wizardsource integer, denotation integer, "
                   "sharedlines integer, managedbyqzt integer, signalid integer, "
                   "nvstorage integer, metadata blob, UNIQUE(objectindex, subindex))")
            .arg(table);
    if (b == QLatin1String("PGNs"))
        return QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS %1 (number integer not null, edp_dp_key integer, "
                   "priority integer, cycletime_ms integer, inhibittime_ms integer, "
                   "mappingcount integer, direction integer, name integer, desc integer, "
                   "issafe integer, srvt_ms integer, FD_TrailerFormat integer, "
                   "FD_AssuranceType integer, FD_AssuranceDataSize integer)")
            .arg(table);
    if (b == QLatin1String("SPNs"))
        return QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS %1 (pgnnumber integer not null, "
                   "spnnumber integer not null, datatype integer, implementation integer, "
                   "varname text, defaultvalue text, name integer, desc integer, pos integer, "
                   "bitsize integer, direction integer, slot_df integer)")
            .arg(table);
    if (b == QLatin1String("CANIDs"))
        return QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS %1 (id integer not null, cycletime_ms integer, "
                   "inhibittime_ms integer, mappingcount integer, direction integer, "
                   "name integer, desc integer)")
            .arg(table);
    if (b == QLatin1String("DataElements"))
        return QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS %1 (canid integer not null, number integer not null, "
                   "datatype integer, implementation integer, varname text, defaultvalue text, "
                   "name integer, desc integer, pos integer, bitsize integer, direction integer)")
            .arg(table);
    // UNIQUE(sid) is what lets the rebuild reduce repeated sids to one row: INSERT OR REPLACE
    // replaces nothing without a constraint to conflict with.
    if (b == QLatin1String("UDSSettings"))
        return QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS %1 (sid integer not null, active integer, "
                   "sessions text, userlevels text, UNIQUE(sid))")
            .arg(table);
    // An unknown base gives an empty text, which QSqlQuery refuses to execute, so the caller sees
    // a failed statement.
    return QString();
}

// For example, "SPNs" and 2 give an index SPNs2_key on SPNs2 (pgnnumber, direction, spnnumber).
QString ObjectDataBase::createLineIndexStatement(const char *base, int line)
{
    // The tables have no key constraint, and an older file may hold a key
    // twice: the indexes are not unique. Each leads with the columns every
    // look-up of its table names (a message or group by its number, its
    // signals by the message or group and direction), so that a look-up
    // reads the rows of its key instead of the whole table.
    const QLatin1String b(base);
    const char *columns = nullptr;
    if (b == QLatin1String("PGNs"))
        columns = "number, direction";
    else if (b == QLatin1String("SPNs"))
        columns = "pgnnumber, direction, spnnumber";
    else if (b == QLatin1String("CANIDs"))
        columns = "id, direction";
    else if (b == QLatin1String("DataElements"))
        columns = "canid, direction, number";
    // Objects, SubObjects and UDSSettings end here as well as unknown names: their key constraints
    // already give SQLite a way to find a row by key. Callers have to expect an empty text.
    if (!columns)
        return QString();
    const QString table = lineTable(base, line);
    // The index name is built from the table name because SQLite keeps index names unique across
    // the whole database, not per table.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1_key ON %1 (%2)").arg(table, QLatin1String(columns));
}

namespace {

// Global tables of a new project, in the order of their creation.
struct GlobalTable
{
    const char *name;
    // With nullptr the step is left out of this debug output.
    const char *debugText; // written when this step did not succeed
    const char *columns;
};

const GlobalTable kGlobalTables[] = {
    {"Strings", nullptr, "id integer primary key, string text"},
    {"Nodes", nullptr,
     "nodeId integer primary key, name text, edspath text, "
     "xddpath text, dcfpath text, tpdocnt integer, rpdocnt integer, ismaster integer, "
     "issyncproducer integer, issyncconsumer integer, ishbconsumer integer, "
     "isemergencyproducer integer, isemergencyconsumer integer, ismpdosupported integer, "
     "iscanopengateway integer, allpdosstatic integer, excludegeneration integer, "
     "generatedcf integer, prefix text, outputpath text, iconpath text, "
     "isbootupmanager integer, isconfigmanager integer, excludepdolinking integer, "
     "multilinedata integer, lssslave"},
    {"GeneralSettings", nullptr, "item text unique, value text"},
    {"DescriptionSettings", nullptr, "item text unique, value text"},
    {"EnergyBusSettings", nullptr, "item text unique, value text"},
    {"J1939Settings", nullptr, "item text unique, value text"},
    {"MiscSettings", nullptr, "item text unique, value text"},
    {"Connections", nullptr,
     "prodnode integer, prodindex integer, prodsub integer, "
     "connode integer, conindex integer, consub integer, priority integer"},
    {"LockedMappings", nullptr, "node integer, pdoindex integer"},
    {"LockedPDOs", nullptr, "node integer, pdoindex integer"},
    {"VirtualNodes", "Create VirtualNodes",
     "virtualnodeid integer primary key, line integer, dbnodeid integer, name text"},
    {"SignalGroups", "Create SignalGroups", "sigid integer primary key, name text"},
    {"Signals", "Create Signals",
     "sigid integer primary key, nodeid integer, name integer, "
     "datatype integer not null, accesstype text not null, defaultvalue text, "
     "signalgroup integer, ref integer, transmittype integer, transmittrigger integer, "
     "eventtimer integer, syncvalue integer, syncstartvalue integer, routing integer"},
    {"Groups", "Create Groups", "name text, nodeidlist text"},
};

} // namespace

// Unlike the statements of createGlobalTables, this one accepts a table that already exists, so it
// can be run on a file that may have it. An unknown name gives an empty text.
QString ObjectDataBase::globalTableStatement(const char *name)
{
    for (const GlobalTable &t : kGlobalTables) {
        if (qstrcmp(t.name, name) == 0)
            return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                .arg(QLatin1String(t.name), QLatin1String(t.columns));
    }
    return QString();
}

// Meant for a file without these tables: there is no IF NOT EXISTS, so an existing table counts as
// a failure. Tables made before a failure are not removed here.
bool ObjectDataBase::createGlobalTables()
{
    bool ok = true;
    for (const GlobalTable &t : kGlobalTables) {
        // After the first failure no further statement is run, but the loop goes on for the
        // messages. If Connections fails, LockedMappings and LockedPDOs are skipped silently, and
        // VirtualNodes, SignalGroups, Signals and Groups are each logged as false.
        if (ok) {
            Query q(this);
            ok = q.run(QStringLiteral("CREATE TABLE %1 (%2)")
                           .arg(QLatin1String(t.name), QLatin1String(t.columns)),
                       Q_FUNC_INFO);
        }
        if (!ok && t.debugText)
            qDebug() << t.debugText << false;
    }
    return ok;
}

// Runs on the caller's query, whose previous result is lost. The rebuild below calls this while
// holding its own StatementLock, so that lock has to allow nesting in one thread. True also covers
// a table that was already there.
bool ObjectDataBase::createSubObjectsTable(int line, QSqlQuery &query)
{
    StatementLock lock(this);
    if (query.exec(createLineTableStatement("SubObjects", line)))
        return true;
    qDebug() << Q_FUNC_INFO << query.lastError().text();
    return false;
}

bool ObjectDataBase::createUDSSettingsTable(int line, QSqlQuery &query)
{
    StatementLock lock(this);
    if (query.exec(createLineTableStatement("UDSSettings", line)))
        return true;
    qDebug() << Q_FUNC_INFO << query.lastError().text();
    return false;
}

// Copies the columns both tables share. If the old table has sid, active and a column unknown
// here, the first two are copied, and sessions and userlevels stay NULL. A NOT NULL column without
// default that the old table lacks makes the insert fail, since REPLACE has no value to put there.
// The target table must exist already.
bool ObjectDataBase::copyTableByColumns(const QString &from, const QString &to,
                                        const QStringList &columns, QSqlQuery &query)
{
    // Columns of the old table come from the file; only the names of the new
    // table's own columns are taken, each quoted.
    QStringList common;
    // table_info returns one row per column with the name in field 1. For a missing table it
    // returns no rows, so the function ends with false.
    if (query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(from))) {
        while (query.next()) {
            const QString name = query.value(1).toString();
            if (columns.contains(name))
                common << QLatin1Char('"') + name + QLatin1Char('"');
        }
    }
    if (common.isEmpty())
        return false;
    // The same list names the target columns and the selected ones, so values are matched by name
    // even where the two tables order their columns differently.
    const QString list = common.join(QLatin1Char(','));
    // Rows of an older table without the key constraint may repeat a key:
    // copied in their stored order, the last row of a key wins, as it does
    // for the writers of the table.
    return query.exec(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid")
                          .arg(to, list, from));
}

// SQLite cannot add a table constraint to an existing table, so the table is renamed, created
// anew, filled and its old form dropped.
bool ObjectDataBase::addUniqueColumnsToSubDatabase(int line, QSqlQuery &query)
{
    StatementLock lock(this);
    const QString table = lineTable("SubObjects", line);
    const QString old = table + QStringLiteral("_old");

    // The result is not checked: this fails whenever no such table exists, which is the usual
    // case. A table left under that name would block the rename.
    query.exec(QStringLiteral("DROP TABLE %1").arg(old));

    // The rename frees the name. With the old table still under it, the IF NOT EXISTS of the next
    // step would create nothing and the constraint would be missing.
    if (!query.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, old))) {
        qDebug() << Q_FUNC_INFO << QTime::currentTime().toString() << query.lastError().text();
        return false;
    }
    // The failure has already been logged by the called function.
    if (!createSubObjectsTable(line, query))
        return false;
    if (!copyTableByColumns(old, table, columnList(kSubObjectColumns), query)) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        return false;
    }
    // Comes last, so that a failed copy returns with the old rows still in the _old table.
    if (!query.exec(QStringLiteral("DROP TABLE %1").arg(old))) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        return false;
    }
    return true;
}

// Follows the same steps as the SubObjects rebuild, but a failed rename or creation does not
// return at once; the result of the copy decides.
bool ObjectDataBase::addUniqueColumnsToUDSSettings(int line, QSqlQuery &query)
{
    StatementLock lock(this);
    const QString table = lineTable("UDSSettings", line);
    const QString old = table + QStringLiteral("_old");

    query.exec(QStringLiteral("DROP TABLE %1").arg(old));

    // When the rename fails there is no _old table to read, so the copy finds no columns and the
    // function returns false.
    if (!query.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, old)))
        qDebug() << Q_FUNC_INFO << QTime::currentTime().toString() << query.lastError().text();
    createUDSSettingsTable(line, query);
    // The old rows are dropped only once they are in the new table.
    if (!copyTableByColumns(old, table, columnList(kUDSColumns), query)) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        return false;
    }
    if (!query.exec(QStringLiteral("DROP TABLE %1").arg(old))) {
        qDebug() << Q_FUNC_INFO << query.lastError().text();
        return false;
    }
    return true;
}

// True also means that there was nothing to do: a blank value, an unknown column or an id that is
// no number is skipped without an error. A column therefore cannot be cleared through this
// function. An id without a row in Nodes changes nothing, as the statement updates but does not
// insert.
bool ObjectDataBase::setNodeSqlValue(const QString &nodeId, const QString &column,
                                     const QString &value)
{
    // Trims the ends and turns inner runs of blanks, tabs and line breaks into one space: "  Pump
    // \t 1 " is stored as "Pump 1".
    const QString simplified = value.simplified();
    if (simplified.isEmpty())
        return true;
    // A column name cannot be bound as a parameter and goes into the statement text, so it must be
    // one of the fixed names.
    if (!nodeColumns().contains(column))
        return true;
    bool ok = false;
    // Decimal only: " 5 " gives 5, while "0x05" and "-1" are skipped.
    const uint line = nodeId.trimmed().toUInt(&ok);
    if (!ok)
        return true;
    Query q(this);
    // The value is bound as text; SQLite turns it into a number in the columns declared integer,
    // so "4" for tpdocnt is stored as 4.
    return q.run(QStringLiteral("UPDATE Nodes SET \"%1\" = ? WHERE nodeId = ?").arg(column),
                 {simplified, line}, Q_FUNC_INFO);
}
