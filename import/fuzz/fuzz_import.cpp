// libFuzzer target: the first input byte picks the reader, the rest is the
// file. Even bytes run the EDS/DCF importer (parser, device information,
// default PDO objects, comment blocks), odd bytes the object-list importer.
// Both run synchronously here, into line 0 of one project that is renewed
// now and then so that it does not grow without bound.

#include "csvimporter.h"
#include "edsimporter.h"
#include "fuzzinput.h"
#include "objectdatabase.h"

#include <memory>

namespace {

// Not destroyed at exit: the SQL driver is gone by then.
ObjectDataBase *db = nullptr;
int runs = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzinput::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if (!db || ++runs % 500 == 0) {
        delete db;
        db = new ObjectDataBase;
        if (!db->createNewDataBase())
            abort();
    }
    const bool eds = (data[0] & 1) == 0;
    const QString path =
        fuzzinput::write(eds ? QStringLiteral("input.eds") : QStringLiteral("input.csv"), data + 1, size - 1);

    std::unique_ptr<BaseDataImporter> importer;
    if (eds)
        importer.reset(new EDSImporter);
    else
        importer.reset(new CsvImporter);
    int progress = 0;
    QObject::connect(importer.get(), &BaseDataImporter::progress, [&progress](quint8) { ++progress; });
    importer->setDatabase(db);
    importer->setActiveLine(0);
    importer->setImportFileName(path);
    importer->doImport();
    // Every run ends with exactly one progress signal, and releases the
    // database for other threads.
    if (progress != 1 || db->blockUpdates())
        abort();
    return 0;
}
