// The J1939 signal editor page inside the main window: edits made on the
// page reach the project when the line changes, and count as unsaved
// changes for New.

#include "appfixture.h"
#include "j1939signalform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>

namespace {

constexpr quint8 TX = 0x55;
constexpr quint8 RX = 0x77;

// The question for edits that the comparison lists: a group or message
// edit counts 1, a signal edit 2 (the signal and its group or message).
Prompt::Message unsavedQuestion(int listed = 1)
{
    return ScriptedPrompt::box(QMessageBox::Question,
                               QStringLiteral("The current project contains %1 unsaved modifications.").arg(listed),
                               QStringLiteral("Do you want to save your changes?"),
                               QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                               QMessageBox::Save, {QStringLiteral("Show Details")});
}

// QVERIFY in a helper returns from the helper alone, so the calling test has to look at
// QTest::currentTestFailed() before it goes on with a half-built project.
void fillJ1939Line(ObjectDataBase *db)
{
    QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db->setGeneralSettingsValue(QStringLiteral("line1type"), QStringLiteral("2")));
    ObjectDataBase::PGN p;
    p.name = QStringLiteral("EEC1");
    p.direction = TX;
    p.cycletime_ms = 100;
    // This value and edp_dp_key differ from zero so that a save from the page which dropped them
    // would show up in the later comparison.
    p.srvt_ms = 40;
    p.edp_dp_key = 2;
    QVERIFY(db->addPGN(1, 61444, p));
    for (quint32 n : {899u, 512u}) {
        ObjectDataBase::SPN s;
        s.datatype = 102;
        s.name = QStringLiteral("S%1").arg(n);
        // Position follows the list and not the number: 899 gets 0 and 512 gets 1, so row 1 of the
        // page's table is SPN 512.
        s.pos = n == 899 ? 0 : 1;
        QVERIFY(db->addSPN(1, 61444, TX, n, s));
    }
}

// The variable name and description are derived from the name, so "Fraction" gives "v_Fraction"
// and "About Fraction". A test can then tell whether a save kept the texts it did not edit.
ObjectDataBase::SPN spnOf(quint8 pos, const QString &name, quint16 type, quint16 bits = 0)
{
    ObjectDataBase::SPN s;
    s.pos = pos;
    s.name = name;
    s.datatype = type;
    s.bitsize = bits;
    s.varname = QStringLiteral("v_") + name;
    s.desc = QStringLiteral("About ") + name;
    return s;
}

void addGroup(ObjectDataBase *db, quint32 number, quint8 direction, const QString &name,
              const QList<QPair<quint32, ObjectDataBase::SPN>> &spns, bool safe = false)
{
    ObjectDataBase::PGN p;
    p.name = name;
    p.direction = direction;
    p.cycletime_ms = 100;
    p.priority = 6;
    p.edp_dp_key = 3;
    p.issafe = safe;
    // A safe group gets 40 and others 0, which lets wholeFlow() check that the value survives an
    // edit of the safe group.
    p.srvt_ms = safe ? 40 : 0;
    // Kept equal to the number of signals added below, for example 4 for group 61444 and 0 for the
    // groups with an empty list.
    p.mappingcount = quint16(spns.size());
    QVERIFY(db->addPGN(1, number, p));
    for (const auto &s : spns)
        QVERIFY(db->addSPN(1, number, direction, s.first, s.second));
}

