// The main window as the program starts it: title, geometry, pages, lines
// box, the action and menu vocabulary, shortcuts, the tool-box wheel, what
// each edition changes and the pages after New.

#include "appfixture.h"
#include "generatoroutputform.h"
#include "hostileproject.h"
#include "j1939settingsform.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWheelEvent>

// Runs the real main window through Desktop, a helper that each test builds afresh, and compares
// what the user would see with literal expectations. Some tests read the window as its constructor
// leaves it; the others call session.start() first, which sets up the project and, in one edition,
// asks for the protocol. The edition and the user settings live outside the window, so init() puts
// both back before a test and they must be set before Desktop is built. Dialogs are answered by a
// ScriptedPrompt, whose answers are queued before the step that opens the dialog; pending() == 0
// afterwards proves that the queued ones were used.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void startWithFreshSettings();
    void hiddenStart();
    void actions_data();
    void actions();
    void menus_data();
    void menus();
    void toolBar();
    void shortcuts();
    void shiftWheel_data();
    void shiftWheel();
    void editions_data();
    void editions();
    void canEditionNewWithoutCANopen();
    void newAfterCANopenProject();
    void pageSwitchRightAfterOpen();
    void openNamesMendedIndexes();
};

// Qt Test calls this before every test function and again before every data row, so a row never
// sees the edition or the settings left by the one before. Tests for another edition call
// useEdition() again themselves.
void TestMainWindow::init()
{
    useEdition(QStringLiteral("J1939 Corvane"));
    clearUserSettings();
}

void TestMainWindow::startWithFreshSettings()
{
    // Declared before the Desktop, so it is destroyed after it and can still answer while the
    // window is being taken down. The other tests with a prompt keep the same order.
    ScriptedPrompt prompt;
    Desktop desktop;
    QCOMPARE(desktop.db()->getGeneralSettingsValue(QStringLiteral("line0type")), QStringLiteral("2"));
    desktop.session.start();
    QVERIFY(QTest::qWaitForWindowExposed(desktop.window()));
    Desktop::settle();

    QvxMainWindow *window = desktop.window();
    QCOMPARE(window->windowTitle(), QStringLiteral("Tavrin - J1939 Corvane 3.11.1"));
    // The default size 400 x 400 is below the form's minimum, which wins.
    QCOMPARE(window->minimumSize(), QSize(700, 600));
    QCOMPARE(window->size(), QSize(700, 600));
    QCOMPARE(window->pos(), QPoint(200, 200));
    QVERIFY(!window->isMaximized());
    QCOMPARE(desktop.db()->getGeneralSettingsValue(QStringLiteral("line0type")), QStringLiteral("2"));
    QCOMPARE(desktop.lineEntries(), (QStringList{"Line 0 - J1939", "Add empty line",
                                                 "Duplicate last line", "Delete last line"}));
    QCOMPARE(desktop.shownLine(), 0);
    QCOMPARE(desktop.pages(), (QStringList{"Common Settings", "J1939 Configuration",
                                           "J1939 Signal Definition", "Generator Output"}));
    // Page 1 is the second entry of the list above, because the tool box counts from 0. Object
    // name, class and first tab are checked together, so that a page with the right title but the
    // wrong form is noticed.
    auto *page = desktop.toolBox()->widget(1);
    QCOMPARE(page->objectName(), QStringLiteral("J1939 Configuration"));
    QVERIFY(qobject_cast<J1939SettingsForm *>(page));
    // In a tab text "&&" stands for one visible ampersand; a single one would mark a keyboard
    // mnemonic. tabText() gives the raw string, so the doubled form is expected.
    QCOMPARE(page->findChild<QTabWidget *>("tabWidget")->tabText(0), QStringLiteral("Identity && Address (line-specific)"));
    QCOMPARE(desktop.lineType()->text(), QStringLiteral("J1939"));
    // In this edition the line has one possible type, so the button only shows it and cannot be
    // pressed.
    QVERIFY(!desktop.lineType()->isEnabled());
    QCOMPARE(desktop.status()->text(), QStringLiteral("new project"));
    // Building the new project writes to its database, and that must not count as a change by the
    // user.
    QVERIFY(!desktop.modified());
    QVERIFY(!desktop.action("actionProjecttransformer")->isVisible());
    QVERIFY(desktop.action("actionEnable_Expert_Mode")->isChecked());
    QCOMPARE(desktop.action("actionEum")->text(), QStringLiteral("&Recent Projects"));
    // With the settings cleared no path to the stack is known, so the entry is disabled and its
    // text tells the user what to set.
    QVERIFY(!desktop.action("actionexm")->isEnabled());
    QCOMPARE(desktop.action("actionexm")->text(),
             QStringLiteral("Specify path to protocol stack in settings to list example projects"));
    QCOMPARE(prompt.pending(), 0);

    // Only for the picture. The minimum of 700 x 600 still holds, so the width becomes 760 while
    // the asked height of 560 is kept at 600.
    window->resize(760, 560);
    desktop.toolBox()->setCurrentIndex(2);
    saveScreenshot(window, QStringLiteral("main_window_j1939"));
}

