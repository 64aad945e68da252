// Lines with many raw CAN messages or J1939 parameter groups.
// The console run as a build script starts it, `zvx_cli -project p.qvxp`
// (open, model check, every generator, end), on the gateway example whose
// raw CAN line 2 has 1,000, 4,000 and 20,000 messages more, or whose J1939
// line 1 has as many parameter groups more; each message and group has
// four 16-bit signals, two managed by the stack and two in application
// variables; half of them are transmitted, half received. Then the raw CAN
// DBC import of 1,000, 10,000 and 50,000 messages of eight signals into
// the staging line of a new database, and what the import dialog does
// next: each staged message listed with its name and whether the project
// has it, and each copied into line 0 of the project. Each figure is the
// best of three runs, wall time and CPU time, as the machine may be shared;
// the last line of each row gives how it grows from its smallest to its
// largest size (20 and 50 times the size).
//   bench_lines            all of it
//   bench_lines --run      the console runs only
//   bench_lines --dbc      the DBC imports only
//   bench_lines --save-project canids|pgns <count> <file>
//                          saves a benchmark project

#include "benchapp.h"
#include "dbcbenchfile.h"
#include "childrun.h"
#include "objectdatabase.h"
#include "rawcandbcimporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr quint8 kJ1939Line = 1;
constexpr quint8 kRawCanLine = 2;
constexpr quint8 kReceive = 0x77;
constexpr quint8 kTransmit = 0x55;
constexpr int kSignals = 4;

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// The gateway example with count raw CAN messages (rawCan) or count
// parameter groups added, saved at path.
bool buildProject(bool rawCan, int count, const QString &path)
{
    ObjectDataBase db;
    if (!db.openDataBase(QStringLiteral(ZVX_EXAMPLES_DIR "/gateway.qvxp"), true))
        return false;
    QList<ObjectDataBase::CANIDWithElements> messages;
    QList<ObjectDataBase::PGNWithSPNs> groups;
    for (int i = 0; i < count; ++i) {
        const quint8 direction = i % 2 ? kReceive : kTransmit;
        if (rawCan) {
            ObjectDataBase::CANIDWithElements message;
            // Extended identifiers, clear of the example's own.
            message.id = 0x80000000u | (0x100000u + quint32(i));
            message.data.name = QStringLiteral("Message_%1").arg(i);
            message.data.direction = direction;
            message.data.cycletime_ms = quint16(10 * (i % 100 + 1));
            message.data.mappingcount = kSignals;
            for (int s = 0; s < kSignals; ++s) {
                ObjectDataBase::DataElement element;
                element.number = quint32(s + 1);
                element.name = QStringLiteral("Signal_%1").arg(s);
                element.datatype = CAN::UNSIGNED16;
                element.pos = quint8(s * 16);
                element.bitsize = 16;
                // Managed by the stack, or kept in an application variable.
                element.implementation = quint8(s % 2 ? 2 : 0);
                if (s % 2)
                    element.varname = QStringLiteral("message_%1_signal_%2").arg(i).arg(s);
                message.elements.append(element);
            }
            messages.append(message);
        } else {
            ObjectDataBase::PGNWithSPNs group;
            group.number = 0x10000u + quint32(i);
            group.data.name = QStringLiteral("Group_%1").arg(i);
            group.data.direction = direction;
            group.data.priority = 6;
            group.data.cycletime_ms = quint16(10 * (i % 100 + 1));
            group.data.mappingcount = kSignals;
            for (int s = 0; s < kSignals; ++s) {
                ObjectDataBase::SPN spn;
                spn.spnnumber = quint32(100000 + i * kSignals + s);
                spn.name = QStringLiteral("Spn_%1").arg(s);
                spn.datatype = CAN::UNSIGNED16;
                spn.pos = quint8(s * 16);
                spn.bitsize = 16;
                spn.implementation = quint8(s % 2 ? 2 : 0);
                if (s % 2)
                    spn.varname = QStringLiteral("group_%1_spn_%2").arg(i).arg(s);
                group.spns.append(spn);
            }
            groups.append(group);
        }
    }
    const bool added = rawCan ? db.replaceCANIDsWithElements(kRawCanLine, messages)
                              : db.addPGNsWithSPNs(kJ1939Line, groups);
    return added && db.saveDataBase(path);
}

const int kCounts[] = {1000, 4000, 20000};

bool benchRuns(const QTemporaryDir &dir)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/zvx_cli");
    if (!QFileInfo(program).isExecutable()) {
        std::printf("zvx_cli not found beside the benchmark\n");
        return false;
    }
    std::printf("zvx_cli -project p.qvxp (open, check, every generator, end) on the gateway example, "
                "%d signals per message or group, best of 3\n",
                kSignals);
    for (const bool rawCan : {true, false}) {
        const char *what = rawCan ? "CAN-IDs" : "PGNs";
        double first = 0;
        double firstCpu = 0;
        double last = 0;
        double lastCpu = 0;
        for (const int count : kCounts) {
            const QString folder = dir.filePath(QStringLiteral("%1%2").arg(QLatin1String(what)).arg(count));
            QDir().mkpath(folder);
            const QString project = folder + QStringLiteral("/bench.qvxp");
            if (!buildProject(rawCan, count, project)) {
                std::printf("building the project of %d %s failed\n", count, what);
                return false;
            }
            ChildRun best;
            for (int attempt = 0; attempt < 3; ++attempt) {
                ChildRun run;
                if (!runChild(program, {QStringLiteral("-project"), project}, folder, run) || run.exitCode != 0) {
                    std::printf("zvx_cli failed on %d %s (exit %d)\n", count, what, run.exitCode);
                    return false;
                }
                if (best.ms < 0 || run.ms < best.ms)
                    best = run;
            }
            std::printf("%6d %-8s run %9.1f ms   CPU %9.1f ms\n", count, what, best.ms, best.cpuMs);
            std::fflush(stdout);
            if (count == kCounts[0]) {
                first = best.ms;
                firstCpu = best.cpuMs;
            }
            last = best.ms;
            lastCpu = best.cpuMs;
            QDir(folder).removeRecursively();
        }
        std::printf("%s: time(20,000)/time(1,000) %.1f (CPU time %.1f; 20 times the size)\n", what,
                    last / first, lastCpu / firstCpu);
    }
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

