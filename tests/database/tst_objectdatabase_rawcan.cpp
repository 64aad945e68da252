// Raw CAN messages and their data elements: storage, readers, copying
// between databases and comparison.

#include "objectdatabase.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using ChangeSet = ObjectDataBase::ChangeSet;
using CANID = ObjectDataBase::CANID;
using DataElement = ObjectDataBase::DataElement;
using DbChange = std::function<void(ObjectDataBase &)>;
// Lets equal_data() pass a change to the second database as a column value. Like the other Qt
// meta-type macros it has to be used at global scope.
Q_DECLARE_METATYPE(DbChange)

namespace {

// Neither direction is 0, because getCANIDs() takes 0 as "both directions".
const quint8 TX = 0x55;
const quint8 RX = 0x77;
// Bit 29 lies just above the 29 bits of an extended CAN identifier, so the flag cannot collide
// with identifier bits.
const quint32 EXTENDED = 0x20000000;

// Builds an expected notification. Changes to a whole message carry element number 0.
ChangeSet change(qint32 kind, quint8 line, quint32 canId, quint32 element, quint8 direction)
{
    ChangeSet c(kind, line);
    c.canId = canId;
    c.dataElement = element;
    c.direction = direction;
    return c;
}

// Returns the recorded notifications in the order they were sent and empties the spy, so each call
// reports only what happened since the one before.
QList<ChangeSet> changes(QSignalSpy &spy)
{
    QList<ChangeSet> list;
    // qAsConst keeps the loop from detaching the spy's list.
    for (const QList<QVariant> &args : qAsConst(spy))
        list << args.at(0).value<ChangeSet>();
    spy.clear();
    return list;
}

// Gives the statement's rows as text, which makes it easy to compare table contents before and
// after a step.
QStringList rows(ObjectDataBase &db, const QString &statement)
{
    db.executeSql(statement);
    return db.mSqlResult;
}

// The element count is whatever the caller says; nothing here ties it to elements really stored.
// The id stays unset because the writer takes it as an argument.
CANID message(const QString &name, quint8 direction, quint16 elements = 0)
{
    CANID m;
    m.name = name;
    m.desc = name + QStringLiteral(" description");
    m.cycletime_ms = 100;
    m.inhibittime_ms = 5;
    m.mappingcount = elements;
    m.direction = direction;
    return m;
}

// Number, message id and direction are left out, since addDataElement() gets them as arguments.
// Tests adjust single fields of the result where they need a difference.
DataElement element(const QString &name, quint8 pos, quint8 implementation = 2)
{
    DataElement e;
    e.pos = pos;
    e.name = name;
    e.desc = name + QStringLiteral(" text");
    e.defaultvalue = QStringLiteral("3");
    e.datatype = CAN::UNSIGNED16;
    e.implementation = implementation;
    e.varname = QStringLiteral("v_") + name;
    e.bitsize = 16;
    return e;
}

// Stores a message whose count agrees with its elements, with each element's position equal to its
// number. For {0, 1} this gives E0 and E1 and a count of 2.
void addMessage(ObjectDataBase &db, quint8 line, quint32 id, quint8 direction,
                const QList<quint32> &elements, const QString &name = QStringLiteral("M"))
{
    QVERIFY(db.addCANID(line, id, message(name, direction, quint16(elements.size()))));
    for (quint32 number : elements)
        QVERIFY(db.addDataElement(line, id, direction, number,
                                  element(QStringLiteral("E%1").arg(number), quint8(number))));
}

} // namespace

class tst_ObjectDataBaseRawCan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void messageKeysAndRewrite();
    void elementRewriteKeepsPosAndBitsize();
    void deletions();
    void writeLockRefusesWriters();
    void lineWithoutTables();

    void copy_data();
    void copy();
    void copyReplacesDestination();
    void copyAbsentMessage();

    void equal_data();
    void equal();

