// The File Viewer menu over a project folder, the jumps from the generator
// output (and where they leave the object tree), the Edit actions and the
// right-clicks that open the SQL console.

#include "appfixture.h"
#include "fileviewerdialog.h"
#include "generatoroutputform.h"
#include "indexform.h"
#include "objectdictionaryform.h"
#include "subindexform.h"
#include "tavrintreewidget.h"

#include <QDesktopServices>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>

#include <sys/stat.h>

// File names by the File Viewer entry's action.
using EntryFiles = QMap<QString, QString>;

// Stands in for the desktop's browser. QDesktopServices finds the handler by its method name at
// run time, so open() has to stay a slot that takes one QUrl.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Kept in order of arrival. The tests compare the whole list, so a URL that is opened twice
    // fails them as well as a wrong one.
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

// QTest runs the private slots as tests and calls a test once per row of its _data() function.
// init() and cleanup() surround every such row, so no row sees the files of the one before.
class TestNavigation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void generatedSourcesShown_data();
    void generatedSourcesShown();
    void descriptionFiles_data();
    void descriptionFiles();
    void htmlGoesToTheBrowser();
    void generatedFilesOfExamples_data();
    void generatedFilesOfExamples();
    void viewerOfWhatIsNoPlainFile_data();
    void viewerOfWhatIsNoPlainFile();
    void linkSwitchesLine();
    void linkShowsItem_data();
    void linkShowsItem();
    void editActions();
    void rightClicks_data();
    void rightClicks();
    void importFile_data();
    void importFile();
    void edsDefines();

private:
    // motor.qvxp in a fresh folder with lines 0 and 1, opened.
    void openMotor(Desktop &desktop);
    // Writes the file's own name into it, so a test can tell from the viewer's text which file was
    // opened.
    void touch(const QString &name);
    void openMenu(Desktop &desktop);
    QStringList shownEntries(Desktop &desktop);
    QStringList viewerTitles(Desktop &desktop);

    // Replaced by init() for each row. Destroying the old object removes its folder with the files
    // in it.
    std::unique_ptr<QTemporaryDir> mDir;
};

void TestNavigation::init()
{
    // Set anew each time because generatedFilesOfExamples() switches the edition for some of its
    // rows.
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
    mDir.reset(new QTemporaryDir);
    // Without its folder a fixture's save would go to the example it came
    // from.
    QVERIFY2(mDir->isValid(), qPrintable(mDir->errorString()));
}

