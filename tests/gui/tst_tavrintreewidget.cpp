// The object browsers' tree: filtering with the ancestors of each hit,
// restoring the user's expansion, the header menu, keyboard navigation and
// its user setting, and the lookup of an object's item.

#include "tavrintreewidget.h"

#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

// Drives the tree widget through filter texts, its header menu and key events, and checks which
// items end up visible, expanded, current or activated. Each test builds its own Tree, whose
// helper lists turn the widget's state into something comparable. What outlives a Tree is the user
// settings, so initTestCase() sets the application names first and init() empties the settings
// before each run. The metatype declared here lets value<QTreeWidgetItem *>() unpack an item that
// a signal spy recorded.
Q_DECLARE_METATYPE(QTreeWidgetItem *)

namespace {

QSettings userSettings()
{
    // QSettings cannot be copied, so this relies on C++17 building the unnamed object directly in
    // the caller; returning a local variable would not compile.
    return QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

// Communication
//   SDO Server
//     0x1200 Server SDO parameter
//   Heartbeat 0x1017
// Manufacturer
//   0x2000 Speed
//     Sub 1 Speed limit
//   0x1a00 TPDO mapping
struct Tree
{
    // Owns all the items below and deletes them with itself, so the pointers are valid only as
    // long as this Tree.
    TavrinTreeWidget widget;
    QTreeWidgetItem *communication;
    QTreeWidgetItem *sdo;
    QTreeWidgetItem *server;
    QTreeWidgetItem *heartbeat;
    QTreeWidgetItem *manufacturer;
    QTreeWidgetItem *speed;
    QTreeWidgetItem *limit;
    QTreeWidgetItem *mapping;

    Tree()
    {
        widget.setObjectName(QStringLiteral("treeWidget"));
        communication = new QTreeWidgetItem(&widget, {QStringLiteral("Communication")});
        sdo = new QTreeWidgetItem(communication, {QStringLiteral("SDO Server")});
        server = new QTreeWidgetItem(sdo, {QStringLiteral("0x1200 Server SDO parameter")});
        // The second column is a decoy: if the filter read it, "speed" would also bring up this
        // item and its parent Communication.
        heartbeat = new QTreeWidgetItem(communication, {QStringLiteral("Heartbeat 0x1017"), QStringLiteral("speed")});
        manufacturer = new QTreeWidgetItem(&widget, {QStringLiteral("Manufacturer")});
        speed = new QTreeWidgetItem(manufacturer, {QStringLiteral("0x2000 Speed")});
        limit = new QTreeWidgetItem(speed, {QStringLiteral("Sub 1 Speed limit")});
        mapping = new QTreeWidgetItem(manufacturer, {QStringLiteral("0x1a00 TPDO mapping")});
    }
    // Lists the items in tree order, parents before children. visible() and expanded() keep this
    // order, so expected lists have to follow it.
    QList<QTreeWidgetItem *> all() const
    {
        return {communication, sdo, server, heartbeat, manufacturer, speed, limit, mapping};
    }
    QList<QTreeWidgetItem *> visible() const
    {
        QList<QTreeWidgetItem *> shown;
        for (QTreeWidgetItem *item : all()) {
            // isHidden() reads the item's own flag, not that of its ancestors: an item below a
            // hidden parent still counts as shown unless it is hidden itself.
            if (!item->isHidden())
                shown << item;
        }
        return shown;
    }
    QList<QTreeWidgetItem *> expanded() const
    {
        QList<QTreeWidgetItem *> open;
        for (QTreeWidgetItem *item : all()) {
            if (item->isExpanded())
                open << item;
        }
        return open;
    }
    // Needs addHeaderButton() to have run, because the button found in the header is used at once.
    // Returns null when no entry has exactly this text.
    QAction *menuEntry(const QString &text)
    {
        for (QAction *action : widget.header()->findChild<QPushButton *>()->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
};

} // namespace

class TestTavrinTreeWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void filter_data();
    void filter();
    void restoreAfterFilter_data();
    void restoreAfterFilter();
    void headerMenu();
    void keyboardNavigation_data();
    void keyboardNavigation();
    void storedNavigationStartsOn();
    void indexItem();
};

void TestTavrinTreeWidget::initTestCase()
{
    // The spy on itemActivated() can record the item argument only if its type is known at run
    // time.
    qRegisterMetaType<QTreeWidgetItem *>();
    // userSettings() builds its object from these two names, so they must be set before init()
    // first runs.
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
}

void TestTavrinTreeWidget::init()
{
    // A value kept from an earlier test or program run would break headerMenu(), which expects the
    // key to be missing.
    userSettings().clear();
}

void TestTavrinTreeWidget::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("expanded");
    // Ancestors of a hit are shown and expanded; the direct children of a
    // hit are shown; column 1 is not looked at.
    QTest::newRow("other case, two levels down")
        << "sdo par" << QStringList{"Communication", "SDO Server", "0x1200 Server SDO parameter"}
        << QStringList{"Communication", "SDO Server", "0x1200 Server SDO parameter"};
    // Matches both "SDO Server" and its child "0x1200 Server SDO parameter"; Communication appears
    // as ancestor, while Heartbeat, a sibling without a hit, is hidden.
    QTest::newRow("hit with children")
        << "sdo" << QStringList{"Communication", "SDO Server", "0x1200 Server SDO parameter"}
        << QStringList{"Communication", "SDO Server", "0x1200 Server SDO parameter"};
    QTest::newRow("speed: column 0 only")
        << "speed" << QStringList{"Manufacturer", "0x2000 Speed", "Sub 1 Speed limit"}
        << QStringList{"Manufacturer", "0x2000 Speed", "Sub 1 Speed limit"};
    // "Sub 1 Speed limit" stays hidden although its parent is shown and expanded: it is a
    // grandchild of the hit, and only direct children come along.
    QTest::newRow("top-level hit keeps its children")
        << "manufact" << QStringList{"Manufacturer", "0x2000 Speed", "0x1a00 TPDO mapping"}
        << QStringList{"Manufacturer", "0x2000 Speed", "0x1a00 TPDO mapping"};
    QTest::newRow("no hit") << "xyz" << QStringList{} << QStringList{};
}

void TestTavrinTreeWidget::filter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, expanded);

    Tree tree;
    tree.widget.setNewFilterText(text);
    // The data rows are made before any Tree exists, so they name items by text. This is
    // unambiguous because the eight texts of column 0 all differ.
    auto texts = [](const QList<QTreeWidgetItem *> &items) {
        QStringList out;
        for (QTreeWidgetItem *item : items)
            out << item->text(0);
        return out;
    };
    QCOMPARE(texts(tree.visible()), visible);
    QCOMPARE(texts(tree.expanded()), expanded);
}

