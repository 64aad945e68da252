// The console program on copies of the bundled J1939 example: which J1939
// sources a run writes, and that every C file of the run compiles against
// the stubs with the run's own headers and the objects of gen_pgn.c,
// gen_var_decl.c and gen_sdg.c link without a second definition.

#include <QtTest>

#include "decl_fixtures.h"
#include "stubcompile.h"

using namespace DeclFixtures;

namespace {

// Changes to the example project before the run.
enum Variant { Plain = 0, Safety = 1, SecondLine = 2, Adapter = 4, V4 = 8 };

// The variant is a set of Variant bits, so one project can take several changes. Plain is 0 and
// leaves the project as copied.
void change(ObjectDataBase &db, int variant)
{
    // SecondLine implies the safety settings, because its own safety group is added on top of
    // them. A variant of V4 | SecondLine (10) therefore passes this test without the Safety bit.
    // The expectation in sources() uses the same condition and must change with it.
    if (variant & (Safety | SecondLine)) {
        j1939(db, "safetysupport", QStringLiteral("1"));
        j1939(db, "sdm_loop_counter", QStringLiteral("5"));
        safePgn(db, 0, 65300, Tx, {5, 102, 102, 6}, 6, 100, 0, QStringLiteral("safeOut"));
        safePgn(db, 0, 65301, Rx, {6, 100, 100, 100, 107}, 6, 100, 0, QStringLiteral("safeIn"));
    }
    if (variant & SecondLine) {
        line(db, 1);
        j1939(db, "identitynumber", QStringLiteral("4711,4712"));
        j1939(db, "manufacturercode", QStringLiteral("100,100"));
        j1939(db, "startaddress", QStringLiteral("0x80,0x81"));
        pgn(db, 1, 61444, Tx, QStringLiteral("Electronic Engine Controller 1"), 1);
        var(db, 1, 61444, Tx, 190, CAN::UNSIGNED16, QStringLiteral("engineSpeed"), 24);
        safePgn(db, 1, 65302, Rx, {5}, 6, 100, 0, QStringLiteral("safeIn1_"));
    }
    if (variant & Adapter)
        j1939(db, "j1939adapter", QStringLiteral("1"));
    if (variant & V4)
        general(db, "use_core_headers", QStringLiteral("V4"));
}

} // namespace

class tst_J1939Run : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs this function with sources() by name and runs the test once per row.
    void sources_data();
    void sources();
    void declarationsThatCannotBeWritten();

private:
    // Runs the console program on a changed copy of the example; its output.
    QString runCli(QTemporaryDir &dir, int variant, int expectedStatus);
};

void tst_J1939Run::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
}

// Errors before or during the run come back as plain text instead of a failed check. The callers
// notice them because such text lacks the message they search for in the output.
QString tst_J1939Run::runCli(QTemporaryDir &dir, int variant, int expectedStatus)
{
    const QString project = dir.filePath(QStringLiteral("engine.qvxp"));
    if (!QFile::copy(QStringLiteral(ZVX_SOURCE_DIR "/examples/engine.qvxp"), project))
        return QStringLiteral("copy failed");
    {
        // The database object lives in its own block, so it is destroyed before the child process
        // opens the same project file.
        ObjectDataBase db;
        if (!db.openDataBase(project, true))
            return QStringLiteral("open failed");
        change(db, variant);
        if (!db.saveDataBase(project))
            return QStringLiteral("save failed");
    }
    QProcess cli;
    // The project is passed by its bare name and the callers look for the generated files in this
    // folder, so the working directory has to be the temporary one.
    cli.setWorkingDirectory(dir.path());
    cli.start(QStringLiteral(ZVX_CLI_PATH), {QStringLiteral("-project"), QStringLiteral("engine.qvxp")});
    // Two minutes at most, in milliseconds. A program that could not be started ends here as well.
    if (!cli.waitForFinished(120000))
        return QStringLiteral("zvx_cli did not finish");
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    // A crash counts as a failure whatever the exit code is. The code is put in front of the
    // output so that the failed check prints both.
    if (cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != expectedStatus)
        return QStringLiteral("exit %1\n").arg(cli.exitCode()) + out;
    return out;
}

