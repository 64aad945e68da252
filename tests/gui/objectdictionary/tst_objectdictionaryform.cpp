// The object dictionary page on its own: the tree it builds for a line,
// how it follows single changes, which form a click shows, and the jumps
// of the generator output's links.

#include "emtytreeform.h"
#include "indexform.h"
#include "manufacturersegmentform.h"
#include "objectdictionaryform.h"
#include "odfixture.h"
#include "odmenus.h"
#include "screenshot.h"
#include "scriptedprompt.h"
#include "subindexform.h"
#include "tavrintreewidget.h"

#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>

using namespace odfixture;

namespace {

struct Page
{
    // Members are destroyed in reverse order, so the page goes first, while the database whose
    // address it holds still exists.
    ObjectDataBase db;
    ObjectDictionaryForm page;

    Page()
    {
        build(db);
        // The database has to be set before lineHandle(): without one that call shows just the
        // empty form, as newPage() checks. The closing settle() runs the refreshes that were put
        // off, so a case starts from a finished tree.
        page.setProjectDatabase(&db);
        page.handleExpertMode(false);
        page.resize(900, 700);
        page.lineHandle(0);
        settle();
    }
    TavrinTreeWidget *tree() const { return page.findChild<TavrinTreeWidget *>("treeWidget"); }
    // The form area is the second pane of the splitter. Read it again after each click, since the
    // page puts another widget there when the form changes.
    QWidget *form() const { return page.findChild<QSplitter *>("splitter")->widget(1); }
    QStringList topLevel() const
    {
        QStringList texts;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            texts << tree()->topLevelItem(i)->text(0);
        return texts;
    }
    // Searches all levels and returns the first hit, or null. The match is case-sensitive and
    // anchored at the start: hex digits must be lower case as in the item texts, and "0x1a00" does
    // not hit "0x1008 - Device 1a00".
    QTreeWidgetItem *item(const QString &prefix) const
    {
        const auto hits = tree()->findItems(prefix, Qt::MatchStartsWith | Qt::MatchRecursive | Qt::MatchCaseSensitive);
        return hits.isEmpty() ? nullptr : hits.first();
    }
    // Gives the direct children's texts in tree order. A parent that is not in the tree also gives
    // an empty list, so an empty result alone does not prove that the parent exists.
    QStringList children(const QString &prefix) const
    {
        QStringList texts;
        if (QTreeWidgetItem *parent = item(prefix)) {
            for (int i = 0; i < parent->childCount(); ++i)
                texts << parent->child(i)->text(0);
        }
        return texts;
    }
    // Looks only below the given object, because texts such as "1 - " occur under many objects.
    // Pass the prefix with its " - ": a bare "1" would also fit "10 - " and "11 - ".
    QTreeWidgetItem *subItem(const QString &object, const QString &prefix) const
    {
        QTreeWidgetItem *parent = item(object);
        for (int i = 0; parent && i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0).startsWith(prefix))
                return parent->child(i);
        }
        return nullptr;
    }
    // A mouse click both moves the current item and emits itemClicked; setCurrentItem() alone
    // emits no click, so the signal is sent by hand. A null target fails the case here, but
    // QVERIFY returns from this helper only and the caller runs on.
    void click(QTreeWidgetItem *target) const
    {
        QVERIFY(target);
        tree()->setCurrentItem(target);
        emit tree()->itemClicked(target, 0);
    }
};

} // namespace

// QTest runs each private slot as one case and feeds the slots that have a "_data" partner from
// its rows. No case shares a page or database with another, so what one changes cannot show up in
// the next.
class TestObjectDictionaryForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void newPage();
    void treeSnapshot();
    void parsingItemTexts_data();
    void parsingItemTexts();
    void refreshAfterSingleChanges();
    void firstGatewayObjectRebuildsTheTree();
    void deletingTheShownObject();
    void otherLinesAndProjectChanges();
    void freeRowForANewSubIndex();
    void selectionSwitchesTheForm();
    void expertModeDecidesWhatIsEditable();
    void generatorOutputLinks();
    void clearSegment();
    void deleteKeyGoesToTheEditCommand();
    void filterHidesAndRestores();
    void contextMenus_data();
    void contextMenus();
    void contextMenuCommands();
};

// QTest calls this before each case, and before each row of a table-driven one, so settings
// written by an earlier case or row do not carry over.
void TestObjectDictionaryForm::init()
{
    useEdition();
    clearSettings();
}

