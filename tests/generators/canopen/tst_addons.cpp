/*
 * Each test fills a fresh object database, lets one or more code generators write C files from it,
 * and checks the text, mostly against golden files and with a real gcc compile. The fixture
 * helpers add lines first and then their objects, messages and settings. The generators then get
 * the database and an output folder, are started, and are waited for before a file is read. The
 * database and the temporary folder are the only state that the tests and helpers share, and both
 * are made anew for each row of test data. Some later tests check instead that several generators
 * agree on single-line or multi-line output, and that the registry can create them.
 */
#include "codefinegenerator.h"
#include "gendefinegenerator.h"
#include "generatorregistry.h"
#include "indicationgenerator.h"
#include "indicesgenerator.h"
#include "objdictgenerator.h"
#include "objectdatabase.h"
#include "srdogenerator.h"
#include "vobjdictgenerator.h"

#include <QtTest>

#include "generatedtext.h"

#include <memory>

using Settings = QList<QPair<QString, QString>>;

namespace {

// Both paths are joined at compile time from adjacent string literals, so the two ZVX macros have
// to expand to quoted strings.
const QString GoldenDir = QStringLiteral(ZVX_TEST_DATA_DIR "/addons");
const QString StubDir = QStringLiteral(ZVX_SOURCE_DIR "/tests/stubs");

// Compares with the golden file; ZVX_UPDATE_GOLDEN=1 rewrites it instead.
void compareGolden(const QString &text, const QString &name)
{
    const QString path = GoldenDir + QLatin1Char('/') + name;
    // Only the presence of the variable counts: an empty value or 0 also rewrites the file.
    // Nothing is compared in such a run, so a pass then says nothing about the text.
    if (qEnvironmentVariableIsSet("ZVX_UPDATE_GOLDEN")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The file is opened without text mode, so the bytes are stored as they are, with no line
        // end conversion.
        out.write(text.toUtf8());
        return;
    }
    // A mismatch returns from this helper only. The row is marked as failed, but the caller goes
    // on with its next line, so a compile check after it still runs.
    QCOMPARE(text, GeneratedText::read(path));
}

// A full gcc compile with -Wall -Werror of a C file that includes the stub
// header and the generated files (unused tables are found only past the
// syntax check).
bool compiles(const QString &folder, const QStringList &includes, const QString &body, QByteArray *errors)
{
    // The stub comes first so that whatever it declares is already known when the generated files
    // are read.
    QString source = QStringLiteral("#include \"co_addons_stub.h\"\n");
    for (const QString &include : includes)
        source += QStringLiteral("#include \"%1\"\n").arg(include);
    source += body;
    QFile file(folder + QStringLiteral("/check.c"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(source.toUtf8());
    // Closing writes out the buffered text; gcc is a separate process and could otherwise find an
    // incomplete file.
    file.close();
    QProcess gcc;
    // With -c nothing is linked, so no main function is needed, and -Werror turns any warning into
    // a failing exit code. Quoted includes are looked up beside check.c first, then in the stub
    // folder and then in the given folder.
    gcc.start(QStringLiteral("gcc"), {"-c", "-o", folder + QStringLiteral("/check.o"), "-Wall", "-Werror", "-I",
                                      StubDir, "-I", folder, "-x", "c", file.fileName()});
    // False here means that gcc could not be started or took more than 60 seconds. The error text
    // is not filled in that case, so the test fails with an empty message.
    if (!gcc.waitForFinished(60000))
        return false;
    *errors = gcc.readAllStandardError();
    // The exit code has a meaning only after a normal exit, so a crash of gcc is ruled out first.
    return gcc.exitStatus() == QProcess::NormalExit && gcc.exitCode() == 0;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. The helpers stand under plain private so that they are not taken for
// tests.
class TestAddons : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, while init and cleanup run around each single row. Rows
    // therefore cannot see each other's objects, settings or files.
    void initTestCase();
    void init();
    void cleanup();

    void nameCleaning_data();
    void nameCleaning();
    void indicesGolden_data();
    void indicesGolden();
    void indicesAbortKeepsMessagesAndTail();
    void indicesManyRepeatedNames();

    void indicationGolden_data();
    void indicationGolden();
    void indicationUnwritableFile();

    void vobjdictGolden_data();
    void vobjdictGolden();
    void vobjdictNothingVirtual();

    void srdoGolden_data();
    void srdoGolden();

    void multiLineAgrees_data();
    void multiLineAgrees();

    void projectNameCannotCloseBanner();

    void registeredForTheRun();

private:
    // Has to come before any object of a line, since the objects are added to an existing node.
    void addNodes(const QList<quint8> &lines);
    // Builds sub-index 0 itself and numbers subNames from 1. Use addObjectWith when sub-index 0 or
    // the data types matter.
    void addObject(quint8 line, quint16 index, qint32 type, const QString &name,
                   const QStringList &subNames = {}, const QString &objectDefine = QString(),
                   const QMap<int, QString> &subDefines = {});
    void namesFixture(quint8 line);
    // Stops at the first value the database refuses and returns false; the values before it stay
    // set.
    bool settings(const Settings &values);
    // Returns the header with the banner date masked, or an empty string when the run failed, so a
    // caller comparing with a golden file checks for empty text first.
    QString runIndices(const QList<quint8> &lines, bool multiLine);
    QString runIndication();
    bool runGenerator(AbstractGenerator *generator);
    void vobjFixture(const QString &fixture);
    void srdoFixture(quint8 line, bool full);
    // A check folder with the stack headers the generated C file includes.
    QString checkFolder(const QString &vodDefines);
    // The position in subs is the sub-index, so the first element describes sub-index 0, unlike
    // the name list of addObject.
    void addObjectWith(quint8 line, quint16 index, qint32 type,
                       const QList<ObjectDataBase::SUBINDEX_DATA_T> &subs);

    // The generators receive a plain pointer to this object and work on it in their job. A test
    // therefore waits for each started job before it ends and cleanup frees the database.
    std::unique_ptr<ObjectDataBase> mDb;
    // Deleting the object also deletes the folder with all generated files in it.
    std::unique_ptr<QTemporaryDir> mDir;
};

void TestAddons::initTestCase()
{
    // Fixed values, so that generated text carrying the application name or version does not
    // depend on the name of the test program.
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
}

void TestAddons::init()
{
    // A failed check in init keeps Qt Test from running the test function, so the tests may use
    // both pointers without testing them.
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(mDb->createNewDataBase());
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TestAddons::cleanup()
{
    // Called after a failed row as well, so a failure leaves no data for the next one.
    mDb.reset();
    mDir.reset();
}

bool TestAddons::settings(const Settings &values)
{
    // The values are set in list order, which lets a row append to a common list such as the one
    // for usdo.
    for (const auto &value : values) {
        if (!mDb->setGeneralSettingsValue(value.first, value.second))
            return false;
    }
    return true;
}

void TestAddons::addNodes(const QList<quint8> &lines)
{
    for (quint8 line : lines) {
        // A node is added only when it is absent, so a test may call this again for more lines
        // without replacing a node that already holds objects.
        if (!mDb->getNodes().contains(line))
            QVERIFY(mDb->addNode(line, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line%1type").arg(line), QStringLiteral("1")));
    }
}

void TestAddons::addObject(quint8 line, quint16 index, qint32 type, const QString &name,
                           const QStringList &subNames, const QString &objectDefine,
                           const QMap<int, QString> &subDefines)
{
    // Sub-indexes can only follow their object, so the index goes into the database before the
    // loop below.
    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    object.objecttype = type;
    // Null, the default argument, means that no define is stored at all. An empty string that is
    // not null would still be stored.
    if (!objectDefine.isNull())
        object.metadata.insert(QStringLiteral("objectdefine"), objectDefine);
    QVERIFY(mDb->addIndex(line, index, object));
    ObjectDataBase::SUBINDEX_DATA_T count;
    count.name = QStringLiteral("Highest sub-index supported");
    // Sub-index 0 holds the number of named sub-indexes: two names give "2", and an object without
    // names gives "0".
    count.defaultvalue = QString::number(subNames.size());
    QVERIFY(mDb->addSubIndex(line, index, 0, count));
    // The list counts from 0 and the sub-indexes from 1. The keys of subDefines are sub-indexes,
    // so in 0x2001 the entry {2, "my speed"} belongs to the second name, "Raw".
    for (int i = 0; i < subNames.size(); ++i) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = subNames.at(i);
        if (subDefines.contains(i + 1))
            sub.metadata.insert(QStringLiteral("subdefine"), subDefines.value(i + 1));
        QVERIFY(mDb->addSubIndex(line, index, quint8(i + 1), sub));
    }
}

// Every naming case of the indices header on one line.
void TestAddons::namesFixture(quint8 line)
{
    addObject(line, 0x0005, 7, QStringLiteral("Below the range"));
    addObject(line, 0x1000, 7, QStringLiteral("Device type"));
    // 0x1400 and 0x1401 share the object name and both sub-index names, so the names alone cannot
    // keep their macros apart.
    addObject(line, 0x1400, 9, QStringLiteral("RPDO communication parameter"),
              {QStringLiteral("COB-ID"), QStringLiteral("Transmission type")});
    addObject(line, 0x1401, 9, QStringLiteral("RPDO communication parameter"),
              {QStringLiteral("COB-ID"), QStringLiteral("Transmission type")});
    // A variable, type 7, that nevertheless has a sub-index 1, for the case that the type and the
    // stored sub-indexes do not match.
    addObject(line, 0x1A00, 7, QStringLiteral("Var with subs"), {QStringLiteral("Ignored")});
    addObject(line, 0x2000, 7, QStringLiteral("Speed"), {}, QStringLiteral("my speed"));
    // The define of sub-index 2 repeats that of object 0x2000 just above, so an object and a
    // sub-index compete for one name.
    addObject(line, 0x2001, 9, QStringLiteral("Record"), {QStringLiteral("Value"), QStringLiteral("Raw")}, QString(),
              {{2, QStringLiteral("my speed")}});
    addObject(line, 0x2002, 8, QStringLiteral("Array"), {QStringLiteral("Value")});
    // Three equal names in a row, so numbering has to go past the first repeat.
    addObject(line, 0x2003, 7, QStringLiteral("X"));
    addObject(line, 0x2004, 7, QStringLiteral("X"));
    addObject(line, 0x2005, 7, QStringLiteral("X"));
    // By the rules checked in nameCleaning the hyphen gives one underscore and the double blank
    // gives one more, not two: a_b_c apart from letter case.
    addObject(line, 0x2006, 7, QStringLiteral("a-b  c"));
    addObject(line, 0x2007, 7, QStringLiteral("x") + QChar(0x20AC) + QChar(0x00A7) + QStringLiteral("y"));
    // The letter outside ASCII and the three signs at the end are not valid in a C identifier, and
    // each of them becomes an underscore of its own.
    addObject(line, 0x2008, 7, QStringLiteral("Temp") + QChar(0x00E4) + QStringLiteral("r+@!"));
    addObject(line, 0x2009, 7, QStringLiteral("Odd"), {}, QStringLiteral("bad-define+1"));
    addObject(line, 0x200A, 7, QStringLiteral("Motor control loop parameter set"));
    // Names that give the header's own macros.
    addObject(line, 0x200B, 9, QStringLiteral("Entries"), {QStringLiteral("Number of entries")});
    addObject(line, 0x200C, 7, QStringLiteral("Guard"), {}, QStringLiteral("gen indices h"));
    // A define name that is the include guard of another generated header.
    addObject(line, 0x200D, 7, QStringLiteral("Other guard"), {}, QStringLiteral("GEN_DEFINE_H"));

    // Direction 0x77 is receive and 0x55 is transmit throughout this fixture. The elements added
    // below belong to an identifier together with its direction.
    ObjectDataBase::CANID rx;
    rx.name = QStringLiteral("Status");
    rx.direction = 0x77;
    QVERIFY(mDb->addCANID(line, 0x181, rx));
    ObjectDataBase::DataElement element;
    element.name = QStringLiteral("Value");
    QVERIFY(mDb->addDataElement(line, 0x181, 0x77, 0, element));
    element.name = QStringLiteral("Level");
    QVERIFY(mDb->addDataElement(line, 0x181, 0x77, 1, element));
    // The same words as the sub-index name of object 0x200B, now as a data element of a message.
    element.name = QStringLiteral("Number of entries");
    QVERIFY(mDb->addDataElement(line, 0x181, 0x77, 2, element));
    // Copied from rx, so identifier 0x181 and the name "Status" exist in both directions at once.
    ObjectDataBase::CANID tx = rx;
    tx.direction = 0x55;
    QVERIFY(mDb->addCANID(line, 0x181, tx));
    // A receive message named as the by-number define of a transmit message,
    // which keeps that name.
    ObjectDataBase::CANID named = rx;
    // The name is the text 0182 while the identifier is 0x300. It meets the message 0x182, which
    // is added after this one, so the order of adding does not favour the transmit message.
    named.name = QStringLiteral("0182");
    QVERIFY(mDb->addCANID(line, 0x300, named));
    tx.name = QStringLiteral("Command");
    QVERIFY(mDb->addCANID(line, 0x182, tx));

    // Two parameter groups with one name and different numbers, 61444 and 65265; only the number
    // tells them apart.
    ObjectDataBase::PGN pgn;
    pgn.name = QStringLiteral("EEC1");
    pgn.number = 61444;
    pgn.direction = 0x77;
    QVERIFY(mDb->addPGN(line, 61444, pgn));
    pgn.name = QStringLiteral("EEC1");
    pgn.number = 65265;
    QVERIFY(mDb->addPGN(line, 65265, pgn));
    quint8 pos = 0;
    // Three signals named "Speed" in one group. They take the positions 0, 1 and 2 in list order,
    // so 84 comes last although it is the smallest number.
    for (quint32 spn : {190u, 191u, 84u}) {
        ObjectDataBase::SPN signal;
        signal.name = QStringLiteral("Speed");
        signal.pos = pos++;
        signal.pgnnumber = 61444;
        signal.direction = 0x77;
        signal.spnnumber = spn;
        QVERIFY(mDb->addSPN(line, 61444, 0x77, spn, signal));
    }
}

// Runs one generator from setup to finished file. It overwrites the output folder, database and
// project name of the generator, so a test that needs other values starts the generator itself.
bool TestAddons::runGenerator(AbstractGenerator *generator)
{
    generator->setOutputDirectory(mDir->path());
    generator->setDataBase(mDb.get());
    generator->setProjectName(QStringLiteral("Golden"));
    // Writability is checked before the start. A return of 0 from startGeneration only means that
    // the job was accepted, not that the file was written.
    if (!generator->checkWritability() || generator->startGeneration() != 0)
        return false;
    // Errors that occur while writing are known only after the job has ended, so the wait has to
    // come before getWasError.
    generator->wait();
    return !generator->getWasError();
}

QString TestAddons::runIndices(const QList<quint8> &lines, bool multiLine)
{
    IndicesGenerator generator;
    // The flag is passed separately and not taken from the number of lines, so a row can combine
    // one line with either value.
    generator.multiLine = multiLine;
    generator.setLines(lines);
    if (!runGenerator(&generator))
        return QString();
    // The date in the banner changes from day to day and would otherwise break the comparison with
    // the golden file.
    return GeneratedText::maskBannerDate(GeneratedText::read(mDir->path() + QStringLiteral("/gen_indices.h")));
}

QString TestAddons::runIndication()
{
    indicationgenerator generator;
    generator.setActiveLine(0);
    if (!runGenerator(&generator))
        return QString();
    return GeneratedText::maskBannerDate(GeneratedText::read(mDir->path() + QStringLiteral("/gen_indication.h")));
}

// ---------------------------------------------------------------------------
// gen_indices.h
// ---------------------------------------------------------------------------

void TestAddons::nameCleaning_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cleaned");
    // Two blanks stand between B and C, yet one underscore is expected: neighbouring replaced
    // characters shrink to one.
    QTest::newRow("punctuation") << "A-B  C*D|E&F:G;H,I.J(K)L<M>N/O\\P$Q" << "A_B_C_D_E_F_G_H_I_J_K_L_M_N_O_P_Q";
    QTest::newRow("second group") << "A%B[C]D?E=F'G#H~I\"J" << "A_B_C_D_E_F_G_H_I_J";
    // The two signs stand side by side and give a single underscore, as a run of blanks does.
    QTest::newRow("euro and section") << QString(QStringLiteral("X") + QChar(0x20AC) + QChar(0x00A7) + "Y")
                                      << "X_Y";
    // A long run, to show that shortening does not stop after halving it once or twice: 20
    // underscores end as one.
    QTest::newRow("underscore run") << "A" + QString(20, QLatin1Char('_')) + "B" << "A_B";
    // Four characters give four underscores. Characters outside the replaced set are exchanged one
    // by one and their underscores are not shortened, unlike in the rows above.
    QTest::newRow("outside identifiers") << QString(QStringLiteral("T") + QChar(0x00E4) + "+@!") << "T____";
    // A name that is already valid has to come back unchanged.
    QTest::newRow("plain") << "I_DEVICE_TYPE" << "I_DEVICE_TYPE";
}

void TestAddons::nameCleaning()
{
    QFETCH(QString, name);
    QFETCH(QString, cleaned);
    QCOMPARE(IndicesGenerator::replaceInvalidCharacters(name), cleaned);
}

void TestAddons::indicesGolden_data()
{
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QList<quint8>>("lines");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<bool>("forced");
    // Records cached as a generation run holds them are read in place; the
    // file is the one written from records read object by object.
    QTest::addColumn<bool>("cached");
    QTest::newRow("one line") << "indices_one_line.h" << QList<quint8>{0} << false << false << false;
    QTest::newRow("one line, records cached") << "indices_one_line.h" << QList<quint8>{0} << false << false << true;
    QTest::newRow("two lines") << "indices_two_lines.h" << QList<quint8>{0, 1} << true << false << false;
    QTest::newRow("two lines, records cached")
        << "indices_two_lines.h" << QList<quint8>{0, 1} << true << false << true;
    // One line and a false multiLine flag, so only the generateML setting sets this row apart from
    // "one line".
    QTest::newRow("forced") << "indices_forced.h" << QList<quint8>{0} << false << true << false;
    // The node exists but has no objects. The header must still hold text and compile.
    QTest::newRow("empty") << "indices_empty.h" << QList<quint8>{0} << false << false << false;
}

void TestAddons::indicesGolden()
{
    QFETCH(QString, golden);
    QFETCH(QList<quint8>, lines);
    QFETCH(bool, multiLine);
    QFETCH(bool, forced);
    QFETCH(bool, cached);
    addNodes(lines);
    // The golden file name also decides whether objects are added, so another row without objects
    // would have to use this file or extend the condition.
    if (golden != QLatin1String("indices_empty.h")) {
        for (quint8 line : lines)
            namesFixture(line);
    }
    // The caches are filled after the fixture, so that they hold its objects.
    if (cached) {
        for (quint8 line : lines) {
            mDb->cacheAllIndices(line);
            mDb->cacheAllSubs(line, 0);
            // Without this check the row would repeat the uncached one unnoticed if the caches
            // were not kept.
            QVERIFY(mDb->hasIndexCache(line) && mDb->hasCompleteSubCache(line));
        }
    }
    if (forced)
        QVERIFY(mDb->setMiscSettingsValue(QStringLiteral("generateML"), QStringLiteral("true")));
    // The scratch lines are never written.
    QList<quint8> withScratch = lines;
    // 254 and 255 are added to the list of the generator only; the database has no nodes for them
    // here.
    withScratch << 254 << 255;
    const QString text = runIndices(withScratch, multiLine);
    QVERIFY(!text.isEmpty());
    compareGolden(text, golden);

    // No macro is defined twice, and the header compiles.
    QSet<QString> names;
    // A C compiler accepts a repeated macro when both definitions are identical, so the compile
    // below would miss such a pair. Only defines that start in the first column are found.
    const QRegularExpression define(QStringLiteral("^#define +(\\S+)"), QRegularExpression::MultilineOption);
    auto it = define.globalMatch(text);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        QVERIFY2(!names.contains(name), qPrintable(name));
        names.insert(name);
    }
    QByteArray errors;
    QVERIFY2(compiles(mDir->path(), {QStringLiteral("gen_indices.h")}, QString(), &errors), errors.constData());
}

void TestAddons::indicesAbortKeepsMessagesAndTail()
{
    addNodes({0});
    namesFixture(0);
    IndicesGenerator generator;
    generator.setLines({0});
    generator.setOutputDirectory(mDir->path());
    generator.setDataBase(mDb.get());
    // Before the start there is no job to stop, and the return value has to say so.
    QCOMPARE(generator.abortGeneration(), quint8(AbstractGenerator::NotRunning));
    QVERIFY(generator.checkWritability());
    // The request set before the job stops the object loop at its start.
    QCOMPARE(generator.startGeneration(), quint8(0));
    generator.abortGeneration();
    generator.wait();
    // Only parts of the text are searched, so the date needs no mask. Whether object defines were
    // written is not tested, which keeps the result independent of how far the loop came.
    const QString text = GeneratedText::read(mDir->path() + QStringLiteral("/gen_indices.h"));
    QVERIFY(text.contains(QLatin1String("ID_STATUS")));
    QVERIFY(text.contains(QLatin1String("PGN_EEC1")));
    QVERIFY(text.contains(QLatin1String("S_NUMBER_OF_ENTRIES      \t0x0u")));
    // The closing guard must be the last line even after an abort, otherwise the header could not
    // be included.
    QVERIFY(text.endsWith(QLatin1String("#endif /* GEN_INDICES_H */\n")));
}

// A name repeated by hundreds of objects, more than the register holds at
// first, is numbered on from its count; a suffixed name that an earlier
// object already took is counted on, also while the register grows.
void TestAddons::indicesManyRepeatedNames()
{
    addNodes({0});
    // Takes I_SAME1 before the first repeated name gets there, so the first number that would be
    // tried is already in use.
    addObject(0, 0x2000, 7, QStringLiteral("Same1"));
    const int repeats = 700;
    for (int i = 0; i < repeats; ++i)
        addObject(0, quint16(0x2001 + i), 7, QStringLiteral("Same"));
    const QString text = runIndices({0}, false);
    // The first "Same" keeps the plain name I_SAME, and numbering starts with the second one.
    QStringList expected{QStringLiteral("I_SAME1"), QStringLiteral("I_SAME")};
    // For k = 1 the name I_SAME1 is taken and becomes I_SAME1_1. k = 2 gives I_SAME2, and so on to
    // I_SAME699, which makes 701 names with the two above.
    for (int k = 1; k < repeats; ++k)
        expected << (k == 1 ? QStringLiteral("I_SAME1_1") : QStringLiteral("I_SAME%1").arg(k));
    QStringList names;
    // The names are gathered in file order and compared as lists, so the objects must also appear
    // in rising index order.
    const QRegularExpression define(QStringLiteral("^#define +(I_SAME\\S*)"), QRegularExpression::MultilineOption);
    auto it = define.globalMatch(text);
    while (it.hasNext())
        names << it.next().captured(1);
    QCOMPARE(names, expected);
}

// ---------------------------------------------------------------------------
// gen_indication.h
// ---------------------------------------------------------------------------

void TestAddons::indicationGolden_data()
{
    QTest::addColumn<QString>("golden");
    QTest::addColumn<Settings>("values");
    QTest::addColumn<int>("objectLines");
    QTest::addColumn<bool>("forced");

    QTest::newRow("none") << "indication_none.h" << Settings{} << 1 << false;
    // A value of blanks only has a golden file of its own, apart from the row where nothing is
    // set.
    QTest::newRow("blanks only") << "indication_blanks.h" << Settings{{"fct_nmt", "   "}} << 1 << false;
    // appNmt is stored with blanks around it, and appSync is given for two different settings. The
    // compile check shows that one function name used twice still gives a valid header.
    QTest::newRow("trimmed and doubled")
        << "indication_names.h"
        << Settings{{"fct_nmt", "  appNmt  "}, {"fct_sync", "appSync"}, {"fct_sync_finished", "appSync"},
                    {"fct_lss_master", "appLss"}, {"fct_sdo_server_check_write", "appCheck"}}
        << 1 << false;
    // Function names alone. Each of the next rows appends the enabling values, so the same names
    // are tried with the server and client switched differently.
    const Settings usdo{{"usdo_server_read_ind_function", "sRead"},
                        {"usdo_server_read_finished_ind_function", "sReadDone"},
                        {"usdo_server_write_ind_function", "sWrite"},
                        {"usdo_server_ind_check_write_function", "sCheck"},
                        {"usdo_server_domain_write_ind_function", "sDomWrite"},
                        {"usdo_server_domain_read_ind_function", "sDomRead"},
                        {"usdo_client_read_ind_function", "cRead"},
                        {"usdo_client_write_ind_function", "cWrite"},
                        {"usdo_client_domain_write_ind_function", "cDomWrite"},
                        {"usdo_client_domain_read_ind_function", "cDomRead"}};
    QTest::newRow("usdo off") << "indication_usdo_off.h" << (usdo + Settings{{"usdo_server_enabled", "0"}}) << 1
                              << false;
    // The client value is no number here and 2 in the next row, so the two rows show how values
    // other than 0 and 1 are read.
    QTest::newRow("usdo server") << "indication_usdo_server.h"
                                 << (usdo + Settings{{"usdo_server_enabled", "1"}, {"usdo_client_enabled", "x"}}) << 1
                                 << false;
    QTest::newRow("usdo both") << "indication_usdo_both.h"
                               << (usdo + Settings{{"usdo_server_enabled", "1"}, {"usdo_client_enabled", "2"}}) << 1
                               << false;
    // This golden file is shared by three rows: two full lines, a second line with one object, and
    // a forced single line must all give the same text.
    QTest::newRow("two lines") << "indication_two_lines.h" << Settings{{"fct_pdo", "appPdo"}} << 2 << false;
    // Every real line counts, as in the configuration header; the scratch
    // line 254 never does.
    QTest::newRow("second line one object") << "indication_two_lines.h" << Settings{{"fct_pdo", "appPdo"}} << -2
                                            << false;
    // The scratch line gets two objects as a real line would, so it is its number and not its
    // content that keeps it from counting.
    QTest::newRow("scratch line") << "indication_one_pdo.h" << Settings{{"fct_pdo", "appPdo"}} << 254 << false;
    // One real line only; the setting alone must lead to the text for two lines.
    QTest::newRow("forced") << "indication_two_lines.h" << Settings{{"fct_pdo", "appPdo"}} << 1 << true;
}

void TestAddons::indicationGolden()
{
    QFETCH(QString, golden);
    QFETCH(Settings, values);
    QFETCH(int, objectLines);
    QFETCH(bool, forced);
    QVERIFY(settings(values));
    // objectLines: lines holding two objects; -2: a second line with one.
    addNodes({0});
    addObject(0, 0x1000, 7, QStringLiteral("Device type"));
    addObject(0, 0x1001, 7, QStringLiteral("Error register"));
    // The scratch node is added directly, without the line type setting that addNodes writes for
    // real lines.
    if (objectLines == 254) {
        QVERIFY(mDb->addNode(254, ObjectDataBase::NODE_DATA_T()));
        addObject(254, 0x1000, 7, QStringLiteral("Device type"));
        addObject(254, 0x1001, 7, QStringLiteral("Error register"));
    } else if (objectLines != 1) {
        addNodes({1});
        addObject(1, 0x1000, 7, QStringLiteral("Device type"));
        if (objectLines == 2)
            addObject(1, 0x1001, 7, QStringLiteral("Error register"));
    }
    if (forced)
        QVERIFY(mDb->setMiscSettingsValue(QStringLiteral("generateML"), QStringLiteral("true")));
    const QString text = runIndication();
    QVERIFY(!text.isEmpty());
    compareGolden(text, golden);
    QByteArray errors;
    QVERIFY2(compiles(mDir->path(), {QStringLiteral("gen_indication.h")}, QString(), &errors), errors.constData());
}

void TestAddons::indicationUnwritableFile()
{
    addNodes({0});
    // A folder in place of the file: the job cannot open it and says so.
    QVERIFY(QDir(mDir->path()).mkdir(QStringLiteral("gen_indication.h")));
    // Started without checkWritability, unlike in runGenerator, so that the job itself meets the
    // folder.
    indicationgenerator generator;
    generator.setOutputDirectory(mDir->path());
    generator.setDataBase(mDb.get());
    // The start still succeeds; the failure shows only after the wait.
    QCOMPARE(generator.startGeneration(), quint8(0));
    generator.wait();
    QVERIFY(generator.getWasError());
    QVERIFY(!generator.getLastErrorString().isEmpty());
    QVERIFY(!generator.isRunning());
}

// ---------------------------------------------------------------------------
// gen_vobjdict.c and the virtual object counts of gen_define.h
// ---------------------------------------------------------------------------

namespace {

// The default implementation 3 makes the sub-object virtual. The fixtures pass 0 for count entries
// and 2 for entries held in a variable, and both stay out of the virtual tables.
ObjectDataBase::SUBINDEX_DATA_T subObject(const QString &name, quint16 type, quint8 implementation = 3,
                                          const QString &access = QStringLiteral("rw"))
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.name = name;
    data.datatype = type;
    data.implementation = implementation;
    data.accesstype = access;
    return data;
}

// The value of "#define NAME value" in a header, -1 when missing.
int defineValue(const QString &text, const QString &name)
{
    // Needs a decimal number followed directly by u at the end of the line: "#define
    // CO_VOD_ASSIGN_CNT 1u" gives 1. A hexadecimal or bracketed value gives -1, which no row count
    // can equal, so the comparison fails.
    const QRegularExpression re(QStringLiteral("^#define %1[ \\t]+(\\d+)u$").arg(name),
                                QRegularExpression::MultilineOption);
    const auto match = re.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The block of "#define CO_VIRTUAL..."/"CO_VOD..."/"CO_VOBJ..." lines.
QString vodDefines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("#define CO_VIRTUAL")) || line.startsWith(QLatin1String("#define CO_VOD_"))
            || line.startsWith(QLatin1String("#define CO_VOBJ_")))
            lines << line;
    }
    // One line end is added even to an empty list, so a header without such defines gives exactly
    // one newline, the text vobjdictNothingVirtual expects.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

void TestAddons::addObjectWith(quint8 line, quint16 index, qint32 type,
                               const QList<ObjectDataBase::SUBINDEX_DATA_T> &subs)
{
    ObjectDataBase::INDEX_DATA_T object;
    // The index is written in hexadecimal, so 0x2000 is named "Object 2000".
    object.name = QStringLiteral("Object %1").arg(index, 4, 16);
    object.objecttype = type;
    QVERIFY(mDb->addIndex(line, index, object));
    for (int i = 0; i < subs.size(); ++i)
        QVERIFY(mDb->addSubIndex(line, index, quint8(i), subs.at(i)));
}

void TestAddons::vobjFixture(const QString &fixture)
{
    using S = ObjectDataBase::SUBINDEX_DATA_T;
    // The usual sub-index 0: not virtual and read-only. A fixture that wants a virtual count
    // builds its own.
    const S count = subObject(QStringLiteral("Number of entries"), 5, 0, QStringLiteral("ro"));
    const QList<quint8> lines = fixture == QLatin1String("shared_lines") ? QList<quint8>{0, 1}
                                : fixture == QLatin1String("line8")      ? QList<quint8>{0, 8}
                                                                         : QList<quint8>{0};
    addNodes(lines);
    // Two plain objects on each line. They keep a line above the single object that would exclude
    // it, and they must not show up in the virtual tables.
    for (quint8 line : lines) {
        addObject(line, 0x1000, 7, QStringLiteral("Device type"));
        addObject(line, 0x1018, 9, QStringLiteral("Identity"), {QStringLiteral("Vendor-ID")});
    }

    if (fixture == QLatin1String("var_u16")) {
        addObjectWith(0, 0x2000, 7, {subObject(QStringLiteral("Speed"), 6)});
        // Same type, access and implementation as the sub-object of 0x2000, with only the PDO
        // mapping added.
        S mapped = subObject(QStringLiteral("Mapped"), 6);
        mapped.pdomapping = PDOMapping(static_cast<PDOMapping::PDOMappingType>(1));
        addObjectWith(0, 0x2001, 7, {mapped});
        addObjectWith(0, 0x2002, 7, {subObject(QStringLiteral("Read only"), 7, 3, QStringLiteral("ro"))});
        addObjectWith(0, 0x2003, 7, {subObject(QStringLiteral("Write only"), 4, 3, QStringLiteral("wo"))});
    } else if (fixture == QLatin1String("array_alike") || fixture == QLatin1String("array_not_alike")) {
        QList<S> subs{count};
        for (int i = 1; i <= 10; ++i)
            subs << subObject(QStringLiteral("Element %1").arg(i), 5);
        // subs[0] is the count, so subs[10] is the tenth and last element. Nine equal elements
        // come before the one that differs.
        if (fixture == QLatin1String("array_not_alike"))
            subs[10].accesstype = QStringLiteral("ro");
        addObjectWith(0, 0x2100, 8, subs);
        // An array of one element and one whose sub-index 0 is virtual too.
        addObjectWith(0, 0x2101, 8, {count, subObject(QStringLiteral("Only"), 6)});
        QList<S> all{subObject(QStringLiteral("Count"), 5)};
        for (int i = 1; i <= 3; ++i)
            all << subObject(QStringLiteral("Value %1").arg(i), 6);
        addObjectWith(0, 0x2102, 8, all);
    } else if (fixture == QLatin1String("record")) {
        // "Plain" at sub-index 3 is not virtual, so the virtual sub-indexes 1, 2 and 4 have a gap
        // between them.
        addObjectWith(0, 0x2200, 9,
                      {count, subObject(QStringLiteral("Flag"), 1), subObject(QStringLiteral("Small"), 5),
                       subObject(QStringLiteral("Plain"), 5, 2), subObject(QStringLiteral("Big"), 7)});
        // Text, time, domain, 64-bit, 24-bit and real types side by side, for the types beyond the
        // plain 8, 16 and 32-bit integers.
        addObjectWith(0, 0x2201, 9,
                      {count, subObject(QStringLiteral("Text"), 9), subObject(QStringLiteral("Time"), 0x0C),
                       subObject(QStringLiteral("Blob"), 0x0F), subObject(QStringLiteral("Wide"), 0x1B),
                       subObject(QStringLiteral("Small 24"), 0x16), subObject(QStringLiteral("Real"), 8)});
        // The header list has extra blanks and a quote mark inside a name. The compile folder
        // offers app.h and my_dir.h, so the quote has to become an underscore for the include to
        // be found.
        QVERIFY(settings({{"limit_check", "0x1"}, {"applicationheader", "  app.h  my\"dir.h "}}));
    } else if (fixture == QLatin1String("quorb")) {
        QList<S> subs{count};
        for (int i = 1; i <= 4; ++i)
            subs << subObject(QStringLiteral("Element %1").arg(i), 3);
        addObjectWith(0, 0x2300, 8, subs);
        // An empty file in the output folder, made before any generator runs. No setting goes with
        // it; its presence there is what this fixture adds to the four-element array.
        QFile marker(mDir->path() + QStringLiteral("/quorb"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
    } else if (fixture == QLatin1String("shared_lines")) {
        for (quint8 line : lines) {
            S shared = subObject(QStringLiteral("Shared"), 6);
            shared.sharedlines = true;
            addObjectWith(line, 0x2000, 7, {shared});
        }
        addObjectWith(1, 0x2001, 7, {subObject(QStringLiteral("Own"), 6)});
        addObjectWith(1, 0x2002, 9, {count, subObject(QStringLiteral("First"), 5), subObject(QStringLiteral("Second"), 5)});
    } else if (fixture == QLatin1String("line8")) {
        // Line numbers 0 and 8 leave a gap, and 0x2000 exists on both lines without being shared.
        addObjectWith(0, 0x2000, 7, {subObject(QStringLiteral("Here"), 5)});
        addObjectWith(8, 0x2000, 7, {subObject(QStringLiteral("There"), 5)});
        addObjectWith(8, 0x2001, 7, {subObject(QStringLiteral("Also"), 7)});
        // A line with one object only is no line of the dictionary.
        addNodes({2});
        addObjectWith(2, 0x2000, 7, {subObject(QStringLiteral("Alone"), 5)});
    }
}

void TestAddons::vobjdictGolden_data()
{
    QTest::addColumn<QString>("fixture");
    // The name is used three times: as the row title, for the branch in vobjFixture and in the
    // golden file names. A name without a branch would add nothing virtual and fail the first
    // check of the test.
    for (const char *fixture : {"var_u16", "array_alike", "array_not_alike", "record", "quorb", "shared_lines", "line8"})
        QTest::newRow(fixture) << QString::fromLatin1(fixture);
}

void TestAddons::vobjdictGolden()
{
    QFETCH(QString, fixture);
    vobjFixture(fixture);

    VobjDictGenerator generator;
    generator.setActiveLine(0);
    // The database is set here already, since the check for virtual objects reads it before
    // runGenerator would set it.
    generator.setOutputDirectory(mDir->path());
    generator.setDataBase(mDb.get());
    QVERIFY(generator.areVirtualObjectsPresent());
    QVERIFY(runGenerator(&generator));
    const QString vobj = GeneratedText::read(mDir->path() + QStringLiteral("/gen_vobjdict.c"));

    // The headers of both stack versions.
    QString defines;
    // Both generators write gen_define.h into the same folder, so the text has to be read within
    // each pass. After the loop the file of the second pass, the V4 one, remains and is used for
    // the compile below.
    for (bool v4 : {false, true}) {
        std::unique_ptr<AbstractGenerator> header;
        if (v4)
            header = std::make_unique<GenDefineGenerator>();
        else
            header = std::make_unique<CoDefineGenerator>();
        header->setActiveLine(0);
        QVERIFY(runGenerator(header.get()));
        const QString text = GeneratedText::read(mDir->path() + QStringLiteral("/gen_define.h"));
        defines += (v4 ? QStringLiteral("/* V4 */\n") : QStringLiteral("/* classic */\n")) + vodDefines(text);

        // The table sizes equal the rows of the tables.
        QCOMPARE(defineValue(text, QStringLiteral("CO_VOBJ_DESC_CNT")),
                 int(vobj.count(QLatin1String("\t{ (UNSIGNED8)"))));
        // Rows are counted by their layout, for example a tab followed by "{ 0x2000u, ". A change
        // to the row format therefore needs a change to this pattern and the one above.
        QCOMPARE(defineValue(text, QStringLiteral("CO_VOD_ASSIGN_CNT")),
                 int(vobj.count(QRegularExpression(QStringLiteral("\t\\{ 0x[0-9a-f]{4}u, ")))));
    }
    // Only the C file needs the mask; the collected defines contain no banner.
    compareGolden(GeneratedText::maskBannerDate(vobj), QStringLiteral("vobjdict_%1.c").arg(fixture));
    compareGolden(defines, QStringLiteral("vobjdict_%1_defines.h").arg(fixture));

    // The file compiles with the counts of the header.
    QDir(mDir->path()).mkdir(QStringLiteral("check"));
    const QString folder = mDir->path() + QStringLiteral("/check");
    QFile define(folder + QStringLiteral("/gen_define.h"));
    QVERIFY(define.open(QIODevice::WriteOnly));
    // Only the virtual object defines go into this header. Everything else the C file needs has to
    // come from the stub.
    define.write(vodDefines(GeneratedText::read(mDir->path() + QStringLiteral("/gen_define.h"))).toUtf8());
    define.close();
    QFile canopen(folder + QStringLiteral("/co_canopen.h"));
    QVERIFY(canopen.open(QIODevice::WriteOnly));
    canopen.write("#include \"co_addons_stub.h\"\n");
    canopen.close();
    // Empty headers under the names that the "record" fixture asks for. They are made for each
    // fixture, which does no harm where no one includes them.
    for (const QString &header : {QStringLiteral("app.h"), QStringLiteral("my_dir.h")}) {
        QFile file(folder + QLatin1Char('/') + header);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // QFile::copy does not overwrite, which is fine here because the folder is new in each row.
    QVERIFY(QFile::copy(mDir->path() + QStringLiteral("/gen_vobjdict.c"), folder + QStringLiteral("/gen_vobjdict.c")));
    QByteArray errors;
    // The C file is included by check.c like a header, so its static tables are seen in one unit
    // and an unused one is reported.
    QVERIFY2(compiles(folder, {QStringLiteral("gen_vobjdict.c")}, QString(), &errors), errors.constData());
}

void TestAddons::vobjdictNothingVirtual()
{
    addNodes({0});
    addObject(0, 0x1000, 7, QStringLiteral("Device type"));
    addObject(0, 0x2000, 7, QStringLiteral("Plain"));
    // Virtual objects on a line with a single object do not count.
    addNodes({1});
    addObjectWith(1, 0x2000, 7, {subObject(QStringLiteral("Alone"), 5)});
    // Only the database is set, which is enough for the check because no file is generated here.
    VobjDictGenerator generator;
    generator.setDataBase(mDb.get());
    QVERIFY(!generator.areVirtualObjectsPresent());
    const GeneratorEntry entry = GeneratorRegistry::entry(QStringLiteral("VobjDictGenerator"));
    // The function is tested before it is called. It has to give the same answer as the direct
    // call above.
    QVERIFY(entry.hasContent);
    QVERIFY(!entry.hasContent(&generator));

    CoDefineGenerator header;
    header.setActiveLine(0);
    QVERIFY(runGenerator(&header));
    // One newline is what vodDefines returns when it finds no line, so the header must have no
    // virtual object define at all.
    QCOMPARE(vodDefines(GeneratedText::read(mDir->path() + QStringLiteral("/gen_define.h"))), QStringLiteral("\n"));
}

// ---------------------------------------------------------------------------
// gen_srdo.c
// ---------------------------------------------------------------------------

QString TestAddons::checkFolder(const QString &defines)
{
    // An existing folder makes mkdir return false, which is ignored, and the files in it are
    // written again.
    QDir(mDir->path()).mkdir(QStringLiteral("check"));
    const QString folder = mDir->path() + QStringLiteral("/check");
    // The empty headers cover the names used in the applicationheader settings of the fixtures, so
    // one folder serves both C files.
    const QList<QPair<QString, QByteArray>> files{{QStringLiteral("gen_define.h"), defines.toUtf8()},
                                                  {QStringLiteral("co_canopen.h"), "#include \"co_addons_stub.h\"\n"},
                                                  {QStringLiteral("app.h"), QByteArray()},
                                                  {QStringLiteral("my_dir.h"), QByteArray()},
                                                  {QStringLiteral("hw.h"), QByteArray()}};
    for (const auto &file : files) {
        QFile out(folder + QLatin1Char('/') + file.first);
        if (out.open(QIODevice::WriteOnly))
            out.write(file.second);
    }
    return folder;
}

void TestAddons::srdoFixture(quint8 line, bool full)
{
    using S = ObjectDataBase::SUBINDEX_DATA_T;
    // A constant entry: the text goes in as default value, 32 bits wide unless another type is
    // given.
    auto value = [](const QString &text, quint16 type = 7) {
        S data = subObject(QStringLiteral("Entry"), type, 0, QStringLiteral("rw"));
        data.defaultvalue = text;
        return data;
    };
    // An entry held in a C variable. One text serves as the entry name and as the variable name,
    // so it has to be a valid identifier.
    auto variable = [](const QString &name, quint16 type) {
        S data = subObject(name, type, 2, QStringLiteral("rw"));
        data.varname = name;
        return data;
    };
    addObject(line, 0x1000, 7, QStringLiteral("Device type"));
    // SRDO 1: transmit, 0x6200:1 plain and 0x6200:2 inverted, 8 bits each.
    addObjectWith(line, 0x1301, 9,
                  {value("6", 5), value("1", 5), value("20", 6), value("25", 5), value("254", 5), value("0x101"),
                   value("0x102")});
    // Each value packs the index, sub-index and length in bits: 0x62000108 is index 0x6200,
    // sub-index 1 and 8 bits. Plain and inverted data take turns.
    addObjectWith(line, 0x1381, 9, {value("2", 5), value("0x62000108"), value("0x62000208")});
    addObjectWith(line, 0x6200, 8,
                  {value("2", 5), variable(QStringLiteral("din1"), 5), variable(QStringLiteral("din1_inv"), 5)});
    if (!full)
        return;
    // SRDO 2: receive; a U16 pair, then a U64 pair, a REAL32 pair, a
    // BOOLEAN that is not packed and a U32 pair. Its first COB-ID is a
    // node-id formula spelled with blanks and in mixed case, which goes
    // into the C file as the plain spelling would.
    addObjectWith(line, 0x1302, 9,
                  {value("6", 5), value("2", 5), value("30", 6), value("35", 5), value("254", 5),
                   value("$NodeID + 0x101"), value("0x103")});
    // The nine entries match the count in sub-index 0. 0x20010140 means 0x40, that is 64 bits, and
    // 0x20030101 is a single bit without an inverted partner.
    addObjectWith(line, 0x1382, 9,
                  {value("9", 5), value("0x20000110"), value("0x20000210"), value("0x20010140"), value("0x20010240"),
                   value("0x20020120"), value("0x20020220"), value("0x20030101"), value("0x20040120"),
                   value("0x20040220")});
    addObjectWith(line, 0x2000, 9, {value("2", 5), variable(QStringLiteral("speed"), 6),
                                    variable(QStringLiteral("speed_inv"), 6)});
    addObjectWith(line, 0x2001, 9, {value("2", 5), variable(QStringLiteral("counter"), 0x1B),
                                    variable(QStringLiteral("counter_inv"), 0x1B)});
    addObjectWith(line, 0x2002, 9, {value("2", 5), variable(QStringLiteral("ratio"), 8),
                                    variable(QStringLiteral("ratio_inv"), 8)});
    addObjectWith(line, 0x2003, 9, {value("1", 5), variable(QStringLiteral("flag"), 1)});
    addObjectWith(line, 0x2004, 9, {value("2", 5), variable(QStringLiteral("position"), 4),
                                    variable(QStringLiteral("position_inv"), 4)});
    // SRDO 3: direction 3 and an empty mapping.
    addObjectWith(line, 0x1303, 9,
                  {value("6", 5), value("3", 5), value(""), value("35", 5), value("254", 5), value("0x105"),
                   value("")});
    // A count of 0 and no further sub-index: a mapping object that is there but maps nothing.
    addObjectWith(line, 0x1383, 9, {value("0", 5)});
    addObjectWith(line, 0x13FE, 7, {value("0xA5", 5)});
    // The count is 3 although only sub-index 1 is stored, so the sub-indexes 2 and 3 have no entry
    // in the database.
    addObjectWith(line, 0x13FF, 8, {value("3", 5), value("0x1234")});
}

void TestAddons::srdoGolden_data()
{
    QTest::addColumn<QString>("fixture");
    for (const char *fixture : {"srdo1", "full", "two_lines", "forced"})
        QTest::newRow(fixture) << QString::fromLatin1(fixture);
}

void TestAddons::srdoGolden()
{
    QFETCH(QString, fixture);
    addNodes({0});
    // Only "full" gets the SRDOs 2 and 3. The other three rows share the small fixture and differ
    // in the number of lines or the forced setting.
    srdoFixture(0, fixture == QLatin1String("full"));
    if (fixture == QLatin1String("two_lines")) {
        addNodes({1});
        srdoFixture(1, false);
    }
    if (fixture == QLatin1String("forced"))
        QVERIFY(mDb->setMiscSettingsValue(QStringLiteral("generateML"), QStringLiteral("true")));
    if (fixture == QLatin1String("full"))
        QVERIFY(settings({{"srdo_loop_counter", "5"}, {"applicationheader", "app.h  hw.h"}}));

    SrdoGenerator generator;
    generator.setActiveLine(0);
    QVERIFY(runGenerator(&generator));
    const QString text = GeneratedText::read(mDir->path() + QStringLiteral("/gen_srdo.c"));
    compareGolden(GeneratedText::maskBannerDate(text), QStringLiteral("srdo_%1.c").arg(fixture));

    // The header of defines stays empty, because nothing is filtered out of a gen_define.h for
    // this file.
    const QString folder = checkFolder(QString());
    // QFile::copy refuses to replace an existing file, so an earlier copy is removed first. The
    // result is ignored because there is normally none.
    QFile::remove(folder + QStringLiteral("/gen_srdo.c"));
    QVERIFY(QFile::copy(mDir->path() + QStringLiteral("/gen_srdo.c"), folder + QStringLiteral("/gen_srdo.c")));
    QByteArray errors;
    QVERIFY2(compiles(folder, {QStringLiteral("gen_srdo.c")}, QString(), &errors), errors.constData());
}

// ---------------------------------------------------------------------------
// All files of one run agree on single- or multi-line
// ---------------------------------------------------------------------------

void TestAddons::multiLineAgrees_data()
{
    QTest::addColumn<QList<quint8>>("lines");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<bool>("laterLinesEmpty"); // no object from 0x1000 up above line 0
    QTest::newRow("single line") << QList<quint8>{0} << false << false << false;
    QTest::newRow("lines 0 and 1") << QList<quint8>{0, 1} << false << true << false;
    QTest::newRow("lines 0 and 2") << QList<quint8>{0, 2} << false << true << false;
    QTest::newRow("forced") << QList<quint8>{0} << true << true << false;
    // Multi-line is still expected: the number of nodes decides, not whether the later line has
    // objects.
    QTest::newRow("lines 0 and 1, line 1 empty") << QList<quint8>{0, 1} << false << true << true;
}

void TestAddons::multiLineAgrees()
{
    QFETCH(QList<quint8>, lines);
    QFETCH(bool, forced);
    QFETCH(bool, multiLine);
    QFETCH(bool, laterLinesEmpty);
    addNodes(lines);
    for (quint8 line : lines) {
        if (line != 0 && laterLinesEmpty)
            continue;
        srdoFixture(line, false);
        // Gives the virtual object file a row for 0x2000, which the check further down searches
        // for.
        addObjectWith(line, 0x2000, 7, {subObject(QStringLiteral("Virtual"), 6)});
    }
    // Present in each row. In "single line" it is the second node, and it must not turn the output
    // into multi-line.
    QVERIFY(mDb->addNode(254, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(settings({{"fct_pdo", "appPdo"}}));
    if (forced)
        QVERIFY(mDb->setMiscSettingsValue(QStringLiteral("generateML"), QStringLiteral("true")));

    // The run gives the indices generator the lines 0 to 253 and sets its
    // multi-line flag for two or more of them.
    QList<quint8> runLines;
    for (quint8 node : mDb->getNodes()) {
        if (node <= 253)
            runLines << node;
    }
    IndicesGenerator indices;
    // False in the "forced" row, which has one line only, so the generator has to find the setting
    // by itself.
    indices.multiLine = runLines.size() > 1;
    indices.setLines(runLines);
    QVERIFY(runGenerator(&indices));
    // The generators from here on get neither a line list nor a flag. They have only the database
    // to decide from, which is why their results could drift apart.
    indicationgenerator indication;
    QVERIFY(runGenerator(&indication));
    SrdoGenerator srdo;
    QVERIFY(runGenerator(&srdo));
    VobjDictGenerator vobj;
    QVERIFY(runGenerator(&vobj));
    CoDefineGenerator header;
    QVERIFY(runGenerator(&header));
    ObjDictGenerator objdict(false);
    QVERIFY(runGenerator(&objdict));

    const QString path = mDir->path() + QLatin1Char('/');
    // Each text searched for belongs to the multi-line form only. Comparing with the flag checks
    // both ways: it must be there with several lines and absent with one.
    QCOMPARE(GeneratedText::read(path + QStringLiteral("gen_objdict.c")).contains(QLatin1String("coCanOpenStackInit_common(")),
             multiLine);
    QCOMPARE(GeneratedText::read(path + QStringLiteral("gen_define.h")).contains(QLatin1String("#define CO_MULTI_LINE")),
             multiLine);
    QCOMPARE(GeneratedText::read(path + QStringLiteral("gen_indices.h")).contains(QLatin1String("#define L0_I_DEVICE_TYPE")),
             multiLine);
    QCOMPARE(GeneratedText::read(path + QStringLiteral("gen_indication.h")).contains(QLatin1String("UNSIGNED8 CO_LINE, ")),
             multiLine);
    QCOMPARE(GeneratedText::read(path + QStringLiteral("gen_srdo.c")).contains(QLatin1String("srdo1_line0")), multiLine);
    QCOMPARE(GeneratedText::read(path + QStringLiteral("gen_vobjdict.c")).contains(QLatin1String("/* 0-0x2000:0*/")), multiLine);
    // Every line of the project has its SRDO structure, and only those.
    const QString srdoText = GeneratedText::read(path + QStringLiteral("gen_srdo.c"));
    // The names carry the line number only in multi-line output, so there is nothing to look for
    // otherwise.
    if (multiLine) {
        for (quint8 line : lines) {
            if (line != 0 && laterLinesEmpty)
                continue;
            QVERIFY(srdoText.contains(QStringLiteral("static CO_SRDO_DATA_T\tsrdo1_line%1;").arg(line)));
        }
        QVERIFY(!srdoText.contains(QLatin1String("_line254")));
    }
}

void TestAddons::projectNameCannotCloseBanner()
{
    addNodes({0});
    srdoFixture(0, false);
    addObjectWith(0, 0x2000, 7, {subObject(QStringLiteral("Virtual"), 6)});
    IndicesGenerator indices;
    indices.setLines({0});
    indicationgenerator indication;
    SrdoGenerator srdo;
    VobjDictGenerator vobj;
    // The list holds plain pointers to the generators above, which live until the end of the test.
    const QList<QPair<AbstractGenerator *, QString>> files{{&indices, QStringLiteral("gen_indices.h")},
                                                           {&indication, QStringLiteral("gen_indication.h")},
                                                           {&srdo, QStringLiteral("gen_srdo.c")},
                                                           {&vobj, QStringLiteral("gen_vobjdict.c")}};
    // The fixture has one virtual object with one sub-index, so both table sizes are 1.
    const QString folder = checkFolder(QStringLiteral("#define CO_VOD_ASSIGN_CNT 1u\n#define CO_VOBJ_DESC_CNT 1u\n"));
    for (const auto &file : files) {
        // The files are written straight into the compile folder, so no copy is needed.
        // runGenerator is not used because it would set its own folder and project name.
        file.first->setOutputDirectory(folder);
        file.first->setDataBase(mDb.get());
        // The banner also shows that the files are UTF-8.
        file.first->setProjectName(QStringLiteral("evil */ int x; M") + QChar(0x00FC) + QStringLiteral("ller"));
        QCOMPARE(file.first->startGeneration(), quint8(0));
        file.first->wait();
        const QString text = GeneratedText::read(folder + QLatin1Char('/') + file.second);
        // The blank between the star and the slash keeps the banner comment open, so the words
        // after it stay inside the comment and do not reach the compiler.
        QVERIFY(text.contains(QStringLiteral("evil * / int x; M") + QChar(0x00FC) + QStringLiteral("ller")));
        QByteArray errors;
        QVERIFY2(compiles(folder, {file.second}, QString(), &errors), errors.constData());
    }
}

void TestAddons::registeredForTheRun()
{
    // The names are looked up as written here, including the lower-case indicationgenerator.
    for (const char *name : {"IndicesGenerator", "indicationgenerator", "VobjDictGenerator", "SrdoGenerator"}) {
        const GeneratorEntry entry = GeneratorRegistry::entry(QLatin1String(name));
        // The factory function is tested before the call below; the name is shown when it is
        // missing.
        QVERIFY2(entry.create, name);
        GeneratorOptions options;
        options.lines = {0, 1};
        // The pointer takes over the new generator and deletes it at the end of each pass.
        std::unique_ptr<AbstractGenerator> generator(entry.create(options));
        QVERIFY(generator);
    }
}

// Supplies main with the application object and runs the test class. The include after it is
// needed because a class with Q_OBJECT is declared in a source file, so its moc output has to be
// compiled here.
QTEST_MAIN(TestAddons)
#include "tst_addons.moc"