private:
    ObjectDataBase *db = nullptr;
    ObjectDataBase *other = nullptr;
};

void tst_ObjectDataBaseRawCan::init()
{
    db = new ObjectDataBase;
    QVERIFY(db->createNewDataBase());
    QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
    other = new ObjectDataBase;
    QVERIFY(other->createNewDataBase());
}

void tst_ObjectDataBaseRawCan::cleanup()
{
    delete db;
    db = nullptr;
    delete other;
    other = nullptr;
}

void tst_ObjectDataBaseRawCan::messageKeysAndRewrite()
{
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);

    // The record's id field is not read: the argument decides.
    CANID first = message(QStringLiteral("Status"), TX, 1);
    first.id = 0x999;
    QVERIFY(db->addCANID(1, 0x100, first));
    // Same identifier in the other direction: a second message, not a rewrite.
    QVERIFY(db->addCANID(1, 0x100, message(QStringLiteral("Command"), RX)));
    CANID rewritten = message(QStringLiteral("Status 2"), TX, 4);
    rewritten.cycletime_ms = 20;
    rewritten.inhibittime_ms = 7;
    // Identifier and direction both exist already, so this replaces the first record and adds no
    // row.
    QVERIFY(db->addCANID(1, 0x100, rewritten));
    // Bit 29 makes another key.
    QVERIFY(db->addCANID(1, 0x100 | EXTENDED, message(QStringLiteral("Extended"), TX)));

    // A rewrite is announced just like a new message, so listeners cannot tell the two apart by
    // the kind of change.
    QCOMPARE(changes(spy), (QList<ChangeSet>{change(ChangeSet::CANIDChanged, 1, 0x100, 0, TX),
                                             change(ChangeSet::CANIDChanged, 1, 0x100, 0, RX),
                                             change(ChangeSet::CANIDChanged, 1, 0x100, 0, TX),
                                             change(ChangeSet::CANIDChanged, 1, 0x100 | EXTENDED, 0, TX)}));
    // 0x100 appears twice, once per direction, since direction 0 does not filter. Four writes have
    // left three messages.
    QCOMPARE(db->getCANIDs(1, 0), (QList<quint32>{0x100, 0x100, 0x100 | EXTENDED}));
    QCOMPARE(db->getCANIDs(1, TX), (QList<quint32>{0x100, 0x100 | EXTENDED}));
    QCOMPARE(db->getCANIDs(1, RX), QList<quint32>{0x100});
    // 0x999 was set in the record only and must not have become a key.
    QVERIFY(!db->existsCANID(1, 0x999, TX));
    QVERIFY(db->existsCANID(1, 0x100 | EXTENDED, TX));
    QVERIFY(!db->existsCANID(1, 0x100 | EXTENDED, RX));

    CANID read;
    QVERIFY(db->getCANIDData(1, 0x100, TX, read));
    QCOMPARE(read.id, 0x100u);
    QCOMPARE(read.name, QStringLiteral("Status 2"));
    QCOMPARE(read.desc, QStringLiteral("Status 2 description"));
    QCOMPARE(read.cycletime_ms, quint16(20));
    QCOMPARE(read.inhibittime_ms, quint16(7));
    QCOMPARE(read.mappingcount, quint16(4));
    QCOMPARE(read.direction, TX);
    QCOMPARE(db->getCANIDName(1, 0x100, RX), QStringLiteral("Command"));
    // A missing message on an existing line reads as "-"; a line without tables gives "--", as
    // lineWithoutTables() checks.
    QCOMPARE(db->getCANIDName(1, 0x101, RX), QStringLiteral("-"));
}

