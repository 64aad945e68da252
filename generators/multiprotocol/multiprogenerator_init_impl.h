// Included by multiprogeneratorbase.cpp: the stack initialisation section (entry
// function, common start, line loop, finish) and the raw CAN tables.

template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::udsLines(quint8 line, bool multi) const
{
    // The UDS text comes from the shared helper, so the dialect decides its wording.
    // singleLineStart passes multi as false, the line functions pass true.
    return ObjDictText::commonText(this->database.data(), this->dialect(),
                                   [line, multi](const CommonGeneratorHelperBase &h) {
                                       return h.getUDSInit_lines(line, multi);
                                   });
}

// Returns the definitions of the init structures as text for the inside of a function body. Both
// callers put it straight after the local retVal and before the first statement, which keeps all
// declarations at the top of the generated block. The names defined here are the ones whose
// addresses commonFunction and the start texts pass to the stacks.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::initStructures()
{
    using Helper = const CommonGeneratorHelperBase &;
    // Asked once, so that all structures of one output follow the same layout. The new and the old
    // layout differ in their members, not only in their values.
    const bool newInit = newInitStructures();
    QString t;
    if (newInit)
        t += ObjDictText::commonText(this->database.data(), this->dialect(),
                                     [](Helper h) { return h.getCommonInitVars(); });
    // This text ends up in a function body, so serviceInitVars is a local variable there. The
    // helper supplies the version number, which stands first in the initialiser.
    if (mCanopen && newInit) {
        t += QLatin1String("CO_SERVICE_INIT_VAL_T\tserviceInitVars = {\n       ");
        t += ObjDictText::commonText(this->database.data(), this->dialect(), [](Helper h) {
            return QString::number(h.getInitStructVersion(CommonGeneratorHelperBase::InitStructCANopen));
        });
        t += QLatin1String(",\n");
        t += QLatin1String(ObjDictText::serviceCounts);
        t += QLatin1String("       { CO_NODE_ID_FUNCTIONS } \n    };\n\n");
    }
    if (mJ1939) {
        t += QLatin1String("const J1939_SERVICE_INIT_VAL_T\t") + QLatin1String(GeneratedNames::J1939InitVars)
             + QLatin1String(" = {\n");
        // The new layout lists only J1939 counts, while the old one in the else branch also
        // carries the CO_ buffer and COB counts. The initialisers are positional, so the order of
        // the entries has to match the members of the stack's structure.
        if (newInit) {
            t += QLatin1String("\t5u,\n\t{ J1939_RECEIVE_PGN_COUNTS },\n\t{ J1939_TRANSMIT_PGN_COUNTS },\n"
                               "\t{ J1939_SSDO_COUNTS },\n\t{ J1939_CSDO_COUNTS }");
            // The text so far stops after a closing brace with no comma. Each optional part
            // therefore brings its own leading comma, and the list stays valid with none, one or
            // both of them. With neither, the text reads "{ J1939_CSDO_COUNTS }};".
            if (CText::decimal(this->database->getJ1939SettingsValue(QStringLiteral("safetysupport"))) > 0)
                t += QLatin1String(",\n\t{ J1939_SDG_TRANS_COUNTS },\n\t{ J1939_SDG_REC_COUNTS }");
            if (canFdEnabled())
                t += QLatin1String(",\n\t{ J1939_DEST_BUFFER_COUNTS }\n");
            t += QLatin1String("};\n\n");
        } else {
            t += QLatin1String("\t3u,\n\t{ CO_REC_BUFFER_COUNTS },\n\t{ CO_TR_BUFFER_COUNTS },\n\t{ CO_COB_COUNTS },\n"
                               "\t{ J1939_RECEIVE_PGN_COUNTS },\n\t{ J1939_TRANSMIT_PGN_COUNTS }\n};\n\n");
        }
    }
    if (mRawCan) {
        t += QLatin1String("const RAWCAN_SERVICE_INIT_VAL_T\t") + QLatin1String(GeneratedNames::RawCanInitVars)
             + QLatin1String(" = {\n");
        // As with CANopen, the new layout takes its version from the helper. Here the number is
        // followed by a "u" from the next literal, so a helper value of 7 would come out as "7u,".
        if (newInit) {
            t += QLatin1String("       ");
            t += ObjDictText::commonText(this->database.data(), this->dialect(), [](Helper h) {
                return QString::number(h.getInitStructVersion(CommonGeneratorHelperBase::InitStructRawCan));
            });
            t += QLatin1String("u,\n\t{ RAWCAN_RECEIVE_COUNTS },\n\t{ RAWCAN_TRANSMIT_COUNTS }\n};\n");
        } else {
            t += QLatin1String("\t3u,\n\t{ CO_REC_BUFFER_COUNTS },\n\t{ CO_TR_BUFFER_COUNTS },\n\t{ CO_COB_COUNTS },\n"
                               "\t{ RAWCAN_RECEIVE_COUNTS },\n\t{ RAWCAN_TRANSMIT_COUNTS }\n};\n\n");
        }
    }
    return t;
}

