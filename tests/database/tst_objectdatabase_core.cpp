// The project database object: records, connection, working files, the
// block, the raw statement entry, change notifications and the write lock.

#include "objectdatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>
#include <QRegularExpression>

#include <functional>

using DbAction = std::function<void(ObjectDataBase &)>;
using SubEdit = std::function<void(ObjectDataBase::SUBINDEX_DATA_T &)>;
// Qt Test keeps column values in QVariant, so both function types need a meta type before
// addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(DbAction)
Q_DECLARE_METATYPE(SubEdit)

namespace {

using CS = ObjectDataBase::ChangeSet;

// All rows of a table as text, for before/after comparisons.
QString dump(ObjectDataBase &db, const QString &table)
{
    // The table name is formatted into the text because SQL cannot bind an identifier. The rows
    // are read from mSqlResult, which the next executeSql call replaces, so they are joined at
    // once. As the executeSql test shows, a row's text holds at most its first ten columns, so a
    // comparison covers only those.
    db.executeSql(QStringLiteral("SELECT * FROM %1").arg(table));
    return db.mSqlResult.join(QLatin1Char('\n'));
}

QString dumpAll(ObjectDataBase &db)
{
    QString all;
    // The table name in front of each dump keeps the sections apart, so a row that moved from one
    // table to another would still change the text.
    for (const char *t : {"Nodes", "GeneralSettings", "DescriptionSettings", "EnergyBusSettings",
                          "J1939Settings", "MiscSettings", "Connections", "LockedPDOs",
                          "LockedMappings", "UDSSettings0", "UDSSettings1"})
        all += QLatin1String(t) + QLatin1Char(':') + dump(db, QLatin1String(t)) + QLatin1Char('\n');
    return all;
}

CS change(qint32 kind, quint8 line = 0)
{
    return CS(kind, line);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// first, to build the rows of its partner. The order matters: connectionNames expects the first
// two connection numbers of the process, so a slot that creates an ObjectDataBase must stay below
// it. The slots above it only build plain records. The other tests each start from a new object
// and share no project data.
class tst_ObjectDataBaseCore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, before the first test.
    void initTestCase();

    void recordDefaults();
    void subIndexComparisons_data();
    void subIndexComparisons();
    void recordCopiesAreValues();

    void connectionNames();
    void workingFiles();
    void blockAndWriteLockFlags();
    void executeSql();

    void changeKinds_data();
    void changeKinds();
    void writeLock_data();
    void writeLock();

    void newProject();
    void nodeRoundTrip();
    void linesInAscendingOrder();
    void addExistingLineKeepsRows();
    void scratchLines_data();
    void scratchLines();
    void deleteLine();
    void newProjectAgain();
};

void tst_ObjectDataBaseCore::initTestCase()
{
    // newProject reads both values back as CreateToolName and CreateToolVersion, so the texts must
    // match there. The application name is also part of the AppLocalDataLocation path that
    // workingFiles searches.
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
}

// Checks the values a record has before anything is read into it. Other tests build on them:
// nodeRoundTrip writes a default NODE_DATA_T over a filled row and expects these values back.
void tst_ObjectDataBaseCore::recordDefaults()
{
    const ObjectDataBase::NODE_DATA_T node;
    QVERIFY(node.generatedcf);
    QCOMPARE(node.prefix, QStringLiteral("_"));
    QCOMPARE(node.outputpath, QStringLiteral("C:/"));
    // QCOMPARE on the text would not do here, because QString treats a null and an empty string as
    // equal. Only isNull tells them apart.
    QVERIFY(!node.name.isNull());

    const ObjectDataBase::INDEX_DATA_T index;
    QCOMPARE(index.name, QStringLiteral("unnamed object"));
    QCOMPARE(index.datatype, quint16(5));
    QCOMPARE(index.objecttype, 7);
    QCOMPARE(index.category, 1);

    const ObjectDataBase::SUBINDEX_DATA_T sub;
    QCOMPARE(sub.name, QStringLiteral("unnamed subindex"));
    QCOMPARE(sub.accesstype, QStringLiteral("ro"));
    QCOMPARE(sub.pdomapping.toUInt(), 0u);
    QCOMPARE(sub.lowlimit, QStringLiteral("0"));
    QCOMPARE(sub.uplimit, QStringLiteral("0"));
    QVERIFY(sub.defaultineds);
    QCOMPARE(sub.allowedaccesstypes, QStringLiteral("const,ro,rw,wo,rww,rwr"));
    QCOMPARE(sub.writedefaulttoeds, quint8(1));
    QCOMPARE(sub.category, 1);
    // Empty defaults are empty texts, so they are stored as texts, not NULL.
    QVERIFY(!sub.defaultvalue.isNull());

    QCOMPARE(ObjectDataBase::SIGNAL_T().transmittype, quint8(1));
    QCOMPARE(ObjectDataBase::SPN().implementation, quint8(2));
    QCOMPARE(ObjectDataBase::SPN().defaultvalue, QStringLiteral("0"));
    QCOMPARE(ObjectDataBase::DataElement().implementation, quint8(2));
    QCOMPARE(ObjectDataBase::DataElement().defaultvalue, QStringLiteral("0"));
    QCOMPARE(ObjectDataBase::Connection().priority, quint8(0));
    // A default ChangeSet equals kind 0, a kind that none of the expected lists in
    // changeKinds_data uses.
    QCOMPARE(ObjectDataBase::ChangeSet(), ObjectDataBase::ChangeSet(0));
}

// Each row changes one field of a copy and states what operator== and contentCompare must say. The
// rows form three groups: fields both ignore, fields only operator== sees, and fields both see. No
// row is equal yet different in content, so contentCompare is the looser of the two. A new field
// needs a row in the group it belongs to.
void tst_ObjectDataBaseCore::subIndexComparisons_data()
{
    QTest::addColumn<SubEdit>("edit");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<bool>("contentEqual");

    // The lambda is wrapped in SubEdit because the stream operator takes the type of its argument
    // as it stands, and that type must be the one declared for the column. The empty edit is the
    // control row: an unchanged copy must be equal both ways.
    QTest::newRow("defaults") << SubEdit([](auto &) {}) << true << true;
    QTest::newRow("allowedaccesstypes") << SubEdit([](auto &s) { s.allowedaccesstypes = "ro"; }) << true << true;
    QTest::newRow("denotation") << SubEdit([](auto &s) { s.denotation = "d"; }) << true << true;
    QTest::newRow("managedbyqzt") << SubEdit([](auto &s) { s.managedbyqzt = true; }) << true << true;
    QTest::newRow("signalid") << SubEdit([](auto &s) { s.signalid = 9; }) << true << true;
    // The base value is "a b". Extra inner blanks and blanks at the ends do not count, so "a  b"
    // and " a b " still match, but a blank that disappears does, so "ab" differs.
    QTest::newRow("varname inner blanks") << SubEdit([](auto &s) { s.varname = "a  b"; }) << true << true;
    QTest::newRow("varname outer blank") << SubEdit([](auto &s) { s.varname = " a b "; }) << true << true;
    QTest::newRow("varname blank removed") << SubEdit([](auto &s) { s.varname = "ab"; }) << false << false;
    // From here to sharedlines, operator== reports a difference while contentCompare does not.
    QTest::newRow("description") << SubEdit([](auto &s) { s.description = "x"; }) << false << true;
    QTest::newRow("currentvalue") << SubEdit([](auto &s) { s.currentvalue = "1"; }) << false << true;
    QTest::newRow("category") << SubEdit([](auto &s) { s.category = 2; }) << false << true;
    QTest::newRow("metadata") << SubEdit([](auto &s) { s.metadata.insert("k", "v"); }) << false << true;
    QTest::newRow("refuseread") << SubEdit([](auto &s) { s.refuseread = true; }) << false << true;
    QTest::newRow("refusewrite") << SubEdit([](auto &s) { s.refusewrite = true; }) << false << true;
    QTest::newRow("dcfcomponent") << SubEdit([](auto &s) { s.dcfcomponent = true; }) << false << true;
    QTest::newRow("cyclicread") << SubEdit([](auto &s) { s.cyclicread = true; }) << false << true;
    QTest::newRow("changedbyuser") << SubEdit([](auto &s) { s.changedbyuser = true; }) << false << true;
    QTest::newRow("wizardsource") << SubEdit([](auto &s) { s.wizardsource = 3; }) << false << true;
    QTest::newRow("sharedlines") << SubEdit([](auto &s) { s.sharedlines = true; }) << false << true;
    // Differs from the default "unnamed subindex" only in its first letter, so the name comparison
    // must respect case.
    QTest::newRow("name case") << SubEdit([](auto &s) { s.name = "Unnamed subindex"; }) << false << false;
    QTest::newRow("pdomapping") << SubEdit([](auto &s) { s.pdomapping = PDOMapping(PDOMapping::TPDO_ONLY); }) << false << false;
    QTest::newRow("defaultvalue") << SubEdit([](auto &s) { s.defaultvalue = "7"; }) << false << false;
    // The default is 1, so 2 shows that the number itself is compared and not just whether it is
    // zero.
    QTest::newRow("writedefaulttoeds 2") << SubEdit([](auto &s) { s.writedefaulttoeds = 2; }) << false << false;
    QTest::newRow("nvstorage") << SubEdit([](auto &s) { s.nvstorage = 1; }) << false << false;
    QTest::newRow("limitineds") << SubEdit([](auto &s) { s.limitineds = true; }) << false << false;
}

void tst_ObjectDataBaseCore::subIndexComparisons()
{
    QFETCH(SubEdit, edit);
    QFETCH(bool, equal);
    QFETCH(bool, contentEqual);

    ObjectDataBase::SUBINDEX_DATA_T a;
    // Set before the copy is taken, so both records start with the same varname and the varname
    // rows differ only by their edit.
    a.varname = QStringLiteral("a b");
    ObjectDataBase::SUBINDEX_DATA_T b = a;
    edit(b);
    // Both comparisons are asked in both directions, since a field checked on one side only would
    // make the answer depend on the order of the operands.
    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
    QCOMPARE(a.contentCompare(b), contentEqual);
    QCOMPARE(b.contentCompare(a), contentEqual);
}

void tst_ObjectDataBaseCore::recordCopiesAreValues()
{
    // The original is changed after the copy was made. If the two shared their text or metadata,
    // the copy would show "new" and an empty map.
    ObjectDataBase::SUBINDEX_DATA_T a;
    a.varname = QStringLiteral("old");
    a.metadata.insert(QStringLiteral("k"), QStringLiteral("v"));
    const ObjectDataBase::SUBINDEX_DATA_T copy = a;
    a.varname = QStringLiteral("new");
    a.metadata.clear();
    QCOMPARE(copy.varname, QStringLiteral("old"));
    QCOMPARE(copy.metadata.value(QStringLiteral("k")), QStringLiteral("v"));
}

void tst_ObjectDataBaseCore::connectionNames()
{
    // No object was made before this test in this process.
    const QStringList before = QSqlDatabase::connectionNames();
    {
        // The inner block ends the life of both objects before the final comparison. The names
        // carry a running number, so "db1" and "db2" are right only while these are the first two
        // objects of the process.
        ObjectDataBase first;
        ObjectDataBase second;
        const QStringList names = QSqlDatabase::connectionNames();
        QVERIFY(names.contains(QStringLiteral("db1")));
        QVERIFY(names.contains(QStringLiteral("db2")));
    }
    // The connections are released with their objects.
    QCOMPARE(QSqlDatabase::connectionNames(), before);
}

void tst_ObjectDataBaseCore::workingFiles()
{
    // The folder depends on the application name set in initTestCase. The counts below cover the
    // whole folder, so they hold only when it has no vrndatatemp_ files from elsewhere.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QString pathA, pathB;
    {
        // Two objects of one thread draw the same numbers; each still gets
        // its own file.
        ObjectDataBase a;
        // The file is expected only after createNewDataBase.
        QVERIFY(a.createNewDataBase());
        ObjectDataBase b;
        QVERIFY(b.createNewDataBase());
        // Each copy has its lock file beside it.
        const QStringList all = QDir(folder).entryList({QStringLiteral("vrndatatemp_*")}, QDir::Files);
        // The pattern allows nothing after the second number, which leaves out the lock files. Two
        // objects therefore give two matches among four entries: two working files and two lock
        // files.
        const QStringList files = all.filter(QRegularExpression(QStringLiteral("^vrndatatemp_\\d+_\\d+$")));
        QCOMPARE(files.size(), 2);
        QCOMPARE(all.size(), 4);
        pathA = folder + QLatin1Char('/') + files.at(0);
        pathB = folder + QLatin1Char('/') + files.at(1);
        QVERIFY(pathA != pathB);

        // createTempFile returns the path of a file that already exists on disk, so the name is
        // taken from then on. It must differ from the working files of both objects.
        const QString reserved = a.createTempFile();
        QVERIFY(QFileInfo(reserved).fileName().startsWith(QStringLiteral("vrndatatemp_")));
        QVERIFY(QFileInfo::exists(reserved));
        QVERIFY(reserved != pathA && reserved != pathB);
    }
    // Both objects are gone here, and with them the working files, the lock files and the file
    // reserved through createTempFile.
    QVERIFY(QDir(folder).entryList({QStringLiteral("vrndatatemp_*")}, QDir::Files).isEmpty());
}

void tst_ObjectDataBaseCore::blockAndWriteLockFlags()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // Attached after createNewDataBase, so the count below starts with the first setBlockUpdates
    // call of this test.
    QSignalSpy spy(&db, &ObjectDataBase::blockStateChanged);

