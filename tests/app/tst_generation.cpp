// Generate Files in the window on a copy of the pump example: the output
// page, the written files, a failed model check, the two user settings
// that shape a run, a correcting run, a second Ctrl+G during a run and the
// question about a project's post-generation command, a check log that
// cannot be written; on copies of the J1939 examples, the hint on what a
// generator wrote into the project.

#include "appfixture.h"
#include "generatormainhandler.h"

#include <QTemporaryDir>
#include <QTextBrowser>

#include <cerrno>
#include <csignal>

#include <sys/resource.h>

namespace {

// The direction of a transmitted parameter group.
constexpr quint8 TransmitDirection = 0x55;

// The critical box ends a run whose model check fails; three tests script their answer to it with
// this text, so a change of the wording in the program has to be followed here.
const QString CriticalText = QStringLiteral("The project contains critical errors. Check Generator Output window.");
const QString CommandQuestion = QStringLiteral("The project asks to run this command after generation:");

// Returns the page as plain text, without block formatting, so a test that cares for indentation
// has to walk the document of the browser itself. The browser is found by its object name and the
// pointer is used unchecked.
QString outputText(Desktop &desktop)
{
    return desktop.window()->findChild<QTextBrowser *>(QStringLiteral("tbLogging"))->toPlainText();
}

// A stack setting the check requires, left empty.
void breakModel(ObjectDataBase &db)
{
    // The key is set to an empty string and not removed. With the check on this makes the run
    // abort; with the check disabled the files are still generated, which settingsOfTheRun relies
    // on.
    db.setGeneralSettingsValue(QStringLiteral("co_timer_interval"), QString());
}

// Objects whose sub-indices ask for a limit check the project switches
// off: one warning of the check each.
void addLimitFindings(ObjectDataBase &db, int objects)
{
    // The project-wide switch is off while the sub-indices below set limitineds; this
    // contradiction is what the check warns about.
    db.setGeneralSettingsValue(QStringLiteral("limit_check"), QStringLiteral("0"));
    QList<ObjectDataBase::IndexEntry> indices;
    QList<ObjectDataBase::SubEntry> subs;
    // Each object gets its own index from 0x3000 up: 40 objects take 0x3000 to 0x3027.
    for (int object = 0; object < objects; ++object) {
        ObjectDataBase::IndexEntry record;
        record.line = 0;
        record.index = quint16(0x3000 + object);
        record.data.name = QStringLiteral("Limited %1").arg(object);
        record.data.objecttype = 9;
        indices << record;
        // Nine entries per object: sub-index 0 holds the highest sub-index, 8, and 1 to 8 hold
        // their own number as default, which lies within the limits 0 to 100. Only these eight
        // carry limits, so 40 objects give 320 limited entries.
        for (int sub = 0; sub <= 8; ++sub) {
            ObjectDataBase::SubEntry entry;
            entry.line = 0;
            entry.index = record.index;
            entry.subIndex = quint8(sub);
            ObjectDataBase::SUBINDEX_DATA_T &d = entry.data;
            d.name = sub == 0 ? QStringLiteral("Highest sub-index supported") : QStringLiteral("Value %1").arg(sub);
            // Object and sub-index are both part of the variable name, as in limited_3_2, so no
            // two entries share one.
            d.varname = QStringLiteral("limited_%1_%2").arg(object).arg(sub);
            d.datatype = sub == 0 ? CAN::UNSIGNED8 : CAN::UNSIGNED16;
            d.accesstype = sub == 0 ? QStringLiteral("ro") : QStringLiteral("rw");
            d.defaultvalue = QString::number(sub == 0 ? 8 : sub);
            if (sub > 0) {
                d.lowlimit = QStringLiteral("0");
                d.uplimit = QStringLiteral("100");
                d.limitineds = true;
            }
            subs << entry;
        }
    }
    db.addIndicesAndSubIndices(indices, subs);
}

// While it lives, every write of this process past bytes of a file fails
// with EFBIG, as on a full disk; the signal of it is ignored.
class FileSizeLimit
{
public:
    // Saves the old limit and signal handler before changing either, so that the destructor can
    // put both back. The limit holds for the whole process, not for one file, so an instance
    // should live only as long as the run under test.
    explicit FileSizeLimit(qint64 bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &mSaved);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return with EFBIG, which
        // the program can then report.
        mHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = mSaved;
        // Only the soft limit is lowered. The hard limit stays, because an unprivileged process
        // could not raise it again and the destructor would fail to restore the old state.
        limit.rlim_cur = rlim_t(bytes);
        mSet = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit is lifted before the handler returns; in the other order a write in between could
    // still raise the signal with its default action.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mHandler);
    }
    // A constructor cannot report a failed setrlimit, so the test has to ask here before it relies
    // on the limit.
    bool isSet() const { return mSet; }

private:
    struct rlimit mSaved = {};
    void (*mHandler)(int) = SIG_DFL;
    bool mSet = false;
};

