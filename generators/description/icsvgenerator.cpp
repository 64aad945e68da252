/*
 * Gives the base class's object list its ICSV form. The inherited doJob writes headerText once,
 * then calls documentIndex and documentSubIndex for each object it walks, and both append at most
 * one row to the file's buffer through a Row. The fields are placed purely by the order of the
 * calls, so a column added to the header needs a call at the same position in both row builders.
 * The switch for the description column is read in all three places and must not change during a
 * run.
 */
#include "icsvgenerator.h"

#include "cohelper.h"
#include "generatorregistry.h"

ICSVGenerator::ICSVGenerator()
    : ObjectListWriter(QStringLiteral("ICSV documentation"), QStringLiteral(".icsv"), true)
{
}

QString ICSVGenerator::headerText() const
{
    QString text = QStringLiteral("#\n# This is an importable ICSV file for the %1 project.\n#\n").arg(projectName);
    text += mIncludeDescription
        ? QStringLiteral("index,sub,objectcode,datatype,edsname,varname,access,mapable,hasdefault,defaultineds,"
                         "value,description,size,implementation,haslimit,lowlimit,uplimit,nvstorage\n")
        : QStringLiteral("index,sub,objectcode,datatype,edsname,varname,access,mapable,hasdefault,defaultineds,"
                         "value,size,implementation,haslimit,lowlimit,uplimit,nvstorage\n");
    return text;
}

namespace {

// The description on one line, its white space runs as one blank; most
// descriptions of a large project are empty.
QString simplified(const QString &description)
{
    return description.isEmpty() ? QString() : description.simplified();
}

} // namespace

// A plain variable gets no row here, as its sub-index 0 row stands for the whole object. An object
// without sub-index 0 gets none either, though doJob still writes rows for its other sub-indices.
bool ICSVGenerator::documentIndex(quint16 index, const ObjectDataBase::INDEX_DATA_T &object,
                                  const ObjectDataBase::SUBINDEX_DATA_T *sub0)
{
    if (!outputFile || !sub0 || object.objecttype == CANopen::VAR)
        return false;

    Row row(*this);
    row.hex0x(index, 4).empty();
    if (object.objecttype == CANopen::ARRAY)
        row.word("ARRAY");
    else if (object.objecttype == CANopen::RECORD)
        row.word("RECORD");
    else
        row.empty();
    // The six empty fields run from varname to value, the six at the end from size to nvstorage.
    // With the description that makes 18 fields, without it 17, as in the header.
    row.text(COHelper::index2DataTypeString(object.datatype))
        .name(object.name, index, 0)
        .empty(6);
    if (mIncludeDescription)
        row.text(simplified(object.description));
    row.empty(6).end();
    return true;
}

bool ICSVGenerator::documentSubIndex(quint16 index, quint8 subIndex, const ObjectDataBase::INDEX_DATA_T &object,
                                     const ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    if (!outputFile)
        return false;

    const bool varSub0 = subIndex == 0 && object.objecttype == CANopen::VAR;
    const bool arraySub0 = subIndex == 0 && object.objecttype == CANopen::ARRAY;
    Row row(*this);
    row.hex0x(index, 4).hex0x(subIndex, 2);
    if (varSub0)
        row.word("VARIABLE");
    else
        row.empty();
    // Sub-index 0 of an array shows the data type of the object, while its default value is still
    // rendered by the type of the sub-index itself.
    row.text(COHelper::index2DataTypeString(arraySub0 ? object.datatype : sub.datatype))
        .name(sub.name, index, subIndex);
    // Implementation 2 is the one implementationName calls "Variable"; for the others the column
    // stays empty.
    if (sub.implementation == 2)
        row.name(sub.varname, index, subIndex);
    else
        row.empty();
    row.text(sub.accesstype)
        .text(sub.pdomapping.getCSVStringValue())
        .bit(sub.defaultineds)
        .number(sub.writedefaulttoeds)
        .value(sub.datatype, sub.defaultvalue);
    // A variable has no object row, so the object's description goes into this one.
    if (mIncludeDescription)
        row.text(simplified(varSub0 ? object.description : sub.description));
    row.number(sub.size)
        .text(implementationName(sub.implementation))
        .yesNo(sub.limitineds)
        .text(sub.lowlimit)
        .text(sub.uplimit)
        .yesNo(sub.nvstorage != 0)
        .end();
    return true;
}

namespace {

const GeneratorRegistration registration(
    QStringLiteral("ICSVGenerator"),
    GeneratorEntry{[](const GeneratorOptions &options) -> AbstractGenerator * {
                       auto *generator = new ICSVGenerator;
                       generator->setIncludeDescription(options.includeDescription);
                       return generator;
                   },
                   {},
                   {}});

} // namespace
