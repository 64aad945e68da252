// Objects and sub-indices: round trips of every column, the change kinds the
// writers send, refusals under the write lock, the batch insert, single
// column getters, names and deletion.

#include <QThread>
#include <QtTest>

#include "objectdatabase.h"

using Sub = ObjectDataBase::SUBINDEX_DATA_T;
using Index = ObjectDataBase::INDEX_DATA_T;
using ChangeList = QList<ObjectDataBase::ChangeSet>;

// Needed for the record types to serve as QTest columns, since QFETCH reads them back out of a
// QVariant.
Q_DECLARE_METATYPE(ObjectDataBase::SUBINDEX_DATA_T)
Q_DECLARE_METATYPE(ObjectDataBase::INDEX_DATA_T)

namespace {

// Every field of a record as "field=value", so a failed comparison names
// the field that differs.
QStringList describe(const Sub &d)
{
    // A field missing here is compared by none of the round trips, so a new record field has to be
    // added here and in fullSub. A null and an empty string give the same text, so these
    // comparisons do not tell them apart.
    return {QStringLiteral("name=") + d.name, QStringLiteral("datatype=%1").arg(d.datatype),
            QStringLiteral("accesstype=") + d.accesstype, QStringLiteral("defaultvalue=") + d.defaultvalue,
            QStringLiteral("currentvalue=") + d.currentvalue,
            QStringLiteral("pdomapping=%1").arg(d.pdomapping.toUInt()), QStringLiteral("lowlimit=") + d.lowlimit,
            QStringLiteral("uplimit=") + d.uplimit, QStringLiteral("size=%1").arg(d.size),
            QStringLiteral("defaultineds=%1").arg(d.defaultineds), QStringLiteral("limitineds=%1").arg(d.limitineds),
            QStringLiteral("refuseread=%1").arg(d.refuseread), QStringLiteral("refusewrite=%1").arg(d.refusewrite),
            QStringLiteral("dcfcomponent=%1").arg(d.dcfcomponent), QStringLiteral("cyclicread=%1").arg(d.cyclicread),
            QStringLiteral("allowedaccesstypes=") + d.allowedaccesstypes,
            QStringLiteral("implementation=%1").arg(d.implementation), QStringLiteral("description=") + d.description,
            QStringLiteral("varname=") + d.varname, QStringLiteral("category=%1").arg(d.category),
            QStringLiteral("writedefaulttoeds=%1").arg(d.writedefaulttoeds),
            QStringLiteral("changedbyuser=%1").arg(d.changedbyuser),
            QStringLiteral("wizardsource=%1").arg(d.wizardsource), QStringLiteral("sharedlines=%1").arg(d.sharedlines),
            QStringLiteral("denotation=") + d.denotation, QStringLiteral("managedbyqzt=%1").arg(d.managedbyqzt),
            QStringLiteral("signalid=%1").arg(d.signalid), QStringLiteral("nvstorage=%1").arg(d.nvstorage),
            QStringLiteral("metadata=") + QStringList(d.metadata.keys()).join(',') + '/'
                + QStringList(d.metadata.values()).join(',')};
}

// Same form as for a sub-index. Metadata is written as all keys, a slash and all values, so a
// changed key and a changed value both show.
QStringList describe(const Index &d)
{
    return {QStringLiteral("name=") + d.name, QStringLiteral("datatype=%1").arg(d.datatype),
            QStringLiteral("objecttype=%1").arg(d.objecttype), QStringLiteral("description=") + d.description,
            QStringLiteral("category=%1").arg(d.category), QStringLiteral("device_class=") + d.device_class,
            QStringLiteral("fwsupported=%1").arg(d.fwsupported),
            QStringLiteral("metadata=") + QStringList(d.metadata.keys()).join(',') + '/'
                + QStringList(d.metadata.values()).join(',')};
}

// A record in which every field differs from its default.
Sub fullSub()
{
    // The values also have to survive storage unchanged, because the round trips expect this
    // record back as it is. Category 2 fits 8 bits and nvstorage 1 is already a flag; values that
    // get narrowed belong in the "stored widths" row.
    Sub d;
    d.name = QStringLiteral("Output value");
    d.datatype = CAN::INTEGER16;
    d.accesstype = QStringLiteral("rww");
    d.defaultvalue = QStringLiteral("0x10");
    d.currentvalue = QStringLiteral("17");
    // Reads back as the number 4, which singleColumnGetters and the "stored widths" row use.
    d.pdomapping = PDOMapping(PDOMapping::TPDO_ONLY);
    d.lowlimit = QStringLiteral("-5");
    d.uplimit = QStringLiteral("500");
    d.size = 2;
    d.defaultineds = false;
    d.limitineds = true;
    d.refuseread = true;
    d.refusewrite = true;
    d.dcfcomponent = true;
    d.cyclicread = true;
    d.allowedaccesstypes = QStringLiteral("ro,rww");
    d.implementation = 3;
    d.description = QStringLiteral("The value sent");
    d.varname = QStringLiteral("out_value");
    d.category = 2;
    d.writedefaulttoeds = 2;
    d.changedbyuser = true;
    d.wizardsource = 454;
    d.sharedlines = true;
    d.denotation = QStringLiteral("Out");
    d.managedbyqzt = true;
    // Above 65535, so an id cut to 16 bits anywhere on the way would come back as 4464.
    d.signalid = 70000;
    d.nvstorage = 1;
    d.metadata = {{QStringLiteral("subdefine"), QStringLiteral("OUT_VALUE")}};
    return d;
}

Index fullIndex()
{
    // The object counterpart of fullSub. Tests compare against a fresh copy from this function, so
    // it must return the same record on each call.
    Index d;
    d.name = QStringLiteral("Outputs");
    d.datatype = CAN::INTEGER16;
    d.objecttype = 8;
    d.description = QStringLiteral("All outputs");
    d.category = 2;
    d.device_class = QStringLiteral("401");
    d.fwsupported = true;
    d.metadata = {{QStringLiteral("objectdefine"), QStringLiteral("OUTPUTS")}};
    return d;
}

// A text dump of a whole table, taken before and after an operation to show that nothing in it
// changed. Ordering by rowid keeps the two dumps comparable. The call replaces what mSqlResult
// held, so a test has to read its own query result first.
QString rows(ObjectDataBase &db, const QString &table)
{
    db.executeSql(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    return db.mSqlResult.join('\n');
}

} // namespace

// Each test builds its own database on the stack, so no state passes between tests or data rows
// and there is no init slot. makeProject and runWriter stand outside the slots section because
// QTest would run a private slot without arguments as a test.
class TestObjectDataBaseObjects : public QObject
{
    Q_OBJECT

private:
    // Line 2 with object 0x2000 and its sub-indices 0 and 1.
    static void makeProject(ObjectDataBase &db)
    {
        // The order counts: addNode has to come first, since writing an object to a line without
        // its tables fails. Sub-index 0 gets a default record and sub-index 1 the full one, so
        // tests have a row with a denotation and one without.
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addNode(2, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db.addIndex(2, 0x2000, fullIndex()));
        QVERIFY(db.addSubIndex(2, 0x2000, 0, Sub()));
        QVERIFY(db.addSubIndex(2, 0x2000, 1, fullSub()));
    }
    // Runs one writer on the project of makeProject; returns its result
    // (true for writers without one).
    static bool runWriter(ObjectDataBase &db, const QString &op);

private slots:
    void subIndexRoundTrip_data();
    void subIndexRoundTrip();
    void indexRoundTrip_data();
    void indexRoundTrip();
    void valuesGoIntoNamedColumns();
    void changeKinds_data();
    void changeKinds();
    void refusedWhileWriteLocked_data();
    void refusedWhileWriteLocked();
    void batchInsert();
    void singleColumnGetters();
    void bitSize_data();
    void bitSize();
    void names();
    void nameSettersOnMissingRows();
    void deletionAndLinks();
    void resetChangedByUserFlag();
    void savedIndex();
    void fieldUpdate_data();
    void fieldUpdate();
    void fieldUpdateFromTwoThreads();
};

void TestObjectDataBaseObjects::subIndexRoundTrip_data()
{
    QTest::addColumn<Sub>("written");
    QTest::addColumn<Sub>("expected");

    QTest::newRow("defaults") << Sub() << Sub();
    QTest::newRow("every field set") << fullSub() << fullSub();

    // Columns keep their stored widths: category and mapping in 8 bits,
    // nvstorage as a flag; writedefaulttoeds keeps its value 2.
    Sub wide = fullSub();
    // 257 is 0x101, and its low 8 bits are 1. In the same way the mapping 260 is 0x104 and comes
    // back as 4, while nvstorage 3 is only stored as set, so it comes back as 1.
    wide.category = 257;
    wide.pdomapping = PDOMapping(static_cast<PDOMapping::PDOMappingType>(260));
    wide.nvstorage = 3;
    Sub stored = wide;
    stored.category = 1;
    stored.pdomapping = PDOMapping(static_cast<PDOMapping::PDOMappingType>(4));
    stored.nvstorage = 1;
    QTest::newRow("stored widths") << wide << stored;

    // These two fields are not zero by default. A zero given by the caller has to be stored as
    // zero and not be mistaken for an unset field that gets its default.
    Sub flags;
    flags.writedefaulttoeds = 0;
    flags.defaultineds = false;
    QTest::newRow("zero flags") << flags << flags;
}

// Reads the same row in three ways: from the file, from the cache filled by cacheAllSubs, and from
// the cache after a rewrite. All three have to agree on the stored form, which is not always the
// written one; otherwise a value would depend on whether its object happens to be cached.
void TestObjectDataBaseObjects::subIndexRoundTrip()
{
    QFETCH(Sub, written);
    QFETCH(Sub, expected);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addIndex(0, 0x3000, Index()));
    QVERIFY(db.addSubIndex(0, 0x3000, 7, written));

