#include "definesectionwriter.h"

#include "objectdatabase.h"

#include <QCoreApplication>

// The J1939, raw CAN, ISO-TP and UDS and multi-line COB sections of
// gen_define.h.

namespace {

constexpr quint8 Transmit = 0x55;
constexpr quint8 Receive = 0x77;
constexpr quint32 AddressClaimPgn = 0xEE00;

// A number in the given base (0: C notation); what does not read as a
// number counts as 0.
qint64 readNumber(const QString &text, int base)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, base);
    return ok ? value : 0;
}

// An unsigned number in the given base; a negative text counts as 0.
quint64 readUnsigned(const QString &text, int base)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, base);
    return ok && !text.trimmed().startsWith(QLatin1Char('-')) ? value : 0;
}

QString define(const QString &name, const QString &value)
{
    return QStringLiteral("#define ") + name + QLatin1Char('\t') + value + QLatin1Char('\n');
}

QString countDefine(const QString &name, quint64 count)
{
    return define(name, QStringLiteral("%1u").arg(count));
}

// A comma list written as the stack's initializer list: elements joined by
// "u," and closed by "u". An empty element would leave a bare "u" (or
// "u,u") in the header; it is written as the count it stands for, 0.
QString suffixedList(const QStringList &elements)
{
    QStringList items = elements.isEmpty() ? QStringList{QString()} : elements;
    for (QString &item : items) {
        if (item.trimmed().isEmpty())
            item = QStringLiteral("0");
    }
    return items.join(QLatin1String("u,")) + QLatin1Char('u');
}

// The safety data group counts: each total where it is not 0, and the
// lists.
QString sdgDefines(quint16 transmitTotal, const QString &transmit, quint16 receiveTotal, const QString &receive)
{
    QString text;
    if (transmitTotal)
        text += countDefine(QStringLiteral("J1939_SDG_TRANS_CNT"), transmitTotal);
    text += define(QStringLiteral("J1939_SDG_TRANS_COUNTS"), transmit);
    if (receiveTotal)
        text += countDefine(QStringLiteral("J1939_SDG_REC_CNT"), receiveTotal);
    text += define(QStringLiteral("J1939_SDG_REC_COUNTS"), receive);
    return text;
}

quint16 decimalSum(const QStringList &elements)
{
    quint16 sum = 0;
    for (const QString &element : elements)
        sum = quint16(sum + readUnsigned(element, 10));
    return sum;
}

} // namespace

bool DefineSectionWriter::isotpSectionWritten() const
{
    auto on = [this](const char *key) { return quint8(settingDecimal(QLatin1String(key))) == 1; };
    return on("udsserver_supported") || on("udsclient_supported") || on("isotp_supported");
}

// ---------------------------------------------------------------------------
// J1939
// ---------------------------------------------------------------------------

int DefineSectionWriter::getJ1939Cobs(quint8 line) const
{
    auto j1939 = [this](const QString &key) { return database->getJ1939SettingsValue(key); };
    auto positive = [&](const QString &key) { return readNumber(j1939(key), 10) > 0; };

    quint16 count = 3;
    if (positive(QStringLiteral("diagsupport"))) {
        count = 4;
        for (int n : {7, 13, 14, 16, 17, 18, 22, 23}) {
            if (positive(QStringLiteral("diagsupport_dm%1").arg(n)))
                ++count;
        }
    }
    const bool tool = positive(QStringLiteral("diagtoolsupport"));
    if (tool) {
        ++count;
        for (int n : {1, 2, 7, 13, 14, 16, 17, 18, 22, 23}) {
            if (positive(QStringLiteral("diagsupport_dmtool%1").arg(n)))
                ++count;
        }
    }

    const int t = database->getPGNs(line, Transmit, false).size();
    quint16 tc = t ? quint16(t + 1) : 0;
    if (database->existsPGN(line, AddressClaimPgn, Transmit))
        tc = quint16(tc - 1);
    const int r = database->getPGNs(line, Receive, false).size();
    const quint16 rc = r ? quint16(r + 1) : 0;
    int c = count + tc + rc;
    if (tool)
        c += 2;
    if (tc + rc <= 2 && settingDecimal(QStringLiteral("canfd_supported")) == 1)
        c += 3 - tc - rc;
    if (positive(QStringLiteral("requestsupport")))
        ++c;
    if (positive(QStringLiteral("acknowledgeindication_cnt")))
        ++c;
    if (positive(QStringLiteral("bamsupport")) || positive(QStringLiteral("cmdtsupport")))
        c += 6;
    if (positive(QStringLiteral("nmea2000support")))
        c += 2;
    if (positive(QStringLiteral("safetysupport")))
        c += 2;
    if (positive(QStringLiteral("dynsupport")))
        ++c;
    if (readUnsigned(j1939(QStringLiteral("cia510serversupport")), 0) == 1)
        c += 2;
    if (readUnsigned(j1939(QStringLiteral("cia510clientsupport")), 0) == 1)
        c += 2;
    const int additional = settingDecimal(QStringLiteral("additional_cob_count"));
    if (additional > 0)
        c += additional;
    if (quint8(readUnsigned(j1939(QStringLiteral("j1939fd_11bitmultipg")), 10)) == 1)
        ++c;
    return c;
}