void TestMainWindow::hiddenStart()
{
    // "-hidden" alone is taken as the project file; the window stays hidden
    // and unmaximised although the settings say maximised.
    userSettings().setValue("Geometry/maximized", true);
    // The error box is queued before start(), which opens it. The expected text holds the absolute
    // path because the program resolves its argument against the working directory: "-hidden"
    // becomes the working directory followed by "/-hidden".
    ScriptedPrompt prompt;
    prompt.message(ScriptedPrompt::box(QMessageBox::Critical,
                                       QStringLiteral("Cannot open project file %1.")
                                           .arg(QFileInfo(QStringLiteral("-hidden")).absoluteFilePath()),
                                       ScriptedPrompt::AnyText, QMessageBox::Ok, QMessageBox::Ok),
                   QMessageBox::Ok);
    // The first argument takes the place of the program name, as in argv, so "-hidden" is the
    // first real one.
    Desktop desktop({QStringLiteral("zvx"), QStringLiteral("-hidden")});
    desktop.session.start();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(!desktop.window()->isVisible());
    QVERIFY(!desktop.window()->isMaximized());
    // Message boxes have a hidden mode of their own, apart from the window's visibility; the
    // argument must switch on both.
    QVERIFY(Prompt::hidden());
    // Failing to open the file does not leave the program empty: the new J1939 project with its
    // four pages is there, as after a start without arguments.
    QCOMPARE(desktop.db()->getGeneralSettingsValue(QStringLiteral("line0type")), QStringLiteral("2"));
    QCOMPARE(desktop.pages().size(), 4);
}

// The rows are named after the object names, so a failure names its action. Entries whose text
// depends on the settings, actionEum and actionexm, are not in the table; startWithFreshSettings()
// checks them.
void TestMainWindow::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("icon");
    // The ampersand in a text marks the mnemonic and is part of the comparison, so "C&opy" and
    // "&Copy" differ. An empty shortcut means that the action must have none.
    const struct { const char *name, *text, *shortcut; bool icon; } rows[] = {
        {"actionNew_Project", "&New Project", "Ctrl+N", true},
        {"actionOpen_Project", "&Open Project", "Ctrl+O", true},
        {"actionSave_Project", "&Save Project", "Ctrl+S", true},
        {"actionSave_Project_as", "Save Project &as", "", false},
        {"actionClose_Project", "&Close Project", "", false},
        {"action_Import_File", "&Import File", "", true},
        {"actionGenerate_Output", "&Generate Files", "Ctrl+G", true},
        {"actionQuit", "&Quit", "", true},
        {"actionCopy", "C&opy", "Ctrl+C", true},
        {"actionCut", "C&ut", "Ctrl+X", true},
        {"actionPaste", "&Paste", "Ctrl+V", true},
        {"actionDelete", "&Delete", "", false},
        {"actionDuplicate", "Duplicate", "Ctrl+D", false},
        {"actionSettings", "&Settings", "", true},
        {"actionCheck_for_Updates", "Check for &Updates", "", false},
        {"action_Hel_p", "&Help", "F1", false},
        {"action_Manual", "&Manual", "Ctrl+M", false},
        {"actionChangelog", "Changelog", "", false},
        {"action_About", "&About", "Ctrl+A", true},
        {"actionAbout_Qt", "About &Qt", "", true},
        {"action_Project_Diff", "&Project Diff", "", false},
        {"actionProjecttransformer", "Project Transformer", "", false},
        {"actionSearch_setting", "Search setting", "Ctrl+F", true},
        {"actionEnable_Expert_Mode", "Enable Expert_Mode", "", true},
        {"action_XDD_File_2", "&XDD File", "", false},
        {"action_HTML_Documenation", "&HTML Documentation", "", false},
        {"actiongen_sdm_c", "gen_sdg.c", "", false},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.name << row.text << row.shortcut << row.icon;
}

