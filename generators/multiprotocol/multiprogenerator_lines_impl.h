// Included by multiprogeneratorbase.cpp: the CANopen services of a line, the
// J1939 and combined line functions and the single-line combined start.

template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::lineHead(QString &t, quint8 line, bool closeWithTab)
{
    t += QStringLiteral("RET_T mpStackInit_line%1(\n\tUNSIGNED8 canLine,\n\tCO_INIT_OPTION_T *pCoOptions\n").arg(line);
    t += closeWithTab ? QLatin1String("\t)\n{\n") : QLatin1String("    )\n{\n");
}

// The CANopen services of a line in the order the stack starts them:
// dictionary and SDOs, error control and the other monitoring services,
// PDOs and safety, network management.
template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::canopenServices(QString &t, CoForm form, quint8 line)
{
    // Each helper appends to the same text, so the order of these four calls is the order in which
    // the generated function runs the services. coSdoInit writes the coOdInitOdPtr call and
    // therefore has to stay ahead of the rest.
    coSdoInit(t, form, line);
    coMonitoringInit(t, form, line);
    coPdoInit(t, form, line);
    coNmtInit(t, form, line);
}

// The single form is written inside the if block that tests the protocol type, so its code sits
// one level deeper than the body of a line function.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::coIndent(CoForm form)
{
    return form == CoForm::Single ? QStringLiteral("        ") : QStringLiteral("    ");
}

// A stack call: the line function passes its CAN line first.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::coCall(CoForm form, const char *name, const QString &args)
{
    // Example: name coSdoServerInit with args 1u gives coSdoServerInit(1u) in the single form and
    // coSdoServerInit(canLine, 1u) in the other two.
    QString text = QLatin1String(name) + QLatin1Char('(');
    // Without further arguments the comma has to be left out, so coSrdInit becomes
    // coSrdInit(canLine).
    if (form != CoForm::Single)
        text += args.isEmpty() ? QStringLiteral("canLine") : QStringLiteral("canLine, ");
    return text + args + QLatin1Char(')');
}

// Appends the test of retVal that follows a generated stack call. The number passed on is the
// extra indentation, which matches the deeper block of the single form.
template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::coCheck(QString &t, CoForm form) const
{
    this->addRetValHandling(t, form == CoForm::Single ? 4 : 0);
}

// The object dictionary pointers, the SDO servers and the SDO clients.
template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::coSdoInit(QString &t, CoForm form, quint8 line)
{
    // The single form relies on names the enclosing generated function has to declare, among them
    // retVal, serviceInitVars and, with CAN FD, commonInitVars.
    const bool single = form == CoForm::Single;
    const QString in = coIndent(form);
    auto check = [this, &t, form] { coCheck(t, form); };
    auto call = [form](const char *name, const QString &args = QString()) { return coCall(form, name, args); };

    if (single)
        t += QLatin1String("        /* variable initialization */\n        coCanOpenStackVarInit(&serviceInitVars);\n");

    quint16 offset = 0, objects = 0, subs = 0;
    lineCounts(line, offset, objects, subs);
    t += in + QLatin1String("/* initialize object dictionary variables and pointers */\n");
    if (single)
        t += QStringLiteral("        coOdInitOdPtr(&od_assign[0], %1, od_description, %2, NULL, &od_data_variables);\n\n")
                 .arg(objects)
                 .arg(subs);
    else
        t += QStringLiteral("    coOdInitOdPtr(canLine, &od_assign[%1], %2, od_description, %3, NULL, "
                            "&od_data_variables);\n\n")
                 .arg(offset)
                 .arg(objects)
                 .arg(subs);

    // The first SDO server is written without looking for its object in the project. Combined
    // lines take the classic server even when CAN FD is on; canFd is raised by doJob() from the
    // project setting.
    if (!this->canFd || form == CoForm::Combined) {
        t += QLatin1String("    /* initialize sdo server(s) */\n    retVal = ") + call("coSdoServerInit", QStringLiteral("1u"))
             + QLatin1String(";\n");
        check();
    } else if (form == CoForm::Line) {
        // This text carries its own test of retVal, so the branch does not use check().
        t += QLatin1String("    /* initialize usdo server(s) */\n    retVal = coUsdoServerInit(canLine);\n"
                           "    if (retVal != RET_OK) {\n       return(retVal);\n    }\n");
    } else {
        // With CAN FD the single start picks the server kind at run time from fdMode[0]. The else
        // line of the generated code lies inside the #ifdef, so the braces balance whether or not
        // CO_SDO_SERVER_CNT is defined. Moving either directive breaks one of the two builds.
        t += QLatin1String("    /* initialize (u)sdo server(s) */\n    if (commonInitVars.fdMode[0] == CO_TRUE) {\n"
                           "       retVal = coUsdoServerInit();\n       if (retVal != RET_OK) {\n"
                           "           return(retVal);\n       }\n#ifdef CO_SDO_SERVER_CNT\n    } else {\n"
                           "        retVal = coSdoServerInit(1);\n       if (retVal != RET_OK) {\n"
                           "           return(retVal);\n       }\n#endif /* CO_SDO_SERVER_CNT */\n    }\n");
        check();
    }
    // Further servers are numbered from 2, because number 1 was written above: 0x1201 - 0x11FF =
    // 2, and the last index 0x127F gives 128.
    for (quint16 index : this->database->getIndices(line, 0x1201, 0x127F)) {
        t += in + QLatin1String("retVal = ") + call("coSdoServerInit", QStringLiteral("%1u").arg(index - 0x11FF))
             + QLatin1String(";\n");
        check();
    }
    if (this->database->existIndex(line, 0x1280))
        t += in + QLatin1String("/* initialize sdo clients(s) */\n");
    // Clients have no fixed first entry and count from 1: 0x1280 - 0x127F = 1, up to 128 for
    // 0x12FF.
    for (quint16 index : this->database->getIndices(line, 0x1280, 0x12FF)) {
        t += in + QLatin1String("retVal = ") + call("coSdoClientInit", QStringLiteral("%1u").arg(index - 0x127F))
             + QLatin1String(";\n");
        check();
    }
}