QString DefineSectionWriter::j1939Setting(const QString &key) const
{
    return database->getJ1939SettingsValue(key);
}

bool DefineSectionWriter::j1939Positive(const QString &key) const
{
    return readNumber(j1939Setting(key), 10) > 0;
}

quint16 DefineSectionWriter::j1939ReceiveCount(quint8 line, bool safety) const
{
    return quint16(database->getPGNs(line, Receive, safety).size());
}

// The transmitted groups without Address Claiming, which the stack sends
// on its own.
quint16 DefineSectionWriter::j1939TransmitCount(quint8 line, bool safety) const
{
    quint16 count = quint16(database->getPGNs(line, Transmit, safety).size());
    if (database->existsPGN(line, AddressClaimPgn, Transmit))
        count = quint16(count - 1);
    return count;
}

quint16 DefineSectionWriter::j1939SafeCount(quint8 line, quint8 direction) const
{
    quint16 count = 0;
    for (quint32 pgn : database->getPGNs(line, direction, false)) {
        ObjectDataBase::PGN data;
        if (database->getPGNData(line, pgn, direction, data) && data.issafe)
            ++count;
    }
    return count;
}

// The section in the order the stack reads it: head, parameter group
// counts, CAN FD and inhibit, indications, features, COBs and buffers.
bool DefineSectionWriter::generateJ1939Defines()
{
    const QList<quint8> lines = realLines();
    if (QCoreApplication::applicationName() == QLatin1String("CAN Corvane")) {
        bool any = false;
        for (quint8 line : lines) {
            const int type = lineType(line);
            any = any || type == 2 || type == 5;
        }
        if (!any)
            return true;
    }

    const quint64 sdoServer = readUnsigned(j1939Setting(QStringLiteral("cia510serversupport")), 0);
    const quint64 sdoClient = readUnsigned(j1939Setting(QStringLiteral("cia510clientsupport")), 0);
    const bool multi = lines.size() >= 2;

    QString text = QStringLiteral("/* J1939 Defines */\n");
    text += j1939HeadDefines(lines, sdoServer == 1 || sdoClient == 1);
    text += multi ? j1939PgnCountsPerLine(lines, sdoServer, sdoClient) : j1939PgnCountsSingle(sdoServer, sdoClient);
    text += QLatin1Char('\n');
    text += j1939FdDefines(multi);
    text += j1939InhibitDefine(lines);
    text += j1939IndicationDefines();
    text += QLatin1Char('\n');
    text += j1939FeatureDefines(sdoServer, sdoClient);
    if (!multiProtocol)
        text += j1939CobDefines(lines);
    if (!bufferCountsDefined)
        text += j1939BufferDefines();
    write(text);
    return true;
}

// Multi-line, the J1939 switch, the CiA 510 switch and the safety data
// switch with its timer.
QString DefineSectionWriter::j1939HeadDefines(const QList<quint8> &lines, bool cia510)
{
    QString text;
    if ((isMultiLineDevice(database) || forcedMultiLine) && !multiLineDefined) {
        text += define(QLatin1String(mNames.multiLine), QStringLiteral("1u"));
        text += countDefine(QLatin1String(mNames.multiLineCnt), quint64(lines.size()));
        multiLineDefined = true;
    }
    text += define(QStringLiteral("J1939_SUPPORTED"), QStringLiteral("1u"));
    if (cia510)
        text += define(QStringLiteral("J1939_CAM11_CAM21_SUPPORTED"), QStringLiteral("1u"));
    if (j1939Positive(QStringLiteral("safetysupport"))) {
        text += define(QStringLiteral("J1939_SDG_SUPPORTED"), QStringLiteral("1u"));
        const QString interval = j1939Setting(QStringLiteral("sdm_timer_interval"));
        if (!interval.isEmpty())
            text += define(QStringLiteral("J1939_SDG_TIMER_INTERVAL"),
                           interval + (readNumber(interval, 0) != 0 ? QStringLiteral("u") : QString()));
    }
    return text;
}

