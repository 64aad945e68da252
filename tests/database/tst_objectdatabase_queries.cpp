// Object dictionary queries: index ranges, properties, mappable sub-indices
// and the search for free indices and sub-indices.

#include <QtTest>

#include "objectdatabase.h"

using Sub = ObjectDataBase::SUBINDEX_DATA_T;
using Addresses = QList<ObjectDataBase::SubAddress>;
using Indices = QList<quint16>;
using Subs = QList<quint8>;

// Needed for the columns of address lists. The lists of quint16 and quint8 need no such line, as
// Qt handles QList of its built-in types itself.
Q_DECLARE_METATYPE(Addresses)

namespace {
// Builds a sub-index record from a bare mapping code, so the tests can write codes 0 to 4 as
// numbers. The defaults suit tests where type and implementation do not matter.
Sub mapped(quint32 mapping, quint16 datatype = CAN::UNSIGNED8, quint8 implementation = 0)
{
    Sub d;
    d.pdomapping = PDOMapping(static_cast<PDOMapping::PDOMappingType>(mapping));
    d.datatype = datatype;
    d.implementation = implementation;
    return d;
}
} // namespace

class TestObjectDataBaseQueries : public QObject
{
    Q_OBJECT

private:
    // Keeps the order of the list when storing, which lets the tests tell sorted results from
    // results in table order.
    static void addObjects(ObjectDataBase &db, const Indices &indices)
    {
        for (quint16 index : indices)
            QVERIFY(db.addIndex(0, index, ObjectDataBase::INDEX_DATA_T()));
    }
    // The records are default ones; the callers care only about which sub-indices are taken.
    static void addSubs(ObjectDataBase &db, quint16 index, const Subs &subs)
    {
        for (quint8 sub : subs)
            QVERIFY(db.addSubIndex(0, index, sub, Sub()));
    }

private slots:
    void indexRange_data();
    void indexRange();
    void nextFreeIndex_data();
    void nextFreeIndex();
    void nextFreeSubIndex_data();
    void nextFreeSubIndex();
    void mappableSubs();
    void mappableSubsByType_data();
    void mappableSubsByType();
    void byProperty();
    void existSubIndexName();
};

// Expected lists are ascending, while indexRange() stores the objects out of order.
void TestObjectDataBaseQueries::indexRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<Indices>("expected");

    QTest::newRow("both ends included") << 0x1000 << 0x1FFF << Indices{0x1000, 0x1018, 0x1FFF};
    QTest::newRow("whole range") << 0 << 0xFFFF << Indices{0x1000, 0x1018, 0x1FFF, 0x2000, 0xFFFF};
    // A reversed range is empty; the ends are not swapped.
    QTest::newRow("first above last") << 0x1FFF << 0x1000 << Indices{};
    QTest::newRow("single index") << 0x2000 << 0x2000 << Indices{0x2000};
    // These values lie above the signed 16-bit range, so 0xFFFF must still compare as the largest
    // index.
    QTest::newRow("top of the range") << 0x8000 << 0xFFFF << Indices{0xFFFF};
}

void TestObjectDataBaseQueries::indexRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(Indices, expected);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    addObjects(db, {0x2000, 0x1FFF, 0xFFFF, 0x1000, 0x1018}); // stored out of order
    QCOMPARE(db.getIndices(0, quint16(first), quint16(last)), expected);
}

// The search begins with first itself and walks up to the first gap.
void TestObjectDataBaseQueries::nextFreeIndex_data()
{
    QTest::addColumn<Indices>("used");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("expected");

    // 0x2000 and 0x2001 are used, so 0x2002 is the answer; 0x2003 is never reached.
    QTest::newRow("end of the run at first") << Indices{0x2000, 0x2001, 0x2003} << 0x2000 << 0x2002;
    QTest::newRow("first is free") << Indices{0x2000, 0x2001, 0x2003} << 0x2002 << 0x2002;
    QTest::newRow("empty line") << Indices{} << 0x2000 << 0x2000;
    QTest::newRow("used only below first") << Indices{0x1FFF} << 0x2000 << 0x2000;
    // Nothing is free up to the top of the range. The result 0 means "none", and the search does
    // not wrap round to low indices.
    QTest::newRow("run reaches 0xFFFF") << Indices{0xFFFE, 0xFFFF} << 0xFFFE << 0;
}

void TestObjectDataBaseQueries::nextFreeIndex()
{
    QFETCH(Indices, used);
    QFETCH(int, first);
    QFETCH(int, expected);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    addObjects(db, used);
    QCOMPARE(int(db.getNextFreeIndex(0, quint16(first))), expected);
}

