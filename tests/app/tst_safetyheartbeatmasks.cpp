// The SRDO, signature and heartbeat masks in the main window, with the
// real mouse and keyboard: the segment form's "SRDO" and "Heartbeat"
// services create their objects; the masks of 0x13FF, 0x1017 and 0x1016
// show the stored values, and write only what the user changed or asked
// for.

#include "appfixture.h"
#include "maskwindow.h"
#include "../gui/objectdictionary/odfixture.h"

#include "heartbeatconsumermaskform.h"
#include "heartbeatproducermaskform.h"
#include "indexform.h"
#include "manufacturersegmentform.h"
#include "objectdictionaryform.h"
#include "safetyconfigurationsignatureform.h"
#include "tavrintreewidget.h"

#include <QCommandLinkButton>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>

namespace {

using odfixture::add;
using odfixture::object;
using odfixture::overwriteBox;
using odfixture::sub;
using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// Gives each table row as one string with its cells joined by colons, so a whole table can be
// compared in one check. A row for node 2 with 1500 in its spin box reads "2:1500".
QStringList rows(const QTableWidget *table)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            // A spin box placed over a cell wins over the item, because the number is then kept in
            // the widget. The cast gives null for a cell without a widget, and such a cell must
            // hold an item.
            if (auto *box = qobject_cast<QSpinBox *>(table->cellWidget(row, column)))
                cells << QString::number(box->value());
            else
                cells << table->item(row, column)->text();
        }
        texts << cells.join(QLatin1Char(':'));
    }
    return texts;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls init() before each
// test. Each test opens a Window of its own, so no object made in one project is seen by the next
// test.
class TestSafetyHeartbeatMasks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void services();
    void signatureMask();
    void producerMask();
    void consumerMask();
};

void TestSafetyHeartbeatMasks::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
}

// Creates the objects through the segment form only and then reads the database. The number 1 and
// the count 3 must give the SRDOs 1 to 3: parameters at 0x1301 to 0x1303, mappings at 0x1381 to
// 0x1383, and the two common objects 0x13FE and 0x13FF.
void TestSafetyHeartbeatMasks::services()
{
    Window win;
    ObjectDataBase &db = win.db();
    win.chooseService(QStringLiteral("SRDO"));
    Window::type(win.service<QLineEdit>("edtNumber"), QStringLiteral("1"));
    win.service<QSpinBox>("spCount")->setValue(3);
    Window::choose(win.service<QComboBox>("cbType"), QStringLiteral("Transmit SRDO"));
    Window::type(win.service<QSpinBox>("spSct"), QStringLiteral("25"));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-srdo-service-window"));
    win.addService();
    for (const char *index : {"0x13fe", "0x13ff", "0x1301", "0x1302", "0x1303", "0x1381", "0x1382", "0x1383"})
        QVERIFY2(win.item(QLatin1String(index)), index);
    // SRDO 1 gets its two COB-IDs as formulas with the node-ID, while SRDO 3 below gets the
    // constant 0x80000000 twice. The typed 25 appears in sub-index 2 of both.
    QCOMPARE(win.dump(0x1301), QStringLiteral("0x1301 0=6 1=1 2=25 3=0 4=254 5=0xff + 2 * $NODEID 6=0x100 + 2 * $NODEID"));
    QCOMPARE(win.dump(0x1303), QStringLiteral("0x1303 0=6 1=1 2=25 3=0 4=254 5=0x80000000 6=0x80000000"));
    QCOMPARE(win.dump(0x1382), QStringLiteral("0x1382 0=4 1=0x0000 2=0x0000 3=0x0000 4=0x0000"));
    // One signature entry for each of the three new SRDOs, still without a value.
    QCOMPARE(win.dump(0x13FF), QStringLiteral("0x13ff 0=1 1= 2= 3="));
    // The neighbours on both sides stay absent, which catches a range that starts or ends one too
    // far.
    QVERIFY(!db.existIndex(0, 0x1300) && !db.existIndex(0, 0x1304));

    // "Heartbeat" once for the producer, which the new project has, and
    // once for the consumers.
    QVERIFY(db.existIndex(0, 0x1017));
    win.chooseService(QStringLiteral("Heartbeat"));
    Window::check(win.service<QRadioButton>("rbProd"));
    Window::type(win.service<QSpinBox>("spProd"), QStringLiteral("500"));
    // The answer has to be queued before the click, because the box is opened and answered while
    // the click is still being handled. That pending() is 0 afterwards proves that the question
    // was really asked.
    win.prompt.message(overwriteBox(0x1017), QMessageBox::Ok);
    win.addService();
    QCOMPARE(win.prompt.pending(), 0);
    QCOMPARE(win.dump(0x1017), QStringLiteral("0x1017 0=500"));
    QVERIFY(win.item(QStringLiteral("0x1017")));

    win.chooseService(QStringLiteral("Heartbeat"));
    Window::check(win.service<QRadioButton>("rbCon"));
    Window::type(win.service<QSpinBox>("spCon"), QStringLiteral("3"));
    Window::type(win.service<QSpinBox>("spConTime"), QStringLiteral("1500"));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-heartbeat-service-window"));
    win.addService();
    // The consumer entries count the node up in the bits above the time: 1500 is 0x5dc, so node 1
    // gives 0x105dc and node 3 gives 0x305dc. Sub-index 0 holds the number of entries.
    QCOMPARE(win.dump(0x1016), QStringLiteral("0x1016 0=3 1=0x105dc 2=0x205dc 3=0x305dc"));
    QVERIFY(win.item(QStringLiteral("0x1016")));
    QCOMPARE(win.prompt.pending(), 0);
}