// The parameter group counts of a single-line device (line 0).
QString DefineSectionWriter::j1939PgnCountsSingle(quint64 sdoServer, quint64 sdoClient) const
{
    const bool safety = j1939Positive(QStringLiteral("safetysupport"));
    const quint16 r = j1939ReceiveCount(0, safety), t = j1939TransmitCount(0, safety);
    QString text;
    text += countDefine(QStringLiteral("J1939_RECEIVE_PGN_CNT"), r);
    text += countDefine(QStringLiteral("J1939_TRANSMIT_PGN_CNT"), t);
    text += countDefine(QStringLiteral("J1939_RECEIVE_PGN_COUNTS"), r);
    text += countDefine(QStringLiteral("J1939_TRANSMIT_PGN_COUNTS"), t);
    if (safety) {
        const quint16 st = j1939SafeCount(0, Transmit), sr = j1939SafeCount(0, Receive);
        text += sdgDefines(st, QStringLiteral("%1u").arg(st), sr, QStringLiteral("%1u").arg(sr));
    }
    text += countDefine(QStringLiteral("J1939_SSDO_COUNTS"), sdoServer == 1 ? 1 : 0);
    if (sdoServer == 1 && !sdoServerCountDefined)
        text += countDefine(QStringLiteral("CO_SDO_SERVER_CNT"), 1);
    text += countDefine(QStringLiteral("J1939_CSDO_COUNTS"), sdoClient == 1 ? 1 : 0);
    if (sdoClient == 1 && !sdoClientCountDefined)
        text += countDefine(QStringLiteral("CO_SDO_CLIENT_CNT"), 1);
    return text;
}

// The parameter group counts of a multi-line device: totals and one list
// element per line. A J1939 line has the CiA 510 SDOs, another line its
// SDO objects.
QString DefineSectionWriter::j1939PgnCountsPerLine(const QList<quint8> &lines, quint64 sdoServer,
                                                   quint64 sdoClient) const
{
    const bool safety = j1939Positive(QStringLiteral("safetysupport"));
    quint16 receiveTotal = 0, transmitTotal = 0;
    QString receiveList, transmitList, ssdoList, csdoList;
    quint8 j1939Lines = 0;
    for (quint8 line : lines) {
        const quint16 r = j1939ReceiveCount(line, safety), t = j1939TransmitCount(line, safety);
        receiveTotal = quint16(receiveTotal + r);
        transmitTotal = quint16(transmitTotal + t);
        transmitList += QStringLiteral(", %1u").arg(t);
        receiveList += QStringLiteral(", %1u").arg(r);
        if (lineType(line) == 2) {
            ++j1939Lines;
            ssdoList += QStringLiteral(",%1u").arg(sdoServer);
            csdoList += QStringLiteral(",%1u").arg(sdoClient);
        } else {
            ssdoList += QStringLiteral(",%1u").arg(objectCount(line, 0x1200, 0x127F));
            csdoList += QStringLiteral(",%1u").arg(objectCount(line, 0x1280, 0x12FF));
        }
    }
    QString text;
    text += countDefine(QStringLiteral("J1939_RECEIVE_PGN_CNT"), receiveTotal);
    text += countDefine(QStringLiteral("J1939_TRANSMIT_PGN_CNT"), transmitTotal);
    text += define(QStringLiteral("J1939_RECEIVE_PGN_COUNTS"), receiveList.mid(1));
    text += define(QStringLiteral("J1939_TRANSMIT_PGN_COUNTS"), transmitList.mid(1));
    text += define(QStringLiteral("J1939_SSDO_COUNTS"), ssdoList.mid(1));
    text += define(QStringLiteral("J1939_CSDO_COUNTS"), csdoList.mid(1));
    if (sdoServer == 1 && !sdoServerCountDefined)
        text += countDefine(QStringLiteral("CO_SDO_SERVER_CNT"), j1939Lines);
    if (sdoClient == 1 && !sdoClientCountDefined)
        text += countDefine(QStringLiteral("CO_SDO_CLIENT_CNT"), j1939Lines);
    if (safety) {
        quint16 st = 0, sr = 0;
        QString transmitSdg, receiveSdg;
        for (quint8 line : lines) {
            const quint16 t = j1939SafeCount(line, Transmit), r = j1939SafeCount(line, Receive);
            st = quint16(st + t);
            sr = quint16(sr + r);
            transmitSdg += QStringLiteral(", %1u").arg(t);
            receiveSdg += QStringLiteral(", %1u").arg(r);
        }
        text += sdgDefines(st, transmitSdg.mid(1), sr, receiveSdg.mid(1));
    }
    return text;
}

// The CAN FD settings: 11-bit multi-PG and the destination buffers.
QString DefineSectionWriter::j1939FdDefines(bool multi) const
{
    QString text;
    if (settingDecimal(QStringLiteral("canfd_supported")) <= 0)
        return text;
    const QString multiPg = j1939Setting(QStringLiteral("j1939fd_11bitmultipg"));
    // The version 4 stack takes the number as it stands, the classic one
    // its low 8 bits.
    const bool v4 = &mNames == &V4Names;
    if ((v4 ? readNumber(multiPg, 10) : qint64(quint8(readUnsigned(multiPg, 10)))) == 1)
        text += define(QStringLiteral("J1939_MULTI_PG_11BIT"), QStringLiteral("1u"));
    QString buffers = j1939Setting(QStringLiteral("j1939fd_multipgbuffer")).trimmed();
    if (buffers.isEmpty())
        buffers = multi ? QStringLiteral("1,1") : QStringLiteral("1");
    if (!buffers.contains(QLatin1Char(','))) {
        // One value (a number or a macro name) serves for both.
        text += define(QStringLiteral("J1939_DEST_BUFFER_CNT"), buffers + QLatin1Char('u'));
        text += define(QStringLiteral("J1939_DEST_BUFFER_COUNTS"), buffers + QLatin1Char('u'));
    } else {
        const QStringList parts = buffers.split(QLatin1Char(','));
        text += countDefine(QStringLiteral("J1939_DEST_BUFFER_CNT"), decimalSum(parts));
        text += define(QStringLiteral("J1939_DEST_BUFFER_COUNTS"), suffixedList(parts));
    }
    return text;
}

