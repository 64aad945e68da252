// Checks the project and generates gen_objdict.c for projects of 1,000,
// 2,000, 4,000 and 8,000 objects (4 lines, 8 sub-objects each, a few PDOs
// per line), and prints each time beside the floor measured on the same
// project file: `sqlite3 file .dump > /dev/null`, each the best of three
// runs. The last line gives how the times grow from 2,000 to 8,000 objects.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include "benchfloor.h"
#include "modelchecker.h"
#include "objdictgenerator.h"
#include "objdictbenchproject.h"
#include "objectdatabase.h"

namespace {

using namespace ObjDictBench;

struct Figures
{
    double checkMs = 0;
    double generateMs = 0;
};

bool run(QTextStream &out, int objects, Figures &figures)
{
    QTemporaryDir folder;
    QElapsedTimer timer;
    timer.start();
    ObjectDataBase db;
    if (!buildProject(db, objects / kLines)) {
        out << "building the project failed\n";
        return false;
    }
    const double buildMs = timer.nsecsElapsed() / 1e6;
    const QString projectFile = folder.filePath(QStringLiteral("bench.qvxp"));
    db.saveDataBase(projectFile);
    const double dump = BenchFloor::dumpMs(projectFile);

    // The checks of a generation run (with the caches the run fills first):
    // the whole project, then each line; then the generation. The machine may be busy: the best of three runs
    // of each, as for the floor.
    quint32 errors = 0;
    bool failed = false;
    figures.checkMs = -1;
    figures.generateMs = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        timer.restart();
        errors = 0;
        // The caches a generation run fills before its checks.
        for (quint8 line = 0; line < kLines; ++line) {
            db.cacheAllSubs(line, 0);
            db.cacheAllSubNames(line, 0);
        }
        db.cacheStrings();
        {
            ModelChecker checker;
            errors += checker.startGlobalCheck(&db);
            for (quint8 line = 0; line < kLines; ++line) {
                bool corrected = false;
                errors += checker.startCANopenCheck(line, &db, corrected);
            }
        }
        const double checkMs = timer.nsecsElapsed() / 1e6;

        ObjDictGenerator generator(false);
        generator.setOutputDirectory(folder.path());
        generator.setDataBase(&db);
        generator.setProjectName(QStringLiteral("bench"));
        generator.setActiveLine(0);
        timer.restart();
        generator.startGeneration();
        generator.wait();
        if (generator.getWorkerThread())
            generator.getWorkerThread()->wait();
        const double generateMs = timer.nsecsElapsed() / 1e6;
        db.clearAllCachedSubs();
        db.clearCachedSubNames();
        failed = failed || generator.getWasError();
        figures.checkMs = figures.checkMs < 0 ? checkMs : qMin(figures.checkMs, checkMs);
        figures.generateMs = figures.generateMs < 0 ? generateMs : qMin(figures.generateMs, generateMs);
    }
    const QFileInfo file(folder.filePath(QStringLiteral("gen_objdict.c")));
    out << QStringLiteral("%1 %2 %3 %4 %5 %6")
               .arg(objects, 8)
               .arg(buildMs, 10, 'f', 1)
               .arg(dump, 10, 'f', 1)
               .arg(figures.checkMs, 10, 'f', 1)
               .arg(figures.generateMs, 12, 'f', 1)
               .arg(BenchFloor::ratio(figures.checkMs + figures.generateMs, dump), 16)
        << "   (" << file.size() << " bytes" << (failed ? ", FAILED" : "") << ", " << errors
        << " check errors)\n";
    out.flush();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{if-critical}%{message}%{endif}"));
    QTextStream out(stdout);
    out << "Check and gen_objdict.c against the floor (" << kLines << " lines, " << kSubs
        << " sub-objects per object)\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
               .arg(QStringLiteral("objects"), 8)
               .arg(QStringLiteral("build ms"), 10)
               .arg(QStringLiteral(".dump ms"), 10)
               .arg(QStringLiteral("check ms"), 10)
               .arg(QStringLiteral("generate ms"), 12)
               .arg(QStringLiteral("(check+gen)/.dump"), 16);
    QMap<int, Figures> figures;
    for (const int objects : {1000, 2000, 4000, 8000}) {
        Figures f;
        if (run(out, objects, f))
            figures.insert(objects, f);
    }
    if (figures.contains(2000) && figures.contains(8000))
        out << QStringLiteral("time(8,000)/time(2,000): check %1, generation %2\n")
                   .arg(figures.value(8000).checkMs / figures.value(2000).checkMs, 0, 'f', 2)
                   .arg(figures.value(8000).generateMs / figures.value(2000).generateMs, 0, 'f', 2);
    out << QStringLiteral("peak resident memory: %1 MB\n").arg(BenchFloor::peakRssMb(), 0, 'f', 0);
    return 0;
}
