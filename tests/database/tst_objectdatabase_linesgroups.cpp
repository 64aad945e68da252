// Lines and groups: line names, the NMT master, line copies and moves, the
// EnergyBus line copy and the named groups of lines.

#include "objectdatabase.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using Change = ObjectDataBase::ChangeSet;
using DbAction = std::function<bool(ObjectDataBase &)>;
// Qt Test passes column values through the meta-type system, so the callable type must be declared
// here, at global scope, before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(DbAction)

namespace {

// Creates an object with subindices 0 and 1, both with default "1" and the same wizardSource. A
// failing QVERIFY returns only from this helper: the failure is recorded, but the calling test
// runs on.
void addObject(ObjectDataBase &db, quint8 line, quint16 index, const QString &deviceClass = QString(),
               quint16 wizardSource = 0, const QString &description = QString())
{
    ObjectDataBase::INDEX_DATA_T object;
    // Base 16 without prefix or padding, so 0x1F80 gives "obj 1f80".
    object.name = QStringLiteral("obj %1").arg(index, 0, 16);
    object.device_class = deviceClass;
    object.description = description;
    QVERIFY(db.addIndex(line, index, object));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.wizardsource = wizardSource;
    sub.defaultvalue = QStringLiteral("1");
    QVERIFY(db.addSubIndex(line, index, 0, sub));
    QVERIFY(db.addSubIndex(line, index, 1, sub));
}

// The tests use 0x55 and 0x77 as the two directions and read them back separately with getPGNs.
void addPGN(ObjectDataBase &db, quint8 line, quint32 number, quint8 direction)
{
    ObjectDataBase::PGN pgn;
    pgn.number = number;
    pgn.direction = direction;
    pgn.name = QStringLiteral("pgn %1").arg(number);
    QVERIFY(db.addPGN(line, number, pgn));
}

// Reads the stored column itself, not the parsed list of getNodesInGroup, so tests can see
// duplicates and separators: " 3 5|" becomes " 3 5". The group must exist, since chopping needs at
// least one character in the result.
QString memberList(ObjectDataBase &db, const QString &group)
{
    db.executeSql(QStringLiteral("SELECT nodeidlist FROM Groups WHERE name = ?"), {group});
    // One result line: the column followed by "|".
    return db.mSqlResult.value(0).chopped(1);
}

// The caller owns the returned project. On failure the half-built one is deleted here and nullptr
// returned, which callers check with QVERIFY.
ObjectDataBase *newProject(const QList<quint8> &lines)
{
    auto *db = new ObjectDataBase;
    bool ok = db->createNewDataBase();
    // addNode stands before ok in the condition, so each line is still added after an earlier
    // failure, while ok stays false once it has been.
    for (quint8 line : lines)
        ok = db->addNode(line, ObjectDataBase::NODE_DATA_T()) && ok;
    if (!ok) {
        delete db;
        return nullptr;
    }
    return db;
}

} // namespace

class tst_ObjectDataBaseLinesGroups : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function and, for data-driven tests, around
    // each data row, so no row sees changes made by another.
    void init();
    void cleanup();

    void nodeName();
    // A slot with the suffix _data supplies the rows for the test of the same name, so the two
    // names must change together.
    void networkMaster_data();
    void networkMaster();
    void groupMembers();
    void groupChanges_data();
    void groupChanges();
    void copyLine_data();
    void copyLine();
    void copyLineOntoItself();
    void moveNode();
    void moveNodeRefused();
    void specialEBCopy();

private:
    // Owned by the fixture: created in init, deleted in cleanup.
    ObjectDataBase *db = nullptr;
};

void tst_ObjectDataBaseLinesGroups::init()
{
    db = newProject({1, 2});
    QVERIFY(db);
}

void tst_ObjectDataBaseLinesGroups::cleanup()
{
    delete db;
    // Cleared so that no dangling pointer remains between tests.
    db = nullptr;
}

void tst_ObjectDataBaseLinesGroups::nodeName()
{
    ObjectDataBase::NODE_DATA_T node;
    node.name = QStringLiteral("Drive");
    QVERIFY(db->addNode(1, node));
    QString name = QStringLiteral("untouched");
    QVERIFY(db->getNodeName(1, name));
    QCOMPARE(name, QStringLiteral("Drive"));
    // Set again so that the failed lookup below can be seen to leave the output argument alone.
    name = QStringLiteral("untouched");
    QVERIFY(!db->getNodeName(9, name));
    QCOMPARE(name, QStringLiteral("untouched"));
}