void TestTavrinTreeWidget::restoreAfterFilter_data()
{
    QTest::addColumn<QStringList>("typed"); // the filter texts in turn, before clearing
    QTest::addColumn<bool>("restored");     // the expansion from before comes back
    QTest::newRow("typed letter by letter") << QStringList{"s", "sp", "spe"} << true;
    // With no shorter text typed first, clearing is expected to leave every item collapsed,
    // including the two that were open before.
    QTest::newRow("pasted at once") << QStringList{"spe"} << false;
}

void TestTavrinTreeWidget::restoreAfterFilter()
{
    QFETCH(QStringList, typed);
    QFETCH(bool, restored);

    Tree tree;
    // Opens a branch without any hit for "spe", so a restored expansion cannot be confused with
    // the Manufacturer branch that the filter opens.
    tree.communication->setExpanded(true);
    tree.sdo->setExpanded(true);
    for (const QString &text : typed)
        tree.widget.setNewFilterText(text);
    tree.widget.setNewFilterText(QString());
    QCOMPARE(tree.visible(), tree.all());
    if (restored)
        QCOMPARE(tree.expanded(), (QList<QTreeWidgetItem *>{tree.communication, tree.sdo}));
    else
        QCOMPARE(tree.expanded(), QList<QTreeWidgetItem *>());
}

