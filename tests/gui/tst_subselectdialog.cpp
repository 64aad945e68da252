// The dialog that chooses where a sub-index moves: the lines it offers,
// the objects of a line that can take the sub-index, the positions in an
// object and the hint on an overwritten one.

#include "objectdatabase.h"
#include "subselectdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Two different type codes are all the tests need: the dialog is built for UNSIGNED8 by default,
// so an object of UNSIGNED16 counts as one of another type.
const quint16 UNSIGNED8 = 5;
const quint16 UNSIGNED16 = 6;

// Gives each sub-index the data type of its object and a name made from its number, so 5 becomes
// "n5" and the expected list entries can be written down directly. A QVERIFY that fails in here
// leaves only this helper: the test is marked as failed, but the caller runs on.
void addObject(ObjectDataBase &db, quint8 line, quint16 index, const QString &name, qint32 code,
               quint16 dataType, const QList<quint8> &subs)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    object.objecttype = code;
    object.datatype = dataType;
    QVERIFY(db.addIndex(line, index, object));
    for (const quint8 s : subs) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = QStringLiteral("n%1").arg(s);
        sub.datatype = dataType;
        QVERIFY(db.addSubIndex(line, index, s, sub));
    }
}

// Keeps the row order, so a comparison with the result checks the sorting as well as the content.
QStringList entries(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Reaches the child widgets by object name, so renaming one in the form makes findChild return
// null here. The dialog gets a pointer to the database, which is why the tests declare the
// database first: locals are destroyed in reverse order, and it outlives the dialog.
struct Dialog
{
    explicit Dialog(ObjectDataBase &db, quint16 dataType = UNSIGNED8)
        : dialog(&db, dataType)
    {
    }
    SubSelectDialog dialog;
    QComboBox *box(const char *name) const { return dialog.findChild<QComboBox *>(name); }
    QString hint() const { return dialog.findChild<QLabel *>("lblHint")->text(); }
    bool okEnabled() const
    {
        return dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->isEnabled();
    }
    // As the user picks an entry: current, then activated.
    void choose(const char *name, const QString &text)
    {
        QComboBox *b = box(name);
        const int row = b->findText(text);
        // findText gives -1 for a text that is not listed. Stopping here keeps that -1 from
        // clearing the selection in setCurrentIndex.
        QVERIFY2(row >= 0, qPrintable(text));
        b->setCurrentIndex(row);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so it is
        // emitted by hand. It comes last so that a slot reading the current row finds the new one.
        emit b->activated(row);
    }
};

} // namespace

// The class has no members: each test slot builds its own database, fills it and only then creates
// the dialog, because the lists are expected to be complete right after construction. QTest runs a
// slot once for each row of the function with the same name and the ending _data.
class TestSubSelectDialog : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void offeredLines();
    void offeredObjects_data();
    void offeredObjects();
    void positionsAndHint();
    void lineChangeRefills();
    void emptyObjectList();
};

void TestSubSelectDialog::form()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    Dialog d(db);
    QCOMPARE(d.dialog.objectName(), QStringLiteral("SubSelectDialog"));
    QCOMPARE(d.dialog.windowTitle(), QStringLiteral("Move SubIndex to .."));
    QCOMPARE(d.dialog.findChild<QLabel *>("label")->text(), QStringLiteral("Specify destination sub index:"));
    QVERIFY(!d.box("cbLine")->isEditable());
    QVERIFY(!d.box("cbIndex")->isEditable());
    QVERIFY(!d.box("cbSub")->isEditable());
}

void TestSubSelectDialog::offeredLines()
{
    // The lines below 128; the clipboard and the staging node are above.
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    for (const quint8 line : {quint8(1), quint8(127), quint8(128), quint8(130), quint8(239), quint8(254), quint8(255)})
        QVERIFY(db.addNode(line, ObjectDataBase::NODE_DATA_T()));
    Dialog d(db);
    QCOMPARE(entries(d.box("cbLine")), QStringList({"0", "1", "127"}));
    QCOMPARE(d.dialog.getLine(), 0u);
}

// The codes 7, 8 and 9 are VAR, ARRAY and RECORD. An ARRAY is offered only with the type of the
// dialog, a RECORD with another type too, a VAR not even with the right one. The index must lie
// from 0x2000 to 0xBFFF, both included.
void TestSubSelectDialog::offeredObjects_data()
{
    QTest::addColumn<quint16>("index");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<bool>("offered");
    // The type of each value must match its column exactly, or QTest aborts; hence the casts to
    // quint16 and int.
    QTest::newRow("ARRAY of the type") << quint16(0x2000) << 8 << int(UNSIGNED8) << true;
    QTest::newRow("ARRAY of another type") << quint16(0x2003) << 8 << int(UNSIGNED16) << false;
    QTest::newRow("RECORD of another type") << quint16(0x2001) << 9 << int(UNSIGNED16) << true;
    QTest::newRow("VAR of the type") << quint16(0x2002) << 7 << int(UNSIGNED8) << false;
    QTest::newRow("RECORD below 0x2000") << quint16(0x1FFF) << 9 << int(UNSIGNED8) << false;
    QTest::newRow("RECORD at 0xBFFF") << quint16(0xBFFF) << 9 << int(UNSIGNED8) << true;
    QTest::newRow("RECORD above 0xBFFF") << quint16(0xC000) << 9 << int(UNSIGNED8) << false;
}

