// Copies of a shared sub-index into the other project lines, from the page
// (duplicate) and from the editor form (save).

#include "basemainform.h"
#include "basetreeform.h"
#include "odfixture.h"
#include "sharedsubindex.h"

#include <QtTest>

using namespace odfixture;

namespace {

class Page : public BaseMainForm
{
public:
    explicit Page(ObjectDataBase *db) { setProjectDatabase(db); }
    void updateData(ObjectDataBase::ChangeSet) override {}
    void saveData() override {}
    void handleExpertMode(bool) override {}
};

class Form : public BaseTreeForm
{
public:
    Form(ObjectDataBase *db, quint8 line, quint16 loadedType)
    {
        mProjectDatabase = db;
        mLine = line;
        mLoadedDataType = loadedType;
    }
    bool saveData() override { return true; }
    bool updateData() override { return true; }
    quint8 line() const { return mLine; }
};

// Lines 0, 1, 2 and 40. Object 0x2000 (ARRAY of UNSIGNED8, subs 0-3) in lines
// 0 and 1; line 2 lacks it. Line 1's sub 1 carries other data and is mapped
// by line 1's TPDO 0x1A00.
void buildLines(ObjectDataBase &db)
{
    build(db);
    for (quint8 line : {1, 2, 40}) {
        ObjectDataBase::NODE_DATA_T node;
        node.name = QStringLiteral("Line %1").arg(line);
        QVERIFY(db.addNode(line, node));
    }
    QVERIFY(db.addIndex(1, 0x2000, object(QStringLiteral("Outputs of line 1"), 8, 5)));
    Sub other = sub(QStringLiteral("Old name"), 5, QStringLiteral("7"));
    other.varname = QStringLiteral("old_var");
    other.metadata.insert(QStringLiteral("key"), QStringLiteral("old"));
    QVERIFY(db.addSubIndex(1, 0x2000, 1, other));
    QVERIFY(db.addIndex(1, 0x1A00, object(QStringLiteral("TPDO mapping parameter"), 9)));
    QVERIFY(db.addSubIndex(1, 0x1A00, 0, sub(QStringLiteral("Count"), 5, QStringLiteral("1"))));
    QVERIFY(db.addSubIndex(1, 0x1A00, 1, sub(QStringLiteral("Mapping 1"), 7, QStringLiteral("0x20000108"))));
}

// The source record in line 0: sub 1 of 0x2000 with every notable field set.
Sub sharedSource(quint16 dataType)
{
    Sub record = sub(QStringLiteral("Shared output"), dataType, QStringLiteral("0x12"));
    record.varname = QStringLiteral("shared_out");
    record.sharedlines = true;
    record.lowlimit = QStringLiteral("1");
    record.uplimit = QStringLiteral("100");
    return record;
}

void compareRecords(const Sub &a, const Sub &b)
{
    QCOMPARE(a.name, b.name);
    QCOMPARE(a.datatype, b.datatype);
    QCOMPARE(a.defaultvalue, b.defaultvalue);
    QCOMPARE(a.varname, b.varname);
    QCOMPARE(a.metadata, b.metadata);
    QCOMPARE(a.lowlimit, b.lowlimit);
    QCOMPARE(a.uplimit, b.uplimit);
    QCOMPARE(a.sharedlines, b.sharedlines);
}

} // namespace

class TestSharedSubIndex : public QObject
{
    Q_OBJECT

private slots:
    void targetLines();
    void copiesReplaceWhole_data();
    void copiesReplaceWhole();
    void sub0BringsLine0Object();
    void formRewritesMappingsOfMappedLines();
    void writeProtectionWritesNothing();
    void singleLineWritesNothing();
};

void TestSharedSubIndex::targetLines()
{
    ObjectDataBase db;
    buildLines(db);
    QCOMPARE(SharedSubIndex::otherProjectLines(db, 1), (QList<quint8>{0, 2}));
    QCOMPARE(SharedSubIndex::otherProjectLines(db, 0), (QList<quint8>{1, 2}));
}

void TestSharedSubIndex::copiesReplaceWhole_data()
{
    QTest::addColumn<bool>("page");
    QTest::newRow("page") << true;
    QTest::newRow("form") << false;
}

