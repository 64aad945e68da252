// The command-line jobs: the built desktop program driven like a build
// script (its exit status and what it saved and wrote), and in the window
// the network tool's title and the copy of parameter groups.

#include "appfixture.h"
#include "filenamecodec.h"
#include "sharedvariables.h"

#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Header row and one object, 0x2100 sub 0 with the value 5. buildScriptRun() imports it and looks
// for both numbers afterwards, in the saved project and in the generated gen_objdict.c, so they
// must change together.
const QByteArray ObjectList = "index,sub,datatype,edsname,value\n0x2100,0,UNSIGNED16,Speed,5\n";

} // namespace

// Runs the built desktop program on a small project and checks its exit status, its messages and
// the files it leaves behind. Before every test function and data row, init() makes a fresh
// temporary folder holding the project p.qvxp. run() starts the program with that folder as its
// working directory, so relative names in the arguments and those passed to file() and write()
// mean the same files. Results are read back by opening the saved project again or by looking at
// the folder. networkToolTitle() and pgnCopyFillsLowLinesOnly() need the window and build a
// Desktop in this process instead.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void buildScriptRun();
    void exitStatus_data();
    void exitStatus();
    void networkToolTitle_data();
    void networkToolTitle();
    void pgnCopyFillsLowLinesOnly();
    void pgnCopyNamesAgainstTheDevice();
    void pathThatIsNotUtf8_data();
    void pathThatIsNotUtf8();
    void outputNameThatIsNoFile_data();
    void outputNameThatIsNoFile();
    void hiddenTextFormSaveGoesOn();
    void inputsThatAreNoRegularFile_data();
    void inputsThatAreNoRegularFile();

private:
    int run(const QStringList &args, QString *errors = nullptr, const QString &locale = QString());
    QString file(const QString &name) const { return mDir->filePath(name); }
    void write(const QString &name, const QByteArray &content);

    // Replacing the pointer in init() deletes the previous folder with everything in it, so no row
    // sees the output of an earlier one.
    std::unique_ptr<QTemporaryDir> mDir;
};

void TestCommandLine::init()
{
    // The PGN tests choose another edition after init(), so it has to be set again for every test.
    useEdition(QStringLiteral("CANopen Corvane"));
    clearUserSettings();
    mDir.reset(new QTemporaryDir);
    ObjectDataBase pump;
    // The example is read from the source tree and saved as p.qvxp in the temporary folder. The
    // tests change only that copy.
    QVERIFY(pump.openDataBase(QStringLiteral(ZVX_SOURCE_DIR "/examples/pump.qvxt"), true));
    QVERIFY(pump.saveDataBase(file(QStringLiteral("p.qvxp"))));
}

// Replaces the file if it exists; the content is on disk when this returns, because the QFile
// closes on leaving the scope. A failed QVERIFY here marks the test as failed but returns only
// from this helper, so the caller carries on.
void TestCommandLine::write(const QString &name, const QByteArray &content)
{
    QFile out(file(name));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content);
}

