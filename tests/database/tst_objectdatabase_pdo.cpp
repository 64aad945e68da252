// PDO links between lines, the link test, and the lock marks.

#include "objectdatabase.h"

#include <QtTest>

#include <functional>

using DbAction = std::function<void(ObjectDataBase &)>;
// QtTest keeps column values in QVariant, so the std::function type has to be known to the
// meta-type system before addColumn and QFETCH can use it. The macro specializes a Qt template and
// so stands outside the unnamed namespace.
Q_DECLARE_METATYPE(DbAction)

namespace {

QStringList links(ObjectDataBase &db)
{
    // Sorting by all seven columns gives a fixed order whatever the order of insertion, so the
    // result can be compared with literal lists. A row comes back as one string with '|' after
    // each column, for example "1|8448|1|0|8448|1|1|".
    db.executeSql(QStringLiteral("SELECT prodnode, prodindex, prodsub, connode, conindex, consub, "
                                 "priority FROM Connections ORDER BY prodnode, prodindex, prodsub, "
                                 "connode, conindex, consub, priority"));
    return db.mSqlResult;
}

// Writes the sub-index row by plain SQL and adds no object row; the link tests below find the
// datatype all the same. A failing QVERIFY returns from this helper only, so the calling test runs
// on but is still reported as failed.
void addSub(ObjectDataBase &db, quint8 line, quint16 index, quint8 sub, quint16 datatype)
{
    // The line number is part of the table name, and SQL placeholders can stand for values only,
    // so it goes in through arg().
    QVERIFY(db.executeSql(QStringLiteral("INSERT INTO SubObjects%1 (objectindex, subindex, datatype, "
                                         "accesstype, implementation) VALUES (?, ?, ?, 'rw', 0)")
                              .arg(line),
                          {index, sub, datatype}));
}

// Links of the removal fixture; priorities tell the rows apart.
void addFixtureLinks(ObjectDataBase &db)
{
    // Arguments are producer line, index and sub, then consumer line, index and sub, then
    // priority. Address 1/0x2000/1 produces in row 1 and consumes in rows 3 and 4, which lets the
    // removals tell the two roles apart.
    db.addConnection(1, 0x2000, 1, 0, 0x6000, 1, 1);
    db.addConnection(1, 0x2000, 2, 0, 0x6000, 2, 2);
    db.addConnection(0, 0x2001, 1, 1, 0x2000, 1, 3);
    db.addConnection(2, 0x2002, 1, 1, 0x2000, 1, 4);
    db.addConnection(2, 0x2002, 1, 0, 0x6001, 1, 5);
}

} // namespace

// QtTest runs init and cleanup around each data row, so links, types and locks of one row cannot
// leak into the next.
class tst_ObjectDataBasePDO : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void duplicateLinks();
    void removals_data();
    void removals();
    void getters();
    void renumbering();
    void linkTest_data();
    void linkTest();
    void cachedLinkTest();
    void locks_data();
    void locks();

private:
    ObjectDataBase *db = nullptr;
};

void tst_ObjectDataBasePDO::init()
{
    db = new ObjectDataBase;
    QVERIFY(db->createNewDataBase());
    QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db->addNode(2, ObjectDataBase::NODE_DATA_T()));
}

void tst_ObjectDataBasePDO::cleanup()
{
    delete db;
    db = nullptr;
}

// Links have no unique key: writing the same one twice gives two rows, and the count is a count of
// rows.
void tst_ObjectDataBasePDO::duplicateLinks()
{
    QVERIFY(db->addConnection(1, 0x2000, 1, 0, 0x6000, 1, 3));
    QVERIFY(db->addConnection(1, 0x2000, 1, 0, 0x6000, 1, 3));
    QCOMPARE(db->getConnectionCount(), 2);
    QVERIFY(db->isConnected(1, 0x2000, 1, 0, 0x6000, 1));
    // Removal matches on the six ends, so one call takes both copies.
    QVERIFY(db->removeConnnection(1, 0x2000, 1, 0, 0x6000, 1));
    QCOMPARE(db->getConnectionCount(), 0);
    QVERIFY(!db->isConnected(1, 0x2000, 1, 0, 0x6000, 1));
}

