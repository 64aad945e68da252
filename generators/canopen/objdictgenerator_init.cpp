// Start-up code of gen_objdict.c: PDO initialisation, the single-line stack
// initialisation and the CAM mode initialisation.

#include "objdictgenerator.h"
#include "objdictgenerator_p.h"

#include "cohelper.h"

#include <QRegularExpression>

using namespace ObjDictText;

// Appends the check that follows a generated call assigning retVal: return on an error, then the
// watchdog statement. The indent is added to the usual four blanks, so calls inside a generated if
// block pass 4.
void ObjDictGenerator::addRetValHandling(QString &out, quint8 indent) const
{
    const QString prefix(indent, QLatin1Char(' '));
    out += prefix + QLatin1String("    if (retVal != RET_OK) {\n");
    out += prefix + QLatin1String("        return(retVal);\n");
    out += prefix + QLatin1String("    }\n");
    // Stands after the error check, so the generated code reaches it only when the call succeeded.
    out += prefix + QLatin1String("    ") + stackName(StackName::HandleWatchdog) + QLatin1Char('\n');
}

namespace ObjDictText {

// Rows of the serviceInitVars initialiser. C assigns them by position, so their order has to match
// the members of CO_SERVICE_INIT_VAL_T. The #ifdef parts are decided when the generated code is
// compiled. The last row ends in a comma, so the user of this text must add at least one more row.
const char *const serviceCounts =
    "       { CO_OBJECT_COUNTS },\n"
    "       { CO_TXPDO_COUNTS },\n"
    "       { CO_RXPDO_COUNTS },\n"
    "#ifdef CO_SRDO_SUPPORTED\n"
    "       { CO_SRDO_COUNTS },\n"
    "#endif /* CO_SRDO_SUPPORTED */\n"
    "       { CO_SSDO_COUNTS },\n"
    "       { CO_CSDO_COUNTS },\n"
    "       { CO_ERR_CTRL_COUNTS },\n"
    "       { CO_ERR_HIST_COUNTS },\n"
    "       { CO_ACT_ERR_HIST_COUNTS },\n"
    "       { CO_EMCY_CONS_COUNTS },\n"
    "#ifdef CO_NETWORK_ROUTING_CNT\n"
    "       { CO_NETWORK_ROUTING_COUNTS }, \n"
    "#endif /* CO_NETWORK_ROUTING_CNT */\n"
    "       { CO_ASSIGN_COUNTS },\n"
    "       { CO_GUARDING_COUNTS },\n"
    "       { CO_NODE_IDS }, \n";

QString boolText(bool value)
{
    return value ? QStringLiteral("CO_TRUE") : QStringLiteral("CO_FALSE");
}

// The node-id offset of a COB-ID formula: the marker plus a C integer
// literal, in either order. Empty when the text is no such formula.
QString nodeIdOffset(const QString &text)
{
    // Accepts hex, decimal and octal literals with the usual u and l suffixes in either order:
    // "0x180UL", "384" and "0600" pass, "08" and "0x" do not.
    static const QRegularExpression literal(
        QStringLiteral("^(0[xX][0-9A-Fa-f]+|[1-9][0-9]*|0[0-7]*)([uU]?[lL]{0,2}|[lL]{1,2}[uU]?)$"));
    QString offset;
    if (!COHelper::splitNodeIdFormula(text, &offset))
        return QString();
    // The offset is handed back as written, suffix included, and not as a number. An offset that
    // is no plain C literal, such as a name, gives an empty string.
    return literal.match(offset).hasMatch() ? offset : QString();
}

} // namespace ObjDictText

// ---------------------------------------------------------------------------
// PDO initialisation
// ---------------------------------------------------------------------------

