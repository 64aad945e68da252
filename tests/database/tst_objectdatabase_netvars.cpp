// Network variables: process image positions, the free-place search, new
// variables, the image listing with overlaps, and the clean-ups.

#include "objectdatabase.h"

#include <QtTest>

using Address = ObjectDataBase::SubAddress;

// One variable to create: the object, the sub-index in it and the CAN data type, whose width
// decides how many bytes of the process image it covers. The brace lists in the data functions
// fill the fields by position, so the order of the fields matters.
struct Variable
{
    quint16 index;
    quint8 sub;
    quint16 datatype;
};
using Variables = QList<Variable>;
// QTest columns carry their values through QVariant, which needs these declarations outside any
// namespace. The list is declared as a whole because Variable itself is not a metatype.
Q_DECLARE_METATYPE(Variables)
Q_DECLARE_METATYPE(ObjectDataBase::SubAddress)

namespace {

// The first variable of an object also creates the object and its sub-index 0, so the tests find
// sub-index 0 beside the variables they asked for. A failing QVERIFY marks the test as failed but
// leaves only this helper; the calling test runs on.
void addVariables(ObjectDataBase &db, quint8 line, const Variables &variables)
{
    for (const Variable &v : variables) {
        if (!db.existIndex(line, v.index)) {
            ObjectDataBase::INDEX_DATA_T object;
            object.objecttype = 8;
            QVERIFY(db.addIndex(line, v.index, object));
            QVERIFY(db.addSubIndex(line, v.index, 0, ObjectDataBase::SUBINDEX_DATA_T()));
        }
        ObjectDataBase::SUBINDEX_DATA_T data;
        data.datatype = v.datatype;
        QVERIFY(db.addSubIndex(line, v.index, v.sub, data));
    }
}

// Widened to int so that the expected lists can be written as plain QList<int>.
QList<int> subsOf(const ObjectDataBase &db, quint8 line, quint16 index)
{
    QList<int> result;
    for (quint8 sub : db.getSubIndices(line, index, 0))
        result.append(sub);
    return result;
}

} // namespace

// QTest runs a test slot once per row of the slot with the same name plus _data, with init and
// cleanup around each row. No row sees variables or links left by another one.
class tst_ObjectDataBaseNetVars : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startPos_data();
    void startPos();
    void findFree_data();
    void findFree();
    void addNVObj_data();
    void addNVObj();
    void addNVObjNoPlace();
    void processImage_data();
    void processImage();
    void removeUnused();
    void deleteAll_data();
    void deleteAll();

private:
    ObjectDataBase *db = nullptr;
};

void tst_ObjectDataBaseNetVars::init()
{
    db = new ObjectDataBase;
    QVERIFY(db->createNewDataBase());
    QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db->addNode(2, ObjectDataBase::NODE_DATA_T()));
}

void tst_ObjectDataBaseNetVars::cleanup()
{
    delete db;
    db = nullptr;
}

// The positions follow (objects past the start of the area * 254 + sub - 1) * size in bytes, as an
// object holds the variables 1 to 254. For 0xA4C1:3, one object into an 8 bit area, that is 254 +
// 2 = 256.
void tst_ObjectDataBaseNetVars::startPos_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sub");
    QTest::addColumn<int>("position");

    QTest::newRow("0xA000:1") << 0xA000 << 1 << 0;
    QTest::newRow("0xA000:254") << 0xA000 << 254 << 253;
    QTest::newRow("0xA001:1") << 0xA001 << 1 << 254;
    QTest::newRow("0xA040:1 shares position 0") << 0xA040 << 1 << 0;
    QTest::newRow("0xA0C0:1 16 bit") << 0xA0C0 << 1 << 0;
    QTest::newRow("0xA0C0:2 16 bit") << 0xA0C0 << 2 << 2;
    QTest::newRow("0xA1C0:2 32 bit") << 0xA1C0 << 2 << 4;
    // 0xA300 starts no area of its own. It lies 256 objects past 0xA200, which gives 256 * 254 * 4
    // = 260096.
    QTest::newRow("0xA300 in the 0xA200 area") << 0xA300 << 1 << 256 * 254 * 4;
    QTest::newRow("0xA4C1:3") << 0xA4C1 << 3 << 256;
    // An index below the areas yields 0, which is also the position of a valid first variable, so
    // the result alone does not tell the two apart.
    QTest::newRow("below the areas") << 0x9000 << 5 << 0;
}

