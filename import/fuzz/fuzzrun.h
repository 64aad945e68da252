#ifndef FUZZRUN_H
#define FUZZRUN_H

// What the libFuzzer targets of the importers share: a silent application,
// a temporary folder for the input file, one project that is renewed now
// and then so that it does not grow without bound, and one synchronous run
// of an importer with the checks every run must pass.

#include "basedataimporter.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace FuzzRun {

inline QTemporaryDir *dir = nullptr;
// Not destroyed at exit: the SQL driver is gone by then.
inline ObjectDataBase *db = nullptr;
inline int runs = 0;

inline void handleQtMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

inline void initialize(int *argc, char ***argv)
{
    qInstallMessageHandler(handleQtMessage);
    new QCoreApplication(*argc, *argv);
    dir = new QTemporaryDir;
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

// Writes the input to a file of the given name in the temporary folder.
inline QString writeInput(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = dir->filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        abort();
    out.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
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
