// The project transformer's window: one window per main window, the file
// choices, a run with its status and log, the refused Start without paths,
// a missing master, a second run on the same engine, and the three paths
// kept across a rebuilt window.

#include "appfixture.h"
#include "projecttransformer.h"
#include "projecttranformatorgui.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace {

// The search goes through all nested children, so the place of a widget in the form does not
// matter. A wrong name or a wrong type ends the whole test program in qFatal, which is why callers
// use the result without a null check.
template <typename T> T *child(QWidget *window, const char *name)
{
    T *w = window->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

// WriteOnly truncates an existing file, and a short write aborts just like a failed open. The file
// is closed when the function returns, so the next reader sees the full content.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

QString status(QWidget *window)
{
    return child<QLabel>(window, "lblInfo")->text();
}

QStringList log(QWidget *window)
{
    // Splitting an empty text would give a list with one empty string. Returning an empty list
    // instead lets a test check a cleared log with isEmpty().
    const QString text = child<QTextBrowser>(window, "textBrowser")->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void start(QWidget *window)
{
    // The click is delivered synchronously. The tests read the status and the log right afterwards
    // without waiting, so they depend on the run finishing inside the click.
    QTest::mouseClick(child<QPushButton>(window, "btnStart"), Qt::LeftButton);
}

} // namespace

// Qt Test calls the private slots in the order of declaration, with initTestCase() once at the
// start and init() before each test. All tests share the files in one temporary folder, so each
// run that may write output uses its own name: out.qvxp, failed.qvxp or unused.qvxp.
class TestProjectTransformerWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void oneWindow();
    void pickAndRun();
    void refusedAndFailedRuns();
    void unusedFilesNamed();
    void pathsKept();

private:
    QTemporaryDir tmp;
    QString path(const QString &name) const { return tmp.filePath(name); }
};

// A master with one object of group "App" and one of group "Mapping"; the
// configuration lists the first, and the second under the wrong group, so
// a run logs one line.
void TestProjectTransformerWindow::initTestCase()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    for (const auto &object : {qMakePair(quint16(0x2000), QStringLiteral("App")),
                               qMakePair(quint16(0x2001), QStringLiteral("Mapping"))}) {
        QVERIFY(db.addIndex(0, object.first, ObjectDataBase::INDEX_DATA_T()));
        QVERIFY(db.addSubIndex(0, object.first, 0, ObjectDataBase::SUBINDEX_DATA_T()));
        QVERIFY(db.saveIndexMetaData(0, object.first, {{QStringLiteral("Group_obj"), object.second}}));
    }
    QVERIFY(db.saveDataBase(path(QStringLiteral("master.qvxp"))));
    // The master and the include file are named without a folder, and both lie beside config.ini.
    // A run with an empty master field can therefore only work if such names are resolved from the
    // folder of the configuration.
    writeFile(path(QStringLiteral("config.ini")), "[Project]\nmasterproject=master.qvxp\n[Includes]\ninc=objs.ini\n");
    // One entry for each outcome: 0x2000 is in the master under App and is copied, 0x2001 is there
    // but belongs to Mapping, and 0x3000 is not in the master at all. The last two are each logged
    // as faulty.
    writeFile(path(QStringLiteral("objs.ini")), "[App]\n0x2000=\n0x2001=\n0x3000=\n");
}

void TestProjectTransformerWindow::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    // A window stores its paths when it is destroyed, so without this the fields of one test would
    // be filled in the next. pathsKept() relies on starting with an empty configuration field.
    clearUserSettings();
    userSettings().sync();
}

