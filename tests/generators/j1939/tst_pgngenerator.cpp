// gen_pgn.c of both stack generations: golden files, compilation against the
// stack stubs with the gen_define.h of the same run, the agreement of both
// files and of both dialects.

#include <QtTest>

#include "codefinegenerator.h"
#include "gendefinegenerator.h"
#include "generatedtext.h"
#include "pgn_fixtures.h"
#include "pgngenerator.h"
#include "pgngeneratorv4.h"
#include "stubcompile.h"

using namespace PgnFixtures;

namespace {

// Folder of the golden files, set by the build as a macro.
const char *const dataDir = ZVX_TEST_DATA_DIR;

// C declaration of an application variable of a data type.
QString declaration(quint16 type, const QString &name)
{
    // The labels are the numeric data types of the project. Signals declared as 64-byte arrays are
    // named by their array in the generated code, the others by a scalar. A wrong C type here
    // shows up as a compiler warning, which -Werror turns into a failed test.
    switch (type) {
    case 2:
        return QStringLiteral("INTEGER8 %1;").arg(name);
    case 3:
        return QStringLiteral("INTEGER16 %1;").arg(name);
    case 4:
    case 16:
        return QStringLiteral("INTEGER32 %1;").arg(name);
    case 6:
        return QStringLiteral("UNSIGNED16 %1;").arg(name);
    case 7:
    case 22:
        return QStringLiteral("UNSIGNED32 %1;").arg(name);
    case 8:
        return QStringLiteral("float %1;").arg(name);
    case 24:
    case 25:
    case 26:
    case 27:
        return QStringLiteral("UNSIGNED64 %1;").arg(name);
    case 9:
    case 10:
    case 15:
    case 120:
    case 121:
        return QStringLiteral("UNSIGNED8 %1[64];").arg(name);
    // The labels above are tested first, so 120 and 121 stay arrays although they are greater than
    // 117. Of the remaining types, 110 becomes UNSIGNED16, 118 becomes UNSIGNED32, and 114, which
    // lies between the two ranges, becomes UNSIGNED8.
    default:
        if (type >= 106 && type <= 112)
            return QStringLiteral("UNSIGNED16 %1;").arg(name);
        if (type >= 117)
            return QStringLiteral("UNSIGNED32 %1;").arg(name);
        return QStringLiteral("UNSIGNED8 %1;").arg(name);
    }
}

// A gen_extern_decl.h declaring every application variable of the project.
void writeDeclarations(ObjectDataBase &db, const QString &folder)
{
    QStringList lines{QStringLiteral("#ifndef GEN_EXTERN_DECL_H"), QStringLiteral("#define GEN_EXTERN_DECL_H")};
    // Several SPNs may name the same variable. The first one found decides its type, which avoids
    // conflicting declarations in C.
    QSet<QString> declared;
    for (quint8 ln : db.getNodes()) {
        for (quint8 direction : {Rx, Tx}) {
            for (quint32 group : db.getPGNs(ln, direction, false)) {
                for (quint32 number : db.getSPNs(ln, group, direction)) {
                    ObjectDataBase::SPN s;
                    db.getSPNData(ln, group, direction, number, s);
                    // Implementation 0 marks a managed signal, which gen_pgn.c keeps in its own
                    // arrays, so there is no application variable to declare.
                    if (s.implementation == 0)
                        continue;
                    // Reduces the expression in the project to the bare name. "&speed" becomes
                    // "speed". "(UNSIGNED8*)&buf" becomes "(UNSIGNED8*)buf", counts as a cast
                    // because of the asterisk, and ends as "buf" after the last bracket. Without a
                    // bracket lastIndexOf() gives -1, so mid(0) keeps the whole name.
                    QString name = s.varname;
                    name.remove(QLatin1Char('&'));
                    const bool cast = name.contains(QLatin1Char('*'));
                    name = name.mid(name.lastIndexOf(QLatin1Char(')')) + 1).trimmed();
                    if (declared.contains(name))
                        continue;
                    declared << name;
                    // Behind a cast the data type says nothing about the variable itself, so it is
                    // declared as a plain buffer of eight bytes.
                    lines << QLatin1String("extern ")
                                 + (cast ? QStringLiteral("UNSIGNED8 %1[8];").arg(name) : declaration(s.datatype, name));
                }
            }
        }
    }
    // The empty last entry makes join() end the file with a newline.
    lines << QStringLiteral("#endif") << QString();
    QFile file(folder + QStringLiteral("/gen_extern_decl.h"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
}

// Both generated files of one dialect in one folder.
struct Run
{
    // The folder is removed together with the Run, so a Run has to outlive each compilation of its
    // files. The member also makes Run impossible to copy, which is why it is passed by reference.
    QTemporaryDir dir;
    QString source;
    QString define;
};

// Builds a fresh project, runs both generators on it and reads the results into out. The checks in
// here end this function but not the test calling it, so a caller has to test
// QTest::currentTestFailed() before it uses the result.
void generate(bool v4, const Builder &build, Run &out, bool withNode254 = false)
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // The run sets the new structure layout on every project it opens.
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("new_init_structure"), QStringLiteral("1")));
    build(db);
    // A builder is a void function and can report a failure in no other way than through the test
    // state.
    if (QTest::currentTestFailed())
        return;
    // The extra node comes after the fixture, so the project is otherwise the same as without it.
    if (withNode254)
        QVERIFY(db.addNode(254, ObjectDataBase::NODE_DATA_T()));
    // Both pointers convert to the base class here because the V4 generator derives from the
    // classic one. The two define generators below have just AbstractGenerator in common, so one
    // branch needs the cast to give the conditional a type.
    std::unique_ptr<PGNGenerator> pgn(v4 ? new PGNGeneratorV4 : new PGNGenerator);
    // The parameter group generator goes first because it adds the address-claim group to the
    // project. The define generator then reads a project that already holds that group, and its
    // counts fit the tables in gen_pgn.c.
    QVERIFY(run(*pgn, db, out.dir.path()));
    std::unique_ptr<AbstractGenerator> define(v4 ? static_cast<AbstractGenerator *>(new GenDefineGenerator)
                                                 : new CoDefineGenerator);
    // Has to be set before the run that reads it.
    define->j1939Present = true;
    QVERIFY(run(*define, db, out.dir.path()));
    // gen_pgn.c includes this header, so it must be in the folder before compileErrors() is
    // called.
    writeDeclarations(db, out.dir.path());
    // The date in the banner would make runs of different days differ. The defines are searched
    // for single names and not compared as a whole, so they are kept unmasked.
    out.source = GeneratedText::maskBannerDate(GeneratedText::read(out.dir.filePath(QStringLiteral("gen_pgn.c"))));
    out.define = GeneratedText::read(out.dir.filePath(QStringLiteral("gen_define.h")));
    QVERIFY(!out.source.isEmpty());
}

