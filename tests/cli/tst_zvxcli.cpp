// Runs the built console program as a build script would and checks its exit
// status and standard output.

#include "filenamecodec.h"
#include "objectdatabase.h"
#include "outputfile.h"

#include <QtTest>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hostileproject.h"
#include "openwatch.h"

namespace {

QByteArray fileContent(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The bundled pump device as a project file at path.
bool pumpProjectFile(const QString &path)
{
    ObjectDataBase pump;
    return pump.openDataBase(QStringLiteral(ZVX_SOURCE_DIR "/examples/pump.qvxt"), true)
        && pump.saveDataBase(path);
}

// Runs one statement on an SQLite file: the first value of its result.
QVariant sqlOnFile(const QString &path, const QString &statement)
{
    QVariant result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "edit");
        db.setDatabaseName(path);
        QSqlQuery q(db);
        if (db.open() && q.exec(statement) && q.next())
            result = q.value(0);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("edit");
    return result;
}

// The new files of outputs in folder (see OutputFile), and files of the
// form "<name>.<6 hex digits>" that the writers of other libraries leave.
QStringList temporaries(const QString &folder)
{
    static const QRegularExpression foreign(QStringLiteral("\\.[0-9a-zA-Z]{6}$"));
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System)) {
        if (OutputFile::isTemporaryName(QFile::encodeName(name)) || foreign.match(name).hasMatch())
            found << name;
    }
    return found;
}

// The process id of a program that has ended.
qint64 endedProcess()
{
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    if (!ended.waitForStarted())
        return 0;
    const qint64 pid = ended.processId();
    return ended.waitForFinished() ? pid : 0;
}

const QString helpText = QStringLiteral(
    "J1939 Corvane 3.11.1 \n"
    "\t-dbmod\t\tApply a db modification. Only for internal use.\n"
    "\t-import\t\tSets an importfile. This argument is optional.\n"
    "\t-project\t\tSets the project file to use. This argument is mandatory.\n"
    "\t-s\t\tSaves the project file. Could be helpful in combination with import option.\n"
    "\t-save\t\tSaves the project file. Could be helpful in combination with import option.\n");

} // namespace

class TestZvxCli : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase()
    {
        delete mDir;
        mDir = nullptr;
    }
    void init();
    void exitStatus_data();
    void exitStatus();
    void goodProjectGenerates();
    void v4ProjectGenerates();
    void j1939ProjectGenerates_data();
    void j1939ProjectGenerates();
    void documentsWritten_data();
    void documentsWritten();
    void foreignTextFileIsKept_data();
    void foreignTextFileIsKept();
    void textSaveKeepsBackupAndWarns();
    void concurrentSaves_data();
    void concurrentSaves();
    void saveWhileAnotherSaveStalls_data();
    void saveWhileAnotherSaveStalls();
    void refusedProjectIsKept_data();
    void refusedProjectIsKept();
    void inputNamesThatAreNoRegularFile_data();
    void inputNamesThatAreNoRegularFile();
    void outputNamesThatAreNoRegularFile_data();
    void outputNamesThatAreNoRegularFile();
    void previousDefineFilePastItsBound();
    void outputFolderReachedThroughLink();
    void checkLogNameALink();
    void leftoversOfKilledRunsRemoved();
    void damagedIndexMendedAndNamed();
    void projectNameSwappedBeforeSave_data();
    void projectNameSwappedBeforeSave();
    void killedRunLeavesOneTemporary_data();
    void killedRunLeavesOneTemporary();
    void pathThatIsNotUtf8_data();
    void pathThatIsNotUtf8();
    void modifierFileEncodings_data();
    void modifierFileEncodings();
    void ownEdsImportedIntoEmptyProject_data();
    void ownEdsImportedIntoEmptyProject();
    void dcfImportIntoTextProject();
    void blankDescriptionBlocksThroughTextProject();

private:
    int run(const QStringList &args, QString &out, const QString &locale = QString());
    // The pump device at path (a project file, or the text form as it
    // is) and a.csv beside it, an import of object 0x2101; original gets
    // the project's bytes.
    bool pumpWithImport(const QString &path, QByteArray &original);
    QTemporaryDir *mDir = nullptr;
};

void TestZvxCli::init()
{
    delete mDir;
    mDir = new QTemporaryDir;
    QVERIFY(mDir->isValid());
    QVERIFY(QFile::copy(ZVX_SOURCE_DIR "/examples/pump.qvxt", mDir->filePath("pump.qvxt")));
}

int TestZvxCli::run(const QStringList &args, QString &out, const QString &locale)
{
    QProcess process;
    process.setWorkingDirectory(mDir->path());
    if (!locale.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), locale);
        process.setProcessEnvironment(environment);
    }
    process.start(ZVX_CLI_PATH, args);
    if (!process.waitForFinished(120000)) {
        process.kill();
        return -1;
    }
    out = QString::fromUtf8(process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

bool TestZvxCli::pumpWithImport(const QString &path, QByteArray &original)
{
    if (path.endsWith(QLatin1String("qvxp")) && !pumpProjectFile(path))
        return false;
    original = fileContent(path);
    return writeFile(mDir->filePath("a.csv"), "index,sub,datatype,edsname,value\n0x2101,0,UNSIGNED16,FromA,1\n");
}

void TestZvxCli::exitStatus_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("modifier"); // written to mod.txt when not empty
    QTest::addColumn<bool>("blockOutput");    // gen_define.h made a folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");    // whole output, or its last line with "..." first

    QTest::newRow("no arguments") << QStringList{} << QByteArray() << false << 4
                                  << helpText + "Error - Parameter error.\n";
    QTest::newRow("help") << QStringList{"-project", "-help"} << QByteArray() << false << 0 << helpText;
    QTest::newRow("project last") << QStringList{"-project"} << QByteArray() << false << 2
                                  << "Project not given.\n" + helpText + "Error - No project specified.\n";
    QTest::newRow("option in capitals") << QStringList{"-Project", "pump.qvxt"} << QByteArray() << false << 2
                                        << "Project not given.\n" + helpText + "Error - No project specified.\n";
    QTest::newRow("missing project") << QStringList{"-project", "none.qvxp"} << QByteArray() << false << 3
                                     << "The project file \"none.qvxp\" does not exist.\n"
                                        "Error - Open project failed.\n";
    QTest::newRow("import of a txt file")
        << QStringList{"-project", "pump.qvxt", "-import", "pump.qvxt.txt", "-s"} << QByteArray() << false << 5
        << "...Error - Import error.\n";
    // The console reads object lists, EDS and DCF files only; the other
    // description formats are refused before anything changes.
    for (const char *file : {"device.xdd", "profile.codb", "other.qvxp"})
        QTest::newRow(qPrintable(QStringLiteral("import of %1").arg(QLatin1String(file))))
            << QStringList{"-project", "pump.qvxt", "-import", file, "-s"} << QByteArray() << false << 5
            << "...Error - Import error.\n";
    // An object list from which no row could be taken is a failed import;
    // the reason names the row.
    QTest::newRow("import of a list without a row to take")
        << QStringList{"-project", "pump.qvxt", "-import", "rows.csv", "-s"} << QByteArray() << false << 5
        << "...Line 2: the row has 3 fields, an object row at least 5; it was not taken.\n"
           "Import failed.\nError - Import error.\n";
    QTest::newRow("modifier file too short")
        << QStringList{"-project", "pump.qvxt", "-dbmod", "mod.txt"} << QByteArray("x:y:z\n") << false << 6
        << "...Error - Apply of modifier file failed.\n";
    QTest::newRow("model error")
        << QStringList{"-project", "pump.qvxt", "-dbmod", "mod.txt"}
        << QByteArray("GeneralSettings:co_timer_interval:\n") << false << 7
        << "...Error - Check of model consistency returns error.\n";
    QTest::newRow("model error, saved")
        << QStringList{"-project", "pump.qvxt", "-dbmod", "mod.txt", "-s"}
        << QByteArray("GeneralSettings:co_timer_interval:\n") << false << 7
        << "...Error - Check of model consistency returns error.\n";
    QTest::newRow("generator cannot write")
        << QStringList{"-project", "pump.qvxt"} << QByteArray() << true << 9
        << "...Error - Generation of one or more files failed.\n";
}

