// Start-up code of gen_objdict.c for several lines and the COB-ID overwrite
// function of the predefined connection set.

#include "objdictgenerator.h"
#include "objdictgenerator_p.h"

#include <QRegularExpression>

using namespace ObjDictText;

// ---------------------------------------------------------------------------
// Multi-line stack initialisation
// ---------------------------------------------------------------------------

bool ObjDictGenerator::initObjectDictionary_ml()
{
    const QVector<LinePlan> &plans = linePlans();
    const QList<quint8> lines = linesWithObjects(2);
    const bool dynamic = settingText("nmtmaster").contains(QLatin1Char('2'));
    const bool newInit = settingDecimal("new_init_structure") == 1;
    const bool uds = settingDecimal("udsserver_supported") == 1 || settingDecimal("udsclient_supported") == 1;
    const QString fdParam = canFd ? QStringLiteral("         , BOOL_T *pModes\n") : QString();
    using Helper = const CommonGeneratorHelperBase &;
    auto helperText = [this](auto text) { return commonText(database.data(), dialect(), text); };

    QString t = QStringLiteral("\nUNSIGNED8 canLineTable[CO_LINE_ARRAY_DECL] = {");
    for (int i = 0; i < lines.size(); ++i)
        t += (i > 0 ? QStringLiteral(", ") : QString()) + QString::number(lines.at(i));
    t += QLatin1String(" };\n");
    if (uds)
        t += helperText([](Helper h) { return h.getUDSInitStructures(); }) + QLatin1Char('\n');
    t += QLatin1Char('\n');

    // Entry function.
    if (dynamic)
        t += QLatin1String("RET_T coCanOpenStackInitPara(\n         CO_EVENT_STORE_T pLoadFunction,\n"
                           "         CO_INIT_OPTION_T *pCoOptions\n");
    else
        t += QLatin1String("RET_T coCanOpenStackInit(\n         CO_EVENT_STORE_T pLoadFunction\n");
    t += fdParam;
    t += QLatin1String("    )\n{\n    CO_INIT_OPTION_T *pCoInitOpt = NULL;\n    RET_T retVal;\n");
    t += canFd ? QLatin1String("    retVal = coCanOpenStackInit_common(pLoadFunction, pModes);\n")
               : QLatin1String("    retVal = coCanOpenStackInit_common(pLoadFunction);\n");
    if (initLines.isEmpty()) {
        t += QLatin1String("    (void) pCoInitOpt; /* no line to initialize */\n");
        if (dynamic)
            t += QLatin1String("    (void) pCoOptions;\n");
    }
    for (quint8 n : qAsConst(initLines)) {
        t += QLatin1String("    if (retVal == RET_OK) {\n");
        if (dynamic)
            t += QStringLiteral("        pCoInitOpt = &pCoOptions[%1];\n").arg(n);
        t += QStringLiteral("        retVal = coCanOpenStackInit_line%1(%1%2);\n")
                 .arg(n)
                 .arg(canFd ? QStringLiteral(", pCoInitOpt, pModes") : QStringLiteral(", pCoInitOpt"));
        t += QLatin1String("    }\n");
    }
    t += QLatin1String("    if (retVal == RET_OK) {\n            retVal = coCanOpenStackInit_finish();\n    }\n"
                       "    return(retVal);\n}\n");

    // Common function.
    t += QLatin1String("RET_T coCanOpenStackInit_common(\n         CO_EVENT_STORE_T pLoadFunction\n") + fdParam;
    t += QLatin1String("    )\n{\n");
    if (canFd)
        t += QLatin1String("    CO_LINE_TYPE    CO_LINE;\n");
    t += QLatin1String("    RET_T retVal = RET_OK;\n");
    if (newInit)
        t += helperText([](Helper h) { return h.getCommonInitVars(); });
    t += QLatin1String("    CO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n");
    if (newInit)
        t += QStringLiteral("       %1,\n").arg(helperText([](Helper h) {
                 return QString::number(h.getInitStructVersion(CommonGeneratorHelperBase::InitStructCANopen));
             }));
    t += QLatin1String(serviceCounts);
    t += QLatin1String("       { CO_NODE_ID_FUNCTIONS } \n    };\n\n");
    if (canFd) {
        const QString holder = newInit ? QStringLiteral("commonInitVars") : QStringLiteral("serviceInitVars");
        t += QLatin1String("    for (CO_LINE = 0; CO_LINE < CO_MULTI_LINE_CNT; CO_LINE ++)\n    {\n");
        t += QStringLiteral("        %1.fdMode[CO_LINE] = CO_TRUE;\n        if (pModes != NULL) {\n"
                            "            %1.fdMode[CO_LINE] = pModes[CO_LINE];\n")
                 .arg(holder);
        t += QLatin1String("        }\n    }\n");
    }
    if (newInit)
        t += QLatin1String("    /* common initialization */\n    retVal = ") + stackName(StackName::CommonStackInit)
             + QLatin1String("(&commonInitVars);\n    if (retVal != RET_OK) {\n        return (retVal);\n    }\n\n");
    if (uds)
        t += helperText([](Helper h) { return h.getUDSInit_common(); }) + QLatin1Char('\n');
    t += QLatin1String("    /* multi-line initialization */\n    retVal = coCanOpenStackVarInit(&serviceInitVars);\n"
                       "    if (retVal != RET_OK) {\n        return(retVal);\n    }\n");
    writeLoadParameterHook(t);
    t += QLatin1String("\n    return(retVal);\n}\n\n");

    // Dispatcher.
    t += QLatin1String("RET_T coCanOpenStackInit_line(\n                  UNSIGNED8 canLine,\n"
                       "                  CO_INIT_OPTION_T *pCoOptions\n")
         + fdParam;
    t += QLatin1String("       )\n{\n    RET_T retVal;\n    switch(canLine) {\n");
    for (quint8 line : lines) {
        t += QStringLiteral("   \tcase %1:\n   \t\tretVal = coCanOpenStackInit_line%1%2   \t\tbreak;\n")
                 .arg(line)
                 .arg(canFd ? QStringLiteral("(canLine, pCoOptions, pModes);\n")
                            : QStringLiteral("(canLine, pCoOptions);\n"));
    }
    t += QLatin1String("   \tdefault:\n   \t\tretVal = RET_INVALID_PARAMETER;\n   \tbreak;\n    }\n"
                       "    return(retVal);\n}\n");

    for (quint8 line : lines)
        writeLineInitFunction(t, line, dynamic, plans);

    // Finishing function.
    t += QLatin1String("\nRET_T coCanOpenStackInit_finish(void)\n{\n");
    int routing = 0, mappings = 0, dynamicMappings = 0;
    for (quint8 line : lines) {
        routing += database->getSubIndices(line, 0x1F2C, 1).size();
        for (quint16 index : database->getIndices(line, 0x1600, 0x17FF)) {
            ++mappings;
            bool exists = false;
            const ObjectDataBase::SUBINDEX_DATA_T &data = subData(line, index, 0, &exists);
            if (exists && data.accesstype.compare(QLatin1String("rw"), Qt::CaseInsensitive) == 0)
                ++dynamicMappings;
        }
    }
    if (quint16(routing) && quint16(mappings) && quint16(dynamicMappings)) {
        t += QLatin1String("    RET_T retVal;\n    /* initialize PDO routing */ \n    retVal = coPdoNetworkRouting();\n");
        addRetValHandling(t, 0);
    } else {
        t += QLatin1String("    /*\n     * Currently this function is only required to initialize PDO Routing.\n"
                           "     * Without it the function is empty, but may be used later for additional\n"
                           "     * purposes.\n     */\n");
    }
    t += QLatin1String("    return(RET_OK);\n}\n");
    write(t);
    return true;
}

