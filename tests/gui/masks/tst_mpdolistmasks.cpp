// The masks of the MPDO object scanner lists 0x1FA0-0x1FCF and object
// dispatching lists 0x1FD0-0x1FFF: the packed entries as table rows, the
// rows' editors, and the save that rewrites a list in table order.

#include "fieldnumberdelegate.h"
#include "mpdo_dispachterform.h"
#include "mpdo_scannermaskform.h"
#include "screenshot.h"
#include "tablefixture.h"

#include <QPushButton>
#include <QSignalSpy>

using namespace tablefixture;

namespace {

// The first index of each list range stands for the whole range. ListMask compares its index with
// Scanner to pick the entry name and data type, so a further list kind would need its own branch
// there.
constexpr quint16 Scanner = 0x1FA0;
constexpr quint16 Dispatcher = 0x1FD0;

// The objects the entries point to: 0x6000 sub 1 with a denotation,
// 0x1018 sub 4.
void addTargets(ObjectDataBase &db)
{
    // The denotation is what the scanner table's name column shows: the rows expect "Door switch"
    // for 0x6000 sub 1, not "Input 1". The subs of 0x1018 get no denotation, and there the plain
    // name appears, as in "Serial number" for sub 4.
    Sub input = sub(QStringLiteral("Input 1"), 5, QStringLiteral("0"));
    input.denotation = QStringLiteral("Door switch");
    add(db, 0x6000, object(QStringLiteral("Inputs"), 8, 5),
        {sub(QStringLiteral("Number of entries"), 5, QStringLiteral("1")), input});
    add(db, 0x1018, object(QStringLiteral("Identity Object"), 9),
        {sub(QStringLiteral("Number of entries"), 5, QStringLiteral("4")), sub(QStringLiteral("Vendor-ID")),
         sub(QStringLiteral("Product code")), sub(QStringLiteral("Revision number")),
         sub(QStringLiteral("Serial number"))});
}

// Fixture for both masks: it fills the database, sizes the mask and loads the table, so a test
// starts with an unmodified mask that shows the given entries. The base depends on T, so inherited
// members need "this->", and the member template w needs the "template" keyword as well.
template<class T> struct ListMask : Masked<T>
{
    ListMask(quint16 index, const char *table, const QStringList &entries, QList<quint8> numbers = {},
             bool list = true)
        : Masked<T>(index, false)
        , tableName(table)
    {
        // The database must be complete before updateData() below, which builds the rows and looks
        // up the names of the target objects.
        addTargets(this->db);
        // Sub-index 0 gets the number of entries, not the highest sub-index: entries at 1, 2 and 5
        // give a count of 3. Without numbers the entries are numbered from 1. The data types fit
        // the entry widths, 7 for the 32-bit scanner entries and 0x1B for the 64-bit dispatcher
        // entries.
        if (list)
            addList(this->db, index, QString::number(entries.size()), entries, numbers,
                    index == Scanner ? QStringLiteral("Scan") : QStringLiteral("Dispatch"),
                    index == Scanner ? 7 : 0x1B);
        this->mask->resize(620, 320);
        this->mask->updateData();
    }
    QTableWidget *table() const { return this->template w<QTableWidget>(tableName); }
    void press(const char *button) const { this->template w<QPushButton>(button)->click(); }
    QStringList shown() const { return rows(table()); }
    // Object name by which table() finds the widget. Only the pointer is kept, so the text must
    // outlive the mask; the derived fixtures pass string literals.
    const char *tableName;
};

struct ScannerMask : ListMask<MPDO_ScannerMaskForm>
{
    explicit ScannerMask(const QStringList &entries, QList<quint8> numbers = {}, bool list = true)
        : ListMask(Scanner, "tblScannerList", entries, numbers, list)
    {
    }
};

struct DispatcherMask : ListMask<MPDO_DispachterForm>
{
    explicit DispatcherMask(const QStringList &entries, QList<quint8> numbers = {}, bool list = true)
        : ListMask(Dispatcher, "tblDispatcher", entries, numbers, list)
    {
    }
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". The tests share no mask or database: each builds its own, so their order does not
// matter. The usual course is to fill, check the rows, edit through cells or buttons, save, and
// compare the database with the expected text.
class TestMpdoListMasks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again before each data row.
    void init() { useEdition(); }
    void fieldValidator_data();
    void fieldValidator();
    void scannerShow_data();
    void scannerShow();
    void scannerSave();
    void scannerEdit();
    void scannerRows();
    void scannerLimit();
    void emptyListType();
    void dispatcherShow_data();
    void dispatcherShow();
    void dispatcherSave();
    void dispatcherEdit();
    void writeProtected();
};

void TestMpdoListMasks::fieldValidator_data()
{
    // The expected state travels as an int, so the table needs no metatype for QValidator::State.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("state");

    QTest::newRow("empty counts 0") << "" << 255 << int(QValidator::Acceptable);
    // A bare prefix must be Intermediate, not Invalid, or the user could never type on to "0x1".
    QTest::newRow("bare prefix") << "0x" << 255 << int(QValidator::Intermediate);
    QTest::newRow("0xFFFF index") << "0xFFFF" << 0xFFFF << int(QValidator::Acceptable);
    // 0x10000 is 65536, one above the limit. The value decides, not the number of characters.
    QTest::newRow("0x10000 index") << "0x10000" << 0xFFFF << int(QValidator::Invalid);
    QTest::newRow("0x12345 index") << "0x12345" << 0xFFFF << int(QValidator::Invalid);
    QTest::newRow("65535 decimal") << "65535" << 0xFFFF << int(QValidator::Acceptable);
    // A leading 0 means octal: 0377 is 3*64 + 7*8 + 7 = 255 and just fits, while 0400 is 256 and
    // does not.
    QTest::newRow("octal 0377") << "0377" << 255 << int(QValidator::Acceptable);
    QTest::newRow("octal 0400") << "0400" << 255 << int(QValidator::Invalid);
    QTest::newRow("256 for a byte") << "256" << 255 << int(QValidator::Invalid);
    QTest::newRow("negative") << "-1" << 255 << int(QValidator::Invalid);
    QTest::newRow("text") << "abc" << 255 << int(QValidator::Invalid);
    // The leading 0 selects octal, which has no digit 8. The text is not read as decimal 8
    // instead.
    QTest::newRow("bad octal 08") << "08" << 255 << int(QValidator::Invalid);
}

void TestMpdoListMasks::fieldValidator()
{
    QFETCH(QString, text);
    QFETCH(int, maximum);
    QFETCH(int, state);
    const FieldNumberValidator validator{quint64(maximum)};
    // validate() takes the text and the cursor position by non-const reference, so both have to be
    // variables. The cursor stands at the end, as after typing.
    int position = text.size();
    QCOMPARE(int(validator.validate(text, position)), state);
}

void TestMpdoListMasks::scannerShow_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("saved"); // after an edit elsewhere in the list