// The state before any database is set: empty form, no items, just the header. Calls that need a
// database or a selection have to fail quietly here.
void TestObjectDictionaryForm::newPage()
{
    ObjectDictionaryForm page;
    QVERIFY(qobject_cast<EmtyTreeForm *>(page.findChild<QSplitter *>("splitter")->widget(1)));
    QCOMPARE(page.findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 0);
    QCOMPARE(page.findChild<QTreeWidget *>("treeWidget")->headerItem()->text(0), QStringLiteral("Object Dictionary"));
    // Without a database the rebuild only shows the empty form.
    page.lineHandle(0);
    QCOMPARE(page.findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 0);
    QVERIFY(!page.setAdditionalDataBase(nullptr));
    // Start values other than 0 show that a failed lookup leaves both output arguments as they
    // were instead of resetting them.
    quint16 index = 7;
    quint8 sub = 9;
    QVERIFY(!page.getCurrentSubIndex(index, sub));
    QCOMPARE(index, quint16(7));
    QCOMPARE(sub, quint8(9));
}

// Pins the complete tree that a full build makes from the fixture: segment order, item texts,
// expanded names, gaps in the sub-index numbers and text colours. The other cases rely on these
// objects, so a change of the fixture shows up here first.
void TestObjectDictionaryForm::treeSnapshot()
{
    Page p;
    QCOMPARE(p.topLevel(), (QStringList{"Communication Segment", "Manufacturer Segment", "Device Profile Segment",
                                        "Network Variable Segment"}));
    QCOMPARE(p.children("Communication Segment"),
             (QStringList{"0x1000 - Device type", "0x1008 - Device 1a00", "0x1018 - Identity Object",
                          "0x1800 - TPDO communication parameter", "0x1a00 - TPDO mapping parameter"}));
    QCOMPARE(p.children("0x1a00"), (QStringList{"0 - Number of mapped objects", "1 - Mapping 1"}));
    QCOMPARE(p.children("0x1800"),
             (QStringList{"0 - Highest sub-index supported", "1 - COB-ID", "7 - SYNC start value"}));
    QCOMPARE(p.children("Manufacturer Segment"), (QStringList{"0x2000 - Outputs", "0x2001 - Record"}));
    QCOMPARE(p.children("Network Variable Segment"), (QStringList{"0xa000 - $NODEID obj"}));
    // Sub-index names are expanded, the variable segment's object names not.
    QCOMPARE(p.children("0xa000"), (QStringList{"0 - 0x10 value"}));
    // The hex digits have to be lower case in these checks. The search is case-sensitive, so
    // "0xC000" would find nothing whether or not the item existed, and the check would prove
    // nothing.
    QVERIFY(!p.item("0x0fff"));
    QVERIFY(!p.item("0xc000"));

    // A full build colours these two objects. An object without a colour of its own keeps the
    // default brush, whose style is NoBrush, which leaves the text colour to the view.
    QCOMPARE(p.item("0x1800")->foreground(0).color(), QColor(199, 21, 133));
    QCOMPARE(p.item("0x1018")->foreground(0).color(), QColor(199, 21, 133));
    QCOMPARE(p.item("0x6000")->foreground(0).style(), Qt::NoBrush);
    QCOMPARE(p.item("0x1000")->foreground(0).style(), Qt::NoBrush);
    // Building the tree selects nothing, so the pane still holds the empty form until the first
    // click.
    QVERIFY(!p.tree()->currentItem());
    QVERIFY(qobject_cast<EmtyTreeForm *>(p.form()));

    p.page.show();
    p.item("Communication Segment")->setExpanded(true);
    p.item("0x1800")->setExpanded(true);
    p.item("Device Profile Segment")->setExpanded(true);
    saveScreenshot(&p.page, QStringLiteral("objectdictionary-tree"));
}

// One expected number serves both parsers. The rows cover a number followed by a name, a text
// without a number (0), a leading zero read as octal ("010" is 8) and a number with nothing behind
// it.
void TestObjectDictionaryForm::parsingItemTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("object") << "0x2000 - Outputs" << 0x2000;
    QTest::newRow("segment") << "Communication Segment" << 0;
    QTest::newRow("octal") << "010 - Eight" << 8;
    QTest::newRow("sub-index") << "12 - Twelve" << 12;
    QTest::newRow("no blank") << "0x1a00" << 0x1A00;
}

void TestObjectDictionaryForm::parsingItemTexts()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(int(ObjectDictionaryForm::parseIndexString(text)), index);
    // The sub-index parser is expected to give the low byte of the same number: 12 stays 12, while
    // 0x2000 and 0x1A00 both give 0.
    QCOMPARE(int(ObjectDictionaryForm::parseSubIndexString(text)), index & 0xFF);
}

