/*
 * Runs the classic and the version 4 generator of gen_define.h on a project built in memory and
 * compares the header text with golden files or with expected fragments. A test typically fills
 * the database through makeProject, addObject and settings, then calls generate, which runs one
 * job in the temporary folder and returns the text. The generator stays in mLast, so that its
 * error state and user section can be queried afterwards. Database and folder are new for each
 * data row, whereas the application name, the open hook and sSwap belong to the whole process and
 * are put back by the tests that change them. Two tests also need gcc, to prove that the header
 * preprocesses and its lists compile.
 */
#include "codefinegenerator.h"
#include "gendefinegenerator.h"
#include "generatorregistry.h"
#include "objectdatabase.h"

#include <QtTest>

#include "filenamecodec.h"
#include "generatedtext.h"
#include "openwatch.h"
#include "outputfile.h"

#include <memory>

#include <sys/stat.h>

using Settings = QList<QPair<QString, QString>>;

namespace {

// The path is joined at compile time, so the build has to define ZVX_TEST_DATA_DIR as a string
// literal.
const QString GoldenDir = QStringLiteral(ZVX_TEST_DATA_DIR "/gendefine");

// The generator class of the classic or the version 4 stack.
std::unique_ptr<DefineSectionWriter> makeGenerator(bool v4)
{
    if (v4)
        return std::make_unique<GenDefineGenerator>();
    return std::make_unique<CoDefineGenerator>();
}

// A file that cannot be opened gives the same empty array as an empty file, so callers look for
// expected content in the result. The file is opened without text mode, which leaves carriage
// returns as they are on disk.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as a failure too. The file is closed when the function returns, so the
// caller can start a job on it at once.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// What the open hook puts in place of gen_define.h, once, just before the
// job reads it: "link" (to a file outside), "fifo", "linkfifo" (to a FIFO
// outside).
struct Swap
{
    // Anything other than "link" and "linkfifo" ends in the mkfifo branch of swapBeforeRead, so a
    // new kind needs its own branch there.
    QString kind;
    // Folder that has to hold "previous.h" and "fifo", the two link targets.
    QString outside;
    // Makes the swap happen once. The test also reads it after the job: still true would mean that
    // the hook never met gen_define.h.
    bool armed = false;
};
// Kept at file level because the hook is a plain function that only receives a path. The test
// fills it before the job starts and reads it after the worker thread has finished; that order has
// to stay, as nothing here locks it.
Swap sSwap;

void swapBeforeRead(const QString &path)
{
    // Other files that reach the hook pass untouched. The slash in the pattern makes the whole
    // file name match, not just its end.
    if (!sSwap.armed || !path.endsWith(QLatin1String("/gen_define.h")))
        return;
    // Disarmed before the swap, so a further open of the same path meets the replacement instead
    // of being swapped again.
    sSwap.armed = false;
    // The name has to be free first, since neither QFile::link nor mkfifo replaces an existing
    // entry.
    QFile::remove(path);
    // mkfifo takes bytes, so the path is converted with the encoding Qt itself uses for file
    // names.
    const QByteArray name = QFile::encodeName(path);
    if (sSwap.kind == QLatin1String("link"))
        QFile::link(sSwap.outside + QStringLiteral("/previous.h"), path);
    else if (sSwap.kind == QLatin1String("linkfifo"))
        QFile::link(sSwap.outside + QStringLiteral("/fifo"), path);
    else
        ::mkfifo(name.constData(), 0600);
}

} // namespace

// Qt Test calls the private slots: initTestCase once, init and cleanup around each data row, and a
// slot ending in _data before the test of the same name to fill its table. A new test therefore
// has to be a private slot, and its table function must keep that name pattern.
class TestGenDefine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void goldenFiles_data();
    void goldenFiles();

    void carryOver_data();
    void carryOver();
    void counterOffStartsAgain();
    void unreadablePreviousFileIsKept();
    void userSectionKeepsItsBytes_data();
    void userSectionKeepsItsBytes();
    void previousFileSwappedBeforeRead_data();
    void previousFileSwappedBeforeRead();

    void lineValue_data();
    void lineValue();
    void cobBufferCounts_data();
    void cobBufferCounts();
    void sameStartSub_data();
    void sameStartSub();
    void cobCount();

    void sdoCounts_data();
    void sdoCounts();
    void profileSwitches_data();
    void profileSwitches();
    void eventRules_data();
    void eventRules();
    void bufferRules_data();
    void bufferRules();
    void hardwareTargets_data();
    void hardwareTargets();
    void energyBusEdition();
    void energyBusTwelveDevices();
    void pureJ1939Project_data();
    void pureJ1939Project();
    void linesByNumber();
    void perLineListsFillRealLines_data();
    void perLineListsFillRealLines();
    void fileHead_data();
    void fileHead();
    void registeredForTheRun();

private:
    // A project of the given CANopen lines, each with a small but complete
    // object dictionary.
    void makeProject(const QList<quint8> &lines);
    // The position in values is the subindex, and nvStorage goes to each of the subindexes. Sub 0
    // of an array or record is not derived from the list, so the caller writes the count there.
    void addObject(quint8 line, quint16 index, qint32 objectType, const QStringList &values,
                   quint8 nvStorage = 0);
    // Runs one job and returns the file with its date masked.
    QString generate(bool v4, bool j1939 = false, bool multiProtocol = false,
                     DefineSectionWriter **kept = nullptr);
    // Returns false at the first pair the database refuses; pairs before it stay stored.
    bool settings(const Settings &values);

    // Handed to the generators as a raw pointer, so it has to outlive mLast. Members are destroyed
    // in reverse order of declaration, which keeps this true even without cleanup.
    std::unique_ptr<ObjectDataBase> mDb;
    std::unique_ptr<QTemporaryDir> mDir;
    // Owns the generator of the latest run. The next generate call destroys it, and with it
    // whatever an earlier "kept" pointer pointed to.
    std::unique_ptr<DefineSectionWriter> mLast;
};

void TestGenDefine::initTestCase()
{
    // Name and version end up in the header: fileHead expects "Corvane" in a comment and version
    // 3.11.1 as 0x031101ul. The EnergyBus tests and fileHead switch the name and return to this
    // one.
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
}

void TestGenDefine::init()
{
    // A failed check in init makes Qt Test skip the test function, so tests can use mDb and mDir
    // without looking at them again.
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(mDb->createNewDataBase());
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TestGenDefine::cleanup()
{
    // The generator goes first because it holds a raw pointer to the database.
    mLast.reset();
    mDb.reset();
    mDir.reset();
}

bool TestGenDefine::settings(const Settings &values)
{
    // A key set twice takes its latest value, which tests use to switch an option between two runs
    // on the same project.
    for (const auto &value : values) {
        if (!mDb->setGeneralSettingsValue(value.first, value.second))
            return false;
    }
    return true;
}

void TestGenDefine::addObject(quint8 line, quint16 index, qint32 objectType, const QStringList &values,
                              quint8 nvStorage)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.objecttype = objectType;
    // A failing check only leaves this helper. The test is marked as failed, but its function goes
    // on after the call.
    QVERIFY(mDb->addIndex(line, index, object));
    for (int sub = 0; sub < values.size(); ++sub) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        // Type 7 is a plain variable, whose sub 0 holds the value itself; in arrays (8) and
        // records (9) sub 0 is the number of entries and gets UNSIGNED8. For example type 8 with
        // {"1", "0"} gives sub 0 as UNSIGNED8 "1" and sub 1 as UNSIGNED32 "0".
        data.datatype = sub == 0 && objectType != 7 ? CAN::UNSIGNED8 : CAN::UNSIGNED32;
        data.defaultvalue = values.at(sub);
        data.nvstorage = nvStorage;
        QVERIFY(mDb->addSubIndex(line, index, quint8(sub), data));
    }
}

