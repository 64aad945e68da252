// Times the import of two large generated EDS files into line 0 of a new
// project, on the importer's worker thread as the console program runs it,
// and prints time and peak resident memory of each:
//   - 2,000 record objects with ten sub-objects each plus sub-index 0
//     (about 2.9 MB);
//   - 7,137 record objects with sixty sub-objects each plus sub-index 0
//     (about 50 MB, 435,357 sub-objects).
// The parser alone (no database) is timed on the same files too.
// Then the desktop program's start-up reference import of the compiled-in
// CiA 302 profile into the staging line of a second database.
// The 2.9 MB file is imported five times, the 50 MB file three times, each
// into a new project.
// Then files of 1,000, 2,000, 4,000 and 8,000 objects with twelve
// sub-objects each (from 0x3000 on): the import alone in this process, and
// the console program as a build script runs it, `zvx_cli -project p
// -import f.eds -s` (import, check, generation and save), into the pump
// example saved as a project file (.qvxp) and as a text form (.qvxt); time
// and peak resident memory of each child run, the best of three, and how
// the times grow from 2,000 to 8,000 objects.
//   bench_import           all of it
//   bench_import --small   the 2.9 MB file and the console runs only
//   bench_import --once    the 50 MB file imported once

#include "childrun.h"
#include "codbimporter.h"
#include "edsimporter.h"
#include "edsparser.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>
#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Peak resident memory of the process in MB (VmHWM), and its reset so that
// each file is measured on its own.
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

bool writeEds(const QString &path, int objects, int subsPerObject, int firstIndex = 0x2000)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "[FileInfo]\nFileVersion=1\n[DeviceInfo]\nVendorName=Bench\nNrOfRXPDO=4\nNrOfTXPDO=4\n";
    out << "[ManufacturerObjects]\nSupportedObjects=" << objects << "\n";
    for (int i = 0; i < objects; ++i)
        out << (i + 1) << "=0x" << QString::number(firstIndex + i, 16).toUpper() << "\n";
    for (int i = 0; i < objects; ++i) {
        const QString index = QString::number(firstIndex + i, 16).toUpper();
        out << "\n[" << index << "]\nParameterName=Object " << i << "\nObjectType=0x9\nSubNumber="
            << subsPerObject + 1 << "\n";
        out << ";;Object " << i << " of the benchmark\n";
        out << "\n[" << index << "sub0]\nParameterName=Highest sub-index supported\nDataType=0x0005\n"
            << "AccessType=ro\nDefaultValue=" << subsPerObject << "\n";
        for (int s = 1; s <= subsPerObject; ++s) {
            out << "\n[" << index << "sub" << QString::number(s, 16) << "]\nParameterName=Value " << s
                << "\nDataType=0x0007\nAccessType=rw\nPDOMapping=1\nDefaultValue=$NODEID+" << s
                << "\nLowLimit=0\nHighLimit=1000\n";
        }
    }
    out.flush();
    return out.status() == QTextStream::Ok && file.error() == QFile::NoError;
}

// Parser alone: records counted, not stored.
class Counter : public QObject
{
public:
    int objects = 0;
    int subs = 0;
};

