// The desktop program's main window of the build's edition (offscreen
// unless QT_QPA_PLATFORM names a display, shown) with projects of 2,000
// objects and with the pump example:
// - the open, from openProject until the open procedure has finished (the
//   window reports no put-off work: the project's notices delivered, the
//   pages refreshed and painted), in time and in processor time (the bench
//   waits without spinning), and how often the object dictionary page
//   built its tree for it, beside the floor of one build (a build is counted
//   at each reset of the tree's model, which every full rebuild starts with);
// - what the user waits for at a click in the object tree (the editor form
//   beside the tree switched: the index editor of an object, the sub-index
//   editor, the segment form) and at a page switch (a click on another
//   page's button of the page list and back), from the mouse press until the
//   window has handled what the click posted, painting included.
// Five rounds, interleaved: each round opens every project once, each in a
// window of its own, and clicks through it. Each figure is the median of the
// five rounds with their spread (lowest to highest); a round's figure for a
// kind of click is the mean of its clicks of that kind. The machine's load
// is printed before and after.
// The projects: 2,000 objects of 8 sub-objects added to the pump example,
// as a database file and in its text form; 2,000 objects of 12 sub-objects
// imported into the pump example from the benchmark EDS of bench_import;
// the pump example itself (a fixed cost per click shows there as well).
//   bench_guiopen                all of it
//   bench_guiopen --rounds N     N rounds instead of five
//   valgrind --tool=callgrind --collect-atstart=no bench_guiopen --rounds 1
//                                counts the instructions of the clicks in
//                                the tree only (with --collect-open: of the
//                                opens only); they are stable on a busy
//                                machine where times are not
// Through a display: QT_QPA_PLATFORM=xcb xvfb-run -a bench_guiopen.

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QEventLoop>
#include <QToolBox>
#include <QTreeWidget>

#include <algorithm>
#include <valgrind/callgrind.h>

#include <sys/resource.h>

#include "benchapp.h"
#include "benchfloor.h"
#include "desktopsession.h"
#include "edsimporter.h"
#include "objectdatabase.h"
#include "objectdictionaryform.h"
#include "qvxmainwindow.h"

namespace {

constexpr int kObjects = 2000;
constexpr int kSubs = 8;
constexpr quint16 kFirstIndex = 0x3000;

// Under callgrind started with --collect-atstart=no, what is counted: the
// clicks in the tree (default) or, with --collect-open, the opens.
bool collectOpen = false;

double cpuMs()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

QString load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("n/a");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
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

// The benchmark EDS of bench_import (objects of 12 sub-objects from 0x3000 on,
// defaults as $NODEID formulas, limits) imported into the pump example as
// the console program's -import does, and saved.
bool buildImportedProject(const QString &folder, const QString &path)
{
    const QString eds = folder + QStringLiteral("/bench.eds");
    {
        QFile file(eds);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            return false;
        QTextStream out(&file);
        const int subs = 11;
        out << "[FileInfo]\nFileVersion=1\n[DeviceInfo]\nVendorName=Bench\nNrOfRXPDO=4\nNrOfTXPDO=4\n";
        out << "[ManufacturerObjects]\nSupportedObjects=" << kObjects << "\n";
        for (int i = 0; i < kObjects; ++i)
            out << (i + 1) << "=0x" << QString::number(kFirstIndex + i, 16).toUpper() << "\n";
        for (int i = 0; i < kObjects; ++i) {
            const QString index = QString::number(kFirstIndex + i, 16).toUpper();
            out << "\n[" << index << "]\nParameterName=Object " << i << "\nObjectType=0x9\nSubNumber=" << subs + 1
                << "\n;;Object " << i << " of the benchmark\n";
            out << "\n[" << index << "sub0]\nParameterName=Highest sub-index supported\nDataType=0x0005\n"
                << "AccessType=ro\nDefaultValue=" << subs << "\n";
            for (int s = 1; s <= subs; ++s) {
                out << "\n[" << index << "sub" << QString::number(s, 16) << "]\nParameterName=Value " << s
                    << "\nDataType=0x0007\nAccessType=rw\nPDOMapping=1\nDefaultValue=$NODEID+" << s
                    << "\nLowLimit=0\nHighLimit=1000\n";
            }
        }
        out.flush();
        if (out.status() != QTextStream::Ok || file.error() != QFile::NoError)
            return false;
    }
    ObjectDataBase db;
    if (!db.openDataBase(QStringLiteral(ZVX_EXAMPLES_DIR "/pump.qvxt"), true))
        return false;
    EDSImporter importer;
    importer.setDatabase(&db);
    importer.setActiveLine(0);
    importer.setIndexRange(0x1000, 0xBFFF);
    importer.setImportFileName(eds);
    bool failed = false;
    QObject::connect(&importer, QOverload<QString>::of(&BaseDataImporter::importError), &importer,
                     [&failed](const QString &) { failed = true; }, Qt::DirectConnection);
    importer.startImport();
    importer.wait();
    return !failed && db.saveDataBase(path);
}

// The figures of one project: each a list of one value per round.
struct Figures
{
    QMap<QString, QList<double>> values;
    int builds = 0;
};

// The kinds of figures in the order they are printed, with their goal in ms
// (0: none).
struct Kind
{
    const char *name;
    double goalMs;
};
const Kind Kinds[] = {
    {"open", 1000},
    {"open CPU", 0},
    {"click: index editor", 100},
    {"click: sub-index editor", 100},
    {"click: segment form", 100},
    {"click: first in the window", 100},
    {"page switch", 100},
};

// Handles what the last input posted: the form switch, the layout and the
// paint it asks for.
void settle()
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QTreeWidgetItem *childWithPrefix(QTreeWidgetItem *parent, const QString &prefix)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0).startsWith(prefix))
            return parent->child(i);
    }
    return nullptr;
}

