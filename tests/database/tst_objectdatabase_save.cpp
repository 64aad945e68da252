// Saving projects: round trip of every record type, the backup file, failed
// saves, template databases, export with relative EDS paths, the change test
// and the text form through open and save.

#include "objectdatabase.h"

#include <QtTest>
#include <QTemporaryDir>

#include <functional>

using Edit = std::function<void(ObjectDataBase &)>;
// QTest::addColumn and QFETCH carry a test value through QVariant, which accepts a std::function
// only once its type is declared as a metatype. This lets a data row hold the edit it wants to
// run.
Q_DECLARE_METATYPE(Edit)

namespace {

// The direction is part of the key of a PGN or CAN identifier record, next to line and number. The
// records made by fillProject can be found again only with the same direction: kTx for PGN 0xFEF1,
// kRx for identifier 0x181.
const quint8 kTx = 0x55;
const quint8 kRx = 0x77;

// A file that cannot be opened gives the same empty array as an empty file, so two equal results
// mean something only when one of the files is known to exist and have content.
QByteArray fileContent(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A project with two lines holding every kind of record.
void fillProject(ObjectDataBase &db)
{
    // A failing QVERIFY returns from this helper only, not from the test that called it. Callers
    // therefore have to ask QTest::currentTestFailed() before they go on with a half-filled
    // project.
    QVERIFY(db.createNewDataBase());
    ObjectDataBase::NODE_DATA_T node;
    node.name = QStringLiteral("Gateway");
    node.edspath = QStringLiteral("/devices/gateway.eds");
    node.tpdocnt = 4;
    node.ismaster = true;
    node.multilinedata = 7;
    QVERIFY(db.addNode(1, node));

    for (quint8 line : {quint8(0), quint8(1)}) {
        ObjectDataBase::INDEX_DATA_T object;
        // Gives "Record 0" and "Record 1". The "renamed and back" row writes "Record 0" again and
        // relies on this exact text.
        object.name = QStringLiteral("Record %1").arg(line);
        object.objecttype = 9;
        object.description = QStringLiteral("Described");
        object.metadata.insert(QStringLiteral("origin"), QStringLiteral("test"));
        QVERIFY(db.addIndex(line, 0x2000, object));
        // Sub-indices 0, 1 and 2 get the default values "0", "10" and "20". Sub-index 0 alone has
        // the 8 bit type, and sub-index 1 alone is marked as changed by the user, so mixed-up
        // entries show in a comparison. The edit rows build on these numbers: one turns "20" into
        // "21", another adds the free sub-index 3.
        for (quint8 sub = 0; sub < 3; ++sub) {
            ObjectDataBase::SUBINDEX_DATA_T d;
            d.name = QStringLiteral("Entry %1").arg(sub);
            d.datatype = sub == 0 ? CAN::UNSIGNED8 : CAN::UNSIGNED32;
            d.accesstype = QStringLiteral("rw");
            d.defaultvalue = QString::number(sub * 10);
            d.varname = QStringLiteral("entry_%1").arg(sub);
            d.writedefaulttoeds = 2;
            d.changedbyuser = sub == 1;
            d.metadata.insert(QStringLiteral("unit"), QStringLiteral("mV"));
            QVERIFY(db.addSubIndex(line, 0x2000, sub, d));
        }

        ObjectDataBase::PGN pgn;
        pgn.name = QStringLiteral("Engine %1").arg(line);
        pgn.priority = 3;
        pgn.cycletime_ms = 100;
        pgn.direction = kTx;
        pgn.issafe = true;
        pgn.mappingcount = 1; // its one SPN, as the open's repair counts
        QVERIFY(db.addPGN(line, 0xFEF1, pgn));
        ObjectDataBase::SPN spn;
        spn.name = QStringLiteral("Speed");
        spn.bitsize = 16;
        spn.pos = 1;
        // The SPN is addressed through its PGN by line, number and direction, so the PGN is added
        // first. The data element below depends on its CAN identifier in the same way.
        QVERIFY(db.addSPN(line, 0xFEF1, kTx, 84, spn));

        ObjectDataBase::CANID id;
        id.name = QStringLiteral("Status %1").arg(line);
        id.direction = kRx;
        id.cycletime_ms = 50;
        QVERIFY(db.addCANID(line, 0x181, id));
        ObjectDataBase::DataElement element;
        element.name = QStringLiteral("Voltage");
        element.bitsize = 12;
        QVERIFY(db.addDataElement(line, 0x181, kRx, 1, element));
    }

    QVERIFY(db.addConnection(0, 0x2000, 1, 1, 0x2000, 1, 2));
    ObjectDataBase::SIGNAL_T signal;
    signal.nodeid = 1;
    signal.name = QStringLiteral("Temperature");
    signal.accesstype = QStringLiteral("ro");
    signal.datatype = CAN::UNSIGNED16;
    signal.eventtimer = 250;
    // addSignal returns the new signal's id and 0 stands for failure. The id is not kept: tests
    // ask getSignals(1) for it.
    QVERIFY(db.addSignal(1, signal) != 0);
    QVERIFY(db.addGroup(QStringLiteral("Drive")));
    QVERIFY(db.addNodeToGroup(QStringLiteral("Drive"), 1));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("line1type"), QStringLiteral("5")));
    QVERIFY(db.setDescriptionSettingsValue(QStringLiteral("VendorName"), QStringLiteral("Tavrin")));
    QVERIFY(db.setJ1939SettingsValue(QStringLiteral("j1939_address"), QStringLiteral("0x80")));
    QVERIFY(db.setEnergyBusSettingsValue(QStringLiteral("eb_role"), QStringLiteral("2")));
    db.setUDSServiceActive(1, UDS::RoutineControl, true);
    db.setUDSServiceSessions(1, UDS::RoutineControl, QStringLiteral("0x2,0x3"));
}

} // namespace

