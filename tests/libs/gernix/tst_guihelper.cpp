// Widget helpers: message boxes, combo-box selection, bold labels, and the
// widget-state round trip through an INI store with its skip rules.
#include "guihelper.h"
#include "qhexedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A dialog with every widget kind the state saver knows, each also in a
// variant that must be skipped.
struct Form
{
    // Stands first because members are initialised in order and the widgets below take its address
    // as their parent. They are owned by it, so destroying a Form deletes them and the raw
    // pointers need no cleanup.
    QWidget root;
    QLineEdit *edit = new QLineEdit(&root);
    QLineEdit *readOnlyEdit = new QLineEdit(&root);
    QLineEdit *excludedEdit = new QLineEdit(&root);
    QLineEdit *unnamedEdit = new QLineEdit(&root);
    QCheckBox *check = new QCheckBox(&root);
    QSpinBox *spin = new QSpinBox(&root);
    QComboBox *dataCombo = new QComboBox(&root);
    QComboBox *textCombo = new QComboBox(&root);
    QHexEdit *hex = new QHexEdit(&root);
    QPlainTextEdit *plain = new QPlainTextEdit(&root);
    QGroupBox *checkableGroup = new QGroupBox(&root);
    QGroupBox *plainGroup = new QGroupBox(&root);
    QTableWidget *table = new QTableWidget(2, 2, &root);
    QTableWidget *unsavedTable = new QTableWidget(1, 1, &root);

    // Fills in names, properties and starting values. The tests rely on these defaults differing
    // from what they store, so that a restored value can be told from an untouched one.
    Form()
    {
        edit->setObjectName("edtName");
        readOnlyEdit->setObjectName("edtReadOnly");
        readOnlyEdit->setReadOnly(true);
        excludedEdit->setObjectName("edtExcluded");
        // The value is false, yet skipRules expects this edit to be skipped: that the property is
        // set at all is what counts, not what it holds.
        excludedEdit->setProperty("ExcludeSaving", false);
        check->setObjectName("chkFlag");
        check->setTristate(true);
        spin->setObjectName("spnCount");
        spin->setRange(0, 1000);
        dataCombo->setObjectName("cmbData");
        // The data values 1 to 3 are one above the indexes 0 to 2, so taking an index for the data
        // would show: data 3 has to select index 2.
        dataCombo->addItem("one", 1);
        dataCombo->addItem("two", 2);
        dataCombo->addItem("three", 3);
        textCombo->setObjectName("cmbText");
        // These items carry no user data, which makes the saver store this box by its text under
        // the plain name, whereas cmbData gets a key ending in "_data".
        textCombo->addItems({"alpha", "beta", "gamma"});
        hex->setObjectName("hexData");
        plain->setObjectName("txtNotes");
        checkableGroup->setObjectName("grpCheckable");
        checkableGroup->setCheckable(true);
        checkableGroup->setChecked(true);
        plainGroup->setObjectName("grpPlain");
        table->setObjectName("tblNodes");
        // Tables are saved only on request; unsavedTable lacks this property and must leave no key
        // behind.
        table->setProperty("SaveTable", true);
        table->setItem(0, 0, new QTableWidgetItem("a"));
        table->setItem(1, 1, new QTableWidgetItem("d"));
        // Cell (0,1) holds a widget, (0,0) and (1,1) hold items, and (1,0) stays empty, so one
        // small table covers the three cell cases that storedKeys checks.
        table->setCellWidget(0, 1, new QLineEdit("cell edit"));
        unsavedTable->setObjectName("tblUnsaved");
        unsavedTable->setItem(0, 0, new QTableWidgetItem("u"));
    }
};

} // namespace

class TestGuiHelper : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. Assigning the new directory removes the
    // previous one, so no case sees an INI file left by another.
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void roundTrip();
    void skipRules();
    void storedKeys();
    void comboBoxRestore_data();
    void comboBoxRestore();
    void missingKeysLeaveWidgets();
    void tableRestoreIntoSmallerTable();
    void unnamedSavedTable();
    void setComboboxValue_data();
    void setComboboxValue();
    void makeLabelBold();
    void messageBoxes();

private:
    QString iniPath() const { return dir->filePath("state.ini"); }
    std::unique_ptr<QTemporaryDir> dir;
};

