// Options > Settings with the user settings and the project's values, the
// update results and their tool-bar button, the manuals, the about box and
// the change log.

#include "appfixture.h"
#include "fileviewerdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>

namespace {

// Finds a widget of the form by type and object name. The result is null if no widget fits both,
// and the callers use it unchecked, so a widget renamed in the form has to be renamed here as
// well.
template <typename T>
T *child(QDialog *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

// Clicks a standard button and hands back the result the dialog then has, which the scripted
// handlers return as their own. The button must exist in the dialog's button box.
int press(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    child<QDialogButtonBox>(dialog, "buttonBox")->button(which)->click();
    return dialog->result();
}

// The user settings file as text, key by key of one group.
QMap<QString, QString> storedGroup(const QString &group)
{
    // Reads the file itself instead of asking QSettings, so that the test sees the exact text of a
    // value and whether a key was written at all. Callers sync the settings first. A file that
    // cannot be opened gives an empty map, the same as a group without keys.
    QMap<QString, QString> keys;
    QFile file(userSettings().fileName());
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inGroup = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Every header line decides anew, so the keys of a following group are not taken along.
        // For the group "%General" only the line "[%General]" switches the collecting on.
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
        else if (inGroup && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

// Looks the buttons up anew on each call, so the length of the list tells whether a further result
// has added a second button.
QList<QToolButton *> updateButtons(Desktop &desktop)
{
    return desktop.window()->findChild<QToolBar *>(QStringLiteral("mainToolBar"))
        ->findChildren<QToolButton *>(QStringLiteral("updateButton"));
}

} // namespace

// Stands in for the desktop's handler of file addresses and keeps them in the order of their
// opening. QDesktopServices calls the handler by the name of its method, so open() has to be a
// slot that takes a QUrl.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

// Qt Test pairs each function with the one of the same name ending in _data and runs it once for
// every row. init() and cleanup() surround each of these runs, so every row starts from empty user
// settings.
class TestSettingsHelp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void okOnFreshStore();
    void cancelWritesNothing();
    void projectValuesRoundTrip_data();
    void projectValuesRoundTrip();
    void postGenerationBoxes();
    void j1939EditionPages();
    void transformerFollowsMetadata();
    void updateButton_data();
    void updateButton();
    void interactiveUpdate_data();
    void interactiveUpdate();
    void manuals_data();
    void manuals();
    void aboutAndChangelog();
    void helpActionAfterStart_data();
    void helpActionAfterStart();
};

// sync() carries the clearing through to the file, since storedGroup() reads that directly and
// would otherwise still find old keys.
void TestSettingsHelp::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
    userSettings().sync();
}

// The handler points to a local object of manuals(). A failed check or a skip leaves that function
// early, so the handler is removed here, where Qt Test comes by after every run.
void TestSettingsHelp::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// Confirms the dialog unchanged on an empty store and then checks that each setting has been
// written out with its default.
void TestSettingsHelp::okOnFreshStore()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    // The handler must be queued before the action is triggered, because it runs while the dialog
    // is open. A negative result marks an expectation that was not met. It returns before OK is
    // pressed, so the keys stay absent and the checks below fail.
    prompt.dialog(QStringLiteral("SettingsDialog"), QStringLiteral("Settings - CANopen Corvane"), [](QDialog *d) {
        for (int tab = 0; tab < 4; ++tab) {
            child<QTabWidget>(d, "tabWidget")->setCurrentIndex(tab);
            d->show();
            saveScreenshot(d, QStringLiteral("settings_tab_%1").arg(tab));
        }
        // isVisible() is also false for a widget on a tab in the background, so it matters for the
        // checks below which tab is shown.
        child<QTabWidget>(d, "tabWidget")->setCurrentIndex(0);
        // A fresh store shows everything off and Linux line endings.
        if (child<QComboBox>(d, "cbLineEnding")->currentText() != QLatin1String("Linux (LF)")
            || child<QCheckBox>(d, "chLastProject")->isChecked()
            || child<QCheckBox>(d, "cbEnableKeyboardNavigation")->isVisible())
            return -1;
        return press(d, QDialogButtonBox::Ok);
    });
    desktop.action("actionSettings")->trigger();
    QCOMPARE(prompt.pending(), 0);
    userSettings().sync();
    // The INI form keeps the group named General as %General.
    const QMap<QString, QString> general = storedGroup(QStringLiteral("%General"));
    // The texts are compared exactly, which also fixes the form of each value: some switches are
    // stored as 0 and others as false.
    const QMap<QString, QString> expected{
        {"loadlastproject", "0"}, {"implinfo", "0"}, {"focusmask", "0"}, {"clearlogging", "0"},
        {"warnbeforedeleting", "0"}, {"metadata", "false"}, {"rarelyused", "false"},
        {"enableinternalsettings", "false"}, {"disablecheck", "false"}, {"costackpath", ""},
        {"postGenEnabled", "false"}, {"postgenerationcommand", ""}, {"postgenerationcommandarguments", ""},
        {"ignoreqzt", "false"}, {"disableautocorrection", "false"}, {"alwaysml", "false"},
        {"waitPostGen", "false"}, {"line_ending_index", "2"}, {"keyboardnavigation", "false"}};
    // The substitute text tells a missing key from one stored without a value. An empty
    // costackpath must be in the file, not merely be read as empty.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QVERIFY2(general.value(it.key(), QStringLiteral("<absent>")) == it.value(), qPrintable(it.key()));
    const QMap<QString, QString> checker = storedGroup(QStringLiteral("EDSChecker"));
    QCOMPARE(checker.value(QStringLiteral("EDSCheckerPath"), QStringLiteral("<absent>")), QString());
    QCOMPARE(checker.value(QStringLiteral("checkeds")), QStringLiteral("false"));
    // 19 keys in the list above and 2 of the checker make 21, so the checker group may hold no
    // further key.
    QCOMPARE(expected.size() + checker.size(), 21);
}