void TestNavigation::cleanup()
{
    // QTest calls cleanup() after a failed check too, so the handler is taken back even when a
    // test returns early and its local UrlCatcher is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestNavigation::openMotor(Desktop &desktop)
{
    const QString path = mDir->filePath(QStringLiteral("motor.qvxp"));
    QVERIFY(!path.isEmpty());
    {
        // The block ends the source database before the window opens the saved copy, so the two do
        // not hold the project at the same time.
        ObjectDataBase source;
        QVERIFY(source.openDataBase(QStringLiteral(ZVX_SOURCE_DIR "/examples/pump.qvxt"), true));
        QVERIFY(source.setSubIndexValue(0, 0x1018, 1, QStringLiteral("0x31A")));
        source.addNode(1, ObjectDataBase::NODE_DATA_T());
        // Type 1 is the one importFile_data() lists as CANopen.
        source.setGeneralSettingsValue(QStringLiteral("line1type"), QStringLiteral("1"));
        ObjectDataBase::INDEX_DATA_T identity;
        QVERIFY(source.getIndexData(0, 0x1018, identity));
        source.addIndex(1, 0x1018, identity);
        ObjectDataBase::SUBINDEX_DATA_T vendor;
        QVERIFY(source.getSubIndexData(0, 0x1018, 1, vendor));
        vendor.defaultvalue = QStringLiteral("0x31B");
        source.addSubIndex(1, 0x1018, 1, vendor);
        QVERIFY(source.saveDataBase(path));
    }
    desktop.session.start();
    QVERIFY(desktop.window()->openProject(path));
    Desktop::settle();
}

void TestNavigation::touch(const QString &name)
{
    QFile file(mDir->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("/* " + name.toUtf8() + " */\n");
}

// Emits the signal instead of popping the menu up: whatever is connected to aboutToShow() runs,
// and no open popup has to be closed afterwards. Files have to be in place before the call, since
// the tests read the entries' visibility right after it.
void TestNavigation::openMenu(Desktop &desktop)
{
    emit desktop.window()->findChild<QMenu *>(QStringLiteral("menuFile_Viewer"))->aboutToShow();
}

// QAction::isVisible() is the action's own flag, so this works although the menu is never on the
// screen. The texts come in menu order, and the comparison in generatedSourcesShown() checks that
// order too.
QStringList TestNavigation::shownEntries(Desktop &desktop)
{
    QStringList shown;
    for (QAction *action : desktop.window()->findChild<QMenu *>(QStringLiteral("menuFile_Viewer"))->actions()) {
        if (!action->isSeparator() && action->isVisible())
            shown << action->text();
    }
    return shown;
}

// Lists hidden viewers as well as shown ones, because findChildren() does not look at visibility.
// A viewer left over from an earlier action would therefore appear here.
QStringList TestNavigation::viewerTitles(Desktop &desktop)
{
    QStringList titles;
    for (FileViewerDialog *viewer : desktop.window()->findChildren<FileViewerDialog *>())
        titles << viewer->windowTitle();
    return titles;
}

void TestNavigation::generatedSourcesShown_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("shown");
    // These six entries are expected even in an empty project folder. The other rows add entries
    // to them according to the files found.
    const QStringList always{"&EDS File", "&CSV File", "&HTML Documentation", "&Text Documentation",
                             "gen_define.h", "gen_indication.h"};
    QTest::newRow("nothing generated") << QStringList{} << always;
    // All three files exist, yet only gen_mp.c is expected: its presence suppresses the other two.
    QTest::newRow("gen_mp.c hides gen_objdict.c and gen_pgn.c")
        << QStringList{"gen_mp.c", "gen_objdict.c", "gen_pgn.c"}
        << QStringList{"&EDS File", "&CSV File", "&HTML Documentation", "&Text Documentation", "gen_define.h",
                       "gen_indication.h", "gen_mp.c"};
    // The expected list follows the menu, not the order in which the files were created: motor.dbc
    // is written last, but its entry stands before gen_objdict.c.
    QTest::newRow("CANopen sources and the DBC file")
        << QStringList{"gen_objdict.c", "gen_srdo.c", "gen_vobjdict.c", "gen_indices.h", "motor.dbc"}
        << QStringList{"&EDS File", "&CSV File", "&HTML Documentation", "&Text Documentation", "&dbc file",
                       "gen_objdict.c", "gen_define.h", "gen_indication.h", "gen_srdo.c", "gen_vobjdict.c",
                       "gen_indices.h"};
    // A DBC file with a line number in its name is enough to show the entry; motor.dbc itself is
    // not there.
    QTest::newRow("only a per-line DBC file")
        << QStringList{"motor_0.dbc"}
        << QStringList{"&EDS File", "&CSV File", "&HTML Documentation", "&Text Documentation", "&dbc file",
                       "gen_define.h", "gen_indication.h"};
}

void TestNavigation::generatedSourcesShown()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, shown);

    // Declared before the desktop and so destroyed after it, which keeps the scripted prompt alive
    // for the desktop's whole lifetime. The other tests keep the same order.
    ScriptedPrompt prompt;
    Desktop desktop;
    openMotor(desktop);
    for (const QString &name : files)
        touch(name);
    openMenu(desktop);
    QCOMPARE(shownEntries(desktop), shown);
}

void TestNavigation::descriptionFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("readable");
    QTest::newRow("XDD of line 0") << QStringList{"0000031a_motor.xdd"} << 0 << "action_XDD_File_2"
                                   << "0000031a_motor.xdd" << true;
    QTest::newRow("XDD of line 1") << QStringList{"0000031b_motor_1.xdd"} << 1 << "action_XDD_File_2"
                                   << "0000031b_motor_1.xdd" << true;
    QTest::newRow("per-line EDS of line 1") << QStringList{"motor_1.eds"} << 1 << "action_EDS_File"
                                            << "motor_1.eds" << true;
    QTest::newRow("EDS without line form") << QStringList{"motor.eds", "motor_1.eds"} << 1 << "action_EDS_File"
                                           << "motor.eds" << true;
    // The entry is shown without its file, so triggering it still opens a viewer, which then
    // reports that the file is not readable.
    QTest::newRow("missing gen_define.h") << QStringList{} << 0 << "actionCos_conf_h" << "gen_define.h" << false;
}

