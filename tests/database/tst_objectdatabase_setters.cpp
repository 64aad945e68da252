// Generic object column setters: rows created on demand, string ids for
// names, metadata through the metadata store, simplified texts (default and
// current values kept whole), and names from outside that are not accepted.

#include "objectdatabase.h"

#include <QDataStream>
#include <QtTest>

namespace {

QByteArray metadataBlob(const QMap<QString, QString> &map)
{
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    // The version fixes the byte format and must be set before the first write; with a set number
    // the blob does not depend on the Qt release the test runs with. An empty map still gives
    // bytes, the four of its count 0, so its blob is not an empty array.
    out.setVersion(17);
    out << map;
    return blob;
}

// One stored cell as text with its SQLite type, "<absent>" without a row.
QString cell(ObjectDataBase &db, const QString &statement, const QVariantList &key)
{
    // Only the first row is read and its closing bar cut off. A failed statement, say with a
    // misspelt column, gives the same "<absent>" as a missing row.
    if (!db.executeSql(statement, key) || db.mSqlResult.isEmpty())
        return QStringLiteral("<absent>");
    return db.mSqlResult.first().chopped(1);
}

// Gives type and content in one text, such as "integer:9" or "null:". ifnull() is needed because
// joining a null with || makes the whole result null. Column and table names cannot be bound, so
// they go into the text, while the index is bound.
QString objectCell(ObjectDataBase &db, quint8 line, quint16 index, const QString &column)
{
    return cell(db,
                QStringLiteral("SELECT typeof(%1) || ':' || ifnull(%1, '') FROM Objects%2 WHERE objectindex = ?")
                    .arg(column)
                    .arg(line),
                {int(index)});
}

QString subCell(ObjectDataBase &db, quint8 line, quint16 index, quint8 sub, const QString &column)
{
    return cell(db,
                QStringLiteral("SELECT typeof(%1) || ':' || ifnull(%1, '') FROM SubObjects%2 "
                               "WHERE objectindex = ? AND subindex = ?")
                    .arg(column)
                    .arg(line),
                {int(index), int(sub)});
}

// The bar must be cut off before toInt(), which would turn "3|" into 0. -1 stands for no result at
// all, which keeps a table that cannot be read apart from an empty one with count 0.
int rowCount(ObjectDataBase &db, const QString &table)
{
    db.executeSql(QStringLiteral("SELECT count(*) FROM %1").arg(table));
    return db.mSqlResult.isEmpty() ? -1 : db.mSqlResult.first().chopped(1).toInt();
}

} // namespace

// The tests write through setObjectIndexSqlValue(), setSubindexSqlValue() or
// setSubindexSqlValues(), which get table, index and column as text. They then read back, either
// by the typed getters or by the cell helpers above, which show how SQLite stored the value.
// init() and cleanup() run around each test function and each data row, so mDb starts without
// objects each time.
class tst_ObjectDataBaseSetters : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void objectNameCreatesRow();
    void existingRowsAreUpdated();
    void newSubIndexRow();
    void blankValues();
    void indexTexts_data();
    void indexTexts();
    void refusedNames_data();
    void refusedNames();
    void metadata();
    void writeLockAndInvalidValue();
    void noNotificationsAndCurrentCache();
    void sameRowsInsideTransaction();

private:
    ObjectDataBase *mDb = nullptr;
};

