#include "icsvgenerator.h"

#include "cohelper.h"
#include "generatorregistry.h"
#include "helper.h"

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

bool ICSVGenerator::documentIndex(quint16 index, const ObjectDataBase::INDEX_DATA_T &object,
                                  const ObjectDataBase::SUBINDEX_DATA_T *sub0)
{
    if (!outputFile || !sub0 || object.objecttype == CANopen::VAR)
        return false;

    QString code;
    if (object.objecttype == CANopen::ARRAY)
        code = QStringLiteral("ARRAY");
    else if (object.objecttype == CANopen::RECORD)
        code = QStringLiteral("RECORD");
    QStringList fields{indexText(index), QString(), code, COHelper::index2DataTypeString(object.datatype),
                       Helper::substituteVariables(object.name, index, 0), QString(), QString(), QString(),
                       QString(), QString(), QString()};
    if (mIncludeDescription)
        fields << object.description.simplified();
    for (int i = 0; i < 6; ++i)
        fields << QString();
    writeRow(index, -1, fields);
    return true;
}

bool ICSVGenerator::documentSubIndex(quint16 index, quint8 subIndex, const ObjectDataBase::INDEX_DATA_T &object,
                                     const ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    if (!outputFile)
        return false;

    const bool varSub0 = subIndex == 0 && object.objecttype == CANopen::VAR;
    const bool arraySub0 = subIndex == 0 && object.objecttype == CANopen::ARRAY;
    QStringList fields{
        indexText(index),
        subText(subIndex),
        varSub0 ? QStringLiteral("VARIABLE") : QString(),
        COHelper::index2DataTypeString(arraySub0 ? object.datatype : sub.datatype),
        Helper::substituteVariables(sub.name, index, subIndex),
        sub.implementation == 2 ? Helper::substituteVariables(sub.varname, index, subIndex) : QString(),
        sub.accesstype,
        sub.pdomapping.getCSVStringValue(),
        sub.defaultineds ? QStringLiteral("1") : QStringLiteral("0"),
        QString::number(sub.writedefaulttoeds),
        renderValue(sub.datatype, sub.defaultvalue)};
    if (mIncludeDescription)
        fields << (varSub0 ? object.description : sub.description).simplified();
    fields << QString::number(quint32(sub.size)) << implementationName(sub.implementation)
           << (sub.limitineds ? QStringLiteral("yes") : QStringLiteral("no")) << sub.lowlimit << sub.uplimit
           << (sub.nvstorage != 0 ? QStringLiteral("yes") : QStringLiteral("no"));
    writeRow(index, subIndex, fields);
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