// Qt Test runs the private slots in the order declared, after initTestCase, and calls a test once
// for each row of the slot with the same name and the ending _data. Each test builds its own
// ObjectDataBase objects, so the folder is what the tests share.
class tst_ObjectDataBaseSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTripOfEveryRecord();
    void backupOfPreviousFile();
    void failedSaveKeepsFiles_data();
    void failedSaveKeepsFiles();
    void damagedWorkingCopyIsNotSaved();
    void templateDatabaseSuffix_data();
    void templateDatabaseSuffix();
    void exportWithRelativeEdsPaths();
    void changeTest();
    void changeTestSeesEveryTable_data();
    void changeTestSeesEveryTable();
    void changeTestOfLargeProject();
    void textFormThroughOpenAndSave();

private:
    // Shared by the tests and deleted with its content when the test object is destroyed. A new
    // test needs file names of its own, because a save onto a file left by another test would
    // produce a backup file.
    QTemporaryDir mDir;
};

void tst_ObjectDataBaseSave::initTestCase()
{
    // A save writes the application's name and version into the project as SaveToolType and
    // SaveToolVersion. They are set before the first test so that the expected values there are
    // fixed.
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    // If initTestCase fails, Qt Test skips the test functions, so none of them runs without a
    // usable folder.
    QVERIFY(mDir.isValid());
}

void tst_ObjectDataBaseSave::roundTripOfEveryRecord()
{
    ObjectDataBase source;
    fillProject(source);
    // The checks in fillProject end only that function, so the test has to stop here itself.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(source.saveIndex(0, 0x2000)); // the clipboard line is not saved
    const QString path = mDir.filePath(QStringLiteral("full.qvxp"));
    QVERIFY(source.saveDataBase(path));
    QVERIFY(source.getLastErrorString().isEmpty());

    // A second object reads the file, so what is compared below comes from disk and not from the
    // working copy of the source.
    ObjectDataBase copy;
    QVERIFY(copy.openDataBase(path, false));
    QCOMPARE(copy.getNodes(), QList<quint8>({0, 1}));
    for (quint8 line : {quint8(0), quint8(1)}) {
        QVERIFY(copy.objectEqual(&source, line, line, 0x2000, 0x2000));
        QVERIFY(copy.pgnEqual(&source, line, line, 0xFEF1, 0xFEF1, kTx));
        QVERIFY(copy.CANIDEqual(&source, line, line, 0x181, 0x181, kRx));
        ObjectDataBase::INDEX_DATA_T a, b;
        QVERIFY(copy.getIndexData(line, 0x2000, a));
        QVERIFY(source.getIndexData(line, 0x2000, b));
        // Metadata is compared directly as well, so this check holds whether or not objectEqual
        // looks at it.
        QCOMPARE(a.metadata, b.metadata);
        QCOMPARE(copy.getUDSServiceActiveCnt(line), source.getUDSServiceActiveCnt(line));
    }
    ObjectDataBase::NODE_DATA_T node;
    QVERIFY(copy.getNodeData(1, node));
    QCOMPARE(node.name, QString("Gateway"));
    QCOMPARE(node.multilinedata, quint32(7));
    QCOMPARE(copy.getPDOConnections(true), source.getPDOConnections(true));
    QCOMPARE(copy.getSignals(1), source.getSignals(1));
    // Two empty lists would also be equal, so the number is checked as well. It also makes the
    // first() below valid.
    QCOMPARE(copy.getSignals(1).size(), 1);
    ObjectDataBase::SIGNAL_T signal;
    QVERIFY(copy.getSignalData(1, copy.getSignals(1).first(), signal));
    QCOMPARE(signal.name, QString("Temperature"));
    QCOMPARE(signal.eventtimer, quint16(250));
    QCOMPARE(copy.getNodesInGroup(QStringLiteral("Drive")), QList<quint8>({1}));
    QCOMPARE(copy.getUDSServiceSessions(1, UDS::RoutineControl), QString("0x2,0x3"));

    // The keys are taken from the source, so settings that createNewDataBase fills in are compared
    // too and no list of names has to be kept here.
    for (const QString &key : source.getGeneralSettingsKeys())
        QCOMPARE(copy.getGeneralSettingsValue(key), source.getGeneralSettingsValue(key));
    for (const QString &key : source.getDescriptionSettingsKeys())
        QCOMPARE(copy.getDescriptionSettingsValue(key), source.getDescriptionSettingsValue(key));
    for (const QString &key : source.getJ1939SettingsKeys())
        QCOMPARE(copy.getJ1939SettingsValue(key), source.getJ1939SettingsValue(key));
    QCOMPARE(copy.getEnergyBusSettingsValue("eb_role"), QString("2"));
    // These rows are checked against fixed values and not against the source, since the save
    // writes the tool's rows itself. A new database version number has to be entered here as well.
    QCOMPARE(copy.getMiscSettingsValue("DatabaseVersion"), QString("104"));
    QCOMPARE(copy.getMiscSettingsValue("SaveToolType"), QString("J1939 Corvane"));
    QCOMPARE(copy.getMiscSettingsValue("SaveToolVersion"), QString("3.11.1"));
    QVERIFY(!copy.existNode(254));
}

