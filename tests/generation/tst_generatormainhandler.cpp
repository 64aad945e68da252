/*
 * Drives whole generation runs of GeneratorMainHandler with a scripted model check and fake
 * generators, and compares the messages, the jobs and the files left in the output folder. A test
 * fills a new database and the variables in checkscript and fakes, then calls run(), which opens
 * the project and starts the output. The handler calls the scripted check entries, then creates
 * fakes through GeneratorRegistry; each fake journals its configuration from its job thread and
 * writes a small file. RecordingOutput collects the printed lines. The scripted state is global,
 * so init() must put it back before each test, and a test must set it before the run.
 */
#include "abstractgenerator.h"
#include "generatormainhandler.h"
#include "generatorregistry.h"
#include "modelchecker.h"
#include "objectdatabase.h"
#include "outputhandlerbase.h"

#include <QtTest>

// The run's check entries are replaced by scripted ones, so the run can be
// driven through every verdict of the check with findings chosen here.
namespace checkscript {
// Names of the check entries in the order they were called, with their line and other arguments.
QStringList calls;
QStringList globalFindings;
quint32 globalErrors = 0;
// Error count per line, returned by both the CANopen and the J1939 entry. A line without an entry
// counts 0.
QMap<int, quint32> lineErrors;
bool correct = false;

// The lambdas capture nothing and read the variables above when called, so a test may change
// findings and counts up to the start of its run.
GeneratorMainHandler::CheckEntries entries()
{
    GeneratorMainHandler::CheckEntries scripted;
    scripted.global = [](ModelChecker &checker, ObjectDataBase *) {
        calls << "global";
        // Findings travel as signals of the checker, while the error count is returned on its own.
        // A test can therefore report a warning without raising the count.
        for (const QString &finding : qAsConst(globalFindings))
            emit checker.newError(finding);
        return globalErrors;
    };
    scripted.canopen = [](ModelChecker &, quint8 line, ObjectDataBase *, bool &corrected) {
        calls << QStringLiteral("canopen %1").arg(line);
        // The flag is set but never cleared here, so a correction reported by an earlier line
        // would not be undone by this entry.
        if (correct)
            corrected = true;
        return lineErrors.value(line);
    };
    scripted.j1939 = [](ModelChecker &, quint8 lineCount, quint8 line, ObjectDataBase *,
                        QList<unsigned int> stackPGNs) {
        QStringList pgns;
        // The PGNs are noted in hexadecimal, for example "ea00", to make the expected list
        // readable.
        for (unsigned int pgn : stackPGNs)
            pgns << QString::number(pgn, 16);
        calls << QStringLiteral("j1939 %1 of %2 [%3]").arg(line).arg(lineCount).arg(pgns.join(','));
        return lineErrors.value(line);
    };
    return scripted;
}
} // namespace checkscript

namespace {

// Records the run's messages; the lines printed unchanged get a mark.
class RecordingOutput : public OutputHandlerBase
{
public:
    void printLine(QVariant line) override { lines << line.toString(); }
    void printLinePassTime(QVariant line) override
    {
        // An invalid QVariant stands for an empty line and is recorded as the bare mark.
        lines << (line.isValid() ? "[pass] " + line.toString() : QStringLiteral("[pass]"));
    }
    // The check log is compared with this joined text, so the separator must match the one used in
    // checkFailureKeepsLog().
    QString getLogging() override { return lines.join('\n'); }
    QStringList lines;
};

// What the fake generators do and record.
namespace fakes {
// Guards the journal and the two job counters below, which are changed from the job threads.
QMutex mutex;
QStringList journal;          // one entry per job, in job order, plus its end
QSet<QString> failing;        // classes whose job reports an error
QSet<QString> notWritable;    // classes whose target is not writable
QSet<QString> refuseStart;    // classes whose start is refused
QSet<QString> hinting;        // classes whose job leaves a hint
bool virtualObjects = false;  // what VobjDictGenerator reports
QString userSection;          // what the gen_define.h generators kept
// Counts the fakes created in the whole program and is not reset by init(), so file numbers go on
// from test to test.
int serial = 0;
int activeJobs = 0;
// Raised when a job begins while another is still counted as active; cleanup() requires it to be
// 0.
int overlaps = 0;

void note(const QString &entry)
{
    QMutexLocker locker(&mutex);
    journal << entry;
}
} // namespace fakes

// Writes "fake_<n>.c" in its job, reading the project's misc setting
// "probe" from its worker thread, and journals how it was configured.
class FakeGenerator : public AbstractGenerator
{
public:
    // The number is taken at creation, not at the start of the job. A fake that is created but not
    // run leaves a gap in the file numbers.
    FakeGenerator(const QString &className, const QString &label, const GeneratorOptions &options)
        : mClass(className), mLabel(label), mOptions(options), mFile(QStringLiteral("fake_%1.c").arg(++fakes::serial))
    {
    }

    QString target() const { return outputDirectory + '/' + mFile; }
    bool checkWritability() override
    {
        // A class listed as not writable is refused outright; the others get the real test of the
        // base class on their target.
        return !fakes::notWritable.contains(mClass) && isTargetWritable(target());
    }
    quint8 startGeneration() override
    {
        // Returning Busy here starts no thread, so no job entry appears in the journal. The code
        // shows up as the 5 in the message expected by failedGenerators().
        return fakes::refuseStart.contains(mClass) ? quint8(Busy) : startJobThread(mLabel);
    }
    quint8 abortGeneration() override { return requestAbort(); }