void TestNavigation::descriptionFiles()
{
    QFETCH(QStringList, files);
    QFETCH(int, line);
    QFETCH(QString, action);
    QFETCH(QString, opened);
    QFETCH(bool, readable);

    ScriptedPrompt prompt;
    Desktop desktop;
    openMotor(desktop);
    for (const QString &name : files)
        touch(name);
    // The line is chosen before the menu is opened and the entry triggered, because the file an
    // entry stands for depends on the shown line.
    desktop.lines()->setCurrentIndex(line);
    Desktop::settle();
    openMenu(desktop);
    // The XDD entry is missing from the lists in generatedSourcesShown_data(), where no XDD file
    // exists, so its appearance is checked here. The other entries used in these rows are shown
    // without a file.
    if (action == QLatin1String("action_XDD_File_2"))
        QVERIFY(desktop.action("action_XDD_File_2")->isVisible());
    desktop.action(qPrintable(action))->trigger();
    const QString path = mDir->filePath(opened);
    // Comparing the whole list also proves that one action opened exactly one viewer.
    QCOMPARE(viewerTitles(desktop), QStringList{QStringLiteral("File Viewer - ") + path});
    auto *viewer = desktop.window()->findChild<FileViewerDialog *>();
    QVERIFY(viewer->isVisible());
    const QString text = viewer->findChild<QTextEdit *>(QStringLiteral("txtViewer"))->toPlainText();
    QCOMPARE(text.contains(QStringLiteral("is not readable")), !readable);
    if (readable)
        QCOMPARE(text, QStringLiteral("/* %1 */\n").arg(opened));
    if (readable)
        saveScreenshot(viewer, QStringLiteral("file_viewer_from_menu"));
}

// The HTML entry hands its file to the desktop services and opens no viewer.
void TestNavigation::htmlGoesToTheBrowser()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    openMotor(desktop);
    UrlCatcher catcher;
    // Has to be in place before the action is triggered, or the file would go to the system's real
    // browser.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    touch(QStringLiteral("motor.html"));
    desktop.action("action_HTML_Documenation")->trigger();
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(mDir->filePath(QStringLiteral("motor.html")))});
    QVERIFY(viewerTitles(desktop).isEmpty());
}

void TestNavigation::generatedFilesOfExamples_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("example");
    QTest::addColumn<int>("line");
    // The files of the entries, by the entry's action; an empty name: the
    // entry is hidden.
    QTest::addColumn<EntryFiles>("files");
    // A project with one line gets names without a line number, and its text documentation ends in
    // _doc.txt.
    QTest::newRow("pump, one line")
        << "CANopen Corvane" << "pump.qvxt" << 0
        << EntryFiles{{"action_EDS_File", "pump.eds"},
                                  {"action_CSV_File", "pump.csv"},
                                  {"action_Text_Documentation", "pump_doc.txt"},
                                  {"action_HTML_Documenation", "pump.html"},
                                  {"action_dbc_file", ""}};
    // With several lines the names carry the number of the shown line, here _0, and the text
    // documentation has no _doc part.
    QTest::newRow("gateway, CANopen line 0")
        << "CAN Corvane" << "gateway.qvxp" << 0
        << EntryFiles{{"action_EDS_File", "gateway_0.eds"},
                                  {"action_CSV_File", "gateway_0.csv"},
                                  {"action_Text_Documentation", "gateway_0.txt"},
                                  {"action_HTML_Documenation", "gateway_0.html"},
                                  {"action_dbc_file", ""}};
    // The EDS and CSV entries are left out of this row, so nothing is checked about them for a
    // J1939 line.
    QTest::newRow("gateway, J1939 line 1")
        << "CAN Corvane" << "gateway.qvxp" << 1
        << EntryFiles{{"action_Text_Documentation", "gateway_1.txt"},
                                  {"action_HTML_Documenation", "gateway_1.html"},
                                  {"action_dbc_file", "gateway_1.dbc"}};
}