void tst_ObjectDataBaseNetVars::startPos()
{
    QFETCH(int, index);
    QFETCH(int, sub);
    QFETCH(int, position);
    QCOMPARE(ObjectDataBase::startPosInProcessImage(quint16(index), quint8(sub)), position);
}

void tst_ObjectDataBaseNetVars::findFree_data()
{
    QTest::addColumn<Variables>("existing");
    QTest::addColumn<int>("datatype");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<ObjectDataBase::SubAddress>("expected");

    QTest::newRow("empty, output") << Variables{} << int(CAN::UNSIGNED8) << true << Address(0xA040, 1);
    QTest::newRow("empty, input") << Variables{} << int(CAN::UNSIGNED8) << false << Address(0xA4C0, 1);
    QTest::newRow("after 0 and 1") << Variables{{0xA040, 1, CAN::UNSIGNED8}, {0xA040, 2, CAN::UNSIGNED8}}
                                   << int(CAN::UNSIGNED8) << true << Address(0xA040, 3);
    // Positions 0 and 5 are taken, so the first gap is position 1, which is sub-index 2.
    QTest::newRow("gap after 0") << Variables{{0xA040, 1, CAN::UNSIGNED8}, {0xA040, 6, CAN::UNSIGNED8}}
                                 << int(CAN::UNSIGNED8) << true << Address(0xA040, 2);
    // Byte 0 is taken and 0xA100:1 would cover bytes 0 and 1. The next 16 bit place starts at byte
    // 2, which is sub-index 2; byte 1 stays unused.
    QTest::newRow("16 bit aligned") << Variables{{0xA040, 1, CAN::UNSIGNED8}} << int(CAN::UNSIGNED16) << true
                                    << Address(0xA100, 2);
    // The variable at 0xA000:1 blocks byte 0 for the input areas too. 0xA640:1 would cover bytes 0
    // to 3, so the answer is sub-index 2 at byte 4.
    QTest::newRow("input area, other line ignored")
        << Variables{{0xA000, 1, CAN::INTEGER8}} << int(CAN::INTEGER32) << false << Address(0xA640, 2);
    // The entry sits at position 127 * 254 + 253 = 32511. The search has to begin at 0, not behind
    // the last entry.
    QTest::newRow("gap before the only entry")
        << Variables{{0xA0BF, 254, CAN::UNSIGNED8}} << int(CAN::UNSIGNED8) << true << Address(0xA040, 1);
    // 0xFFFF with sub-index 0xFF is the answer when there is no place.
    QTest::newRow("type without an area")
        << Variables{{0xA040, 1, CAN::UNSIGNED8}} << int(CAN::UNSIGNED64) << true << Address(0xFFFF, 0xFF);
}

void tst_ObjectDataBaseNetVars::findFree()
{
    QFETCH(Variables, existing);
    QFETCH(int, datatype);
    QFETCH(bool, flag);
    QFETCH(ObjectDataBase::SubAddress, expected);

    addVariables(*db, 1, existing);
    addVariables(*db, 2, {{0xA040, 1, CAN::UNSIGNED8}, {0xA040, 2, CAN::UNSIGNED8}});
    const Address found = db->findFreeNVVariable(1, quint16(datatype), flag);
    QCOMPARE(found.index, expected.index);
    QCOMPARE(int(found.subIndex), int(expected.subIndex));
}

void tst_ObjectDataBaseNetVars::addNVObj_data()
{
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("access");
    QTest::addColumn<int>("mapping");
    QTest::newRow("output") << true << "PLC_ARRAY_UNSIGNED16_OUTPUT" << "ro" << 4;
    QTest::newRow("input") << false << "PLC_ARRAY_UNSIGNED16_INPUT" << "rww" << 3;
}

