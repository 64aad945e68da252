#include "textdocgenerator.h"

#include "cohelper.h"
#include "ctext.h"
#include "generatorregistry.h"
#include "helper.h"
#include "objectdatabase.h"

#include <QThread>

TextDocGenerator::TextDocGenerator()
    : DescriptionWriter(QStringLiteral("textual documenation"), QStringLiteral("%1/%2_doc.txt"))
{
}

QString TextDocGenerator::outputFileName(bool perLine) const
{
    const bool j1939Too = lineType() == 5;
    if (perLine)
        return QStringLiteral("%1/%2_%3%4").arg(outputDirectory, projectName).arg(activeLine)
            .arg(j1939Too ? QStringLiteral("_od.txt") : QStringLiteral(".txt"));
    return QStringLiteral("%1/%2%3").arg(outputDirectory, projectName,
                                         j1939Too ? QStringLiteral("_od_doc.txt") : QStringLiteral("_doc.txt"));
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
    QString t = QLatin1String("\nIndex:       ") + CText::hex0x(index, 4) + QLatin1String(" - ")
        + Helper::substituteVariables(object.name, index, 0) + QLatin1Char('\n');
    t += QLatin1String("DataType:    ") + COHelper::index2DataTypeString(object.datatype) + QLatin1Char('\n');
    t += QLatin1String("ObjectCode:  ") + COHelper::objectCode2String(CANopen::ObjectCode(object.objecttype))
        + QLatin1Char('\n');
    if (!object.description.isEmpty())
        t += QLatin1String("Description: ") + object.description + QLatin1Char('\n');
    write(t);
    return true;
}

bool TextDocGenerator::documentSubIndex(quint8 line, quint16 index, quint8 subIndex)
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    if (!outputFile || !database->getSubIndexData(line, index, subIndex, sub))
        return false;
    QString t = QLatin1String("  Sub:          ") + CText::hex0x(subIndex, 2) + QLatin1String(" - ")
        + Helper::substituteVariables(sub.name, index, subIndex) + QLatin1Char('\n');
    t += QLatin1String("  DataType:     ") + COHelper::index2DataTypeString(sub.datatype) + QLatin1Char('\n');
    if (!sub.defaultvalue.isEmpty())
        t += QLatin1String("  DefaultValue: ") + sub.defaultvalue + QLatin1Char('\n');
    t += QLatin1String("  AccessType:   ") + sub.accesstype + QLatin1Char('\n');
    t += QLatin1String("  PDOMapping:   ") + QString::number(quint8(sub.pdomapping.toUInt())) + QLatin1Char('\n');
    if (!sub.description.isEmpty())
        t += QLatin1String("  Description: ") + sub.description + QLatin1Char('\n');
    write(t);
    return true;
}

void TextDocGenerator::doJob()
{
    JobScope scope(this);
    if (!database || !prepareOutputFile())
        return;
    const QList<quint16> indices = database->getIndices(activeLine, 0x1000, 0xFFFF);
    for (quint16 index : indices) {
        if (abortSeen())
            break;
        documentIndex(activeLine, index);
        for (quint8 sub : database->getSubIndices(activeLine, index, 0))
            documentSubIndex(activeLine, index, sub);
        QThread::yieldCurrentThread();
    }
    finishOutputFile();
}

namespace {

const GeneratorRegistration registration(
    QStringLiteral("TextDocGenerator"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new TextDocGenerator; }, {}, {}});

} // namespace