// The inhibit switch, where a transmitted group has an inhibit time and the
// CANopen section has not written it.
QString DefineSectionWriter::j1939InhibitDefine(const QList<quint8> &lines) const
{
    bool inhibit = false;
    for (quint8 line : lines) {
        for (quint32 pgn : database->getPGNs(line, Transmit, false)) {
            ObjectDataBase::PGN data;
            if (database->getPGNData(line, pgn, Transmit, data) && data.inhibittime_ms != 0) {
                inhibit = true;
                break;
            }
        }
        if (inhibit)
            break;
    }
    if (inhibit && !inhibitDefined)
        return define(QLatin1String(mNames.inhibitSupported), QStringLiteral("1u"));
    return QString();
}

// The indication counts, one row each.
QString DefineSectionWriter::j1939IndicationDefines()
{
    static const char *const indicationRows[][2] = {
        {"rxindication_cnt", "J1939_REC_PGN_INDICATION_CNT"},
        {"rxcheckindication_cnt", "J1939_REC_PGN_CHECK_INDICATION_CNT"},
        {"txindication_cnt", "J1939_TR_PGN_INDICATION_CNT"},
        {"requestindication_cnt", "J1939_REQ_PGN_INDICATION_CNT"},
        {"acknowledgeindication_cnt", "J1939_ACK_PGN_INDICATION_CNT"},
        {"canindication_cnt", nullptr},
        {"nmea2000groupindication_cnt", "J1939_NMEA_GROUP_INDICATION_CNT"},
    };
    QString text;
    for (const auto &row : indicationRows) {
        const QString key = QLatin1String(row[0]);
        if (!j1939Positive(key))
            continue;
        if (key == QLatin1String("requestindication_cnt") && !j1939Positive(QStringLiteral("requestsupport")))
            continue;
        if (!row[1]) {
            if (dynamicCanEventDefined)
                continue;
            dynamicCanEventDefined = true;
        }
        text += define(QLatin1String(row[1] ? row[1] : mNames.eventDynamicCan), j1939Setting(key) + QLatin1Char('u'));
    }
    return text;
}

// A buffer size as the stack reads it: a number gets its "u"; another text
// (a macro name) is written as it stands, an empty one not at all.
QString DefineSectionWriter::j1939SizeDefine(const char *name, const char *key) const
{
    const QString size = j1939Setting(QLatin1String(key)).trimmed();
    if (size.isEmpty())
        return QString();
    bool ok = false;
    size.toLongLong(&ok, 0);
    return define(QLatin1String(name), ok ? size + QLatin1Char('u') : size);
}

// The diagnostics of the device or of the tool: switch, buffer sizes and
// the supported diagnostic messages 1 to 32.
QString DefineSectionWriter::j1939DiagnosticDefines(const J1939Diagnostics &row) const
{
    QString text = define(QLatin1String(row.supported), QStringLiteral("1u"));
    text += j1939SizeDefine(row.receiveName, row.receiveKey);
    text += j1939SizeDefine(row.transmitName, row.transmitKey);
    for (int n = 1; n <= 32; ++n) {
        if (readNumber(j1939Setting(QString::fromLatin1(row.dmKey).arg(n)), 10) != 0)
            text += define(QStringLiteral("%1%2_SUPPORTED").arg(QLatin1String(row.dmName)).arg(n), QStringLiteral("1u"));
    }
    return text;
}

