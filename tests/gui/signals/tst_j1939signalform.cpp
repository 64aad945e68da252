// The J1939 signal editor page over a small project built through the
// database: the tree with its branches and colours, the panel, the SPN table
// with its save, and the PGN commands through a scripted prompt.

#include "j1939signalform.h"
#include "objectdatabase.h"
#include "scriptedprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include "addpgndialog.h"
#include "guiresources.h"
#include "pgndestinationdialog.h"
#include "pgnimportdialog.h"

namespace {

// The direction is part of a group's key: the database calls below take line, number and
// direction, so one number can exist once as TX and once as RX.
constexpr quint8 TX = 0x55;
constexpr quint8 RX = 0x77;

// Derives the texts from the name, so a check can tell which SPN it reads: "Octets" gets the
// description "About Octets" and the variable name "v_Octets". The default implementation 2 counts
// as an application variable in the panel, while 0 counts as a managed one.
ObjectDataBase::SPN spn(quint8 pos, const QString &name, quint16 type, quint16 bits = 0, quint8 impl = 2)
{
    ObjectDataBase::SPN s;
    s.pos = pos;
    s.name = name;
    s.desc = QStringLiteral("About ") + name;
    s.defaultvalue = QStringLiteral("3");
    s.datatype = type;
    s.varname = QStringLiteral("v_") + name;
    s.bitsize = bits;
    s.implementation = impl;
    return s;
}

// Stores the PGN first and then its SPNs under the same number and direction. The mapping count is
// taken from the list, so it agrees with the SPNs here. A failing QVERIFY returns from this helper
// only; the calling test is marked as failed but runs on.
void addGroup(ObjectDataBase &db, quint32 number, quint8 direction, const QString &name,
              const QList<QPair<quint32, ObjectDataBase::SPN>> &spns, bool safe = false,
              quint16 srvt = 0)
{
    ObjectDataBase::PGN p;
    p.name = name;
    p.desc = name + QStringLiteral(" group");
    p.direction = direction;
    p.priority = 6;
    p.cycletime_ms = 100;
    p.edp_dp_key = 3;
    p.issafe = safe;
    p.srvt_ms = srvt;
    p.mappingcount = quint16(spns.size());
    QVERIFY(db.addPGN(0, number, p));
    for (const auto &s : spns)
        QVERIFY(db.addSPN(0, number, direction, s.first, s.second));
}

// Each group serves particular tests. 61444 mixes managed and application SPNs, 0xEF05 exists in
// both directions, 0xFF10 is the safe one, 0xFF20 is longer than 8 bytes, and 0xFF30 holds types
// that the selector does not show as stored. Adding or renumbering a group can change the paste
// suggestion, which expects 61445 to be free.
void fill(ObjectDataBase &db)
{
    addGroup(db, 61444, TX, QStringLiteral("EEC1"),
             {{899, spn(0, QStringLiteral("Torque mode"), 102)},
              {4154, spn(1, QStringLiteral("Fraction"), 102)},
              {512, spn(2, QStringLiteral("Demand"), 5, 0, 0)},
              {513, spn(3, QStringLiteral("Actual"), 101)}});
    addGroup(db, 0, TX, QStringLiteral("Zero"), {});
    addGroup(db, 256, TX, QStringLiteral("Old"), {});
    addGroup(db, 0x1F004, TX, QStringLiteral("Paged"), {});
    addGroup(db, 0xEF05, TX, QStringLiteral("Prop TX"), {{1, spn(0, QStringLiteral("A"), 5)}});
    addGroup(db, 0xEF05, RX, QStringLiteral("Prop RX"), {{2, spn(0, QStringLiteral("B"), 6)}});
    addGroup(db, 0xFF10, RX, QStringLiteral("Safe in"), {{3, spn(0, QStringLiteral("C"), 5)}}, true, 40);
    addGroup(db, 0xFF20, TX, QStringLiteral("Nine"),
             {{10, spn(0, QStringLiteral("Long"), 7)},
              {11, spn(1, QStringLiteral("Longer"), 7)},
              {12, spn(2, QStringLiteral("Byte"), 5)}});
    addGroup(db, 0xFF30, TX, QStringLiteral("Odd"),
             {{20, spn(0, QStringLiteral("Wide"), 119)},
              {21, spn(1, QStringLiteral("Octets"), 9, 40)}});
    addGroup(db, 0xEE00, TX, QStringLiteral("Claim"), {});
    db.setJ1939SettingsValue(QStringLiteral("safetysupport"), QStringLiteral("1"));
}

// Walks the whole tree, at any depth, and returns the first item whose text starts with the
// prefix. It suits items of the stack branches, which pgnItem() is not used for. Without a match
// it returns null, which select() reports as a failure.
QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &prefix)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if ((*it)->text(0).startsWith(prefix))
            return *it;
    return nullptr;
}

// Compares the number kept in the item's user role, not the text, so a renamed group is still
// found. Branch 0 is transmit and 1 is receive. Only direct children are looked at, so the SPN
// items below a group cannot match. The branch itself must exist.
QTreeWidgetItem *pgnItem(QTreeWidget *tree, int branch, quint32 pgn)
{
    QTreeWidgetItem *b = tree->topLevelItem(branch);
    for (int i = 0; i < b->childCount(); ++i)
        if (b->child(i)->data(0, Qt::UserRole).toUInt() == pgn)
            return b->child(i);
    return nullptr;
}