void ObjDictGenerator::initTpdo(QString &out, quint8 line, quint16 index)
{
    // PDO numbers start at 1: 0x1800 is TPDO 1 and 0x19FF is TPDO 512.
    const int n = index - 0x17FF;
    out += QStringLiteral("    /* initialize TPDO %1 */\n").arg(n);
    out += QLatin1String("    retVal = coPdoTransmitInit(");
    if (isMultiLine())
        out += QString::number(line) + QLatin1String(", ");
    // The arguments refer to elements of the constant arrays, so defineAllConsts must have
    // recorded the positions before. A key without a position falls back to element 0.
    out += QStringLiteral("%1u, od_const_u8[%2]").arg(n).arg(constPositions.value(key(line, index, 2), 0));
    // Argument order of coPdoTransmitInit: sub-indices 3 and 5 from the u16 constants, then 6 from
    // the u8 constants. A missing one is passed as 0u, so the number of arguments stays the same.
    for (quint8 sub : {quint8(3), quint8(5), quint8(6)}) {
        if (database->existSubIndex(line, index, sub))
            out += QStringLiteral(", od_const_%1[%2]")
                       .arg(QLatin1String(sub == 6 ? "u8" : "u16"))
                       .arg(constPositions.value(key(line, index, sub), 0));
        else
            out += QLatin1String(", 0u");
    }
    // Only a static mapping has a generated table to point to; otherwise the stack gets NULL. The
    // table name carries the line suffix and the PDO number.
    if (isStaticMapping(line, index))
        out += QStringLiteral(", &mapTableTPDO%1%2);\n").arg(lineSuffix(line)).arg(n);
    else
        out += QLatin1String(", NULL);\n");
}

void ObjDictGenerator::initRpdo(QString &out, quint8 line, quint16 index)
{
    // 0x1400 is RPDO 1 and 0x15FF is RPDO 512.
    const int n = index - 0x13FF;
    out += QStringLiteral("    /* initialize RPDO %1 */\n").arg(n);
    out += QLatin1String("    retVal = coPdoReceiveInit(");
    if (isMultiLine())
        out += QString::number(line) + QLatin1String(", ");
    out += QStringLiteral("%1u, od_const_u8[%2]").arg(n).arg(constPositions.value(key(line, index, 2), 0));
    // Like initTpdo, but the receive call takes only sub-indices 3 and 5, both from the u16
    // constants.
    for (quint8 sub : {quint8(3), quint8(5)}) {
        if (database->existSubIndex(line, index, sub))
            out += QStringLiteral(", od_const_u16[%1]").arg(constPositions.value(key(line, index, sub), 0));
        else
            out += QLatin1String(", 0u");
    }
    QString name = QStringLiteral("&mapTableRPDO") + lineSuffix(line) + QString::number(n);
    // Has to come before the name is written below. It is called for a PDO without static mapping
    // too, although NULL is passed then.
    updatePdoVarName(line, index, name);
    if (isStaticMapping(line, index))
        out += QLatin1String(", ") + name + QLatin1String(");\n");
    else
        out += QLatin1String(", NULL);\n");
}

// The written code decides at compile time: with a dynamic or profile store event the function
// pointer is registered, otherwise the parameter is either refused or ignored, depending on the
// fct_store setting.
void ObjDictGenerator::writeLoadParameterHook(QString &out)
{
    out += QLatin1String("\n    /* initialize load parameter function */\n"
                         "#if defined(CO_EVENT_DYNAMIC_STORE) || defined(CO_EVENT_PROFILE_STORE)\n"
                         "    retVal = coEventRegister_LOAD_PARA(pLoadFunction);\n"
                         "    if (retVal != RET_OK) {\n"
                         "        return(retVal);\n"
                         "    }\n"
                         "#else\n");
    // With a static store indication the parameter has no use here.
    if (settingText("fct_store").trimmed().isEmpty())
        out += QLatin1String("    if (pLoadFunction != NULL) {\n"
                             "        return(RET_INVALID_PARAMETER);\n"
                             "    }\n");
    else
        out += QLatin1String("    (void) pLoadFunction;\n");
    out += QLatin1String("#endif /* CO_EVENT_DYNAMIC_STORE || CO_EVENT_PROFILE_STORE */\n");
}

// ---------------------------------------------------------------------------
// Single-line stack initialisation
// ---------------------------------------------------------------------------