// Line 1 with the groups of the page's whole flow.
void fillFlowLine(ObjectDataBase *db)
{
    QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db->setGeneralSettingsValue(QStringLiteral("line1type"), QStringLiteral("2")));
    QVERIFY(db->setGeneralSettingsValue(QStringLiteral("canfd_supported"), QStringLiteral("1")));
    // The list order gives rows 0 to 3 as 899, 4154, 512 and 513. Tests address cells by these row
    // numbers, so inserting or reordering entries here changes which signal they edit.
    addGroup(db, 61444, TX, QStringLiteral("EEC1"),
             {{899, spnOf(0, QStringLiteral("Mode"), 102)},
              {4154, spnOf(1, QStringLiteral("Fraction"), 102)},
              {512, spnOf(2, QStringLiteral("Demand"), 5)},
              {513, spnOf(3, QStringLiteral("Actual"), 101)}});
    // Zero is used as a real group number, so a lookup that took 0 to mean "no group" would fail
    // the rename at the end of wholeFlow().
    addGroup(db, 0, TX, QStringLiteral("Zero"), {});
    addGroup(db, 256, TX, QStringLiteral("Old"), {});
    // 0x1F004 shares its low 16 bits with 61444, which is 0xF004. Cutting the number to 16 bits
    // would mix up the two groups.
    addGroup(db, 0x1F004, TX, QStringLiteral("Paged"), {});
    // The same number is stored for both directions, so number and direction together identify a
    // group. rowsStayWithTheirDirection() depends on this pair.
    addGroup(db, 0xEF05, TX, QStringLiteral("Prop TX"), {});
    addGroup(db, 0xEF05, RX, QStringLiteral("Prop RX"), {});
    addGroup(db, 0xFF10, RX, QStringLiteral("Safe in"), {{3, spnOf(0, QStringLiteral("C"), 5)}}, true);
    addGroup(db, 0xFF20, TX, QStringLiteral("Nine"),
             {{10, spnOf(0, QStringLiteral("Long"), 7)}, {11, spnOf(1, QStringLiteral("Longer"), 7)},
              {12, spnOf(2, QStringLiteral("Byte"), 5)}});
    // Group 0xFF30 holds types 119 and 9, the second with 40 bits. wholeFlow() renames the first
    // signal and expects both types and the bit size to come back unchanged.
    addGroup(db, 0xFF30, TX, QStringLiteral("Odd"),
             {{20, spnOf(0, QStringLiteral("Wide"), 119)}, {21, spnOf(1, QStringLiteral("Octets"), 9, 40)}});
}

// Searches the direct children of one branch for the group number held in the item's user data.
// Branch 0 goes with TX and branch 1 with RX, so the caller picks the direction through the
// branch. The result is null when the branch or the number is not there.
QTreeWidgetItem *pgnItem(QTreeWidget *tree, int branch, quint32 pgn)
{
    QTreeWidgetItem *b = tree->topLevelItem(branch);
    for (int i = 0; b && i < b->childCount(); ++i)
        if (b->child(i)->data(0, Qt::UserRole).toUInt() == pgn)
            return b->child(i);
    return nullptr;
}

// Imitates a user's click on a tree item. Making an item current does not emit itemClicked, so the
// page's slot is invoked by name afterwards. With another group on show, this is also the step
// that saves it.
void click(J1939SignalForm *page, QTreeWidgetItem *item)
{
    auto *tree = page->findChild<QTreeWidget *>("treeWidget");
    tree->setCurrentItem(item);
    QMetaObject::invokeMethod(page, "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, item), Q_ARG(int, 0));
}

QList<quint32> spnsOf(ObjectDataBase *db, quint32 pgn, quint8 direction)
{
    return db->getSPNs(1, pgn, direction);
}

// Picks the entry of that text in the next menu; an empty text cancels it.
void chooseInMenu(ScriptedPrompt &prompt, const QString &text)
{
    // The text is captured by value because the callback runs later, when the menu opens and this
    // function has already returned. It triggers the matching entry itself and also returns it; a
    // null result stands for a cancelled menu.
    prompt.menu([text](QMenu *menu) -> QAction * {
        for (QAction *action : menu->actions())
            if (!text.isEmpty() && action->text() == text) {
                action->trigger();
                return action;
            }
        return nullptr;
    });
}

// A session showing the J1939 page on line 1 of the flow project, saved so
// that it starts unmodified.
struct FlowPage
{
    // Members are destroyed in reverse order, so the scripted prompt declared first outlives the
    // desktop and can still answer while the session closes.
    ScriptedPrompt prompt;
    Desktop desktop;
    QTemporaryDir folder;
    // These three pointers are borrowed from the window's widgets and are set by start(), so a
    // test may use them once start() has returned true.
    J1939SignalForm *page = nullptr;
    QTreeWidget *tree = nullptr;
    QTableWidget *spns = nullptr;

    // Returns false when the project could not be built.
    bool start(const std::function<void(ObjectDataBase *)> &extra = {})
    {
        desktop.session.start();
        Desktop::settle();
        fillFlowLine(desktop.db());
        if (QTest::currentTestFailed())
            return false;
        // Extra data goes in before the save below, so it belongs to the unmodified starting state
        // and does not count as an edit.
        if (extra)
            extra(desktop.db());
        desktop.window()->updateLinesComboBox();
        Desktop::settle();
        // The file answer is queued ahead of the trigger, because the dialog opens while the
        // action is running.
        prompt.file(QStringLiteral("Save Project"), folder.filePath(QStringLiteral("F.qvxp")));
        desktop.action("actionSave_Project_as")->trigger();
        Desktop::settle();
        desktop.choose(1);
        Desktop::settle();
        page = desktop.window()->findChild<J1939SignalForm *>();
        if (!page)
            return false;
        desktop.toolBox()->setCurrentWidget(page);
        Desktop::settle();
        tree = page->findChild<QTreeWidget *>("treeWidget");
        spns = page->findChild<QTableWidget *>("tableSPN");
        tree->expandAll();
        return true;
    }
};

} // namespace