// Single database changes are worked into the existing tree rather than answered by a rebuild. The
// expanded and current items set at the start are what a rebuild would lose, so they tell the two
// ways apart.
void TestObjectDictionaryForm::refreshAfterSingleChanges()
{
    Page p;
    p.item("0x2000")->setExpanded(true);
    p.tree()->setCurrentItem(p.item("0x2001"));

    // The higher index is added first. 0x2100 then has to be sorted in between 0x2001 and 0x2200;
    // appending it at the end would fail the list below.
    QVERIFY(p.db.addIndex(0, 0x2200, object(QStringLiteral("Later"), 7)));
    settle();
    QVERIFY(p.db.addIndex(0, 0x2100, object(QStringLiteral("Between"), 7, 7, QStringLiteral("hmi"))));
    settle();
    QCOMPARE(p.children("Manufacturer Segment"),
             (QStringList{"0x2000 - Outputs", "0x2001 - Record", "0x2100 - Between", "0x2200 - Later"}));
    QVERIFY(p.item("0x2000")->isExpanded());
    QCOMPARE(p.tree()->currentItem(), p.item("0x2001"));
    // The "hmi" object gets its colour even as a single change, unlike the "man" objects checked
    // next.
    QCOMPARE(p.item("0x2100")->foreground(0).color(), QColor(170, 130, 30));

    // A single change never colours by "man"; a rename keeps sub-items and expansion.
    p.item("0x1018")->setExpanded(true);
    Index renamed = object(QStringLiteral("Identity"), 9, 7, QStringLiteral("man"));
    // addIndex() on an index already in use replaces the object's own data. The item is relabelled
    // in place, so its five sub-items, 0 to 4, stay and it remains expanded.
    QVERIFY(p.db.addIndex(0, 0x1018, renamed));
    settle();
    QCOMPARE(p.item("0x1018")->text(0), QStringLiteral("0x1018 - Identity"));
    QCOMPARE(p.children("0x1018").size(), 5);
    QVERIFY(p.item("0x1018")->isExpanded());
    QVERIFY(p.db.addIndex(0, 0x2300, object(QStringLiteral("Manufacturer class"), 7, 7, QStringLiteral("man"))));
    settle();
    QCOMPARE(p.item("0x2300")->foreground(0).style(), Qt::NoBrush);

    // Sub-index 5 between 1 and 7; the sub-indices of 0x1A00 go to 0x1A00,
    // not to 0x1008 whose name holds 1a00.
    QVERIFY(p.db.addSubIndex(0, 0x1800, 5, sub(QStringLiteral("Event timer"))));
    QVERIFY(p.db.addSubIndex(0, 0x1A00, 2, sub(QStringLiteral("Mapping 2"))));
    settle();
    QCOMPARE(p.children("0x1800"), (QStringList{"0 - Highest sub-index supported", "1 - COB-ID",
                                                "5 - Event timer", "7 - SYNC start value"}));
    QCOMPARE(p.children("0x1a00").last(), QStringLiteral("2 - Mapping 2"));
    QCOMPARE(p.children("0x1008").size(), 1);

    // A sub-index with a denotation shows that text instead of its name: the item reads "10 -
    // Pressure", not "10 - Input 10".
    Sub denoted = sub(QStringLiteral("Input 10"), 5);
    denoted.denotation = QStringLiteral("Pressure");
    QVERIFY(p.db.addSubIndex(0, 0x6000, 10, denoted));
    settle();
    QVERIFY(p.db.delSubIndex(0, 0x6000, 1, false));
    settle();
    // From 0, 1 and 11, adding 10 and deleting 1 leaves 0, 10 and 11, with the new item sorted in
    // before 11.
    QCOMPARE(p.children("0x6000"), (QStringList{"0 - Number of entries", "10 - Pressure", "11 - Input 11"}));

    // Objects outside the segments get no item.
    QVERIFY(p.db.addIndex(0, 0xC001, object(QStringLiteral("outside"), 7)));
    settle();
    QVERIFY(!p.item("0xc001"));
}

// The first object in the gateway range needs a top-level segment that the tree does not have yet.
// A single insertion cannot place it, so the page puts off a full rebuild and reports it as
// pending work until that has run.
void TestObjectDictionaryForm::firstGatewayObjectRebuildsTheTree()
{
    Page p;
    QVERIFY(p.db.addIndex(0, 0xB000, object(QStringLiteral("$NODEID gateway"), 7)));
    // The notice's refresh leaves the tree as it is and puts the rebuild off.
    QCoreApplication::sendPostedEvents();
    // sendPostedEvents() delivers posted events but no timer events, so the timer's slot is called
    // by hand. That stops at the moment between refresh and rebuild, which settle() would run
    // past: still four segments, with work pending.
    p.page.updateTimerSlot();
    QCOMPARE(p.topLevel().size(), 4);
    QVERIFY(p.page.hasPendingWork());
    settle();
    QCOMPARE(p.topLevel().last(), QStringLiteral("CANopen Gateway Variable Segment"));
    QCOMPARE(p.children("CANopen Gateway Variable Segment"), (QStringList{"0xb000 - $NODEID gateway"}));
}

