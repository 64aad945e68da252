// The whole console run as a build script starts it, `zvx_cli -project
// p.qvxp` (open, model check, every generator the project's settings switch
// on, end), on projects of 1,000, 2,000, 4,000 and 8,000 objects of 8
// sub-objects each, beside the floor measured on the same file in the same
// run: `sqlite3 p.qvxp .dump > /dev/null`. The project is the pump example
// (which passes the model check) with the objects added from 0x3000 on,
// their sub-objects typed and implemented as in the object dictionary
// benchmark; each sub-object but sub-index 0 asks for a limit check that the
// project switches off, so the check of 4,000 objects reports 28,000
// warnings. Each figure is the median of five runs interleaved with those
// of its floor, with the spread of the five, the CPU time of the child and
// its ratio to the floor's, and the machine's load, as it may be shared. The last lines give how the run grows from 2,000 to 8,000
// objects and from 1,000 to 4,000, and the CPU time of 4,000 objects
// against its floor; then the console program's import, check and save of
// the 50 MB EDS file (7,137 record objects of 60 sub-objects) against
// python-canopen's parse of the same file; then the import alone into a new project
// with its time and peak resident memory against the file's size; last the
// text form against its floors (bench_objectdatabase --text-form, where it
// is built beside this program); last the desktop's figures of bench_guiopen
// (open, a click in the object tree, a page switch: median of five rounds
// with their spread). Each goal is printed on a line "GOAL ..." (met or not
// met, the median with its spread, the load beside it), those of the
// benchmarks it starts included, and all of them again at the end.
//   bench_run            all of it
//   bench_run --run      the console runs only
//   bench_run --import   the 50 MB import only
//   bench_run --desktop  the desktop's figures only
//   bench_run --console-import
//                        the 50 MB import, check and save by zvx_cli only
//   bench_run --save-import-files <folder>
//                        writes the 50 MB EDS file and the empty project of
//                        the console import there, for a profile
//   bench_run --save-project <objects> <file>
//                        saves the benchmark project of that size, for
//                        comparing the outputs of two builds

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "benchapp.h"
#include "benchfloor.h"
#include "edsimporter.h"
#include "childrun.h"
#include "objectdatabase.h"

