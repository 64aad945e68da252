/*
 * Supplies the column titles and the row format of a CSV object list and registers the writer
 * under its name. Rows are built only per sub-index, through a Row helper that adds one column
 * after another.
 */
#include "csvgenerator.h"

#include "cohelper.h"
#include "generatorregistry.h"

CSVGenerator::CSVGenerator()
    : ObjectListWriter(QStringLiteral("CSV documentation"), QStringLiteral(".csv"), false)
{
}

QString CSVGenerator::headerText() const
{
    return QStringLiteral("Index,Sub,EDSname,Datatype,Access,Value,varname,LowLimit,UpLimit,hasDefault,hasLimit,"
                          "refuseRead,refuseWrite,defaultInEDS,implementation,Size,ObjectCode,mapable\n");
}

bool CSVGenerator::documentSubIndex(quint16 index, quint8 subIndex, const ObjectDataBase::INDEX_DATA_T &object,
                                    const ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    if (!outputFile)
        return false;

    // Columns are matched by position alone: the 18 calls on row follow the 18 titles in
    // headerText, so both must change together.
    Row row(*this);
    row.hex0x(index, 4).hex0x(subIndex, 2);
    if (object.objecttype != CANopen::VAR)
        row.joinedNames(object.name, sub.name, index, subIndex);
    else
        row.name(object.name, index, 0);
    row.text(COHelper::index2DataTypeString(sub.datatype)).text(sub.accesstype).value(sub.datatype, sub.defaultvalue);
    // Implementation 2 is the one kind whose variable name is listed; every other kind shows NONE.
    if (sub.implementation == 2)
        row.name(sub.varname, index, subIndex);
    else
        row.word("NONE");
    // Titles and fields differ here: hasDefault takes defaultineds, while defaultInEDS takes
    // writedefaulttoeds.
    row.text(sub.lowlimit)
        .text(sub.uplimit)
        .yesNo(sub.defaultineds)
        .yesNo(sub.limitineds)
        .yesNo(sub.refuseread)
        .yesNo(sub.refusewrite);
    row.number(sub.writedefaulttoeds).text(implementationName(sub.implementation)).number(quint32(sub.size));
    // The object code stands only in the row of sub-index 0; an empty field there means neither
    // ARRAY nor RECORD.
    if (subIndex == 0 && object.objecttype == CANopen::ARRAY)
        row.word("ARRAY");
    else if (subIndex == 0 && object.objecttype == CANopen::RECORD)
        row.word("RECORD");
    else
        row.empty();
    row.text(sub.pdomapping.getCSVStringValue());
    row.end();
    return true;
}

namespace {

const GeneratorRegistration registration(
    QStringLiteral("CSVGenerator"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new CSVGenerator; }, {}, {}});

} // namespace