    Sub fromFile;
    QVERIFY(db.getSubIndexData(0, 0x3000, 7, fromFile));
    QCOMPARE(describe(fromFile), describe(expected));

    db.cacheAllSubs(0, 0x3000);
    Sub fromCache;
    QVERIFY(db.getSubIndexData(0, 0x3000, 7, fromCache));
    QCOMPARE(describe(fromCache), describe(expected));

    // A cached entry rewritten by addSubIndex holds the stored form too.
    QVERIFY(db.addSubIndex(0, 0x3000, 7, written));
    Sub refreshed;
    QVERIFY(db.getSubIndexData(0, 0x3000, 7, refreshed));
    QCOMPARE(describe(refreshed), describe(expected));
}

void TestObjectDataBaseObjects::indexRoundTrip_data()
{
    QTest::addColumn<Index>("written");
    QTest::addColumn<Index>("expected");

    QTest::newRow("defaults") << Index() << Index();
    QTest::newRow("every field set") << fullIndex() << fullIndex();
    Index wide = fullIndex();
    // As for sub-indices, 257 keeps only its low 8 bits and comes back as 1.
    wide.category = 257;
    Index stored = wide;
    stored.category = 1;
    QTest::newRow("category in 8 bits") << wide << stored;
}

void TestObjectDataBaseObjects::indexRoundTrip()
{
    QFETCH(Index, written);
    QFETCH(Index, expected);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addIndex(0, 0x6000, written));
    Index read;
    QVERIFY(db.getIndexData(0, 0x6000, read));
    QCOMPARE(describe(read), describe(expected));

    // Rewriting an existing object updates the row in place.
    Index changed = written;
    changed.name = QStringLiteral("second name");
    // The list of indices checked at the end shows that the second write made no second row.
    QVERIFY(db.addIndex(0, 0x6000, changed));
    QVERIFY(db.getIndexData(0, 0x6000, read));
    QCOMPARE(read.name, QStringLiteral("second name"));
    QCOMPARE(db.getIndices(0, 0, 0xFFFF), QList<quint16>{0x6000});
}