// Builds the message box a script expects, with Ok as its only button. The button that answers it
// is given separately to ScriptedPrompt::message().
Prompt::Message warning(const QString &title, const QString &text)
{
    Prompt::Message m;
    m.icon = QMessageBox::Warning;
    m.title = title;
    m.text = text;
    m.buttons = QMessageBox::Ok;
    return m;
}

} // namespace

// Each test, and each data row, starts from a fresh database and page made by init(). The usual
// course is to select a group, edit its widgets, select something else so that the page saves, and
// then read the record back from the database.
class TestJ1939SignalForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<ObjectDataBase> db;
    // The page is handed a raw pointer to db. Declared after it, the page is also destroyed before
    // it if cleanup() does not get to run.
    std::unique_ptr<J1939SignalForm> page;

    // The widgets are looked up by object name on every call, so these accessors follow the page
    // that init() makes anew for each test. Renaming a widget in the form makes them return null.
    QTreeWidget *tree() const { return page->findChild<QTreeWidget *>("treeWidget"); }
    QTableWidget *spns() const { return page->findChild<QTableWidget *>("tableSPN"); }
    // The rows of this table are 0 for the cycle, monitoring or SCT time, 1 for the inhibit or
    // SRVT time and 2 for the priority.
    QTableWidget *timing() const { return page->findChild<QTableWidget *>("tableWidget"); }
    QString label(const char *name) const { return page->findChild<QLabel *>(name)->text(); }

    // Stands in for a mouse click. Setting the current item does not emit itemClicked, so the slot
    // is invoked by name as well. The call is direct within the same thread: when it returns, the
    // group left behind has been saved and the new one is shown.
    void select(QTreeWidgetItem *item)
    {
        QVERIFY(item);
        tree()->setCurrentItem(item);
        QMetaObject::invokeMethod(page.get(), "on_treeWidget_itemClicked", Q_ARG(QTreeWidgetItem *, item),
                                  Q_ARG(int, 0));
    }
    void selectPgn(int branch, quint32 pgn) { select(pgnItem(tree(), branch, pgn)); }