// The transport and feature switches, the diagnostics, ISO-TP and the SDO
// events of CiA 510.
QString DefineSectionWriter::j1939FeatureDefines(quint64 sdoServer, quint64 sdoClient)
{
    QString text;
    auto featureSwitch = [&](const char *key, const char *name) {
        if (j1939Positive(QLatin1String(key)))
            text += define(QLatin1String(name), QStringLiteral("1u"));
    };
    static const J1939Diagnostics device = {"J1939_DIAGNOSTIC_SUPPORTED", "J1939_DIAG_REC_BUF_SIZE", "dm_receivesize",
                                            "J1939_DIAG_TR_BUF_SIZE", "dm_transmitsize", "diagsupport_dm%1",
                                            "J1939_DIAGNOSTIC_DM"};
    static const J1939Diagnostics tool = {"J1939_DIAGNOSTIC_TOOL_SUPPORTED", "J1939_DIAGTOOL_REC_BUF_SIZE",
                                          "dmtool_receivesize", "J1939_DIAGTOOL_TR_BUF_SIZE", "dmtool_transmitsize",
                                          "diagsupport_dmtool%1", "J1939_DIAGNOSTIC_TOOL_DM"};

    featureSwitch("recalladdrclaims", "J1939_REC_ALL_CLAIM_SUPPORT");
    if (j1939Positive(QStringLiteral("bamsupport"))) {
        text += define(QStringLiteral("J1939_BAM_SUPPORTED"), QStringLiteral("1u"));
        if (const quint8 cycle = quint8(readUnsigned(j1939Setting(QStringLiteral("bamcycletime")), 0)))
            text += countDefine(QStringLiteral("J1939_BAM_CYLE_TIME"), cycle);
    }
    featureSwitch("nmea2000support", "J1939_NMEA2000_SUPPORTED");
    if (j1939Positive(QStringLiteral("cmdtsupport"))) {
        text += define(QStringLiteral("J1939_CMDT_SUPPORTED"), QStringLiteral("1u"));
        // Without a stored packet count the stack keeps its own default.
        const QString packets = j1939Setting(QStringLiteral("cmdtpackets")).trimmed();
        if (!packets.isEmpty())
            text += define(QStringLiteral("J1939_CMDT_MAX_PACKETS"), packets + QLatin1Char('u'));
    }
    const int eventCan = settingDecimal(QStringLiteral("event_can"));
    if (eventCan > 0 && !dynamicCanEventDefined) {
        text += countDefine(QLatin1String(mNames.eventDynamicCan), quint64(eventCan));
        dynamicCanEventDefined = true;
    }
    if (j1939Positive(QStringLiteral("diagsupport")))
        text += j1939DiagnosticDefines(device);
    if (j1939Positive(QStringLiteral("diagtoolsupport")))
        text += j1939DiagnosticDefines(tool);
    featureSwitch("requestsupport", "J1939_REQUEST_SUPPORTED");
    featureSwitch("propsupport", "J1939_PROPRIETARY_SUPPORTED");
    featureSwitch("dynsupport", "J1939_DYNAMIC_PGN");
    featureSwitch("bitwisemapping", "BITWISE_MAPPING");
    if (const quint8 connections = quint8(settingC(QStringLiteral("isotp_connection_cnt")))) {
        text += define(QStringLiteral("ISOTP_SUPPORTED"), QStringLiteral("1u"));
        text += countDefine(QStringLiteral("ISOTP_CONNECTION_CNT"), connections);
    }
    if (sdoServer == 1) {
        text += define(QStringLiteral("CO_EVENT_DYNAMIC_SDO_SERVER_READ"), QStringLiteral("1u"));
        text += define(QStringLiteral("CO_EVENT_DYNAMIC_SDO_SERVER_WRITE"), QStringLiteral("1u"));
    }
    if (sdoClient == 1) {
        text += define(QStringLiteral("CO_EVENT_DYNAMIC_SDO_CLIENT_READ"), QStringLiteral("1u"));
        text += define(QStringLiteral("CO_EVENT_DYNAMIC_SDO_CLIENT_WRITE"), QStringLiteral("1u"));
    }
    return text;
}

// The COB count of a J1939 device that is not multi-protocol: per line the
// J1939 COBs, six for UDS and two per ISO-TP connection.
QString DefineSectionWriter::j1939CobDefines(const QList<quint8> &lines) const
{
    const bool multi = lines.size() >= 2;
    const bool v4 = &mNames == &V4Names;
    const bool uds = settingDecimal(QStringLiteral("udsserver_supported")) == 1;
    const bool isotp = settingDecimal(QStringLiteral("isotp_supported")) == 1;
    // A single-line device reads line 0, whatever its line number.
    QList<quint16> cobs;
    for (quint8 line : multi ? lines : QList<quint8>{0}) {
        quint8 extra = 0;
        if (isotp) {
            const qint64 client = readNumber(getLineValue(QStringLiteral("isotp_client_con"), line), 0);
            const qint64 server = readNumber(getLineValue(QStringLiteral("isotp_server_con"), line), 0);
            extra = quint8(2 * client + (quint8(server) != 0 ? 2 * server : 0));
        }
        cobs << quint16((uds ? 6 : 0) + extra + getJ1939Cobs(line));
    }
    const QString cobCnt = QLatin1String(mNames.cobCnt);
    QString text = QStringLiteral("\n/* COB definitions */\n");
    if (!multi) {
        text += QStringLiteral("#define %1 \t%2u\n").arg(cobCnt).arg(cobs.first());
        text += define(QLatin1String(mNames.cobCounts), cobCnt);
    } else {
        quint16 sum = 0;
        QStringList numbers;
        for (quint16 cob : cobs) {
            sum = quint16(sum + cob);
            numbers << QString::number(cob);
        }
        text += QStringLiteral("#define %1 \t%2u\n").arg(cobCnt).arg(sum);
        text += define(QLatin1String(mNames.cobCounts), numbers.join(QLatin1String(", ")));
    }
    if (multi || v4)
        text += QLatin1Char('\n');
    return text;
}

