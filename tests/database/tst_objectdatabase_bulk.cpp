// Bulk writers of the importers: parameter groups with their SPNs and raw
// CAN messages with their data elements in one transaction, updating the
// rows a line has and inserting the others, refused while write-locked.

#include "objectdatabase.h"

#include <QSignalSpy>
#include <QtTest>

using PGN = ObjectDataBase::PGN;
using SPN = ObjectDataBase::SPN;

// Seeds a database through the single-record writers, hands a mixed batch to a bulk writer and
// reads the outcome back through the getters. The seeded rows overlap the batch on purpose, so a
// test sees both what is overwritten and what must survive under the other direction. The tests
// share only the db pointer, and init and cleanup give each of them a new database, so they may
// run in any order or alone.
class tst_ObjectDataBaseBulk : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void groupsUpdatedOrInserted();
    void messagesReplaced();
    void refusedWhileLocked();

private:
    // The text fields derive from the name, so a check can tell which record a row came from:
    // "WheelSpeed" gives "WheelSpeed text" and "wheelspeed". The owning group is not set here; it
    // comes from the addSPN arguments or the enclosing PGNWithSPNs.
    static SPN spn(quint32 number, const QString &name, quint8 pos)
    {
        SPN s;
        s.spnnumber = number;
        s.name = name;
        s.desc = name + QStringLiteral(" text");
        s.pos = pos;
        s.datatype = 5;
        s.varname = name.toLower();
        s.bitsize = 8;
        return s;
    }

    // Owned by the fixture and valid only between init and cleanup.
    ObjectDataBase *db = nullptr;
};

void tst_ObjectDataBaseBulk::init()
{
    db = new ObjectDataBase;
    QVERIFY(db->createNewDataBase());
}

// A failed QVERIFY or QCOMPARE returns from the test at once, so the database is freed here, not
// at the end of each test.
void tst_ObjectDataBaseBulk::cleanup()
{
    delete db;
    db = nullptr;
}

void tst_ObjectDataBaseBulk::groupsUpdatedOrInserted()
{
    PGN old;
    old.name = QStringLiteral("Old");
    old.direction = 0x55;
    QVERIFY(db->addPGN(0, 0xFEF1, old));
    QVERIFY(db->addSPN(0, 0xFEF1, 0x55, 84, spn(84, QStringLiteral("Before"), 3)));
    // The same number in the other direction is another group.
    old.direction = 0x77;
    QVERIFY(db->addPGN(0, 0xFEF1, old));

    ObjectDataBase::PGNWithSPNs ccvs;
    ccvs.number = 0xFEF1;
    ccvs.data.name = QStringLiteral("CCVS");
    ccvs.data.desc = QStringLiteral("Cruise control");
    ccvs.data.priority = 6;
    ccvs.data.cycletime_ms = 100;
    ccvs.data.mappingcount = 2;
    ccvs.data.direction = 0x55;
    // SPN 84 already exists at position 3 and must move to 1, while 70 is new. They are given in
    // descending order, yet read back below as 70, 84.
    ccvs.spns = {spn(84, QStringLiteral("WheelSpeed"), 1), spn(70, QStringLiteral("ParkingBrake"), 0)};
    // The number keeps its default, which the checks below expect to be 0.
    ObjectDataBase::PGNWithSPNs tsc1;
    tsc1.data.name = QStringLiteral("TSC1");
    tsc1.data.direction = 0x55;
    tsc1.spns = {spn(695, QStringLiteral("Mode"), 0)};

    // Attached after the seeding writes, so it counts only what the bulk call emits.
    QSignalSpy notifications(db, &ObjectDataBase::updateNotify);
    QVERIFY(db->addPGNsWithSPNs(0, {ccvs, tsc1}));
    QCOMPARE(notifications.count(), 0);

    QCOMPARE(db->getPGNs(0, 0x55, false), (QList<quint32>{0, 0xFEF1}));
    PGN stored;
    QVERIFY(db->getPGNData(0, 0xFEF1, 0x55, stored));
    QCOMPARE(stored.name, QStringLiteral("CCVS"));
    QCOMPARE(stored.desc, QStringLiteral("Cruise control"));
    QCOMPARE(stored.priority, quint8(6));
    QCOMPARE(stored.cycletime_ms, quint16(100));
    QCOMPARE(stored.mappingcount, quint16(2));
    QCOMPARE(db->getPGNName(0, 0xFEF1, 0x77), QStringLiteral("Old"));
    QCOMPARE(db->getSPNs(0, 0xFEF1, 0x55), (QList<quint32>{70, 84}));
    SPN wheel;
    QVERIFY(db->getSPNData(0, 0xFEF1, 0x55, 84, wheel));
    QCOMPARE(wheel.name, QStringLiteral("WheelSpeed"));
    QCOMPARE(wheel.desc, QStringLiteral("WheelSpeed text"));
    QCOMPARE(wheel.varname, QStringLiteral("wheelspeed"));
    QCOMPARE(wheel.pos, quint8(1));
    QCOMPARE(wheel.bitsize, quint16(8));
    // Here the SPN number comes before the direction, the reverse of getSPNData; both are plain
    // integers, so a swap would still compile.
    QCOMPARE(db->getSPNDataType(0, 0, 695, 0x55), quint16(5));

    const QHash<quint32, QSet<quint32>> numbers = db->getSPNNumbersByPGN(0, 0x55);
    QCOMPARE(numbers.value(0xFEF1), (QSet<quint32>{70, 84}));
    QCOMPARE(numbers.value(0), QSet<quint32>{695});
    // The 0x77 group exists but has no SPNs, and such a group gets no entry in the hash.
    QVERIFY(db->getSPNNumbersByPGN(0, 0x77).isEmpty());
}

