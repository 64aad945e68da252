// libFuzzer target of the EDS/DCF reader alone, without a project database:
// the input is the file. Checks what the importer relies on: a refused file
// reports nothing and says why; an accepted one reports its objects by
// ascending index, each before its sub-objects, and no sub-object twice.

#include "edsparser.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QCoreApplication *app = nullptr;
QTemporaryDir *dir = nullptr;

void handleQtMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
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
    const QString path = dir->filePath(QStringLiteral("input.eds"));
    {
        // A new file each time: rewriting a truncated file makes some file
        // systems flush it to disk on close, which costs more than the run.
        QFile::remove(path);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            abort();
        out.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    EdsParser parser;
    int records = 0;
    int lastObject = -1;
    int lastSub = -1;
    bool ordered = true;
    QObject::connect(&parser, &EdsParser::newIndex, &parser, [&](const CANopen::CANopenIndex &index) {
        ++records;
        ordered = ordered && int(index.index) > lastObject;
        lastObject = index.index;
        lastSub = -1;
    });
    QObject::connect(&parser, &EdsParser::newSubIndex, &parser, [&](const CANopenSubindex &sub) {
        ++records;
        ordered = ordered && int(sub.index) == lastObject && int(sub.subIndex) > lastSub;
        lastSub = sub.subIndex;
    });
    const bool ok = parser.LoadEds(path);
    if (!ok && (records != 0 || parser.getLastError().isEmpty()))
        abort();
    if (ok && (!ordered || !parser.getLastError().isEmpty()))
        abort();
    // The sections alone read whatever the whole file reads.
    EdsParser sections;
    if (ok && !sections.LoadSections(path))
        abort();
    return 0;
}