void TestMainWindow::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(bool, icon);
    Desktop desktop;
    QAction *action = desktop.action(qPrintable(name));
    QVERIFY(action);
    // The window owns the action. Menus and tool bar only refer to it, so the same object can
    // stand in both.
    QCOMPARE(action->parent(), desktop.window());
    QCOMPARE(action->text(), text);
    // An empty string gives an empty QKeySequence, which equals the shortcut of an action without
    // one, so rows without a shortcut need no case of their own.
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    QCOMPARE(!action->icon().isNull(), icon);
    // The generation is the one action of the table that answers while another window of the
    // program is active; shortcuts() tests the effect of this difference with real key presses.
    QCOMPARE(action->shortcutContext(),
             name == "actionGenerate_Output" ? Qt::ApplicationShortcut : Qt::WindowShortcut);
    if (name == "actionEnable_Expert_Mode") {
        QVERIFY(action->isCheckable());
        QCOMPARE(action->toolTip(), QStringLiteral("Enable full configuration possiblities in expert mode"));
    }
}

// Entries are listed by object name in menu order, with "-" for a separator. Entries that an
// edition hides are listed too, since QMenu::actions() also returns invisible ones; editions()
// checks which are hidden.
void TestMainWindow::menus_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("File") << "&File"
                          << QStringList{"actionNew_Project", "actionOpen_Project", "actionSave_Project",
                                         "actionSave_Project_as", "actionEum", "actionexm",
                                         "actionClose_Project", "-", "action_Import_File",
                                         "actionGenerate_Output", "-", "actionQuit"};
    QTest::newRow("Edit") << "&Edit"
                          << QStringList{"actionCopy", "actionCut", "actionPaste", "actionDelete",
                                         "actionDuplicate"};
    QTest::newRow("Options") << "&Options" << QStringList{"actionSettings", "-", "actionCheck_for_Updates"};
    QTest::newRow("File Viewer")
        << "File &Viewer"
        << QStringList{"-", "action_EDS_File", "action_XDD_File_2", "-", "action_CSV_File",
                       "action_HTML_Documenation", "action_Text_Documentation", "action_dbc_file", "-",
                       "actionCo_objects_c", "actionCos_conf_h", "actionGen_indication_h",
                       "actionGen_pgn_c", "actionGen_extern_decl_h", "actionGen_srdo_c",
                       "actionGen_mp_c", "actionGen_vobjdict_c", "actiongen_indices_h",
                       "actiongen_sdm_c", "actiongen_rawcan_c"};
    QTest::newRow("Misc") << "&Misc"
                          << QStringList{"action_Project_Diff", "actionProjecttransformer",
                                         "actionSearch_setting"};
    QTest::newRow("Help") << "&Help"
                          << QStringList{"action_Manual", "actionChangelog", "-", "action_About",
                                         "actionAbout_Qt"};
}

void TestMainWindow::menus()
{
    QFETCH(QString, title);
    QFETCH(QStringList, entries);
    Desktop desktop;
    QStringList order;
    for (QAction *menuAction : desktop.window()->menuBar()->actions())
        order << menuAction->text();
    // Checked in each row, although the rows differ in one menu only: the title picks the menu
    // below, so the bar itself must be complete and in order first.
    QCOMPARE(order, (QStringList{"&File", "&Edit", "&Options", "File &Viewer", "&Misc", "&Help"}));
    QMenu *menu = nullptr;
    for (QAction *menuAction : desktop.window()->menuBar()->actions()) {
        if (menuAction->text() == title)
            menu = menuAction->menu();
    }
    // Stays null when no title matches; stopping here keeps the loop below from using a null
    // pointer.
    QVERIFY(menu);
    QStringList names;
    for (QAction *entry : menu->actions())
        names << (entry->isSeparator() ? QStringLiteral("-") : entry->objectName());
    QCOMPARE(names, entries);
}