void tst_ObjectDataBaseRawCan::elementRewriteKeepsPosAndBitsize()
{
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);
    DataElement e = element(QStringLiteral("Temp"), 3);
    // These three fields disagree with the arguments below on purpose. The checks further down
    // show that the arguments win.
    e.canid = 0x5;
    e.number = 9;
    e.direction = RX;
    QVERIFY(db->addDataElement(1, 0x100, TX, 2, e));

    DataElement changed = element(QStringLiteral("Temp 2"), 7, 0);
    changed.bitsize = 32;
    changed.datatype = CAN::INTEGER32;
    changed.varname = QStringLiteral("temperature");
    changed.defaultvalue = QStringLiteral("-1");
    // The same key again, so the row is updated. Position and bit size differ as well, to show
    // that an update leaves them out.
    QVERIFY(db->addDataElement(1, 0x100, TX, 2, changed));
    QCOMPARE(changes(spy), (QList<ChangeSet>{change(ChangeSet::DataElementChanged, 1, 0x100, 2, TX),
                                             change(ChangeSet::DataElementChanged, 1, 0x100, 2, TX)}));

    DataElement read;
    QVERIFY(db->getDataElementData(1, 0x100, TX, 2, read));
    QCOMPARE(read.canid, 0x100u);
    QCOMPARE(read.number, 2u);
    QCOMPARE(read.direction, TX);
    QCOMPARE(read.name, QStringLiteral("Temp 2"));
    QCOMPARE(read.desc, QStringLiteral("Temp 2 text"));
    QCOMPARE(read.datatype, quint16(CAN::INTEGER32));
    QCOMPARE(read.implementation, quint8(0));
    QCOMPARE(read.varname, QStringLiteral("temperature"));
    QCOMPARE(read.defaultvalue, QStringLiteral("-1"));
    // Written only when the row is inserted.
    QCOMPARE(read.pos, quint8(3));
    // Still 16, although the rewrite asked for 32 along with a 32-bit type. To change position or
    // bit size the element has to be deleted and added again.
    QCOMPARE(read.bitsize, quint16(16));

    QString name = QStringLiteral("untouched");
    // The element exists in the other direction only. A failed lookup returns false and does not
    // touch the caller's string.
    QVERIFY(!db->getDataElementName(1, 0x100, RX, 2, name));
    QCOMPARE(name, QStringLiteral("untouched"));
    QVERIFY(db->getDataElementName(1, 0x100, TX, 2, name));
    QCOMPARE(name, QStringLiteral("Temp 2"));

    QVERIFY(db->addDataElement(1, 0x100, TX, 0, element(QStringLiteral("a"), 0)));
    // Ascending by number, although element 0 was added last.
    QCOMPARE(db->getDataElements(1, 0x100, TX), (QList<quint32>{0, 2}));
    // Direction 0 is a direction like any other here.
    QVERIFY(db->getDataElements(1, 0x100, 0).isEmpty());
}

void tst_ObjectDataBaseRawCan::deletions()
{
    addMessage(*db, 1, 0x100, TX, {0, 1});
    addMessage(*db, 1, 0x100, RX, {0});
    // Created after the setup, so the list at the end holds notifications of deletions alone.
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);

    QVERIFY(db->delDataElement(1, 0x100, TX, 1));
    QCOMPARE(db->getDataElements(1, 0x100, TX), QList<quint32>{0});
    CANID m;
    QVERIFY(db->getCANIDData(1, 0x100, TX, m));
    // Deleting an element does not lower the count stored in the message: one element is left and
    // the count is still 2. A caller that wants them to agree must rewrite the message.
    QCOMPARE(m.mappingcount, quint16(2));

    // Takes the message's elements with it, but only those of the same direction; the checks below
    // find the other message untouched.
    QVERIFY(db->delCANID(1, 0x100, TX));
    QVERIFY(!db->existsCANID(1, 0x100, TX));
    QVERIFY(db->getDataElements(1, 0x100, TX).isEmpty());
    QCOMPARE(db->getDataElements(1, 0x100, RX), QList<quint32>{0});
    QVERIFY(db->existsCANID(1, 0x100, RX));

    // Absent rows: success and a notification all the same.
    QVERIFY(db->delCANID(1, 0x333, RX));
    QVERIFY(db->delDataElement(1, 0x333, RX, 4));
    QCOMPARE(changes(spy), (QList<ChangeSet>{change(ChangeSet::DataElementDeleted, 1, 0x100, 1, TX),
                                             change(ChangeSet::CANIDDeleted, 1, 0x100, 0, TX),
                                             change(ChangeSet::CANIDDeleted, 1, 0x333, 0, RX),
                                             change(ChangeSet::DataElementDeleted, 1, 0x333, 4, RX)}));
}