// Each row gives an action to run on the fixture and the priorities that must be left, as sorted
// text.
void tst_ObjectDataBasePDO::removals_data()
{
    QTest::addColumn<DbAction>("action");
    QTest::addColumn<QStringList>("remaining"); // priorities of the rows left

    // The lambda is wrapped explicitly because the value streamed in must have the exact type of
    // the column.
    QTest::newRow("six ends") << DbAction([](ObjectDataBase &d) { d.removeConnnection(1, 0x2000, 2, 0, 0x6000, 2); })
                              << QStringList{"1", "3", "4", "5"};
    QTest::newRow("line") << DbAction([](ObjectDataBase &d) { d.removeConnnection(0); })
                          << QStringList{"4"};
    // Rows 1 and 2 go as producers and rows 3 and 4 as consumers.
    QTest::newRow("line, index") << DbAction([](ObjectDataBase &d) { d.removeConnnection(1, 0x2000); })
                                 << QStringList{"5"};
    // Row 2 survives here because its producer end has sub-index 2.
    QTest::newRow("line, index, sub") << DbAction([](ObjectDataBase &d) { d.removeConnnection(1, 0x2000, 1); })
                                      << QStringList{"2", "5"};
    QTest::newRow("producer") << DbAction([](ObjectDataBase &d) { d.removeProducerConnections(2, 0x2002, 1); })
                              << QStringList{"1", "2", "3"};
    // Row 1 has the same address at its producer end and must stay.
    QTest::newRow("consumer") << DbAction([](ObjectDataBase &d) { d.removeConsumerConnection(1, 0x2000, 1); })
                              << QStringList{"1", "2", "5"};
    QTest::newRow("clear all") << DbAction([](ObjectDataBase &d) { d.clearConnections(0, 0); })
                               << QStringList{};
    QTest::newRow("clear 1 to 0") << DbAction([](ObjectDataBase &d) { d.clearConnections(1, 0); })
                                  << QStringList{"3", "4", "5"};
    // The six ends select row 3 and its priority becomes 9, so "3" vanishes from the list and "9"
    // appears.
    QTest::newRow("priority") << DbAction([](ObjectDataBase &d) {
                                     ObjectDataBase::Connection c;
                                     c.prodnode = 0; c.prodindex = 0x2001; c.prodsub = 1;
                                     c.connode = 1; c.conindex = 0x2000; c.consub = 1; c.priority = 9;
                                     QVERIFY(d.updateConnectionPriority(c));
                                 })
                              << QStringList{"1", "2", "4", "5", "9"};
}

void tst_ObjectDataBasePDO::removals()
{
    QFETCH(DbAction, action);
    QFETCH(QStringList, remaining);

    addFixtureLinks(*db);
    action(*db);
    QStringList priorities;
    // Field 6 of the split row is the priority, the last of the seven columns; the closing '|'
    // adds an empty field after it.
    for (const QString &l : links(*db))
        priorities << l.split('|').at(6);
    // links() orders by the ends, not by priority. Text sorting is enough because the priorities
    // have one digit.
    priorities.sort();
    QCOMPARE(priorities, remaining);
}

void tst_ObjectDataBasePDO::getters()
{
    addFixtureLinks(*db);
    QCOMPARE(db->getProducerNode(0, 0x6001, 1), quint8(2));
    QCOMPARE(db->getProducer(0, 0x6000, 2), ObjectDataBase::SubAddress(0x2000, 2));
    QCOMPARE(db->getConsumer(0, 0x2001, 1), ObjectDataBase::SubAddress(0x2000, 1));
    QVERIFY(db->isProducerConnected(2, 0x2002, 1));
    QVERIFY(db->isConsumerConnected(1, 0x2000, 1));
    // This address is in row 2, but as a producer, so it does not count as a consumer.
    QVERIFY(!db->isConsumerConnected(1, 0x2000, 2));

    QCOMPARE(db->getProducerNode(0, 0x7000, 1), quint8(0));
    QCOMPARE(db->getProducer(0, 0x7000, 1), ObjectDataBase::SubAddress(0, 0));
    QCOMPARE(db->getConsumer(2, 0x7000, 1), ObjectDataBase::SubAddress(0, 0));
    QVERIFY(!db->isProducerConnected(0, 0x7000, 1));
}