// Follows the signatures from the stored value through the recalculation in the table to the
// sub-indices. Of the three SRDOs only the second cannot be calculated, so both outcomes stand
// side by side in one table.
void TestSafetyHeartbeatMasks::signatureMask()
{
    Window win;
    ObjectDataBase &db = win.db();
    addSrdo(db, 1, {"1", "25", "20", "254", "0x101", "0x102"}, {"2", "0x20000108", "0x20010108"});
    // The formula in the first COB-ID is what keeps this SRDO from being calculated. SRDO 1 and
    // SRDO 3 have plain numbers there.
    addSrdo(db, 2, {"1", "25", "20", "254", "$NODEID+0x101", "0x102"}, {"0"});
    addSrdo(db, 3, {"2", "100", "0", "254", "0x103", "0x104"}, {"1", "0x60000108"});
    // Only SRDO 1 has a stored signature, and its value differs from the calculated one. Taking
    // over must therefore replace one sub-index and create another.
    add(db, 0x13FF, object(QStringLiteral("Safety configuration signature"), 8, 6),
        {sub(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("1")),
         sub(QStringLiteral("SRDO1 Signature"), 6, QStringLiteral("0x1234"))});
    Desktop::settle();

    auto *mask = win.openMask<SafetyConfigurationSignatureForm>(QStringLiteral("0x13ff"));
    QVERIFY(mask);
    auto *table = mask->findChild<QTableWidget *>("tblCrc");
    QCOMPARE(rows(table), QStringList{"1:0x1234"});
    QTest::mouseClick(mask->findChild<QPushButton *>("btnRecalc"), Qt::LeftButton);
    // The recalculation lists all three SRDOs, also those for which 0x13FF has no sub-index yet.
    QCOMPARE(rows(table), (QStringList{"1:0x3bce", "2:Cannot be calculated.", "3:0x48bf"}));
    QCOMPARE(table->item(1, 1)->toolTip(),
             QStringLiteral("Either a COB-ID is 0 or contains a formular with the node-Id."));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-safety-signature-window"));

    Prompt::Message question = ScriptedPrompt::box(
        QMessageBox::NoIcon, QStringLiteral("Do you really want to take over these values into the sub indices?"),
        QString(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    question.title.clear();
    win.prompt.message(question, QMessageBox::Ok);
    QTest::mouseClick(mask->findChild<QPushButton *>("btnTakeOver"), Qt::LeftButton);
    Desktop::settle();
    QCOMPARE(win.prompt.pending(), 0);
    // The row without a result is left out: sub-index 2 is not created, and SRDO 3 still goes to
    // sub-index 3 instead of moving up.
    QCOMPARE(win.dump(0x13FF), QStringLiteral("0x13ff 0=1 1=0x3bce 3=0x48bf"));
    Sub made;
    // Sub-index 3 did not exist before, so its name, data type and access type come from the
    // take-over and not from the fixture.
    QVERIFY(db.getSubIndexData(0, 0x13FF, 3, made));
    QCOMPARE(made.name, QStringLiteral("SRDO3 Signature"));
    QCOMPARE(made.datatype, quint16(6));
    QCOMPARE(made.accesstype, QStringLiteral("rw"));
    // Leaving the mask writes nothing more.
    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    QCOMPARE(win.dump(0x13FF), QStringLiteral("0x13ff 0=1 1=0x3bce 3=0x48bf"));
}

void TestSafetyHeartbeatMasks::producerMask()
{
    Window win;
    ObjectDataBase &db = win.db();
    // The value is stored as hexadecimal text, 0x3E8 being 1000, to show that the mask reads this
    // form too. After an edit it is written in decimal.
    QVERIFY(db.setSubIndexValue(0, 0x1017, 0, QStringLiteral("0x3E8")));

    auto *mask = win.openMask<HeartbeatProducerMaskForm>(QStringLiteral("0x1017"));
    QVERIFY(mask);
    auto *value = mask->findChild<QSpinBox *>("spValue");
    QCOMPARE(value->value(), 1000);
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-heartbeat-producer-window"));
    Window::type(value, QStringLiteral("1500"));
    QCOMPARE(value->value(), 1500);
    // Selecting another object is what makes the mask write its value, and settle() lets this
    // finish before the database is read.
    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    QCOMPARE(db.getSubIndexValue(0, 0x1017, 0), QStringLiteral("1500"));

    // Shown clamped, the stored time survives a look.
    QVERIFY(db.setSubIndexValue(0, 0x1017, 0, QStringLiteral("65500")));
    mask = win.openMask<HeartbeatProducerMaskForm>(QStringLiteral("0x1017"));
    QVERIFY(mask);
    // The stored 65500 is shown as 65355. If the mask wrote its shown value on leaving, the check
    // below would find 65355 in the database.
    QCOMPARE(mask->findChild<QSpinBox *>("spValue")->value(), 65355);
    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    QCOMPARE(db.getSubIndexValue(0, 0x1017, 0), QStringLiteral("65500"));
    QCOMPARE(win.prompt.pending(), 0);
}

void TestSafetyHeartbeatMasks::consumerMask()
{
    Window win;
    ObjectDataBase &db = win.db();
    // The last list gives the sub-index numbers, so 3 and 4 are missing on purpose. The gap shows
    // whether a mere look renumbers the entries, and it leaves node 3 free for the new entry.
    add(db, 0x1016, object(QStringLiteral("Consumer Heartbeat Time"), 8, 7),
        {sub(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("5")),
         sub(QStringLiteral("Consumer Heartbeat Time 1"), 7, QStringLiteral("0x105dc")),
         sub(QStringLiteral("Consumer Heartbeat Time 2"), 7, QStringLiteral("0x205dc")),
         sub(QStringLiteral("Consumer Heartbeat Time 5"), 7, QStringLiteral("0x505dc"))},
        {0, 1, 2, 5});
    Desktop::settle();

    // Looked at and left: nothing is written.
    auto *mask = win.openMask<HeartbeatConsumerMaskForm>(QStringLiteral("0x1016"));
    QVERIFY(mask);
    // Each row shows the node and the time taken from one value: 0x505dc is node 5 with 0x5dc,
    // which is 1500.
    QCOMPARE(rows(mask->findChild<QTableWidget *>("tblConsumer")), (QStringList{"1:1500", "2:1500", "5:1500"}));
    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    QCOMPARE(win.dump(0x1016), QStringLiteral("0x1016 0=5 1=0x105dc 2=0x205dc 5=0x505dc"));

    // A right click on the second row's spin box selects the row; "Add
    // entry" puts node 3 below it.
    mask = win.openMask<HeartbeatConsumerMaskForm>(QStringLiteral("0x1016"));
    QVERIFY(mask);
    auto *table = mask->findChild<QTableWidget *>("tblConsumer");
    QWidget *time = table->cellWidget(1, 1);
    // The handler is queued first, because the menu opens while the event is being handled. It
    // finds the entry by its text, so the position in the menu does not matter. Without such an
    // entry nothing is triggered and the comparison of the rows fails.
    win.prompt.menu([&](QMenu *menu) -> QAction * {
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Add entry"))
                chosen = action;
        }
        if (chosen)
            chosen->trigger();
        return chosen;
    });
    const QPoint at = time->rect().center();
    QContextMenuEvent press(QContextMenuEvent::Mouse, at, time->mapToGlobal(at));
    // sendEvent() returns only after the event has been handled, so the menu has already been
    // answered when pending() is checked.
    QApplication::sendEvent(time, &press);
    QCOMPARE(win.prompt.pending(), 0);
    QCOMPARE(table->currentRow(), 1);
    // The new row takes node 3, the number after the selected row's node, and starts with a time
    // of 1000.
    QCOMPARE(rows(table), (QStringList{"1:1500", "2:1500", "3:1000", "5:1500"}));
    saveScreenshot(win.desktop.window(), QStringLiteral("mask-heartbeat-consumer-window"));

    win.click(QStringLiteral("0x1000"));
    Desktop::settle();
    // After a change the entries are written without gaps. Node 5 moves from sub-index 5 to 4 but
    // keeps its value 0x505dc, sub-index 0 drops from 5 to 4, and the new entry is 0x303e8, as
    // 1000 is 0x3e8.
    QCOMPARE(win.dump(0x1016), QStringLiteral("0x1016 0=4 1=0x105dc 2=0x205dc 3=0x303e8 4=0x505dc"));
}

// The macro supplies main() with an application object for the widgets. The moc file has to be
// included below because the test class with its Q_OBJECT is declared in a source file and not in
// a header.
QTEST_MAIN(TestSafetyHeartbeatMasks)
#include "tst_safetyheartbeatmasks.moc"
