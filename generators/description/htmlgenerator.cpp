/*
 * Writes a line's object dictionary as one HTML page: head, generation and comment tables, a table
 * of contents, then a block of tables per object. doJob walks the same index list twice, first
 * through createTOC for the links and then through describeIndex for their targets, which hands
 * each sub-index to describeSubIndex. Both passes read the records taken once by takeSubRecords
 * and append to the base's buffer. The mapped break flags and the row state carry over from call
 * to call, so the order of objects shapes the layout.
 */
#include "htmlgenerator.h"

#include "cohelper.h"
#include "descriptionfilenames.h"
#include "generatorregistry.h"
#include "helper.h"
#include "objectdatabase.h"
#include "plaintext.h"


using HtmlPage::escape;
using PlainText::literal;

HTMLGenerator::HTMLGenerator()
    : DescriptionWriter(QStringLiteral("HTML documentation"), QStringLiteral("%1/%2.html"))
{
}

QString HTMLGenerator::outputFileName(bool perLine) const
{
    return DescriptionFileNames::htmlDocumentation(outputDirectory, projectName,
                                                   perLine ? int(activeLine) : DescriptionFileNames::NoLine,
                                                   lineType() == 5);
}

bool HTMLGenerator::checkWritability()
{
    // Replaces the base's fixed pattern, so the tested name comes from the same function as the
    // written one, including its case for lines of type 5.
    return isTargetWritable(outputFileName(false));
}

quint8 HTMLGenerator::startGeneration()
{
    // The setting goes into a member that describeSubIndex tests, so it is not looked up again for
    // each sub-index.
    return startJobThread(label(), [this] { mImplementationInfo = implementationInfoWanted(); });
}

bool HTMLGenerator::prepareOutputFile()
{
    if (!openOutputFile(outputFileName(multiLine)))
        return false;
    // The page begun here is closed by the body and html end tags that doJob writes last; the two
    // must be changed together.
    write(HtmlPage::head(projectName, QStringLiteral("Object Dictionary"), HtmlPage::generationTime(),
                         toolVersion));
    return true;
}

// Needs a database, which doJob tests first. The id "gen" is the target of the first link in the
// contents.
QString HTMLGenerator::generationInformation() const
{
    QString t = QStringLiteral("  <div class=\"left\">\n  <table width=\"600\">\n   <tr class=\"head\">\n"
                               "    <td width=\"250\" colspan=\"2\" align=\"left\" id=\"gen\">Generation information ")
        + escape(projectName) + QLatin1String("</td>\n   </tr>\n");
    // A null key marks the row that shows the generation time instead of a description setting.
    const struct
    {
        const char *label;
        const char *key;
    } rows[] = {{"Generation time: ", nullptr},  {"Vendor name:", "VendorName"},   {"Product name: ", "ProductName"},
                {"File version:", "FileVersion"}, {"File Revision: ", "FileRevision"}, {"Order Code:", "OrderCode"},
                {"Created by: ", "CreatedBy"},    {"Modified by: ", "ModifiedBy"}};
    // Rows alternate starting with a shaded one: the generation time is shaded, the vendor name
    // plain, the product name shaded again.
    bool alt = true;
    for (const auto &row : rows) {
        const QString value = row.key ? escape(database->getDescriptionSettingsValue(QLatin1String(row.key)))
                                      : HtmlPage::generationTime();
        t += alt ? QLatin1String("   <tr class=\"alt\">\n") : QLatin1String("   <tr>\n");
        t += QLatin1String("   <td>") + QLatin1String(row.label) + value + QLatin1String("</td>\n   </tr>\n");
        alt = !alt;
    }
    return t + QLatin1String("  </table>\n  </div>\n<br />\n<br />\n");
}

QString HTMLGenerator::commentTable() const
{
    QString t = QStringLiteral("  <div class=\"left\">\n  <table width=\"600\">\n   <tr class=\"head\">\n"
                               "    <td width=\"250\" colspan=\"2\" align=\"left\" id=\"com\">Comment</td>\n"
                               "   </tr>\n");
    // Trimming drops blank lines around the comment but keeps those inside it as empty rows. An
    // empty comment still gives one empty row, as splitting an empty text yields one empty entry.
    const QStringList lines =
        database->getDescriptionSettingsValue(QStringLiteral("Comment")).trimmed().split(QLatin1Char('\n'));
    for (const QString &line : lines)
        t += QLatin1String("   <tr>\n   <td>") + escape(line) + QLatin1String("</td>\n   </tr>\n");
    return t + QLatin1String("  </table>\n  </div>\n<br />\n<br />\n");
}