// Returns the statements that call the common start and leave the generated function at once when
// it fails. Whatever the callers append after this text therefore runs only after a successful
// common start. The commonInitVars entries have to be filled before it.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::commonStart(bool multi) const
{
    // The V4 single-line start keeps the classic common start-up call.
    const QString start = multi ? QString(this->stackName(ObjDictGenerator::StackName::CommonStackInit))
                                : QStringLiteral("commonStackInit");
    return QLatin1String("\n    retVal = ") + start
           + QLatin1String("(&commonInitVars);\n    if (retVal != RET_OK) {\n        return (retVal);\n    }\n    ")
           + watchdog() + QLatin1Char('\n');
}

// Appends the body of mpStackInit_finish, without its braces and final return. The routing form
// starts with a declaration of retVal, so the text has to come directly after the opening brace.
template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::pdoRoutingFinish(QString &t)
{
    // The totals run over all lines together. With 3 routing entries, 2 mapping objects and 1 of
    // them "rw", the routing call is written; if both mappings were read-only, writable would be 0
    // and only the explanatory comment would be written.
    int routing = 0, mappings = 0, writable = 0;
    for (quint8 line : lines()) {
        routing += this->database->getSubIndices(line, 0x1F2C, 1).size();
        // In CANopen 0x1600 to 0x17FF holds the receive PDO mapping objects. Sub-index 0 is the
        // number of mapped entries, and its access type tells whether the mapping can be changed
        // at run time.
        for (quint16 index : this->database->getIndices(line, 0x1600, 0x17FF)) {
            ++mappings;
            ObjectDataBase::SUBINDEX_DATA_T data;
            // The lookup comes first in the condition, so data is read only after it has
            // succeeded. An object without sub-index 0 counts as a mapping but not as a writable
            // one.
            if (this->database->getSubIndexData(line, index, 0, data)
                && data.accesstype.compare(QLatin1String("rw"), Qt::CaseInsensitive) == 0)
                ++writable;
        }
    }
    if (quint16(routing) && quint16(mappings) && quint16(writable)) {
        t += QLatin1String("RET_T retVal;\n    /* initialize PDO routing */ \n    retVal = coPdoNetworkRouting();\n");
        this->addRetValHandling(t, 0);
    } else {
        t += QLatin1String("    /*\n     * Currently this function is only required to initialize PDO Routing.\n"
                           "     * Without it the function is empty, but may be used later for additional\n"
                           "     * purposes.\n     */\n");
    }
}