void tst_ObjectDataBaseSave::backupOfPreviousFile()
{
    const QString path = mDir.filePath(QStringLiteral("backup.qvxp"));
    const QString backup = path + QStringLiteral(".bak");
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.saveDataBase(path));
    // The first save finds no earlier file at this path, so there is nothing to back up.
    QVERIFY(!QFile::exists(backup));
    const QByteArray first = fileContent(path);

    QVERIFY(db.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
    // A null path saves to the project's current file, here the one given to the first save. The
    // file as it was before this save must turn up as the backup, byte for byte.
    QVERIFY(db.saveDataBase(QString()));
    QCOMPARE(fileContent(backup), first);
    const QByteArray second = fileContent(path);

    // The next save replaces the older backup.
    QVERIFY(db.addIndex(0, 0x2001, ObjectDataBase::INDEX_DATA_T()));
    // After this third save the backup holds the state with 0x2000 alone, and the project file
    // holds 0x2000 and 0x2001. The first state is gone: there is one backup, not a series.
    QVERIFY(db.saveDataBase(QString()));
    QCOMPARE(fileContent(backup), second);
    ObjectDataBase check;
    QVERIFY(check.openDataBase(path, false));
    QCOMPARE(check.getIndices(0, 0x2000, 0x2FFF), QList<quint16>({0x2000, 0x2001}));
}

void tst_ObjectDataBaseSave::failedSaveKeepsFiles_data()
{
    // The tests run as root, who may write into read-only folders: the
    // failures are made with a target that is a folder and with a target in
    // a folder that does not exist.
    QTest::addColumn<QString>("target");
    QTest::newRow("target is a folder") << "folder.qvxp";
    QTest::newRow("missing folder") << "missing/project.qvxp";
    QTest::newRow("text form, missing folder") << "missing/project.qvxt";
}