private slots:
    // The page's import dialog reads the compiled-in reference sets.
    void initTestCase() { initGuiResources(); }

    void init()
    {
        db = std::make_unique<ObjectDataBase>();
        QVERIFY(db->createNewDataBase());
        fill(*db);
        page = std::make_unique<J1939SignalForm>();
        QVERIFY(page->setProjectDatabase(db.get()));
        page->lineHandle(0);
    }
    void cleanup()
    {
        // The page goes first, while the database it was given still exists.
        page.reset();
        db.reset();
    }

    void treeBranchesAndColours()
    {
        QCOMPARE(tree()->topLevelItemCount(), 3);
        QCOMPARE(tree()->topLevelItem(0)->text(0), QStringLiteral("Transmit PGNs"));
        // The 0xEE00 group is in the database as a transmit group, yet the branch leaves it out.
        QVERIFY(!pgnItem(tree(), 0, 0xEE00));
        QTreeWidgetItem *paged = pgnItem(tree(), 0, 0x1F004);
        QCOMPARE(paged->text(0), QStringLiteral("PGN 126980 (0x1f004) - Paged"));
        QCOMPARE(paged->foreground(0).color(), QColor(25, 25, 250));
        QTreeWidgetItem *safe = pgnItem(tree(), 1, 0xFF10);
        QCOMPARE(safe->foreground(0).color(), QColor(255, 200, 0));
        QCOMPARE(safe->background(0).color(), QColor(Qt::black));
        // One child for each of the four SPNs of the group.
        QCOMPARE(pgnItem(tree(), 0, 61444)->childCount(), 4);
        // Safety on: the three fixed items and the safety header.
        QCOMPARE(tree()->topLevelItem(2)->childCount(), 4);

        db->setJ1939SettingsValue(QStringLiteral("requestsupport"), QStringLiteral("1"));
        db->setJ1939SettingsValue(QStringLiteral("bamsupport"), QStringLiteral("1"));
        db->setJ1939SettingsValue(QStringLiteral("diagsupport"), QStringLiteral("1"));
        db->setJ1939SettingsValue(QStringLiteral("diagsupport_dm1"), QStringLiteral("1"));
        db->setGeneralSettingsValue(QStringLiteral("canfd_supported"), QStringLiteral("1"));
        // The group and its branch are both expanded before the rebuild, to check that
        // updateTree() brings back the state on both levels. Afterwards the items are looked up
        // again, since pointers from before the rebuild must not be used.
        pgnItem(tree(), 0, 61444)->setExpanded(true);
        tree()->topLevelItem(0)->setExpanded(true);
        page->updateTree();
        QCOMPARE(tree()->topLevelItemCount(), 4);
        // The settings take this branch from 4 children to 8, while the diagnostic messages get a
        // fourth top-level branch of their own.
        QCOMPARE(tree()->topLevelItem(2)->childCount(), 8);
        QCOMPARE(tree()->topLevelItem(3)->child(0)->text(0),
                 QStringLiteral("PGN 65226 (0xfeca) - Diagnostic Message 1 DM1"));
        QVERIFY(page->stackHandledPGNs().contains(65226));
        QVERIFY(tree()->topLevelItem(0)->isExpanded());
        QVERIFY(pgnItem(tree(), 0, 61444)->isExpanded());
        // Takes a picture only when the variable names a directory. It comes last because it
        // expands branches, changes the selection and resizes the page, which would disturb checks
        // after it.
        if (qEnvironmentVariableIsSet("ZVX_SHOT_DIR")) {
            tree()->topLevelItem(2)->setExpanded(true);
            tree()->topLevelItem(3)->setExpanded(true);
            selectPgn(0, 61444);
            page->resize(1068, 734);
            page->grab().save(qEnvironmentVariable("ZVX_SHOT_DIR") + QStringLiteral("/page.png"));
        }
    }

    void panelLabels_data()
    {
        QTest::addColumn<int>("branch");
        QTest::addColumn<quint32>("pgn");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("row0");
        QTest::addColumn<QString>("row1");
        // The text in brackets depends on the number: 0xf004 has 0xf0 as its upper byte and is a
        // broadcast, while 0xef05 is below that and its low byte 5 is shown as the destination.
        // The u suffix keeps the value a quint32, since QTest insists on the exact type of the
        // column.
        QTest::newRow("broadcast tx") << 0 << 61444u << "61444 / 0xf004 (broadcast)" << "Cycle Time (ms)" << "Inhibit Time (ms)";
        QTest::newRow("destination") << 0 << 0xEF05u << "61189 / 0xef05 (5)" << "Cycle Time (ms)" << "Inhibit Time (ms)";
        QTest::newRow("receive") << 1 << 0xEF05u << "61189 / 0xef05 (5)" << "Monitoring Time (ms)" << "Inhibit Time (ms)";
        // The same receive direction as the row above, but with the safe flag set, which changes
        // both time headings.
        QTest::newRow("safe receive") << 1 << 0xFF10u << "65296 / 0xff10 (broadcast)" << "SCT (ms)" << "SRVT (ms)";
    }
    void panelLabels()
    {
        QFETCH(int, branch);
        QFETCH(quint32, pgn);
        selectPgn(branch, pgn);
        QFETCH(QString, number);
        QFETCH(QString, row0);
        QFETCH(QString, row1);
        QCOMPARE(label("lblPGNNumber"), number);
        QCOMPARE(timing()->verticalHeaderItem(0)->text(), row0);
        QCOMPARE(timing()->verticalHeaderItem(1)->text(), row1);
        // CAN FD is not turned on in this test, so the trailer tab is absent; fdTabAndFieldTitle()
        // covers the third tab.
        QCOMPARE(page->findChild<QTabWidget *>("tabWidget")->count(), 2);
    }

    void stackPgnDisablesPanel()
    {
        db->setJ1939SettingsValue(QStringLiteral("requestsupport"), QStringLiteral("1"));
        page->updateTree();
        // The item belongs to the stack and not to the transmit or receive branch, so it is found
        // by its text.
        select(findItem(tree(), QStringLiteral("PGN 59904")));
        QCOMPARE(label("lblPGNNumber"), QStringLiteral("59904 / 0xea00"));
        QCOMPARE(page->findChild<QLineEdit *>("edtPgnName")->text(),
                 QStringLiteral("PGN handled by J1939 stack automatically"));
        QVERIFY(!spns()->isEnabled());
    }

    // A signed SPN of a 12-bit DBC signal (INTEGER16 of bit size 12) counts
    // its 12 bits and shows its bit size.
    void narrowSignedSpnCountsItsBits()
    {
        // The total is 12 + 4 = 16 bits, so 2 bytes. Counting the full width of INTEGER16 would
        // give 20 bits and 3 bytes, and the label would differ. Both SPNs have the default
        // implementation 2, hence two application variables.
        addGroup(*db, 0xFF40, TX, QStringLiteral("Signed"),
                 {{30, spn(0, QStringLiteral("Level"), CAN::INTEGER16, 12)},
                  {31, spn(1, QStringLiteral("Flags"), 102)}});
        page->updateTree();
        selectPgn(0, 0xFF40);
        QCOMPARE(spns()->item(0, 4)->text(), QStringLiteral("12"));
        QCOMPARE(label("lblTotalLength"),
                 QStringLiteral("2 SPNs, 16 bits, 2 bytes, 2 application variables, 0 managed variables"));
    }

    void spnTableColoursAndCounts()
    {
        selectPgn(0, 61444);
        QCOMPARE(spns()->rowCount(), 4);
        const QColor green(220, 254, 220), blue(220, 220, 254);
        // The row colour follows the implementation: SPN 512 in row 2 was stored with 0 and is
        // blue, the others have 2 and are green. The same split gives the 3 application variables
        // and 1 managed variable in the label.
        QCOMPARE(spns()->item(0, 0)->background().color(), green);
        QCOMPARE(spns()->item(1, 0)->background().color(), green);
        QCOMPARE(spns()->item(2, 0)->background().color(), blue);
        QCOMPARE(spns()->item(3, 0)->background().color(), green);
        // The two SPNs of type 102 count 4 bits each, and 512 and 513 add 11 together, which makes
        // 19. The bytes are rounded up: 19 bits need 3 bytes.
        QCOMPARE(label("lblTotalLength"),
                 QStringLiteral("4 SPNs, 19 bits, 3 bytes, 3 application variables, 1 managed variables"));
        // Column 3 holds the variable name; for the managed SPN it is written in white.
        QCOMPARE(spns()->item(2, 3)->foreground().color(), QColor(255, 255, 255));

        selectPgn(0, 0xFF30);
        // This SPN is stored with type 9 and 40 bits, but the selector shows it under the entry
        // with data 121. Its Bits cell can be edited, as the width does not follow from the type
        // alone.
        auto *octets = qobject_cast<QComboBox *>(spns()->cellWidget(1, 1));
        QCOMPARE(octets->currentData().toInt(), 121);
        QCOMPARE(spns()->item(1, 4)->text(), QStringLiteral("40"));
        QVERIFY(spns()->item(1, 4)->flags() & Qt::ItemIsEditable);
        // Choosing 10 disables "M V", a fixed type enables it and clears Bits.
        auto *wide = qobject_cast<QComboBox *>(spns()->cellWidget(0, 1));
        // The check box sits inside a container widget that fills the cell, so it has to be
        // searched for below the cell widget.
        QCheckBox *managed = spns()->cellWidget(0, 2)->findChild<QCheckBox *>();
        wide->setCurrentIndex(22);
        QVERIFY(!managed->isEnabled());
        octets->setCurrentIndex(0);
        QVERIFY(spns()->item(1, 4)->text().isEmpty());
        wide->setCurrentIndex(0);
        QVERIFY(managed->isEnabled());
        // Selecting the same group again saves the picks and fills the table anew. Cell widgets
        // fetched before this must not be used any more, which is why octets is fetched again.
        selectPgn(0, 0xFF30);
        octets = qobject_cast<QComboBox *>(spns()->cellWidget(1, 1));
        QCOMPARE(octets->currentData().toInt(), 1); // the pick was saved on leaving
        ObjectDataBase::SPN picked;
        QVERIFY(db->getSPNData(0, 0xFF30, TX, 21, picked));
        QCOMPARE(picked.bitsize, quint16(0)); // with the width of its type
        // Index 21 is the entry with data 121. The first row's selector was left at index 0 above,
        // and after this pick in the second row it stands at index 4.
        octets->setCurrentIndex(21);
        QCOMPARE(qobject_cast<QComboBox *>(spns()->cellWidget(0, 1))->currentIndex(), 4);

        // The wheel leaves a selector as it is.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // One notch down would move an ordinary combo box to its next entry, so the data would no
        // longer be 121.
        QApplication::sendEvent(octets, &wheel);
        QCOMPARE(octets->currentData().toInt(), 121);
    }

    // A visit writes nothing; edits come back with positions, kept fields
    // and the unknown type kept.
    void saveRoundTrip()
    {
        // Counts the change notices of the database, so a zero count after the visits shows that
        // opening and leaving a group stored nothing.
        QSignalSpy notices(db.get(), &ObjectDataBase::updateNotify);
        selectPgn(0, 61444);
        selectPgn(0, 0x1F004);
        selectPgn(1, 0xFF10);
        select(tree()->topLevelItem(0));
        QCOMPARE(notices.count(), 0);

        selectPgn(1, 0xFF10);
        // Values too large for their field are limited and not wrapped: 70000 becomes 65535, where
        // a plain cast to quint16 would give 4464. Likewise the priority 300 becomes 255 and not
        // 44.
        timing()->item(0, 0)->setText(QStringLiteral("70000"));
        timing()->item(2, 0)->setText(QStringLiteral("300"));
        page->findChild<QLineEdit *>("edtPgnName")->setText(QStringLiteral("Safe renamed"));
        select(tree()->topLevelItem(0));
        ObjectDataBase::PGN p;
        QVERIFY(db->getPGNData(0, 0xFF10, RX, p));
        QCOMPARE(p.name, QStringLiteral("Safe renamed"));
        QCOMPARE(p.cycletime_ms, quint16(65535));
        QCOMPARE(p.priority, quint8(255));
        // Neither the SRVT nor the key was edited, so both must still have the values from fill()
        // after the whole record is saved.
        QCOMPARE(p.srvt_ms, quint16(40));
        QCOMPARE(p.edp_dp_key, quint8(3));

        selectPgn(0, 0xFF30);
        // Column 5 is the name. Only this cell is touched, so the type, bit size, position and
        // description of the SPN must survive the save.
        spns()->item(1, 5)->setText(QStringLiteral("Octets renamed"));
        select(tree()->topLevelItem(0));
        ObjectDataBase::SPN s;
        QVERIFY(db->getSPNData(0, 0xFF30, TX, 20, s));
        QCOMPARE(s.datatype, quint16(119));
        QCOMPARE(s.pos, quint8(0));
        QVERIFY(db->getSPNData(0, 0xFF30, TX, 21, s));
        // Shown as 121; the user picked no other type.
        QCOMPARE(s.datatype, quint16(9));
        QCOMPARE(s.bitsize, quint16(40));
        QCOMPARE(s.pos, quint8(1));
        QCOMPARE(s.desc, QStringLiteral("About Octets"));
        QCOMPARE(s.name, QStringLiteral("Octets renamed"));
    }

    // SPNs stored at bit positions with no variable name, under a PGN whose
    // description reads as rich text and whose mapping count is not its
    // number of SPNs: looking writes nothing; an edited cell writes its SPN
    // alone, at its stored position; a move numbers the positions in table
    // order.
    void storedRecordsStayAsStored()
    {
        // The number, 0xFF40, is not used by fill(), so the records below are the only ones under
        // it.
        ObjectDataBase::PGN p;
        p.name = QStringLiteral("Bits");
        p.desc = QStringLiteral("<b>bold</b>\r\nnext");
        p.direction = TX;
        p.mappingcount = 7;
        QVERIFY(db->addPGN(0, 0xFF40, p));
        ObjectDataBase::SPN first = spn(8, QStringLiteral("First"), 5);
        ObjectDataBase::SPN second = spn(24, QStringLiteral("Second"), 6);
        // A null string, not an empty one. The isNull() check after the save tells the two apart,
        // so an empty cell text written back in its place would be noticed.
        first.varname = QString();
        second.varname = QString();
        QVERIFY(db->addSPN(0, 0xFF40, TX, 190, first));
        QVERIFY(db->addSPN(0, 0xFF40, TX, 91, second));
        page->updateTree();

        QSignalSpy notices(db.get(), &ObjectDataBase::updateNotify);
        selectPgn(0, 0xFF40);
        QCOMPARE(spns()->rowCount(), 2);
        // Rows follow the stored position and not the SPN number: 190 at position 8 comes before
        // 91 at position 24.
        QCOMPARE(spns()->item(0, 0)->text(), QStringLiteral("190"));
        // Selecting a row, leaving, coming back and calling saveData() directly are none of them
        // edits, so the count must stay at zero.
        spns()->selectRow(1);
        selectPgn(0, 61444);
        selectPgn(0, 0xFF40);
        page->saveData();
        QCOMPARE(notices.count(), 0);

        spns()->item(1, 5)->setText(QStringLiteral("Second renamed"));
        selectPgn(0, 61444);
        // Exactly one notice: the renamed SPN 91 was written, but neither SPN 190 nor the PGN
        // record with its odd mapping count and description.
        QCOMPARE(notices.count(), 1);
        ObjectDataBase::SPN s;
        QVERIFY(db->getSPNData(0, 0xFF40, TX, 91, s));
        QCOMPARE(s.name, QStringLiteral("Second renamed"));
        QCOMPARE(s.pos, quint8(24));
        QVERIFY(s.varname.isNull());
        QVERIFY(db->getSPNData(0, 0xFF40, TX, 190, s));
        QCOMPARE(s.pos, quint8(8));
        QVERIFY(db->getPGNData(0, 0xFF40, TX, p));
        QCOMPARE(p.mappingcount, quint16(7));
        QCOMPARE(p.desc, QStringLiteral("<b>bold</b>\r\nnext"));

        // Set back after the save: written again. An SPN added elsewhere
        // meanwhile stays.
        selectPgn(0, 0xFF40);
        spns()->item(1, 5)->setText(QStringLiteral("Second"));
        // Added behind the page's back while the group is open, so the table has no row for it.
        // Saving must not take SPNs without a row for deleted ones.
        QVERIFY(db->addSPN(0, 0xFF40, TX, 77, spn(40, QStringLiteral("Third"), 5)));
        selectPgn(0, 61444);
        QVERIFY(db->getSPNData(0, 0xFF40, TX, 91, s));
        QCOMPARE(s.name, QStringLiteral("Second"));
        QVERIFY(db->getSPNData(0, 0xFF40, TX, 77, s));
        // Taken out again while another group is shown, so that the move below works on two SPNs
        // only.
        QVERIFY(db->delSPN(0, 0xFF40, TX, 77));

        selectPgn(0, 0xFF40);
        spns()->selectRow(1);
        // The move swaps the rows, and from then on the positions are 0 and 1 in place of 24 and
        // 8. It writes the PGN as well: the mapping count goes from the stored 7 to the real 2.
        page->moveSpnUp();
        QCOMPARE(db->getSPNs(0, 0xFF40, TX), (QList<quint32>{91, 190}));
        QVERIFY(db->getSPNData(0, 0xFF40, TX, 91, s));
        QCOMPARE(s.pos, quint8(0));
        QVERIFY(db->getSPNData(0, 0xFF40, TX, 190, s));
        QCOMPARE(s.pos, quint8(1));
        QVERIFY(db->getPGNData(0, 0xFF40, TX, p));
        QCOMPARE(p.mappingcount, quint16(2));
    }

    void renameShowsAtOnce()
    {
        selectPgn(0, 256);
        // setText() emits textChanged but not textEdited. The tree must follow with no save or new
        // selection in between. The hexadecimal number is padded to four digits, so 256 reads
        // 0x0100.
        page->findChild<QLineEdit *>("edtPgnName")->setText(QStringLiteral("New"));
        QCOMPARE(pgnItem(tree(), 0, 256)->text(0), QStringLiteral("PGN 256 (0x0100) - New"));
    }

    void sdmRefusedAboveEightBytes()
    {
        ScriptedPrompt prompt;
        // The answer is queued before the box is ticked, because the warning opens while
        // setChecked() is still running.
        prompt.message(warning(QStringLiteral("Maximum size (8 bytes) exceeded."),
                               QStringLiteral("This PG is too long and cannot be sent/received as SDM.")),
                       QMessageBox::Ok);
        selectPgn(0, 0xFF20);
        auto *sdm = page->findChild<QCheckBox *>("cbSDM");
        sdm->setChecked(true);
        QVERIFY(!sdm->isChecked());
        QCOMPARE(prompt.pending(), 0);
    }

    void moveAddRemove()
    {
        selectPgn(0, 61444);
        spns()->selectRow(0);
        page->moveSpnDown();
        QCOMPARE(db->getSPNs(0, 61444, TX), (QList<quint32>{4154, 899, 512, 513}));
        // Row 1 now shows the variable name of SPN 899, so the whole row moved in the table and
        // not just the order in the database.
        QCOMPARE(spns()->item(1, 3)->text(), QStringLiteral("v_Torque mode"));
        // The last row has nowhere to go: the call leaves the order as it was.
        spns()->selectRow(3);
        page->moveSpnDown();
        QCOMPARE(db->getSPNs(0, 61444, TX), (QList<quint32>{4154, 899, 512, 513}));

        selectPgn(0, 0);
        // The group has no SPNs yet. The new one gets number 0, type 5 and implementation 2.
        page->addSPNSlot();
        ObjectDataBase::SPN s;
        QVERIFY(db->getSPNData(0, 0, TX, 0, s));
        QCOMPARE(s.datatype, quint16(5));
        QCOMPARE(s.implementation, quint8(2));

        selectPgn(0, 61444);
        spns()->setCurrentCell(1, 0);
        ScriptedPrompt prompt;
        // The menu opens and nothing is chosen from it. The removal called afterwards works on the
        // current row 1, which is SPN 899 since the move above.
        prompt.menu([](QMenu *) { return nullptr; });
        QMetaObject::invokeMethod(page.get(), "on_tableSPN_customContextMenuRequested", Q_ARG(QPoint, QPoint()));
        page->delSPNSlot();
        QCOMPARE(db->getSPNs(0, 61444, TX), (QList<quint32>{4154, 512, 513}));
    }

    void addRefusals()
    {
        // Makes a handler that types the number into the dialog and accepts it. The number is
        // captured by value because the handler runs later, when the outer call has long returned.
        auto run = [](quint32 pgn) {
            return [pgn](QDialog *d) {
                d->findChild<QSpinBox *>("spPGN")->setValue(int(pgn));
                QMetaObject::invokeMethod(d, "on_buttonBox_accepted");
                return int(QDialog::Accepted);
            };
        };
        db->setJ1939SettingsValue(QStringLiteral("diagsupport_dm1"), QStringLiteral("1"));
        page->updateTree();
        select(tree()->topLevelItem(0));
        ScriptedPrompt prompt;
        const QString title = QStringLiteral("The PGN has not been added.");
        // The script is consumed in order, one dialog and one warning for each of the three calls
        // below. The last number, 65226, is refused because of the DM1 setting made above.
        prompt.dialog(QStringLiteral("AddPGNDialog"), QStringLiteral("Add PGN"), run(61444))
            .message(warning(title, QStringLiteral("This PGN already exists in the project.")), QMessageBox::Ok)
            .dialog(QStringLiteral("AddPGNDialog"), QStringLiteral("Add PGN"), run(0xEA00))
            .message(warning(title, QStringLiteral("This PGN is handled directly by the stack or a stack extension.")), QMessageBox::Ok)
            .dialog(QStringLiteral("AddPGNDialog"), QStringLiteral("Add PGN"), run(65226))
            .message(warning(title, QStringLiteral("This PGN is handled directly by the stack or a stack extension.")), QMessageBox::Ok);
        page->addPGNSlot();
        page->addPGNSlot();
        page->addPGNSlot();
        db->setJ1939SettingsValue(QStringLiteral("diagsupport_dm1"), QStringLiteral("0"));
        db->setJ1939SettingsValue(QStringLiteral("diagsupport_dmtool1"), QStringLiteral("0"));
        page->updateTree();
        select(tree()->topLevelItem(0));
        // No warning is queued after this dialog. With the DM1 settings off and the tree rebuilt,
        // the same number 65226 must be accepted, and it lands in the selected transmit branch.
        prompt.dialog(QStringLiteral("AddPGNDialog"), QStringLiteral("Add PGN"), run(65226));
        page->addPGNSlot();
        QVERIFY(db->existsPGN(0, 65226, TX));
        QCOMPARE(prompt.pending(), 0);
    }

    void copyPasteCut()
    {
        selectPgn(0, 61444);
        page->menuActionRequest(BaseMainForm::Copy);
        ScriptedPrompt prompt;
        quint32 suggested = 0;
        // The handler writes to suggested by reference, which works because the paste runs the
        // dialog to its end before it returns.
        prompt.dialog(QStringLiteral("PgnDestinationDialog"), QStringLiteral("Select Paste destination ..."),
                      [&suggested](QDialog *d) {
                          suggested = d->findChild<QLineEdit *>("edtObject")->text().toUInt();
                          d->findChild<QRadioButton *>("rbTX")->setChecked(true);
                          QMetaObject::invokeMethod(d, "on_buttonBox_accepted");
                          return int(QDialog::Accepted);
                      });
        page->menuActionRequest(BaseMainForm::Paste);
        // 61444 is still in the project, so the suggestion is the next number. When the copied
        // number is free again, it is suggested itself, as editMenuWithoutAndWithPgnZero() shows.
        QCOMPARE(suggested, 61445u);
        QCOMPARE(db->getSPNs(0, 61445, TX), (QList<quint32>{899, 4154, 512, 513}));

        // Onto an existing PGN: refused.
        prompt.dialog(QStringLiteral("PgnDestinationDialog"), QStringLiteral("Select Paste destination ..."),
                      [](QDialog *d) {
                          d->findChild<QLineEdit *>("edtObject")->setText(QStringLiteral("256"));
                          d->findChild<QRadioButton *>("rbTX")->setChecked(true);
                          QMetaObject::invokeMethod(d, "on_buttonBox_accepted");
                          return int(QDialog::Accepted);
                      })
            .message(warning(QStringLiteral("The PGN has not been added."),
                             QStringLiteral("This PGN already exists in the project.")),
                     QMessageBox::Ok);
        page->menuActionRequest(BaseMainForm::Paste);
        // Group 256 had no SPNs, so an empty list shows that the refused paste put none of the
        // four copied ones there.
        QVERIFY(db->getSPNs(0, 256, TX).isEmpty());

        // Cut takes the selected direction only.
        selectPgn(1, 0xEF05);
        page->menuActionRequest(BaseMainForm::Cut);
        QVERIFY(!db->existsPGN(0, 0xEF05, RX));
        QVERIFY(db->existsPGN(0, 0xEF05, TX));
        selectPgn(0, 0xEF05);
        page->menuActionRequest(BaseMainForm::Cut);
        QVERIFY(!db->existsPGN(0, 0xEF05, TX));

        prompt.message(warning(QStringLiteral("Not supported."), QStringLiteral("This action is not supported.")),
                       QMessageBox::Ok);
        // Duplicate warns only when a PGN is selected; with nothing selected it stays silent.
        selectPgn(0, 0);
        page->menuActionRequest(BaseMainForm::Duplicate);
        QCOMPARE(prompt.pending(), 0);
    }
    void fdTabAndFieldTitle()
    {
        db->setGeneralSettingsValue(QStringLiteral("canfd_supported"), QStringLiteral("1"));
        // The tabs follow the CAN FD setting at the moment a group is selected; no updateTree() is
        // needed in either direction.
        selectPgn(0, 61444);
        auto *tabs = page->findChild<QTabWidget *>("tabWidget");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(2), QStringLiteral("FD Trailer"));
        QCOMPARE(label("lblSPNTableTitle"), QStringLiteral("SPN Implementations"));
        QCOMPARE(spns()->horizontalHeaderItem(0)->text(), QStringLiteral("SPN"));
        // Both groups were stored with the same edp_dp_key, so the change from SPN to Field does
        // not come from that record field.
        selectPgn(0, 0x1F004);
        QCOMPARE(label("lblSPNTableTitle"), QStringLiteral("Field Implementations"));
        QCOMPARE(spns()->horizontalHeaderItem(0)->text(), QStringLiteral("Field #"));
        db->setGeneralSettingsValue(QStringLiteral("canfd_supported"), QStringLiteral("0"));
        selectPgn(0, 61444);
        QCOMPARE(tabs->count(), 2);
    }

    void moveWithShortcuts()
    {
        page->show();
        page->activateWindow();
        // Activation is up to the window system and takes time. The key presses need an active
        // window with the focus on the table to reach the shortcuts.
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        selectPgn(0, 61444);
        spns()->setFocus();
        spns()->selectRow(0);
        QTest::keyClick(spns(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(db->getSPNs(0, 61444, TX), (QList<quint32>{4154, 899, 512, 513}));
        // The current row moves along with the SPN, so pressing the keys again would carry the
        // same one further.
        QCOMPARE(spns()->currentRow(), 1);
        // Row 3 is SPN 513. Moving it up puts it before 512, so its position becomes 2.
        spns()->selectRow(3);
        QTest::keyClick(spns(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(db->getSPNs(0, 61444, TX), (QList<quint32>{4154, 899, 513, 512}));
        ObjectDataBase::SPN s;
        QVERIFY(db->getSPNData(0, 61444, TX, 513, s));
        QCOMPARE(s.pos, quint8(2));
    }

    void editMenuWithoutAndWithPgnZero()
    {
        // Nothing selected: Copy, Cut, Delete and Duplicate do nothing (an
        // unscripted question would fail).
        QSignalSpy notices(db.get(), &ObjectDataBase::updateNotify);
        tree()->setCurrentItem(nullptr);
        {
            ScriptedPrompt prompt;
            for (auto action : {BaseMainForm::Copy, BaseMainForm::Cut, BaseMainForm::Delete, BaseMainForm::Duplicate})
                page->menuActionRequest(action);
        }
        QCOMPARE(notices.count(), 0);

        // PGN 0 is a PGN like any other: copied, pasted with nothing
        // selected under its own number's suggestion, deleted.
        selectPgn(0, 0);
        page->menuActionRequest(BaseMainForm::Copy);
        // The source is deleted between copy and paste, so the paste has to work from what was
        // copied and cannot read the group from the database.
        page->menuActionRequest(BaseMainForm::Delete);
        QVERIFY(!db->existsPGN(0, 0, TX));
        QVERIFY(!pgnItem(tree(), 0, 0));
        tree()->setCurrentItem(nullptr);
        ScriptedPrompt prompt;
        QString suggested;
        prompt.dialog(QStringLiteral("PgnDestinationDialog"), QStringLiteral("Select Paste destination ..."),
                      [&suggested](QDialog *d) {
                          suggested = d->findChild<QLineEdit *>("edtObject")->text();
                          // The field takes hexadecimal with the 0x prefix as well as decimal.
                          // Number and direction both differ from the source, so the record found
                          // below can only come from these inputs.
                          d->findChild<QLineEdit *>("edtObject")->setText(QStringLiteral("0x1F005"));
                          d->findChild<QRadioButton *>("rbRX")->setChecked(true);
                          saveScreenshot(d, QStringLiteral("j1939-paste-destination"));
                          QMetaObject::invokeMethod(d, "on_buttonBox_accepted");
                          return int(QDialog::Accepted);
                      });
        page->menuActionRequest(BaseMainForm::Paste);
        QCOMPARE(prompt.pending(), 0);
        // Compared as text, because toUInt() would turn an empty field into 0 too and hide a
        // suggestion that was never made.
        QCOMPARE(suggested, QStringLiteral("0"));
        ObjectDataBase::PGN p;
        QVERIFY(db->getPGNData(0, 0x1F005, RX, p));
        QCOMPARE(p.name, QStringLiteral("Zero"));
        QCOMPARE(p.cycletime_ms, quint16(100));
    }

    void importThroughDialog()
    {
        selectPgn(1, 0xEF05);
        ScriptedPrompt prompt;
        // Both start with the value that fails the checks at the end, so a dialog handler that
        // never ran cannot go unnoticed.
        uint imported = 0;
        bool transmit = true;
        QStringList entries;
        // The handler triggers the import itself and returns null, so no action is reported as
        // chosen. The import dialog therefore opens inside this handler, and its script must be
        // queued before the menu is requested.
        prompt.menu([&entries](QMenu *menu) -> QAction * {
            menu->popup(QPoint(40, 40));
            saveScreenshot(menu, QStringLiteral("j1939-tree-menu"));
            menu->hide();
            for (QAction *action : menu->actions()) {
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->text() == QStringLiteral("Import PGN"))
                    action->trigger();
            }
            return nullptr;
        });
        prompt.dialog(QStringLiteral("PGNImportDialog"), QStringLiteral("PGN Import"),
                      [&imported, &transmit](QDialog *d) {
                          auto *list = d->findChild<QListView *>();
                          // Takes whatever group comes first and asks the dialog for its number,
                          // so the test does not depend on the content of the reference sets.
                          list->setCurrentIndex(list->model()->index(0, 0));
                          auto *dialog = qobject_cast<PGNImportDialog *>(d);
                          imported = dialog->getPgn();
                          transmit = dialog->getDirection() == 0x55;
                          QMetaObject::invokeMethod(d, "on_buttonBox_accepted");
                          return int(QDialog::Accepted);
                      });
        QMetaObject::invokeMethod(page.get(), "on_treeWidget_customContextMenuRequested", Q_ARG(QPoint, QPoint()));
        QCOMPARE(prompt.pending(), 0);
        QCOMPARE(entries, (QStringList{"Add PGN", "Import PGN", "-", "Copy PGN", "Cut PGN", "Paste PGN", "-",
                                       "Remove PGN"}));
        QVERIFY(imported != 0);
        // The receive branch was selected: the group comes in as a receive
        // PGN with its SPNs, and the rebuilt tree shows it.
        QVERIFY(!transmit);
        QVERIFY(db->existsPGN(0, imported, RX));
        QVERIFY(!db->getSPNs(0, imported, RX).isEmpty());
        QVERIFY(pgnItem(tree(), 1, imported));
    }
};

// Supplies a main() with a QApplication, which the widgets need. The class with Q_OBJECT is
// defined in a source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestJ1939SignalForm)
#include "tst_j1939signalform.moc"