// The buffer counts, where the CANopen section has not written them.
QString DefineSectionWriter::j1939BufferDefines()
{
    auto suffixed = [](QString value) { return value.endsWith(QLatin1Char('u')) ? value : value + QLatin1Char('u'); };
    const QString receive = suffixed(bufferSize(QStringLiteral("receivebuffersize"), QStringLiteral("10")));
    const QString transmit = suffixed(bufferSize(QStringLiteral("transmitbuffersize"), QStringLiteral("5")));
    // The single-value names of the stack: the per-line names without
    // their "_COUNTS" (CO_REC_BUFFER_COUNTS -> CO_REC_BUFFER_CNT).
    QString receiveCnt = QLatin1String(mNames.recBufferCounts);
    QString transmitCnt = QLatin1String(mNames.trBufferCounts);
    receiveCnt.replace(QLatin1String("_COUNTS"), QLatin1String("_CNT"));
    transmitCnt.replace(QLatin1String("_COUNTS"), QLatin1String("_CNT"));
    QString text = QStringLiteral("\n/* Number of receive/transmit buffer entries per line */\n");
    text += define(receiveCnt, receive);
    text += define(transmitCnt, transmit);
    text += define(QLatin1String(mNames.recBufferCounts), receive);
    text += define(QLatin1String(mNames.trBufferCounts), transmit);
    bufferCountsDefined = true;
    return text;
}

// ---------------------------------------------------------------------------
// Raw CAN
// ---------------------------------------------------------------------------

bool DefineSectionWriter::generateCANRAWDefines()
{
    const QList<quint8> lines = realLines();
    bool raw = false;
    for (quint8 line : lines)
        raw = raw || lineType(line) == 4;
    if (!raw)
        return false;

    const int n = lines.size();
    QString text;
    if ((isMultiLineDevice(database) || forcedMultiLine) && !multiLineDefined) {
        text += define(QLatin1String(mNames.multiLine), QStringLiteral("1u"));
        text += countDefine(QLatin1String(mNames.multiLineCnt), quint64(n));
        multiLineDefined = true;
    }
    const int eventCan = settingDecimal(QStringLiteral("event_can"));
    if (eventCan > 0 && !dynamicCanEventDefined) {
        text += countDefine(QLatin1String(mNames.eventDynamicCan), quint64(eventCan));
        dynamicCanEventDefined = true;
    }
    text += QStringLiteral("\n/* CAN RAW Defines */\n");
    text += define(QStringLiteral("RAWCAN_SUPPORTED"), QStringLiteral("1u"));

    auto counts = [&](quint16 receiveTotal, const QString &receive, quint16 transmitTotal,
                      const QString &transmit) {
        if (receiveTotal)
            text += countDefine(QStringLiteral("RAWCAN_RECEIVE_CNT"), receiveTotal);
        text += define(QStringLiteral("RAWCAN_RECEIVE_COUNTS"), receive);
        if (transmitTotal)
            text += countDefine(QStringLiteral("RAWCAN_TRANSMIT_CNT"), transmitTotal);
        text += define(QStringLiteral("RAWCAN_TRANSMIT_COUNTS"), transmit);
    };
    if (n < 2) {
        const quint16 r = quint16(database->getCANIDs(0, Receive).size());
        const quint16 t = quint16(database->getCANIDs(0, Transmit).size());
        counts(r, QStringLiteral("%1u").arg(r), t, QStringLiteral("%1u").arg(t));
    } else {
        quint16 receiveTotal = 0, transmitTotal = 0;
        QString receive, transmit;
        for (quint8 line : lines) {
            const quint16 r = quint16(database->getCANIDs(line, Receive).size());
            const quint16 t = quint16(database->getCANIDs(line, Transmit).size());
            receiveTotal = quint16(receiveTotal + r);
            transmitTotal = quint16(transmitTotal + t);
            receive += QStringLiteral(", %1u").arg(r);
            transmit += QStringLiteral(", %1u").arg(t);
        }
        counts(receiveTotal, receive.mid(1), transmitTotal, transmit.mid(1));
    }

    if (!bufferCountsDefined) {
        auto suffixed = [](QString value) {
            return value.endsWith(QLatin1Char('u')) ? value : value + QLatin1Char('u');
        };
        text += define(QLatin1String(mNames.recBufferCounts),
                       suffixed(bufferSize(QStringLiteral("receivebuffersize"), QStringLiteral("10"))));
        text += define(QLatin1String(mNames.trBufferCounts),
                       suffixed(bufferSize(QStringLiteral("transmitbuffersize"), QStringLiteral("5"))));
        bufferCountsDefined = true;
    }

    static const char *const indicationRows[][2] = {
        {"rxindication_cnt", "RAWCAN_REC_INDICATION_CNT"},
        {"txindication_cnt", "RAWCAN_TR_INDICATION_CNT"},
        {"changedindication_cnt", "RAWCAN_CHANGED_INDICATION_CNT"},
    };
    for (const auto &row : indicationRows) {
        if (settingDecimal(QLatin1String(row[0])) > 0)
            text += define(QLatin1String(row[1]), setting(QLatin1String(row[0])) + QLatin1Char('u'));
    }
    write(text);
    return true;
}

