// UDS initialisation text: the common and per-line initialisation calls and
// the structures they refer to (udsServiceInitVars and udsLine<N>).

#include "commongeneratorhelperbase.h"

#include "objectdatabase.h"

namespace {

// Element of a per-line list for a line. A list shorter than needed serves
// the missing lines with its first element, so every line structure is
// complete (a single stored value serves every line).
QString lineElement(const QStringList &list, int line)
{
    return line < list.size() ? list.at(line) : list.value(0);
}

} // namespace

QString CommonGeneratorHelperBase::getUDSInit_common() const
{
    // The same test guards getUDSInitStructures, so the call never names a structure that was not
    // generated.
    if (!udsUsed())
        return QString();
    return QStringLiteral("\t/* UDS common initialization */ \n"
                          "\tretVal = udsStackInit_common(&udsServiceInitVars);\n"
                          "\tif (retVal != RET_OK) {\n"
                          "\t\treturn(retVal);\n"
                          "\t}\n"
                          "\n");
}

// The structure name carries the line number in both forms, but only a multi-line device passes
// the line as an argument too: udsStackInit_line(1, &udsLine1) against
// udsStackInit_line(&udsLine0).
QString CommonGeneratorHelperBase::getUDSInit_lines(quint8 line, bool multiLine) const
{
    if (!udsUsed())
        return QString();
    QString text = QStringLiteral("\t/* UDS line initialization */ \n");
    if (multiLine)
        text += QStringLiteral("\tretVal = udsStackInit_line(%1, &udsLine%2);\n").arg(line).arg(line);
    else
        text += QStringLiteral("\tretVal = udsStackInit_line(&udsLine%1);\n").arg(line);
    text += QStringLiteral("\tif (retVal != RET_OK) {\n"
                           "\t\treturn(retVal);\n"
                           "\t}\n"
                           "\n");
    return text;
}

// Builds the text in the order C needs: the common structure, then the session and security
// tables, then the line structures that point to those tables. The structure version decides how
// many members each line structure gets.
QString CommonGeneratorHelperBase::getUDSInitStructures() const
{
    if (!udsUsed())
        return QString();

    quint8 version = getInitStructVersion(InitStructUDS);
    if (version == 0)
        version = 1;
    // This one list drives the client counts, the tables and the line structures, so all of them
    // cover the same lines in the same order.
    const QList<unsigned char> lines = linesUpTo(31);
    const bool clientSupported = decimalSetting("udsclient_supported") == 1;

    // One count per line, also without client support: counts 4 and 2 give {4,2}, and the same two
    // lines give {0,0} when the client is off. Text that is no decimal number counts as 0.
    QStringList clientCounts;
    for (unsigned char line : lines) {
        const quint16 count = clientSupported
            ? mDataBase->getGeneralSettingsValueLine(QStringLiteral("uds_client_cnt"), line)
                  .trimmed()
                  .toUShort(nullptr, 10)
            : 0;
        clientCounts << QString::number(count & 0xFF);
    }

    QString text = QStringLiteral("\t/* UDS common initialization structure */ \n"
                                  "\tconst UDS_SERVICE_INIT_VAL_T udsServiceInitVars = {\n");
    text += QStringLiteral("\t\t%1u,\n").arg(version);
    text += QLatin1String("\t\t{") + clientCounts.join(QLatin1Char(',')) + QLatin1String("}\n");
    text += QStringLiteral("\t};\n\n");

    // The line structures refer to the session and security tables from
    // version 3 on; earlier versions get no table that nothing would use.
    QList<quint8> activeCounts;
    for (unsigned char line : lines) {
        const quint8 active = mDataBase->getUDSServiceActiveCnt(line);
        activeCounts << active;
        if (active != 0 && version >= 3)
            text += getUDSSessionTable(line) + QLatin1String("\n") + getUDSSecurityTable(line);
    }

    auto list = [this](const char *item) {
        return mDataBase->getGeneralSettingsValue(QLatin1String(item))
            .split(QLatin1Char(','), Qt::KeepEmptyParts);
    };
    const QStringList requestIds = list("uds_physical_request_id");
    const QStringList responseIds = list("uds_physical_response_id");
    const QStringList functionalIds = list("uds_functional_request_id");
    const QStringList requestExt = list("uds_physical_request_ext_addr");
    const QStringList responseExt = list("uds_physical_response_ext_addr");
    const QStringList functionalExt = list("uds_functional_request_ext_addr");
    const QStringList addressing = list("uds_ext_addressing");

    // Base 0 follows the C prefixes, so "0x600" is written as 1536u.
    auto element = [](const QStringList &values, int line) {
        // A number that does not fit 32 bits is no identifier and reads as 0.
        return QStringLiteral("\t\t%1u,\n").arg(lineElement(values, line).trimmed().toUInt(nullptr, 0));
    };

    for (int i = 0; i < lines.size(); ++i) {
        const unsigned char line = lines.at(i);
        text += QStringLiteral("\t/* UDS CAN-IDs for line %1 */\n").arg(line);
        text += QStringLiteral("\tconst UDS_CONFIG_INIT_VAL_T\tudsLine%1 = {\n").arg(line);
        // The initialiser is positional: the order and the repetitions of these rows decide which
        // member receives which value.
        text += element(requestIds, line);
        text += element(responseIds, line);
        text += element(responseIds, line);
        text += element(requestIds, line);
        text += element(functionalIds, line);
        // Version 1 ends with this member, so its trailing comma is removed: "2024u,\n" becomes
        // "2024u\n".
        if (version == 1) {
            QString last = element(responseIds, line);
            last.replace(QLatin1String("u,\n"), QLatin1String("u\n"));
            text += last;
        } else {
            text += element(responseIds, line);
            text += element(requestExt, line);
            text += element(responseExt, line);
            text += element(functionalExt, line);
            text += element(responseExt, line);

            // The settings page offers normal, normal fixed and extended
            // addressing; any other value is written as normal addressing.
            switch (lineElement(addressing, line).trimmed().toUInt(nullptr, 10)) {
            case 1:
                text += QStringLiteral("\t\tISOTP_FORMAT_NORMAL_FIXED,\n");
                break;
            case 2:
                text += QStringLiteral("\t\tISOTP_FORMAT_EXTENDED,\n");
                break;
            default:
                text += QStringLiteral("\t\tISOTP_FORMAT_NORMAL,\n");
                break;
            }

            if (version >= 3) {
                if (activeCounts.at(i) == 0) {
                    text += QStringLiteral("\t\tNULL,\n\t\t0,\n\t\tNULL,\n\t\t0,\n");
                } else {
                    text += QLatin1String("\t\t") + getUDSSessionTableName(line) + QLatin1String(",\n");
                    text += QLatin1String("\t\t") + getUDSSessionTableSize(line) + QLatin1String(",\n");
                    text += QLatin1String("\t\t") + getUDSSecurityTableName(line) + QLatin1String(",\n");
                    text += QLatin1String("\t\t") + getUDSSecurityTableSize(line) + QLatin1String(",\n");
                }
            }
            // The last member from version 4 on, hence no comma. Only a setting of exactly "1"
            // gives CO_TRUE; an empty one gives CO_FALSE.
            if (version >= 4) {
                const bool active =
                    mDataBase->getGeneralSettingsValueLine(QStringLiteral("uds_server_active"), line)
                    == QLatin1String("1");
                text += active ? QStringLiteral("\t\tCO_TRUE\n") : QStringLiteral("\t\tCO_FALSE\n");
            }
        }
        text += QStringLiteral("\t};\n\n");
    }
    return text;
}