    // An entry packs the block size in bits 31-24, the index in bits 23-8 and the sub-index in
    // bits 7-0. 0x01600001 splits into 01, 6000 and 01; the columns show index, sub-index, block
    // size and name.
    QTest::newRow("0x01600001") << "0x01600001" << "0x6000|0x01|1|Door switch" << "0x01600001";
    QTest::newRow("lower case 0x1A00") << "0x001A0000" << "0x1a00|0x00|0|" << "0x001a0000";
    // 23068673 is 0x01600001, and so is octal 0130000001 below. The row is the same for each
    // notation, and a save writes hexadecimal.
    QTest::newRow("decimal") << "23068673" << "0x6000|0x01|1|Door switch" << "0x01600001";
    QTest::newRow("octal") << "0130000001" << "0x6000|0x01|1|Door switch" << "0x01600001";
    // Text that does not parse shows as zeros, and a save replaces the stored text with
    // 0x00000000.
    QTest::newRow("not a number") << "$NODEID" << "0x0000|0x00|0|" << "0x00000000";
}

void TestMpdoListMasks::scannerShow()
{
    QFETCH(QString, stored);
    QFETCH(QString, row);
    QFETCH(QString, saved);
    ScannerMask m({stored});
    QCOMPARE(m.shown(), QStringList{row});
    // The name is shown only; the other cells take the user's edits.
    QCOMPARE(m.table()->item(0, 3)->flags(), Qt::NoItemFlags);
    QCOMPARE(m.table()->item(0, 0)->flags(), QTableWidgetItem().flags());
    QVERIFY(!m.mask->isModified());
    // Saving rewrites the entries even when the mask is unmodified, which is how another notation
    // turns into eight lower-case hexadecimal digits.
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.dump(Scanner), QStringLiteral("0x1fa0 0=1 1=%1").arg(saved));
    // One data row is enough for the picture, so the mask is shown for this one only.
    if (stored == QLatin1String("0x01600001")) {
        m.mask->show();
        saveScreenshot(m.mask.data(), QStringLiteral("mask-mpdo-scanner"));
    }
}

