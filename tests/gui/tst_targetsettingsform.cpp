// The hardware target form: what a new form gives, how the timer text is
// read, and the values that setValues and getValues carry through.

#include "screenshot.h"
#include "targetsettingsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTableWidget>
#include <QtTest>

namespace {

// The start values differ from what the tests expect of a value that was really read. A field that
// getValues leaves alone therefore still shows 9 or "untouched".
struct Values
{
    unsigned int timer = 1;
    unsigned char endian = 9;
    unsigned char filter = 9;
    unsigned char groupFilter = 9;
    QString defines = QStringLiteral("untouched");
    QString targetId = QStringLiteral("untouched");
};

// getValues writes through references, so each call starts from a fresh Values and nothing remains
// from an earlier reading.
Values valuesOf(TargetSettingsForm &form)
{
    Values v;
    form.getValues(v.timer, v.endian, v.filter, v.groupFilter, v.defines, v.targetId);
    return v;
}

} // namespace

// Each test creates its own form and reaches the cells by fixed row: 0 timer, 1 endianness, 2
// filter, 3 group filter, 4 target id. Column 0 holds the description and column 1 the value, so
// moving a row in the form means changing the numbers here.
class TestTargetSettingsForm : public QObject
{
    Q_OBJECT

private slots:
    void newForm()
    {
        TargetSettingsForm form;
        const Values v = valuesOf(form);
        QCOMPARE(v.timer, 10000u);
        QCOMPARE(int(v.endian), 0);
        QCOMPARE(int(v.filter), 0);
        QCOMPARE(int(v.groupFilter), 0);
        QCOMPARE(v.defines, QString());
        QCOMPARE(v.targetId, QString());

        auto *table = form.findChild<QTableWidget *>("tblTarget");
        QCOMPARE(table->rowCount(), 5);
        QCOMPARE(table->columnCount(), 2);
        QVERIFY(table->horizontalHeader()->isHidden());
        QVERIFY(table->verticalHeader()->isHidden());
        // The header is hidden, but its items still exist and carry the row names.
        QCOMPARE(table->verticalHeaderItem(3)->text(), QStringLiteral("group_filter"));
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Interval of CPU timer in µs"));
        // Comparing for equality also proves that the description can be neither edited nor
        // selected.
        QCOMPARE(table->item(0, 0)->flags(), Qt::ItemIsEnabled);
        QVERIFY(table->item(0, 0)->toolTip().startsWith(QLatin1String("CO_TIMER_INTERVAL - ")));
        QVERIFY(table->item(0, 1)->flags() & Qt::ItemIsEditable);
        // The endianness cell holds only a widget and its item is null, whereas the filter cell in
        // row 2 has both a widget and an item with a tooltip.
        QVERIFY(!table->item(1, 1));
        auto *endian = qobject_cast<QComboBox *>(table->cellWidget(1, 1));
        QVERIFY(endian);
        // The order of the entries matters because the row number is the value itself: 0 is little
        // endian, 1 is big endian.
        QCOMPARE(endian->itemText(0), QStringLiteral("Little Endian"));
        QCOMPARE(endian->itemText(1), QStringLiteral("Big Endian"));
        QVERIFY(qobject_cast<QCheckBox *>(table->cellWidget(2, 1)));
        QVERIFY(table->item(2, 0)->toolTip().contains(QLatin1String("<strong>CO_DRV_FILTER</strong>")));
        QVERIFY(!table->item(2, 1)->toolTip().contains(QLatin1String("CO_DRV_FILTER")));
        QVERIFY(table->item(3, 0)->toolTip().startsWith(QLatin1String("CO_DRV_GROUP_FILTER\n")));
        QVERIFY(table->item(4, 1)->toolTip().contains(QLatin1String("XMC_FREERTOS")));
        QCOMPARE(form.findChild<QLabel *>("label_2")->text(), QStringLiteral("Target specific defines"));
        auto *defines = form.findChild<QPlainTextEdit *>("txtTargetDefines");
        // A QSyntaxHighlighter becomes a child of the document it works on, so it is searched
        // there and not in the editor.
        QCOMPARE(defines->document()->findChildren<QSyntaxHighlighter *>().size(), 1);

        // This follows the checks of the defaults because it overwrites them. It only fills the
        // form for the picture, and the fixed size keeps the pictures comparable.
        form.setValues(2000, 1, 1, 0, QStringLiteral("#define CO_X 1"), QStringLiteral("XMC_FREERTOS"));
        form.resize(718, 359);
        saveScreenshot(&form, QStringLiteral("targetsettingsform"));
    }