void TestTavrinTreeWidget::headerMenu()
{
    Tree tree;
    tree.widget.addHeaderButton();
    auto *button = tree.widget.header()->findChild<QPushButton *>();
    QVERIFY(button);
    QCOMPARE(button->maximumWidth(), 25);
    QVERIFY(button->isFlat());
    QStringList texts;
    for (QAction *action : button->menu()->actions())
        texts << action->text();
    // Compares the whole list in order. A separator would show up here as an extra empty text,
    // since actions() returns it too.
    QCOMPARE(texts, (QStringList{"Collapse all", "Expand all", "Keyboard navigation"}));
    QAction *navigation = tree.menuEntry(QStringLiteral("Keyboard navigation"));
    QVERIFY(navigation->isCheckable());
    QVERIFY(!navigation->isChecked());
    QCOMPARE(navigation->toolTip(), QStringLiteral("Navigate through the object browser with the keyboard."));
    // Building the button must not write the setting: init() removed the key, and it has to be
    // still missing.
    QVERIFY(!userSettings().contains(QStringLiteral("Env/treeWidget_KeyboardNav")));

    tree.menuEntry(QStringLiteral("Expand all"))->trigger();
    // Leaves count as well: Expand all has to set the flag on all eight items, even those without
    // children.
    QCOMPARE(tree.expanded(), tree.all());
    tree.menuEntry(QStringLiteral("Collapse all"))->trigger();
    QCOMPARE(tree.expanded(), QList<QTreeWidgetItem *>());
}

void TestTavrinTreeWidget::keyboardNavigation_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestTavrinTreeWidget::keyboardNavigation()
{
    QFETCH(bool, on);

    Tree tree;
    tree.widget.addHeaderButton();
    // Down moves to the next visible row. With the tree collapsed, it would go from Communication
    // to Manufacturer instead of to SDO Server.
    tree.widget.expandAll();
    // In the "off" row the entry is already unchecked, so this call changes nothing, and the
    // missing key reads as false.
    tree.menuEntry(QStringLiteral("Keyboard navigation"))->setChecked(on);
    QCOMPARE(userSettings().value(QStringLiteral("Env/treeWidget_KeyboardNav")).toBool(), on);
    tree.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree.widget));
    tree.widget.setCurrentItem(tree.communication);
    // Created after setCurrentItem() because, with navigation on, that call activates an item too,
    // as storedNavigationStartsOn() checks. An earlier spy would count 3 instead of 2.
    QSignalSpy activated(&tree.widget, &QTreeWidget::itemActivated);
    QTest::keyClick(&tree.widget, Qt::Key_Down);
    QTest::keyClick(&tree.widget, Qt::Key_Down);
    if (on) {
        QCOMPARE(activated.count(), 2);
        QCOMPARE(activated.at(0).at(0).value<QTreeWidgetItem *>(), tree.sdo);
        QCOMPARE(activated.at(1).at(0).value<QTreeWidgetItem *>(), tree.server);
        QCOMPARE(activated.at(1).at(1).toInt(), 0);
    } else {
        QCOMPARE(activated.count(), 0);
        // Without navigation the keys still move the current item; only the activation is absent.
        QCOMPARE(tree.widget.currentItem(), tree.server);
    }
}

void TestTavrinTreeWidget::storedNavigationStartsOn()
{
    // Has to be stored before addHeaderButton(), after which the entry is expected to be checked
    // already.
    userSettings().setValue(QStringLiteral("Env/treeWidget_KeyboardNav"), true);
    Tree tree;
    tree.widget.addHeaderButton();
    QVERIFY(tree.menuEntry(QStringLiteral("Keyboard navigation"))->isChecked());
    QSignalSpy activated(&tree.widget, &QTreeWidget::itemActivated);
    // Going from no current item to Manufacturer is one change and gives one activation, without a
    // key press or a shown window.
    tree.widget.setCurrentItem(tree.manufacturer);
    QCOMPARE(activated.count(), 1);
}

void TestTavrinTreeWidget::indexItem()
{
    Tree tree;
    // Only the children of top-level items are searched, in lower case.
    QCOMPARE(tree.widget.getIndexItem(0x1A00), tree.mapping);
    QCOMPARE(tree.widget.getIndexItem(0x2000), tree.speed);
    // The item exists but lies two levels below Communication, inside SDO Server, so the lookup
    // does not reach it.
    QCOMPARE(tree.widget.getIndexItem(0x1200), nullptr);
    tree.mapping->setText(0, QStringLiteral("0x1A00 TPDO mapping"));
    QCOMPARE(tree.widget.getIndexItem(0x1A00), nullptr);
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestTavrinTreeWidget)
#include "tst_tavrintreewidget.moc"