void tst_ObjectDataBaseSave::failedSaveKeepsFiles()
{
    // The test saves a good file, changes the project, lets a save to the bad target fail and
    // compares the project with its state before the attempt. A last save to the good file then
    // shows that the project can still be used.
    QFETCH(QString, target);
    const QString path = mDir.filePath(QStringLiteral("kept.qvxp"));
    const QString bad = mDir.filePath(target);
    // mkpath also succeeds when the folder is already there, which matters because each row runs
    // this line.
    QVERIFY(QDir().mkpath(mDir.filePath(QStringLiteral("folder.qvxp"))));
    // The file makes the folder non-empty. That it still exists afterwards shows that the save did
    // not clear the folder away to make room for its target.
    QFile marker(mDir.filePath(QStringLiteral("folder.qvxp/inside.txt")));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.saveDataBase(path));
    // The rows share kept.qvxp, so from the second row on the save above replaces a file and
    // leaves a backup. Removing it gives each row the same start.
    QFile::remove(path + QStringLiteral(".bak"));
    const QByteArray saved = fileContent(path);

    // An edit not yet in the file. It must survive the failed save and reach the file with the
    // save at the end.
    QVERIFY(db.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
    // What a save writes or removes itself: the saving program's rows, the
    // object clipboard line and a text no record uses.
    QVERIFY(db.setMiscSettingsValue(QStringLiteral("SaveToolVersion"), QStringLiteral("3.10.0")));
    QVERIFY(db.addNode(254, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.addIndex(254, 0x2100, ObjectDataBase::INDEX_DATA_T()));
    QVERIFY(db.executeSql(QStringLiteral("INSERT INTO Strings (string) VALUES (?)"), {QStringLiteral("unused")}));
    // executeSql leaves its result rows as texts in mSqlResult, with a "|" after each column. The
    // count is therefore compared as text, and a failed query gives an empty string.
    auto strings = [&db] {
        return db.executeSql(QStringLiteral("SELECT count(*) FROM Strings")) ? db.mSqlResult.value(0) : QString();
    };
    const QString stringsBefore = strings();
    // Taken directly before the failing save and compared before any other query runs, so a
    // difference could come only from the save.
    const quint64 writes = db.writeCount();
    QVERIFY(!db.saveDataBase(bad));
    QVERIFY(db.getLastErrorString().contains(bad));
    // The failed save took back its own writes.
    QCOMPARE(db.writeCount(), writes);
    QCOMPARE(db.getMiscSettingsValue(QStringLiteral("SaveToolVersion")), QStringLiteral("3.10.0"));
    QVERIFY(db.getNodes().contains(254));
    QVERIFY(db.existIndex(254, 0x2100));
    QCOMPARE(strings(), stringsBefore);
    // SQLite needs a journal to roll changes back, but the working copy normally runs without one.
    // Whatever mode the save used in between, it has to be off again after a failure.
    QVERIFY(db.executeSql(QStringLiteral("PRAGMA journal_mode")));
    QCOMPARE(db.mSqlResult, QStringList{QStringLiteral("off|")});
    QVERIFY(QFileInfo(mDir.filePath(QStringLiteral("folder.qvxp"))).isDir());
    QVERIFY(marker.exists());
    // A failed save must not leave a backup beside the bad target, nor touch the good project
    // file.
    QVERIFY(!QFile::exists(bad + QStringLiteral(".bak")));
    QCOMPARE(fileContent(path), saved);

    // The project file is still the one saved before.
    QVERIFY(db.saveDataBase(QString()));
    QVERIFY(!db.changedSinceCleanState());
    QVERIFY(!db.getNodes().contains(254));
    ObjectDataBase check;
    QVERIFY(check.openDataBase(path, false));
    QVERIFY(check.existIndex(0, 0x2000));
    QCOMPARE(check.getMiscSettingsValue(QStringLiteral("SaveToolVersion")), QCoreApplication::applicationVersion());
}

// A working copy damaged behind the program's back (a row left out of an
// index, which SQLite's quick check does not see) is not written over the
// project file: the file and the project stay as they were.
void tst_ObjectDataBaseSave::damagedWorkingCopyIsNotSaved()
{
    const QString path = mDir.filePath(QStringLiteral("damaged.qvxp"));
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.saveDataBase(path));
    const QByteArray saved = fileContent(path);
    QVERIFY(db.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));

    // A partial index without the row swaps its pages with those of the
    // table's index and is dropped.
    const QStringList damage{
        QStringLiteral("CREATE INDEX spare ON MiscSettings(item) WHERE item <> 'CreateToolName'"),
        QStringLiteral("CREATE TEMP TABLE roots AS SELECT name, rootpage FROM sqlite_master "
                       "WHERE name IN ('spare', 'sqlite_autoindex_MiscSettings_1')"),
        QStringLiteral("PRAGMA writable_schema = ON"),
        QStringLiteral("UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM roots "
                       "WHERE roots.name <> sqlite_master.name) "
                       "WHERE name IN ('spare', 'sqlite_autoindex_MiscSettings_1')"),
        QStringLiteral("PRAGMA writable_schema = RESET"), QStringLiteral("DROP INDEX spare")};
    for (const QString &statement : damage)
        QVERIFY2(db.executeSql(statement), qPrintable(statement + db.mSqlResult.join(' ')));
    // Confirms the premise of the test: the quick check still passes, so a refusal by the save
    // must come from a more thorough check.
    QVERIFY(db.executeSql(QStringLiteral("PRAGMA quick_check")));
    QCOMPARE(db.mSqlResult, QStringList{QStringLiteral("ok|")});

    QVERIFY(!db.saveDataBase(QString()));
    // The row number in the message is the place of the CreateToolName row in MiscSettings. If
    // createNewDataBase fills that table in another order, this text changes.
    QVERIFY2(db.getLastErrorString().contains(
                 QLatin1String("its database is damaged (row 2 missing from index sqlite_autoindex_MiscSettings_1)")),
             qPrintable(db.getLastErrorString()));
    QCOMPARE(fileContent(path), saved);
    QVERIFY(db.existIndex(0, 0x2000));
    // The refused save must not mark the project as clean, or the edit with 0x2000 would count as
    // saved.
    QVERIFY(db.changedSinceCleanState());
}