// Changes one user setting and one project value before Cancel, as the two are kept in different
// places and either could be written by mistake.
void TestSettingsHelp::cancelWritesNothing()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.db()->setMiscSettingsValue(QStringLiteral("postgencmd"), QStringLiteral("make"));
    prompt.dialog(QStringLiteral("SettingsDialog"), QStringLiteral("Settings - CANopen Corvane"), [](QDialog *d) {
        child<QCheckBox>(d, "chShowMetaData")->setChecked(true);
        child<QLineEdit>(d, "edtPostCommandProject")->setText(QStringLiteral("other"));
        return press(d, QDialogButtonBox::Cancel);
    });
    desktop.action("actionSettings")->trigger();
    QCOMPARE(prompt.pending(), 0);
    userSettings().sync();
    // The group has to be empty altogether, so opening the main window and the dialog must not
    // store a General key either.
    QVERIFY(storedGroup(QStringLiteral("%General")).isEmpty());
    QCOMPARE(desktop.db()->getMiscSettingsValue(QStringLiteral("postgencmd")), QStringLiteral("make"));
    QVERIFY(!desktop.action("actionProjecttransformer")->isVisible());
}

// An empty text, "0" and "false" in any case count as off, and other texts such as "yes" as on.
// Whatever was stored, OK writes it back as true or false.
void TestSettingsHelp::projectValuesRoundTrip_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("written");
    QTest::newRow("1") << "1" << true << "true";
    QTest::newRow("yes") << "yes" << true << "true";
    QTest::newRow("0") << "0" << false << "false";
    QTest::newRow("FALSE") << "FALSE" << false << "false";
    QTest::newRow("empty") << "" << false << "false";
}

void TestSettingsHelp::projectValuesRoundTrip()
{
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    QFETCH(QString, written);

    ScriptedPrompt prompt;
    Desktop desktop;
    ObjectDataBase *db = desktop.db();
    // All four flags get the row's text, so one row checks the same reading and writing for each
    // of them.
    const QStringList flags{"postGenEnabled", "postGenWait", "generateML", "disableDocu"};
    for (const QString &key : flags)
        db->setMiscSettingsValue(key, stored);
    db->setMiscSettingsValue(QStringLiteral("postgencmd"), QStringLiteral("/usr/bin/make"));
    db->setMiscSettingsValue(QStringLiteral("postgencmdargs"), QStringLiteral("-C %D all"));
    QStringList shown;
    prompt.dialog(QStringLiteral("SettingsDialog"), QStringLiteral("Settings - CANopen Corvane"), [&](QDialog *d) {
        // The values are collected while the dialog is open and compared after it has closed. The
        // order here must be that of the expected list below.
        shown << QString::number(child<QGroupBox>(d, "gbProjectPostGen")->isChecked())
              << QString::number(child<QCheckBox>(d, "cbWaitPostGenProject")->isChecked())
              << QString::number(child<QCheckBox>(d, "cbAlwaysML")->isChecked())
              << QString::number(child<QCheckBox>(d, "cbDisableDocu")->isChecked())
              << child<QLineEdit>(d, "edtPostCommandProject")->text()
              << child<QLineEdit>(d, "edtPGCArgsProject")->text();
        return press(d, QDialogButtonBox::Ok);
    });
    desktop.action("actionSettings")->trigger();
    QCOMPARE(prompt.pending(), 0);
    // For the row "yes" this is "1", the four boxes must have shown "1", and each flag must come
    // back as "true".
    const QString c = QString::number(checked);
    QCOMPARE(shown, (QStringList{c, c, c, c, "/usr/bin/make", "-C %D all"}));
    for (const QString &key : flags)
        QCOMPARE(db->getMiscSettingsValue(key), written);
    QCOMPARE(db->getMiscSettingsValue(QStringLiteral("postgencmd")), QStringLiteral("/usr/bin/make"));
    // The arguments come back as typed, with the placeholder %D still in them.
    QCOMPARE(db->getMiscSettingsValue(QStringLiteral("postgencmdargs")), QStringLiteral("-C %D all"));
    // The box serves the user setting too.
    QCOMPARE(userSettings().value(QStringLiteral("General/alwaysml")).toBool(), checked);
}

