/*
 * Builds the page in two passes over the same lists of parameter groups: doJob first writes one
 * link per group, then one section per group with its SPN tables. A link finds its section by the
 * decimal PGN, which createTOC writes as the target and describePGN as the id, so the two must
 * keep the same form. The create and describe methods return markup and leave the writing to
 * doJob. They share the row counter, which describePGN resets and describeSPN carries on.
 */
#include "j1939htmlgenerator.h"

#include "cohelper.h"
#include "descriptionfilenames.h"
#include "generatorregistry.h"
#include "helper.h"
#include "objectdatabase.h"


using HtmlPage::escape;

namespace {

// The codes by which the database is asked for one direction; the same number may be looked up
// under either.
const quint8 Transmit = 0x55;
const quint8 Receive = 0x77;

} // namespace

J1939HTMLGenerator::J1939HTMLGenerator()
    : DescriptionWriter(QStringLiteral("HTML documentation"), QStringLiteral("%1/%2.html"))
{
}

quint8 J1939HTMLGenerator::startGeneration()
{
    return startJobThread(label(), [this] { mImplementationInfo = implementationInfoWanted(); });
}

bool J1939HTMLGenerator::prepareOutputFile()
{
    // The file is opened before the page head is formed, so a failure leaves nothing to write and
    // doJob ends.
    if (!openOutputFile(DescriptionFileNames::htmlDocumentation(outputDirectory, projectName, fileNameLine())))
        return false;
    QString t = HtmlPage::head(projectName, QStringLiteral("PGN/SPN"), HtmlPage::generationTime(), toolVersion);
    t += QLatin1String("  <div class=\"center\">\n  <table width=\"600\">\n   <tr class=\"head\">\n"
                       "    <td width=\"250\" colspan=\"2\" align=\"center\">  PGN/SPN Documenation of ")
        + escape(projectName) + QLatin1String("</td>\n   </tr>\n  </table>\n  </div>\n");
    write(t);
    return true;
}

QString J1939HTMLGenerator::createTOC(quint8 direction, quint32 pgn)
{
    ObjectDataBase::PGN record;
    if (!database->getPGNData(activeLine, pgn, direction, record))
        return QString();
    // The number is filled in first; the two texts then go in with a single call, so that a "%2"
    // or "%3" inside a group's name is not taken for a place marker.
    return QStringLiteral("<a href=\"#%1\">%2 %3</a><br>\n").arg(pgn).arg(HtmlPage::hexNumber(pgn), escape(record.name));
}

QString J1939HTMLGenerator::describePGN(quint8 direction, quint32 pgn)
{
    ObjectDataBase::PGN record;
    // A record that cannot be read gives an empty text here and in createTOC, so neither a link
    // nor a section appears.
    if (!database->getPGNData(activeLine, pgn, direction, record))
        return QString();
    mRows.reset();
    QString t = QStringLiteral(" <p>\n  <table border=\"1\" width=\"600\">\n   <tr>\n"
                               "    <th colspan=\"2\" id=\"%1\"> PGN: %2 %3</a></th>\n   </tr>\n   <tr>\n   </tr>\n")
                    .arg(pgn)
                    .arg(HtmlPage::hexNumber(pgn), escape(record.name));
    if (!record.desc.isEmpty())
        t += mRows.open() + QLatin1String("    <td>Description</td>\n    <td>") + HtmlPage::stringConvert(record.desc)
            + QLatin1String("</td>\n   </tr>\n");
    t += QLatin1String("  </table>\n");
    // The shading runs on from table to table within the group. With a description as row 1, the
    // first SPN row is row 2 and unshaded, and its name is row 3 and shaded.
    for (quint32 spn : database->getSPNs(activeLine, pgn, direction))
        t += QLatin1String(" <br/>\n") + describeSPN(direction, pgn, spn);
    return t + QLatin1String(" </p>\n  <hr noshade width=\"600\" align=\"left\"/>\n");
}

QString J1939HTMLGenerator::describeSPN(quint8 direction, quint32 pgn, quint32 spn)
{
    ObjectDataBase::SPN record;
    if (!database->getSPNData(activeLine, pgn, direction, spn, record))
        return QString();
    QString t = QStringLiteral("  <table border=\"1\" width=\"600\">\n");
    // The first text is a complete cell with its tags, the second only the content of a cell, so a
    // project text must be escaped before it is passed.
    auto row = [&](const QString &first, const QString &second) {
        t += mRows.open() + first + QLatin1String("    <td>") + second + QLatin1String("</td>\n   </tr>\n");
    };
    t += mRows.open() + QStringLiteral("    <td style=\"font-weight:bold\">SPN </td>\n"
                                       "    <td style=\"font-weight:bold\">%1</td>\n   </tr>\n")
                            .arg(spn);
    row(QStringLiteral("    <td>Name </td>\n"), escape(record.name));
    row(QStringLiteral("    <td width=\"250\">Data Type</td>\n"), COHelper::index2DataTypeString(record.datatype));
    t += mRows.open() + QLatin1String("   </tr>\n");
    if (mImplementationInfo) {
        row(QStringLiteral("    <td>Implementation Type</td>\n"), COHelper::implementation2String(record.implementation));
        // Only implementation 2 has a variable name to show. Its variables are expanded before the
        // escaping, so that the inserted text is escaped as well.
        if (record.implementation == 2)
            row(QStringLiteral("    <td>Variable Name</td>\n"),
                escape(Helper::substituteVariables(record.varname, quint16(pgn), quint8(spn))));
    }
    return t + QLatin1String("  </table>\n");
}

void J1939HTMLGenerator::doJob()
{
    JobScope scope(this);
    if (!database || !prepareOutputFile())
        return;
    // Both lists are read once and must outlive groups, which holds only pointers to them.
    const QList<quint32> transmit = database->getPGNs(activeLine, Transmit, false);
    const QList<quint32> receive = database->getPGNs(activeLine, Receive, false);
    database->cacheAllSpnDataForLine(activeLine);
    const QList<QPair<quint8, const QList<quint32> *>> groups = {{Transmit, &transmit}, {Receive, &receive}};
    write(QStringLiteral(" <div class=\"toc\">\n"));
    for (const auto &group : groups) {
        for (quint32 pgn : *group.second) {
            // The break leaves only the current group list, and the next one tests again. The
            // closing tags, the clearing of the cache and the finishing of the file below are
            // therefore reached after an abort too.
            if (abortSeen())
                break;
            write(createTOC(group.first, pgn));
        }
    }
    write(QStringLiteral("  </div>\n  <div class=\"center\">\n"));
    for (const auto &group : groups) {
        for (quint32 pgn : *group.second) {
            if (abortSeen())
                break;
            write(describePGN(group.first, pgn));
        }
    }
    write(QStringLiteral("  </div>\n  </body>\n </html>\n"));
    database->clearAllCachedSpnData();
    finishOutputFile();
}

namespace {

// The options are not used; whether implementation rows appear is decided in startGeneration.
const GeneratorRegistration registration(
    QStringLiteral("J1939HTMLGenerator"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new J1939HTMLGenerator; }, {}, {}});

} // namespace