// Gives each line the same 13 objects, one of them with non-volatile storage, and 7 COBs.
// linesByNumber, cobCount, energyBusEdition and the golden files depend on these numbers, so an
// object added here changes all of them.
void TestGenDefine::makeProject(const QList<quint8> &lines)
{
    for (quint8 line : lines) {
        if (line != 0)
            QVERIFY(mDb->addNode(line, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line%1type").arg(line), QStringLiteral("1")));
        addObject(line, 0x1000, 7, {"0x00000191"});
        addObject(line, 0x1001, 7, {"0"});
        addObject(line, 0x1010, 8, {"1", "0"});
        addObject(line, 0x1014, 7, {"$NODEID+0x80"});
        addObject(line, 0x1017, 7, {"1000"});
        addObject(line, 0x1018, 9, {"4", "0x123", "1", "2", "3"});
        addObject(line, 0x1200, 9, {"2", "$NODEID+0x600", "$NODEID+0x580"});
        addObject(line, 0x1400, 9, {"5", "$NODEID+0x200", "255", "0", "0", "0"});
        addObject(line, 0x1600, 9, {"1", "0x20000020"});
        addObject(line, 0x1800, 9, {"5", "$NODEID+0x180", "255", "0", "0", "0"});
        addObject(line, 0x1A00, 9, {"1", "0x20010020"});
        // The only object here with non-volatile storage; it is the 1 per line that linesByNumber
        // expects in CO_STORE_NVS_CNT.
        addObject(line, 0x2000, 7, {"0"}, 1);
        addObject(line, 0x2001, 7, {"0"});
    }
}

QString TestGenDefine::generate(bool v4, bool j1939, bool multiProtocol, DefineSectionWriter **kept)
{
    // The old generator is destroyed here, so a pointer kept from an earlier call must not be used
    // after this line.
    mLast = makeGenerator(v4);
    DefineSectionWriter *generator = mLast.get();
    // The project flags are not read from the line types: the caller sets them, and they have to
    // be in place before the job starts.
    generator->j1939Present = j1939;
    generator->multiProtocol = multiProtocol;
    generator->setOutputDirectory(mDir->path());
    generator->setDataBase(mDb.get());
    generator->setProjectName(QStringLiteral("Golden"));
    generator->setActiveLine(0);
    // If the writability check fails, the job is not started and a null string comes back. mLast
    // is set by then, so the caller can still ask it for the error.
    if (!generator->checkWritability() || generator->startGeneration() != 0)
        return QString();
    // The job works in its own thread; reading the file before it has finished could give the old
    // or a partial header.
    generator->wait();
    // Filled only after a completed run. A caller that starts with a null pointer can therefore
    // tell from it that the job did not start.
    if (kept)
        *kept = generator;
    // The banner holds the date of the run, which would make every golden comparison fail on the
    // next day.
    return GeneratedText::maskBannerDate(GeneratedText::read(mDir->path() + QStringLiteral("/gen_define.h")));
}

// ---------------------------------------------------------------------------
// Golden files
// ---------------------------------------------------------------------------

void TestGenDefine::goldenFiles_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QString>("fixture");
    for (bool v4 : {false, true}) {
        const QString prefix = v4 ? QStringLiteral("v4") : QStringLiteral("classic");
        for (const char *fixture : {"empty", "one_line", "two_lines", "canfd"}) {
            // The row name doubles as the file name of the golden header: v4 with "two_lines"
            // gives "v4_two_lines", read from v4_two_lines.h.
            const QString name = prefix + QLatin1Char('_') + QLatin1String(fixture);
            QTest::newRow(qPrintable(name)) << v4 << QString::fromLatin1(fixture);
        }
    }
}

void TestGenDefine::goldenFiles()
{
    QFETCH(bool, v4);
    QFETCH(QString, fixture);
    // A project with a line type but no objects, to cover the header that a bare project gives.
    if (fixture == QLatin1String("empty")) {
        QVERIFY(settings({{"line0type", "1"}}));
    } else if (fixture == QLatin1String("one_line")) {
        makeProject({0});
        QVERIFY(settings({{"generate_generation_counter", "1"}, {"co_timer_interval", "1000"}}));
    } else if (fixture == QLatin1String("two_lines")) {
        makeProject({0, 1});
        addObject(1, 0x1016, 8, {"2", "0x000503E8", "0x000603E8"});
        QVERIFY(settings({{"receivebuffersize", "20,10"}, {"co_node_id", "1,2"}, {"nmtmaster", "1,0"},
                          {"lss_supported", "1"}, {"generate_generation_counter", "1"}}));
    } else {
        // Also taken by any fixture name without a branch of its own, so a new row in the table
        // needs a branch here to get its own project.
        makeProject({0});
        QVERIFY(settings({{"canfd_supported", "1"}, {"usdo_server_enabled", "1"}, {"usdo_server_cnt", "2"},
                          {"usdo_client_enabled", "1"}, {"usdo_client_cnt", "1"},
                          {"usdo_server_read_ind_function", "usdoRead"}}));
    }
    const QString text = generate(v4);
    QVERIFY(!text.isEmpty());
    QVERIFY2(!mLast->getWasError(), qPrintable(mLast->getLastErrorString()));

    const QString golden = GoldenDir + QLatin1Char('/') + QTest::currentDataTag() + QLatin1String(".h");
    // With this variable set, the golden file is overwritten with the current output, so the
    // comparison below compares the text with itself. Look through the changed golden files before
    // keeping them. The file is closed at the end of this block, before it is read again.
    if (qEnvironmentVariableIsSet("ZVX_UPDATE_GOLDEN")) {
        QFile out(golden);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    QCOMPARE(text, GeneratedText::read(golden));

    // Every define stands once, or again with the same value.
    QHash<QString, QString> values;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Group 1 is the macro name and group 2 the rest of the line, which is empty for a define
    // without value. Only defines at the start of a line are seen.
    static const QRegularExpression definition(QStringLiteral("^#define\\s+(\\w+)\\s*(.*)$"));
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = definition.match(line);
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1);
        const QString value = match.captured(2).trimmed();
        // A repeated name passes with the same value: "A 1" twice is accepted, "A 1" and then "A
        // 2" is not. Conditional blocks are not taken into account, so different values in two
        // #ifdef branches would fail too.
        QVERIFY2(!values.contains(name) || values.value(name) == value, qPrintable(name));
        values.insert(name, value);
    }

    // The preprocessor reads the header without a redefinition warning.
    QProcess gcc;
    // The golden file stands in for the output, as both are equal by now. -dM prints the macros
    // that are defined at the end, -Werror turns a redefinition warning into a failure, and "-x c"
    // makes gcc treat the .h file as C source.
    gcc.start(QStringLiteral("gcc"), {"-E", "-dM", "-Werror", "-x", "c", golden});
    // Also false if gcc cannot be started, so a machine without it fails here.
    QVERIFY(gcc.waitForFinished(120000));
    // The exit code only means something after a normal exit, hence both conditions.
    QVERIFY2(gcc.exitStatus() == QProcess::NormalExit && gcc.exitCode() == 0,
             gcc.readAllStandardError().constData());
    QVERIFY(gcc.readAllStandardOutput().contains("#define GEN_DEFINE_H 1"));
}

// ---------------------------------------------------------------------------
// User section and generation counter
// ---------------------------------------------------------------------------

void TestGenDefine::carryOver_data()
{
    // A null string stands for "no file", which carryOver tells apart from a string with content
    // by isNull.
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("counterSetting");
    QTest::addColumn<QString>("counterLine"); // empty: no counter line
    QTest::addColumn<QString>("section");

    const QString start = QStringLiteral("/* user-specific section: start */\n");
    const QString end = QStringLiteral("/* user-specific section: end */\n");
    const QString body = QStringLiteral("#define MY_OWN\t1\n\n    /* indented */\n");

    QTest::newRow("no previous file") << QString() << "1" << "1ul" << QString();
    QTest::newRow("41") << "#define GEN_GENERATION_COUNT\t41ul\n" << "1" << "42ul" << QString();
    // The old number is read in C notation: 0x10 is 16, so the next is 17, and in the row below
    // 010 is octal 8, so the next is 9.
    QTest::newRow("hexadecimal") << "#define GEN_GENERATION_COUNT\t0x10ul\n" << "1" << "17ul" << QString();
    QTest::newRow("octal") << "#define GEN_GENERATION_COUNT\t010ul\n" << "1" << "9ul" << QString();
    // 4294967295 is the largest 32-bit value, so adding one gives 0.
    QTest::newRow("wraps") << "#define GEN_GENERATION_COUNT\t4294967295ul\n" << "1" << "0ul" << QString();
    // The name has to be followed by a tab to count as the old counter. With a blank, no counter
    // is found and the count starts at 1.
    QTest::newRow("blank before number") << "#define GEN_GENERATION_COUNT 41ul\n" << "1" << "1ul" << QString();
    // The name followed by a tab also stands in a comment here; the search must go on to the real
    // define, so that 5 becomes 6.
    QTest::newRow("mentioned before the define")
        << "/* GEN_GENERATION_COUNT\tcounts runs */\n#define GEN_GENERATION_COUNT\t5ul\n" << "1" << "6ul"
        << QString();
    QTest::newRow("counter off") << "#define GEN_GENERATION_COUNT\t41ul\n" << "0" << QString() << QString();
    // Only the text between the markers is carried over; what stands before and after them is
    // dropped.
    QTest::newRow("section kept") << "lost\n" + start + body + end + "lost too\n" << "1" << "1ul" << body;
    // Markers are found in either case, and the new file has them in lower case again.
    QTest::newRow("upper-case markers") << start.toUpper() + body + end.toUpper() << "1" << "1ul" << body;
    // A marker line has to match as a whole: one blank after it and the section is not recognised,
    // so it comes out empty.
    QTest::newRow("marker with trailing blank")
        << "/* user-specific section: start */ \n" + body + end << "1" << "1ul" << QString();
    // The contents of several sections are put together in file order, and the new file has a
    // single section.
    QTest::newRow("two sections joined") << start + "a\n" + end + "x\n" + start + "b\n" + end << "1" << "1ul"
                                         << QStringLiteral("a\nb\n");
    // Without an end marker the section runs to the end of the file, and the expected text has one
    // line end more than the file: "a\n" becomes "a\n\n".
    QTest::newRow("start without end") << start + "a\n" << "1" << "1ul" << QStringLiteral("a\n\n");
    // Inside an open section a second start marker is ordinary content and is kept.
    QTest::newRow("start marker inside") << start + start + "a\n" + end << "1" << "1ul" << start + "a\n";
}