    // Blocking twice and releasing once must leave the flag clear: it is a switch, not a counter.
    // The signal is sent on every call even if the state stays the same, so true, true, false
    // gives three signals.
    db.setBlockUpdates(true);
    db.setBlockUpdates(true);
    QVERIFY(db.blockUpdates());
    // The blocking thread runs its statements at once.
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("a"), QStringLiteral("1")));
    db.setBlockUpdates(false);
    QVERIFY(!db.blockUpdates());
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(2).at(0).toBool(), false);

    // Releasing from another thread that never blocked clears the flag too.
    db.setBlockUpdates(true);
    // The thread touches only the flag. The time limit on wait turns a deadlock inside
    // setBlockUpdates into a failed test instead of a hang, and the thread object is deleted only
    // after wait has confirmed that it ended.
    QThread *t = QThread::create([&db] { db.setBlockUpdates(false); });
    t->start();
    QVERIFY(t->wait(5000));
    delete t;
    QVERIFY(!db.blockUpdates());

    // blockUpdates also reports true while the write lock is set. Unlike the block, which let this
    // thread write above, the write lock refuses the write and the setter returns false.
    db.setLockWriteAccess(true);
    QVERIFY(db.blockUpdates());
    QVERIFY(!db.setMiscSettingsValue(QStringLiteral("x"), QStringLiteral("y")));
    db.setLockWriteAccess(false);
    QVERIFY(!db.blockUpdates());
    QVERIFY(db.setMiscSettingsValue(QStringLiteral("x"), QStringLiteral("y")));
}

