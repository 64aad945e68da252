// Metadata blob of objects and sub-indices: the exact bytes (QDataStream
// version 17), decoding of odd column values, and the two writers.

#include <QtTest>

#include "objectdatabase.h"

using MetaMap = QMap<QString, QString>;

// Writes metadata maps through the database, looks at the raw column with SQL and reads the maps
// back into records. Each test slot makes its own database, so data rows do not affect each other.
// Objects and sub-indices are checked side by side because each kind has its own table, writer and
// reader, and both must treat the blob alike.
class TestObjectDataBaseMetadata : public QObject
{
    Q_OBJECT

private:
    static QString firstValue(ObjectDataBase &db, const QString &statement)
    {
        if (!db.executeSql(statement) || db.mSqlResult.isEmpty())
            return QStringLiteral("<none>");
        // A result row is one string with its columns separated by '|', so a value that contains
        // this character would be cut short.
        return db.mSqlResult.first().section(QLatin1Char('|'), 0, 0);
    }
    static void addObjectWithSub(ObjectDataBase &db)
    {
        QVERIFY(db.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
        QVERIFY(db.addSubIndex(0, 0x2000, 1, ObjectDataBase::SUBINDEX_DATA_T()));
    }

private slots:
    void blobBytes_data();
    void blobBytes();
    void storedColumnDecodes_data();
    void storedColumnDecodes();
    void writersOnMissingRowsAndWhileLocked();
    void addIndexKeepsBlobWithoutMap();
};

void TestObjectDataBaseMetadata::blobBytes_data()
{
    QTest::addColumn<MetaMap>("map");
    QTest::addColumn<QString>("hex");

    // Count, then entries from the greatest key down; strings as a byte
    // length and UTF-16 big-endian code units, all bits set for null.
    QTest::newRow("a=1 b=2, b first")
        << MetaMap{{"a", "1"}, {"b", "2"}}
        << "00000002" "00000002" "0062" "00000002" "0032" "00000002" "0061" "00000002" "0031";
    // U+00E4 is a single UTF-16 unit, so its length is 2 bytes and its content 00E4; in UTF-8 it
    // would be C3A4.
    QTest::newRow("non-ASCII value") << MetaMap{{"k", QStringLiteral("\u00e4")}}
                                     << "00000001" "00000002" "006B" "00000002" "00E4";
    // A null value is stored as FFFFFFFF without content, an empty one as length 0. This keeps the
    // two apart in the blob.
    QTest::newRow("null and empty values") << MetaMap{{"n", QString()}, {"e", QStringLiteral("")}}
                                           << "00000002" "00000002" "006E" "FFFFFFFF" "00000002" "0065" "00000000";
}

void TestObjectDataBaseMetadata::blobBytes()
{
    QFETCH(MetaMap, map);
    QFETCH(QString, hex);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // The rows have to exist first, because the metadata writers do not create them.
    addObjectWithSub(db);
    QVERIFY(db.saveIndexMetaData(0, 0x2000, map));
    QVERIFY(db.saveSubIndexMetaData(0, 0x2000, 1, map));

    // The hex text is compared as well as the map, since QString treats null and empty as equal
    // and a map comparison would not notice one turning into the other.
    QCOMPARE(firstValue(db, QStringLiteral("SELECT hex(metadata) FROM Objects0")), hex);
    QCOMPARE(firstValue(db, QStringLiteral("SELECT hex(metadata) FROM SubObjects0")), hex);

    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(db.getIndexData(0, 0x2000, object));
    QCOMPARE(object.metadata, map);
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(db.getSubIndexData(0, 0x2000, 1, sub));
    QCOMPARE(sub.metadata, map);
}

void TestObjectDataBaseMetadata::storedColumnDecodes_data()
{
    QTest::addColumn<QString>("columnValue"); // SQL literal put into the column
    QTest::addColumn<MetaMap>("expected");     // the map read into a record holding {old: map}

    const MetaMap previous{{"old", "map"}};
    // addIndex stores 0 in the column when the record has no metadata. Reading it gives an empty
    // map that replaces the one in the record.
    QTest::newRow("0 of a new row") << "0" << MetaMap();
    // The count announces 5 entries but only one more byte follows. The result is an empty map,
    // neither a partial one nor the record's previous one.
    QTest::newRow("damaged blob") << "X'0000000500'" << MetaMap();
    // With NULL or an empty blob the reader leaves the record's map alone, so a record reused for
    // several reads can still carry the metadata of an earlier object.
    QTest::newRow("NULL keeps the record's map") << "NULL" << previous;
    QTest::newRow("empty blob keeps the record's map") << "X''" << previous;
    // Count 1, then length 2 and 0078 for "x", then length 2 and 0079 for "y".
    QTest::newRow("valid blob") << "X'00000001000000020078000000020079'" << MetaMap{{"x", "y"}};
}

void TestObjectDataBaseMetadata::storedColumnDecodes()
{
    QFETCH(QString, columnValue);
    QFETCH(MetaMap, expected);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    addObjectWithSub(db);
    // The value is a piece of SQL such as NULL or X'...', so it is put into the statement text;
    // bound as a parameter it would be stored as a plain string.
    QVERIFY(db.executeSql(QStringLiteral("UPDATE Objects0 SET metadata = %1").arg(columnValue)));
    QVERIFY(db.executeSql(QStringLiteral("UPDATE SubObjects0 SET metadata = %1").arg(columnValue)));

    ObjectDataBase::INDEX_DATA_T object;
    // The record starts with a map of its own, so that a column that is skipped can be told from
    // one that is decoded to an empty map.
    object.metadata = MetaMap{{"old", "map"}};
    QVERIFY(db.getIndexData(0, 0x2000, object));
    QCOMPARE(object.metadata, expected);

    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.metadata = MetaMap{{"old", "map"}};
    QVERIFY(db.getSubIndexData(0, 0x2000, 1, sub));
    QCOMPARE(sub.metadata, expected);

    // The cache builds fresh records: a column that is not decoded leaves
    // their map empty.
    db.cacheAllSubs(0, 0);
    ObjectDataBase::SUBINDEX_DATA_T cached;
    QVERIFY(db.getSubIndexData(0, 0x2000, 1, cached));
    // The rows that expect {old: map} are those whose column is skipped, and from the cache they
    // give an empty map. The other rows give the same map on both paths.
    QCOMPARE(cached.metadata, expected.contains(QStringLiteral("old")) ? MetaMap() : expected);
}

void TestObjectDataBaseMetadata::writersOnMissingRowsAndWhileLocked()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    const MetaMap map{{"eds_define", "X"}};