void TestGenDefine::carryOver()
{
    QFETCH(QString, previous);
    QFETCH(QString, counterSetting);
    QFETCH(QString, counterLine);
    QFETCH(QString, section);

    makeProject({0});
    QVERIFY(settings({{"generate_generation_counter", counterSetting}}));
    for (bool v4 : {false, true}) {
        // Set up again for each dialect, because after the first round the folder holds that
        // round's output instead of the row's previous file.
        QFile file(mDir->path() + "/gen_define.h");
        if (previous.isNull()) {
            file.remove();
        } else {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(previous.toUtf8());
            file.close();
        }
        DefineSectionWriter *generator = nullptr;
        const QString text = generate(v4, false, false, &generator);
        // Null if the job was not started; the calls below would otherwise use a null pointer.
        QVERIFY(generator);
        QCOMPARE(generator->getUserSection(), section);
        // An empty section is written as one empty line between the markers, so the expected end
        // of the file differs from getUserSection in that case.
        const QString expectedSection = QStringLiteral("/* user-specific section: start */\n")
                                        + (section.isEmpty() ? QStringLiteral("\n") : section)
                                        + QStringLiteral("/* user-specific section: end */\n\n#endif /* GEN_DEFINE_H */\n");
        QVERIFY2(text.endsWith(expectedSection), qPrintable(text.right(200)));
        // Counts the bare name, so neither a second define nor a mention taken over from the old
        // file goes unnoticed.
        QCOMPARE(text.count("GEN_GENERATION_COUNT"), counterLine.isEmpty() ? 0 : 1);
        if (!counterLine.isEmpty())
            QVERIFY(text.contains("#define GEN_GENERATION_COUNT\t" + counterLine + "\n"));

        // The new file gives its section back unchanged; an empty one comes
        // back as the empty line between the markers.
        QCOMPARE(generator->extractUserSection(), section.isEmpty() ? QStringLiteral("\n") : section);
    }
}

void TestGenDefine::counterOffStartsAgain()
{
    makeProject({0});
    QVERIFY(settings({{"generate_generation_counter", "1"}}));
    // This run finds no file and writes 1; the next one reads it and writes 2.
    generate(false);
    QVERIFY(generate(false).contains("#define GEN_GENERATION_COUNT\t2ul\n"));
    QVERIFY(settings({{"generate_generation_counter", "0"}}));
    QVERIFY(!generate(false).contains("GEN_GENERATION_COUNT"));
    QVERIFY(settings({{"generate_generation_counter", "1"}}));
    // The run with the counter off has replaced the file by one without a counter, so there is
    // nothing to continue from and the count restarts at 1 instead of going on with 3.
    QVERIFY(generate(false).contains("#define GEN_GENERATION_COUNT\t1ul\n"));
    QCOMPARE(mLast->extractGenerationCounter(), 1u);
}

void TestGenDefine::unreadablePreviousFileIsKept()
{
    // A folder in place of the file: it exists, but cannot be read as the
    // previous header, and nothing may replace it.
    makeProject({0});
    QVERIFY(QDir(mDir->path()).mkdir("gen_define.h"));
    // The marker makes the folder non-empty, so a plain directory removal could not clear it, and
    // its survival shows that the content was not touched either.
    QVERIFY(QFile::copy(QStringLiteral(ZVX_TEST_DATA_DIR "/gendefine/classic_empty.h"),
                        mDir->path() + "/gen_define.h/marker"));
    for (bool v4 : {false, true}) {
        // The returned text is of no use here, as there is no header to read; the outcome is taken
        // from mLast, which generate sets before its first check.
        generate(v4);
        QVERIFY(mLast->getWasError());
        QVERIFY(mLast->getLastErrorString().contains("gen_define.h"));
        QVERIFY(QFileInfo(mDir->path() + "/gen_define.h").isDir());
        QVERIFY(QFile::exists(mDir->path() + "/gen_define.h/marker"));
        QVERIFY(!mLast->isRunning());
    }
}

void TestGenDefine::userSectionKeepsItsBytes_data()
{
    QTest::addColumn<QByteArray>("ending");
    QTest::addColumn<QByteArray>("lines"); // the section's lines, each ending in "\n"

    // The literals are split after \xb0 and \xdf because a hex escape takes in all hex digits that
    // follow: "\xb0C" would be read as one escape with the value b0C.
    const QByteArray latin1 = "/* in \xb0" "C, Gr\xf6\xdf" "e */\n#define LIMIT\t100 /* \xb5s */\n";
    QTest::newRow("Latin-1") << QByteArray("\n") << latin1;
    QTest::newRow("Latin-1, CR LF") << QByteArray("\r\n") << latin1;
    QTest::newRow("Latin-1, CR") << QByteArray("\r") << latin1;
    // Valid UTF-8 is followed by bytes that are not: ff and fe, a three-byte sequence cut after
    // two bytes, and an encoded surrogate. Decoding and encoding the section as UTF-8 would
    // replace these bytes.
    QTest::newRow("UTF-8 beside stray bytes")
        << QByteArray("\n") << QByteArray("/* Gr\xc3\xb6\xc3\x9f" "e \xff\xfe \xe2\x82 \xed\xa0\x80 */\n\t\n");
    // The row's ending is "\n", so the replacement in the test changes nothing and the mixed line
    // ends stay as written here.
    QTest::newRow("mixed line ends")
        << QByteArray("\n") << QByteArray("#define A\t1\r\n/* \xe4 */\n#define B\t2\r\r\n\r\n");
}

// The user's section comes back byte for byte, line ends included,
// whatever its encoding, and again at the next run; the marker lines and
// the rest of the file are the generator's own, with "\n".
void TestGenDefine::userSectionKeepsItsBytes()
{
    QFETCH(QByteArray, ending);
    QFETCH(QByteArray, lines);

    makeProject({0});
    const QByteArray start = "/* user-specific section: start */\n";
    const QByteArray end = "/* user-specific section: end */\n";
    QByteArray previous = "/* head */\n" + start + lines + end + "\n#endif /* GEN_DEFINE_H */\n";
    // The whole file, markers included, gets the row's line ends. This has to come before the
    // replacement in lines: previous is built with plain "\n", and inserting lines that were
    // already converted would turn "\r\n" into "\r\r\n".
    previous.replace("\n", ending);
    lines.replace("\n", ending);
    const QString path = mDir->filePath(QStringLiteral("gen_define.h"));
    for (bool v4 : {false, true}) {
        QVERIFY(writeBytes(path, previous));
        // The second run reads what the generator wrote itself, where marker lines end in "\n"
        // while the section may still end its lines in "\r" or "\r\n".
        for (int run = 0; run < 2; ++run) {
            DefineSectionWriter *generator = nullptr;
            generate(v4, false, false, &generator);
            QVERIFY(generator);
            QVERIFY2(!generator->getWasError(), qPrintable(generator->getLastErrorString()));
            // The section is held as a QString; FileNameCodec turns it back into the original
            // bytes, including those that are not valid text.
            QCOMPARE(FileNameCodec::toBytes(generator->getUserSection()), lines);
            const QByteArray written = fileBytes(path);
            QVERIFY2(written.contains("\n" + start + lines + end), written.right(300).constData());
        }
    }
}

void TestGenDefine::previousFileSwappedBeforeRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link to a file outside") << "link" << "it is a symbolic link";
    QTest::newRow("FIFO") << "fifo" << "it is a FIFO";
    // Same reason as for a link to a regular file: the link itself is what gets refused, whatever
    // it points to.
    QTest::newRow("link to a FIFO outside") << "linkfifo" << "it is a symbolic link";
}

