// The whole console run as a build script starts it, `zvx_cli -project
// p.qvxp` (open, model check, every generator the project's settings switch
// on, end), on projects of 1,000, 2,000, 4,000 and 8,000 objects of 8
// sub-objects each, beside the floor measured on the same file in the same
// run: `sqlite3 p.qvxp .dump > /dev/null`. The project is the pump example
// (which passes the model check) with the objects added from 0x3000 on,
// their sub-objects typed and implemented as in the object dictionary
// benchmark; each sub-object but sub-index 0 asks for a limit check that the
// project switches off, so the check of 4,000 objects reports 28,000
// warnings. Each figure is the best of three runs, wall time and the CPU
// time of the same child run with the ratio of each, as the machine may be
// shared. The last lines give how the run grows from 2,000 to 8,000
// objects and from 1,000 to 4,000, and the CPU time of 4,000 objects
// against its floor; then the console program's import, check and save of
// the 50 MB EDS file (7,137 record objects of 60 sub-objects) against a
// Python parse of the same file; then the import alone into a new project
// with its time and peak resident memory against the file's size; last the
// desktop's figures of bench_guiopen (open, a click in the object tree, a
// page switch: median of five rounds with their spread).
//   bench_run            all of it
//   bench_run --run      the console runs only
//   bench_run --import   the 50 MB import only
//   bench_run --desktop  the desktop's figures only
//   bench_run --console-import
//                        the 50 MB import, check and save by zvx_cli only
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

bool benchRuns(const QTemporaryDir &dir, QTextStream &out)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/zvx_cli");
    if (!QFileInfo(program).isExecutable()) {
        out << "zvx_cli not found beside the benchmark\n";
        return false;
    }
    out << "zvx_cli -project p.qvxp (open, check, every generator, end) against sqlite3 p.qvxp .dump, "
        << kSubs << " sub-objects per object, best of 3\n";
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        out << "sqlite3 not found\n";
        return false;
    }
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9\n")
               .arg(QStringLiteral("objects"), 8)
               .arg(QStringLiteral(".dump ms"), 9)
               .arg(QStringLiteral("run ms"), 9)
               .arg(QStringLiteral("run/.dump"), 10)
               .arg(QStringLiteral(".dump CPU"), 10)
               .arg(QStringLiteral("run CPU"), 9)
               .arg(QStringLiteral("CPU ratio"), 10)
               .arg(QStringLiteral("peak MB"), 8)
               .arg(QStringLiteral("written"), 20);
    out.flush();
    QMap<int, double> times;
    QMap<int, double> cpuTimes;
    QMap<int, double> dumpCpuTimes;
    for (const int objects : {1000, 2000, 4000, 8000}) {
        const QString folder = dir.filePath(QStringLiteral("run%1").arg(objects));
        QDir().mkpath(folder);
        const QString project = folder + QStringLiteral("/bench.qvxp");
        if (!buildProject(objects, project)) {
            out << "building the project failed\n";
            return false;
        }
        // The floor as the sqlite3 shell gives it, wall and CPU time of the
        // best of three runs, as for the console program.
        ChildRun floor;
        for (int attempt = 0; attempt < 3; ++attempt) {
            ChildRun run;
            if (!runChild(shell, {project, QStringLiteral(".dump")}, folder, run) || run.exitCode != 0) {
                out << "sqlite3 failed on " << project << "\n";
                return false;
            }
            if (floor.ms < 0 || run.ms < floor.ms)
                floor = run;
        }
        ChildRun best;
        for (int attempt = 0; attempt < 3; ++attempt) {
            ChildRun run;
            if (!runChild(program, {QStringLiteral("-project"), project}, folder, run) || run.exitCode != 0) {
                out << "zvx_cli failed on " << objects << " objects (exit " << run.exitCode << ")\n";
                return false;
            }
            if (best.ms < 0 || run.ms < best.ms)
                best = run;
        }
        int files = 0;
        const qint64 bytes = folderBytes(folder, files);
        times.insert(objects, best.ms);
        cpuTimes.insert(objects, best.cpuMs);
        dumpCpuTimes.insert(objects, floor.cpuMs);
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9\n")
                   .arg(objects, 8)
                   .arg(floor.ms, 9, 'f', 1)
                   .arg(best.ms, 9, 'f', 1)
                   .arg(BenchFloor::ratio(best.ms, floor.ms), 10)
                   .arg(floor.cpuMs, 10, 'f', 1)
                   .arg(best.cpuMs, 9, 'f', 1)
                   .arg(BenchFloor::ratio(best.cpuMs, floor.cpuMs), 10)
                   .arg(best.peakMb, 8, 'f', 0)
                   .arg(QStringLiteral("%1 files, %2 MB").arg(files).arg(bytes / 1048576.0, 0, 'f', 1), 20);
        out.flush();
        QDir(folder).removeRecursively();
    }
    out << QStringLiteral("time(8,000)/time(2,000): %1 (CPU time %2)\n")
               .arg(times.value(8000) / times.value(2000), 0, 'f', 2)
               .arg(cpuTimes.value(8000) / cpuTimes.value(2000), 0, 'f', 2);
    out << QStringLiteral("4,000 objects, CPU time against .dump: %1 (floor 3.0x)\n")
               .arg(BenchFloor::ratio(cpuTimes.value(4000), dumpCpuTimes.value(4000)));
    out << QStringLiteral("CPU time(4,000)/time(1,000): %1 (floor 4.3)\n")
               .arg(cpuTimes.value(4000) / cpuTimes.value(1000), 0, 'f', 2);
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