// A file that cannot be opened gives an empty array, just as an empty file does; compared with
// non-empty content both fail.
QByteArray fileContent(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tests look at output and files right after this call, so the run, with any box it shows, has
// to be over when the key click returns. Answers to boxes must therefore be scripted beforehand.
void pressCtrlG(Desktop &desktop)
{
    QTest::keyClick(desktop.window(), Qt::Key_G, Qt::ControlModifier);
}

} // namespace

class TestGeneration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void generateFromTheWindow();
    void modelErrorsStopTheRun();
    void settingsOfTheRun_data();
    void settingsOfTheRun();
    void correctingRunSaves();
    void secondCtrlGDuringRun();
    void projectCommand_data();
    void projectCommand();
    void writeIntoTheProjectIsNamed_data();
    void writeIntoTheProjectIsNamed();
    void checkLogPastFileSizeLimit();

private:
    // The pump example as a project file in a fresh folder, opened.
    QString openPump(Desktop &desktop, const std::function<void(ObjectDataBase &)> &change = {});
    // The same for any example.
    QString openExample(Desktop &desktop, const QString &example,
                        const std::function<void(ObjectDataBase &)> &change = {});

    // Holds the project copy, the generated files and the logs of one test; the folder is deleted
    // with the object.
    std::unique_ptr<QTemporaryDir> mDir;
};

// Qt Test calls this before each test function and before each data row, so no row sees the
// settings or files of another.
void TestGeneration::init()
{
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
    mDir.reset(new QTemporaryDir);
}

QString TestGeneration::openPump(Desktop &desktop, const std::function<void(ObjectDataBase &)> &change)
{
    return openExample(desktop, QStringLiteral("pump.qvxt"), change);
}

QString TestGeneration::openExample(Desktop &desktop, const QString &example,
                                    const std::function<void(ObjectDataBase &)> &change)
{
    // Only the base name is kept: pump.qvxt becomes pump.qvxp in the temporary folder, and the
    // example in the source tree is not written to.
    const QString path = mDir->filePath(QFileInfo(example).completeBaseName() + QStringLiteral(".qvxp"));
    {
        // The change is made in a database of its own and saved before the window opens the file,
        // so the window reads it from disk like any project. The block ends that database first.
        ObjectDataBase source;
        if (!source.openDataBase(QStringLiteral(ZVX_SOURCE_DIR "/examples/") + example, true))
            return QString();
        if (change)
            change(source);
        if (!source.saveDataBase(path))
            return QString();
    }
    desktop.session.start();
    // Each failure on the way returns an empty path, which the callers test with isEmpty().
    if (!desktop.window()->openProject(path))
        return QString();
    desktop.window()->show();
    desktop.window()->activateWindow();
    // The shortcut reaches the window only while it is active, so a key press before this could be
    // lost.
    if (!QTest::qWaitForWindowActive(desktop.window()))
        return QString();
    Desktop::settle();
    return path;
}