// gen_define.h passes the run's writability check as a regular file and is
// then replaced before the job reads it: the job refuses it by its reason,
// opens nothing outside the folder and does not wait on the FIFO.
void TestGenDefine::previousFileSwappedBeforeRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    makeProject({0});
    QTemporaryDir outside;
    // The outside file holds a complete section, so if the job followed the link, its define would
    // turn up in getUserSection.
    QVERIFY(writeBytes(outside.filePath(QStringLiteral("previous.h")),
                       "/* user-specific section: start */\n#define SECRET 1\n/* user-specific section: end */\n"));
    QCOMPARE(::mkfifo(QFile::encodeName(outside.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    const QString path = mDir->filePath(QStringLiteral("gen_define.h"));
    for (bool v4 : {false, true}) {
        // From the second round on, the link or FIFO of the round before stands here. Writing
        // through it would change the outside file or block on the FIFO, so it is removed first.
        QFile::remove(path);
        QVERIFY(writeBytes(path, "/* user-specific section: start */\n#define MINE 1\n/* user-specific section: end */\n"));
        // The steps of generate are written out, because the swap has to be armed between the
        // writability check and the start, and because generate waits for the job without a time
        // limit.
        mLast = makeGenerator(v4);
        DefineSectionWriter *generator = mLast.get();
        generator->setOutputDirectory(mDir->path());
        generator->setDataBase(mDb.get());
        generator->setProjectName(QStringLiteral("Golden"));
        QVERIFY(generator->checkWritability());

        // Created only after the outside files are written, so that the test's own opens are not
        // seen by the watch.
        const OpenWatch watch(outside.path());
        QVERIFY(watch.isValid());
        // Armed after checkWritability, which therefore sees the regular file; the swap is left
        // for the job.
        sSwap = Swap{kind, outside.path(), true};
        OutputFile::setOpenHook(swapBeforeRead);
        QCOMPARE(generator->startGeneration(), quint8(0));
        // A job stuck on the FIFO makes this fail after 30 seconds, whereas wait() would hang the
        // whole test program.
        QTRY_VERIFY_WITH_TIMEOUT(generator->getWorkerThread()->isFinished(), 30000);
        // Taken away once the thread has finished, so that no later test runs with the hook.
        OutputFile::setOpenHook(nullptr);
        // Proves that the swap took place; without it a job that never opened the file through the
        // hook would be judged on the wrong situation.
        QVERIFY(!sSwap.armed);

        QVERIFY(generator->getWasError());
        // The complete message is compared, with the path and the reason for the kind of entry
        // found.
        QCOMPARE(generator->getLastErrorString(),
                 QStringLiteral("The file %1 could not be opened for writing: %2; only a regular file is replaced.")
                     .arg(path, reason));
        QVERIFY(generator->getUserSection().isEmpty());
        QVERIFY(!watch.seen());
        struct stat st;
        // lstat describes the entry itself and does not follow a link. The swapped-in entry must
        // still be there, neither replaced nor removed by the job.
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(kind == QLatin1String("fifo") ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
        // No temporary file may be left behind. Hidden covers names with a leading dot, and System
        // is needed for QDir to list a FIFO at all.
        QCOMPARE(QDir(mDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("gen_define.h")});
    }
}

// ---------------------------------------------------------------------------
// Counting operations
// ---------------------------------------------------------------------------

// Per-line settings are indexed by line number; the header's lists fill
// arrays of one element per real line, so lines 0 and 2 take elements 0
// and 2, and no element is left empty.
void TestGenDefine::perLineListsFillRealLines_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<QList<quint8>>("lines");
    QTest::addColumn<QString>("functions");
    QTest::addColumn<QString>("receive");
    QTest::addColumn<QString>("nodeIds");
    QTest::addColumn<QString>("functionList");
    for (bool v4 : {false, true}) {
        const QString dialect = v4 ? QStringLiteral("v4 ") : QStringLiteral("classic ");
        QTest::newRow(qPrintable(dialect + "lines 0 and 2"))
            << v4 << QList<quint8>{0, 2} << ", ," << "20,22u" << "1,3" << "NULL, NULL";
        QTest::newRow(qPrintable(dialect + "lines 0 and 2 with functions"))
            << v4 << QList<quint8>{0, 2} << "readId0,,readId2" << "20,22u" << "1,3" << "readId0, readId2";
        QTest::newRow(qPrintable(dialect + "lines 0 to 2"))
            << v4 << QList<quint8>{0, 1, 2} << ",readId1," << "20,21,22u" << "1,2,3" << "NULL, readId1, NULL";
    }
}

void TestGenDefine::perLineListsFillRealLines()
{
    QFETCH(bool, v4);
    QFETCH(QList<quint8>, lines);
    QFETCH(QString, functions);
    QFETCH(QString, receive);
    QFETCH(QString, nodeIds);
    QFETCH(QString, functionList);
    makeProject(lines);
    QVERIFY(settings({{"receivebuffersize", "20,21,22"},
                      {"transmitbuffersize", "5,6,7"},
                      {"co_node_id", "1,2,3"},
                      {"co_node_id_fct", functions}}));
    const QString text = generate(v4);
    QVERIFY(!text.isEmpty());
    const QString prefix = v4 ? QStringLiteral("CORE") : QStringLiteral("CO");
    // Returns the trimmed rest of the define's line, or an empty string if the define is missing.
    // Whitespace has to follow the name, so a longer macro name that starts the same way does not
    // match.
    auto value = [&text](const QString &name) {
        const QRegularExpression re(QStringLiteral("#define %1\\s+([^\\n]*)\\n").arg(name));
        return re.match(text).captured(1).trimmed();
    };
    QCOMPARE(value(prefix + QStringLiteral("_REC_BUFFER_COUNTS")), receive);
    QCOMPARE(value(QStringLiteral("CO_NODE_IDS")), nodeIds);
    QCOMPARE(value(QStringLiteral("CO_NODE_ID_FUNCTIONS")), functionList);

    // Every list fills its per-line array exactly: a compile with -Werror
    // rejects a missing element and an element too many.
    QFile source(mDir->filePath(QStringLiteral("lists.c")));
    QVERIFY(source.open(QIODevice::WriteOnly | QIODevice::Text));
    // The readId functions are only declared. The file is compiled with -c and never linked, so no
    // definitions are needed.
    QString c = QStringLiteral("#include <stddef.h>\n#include \"gen_define.h\"\n"
                               "typedef unsigned char (*NodeIdFunction)(void);\n"
                               "unsigned char readId0(void);\nunsigned char readId1(void);\nunsigned char readId2(void);\n");
    // The macro for the number of lines has a different prefix in each dialect, and it gives the
    // arrays below their size.
    const QString count = v4 ? QStringLiteral("CAN_MULTI_LINE_CNT") : QStringLiteral("CO_MULTI_LINE_CNT");
    const QStringList lists{prefix + QStringLiteral("_REC_BUFFER_COUNTS"), prefix + QStringLiteral("_TR_BUFFER_COUNTS"),
                            QStringLiteral("CO_NODE_IDS"), QStringLiteral("CO_OBJECT_COUNTS"),
                            QStringLiteral("CO_TXPDO_COUNTS"), QStringLiteral("CO_RXPDO_COUNTS"),
                            QStringLiteral("CO_SSDO_COUNTS")};
    QStringList names;
    for (int i = 0; i < lists.size(); ++i) {
        // For the first classic list this gives "const unsigned int list0[CO_MULTI_LINE_CNT] = {
        // CO_REC_BUFFER_COUNTS };". An empty element in the list would be a syntax error, and one
        // too many a warning that -Werror makes fatal.
        c += QStringLiteral("const unsigned int list%1[%2] = { %3 };\n").arg(i).arg(count, lists.at(i));
        names << QStringLiteral("list%1").arg(i);
    }
    // Typed as function pointers, so the list has to consist of NULL and functions with the
    // declared signature.
    c += QStringLiteral("const NodeIdFunction functions[%1] = { CO_NODE_ID_FUNCTIONS };\n").arg(count);
    QVERIFY(source.write(c.toUtf8()) > 0);
    // Closed before gcc starts, so that the buffered text is on disk.
    source.close();
    QProcess gcc;
    gcc.start(QStringLiteral("gcc"), {"-c", "-std=c99", "-Wall", "-Werror", "-I", mDir->path(), "-o",
                                      mDir->filePath(QStringLiteral("lists.o")), source.fileName()});
    QVERIFY(gcc.waitForFinished(120000));
    QVERIFY2(gcc.exitStatus() == QProcess::NormalExit && gcc.exitCode() == 0,
             gcc.readAllStandardError().constData());
}

void TestGenDefine::lineValue_data()
{
    QTest::addColumn<QString>("value"); // null: key missing
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("beyond the list") << "1,2" << 3 << "2";
    QTest::newRow("no comma, line 0") << "5" << 0 << "5";
    QTest::newRow("no comma, line 7") << "5" << 7 << "5";
    QTest::newRow("empty part") << "1,,3" << 1 << "";
    QTest::newRow("not trimmed") << "1, 2" << 1 << " 2";
    QTest::newRow("key missing") << QString() << 2 << "";
}

void TestGenDefine::lineValue()
{
    QFETCH(QString, value);
    QFETCH(int, line);
    QFETCH(QString, expected);
    // For the null row the key is left out of the database altogether, which is not the same as
    // storing an empty value.
    if (!value.isNull())
        QVERIFY(settings({{"per_line", value}}));
    CoDefineGenerator generator;
    generator.setDataBase(mDb.get());
    QCOMPARE(generator.getLineValue("per_line", quint8(line)), expected);
}

void TestGenDefine::cobBufferCounts_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("inputAfter");
    // Without a comma the text itself is passed on, trimmed and without its "u"; it is not
    // converted, so " 0x20 " comes back as "0x20".
    QTest::newRow("no comma") << "10" << "10" << "10";
    QTest::newRow("lower-case u") << "10u" << "10" << "10";
    QTest::newRow("blanks") << "4, 6" << "10" << "4, 6";
    // With a comma the parts are read in C notation and added up: 0x10 is 16, plus 4 gives 20.
    QTest::newRow("C notation") << "0x10,4" << "20" << "0x10,4";
    QTest::newRow("empty part") << "3,,4" << "7" << "3,,4";
    // 08 is no valid octal number and counts as 0, which leaves the 1.
    QTest::newRow("invalid octal") << "08,1" << "1" << "08,1";
    // The sum has 16 bits: 65535 + 1 is 65536, which becomes 0.
    QTest::newRow("16 bits") << "65535,1" << "0" << "65535,1";
    // Only the lower-case suffix is removed. "10U" is then not a number and counts as 0, so the
    // sum is 5.
    QTest::newRow("upper-case U") << "10U,5" << "5" << "10U,5";
    QTest::newRow("single hexadecimal") << " 0x20 " << "0x20" << " 0x20 ";
    QTest::newRow("u per line") << "8u, 2u" << "10" << "8, 2";
}

void TestGenDefine::cobBufferCounts()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(QString, inputAfter);
    // The call edits its argument, removing each lower-case "u", so the row also states what input
    // looks like afterwards: "8u, 2u" becomes "8, 2".
    QCOMPARE(DefineSectionWriter::combineCobBufferCounts(input), expected);
    QCOMPARE(input, inputAfter);
}