void tst_ObjectDataBaseCore::executeSql()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());

    // Twelve columns go in and ten come out. A row becomes one entry in which every value is
    // followed by a bar, the last one too, so the first row ends in "10|".
    QVERIFY(db.executeSql(QStringLiteral("SELECT 1,2,3,4,5,6,7,8,9,10,11,12 UNION ALL "
                                         "SELECT 'a','b','c','d','e','f','g','h','i','j','k','l'")));
    QCOMPARE(db.mSqlResult, QStringList({QStringLiteral("1|2|3|4|5|6|7|8|9|10|"),
                                         QStringLiteral("a|b|c|d|e|f|g|h|i|j|")}));

    // A query without rows still succeeds, and the list is empty afterwards, so the two rows of
    // the query before do not linger.
    QVERIFY(db.executeSql(QStringLiteral("SELECT item FROM GeneralSettings WHERE item = 'none'")));
    QVERIFY(db.mSqlResult.isEmpty());

    // Values are bound, never spliced into the text.
    const QString hostile = QStringLiteral("x'); DROP TABLE Nodes; --");
    QVERIFY(db.executeSql(QStringLiteral("INSERT INTO MiscSettings (item, value) VALUES (?, ?)"),
                          {hostile, QStringLiteral("v")}));
    QVERIFY(db.existNode(0));
    QCOMPARE(db.getMiscSettingsValue(hostile), QStringLiteral("v"));

    // A failed statement returns false and leaves exactly one text in mSqlResult. Callers must
    // look at the return value, because the list alone cannot tell an error from a single row.
    QVERIFY(!db.executeSql(QStringLiteral("SELEC nothing")));
    QCOMPARE(db.mSqlResult.size(), 1);
    QVERIFY(!db.mSqlResult.at(0).isEmpty());
}