void tst_J1939Run::sources_data()
{
    QTest::addColumn<int>("variant");
    QTest::newRow("example") << int(Plain);
    QTest::newRow("safety support") << int(Safety);
    QTest::newRow("second line with safety") << int(SecondLine);
    QTest::newRow("adapter") << int(Adapter);
    // The bits add up to 8 + 1 + 4 = 13, which expects gen_sdg.c and both adapter files.
    QTest::newRow("V4 stack with safety support and adapter") << int(V4 | Safety | Adapter);
    QTest::newRow("V4 stack, second line with safety") << int(V4 | SecondLine);
}

void tst_J1939Run::sources()
{
    QFETCH(int, variant);
    QTemporaryDir dir;
    const QString out = runCli(dir, variant, 0);
    QVERIFY2(out.contains(QStringLiteral("Generation of gen_extern_decl.h completed.")), qPrintable(out));
    // Leaving out the first letter matches "Error" as well as "error".
    QVERIFY2(!out.contains(QStringLiteral("rror")), qPrintable(out));
    const bool safety = variant & (Safety | SecondLine);
    const bool adapter = variant & Adapter;
    QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("gen_var_decl.c"))), true);
    QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("gen_sdg.c"))), safety);
    QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("gen_j1939_adapter.c"))), adapter);
    QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("gen_j1939_adapter.cs"))), adapter);

    QStringList objects;
    // With link set, the object is kept and added to the list for the final link; otherwise the
    // file is just compiled. A failing QVERIFY2 leaves the lambda but not the test.
    auto compile = [&](const QString &file, const QStringList &flags, bool link) {
        const QString object = link ? dir.filePath(file + QStringLiteral(".o")) : QString();
        const QString errors = StubCompile::compile(dir.path(), file, flags, object);
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        if (link)
            objects << object;
    };
    compile(QStringLiteral("gen_pgn.c"), {}, true);
    compile(QStringLiteral("gen_var_decl.c"), {QStringLiteral("-DZVX_USE_GENERATED_VARIABLES")}, true);
    if (safety)
        compile(QStringLiteral("gen_sdg.c"), {}, true);
    // The adapter is compiled without an object and so takes no part in the link below.
    if (adapter)
        compile(QStringLiteral("gen_j1939_adapter.c"), {}, false);
    // Stops here after a failed compile, since the object list would then be incomplete.
    if (QTest::currentTestFailed())
        return;
    // A relocatable link (-r) accepts unresolved symbols, so the stack functions need no
    // implementation, while a symbol defined in two objects is still an error.
    const QString errors = StubCompile::gcc(QStringList{QStringLiteral("-r"), QStringLiteral("-nostdlib"),
                                                        QStringLiteral("-o"), dir.filePath(QStringLiteral("all.o"))}
                                            + objects);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

// A gen_var_decl.c that cannot be opened fails the run with the error line
// and leaves the previous pair of files.
void tst_J1939Run::declarationsThatCannotBeWritten()
{
    QTemporaryDir dir;
    {
        // The block closes the file before the run, so its content is on disk when the program
        // starts.
        QFile old(dir.filePath(QStringLiteral("gen_extern_decl.h")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous\n");
    }
    // A directory with the name of the output file makes opening that file for writing fail,
    // without any change of permissions.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("gen_var_decl.c")));
    const QString out = runCli(dir, Plain, 9);
    QVERIFY2(out.contains(QStringLiteral("ERROR - Generation of gen_extern_decl.h failed.")), qPrintable(out));
    QCOMPARE(GeneratedText::read(dir.filePath(QStringLiteral("gen_extern_decl.h"))), QStringLiteral("previous\n"));
}

QTEST_GUILESS_MAIN(tst_J1939Run)
#include "tst_j1939run.moc"
