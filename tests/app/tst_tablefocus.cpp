// The keyboard in the tables of the pages, through the real window: Tab and
// Shift+Tab move between the cells of a table, Ctrl+Tab and Ctrl+Shift+Tab
// move the focus out of it, also from a cell being edited, on every page
// of every line. Ctrl+Tab leaves a multi-line text field as well, and from
// the first widget of each page it reaches the page's buttons and the page
// list.

#include "settingsfixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBox>
#include <QTreeWidget>

namespace {

constexpr quint8 Transmit = 0x55;

bool within(QWidget *widget, QWidget *container)
{
    return widget && (widget == container || container->isAncestorOf(widget));
}

// The tables of the page on show that take Tab for their cells.
QList<QAbstractItemView *> tabTables(QWidget *page)
{
    QList<QAbstractItemView *> tables;
    for (QAbstractItemView *view : page->findChildren<QAbstractItemView *>()) {
        if (view->tabKeyNavigation() && view->isVisible() && view->isEnabled()
            && (view->focusPolicy() & Qt::TabFocus) && view->model())
            tables << view;
    }
    return tables;
}

// Puts the focus on the table's first cell, if it has one (a table that
// edits the current cell gives it to the cell's editor).
bool focusTable(QAbstractItemView *table)
{
    table->setFocus(Qt::MouseFocusReason);
    if (table->model()->rowCount() > 0)
        table->setCurrentIndex(table->model()->index(0, 0));
    return within(QApplication::focusWidget(), table);
}

// Whether the widget lies in the cells of an item view (an editor or a
// cell's widget).
bool inCells(QWidget *widget)
{
    for (QWidget *w = widget->parentWidget(); w && w->parentWidget(); w = w->parentWidget()) {
        auto *view = qobject_cast<QAbstractItemView *>(w->parentWidget());
        if (view && view->viewport() == w)
            return true;
    }
    return false;
}

bool takesTabFocus(QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled()
        && !widget->focusProxy() && !inCells(widget);
}

// The page's first widget in the focus chain that the keyboard can reach.
QWidget *firstFocusWidget(QWidget *page)
{
    for (QWidget *w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && takesTabFocus(w))
            return w;
    }
    return nullptr;
}

// The buttons of the page that the keyboard can reach.
QList<QAbstractButton *> pageButtons(QWidget *page)
{
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        if ((qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button)) && takesTabFocus(button))
            buttons << button;
    }
    return buttons;
}

// The widgets that Ctrl+Tab gives the focus to, from the focus widget on,
// until the focus comes back to where it started (at most `limit` keys).
QList<QWidget *> ctrlTabRound(int limit = 400)
{
    QList<QWidget *> reached;
    QWidget *start = QApplication::focusWidget();
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QWidget *now = QApplication::focusWidget();
        if (!now || now == start)
            break;
        reached << now;
    }
    return reached;
}

} // namespace

class TestTableFocus : public QObject
{
    Q_OBJECT

private slots:
    void commonSettingsAtStart();
    void everyPage_data();
    void everyPage();
    void editedCellIsKept();
    void commonSettingsByKeyboard();
    void pageListFocusMark();
    void buttonsAndPageList_data();
    void buttonsAndPageList();

private:
    // Starts the fixture with the window shown and active.
    bool startShown(SettingsDesktop &d, const QList<quint8> &lineTypes);
};

bool TestTableFocus::startShown(SettingsDesktop &d, const QList<quint8> &lineTypes)
{
    d.start(lineTypes);
    d.window()->show();
    d.window()->activateWindow();
    return QTest::qWaitForWindowActive(d.window());
}

// The page shown at start: Tab and Shift+Tab stay in the first settings
// table, Ctrl+Tab and Ctrl+Shift+Tab leave it to either side.
void TestTableFocus::commonSettingsAtStart()
{
    SettingsDesktop d(QStringLiteral("CANopen Corvane"));
    QVERIFY(startShown(d, {1}));
    QWidget *page = d.desktop->toolBox()->currentWidget();
    QVERIFY(d.desktop->toolBox()->itemText(d.desktop->toolBox()->currentIndex()).startsWith("Common Settings"));
    const QList<QAbstractItemView *> tables = tabTables(page);
    QVERIFY(!tables.isEmpty());
    QAbstractItemView *first = tables.first();
    for (QAbstractItemView *table : tables) {
        if (table->mapTo(page, QPoint()).y() < first->mapTo(page, QPoint()).y())
            first = table;
    }

    QVERIFY(focusTable(first));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), first);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), first);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QWidget *after = QApplication::focusWidget();
    QVERIFY(after && !within(after, first));
    QCOMPARE(after->window(), d.window());

    QVERIFY(focusTable(first));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QWidget *before = QApplication::focusWidget();
    QVERIFY(before && !within(before, first));
    QCOMPARE(before->window(), d.window());
    QVERIFY(before != after);
    // The table keeps its own Tab navigation.
    QVERIFY(first->tabKeyNavigation());
    QCOMPARE(d.prompt.pending(), 0);
}