// One import of the file into line 0 of a new project, kept in db; time in
// ms, peak resident memory raised to the run's.
bool importOnce(const QString &path, std::unique_ptr<ObjectDataBase> &db, qint64 &ms, double &peak)
{
    db.reset();
    resetPeakResident();
    db.reset(new ObjectDataBase);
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
    timer.start();
    importer.startImport();
    importer.wait();
    ms = timer.elapsed();
    peak = qMax(peak, peakResidentMb());
    if (!error.isEmpty()) {
        std::printf("import failed: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

bool benchFile(const QTemporaryDir &dir, const char *label, int objects, int subsPerObject, int runs)
{
    const QString path = dir.filePath(QStringLiteral("%1.eds").arg(QLatin1String(label)));
    if (!writeEds(path, objects, subsPerObject)) {
        std::printf("cannot write %s\n", qPrintable(path));
        return false;
    }
    const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);

    resetPeakResident();
    QElapsedTimer timer;
    Counter counter;
    {
        EdsParser parser;
        QObject::connect(&parser, &EdsParser::newIndex, &counter, [&counter](const CANopen::CANopenIndex &) {
            ++counter.objects;
        });
        QObject::connect(&parser, &EdsParser::newSubIndex, &counter, [&counter](const CANopenSubindex &) {
            ++counter.subs;
        });
        timer.start();
        if (!parser.LoadEds(path)) {
            std::printf("parse failed: %s\n", qPrintable(parser.getLastError()));
            return false;
        }
    }
    const qint64 parseMs = timer.elapsed();
    const double parsePeak = peakResidentMb();

    // Each run into a new project; the machine may be busy, so the best
    // and the median of the runs are printed.
    QList<qint64> times;
    double peak = 0;
    std::unique_ptr<ObjectDataBase> db;
    for (int run = 0; run < runs; ++run) {
        qint64 ms = 0;
        if (!importOnce(path, db, ms, peak))
            return false;
        times << ms;
    }
    std::sort(times.begin(), times.end());

    int subs = 0;
    const QList<quint16> indices = db->getIndices(0, 0x2000, quint16(0x2000 + objects - 1));
    for (quint16 index : indices)
        subs += db->getSubIndices(0, index, 0).size();
    db.reset();
    std::printf("EDS import %s: %d objects x %d sub-objects (%.1f MB): %lld ms (best of %d runs, median %lld ms), "
                "peak resident %.0f MB; %d objects and %d sub-objects stored\n",
                label, objects, subsPerObject, fileMb, static_cast<long long>(times.first()), runs,
                static_cast<long long>(times.at(times.size() / 2)), peak, int(indices.size()), subs);
    std::printf("  parser alone: %lld ms, peak resident %.0f MB, %d objects and %d sub-objects reported\n",
                static_cast<long long>(parseMs), parsePeak, counter.objects, counter.subs);
    std::fflush(stdout);
    return true;
}

// The reference import as at start-up: staging line made anew, profile
// without copies over 0x1000 to 0x1FFF. Several runs, the mean printed.
bool benchReferenceProfile()
{
    ObjectDataBase reference;
    if (!reference.createNewDataBase())
        return false;
    const quint8 staging = 255;
    const int runs = 5;
    qint64 total = 0;
    int referenceObjects = 0;
    int referenceSubs = 0;
    for (int run = 0; run < runs; ++run) {
        reference.delNode(staging);
        if (!reference.addNode(staging, ObjectDataBase::NODE_DATA_T()))
            return false;
        CODBImporter profile;
        profile.setDatabase(&reference);
        profile.setActiveLine(staging);
        profile.setIndexRange(0x1000, 0x1FFF);
        if (!profile.setImportFileName(QStringLiteral(":/codb/v302.codb")))
            return false;
        QElapsedTimer profileTimer;
        profileTimer.start();
        profile.startImport();
        profile.wait();
        total += profileTimer.elapsed();
        referenceObjects = 0;
        referenceSubs = 0;
        for (quint16 index : reference.getIndices(staging, 0x1000, 0x1FFF)) {
            ++referenceObjects;
            referenceSubs += reference.getSubIndices(staging, index, 0).size();
        }
    }
    std::printf("CiA 302 reference import (:/codb/v302.codb into line 255): %.1f ms (mean of %d); %d objects and "
                "%d sub-objects stored\n",
                double(total) / runs, runs, referenceObjects, referenceSubs);
    return true;
}

// The pump example with a granularity of 8 (the imported objects are
// mappable and the example maps dynamically), as project file or text form.
bool writeProject(const QTemporaryDir &dir, const QString &project)
{
    QFile example(QStringLiteral(ZVX_EXAMPLES_DIR "/pump.qvxt"));
    const QString text = dir.filePath(QStringLiteral("pump.qvxt"));
    if (!QFileInfo::exists(text)) {
        if (!example.open(QIODevice::ReadOnly))
            return false;
        QByteArray bytes = example.readAll();
        bytes.replace("\nGranularity=0\n", "\nGranularity=8\n");
        QFile copy(text);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
            return false;
    }
    ObjectDataBase db;
    return db.openDataBase(text, false) && db.saveDataBase(project);
}

bool benchConsole(const QTemporaryDir &dir)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/zvx_cli");
    if (!QFileInfo(program).isExecutable()) {
        std::printf("zvx_cli not found beside the benchmark\n");
        return false;
    }
    const int subs = 11; // and sub-index 0: twelve sub-objects
    std::printf("\nzvx_cli -project p -import f.eds -s (import, check, generation, save), objects x 12 "
                "sub-objects, best of 3 (the import alone: of 5); peak MB: %s\n",
                ChildRunDetail::spawner().isEmpty()
                    ? "of the child forked from this benchmark (bench_childspawn not built), so at least this "
                      "benchmark's own"
                    : "zvx_cli's own, started from bench_childspawn");
    std::printf("%8s %9s %10s %12s %10s %12s %10s\n", "objects", "EDS MB", "import ms", ".qvxp ms", "peak MB",
                ".qvxt ms", "peak MB");
    QMap<int, double> importTimes;
    QMap<int, double> qvxpTimes;
    QMap<int, double> qvxtTimes;
    for (const int objects : {1000, 2000, 4000, 8000}) {
        const QString eds = dir.filePath(QStringLiteral("console%1.eds").arg(objects));
        // From 0x3000 on: the example maps objects at 0x2000.
        if (!writeEds(eds, objects, subs, 0x3000))
            return false;
        // The import alone, in this process as above; it is short, so five
        // runs keep a busy machine out of its growth figure.
        qint64 importMs = -1;
        {
            std::unique_ptr<ObjectDataBase> db;
            double unused = 0;
            for (int run = 0; run < 5; ++run) {
                qint64 ms = 0;
                if (!importOnce(eds, db, ms, unused))
                    return false;
                importMs = importMs < 0 ? ms : std::min(importMs, ms);
            }
        }
        importTimes.insert(objects, double(importMs));
        double best[2] = {-1, -1};
        double peak[2] = {0, 0};
        int codes[2] = {0, 0};
        for (int kind = 0; kind < 2; ++kind) {
            const QString suffix = kind == 0 ? QStringLiteral("qvxp") : QStringLiteral("qvxt");
            for (int run = 0; run < 3; ++run) {
                // A new project each time, in a folder of its own for the
                // generated files.
                const QString folder = dir.filePath(QStringLiteral("console%1_%2_%3").arg(objects).arg(suffix).arg(run));
                QDir().mkpath(folder);
                const QString project = folder + QStringLiteral("/project.") + suffix;
                if (!writeProject(dir, project)) {
                    std::printf("cannot create %s\n", qPrintable(project));
                    return false;
                }
                ChildRun child;
                // 7: the model check failed (8,000 x 12 sub-objects are more
                // description rows than gen_objdict.c can address); -s saves
                // all the same.
                if (!runChild(program, {QStringLiteral("-project"), project, QStringLiteral("-import"), eds,
                                        QStringLiteral("-s")},
                              folder, child)
                    || (child.exitCode != 0 && child.exitCode != 7) || QFileInfo(project).size() < QFileInfo(eds).size() / 10) {
                    std::printf("zvx_cli failed on %s (exit %d)\n", qPrintable(project), child.exitCode);
                    return false;
                }
                codes[kind] = child.exitCode;
                best[kind] = best[kind] < 0 ? child.ms : std::min(best[kind], child.ms);
                peak[kind] = std::max(peak[kind], child.peakMb);
                QDir(folder).removeRecursively();
            }
        }
        qvxpTimes.insert(objects, best[0]);
        qvxtTimes.insert(objects, best[1]);
        std::printf("%8d %9.1f %10lld %12.0f %10.0f %12.0f %10.0f%s\n", objects,
                    double(QFileInfo(eds).size()) / (1024.0 * 1024.0), static_cast<long long>(importMs), best[0],
                    peak[0], best[1], peak[1],
                    codes[0] == 7 || codes[1] == 7 ? "   (model check failed, saved)" : "");
        std::fflush(stdout);
    }
    std::printf("time(8,000)/time(2,000): import %.2f, zvx_cli .qvxp %.2f, .qvxt %.2f\n",
                importTimes.value(8000) / importTimes.value(2000), qvxpTimes.value(8000) / qvxpTimes.value(2000),
                qvxtTimes.value(8000) / qvxtTimes.value(2000));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool smallOnly = app.arguments().contains(QStringLiteral("--small"));
    const int runs50 = app.arguments().contains(QStringLiteral("--once")) ? 1 : 3;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    if (!benchFile(dir, "2.9 MB", 2000, 10, 5))
        return 1;
    if (!smallOnly && !benchFile(dir, "50 MB", 7137, 60, runs50))
        return 1;
    if (!benchReferenceProfile())
        return 1;
    if (!benchConsole(dir))
        return 1;
    return 0;
}