// The first form lives in a block of its own and is gone before the second is built; the values
// compared below can therefore only have come through the file.
void TestGuiHelper::roundTrip()
{
    {
        Form form;
        form.edit->setText("hello");
        form.check->setCheckState(Qt::PartiallyChecked);
        form.spin->setValue(42);
        form.dataCombo->setCurrentIndex(2);
        form.textCombo->setCurrentIndex(1);
        // The length is given because the data begins with a zero byte, where a plain C string
        // would end. The bytes above 0x7f check that the data is not changed as if it were text.
        form.hex->setData(QByteArray("\x00\x01\xfe\xff", 4));
        form.plain->setPlainText("line 1\nline 2");
        form.checkableGroup->setChecked(false);
        form.table->item(0, 0)->setText("first");
        qobject_cast<QLineEdit *>(form.table->cellWidget(0, 1))->setText("edited");
        GuiHelper::saveSettings(&form.root, "Dialog", iniPath());
    }
    Form form;
    // setChecked() alone emits toggled() but not clicked(), so the single signal counted below
    // shows that the restore sends clicked() itself, with the restored state, for slots connected
    // to it.
    QSignalSpy clicked(form.checkableGroup, &QGroupBox::clicked);
    GuiHelper::restoreSettings(&form.root, "Dialog", iniPath());
    QCOMPARE(form.edit->text(), QStringLiteral("hello"));
    QCOMPARE(form.check->checkState(), Qt::PartiallyChecked);
    QCOMPARE(form.spin->value(), 42);
    QCOMPARE(form.dataCombo->currentIndex(), 2);
    QCOMPARE(form.textCombo->currentText(), QStringLiteral("beta"));
    QCOMPARE(form.hex->data(), QByteArray("\x00\x01\xfe\xff", 4));
    QCOMPARE(form.plain->toPlainText(), QStringLiteral("line 1\nline 2"));
    QCOMPARE(form.checkableGroup->isChecked(), false);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().first().toBool(), false);
    QCOMPARE(form.table->item(0, 0)->text(), QStringLiteral("first"));
    QCOMPARE(qobject_cast<QLineEdit *>(form.table->cellWidget(0, 1))->text(), QStringLiteral("edited"));
    // The constructor already puts "d" here and nobody changed it, so this only checks that the
    // restore leaves the cell intact.
    QCOMPARE(form.table->item(1, 1)->text(), QStringLiteral("d"));
}

// Checks both directions: first that saving writes no keys for the skipped widgets, then that
// restoring ignores such keys when they do exist.
void TestGuiHelper::skipRules()
{
    {
        Form form;
        form.readOnlyEdit->setText("ro");
        form.excludedEdit->setText("ex");
        form.unnamedEdit->setText("un");
        form.unsavedTable->item(0, 0)->setText("changed");
        GuiHelper::saveSettings(&form.root, "Dialog", iniPath());
    }
    QSettings ini(iniPath(), QSettings::IniFormat);
    ini.beginGroup("Dialog");
    // The joined list is searched for substrings, so keys nested below a name, such as
    // tblUnsaved/0/0/Value, would be caught too.
    for (const char *key : {"edtReadOnly", "edtExcluded", "grpPlain", "tblUnsaved"})
        QVERIFY2(!ini.allKeys().join(',').contains(key), key);
    ini.setValue("edtReadOnly", "stored ro");
    ini.setValue("edtExcluded", "stored ex");
    ini.endGroup();
    // Writes the planted keys to the file before restoreSettings is given its path.
    ini.sync();

    Form form;
    GuiHelper::restoreSettings(&form.root, "Dialog", iniPath());
    QCOMPARE(form.readOnlyEdit->text(), QString());
    QCOMPARE(form.excludedEdit->text(), QString());
}

void TestGuiHelper::storedKeys()
{
    Form form;
    QSettings ini(iniPath(), QSettings::IniFormat);
    ini.beginGroup("Outer");
    // With a store handed in, the path is left empty and "Dialog" nests below the group the caller
    // has open, which gives the prefix Outer/Dialog/ read back below.
    GuiHelper::saveSettings(&form.root, "Dialog", QString(), &ini);
    QCOMPARE(ini.group(), QStringLiteral("Outer")); // the caller's group is left as it was
    ini.endGroup();

    QCOMPARE(ini.value("Outer/Dialog/cmbData_data").toInt(), 1);
    QVERIFY(!ini.contains("Outer/Dialog/cmbData"));
    QCOMPARE(ini.value("Outer/Dialog/cmbText").toString(), QStringLiteral("alpha"));
    QVERIFY(!ini.contains("Outer/Dialog/cmbText_data"));
    QCOMPARE(ini.value("Outer/Dialog/chkFlag").toInt(), 0);
    // Cells are stored as table/row/column. Type 0 marks an item and type 1 a cell widget, with
    // the text under Value in both cases.
    QCOMPARE(ini.value("Outer/Dialog/tblNodes/0/0/Type").toInt(), 0);
    QCOMPARE(ini.value("Outer/Dialog/tblNodes/0/0/Value").toString(), QStringLiteral("a"));
    QCOMPARE(ini.value("Outer/Dialog/tblNodes/0/1/Type").toInt(), 1);
    QCOMPARE(ini.value("Outer/Dialog/tblNodes/0/1/Value").toString(), QStringLiteral("cell edit"));
    QVERIFY(!ini.contains("Outer/Dialog/tblNodes/1/0/Type")); // empty cell
    // The editor inside the spin box is a named line edit of its own.
    QVERIFY(ini.contains("Outer/Dialog/qt_spinbox_lineedit"));
}