// Error control (heartbeat or node guarding), emergency producer, SYNC,
// emergency consumer and TIME.
template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::coMonitoringInit(QString &t, CoForm form, quint8 line)
{
    const QString in = coIndent(form);
    auto check = [this, &t, form] { coCheck(t, form); };
    auto call = [form](const char *name, const QString &args = QString()) { return coCall(form, name, args); };
    auto exists = [this, line](quint16 index) { return this->database->existIndex(line, index); };
    auto subCount = [this, line](quint16 index) { return this->database->getSubIndices(line, index, 0).size(); };
    // Looks up where sub-index 0 of the object is placed in the generated constant array. An
    // object without a recorded position yields 0, which can't be told apart from a real position
    // 0, so callers first test that the object exists.
    auto constPosition = [this, line](quint16 index) {
        return this->constPositions.value(ObjDictGenerator::key(line, index, 0), 0);
    };

    // Sub-index 0 of 0x1016 holds the number of entries and is no consumer itself, so four
    // sub-indices mean three heartbeat consumers. The test keeps an empty list at 0 instead of -1.
    const int consumers = subCount(0x1016) & 0xFF;
    const int heartbeats = consumers > 0 ? consumers - 1 : 0;
    // The heartbeat producer wins when a line has both objects. Its time is read from od_const_u16
    // when the generated code runs, while node guarding passes a literal 0 as producer time. Both
    // pass the same consumer count.
    if (exists(0x1017)) {
        t += in + QLatin1String("/* initialize error control */\n");
        t += in + QLatin1String("retVal = ")
             + call("coErrorCtrlInit", QStringLiteral("od_const_u16[%1], %2u").arg(constPosition(0x1017)).arg(heartbeats))
             + QLatin1String(";\n");
        check();
    } else if (exists(0x100C)) {
        t += in + QLatin1String("/* initialize error control (Node Guarding) */\n");
        t += in + QLatin1String("retVal = ") + call("coErrorCtrlInit", QStringLiteral("0, %1u").arg(heartbeats))
             + QLatin1String(";\n");
        check();
    }
    if (exists(0x1014)) {
        t += in + QLatin1String("/* initialize emergency */\n") + in + QLatin1String("retVal = ")
             + call("coEmcyProducerInit") + QLatin1String(";\n");
        check();
    }
    // The COB-ID is not written as a number but read from od_const_u32, so the call follows the
    // constant table of the same generated file.
    if (exists(0x1005)) {
        t += in + QLatin1String("/* initialize sync */\n") + in + QLatin1String("retVal = ")
             + call("coSyncInit", QStringLiteral("od_const_u32[%1]").arg(constPosition(0x1005))) + QLatin1String(";\n");
        check();
    }
    if (exists(0x1028)) {
        t += QLatin1String("\n") + in + QLatin1String("/* initialize EMCY consumer */\n") + in + QLatin1String("retVal = ")
             + call("coEmcyConsumerInit", QStringLiteral("%1u").arg(quint8(subCount(0x1028) - 1)))
             + QLatin1String(";\n");
        check();
    }
    if (exists(0x1012)) {
        // The two top bits of the TIME COB-ID are evaluated now and written as fixed flags: bit 30
        // (producer) first, then bit 31 (consumer). A value of 0x80000100 has only bit 31 set and
        // gives false, then true. A changed value in the project takes effect only after
        // generating again.
        const quint32 time = quint32(ObjDictText::valueOf(CAN::UNSIGNED32, this->database->getSubIndexValue(line, 0x1012, 0)));
        t += QLatin1String("\n") + in + QLatin1String("/* initialize Time service */\n") + in + QLatin1String("retVal = ")
             + call("coTimeInit", ObjDictText::boolText(time & (1u << 30)) + QLatin1String(", ")
                                      + ObjDictText::boolText(time & (1u << 31)))
             + QLatin1String(";\n");
        check();
    }
}

