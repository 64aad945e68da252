// The widgets of the "J1939 Configuration" page as built: tabs, tables and
// their cells, check boxes of the diagnostic-message tables, ranges,
// length limits and the texts that keep their blanks.

#include "j1939settingsform.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QtTest>

namespace {

// The lookup covers all descendants of the page and needs both the object name and the type T to
// match; otherwise the result is null.
template <class T> T *child(QWidget *page, const char *name)
{
    return page->findChild<T *>(name);
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot named like a test plus "_data" only
// fills that test's table. The pairing is by name, so both slots must be renamed together. A
// data-driven test runs once per row, and each run builds its own page, so nothing set in one run
// reaches the next.
class TestJ1939SettingsForm : public QObject
{
    Q_OBJECT

private slots:
    void tabsAndNameTable();
    void diagnosticTables_data();
    void diagnosticTables();
    void spinBoxes_data();
    void spinBoxes();
    void lineEdits_data();
    void lineEdits();
    void texts_data();
    void texts();
};

void TestJ1939SettingsForm::tabsAndNameTable()
{
    J1939SettingsForm page;
    QCOMPARE(page.objectName(), QStringLiteral("J1939SettingsForm"));
    auto *tabs = child<QTabWidget>(&page, "tabWidget");
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->currentIndex(), 0);
    // The object names do not follow the tab order: "tab_3" sits at index 0 and "tab" at index 1.
    // Checking name and caption at the same index catches pages that were swapped as well as
    // renamed captions.
    const QStringList names = {"tab_3", "tab", "tab_2", "tab_4"};
    // tabText() returns the stored text, where "&&" stands for one visible ampersand; a single "&"
    // would mark a shortcut key instead.
    const QStringList captions = {"Identity && Address (line-specific)", "Services && Indications",
                                  "Diagnostic Messages (Device)", "Diagnostic Message (Tool)"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(tabs->widget(i)->objectName(), names.at(i));
        QCOMPARE(tabs->tabText(i), captions.at(i));
    }

    auto *table = child<QTableWidget>(&page, "tableWidget");
    QCOMPARE(table->rowCount(), 9);
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Value"));
    QCOMPARE(table->verticalHeaderItem(0)->text(), QStringLiteral("Address (start address)"));
    QCOMPARE(table->verticalHeaderItem(8)->text(), QStringLiteral("Industry Group"));
    // The flags are compared as a whole, so rows 0 to 7 must be editable but not selectable. Row 8
    // is left out because it differs.
    for (int row = 0; row < 8; ++row)
        QCOMPARE(table->item(row, 0)->flags(), Qt::ItemIsEnabled | Qt::ItemIsEditable);
    // Only the selectable bit is tested for the last row; its other flags may change without
    // failing here.
    QVERIFY(table->item(8, 0)->flags() & Qt::ItemIsSelectable);
    QCOMPARE(table->item(0, 0)->toolTip(), QString());
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    // Converting the tip to plain text compares the wording and line breaks without depending on
    // the markup around them. The blank before the line break is part of the expected text.
    QCOMPARE(QTextDocumentFragment::fromHtml(table->toolTip()).toPlainText(),
             QStringLiteral("In case of MultiLine or MultiProtocol projects, please specifiy various values "
                            "separated by commas: e.g. 103,103 or 0x44,0 if the 2nd line uses the CANopen "
                            "protocol. \nFor 3 or more lines use e.g. 0x44, 22, 0 or similar."));
    // The page is never shown, so isVisible() would be false for every widget on it. isHidden()
    // reports whether this widget itself was hidden.
    QVERIFY(child<QCheckBox>(&page, "cbBitwiseMapping")->isHidden());
}

void TestJ1939SettingsForm::diagnosticTables_data()
{
    // The values streamed into a row must follow the order and types of these columns, and QFETCH
    // finds them by the same names.
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("dm9Hidden");
    // Both tables have 32 rows, but the device table has a check box in only 31 of them and hides
    // its DM9 row.
    QTest::newRow("device") << "tblDiagnostic" << 31 << true;
    QTest::newRow("tool") << "tblDiagnosticTool" << 32 << false;
}

void TestJ1939SettingsForm::diagnosticTables()
{
    QFETCH(QString, table);
    QFETCH(int, boxes);
    QFETCH(bool, dm9Hidden);

    J1939SettingsForm page;
    auto *t = page.findChild<QTableWidget *>(table);
    QVERIFY(t);
    QCOMPARE(t->rowCount(), 32);
    QCOMPARE(t->columnCount(), 3);
    QCOMPARE(t->horizontalHeaderItem(0)->text(), QStringLiteral("Supported"));
    QCOMPARE(t->horizontalHeaderItem(2)->text(), QStringLiteral("Name"));
    QVERIFY(t->verticalHeader()->isHidden());
    QCOMPARE(t->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(t->columnWidth(0), 70);
    QCOMPARE(t->columnWidth(1), 50);
    QVERIFY(!t->isEnabled());
    // Rows count from 0 and messages from 1, so row 8 is DM9.
    QCOMPARE(t->isRowHidden(8), dm9Hidden);
    int found = 0;
    for (int row = 0; row < 32; ++row) {
        QWidget *cell = t->cellWidget(row, 0);
        // A row without a cell widget is skipped together with its text and flag checks; the count
        // after the loop limits how many rows may be skipped.
        if (!cell)
            continue;
        ++found;
        // The cell widget is a container, not the check box itself. The box is reached through the
        // container's layout, which must hold it as its single item.
        auto *layout = qobject_cast<QHBoxLayout *>(cell->layout());
        QVERIFY(layout);
        QCOMPARE(layout->count(), 1);
        QVERIFY(qobject_cast<QCheckBox *>(layout->itemAt(0)->widget()));
        QCOMPARE(layout->contentsMargins(), QMargins(5, 2, 5, 2));
        QCOMPARE(layout->spacing(), 0);
        QCOMPARE(layout->alignment(), Qt::AlignHCenter);
        // The label is derived from the row: row 0 gives DM1 and row 31 gives DM32.
        QCOMPARE(t->item(row, 1)->text(), QStringLiteral("DM%1").arg(row + 1));
        // Enabled as the only flag means that the cell can be neither edited nor selected.
        QCOMPARE(t->item(row, 1)->flags(), Qt::ItemIsEnabled);
        QCOMPARE(t->item(row, 2)->flags(), Qt::ItemIsEnabled);
    }
    // Without this count, a table with no check boxes at all would pass the loop unchecked.
    QCOMPARE(found, boxes);
    // The names cannot be derived from the row number, so three are sampled: rows 28, 31 and 21,
    // which are DM29, DM32 and DM22.
    QCOMPARE(t->item(28, 2)->text(), QStringLiteral("DTC Counts"));
    QCOMPARE(t->item(31, 2)->text(), QStringLiteral("Regulated Exhaus Emission Level Exeedance"));
    QCOMPARE(t->item(21, 2)->text(), QStringLiteral("Invidiual Clear/Reset of Active and Previously Active DTC"));
}

void TestJ1939SettingsForm::spinBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("value");
    // The range is 10 to 200 in steps of 10, starting at 50, so one step up gives 60.
    QTest::newRow("BAM cycle") << "spBamCycleTime" << 10 << 200 << 10 << 50;
    QTest::newRow("CMDT") << "spCMDTMax" << 0 << 255 << 1 << 0;
    // Three indication counts start at 1 in the form.
    for (const char *name : {"spTxInd", "spRxInd", "spCanInd"})
        QTest::newRow(name) << name << 0 << 5 << 1 << 1;
    // These four share the range of the three above but start at 0. The widget name doubles as the
    // row label, so a failure report names the widget.
    for (const char *name : {"spCheckRxInd_2", "spReqInd", "spAckInd", "spNmeaGroupInd"})
        QTest::newRow(name) << name << 0 << 5 << 1 << 0;
}

void TestJ1939SettingsForm::spinBoxes()
{
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, step);
    QFETCH(int, value);
    J1939SettingsForm page;
    auto *spin = page.findChild<QSpinBox *>(name);
    QVERIFY(spin);
    QCOMPARE(spin->minimum(), minimum);
    QCOMPARE(spin->maximum(), maximum);
    QCOMPARE(spin->singleStep(), step);
    QCOMPARE(spin->value(), value);
}

