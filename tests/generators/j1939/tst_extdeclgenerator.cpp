// gen_extern_decl.h and gen_var_decl.c of both stack generations: golden
// files, compilation of both files together against the stubs, the files
// of a failed job and the writers on handed-over files.

#include <QtTest>

#include "decl_fixtures.h"
#include "extdeclgenerator.h"
#include "extdeclgeneratorv4.h"
#include "stubcompile.h"

using namespace DeclFixtures;

// The golden test runs both generator classes on each fixture, while the tests for failures and
// handed-over files use ExtDeclGenerator alone. QtTest calls the private slots as tests, except
// for initTestCase(), which runs once before them, and goldenFiles_data(), which supplies the
// rows.
class tst_ExtDeclGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void goldenFiles_data();
    void goldenFiles();
    void failedOpenKeepsBothFiles();
    void fullDiskKeepsBothFiles();
    void writersOnHandedOverFiles();
};

// Pins the application name and version, so that output quoting them does not change between
// builds, and silences debug messages of all logging categories.
void tst_ExtDeclGenerator::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QCoreApplication::setApplicationName(QStringLiteral("zvx"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
}

// Makes eight rows, four fixtures for each generator class. The tag is also the start of the
// golden file names: lines.v4 is compared with lines.v4.gen_extern_decl.h, so renaming a row means
// renaming its files.
void tst_ExtDeclGenerator::goldenFiles_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<Builder>("build");
    const QList<QPair<const char *, Builder>> fixtures = {{"names", Builder(names)},
                                                          {"lines", Builder(lines)},
                                                          {"core_headers", Builder(coreHeaders)},
                                                          {"safety", Builder(safetyGroups)}};
    for (bool v4 : {false, true}) {
        for (const auto &fixture : fixtures)
            QTest::newRow(qPrintable(QLatin1String(fixture.first) + (v4 ? QLatin1String(".v4") : QLatin1String(""))))
                << v4 << fixture.second;
    }
}

// Both files match their golden files, and gen_var_decl.c compiles with
// the generated variables switched on and gen_extern_decl.h included
// before it, so that every definition agrees with its declaration.
void tst_ExtDeclGenerator::goldenFiles()
{
    QFETCH(bool, v4);
    QFETCH(Builder, build);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    build(db);
    // A failed check inside the fixture returns only from there, so the test has to stop here
    // itself instead of generating from a half-built project.
    if (QTest::currentTestFailed())
        return;
    QTemporaryDir dir;
    // Both classes are handled through the base pointer, so everything below is the same for
    // either.
    std::unique_ptr<ExtDeclGenerator> generator(v4 ? new ExtDeclGeneratorV4 : new ExtDeclGenerator);
    QVERIFY(run(*generator, db, dir.path()));
    QCOMPARE(generator->objectName(), QStringLiteral("gen_extern_decl.h"));
    const QString tag = QLatin1String(QTest::currentDataTag());
    compareGolden(generated(dir.path(), QStringLiteral("gen_extern_decl.h")), tag + QStringLiteral(".gen_extern_decl.h"));
    compareGolden(generated(dir.path(), QStringLiteral("gen_var_decl.c")), tag + QStringLiteral(".gen_var_decl.c"));
    writeDefine(db, v4, dir.path());
    // gcc finds the header named after -include through the -I path that compile() sets to the
    // output folder.
    const QStringList flags{QStringLiteral("-DZVX_USE_GENERATED_VARIABLES"), QStringLiteral("-include"),
                            QStringLiteral("gen_extern_decl.h")};
    // Without an object name, compile() only checks the syntax, with warnings treated as errors.
    // An empty string means success.
    const QString errors = StubCompile::compile(dir.path(), QStringLiteral("gen_var_decl.c"), flags);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

// A gen_var_decl.c that cannot be opened fails the job and leaves both
// previous files as they were.
void tst_ExtDeclGenerator::failedOpenKeepsBothFiles()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    names(db);
    QTemporaryDir dir;
    {
        // The inner block closes the file, so its text is on disk before the generator runs.
        QFile old(dir.filePath(QStringLiteral("gen_extern_decl.h")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old header\n");
    }
    // A directory of that name makes opening the file for writing fail, whatever rights the user
    // running the test has.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("gen_var_decl.c")));
    ExtDeclGenerator generator;
    QVERIFY(!run(generator, db, dir.path()));
    // The message must name the file that failed, not the header, and the list of generated files
    // must stay empty although the header itself could have been written.
    QVERIFY(generator.getLastErrorString().contains(QStringLiteral("gen_var_decl.c")));
    QCOMPARE(GeneratedText::read(dir.filePath(QStringLiteral("gen_extern_decl.h"))), QStringLiteral("old header\n"));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("gen_var_decl.c"))).isDir());
    QCOMPARE(generator.getGeneratedFiles(), QStringList());
}

