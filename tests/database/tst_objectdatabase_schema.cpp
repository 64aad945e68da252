// The project file schema: every table of a new project with its columns in
// creation order, the uniqueness constraints and their rebuilds, and the
// Nodes column setter.

#include "objectdatabase.h"

#include <QSqlError>
#include <QtTest>

namespace {

// The columns of a table as "name type notnull pk", one per column.
QStringList tableInfo(ObjectDataBase &db, const QString &table)
{
    db.executeSql(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    QStringList columns;
    for (const QString &row : qAsConst(db.mSqlResult)) {
        // A row comes as cid|name|type|notnull|default|pk| with a bar after the last field too, so
        // the fields used are 1, 2, 3 and 5; the default at 4 is left out. A column declared
        // without a type keeps an empty field, which shows as two blanks in a row.
        const QStringList f = row.split(QLatin1Char('|'));
        // The engine reports declared types in upper case.
        columns << QStringLiteral("%1 %2 %3 %4").arg(f.at(1), f.at(2).toLower(), f.at(3), f.at(5)).trimmed();
    }
    return columns;
}

// The only connection alive in the test, for calls that take a query.
QSqlQuery queryOf()
{
    // Call this after createNewDataBase(): first() needs a non-empty list, and with a second
    // database alive the first name could belong to the other one. The false keeps database() from
    // opening a closed connection by itself.
    return QSqlQuery(QSqlDatabase::database(QSqlDatabase::connectionNames().first(), false));
}

// Shared by the five settings tables. The pk flag of item is 0 although its values must be unique:
// table_info does not show UNIQUE constraints, so uniqueConstraints() tests them by inserting
// twice.
QStringList settingsColumns()
{
    return {QStringLiteral("item text 0 0"), QStringLiteral("value text 0 0")};
}

} // namespace

// Each test function makes its own ObjectDataBase, so the tests may drop and rebuild tables
// without affecting one another. The _data slots fill the rows for the slot of the same name,
// which Qt Test then runs once per row.
class tst_ObjectDataBaseSchema : public QObject
{
    Q_OBJECT

private slots:
    void tablesInCreationOrder();
    void tableColumns_data();
    void tableColumns();
    void uniqueConstraints();
    void createSubObjectsTableAgain();
    void rebuildSubObjects();
    void rebuildUDSSettings();
    void setNodeSqlValue_data();
    void setNodeSqlValue();
};

void tst_ObjectDataBaseSchema::tablesInCreationOrder()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // The rowid in sqlite_master grows with each new entry, so it gives the order of creation in a
    // database where nothing was dropped yet. The type filter leaves out the indexes that SQLite
    // adds for UNIQUE constraints.
    QVERIFY(db.executeSql(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid")));
    QStringList tables;
    for (const QString &row : qAsConst(db.mSqlResult))
        tables << row.chopped(1);
    QCOMPARE(tables, QStringList({"Strings", "Nodes", "GeneralSettings", "DescriptionSettings",
                                  "EnergyBusSettings", "J1939Settings", "MiscSettings",
                                  "Connections", "LockedMappings", "LockedPDOs", "VirtualNodes",
                                  "SignalGroups", "Signals", "Groups", "Objects0", "SubObjects0",
                                  "PGNs0", "SPNs0", "CANIDs0", "DataElements0", "UDSSettings0"}));
}

void tst_ObjectDataBaseSchema::tableColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");

    // An INTEGER PRIMARY KEY is an alias of the rowid and holds no null, yet table_info shows
    // notnull 0 for it unless NOT NULL is declared as well. Hence "0 1" and not "1 1".
    QTest::newRow("Strings") << "Strings" << QStringList{"id integer 0 1", "string text 0 0"};
    // lssslave has no declared type; its two blanks stand for the empty type, and closing them up
    // would make this row fail.
    QTest::newRow("Nodes") << "Nodes" << QStringList{
        "nodeId integer 0 1", "name text 0 0", "edspath text 0 0", "xddpath text 0 0",
        "dcfpath text 0 0", "tpdocnt integer 0 0", "rpdocnt integer 0 0", "ismaster integer 0 0",
        "issyncproducer integer 0 0", "issyncconsumer integer 0 0", "ishbconsumer integer 0 0",
        "isemergencyproducer integer 0 0", "isemergencyconsumer integer 0 0",
        "ismpdosupported integer 0 0", "iscanopengateway integer 0 0", "allpdosstatic integer 0 0",
        "excludegeneration integer 0 0", "generatedcf integer 0 0", "prefix text 0 0",
        "outputpath text 0 0", "iconpath text 0 0", "isbootupmanager integer 0 0",
        "isconfigmanager integer 0 0", "excludepdolinking integer 0 0",
        "multilinedata integer 0 0", "lssslave  0 0"};
    for (const char *t : {"GeneralSettings", "DescriptionSettings", "EnergyBusSettings",
                          "J1939Settings", "MiscSettings"})
        QTest::newRow(t) << t << settingsColumns();
    QTest::newRow("Connections") << "Connections" << QStringList{
        "prodnode integer 0 0", "prodindex integer 0 0", "prodsub integer 0 0",
        "connode integer 0 0", "conindex integer 0 0", "consub integer 0 0", "priority integer 0 0"};
    QTest::newRow("LockedMappings") << "LockedMappings" << QStringList{"node integer 0 0", "pdoindex integer 0 0"};
    QTest::newRow("LockedPDOs") << "LockedPDOs" << QStringList{"node integer 0 0", "pdoindex integer 0 0"};
    QTest::newRow("VirtualNodes") << "VirtualNodes" << QStringList{
        "virtualnodeid integer 0 1", "line integer 0 0", "dbnodeid integer 0 0", "name text 0 0"};
    QTest::newRow("SignalGroups") << "SignalGroups" << QStringList{"sigid integer 0 1", "name text 0 0"};
    QTest::newRow("Signals") << "Signals" << QStringList{
        "sigid integer 0 1", "nodeid integer 0 0", "name integer 0 0", "datatype integer 1 0",
        "accesstype text 1 0", "defaultvalue text 0 0", "signalgroup integer 0 0",
        "ref integer 0 0", "transmittype integer 0 0", "transmittrigger integer 0 0",
        "eventtimer integer 0 0", "syncvalue integer 0 0", "syncstartvalue integer 0 0",
        "routing integer 0 0"};
    QTest::newRow("Groups") << "Groups" << QStringList{"name text 0 0", "nodeidlist text 0 0"};
    QTest::newRow("Objects0") << "Objects0" << QStringList{
        "objectindex integer 0 1", "name integer 0 0", "datatype integer 1 0",
        "objecttype integer 1 0", "description integer 0 0", "category integer 0 0",
        "device_class integer 0 0", "fwsupported integer 0 0", "metadata blob 0 0"};
    // The five columns flagged 1 must hold a value in each row, so the inserts in the tests below
    // supply them. rebuildSubObjects() expects the 31 columns of this list, so a new column
    // changes both places.
    QTest::newRow("SubObjects0") << "SubObjects0" << QStringList{
        "objectindex integer 1 0", "subindex integer 1 0", "name integer 0 0",
        "datatype integer 1 0", "accesstype text 1 0", "defaultvalue text 0 0",
        "currentvalue text 0 0", "pdomapping integer 0 0", "lowlimit text 0 0",
        "uplimit text 0 0", "size integer 0 0", "defaultineds integer 0 0",
        "limitineds integer 0 0", "refuseread integer 0 0", "refusewrite integer 0 0",
        "allowedaccesstypes text 0 0", "implementation integer 1 0", "varname text 0 0",
        "description integer 0 0", "category integer 0 0", "writedefaulttoeds integer 0 0",
        "cyclicread integer 0 0", "dcfcomponent integer 0 0", "changedbyuser integer 0 0",
        "wizardsource integer 0 0", "denotation integer 0 0", "sharedlines integer 0 0",
        "managedbyqzt integer 0 0", "signalid integer 0 0", "nvstorage integer 0 0",
        "metadata blob 0 0"};
    QTest::newRow("PGNs0") << "PGNs0" << QStringList{
        "number integer 1 0", "edp_dp_key integer 0 0", "priority integer 0 0",
        "cycletime_ms integer 0 0", "inhibittime_ms integer 0 0", "mappingcount integer 0 0",
        "direction integer 0 0", "name integer 0 0", "desc integer 0 0", "issafe integer 0 0",
        "srvt_ms integer 0 0", "FD_TrailerFormat integer 0 0", "FD_AssuranceType integer 0 0",
        "FD_AssuranceDataSize integer 0 0"};
    QTest::newRow("SPNs0") << "SPNs0" << QStringList{
        "pgnnumber integer 1 0", "spnnumber integer 1 0", "datatype integer 0 0",
        "implementation integer 0 0", "varname text 0 0", "defaultvalue text 0 0",
        "name integer 0 0", "desc integer 0 0", "pos integer 0 0", "bitsize integer 0 0",
        "direction integer 0 0", "slot_df integer 0 0"};
    QTest::newRow("CANIDs0") << "CANIDs0" << QStringList{
        "id integer 1 0", "cycletime_ms integer 0 0", "inhibittime_ms integer 0 0",
        "mappingcount integer 0 0", "direction integer 0 0", "name integer 0 0", "desc integer 0 0"};
    QTest::newRow("DataElements0") << "DataElements0" << QStringList{
        "canid integer 1 0", "number integer 1 0", "datatype integer 0 0",
        "implementation integer 0 0", "varname text 0 0", "defaultvalue text 0 0",
        "name integer 0 0", "desc integer 0 0", "pos integer 0 0", "bitsize integer 0 0",
        "direction integer 0 0"};
    QTest::newRow("UDSSettings0") << "UDSSettings0" << QStringList{
        "sid integer 1 0", "active integer 0 0", "sessions text 0 0", "userlevels text 0 0"};
}

void tst_ObjectDataBaseSchema::tableColumns()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // The lists are compared in order, so an extra, missing or moved column fails just as a
    // changed type, notnull or pk flag does.
    QCOMPARE(tableInfo(db, table), columns);
}