// The entry function (the whole start-up of a single-line device), then on
// a multi-line device the common start, one function per line and the
// finish.
template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::generateMPInit()
{
    // The section is collected in one string and written with a single call on either path.
    QString t;

    // Block U: the UDS structures at file scope.
    if (udsEnabled())
        t += ObjDictText::commonText(this->database.data(), this->dialect(),
                                     [](const CommonGeneratorHelperBase &h) { return h.getUDSInitStructures(); })
             + QLatin1Char('\n');
    t += QLatin1String("\n/*  stack initialization */\n");
    // The head leaves the function open after its locals. singleLineStart or entryCalls has to
    // follow, because each of them ends with the closing brace.
    t += entryHead();
    t += QLatin1String("\n");

    // A single-line device needs no helper functions: everything is started inside the entry
    // function and the section ends here.
    if (!this->multiLine) {
        t += singleLineStart();
        this->write(t);
        return;
    }

    // The entry function calls the common, line and finish functions before they are defined in
    // the output, so the generated code needs their prototypes ahead of this section.
    t += entryCalls();
    t += commonFunction();
    t += lineFunctions();
    t += QLatin1String("\n\nRET_T mpStackInit_finish(void)\n{\n");
    pdoRoutingFinish(t);
    t += QLatin1String("    return(RET_OK);\n}\n");
    this->write(t);
}

// Block H: the head of the entry function and its locals.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::entryHead() const
{
    // A raw CAN only device has no protocol or load function to choose, hence the void parameter
    // list. The other writers test the same flag and must not mention pProtType, pLoadFunction or
    // pModes in that case.
    if (mRawCanOnly)
        return QStringLiteral("RET_T rawcanStackInit(void)\n{\nRET_T retVal;\n");
    // The mask keeps the low byte of the line type, so 0x105 counts as 5 as well. singleLine() is
    // asked only when the device has one line.
    const bool bothSingle = !this->multiLine && (lineType(singleLine()) & 0xFF) == 5;
    QString t = QStringLiteral("RET_T mpStackInit(\n");
    // The dialects order the parameters differently: V4 starts with pProtType, the classic form
    // with pLoadFunction. In V4 the comma stands inside the #ifdef together with its parameter, so
    // the list stays valid when CANopen is compiled out.
    if (this->isV4())
        t += QLatin1String("         CORE_PROTOCOL_TYPE_T\t*pProtType\n#ifdef CANOPEN_SUPPORTED\n"
                           "         , CO_EVENT_STORE_T\tpLoadFunction\n#endif /* CANOPEN_SUPPORTED */\n");
    else
        t += QLatin1String("         CO_EVENT_STORE_T\tpLoadFunction,\n         MP_PROTOCOL_TYPE_T\t*pProtType");
    // The comma comes first because the text before it ends without one in both dialects.
    if (canFdEnabled())
        t += QLatin1String(",\n        BOOL_T *pModes");
    t += QLatin1String("\n    )\n{\nRET_T retVal;\n");
    if (bothSingle)
        t += QLatin1String("MP_PROTOCOL_TYPE_T protType;\n");
    return t;
}

// The body of the entry function of a single-line device: every stack of
// the line started in place.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::singleLineStart()
{
    const bool uds = udsEnabled();
    const quint8 first = singleLine();
    // The structures have to come first: the assignments below write into commonInitVars, and C90
    // wants declarations ahead of statements.
    QString t = initStructures();
    if (!mRawCanOnly) {
        // The application's arguments are checked before they are read.
        t += QLatin1String("    if (pProtType == NULL)  {\n        return(RET_INVALID_PARAMETER);\n    }\n");
        // The single line always uses entry 0 of the arrays in the generated code, whatever its
        // number in the database is.
        t += QLatin1String("    commonInitVars.protocolType[0] = *pProtType;\n");
        // pModes is optional for the application. With NULL, fdMode[0] keeps the value from its
        // initialiser.
        if (canFdEnabled())
            t += QLatin1String("    if (pModes != NULL) {\n        commonInitVars.fdMode[0] = *pModes;\n    }\n");
    }
    t += commonStart(false);
    // Types 4 and 5 are the ones that get a stack start here; for other types the common start is
    // followed directly by the UDS part, if there is one, and the return.
    const int type = lineType(first) & 0xFF;
    if (type == 4)
        t += rawStartSingle();
    else if (type == 5 && !mRawCanOnly)
        t += bothStartSingle();
    // The UDS common part is written before the part for the line, and each is followed by the
    // watchdog text.
    if (uds) {
        t += ObjDictText::commonText(this->database.data(), this->dialect(),
                                     [](const CommonGeneratorHelperBase &h) { return h.getUDSInit_common(); });
        t += QLatin1String("\n    ") + watchdog() + QLatin1Char('\n');
        t += udsLines(first, false) + QLatin1String("\n    ") + watchdog() + QLatin1Char('\n');
    }
    // Repeats the conditions of the stack starts above, so the two places have to be changed
    // together.
    if (type == 4 || (type == 5 && !mRawCanOnly))
        t += QLatin1String("    ") + watchdog() + QLatin1Char('\n');
    t += QLatin1String("    return(RET_OK);\n}\n");
    return t;
}

