// Times gen_pgn.c for 4 J1939 lines x 500 PGNs x 10 SPNs (half of the PGNs
// transmitted, half received; managed and application SPNs alternate), for
// the classic and the V4 generator. Prints the time of building the project
// and of each generation.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include "objectdatabase.h"
#include "pgngenerator.h"
#include "pgngeneratorv4.h"

namespace {

// Together 4 * 500 * 10 = 20,000 SPNs, each of them added by a call of its own.
constexpr int kLines = 4;
constexpr int kPgns = 500;
constexpr int kSpns = 10;

// Stops at the first insert that fails and returns false, so figures are never printed for an
// incomplete project.
bool buildProject(ObjectDataBase &db)
{
    if (!db.createNewDataBase())
        return false;
    db.setGeneralSettingsValue(QStringLiteral("new_init_structure"), QStringLiteral("1"));
    db.setGeneralSettingsValue(QStringLiteral("init_static_variables"), QStringLiteral("1"));
    for (quint8 line = 0; line < kLines; ++line) {
        if (line > 0 && !db.addNode(line, ObjectDataBase::NODE_DATA_T()))
            return false;
        db.setGeneralSettingsValue(QStringLiteral("line%1type").arg(line), QStringLiteral("2"));
        for (int p = 0; p < kPgns; ++p) {
            ObjectDataBase::PGN pgn;
            // p = 255 gives 0xFFFF, p = 256 gives 0x1FF00 and p = 499 gives 0x1FFF3, so no number
            // repeats within a line, whatever the direction.
            pgn.number = quint32(0xFF00 + p % 256 + (p / 256) * 0x10000);
            pgn.direction = p % 2 == 0 ? 0x55 : 0x77;
            pgn.name = QStringLiteral("group %1").arg(p);
            pgn.priority = 6;
            pgn.cycletime_ms = 100;
            pgn.mappingcount = kSpns;
            if (!db.addPGN(line, pgn.number, pgn))
                return false;
            for (int s = 0; s < kSpns; ++s) {
                ObjectDataBase::SPN spn;
                // The data type repeats every three SPNs and the implementation every two, so the
                // first six SPNs of a group already show each combination of the two.
                spn.datatype = s % 3 == 0 ? CAN::UNSIGNED8 : (s % 3 == 1 ? CAN::UNSIGNED16 : CAN::UNSIGNED32);
                spn.implementation = s % 2 == 0 ? 0 : 2;
                // Only SPNs with implementation 2 get a variable name, such as app_3_1 for p = 3,
                // s = 1. The names are unique within a line but come again on the other lines.
                spn.varname = spn.implementation == 0 ? QString() : QStringLiteral("app_%1_%2").arg(p).arg(s);
                spn.pos = quint8(s * 6);
                spn.name = QStringLiteral("signal %1").arg(s);
                // Numbers run from 10000 to 14999 on each line, without repeats between its
                // groups.
                if (!db.addSPN(line, pgn.number, pgn.direction, quint32(10000 + p * kSpns + s), spn))
                    return false;
            }
        }
    }
    return true;
}

// Milliseconds of one run of the generator, -1 on failure.
qint64 generate(PGNGenerator &generator, ObjectDataBase &db, const QString &folder)
{
    generator.setOutputDirectory(folder);
    generator.setDataBase(&db);
    generator.setProjectName(QStringLiteral("bench"));
    generator.setActiveLine(0);
    QElapsedTimer timer;
    timer.start();
    if (generator.startGeneration() != AbstractGenerator::Done)
        return -1;
    // The clock and the error flag are read only after both waits; reading them earlier could miss
    // work still running in a thread.
    generator.wait();
    if (generator.getWorkerThread())
        generator.getWorkerThread()->wait();
    return generator.getWasError() ? -1 : timer.elapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QElapsedTimer timer;
    timer.start();
    ObjectDataBase db;
    if (!buildProject(db)) {
        out << "the project could not be built\n";
        return 1;
    }
    out << "project of " << kLines << " lines x " << kPgns << " PGNs x " << kSpns << " SPNs built in "
        << timer.elapsed() << " ms\n";

    QTemporaryDir folder;
    PGNGenerator classic;
    const qint64 classicMs = generate(classic, db, folder.path());
    // Read before the V4 run, which writes to the same folder and could replace the file.
    const qint64 classicSize = QFileInfo(folder.filePath(QStringLiteral("gen_pgn.c"))).size();
    PGNGeneratorV4 v4;
    const qint64 v4Ms = generate(v4, db, folder.path());
    out << "gen_pgn.c (classic): " << classicMs << " ms, " << classicSize << " bytes\n";
    out << "gen_pgn.c (V4):      " << v4Ms << " ms\n";
    // A failed generation was printed as -1 ms and makes the exit code 1; a run too short to
    // measure gives 0 and counts as a success.
    return classicMs < 0 || v4Ms < 0 ? 1 : 0;
}
