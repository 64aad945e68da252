#ifndef FUZZRUN_H
#define FUZZRUN_H

// What the libFuzzer targets of the importers share: a silent application,
// a temporary folder for the input file, one project that is renewed now
// and then so that it does not grow without bound, and one synchronous run
// of an importer with the checks every run must pass.

#include "basedataimporter.h"
#include "fuzzinput.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace FuzzRun {

// Not destroyed at exit: the SQL driver is gone by then.
inline ObjectDataBase *db = nullptr;
inline int runs = 0;

inline void initialize(int *argc, char ***argv)
{
    fuzzinput::initialize(argc, argv);
}

// The project of the next run, with the given line present.
inline ObjectDataBase *database(quint8 line)
{
    if (!db || ++runs % 500 == 0) {
        delete db;
        db = new ObjectDataBase;
        if (!db->createNewDataBase() || (!db->existNode(line) && !db->addNode(line, ObjectDataBase::NODE_DATA_T())))
            abort();
    }
    return db;
}

// Writes the input to a new file of the given name in the temporary folder.
inline QString writeInput(const QString &name, const uint8_t *data, size_t size)
{
    return fuzzinput::write(name, data, size);
}

// Runs the importer in this thread into the line. Every run ends with
// exactly one progress signal, and releases the database for other threads.
inline void run(BaseDataImporter &importer, quint8 line, const QString &path)
{
    int progress = 0;
    QObject::connect(&importer, &BaseDataImporter::progress, [&progress](quint8) { ++progress; });
    importer.setDatabase(database(line));
    importer.setActiveLine(line);
    importer.setImportFileName(path);
    importer.doImport();
    if (progress != 1 || db->blockUpdates())
        abort();
}

} // namespace FuzzRun

#endif // FUZZRUN_H
