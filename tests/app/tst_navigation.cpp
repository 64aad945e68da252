// The File Viewer menu over a project folder, the jumps from the generator
// output, the Edit actions and the right-clicks that open the SQL console.

#include "appfixture.h"
#include "fileviewerdialog.h"
#include "generatoroutputform.h"

#include <QDesktopServices>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>

class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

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
    void linkSwitchesLine();
    void editActions();
    void rightClicks_data();
    void rightClicks();
    void importFile_data();
    void importFile();
    void edsDefines();

private:
    // motor.qvxp in a fresh folder with lines 0 and 1, opened.
    void openMotor(Desktop &desktop);
    void touch(const QString &name);
    void openMenu(Desktop &desktop);
    QStringList shownEntries(Desktop &desktop);
    QStringList viewerTitles(Desktop &desktop);

    std::unique_ptr<QTemporaryDir> mDir;
};

void TestNavigation::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
    mDir.reset(new QTemporaryDir);
}

void TestNavigation::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestNavigation::openMotor(Desktop &desktop)
{
    const QString path = mDir->filePath(QStringLiteral("motor.qvxp"));
    {
        ObjectDataBase source;
        QVERIFY(source.openDataBase(QStringLiteral(ZVX_SOURCE_DIR "/examples/pump.qvxt"), true));
        QVERIFY(source.setSubIndexValue(0, 0x1018, 1, QStringLiteral("0x31A")));
        source.addNode(1, ObjectDataBase::NODE_DATA_T());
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

void TestNavigation::openMenu(Desktop &desktop)
{
    emit desktop.window()->findChild<QMenu *>(QStringLiteral("menuFile_Viewer"))->aboutToShow();
}

QStringList TestNavigation::shownEntries(Desktop &desktop)
{
    QStringList shown;
    for (QAction *action : desktop.window()->findChild<QMenu *>(QStringLiteral("menuFile_Viewer"))->actions()) {
        if (!action->isSeparator() && action->isVisible())
            shown << action->text();
    }
    return shown;
}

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
    const QStringList always{"&EDS File", "&CSV File", "&HTML Documentation", "&Text Documentation",
                             "gen_define.h", "gen_indication.h"};
    QTest::newRow("nothing generated") << QStringList{} << always;
    QTest::newRow("gen_mp.c hides gen_objdict.c and gen_pgn.c")
        << QStringList{"gen_mp.c", "gen_objdict.c", "gen_pgn.c"}
        << QStringList{"&EDS File", "&CSV File", "&HTML Documentation", "&Text Documentation", "gen_define.h",
                       "gen_indication.h", "gen_mp.c"};
    QTest::newRow("CANopen sources and the DBC file")
        << QStringList{"gen_objdict.c", "gen_srdo.c", "gen_vobjdict.c", "gen_indices.h", "motor.dbc"}
        << QStringList{"&EDS File", "&CSV File", "&HTML Documentation", "&Text Documentation", "&dbc file",
                       "gen_objdict.c", "gen_define.h", "gen_indication.h", "gen_srdo.c", "gen_vobjdict.c",
                       "gen_indices.h"};
    QTest::newRow("only a per-line DBC file") << QStringList{"motor_0.dbc"} << always;
}

void TestNavigation::generatedSourcesShown()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, shown);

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
    QTest::newRow("XDD of line 1") << QStringList{"0000031b_motor.xdd"} << 1 << "action_XDD_File_2"
                                   << "0000031b_motor.xdd" << true;
    QTest::newRow("per-line EDS of line 1") << QStringList{"motor_1.eds"} << 1 << "action_EDS_File"
                                            << "motor_1.eds" << true;
    QTest::newRow("EDS without line form") << QStringList{"motor.eds", "motor_1.eds"} << 1 << "action_EDS_File"
                                           << "motor.eds" << true;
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
    desktop.lines()->setCurrentIndex(line);
    Desktop::settle();
    openMenu(desktop);
    if (action == QLatin1String("action_XDD_File_2"))
        QVERIFY(desktop.action("action_XDD_File_2")->isVisible());
    desktop.action(qPrintable(action))->trigger();
    const QString path = mDir->filePath(opened);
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