    void doJob() override
    {
        // Declared first and so destroyed last: on each way out, the QFile below is closed before
        // the scope ends.
        JobScope scope(this);
        {
            QMutexLocker locker(&fakes::mutex);
            // The counter goes above 1 only if a second job has begun before the first one lowered
            // it again.
            if (++fakes::activeJobs > 1)
                ++fakes::overlaps;
        }
        QString entry = QStringLiteral("%1 line %2").arg(mClass).arg(activeLine);
        if (multiLine)
            entry += " ml";
        if (j1939Present)
            entry += " j1939";
        if (multiProtocol)
            entry += " mp";
        if (mOptions.compactArrayDescription)
            entry += " compact";
        if (mOptions.camMode)
            entry += " cam";
        // The define is noted even when it is empty, as define '', so that the plain EDS job can
        // be told from one for a named define.
        if (mClass == "EDSGenerator")
            entry += QStringLiteral(" define '%1'%2%3").arg(mOptions.edsDefine,
                                                         mOptions.canFd ? " fd" : "",
                                                         mOptions.classical ? " classical" : "");
        // Descriptions are the normal case, so the journal marks their absence.
        if (mClass == "ICSVGenerator" && !mOptions.includeDescription)
            entry += " nodesc";
        if (mClass == "IndicesGenerator") {
            QStringList lines;
            for (unsigned char l : mOptions.lines)
                lines << QString::number(l);
            entry += " lines " + lines.join(',');
        }
        fakes::note(entry);
        // The pause keeps the job active a little longer, so that a second job started too early
        // would be noticed.
        QThread::msleep(2);
        // Kept in the object because the handler asks for it through keptUserSection.
        mUserSection = fakes::userSection;
        // The value ends up in the written file, where projectKinds() finds it again. That proves
        // that the database can be read from the job thread.
        const QString probe = database ? database->getMiscSettingsValue("probe") : QString();
        {
            QMutexLocker locker(&fakes::mutex);
            // Lowered before the exits below, so a failing job does not make the next one look
            // like an overlap.
            --fakes::activeJobs;
        }
        if (fakes::failing.contains(mClass)) {
            // The angle brackets are there to show that the text is escaped before it goes into a
            // message; the expected line has &lt;full&gt;.
            setError("disk <full>");
            return;
        }
        QFile file(target());
        if (!file.open(QIODevice::WriteOnly)) {
            setError("cannot open " + target());
            return;
        }
        // Lines end in a plain LF, which generatedFilesReachPostGeneration() expects to be turned
        // into CR LF.
        file.write(("first\nsecond " + probe + "\n").toUtf8());
        // Registers the file with the base class, and only once it has been opened and written to.
        addGeneratedFile(target());
        if (fakes::hinting.contains(mClass))
            addHint("row <7> has a comma");
    }

    QString userSection() const { return mUserSection; }

private:
    QString mClass;
    QString mLabel;
    GeneratorOptions mOptions;
    QString mFile;
    QString mUserSection;
};

// Class names and the labels used in the messages. The labels must keep their exact spelling, as
// they are part of the expected lines. Several classes share a label, for example ObjDictGenerator
// and ObjDictGeneratorV4, so only the journal tells which of them ran.
const QList<QPair<QString, QString>> generatorClasses = {
    {"IndicesGenerator", "gen_indices.h generator"},
    {"TextDocGenerator", "textual documenation"},
    {"HTMLGenerator", "HTML documentation"},
    {"ObjDictGenerator", "gen_objdict.c"},
    {"ObjDictGeneratorV4", "gen_objdict.c"},
    {"VobjDictGenerator", "gen_vobjdict.c"},
    {"MultiProGenerator", "gen_mp.c"},
    {"MultiProGeneratorV4", "gen_mp.c"},
    {"J1939TextDocGenerator", "j1939 textual documenation"},
    {"J1939HTMLGenerator", "HTML documentation"},
    {"DBCGenerator", "DBC File"},
    {"SrdoGenerator", "gen_srdo.c"},
    {"CoDefineGenerator", "gen_define.h"},
    {"GenDefineGenerator", "gen_define.h"},
    {"PGNGenerator", "gen_pgn.c"},
    {"PGNGeneratorV4", "gen_pgn.c"},
    {"ExtDeclGenerator", "gen_extern_decl.h"},
    {"ExtDeclGeneratorV4", "gen_extern_decl.h"},
    {"SDMGenerator", "gen_sdg.c"},
    {"indicationgenerator", "gen_indication.h"},
    {"CSVGenerator", "CSV documentation"},
    {"ICSVGenerator", "ICSV documentation"},
    {"EDSGenerator", "EDS file"},
    {"XDDGenerator", "XDD file"},
};

// Puts a fake behind each class name. It runs before each test and so also brings back the entries
// that unbuiltGeneratorIsSkipped() removes.
void registerFakes()
{
    for (const auto &c : generatorClasses) {
        GeneratorEntry entry;
        const QString className = c.first;
        const QString label = c.second;
        // Name and label are captured by value because the entry is used long after this loop has
        // ended.
        entry.create = [className, label](const GeneratorOptions &options) {
            return new FakeGenerator(className, label, options);
        };
        // Only this class has a say on whether there is anything to generate; its answer comes
        // from fakes::virtualObjects.
        if (className == "VobjDictGenerator")
            entry.hasContent = [](AbstractGenerator *) { return fakes::virtualObjects; };
        // Matches both CoDefineGenerator and GenDefineGenerator. The cast below holds because the
        // create function of the same entry returns a FakeGenerator.
        if (className.endsWith("DefineGenerator"))
            entry.keptUserSection = [](AbstractGenerator *g) {
                return static_cast<FakeGenerator *>(g)->userSection();
            };
        GeneratorRegistry::add(className, entry);
    }
}

// The pair of lines for a generator that succeeds. The start line is written out by the caller
// because its wording does not follow from the label.
QStringList started(const QString &text, const QString &label)
{
    return {text, "Generation of " + label + " completed."};
}

} // namespace

class TestGeneratorMainHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void projectKinds_data();
    void projectKinds();
    void srdoOnUntypedLine();
    void coreHeaderVariants_data();
    void coreHeaderVariants();
    void checkOfEachLine();
    void checkFailureKeepsLog();
    void ignoredCheckErrors();
    void logBackupOnlyWhenFree();
    void logOnFullDisk_data();
    void logOnFullDisk();
    void folderNotWritable_data();
    void folderNotWritable();
    void failedGenerators_data();
    void failedGenerators();
    void unbuiltGeneratorIsSkipped();
    void hintsFollowTheEndLine();
    void virtualObjectsAndStaleFile();
    void j1939StaleFiles_data();
    void j1939StaleFiles();
    void addressClaimRemovedEachRun();
    void edsDefines();
    void userSection_data();
    void userSection();
    void generatedFilesReachPostGeneration();
    void runWithoutDatabase();

private:
    // A project with one line per "line=type" entry (an empty type leaves it unset).
    void makeProject(const QStringList &lines);
    // Runs the handler; returns the result and keeps the messages.
    int run(bool ignoreCheckErrors = false);
    // The messages from the end of the check to the end of the run, with the
    // output folder written as <D>.
    QStringList generationLines() const;

    // Outlives the single tests, which is why init() empties the output folder inside it.
    QTemporaryDir mTemp;
    QString mFolder;
    std::unique_ptr<ObjectDataBase> mDb;
    RecordingOutput mOut;
};

