/*
 * Turns the object dictionary and settings held in the database into C #define lines.
 * generateServiceDefines picks the CANopen lines and hands them first to writeLineSettings, which
 * builds lists with one element per line, and then to writeServiceCounts, which builds device-wide
 * totals and switches. The helpers behind writeServiceCounts return text instead of writing it,
 * and an empty string stands for a service that is not in use, so the order of the calls is the
 * order of the output. Member flags such as multiLineDefined, sdoServerCountDefined and
 * inhibitDefined are set along the way to record which macros have been put out.
 */
#include "definesectionwriter.h"

#include "datatypetable.h"
#include "linesubrecords.h"
#include "objectdatabase.h"

#include <QCoreApplication>

// The CANopen service section of gen_define.h: the line settings and the
// counts and switches of the services.

namespace {

// The separator becomes part of the output and sets its layout; name and value are inserted as
// given. For example CO_SYNC_SUPPORTED, a tab and 1u give one finished line including its newline,
// so callers can simply append results to each other.
QString define(const QString &name, const QString &separator, const QString &value)
{
    return QStringLiteral("#define ") + name + separator + value + QLatin1Char('\n');
}

QString switchLine(const QString &name, const QString &separator = QStringLiteral("\t"))
{
    return define(name, separator, QStringLiteral("1u"));
}

// The u suffix makes the constant unsigned in C, so a count of 3 is written as 3u.
QString countLine(const QString &name, quint64 count, const QString &separator = QStringLiteral("\t"))
{
    return define(name, separator, QStringLiteral("%1u").arg(count));
}

// The values 2, 0 and 1 become "2u, 0u, 1u". The position in the list stands for the line, so
// callers have to pass a 0 for a line without the service instead of leaving it out.
QString perLineList(const QList<quint32> &values)
{
    QStringList items;
    for (quint32 value : values)
        items << QStringLiteral("%1u").arg(value);
    return items.join(QLatin1String(", "));
}

// The sum of a per-line count over the given lines.
template <typename Item>
quint64 sumOverLines(const QList<quint8> &lines, Item item)
{
    // An empty line list gives 0, which the callers take as a service that is not in use.
    quint64 sum = 0;
    for (quint8 line : lines)
        sum += item(line);
    return sum;
}

// Reads base 10 only and needs the whole text to be a number: "12" gives 12, while an empty text
// or "0x10" gives 0. Callers therefore can't tell a failed conversion from a real zero, and treat
// both as switched off.
int toDecimal(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// Base 0 lets the prefix choose the base as in C: "0x1F" gives 31, "010" gives 8 and "10" gives
// 10. Text that does not parse as a whole, such as "5u", gives 0.
qint64 toC(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 0);
    return ok ? value : 0;
}

// The unsigned counterpart of toC, for bit masks and counts. A negative text fails to convert and
// gives 0.
quint64 toUnsignedC(const QString &text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 0);
    return ok ? value : 0;
}

const QString Tab = QStringLiteral("\t");
const QString TwoTabs = QStringLiteral("\t\t");
const QString Space = QStringLiteral(" ");

} // namespace

bool DefineSectionWriter::generateServiceDefines()
{
    const QList<quint8> lines = canopenLines();
    // Under this application name the section is written only if at least one line has type 1 or
    // 5. Otherwise nothing is written, and the result is still true because there was simply
    // nothing to do.
    if (QCoreApplication::applicationName() == QLatin1String("CAN Corvane")) {
        bool canopen = false;
        for (quint8 line : lines)
            canopen = canopen || lineType(line) == 1 || lineType(line) == 5;
        if (!canopen)
            return true;
    }
    // Without lines the per-line lists would have no elements, so they are left out; the service
    // counts are still written.
    if (!lines.isEmpty())
        writeLineSettings(lines);
    writeServiceCounts(lines);
    return true;
}