// gcc -fsyntax-only -Wall -Werror over the generated source; the stack
// headers it includes lead to the stubs. The compiler's messages, empty when
// the file compiles.
QString compileErrors(const Run &run, const QStringList &flags)
{
    return StubCompile::compile(run.dir.path(), QStringLiteral("gen_pgn.c"), flags);
}

// The first line where two texts differ.
QString firstDifference(const QString &expected, const QString &actual)
{
    // Walks up to the length of the longer text, so surplus lines of either side are seen. In the
    // message the number counts from 1, and "<end>" stands for the text that is already over.
    const QStringList a = expected.split(QLatin1Char('\n'));
    const QStringList b = actual.split(QLatin1Char('\n'));
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        if (a.value(i) != b.value(i))
            return QStringLiteral("line %1\n  %2\n  %3").arg(i + 1).arg(a.value(i, QStringLiteral("<end>")),
                                                                  b.value(i, QStringLiteral("<end>")));
    }
    return QString();
}

// "#define J1939_TRANSMIT_PGN_CNT 3u" gives 3. The white space required after the name keeps a
// longer macro with the same beginning from matching. A missing or non-numeric define gives -1,
// which no expected count equals.
int defineNumber(const QString &define, const QString &name)
{
    const QRegularExpression re(QStringLiteral("#define %1\\s+(\\d+)u?\\b").arg(name));
    const QRegularExpressionMatch m = re.match(define);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// "1u, 3u" gives 1 and 3. The pattern stops at the end of the line, so a list continued on the
// next line would be cut. A missing define gives an empty list, which the callers catch by
// comparing the sizes.
QList<int> defineList(const QString &define, const QString &name)
{
    const QRegularExpression re(QStringLiteral("#define %1\\s+([^\\n]*)").arg(name));
    QList<int> values;
    for (const QString &part : re.match(define).captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << part.trimmed().remove(QLatin1Char('u')).toInt();
    return values;
}

} // namespace

class tst_PgnGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void goldenFiles_data();
    void goldenFiles();
    void dialectsAgree_data();
    void dialectsAgree();
    void definesAgree_data();
    void definesAgree();
    void clipboardNodeChangesNothing();
    void managedTypeWithoutArray();
    void addressClaimGroupIsAChangeOnce();
};