void TestMpdoListMasks::scannerSave()
{
    // Sub-indices 1, 2 and 5: renumbered 1 to 3 from the record of the
    // lowest entry; the count follows.
    ScannerMask m({"0x01600001", "0x02101804", "0x08600001"}, {1, 2, 5});
    QCOMPARE(m.shown(), (QStringList{"0x6000|0x01|1|Door switch", "0x1018|0x04|2|Serial number",
                                     "0x6000|0x01|8|Door switch"}));
    // The spy starts after the fixture has filled the database, so it counts the writes of the
    // save alone.
    QSignalSpy writes(&m.db, &ObjectDataBase::updateNotify);
    QVERIFY(m.mask->saveData());
    QVERIFY(writes.count() > 0);
    QCOMPARE(records(m.db, Scanner),
             (QStringList{"0 Number of entries=3 t5 ro  m0", "1 Scan 1=0x01600001 t7 rw note 1 m4",
                          "2 Scan 2=0x02101804 t7 rw note 1 m4", "3 Scan 3=0x08600001 t7 rw note 1 m4"}));

    // "Remove All": every entry goes, the count is 0.
    m.press("btnRemoveAll");
    QVERIFY(m.mask->isModified());
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.dump(Scanner), QStringLiteral("0x1fa0 0=0"));
}

void TestMpdoListMasks::scannerEdit()
{
    ScannerMask m({"0x01600001"});
    QTableWidget *table = m.table();
    m.press("btnAdd");
    QVERIFY(m.mask->isModified());
    // The new row is blank in all four cells and takes no default values.
    QCOMPARE(m.shown(), (QStringList{"0x6000|0x01|1|Door switch", "|||"}));
    // The name follows index and sub-index at once; the block size stays
    // empty.
    QCOMPARE(edit(table, 1, 0, QStringLiteral("0x1018")), QStringLiteral("0x1018"));
    QCOMPARE(edit(table, 1, 1, QStringLiteral("4")), QStringLiteral("4"));
    QCOMPARE(m.shown().at(1), QStringLiteral("0x1018|4||Serial number"));
    // The index field takes four hexadecimal digits, a byte field 255.
    QCOMPARE(edit(table, 0, 0, QStringLiteral("0x12345")), QStringLiteral("0x1234"));
    // 25 fits a byte but 256 does not, so the last digit is refused and the first two stay.
    QCOMPARE(edit(table, 0, 2, QStringLiteral("256")), QStringLiteral("25"));
    QCOMPARE(m.shown().at(0), QStringLiteral("0x1234|0x01|25|"));
    // A block size edit leaves the name; an address without sub-object
    // empties it.
    QCOMPARE(edit(table, 1, 2, QStringLiteral("3")), QStringLiteral("3"));
    QCOMPARE(m.shown().at(1), QStringLiteral("0x1018|4|3|Serial number"));
    QVERIFY(m.mask->saveData());
    QVERIFY(!m.mask->isModified());
    // Row 0 packs block size 25 (0x19), index 0x1234 and sub-index 1 into 0x19123401. Row 1 packs
    // 3, 0x1018 and 4 into 0x03101804.
    QCOMPARE(m.dump(Scanner), QStringLiteral("0x1fa0 0=2 1=0x19123401 2=0x03101804"));
    m.mask->updateData();
    edit(table, 1, 1, QStringLiteral("9"));
    QCOMPARE(m.shown().at(1), QStringLiteral("0x1018|9|3|"));

    // A fill leaves the flag clear; the user's edit of a cell sets it.
    m.mask->updateData();
    QVERIFY(!m.mask->isModified());
    edit(table, 0, 2, QStringLiteral("7"));
    QVERIFY(m.mask->isModified());
}