void DefineSectionWriter::writeLineSettings(const QList<quint8> &lines)
{
    QString receive = bufferSize(QStringLiteral("receivebuffersize"), QStringLiteral("10"), lines);
    QString transmit = bufferSize(QStringLiteral("transmitbuffersize"), QStringLiteral("5"), lines);

    QString text = QStringLiteral("/* Line Settings */\n");
    // Several real lines, or the user's force flag, make the device multi-line.
    if ((AbstractGenerator::isMultiLineDevice(database) || forcedMultiLine) && !multiLineDefined) {
        // multiLineDefined is tested before and set after these two macros, so they are not put
        // out again once the flag is set.
        text += switchLine(QLatin1String(mNames.multiLine));
        text += countLine(QLatin1String(mNames.multiLineCnt), quint64(lines.size()));
        multiLineDefined = true;
    }
    text += switchLine(QStringLiteral("CANOPEN_SUPPORTED"));
    text += QLatin1String("/* Number of receive/transmit buffer entries per line */\n");
    // Only the last character is looked at: "10" becomes "10u", and a text that already ends in u
    // is kept, which avoids an invalid "10uu".
    if (!receive.endsWith(QLatin1Char('u')))
        receive += QLatin1Char('u');
    if (!transmit.endsWith(QLatin1Char('u')))
        transmit += QLatin1Char('u');
    text += define(QLatin1String(mNames.recBufferCounts), Tab, receive);
    text += define(QLatin1String(mNames.trBufferCounts), Tab, transmit);
    bufferCountsDefined = true;

    // Objects per line: the rows each line has in od_assign.
    text += QLatin1String("/* Number of objects per line */\n");
    for (quint8 line : lines)
        text += countLine(QStringLiteral("CO_OBJECTS_LINE_%1_CNT").arg(line), quint64(assignedObjectCount(line)));

    // Calls the given function once per line in list order, so element i of each list built this
    // way belongs to the same line. A line without the object still supplies its 0, which keeps
    // the lists equally long.
    auto perLine = [&](auto item) {
        QList<quint32> values;
        for (quint8 line : lines)
            values << quint32(item(line));
        return perLineList(values);
    };

    // Just the value 1 enables the CiA 510 services below; an empty or unreadable setting becomes
    // 0 and leaves them off.
    const quint64 cia510Server = toUnsignedC(database->getJ1939SettingsValue(QStringLiteral("cia510serversupport")));
    const quint64 cia510Client = toUnsignedC(database->getJ1939SettingsValue(QStringLiteral("cia510clientsupport")));
    const QString maxSlavesText = setting(QStringLiteral("max_slave_assignment")).trimmed();
    const quint16 maxSlaves = quint16(maxSlavesText.toUInt());

    text += define(QStringLiteral("CO_OBJECT_COUNTS"), Tab, perLine([&](quint8 l) { return assignedObjectCount(l); }));
    // The total CO_COB_CNT in writeServiceCounts depends on the same multiProtocol condition, so
    // the list and the total are present or absent together. Change both places at once.
    if (!multiProtocol)
        text += define(QLatin1String(mNames.cobCounts), Tab, perLine([&](quint8 l) { return getCobCount(l); }));
    text += define(QStringLiteral("CO_TXPDO_COUNTS"), Tab, perLine([&](quint8 l) { return objectCount(l, 0x1800, 0x19FF); }));
    text += define(QStringLiteral("CO_RXPDO_COUNTS"), Tab, perLine([&](quint8 l) { return objectCount(l, 0x1400, 0x15FF); }));
    // SDO servers found in the object dictionary take precedence. Without any, a type 1 line gets
    // one implied server unless CAN FD is supported, and a type 2 line gets one when the CiA 510
    // server is enabled.
    text += define(QStringLiteral("CO_SSDO_COUNTS"), Tab, perLine([&](quint8 l) {
        const quint8 c = quint8(objectCount(l, 0x1200, 0x127F));
        if (c)
            return int(c);
        const int type = lineType(l);
        if (type == 1)
            return canFdSupported ? 0 : 1;
        if (type == 2)
            return cia510Server == 1 ? 1 : 0;
        return 0;
    }));
    // Clients have no implied default on a type 1 line: without client objects, only a type 2 line
    // with the CiA 510 client enabled gets one.
    text += define(QStringLiteral("CO_CSDO_COUNTS"), Tab, perLine([&](quint8 l) {
        const quint8 c = quint8(objectCount(l, 0x1280, 0x12FF));
        if (c)
            return int(c);
        return lineType(l) == 2 && cia510Client == 1 ? 1 : 0;
    }));
    text += define(QStringLiteral("CO_ASSIGN_COUNTS"), Tab, perLine([&](quint8 l) { return subCount(l, 0x1F81); }));
    // A max_slave_assignment that is empty, unreadable or 0 falls back to the number of 0x1F81
    // entries of each line. A setting of 16 gives 16 for each line, even for one that has no
    // 0x1F81.
    text += define(QStringLiteral("CO_MAX_ASSIGN_COUNTS"), Tab, perLine([&](quint8 l) {
        return (maxSlavesText.isEmpty() || maxSlaves == 0) ? subCount(l, 0x1F81) : int(maxSlaves);
    }));
    // Defined through the other macro instead of by value, so the guarding list has to follow
    // whatever the assignment list holds.
    text += QLatin1String("#define CO_GUARDING_COUNTS\tCO_MAX_ASSIGN_COUNTS\n");
    text += define(QStringLiteral("CO_ERR_CTRL_COUNTS"), Tab, perLine([&](quint8 l) { return subCount(l, 0x1016); }));
    // This is the largest count of one line, not the sum: lines with 1 and 4 entries give 4u. If
    // no line has entries in 0x1010 the macro is left out.
    int storeMax = 0;
    for (quint8 line : lines)
        storeMax = qMax(storeMax, subCount(line, 0x1010));
    if (storeMax)
        text += countLine(QStringLiteral("CO_STORE_CNT_MAX"), quint64(storeMax));
    text += define(QStringLiteral("CO_ERR_HIST_COUNTS"), Tab, perLine([&](quint8 l) { return subCount(l, 0x1003); }));
    text += define(QStringLiteral("CO_ACT_ERR_HIST_COUNTS"), Tab, perLine([&](quint8 l) { return subCount(l, 0x1032); }));
    text += define(QStringLiteral("CO_EMCY_CONS_COUNTS"), Tab, perLine([&](quint8 l) { return subCount(l, 0x1028); }));

    // The node-ID lists are indexed by line number and fill arrays of one
    // element per line.
    QString nodeIds = setting(QStringLiteral("co_node_id")).trimmed();
    // Commas and spaces are stripped from a copy just to see whether any node ID was entered. A
    // setting of ", ," counts as empty and becomes "0u", while in "5, 7" the separators survive in
    // nodeIds, where perLineElements needs them.
    QString nodeIdDigits = nodeIds;
    nodeIdDigits.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    if (nodeIdDigits.isEmpty())
        nodeIds = QStringLiteral("0u");
    text += define(QStringLiteral("CO_NODE_IDS"), Tab, perLineElements(nodeIds, lines, QStringLiteral("0")));

    // A line without a node-ID function of its own gets NULL.
    const QStringList functionParts = setting(QStringLiteral("co_node_id_fct")).split(QLatin1Char(','));
    QStringList functions;
    bool anyFunction = false;
    for (quint8 line : lines) {
        const QString name = functionParts.value(line).trimmed();
        anyFunction = anyFunction || !name.isEmpty();
        functions << (name.isEmpty() ? QStringLiteral("NULL") : name);
    }
    // The macro is defined in both branches, in the second one with NULL for each line. The
    // branches differ only in whitespace: a tab and an extra blank line, or a single space.
    if (anyFunction)
        text += define(QStringLiteral("CO_NODE_ID_FUNCTIONS"), Tab, functions.join(QLatin1String(", ")))
                + QLatin1Char('\n');
    else
        text += define(QStringLiteral("CO_NODE_ID_FUNCTIONS"), Space, functions.join(QLatin1String(", ")));
    const QString networkId = setting(QStringLiteral("co_network_id"));
    // The setting goes out as entered, without an added suffix, and an empty one leaves the macro
    // undefined.
    if (!networkId.isEmpty())
        text += define(QStringLiteral("CO_NETWORK_ID"), Tab, networkId);
    text += QLatin1Char('\n');
    write(text);
}