// The body of the entry function of a multi-line device: the protocol of
// each line checked, then the common start, the line functions and the
// finish called in turn.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::entryCalls() const
{
    const QList<quint8> called = functionLines();
    QString t;
    if (!mRawCanOnly) {
        t += QLatin1String("    /* check for protocol information */\n    if (pProtType == NULL)  {\n"
                           "        return(RET_INVALID_PARAMETER);\n    }\n");
        for (quint8 line : called) {
            const char *protocol = nullptr;
            // Only a line with exactly one protocol gets a check. Type 5 falls into the default
            // case, leaves protocol null and is skipped below.
            switch (lineType(line) & 0xFF) {
            case 2:
                protocol = "J1939";
                break;
            case 4:
                protocol = "RAWCAN";
                break;
            case 1:
                protocol = "CANOPEN";
                break;
            default:
                break;
            }
            if (!protocol)
                continue;
            t += QStringLiteral("    if ((pProtType[%1] & %2) != %2) {\n        return(RET_SERVICE_NOT_INITIALIZED);\n"
                                "    }\n")
                     .arg(line)
                     .arg(protBit(protocol));
        }
    }
    // The arguments have to follow the parameter order that commonFunction writes for the same
    // dialect, with pModes last and only when CAN FD is enabled.
    if (mRawCanOnly)
        t += QLatin1String("    retVal = mpStackInit_common();\n");
    else
        t += (this->isV4() ? QLatin1String("    retVal = mpStackInit_common(pProtType, pLoadFunction")
                           : QLatin1String("    retVal = mpStackInit_common(pLoadFunction, pProtType"))
             + (canFdEnabled() ? QLatin1String(", pModes") : QLatin1String("")) + QLatin1String(");\n");
    // Every call is wrapped in a test of retVal. The first line that fails keeps its error code,
    // the remaining lines and the finish are skipped, and the code is returned to the application.
    for (quint8 line : called) {
        t += QLatin1String("    if (retVal == RET_OK) {\n");
        t += mRawCanOnly ? QStringLiteral("        retVal = mpStackInit_line%1(%1);\n").arg(line)
                         : QStringLiteral("        retVal = mpStackInit_line%1(%1, NULL);\n").arg(line);
        t += QLatin1String("    }\n");
    }
    // A function definition ends with its brace: ISO C allows no ";" after
    // it at file scope.
    t += QLatin1String("    if (retVal == RET_OK) {\n        retVal = mpStackInit_finish();\n    };\n"
                       "    return(retVal);\n}\n\n");
    return t;
}