// Name and version are fixed before any generator runs, so generated text that quotes them does
// not vary with the build.
void tst_PgnGenerator::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QCoreApplication::setApplicationName(QStringLiteral("zvx"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
}

void tst_PgnGenerator::goldenFiles_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QStringList>("flags");
    // Both dialects of every fixture.
    for (bool v4 : {false, true}) {
        // The tag of the row is also the file name of the golden file: a fixture "x" is compared
        // with x.gen_pgn.c and x.v4.gen_pgn.c. Renaming a row therefore means renaming its files.
        for (const Row &row : rows())
            QTest::newRow(qPrintable(QLatin1String(row.name) + (v4 ? QLatin1String(".v4") : QLatin1String(""))))
                << v4 << row.build << row.flags;
    }
}

void tst_PgnGenerator::goldenFiles()
{
    QFETCH(bool, v4);
    QFETCH(Builder, build);
    QFETCH(QStringList, flags);
    Run out;
    generate(v4, build, out);
    if (QTest::currentTestFailed())
        return;
    const QString golden = QString::fromLatin1(dataDir) + QLatin1Char('/') + QLatin1String(QTest::currentDataTag())
                           + QStringLiteral(".gen_pgn.c");
    // With the variable set, even to an empty value, the golden file is overwritten first. The
    // comparison below then reads back what was just written, so such a run tells something about
    // compilation but nothing about changes of the text.
    if (qEnvironmentVariableIsSet("ZVX_UPDATE_GOLDEN")) {
        QFile g(golden);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(out.source.toUtf8());
    }
    const QString expected = GeneratedText::maskBannerDate(GeneratedText::read(golden));
    QVERIFY2(out.source == expected, qPrintable(golden + QLatin1Char(' ') + firstDifference(expected, out.source)));
    // Compiled after the comparison: a file that equals its golden file must still be valid C with
    // the compiler flags of its row.
    const QString errors = compileErrors(out, flags);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

void tst_PgnGenerator::dialectsAgree_data()
{
    addRows();
}

// Both generations share one implementation: the classic file, rewritten by
// the known differences, is the V4 file. The managed initial values differ
// by design (all bits set against the default values) and are masked.
void tst_PgnGenerator::dialectsAgree()
{
    QFETCH(Builder, build);
    Run classic;
    Run v4;
    generate(false, build, classic);
    generate(true, build, v4);
    if (QTest::currentTestFailed())
        return;
    // The rules run in this order over the whole classic text. The word boundaries keep a rule
    // away from longer identifiers. CO_REC_BUFFER_COUNTS and its two neighbours are renamed just
    // inside the commonInitVars initialiser, with the captured text around them put back. A new
    // intended difference between the dialects needs a rule here.
    const QList<QPair<QRegularExpression, QString>> rules = {
        {QRegularExpression(QStringLiteral("^( \\* J1939 PGN definitions for .*)$"), QRegularExpression::MultilineOption),
         QStringLiteral("\\1 (V4)")},
        {QRegularExpression(QStringLiteral("\\bCO_CONST\\b")), QStringLiteral("CORE_CONST")},
        {QRegularExpression(QStringLiteral("\\bCO_HANDLE_WATCHDOG\\b")), QStringLiteral("CORE_HANDLE_WATCHDOG")},
        {QRegularExpression(QStringLiteral("\\bcommonStackInit\\(")), QStringLiteral("coreStackInit(")},
        {QRegularExpression(QStringLiteral("\\bCO_MULTI_LINE_CNT\\b")), QStringLiteral("CAN_MULTI_LINE_CNT")},
        {QRegularExpression(QStringLiteral("^CO_COMMON_INIT_VAL_T"), QRegularExpression::MultilineOption),
         QStringLiteral("CORE_COMMON_INIT_VAL_T")},
        {QRegularExpression(QStringLiteral("(commonInitVars = \\{\\n\\t1u,\\n\\t\\{ )CO_REC_BUFFER_COUNTS( \\},\\n\\t\\{ )"
                                           "CO_TR_BUFFER_COUNTS( \\},\\n\\t\\{ )CO_COB_COUNTS")),
         QStringLiteral("\\1CORE_REC_BUFFER_COUNTS\\2CORE_TR_BUFFER_COUNTS\\3CORE_COB_COUNTS")},
        {QRegularExpression(QStringLiteral("\\bMP_PROT_TYPE_")), QStringLiteral("CORE_PROT_TYPE_")},
        // The V4 generator leaves the multi-line flag of the key comments alone.
        {QRegularExpression(QStringLiteral(" /\\* \\d+-(\\d+:\\d+) \\*/")), QStringLiteral(" /* \\1 */")},
    };
    // Matches the first number of a line that starts with a tab, with an optional cast before it.
    // "\t(UNSIGNED8)255u" becomes "\t(UNSIGNED8)<value>u", so cast and suffix are still compared.
    // 64-bit values are covered by the U64_SET branch.
    const QRegularExpression value(QStringLiteral("^(\\t(?:\\(\\w+\\))?)(?:-?\\d+|U64_SET\\([^)]*\\))"),
                                   QRegularExpression::MultilineOption);
    QString text = classic.source;
    for (const auto &rule : rules)
        text.replace(rule.first, rule.second);
    // The masking has to follow the rules: the one for commonInitVars looks for the literal
    // "\t1u,", which would already have become "\t<value>u,".
    text.replace(value, QStringLiteral("\\1<value>"));
    QString expected = v4.source;
    expected.replace(value, QStringLiteral("\\1<value>"));
    QVERIFY2(text == expected, qPrintable(firstDifference(text, expected)));
}

void tst_PgnGenerator::definesAgree_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QList<quint8>>("lines");
    QTest::addColumn<bool>("multi");
    for (bool v4 : {false, true}) {
        const QString tag = v4 ? QStringLiteral(".v4") : QString();
        QTest::newRow(qPrintable(QStringLiteral("single") + tag)) << v4 << Builder(basic) << QList<quint8>{0} << false;
        QTest::newRow(qPrintable(QStringLiteral("lines01") + tag)) << v4 << Builder(lines01) << QList<quint8>{0, 1} << true;
        QTest::newRow(qPrintable(QStringLiteral("lines02") + tag)) << v4 << Builder(lines02) << QList<quint8>{0, 2} << true;
        QTest::newRow(qPrintable(QStringLiteral("forced") + tag)) << v4 << Builder(forced) << QList<quint8>{0} << true;
    }
}