// Unlike the index search, the answer follows a sub-index already used at or above first.
void TestObjectDataBaseQueries::nextFreeSubIndex_data()
{
    QTest::addColumn<Subs>("used");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("expected");

    QTest::newRow("after 0, 1, 2") << Subs{0, 1, 2} << 1 << 3;
    // Sub-indices 1 to 4 are free, but the first one used from 1 upwards is 5, so 6 comes back.
    QTest::newRow("first itself never offered") << Subs{0, 5} << 1 << 6;
    // With nothing used there is nothing to follow, and 0xFF reports that no sub-index was found.
    QTest::newRow("no sub-indices") << Subs{} << 0 << 0xFF;
    // The successor of 254 would be 255, which is the "none" value and so cannot be offered.
    QTest::newRow("255 is never free") << Subs{254} << 0 << 0xFF;
    QTest::newRow("gap below first ignored") << Subs{0, 2, 3} << 2 << 4;
}

void TestObjectDataBaseQueries::nextFreeSubIndex()
{
    QFETCH(Subs, used);
    QFETCH(int, first);
    QFETCH(int, expected);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    addObjects(db, {0x2000});
    addSubs(db, 0x2000, used);
    // Converted to int to match the type of the expected column, as QCOMPARE wants both sides
    // alike.
    QCOMPARE(int(db.getNextFreeSubIndex(0, 0x2000, quint8(first))), expected);
}

// Covers the two-argument getMappableSubs(), where the second argument is the lowest index. The
// overload with a third argument takes a datatype in that place.
void TestObjectDataBaseQueries::mappableSubs()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    addObjects(db, {0x0FFF, 0x1A00, 0x2000});
    QVERIFY(db.addSubIndex(0, 0x2000, 2, mapped(1)));
    QVERIFY(db.addSubIndex(0, 0x2000, 1, mapped(3)));
    QVERIFY(db.addSubIndex(0, 0x2000, 3, mapped(0)));
    QVERIFY(db.addSubIndex(0, 0x1A00, 1, mapped(2)));
    QVERIFY(db.addSubIndex(0, 0x0FFF, 1, mapped(1)));   // below first
    // Storing a sub-index succeeds without its object; the mappable query then leaves it out.
    QVERIFY(db.addSubIndex(0, 0x3000, 1, mapped(1)));   // object missing

    // Sorted by index and then sub-index, although 0x2000/2 was stored before 0x2000/1. Sub-index
    // 3 is missing because its mapping code is 0.
    QCOMPARE(db.getMappableSubs(0, quint16(0x1000)),
             (Addresses{{0x1A00, 1}, {0x2000, 1}, {0x2000, 2}}));
    QCOMPARE(db.getSubIndicesMappable(0, 0x2000, 0), (Subs{1, 2}));
    // The last argument is a lower bound and is itself included.
    QCOMPARE(db.getSubIndicesMappable(0, 0x2000, 2), Subs{2});
    // The plain list keeps sub-indices whose object is missing.
    QCOMPARE(db.getSubIndices(0, 0x3000, 0), Subs{1});
    // The plain list ignores the mapping code, so sub-index 3 shows up here.
    QCOMPARE(db.getSubIndices(0, 0x2000, 2), (Subs{2, 3}));
}

// Datatype 0 means no filter by type. The variant flag chooses which mapping codes count.
void TestObjectDataBaseQueries::mappableSubsByType_data()
{
    QTest::addColumn<int>("datatype");
    QTest::addColumn<bool>("variant");
    QTest::addColumn<Addresses>("expected");

    // Sub-indices of one object come in table order (2 was stored before 1).
    QTest::newRow("codes 1, 2, 3") << 0 << false << Addresses{{0x2000, 2}, {0x2000, 1}, {0x2000, 5}, {0x2001, 0}};
    // Against the row above, sub-index 5 with code 3 drops out and sub-index 4 with code 4 comes
    // in.
    QTest::newRow("codes 1, 2, 4") << 0 << true << Addresses{{0x2000, 2}, {0x2000, 1}, {0x2000, 4}, {0x2001, 0}};
    // Sub-index 6 has this type too, but its code 0 keeps it out.
    QTest::newRow("UNSIGNED16 only") << int(CAN::UNSIGNED16) << false << Addresses{{0x2000, 1}, {0x2000, 5}};
}

