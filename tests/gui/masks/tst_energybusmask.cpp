// The mask of the EnergyBus object 0x6000 "Supported virtual device": the
// entries as rows with their function, and the save that writes only the
// entries whose value changed.

#include "eb_6000_maskform.h"
#include "screenshot.h"
#include "tablefixture.h"

#include <QSignalSpy>

using namespace tablefixture;

namespace {

constexpr quint16 Devices = 0x6000;

// Fixture for the tests below: a mask on a database that holds just the device list. An entry is
// one 32-bit value, shown byte by byte from the top: 0x01000106 becomes the cells 1, 0 and 1 and
// the function code 6, Battery Pack.
struct DeviceMask : Masked<EB_6000_MaskForm>
{
    DeviceMask(const QString &count, const QStringList &entries, QList<quint8> numbers = {})
        : Masked(Devices, false)
    {
        // The list has to be in the database before updateData(), which fills the table from it.
        // Left empty, numbers means consecutive sub-indices; a test passes it to leave a gap.
        addList(db, Devices, count, entries, numbers, QStringLiteral("Virtual device"));
        mask->resize(520, 260);
        mask->updateData();
    }
    QTableWidget *table() const { return w<QTableWidget>("tableWidget"); }
    QStringList shown() const { return rows(table()); }
};

QStringList numbered(int count, const QString &value)
{
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries << value;
    return entries;
}

} // namespace

// Qt Test calls the private slots by their names, and show() once for each row of show_data().
// Each test builds its own DeviceMask, so no edit carries over from one test to the next.
class TestEnergyBusMask : public QObject
{
    Q_OBJECT

private slots:
    void init() { useEdition(); }
    void form();
    void show_data();
    void show();
    void pickFunction();
    void unknownCode();
    void numberCells();
    void entryCount();
    void writeProtected();
};

void TestEnergyBusMask::form()
{
    DeviceMask m(QStringLiteral("1"), {"0x01000106"});
    QTableWidget *table = m.table();
    QCOMPARE(table->columnCount(), 4);
    for (int column = 0; column < 4; ++column)
        QCOMPARE(table->columnWidth(column), 100);
    QComboBox *box = m.mask->functionBox(0);
    QVERIFY(box);
    // Each item is noted as code=text with the code in hex. Several codes share the text
    // "reserved", so comparing the texts alone would not notice swapped codes.
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << QStringLiteral("%1=%2").arg(box->itemData(i).toInt(), 0, 16).arg(box->itemText(i));
    QCOMPARE(items, (QStringList{"0=reserved", "1=reserved", "2=GAO", "3=reserved", "4=EBC",
                                 "5=Voltage Converter", "6=Battery Pack", "7=Motor Controller Unit",
                                 "8=Load Monitoring Unit", "9=HMI Control Unit", "a=Security Unit",
                                 "b=Sensor Unit", "c=Gateway Unit", "d=Generator Unit", "e=Load Unit",
                                 "80=Manufacturer Specific (passive)", "81=Manufacturer Specific (active)"}));
}

void TestEnergyBusMask::show_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<quint8>>("numbers");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("two devices") << "2" << QStringList{"0x01000106", "0x02000107"} << QList<quint8>{}
                                 << QStringList{"1|0|1|Battery Pack", "2|0|1|Motor Controller Unit"};
    // 16777478 is 0x01000106 in decimal, so the row reads like the first entry above. The save in
    // show() must then leave the decimal text in place.
    QTest::newRow("decimal entry") << "1" << QStringList{"16777478"} << QList<quint8>{}
                                   << QStringList{"1|0|1|Battery Pack"};
    // Both codes read "reserved", like code 0. The save that follows in show() checks that they
    // are not turned into 0 or into each other.
    QTest::newRow("reserved codes 1 and 3") << "2" << QStringList{"0x00000001", "0x0A0B0C03"} << QList<quint8>{}
                                            << QStringList{"0|0|0|reserved", "10|11|12|reserved"};
    // The rows end at the first gap: sub-index 4 exists and lies within the count of 4, but it is
    // not shown.
    QTest::newRow("sub-index 3 missing") << "4" << QStringList{"0x01000106", "0x02000107", "0x04000104"}
                                         << QList<quint8>{1, 2, 4}
                                         << QStringList{"1|0|1|Battery Pack", "2|0|1|Motor Controller Unit"};
    QTest::newRow("count 0") << "0" << QStringList{"0x01000106"} << QList<quint8>{} << QStringList{};
    QTest::newRow("count below the entries") << "1" << QStringList{"0x01000106", "0x02000107"} << QList<quint8>{}
                                             << QStringList{"1|0|1|Battery Pack"};
    QTest::newRow("only sub-index 0") << "3" << QStringList{} << QList<quint8>{} << QStringList{};
}

