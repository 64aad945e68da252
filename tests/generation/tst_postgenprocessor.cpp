/*
 * Drives a PostGenProcessor with real shell scripts and files in a temporary folder, then compares
 * the lines it reports, the arguments it builds and the bytes it leaves in the project folder.
 * Before each test init() empties the settings and the project folder. A test then writes its
 * scripts, input files and settings, creates the processor on a recording output and calls run().
 * Most options travel through QSettings and a few through setters, and both have to be in place
 * before run(), because start() does its work inside that call. The scripts need a POSIX shell at
 * /bin/sh.
 */
#include "edscheckerwrapper.h"
#include "objectdatabase.h"
#include "outputhandlerbase.h"
#include "postgenprocessor.h"
#include "postgenprogresshandler.h"

#include <QtTest>

namespace {

// Keeps each reported line as one list entry, so tests can check order, count and exact text.
// Tests declare it before the processor, so it is destroyed after it and outlives any process
// still reporting.
class RecordingOutput : public OutputHandlerBase
{
public:
    void printLine(QVariant line) override { lines << line.toString(); }
    QString getLogging() override { return lines.join('\n'); }
    QStringList lines;
};

// Counts cancel-button changes and never shows anything.
class SilentProgress : public PostGenProgressHandler
{
public:
    // Raised by each showMessageBox() call; the comma expression there then hands 0 back to the
    // caller.
    int messageBoxes = 0;
    int showMessageBox(QWidget *, QString, QString, QString) override { return ++messageBoxes, 0; }
};

// The body follows the "#!/bin/sh" line, so it has to be shell text with its own line ends; an
// existing script at the path is replaced.
void writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    // Closed before it is run: the content is flushed, and Linux refuses to execute a file that is
    // still open for writing.
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// Opened without QIODevice::Text, so the bytes land unchanged; the line ending tests depend on
// that.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that cannot be opened reads as empty, so a missing file shows up as a mismatch in the
// caller's comparison.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPostGenProcessor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void arguments_data();
    void arguments();
    void noCommand();
    void waitedCommandOutput();
    void waitedCommandExitCode();
    void commandNotStarted();
    void commandNotWaitedFor();
    void cancelWaitedCommand();
    void edsCheckReports();
    void edsCheckWithoutChecker();
    void edsCheckTimeLimit();
    void edsCheckSkippedForJ1939();
    void lineEndings_data();
    void lineEndings();

private:
    void setUserCommand(const QString &command, const QString &args, bool wait);
    QStringList run(PostGenProcessor &processor);

    // One folder for the whole run. Scripts lie directly in it and are overwritten by later tests;
    // only the project folder below it is emptied by init().
    QTemporaryDir mDir;
    QString mFolder;
};

// Runs before every test function and every data row, so no setting or generated file of an
// earlier row can influence the next.
void TestPostGenProcessor::init()
{
    QSettings().clear();
    QVERIFY(mDir.isValid());
    // The blank in the folder name is deliberate input: a path split at blanks would break the
    // argument checks.
    mFolder = mDir.path() + "/pro ject";
    QDir().mkpath(mFolder);
    for (const QString &f : QDir(mFolder).entryList(QDir::Files))
        QFile::remove(mFolder + "/" + f);
}

void TestPostGenProcessor::setUserCommand(const QString &command, const QString &args, bool wait)
{
    QSettings s;
    s.beginGroup("General");
    s.setValue("postGenEnabled", true);
    s.setValue("postgenerationcommand", command);
    s.setValue("postgenerationcommandarguments", args);
    s.setValue("waitPostGen", wait);
}

// Project values go in before start(), which reads files and builds arguments from folder and
// name. With "pump" the project's files are pump.qvxp, pump.eds and pump_0.eds. The outcome is
// read from the RecordingOutput given to the processor.
QStringList TestPostGenProcessor::run(PostGenProcessor &processor)
{
    processor.setProjectValues(nullptr, mFolder, "pump");
    processor.start();
    return {};
}