void TestSharedSubIndex::copiesReplaceWhole()
{
    QFETCH(bool, page);
    ObjectDataBase db;
    buildLines(db);
    const Sub source = sharedSource(5);
    QVERIFY(db.addSubIndex(0, 0x2000, 1, source));
    if (page)
        Page(&db).updateSharedSub(0, 0x2000, 1);
    else
        Form(&db, 0, 5).updateSharedSub(0, 0x2000, 1);

    Sub copy;
    QVERIFY(db.getSubIndexData(1, 0x2000, 1, copy));
    compareRecords(copy, source);
    // Line 1's own object record is left as it was for a sub-index above 0.
    QCOMPARE(db.getIndexName(1, 0x2000), QStringLiteral("Outputs of line 1"));
    // Line 2 lacked the object: the page creates it from line 0, the form
    // writes the sub-index row alone.
    QVERIFY(db.getSubIndexData(2, 0x2000, 1, copy));
    compareRecords(copy, source);
    QCOMPARE(db.existIndex(2, 0x2000), page);
    QVERIFY(!db.getSubIndexData(40, 0x2000, 1, copy));
}

void TestSharedSubIndex::sub0BringsLine0Object()
{
    ObjectDataBase db;
    buildLines(db);
    Sub sub0 = sub(QStringLiteral("Entries"), 5, QStringLiteral("3"));
    sub0.sharedlines = true;
    QVERIFY(db.addSubIndex(2, 0x2000, 0, sub0));
    Form(&db, 2, 5).updateSharedSub(2, 0x2000, 0);
    for (quint8 line : {0, 1}) {
        Sub copy;
        QVERIFY(db.getSubIndexData(line, 0x2000, 0, copy));
        compareRecords(copy, sub0);
        QCOMPARE(db.getIndexName(line, 0x2000), QStringLiteral("Outputs"));
    }
}

void TestSharedSubIndex::formRewritesMappingsOfMappedLines()
{
    ObjectDataBase db;
    buildLines(db);
    // Unchanged data type: no mapping entry is touched.
    QVERIFY(db.addSubIndex(0, 0x2000, 1, sharedSource(5)));
    Form(&db, 0, 5).updateSharedSub(0, 0x2000, 1);
    QCOMPARE(db.getSubIndexValue(1, 0x1A00, 1), QStringLiteral("0x20000108"));
    QCOMPARE(db.getSubIndexValue(0, 0x1A00, 1), QStringLiteral("0x20000108"));

    // UNSIGNED8 -> UNSIGNED16: line 1 maps the sub-index and gets length 16;
    // line 0 (the source line) and the page variant leave mappings alone.
    QVERIFY(db.addSubIndex(0, 0x2000, 1, sharedSource(6)));
    Page(&db).updateSharedSub(0, 0x2000, 1);
    QCOMPARE(db.getSubIndexValue(1, 0x1A00, 1), QStringLiteral("0x20000108"));
    Form form(&db, 0, 5);
    form.updateSharedSub(0, 0x2000, 1);
    QCOMPARE(db.getSubIndexValue(1, 0x1A00, 1), QStringLiteral("0x20000110"));
    QCOMPARE(db.getSubIndexValue(0, 0x1A00, 1), QStringLiteral("0x20000108"));
    QCOMPARE(form.line(), quint8(0));
}

void TestSharedSubIndex::writeProtectionWritesNothing()
{
    ObjectDataBase db;
    buildLines(db);
    QVERIFY(db.addSubIndex(0, 0x2000, 1, sharedSource(6)));
    db.setLockWriteAccess(true);
    Page(&db).updateSharedSub(0, 0x2000, 1);
    Form(&db, 0, 5).updateSharedSub(0, 0x2000, 1);
    db.setLockWriteAccess(false);
    QCOMPARE(db.getSubIndexName(1, 0x2000, 1, false), QStringLiteral("Old name"));
    QVERIFY(!db.existIndex(2, 0x2000));
    QCOMPARE(db.getSubIndexValue(1, 0x1A00, 1), QStringLiteral("0x20000108"));
}

void TestSharedSubIndex::singleLineWritesNothing()
{
    ObjectDataBase db;
    build(db);
    QVERIFY(db.addSubIndex(0, 0x2000, 1, sharedSource(5)));
    QSignalSpy changes(&db, &ObjectDataBase::updateNotify);
    Page(&db).updateSharedSub(0, 0x2000, 1);
    Form(&db, 0, 5).updateSharedSub(0, 0x2000, 1);
    QCOMPARE(changes.count(), 0);
}

QTEST_MAIN(TestSharedSubIndex)
#include "tst_sharedsubindex.moc"