// Each row has a step that prepares the project, the step under test, and the exact notifications
// expected in order. What the preparation sends is not counted.
void tst_ObjectDataBaseCore::changeKinds_data()
{
    QTest::addColumn<DbAction>("prepare");
    QTest::addColumn<DbAction>("action");
    QTest::addColumn<QList<CS>>("expected");

    const DbAction none = [](ObjectDataBase &) {};
    const DbAction line1 = [](ObjectDataBase &db) { db.addNode(1, ObjectDataBase::NODE_DATA_T()); };

    // The length is taken from getGeneralLineDependentSettings, so a new item in that list needs
    // no change here.
    QList<CS> newDb;
    for (int i = 0; i < ObjectDataBase::getGeneralLineDependentSettings().size(); ++i)
        newDb << change(9); // each per-line list gets its element for line 0
    for (int i = 0; i < 10; ++i)
        newDb << change(22, 0); // five default services: active, then sessions
    // After the services come the line itself, the connections, and three misc settings, kinds 6,
    // 14 and 12. The order counts, since the lists are compared element by element.
    newDb << change(6, 0) << change(14) << change(12) << change(12) << change(12);
    // changeKinds has already created a database, so this action is a second creation on the same
    // object and must send the full sequence again.
    QTest::newRow("createNewDataBase")
        << none << DbAction([](ObjectDataBase &db) { db.createNewDataBase(); }) << newDb;

    QList<CS> addLine;
    for (int i = 0; i < ObjectDataBase::getGeneralLineDependentSettings().size(); ++i)
        addLine << change(9);
    for (int i = 0; i < 10; ++i)
        addLine << change(22, 1);
    addLine << change(6, 1);
    QTest::newRow("addNode new line") << none << line1 << addLine;
    // The line exists from the preparation, so only its row is written: no list elements and no
    // default services are added, and a single kind 6 remains.
    QTest::newRow("addNode existing line") << line1 << line1 << QList<CS>{change(6, 1)};
    // Deleting also drops settings, connections and tables, as deleteLine shows, yet listeners get
    // a single kind 7 with the line number.
    QTest::newRow("delNode") << line1 << DbAction([](ObjectDataBase &db) { db.delNode(1); })
                             << QList<CS>{change(7, 1)};

    QTest::newRow("general") << none
        << DbAction([](ObjectDataBase &db) { db.setGeneralSettingsValue("x", "1"); })
        << QList<CS>{change(9)};
    // The preparation has stored the same value, so the second write changes nothing and must stay
    // silent.
    QTest::newRow("general unchanged")
        << DbAction([](ObjectDataBase &db) { db.setGeneralSettingsValue("x", "1"); })
        << DbAction([](ObjectDataBase &db) { db.setGeneralSettingsValue("x", "1"); })
        << QList<CS>{};
    QTest::newRow("general line") << none
        << DbAction([](ObjectDataBase &db) { db.setGeneralSettingsValueLine("x", "1", 2); })
        << QList<CS>{change(9)};
    // The setter takes no line of its own. setDescriptionSettingsLine selects it beforehand, and
    // the notification carries that line.
    QTest::newRow("description line 3") << none
        << DbAction([](ObjectDataBase &db) {
               db.setDescriptionSettingsLine(3);
               db.setDescriptionSettingsValue("VendorName", "v");
           })
        << QList<CS>{change(10, 3)};
    // Adding a description item is silent, unlike setting one in the row above.
    QTest::newRow("description add") << none
        << DbAction([](ObjectDataBase &db) { db.addDescriptionSettingsValue("NewItem", "v"); })
        << QList<CS>{};
    QTest::newRow("energybus") << none
        << DbAction([](ObjectDataBase &db) { db.setEnergyBusSettingsValue("e", "1"); })
        << QList<CS>{change(11)};
    QTest::newRow("misc") << none
        << DbAction([](ObjectDataBase &db) { db.setMiscSettingsValue("m", "1"); })
        << QList<CS>{change(12)};
    QTest::newRow("j1939") << none
        << DbAction([](ObjectDataBase &db) { db.setJ1939SettingsValue("j", "1"); })
        << QList<CS>{change(13)};
    QTest::newRow("j1939 line") << none
        << DbAction([](ObjectDataBase &db) { db.setJ1939SettingsValueLine("j", "1", 1); })
        << QList<CS>{change(13)};
    // A new project has no connections, so the notification comes even when nothing is moved.
    QTest::newRow("moveConnections") << none
        << DbAction([](ObjectDataBase &db) { db.moveConnections(1, 2); })
        << QList<CS>{change(14)};
    QTest::newRow("UDS services") << line1
        << DbAction([](ObjectDataBase &db) {
               db.setUDSServiceActive(1, UDS::ECUReset, false);
               db.setUDSServiceSessions(1, UDS::ECUReset, "1,2");
               db.setUDSServiceUserLevels(0, UDS::ECUReset, "2");
               db.setUDSServiceActive(9, UDS::ECUReset, true); // no such line: nothing written
           })
        << QList<CS>{change(22, 1), change(22, 1), change(22, 0)};
    // These writers change data without a notification, so code that depends on updateNotify does
    // not hear of them.
    QTest::newRow("silent writers") << line1
        << DbAction([](ObjectDataBase &db) {
               db.addConnection(0, 0x2000, 1, 1, 0x2000, 1, 0);
               db.removeConnnection(0, 0x2000);
               db.updateConnections(0x2000, 0x2001);
               db.setLockedPdo(0, 0x1800, true);
               db.setLockedMapping(0, 0x1A00, true);
               db.clearLockedPDOs();
               db.removeEnergyBusSettingsValue("e");
               db.removeNodeInGeneralSettings(1);
               db.removeNodeInDescriptionSettings(1);
               db.setNodeSqlValue("0", "name", "n");
           })
        << QList<CS>{};
}