// mpStackInit_common: the structures, the protocol and FD mode of every
// line, the common start of each stack and the load parameter function.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::commonFunction()
{
    const bool v4 = this->isV4();
    const bool fd = canFdEnabled();
    QString t = QStringLiteral("RET_T mpStackInit_common(\n");
    // For raw CAN only the parameter list stays empty, to match the call without arguments in
    // entryCalls.
    if (!mRawCanOnly) {
        if (v4)
            t += QLatin1String("         CORE_PROTOCOL_TYPE_T *pProtType,\n         CO_EVENT_STORE_T pLoadFunction\n");
        else
            t += QLatin1String("         CO_EVENT_STORE_T pLoadFunction,\n         MP_PROTOCOL_TYPE_T *pProtType");
        // The V4 text ends with a line break and the classic one does not. The leading comma fits
        // both.
        if (fd)
            t += QLatin1String(",\n         BOOL_T *pModes");
    }
    t += QLatin1String("\n    )\n{\n    RET_T retVal = RET_OK;\n");
    t += initStructures();
    if (!mRawCanOnly) {
        const QString var = mpName(MpName::LineVar);
        // The loop variable is declared directly after the structures and before any statement.
        // The loop reads pProtType for each index below the line count, so the application's array
        // needs that many entries, including those of lines without a function.
        t += QStringLiteral("%1 %2;\n    for (%2 = 0; %2 < %3; %2 ++)\n    {\n"
                            "        commonInitVars.protocolType[%2] = pProtType[%2];\n")
                 .arg(mpName(MpName::LineType), var, mpName(MpName::MultiLineCount));
        // FD mode is preset to CO_TRUE for each line and then replaced if the application passed
        // an array. With pModes NULL all lines keep CO_TRUE.
        if (fd)
            t += QStringLiteral("        commonInitVars.fdMode[%1] = CO_TRUE;\n        if (pModes != NULL) {\n"
                                "            commonInitVars.fdMode[%1] = pModes[%1];\n        }\n")
                     .arg(var);
        t += QLatin1String("    }\n");
    }
    // Has to come after the loop, because the call hands over commonInitVars with the protocol and
    // FD mode entries already filled.
    t += commonStart(true);
    const QString dog = QLatin1String("    ") + watchdog() + QLatin1Char('\n');
    // One call per stack in use, each with the structure that initStructures defined under that
    // name. A new stack needs an entry in both places.
    if (mCanopen)
        t += QLatin1String("    coCanOpenStackVarInit(&serviceInitVars);\n") + dog;
    if (mJ1939)
        t += QLatin1String("    j1939StackInit_common(&j1939InitVars);\n") + dog;
    // Apart from the indentation, four spaces or three, the two dialects get the same text.
    if (mRawCan)
        t += (v4 ? QLatin1String("    ") : QLatin1String("   ")) + QLatin1String("rawcanStackInit_common(&rawcanInitVars);\n")
             + dog;
    t += QLatin1String("\n");
    if (udsEnabled())
        t += ObjDictText::commonText(this->database.data(), this->dialect(),
                                     [](const CommonGeneratorHelperBase &h) { return h.getUDSInit_common(); })
             + QLatin1Char('\n');
    t += QLatin1String("\n");
    if (!mRawCanOnly) {
        // The choice between registering and refusing is left to the C preprocessor, so the same
        // output serves both configurations. A failed registration ends the function with its
        // error code.
        t += QLatin1String("\n    /* initialize load parameter function */\n"
                           "#if defined(CO_EVENT_DYNAMIC_STORE) || defined(CO_EVENT_PROFILE_STORE)\n"
                           "    retVal = coEventRegister_LOAD_PARA(pLoadFunction);\n    if (retVal != RET_OK) {\n"
                           "        return (retVal);\n    }\n#else\n");
        // With a static store indication the parameter has no use here.
        if (setting("fct_store").trimmed().isEmpty())
            t += QLatin1String("    if (pLoadFunction != NULL) {\n        return RET_INVALID_PARAMETER;\n    }\n");
        else
            t += QLatin1String("    (void) pLoadFunction;\n");
        t += QLatin1String("#endif /* CO_EVENT_DYNAMIC_STORE || CO_EVENT_PROFILE_STORE */\n\n");
    }
    t += QLatin1String("    return(retVal);\n}\n\n\n");
    return t;
}

// One function per line 0 to 31; a line of another type keeps only its
// comment.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::lineFunctions()
{
    QString t;
    for (quint8 line : lines()) {
        if (line >= 32)
            continue;
        t += QStringLiteral("\n/* init line %1 */\n").arg(line);
        switch (lineType(line)) {
        case 1:
            // Only the CANopen function is put together here; for the types below, the whole text
            // comes from the writer called.
            lineHead(t, line, false);
            // Starting from RET_OK gives the function a defined result even if no service
            // statement assigns retVal.
            t += QLatin1String("RET_T retVal = RET_OK;\n") + UnusedOptions;
            canopenServices(t, CoForm::Line, line);
            t += QLatin1String("    return(retVal);\n}\n");
            break;
        case 5:
            combinedLineFunction(t, line);
            break;
        case 2:
            j1939LineFunction(t, line);
            break;
        case 4:
            rawLineFunction(t, line);
            break;
        default:
            break;
        }
    }
    return t;
}