// The service counts in the order of the stack's define list: one writer
// per service, or per group of one-line switches that stand together there.
void DefineSectionWriter::writeServiceCounts(const QList<quint8> &lines)
{
    QString text = QStringLiteral("/* Definition of numbers of CANopen services */\n");
    // Most of these helpers just read, but sdoCountDefines and inhibitDefine also set member
    // flags, so leaving out one of those calls changes more than the text.
    text += profileDefines();
    text += nmtAndLssDefines(lines);
    text += settingSwitchDefines(lines);
    text += routingDefines(lines);
    text += sdoCountDefines(lines);
    text += usdoDefines();
    text += pdoCountDefines(lines);
    text += srdoDefines(lines);
    text += mpdoDefines(lines);
    text += mappingDefines(lines);

    // 14. and 15. Heartbeat consumers and SYNC.
    if (const quint64 hb = listEntries(lines, 0x1016))
        text += countLine(QStringLiteral("CO_HB_CONSUMER_CNT"), hb, Space);
    if (anyLineHas(lines, 0x1005))
        text += switchLine(QStringLiteral("CO_SYNC_SUPPORTED"));

    text += bootupManagerDefines(lines);
    text += managerAndStoreDefines(lines);
    text += emcyAndTimeDefines(lines);
    text += sdoTransferDefines();
    text += configSwitchDefines(lines);
    text += inhibitDefine(lines);

    // 35. COB count over all lines.
    if (!multiProtocol) {
        text += QLatin1String("/* number of used COB objects */\n");
        // The argument 255 asks for the total here, unlike the per-line calls in writeLineSettings
        // that pass a line number.
        text += countLine(QLatin1String(mNames.cobCnt), getCobCount(255));
    }
    text += QLatin1String("\n\n");
    write(text);
}

quint64 DefineSectionWriter::listEntries(const QList<quint8> &lines, quint16 index) const
{
    // Sub-index 0 of a list object holds the number of entries and is not an entry itself, so it
    // is taken off: 9 sub-indices count as 8 entries. A line without the object, or with sub-index
    // 0 alone, adds 0; the check also keeps the unsigned result from wrapping.
    return sumOverLines(lines, [&](quint8 l) -> quint64 {
        const int all = database->getSubIndices(l, index, 0).size();
        return all > 1 ? quint64(all - 1) : 0;
    });
}

