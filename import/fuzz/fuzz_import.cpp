// libFuzzer target: the first input byte picks the reader, the rest is the
// file. Even bytes run the EDS/DCF importer (parser, device information,
// default PDO objects, comment blocks), odd bytes the object-list importer.
// Both run synchronously here, into line 0 of one project that is renewed
// now and then so that it does not grow without bound.

#include "csvimporter.h"
#include "edsimporter.h"
#include "fuzzrun.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzRun::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool eds = (data[0] & 1) == 0;
    const QString path =
        FuzzRun::writeInput(eds ? QStringLiteral("input.eds") : QStringLiteral("input.csv"), data + 1, size - 1);
    std::unique_ptr<BaseDataImporter> importer;
    if (eds)
        importer.reset(new EDSImporter);
    else
        importer.reset(new CsvImporter);
    FuzzRun::run(*importer, 0, path);
    return 0;
}