namespace {

constexpr int kSubs = 8;

// The goal lines of this run and of the benchmarks it starts, printed again
// together at its end.
QStringList &goals()
{
    static QStringList lines;
    return lines;
}

void printGoal(QTextStream &out, const QString &line)
{
    goals() << line;
    out << line << "\n";
    out.flush();
}

// The load before and after a figure's runs.
QString loadSpan(const QString &before)
{
    const QString after = BenchFloor::loadAverage();
    return before == after ? before : before + QStringLiteral(" to ") + after;
}
constexpr quint16 kFirstIndex = 0x3000;

bool buildProject(int objects, const QString &path)
{
    ObjectDataBase db;
    if (!db.openDataBase(QStringLiteral(ZVX_EXAMPLES_DIR "/pump.qvxt"), true))
        return false;
    QList<ObjectDataBase::IndexEntry> records;
    QList<ObjectDataBase::SubEntry> entries;
    for (int object = 0; object < objects; ++object) {
        ObjectDataBase::IndexEntry record;
        record.line = 0;
        record.index = quint16(kFirstIndex + object);
        record.data.name = QStringLiteral("Object %1").arg(object);
        record.data.objecttype = 9;
        records << record;
        for (int sub = 0; sub < kSubs; ++sub) {
            ObjectDataBase::SubEntry entry;
            entry.line = 0;
            entry.index = record.index;
            entry.subIndex = quint8(sub);
            ObjectDataBase::SUBINDEX_DATA_T &d = entry.data;
            d.name = sub == 0 ? QStringLiteral("Highest sub-index supported") : QStringLiteral("Value %1").arg(sub);
            d.datatype = sub == 0 ? CAN::UNSIGNED8 : (object % 3 == 0 ? CAN::UNSIGNED16 : CAN::UNSIGNED32);
            d.accesstype = sub == 0 ? QStringLiteral("const") : QStringLiteral("rw");
            d.defaultvalue = QString::number(sub == 0 ? kSubs - 1 : (object + sub) % 50);
            // Managed constant, managed variable or application variable.
            d.implementation = sub == 0 ? 1 : (object % 3 == 2 ? 2 : 0);
            if (d.implementation == 2)
                d.varname = QStringLiteral("app_%1[%2]").arg(object).arg(sub);
            d.pdomapping = PDOMapping(sub == 0 ? PDOMapping::NOT_MAPPABLE : PDOMapping::MAPPABLE);
            if (sub > 0) {
                d.lowlimit = QStringLiteral("0");
                d.uplimit = QStringLiteral("100");
                d.limitineds = true;
            }
            entries << entry;
        }
    }
    return db.addIndicesAndSubIndices(records, entries) && db.saveDataBase(path);
}

qint64 folderBytes(const QString &path, int &files)
{
    qint64 bytes = 0;
    files = 0;
    for (const QFileInfo &file : QDir(path).entryInfoList(QDir::Files)) {
        if (file.suffix() == QLatin1String("qvxp"))
            continue;
        bytes += file.size();
        ++files;
    }
    return bytes;
}

// Runs of a figure and of its floor, interleaved (floor, figure, floor,
// ...), so that a change of the machine's load meets both alike.
constexpr int kRuns = 5;

bool benchRuns(const QTemporaryDir &dir, QTextStream &out)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/zvx_cli");
    if (!QFileInfo(program).isExecutable()) {
        out << "zvx_cli not found beside the benchmark\n";
        return false;
    }
    out << "zvx_cli -project p.qvxp (open, check, every generator, end) against sqlite3 p.qvxp .dump, "
        << kSubs << " sub-objects per object; median (lowest-highest) of " << kRuns
        << " interleaved runs, CPU ratio of each pair\n";
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        out << "sqlite3 not found\n";
        return false;
    }
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg(QStringLiteral("objects"), 8)
               .arg(QStringLiteral(".dump CPU ms"), 22)
               .arg(QStringLiteral("run CPU ms"), 24)
               .arg(QStringLiteral("CPU ratio"), 20)
               .arg(QStringLiteral("run ms"), 24)
               .arg(QStringLiteral("peak MB"), 8)
               .arg(QStringLiteral("load"), 6)
               .arg(QStringLiteral("written"), 20);
    out.flush();
    QMap<int, BenchFloor::Samples> cpuTimes;
    QMap<int, BenchFloor::Samples> ratios;
    QMap<int, QString> loads;
    for (const int objects : {1000, 2000, 4000, 8000}) {
        const QString folder = dir.filePath(QStringLiteral("run%1").arg(objects));
        QDir().mkpath(folder);
        const QString project = folder + QStringLiteral("/bench.qvxp");
        if (!buildProject(objects, project)) {
            out << "building the project failed\n";
            return false;
        }
        const QString load = BenchFloor::loadAverage();
        BenchFloor::Samples floorCpu;
        BenchFloor::Samples runCpu;
        BenchFloor::Samples runMs;
        BenchFloor::Samples ratio;
        double peak = 0;
        for (int attempt = 0; attempt < kRuns; ++attempt) {
            ChildRun floor;
            if (!runChild(shell, {project, QStringLiteral(".dump")}, folder, floor) || floor.exitCode != 0) {
                out << "sqlite3 failed on " << project << "\n";
                return false;
            }
            ChildRun run;
            if (!runChild(program, {QStringLiteral("-project"), project}, folder, run) || run.exitCode != 0) {
                out << "zvx_cli failed on " << objects << " objects (exit " << run.exitCode << ")\n";
                return false;
            }
            floorCpu.add(floor.cpuMs);
            runCpu.add(run.cpuMs);
            runMs.add(run.ms);
            ratio.add(run.cpuMs / floor.cpuMs);
            peak = qMax(peak, run.peakMb);
        }
        int files = 0;
        const qint64 bytes = folderBytes(folder, files);
        cpuTimes.insert(objects, runCpu);
        ratios.insert(objects, ratio);
        loads.insert(objects, loadSpan(load));
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                   .arg(objects, 8)
                   .arg(floorCpu.text(1), 22)
                   .arg(runCpu.text(1), 24)
                   .arg(ratio.text(2, QStringLiteral("x")), 20)
                   .arg(runMs.text(1), 24)
                   .arg(peak, 8, 'f', 0)
                   .arg(loads.value(objects), 6)
                   .arg(QStringLiteral("%1 files, %2 MB").arg(files).arg(bytes / 1048576.0, 0, 'f', 1), 20);
        out.flush();
        QDir(folder).removeRecursively();
    }
    printGoal(out, BenchFloor::goalLine(QStringLiteral("check + generate, 4,000 objects x 8, CPU time against .dump"),
                                        ratios.value(4000).text(2, QStringLiteral("x")), ratios.value(4000).median(),
                                        2.5, QStringLiteral("2.5x"), loads.value(4000)));
    const double growth = cpuTimes.value(4000).median() / cpuTimes.value(1000).median();
    out << QStringLiteral("CPU time(4,000)/time(1,000), of the medians: %1 (goal 4.3: %2)\n")
               .arg(growth, 0, 'f', 2)
               .arg(BenchFloor::verdict(growth, 4.3));
    out << QStringLiteral("CPU time(8,000)/time(2,000), of the medians: %1\n")
               .arg(cpuTimes.value(8000).median() / cpuTimes.value(2000).median(), 0, 'f', 2);
    return true;
}