// The best of three child runs by wall time; false when one failed or its
// exit code is not one of accepted.
bool bestChildRun(const QString &program, const QStringList &arguments, const QString &folder,
                  const QList<int> &accepted, const std::function<void()> &before, ChildRun &best)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        before();
        ChildRun run;
        if (!runChild(program, arguments, folder, run) || !accepted.contains(run.exitCode))
            return false;
        if (best.ms < 0 || run.ms < best.ms)
            best = run;
    }
    return true;
}

// The console program importing the 50 MB EDS file into an empty project,
// checking it and saving it (`zvx_cli -project empty.qvxp -import 50mb.eds
// -s`; the empty project fails the check, so nothing is generated), against
// python-canopen's parse of the same file alone. Where python-canopen is
// not installed the floor is Python's configparser reading the file, the
// first step of python-canopen's parse and so less than all of it. Every
// sub-index 0 is "const", so the check corrects its implementation type in
// every object. Each figure is the best of three runs by wall time.
bool benchConsoleImport(const QTemporaryDir &dir, QTextStream &out)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/zvx_cli");
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!QFileInfo(program).isExecutable() || python.isEmpty()) {
        out << "zvx_cli or python3 not found\n";
        return false;
    }
    const QString folder = dir.filePath(QStringLiteral("consoleimport"));
    QDir().mkpath(folder);
    const QString eds = folder + QStringLiteral("/50mb.eds");
    const QString empty = folder + QStringLiteral("/empty.qvxp");
    const QString project = folder + QStringLiteral("/project.qvxp");
    {
        ObjectDataBase db;
        if (!writeEds(eds, 7137, 60, "const") || !db.createNewDataBase() || !db.saveDataBase(empty)) {
            out << "cannot write the files of the console import\n";
            return false;
        }
    }
    const double fileMb = QFileInfo(eds).size() / 1048576.0;

    ChildRun probe;
    const bool canopen = runChild(python, {QStringLiteral("-c"), QStringLiteral("import canopen")}, folder, probe)
        && probe.exitCode == 0;
    const QString parse = canopen
        ? QStringLiteral("import sys, canopen\ncanopen.import_od(sys.argv[1])\n")
        : QStringLiteral("import sys, configparser\n"
                         "p = configparser.RawConfigParser(inline_comment_prefixes=(';',))\n"
                         "p.optionxform = str\n"
                         "p.read(sys.argv[1], encoding='latin-1')\n");
    ChildRun floor;
    if (!bestChildRun(python, {QStringLiteral("-c"), parse, eds}, folder, {0}, [] {}, floor)) {
        out << "python3 failed on " << eds << "\n";
        return false;
    }
    ChildRun best;
    const auto fresh = [&] {
        QFile::remove(project);
        QFile::remove(project + QStringLiteral(".bak"));
        QFile::copy(empty, project);
    };
    // 7: the check of the empty project fails, and the project is saved.
    if (!bestChildRun(program,
                      {QStringLiteral("-project"), project, QStringLiteral("-import"), eds, QStringLiteral("-s")},
                      folder, {0, 7}, fresh, best)) {
        out << "zvx_cli failed on the import of " << eds << "\n";
        return false;
    }
    out << QStringLiteral("zvx_cli -project empty.qvxp -import 50mb.eds -s (%1 MB, 7137 objects x 60 "
                          "sub-objects) against %2 of the same file, best of 3\n")
               .arg(fileMb, 0, 'f', 1)
               .arg(canopen ? QStringLiteral("python-canopen's parse")
                            : QStringLiteral("configparser's read (python-canopen is not installed)"));
    out << QStringLiteral("  zvx_cli %1 ms (CPU %2 ms), python %3 ms (CPU %4 ms): %5 (CPU %6; floor 0.1x)\n")
               .arg(best.ms, 0, 'f', 0)
               .arg(best.cpuMs, 0, 'f', 0)
               .arg(floor.ms, 0, 'f', 0)
               .arg(floor.cpuMs, 0, 'f', 0)
               .arg(best.ms / floor.ms, 0, 'f', 3)
               .arg(best.cpuMs / floor.cpuMs, 0, 'f', 3);
    out << QStringLiteral("  zvx_cli peak resident %1 MB: %2x the file (floor 3.0x)\n")
               .arg(best.peakMb, 0, 'f', 0)
               .arg(best.peakMb / fileMb, 0, 'f', 2);
    out.flush();
    QDir(folder).removeRecursively();
    return true;
}

