// Upgrade of project files of older schema versions on open. The fixtures
// are written with SQL in the form older versions stored.

#include "objectdatabase.h"

#include <QtTest>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

const quint8 kTx = 0x55;
const quint32 kPgn = 0xFEF1;

// An older project file: three lines; line 0 is typed J1939 and has a PGN
// with two SPNs stored before SPNs carried a direction; line 1 (no type)
// has three objects and two PGNs; line 2 (no type) has nothing. Tables and
// columns of later versions are missing. version < 0: no DatabaseVersion.
// withUDSTables: lines 0 and 2 have UDS tables of the form without key
// (line 0 with every service off, line 2 with one service on).
void writeOldProject(const QString &path, int version, bool withUDSTables,
                     const QStringList &extra = QStringList())
{
    QStringList sql = {
        "CREATE TABLE Strings (id integer primary key, string text)",
        "INSERT INTO Strings VALUES (1, 'Device type'), (2, 'Value'), (3, 'Engine'), (4, 'Speed')",
        "CREATE TABLE Nodes (nodeId integer primary key, name text, edspath text, xddpath text)",
        "INSERT INTO Nodes VALUES (0, 'Line A', 'eds/a.eds', ''), (1, 'Line B', '', ''), "
        "(2, 'Line C', '', '')",
        "CREATE TABLE GeneralSettings (item text unique, value text)",
        "INSERT INTO GeneralSettings VALUES ('line0type', '2'), ('co_node_id', '1,2,3,4,5,6')",
        "CREATE TABLE MiscSettings (item text unique, value text)",
        "INSERT INTO MiscSettings VALUES ('CreateToolName', 'Other tool')",
        "CREATE TABLE Connections (prodnode integer, prodindex integer, prodsub integer, "
        "connode integer, conindex integer, consub integer)",
        "CREATE TABLE PGNs0 (number integer not null, edp_dp_key integer, priority integer, "
        "cycletime_ms integer, inhibittime_ms integer, mappingcount integer, direction integer, "
        "name integer, desc integer)",
        "INSERT INTO PGNs0 VALUES (65265, 0, 6, 100, 0, 0, 85, 3, 0)",
        "CREATE TABLE SPNs0 (pgnnumber integer not null, spnnumber integer not null, "
        "datatype integer, implementation integer, varname text, defaultvalue text, "
        "name integer, desc integer)",
        "INSERT INTO SPNs0 VALUES (65265, 84, 6, 2, 'speed', '0', 4, 0), "
        "(65265, 86, 5, 2, 'cruise', '1', 4, 0)",
        "CREATE TABLE PGNs1 (number integer not null, edp_dp_key integer, priority integer, "
        "cycletime_ms integer, inhibittime_ms integer, mappingcount integer, direction integer, "
        "name integer, desc integer)",
        "INSERT INTO PGNs1 VALUES (61444, 0, 3, 10, 0, 0, 85, 3, 0), (61443, 0, 3, 10, 0, 0, 119, 3, 0)",
    };
    for (int line = 0; line < 3; ++line) {
        sql << QStringLiteral("CREATE TABLE Objects%1 (objectindex integer primary key, name integer, "
                              "datatype integer not null, objecttype integer not null, "
                              "description integer, category integer)").arg(line)
            << QStringLiteral("CREATE TABLE SubObjects%1 (objectindex integer not null, "
                              "subindex integer not null, name integer, datatype integer not null, "
                              "accesstype text not null, defaultvalue text, currentvalue text, "
                              "pdomapping integer, lowlimit text, uplimit text, size integer, "
                              "defaultineds integer, limitineds integer, refuseread integer, "
                              "refusewrite integer, allowedaccesstypes text, "
                              "implementation integer not null, varname text, description integer, "
                              "category integer)").arg(line);
    }
    sql << "INSERT INTO Objects1 VALUES (4096, 1, 7, 7, 0, 1), (8192, 2, 7, 7, 0, 1), (8193, 2, 7, 7, 0, 1)"
        << "INSERT INTO SubObjects1 (objectindex, subindex, name, datatype, accesstype, "
           "defaultvalue, implementation) VALUES (4096, 0, 1, 7, 'ro', '0x191', 1), "
           "(8192, 0, 2, 7, 'rw', '5', 1), (8193, 0, 2, 7, 'rw', '6', 1)";
    if (version >= 0)
        sql << QStringLiteral("INSERT INTO MiscSettings VALUES ('DatabaseVersion', '%1')").arg(version);
    if (withUDSTables) {
        sql << "CREATE TABLE UDSSettings0 (sid integer not null, active integer, sessions text, userlevels text)"
            << "INSERT INTO UDSSettings0 VALUES (34, 0, '1', '')"
            << "CREATE TABLE UDSSettings2 (sid integer not null, active integer, sessions text, userlevels text)"
            << "INSERT INTO UDSSettings2 VALUES (62, 1, '1', '')";
    }
    sql << extra;

    const QString name = QStringLiteral("fixture_%1").arg(qHash(path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &s : sql)
            QVERIFY2(q.exec(s), qPrintable(s + QLatin1Char(' ') + q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QStringList rows(ObjectDataBase &db, const QString &statement)
{
    if (!db.executeSql(statement))
        return {QStringLiteral("<failed>")};
    return db.mSqlResult;
}

QStringList columns(ObjectDataBase &db, const QString &table)
{
    QStringList names;
    db.executeSql(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    for (const QString &row : db.mSqlResult)
        names << row.section(QLatin1Char('|'), 1, 1);
    return names;
}

bool acceptsDuplicate(ObjectDataBase &db, const QString &insert)
{
    return db.executeSql(insert) && db.executeSql(insert);
}

QByteArray fileContent(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_ObjectDataBaseUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void upgradeByVersion_data();
    void upgradeByVersion();
    void tablesAndColumnsOfEveryLine();
    void duplicateSubIndexKeys();
    void failedRebuildKeepsTable();
    void legacyRelativeEdsPaths();
    void lineListsCutToHighestLine();
    void lookUpIndexesOfEveryLine_data();
    void lookUpIndexesOfEveryLine();
    void lookUpIndexesChangeNoProject();

private:
    QTemporaryDir mDir;
};

void tst_ObjectDataBaseUpgrade::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    QVERIFY(mDir.isValid());
}

void tst_ObjectDataBaseUpgrade::upgradeByVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("udsTables");
    QTest::addColumn<bool>("subsRebuilt");
    QTest::addColumn<bool>("udsRebuilt");
    QTest::addColumn<bool>("directionsSet");
    QTest::addColumn<QList<int>>("activeServices"); // per line 0, 1, 2

    // Lines without a UDS table get the 17 defaults; a table of a file from
    // before 103 with every service off too; later files keep "all off".
    QTest::newRow("no version") << -1 << false << true << true << true << QList<int>{17, 17, 17};
    QTest::newRow("99") << 99 << false << true << true << true << QList<int>{17, 17, 17};
    QTest::newRow("101") << 101 << true << false << true << false << QList<int>{17, 17, 1};
    QTest::newRow("103") << 103 << true << false << false << false << QList<int>{0, 17, 1};
}

void tst_ObjectDataBaseUpgrade::upgradeByVersion()
{
    QFETCH(int, version);
    QFETCH(bool, udsTables);
    QFETCH(bool, subsRebuilt);
    QFETCH(bool, udsRebuilt);
    QFETCH(bool, directionsSet);
    QFETCH(QList<int>, activeServices);

    const QString path = mDir.filePath(QStringLiteral("v%1.qvxp").arg(version));
    writeOldProject(path, version, udsTables);
    const QByteArray before = fileContent(path);

    ObjectDataBase db;
    QSignalSpy changes(&db, &ObjectDataBase::updateNotify);
    QSignalSpy wrongTool(&db, &ObjectDataBase::wrongTool);
    QVERIFY(db.openDataBase(path, false));
    QVERIFY(db.getLastErrorString().isEmpty());
    QCOMPARE(wrongTool.count(), 0);
    int projectChanged = 0;
    for (const QList<QVariant> &args : changes)
        projectChanged += args.at(0).value<ObjectDataBase::ChangeSet>().kind == ObjectDataBase::ChangeSet::ProjectChanged;
    QCOMPARE(projectChanged, 1);
    // The open works on a copy; the version is raised only by a save.
    QCOMPARE(fileContent(path), before);
    QCOMPARE(db.getMiscSettingsValue("DatabaseVersion"), version < 0 ? QString() : QString::number(version));

    const QString subInsert = QStringLiteral(
        "INSERT INTO SubObjects0 (objectindex, subindex, datatype, accesstype, implementation) "
        "VALUES (12288, 1, 7, 'ro', 0)");
    QCOMPARE(!acceptsDuplicate(db, subInsert), subsRebuilt);
    if (udsTables)
        QCOMPARE(!acceptsDuplicate(db, "INSERT INTO UDSSettings0 (sid, active) VALUES (64, 0)"), udsRebuilt);
    QVERIFY(rows(db, "SELECT name FROM sqlite_master WHERE name LIKE '%_old'").isEmpty());

    // The SPNs of the type-2 line get their PGN's direction below 100 only.
    QCOMPARE(rows(db, "SELECT spnnumber, ifnull(direction, 0) FROM SPNs0 ORDER BY spnnumber"),
             directionsSet ? QStringList({"84|85|", "86|85|"}) : QStringList({"84|0|", "86|0|"}));
    // The count repair runs after the direction update and counts the SPNs
    // of the PGN's direction.
    QCOMPARE(db.getPGNMappingCount(0, kPgn, kTx), quint8(directionsSet ? 2 : 0));

    // Line types: kept, by counts (3 objects > 2 PGNs), and nothing at all.
    QCOMPARE(db.getGeneralSettingsValue("line0type"), QString("2"));
    QCOMPARE(db.getGeneralSettingsValue("line1type"), QString("1"));
    QCOMPARE(db.getGeneralSettingsValue("line2type"), QString("2"));

    for (int line = 0; line < 3; ++line)
        QCOMPARE(int(db.getUDSServiceActiveCnt(quint8(line))), activeServices.at(line));
    if (activeServices.at(1) == 17) {
        QCOMPARE(db.getUDSServiceSessions(1, UDS::RoutineControl), QString("1,2,3,4"));
        QCOMPARE(db.getUDSServiceSessions(1, UDS::RequestTransferExit), QString("2,3,4"));
        QVERIFY(!db.isUDSServiceActive(1, UDS::ControlDTCSetting));
    }

    // The stored data reads back through the model.
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(db.getSubIndexData(1, 0x2001, 0, sub));
    QCOMPARE(sub.name, QString("Value"));
    QCOMPARE(sub.defaultvalue, QString("6"));
    QCOMPARE(db.getPGNName(0, kPgn, kTx), QString("Engine"));

    // Saved, the file carries the current version and opens without upgrade.
    QVERIFY(db.saveDataBase(QString()));
    ObjectDataBase reopened;
    QVERIFY(reopened.openDataBase(path, false));
    QCOMPARE(reopened.getMiscSettingsValue("DatabaseVersion"), QString("104"));
    QCOMPARE(reopened.getMiscSettingsValue("SaveToolType"), QString("J1939 Corvane"));
    QCOMPARE(int(reopened.getUDSServiceActiveCnt(0)), activeServices.at(0));
}

void tst_ObjectDataBaseUpgrade::tablesAndColumnsOfEveryLine()
{
    const QString path = mDir.filePath(QStringLiteral("columns.qvxp"));
    writeOldProject(path, 99, false);
    ObjectDataBase db;
    QVERIFY(db.openDataBase(path, false));

    // The rebuilds leave the working copy without a journal again.
    QCOMPARE(rows(db, "PRAGMA journal_mode"), QStringList({"off|"}));
    QCOMPARE(columns(db, "Nodes").size(), 26);
    QCOMPARE(columns(db, "Signals").size(), 14);
    QCOMPARE(columns(db, "Groups"), QStringList({"groupid", "name", "nodeidlist"}));
    QVERIFY(columns(db, "Connections").contains("priority"));
    for (const char *table : {"DescriptionSettings", "VirtualNodes", "SignalGroups", "EnergyBusSettings",
                              "J1939Settings", "LockedMappings", "LockedPDOs"})
        QVERIFY2(!columns(db, table).isEmpty(), table);

    // Every line, not only line 0, gets the J1939 and raw CAN tables and
    // the later columns.
    for (int line = 0; line < 3; ++line) {
        const QString n = QString::number(line);
        QCOMPARE(columns(db, "Objects" + n).size(), 9);
        QCOMPARE(columns(db, "SubObjects" + n).size(), 31);
        QCOMPARE(columns(db, "PGNs" + n).size(), 14);
        QCOMPARE(columns(db, "SPNs" + n).size(), 12);
        QCOMPARE(columns(db, "CANIDs" + n).size(), 7);
        QCOMPARE(columns(db, "DataElements" + n).size(), 11);
        QCOMPARE(columns(db, "UDSSettings" + n).size(), 4);
    }

    // The upgraded lines take new J1939 and raw CAN records.
    ObjectDataBase::SPN spn;
    spn.name = QStringLiteral("Torque");
    spn.bitsize = 8;
    QVERIFY(db.addSPN(2, 61444, kTx, 513, spn));
    ObjectDataBase::CANID id;
    id.name = QStringLiteral("Status");
    QVERIFY(db.addCANID(1, 0x181, id));
}

void tst_ObjectDataBaseUpgrade::duplicateSubIndexKeys()
{
    // A file from before the key constraint with a sub-index stored twice:
    // the later row wins, every other row is kept.
    const QString path = mDir.filePath(QStringLiteral("duplicates.qvxp"));
    writeOldProject(path, 99, false,
                    {"INSERT INTO Objects0 VALUES (8192, 2, 7, 8, 0, 1)",
                     "INSERT INTO SubObjects0 (objectindex, subindex, name, datatype, accesstype, "
                     "defaultvalue, implementation) VALUES (8192, 0, 2, 5, 'ro', '2', 1), "
                     "(8192, 1, 2, 7, 'rw', 'old', 1), (8192, 2, 2, 7, 'rw', '22', 1), "
                     "(8192, 1, 2, 7, 'rw', 'new', 1)"});

    ObjectDataBase db;
    QVERIFY(db.openDataBase(path, false));
    QCOMPARE(rows(db, "SELECT subindex, defaultvalue FROM SubObjects0 ORDER BY subindex"),
             QStringList({"0|2|", "1|new|", "2|22|"}));
    QVERIFY(!acceptsDuplicate(db, "INSERT INTO SubObjects0 (objectindex, subindex, datatype, "
                                  "accesstype, implementation) VALUES (8192, 9, 7, 'ro', 0)"));
}

void tst_ObjectDataBaseUpgrade::failedRebuildKeepsTable()
{
    // A row the new table cannot take (a NULL in a column that must have a
    // value) makes the rebuild fail: the old table stays in use, whole.
    const QString path = mDir.filePath(QStringLiteral("badrow.qvxp"));
    writeOldProject(path, 99, false,
                    {"CREATE TABLE tmp AS SELECT * FROM SubObjects0",
                     "DROP TABLE SubObjects0",
                     "CREATE TABLE SubObjects0 (objectindex integer not null, subindex integer not null, "
                     "name integer, datatype integer, accesstype text not null, defaultvalue text, "
                     "implementation integer not null)",
                     "DROP TABLE tmp",
                     "INSERT INTO SubObjects0 VALUES (8192, 0, 2, 5, 'ro', '1', 1), "
                     "(8192, 1, 2, NULL, 'rw', '7', 1)"});

    for (int round = 0; round < 2; ++round) {
        ObjectDataBase db;
        QVERIFY(db.openDataBase(path, false));
        QCOMPARE(rows(db, "SELECT subindex, defaultvalue FROM SubObjects0 ORDER BY subindex"),
                 QStringList({"0|1|", "1|7|"}));
        QVERIFY(rows(db, "SELECT name FROM sqlite_master WHERE name LIKE '%_old'").isEmpty());
        QVERIFY(columns(db, "SubObjects0").contains("metadata"));
        // The other lines are rebuilt all the same.
        QVERIFY(!acceptsDuplicate(db, "INSERT INTO SubObjects1 (objectindex, subindex, datatype, "
                                      "accesstype, implementation) VALUES (12288, 1, 7, 'ro', 0)"));
        QVERIFY(db.saveDataBase(QString()));
        // Saved as 104, the next open does not try again: the rows survive both.
    }
}

void tst_ObjectDataBaseUpgrade::legacyRelativeEdsPaths()
{
    const QString folder = mDir.filePath(QStringLiteral("legacy"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/project.vrnp");
    writeOldProject(path, 99, false);
    const QString previous = QDir::currentPath();

    ObjectDataBase db;
    QVERIFY(db.openDataBase(path, false));
    QCOMPARE(QDir::currentPath(), QFileInfo(folder).absoluteFilePath());
    QDir::setCurrent(previous);

    ObjectDataBase::NODE_DATA_T node;
    QVERIFY(db.getNodeData(0, node));
    QCOMPARE(node.edspath, QFileInfo(folder).absoluteFilePath() + QStringLiteral("/eds/a.eds"));
    QVERIFY(db.getNodeData(1, node));
    QCOMPARE(node.edspath, QString());

    // The same file under another name keeps its paths as stored.
    const QString plain = folder + QStringLiteral("/project.qvxp");
    QVERIFY(QFile::copy(path, plain));
    ObjectDataBase other;
    QVERIFY(other.openDataBase(plain, false));
    QVERIFY(other.getNodeData(0, node));
    QCOMPARE(node.edspath, QString("eds/a.eds"));
    QCOMPARE(QDir::currentPath(), previous);
}

void tst_ObjectDataBaseUpgrade::lineListsCutToHighestLine()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(5, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.setGeneralSettingsValue("co_node_id", "1,2,3,4,5,6,7,8,9"));
    QVERIFY(db.setGeneralSettingsValue("nmtmaster", "1,,0"));
    QVERIFY(db.setGeneralSettingsValue("other", "1,2,3,4,5,6,7,8,9"));
    db.fixGeneralsettingsLineCount();
    QCOMPARE(db.getGeneralSettingsValue("co_node_id"), QString("1,2,3,4,5,6"));
    QCOMPARE(db.getGeneralSettingsValue("nmtmaster"), QString("1,,0"));
    QCOMPARE(db.getGeneralSettingsValue("other"), QString("1,2,3,4,5,6,7,8,9"));

    // The open trims them too (the fixture's list has six elements for three lines).
    const QString path = mDir.filePath(QStringLiteral("lists.qvxp"));
    writeOldProject(path, 103, true);
    ObjectDataBase opened;
    QVERIFY(opened.openDataBase(path, false));
    QCOMPARE(opened.getGeneralSettingsValue("co_node_id"), QString("1,2,3"));
}

void tst_ObjectDataBaseUpgrade::lookUpIndexesOfEveryLine_data()
{
    // The look-ups by key of the J1939 and raw CAN tables, as their readers
    // and writers state them; %1 is the line.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("table");
    QTest::newRow("group") << "SELECT name FROM PGNs%1 WHERE number = 61444 AND direction = 85" << "PGNs";
    QTest::newRow("signals of a group")
        << "SELECT spnnumber FROM SPNs%1 WHERE pgnnumber = 61444 AND direction = 85 ORDER BY pos, rowid" << "SPNs";
    QTest::newRow("signal") << "SELECT datatype FROM SPNs%1 WHERE pgnnumber = 61444 AND spnnumber = 190 "
                               "AND direction = 85"
                            << "SPNs";
    QTest::newRow("signals of a group, both directions")
        << "SELECT datatype, spnnumber FROM SPNs%1 WHERE pgnnumber = 61444 ORDER BY rowid" << "SPNs";
    QTest::newRow("message") << "SELECT name FROM CANIDs%1 WHERE id = 385 AND direction = 85" << "CANIDs";
    QTest::newRow("elements of a message")
        << "SELECT number FROM DataElements%1 WHERE canid = 385 AND direction = 85 ORDER BY number"
        << "DataElements";
    QTest::newRow("element") << "SELECT name FROM DataElements%1 WHERE canid = 385 AND number = 2 AND direction = 85"
                             << "DataElements";
}

void tst_ObjectDataBaseUpgrade::lookUpIndexesOfEveryLine()
{
    // An older file without indexes, whose line 1 holds a parameter group
    // twice: every line gets the indexes at open, and so does a line added
    // later, so that a look-up reads the rows of its key and not the whole
    // table (SQLite plans a SEARCH with the index instead of a SCAN). The
    // index is no constraint: the key stored twice still reads as its first
    // row.
    QFETCH(QString, statement);
    QFETCH(QString, table);
    const QString path = mDir.filePath(QStringLiteral("indexes.qvxp"));
    QFile::remove(path);
    writeOldProject(path, 99, false, {"INSERT INTO PGNs1 VALUES (61444, 0, 5, 20, 0, 0, 85, 4, 0)"});
    ObjectDataBase db;
    QVERIFY(db.openDataBase(path, false));
    QVERIFY(!db.changedSinceCleanState());
    QVERIFY(db.addNode(3, ObjectDataBase::NODE_DATA_T()));
    ObjectDataBase::PGN group;
    QVERIFY(db.getPGNData(1, 61444, kTx, group));
    QCOMPARE(int(group.priority), 3);
    QCOMPARE(rows(db, "SELECT count(*) FROM PGNs1 WHERE number = 61444 AND direction = 85"), QStringList({"2|"}));

    for (int line = 0; line <= 3; ++line) {
        const QStringList plan = rows(db, QStringLiteral("EXPLAIN QUERY PLAN ") + statement.arg(line));
        const QString index = QStringLiteral("INDEX %1%2_key").arg(table).arg(line);
        QVERIFY2(plan.size() >= 1 && plan.first().contains(QLatin1String("SEARCH")) && plan.first().contains(index),
                 qPrintable(QStringLiteral("line %1: %2").arg(line).arg(plan.join(QLatin1Char(' ')))));
    }
}

void tst_ObjectDataBaseUpgrade::lookUpIndexesChangeNoProject()
{
    // The indexes are made in the working copy: the opened file stays as it
    // was, the project does not count as changed, and a saved file (which
    // holds them) opens as the same project without changes.
    const QString path = mDir.filePath(QStringLiteral("unchanged.qvxp"));
    writeOldProject(path, 103, true);
    const QByteArray before = fileContent(path);
    const QString saved = mDir.filePath(QStringLiteral("unchanged-saved.qvxp"));
    {
        ObjectDataBase db;
        QVERIFY(db.openDataBase(path, false));
        QVERIFY(!db.changedSinceCleanState());
        QVERIFY(db.saveDataBase(saved));
    }
    QCOMPARE(fileContent(path), before);

    ObjectDataBase db;
    QVERIFY(db.openDataBase(saved, false));
    QVERIFY(!db.changedSinceCleanState());
    QVERIFY(!db.isDifferent());
    QCOMPARE(rows(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name GLOB '*_key'"),
             QStringList({"12|"}));
}

QTEST_MAIN(tst_ObjectDataBaseUpgrade)

#include "tst_objectdatabase_upgrade.moc"