void TestGenDefine::sameStartSub_data()
{
    QTest::addColumn<int>("objectType"); // 0: no object
    QTest::addColumn<QList<int>>("subs");
    QTest::addColumn<int>("differentSub"); // 0: all elements alike
    QTest::addColumn<int>("expected");
    QTest::newRow("VAR") << 7 << QList<int>{0} << 0 << 0;
    QTest::newRow("missing") << 0 << QList<int>{} << 0 << 0;
    // In a record the elements are not compared, and the result is its last sub.
    QTest::newRow("RECORD") << 9 << QList<int>{0, 1, 2, 3, 4} << 0 << 4;
    QTest::newRow("ARRAY alike") << 8 << QList<int>{0, 1, 2, 3} << 0 << 1;
    // For an array the result is the first sub of the run of equal elements that reaches up to the
    // last one. If sub 3 of 1 to 3 differs, the run is sub 3 alone; if sub 1 differs, it starts at
    // 2.
    QTest::newRow("ARRAY last differs") << 8 << QList<int>{0, 1, 2, 3} << 3 << 3;
    QTest::newRow("ARRAY first differs") << 8 << QList<int>{0, 1, 2, 3} << 1 << 2;
    // The run has to be without gaps in its numbers: with subs 1, 2 and 5 it is sub 5 alone,
    // although all have the same contents.
    QTest::newRow("ARRAY gap") << 8 << QList<int>{0, 1, 2, 5} << 0 << 5;
    QTest::newRow("ARRAY two subs") << 8 << QList<int>{0, 1} << 0 << 1;
    QTest::newRow("ARRAY without subs") << 8 << QList<int>{} << 0 << 0;
}

void TestGenDefine::sameStartSub()
{
    QFETCH(int, objectType);
    QFETCH(QList<int>, subs);
    QFETCH(int, differentSub);
    QFETCH(int, expected);
    if (objectType) {
        ObjectDataBase::INDEX_DATA_T object;
        object.objecttype = objectType;
        QVERIFY(mDb->addIndex(0, 0x2100, object));
        for (int sub : subs) {
            ObjectDataBase::SUBINDEX_DATA_T data;
            data.name = QStringLiteral("element %1").arg(sub); // names never count
            // Sub 0 has another data type than the elements and is still no obstacle to the result
            // 1 for equal elements, as it is not part of the comparison.
            data.datatype = sub == 0 ? CAN::UNSIGNED8 : CAN::INTEGER16;
            data.accesstype = QStringLiteral("rw");
            // The blanks around the name at sub 2 must not count as a difference, or "ARRAY alike"
            // would give 3 instead of 1.
            data.varname = sub == 2 ? QStringLiteral("  table ") : QStringLiteral("table");
            // A differentSub of 0 puts the "7" on sub 0, which is not compared, so the elements
            // are all alike.
            data.defaultvalue = sub == differentSub ? QStringLiteral("7") : QStringLiteral("0");
            QVERIFY(mDb->addSubIndex(0, 0x2100, quint8(sub), data));
        }
    }
    for (bool v4 : {false, true}) {
        auto generator = makeGenerator(v4);
        generator->setDataBase(mDb.get());
        QCOMPARE(int(generator->getSameStartSub(0, 0x2100)), expected);
    }
}

void TestGenDefine::cobCount()
{
    CoDefineGenerator generator;
    generator.setDataBase(mDb.get());
    // No line holds object 0x1000.
    QVERIFY(settings({{"additional_cob_count", "3,5"}}));
    // 255 asks for the sum over all lines. The additional counts are not added for a line without
    // object 0x1000, so the result is 0 despite "3,5".
    QCOMPARE(generator.getCobCount(255), quint16(0));

    makeProject({0, 1});
    // Per line: 2 (0x1000) + 1 (EMCY) + 2 (SDO server) + 1 + 1 (PDO mappings).
    const quint16 base = 7;
    QCOMPARE(generator.getCobCount(0), quint16(base + 3));
    // The element of the line itself, by its number.
    QCOMPARE(generator.getCobCount(1), quint16(base + 5));
    // Both lines together: 2 * 7 from the objects plus 3 + 5 gives 22.
    QCOMPARE(generator.getCobCount(255), quint16(2 * base + 8));

    QVERIFY(settings({{"additional_cob_count", "4"}, {"lss_supported", "1"}, {"sleep_mode_selection", "1"},
                      {"nmtmaster", "0,1"}}));
    QCOMPARE(generator.getCobCount(0), quint16(base + 4 + 2 + 2));
    QCOMPARE(generator.getCobCount(1), quint16(base + 4 + 2 + 16));

    // ISO-TP and UDS count only without the multi-protocol flag.
    QVERIFY(settings({{"additional_cob_count", ""}, {"lss_supported", ""}, {"sleep_mode_selection", ""},
                      {"isotp_supported", "1"}, {"isotp_client_con", "1,2"}, {"isotp_server_con", "1"},
                      {"udsserver_supported", "1"}}));
    QCOMPARE(generator.getCobCount(1), quint16(base + 2 * 3 + 6));
    generator.multiProtocol = true;
    QCOMPARE(generator.getCobCount(1), base);
}

// ---------------------------------------------------------------------------
// Section rules, read from the generated file
// ---------------------------------------------------------------------------

void TestGenDefine::sdoCounts_data()
{
    QTest::addColumn<QString>("line0type");
    QTest::addColumn<bool>("serverObject");
    QTest::addColumn<QString>("canfd");
    QTest::addColumn<QString>("cia510");
    QTest::addColumn<QString>("ssdo");
    QTest::addColumn<QString>("csdo");
    QTest::addColumn<QString>("serverCount"); // empty: no line
    QTest::addColumn<QString>("clientCount");

    // A CANopen line without a server object still counts one SDO server; with CAN FD, in the next
    // row, that implicit server is gone.
    QTest::newRow("CANopen, implicit server") << "1" << false << "" << "" << "1u" << "0u" << "1u" << "";
    QTest::newRow("CANopen, CAN FD") << "1" << false << "1" << "" << "0u" << "0u" << "" << "";
    QTest::newRow("CANopen, server object") << "1" << true << "1" << "" << "1u" << "0u" << "1u" << "";
    QTest::newRow("CANopen and J1939") << "5" << false << "" << "" << "0u" << "0u" << "1u" << "";
    QTest::newRow("J1939 without CiA 510") << "2" << false << "" << "0" << "0u" << "0u" << "" << "";
    // With CiA 510 the J1939 section writes the counts the service section left out.
    QTest::newRow("J1939 with CiA 510") << "2" << false << "" << "1" << "1u" << "1u" << "1u" << "1u";
    // The server object and the CiA 510 support are added up in the server count, which gives 2,
    // while the per-line list stays at 1.
    QTest::newRow("J1939 with CiA 510, server object") << "2" << true << "" << "1" << "1u" << "1u" << "2u" << "1u";
}

void TestGenDefine::sdoCounts()
{
    QFETCH(QString, line0type);
    QFETCH(bool, serverObject);
    QFETCH(QString, canfd);
    QFETCH(QString, cia510);
    QFETCH(QString, ssdo);
    QFETCH(QString, csdo);
    QFETCH(QString, serverCount);
    QFETCH(QString, clientCount);

    QVERIFY(settings({{"line0type", line0type}, {"canfd_supported", canfd}}));
    QVERIFY(mDb->setJ1939SettingsValue("cia510serversupport", cia510));
    QVERIFY(mDb->setJ1939SettingsValue("cia510clientsupport", cia510));
    if (serverObject)
        addObject(0, 0x1200, 9, {"2", "0x601", "0x581"});
    // The J1939 flag follows the line type of the row, "1" being the one without J1939. The
    // multi-protocol flag is on in all rows, so the CANopen sections are written beside J1939.
    const QString text = generate(false, line0type != "1", true);
    QVERIFY(text.contains("#define CO_SSDO_COUNTS\t" + ssdo + "\n"));
    QVERIFY(text.contains("#define CO_CSDO_COUNTS\t" + csdo + "\n"));
    QCOMPARE(text.contains("#define CO_SDO_SERVER_CNT\t" + serverCount + "\n"), !serverCount.isEmpty());
    // The bare name is searched as well, so that a row without a count also fails on a line with
    // some other number.
    QCOMPARE(text.contains("CO_SDO_SERVER_CNT"), !serverCount.isEmpty());
    QCOMPARE(text.contains("CO_SDO_CLIENT_CNT"), !clientCount.isEmpty());
}

void TestGenDefine::profileSwitches_data()
{
    QTest::addColumn<QString>("deviceType");
    QTest::addColumn<QString>("groups1");
    QTest::addColumn<QString>("groups2");
    QTest::addColumn<QStringList>("expected");
    // The profile is in the low 16 bits of the device type: 0x00050191 has 0x0191, which is 401,
    // and the 5 above it is ignored.
    QTest::newRow("401 with additional information")
        << "0x00050191" << "" << "" << QStringList{"#define CO_PROFILE_401\t1u\n"};
    QTest::newRow("454") << "454" << "" << ""
                         << QStringList{"#define CO_PROFILE_454\t1u\n#define CO_EVENT_PROFILE_STORE\t1u\n"};
    // Each set bit of object 0x6000 gives one define, numbered from 1. 0x5 in sub 1 has bits 0 and
    // 2 set, giving 1 and 3; bit 0 of sub 2 goes on after the first 32 and gives 33.
    QTest::newRow("447 bits")
        << "0x1BF" << "0x5" << "1"
        << QStringList{"#define CO_PROFILE_447\t1u\n#define CO_P447_VDFG_1 \t1u\n#define CO_P447_VDFG_3 \t1u\n"
                       "#define CO_P447_VDFG_33 \t1u\n"};
    QTest::newRow("no profile") << "0" << "" << "" << QStringList{};
}

