// The raw CAN signal editor page over a small project built through the
// database: the indication counters, the CAN-ID tree with its commands, the
// panel and the signal table with their save, and the menus through a
// scripted prompt.

#include "cansignalform.h"
#include "objectdatabase.h"
#include "scriptedprompt.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// The direction codes in the database. With the identifier they form the key of a CAN-ID, so 0x200
// can exist once for transmit and once for receive.
constexpr quint8 TX = 0x55;
constexpr quint8 RX = 0x77;
// Bit 29, just above the 29 bits of an extended identifier. It is stored as part of the number, so
// standard 0x100 and extended 0x100 are two different CAN-IDs, and tests must add it when looking
// one up.
constexpr quint32 EXT = 0x20000000;

// Derives description and variable name from the name, so a test can tell whether the fields of a
// signal moved together. An implementation of 2 is counted as an application variable and 0 as a
// managed one. A bit size of 0 leaves the width to the data type.
ObjectDataBase::DataElement element(quint8 pos, const QString &name, quint16 type, quint8 impl = 2,
                                    quint16 bits = 0)
{
    ObjectDataBase::DataElement e;
    e.pos = pos;
    e.name = name;
    e.desc = QStringLiteral("About ") + name;
    e.defaultvalue = QStringLiteral("7");
    e.datatype = type;
    e.implementation = impl;
    e.varname = QStringLiteral("v_") + name;
    e.bitsize = bits;
    return e;
}

// Stores the CAN-ID first and then its signals, numbered from 0 in list order, with a mapping
// count that matches the list. The times of 50 and 5 are what the timing table shows afterwards.
void addMessage(ObjectDataBase &db, quint32 id, quint8 direction, const QString &name,
                const QList<ObjectDataBase::DataElement> &elements)
{
    ObjectDataBase::CANID c;
    c.id = id;
    c.name = name;
    c.desc = name + QStringLiteral(" message");
    c.cycletime_ms = 50;
    c.inhibittime_ms = 5;
    c.direction = direction;
    c.mappingcount = quint16(elements.size());
    QVERIFY(db.addCANID(0, id, c));
    for (int i = 0; i < elements.size(); ++i)
        QVERIFY(db.addDataElement(0, id, direction, quint32(i), elements.at(i)));
}

// The project covers the awkward cases: identifier 0, a message without signals, 0x200 in both
// directions, an extended identifier, and a signal of type 120, for which the type selector has no
// entry. It is not filled in ascending order, since identifier 0 comes after 0x300.
void fill(ObjectDataBase &db)
{
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("4")));
    addMessage(db, 0x200, TX, QStringLiteral("Status"),
               {element(0, QStringLiteral("Mode"), 5), element(1, QStringLiteral("Low"), 102),
                element(2, QStringLiteral("High"), 102), element(3, QStringLiteral("Word"), 6)});
    addMessage(db, 0x300, TX, QStringLiteral("Odd"),
               {element(0, QStringLiteral("Signed"), 4), element(1, QStringLiteral("Blob"), 120, 2, 12),
                element(2, QStringLiteral("Managed"), 5, 0)});
    addMessage(db, 0, TX, QStringLiteral("Zero"), {});
    addMessage(db, 0x200, RX, QStringLiteral("Echo"), {element(0, QStringLiteral("Back"), 5)});
    addMessage(db, 0x1234 | EXT, RX, QStringLiteral("Far"), {});
}

// Describes a message box the page is expected to show. Fields not set here keep the defaults of
// Prompt::Message.
Prompt::Message warning(const QString &title, const QString &text)
{
    Prompt::Message m;
    m.icon = QMessageBox::Warning;
    m.title = title;
    m.text = text;
    m.buttons = QMessageBox::Ok;
    return m;
}

// The texts of a menu; disabled entries in brackets, separators as "-".
QStringList entries(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            texts << QStringLiteral("-");
        else
            texts << (action->isEnabled() ? action->text() : QStringLiteral("[%1]").arg(action->text()));
    }
    return texts;
}

// Chooses the entry of that text as the user would; QMenu::exec triggers it.
std::function<QAction *(QMenu *)> choose(const QString &text)
{
    // The text is captured by value, because the function runs later, when the menu opens. A
    // disabled entry counts as not found, as a user could not choose it either.
    return [text](QMenu *menu) -> QAction * {
        for (QAction *action : menu->actions()) {
            if (action->text() == text && action->isEnabled()) {
                action->trigger();
                return action;
            }
        }
        // qFail() records the failure without returning. QFAIL would not compile here, as it
        // returns without a value from a function that has to give an action.
        QTest::qFail(qPrintable(QStringLiteral("no entry \"%1\"").arg(text)), __FILE__, __LINE__);
        return nullptr;
    };
}

// The add dialog filled as the user would: number, extended flag, name,
// direction, then OK (or Cancel).
std::function<int(QDialog *)> addDialog(quint32 id, bool extended, const QString &name, bool transmit,
                                        bool ok = true)
{
    // Captures by value for the same reason: the dialog opens long after addDialog() has returned.
    return [=](QDialog *d) {
        d->findChild<QSpinBox *>("spCANID")->setValue(int(id));
        d->findChild<QCheckBox *>("cbExtended")->setChecked(extended);
        d->findChild<QLineEdit *>("edtName")->setText(name);
        // Checking one radio button unchecks the other, so setting the wanted one is enough.
        d->findChild<QRadioButton *>(transmit ? "rbTx" : "rbRx")->setChecked(true);
        // Cancel leaves after the fields are filled, which shows that typed values alone add
        // nothing.
        if (!ok)
            return int(QDialog::Rejected);
        // Called by name through the meta-object, which reaches a slot whatever its access. The
        // result is returned apart from it, as the answer to the page's dialog call.
        QMetaObject::invokeMethod(d, "on_buttonBox_accepted");
        return int(QDialog::Accepted);
    };
}

} // namespace

