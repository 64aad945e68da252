// Project and line creation: a new project database, adding, listing,
// reading and deleting lines with their per-line tables.

#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>

namespace {
// Default UDS services of a new line.
const UDS::SID kDefaultUDSServices[] = {
    UDS::DiagnosticSessionControl, UDS::ECUReset, UDS::TesterPresent,
    UDS::ReadDataByIdentifier, UDS::WriteDataByIdentifier};

// addNode still gives these two numbers a Nodes row and their tables; only the settings and
// description steps are skipped.
bool isScratchLine(quint8 line)
{
    return line == 254 || line == 255;
}
} // namespace

// getNodeData reads the same 25 columns back by position, so a new field must be added at the same
// place here, in nodeColumns() and there. Flags are stored as 0 or 1.
QVariantList ObjectDataBase::nodeValues(const NODE_DATA_T &node)
{
    // In the column order of Nodes (nodeColumns()).
    return {node.name, node.edspath, node.xddpath, node.dcfpath, node.tpdocnt, node.rpdocnt,
            int(node.ismaster), int(node.issyncproducer), int(node.issyncconsumer),
            int(node.ishbconsumer), int(node.isemergencyproducer), int(node.isemergencyconsumer),
            int(node.ismpdosupported), int(node.iscanopengateway), int(node.allpdosstatic),
            int(node.excludegeneration), int(node.generatedcf), node.prefix, node.outputpath,
            node.iconpath, int(node.isbootupmanager), int(node.isconfigmanager),
            int(node.excludepdolinking), node.multilinedata, int(node.lssslave)};
}

bool ObjectDataBase::createNewDataBase()
{
    const QString path = createTempFile();

    // Cached statements belong to the old connection, and Qt wants them gone before that
    // connection is closed.
    clearStatementCache();
    closeWorkingConnection();
    mDatabase.setDatabaseName(path);
    const bool opened = mDatabase.open();
    if (!opened) {
        qDebug() << "error sqlDbFile.open()";
        qDebug() << mDatabase.lastError().text();
    }

    {
        Query q(this);
        // SQLite applies a page size directly only while the file is still empty, so this precedes
        // createGlobalTables().
        q->exec(QStringLiteral("PRAGMA page_size = 4096"));
        // A positive value counts pages: 16384 pages of 4096 bytes allow up to 64 MiB of cache.
        q->exec(QStringLiteral("PRAGMA cache_size = 16384"));
        q->exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
        // Without a journal SQLite cannot roll back, so code working on this connection must not
        // count on ROLLBACK to undo a half-done batch.
        q->exec(QStringLiteral("PRAGMA journal_mode = OFF"));
        q->exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        // Writes do not wait for the disk, which is fast but leaves the file exposed to a power
        // failure.
        q->exec(QStringLiteral("PRAGMA synchronous  = OFF"));
    }

    createGlobalTables();
    clearProjectCaches();

    addNode(0, NODE_DATA_T());

    emit updateNotify(ChangeSet(ChangeSet::ProjectChanged));

    setMiscSettingsValue(QStringLiteral("CreateToolVersion"), QCoreApplication::applicationVersion());
    setMiscSettingsValue(QStringLiteral("CreateToolName"), QCoreApplication::applicationName());
    setMiscSettingsValue(QStringLiteral("DatabaseVersion"), QStringLiteral("104"));

    takeCleanState();
    return opened;
}

// Works as insert or update: an existing line gets its Nodes row overwritten, an unknown one gets
// a new row. The per-line table steps run in both cases.
bool ObjectDataBase::addNode(quint8 line, ObjectDataBase::NODE_DATA_T node)
{
    if (mWriteLocked)
        return false;

    // Set only in the insert branch, so it stays false if the lookup itself fails.
    bool isNew = false;
    {
        Query lookup(this);
        if (lookup.run(QStringLiteral("SELECT nodeId FROM Nodes WHERE nodeId = ?"), {line},
                       Q_FUNC_INFO)) {
            const QStringList columns = nodeColumns();
            QVariantList values = nodeValues(node);
            Query write(this);
            if (lookup->next()) {
                QStringList assignments;
                for (const QString &c : columns)
                    assignments << c + QStringLiteral(" = ?");
                // nodeId is the last placeholder of the UPDATE, behind all the assignments, so the
                // line number goes to the end.
                values << line;
                if (!write.run(QStringLiteral("UPDATE Nodes SET %1 WHERE nodeId = ?")
                                   .arg(assignments.join(QStringLiteral(", "))),
                               values, Q_FUNC_INFO))
                    qDebug() << Q_FUNC_INFO << false << write->lastQuery();
            } else {
                isNew = true;
                // In the INSERT nodeId comes first. The marks are counted after this step, giving
                // 26 for 25 columns plus the line number.
                values.prepend(line);
                QStringList marks;
                for (int i = 0; i < values.size(); ++i)
                    marks << QStringLiteral("?");
                if (!write.run(QStringLiteral("INSERT INTO Nodes (nodeId, %1) VALUES (%2)")
                                   .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                               values, Q_FUNC_INFO))
                    qDebug() << Q_FUNC_INFO << write->lastError().text();
            }
        }
    }

    {
        Query q(this);
        q.run(createLineTableStatement("Objects", line), Q_FUNC_INFO);
        createSubObjectsTable(line, q.query());
        for (const char *base : {"PGNs", "SPNs", "CANIDs", "DataElements"}) {
            // The index is attempted only if the table statement succeeded; a failure of either is
            // logged and the loop goes on with the next table.
            if (!q->exec(createLineTableStatement(base, line)))
                qDebug() << QStringLiteral("create table %1%2").arg(QLatin1String(base)).arg(line)
                         << q->lastError().text();
            else if (!q->exec(createLineIndexStatement(base, line)))
                qDebug() << QStringLiteral("create index of %1%2").arg(QLatin1String(base)).arg(line)
                         << q->lastError().text();
        }
    }

    // The scratch lines (clipboard, import staging) are not lines of the
    // device: they get no element in the per-line lists and no description.
    if (!isScratchLine(line)) {
        const QStringList items = getGeneralLineDependentSettings();
        // Storing back the value just read gives each per-line list its element for this line
        // without changing what was set before.
        for (const QString &item : items)
            setGeneralSettingsValueLine(item, getGeneralSettingsValueLine(item, line), line);
        addDefaultDescriptionSettings(line);
    }

    bool udsTable = false;
    {
        Query q(this);
        udsTable = createUDSSettingsTable(line, q.query());
    }

    // Only a newly inserted line gets the defaults; adding an existing line again leaves its UDS
    // choices alone. The settings table has to exist by now, hence the block above.
    if (isNew) {
        for (UDS::SID sid : kDefaultUDSServices)
            setUDSServiceActive(line, sid, true);
        for (UDS::SID sid : kDefaultUDSServices)
            setUDSServiceSessions(line, sid, QStringLiteral("1"));
    }

    emit updateNotify(ChangeSet(ChangeSet::NodeChanged, line));
    // The result reflects the UDS settings table alone; failures of the Nodes row and of the
    // tables in the loop go to the debug output.
    return udsTable;
}