// Only the removal of the whole object takes its sub-index form away and brings back the empty
// form. The segment item stays, since 0x2001 is still below it.
void TestObjectDictionaryForm::deletingTheShownObject()
{
    Page p;
    p.click(p.subItem("0x2000", "2 - "));
    QVERIFY(qobject_cast<SubIndexForm *>(p.form()));
    // A deleted sub-index alone leaves its form.
    QVERIFY(p.db.delSubIndex(0, 0x2000, 2, false));
    settle();
    QVERIFY(qobject_cast<SubIndexForm *>(p.form()));
    QVERIFY(p.db.delIndex(0, 0x2000, false));
    settle();
    QVERIFY(qobject_cast<EmtyTreeForm *>(p.form()));
    QVERIFY(!p.item("0x2000"));
    QVERIFY(p.item("Manufacturer Segment"));
}

void TestObjectDictionaryForm::otherLinesAndProjectChanges()
{
    Page p;
    QVERIFY(p.db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(p.db.addIndex(1, 0x2400, object(QStringLiteral("Other line"), 7)));
    QVERIFY(p.db.addSubIndex(1, 0x2000, 9, sub(QStringLiteral("Other line sub"))));
    QVERIFY(p.db.delIndex(1, 0x2001, false));
    settle();
    QVERIFY(!p.item("0x2400"));
    QVERIFY(p.item("0x2001"));
    QCOMPARE(p.children("0x2000").size(), 4);

    // A project change of the shown line rebuilds: expansion is gone.
    p.item("0x2000")->setExpanded(true);
    p.page.updateData(ObjectDataBase::ChangeSet(ObjectDataBase::ChangeSet::ProjectChanged, 1));
    QVERIFY(p.item("0x2000")->isExpanded());
    p.page.updateData(ObjectDataBase::ChangeSet(ObjectDataBase::ChangeSet::ProjectChanged, 0));
    QVERIFY(!p.item("0x2000")->isExpanded());

    // Switching the line rebuilds the tree for it.
    p.page.lineHandle(1);
    QCOMPARE(p.children("Manufacturer Segment"), (QStringList{"0x2400 - Other line"}));
    QCOMPARE(p.topLevel().size(), 3);
}

// The result is the child row at which a sub-index has to be inserted to keep the order, not a
// sub-index number. It is worked out from the item texts alone, so neither a database nor a filled
// tree is needed.
void TestObjectDictionaryForm::freeRowForANewSubIndex()
{
    ObjectDictionaryForm page;
    QTreeWidgetItem object(QStringList{"0x2000 - x"});
    for (const char *text : {"0 - a", "1 - b", "4 - c"})
        object.addChild(new QTreeWidgetItem(QStringList{QString::fromLatin1(text)}));
    // With the rows 0, 1 and 4, sub-index 3 goes to row 2, in front of the 4. Sub-index 200 lies
    // behind them all and gets row 3, the end.
    QCOMPARE(page.findFreeSubIndexInTree(&object, 3), 2);
    QCOMPARE(page.findFreeSubIndexInTree(&object, 200), 3);
    QTreeWidgetItem noZero(QStringList{"0x2001 - y"});
    noZero.addChild(new QTreeWidgetItem(QStringList{"1 - b"}));
    // In an object without sub-index 0, a new 0 goes in front of the existing 1.
    QCOMPARE(page.findFreeSubIndexInTree(&noZero, 0), 0);
}

// Follows the form through a series of clicks: when it is kept, when it is replaced, and what is
// saved or carried over on the way. The selection type reads 1 for a segment, 2 for an object and
// 3 for a sub-index.
void TestObjectDictionaryForm::selectionSwitchesTheForm()
{
    Page p;
    p.page.show();
    p.click(p.item("0x2000"));
    auto *first = qobject_cast<IndexForm *>(p.form());
    QVERIFY(first);
    QCOMPARE(p.page.getCurSelectionType(), 2);
    QCOMPARE(p.page.getCurrentIndex(), quint16(0x2000));
    first->setActiveTab(QStringLiteral("Description"));
    // textCursor() returns a copy, but text inserted through it goes into the editor's own
    // document, so this works as unsaved typing.
    QTextCursor typing = first->findChild<QTextEdit *>("textEdit")->textCursor();
    typing.insertText(QStringLiteral("unsaved"));

    // Clicking the shown object again keeps the form and its edits.
    p.click(p.item("0x2000"));
    // The pointer comparison has to come first: had the click built a new form, "first" would
    // point to a deleted widget and the next line must not use it.
    QCOMPARE(qobject_cast<IndexForm *>(p.form()), first);
    QCOMPARE(first->findChild<QTextEdit *>("textEdit")->toPlainText(), QStringLiteral("unsaved"));

    // Leaving saves; the tab goes on to the next form.
    p.click(p.subItem("0x2000", "3 - "));
    QVERIFY(qobject_cast<SubIndexForm *>(p.form()));
    QCOMPARE(p.page.getCurSelectionType(), 3);
    // Both start at 0 and are expected as 0x2000 and 3, so the checks prove that the call filled
    // them in.
    quint16 index = 0;
    quint8 sub = 0;
    QVERIFY(p.page.getCurrentSubIndex(index, sub));
    QCOMPARE(index, quint16(0x2000));
    QCOMPARE(sub, quint8(3));
    // Read straight from the database: no save was called in this case, so the text can only have
    // been stored by leaving the form.
    Index stored;
    QVERIFY(p.db.getIndexData(0, 0x2000, stored));
    QCOMPARE(stored.description, QStringLiteral("unsaved"));
    p.click(p.item("0x2001"));
    auto *second = qobject_cast<IndexForm *>(p.form());
    QVERIFY(second);
    QCOMPARE(second->getActiveTab(), QStringLiteral("Description"));

    // Segments: the segment form for the three with a form; the variable
    // segment keeps the shown form.
    p.click(p.item("Network Variable Segment"));
    QCOMPARE(qobject_cast<IndexForm *>(p.form()), second);
    p.click(p.item("Manufacturer Segment"));
    QVERIFY(qobject_cast<ManufacturerSegmentForm *>(p.form()));
    QCOMPARE(p.page.getCurSelectionType(), 1);
    saveScreenshot(&p.page, QStringLiteral("objectdictionary-segment-form"));
    // A QPointer turns null when its widget is destroyed. Unlike an object, a segment clicked
    // again gets a new form, and the old one must be gone by the time the click returns.
    QPointer<QWidget> segmentForm = p.form();
    p.click(p.item("Manufacturer Segment"));
    QVERIFY(!segmentForm);
    QVERIFY(qobject_cast<ManufacturerSegmentForm *>(p.form()));
    // Still two panes, so the new form took the old one's place instead of being added next to it.
    QCOMPARE(p.page.findChild<QSplitter *>("splitter")->count(), 2);

    // Expert mode drops the form; the same object then gets a new editor.
    p.click(p.item("0x2001"));
    QPointer<QWidget> editor = p.form();
    p.page.handleExpertMode(true);
    QVERIFY(!editor);
    QVERIFY(qobject_cast<EmtyTreeForm *>(p.form()));
    p.click(p.item("0x2001"));
    QVERIFY(qobject_cast<IndexForm *>(p.form()));
}

// Outside the manufacturer segment the form is shown but disabled until expert mode is on. Each
// switch of the mode drops the form, so the object has to be clicked again before its state can be
// read. The CiA 510 flag opens 0x1800 with expert mode off.
void TestObjectDictionaryForm::expertModeDecidesWhatIsEditable()
{
    Page p;
    p.click(p.item("0x1018"));
    QVERIFY(!p.form()->isEnabled());
    p.click(p.item("0x2001"));
    QVERIFY(p.form()->isEnabled());
    p.page.handleExpertMode(true);
    p.click(p.item("0x1018"));
    QVERIFY(p.form()->isEnabled());
    p.page.handleExpertMode(false);
    p.page.setOnlyCia510Flag(true);
    p.click(p.item("0x1800"));
    QVERIFY(p.form()->isEnabled());
}

void TestObjectDictionaryForm::generatorOutputLinks()
{
    Page p;
    p.page.show();
    // Gives the tree a current item first, so that the later check can show that the jump clears
    // it. The jump selects its target without making it current.
    p.tree()->setCurrentItem(p.item("0x2000"));
    // The main window calls the page by these signatures.
    QVERIFY(QMetaObject::invokeMethod(&p.page, "gotoIndex", Q_ARG(quint16, 0x1A00)));
    QTreeWidgetItem *object = p.item("0x1a00");
    QCOMPARE(p.tree()->selectedItems(), QList<QTreeWidgetItem *>{object});
    QVERIFY(object->isExpanded());
    QVERIFY(object->parent()->isExpanded());
    QVERIFY(!p.tree()->currentItem());
    QVERIFY(qobject_cast<IndexForm *>(p.form()));

    QVERIFY(QMetaObject::invokeMethod(&p.page, "gotoSubIndex", Q_ARG(quint16, 0x1018), Q_ARG(quint8, 4)));
    QCOMPARE(p.tree()->selectedItems(), QList<QTreeWidgetItem *>{p.subItem("0x1018", "4 - ")});
    QVERIFY(qobject_cast<SubIndexForm *>(p.form()));

    // An object that is not in the tree changes nothing else.
    QWidget *shown = p.form();
    p.page.gotoIndex(0x3333);
    QCOMPARE(p.form(), shown);
}

// Clears the segment that is current, after one confirmation. With an object current instead, the
// same call does nothing and asks nothing, which is why a single answer is scripted for two calls.
void TestObjectDictionaryForm::clearSegment()
{
    ScriptedPrompt prompt;
    Page p;
    p.page.handleExpertMode(true);
    const Prompt::Message question = clearSegmentQuestion(QStringLiteral("Device Profile Segment"));
    prompt.message(question, QMessageBox::Ok);
    p.tree()->setCurrentItem(p.item("Device Profile Segment"));
    p.page.clearSegment();
    settle();
    QVERIFY(!p.db.existIndex(0, 0x6000));
    QVERIFY(p.db.existIndex(0, 0x2000));
    QVERIFY(p.children("Device Profile Segment").isEmpty());
    p.tree()->setCurrentItem(p.item("0x2000"));
    p.page.clearSegment();
    settle();
    QVERIFY(p.db.existIndex(0, 0x2000));
    // The one scripted answer was used up, so the question did appear in the first call.
    QCOMPARE(prompt.pending(), 0);
}


// The Delete key in the tree follows the same limits as the menu: the manufacturer segment without
// expert mode, every object with it, and sub-index 0 in neither.
void TestObjectDictionaryForm::deleteKeyGoesToTheEditCommand()
{
    ScriptedPrompt prompt;
    Page p;
    p.page.show();
    // Outside the manufacturer segment nothing happens without expert mode.
    p.tree()->setCurrentItem(p.item("0x1000"));
    QTest::keyClick(p.tree(), Qt::Key_Delete);
    p.tree()->setCurrentItem(p.subItem("0x1018", "1 - "));
    QTest::keyClick(p.tree(), Qt::Key_Delete);
    // Sub-index 0 is never deleted by the key.
    p.tree()->setCurrentItem(p.subItem("0x2000", "0 - "));
    QTest::keyClick(p.tree(), Qt::Key_Delete);
    settle();
    QVERIFY(p.db.existIndex(0, 0x1000));
    QVERIFY(p.db.existSubIndex(0, 0x1018, 1));
    QVERIFY(p.db.existSubIndex(0, 0x2000, 0));

    // A sub-index counts by its object.
    p.tree()->setCurrentItem(p.subItem("0x2000", "1 - "));
    QTest::keyClick(p.tree(), Qt::Key_Delete);
    p.tree()->setCurrentItem(p.item("0x2001"));
    QTest::keyClick(p.tree(), Qt::Key_Delete);
    settle();
    QVERIFY(!p.db.existSubIndex(0, 0x2000, 1));
    QVERIFY(!p.item("0x2001"));

    // In expert mode every object; Copy of a sub-index does nothing.
    p.page.handleExpertMode(true);
    p.tree()->setCurrentItem(p.subItem("0x1018", "0 - "));
    QTest::keyClick(p.tree(), Qt::Key_Delete);
    p.tree()->setCurrentItem(p.subItem("0x1018", "2 - "));
    // The saved object is the page's clipboard and holds whole objects. Copying a sub-index must
    // leave it empty, so reading it back fails.
    p.page.menuActionRequest(BaseMainForm::Copy);
    ObjectDataBase::INDEX_DATA_T saved;
    QVERIFY(!p.db.getSavedIndex(saved));
    QTest::keyClick(p.tree(), Qt::Key_Delete);
    settle();
    QVERIFY(p.db.existSubIndex(0, 0x1018, 0));
    QVERIFY(!p.db.existSubIndex(0, 0x1018, 2));
    QCOMPARE(prompt.pending(), 0);

    // Delete in the filter field edits the filter text.
    auto *filter = p.page.findChild<QLineEdit *>("leFilter");
    filter->setText(QStringLiteral("abc"));
    // With the cursor in front of the "a", Delete takes out that one character. Had the tree
    // caught the key, the text would still be "abc".
    filter->setCursorPosition(0);
    QTest::keyClick(filter, Qt::Key_Delete);
    QCOMPARE(filter->text(), QStringLiteral("bc"));
}

// The filter ignores case, shows each hit together with its parents and expands the way down to
// it. The expansion from before filtering is recorded at the first character and put back when the
// field is cleared.
void TestObjectDictionaryForm::filterHidesAndRestores()
{
    Page p;
    auto *filter = p.page.findChild<QLineEdit *>("leFilter");
    p.item("Manufacturer Segment")->setExpanded(true);
    p.item("0x2001")->setExpanded(true);

    // One character goes in first on purpose: the expansion is recorded at that step, and a longer
    // text set at once would record nothing to restore.
    filter->setText(QStringLiteral("o"));
    filter->setText(QStringLiteral("OUTPUT 2"));
    QVERIFY(!p.item("Manufacturer Segment")->isHidden());
    QVERIFY(!p.item("0x2000")->isHidden());
    QVERIFY(p.item("0x2000")->isExpanded());
    QVERIFY(!p.subItem("0x2000", "2 - ")->isHidden());
    QVERIFY(p.subItem("0x2000", "1 - ")->isHidden());
    QVERIFY(p.item("0x2001")->isHidden());
    QVERIFY(p.item("Communication Segment")->isHidden());

    // A segment's own text: its objects shown and expanded, their
    // sub-indices only where they match themselves.
    filter->setText(QStringLiteral("device PROFILE"));
    QVERIFY(!p.item("Device Profile Segment")->isHidden());
    QVERIFY(!p.item("0x6000")->isHidden());
    QVERIFY(p.item("0x6000")->isExpanded());
    QVERIFY(p.subItem("0x6000", "1 - ")->isHidden());
    QVERIFY(p.item("0x2000")->isHidden());
    saveScreenshot(&p.page, QStringLiteral("objectdictionary-filter"));

    // Clearing brings back every item with the expansion from before the
    // first character; items not recorded stay collapsed.
    filter->clear();
    QTreeWidgetItemIterator it(p.tree());
    for (; *it; ++it)
        QVERIFY2(!(*it)->isHidden(), qPrintable((*it)->text(0)));
    QVERIFY(p.item("Manufacturer Segment")->isExpanded());
    QVERIFY(p.item("0x2001")->isExpanded());
    QVERIFY(!p.item("0x2000")->isExpanded());
    QVERIFY(!p.item("0x6000")->isExpanded());
    QVERIFY(!p.item("Device Profile Segment")->isExpanded());

    // The states were dropped with the clearing: a new round records anew.
    p.item("0x2001")->setExpanded(false);
    filter->setText(QStringLiteral("x"));
    filter->clear();
    QVERIFY(!p.item("0x2001")->isExpanded());
    // Outside a filter round nothing is recorded for the item, so resetting it collapses it.
    p.page.resetExpandedState(p.item("Manufacturer Segment"));
    QVERIFY(!p.item("Manufacturer Segment")->isExpanded());
}

// In the expected lists "-" is a separator and an entry in square brackets is disabled. An empty
// list means that no menu opens at all, not a menu without entries.
void TestObjectDictionaryForm::contextMenus_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<bool>("expert");
    QTest::addColumn<QStringList>("expected");

    const QStringList segment{QStringLiteral("Set 'default' attribute for all objects"),
                              QStringLiteral("Clear 'default' attribute for all objects"),
                              QStringLiteral("-"),
                              QStringLiteral("Set 'limit check' attribute for all objects"),
                              QStringLiteral("Clear 'limit check' attribute for all objects"),
                              QStringLiteral("-"),
                              QStringLiteral("Set 'default in EDS' attribute for all objects to 'as defaultvalue'"),
                              QStringLiteral("Clear 'default EDS' attribute for all objects"),
                              QStringLiteral("-"),
                              QStringLiteral("Implementation type 'managed variables' for all objects"),
                              QStringLiteral("-"),
                              QStringLiteral("Clear segment (delete all objects)")};
    const QStringList object{QStringLiteral("Copy Index"), QStringLiteral("Cut Index"),
                             QStringLiteral("Paste Index .. "), QStringLiteral("Duplicate Index"),
                             QStringLiteral("-"), QStringLiteral("Remove Index")};
    const QStringList subHead{QStringLiteral("Add Sub at next free position"),
                              QStringLiteral("Add Sub at defined position"), QStringLiteral("Duplicate Sub"),
                              QStringLiteral("-")};
    // Sub-index 0 is never moved.
    const QStringList renumber{QStringLiteral("-"), QStringLiteral("Increment sub index"),
                               QStringLiteral("Decrement sub index"), QStringLiteral("Move sub index to ...")};
    QStringList renumberZero = renumber;
    renumberZero.last() = QStringLiteral("[Move sub index to ...]");

    QTest::newRow("segment") << "Communication Segment" << QString() << false << segment;
    QTest::newRow("manufacturer object") << "0x2000" << QString() << false << object;
    QTest::newRow("communication object") << "0x1018" << QString() << false << QStringList();
    QTest::newRow("communication object, expert") << "0x1018" << QString() << true << object;
    QTest::newRow("array sub 1") << "0x2000" << "1 - " << false
                                 << subHead + QStringList{QStringLiteral("Remove Sub")} + renumber;
    QTest::newRow("array sub 0") << "0x2000" << "0 - " << false
                                 << subHead + QStringList{QStringLiteral("[Remove Sub]")} + renumberZero;
    // The renumbering entries are absent for 0x1018 even in expert mode, while 0x2000 offers them
    // without it.
    QTest::newRow("record sub, expert") << "0x1018" << "2 - " << true
                                        << subHead + QStringList{QStringLiteral("Remove Sub")};
    QTest::newRow("record sub") << "0x1018" << "2 - " << false << QStringList();
    QTest::newRow("var sub, expert") << "0x1000" << "0 - " << true << QStringList();
}