void tst_ObjectDataBasePDO::renumbering()
{
    // This link has 0x2000 at both ends and on two lines, so the renumbering must change both:
    // 0x2100 is 8448. The second link uses 0x2001 and 0x2002 (8193 and 8194) and must stay as it
    // is.
    db->addConnection(1, 0x2000, 1, 0, 0x2000, 1, 1);
    db->addConnection(2, 0x2001, 1, 1, 0x2002, 1, 2);
    db->updateConnections(0x2000, 0x2100);
    QCOMPARE(links(*db), QStringList({"1|8448|1|0|8448|1|1|", "2|8193|1|1|8194|1|2|"}));

    QVERIFY(db->moveConnections(1, 5));
    QCOMPARE(links(*db), QStringList({"2|8193|1|5|8194|1|2|", "5|8448|1|0|8448|1|1|"}));
}

// The columns are int so that plain literals fit them; linkTest() narrows the values for the call.
void tst_ObjectDataBasePDO::linkTest_data()
{
    QTest::addColumn<int>("prodLine");
    QTest::addColumn<int>("prodIndex");
    QTest::addColumn<int>("prodSub");
    QTest::addColumn<int>("conLine");
    QTest::addColumn<int>("conIndex");
    QTest::addColumn<int>("conSub");
    QTest::addColumn<bool>("possible");

    // Line 1: 0x2000/1 UNSIGNED16, 0x2000/2 UNSIGNED8; line 2: 0x6000/1 UNSIGNED16.
    QTest::newRow("same type") << 1 << 0x2000 << 1 << 2 << 0x6000 << 1 << true;
    QTest::newRow("other type") << 1 << 0x2000 << 2 << 2 << 0x6000 << 1 << false;
    // Two missing sub-indices count as having the same type, while one missing against one present
    // is a mismatch.
    QTest::newRow("both absent") << 1 << 0x3000 << 1 << 2 << 0x3000 << 1 << true;
    QTest::newRow("one absent") << 1 << 0x2000 << 1 << 2 << 0x3000 << 1 << false;
    // The types are equal here, so the refusal comes from the line alone.
    QTest::newRow("same line") << 1 << 0x2000 << 1 << 1 << 0x2000 << 1 << false;
    QTest::newRow("producer index 0") << 1 << 0 << 1 << 2 << 0x6000 << 1 << false;
    QTest::newRow("consumer index 0") << 1 << 0x2000 << 1 << 2 << 0 << 1 << false;
    QTest::newRow("producer any") << 1 << 0xFFFF << 0xFF << 2 << 0x6000 << 1 << true;
    // The wildcard skips the type comparison: this producer is UNSIGNED8, which was refused
    // against 0x6000/1 above.
    QTest::newRow("consumer any") << 1 << 0x2000 << 2 << 2 << 0xFFFF << 0xFF << true;
    // The rule against links within one line is stronger than the wildcard.
    QTest::newRow("any on same line") << 1 << 0xFFFF << 0xFF << 1 << 0xFFFF << 0xFF << false;
}

void tst_ObjectDataBasePDO::linkTest()
{
    QFETCH(int, prodLine);
    QFETCH(int, prodIndex);
    QFETCH(int, prodSub);
    QFETCH(int, conLine);
    QFETCH(int, conIndex);
    QFETCH(int, conSub);
    QFETCH(bool, possible);

    addSub(*db, 1, 0x2000, 1, CAN::UNSIGNED16);
    addSub(*db, 1, 0x2000, 2, CAN::UNSIGNED8);
    addSub(*db, 2, 0x6000, 1, CAN::UNSIGNED16);
    QCOMPARE(db->isConnectionPossible(quint8(prodLine), quint16(prodIndex), quint8(prodSub),
                                      quint8(conLine), quint16(conIndex), quint8(conSub)),
             possible);
}

