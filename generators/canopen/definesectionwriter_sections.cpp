/*
 * Builds four sections of a generated C header as text made of #define lines. Each generator reads
 * configuration values, appends lines to one local string and hands that string to write() once,
 * so a section goes out as a whole. The EnergyBus part takes its values from the database, the
 * others from the settings helpers. Small functions at the top fix the line format and number
 * parsing for all sections. Two member states tie the event section to the rest of the class:
 * dynamicCanEventDefined and the answer of isotpSectionWritten(), both of which prevent a name
 * from being defined twice.
 */
#include "definesectionwriter.h"

#include "ctext.h"
#include "objectdatabase.h"

// The EnergyBus, event, buffer and hardware sections of gen_define.h (the
// CANopen service section is in definesectionwriter_services.cpp).

namespace {

// Joins the parts by concatenation instead of arg(), so a percent sign in a configured value or
// name is copied as it is and never taken for a placeholder.
QString define(const QString &name, const QString &separator, const QString &value)
{
    return QStringLiteral("#define ") + name + separator + value + QLatin1Char('\n');
}

QString switchLine(const QString &name, const QString &separator = QStringLiteral("\t"))
{
    return define(name, separator, QStringLiteral("1u"));
}

// Appends the "u" suffix, so the count is an unsigned constant in C: a name X with count 4 gives
// "#define X", the separator and "4u". Narrower counts widen to quint64 without loss.
QString countLine(const QString &name, quint64 count, const QString &separator = QStringLiteral("\t"))
{
    return define(name, separator, QStringLiteral("%1u").arg(count));
}

// Meant for configured text placed between comment marks in the generated header, where a stray
// end mark would close the comment early and leave the rest as code.
QString commentSafe(QString text)
{
    return CText::commentSafe(text);
}

// Accepts base 10 only. Empty text, a hex value such as "0x10" or a number beyond int all give 0,
// which the callers treat like an absent or disabled entry.
int toDecimal(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// Base 0 follows the C prefixes: "0x10" gives 16, "010" gives 8 and "10" gives 10. Text that is
// not a number, such as a macro name, gives 0, and timerLine relies on that to tell the two apart.
qint64 toC(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 0);
    return ok ? value : 0;
}

const QString Tab = QStringLiteral("\t");

} // namespace

// ---------------------------------------------------------------------------
// EnergyBus
// ---------------------------------------------------------------------------