// Project and global post generation exclude each other. Both are stored as enabled here, and the
// project's has to win when the dialog opens: the global box keeps its check mark but is disabled
// and says why.
void TestSettingsHelp::postGenerationBoxes()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.db()->setMiscSettingsValue(QStringLiteral("postGenEnabled"), QStringLiteral("true"));
    userSettings().setValue(QStringLiteral("General/postGenEnabled"), QStringLiteral("true"));
    prompt.dialog(QStringLiteral("SettingsDialog"), QStringLiteral("Settings - CANopen Corvane"), [](QDialog *d) {
        auto *global = child<QGroupBox>(d, "gbGlobalPostGen");
        auto *project = child<QGroupBox>(d, "gbProjectPostGen");
        if (global->isEnabled() || !global->isChecked()
            || global->toolTip() != QLatin1String("Disabled because project post generation is enabled."))
            return -1;
        // Without the project's box the global one must be usable again, and the tool tip with the
        // reason must go.
        project->setChecked(false);
        if (!global->isEnabled() || !global->toolTip().isEmpty())
            return -2;
        project->setChecked(true);
        // Checking the project box has just disabled the global one, so it is enabled by hand. It
        // is also still checked, and a box reports only a change, so it must be unchecked before
        // checking it can have an effect on the project box.
        global->setEnabled(true);
        global->setChecked(false);
        global->setChecked(true); // checking Global unchecks Project
        if (project->isChecked())
            return -3;
        return press(d, QDialogButtonBox::Ok);
    });
    desktop.action("actionSettings")->trigger();
    QCOMPARE(prompt.pending(), 0);
    // OK stores what the boxes showed last: the project's flag is now off and the user's is on.
    QCOMPARE(desktop.db()->getMiscSettingsValue(QStringLiteral("postGenEnabled")), QStringLiteral("false"));
    QCOMPARE(userSettings().value(QStringLiteral("General/postGenEnabled")).toString(), QStringLiteral("true"));
}

// All four tabs remain in this edition, but the last two are disabled and two check boxes are
// hidden. isHidden() is asked because isVisible() would also be false for a box on a tab in the
// background.
void TestSettingsHelp::j1939EditionPages()
{
    useEdition(QStringLiteral("J1939 Corvane"));
    ScriptedPrompt prompt;
    Desktop desktop;
    prompt.dialog(QStringLiteral("SettingsDialog"), QStringLiteral("Settings - J1939 Corvane"), [](QDialog *d) {
        auto *tabs = child<QTabWidget>(d, "tabWidget");
        if (tabs->count() != 4 || tabs->widget(0)->isEnabled() == false || tabs->widget(1)->isEnabled() == false
            || tabs->widget(2)->isEnabled() || tabs->widget(3)->isEnabled()
            || !child<QCheckBox>(d, "chFocusMask")->isHidden() || !child<QCheckBox>(d, "chWarn")->isHidden())
            return -1;
        return press(d, QDialogButtonBox::Ok);
    });
    desktop.action("actionSettings")->trigger();
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(userSettings().value(QStringLiteral("General/focusmask")).toInt(), 0);
}