// CPU time of this process, all its threads, in ms.
double processCpuMs()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Peak resident memory of this process (VmHWM) in MB, and its reset so that
// the import is measured on its own.
double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

void resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Sub-index 0 of every object has the access type sub0Access.
bool writeEds(const QString &path, int objects, int subsPerObject, const char *sub0Access = "ro")
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "[FileInfo]\nFileVersion=1\n[DeviceInfo]\nVendorName=Bench\nNrOfRXPDO=4\nNrOfTXPDO=4\n";
    out << "[ManufacturerObjects]\nSupportedObjects=" << objects << "\n";
    for (int i = 0; i < objects; ++i)
        out << (i + 1) << "=0x" << QString::number(0x2000 + i, 16).toUpper() << "\n";
    for (int i = 0; i < objects; ++i) {
        const QString index = QString::number(0x2000 + i, 16).toUpper();
        out << "\n[" << index << "]\nParameterName=Object " << i << "\nObjectType=0x9\nSubNumber="
            << subsPerObject + 1 << "\n";
        out << ";;Object " << i << " of the benchmark\n";
        out << "\n[" << index << "sub0]\nParameterName=Highest sub-index supported\nDataType=0x0005\n"
            << "AccessType=" << sub0Access << "\nDefaultValue=" << subsPerObject << "\n";
        for (int s = 1; s <= subsPerObject; ++s) {
            out << "\n[" << index << "sub" << QString::number(s, 16) << "]\nParameterName=Value " << s
                << "\nDataType=0x0007\nAccessType=rw\nPDOMapping=1\nDefaultValue=$NODEID+" << s
                << "\nLowLimit=0\nHighLimit=1000\n";
        }
    }
    out.flush();
    return out.status() == QTextStream::Ok && file.error() == QFile::NoError;
}