    // A missing row is not created.
    QVERIFY(db.saveSubIndexMetaData(0, 0x2100, 3, map));
    QVERIFY(db.saveIndexMetaData(0, 0x2100, map));
    QCOMPARE(firstValue(db, QStringLiteral("SELECT COUNT(*) FROM SubObjects0")), QStringLiteral("0"));
    QCOMPARE(firstValue(db, QStringLiteral("SELECT COUNT(*) FROM Objects0")), QStringLiteral("0"));

    // The write lock does not stop the metadata writers.
    addObjectWithSub(db);
    // The lock is set after the rows were added, because addIndex is refused while it is active.
    db.setLockWriteAccess(true);
    QVERIFY(db.saveIndexMetaData(0, 0x2000, map));
    QVERIFY(db.saveSubIndexMetaData(0, 0x2000, 1, map));
    db.setLockWriteAccess(false);
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(db.getIndexData(0, 0x2000, object));
    QCOMPARE(object.metadata, map);
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(db.getSubIndexData(0, 0x2000, 1, sub));
    QCOMPARE(sub.metadata, map);
}

void TestObjectDataBaseMetadata::addIndexKeepsBlobWithoutMap()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(db.addIndex(0, 0x2000, object));
    // A new row without metadata holds 0 in the column, the case that the first row of
    // storedColumnDecodes_data covers.
    QCOMPARE(firstValue(db, QStringLiteral("SELECT metadata FROM Objects0")), QStringLiteral("0"));

    object.metadata = MetaMap{{"objectdefine", "OD_X"}};
    // Calling addIndex again for an existing index updates its row, so this call stores the map in
    // the object added above.
    QVERIFY(db.addIndex(0, 0x2000, object));
    object.metadata.clear();
    object.name = QStringLiteral("renamed");
    QVERIFY(db.addIndex(0, 0x2000, object)); // an empty map leaves the stored blob

    // A fresh record is used, so the map checked below must come from the database and cannot be
    // left over from the writes.
    ObjectDataBase::INDEX_DATA_T read;
    QVERIFY(db.getIndexData(0, 0x2000, read));
    QCOMPARE(read.name, QStringLiteral("renamed"));
    // The extra parentheses keep the comma inside the braces from splitting the macro argument.
    QCOMPARE(read.metadata, (MetaMap{{"objectdefine", "OD_X"}}));
}

QTEST_MAIN(TestObjectDataBaseMetadata)
#include "tst_objectdatabase_metadata.moc"