void TestGeneration::generateFromTheWindow()
{
    // Declared before the desktop and so destroyed after it, here and in the other tests.
    ScriptedPrompt prompt;
    Desktop desktop;
    QVERIFY(!openPump(desktop).isEmpty());
    pressCtrlG(desktop);

    QCOMPARE(desktop.toolBox()->itemText(desktop.toolBox()->currentIndex()), QStringLiteral("Generator Output"));
    const QStringList lines = outputText(desktop).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 3);
    // The first line starts with a date in Qt's text format, followed by a colon and a space. The
    // search starts at 20, inside the date: in "Wed May 20 03:40:13 1998: ..." it finds the
    // separator at 24, and the 24 characters before it are parsed.
    QVERIFY(QDateTime::fromString(lines.constFirst().left(lines.constFirst().indexOf(QStringLiteral(": "), 20)),
                                  Qt::TextDate).isValid());
    QVERIFY(outputText(desktop).contains(QStringLiteral("Check of model consistency started")));
    QVERIFY(outputText(desktop).contains(QStringLiteral("Generation finished.")));
    for (const char *file : {"gen_objdict.c", "gen_define.h", "pump.eds"})
        QVERIFY2(QFileInfo::exists(mDir->filePath(QLatin1String(file))), file);
    // The check's messages are indented.
    auto *view = desktop.window()->findChild<QTextBrowser *>(QStringLiteral("tbLogging"));
    // One block with an indent of 20 is enough; the plain text would not show it.
    bool indented = false;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        indented = indented || block.blockFormat().textIndent() == 20;
    QVERIFY(indented);
    // The run must leave neither a wait cursor nor blocked database signals behind, or the window
    // would stay unusable or stop following the project.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!desktop.db()->signalsBlocked());
    QCOMPARE(prompt.pending(), 0);
    desktop.window()->resize(900, 600);
    saveScreenshot(desktop.window(), QStringLiteral("generator_output_after_run"));
}

void TestGeneration::modelErrorsStopTheRun()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    QVERIFY(!openPump(desktop, breakModel).isEmpty());
    prompt.message(ScriptedPrompt::box(QMessageBox::Critical, CriticalText, QString(), QMessageBox::Ok),
                   QMessageBox::Ok, QStringLiteral("generation_critical_errors"));
    pressCtrlG(desktop);
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(outputText(desktop).contains(QStringLiteral("ABORT - Check of model consistency finished: failed")));
    QVERIFY(!QFileInfo::exists(mDir->filePath(QStringLiteral("gen_objdict.c"))));
    QVERIFY(!QApplication::overrideCursor());
}

// An invalid QVariant leaves the key unwritten, so that the built-in default applies. All rows use
// the broken model: files appear only where the check is skipped, and only there is no critical
// box expected.
void TestGeneration::settingsOfTheRun_data()
{
    QTest::addColumn<QVariant>("clearlogging");
    QTest::addColumn<QVariant>("disablecheck");
    QTest::addColumn<bool>("previousKept");
    QTest::addColumn<bool>("generated");
    QTest::newRow("defaults") << QVariant() << QVariant() << true << false;
    QTest::newRow("clearlogging 0") << QVariant(0) << QVariant(false) << true << false;
    QTest::newRow("clearlogging 1") << QVariant(1) << QVariant(false) << false << false;
    // The setting may also be stored as text; "true" has to clear the page as 1 does.
    QTest::newRow("clearlogging true") << QVariant(QStringLiteral("true")) << QVariant() << false << false;
    QTest::newRow("disablecheck") << QVariant() << QVariant(true) << true << true;
}

void TestGeneration::settingsOfTheRun()
{
    QFETCH(QVariant, clearlogging);
    QFETCH(QVariant, disablecheck);
    QFETCH(bool, previousKept);
    QFETCH(bool, generated);

    ScriptedPrompt prompt;
    Desktop desktop;
    QVERIFY(!openPump(desktop, breakModel).isEmpty());
    // Written after the project is open, so the run has to pick the values up without a restart.
    if (clearlogging.isValid())
        userSettings().setValue(QStringLiteral("General/clearlogging"), clearlogging);
    if (disablecheck.isValid())
        userSettings().setValue(QStringLiteral("General/disablecheck"), disablecheck);
    auto *view = desktop.window()->findChild<QTextBrowser *>(QStringLiteral("tbLogging"));
    // A marker line that survives only if the run appends to the page instead of clearing it.
    view->append(QStringLiteral("previous run"));
    if (!generated)
        prompt.message(ScriptedPrompt::box(QMessageBox::Critical, CriticalText, QString(), QMessageBox::Ok),
                       QMessageBox::Ok);
    pressCtrlG(desktop);
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(outputText(desktop).contains(QStringLiteral("previous run")), previousKept);
    QCOMPARE(QFileInfo::exists(mDir->filePath(QStringLiteral("gen_objdict.c"))), generated);
}