void TestObjectDataBaseObjects::valuesGoIntoNamedColumns()
{
    // Older files got their later columns appended in another order.
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.executeSql(QStringLiteral("DROP TABLE Objects0")));
    QVERIFY(db.executeSql(QStringLiteral("DROP TABLE SubObjects0")));
    // Apart from the key, the columns stand in a shuffled order, so an insert that relied on
    // column positions would put values under the wrong names. SQLite keeps text such as "Outputs"
    // as it is in an integer column; the device class "401" turns into a number there and still
    // reads back as "401".
    QVERIFY(db.executeSql(QStringLiteral(
        "CREATE TABLE Objects0 (objectindex integer primary key, metadata blob, fwsupported integer, "
        "device_class integer, category integer, description integer, objecttype integer not null, "
        "datatype integer not null, name integer)")));
    // Here metadata comes right after the key columns and name comes last. The NOT NULL on
    // accesstype and the UNIQUE pair of object and sub-index are kept, so only the order puts the
    // writer to the test.
    QVERIFY(db.executeSql(QStringLiteral(
        "CREATE TABLE SubObjects0 (objectindex integer not null, subindex integer not null, metadata blob, "
        "nvstorage integer, signalid integer, managedbyqzt integer, sharedlines integer, denotation integer, "
        "wizardsource integer, changedbyuser integer, dcfcomponent integer, cyclicread integer, "
        "writedefaulttoeds integer, category integer, description integer, varname text, "
        "implementation integer not null, allowedaccesstypes text, refusewrite integer, refuseread integer, "
        "limitineds integer, defaultineds integer, size integer, uplimit text, lowlimit text, "
        "pdomapping integer, currentvalue text, defaultvalue text, accesstype text not null, "
        "datatype integer not null, name integer, UNIQUE(objectindex, subindex))")));

    QVERIFY(db.addIndex(0, 0x2000, fullIndex()));
    QVERIFY(db.addSubIndex(0, 0x2000, 1, fullSub()));

    Index index;
    QVERIFY(db.getIndexData(0, 0x2000, index));
    QCOMPARE(describe(index), describe(fullIndex()));
    Sub sub;
    QVERIFY(db.getSubIndexData(0, 0x2000, 1, sub));
    QCOMPARE(describe(sub), describe(fullSub()));
    // Reads three columns by name, past the record getters. If writer and reader shared the same
    // wrong order, the round trip above would still agree, but this query would show the values
    // swapped. Each column in a result row ends with a bar.
    QVERIFY(db.executeSql(QStringLiteral("SELECT varname, uplimit, signalid FROM SubObjects0")));
    QCOMPARE(db.mSqlResult, QStringList{QStringLiteral("out_value|500|70000|")});
}