// Restores the whole starting state before each test and each data row: settings, output folder,
// registry, script variables, messages and database.
void TestGeneratorMainHandler::init()
{
    // Drops the line ending chosen by generatedFilesReachPostGeneration(), which would otherwise
    // change the files of later tests.
    QSettings().clear();
    QVERIFY(mTemp.isValid());
    // Set anew each time because folderNotWritable() points it elsewhere. The blank in the name
    // makes the tests cover paths with blanks.
    mFolder = mTemp.path() + "/out put";
    QDir(mFolder).removeRecursively();
    QVERIFY(QDir().mkpath(mFolder));
    registerFakes();
    fakes::journal.clear();
    fakes::failing.clear();
    fakes::notWritable.clear();
    fakes::refuseStart.clear();
    fakes::hinting.clear();
    fakes::virtualObjects = false;
    fakes::userSection.clear();
    fakes::overlaps = 0;
    checkscript::calls.clear();
    checkscript::globalFindings.clear();
    checkscript::globalErrors = 0;
    checkscript::lineErrors.clear();
    checkscript::correct = false;
    mOut.lines.clear();
    mDb.reset(new ObjectDataBase);
    QVERIFY(mDb->createNewDataBase());
    // The value that each fake job copies into its file.
    QVERIFY(mDb->setMiscSettingsValue("probe", "from the project"));
}

void TestGeneratorMainHandler::cleanup()
{
    // Lifts the limit even when logOnFullDisk() has stopped at a failed comparison before reaching
    // its own reset.
    AbstractGenerator::limitOutputSpace(-1);
    // Jobs never overlap, whatever the test did.
    QCOMPARE(fakes::overlaps, 0);
}

void TestGeneratorMainHandler::makeProject(const QStringList &lines)
{
    for (const QString &l : lines) {
        const int line = l.section('=', 0, 0).toInt();
        if (line != 0)
            QVERIFY(mDb->addNode(quint8(line), ObjectDataBase::NODE_DATA_T()));
        // The rest after the first "=" is the type; "0=" stores an empty one.
        QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line%1type").arg(line), l.section('=', 1)));
    }
}

// Creates a new handler for each call, so a test can run the same project twice. The check entries
// have to be in place before generateOutput(), and the spy too, since the signal has arrived by
// the time the call returns.
int TestGeneratorMainHandler::run(bool ignoreCheckErrors)
{
    GeneratorMainHandler handler(&mOut, nullptr);
    handler.setCheckEntries(checkscript::entries());
    handler.openProject(mDb.get(), mFolder, "pump");
    QSignalSpy finished(&handler, &GeneratorMainHandler::finished);
    handler.generateOutput(ignoreCheckErrors);
    // Exactly one finished signal is required; -1 stands for none or several.
    if (finished.count() != 1)
        return -1;
    return finished.at(0).at(0).toInt();
}

QStringList TestGeneratorMainHandler::generationLines() const
{
    QStringList lines;
    // Takes the first such line, so a test that runs twice must clear the messages in between.
    const int from = mOut.lines.indexOf("\nCheck of model consistency finished.\n");
    // The test for from >= 0 is needed because a missing line gives -1, and the loop would then
    // start at 0 and return the messages of the check as well. With it, the result is empty.
    for (int i = from + 1; from >= 0 && i < mOut.lines.size(); ++i)
        lines << QString(mOut.lines.at(i)).replace(mFolder, "<D>");
    return lines;
}