void TestGenDefine::profileSwitches()
{
    QFETCH(QString, deviceType);
    QFETCH(QString, groups1);
    QFETCH(QString, groups2);
    QFETCH(QStringList, expected);
    QVERIFY(settings({{"line0type", "1"}}));
    addObject(0, 0x1000, 7, {deviceType});
    addObject(0, 0x6000, 8, {"2", groups1, groups2});
    const QString text = generate(false);
    for (const QString &lines : expected)
        QVERIFY2(text.contains(lines), qPrintable(lines));
    // At most one profile define may be written. CO_EVENT_PROFILE_STORE does not contain the
    // searched text and is not counted.
    QCOMPARE(text.count("CO_PROFILE_"), expected.isEmpty() ? 0 : 1);
    QCOMPARE(text.count("CO_P447_VDFG_"), deviceType == "0x1BF" ? 3 : 0);
}

void TestGenDefine::eventRules_data()
{
    QTest::addColumn<Settings>("values");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QString comment = "/* Definition of number of call-back functions for each service*/\n";

    // The heading comment is written even if no count follows it.
    QTest::newRow("nothing set") << Settings{} << QStringList{comment} << QStringList{"CO_EVENT_STATIC"};
    QTest::newRow("blank function name") << Settings{{"fct_nmt", "  "}} << QStringList{} << QStringList{"CO_EVENT_STATIC_NMT"};
    QTest::newRow("any key of a row") << Settings{{"fct_pdo_receive", "f"}, {"fct_led_red", "g"}, {"fct_lss_master", "h"}}
                                      << QStringList{"#define CO_EVENT_STATIC_PDO\t1u\n", "#define CO_EVENT_STATIC_LED\t1u\n",
                                                     "#define CO_EVENT_STATIC_LSS\t1u\n"}
                                      << QStringList{};
    // "00" reads as zero and switches off the whole dynamic part, heading included. A text that is
    // no number, as in the next row, leaves it on.
    QTest::newRow("dynamic off") << Settings{{"enable_dynamic", "00"}, {"event_nmt", "2"}} << QStringList{}
                                 << QStringList{comment, "CO_EVENT_DYNAMIC_NMT"};
    QTest::newRow("dynamic not a number") << Settings{{"enable_dynamic", "abc"}, {"event_nmt", "007"}}
                                          << QStringList{comment + "#define CO_EVENT_DYNAMIC_NMT\t7u\n"} << QStringList{};
    // A wait time that is not a number is written as 0. Mode 3 gives only the dynamic sleep event,
    // mode 1 the 447 define.
    QTest::newRow("sleep 3") << Settings{{"sleep_mode_selection", "3"}, {"sleep_wait_time", "x"}}
                             << QStringList{"#define CO_EVENT_DYNAMIC_SLEEP\t1u\n#define CO_SLEEP_WAITTIME\t0u\n"}
                             << QStringList{"CO_SLEEP_447", "CO_SLEEP_454"};
    QTest::newRow("sleep 1") << Settings{{"sleep_mode_selection", "1"}, {"sleep_wait_time", "50"}}
                             << QStringList{"#define CO_SLEEP_447\t1u\n#define CO_SLEEP_WAITTIME\t50u\n"} << QStringList{};
    QTest::newRow("sleep -1") << Settings{{"sleep_mode_selection", "-1"}} << QStringList{} << QStringList{"SLEEP"};
    // Zero, a negative number and hexadecimal notation all leave these counts out; unlike the
    // domain counts below, they are not read in C notation.
    QTest::newRow("counts not written") << Settings{{"event_pdo", "0"}, {"event_sync", "-2"}, {"event_emcy", "0x10"}}
                                        << QStringList{} << QStringList{"CO_EVENT_DYNAMIC_PDO", "CO_EVENT_DYNAMIC_SYNC", "CO_EVENT_DYNAMIC_EMCY"};
    // Domain counts have 16 bits, so 70000 - 65536 leaves 4464, and they are read in C notation,
    // so 010 is 8.
    QTest::newRow("domain counts") << Settings{{"event_ssdo_domain_write", "70000"}, {"event_ssdo_domain_read", "010"}}
                                   << QStringList{"#define CO_EVENT_DYNAMIC_SSDO_DOMAIN_WRITE\t4464u\n"
                                                  "#define CO_EVENT_DYNAMIC_SSDO_DOMAIN_READ\t8u\n"}
                                   << QStringList{};
    // 256 does not fit into 8 bits and leaves 0, so no server line is written; 0x10 is read as 16.
    QTest::newRow("ISO-TP events") << Settings{{"isotp_server_event", "256"}, {"isotp_client_event", "0x10"}}
                                   << QStringList{"#define ISOTP_EVENT_DYNAMIC_CLIENT\t16u\n"}
                                   << QStringList{"ISOTP_EVENT_DYNAMIC_SERVER"};
    QTest::newRow("USDO without CAN FD") << Settings{{"usdo_server_ind_read_cnt", "2"}} << QStringList{}
                                         << QStringList{"CO_EVENT_DYNAMIC_USDO"};
    QTest::newRow("USDO with CAN FD") << Settings{{"usdo_server_ind_read_cnt", "2"}, {"canfd_supported", "1"}}
                                      << QStringList{comment + "#define CO_EVENT_DYNAMIC_USDO_SERVER_READ\t2u\n"}
                                      << QStringList{};
    // The "@" stands for the prefix of the dialect, CO_ or CORE_, and is filled in by the test.
    QTest::newRow("dynamic CAN") << Settings{{"event_can", "3"}} << QStringList{"#define @EVENT_DYNAMIC_CAN\t3u\n"}
                                 << QStringList{};
}

void TestGenDefine::eventRules()
{
    QFETCH(Settings, values);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QVERIFY(settings({{"line0type", "1"}}));
    QVERIFY(settings(values));
    for (bool v4 : {false, true}) {
        const QString text = generate(v4);
        const QString prefix = v4 ? QStringLiteral("CORE_") : QStringLiteral("CO_");
        // Taken by value because replace changes the string, and the list is needed with its "@"
        // again for the second dialect.
        for (QString line : present)
            QVERIFY2(text.contains(line.replace("@", prefix)), qPrintable(line));
        for (const QString &line : absent)
            QVERIFY2(!text.contains(line), qPrintable(line));
        QCOMPARE(text.count("EVENT_DYNAMIC_CAN"), values.contains({"event_can", "3"}) ? 1 : 0);
    }
}

void TestGenDefine::bufferRules_data()
{
    QTest::addColumn<Settings>("values");
    QTest::addColumn<QString>("expected");
    // "@" is replaced by the dialect's prefix in the test; %1 and %2 are the receive and the
    // transmit size.
    const QString sizes = "/* Definition of CAN queue sizes */\n#define @CONFIG_REC_BUFFER_CNT\t%1u\n"
                          "#define @CONFIG_TRANS_BUFFER_CNT\t%2u\n";
    QTest::newRow("defaults") << Settings{} << sizes.arg("10", "5") + "\n";
    // The sizes of all lines are added up, 20 + 10 = 30. "16u" loses its suffix first, so the
    // header does not end up with two.
    QTest::newRow("per-line sizes") << Settings{{"receivebuffersize", "20,10"}, {"transmitbuffersize", "16u"}}
                                    << sizes.arg("30", "16") + "\n";
    // A single value keeps its notation, hence 0x20u. " , " has only empty parts, which add up to
    // 0, and the default of 5 is used.
    QTest::newRow("hexadecimal, empty elements")
        << Settings{{"receivebuffersize", "0x20"}, {"transmitbuffersize", " , "}} << sizes.arg("0x20", "5") + "\n";
    // A count of 0 gives no define, and 003 is written as 3. One user count is enough for
    // CO_USER_EXTENSION_SUPPORTED.
    QTest::newRow("user receive only") << Settings{{"user_tx_cob", "0"}, {"user_rx_cob", "003"}}
                                       << "#define USER_RECEIVE_MSG_CNT\t3u\n#define CO_USER_EXTENSION_SUPPORTED\t1u\n"
                                          + sizes.arg("10", "5");
    QTest::newRow("sorted list and one HB buffer")
        << Settings{{"sorted_coblist", "1"}, {"only_one_hb_buffer", "1"}}
        << "/* Use of sorted COB list*/\n#define CO_COB_SORTED_LIST\t1u\n\n#define CO_ONE_HB_CONSUMER_COB\t1u\n"
               + sizes.arg("10", "5") + "\n";
    QTest::newRow("CAN FD") << Settings{{"canfd_supported", "1"}}
                            << sizes.arg("10", "5") + "#define CO_CANFD_SUPPORTED\t1u\n\n";
}

void TestGenDefine::bufferRules()
{
    QFETCH(Settings, values);
    QFETCH(QString, expected);
    QVERIFY(settings({{"line0type", "2"}}));
    QVERIFY(settings(values));
    for (bool v4 : {false, true}) {
        // A pure J1939 project: the buffer section follows the file head.
        const QString text = generate(v4, true, false);
        QString wanted = expected;
        wanted.replace("@", v4 ? "CORE_" : "CO_");
        // The last line of the file head is put in front, so the buffer section has to follow it
        // directly, with nothing extra in between.
        QVERIFY2(text.contains("#define GEN_J1939_INIT_STRUCT_VERSION \t5u\n\n" + wanted), qPrintable(text));
        QCOMPARE(text.count("USER_TRANSMIT_MSG_CNT") + text.count("USER_RECEIVE_MSG_CNT"),
                 int(values.contains({"user_rx_cob", "003"})));
    }
}