void ObjDictGenerator::writeLineInitFunction(QString &t, quint8 line, bool dynamic, const QVector<LinePlan> &plans)
{
    // Where the line's rows start in od_assign: every row written before it.
    // The line's counts are the rows it has in od_assign and od_description.
    int offset = 0;
    int objects = 0;
    int subObjects = 0;
    for (const LinePlan &plan : plans) {
        if (plan.line < line)
            offset += plan.assignRows;
        if (plan.line == line) {
            objects = plan.assignRows;
            subObjects = plan.descRows;
        }
    }
    auto exists = [this, line](quint16 index) { return database->existIndex(line, index); };
    auto indices = [this, line](quint16 first, quint16 last) { return database->getIndices(line, first, last); };
    const int nmt = decimal(database->getGeneralSettingsValueLine(QStringLiteral("nmtmaster"), line));
    // The V4 start-up picks the NMT role by the low 8 bits of the line's
    // value; the LSS choice compares the whole value in both generations.
    const int nmtRole = isV4() ? (nmt & 0xFF) : nmt;
    const bool uds = settingDecimal("udsserver_supported") == 1 || settingDecimal("udsclient_supported") == 1;
    // The return-value check after a service start.
    auto check = [this, &t](quint8 indent) { addRetValHandling(t, indent); };

    t += QStringLiteral("\n\n/* ****************************************************************************************** */\n"
                        "/* Initialize line << %1 */\n")
             .arg(line);
    t += QStringLiteral("RET_T coCanOpenStackInit_line%1(\n                  UNSIGNED8 canLine,\n"
                        "                  CO_INIT_OPTION_T *pCoOptions\n")
             .arg(line);
    if (canFd)
        t += QLatin1String("                  , BOOL_T *pModes\n");
    t += QLatin1String("       )\n{\n    RET_T retVal;\n");
    // Only a line whose master role is chosen at run time reads the options.
    if (!dynamic || nmtRole != 2)
        t += QLatin1String("    (void) pCoOptions; /* currently unused */\n\n");
    if (uds)
        t += commonText(database.data(), dialect(),
                        [line](const CommonGeneratorHelperBase &h) { return h.getUDSInit_lines(line, true); })
             + QLatin1Char('\n');
    t += QStringLiteral("    /* initialize object dictionary variables and pointers */\n"
                        "    coOdInitOdPtr(canLine, &od_assign[%1], %2, od_description, %3, NULL, &od_data_variables);\n\n")
             .arg(quint16(offset))
             .arg(quint16(objects))
             .arg(quint16(subObjects));
    t += QLatin1String("    /* initialize (u)sdo server(s) */\n");
    auto furtherServers = [&] {
        for (quint16 index : indices(0x1201, 0x127F)) {
            t += QStringLiteral("    retVal = coSdoServerInit(canLine, %1u);\n").arg(index - 0x11FF);
            check(0);
        }
    };
    if (!canFd) {
        t += QLatin1String("    retVal = coSdoServerInit(canLine, 1u);\n");
        check(0);
        furtherServers();
    } else {
        t += QLatin1String("    if (pModes != NULL) {\n"
                           "        if (pModes[canLine] == CO_TRUE) {\n"
                           "            retVal = coUsdoServerInit(canLine);\n"
                           "            if (retVal != RET_OK) {\n"
                           "                return(retVal);\n"
                           "            }\n"
                           "#ifdef CO_SDO_SERVER_CNT\n"
                           "        }\n"
                           "        else {\n"
                           "            retVal = coSdoServerInit(canLine, 1u);\n"
                           "            if (retVal != RET_OK) {\n"
                           "                return(retVal);\n"
                           "            }\n");
        furtherServers();
        t += QLatin1String("#endif /* CO_SDO_SERVER_CNT */\n        }\n    } else {\n"
                           "        retVal = coUsdoServerInit(canLine);\n");
        check(0);
        t += QLatin1String("    }\n");
    }
    for (quint16 index : indices(0x1280, 0x12FF)) {
        t += QStringLiteral("    /* initialize sdo client */\n    retVal = coSdoClientInit(canLine, %1u);\n")
                 .arg(index - 0x127F);
        check(0);
    }
    writeServiceStarts(t, line, true);
    if ((cSigned32(settingText("isotp_connection_cnt"), 0) & 0xFF) != 0) {
        t += QLatin1String("\n    /* initialize ISO-TP */\n    retVal = isoTpInit(canLine);\n");
        check(0);
    }
    if (settingDecimal("idnego_supported") > 0) {
        t += QLatin1String("\n    /* initialization of ID negotiation module */\n    coIdNegoInit(canLine);\n");
        check(0);
    }
    if (exists(0x1F81)) {
        t += QLatin1String("\n    /* initialization of node guarding master*/\n    retVal = coGuardingInit(canLine);\n");
        check(0);
    }
    if (exists(0x1300)) {
        t += QLatin1String("\n    /* initialize  GFC (Producer, Consumer) */\n"
                           "    retVal = coGfcInit(canLine, CO_TRUE, CO_TRUE);\n");
        check(0);
    }
    for (quint16 index : indices(0x1301, 0x1340)) {
        t += QStringLiteral("\n    /* initialize SRDO  */\n    retVal = coSrdoInit(canLine, %1u);\n").arg(index - 0x1300);
        check(0);
    }
    if (settingDecimal("event_led") > 0)
        t += QLatin1String("    /* initialization of LED module */\n    coLedInit(canLine);\n\n");
    if (settingDecimal("lss_supported") > 0) {
        t += QLatin1Char('\n');
        if (nmt == 1)
            t += QLatin1String("    /* initialize LSS Master */\n#ifdef CO_LSS_MASTER_SUPPORTED\n"
                               "    retVal = coLssMasterInit(canLine);\n#endif /* CO_LSS_MASTER_SUPPORTED */\n");
        else if (nmt == 0)
            t += QLatin1String("    /* initialize LSS Slave */\n    retVal =  coLssInit(canLine);\n");
        check(0);
    }
    if (nmtRole == 2 && dynamic) {
        t += QLatin1String("    /* Check dynamic options for master flag */\n    if (pCoOptions->master == 1) {\n"
                           "        /* initialize Master */\n        retVal = coNmtInit(canLine, 1u);\n");
        check(4);
        t += QLatin1String("#ifdef CO_LSS_MASTER_SUPPORTED\n       retVal = coLssMasterInit(canLine);\n");
        check(4);
        t += QLatin1String("#endif /* CO_LSS_MASTER_SUPPORTED */\n    } else {\n"
                           "        /* initialize NMT slave */ \n        retVal = coNmtInit(canLine, 0u);\n");
        check(4);
        if (settingDecimal("lss_supported") > 0) {
            t += QLatin1String("        /* initialize LSS Slave */\n        retVal =  coLssInit(canLine);\n");
            check(4);
        }
        t += QLatin1String("    }\n\n");
    } else if (nmtRole == 1) {
        t += QLatin1String("    /* initialize NMT master */ \n    retVal = coNmtInit(canLine, 1u);\n");
    } else {
        t += QLatin1String("    /* initialize NMT slave */ \n    retVal = coNmtInit(canLine, 0u);\n");
    }
    check(0);
    t += QLatin1String("    return(RET_OK);\n}\n");
}

