// PDO link lists with the signal filter, static mappings, mapped sub-indices
// and the clean-up of unused PDOs.

#include "objectdatabase.h"

#include <QtTest>

using Address = ObjectDataBase::SubAddress;
using AddressList = QList<ObjectDataBase::SubAddress>;
// Qt Test stores table cells by meta type, so this list type has to be declared before
// mappedObjects can use it in addColumn and QFETCH.
Q_DECLARE_METATYPE(AddressList)

namespace {

// Creates the object on the first call for an index and reuses it afterwards, so one index can be
// given several sub-indices in a row. A QVERIFY that fails here marks the test as failed but
// returns only from this helper; the calling test goes on.
void addSub(ObjectDataBase &db, quint8 line, quint16 index, quint8 sub, const QString &value,
            const QString &access = QStringLiteral("ro"), quint32 signalId = 0)
{
    if (!db.existIndex(line, index))
        QVERIFY(db.addIndex(line, index, ObjectDataBase::INDEX_DATA_T()));
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.defaultvalue = value;
    data.accesstype = access;
    data.signalid = signalId;
    QVERIFY(db.addSubIndex(line, index, sub, data));
}

// The line is also written into the signal's nodeid so that both agree. Callers put the returned
// id into a sub-index; connections() takes an id of 0 as a failure.
quint32 addSignal(ObjectDataBase &db, quint8 line, const QString &name, const QString &access)
{
    ObjectDataBase::SIGNAL_T signal;
    signal.nodeid = line;
    signal.name = name;
    signal.accesstype = access;
    return db.addSignal(line, signal);
}

// The five links in connections() have different priorities, so a priority identifies its link.
// Sorting takes the order of the query out of the comparison; connections() checks that order
// separately.
QList<int> priorities(const QList<ObjectDataBase::Connection> &links)
{
    QList<int> result;
    for (const auto &c : links)
        result.append(c.priority);
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

class tst_ObjectDataBaseLinks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connections_data();
    void connections();
    void connectionsFailedQuery();
    void mappingStatic_data();
    void mappingStatic();
    void mappedObjects_data();
    void mappedObjects();
    void removeUnusedPDOs_data();
    void removeUnusedPDOs();
    void removeUnusedPDOsLocked();

private:
    ObjectDataBase *db = nullptr;
};

void tst_ObjectDataBaseLinks::init()
{
    db = new ObjectDataBase;
    QVERIFY(db->createNewDataBase());
    QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
}

void tst_ObjectDataBaseLinks::cleanup()
{
    delete db;
    db = nullptr;
}

void tst_ObjectDataBaseLinks::connections_data()
{
    QTest::addColumn<int>("prodLine"); // -1: the form over every link
    QTest::addColumn<int>("conLine");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QList<int>>("expected"); // priorities

    QTest::newRow("every link, all") << -1 << -1 << true << QList<int>{1, 2, 3, 4, 5};
    // Only link 1 is filtered out: its producing sub-index carries a signal with access type
    // "txmpdo" that belongs to the producer's own line. Link 2 has a signal of type "tx" and
    // stays.
    QTest::newRow("every link, filtered") << -1 << -1 << false << QList<int>{2, 3, 4, 5};
    QTest::newRow("1 to 0, all") << 1 << 0 << true << QList<int>{1, 2, 3, 5};
    QTest::newRow("1 to 0, filtered") << 1 << 0 << false << QList<int>{2, 3, 5};
    QTest::newRow("0 to 1, filtered") << 0 << 1 << false << QList<int>{4};
    QTest::newRow("no links") << 0 << 0 << true << QList<int>{};
}

void tst_ObjectDataBaseLinks::connections()
{
    QFETCH(int, prodLine);
    QFETCH(int, conLine);
    QFETCH(bool, all);
    QFETCH(QList<int>, expected);

    const quint32 multiplexed = addSignal(*db, 1, QStringLiteral("mux"), QStringLiteral("txmpdo"));
    const quint32 plain = addSignal(*db, 1, QStringLiteral("plain"), QStringLiteral("tx"));
    // A "txmpdo" signal of line 0 does not count for a producer on line 1.
    const quint32 otherLine = addSignal(*db, 0, QStringLiteral("other"), QStringLiteral("txmpdo"));
    QVERIFY(multiplexed != 0 && plain != 0 && otherLine != 0);

    addSub(*db, 1, 0x2000, 1, QStringLiteral("0"), QStringLiteral("ro"), multiplexed);
    addSub(*db, 1, 0x2000, 2, QStringLiteral("0"), QStringLiteral("ro"), plain);
    addSub(*db, 1, 0x2000, 3, QStringLiteral("0"), QStringLiteral("ro"), otherLine);
    addSub(*db, 0, 0x2002, 1, QStringLiteral("0"), QStringLiteral("ro"), 999); // no such signal

    QVERIFY(db->addConnection(1, 0x2000, 1, 0, 0x6000, 1, 1));
    QVERIFY(db->addConnection(1, 0x2000, 2, 0, 0x6000, 2, 2));
    // Object 0x2001 is not added on any line, and neither are the consumers 0x6000 and 0x6001, so
    // links do not depend on existing objects. With no signal to find for the producer, the filter
    // keeps link 3.
    QVERIFY(db->addConnection(1, 0x2001, 1, 0, 0x6001, 1, 3)); // producer without a record
    // The producer refers to signal id 999, which finds nothing. An id without a signal does not
    // hide the link, so link 4 stays in the filtered lists.
    QVERIFY(db->addConnection(0, 0x2002, 1, 1, 0x6000, 1, 4));
    QVERIFY(db->addConnection(1, 0x2000, 3, 0, 0x6000, 3, 5));

    const QList<ObjectDataBase::Connection> links =
        prodLine < 0 ? db->getPDOConnections(all) : db->getPDOConnections(quint8(prodLine), quint8(conLine), all);
    QCOMPARE(priorities(links), expected);
    // Links come ordered by producing line. The order among links of the same producer is left
    // open.
    for (int i = 1; i < links.size(); ++i)
        QVERIFY(links.at(i - 1).prodnode <= links.at(i).prodnode);
    if (!links.isEmpty() && prodLine < 0) {
        const ObjectDataBase::Connection first = links.first();
        QCOMPARE(int(first.prodnode), 0);
        QCOMPARE(first.prodindex, quint16(0x2002));
        QCOMPARE(int(first.connode), 1);
        QCOMPARE(first.conindex, quint16(0x6000));
        QCOMPARE(int(first.consub), 1);
    }
}

void tst_ObjectDataBaseLinks::connectionsFailedQuery()
{
    QVERIFY(db->addConnection(1, 0x2000, 1, 0, 0x6000, 1, 1));
    QVERIFY(db->executeSql(QStringLiteral("DROP TABLE Connections")));
    // A failed query gives an empty list, the same result as having no links, so the list alone
    // does not tell a caller which of the two happened.
    QVERIFY(db->getPDOConnections(true).isEmpty());
    QVERIFY(db->getPDOConnections(1, 0, false).isEmpty());
}

void tst_ObjectDataBaseLinks::mappingStatic_data()
{
    QTest::addColumn<QString>("sub0"); // empty: no such sub-index
    QTest::addColumn<QString>("sub1");
    QTest::addColumn<bool>("isStatic");

    // The test asks about communication object 0x1800, whose mapping object is 0x1A00, 0x200
    // higher. Just the row with "rw" in both sub-index 0 and sub-index 1 is not static; one other
    // access type in either place is enough to make it static.
    QTest::newRow("rw, ro") << "rw" << "ro" << true;
    QTest::newRow("rw, rw") << "rw" << "rw" << false;
    QTest::newRow("ro, rw") << "ro" << "rw" << true;
    // The access type is compared with its case, so "RW" counts as not writable here.
    QTest::newRow("RW is not rw") << "RW" << "rw" << true;
    QTest::newRow("no mapping object") << "" << "" << true;
}

void tst_ObjectDataBaseLinks::mappingStatic()
{
    QFETCH(QString, sub0);
    QFETCH(QString, sub1);
    QFETCH(bool, isStatic);

    if (!sub0.isEmpty())
        addSub(*db, 0, 0x1A00, 0, QStringLiteral("1"), sub0);
    if (!sub1.isEmpty())
        addSub(*db, 0, 0x1A00, 1, QStringLiteral("0x20000108"), sub1);
    QCOMPARE(db->isMappingStatic(0, 0x1800), isStatic);
}

void tst_ObjectDataBaseLinks::mappedObjects_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sub");
    QTest::addColumn<bool>("mapped");
    QTest::addColumn<AddressList>("entries");