bool benchImport(const QTemporaryDir &dir, QTextStream &out)
{
    const int objects = 7137;
    const int subs = 60;
    const QString path = dir.filePath(QStringLiteral("50mb.eds"));
    if (!writeEds(path, objects, subs)) {
        out << "cannot write " << path << "\n";
        return false;
    }
    const double fileMb = QFileInfo(path).size() / 1048576.0;
    double bestMs = -1;
    double bestCpuMs = 0;
    double peak = 0;
    double base = 0;
    int stored = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        resetPeakResident();
        const double before = peakResidentMb();
        auto db = std::make_unique<ObjectDataBase>();
        if (!db->createNewDataBase())
            return false;
        EDSImporter importer;
        importer.setDatabase(db.get());
        importer.setActiveLine(0);
        importer.setIndexRange(0x1000, 0xBFFF);
        importer.setImportFileName(path);
        QString error;
        QObject::connect(&importer, QOverload<QString>::of(&BaseDataImporter::importError), &importer,
                         [&error](const QString &text) { error = text; }, Qt::DirectConnection);
        QElapsedTimer timer;
        const double cpuBefore = processCpuMs();
        timer.start();
        importer.startImport();
        importer.wait();
        const double ms = timer.nsecsElapsed() / 1e6;
        const double cpu = processCpuMs() - cpuBefore;
        if (!error.isEmpty()) {
            out << "import failed: " << error << "\n";
            return false;
        }
        // The first import is the one in a fresh process: its peak counts.
        if (attempt == 0) {
            peak = peakResidentMb();
            base = before;
        }
        if (bestMs < 0 || ms < bestMs) {
            bestMs = ms;
            bestCpuMs = cpu;
        }
        stored = db->getIndices(0, 0x2000, quint16(0x2000 + objects - 1)).size();
    }
    out << QStringLiteral("EDS import, %1 objects x %2 sub-objects (%3 MB): %4 ms (CPU %9 ms, best of 3), peak "
                          "resident %5 MB (%6x the file; %7 MB before it, first run); %8 objects stored\n")
               .arg(objects)
               .arg(subs)
               .arg(fileMb, 0, 'f', 1)
               .arg(bestMs, 0, 'f', 0)
               .arg(peak, 0, 'f', 0)
               .arg(peak / fileMb, 0, 'f', 1)
               .arg(base, 0, 'f', 0)
               .arg(stored)
               .arg(bestCpuMs, 0, 'f', 0);
    return true;
}

// The new project the console import starts from: line 0 a CANopen line,
// so that the imported objects go through the CANopen check. (A line
// without a type would be taken for a J1939 line, as the new project holds
// no objects, and its objects would not be checked.)
bool writeEmptyProject(const QString &path)
{
    ObjectDataBase db;
    return db.createNewDataBase() && db.setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1"))
        && db.saveDataBase(path);
}

