// libFuzzer target of the XDD and profile database (CODB) readers: the
// first input byte picks the reader (bit 0 clear: XDD, set: CODB; bit 1
// sets the CODB copies flag), the rest is the file. Both run synchronously,
// into the staging line of one project that is renewed now and then.

#include "codbimporter.h"
#include "fuzzrun.h"
#include "xddimporter.h"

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
    const bool xdd = (data[0] & 1) == 0;
    const QString path =
        FuzzRun::writeInput(xdd ? QStringLiteral("input.xdd") : QStringLiteral("input.codb"), data + 1, size - 1);
    std::unique_ptr<BaseDataImporter> importer;
    if (xdd) {
        importer.reset(new XDDImporter);
    } else {
        auto *codb = new CODBImporter;
        codb->setMultipleObjectsFlag((data[0] & 2) != 0);
        importer.reset(codb);
    }
    importer->setIndexRange(0x1000, 0xFFFF);
    FuzzRun::run(*importer, 255, path);
    return 0;
}