// One run's gen_pgn.c and gen_define.h agree on single or multi-line, the
// number of lines, the table suffixes and dimensions and the line calls.
void tst_PgnGenerator::definesAgree()
{
    QFETCH(bool, v4);
    QFETCH(Builder, build);
    QFETCH(QList<quint8>, lines);
    QFETCH(bool, multi);
    Run out;
    generate(v4, build, out);
    if (QTest::currentTestFailed())
        return;
    const QString lineMacro = v4 ? QStringLiteral("CAN_MULTI_LINE") : QStringLiteral("CO_MULTI_LINE");
    // Requiring a space or a tab after the name keeps CO_MULTI_LINE_CNT from being taken for
    // CO_MULTI_LINE.
    QCOMPARE(out.define.contains(QStringLiteral("#define %1 ").arg(lineMacro))
                 || out.define.contains(QStringLiteral("#define %1\t").arg(lineMacro)),
             multi);
    // A single-line file has tables without a line suffix, dimensions given by a macro and an init
    // call without a line argument. None of the checks for several lines applies to it.
    if (!multi) {
        QVERIFY(out.source.contains(QStringLiteral("jPgnTransmitConfig[J1939_TRANSMIT_PGN_CNT]")));
        QVERIFY(out.source.contains(QStringLiteral("j1939StackInit_line(&j1939Config);")));
        QCOMPARE(defineNumber(out.define, QStringLiteral("J1939_TRANSMIT_PGN_CNT")), 1);
        QCOMPARE(defineNumber(out.define, QStringLiteral("J1939_RECEIVE_PGN_CNT")), 1);
        return;
    }
    QCOMPARE(defineNumber(out.define, lineMacro + QStringLiteral("_CNT")), lines.size());
    const QList<int> transmit = defineList(out.define, QStringLiteral("J1939_TRANSMIT_PGN_COUNTS"));
    const QList<int> receive = defineList(out.define, QStringLiteral("J1939_RECEIVE_PGN_COUNTS"));
    // The sizes are compared first because the loop reads both lists by index.
    QCOMPARE(transmit.size(), lines.size());
    QCOMPARE(receive.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const quint8 ln = lines.at(i);
        QVERIFY2(out.source.contains(QStringLiteral("jPgnTransmitConfig_l%1[%2] = {").arg(ln).arg(transmit.at(i))),
                 qPrintable(QString::number(ln)));
        QVERIFY(out.source.contains(QStringLiteral("jPgnReceiveConfig_l%1[%2]= {").arg(ln).arg(receive.at(i))));
        QVERIFY(out.source.contains(QStringLiteral("j1939StackInit_line(%1, &j1939Config_l%1);").arg(ln)));
        QVERIFY(out.source.contains(QStringLiteral("&l%1_tx_mapping_60928[0]").arg(ln)));
    }
    // The loop proves that every expected call is there; the total proves that there is no call
    // for another line.
    QCOMPARE(out.source.count(QStringLiteral("j1939StackInit_line(")), lines.size());
}