void TestSettingsHelp::transformerFollowsMetadata()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    QVERIFY(!desktop.action("actionProjecttransformer")->isVisible());
    // Goes both ways, since the menu action has to appear and disappear as soon as the dialog is
    // confirmed, without a restart. Each pass queues its own handler, because one handler serves
    // one dialog.
    for (bool metadata : {true, false}) {
        prompt.dialog(QStringLiteral("SettingsDialog"), QStringLiteral("Settings - CANopen Corvane"),
                      [metadata](QDialog *d) {
                          child<QCheckBox>(d, "chShowMetaData")->setChecked(metadata);
                          return press(d, QDialogButtonBox::Ok);
                      });
        desktop.action("actionSettings")->trigger();
        QCOMPARE(desktop.action("actionProjecttransformer")->isVisible(), metadata);
    }
    QCOMPARE(prompt.pending(), 0);
    // The action opens the transformer's window without a question.
    desktop.action("actionProjecttransformer")->trigger();
    QCOMPARE(prompt.pending(), 0);
    // The window is looked up by its object name below the main window, which only works while it
    // is created as a child of it.
    auto *transformer = desktop.window()->findChild<QMainWindow *>(QStringLiteral("ProjectTransformator"));
    QVERIFY(transformer);
    QVERIFY(transformer->isVisible());
}

void TestSettingsHelp::updateButton_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<int>("buttons");
    QTest::newRow("CANopen") << "CANopen Corvane" << 1;
    QTest::newRow("J1939") << "J1939 Corvane" << 0;
}

void TestSettingsHelp::updateButton()
{
    QFETCH(QString, edition);
    QFETCH(int, buttons);

    useEdition(edition);
    ScriptedPrompt prompt;
    Desktop desktop;
    // This result comes without a user having asked, so no box is expected. As nothing newer is
    // reported, there must be no button either.
    desktop.window()->newVersion(QStringLiteral("3.12.0"), QStringLiteral("100"), false);
    QCOMPARE(updateButtons(desktop).size(), 0);
    // Repeated results must not add up: three of them still give one button, and in the J1939
    // edition none at all.
    for (int i = 0; i < 3; ++i)
        desktop.window()->newVersion(QStringLiteral("3.12.0"), QStringLiteral("100"), true);
    QCOMPARE(updateButtons(desktop).size(), buttons);
    if (!buttons)
        return;
    QToolButton *button = updateButtons(desktop).constFirst();
    QCOMPARE(button->text(), QStringLiteral("Update available"));
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QVERIFY(!button->icon().isNull());
    // A click starts a user check: the button waits for its answer.
    button->click();
    QVERIFY(!button->isEnabled());
    // Only now is a box expected, because the click has turned the next result into an answer to
    // the user. The handler must be in place before newVersion() opens the box.
    prompt.message(ScriptedPrompt::box(QMessageBox::NoIcon, QStringLiteral("New tool version 3.12.0 available."),
                                       QString(), QMessageBox::Ok),
                   QMessageBox::Ok);
    // The product code "100-1" is accepted like the plain "100" before it. The answer makes the
    // existing button usable again and does not add another.
    desktop.window()->newVersion(QStringLiteral("3.12.0"), QStringLiteral("100-1"), true);
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(button->isEnabled());
    QCOMPARE(updateButtons(desktop).size(), 1);
    desktop.window()->resize(1100, 500);
    saveScreenshot(desktop.window(), QStringLiteral("update_available"));
}

// The suffix in "100-7" does not keep the result from being used. The code 205 does: the box still
// appears, but without text, although a newer version is reported.
void TestSettingsHelp::interactiveUpdate_data()
{
    QTest::addColumn<QString>("productCode");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<QString>("text");
    QTest::newRow("newer") << "100" << true << "New tool version 3.12.0 available.";
    QTest::newRow("not newer") << "100-7" << false << "No new tool version available.";
    QTest::newRow("other product") << "205" << true << "";
}

void TestSettingsHelp::interactiveUpdate()
{
    QFETCH(QString, productCode);
    QFETCH(bool, newer);
    QFETCH(QString, text);

    ScriptedPrompt prompt;
    Desktop desktop;
    // Asking by the menu marks the next result as one the user waits for. Only then does
    // newVersion() open a box, even when there is nothing new to report.
    desktop.action("actionCheck_for_Updates")->trigger();
    prompt.message(ScriptedPrompt::box(QMessageBox::NoIcon, text, QString(), QMessageBox::Ok), QMessageBox::Ok);
    desktop.window()->newVersion(QStringLiteral("3.12.0"), productCode, newer);
    QCOMPARE(prompt.pending(), 0);
    // The answer closes the user check: the next result is an automatic one.
    desktop.window()->newVersion(QStringLiteral("3.12.0"), productCode, false);
}

