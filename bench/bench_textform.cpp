// Opens project text forms that hold many sections and prints the time of
// each open. Three shapes, each with 10,000, 40,000 and 160,000 sections
// beside the settings and lines 0 to 3 that make the file a project:
//   groups:   every section is a group of its own ([Extra1], [Extra2], ...),
//             as a damaged or hostile file may hold them;
//   settings: per-line settings copies ([DescriptionSettings1], ...), each
//             of whose names also names the description settings;
//   objects:  the sections of the object groups of four lines, one per
//             object ([Objects0\0x2000], [Objects1\0x2000], ...), as an
//             editor may split the groups.
// Each figure is the best of five opens in each of three processes (wall
// clock and processor time; an open of more than 10 s is run once), each
// size in processes of its own;
// the last column is the processor time against that of the size before
// (four times fewer sections), which stays about 4 when the open grows with
// the size of the file.
//
//   bench_textform [--sections N] [--shape groups|settings|objects]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include "objectdatabase.h"

#include <algorithm>
#include <ctime>

namespace {

enum class Shape { Groups, Settings, Objects };

const char *shapeName(Shape shape)
{
    switch (shape) {
    case Shape::Groups: return "groups";
    case Shape::Settings: return "settings";
    case Shape::Objects: return "objects";
    }
    return "";
}

bool writeTextForm(const QString &path, Shape shape, int sections)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text;
    text += "[DescriptionSettings]\nVendorName=Bench\n\n"
            "[GeneralSettings]\nline0type=1\n\n"
            "[MiscSettings]\nDatabaseVersion=104\n\n"
            "[Nodes]\n0\\name=Line 0\n1\\name=Line 1\n2\\name=Line 2\n3\\name=Line 3\n\n";
    // Numbers of one width, so that the file grows in proportion to the
    // number of sections.
    auto number = [](int value) { return QByteArray::number(value).rightJustified(6, '0'); };
    for (int i = 0; i < sections; ++i) {
        switch (shape) {
        case Shape::Groups:
            text += "[Extra" + number(i) + "]\nkey=" + number(i) + "\n\n";
            break;
        case Shape::Settings:
            text += "[DescriptionSettings" + number(i + 1) + "]\nitem=VendorName_" + number(i) + "\nvalue=Bench\n\n";
            break;
        case Shape::Objects:
            // The objects of lines 0 to 3 in turn, from 0x2000 on.
            text += "[Objects" + QByteArray::number(i % 4) + "\\0x" + QByteArray::number(0x2000 + i / 4, 16)
                + "]\nname=Object " + number(i) + "\nobjecttype=7\n\n";
            break;
        }
        if (text.size() > (1 << 20)) {
            if (file.write(text) != text.size())
                return false;
            text.clear();
        }
    }
    return file.write(text) == text.size() && file.flush();
}

double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Figure
{
    double wallMs = -1;
    double cpuMs = -1;
    bool opened = false;
};

Figure openBest(const QString &path)
{
    Figure best;
    for (int run = 0; run < 5; ++run) {
        ObjectDataBase db;
        QElapsedTimer timer;
        const double cpu = cpuMs();
        timer.start();
        const bool opened = db.openDataBase(path, false);
        const double wall = timer.nsecsElapsed() / 1e6;
        const double used = cpuMs() - cpu;
        if (best.wallMs < 0 || wall < best.wallMs) {
            best.wallMs = wall;
            best.cpuMs = used;
        }
        best.opened = opened;
        // A slow open is not repeated.
        if (wall > 10000)
            break;
    }
    return best;
}

// The reader reports each group it does not use on the debug output; the
// benchmark measures the reader, not the terminal.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        QTextStream(stderr) << message << '\n';
}

// One measurement in this process: "<wall ms> <cpu ms> <file bytes> <opened>".
int measureOne(Shape shape, int sections)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("%1_%2.qvxt").arg(shapeName(shape)).arg(sections));
    if (!writeTextForm(path, shape, sections))
        return 1;
    const Figure figure = openBest(path);
    QTextStream(stdout) << figure.wallMs << ' ' << figure.cpuMs << ' ' << QFile(path).size() << ' '
                        << (figure.opened ? 1 : 0) << '\n';
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietHandler);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));

    const QStringList arguments = app.arguments();
    QList<Shape> shapes{Shape::Groups, Shape::Settings, Shape::Objects};
    auto shapeOf = [&](const QString &name, Shape &shape) {
        for (Shape known : qAsConst(shapes)) {
            if (name == QLatin1String(shapeName(known))) {
                shape = known;
                return true;
            }
        }
        return false;
    };
    const int oneAt = arguments.indexOf(QStringLiteral("--one"));
    if (oneAt >= 0 && oneAt + 2 < arguments.size()) {
        Shape shape;
        return shapeOf(arguments.at(oneAt + 1), shape) ? measureOne(shape, arguments.at(oneAt + 2).toInt()) : 2;
    }

    QList<int> sizes{10000, 40000, 160000};
    const int at = arguments.indexOf(QStringLiteral("--sections"));
    if (at >= 0 && at + 1 < arguments.size())
        sizes = {arguments.at(at + 1).toInt()};
    const int shapeAt = arguments.indexOf(QStringLiteral("--shape"));
    if (shapeAt >= 0 && shapeAt + 1 < arguments.size()) {
        Shape shape;
        if (!shapeOf(arguments.at(shapeAt + 1), shape))
            return 2;
        shapes = {shape};
    }

    QTextStream out(stdout);
    out << "Text form open: best of five opens in each of three fresh processes per size\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
               .arg(QStringLiteral("shape"), -9)
               .arg(QStringLiteral("sections"), 9)
               .arg(QStringLiteral("file MB"), 8)
               .arg(QStringLiteral("wall ms"), 10)
               .arg(QStringLiteral("cpu ms"), 10)
               .arg(QStringLiteral("cpu x previous size"), 20);
    out.flush();
    for (Shape shape : qAsConst(shapes)) {
        double previous = -1;
        for (int sections : qAsConst(sizes)) {
            // Fresh processes for each size, so that no size inherits the
            // heap of the one before; the best of three.
            QStringList figures;
            for (int run = 0; run < 3; ++run) {
                QProcess child;
                child.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--one"), QLatin1String(shapeName(shape)), QString::number(sections)});
                if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                    out << "measurement failed for " << shapeName(shape) << ' ' << sections << '\n';
                    return 1;
                }
                const QStringList one = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(' ');
                if (one.size() != 4)
                    return 1;
                if (figures.isEmpty() || one.at(1).toDouble() < figures.at(1).toDouble())
                    figures = one;
                // A slow open is not repeated.
                if (one.at(0).toDouble() > 10000)
                    break;
            }
            const double wall = figures.at(0).toDouble();
            const double cpu = figures.at(1).toDouble();
            out << QStringLiteral("%1 %2 %3 %4 %5 %6%7\n")
                       .arg(QLatin1String(shapeName(shape)), -9)
                       .arg(sections, 9)
                       .arg(figures.at(2).toDouble() / 1e6, 8, 'f', 2)
                       .arg(wall, 10, 'f', 1)
                       .arg(cpu, 10, 'f', 1)
                       .arg(previous > 0 ? QString::number(cpu / previous, 'f', 2) : QStringLiteral("-"), 20)
                       .arg(figures.at(3) == QLatin1String("1") ? QString() : QStringLiteral("  (open failed)"));
            out.flush();
            previous = cpu;
        }
    }
    return 0;
}