// The PDOs, the SDO requesting device, GFC, the SRDOs and the LED module.
template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::coPdoInit(QString &t, CoForm form, quint8 line)
{
    const QString in = coIndent(form);
    auto check = [this, &t, form] { coCheck(t, form); };
    auto call = [form](const char *name, const QString &args = QString()) { return coCall(form, name, args); };
    auto exists = [this, line](quint16 index) { return this->database->existIndex(line, index); };

    // Transmit PDOs are written before receive PDOs. initTpdo and initRpdo write the call only, so
    // the test of retVal has to be added after each one, or a later call would overwrite a
    // failure.
    for (quint16 index : this->database->getIndices(line, 0x1800, 0x19FF)) {
        this->initTpdo(t, line, index);
        check();
    }
    for (quint16 index : this->database->getIndices(line, 0x1400, 0x15FF)) {
        this->initRpdo(t, line, index);
        check();
    }
    if (exists(0x1F10)) {
        t += QLatin1String("\n") + in + QLatin1String("/* initialize SDO Requesting Device (SRD) */\n") + in
             + QLatin1String("retVal = ") + call("coSrdInit") + QLatin1String(";\n");
        check();
    }
    if (exists(0x1300)) {
        t += QLatin1String("\n") + in + QLatin1String("/* initialize  GFC (Producer, Consumer) */\n") + in
             + QLatin1String("retVal = ") + call("coGfcInit", QStringLiteral("CO_TRUE, CO_TRUE")) + QLatin1String(";\n");
        check();
    }
    // The SRDO number counts from 1: 0x1301 gives 1 and 0x1340 gives 64.
    for (quint16 index : this->database->getIndices(line, 0x1301, 0x1340)) {
        t += QLatin1String("\n") + in + QLatin1String("/* initialize SRDO  */\n") + in + QLatin1String("retVal = ")
             + call("coSrdoInit", QStringLiteral("%1u").arg(index - 0x1300)) + QLatin1String(";\n");
        check();
    }
    // The LED call returns nothing into retVal, so no check follows it.
    if (settingDecimal("event_led") > 0)
        t += in + QLatin1String("/* initialization of LED module */\n") + in + call("coLedInit") + QLatin1String(";\n\n");
}

