// Diagnostics options, debug log, function trace and crash handling, seen
// from outside: each case runs the child program in a fresh home folder.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// Judges the child program by its exit status, its standard error and the files it leaves. The
// first argument picks the child's task; the others are the diagnostics options under test.
class TestDiagnostics : public QObject
{
    Q_OBJECT

private slots:
    void options_data();
    void options();
    void crashWritesCrashLog();
    void crashAfterShutdownWritesNoLog();
    void terminationEndsProgram();
    void functionTrace_data();
    void functionTrace();

private:
    struct Run
    {
        QProcess::ExitStatus status = QProcess::NormalExit;
        // Stays -1 when the child does not finish in time, which no test accepts as an exit code.
        int exitCode = -1;
        QString standardError;
    };

    // The child's per-application diagnostics folder inside the temporary home.
    QString diagnosticsFolder() const { return home->path() + QStringLiteral("/Documents/tavrin/TestChild/"); }
    // Names are sorted, so they can be compared with a fixed list. A folder that was never created
    // gives an empty list.
    QStringList files(const QString &pattern) const
    {
        return QDir(diagnosticsFolder()).entryList({pattern}, QDir::Files, QDir::Name);
    }
    void startChild(QProcess &process, const QStringList &arguments);
    Run runChild(const QStringList &arguments);

    std::unique_ptr<QTemporaryDir> home;

private slots:
    // Runs before each test and each table row. Replacing the pointer deletes the previous home
    // with its logs, so file counts always start from zero.
    void init() { home = std::make_unique<QTemporaryDir>(); QVERIFY(home->isValid()); }
};

// Sends home, configuration and data into the temporary folder, so the child neither reads the
// user's settings nor writes there. The offscreen platform removes the need for a display, and a
// message pattern from the user's environment would alter the output that options() matches.
void TestDiagnostics::startChild(QProcess &process, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home->path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home->path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(GERNIX_TEST_CHILD), arguments);
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
}

TestDiagnostics::Run TestDiagnostics::runChild(const QStringList &arguments)
{
    QProcess process;
    startChild(process, arguments);
    Run run;
    // On a timeout the defaults are returned, and the end of this function kills the child along
    // with the QProcess object.
    if (!process.waitForFinished(60000))
        return run;
    run.status = process.exitStatus();
    run.exitCode = process.exitCode();
    run.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

void TestDiagnostics::options_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("printed");   // "Time: ...: QtDebugMsg: ..." entry on standard error
    QTest::addColumn<bool>("qtDefault"); // Qt's own output of the message
    QTest::addColumn<bool>("logKept");   // debug log file with the message after the end

    // With no option the debug message appears nowhere, not even through Qt's own output.
    QTest::newRow("none") << QStringList() << false << false << false;
    QTest::newRow("log") << QStringList{"--debug-log"} << true << false << true;
    QTest::newRow("standard") << QStringList{"--debug-standard"} << false << true << false;
    QTest::newRow("with-debug") << QStringList{"--with-debug"} << false << true << false;
    QTest::newRow("standard and with-debug") << QStringList{"--debug-standard", "--with-debug"} << false
                                             << true << false;
    QTest::newRow("detailed") << QStringList{"--debug-detailed"} << true << false << false;
    QTest::newRow("instrument") << QStringList{"--instrument-functions"} << false << false << false;
    // The standard output wins over the log: Qt prints the message and no log file remains.
    QTest::newRow("log and standard") << QStringList{"--debug-log", "--debug-standard"} << false << true
                                      << false;
    // Detailed output wins too: the entry is printed as with the log alone, but no file is kept.
    QTest::newRow("log and detailed") << QStringList{"--debug-detailed", "--debug-log"} << true << false
                                      << false;
    // Together with instrumentation the log option has no effect at all, while the standard option
    // in the next row still works.
    QTest::newRow("log and instrument") << QStringList{"--debug-log", "--instrument-functions"} << false
                                        << false << false;
    QTest::newRow("standard and instrument") << QStringList{"--debug-standard", "--instrument-functions"}
                                             << false << true << false;
    // Options have to match exactly. Another case or an added value makes them unknown, and the
    // result equals that of no option.
    QTest::newRow("other case") << QStringList{"--Debug-Log", "--debug-detailed=1"} << false << false
                                << false;
}

void TestDiagnostics::options()
{
    QFETCH(QStringList, options);
    QFETCH(bool, printed);
    QFETCH(bool, qtDefault);
    QFETCH(bool, logKept);

    const Run run = runChild(QStringList{"log"} + options);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);

    // Multiline mode lets the anchors match at any line, so other output on standard error does no
    // harm. The pattern for Qt's own output below needs the bare message on a line, so a formatted
    // entry cannot satisfy it.
    static const QRegularExpression entry(
        QStringLiteral("^Time: \\d\\d:\\d\\d:\\d\\d\\.\\d{3}: QtDebugMsg: child message \\(.*:\\d+, .*\\)$"),
        QRegularExpression::MultilineOption);
    QCOMPARE(entry.match(run.standardError).hasMatch(), printed);
    static const QRegularExpression plain(QStringLiteral("^child message$"),
                                          QRegularExpression::MultilineOption);
    QCOMPARE(plain.match(run.standardError).hasMatch(), qtDefault);

    const QStringList logs = files(QStringLiteral("*_DebugLog.dbo"));
    QCOMPARE(logs.size(), logKept ? 1 : 0);
    if (logKept) {
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{6}_\\d{6}_DebugLog\\.dbo$")).match(logs.first()).hasMatch());
        QFile log(diagnosticsFolder() + logs.first());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(log.readAll());
        // Without multiline mode the anchors cover the whole file, which must therefore hold this
        // one message and nothing else.
        QVERIFY2(QRegularExpression(QStringLiteral(
                                        "^\\d{4}\\.\\d\\d\\.\\d\\d\\t\\d\\d:\\d\\d:\\d\\d:\\d{3}\\t\\tchild message\\n$"))
                     .match(content)
                     .hasMatch(),
                 qPrintable(content));
    }
}

