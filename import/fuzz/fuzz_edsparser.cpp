// libFuzzer target of the EDS/DCF reader alone, without a project database:
// the input is the file. Checks what the importer relies on: a refused file
// reports nothing and says why; an accepted one reports its objects by
// ascending index, each before its sub-objects, and no sub-object twice.

#include "edsparser.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzinput::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzinput::write(QStringLiteral("input.eds"), data, size);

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