// Returns the program's exit code, -1 if it did not start or finish in time, or -2 if it crashed.
// The negative values keep such ends apart from the statuses 0 to 9 that the tests expect. On -1
// the errors argument is left untouched.
int TestCommandLine::run(const QStringList &args, QString *errors, const QString &locale)
{
    QProcess process;
    process.setWorkingDirectory(mDir->path());
    if (!locale.isEmpty()) {
        // setProcessEnvironment() replaces the whole environment, so the current one is copied and
        // only LC_ALL is added. LC_ALL takes precedence over LANG and the other LC_ variables.
        // With no locale given, the program inherits this process's environment.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), locale);
        process.setProcessEnvironment(environment);
    }
    process.start(QStringLiteral(ZVX_DESKTOP_PATH), args);
    // Two minutes is the limit for a program that waits for input or a dialog. Tests that expect a
    // status therefore also show that the run did not hang.
    if (!process.waitForFinished(120000)) {
        process.kill();
        return -1;
    }
    if (errors)
        *errors = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

void TestCommandLine::buildScriptRun()
{
    write(QStringLiteral("objs.csv"), ObjectList);
    // A modifier line has the form section:item:value.
    write(QStringLiteral("mod.txt"), "GeneralSettings:co_node_id:0x22\n");
    QCOMPARE(run({"p.qvxp", "-hidden", "-i", "objs.csv", "-dbmod", "mod.txt", "-s", "-g"}), 0);

    ObjectDataBase saved;
    // Opening the file again shows that -s wrote both the import and the modifier to the project
    // itself, not just to the program's memory.
    QVERIFY(saved.openDataBase(file(QStringLiteral("p.qvxp")), true));
    QCOMPARE(saved.getSubIndexValue(0, 0x2100, 0), QStringLiteral("5"));
    QCOMPARE(saved.getGeneralSettingsValue(QStringLiteral("co_node_id")), QStringLiteral("0x22"));
    for (const char *generated : {"gen_objdict.c", "gen_define.h", "p.eds"})
        QVERIFY2(QFileInfo::exists(file(QLatin1String(generated))), generated);
    QFile objdict(file(QStringLiteral("gen_objdict.c")));
    QVERIFY(objdict.open(QIODevice::ReadOnly));
    QVERIFY(objdict.readAll().contains("0x2100"));
}

// Each row gives a command line, the state of the folder and the expected end. A status of -1
// stands for a program that does not end by itself; exitStatus() then stops it instead of calling
// run().
void TestCommandLine::exitStatus_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("modifier"); // mod.txt when not empty
    QTest::addColumn<bool>("blockOutput");    // gen_define.h made a folder
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("generated");

    const QStringList base{"p.qvxp", "-hidden"};
    // The option -i stands last with no file after it. The jobs are still done, project saved and
    // code generated, yet the run reports 2.
    QTest::newRow("option without its file")
        << base + QStringList{"-s", "-g", "-i"} << QByteArray() << false << 2 << true << true;
    QTest::newRow("first project missing")
        << QStringList{"none.qvxp", "-hidden", "-s", "-g"} << QByteArray() << false << 3 << false << false;
    QTest::newRow("-j project missing")
        << base + QStringList{"-j", "other.qvxp", "-s", "-g"} << QByteArray() << false << 3 << false << false;
    QTest::newRow("import file missing")
        << base + QStringList{"-i", "none.csv", "-s", "-g"} << QByteArray() << false << 5 << false << false;
    // mod.txt is written with content here, so the file exists and status 5 comes from its suffix
    // and not from a missing file.
    QTest::newRow("import of another suffix")
        << base + QStringList{"-i", "mod.txt", "-s", "-g"} << QByteArray("x") << false << 5 << false << false;
    QTest::newRow("modifier file fails")
        << base + QStringList{"-dbmod", "mod.txt", "-s", "-g"} << QByteArray("x:y:z\n") << false << 6 << false
        << false;
    // The empty timer interval is accepted as a modifier but fails the check. The save comes
    // before that check and the generation after it, hence saved but not generated.
    QTest::newRow("model check fails")
        << base + QStringList{"-dbmod", "mod.txt", "-s", "-g"} << QByteArray("GeneralSettings:co_timer_interval:\n")
        << false << 7 << true << false;
    // A folder already has the name gen_define.h, so that one file cannot be written.
    // gen_objdict.c still appears, which is why this failing row expects generated output.
    QTest::newRow("generator cannot write")
        << base + QStringList{"-g"} << QByteArray() << true << 9 << false << true;
    QTest::newRow("hidden save of a never-saved project")
        << QStringList{"--debug-standard", "-hidden", "-s", "-g"} << QByteArray() << false << 1 << false << false;
    // The same missing import as above, but without -g: the failure neither ends the program nor
    // prevents the save, where with -g it gave status 5 and no save.
    QTest::newRow("without -g the program goes on") << base + QStringList{"-i", "none.csv", "-s"} << QByteArray()
                                                    << false << -1 << true << false;
}

void TestCommandLine::exitStatus()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, modifier);
    QFETCH(bool, blockOutput);
    QFETCH(int, status);
    QFETCH(bool, saved);
    QFETCH(bool, generated);

    if (!modifier.isEmpty())
        write(QStringLiteral("mod.txt"), modifier);
    if (blockOutput)
        QVERIFY(QDir(mDir->path()).mkdir(QStringLiteral("gen_define.h")));
    const QDateTime before = QFileInfo(file(QStringLiteral("p.qvxp"))).lastModified();
    // On a file system that stores whole seconds, a save soon after init() could get the same time
    // as before. A wait of 1.1 seconds always crosses into a new second.
    QTest::qWait(1100); // a save shows in the modification time

    if (status < 0) {
        // Nothing ends the program: it is stopped once the save is done.
        QProcess process;
        // run() would wait its full two minutes here, so the process is handled directly. If the
        // wait below fails and returns early, the QProcess destructor still kills the program.
        process.setWorkingDirectory(mDir->path());
        process.start(QStringLiteral(ZVX_DESKTOP_PATH), args);
        // QFileInfo caches what it reads, so a new one is made for each poll.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file(QStringLiteral("p.qvxp"))).lastModified() != before, 20000);
        process.kill();
        process.waitForFinished();
    } else {
        QCOMPARE(run(args), status);
    }
    QCOMPARE(QFileInfo(file(QStringLiteral("p.qvxp"))).lastModified() != before, saved);
    // gen_objdict.c stands for the generated output, because gen_define.h may be the folder made
    // above and would exist in any case.
    QCOMPARE(QFileInfo(file(QStringLiteral("gen_objdict.c"))).exists(), generated);
}