    // The result lists the mapping entries that refer to the object, as mapping index and
    // sub-index, with 0x1600 before 0x1A00. The comparison includes this order.
    QTest::newRow("hex and decimal entries") << 0x2000 << 1 << true
                                             << AddressList{Address(0x1600, 1), Address(0x1A00, 1)};
    QTest::newRow("above the signed range") << 0xA000 << 1 << true << AddressList{Address(0x1A00, 2)};
    // Sub-index 0 of 0x1600 counts one entry, yet entry 2 is found: both lookups search the stored
    // entries and ignore the count.
    QTest::newRow("octal, beyond the count") << 0x2001 << 1 << true << AddressList{Address(0x1600, 2)};
    // The two lookups differ here. The entry list contains the reference to 0x1001, while
    // isObjectMapped answers false for this index below 0x2000.
    QTest::newRow("below 0x2000") << 0x1001 << 0 << false << AddressList{Address(0x1A00, 3)};
    // The count values 1 and 3 in sub-index 0 would also decode to index 0, sub-index 0. Only
    // entry 3 of 0x1600 is expected, so sub-index 0 is not searched as an entry.
    QTest::newRow("text reads as 0") << 0 << 0 << false << AddressList{Address(0x1600, 3)};
    QTest::newRow("other sub-index") << 0x2000 << 2 << false << AddressList{};
}