void TestTableFocus::everyPage_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QList<quint8>>("lineTypes");
    QTest::addColumn<QStringList>("among"); // tables that must be among those checked
    QTest::newRow("CAN Corvane, CANopen, J1939 and raw CAN lines")
        << QStringLiteral("CAN Corvane") << QList<quint8>{1, 2, 4}
        << QStringList{"Common Settings/tblCommon", "Common Settings/tblGeneration", "CANopen Stack Settings/tblCANopen",
                       "CANopen Object Dictionary/tblAttributes", "J1939 Configuration/tableWidget",
                       "J1939 Signal Definition/tableSPN", "CAN ID Database/tableDataElement"};
    QTest::newRow("J1939 Corvane, J1939 and CANopen lines")
        << QStringLiteral("J1939 Corvane") << QList<quint8>{2, 1}
        << QStringList{"Common Settings/tblCommonLine", "J1939 Signal Definition/tableWidget"};
    QTest::newRow("EnergyBus Brelvant") << QStringLiteral("EnergyBus Brelvant") << QList<quint8>{1}
                                        << QStringList{"EnergyBus Device Settings/tblConfig"};
}

// Every table of every page of every line lets the focus out with Ctrl+Tab
// and Ctrl+Shift+Tab: the tables of every tab of the page, and those shown
// for the first item of the page's tree.
void TestTableFocus::everyPage()
{
    QFETCH(QString, edition);
    QFETCH(QList<quint8>, lineTypes);
    QFETCH(QStringList, among);
    SettingsDesktop d(edition);
    QVERIFY(startShown(d, lineTypes));
    // A parameter group and a CAN identifier, so that the signal pages
    // show their tables.
    for (int line = 0; line < lineTypes.size(); ++line) {
        if (lineTypes.at(line) == 2) {
            ObjectDataBase::PGN pgn;
            pgn.name = QStringLiteral("Engine");
            pgn.direction = Transmit;
            QVERIFY(d.db()->addPGN(quint8(line), 61444, pgn));
            ObjectDataBase::SPN spn;
            spn.name = QStringLiteral("Speed");
            spn.datatype = 6;
            QVERIFY(d.db()->addSPN(quint8(line), 61444, Transmit, 190, spn));
        } else if (lineTypes.at(line) == 4) {
            ObjectDataBase::CANID id;
            id.name = QStringLiteral("Status");
            id.direction = Transmit;
            QVERIFY(d.db()->addCANID(quint8(line), 0x181, id));
            ObjectDataBase::DataElement element;
            element.name = QStringLiteral("Mode");
            element.datatype = 5;
            QVERIFY(d.db()->addDataElement(quint8(line), 0x181, Transmit, 0, element));
        }
    }
    Desktop::settle();

    QSet<QString> checked;
    const auto checkShownTables = [&](const QString &title, QWidget *page) {
        for (QAbstractItemView *table : tabTables(page)) {
            const QString name = title.section(QLatin1String(" - line"), 0, 0) + QLatin1Char('/') + table->objectName();
            for (const bool forward : {true, false}) {
                QVERIFY2(focusTable(table), qPrintable(name));
                if (forward)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
                else
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                                    Qt::ControlModifier | Qt::ShiftModifier);
                QVERIFY2(!within(QApplication::focusWidget(), table),
                         qPrintable(name + (forward ? " Ctrl+Tab" : " Ctrl+Shift+Tab")));
            }
            checked << name;
        }
    };
    for (int line = 0; line < lineTypes.size(); ++line) {
        d.showLine(quint8(line));
        for (const QString &title : d.desktop->pages()) {
            const int index = d.pageIndex(title);
            d.desktop->toolBox()->setCurrentIndex(index);
            Desktop::settle();
            QWidget *page = d.desktop->toolBox()->widget(index);
            if (auto *tree = page->findChild<QTreeWidget *>(QStringLiteral("treeWidget"))) {
                tree->expandAll();
                QTreeWidgetItem *item = tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr;
                while (item && item->childCount())
                    item = item->child(0);
                if (item) {
                    tree->scrollToItem(item);
                    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
                    Desktop::settle();
                }
            }
            checkShownTables(title, page);
            for (QTabWidget *tabs : page->findChildren<QTabWidget *>()) {
                if (!tabs->isVisible())
                    continue;
                for (int tab = 0; tab < tabs->count(); ++tab) {
                    tabs->setCurrentIndex(tab);
                    Desktop::settle();
                    checkShownTables(title, page);
                }
            }
            if (QTest::currentTestFailed())
                return;
        }
    }
    QStringList names = checked.values();
    names.sort();
    for (const QString &table : among)
        QVERIFY2(checked.contains(table), qPrintable(table + QStringLiteral(" not in ") + names.join(QLatin1Char(','))));
    QCOMPARE(d.prompt.pending(), 0);
}

