// Upgrade of project files of older schema versions: the tables and columns
// they lack, the rebuilds that add key constraints, the line types and UDS
// services they did not record, and the edition check of an opened project.

#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>

namespace {

// Columns added at open. A column that exists already makes its statement
// fail, which is ignored.
struct AddedColumn
{
    const char *name;
    const char *type;
};

const AddedColumn kSpnColumns[] = {
    {"pos", "integer"}, {"bitsize", "integer"}, {"direction", "integer"}, {"slot_df", "integer"}};

const AddedColumn kSubObjects0Columns[] = {
    {"cyclicread", "integer"}, {"dcfcomponent", "integer"}, {"changedbyuser", "integer"},
    {"wizardsource", "integer"}, {"sharedlines", "integer"}, {"managedbyqzt", "integer"},
    {"signalid", "integer"}, {"nvstorage", "integer"}, {"metadata", "blob"}};

const AddedColumn kNodeColumns[] = {
    {"dcfpath", "text"}, {"tpdocnt", "integer"}, {"rpdocnt", "integer"},
    {"ismaster", "integer"}, {"issyncproducer", "integer"}, {"issyncconsumer", "integer"},
    {"ishbconsumer", "integer"}, {"isemergencyproducer", "integer"},
    {"isemergencyconsumer", "integer"}, {"ismpdosupported", "integer"},
    {"iscanopengateway", "integer"}, {"allpdosstatic", "integer"},
    {"excludegeneration", "integer"}, {"generatedcf", "integer"}, {"prefix", "text"},
    {"outputpath", "text"}, {"iconpath", "text"}, {"isbootupmanager", "integer"},
    {"isconfigmanager", "integer"}, {"excludepdolinking", "integer"},
    {"multilinedata", "integer"}, {"lssslave", "integer"}};

const AddedColumn kSignalColumns[] = {
    {"transmittype", "integer"}, {"transmittrigger", "integer"}, {"eventtimer", "integer"},
    {"syncvalue", "integer"}, {"syncstartvalue", "integer"}, {"routing", "integer"}};

const AddedColumn kObjectColumns[] = {
    {"fwsupported", "integer"}, {"device_class", "integer"}, {"metadata", "blob"}};

const AddedColumn kSubObjectColumns[] = {
    {"writedefaulttoeds", "integer"}, {"cyclicread", "integer"}, {"dcfcomponent", "integer"},
    {"changedbyuser", "integer"}, {"wizardsource", "integer"}, {"denotation", "integer"},
    {"sharedlines", "integer"}, {"nvstorage", "integer"}, {"metadata", "blob"},
    {"managedbyqzt", "integer"}, {"signalid", "integer"}};

const AddedColumn kPgnColumns[] = {
    {"issafe", "integer"}, {"srvt_ms", "integer"}, {"FD_TrailerFormat", "integer"},
    {"FD_AssuranceType", "integer"}, {"FD_AssuranceDataSize", "integer"}};

template <size_t N>
void addColumns(QSqlQuery &query, const QString &table, const AddedColumn (&columns)[N])
{
    for (const AddedColumn &c : columns)
        query.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                       .arg(table, QLatin1String(c.name), QLatin1String(c.type)));
}

// Services an upgraded line gets when it has none, with their sessions.
const UDS::SID kAllSessionServices[] = {
    UDS::DiagnosticSessionControl, UDS::ECUReset, UDS::TesterPresent,
    UDS::ReadDataByIdentifier, UDS::WriteDataByIdentifier, UDS::ReadMemoryByAddress,
    UDS::WriteMemoryByAddress, UDS::ClearDiagnosticInformation, UDS::ReadDTCInformation,
    UDS::RoutineControl};
const UDS::SID kNonDefaultSessionServices[] = {
    UDS::SecurityAccess, UDS::CommunicationControl, UDS::IOControlByIdentifier,
    UDS::RequestDownload, UDS::RequestUpload, UDS::TransferData, UDS::RequestTransferExit};

} // namespace