void TestMainWindow::toolBar()
{
    Desktop desktop;
    auto *bar = desktop.window()->findChild<QToolBar *>("mainToolBar");
    QStringList items;
    // The bar is turned into a list of names. A plain action gives its object name. The line box
    // and the type button were added as widgets, so their actions have no name and the widget
    // behind the action is asked instead.
    for (QAction *item : bar->actions()) {
        if (item->isSeparator())
            items << QStringLiteral("-");
        else if (auto *widgetAction = bar->widgetForAction(item); widgetAction && item->objectName().isEmpty())
            items << (widgetAction->findChild<QComboBox *>() ? QStringLiteral("lines")
                                                              : widgetAction->objectName());
        else
            items << item->objectName();
    }
    QCOMPARE(items, (QStringList{"actionNew_Project", "actionOpen_Project", "actionSave_Project", "-",
                                 "actionGenerate_Output", "-", "actionCopy", "actionCut", "actionPaste",
                                 "-", "action_About", "actionQuit", "actionSearch_setting", "-",
                                 "lines", "-", "lineTypeButton"}));
    QVERIFY(!bar->isMovable());
    QVERIFY(!bar->isFloatable());
    QCOMPARE(bar->iconSize(), QSize(24, 24));
    // PreventContextMenu, unlike NoContextMenu, does not pass the request on to the parent. The
    // main window's own menu, with which the user could hide the bar, therefore does not appear on
    // a right click.
    QCOMPARE(bar->contextMenuPolicy(), Qt::PreventContextMenu);
    // The width is computed from the box's own font, so the check holds on systems with other
    // fonts: the width of the sample text plus 50 pixels.
    QCOMPARE(desktop.lines()->minimumWidth(),
             desktop.lines()->fontMetrics().horizontalAdvance(QStringLiteral("Line 1 - CANopen")) + 50);
}

void TestMainWindow::shortcuts()
{
    // The generation that Ctrl+G starts fails the model check of the empty
    // project.
    ScriptedPrompt prompt;
    prompt.message(ScriptedPrompt::box(QMessageBox::Critical,
                                       QStringLiteral("The project contains critical errors. Check Generator Output window."),
                                       QString(), QMessageBox::Ok),
                   QMessageBox::Ok);
    Desktop desktop;
    desktop.window()->show();
    desktop.window()->activateWindow();
    // Window shortcuts fire only in the active window. Without this wait the zero count for F1
    // could mean just that the window was not active yet.
    QVERIFY(QTest::qWaitForWindowActive(desktop.window()));
    QSignalSpy help(desktop.action("action_Hel_p"), &QAction::triggered);
    QSignalSpy generate(desktop.action("actionGenerate_Output"), &QAction::triggered);
    QSignalSpy save(desktop.action("actionSave_Project"), &QAction::triggered);
    // F1 is the shortcut of the help action in the table of actions(), yet the key pressed in the
    // main window must not trigger that action.
    QTest::keyClick(desktop.window(), Qt::Key_F1);
    QCOMPARE(help.count(), 0);

    // Another top-level window of the program is active: Ctrl+G still
    // reaches the window, Ctrl+S does not.
    QWidget other;
    other.show();
    other.activateWindow();
    // The main window has to have lost the activation before the keys are sent, otherwise Ctrl+S
    // would reach its action and the two contexts could not be told apart.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClick(&other, Qt::Key_S, Qt::ControlModifier);
    // One trigger each way is telling: Ctrl+G arrives through its application context, Ctrl+S
    // stays without effect because its context is the main window. The error box queued above was
    // shown, so the generation did run.
    QCOMPARE(generate.count(), 1);
    QCOMPARE(save.count(), 0);
    QCOMPARE(prompt.pending(), 0);
}