void TestEnergyBusMask::show()
{
    QFETCH(QString, count);
    QFETCH(QStringList, entries);
    QFETCH(QList<quint8>, numbers);
    QFETCH(QStringList, rows);
    DeviceMask m(count, entries, numbers);
    QCOMPARE(m.shown(), rows);
    // A repeated refresh shows each entry once.
    m.mask->updateData();
    QCOMPARE(m.shown(), rows);
    // Unchanged entries are not written, whatever their notation.
    const QStringList before = records(m.db, Devices);
    // Equal records do not rule out that an entry was written again with the same content, so the
    // change signals are counted too. The spy must exist before the save.
    QSignalSpy writes(&m.db, &ObjectDataBase::updateNotify);
    QVERIFY(m.mask->saveData());
    QCOMPARE(records(m.db, Devices), before);
    QCOMPARE(writes.count(), 0);
}

void TestEnergyBusMask::pickFunction()
{
    DeviceMask m(QStringLiteral("2"), {"0x01000106", "0x02000107"});
    QVERIFY(!m.mask->isModified());
    pick(m.mask->functionBox(0), QStringLiteral("EBC"));
    QVERIFY(m.mask->isModified());
    m.mask->show();
    saveScreenshot(m.mask.data(), QStringLiteral("mask-energybus-devices"));
    QVERIFY(m.mask->saveData());
    QVERIFY(!m.mask->isModified());
    // EBC is code 4, so only the lowest byte of entry 1 changes, from 06 to 04. The second entry
    // stays as it was.
    QCOMPARE(m.dump(Devices), QStringLiteral("0x6000 0=2 1=0x01000104 2=0x02000107"));
    // The entry keeps its other attributes.
    QCOMPARE(records(m.db, Devices).at(1), QStringLiteral("1 Virtual device 1=0x01000104 t7 rw note 1 m4"));
}

void TestEnergyBusMask::unknownCode()
{
    // Code 0x20 has no item: it gets one of its own and stays when another
    // row is edited; a function picked in its row replaces it.
    DeviceMask m(QStringLiteral("2"), {"0x01000120", "0x02000107"});
    QComboBox *box = m.mask->functionBox(0);
    QCOMPARE(box->currentText(), QStringLiteral("0x20 (unknown)"));
    QCOMPARE(box->currentData().toInt(), 0x20);
    // Column 0 is the highest byte: 0x02000107 becomes 0x03000107, while row 0 keeps its code
    // 0x20.
    edit(m.table(), 1, 0, QStringLiteral("3"));
    QVERIFY(m.mask->isModified());
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.dump(Devices), QStringLiteral("0x6000 0=2 1=0x01000120 2=0x03000107"));
    m.mask->updateData();
    // The box is asked for again after the refresh, so the test does not rely on the earlier
    // pointer still being valid. GAO is code 2, which turns 0x01000120 into 0x01000102.
    pick(m.mask->functionBox(0), QStringLiteral("GAO"));
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.dump(Devices), QStringLiteral("0x6000 0=2 1=0x01000102 2=0x03000107"));
}

void TestEnergyBusMask::numberCells()
{
    // The three number cells take 0 to 255.
    DeviceMask m(QStringLiteral("1"), {"0x01000106"});
    // edit() returns the text the cell accepted. A character that would leave the range is
    // refused: the 6 of 256, the second F of 0x1FF, and the minus sign.
    QCOMPARE(edit(m.table(), 0, 0, QStringLiteral("256")), QStringLiteral("25"));
    QCOMPARE(edit(m.table(), 0, 1, QStringLiteral("0x1FF")), QStringLiteral("0x1F"));
    QCOMPARE(edit(m.table(), 0, 2, QStringLiteral("-1")), QStringLiteral("1"));
    QVERIFY(m.mask->saveData());
    // The accepted texts are 25, 0x1F and 1, which give the bytes 19, 1f and 01 in front of the
    // unchanged code 06.
    QCOMPARE(m.dump(Devices), QStringLiteral("0x6000 0=1 1=0x191f0106"));
}

void TestEnergyBusMask::entryCount()
{
    // A count of 200 is taken as 127: the entries above are neither shown
    // nor written.
    DeviceMask m(QStringLiteral("200"), numbered(130, QStringLiteral("0x01000106")));
    QCOMPARE(m.table()->rowCount(), 127);
    // Sub-indices 128, 129 and 130 are still in the database, although the table ends at 127.
    QCOMPARE(m.db.getSubIndices(0, Devices, 128).size(), 3);
}

void TestEnergyBusMask::writeProtected()
{
    DeviceMask m(QStringLiteral("1"), {"0x01000106"});
    // The pick comes before the lock, so the save has a real change to store. It still returns
    // true, and the entry keeps code 6.
    pick(m.mask->functionBox(0), QStringLiteral("EBC"));
    m.db.setLockWriteAccess(true);
    QVERIFY(m.mask->saveData());
    m.db.setLockWriteAccess(false);
    QCOMPARE(m.dump(Devices), QStringLiteral("0x6000 0=1 1=0x01000106"));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestEnergyBusMask)
#include "tst_energybusmask.moc"
