// The dynamic hardware table: rows from a definition file, what each kind
// of row shows and takes, and the debug line that loads a file.

#include "dynamichwsettingsform.h"
#include "dynamichwtablemodel.h"
#include "screenshot.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Fixture = QStringLiteral(ZVX_TEST_DATA_DIR "/hwsettings.ini");
const QString Second = QStringLiteral(ZVX_TEST_DATA_DIR "/hwsettings2.ini");

struct Form
{
    DynamicHWSettingsForm form;
    QLineEdit *line() { return form.findChild<QLineEdit *>("leDebug"); }
    DynamicHWTableModel *model()
    {
        return qobject_cast<DynamicHWTableModel *>(form.findChild<QTableView *>("tblViewDynamic")->model());
    }
    void run(const QString &text)
    {
        line()->setText(text);
        form.findChild<QPushButton *>("pushButton")->click();
    }
};

} // namespace

class TestDynamicHWSettingsForm : public QObject
{
    Q_OBJECT

private slots:
    // Rows of the groups with one of the three types, in group order; the
    // info and "_values" groups are no rows; a list takes the choices of
    // "<visualname>_values".
    void definitionFile()
    {
        DynamicHWTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy layout(&model, SIGNAL(layoutChanged()));
        QVERIFY(model.setUIFile(Fixture));
        QCOMPARE(layout.count(), 1);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 3);
        const auto &items = model.items();
        QCOMPARE(items.at(0).visualName, QStringLiteral("FIFO"));
        QCOMPARE(items.at(0).kind, qint32(DynamicHWTableModel::CheckBox));
        QCOMPARE(items.at(0).dbKey, QStringLiteral("hw_fifo"));
        QCOMPARE(items.at(0).define, QStringLiteral("CO_FIFO"));
        QCOMPARE(items.at(0).required, QStringLiteral("1"));
        QCOMPARE(items.at(1).kind, qint32(DynamicHWTableModel::List));
        QCOMPARE(items.at(1).choices.size(), 2);
        QCOMPARE(items.at(1).choices.at(1).dbvalue, QStringLiteral("250"));
        QCOMPARE(items.at(1).choices.at(1).define, QStringLiteral("B250"));
        QCOMPARE(items.at(1).choices.at(0).description, QStringLiteral("125 kbit/s"));
        QCOMPARE(items.at(2).visualName, QStringLiteral("Clock"));
        QCOMPARE(items.at(2).kind, qint32(DynamicHWTableModel::Entry));
        QVERIFY(items.at(0).choices.isEmpty() && items.at(2).choices.isEmpty());

        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Item"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Description"));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("Baudrate"));
        QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("bit rate"));
        const QFont font = qvariant_cast<QFont>(model.data(model.index(0, 2), Qt::FontRole));
        QCOMPARE(font.family(), QStringLiteral("Courier New"));
        QCOMPARE(font.pointSize(), 10);
        QVERIFY(!model.data(model.index(0, 0), Qt::FontRole).isValid());

        // A second file replaces every row.
        QVERIFY(model.setUIFile(Second));
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(model.setUIFile(QStringLiteral("/no/such/file.ini")));
        QCOMPARE(model.rowCount(), 0);
    }

    // Check box and list rows show a disabled value cell and store
    // nothing; an entry row takes typed text.
    void rowKinds()
    {
        DynamicHWTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setUIFile(Fixture);
        const QModelIndex check = model.index(0, 1);
        const QModelIndex list = model.index(1, 1);
        const QModelIndex entry = model.index(2, 1);
        QCOMPARE(model.flags(check), Qt::NoItemFlags);
        QCOMPARE(model.flags(list), Qt::NoItemFlags);
        QCOMPARE(model.flags(entry), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
        QCOMPARE(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QCOMPARE(model.data(check, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!model.data(list, Qt::CheckStateRole).isValid());
        QVERIFY(!model.data(entry).isValid());

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(entry, QStringLiteral("16000000")));
        QCOMPARE(model.data(entry).toString(), QStringLiteral("16000000"));
        QCOMPARE(model.data(entry, Qt::EditRole).toString(), QStringLiteral("16000000"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!model.setData(entry, QStringLiteral("16000000")));
        QCOMPARE(changed.count(), 1);
        // Announced, but not taken.
        QVERIFY(model.setData(check, int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(model.data(check, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!model.setData(model.index(2, 0), QStringLiteral("x")));
        QVERIFY(!model.setData(model.index(2, 2), QStringLiteral("x")));

        QVERIFY(!model.setHeaderData(0, Qt::Horizontal, QStringLiteral("Item"), Qt::DisplayRole));
        QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
        QVERIFY(model.setHeaderData(0, Qt::Horizontal, QStringLiteral("Other"), Qt::DisplayRole));
        QCOMPARE(header.count(), 1);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Item"));
    }

    void debugLine_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lineAfter");
        QTest::newRow("setpath") << "setpath " + Fixture << 3 << "setpath " + Fixture;
        QTest::newRow("path with blanks: the last part") << "setpath my file " + Fixture << 3
                                                         << "setpath my file " + Fixture;
        QTest::newRow("trailing blank: empty path") << "setpath " + Fixture + " " << 0
                                                    << "setpath " + Fixture + " ";
        QTest::newRow("SetPath") << "SetPath " + Fixture << -1 << "SetPath " + Fixture;
        QTest::newRow("leading blank") << " setpath " + Fixture << -1 << " setpath " + Fixture;
    }
    // The form starts with the second file loaded; a command that runs
    // nothing leaves its rows (-1 below).
    void debugLine()
    {
        QFETCH(QString, command);
        QFETCH(int, rows);
        QFETCH(QString, lineAfter);
        Form f;
        f.run("setpath " + Second);
        QCOMPARE(f.model()->rowCount(), 1);
        f.run(command);
        QCOMPARE(f.model()->rowCount(), rows < 0 ? 1 : rows);
        QCOMPARE(f.line()->text(), lineAfter);
    }

    void getpath()
    {
        Form f;
        QCOMPARE(f.line()->text(), "setpath " + DynamicHWSettingsForm::exampleDefinitionFile());
        QCOMPARE(f.line()->placeholderText(), QStringLiteral("debug action"));
        f.run(QStringLiteral("getpath"));
        QCOMPARE(f.line()->text(), QStringLiteral("Result: "));
        f.form.findChild<QPushButton *>("pushButton")->click();
        QCOMPARE(f.line()->text(), QString());
        f.run("setpath " + Fixture);
        f.run(QStringLiteral("getpath"));
        QCOMPARE(f.line()->text(), "Result: " + Fixture);
        f.run(QStringLiteral("getpath"));
        QCOMPARE(f.line()->text(), QStringLiteral("Result: ") + Fixture);
        // Enter in the line runs nothing.
        f.line()->setText(QStringLiteral("setpath ") + Second);
        QTest::keyClick(f.line(), Qt::Key_Return);
        QCOMPARE(f.model()->rowCount(), 3);
    }

    // Values with commas are whole texts, as written, in the rows and in a
    // list's choices; a quoted value and one without comma read as before.
    void valuesWithCommas()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("commas.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[a_clock]\ntype=entry\nvisualname=Clock, CPU\ndescription=CPU clock, in Hz\n"
                   "define=CLK_A,CLK_B\n\n"
                   "[b_speed]\ntype=list\nvisualname=Speed\ndescription=\"quoted, text\"\n\n"
                   "[Speed_values]\n1\\dbvalue=1000\n1\\description=1 Mbit/s, fast\n"
                   "2\\dbvalue=125\n2\\description=slow\nsize=2\n");
        file.close();
        Form f;
        f.run("setpath " + path);
        QCOMPARE(f.model()->rowCount(), 2);
        auto *view = f.form.findChild<QTableView *>("tblViewDynamic");
        QCOMPARE(view->model()->index(0, 2).data().toString(), QStringLiteral("CPU clock, in Hz"));
        QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("Clock, CPU"));
        const auto &items = f.model()->items();
        QCOMPARE(items.at(0).define, QStringLiteral("CLK_A,CLK_B"));
        QCOMPARE(items.at(1).description, QStringLiteral("quoted, text"));
        QCOMPARE(items.at(1).choices.size(), 2);
        QCOMPARE(items.at(1).choices.at(0).description, QStringLiteral("1 Mbit/s, fast"));
        QCOMPARE(items.at(1).choices.at(1).description, QStringLiteral("slow"));
    }

    // A definition file that is not UTF-8 is read as Windows-1252, its
    // values with commas too.
    void definitionFileNotUtf8()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("latin.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[a_temp]\ntype=entry\nvisualname=Temperature\ndescription=Limit, in \xb0" "C\n");
        file.close();
        Form f;
        f.run("setpath " + path);
        QCOMPARE(f.model()->rowCount(), 1);
        QCOMPARE(f.model()->items().at(0).description, QString::fromUtf8("Limit, in \xc2\xb0" "C"));
    }

    // The example file shipped beside the program loads; the typed value
    // of the entry row stays shown.
    void shippedExample()
    {
        const QString shipped = QStringLiteral(ZVX_SOURCE_DIR "/gui/dialogs/hwsettings_example.ini");
        Form f;
        f.run("setpath " + shipped);
        QCOMPARE(f.model()->rowCount(), 3);
        const auto &items = f.model()->items();
        for (const auto &item : items) {
            if (item.kind == DynamicHWTableModel::List)
                QCOMPARE(item.choices.size(), 3);
        }
        auto *view = f.form.findChild<QTableView *>("tblViewDynamic");
        for (int row = 0; row < items.size(); ++row) {
            if (items.at(row).kind == DynamicHWTableModel::Entry)
                f.model()->setData(f.model()->index(row, 1), QStringLiteral("16000000"));
        }
        QCOMPARE(view->columnWidth(0), 210);
        QCOMPARE(view->columnWidth(1), 120);
        f.form.resize(758, 220);
        saveScreenshot(&f.form, QStringLiteral("dynamichwsettingsform"));
    }
};

QTEST_MAIN(TestDynamicHWSettingsForm)
#include "tst_dynamichwsettingsform.moc"