// The description entries of the File Viewer open the files a generation
// of the example wrote, with one line and with several, and an entry whose
// visibility follows its file is shown for the file of the shown line.
void TestNavigation::generatedFilesOfExamples()
{
    QFETCH(QString, edition);
    QFETCH(QString, example);
    QFETCH(int, line);
    QFETCH(EntryFiles, files);

    // Overrides the edition set by init(). The user settings are cleared again after the switch,
    // and both happen before the desktop is created.
    useEdition(edition);
    clearUserSettings();
    ScriptedPrompt prompt;
    Desktop desktop;
    // The copy takes the example's base name, so pump.qvxt becomes pump.qvxp in the temporary
    // folder. The generated files are expected next to it, which keeps the example folder
    // untouched.
    const QString path = mDir->filePath(QFileInfo(example).completeBaseName() + QStringLiteral(".qvxp"));
    {
        ObjectDataBase source;
        QVERIFY(source.openDataBase(QStringLiteral(ZVX_SOURCE_DIR "/examples/") + example, true));
        QVERIFY(source.saveDataBase(path));
    }
    // The CAN edition's first project asks for the protocol of its line 0.
    if (edition == QLatin1String("CAN Corvane"))
        prompt.dialog(QStringLiteral("SelectProtocolDialog"), QStringLiteral("Select CAN protocol for line 0:"),
                      [](QDialog *dialog) {
                          // The click ends the dialog as a user would, and the result it leaves is
                          // passed back as the answer.
                          dialog->findChild<QPushButton *>("btnCANopen")->click();
                          return dialog->result();
                      });
    desktop.session.start();
    QVERIFY(desktop.window()->openProject(path));
    Desktop::settle();
    desktop.action("actionGenerate_Output")->trigger();
    auto *output = desktop.window()->findChild<QTextBrowser *>(QStringLiteral("tbLogging"));
    // Keeps the event loop running while it waits, so the generation can go on and write to the
    // log. It gives up after 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(output->toPlainText().contains(QStringLiteral("Generation finished.")), 60000);
    Desktop::settle();
    // Done after the generation, so that the entries are judged for the row's line and not for the
    // line shown while generating.
    desktop.choose(line);
    Desktop::settle();
    QCOMPARE(desktop.shownLine(), line);

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    openMenu(desktop);
    // QMap goes through the actions in the order of their keys, not in the order of the row.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QAction *entry = desktop.action(qPrintable(it.key()));
        // An empty name stands for a hidden entry; there is then no file to open and the loop goes
        // on.
        QCOMPARE(entry->isVisible(), !it.value().isEmpty());
        if (it.value().isEmpty())
            continue;
        const QString file = mDir->filePath(it.value());
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        entry->trigger();
        if (it.key() == QLatin1String("action_HTML_Documenation")) {
            // The HTML action occurs once per row, so exactly one URL may have arrived by now.
            QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(file)});
            continue;
        }
        auto *viewer = desktop.window()->findChild<FileViewerDialog *>();
        QVERIFY(viewer);
        QCOMPARE(viewer->windowTitle(), QStringLiteral("File Viewer - ") + file);
        const QString text = viewer->findChild<QTextEdit *>(QStringLiteral("txtViewer"))->toPlainText();
        QVERIFY2(!text.contains(QStringLiteral("is not readable")), qPrintable(it.key()));
        QVERIFY2(!text.isEmpty(), qPrintable(it.key()));
        // Deleted at once rather than closed, so that findChild() in the next round can only find
        // the viewer of the next entry.
        delete viewer;
    }
}

void TestNavigation::viewerOfWhatIsNoPlainFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shown");
    // Reading a FIFO that nobody writes to would block, so the viewer has to recognise the file
    // type first. Both %1 in the text are replaced by the same path, since arg() fills every place
    // with that number.
    QTest::newRow("FIFO") << "gen_define.h" << "fifo" << "actionCos_conf_h"
                          << "Error %1 is not readable.\n%1 is a FIFO, not a regular file.";
    // The device never reaches an end, so a viewer that followed the link and read to the end of
    // the file would not return.
    QTest::newRow("link to an endless device")
        << "gen_srdo.c" << "link" << "actionGen_srdo_c"
        << "Error %1 is not readable.\n%1 is a symbolic link, not a regular file.";
    // The limit of 8388608 bytes is 8 MiB. The file holds one line from touch() and then zero
    // bytes without a line end, so within the limit only that first line is complete and gets
    // shown.
    QTest::newRow("3 GiB file") << "gen_objdict.c" << "large" << "actionCo_objects_c"
                                << "[%1 goes on past 8388608 bytes: only the lines within its first 8388608 bytes "
                                   "are shown.]\n\n/* gen_objdict.c */\n";
}