void TestDiagnostics::crashWritesCrashLog()
{
    const Run run = runChild({"segv"});
    // The process has to end by the signal itself; a handler that exits with a code would give
    // NormalExit.
    QCOMPARE(run.status, QProcess::CrashExit);
    QVERIFY2(run.standardError.contains(QStringLiteral("Caught SIGSEGV: segfault\n")), qPrintable(run.standardError));

    const QStringList logs = files(QStringLiteral("*_CrashLog.ebg"));
    QCOMPARE(logs.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{6}_\\d{6}_CrashLog\\.ebg$")).match(logs.first()).hasMatch());
    const QString path = diagnosticsFolder() + logs.first();
    QVERIFY2(run.standardError.contains(
                 QStringLiteral("The application crashed.\nA crashlog is saved under %1.").arg(path)),
             qPrintable(run.standardError));

    QFile log(path);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString content = QString::fromLatin1(log.readAll());
    // The file ends with the signal number and then the version, without a final line break. The
    // version is the one the child passes to its application object.
    QVERIFY2(content.endsWith(QStringLiteral("\n%1\n9.8.7").arg(SIGSEGV)), qPrintable(content));
    QStringList lines = content.split(QLatin1Char('\n'));
    lines.removeLast(); // version
    lines.removeLast(); // signal number
    // What remains is pairs of lines, one pair for each address, and at least two addresses are
    // expected.
    QVERIFY2(lines.size() >= 4 && lines.size() % 2 == 0, qPrintable(content));
    static const QRegularExpression shortForm(QStringLiteral("^0x([1-9a-f][0-9a-f]*|0)$"));
    static const QRegularExpression longForm(QStringLiteral("^0x[0-9a-f]{16}$"));
    for (int i = 0; i < lines.size(); i += 2) {
        QVERIFY2(shortForm.match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));
        QVERIFY2(longForm.match(lines.at(i + 1)).hasMatch(), qPrintable(lines.at(i + 1)));
        // Both lines of a pair are the same address, first short and then padded to 16 digits:
        // 0x4f2 and 0x00000000000004f2 both read as 1266. The first two characters are cut off
        // before conversion.
        QCOMPARE(lines.at(i).mid(2).toULongLong(nullptr, 16), lines.at(i + 1).mid(2).toULongLong(nullptr, 16));
    }
}

// The child destroys its application object before it crashes. The crash is still reported, with a
// fixed text followed by 63 underscores, but no crash log is written.
void TestDiagnostics::crashAfterShutdownWritesNoLog()
{
    const Run run = runChild({"segv-at-end"});
    QCOMPARE(run.status, QProcess::CrashExit);
    QVERIFY2(run.standardError.contains(QStringLiteral("crashed at end") + QString(63, QLatin1Char('_'))),
             qPrintable(run.standardError));
    QVERIFY(files(QStringLiteral("*_CrashLog.ebg")).isEmpty());
}

void TestDiagnostics::terminationEndsProgram()
{
    QProcess process;
    startChild(process, {"wait"});
    // The child prints its line from inside the event loop, so the signal is sent only after the
    // application object has been built.
    QVERIFY(process.waitForReadyRead(60000));
    QCOMPARE(process.readLine(), QByteArray("ready\n"));
    process.terminate();
    QVERIFY(process.waitForFinished(60000));
    // SIGTERM ends the process as a signal would and not as a normal quit, and the exact
    // comparison below allows no other text on standard error.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardError()),
             QStringLiteral("Caught SIGTERM: a termination request was sent to the program\n"));
    QVERIFY(files(QStringLiteral("*_CrashLog.ebg")).isEmpty());
}

void TestDiagnostics::functionTrace_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("traceFiles");
    // The child switches the trace on twice, and each time starts a new file, numbered from 0.
    QTest::newRow("allowed") << QStringList{"--instrument-functions"}
                             << QStringList{"functionsLog_0.efl", "functionsLog_1.efl"};
    // Without the option the same switching leaves no file, and the child still ends normally.
    QTest::newRow("not allowed") << QStringList{"--debug-detailed"} << QStringList();
}

void TestDiagnostics::functionTrace()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, traceFiles);

    // Two program runs: the second starts numbering at 0 again.
    for (int programRun = 0; programRun < 2; ++programRun) {
        const Run run = runChild(QStringList{"trace"} + options);
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        // Both runs share one home folder, so after the second run there must still be two files
        // and not four.
        QCOMPARE(files(QStringLiteral("*.efl")), traceFiles);
    }
    static const QRegularExpression record(QStringLiteral("^0x[0-9a-f]{16}$"));
    for (const QString &name : traceFiles) {
        QFile trace(diagnosticsFolder() + name);
        QVERIFY(trace.open(QIODevice::ReadOnly));
        // Empty parts are skipped because a line break at the end would otherwise give an empty
        // last record.
        const QStringList lines = QString::fromLatin1(trace.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        for (const QString &line : lines)
            QVERIFY2(record.match(line).hasMatch(), qPrintable(line));
    }
}

QTEST_APPLESS_MAIN(TestDiagnostics)
#include "tst_diagnostics.moc"