// The start-up calls from error control to the SDO requesting device. A
// per-line function passes its CAN line first to every service.
void ObjDictGenerator::writeServiceStarts(QString &t, quint8 line, bool perLine)
{
    auto exists = [this, line](quint16 index) { return database->existIndex(line, index); };
    // Position of a sub-object in the constant array of its type, 0 when none was recorded. The
    // caller must name the array that fits the data type.
    auto P = [this, line](quint16 index, quint8 sub) { return constPositions.value(key(line, index, sub), 0); };
    auto check = [this, &t]() { addRetValHandling(t, 0); };
    // The argument list of a service call.
    auto args = [perLine](const QString &rest) {
        // Puts the line in front only for a per-line function: "0, 2u" becomes "canLine, 0, 2u",
        // and an empty list becomes just "canLine" without a stray comma.
        if (!perLine)
            return rest;
        return rest.isEmpty() ? QStringLiteral("canLine") : QStringLiteral("canLine, ") + rest;
    };

    // Sub-index 0 holds the entry count and is no consumer: the sub-indices 0, 1 and 2 give 2
    // consumers. A missing object gives 0 instead of -1.
    const int consumers = qMax(0, int(database->getSubIndices(line, 0x1016, 0).size()) - 1) & 0xFF;
    // The heartbeat producer time wins: when 0x1017 exists, 0x100C is not looked at, so error
    // control is started once at most.
    if (exists(0x1017)) {
        t += QStringLiteral("    /* initialize error control */\n    retVal = coErrorCtrlInit(%1);\n")
                 .arg(args(QStringLiteral("od_const_u16[%1], %2u").arg(P(0x1017, 0)).arg(consumers)));
        check();
    } else if (exists(0x100C)) {
        // Node guarding has no heartbeat producer time, so a literal 0 takes the place of the
        // constant. The consumer count is passed all the same.
        t += QStringLiteral("    /* initialize error control (Node Guarding) */\n    retVal = coErrorCtrlInit(%1);\n")
                 .arg(args(QStringLiteral("0, %1u").arg(consumers)));
        check();
    }
    if (exists(0x1014)) {
        t += QStringLiteral("    /* initialize emergency */\n    retVal = coEmcyProducerInit(%1);\n").arg(args(QString()));
        check();
    }
    if (exists(0x1005)) {
        t += QStringLiteral("    /* initialize sync */\n    retVal = coSyncInit(%1);\n")
                 .arg(args(QStringLiteral("od_const_u32[%1]").arg(P(0x1005, 0))));
        check();
    }
    if (exists(0x1028)) {
        // As above, sub-index 0 is not counted: three sub-indices give 1u less, that is 2u. Adding
        // 256 keeps the left side of the modulo from being negative.
        t += QStringLiteral("\n    /* initialize EMCY consumer */\n    retVal = coEmcyConsumerInit(%1);\n")
                 .arg(args(QStringLiteral("%1u").arg((database->getSubIndices(line, 0x1028, 0).size() - 1 + 256) % 256)));
        check();
    }
    if (exists(0x1012)) {
        // Bits 30 and 31 of the COB-ID are passed on as two flags, in this order. 0x40000100 gives
        // CO_TRUE, CO_FALSE, and 0x80000100 the reverse.
        const quint64 cob = valueOf(CAN::UNSIGNED32, database->getSubIndexValue(line, 0x1012, 0));
        t += QStringLiteral("\n    /* initialize Time service */\n    retVal = coTimeInit(%1);\n")
                 .arg(args(boolText(cob & (1u << 30)) + QStringLiteral(", ") + boolText(cob & (1u << 31))));
        check();
    }
    // initTpdo and initRpdo only write the call that sets retVal; the check belongs to the caller
    // and must follow each one.
    for (quint16 index : database->getIndices(line, 0x1800, 0x19FF)) {
        initTpdo(t, line, index);
        check();
    }
    for (quint16 index : database->getIndices(line, 0x1400, 0x15FF)) {
        initRpdo(t, line, index);
        check();
    }
    if (exists(0x1F10)) {
        t += QStringLiteral("\n    /* initialize SDO Requesting Device (SRD) */\n    retVal = coSrdInit(%1);\n")
                 .arg(args(QString()));
        check();
    }
}