void TestGenDefine::hardwareTargets_data()
{
    QTest::addColumn<Settings>("values");
    QTest::addColumn<QString>("expected");
    // Target 0 keeps its values under the plain keys such as "target_id" and "co_timer_interval",
    // with only its name under a numbered key; the further targets use "targetsettings_<n>_"
    // throughout. Target 2 has no id on purpose.
    const Settings targets{{"targetsettings_cnt", "3"},
                         {"target_id", "BASE"},
                         {"targetsettings_0_name", "Base"},
                         {"co_timer_interval", "1000"},
                         {"endian", "257"},
                         {"targetsettings_1_name", "One"},
                         {"targetsettings_1_targetid", "ONE"},
                         {"targetsettings_1_timer", "0x3E8"},
                         {"targetsettings_1_fullcan", "257"},
                         {"targetsettings_2_name", "Two"},
                         {"targetsettings_2_timer", "500"},
                         {"targetsettings_2_endianess", "1"},
                         {"targetsettings_2_defines", "#define TWO 2"}};
    const QString head = "/* Hardware settings */\n";

    QTest::newRow("no targets") << Settings{} << head + "/*  */\n\n";
    // Only the active target is written, and without #ifdef. The two blanks in "Two  " surround
    // its missing id.
    QTest::newRow("active further target") << targets + Settings{{"targetsettings_active", "2"}}
                                           << head + "/* Two  */\n#define @TIMER_INTERVAL\t500u\n#define @BIG_ENDIAN\t1u\n"
                                                     "\n/* target-specific defines */\n#define TWO 2\n\n";
    // With a single target the active number 2 is ignored and target 0 is used. An interval of "0"
    // is written without the "u".
    QTest::newRow("one target only") << Settings{{"targetsettings_cnt", "1"}, {"targetsettings_active", "2"},
                                               {"co_timer_interval", "0"}, {"targetsettings_0_name", "N"}}
                                     << head + "/* N */\n#define @TIMER_INTERVAL\t0\n\n";
    // Active target 5 has no keys at all: name and id stay empty, and the interval becomes 0u.
    QTest::newRow("missing target keys") << Settings{{"targetsettings_cnt", "3"}, {"targetsettings_active", "5"}}
                                         << head + "/*   */\n#define @TIMER_INTERVAL\t0u\n\n";
    // An interval that is not a number is taken for a macro name and written without the "u",
    // since a suffix would change the name.
    QTest::newRow("macro interval and SRDO")
        << Settings{{"co_timer_interval", "TIMER_US"}, {"co_srdo_interval", "0x10"}}
        << head + "/*  */\n#define @TIMER_INTERVAL\tTIMER_US\n#define CO_SRDO_TIMER_INTERVAL\t0x10u\n\n";
    // Each target gets its own #ifdef block, and only the active one is preceded by a define that
    // switches its block on. The target without an id is named TARGET_2. 257 as "endian" writes no
    // big-endian define, while 257 as "fullcan" writes the filter define with 1u.
    QTest::newRow("all targets") << targets + Settings{{"all_targets", "1"}, {"targetsettings_active", "1"}}
                                 << head + "#ifdef BASE\n/* BaseBASE */\n#define @TIMER_INTERVAL\t1000u\n#endif /* BASE*/ \n\n"
                                           "#define ONE 1u\n#ifdef ONE\n/* One ONE */\n#define @TIMER_INTERVAL\t1000u\n"
                                           "#define @DRV_FILTER\t1u\n#endif /* ONE*/ \n\n"
                                           "#ifdef TARGET_2\n/* Two TARGET_2 */\n#define @TIMER_INTERVAL\t500u\n"
                                           "#define @BIG_ENDIAN\t1u\n\n/* target-specific defines */\n#define TWO 2\n"
                                           "#endif /* TARGET_2*/ \n\n\n";
    // With -1 no block is switched on by a define, and without a target count one block, TARGET_0,
    // is still written.
    QTest::newRow("all targets, none active") << Settings{{"all_targets", "1"}, {"targetsettings_active", "-1"}}
                                              << head + "#ifdef TARGET_0\n/* TARGET_0 */\n#endif /* TARGET_0*/ \n\n\n";
}

void TestGenDefine::hardwareTargets()
{
    QFETCH(Settings, values);
    QFETCH(QString, expected);
    QVERIFY(settings({{"line0type", "1"}}));
    QVERIFY(settings(values));
    for (bool v4 : {false, true}) {
        const QString text = generate(v4);
        QString wanted = expected;
        wanted.replace("@", v4 ? "CORE_" : "CO_");
        QVERIFY2(text.contains(wanted), qPrintable(text.mid(text.indexOf("/* Hardware"), 400)));
    }
}

void TestGenDefine::energyBusEdition()
{
    makeProject({0});
    QVERIFY(mDb->setEnergyBusSettingsValue("device_cnt", "3"));
    QVERIFY(mDb->setEnergyBusSettingsValue("device_0", "0 EnergyBus Controller"));
    QVERIFY(mDb->setEnergyBusSettingsValue("device_1", "1 Battery"));
    QVERIFY(mDb->setEnergyBusSettingsValue("device_2", "2 Battery"));
    // The kind is compared with regard to case, so this entry is not counted and the expected
    // number of batteries is 2.
    QVERIFY(mDb->setEnergyBusSettingsValue("device_3", "3 battery"));
    // Entry 4 lies beyond the device count of 3, so the header must not contain EB_SECURITY_CNT.
    QVERIFY(mDb->setEnergyBusSettingsValue("device_4", "4 Security Device/Extension"));
    QVERIFY(mDb->setEnergyBusSettingsValue("sec_1_kind", "0"));
    // The offset keeps its notation and comes out as 0x10u, while the device number in the next
    // line is converted and comes out as 16u.
    QVERIFY(mDb->setEnergyBusSettingsValue("int_offset_bat", "0x10"));
    QVERIFY(mDb->setEnergyBusSettingsValue("ebc_max_dev_number", "0x10"));
    QVERIFY(mDb->setEnergyBusSettingsValue("ebc_max_bat_number", "2"));
    QVERIFY(mDb->setEnergyBusSettingsValue("ext_start_pos_bat", "5"));

    // Starts at the COB count and ends at the heading of the next section, which fixes both the
    // place of the block and that nothing else is in it.
    const QString expected = "#define CO_COB_CNT\t7u\n\n\n"
                             "/* EnergyBus Defines */\n#define EB_VIRTUAL_DEV_CNT\t2u\n#define EB_EBC_CNT\t1u\n"
                             "#define EB_BATTERY_CNT\t2u\n#define EB_LOCAL_BATTERY_SUBIDX_OFFS\t0x10u\n"
                             "#define EB_NETWORK_VIRTUAL_DEV_CNT\t16u\n#define EB_NETWORK_BATTERY_CNT\t2u\n"
                             "#define EB_NETWORK_SECURITY_CNT\t1u\n#define EB_NETWORK_BATTERY_SUBIDX_OFFS\t5u\n\n"
                             "/* Definition of number";
    for (bool v4 : {false, true}) {
        // The EnergyBus block depends on the application name, not on the stored settings: with
        // the usual name nothing of it may appear.
        QVERIFY(!generate(v4).contains("EB_"));
        QCoreApplication::setApplicationName(QStringLiteral("EnergyBus Brelvant"));
        const QString text = generate(v4);
        // Put back before the text is checked, because a failing check leaves the function at once
        // and later tests would run under the wrong name.
        QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
        QVERIFY2(text.contains(QString(expected).replace("CO_COB_CNT", v4 ? "CORE_COB_CNT" : "CO_COB_CNT")),
                 qPrintable(text));
        QVERIFY(!text.contains("EB_SECURITY_CNT"));
        // Not in a pure J1939 project.
        QCoreApplication::setApplicationName(QStringLiteral("EnergyBus Brelvant"));
        const QString j1939 = generate(v4, true, false);
        QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
        QVERIFY(!j1939.contains("EB_"));
    }
}

void TestGenDefine::energyBusTwelveDevices()
{
    // Entries 10 to 12 have a two-digit number in front of their kind.
    makeProject({0});
    QVERIFY(mDb->setEnergyBusSettingsValue("device_cnt", "12"));
    // Entry i belongs to device_<i+1>. The number of entries has to agree with the loop below and
    // with "device_cnt".
    const char *const kinds[] = {"EnergyBus Controller",
                                 "Battery",
                                 "Display",
                                 "Voltage Converter",
                                 "Motor Controller Unit",
                                 "Load Monitoring Device",
                                 "Manufacturer specific device (passive)",
                                 "Manufacturer specific device (active)",
                                 "Security Device/Extension",
                                 "Battery",
                                 "Display",
                                 "Security Device/Extension"};
    for (int i = 0; i < 12; ++i)
        QVERIFY(mDb->setEnergyBusSettingsValue(QStringLiteral("device_%1").arg(i + 1),
                                               QStringLiteral("%1 %2").arg(i + 1).arg(QLatin1String(kinds[i]))));

    // Batteries are entries 2 and 10, displays 3 and 11, security devices 9 and 12. If only one
    // digit were cut off in front of the kind, entries 10 to 12 would be lost and these counts
    // would be 1 instead of 2.
    const QString expected = "/* EnergyBus Defines */\n#define EB_VIRTUAL_DEV_CNT\t12u\n#define EB_EBC_CNT\t1u\n"
                             "#define EB_LMD_CNT\t1u\n#define EB_SECURITY_CNT\t2u\n#define EB_BATTERY_CNT\t2u\n"
                             "#define EB_HMI_CNT\t2u\n#define EB_MANU_P_CNT\t1u\n#define EB_MANU_A_CNT\t1u\n"
                             "#define EB_MCU_CNT\t1u\n#define EB_VOLT_CONV_CNT\t1u\n"
                             "#define EB_NETWORK_SECURITY_CNT\t1u\n\n/* Definition of number";
    QCoreApplication::setApplicationName(QStringLiteral("EnergyBus Brelvant"));
    for (bool v4 : {false, true}) {
        const QString text = generate(v4);
        QVERIFY2(text.contains(expected), qPrintable(text.mid(text.indexOf("/* EnergyBus"), 600)));
    }
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
}