void TestGeneratorMainHandler::projectKinds_data()
{
    // Type 1 is CANopen, 2 is J1939, 4 is raw CAN and 5 is CANopen with J1939 on the same line; an
    // empty type is an untyped line.
    QTest::addColumn<QStringList>("lines"); // line=type
    QTest::addColumn<QStringList>("settings"); // table:item=value
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("jobs");

    const QStringList docs = started("Generation of textual object dictionary documentation in <D> started",
                                     "textual documenation")
        + started("Generation of HTML object dictionary documentation in <D> started", "HTML documentation");
    // The two blanks in "Generation of  EDS file" are intended: the name of an EDS define stands
    // between them, and here it is empty.
    const QStringList descriptions =
        started("Generation of gen_indication in <D> started", "gen_indication.h")
        + started("Generation of CSV file (deprecated) in <D> started", "CSV documentation")
        + started("Generation of ICSV file in <D> started", "ICSV documentation")
        + started("Generation of  EDS file in <D> started", "EDS file");
    const QStringList indices = started("Generation of gen_indices.h in <D> started", "gen_indices.h generator");
    const QStringList define = started("Generation of gen_define.h in <D> started", "gen_define.h");
    const QStringList multiPro = started("Generation of gen_mp.c in <D> started", "gen_mp.c");
    const QStringList extDecl = started("Generation of gen_extern_decl.h in <D> started", "gen_extern_decl.h");
    const QStringList pgnText = started("Generation of textual PGN documentation in <D> started",
                                        "j1939 textual documenation");
    const QStringList pgnHtml = started("Generation of HTML pgn documentation in <D> started", "HTML documentation");
    const QStringList dbc = started("Generation of DBC_file in <D> started", "DBC File");
    // Both closing lines are expected after successful runs of any project kind.
    const QStringList end = {"Generation finished.", "Generation completed."};

    // The basic case: gen_objdict.c is generated, and neither gen_mp.c nor gen_extern_decl.h.
    QTest::newRow("CANopen only")
        << QStringList{"0=1"} << QStringList{}
        << indices + docs + started("Generation of gen_objdict.c in <D> started", "gen_objdict.c") + define
               + descriptions + end
        << QStringList{"IndicesGenerator line 0 lines 0", "TextDocGenerator line 0", "HTMLGenerator line 0",
                       "ObjDictGenerator line 0", "CoDefineGenerator line 0", "indicationgenerator line 0",
                       "CSVGenerator line 0", "ICSVGenerator line 0", "EDSGenerator line 0 define ''"};

    // The messages equal those of the row above. The settings show only in the jobs, as "compact"
    // for the object dictionary and "nodesc" for ICSV; the documentation is still generated
    // despite disableDocu.
    QTest::newRow("CANopen only, compact arrays, no descriptions")
        << QStringList{"0=1"}
        << QStringList{"general:compact_array_description=1", "misc:disableDocu=true"}
        << indices + docs + started("Generation of gen_objdict.c in <D> started", "gen_objdict.c") + define
               + descriptions + end
        << QStringList{"IndicesGenerator line 0 lines 0", "TextDocGenerator line 0", "HTMLGenerator line 0",
                       "ObjDictGenerator line 0 compact", "CoDefineGenerator line 0", "indicationgenerator line 0",
                       "CSVGenerator line 0", "ICSVGenerator line 0 nodesc", "EDSGenerator line 0 define ''"};

    QTest::newRow("CANopen with J1939")
        << QStringList{"0=1", "1=2"} << QStringList{}
        << indices + docs + multiPro + pgnText + pgnHtml + dbc + define + extDecl + descriptions + end
        << QStringList{"IndicesGenerator line 0 ml lines 0,1", "TextDocGenerator line 0 ml",
                       "HTMLGenerator line 0 ml", "MultiProGenerator line 0",
                       "J1939TextDocGenerator line 1 ml", "J1939HTMLGenerator line 1 ml",
                       "DBCGenerator line 1 ml", "CoDefineGenerator line 0 j1939 mp",
                       "ExtDeclGenerator line 0", "indicationgenerator line 0", "CSVGenerator line 0 ml",
                       "ICSVGenerator line 0 ml", "EDSGenerator line 0 ml define ''"};

    // Raw CAN also leads to gen_mp.c, but brings no PGN documents and no j1939 mark on the define
    // job.
    QTest::newRow("CANopen with raw CAN")
        << QStringList{"0=1", "1=4"} << QStringList{}
        << indices + docs + multiPro + define + extDecl + descriptions + end
        << QStringList{"IndicesGenerator line 0 ml lines 0,1", "TextDocGenerator line 0 ml",
                       "HTMLGenerator line 0 ml", "MultiProGenerator line 0", "CoDefineGenerator line 0 mp",
                       "ExtDeclGenerator line 0", "indicationgenerator line 0", "CSVGenerator line 0 ml",
                       "ICSVGenerator line 0 ml", "EDSGenerator line 0 ml define ''"};

    QTest::newRow("CANopen and J1939 on one line")
        << QStringList{"0=5"} << QStringList{}
        << indices + docs + multiPro + pgnText + pgnHtml + dbc + define + extDecl + descriptions + end
        << QStringList{"IndicesGenerator line 0 lines 0", "TextDocGenerator line 0", "HTMLGenerator line 0",
                       "MultiProGenerator line 0", "J1939TextDocGenerator line 0",
                       "J1939HTMLGenerator line 0", "DBCGenerator line 0",
                       "CoDefineGenerator line 0 j1939 mp", "ExtDeclGenerator line 0",
                       "indicationgenerator line 0", "CSVGenerator line 0", "ICSVGenerator line 0",
                       "EDSGenerator line 0 define ''"};

    // The untyped line gets the PGN documents, but no DBC file.
    QTest::newRow("J1939 only")
        << QStringList{"0=2", "1="} << QStringList{}
        << indices + define + started("Generation of gen_pgn.c in <D> started", "gen_pgn.c") + pgnText + pgnText
               + pgnHtml + pgnHtml + dbc + extDecl + end
        << QStringList{"IndicesGenerator line 0 ml lines 0,1", "CoDefineGenerator line 0 j1939",
                       "PGNGenerator line 0", "J1939TextDocGenerator line 0 ml",
                       "J1939TextDocGenerator line 1 ml", "J1939HTMLGenerator line 0 ml",
                       "J1939HTMLGenerator line 1 ml", "DBCGenerator line 0 ml", "ExtDeclGenerator line 0"};

    // The server support is given as 0x1 and still counts as on. It adds an object dictionary in
    // CAM mode, and the safety support adds gen_sdg.c at the end, whose start line names no file.
    QTest::newRow("J1939 only, CAM server and safety")
        << QStringList{"0=2"} << QStringList{"j1939:cia510serversupport=0x1", "j1939:safetysupport=1"}
        << indices + define + started("Generation of gen_pgn.c in <D> started", "gen_pgn.c")
               + started("Generation of gen_objdict.c for CAM11/CAM21 SDO server in <D> started", "gen_objdict.c")
               + pgnText + pgnHtml + dbc + extDecl
               + started("Generation of file in <D> started", "gen_sdg.c") + end
        << QStringList{"IndicesGenerator line 0 lines 0", "CoDefineGenerator line 0 j1939",
                       "PGNGenerator line 0", "ObjDictGenerator line 0 cam", "J1939TextDocGenerator line 0",
                       "J1939HTMLGenerator line 0", "DBCGenerator line 0", "ExtDeclGenerator line 0",
                       "SDMGenerator line 0"};

    // Without a CANopen line there are no documentation, indication, CSV, ICSV or EDS jobs.
    QTest::newRow("raw CAN")
        << QStringList{"0=4"} << QStringList{}
        << indices + multiPro + define + extDecl + end
        << QStringList{"IndicesGenerator line 0 lines 0", "MultiProGenerator line 0",
                       "CoDefineGenerator line 0 mp", "ExtDeclGenerator line 0"};

    QTest::newRow("raw CAN with J1939")
        << QStringList{"0=4", "1=2"} << QStringList{"j1939:safetysupport=0"}
        << indices + multiPro + pgnText + pgnHtml + dbc + define + extDecl + end
        << QStringList{"IndicesGenerator line 0 ml lines 0,1", "MultiProGenerator line 0",
                       "J1939TextDocGenerator line 1 ml", "J1939HTMLGenerator line 1 ml",
                       "DBCGenerator line 1 ml", "CoDefineGenerator line 0 j1939 mp", "ExtDeclGenerator line 0"};

    // Only gen_define.h is left; not even gen_indices.h is generated.
    QTest::newRow("no line with a known type")
        << QStringList{"0="} << QStringList{} << define + end
        << QStringList{"CoDefineGenerator line 0"};
}

// Builds the project of the row, runs it and compares messages and jobs separately: the messages
// show what the user reads, the journal which class ran with which options.
void TestGeneratorMainHandler::projectKinds()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, settings);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, jobs);
    makeProject(lines);
    for (const QString &s : settings) {
        // An entry such as "j1939:safetysupport=1" splits into table "j1939", item "safetysupport"
        // and value "1". Any table other than j1939 and misc goes to the general settings.
        const QString table = s.section(':', 0, 0);
        const QString item = s.section(':', 1).section('=', 0, 0);
        const QString value = s.section('=', 1);
        if (table == "j1939")
            QVERIFY(mDb->setJ1939SettingsValue(item, value));
        else if (table == "misc")
            QVERIFY(mDb->setMiscSettingsValue(item, value));
        else
            QVERIFY(mDb->setGeneralSettingsValue(item, value));
    }

    QCOMPARE(run(), int(GeneratorMainHandler::Success));
    // The check opens each line with a banner when there are two or more.
    int banners = 0;
    for (const QString &l : qAsConst(mOut.lines))
        banners += l.startsWith("[pass] <strong>____") ? 1 : 0;
    QCOMPARE(banners, lines.size() >= 2 ? lines.size() : 0);
    QCOMPARE(generationLines(), messages);
    QCOMPARE(fakes::journal, jobs);
    // Every job read the project from its worker thread and wrote its file.
    for (int n = 1; n <= fakes::serial; ++n) {
        // The numbers run over the whole program, so many of these files belong to earlier rows
        // and were deleted by init(). Those that cannot be opened are passed over.
        QFile file(QStringLiteral("%1/fake_%2.c").arg(mFolder).arg(n));
        if (file.open(QIODevice::ReadOnly))
            QCOMPARE(file.readAll(), QByteArray("first\nsecond from the project\n"));
    }
    // The jobs are over, so the database must accept changes again.
    QVERIFY(!mDb->blockUpdates());
}