void TestProjectTransformerWindow::oneWindow()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    QAction *action = desktop.action("actionProjecttransformer");
    action->trigger();
    // Searching below the main window also shows that the new window is its child, although it is
    // a separate, non-modal window.
    const QList<ProjectTranformatorGui *> first = desktop.window()->findChildren<ProjectTranformatorGui *>();
    QCOMPARE(first.size(), 1);
    QWidget *window = first.first();
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QCOMPARE(window->objectName(), QStringLiteral("ProjectTransformator"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Qvx Project Transformer "));
    window->close();
    action->trigger();
    // The lists hold pointers, so equality means the same object was shown again. Closing must
    // only hide the window, because the test goes on using the pointer after close().
    QCOMPARE(desktop.window()->findChildren<ProjectTranformatorGui *>(), first);
    QVERIFY(window->isVisible());
    QCOMPARE(prompt.pending(), 0);
}

void TestProjectTransformerWindow::pickAndRun()
{
    ScriptedPrompt prompt;
    ProjectTranformatorGui window;
    window.show();
    // Each answer has to be queued before its click, since the click opens the dialog and does not
    // return until it is answered.
    prompt.file(QStringLiteral("Open Config file"), path(QStringLiteral("config.ini")));
    QTest::mouseClick(child<QPushButton>(&window, "btnConfig"), Qt::LeftButton);
    prompt.file(QStringLiteral("Open Master project file"), path(QStringLiteral("master.qvxp")));
    QTest::mouseClick(child<QPushButton>(&window, "btnMaster"), Qt::LeftButton);
    prompt.file(QStringLiteral("Save File"), path(QStringLiteral("out.qvxp")));
    QTest::mouseClick(child<QPushButton>(&window, "btnOutput"), Qt::LeftButton);
    // A cancelled choice keeps the field.
    prompt.file(QStringLiteral("Open Config file"), QString());
    QTest::mouseClick(child<QPushButton>(&window, "btnConfig"), Qt::LeftButton);
    // Nothing pending means that all four dialogs, including the cancelled one, really appeared.
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(child<QLineEdit>(&window, "edtConfig")->text(), path(QStringLiteral("config.ini")));
    QCOMPARE(child<QLineEdit>(&window, "edtMasterproject")->text(), path(QStringLiteral("master.qvxp")));
    QCOMPARE(child<QLineEdit>(&window, "edtOutput")->text(), path(QStringLiteral("out.qvxp")));

    start(&window);
    QCOMPARE(status(&window), QStringLiteral("Transformation completed."));
    const QStringList lines{QStringLiteral("Faulty object description 0x2001"),
                            QStringLiteral("Faulty object description 0x3000")};
    // The log follows the order of the entries in objs.ini, and the status still says completed
    // although two objects were left out.
    QCOMPARE(log(&window), lines);
    saveScreenshot(&window, QStringLiteral("projecttransformer_log"));
    ObjectDataBase out;
    QVERIFY(out.openDataBase(path(QStringLiteral("out.qvxp")), false));
    QVERIFY(out.existIndex(0, 0x2000));
    QVERIFY(!out.existIndex(0, 0x2001));

    // The second run clears the log first and reuses the engine; with an
    // empty master field the configuration names the master.
    const QList<ProjectTransformer *> engines = window.findChildren<ProjectTransformer *>();
    QCOMPARE(engines.size(), 1);
    child<QLineEdit>(&window, "edtMasterproject")->clear();
    // If the run only appended to the log, this line would stay on top and the comparison below
    // would see three lines instead of two.
    child<QTextBrowser>(&window, "textBrowser")->append(QStringLiteral("stale"));
    start(&window);
    QCOMPARE(status(&window), QStringLiteral("Transformation completed."));
    QCOMPARE(log(&window), lines);
    QCOMPARE(window.findChildren<ProjectTransformer *>(), engines);

    // A language change empties the status line.
    QEvent change(QEvent::LanguageChange);
    // sendEvent() handles the event before it returns and does not take ownership, so an event on
    // the stack is fine here.
    QCoreApplication::sendEvent(&window, &change);
    QCOMPARE(status(&window), QString());
}

void TestProjectTransformerWindow::refusedAndFailedRuns()
{
    ScriptedPrompt prompt;
    ProjectTranformatorGui window;
    window.show();
    child<QTextBrowser>(&window, "textBrowser")->append(QStringLiteral("stale"));
    // Only the output path is missing in a way that matters. An empty master field alone does not
    // stop a run, as pickAndRun() shows.
    child<QLineEdit>(&window, "edtConfig")->setText(path(QStringLiteral("config.ini")));
    start(&window);
    QCOMPARE(status(&window), QStringLiteral("Specify config and output file above."));
    QVERIFY(log(&window).isEmpty());
    // The engine is created by the first run that gets past the path check, not by the window's
    // constructor.
    QVERIFY(window.findChildren<ProjectTransformer *>().isEmpty());

    // config.ini names an existing master, yet this run fails, so a path in the field takes
    // precedence over the one in the configuration.
    child<QLineEdit>(&window, "edtMasterproject")->setText(path(QStringLiteral("absent.qvxp")));
    child<QLineEdit>(&window, "edtOutput")->setText(path(QStringLiteral("failed.qvxp")));
    start(&window);
    QCOMPARE(status(&window), QStringLiteral("Master database error."));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("failed.qvxp"))));
    QCOMPARE(prompt.pending(), 0);
}

