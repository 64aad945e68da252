// The masks of the MPDO scanner and dispatcher lists, the EnergyBus
// virtual devices 0x6000 and the NMT objects 0x1F80 and 0x1F81 in the main
// window, with the real mouse and keyboard: each shows the stored entries,
// writes what the user changed when the object is left, and nothing when
// it was only looked at.

#include "appfixture.h"
#include "maskwindow.h"
#include "../gui/objectdictionary/odfixture.h"

#include "eb_6000_maskform.h"
#include "mpdo_dispachterform.h"
#include "mpdo_scannermaskform.h"
#include "nmt_1f80_maskform.h"
#include "nmt_1f81_maskform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

namespace {

using odfixture::add;
using odfixture::object;
using odfixture::sub;
using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// An array of the given entries after sub-index 0 with their count; each
// entry has a description and may be mapped.
void addList(ObjectDataBase &db, quint16 index, const QString &name, const QStringList &entries,
             quint16 type = 7)
{
    QList<Sub> subs{sub(QStringLiteral("Number of entries"), 5, QString::number(entries.size()))};
    for (int i = 0; i < entries.size(); ++i) {
        Sub entry = sub(QStringLiteral("%1 %2").arg(name).arg(i + 1), type, entries.at(i));
        entry.accesstype = QStringLiteral("rw");
        entry.description = QStringLiteral("Entry %1 as documented").arg(i + 1);
        entry.pdomapping = PDOMapping(PDOMapping::MAPPABLE);
        subs << entry;
    }
    add(db, index, object(name, 8, type), subs);
}

void addVar(ObjectDataBase &db, quint16 index, const QString &name, const QString &value)
{
    Sub record = sub(name, 7, value);
    record.description = QStringLiteral("As documented");
    add(db, index, object(name, 7), {record});
}

// The device profile of line 0 is EnergyBus (CiA 454).
void useEnergyBus(ObjectDataBase &db)
{
    QVERIFY(db.setSubIndexValue(0, 0x1000, 0, QStringLiteral("0x000001C6")));
}

QStringList texts(const QTableWidget *table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            QWidget *widget = table->cellWidget(row, column);
            if (auto *box = qobject_cast<QSpinBox *>(widget))
                cells << QString::number(box->value());
            else if (auto *box = qobject_cast<QComboBox *>(widget))
                cells << box->currentText();
            else if (QCheckBox *box = widget ? widget->findChild<QCheckBox *>() : nullptr)
                cells << (box->isChecked() ? QStringLiteral("x") : QStringLiteral("-"));
            else
                cells << (table->item(row, column) ? table->item(row, column)->text() : QStringLiteral("?"));
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Double-clicks the cell, replaces its text by typing and commits with
// Return.
void typeInCell(QTableWidget *table, int row, int column, const QString &text)
{
    const QPoint at = table->visualItemRect(table->item(row, column)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the text from the event loop.
    QCoreApplication::processEvents();
}

// Every record of the object in full, and whether its sub-indices are
// linked.
QString snapshot(ObjectDataBase &db, quint16 index)
{
    QStringList parts;
    for (const quint8 number : db.getSubIndices(0, index, 0)) {
        Sub record;
        db.getSubIndexData(0, index, number, record);
        parts << QStringLiteral("%1:%2=%3 t%4 %5 '%6' m%7 link%8")
                     .arg(number)
                     .arg(record.name, record.defaultvalue)
                     .arg(record.datatype)
                     .arg(record.accesstype, record.description)
                     .arg(record.pdomapping.toUInt())
                     .arg(db.isProducerConnected(0, index, number));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestListMasks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void slaveAssignment();
    void scannerList();
    void energyBusDevices();
    void nmtStartup();
    void untouched_data();
    void untouched();
};

void TestListMasks::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
}

void TestListMasks::slaveAssignment()
{
    Window win;
    ObjectDataBase &db = win.db();
    addList(db, 0x1F81, QStringLiteral("NMT slave assignment"), {"0x0001", "0x0d", "0x64030d"});
    Desktop::settle();

    auto *mask = win.openMask<NMT_1F81_MaskForm>(QStringLiteral("0x1f81"));
    QVERIFY(mask);
    auto *table = mask->findChild<QTableWidget *>("tableWidget");
    QCOMPARE(texts(table), (QStringList{"x|-|-|-|-|-|-|0|0", "x|x|x|-|-|-|-|0|0", "x|x|x|-|-|-|-|3|100"}));

    // A right click on the second row's retry factor selects the row;
    // "Add node" inserts an empty third row.
    QWidget *retry = mask->spinBox(1, 7);
    int rowAtMenu = -1;
    win.prompt.menu([&](QMenu *menu) -> QAction * {
        rowAtMenu = table->currentRow();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Add node"))
                chosen = action;
        }
        saveScreenshot(win.desktop.window(), QStringLiteral("mask-nmt-slaves-window"));
        if (chosen)
            chosen->trigger();
        return chosen;
    });
    const QPoint at = retry->rect().center();
    QContextMenuEvent press(QContextMenuEvent::Mouse, at, retry->mapToGlobal(at));
    QApplication::sendEvent(retry, &press);
    QCOMPARE(win.prompt.pending(), 0);
    QCOMPARE(rowAtMenu, 1);
    QCOMPARE(texts(table), (QStringList{"x|-|-|-|-|-|-|0|0", "x|x|x|-|-|-|-|0|0", "-|-|-|-|-|-|-|0|0",
                                        "x|x|x|-|-|-|-|3|100"}));

    // Clicking away stores the four rows; the untouched rows above the new
    // one keep their stored texts.
    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    QCOMPARE(win.dump(0x1F81), QStringLiteral("0x1f81 0=4 1=0x0001 2=0x0d 3=0x0000 4=0x64030d"));
}

void TestListMasks::scannerList()
{
    Window win;
    ObjectDataBase &db = win.db();
    Sub input = sub(QStringLiteral("Digital input 1"), 5, QStringLiteral("0"));
    add(db, 0x6000, object(QStringLiteral("Digital inputs"), 8, 5),
        {sub(QStringLiteral("Number of entries"), 5, QStringLiteral("1")), input});
    addList(db, 0x1FA0, QStringLiteral("Object scanner list"), {"0x01600001"});
    Desktop::settle();

    auto *mask = win.openMask<MPDO_ScannerMaskForm>(QStringLiteral("0x1fa0"));
    QVERIFY(mask);
    auto *table = mask->findChild<QTableWidget *>("tblScannerList");
    QCOMPARE(texts(table), QStringList{"0x6000|0x01|1|Digital input 1"});

    // "Add Entry", then index and sub-index typed: the name follows at once.
    QTest::mouseClick(mask->findChild<QPushButton *>("btnAdd"), Qt::LeftButton);
    QCOMPARE(table->rowCount(), 2);
    typeInCell(table, 1, 0, QStringLiteral("0x1018"));
    typeInCell(table, 1, 1, QStringLiteral("4"));
    QCOMPARE(texts(table).at(1), QStringLiteral("0x1018|4||") + db.getSubIndexName(0, 0x1018, 4, true));
    QVERIFY(!table->item(1, 3)->text().isEmpty());
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-mpdo-scanner-window"));

    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    QCOMPARE(win.dump(0x1FA0), QStringLiteral("0x1fa0 0=2 1=0x01600001 2=0x00101804"));
    QCOMPARE(db.getSubIndexName(0, 0x1FA0, 1, false), QStringLiteral("Scan 1"));
    QCOMPARE(db.getSubIndexName(0, 0x1FA0, 2, false), QStringLiteral("Scan 2"));
    QCOMPARE(win.prompt.pending(), 0);
}

void TestListMasks::energyBusDevices()
{
    Window win;
    ObjectDataBase &db = win.db();
    useEnergyBus(db);
    addList(db, 0x6000, QStringLiteral("Supported virtual device"), {"0x01000106", "0x02000107"});
    Desktop::settle();

    auto *mask = win.openMask<EB_6000_MaskForm>(QStringLiteral("0x6000"));
    QVERIFY(mask);
    auto *table = mask->findChild<QTableWidget *>("tableWidget");
    QCOMPARE(texts(table), (QStringList{"1|0|1|Battery Pack", "2|0|1|Motor Controller Unit"}));
    Window::choose(mask->functionBox(0), QStringLiteral("EBC"));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-energybus-devices-window"));
    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    QCOMPARE(win.dump(0x6000), QStringLiteral("0x6000 0=2 1=0x01000104 2=0x02000107"));
    QCOMPARE(win.prompt.pending(), 0);
}

void TestListMasks::nmtStartup()
{
    Window win;
    ObjectDataBase &db = win.db();
    addVar(db, 0x1F80, QStringLiteral("NMT startup"), QStringLiteral("0x05"));
    Desktop::settle();

    auto *mask = win.openMask<NMT_1F80_MaskForm>(QStringLiteral("0x1f80"));
    QVERIFY(mask);
    auto *cb5 = mask->findChild<QCheckBox *>("cb5");
    QVERIFY(mask->findChild<QCheckBox *>("cb0")->isChecked() && mask->findChild<QCheckBox *>("cb2")->isChecked());
    QVERIFY(!cb5->isChecked());
    QTest::mouseClick(cb5, Qt::LeftButton, {}, QPoint(8, cb5->height() / 2));
    QVERIFY(cb5->isChecked());
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-nmt-startup-window"));
    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    QCOMPARE(db.getSubIndexValue(0, 0x1F80, 0), QStringLiteral("0x25"));
    QCOMPARE(win.prompt.pending(), 0);
}

void TestListMasks::untouched_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("mask");

    QTest::newRow("0x1F80") << 0x1F80 << "NMT_1F80_MaskForm";
    QTest::newRow("0x1F81") << 0x1F81 << "NMT_1F81_MaskForm";
    QTest::newRow("0x1FA0") << 0x1FA0 << "MPDO_ScannerMaskForm";
    QTest::newRow("0x1FCF") << 0x1FCF << "MPDO_ScannerMaskForm";
    QTest::newRow("0x1FD0") << 0x1FD0 << "MPDO_DispachterForm";
    QTest::newRow("0x1FFF") << 0x1FFF << "MPDO_DispachterForm";
    QTest::newRow("0x6000") << 0x6000 << "EB_6000_MaskForm";
}

void TestListMasks::untouched()
{
    QFETCH(int, index);
    QFETCH(QString, mask);
    Window win;
    ObjectDataBase &db = win.db();
    const quint16 object = quint16(index);
    if (object == 0x1F80) {
        // Bits above 6 that a save would drop.
        addVar(db, object, QStringLiteral("NMT startup"), QStringLiteral("0x00000105"));
    } else {
        if (object == 0x6000)
            useEnergyBus(db);
        // Entries in other notations than the masks write, one of them
        // linked to a PDO of line 1, and a gap in the numbering.
        addList(db, object, QStringLiteral("List"), {"16777478", "0x0d", "0x0120000160000105"},
                object >= 0x1FD0 && object <= 0x1FFF ? 0x1B : 7);
        QVERIFY(db.addSubIndex(0, object, 5, sub(QStringLiteral("List 5"), 7, QStringLiteral("0x0001"))));
        QVERIFY(db.addConnection(0, object, 1, 1, 0x2000, 1, 0));
    }
    Desktop::settle();
    const QString before = snapshot(db, object);

    QSignalSpy writes(&db, &ObjectDataBase::updateNotify);
    const QString item = QStringLiteral("0x%1").arg(object, 4, 16, QLatin1Char('0'));
    auto *shown = win.openMask<BaseObjectMask>(item);
    QVERIFY(shown);
    QCOMPARE(QString::fromLatin1(shown->metaObject()->className()), mask);
    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    QCOMPARE(snapshot(db, object), before);
    QCOMPARE(writes.count(), 0);
    QCOMPARE(win.prompt.pending(), 0);
}

QTEST_MAIN(TestListMasks)
#include "tst_listmasks.moc"
