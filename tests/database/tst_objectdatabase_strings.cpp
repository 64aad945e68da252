// String pool: ids of new and known texts, the caches, and the clean-up of
// texts nothing refers to.

#include <QtTest>

#include "objectdatabase.h"

// Each test makes its own database as a local, so its caches and its statement counter are not
// shared with other tests. Reading objectStatementCount() before and after a call tells whether
// the answer came from the caches or from the Strings table.
class TestObjectDataBaseStrings : public QObject
{
    Q_OBJECT

private:
    // First column of the rows of a statement, as text.
    static QStringList column(ObjectDataBase &db, const QString &statement, const QVariantList &values = {})
    {
        // A failed statement gives "<failed>" and not an empty list, so it cannot pass for a query
        // that found no rows.
        if (!db.executeSql(statement, values))
            return {QStringLiteral("<failed>")};
        QStringList out;
        // Iterates over a const view, so the loop does not detach the shared list. Each line has
        // its columns ended by "|", and the part before the first one is kept: "27|" gives "27".
        for (const QString &line : qAsConst(db.mSqlResult))
            out << line.section(QLatin1Char('|'), 0, 0);
        return out;
    }
    static int rowsWithText(ObjectDataBase &db, const QString &text)
    {
        return column(db, QStringLiteral("SELECT id FROM Strings WHERE string = ?"), {text}).size();
    }

private slots:
    void newTextGetsNextIdOnce();
    void knownButUncachedTextKeepsOldestId();
    void cacheStringsKeepsLastIdOfDuplicates();
    void unknownIdIsEmptyAndNotCached();
    void nullTextIsStoredAsEmptyText();
    void cleanUpKeepsReferencedStrings_data();
    void cleanUpKeepsReferencedStrings();
    void cleanUpReadsTableWithoutAColumn();
};

void TestObjectDataBaseStrings::newTextGetsNextIdOnce()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // Taken from the table and not written as a fixed number, so the test does not depend on how
    // many texts a new database starts with.
    const int maxBefore = column(db, QStringLiteral("SELECT MAX(id) FROM Strings")).value(0).toInt();

    const int id = db.getStringId(QStringLiteral("Motor speed"));
    QCOMPARE(id, maxBefore + 1);

    const quint64 before = db.objectStatementCount();
    QCOMPARE(db.getStringId(QStringLiteral("Motor speed")), id);
    QCOMPARE(db.objectStatementCount(), before); // answered from the cache
    // The way back from id to text, checked together with the row count: asking repeatedly has
    // added only one row.
    QCOMPARE(db.getString(id), QStringLiteral("Motor speed"));
    QCOMPARE(rowsWithText(db, QStringLiteral("Motor speed")), 1);
}

void TestObjectDataBaseStrings::knownButUncachedTextKeepsOldestId()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // Inserted past getStringId, so the row is in the table while the caches do not know it.
    QVERIFY(db.executeSql(QStringLiteral("INSERT INTO Strings (string) VALUES (?)"), {QStringLiteral("Torque")}));
    const int oldId = column(db, QStringLiteral("SELECT id FROM Strings WHERE string = 'Torque'")).value(0).toInt();

    // The object refers to the text through getStringId, which reads the
    // pool once and finds the row: no duplicate row, the older id.
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("Torque");
    QVERIFY(db.addIndex(0, 0x2000, object));
    QCOMPARE(db.getStringId(QStringLiteral("Torque")), oldId);
    QCOMPARE(rowsWithText(db, QStringLiteral("Torque")), 1);
    // An object stores the id of its text, not the text itself. 8192 is 0x2000, the index added
    // above.
    QCOMPARE(column(db, QStringLiteral("SELECT name FROM Objects0 WHERE objectindex = 8192")),
             QStringList{QString::number(oldId)});

    // The text has to survive because Objects0 refers to it, and it must keep its id, or the
    // stored reference would point nowhere.
    db.cleanUpStrings();
    QCOMPARE(column(db, QStringLiteral("SELECT id FROM Strings WHERE string = 'Torque'")),
             QStringList{QString::number(oldId)});
    QCOMPARE(db.getIndexName(0, 0x2000), QStringLiteral("Torque"));
}

