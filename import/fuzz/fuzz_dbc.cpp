// libFuzzer target of the DBC importers: the first input byte picks the
// importer, the rest is the file. Even bytes run the raw CAN import, odd
// bytes the J1939 import, both synchronously into the staging line 255 of
// one project that is renewed now and then; bit 1 picks the direction. After
// a raw import every CAN identifier's elements must be numbered 0 to n-1
// with mapping count n.

#include "dbcimporter.h"
#include "fuzzrun.h"
#include "rawcandbcimporter.h"

#include <memory>

namespace {

void checkElementNumbers()
{
    ObjectDataBase *db = FuzzRun::db;
    for (quint8 direction : {quint8(0x55), quint8(0x77)}) {
        for (quint32 id : db->getCANIDs(255, direction)) {
            ObjectDataBase::CANID message;
            if (!db->getCANIDData(255, id, direction, message))
                abort();
            const QList<quint32> numbers = db->getDataElements(255, id, direction);
            if (numbers.size() != message.mappingcount)
                abort();
            for (int i = 0; i < numbers.size(); ++i) {
                if (numbers.at(i) != quint32(i))
                    abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzRun::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool raw = (data[0] & 1) == 0;
    const QString path = FuzzRun::writeInput(QStringLiteral("input.dbc"), data + 1, size - 1);
    std::unique_ptr<BaseDataImporter> importer;
    if (raw)
        importer.reset(new RawCanDBCImporter);
    else
        importer.reset(new DBCImporter);
    importer->directionFilter = (data[0] & 2) ? 0x77 : 0x55;
    FuzzRun::run(*importer, 255, path);
    if (raw)
        checkElementNumbers();
    return 0;
}