void TestMpdoListMasks::scannerRows()
{
    ScannerMask m({"0x01600001", "0x02600001", "0x03600001"});
    QTableWidget *table = m.table();
    // Without a current row a new row lands at the end, with the second
    // row current in third place.
    table->setCurrentCell(-1, -1);
    m.press("btnAdd");
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->item(3, 0)->text(), QString());
    table->setCurrentCell(1, 0);
    m.press("btnAdd");
    QCOMPARE(table->item(2, 0)->text(), QString());
    // The entry with block size 3 was in the third row and has moved down one to make room.
    QCOMPARE(table->item(3, 2)->text(), QStringLiteral("3"));
    // "Remove Entry" takes the current row.
    table->setCurrentCell(0, 0);
    m.press("btnRemove");
    QVERIFY(m.mask->saveData());
    // Blank rows are saved as 0x00000000 and counted. After the removal the table holds the second
    // entry, a blank, the third entry and the blank from the end.
    QCOMPARE(m.dump(Scanner), QStringLiteral("0x1fa0 0=4 1=0x02600001 2=0x00000000 3=0x03600001 4=0x00000000"));
}

void TestMpdoListMasks::scannerLimit()
{
    // A list holds 254 entries: the 255th row is refused.
    ScannerMask m({"0x01600001"});
    // The list starts with one row, so counting from 1 fills it to exactly MaxEntries.
    for (int i = 1; i < MPDO_ScannerMaskForm::MaxEntries; ++i)
        m.press("btnAdd");
    QCOMPARE(m.table()->rowCount(), 254);
    m.press("btnAdd");
    QCOMPARE(m.table()->rowCount(), 254);
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.db.getSubIndexValue(0, Scanner, 0), QStringLiteral("254"));
    QCOMPARE(m.db.getSubIndices(0, Scanner, 250).last(), quint8(254));

    DispatcherMask d({"0x60000105"});
    // Counting from 0 presses once more than there is room for, so the last press is the refused
    // one.
    for (int i = 0; i < MPDO_DispachterForm::MaxEntries; ++i)
        d.press("btnAdd");
    QCOMPARE(d.table()->rowCount(), 254);
}

void TestMpdoListMasks::emptyListType()
{
    // A list without entries: the first entries are of the entries'
    // profile type, with access "rw".
    ScannerMask s({}, {}, true);
    s.press("btnAdd");
    // Only the index is filled in. The blank sub-index and block size count as 0, which gives
    // 0x00600000.
    edit(s.table(), 0, 0, QStringLiteral("0x6000"));
    QVERIFY(s.mask->saveData());
    QCOMPARE(records(s.db, Scanner),
             (QStringList{"0 Number of entries=1 t5 ro  m0", "1 Scan 1=0x00600000 t7 rw  m0"}));

    DispatcherMask d({}, {}, true);
    d.press("btnAdd");
    QVERIFY(d.mask->saveData());
    QCOMPARE(records(d.db, Dispatcher),
             (QStringList{"0 Number of entries=1 t5 ro  m0", "1 Dispatch 1=0x00000000 t27 rw  m0"}));
}

void TestMpdoListMasks::dispatcherShow_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("saved");

    // From the top, the 64 bits hold fields of 8, 16, 8, 16, 8 and 8 bits, in column order: 01,
    // 2000, 01, 6000, 01, 05. The saved text is padded to eight digits at least, so the leading
    // zero of this longer value is dropped.
    QTest::newRow("all fields") << "0x0120000160000105" << "1|0x2000|1|0x6000|1|5" << "0x120000160000105";
    QTest::newRow("upper half 0") << "0x60000105" << "0|0x0000|0|0x6000|1|5" << "0x60000105";
    QTest::newRow("lower case 0x1A00") << "0x001A000000000000" << "0|0x1a00|0|0x0000|0|0" << "0x1a000000000000";
    // Only the two index columns are hexadecimal; the byte 0x10 shows as 16. The scanner table
    // differs, with its sub-index shown as 0x01.
    QTest::newRow("decimal sub-index") << "0x00000000000A1005" << "0|0x0000|0|0x000a|16|5" << "0x000a1005";
    QTest::newRow("all ones") << "0xFFFFFFFFFFFFFFFF" << "255|0xffff|255|0xffff|255|255" << "0xffffffffffffffff";
    QTest::newRow("not a number") << "$NODEID" << "0|0x0000|0|0x0000|0|0" << "0x00000000";
}