void tst_ObjectDataBaseRawCan::writeLockRefusesWriters()
{
    addMessage(*db, 1, 0x100, TX, {0});
    // Three counts in one row. The string pool is included because a refused write must not leave
    // its texts behind either.
    const QString dump = QStringLiteral("SELECT (SELECT count(*) FROM CANIDs1), "
                                        "(SELECT count(*) FROM DataElements1), (SELECT count(*) FROM Strings)");
    const QStringList before = rows(*db, dump);

    QSignalSpy spy(db, &ObjectDataBase::updateNotify);
    db->setLockWriteAccess(true);
    // The names here are new to the database, so a text stored before the lock was checked would
    // raise the count of strings.
    QVERIFY(!db->addCANID(1, 0x200, message(QStringLiteral("new text"), TX)));
    QVERIFY(!db->addDataElement(1, 0x100, TX, 1, element(QStringLiteral("new element"), 1)));
    QVERIFY(!db->delDataElement(1, 0x100, TX, 0));
    QVERIFY(!db->delCANID(1, 0x100, TX));
    // The copy into a locked database copies nothing and says so.
    addMessage(*other, 0, 0x300, TX, {0});
    // Only the destination is locked; the source can still be filled and read.
    QVERIFY(!db->copyCANIDFromDatabase(other, 0, 1, 0x300, TX, TX, 255));
    QVERIFY(db->getLastErrorString().contains(QStringLiteral("write access to the project is locked")));
    db->setLockWriteAccess(false);

    // A refused write must also be silent, or listeners would react to changes that never took
    // place.
    QVERIFY(changes(spy).isEmpty());
    QCOMPARE(rows(*db, dump), before);
}

void tst_ObjectDataBaseRawCan::lineWithoutTables()
{
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);
    QVERIFY(!db->addCANID(7, 0x100, message(QStringLiteral("M"), TX)));
    QVERIFY(changes(spy).isEmpty());
    // addDataElement announces every attempt, also a failed one.
    QVERIFY(!db->addDataElement(7, 0x100, TX, 3, element(QStringLiteral("E"), 0)));
    QCOMPARE(changes(spy), QList<ChangeSet>{change(ChangeSet::DataElementChanged, 7, 0x100, 3, TX)});
    // Deleting from missing tables fails, whereas deleting a missing row from existing tables
    // succeeds.
    QVERIFY(!db->delCANID(7, 0x100, TX));
    QVERIFY(!db->delDataElement(7, 0x100, TX, 3));
    QVERIFY(changes(spy).isEmpty());

    QCOMPARE(db->getCANIDName(7, 0x100, TX), QStringLiteral("--"));
    QVERIFY(!db->existsCANID(7, 0x100, TX));
    QVERIFY(db->getCANIDs(7, 0).isEmpty());
    QVERIFY(db->getDataElements(7, 0x100, TX).isEmpty());
    CANID m;
    m.name = QStringLiteral("kept");
    // A failed read leaves the caller's record as it was, so the return value has to be checked
    // before the record is used.
    QVERIFY(!db->getCANIDData(7, 0x100, TX, m));
    QCOMPARE(m.name, QStringLiteral("kept"));
    DataElement e;
    e.name = QStringLiteral("kept");
    QVERIFY(!db->getDataElementData(7, 0x100, TX, 3, e));
    QCOMPARE(e.name, QStringLiteral("kept"));
}