// ---------------------------------------------------------------------------
// ISO-TP and UDS
// ---------------------------------------------------------------------------

bool DefineSectionWriter::generateISOTP_UDS_Defines()
{
    if (!isotpSectionWritten())
        return true;
    const bool v4 = &mNames == &V4Names;
    const quint8 serverSwitch = quint8(settingDecimal(QStringLiteral("udsserver_supported")));
    const quint8 clientSwitch = quint8(settingDecimal(QStringLiteral("udsclient_supported")));
    const quint8 isotpSwitch = quint8(settingDecimal(QStringLiteral("isotp_supported")));
    const bool server = serverSwitch == 1, client = clientSwitch == 1;
    const bool isotpOn = isotpSwitch == 1, isotpOff = isotpSwitch == 0;

    // The per-line lists cover the first 32 real lines, each element read
    // by its line number.
    const QList<quint8> perLine = realLines().mid(0, 32);
    const int positions = perLine.size();
    auto clientsAt = [this](quint8 line) {
        return database->getGeneralSettingsValueLine(QStringLiteral("uds_client_cnt"), line);
    };
    quint8 udsClients = 0;
    if (client) {
        for (quint8 line : perLine)
            udsClients = quint8(udsClients + readUnsigned(clientsAt(line), 10));
    }
    const quint8 extraEvents = server || client ? 1 : 0;

    QString text = QStringLiteral("\n/* ISO-TP Defines */\n");
    text += define(QStringLiteral("ISOTP_SUPPORTED"), QStringLiteral("1u"));

    const QString clientSetting = setting(QStringLiteral("isotp_client_con"));
    const QString serverSetting = setting(QStringLiteral("isotp_server_con"));
    QStringList clientList = clientSetting.split(QLatin1Char(','));
    QStringList serverList = serverSetting.split(QLatin1Char(','));
    if (positions > 0) {
        clientList = perLineElements(clientSetting, perLine, QString()).split(QLatin1Char(','));
        serverList = perLineElements(serverSetting, perLine, QString()).split(QLatin1Char(','));
    }
    if (positions == 0 && !v4) {
        const quint8 extraClients = quint8((server ? 1 : 0) + (client ? 2 * udsClients : 0));
        const quint8 extraServers = quint8((server ? 2 : 0) + (client ? udsClients : 0));
        clientList = QStringList{QString::number(readUnsigned(clientSetting, 10) + extraClients)};
        serverList = QStringList{QString::number(readUnsigned(serverSetting, 10) + extraServers)};
    } else if (isotpOff && server) {
        clientList.clear();
        serverList.clear();
        for (int p = 0; p < positions; ++p) {
            clientList << QStringLiteral("1");
            serverList << QStringLiteral("2");
        }
    } else if (isotpOff && client) {
        clientList.clear();
        serverList.clear();
        for (quint8 line : perLine) {
            clientList << clientsAt(line);
            serverList << QString::number(2 * readUnsigned(clientsAt(line), 10));
        }
    } else if (isotpOn && server) {
        for (QString &element : clientList)
            element = QString::number(readUnsigned(element, 10) + 1);
        for (QString &element : serverList)
            element = QString::number(readUnsigned(element, 10) + 2);
    }
    text += countDefine(QStringLiteral("ISOTP_CLIENT_CONNECTION_CNT"), decimalSum(clientList));
    text += countDefine(QStringLiteral("ISOTP_SERVER_CONNECTION_CNT"), decimalSum(serverList));
    text += define(QStringLiteral("ISOTP_CLIENT_COUNTS"), suffixedList(clientList));
    text += define(QStringLiteral("ISOTP_SERVER_COUNTS"), suffixedList(serverList));

    auto events = [this](const char *key) { return readUnsigned(setting(QLatin1String(key)), 10); };
    text += countDefine(QStringLiteral("ISOTP_EVENT_DYNAMIC_SERVER"), events("isotp_dyn_server_ind") + extraEvents);
    text += countDefine(QStringLiteral("ISOTP_EVENT_DYNAMIC_CLIENT"), events("isotp_dyn_client_ind") + extraEvents);
    if (v4) {
        if (!setting(QStringLiteral("isotp_dyn_split_ind")).isEmpty() || server)
            text += countDefine(QStringLiteral("ISOTP_EVENT_DYNAMIC_SSPLIT"),
                                events("isotp_dyn_split_ind") + extraEvents);
    } else if (const quint64 split = events("isotp_dyn_split_ind")) {
        text += countDefine(QStringLiteral("ISOTP_EVENT_DYNAMIC_SSPLIT"), split);
    }
    if (!setting(QStringLiteral("isotp_dyn_client_txack_ind")).isEmpty() || server)
        text += countDefine(QStringLiteral("ISOTP_EVENT_DYNAMIC_CLIENT_TXACK"),
                            events("isotp_dyn_client_txack_ind") + extraEvents);

    if (server) {
        text += define(QStringLiteral("UDS_SERVER_SUPPORTED"), QStringLiteral("1u"));
        text += countDefine(QStringLiteral("UDS_SECURITY_SEED_KEY_LEN"), events("uds_seedkey_length"));
        const quint64 timeout = events("uds_session_timeout");
        text += countDefine(QStringLiteral("UDS_SESSION_TIMEOUT"), v4 ? quint64(quint32(timeout)) : timeout);
        if (events("uds_only_appl_session_check") == 1)
            text += define(QStringLiteral("UDS_ONLY_APPL_REQUIRED_SESSION_CHECK"), QStringLiteral("1u"));
        if (events("uds_only_appl_security_check") == 1)
            text += define(QStringLiteral("UDS_ONLY_APPL_SECURITY_LEVEL_CHECK"), QStringLiteral("1u"));
    }
    if (client) {
        text += define(QStringLiteral("UDS_CLIENT_SUPPORTED"), QStringLiteral("1u"));
        text += define(QStringLiteral("UDS_CLIENT_CNT"), QString::number(udsClients));
    }
    write(text);
    return true;
}