void TestMpdoListMasks::dispatcherShow()
{
    QFETCH(QString, stored);
    QFETCH(QString, row);
    QFETCH(QString, saved);
    DispatcherMask m({stored});
    QCOMPARE(m.shown(), QStringList{row});
    QVERIFY(!m.mask->isModified());
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.dump(Dispatcher), QStringLiteral("0x1fd0 0=1 1=%1").arg(saved));
    if (stored == QLatin1String("0x0120000160000105")) {
        m.mask->show();
        saveScreenshot(m.mask.data(), QStringLiteral("mask-mpdo-dispatcher"));
    }
}

void TestMpdoListMasks::dispatcherSave()
{
    DispatcherMask m({"0x60000105", "0x60000205", "0x60000305"}, {1, 3, 4});
    QTableWidget *table = m.table();
    QCOMPARE(table->rowCount(), 3);
    // With the first row current a new row lands in second place.
    table->setCurrentCell(0, 0);
    m.press("btnAdd");
    QVERIFY(m.mask->isModified());
    QCOMPARE(table->item(1, 0)->text(), QString());
    // The rows are now 105, blank, 205 and 305, going by the last three digits, so row 3 is the
    // former last entry. The blank row is saved as zero, with the type, access and note of the
    // first entry's record.
    table->setCurrentCell(3, 0);
    m.press("btnRemove");
    QVERIFY(m.mask->saveData());
    QCOMPARE(records(m.db, Dispatcher),
             (QStringList{"0 Number of entries=3 t5 ro  m0", "1 Dispatch 1=0x60000105 t27 rw note 1 m4",
                          "2 Dispatch 2=0x00000000 t27 rw note 1 m4", "3 Dispatch 3=0x60000205 t27 rw note 1 m4"}));
    m.press("btnRemoveAll");
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.dump(Dispatcher), QStringLiteral("0x1fd0 0=0"));
}

void TestMpdoListMasks::dispatcherEdit()
{
    DispatcherMask m({"0x60000105"});
    QTableWidget *table = m.table();
    QVERIFY(!m.mask->isModified());
    // Each column takes what fits its field.
    const struct {
        int column;
        const char *typed;
        const char *taken;
    } cases[] = {{0, "256", "25"}, {1, "0x12345", "0x1234"}, {2, "0x1FF", "0x1F"},
                 {3, "0x2000", "0x2000"}, {4, "300", "30"}, {5, "0x7f", "0x7f"}};
    for (const auto &c : cases)
        QCOMPARE(edit(table, 0, c.column, QLatin1String(c.typed)), QLatin1String(c.taken));
    QVERIFY(m.mask->isModified());
    QVERIFY(m.mask->saveData());
    // The fields join from left to right: 25 is 19, then 1234, 1f, 2000, 30 is 1e, and 7f.
    QCOMPARE(m.dump(Dispatcher), QStringLiteral("0x1fd0 0=1 1=0x1912341f20001e7f"));
    // A refresh drops unsaved edits and clears the flag.
    edit(table, 0, 0, QStringLiteral("1"));
    m.mask->updateData();
    QVERIFY(!m.mask->isModified());
    // The saved values come back in the table's own notation, so the typed 0x1F reads 31 and 0x7f
    // reads 127.
    QCOMPARE(m.shown(), QStringList{"25|0x1234|31|0x2000|30|127"});
}

void TestMpdoListMasks::writeProtected()
{
    ScannerMask s({"0x01600001"});
    DispatcherMask d({"0x60000105"});
    // The tables are emptied before the lock is set, so the saves have a change to write. With the
    // lock on, saveData() still returns true, but the stored lists keep their entries.
    s.press("btnRemoveAll");
    d.press("btnRemoveAll");
    s.db.setLockWriteAccess(true);
    d.db.setLockWriteAccess(true);
    QVERIFY(s.mask->saveData());
    QVERIFY(d.mask->saveData());
    QCOMPARE(s.dump(Scanner), QStringLiteral("0x1fa0 0=1 1=0x01600001"));
    QCOMPARE(d.dump(Dispatcher), QStringLiteral("0x1fd0 0=1 1=0x60000105"));
}

// The macro creates the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file, and it must come after the class.
QTEST_MAIN(TestMpdoListMasks)
#include "tst_mpdolistmasks.moc"
