#include "csvgenerator.h"

#include "cohelper.h"
#include "generatorregistry.h"
#include "helper.h"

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

    const auto yesNo = [](bool flag) { return flag ? QStringLiteral("yes") : QStringLiteral("no"); };
    QString name = Helper::substituteVariables(object.name, index, 0);
    if (object.objecttype != CANopen::VAR)
        name += QLatin1Char(' ') + Helper::substituteVariables(sub.name, index, subIndex);
    QString code;
    if (subIndex == 0 && object.objecttype == CANopen::ARRAY)
        code = QStringLiteral("ARRAY");
    else if (subIndex == 0 && object.objecttype == CANopen::RECORD)
        code = QStringLiteral("RECORD");

    const QStringList fields{
        indexText(index),
        subText(subIndex),
        name,
        COHelper::index2DataTypeString(sub.datatype),
        sub.accesstype,
        renderValue(sub.datatype, sub.defaultvalue),
        sub.implementation == 2 ? Helper::substituteVariables(sub.varname, index, subIndex) : QStringLiteral("NONE"),
        sub.lowlimit,
        sub.uplimit,
        yesNo(sub.defaultineds),
        yesNo(sub.limitineds),
        yesNo(sub.refuseread),
        yesNo(sub.refusewrite),
        QString::number(sub.writedefaulttoeds),
        implementationName(sub.implementation),
        QString::number(quint32(sub.size)),
        code,
        sub.pdomapping.getCSVStringValue()};
    writeRow(index, subIndex, fields);
    return true;
}

namespace {

const GeneratorRegistration registration(
    QStringLiteral("CSVGenerator"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new CSVGenerator; }, {}, {}});

} // namespace