void tst_ObjectDataBaseLinesGroups::networkMaster_data()
{
    // Bit 0 of the value decides: 0x5 and 1 make a line master, 4 and 0x2 do not. The lowest
    // matching line wins, and a result of 0 stands for no master.
    QTest::addColumn<QStringList>("values"); // current value of 0x1F80:0 on lines 0, 1, 2, 255 (empty: no object)
    QTest::addColumn<int>("master");

    QTest::newRow("hex on line 2") << QStringList{"4", "", "0x5", ""} << 2;
    QTest::newRow("first line wins") << QStringList{"", "1", "0x5", ""} << 1;
    QTest::newRow("octal") << QStringList{"", "010", "011", ""} << 2;
    QTest::newRow("none") << QStringList{"4", "0x2", "text", ""} << 0;
    QTest::newRow("no objects") << QStringList{"", "", "", ""} << 0;
    QTest::newRow("import staging is no line") << QStringList{"", "", "", "1"} << 0;
}

void tst_ObjectDataBaseLinesGroups::networkMaster()
{
    QFETCH(QStringList, values);
    QFETCH(int, master);

    QVERIFY(db->addNode(255, ObjectDataBase::NODE_DATA_T()));
    const quint8 lines[] = {0, 1, 2, 255};
    for (int i = 0; i < 4; ++i) {
        // Empty means that the line gets no object at all, not an object with an empty value.
        if (values.at(i).isEmpty())
            continue;
        addObject(*db, lines[i], 0x1F80);
        // addObject leaves the default at "1", which on its own would make a master. The "none"
        // row therefore also checks that the current value is used and not the default.
        QVERIFY(db->setSubIndexCurrentValue(lines[i], 0x1F80, 0, values.at(i)));
    }
    QCOMPARE(int(db->getNetworkMaster()), master);
}

void tst_ObjectDataBaseLinesGroups::groupMembers()
{
    const QString g = QStringLiteral("G");
    QVERIFY(db->addGroup(g));
    QVERIFY(db->addGroup(QStringLiteral("H")));
    QCOMPARE(db->getGroups(), (QStringList{g, QStringLiteral("H")}));
    QCOMPARE(memberList(*db, g), QString());

    QVERIFY(db->addNodeToGroup(g, 3));
    QVERIFY(db->addNodeToGroup(g, 5));
    // Each number is stored with a space in front of it, including the first.
    QCOMPARE(memberList(*db, g), QStringLiteral(" 3 5"));
    QVERIFY(db->addNodeToGroup(g, 3));
    QCOMPARE(memberList(*db, g), QStringLiteral(" 3 5"));
    QCOMPARE(db->getNodesInGroup(g), (QList<quint8>{3, 5}));
    QVERIFY(db->addNodeToGroup(QStringLiteral("H"), 5));
    QCOMPARE(db->findGroup(5), g);

    QVERIFY(db->delNodeFromGroup(g, 3));
    QCOMPARE(memberList(*db, g), QStringLiteral(" 5"));
    QVERIFY(db->delNodeFromGroup(g, 3)); // not a member: nothing to do
    QVERIFY(db->delNodeFromGroup(QString(), 5)); // finds G
    QCOMPARE(db->getNodesInGroup(g), QList<quint8>());
    QCOMPARE(db->findGroup(5), QStringLiteral("H"));

    // Line 0 is a member like any other.
    QVERIFY(db->addNodeToGroup(g, 0));
    QCOMPARE(db->getNodesInGroup(g), QList<quint8>{0});
    QCOMPARE(db->findGroup(0), g);
    QCOMPARE(db->findGroup(7), QString());

    // Unknown groups: nothing happens.
    QVERIFY(!db->addNodeToGroup(QStringLiteral("g"), 1));
    QVERIFY(!db->delNodeFromGroup(QStringLiteral("X"), 0));
    QVERIFY(!db->delNodeFromGroup(QString(), 7));
    QCOMPARE(db->getNodesInGroup(QStringLiteral("X")), QList<quint8>());
}

