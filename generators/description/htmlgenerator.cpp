#include "htmlgenerator.h"

#include "cohelper.h"
#include "descriptionfilenames.h"
#include "generatorregistry.h"
#include "helper.h"
#include "objectdatabase.h"


using HtmlPage::escape;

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
    return isTargetWritable(outputFileName(false));
}

quint8 HTMLGenerator::startGeneration()
{
    return startJobThread(label(), [this] { mImplementationInfo = implementationInfoWanted(); });
}

bool HTMLGenerator::prepareOutputFile()
{
    if (!openOutputFile(outputFileName(multiLine)))
        return false;
    write(HtmlPage::head(projectName, QStringLiteral("Object Dictionary"), HtmlPage::generationTime(),
                         toolVersion));
    return true;
}

QString HTMLGenerator::generationInformation() const
{
    QString t = QStringLiteral("  <div class=\"left\">\n  <table width=\"600\">\n   <tr class=\"head\">\n"
                               "    <td width=\"250\" colspan=\"2\" align=\"left\" id=\"gen\">Generation information ")
        + escape(projectName) + QLatin1String("</td>\n   </tr>\n");
    const struct
    {
        const char *label;
        const char *key;
    } rows[] = {{"Generation time: ", nullptr},  {"Vendor name:", "VendorName"},   {"Product name: ", "ProductName"},
                {"File version:", "FileVersion"}, {"File Revision: ", "FileRevision"}, {"Order Code:", "OrderCode"},
                {"Created by: ", "CreatedBy"},    {"Modified by: ", "ModifiedBy"}};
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
    const QStringList lines =
        database->getDescriptionSettingsValue(QStringLiteral("Comment")).trimmed().split(QLatin1Char('\n'));
    for (const QString &line : lines)
        t += QLatin1String("   <tr>\n   <td>") + escape(line) + QLatin1String("</td>\n   </tr>\n");
    return t + QLatin1String("  </table>\n  </div>\n<br />\n<br />\n");
}

QString HTMLGenerator::createTOC(quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    if (!database->getIndexData(activeLine, index, object))
        return QString();
    QString t;
    if (index >= 0x2000 && index <= 0x5FFF && mManufacturerBreakPending) {
        t += QLatin1String("<br>\n");
        mManufacturerBreakPending = false;
    } else if (index >= 0x6000 && mProfileBreakPending) {
        t += QLatin1String("<br>\n");
        mProfileBreakPending = false;
    }
    return t + QLatin1String("<a href=\"#") + QString::number(index) + QLatin1String("\">")
        + HtmlPage::hexNumber(index) + QLatin1Char(' ') + escape(Helper::substituteVariables(object.name, index, 0))
        + QLatin1String("</a><br>\n");
}

void HTMLGenerator::describeIndex(quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    if (!database->getIndexData(activeLine, index, object))
        return;
    mRows.reset();
    OutputBuffer &out = text();
    out << " <p>\n  <table border=\"1\" width=\"600\">\n   <tr>\n    <th colspan=\"2\" id=\"";
    out.number(uint(index)) << "\"> Object: 0x";
    out.hex(index, 4) << ' ' << escape(Helper::substituteVariables(object.name, index, 0)) << "</th>\n";
    out << "   </tr>\n   <tr>\n    <td width=\"250\">Object Code</td>\n    <td>"
        << COHelper::objectCode2String(CANopen::ObjectCode(object.objecttype)) << "</td>\n   </tr>\n";
    if (!object.description.isEmpty())
        out << mRows.open() << "    <td>Description</td>\n    <td>" << HtmlPage::stringConvert(object.description)
            << "</td>\n   </tr>\n";
    out << "  </table>\n";
    for (quint8 sub : database->getSubIndices(activeLine, index, 0))
        describeSubIndex(index, sub);
    out << " </p>\n  <hr noshade width=\"600\" align=\"left\"/>\n";
}

void HTMLGenerator::describeSubIndex(quint16 index, quint8 subIndex)
{
    OutputBuffer &out = text();
    // The break before the table is written also for a sub-index that
    // cannot be read.
    out << " <br/>\n";
    const ObjectDataBase::SUBINDEX_DATA_T *record = subRecord(activeLine, index, subIndex);
    if (!record)
        return;
    const ObjectDataBase::SUBINDEX_DATA_T &sub = *record;
    out << "  <table border=\"1\" width=\"600\">\n";
    auto row = [&](const char *first, const QString &second) {
        out << mRows.open() << first << "    <td>" << second << "</td>\n   </tr>\n";
    };
    out << mRows.open() << "    <td style=\"font-weight:bold\">Sub </td>\n    <td style=\"font-weight:bold\">0x";
    out.hex(subIndex, 2) << "</td>\n   </tr>\n";
    row("    <td>Name </td>\n", escape(Helper::substituteVariables(sub.name, index, subIndex)));
    row("    <td width=\"250\">Data Type</td>\n", COHelper::index2DataTypeString(sub.datatype));
    row("    <td>Access </td>\n", escape(sub.accesstype));
    if (sub.defaultineds || sub.implementation == 1)
        row("    <td>Defaultvalue </td>\n", escape(sub.defaultvalue));
    if (sub.limitineds) {
        row("    <td>Low Limit </td>\n", escape(sub.lowlimit));
        row("    <td>High Limit </td>\n", escape(sub.uplimit));
    }
    if (!sub.description.isEmpty())
        row("    <td>Description</td>\n", HtmlPage::stringConvert(sub.description));
    row("    <td>PDO Mapping</td>\n", COHelper::pdoMapping2String(sub.pdomapping));
    if (mImplementationInfo) {
        row("    <td>Implementation Type</td>\n", COHelper::implementation2String(sub.implementation));
        if (sub.implementation == 2)
            row("    <td>Variable Name</td>\n", escape(Helper::substituteVariables(sub.varname, index, subIndex)));
        if (sub.size != 0)
            row("    <td>Size in bytes </td>\n", QString::number(quint32(sub.size)));
    }
    out << "  </table>\n";
}

void HTMLGenerator::doJob()
{
    JobScope scope(this);
    mManufacturerBreakPending = true;
    mProfileBreakPending = true;
    if (!database)
        return;
    // The page describes the device of its own line.
    selectDescriptionLine();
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
    for (quint16 index : indices) {
        if (abortSeen())
            break;
        write(createTOC(index));
    }
    write(QStringLiteral("  </div>\n  <div class=\"center\">\n"));
    takeSubRecords(activeLine);
    for (quint16 index : indices) {
        if (abortSeen())
            break;
        describeIndex(index);
    }
    releaseSubRecords();
    write(QStringLiteral("  </div>\n  </body>\n </html>\n"));
    finishOutputFile();
}

namespace {

const GeneratorRegistration registration(
    QStringLiteral("HTMLGenerator"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new HTMLGenerator; }, {}, {}});

} // namespace