// The table accepts the same text twice. Loading it keeps one id per text, the last one read, but
// a text for each id, so both ids still resolve. This differs from a first lookup without
// cacheStrings, which returns the oldest id.
void TestObjectDataBaseStrings::cacheStringsKeepsLastIdOfDuplicates()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    for (int i = 0; i < 2; ++i)
        QVERIFY(db.executeSql(QStringLiteral("INSERT INTO Strings (string) VALUES ('twice')")));
    // Sorted by id, so at(0) is the older row and at(1) the newer.
    const QStringList ids = column(db, QStringLiteral("SELECT id FROM Strings WHERE string = 'twice' ORDER BY id"));
    QCOMPARE(ids.size(), 2);

    db.cacheStrings();
    const quint64 before = db.objectStatementCount();
    QCOMPARE(db.getStringId(QStringLiteral("twice")), ids.at(1).toInt());
    QCOMPARE(db.getString(ids.at(0).toInt()), QStringLiteral("twice"));
    QCOMPARE(db.objectStatementCount(), before);
}

void TestObjectDataBaseStrings::unknownIdIsEmptyAndNotCached()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // Fills the caches first, so a statement run afterwards is due to the unknown id alone and not
    // to the first load.
    db.cacheStrings();
    const quint64 first = db.objectStatementCount();
    QVERIFY(db.getString(4711).isEmpty());
    const quint64 second = db.objectStatementCount();
    QVERIFY(db.getString(4711).isEmpty());
    // Each miss costs a statement. The second pair of counts would be equal if the empty answer
    // had been cached.
    QVERIFY(second > first);
    QVERIFY(db.objectStatementCount() > second); // asked the table again
}

void TestObjectDataBaseStrings::nullTextIsStoredAsEmptyText()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // A null text must get a real id, the same one as the empty text, and be stored as '' and not
    // as NULL.
    const int nullId = db.getStringId(QString());
    QVERIFY(nullId > 0);
    QCOMPARE(db.getStringId(QStringLiteral("")), nullId);
    QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM Strings WHERE string IS NULL")), QStringList{"0"});

    // Records with empty texts reuse that one row.
    const QString countBefore = column(db, QStringLiteral("SELECT COUNT(*) FROM Strings")).value(0);
    ObjectDataBase::INDEX_DATA_T object;
    object.description = QString();
    object.device_class = QString();
    QVERIFY(db.addIndex(0, 0x2001, object));
    QVERIFY(db.addIndex(0, 0x2002, object));
    // One more row for both records together: whatever text the first addIndex put into the pool,
    // the second one found there.
    QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM Strings")).value(0).toInt(), countBefore.toInt() + 1);
}

// One row for each column that holds a string id. A column that the clean-up overlooks would have
// its texts deleted while still in use, so a new column of this kind needs a line here too.
void TestObjectDataBaseStrings::cleanUpKeepsReferencedStrings_data()
{
    QTest::addColumn<QString>("table");   // per-line base name or global table
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("extraColumns"); // the table's NOT NULL columns
    QTest::addColumn<QString>("extraValues");
    QTest::addColumn<int>("line");

    // The table, the column under test, the other columns the INSERT must fill, and their values
    // as SQL text.
    struct Row { const char *table, *column, *cols, *vals; };
    const Row rows[] = {
        {"Objects", "name", "objectindex, datatype, objecttype", "1, 5, 7"},
        {"Objects", "description", "objectindex, datatype, objecttype", "1, 5, 7"},
        {"Objects", "device_class", "objectindex, datatype, objecttype", "1, 5, 7"},
        {"SubObjects", "name", "objectindex, subindex, datatype, accesstype, implementation", "1, 0, 5, 'ro', 0"},
        {"SubObjects", "denotation", "objectindex, subindex, datatype, accesstype, implementation", "1, 0, 5, 'ro', 0"},
        {"SubObjects", "description", "objectindex, subindex, datatype, accesstype, implementation", "1, 0, 5, 'ro', 0"},
        {"Signals", "name", "datatype, accesstype", "5, 'ro'"},
        {"PGNs", "name", "number", "61444"},
        {"PGNs", "desc", "number", "61444"},
        {"CANIDs", "name", "id", "256"},
        {"CANIDs", "desc", "id", "256"},
        {"SPNs", "name", "pgnnumber, spnnumber", "61444, 190"},
        {"SPNs", "desc", "pgnnumber, spnnumber", "61444, 190"},
        {"DataElements", "name", "canid, number", "256, 1"},
        {"DataElements", "desc", "canid, number", "256, 1"},
    };
    for (const Row &r : rows) {
        for (const int line : {0, 254, 255}) {
            // Signals is one table for all lines and has no number in its name, so it is tested
            // once: 14 columns * 3 lines + 1 = 43 rows. The QByteArray makes this a comparison of
            // text; two char pointers would compare addresses.
            if (line != 0 && QByteArray(r.table) == "Signals")
                continue;
            QTest::addRow("%s.%s line %d", r.table, r.column, line)
                << r.table << r.column << r.cols << r.vals << line;
        }
    }
}