// The CAN edition opens both manuals, 00101 before 00102. The lists are compared in order, so this
// sequence is part of the test.
void TestSettingsHelp::manuals_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("J1939") << "J1939 Corvane" << QStringList{"manual_00102_en.pdf"};
    QTest::newRow("CAN") << "CAN Corvane" << QStringList{"manual_00101_en.pdf", "manual_00102_en.pdf"};
    QTest::newRow("CANopen") << "CANopen Corvane" << QStringList{"manual_00101_en.pdf"};
}

void TestSettingsHelp::manuals()
{
    QFETCH(QString, edition);
    QFETCH(QStringList, files);

    useEdition(edition);
    ScriptedPrompt prompt;
    Desktop desktop;
    UrlCatcher catcher;
    // From here on file addresses go to the catcher instead of starting a viewer, so this must
    // come before the action is triggered.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    desktop.action("action_Manual")->trigger();
    QList<QUrl> expected;
    for (const QString &file : files)
        expected << QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/doc/") + file);
    // The rows name only the manuals ending in _en, so the comparison is left out on a German
    // system. The action has been triggered by then in any case.
    if (QLocale::system().language() == QLocale::German)
        QSKIP("the system locale is German");
    QCOMPARE(catcher.urls, expected);
}

void TestSettingsHelp::aboutAndChangelog()
{
    useEdition(QStringLiteral("J1939 Corvane"));
    ScriptedPrompt prompt;
    Desktop desktop;
    QString aboutText;
    // The text is copied out while the box is open. The handler returns Accepted itself, without
    // pressing a button.
    prompt.dialog(QStringLiteral("AboutDialog"), QStringLiteral("About"), [&aboutText](QDialog *d) {
        aboutText = child<QLabel>(d, "label")->text();
        d->show();
        saveScreenshot(d, QStringLiteral("about_box"));
        return int(QDialog::Accepted);
    });
    desktop.action("action_About")->trigger();
    QCOMPARE(prompt.pending(), 0);
    // The text contains the program's version and has to be changed here together with it.
    QCOMPARE(aboutText, QStringLiteral("J1939 Corvane - 3.11.1"));

    desktop.action("actionChangelog")->trigger();
    // The viewer does not block: trigger() returns while it is still open, so it needs no queued
    // handler and is simply looked up below the main window.
    auto *viewer = desktop.window()->findChild<FileViewerDialog *>();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("File Viewer - ChangeLog"));
    QFile changeLog(QStringLiteral(":/txt/ChangeLog.txt"));
    // The file is read without conversion of line ends, while the viewer gives plain line feeds,
    // so the texts agree only as long as the change log uses those too.
    QVERIFY(changeLog.open(QIODevice::ReadOnly));
    QCOMPARE(viewer->findChild<QTextEdit *>(QStringLiteral("txtViewer"))->toPlainText(),
             QString::fromUtf8(changeLog.readAll()));
    saveScreenshot(viewer, QStringLiteral("changelog"));
}

void TestSettingsHelp::helpActionAfterStart_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<bool>("visible");
    QTest::newRow("J1939") << "J1939 Corvane" << false;
    QTest::newRow("CANopen") << "CANopen Corvane" << true;
}

// Whether the help action is shown is settled only during the start, so it is read after start()
// and not on the fresh window.
void TestSettingsHelp::helpActionAfterStart()
{
    QFETCH(QString, edition);
    QFETCH(bool, visible);

    useEdition(edition);
    ScriptedPrompt prompt;
    Desktop desktop;
    desktop.session.start();
    // The waiting check ends as soon as the value fits, which may be so before the start has
    // finished. The same check is therefore repeated after settle(), when a late change would
    // show.
    QTRY_COMPARE(desktop.action("action_Hel_p")->isVisible(), visible);
    Desktop::settle();
    QCOMPARE(desktop.action("action_Hel_p")->isVisible(), visible);
    // Started without a project file, the window offers Import File.
    QVERIFY(desktop.action("action_Import_File")->isEnabled());
}

// Supplies main() with an application object. The moc file below has to be included because both
// classes with Q_OBJECT, the catcher and the test, are declared in this source file.
QTEST_MAIN(TestSettingsHelp)
#include "tst_settingshelp.moc"