void tst_ObjectDataBaseCore::changeKinds()
{
    QFETCH(DbAction, prepare);
    QFETCH(DbAction, action);
    QFETCH(QList<CS>, expected);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    prepare(db);

    // Connected after the preparation, so only the action's notifications are collected. Sender
    // and receiver live in one thread, so the slot runs during the call and the list is complete
    // when the action returns.
    QList<CS> sent;
    connect(&db, &ObjectDataBase::updateNotify, this, [&sent](const CS &c) { sent << c; });
    action(db);
    QCOMPARE(sent, expected);
}

// The flag says whether the write lock must stop the call. The arguments are matched to the data
// that writeLock prepares, so change both together. An allowed action has to alter one of the
// dumped tables, otherwise its row fails.
void tst_ObjectDataBaseCore::writeLock_data()
{
    QTest::addColumn<DbAction>("action");
    QTest::addColumn<bool>("refused");

    auto row = [](const char *name, DbAction a, bool refused) {
        QTest::newRow(name) << a << refused;
    };
    // Refused: nothing changes.
    row("addNode", [](ObjectDataBase &db) { db.addNode(2, ObjectDataBase::NODE_DATA_T()); }, true);
    row("delNode", [](ObjectDataBase &db) { db.delNode(1); }, true);
    row("addConnection", [](ObjectDataBase &db) { db.addConnection(0, 1, 1, 1, 1, 1, 1); }, true);
    // The six values are those of the prepared connection, so an unlocked call would find a row to
    // remove.
    row("removeConnnection 6", [](ObjectDataBase &db) { db.removeConnnection(1, 0x2000, 1, 0, 0x6000, 1); }, true);
    row("removeConnnection line", [](ObjectDataBase &db) { db.removeConnnection(1); }, true);
    row("removeConnnection index", [](ObjectDataBase &db) { db.removeConnnection(1, 0x2000); }, true);
    row("removeConnnection sub", [](ObjectDataBase &db) { db.removeConnnection(1, 0x2000, 1); }, true);
    row("removeProducerConnections", [](ObjectDataBase &db) { db.removeProducerConnections(1, 0x2000, 1); }, true);
    row("removeConsumerConnection", [](ObjectDataBase &db) { db.removeConsumerConnection(0, 0x6000, 1); }, true);
    row("clearConnections", [](ObjectDataBase &db) { db.clearConnections(0, 0); }, true);
    // The prepared connection has priority 5, so 9 would show up in the dump if the update got
    // through.
    row("updateConnectionPriority", [](ObjectDataBase &db) {
        ObjectDataBase::Connection c;
        c.prodnode = 1; c.prodindex = 0x2000; c.prodsub = 1; c.conindex = 0x6000; c.consub = 1; c.priority = 9;
        db.updateConnectionPriority(c);
    }, true);
    // The PDO is locked in the preparation, so the call asks for a real change by releasing it.
    // The next row takes 0x1A01 because 0x1A00 is locked already.
    row("setLockedPdo", [](ObjectDataBase &db) { db.setLockedPdo(0, 0x1800, false); }, true);
    row("setLockedMapping", [](ObjectDataBase &db) { db.setLockedMapping(0, 0x1A01, true); }, true);
    row("clearLockedPDOs", [](ObjectDataBase &db) { db.clearLockedPDOs(); }, true);
    row("clearLockedMappings line", [](ObjectDataBase &db) { db.clearLockedMappings(0); }, true);
    row("setJ1939SettingsValue", [](ObjectDataBase &db) { db.setJ1939SettingsValue("j", "2"); }, true);
    row("setJ1939SettingsValueLine", [](ObjectDataBase &db) { db.setJ1939SettingsValueLine("j", "2", 1); }, true);
    row("setMiscSettingsValue", [](ObjectDataBase &db) { db.setMiscSettingsValue("m", "2"); }, true);
    row("setUDSServiceActive", [](ObjectDataBase &db) { db.setUDSServiceActive(0, UDS::ECUReset, false); }, true);
    row("setUDSServiceSessions", [](ObjectDataBase &db) { db.setUDSServiceSessions(0, UDS::ECUReset, "2"); }, true);
    row("setUDSServiceUserLevels", [](ObjectDataBase &db) { db.setUDSServiceUserLevels(0, UDS::ECUReset, "2"); }, true);
    // Allowed while locked.
    row("setGeneralSettingsValue", [](ObjectDataBase &db) { db.setGeneralSettingsValue("g", "2"); }, false);
    row("setGeneralSettingsValueLine", [](ObjectDataBase &db) { db.setGeneralSettingsValueLine("g", "2", 1); }, false);
    row("setDescriptionSettingsValue", [](ObjectDataBase &db) { db.setDescriptionSettingsValue("VendorName", "v"); }, false);
    row("addDescriptionSettingsValue", [](ObjectDataBase &db) { db.addDescriptionSettingsValue("Other", "v"); }, false);
    row("setEnergyBusSettingsValue", [](ObjectDataBase &db) { db.setEnergyBusSettingsValue("e", "2"); }, false);
    row("removeEnergyBusSettingsValue", [](ObjectDataBase &db) { db.removeEnergyBusSettingsValue("e"); }, false);
    row("moveConnections", [](ObjectDataBase &db) { db.moveConnections(1, 3); }, false);
    row("updateConnections", [](ObjectDataBase &db) { db.updateConnections(0x2000, 0x2100); }, false);
    row("removeNodeInGeneralSettings", [](ObjectDataBase &db) { db.removeNodeInGeneralSettings(0); }, false);
}

