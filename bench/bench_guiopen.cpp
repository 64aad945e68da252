// Opens a project of 2,000 manufacturer objects (8 sub-objects each, added
// to the pump example), as a database file and in its text form, in the
// desktop program's main window (offscreen, shown) and prints how often the object dictionary page built its tree
// for it, beside the floor of one build, with the time of the open: from
// openProject until the open procedure has finished (the project's notices
// delivered). A build is counted at each reset of the tree's model, which
// every full rebuild of the tree starts with. Best of three opens, each in
// a window of its own.

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

#include <sys/resource.h>

#include "benchapp.h"
#include "desktopsession.h"
#include "objectdatabase.h"
#include "objectdictionaryform.h"
#include "qvxmainwindow.h"

namespace {

constexpr int kObjects = 2000;
constexpr int kSubs = 8;
constexpr quint16 kFirstIndex = 0x3000;

double cpuMs()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

bool buildProject(const QString &path)
{
    ObjectDataBase db;
    if (!db.openDataBase(QStringLiteral(ZVX_EXAMPLES_DIR "/pump.qvxt"), true))
        return false;
    QList<ObjectDataBase::IndexEntry> records;
    QList<ObjectDataBase::SubEntry> entries;
    for (int object = 0; object < kObjects; ++object) {
        ObjectDataBase::IndexEntry record;
        record.index = quint16(kFirstIndex + object);
        record.data.name = QStringLiteral("Object %1").arg(object);
        record.data.objecttype = 9;
        records << record;
        for (int sub = 0; sub < kSubs; ++sub) {
            ObjectDataBase::SubEntry entry;
            entry.index = record.index;
            entry.subIndex = quint8(sub);
            entry.data.name = sub == 0 ? QStringLiteral("Highest sub-index") : QStringLiteral("Entry %1").arg(sub);
            entry.data.datatype = sub == 0 ? CAN::UNSIGNED8 : CAN::UNSIGNED16;
            entry.data.accesstype = sub == 0 ? QStringLiteral("const") : QStringLiteral("rw");
            entry.data.implementation = sub == 0 ? 1 : 0;
            entry.data.defaultvalue = QString::number(sub == 0 ? kSubs - 1 : sub);
            entries << entry;
        }
    }
    return db.addIndicesAndSubIndices(records, entries) && db.saveDataBase(path);
}

struct Open
{
    double wallMs = -1;
    double cpuMs = 0;
    int builds = 0;
};

Open openOnce(const QString &project)
{
    Open open;
    DesktopSession session({QStringLiteral("zvx"), QStringLiteral("-now")});
    QvxMainWindow *window = session.window();
    window->show();
    QCoreApplication::processEvents();
    auto *page = window->findChild<ObjectDictionaryForm *>();
    auto *tree = page ? page->findChild<QTreeWidget *>() : nullptr;
    if (!tree)
        return open;
    const QMetaObject::Connection counting =
        QObject::connect(tree->model(), &QAbstractItemModel::modelReset, tree, [&open] { ++open.builds; });
    const double cpuBefore = cpuMs();
    QElapsedTimer timer;
    timer.start();
    if (!window->openProject(project))
        return open;
    // The open procedure ends a few milliseconds later from the event loop;
    // the project's notices reach the pages within their refresh delay.
    QElapsedTimer settle;
    settle.start();
    double lastBuildMs = timer.nsecsElapsed() / 1e6;
    double lastBuildCpu = cpuMs();
    int seen = open.builds;
    while (settle.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (open.builds != seen) {
            seen = open.builds;
            settle.restart();
        }
        if (settle.elapsed() < 100) {
            lastBuildMs = timer.nsecsElapsed() / 1e6;
            lastBuildCpu = cpuMs();
        }
    }
    // The window's end clears the tree once more: not counted.
    QObject::disconnect(counting);
    open.wallMs = lastBuildMs;
    open.cpuMs = lastBuildCpu - cpuBefore;
    return open;
}

} // namespace

int main(int argc, char **argv)
{
    BenchApp::Desktop<QApplication> app(argc, argv);
    QTextStream out(stdout);

    // The project as a database file and in its text form.
    QTemporaryDir folder;
    for (const QString &name : {QStringLiteral("bench.qvxp"), QStringLiteral("bench.qvxt")}) {
        const QString project = folder.filePath(name);
        if (!buildProject(project)) {
            out << "building the project failed\n";
            return 1;
        }
        Open best;
        int builds = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const Open open = openOnce(project);
            if (open.wallMs < 0) {
                out << "the project did not open\n";
                return 1;
            }
            builds = qMax(builds, open.builds);
            if (best.wallMs < 0 || open.wallMs < best.wallMs)
                best = open;
        }
        out << QStringLiteral("desktop open of %1 (%2 objects x %3 sub-objects): %4 ms (CPU %5 ms, best of 3), "
                              "object tree built %6 times (floor 1)\n")
                   .arg(name)
                   .arg(kObjects)
                   .arg(kSubs)
                   .arg(best.wallMs, 0, 'f', 0)
                   .arg(best.cpuMs, 0, 'f', 0)
                   .arg(builds);
        out.flush();
    }
    return 0;
}