int ObjectDataBase::storedDatabaseVersion() const
{
    bool ok = false;
    const int version = getMiscSettingsValue(QStringLiteral("DatabaseVersion")).trimmed().toInt(&ok);
    return ok ? version : 0;
}

bool ObjectDataBase::existTable(const QString &name) const
{
    Query q(this);
    return q.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                 {name}, Q_FUNC_INFO)
        && q->next();
}

bool ObjectDataBase::rebuildInTransaction(bool (ObjectDataBase::*rebuild)(int, QSqlQuery &),
                                          int line, QSqlQuery &query)
{
    StatementLock lock(this);
    // The working copy runs without a journal, and SQLite cannot roll back
    // without one: the rebuild keeps its journal in memory.
    query.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
    bool ok = query.exec(QStringLiteral("BEGIN"));
    if (!ok) {
        qDebug() << Q_FUNC_INFO << "BEGIN" << query.lastError().text();
    } else {
        ok = (this->*rebuild)(line, query);
        if (ok && !query.exec(QStringLiteral("COMMIT"))) {
            qDebug() << Q_FUNC_INFO << "COMMIT" << query.lastError().text();
            ok = false;
        }
        if (!ok && !query.exec(QStringLiteral("ROLLBACK")))
            qDebug() << Q_FUNC_INFO << "ROLLBACK" << query.lastError().text();
    }
    query.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
    return ok;
}

void ObjectDataBase::upgradeTables(const QList<quint8> &lines)
{
    Query q(this);
    QSqlQuery &query = q.query();

    // Global tables an older file may lack. The first three form a chain.
    bool ok = query.exec(globalTableStatement("GeneralSettings"));
    if (!ok)
        qDebug() << "in open" << query.lastError().text();
    ok = ok && query.exec(globalTableStatement("DescriptionSettings"));
    ok = ok && query.exec(globalTableStatement("VirtualNodes"));
    if (!ok)
        qDebug() << "Create VirtualNodes" << false;
    if (!query.exec(globalTableStatement("SignalGroups")))
        qDebug() << "Create SignalGroups" << false;
    if (!query.exec(globalTableStatement("Signals")))
        qDebug() << "Create Signals" << false;
    // A Groups table made here carries a key column before the two of a new project.
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Groups "
                                   "(groupid integer primary key, name text, nodeidlist text)")))
        qDebug() << "Create Groups" << false;
    query.exec(globalTableStatement("EnergyBusSettings"));
    query.exec(globalTableStatement("J1939Settings"));
    const bool miscOk = query.exec(globalTableStatement("MiscSettings"));
    if (!miscOk)
        qDebug() << "in open" << query.lastError().text();

    // Columns of the global tables. The SPN columns go to every line's table.
    query.exec(QStringLiteral("ALTER TABLE SubObjects0 ADD COLUMN writedefaulttoeds integer"));
    for (quint8 line : lines)
        addColumns(query, lineTable("SPNs", line), kSpnColumns);
    addColumns(query, QStringLiteral("SubObjects0"), kSubObjects0Columns);
    addColumns(query, QStringLiteral("Nodes"), kNodeColumns);
    addColumns(query, QStringLiteral("Signals"), kSignalColumns);

    for (quint8 line : lines) {
        addColumns(query, lineTable("Objects", line), kObjectColumns);
        addColumns(query, lineTable("SubObjects", line), kSubObjectColumns);
        if (storedDatabaseVersion() < 101
            && !rebuildInTransaction(&ObjectDataBase::addUniqueColumnsToSubDatabase, line, query))
            qDebug() << Q_FUNC_INFO << "SubObjects" << line << "kept without its key constraint";
        if (storedDatabaseVersion() < 103
            && !rebuildInTransaction(&ObjectDataBase::addUniqueColumnsToUDSSettings, line, query))
            qDebug() << Q_FUNC_INFO << "UDSSettings" << line << "kept without its key constraint";
        addColumns(query, lineTable("PGNs", line), kPgnColumns);
    }

    query.exec(QStringLiteral("ALTER TABLE Connections ADD COLUMN priority integer"));
    ok = miscOk;
    for (const char *table : {"Connections", "LockedMappings", "LockedPDOs"}) {
        ok = ok && query.exec(globalTableStatement(table));
        if (!ok) {
            qDebug() << "in open" << query.lastError().text();
            break;
        }
    }
    // The J1939 and raw CAN tables of every line that lacks them, and the
    // look-up indexes of those tables that a file of an older version lacks.
    for (quint8 line : lines) {
        for (const char *base : {"PGNs", "SPNs", "CANIDs", "DataElements"}) {
            if (!query.exec(createLineTableStatement(base, line)))
                qDebug() << QStringLiteral("create table %1%2").arg(QLatin1String(base)).arg(line)
                         << query.lastError().text();
            else if (!query.exec(createLineIndexStatement(base, line)))
                qDebug() << QStringLiteral("create index of %1%2").arg(QLatin1String(base)).arg(line)
                         << query.lastError().text();
        }
    }
}