void TestGeneration::correctingRunSaves()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    // Sub-index 0 of the identity object says 1 though it has four entries:
    // the check corrects it.
    const QString path = openPump(desktop, [](ObjectDataBase &db) {
        db.setSubIndexValue(0, 0x1018, 0, QStringLiteral("1"));
    });
    QVERIFY(!path.isEmpty());
    pressCtrlG(desktop);
    QCOMPARE(prompt.pending(), 0);
    QVERIFY(outputText(desktop).contains(QStringLiteral("Corrected")));
    // A second database reads the file again, which proves that the correction reached the disk
    // and not only the open project.
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(path, true));
    QCOMPARE(saved.getSubIndexValue(0, 0x1018, 0), QStringLiteral("4"));
    QVERIFY(!desktop.modified());
}

void TestGeneration::secondCtrlGDuringRun()
{
    ScriptedPrompt prompt;
    Desktop desktop;
    QVERIFY(!openPump(desktop).isEmpty());
    // The global check entry runs inside the run: a Ctrl+G there must not
    // start a second run.
    auto *handler = desktop.window()->findChild<GeneratorMainHandler *>();
    QVERIFY(handler);
    GeneratorMainHandler::CheckEntries entries = GeneratorMainHandler::defaultCheckEntries();
    // The real check is kept and called by the wrapper, so the run continues normally after the
    // extra key press.
    const auto global = entries.global;
    int pressed = 0;
    // The lambda refers to locals of this test, so it must not be called after the function
    // returns.
    entries.global = [&](ModelChecker &checker, ObjectDataBase *db) {
        ++pressed;
        pressCtrlG(desktop);
        return global(checker, db);
    };
    handler->setCheckEntries(entries);
    pressCtrlG(desktop);
    // A nested run would call the wrapper again and raise the count above 1.
    QCOMPARE(pressed, 1);
    QCOMPARE(outputText(desktop).count(QStringLiteral("Check of model consistency started")), 1);
    QVERIFY(QFileInfo::exists(mDir->filePath(QStringLiteral("gen_objdict.c"))));
}

void TestGeneration::projectCommand_data()
{
    QTest::addColumn<int>("firstAnswer"); // 0: hidden run, nobody asked
    QTest::addColumn<bool>("runs");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("No") << int(QMessageBox::No) << false;
    QTest::newRow("hidden") << 0 << false;
}