// A failed query also gives false, so false does not prove that the line is absent.
bool ObjectDataBase::existNode(quint8 line) const
{
    Query q(this);
    return q.run(QStringLiteral("SELECT nodeId FROM Nodes WHERE nodeId = ?"), {line}, Q_FUNC_INFO)
        && q->next();
}

// Ascending line numbers, with 254 and 255 included if they have a row; callers such as
// getNetworkMaster filter those out themselves. A failed query gives an empty list.
QList<quint8> ObjectDataBase::getNodes() const
{
    QList<quint8> nodes;
    Query q(this);
    if (!q.run(QStringLiteral("SELECT nodeId FROM Nodes ORDER BY nodeId"), Q_FUNC_INFO))
        return nodes;
    while (q->next())
        nodes.append(static_cast<quint8>(q->value(0).toUInt()));
    return nodes;
}

// On false, data is left as the caller passed it.
bool ObjectDataBase::getNodeData(quint8 line, ObjectDataBase::NODE_DATA_T &data) const
{
    Query q(this);
    if (!q.run(QStringLiteral("SELECT %1 FROM Nodes WHERE nodeId = ?")
                   .arg(nodeColumns().join(QLatin1Char(','))),
               {line}, Q_FUNC_INFO)
        || !q->next())
        return false;

    // The lambdas share this counter and each call moves it one column on, so the order of the
    // assignments below is the column order: name is 0, tpdocnt 4, ismaster 6, lssslave 24.
    // Swapping two lines swaps their values.
    int i = 0;
    auto text = [&]() { return q->value(i++).toString(); };
    auto u16 = [&]() { return static_cast<quint16>(q->value(i++).toUInt()); };
    // NULL reads as 0 and therefore as false.
    auto flag = [&]() { return q->value(i++).toLongLong() != 0; };

    data.name = text();
    data.edspath = text();
    data.xddpath = text();
    data.dcfpath = text();
    data.tpdocnt = u16();
    data.rpdocnt = u16();
    data.ismaster = flag();
    data.issyncproducer = flag();
    data.issyncconsumer = flag();
    data.ishbconsumer = flag();
    data.isemergencyproducer = flag();
    data.isemergencyconsumer = flag();
    data.ismpdosupported = flag();
    data.iscanopengateway = flag();
    data.allpdosstatic = flag();
    data.excludegeneration = flag();
    data.generatedcf = flag();
    data.prefix = text();
    data.outputpath = text();
    data.iconpath = text();
    data.isbootupmanager = flag();
    data.isconfigmanager = flag();
    data.excludepdolinking = flag();
    // Read without u16(), which would cut the value to 16 bits and turn 70000 into 4464.
    data.multilinedata = q->value(i++).toUInt();
    data.lssslave = flag();
    return true;
}

// moveNode calls this once objects, connections and settings have been copied to the new number,
// because nothing of the old line can be read from its tables afterwards.
bool ObjectDataBase::delNode(quint8 line)
{
    if (mWriteLocked)
        return false;

    bool ok = false;
    {
        Query q(this);
        // A new kind of per-line table created in addNode needs its name here too. A DROP that
        // fails does not stop the others, and the return value depends only on the DELETE below.
        for (const char *base : {"Objects", "SubObjects", "PGNs", "SPNs", "CANIDs",
                                 "DataElements", "UDSSettings"})
            q->exec(QStringLiteral("DROP TABLE %1").arg(lineTable(base, line)));
        ok = q.run(QStringLiteral("DELETE FROM Nodes WHERE nodeId = ?"), {line}, Q_FUNC_INFO);
    }

    removeNodeInDescriptionSettings(line);
    removeNodeInGeneralSettings(line);
    removeConnnection(line);
    // A line added again under the same number must not answer from the
    // cached rows of the deleted one.
    forgetCachedLine(line);

    // Sent after the cached rows are dropped, so receivers that query the line are not answered
    // from them.
    emit updateNotify(ChangeSet(ChangeSet::NodeDeleted, line));
    return ok;
}