void TestCommandLine::networkToolTitle_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("ending");
    QTest::newRow("hexadecimal") << "0x7F" << "0" << " for Node 127";
    // The leading 0 makes the text octal as in C, so 010 is 8. An empty network adds nothing to
    // the title, just as network 0 does.
    QTest::newRow("octal") << "010" << "" << " for Node 8";
    // 0x17F is 383; its low 8 bits are 0x7F, so the title shows 127.
    QTest::newRow("low 8 bits") << "0x17F" << "0" << " for Node 127";
    QTest::newRow("network 2") << "5" << "2" << " for Node 5 (network 2)";
}

void TestCommandLine::networkToolTitle()
{
    QFETCH(QString, node);
    QFETCH(QString, network);
    QFETCH(QString, ending);

    {
        // The block ends the life of this database before the desktop opens the same file.
        ObjectDataBase project;
        QVERIFY(project.openDataBase(file(QStringLiteral("p.qvxp")), true));
        project.setGeneralSettingsValue(QStringLiteral("co_node_id"), node);
        project.setGeneralSettingsValue(QStringLiteral("co_network_id"), network);
        QVERIFY(project.saveDataBase(QString()));
    }
    ScriptedPrompt prompt;
    Desktop desktop({"zvx", file(QStringLiteral("p.qvxp")), "-hidden", "-qzt"});
    desktop.session.start();
    // The title is set some time after start(), so the test first waits for one word of it. The
    // exact comparison follows separately and shows both texts if the ending is wrong.
    QTRY_VERIFY(desktop.window()->windowTitle().contains(QLatin1String("Velmora")));
    QCOMPARE(desktop.window()->windowTitle(),
             QStringLiteral("tavrin - CANopen Corvane 3.11.1 invoked by CANopen Velmora") + ending);
    for (const char *name : {"actionNew_Project", "actionOpen_Project", "actionClose_Project", "actionEum",
                             "actionGenerate_Output"})
        QVERIFY2(!desktop.action(name)->isEnabled(), name);
}

void TestCommandLine::pgnCopyFillsLowLinesOnly()
{
    auto withLines = [](ObjectDataBase &db, bool withPgns) {
        db.createNewDataBase();
        for (quint8 line : {0, 40}) {
            db.addNode(line, ObjectDataBase::NODE_DATA_T());
            db.setGeneralSettingsValue(QStringLiteral("line%1type").arg(line), QStringLiteral("2"));
            if (withPgns) {
                ObjectDataBase::PGN pgn;
                pgn.name = QStringLiteral("Engine %1").arg(line);
                pgn.number = 0xF004;
                pgn.direction = 0x55;
                db.addPGN(line, pgn.number, pgn);
                pgn.number = 0xFEF1;
                pgn.direction = 0x77;
                db.addPGN(line, pgn.number, pgn);
            }
        }
    };
    {
        ObjectDataBase target;
        withLines(target, false);
        QVERIFY(target.saveDataBase(file(QStringLiteral("target.qvxp"))));
        ObjectDataBase other;
        withLines(other, true);
        QVERIFY(other.saveDataBase(file(QStringLiteral("other.qvxp"))));
    }
    useEdition(QStringLiteral("J1939 Corvane"));
    ScriptedPrompt prompt;
    Desktop desktop({"zvx", file(QStringLiteral("target.qvxp")), "-hidden", "-j", file(QStringLiteral("other.qvxp"))});
    desktop.session.start();
    // The lists are compared in order as well as in content.
    QTRY_COMPARE(desktop.db()->getPGNs(0, 0, false), (QList<quint32>{0xF004, 0xFEF1}));
    Desktop::settle();
    QCOMPARE(desktop.db()->getPGNs(40, 0, false), QList<quint32>());
}