// Writes the start-up function of a single-line device as text, from top to bottom. Since the
// order of the appended pieces is the order of execution on the device, moving a block here
// changes the start-up sequence.
void ObjDictGenerator::initObjectDictionary()
{
    const quint8 line = activeLine;
    // 0 makes the device a slave and 1 a master. With 2 the role is chosen at run time, which
    // changes the signature here and the end of the function in writeNmtStart.
    const int nmtMaster = settingDecimal("nmtmaster");
    const bool newInit = settingDecimal("new_init_structure") == 1;
    const bool uds = settingDecimal("udsserver_supported") == 1 || settingDecimal("udsclient_supported") == 1;
    const bool lss = settingDecimal("lss_supported") > 0;
    auto exists = [this, line](quint16 index) { return database->existIndex(line, index); };
    auto indices = [this, line](quint16 first, quint16 last) { return database->getIndices(line, first, last); };
    using Helper = const CommonGeneratorHelperBase &;
    // Lets the callers name just the helper method they want text from; database and dialect are
    // supplied here.
    auto helperText = [this](auto text) { return commonText(database.data(), dialect(), text); };

    QString t = QStringLiteral("\n");
    auto check = [this, &t](quint8 indent) { addRetValHandling(t, indent); };
    if (nmtMaster == 2) {
        t += QLatin1String("RET_T coCanOpenStackInitPara(\n         CO_EVENT_STORE_T pLoadFunction,\n"
                           "         CO_INIT_OPTION_T *pCoOptions\n");
        // The parameter before it was written without a comma, so this one brings its own in
        // front.
        if (canFd)
            t += QLatin1String("         , BOOL_T *pModes\n");
    } else {
        t += QLatin1String("RET_T coCanOpenStackInit(\n");
        t += canFd ? QLatin1String("         CO_EVENT_STORE_T pLoadFunction,\n         BOOL_T *pModes\n")
                   : QLatin1String("         CO_EVENT_STORE_T pLoadFunction\n");
    }
    t += QLatin1String("    )\n{\n    RET_T retVal;\n");
    // Declarations only. They have to precede the first statement of the generated function, as
    // does serviceInitVars below.
    if (newInit)
        t += helperText([](Helper h) { return h.getCommonInitVars(); });
    t += QLatin1String("\n    CO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n");
    // With the new structure the version number is the first member and so the first row.
    if (newInit)
        t += QStringLiteral("       %1u,\n").arg(helperText([](Helper h) {
                 return QString::number(h.getInitStructVersion(CommonGeneratorHelperBase::InitStructCANopen));
             }));
    t += QLatin1String(serviceCounts);
    // FD without the common structure needs one row more for the fdMode member, preset to CO_TRUE.
    // That preset stays in force when the application passes NULL for pModes.
    if (canFd && !newInit)
        t += QLatin1String("       { CO_NODE_ID_FUNCTIONS }, \n       { CO_TRUE }\n");
    else
        t += QLatin1String("       { CO_NODE_ID_FUNCTIONS } \n");
    t += QLatin1String("    };\n");
    if (uds)
        t += helperText([](Helper h) { return h.getUDSInitStructures(); }) + QLatin1Char('\n');
    t += QLatin1Char('\n');
    // Without the common structure the FD modes live in serviceInitVars.
    const QString fdHolder = newInit ? QStringLiteral("commonInitVars") : QStringLiteral("serviceInitVars");
    // Must be written before the initialisation calls, because they receive the address of the
    // structure that holds the mode. With pModes NULL the preset is kept.
    if (canFd)
        t += QStringLiteral("    if (pModes != NULL) {\n        %1.fdMode[0] = pModes[0];\n    }\n").arg(fdHolder);
    // The common part runs ahead of coCanOpenStackVarInit, and a failure there leaves the function
    // before anything of CANopen is set up.
    if (newInit) {
        t += QLatin1String("    /* common initialization */\n    retVal = ") + stackName(StackName::CommonStackInit)
             + QLatin1String("(&commonInitVars);\n");
        check(0);
    }
    if (uds)
        t += helperText([](Helper h) { return h.getUDSInit_common(); }) + QLatin1Char('\n');
    t += QLatin1String("    /* variable initialization */\n    retVal = coCanOpenStackVarInit(&serviceInitVars);\n");
    check(0);
    // Hands the generated tables to the stack. The call has no result to check, and it is placed
    // ahead of the service starts.
    t += QLatin1String("\n    /* initialize object dictionary variables and pointers */\n"
                       "    coOdInitOdPtr(&od_assign[0], CO_OD_ASSIGN_CNT, &od_description[0], CO_OBJ_DESC_CNT, "
                       "NULL, &od_data_variables);\n\n");
    if (uds)
        t += helperText([line](Helper h) { return h.getUDSInit_lines(line, false); }) + QLatin1Char('\n');
    if (settingDecimal("event_led") > 0)
        t += QLatin1String("    /* initialization of LED module */\n    coLedInit();\n\n");
    // The first SDO server is started here without asking for object 0x1200; further servers
    // follow in the loop below.
    if (!canFd) {
        t += QLatin1String("    /* initialize sdo server(s) */\n    retVal = coSdoServerInit(1u);\n");
        check(0);
    } else {
        // With FD the mode of the line picks USDO or classic SDO at run time. The #ifdef encloses
        // the "} else {" as well, so the braces still match when CO_SDO_SERVER_CNT is not defined:
        // the last brace then closes the if itself.
        t += QStringLiteral("    /* initialize (u)sdo server(s) */\n"
                            "    if (%1.fdMode[0] == CO_TRUE) {\n"
                            "       retVal = coUsdoServerInit();\n"
                            "       if (retVal != RET_OK) {\n"
                            "           return(retVal);\n"
                            "       }\n"
                            "#ifdef CO_SDO_SERVER_CNT\n"
                            "    } else {\n"
                            "        retVal = coSdoServerInit(1);\n"
                            "       if (retVal != RET_OK) {\n"
                            "           return(retVal);\n"
                            "       }\n"
                            "#endif /* CO_SDO_SERVER_CNT */\n"
                            "    }\n")
                 .arg(fdHolder);
    }
    // 0x1201 is server 2 and 0x127F is server 128. The loop begins at 0x1201 since server 1 has
    // already been started.
    for (quint16 index : indices(0x1201, 0x127F)) {
        t += QStringLiteral("    retVal = coSdoServerInit(%1u);\n").arg(index - 0x11FF);
        check(0);
    }
    if (exists(0x1280))
        t += QLatin1String("    /* initialize sdo clients(s) */\n");
    if (canFd && (cUnsigned(settingText("usdo_client_cnt"), 32) & 0xFFFF) != 0) {
        t += QLatin1String("    /* initialize sdo clients(s) */\n    retVal = coUsdoClientInit();\n");
        check(0);
    }
    // 0x1280 is client 1 and 0x12FF is client 128.
    for (quint16 index : indices(0x1280, 0x12FF)) {
        t += QStringLiteral("    retVal = coSdoClientInit(%1u);\n").arg(index - 0x127F);
        check(0);
    }
    // False leaves out the canLine argument, which the single-line services do not take.
    writeServiceStarts(t, line, false);
    if (exists(0x1300)) {
        t += QLatin1String("\n    /* initialize  GFC Producer - Consumer */\n    retVal = coGfcInit(CO_TRUE, CO_TRUE);\n");
        check(0);
    }
    // 0x1301 is SRDO 1 and 0x1340 is SRDO 64.
    for (quint16 index : indices(0x1301, 0x1340)) {
        t += QStringLiteral("\n    /* initialize SRDO  */\n    retVal = coSrdoInit(%1u);\n").arg(index - 0x1300);
        check(0);
    }
    if ((cSigned32(settingText("isotp_connection_cnt"), 0) & 0xFF) != 0) {
        t += QLatin1String("\n    /* initialize ISO-TP */\n    retVal = isoTpInit();\n");
        check(0);
    }
    if (settingDecimal("idnego_supported") > 0) {
        t += QLatin1String("\n    /* initialization of ID negotiation module */\n    coIdNegoInit();\n");
        check(0);
    }
    if (exists(0x1F81)) {
        t += QLatin1String("\n    /* initialization of node guarding master*/\n    retVal = coGuardingInit();\n");
        check(0);
    }
    // The hook precedes the NMT start, so a refused load function ends the initialisation before
    // the node takes up its NMT role.
    writeLoadParameterHook(t);
    writeNmtStart(t, nmtMaster, lss);
    t += QLatin1String("    return(RET_OK);\n}\n");
    write(t);
}