// The object clipboard never counts as a line.
void tst_PgnGenerator::clipboardNodeChangesNothing()
{
    for (bool v4 : {false, true}) {
        Run plain;
        Run withClipboard;
        // The second project differs from the first by node 254 alone, so any difference in the
        // source comes from that node.
        generate(v4, basic, plain);
        generate(v4, basic, withClipboard, true);
        QCOMPARE(withClipboard.source, plain.source);
    }
}

// A managed SPN of a type the stack keeps in no array stops the compiler
// with a message naming it, instead of addressing another signal.
void tst_PgnGenerator::managedTypeWithoutArray()
{
    // Adds one signal without a variable name to the basic project, which makes it a managed one,
    // with a type for which no array exists.
    auto build = [](ObjectDataBase &db) {
        basic(db);
        spn(db, 0, 65280, Tx, 5010, CAN::REAL32, QString(), 24);
    };
    Run out;
    generate(false, build, out);
    // The table row is still written after the #error, with 0 in place of an address, 32 bits and
    // the SPN number.
    QVERIFY(out.source.contains(QStringLiteral("#error \"line 0, PGN 65280, SPN 5010: managed signal of a data type "
                                               "without managed variable array\"\n\t{ 0, 32u, 5010u, CORE_DTYPE_R32 }")));
    QVERIFY(!out.source.contains(QStringLiteral("mv_r32")));
}

// The run writes the address-claim group into the project: the first run
// adds it, which counts as a change and is named once; a second run finds
// it as written, writes nothing and names nothing.
void tst_PgnGenerator::addressClaimGroupIsAChangeOnce()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    basic(db);
    basicLine(db, 1);
    // Taken after the project is filled, so that from here on just the changes made by the
    // generator count.
    db.takeCleanState();
    QTemporaryDir dir;
    PGNGenerator first;
    QVERIFY(run(first, db, dir.path()));
    QVERIFY(db.changedSinceCleanState());
    ObjectDataBase::PGN group;
    QVERIFY(db.getPGNData(1, 60928, Tx, group));
    // Other hints of the run do not matter here, so they are filtered out. The expected list has a
    // single entry that names both lines, not one hint per line.
    const QStringList hints = first.getHints().filter(QStringLiteral("Address Claiming"));
    QCOMPARE(hints, QStringList{QStringLiteral("The Address Claiming parameter group (PGN 60928) was written "
                                                "into the project on line 0, 1.")});

    // The clean state is taken again because the first run has changed the project. The second
    // generator is a new object, so no hint of the first run can be in its list.
    db.takeCleanState();
    PGNGenerator second;
    QVERIFY(run(second, db, dir.path()));
    QVERIFY(!db.changedSinceCleanState());
    QVERIFY(second.getHints().filter(QStringLiteral("Address Claiming")).isEmpty());
}

QTEST_GUILESS_MAIN(tst_PgnGenerator)
#include "tst_pgngenerator.moc"