// ---------------------------------------------------------------------------
// Raw CAN
// ---------------------------------------------------------------------------

template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::generateCANRawConfigurations()
{
    // Written at file scope. The start-up code refers to these tables by name: rawStartSingle uses
    // rawcanConfig, rawLineFunction uses rawcanConfig with the line suffix.
    this->write(rawTables());
}

// Builds, for each line of type 4, the transmit table, the receive table and the configuration
// that points to both. The arrays come before the configuration because its initialiser takes
// their addresses.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::rawTables()
{
    // Direction keys of the database. The list of IDs and the details of each ID have to be asked
    // for with the same key.
    const quint8 tx = 0x55, rx = 0x77;
    QString t = QStringLiteral("\n/* configuration of raw CAN settings */\n");
    for (quint8 line : lines()) {
        if (lineType(line) != 4)
            continue;
        const QString prefix = this->multiLine ? QStringLiteral("l%1_").arg(line) : QString();
        const QString suffix = this->multiLine ? QStringLiteral("_l%1").arg(line) : QString();
        const QList<quint32> transmit = this->database->getCANIDs(line, tx);
        const QList<quint32> receive = this->database->getCANIDs(line, rx);
        auto rowHead = [](quint32 id) {
            return QStringLiteral("    {\n\t%1u, /* CANID number 0x%2 */ \n").arg(id).arg(id, 4, 16, QLatin1Char('0'));
        };
        // No array is written for an empty list, since ISO C has no arrays of length zero. The
        // configuration then holds 0 in place of the address.
        if (!transmit.isEmpty()) {
            t += QStringLiteral("/*  TX CANID definitions */\nstatic RAWCAN_TR_CONFIG_T\trawcanTransmitConfig%1[%2] = {\n")
                     .arg(suffix)
                     .arg(transmit.size());
            for (int i = 0; i < transmit.size(); ++i) {
                const quint32 id = transmit.at(i);
                ObjectDataBase::CANID data;
                this->database->getCANIDData(line, id, tx, data);
                t += rowHead(id);
                // Refers to the mapping array by its decimal ID, for example
                // &l2_tx_mapping_291[0]. The writer of the mapping arrays has to build the same
                // name.
                t += QStringLiteral("\t&%1tx_mapping_%2[0], \n").arg(prefix).arg(id);
                t += QStringLiteral("\t%1u, /* cycletime in ms */ \n").arg(data.cycletime_ms);
                t += QStringLiteral("\t%1u, /* inhibit time in ms */ \n").arg(data.inhibittime_ms);
                t += QStringLiteral("\t%1u /* number of mappings */\n").arg(data.mappingcount);
                // The last row goes without a comma; all earlier rows end with one.
                t += i + 1 < transmit.size() ? QLatin1String("    },\n") : QLatin1String("    }\n");
            }
            t += QLatin1String("};\n");
        }
        if (!receive.isEmpty()) {
            t += QStringLiteral("/*  RX CANID definitions */\nstatic RAWCAN_REC_CONFIG_T\trawcanReceiveConfig%1[%2] = {\n")
                     .arg(suffix)
                     .arg(receive.size());
            for (int i = 0; i < receive.size(); ++i) {
                const quint32 id = receive.at(i);
                ObjectDataBase::CANID data;
                this->database->getCANIDData(line, id, rx, data);
                t += rowHead(id);
                // A receive row has an ignore mask, written as 0 for each ID, where a transmit row
                // has its cycle and inhibit times. The order follows the different structure type.
                t += QLatin1String("\t0u, /*  RX ignore mask */ \n");
                t += QStringLiteral("\t&%1rx_mapping_%2[0], \n").arg(prefix).arg(id);
                t += QStringLiteral("\t%1u /* number of mappings */\n").arg(data.mappingcount);
                t += i + 1 < receive.size() ? QLatin1String("    },\n") : QLatin1String("    }\n");
            }
            t += QLatin1String("};\n");
        }
        t += QStringLiteral("RAWCAN_CONFIG_T  rawcanConfig%1 = {\n").arg(suffix);
        t += transmit.isEmpty() ? QStringLiteral("\t0, \n") : QStringLiteral("\t&rawcanTransmitConfig%1[0],\n").arg(suffix);
        t += QStringLiteral("\t%1, \n").arg(transmit.size());
        t += receive.isEmpty() ? QStringLiteral("\t0, \n") : QStringLiteral("\t&rawcanReceiveConfig%1[0], \n").arg(suffix);
        t += QStringLiteral("\t%1, \n};\n").arg(receive.size());
    }
    return t;
}

