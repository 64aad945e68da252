// Writes one object (CANopen) or one parameter group (J1939) whose names,
// value and descriptions hold many line breaks through every writer that
// takes such a text (EDS, XDD, CSV, ICSV, the HTML and text documents, DBC
// and the object dictionary source) and prints the time of each run. Each
// writer works in one pass over its texts, so the time grows with the
// number of line breaks: the last column, the time against that of the size
// before, stays about the ratio of the sizes.
//
//   bench_longtexts [--breaks N[,N...]] [--writer CLASS]
//                   (default: 100000 and 1000000 line breaks, every writer)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include "abstractgenerator.h"
#include "generatorregistry.h"
#include "objectdatabase.h"

#include <map>
#include <memory>

namespace {

struct Writer
{
    const char *className;
    bool j1939;
};

const Writer kWriters[] = {{"EDSGenerator", false},        {"XDDGenerator", false},
                           {"CSVGenerator", false},        {"ICSVGenerator", false},
                           {"HTMLGenerator", false},       {"TextDocGenerator", false},
                           {"ObjDictGenerator", false},    {"J1939HTMLGenerator", true},
                           {"J1939TextDocGenerator", true}, {"DBCGenerator", true}};

void fill(ObjectDataBase &db, bool j1939, const QString &text)
{
    db.setGeneralSettingsValue(QStringLiteral("line0type"), j1939 ? QStringLiteral("2") : QStringLiteral("1"));
    if (j1939) {
        ObjectDataBase::PGN pgn;
        pgn.name = QStringLiteral("Long");
        pgn.desc = text;
        pgn.priority = 6;
        pgn.direction = 0x55;
        pgn.mappingcount = 1;
        db.addPGN(0, 0xFF10, pgn);
        ObjectDataBase::SPN spn;
        spn.name = QStringLiteral("Level");
        spn.desc = text;
        spn.datatype = CAN::UNSIGNED8;
        db.addSPN(0, 0xFF10, 0x55, 200, spn);
        return;
    }
    ObjectDataBase::INDEX_DATA_T object;
    object.name = text;
    object.objecttype = 7;
    object.datatype = CAN::VISIBLE_STRING;
    object.description = text;
    db.addIndex(0, 0x2001, object);
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = text;
    sub.datatype = CAN::VISIBLE_STRING;
    sub.accesstype = QStringLiteral("const");
    sub.defaultvalue = text;
    sub.implementation = 1;
    sub.size = quint32(text.toUtf8().size());
    sub.writedefaulttoeds = 2;
    db.addSubIndex(0, 0x2001, 0, sub);
}

// Seconds of one run of the writer, or -1 when it failed.
double runOnce(const Writer &writer, int breaks)
{
    ObjectDataBase db;
    if (!db.createNewDataBase())
        return -1;
    fill(db, writer.j1939, QStringLiteral("L\n").repeated(breaks) + QStringLiteral("*/&<>'\"\u00e4"));
    QTemporaryDir folder;
    std::unique_ptr<AbstractGenerator> generator(
        GeneratorRegistry::entry(QLatin1String(writer.className)).create(GeneratorOptions()));
    if (!generator)
        return -1;
    generator->setOutputDirectory(folder.path());
    generator->setDataBase(&db);
    generator->setProjectName(QStringLiteral("Bench"));
    generator->setActiveLine(0);
    QElapsedTimer timer;
    timer.start();
    if (!generator->checkWritability() || generator->startGeneration() != AbstractGenerator::Done)
        return -1;
    generator->wait();
    if (QThread *thread = generator->getWorkerThread())
        thread->wait();
    const double seconds = timer.nsecsElapsed() / 1e9;
    return generator->getWasError() ? -1 : seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes{100000, 1000000};
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--breaks"));
    if (at >= 0 && at + 1 < args.size()) {
        sizes.clear();
        for (const QString &size : args.at(at + 1).split(QLatin1Char(',')))
            sizes << size.toInt();
    }
    const int only = args.indexOf(QStringLiteral("--writer"));
    QTextStream out(stdout);
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(QStringLiteral("writer"), -24)
               .arg(QStringLiteral("breaks"), 10)
               .arg(QStringLiteral("seconds"), 9)
               .arg(QStringLiteral("x before"), 9);
    for (const Writer &writer : kWriters) {
        if (only >= 0 && only + 1 < args.size() && args.at(only + 1) != QLatin1String(writer.className))
            continue;
        double before = -1;
        for (int breaks : sizes) {
            const double seconds = runOnce(writer, breaks);
            out << QStringLiteral("%1 %2 %3 %4\n")
                       .arg(QLatin1String(writer.className), -24)
                       .arg(breaks, 10)
                       .arg(seconds < 0 ? QStringLiteral("failed") : QString::number(seconds, 'f', 3), 9)
                       .arg(before > 0 && seconds > 0 ? QString::number(seconds / before, 'f', 1) : QString(), 9);
            out.flush();
            before = seconds;
        }
    }
    return 0;
}