// The copied SPNs are named against every other holder of the project:
// SPNs that share a variable in the other project keep it, in both
// directions; a name another holder has is renamed, and the output says
// old and new name. The saved project holds no shared variable that the
// check does not name.
void TestCommandLine::pgnCopyNamesAgainstTheDevice()
{
    auto addSpn = [](ObjectDataBase &db, quint32 number, quint8 direction, quint32 spnNumber, const QString &name) {
        ObjectDataBase::PGN pgn;
        pgn.name = QStringLiteral("PGN %1").arg(number);
        pgn.number = number;
        pgn.direction = direction;
        pgn.mappingcount = 1;
        QVERIFY(db.addPGN(0, number, pgn));
        ObjectDataBase::SPN spn;
        spn.pgnnumber = number;
        spn.direction = direction;
        spn.datatype = 6;
        spn.bitsize = 16;
        spn.implementation = 2;
        spn.varname = name;
        QVERIFY(db.addSPN(0, number, direction, spnNumber, spn));
    };
    {
        ObjectDataBase target;
        QVERIFY(target.createNewDataBase());
        QVERIFY(target.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2")));
        // Without a timer interval the model check would end the run with status 7, as a row of
        // exitStatus_data() shows.
        QVERIFY(target.setGeneralSettingsValue(QStringLiteral("co_timer_interval"), QStringLiteral("1000")));
        // The device's J1939 NAME and address, which the check asks for.
        for (const char *item : {"identitynumber", "manufacturercode", "ecuinstance", "functioninstance", "function",
                                 "vehiclesystem", "vehicleinstance", "industrygroup"})
            QVERIFY(target.setJ1939SettingsValue(QLatin1String(item), QStringLiteral("1")));
        QVERIFY(target.setJ1939SettingsValue(QStringLiteral("startaddress"), QStringLiteral("0x80")));
        addSpn(target, 0xFF00, 0x55, 500, QStringLiteral("wheelSpeed"));
        QVERIFY(target.saveDataBase(file(QStringLiteral("target.qvxp"))));
        ObjectDataBase other;
        QVERIFY(other.createNewDataBase());
        // engineSpeed is held twice within this project, in both directions, and must stay shared.
        // wheelSpeed is held once here but also by the target's own SPN 500, so that copy must be
        // renamed.
        addSpn(other, 0xF004, 0x55, 190, QStringLiteral("engineSpeed"));
        addSpn(other, 0xFEF1, 0x77, 84, QStringLiteral("engineSpeed"));
        addSpn(other, 0xFEF2, 0x55, 85, QStringLiteral("wheelSpeed"));
        QVERIFY(other.saveDataBase(file(QStringLiteral("other.qvxp"))));
    }
    useEdition(QStringLiteral("J1939 Corvane"));
    QString output;
    const int status = run({"target.qvxp", "-hidden", "-j", "other.qvxp", "-s", "-g"}, &output);
    // The check names the shared variable in a warning: the run succeeds.
    QCOMPARE(status, 0);
    // PGN 65266 is 0xFEF2, and the new name is the old one with that number in hexadecimal:
    // wheelSpeed_fef2.
    QVERIFY2(output.contains(QLatin1String("Variables copied were given new names: Line 0, PGN 65266, SPN 85: the "
                                           "variable 'wheelSpeed' is held by another holder of the device; it is "
                                           "now 'wheelSpeed_fef2'.")),
             qPrintable(output));
    // The rename message puts names in single quotes. Searching with the quotes finds a rename of
    // engineSpeed without objecting to the warning that names it as shared.
    QVERIFY2(!output.contains(QLatin1String("'engineSpeed'")), qPrintable(output));

    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(file(QStringLiteral("target.qvxp")), true));
    const auto varname = [&saved](quint32 pgn, quint8 direction, quint32 number) {
        ObjectDataBase::SPN spn;
        saved.getSPNData(0, pgn, direction, number, spn);
        return spn.varname;
    };
    QCOMPARE(varname(0xF004, 0x55, 190), QStringLiteral("engineSpeed"));
    QCOMPARE(varname(0xFEF1, 0x77, 84), QStringLiteral("engineSpeed"));
    QCOMPARE(varname(0xFEF2, 0x55, 85), QStringLiteral("wheelSpeed_fef2"));
    QCOMPARE(varname(0xFF00, 0x55, 500), QStringLiteral("wheelSpeed"));
    // After the rename engineSpeed is the only name with more than one holder. The two lists must
    // agree, so that no shared variable goes into the file unannounced.
    QCOMPARE(SharedVariables::inFile(file(QStringLiteral("target.qvxp"))), QStringList{"engineSpeed"});
    QCOMPARE(SharedVariables::warned(file(QStringLiteral("target.qvxp"))), QStringList{"engineSpeed"});
}