// 2. Device profile of the active line.
QString DefineSectionWriter::profileDefines() const
{
    ObjectDataBase::INDEX_DATA_T deviceType;
    database->getIndexData(activeLine, 0x1000, deviceType);
    // The value sits in sub-index 0 when the object type is 7, a plain variable, and is read from
    // sub-index 1 otherwise. The cast keeps the low 16 bits, which hold the profile number in the
    // device type: 0x000F0191 gives 0x0191, so CO_PROFILE_401 is written.
    const quint16 profile = quint16(
        qint32(toC(database->getSubIndexValue(activeLine, 0x1000, deviceType.objecttype == 7 ? 0 : 1))));
    QString text;
    // No profile, or a device type that can't be read as a number, leaves all profile macros out.
    if (profile == 0)
        return text;
    text += switchLine(QStringLiteral("CO_PROFILE_%1").arg(profile));
    if (profile == 454)
        text += QLatin1String("#define CO_EVENT_PROFILE_STORE\t1u\n");
    if (profile == 447) {
        // Sub-indices 1 and 2 are two 32-bit masks that together select groups 1 to 64. A first
        // mask of 0x5 has bits 0 and 2 set and gives groups 1 and 3; bit 0 of the second mask
        // gives group 33. The shift uses 1u because bit 31 does not fit a signed int.
        const quint32 groups1 = quint32(toUnsignedC(database->getSubIndexValue(activeLine, 0x6000, 1)));
        const quint32 groups2 = quint32(toUnsignedC(database->getSubIndexValue(activeLine, 0x6000, 2)));
        for (int bit = 0; bit < 32; ++bit) {
            if (groups1 & (1u << bit))
                text += switchLine(QStringLiteral("CO_P447_VDFG_%1").arg(bit + 1), QStringLiteral(" \t"));
        }
        for (int bit = 0; bit < 32; ++bit) {
            if (groups2 & (1u << bit))
                text += switchLine(QStringLiteral("CO_P447_VDFG_%1").arg(bit + 33), QStringLiteral(" \t"));
        }
    }
    return text;
}

// 3. NMT master and 4. LSS, whose roles follow the NMT roles of the lines.
QString DefineSectionWriter::nmtAndLssDefines(const QList<quint8> &lines) const
{
    bool master = false;
    bool slave = false;
    for (quint8 node : realLines()) {
        // Role 1 is master only, role 2 is both master and slave, and any other value, including
        // an unreadable one, is slave only. Both flags are collected over the real lines, so a
        // device with mixed lines can end up with both set.
        const quint8 role = quint8(toDecimal(database->getGeneralSettingsValueLine(QStringLiteral("nmtmaster"), node)));
        if (role == 1 || role == 2)
            master = true;
        if (role != 1)
            slave = true;
    }
    QString text;
    if (master) {
        text += switchLine(QStringLiteral("CO_NMT_MASTER"));
        for (quint8 line : lines) {
            // Bit 5 of 0x1F80 marks the flying master. The first line that has it settles the
            // matter, and the break prevents a second copy of the define.
            if (toUnsignedC(database->getSubIndexValue(line, 0x1F80, 0)) & 0x20) {
                text += switchLine(QStringLiteral("CO_FLYING_MASTER_SUPPORTED"));
                break;
            }
        }
    }

    // A device without a master role gets the plain LSS macro. With a master role it gets the
    // master macro, and the plain one as well only if it has several lines and a slave role among
    // them; a single line with role 2 thus gets the master macro alone.
    if (settingDecimal(QStringLiteral("lss_supported")) > 0) {
        if (!master) {
            text += switchLine(QStringLiteral("CO_LSS_SUPPORTED"));
        } else {
            text += switchLine(QStringLiteral("CO_LSS_MASTER_SUPPORTED"));
            if (lines.size() > 1 && slave)
                text += switchLine(QStringLiteral("CO_LSS_SUPPORTED"));
        }
        // Inquiry is an addition to LSS, so its setting has no effect while lss_supported is off.
        if (settingDecimal(QStringLiteral("lss_inquiry_supported")) > 0)
            text += switchLine(QStringLiteral("CO_LSS_INQUIRY_SERVICES"));
    }
    return text;
}

// 5. Switches from settings.
QString DefineSectionWriter::settingSwitchDefines(const QList<quint8> &lines) const
{
    QString text;
    if (settingDecimal(QStringLiteral("idnego_supported")) > 0)
        text += switchLine(QStringLiteral("CO_IDNEGO_SUPPORTED"));
    if (anyLineHas(lines, 0x1300))
        text += switchLine(QStringLiteral("CO_GFC_SUPPORTED"));
    // Each row pairs a setting with the macro it switches on when its value is above 0. The row
    // order is the output order, and a further switch of this kind needs just another row.
    static const char *const settingSwitches[][2] = {
        {"dynod", "CO_DYNAMIC_OBJDIC"},
        {"csdo_write_special", "CO_EVENT_CSDO_DOMAIN_WRITE"},
        {"emcy_routing", "CO_EMCY_NETWORKING"},
        {"sdo_routing", "CO_SDO_NETWORKING"},
    };
    for (const auto &row : settingSwitches) {
        if (settingDecimal(QLatin1String(row[0])) > 0)
            text += switchLine(QLatin1String(row[1]));
    }
    return text;
}

// 6. Network routing.
QString DefineSectionWriter::routingDefines(const QList<quint8> &lines) const
{
    QList<quint32> routing;
    quint64 routingTotal = 0;
    for (quint8 line : lines) {
        // The list and the total use the same c, so the total is the sum of the written elements:
        // 2, 0 and 3 give "2u, 0u, 3u" and 5u. When all are 0, both macros are left out.
        const quint8 c = quint8(subCount(line, 0x1F2C));
        routing << c;
        routingTotal += c;
    }
    QString text;
    if (routingTotal) {
        text += define(QStringLiteral("CO_NETWORK_ROUTING_COUNTS"), Tab, perLineList(routing));
        text += countLine(QStringLiteral("CO_NETWORK_ROUTING_CNT"), routingTotal);
    }
    return text;
}