bool DefineSectionWriter::generateEnergyBusDefines()
{
    auto eb = [this](const QString &key) { return database->getEnergyBusSettingsValue(key); };

    // The values index the counters array and KindCount gives its size, so a new kind must be
    // inserted before KindCount and also needs a row in localRows.
    enum Kind { Ebc, Lmd, Security, Battery, Hmi, ManuP, ManuA, Mcu, VoltConv, KindCount };
    struct LocalRow
    {
        Kind kind;
        // Compared exactly, including case, with the kind text of a device entry. A changed
        // spelling here would silently stop that kind from being counted.
        const char *name;
        const char *countLine;
        // Null for a kind without a local subindex offset; the output loop tests this pointer
        // before using it as a key.
        const char *offsetKey;
        const char *offsetLine;
    };
    // Row order is the order of the lines in the header. The strings already contain "#define",
    // the name and the tab, so only the number and its suffix are added later.
    static const LocalRow localRows[] = {
        {Ebc, "EnergyBus Controller", "#define EB_EBC_CNT\t", nullptr, nullptr},
        {Lmd, "Load Monitoring Device", "#define EB_LMD_CNT\t", "int_offset_lmd", "#define EB_LOCAL_LMD_SUBIDX_OFFS\t"},
        {Security, "Security Device/Extension", "#define EB_SECURITY_CNT\t", "int_offset_sec", "#define EB_LOCAL_SECURITY_SUBIDX_OFFS\t"},
        {Battery, "Battery", "#define EB_BATTERY_CNT\t", "int_offset_bat", "#define EB_LOCAL_BATTERY_SUBIDX_OFFS\t"},
        {Hmi, "Display", "#define EB_HMI_CNT\t", "int_offset_hmi", "#define EB_LOCAL_HMI_SUBIDX_OFFS\t"},
        {ManuP, "Manufacturer specific device (passive)", "#define EB_MANU_P_CNT\t", "int_offset_manup", "#define EB_LOCAL_MANU_P_SUBIDX_OFFS\t"},
        {ManuA, "Manufacturer specific device (active)", "#define EB_MANU_A_CNT\t", "int_offset_manua", "#define EB_LOCAL_MANU_A_SUBIDX_OFFS\t"},
        {Mcu, "Motor Controller Unit", "#define EB_MCU_CNT\t", "int_offset_mcu", "#define EB_LOCAL_MCU_SUBIDX_OFFS\t"},
        {VoltConv, "Voltage Converter", "#define EB_VOLT_CONV_CNT\t", "int_offset_vc", "#define EB_LOCAL_VOLT_CONV_SUBIDX_OFFS\t"},
    };

    const QStringList keys = database->getEnergyBusKeys();
    bool integratedSecurity = false;
    // Has to finish before devices are counted, because one matching key anywhere in the list
    // changes how every security device is treated. A kind that is empty or not a decimal number
    // also reads as 0 and therefore matches.
    for (const QString &key : keys) {
        if (key.startsWith(QLatin1String("sec_")) && key.endsWith(QLatin1String("_kind")) && toDecimal(eb(key)) == 0)
            integratedSecurity = true;
    }
    quint8 counters[KindCount] = {};
    for (const QString &key : keys) {
        if (!key.startsWith(QLatin1String("device_")))
            continue;
        // A device entry reads "<number> <kind>"; the kind is everything after
        // the first blank, so two-digit numbers leave no blank in front of it.
        const QString entry = eb(key);
        // For "12 Battery" the blank is at index 2 and the kind becomes "Battery". An entry
        // without a blank yields an empty kind, which matches no row and is not counted.
        const int blank = entry.indexOf(QLatin1Char(' '));
        const QString kind = blank < 0 ? QString() : entry.mid(blank + 1);
        for (const LocalRow &row : localRows) {
            if (kind != QLatin1String(row.name))
                continue;
            // With integrated security, security devices are left out of the local count, so
            // neither EB_SECURITY_CNT nor its offset is written further down.
            if (row.kind != Security || !integratedSecurity)
                ++counters[row.kind];
        }
    }

    QString text = QStringLiteral("/* EnergyBus Defines */\n");
    // The integrated security function is not counted as a virtual device of its own: a device_cnt
    // of 3 gives 2 with it and 3 without it.
    const int devices = toDecimal(eb(QStringLiteral("device_cnt"))) - (integratedSecurity ? 1 : 0);
    text += QStringLiteral("#define EB_VIRTUAL_DEV_CNT\t%1u\n").arg(quint8(devices));
    for (const LocalRow &row : localRows) {
        // A kind that no device uses gets no line at all, not a zero, so generated code can test
        // for the macro's existence. Its offset is dropped along with it.
        if (!counters[row.kind])
            continue;
        text += QLatin1String(row.countLine) + QStringLiteral("%1u\n").arg(counters[row.kind]);
        // The offset is copied as text, so an explicit "0" is still written as "0u"; only an empty
        // setting suppresses the line.
        if (row.offsetKey && !eb(QLatin1String(row.offsetKey)).isEmpty())
            text += QLatin1String(row.offsetLine) + eb(QLatin1String(row.offsetKey)) + QLatin1String("u\n");
    }

    static const char *const networkRows[][2] = {
        {"ebc_max_bat_number", "#define EB_NETWORK_BATTERY_CNT\t"},
        {"ebc_max_mcu_number", "#define EB_NETWORK_MCU_CNT\t"},
        {"ebc_max_hmi_number", "#define EB_NETWORK_HMI_CNT\t"},
        {"ebc_max_manup_number", "#define EB_NETWORK_MANU_P_CNT\t"},
        {"ebc_max_manua_number", "#define EB_NETWORK_MANU_A_CNT\t"},
        {"ebc_max_sec_number", "#define EB_NETWORK_SECURITY_CNT\t"},
        {"ebc_max_vc_number", "#define EB_NETWORK_VOLT_CONV_CNT\t"},
        {"ebc_max_lmd_number", "#define EB_NETWORK_LOAD_MONITORING_CNT\t"},
    };
    const quint8 networkDevices = quint8(toC(eb(QStringLiteral("ebc_max_dev_number"))));
    bool networkSecurity = false;
    // A maximum of zero devices suppresses all network counts in this block, whatever the single
    // entries say. The security fallback and the offsets below are decided separately.
    if (networkDevices) {
        text += QStringLiteral("#define EB_NETWORK_VIRTUAL_DEV_CNT\t%1u\n").arg(networkDevices);
        for (const auto &row : networkRows) {
            const QString value = eb(QLatin1String(row[0]));
            if (toDecimal(value) > 0) {
                text += QLatin1String(row[1]) + value + QLatin1String("u\n");
                // Records that EB_NETWORK_SECURITY_CNT is already written, so the fallback after
                // this block does not define it again. qstrcmp compares the characters; comparing
                // the two pointers would depend on how the compiler merges literals.
                networkSecurity = networkSecurity || qstrcmp(row[0], "ebc_max_sec_number") == 0;
            }
        }
        if (toDecimal(eb(QStringLiteral("ebc_tool_supported"))) > 0)
            text += QLatin1String("#define EB_NETWORK_PC_TOOL_CNT\t1u\n");
    }
    // Ensures a network count of at least 1 when security exists locally but no configured maximum
    // was written. With integrated security and ebc_max_dev_number 0, for example, the header has
    // no EB_SECURITY_CNT but does have EB_NETWORK_SECURITY_CNT 1u.
    if (!networkSecurity && (integratedSecurity || counters[Security]))
        text += QLatin1String("#define EB_NETWORK_SECURITY_CNT\t1u\n");

    // Network offsets are written only if a local device is an EnergyBus Controller.
    if (counters[Ebc]) {
        static const char *const offsetRows[][3] = {
            {"ebc_max_bat_number", "ext_start_pos_bat", "#define EB_NETWORK_BATTERY_SUBIDX_OFFS\t"},
            {"ebc_max_sec_number", "ext_start_pos_sec", "#define EB_NETWORK_SECURITY_SUBIDX_OFFS\t"},
            {"ebc_max_vc_number", "ext_start_pos_vc", "#define EB_NETWORK_VOLT_CONV_SUBIDX_OFFS\t"},
            {"ebc_max_hmi_number", "ext_start_pos_hmi", "#define EB_NETWORK_HMI_SUBIDX_OFFS\t"},
            {"ebc_max_manup_number", "ext_start_pos_manup", "#define EB_NETWORK_MANU_P_SUBIDX_OFFS\t"},
            {"ebc_max_manua_number", "ext_start_pos_manua", "#define EB_NETWORK_MANU_A_SUBIDX_OFFS\t"},
            {"ebc_max_lmd_number", "ext_start_pos_lmd", "#define EB_NETWORK_LMD_SUBIDX_OFFS\t"},
            {"ebc_max_mcu_number", "ext_start_pos_mcu", "#define EB_NETWORK_MCU_SUBIDX_OFFS\t"},
        };
        for (const auto &row : offsetRows) {
            // The first key decides whether the kind is present, the second supplies the start
            // position. A missing position is written as 0u, whereas the local offsets above leave
            // the line out.
            if (toDecimal(eb(QLatin1String(row[0]))) > 0)
                text += QLatin1String(row[2]) + QStringLiteral("%1u\n").arg(toDecimal(eb(QLatin1String(row[1]))));
        }
    }
    text += QLatin1Char('\n');
    write(text);
    return true;
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

bool DefineSectionWriter::generateEventDefines()
{
    struct StaticRow
    {
        // Rows with fewer than three keys leave the remaining pointers null through aggregate
        // initialisation, which is why the loop checks each key before reading its setting.
        const char *keys[3];
        const char *name;
    };
    static const StaticRow staticRows[] = {
        {{"fct_sdo_server_read"}, "CO_EVENT_STATIC_SDO_SERVER_READ"},
        {{"fct_sdo_server_write"}, "CO_EVENT_STATIC_SDO_SERVER_WRITE"},
        {{"fct_sdo_server_check_write"}, "CO_EVENT_STATIC_SDO_SERVER_CHECK_WRITE"},
        {{"fct_pdo", "fct_pdo_receive", "fct_pdo_sync"}, "CO_EVENT_STATIC_PDO"},
        {{"fct_nmt"}, "CO_EVENT_STATIC_NMT"},
        {{"fct_errctrl"}, "CO_EVENT_STATIC_ERRCTRL"},
        {{"fct_sync"}, "CO_EVENT_STATIC_SYNC"},
        {{"fct_finished"}, "CO_EVENT_STATIC_FINISHED"},
        {{"fct_led_green", "fct_led_red"}, "CO_EVENT_STATIC_LED"},
        {{"fct_can"}, "CO_EVENT_STATIC_CAN"},
        {{"fct_cfgman"}, "CO_EVENT_STATIC_CFG_MAN"},
        {{"fct_sdo_client_read"}, "CO_EVENT_STATIC_SDO_CLIENT_READ"},
        {{"fct_sdo_client_write"}, "CO_EVENT_STATIC_SDO_CLIENT_WRITE"},
        {{"fct_emcy"}, "CO_EVENT_STATIC_EMCY"},
        {{"fct_emcy_consumer"}, "CO_EVENT_STATIC_EMCY_CONSUMER"},
        {{"fct_time"}, "CO_EVENT_STATIC_TIME"},
        {{"fct_store"}, "CO_EVENT_STATIC_STORE"},
        {{"fct_srd"}, "CO_EVENT_STATIC_SRD"},
        {{"fct_sync_finished"}, "CO_EVENT_STATIC_SYNC_FINISHED"},
        {{"fct_lss", "fct_lss_master"}, "CO_EVENT_STATIC_LSS"},
        {{"fct_flyma"}, "CO_EVENT_STATIC_FLYMA"},
        {{"fct_manager"}, "CO_EVENT_STATIC_MANAGER"},
        {{"fct_mpdo"}, "CO_EVENT_STATIC_MPDO"},
    };
    // Read only when canFdSupported is set; these rows come before the dynamicRows in the output.
    static const char *const usdoRows[][2] = {
        {"usdo_server_ind_read_cnt", "CO_EVENT_DYNAMIC_USDO_SERVER_READ"},
        {"usdo_server_ind_read_finished_cnt", "CO_EVENT_DYNAMIC_SUSDO_READ_FINISHED"},
        {"usdo_server_ind_write_cnt", "CO_EVENT_DYNAMIC_USDO_SERVER_WRITE"},
        {"usdo_server_ind_check_write_cnt", "CO_EVENT_DYNAMIC_USDO_SERVER_CHECK_WRITE"},
        {"usdo_server_ind_domain_write_cnt", "CO_EVENT_DYNAMIC_SUSDO_DOMAIN_WRITE"},
        {"usdo_server_ind_domain_read_cnt", "CO_EVENT_DYNAMIC_SUSDO_DOMAIN_READ"},
        {"usdo_client_ind_read_cnt", "CO_EVENT_DYNAMIC_USDO_CLIENT_READ"},
        {"usdo_client_ind_write_cnt", "CO_EVENT_DYNAMIC_USDO_CLIENT_WRITE"},
        {"usdo_client_ind_domain_read_cnt", "CO_EVENT_DYNAMIC_CUSDO_DOMAIN_READ"},
        {"usdo_client_ind_domain_write_cnt", "CO_EVENT_DYNAMIC_CUSDO_DOMAIN_WRITE"},
    };
    // A null name is the dynamic CAN event, whose name depends on the stack.
    static const char *const dynamicRows[][2] = {
        {"event_sdo_server_read", "CO_EVENT_DYNAMIC_SDO_SERVER_READ"},
        {"event_sdo_server_write", "CO_EVENT_DYNAMIC_SDO_SERVER_WRITE"},
        {"event_sdo_server_check_write", "CO_EVENT_DYNAMIC_SDO_SERVER_CHECK_WRITE"},
        {"event_pdo", "CO_EVENT_DYNAMIC_PDO"},
        {"event_pdo_update", "CO_EVENT_DYNAMIC_PDO_UPDATE"},
        {"event_nmt", "CO_EVENT_DYNAMIC_NMT"},
        {"event_errctrl", "CO_EVENT_DYNAMIC_ERRCTRL"},
        {"event_sync", "CO_EVENT_DYNAMIC_SYNC"},
        {"event_sync_finished", "CO_EVENT_DYNAMIC_SYNC_FINISHED"},
        {"event_finished", "CO_EVENT_DYNAMIC_FINISHED"},
        {"event_led", "CO_EVENT_DYNAMIC_LED"},
        {"event_cfg", "CO_EVENT_DYNAMIC_CFG_MAN"},
        {"event_flyma", "CO_EVENT_DYNAMIC_FLYMA"},
        {"event_sdorouter", "CO_EVENT_DYNAMIC_NETWORK_SDOCLIENT_USER"},
        {"event_can", nullptr},
        {"event_sdo_client_read", "CO_EVENT_DYNAMIC_SDO_CLIENT_READ"},
        {"event_sdo_client_write", "CO_EVENT_DYNAMIC_SDO_CLIENT_WRITE"},
        {"event_emcy", "CO_EVENT_DYNAMIC_EMCY"},
        {"event_emcy_consumer", "CO_EVENT_DYNAMIC_EMCY_CONSUMER"},
        {"event_time", "CO_EVENT_DYNAMIC_TIME"},
        {"event_store", "CO_EVENT_DYNAMIC_STORE"},
        {"event_srd", "CO_EVENT_DYNAMIC_SRD"},
        {"event_lss", "CO_EVENT_DYNAMIC_LSS"},
        {"event_idnego", "CO_EVENT_DYNAMIC_IDNEGO"},
        {"event_manager", "CO_EVENT_DYNAMIC_MANAGER"},
        {"event_mpdo", "CO_EVENT_DYNAMIC_MPDO"},
        {"event_gfc", "CO_EVENT_DYNAMIC_GFC"},
        {"object_changed_event", "CO_EVENT_DYNAMIC_OBJECT_CHANGED"},
    };

    QString text;
    // One non-blank function name among a row's keys is enough. If only fct_pdo_sync is filled in,
    // CO_EVENT_STATIC_PDO is still written, and once only however many of the three are set.
    for (const StaticRow &row : staticRows) {
        bool set = false;
        for (const char *key : row.keys)
            set = set || (key && !setting(QLatin1String(key)).trimmed().isEmpty());
        if (set)
            text += switchLine(QLatin1String(row.name));
    }

    // Modes 1 and 2 each add their own switch. Any other positive mode gets just the sleep event
    // and the wait time, and zero or less writes nothing.
    const int sleepMode = settingDecimal(QStringLiteral("sleep_mode_selection"));
    if (sleepMode > 0) {
        text += switchLine(QStringLiteral("CO_EVENT_DYNAMIC_SLEEP"));
        if (sleepMode == 1)
            text += switchLine(QStringLiteral("CO_SLEEP_447"));
        else if (sleepMode == 2)
            text += switchLine(QStringLiteral("CO_SLEEP_454"));
        text += define(QStringLiteral("CO_SLEEP_WAITTIME"), Tab,
                       QStringLiteral("%1u").arg(settingDecimal(QStringLiteral("sleep_wait_time"))));
    }

    bool ok = false;
    const int enableDynamic = setting(QStringLiteral("enable_dynamic")).toInt(&ok, 10);
    // Only a setting that parses as 0 turns the dynamic events off. An empty or unreadable value
    // leaves ok false and generation continues. The static and sleep lines collected so far must
    // be written before returning, and false tells the caller that the dynamic part was left out.
    if (ok && enableDynamic == 0) {
        write(text);
        return false;
    }

    text += QLatin1String("/* Definition of number of call-back functions for each service*/\n");
    if (canFdSupported) {
        for (const auto &row : usdoRows) {
            const int count = settingDecimal(QLatin1String(row[0]));
            if (count > 0)
                text += countLine(QLatin1String(row[1]), quint64(count));
        }
    }
    for (const auto &row : dynamicRows) {
        const int count = settingDecimal(QLatin1String(row[0]));
        if (count <= 0)
            continue;
        // The flag is a member and outlives this call, so the stack-dependent CAN event name is
        // written only while it is still clear. It is set only after the count proved positive; a
        // zero count leaves the name free.
        if (!row[1]) {
            if (dynamicCanEventDefined)
                continue;
            dynamicCanEventDefined = true;
        }
        text += countLine(QLatin1String(row[1] ? row[1] : mNames.eventDynamicCan), quint64(count));
    }
    static const char *const domainRows[][2] = {
        {"event_ssdo_domain_write", "CO_EVENT_DYNAMIC_SSDO_DOMAIN_WRITE"},
        {"event_ssdo_domain_read", "CO_EVENT_DYNAMIC_SSDO_DOMAIN_READ"},
    };
    for (const auto &row : domainRows) {
        // The sign is checked on the decimal reading first, then the count is written from the
        // unsigned reading limited to 16 bits.
        if (settingDecimal(QLatin1String(row[0])) > 0)
            text += countLine(QLatin1String(row[1]), quint16(settingUnsigned(QLatin1String(row[0]))));
    }
    static const char *const isotpRows[][2] = {
        {"isotp_server_event", "ISOTP_EVENT_DYNAMIC_SERVER"},
        {"isotp_client_event", "ISOTP_EVENT_DYNAMIC_CLIENT"},
    };
    // With ISO-TP or UDS on, the ISO-TP section writes these counts itself,
    // including the events the UDS services need.
    for (const auto &row : isotpRows) {
        if (isotpSectionWritten())
            break;
        // A count of zero writes no line, as with the other event tables.
        if (const quint8 count = quint8(settingUnsigned(QLatin1String(row[0]))))
            text += countLine(QLatin1String(row[1]), count);
    }
    text += QLatin1Char('\n');
    write(text);
    return true;
}

// ---------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------

bool DefineSectionWriter::generateBufferDefines()
{
    QString text;
    // User-defined COBs: with 4 to transmit and 0 to receive, the output is USER_TRANSMIT_MSG_CNT
    // 4u plus the extension switch, and no receive line. One positive direction is enough for the
    // switch.
    const int tx = settingDecimal(QStringLiteral("user_tx_cob"));
    const int rx = settingDecimal(QStringLiteral("user_rx_cob"));
    if (tx > 0)
        text += countLine(QStringLiteral("USER_TRANSMIT_MSG_CNT"), quint64(tx));
    if (rx > 0)
        text += countLine(QStringLiteral("USER_RECEIVE_MSG_CNT"), quint64(rx));
    if (tx > 0 || rx > 0)
        text += switchLine(QStringLiteral("CO_USER_EXTENSION_SUPPORTED"));
    if (settingDecimal(QStringLiteral("sorted_coblist")) > 0)
        text += QLatin1String("/* Use of sorted COB list*/\n#define CO_COB_SORTED_LIST\t1u\n\n");
    if (settingDecimal(QStringLiteral("only_one_hb_buffer")) > 0)
        text += switchLine(QStringLiteral("CO_ONE_HB_CONSUMER_COB"));

    // The queue sizes add up the whole per-line setting.
    QString receive = bufferSetting(QStringLiteral("receivebuffersize"), QStringLiteral("10"));
    QString transmit = bufferSetting(QStringLiteral("transmitbuffersize"), QStringLiteral("5"));
    text += QLatin1String("/* Definition of CAN queue sizes */\n");
    // combineCobBufferCounts returns text, so the suffix is added here instead of by countLine.
    // The macro names come from mNames, not from literals, as do the timer and driver names in the
    // hardware section.
    text += define(QLatin1String(mNames.configRecBufferCnt), Tab, combineCobBufferCounts(receive) + QLatin1Char('u'));
    text += define(QLatin1String(mNames.configTransBufferCnt), Tab, combineCobBufferCounts(transmit) + QLatin1Char('u'));
    if (canFdSupported)
        text += switchLine(QStringLiteral("CO_CANFD_SUPPORTED"));
    text += QLatin1Char('\n');
    write(text);
    return true;
}

// ---------------------------------------------------------------------------
// Hardware targets
// ---------------------------------------------------------------------------

bool DefineSectionWriter::generateHardwareDefines()
{
    QString text = QStringLiteral("/* Hardware settings */\n");
    // Includes the base target, which is number 0. Further targets therefore run from 1 to count -
    // 1.
    const quint8 count = quint8(settingUnsigned(QStringLiteral("targetsettings_cnt")));
    qint64 active = settingC(QStringLiteral("targetsettings_active"));
    const bool allTargets = settingC(QStringLiteral("all_targets")) != 0;

    // Free texts taken from the settings, with optional "u" for a number.
    auto timerLine = [](const QString &name, const QString &value) {
        // The suffix is added only to text that reads as a non-zero C integer: "1000" becomes
        // "1000u" and "0x10" becomes "0x10u", while a macro name or expression stays untouched,
        // since a "u" glued to it would change its meaning. A plain "0" also stays without suffix.
        return define(name, Tab, value + (toC(value) != 0 ? QStringLiteral("u") : QString()));
    };
    // Takes the id by reference because an empty one is replaced by a generated name, which the
    // caller then uses in the heading comment and in closeGuard. Number 2 without an id becomes
    // TARGET_2. Outside all-targets mode the id is left as configured.
    auto openGuard = [&](QString &id, int number) {
        if (!allTargets)
            return;
        if (id.trimmed().isEmpty())
            id = QStringLiteral("TARGET_%1").arg(number);
        // The define has to precede the #ifdef, so that the active target's own block is compiled.
        // The other targets get only the #ifdef.
        if (active == number)
            text += QLatin1String("#define ") + id + QLatin1String(" 1u\n");
        text += QLatin1String("#ifdef ") + id + QLatin1Char('\n');
    };
    // Counterpart of openGuard and bound to the same allTargets condition; calling one without the
    // other would leave the #ifdef and #endif unbalanced.
    auto closeGuard = [&](const QString &id) {
        if (allTargets)
            text += QLatin1String("#endif /* ") + commentSafe(id) + QLatin1String("*/ \n\n");
    };
    // Shared by both target kinds, which read their flags from different keys. The free define
    // text is copied verbatim, so it must already be valid preprocessor text with its own line
    // breaks.
    auto switches = [&](bool bigEndian, bool filter, bool groupFilter, const QString &defines) {
        if (bigEndian)
            text += switchLine(QLatin1String(mNames.bigEndian));
        if (filter)
            text += switchLine(QLatin1String(mNames.drvFilter));
        if (groupFilter)
            text += switchLine(QLatin1String(mNames.drvGroupFilter));
        if (!defines.isEmpty())
            text += QLatin1String("\n/* target-specific defines */\n") + defines + QLatin1Char('\n');
    };
    // Target 0 keeps most of its values under keys without a number. Its timer interval is free
    // text and is left out when empty.
    auto baseTarget = [&]() {
        QString id = setting(QStringLiteral("target_id"));
        openGuard(id, 0);
        text += QLatin1String("/* ") + commentSafe(setting(QStringLiteral("targetsettings_0_name")) + id)
                + QLatin1String(" */\n");
        const QString timer = setting(QStringLiteral("co_timer_interval"));
        if (!timer.isEmpty())
            text += timerLine(QLatin1String(mNames.timerInterval), timer);
        switches(settingC(QStringLiteral("endian")) == 1, settingC(QStringLiteral("drv_filter")) == 1,
                 settingC(QStringLiteral("drv_group_filter")) == 1, setting(QStringLiteral("hw_defines")));
        closeGuard(id);
    };
    // Targets from 1 upwards use keys with their number inserted, so target 2 reads
    // targetsettings_2_timer. The interval is handled as a number here and its line is written in
    // every case, unlike that of the base target.
    auto furtherTarget = [&](int number) {
        auto key = [number](const char *pattern) { return QString::fromLatin1(pattern).arg(number); };
        QString id = setting(key("targetsettings_%1_targetid"));
        openGuard(id, number);
        text += QLatin1String("/* ") + commentSafe(setting(key("targetsettings_%1_name")) + QLatin1Char(' ') + id)
                + QLatin1String(" */\n");
        text += countLine(QLatin1String(mNames.timerInterval), quint32(settingUnsigned(key("targetsettings_%1_timer"))));
        switches(quint8(settingUnsigned(key("targetsettings_%1_endianess"))) == 1,
                 quint8(settingUnsigned(key("targetsettings_%1_fullcan"))) == 1,
                 quint8(settingUnsigned(key("targetsettings_%1_groupfilter"))) == 1,
                 setting(key("targetsettings_%1_defines")));
        closeGuard(id);
    };

    // In single-target mode just one block is written and both guard helpers do nothing, so its
    // defines apply unconditionally.
    if (!allTargets) {
        // No selection (-1) selects the base target.
        if (active < 0)
            active = 0;
        // A non-zero selection counts only if further targets exist. With active 2 and count 1 the
        // base target is written; with count 3 it is target 2.
        if (active != 0 && count > 1)
            furtherTarget(int(active));
        else
            baseTarget();
    } else {
        // Here active keeps its configured value: with -1 it equals no target number, so each
        // block gets its #ifdef but none of the ids is defined in this section.
        baseTarget();
        for (int number = 1; number < count; ++number)
            furtherTarget(number);
    }

    // Written after the last guard is closed, so this interval applies to all targets alike.
    const QString srdoTimer = setting(QStringLiteral("co_srdo_interval"));
    if (!srdoTimer.isEmpty())
        text += timerLine(QStringLiteral("CO_SRDO_TIMER_INTERVAL"), srdoTimer);
    text += QLatin1Char('\n');
    write(text);
    return true;
}
