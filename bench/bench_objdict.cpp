// Checks the project and generates gen_objdict.c for projects of 1,000,
// 2,000, 4,000 and 8,000 objects (4 lines, 8 sub-objects each, a few PDOs
// per line), and prints each time beside the floor measured on the same
// project file: `sqlite3 file .dump > /dev/null`. The last line gives how
// the times grow from 2,000 to 8,000 objects.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include "benchfloor.h"
#include "modelchecker.h"
#include "objdictgenerator.h"
#include "objectdatabase.h"

namespace {

constexpr int kLines = 4;
constexpr int kSubs = 8;
constexpr quint16 kFirstIndex = 0x2000;

ObjectDataBase::SUBINDEX_DATA_T subRecord(int object, int sub)
{
    ObjectDataBase::SUBINDEX_DATA_T d;
    d.datatype = sub == 0 ? CAN::UNSIGNED8 : (object % 3 == 0 ? CAN::UNSIGNED16 : CAN::UNSIGNED32);
    d.accesstype = sub == 0 ? QStringLiteral("const") : QStringLiteral("rw");
    d.defaultvalue = QString::number(sub == 0 ? kSubs - 1 : (object + sub) % 50);
    d.implementation = sub == 0 ? 1 : quint8(object % 3); // managed, constant or application
    d.varname = QStringLiteral("app_%1[%2]").arg(object).arg(sub);
    d.pdomapping = PDOMapping(sub == 0 ? PDOMapping::NOT_MAPPABLE : PDOMapping::MAPPABLE);
    return d;
}

void addPdos(ObjectDataBase &db, quint8 line)
{
    QList<ObjectDataBase::SubEntry> entries;
    for (int n = 0; n < 4; ++n) {
        for (quint16 base : {quint16(0x1400), quint16(0x1800)}) {
            ObjectDataBase::INDEX_DATA_T object;
            object.objecttype = 9;
            db.addIndex(line, quint16(base + n), object);
            db.addIndex(line, quint16(base + 0x200 + n), object);
            for (int sub = 0; sub <= 2; ++sub) {
                ObjectDataBase::SubEntry comm;
                comm.line = line;
                comm.index = quint16(base + n);
                comm.subIndex = quint8(sub);
                comm.data.datatype = sub == 1 ? CAN::UNSIGNED32 : CAN::UNSIGNED8;
                comm.data.defaultvalue = sub == 1 ? QStringLiteral("$NODEID+0x%1").arg(0x180 + n * 0x100, 0, 16)
                                                  : QStringLiteral("2");
                entries << comm;
                ObjectDataBase::SubEntry map;
                map.line = line;
                map.index = quint16(base + 0x200 + n);
                map.subIndex = quint8(sub);
                map.data.datatype = sub == 0 ? CAN::UNSIGNED8 : CAN::UNSIGNED32;
                map.data.defaultvalue = sub == 0 ? QStringLiteral("2")
                                                 : QStringLiteral("0x%1").arg((quint32(kFirstIndex + 3 * n) << 16)
                                                                                  | (quint32(sub) << 8) | 32,
                                                                              8, 16, QLatin1Char('0'));
                entries << map;
            }
        }
    }
    db.addSubIndices(entries);
}

bool buildProject(ObjectDataBase &db, int objects)
{
    if (!db.createNewDataBase())
        return false;
    db.setGeneralSettingsValue(QStringLiteral("new_init_structure"), QStringLiteral("1"));
    db.setGeneralSettingsValue(QStringLiteral("init_static_variables"), QStringLiteral("1"));
    for (quint8 line = 0; line < kLines; ++line) {
        if (line > 0 && !db.addNode(line, ObjectDataBase::NODE_DATA_T()))
            return false;
        QList<ObjectDataBase::SubEntry> entries;
        for (int object = 0; object < objects; ++object) {
            ObjectDataBase::INDEX_DATA_T record;
            record.objecttype = 9;
            const quint16 index = quint16(kFirstIndex + object);
            if (!db.addIndex(line, index, record))
                return false;
            for (int sub = 0; sub < kSubs; ++sub) {
                ObjectDataBase::SubEntry entry;
                entry.line = line;
                entry.index = index;
                entry.subIndex = quint8(sub);
                entry.data = subRecord(object, sub);
                entries << entry;
            }
        }
        if (!db.addSubIndices(entries))
            return false;
        addPdos(db, line);
    }
    return true;
}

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

    // The checks of a generation run: the whole project, then each line.
    timer.restart();
    quint32 errors = 0;
    {
        ModelChecker checker;
        errors += checker.startGlobalCheck(&db);
        for (quint8 line = 0; line < kLines; ++line) {
            bool corrected = false;
            errors += checker.startCANopenCheck(line, &db, corrected);
        }
    }
    figures.checkMs = timer.nsecsElapsed() / 1e6;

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
    figures.generateMs = timer.nsecsElapsed() / 1e6;
    const QFileInfo file(folder.filePath(QStringLiteral("gen_objdict.c")));
    out << QStringLiteral("%1 %2 %3 %4 %5 %6")
               .arg(objects, 8)
               .arg(buildMs, 10, 'f', 1)
               .arg(dump, 10, 'f', 1)
               .arg(figures.checkMs, 10, 'f', 1)
               .arg(figures.generateMs, 12, 'f', 1)
               .arg(BenchFloor::ratio(figures.checkMs + figures.generateMs, dump), 16)
        << "   (" << file.size() << " bytes" << (generator.getWasError() ? ", FAILED" : "") << ", " << errors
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