// LSS, ISO-TP and ID negotiation, the load parameter function of a
// single-line start, and last NMT as master or slave.
template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::coNmtInit(QString &t, CoForm form, quint8 line)
{
    const bool single = form == CoForm::Single;
    const QString in = coIndent(form);
    auto check = [this, &t, form] { coCheck(t, form); };
    auto call = [form](const char *name, const QString &args = QString()) { return coCall(form, name, args); };

    // The NMT role of the line: master, or per line with the value 2.
    const int nmt = settingDecimal("nmtmaster");
    bool master = nmt == 1;
    if (nmt == 2) {
        const QStringList roles = setting("co_ml_ms").split(QLatin1Char(','));
        const int position = single ? 0 : line;
        master = position < roles.size() && quint8(CText::decimal(roles.at(position))) == 1;
    }
    if (settingDecimal("lss_supported") > 0) {
        t += QLatin1String("\n");
        if (nmt == 1)
            t += in + QLatin1String("/* initialize LSS Master */\n") + in + QLatin1String("retVal = ")
                 + call("coLssMasterInit") + QLatin1String(";\n");
        else if (nmt == 0)
            t += in + QLatin1String("/* initialize LSS Slave */\n") + in + QLatin1String("retVal =  ") + call("coLssInit")
                 + QLatin1String(";\n");
        else if (nmt == 2)
            t += in + QLatin1String("retVal = ") + call(master ? "coLssMasterInit" : "coLssInit") + QLatin1String(";\n");
        check();
    }
    if (isoTp()) {
        t += QLatin1String("\n") + in + QLatin1String("/* initialize ISO-TP */\n") + in + QLatin1String("retVal = ")
             + call("isoTpInit") + QLatin1String(";\n");
        check();
    }
    // Combined lines get no ID negotiation call, whatever the setting says.
    if (form != CoForm::Combined && settingDecimal("idnego_supported") > 0) {
        t += QLatin1String("\n") + in + QLatin1String("/* initialization of ID negotiation module */\n") + in
             + call("coIdNegoInit") + QLatin1String(";\n");
        check();
    }
    // Line functions have no pLoadFunction parameter, so this part belongs to the single start. If
    // neither store macro is defined in the target build, the pointer can't be registered. The
    // generated code then refuses a non-NULL pointer with RET_INVALID_PARAMETER, unless the
    // project names its own function in fct_store; in that case the pointer is only marked as
    // used.
    if (single) {
        t += QLatin1String("\n        /* initialize load parameter function */\n"
                           "# if defined(CO_EVENT_DYNAMIC_STORE) || defined(CO_EVENT_PROFILE_STORE)\n"
                           "        retVal = coEventRegister_LOAD_PARA(pLoadFunction);\n"
                           "        if (retVal != RET_OK) {\n            return (retVal);\n        }\n# else\n");
        if (setting("fct_store").trimmed().isEmpty())
            t += QLatin1String("        if (pLoadFunction != NULL) {\n            return RET_INVALID_PARAMETER;\n"
                               "        }\n");
        else
            t += QLatin1String("        (void) pLoadFunction;\n");
        t += QLatin1String("# endif /* CO_EVENT_DYNAMIC_STORE || CO_EVENT_PROFILE_STORE */\n\n");
    }
    t += in + (master ? QLatin1String("/* initialize NMT master */ \n") : QLatin1String("/* initialize NMT slave */ \n"));
    t += in + QLatin1String("retVal = ") + call("coNmtInit", master ? QStringLiteral("1u") : QStringLiteral("0u"))
         + QLatin1String(";\n");
    // More initialization can follow in the same function of a single start: the J1939 block
    // assigns retVal again, so a failure of coNmtInit has to be caught here.
    if (single)
        check();
}

// Writes one function that starts J1939 and then CANopen on the same line. This is the reverse of
// bothStartSingle(), where CANopen comes first.
template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::combinedLineFunction(QString &t, quint8 line)
{
    lineHead(t, line, false);
    t += QLatin1String("RET_T retVal;\n") + UnusedOptions;
    t += QStringLiteral("    retVal = j1939StackInit_line(canLine, &j1939Config_l%1);\n").arg(line);
    this->addRetValHandling(t, 0);
    // The dictionary pointers come from coSdoInit within this call, so no separate CiA 510 part is
    // needed as in j1939LineFunction().
    canopenServices(t, CoForm::Combined, line);
    if (udsEnabled())
        t += udsLines(line, true) + QLatin1Char('\n');
    t += QLatin1String("    return(retVal);\n}\n");
}