// The same path is tried with a plain C locale and with a UTF-8 one, since the byte 0xFC in the
// folder name is valid text in neither.
void TestCommandLine::pathThatIsNotUtf8_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("C.UTF-8") << "C.UTF-8";
}

// A project under a folder whose name is not UTF-8 (a Latin-1 "ü") is
// opened from the command line, generated and saved in that folder.
void TestCommandLine::pathThatIsNotUtf8()
{
    QFETCH(QString, locale);

    // This process passes the name on as its bytes, as a shell would.
    FileNameCodec::install();
    // The literal is split because a hexadecimal escape takes every hex digit that follows: in one
    // piece, the f of "fstand" would be read as part of the number.
    const QByteArray folderBytes = QFile::encodeName(mDir->path()) + "/Pr\xfc" "fstand";
    // The system call takes the bytes as they are, with no conversion from a QString in between.
    QCOMPARE(::mkdir(folderBytes.constData(), 0700), 0);
    const QString folder = QFile::decodeName(folderBytes);
    const QString project = folder + QStringLiteral("/p.qvxp");
    QVERIFY(QFile::copy(file(QStringLiteral("p.qvxp")), project));
    write(QStringLiteral("mod.txt"), "GeneralSettings:co_node_id:0x23\n");

    QString errors;
    // The project is named by its full path, while mod.txt is found in the working directory. The
    // output checked below must lie in the project's folder and not in that directory.
    QCOMPARE(run({project, "-hidden", "-dbmod", "mod.txt", "-s", "-g"}, &errors, locale), 0);
    QVERIFY2(!errors.contains(QLatin1String("does not exist")), qPrintable(errors));
    QVERIFY(QFileInfo(folder + QStringLiteral("/gen_define.h")).isFile());
    QVERIFY(QFileInfo(project + QStringLiteral(".bak")).isFile());
    ObjectDataBase saved;
    QVERIFY2(saved.openDataBase(project, true), qPrintable(saved.getLastErrorString()));
    QCOMPARE(saved.getGeneralSettingsValue(QStringLiteral("co_node_id")), QStringLiteral("0x23"));
}

void TestCommandLine::outputNameThatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a file outside") << "link";
    QTest::newRow("link to a FIFO outside") << "link to fifo";
    QTest::newRow("FIFO") << "fifo";
}