void TestObjectDictionaryForm::contextMenus()
{
    QFETCH(QString, object);
    QFETCH(QString, sub);
    QFETCH(bool, expert);
    QFETCH(QStringList, expected);

    ScriptedPrompt prompt;
    Page p;
    p.page.handleExpertMode(expert);
    p.tree()->setCurrentItem(sub.isEmpty() ? p.item(object) : p.subItem(object, sub));
    QStringList shown;
    // The handler notes the entries and returns a null action, which closes the menu without
    // running a command.
    prompt.menu([&shown](QMenu *menu) {
        shown = menuEntries(menu);
        return static_cast<QAction *>(nullptr);
    });
    // The point is the same in every row, so the menu has to follow the current item and not
    // whatever lies under the point.
    emit p.tree()->customContextMenuRequested(QPoint(5, 5));
    // No menu leaves the scripted step unused.
    QCOMPARE(prompt.pending(), expected.isEmpty() ? 1 : 0);
    QCOMPARE(shown, expected);
    // No menu may remain as a child of the page, or they would pile up with each right click.
    QVERIFY(p.page.findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
}

// Runs commands through their menu entries and checks the database afterwards. The removal and the
// bulk command follow each other without a settle() in between, so the second runs while the tree
// still waits for its refresh.
void TestObjectDictionaryForm::contextMenuCommands()
{
    ScriptedPrompt prompt;
    Page p;
    const Prompt::Message question = clearSegmentQuestion(QStringLiteral("Manufacturer Segment"));
    p.tree()->setCurrentItem(p.item("Manufacturer Segment"));
    prompt.menu(chooseEntry(QStringLiteral("Clear segment (delete all objects)"))).message(question, QMessageBox::Cancel);
    emit p.tree()->customContextMenuRequested(QPoint(5, 5));
    settle();
    QVERIFY(p.db.existIndex(0, 0x2000));

    // Object and bulk commands run from their entries.
    p.tree()->setCurrentItem(p.item("0x2000"));
    prompt.menu(chooseEntry(QStringLiteral("Remove Index")));
    emit p.tree()->customContextMenuRequested(QPoint(5, 5));
    p.tree()->setCurrentItem(p.item("Manufacturer Segment"));
    prompt.menu(chooseEntry(QStringLiteral("Clear 'default' attribute for all objects")));
    emit p.tree()->customContextMenuRequested(QPoint(5, 5));
    settle();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(!p.db.existIndex(0, 0x2000));
    ObjectDataBase::SUBINDEX_DATA_T record;
    QVERIFY(p.db.getSubIndexData(0, 0x2001, 1, record));
    QVERIFY(!record.defaultineds);

    // Without a current item there is no menu.
    p.tree()->setCurrentItem(nullptr);
    prompt.menu(chooseEntry(QString()));
    emit p.tree()->customContextMenuRequested(QPoint(5, 5));
    // The count stays at 1 because no menu opened to take the scripted step.
    QCOMPARE(prompt.pending(), 1);
}

QTEST_MAIN(TestObjectDictionaryForm)
#include "tst_objectdictionaryform.moc"
