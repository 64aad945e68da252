/*
 * Walks the object dictionary of the active line and appends a labelled text block for each object
 * and its sub-objects to the output buffer. doJob drives the run: it opens the file, which also
 * writes the title, loads the sub-records of the line, then calls documentIndex and
 * documentSubIndex index by index. Both writers return false and write nothing when no file is
 * open or the record is null.
 */
#include "textdocgenerator.h"

#include "cohelper.h"
#include "descriptionfilenames.h"
#include "generatorregistry.h"
#include "helper.h"
#include "objectdatabase.h"
#include "plaintext.h"

using PlainText::literal;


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

namespace {

// A name of the project, its variables expanded for the sub-index; a name
// without "$" holds none and is written as it stands.
void appendName(OutputBuffer &out, const QString &name, quint16 index, quint8 sub)
{
    if (!PlainText::Variable::append(out, name))
        out << Helper::substituteVariables(name, index, sub);
}

} // namespace

bool TextDocGenerator::documentIndex(quint8 line, quint16 index)
{
    // Without an open file the lookup is skipped, so the null check below covers a missing file
    // and a missing record alike.
    const ObjectDataBase::INDEX_DATA_T *record = outputFile ? objectRecord(line, index) : nullptr;
    if (!record)
        return false;
    const ObjectDataBase::INDEX_DATA_T &object = *record;
    OutputBuffer &out = text();
    literal(out, "\nIndex:       0x");
    out.hex(index, 4);
    literal(out, " - ");
    // An object's own name belongs to no sub-index, so its variables are expanded with sub-index
    // 0.
    appendName(out, object.name, index, 0);
    literal(out, "\nDataType:    ");
    out << COHelper::index2DataTypeString(object.datatype);
    literal(out, "\nObjectCode:  ");
    out << COHelper::objectCode2String(CANopen::ObjectCode(object.objecttype)) << '\n';
    if (!object.description.isEmpty()) {
        literal(out, "Description: ");
        out << object.description << '\n';
    }
    return true;
}

bool TextDocGenerator::documentSubIndex(quint16 index, quint8 subIndex, const ObjectDataBase::SUBINDEX_DATA_T *record)
{
    if (!outputFile || !record)
        return false;
    const ObjectDataBase::SUBINDEX_DATA_T &sub = *record;
    OutputBuffer &out = text();
    literal(out, "  Sub:          0x");
    out.hex(subIndex, 2);
    literal(out, " - ");
    appendName(out, sub.name, index, subIndex);
    literal(out, "\n  DataType:     ");
    out << COHelper::index2DataTypeString(sub.datatype) << '\n';
    if (!sub.defaultvalue.isEmpty()) {
        literal(out, "  DefaultValue: ");
        out << sub.defaultvalue << '\n';
    }
    literal(out, "  AccessType:   ");
    out << sub.accesstype;
    literal(out, "\n  PDOMapping:   ");
    // Text that is not a number prints as 0, and a larger number keeps only its low byte, so "257"
    // prints as 1. The outer uint makes it print as a number, not as a character.
    out.number(uint(quint8(sub.pdomapping.toUInt()))) << '\n';
    if (!sub.description.isEmpty()) {
        literal(out, "  Description: ");
        out << sub.description << '\n';
    }
    return true;
}

void TextDocGenerator::doJob()
{
    JobScope scope(this);
    if (!database || !prepareOutputFile())
        return;
    // Loaded after the early return above, so a failed opening leaves nothing to release.
    takeSubRecords(activeLine);
    const QList<quint16> indices = database->getIndices(activeLine, 0x1000, 0xFFFF);
    for (quint16 index : indices) {
        // An abort leaves the loop but not the method: the sub-records are still released and
        // finishOutputFile still runs.
        if (abortSeen())
            break;
        // The result is ignored, so an object without a record gets no block of its own while its
        // sub-records are still visited.
        documentIndex(activeLine, index);
        forEachSubRecord(activeLine, index, [this, index](quint8 sub, const ObjectDataBase::SUBINDEX_DATA_T *record) {
            documentSubIndex(index, sub, record);
        });
    }
    releaseSubRecords();
    finishOutputFile();
}

namespace {

const GeneratorRegistration registration(
    QStringLiteral("TextDocGenerator"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new TextDocGenerator; }, {}, {}});

} // namespace