// Ctrl+Tab in a cell being edited leaves the cell with what was typed and
// the table with it.
void TestTableFocus::editedCellIsKept()
{
    SettingsDesktop d(QStringLiteral("CANopen Corvane"));
    QVERIFY(startShown(d, {1}));
    auto *table = d.desktop->toolBox()->currentWidget()->findChild<QAbstractItemView *>(QStringLiteral("tblCommon"));
    QVERIFY(table);
    QLineEdit *editor = nullptr;
    QModelIndex cell;
    for (int row = 0; row < table->model()->rowCount() && !editor; ++row) {
        cell = table->model()->index(row, 1);
        if (!(table->model()->flags(cell) & Qt::ItemIsEditable))
            continue;
        table->setFocus(Qt::MouseFocusReason);
        table->setCurrentIndex(cell);
        table->edit(cell);
        editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    }
    QVERIFY(editor && table->isAncestorOf(editor));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("7"));
    QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(!within(QApplication::focusWidget(), table));
    QCOMPARE(table->model()->data(cell, Qt::EditRole).toString(), QStringLiteral("7"));
}

// Common Settings by keyboard only: Ctrl+Tab goes through the page, out of
// the defines field too, to the buttons and the page list; Space on an
// entry of the page list opens that page. Nothing is typed into the
// project: no tab character reaches the defines.
void TestTableFocus::commonSettingsByKeyboard()
{
    SettingsDesktop d;
    QVERIFY(startShown(d, {1, 1}));
    d.desktop->action("actionEnable_Expert_Mode")->setChecked(true);
    QVERIFY(d.showPage<QWidget>(QStringLiteral("Common Settings")));
    QWidget *page = d.desktop->toolBox()->currentWidget();
    const QString defines = d.db()->getGeneralSettingsValue(QStringLiteral("user_defines"));
    const quint64 writes = d.db()->writeCount();

    auto *text = page->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"));
    auto *reset = page->findChild<QPushButton *>(QStringLiteral("btnResetChanges"));
    auto *import = page->findChild<QPushButton *>(QStringLiteral("btnImportSettings"));
    QVERIFY(text && reset && import && import->isEnabled());
    QWidget *first = firstFocusWidget(page);
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    const QList<QWidget *> reached = ctrlTabRound();
    QVERIFY(reached.contains(text));
    QVERIFY(reached.contains(reset));
    QVERIFY(reached.contains(import));
    // In this order: the defines field is left for the buttons.
    QVERIFY(reached.indexOf(text) < reached.indexOf(reset));
    QVERIFY(reached.indexOf(reset) < reached.indexOf(import));
    QWidget *entry = nullptr;
    for (QWidget *w : reached) {
        if (w->parentWidget() == d.desktop->toolBox() && qobject_cast<QAbstractButton *>(w))
            entry = w;
    }
    QVERIFY2(entry, "the page list is not reached");
    // Ctrl+Shift+Tab goes back from the buttons into the defines field and
    // out of it again.
    reset->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 10 && QApplication::focusWidget() != text; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), text);
    QTest::keyClick(text, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(QApplication::focusWidget() != text);
    QCOMPARE(text->toPlainText(), defines);

    // Space on the entry of another page opens it; leaving Common Settings
    // saves it, and it stores nothing.
    entry->setFocus(Qt::TabFocusReason);
    const int before = d.desktop->toolBox()->currentIndex();
    for (int i = 0; i < 20 && d.desktop->toolBox()->currentIndex() == before; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        Desktop::settle();
        if (d.desktop->toolBox()->currentIndex() == before)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    }
    QVERIFY(d.desktop->toolBox()->currentIndex() != before);
    Desktop::settle();
    QCOMPARE(d.db()->getGeneralSettingsValue(QStringLiteral("user_defines")), defines);
    QVERIFY(!d.db()->getGeneralSettingsValue(QStringLiteral("user_defines")).contains(QLatin1Char('\t')));
    QCOMPARE(d.db()->writeCount(), writes);
    QVERIFY(!d.desktop->modified());
    QCOMPARE(d.prompt.pending(), 0);
}