// The template is split at single blanks and the placeholders are filled in afterwards, so "/w o"
// stays one argument. For folder "/w o" and name "pump", %P gives "/w o/pump.qvxp", %D "/w o" and
// %N "pump.qvxp".
void TestPostGenProcessor::arguments_data()
{
    QTest::addColumn<QString>("tmpl");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("placeholders") << "%P %D %N"
                                  << QStringList{"/w o/pump.qvxp", "/w o", "pump.qvxp"};
    QTest::newRow("empty template") << "" << QStringList{};
    QTest::newRow("lower case stays") << "%p-%d" << QStringList{"%p-%d"};
    // Two blanks enclose an empty argument, which is kept.
    QTest::newRow("double blank") << "a  b" << QStringList{"a", "", "b"};
    QTest::newRow("inside text") << "--file=%P" << QStringList{"--file=/w o/pump.qvxp"};
    QTest::newRow("no rescan") << "%D" << QStringList{"/w o"};
}

void TestPostGenProcessor::arguments()
{
    QFETCH(QString, tmpl);
    QFETCH(QStringList, expected);
    QCOMPARE(PostGenProcessor::buildArguments(tmpl, "/w o", "pump"), expected);
    // A folder name holding a placeholder is not substituted again.
    QCOMPARE(PostGenProcessor::buildArguments("%D", "/x%N", "p"), QStringList{"/x%N"});
}

// With cleared settings neither a command nor the EDS check is enabled, so the closing line is the
// only one.
void TestPostGenProcessor::noCommand()
{
    RecordingOutput out;
    PostGenProcessor processor(&out, nullptr);
    run(processor);
    QCOMPARE(out.lines, QStringList{"Generation completed."});
}

void TestPostGenProcessor::waitedCommandOutput()
{
    const QString script = mDir.path() + "/cmd.sh";
    // Each stream written once, with a pause, so each arrives in one read.
    writeScript(script, "printf 'a  b\\n'\nsleep 0.3\nprintf err >&2\nsleep 0.3\n"
                        "printf '%s|' \"$@\" > args.txt\nexit 0\n");
    // Three placeholders become three arguments; the script's printf repeats its format for each,
    // giving three texts that each end in "|".
    setUserCommand(script, "%P %D %N", true);
    RecordingOutput out;
    PostGenProcessor processor(&out, nullptr);
    run(processor);
    // Each stream is reported as a heading and then its text. Blanks are reduced and a tab closes
    // the text: "a  b\n" arrives as "a b\t", and "err", which has no line end, as "err\t".
    const QStringList expected = {
        "Post generation process standard output:\n", "a b\t",
        "Post generation process error output:\n", "err\t",
        "Post generation process finished with code 0", "Generation completed."};
    QCOMPARE(out.lines, expected);
    // Run in the project folder; a folder with a blank stays one argument.
    QCOMPARE(QString::fromUtf8(readFile(mFolder + "/args.txt")),
             mFolder + "/pump.qvxp|" + mFolder + "|pump.qvxp|");
}

// A script without output produces no stream headings. Code 3 appears twice: in the finish line
// and in the warning that takes the place of "Generation completed."
void TestPostGenProcessor::waitedCommandExitCode()
{
    const QString script = mDir.path() + "/cmd.sh";
    writeScript(script, "exit 3\n");
    setUserCommand(script, "", true);
    RecordingOutput out;
    PostGenProcessor processor(&out, nullptr);
    run(processor);
    QCOMPARE(out.lines, (QStringList{"Post generation process finished with code 3",
                                     "<b>Warning: Generation completed, but post gen process returned 3.</b>"}));
}

// A failed start gives one message box and two warnings, and no line about a finish code, since no
// process ever ran.
void TestPostGenProcessor::commandNotStarted()
{
    setUserCommand(mDir.path() + "/does-not-exist", "", true);
    RecordingOutput out;
    SilentProgress progress;
    PostGenProcessor processor(&out, &progress);
    run(processor);
    QCOMPARE(progress.messageBoxes, 1);
    QCOMPARE(out.lines.size(), 2);
    QVERIFY(out.lines.at(0).startsWith("<b>Warning: Could not start post gen process"));
    QCOMPARE(out.lines.at(1),
             QString("<b>Warning: Generation completed, but post gen process could not be started.</b>"));
}

