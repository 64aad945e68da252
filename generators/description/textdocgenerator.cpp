#include "textdocgenerator.h"

#include "cohelper.h"
#include "descriptionfilenames.h"
#include "generatorregistry.h"
#include "helper.h"
#include "objectdatabase.h"


TextDocGenerator::TextDocGenerator()
    : DescriptionWriter(QStringLiteral("textual documenation"), QStringLiteral("%1/%2_doc.txt"))
{
}

QString TextDocGenerator::outputFileName(bool perLine) const
{
    return DescriptionFileNames::textDocumentation(outputDirectory, projectName,
                                                   perLine ? int(activeLine) : DescriptionFileNames::NoLine,
                                                   lineType() == 5);
}

bool TextDocGenerator::checkWritability()
{
    return isTargetWritable(outputFileName(false));
}

bool TextDocGenerator::prepareOutputFile()
{
    if (!openOutputFile(outputFileName(multiLine)))
        return false;
    write(tr("CANopen Object Dictionary Documenation for %1").arg(projectName) + QLatin1String("\n\n"));
    return true;
}

bool TextDocGenerator::documentIndex(quint8 line, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    if (!outputFile || !database->getIndexData(line, index, object))
        return false;
    OutputBuffer &out = text();
    out << "\nIndex:       0x";
    out.hex(index, 4) << " - " << Helper::substituteVariables(object.name, index, 0) << '\n';
    out << "DataType:    " << COHelper::index2DataTypeString(object.datatype) << '\n';
    out << "ObjectCode:  " << COHelper::objectCode2String(CANopen::ObjectCode(object.objecttype)) << '\n';
    if (!object.description.isEmpty())
        out << "Description: " << object.description << '\n';
    return true;
}

bool TextDocGenerator::documentSubIndex(quint8 line, quint16 index, quint8 subIndex)
{
    const ObjectDataBase::SUBINDEX_DATA_T *record = outputFile ? subRecord(line, index, subIndex) : nullptr;
    if (!record)
        return false;
    const ObjectDataBase::SUBINDEX_DATA_T &sub = *record;
    OutputBuffer &out = text();
    out << "  Sub:          0x";
    out.hex(subIndex, 2) << " - " << Helper::substituteVariables(sub.name, index, subIndex) << '\n';
    out << "  DataType:     " << COHelper::index2DataTypeString(sub.datatype) << '\n';
    if (!sub.defaultvalue.isEmpty())
        out << "  DefaultValue: " << sub.defaultvalue << '\n';
    out << "  AccessType:   " << sub.accesstype << '\n';
    out << "  PDOMapping:   ";
    out.number(uint(quint8(sub.pdomapping.toUInt()))) << '\n';
    if (!sub.description.isEmpty())
        out << "  Description: " << sub.description << '\n';
    return true;
}

void TextDocGenerator::doJob()
{
    JobScope scope(this);
    if (!database || !prepareOutputFile())
        return;
    takeSubRecords(activeLine);
    const QList<quint16> indices = database->getIndices(activeLine, 0x1000, 0xFFFF);
    for (quint16 index : indices) {
        if (abortSeen())
            break;
        documentIndex(activeLine, index);
        for (quint8 sub : database->getSubIndices(activeLine, index, 0))
            documentSubIndex(activeLine, index, sub);
    }
    releaseSubRecords();
    finishOutputFile();
}

namespace {

const GeneratorRegistration registration(
    QStringLiteral("TextDocGenerator"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new TextDocGenerator; }, {}, {}});

} // namespace