// Returns the raw CAN start for a single-line device. It is inserted after the common start and
// relies on the retVal declared by entryHead.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::rawStartSingle() const
{
    // This form has no protocol test, because the entry function of a raw CAN only device takes no
    // parameters.
    if (mRawCanOnly)
        return QStringLiteral("\n    retVal = rawcanStackInit_common(&rawcanInitVars);\n    if (retVal != RET_OK) {\n"
                              "        return(retVal);\n    }\n    retVal = rawcanStackInit_line(&rawcanConfig);\n"
                              "    if (retVal != RET_OK) {\n        return(retVal);\n    }\n");
    // The application must have selected raw CAN in *pProtType. If the bit is missing, or the
    // stack was compiled without RAWCAN_SUPPORTED, the generated function returns
    // RET_SERVICE_NOT_INITIALIZED.
    return QStringLiteral("\n    if ((*pProtType & %1) == %1)  {\n#ifdef RAWCAN_SUPPORTED\n"
                          "        rawcanStackInit_common(&rawcanInitVars);\n"
                          "        retVal = rawcanStackInit_line(&rawcanConfig);\n        if (retVal != RET_OK) {\n"
                          "            return(retVal);\n        }\n#else /* RAWCAN_SUPPORTED */\n"
                          "        return(RET_SERVICE_NOT_INITIALIZED);\n#endif /* RAWCAN_SUPPORTED */\n"
                          "    } else {\n        return(RET_SERVICE_NOT_INITIALIZED);\n    }\n")
        .arg(protBit("RAWCAN"));
}

// Appends the complete start function of one raw CAN line to t. Name and parameters have to agree
// with the call that entryCalls writes.
template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::rawLineFunction(QString &t, quint8 line)
{
    t += QStringLiteral("RET_T mpStackInit_line%1(\n").arg(line);
    t += mRawCanOnly ? QLatin1String("\tUNSIGNED8 canLine\n")
                     : QLatin1String("\tUNSIGNED8 canLine,\n\tCO_INIT_OPTION_T *pCoOptions\n");
    t += QLatin1String("    )\n{\nRET_T retVal;\n");
    // The options pointer exists only in the longer parameter list, so the text that deals with it
    // is left out for raw CAN only.
    if (!mRawCanOnly)
        t += UnusedOptions;
    // The suffix is fixed here, which fits because line functions are written only for multi-line
    // devices, where rawTables adds the same suffix.
    t += QStringLiteral("    retVal = rawcanStackInit_line(canLine, &rawcanConfig_l%1);\n").arg(line);
    this->addRetValHandling(t, 0);
    // ISO-TP sends its segments as CAN frames, so it is started after the raw CAN line.
    if (isoTp()) {
        t += QLatin1String("\n    /* initialize ISO-TP */\n    retVal = isoTpInit(canLine);\n");
        this->addRetValHandling(t, 0);
    }
    // UDS uses ISO-TP as its transport and therefore comes last.
    if (udsEnabled())
        t += udsLines(line, true) + QLatin1Char('\n');
    t += QLatin1String("    return(retVal);\n}\n");
}