// Builds a new project and a page on it for each test. Tests change the page through its widgets,
// leave a CAN-ID by selecting another item, which is what saves it, and read the outcome from the
// database. Menus, dialogs and messages are answered by a ScriptedPrompt, whose pending() count
// shows whether the page really asked.
class TestCANSignalForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<ObjectDataBase> db;
    // Works on the database above through a plain pointer, so it has to go first; cleanup() sees
    // to that.
    std::unique_ptr<CANSignalForm> page;

    // The widgets are looked up at each call by object name, so the tests hold no pointers into
    // the page that init() replaces.
    QTreeWidget *tree() const { return page->findChild<QTreeWidget *>("treeWidget"); }
    QTableWidget *rows() const { return page->findChild<QTableWidget *>("tableDataElement"); }
    QTableWidget *timing() const { return page->findChild<QTableWidget *>("tableWidget"); }
    QTableWidget *counters() const { return page->findChild<QTableWidget *>("tblCanIDSettings"); }
    QLineEdit *name() const { return page->findChild<QLineEdit *>("edtCANIDName"); }
    QString label(const char *object) const { return page->findChild<QLabel *>(object)->text(); }
    // Column 1 holds the type selector as a cell widget, not as an item, so the text of that cell
    // cannot be used.
    QComboBox *selector(int row) const { return qobject_cast<QComboBox *>(rows()->cellWidget(row, 1)); }
    // The check box of column 2 sits inside another widget, so it is found as that widget's child.
    QCheckBox *managed(int row) const { return rows()->cellWidget(row, 2)->findChild<QCheckBox *>(); }

    // Branch 0 is transmit and 1 receive. The identifier in Qt::UserRole includes the extended
    // bit, so that has to be part of the one asked for. Gives null if the branch has no such
    // CAN-ID.
    QTreeWidgetItem *item(int branch, quint32 id) const
    {
        QTreeWidgetItem *b = tree()->topLevelItem(branch);
        for (int i = 0; i < b->childCount(); ++i)
            if (b->child(i)->data(0, Qt::UserRole).toUInt() == id)
                return b->child(i);
        return nullptr;
    }
    // Making an item current does not emit itemClicked, so the page's slot is called as well. This
    // is also how a test leaves a CAN-ID and has its edits saved.
    void select(QTreeWidgetItem *target)
    {
        QVERIFY(target);
        tree()->setCurrentItem(target);
        QMetaObject::invokeMethod(page.get(), "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, target),
                                  Q_ARG(int, 0));
    }
    void selectId(int branch, quint32 id) { select(item(branch, id)); }
    // The database's notices reach the page after its refresh delay.
    void settle()
    {
        // Delivers the queued notices first and then runs the refresh slot directly instead of
        // waiting for its timer. In the opposite order the refresh would not know of them yet.
        QCoreApplication::processEvents();
        page->updateTimerSlot();
    }
    // The prompt has to exist before the slot runs, because the menu opens and is answered within
    // that call. A pending count of 0 afterwards proves that the menu was opened.
    void treeMenu(const std::function<QAction *(QMenu *)> &answer)
    {
        ScriptedPrompt prompt;
        prompt.menu(answer);
        QMetaObject::invokeMethod(page.get(), "on_treeWidget_customContextMenuRequested", Q_ARG(QPoint, QPoint()));
        QCOMPARE(prompt.pending(), 0);
    }
    void signalMenu(const std::function<QAction *(QMenu *)> &answer)
    {
        ScriptedPrompt prompt;
        prompt.menu(answer);
        QMetaObject::invokeMethod(page.get(), "on_tableDataElement_customContextMenuRequested",
                                  Q_ARG(QPoint, QPoint()));
        QCOMPARE(prompt.pending(), 0);
    }
    // Picks the entry of the data type in a row's selector as the user
    // does: the list opened and the entry clicked.
    void pick(int row, quint16 code)
    {
        QComboBox *box = selector(row);
        // The types are kept as entry data, so the lookup does not depend on the entry texts. A
        // type without an entry gives -1 and ends the test here.
        const int index = box->findData(uint(code));
        QVERIFY(index >= 0);
        // A real click makes the selector emit activated(), which setCurrentIndex() does not do.
        box->showPopup();
        QAbstractItemView *list = box->view();
        // Showing and hiding the list may take some turns of the event loop, so both are waited
        // for.
        QTRY_VERIFY(list->isVisible());
        const QRect entry = list->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, entry.center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(box->currentData().toUInt(), uint(code));
    }
    ObjectDataBase::DataElement stored(quint32 id, quint8 direction, quint32 number)
    {
        ObjectDataBase::DataElement e;
        // QVERIFY returns without a value and so cannot stand directly in a function that returns
        // one. The lambda takes that return; after a failure the element is handed back as it is.
        [&] { QVERIFY(db->getDataElementData(0, id, direction, number, e)); }();
        return e;
    }