// An object 0x1301 is enough to get gen_srdo.c, even on a line without a type. Only the completion
// line is printed for it, no start line.
void TestGeneratorMainHandler::srdoOnUntypedLine()
{
    makeProject(QStringList{"0="});
    QVERIFY(mDb->addIndex(0, 0x1301, ObjectDataBase::INDEX_DATA_T()));
    QCOMPARE(run(), int(GeneratorMainHandler::Success));
    QCOMPARE(generationLines(),
             (QStringList{"Generation of gen_srdo.c completed.", "Generation of gen_define.h in <D> started",
                          "Generation of gen_define.h completed.", "Generation finished.",
                          "Generation completed."}));
    // This warning comes from the check, before the point where generationLines() begins, so all
    // the messages are searched.
    QVERIFY(mOut.lines.contains("Warning line type not set for line 0."));
}

// With use_core_headers set to V4, the classes ending in V4 replace their counterparts, and
// GenDefineGenerator replaces CoDefineGenerator. The remaining classes stay the same.
void TestGeneratorMainHandler::coreHeaderVariants_data()
{
    QTest::addColumn<QString>("lineType");
    QTest::addColumn<QStringList>("classes");
    QTest::newRow("CANopen") << "1"
                             << QStringList{"IndicesGenerator", "TextDocGenerator", "HTMLGenerator",
                                            "ObjDictGeneratorV4", "GenDefineGenerator", "indicationgenerator",
                                            "CSVGenerator", "ICSVGenerator", "EDSGenerator"};
    QTest::newRow("raw CAN") << "4"
                             << QStringList{"IndicesGenerator", "MultiProGeneratorV4", "GenDefineGenerator",
                                            "ExtDeclGeneratorV4"};
    // The CAM11/CAM21 object dictionary always comes from the classic class.
    QTest::newRow("J1939") << "2"
                           << QStringList{"IndicesGenerator", "GenDefineGenerator", "PGNGeneratorV4",
                                          "ObjDictGenerator", "J1939TextDocGenerator", "J1939HTMLGenerator",
                                          "DBCGenerator", "ExtDeclGeneratorV4"};
}

// Compares class names alone. They are needed here because a V4 class prints the same messages as
// its counterpart.
void TestGeneratorMainHandler::coreHeaderVariants()
{
    QFETCH(QString, lineType);
    QFETCH(QStringList, classes);
    makeProject(QStringList{"0=" + lineType});
    QVERIFY(mDb->setGeneralSettingsValue("use_core_headers", "V4"));
    QVERIFY(mDb->setGeneralSettingsValue("compact_array_description", "1"));
    // A raw CAN project without a CANopen line cannot have a CiA 510 server.
    if (lineType != "4")
        QVERIFY(mDb->setJ1939SettingsValue("cia510serversupport", "1"));
    QCOMPARE(run(), int(GeneratorMainHandler::Success));
    QStringList ran;
    for (const QString &job : qAsConst(fakes::journal))
        ran << job.section(' ', 0, 0);
    QCOMPARE(ran, classes);
    // The compact array option must reach the V4 class as well, not just the classic one.
    if (lineType == "1")
        QVERIFY(fakes::journal.contains("ObjDictGeneratorV4 line 0 compact"));
}

// Five lines cover the ways a line can be checked: type 1 by CANopen, 2 by J1939, 5 by both, 4 by
// neither, and 7 counts as not set and gives a warning. The handler is built here, not in run(),
// because the spy on doneCorrection has to be attached before the output starts.
void TestGeneratorMainHandler::checkOfEachLine()
{
    makeProject(QStringList{"0=1", "1=2", "2=5", "3=4", "4=7"});
    QVERIFY(mDb->addNode(254, ObjectDataBase::NODE_DATA_T())); // clipboard: never a line
    checkscript::correct = true;
    GeneratorMainHandler handler(&mOut, nullptr);
    handler.setCheckEntries(checkscript::entries());
    handler.openProject(mDb.get(), mFolder, "pump");
    QSignalSpy corrections(&handler, &GeneratorMainHandler::doneCorrection);
    handler.generateOutput(false);
    QCOMPARE(corrections.count(), 1);

    const QString pgns = "[ea00,ee00,ec00,eb00,e800,e00,fed8,2500]";
    QCOMPARE(checkscript::calls, (QStringList{"global", "canopen 0", "j1939 1 of 5 " + pgns, "canopen 2",
                                              "j1939 2 of 5 " + pgns}));
    auto banner = [](int line) {
        return QStringLiteral("[pass] <strong>________________________________________ Checking line %1 "
                              "________________________________________</strong>").arg(line);
    };
    const int from = mOut.lines.indexOf("\nCheck of model consistency started");
    QVERIFY(from >= 0);
    // The 17 lines are 11 from the start line through the five banners, the warning, the end line
    // of the check and the messages of the first two generators. The comparison thus also covers
    // the change from check to generation.
    QCOMPARE(mOut.lines.mid(from, 17),
             (QStringList{"\nCheck of model consistency started", "[pass]", banner(0), "[pass]", banner(1),
                          "[pass]", banner(2), "[pass]", banner(3), "[pass]", banner(4),
                          "Warning line type not set for line 4.",
                          "\nCheck of model consistency finished.\n",
                          "Generation of gen_indices.h in " + mFolder + " started",
                          "Generation of gen_indices.h generator completed.",
                          "Generation of textual object dictionary documentation in " + mFolder + " started",
                          "Generation of textual documenation completed."}));
    QVERIFY(!fakes::journal.join('\n').contains("line 254"));
}

// A failed check ends the run before any generator starts and leaves the log under its own name.
void TestGeneratorMainHandler::checkFailureKeepsLog()
{
    makeProject(QStringList{"0=1", "1=2"});
    checkscript::globalFindings = QStringList{"<strong><font color='red'>Error: </font></strong>first",
                                   "Warning: second"};
    checkscript::globalErrors = 1;
    checkscript::lineErrors[1] = 2;
    QCOMPARE(run(), int(GeneratorMainHandler::CheckFailed));
    QCOMPARE(mOut.lines.last(), QString("ABORT - Check of model consistency finished: failed (3 errors)"));
    QVERIFY(fakes::journal.isEmpty());

    QFile log(mFolder + "/__qvxerrorlog.txt");
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log holds what was printed up to the abort line, but not that line, because it is
    // written first.
    const QStringList before = mOut.lines.mid(0, mOut.lines.size() - 1);
    QCOMPARE(QString::fromUtf8(log.readAll()), before.join('\n'));
    QVERIFY(!QFile::exists(mFolder + "/__qvxerrorlog.txt.bak"));
}