void tst_ObjectDataBaseCore::writeLock()
{
    QFETCH(DbAction, action);
    QFETCH(bool, refused);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.addConnection(1, 0x2000, 1, 0, 0x6000, 1, 5));
    db.setLockedPdo(0, 0x1800, true);
    db.setLockedMapping(0, 0x1A00, true);
    QVERIFY(db.setJ1939SettingsValue(QStringLiteral("j"), QStringLiteral("1")));
    QVERIFY(db.setMiscSettingsValue(QStringLiteral("m"), QStringLiteral("1")));
    QVERIFY(db.setEnergyBusSettingsValue(QStringLiteral("e"), QStringLiteral("1")));
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("g"), QStringLiteral("1")));
    // Taken after all preparation, so a difference later on can only come from the action.
    const QString before = dumpAll(db);

    int sent = 0;
    connect(&db, &ObjectDataBase::updateNotify, this, [&sent] { ++sent; });
    // The lock surrounds just the action. Both dumps are taken while it is off.
    db.setLockWriteAccess(true);
    action(db);
    db.setLockWriteAccess(false);

    // A refused call must leave no trace, neither in the tables nor as a notification. For an
    // allowed call only the data is checked, because several of these writers, updateConnections
    // for one, send nothing.
    if (refused) {
        QCOMPARE(dumpAll(db), before);
        QCOMPARE(sent, 0);
    } else {
        QVERIFY(dumpAll(db) != before);
    }
}

void tst_ObjectDataBaseCore::newProject()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QCOMPARE(db.getNodes(), QList<quint8>{0});

    ObjectDataBase::NODE_DATA_T node;
    // Filled with a marker so that the comparison below proves getNodeData overwrote the field
    // with the stored empty name.
    node.name = QStringLiteral("untouched");
    QVERIFY(db.getNodeData(0, node));
    QCOMPARE(node.name, QString(""));
    QCOMPARE(node.prefix, QStringLiteral("_"));
    QCOMPARE(node.outputpath, QStringLiteral("C:/"));
    QVERIFY(node.generatedcf);
    QVERIFY(!node.ismaster);

    QCOMPARE(db.getMiscSettingsValue(QStringLiteral("DatabaseVersion")), QStringLiteral("104"));
    QCOMPARE(db.getMiscSettingsValue(QStringLiteral("CreateToolName")), QStringLiteral("J1939 Corvane"));
    QCOMPARE(db.getMiscSettingsValue(QStringLiteral("CreateToolVersion")), QStringLiteral("3.11.1"));
    for (const QString &item : ObjectDataBase::getGeneralLineDependentSettings())
        QVERIFY2(db.existGeneralSettingsValue(item), qPrintable(item));
    // One line has 27 description items. addExistingLineKeepsRows and deleteLine count in
    // multiples of it, so a new item changes the numbers there too.
    QCOMPARE(db.getDescriptionSettingsKeys().size(), 27);
    QCOMPARE(db.getDescriptionSettingsValue(QStringLiteral("OrderCode")), QStringLiteral("0815-BUY-ME"));

    // A failed lookup returns false and leaves the caller's record as it was, so the marker must
    // survive.
    ObjectDataBase::NODE_DATA_T missing;
    missing.name = QStringLiteral("untouched");
    QVERIFY(!db.getNodeData(7, missing));
    QCOMPARE(missing.name, QStringLiteral("untouched"));
    QVERIFY(!db.existNode(7));
}