// The mode sets the implementation of the copied elements: 0 and 2 are written to each of them,
// while 255 keeps what the source has, here 0, 2, 0.
void tst_ObjectDataBaseRawCan::copy_data()
{
    QTest::addColumn<quint8>("mode");
    QTest::addColumn<QList<quint8>>("implementations");

    QTest::newRow("managed") << quint8(0) << QList<quint8>{0, 0, 0};
    QTest::newRow("plain") << quint8(2) << QList<quint8>{2, 2, 2};
    QTest::newRow("keep source") << quint8(255) << QList<quint8>{0, 2, 0};
}

void tst_ObjectDataBaseRawCan::copy()
{
    QFETCH(quint8, mode);
    QFETCH(QList<quint8>, implementations);

    // Element numbers with gaps keep their numbers.
    QVERIFY(other->addCANID(0, 0x18FF0001, message(QStringLiteral("Src"), RX, 3)));
    // Numbers and positions differ on purpose: element 5 has position 2. A copy that renumbered by
    // position would give 0, 1, 2.
    const QList<quint32> numbers = {0, 2, 5};
    const QList<quint8> sourceImplementations = {0, 2, 0};
    for (int i = 0; i < numbers.size(); ++i)
        QVERIFY(other->addDataElement(0, 0x18FF0001, RX, numbers[i],
                                      element(QStringLiteral("E%1").arg(i), quint8(i),
                                              sourceImplementations[i])));

    // Arguments are source database, source line, target line, identifier, source direction,
    // target direction and mode. Both line and direction change on the way.
    QVERIFY(db->copyCANIDFromDatabase(other, 0, 1, 0x18FF0001, RX, TX, mode));
    CANID m;
    QVERIFY(db->getCANIDData(1, 0x18FF0001, TX, m));
    QCOMPARE(m.name, QStringLiteral("Src"));
    QCOMPARE(m.direction, TX);
    // The copy is stored under the target direction alone.
    QVERIFY(!db->existsCANID(1, 0x18FF0001, RX));
    QCOMPARE(db->getDataElements(1, 0x18FF0001, TX), numbers);
    QList<quint8> copied;
    // Read back in ascending number order, which is also the order of the expected
    // implementations.
    for (quint32 n : numbers) {
        DataElement e;
        QVERIFY(db->getDataElementData(1, 0x18FF0001, TX, n, e));
        copied << e.implementation;
    }
    QCOMPARE(copied, implementations);
}

// The target starts with more elements than the source, so leftovers would show.
void tst_ObjectDataBaseRawCan::copyReplacesDestination()
{
    addMessage(*other, 0, 0x100, TX, {0, 1});
    addMessage(*db, 1, 0x100, TX, {0, 1, 2, 3}, QStringLiteral("Old"));
    addMessage(*db, 1, 0x100, RX, {7}, QStringLiteral("Other direction"));

    QVERIFY(db->copyCANIDFromDatabase(other, 0, 1, 0x100, TX, TX, 255));
    // Elements 2 and 3 of the old message are gone: the copy replaces the element list and does
    // not merge into it.
    QCOMPARE(db->getDataElements(1, 0x100, TX), (QList<quint32>{0, 1}));
    // Comparing whole messages also shows that the old name was overwritten.
    QVERIFY(db->CANIDEqual(other, 1, 0, 0x100, 0x100, TX));
    QCOMPARE(db->getDataElements(1, 0x100, RX), QList<quint32>{7});

    // A message copied onto itself keeps its elements.
    QVERIFY(db->copyCANIDFromDatabase(db, 1, 1, 0x100, TX, TX, 255));
    QCOMPARE(db->getDataElements(1, 0x100, TX), (QList<quint32>{0, 1}));
}