// Escaping comes after the expansion, so markup characters that a variable's value brings in are
// escaped as well.
void HTMLGenerator::appendName(OutputBuffer &out, const QString &name, quint16 index, quint8 sub)
{
    // A name without "$" holds no variable: most are written as they stand.
    if (!PlainText::MarkupOrVariable::append(out, name))
        HtmlPage::appendEscaped(out, Helper::substituteVariables(name, index, sub));
}

void HTMLGenerator::createTOC(quint16 index)
{
    // describeIndex skips an unreadable object by the same test, so a link and its target are left
    // out together.
    const ObjectDataBase::INDEX_DATA_T *object = objectRecord(activeLine, index);
    if (!object)
        return;
    OutputBuffer &out = text();
    // One break goes before the first object of each range. With 0x1000, 0x2000, 0x2001 and
    // 0x6000, the breaks come before 0x2000 and 0x6000. This relies on the objects arriving in
    // ascending order.
    if (index >= 0x2000 && index <= 0x5FFF && mManufacturerBreakPending) {
        literal(out, "<br>\n");
        mManufacturerBreakPending = false;
    } else if (index >= 0x6000 && mProfileBreakPending) {
        literal(out, "<br>\n");
        mProfileBreakPending = false;
    }
    // The link target is the index as out.number writes it, not the hexadecimal text shown. It
    // must match the id that describeIndex gives its heading, or the link leads nowhere.
    literal(out, "<a href=\"#");
    out.number(uint(index));
    literal(out, "\">0x");
    out.hex(index, 4) << ' ';
    appendName(out, object->name, index, 0);
    literal(out, "</a><br>\n");
}

void HTMLGenerator::describeIndex(quint16 index)
{
    const ObjectDataBase::INDEX_DATA_T *record = objectRecord(activeLine, index);
    if (!record)
        return;
    // The reference stays valid during the walk over the sub-indices: a record read from the
    // project lies in its own member, which sub-index reads do not touch.
    const ObjectDataBase::INDEX_DATA_T &object = *record;
    // Row shading starts afresh for each object. describeSubIndex does not reset it, so the
    // shading runs on through the object's sub-index tables.
    mRows.reset();
    OutputBuffer &out = text();
    literal(out, " <p>\n  <table border=\"1\" width=\"600\">\n   <tr>\n    <th colspan=\"2\" id=\"");
    out.number(uint(index));
    literal(out, "\"> Object: 0x");
    out.hex(index, 4) << ' ';
    appendName(out, object.name, index, 0);
    literal(out, "</th>\n   </tr>\n   <tr>\n    <td width=\"250\">Object Code</td>\n    <td>");
    out << COHelper::objectCode2String(CANopen::ObjectCode(object.objecttype));
    literal(out, "</td>\n   </tr>\n");
    if (!object.description.isEmpty()) {
        mRows.open(out);
        literal(out, "    <td>Description</td>\n    <td>");
        HtmlPage::appendConverted(out, object.description);
        literal(out, "</td>\n   </tr>\n");
    }
    literal(out, "  </table>\n");
    // The record can be null when the sub-index is listed but cannot be read; describeSubIndex
    // deals with that.
    forEachSubRecord(activeLine, index, [this, index](quint8 sub, const ObjectDataBase::SUBINDEX_DATA_T *subRecord) {
        describeSubIndex(index, sub, subRecord);
    });
    literal(out, " </p>\n  <hr noshade width=\"600\" align=\"left\"/>\n");
}