void tst_ObjectDataBaseCore::nodeRoundTrip()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    ObjectDataBase::NODE_DATA_T n;
    // The quotes would end an SQL text literal early if the name were put into the statement
    // instead of bound.
    n.name = QStringLiteral("Line 'one'");
    n.iconpath = QStringLiteral("i.png");
    n.edspath = QStringLiteral("a.eds");
    n.dcfpath = QStringLiteral("a.dcf");
    n.xddpath = QStringLiteral("a.xdd");
    // 512 does not fit into one byte, and 65535 is the largest 16-bit value, so a narrower or
    // signed 16-bit column type would lose them.
    n.tpdocnt = 512;
    n.rpdocnt = 65535;
    n.prefix = QStringLiteral("L1_");
    n.outputpath = QStringLiteral("/out");
    n.ismaster = n.issyncproducer = n.issyncconsumer = n.ishbconsumer = true;
    n.isemergencyproducer = n.isemergencyconsumer = n.ismpdosupported = true;
    n.iscanopengateway = n.allpdosstatic = n.excludegeneration = true;
    // This flag is true by default, so only a stored false proves that it is written and read.
    n.generatedcf = false;
    n.isbootupmanager = n.isconfigmanager = n.excludepdolinking = n.lssslave = true;
    // All 32 bits are set. Read back through a signed 32-bit integer the value could not survive
    // as the large number it is.
    n.multilinedata = 0xFFFFFFFFu;
    QVERIFY(db.addNode(1, n));

    ObjectDataBase::NODE_DATA_T r;
    QVERIFY(db.getNodeData(1, r));
    QCOMPARE(r.name, n.name);
    QCOMPARE(r.iconpath, n.iconpath);
    QCOMPARE(r.edspath, n.edspath);
    QCOMPARE(r.dcfpath, n.dcfpath);
    QCOMPARE(r.xddpath, n.xddpath);
    QCOMPARE(r.tpdocnt, n.tpdocnt);
    QCOMPARE(r.rpdocnt, n.rpdocnt);
    QCOMPARE(r.prefix, n.prefix);
    QCOMPARE(r.outputpath, n.outputpath);
    QVERIFY(r.ismaster && r.issyncproducer && r.issyncconsumer && r.ishbconsumer);
    QVERIFY(r.isemergencyproducer && r.isemergencyconsumer && r.ismpdosupported);
    QVERIFY(r.iscanopengateway && r.allpdosstatic && r.excludegeneration);
    QVERIFY(!r.generatedcf);
    QVERIFY(r.isbootupmanager && r.isconfigmanager && r.excludepdolinking && r.lssslave);
    QCOMPARE(r.multilinedata, n.multilinedata);

    // Rewriting the row of an existing line.
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.getNodeData(1, r));
    QCOMPARE(r.name, QString(""));
    QVERIFY(!r.ismaster && r.generatedcf);

    // Any stored number other than 0 is a set flag.
    QVERIFY(db.executeSql(QStringLiteral("UPDATE Nodes SET lssslave = 5, ismaster = -1 WHERE nodeId = 1")));
    QVERIFY(db.getNodeData(1, r));
    QVERIFY(r.lssslave && r.ismaster);
}

void tst_ObjectDataBaseCore::linesInAscendingOrder()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // The lines are added out of order and with gaps. getNodes must sort them, and the gap at 3
    // must not be filled.
    for (quint8 line : {quint8(5), quint8(254), quint8(2), quint8(1)})
        QVERIFY(db.addNode(line, ObjectDataBase::NODE_DATA_T()));
    QCOMPARE(db.getNodes(), QList<quint8>({0, 1, 2, 5, 254}));
    QVERIFY(db.existNode(5));
    QVERIFY(!db.existNode(3));
}