// The console program importing the 50 MB EDS file into an empty project,
// checking it and saving it (`zvx_cli -project empty.qvxp -import 50mb.eds
// -s`; the empty project fails the check, so nothing is generated), against
// python-canopen's import_od of the same file, taken from shared/peers
// beside the checkout and run by /usr/bin/python3 (BenchFloor::pythonFloor;
// where it is not at hand, configparser's read, and the figure says so).
// Every sub-index 0 is "const", so the check corrects its implementation
// type in every object, and every other sub-object asks for a limit check
// that the project switches off, which gives some 330,000 warnings. Five
// runs of each, interleaved; the CPU ratio of each pair, and the peak
// resident memory of zvx_cli itself against the file's size.
bool benchConsoleImport(const QTemporaryDir &dir, QTextStream &out)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/zvx_cli");
    const BenchFloor::PythonFloor python = BenchFloor::pythonFloor(QStringLiteral(ZVX_SOURCE_DIR));
    if (!QFileInfo(program).isExecutable() || python.python.isEmpty()) {
        out << "zvx_cli or python3 not found\n";
        return false;
    }
    const QString folder = dir.filePath(QStringLiteral("consoleimport"));
    QDir().mkpath(folder);
    const QString eds = folder + QStringLiteral("/50mb.eds");
    const QString empty = folder + QStringLiteral("/empty.qvxp");
    const QString project = folder + QStringLiteral("/project.qvxp");
    {
        if (!writeEds(eds, 7137, 60, "const") || !writeEmptyProject(empty)) {
            out << "cannot write the files of the console import\n";
            return false;
        }
    }
    const double fileMb = QFileInfo(eds).size() / 1048576.0;

    const QString load = BenchFloor::loadAverage();
    BenchFloor::Samples floorCpu;
    BenchFloor::Samples runCpu;
    BenchFloor::Samples runMs;
    BenchFloor::Samples ratio;
    BenchFloor::Samples peak;
    bool ownPeak = true;
    for (int attempt = 0; attempt < kRuns; ++attempt) {
        ChildRun floor;
        {
            const BenchFloor::ScopedEnvironment path("PYTHONPATH", python.pythonPath);
            if (!runChild(python.python, {QStringLiteral("-c"), python.script, eds}, folder, floor)
                || floor.exitCode != 0) {
                out << python.python << " failed on " << eds << "\n";
                return false;
            }
        }
        QFile::remove(project);
        QFile::remove(project + QStringLiteral(".bak"));
        QFile::copy(empty, project);
        ChildRun run;
        // 7: the check of the empty project fails, and the project is saved.
        if (!runChild(program,
                      {QStringLiteral("-project"), project, QStringLiteral("-import"), eds, QStringLiteral("-s")},
                      folder, run)
            || (run.exitCode != 0 && run.exitCode != 7)) {
            out << "zvx_cli failed on the import of " << eds << "\n";
            return false;
        }
        floorCpu.add(floor.cpuMs);
        runCpu.add(run.cpuMs);
        runMs.add(run.ms);
        ratio.add(run.cpuMs / floor.cpuMs);
        peak.add(run.peakMb);
        ownPeak = ownPeak && run.ownPeak;
    }
    const QString loads = loadSpan(load);
    out << QStringLiteral("zvx_cli -project empty.qvxp -import 50mb.eds -s (%1 MB, 7137 objects x 60 "
                          "sub-objects) against %2 of the same file; median (lowest-highest) of %3 "
                          "interleaved runs, load %4\n")
               .arg(fileMb, 0, 'f', 1)
               .arg(python.name)
               .arg(kRuns)
               .arg(loads);
    out << QStringLiteral("  zvx_cli CPU %1, python CPU %2, zvx_cli wall %3\n")
               .arg(runCpu.text(0, QStringLiteral(" ms")), floorCpu.text(0, QStringLiteral(" ms")),
                    runMs.text(0, QStringLiteral(" ms")));
    printGoal(out, BenchFloor::goalLine(QStringLiteral("50 MB EDS import + check + save, CPU time against %1")
                                            .arg(python.canopen ? QStringLiteral("python-canopen's import_od")
                                                                : QStringLiteral("configparser (python-canopen "
                                                                                 "not at hand)")),
                                        ratio.text(3, QStringLiteral("x")), ratio.median(), 0.08,
                                        QStringLiteral("0.08x"), loads));
    BenchFloor::Samples peakRatio;
    for (double mb : peak.values)
        peakRatio.add(mb / fileMb);
    out << QStringLiteral("  zvx_cli peak resident %1%2\n")
               .arg(peak.text(0, QStringLiteral(" MB")))
               .arg(ownPeak ? QString() : QStringLiteral(" (forked from this benchmark: at least its own peak)"));
    printGoal(out, BenchFloor::goalLine(QStringLiteral("the 50 MB run's peak resident memory against the file"),
                                        peakRatio.text(2, QStringLiteral("x")), peakRatio.median(), 2.0,
                                        QStringLiteral("2x"), loads));
    QDir(folder).removeRecursively();
    return true;
}