void tst_ObjectDataBaseSave::templateDatabaseSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("reset");
    // The case of the suffix does not matter, but a name with a further dot does: objects.x.data
    // ends in .data and still keeps its marks.
    QTest::newRow("data") << "objects.data" << true;
    QTest::newRow("DATA") << "objects.DATA" << true;
    QTest::newRow("two suffixes") << "objects.x.data" << false;
    QTest::newRow("project") << "objects.qvxp" << false;
}

void tst_ObjectDataBaseSave::templateDatabaseSuffix()
{
    QFETCH(QString, name);
    QFETCH(bool, reset);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    ObjectDataBase::SUBINDEX_DATA_T d;
    d.changedbyuser = true;
    for (quint8 line : {quint8(0), quint8(1)}) {
        QVERIFY(db.addIndex(line, 0x2000, ObjectDataBase::INDEX_DATA_T()));
        QVERIFY(db.addSubIndex(line, 0x2000, 0, d));
    }
    QVERIFY(db.saveDataBase(mDir.filePath(name)));

    ObjectDataBase check;
    QVERIFY(check.openDataBase(mDir.filePath(name), false));
    QVERIFY(check.getSubIndexData(0, 0x2000, 0, d));
    QCOMPARE(d.changedbyuser, !reset);
    QVERIFY(check.getSubIndexData(1, 0x2000, 0, d));
    QVERIFY(d.changedbyuser);
}

void tst_ObjectDataBaseSave::exportWithRelativeEdsPaths()
{
    const QString path = mDir.filePath(QStringLiteral("exported_source.qvxp"));
    const QString exported = mDir.filePath(QStringLiteral("exported.qvxp"));
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    ObjectDataBase::NODE_DATA_T node;
    node.edspath = QStringLiteral("/devices/eds/drive.eds");
    QVERIFY(db.addNode(0, node));
    node.edspath = QStringLiteral("/templates/empty.eds");
    QVERIFY(db.addNode(1, node));
    QVERIFY(db.saveDataBase(path));
    const QByteArray saved = fileContent(path);

    QVERIFY(db.exportDatabase(exported));
    ObjectDataBase check;
    QVERIFY(check.openDataBase(exported, false));
    QVERIFY(check.getNodeData(0, node));
    QCOMPARE(node.edspath, QString("./drive.eds"));
    QVERIFY(check.getNodeData(1, node));
    QCOMPARE(node.edspath, QString("/templates/empty.eds"));

    // The working copy keeps its paths and its project file.
    QVERIFY(db.getNodeData(0, node));
    QCOMPARE(node.edspath, QString("/devices/eds/drive.eds"));
    // An edit after the export shows which file the project belongs to. The save with a null path
    // must change the source file, while the exported file must not contain 0x2000.
    QVERIFY(db.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
    QVERIFY(db.saveDataBase(QString()));
    QVERIFY(fileContent(path) != saved);
    ObjectDataBase reread;
    QVERIFY(reread.openDataBase(exported, false));
    QVERIFY(!reread.existIndex(0, 0x2000));

    // An export that cannot be written says so and leaves the project usable.
    QVERIFY(!db.exportDatabase(mDir.filePath(QStringLiteral("nowhere/x.qvxp"))));
    QVERIFY(db.existIndex(0, 0x2000));
}

void tst_ObjectDataBaseSave::changeTest()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.isDifferent()); // never saved

    ObjectDataBase::SUBINDEX_DATA_T d;
    d.defaultvalue = QStringLiteral("1");
    QVERIFY(db.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
    QVERIFY(db.addSubIndex(0, 0x2000, 0, d));
    const QString path = mDir.filePath(QStringLiteral("changes.qvxp"));
    QVERIFY(db.saveDataBase(path));
    QVERIFY(!db.isDifferent());

    // Same size, other content: found by comparing the records.
    d.defaultvalue = QStringLiteral("2");
    QVERIFY(db.addSubIndex(0, 0x2000, 0, d));
    QVERIFY(db.isDifferent());
    QVERIFY(db.saveDataBase(QString()));
    QVERIFY(!db.isDifferent());

    // The icon path alone is no difference.
    ObjectDataBase::NODE_DATA_T node;
    // The settings are read first and written back whole, so the icon path is the one field that
    // changes.
    QVERIFY(db.getNodeData(0, node));
    node.iconpath = QStringLiteral("/x.png");
    QVERIFY(db.addNode(0, node));
    QVERIFY(!db.isDifferent());
    node.name = QStringLiteral("Renamed");
    QVERIFY(db.addNode(0, node));
    QVERIFY(db.isDifferent());
}

