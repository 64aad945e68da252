// Opens project text forms that hold many sections and prints the time of
// each open. Three shapes, each with 10,000, 40,000 and 160,000 sections
// beside the settings and line 0 that make the file a project:
//   groups:   every section is a group of its own ([Extra1], [Extra2], ...),
//             as a damaged or hostile file may hold them;
//   settings: per-line settings copies ([DescriptionSettings1], ...), each
//             of whose names also names the description settings;
//   objects:  the sections of one object group, one per object
//             ([Objects0\0x2000], ...), as an editor may split the group.
// Each figure is the best of three opens (wall clock and processor time;
// an open of more than 10 s is run once);
// the last column is the time per section against the smallest file, which
// stays about 1 when the open grows with the size of the file.
//
//   bench_textform [--sections N]   one size only

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "objectdatabase.h"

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
            "[Nodes]\n0\\name=Line 0\n\n";
    for (int i = 0; i < sections; ++i) {
        switch (shape) {
        case Shape::Groups:
            text += "[Extra" + QByteArray::number(i) + "]\nkey=" + QByteArray::number(i) + "\n\n";
            break;
        case Shape::Settings:
            text += "[DescriptionSettings" + QByteArray::number(i + 1) + "]\nitem=VendorName_" + QByteArray::number(i)
                + "\nvalue=Bench\n\n";
            break;
        case Shape::Objects:
            text += "[Objects0\\0x" + QByteArray::number(0x2000 + i, 16) + "]\nname=Object "
                + QByteArray::number(i) + "\nobjecttype=7\n\n";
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
    for (int run = 0; run < 3; ++run) {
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

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietHandler);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));

    QList<int> sizes{10000, 40000, 160000};
    const QStringList arguments = app.arguments();
    const int at = arguments.indexOf(QStringLiteral("--sections"));
    if (at >= 0 && at + 1 < arguments.size())
        sizes = {arguments.at(at + 1).toInt()};

    QTemporaryDir dir;
    QTextStream out(stdout);
    out << "Text form open: best of three opens\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
               .arg(QStringLiteral("shape"), -9)
               .arg(QStringLiteral("sections"), 9)
               .arg(QStringLiteral("file MB"), 8)
               .arg(QStringLiteral("wall ms"), 10)
               .arg(QStringLiteral("cpu ms"), 10)
               .arg(QStringLiteral("per section vs first"), 22);
    out.flush();
    for (Shape shape : {Shape::Groups, Shape::Settings, Shape::Objects}) {
        double firstPerSection = -1;
        for (int sections : qAsConst(sizes)) {
            const QString path = dir.filePath(QStringLiteral("%1_%2.qvxt").arg(shapeName(shape)).arg(sections));
            if (!writeTextForm(path, shape, sections)) {
                out << "could not write " << path << '\n';
                return 1;
            }
            const Figure figure = openBest(path);
            const double perSection = figure.cpuMs / sections;
            if (firstPerSection < 0)
                firstPerSection = perSection;
            out << QStringLiteral("%1 %2 %3 %4 %5 %6%7\n")
                       .arg(QLatin1String(shapeName(shape)), -9)
                       .arg(sections, 9)
                       .arg(QFile(path).size() / 1e6, 8, 'f', 2)
                       .arg(figure.wallMs, 10, 'f', 1)
                       .arg(figure.cpuMs, 10, 'f', 1)
                       .arg(perSection / firstPerSection, 22, 'f', 2)
                       .arg(figure.opened ? QString() : QStringLiteral("  (open failed)"));
            out.flush();
            QFile::remove(path);
        }
    }
    return 0;
}