bool TestObjectDataBaseObjects::runWriter(ObjectDataBase &db, const QString &op)
{
    Sub noAccess;
    noAccess.accesstype = QString(); // NOT NULL column: the insert fails
    if (op == "addIndex")
        return db.addIndex(2, 0x2001, Index());
    if (op == "addIndex on a line without tables")
        return db.addIndex(7, 0x2001, Index());
    if (op == "addSubIndex")
        return db.addSubIndex(2, 0x2000, 5, Sub());
    if (op == "addSubIndex failing")
        return db.addSubIndex(2, 0x2000, 5, noAccess);
    if (op == "addSubIndices")
        return db.addSubIndices({{2, 0x2000, 6, Sub()}});
    if (op == "setSubIndexValue")
        return db.setSubIndexValue(2, 0x2000, 1, QStringLiteral("9"));
    if (op == "setSubIndexCurrentValue")
        return db.setSubIndexCurrentValue(2, 0x2000, 1, QStringLiteral("9"));
    if (op == "setSubIndexCurrentValue on a line without tables")
        return db.setSubIndexCurrentValue(7, 0x2000, 1, QStringLiteral("9"));
    // The name setters return nothing, so true only fills the result column here and says nothing
    // about success. Tests have to look at the rows or the signals instead.
    if (op == "setIndexName") {
        db.setIndexName(2, 0x2000, QStringLiteral("new"));
        return true;
    }
    if (op == "setSubIndexParameterName") {
        db.setSubIndexParameterName(2, 0x2000, 1, QStringLiteral("new"));
        return true;
    }
    if (op == "setSubIndexName") {
        db.setSubIndexName(2, 0x2000, 1, QStringLiteral("new"));
        return true;
    }
    if (op == "delIndex")
        return db.delIndex(2, 0x2000, false);
    // Object 0x2FFF does not exist in the project. Deleting it still counts as success, as does
    // deleting the absent sub-index 9 below.
    if (op == "delIndex of an absent object")
        return db.delIndex(2, 0x2FFF, false);
    if (op == "delSubIndex")
        return db.delSubIndex(2, 0x2000, 1, false);
    if (op == "delSubIndex of an absent sub-index")
        return db.delSubIndex(2, 0x2000, 9, false);
    if (op == "resetChangedByUserFlag") {
        db.resetChangedByUserFlag(2);
        return true;
    }
    // Aborts the run, so a misspelt name in a data row cannot pass as a writer that merely
    // returned false.
    qFatal("unknown writer");
    return false;
}

// Kind 1 stands for a written object, 2 for a written sub-index, 3 for a deleted object and 4 for
// a deleted sub-index; line, index and sub-index follow. The rows pin down which writers stay
// silent, because receivers of updateNotify learn nothing of those writes.
void TestObjectDataBaseObjects::changeKinds_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("result");
    QTest::addColumn<ChangeList>("expected");

    using CS = ObjectDataBase::ChangeSet;
    QTest::newRow("addIndex") << "addIndex" << true << ChangeList{CS(1, 2, 0x2001)};
    // addIndex and addSubIndex send their change even when the write fails, so a notification is
    // no proof that the row was stored.
    QTest::newRow("addIndex failing") << "addIndex on a line without tables" << false
                                      << ChangeList{CS(1, 7, 0x2001)};
    QTest::newRow("addSubIndex") << "addSubIndex" << true << ChangeList{CS(2, 2, 0x2000, 5)};
    QTest::newRow("addSubIndex failing") << "addSubIndex failing" << false << ChangeList{CS(2, 2, 0x2000, 5)};
    QTest::newRow("addSubIndices") << "addSubIndices" << true << ChangeList{};
    // The two value setters differ: writing the default value is silent, while writing the current
    // value sends kind 2, though only if the write succeeded.
    QTest::newRow("setSubIndexValue") << "setSubIndexValue" << true << ChangeList{};
    QTest::newRow("setSubIndexCurrentValue") << "setSubIndexCurrentValue" << true
                                             << ChangeList{CS(2, 2, 0x2000, 1)};
    QTest::newRow("setSubIndexCurrentValue failing") << "setSubIndexCurrentValue on a line without tables" << false
                                                     << ChangeList{};
    QTest::newRow("setIndexName") << "setIndexName" << true << ChangeList{};
    QTest::newRow("setSubIndexParameterName") << "setSubIndexParameterName" << true << ChangeList{};
    QTest::newRow("setSubIndexName") << "setSubIndexName" << true << ChangeList{};
    QTest::newRow("delIndex") << "delIndex" << true << ChangeList{CS(3, 2, 0x2000)};
    // Deleting an absent object is still announced, while deleting an absent sub-index is not.
    QTest::newRow("delIndex absent") << "delIndex of an absent object" << true << ChangeList{CS(3, 2, 0x2FFF)};
    QTest::newRow("delSubIndex") << "delSubIndex" << true << ChangeList{CS(4, 2, 0x2000, 1)};
    QTest::newRow("delSubIndex absent") << "delSubIndex of an absent sub-index" << true << ChangeList{};
    QTest::newRow("resetChangedByUserFlag") << "resetChangedByUserFlag" << true << ChangeList{};
}