void tst_ObjectDataBaseSave::changeTestSeesEveryTable_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("differs");

    // Takes the edit last so that a lambda can stand at the end of the call, but streams it first,
    // because the values must follow the order of the columns. The name becomes the data tag and
    // later part of a file name.
    auto row = [](const char *name, bool differs, Edit edit) {
        QTest::newRow(name) << edit << differs;
    };
    row("general setting", true, [](ObjectDataBase &db) {
        QVERIFY(db.setGeneralSettingsValue(QStringLiteral("co_node_id"), QStringLiteral("7")));
    });
    row("description item of line 1", true, [](ObjectDataBase &db) {
        db.setDescriptionSettingsLine(1);
        QVERIFY(db.setDescriptionSettingsValue(QStringLiteral("VendorName"), QStringLiteral("Other")));
    });
    row("J1939 setting", true, [](ObjectDataBase &db) {
        QVERIFY(db.setJ1939SettingsValue(QStringLiteral("j1939_address"), QStringLiteral("0x81")));
    });
    row("EnergyBus setting", true, [](ObjectDataBase &db) {
        QVERIFY(db.setEnergyBusSettingsValue(QStringLiteral("eb_role"), QStringLiteral("3")));
    });
    row("UDS service active", true, [](ObjectDataBase &db) {
        // fillProject switched this service on, so switching it off is a real change.
        QVERIFY(db.setUDSServiceActive(1, UDS::RoutineControl, false));
    });
    row("UDS sessions", true, [](ObjectDataBase &db) {
        QVERIFY(db.setUDSServiceSessions(1, UDS::RoutineControl, QStringLiteral("0x2")));
    });
    row("UDS user levels", true, [](ObjectDataBase &db) {
        QVERIFY(db.setUDSServiceUserLevels(0, UDS::ECUReset, QStringLiteral("3")));
    });
    row("line settings", true, [](ObjectDataBase &db) {
        ObjectDataBase::NODE_DATA_T node;
        QVERIFY(db.getNodeData(1, node));
        // addNode, addPGN, addSPN and the like write a whole record. The rows that change one
        // field read the record first, or the other fields would change too and the row would no
        // longer test its field alone.
        node.rpdocnt = 9;
        QVERIFY(db.addNode(1, node));
    });
    row("line added", true, [](ObjectDataBase &db) { QVERIFY(db.addNode(2, ObjectDataBase::NODE_DATA_T())); });
    row("line deleted", true, [](ObjectDataBase &db) { QVERIFY(db.delNode(1)); });
    row("line group", true, [](ObjectDataBase &db) { QVERIFY(db.addNodeToGroup(QStringLiteral("Drive"), 0)); });
    row("object name", true, [](ObjectDataBase &db) {
        db.setIndexName(0, 0x2000, QStringLiteral("Renamed"));
    });
    row("object deleted", true, [](ObjectDataBase &db) { QVERIFY(db.delIndex(1, 0x2000, false)); });
    row("sub-object default value", true, [](ObjectDataBase &db) {
        ObjectDataBase::SUBINDEX_DATA_T d;
        QVERIFY(db.getSubIndexData(1, 0x2000, 2, d));
        d.defaultvalue = QStringLiteral("21");
        QVERIFY(db.addSubIndex(1, 0x2000, 2, d));
    });
    row("sub-object current value", true, [](ObjectDataBase &db) {
        QVERIFY(db.setSubIndexCurrentValue(0, 0x2000, 1, QStringLiteral("5")));
    });
    row("sub-object added", true, [](ObjectDataBase &db) {
        // fillProject uses sub-indices 0 to 2, so 3 is new and this adds an entry where the same
        // call with 2 would replace one.
        QVERIFY(db.addSubIndex(0, 0x2000, 3, ObjectDataBase::SUBINDEX_DATA_T()));
    });
    row("PGN cycle time", true, [](ObjectDataBase &db) {
        ObjectDataBase::PGN pgn;
        QVERIFY(db.getPGNData(1, 0xFEF1, kTx, pgn));
        pgn.cycletime_ms = 200;
        QVERIFY(db.addPGN(1, 0xFEF1, pgn));
    });
    row("PGN deleted", true, [](ObjectDataBase &db) { QVERIFY(db.delPGN(0, 0xFEF1, kTx)); });
    row("SPN bit size", true, [](ObjectDataBase &db) {
        ObjectDataBase::SPN spn;
        QVERIFY(db.getSPNData(1, 0xFEF1, kTx, 84, spn));
        spn.bitsize = 8;
        QVERIFY(db.addSPN(1, 0xFEF1, kTx, 84, spn));
    });
    row("SPN name", true, [](ObjectDataBase &db) {
        ObjectDataBase::SPN spn;
        QVERIFY(db.getSPNData(0, 0xFEF1, kTx, 84, spn));
        spn.name = QStringLiteral("Velocity");
        QVERIFY(db.addSPN(0, 0xFEF1, kTx, 84, spn));
    });
    row("CAN identifier cycle time", true, [](ObjectDataBase &db) {
        ObjectDataBase::CANID id;
        QVERIFY(db.getCANIDData(1, 0x181, kRx, id));
        id.cycletime_ms = 75;
        QVERIFY(db.addCANID(1, 0x181, id));
    });
    row("data element default value", true, [](ObjectDataBase &db) {
        ObjectDataBase::DataElement element;
        QVERIFY(db.getDataElementData(0, 0x181, kRx, 1, element));
        element.defaultvalue = QStringLiteral("0x7");
        QVERIFY(db.addDataElement(0, 0x181, kRx, 1, element));
    });
    row("PDO connection", true, [](ObjectDataBase &db) {
        QVERIFY(db.addConnection(1, 0x2000, 2, 0, 0x2000, 2, 1));
    });
    row("PDO link priority", true, [](ObjectDataBase &db) {
        // The producer and consumer fields pick out the link made by fillProject; the priority is
        // the new value for it.
        ObjectDataBase::Connection c;
        c.prodnode = 0; c.prodindex = 0x2000; c.prodsub = 1;
        c.connode = 1; c.conindex = 0x2000; c.consub = 1;
        c.priority = 9;
        QVERIFY(db.updateConnectionPriority(c));
    });
    // fillProject makes no object 0x1800, so the lock itself has to be seen as a difference.
    row("locked PDO", true, [](ObjectDataBase &db) { db.setLockedPdo(0, 0x1800, true); });
    row("signal", true, [](ObjectDataBase &db) {
        const QList<quint32> ids = db.getSignals(1);
        // Stops the edit before first() if the signal is missing, since first() needs a list that
        // is not empty.
        QCOMPARE(ids.size(), 1);
        QVERIFY(db.delSignal(1, ids.first()));
    });
    row("signal group", true, [](ObjectDataBase &db) { QVERIFY(db.addSignalGroup(QStringLiteral("Pack")) != 0); });

    // What a save writes itself, and edits that end where they began.
    row("misc setting", false, [](ObjectDataBase &db) {
        QVERIFY(db.setMiscSettingsValue(QStringLiteral("PreviousToolVersion"), QStringLiteral("3.5.2")));
    });
    row("icon path", false, [](ObjectDataBase &db) {
        ObjectDataBase::NODE_DATA_T node;
        QVERIFY(db.getNodeData(1, node));
        node.iconpath = QStringLiteral("/icons/gateway.png");
        QVERIFY(db.addNode(1, node));
    });
    row("object on the clipboard", false, [](ObjectDataBase &db) { QVERIFY(db.saveIndex(1, 0x2000)); });
    // The project is written to twice but ends with the name it had in the file, so a test that
    // merely counts writes would wrongly report a difference.
    row("renamed and back", false, [](ObjectDataBase &db) {
        db.setIndexName(0, 0x2000, QStringLiteral("Renamed"));
        db.setIndexName(0, 0x2000, QStringLiteral("Record 0"));
    });
    row("same value written again", false, [](ObjectDataBase &db) {
        // Both values are the ones fillProject stored.
        QVERIFY(db.setGeneralSettingsValue(QStringLiteral("line1type"), QStringLiteral("5")));
        QVERIFY(db.setUDSServiceSessions(1, UDS::RoutineControl, QStringLiteral("0x2,0x3")));
    });
}