// The entry of the page list that holds the focus is drawn with a focus
// mark: it looks otherwise than without the focus, and so does no other
// entry.
void TestTableFocus::pageListFocusMark()
{
    SettingsDesktop d(QStringLiteral("CANopen Corvane"));
    QVERIFY(startShown(d, {1}));
    QList<QAbstractButton *> entries;
    for (QWidget *w : d.desktop->toolBox()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            entries << button;
    }
    QVERIFY(entries.size() >= 2);
    QAbstractButton *entry = entries.at(1);
    QAbstractButton *neighbour = entries.at(0);
    QVERIFY(!entry->hasFocus());
    const QImage plain = entry->grab().toImage();
    const QImage neighbourPlain = neighbour->grab().toImage();
    entry->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(entry->hasFocus());
    QVERIFY(entry->grab().toImage() != plain);
    QCOMPARE(neighbour->grab().toImage(), neighbourPlain);
}

void TestTableFocus::buttonsAndPageList_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QList<quint8>>("lineTypes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("title");
    const QString can = QStringLiteral("CAN Corvane");
    const QList<quint8> lines{1, 2, 4};
    for (const char *title : {"Common Settings", "CANopen Stack Settings", "CANopen Device Description",
                              "CANopen Object Dictionary", "Generator Output"})
        QTest::newRow(title) << can << lines << 0 << QString::fromLatin1(title);
    for (const char *title : {"J1939 Configuration", "J1939 Signal Definition"})
        QTest::newRow(title) << can << lines << 1 << QString::fromLatin1(title);
    QTest::newRow("CAN ID Database") << can << lines << 2 << QStringLiteral("CAN ID Database");
    QTest::newRow("EnergyBus Device Settings") << QStringLiteral("EnergyBus Brelvant") << QList<quint8>{1} << 0
                                               << QStringLiteral("EnergyBus Device Settings");
}

// From the first widget of the page, Ctrl+Tab again and again reaches every
// button the page shows and the page list, and comes back to the start.
void TestTableFocus::buttonsAndPageList()
{
    QFETCH(QString, edition);
    QFETCH(QList<quint8>, lineTypes);
    QFETCH(int, line);
    QFETCH(QString, title);
    SettingsDesktop d(edition);
    QVERIFY(startShown(d, lineTypes));
    d.desktop->action("actionEnable_Expert_Mode")->setChecked(true);
    d.showLine(quint8(line));
    const int index = d.pageIndex(title);
    QVERIFY2(index >= 0, qPrintable(d.desktop->pages().join(QLatin1String(", "))));
    d.desktop->toolBox()->setCurrentIndex(index);
    Desktop::settle();
    QWidget *page = d.desktop->toolBox()->widget(index);
    QWidget *first = firstFocusWidget(page);
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    const QList<QWidget *> reached = ctrlTabRound();
    QCOMPARE(QApplication::focusWidget(), first);
    for (QAbstractButton *button : pageButtons(page))
        QVERIFY2(reached.contains(button), qPrintable(button->objectName() + QLatin1Char(' ') + button->text()));
    // Every entry of the page list.
    const QList<QAbstractButton *> entries =
        d.desktop->toolBox()->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    int shown = 0;
    for (QAbstractButton *entry : entries) {
        if (entry->isVisible() && entry->isEnabled()) {
            ++shown;
            QVERIFY2(reached.contains(entry), qPrintable(entry->text()));
        }
    }
    QCOMPARE(shown, d.desktop->toolBox()->count());
    QCOMPARE(d.prompt.pending(), 0);
}

QTEST_MAIN(TestTableFocus)
#include "tst_tablefocus.moc"