// With errors ignored the run goes on, and the log is left as the .bak file instead of under its
// own name.
void TestGeneratorMainHandler::ignoredCheckErrors()
{
    makeProject(QStringList{"0=1"});
    checkscript::globalFindings = QStringList{"<strong>Error: </strong>ignored"};
    checkscript::globalErrors = 1;
    QCOMPARE(run(true), int(GeneratorMainHandler::Success));
    QVERIFY(!QFile::exists(mFolder + "/__qvxerrorlog.txt"));
    QFile bak(mFolder + "/__qvxerrorlog.txt.bak");
    QVERIFY(bak.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(bak.readAll());
    // The finding is the last text in the log, so the log was taken before the end line of the
    // check was printed.
    QVERIFY(logged.endsWith("<strong>Error: </strong>ignored"));
    QVERIFY(!logged.contains("finished"));
    QVERIFY(!fakes::journal.isEmpty());
}

// An existing .bak file is not overwritten. The log of the new run is removed all the same, so its
// text is not kept in the folder.
void TestGeneratorMainHandler::logBackupOnlyWhenFree()
{
    makeProject(QStringList{"0=1"});
    QFile old(mFolder + "/__qvxerrorlog.txt.bak");
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older copy");
    // Closed so that the text is written out before the run and the same object can be opened for
    // reading afterwards.
    old.close();
    QCOMPARE(run(), int(GeneratorMainHandler::Success));
    QVERIFY(!QFile::exists(mFolder + "/__qvxerrorlog.txt"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("older copy"));
}

// The log takes about 2,000 bytes. With 1,000 bytes the log itself does not fit; with 3,000 it
// does, but the 1,000 left over are too few for its copy.
void TestGeneratorMainHandler::logOnFullDisk_data()
{
    QTest::addColumn<quint32>("errors");
    QTest::addColumn<bool>("ignored");
    QTest::addColumn<int>("space"); // bytes the output files may take
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("logWritten");
    // The suffix in 1u matters: the type of a value in a row must match the type of its column,
    // here quint32.
    QTest::newRow("failed check, no room for the log") << 1u << false << 1000 << int(GeneratorMainHandler::CheckFailed)
                                                       << false;
    QTest::newRow("sound check, no room for the log") << 0u << false << 1000 << int(GeneratorMainHandler::Success)
                                                      << false;
    QTest::newRow("ignored errors, room for the log, not its copy") << 1u << true << 3000
                                                                    << int(GeneratorMainHandler::Success) << true;
}

// The output space ends while the check log or its copy is written: what
// could not be written whole leaves the earlier file as it was, a line says
// which file and why, and the run ends as the check decides.
void TestGeneratorMainHandler::logOnFullDisk()
{
    QFETCH(quint32, errors);
    QFETCH(bool, ignored);
    QFETCH(int, space);
    QFETCH(int, result);
    QFETCH(bool, logWritten);
    makeProject(QStringList{"0=1"});
    // A log of about 2,000 bytes.
    checkscript::globalFindings = QStringList{"Warning: " + QString(2000, 'w')};
    // The finding is a warning text in all rows; whether the check fails depends on this count and
    // on the ignored flag.
    checkscript::globalErrors = errors;
    const QString logPath = mFolder + "/__qvxerrorlog.txt";
    // Stands for a log that was there before, to show that a failed write does not cut it short or
    // empty it.
    const QByteArray earlier = "the log of an earlier run\n";
    {
        // The block closes the file before the run, so the earlier text is complete on disk.
        QFile f(logPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    // Set only now, so that the project and the earlier log are prepared without a limit.
    AbstractGenerator::limitOutputSpace(space);
    QCOMPARE(run(ignored), result);
    AbstractGenerator::limitOutputSpace(-1);

    const QString noRoom = QStringLiteral("No space left on device");
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // Holds for all rows: either there was no new log to copy, or the copy did not fit. An earlier
    // log is not copied in place of the new one.
    QVERIFY(!QFile::exists(logPath + ".bak"));
    // When only the copy fails, the log must stay, because it is then the one place that holds the
    // findings.
    if (logWritten) {
        QVERIFY(logged.endsWith(QString(2000, 'w').toUtf8()));
        QVERIFY(mOut.lines.contains(QStringLiteral("<b>ERROR - The copy %1.bak of the check log could not be "
                                                   "written: %2; the check log was kept.</b>")
                                        .arg(logPath, noRoom)));
    } else {
        QCOMPARE(logged, earlier);
        QVERIFY(mOut.lines.contains(QStringLiteral("<b>ERROR - The check log %1 could not be written: %2; an "
                                                   "earlier log of that name was left unchanged.</b>")
                                        .arg(logPath, noRoom)));
    }
    // No temporary file may be left after a failed write; hidden files are listed too, so that one
    // with a leading dot would be found.
    QCOMPARE(QDir(mFolder).entryList(QDir::Files | QDir::Hidden).filter(".tmp"), QStringList());
}

void TestGeneratorMainHandler::folderNotWritable_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("missing") << "/missing folder";
    QTest::newRow("a file") << "/plain file";
}

// The folder is tested after the check, so the check still prints its end line, but no generator
// is started.
void TestGeneratorMainHandler::folderNotWritable()
{
    QFETCH(QString, folder);
    makeProject(QStringList{"0=1"});
    // Created for both rows, though only the second uses it as its output folder.
    QFile plain(mTemp.path() + "/plain file");
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    mFolder = mTemp.path() + folder;
    QCOMPARE(run(), int(GeneratorMainHandler::OutputNotWritable));
    QCOMPARE(mOut.lines.last(), "ABORT - The output folder " + mFolder + " is not writeable.");
    QVERIFY(mOut.lines.contains("\nCheck of model consistency finished.\n"));
    QVERIFY(fakes::journal.isEmpty());
}

// The three ways to fail give different lines: a failed job names the label and its escaped error,
// a target that is not writable gives plain text, and a refused start gives a code and no label.
void TestGeneratorMainHandler::failedGenerators_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("line");
    QTest::newRow("job failed") << "fail" << "<b>ERROR - Generation of gen_objdict.c failed. disk &lt;full&gt;</b>";
    QTest::newRow("not writable") << "not writable" << "The file gen_objdict.c in <D> is not writable";
    QTest::newRow("start refused") << "refuse"
                                   << "<b>ERROR - Generation of output failed. The generator could not be started (5).</b>";
}

// The value of "how" selects the set that ObjDictGenerator is entered in. The conditional
// expression yields the set itself, not a copy, so the insertion reaches the fakes. One failing
// generator changes the result of the run, but does not stop the others.
void TestGeneratorMainHandler::failedGenerators()
{
    QFETCH(QString, how);
    QFETCH(QString, line);
    makeProject(QStringList{"0=1"});
    (how == "fail" ? fakes::failing : how == "refuse" ? fakes::refuseStart : fakes::notWritable)
        .insert("ObjDictGenerator");
    QCOMPARE(run(), int(GeneratorMainHandler::GeneratorFailed));
    const QStringList lines = generationLines();
    QVERIFY2(lines.contains(line), qPrintable(lines.join('\n')));
    // The run went on to its end, and the lock of the failed job is gone.
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"Generation finished.", "Generation completed."}));
    // The EDS job is the last one of this project, so its entry shows that the generators after
    // the failed one were still run.
    QVERIFY(fakes::journal.contains("EDSGenerator line 0 define ''"));
    QVERIFY(!mDb->blockUpdates());
    // Writes a value as well, because this is what a lock left behind would prevent.
    QVERIFY(mDb->setMiscSettingsValue("probe", "writable again"));
}