// Writes the start function of a line that runs J1939 without CANopen services. UDS comes last,
// after ISO-TP.
template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::j1939LineFunction(QString &t, quint8 line)
{
    lineHead(t, line, this->isV4());
    t += QLatin1String("RET_T retVal;\n") + UnusedOptions;
    t += QStringLiteral("    retVal = j1939StackInit_line(canLine, &j1939Config_l%1);\n").arg(line);
    this->addRetValHandling(t, 0);
    // No CANopen service sets the dictionary pointers on such a line, so CiA 510 support has to do
    // it here, with the same offset and counts as coSdoInit.
    if (cia510()) {
        quint16 offset = 0, objects = 0, subs = 0;
        lineCounts(line, offset, objects, subs);
        t += QStringLiteral("    /* initialize object dictionary variables and pointers CiA 510 */\n"
                            "    coOdInitOdPtr(canLine, &od_assign[%1], %2, od_description, %3, NULL, "
                            "&od_data_variables);\n")
                 .arg(offset)
                 .arg(objects)
                 .arg(subs);
    }
    if (isoTp()) {
        t += QLatin1String("\n    /* initialize ISO-TP */\n    retVal = isoTpInit(canLine);\n");
        this->addRetValHandling(t, 0);
    }
    if (udsEnabled())
        t += udsLines(line, true) + QLatin1Char('\n');
    t += QLatin1String("    return(retVal);\n}\n");
}

// Builds the body of the start function for a device with one line, where the application selects
// the protocols at run time. The caller has to provide the function around it, with pProtType,
// protType and retVal.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::bothStartSingle()
{
    QString t = QStringLiteral("\n    /* check for protocol information */\n    if (pProtType == NULL)  {\n"
                               "        return(RET_INVALID_PARAMETER);\n    }\n    protType = *pProtType;\n\n");
    // The test is a bit mask, so a value with both protocol bits runs both blocks, CANopen first.
    // A single arg() call fills both places of %1.
    t += QStringLiteral("    /* initialize CANopen if requested */\n    if ((protType & %1) == %1)  {\n"
                        "#ifdef CANOPEN_SUPPORTED\n")
             .arg(protBit("CANOPEN"));
    canopenServices(t, CoForm::Single, singleLine());
    // A protocol that is requested but not compiled in ends the start with
    // RET_SERVICE_NOT_INITIALIZED instead of being skipped.
    t += QLatin1String("#else /* CANOPEN_SUPPORTED */\n        return(RET_SERVICE_NOT_INITIALIZED);\n"
                       "#endif /* CANOPEN_SUPPORTED */\n    }\n\n");
    t += QStringLiteral("    /* initialize J1939 if requested */\n    if ((protType & %1) == %1)  {\n"
                        "#ifdef J1939_SUPPORTED\n")
             .arg(protBit("J1939"));
    t += j1939StartSingle();
    t += QLatin1String("#else /* J1939_SUPPORTED */\n        return(RET_SERVICE_NOT_INITIALIZED);\n"
                       "#endif /* J1939_SUPPORTED */\n    }\n\n");
    return t;
}

// Writes the J1939 block of the single start: the common part first, then the line, each left at
// once on failure.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::j1939StartSingle()
{
    // The watchdog name stands alone on its line without a semicolon. This compiles because head()
    // defines the macro as empty when the application has not defined it.
    const QString dog = QLatin1String("    ") + watchdog() + QLatin1Char('\n');
    QString t = QStringLiteral("\tretVal = j1939StackInit_common(&j1939InitVars);\n\tif (retVal != RET_OK) {\n"
                               "\t return(retVal);\n\t}\n")
                + dog;
    t += QLatin1String("\tretVal = j1939StackInit_line(&j1939Config);\n\tif (retVal != RET_OK) {\n"
                       "\t return(retVal);\n\t}\n")
         + dog;
    if (cia510()) {
        quint16 offset = 0, objects = 0, subs = 0;
        lineCounts(singleLine(), offset, objects, subs);
        // The dictionary is set up here only if the CANopen bit is not set, because otherwise the
        // CANopen block before this one has already done it. The arg() calls fill the lowest
        // remaining number each time, so their order has to follow %1 to %4.
        t += QStringLiteral("# ifdef CANOPEN_SUPPORTED\n#  ifdef J1939_CAM11_CAM21_SUPPORTED\n"
                            "\tif ((protType & %1) != %1)  {\n\t\t/* init CANopen OD if CANopen is not active */\n"
                            "\t\ticoOdAccessVarInit();\n"
                            "        coOdInitOdPtr(&od_assign[0], %2, od_description, %3, NULL, &od_data_variables);\n"
                            "        %4\n\t}\n#  endif /*J1939_CAM11_CAM21_SUPPORTED */\n# endif /* CANOPEN_SUPPORTED */\n")
                 .arg(protBit("CANOPEN"))
                 .arg(objects)
                 .arg(subs)
                 .arg(watchdog());
    }
    return t;
}