void TestObjectDataBaseStrings::cleanUpKeepsReferencedStrings()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, extraColumns);
    QFETCH(QString, extraValues);
    QFETCH(int, line);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // The numbered tables of a line other than 0 exist only after addNode.
    if (line != 0)
        QVERIFY(db.addNode(quint8(line), ObjectDataBase::NODE_DATA_T()));

    // Two new texts, of which only the first gets a reference, so the clean-up has one to keep and
    // one to delete.
    const int kept = db.getStringId(QStringLiteral("kept text"));
    const int dropped = db.getStringId(QStringLiteral("dropped text"));
    const QString target = table == QLatin1String("Signals") ? table : table + QString::number(line);
    QVERIFY(db.executeSql(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, %4)")
                              .arg(target, column, extraColumns, extraValues),
                          {kept}));

    db.cleanUpStrings();

    // The fetched variable column hides the helper of the same name, hence this->.
    QCOMPARE(this->column(db, QStringLiteral("SELECT string FROM Strings WHERE id = ?"), {kept}),
             QStringList{QStringLiteral("kept text")});
    QCOMPARE(this->column(db, QStringLiteral("SELECT COUNT(*) FROM Strings WHERE id = ?"), {dropped}),
             QStringList{QStringLiteral("0")});

    // The caches were reloaded with exactly the remaining rows.
    const quint64 before = db.objectStatementCount();
    QCOMPARE(db.getString(kept), QStringLiteral("kept text"));
    QCOMPARE(db.objectStatementCount(), before);
    // The dropped id must be gone from the caches as well: the lookup has to run a statement and
    // still finds nothing.
    QVERIFY(db.getString(dropped).isEmpty());
    QVERIFY(db.objectStatementCount() > before);
}

// An older file whose table lacks one of the string columns: the texts its
// other columns refer to stay.
void TestObjectDataBaseStrings::cleanUpReadsTableWithoutAColumn()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // With the column really gone, a single SELECT of name, denotation and description would fail
    // as a whole, and the texts of the other two would look unused.
    QVERIFY(db.executeSql(QStringLiteral("ALTER TABLE SubObjects0 DROP COLUMN denotation"), {}));
    const int name = db.getStringId(QStringLiteral("sub name"));
    const int description = db.getStringId(QStringLiteral("sub description"));
    const int dropped = db.getStringId(QStringLiteral("dropped text"));
    QVERIFY(db.executeSql(QStringLiteral("INSERT INTO SubObjects0 (objectindex, subindex, datatype, accesstype, "
                                         "implementation, name, description) VALUES (1, 0, 5, 'ro', 0, ?, ?)"),
                          {name, description}));

    db.cleanUpStrings();

    // The name was added to the pool before the description, so it has the lower id and comes
    // first; the third id must return no row.
    QCOMPARE(column(db, QStringLiteral("SELECT string FROM Strings WHERE id IN (?, ?, ?) ORDER BY id"),
                    {name, description, dropped}),
             (QStringList{QStringLiteral("sub name"), QStringLiteral("sub description")}));
}

QTEST_MAIN(TestObjectDataBaseStrings)
#include "tst_objectdatabase_strings.moc"