// An output name that is a link or a FIFO fails that file's generation
// (exit status 9) and leaves the name and what it stands for as they were;
// the other files are written.
void TestCommandLine::outputNameThatIsNoFile()
{
    QFETCH(QString, kind);
    // A second folder holds what the links point to, so anything written through a link or left
    // beside its target can be seen there.
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    const QString target = outside.filePath(QStringLiteral("target"));
    const QString name = file(QStringLiteral("gen_define.h"));
    if (kind == QLatin1String("link")) {
        QFile original(target);
        QVERIFY(original.open(QIODevice::WriteOnly) && original.write("keep\n") == 5);
        original.close();
        QVERIFY(QFile::link(target, name));
    } else if (kind == QLatin1String("link to fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        QVERIFY(QFile::link(target, name));
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    }

    // Opening a FIFO for writing normally blocks until something reads it. Getting 9, and not the
    // -1 of a timeout, shows that the program did not wait on it.
    QCOMPARE(run({"p.qvxp", "-hidden", "-g"}), 9);
    const QFileInfo left(name);
    if (kind == QLatin1String("fifo")) {
        QVERIFY(!left.isSymLink());
        struct stat status;
        // lstat() describes the name itself and does not follow links, so a FIFO replaced by a
        // link or a regular file would be noticed.
        QCOMPARE(::lstat(QFile::encodeName(name).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    } else {
        QVERIFY(left.isSymLink());
        QCOMPARE(left.symLinkTarget(), target);
        struct stat status;
        QCOMPARE(::lstat(QFile::encodeName(target).constData(), &status), 0);
        if (kind == QLatin1String("link")) {
            QVERIFY(S_ISREG(status.st_mode));
            QFile original(target);
            QVERIFY(original.open(QIODevice::ReadOnly));
            QCOMPARE(original.readAll(), QByteArray("keep\n"));
        } else {
            QVERIFY(S_ISFIFO(status.st_mode));
        }
    }
    // The outside folder may hold the target and nothing else, such as a leftover temporary file.
    // QDir::System is needed for a FIFO to be listed at all, and Hidden for names that start with
    // a dot.
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             kind == QLatin1String("fifo") ? QStringList() : QStringList{QStringLiteral("target")});
    QVERIFY(QFileInfo(file(QStringLiteral("gen_objdict.c"))).isFile());
    QVERIFY(QFileInfo(file(QStringLiteral("p.eds"))).isFile());
}

// A hidden save into the text form of data it does not keep waits for
// nobody: it names what is left out on standard error, as the console
// program does, and saves.
void TestCommandLine::hiddenTextFormSaveGoesOn()
{
    {
        ObjectDataBase pump;
        QVERIFY(pump.openDataBase(file(QStringLiteral("p.qvxp")), true));
        QVERIFY(pump.saveDataBase(file(QStringLiteral("p.qvxt"))));
    }
    // The first line sets something the text form drops, which brings up the message. The second
    // sets something it keeps, which shows that the save still took place.
    write(QStringLiteral("mod.txt"), "J1939Settings:j1939adapter:1\nGeneralSettings:co_node_id:0x24\n");
    QString errors;
    QCOMPARE(run({"p.qvxt", "-hidden", "-dbmod", "mod.txt", "-s", "-g"}, &errors), 0);
    QVERIFY2(errors.contains(QLatin1String("The text form does not keep: J1939 settings.")), qPrintable(errors));
    QVERIFY(QFileInfo(file(QStringLiteral("p.qvxt.bak"))).isFile());
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(file(QStringLiteral("p.qvxt")), true));
    QCOMPARE(saved.getGeneralSettingsValue(QStringLiteral("co_node_id")), QStringLiteral("0x24"));
}

// In the expected reasons <dir> stands for the temporary folder, whose path is known only when the
// test runs. The project rows expect the full path, the import rows the name as it was given. For
// a link, the reason names the link and not the FIFO behind it.
void TestCommandLine::inputsThatAreNoRegularFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("name"); // made a FIFO, a link to one or a folder
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::newRow("project a FIFO") << QStringList{"f.qvxp", "-hidden", "-g"} << "f.qvxp" << "fifo" << 3
                                    << "<dir>/f.qvxp is a FIFO, not a regular file.";
    QTest::newRow("project a link to a FIFO") << QStringList{"f.qvxp", "-hidden", "-g"} << "f.qvxp" << "link" << 3
                                              << "<dir>/f.qvxp is a FIFO, not a regular file.";
    QTest::newRow("text form a link to a FIFO") << QStringList{"f.qvxt", "-hidden", "-g"} << "f.qvxt" << "link" << 3
                                                << "<dir>/f.qvxt is a FIFO, not a regular file.";
    QTest::newRow("import file a FIFO") << QStringList{"p.qvxp", "-hidden", "-i", "imp.csv", "-g"} << "imp.csv"
                                        << "fifo" << 5
                                        << "The import file \"imp.csv\" cannot be read: imp.csv is a FIFO, not a "
                                           "regular file.";
    QTest::newRow("import file a folder") << QStringList{"p.qvxp", "-hidden", "-i", "imp.csv", "-g"} << "imp.csv"
                                          << "folder" << 5
                                          << "The import file \"imp.csv\" cannot be read: imp.csv is a folder, not a "
                                             "regular file.";
}

// A file named on the command line that is no regular file is refused at
// once, with the reading layer's reason naming it on standard error, as
// the console program gives it; the run ends with the job's status and
// generates nothing.
void TestCommandLine::inputsThatAreNoRegularFile()
{
    QFETCH(QStringList, args);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, reason);

    const QString path = file(name);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(mDir->path()).mkdir(name));
    } else {
        // For a link, the FIFO gets the name "pipe" and the tested name points to it; otherwise
        // the tested name is the FIFO itself.
        const QString fifo = kind == QLatin1String("link") ? file(QStringLiteral("pipe")) : path;
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(fifo, path));
    }
    QString errors;
    // Nothing ever writes to the FIFO, so a program that simply opened it for reading would block
    // and run() would return -1.
    QCOMPARE(run(args, &errors), status);
    reason.replace(QStringLiteral("<dir>"), mDir->path());
    QVERIFY2(errors.contains(reason), qPrintable(errors));
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("gen_objdict.c"))));
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