void TestJ1939SettingsForm::lineEdits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text");
    QTest::newRow("SDG loop counter") << "edtSDGLoopCounter" << 3 << "";
    QTest::newRow("SDG timer") << "edtSDGTimer" << 6 << "";
    // One number per line: no limit.
    QTest::newRow("multi-PG buffers") << "edtMPGBuffer" << 32767 << "3";
    // 32767 is the default maximum length of a QLineEdit, so these rows fail as soon as the form
    // sets a shorter limit.
    for (const char *name : {"leTransmitSize", "leReceiveSize", "leTransmitSizeTool", "leReceiveSizeTool"})
        QTest::newRow(name) << name << 32767 << "";
}

void TestJ1939SettingsForm::lineEdits()
{
    QFETCH(QString, name);
    QFETCH(int, limit);
    QFETCH(QString, text);
    J1939SettingsForm page;
    auto *edit = page.findChild<QLineEdit *>(name);
    QVERIFY(edit);
    QCOMPARE(edit->maxLength(), limit);
    QCOMPARE(edit->text(), text);
    // The length is the only restriction checked here; adding a validator to any of these fields
    // fails its row.
    QVERIFY(!edit->validator());
}

void TestJ1939SettingsForm::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    // The trailing blank belongs to the label and is compared too.
    QTest::newRow("request label") << "label_5" << "No of Request indications: " << "";
    QTest::newRow("acknowledge label") << "label_14" << "No of Acknowledge indications: " << "";
    QTest::newRow("CAN label") << "label_6" << "No of CAN indications: " << "";
    QTest::newRow("tool receive label") << "label_11" << "Diagnostic Tool  Receive Buffer Size (bytes):" << "";
    // The micro sign is not ASCII. Qt Test converts these literals from UTF-8, so the file must
    // stay in that encoding.
    QTest::newRow("SDG timer label") << "label_13" << "SDG Timer Interval (µs):" << "";
    QTest::newRow("FD 11 bit") << "cbFD11bitMulti" << "J1939 FD 11 bit Multi-PG"
                               << "Enable J1939 FD (J1939-22) Multi-PG with 11 bit  CAN-ID for broadcast.";
    // Rich text shows one blank for two, and an empty paragraph as an
    // empty line; the stored text keeps the two blanks.
    QTest::newRow("CiA 510 client") << "cbCiA510Client" << "CiA 510 (CAM11/CAM21) Client"
                                    << "Enable support of CANopen SDO client via PGNs CAM11/CAM21 as defined in "
                                       "CiA 510.\n(CAM11/CAM21 Client Extension required)\n\n";
    QTest::newRow("NMEA 2000") << "cbNmea2000" << "NMEA2000 Support" << "";
    // The text column is not compared for spin boxes; only the tool tip counts in this row.
    QTest::newRow("transmit indications") << "spTxInd" << ""
                                          << "Number of transmit indication functions (callbacks) that can be "
                                             "registered using j1939_eventRegister_TRANSMIT_PGN().\n\n\n0 is fine "
                                             "if the application shall not be informed about a cyclic "
                                             "transmission of a PGN.\n1 allows the registration of 1 callback "
                                             "function that is called whenever a cyclic PGN shall be sent.\n\n\n"
                                             "Values >1 are only required if you need multiple indication "
                                             "functions, maybe for separeted modules of the application.";
    QTest::newRow("NMEA group indications") << "spNmeaGroupInd" << "" << "";
    QTest::newRow("diagnostic device") << "cbDiag"
                                       << "Diagnostic Messages supported (DM) (Usage of J1939 Diagnostic Extension)"
                                       << "Enable Diagnostic Messages support. This is a separate, optional "
                                          "extension to the tavrin J1939 stack which handles J1939 diagnostic "
                                          "messages in a specific way. Anyway, the PGNs for DMs may be added to "
                                          "the PGN tree as 'normal' PGNs and handled by the application.";
}

void TestJ1939SettingsForm::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    J1939SettingsForm page;
    // Looking up the common base class lets one test serve labels, check boxes and spin boxes. The
    // casts below choose which text to compare, and other types go straight to the tool tip.
    QWidget *widget = page.findChild<QWidget *>(name);
    QVERIFY(widget);
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), text);
    else if (auto *box = qobject_cast<QCheckBox *>(widget))
        QCOMPARE(box->text(), text);
    const QString tip = widget->toolTip();
    // Only rich text is converted. Running a plain tip through fromHtml() would collapse its line
    // breaks and double blanks, such as the one before "CAN-ID" in the FD 11 bit row.
    QCOMPARE(Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip, toolTip);
    // The converted text above has one blank between "client" and "via", so the two stored blanks
    // can only be checked on the raw tip.
    if (name == QLatin1String("cbCiA510Client"))
        QVERIFY(tip.contains(QLatin1String("SDO client  via")));
}

// The macro creates the QApplication that widgets need before the first page is built. The moc
// file is included after it because the Q_OBJECT class is defined in this source file, not in a
// header.
QTEST_MAIN(TestJ1939SettingsForm)
#include "tst_j1939settingsform.moc"