void tst_ObjectDataBaseSetters::init()
{
    mDb = new ObjectDataBase;
    QVERIFY(mDb->createNewDataBase());
    QVERIFY(mDb->addNode(2, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(mDb->addNode(12, ObjectDataBase::NODE_DATA_T()));
}

void tst_ObjectDataBaseSetters::cleanup()
{
    delete mDb;
    mDb = nullptr;
}

void tst_ObjectDataBaseSetters::objectNameCreatesRow()
{
    // The two blanks before the 1 are part of the check: a name goes to the string pool as it is,
    // while a text such as lowlimit is simplified.
    mDb->setObjectIndexSqlValue(QStringLiteral("Objects2"), QStringLiteral("0x1a00"), QStringLiteral("name"),
                                QStringLiteral("TPDO mapping  1"));

    // The name column holds the pool id of the text, taken unchanged.
    const int id = mDb->getStringId(QStringLiteral("TPDO mapping  1"));
    QCOMPARE(objectCell(*mDb, 2, 0x1A00, QStringLiteral("name")), QStringLiteral("integer:%1").arg(id));
    QCOMPARE(mDb->getIndexName(2, 0x1A00), QStringLiteral("TPDO mapping  1"));
    // The other columns of a new row hold 0.
    for (const char *column : {"datatype", "objecttype", "description", "category", "device_class",
                               "fwsupported", "metadata"})
        QCOMPARE(objectCell(*mDb, 2, 0x1A00, QLatin1String(column)), QStringLiteral("integer:0"));
    QVERIFY(!mDb->existIndex(0, 0x1A00));
}

void tst_ObjectDataBaseSetters::existingRowsAreUpdated()
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("Device type");
    QVERIFY(mDb->addIndex(2, 0x1000, object));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.defaultvalue = QStringLiteral("0x191");
    QVERIFY(mDb->addSubIndex(2, 0x1000, 0, sub));

    mDb->setObjectIndexSqlValue(QStringLiteral("Objects2"), QStringLiteral("0x1000"), QStringLiteral("datatype"),
                                QStringLiteral(" 7 "));
    // description keeps its two blanks as a name does, while lowlimit below is simplified: outer
    // blanks go, and the blanks and tab between 1 and 2 become one blank.
    mDb->setSubindexSqlValue(QStringLiteral("SubObjects2"), QStringLiteral("0x1000"), QStringLiteral("0x0"),
                             QStringLiteral("description"), QStringLiteral("Profile  number"));
    mDb->setSubindexSqlValue(QStringLiteral("SubObjects2"), QStringLiteral("0x1000"), QStringLiteral("0x0"),
                             QStringLiteral("lowlimit"), QStringLiteral("  1 \t 2 "));

    ObjectDataBase::INDEX_DATA_T readObject;
    QVERIFY(mDb->getIndexData(2, 0x1000, readObject));
    QCOMPARE(readObject.name, object.name);
    QCOMPARE(readObject.datatype, quint16(7));
    ObjectDataBase::SUBINDEX_DATA_T readSub;
    QVERIFY(mDb->getSubIndexData(2, 0x1000, 0, readSub));
    QCOMPARE(readSub.description, QStringLiteral("Profile  number"));
    QCOMPARE(readSub.lowlimit, QStringLiteral("1 2"));
    // Columns not named in a call keep their values, and the row count of 1 shows that the writes
    // updated the row instead of adding a second.
    QCOMPARE(readSub.defaultvalue, QStringLiteral("0x191"));
    QCOMPARE(rowCount(*mDb, QStringLiteral("SubObjects2")), 1);
}

void tst_ObjectDataBaseSetters::newSubIndexRow()
{
    mDb->setSubindexSqlValue(QStringLiteral("SubObjects2"), QStringLiteral("0x2000"), QStringLiteral("0x1"),
                             QStringLiteral("defaultvalue"), QStringLiteral("12"));

    QCOMPARE(subCell(*mDb, 2, 0x2000, 1, QStringLiteral("defaultvalue")), QStringLiteral("text:12"));
    // These columns are NOT NULL, so the new row needs a value for them or the insert would fail.
    for (const char *column : {"datatype", "implementation"})
        QCOMPARE(subCell(*mDb, 2, 0x2000, 1, QLatin1String(column)), QStringLiteral("integer:0"));
    // The same 0 goes into a text column, whose affinity stores it as the text "0".
    QCOMPARE(subCell(*mDb, 2, 0x2000, 1, QStringLiteral("accesstype")), QStringLiteral("text:0"));
    for (const char *column : {"name", "currentvalue", "pdomapping", "varname", "writedefaulttoeds", "metadata"})
        QCOMPARE(subCell(*mDb, 2, 0x2000, 1, QLatin1String(column)), QStringLiteral("null:"));
    // The object row is not made by a sub-index write.
    QVERIFY(!mDb->existIndex(2, 0x2000));
}

void tst_ObjectDataBaseSetters::blankValues()
{
    // A text of blanks is empty once simplified, and an empty value makes no new sub-index row.
    mDb->setSubindexSqlValue(QStringLiteral("SubObjects2"), QStringLiteral("0x2000"), QStringLiteral("0x1"),
                             QStringLiteral("varname"), QStringLiteral("  \t "));
    QVERIFY(!mDb->existSubIndex(2, 0x2000, 1));

    // For an object the same blanks do make a row. category is an integer column, but an empty
    // text has no number to convert to, so SQLite keeps it as text and the cell reads "text:".
    mDb->setObjectIndexSqlValue(QStringLiteral("Objects2"), QStringLiteral("0x2000"), QStringLiteral("category"),
                                QStringLiteral("  \t "));
    QCOMPARE(objectCell(*mDb, 2, 0x2000, QStringLiteral("category")), QStringLiteral("text:"));
}

void tst_ObjectDataBaseSetters::indexTexts_data()
{
    QTest::addColumn<QString>("line"); // the number after the table name
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<int>("expectedIndex"); // -1: no object is written
    QTest::addColumn<int>("expectedSub");   // -1: no sub-index is written

    QTest::newRow("hexadecimal") << "2" << "0x1a00" << "0xa" << 0x1A00 << 0x0A;
    QTest::newRow("upper-case hexadecimal") << "2" << "0x1A00" << "0x0A" << 0x1A00 << 0x0A;
    QTest::newRow("decimal") << "2" << "6656" << "10" << 0x1A00 << 10;
    QTest::newRow("sub-index 0") << "2" << "0x1a00" << "0x0" << 0x1A00 << 0;
    QTest::newRow("no number") << "2" << "idx" << "0x1" << -1 << -1;
    QTest::newRow("bare prefix") << "2" << "0x" << "0x1" << -1 << -1;
    QTest::newRow("negative") << "2" << "-1" << "0x1" << -1 << -1;
    // Cut to 16 bits, 0x11a00 would be 0x1a00 and hit a valid object; it has to be refused, not
    // wrapped. The next row is the same for 8 bits, where 0x101 would become sub-index 1, while
    // its object index is fine and is written.
    QTest::newRow("index too large") << "2" << "0x11a00" << "0x1" << -1 << -1;
    QTest::newRow("sub-index too large") << "2" << "0x1a00" << "0x101" << 0x1A00 << -1;
    QTest::newRow("blanks around") << "2" << " 0x1a00 " << "\t0xa" << 0x1A00 << 0x0A;
    QTest::newRow("upper-case prefix") << "2" << "0X1A00" << "0XA" << 0x1A00 << 0x0A;
    // Leading zeros do not mean octal: 0006656 is 6656, that is 0x1a00, and not 3502.
    QTest::newRow("leading zeros") << "2" << "0006656" << "0x000a" << 0x1A00 << 0x0A;
    QTest::newRow("many leading zeros") << "2" << "000000006656" << "0x00000000a" << 0x1A00 << 0x0A;
    QTest::newRow("decimal too large") << "2" << "65536" << "0x1" << -1 << -1;
    QTest::newRow("line with a leading zero") << "02" << "0x1a00" << "0xa" << 0x1A00 << 0x0A;
    QTest::newRow("sub-index no number") << "2" << "0x1a00" << "one" << 0x1A00 << -1;
}

void tst_ObjectDataBaseSetters::indexTexts()
{
    QFETCH(QString, line);
    QFETCH(QString, index);
    QFETCH(QString, sub);
    QFETCH(int, expectedIndex);
    QFETCH(int, expectedSub);

    // Both setters get the same line and index but decide separately: a bad sub-index stops the
    // sub-index write, not the object write before it.
    mDb->setObjectIndexSqlValue(QStringLiteral("Objects") + line, index, QStringLiteral("objecttype"),
                                QStringLiteral("9"));
    mDb->setSubindexSqlValue(QStringLiteral("SubObjects") + line, index, sub, QStringLiteral("uplimit"),
                             QStringLiteral("255"));

    if (expectedIndex < 0) {
        QCOMPARE(rowCount(*mDb, QStringLiteral("Objects2")), 0);
    } else {
        QCOMPARE(mDb->getIndices(2, 0, 0xFFFF), QList<quint16>() << quint16(expectedIndex));
        QCOMPARE(objectCell(*mDb, 2, quint16(expectedIndex), QStringLiteral("objecttype")),
                 QStringLiteral("integer:9"));
    }
    if (expectedSub < 0) {
        QCOMPARE(rowCount(*mDb, QStringLiteral("SubObjects2")), 0);
    } else {
        QCOMPARE(rowCount(*mDb, QStringLiteral("SubObjects2")), 1);
        QCOMPARE(subCell(*mDb, 2, quint16(expectedIndex), quint8(expectedSub), QStringLiteral("uplimit")),
                 QStringLiteral("text:255"));
    }
}

void tst_ObjectDataBaseSetters::refusedNames_data()
{
    QTest::addColumn<QString>("objectTable");
    QTest::addColumn<QString>("subTable");
    QTest::addColumn<QString>("column");

    QTest::newRow("unknown column") << "Objects2" << "SubObjects2" << "nosuchcolumn";
    QTest::newRow("sub-index column on objects") << "Objects2" << "Objects2" << "defaultvalue";
    QTest::newRow("quoted column") << "Objects2" << "SubObjects2" << "name\" = 1; DROP TABLE Strings; --";
    QTest::newRow("other table") << "Nodes" << "GeneralSettings" << "name";
    // Both tables exist and have a name column, so SQLite itself would accept the names; the
    // setter has to check that the table is of its own kind.
    QTest::newRow("crossed tables") << "SubObjects2" << "Objects2" << "name";
    QTest::newRow("no line number") << "Objects" << "SubObjects" << "name";
    QTest::newRow("line beyond 255") << "Objects258" << "SubObjects258" << "name";
    QTest::newRow("statement in table") << "Objects2; DROP TABLE Strings" << "SubObjects2 WHERE 1" << "name";
    // SQLite ignores case in table names and would find Objects2, so the refusal has to come from
    // the setter, whose match is case-sensitive.
    QTest::newRow("lower-case table") << "objects2" << "subobjects2" << "name";
}

void tst_ObjectDataBaseSetters::refusedNames()
{
    QFETCH(QString, objectTable);
    QFETCH(QString, subTable);
    QFETCH(QString, column);

    mDb->setObjectIndexSqlValue(objectTable, QStringLiteral("0x2000"), column, QStringLiteral("x"));
    mDb->setSubindexSqlValue(subTable, QStringLiteral("0x2000"), QStringLiteral("0x1"), column,
                             QStringLiteral("x"));
    // A sub-index column is no column of an object.
    mDb->setObjectIndexSqlValue(objectTable, QStringLiteral("0x2000"), QStringLiteral("defaultvalue"),
                                QStringLiteral("x"));

    for (const QString &table : {QStringLiteral("Objects2"), QStringLiteral("SubObjects2"),
                                 QStringLiteral("Objects0"), QStringLiteral("SubObjects0")})
        QCOMPARE(rowCount(*mDb, table), 0);
    // rowCount() gives -1 if the Strings table is gone; how many texts it holds does not matter
    // here. Nodes must still have its rows for 0, 2 and 12.
    QVERIFY(rowCount(*mDb, QStringLiteral("Strings")) >= 0);
    QCOMPARE(rowCount(*mDb, QStringLiteral("Nodes")), 3);
}

void tst_ObjectDataBaseSetters::metadata()
{
    const QMap<QString, QString> map{{QStringLiteral("unit"), QStringLiteral("mV")},
                                     {QStringLiteral("source"), QStringLiteral("import")}};

    // No row is created for metadata alone.
    mDb->setObjectIndexSqlValue(QStringLiteral("Objects12"), QStringLiteral("0x2000"), QStringLiteral("metadata"),
                                metadataBlob(map));
    QVERIFY(!mDb->existIndex(12, 0x2000));

    // The name write makes the row, so the metadata that was ignored before now has a place to go.
    // The order of these two calls matters.
    mDb->setObjectIndexSqlValue(QStringLiteral("Objects12"), QStringLiteral("0x2000"), QStringLiteral("name"),
                                QStringLiteral("Voltage"));
    mDb->setObjectIndexSqlValue(QStringLiteral("Objects12"), QStringLiteral("0x2000"), QStringLiteral("metadata"),
                                metadataBlob(map));
    // "0" and an empty map carry no metadata and leave the stored one.
    mDb->setObjectIndexSqlValue(QStringLiteral("Objects12"), QStringLiteral("0x2000"), QStringLiteral("metadata"),
                                QByteArray("0"));
    mDb->setObjectIndexSqlValue(QStringLiteral("Objects12"), QStringLiteral("0x2000"), QStringLiteral("metadata"),
                                metadataBlob({}));

    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(mDb->getIndexData(12, 0x2000, object));
    QCOMPARE(object.metadata, map);
    QVERIFY(!mDb->existIndex(0, 0x2000));
    QVERIFY(!mDb->existIndex(2, 0x2000));

    mDb->setSubindexSqlValue(QStringLiteral("SubObjects12"), QStringLiteral("0x2000"), QStringLiteral("0x1"),
                             QStringLiteral("metadata"), metadataBlob(map));
    QVERIFY(!mDb->existSubIndex(12, 0x2000, 1));
    mDb->setSubindexSqlValue(QStringLiteral("SubObjects12"), QStringLiteral("0x2000"), QStringLiteral("0x1"),
                             QStringLiteral("accesstype"), QStringLiteral("rw"));
    mDb->setSubindexSqlValue(QStringLiteral("SubObjects12"), QStringLiteral("0x2000"), QStringLiteral("0x1"),
                             QStringLiteral("metadata"), metadataBlob(map));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(mDb->getSubIndexData(12, 0x2000, 1, sub));
    QCOMPARE(sub.metadata, map);
    QCOMPARE(sub.accesstype, QStringLiteral("rw"));
}

void tst_ObjectDataBaseSetters::writeLockAndInvalidValue()
{
    // While the lock is set the calls must leave no row. It is released again before the second
    // half, which would otherwise pass because of the lock and not because of the invalid value.
    mDb->setLockWriteAccess(true);
    mDb->setObjectIndexSqlValue(QStringLiteral("Objects2"), QStringLiteral("0x2000"), QStringLiteral("name"),
                                QStringLiteral("x"));
    mDb->setSubindexSqlValue(QStringLiteral("SubObjects2"), QStringLiteral("0x2000"), QStringLiteral("0x1"),
                             QStringLiteral("defaultvalue"), QStringLiteral("1"));
    mDb->setLockWriteAccess(false);
    QCOMPARE(rowCount(*mDb, QStringLiteral("Objects2")), 0);
    QCOMPARE(rowCount(*mDb, QStringLiteral("SubObjects2")), 0);

    // An invalid QVariant carries no value and makes no row in either table. It differs from blank
    // text, which does create an object row, as blankValues() shows.
    mDb->setObjectIndexSqlValue(QStringLiteral("Objects2"), QStringLiteral("0x2000"), QStringLiteral("name"),
                                QVariant());
    mDb->setSubindexSqlValue(QStringLiteral("SubObjects2"), QStringLiteral("0x2000"), QStringLiteral("0x1"),
                             QStringLiteral("defaultvalue"), QVariant());
    QCOMPARE(rowCount(*mDb, QStringLiteral("Objects2")), 0);
    QCOMPARE(rowCount(*mDb, QStringLiteral("SubObjects2")), 0);
}

void tst_ObjectDataBaseSetters::noNotificationsAndCurrentCache()
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = QStringLiteral("Old name");
    sub.defaultvalue = QStringLiteral("1");
    QVERIFY(mDb->addSubIndex(2, 0x2000, 1, sub));
    // Both caches are filled with the old values first. Without that, the reads at the end could
    // not show whether a setter leaves a stale entry behind.
    mDb->cacheAllSubs(2, 0);
    mDb->cacheAllSubNames(2, 0);

    QSignalSpy spy(mDb, &ObjectDataBase::updateNotify);
    mDb->setSubindexSqlValue(QStringLiteral("SubObjects2"), QStringLiteral("0x2000"), QStringLiteral("0x1"),
                             QStringLiteral("defaultvalue"), QStringLiteral("7"));
    mDb->setSubindexSqlValue(QStringLiteral("SubObjects2"), QStringLiteral("0x2000"), QStringLiteral("0x1"),
                             QStringLiteral("name"), QStringLiteral("New name"));
    mDb->setObjectIndexSqlValue(QStringLiteral("Objects2"), QStringLiteral("0x2000"), QStringLiteral("name"),
                                QStringLiteral("Object"));
    QCOMPARE(spy.count(), 0);

    // A cached reader sees the values just written.
    ObjectDataBase::SUBINDEX_DATA_T read;
    QVERIFY(mDb->getSubIndexData(2, 0x2000, 1, read));
    QCOMPARE(read.defaultvalue, QStringLiteral("7"));
    QCOMPARE(read.name, QStringLiteral("New name"));
    QCOMPARE(mDb->getSubIndexName(2, 0x2000, 1, true), QStringLiteral("New name"));
}