void tst_ObjectDataBaseSchema::uniqueConstraints()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());

    // Just the five NOT NULL columns are filled. The first insert passes with them, so the
    // repeated one can only fail by the uniqueness of the row.
    const QString sub = QStringLiteral("INSERT INTO SubObjects0 (objectindex, subindex, datatype, "
                                       "accesstype, implementation) VALUES (4096, 1, 7, 'ro', 0)");
    QVERIFY(db.executeSql(sub));
    QVERIFY(!db.executeSql(sub));
    const QString uds = QStringLiteral("INSERT INTO UDSSettings0 (sid, active) VALUES (133, 1)");
    QVERIFY(db.executeSql(uds));
    QVERIFY(!db.executeSql(uds));
    QVERIFY(db.executeSql(QStringLiteral("INSERT INTO GeneralSettings (item, value) VALUES ('a', '1')")));
    // The value differs from the first row, so the refusal shows that item alone is the key, not
    // the pair of item and value.
    QVERIFY(!db.executeSql(QStringLiteral("INSERT INTO GeneralSettings (item, value) VALUES ('a', '2')")));
}

void tst_ObjectDataBaseSchema::createSubObjectsTableAgain()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.executeSql(QStringLiteral("INSERT INTO SubObjects0 (objectindex, subindex, datatype, "
                                         "accesstype, implementation) VALUES (4096, 1, 7, 'ro', 0)")));
    QSqlQuery q = queryOf();
    // Both calls meet existing tables. They must report success and leave the rows alone; dropping
    // and creating anew would lose the row just inserted.
    QVERIFY(db.createSubObjectsTable(0, q));
    QVERIFY(db.createUDSSettingsTable(0, q));
    db.executeSql(QStringLiteral("SELECT count(*) FROM SubObjects0"));
    QCOMPARE(db.mSqlResult, QStringList{QStringLiteral("1|")});
    // A new project already has five rows in UDSSettings0, and the second creation must not add to
    // them.
    db.executeSql(QStringLiteral("SELECT count(*) FROM UDSSettings0"));
    QCOMPARE(db.mSqlResult, QStringList{QStringLiteral("5|")});
}

