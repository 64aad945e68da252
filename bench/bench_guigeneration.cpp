// Generates one project twice in the same run: through the desktop
// program's main window (offscreen, shown, the "Generator Output" page
// current) and with the console program zvx_cli, and prints both times and
// their ratio. The project is the pump example with 2,000 manufacturer
// objects of 11 sub-indices each; every sub-index asks for a limit check
// that the project switches off, so the model check reports 22,000
// warnings, each with a link to its sub-index.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <time.h>

#include "benchapp.h"
#include "desktopsession.h"
#include "generatoroutputform.h"
#include "objectdatabase.h"
#include "qvxmainwindow.h"

namespace {

constexpr int kObjects = 2000;
constexpr int kSubs = 11;
// Above the pump example's own objects.
constexpr quint16 kFirstIndex = 0x3000;

// CPU time of this process, or of its ended children, in ms: the figures
// beside the wall times on a machine that others share.
double cpuMs(int who)
{
    struct rusage usage;
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Run
{
    double wallMs = -1;
    double cpuMs = 0;
    int lines = 0;
};

bool buildProject(const QString &path)
{
    ObjectDataBase db;
    if (!db.openDataBase(QStringLiteral(ZVX_EXAMPLES_DIR "/pump.qvxt"), true))
        return false;
    QList<ObjectDataBase::SubEntry> entries;
    for (int object = 0; object < kObjects; ++object) {
        const quint16 index = quint16(kFirstIndex + object);
        ObjectDataBase::INDEX_DATA_T record;
        record.name = QStringLiteral("Object %1").arg(object);
        record.objecttype = 9;
        if (!db.addIndex(0, index, record))
            return false;
        for (int sub = 0; sub < kSubs; ++sub) {
            ObjectDataBase::SubEntry entry;
            entry.line = 0;
            entry.index = index;
            entry.subIndex = quint8(sub);
            ObjectDataBase::SUBINDEX_DATA_T &d = entry.data;
            d.name = sub == 0 ? QStringLiteral("Highest sub-index") : QStringLiteral("Entry %1").arg(sub);
            d.datatype = sub == 0 ? CAN::UNSIGNED8 : CAN::UNSIGNED16;
            d.accesstype = sub == 0 ? QStringLiteral("const") : QStringLiteral("rw");
            d.implementation = sub == 0 ? 1 : 0;
            d.defaultvalue = QString::number(sub == 0 ? kSubs - 1 : (object + sub) % 50);
            d.lowlimit = QStringLiteral("0");
            d.uplimit = QStringLiteral("100");
            d.limitineds = true;
            entries << entry;
        }
    }
    return db.addSubIndices(entries) && db.saveDataBase(path);
}

// The console program's run; a wall time of -1 when it failed.
Run consoleRun(const QString &project)
{
    Run run;
    QProcess cli;
    const double cpuBefore = cpuMs(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    cli.start(QStringLiteral(ZVX_CLI_PATH), {QStringLiteral("-project"), project});
    if (!cli.waitForFinished(-1) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0)
        return run;
    run.wallMs = timer.nsecsElapsed() / 1e6;
    run.cpuMs = cpuMs(RUSAGE_CHILDREN) - cpuBefore;
    run.lines = cli.readAllStandardOutput().count('\n');
    return run;
}

// The window's run, from Generate Files until the last message is on the
// page; a wall time of -1 when the project does not open.
Run windowRun(const QString &project)
{
    Run run;
    DesktopSession session({QStringLiteral("zvx"), QStringLiteral("-now")});
    QvxMainWindow *window = session.window();
    window->show();
    if (!window->openProject(project))
        return run;
    // The pages take in the opened project (the object tree of 22,000
    // items) before the user can press Generate Files.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    auto *page = window->findChild<GeneratorOutputForm *>();
    QAction *generate = window->findChild<QAction *>(QStringLiteral("actionGenerate_Output"));
    const double cpuBefore = cpuMs(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    generate->trigger();
    // What the run printed last reaches the page at the next turn of the
    // event loop.
    QCoreApplication::processEvents();
    run.wallMs = timer.nsecsElapsed() / 1e6;
    run.cpuMs = cpuMs(RUSAGE_SELF) - cpuBefore;
    run.lines = page->getLogging().count(QLatin1Char('\n')) + 1;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    // Both programs read and write user settings: a home of their own.
    BenchApp::Desktop<QApplication> app(argc, argv);
    QTextStream out(stdout);

    // Each run writes into the folder of its own copy of the project.
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("window"));
    QDir(folder.path()).mkpath(QStringLiteral("console"));
    const QString windowProject = folder.filePath(QStringLiteral("window/bench.qvxp"));
    const QString consoleProject = folder.filePath(QStringLiteral("console/bench.qvxp"));
    if (!buildProject(windowProject) || !QFile::copy(windowProject, consoleProject)) {
        out << "building the project failed\n";
        return 1;
    }

    const Run console = consoleRun(consoleProject);
    const Run window = windowRun(windowProject);
    if (console.wallMs < 0 || window.wallMs < 0) {
        out << "a run failed (console " << console.wallMs << " ms, window " << window.wallMs << " ms)\n";
        return 1;
    }
    out << "project: " << kObjects << " objects x " << kSubs << " sub-indices, one CANopen line\n";
    out << QStringLiteral("window:  %1 ms (CPU %2 ms), %3 lines on the Generator Output page\n")
               .arg(window.wallMs, 0, 'f', 0)
               .arg(window.cpuMs, 0, 'f', 0)
               .arg(window.lines);
    out << QStringLiteral("console: %1 ms (CPU %2 ms), %3 lines printed\n")
               .arg(console.wallMs, 0, 'f', 0)
               .arg(console.cpuMs, 0, 'f', 0)
               .arg(console.lines);
    out << QStringLiteral("ratio window / console: %1 (CPU %2)\n")
               .arg(window.wallMs / console.wallMs, 0, 'f', 2)
               .arg(console.cpuMs > 0 ? window.cpuMs / console.cpuMs : 0.0, 0, 'f', 2);
    return 0;
}