// Without waiting, start() reports completion while the script is still asleep, and its exit code
// 5 must not surface later as a warning.
void TestPostGenProcessor::commandNotWaitedFor()
{
    const QString script = mDir.path() + "/cmd.sh";
    writeScript(script, "sleep 0.5\nexit 5\n");
    setUserCommand(script, "", false);
    RecordingOutput out;
    PostGenProcessor processor(&out, nullptr);
    run(processor);
    QCOMPARE(out.lines, QStringList{"Generation completed."});
    // The process is a child object of the processor. The half-second sleep keeps it running up to
    // here; waitForFinished() would return false for a process that has already ended.
    QProcess *process = processor.findChild<QProcess *>();
    QVERIFY(process);
    QVERIFY(process->waitForFinished(5000));
    // Delivers events still queued after the process ended, so that a late report would be caught
    // by the comparison below.
    QCoreApplication::processEvents();
    QCOMPARE(out.lines, QStringList{"Generation completed."});
}

void TestPostGenProcessor::cancelWaitedCommand()
{
    const QString script = mDir.path() + "/cmd.sh";
    // exec replaces the shell with sleep, so stopping the process stops the sleep itself and
    // leaves no child holding the output pipes.
    writeScript(script, "exec sleep 30\n");
    setUserCommand(script, "", true);
    RecordingOutput out;
    SilentProgress progress;
    PostGenProcessor processor(&out, &progress);
    // Fires 200 ms into run(), which works only because start() keeps handling events while it
    // waits.
    QTimer::singleShot(200, &progress, &PostGenProgressHandler::cancelProcessTriggered);
    QElapsedTimer timer;
    timer.start();
    run(processor);
    // The bound lies below the script's 30 seconds, so a command that simply ran to its end would
    // fail here.
    QVERIFY(timer.elapsed() < 20000);
    // Only the start of the text is compared, as the code of a stopped process is not fixed.
    QVERIFY(out.lines.at(0).startsWith("Post generation process finished with code"));
    QVERIFY(out.lines.last().startsWith("<b>Warning: Generation completed, but post gen process"));
}

void TestPostGenProcessor::edsCheckReports()
{
    const QString checker = mDir.path() + "/checker.sh";
    // Prints the second and fourth arguments, where the description file and the database are
    // expected, then the single byte octal 351 (0xE9). The report must show it as U+00E9, which is
    // how Latin-1 reads it; alone it is not valid UTF-8.
    writeScript(checker, "printf 'checked %s with %s\\351' \"$2\" \"$4\"\n");
    writeFile(mFolder + "/pump.eds", "[FileInfo]\n");
    writeFile(mFolder + "/pump_0.eds", "[FileInfo]\n");
    // Not checked: the two finish lines counted below belong to pump.eds and pump_0.eds.
    writeFile(mFolder + "/pump_8.eds", "[FileInfo]\n");
    QSettings s;
    s.setValue("EDSChecker/checkeds", true);
    s.setValue("EDSChecker/EDSCheckerPath", checker);
    s.sync();
    RecordingOutput out;
    PostGenProcessor processor(&out, nullptr);
    run(processor);
    QCOMPARE(out.lines.count("EDS Checker started"), 1);
    QCOMPARE(out.lines.count("EDS Checker started for line 0"), 1);
    QCOMPARE(out.lines.count("EDS Checker finished.\n"), 2);
    // The database path is formed from the checker's folder, not the project folder; the test
    // creates no such file.
    const QString db = mDir.path() + "/v301.codb";
    QVERIFY(out.lines.contains("EDS Checker result:\n\nchecked " + mFolder + "/pump.eds with " + db
                               + QChar(0xe9)));
    QVERIFY(out.lines.contains("EDS Checker result:\n\nchecked " + mFolder + "/pump_0.eds with " + db
                               + QChar(0xe9)));
    QCOMPARE(out.lines.last(), QString("Generation completed."));
}

// Each of the two description files gives its own failure line, and the generation still ends as
// completed.
void TestPostGenProcessor::edsCheckWithoutChecker()
{
    writeFile(mFolder + "/pump.eds", "[FileInfo]\n");
    writeFile(mFolder + "/pump_1.eds", "[FileInfo]\n");
    QSettings().setValue("EDSChecker/checkeds", true);
    RecordingOutput out;
    PostGenProcessor processor(&out, nullptr);
    run(processor);
    QCOMPARE(out.lines, (QStringList{"Start of EDS Checker failed", "Start of EDS Checker failed",
                                     "Generation completed."}));
}