// The first call has to create the object and its sub-index 0 along with the variable. The second
// finds bytes 0 and 1 taken and adds sub-index 2 to the same object.
void tst_ObjectDataBaseNetVars::addNVObj()
{
    QFETCH(bool, flag);
    QFETCH(QString, name);
    QFETCH(QString, access);
    QFETCH(int, mapping);

    const Address first = db->addNVObj(1, CAN::UNSIGNED16, flag, QStringLiteral("speed"));
    const quint16 base = flag ? 0xA100 : 0xA580;
    QCOMPARE(first.index, base);
    QCOMPARE(int(first.subIndex), 1);
    const Address second = db->addNVObj(1, CAN::UNSIGNED16, flag, QStringLiteral("torque"));
    QCOMPARE(second.index, base);
    QCOMPARE(int(second.subIndex), 2);

    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(db->getIndexData(1, base, object));
    QCOMPARE(object.name, name);
    QCOMPARE(int(object.datatype), int(CAN::UNSIGNED16));
    QCOMPARE(object.objecttype, 8);

    ObjectDataBase::SUBINDEX_DATA_T count, variable;
    QVERIFY(db->getSubIndexData(1, base, 0, count));
    QCOMPARE(count.name, QStringLiteral("Heighest Subindex supported"));
    QCOMPARE(count.defaultvalue, QString());
    QVERIFY(db->getSubIndexData(1, base, 2, variable));
    QCOMPARE(variable.name, QStringLiteral("torque"));
    QCOMPARE(int(variable.datatype), int(CAN::UNSIGNED16));
    QCOMPARE(variable.accesstype, access);
    QCOMPARE(int(variable.pdomapping.toUInt()), mapping);
    QCOMPARE(variable.defaultvalue, QString());
    QCOMPARE(subsOf(*db, 1, base), (QList<int>{0, 1, 2}));
}

void tst_ObjectDataBaseNetVars::addNVObjNoPlace()
{
    addVariables(*db, 1, {{0xA040, 1, CAN::UNSIGNED8}});
    const Address none = db->addNVObj(1, CAN::UNSIGNED64, true, QStringLiteral("x"));
    QCOMPARE(none.index, quint16(0xFFFF));
    QCOMPARE(db->getIndices(1, 0, 0xFFFF), QList<quint16>{0xA040});

    // A variable that could not be written is reported as not placed.
    db->setLockWriteAccess(true);
    const Address refused = db->addNVObj(2, CAN::UNSIGNED8, true, QStringLiteral("x"));
    db->setLockWriteAccess(false);
    QCOMPARE(refused.index, quint16(0xFFFF));
    QVERIFY(!db->getLastErrorString().isEmpty());
    QVERIFY(db->getIndices(2, 0xA000, 0xAFFF).isEmpty());
}

void tst_ObjectDataBaseNetVars::processImage_data()
{
    QTest::addColumn<Variables>("variables");
    QTest::addColumn<QString>("image");

    QTest::newRow("empty") << Variables{} << QString();
    // 0xA0C0:1 covers bytes 0 and 1, and 0xA040:2 starts at byte 1, inside it, so the later
    // position carries the ERROR mark. The listing goes by position, not by index.
    QTest::newRow("overlap") << Variables{{0xA0C0, 1, CAN::INTEGER16}, {0xA040, 2, CAN::UNSIGNED8}}
                             << QStringLiteral("Pos: 0: Index: 0xA0C0 sub: 1 size = 2\n"
                                               "Pos: 1: Index: 0xA040 sub: 2 size = 1 ERROR\n");
    // 0xA040:1 and 0xA0C0:1 both start at byte 0. A position lists one entry, so the one visited
    // last replaces the other and no ERROR appears.
    QTest::newRow("shared position, last visited")
        << Variables{{0xA040, 1, CAN::UNSIGNED8}, {0xA0C0, 1, CAN::INTEGER16}, {0xA0C0, 2, CAN::INTEGER16}}
        << QStringLiteral("Pos: 0: Index: 0xA0C0 sub: 1 size = 2\n"
                          "Pos: 2: Index: 0xA0C0 sub: 2 size = 2\n");
    // Bytes 0 to 3 are taken and the next variable starts at byte 4: touching is not overlapping.
    QTest::newRow("32 bit") << Variables{{0xA1C0, 1, CAN::INTEGER32}, {0xA040, 5, CAN::UNSIGNED8}}
                            << QStringLiteral("Pos: 0: Index: 0xA1C0 sub: 1 size = 4\n"
                                              "Pos: 4: Index: 0xA040 sub: 5 size = 1\n");
}