void tst_ObjectDataBaseSetters::sameRowsInsideTransaction()
{
    // Inside a transaction the rows are written through statements kept on
    // the SQLite handle; they must store what the single setters store.
    const ObjectDataBase::ColumnValues values{
        {QStringLiteral("name"), QStringLiteral("Geschwindigkeit \u00fc\u20ac")},
        {QStringLiteral("datatype"), QStringLiteral(" 7 ")},
        {QStringLiteral("accesstype"), QStringLiteral("rw")},
        {QStringLiteral("defaultvalue"), QStringLiteral("  0x10 \t 2 ")},
        {QStringLiteral("lowlimit"), QString(QChar(0xD800)) + QStringLiteral("x")},
        {QStringLiteral("uplimit"), QString(QChar(0xDC00))},
        {QStringLiteral("varname"), QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
        {QStringLiteral("description"), QStringLiteral("Text \U0001F600")},
        {QStringLiteral("size"), QStringLiteral("16")},
        {QStringLiteral("metadata"), metadataBlob({{QStringLiteral("key"), QStringLiteral("value")}})},
    };
    mDb->setSubindexSqlValues(QStringLiteral("SubObjects2"), QStringLiteral("0x2000"), QStringLiteral("1"), values);
    QVERIFY(mDb->runInTransaction([&] {
        // The first round finds no row and the second finds it there, so both creating and
        // updating go through the transaction path; the count of 1 below shows that no duplicate
        // arises.
        for (int round = 0; round < 2; ++round) // the second time the kept statement runs again
            mDb->setSubindexSqlValues(QStringLiteral("SubObjects12"), QStringLiteral("0x2000"), QStringLiteral("1"),
                                      values);
    }));
    // implementation is not among the values; it is listed to compare what both paths put into a
    // NOT NULL column that was not given.
    for (const char *column : {"name", "datatype", "accesstype", "defaultvalue", "lowlimit", "uplimit", "varname",
                               "description", "size", "metadata", "implementation"}) {
        // hex() compares the stored bytes, so a zero character or a replaced surrogate cannot hide
        // behind the conversion to a string. typeof() is needed next to it, because hex() gives 37
        // for the number 7 and for the text "7" alike.
        const QString statement =
            QStringLiteral("SELECT typeof(%1) || ':' || ifnull(hex(%1), '') FROM SubObjects%2 "
                           "WHERE objectindex = ? AND subindex = ?");
        const QString outside = cell(*mDb, statement.arg(QLatin1String(column)).arg(2), {0x2000, 1});
        const QString inside = cell(*mDb, statement.arg(QLatin1String(column)).arg(12), {0x2000, 1});
        // Without this, two missing rows would count as equal.
        QVERIFY2(outside != QLatin1String("<absent>"), column);
        QCOMPARE(inside, outside);
    }
    QCOMPARE(rowCount(*mDb, QStringLiteral("SubObjects12")), 1);
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(mDb->getSubIndexData(12, 0x2000, 1, sub));
    // A default value keeps every character, as a string default must.
    QCOMPARE(sub.defaultvalue, QStringLiteral("  0x10 \t 2 "));
    QCOMPARE(sub.name, QStringLiteral("Geschwindigkeit \u00fc\u20ac"));
}

QTEST_MAIN(tst_ObjectDataBaseSetters)
#include "tst_objectdatabase_setters.moc"