void TestNavigation::htmlGoesToTheBrowser()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    openMotor(desktop);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    touch(QStringLiteral("motor.html"));
    desktop.action("action_HTML_Documenation")->trigger();
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(mDir->filePath(QStringLiteral("motor.html")))});
    QVERIFY(viewerTitles(desktop).isEmpty());
}

void TestNavigation::linkSwitchesLine()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    openMotor(desktop);
    auto *output = desktop.window()->findChild<GeneratorOutputForm *>();
    QSignalSpy lineChanged(desktop.window(), &QvxMainWindow::lineChanged);
    emit output->gotoObject(0, 0x1018);
    QCOMPARE(lineChanged.count(), 0);
    QCOMPARE(desktop.shownLine(), 0);

    emit output->goToSubobj(1, 0x1018, 1);
    QCOMPARE(desktop.shownLine(), 1);
    QCOMPARE(lineChanged.count(), 1);
    QCOMPARE(desktop.toolBox()->currentWidget()->objectName(), QStringLiteral("CANopen Object Dictionary"));
}

void TestNavigation::editActions()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    openMotor(desktop);
    auto *output = desktop.window()->findChild<GeneratorOutputForm *>();
    desktop.toolBox()->setCurrentWidget(output);
    desktop.action("actionCopy")->trigger(); // the output page has no Edit actions
    QCOMPARE(prompt.pending(), 0);

    desktop.toolBox()->setCurrentIndex(0);
    Desktop::settle();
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

void TestNavigation::rightClicks()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, opens);

    ScriptedPrompt prompt;
    Desktop desktop(arguments);
    desktop.session.start();
    Desktop::settle();
    auto *console = desktop.window()->findChild<QDialog *>(QStringLiteral("DebugConsoleDialog"));
    QVERIFY(console);
    auto rightClick = [&desktop] { emit desktop.window()->customContextMenuRequested(QPoint(10, 10)); };

    for (int i = 0; i < 3; ++i)
        rightClick();
    openMenu(desktop); // starts the count again
    rightClick();
    QVERIFY(!console->isVisible());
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
    QTest::addColumn<bool>("dialog");
    // A CANopen line opens the object import dialog instead.
    QTest::newRow("CANopen") << "1" << false;
    QTest::newRow("J1939") << "2" << true;
    QTest::newRow("raw CAN") << "4" << true;
    QTest::newRow("no known type") << "7" << false;
}

void TestNavigation::importFile()
{
    QFETCH(QString, type);
    QFETCH(bool, dialog);

    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    desktop.db()->setGeneralSettingsValue(QStringLiteral("line0type"), type);
    // The parameter-group and CAN identifier import dialogs are not part of
    // the program yet.
    if (dialog)
        prompt.message(ScriptedPrompt::box(QMessageBox::Information, QStringLiteral("This function is not available yet."),
                                           QString(), QMessageBox::Ok),
                       QMessageBox::Ok);
    desktop.action("action_Import_File")->trigger();
    QCOMPARE(prompt.pending(), 0);
}

void TestNavigation::edsDefines()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    Desktop::settle();
    ObjectDataBase *db = desktop.db();
    const QList<QPair<quint16, QString>> objects = {{0x2000, "A"}, {0x2001, ""}, {0x2002, "B"}, {0x2003, "A"}};
    for (const auto &object : objects) {
        ObjectDataBase::INDEX_DATA_T data;
        data.name = QStringLiteral("Object");
        if (!object.second.isEmpty())
            data.metadata.insert(QStringLiteral("eds_define"), object.second);
        QVERIFY(db->addIndex(0, object.first, data));
    }
    QCOMPARE(desktop.window()->getEdsDefines(0), (QStringList{"", "A", "B"}));
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