struct ImportRun
{
    double ms = -1;
    double cpuMs = 0;
    // The listing and copy into the project's line that follow.
    double copyMs = 0;
    double copyCpuMs = 0;
    int stored = 0;
    int copied = 0;
};

// One raw CAN DBC import into the staging line of a new database, then
// what the import dialog does with it: every staged message listed with
// its name and whether the project has it, and every one copied into line
// 0 of the project.
bool importOnce(const QString &path, ImportRun &run)
{
    constexpr quint8 staging = 255;
    auto db = std::make_unique<ObjectDataBase>();
    auto project = std::make_unique<ObjectDataBase>();
    if (!db->createNewDataBase() || !db->addNode(staging, ObjectDataBase::NODE_DATA_T())
        || !project->createNewDataBase())
        return false;
    RawCanDBCImporter importer;
    importer.setDatabase(db.get());
    importer.setActiveLine(staging);
    importer.setImportFileName(path);
    importer.directionFilter = kTransmit;
    QElapsedTimer timer;
    double cpuBefore = processCpuMs();
    timer.start();
    importer.startImport();
    importer.wait();
    run.ms = timer.nsecsElapsed() / 1e6;
    run.cpuMs = processCpuMs() - cpuBefore;

    cpuBefore = processCpuMs();
    timer.restart();
    const QList<quint32> ids = db->getCANIDs(staging, kTransmit);
    int listed = 0;
    for (const quint32 id : ids) {
        listed += db->getCANIDName(staging, id, kTransmit).isEmpty() ? 0 : 1;
        listed += project->existsCANID(0, id, kTransmit) ? 1 : 0;
    }
    run.copied = 0;
    for (const quint32 id : ids) {
        if (db->existsCANID(staging, id, kTransmit)
            && project->copyCANIDFromDatabase(db.get(), staging, 0, id, kTransmit, kTransmit, 0))
            ++run.copied;
    }
    run.copyMs = timer.nsecsElapsed() / 1e6;
    run.copyCpuMs = processCpuMs() - cpuBefore;
    run.stored = ids.size();
    return listed >= 0;
}

bool benchDbc(const QTemporaryDir &dir)
{
    std::printf("raw CAN DBC import into the staging line, %d signals per message, then listed and copied "
                "into line 0 of a project as the import dialog does\n",
                DbcBenchFile::kSignals);
    const int sizes[] = {1000, 10000, 50000};
    QList<ImportRun> best;
    for (const int messages : sizes) {
        const QString path = dir.filePath(QStringLiteral("bench%1.dbc").arg(messages));
        if (!DbcBenchFile::write(path, messages))
            return false;
        ImportRun fastest;
        for (int attempt = 0; attempt < 3; ++attempt) {
            ImportRun run;
            if (!importOnce(path, run))
                return false;
            if (fastest.ms < 0 || run.ms + run.copyMs < fastest.ms + fastest.copyMs)
                fastest = run;
        }
        std::printf("%6d messages (%lld bytes): import %9.1f ms (CPU %9.1f ms, %d CAN-IDs stored); "
                    "list and copy %9.1f ms (CPU %9.1f ms, %d copied)\n",
                    messages, static_cast<long long>(QFileInfo(path).size()), fastest.ms, fastest.cpuMs,
                    fastest.stored, fastest.copyMs, fastest.copyCpuMs, fastest.copied);
        std::fflush(stdout);
        best.append(fastest);
        QFile::remove(path);
    }
    const ImportRun &first = best.first();
    const ImportRun &last = best.last();
    std::printf("DBC import: time(50,000)/time(1,000) %.1f (CPU time %.1f); list and copy %.1f (CPU time %.1f); "
                "50 times the size\n",
                last.ms / first.ms, last.cpuMs / first.cpuMs, last.copyMs / first.copyMs,
                last.copyCpuMs / first.copyCpuMs);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The console program reads user settings: a home of its own.
    const BenchApp::Home home;
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    const QStringList arguments = app.arguments();
    const int save = arguments.indexOf(QStringLiteral("--save-project"));
    if (save > 0 && save + 3 < arguments.size())
        return buildProject(arguments.at(save + 1) == QLatin1String("canids"), arguments.at(save + 2).toInt(),
                            arguments.at(save + 3))
            ? 0
            : 1;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const bool runsOnly = arguments.contains(QStringLiteral("--run"));
    const bool dbcOnly = arguments.contains(QStringLiteral("--dbc"));
    if (!dbcOnly && !benchRuns(dir))
        return 1;
    if (!runsOnly && !benchDbc(dir))
        return 1;
    return 0;
}