void tst_ObjectDataBaseLinesGroups::groupChanges_data()
{
    // Each row carries the call to test as a callable, so one test body covers adding, deleting,
    // renaming and membership.
    QTest::addColumn<DbAction>("action");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("notifications"); // of kind 8
    QTest::addColumn<QStringList>("groups");

    const QStringList before{"A", "B"};
    QTest::newRow("add new") << DbAction([](ObjectDataBase &d) { return d.addGroup(QStringLiteral("C")); }) << false
                             << true << 1 << QStringList{"A", "B", "C"};
    // Adding an existing name succeeds and still notifies, though the list stays the same;
    // deleting a missing one below behaves alike.
    QTest::newRow("add existing") << DbAction([](ObjectDataBase &d) { return d.addGroup(QStringLiteral("A")); })
                                  << false << true << 1 << before;
    // The quote and the SQL behind it must be stored as plain text, with table Groups and its rows
    // intact.
    QTest::newRow("add name with quote")
        << DbAction([](ObjectDataBase &d) { return d.addGroup(QStringLiteral("x'); DROP TABLE Groups; --")); })
        << false << true << 1 << QStringList{"A", "B", "x'); DROP TABLE Groups; --"};
    QTest::newRow("add locked") << DbAction([](ObjectDataBase &d) { return d.addGroup(QStringLiteral("C")); })
                                << true << false << 0 << before;
    QTest::newRow("delete") << DbAction([](ObjectDataBase &d) { return d.delGroup(QStringLiteral("A")); }) << false
                            << true << 1 << QStringList{"B"};
    QTest::newRow("delete missing") << DbAction([](ObjectDataBase &d) { return d.delGroup(QStringLiteral("Z")); })
                                    << false << true << 1 << before;
    QTest::newRow("delete locked") << DbAction([](ObjectDataBase &d) { return d.delGroup(QStringLiteral("A")); })
                                   << true << false << 0 << before;
    // The renamed group keeps its place: N stays ahead of B, so the list is not sorted by name.
    QTest::newRow("rename")
        << DbAction([](ObjectDataBase &d) { return d.renameGroup(QStringLiteral("A"), QStringLiteral("N")); })
        << false << true << 1 << QStringList{"N", "B"};
    // Unlike a delete, renaming an unknown group fails and sends nothing. The lower-case "a" also
    // checks that the match is case-sensitive.
    QTest::newRow("rename missing")
        << DbAction([](ObjectDataBase &d) { return d.renameGroup(QStringLiteral("a"), QStringLiteral("N")); })
        << false << false << 0 << before;
    QTest::newRow("rename locked")
        << DbAction([](ObjectDataBase &d) { return d.renameGroup(QStringLiteral("A"), QStringLiteral("N")); })
        << true << false << 0 << before;
    QTest::newRow("member add") << DbAction([](ObjectDataBase &d) { return d.addNodeToGroup(QStringLiteral("B"), 2); })
                                << false << true << 1 << before;
    QTest::newRow("member again") << DbAction([](ObjectDataBase &d) { return d.addNodeToGroup(QStringLiteral("A"), 1); })
                                  << false << true << 0 << before;
}

void tst_ObjectDataBaseLinesGroups::groupChanges()
{
    QFETCH(DbAction, action);
    QFETCH(bool, locked);
    QFETCH(bool, result);
    QFETCH(int, notifications);
    QFETCH(QStringList, groups);

    QVERIFY(db->addGroup(QStringLiteral("A")));
    QVERIFY(db->addGroup(QStringLiteral("B")));
    QVERIFY(db->addNodeToGroup(QStringLiteral("A"), 1));

    // Created after the setup calls so that their notifications are not counted. The lock follows
    // for the same reason of order: set earlier, it would refuse the setup.
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);
    db->setLockWriteAccess(locked);
    QCOMPARE(action(*db), result);
    db->setLockWriteAccess(false);
    QCOMPARE(spy.count(), notifications);
    // Each notification must carry the groups flag and no other change.
    for (const QList<QVariant> &args : qAsConst(spy))
        QCOMPARE(args.at(0).value<Change>(), Change(Change::GroupsChanged));
    QCOMPARE(db->getGroups(), groups);
}

void tst_ObjectDataBaseLinesGroups::copyLine_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<quint16>>("objects");

    // 0x2001 exists only in the destination, so its presence in both rows shows that a copy does
    // not delete objects the source lacks. 0x1000 and 0x6000 arrive only with the wide range.
    QTest::newRow("whole dictionary") << 0x1000 << 0xFFFF << QList<quint16>{0x1000, 0x2000, 0x2001, 0x5FFF, 0x6000};
    QTest::newRow("manufacturer objects") << 0x2000 << 0x5FFF << QList<quint16>{0x2000, 0x2001, 0x5FFF};
}