// A missing include file and a binary file as CSV list: both are named in
// the log and the status line, which does not say completed.
void TestProjectTransformerWindow::unusedFilesNamed()
{
    writeFile(path(QStringLiteral("unused.ini")),
              "[Project]\nmasterproject=master.qvxp\ncsv=picture.csv\n[Includes]\ninc=objs.ini\nmore=gone.ini\n");
    // The explicit length is needed because the data contains zero bytes. Without it the array
    // would end at the first one, after 8 of the 16 bytes.
    writeFile(path(QStringLiteral("picture.csv")), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    ScriptedPrompt prompt;
    ProjectTranformatorGui window;
    window.show();
    child<QLineEdit>(&window, "edtConfig")->setText(path(QStringLiteral("unused.ini")));
    child<QLineEdit>(&window, "edtOutput")->setText(path(QStringLiteral("unused.qvxp")));
    start(&window);
    const QString gone = QDir::toNativeSeparators(path(QStringLiteral("gone.ini")));
    const QString picture = QDir::toNativeSeparators(path(QStringLiteral("picture.csv")));
    // The include file is named before the CSV list, although csv comes first in the
    // configuration. Passing both paths to one arg() call keeps a percent sign in the first from
    // being taken as a place marker.
    QCOMPARE(status(&window), QStringLiteral("Transformation ended, but these files were not used: %1, %2")
                                  .arg(gone, picture));
    const QStringList lines = log(&window);
    QCOMPARE(lines.filter(QStringLiteral("File not used: ")).size(), 2);
    QVERIFY2(lines.filter(QStringLiteral("File not used: %1 (it does not exist)").arg(gone)).size() == 1,
             qPrintable(lines.join(QLatin1Char('\n'))));
    // The text stops at the opening bracket, so the reason given for the CSV file is left open,
    // while the missing include must state its exact reason.
    QVERIFY2(lines.filter(QStringLiteral("File not used: %1 (").arg(picture)).size() == 1,
             qPrintable(lines.join(QLatin1Char('\n'))));
    saveScreenshot(&window, QStringLiteral("projecttransformer_unused"));
    QCOMPARE(prompt.pending(), 0);
}

void TestProjectTransformerWindow::pathsKept()
{
    {
        // The inner block destroys this window, which is the moment the three paths are written.
        // The second window below can then only get them from the settings.
        ProjectTranformatorGui window;
        QCOMPARE(child<QLineEdit>(&window, "edtConfig")->text(), QString());
        child<QLineEdit>(&window, "edtConfig")->setText(QStringLiteral("a/config.ini"));
        child<QLineEdit>(&window, "edtMasterproject")->setText(QStringLiteral("m.qvxp"));
        // The leading space checks that the path is stored and restored exactly as typed, without
        // trimming.
        child<QLineEdit>(&window, "edtOutput")->setText(QStringLiteral(" out.qvxp"));
        // Nothing is stored before the window goes.
        QVERIFY(!userSettings().contains(QStringLiteral("ProjectTransformator/ConfigFilePath")));
    }
    QCOMPARE(userSettings().value(QStringLiteral("ProjectTransformator/OutputFilePath")).toString(),
             QStringLiteral(" out.qvxp"));
    ProjectTranformatorGui window;
    QCOMPARE(child<QLineEdit>(&window, "edtConfig")->text(), QStringLiteral("a/config.ini"));
    QCOMPARE(child<QLineEdit>(&window, "edtMasterproject")->text(), QStringLiteral("m.qvxp"));
    QCOMPARE(child<QLineEdit>(&window, "edtOutput")->text(), QStringLiteral(" out.qvxp"));
}

QTEST_MAIN(TestProjectTransformerWindow)
#include "tst_projecttransformerwindow.moc"