// A hint is printed straight after the completion line of a generator, with its angle brackets
// escaped and exactly once. It does not change the result of the run.
void TestGeneratorMainHandler::hintsFollowTheEndLine()
{
    makeProject(QStringList{"0=1"});
    fakes::hinting.insert("ICSVGenerator");
    QCOMPARE(run(), int(GeneratorMainHandler::Success));
    const QStringList lines = generationLines();
    const int hint = lines.indexOf("<strong>Hint: </strong>row &lt;7&gt; has a comma");
    // Above 0, not just found: the next check reads the line before it.
    QVERIFY2(hint > 0, qPrintable(lines.join('\n')));
    QVERIFY(lines.at(hint - 1).startsWith("Generation of "));
    QCOMPARE(lines.count("<strong>Hint: </strong>row &lt;7&gt; has a comma"), 1);
}

// A class that is not in the registry is left out without any message, and the run still succeeds.
void TestGeneratorMainHandler::unbuiltGeneratorIsSkipped()
{
    makeProject(QStringList{"0=1"});
    GeneratorRegistry::remove("HTMLGenerator");
    GeneratorRegistry::remove("VobjDictGenerator");
    QFile stale(mFolder + "/gen_vobjdict.c");
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    QCOMPARE(run(), int(GeneratorMainHandler::Success));
    const QString lines = generationLines().join('\n');
    QVERIFY(!lines.contains("HTML"));
    QVERIFY(!lines.contains("gen_vobjdict"));
    QVERIFY(lines.contains("Generation of CSV documentation completed."));
    QVERIFY(stale.exists()); // nobody decided that there are no virtual objects
}

// The answer of VobjDictGenerator decides. Without virtual objects, a gen_vobjdict.c from before
// is deleted and nothing is printed; with them, the file is generated right after gen_objdict.c.
void TestGeneratorMainHandler::virtualObjectsAndStaleFile()
{
    makeProject(QStringList{"0=1"});
    QFile stale(mFolder + "/gen_vobjdict.c");
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    QCOMPARE(run(), int(GeneratorMainHandler::Success));
    QVERIFY(!stale.exists());
    QVERIFY(!generationLines().join('\n').contains("gen_vobjdict"));

    fakes::virtualObjects = true;
    // Without this, generationLines() would start at the first run and find its messages again.
    mOut.lines.clear();
    QCOMPARE(run(), int(GeneratorMainHandler::Success));
    const QStringList lines = generationLines();
    const int objdict = lines.indexOf("Generation of gen_objdict.c completed.");
    QCOMPARE(lines.mid(objdict + 1, 2),
             (QStringList{"Generation of gen_vobjdict.c in <D> started", "Generation of gen_vobjdict.c completed."}));
}

// The adapter setting counts as on for "1" but not for "0x1", unlike cia510serversupport in
// projectKinds(), where 0x1 is accepted.
void TestGeneratorMainHandler::j1939StaleFiles_data()
{
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<bool>("adapterFilesKept");
    QTest::newRow("adapter off") << "0" << false;
    QTest::newRow("adapter 0x1 is not 1") << "0x1" << false;
    QTest::newRow("adapter on") << "1" << true;
}