// A mouse click on the item as the user gives it, in ms; -1 when the item
// cannot be shown.
double clickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    if (!item)
        return -1;
    for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    tree->scrollToItem(item);
    settle();
    const QRect rect = tree->visualItemRect(item);
    if (!rect.isValid())
        return -1;
    QElapsedTimer timer;
    timer.start();
    if (!collectOpen)
        CALLGRIND_TOGGLE_COLLECT;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    settle();
    if (!collectOpen)
        CALLGRIND_TOGGLE_COLLECT;
    return timer.nsecsElapsed() / 1e6;
}

// A click on the button of the toolbox page, in ms.
double clickPage(QToolBox *box, int page)
{
    for (QAbstractButton *button : box->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (button->text() != box->itemText(page) || !button->isVisible())
            continue;
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        return box->currentIndex() == page ? timer.nsecsElapsed() / 1e6 : -1;
    }
    return -1;
}

double mean(const QList<double> &values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return values.isEmpty() ? -1 : sum / values.size();
}

// Opens the project in a window of its own and clicks through it; adds one
// value of each kind to figures. False when the project did not open or an
// item to click was not found.
bool runOnce(const QString &project, Figures &figures, QString &error)
{
    DesktopSession session({QStringLiteral("zvx"), QStringLiteral("-now")});
    QvxMainWindow *window = session.window();
    window->resize(1280, 900);
    window->show();
    QCoreApplication::processEvents();
    auto *page = window->findChild<ObjectDictionaryForm *>();
    auto *tree = page ? page->findChild<QTreeWidget *>() : nullptr;
    auto *box = window->findChild<QToolBox *>();
    if (!tree || !box) {
        error = QStringLiteral("the window has no object tree");
        return false;
    }
    int builds = 0;
    const QMetaObject::Connection counting =
        QObject::connect(tree->model(), &QAbstractItemModel::modelReset, tree, [&builds] { ++builds; });
    const double cpuBefore = cpuMs();
    QElapsedTimer timer;
    timer.start();
    if (collectOpen)
        CALLGRIND_TOGGLE_COLLECT;
    const bool opened = window->openProject(project);
    if (collectOpen)
        CALLGRIND_TOGGLE_COLLECT;
    if (!opened) {
        error = QStringLiteral("the project did not open");
        return false;
    }
    // The open procedure ends a few milliseconds later from the event loop:
    // the project's notices reach the pages within their refresh delay and
    // the window finishes the open. The open has finished when the window
    // reports no put-off work left and the events that work posted (the
    // paint included) are handled. The bench then waits a second more, to
    // see whether a page builds its tree once more; such a build ends the
    // open later. Every wait blocks until the next event (the ticker wakes
    // it), so the time the bench waits costs no processor time of its own.
    QTimer ticker;
    ticker.start(5);
    const auto handled = [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents();
    };
    QElapsedTimer limit;
    limit.start();
    while (window->pendingWork() > 0 && limit.elapsed() < 10000)
        handled();
    settle();
    double lastBuildMs = timer.nsecsElapsed() / 1e6;
    double lastBuildCpu = cpuMs();
    QElapsedTimer quiet;
    quiet.start();
    int seen = builds;
    while (quiet.elapsed() < 1000) {
        handled();
        if (builds != seen) {
            seen = builds;
            while (window->pendingWork() > 0 && limit.elapsed() < 10000)
                handled();
            settle();
            lastBuildMs = timer.nsecsElapsed() / 1e6;
            lastBuildCpu = cpuMs();
            quiet.restart();
        }
    }
    ticker.stop();
    QObject::disconnect(counting);
    figures.values[QStringLiteral("open")] << lastBuildMs;
    figures.values[QStringLiteral("open CPU")] << lastBuildCpu - cpuBefore;
    figures.builds = qMax(figures.builds, builds);

    // The object dictionary page in front.
    const int treePage = box->indexOf(page);
    if (treePage < 0 || clickPage(box, treePage) < 0) {
        error = QStringLiteral("the object dictionary page cannot be shown");
        return false;
    }
    QTreeWidgetItem *communication = tree->topLevelItem(0);
    QTreeWidgetItem *manufacturer = tree->topLevelItem(1);
    // The first two objects with sub-indices 1 and 2, of the manufacturer
    // segment where it has them (the example's are variables).
    QList<QTreeWidgetItem *> records;
    for (QTreeWidgetItem *segment : {manufacturer, communication}) {
        for (int i = 0; segment && i < segment->childCount() && records.size() < 2; ++i) {
            if (segment->child(i)->childCount() > 2)
                records << segment->child(i);
        }
    }
    QTreeWidgetItem *first = records.value(0);
    QTreeWidgetItem *second = records.value(1);
    QTreeWidgetItem *identity = childWithPrefix(communication, QStringLiteral("0x1018"));
    QTreeWidgetItem *firstSub = childWithPrefix(first, QStringLiteral("1 - "));
    QTreeWidgetItem *secondSub = childWithPrefix(second, QStringLiteral("2 - "));
    const QList<QPair<QString, QTreeWidgetItem *>> clicks = {
        {QStringLiteral("click: index editor"), first},
        {QStringLiteral("click: sub-index editor"), firstSub},
        {QStringLiteral("click: index editor"), second},
        {QStringLiteral("click: sub-index editor"), secondSub},
        {QStringLiteral("click: index editor"), identity},
        {QStringLiteral("click: segment form"), manufacturer},
        {QStringLiteral("click: sub-index editor"), firstSub},
        {QStringLiteral("click: index editor"), first},
    };
    QMap<QString, QList<double>> round;
    for (const auto &click : clicks) {
        const double ms = clickItem(tree, click.second);
        if (ms < 0) {
            error = QStringLiteral("no item to click for %1").arg(click.first);
            return false;
        }
        if (round.isEmpty())
            figures.values[QStringLiteral("click: first in the window")] << ms;
        round[click.first] << ms;
    }
    // Another page and back.
    const int otherPage = treePage == 0 ? 1 : 0;
    for (const int to : {otherPage, treePage, otherPage, treePage}) {
        const double ms = clickPage(box, to);
        if (ms < 0) {
            error = QStringLiteral("the page list does not switch");
            return false;
        }
        round[QStringLiteral("page switch")] << ms;
    }
    for (auto it = round.cbegin(); it != round.cend(); ++it)
        figures.values[it.key()] << mean(it.value());
    return true;
}