void tst_ObjectDataBaseLinesGroups::copyLine()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QList<quint16>, objects);

    // The scoped pointer frees the source project even when a QVERIFY leaves the test early.
    QScopedPointer<ObjectDataBase> source(newProject({1}));
    QVERIFY(source);
    for (quint16 index : {0x1000, 0x2000, 0x5FFF, 0x6000})
        addObject(*source, 1, index);
    addPGN(*source, 1, 0xFE00, 0x77);
    addPGN(*source, 1, 0xFE01, 0x55);
    // Needs more than 16 bits, so a PGN number cut to quint16 on the way would show up as 0xFFFF.
    addPGN(*source, 1, 0x1FFFF, 0x55);

    // The destination's object 0x2000 keeps its links; 0x2001 is not in the source.
    addObject(*db, 2, 0x2000, QStringLiteral("old"));
    addObject(*db, 2, 0x2001);
    QVERIFY(db->addConnection(2, 0x2000, 1, 1, 0x6000, 1, 1));

    // The columns are int because the hexadecimal literals in the rows are; both limits fit into
    // quint16.
    QVERIFY(db->copyLineFromDatabase(source.data(), 1, 2, quint16(first), quint16(last)));
    QCOMPARE(db->getIndices(2, 0, 0xFFFF), objects);
    QVERIFY(db->objectEqual(source.data(), 2, 1, 0x2000, 0x2000));
    QCOMPARE(db->getConnectionCount(), 1);
    // PGNs are expected in both data rows, so the object range does not limit them.
    QCOMPARE(db->getPGNs(2, 0x77, false), QList<quint32>{0xFE00});
    QCOMPARE(db->getPGNs(2, 0x55, false), (QList<quint32>{0xFE01, 0x1FFFF}));
    // The source is left as it was.
    QCOMPARE(source->getIndices(1, 0, 0xFFFF), (QList<quint16>{0x1000, 0x2000, 0x5FFF, 0x6000}));

    db->setLockWriteAccess(true);
    QVERIFY(!db->copyLineFromDatabase(source.data(), 1, 1, quint16(first), quint16(last)));
    db->setLockWriteAccess(false);
    QVERIFY(db->getIndices(1, 0, 0xFFFF).isEmpty());
}

void tst_ObjectDataBaseLinesGroups::copyLineOntoItself()
{
    addObject(*db, 1, 0x2000);
    // Source and destination are the same rows here. Clearing the target before reading would lose
    // the subindices checked below.
    QVERIFY(db->copyLineFromDatabase(db, 1, 1, 0x1000, 0xFFFF));
    QCOMPARE(db->getSubIndices(1, 0x2000, 0), (QList<quint8>{0, 1}));
}

void tst_ObjectDataBaseLinesGroups::moveNode()
{
    ObjectDataBase::NODE_DATA_T node;
    node.name = QStringLiteral("Moved");
    QVERIFY(db->addNode(1, node));
    addObject(*db, 1, 0x1000);
    addObject(*db, 1, 0x2000);
    addPGN(*db, 1, 0xFE00, 0x55);
    QVERIFY(db->addConnection(1, 0x2000, 1, 2, 0x6000, 1, 1));
    QVERIFY(db->addGroup(QStringLiteral("G")));
    QVERIFY(db->addNodeToGroup(QStringLiteral("G"), 1));
    ObjectDataBase::SIGNAL_T signal;
    signal.nodeid = 1;
    signal.name = QStringLiteral("s");
    const quint32 sigid = db->addSignal(1, signal);
    // The test takes 0 as a failed insert; the id is kept to check that the signal is moved and
    // not created anew.
    QVERIFY(sigid != 0);
    // The line number is part of this table's name, so the move has to carry the table over to
    // GeneralSettings3, not just update a column.
    QVERIFY(db->executeSql(QStringLiteral("CREATE TABLE IF NOT EXISTS GeneralSettings1 (item text unique, value text)")));
    QVERIFY(db->executeSql(QStringLiteral("INSERT INTO GeneralSettings1 VALUES ('k', 'v')")));

    // A move onto the same number changes nothing.
    QVERIFY(db->moveNode(1, 1));
    QCOMPARE(db->getIndices(1, 0, 0xFFFF), (QList<quint16>{0x1000, 0x2000}));

    QVERIFY(db->moveNode(1, 3));
    QVERIFY(!db->existNode(1));
    QString name;
    QVERIFY(db->getNodeName(3, name));
    QCOMPARE(name, QStringLiteral("Moved"));
    QCOMPARE(db->getIndices(3, 0, 0xFFFF), (QList<quint16>{0x1000, 0x2000}));
    QCOMPARE(db->getPGNs(3, 0x55, false), QList<quint32>{0xFE00});
    QVERIFY(db->isConnected(3, 0x2000, 1, 2, 0x6000, 1));
    QCOMPARE(db->getNodesInGroup(QStringLiteral("G")), QList<quint8>{3});
    QCOMPARE(db->getSignals(3), QList<quint32>{sigid});
    QVERIFY(db->executeSql(QStringLiteral("SELECT value FROM GeneralSettings3 WHERE item = 'k'")));
    // The one column is followed by "|", hence "v|" for the value "v".
    QCOMPARE(db->mSqlResult, QStringList{"v|"});
}