// LSS and NMT last: as master or slave, or by the application's option
// at run time when the master role is dynamic (2).
void ObjDictGenerator::writeNmtStart(QString &t, int nmtMaster, bool lss) const
{
    auto check = [this, &t](quint8 indent) { addRetValHandling(t, indent); };
    // Both roles are written, and pCoOptions->master picks one on the device. pCoOptions exists
    // only in coCanOpenStackInitPara, which initObjectDictionary chooses by the same value 2.
    if (nmtMaster == 2) {
        t += QLatin1String("\n    /* Check dynamic options for master flag */\n    if (pCoOptions->master == 1) {\n");
        if (lss) {
            t += QLatin1String("        /* initialize LSS Master */\n        retVal = coLssMasterInit();\n");
            check(4);
        }
        t += QLatin1String("        /* initialize NMT master */ \n        retVal = coNmtInit(1u);\n");
        check(4);
        t += QLatin1String("    } else {\n");
        if (lss) {
            t += QLatin1String("        /* initialize LSS Slave */\n        retVal = coLssInit();\n");
            check(4);
        }
        t += QLatin1String("        /* initialize NMT slave */ \n        retVal = coNmtInit(0u);\n");
        check(4);
        t += QLatin1String("    }\n");
    } else {
        // With a fixed role only one branch is written. As in the dynamic case, LSS is started
        // ahead of NMT.
        if (lss) {
            t += QLatin1String("\n");
            if (nmtMaster == 1)
                t += QLatin1String("    /* initialize LSS Master */\n    retVal = coLssMasterInit();\n");
            else
                t += QLatin1String("    /* initialize LSS Slave */\n    retVal =  coLssInit();\n");
            check(0);
        }
        // Anything below 1 gives a slave, anything else that gets here a master.
        if (nmtMaster < 1)
            t += QLatin1String("    /* initialize NMT slave */ \n    retVal = coNmtInit(0u);\n");
        else
            t += QLatin1String("    /* initialize NMT master */ \n    retVal = coNmtInit(1u);\n");
        check(0);
    }
}