// A negative delta turns the wheel towards the user and goes to the next page: 0 becomes 1 with
// -120. At either end the page stays but the event is still taken, so it does not go on to scroll
// the page. Without Shift it is left alone.
void TestMainWindow::shiftWheel_data()
{
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("sameEventTwice");
    QTest::addColumn<int>("endPage");
    QTest::addColumn<bool>("taken");
    QTest::newRow("towards the user") << 0 << -120 << true << false << 1 << true;
    QTest::newRow("away from the user") << 2 << 120 << true << false << 1 << true;
    QTest::newRow("first page, away") << 0 << 120 << true << false << 0 << true;
    QTest::newRow("last page, towards") << 3 << -120 << true << false << 3 << true;
    QTest::newRow("without shift") << 1 << -120 << false << false << 1 << false;
    QTest::newRow("repeated event moves once") << 0 << -120 << true << true << 1 << false;
}

void TestMainWindow::shiftWheel()
{
    QFETCH(int, startPage);
    QFETCH(int, delta);
    QFETCH(bool, shift);
    QFETCH(bool, sameEventTwice);
    QFETCH(int, endPage);
    QFETCH(bool, taken);

    Desktop desktop;
    // The start pages of the rows run from 0 to 3, so row "last page, towards" is at the end only
    // with exactly four pages.
    QCOMPARE(desktop.toolBox()->count(), 4);
    desktop.toolBox()->setCurrentIndex(startPage);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                      shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event is handed over twice as the same object in one row, so both calls carry this
    // timestamp.
    wheel.setTimestamp(4711);
    // The filter is called directly instead of sending the event, because its return value, taken
    // or passed on, is part of what is tested.
    bool result = desktop.window()->eventFilter(desktop.toolBox(), &wheel);
    if (sameEventTwice)
        result = desktop.window()->eventFilter(desktop.toolBox(), &wheel);
    QCOMPARE(result, taken);
    QCOMPARE(desktop.toolBox()->currentIndex(), endPage);
}

// The line type and the shown name are separate: EnergyBus has type "1" like CANopen but its own
// entry text. The last column lists the File Viewer entries that are hidden, in menu order.
void TestMainWindow::editions_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("line0type");
    QTest::addColumn<QString>("firstEntry");
    QTest::addColumn<bool>("changeLineType");
    QTest::addColumn<bool>("expertChecked");
    QTest::addColumn<bool>("expertInToolBar");
    QTest::addColumn<QStringList>("hiddenViewerEntries");
    QTest::newRow("J1939") << "J1939 Corvane" << "2" << "Line 0 - J1939" << false << true << false
                           << QStringList{"action_EDS_File", "action_CSV_File", "actionCo_objects_c",
                                          "actionGen_indication_h"};
    QTest::newRow("CANopen") << "CANopen Corvane" << "1" << "Line 0 - CANopen" << false << true << false
                             << QStringList{"actionGen_pgn_c", "actionGen_extern_decl_h"};
    QTest::newRow("CAN") << "CAN Corvane" << "1" << "Line 0 - CANopen" << true << true << false
                         << QStringList{};
    QTest::newRow("EnergyBus") << "EnergyBus Brelvant" << "1" << "Line 0 - EnergyBus" << false << false
                               << true << QStringList{"actionGen_pgn_c", "actionGen_extern_decl_h"};
}