// The private slots are run by Qt Test, and a slot ending in _data supplies the rows for the test
// of the same name. Every data row builds a new desktop and project, so no edits carry over from
// one run to the next.
class TestJ1939Page : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useEdition(QStringLiteral("J1939 Corvane")); }

    void pageEditsAreSavedAndAsked_data()
    {
        QTest::addColumn<bool>("spnEdit");
        QTest::newRow("cycle time") << false;
        QTest::newRow("SPN bit size") << true;
    }
    void pageEditsAreSavedAndAsked()
    {
        QFETCH(bool, spnEdit);
        ScriptedPrompt prompt;
        Desktop desktop;
        desktop.session.start();
        Desktop::settle();
        fillJ1939Line(desktop.db());
        if (QTest::currentTestFailed())
            return;
        desktop.window()->updateLinesComboBox();
        QTemporaryDir folder;
        prompt.file(QStringLiteral("Save Project"), folder.filePath(QStringLiteral("J.qvxp")));
        desktop.action("actionSave_Project_as")->trigger();
        Desktop::settle();
        desktop.choose(1);
        Desktop::settle();
        // The later question about unsaved changes proves something only if the project is
        // unmodified here.
        QVERIFY(!desktop.modified());

        auto *page = desktop.window()->findChild<J1939SignalForm *>();
        QVERIFY(page);
        QVERIFY(desktop.pages().contains(QStringLiteral("J1939 Signal Definition")));
        auto *tree = page->findChild<QTreeWidget *>("treeWidget");
        QTreeWidgetItem *item = tree->topLevelItem(0)->child(0);
        QVERIFY(item);
        tree->setCurrentItem(item);
        QMetaObject::invokeMethod(page, "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, item),
                                  Q_ARG(int, 0));
        auto *spns = page->findChild<QTableWidget *>("tableSPN");
        QCOMPARE(spns->rowCount(), 2);
        // Writes a picture of the page when the environment variable names a folder. It is taken
        // in the cycle time run and before the edit, so it shows the stored values.
        if (qEnvironmentVariableIsSet("ZVX_SHOT_DIR") && !spnEdit) {
            page->resize(1068, 734);
            page->grab().save(qEnvironmentVariable("ZVX_SHOT_DIR") + QStringLiteral("/j1939page.png"));
        }
        if (spnEdit) {
            // Row 1 is SPN 512, with the type selector in column 1 and the bit size in column 4.
            // The type is looked up by its number in the entry's data, which does not depend on
            // the displayed text.
            auto *selector = qobject_cast<QComboBox *>(spns->cellWidget(1, 1));
            selector->setCurrentIndex(selector->findData(121));
            spns->item(1, 4)->setText(QStringLiteral("12"));
        } else {
            // Row 0 of the timing table is the cycle time, so 100 becomes 250.
            page->findChild<QTableWidget *>("tableWidget")->item(0, 0)->setText(QStringLiteral("250"));
        }
        // Leaving the PGN saves it.
        QTreeWidgetItem *branch = tree->topLevelItem(0);
        tree->setCurrentItem(branch);
        QMetaObject::invokeMethod(page, "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, branch),
                                  Q_ARG(int, 0));
        Desktop::settle();
        ObjectDataBase::PGN p;
        QVERIFY(desktop.db()->getPGNData(1, 61444, TX, p));
        // Neither this value nor edp_dp_key was edited. A save that built the record from edited
        // fields alone would lose them.
        QCOMPARE(p.srvt_ms, quint16(40));
        QCOMPARE(p.edp_dp_key, quint8(2));
        if (spnEdit) {
            ObjectDataBase::SPN s;
            QVERIFY(desktop.db()->getSPNData(1, 61444, TX, 512, s));
            QCOMPARE(s.bitsize, quint16(12));
        } else {
            QCOMPARE(p.cycletime_ms, quint16(250));
        }
        // Cancel keeps the project open, and the steps below go on working with the same data.
        prompt.message(unsavedQuestion(spnEdit ? 2 : 1), QMessageBox::Cancel);
        desktop.action("actionNew_Project")->trigger();
        Desktop::settle();
        QCOMPARE(prompt.pending(), 0);

        // A line change saves the shown PGN first.
        item = tree->topLevelItem(0)->child(0);
        tree->setCurrentItem(item);
        QMetaObject::invokeMethod(page, "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, item),
                                  Q_ARG(int, 0));
        // The group stays selected after this edit, so the line change is the one thing left that
        // can save it.
        page->findChild<QLineEdit *>("edtPgnName")->setText(QStringLiteral("Renamed"));
        desktop.choose(0);
        Desktop::settle();
        QCOMPARE(desktop.db()->getPGNName(1, 61444, TX), QStringLiteral("Renamed"));
    }

    // The page's whole road in the window: visits write nothing, the
    // panel's and the rows' edits come back from the database with the
    // fields no widget shows, a saved project asks again after a second
    // edit, and a line change saves first.
    void wholeFlow()
    {
        ScriptedPrompt prompt;
        Desktop desktop;
        desktop.session.start();
        Desktop::settle();
        fillFlowLine(desktop.db());
        if (QTest::currentTestFailed())
            return;
        desktop.window()->updateLinesComboBox();
        // The settings written above reach the shown "Common Settings"
        // before Save As saves that page.
        Desktop::settle();
        QTemporaryDir folder;
        prompt.file(QStringLiteral("Save Project"), folder.filePath(QStringLiteral("F.qvxp")));
        desktop.action("actionSave_Project_as")->trigger();
        Desktop::settle();
        desktop.choose(1);
        Desktop::settle();
        auto *page = desktop.window()->findChild<J1939SignalForm *>();
        QVERIFY(page);
        desktop.toolBox()->setCurrentWidget(page);
        Desktop::settle();
        auto *tree = page->findChild<QTreeWidget *>("treeWidget");
        auto *spns = page->findChild<QTableWidget *>("tableSPN");
        auto *timing = page->findChild<QTableWidget *>("tableWidget");
        tree->expandAll();

        // The spy starts after the project is filled and shown, so it counts just the
        // notifications caused by the visits below. They cover both directions, the 0x1F004 group
        // and a branch item.
        QSignalSpy notices(desktop.db(), &ObjectDataBase::updateNotify);
        click(page, pgnItem(tree, 0, 61444));
        click(page, pgnItem(tree, 1, 0xFF10));
        click(page, pgnItem(tree, 0, 0x1F004));
        click(page, tree->topLevelItem(0));
        QCOMPARE(notices.count(), 0);

        click(page, pgnItem(tree, 0, 61444));
        QCOMPARE(page->findChild<QTabWidget *>("tabWidget")->count(), 3);
        page->findChild<QLineEdit *>("edtPgnName")->setText(QStringLiteral("EEC1 edited"));
        page->findChild<QTextEdit *>("txtPGNDescription")->setPlainText(QStringLiteral("Engine"));
        // Rows of this table are cycle time, inhibit time and priority, so rows 0 and 2 are later
        // read back as 20 and 3.
        timing->item(0, 0)->setText(QStringLiteral("20"));
        timing->item(2, 0)->setText(QStringLiteral("3"));
        page->findChild<QComboBox *>("cbFDTrailerFormat")->setCurrentIndex(2);
        page->findChild<QComboBox *>("cbFDADT")->setCurrentIndex(1);
        page->findChild<QSpinBox *>("spAssuranceDS")->setValue(8);
        spns->item(1, 5)->setText(QStringLiteral("Fraction renamed"));
        // Row 3 is SPN 513, stored with type 101 and changed here to 5.
        auto *selector = qobject_cast<QComboBox *>(spns->cellWidget(3, 1));
        selector->setCurrentIndex(selector->findData(5));
        // The checkbox sits inside a container widget in the cell, so it has to be found as a
        // child. Row 2 is SPN 512, whose implementation is expected to be 0 after this click.
        spns->cellWidget(2, 2)->findChild<QCheckBox *>()->click();
        // Row 0 down by its menu, then back up with Ctrl+Up.
        spns->setCurrentCell(0, 0);
        spns->selectRow(0);
        prompt.menu([](QMenu *menu) -> QAction * {
            for (QAction *action : menu->actions())
                if (action->text() == QStringLiteral("Move down")) {
                    action->trigger();
                    return action;
                }
            return nullptr;
        });
        QMetaObject::invokeMethod(page, "on_tableSPN_customContextMenuRequested", Q_ARG(QPoint, QPoint()));
        // Read while the group is still on show: the move reaches the database by itself and does
        // not wait for the group to be left. 899 and 4154 have changed places.
        QCOMPARE(desktop.db()->getSPNs(1, 61444, TX), (QList<quint32>{4154, 899, 512, 513}));
        desktop.window()->activateWindow();
        // The key press below goes to a focused table, and a widget can hold keyboard focus only
        // in an active window.
        QVERIFY(QTest::qWaitForWindowActive(desktop.window()));
        spns->setFocus();
        // Row 3 holds SPN 513, so Ctrl+Up swaps it with 512 and the order 4154, 899, 512, 513
        // becomes 4154, 899, 513, 512.
        spns->selectRow(3);
        QTest::keyClick(spns, Qt::Key_Up, Qt::ControlModifier);
        // Leaving 61444 writes the panel and row edits, so the database checks have to come after
        // this click.
        click(page, pgnItem(tree, 0, 256));

        ObjectDataBase::PGN p;
        QVERIFY(desktop.db()->getPGNData(1, 61444, TX, p));
        QCOMPARE(p.name, QStringLiteral("EEC1 edited"));
        QCOMPARE(p.desc, QStringLiteral("Engine"));
        QCOMPARE(p.cycletime_ms, quint16(20));
        QCOMPARE(p.priority, quint8(3));
        QCOMPARE(p.FD_TrailerFormat, quint8(2));
        QCOMPARE(p.FD_AssuranceType, quint8(1));
        QCOMPARE(p.FD_AssuranceDataSize, quint8(8));
        QCOMPARE(p.edp_dp_key, quint8(3));
        const QList<quint32> order{4154, 899, 513, 512};
        QCOMPARE(desktop.db()->getSPNs(1, 61444, TX), order);
        // Positions must be renumbered without gaps after the moves: 4154 gets 0, 899 gets 1, 513
        // gets 2 and 512 gets 3.
        for (int i = 0; i < order.size(); ++i) {
            ObjectDataBase::SPN s;
            QVERIFY(desktop.db()->getSPNData(1, 61444, TX, order.at(i), s));
            QCOMPARE(s.pos, quint8(i));
        }
        ObjectDataBase::SPN s;
        QVERIFY(desktop.db()->getSPNData(1, 61444, TX, 4154, s));
        QCOMPARE(s.name, QStringLiteral("Fraction renamed"));
        QCOMPARE(s.desc, QStringLiteral("About Fraction"));
        QVERIFY(desktop.db()->getSPNData(1, 61444, TX, 513, s));
        QCOMPARE(s.datatype, quint16(5));
        QVERIFY(desktop.db()->getSPNData(1, 61444, TX, 512, s));
        QCOMPARE(s.implementation, quint8(0));

        // The kept and the shown-as types, the safe group's hidden fields.
        click(page, pgnItem(tree, 0, 0xFF30));
        // Just the name in row 0 is edited, yet the save covers the whole group. Type 119 here and
        // type 9 with 40 bits in row 1 must both survive it.
        spns->item(0, 5)->setText(QStringLiteral("Wide renamed"));
        click(page, pgnItem(tree, 1, 0xFF10));
        timing->item(1, 0)->setText(QStringLiteral("15"));
        click(page, tree->topLevelItem(1));
        QVERIFY(desktop.db()->getSPNData(1, 0xFF30, TX, 20, s));
        QCOMPARE(s.datatype, quint16(119));
        QCOMPARE(s.name, QStringLiteral("Wide renamed"));
        QVERIFY(desktop.db()->getSPNData(1, 0xFF30, TX, 21, s));
        QCOMPARE(s.datatype, quint16(9));
        QCOMPARE(s.bitsize, quint16(40));
        QVERIFY(desktop.db()->getPGNData(1, 0xFF10, RX, p));
        QCOMPARE(p.inhibittime_ms, quint16(15));
        QCOMPARE(p.srvt_ms, quint16(40));
        QCOMPARE(p.edp_dp_key, quint8(3));
        QVERIFY(p.issafe);

        // Saved, then edited again: New asks.
        desktop.action("actionSave_Project")->trigger();
        Desktop::settle();
        QVERIFY(!desktop.modified());
        click(page, pgnItem(tree, 0, 256));
        timing->item(0, 0)->setText(QStringLiteral("500"));
        click(page, tree->topLevelItem(0));
        Desktop::settle();
        prompt.message(unsavedQuestion(), QMessageBox::Cancel);
        desktop.action("actionNew_Project")->trigger();
        Desktop::settle();
        QCOMPARE(prompt.pending(), 0);

        // A line change saves the shown PGN first.
        click(page, pgnItem(tree, 0, 0));
        page->findChild<QLineEdit *>("edtPgnName")->setText(QStringLiteral("Zero renamed"));
        desktop.choose(0);
        Desktop::settle();
        QCOMPARE(desktop.db()->getPGNName(1, 0, TX), QStringLiteral("Zero renamed"));
    }

    // The rows in the panel are saved under the direction of the PGN they
    // were loaded with, whatever the tree's selection and menus did since:
    // transmit 0xEF05 is shown while receive 0xEF05 holds SPNs of its own.
    void rowsStayWithTheirDirection_data()
    {
        QTest::addColumn<bool>("branchMenu");
        QTest::newRow("Add SPN, Edit > Copy") << false;
        QTest::newRow("cancelled menu on Receive PGNs") << true;
    }
    void rowsStayWithTheirDirection()
    {
        QFETCH(bool, branchMenu);
        FlowPage f;
        QVERIFY(f.start([](ObjectDataBase *db) {
            // Receive 0xEF05 gets two signals while transmit 0xEF05 stays empty, so rows saved
            // under the wrong direction would change one of the two lists visibly.
            QVERIFY(db->addSPN(1, 0xEF05, RX, 30, spnOf(0, QStringLiteral("In A"), 5)));
            QVERIFY(db->addSPN(1, 0xEF05, RX, 31, spnOf(1, QStringLiteral("In B"), 6)));
        }));
        f.desktop.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.desktop.window()));

        click(f.page, pgnItem(f.tree, 0, 0xEF05));
        QCOMPARE(f.spns->rowCount(), 0);
        chooseInMenu(f.prompt, QStringLiteral("Add SPN"));
        QMetaObject::invokeMethod(f.page, "on_tableSPN_customContextMenuRequested", Q_ARG(QPoint, QPoint()));
        QCOMPARE(f.prompt.pending(), 0);
        QCOMPARE(f.spns->rowCount(), 1);
        // Column 0 is the signal number and column 5 its name. Number 77 is not used in either
        // direction, which makes the row easy to trace.
        f.spns->item(0, 0)->setText(QStringLiteral("77"));
        f.spns->item(0, 5)->setText(QStringLiteral("Out"));

        if (branchMenu) {
            // A right click on the branch opens its menu, which is cancelled.
            chooseInMenu(f.prompt, QString());
            QTreeWidgetItem *receive = f.tree->topLevelItem(1);
            // The item's rectangle is relative to the viewport, so the item must be scrolled into
            // view before its centre is used as a mouse position.
            f.tree->scrollToItem(receive);
            const QPoint at = f.tree->visualItemRect(receive).center();
            QTest::mousePress(f.tree->viewport(), Qt::RightButton, {}, at);
            // A simulated press does not produce a context menu event, so one is sent by hand for
            // the same point.
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, f.tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(f.tree->viewport(), &menuEvent);
            QTest::mouseRelease(f.tree->viewport(), Qt::RightButton, {}, at);
            QCOMPARE(f.prompt.pending(), 0);
            // The tree now stands on the receive branch while the panel still holds the transmit
            // rows, which is the state this data row is meant to create.
            QCOMPARE(f.tree->currentItem(), receive);
        } else {
            f.desktop.action("actionCopy")->trigger();
        }
        click(f.page, pgnItem(f.tree, 0, 61444));
        Desktop::settle();

        ObjectDataBase *db = f.desktop.db();
        // The new row must be in the transmit group and the receive list must be unchanged. A save
        // that took the direction from the current tree item would fail one of these two checks.
        QCOMPARE(spnsOf(db, 0xEF05, TX), QList<quint32>{77});
        QCOMPARE(spnsOf(db, 0xEF05, RX), (QList<quint32>{30, 31}));
        ObjectDataBase::SPN s;
        QVERIFY(db->getSPNData(1, 0xEF05, TX, 77, s));
        QCOMPARE(s.name, QStringLiteral("Out"));
        QVERIFY(db->getSPNData(1, 0xEF05, RX, 31, s));
        QCOMPARE(s.name, QStringLiteral("In B"));
        QCOMPARE(s.datatype, quint16(6));
        QCOMPARE(db->getPGNName(1, 0xEF05, RX), QStringLiteral("Prop RX"));

        // Shown again, each direction lists its own rows.
        click(f.page, pgnItem(f.tree, 1, 0xEF05));
        QCOMPARE(f.spns->rowCount(), 2);
        click(f.page, pgnItem(f.tree, 0, 0xEF05));
        QCOMPARE(f.spns->rowCount(), 1);
    }

    // The Bits cell is typed as the other numbers of a row: a double click
    // opens it whatever the row's type, and the number is stored.
    void bitsCellTakesANumber_data()
    {
        QTest::addColumn<bool>("addedRow");
        QTest::newRow("row of Add SPN") << true;
        QTest::newRow("stored UNSIGNED8 row") << false;
    }
    void bitsCellTakesANumber()
    {
        QFETCH(bool, addedRow);
        FlowPage f;
        QVERIFY(f.start());
        f.desktop.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.desktop.window()));
        int row = 2; // SPN 512 of 61444, UNSIGNED8
        quint32 pgn = 61444, spn = 512;
        if (addedRow) {
            pgn = 256;
            // Group 256 has no signals, so the added one is row 0. Its number is left as created,
            // and it is read back below as SPN 0.
            spn = 0;
            row = 0;
            click(f.page, pgnItem(f.tree, 0, pgn));
            chooseInMenu(f.prompt, QStringLiteral("Add SPN"));
            QMetaObject::invokeMethod(f.page, "on_tableSPN_customContextMenuRequested", Q_ARG(QPoint, QPoint()));
            QCOMPARE(f.prompt.pending(), 0);
        } else {
            click(f.page, pgnItem(f.tree, 0, pgn));
        }
        // Both data rows start from type 5 with an empty Bits cell, so the steps after this point
        // are the same for them.
        QCOMPARE(qobject_cast<QComboBox *>(f.spns->cellWidget(row, 1))->currentData().toInt(), 5);
        QCOMPARE(f.spns->item(row, 4)->text(), QString());

        const QRect rect = f.spns->visualItemRect(f.spns->item(row, 4));
        QTest::mouseClick(f.spns->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(f.spns->viewport(), Qt::LeftButton, {}, rect.center());
        // An open cell editor is the index widget of that cell. The result is null if the double
        // click did not open one.
        auto *editor = qobject_cast<QLineEdit *>(f.spns->indexWidget(f.spns->model()->index(row, 4)));
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("8"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits through a queued call.
        QCoreApplication::processEvents();
        QCOMPARE(f.spns->item(row, 4)->text(), QStringLiteral("8"));

        // Leaving the group stores the row. The type must still be 5, so typing a bit size does
        // not change it.
        click(f.page, pgnItem(f.tree, 0, 0xFF20));
        ObjectDataBase::SPN s;
        QVERIFY(f.desktop.db()->getSPNData(1, pgn, TX, spn, s));
        QCOMPARE(s.bitsize, quint16(8));
        QCOMPARE(s.datatype, quint16(5));
        // Shown again with its stored bit size, still open for typing.
        click(f.page, pgnItem(f.tree, 0, pgn));
        QCOMPARE(f.spns->item(row, 4)->text(), QStringLiteral("8"));
        QVERIFY(f.spns->item(row, 4)->flags() & Qt::ItemIsEditable);
    }

    // FD trailer values that the boxes do not list stay as stored when the
    // PGN is visited; a pick of an entry is stored.
    void unlistedTrailerValuesKept()
    {
        FlowPage f;
        QVERIFY(f.start([](ObjectDataBase *db) {
            ObjectDataBase::PGN p;
            // The stored record is read first, so that adding it again changes the three trailer
            // fields and leaves the rest as it was.
            QVERIFY(db->getPGNData(1, 0xFF20, TX, p));
            p.FD_TrailerFormat = 6;
            p.FD_AssuranceType = 9;
            p.FD_AssuranceDataSize = 255;
            QVERIFY(db->addPGN(1, 0xFF20, p));
        }));
        auto *format = f.page->findChild<QComboBox *>("cbFDTrailerFormat");
        auto *type = f.page->findChild<QComboBox *>("cbFDADT");
        QSignalSpy notices(f.desktop.db(), &ObjectDataBase::updateNotify);
        click(f.page, pgnItem(f.tree, 0, 0xFF20));
        // An index of -1 means that no entry is selected. The page must not take this for a value
        // to store, or the visit would overwrite 6 and 9.
        QCOMPARE(format->currentIndex(), -1);
        QCOMPARE(type->currentIndex(), -1);
        click(f.page, pgnItem(f.tree, 0, 256));
        Desktop::settle();
        QCOMPARE(notices.count(), 0);
        QVERIFY(!f.desktop.modified());
        ObjectDataBase::PGN p;
        QVERIFY(f.desktop.db()->getPGNData(1, 0xFF20, TX, p));
        QCOMPARE(p.FD_TrailerFormat, quint8(6));
        QCOMPARE(p.FD_AssuranceType, quint8(9));
        QCOMPARE(p.FD_AssuranceDataSize, quint8(255));

        // A name edit stores the name and still keeps the unlisted values.
        click(f.page, pgnItem(f.tree, 0, 0xFF20));
        f.page->findChild<QLineEdit *>("edtPgnName")->setText(QStringLiteral("Nine edited"));
        click(f.page, pgnItem(f.tree, 0, 256));
        QVERIFY(f.desktop.db()->getPGNData(1, 0xFF20, TX, p));
        QCOMPARE(p.name, QStringLiteral("Nine edited"));
        QCOMPARE(p.FD_TrailerFormat, quint8(6));
        QCOMPARE(p.FD_AssuranceType, quint8(9));
        QCOMPARE(p.FD_AssuranceDataSize, quint8(255));

        click(f.page, pgnItem(f.tree, 0, 0xFF20));
        // The stored value equals the entry's index here, so picking entries 3 and 2 replaces the
        // unlisted 6 and 9.
        format->setCurrentIndex(3);
        type->setCurrentIndex(2);
        click(f.page, pgnItem(f.tree, 0, 256));
        QVERIFY(f.desktop.db()->getPGNData(1, 0xFF20, TX, p));
        QCOMPARE(p.FD_TrailerFormat, quint8(3));
        QCOMPARE(p.FD_AssuranceType, quint8(2));
    }
};

// Generates main() with an application object and runs the test slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestJ1939Page)
#include "tst_j1939page.moc"