// 7. and 8. SDO servers and clients; the CiA 510 server and client add one
// per J1939 line.
QString DefineSectionWriter::sdoCountDefines(const QList<quint8> &lines)
{
    const quint64 cia510Server = toUnsignedC(database->getJ1939SettingsValue(QStringLiteral("cia510serversupport")));
    const quint64 cia510Client = toUnsignedC(database->getJ1939SettingsValue(QStringLiteral("cia510clientsupport")));
    // Counts the type 2 lines among the lines passed in; the server and the client totals below
    // share it.
    auto j1939Lines = [&]() {
        quint64 count = 0;
        for (quint8 line : lines)
            count += lineType(line) == 2 ? 1 : 0;
        return count;
    };
    QString text;
    // A CANopen device has a default SDO server even if no server object describes it. A line of
    // type 1 or 5 without one in 0x1200 to 0x127F therefore still counts as one, unless CAN FD is
    // supported. Two such lines, one with three server objects and one with none, give 4.
    quint64 servers = sumOverLines(lines, [&](quint8 l) -> quint64 {
        const quint8 c = quint8(objectCount(l, 0x1200, 0x127F));
        const int type = lineType(l);
        return (c == 0 && (type == 1 || type == 5) && !canFdSupported) ? 1 : c;
    });
    if (servers) {
        if (cia510Server == 1)
            servers += j1939Lines();
        text += countLine(QStringLiteral("CO_SDO_SERVER_CNT"), servers);
        // Set only where the macro has been written, so the flag tells whether CO_SDO_SERVER_CNT
        // was put out here. The client flag below works in the same way.
        sdoServerCountDefined = true;
    }
    quint64 clients = sumOverLines(lines, [&](quint8 l) -> quint64 { return quint64(objectCount(l, 0x1280, 0x12FF)); });
    if (clients) {
        if (cia510Client == 1)
            clients += j1939Lines();
        text += countLine(QStringLiteral("CO_SDO_CLIENT_CNT"), clients);
        sdoClientCountDefined = true;
    }
    return text;
}

// 9. USDO, with CAN FD only.
QString DefineSectionWriter::usdoDefines() const
{
    QString text;
    if (!canFdSupported)
        return text;
    text += switchLine(QStringLiteral("CO_USDO_SUPPORTED"));
    // The settings in these two tables name indication functions. Only whether a name is present
    // matters here: a non-blank text switches the event macro on, and the name itself is not
    // written.
    static const char *const serverSwitches[][2] = {
        {"usdo_server_read_ind_function", "CO_EVENT_STATIC_USDO_SERVER_READ"},
        {"usdo_server_read_finished_ind_function", "CO_EVENT_STATIC_SUSDO_READ_FINISHED"},
        {"usdo_server_write_ind_function", "CO_EVENT_STATIC_USDO_SERVER_WRITE"},
        {"usdo_server_ind_check_write_function", "CO_EVENT_STATIC_USDO_CHECK_WRITE"},
        {"usdo_server_domain_write_ind_function", "CO_EVENT_STATIC_SUSDO_DOMAIN_WRITE"},
        {"usdo_server_domain_read_ind_function", "CO_EVENT_STATIC_SUSDO_DOMAIN_READ"},
    };
    static const char *const clientSwitches[][2] = {
        {"usdo_client_read_ind_function", "CO_EVENT_STATIC_CUSDO_CLIENT_READ"},
        {"usdo_client_write_ind_function", "CO_EVENT_STATIC_CUSDO_CLIENT_WRITE"},
        {"usdo_client_domain_write_ind_function", "CO_EVENT_STATIC_CUSDO_DOMAIN_WRITE"},
        {"usdo_client_domain_read_ind_function", "CO_EVENT_STATIC_CUSDO_DOMAIN_READ"},
    };
    // Server and client have separate enable settings, so either, both or neither can appear.
    // Their function switches are read only when their own side is enabled; function names left in
    // a disabled side have no effect.
    if (setting(QStringLiteral("usdo_server_enabled")).toUInt() != 0) {
        text += countLine(QStringLiteral("CO_USDO_SERVER_MAX_CON"), quint16(settingUnsigned(QStringLiteral("usdo_server_cnt"))));
        const quint64 domain = settingUnsigned(QStringLiteral("usdo_server_domain_write_ind_size"));
        if (domain)
            text += countLine(QStringLiteral("CO_SUSDO_DOMAIN_CNT"), domain);
        for (const auto &row : serverSwitches) {
            if (!setting(QLatin1String(row[0])).trimmed().isEmpty())
                text += switchLine(QLatin1String(row[1]), Space);
        }
    }
    if (setting(QStringLiteral("usdo_client_enabled")).toUInt() != 0) {
        text += switchLine(QStringLiteral("CO_USDO_CLIENT_SUPPORTED"));
        text += countLine(QStringLiteral("CO_USDO_CLIENT_MAX_CON"), quint16(settingUnsigned(QStringLiteral("usdo_client_cnt"))));
        for (const auto &row : clientSwitches) {
            if (!setting(QLatin1String(row[0])).trimmed().isEmpty())
                text += switchLine(QLatin1String(row[1]), Space);
        }
    }
    return text;
}