void TestGeneration::projectCommand()
{
    QFETCH(int, firstAnswer);
    QFETCH(bool, runs);

    ScriptedPrompt prompt;
    // A zero answer stands for the row without a question and starts the desktop with the hidden
    // option.
    Desktop desktop(firstAnswer ? QStringList{"zvx"} : QStringList{"zvx", "--debug-standard", "-hidden"});
    // The command gets a relative file name and the marker is looked for in the project folder, so
    // the command has to run there.
    QVERIFY(!openPump(desktop, [](ObjectDataBase &db) {
                 db.setMiscSettingsValue(QStringLiteral("postGenEnabled"), QStringLiteral("true"));
                 db.setMiscSettingsValue(QStringLiteral("postgencmd"), QStringLiteral("/usr/bin/touch"));
                 db.setMiscSettingsValue(QStringLiteral("postgencmdargs"), QStringLiteral("ran.txt"));
                 db.setMiscSettingsValue(QStringLiteral("postGenWait"), QStringLiteral("true"));
             }).isEmpty());
    const QString marker = mDir->filePath(QStringLiteral("ran.txt"));
    if (firstAnswer)
        prompt.message(ScriptedPrompt::box(QMessageBox::Question, CommandQuestion, QStringLiteral("/usr/bin/touch ran.txt"),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
                       firstAnswer, QStringLiteral("project_command_question"));
    desktop.action("actionGenerate_Output")->trigger();
    // Polls, since the file may show up after trigger() returns.
    QTRY_COMPARE(QFileInfo::exists(marker), runs);
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(outputText(desktop).contains(QStringLiteral("was not run: /usr/bin/touch ran.txt")), !runs);

    // The answer is kept: the next run asks nothing.
    QFile::remove(marker);
    // The marker was deleted, so after Yes only a second execution can bring it back; after No and
    // in the hidden run it has to stay away.
    desktop.action("actionGenerate_Output")->trigger();
    QTRY_COMPARE(QFileInfo::exists(marker), runs);
    QCOMPARE(prompt.pending(), 0);
}

void TestGeneration::writeIntoTheProjectIsNamed_data()
{
    QTest::addColumn<QString>("example");
    QTest::addColumn<QString>("generated");
    QTest::addColumn<int>("line");
    QTest::newRow("gen_pgn.c") << QStringLiteral("engine.qvxp") << QStringLiteral("gen_pgn.c") << 0;
    QTest::newRow("gen_mp.c, by its J1939 part") << QStringLiteral("gateway.qvxp") << QStringLiteral("gen_mp.c") << 1;
}

// A run that adds the address-claim group to a J1939 line says so in the
// Generator Output, on every road to the J1939 tables.
void TestGeneration::writeIntoTheProjectIsNamed()
{
    QFETCH(QString, example);
    QFETCH(QString, generated);
    QFETCH(int, line);
    // Replaces the edition chosen by init() and has to come before the desktop is built.
    useEdition(QStringLiteral("J1939 Corvane"));
    ScriptedPrompt prompt;
    Desktop desktop;
    QVERIFY(!openExample(desktop, example).isEmpty());
    // The group must be missing at first, or finding it afterwards would not show that the run
    // added it.
    QVERIFY(!desktop.db()->existsPGN(quint8(line), 60928, TransmitDirection));
    pressCtrlG(desktop);
    Desktop::settle();

    QCOMPARE(prompt.pending(), 0);
    QVERIFY(desktop.db()->existsPGN(quint8(line), 60928, TransmitDirection));
    const QString hint = QStringLiteral("Hint: The Address Claiming parameter group (PGN 60928) was written into "
                                        "the project on line %1.")
                             .arg(line);
    const QString output = outputText(desktop);
    QVERIFY2(output.contains(QStringLiteral("Generation of %1 completed.").arg(generated)), qPrintable(output));
    QCOMPARE(output.count(hint), 1);
    // The hint has to follow the completion message of the generator that caused the write.
    QVERIFY(output.indexOf(hint) > output.indexOf(QStringLiteral("Generation of %1 completed.").arg(generated)));
    // Unlike a correcting run, this one leaves the project marked as modified.
    QVERIFY(desktop.modified());
}

// A failed check whose log cannot be written whole (every write past
// 16 KiB of a file fails): the earlier log stays as it was, the output page
// says why the log was not written, and the run ends as a failed check.
void TestGeneration::checkLogPastFileSizeLimit()
{
    constexpr qint64 kLimit = 16 * 1024;
    ScriptedPrompt prompt;
    Desktop desktop;
    QVERIFY(!openPump(desktop, [](ObjectDataBase &db) {
                 breakModel(db);
                 // The empty setting makes the check fail; the 320 limit warnings only make its
                 // log long enough to pass 16 KiB.
                 addLimitFindings(db, 40);
             }).isEmpty());
    const QString logPath = mDir->filePath(QStringLiteral("__qvxerrorlog.txt"));
    const QByteArray earlier = "the check log of an earlier run\n";
    {
        QFile f(logPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(earlier), qint64(earlier.size()));
    }
    prompt.message(ScriptedPrompt::box(QMessageBox::Critical, CriticalText, QString(), QMessageBox::Ok),
                   QMessageBox::Ok);
    {
        // The limit covers the run alone: the earlier log is written before it and the results are
        // read after it.
        const FileSizeLimit limit(kLimit);
        QVERIFY(limit.isSet());
        pressCtrlG(desktop);
    }
    QCOMPARE(prompt.pending(), 0);
    QCOMPARE(fileContent(logPath), earlier);
    const QString output = outputText(desktop);
    // Guards the premise: more than 32768 characters of output mean that the messages could not
    // have fitted into the 16384 bytes allowed.
    QVERIFY2(output.size() > 2 * kLimit, qPrintable(QString::number(output.size())));
    QVERIFY2(output.contains(QStringLiteral("ERROR - The check log %1 could not be written: %2; an earlier log of "
                                            "that name was left unchanged.")
                                 .arg(logPath, qt_error_string(EFBIG))),
             qPrintable(output.right(1000)));
    QVERIFY(output.contains(QStringLiteral("ABORT - Check of model consistency finished: failed")));
    // The failed write must not leave a temporary file; hidden files are listed too, in case its
    // name starts with a dot.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")), QStringList());
}

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestGeneration)
#include "tst_generation.moc"