// The viewer of a generated file that is none ends at once with its word;
// the window and the unsaved change of its project stay.
void TestNavigation::viewerOfWhatIsNoPlainFile()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(QString, shown);

    ScriptedPrompt prompt;
    Desktop desktop;
    openMotor(desktop);
    // Makes a change that is not saved. The last check reads 0x31C back to prove that the project
    // outlived the viewer.
    QVERIFY(desktop.db()->setSubIndexValue(0, 0x1018, 1, QStringLiteral("0x31C")));
    const QString path = mDir->filePath(name);
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        touch(name);
        // 3 shifted by 30 is 3221225472, more than a 32-bit int can hold, hence the qint64.
        // Enlarging the file keeps the line already written at its start.
        QVERIFY(QFile(path).resize(qint64(3) << 30));
    }
    openMenu(desktop);
    QVERIFY(desktop.action(qPrintable(action))->isVisible());
    desktop.action(qPrintable(action))->trigger();
    auto *viewer = desktop.window()->findChild<FileViewerDialog *>();
    QVERIFY(viewer && viewer->isVisible());
    QCOMPARE(viewer->findChild<QTextEdit *>(QStringLiteral("txtViewer"))->toPlainText(), shown.arg(path));
    viewer->close();
    // Retried while events are handled, because an object marked for later deletion goes only when
    // the event loop runs.
    QTRY_VERIFY(!desktop.window()->findChild<FileViewerDialog *>());
    QVERIFY(desktop.window()->isVisible());
    QCOMPARE(desktop.db()->getSubIndexValue(0, 0x1018, 1), QStringLiteral("0x31C"));
}

// Emits the signals of the output page directly in place of clicks on its links.
void TestNavigation::linkSwitchesLine()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    openMotor(desktop);
    auto *output = desktop.window()->findChild<GeneratorOutputForm *>();
    QSignalSpy lineChanged(desktop.window(), &QvxMainWindow::lineChanged);
    emit output->gotoObject(0, 0x1018);
    // The link points to the line already shown, so it must not report a change of line.
    QCOMPARE(lineChanged.count(), 0);
    QCOMPARE(desktop.shownLine(), 0);

    emit output->goToSubobj(1, 0x1018, 1);
    QCOMPARE(desktop.shownLine(), 1);
    // Still counted from the start of the test: the first link added nothing and the second
    // exactly one change.
    QCOMPARE(lineChanged.count(), 1);
    QCOMPARE(desktop.toolBox()->currentWidget()->objectName(), QStringLiteral("CANopen Object Dictionary"));
}

void TestNavigation::linkShowsItem_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("sub"); // -1: the object itself
    QTest::newRow("sub-index on the shown line") << 0 << 5;
    QTest::newRow("object on the shown line") << 0 << -1;
    QTest::newRow("sub-index on another line") << 1 << 5;
}