void tst_ObjectDataBaseLinks::mappedObjects()
{
    QFETCH(int, index);
    QFETCH(int, sub);
    QFETCH(bool, mapped);
    QFETCH(AddressList, entries);

    // Receive mapping 0x1600 counts 1 entry but holds 3; transmit 0x1A00 holds 3.
    addSub(*db, 0, 0x1600, 0, QStringLiteral("1"));
    // An entry holds the index in its upper 16 bits, then 8 bits of sub-index and 8 bits of
    // length. 0x20000108 is thus index 0x2000, sub-index 1, 8 bits long.
    addSub(*db, 0, 0x1600, 1, QStringLiteral("536871176")); // 0x20000108
    addSub(*db, 0, 0x1600, 2, QStringLiteral("04000200420")); // 0x20010110
    addSub(*db, 0, 0x1600, 3, QStringLiteral("not a number"));
    addSub(*db, 0, 0x1A00, 0, QStringLiteral("3"));
    addSub(*db, 0, 0x1A00, 1, QStringLiteral("0x20000108"));
    // This value is above 0x7FFFFFFF, so it has to be parsed as an unsigned 32-bit number to give
    // index 0xA000.
    addSub(*db, 0, 0x1A00, 2, QStringLiteral("0xA0000108"));
    addSub(*db, 0, 0x1A00, 3, QStringLiteral("0x10010020"));
    // Entries of another line and outside the mapping ranges are not read.
    addSub(*db, 1, 0x1A00, 1, QStringLiteral("0x20000208"));
    addSub(*db, 0, 0x1C00, 1, QStringLiteral("0x20000208"));

    QCOMPARE(db->isObjectMapped(0, quint16(index), quint8(sub)), mapped);
    QCOMPARE(db->getMappingObjectsForObject(0, quint16(index), quint8(sub)), entries);
}

void tst_ObjectDataBaseLinks::removeUnusedPDOs_data()
{
    QTest::addColumn<int>("pdo");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("cobId");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QList<int>>("remaining"); // sub-indices of the mapping object

    QTest::newRow("no entries") << 0x1400 << "0" << "0x201" << false << QList<int>{};
    QTest::newRow("COB-ID 0") << 0x1401 << "1" << "0" << false << QList<int>{};
    // Bit 31 of the COB-ID marks the PDO as not valid, so it counts as unused although it has an
    // entry.
    QTest::newRow("invalid bit") << 0x1402 << "1" << "0x80000202" << false << QList<int>{};
    QTest::newRow("COB-ID no number") << 0x1403 << "1" << "abc" << false << QList<int>{};
    QTest::newRow("node-relative invalid") << 0x1404 << "1" << "$NODEID+0x80000200" << false << QList<int>{};
    QTest::newRow("node-relative COB-ID") << 0x1405 << "1" << "$NODEID+0x200" << true << QList<int>{0, 1};
    QTest::newRow("node-relative, blanks and mixed case") << 0x1406 << "1" << "$NodeID + 0x200" << true
                                                          << QList<int>{0, 1};
    QTest::newRow("node-relative invalid, blanks") << 0x1407 << "1" << "$nodeid + 0x80000200" << false
                                                   << QList<int>{};
    // Sub-index 0 decides how many entries survive: with a count of 2, entries 3 and 4 are deleted
    // and the count itself stays.
    QTest::newRow("count 2 of 4") << 0x1800 << "2" << "0x181" << true << QList<int>{0, 1, 2};
    // The count may exceed the entries present; the four that exist are kept and no others are
    // created.
    QTest::newRow("count 255") << 0x1801 << "255" << "0x182" << true << QList<int>{0, 1, 2, 3, 4};
    // Only the low byte counts: 0x103 & 0xFF is 3, so entry 4 is deleted.
    QTest::newRow("count low byte") << 0x1802 << "0x103" << "0x183" << true << QList<int>{0, 1, 2, 3};
}