// A J1939 project removes files that it no longer generates. The four adapter files go only when
// the adapter is off, gen_indication.h goes in all rows, and a file with another name such as
// gen_other.c is left alone.
void TestGeneratorMainHandler::j1939StaleFiles()
{
    QFETCH(QString, adapter);
    QFETCH(bool, adapterFilesKept);
    makeProject(QStringList{"0=2"});
    QVERIFY(mDb->setJ1939SettingsValue("j1939adapter", adapter));
    const QStringList adapterFiles = {"gen_j1939_adapter.c", "gen_j1939_adapter.cs", "j1939_adapter.cs",
                                      "j1939_adapter.c"};
    for (const QString &name : adapterFiles + QStringList{"gen_indication.h", "gen_other.c"}) {
        // An empty file is enough, as only its existence is tested; it is closed at the end of
        // each pass.
        QFile f(mFolder + '/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(run(), int(GeneratorMainHandler::Success));
    for (const QString &name : adapterFiles)
        QCOMPARE(QFile::exists(mFolder + '/' + name), adapterFilesKept);
    QVERIFY(!QFile::exists(mFolder + "/gen_indication.h"));
    QVERIFY(QFile::exists(mFolder + "/gen_other.c"));
}

void TestGeneratorMainHandler::addressClaimRemovedEachRun()
{
    makeProject(QStringList{"0=2", "1=1"});
    ObjectDataBase::PGN claim;
    for (quint8 direction : {0x55, 0x77}) {
        claim.direction = direction;
        QVERIFY(mDb->addPGN(0, 0xEE00, claim));
        QVERIFY(mDb->addPGN(1, 0xEE00, claim));
    }
    QCOMPARE(run(), int(GeneratorMainHandler::Success));
    ObjectDataBase::PGN read;
    // Only the transmitted group of the J1939 line goes.
    QVERIFY(!mDb->getPGNData(0, 0xEE00, 0x55, read));
    QVERIFY(mDb->getPGNData(0, 0xEE00, 0x77, read));
    QVERIFY(mDb->getPGNData(1, 0xEE00, 0x55, read));
}

// EDS files are generated once without a define and once for each different eds_define found at an
// object or a subindex.
void TestGeneratorMainHandler::edsDefines()
{
    makeProject(QStringList{"0=1"});
    QVERIFY(mDb->setGeneralSettingsValue("canfd_supported", "1"));
    ObjectDataBase::INDEX_DATA_T object;
    ObjectDataBase::SUBINDEX_DATA_T sub;
    for (quint16 index : {0x0FFF, 0x2000, 0x2001, 0x2002}) {
        QVERIFY(mDb->addIndex(0, index, object));
        QVERIFY(mDb->addSubIndex(0, index, 0, sub));
        QVERIFY(mDb->addSubIndex(0, index, 1, sub));
    }
    QVERIFY(mDb->saveIndexMetaData(0, 0x0FFF, {{"eds_define", "OUTSIDE"}})); // below 0x1000
    // Defines are kept in the order in which they are found, so B at 0x2000 comes before A at
    // 0x2001. The second B at 0x2002 adds nothing, which gives "", "B", "A".
    QVERIFY(mDb->saveSubIndexMetaData(0, 0x2000, 1, {{"eds_define", "B"}}));
    QVERIFY(mDb->saveIndexMetaData(0, 0x2001, {{"eds_define", "A"}}));
    QVERIFY(mDb->saveSubIndexMetaData(0, 0x2002, 0, {{"eds_define", "B"}}));

    // This handler is only asked for its defines; run() below creates its own for the output.
    GeneratorMainHandler handler(&mOut, nullptr);
    handler.setCheckEntries(checkscript::entries());
    handler.openProject(mDb.get(), mFolder, "pump");
    QCOMPARE(handler.getEdsDefines(0), (QList<QString>{"", "B", "A"}));

    QCOMPARE(run(), int(GeneratorMainHandler::Success));
    QStringList edsJobs;
    for (const QString &job : qAsConst(fakes::journal))
        if (job.startsWith("EDSGenerator"))
            edsJobs << job;
    // With canfd_supported set, each of the three defines gives an FD job followed by a classical
    // one, six in all.
    QCOMPARE(edsJobs, (QStringList{"EDSGenerator line 0 define '' fd", "EDSGenerator line 0 define '' classical",
                                   "EDSGenerator line 0 define 'B' fd", "EDSGenerator line 0 define 'B' classical",
                                   "EDSGenerator line 0 define 'A' fd", "EDSGenerator line 0 define 'A' classical"}));
    const QStringList lines = generationLines();
    const int first = lines.indexOf("Generation of  EDS file in <D> started");
    QVERIFY(first > 0);
    // Six jobs with two lines each, the warning about several EDS files and the two XDD lines make
    // 15.
    QCOMPARE(lines.mid(first, 15),
             (QStringList{"Generation of  EDS file in <D> started", "Generation of EDS file completed.",
                          "Generation of  classical EDS file in <D> started", "Generation of EDS file completed.",
                          "Generation of B EDS file in <D> started", "Generation of EDS file completed.",
                          "Generation of B classical EDS file in <D> started", "Generation of EDS file completed.",
                          "Generation of A EDS file in <D> started", "Generation of EDS file completed.",
                          "Generation of A classical EDS file in <D> started", "Generation of EDS file completed.",
                          "Warning: multiple different EDS files to be generated.\n",
                          "Generation of XDD file in <D> started", "Generation of XDD file completed."}));

    // Not writable: the project name names the file.
    fakes::notWritable.insert("EDSGenerator");
    fakes::notWritable.insert("XDDGenerator");
    // The search for the end of the check must find the second run, not the first.
    mOut.lines.clear();
    QCOMPARE(run(), int(GeneratorMainHandler::GeneratorFailed));
    QVERIFY(generationLines().contains("The EDS file pump.eds in <D> is not writable"));
    QVERIFY(generationLines().contains("The EDS file pump_classical.eds in <D> is not writable"));
    QVERIFY(generationLines().contains("The XDD file pump.xdd in <D> is not writable"));
}

// The printed text is trimmed at both ends. A section of nothing but blanks, tabs and line breaks
// counts as empty and is not mentioned.
void TestGeneratorMainHandler::userSection_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("printed");
    QTest::newRow("text") << "\n  #define KEEP 1\n  " << true;
    QTest::newRow("blanks only") << " \n\t " << false;
}

// An untyped line leaves the gen_define.h generator as the only job, so the number of lines can be
// foretold.
void TestGeneratorMainHandler::userSection()
{
    QFETCH(QString, section);
    QFETCH(bool, printed);
    makeProject(QStringList{"0="});
    fakes::userSection = section;
    QCOMPARE(run(), int(GeneratorMainHandler::Success));
    const QStringList lines = generationLines();
    QCOMPARE(lines.contains("gen_define.h contains user section:\n#define KEEP 1"), printed);
    // Start and completion of gen_define.h and the two closing lines make 4; the user section adds
    // the fifth.
    QCOMPARE(lines.size(), printed ? 5 : 4);
}

// A file that a generator has registered gets the chosen line ending after it was written. The
// fake writes LF, so CR LF in the file must come from the handler.
void TestGeneratorMainHandler::generatedFilesReachPostGeneration()
{
    makeProject(QStringList{"0="});
    QSettings().setValue("General/line_ending_index", 1); // CR LF
    QCOMPARE(run(), int(GeneratorMainHandler::Success));
    QCOMPARE(fakes::journal.size(), 1);
    // A pattern is used because the number in the file name depends on how many fakes earlier
    // tests created.
    const QStringList written = QDir(mFolder).entryList({"fake_*.c"});
    QCOMPARE(written.size(), 1);
    QFile file(mFolder + '/' + written.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("first\r\nsecond from the project\r\n"));
}

// A null database pointer must not leave the caller waiting: finished still comes once, with a
// result other than Success, and no job runs.
void TestGeneratorMainHandler::runWithoutDatabase()
{
    GeneratorMainHandler handler(&mOut, nullptr);
    handler.setCheckEntries(checkscript::entries());
    QPointer<ObjectDataBase> gone;
    handler.openProject(gone, mFolder, "pump");
    QSignalSpy finished(&handler, &GeneratorMainHandler::finished);
    handler.generateOutput(false);
    QCOMPARE(finished.count(), 1);
    QVERIFY(finished.at(0).at(0).toInt() != int(GeneratorMainHandler::Success));
    QVERIFY(fakes::journal.isEmpty());
}

// Written out instead of using a Qt Test macro, because the names and the meta type have to be set
// before the first test.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // These names decide which settings QSettings() opens. They must be set before init() calls
    // clear(), so that it empties the settings of this test program and no others.
    QCoreApplication::setOrganizationName("Tavrin");
    QCoreApplication::setApplicationName("zvx-test");
    // QSignalSpy stores signal arguments as QVariant and needs the type registered; run() reads
    // the result from there.
    qRegisterMetaType<GeneratorMainHandler::GeneratorResult>();
    TestGeneratorMainHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_generatormainhandler.moc"