void tst_ObjectDataBaseSave::changeTestSeesEveryTable()
{
    QFETCH(Edit, edit);
    QFETCH(bool, differs);

    // The row's name in the path gives each row its own project file, so an edit saved by one row
    // cannot reach the next.
    const QString path = mDir.filePath(QStringLiteral("every_%1.qvxp").arg(QTest::currentDataTag()));
    {
        // The block destroys the source before the file is opened below, so the two projects are
        // never open together.
        ObjectDataBase source;
        fillProject(source);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(source.saveDataBase(path));
        QVERIFY(!source.isDifferent()); // saved, never opened from the file
    }

    ObjectDataBase db;
    QVERIFY(db.openDataBase(path, true));
    QVERIFY(!db.isDifferent()); // opened and only looked at
    // The checks inside an edit end the lambda only, so the test asks afterwards whether one of
    // them failed. Otherwise an edit that was not made would show up as a misleading result of
    // isDifferent.
    edit(db);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(db.isDifferent(), differs);
    // Rows with and without a difference are both saved. Afterwards the project must match its
    // file, in this object and in one that opens the file anew.
    QVERIFY(db.saveDataBase(QString()));
    QVERIFY(!db.isDifferent());

    ObjectDataBase again;
    QVERIFY(again.openDataBase(path, true));
    QVERIFY(!again.isDifferent());
}

