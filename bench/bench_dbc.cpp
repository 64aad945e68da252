// Times the DBC import on generated files of 1,000, 2,000 and 4,000 messages
// with 8 signals each (cycle times, SPN attributes, message comments): the
// DBC text reader alone, and the raw CAN and the J1939 import into the
// staging line 255 of a new project, database writes included, with the
// statements each message costs.

#include "basedbcimporter.h"
#include "dbcbenchfile.h"
#include "dbcimporter.h"
#include "objectdatabase.h"
#include "rawcandbcimporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

// For each size, main writes a DBC file into a temporary folder, times three jobs on it through
// bestOf and prints one result line. The two import jobs share runImport and differ only in the
// importer type. Times are return values, while message, row and statement counts leave the jobs
// through captured variables, so the printed counts are those of the last repeat.
constexpr int kSignals = DbcBenchFile::kSignals;

// Best of three runs, in milliseconds.
template<typename Run>
double bestOf(Run run)
{
    // Far above a real run, so the first measurement replaces it. The minimum is kept because
    // other load on the machine can only lengthen a run.
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = qMin(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Each call builds its own database, so repeats do not add to one another's rows. bestOf times the
// whole call: creating and destroying the database counts towards the milliseconds, but not
// towards the statements, which are a difference taken around the import.
template<typename Importer>
bool runImport(const QString &path, quint64 &statements, int &rows)
{
    std::unique_ptr<ObjectDataBase> db(new ObjectDataBase);
    if (!db->createNewDataBase() || !db->addNode(255, ObjectDataBase::NODE_DATA_T()))
        return false;
    Importer importer;
    importer.setDatabase(db.get());
    importer.setActiveLine(255);
    importer.setImportFileName(path);
    importer.directionFilter = 0x55;
    const quint64 before = db->objectStatementCount();
    importer.startImport();
    importer.wait();
    statements = db->objectStatementCount() - before;
    // The sum lets one template serve both importers, whether the rows are stored as CAN-IDs or as
    // PGNs.
    rows = db->getCANIDs(255, 0).size() + db->getPGNs(255, 0, false).size();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    for (int messages : {1000, 2000, 4000}) {
        const QString path = dir.filePath(QStringLiteral("bench%1.dbc").arg(messages));
        if (!DbcBenchFile::write(path, messages))
            return 1;

        int read = 0;
        const double readMs = bestOf([&]() {
            BASEDBCImporter reader;
            reader.setImportFileName(path);
            QString error;
            reader.readFile(error);
            read = reader.getCanIDs().size();
        });
        quint64 rawStatements = 0;
        quint64 j1939Statements = 0;
        int rawRows = 0;
        int j1939Rows = 0;
        const double rawMs = bestOf([&]() { runImport<RawCanDBCImporter>(path, rawStatements, rawRows); });
        const double j1939Ms = bestOf([&]() { runImport<DBCImporter>(path, j1939Statements, j1939Rows); });

        // The division is done in double to keep the fraction: 2,500 statements for 1,000 messages
        // print as 2.5.
        std::printf("%d messages x %d signals (%lld bytes): text reader %.1f ms (%d messages read); "
                    "raw CAN import %.1f ms (%d CAN-IDs, %.1f statements per message); "
                    "J1939 import %.1f ms (%d PGNs, %.1f statements per message)\n",
                    messages, kSignals, static_cast<long long>(QFileInfo(path).size()), readMs, read, rawMs,
                    rawRows, double(rawStatements) / messages, j1939Ms, j1939Rows,
                    double(j1939Statements) / messages);
    }
    return 0;
}