void tst_ObjectDataBaseLinks::removeUnusedPDOs()
{
    QFETCH(int, pdo);
    QFETCH(QString, count);
    QFETCH(QString, cobId);
    QFETCH(bool, kept);
    QFETCH(QList<int>, remaining);

    const quint16 comm = quint16(pdo);
    // A mapping object lies 0x200 above its communication object, for example 0x1600 for 0x1400
    // and 0x1A00 for 0x1800.
    const quint16 mapping = quint16(pdo + 0x200);
    addSub(*db, 0, comm, 0, QStringLiteral("2"), QStringLiteral("ro"));
    addSub(*db, 0, comm, 1, cobId, QStringLiteral("rw"));
    addSub(*db, 0, mapping, 0, count, QStringLiteral("rw"));
    for (quint8 sub = 1; sub <= 4; ++sub)
        addSub(*db, 0, mapping, sub, QStringLiteral("0x20000108"), QStringLiteral("rw"));
    // A line's other objects stay as they are.
    addSub(*db, 0, 0x2000, 1, QStringLiteral("0"), QStringLiteral("rw"));
    // The link hangs on entry 4, the last one, so it survives only in the row with count 255,
    // where that entry is kept.
    QVERIFY(db->addConnection(0, mapping, 4, 1, 0x6000, 1, 1));

    QVERIFY(db->removeUnusedPDOsAndMakeOtherPDOsstatic(0));

    QCOMPARE(db->existIndex(0, comm), kept);
    QCOMPARE(db->existIndex(0, mapping), kept);
    QList<int> subs;
    for (quint8 sub : db->getSubIndices(0, mapping, 0))
        subs.append(sub);
    QCOMPARE(subs, remaining);
    // The kept entries and the count were "rw" and must now be "const", which is what makes the
    // mapping static. For a removed PDO the list is empty and nothing is checked here.
    for (int sub : remaining) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        QVERIFY(db->getSubIndexData(0, mapping, quint8(sub), data));
        QCOMPARE(data.accesstype, QStringLiteral("const"));
    }
    if (kept) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        QVERIFY(db->getSubIndexData(0, comm, 1, data));
        QCOMPARE(data.accesstype, QStringLiteral("rw")); // communication objects unchanged
    }
    // The link of entry 4 goes with the entry.
    QCOMPARE(db->getConnectionCount(), remaining.contains(4) ? 1 : 0);
    ObjectDataBase::SUBINDEX_DATA_T other;
    QVERIFY(db->getSubIndexData(0, 0x2000, 1, other));
    QCOMPARE(other.accesstype, QStringLiteral("rw"));
}

void tst_ObjectDataBaseLinks::removeUnusedPDOsLocked()
{
    // COB-ID 0 and a count of 0 make this PDO unused, so the clean-up has something to delete and
    // can run into the lock.
    addSub(*db, 0, 0x1400, 1, QStringLiteral("0"));
    addSub(*db, 0, 0x1600, 0, QStringLiteral("0"));
    // The lock has to follow the two addSub calls, because adding objects is refused while it is
    // set.
    db->setLockWriteAccess(true);
    // The refused deletions are reported, and nothing changed.
    QVERIFY(!db->removeUnusedPDOsAndMakeOtherPDOsstatic(0));
    QVERIFY(!db->getLastErrorString().isEmpty());
    db->setLockWriteAccess(false);
    QVERIFY(db->existIndex(0, 0x1400));
    QVERIFY(db->existIndex(0, 0x1600));
}

QTEST_MAIN(tst_ObjectDataBaseLinks)
#include "tst_objectdatabase_links.moc"