// 10. PDOs.
QString DefineSectionWriter::pdoCountDefines(const QList<quint8> &lines) const
{
    QString text;
    // The totals count mapping objects, while the CO_TXPDO_COUNTS and CO_RXPDO_COUNTS lists in
    // writeLineSettings count communication objects. The figures agree only if each PDO has both.
    const quint64 tpdoMappings = sumOverLines(lines, [&](quint8 l) -> quint64 { return quint64(objectCount(l, 0x1A00, 0x1BFF)); });
    if (tpdoMappings)
        text += countLine(QStringLiteral("CO_PDO_TRANSMIT_CNT"), tpdoMappings);
    const quint64 rpdoMappings = sumOverLines(lines, [&](quint8 l) -> quint64 { return quint64(objectCount(l, 0x1600, 0x17FF)); });
    if (rpdoMappings) {
        text += countLine(QStringLiteral("CO_PDO_RECEIVE_CNT"), rpdoMappings);
        bool timer = false;
        for (quint8 line : lines) {
            // Sub-index 5 of a receive PDO's communication object is its event timer. One PDO that
            // has the sub-index is enough, whatever value it holds.
            for (quint16 index : database->getIndices(line, 0x1400, 0x15FF))
                timer = timer || database->existSubIndex(line, index, 5);
        }
        if (timer)
            text += switchLine(QStringLiteral("CO_PDO_REC_TIMER_SUPPORTED"));
    }
    return text;
}

// 11. SRDOs.
QString DefineSectionWriter::srdoDefines(const QList<quint8> &lines) const
{
    QList<quint32> srdos;
    quint64 srdoTotal = 0;
    for (quint8 line : lines) {
        // The range starts at 0x1301 because 0x1300 belongs to the global fail-safe command, which
        // settingSwitchDefines handles.
        const int c = objectCount(line, 0x1301, 0x137F);
        srdos << quint32(c);
        srdoTotal += quint64(c);
    }
    QString text;
    if (srdoTotal) {
        text += switchLine(QStringLiteral("CO_SRDO_SUPPORTED"));
        text += define(QStringLiteral("CO_SRDO_COUNTS"), Tab, perLineList(srdos));
        text += countLine(QStringLiteral("CO_SRDO_CNT"), srdoTotal);
    }
    return text;
}

// 12. MPDOs: a mapping whose sub-index 0 holds 0xFE (source address mode)
// or 0xFF (destination address mode).
QString DefineSectionWriter::mpdoDefines(const QList<quint8> &lines) const
{
    bool producer = false, consumer = false, sam = false, dam = false;
    for (quint8 line : lines) {
        for (quint16 index : database->getIndices(line, 0x1600, 0x1BFF)) {
            // The scan runs from the receive mappings to the transmit mappings in one go, so the
            // transmit communication objects between them must be skipped; their sub-index 0 is no
            // mapping count.
            if (index >= 0x1800 && index < 0x1A00)
                continue;
            // The index gives the direction and the value gives the mode: 0x1A02 holding 0xFE sets
            // producer and sam. The four flags are gathered separately, so a device with that
            // mapping and a receive mapping of 0xFF gets all four macros.
            const quint8 kind = quint8(toC(database->getSubIndexValue(line, index, 0)));
            if (kind != 0xFE && kind != 0xFF)
                continue;
            (index >= 0x1A00 ? producer : consumer) = true;
            (kind == 0xFE ? sam : dam) = true;
        }
    }
    QString text;
    if (producer)
        text += switchLine(QStringLiteral("CO_MPDO_PRODUCER"));
    if (consumer)
        text += switchLine(QStringLiteral("CO_MPDO_CONSUMER"));
    if (sam)
        text += switchLine(QStringLiteral("CO_MPDO_SAM"));
    if (dam)
        text += switchLine(QStringLiteral("CO_MPDO_DAM"));
    return text;
}

// 13. Mapping entries.
QString DefineSectionWriter::mappingDefines(const QList<quint8> &lines) const
{
    int largest = 0;
    quint64 dynamicTx = 0, dynamicRx = 0;
    for (quint8 line : lines) {
        const QList<quint16> mappings = database->getIndices(line, 0x1600, 0x17FF)
                                        + database->getIndices(line, 0x1A00, 0x1BFF);
        for (quint16 index : mappings) {
            // Sub-index 0 is the entry count and not a mapped object, so an object with 9
            // sub-indices has room for 8 entries. The result is the largest figure over all lines,
            // not a sum.
            const int subs = database->getSubIndices(line, index, 0).size();
            largest = qMax(largest, subs > 0 ? subs - 1 : 0);
            ObjectDataBase::SUBINDEX_DATA_T data;
            // A mapping can be changed at run time only if its sub-index 0 is writable, so exactly
            // "rw" there marks it as dynamic. Each such object adds 1, however many entries it
            // has.
            if (database->getSubIndexData(line, index, 0, data) && data.accesstype == QLatin1String("rw"))
                ++(index >= 0x1A00 ? dynamicTx : dynamicRx);
        }
    }
    QString text;
    if (largest)
        text += countLine(QStringLiteral("CO_MAX_MAP_ENTRIES"), quint64(largest));
    if (dynamicTx)
        text += countLine(QStringLiteral("CO_TR_PDO_DYN_MAP_ENTRIES"), dynamicTx);
    if (dynamicRx)
        text += countLine(QStringLiteral("CO_REC_PDO_DYN_MAP_ENTRIES"), dynamicRx);
    // Bitwise mapping has no meaning without mapping entries, so the setting alone is not enough.
    if (quint8(settingDecimal(QStringLiteral("bitwise_mapping"))) == 1 && largest)
        text += switchLine(QStringLiteral("CO_PDO_BIT_MAPPING"));
    return text;
}