void tst_ObjectDataBaseBulk::messagesReplaced()
{
    ObjectDataBase::CANID old;
    old.name = QStringLiteral("Old");
    old.direction = 0x55;
    QVERIFY(db->addCANID(0, 0x100, old));
    // Elements 0 to 2 are seeded and the new message brings one, so 1 and 2 must disappear rather
    // than linger beside the replaced 0.
    for (quint32 n = 0; n < 3; ++n)
        QVERIFY(db->addDataElement(0, 0x100, 0x55, n, ObjectDataBase::DataElement()));
    QVERIFY(db->addDataElement(0, 0x100, 0x77, 0, ObjectDataBase::DataElement()));

    ObjectDataBase::CANIDWithElements message;
    message.id = 0x100;
    message.data.name = QStringLiteral("New");
    message.data.direction = 0x55;
    message.data.mappingcount = 1;
    ObjectDataBase::DataElement element;
    element.name = QStringLiteral("Speed");
    element.pos = 8;
    element.bitsize = 16;
    element.datatype = 6;
    message.elements = {element};
    // The copy keeps direction 0x55; clearing its elements covers a message stored without any.
    ObjectDataBase::CANIDWithElements other = message;
    other.id = 0x20000800;
    other.data.name = QStringLiteral("Other");
    other.elements.clear();

    QVERIFY(db->replaceCANIDsWithElements(0, {message, other}));
    QCOMPARE(db->getCANIDs(0, 0x55), (QList<quint32>{0x100, 0x20000800}));
    QCOMPARE(db->getCANIDName(0, 0x100, 0x55), QStringLiteral("New"));
    QCOMPARE(db->getDataElements(0, 0x100, 0x55), QList<quint32>{0});
    // Elements of the other direction stay.
    QCOMPARE(db->getDataElements(0, 0x100, 0x77), QList<quint32>{0});
    ObjectDataBase::DataElement stored;
    QVERIFY(db->getDataElementData(0, 0x100, 0x55, 0, stored));
    QCOMPARE(stored.name, QStringLiteral("Speed"));
    QCOMPARE(stored.pos, quint8(8));
    QCOMPARE(stored.bitsize, quint16(16));
    QCOMPARE(db->getDataElements(0, 0x20000800, 0x55), QList<quint32>());
}

void tst_ObjectDataBaseBulk::refusedWhileLocked()
{
    ObjectDataBase::PGNWithSPNs group;
    group.data.direction = 0x55;
    ObjectDataBase::CANIDWithElements message;
    message.data.direction = 0x55;
    db->setLockWriteAccess(true);
    QVERIFY(!db->addPGNsWithSPNs(0, {group}));
    QVERIFY(!db->replaceCANIDsWithElements(0, {message}));
    db->setLockWriteAccess(false);
    QCOMPARE(db->getPGNs(0, 0, false), QList<quint32>());
    QCOMPARE(db->getCANIDs(0, 0), QList<quint32>());
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_ObjectDataBaseBulk)
#include "tst_objectdatabase_bulk.moc"