void TestObjectDataBaseObjects::changeKinds()
{
    QFETCH(QString, op);
    QFETCH(bool, result);
    QFETCH(ChangeList, expected);

    ObjectDataBase db;
    makeProject(db);
    // Attached after makeProject, whose own writes would otherwise be counted as changes of the
    // writer under test.
    QSignalSpy spy(&db, &ObjectDataBase::updateNotify);
    QCOMPARE(runWriter(db, op), result);

    ChangeList sent;
    for (const QList<QVariant> &args : qAsConst(spy))
        sent << args.at(0).value<ObjectDataBase::ChangeSet>();
    // The sizes are compared first, since the loop below indexes both lists up to the number of
    // sent changes.
    QCOMPARE(sent.size(), expected.size());
    for (int i = 0; i < sent.size(); ++i) {
        // The kind is compared on its own because QCOMPARE prints both numbers on a mismatch,
        // while the comparison of the whole change set can only report that something differs.
        QCOMPARE(sent.at(i).kind, expected.at(i).kind);
        QVERIFY2(sent.at(i) == expected.at(i), "fields other than line, index and sub-index must be 0");
    }
}

void TestObjectDataBaseObjects::refusedWhileWriteLocked_data()
{
    // resetChangedByUserFlag is left out because it writes even under the lock; its own test
    // covers that.
    QTest::addColumn<QString>("op");
    for (const char *op : {"addIndex", "addSubIndex", "addSubIndices", "setSubIndexValue", "setSubIndexCurrentValue",
                           "setIndexName", "setSubIndexParameterName", "setSubIndexName", "delIndex", "delSubIndex"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void TestObjectDataBaseObjects::refusedWhileWriteLocked()
{
    QFETCH(QString, op);

    ObjectDataBase db;
    makeProject(db);
    // Both dumps are taken before the lock is set and compared after it is released, so they show
    // the tables as a refused writer left them.
    const QString objects = rows(db, "Objects2");
    const QString subs = rows(db, "SubObjects2");

    db.setLockWriteAccess(true);
    QSignalSpy spy(&db, &ObjectDataBase::updateNotify);
    // The name setters have no result to check. "setIndexName" begins with "set" and does not end
    // in "Value", so its result is ignored; "setSubIndexCurrentValue" ends in "Value" and must
    // return false, as must every name that does not begin with "set".
    const bool hasResult = !op.startsWith(QLatin1String("set")) || op.endsWith(QLatin1String("Value"));
    const bool result = runWriter(db, op);
    if (hasResult)
        QVERIFY(!result);
    QCOMPARE(spy.count(), 0);

    // Readers still answer.
    Sub sub;
    QVERIFY(db.getSubIndexData(2, 0x2000, 1, sub));
    QCOMPARE(sub.name, fullSub().name);
    db.setLockWriteAccess(false);
    QCOMPARE(rows(db, "Objects2"), objects);
    QCOMPARE(rows(db, "SubObjects2"), subs);
}

void TestObjectDataBaseObjects::batchInsert()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // An empty batch has nothing that could fail, so it counts as success.
    QVERIFY(db.addSubIndices({}));

    QSignalSpy spy(&db, &ObjectDataBase::updateNotify);
    // The null access type breaks the NOT NULL rule of its column. The entry stands in the middle
    // on purpose: the first must stay stored and the third must still be written after the
    // failure.
    Sub failing;
    failing.accesstype = QString();
    Sub third = fullSub();
    // A name of its own shows that the third row holds its own values and not those left over from
    // an earlier entry.
    third.name = QStringLiteral("third");
    const QList<ObjectDataBase::SubEntry> entries = {
        {0, 0x2000, 1, fullSub()}, {0, 0x2000, 2, failing}, {0, 0x2000, 3, third}};
    // A failed entry does not stop the batch, but the result reports it.
    QVERIFY(!db.addSubIndices(entries));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(db.getSubIndices(0, 0x2000, 0), (QList<quint8>{1, 3}));
    Sub read;
    QVERIFY(db.getSubIndexData(0, 0x2000, 1, read));
    QCOMPARE(describe(read), describe(fullSub()));
    QVERIFY(db.getSubIndexData(0, 0x2000, 3, read));
    QCOMPARE(read.name, QStringLiteral("third"));

    // Entries of several lines in one batch.
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    // The lines alternate 1, 0, 1, so the batch has to go back to a table it has already left.
    // Each entry must land on its own line.
    QVERIFY(db.addSubIndices({{1, 0x2100, 0, Sub()}, {0, 0x2100, 0, Sub()}, {1, 0x2100, 1, Sub()}}));
    QCOMPARE(db.getSubIndices(1, 0x2100, 0), (QList<quint8>{0, 1}));
    QCOMPARE(db.getSubIndices(0, 0x2100, 0), (QList<quint8>{0}));
}

void TestObjectDataBaseObjects::singleColumnGetters()
{
    ObjectDataBase db;
    makeProject(db);
    QVERIFY(db.existIndex(2, 0x2000));
    QVERIFY(!db.existIndex(2, 0x2001));
    QVERIFY(db.existSubIndex(2, 0x2000, 1));
    QVERIFY(!db.existSubIndex(2, 0x2000, 2));
    // The plain "value" of a sub-index is its default value, "0x10" in the project; the current
    // value "17" is a separate column with its own getter and setter.
    QCOMPARE(db.getSubIndexValue(2, 0x2000, 1), QStringLiteral("0x10"));
    QCOMPARE(db.getSubIndexCurrentValue(2, 0x2000, 1), QStringLiteral("17"));
    QCOMPARE(db.getSubIndexPdoMapping(2, 0x2000, 1), 4u);
    QCOMPARE(db.getSubIndexDatatype(2, 0x2000, 1), quint16(CAN::INTEGER16));
    QCOMPARE(db.getIndexName(2, 0x2000), QStringLiteral("Outputs"));

    // Different values are written to the two columns so that a setter touching the wrong one, or
    // both, would show.
    QVERIFY(db.setSubIndexValue(2, 0x2000, 1, QStringLiteral("5")));
    QVERIFY(db.setSubIndexCurrentValue(2, 0x2000, 1, QStringLiteral("6")));
    QCOMPARE(db.getSubIndexValue(2, 0x2000, 1), QStringLiteral("5"));
    QCOMPARE(db.getSubIndexCurrentValue(2, 0x2000, 1), QStringLiteral("6"));

    // Absent rows.
    QVERIFY(db.getSubIndexValue(2, 0x2000, 9).isNull());
    QVERIFY(db.getSubIndexCurrentValue(2, 0x2000, 9).isNull());
    QCOMPARE(db.getSubIndexPdoMapping(2, 0x2000, 9), 0u);
    QCOMPARE(db.getSubIndexDatatype(2, 0x2000, 9), quint16(0));
    QVERIFY(db.getIndexName(2, 0x2001).isNull());
    // The record getters return false and must not touch the caller's record, which is why both
    // records are filled with something other than defaults beforehand.
    Index untouched;
    untouched.name = QStringLiteral("keep");
    QVERIFY(!db.getIndexData(2, 0x2001, untouched));
    QCOMPARE(untouched.name, QStringLiteral("keep"));
    Sub untouchedSub = fullSub();
    QVERIFY(!db.getSubIndexData(2, 0x2000, 9, untouchedSub));
    QCOMPARE(describe(untouchedSub), describe(fullSub()));
}

// For strings and domains the size field counts bytes, so size 10 gives 80 bits. For numbers the
// type alone decides: UNSIGNED8 stays at 8 bits even with size 10, and INTEGER16 has 16 bits with
// size 0.
void TestObjectDataBaseObjects::bitSize_data()
{
    QTest::addColumn<int>("datatype");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bits");

    QTest::newRow("VISIBLE_STRING size 10") << int(CAN::VISIBLE_STRING) << 10 << 80;
    QTest::newRow("OCTET_STRING size 4") << int(CAN::OCTET_STRING) << 4 << 32;
    QTest::newRow("DOMAIN size 3") << int(CAN::DOMAIN) << 3 << 24;
    QTest::newRow("UTF8 text size 3") << int(CAN::UTF8_STRING) << 3 << 24;
    QTest::newRow("UNSIGNED8 ignores size") << int(CAN::UNSIGNED8) << 10 << 8;
    QTest::newRow("INTEGER16") << int(CAN::INTEGER16) << 0 << 16;
    QTest::newRow("UNSIGNED32") << int(CAN::UNSIGNED32) << 0 << 32;
}

void TestObjectDataBaseObjects::bitSize()
{
    QFETCH(int, datatype);
    QFETCH(int, size);
    QFETCH(int, bits);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    Sub d;
    d.datatype = quint16(datatype);
    d.size = quint32(size);
    QVERIFY(db.addSubIndex(0, 0x2000, 1, d));
    QCOMPARE(db.getSubIndexBitSize(0, 0x2000, 1), quint32(bits));
    // Sub-index 2 was never written; a missing row has 0 bits.
    QCOMPARE(db.getSubIndexBitSize(0, 0x2000, 2), 0u);
}

void TestObjectDataBaseObjects::names()
{
    ObjectDataBase db;
    makeProject(db); // sub 1: name "Output value", denotation "Out"; sub 0 without denotation
    // The last argument chooses the column: true reads the denotation, false the name. An existing
    // row without a denotation gives the placeholder text, while a missing row gives a null
    // string.
    QCOMPARE(db.getSubIndexName(2, 0x2000, 1, true), QStringLiteral("Out"));
    QCOMPARE(db.getSubIndexName(2, 0x2000, 1, false), QStringLiteral("Output value"));
    QCOMPARE(db.getSubIndexName(2, 0x2000, 0, true), QStringLiteral("unnamed subindex"));
    QVERIFY(db.getSubIndexName(2, 0x2000, 9, true).isNull());

    QCOMPARE(db.getIndexSubIndexName(2, 0x2000, 1), (QStringList{"Outputs", "Out"}));
    QCOMPARE(db.getIndexSubIndexName(2, 0x2000, 0), (QStringList{"Outputs", "unnamed subindex"}));
    // A missing part is left out of the list instead of being put in as an empty string. A list
    // with one entry can therefore hold either the object name, as here, or the sub-index name, as
    // for 0x2500 below.
    QCOMPARE(db.getIndexSubIndexName(2, 0x2000, 9), QStringList{"Outputs"});
    QVERIFY(db.addSubIndex(2, 0x2500, 0, Sub())); // sub-index without its object
    QCOMPARE(db.getIndexSubIndexName(2, 0x2500, 0), QStringList{"unnamed subindex"});
    QCOMPARE(db.getIndexSubIndexName(2, 0x2600, 0), QStringList());

    db.setIndexName(2, 0x2000, QStringLiteral("Renamed"));
    // Two setters with similar names write different columns: the parameter name goes into the
    // name field and the sub-index name into the denotation. The record read below checks both at
    // once.
    db.setSubIndexParameterName(2, 0x2000, 1, QStringLiteral("Param"));
    db.setSubIndexName(2, 0x2000, 1, QStringLiteral("Denot"));
    Sub read;
    QVERIFY(db.getSubIndexData(2, 0x2000, 1, read));
    QCOMPARE(read.name, QStringLiteral("Param"));
    QCOMPARE(read.denotation, QStringLiteral("Denot"));
    QCOMPARE(db.getIndexName(2, 0x2000), QStringLiteral("Renamed"));
}

// The setters only update. On a missing object or sub-index they must neither insert a row nor
// rename another one, so both table dumps have to stay equal.
void TestObjectDataBaseObjects::nameSettersOnMissingRows()
{
    ObjectDataBase db;
    makeProject(db);
    const QString objects = rows(db, "Objects2");
    const QString subs = rows(db, "SubObjects2");
    db.setIndexName(2, 0x2999, QStringLiteral("ghost"));
    db.setSubIndexParameterName(2, 0x2000, 9, QStringLiteral("ghost"));
    db.setSubIndexName(2, 0x2999, 0, QStringLiteral("ghost"));
    QCOMPARE(rows(db, "Objects2"), objects);
    QCOMPARE(rows(db, "SubObjects2"), subs);
    QVERIFY(!db.existSubIndexName(2, QStringLiteral("ghost")));
}

void TestObjectDataBaseObjects::deletionAndLinks()
{
    ObjectDataBase db;
    makeProject(db);
    QVERIFY(db.addIndex(0, 0x2000, Index()));
    QVERIFY(db.addSubIndex(0, 0x2000, 1, Sub()));
    QVERIFY(db.addConnection(2, 0x2000, 1, 0, 0x2000, 1, 0));
    QVERIFY(db.addConnection(0, 0x2000, 1, 2, 0x2000, 9, 0)); // consumer sub-index 9 does not exist
    QCOMPARE(db.getConnectionCount(), 2);

    // An absent sub-index: the delete succeeds, links naming it go.
    QVERIFY(db.delSubIndex(2, 0x2000, 9, false));
    QCOMPARE(db.getConnectionCount(), 1);

    // keepLinks leaves Connections as it was.
    QVERIFY(db.delIndex(2, 0x2000, true));
    QCOMPARE(db.getConnectionCount(), 1);
    QVERIFY(!db.existIndex(2, 0x2000));
    QVERIFY(db.getSubIndices(2, 0x2000, 0).isEmpty());

    // The remaining link has this object as its consumer, so without keepLinks a link goes
    // whichever side is deleted.
    QVERIFY(db.delIndex(0, 0x2000, false));
    QCOMPARE(db.getConnectionCount(), 0);

    // Deleting the last sub-index leaves the object.
    QVERIFY(db.addIndex(0, 0x2100, Index()));
    QVERIFY(db.addSubIndex(0, 0x2100, 0, Sub()));
    QVERIFY(db.delSubIndex(0, 0x2100, 0, false));
    QVERIFY(db.existIndex(0, 0x2100));
}

// Sub-index 0 starts with the flag set, 1 with it cleared and 2 with NULL, all with wizard source
// 7, so the final query shows which rows the reset reaches.
void TestObjectDataBaseObjects::resetChangedByUserFlag()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    for (quint8 s = 0; s < 3; ++s) {
        Sub d;
        d.changedbyuser = s == 0;
        d.wizardsource = 7;
        QVERIFY(db.addSubIndex(0, 0x2000, s, d));
    }
    // The NULL is written by SQL after the records have been added, so that the third row has no
    // flag value at all.
    QVERIFY(db.executeSql(QStringLiteral("UPDATE SubObjects0 SET changedbyuser = NULL WHERE subindex = 2")));

    db.setLockWriteAccess(true); // runs whatever the lock says
    db.resetChangedByUserFlag(0);
    db.setLockWriteAccess(false);

    QVERIFY(db.executeSql(QStringLiteral("SELECT subindex, changedbyuser, wizardsource FROM SubObjects0 ORDER BY subindex")));
    // Rows 0 and 1 end with flag 0 and wizard source 454, even though row 1 was not set before.
    // The row with NULL, shown as nothing between the bars, keeps its source 7.
    QCOMPARE(db.mSqlResult, (QStringList{"0|0|454|", "1|0|454|", "2||7|"}));
}

void TestObjectDataBaseObjects::savedIndex()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    Index record;
    record.name = QStringLiteral("keep");
    // There is no saved object yet, so the call fails and the caller's record must stay as it was.
    QVERIFY(!db.getSavedIndex(record));
    QCOMPARE(record.name, QStringLiteral("keep"));

    QVERIFY(db.addNode(254, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.addIndex(254, 0xF000, fullIndex()));
    QVERIFY(db.getSavedIndex(record));
    QCOMPARE(describe(record), describe(fullIndex()));
}

void TestObjectDataBaseObjects::fieldUpdate_data()
{
    // The row changed (object or sub-index 1 of 0x2000 on line 2), the
    // value given to its name, whether the row is deleted or the project
    // write-locked first, and the answer.
    using R = ObjectDataBase::RowWrite;
    // The expected answer is kept as an int, so the RowWrite enum needs no metatype declaration of
    // its own; fieldUpdate casts the answer the same way.
    QTest::addColumn<bool>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("result");
    for (bool object : {false, true}) {
        const char *row = object ? "object" : "sub-index";
        QTest::addRow("%s: one field over the stored row", row) << object << "Renamed" << false << false << int(R::Written);
        // The change function runs but leaves the record as stored. The answer is Unchanged and no
        // notification may follow, so receivers are not told of a write that changed nothing.
        QTest::addRow("%s: the stored value", row)
            << object << (object ? fullIndex().name : fullSub().name) << false << false << int(R::Unchanged);
        QTest::addRow("%s: removed, not brought back", row) << object << "Renamed" << true << false << int(R::RowGone);
        QTest::addRow("%s: write-locked", row) << object << "Renamed" << false << true << int(R::Failed);
    }
}

// The change is applied to the row as stored: every other field keeps its
// value; a row the line lacks is neither written nor created.
void TestObjectDataBaseObjects::fieldUpdate()
{
    QFETCH(bool, object);
    QFETCH(QString, name);
    QFETCH(bool, deleted);
    QFETCH(bool, locked);
    QFETCH(int, result);

    ObjectDataBase db;
    makeProject(db);
    // The row is deleted before the lock is set, because a locked project would refuse the
    // deletion, and before the spy is attached, so that the change sent by the deletion is not
    // counted.
    if (deleted)
        QVERIFY(object ? db.delIndex(2, 0x2000, false) : db.delSubIndex(2, 0x2000, 1, false));
    db.setLockWriteAccess(locked);
    QSignalSpy spy(&db, &ObjectDataBase::updateNotify);
    // The function receives the stored record and alters only the name. A caller never passes in a
    // whole record, so it cannot write back outdated values of the other fields.
    const ObjectDataBase::RowWrite answer = object
        ? db.modifyIndex(2, 0x2000, [&name](Index &record) { record.name = name; })
        : db.modifySubIndex(2, 0x2000, 1, [&name](Sub &record) { record.name = name; });
    db.setLockWriteAccess(false);
    QCOMPARE(int(answer), result);
    // Exactly one change is sent for a write and none for the other three answers.
    QCOMPARE(spy.count(), result == int(ObjectDataBase::RowWrite::Written) ? 1 : 0);

    if (deleted) {
        QVERIFY(object ? !db.existIndex(2, 0x2000) : !db.existSubIndex(2, 0x2000, 1));
        return;
    }
    const bool written = result == int(ObjectDataBase::RowWrite::Written);
    if (object) {
        // The expected record starts as the one makeProject stored and differs at most in its
        // name, so any other field lost in the rewrite shows up here.
        Index expected = fullIndex();
        if (written)
            expected.name = name;
        Index stored;
        QVERIFY(db.getIndexData(2, 0x2000, stored));
        QCOMPARE(describe(stored), describe(expected));
    } else {
        Sub expected = fullSub();
        if (written)
            expected.name = name;
        Sub stored;
        QVERIFY(db.getSubIndexData(2, 0x2000, 1, stored));
        QCOMPARE(describe(stored), describe(expected));
    }
}

// Two threads count up one value through read-modify-writes: the read and
// the write of each are one step, so no increment is lost.
void TestObjectDataBaseObjects::fieldUpdateFromTwoThreads()
{
    ObjectDataBase db;
    makeProject(db);
    QVERIFY(db.setSubIndexValue(2, 0x2000, 1, QStringLiteral("0")));
    // Each step computes from the record handed to it, not from a value read earlier. With a
    // separate read and write, both threads could read 7 and both store 8, and one increment would
    // be lost.
    const auto increment = [&db] {
        for (int i = 0; i < 50; ++i) {
            db.modifySubIndex(2, 0x2000, 1, [](Sub &record) {
                record.defaultvalue = QString::number(record.defaultvalue.toInt() + 1);
            });
        }
    };
    QThread *worker = QThread::create(increment);
    // The worker starts before this thread begins its own loop, so that the two can overlap on the
    // same database object.
    worker->start();
    increment();
    // The worker has to be finished before the count is read: 50 steps from each thread make 100.
    QVERIFY(worker->wait(60000));
    delete worker;
    QCOMPARE(db.getSubIndexValue(2, 0x2000, 1), QStringLiteral("100"));
}

// Supplies main() with an application object. The moc include after it is needed because the test
// class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestObjectDataBaseObjects)
#include "tst_objectdatabase_objects.moc"