void HTMLGenerator::describeSubIndex(quint16 index, quint8 subIndex, const ObjectDataBase::SUBINDEX_DATA_T *record)
{
    OutputBuffer &out = text();
    // The break before the table is written also for a sub-index that
    // cannot be read.
    literal(out, " <br/>\n");
    if (!record)
        return;
    // Each open needs its close, which ends both the value cell and the row. The generic parameter
    // keeps the label an array reference, so literal gets it as if called directly.
    const ObjectDataBase::SUBINDEX_DATA_T &sub = *record;
    // Each row: its shaded opening, the label and the opening of the value
    // cell as one literal, the value, the closing.
    const auto open = [&](const auto &label) {
        mRows.open(out);
        literal(out, label);
    };
    const auto close = [&out] { literal(out, "</td>\n   </tr>\n"); };
    literal(out, "  <table border=\"1\" width=\"600\">\n");
    open("    <td style=\"font-weight:bold\">Sub </td>\n    <td style=\"font-weight:bold\">0x");
    out.hex(subIndex, 2);
    close();
    open("    <td>Name </td>\n    <td>");
    appendName(out, sub.name, index, subIndex);
    close();
    open("    <td width=\"250\">Data Type</td>\n    <td>");
    out << COHelper::index2DataTypeString(sub.datatype);
    close();
    open("    <td>Access </td>\n    <td>");
    HtmlPage::appendEscaped(out, sub.accesstype);
    close();
    // The default is shown when it is marked for the EDS, and also for implementation 1 without
    // that mark.
    if (sub.defaultineds || sub.implementation == 1) {
        open("    <td>Defaultvalue </td>\n    <td>");
        HtmlPage::appendEscaped(out, sub.defaultvalue);
        close();
    }
    // One flag governs both limits, so the two rows appear together, even if one of the texts is
    // empty.
    if (sub.limitineds) {
        open("    <td>Low Limit </td>\n    <td>");
        HtmlPage::appendEscaped(out, sub.lowlimit);
        close();
        open("    <td>High Limit </td>\n    <td>");
        HtmlPage::appendEscaped(out, sub.uplimit);
        close();
    }
    if (!sub.description.isEmpty()) {
        open("    <td>Description</td>\n    <td>");
        HtmlPage::appendConverted(out, sub.description);
        close();
    }
    open("    <td>PDO Mapping</td>\n    <td>");
    out << COHelper::pdoMapping2String(sub.pdomapping);
    close();
    // Details for the implementer: the variable name appears for implementation 2, and a size of 0
    // is left out.
    if (mImplementationInfo) {
        open("    <td>Implementation Type</td>\n    <td>");
        out << COHelper::implementation2String(sub.implementation);
        close();
        if (sub.implementation == 2) {
            open("    <td>Variable Name</td>\n    <td>");
            appendName(out, sub.varname, index, subIndex);
            close();
        }
        if (sub.size != 0) {
            open("    <td>Size in bytes </td>\n    <td>");
            out.number(uint(quint32(sub.size)));
            close();
        }
    }
    literal(out, "  </table>\n");
}

void HTMLGenerator::doJob()
{
    JobScope scope(this);
    // Set again for each job, so a second run of the same generator gets its breaks too.
    mManufacturerBreakPending = true;
    mProfileBreakPending = true;
    if (!database)
        return;
    // The page describes the device of its own line.
    selectDescriptionLine();
    // Appending through text() does not test for an open file as write does, so the job must end
    // here when there is none.
    if (!prepareOutputFile())
        return;
    write(generationInformation());
    write(commentTable());
    write(QStringLiteral("  <div class=\"left\">\n  <table width=\"600\">\n   <tr class=\"head\">\n"
                         "    <td width=\"250\" colspan=\"2\" align=\"left\">  Object Dictionary Documenation of ")
          + escape(projectName) + QLatin1String("</td>\n   </tr>\n  </table>\n  </div>\n"));
    const QList<quint16> indices = database->getIndices(activeLine, 0x1000, 0xFFFF);
    write(QStringLiteral(" <div class=\"toc\">\n<a href=\"#gen\">Generation Information</a><br />\n"
                         "<a href=\"#com\">Comment</a><br />\n"));
    // Taken before both passes, so contents and descriptions use the same records. The release
    // must wait until the second pass is over, since records may be read in place.
    takeSubRecords(activeLine);
    for (quint16 index : indices) {
        if (abortSeen())
            break;
        createTOC(index);
    }
    write(QStringLiteral("  </div>\n  <div class=\"center\">\n"));
    for (quint16 index : indices) {
        if (abortSeen())
            break;
        describeIndex(index);
    }
    releaseSubRecords();
    write(QStringLiteral("  </div>\n  </body>\n </html>\n"));
    // The result can be ignored, as a failed write or commit is reported through the error state.
    finishOutputFile();
}

namespace {

// Nothing refers to this object by name; its construction during static initialisation makes the
// entry. The factory takes no notice of the options and makes a new generator on each call.
const GeneratorRegistration registration(
    QStringLiteral("HTMLGenerator"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new HTMLGenerator; }, {}, {}});

} // namespace