// 16. Boot-up manager.
QString DefineSectionWriter::bootupManagerDefines(const QList<quint8> &lines) const
{
    QString text;
    if (settingDecimal(QStringLiteral("bootup_manager")) <= 0)
        return text;
    text += switchLine(QStringLiteral("CO_BOOTUP_MANAGER"));
    // The sum of the 0x1F81 entries over all lines; it is also the fallback for the maximum below.
    const quint16 assigned = quint16(sumOverLines(lines, [&](quint8 l) -> quint64 { return quint64(subCount(l, 0x1F81)); }));
    const quint16 perLine = quint16(setting(QStringLiteral("max_slave_assignment")).trimmed().toUInt());
    quint16 maximum = 0;
    for (quint8 line : lines) {
        // Only a line that has 0x1F81 takes up the configured number of slaves: with a setting of
        // 16 and two such lines out of three, the maximum is 32.
        if (database->existIndex(line, 0x1F81))
            maximum = quint16(maximum + perLine);
    }
    // With no usable setting, or no line with 0x1F81, the maximum falls back to the slaves
    // actually assigned.
    if (maximum == 0)
        maximum = assigned;
    text += countLine(QStringLiteral("CO_SLAVE_ASSIGNMENT_CNT"), assigned);
    text += countLine(QStringLiteral("CO_MAX_SLAVE_ASSIGNMENT_CNT"), maximum);
    if (maximum)
        text += QLatin1String("#define CO_GUARDING_CNT CO_MAX_SLAVE_ASSIGNMENT_CNT\n");
    return text;
}

// 17. to 20. Configuration manager, EMCY producer, SRD, guarding and store.
QString DefineSectionWriter::managerAndStoreDefines(const QList<quint8> &lines) const
{
    QString text;
    if (settingDecimal(QStringLiteral("config_manager")) > 0)
        text += switchLine(QStringLiteral("CO_CFG_MANAGER"));
    if (anyLineHas(lines, 0x1014))
        text += switchLine(QStringLiteral("CO_EMCY_PRODUCER"));
    if (anyLineHas(lines, 0x1F10))
        text += switchLine(QStringLiteral("CO_SRD_SUPPORTED"));
    if (anyLineHas(lines, 0x100C))
        text += switchLine(QStringLiteral("CO_GUARDING_SLAVE"));
    if (settingDecimal(QStringLiteral("1010autostore_by_application")) == 1)
        text += switchLine(QStringLiteral("CO_AUTO_STORE_HANDLED_BY_APPLICATION"));
    // Either object is enough, storing (0x1010) or restoring defaults (0x1011). The text from
    // getNVSDefine follows directly and appears only together with the store switch.
    if (anyLineHas(lines, 0x1010) || anyLineHas(lines, 0x1011)) {
        text += switchLine(QStringLiteral("CO_STORE_SUPPORTED"));
        text += getNVSDefine();
    }
    return text;
}

// 21. to 24. EMCY consumer, error history, active error list and TIME.
QString DefineSectionWriter::emcyAndTimeDefines(const QList<quint8> &lines) const
{
    QString text;
    if (const quint64 emcy = listEntries(lines, 0x1028))
        text += countLine(QStringLiteral("CO_EMCY_CONSUMER_CNT"), emcy, Space);
    if (const quint64 history = listEntries(lines, 0x1003))
        text += countLine(QStringLiteral("CO_EMCY_ERROR_HISTORY"), history, Space);
    // The total appears with CAN FD only, whereas writeLineSettings writes the per-line list
    // CO_ACT_ERR_HIST_COUNTS in either case.
    if (canFdSupported) {
        if (const quint64 active = sumOverLines(lines, [&](quint8 l) -> quint64 { return quint64(subCount(l, 0x1032)); }))
            text += countLine(QStringLiteral("CO_EMCY_ACTIVE_ERROR_LIST"), active);
    }
    if (anyLineHas(lines, 0x1012))
        text += switchLine(QStringLiteral("CO_TIME_SUPPORTED"));
    return text;
}