void tst_ObjectDataBaseSave::changeTestOfLargeProject()
{
    // 2,000 objects of 4 sub-objects each; one value deep inside differs.
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QList<ObjectDataBase::IndexEntry> objects;
    QList<ObjectDataBase::SubEntry> subs;
    for (int i = 0; i < 2000; ++i) {
        ObjectDataBase::IndexEntry object;
        // Runs from 0x2000 to 0x27CF, well inside 16 bits.
        object.index = quint16(0x2000 + i);
        object.data.name = QStringLiteral("Object %1").arg(i);
        object.data.objecttype = 9;
        objects << object;
        for (quint8 sub = 0; sub < 4; ++sub) {
            ObjectDataBase::SubEntry entry;
            entry.index = object.index;
            entry.subIndex = sub;
            entry.data.name = QStringLiteral("Value %1").arg(sub);
            entry.data.datatype = CAN::UNSIGNED16;
            entry.data.accesstype = QStringLiteral("rw");
            entry.data.defaultvalue = QString::number(i + sub);
            subs << entry;
        }
    }
    // Hands over the 2,000 objects and 8,000 sub-objects in one call instead of 10,000 single
    // ones.
    QVERIFY(db.addIndicesAndSubIndices(objects, subs));
    const QString path = mDir.filePath(QStringLiteral("large.qvxp"));
    QVERIFY(db.saveDataBase(path));

    ObjectDataBase opened;
    QVERIFY(opened.openDataBase(path, true));
    QVERIFY(!opened.isDifferent());
    // Changes object 0x25DC, sub-index 3, one entry of 8,000. A comparison that stops early or
    // looks only at the first records would miss it.
    QVERIFY(opened.setSubIndexCurrentValue(0, 0x2000 + 1500, 3, QStringLiteral("0x10")));
    QVERIFY(opened.isDifferent());
}

void tst_ObjectDataBaseSave::textFormThroughOpenAndSave()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    ObjectDataBase::SUBINDEX_DATA_T d;
    d.name = QStringLiteral("Counter");
    // The value must come back as the text "0x10". A text form that stored the number would return
    // "16".
    d.defaultvalue = QStringLiteral("0x10");
    QVERIFY(db.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
    QVERIFY(db.addSubIndex(0, 0x2000, 0, d));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("co_node_id"), QStringLiteral("5")));
    // The suffix .qvxt selects the text form, for saving as well as for opening.
    const QString path = mDir.filePath(QStringLiteral("project.qvxt"));
    QVERIFY(db.saveDataBase(path));
    QVERIFY(!QFile::exists(path + QStringLiteral(".bak")));

    ObjectDataBase back;
    // The spy has to exist before the open, as it records only signals sent after its creation.
    // The last signal of the open must report a change of the whole project and nothing else.
    QSignalSpy changes(&back, &ObjectDataBase::updateNotify);
    QVERIFY(back.openDataBase(path, false));
    QVERIFY(back.getSubIndexData(0, 0x2000, 0, d));
    QCOMPARE(d.name, QString("Counter"));
    QCOMPARE(d.defaultvalue, QString("0x10"));
    QCOMPARE(back.getGeneralSettingsValue(QStringLiteral("co_node_id")), QString("5"));
    QCOMPARE(changes.last().at(0).value<ObjectDataBase::ChangeSet>(),
             ObjectDataBase::ChangeSet(ObjectDataBase::ChangeSet::ProjectChanged));
    QVERIFY(!back.isDifferent());

    // A text file that cannot be written (its name is taken by a folder) is
    // a failed save; the project file stays the text file saved before.
    const QString folder = mDir.filePath(QStringLiteral("taken.qvxt"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(!back.saveDataBase(folder));
    QVERIFY(!back.getLastErrorString().isEmpty());
    // The new value shows where the next save goes. With a null path it must reach project.qvxt,
    // read again below, and not the folder name that failed.
    QVERIFY(back.setGeneralSettingsValue(QStringLiteral("co_node_id"), QStringLiteral("6")));
    QVERIFY(back.isDifferent());
    QVERIFY(back.saveDataBase(QString()));
    QVERIFY(!back.isDifferent());
    ObjectDataBase again;
    QVERIFY(again.openDataBase(path, false));
    QCOMPARE(again.getGeneralSettingsValue(QStringLiteral("co_node_id")), QString("6"));
}

// Supplies main(), which creates the application object before initTestCase sets its name. The
// class with Q_OBJECT stands in a .cpp file, so the .moc file has to be included after it, or its
// meta-object code would be missing at link time.
QTEST_MAIN(tst_ObjectDataBaseSave)

#include "tst_objectdatabase_save.moc"
