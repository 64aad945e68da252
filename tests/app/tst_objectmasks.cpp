// The object masks in the main window, with the real mouse and keyboard:
// a PDO mapping looked at and left is not rewritten, one edited in its mask
// is saved on the next click; the segment form's "PDO" service creates
// PDOs and stops at a declined question.

#include "appfixture.h"
#include "../gui/objectdictionary/odfixture.h"
#include "maskwindow.h"

#include "indexform.h"
#include "manufacturersegmentform.h"
#include "objectdictionaryform.h"
#include "pdomappingmaskform.h"
#include "pdoservicemaskform.h"
#include "tavrintreewidget.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

namespace {

using odfixture::add;
using odfixture::object;
using odfixture::sub;
using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// The first press of a double click selects the row.
void doubleClick(QTableWidget *table, int row)
{
    const QPoint centre = table->visualItemRect(table->item(row, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
}

QStringList column(const QTableWidget *table)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, 0)->text() + QLatin1Char(':') + table->item(row, 1)->text();
    return texts;
}

} // namespace

class TestObjectMasks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void mappingMask();
    void pdoService();
};

void TestObjectMasks::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
}

void TestObjectMasks::mappingMask()
{
    Window win;
    ObjectDataBase &db = win.db();
    QList<Sub> outputs{sub(QStringLiteral("Number of entries"), 5, QStringLiteral("3"))};
    for (int i = 1; i <= 3; ++i) {
        Sub output = sub(QStringLiteral("Output %1").arg(i), 5);
        output.pdomapping = PDOMapping(PDOMapping::TPDO_ONLY);
        if (i == 3)
            output.accesstype = QStringLiteral("const");
        outputs << output;
    }
    add(db, 0x2000, object(QStringLiteral("Outputs"), 8, 5), outputs);
    Sub input = sub(QStringLiteral("Input 1"), 5);
    input.pdomapping = PDOMapping(PDOMapping::MAPPABLE);
    add(db, 0x6000, object(QStringLiteral("Read inputs"), 8, 5),
        {sub(QStringLiteral("Number of entries"), 5, QStringLiteral("1")), input});
    add(db, 0x1A00, object(QStringLiteral("TPDO mapping parameter"), 9),
        {sub(QStringLiteral("Number of mapped objects"), 5, QStringLiteral("2")),
         sub(QStringLiteral("Mapping 1"), 7, QStringLiteral("0x20000108")),
         sub(QStringLiteral("Mapping 2"), 7, QStringLiteral("$NODEID+1"))});
    Desktop::settle();

    win.click(QStringLiteral("0x1a00"));
    auto *editor = qobject_cast<IndexForm *>(win.form());
    QVERIFY(editor);
    editor->setActiveTab(QStringLiteral("Mask"));
    QCOMPARE(editor->getActiveTab(), QStringLiteral("Mask"));
    QVERIFY(editor->findChild<PdoMappingMaskForm *>());
    QCOMPARE(win.w<QComboBox>("cbPdoType")->currentText(), QStringLiteral("TPDO"));
    QCOMPARE(win.w<QLineEdit>("edtPdoNum")->text(), QStringLiteral("1"));
    QCOMPARE(column(win.w<QTableWidget>("tblMappedObjects")), (QStringList{"0x2000:1", "0x0000:0"}));
    QCOMPARE(column(win.w<QTableWidget>("tblMappableObjects")), (QStringList{"0x2000:1", "0x2000:2", "0x6000:1"}));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-mapping-window"));

    // Looked at and left: nothing is written.
    QSignalSpy writes(&db, &ObjectDataBase::updateNotify);
    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    QCOMPARE(writes.count(), 0);
    QCOMPARE(db.getSubIndexValue(0, 0x1A00, 2), QStringLiteral("$NODEID+1"));

    // Edited: the next click saves the list.
    win.click(QStringLiteral("0x1a00"));
    QCOMPARE(qobject_cast<IndexForm *>(win.form())->getActiveTab(), QStringLiteral("Mask"));
    auto *mappable = win.w<QTableWidget>("tblMappableObjects");
    auto *mapped = win.w<QTableWidget>("tblMappedObjects");
    doubleClick(mappable, 2);
    QCOMPARE(column(mapped), (QStringList{"0x2000:1", "0x0000:0", "0x6000:1"}));
    QTest::mouseClick(mapped->viewport(), Qt::LeftButton, {}, mapped->visualItemRect(mapped->item(2, 0)).center());
    QTest::keyClick(mapped, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(column(mapped), (QStringList{"0x2000:1", "0x6000:1", "0x0000:0"}));
    QCOMPARE(writes.count(), 0);
    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    QCOMPARE(db.getSubIndices(0, 0x1A00, 0), (QList<quint8>{0, 1, 2, 3}));
    // The entry moved down keeps its stored value.
    const QStringList values{"3", "0x20000108", "0x60000108", "$NODEID+1"};
    for (quint8 number = 0; number <= 3; ++number) {
        Sub stored;
        QVERIFY(db.getSubIndexData(0, 0x1A00, number, stored));
        QCOMPARE(stored.defaultvalue, values.at(number));
        QCOMPARE(stored.accesstype, QStringLiteral("const"));
    }
    QCOMPARE(win.prompt.pending(), 0);
}

void TestObjectMasks::pdoService()
{
    Window win;
    ObjectDataBase &db = win.db();
    win.click(QStringLiteral("Communication Segment"));
    QVERIFY(qobject_cast<ManufacturerSegmentForm *>(win.form()));
    Window::choose(win.w<QComboBox>("cbCoService"), QStringLiteral("PDO"));
    QVERIFY(qobject_cast<PDOServiceMaskForm *>(win.w<QStackedWidget>("stackedWidget")->currentWidget()));

    Window::choose(win.service<QComboBox>("cbType"), QStringLiteral("Transmit PDO"));
    Window::type(win.service<QLineEdit>("edtNumber"), QStringLiteral("5"));
    QTest::mouseClick(win.service<QCheckBox>("cbInhibit"), Qt::LeftButton);
    QTest::mouseClick(win.service<QCheckBox>("cbEvent"), Qt::LeftButton);
    QTest::mouseClick(win.service<QCheckBox>("chSyncCounter"), Qt::LeftButton);
    win.service<QSpinBox>("spInhits")->setValue(10);
    win.service<QSpinBox>("spEvent")->setValue(100);
    Window::type(win.service<QLineEdit>("edtSyncCounter"), QStringLiteral("3"));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-pdo-service-window"));
    QTest::mouseClick(win.w<QCommandLinkButton>("btnAddService"), Qt::LeftButton);
    Desktop::settle();
    QVERIFY(win.item(QStringLiteral("0x1804")));
    QVERIFY(win.item(QStringLiteral("0x1a04")));
    QCOMPARE(db.getSubIndices(0, 0x1804, 0), (QList<quint8>{0, 1, 2, 3, 5, 6}));
    QCOMPARE(db.getSubIndexValue(0, 0x1804, 1), QStringLiteral("0x80000000"));
    QCOMPARE(db.getSubIndexValue(0, 0x1804, 3), QStringLiteral("100"));
    QCOMPARE(db.getSubIndexValue(0, 0x1804, 5), QStringLiteral("100"));
    QCOMPARE(db.getSubIndexValue(0, 0x1804, 6), QStringLiteral("3"));
    QCOMPARE(db.getSubIndexValue(0, 0x1804, 0), QStringLiteral("6"));

    // Three receive PDOs from number 1 while 0x1401 exists: Cancel on its
    // question keeps the first PDO.
    add(db, 0x1401, object(QStringLiteral("Kept"), 9), {sub(QStringLiteral("Count"), 5, QStringLiteral("7"))});
    Desktop::settle();
    Window::choose(win.w<QComboBox>("cbCoService"), QStringLiteral("PDO"));
    Window::type(win.service<QLineEdit>("edtNumber"), QStringLiteral("1"));
    win.service<QSpinBox>("spCount")->setValue(3);
    Prompt::Message question = ScriptedPrompt::box(QMessageBox::Warning,
                                                   QStringLiteral("The existing index 0x1401 must be overwritten. Proceed?"),
                                                   QString(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    question.title = QCoreApplication::applicationName();
    win.prompt.message(question, QMessageBox::Cancel);
    QTest::mouseClick(win.w<QCommandLinkButton>("btnAddService"), Qt::LeftButton);
    Desktop::settle();
    QCOMPARE(win.prompt.pending(), 0);
    QVERIFY(win.item(QStringLiteral("0x1400")) && win.item(QStringLiteral("0x1600")));
    QVERIFY(!db.existIndex(0, 0x1402) && !db.existIndex(0, 0x1601));
    QCOMPARE(db.getIndexName(0, 0x1401), QStringLiteral("Kept"));
    QCOMPARE(db.getSubIndexValue(0, 0x1401, 0), QStringLiteral("7"));
}

QTEST_MAIN(TestObjectMasks)
#include "tst_objectmasks.moc"
