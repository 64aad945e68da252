// Signals bound to object dictionary entries, and signal groups.

#include "objectdatabase.h"

#include <QSignalSpy>
#include <QtTest>

using ChangeSet = ObjectDataBase::ChangeSet;
using SIGNAL_T = ObjectDataBase::SIGNAL_T;
using Group = ObjectDataBase::SignalGroupData;
using GroupList = QList<ObjectDataBase::SignalGroupData>;
// Lets addColumn and QFETCH carry a GroupList in the data table. It must stand at global scope,
// ahead of the first use of the type there.
Q_DECLARE_METATYPE(GroupList)

namespace {

// Fills a record with recognisable values: group, trigger, sync value and sync start are 3, 2, 4
// and 1, so two swapped columns show up in a comparison. The sigid keeps its default 0, which
// makes addSignal create a signal and not replace one.
SIGNAL_T signalRecord(const QString &name, quint8 nodeid, quint32 ref)
{
    SIGNAL_T s;
    s.nodeid = nodeid;
    s.name = name;
    s.datatype = CAN::UNSIGNED16;
    s.accesstype = QStringLiteral("txmpdo");
    s.defaultvalue = QStringLiteral("12");
    // No group 3 is created for these tests; a signal is accepted with a group number that has no
    // group.
    s.signalgroup = 3;
    s.ref = ref;
    s.transmittype = 254;
    s.transmittrigger = 2;
    s.eventtimer = 500;
    s.syncvalue = 4;
    s.syncstartvalue = 1;
    s.routing = 6;
    return s;
}

// Compares field by field, so a failure names the field. The sigid is included, so the expected
// record must carry the stored id. A failing QCOMPARE returns from this helper only, not from the
// calling test.
void compareSignal(const SIGNAL_T &a, const SIGNAL_T &b)
{
    QCOMPARE(a.sigid, b.sigid);
    QCOMPARE(a.nodeid, b.nodeid);
    QCOMPARE(a.name, b.name);
    QCOMPARE(a.datatype, b.datatype);
    QCOMPARE(a.accesstype, b.accesstype);
    QCOMPARE(a.defaultvalue, b.defaultvalue);
    QCOMPARE(a.signalgroup, b.signalgroup);
    QCOMPARE(a.ref, b.ref);
    QCOMPARE(a.transmittype, b.transmittype);
    QCOMPARE(a.transmittrigger, b.transmittrigger);
    QCOMPARE(a.eventtimer, b.eventtimer);
    QCOMPARE(a.syncvalue, b.syncvalue);
    QCOMPARE(a.syncstartvalue, b.syncstartvalue);
    QCOMPARE(a.routing, b.routing);
}

Group group(quint32 sigid, const QString &name)
{
    Group g;
    g.sigid = sigid;
    g.name = name;
    return g;
}

// Turns the groups into texts such as "1 G", so that ids, names and order are compared in one
// QCOMPARE with a readable message.
QStringList groupTexts(const GroupList &groups)
{
    QStringList texts;
    for (const Group &g : groups)
        texts << QStringLiteral("%1 %2").arg(g.sigid).arg(g.name);
    return texts;
}

} // namespace

class tst_ObjectDataBaseSignals : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addSignalIds();
    void addSignalReplacesById();
    void readers();
    void deletions();
    void writeLock();
    void addSignalGroup();
    void updateSignalGroups_data();
    void updateSignalGroups();
    void delSignalGroupKeepsSignals();

private:
    // Created in init and deleted in cleanup; spies on it are locals of a test and are gone before
    // that.
    ObjectDataBase *db = nullptr;
};

void tst_ObjectDataBaseSignals::init()
{
    db = new ObjectDataBase;
    QVERIFY(db->createNewDataBase());
    QVERIFY(db->addNode(2, ObjectDataBase::NODE_DATA_T()));
}

void tst_ObjectDataBaseSignals::cleanup()
{
    delete db;
    db = nullptr;
}

void tst_ObjectDataBaseSignals::addSignalIds()
{
    SIGNAL_T s = signalRecord(QStringLiteral("Speed"), 0, 0x600001);
    const quint32 first = db->addSignal(0, s);
    QVERIFY(first != 0);
    QCOMPARE(s.sigid, 0u); // the record passed in is not changed
    // An identical record is stored again; the first match is returned.
    QCOMPARE(db->addSignal(0, s), first);
    // Signals are not unique by content, so adding a known record still adds a row. Only a set
    // sigid replaces one.
    QCOMPARE(db->getSignals(0).size(), 2);
    QCOMPARE(db->getSignals(0).first(), first);

    // The record's nodeid, not the line argument, decides the line.
    SIGNAL_T elsewhere = signalRecord(QStringLiteral("Elsewhere"), 2, 0x600002);
    const quint32 id = db->addSignal(0, elsewhere);
    QCOMPARE(db->getSignals(2), QList<quint32>{id});
    QCOMPARE(db->getSignals(0).size(), 2);
}

