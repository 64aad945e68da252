// Times gen_mp.c for the object dictionary benchmark project (4 CANopen
// lines x 1,000 objects x 8 sub-objects) with a J1939 line and a raw CAN
// line added, in both stack generations. Prints the time of building the
// project and of the generation.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <memory>

#include "multiprogenerator.h"
#include "multiprogeneratorv4.h"
#include "objdictbenchproject.h"
#include "objectdatabase.h"

namespace {

using namespace ObjDictBench;

// The J1939 line 4 with ten PGNs of four SPNs, the raw CAN line 5 with ten
// identifiers in each direction.
bool addOtherLines(ObjectDataBase &db)
{
    // Every later step is chained with &&, so after the first failure no further database call is
    // made and the loops just run out.
    bool ok = true;
    for (quint8 line = 0; line < kLines; ++line)
        ok = ok && db.setGeneralSettingsValue(QStringLiteral("line%1type").arg(line), QStringLiteral("1"));
    ok = ok && db.addNode(4, ObjectDataBase::NODE_DATA_T()) && db.addNode(5, ObjectDataBase::NODE_DATA_T());
    ok = ok && db.setGeneralSettingsValue(QStringLiteral("line4type"), QStringLiteral("2"));
    ok = ok && db.setGeneralSettingsValue(QStringLiteral("line5type"), QStringLiteral("4"));
    for (int n = 0; n < 10; ++n) {
        ObjectDataBase::PGN pgn;
        pgn.number = quint32(65280 + n);
        // Even n transmits and odd n receives, which splits the ten PGNs 65280 to 65289 into five
        // of each.
        pgn.direction = n % 2 ? 0x77 : 0x55;
        pgn.name = QStringLiteral("pgn %1").arg(n);
        pgn.priority = 6;
        pgn.mappingcount = 4;
        ok = ok && db.addPGN(4, pgn.number, pgn);
        for (int s = 0; s < 4; ++s) {
            ObjectDataBase::SPN spn;
            spn.datatype = CAN::UNSIGNED16;
            // Bit positions 0, 16, 32 and 48: four 16-bit signals fill the 8 data bytes without
            // overlap.
            spn.pos = quint8(16 * s);
            spn.name = QStringLiteral("spn %1").arg(s);
            spn.implementation = 0;
            spn.defaultvalue = QStringLiteral("0");
            // Steps of 10 per PGN keep the numbers of four SPNs apart: n = 1 gives 5010 to 5013, n
            // = 2 starts at 5020.
            ok = ok && db.addSPN(4, pgn.number, pgn.direction, quint32(5000 + 10 * n + s), spn);
        }
        // The same identifier is added once per direction, so 0x100 to 0x109 yield 20 entries that
        // differ in pairs only by direction.
        for (quint8 direction : {quint8(0x55), quint8(0x77)}) {
            ObjectDataBase::CANID canId;
            canId.id = quint32(0x100 + n);
            canId.direction = direction;
            canId.name = QStringLiteral("id %1").arg(n);
            canId.cycletime_ms = 100;
            ok = ok && db.addCANID(5, canId.id, canId);
        }
    }
    return ok;
}

// Builds the project anew for each call, so neither generation works on a database the other has
// used. The database and the output folder are declared before the generator and therefore outlive
// it. A failed generation still prints its line, marked FAILED.
void run(QTextStream &out, bool v4)
{
    QElapsedTimer timer;
    timer.start();
    ObjectDataBase db;
    if (!buildProject(db, 1000) || !addOtherLines(db)) {
        out << "building the project failed\n";
        return;
    }
    const qint64 buildMs = timer.elapsed();

    QTemporaryDir folder;
    // The two classes are siblings to the conditional operator, so one branch is cast to the
    // common base to give the expression a type.
    std::unique_ptr<AbstractGenerator> generator(v4 ? static_cast<AbstractGenerator *>(new MultiProGeneratorV4)
                                                    : new MultiProGenerator);
    generator->setOutputDirectory(folder.path());
    generator->setDataBase(&db);
    generator->setProjectName(QStringLiteral("bench"));
    generator->setActiveLine(0);
    timer.restart();
    generator->startGeneration();
    // Both waits belong to the measured time: the generator may hand its work to a worker thread,
    // and the file size read below is final only once that has ended.
    generator->wait();
    if (generator->getWorkerThread())
        generator->getWorkerThread()->wait();
    const qint64 generateMs = timer.elapsed();
    const QFileInfo file(folder.filePath(QStringLiteral("gen_mp.c")));
    out << (v4 ? "V4: " : "classic: ") << kLines << " CANopen lines x 1000 objects x " << kSubs
        << " sub-objects, a J1939 and a raw CAN line: project built in " << buildMs << " ms, gen_mp.c ("
        << file.size() << " bytes" << (generator->getWasError() ? ", FAILED" : "") << ") in " << generateMs
        << " ms\n";
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Drops the text of all messages but critical ones, which keeps the generators' other output
    // away from the results.
    qSetMessagePattern(QStringLiteral("%{if-critical}%{message}%{endif}"));
    QTextStream out(stdout);
    // Failures show only in the printed text, as the exit code is 0 either way.
    run(out, false);
    run(out, true);
    return 0;
}