void TestPostGenProcessor::edsCheckTimeLimit()
{
    const QString checker = mDir.path() + "/checker.sh";
    writeScript(checker, "exec sleep 30\n");
    writeFile(mFolder + "/pump.eds", "[FileInfo]\n");
    QSettings s;
    s.setValue("EDSChecker/checkeds", true);
    s.setValue("EDSChecker/EDSCheckerPath", checker);
    RecordingOutput out;
    PostGenProcessor processor(&out, nullptr);
    // The limit of 300 has to run out long before the checker's 30 seconds of sleep.
    processor.setEdsCheckerTimeLimit(300);
    run(processor);
    QVERIFY(out.lines.contains("<b>Warning: EDS Checker did not end in time and was stopped.</b>"));
    QCOMPARE(out.lines.last(), QString("Generation completed."));
}

// No checker is configured, so any attempt to start one would leave a failure line as in
// edsCheckWithoutChecker(); its absence proves the check was skipped.
void TestPostGenProcessor::edsCheckSkippedForJ1939()
{
    writeFile(mFolder + "/pump.eds", "[FileInfo]\n");
    QSettings().setValue("EDSChecker/checkeds", true);
    RecordingOutput out;
    PostGenProcessor processor(&out, nullptr);
    processor.setIsJ9139Supported(true);
    run(processor);
    QCOMPARE(out.lines, QStringList{"Generation completed."});
}

// The input mixes all three endings, and "\r\n" counts as one: "windows" turns "a\nb\r\nc\rd" into
// three pairs, not four. Index 0 and the unknown index 4 change nothing.
void TestPostGenProcessor::lineEndings_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("native") << 0 << QByteArray("a\nb\r\nc\rd");
    QTest::newRow("windows") << 1 << QByteArray("a\r\nb\r\nc\r\nd");
    QTest::newRow("linux") << 2 << QByteArray("a\nb\nc\nd");
    QTest::newRow("other") << 3 << QByteArray("a\rb\rc\rd");
    QTest::newRow("unknown") << 4 << QByteArray("a\nb\r\nc\rd");
    // 257 is 0x101; its low byte is 1, so it acts as "windows".
    QTest::newRow("low byte of 257") << 257 << QByteArray("a\r\nb\r\nc\r\nd");
}

void TestPostGenProcessor::lineEndings()
{
    QFETCH(int, index);
    QFETCH(QByteArray, expected);
    const QByteArray mixed("a\nb\r\nc\rd");
    writeFile(mFolder + "/gen_define.h", mixed);
    writeFile(mFolder + "/gen_var_decl.c", mixed);
    writeFile(mFolder + "/gen_mp.c", mixed);
    writeFile(mFolder + "/untouched.c", mixed);
    // Description files keep the endings their writers give.
    for (const char *name : {"/fixture.eds", "/fixture.xdd", "/fixture.csv", "/fixture.icsv"})
        writeFile(mFolder + name, mixed);
    QSettings().setValue("General/line_ending_index", index);
    RecordingOutput out;
    PostGenProcessor processor(&out, nullptr);
    // gen_define.h and gen_var_decl.c are converted without being listed, gen_mp.c because it is
    // listed. untouched.c is not listed and stays as written.
    processor.setGeneratedFiles({mFolder + "/gen_mp.c", mFolder + "/fixture.eds", mFolder + "/fixture.xdd",
                                 mFolder + "/fixture.csv", mFolder + "/fixture.icsv"});
    run(processor);
    QCOMPARE(readFile(mFolder + "/gen_define.h"), expected);
    QCOMPARE(readFile(mFolder + "/gen_var_decl.c"), expected);
    QCOMPARE(readFile(mFolder + "/gen_mp.c"), expected);
    QCOMPARE(readFile(mFolder + "/untouched.c"), mixed);
    for (const char *name : {"/fixture.eds", "/fixture.xdd", "/fixture.csv", "/fixture.icsv"})
        QCOMPARE(readFile(mFolder + name), mixed);
}

int main(int argc, char **argv)
{
    // The application object has to exist before the tests run processes and timers.
    QCoreApplication app(argc, argv);
    // Both names are set before the first QSettings object, whose default constructor picks its
    // storage by them. init() clears that storage, so it must not be one used elsewhere.
    QCoreApplication::setOrganizationName("Tavrin");
    QCoreApplication::setApplicationName("zvx-test");
    TestPostGenProcessor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_postgenprocessor.moc"