void tst_ObjectDataBaseSignals::addSignalReplacesById()
{
    SIGNAL_T s = signalRecord(QStringLiteral("Speed"), 0, 0x600001);
    const quint32 id = db->addSignal(0, s);
    SIGNAL_T other = signalRecord(QStringLiteral("Load"), 0, 0x600003);
    // A second signal, so that the count of 2 after the replacement shows that no row was added
    // and none was lost.
    db->addSignal(0, other);

    SIGNAL_T changed = signalRecord(QStringLiteral("Speed 2"), 0, 0x600005);
    // The id of a stored signal turns addSignal into an update of that row, and the same id is
    // returned.
    changed.sigid = id;
    changed.eventtimer = 20;
    changed.accesstype = QStringLiteral("rw");
    QCOMPARE(db->addSignal(0, changed), id);
    QCOMPARE(db->getSignals(0).size(), 2);

    SIGNAL_T read;
    QVERIFY(db->getSignalData(0, id, read));
    compareSignal(read, changed);
}

void tst_ObjectDataBaseSignals::readers()
{
    // A ref packs index and subindex as index * 256 + subindex: 0x1A00 and 1 give 0x1A0001. The
    // lookup by index further down finds the signal through this number.
    SIGNAL_T s = signalRecord(QStringLiteral("Mapped"), 2, 0x1A00 * 256 + 1);
    const quint32 id = db->addSignal(2, s);

    // An absent signal: true, the record as it was.
    SIGNAL_T untouched = signalRecord(QStringLiteral("kept"), 9, 1);
    QVERIFY(db->getSignalData(2, id + 100, untouched));
    QCOMPARE(untouched.name, QStringLiteral("kept"));
    QVERIFY(db->getSignalData(0, id, untouched));
    QCOMPARE(untouched.nodeid, quint8(9));

    SIGNAL_T sort;
    sort.name = QStringLiteral("not set");
    // Finds the signal by line, index and subindex and fills only the line, transmission and
    // routing fields. Name and ref keep what the caller had in them.
    QVERIFY(db->getSignalSortDataByIndex(2, 0x1A00, 1, sort));
    QCOMPARE(sort.nodeid, quint8(2));
    QCOMPARE(sort.transmittype, quint8(254));
    QCOMPARE(sort.transmittrigger, quint8(2));
    QCOMPARE(sort.eventtimer, quint16(500));
    QCOMPARE(sort.syncvalue, quint16(4));
    QCOMPARE(sort.syncstartvalue, quint8(1));
    QCOMPARE(sort.routing, quint8(6));
    QCOMPARE(sort.name, QStringLiteral("not set"));
    QCOMPARE(sort.ref, 0u);

    SIGNAL_T none;
    QVERIFY(db->getSignalSortDataByIndex(2, 0x1A00, 2, none));
    QCOMPARE(none.transmittype, SIGNAL_T().transmittype);
    QCOMPARE(none.nodeid, quint8(0));

    db->updateSignalRef(0, id, 0x1A00 * 256 + 2);
    QVERIFY(db->getSignalSortDataByIndex(2, 0x1A00, 2, none));
    QCOMPARE(none.eventtimer, quint16(500));
}

void tst_ObjectDataBaseSignals::deletions()
{
    SIGNAL_T a = signalRecord(QStringLiteral("a"), 0, 1);
    SIGNAL_T b = signalRecord(QStringLiteral("b"), 0, 2);
    SIGNAL_T c = signalRecord(QStringLiteral("c"), 2, 3);
    const quint32 ida = db->addSignal(0, a);
    db->addSignal(0, b);
    const quint32 idc = db->addSignal(2, c);

    // delSignal needs the signal's own line.
    QVERIFY(db->delSignal(2, ida));
    QCOMPARE(db->getSignals(0).size(), 2);

    // Attached after the signals were added, so the single entry can only come from the deletion:
    // one notification for the line, not one per signal.
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);
    QVERIFY(db->delAllSignals(0));
    QVERIFY(db->getSignals(0).isEmpty());
    QCOMPARE(db->getSignals(2), QList<quint32>{idc});
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).value<ChangeSet>(), ChangeSet(ChangeSet::AllSignalsDeleted, 0));
}