void TestZvxCli::exitStatus()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, modifier);
    QFETCH(bool, blockOutput);
    QFETCH(int, status);
    QFETCH(QString, expected);

    if (!modifier.isEmpty()) {
        QFile f(mDir->filePath("mod.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(modifier);
    }
    if (args.contains("pump.qvxt.txt")) {
        QFile f(mDir->filePath("pump.qvxt.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not an object list\n");
    }
    if (args.contains("rows.csv")) {
        QFile f(mDir->filePath("rows.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("index,sub,edsname,value,datatype\n0x2000,0,A\n");
    }
    if (args.contains("device.xdd")) {
        QFile f(mDir->filePath("device.xdd"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><ISO15745ProfileContainer><CANopenFDDataObject index=\"2000\" "
                "objectType=\"7\"/></ISO15745ProfileContainer>\n");
    }
    if (args.contains("profile.codb")) {
        QFile f(mDir->filePath("profile.codb"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("2000::Value:optional::VAR::UNSIGNED8::rw:m:::::::::1::n:\n");
    }
    if (args.contains("other.qvxp"))
        QVERIFY(QFile::copy(ZVX_SOURCE_DIR "/examples/engine.qvxp", mDir->filePath("other.qvxp")));
    if (blockOutput)
        QVERIFY(QDir(mDir->path()).mkdir("gen_define.h"));

    const QByteArray before = [&] {
        QFile f(mDir->filePath("pump.qvxt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    QString out;
    QCOMPARE(run(args, out), status);
    if (expected.startsWith("...")) {
        QVERIFY2(out.endsWith(expected.mid(3)), qPrintable(out));
        QCOMPARE(out.count("Error - "), 1);
    } else {
        QCOMPARE(out, expected);
    }

    // Nothing is saved after a failed import or modifier file.
    if (status == 5 || status == 6) {
        QFile f(mDir->filePath("pump.qvxt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
}

void TestZvxCli::goodProjectGenerates()
{
    QString out;
    QCOMPARE(run({"-project", "pump.qvxt", "-s"}, out), 0);
    QVERIFY2(!out.contains("Error - "), qPrintable(out));
    QVERIFY2(out.contains("Generation of gen_define.h completed.\n"), qPrintable(out));
    QVERIFY(out.endsWith("Generation completed.\n"));
    QVERIFY(QFileInfo(mDir->filePath("gen_define.h")).isFile());
    // Every file that a generator reported as completed exists.
    const QRegularExpression done("^Generation of (\\S+) completed\\.$", QRegularExpression::MultilineOption);
    for (auto it = done.globalMatch(out); it.hasNext();) {
        const QString file = it.next().captured(1);
        QVERIFY2(QFileInfo::exists(mDir->filePath(file)) || !file.contains('.'), qPrintable(file));
    }
}

// The same device for the V4 stack: the project setting selects the V4
// object dictionary writer.
void TestZvxCli::v4ProjectGenerates()
{
    QFile project(mDir->filePath("pump.qvxt"));
    QVERIFY(project.open(QIODevice::ReadOnly));
    QByteArray text = project.readAll();
    project.close();
    text.replace("[GeneralSettings]\n", "[GeneralSettings]\nuse_core_headers=V4\n");
    QVERIFY(project.open(QIODevice::WriteOnly | QIODevice::Truncate));
    project.write(text);
    project.close();

    QString out;
    QCOMPARE(run({"-project", "pump.qvxt"}, out), 0);
    QVERIFY2(out.contains("Generation of gen_objdict.c completed.\n"), qPrintable(out));
    QFile source(mDir->filePath("gen_objdict.c"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray c = source.readAll();
    QVERIFY(c.split('\n').value(1).endsWith(" (V4)"));
    QVERIFY(c.contains("coreStackInit"));
}

void TestZvxCli::j1939ProjectGenerates_data()
{
    QTest::addColumn<bool>("blockOutput"); // gen_pgn.c made a folder
    QTest::addColumn<int>("status");
    QTest::newRow("written") << false << 0;
    QTest::newRow("cannot be written") << true << 9;
}

// The bundled J1939 device passes the model check and gets its J1939 stack
// source; a gen_pgn.c that cannot be written fails the run.
void TestZvxCli::j1939ProjectGenerates()
{
    QFETCH(bool, blockOutput);
    QFETCH(int, status);
    QVERIFY(QFile::copy(ZVX_SOURCE_DIR "/examples/engine.qvxp", mDir->filePath("engine.qvxp")));
    if (blockOutput)
        QVERIFY(QDir(mDir->path()).mkdir("gen_pgn.c"));
    QString out;
    QCOMPARE(run({"-project", "engine.qvxp"}, out), status);
    if (blockOutput) {
        QVERIFY2(out.contains("ERROR - Generation of gen_pgn.c failed."), qPrintable(out));
        QVERIFY(out.endsWith("Error - Generation of one or more files failed.\n"));
        return;
    }
    QVERIFY2(out.contains("Generation of gen_pgn.c completed.\n"), qPrintable(out));
    QVERIFY2(!out.contains("rror"), qPrintable(out));
    QFile source(mDir->filePath("gen_pgn.c"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray c = source.readAll();
    QVERIFY(c.contains("J1939_CONFIG_T  j1939Config = {"));
    QVERIFY(c.contains("RET_T j1939StackInit("));
}

void TestZvxCli::documentsWritten_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("starts");
    QTest::newRow("object dictionary") << "pump.qvxt" << QStringList{"pump_doc.txt", "pump.html"}
                                       << QStringList{"CANopen Object Dictionary Documenation for pump\n\n",
                                                      "<!-- HTML file for pump - generated by "};
    QTest::newRow("j1939") << "engine.qvxp" << QStringList{"engine_doc.txt", "engine.html", "engine.dbc"}
                           << QStringList{"PGN/SPN Documenation for engine - generated by ",
                                          "<!-- HTML file for engine - generated by ", "VERSION \"\"\n"};
}

// The documentation of both examples and the DBC file of the J1939 one.
void TestZvxCli::documentsWritten()
{
    QFETCH(QString, project);
    QFETCH(QStringList, files);
    QFETCH(QStringList, starts);
    if (project != QLatin1String("pump.qvxt"))
        QVERIFY(QFile::copy(ZVX_SOURCE_DIR "/examples/" + project, mDir->filePath(project)));
    QString out;
    QCOMPARE(run({"-project", project}, out), 0);
    QVERIFY2(!out.contains("rror"), qPrintable(out));
    for (int i = 0; i < files.size(); ++i) {
        QFile file(mDir->filePath(files.at(i)));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(files.at(i)));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.startsWith(starts.at(i)), qPrintable(text.left(200)));
    }
    if (project == QLatin1String("engine.qvxp")) {
        QFile dbc(mDir->filePath("engine.dbc"));
        QVERIFY(dbc.open(QIODevice::ReadOnly));
        const QByteArray text = dbc.readAll();
        QVERIFY(text.contains("BO_ 2364540032 Electronic_Engine_Controller_1: 8 Vector__XXX\n"));
        QVERIFY(text.contains("BA_ \"SPN\" SG_ 2364540032 Engine_Speed 190;\n"));
    }
}

void TestZvxCli::foreignTextFileIsKept_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    QByteArray utf16("\xff\xfe", 2);
    for (const char c : QByteArray("[GeneralSettings]\nco_node_id=5\n"))
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    // A renamed project file: an SQLite database with a Nodes table.
    QByteArray sqlite;
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("project.qvxp");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "renamed");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE Nodes (nodeId INTEGER PRIMARY KEY, name TEXT)"));
            QVERIFY(q.exec("INSERT INTO Nodes (nodeId, name) VALUES (0, 'Pump')"));
            db.close();
        }
        QSqlDatabase::removeDatabase("renamed");
        QFile project(path);
        QVERIFY(project.open(QIODevice::ReadOnly));
        sqlite = project.readAll();
    }

    QTest::newRow("UTF-16") << utf16 << "UTF-16";
    QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0[Nodes]", 17) << "not a text file";
    QTest::newRow("empty") << QByteArray() << "empty";
    QTest::newRow("renamed SQLite project") << sqlite << "SQLite";
}

// A file that does not read as a project text form fails the open and is
// never written over, not even with -s.
void TestZvxCli::foreignTextFileIsKept()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    {
        QFile f(mDir->filePath("x.qvxt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString out;
    QCOMPARE(run({"-project", "x.qvxt", "-s"}, out), 3);
    QVERIFY2(out.contains("x.qvxt") && out.contains(reason), qPrintable(out));
    QVERIFY2(out.endsWith("Error - Open project failed.\n"), qPrintable(out));
    QFile f(mDir->filePath("x.qvxt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
    QVERIFY(!QFile::exists(mDir->filePath("x.qvxt.bak")));
    QVERIFY(!QFile::exists(mDir->filePath("gen_define.h")));
}

// A text save keeps the previous file as its backup; saving data that the
// text form does not carry names that data.
void TestZvxCli::textSaveKeepsBackupAndWarns()
{
    QFile project(mDir->filePath("pump.qvxt"));
    QVERIFY(project.open(QIODevice::ReadOnly));
    const QByteArray before = project.readAll();
    project.close();

    QString out;
    QCOMPARE(run({"-project", "pump.qvxt", "-s"}, out), 0);
    QVERIFY2(!out.contains("The text form does not keep"), qPrintable(out));
    QFile backup(mDir->filePath("pump.qvxt.bak"));
    QVERIFY(backup.open(QIODevice::ReadOnly));
    QCOMPARE(backup.readAll(), before);

    QFile modifier(mDir->filePath("mod.txt"));
    QVERIFY(modifier.open(QIODevice::WriteOnly));
    modifier.write("J1939Settings:j1939adapter:1\n");
    modifier.close();
    QCOMPARE(run({"-project", "pump.qvxt", "-dbmod", "mod.txt", "-s"}, out), 0);
    QVERIFY2(out.contains("The text form does not keep: J1939 settings.\n"), qPrintable(out));
}

void TestZvxCli::concurrentSaves_data()
{
    QTest::addColumn<QString>("project");
    QTest::newRow("project file") << "pump.qvxp";
    QTest::newRow("text form") << "pump.qvxt";
}

// Two build scripts import into one project and save it at the same time:
// the file then holds both imports, or one run was refused, says so and
// fails; no run's import is lost without a word.
void TestZvxCli::concurrentSaves()
{
    QFETCH(QString, project);
    const QString path = mDir->filePath(project);
    QByteArray original;
    QVERIFY(pumpWithImport(path, original));
    QVERIFY(writeFile(mDir->filePath("b.csv"), "index,sub,datatype,edsname,value\n0x2102,0,UNSIGNED16,FromB,2\n"));
    // The reason, as the desktop program gives it, and the way on.
    const QString refusal =
        QStringLiteral("The project file %1 was changed by another program since it was opened; it was not saved. "
                       "Run the command again to make its changes to the file as it is now.")
            .arg(QFileInfo(path).absoluteFilePath());

    int refused = 0;
    for (int trial = 0; trial < 20; ++trial) {
        QVERIFY(writeFile(path, original));
        QProcess runs[2];
        const char *imports[2] = {"a.csv", "b.csv"};
        for (int i = 0; i < 2; ++i) {
            runs[i].setWorkingDirectory(mDir->path());
            runs[i].start(ZVX_CLI_PATH, {"-project", project, "-import", imports[i], "-s"});
        }
        int status[2];
        QString out[2];
        for (int i = 0; i < 2; ++i) {
            QVERIFY(runs[i].waitForFinished(120000));
            QCOMPARE(runs[i].exitStatus(), QProcess::NormalExit);
            status[i] = runs[i].exitCode();
            out[i] = QString::fromUtf8(runs[i].readAllStandardOutput());
        }

        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(path, true));
        const bool imported[2] = {saved.existIndex(0, 0x2101), saved.existIndex(0, 0x2102)};
        const QString what = QStringLiteral("trial %1: status %2 and %3\n%4\n%5")
                                 .arg(trial).arg(status[0]).arg(status[1]).arg(out[0], out[1]);
        if (status[0] == 0 && status[1] == 0) {
            QVERIFY2(imported[0] && imported[1], qPrintable(what));
            continue;
        }
        ++refused;
        const int loser = status[0] != 0 ? 0 : 1;
        QVERIFY2(status[1 - loser] == 0 && status[loser] == 1, qPrintable(what));
        QVERIFY2(out[loser].contains(refusal) && out[loser].endsWith("Error - Save of project failed.\n"),
                 qPrintable(what));
        QVERIFY2(imported[1 - loser], qPrintable(what));
    }
    qDebug() << refused << "of 20 trials had a refused save";
}

void TestZvxCli::saveWhileAnotherSaveStalls_data()
{
    concurrentSaves_data();
}

// Another save holds the project file's lock far longer than a save waits
// (a slow disk, a stopped program): the run is refused, says why and fails,
// and leaves the file to that save.
void TestZvxCli::saveWhileAnotherSaveStalls()
{
    QFETCH(QString, project);
    const QString path = mDir->filePath(project);
    QByteArray original;
    QVERIFY(pumpWithImport(path, original));

    const int held = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);
    QString out;
    const int status = run({"-project", project, "-import", "a.csv", "-s"}, out);
    ::close(held);
    QCOMPARE(status, 1);
    QVERIFY2(out.contains(QStringLiteral("The project file %1 is being saved by another program; it was not saved. "
                                         "Run the command again to make its changes to the file as it is now.")
                              .arg(QFileInfo(path).absoluteFilePath())),
             qPrintable(out));
    QVERIFY2(out.endsWith("Error - Save of project failed.\n"), qPrintable(out));
    QCOMPARE(fileContent(path), original);
    QCOMPARE(temporaries(mDir->path()), QStringList());

    // Once the lock is free the same run saves.
    QCOMPARE(run({"-project", project, "-import", "a.csv", "-s"}, out), 0);
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(path, true));
    QVERIFY(saved.existIndex(0, 0x2101));
}

void TestZvxCli::refusedProjectIsKept_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("zeroed page") << "pump.qvxp" << "zero" << "Page ";
    QTest::newRow("truncated by one byte") << "pump.qvxp" << "truncate" << " bytes long, but its ";
    QTest::newRow("newer version") << "pump.qvxp" << "105" << "was written by a newer version (105) of the program.";
    QTest::newRow("newer version, text form")
        << "pump.qvxt" << "105" << "was written by a newer version (105) of the program.";
    // Files that never end: a recursive view in place of the object table,
    // a FIFO and a link to an endless device.
    QTest::newRow("object table a recursive view") << "pump.qvxp" << "view" << "Objects0 is a view, not a table.";
    QTest::newRow("FIFO") << "pipe.qvxp" << "fifo" << "is a FIFO, not a regular file.";
    QTest::newRow("link to /dev/zero") << "zero.qvxp" << "link" << "is a device, not a regular file.";
    QTest::newRow("text form larger than 1 GiB") << "pump.qvxt" << "large" << "is too large";
    // The last sub-index of 0x1018 changed in its row while the index keeps
    // the old entry: building the index from the rows would take it in.
    QTest::newRow("row changed behind its index entry")
        << "pump.qvxp" << "row" << " missing from index sqlite_autoindex_SubObjects0_1";
}

// A damaged project file, or one of a newer program, fails the open and is
// never written over, not even with -s.
void TestZvxCli::refusedProjectIsKept()
{
    QFETCH(QString, project);
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    const QString path = mDir->filePath(project);
    if (project.endsWith(QLatin1String("qvxp")) && damage != QLatin1String("fifo") && damage != QLatin1String("link"))
        QVERIFY(pumpProjectFile(path));
    if (damage == QLatin1String("105") && project.endsWith(QLatin1String("qvxp")))
        sqlOnFile(path, "UPDATE MiscSettings SET value = '105' WHERE item = 'DatabaseVersion'");
    if (damage == QLatin1String("view")) {
        sqlOnFile(path, "DROP TABLE Objects0");
        sqlOnFile(path, "CREATE VIEW Objects0 AS WITH RECURSIVE n(objectindex) AS "
                        "(SELECT 1 UNION ALL SELECT objectindex + 1 FROM n) SELECT objectindex FROM n");
    } else if (damage == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (damage == QLatin1String("link")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (damage == QLatin1String("large")) {
        // Sparse: nothing of it is on the disk.
        QVERIFY(QFile(path).resize((qint64(3) << 30) / 2));
    }
    if (damage == QLatin1String("fifo") || damage == QLatin1String("link") || damage == QLatin1String("large")) {
        QString out;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run({"-project", project, "-s"}, out), 3);
        qInfo("refused in %lld ms", clock.elapsed());
        QVERIFY2(out.contains(reason), qPrintable(out));
        QVERIFY2(out.endsWith("Error - Open project failed.\n"), qPrintable(out));
        QVERIFY(!QFile::exists(path + ".bak"));
        return;
    }
    if (damage == QLatin1String("row")) {
        QVERIFY(HostileProject::exec(
            path, HostileProject::damagedIndex(
                      "SubObjects0", "sqlite_autoindex_SubObjects0_1", "objectindex, subindex", QString(),
                      "UPDATE SubObjects0 SET subindex = subindex + 100 WHERE objectindex = 4120 AND "
                      "subindex = (SELECT max(subindex) FROM SubObjects0 WHERE objectindex = 4120)")));
    }
    QByteArray bytes = fileContent(path);
    if (damage == QLatin1String("zero")) {
        const int page = sqlOnFile(path, "SELECT rootpage FROM sqlite_master WHERE name = 'SubObjects0'").toInt();
        QVERIFY(page > 1);
        bytes.replace((page - 1) * 4096, 4096, QByteArray(4096, '\0'));
    } else if (damage == QLatin1String("truncate")) {
        bytes.chop(1);
    } else if (damage == QLatin1String("105") && project.endsWith(QLatin1String("qvxt"))) {
        QVERIFY(bytes.contains("DatabaseVersion=104\n"));
        bytes.replace("DatabaseVersion=104\n", "DatabaseVersion=105\n");
    }
    QVERIFY(writeFile(path, bytes));

    QString out;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(run({"-project", project, "-s"}, out), 3);
    qInfo("refused in %lld ms", clock.elapsed());
    QVERIFY2(out.contains(reason), qPrintable(out));
    QVERIFY2(out.endsWith("Error - Open project failed.\n"), qPrintable(out));
    QCOMPARE(fileContent(path), bytes);
    QVERIFY(!QFile::exists(path + ".bak"));
    QVERIFY(!QFile::exists(mDir->filePath("gen_define.h")));
}

// A project whose only damage is rows missing from an index is mended by
// the open, which says so; the saved file is sound.
void TestZvxCli::damagedIndexMendedAndNamed()
{
    const QString path = mDir->filePath("pump.qvxp");
    QVERIFY(pumpProjectFile(path));
    QVERIFY(HostileProject::exec(path, HostileProject::damagedIndex("SubObjects0", "sqlite_autoindex_SubObjects0_1",
                                                                    "objectindex, subindex", "objectindex = 4120",
                                                                    QString())));
    QVERIFY(sqlOnFile(path, "PRAGMA integrity_check").toString().contains("missing from index"));

    QString out;
    QCOMPARE(run({"-project", "pump.qvxp", "-s"}, out), 0);
    QVERIFY2(out.contains("The indexes of " + path) && out.contains("missing from index sqlite_autoindex_SubObjects0_1")
                 && out.contains("they were built again from its tables."),
             qPrintable(out));
    QCOMPARE(sqlOnFile(path, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    QCOMPARE(sqlOnFile(path, "SELECT count(*) FROM SubObjects0 WHERE objectindex = 4120").toInt(),
             sqlOnFile(path + ".bak", "SELECT count(*) FROM SubObjects0 NOT INDEXED WHERE objectindex = 4120").toInt());
}

void TestZvxCli::inputNamesThatAreNoRegularFile_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    for (const char *kind : {"fifo", "linkfifo", "folder"}) {
        QTest::addRow("-import objects.csv, %s", kind) << "-import" << "objects.csv" << kind << 5;
        QTest::addRow("-import objects.eds, %s", kind) << "-import" << "objects.eds" << kind << 5;
        QTest::addRow("-dbmod mod.txt, %s", kind) << "-dbmod" << "mod.txt" << kind << 6;
    }
}

// An import or modifier file that is a FIFO, a link to one or a folder is
// refused at once with its name; nothing is generated or saved.
void TestZvxCli::inputNamesThatAreNoRegularFile()
{
    QFETCH(QString, option);
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(int, status);

    QTemporaryDir outside;
    const QString path = mDir->filePath(file);
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("linkfifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(outside.filePath("fifo")).constData(), 0600), 0);
        QVERIFY(QFile::link(outside.filePath("fifo"), path));
    } else {
        QVERIFY(QDir(mDir->path()).mkdir(file));
    }
    const QByteArray before = fileContent(mDir->filePath("pump.qvxt"));

    QString out;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(run({"-project", "pump.qvxt", option, file, "-s"}, out), status);
    qInfo("refused in %lld ms", clock.elapsed());
    QVERIFY2(out.contains(file), qPrintable(out));
    QCOMPARE(out.count("Error - "), 1);
    QCOMPARE(fileContent(mDir->filePath("pump.qvxt")), before);
    QVERIFY(!QFile::exists(mDir->filePath("gen_define.h")));
}

void TestZvxCli::outputNamesThatAreNoRegularFile_data()
{
    QTest::addColumn<QString>("name");   // the output name in the project folder
    QTest::addColumn<QString>("kind");   // what stands there
    QTest::addColumn<QString>("label");  // the generator's label in the run's output
    QTest::addColumn<QString>("reason");

    QTest::newRow("gen_define.h a link to a file outside")
        << "gen_define.h" << "link" << "gen_define.h" << "it is a symbolic link";
    QTest::newRow("gen_define.h a link to nothing")
        << "gen_define.h" << "dangling" << "gen_define.h" << "it is a symbolic link";
    QTest::newRow("gen_objdict.c a link to a FIFO outside")
        << "gen_objdict.c" << "linkfifo" << "gen_objdict.c" << "it is a symbolic link";
    QTest::newRow("EDS file a FIFO") << "pump.eds" << "fifo" << "EDS file" << "it is a FIFO";
    QTest::newRow("HTML page a folder") << "pump.html" << "folder" << "HTML documentation" << "it is a folder";
    QTest::newRow("gen_define.h a folder") << "gen_define.h" << "folder" << "gen_define.h" << "it is a folder";
    // gen_define.h keeps the user's section of its previous file: a FIFO
    // behind a link would block that read, a device never end it.
    QTest::newRow("gen_define.h a link to a FIFO outside")
        << "gen_define.h" << "linkfifo" << "gen_define.h" << "it is a symbolic link";
    QTest::newRow("gen_define.h a link to /dev/zero")
        << "gen_define.h" << "zero" << "gen_define.h" << "it is a symbolic link";
}

// An output name that is no regular file fails its generator with a message
// that names it; the run fails (exit 9), the other files are generated, and
// nothing behind the name is touched.
void TestZvxCli::outputNamesThatAreNoRegularFile()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, label);
    QFETCH(QString, reason);

    QTemporaryDir outside;
    const QString path = mDir->filePath(name);
    const QString target = outside.filePath("target");
    if (kind == "link") {
        QVERIFY(writeFile(target, "not generated\n"));
        QVERIFY(QFile::link(target, path));
    } else if (kind == "dangling") {
        QVERIFY(QFile::link(target, path));
    } else if (kind == "linkfifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        QVERIFY(QFile::link(target, path));
    } else if (kind == "zero") {
        QVERIFY(QFile::link("/dev/zero", path));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QVERIFY(QDir(mDir->path()).mkdir(name));
    }

    QString out;
    QCOMPARE(run({"-project", "pump.qvxt"}, out), 9);
    const QString failed = QStringLiteral("ERROR - Generation of %1 failed. The file %2 could not be opened for "
                                          "writing: %3")
                               .arg(label, path, reason);
    QVERIFY2(out.contains(failed), qPrintable(out));
    QCOMPARE(out.count("ERROR - Generation of "), 1);
    QVERIFY2(out.endsWith("Error - Generation of one or more files failed.\n"), qPrintable(out));

    struct stat st;
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
    if (kind == "link" || kind == "dangling" || kind == "linkfifo") {
        QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
    }
    if (kind == "zero")
        QCOMPARE(QFileInfo(path).symLinkTarget(), QStringLiteral("/dev/zero"));
    if (kind == "link")
        QCOMPARE(fileContent(target), QByteArray("not generated\n"));
    if (kind == "dangling")
        QVERIFY(!QFileInfo::exists(target));
    if (kind == "linkfifo") {
        QCOMPARE(::lstat(QFile::encodeName(target).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }
    if (kind == "fifo")
        QVERIFY(S_ISFIFO(st.st_mode));
    if (kind == "folder")
        QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             kind == "link" || kind == "linkfifo" ? QStringList{"target"} : QStringList());
    // The other generators wrote their files, and left no temporary file.
    for (const char *other : {"gen_define.h", "gen_objdict.c", "pump.eds"}) {
        if (name != QLatin1String(other))
            QVERIFY2(QFileInfo(mDir->filePath(other)).isFile(), other);
    }
    QCOMPARE(temporaries(mDir->path()), QStringList());
}

// A previous gen_define.h far larger than a user section can make it (3 GiB,
// sparse) is read only up to its bound: it is named and left as it is, its
// generator fails (exit 9), and the other files are generated.
void TestZvxCli::previousDefineFilePastItsBound()
{
    const QString path = mDir->filePath("gen_define.h");
    const qint64 size = qint64(3) << 30;
    QVERIFY(writeFile(path, "/* previous */\n"));
    QVERIFY(QFile(path).resize(size));
    QString out;
    QCOMPARE(run({"-project", "pump.qvxt"}, out), 9);
    const QString failed = QStringLiteral("ERROR - Generation of gen_define.h failed. The file %1 could not be read; "
                                          "it was left unchanged (it has more than 8388608 bytes).")
                               .arg(path);
    QVERIFY2(out.contains(failed), qPrintable(out));
    QVERIFY2(out.endsWith("Error - Generation of one or more files failed.\n"), qPrintable(out));
    QCOMPARE(QFileInfo(path).size(), size);
    QFile previous(path);
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.read(15), QByteArray("/* previous */\n"));
    for (const char *other : {"gen_objdict.c", "pump.eds"})
        QVERIFY2(QFileInfo(mDir->filePath(other)).isFile(), other);
    QCOMPARE(temporaries(mDir->path()), QStringList());
}

// A link in the path of the output folder is no output name: the project is
// reached through it and generated into the folder it leads to.
void TestZvxCli::outputFolderReachedThroughLink()
{
    QVERIFY(QDir(mDir->path()).mkdir("real"));
    QVERIFY(QFile::rename(mDir->filePath("pump.qvxt"), mDir->filePath("real/pump.qvxt")));
    QVERIFY(QFile::link(mDir->filePath("real"), mDir->filePath("linked")));
    QString out;
    QCOMPARE(run({"-project", "linked/pump.qvxt", "-s"}, out), 0);
    QVERIFY2(!out.contains("ERROR"), qPrintable(out));
    struct stat st;
    QCOMPARE(::lstat(QFile::encodeName(mDir->filePath("real/gen_define.h")).constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    QVERIFY(QFileInfo(mDir->filePath("real/pump.qvxt.bak")).isFile());
    QVERIFY(QFileInfo(mDir->filePath("linked")).isSymLink());
}

// The check log is written like the generated files: through a link of its
// name nothing is written, and the run goes on.
void TestZvxCli::checkLogNameALink()
{
    QTemporaryDir outside;
    const QString target = outside.filePath("target");
    QVERIFY(writeFile(target, "not a log\n"));
    const QString log = mDir->filePath("__qvxerrorlog.txt");
    QVERIFY(QFile::link(target, log));
    QString out;
    QCOMPARE(run({"-project", "pump.qvxt"}, out), 0);
    QCOMPARE(fileContent(target), QByteArray("not a log\n"));
    QCOMPARE(QFileInfo(log).symLinkTarget(), target);
    QVERIFY(!QFileInfo::exists(log + ".bak"));
}

// New files that killed runs left beside the outputs and the project are
// removed by the next run; those of a program that still runs, names of
// other programs and what a link of that kind of name points to stay.
void TestZvxCli::leftoversOfKilledRunsRemoved()
{
    const qint64 ended = endedProcess();
    QVERIFY(ended > 0);
    QTemporaryDir outside;
    const QString target = outside.filePath("target");
    QVERIFY(writeFile(target, "outside\n"));
    auto own = [](const char *base, qint64 pid) {
        return QStringLiteral(".%1.zvx%2-89abcdef.tmp").arg(QLatin1String(base)).arg(pid);
    };
    const QStringList killed{own("gen_define.h", ended), own("pump.qvxt", ended), own("old.eds", ended)};
    const QStringList kept{own("gen_objdict.c", ::getpid()), "gen_define.h.1a2b3c", ".gen_define.h.zvx1-89ABCDEF.tmp"};
    for (const QString &name : killed + kept)
        QVERIFY(writeFile(mDir->filePath(name), "left\n"));
    const QString link = own("pump.eds", ended);
    QVERIFY(QFile::link(target, mDir->filePath(link)));

    const OpenWatch watch(outside.path());
    QVERIFY(watch.isValid());
    QString out;
    QCOMPARE(run({"-project", "pump.qvxt", "-s"}, out), 0);
    QVERIFY(!watch.seen());
    QCOMPARE(fileContent(target), QByteArray("outside\n"));
    for (const QString &name : killed)
        QVERIFY2(!QFileInfo::exists(mDir->filePath(name)), qPrintable(name));
    for (const QString &name : kept)
        QCOMPARE(fileContent(mDir->filePath(name)), QByteArray("left\n"));
    QVERIFY(QFileInfo(mDir->filePath(link)).isSymLink());
}

void TestZvxCli::projectNameSwappedBeforeSave_data()
{
    QTest::addColumn<QString>("swap"); // what the project's post-generation command does
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "mkfifo pump.qvxp" << "it is a FIFO";
    QTest::newRow("link to a FIFO outside") << "ln -s \"$1/fifo\" pump.qvxp" << "it is a symbolic link";
    QTest::newRow("link to a file outside") << "ln -s \"$1/copy.qvxp\" pump.qvxp" << "it is a symbolic link";
}

// The project's name is replaced after the program opened it, while it
// generates (here by the project's own post-generation command): the save
// is refused with its reason, at once, and nothing behind the name is read.
void TestZvxCli::projectNameSwappedBeforeSave()
{
    QFETCH(QString, swap);
    QFETCH(QString, reason);

    QTemporaryDir outside;
    QVERIFY(pumpProjectFile(outside.filePath("copy.qvxp")));
    QCOMPARE(::mkfifo(QFile::encodeName(outside.filePath("fifo")).constData(), 0600), 0);
    QVERIFY(writeFile(mDir->filePath("swap.sh"), ("rm -f pump.qvxp && " + swap + "\n").toUtf8()));
    {
        ObjectDataBase pump;
        QVERIFY(pump.openDataBase(QStringLiteral(ZVX_SOURCE_DIR "/examples/pump.qvxt"), true));
        QVERIFY(pump.setMiscSettingsValue("postGenEnabled", "true"));
        QVERIFY(pump.setMiscSettingsValue("postGenWait", "true"));
        QVERIFY(pump.setMiscSettingsValue("postgencmd", "/bin/sh"));
        QVERIFY(pump.setMiscSettingsValue("postgencmdargs", "swap.sh " + outside.path()));
        QVERIFY(pump.saveDataBase(mDir->filePath("pump.qvxp")));
    }

    const OpenWatch watch(outside.path());
    QVERIFY(watch.isValid());
    QString out;
    QCOMPARE(run({"-project", "pump.qvxp", "-s"}, out), 1);
    QVERIFY2(out.contains(QStringLiteral("Running the post generation command of the project")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("The project could not be saved to %1: %2; only a regular file is replaced")
                              .arg(QDir::cleanPath(mDir->filePath("pump.qvxp")), reason)),
             qPrintable(out));
    QVERIFY(!watch.seen());
    QCOMPARE(temporaries(mDir->path()), QStringList());
}

void TestZvxCli::killedRunLeavesOneTemporary_data()
{
    QTest::addColumn<QString>("name"); // the file whose rename kills the run
    for (const char *name : {"__qvxerrorlog.txt", "gen_indices.h", "gen_objdict.c", "gen_define.h", "pump.eds",
                             "pump.qvxp"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A run killed as it puts one of its files in place (strace kills it at
// that rename) leaves that file's new file and no other; the next run
// removes it.
void TestZvxCli::killedRunLeavesOneTemporary()
{
    QFETCH(QString, name);
    QProcess probe;
    probe.start(QStringLiteral("strace"), {"-o", "/dev/null", "true"});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        QSKIP("strace is not installed or may not trace here");

    QVERIFY(pumpProjectFile(mDir->filePath("pump.qvxp")));
    QString out;
    QCOMPARE(run({"-project", "pump.qvxp", "-s"}, out), 0);

    // strace matches the name as the program passes it to renameat: relative
    // to the folder that the program opened.
    QProcess killed;
    killed.setWorkingDirectory(mDir->path());
    killed.start(QStringLiteral("strace"), {"-f", "-o", "/dev/null", "-P", name, "-e", "trace=renameat", "-e",
                                            "inject=renameat:signal=SIGKILL:when=1", ZVX_CLI_PATH, "-project",
                                            "pump.qvxp", "-s"});
    QVERIFY(killed.waitForFinished(120000));
    QVERIFY2(killed.exitStatus() == QProcess::CrashExit || killed.exitCode() != 0,
             killed.readAllStandardOutput().constData());
    const QStringList left = temporaries(mDir->path());
    QCOMPARE(left.size(), 1);
    QVERIFY2(left.first().startsWith(QLatin1Char('.') + name + QStringLiteral(".zvx")), qPrintable(left.first()));

    QCOMPARE(run({"-project", "pump.qvxp", "-s"}, out), 0);
    QCOMPARE(temporaries(mDir->path()), QStringList());
}

void TestZvxCli::pathThatIsNotUtf8_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("project");

    for (const char *locale : {"C", "C.UTF-8"}) {
        for (const char *project : {"pump.qvxt", "pump.qvxp"})
            QTest::newRow(qPrintable(QStringLiteral("%1 in %2").arg(project, locale))) << locale << project;
    }
}

// A project under a folder whose name is not UTF-8 (a Latin-1 "ü") opens,
// generates and saves; the files land in that folder.
void TestZvxCli::pathThatIsNotUtf8()
{
    QFETCH(QString, locale);
    QFETCH(QString, project);

    // This process passes the name on as its bytes, as a shell would.
    FileNameCodec::install();
    const QByteArray folderBytes = QFile::encodeName(mDir->path()) + "/Pr\xfc" "fstand";
    QCOMPARE(::mkdir(folderBytes.constData(), 0700), 0);
    const QString folder = QFile::decodeName(folderBytes);
    const QString path = folder + '/' + project;
    if (project.endsWith("qvxp"))
        QVERIFY(pumpProjectFile(path));
    else
        QVERIFY(QFile::copy(mDir->filePath("pump.qvxt"), path));
    const QByteArray before = fileContent(path);
    QVERIFY(!before.isEmpty());

    QString out;
    QCOMPARE(run({"-project", path, "-s"}, out, locale), 0);
    QVERIFY2(!out.contains("does not exist") && !out.contains("ERROR"), qPrintable(out));
    QVERIFY(QFileInfo(folder + "/gen_define.h").isFile());
    QCOMPARE(fileContent(path + ".bak"), before);
    QVERIFY(!fileContent(path).isEmpty());
    // The saved project opens again.
    ObjectDataBase saved;
    QVERIFY2(saved.openDataBase(path, true), qPrintable(saved.getLastErrorString()));
    QVERIFY(saved.existIndex(0, 0x1000));
}

void TestZvxCli::modifierFileEncodings_data()
{
    QTest::addColumn<QByteArray>("modifier");
    QTest::addColumn<QString>("note"); // the value stored for vendor_note
    QTest::newRow("UTF-8") << QByteArray("GeneralSettings:vendor_note:M\xc3\xbcller GmbH \xe2\x82\xac\n"
                                         "GeneralSettings:vendor_next:after\n")
                           << QString::fromUtf8("M\xc3\xbcller GmbH \xe2\x82\xac");
    QTest::newRow("Windows-1252") << QByteArray("GeneralSettings:vendor_note:Gr\xfc\xdf" "e \x80\r\n"
                                                "GeneralSettings:vendor_next:after\r\n")
                                  << QString::fromUtf8("Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac");
    // One byte that is not UTF-8 in a file that is ASCII otherwise.
    QTest::newRow("stray byte") << QByteArray("GeneralSettings:vendor_note:M\xfcller GmbH\n"
                                              "GeneralSettings:vendor_next:after\n")
                                << QString::fromUtf8("M\xc3\xbcller GmbH");
}

// A modifier file is decoded as UTF-8, else as Windows-1252, whatever the
// console's locale: its values are stored as the file meant them, and the
// character after one that is not ASCII stays.
void TestZvxCli::modifierFileEncodings()
{
    QFETCH(QByteArray, modifier);
    QFETCH(QString, note);
    const QString project = mDir->filePath("pump.qvxp");
    QVERIFY(pumpProjectFile(project));
    QVERIFY(writeFile(mDir->filePath("mod.txt"), modifier));
    QString out;
    QCOMPARE(run({"-project", "pump.qvxp", "-dbmod", "mod.txt", "-s"}, out, QStringLiteral("C.UTF-8")), 0);
    QVERIFY2(!out.contains("Error - "), qPrintable(out));
    ObjectDataBase saved;
    QVERIFY2(saved.openDataBase(project, true), qPrintable(saved.getLastErrorString()));
    QCOMPARE(saved.getGeneralSettingsValue(QStringLiteral("vendor_note")), note);
    QCOMPARE(saved.getGeneralSettingsValue(QStringLiteral("vendor_next")), QStringLiteral("after"));
}

void TestZvxCli::ownEdsImportedIntoEmptyProject_data()
{
    QTest::addColumn<QString>("project");
    // The engine example has no CANopen line and writes no EDS.
    QTest::newRow("pump") << "pump.qvxt";
    QTest::newRow("gateway") << "gateway.qvxp";
}

// The EDS that each example writes, imported into an empty project, passes
// the model check and generates: its strings come in with a kind the check
// takes.
void TestZvxCli::ownEdsImportedIntoEmptyProject()
{
    QFETCH(QString, project);
    if (project != QLatin1String("pump.qvxt"))
        QVERIFY(QFile::copy(ZVX_SOURCE_DIR "/examples/" + project, mDir->filePath(project)));
    QString out;
    QCOMPARE(run({"-project", project}, out), 0);
    const QStringList eds = QDir(mDir->path()).entryList({QStringLiteral("*.eds")}, QDir::Files);
    QVERIFY2(!eds.isEmpty(), qPrintable(out));

    for (const QString &name : eds) {
        const QString folder = mDir->filePath(QStringLiteral("empty_") + name);
        QVERIFY(QDir().mkpath(folder));
        const QString empty = folder + QStringLiteral("/e.qvxp");
        {
            // A CANopen project without objects.
            ObjectDataBase db;
            QVERIFY(db.createNewDataBase());
            const QStringList settings{"line0type=1", "co_timer_interval=10000", "co_node_id=5",
                                       "receivebuffersize=20", "transmitbuffersize=20"};
            for (const QString &setting : settings)
                QVERIFY(db.setGeneralSettingsValue(setting.section('=', 0, 0), setting.section('=', 1)));
            QVERIFY(db.saveDataBase(empty));
        }
        const int status = run({"-project", empty, "-import", mDir->filePath(name), "-s"}, out);
        QVERIFY2(!out.contains(QStringLiteral("Error")), qPrintable(name + QLatin1Char('\n') + out));
        QCOMPARE(status, 0);
        QVERIFY2(out.endsWith("Generation completed.\n"), qPrintable(out));
        QVERIFY(QFileInfo(folder + QStringLiteral("/e.eds")).isFile());
    }
}

// A DCF imported into a text-form project and saved: the sub-index keeps
// its denotation, its configured value and the mark of a DCF value.
void TestZvxCli::dcfImportIntoTextProject()
{
    QVERIFY(writeFile(mDir->filePath("device.dcf"), "[FileInfo]\nFileName=device.dcf\n"
                                                    "[DeviceInfo]\nVendorName=Tests\n"
                                                    "[2300]\nParameterName=Pump name\nObjectType=0x7\n"
                                                    "DataType=0x0009\nAccessType=rw\nDefaultValue=ab\n"
                                                    "PDOMapping=0\nDenotation=Left pump\nParameterValue=xy\n"));
    QString out;
    QCOMPARE(run({"-project", "pump.qvxt", "-import", "device.dcf", "-s"}, out), 0);
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(mDir->filePath("pump.qvxt"), true));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    QVERIFY(saved.getSubIndexData(0, 0x2300, 0, sub));
    QCOMPARE(sub.denotation, QStringLiteral("Left pump"));
    QCOMPARE(sub.currentvalue, QStringLiteral("xy"));
    QVERIFY(sub.dcfcomponent);
}

// Description blocks of blank ";;" lines only, imported into a text-form
// project and saved, come back as they were written when the text form is
// opened again, and a second save keeps them.
void TestZvxCli::blankDescriptionBlocksThroughTextProject()
{
    QVERIFY(writeFile(mDir->filePath("blank.eds"), "[FileInfo]\r\nFileName=blank.eds\r\n"
                                                   "[DeviceInfo]\r\nVendorName=Tests\r\n"
                                                   "[3000]\r\n;;\r\n;;\r\n;;\r\nParameterName=Lines\r\n"
                                                   "ObjectType=0x7\r\nDataType=0x0007\r\nAccessType=rw\r\n"
                                                   "DefaultValue=0\r\nPDOMapping=0\r\n"
                                                   "[3001]\r\nSubNumber=2\r\nParameterName=Blanks\r\n"
                                                   "ObjectType=0x9\r\n"
                                                   "[3001sub0]\r\nParameterName=Count\r\nObjectType=0x7\r\n"
                                                   "DataType=0x0005\r\nAccessType=ro\r\nDefaultValue=1\r\n"
                                                   "PDOMapping=0\r\n"
                                                   "[3001sub1]\r\n;;  \r\n;;\t\r\nParameterName=Value\r\n"
                                                   "ObjectType=0x7\r\nDataType=0x0007\r\nAccessType=rw\r\n"
                                                   "DefaultValue=0\r\nPDOMapping=0\r\n"));
    // What the project file holds after the import is what the text form
    // is to bring back.
    QVERIFY(pumpProjectFile(mDir->filePath("pump.qvxp")));
    QString out;
    QCOMPARE(run({"-project", "pump.qvxp", "-import", "blank.eds", "-s"}, out), 0);
    // The object 0x3000, its sub-index 0 and the sub-index 0x3001/1.
    const auto descriptions = [](ObjectDataBase &db) {
        ObjectDataBase::INDEX_DATA_T object;
        ObjectDataBase::SUBINDEX_DATA_T varSub;
        ObjectDataBase::SUBINDEX_DATA_T recordSub;
        if (!db.getIndexData(0, 0x3000, object) || !db.getSubIndexData(0, 0x3000, 0, varSub)
            || !db.getSubIndexData(0, 0x3001, 1, recordSub))
            return QStringList();
        return QStringList{object.description, varSub.description, recordSub.description};
    };
    QStringList expected;
    {
        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(mDir->filePath("pump.qvxp"), true));
        expected = descriptions(saved);
    }
    QCOMPARE(expected.size(), 3);
    for (const QString &description : qAsConst(expected))
        QVERIFY2(!description.isEmpty() && description.trimmed().isEmpty(), qPrintable(description));

    for (int save = 1; save <= 2; ++save) {
        const QStringList args = save == 1 ? QStringList{"-project", "pump.qvxt", "-import", "blank.eds", "-s"}
                                           : QStringList{"-project", "pump.qvxt", "-s"};
        QCOMPARE(run(args, out), 0);
        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(mDir->filePath("pump.qvxt"), true));
        QCOMPARE(descriptions(saved), expected);
    }
}

QTEST_GUILESS_MAIN(TestZvxCli)
#include "tst_zvxcli.moc"