void TestObjectDataBaseQueries::mappableSubsByType()
{
    QFETCH(int, datatype);
    QFETCH(bool, variant);
    QFETCH(Addresses, expected);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // Stored with 0x2001 first, yet the expected lists begin with 0x2000: objects are sorted while
    // their sub-indices are not. Reordering the inserts below would change the expected results.
    addObjects(db, {0x2001, 0x2000});
    QVERIFY(db.addSubIndex(0, 0x2001, 0, mapped(1)));
    QVERIFY(db.addSubIndex(0, 0x2000, 2, mapped(1)));
    QVERIFY(db.addSubIndex(0, 0x2000, 1, mapped(2, CAN::UNSIGNED16)));
    QVERIFY(db.addSubIndex(0, 0x2000, 4, mapped(4)));
    QVERIFY(db.addSubIndex(0, 0x2000, 5, mapped(3, CAN::UNSIGNED16)));
    QVERIFY(db.addSubIndex(0, 0x2000, 6, mapped(0, CAN::UNSIGNED16)));
    QVERIFY(db.addSubIndex(0, 0x3000, 0, mapped(1))); // object missing

    QCOMPARE(db.getMappableSubs(0, quint16(datatype), variant), expected);
}

void TestObjectDataBaseQueries::byProperty()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    ObjectDataBase::INDEX_DATA_T object;
    object.device_class = QStringLiteral("401");
    QVERIFY(db.addIndex(0, 0x6000, object));
    QVERIFY(db.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
    QVERIFY(db.addIndex(0, 0x6001, object));
    // The device class is matched by the id of its text in the string pool, so the id is looked up
    // after the objects have brought the text in.
    const int classId = db.getStringId(QStringLiteral("401"));

    // Objects: in table order, compared as a number.
    QCOMPARE(db.getIndicesByProperty(0, QStringLiteral("device_class"), QString::number(classId)),
             (Indices{0x6000, 0x6001}));
    // A property must be exactly the name of a column. Were this text pasted into the statement,
    // the condition 1=1 would match rows and the list would not be empty.
    QVERIFY(db.getIndicesByProperty(0, QStringLiteral("device_class) OR (1=1"), QStringLiteral("1")).isEmpty());
    QVERIFY(db.getIndicesByProperty(0, QStringLiteral("nosuchcolumn"), QStringLiteral("1")).isEmpty());

    // Sub-indices: numeric and text matches, without duplicates, objects
    // that exist only.
    QVERIFY(db.addSubIndex(0, 0x2000, 1, mapped(0, CAN::UNSIGNED8, 2)));
    // Stored after sub-index 1 but expected before it, so this result is sorted, unlike the object
    // list above.
    QVERIFY(db.addSubIndex(0, 0x2000, 0, mapped(0, CAN::UNSIGNED8, 2)));
    QVERIFY(db.addSubIndex(0, 0x6000, 0, mapped(0, CAN::UNSIGNED8, 1)));
    // Matches the value but has no object 0x7000, so it must not be listed.
    QVERIFY(db.addSubIndex(0, 0x7000, 0, mapped(0, CAN::UNSIGNED8, 2)));
    QCOMPARE(db.getSubsByProperty(0, QStringLiteral("implementation"), QStringLiteral("2")),
             (Addresses{{0x2000, 0}, {0x2000, 1}}));

    Sub text;
    text.accesstype = QStringLiteral("rww");
    QVERIFY(db.addSubIndex(0, 0x6001, 3, text));
    QCOMPARE(db.getSubsByProperty(0, QStringLiteral("accesstype"), QStringLiteral("rww")),
             (Addresses{{0x6001, 3}}));
    QVERIFY(db.getSubsByProperty(0, QStringLiteral("accesstype; DROP TABLE Objects0"), QStringLiteral("x")).isEmpty());
    // Asks the object table again to show that the odd property name above left it in place.
    QVERIFY(db.existIndex(0, 0x6001));
}

void TestObjectDataBaseQueries::existSubIndexName()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    ObjectDataBase::INDEX_DATA_T object;
    object.description = QStringLiteral("Only a description");
    QVERIFY(db.addIndex(1, 0x2000, object));

    // Any text of the pool counts, on any line.
    QVERIFY(db.existSubIndexName(0, QStringLiteral("Only a description")));
    // The match is exact: a different case or a mere beginning of the text does not count.
    QVERIFY(!db.existSubIndexName(0, QStringLiteral("only a description")));
    QVERIFY(!db.existSubIndexName(0, QStringLiteral("Only a")));
}

// The test class lives in this .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestObjectDataBaseQueries)
#include "tst_objectdatabase_queries.moc"
