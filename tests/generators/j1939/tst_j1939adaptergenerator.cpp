// The adapter sources for .NET programs: golden C and C# files of line 0,
// compilation of the C file with the run's declarations, the hints for
// variables that get no functions, a variable of another line named like
// the setters' parameter.

#include <QtTest>

#include "decl_fixtures.h"
#include "extdeclgenerator.h"
#include "j1939adaptergenerator.h"
#include "modelchecker.h"
#include "stubcompile.h"

using namespace DeclFixtures;

// Tests the generated C and C# text, the compilation of the C file beside the declarations from
// ExtDeclGenerator, and the type mapping on its own.
class tst_J1939AdapterGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void goldenFiles();
    void valueOnAnotherLine();
    void datatypes_data();
    void datatypes();
};

// Fixed name and version keep any output that quotes them equal to the golden files.
void tst_J1939AdapterGenerator::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QCoreApplication::setApplicationName(QStringLiteral("zvx"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
}

void tst_J1939AdapterGenerator::goldenFiles()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    adapter(db);
    QTemporaryDir dir;
    J1939AdapterGenerator generator;
    QVERIFY(run(generator, db, dir.path()));
    QCOMPARE(generator.objectName(), QStringLiteral("gen_j1939_adapter.c"));
    compareGolden(generated(dir.path(), QStringLiteral("gen_j1939_adapter.c")), QStringLiteral("adapter.gen_j1939_adapter.c"));
    compareGolden(generated(dir.path(), QStringLiteral("gen_j1939_adapter.cs")),
                  QStringLiteral("adapter.gen_j1939_adapter.cs"));
    // Compares the whole list, so an additional hint, a missing one or another order fails as
    // well.
    QCOMPARE(generator.getHints(),
             (QStringList{QStringLiteral("SPN 18: the text variable label gets no getter and setter."),
                          QStringLiteral("SPN 10 is used more than once in line 0: the variable other gets no getter "
                                         "and setter of its own.")}));

    // The C file agrees with the declarations of the same run.
    writeDefine(db, false, dir.path());
    // A second generator writes its declarations for the same database into the same folder. It
    // has to run before the compile, which looks for headers there.
    ExtDeclGenerator declarations;
    QVERIFY(run(declarations, db, dir.path()));
    const QString errors = StubCompile::compile(dir.path(), QStringLiteral("gen_j1939_adapter.c"));
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

// The setters' parameter value hides only the variables of line 0: an SPN
// of line 1 may be named value, which the check takes and the adapter,
// beside the declarations that hold it, compiles with.
void tst_J1939AdapterGenerator::valueOnAnotherLine()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    adapter(db);
    j1939(db, "j1939adapter", QStringLiteral("1"));
    var(db, 1, 65282, Tx, 31, CAN::UNSIGNED16, QStringLiteral("value"), 1);
    ModelChecker checker;
    // The spy must be connected before the check starts, and it is read right after the call
    // returns, so the findings have to be emitted during that call.
    QSignalSpy spy(&checker, &ModelChecker::newError);
    checker.startJ1939Check(2, 1, &db, {});
    // Only findings about a variable name fail the test; the fixture may cause others.
    for (const QList<QVariant> &finding : spy)
        QVERIFY2(!finding.at(0).toString().contains(QLatin1String("variable name")), qPrintable(finding.at(0).toString()));

    QTemporaryDir dir;
    J1939AdapterGenerator generator;
    QVERIFY(run(generator, db, dir.path()));
    const QString c = generated(dir.path(), QStringLiteral("gen_j1939_adapter.c"));
    QVERIFY(c.contains(QLatin1String("setSPN_19(INTEGER16 value) {\n\tshared = value;\n}")));
    QVERIFY(!c.contains(QLatin1String("SPN_31")));
    writeDefine(db, false, dir.path());
    ExtDeclGenerator declarations;
    QVERIFY(run(declarations, db, dir.path()));
    // Makes sure the header really declares value; without it the compile below would prove
    // nothing about the clash.
    QVERIFY(generated(dir.path(), QStringLiteral("gen_extern_decl.h")).contains(QLatin1String("value")));
    // Stricter than the golden test, and compile() adds -Werror. -Wextra does not include
    // -Wshadow, so a parameter hiding a global variable of the same name is still accepted.
    const QString errors = StubCompile::compile(dir.path(), QStringLiteral("gen_j1939_adapter.c"),
                                                {QStringLiteral("-std=c99"), QStringLiteral("-pedantic-errors"),
                                                 QStringLiteral("-Wextra")});
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

void tst_J1939AdapterGenerator::datatypes_data()
{
    QTest::addColumn<QString>("cType");
    QTest::addColumn<QString>("csType");
    // Sizes without a C# type of their own go to the next larger one, such as UNSIGNED40 to ulong
    // and INTEGER56 to long. UNSIGNED24 and REAL32 give the marker text instead, and so does
    // unsigned8, since the match depends on case.
    const QList<QPair<const char *, const char *>> rows = {
        {"UNSIGNED8", "byte"},   {"UNSIGNED16", "ushort"}, {"UNSIGNED32", "uint"},   {"UNSIGNED40", "ulong"},
        {"UNSIGNED64", "ulong"}, {"INTEGER8", "sbyte"},    {"INTEGER16", "short"},   {"INTEGER32", "int"},
        {"INTEGER56", "long"},   {"INTEGER64", "long"},    {"UNSIGNED24", "DATATYPE_NOT_HANDLED_AUTOMATICALLY"},
        {"REAL32", "DATATYPE_NOT_HANDLED_AUTOMATICALLY"},  {"unsigned8", "DATATYPE_NOT_HANDLED_AUTOMATICALLY"}};
    for (const auto &row : rows)
        QTest::newRow(row.first) << QString::fromLatin1(row.first) << QString::fromLatin1(row.second);
}

void tst_J1939AdapterGenerator::datatypes()
{
    QFETCH(QString, cType);
    QFETCH(QString, csType);
    // The mapping is a static function, so it needs neither a database nor a generator object.
    QCOMPARE(J1939AdapterGenerator::datatype2cs(cType), csType);
}

QTEST_GUILESS_MAIN(tst_J1939AdapterGenerator)
#include "tst_j1939adaptergenerator.moc"