bool ObjectDataBase::projectFitsEdition()
{
    const QString edition = QCoreApplication::applicationName();
    // The CAN edition opens every project.
    if (edition == QLatin1String("CAN Corvane"))
        return true;

    bool hasCANopenLine = false;
    bool hasJ1939Line = false;
    for (quint8 line : getNodes()) {
        const uint type =
            getGeneralSettingsValue(QStringLiteral("line%1type").arg(line)).trimmed().toUInt();
        hasCANopenLine = hasCANopenLine || type == 1 || type == 5;
        hasJ1939Line = hasJ1939Line || type == 2 || type == 5;
    }

    // Which combinations of the saving edition (SaveToolType) and the
    // protocols of the lines the CANopen and J1939 editions refuse is not
    // settled; until it is, both open every project (also CANopen-only
    // projects in the J1939 edition).
    qDebug() << Q_FUNC_INFO << edition << getMiscSettingsValue(QStringLiteral("SaveToolType"))
             << "CANopen line" << hasCANopenLine << "J1939 line" << hasJ1939Line;
    return true;
}

QString ObjectDataBase::guessLineType(quint8 line)
{
    const QString creator = getMiscSettingsValue(QStringLiteral("CreateToolName"));
    if (creator == QLatin1String("CANopen Corvane"))
        return QStringLiteral("1");
    if (creator == QLatin1String("J1939 Corvane"))
        return QStringLiteral("2");
    const int objects = getIndices(line, 0x1000, 0xFFFF).size();
    const int groups = getPGNs(line, 0, false).size();
    return objects <= groups ? QStringLiteral("2") : QStringLiteral("1");
}

void ObjectDataBase::addUpgradeDefaultUDSServices(quint8 line)
{
    for (UDS::SID sid : kAllSessionServices)
        setUDSServiceActive(line, sid, true);
    for (UDS::SID sid : kNonDefaultSessionServices)
        setUDSServiceActive(line, sid, true);
    for (UDS::SID sid : kAllSessionServices)
        setUDSServiceSessions(line, sid, QStringLiteral("1,2,3,4"));
    for (UDS::SID sid : kNonDefaultSessionServices)
        setUDSServiceSessions(line, sid, QStringLiteral("2,3,4"));
}

void ObjectDataBase::clearProjectCaches()
{
    clearStringCaches();
    clearAllCachedSubs();
    clearAllCachedIndices();
    clearCachedSubNames();
    clearAllCachedSpnData();
    QMutexLocker lock(&mSpnCacheMutex);
    mSpnDataTypeCache.clear();
    mSpnDataTypeCacheLine = -1;
}