// The form with a seventh argument takes datatypes from a cache filled by
// initPossibleConnectionQuery() and hands back the producer's type.
void tst_ObjectDataBasePDO::cachedLinkTest()
{
    addSub(*db, 1, 0x2000, 1, CAN::UNSIGNED16);
    addSub(*db, 1, 0x2000, 2, CAN::UNSIGNED8);
    addSub(*db, 2, 0x6000, 1, CAN::UNSIGNED16);

    // Before any fill every key is missing: distinct lines pass with type 0.
    quint16 type = 99;
    // The rows are already in the tables, yet the type comes back as 0, which shows that this form
    // does not read them itself. The start value 99 proves that the argument was written.
    QVERIFY(db->isConnectionPossible(1, 0x2000, 1, 2, 0x6000, 1, type));
    QCOMPARE(type, quint16(0));

    db->initPossibleConnectionQuery(1, 2);
    QVERIFY(db->isConnectionPossible(1, 0x2000, 1, 2, 0x6000, 1, type));
    QCOMPARE(type, quint16(CAN::UNSIGNED16));
    // A type mismatch still reports the producer's type, unlike the refusals further down.
    QVERIFY(!db->isConnectionPossible(1, 0x2000, 2, 2, 0x6000, 1, type));
    QCOMPARE(type, quint16(CAN::UNSIGNED8));
    QVERIFY(db->isConnectionPossible(1, 0x3000, 1, 2, 0x3000, 1, type));
    // No wildcard in this form: 0xFFFF/0xFF is an ordinary (missing) key.
    QVERIFY(!db->isConnectionPossible(1, 0xFFFF, 0xFF, 2, 0x6000, 1, type));
    // Refused pairs leave the type as it was.
    type = 42;
    // First a pair on one line, then a producer index of 0; both are turned down before the type
    // is written.
    QVERIFY(!db->isConnectionPossible(1, 0x2000, 1, 1, 0x6000, 1, type));
    QVERIFY(!db->isConnectionPossible(1, 0, 1, 2, 0x6000, 1, type));
    QCOMPARE(type, quint16(42));

    // The cache does not follow later edits until it is filled again.
    QVERIFY(db->executeSql("UPDATE SubObjects2 SET datatype = 5"));
    // The consumer's stored type now differs from the producer's, but the old cached one still
    // matches. Only the second fill makes the change visible.
    QVERIFY(db->isConnectionPossible(1, 0x2000, 1, 2, 0x6000, 1, type));
    db->initPossibleConnectionQuery(1, 2);
    QVERIFY(!db->isConnectionPossible(1, 0x2000, 1, 2, 0x6000, 1, type));
}

void tst_ObjectDataBasePDO::locks_data()
{
    QTest::addColumn<bool>("mapping");
    QTest::newRow("LockedPDOs") << false;
    QTest::newRow("LockedMappings") << true;
}

// One body checks both lock tables; the lambdas choose the matching set of functions from the data
// row.
void tst_ObjectDataBasePDO::locks()
{
    QFETCH(bool, mapping);
    auto set = [&](quint8 l, quint16 i, bool on) {
        mapping ? db->setLockedMapping(l, i, on) : db->setLockedPdo(l, i, on);
    };
    auto is = [&](quint8 l, quint16 i) { return mapping ? db->isMappingLocked(l, i) : db->isPdoLocked(l, i); };
    auto list = [&](quint8 l) { return mapping ? db->getLockedMappings(l) : db->getLockedPDOs(l); };
    auto clearLine = [&](quint8 l) { return mapping ? db->clearLockedMappings(l) : db->clearLockedPDOs(l); };
    auto clearAll = [&] { return mapping ? db->clearLockedMappings() : db->clearLockedPDOs(); };
    const QString table = mapping ? "LockedMappings" : "LockedPDOs";

    set(1, 0x1800, true);
    set(1, 0x1800, true);
    // Locking twice must leave a single row, otherwise one unlock might not be enough.
    db->executeSql(QStringLiteral("SELECT count(*) FROM %1").arg(table));
    QCOMPARE(db->mSqlResult, QStringList{"1|"});
    QVERIFY(is(1, 0x1800));
    set(1, 0x1800, false);
    QVERIFY(!is(1, 0x1800));

    set(1, 0x1803, true);
    set(1, 0x1801, true);
    set(2, 0x1802, true);
    QCOMPARE(list(1), QList<unsigned short>({0x1801, 0x1803}));
    QVERIFY(clearLine(1));
    QVERIFY(list(1).isEmpty());
    QCOMPARE(list(2), QList<unsigned short>{0x1802});
    // Without an argument the call clears the locks of the remaining lines too.
    QVERIFY(clearAll());
    QVERIFY(list(2).isEmpty());
}

// Supplies main(). The moc output is included below because the Q_OBJECT class is declared in a
// .cpp file.
QTEST_MAIN(tst_ObjectDataBasePDO)
#include "tst_objectdatabase_pdo.moc"