void tst_ObjectDataBaseNetVars::processImage()
{
    QFETCH(Variables, variables);
    QFETCH(QString, image);
    addVariables(*db, 1, variables);
    QCOMPARE(db->getProcessImage(1), image);
}

void tst_ObjectDataBaseNetVars::removeUnused()
{
    addVariables(*db, 1, {{0xA040, 1, CAN::UNSIGNED8}, {0xA040, 2, CAN::UNSIGNED8}, {0xA040, 3, CAN::UNSIGNED8}});
    addVariables(*db, 2, {{0xA4C0, 1, CAN::UNSIGNED8}});
    // Sub-indices of other objects are not network variables.
    addVariables(*db, 1, {{0x2000, 1, CAN::UNSIGNED8}});
    QVERIFY(db->addConnection(2, 0x6000, 1, 1, 0xA040, 1, 1)); // consumer
    QVERIFY(db->addConnection(1, 0xA040, 3, 2, 0x6000, 1, 1)); // producer

    // A refused clean-up must return false and leave the unused sub-index 2 where it is.
    db->setLockWriteAccess(true);
    QVERIFY(!db->removeUnusedNV());
    db->setLockWriteAccess(false);
    QCOMPARE(subsOf(*db, 1, 0xA040), (QList<int>{0, 1, 2, 3}));

    QVERIFY(db->removeUnusedNV());
    QCOMPARE(subsOf(*db, 1, 0xA040), (QList<int>{0, 1, 3}));
    QCOMPARE(subsOf(*db, 2, 0xA4C0), QList<int>{0});
    QVERIFY(db->existIndex(2, 0xA4C0));
    QCOMPARE(subsOf(*db, 1, 0x2000), (QList<int>{0, 1}));
    QCOMPARE(db->getConnectionCount(), 2);
}

void tst_ObjectDataBaseNetVars::deleteAll_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QList<bool>>("remaining"); // network variables left on lines 0, 1, 2
    QTest::newRow("line 0 stands for 1 to 127") << 0 << QList<bool>{true, false, false};
    QTest::newRow("one line") << 2 << QList<bool>{true, true, false};
}

void tst_ObjectDataBaseNetVars::deleteAll()
{
    QFETCH(int, line);
    QFETCH(QList<bool>, remaining);

    for (quint8 l = 0; l <= 2; ++l)
        addVariables(*db, l, {{0xA040, 1, CAN::UNSIGNED8}, {0xA680, 1, CAN::UNSIGNED32}, {0x2000, 1, CAN::UNSIGNED8}});
    QVERIFY(db->addConnection(2, 0xA680, 1, 0, 0x6000, 1, 1));

    QVERIFY(db->deleteAllNV(quint8(line), true));
    for (quint8 l = 0; l <= 2; ++l) {
        QCOMPARE(!db->getIndices(l, 0xA000, 0xAFFF).isEmpty(), remaining.at(l));
        QVERIFY(db->existIndex(l, 0x2000));
    }
    QCOMPARE(db->getConnectionCount(), 0);
}

// Supplies main(). The moc output is included below because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_MAIN(tst_ObjectDataBaseNetVars)
#include "tst_objectdatabase_netvars.moc"