// Runs a benchmark beside this program with its output passed on as it
// comes, and its goal lines gathered for the summary.
bool runBeside(const QString &name, const QStringList &arguments, QTextStream &out)
{
    const QString program = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (!QFileInfo(program).isExecutable()) {
        out << name << " not built beside bench_run: no figures of it\n";
        return true;
    }
    out.flush();
    QProcess bench;
    bench.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bench.start(program, arguments);
    if (!bench.waitForStarted(-1))
        return false;
    QByteArray pending;
    const int goalsBefore = goals().size();
    const auto pass = [&](bool all) {
        pending += bench.readAllStandardOutput();
        int end;
        while ((end = pending.indexOf('\n')) >= 0 || (all && !pending.isEmpty())) {
            const QString line = QString::fromUtf8(pending.left(end < 0 ? pending.size() : end));
            pending.remove(0, end < 0 ? pending.size() : end + 1);
            if (line.startsWith(QLatin1String("GOAL ")))
                goals() << line;
            out << line << "\n";
        }
        out.flush();
    };
    while (bench.state() != QProcess::NotRunning) {
        bench.waitForReadyRead(1000);
        pass(false);
    }
    pass(true);
    if (goals().size() == goalsBefore && name != QFileInfo(QCoreApplication::applicationFilePath()).fileName())
        goals() << QStringLiteral("GOAL %1: printed no goal line; its figures are above")
                       .arg(QStringList(QStringList{name} + arguments).join(QLatin1Char(' ')));
    return bench.exitStatus() == QProcess::NormalExit && bench.exitCode() == 0;
}

// The desktop figures (open, a click in the object tree, a page switch) of
// bench_guiopen beside this program, printed as it prints them.
bool runDesktop(QTextStream &out)
{
    return runBeside(QStringLiteral("bench_guiopen"), QStringList(), out);
}

// Every goal line of the run, together.
void printGoals(QTextStream &out)
{
    out << "\nGoals of this run (median (lowest-highest) of " << kRuns << " or more interleaved pairs):\n";
    for (const QString &line : qAsConst(goals()))
        out << "  " << line.mid(5) << "\n";
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    // The console program reads user settings: a home of its own.
    const BenchApp::Home home;
    QCoreApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{if-critical}%{message}%{endif}"));
    QTextStream out(stdout);
    const QStringList arguments = app.arguments();
    const int save = arguments.indexOf(QStringLiteral("--save-project"));
    if (save > 0 && save + 2 < arguments.size()) {
        return buildProject(arguments.at(save + 1).toInt(), arguments.at(save + 2)) ? 0 : 1;
    }
    const int saveFiles = arguments.indexOf(QStringLiteral("--save-import-files"));
    if (saveFiles > 0 && saveFiles + 1 < arguments.size()) {
        const QDir folder(arguments.at(saveFiles + 1));
        return writeEds(folder.filePath(QStringLiteral("50mb.eds")), 7137, 60, "const")
                && writeEmptyProject(folder.filePath(QStringLiteral("empty.qvxp")))
            ? 0
            : 1;
    }
    const bool runsOnly = app.arguments().contains(QStringLiteral("--run"));
    const bool consoleImportOnly = app.arguments().contains(QStringLiteral("--console-import"));
    const bool importOnly = app.arguments().contains(QStringLiteral("--import"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    if (consoleImportOnly) {
        const bool ok = benchConsoleImport(dir, out);
        printGoals(out);
        return ok ? 0 : 1;
    }
    if (app.arguments().contains(QStringLiteral("--desktop")))
        return runDesktop(out) ? 0 : 1;
    if (!importOnly && !benchRuns(dir, out))
        return 1;
    if (importOnly)
        return benchImport(dir, out) ? 0 : 1;
    if (runsOnly) {
        printGoals(out);
        return 0;
    }
    if (!benchConsoleImport(dir, out))
        return 1;
    // The import's peak memory is measured in a process of its own, which
    // holds nothing of the runs before.
    if (!runBeside(QFileInfo(QCoreApplication::applicationFilePath()).fileName(), {QStringLiteral("--import")}, out))
        return 1;
    // The text form against its floors, where its benchmark is built beside
    // this one.
    if (!runBeside(QStringLiteral("bench_objectdatabase"), {QStringLiteral("--text-form")}, out))
        return 1;
    const bool desktop = runDesktop(out);
    printGoals(out);
    return desktop ? 0 : 1;
}