void tst_ObjectDataBaseSchema::rebuildSubObjects()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // An older table: no constraint, later columns appended in another order.
    QVERIFY(db.executeSql(QStringLiteral("DROP TABLE SubObjects0")));
    // nvstorage stands before varname and signalid here, the other way round from the new table,
    // and most of the 31 columns are missing. A rebuild that copied by position would put values
    // into wrong columns, so it has to match columns by name.
    QVERIFY(db.executeSql(QStringLiteral(
        "CREATE TABLE SubObjects0 (objectindex integer not null, subindex integer not null, "
        "name integer, datatype integer not null, accesstype text not null, defaultvalue text, "
        "implementation integer not null, nvstorage integer, varname text, signalid integer)")));
    QVERIFY(db.executeSql(QStringLiteral(
        "INSERT INTO SubObjects0 (objectindex, subindex, datatype, accesstype, defaultvalue, "
        "implementation, nvstorage, varname, signalid) VALUES (8192, 3, 7, 'rw', '5', 1, 1, 'v', 42)")));

    QSqlQuery q = queryOf();
    QVERIFY(db.addUniqueColumnsToSubDatabase(0, q));

    QCOMPARE(tableInfo(db, QStringLiteral("SubObjects0")).size(), 31);
    QVERIFY(db.executeSql(QStringLiteral("SELECT objectindex, subindex, accesstype, defaultvalue, "
                                         "nvstorage, varname, signalid, metadata FROM SubObjects0")));
    // metadata was not in the old table and comes back null, an empty field: that gives the two
    // bars after 42.
    QCOMPARE(db.mSqlResult, QStringList{QStringLiteral("8192|3|rw|5|1|v|42||")});
    // The key is that of the copied row, with another accesstype and implementation, so it takes
    // the rebuilt constraint to refuse it.
    QVERIFY(!db.executeSql(QStringLiteral("INSERT INTO SubObjects0 (objectindex, subindex, "
                                          "datatype, accesstype, implementation) "
                                          "VALUES (8192, 3, 7, 'ro', 0)")));
    QVERIFY(db.executeSql(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'SubObjects0_old'")));
    QVERIFY(db.mSqlResult.isEmpty());
}

void tst_ObjectDataBaseSchema::rebuildUDSSettings()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.executeSql(QStringLiteral("DROP TABLE UDSSettings0")));
    // The order differs from the new sid, active, sessions, userlevels. Copied by position, active
    // would get '2,3', sessions 1 and userlevels '1,2'; the three getters below would notice.
    QVERIFY(db.executeSql(QStringLiteral(
        "CREATE TABLE UDSSettings0 (sid integer not null, userlevels text, active integer, sessions text)")));
    QVERIFY(db.executeSql(QStringLiteral(
        "INSERT INTO UDSSettings0 (sid, userlevels, active, sessions) VALUES (34, '2,3', 1, '1,2')")));

    QSqlQuery q = queryOf();
    QVERIFY(db.addUniqueColumnsToUDSSettings(0, q));
    QVERIFY(db.isUDSServiceActive(0, UDS::ReadDataByIdentifier));
    QCOMPARE(db.getUDSServiceSessions(0, UDS::ReadDataByIdentifier), QStringLiteral("1,2"));
    QCOMPARE(db.getUDSServiceUserLevels(0, UDS::ReadDataByIdentifier), QStringLiteral("2,3"));
    QVERIFY(!db.executeSql(QStringLiteral("INSERT INTO UDSSettings0 (sid, active) VALUES (34, 0)")));

    // Without a table to rebuild, nothing is dropped and the result is false.
    QVERIFY(db.executeSql(QStringLiteral("DROP TABLE UDSSettings0")));
    QVERIFY(!db.addUniqueColumnsToUDSSettings(0, q));
}