void TestMainWindow::editions()
{
    QFETCH(QString, edition);
    QFETCH(QString, line0type);
    QFETCH(QString, firstEntry);
    QFETCH(bool, changeLineType);
    QFETCH(bool, expertChecked);
    QFETCH(bool, expertInToolBar);
    QFETCH(QStringList, hiddenViewerEntries);

    // Replaces the edition from init() before the Desktop is built, and the settings are cleared
    // once more after the change.
    useEdition(edition);
    clearUserSettings();
    ScriptedPrompt prompt;
    // Only this edition leaves the protocol open at the start. A dialog queued for another edition
    // would never be asked for and pending() below would stay at 1.
    if (edition == "CAN Corvane")
        prompt.dialog(QStringLiteral("SelectProtocolDialog"), QStringLiteral("Select CAN protocol for line 0:"),
                      [](QDialog *dialog) {
                          dialog->findChild<QPushButton *>("btnCANopen")->click();
                          return dialog->result();
                      });
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.db()->getGeneralSettingsValue(QStringLiteral("line0type")), line0type);
    QCOMPARE(desktop.lineEntries().value(0), firstEntry);
    // findData() returns -1 when no entry carries the value, so ">= 0" says whether the line box
    // offers the entry.
    QCOMPARE(desktop.lines()->findData(252) >= 0, changeLineType);
    QCOMPARE(desktop.action("actionEnable_Expert_Mode")->isChecked(), expertChecked);
    auto *bar = desktop.window()->findChild<QToolBar *>("mainToolBar");
    QCOMPARE(bar->actions().contains(desktop.action("actionEnable_Expert_Mode")), expertInToolBar);
    QStringList hidden;
    // QAction::isVisible() is the action's own flag, not whether it is on the screen, so the menu
    // need not be opened. Separators are left out because they have no name to compare.
    for (QAction *entry : desktop.window()->findChild<QMenu *>("menuFile_Viewer")->actions()) {
        if (!entry->isSeparator() && !entry->isVisible())
            hidden << entry->objectName();
    }
    QCOMPARE(hidden, hiddenViewerEntries);
    QCOMPARE(desktop.pages().contains(QStringLiteral("EnergyBus Device Settings")),
             edition == "EnergyBus Brelvant");
}

// Asks for the protocol twice in one run: J1939 at the start, then a rejected dialog after New.
// The second answer must not be influenced by the first choice.
void TestMainWindow::canEditionNewWithoutCANopen()
{
    useEdition(QStringLiteral("CAN Corvane"));
    ScriptedPrompt prompt;
    prompt.dialog(QStringLiteral("SelectProtocolDialog"), QStringLiteral("Select CAN protocol for line 0:"),
                  [](QDialog *dialog) {
                      saveScreenshot(dialog, QStringLiteral("protocol_choice_new_project"));
                      dialog->findChild<QPushButton *>("btnJ1939")->click();
                      return dialog->result();
                  });
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.db()->getGeneralSettingsValue(QStringLiteral("line0type")), QStringLiteral("2"));
    for (quint16 index : {0x1000, 0x1001, 0x1017, 0x1018, 0x1200})
        QVERIFY2(!desktop.db()->existIndex(0, index), qPrintable(QString::number(index, 16)));
    QCOMPARE(desktop.lineEntries().value(0), QStringLiteral("Line 0 - J1939"));
    QCOMPARE(desktop.lineType()->text(), QStringLiteral("J1939"));

    // Rejecting the choice takes CANopen, which keeps the objects.
    prompt.dialog(QStringLiteral("SelectProtocolDialog"), QStringLiteral("Select CAN protocol for line 0:"),
                  [](QDialog *dialog) {
                      dialog->reject();
                      return dialog->result();
                  });
    desktop.action("actionNew_Project")->trigger();
    // Checked without settling first: the dialog is modal and has been answered by the time
    // trigger() returns.
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.db()->getGeneralSettingsValue(QStringLiteral("line0type")), QStringLiteral("1"));
    QVERIFY(desktop.db()->existIndex(0, 0x1018));
}