// An invalid QVariant means that the key is not written. In rows with a data key textCurrent is
// not compared, since the text box is then expected to have no selection.
void TestGuiHelper::comboBoxRestore_data()
{
    QTest::addColumn<QVariant>("dataValue");
    QTest::addColumn<QVariant>("textValue");
    QTest::addColumn<int>("dataIndex");
    QTest::addColumn<QString>("textCurrent");
    QTest::newRow("data key") << QVariant(3) << QVariant() << 2 << "alpha";
    QTest::newRow("data key wins over text key") << QVariant(2) << QVariant("gamma") << 1 << "gamma";
    QTest::newRow("unknown data clears selection") << QVariant(99) << QVariant() << -1 << "alpha";
    // "two" is an item of the data box only. The text box does not know it and keeps "alpha": an
    // unknown text leaves the selection, while unknown data clears it to -1.
    QTest::newRow("text key") << QVariant() << QVariant("two") << 1 << "alpha";
}

void TestGuiHelper::comboBoxRestore()
{
    QFETCH(QVariant, dataValue);
    QFETCH(QVariant, textValue);
    QFETCH(int, dataIndex);
    QFETCH(QString, textCurrent);
    {
        // The block ends the life of this QSettings, whose destructor writes pending changes,
        // before the restore reads the file.
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.beginGroup("Dialog");
        if (dataValue.isValid()) {
            ini.setValue("cmbData_data", dataValue);
            // No item of the text box has user data, so this matches nothing. The box must end at
            // -1 even in the row where cmbText holds the valid text "gamma", because the data key
            // takes precedence.
            ini.setValue("cmbText_data", QVariant("no such data"));
        }
        if (textValue.isValid()) {
            ini.setValue("cmbData", textValue);
            ini.setValue("cmbText", textValue);
        }
    }
    Form form;
    GuiHelper::restoreSettings(&form.root, "Dialog", iniPath());
    QCOMPARE(form.dataCombo->currentIndex(), dataIndex);
    if (dataValue.isValid())
        QCOMPARE(form.textCombo->currentIndex(), -1);
    else
        QCOMPARE(form.textCombo->currentText(), textCurrent);
}

void TestGuiHelper::missingKeysLeaveWidgets()
{
    Form form;
    form.edit->setText("kept");
    form.spin->setValue(7);
    form.hex->setData("abc");
    QSignalSpy clicked(form.checkableGroup, &QGroupBox::clicked);
    GuiHelper::restoreSettings(&form.root, "Nothing", iniPath());
    QCOMPARE(form.edit->text(), QStringLiteral("kept"));
    QCOMPARE(form.spin->value(), 7);
    QCOMPARE(form.hex->data(), QByteArray("abc"));
    QCOMPARE(form.checkableGroup->isChecked(), true);
    // The signal is sent even with nothing stored and the state unchanged, so slots connected to
    // clicked() run on every restore of a checkable group.
    QCOMPARE(clicked.size(), 1);
}

void TestGuiHelper::tableRestoreIntoSmallerTable()
{
    QTableWidget big(3, 3);
    big.setObjectName("tbl");
    // Each text names its row and column, "00" to "22", so a value restored into the wrong cell
    // would be noticed.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            big.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1%2").arg(r).arg(c)));
    QSettings ini(iniPath(), QSettings::IniFormat);
    GuiHelper::saveTable(&big, ini);

    QTableWidget small(2, 1);
    small.setObjectName("tbl");
    small.setItem(0, 0, new QTableWidgetItem("x"));
    small.setCellWidget(1, 0, new QLineEdit("widget")); // stored as an item: left alone
    GuiHelper::restoreTable(&small, ini);
    // The restore does not resize the table: of the nine stored cells, those outside its two rows
    // and one column are dropped.
    QCOMPARE(small.rowCount(), 2);
    QCOMPARE(small.columnCount(), 1);
    QCOMPARE(small.item(0, 0)->text(), QStringLiteral("00"));
    QCOMPARE(qobject_cast<QLineEdit *>(small.cellWidget(1, 0))->text(), QStringLiteral("widget"));

    QTableWidget other(1, 1);
    other.setObjectName("TBL"); // group names are case-sensitive
    other.setItem(0, 0, new QTableWidgetItem("y"));
    GuiHelper::restoreTable(&other, ini);
    QCOMPARE(other.item(0, 0)->text(), QStringLiteral("y"));
}