// ---------------------------------------------------------------------------
// Predefined connection set overwrite
// ---------------------------------------------------------------------------

void ObjDictGenerator::overwrite301()
{
    auto isSet = [](const QString &text) { return (decimal(text) & 0xFF) != 0; };
    auto hex = [](quint16 index) { return QString::number(index, 16); };
    const QString head =
        QStringLiteral("\n/* Please be careful - this function overwrite the COB-ids of the\n"
                       "* predefined connection set with values setting up by the %1\n"
                       "* It should to be called inside the load indication function.\n*/\n"
                       "RET_T userOverwriteCobIdSettings(void)\n{\n\tRET_T ret = RET_OK;\n\tUNSIGNED32 cobId = 0ul;\n")
            .arg(stackName(StackName::ToolName));
    const QString tail = QStringLiteral("\treturn ret;\n}\n");
    auto formulaOf = [this](quint8 line, quint16 index) {
        return nodeIdOffset(database->getSubIndexValue(line, index, 1));
    };
    auto anyFormula = [&](quint8 line) {
        for (quint16 index : database->getIndices(line, 0x1400, 0x19FF)) {
            if (!formulaOf(line, index).isEmpty())
                return true;
        }
        return false;
    };

    QString t;
    if (!isMultiLine()) {
        if (!isSet(settingText("overwrite_predef")))
            return;
        t += head;
        if (anyFormula(0))
            t += QLatin1String("\tUNSIGNED8 nodeId = coNmtGetNodeId();\n");
        auto sdoGroup = [&](const char *comment, quint16 first, quint16 last) {
            const QList<quint16> list = database->getIndices(0, first, last);
            if (list.isEmpty())
                return;
            t += QLatin1String(comment);
            for (quint16 index : list) {
                for (int s = 1; s <= 2; ++s)
                    t += QStringLiteral("\tret = coOdGetDefaultVal_u32(0x%1, %2, &cobId);\n\tif (ret == RET_OK) {\n"
                                        "\t\tret = coOdSetCobid(0x%1, %2, cobId);\n\t}\n")
                             .arg(hex(index))
                             .arg(s);
            }
        };
        auto pdoGroup = [&](const char *comment, quint16 first, quint16 last) {
            const QList<quint16> list = database->getIndices(0, first, last);
            if (list.isEmpty())
                return;
            t += QLatin1String(comment);
            for (quint16 index : list) {
                const QString offset = formulaOf(0, index);
                if (offset.isEmpty())
                    t += QStringLiteral("\tret = coOdGetDefaultVal_u32(0x%1, 1, &cobId);\n\tif (ret == RET_OK) {\n"
                                        "\t\tret = coOdSetCobid(0x%1, 1, cobId);\n\t}\n")
                             .arg(hex(index));
                else
                    t += QStringLiteral("\tcobId = nodeId + %2;\n\tret = coOdSetCobid(0x%1, 1, cobId);\n\n")
                             .arg(hex(index), offset);
            }
        };
        sdoGroup("\n\t/* SDO server COB IDs */\n", 0x1201, 0x127F);
        sdoGroup("\n\t/* SDO client COB IDs */\n", 0x1280, 0x12FF);
        pdoGroup("\n\t/* RxPDO COB IDs */\n", 0x1400, 0x15FF);
        pdoGroup("\n\t/* TxPDO COB IDs */\n", 0x1800, 0x19FF);
        t += tail;
        write(t);
        return;
    }

    // Multi-line: the real lines of the project only.
    QList<quint8> nodes;
    for (quint8 node : database->getNodes()) {
        if (node < 32)
            nodes << node;
    }
    auto lineSet = [&](quint8 node) {
        return isSet(database->getGeneralSettingsValueLine(QStringLiteral("overwrite_predef"), node));
    };
    bool any = false;
    for (quint8 node : nodes)
        any = any || lineSet(node);
    if (!any)
        return;
    t += head;
    bool need = false;
    for (quint8 node : nodes)
        need = need || anyFormula(node);
    bool declared = false;
    for (quint8 node : nodes) {
        if (!lineSet(node))
            continue;
        if (need) {
            t += declared ? QStringLiteral("\tnodeId = coNmtGetNodeId(%1);\n").arg(node)
                          : QStringLiteral("\tUNSIGNED8 nodeId = coNmtGetNodeId(%1);\n").arg(node);
            declared = true;
        }
        auto pdoGroup = [&](const char *comment, quint16 first, quint16 last) {
            const QList<quint16> list = database->getIndices(node, first, last);
            if (list.isEmpty())
                return;
            t += QLatin1String(comment);
            for (quint16 index : list) {
                const QString offset = formulaOf(node, index);
                if (offset.isEmpty())
                    t += QStringLiteral("\tret = coOdGetDefaultVal_u32(%1, 0x%2, 1, &cobId);\n\tif (ret == RET_OK) {\n"
                                        "\t\tret = coOdSetCobid(%1, 0x%2, 1, cobId);\n\t}\n")
                             .arg(node)
                             .arg(hex(index));
                else
                    t += QStringLiteral("\tcobId = (UNSIGNED32)nodeId + (UNSIGNED32)%3;\n"
                                        "\tret = coOdSetCobid(%1, 0x%2, 1, cobId);\n\n")
                             .arg(node)
                             .arg(hex(index), offset);
            }
        };
        auto sdoGroup = [&](const char *comment, quint16 first, quint16 last) {
            const QList<quint16> list = database->getIndices(node, first, last);
            if (list.isEmpty())
                return;
            t += QLatin1String(comment);
            for (quint16 index : list) {
                for (int s = 1; s <= 2; ++s)
                    t += QStringLiteral("\tret = coOdGetDefaultVal_u32(%1, 0x%2, %3, &cobId);\n\tif (ret == RET_OK) {\n"
                                        "\t\tret = coOdSetCobid(%1, 0x%2, %3, cobId);\n\t}\n")
                             .arg(node)
                             .arg(hex(index))
                             .arg(s);
            }
        };
        pdoGroup("\n\t/* RxPDO COB IDs */\n", 0x1400, 0x15FF);
        pdoGroup("\n\t/* TxPDO COB IDs */\n", 0x1800, 0x19FF);
        sdoGroup("\n\t/* SDO server COB IDs starting at 2nd SDO server */\n", 0x1201, 0x127F);
        sdoGroup("\n\t/* SDO client COB IDs */\n", 0x1280, 0x12FF);
    }
    t += tail;
    write(t);
}