void tst_ObjectDataBaseSignals::writeLock()
{
    SIGNAL_T s = signalRecord(QStringLiteral("a"), 0, 1);
    const quint32 id = db->addSignal(0, s);
    const quint32 groupId = db->addSignalGroup(QStringLiteral("G"));

    QSignalSpy spy(db, &ObjectDataBase::updateNotify);
    db->setLockWriteAccess(true);
    // Under the lock the adding calls return 0, which is not a valid id, and the others return
    // false.
    QCOMPARE(db->addSignal(0, s), 0u);
    QCOMPARE(db->addSignalGroup(QStringLiteral("H")), 0u);
    QVERIFY(!db->delSignal(0, id));
    QVERIFY(!db->delSignalGroup(groupId));
    // An empty list would delete all groups without the lock, so G still being there shows that
    // nothing was written.
    QVERIFY(!db->updateSignalGroups({}));
    // delAllSignals deletes nothing but still reports and announces.
    QVERIFY(db->delAllSignals(0));
    db->setLockWriteAccess(false);

    // The one notification is that of delAllSignals; the refused calls send none.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(db->getSignals(0), QList<quint32>{id});
    QCOMPARE(groupTexts(db->getSignalGroups()), QStringList{QStringLiteral("%1 G").arg(groupId)});
}

void tst_ObjectDataBaseSignals::addSignalGroup()
{
    const quint32 a = db->addSignalGroup(QStringLiteral("A"));
    const quint32 b = db->addSignalGroup(QStringLiteral("B"));
    QVERIFY(a != 0 && b != 0 && a != b);
    // Unlike signals, groups are unique by name: a known name returns the id of the existing group
    // and adds no row.
    QCOMPARE(db->addSignalGroup(QStringLiteral("A")), a);
    QCOMPARE(db->getSignalGroups().size(), 2);
    // Names are compared exactly.
    QVERIFY(db->addSignalGroup(QStringLiteral("a")) != a);
}

// The list passed in is the complete new state: a known id keeps or renames its group, an unknown
// id creates one, and a group that is not listed is dropped. In the first row 1 becomes "X", 2
// goes, and 7 is unknown, so "C" is created.
void tst_ObjectDataBaseSignals::updateSignalGroups_data()
{
    QTest::addColumn<GroupList>("list");
    QTest::addColumn<QStringList>("names");

    // Starting groups: 1 "A", 2 "B".
    QTest::newRow("rename one, add one, drop one")
        << GroupList{group(1, QStringLiteral("X")), group(7, QStringLiteral("C"))}
        << QStringList{QStringLiteral("X"), QStringLiteral("C")};
    // Neither 0 nor 9 is a stored id, so both entries ask for a new group; the name is created
    // once only.
    QTest::newRow("same new name twice")
        << GroupList{group(0, QStringLiteral("N")), group(9, QStringLiteral("N"))}
        << QStringList{QStringLiteral("N")};
    // Group 2 stays as it is, and the new entry finds its name already taken, so no second "B"
    // appears.
    QTest::newRow("new entry with a kept name")
        << GroupList{group(2, QStringLiteral("B")), group(0, QStringLiteral("B"))}
        << QStringList{QStringLiteral("B")};
    QTest::newRow("empty list") << GroupList() << QStringList();
}

void tst_ObjectDataBaseSignals::updateSignalGroups()
{
    QFETCH(GroupList, list);
    QFETCH(QStringList, names);

    // The data rows name the ids 1 and 2, so the test first makes sure that the database hands out
    // exactly these.
    QCOMPARE(db->addSignalGroup(QStringLiteral("A")), 1u);
    QCOMPARE(db->addSignalGroup(QStringLiteral("B")), 2u);

    QVERIFY(db->updateSignalGroups(list));
    const GroupList groups = db->getSignalGroups();
    QStringList stored;
    for (const Group &g : groups)
        stored << g.name;
    QCOMPARE(stored, names);
    // A kept group keeps its id; a created one gets one from the database.
    for (const Group &g : groups) {
        if (g.name == QStringLiteral("X"))
            QCOMPARE(g.sigid, 1u);
        if (g.name == QStringLiteral("C"))
            QVERIFY(g.sigid != 7u);
    }
}

void tst_ObjectDataBaseSignals::delSignalGroupKeepsSignals()
{
    const quint32 groupId = db->addSignalGroup(QStringLiteral("G"));
    SIGNAL_T s = signalRecord(QStringLiteral("a"), 0, 1);
    s.signalgroup = groupId;
    const quint32 id = db->addSignal(0, s);

    QVERIFY(db->delSignalGroup(groupId));
    QVERIFY(db->getSignalGroups().isEmpty());
    SIGNAL_T read;
    QVERIFY(db->getSignalData(0, id, read));
    // Deleting a group does not reset the signals that name it, so code that reads signals must
    // cope with a group id for which no group exists.
    QCOMPARE(read.signalgroup, groupId);
}

QTEST_MAIN(tst_ObjectDataBaseSignals)
#include "tst_objectdatabase_signals.moc"