// Without an object name the cells are saved directly in the dialog's group, with no table level
// in the key. The restore does not read them back, so the cell keeps "v" although the store says
// "changed".
void TestGuiHelper::unnamedSavedTable()
{
    QWidget root;
    auto *table = new QTableWidget(1, 1, &root);
    table->setProperty("SaveTable", true);
    table->setItem(0, 0, new QTableWidgetItem("v"));
    GuiHelper::saveSettings(&root, "Dialog", iniPath());
    QSettings ini(iniPath(), QSettings::IniFormat);
    QCOMPARE(ini.value("Dialog/0/0/Value").toString(), QStringLiteral("v"));

    ini.setValue("Dialog/0/0/Value", "changed");
    ini.sync();
    GuiHelper::restoreSettings(&root, "Dialog", iniPath());
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("v"));
}

// index is the position the search reached: the match, or the item count if there is none, so 3
// for three items and 0 for an empty box. current shows that a failed search keeps the selection,
// which is 0 once items were added and -1 in an empty box.
void TestGuiHelper::setComboboxValue_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("current");
    QTest::newRow("found") << QStringList{"a", "b", "c"} << QVariant("b") << true << 1 << 1;
    QTest::newRow("not found") << QStringList{"a", "b", "c"} << QVariant("z") << false << 3 << 0;
    QTest::newRow("empty") << QStringList() << QVariant("a") << false << 0 << -1;
}

void TestGuiHelper::setComboboxValue()
{
    QFETCH(QStringList, items);
    QFETCH(QVariant, value);
    QFETCH(bool, found);
    QFETCH(int, index);
    QFETCH(int, current);
    QComboBox combo;
    // Text and data differ in case, so "b" can match only the data and not the shown "B".
    for (const QString &item : items)
        combo.addItem(item.toUpper(), item);
    // -5 is neither an index nor a count, which makes it visible whether the function wrote its
    // result. For a null box below it must not.
    int reached = -5;
    QCOMPARE(GuiHelper::setComboboxValue(&combo, value, &reached), found);
    QCOMPARE(reached, index);
    QCOMPARE(combo.currentIndex(), current);

    int untouched = -5;
    QCOMPARE(GuiHelper::setComboboxValue(nullptr, value, &untouched), false);
    QCOMPARE(untouched, -5);
}

void TestGuiHelper::makeLabelBold()
{
    QLabel label;
    GuiHelper::makeLabelBold(&label, true);
    // 75 and 50 are QFont::Bold and QFont::Normal on the weight scale from 0 to 99.
    QCOMPARE(label.font().weight(), 75);
    GuiHelper::makeLabelBold(&label, false);
    QCOMPARE(label.font().weight(), 50);
}

void TestGuiHelper::messageBoxes()
{
    QWidget parent;
    parent.setGeometry(100, 100, 600, 400);
    parent.show();

    QString seen;
    // Has to be queued before showMessageBox, which blocks until the box is answered; the timer
    // then fires in the box's own event loop. Capturing locals by reference works because that
    // happens before this function returns.
    QTimer::singleShot(0, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) {
                seen = box->windowTitle() + '|' + box->text() + '|' + box->informativeText();
                const QPoint centre = box->pos() + QPoint(box->width() / 2, box->height() / 2);
                const QPoint parentCentre = parent.pos() + QPoint(parent.width() / 2, parent.height() / 2);
                // Halving the integer sizes can shift each centre slightly, hence the tolerance of
                // two pixels. A miss is added to the text compared later, as a failing check in
                // here would leave the lambda before the click and the box would stay open.
                if ((centre - parentCentre).manhattanLength() > 2)
                    seen += QStringLiteral("|not centred");
                // Ends the blocking call, which then returns No as its result.
                box->button(QMessageBox::No)->click();
            }
        }
    });
    QCOMPARE(GuiHelper::showMessageBox(&parent, "Title", "Text", "Info", QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::Warning),
             int(QMessageBox::No));
    QCOMPARE(seen, QStringLiteral("Title|Text|Info"));

    QCOMPARE(GuiHelper::showNonBlockingMessageBox(nullptr, "T", "X", "I", QMessageBox::Ok, QMessageBox::Warning), -1);
    // -1 comes back with a parent as well as without one, so the result does not tell whether a
    // box appeared; the child lookup below does.
    QCOMPARE(GuiHelper::showNonBlockingMessageBox(&parent, "T", "X", "I", QMessageBox::Ok, QMessageBox::Warning), -1);
    auto *box = parent.findChild<QMessageBox *>();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    // The blocking box had the text "Text", so "X" also proves that the box found is the
    // non-blocking one.
    QCOMPARE(box->text(), QStringLiteral("X"));
}

QTEST_MAIN(TestGuiHelper)
#include "tst_guihelper.moc"
