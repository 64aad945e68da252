// The object dictionary page in the main window: the tree of the shown
// CANopen line, clicks that switch the editor beside it, expert mode and
// line switches, with the real mouse on the real widgets.

#include "appfixture.h"
#include "../gui/objectdictionary/odfixture.h"

#include "emtytreeform.h"
#include "indexform.h"
#include "manufacturersegmentform.h"
#include "objectdictionaryform.h"
#include "subindexform.h"
#include "tavrintreewidget.h"

#include <QSplitter>
#include <QTabWidget>

namespace {

const QString AddQuestion = QStringLiteral("Do you want to add a new line?");
// Goes through the same desktop.choose() call as a line number such as 0, but requests a new line,
// which first brings up AddQuestion.
constexpr int Add = 255;

// Looks every widget up again on each call, because a click can replace the editor; a pointer kept
// from form() or item() may outlive its target.
struct ObjectPage
{
    ObjectDictionaryForm *page;
    TavrinTreeWidget *tree() const { return page->findChild<TavrinTreeWidget *>("treeWidget"); }
    QWidget *form() const { return page->findChild<QSplitter *>("splitter")->widget(1); }
    // Returns the first match at any depth, or null. Matching is case-sensitive, so hex digits
    // must be written as the tree shows them: "0xa000" finds "0xa000 - $NODEID obj", "0xA000"
    // would not.
    QTreeWidgetItem *item(const QString &prefix) const
    {
        const auto hits = tree()->findItems(prefix, Qt::MatchStartsWith | Qt::MatchRecursive | Qt::MatchCaseSensitive);
        return hits.isEmpty() ? nullptr : hits.first();
    }
    QStringList topLevel() const
    {
        QStringList texts;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            texts << tree()->topLevelItem(i)->text(0);
        return texts;
    }
    // A mouse click on the item, its parents expanded first.
    void click(QTreeWidgetItem *target) const
    {
        // A failing QVERIFY leaves only click(); the calling test carries on with the failure
        // recorded.
        QVERIFY(target);
        for (QTreeWidgetItem *parent = target->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        tree()->scrollToItem(target);
        QCoreApplication::processEvents();
        // The rectangle is in viewport coordinates, hence the click on viewport() below. It is
        // only valid once the parents are expanded.
        const QRect rect = tree()->visualItemRect(target);
        QVERIFY(rect.isValid());
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

} // namespace

class TestObjectDictionaryPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void browsingAndEditing();
};

void TestObjectDictionaryPage::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
}

void TestObjectDictionaryPage::browsingAndEditing()
{
    // Declared before the desktop, so it is destroyed after it and can still answer during the
    // window's teardown.
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    auto *page = desktop.window()->findChild<ObjectDictionaryForm *>();
    QVERIFY(page);
    QVERIFY(desktop.pages().contains(QStringLiteral("CANopen Object Dictionary")));
    desktop.toolBox()->setCurrentWidget(page);
    desktop.window()->resize(1200, 900);
    ObjectPage p{page};

    // The tree follows the objects as they are written.
    odfixture::addObjects(*desktop.db());
    Desktop::settle();
    // The parentheses around the list keep its commas from splitting the macro's arguments.
    QCOMPARE(p.topLevel(), (QStringList{"Communication Segment", "Manufacturer Segment", "Device Profile Segment",
                                        "Network Variable Segment"}));
    QCOMPARE(p.item("0x1800")->foreground(0).color(), QColor(199, 21, 133));
    // NoBrush means the item sets no colour of its own, unlike 0x1800 above.
    QCOMPARE(p.item("0x6000")->foreground(0).style(), Qt::NoBrush);
    QCOMPARE(p.item("0xa000")->text(0), QStringLiteral("0xa000 - $NODEID obj"));
    QVERIFY(!p.item("0x0fff") && !p.item("0xc000"));

    // Expert mode off: only the manufacturer segment is editable.
    desktop.action("actionEnable_Expert_Mode")->setChecked(false);
    p.click(p.item("0x1018"));
    QVERIFY(qobject_cast<IndexForm *>(p.form()));
    QVERIFY(!p.form()->isEnabled());
    p.click(p.item("0x2001"));
    auto *editor = qobject_cast<IndexForm *>(p.form());
    QVERIFY(editor && editor->isEnabled());
    editor->setActiveTab(QStringLiteral("Description"));
    saveScreenshot(desktop.window(), QStringLiteral("objectdictionary-page"));

    // Object, sub-index, object: the tab goes along.
    p.click(p.item("0x2000"));
    editor = qobject_cast<IndexForm *>(p.form());
    QVERIFY(editor);
    QCOMPARE(editor->getActiveTab(), QStringLiteral("Description"));
    // A QPointer turns null when its editor is deleted, which separates a reused editor from a
    // fresh one: the second click on 0x2000 must keep the instance, the sub-index must destroy it.
    QPointer<IndexForm> shown = editor;
    p.click(p.item("0x2000"));
    QCOMPARE(qobject_cast<IndexForm *>(p.form()), shown.data());
    p.click(p.item("0x2000")->child(1));
    QVERIFY(!shown);
    QVERIFY(qobject_cast<SubIndexForm *>(p.form()));
    p.click(p.item("0x2001"));
    // The editor that had this tab open is gone by now, so the tab must have been remembered
    // outside it, across the sub-index editor.
    QCOMPARE(qobject_cast<IndexForm *>(p.form())->getActiveTab(), QStringLiteral("Description"));
    p.click(p.item("Device Profile Segment"));
    QVERIFY(qobject_cast<ManufacturerSegmentForm *>(p.form()));

    desktop.action("actionEnable_Expert_Mode")->setChecked(true);
    // The switch alone replaces the editor; no item is clicked in between.
    QVERIFY(qobject_cast<EmtyTreeForm *>(p.form()));
    p.click(p.item("0x1018"));
    QVERIFY(p.form()->isEnabled());

    // A new line shows its own objects; going back shows line 0's again.
    prompt.message(ScriptedPrompt::box(QMessageBox::Question, AddQuestion, QString(),
                                       QMessageBox::Yes | QMessageBox::No),
                   QMessageBox::Yes);
    desktop.choose(Add);
    Desktop::settle();
    // Zero pending proves the question really appeared and used up the scripted answer, which had
    // to be queued before choose().
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.shownLine(), 1);
    QVERIFY(!p.item("0x2000"));
    QVERIFY(p.item("0x1018"));
    QVERIFY(qobject_cast<EmtyTreeForm *>(p.form()));
    desktop.choose(0);
    Desktop::settle();
    QCOMPARE(p.item("0x2000")->text(0), QStringLiteral("0x2000 - Outputs"));
}

QTEST_MAIN(TestObjectDictionaryPage)
#include "tst_objectdictionarypage.moc"