// New builds the pages of the new project's line 0: after a CANopen
// project the J1939 edition shows its own pages again, all usable.
void TestMainWindow::newAfterCANopenProject()
{
    // Declared first and so destroyed last: the folder is removed only after the Desktop that has
    // the project open is gone.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pump.qvxp"));
    {
        // The example is saved under a new name, so the tests work on a copy and the source tree
        // stays as it is. The inner block destroys this database before the program opens the same
        // file.
        ObjectDataBase pump;
        QVERIFY(pump.openDataBase(QStringLiteral(ZVX_SOURCE_DIR "/examples/pump.qvxt"), true));
        QVERIFY(pump.saveDataBase(path));
    }
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    QVERIFY(desktop.window()->openProject(path));
    Desktop::settle();
    QCOMPARE(desktop.pages(), (QStringList{"Common Settings", "CANopen Stack Settings", "CANopen Device Description",
                                           "CANopen Object Dictionary", "Generator Output"}));

    desktop.action("actionNew_Project")->trigger();
    Desktop::settle();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(desktop.pages(), (QStringList{"Common Settings", "J1939 Configuration", "J1939 Signal Definition",
                                           "Generator Output"}));
    // An item's header and its page are enabled separately: isItemEnabled() is about the header,
    // isEnabled() about the page. Either one left disabled would make the page unusable.
    for (int i = 0; i < desktop.toolBox()->count(); ++i) {
        QVERIFY2(desktop.toolBox()->isItemEnabled(i), qPrintable(desktop.toolBox()->itemText(i)));
        QVERIFY2(desktop.toolBox()->widget(i)->isEnabled(), qPrintable(desktop.toolBox()->itemText(i)));
    }
    QCOMPARE(desktop.lineType()->text(), QStringLiteral("J1939"));
}

// Opening rebuilds the tool box while the window is shown; the scroll
// areas of the items it removed are deleted only later. Showing another
// page before that (as a link of the generator output does) sizes the
// page once, in its new item only.
void TestMainWindow::pageSwitchRightAfterOpen()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pump.qvxp"));
    {
        ObjectDataBase pump;
        QVERIFY(pump.openDataBase(QStringLiteral(ZVX_SOURCE_DIR "/examples/pump.qvxt"), true));
        QVERIFY(pump.saveDataBase(path));
    }
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    QVERIFY(QTest::qWaitForWindowExposed(desktop.window()));
    // No Desktop::settle() between here and the page switch: it would give the removed items time
    // to be deleted, and the state under test would be over.
    QVERIFY(desktop.window()->openProject(path));
    QWidget *output = desktop.toolBox()->widget(desktop.toolBox()->count() - 1);
    QCOMPARE(output->objectName(), QStringLiteral("GeneratorOutputForm"));
    desktop.toolBox()->setCurrentWidget(output);
    QCoreApplication::processEvents();
    // The page's parent is the viewport of the scroll area in its tool-box item. Equal sizes show
    // that the page was fitted to the new item and not to one of those removed.
    QCOMPARE(output->size(), output->parentWidget()->size());
    QCOMPARE(prompt.pending(), 0);
}

// A project whose only damage is rows missing from an index is opened with
// the index built again, and the program's output says so.
void TestMainWindow::openNamesMendedIndexes()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pump.qvxp"));
    {
        ObjectDataBase pump;
        QVERIFY(pump.openDataBase(QStringLiteral(ZVX_SOURCE_DIR "/examples/pump.qvxt"), true));
        QVERIFY(pump.saveDataBase(path));
    }
    // Done after the copy is closed and before the program opens it. 4120 is 0x1018, so the
    // entries of that object stay in the table but are missing from the index. The name
    // sqlite_autoindex_... is the one SQLite gives to an index it creates itself for a key or
    // unique constraint.
    QVERIFY(HostileProject::exec(
        path, HostileProject::damagedIndex(QStringLiteral("SubObjects0"), QStringLiteral("sqlite_autoindex_SubObjects0_1"),
                                           QStringLiteral("objectindex, subindex"),
                                           QStringLiteral("objectindex = 4120"), QString())));
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    QVERIFY(QTest::qWaitForWindowExposed(desktop.window()));
    QVERIFY(desktop.window()->openProject(path));
    auto *output = desktop.window()->findChild<GeneratorOutputForm *>();
    QVERIFY(output);
    // The log is read right after openProject() returns, so the message has to be written during
    // the opening. Both parts are required: which index was damaged, and that it was rebuilt.
    const QString logged = output->getLogging();
    QVERIFY2(logged.contains(QStringLiteral("missing from index sqlite_autoindex_SubObjects0_1"))
                 && logged.contains(QStringLiteral("they were built again from its tables.")),
             qPrintable(logged));
    QCOMPARE(prompt.pending(), 0);
}

// Supplies main() with the QApplication that widgets need. The moc file is included below because
// the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