// ---------------------------------------------------------------------------
// CAM mode initialisation
// ---------------------------------------------------------------------------

void ObjDictGenerator::initCAMOD()
{
    int nodeLines = 0;
    for (quint8 node : database->getNodes()) {
        // Only the node numbers 0 to 31 are counted. Fewer than two of them select the form
        // without a line parameter.
        if (node <= 31)
            ++nodeLines;
    }
    QString t = QStringLiteral("\n");
    if (nodeLines < 2) {
        // Without lines to tell apart, the call covers the whole tables and takes their sizes from
        // the generated count macros.
        t += QLatin1String("RET_T\tj1939OdInit(void)\n{\n\tcoOdInitOdPtr(&od_assign[0], CO_OD_ASSIGN_CNT, "
                           "&od_description[0], CO_OBJ_DESC_CNT, NULL, &od_data_variables);\n\n\treturn(RET_OK);\n}\n");
        write(t);
        return;
    }
    t += QLatin1String("RET_T\tj1939OdInit(\n\tUNSIGNED8 canLine\n)\n{\n\tswitch (canLine) {\n");
    // Offsets into od_assign count the rows that were written before the line.
    quint32 offset = 0;
    // The plans must come in the order in which the od_assign rows were written. Lines with 10 and
    // 6 rows start at 0 and 10. Each case passes od_description from its start; only the row count
    // differs between lines.
    for (const LinePlan &plan : linePlans()) {
        const quint32 subs = quint32(plan.descRows);
        t += QStringLiteral("\t\tcase %1:\n\t\t/* initialize object dictionary variables and pointers */\n"
                            "\t\tcoOdInitOdPtr(canLine, &od_assign[%2], %3, od_description, %4, NULL, "
                            "&od_data_variables);\n\n\t\tbreak;\n")
                 .arg(plan.line)
                 .arg(offset)
                 .arg(quint16(plan.assignRows))
                 .arg(subs);
        offset += quint32(plan.assignRows);
    }
    // An unknown line matches no case: the function sets nothing up and still returns RET_OK.
    t += QLatin1String("\tdefault:\n\tbreak;\n\t}\n\treturn(RET_OK);\n}\n");
    write(t);
}
