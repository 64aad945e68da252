// libFuzzer target of the DBC importers: the first input byte picks the
// importer, the rest is the file. Even bytes run the raw CAN import, odd
// bytes the J1939 import, both synchronously into the staging line 255 of
// one project that is renewed now and then. After a raw import every CAN
// identifier's elements must be numbered 0 to n-1 with mapping count n.

#include "dbcimporter.h"
#include "objectdatabase.h"
#include "rawcandbcimporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

QCoreApplication *app = nullptr;
QTemporaryDir *dir = nullptr;
// Not destroyed at exit: the SQL driver is gone by then.
ObjectDataBase *db = nullptr;
int runs = 0;

void handleQtMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

void checkElementNumbers()
{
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
    qInstallMessageHandler(handleQtMessage);
    app = new QCoreApplication(*argc, *argv);
    dir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if (!db || ++runs % 500 == 0) {
        delete db;
        db = new ObjectDataBase;
        if (!db->createNewDataBase() || !db->addNode(255, ObjectDataBase::NODE_DATA_T()))
            abort();
    }
    const bool raw = (data[0] & 1) == 0;
    const QString path = dir->filePath(QStringLiteral("input.dbc"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        out.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }

    std::unique_ptr<BaseDataImporter> importer;
    if (raw)
        importer.reset(new RawCanDBCImporter);
    else
        importer.reset(new DBCImporter);
    int progress = 0;
    QObject::connect(importer.get(), &BaseDataImporter::progress, [&progress](quint8) { ++progress; });
    importer->setDatabase(db);
    importer->setActiveLine(255);
    importer->setImportFileName(path);
    importer->directionFilter = (data[0] & 2) ? 0x77 : 0x55;
    importer->doImport();
    if (progress != 1)
        abort();
    if (raw)
        checkElementNumbers();
    return 0;
}