// A disk that fills up at the header's last line leaves both previous
// files, also gen_var_decl.c, which was written completely.
void tst_ExtDeclGenerator::fullDiskKeepsBothFiles()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    names(db);
    QTemporaryDir first;
    // A first run without a limit measures the output. It uses the same database, so the second
    // run needs just as many bytes.
    ExtDeclGenerator sizes;
    QVERIFY(run(sizes, db, first.path()));
    const qint64 total = QFileInfo(first.filePath(QStringLiteral("gen_extern_decl.h"))).size()
                         + QFileInfo(first.filePath(QStringLiteral("gen_var_decl.c"))).size();

    QTemporaryDir dir;
    for (const char *name : {"gen_extern_decl.h", "gen_var_decl.c"}) {
        QFile old(dir.filePath(QLatin1String(name)));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous\n");
    }
    // The limit covers both files together. With sizes of 3000 and 2000 bytes it would be 4995:
    // enough for all of gen_var_decl.c, but five bytes short for the header.
    AbstractGenerator::limitOutputSpace(total - 5);
    ExtDeclGenerator generator;
    const bool ok = run(generator, db, dir.path());
    // The limit is static and would hit later generators too. It is lifted before the first check,
    // because a failing QVERIFY leaves the function at once; that is why the result is kept in ok.
    AbstractGenerator::limitOutputSpace(-1);
    QVERIFY(!ok);
    QVERIFY2(generator.getLastErrorString().contains(QStringLiteral("gen_extern_decl.h")),
             qPrintable(generator.getLastErrorString()));
    for (const char *name : {"gen_extern_decl.h", "gen_var_decl.c"})
        QCOMPARE(GeneratedText::read(dir.filePath(QLatin1String(name))), QStringLiteral("previous\n"));
}

// Another generator's open files take the same declarations.
void tst_ExtDeclGenerator::writersOnHandedOverFiles()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    lines(db);
    ExtDeclGenerator generator;
    generator.setDataBase(&db);
    // No job runs here, so the preparation has to be called by hand before the declarations are
    // written.
    generator.prepareDeclarations();
    QTemporaryFile h;
    QTemporaryFile c;
    QVERIFY(h.open());
    QVERIFY(c.open());
    // The files belong to the test, which opened them and reads them afterwards.
    generator.setOutputFiles(&h, &c);
    QVERIFY(generator.declareExternVariables(true));
    // The texts are read back through the file names, so buffered output must reach the disk
    // first.
    h.flush();
    c.flush();
    const QString declarations = GeneratedText::read(h.fileName());
    const QString definitions = GeneratedText::read(c.fileName());
    // Compares only the start of the declarations and the end of the definitions; the full text is
    // left to the golden files. The numbers appear in decimal and hexadecimal, 65290 as 0xff0a.
    QVERIFY2(declarations.startsWith(QStringLiteral("\n/* external variables */\n\n/* line 0*/\n/* PGN 65290/0xff0a "
                                                    "shared in */\nextern UNSIGNED16\tshared;\t/* SPN500 spn 500 */\n")),
             qPrintable(declarations));
    QVERIFY(declarations.contains(QStringLiteral("/* CAN-ID 291/0x0123 ext Status */\n")));
    QVERIFY2(definitions.endsWith(QStringLiteral("UNSIGNED8\trawOut;\t/* SPN1 element 1 */\n\n"
                                                 "#endif /* ZVX_USE_GENERATED_VARIABLES */\n")),
             qPrintable(definitions));
}

// Runs with a QCoreApplication and needs no display. The moc include below is required because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_ExtDeclGenerator)
#include "tst_extdeclgenerator.moc"