void tst_ObjectDataBaseRawCan::copyAbsentMessage()
{
    addMessage(*db, 1, 0x100, TX, {0});
    const QString dump = QStringLiteral("SELECT * FROM CANIDs1");
    const QStringList before = rows(*db, dump);
    // The second database has no such message. The call must find that out before it clears
    // anything, so the existing target survives; a null source is refused in the same way.
    QVERIFY(!db->copyCANIDFromDatabase(other, 0, 1, 0x100, TX, TX, 255));
    QVERIFY(!db->copyCANIDFromDatabase(nullptr, 0, 1, 0x100, TX, TX, 255));
    QCOMPARE(rows(*db, dump), before);
    QCOMPARE(db->getDataElements(1, 0x100, TX), QList<quint32>{0});
}

// Each row changes the second database after both were filled alike, and says whether the messages
// still compare as equal.
void tst_ObjectDataBaseRawCan::equal_data()
{
    QTest::addColumn<DbChange>("changeOther");
    QTest::addColumn<quint32>("otherId");
    QTest::addColumn<bool>("equal");

    QTest::newRow("same") << DbChange([](ObjectDataBase &) {}) << 0x100u << true;
    // Moves element 1 to number 2 with its content unchanged. The number of elements stays at two,
    // so only a comparison of the element numbers can notice it.
    QTest::newRow("element numbers 0,2 against 0,1") << DbChange([](ObjectDataBase &o) {
        DataElement e;
        o.getDataElementData(0, 0x100, TX, 1, e);
        o.delDataElement(0, 0x100, TX, 1);
        o.addDataElement(0, 0x100, TX, 2, e);
    }) << 0x100u << false;
    QTest::newRow("element default value") << DbChange([](ObjectDataBase &o) {
        DataElement e;
        o.getDataElementData(0, 0x100, TX, 1, e);
        e.defaultvalue = QStringLiteral("9");
        o.addDataElement(0, 0x100, TX, 1, e);
    }) << 0x100u << false;
    // Reads the message, changes one field and writes it back, so the cycle time is the single
    // difference.
    QTest::newRow("cycle time") << DbChange([](ObjectDataBase &o) {
        CANID m;
        o.getCANIDData(0, 0x100, TX, m);
        m.cycletime_ms = 1;
        o.addCANID(0, 0x100, m);
    }) << 0x100u << false;
    // Copies message and elements to 0x101 and compares against that. The identifier itself is
    // part of the comparison, so equal content is not enough.
    QTest::newRow("other identifier, same content") << DbChange([](ObjectDataBase &o) {
        CANID m;
        o.getCANIDData(0, 0x100, TX, m);
        o.addCANID(0, 0x101, m);
        for (quint32 n : o.getDataElements(0, 0x100, TX)) {
            DataElement e;
            o.getDataElementData(0, 0x100, TX, n, e);
            o.addDataElement(0, 0x101, TX, n, e);
        }
    }) << 0x101u << false;
    QTest::newRow("absent on one side") << DbChange([](ObjectDataBase &o) { o.delCANID(0, 0x100, TX); })
                                        << 0x100u << false;
}

void tst_ObjectDataBaseRawCan::equal()
{
    QFETCH(DbChange, changeOther);
    QFETCH(quint32, otherId);
    QFETCH(bool, equal);

    addMessage(*db, 1, 0x100, TX, {0, 1});
    addMessage(*other, 0, 0x100, TX, {0, 1});
    changeOther(*other);
    // Arguments are the other database, own line, other line, own identifier, other identifier and
    // direction. The lines differ even in the "same" row, so the line is not part of the
    // comparison.
    QCOMPARE(db->CANIDEqual(other, 1, 0, 0x100, otherId, TX), equal);
    // Two absent messages are equal.
    QVERIFY(db->CANIDEqual(other, 1, 0, 0x400, 0x400, TX));
}

// Generates main(), which runs the private slots; these are found through the moc output included
// next.
QTEST_MAIN(tst_ObjectDataBaseRawCan)
#include "tst_objectdatabase_rawcan.moc"