void tst_ObjectDataBaseSchema::setNodeSqlValue_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("expectedPrefix");

    // The prefix of a new node is "_" and its name is empty, so an expected pair of "" and "_"
    // means that neither has changed. In the first row the outer blanks go and the inner run
    // becomes one blank.
    QTest::newRow("name simplified") << "name" << "  my   line " << "my line" << "_";
    QTest::newRow("blanks only") << "name" << "   " << "" << "_";
    QTest::newRow("other column") << "prefix" << "P_" << "" << "P_";
    QTest::newRow("unknown column") << "nosuchcolumn" << "x" << "" << "_";
    // Accepting this would renumber the node from 0 to 7, away from its tables ending in 0; the
    // getNodes() check at the end of the test catches that.
    QTest::newRow("key column") << "nodeId" << "7" << "" << "_";
    // Pasted into an UPDATE as a column, the text would set name to x and prefix to y in one
    // statement. Both staying as they were shows that it is not taken as SQL.
    QTest::newRow("hostile column") << "name = 'x', prefix" << "y" << "" << "_";
}

void tst_ObjectDataBaseSchema::setNodeSqlValue()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, expectedName);
    QFETCH(QString, expectedPrefix);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    db.setNodeSqlValue(QStringLiteral("0"), column, value);
    ObjectDataBase::NODE_DATA_T node;
    QVERIFY(db.getNodeData(0, node));
    QCOMPARE(node.name, expectedName);
    QCOMPARE(node.prefix, expectedPrefix);
    QCOMPARE(db.getNodes(), QList<quint8>{0});
}

// Q_OBJECT in a .cpp file needs the .moc include that follows; without it the class has no
// meta-object code and linking fails.
QTEST_MAIN(tst_ObjectDataBaseSchema)
#include "tst_objectdatabase_schema.moc"