void TestGenDefine::pureJ1939Project_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<bool>("multiProtocol");
    QTest::newRow("classic, J1939 only") << false << false;
    QTest::newRow("classic, multi-protocol") << false << true;
    QTest::newRow("v4, J1939 only") << true << false;
    QTest::newRow("v4, multi-protocol") << true << true;
}

void TestGenDefine::pureJ1939Project()
{
    QFETCH(bool, v4);
    QFETCH(bool, multiProtocol);
    makeProject({0});
    // Replaces the type "1" set by makeProject. The callback name would give CO_EVENT_STATIC_NMT,
    // which shows whether the CANopen event section was written.
    QVERIFY(settings({{"line0type", "5"}, {"fct_nmt", "nmt"}}));
    // generate is not used here, as the signal has to be connected before the start and the job is
    // started a second time.
    mLast = makeGenerator(v4);
    QList<int> reported;
    connect(mLast.get(), &AbstractGenerator::progress, this, [&reported](quint8 value) { reported << value; });
    // These flags make the project a pure J1939 one, although line type 5 stands for CANopen and
    // J1939 together.
    mLast->j1939Present = true;
    mLast->multiProtocol = multiProtocol;
    mLast->setOutputDirectory(mDir->path());
    mLast->setDataBase(mDb.get());
    QCOMPARE(int(mLast->startGeneration()), 0);
    // A second start during the job is refused with code 5.
    QCOMPARE(int(mLast->startGeneration()), 5);
    mLast->wait();
    // Signals from the worker thread are queued for the test thread, and wait() does not run the
    // event loop. The check is therefore repeated until the reports have arrived.
    QTRY_COMPARE(reported.size(), multiProtocol ? 4 : 2);
    QCOMPARE(reported.last(), 100);
    // With the job finished there is nothing to abort, which is answered with code 6.
    QCOMPARE(int(mLast->abortGeneration()), 6);
    const QString text = GeneratedText::read(mDir->path() + "/gen_define.h");
    QCOMPARE(text.contains("/* Definition of numbers of CANopen services */"), multiProtocol);
    QCOMPARE(text.contains("CO_EVENT_STATIC_NMT"), multiProtocol);
    // The COB count stands once: in the J1939 section, or in the multi-line
    // COB block of a multi-protocol project.
    QCOMPARE(text.count("COB_CNT \t"), 1);
    QCOMPARE(text.contains("#define J1939_TIMER_INTERVAL\tCO_TIMER_INTERVAL\n"), !v4);
    QVERIFY(text.contains("#define GEN_CANOPEN_INIT_STRUCT_VERSION \t5u\n#define GEN_J1939_INIT_STRUCT_VERSION \t5u\n"));
}

void TestGenDefine::linesByNumber()
{
    // Lines 0 and 2 and the object clipboard: the per-line values follow the
    // real lines by their numbers.
    makeProject({0, 2});
    addObject(2, 0x2002, 7, {"0"}, 1);
    // Node 254 is the clipboard. It gets objects, one of them stored, which must not appear in any
    // count.
    QVERIFY(mDb->addNode(254, ObjectDataBase::NODE_DATA_T()));
    addObject(254, 0x1000, 7, {"0"});
    addObject(254, 0x2000, 7, {"0"}, 1);
    QVERIFY(settings({{"co_node_id", ",,"}, {"co_node_id_fct", ",,"}}));
    for (bool v4 : {false, true}) {
        const QString text = generate(v4);
        const QString multi = v4 ? "CAN_MULTI_LINE" : "CO_MULTI_LINE";
        // The count is the number of real lines, 2, and not the highest line number plus one,
        // which would be 3.
        QVERIFY(text.contains("#define " + multi + "\t1u\n#define " + multi + "_CNT\t2u\n"));
        QCOMPARE(text.count(multi + "_CNT"), 1);
        QVERIFY(text.contains("#define CO_OBJECTS_LINE_0_CNT\t13u\n#define CO_OBJECTS_LINE_2_CNT\t14u\n"
                              "#define CO_OBJECT_COUNTS\t13u, 14u\n"));
        QVERIFY(!text.contains("LINE_1_CNT"));
        QVERIFY(!text.contains("254"));
        QVERIFY(text.contains("#define CO_STORE_NVS_CNT\t1u, 2u\n"));
        // With no node id set at all, the list shrinks to a single 0u, while the function list
        // keeps one NULL per line.
        QVERIFY(text.contains("#define CO_NODE_IDS\t0u\n#define CO_NODE_ID_FUNCTIONS NULL, NULL\n"));
    }

    // One line forced to multi-line.
    cleanup();
    // The second half needs an empty project, so the fixture is rebuilt by hand. Qt Test calls
    // cleanup once more at the end, which frees this second set.
    init();
    makeProject({0});
    QVERIFY(mDb->setMiscSettingsValue("generateML", "true"));
    QVERIFY(generate(false).contains("#define CO_MULTI_LINE\t1u\n#define CO_MULTI_LINE_CNT\t1u\n"));
}

void TestGenDefine::fileHead_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<Settings>("values");
    QTest::addColumn<QString>("expected");
    // Each part of version 3.11.1 takes two digits, written as they read in decimal: 03, 11 and 01
    // give 0x031101.
    const QString tool = "#define GEN_TOOL_VERSION\t0x031101ul\n/* init struct versions */\n"
                         "#define GEN_COMMON_INIT_STRUCT_VERSION \t1u\n";
    QTest::newRow("raw CAN, J1939 and UDS")
        << "CANopen Corvane"
        << Settings{{"line0type", "4"}, {"line1type", "2"}, {"udsclient_supported", "1"}, {"udsserver_version", "0x10"}}
        << tool + "#define GEN_UDS_INIT_STRUCT_VERSION \t16u\n#define GEN_J1939_INIT_STRUCT_VERSION \t5u\n"
                  "#define GEN_RAWCAN_INIT_STRUCT_VERSION \t4u\n\n";
    // 256 counts as switched off here, so no UDS version line may stand between the common and the
    // CANopen one.
    QTest::newRow("UDS 256 is off") << "CANopen Corvane" << Settings{{"line0type", "1"}, {"udsserver_supported", "256"}}
                                    << tool + "#define GEN_CANOPEN_INIT_STRUCT_VERSION \t5u\n\n";
    // The name is put in upper case and each blank becomes an underscore, so two blanks give two.
    QTest::newRow("tool name") << "My  Tool" << Settings{{"line0type", "1"}} << "#define GEN_TOOL_NAME\tMY__TOOL\n";
    // A single character is too short to be written as application defines: the hardware part is
    // followed directly by the next comment.
    QTest::newRow("one character of defines") << "CANopen Corvane" << Settings{{"user_defines", "x"}}
                                              << "/* Hardware settings */\n/*  */\n\n/* do not modify";
    QTest::newRow("application defines")
        << "CANopen Corvane" << Settings{{"user_defines", "#define A 1\n#define B 2"}, {"generate_generation_counter", "1"}}
        << "/* application-specific defines as defined in Corvane */\n#define A 1\n#define B 2\n"
           "/* end of application-specific defines */\n\n#define GEN_GENERATION_COUNT\t1ul\n/* do not modify";
}

void TestGenDefine::fileHead()
{
    QFETCH(QString, appName);
    QFETCH(Settings, values);
    QFETCH(QString, expected);
    if (values.contains({"line1type", "2"}))
        QVERIFY(mDb->addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(settings(values));
    QCoreApplication::setApplicationName(appName);
    const QString text = generate(true, values.contains({"line1type", "2"}), values.contains({"line0type", "4"}));
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
    QVERIFY2(text.contains(expected), qPrintable(text.left(800)));
}

void TestGenDefine::registeredForTheRun()
{
    makeProject({0});
    QFile file(mDir->path() + "/gen_define.h");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("/* user-specific section: start */\nkept\n/* user-specific section: end */\n");
    file.close();
    // The file is written once before the loop, so the second class reads the header of the first
    // one and the section has to survive both.
    for (const char *name : {"CoDefineGenerator", "GenDefineGenerator"}) {
        const GeneratorEntry entry = GeneratorRegistry::entry(QLatin1String(name));
        QVERIFY(entry.create && entry.keptUserSection);
        // The registry hands over a new object, and the caller has to delete it.
        std::unique_ptr<AbstractGenerator> generator(entry.create(GeneratorOptions()));
        QCOMPARE(generator->metaObject()->className(), name);
        generator->setOutputDirectory(mDir->path());
        generator->setDataBase(mDb.get());
        QCOMPARE(int(generator->startGeneration()), 0);
        generator->wait();
        QCOMPARE(generator->objectName(), QStringLiteral("gen_define.h"));
        // keptUserSection reads the section through the base class pointer, so code that runs the
        // registered generators need not know their classes.
        QCOMPARE(entry.keptUserSection(generator.get()), QStringLiteral("kept\n"));
    }
}

// The test class is defined in this .cpp file, so the moc output has to be included after it for
// the Q_OBJECT code to be compiled.
QTEST_MAIN(TestGenDefine)
#include "tst_gendefine.moc"