void tst_ObjectDataBaseLinesGroups::moveNodeRefused()
{
    addObject(*db, 1, 0x2000);
    QVERIFY(db->addConnection(1, 0x2000, 1, 2, 0x6000, 1, 1));
    // Locked only after the setup, which needs write access itself.
    db->setLockWriteAccess(true);
    QVERIFY(!db->moveNode(1, 3));
    db->setLockWriteAccess(false);
    QVERIFY(!db->getLastErrorString().isEmpty());
    // Links stay with the line that still holds the objects.
    QVERIFY(db->existNode(1));
    QVERIFY(!db->existNode(3));
    QVERIFY(db->isConnected(1, 0x2000, 1, 2, 0x6000, 1));
}

// The line starts with eleven objects. Six go, five stay and 0x1000 arrives from the source, which
// gives the six indices expected below. The number 454 links the two projects: it marks generated
// subindices here and is the EBProfile setting in the source.
void tst_ObjectDataBaseLinesGroups::specialEBCopy()
{
    QScopedPointer<ObjectDataBase> source(newProject({1}));
    QVERIFY(source);

    addObject(*db, 1, 0x1400, QStringLiteral("rpdo"));   // assistant's receive PDO: goes
    addObject(*db, 1, 0x1401);                           // user's PDO: stays
    addObject(*db, 1, 0x1800, QStringLiteral("tpdo"));   // assistant's transmit PDO: goes
    addObject(*db, 1, 0x1801);                           // stays
    addObject(*db, 1, 0x1001);                           // source lacks it: goes
    addObject(*db, 1, 0x1200);                           // source lacks it: goes
    addObject(*db, 1, 0x1018, QString(), 454);           // generated, source lacks it: goes
    addObject(*db, 1, 0x1019);                           // not generated: stays
    addObject(*db, 1, 0x2000, QStringLiteral("x"), 454); // manufacturer object: stays
    addObject(*db, 1, 0x6000, QString(), 454);           // generated, source lacks it: goes
    addObject(*db, 1, 0x6001, QString(), 454, QStringLiteral("mine")); // in both: merged
    // This link hangs on 0x1400, which is removed, so the link must go too; the connection count
    // of 0 below checks that.
    QVERIFY(db->addConnection(1, 0x1400, 1, 2, 0x6000, 1, 1));

    addObject(*source, 1, 0x1000);
    // Same index as in the destination but another description, to show which side wins in the
    // merge: "mine" stays.
    addObject(*source, 1, 0x6001, QString(), 0, QStringLiteral("theirs"));
    QVERIFY(source->setEnergyBusSettingsValue(QStringLiteral("EBProfile"), QStringLiteral("454")));

    QVERIFY(db->specialEBCopy(source.data(), 1));
    QCOMPARE(db->getIndices(1, 0, 0xFFFF),
             (QList<quint16>{0x1000, 0x1019, 0x1401, 0x1801, 0x2000, 0x6001}));
    QVERIFY(db->objectEqual(source.data(), 1, 1, 0x1000, 0x1000));
    ObjectDataBase::INDEX_DATA_T merged;
    QVERIFY(db->getIndexData(1, 0x6001, merged));
    QCOMPARE(merged.description, QStringLiteral("mine"));
    QCOMPARE(db->getConnectionCount(), 0);
    // The setting was made only in the source, so finding it here shows that the copy includes the
    // EnergyBus settings.
    QCOMPARE(db->getEnergyBusSettingsValue(QStringLiteral("EBProfile")), QStringLiteral("454"));
}

// Picks the application class by the Qt modules in use. The .moc include below is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_ObjectDataBaseLinesGroups)
#include "tst_objectdatabase_linesgroups.moc"