    // A leading 0x means hexadecimal and a leading 0 octal, so "010" is 8. Text that is no
    // unsigned number gives 0, and so does 4294967296, one more than 32 bits can hold.
    void timerText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("timer");
        QTest::newRow("hexadecimal") << "0x2710" << 10000u;
        QTest::newRow("octal") << "010" << 8u;
        QTest::newRow("letters") << "abc" << 0u;
        QTest::newRow("empty") << "" << 0u;
        QTest::newRow("minus") << "-1" << 0u;
        QTest::newRow("largest") << "4294967295" << 4294967295u;
        QTest::newRow("too large") << "4294967296" << 0u;
    }
    // The text reads in C notation; setValues writes it back in decimal.
    void timerText()
    {
        QFETCH(QString, text);
        QFETCH(uint, timer);
        TargetSettingsForm form;
        auto *table = form.findChild<QTableWidget *>("tblTarget");
        // Setting the text of the item takes the place of typing into the cell.
        table->item(0, 1)->setText(text);
        Values v = valuesOf(form);
        QCOMPARE(v.timer, timer);
        form.setValues(v.timer, v.endian, v.filter, v.groupFilter, v.defines, v.targetId);
        // The notation is not kept: "0x2710" comes back as "10000", and "abc" as "0".
        QCOMPARE(table->item(0, 1)->text(), QString::number(timer));
    }

    // The first three columns go into the form, the last three are expected back. A check box
    // knows only on and off, so 7 and 255 return as 1. Endianness 2 has no entry in the box, whose
    // row becomes -1, and as an unsigned char that is 255.
    void setAndGet_data()
    {
        QTest::addColumn<int>("endian");
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("groupFilter");
        QTest::addColumn<int>("endianBack");
        QTest::addColumn<int>("filterBack");
        QTest::addColumn<int>("groupFilterBack");
        QTest::newRow("big endian, filters on") << 1 << 1 << 1 << 1 << 1 << 1;
        QTest::newRow("filter 7") << 0 << 7 << 0 << 0 << 1 << 0;
        QTest::newRow("endianness 2") << 2 << 0 << 255 << 255 << 0 << 1;
    }
    void setAndGet()
    {
        QFETCH(int, endian);
        QFETCH(int, filter);
        QFETCH(int, groupFilter);
        TargetSettingsForm form;
        // The blank line, the quotes and the line break at the end must all come back unchanged.
        const QString defines = QStringLiteral("#define A 1\n\n#define B \"x\"\n");
        form.setValues(0x20, quint8(endian), quint8(filter), quint8(groupFilter), defines,
                       QStringLiteral("DSPIC DEBUG"));
        auto *box = qobject_cast<QComboBox *>(form.findChild<QTableWidget *>("tblTarget")->cellWidget(1, 1));
        // The box shows no text exactly when the endianness is neither 0 nor 1.
        QCOMPARE(box->currentText().isEmpty(), endian > 1);
        const Values v = valuesOf(form);
        QCOMPARE(v.timer, 32u);
        // QTEST compares with the named column of the current row, so the expected values need no
        // QFETCH. The cast to int matches the column type.
        QTEST(int(v.endian), "endianBack");
        QTEST(int(v.filter), "filterBack");
        QTEST(int(v.groupFilter), "groupFilterBack");
        QCOMPARE(v.defines, defines);
        QCOMPARE(v.targetId, QStringLiteral("DSPIC DEBUG"));
    }

    // A cell without its widget leaves the caller's value.
    void missingWidgetKeepsTheValue()
    {
        TargetSettingsForm form;
        auto *table = form.findChild<QTableWidget *>("tblTarget");
        // Without the widgets, setValues has nothing to write to in rows 1 and 2 and must cope
        // with that too, before getValues is tried.
        table->removeCellWidget(1, 1);
        table->removeCellWidget(2, 1);
        form.setValues(5, 1, 1, 1, QString(), QString());
        const Values v = valuesOf(form);
        QCOMPARE(int(v.endian), 9);
        QCOMPARE(int(v.filter), 9);
        // Row 3 still has its widget, so the 1 passes through and shows that the gaps do not stop
        // the later rows.
        QCOMPARE(int(v.groupFilter), 1);
    }
};

QTEST_MAIN(TestTargetSettingsForm)
#include "tst_targetsettingsform.moc"
