// Times gen_objdict.c for the benchmark project (4 lines x 1,000 objects x
// 8 sub-objects) and for one four times as large (4 lines x 4,000 objects),
// each with a few PDOs per line. Prints the time of building the project
// and of the generation.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include "objdictgenerator.h"
#include "objdictbenchproject.h"
#include "objectdatabase.h"

namespace {

using namespace ObjDictBench;

void run(QTextStream &out, int objects)
{
    QElapsedTimer timer;
    timer.start();
    ObjectDataBase db;
    if (!buildProject(db, objects)) {
        out << "building the project failed\n";
        return;
    }
    const qint64 buildMs = timer.elapsed();

    QTemporaryDir folder;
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
    const qint64 generateMs = timer.elapsed();
    const QFileInfo file(folder.filePath(QStringLiteral("gen_objdict.c")));
    out << kLines << " lines x " << objects << " objects x " << kSubs << " sub-objects: project built in "
        << buildMs << " ms, gen_objdict.c (" << file.size() << " bytes" << (generator.getWasError() ? ", FAILED" : "")
        << ") in " << generateMs << " ms\n";
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{if-critical}%{message}%{endif}"));
    QTextStream out(stdout);
    run(out, 1000);
    run(out, 4000);
    return 0;
}