// Lines 0 and 1 of 2,000 objects with 11 sub-indices each; the tree is
// scrolled to its end before the link to 0x2000 is followed.
void TestNavigation::linkShowsItem()
{
    QFETCH(int, line);
    QFETCH(int, sub);

    const QString path = mDir->filePath(QStringLiteral("large.qvxp"));
    {
        ObjectDataBase project;
        QVERIFY(project.createNewDataBase());
        QList<ObjectDataBase::SubEntry> entries;
        for (quint8 l : {0, 1}) {
            QVERIFY(project.addNode(l, ObjectDataBase::NODE_DATA_T()));
            QVERIFY(project.setGeneralSettingsValue(QStringLiteral("line%1type").arg(l), QStringLiteral("1")));
            for (int i = 0; i < 2000; ++i) {
                ObjectDataBase::INDEX_DATA_T object;
                object.name = QStringLiteral("Object %1").arg(i);
                object.objecttype = 9;
                QVERIFY(project.addIndex(l, quint16(0x2000 + i), object));
                for (int s = 0; s < 11; ++s) {
                    ObjectDataBase::SubEntry entry;
                    entry.line = l;
                    entry.index = quint16(0x2000 + i);
                    entry.subIndex = quint8(s);
                    entry.data.name = QStringLiteral("Entry %1").arg(s);
                    entries << entry;
                }
            }
        }
        // All 44,000 entries (2 lines, 2,000 objects, 11 sub-indices) are collected first and
        // added in one call, after the objects they belong to exist.
        QVERIFY(project.addSubIndices(entries));
        QVERIFY(project.saveDataBase(path));
    }
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    // A fixed size keeps the tree's visible part far smaller than its contents, so the target can
    // only be seen if the link scrolls to it.
    desktop.window()->resize(1000, 700);
    QVERIFY(desktop.window()->openProject(path));
    Desktop::settle();
    auto *page = desktop.window()->findChild<ObjectDictionaryForm *>();
    auto *tree = page->findChild<TavrinTreeWidget *>(QStringLiteral("treeWidget"));
    desktop.toolBox()->setCurrentWidget(page);
    // Expanding the items makes the tree as long as possible, which puts its end far away from
    // 0x2000.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setExpanded(true);
    tree->scrollToBottom();
    Desktop::settle();
    auto *output = desktop.window()->findChild<GeneratorOutputForm *>();
    // Leaves the object dictionary page, so that following the link also has to bring that page
    // back.
    desktop.toolBox()->setCurrentWidget(output);
    Desktop::settle();

    if (sub < 0)
        emit output->gotoObject(quint8(line), 0x2000);
    else
        emit output->goToSubobj(quint8(line), 0x2000, quint8(sub));
    Desktop::settle();
    QCOMPARE(desktop.shownLine(), line);
    QCOMPARE(desktop.toolBox()->currentWidget(), page);
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    QCOMPARE(selected.size(), 1);
    QTreeWidgetItem *item = selected.constFirst();
    // Compares only what stands before the first " - ". An object is recognised by its hex index,
    // a sub-index by its decimal number, so 5 has to read "5".
    QCOMPARE(item->text(0).section(QStringLiteral(" - "), 0, 0),
             sub < 0 ? QStringLiteral("0x2000") : QString::number(sub));
    // The rectangle is empty for an item that is not laid out, for instance under a collapsed
    // parent. The item has to lie wholly inside the viewport, not just touch it.
    const QRect shown = tree->visualItemRect(item);
    QVERIFY2(!shown.isEmpty() && tree->viewport()->rect().contains(shown),
             qPrintable(QStringLiteral("item at %1,%2").arg(shown.x()).arg(shown.y())));
    // The second pane of the splitter holds the editor. Its class tells whether the link led to
    // the object or to one of its sub-indices.
    QWidget *editor = page->findChild<QSplitter *>(QStringLiteral("splitter"))->widget(1);
    if (sub < 0)
        QVERIFY(qobject_cast<IndexForm *>(editor));
    else
        QVERIFY(qobject_cast<SubIndexForm *>(editor));
    QVERIFY(editor->isVisible());
    QVERIFY(editor->width() > 0 && editor->height() > 0);
    QCOMPARE(prompt.pending(), 0);
    saveScreenshot(desktop.window(), QStringLiteral("link_shows_item_") + QTest::currentDataTag());
}

void TestNavigation::editActions()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    openMotor(desktop);
    auto *output = desktop.window()->findChild<GeneratorOutputForm *>();
    desktop.toolBox()->setCurrentWidget(output);
    // No message is scripted here, whereas the same action on the first page below is expected to
    // bring up a warning.
    desktop.action("actionCopy")->trigger(); // the output page has no Edit actions
    QCOMPARE(prompt.pending(), 0);

    desktop.toolBox()->setCurrentIndex(0);
    Desktop::settle();
    // One warning is scripted per action and must be used up by it. An action that stayed silent
    // would leave the count at 1 and fail in its own round.
    for (const char *name : {"actionCopy", "actionCut", "actionPaste", "actionDelete", "actionDuplicate"}) {
        Prompt::Message box;
        box.icon = QMessageBox::Warning;
        box.title = QStringLiteral("Not supported.");
        box.text = QStringLiteral("This action is not supported in this form.");
        box.buttons = QMessageBox::Ok;
        prompt.message(box, QMessageBox::Ok);
        desktop.action(name)->trigger();
        QCOMPARE(prompt.pending(), 0);
    }
}