// 25. SDO block transfer and 26. SDO client queue.
QString DefineSectionWriter::sdoTransferDefines() const
{
    QString text;
    if (settingDecimal(QStringLiteral("sdo_blocktransfer_supported")) == 1) {
        text += switchLine(QStringLiteral("CO_SDO_BLOCK"), TwoTabs);
        // The value is narrowed before the test for 0, so the test sees exactly what would be
        // printed and 0u can't be written. An unset size becomes 32, and the minimum data size
        // below becomes 64 in the same way.
        quint8 blockSize = quint8(settingDecimal(QStringLiteral("sdo_blocktransfer_block_size")));
        if (blockSize == 0)
            blockSize = 32;
        quint16 minSize = quint16(settingDecimal(QStringLiteral("sdo_blocktransfer_min_data")));
        if (minSize == 0)
            minSize = 64;
        text += countLine(QStringLiteral("CO_SDO_BLOCK_SIZE"), blockSize);
        text += countLine(QStringLiteral("CO_SDO_BLOCK_MIN_SIZE"), minSize);
        if (settingDecimal(QStringLiteral("sdo_blocktransfer_crc_supported")) == 1)
            text += switchLine(QStringLiteral("CO_SDO_BLOCK_CRC"));
    }

    if (settingDecimal(QStringLiteral("sdo_client_queue_supported")) == 1) {
        text += switchLine(QStringLiteral("CO_SDO_QUEUE"), TwoTabs);
        // The queue length is written as configured; unlike the block size it has no fallback
        // value.
        text += define(QStringLiteral("CO_SDO_QUEUE_LEN"), Tab,
                       QStringLiteral("%1u").arg(settingDecimal(QStringLiteral("sdo_client_queue_size"))));
        if (settingDecimal(QStringLiteral("sdo_client_queue_internal_access_supported")) == 1)
            text += switchLine(QStringLiteral("CO_SDOQUEUE_INTERNAL_ACCESS"), TwoTabs);
    }
    return text;
}

// 27. to 33. Limit check, SDO domain and split, configuration objects,
// self-starting device and the data types in use.
QString DefineSectionWriter::configSwitchDefines(const QList<quint8> &lines) const
{
    QString text;
    if (settingC(QStringLiteral("limit_check")) > 0)
        text += switchLine(QStringLiteral("CO_CONFIG_LIMIT_CHECK"), TwoTabs);
    if (const quint16 domain = quint16(settingUnsigned(QStringLiteral("event_ssdo_domain_counter"))))
        text += countLine(QStringLiteral("CO_SSDO_DOMAIN_CNT"), domain);
    if (settingC(QStringLiteral("sdo_split")) > 0)
        text += switchLine(QStringLiteral("CO_SDO_SPLIT_INDICATION"), TwoTabs);
    // CO_CFG_MANAGER can also come from the config_manager setting in managerAndStoreDefines. C
    // accepts a repeated #define only if the replacement is the same, so both places must keep
    // writing the same value.
    if (anyLineHas(lines, 0x1F20) || anyLineHas(lines, 0x1F22))
        text += switchLine(QStringLiteral("CO_CFG_MANAGER"));
    // The text is compared, not converted: only "1" itself counts, and "01" does not.
    if (database->getDescriptionSettingsValue(QStringLiteral("SelfStarting")) == QLatin1String("1"))
        text += switchLine(QStringLiteral("CO_SELF_STARTING_DEVICE"));
    return text + dataTypeSwitches();
}

// The extended data types and UTF-8 strings, from a scan over every
// sub-object of every real line (UTF-8 strings count from 0x2000 on).
QString DefineSectionWriter::dataTypeSwitches() const
{
    bool extendedTypes = false;
    bool utf8Strings = false;
    for (quint8 node : realLines()) {
        const QList<quint16> indices = database->getIndices(node, 0x1000, 0xFFFF);
        // Built once per line and then asked for each index of that line, so the records object
        // must belong to the same node as the indices.
        LineSubRecords records(*database, node);
        for (quint16 index : indices) {
            const LineSubRecords::Range subs = records.object(index);
            for (auto it = subs.begin; it != subs.end; ++it) {
                const ObjectDataBase::SUBINDEX_DATA_T *data = &it.value();
                const DataTypeTable::Row *row = DataTypeTable::find(data->datatype);
                // The lookup can yield no row, so the pointer is tested first. The UTF-8 test runs
                // only for a type that did not already count as a generated extended type.
                if (row && row->isGenerated() && row->extended)
                    extendedTypes = true;
                else if (data->datatype == CAN::UTF8_STRING)
                    utf8Strings = utf8Strings || index >= 0x2000;
            }
        }
    }
    QString text;
    if (extendedTypes)
        text += switchLine(QStringLiteral("CO_EXTENDED_DATA_TYPES"), TwoTabs);
    if (utf8Strings)
        text += switchLine(QStringLiteral("CO_UTF8_DATA_TYPE"), TwoTabs);
    return text;
}

// 34. Inhibit times: an NMT or EMCY inhibit object, or a TPDO with an
// inhibit time.
QString DefineSectionWriter::inhibitDefine(const QList<quint8> &lines)
{
    for (quint8 line : lines) {
        bool inhibit = database->existIndex(line, 0x1015) || database->existIndex(line, 0x102A);
        // Sub-index 3 of a transmit PDO's communication object is the inhibit time. Its presence
        // is enough, so a stored time of 0 still enables the feature.
        for (quint16 index : database->getIndices(line, 0x1800, 0x19FF))
            inhibit = inhibit || database->existSubIndex(line, index, 3);
        if (inhibit) {
            // The first line with an inhibit time decides for the whole device. Returning at once
            // keeps the macro from being written once per line, and the flag has to be set before
            // that.
            inhibitDefined = true;
            return switchLine(QLatin1String(mNames.inhibitSupported));
        }
    }
    return QString();
}