QString medianAndSpread(QList<double> values)
{
    if (values.isEmpty())
        return QStringLiteral("n/a");
    std::sort(values.begin(), values.end());
    const int n = values.size();
    const double median = n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
    return QStringLiteral("%1 ms (%2-%3)")
        .arg(median, 0, 'f', 0)
        .arg(values.first(), 0, 'f', 0)
        .arg(values.last(), 0, 'f', 0);
}

} // namespace

int main(int argc, char **argv)
{
    BenchApp::Desktop<QApplication> app(argc, argv);
    // The program's diagnostics go nowhere, as in the desktop program
    // without its diagnostics options.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // The edition the desktop program of this build is.
    QCoreApplication::setApplicationName(QStringLiteral(ZVX_EDITION));
    QTextStream out(stdout);
    const QStringList arguments = QCoreApplication::arguments();
    int rounds = 5;
    const int roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
    if (roundsAt > 0 && roundsAt + 1 < arguments.size())
        rounds = qMax(1, arguments.at(roundsAt + 1).toInt());
    collectOpen = arguments.contains(QStringLiteral("--collect-open"));

    // The project as a database file and in its text form, and the example.
    QTemporaryDir folder;
    const QList<QPair<QString, QString>> projects = {
        {QStringLiteral("bench.qvxp"), folder.filePath(QStringLiteral("bench.qvxp"))},
        {QStringLiteral("bench.qvxt"), folder.filePath(QStringLiteral("bench.qvxt"))},
        {QStringLiteral("imported.qvxp"), folder.filePath(QStringLiteral("imported.qvxp"))},
        {QStringLiteral("pump.qvxt"), QStringLiteral(ZVX_EXAMPLES_DIR "/pump.qvxt")},
    };
    for (int i = 0; i < 2; ++i) {
        if (!buildProject(projects.at(i).second)) {
            out << "building the project failed\n";
            return 1;
        }
    }
    if (!buildImportedProject(folder.path(), projects.at(2).second)) {
        out << "importing the benchmark EDS failed\n";
        return 1;
    }
    const QString loadBefore = load();
    out << QStringLiteral("desktop window (%4, %1), load before %2; median of %3 interleaved rounds "
                          "(lowest-highest)\n")
               .arg(QGuiApplication::platformName(), loadBefore)
               .arg(rounds)
               .arg(QCoreApplication::applicationName());
    out.flush();
    QList<Figures> figures;
    for (int i = 0; i < projects.size(); ++i)
        figures << Figures();
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < projects.size(); ++i) {
            QString error;
            if (!runOnce(projects.at(i).second, figures[i], error)) {
                out << projects.at(i).first << ": " << error << "\n";
                return 1;
            }
        }
    }
    for (int i = 0; i < projects.size(); ++i) {
        const QString &name = projects.at(i).first;
        out << QStringLiteral("%1%2, object tree built %3 times (floor 1)\n")
                   .arg(name)
                   .arg(i < 2   ? QStringLiteral(" (%1 objects x %2 sub-objects)").arg(kObjects).arg(kSubs)
                            : i == 2 ? QStringLiteral(" (%1 objects x 12 sub-objects imported from an EDS, %2 MB)")
                                           .arg(kObjects)
                                           .arg(QFileInfo(projects.at(i).second).size() / 1048576.0, 0, 'f', 1)
                                     : QStringLiteral(" (the example)"))
                   .arg(figures.at(i).builds);
        for (const Kind &kind : Kinds) {
            const QString key = QString::fromLatin1(kind.name);
            out << QStringLiteral("  %1 %2%3\n")
                       .arg(key + QLatin1Char(':'), -28)
                       .arg(medianAndSpread(figures.at(i).values.value(key)), -18)
                       .arg(kind.goalMs > 0 ? QStringLiteral(" (goal %1 ms)").arg(kind.goalMs) : QString());
        }
    }
    // The open's goals of the grown project, as bench_run gathers them.
    const QString loads = loadBefore == load() ? loadBefore : loadBefore + QStringLiteral(" to ") + load();
    const struct
    {
        int project;
        double goalMs;
    } openGoals[] = {{0, 200}, {1, 250}};
    for (const auto &goal : openGoals) {
        QList<double> values = figures.at(goal.project).values.value(QStringLiteral("open"));
        std::sort(values.begin(), values.end());
        const int n = values.size();
        const double median = n == 0 ? -1 : n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
        out << BenchFloor::goalLine(QStringLiteral("desktop open of the %1-object %2").arg(kObjects)
                                        .arg(projects.at(goal.project).first.mid(5)),
                                    medianAndSpread(values), median, goal.goalMs,
                                    QStringLiteral("%1 ms").arg(goal.goalMs), loads)
            << "\n";
    }
    out << "load after " << load() << "\n";
    return 0;
}