void TestNavigation::rightClicks_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("opens");
    QTest::newRow("without diagnostics option") << QStringList{"zvx"} << false;
    QTest::newRow("--debug-standard") << QStringList{"zvx", "--debug-standard"} << true;
    QTest::newRow("--with-debug") << QStringList{"zvx", "--with-debug"} << true;
}

// Four right-clicks in a row open the console, and four more hide it again. The count starts over
// when the File Viewer menu is about to show.
void TestNavigation::rightClicks()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, opens);

    ScriptedPrompt prompt;
    Desktop desktop(arguments);
    desktop.session.start();
    Desktop::settle();
    // The console exists from the start in every row, even without a diagnostics option, so its
    // visibility is what the test has to check.
    auto *console = desktop.window()->findChild<QDialog *>(QStringLiteral("DebugConsoleDialog"));
    QVERIFY(console);
    auto rightClick = [&desktop] { emit desktop.window()->customContextMenuRequested(QPoint(10, 10)); };

    for (int i = 0; i < 3; ++i)
        rightClick();
    openMenu(desktop); // starts the count again
    // The fourth click in total, but only the first since the menu was opened. If the count had
    // not started again, the console would be visible now.
    rightClick();
    QVERIFY(!console->isVisible());
    // With the click above these make four, which opens the console only if one of the two options
    // was given.
    for (int i = 0; i < 3; ++i)
        rightClick();
    QCOMPARE(console->isVisible(), opens);
    if (!opens)
        return;
    auto *log = console->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"));
    QVERIFY(log->toPlainText().endsWith(QStringLiteral("new DB set\n")));
    for (int i = 0; i < 4; ++i)
        rightClick();
    QVERIFY(!console->isVisible());
}

void TestNavigation::importFile_data()
{
    QTest::addColumn<QString>("type");
    // The object name of the import dialog the line's protocol opens.
    QTest::addColumn<QString>("dialog");
    QTest::newRow("CANopen") << "1" << "FileImportDialog";
    QTest::newRow("J1939") << "2" << "J1939ProjectImportDialog";
    QTest::newRow("raw CAN") << "4" << "RawCANProjectImportDialog";
    // A type without an import dialog: the action must pass without opening any.
    QTest::newRow("no known type") << "7" << "";
}

void TestNavigation::importFile()
{
    QFETCH(QString, type);
    QFETCH(QString, dialog);

    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    // Written straight to the open project, so the action has to read the protocol when it is
    // triggered.
    desktop.db()->setGeneralSettingsValue(QStringLiteral("line0type"), type);
    desktop.action("action_Import_File")->trigger();
    QCOMPARE(prompt.pending(), 0);
    QStringList shown;
    // The window also owns dialogs that are not on the screen, such as the console used in
    // rightClicks(), so only visible ones count.
    for (QDialog *open : desktop.window()->findChildren<QDialog *>()) {
        if (open->isVisible())
            shown << open->objectName();
    }
    QCOMPARE(shown, dialog.isEmpty() ? QStringList() : QStringList{dialog});
}

void TestNavigation::edsDefines()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    ObjectDataBase *db = desktop.db();
    // 0x2000 and 0x2003 share the define A, and 0x2001 gets no eds_define entry at all.
    const QList<QPair<quint16, QString>> objects = {{0x2000, "A"}, {0x2001, ""}, {0x2002, "B"}, {0x2003, "A"}};
    for (const auto &object : objects) {
        ObjectDataBase::INDEX_DATA_T data;
        data.name = QStringLiteral("Object");
        if (!object.second.isEmpty())
            data.metadata.insert(QStringLiteral("eds_define"), object.second);
        QVERIFY(db->addIndex(0, object.first, data));
    }
    // A is listed once despite its two objects, and an object without a define counts as the empty
    // string. That string comes first although 0x2001 follows 0x2000, so the result is not in
    // index order.
    QCOMPARE(desktop.window()->getEdsDefines(0), (QStringList{"", "A", "B"}));
}

// Supplies main() with the application object the widgets need. The moc file has to be included
// below it because both Q_OBJECT classes are declared in this source and not in a header.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