void tst_ObjectDataBaseCore::addExistingLineKeepsRows()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.executeSql(QStringLiteral("INSERT INTO SubObjects0 (objectindex, subindex, datatype, "
                                         "accesstype, implementation) VALUES (4096, 0, 7, 'ro', 0)")));
    QVERIFY(db.executeSql(QStringLiteral("INSERT INTO PGNs0 (number) VALUES (65280)")));
    db.setGeneralSettingsValue(QStringLiteral("co_node_id"), QStringLiteral("5"));
    QVERIFY(db.addNode(0, ObjectDataBase::NODE_DATA_T()));
    // Six characters cover the five digits of 65280 and the bar after them, which is enough to
    // recognise the first column of the row.
    QCOMPARE(dump(db, QStringLiteral("PGNs0")).left(6), QStringLiteral("65280|"));
    QVERIFY(!dump(db, QStringLiteral("SubObjects0")).isEmpty());
    QCOMPARE(db.getGeneralSettingsValue(QStringLiteral("co_node_id")), QStringLiteral("5"));

    // A new line takes the last line's value into its element of each list.
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    QCOMPARE(db.getGeneralSettingsValue(QStringLiteral("co_node_id")), QStringLiteral("5,5"));
    QCOMPARE(db.getDescriptionSettingsKeys().size(), 54);
}

void tst_ObjectDataBaseCore::scratchLines_data()
{
    QTest::addColumn<int>("line");
    QTest::newRow("clipboard") << 254;
    QTest::newRow("import staging") << 255;
}

void tst_ObjectDataBaseCore::scratchLines()
{
    QFETCH(int, line);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // Taken before the line is added, since both tables must look exactly the same afterwards.
    const QString generalBefore = dump(db, QStringLiteral("GeneralSettings"));
    const QString descriptionBefore = dump(db, QStringLiteral("DescriptionSettings"));

    QVERIFY(db.addNode(quint8(line), ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.existNode(quint8(line)));
    QCOMPARE(db.getUDSServiceActiveCnt(quint8(line)), quint8(5));
    // The count itself does not matter. The statement fails if the table does not exist, so
    // success shows that the line got its own Objects table.
    QVERIFY(db.executeSql(QStringLiteral("SELECT count(*) FROM Objects%1").arg(line)));
    // Scratch lines are no device lines: no list element, no description.
    QCOMPARE(dump(db, QStringLiteral("GeneralSettings")), generalBefore);
    QCOMPARE(dump(db, QStringLiteral("DescriptionSettings")), descriptionBefore);
}

void tst_ObjectDataBaseCore::deleteLine()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    for (quint8 line = 1; line <= 3; ++line)
        QVERIFY(db.addNode(line, ObjectDataBase::NODE_DATA_T()));
    db.setGeneralSettingsValue(QStringLiteral("co_node_id"), QStringLiteral("1,2,3,4"));
    // This setting has the line number in its name instead of a place in a list, and it must go
    // with the line as well.
    db.setGeneralSettingsValue(QStringLiteral("line3type"), QStringLiteral("J1939"));
    QVERIFY(db.addConnection(3, 0x2000, 1, 0, 0x6000, 1, 0));
    QVERIFY(db.addConnection(1, 0x2000, 1, 0, 0x6000, 1, 0));
    QCOMPARE(db.getDescriptionSettingsKeys().size(), 4 * 27);

    QVERIFY(db.delNode(3));
    QCOMPARE(db.getNodes(), QList<quint8>({0, 1, 2}));
    QCOMPARE(db.getGeneralSettingsValue(QStringLiteral("co_node_id")), QStringLiteral("1,2,3"));
    QVERIFY(!db.existGeneralSettingsValue(QStringLiteral("line3type")));
    for (const QString &item : ObjectDataBase::getGeneralLineDependentSettings())
        QCOMPARE(db.getGeneralSettingsValue(item).split(',').size(), 3);
    QCOMPARE(db.getDescriptionSettingsKeys().size(), 3 * 27);
    QCOMPARE(db.getConnectionCount(), 1);
    // A SELECT on a missing table fails, so a false result means that the table was dropped and
    // not merely emptied.
    for (const char *t : {"Objects3", "SubObjects3", "PGNs3", "SPNs3", "CANIDs3", "DataElements3",
                          "UDSSettings3"})
        QVERIFY2(!db.executeSql(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t))), t);

    // Deleting a line that does not exist runs every step and succeeds.
    QList<CS> sent;
    // Connected only now, so the notification of the first deletion is not in the list.
    connect(&db, &ObjectDataBase::updateNotify, this, [&sent](const CS &c) { sent << c; });
    QVERIFY(db.delNode(9));
    QCOMPARE(sent, QList<CS>{change(7, 9)});
}

void tst_ObjectDataBaseCore::newProjectAgain()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    // Puts a text into the pool of the first project, so that the second one has something to
    // forget.
    db.getStringId(QStringLiteral("pooled text"));

    // A second new project on the same object starts empty, string pool too.
    QVERIFY(db.createNewDataBase());
    QCOMPARE(db.getNodes(), QList<quint8>{0});
    // The id must be valid in the new pool. One remembered from the first project would point at
    // an entry that no longer exists, and getString could not return the text.
    const int id = db.getStringId(QStringLiteral("pooled text"));
    QCOMPARE(db.getString(id), QStringLiteral("pooled text"));
}

// Supplies main with the application object, which the application name and the standard paths
// rely on. The moc file is included below because the class with Q_OBJECT is defined in a source
// file and not in a header.
QTEST_MAIN(tst_ObjectDataBaseCore)
#include "tst_objectdatabase_core.moc"