void TestSubSelectDialog::offeredObjects()
{
    QFETCH(quint16, index);
    QFETCH(int, code);
    QFETCH(int, dataType);
    QFETCH(bool, offered);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // 0x2100 is always offered and keeps the list from being empty.
    addObject(db, 0, 0x2100, QStringLiteral("Motor"), 9, UNSIGNED8, {0, 1});
    addObject(db, 0, index, QStringLiteral("Probe"), code, quint16(dataType), {0, 1});
    Dialog d(db);
    QStringList expected{QStringLiteral("0x2100 Motor")};
    // The list is sorted by index: 0x2000 goes before 0x2100, 0xBFFF after it. The index is
    // written with four lower-case hex digits, so the last one reads "0xbfff Probe".
    if (offered)
        expected.insert(index < 0x2100 ? 0 : 1, QStringLiteral("0x%1 Probe").arg(index, 4, 16, QLatin1Char('0')));
    QCOMPARE(entries(d.box("cbIndex")), expected);
    QVERIFY(d.okEnabled());
}

void TestSubSelectDialog::positionsAndHint()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // The objects are UNSIGNED16 while the dialog is for UNSIGNED8; they are offered all the same
    // because they are RECORDs.
    addObject(db, 0, 0x2001, QStringLiteral("Motor"), 9, UNSIGNED16, {0, 1, 2, 5});
    addObject(db, 0, 0x2002, QStringLiteral("Full"), 9, UNSIGNED16, {0, 1, 128});
    addObject(db, 0, 0x2003, QStringLiteral("Empty"), 9, UNSIGNED16, {0});
    Dialog d(db);

    QCOMPARE(d.box("cbIndex")->currentText(), QStringLiteral("0x2001 Motor"));
    QCOMPARE(d.dialog.getIndex(), 0x2001u);
    // Sub-index 0 is not offered. A free entry follows each run of used positions: 3 after 1 and
    // 2, 6 after 5. The 4 is left out although it is free, and 128 is added at the end.
    QCOMPARE(entries(d.box("cbSub")),
             QStringList({"1 n1", "2 n2", "3 free sub", "5 n5", "6 free sub", "128 free sub"}));
    // The first position exists: the hint is there from the start.
    QCOMPARE(d.hint(), QStringLiteral("SubIndex will be overwritten"));
    d.choose("cbSub", QStringLiteral("6 free sub"));
    QCOMPARE(d.dialog.getSub(), 6u);
    QCOMPARE(d.hint(), QString());
    d.choose("cbSub", QStringLiteral("5 n5"));
    QCOMPARE(d.dialog.getSub(), 5u);
    QCOMPARE(d.hint(), QStringLiteral("SubIndex will be overwritten"));

    // An existing 128 needs no free entry of its own.
    d.choose("cbIndex", QStringLiteral("0x2002 Full"));
    QCOMPARE(entries(d.box("cbSub")), QStringList({"1 n1", "2 free sub", "128 n128", "129 free sub"}));

    // Sub-index 0 alone: only the free 128, which overwrites nothing.
    d.choose("cbIndex", QStringLiteral("0x2003 Empty"));
    QCOMPARE(entries(d.box("cbSub")), QStringList({"128 free sub"}));
    // No position was chosen for this object: refilling the list makes its first row current, and
    // the hint follows that row.
    QCOMPARE(d.dialog.getSub(), 128u);
    QCOMPARE(d.hint(), QString());
}

void TestSubSelectDialog::lineChangeRefills()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    addObject(db, 0, 0x2000, QStringLiteral("Zero"), 9, UNSIGNED8, {0, 1});
    addObject(db, 1, 0x2100, QStringLiteral("Other"), 9, UNSIGNED8, {0, 3});
    addObject(db, 1, 0x2200, QStringLiteral("Third"), 8, UNSIGNED8, {0, 1, 2});
    Dialog d(db);
    QCOMPARE(d.hint(), QStringLiteral("SubIndex will be overwritten"));

    // Only the current row changes here, without activated, so the refill has to follow from that
    // change alone. Both lower lists must be renewed, first the objects, then the positions of the
    // first object.
    d.box("cbLine")->setCurrentIndex(1);
    QCOMPARE(d.dialog.getLine(), 1u);
    QCOMPARE(entries(d.box("cbIndex")), QStringList({"0x2100 Other", "0x2200 Third"}));
    // The object has 0 and 3: 3 exists, 4 is the free place after it, and the unused 1 and 2 are
    // not offered.
    QCOMPARE(entries(d.box("cbSub")), QStringList({"3 n3", "4 free sub", "128 free sub"}));
    QCOMPARE(d.hint(), QStringLiteral("SubIndex will be overwritten"));
    QCOMPARE(d.dialog.getIndex(), 0x2100u);
    QCOMPARE(d.dialog.getSub(), 3u);
}

void TestSubSelectDialog::emptyObjectList()
{
    // Nothing on the line can take the sub-index: no object to confirm.
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    addObject(db, 0, 0x2002, QStringLiteral("Var"), 7, UNSIGNED8, {0});
    addObject(db, 1, 0x2001, QStringLiteral("Rec"), 9, UNSIGNED8, {0, 1});
    Dialog d(db);
    QVERIFY(entries(d.box("cbIndex")).isEmpty());
    // Without a current object the index reads as 0, which is no index the dialog could offer.
    QCOMPARE(d.dialog.getIndex(), 0u);
    QVERIFY(!d.okEnabled());
    QCOMPARE(d.hint(), QString());
    d.box("cbLine")->setCurrentIndex(1);
    QVERIFY(d.okEnabled());
    d.box("cbLine")->setCurrentIndex(0);
    QVERIFY(!d.okEnabled());
}

QTEST_MAIN(TestSubSelectDialog)
#include "tst_subselectdialog.moc"