private slots:
    // The database is filled before the page sees it, then the page gets the database and after
    // that its line. Settling at the end handles the notices of the setup, so they do not disturb
    // the test.
    void init()
    {
        db = std::make_unique<ObjectDataBase>();
        QVERIFY(db->createNewDataBase());
        fill(*db);
        page = std::make_unique<CANSignalForm>();
        QVERIFY(page->setProjectDatabase(db.get()));
        page->lineHandle(0);
        settle();
        tree()->expandAll();
    }
    void cleanup()
    {
        page.reset();
        db.reset();
    }

    void countersStoreAndRefresh()
    {
        // Absent counters show 0; a refresh and a save of untouched cells
        // write nothing.
        page->saveData();
        // Looks at the stored values and not at the cells: a 0 written for an absent counter would
        // look the same on the page.
        for (const char *key : {"txindication_cnt", "rxindication_cnt", "changedindication_cnt", "event_can"})
            QVERIFY(db->getGeneralSettingsValue(QLatin1String(key)).isEmpty());
        QCOMPARE(counters()->item(0, 0)->text(), QStringLiteral("0"));
        QCOMPARE(counters()->verticalHeaderItem(0)->text(), QStringLiteral("No of CAN-ID Transmit Indications"));

        selectId(0, 0x200);
        // Left unsaved on purpose: neither the saving of the counters nor the refresh below may
        // drop it.
        name()->setText(QStringLiteral("Status edited"));
        counters()->item(0, 0)->setText(QStringLiteral("2"));
        counters()->item(1, 0)->setText(QStringLiteral("5"));
        counters()->item(2, 0)->setText(QStringLiteral("3"));
        // Stored as typed although it is no number. The refresh below then shows it as 0, so the
        // text in the database and the one in the cell differ.
        counters()->item(3, 0)->setText(QStringLiteral("x1"));
        page->saveCANIDSettings();
        QCOMPARE(db->getGeneralSettingsValue(QStringLiteral("txindication_cnt")), QStringLiteral("2"));
        QCOMPARE(db->getGeneralSettingsValue(QStringLiteral("rxindication_cnt")), QStringLiteral("5"));
        QCOMPARE(db->getGeneralSettingsValue(QStringLiteral("changedindication_cnt")), QStringLiteral("3"));
        QCOMPARE(db->getGeneralSettingsValue(QStringLiteral("event_can")), QStringLiteral("x1"));

        // The general-settings refresh shows the counters again and leaves
        // the shown CAN-ID with its unsaved edits.
        db->setGeneralSettingsValue(QStringLiteral("rxindication_cnt"), QStringLiteral("9"));
        settle();
        QCOMPARE(counters()->item(1, 0)->text(), QStringLiteral("9"));
        QCOMPARE(counters()->item(3, 0)->text(), QStringLiteral("0"));
        page->resize(1068, 734);
        page->findChild<QTabWidget *>("tabMain")->setCurrentIndex(0);
        saveScreenshot(page.get(), QStringLiteral("cansignalform-settings"));
        page->findChild<QTabWidget *>("tabMain")->setCurrentIndex(1);
        // The CAN-ID is still current, with its edited name and its 4 signals, so the refresh did
        // not reload it.
        QCOMPARE(page->currentCANID(), 0x200u);
        QCOMPARE(name()->text(), QStringLiteral("Status edited"));
        QCOMPARE(rows()->rowCount(), 4);
    }

    void treeItemsAndPanel()
    {
        QCOMPARE(tree()->topLevelItem(0)->text(0), QStringLiteral("Transmit CAN-IDs"));
        QCOMPARE(tree()->topLevelItem(1)->text(0), QStringLiteral("Receive CAN-IDs"));
        // 0x200, 0x300 and identifier 0; the two received ones are in the other branch.
        QCOMPARE(tree()->topLevelItem(0)->childCount(), 3);
        QCOMPARE(item(0, 0)->text(0), QStringLiteral("ID std 0 (0x0) - Zero"));
        // The number is shown without the extended bit, which appears as "ext" and as the green
        // colour instead: 0x1234 is 4660.
        QCOMPARE(item(1, 0x1234 | EXT)->text(0), QStringLiteral("ID ext 4660 (0x1234) - Far"));
        QCOMPARE(item(1, 0x1234 | EXT)->foreground(0).color(), QColor(Qt::darkGreen));
        QCOMPARE(item(0, 0x200)->foreground(0).color(), QColor(Qt::black));

        // No CAN-ID current: the panel is empty and disabled.
        auto *panel = page->findChild<QWidget *>("frmPgn");
        QVERIFY(!panel->isEnabled());
        QVERIFY(name()->text().isEmpty());

        // The transmit message has the same identifier, so the name "Echo" shows that the
        // direction was taken from the branch.
        selectId(1, 0x200);
        QVERIFY(panel->isEnabled());
        QCOMPARE(label("lblCANIDNumber"), QStringLiteral("512 / 0x200"));
        QCOMPARE(name()->text(), QStringLiteral("Echo"));
        QCOMPARE(page->findChild<QComboBox *>("cbDirection")->currentIndex(), 1);
        QVERIFY(!page->findChild<QComboBox *>("cbDirection")->isEnabled());
        QCOMPARE(page->findChild<QTextEdit *>("txtCANIDDescription")->toPlainText(), QStringLiteral("Echo message"));
        // The timing table has the cycle time in row 0 and the inhibit time in row 1.
        QCOMPARE(timing()->item(0, 0)->text(), QStringLiteral("50"));

        // A branch item empties the panel again.
        select(tree()->topLevelItem(0));
        QVERIFY(!panel->isEnabled());
        QCOMPARE(rows()->rowCount(), 0);
    }

    void addCANIDs()
    {
        select(tree()->topLevelItem(0));
        ScriptedPrompt prompt;
        const QString dialog = QStringLiteral("AddCANIDDialog");
        const QString title = QStringLiteral("Add CANID");
        // The answers are used up in order, one dialog for each of the six calls below. The fifth
        // repeats 0x123 for transmit and so brings a warning after its dialog; the sixth has the
        // same number for receive, which is no duplicate.
        prompt.dialog(dialog, title, addDialog(0x123, false, QStringLiteral("B"), true))
            .dialog(dialog, title, addDialog(0x100, true, QStringLiteral("A"), true))
            .dialog(dialog, title, addDialog(0x900, false, QString(), true))
            .dialog(dialog, title, addDialog(0x555, false, QStringLiteral("C"), true, false))
            .dialog(dialog, title, addDialog(0x123, false, QStringLiteral("again"), true))
            .message(warning(QStringLiteral("This CAN-ID already exists in the project."),
                             QStringLiteral("The CAN-ID has not been added.")),
                     QMessageBox::Ok)
            .dialog(dialog, title, addDialog(0x123, false, QStringLiteral("B in"), false));
        // Settling after each addition lets the refresh run in between, so the order checked below
        // has survived it.
        for (int i = 0; i < 6; ++i) {
            page->addCANIDSlot();
            settle();
        }
        QCOMPARE(prompt.pending(), 0);

        QTreeWidgetItem *b = item(0, 0x123);
        QVERIFY(b);
        QCOMPARE(b->text(0), QStringLiteral("ID std 291 (0x123) - B"));
        QCOMPARE(b->foreground(0).color(), QColor(Qt::black));
        // Appended after the stored ones, in the order of adding.
        QTreeWidgetItem *transmit = tree()->topLevelItem(0);
        // Index 3, because the project already has three transmit CAN-IDs at 0 to 2.
        QCOMPARE(transmit->indexOfChild(b), 3);
        QCOMPARE(transmit->indexOfChild(item(0, 0x100 | EXT)), 4);
        QCOMPARE(item(0, 0x100 | EXT)->text(0), QStringLiteral("ID ext 256 (0x100) - A"));
        QCOMPARE(item(0, 0x100 | EXT)->foreground(0).color(), QColor(Qt::darkGreen));
        // 0x900 cannot be a standard identifier.
        QVERIFY(db->existsCANID(0, 0x900 | EXT, TX));
        QVERIFY(!db->existsCANID(0, 0x900, TX));
        QCOMPARE(db->getCANIDName(0, 0x900 | EXT, TX), QStringLiteral("unnamed CAN-ID"));
        // The cancelled dialog.
        QVERIFY(!db->existsCANID(0, 0x555, TX));
        QCOMPARE(db->getCANIDName(0, 0x123, TX), QStringLiteral("B"));
        QCOMPARE(db->getCANIDName(0, 0x123, RX), QStringLiteral("B in"));

        page->updateTree();
        // Looked up again instead of kept across the rebuild. The tree now follows the
        // identifiers, so 0 comes first and 0x123 second, no longer in the order of adding.
        transmit = tree()->topLevelItem(0);
        QCOMPARE(transmit->child(0)->data(0, Qt::UserRole).toUInt(), 0u);
        QCOMPARE(transmit->child(1)->data(0, Qt::UserRole).toUInt(), 0x123u);

        selectId(0, 0x100 | EXT);
        QCOMPARE(label("lblCANIDNumber"), QStringLiteral("256 / 0x100"));
        auto *ext = page->findChild<QCheckBox *>("cbExt");
        QVERIFY(ext->isChecked());
        QVERIFY(!ext->isEnabled());

        // Identifier 0 is edited like any other.
        selectId(0, 0);
        // Edits the inhibit time and adds a signal to a message that had none. A page that took 0
        // for "no CAN-ID" would lose both.
        timing()->item(1, 0)->setText(QStringLiteral("12"));
        page->addDataElementSlot();
        // Leaves the CAN-ID, which saves the edited time.
        select(tree()->topLevelItem(0));
        ObjectDataBase::CANID zero;
        QVERIFY(db->getCANIDData(0, 0, TX, zero));
        QCOMPARE(zero.inhibittime_ms, quint16(12));
        QCOMPARE(zero.mappingcount, quint16(1));
        QCOMPARE(db->getDataElements(0, 0, TX), (QList<quint32>{0}));
    }

    // A signed signal of a 12-bit DBC signal (INTEGER16 of bit size 12)
    // counts its 12 bits.
    void narrowSignedSignalCountsItsBits()
    {
        addMessage(*db, 0x400, TX, QStringLiteral("Signed"),
                   {element(0, QStringLiteral("Level"), CAN::INTEGER16, 2, 12),
                    element(1, QStringLiteral("Flags"), 102, 2, 4)});
        // The message was written straight to the database, so the tree has to be rebuilt before
        // it can be selected.
        page->updateTree();
        selectId(0, 0x400);
        // 12 bits and 4 bits make 16. Counted by the width of its type, the first signal alone
        // would have had 16.
        QCOMPARE(label("lblTotalLength"),
                 QStringLiteral("2 signals, 16 bits, 2 bytes, 2 application variables, 0 managed variables"));
    }

    // A type picked in a row's type cell stores the bit size the signal
    // keeps with it, as the J1939 page does: a fixed-width type takes its
    // own width, so an imported UNSIGNED12 of bit size 12 made INTEGER16 is
    // no 12-bit signed signal. The row's other signal keeps its bit size.
    void retypedSignalTakesItsTypesWidth_data()
    {
        // "storedBits" is the bit size expected in the database, where 0 leaves the width to the
        // type. The status line counts the second signal too, which keeps its 12 bits in all rows.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("picked");
        QTest::addColumn<int>("storedBits");
        QTest::addColumn<QString>("status");
        const QString status = QStringLiteral("2 signals, %1 bits, %2 bytes, 2 application variables, 0 managed "
                                              "variables");
        // The new INTEGER16 counts 16 bits, and 16 + 12 = 28 bits need 4 bytes, as a byte begun
        // counts in full.
        QTest::newRow("UNSIGNED12 of 12 bits made INTEGER16")
            << int(CAN::UNSIGNED12) << 12 << int(CAN::INTEGER16) << 0 << status.arg(28).arg(4);
        // 32 + 12 = 44 bits, which need 6 bytes.
        QTest::newRow("INTEGER16 of 12 bits made INTEGER32")
            << int(CAN::INTEGER16) << 12 << int(CAN::INTEGER32) << 0 << status.arg(44).arg(6);
        // Picking the type the signal already has is no change of type, so the 12 bits stay: 12 +
        // 12 = 24 bits are 3 bytes.
        QTest::newRow("INTEGER16 of 12 bits picked again")
            << int(CAN::INTEGER16) << 12 << int(CAN::INTEGER16) << 12 << status.arg(24).arg(3);
        // 8 + 12 = 20 bits, rounded up to 3 bytes.
        QTest::newRow("text of 12 bits made UNSIGNED8")
            << int(CAN::VIS_STRING_NULL) << 12 << int(CAN::UNSIGNED8) << 0 << status.arg(20).arg(3);
    }
    void retypedSignalTakesItsTypesWidth()
    {
        QFETCH(int, type);
        QFETCH(int, bits);
        QFETCH(int, picked);
        QFETCH(int, storedBits);
        QFETCH(QString, status);
        addMessage(*db, 0x400, TX, QStringLiteral("Imported"),
                   {element(0, QStringLiteral("Level"), quint16(type), 2, quint16(bits)),
                    element(1, QStringLiteral("Other"), CAN::INTEGER16, 2, 12)});
        page->updateTree();
        selectId(0, 0x400);
        // Picked with the mouse, since it is the user's pick that decides the stored bit size.
        pick(0, quint16(picked));
        // Makes the second signal a changed one as well, so its bit size is tested through a write
        // and not merely left alone.
        rows()->item(1, 0)->setText(QStringLiteral("Other renamed"));
        selectId(0, 0x200);

        ObjectDataBase::DataElement e = stored(0x400, TX, 0);
        QCOMPARE(e.datatype, quint16(picked));
        QCOMPARE(e.bitsize, quint16(storedBits));
        QCOMPARE(e.name, QStringLiteral("Level"));
        e = stored(0x400, TX, 1);
        QCOMPARE(e.name, QStringLiteral("Other renamed"));
        QCOMPARE(e.datatype, quint16(CAN::INTEGER16));
        QCOMPARE(e.bitsize, quint16(12));
        // Selecting the message again builds the status from the stored signals, not from the
        // cells edited before.
        selectId(0, 0x400);
        QCOMPARE(label("lblTotalLength"), status);
    }

    void signalRowsColoursAndStatus()
    {
        selectId(0, 0x200);
        QCOMPARE(rows()->rowCount(), 4);
        const QColor green(220, 254, 220), blue(220, 220, 254);
        const QList<QColor> expected{green, blue, blue, green};
        // Columns 0, 3 and 4 have items with a background; 1 and 2 hold widgets. Low and High, of
        // 4 bits each, fill one byte together and share the blue colour.
        for (int r = 0; r < 4; ++r)
            for (int c : {0, 3, 4})
                QCOMPARE(rows()->item(r, c)->background().color(), expected.at(r));
        // 8 + 4 + 4 + 16 = 32 bits.
        QCOMPARE(label("lblTotalLength"),
                 QStringLiteral("4 signals, 32 bits, 4 bytes, 4 application variables, 0 managed variables"));
        QCOMPARE(selector(1)->currentData().toInt(), 102);
        QCOMPARE(selector(0)->count(), 24);
        page->resize(1068, 734);
        saveScreenshot(page.get(), QStringLiteral("cansignalform-canids"));

        selectId(0, 0x300);
        QCOMPARE(selector(0)->currentData().toInt(), 4);
        // 120 has no entry: shown as entry 0, counted with its stored size.
        QCOMPARE(selector(1)->currentIndex(), 0);
        // 32 + 12 + 8 = 52 bits, which need 7 bytes. The 12 come from the stored bit size of the
        // signal that has no entry in the selector.
        QCOMPARE(label("lblTotalLength"),
                 QStringLiteral("3 signals, 52 bits, 7 bytes, 2 application variables, 1 managed variables"));

        // A managed signal: only the variable name is locked and white.
        QVERIFY(managed(2)->isChecked());
        QVERIFY(!(rows()->item(2, 3)->flags() & Qt::ItemIsEditable));
        QCOMPARE(rows()->item(2, 3)->foreground().color(), QColor(255, 255, 255));
        // Column 4 is the default value, which can be edited for a managed signal too.
        QVERIFY(rows()->item(2, 4)->flags() & Qt::ItemIsEditable);
        // The click takes effect at once: the name cell is unlocked and the counts change, though
        // nothing has been saved yet.
        managed(2)->click();
        QVERIFY(rows()->item(2, 3)->flags() & Qt::ItemIsEditable);
        QCOMPARE(rows()->item(2, 3)->foreground().color(), QColor(Qt::black));
        QCOMPARE(label("lblTotalLength"),
                 QStringLiteral("3 signals, 52 bits, 7 bytes, 3 application variables, 0 managed variables"));
        // The opposite way: an application variable made managed has its name locked.
        managed(0)->click();
        QVERIFY(!(rows()->item(0, 3)->flags() & Qt::ItemIsEditable));
        QVERIFY(rows()->item(0, 4)->flags() & Qt::ItemIsEditable);
        QCOMPARE(label("lblTotalLength"),
                 QStringLiteral("3 signals, 52 bits, 7 bytes, 2 application variables, 1 managed variables"));

        // The wheel leaves a selector as it is.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // A turn of -120 is one notch, which would move an ordinary QComboBox to its next entry.
        // Scrolling through the table would then change data types unnoticed.
        QApplication::sendEvent(selector(0), &wheel);
        QCOMPARE(selector(0)->currentData().toInt(), 4);
    }

    // Panel and rows edited through their cells come back from the
    // database; a visit writes nothing.
    void saveRoundTrip()
    {
        // Leaving a CAN-ID saves it, so the visits below would show up as notices if unedited
        // values were written.
        QSignalSpy notices(db.get(), &ObjectDataBase::updateNotify);
        selectId(0, 0x200);
        selectId(0, 0x300);
        selectId(1, 0x200);
        select(tree()->topLevelItem(1));
        QCOMPARE(notices.count(), 0);

        selectId(0, 0x300);
        name()->setText(QStringLiteral("Odd renamed"));
        // The tree follows the name while it is edited, but the database keeps the old one until
        // the CAN-ID is left.
        QCOMPARE(item(0, 0x300)->text(0), QStringLiteral("ID std 768 (0x300) - Odd renamed"));
        QCOMPARE(db->getCANIDName(0, 0x300, TX), QStringLiteral("Odd"));
        timing()->item(0, 0)->setText(QStringLiteral("100"));
        // Too large for 16 bits. It is stored as the limit 65535; cut to 16 bits it would have
        // become 4464.
        timing()->item(1, 0)->setText(QStringLiteral("70000"));
        page->findChild<QTextEdit *>("txtCANIDDescription")->setPlainText(QStringLiteral("New text"));
        rows()->item(0, 0)->setText(QStringLiteral("Signed renamed"));
        rows()->item(0, 4)->setText(QStringLiteral("-5"));
        rows()->item(2, 4)->setText(QStringLiteral("42"));
        // Row 0 becomes managed and row 2 an application variable, so both directions of the
        // switch are saved in one go.
        managed(0)->click();
        managed(2)->click();
        rows()->item(2, 3)->setText(QStringLiteral("v_now_app"));
        selector(2)->setCurrentIndex(selector(2)->findData(6));
        // Leaves the CAN-ID, and with that all the edits above are saved.
        selectId(0, 0x200);

        ObjectDataBase::CANID c;
        QVERIFY(db->getCANIDData(0, 0x300, TX, c));
        QCOMPARE(c.name, QStringLiteral("Odd renamed"));
        QCOMPARE(c.cycletime_ms, quint16(100));
        QCOMPARE(c.inhibittime_ms, quint16(65535));
        QCOMPARE(c.desc, QStringLiteral("New text"));
        QCOMPARE(c.mappingcount, quint16(3));
        QCOMPARE(db->getDataElements(0, 0x300, TX), (QList<quint32>{0, 1, 2}));
        ObjectDataBase::DataElement e = stored(0x300, TX, 0);
        QCOMPARE(e.name, QStringLiteral("Signed renamed"));
        QCOMPARE(e.datatype, quint16(4));
        QCOMPARE(e.implementation, quint8(0));
        QCOMPARE(e.defaultvalue, QStringLiteral("-5"));
        // The table does not show descriptions, so saving an edited row has to carry over the
        // stored one.
        QCOMPARE(e.desc, QStringLiteral("About Signed"));
        e = stored(0x300, TX, 1);
        // The selector shows entry 0 for this signal. Saving the message must not take that for
        // the user's choice and replace type 120.
        QCOMPARE(e.datatype, quint16(120));
        QCOMPARE(e.bitsize, quint16(12));
        e = stored(0x300, TX, 2);
        QCOMPARE(e.implementation, quint8(2));
        QCOMPARE(e.varname, QStringLiteral("v_now_app"));
        QCOMPARE(e.defaultvalue, QStringLiteral("42"));
        QCOMPARE(e.datatype, quint16(6));
        QCOMPARE(e.pos, quint8(2));

        // Picking an entry in the row of the kept type stores the pick.
        selectId(0, 0x300);
        selector(1)->setCurrentIndex(selector(1)->findData(7));
        // setCurrentIndex() does not emit activated(), so the signal is raised by hand. It is what
        // tells a pick from an entry merely displayed for a type that has none.
        QMetaObject::invokeMethod(selector(1), "activated", Q_ARG(int, selector(1)->currentIndex()));
        selectId(0, 0x200);
        QCOMPARE(stored(0x300, TX, 1).datatype, quint16(7));
    }

    // Signals at their start bits without variable names, numbered with a
    // gap, under a message whose mapping count is not its number of signals
    // (as an import may leave them): looking writes nothing; an edited cell
    // writes its signal alone, under its number and at its position; a
    // removed row numbers the rest 0, 1 ... in table order.
    void storedRecordsStayAsStored()
    {
        // Built by hand, since addMessage() would set a matching mapping count and number the
        // signals without a gap.
        ObjectDataBase::CANID c;
        c.id = 0x400;
        c.name = QStringLiteral("Bits");
        c.desc = QStringLiteral("<i>rich</i>");
        c.direction = TX;
        c.mappingcount = 9;
        QVERIFY(db->addCANID(0, 0x400, c));
        ObjectDataBase::DataElement low = element(0, QStringLiteral("Low"), 5);
        ObjectDataBase::DataElement high = element(16, QStringLiteral("High"), 6);
        // Null and not just empty, so that the check below can tell whether a save has replaced
        // it.
        low.varname = QString();
        high.varname = QString();
        QVERIFY(db->addDataElement(0, 0x400, TX, 0, low));
        // Number 3 and position 16, so neither agrees with the table row, which is 1.
        QVERIFY(db->addDataElement(0, 0x400, TX, 3, high));
        page->updateTree();

        QSignalSpy notices(db.get(), &ObjectDataBase::updateNotify);
        selectId(0, 0x400);
        QCOMPARE(rows()->rowCount(), 2);
        selectId(0, 0x200);
        selectId(0, 0x400);
        // Saves with the message still selected, in addition to the saves made on leaving it.
        page->saveData();
        QCOMPARE(notices.count(), 0);

        // An edit, and a signal added elsewhere meanwhile, which stays.
        rows()->item(1, 0)->setText(QStringLiteral("High renamed"));
        // Added after the rows were loaded, so the page does not know of it. A save that rewrote
        // the whole list would delete it.
        QVERIFY(db->addDataElement(0, 0x400, TX, 5, element(32, QStringLiteral("Other"), 5)));
        selectId(0, 0x200);
        QCOMPARE(db->getDataElements(0, 0x400, TX), (QList<quint32>{0, 3, 5}));
        // Taken out again so that the removal below deals with two signals.
        QVERIFY(db->delDataElement(0, 0x400, TX, 5));
        ObjectDataBase::DataElement e = stored(0x400, TX, 3);
        QCOMPARE(e.name, QStringLiteral("High renamed"));
        // The position stays at 16 instead of becoming the row number 1.
        QCOMPARE(e.pos, quint8(16));
        QVERIFY(e.varname.isNull());
        QCOMPARE(stored(0x400, TX, 0).name, QStringLiteral("Low"));
        QVERIFY(db->getCANIDData(0, 0x400, TX, c));
        QCOMPARE(c.mappingcount, quint16(9));
        // The tags are still there: the unedited description was not written back from the plain
        // text of the editor.
        QCOMPARE(c.desc, QStringLiteral("<i>rich</i>"));

        selectId(0, 0x400);
        // The menu command works on the current row, here the signal Low.
        rows()->setCurrentCell(0, 0);
        signalMenu(choose(QStringLiteral("Remove Signal")));
        QCOMPARE(db->getDataElements(0, 0x400, TX), (QList<quint32>{0}));
        e = stored(0x400, TX, 0);
        QCOMPARE(e.name, QStringLiteral("High renamed"));
        // After the removal High is row 0, and its number and position are both set from that: 3
        // becomes 0 and 16 becomes 0.
        QCOMPARE(e.pos, quint8(0));
        QVERIFY(db->getCANIDData(0, 0x400, TX, c));
        QCOMPARE(c.mappingcount, quint16(1));
    }

    void addAndRemoveSignals()
    {
        selectId(0, 0x300);
        // Removing row 1 of three: the former row 2 becomes number 1 with
        // its own description and bit size.
        rows()->setCurrentCell(1, 0);
        signalMenu(choose(QStringLiteral("Remove Signal")));
        QCOMPARE(db->getDataElements(0, 0x300, TX), (QList<quint32>{0, 1}));
        ObjectDataBase::DataElement e = stored(0x300, TX, 1);
        QCOMPARE(e.name, QStringLiteral("Managed"));
        QCOMPARE(e.desc, QStringLiteral("About Managed"));
        // The removed signal had 12 bits. A 0 shows that the record moved as a whole and did not
        // take over fields from its predecessor at number 1.
        QCOMPARE(e.bitsize, quint16(0));
        QCOMPARE(e.pos, quint8(1));
        QCOMPARE(e.implementation, quint8(0));
        // 32 + 8 = 40 bits are left.
        QCOMPARE(label("lblTotalLength"),
                 QStringLiteral("2 signals, 40 bits, 5 bytes, 1 application variables, 1 managed variables"));

        // Adding below row 0 moves the others down with their fields.
        rows()->setCurrentCell(0, 0);
        signalMenu(choose(QStringLiteral("Add Signal")));
        QCOMPARE(rows()->rowCount(), 3);
        // The new signal is stored at once, before the CAN-ID is left: type 5, an application
        // variable, with an empty name and description.
        e = stored(0x300, TX, 1);
        QCOMPARE(e.datatype, quint16(5));
        QCOMPARE(e.implementation, quint8(2));
        QVERIFY(e.name.isEmpty());
        QVERIFY(e.desc.isEmpty());
        e = stored(0x300, TX, 2);
        QCOMPARE(e.name, QStringLiteral("Managed"));
        QCOMPARE(e.desc, QStringLiteral("About Managed"));
        // The new signal adds 8 bits to the 40.
        QCOMPARE(label("lblTotalLength"),
                 QStringLiteral("3 signals, 48 bits, 6 bytes, 2 application variables, 1 managed variables"));

        // Without a current row the next signal goes to row 0.
        rows()->setCurrentCell(-1, -1);
        signalMenu(choose(QStringLiteral("Add Signal")));
        QCOMPARE(stored(0x300, TX, 0).datatype, quint16(5));
        QCOMPARE(stored(0x300, TX, 1).name, QStringLiteral("Signed"));

        // At most 64 signals.
        selectId(0, 0);
        // One attempt more than the limit; the last is expected to change neither the table nor
        // the database. 64 signals of 8 bits give the 512 bits and 64 bytes of the status.
        for (int i = 0; i < 65; ++i)
            page->addDataElementSlot();
        QCOMPARE(rows()->rowCount(), 64);
        QCOMPARE(db->getDataElements(0, 0, TX).size(), 64);
        QCOMPARE(label("lblTotalLength"),
                 QStringLiteral("64 signals, 512 bits, 64 bytes, 64 application variables, 0 managed variables"));
    }

    void menus_data()
    {
        // A child of -1 stands for the branch item itself, which offers adding only. Brackets mark
        // disabled entries, as entries() writes them.
        QTest::addColumn<int>("branch");
        QTest::addColumn<int>("child");
        QTest::addColumn<QStringList>("expected");
        const QStringList idMenu{"Add CAN-ID", "-", "[Copy CAN-ID]", "[Cut CAN-ID]", "[Paste CAN-ID]", "-",
                                 "Remove CAN-ID"};
        QTest::newRow("transmit branch") << 0 << -1 << QStringList{"Add CAN-ID"};
        QTest::newRow("receive branch") << 1 << -1 << QStringList{"Add CAN-ID"};
        QTest::newRow("transmit CAN-ID") << 0 << 0 << idMenu;
        QTest::newRow("receive CAN-ID") << 1 << 1 << idMenu;
    }
    void menus()
    {
        QFETCH(int, branch);
        QFETCH(int, child);
        QFETCH(QStringList, expected);
        QTreeWidgetItem *top = tree()->topLevelItem(branch);
        select(child < 0 ? top : top->child(child));
        QStringList shown;
        // The function notes the entries and chooses none, as if the user had closed the menu.
        treeMenu([&shown](QMenu *menu) {
            shown = entries(menu);
            return static_cast<QAction *>(nullptr);
        });
        QCOMPARE(shown, expected);
    }

    void menusWithoutItemsAndCommands()
    {
        // No current item: no menu (an unscripted one would fail).
        {
            ScriptedPrompt prompt;
            tree()->setCurrentItem(nullptr);
            QMetaObject::invokeMethod(page.get(), "on_treeWidget_customContextMenuRequested", Q_ARG(QPoint, QPoint()));
        }
        // A message without signals has no current row, so the signal menu offers no removal.
        selectId(0, 0);
        QStringList shown;
        signalMenu([&shown](QMenu *menu) {
            shown = entries(menu);
            return static_cast<QAction *>(nullptr);
        });
        QCOMPARE(shown, QStringList{"Add Signal"});

        // The Edit menu's requests keep the base's answer.
        {
            ScriptedPrompt prompt;
            prompt.message(warning(QStringLiteral("Not supported."),
                                   QStringLiteral("This action is not supported in this form.")),
                           QMessageBox::Ok);
            // Called through the base type, as the Edit menu's sender knows the form.
            static_cast<BaseMainForm *>(page.get())->menuActionRequest(BaseMainForm::Copy);
            QCOMPARE(prompt.pending(), 0);
        }

        selectId(0, 0x200);
        treeMenu(choose(QStringLiteral("Remove CAN-ID")));
        // Removing a CAN-ID takes its signals along, but only those of its direction: the received
        // 0x200 keeps its signal.
        QVERIFY(!db->existsCANID(0, 0x200, TX));
        QVERIFY(db->getDataElements(0, 0x200, TX).isEmpty());
        QCOMPARE(db->getDataElements(0, 0x200, RX), (QList<quint32>{0}));
        // A constant of its own marks "none", because 0 is a valid identifier.
        QCOMPARE(page->currentCANID(), CANSignalForm::NoCANID);
        QVERIFY(!page->findChild<QWidget *>("frmPgn")->isEnabled());
        QVERIFY(name()->text().isEmpty());
        QCOMPARE(rows()->rowCount(), 0);
        QVERIFY(!item(0, 0x200));
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The include after it brings in the
// meta-object code of the class, which is defined in this source file and not in a header.
QTEST_MAIN(TestCANSignalForm)
#include "tst_cansignalform.moc"