// ---------------------------------------------------------------------------
// COBs per line of a multi-protocol device
// ---------------------------------------------------------------------------

bool DefineSectionWriter::generateMultiCOBs()
{
    const bool v4 = &mNames == &V4Names;
    const QList<quint8> lines = realLines();
    const int additionalSetting = settingDecimal(QStringLiteral("additional_cob_count"));
    const quint16 additional = additionalSetting > 0 ? quint16(additionalSetting) : 0;
    const bool isotp = settingDecimal(QStringLiteral("isotp_supported")) == 1;
    const bool server = settingDecimal(QStringLiteral("udsserver_supported")) == 1;
    const bool client = settingDecimal(QStringLiteral("udsclient_supported")) == 1;

    QString text = QStringLiteral("/* COB Definitions */\n");
    text += QStringLiteral("#define ") + QLatin1String(mNames.cobCounts) + QLatin1Char(' ');
    quint16 total = 0;
    for (int k = 0; k < lines.size(); ++k) {
        const quint8 line = lines.at(k);
        quint8 extra = 0;
        if (isotp) {
            const qint64 clients = readNumber(getLineValue(QStringLiteral("isotp_client_con"), line), 0);
            const qint64 servers = readNumber(getLineValue(QStringLiteral("isotp_server_con"), line), 0);
            extra = quint8(2 * clients + (quint8(servers) != 0 ? 2 * servers : 0));
        }
        if (server && database->getGeneralSettingsValueLine(QStringLiteral("uds_server_active"), line)
                          == QLatin1String("1"))
            extra = quint8(extra + 6);
        if (client) {
            // Each UDS client takes three message objects on the version 4
            // stack, one on the classic stack.
            const quint64 clients =
                readUnsigned(database->getGeneralSettingsValueLine(QStringLiteral("uds_client_cnt"), line), 0);
            extra = quint8(extra + (v4 ? 3 : 1) * clients);
        }

        // A line without a known type has no message objects; it still
        // takes its element, so the list stays a valid initialiser.
        quint16 count = 0;
        switch (lineType(line)) {
        case 1:
            count = quint16(getCobCount(line) + additional + extra);
            break;
        case 2:
            count = quint16(quint16(getJ1939Cobs(line)) + additional + extra);
            break;
        case 4:
            count = quint16(quint16(database->getCANIDs(line, Transmit).size()
                                    + database->getCANIDs(line, Receive).size())
                            + additional + extra);
            break;
        case 5:
            count = quint16(quint16(getJ1939Cobs(line)) + additional + getCobCount(line) + extra);
            break;
        default:
            break;
        }
        text += QString::number(count);
        total = quint16(total + count);
        text += k + 1 < lines.size() ? QStringLiteral(", ") : QStringLiteral("\n");
    }
    if (lines.isEmpty())
        text += QLatin1Char('\n');
    text += QStringLiteral("#define ") + QLatin1String(mNames.cobCnt) + QStringLiteral(" \t")
            + QString::number(total) + QLatin1Char('\n');
    write(text);
    return true;
}