// The desktop figures (open, a click in the object tree, a page switch) of
// bench_guiopen beside this program, printed as it prints them.
bool runDesktop(QTextStream &out)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_guiopen");
    if (!QFileInfo(program).isExecutable()) {
        out << "bench_guiopen not found beside the benchmark\n";
        return false;
    }
    out.flush();
    QProcess desktop;
    desktop.setProcessChannelMode(QProcess::ForwardedChannels);
    desktop.start(program, QStringList());
    return desktop.waitForFinished(-1) && desktop.exitStatus() == QProcess::NormalExit && desktop.exitCode() == 0;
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
    const bool runsOnly = app.arguments().contains(QStringLiteral("--run"));
    const bool consoleImportOnly = app.arguments().contains(QStringLiteral("--console-import"));
    const bool importOnly = app.arguments().contains(QStringLiteral("--import"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    if (consoleImportOnly)
        return benchConsoleImport(dir, out) ? 0 : 1;
    if (app.arguments().contains(QStringLiteral("--desktop")))
        return runDesktop(out) ? 0 : 1;
    if (!importOnly && !benchRuns(dir, out))
        return 1;
    if (importOnly)
        return benchImport(dir, out) ? 0 : 1;
    if (runsOnly)
        return 0;
    if (!benchConsoleImport(dir, out))
        return 1;
    // The import's peak memory is measured in a process of its own, which
    // holds nothing of the runs before.
    out.flush();
    QProcess import;
    import.setProcessChannelMode(QProcess::ForwardedChannels);
    import.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import")});
    if (!import.waitForFinished(-1) || import.exitStatus() != QProcess::NormalExit || import.exitCode() != 0)
        return 1;
    return runDesktop(out) ? 0 : 1;
}
