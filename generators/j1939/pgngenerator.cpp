/*
 * Generates gen_pgn.c, the C source with the parameter group definitions and the function
 * j1939StackInit. startGeneration first brings the address-claim group in the project up to date
 * through declareIdentify, so that the job reads a complete model; doJob then opens the file and
 * appends the parts one after another. The parts are built as strings and go through write, which
 * drops them silently when no file is open. The dialect chosen at construction selects the stack's
 * macro and function names and the common helper class.
 */
#include "pgngenerator.h"

#include "commongeneratorhelper.h"
#include "commongeneratorhelperv4.h"
#include "ctext.h"
#include "generatorregistry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QLocale>
#include "outputfile.h"
#include <QTextStream>

namespace {

const quint8 Transmit = 0x55;
const quint32 AddressClaimPgn = 60928;

// One NAME field of the address-claim PGN, from its lowest bit upwards.
struct NameField
{
    quint32 spn;
    const char *name;
    quint16 dataType;
    const char *setting; // per-line J1939 setting; null: fixed or addresscapable
};

// The rows follow the bit position, not the SPN number: 2840 stands before 2839, and the reserved
// bit carries number 0. declareIdentify adds them in this order.
const NameField nameFields[] = {
    {2837, "Identity Number", 119, "identitynumber"},
    {2838, "Manufacturer Code", 108, "manufacturercode"},
    {2840, "ECU Instance", 101, "ecuinstance"},
    {2839, "Function Instance", 103, "functioninstance"},
    {2841, "Function", 5, "function"},
    {0, "reserved", 1, nullptr},
    {2842, "Vehicle System", 105, "vehiclesystem"},
    {2843, "Vehicle System Instance", 102, "vehicleinstance"},
    {2846, "Industry Group", 101, "industrygroup"},
    {2844, "Addr Claiming Supported", 1, nullptr},
};

// Creates the classic dialect, because the default constructor delegates with Dialect::Classic.
const GeneratorRegistration registration(
    QStringLiteral("PGNGenerator"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new PGNGenerator; }, {}, {}});

} // namespace

PGNGenerator::PGNGenerator()
    : PGNGenerator(Dialect::Classic)
{
}

PGNGenerator::PGNGenerator(Dialect dialect)
    : mDialect(dialect)
{
}

PGNGenerator::~PGNGenerator() = default;

// Strict ordering by line, direction, kind, group and last number, so that sorted keys keep the
// slots of one group together. A field added to the key must be compared here too, or keys
// differing only in it would count as equal.
bool PGNGenerator::SlotKey::operator<(const SlotKey &o) const
{
    if (line != o.line)
        return line < o.line;
    if (direction != o.direction)
        return direction < o.direction;
    if (kind != o.kind)
        return kind < o.kind;
    if (group != o.group)
        return group < o.group;
    return number < o.number;
}

QLatin1String PGNGenerator::stackName(StackName which) const
{
    // Classic stack, V4 stack; in the order of StackName.
    static const char *const names[2][4] = {
        {"CO_CONST", "CO_HANDLE_WATCHDOG", "commonStackInit", "CO_MULTI_LINE_CNT"},
        {"CORE_CONST", "CORE_HANDLE_WATCHDOG", "coreStackInit", "CAN_MULTI_LINE_CNT"},
    };
    return QLatin1String(names[isV4() ? 1 : 0][int(which)]);
}

QString PGNGenerator::outputPath() const
{
    return outputDirectory + QStringLiteral("/gen_pgn.c");
}

bool PGNGenerator::checkWritability()
{
    return isTargetWritable(outputPath());
}

quint8 PGNGenerator::startGeneration()
{
    return startJobThread(QStringLiteral("gen_pgn.c"), [this] {
        // Without a database the preparation is skipped; doJob reports the error.
        if (!database)
            return;
        // The model changes in this thread with writes allowed and other
        // threads held back; afterwards the project stays write-locked
        // until the job takes over the lock (and releases it at its end).
        database->setLockWriteAccess(false);
        database->setBlockUpdates(true);
        declareIdentify(true);
        // The write lock is set again before the other threads are let in, so that none of them
        // can change the project between this preparation and the job.
        database->setLockWriteAccess(true);
        database->setBlockUpdates(false);
    });
}

quint8 PGNGenerator::abortGeneration()
{
    return requestAbort();
}

void PGNGenerator::setOutputFile(QFileDevice *file)
{
    // Redirects the writers to the given file. prepareOutputFile replaces it with the generator's
    // own file, so this serves callers that use the writers without doJob.
    mOutputFile = file;
}

void PGNGenerator::initialze()
{
    if (CText::decimal(database->getJ1939SettingsValue(QStringLiteral("safetysupport"))) > 0)
        mSafetySupport = true;
}

void PGNGenerator::write(const QString &text)
{
    if (!mOutputFile || !mOutputFile->isOpen())
        return;
    // The stream lives for one call and flushes when destroyed, so successive texts reach the file
    // in order and none is pending at the commit. The codec is set explicitly because the default
    // would follow the system locale.
    QTextStream out(mOutputFile.data());
    out.setCodec("UTF-8");
    out << text;
}

int PGNGenerator::lineType(quint8 line) const
{
    return CText::decimal(database->getGeneralSettingsValue(QStringLiteral("line%1type").arg(line)));
}

bool PGNGenerator::isJ1939Line(quint8 line) const
{
    const int type = lineType(line);
    return type == 2 || type == 5;
}

QList<quint8> PGNGenerator::visitedLines() const
{
    QList<quint8> lines;
    for (quint8 line : database->getNodes()) {
        // Leaves the loop at the first line above the limit, which relies on getNodes being in
        // ascending order.
        if (line > MaxLine)
            break;
        lines << line;
    }
    return lines;
}

// ---------------------------------------------------------------------------
// The job
// ---------------------------------------------------------------------------

void PGNGenerator::doJob()
{
    JobScope scope(this);
    if (!database) {
        setError(tr("No project database is set."));
        return;
    }
    const bool multi = isMultiLineDevice(database);
    if (isV4()) {
        // The V4 generator keeps the base's multi-line flag as it was set
        // by its owner, so its key comments take the single-line form.
        if (CText::decimal(database->getJ1939SettingsValue(QStringLiteral("safetysupport"))) > 0)
            mSafetySupport = true;
    } else {
        if (multi)
            multiLine = true;
        initialze();
    }

    // A file that cannot be opened ends the job here, before any part is generated or committed.
    if (!prepareOutputFile(multi))
        return;
    emit progress(25);
    // The calls append to one file, so their order is the order of the C text. Moving one moves
    // its definitions relative to the code that refers to them.
    defineManagedVariables(multi);
    declareMappings(multi);
    emit progress(50);
    defineTransmitPGNs(multi);
    emit progress(70);
    defineReceivePGNs(multi);
    emit progress(90);
    defineIdentify(multi);
    defineJ1939Config(multi);
    // The generated function takes the address of j1939Config, or of j1939Config_l<line> in a
    // multi-line project, so its text must follow their declarations.
    generateStackInit(multi);
    commitOutputFile(mOwnFile.data());
}

bool PGNGenerator::prepareOutputFile(bool)
{
    // Only the existence of this file in the output folder counts; its content is not read. It
    // suppresses the include of stdlib.h.
    const bool noStdlib = QFileInfo::exists(outputDirectory + QStringLiteral("/no_stdlib_include.txt"));
    // The file object of an earlier job is deleted before the same path is opened again.
    if (mOwnFile)
        delete mOwnFile.data();
    mOwnFile = openOutputFile(outputPath());
    // Assigned before the check, so after a failed opening the writers hold null and write nothing
    // instead of appending to a previous target.
    mOutputFile = mOwnFile.data();
    if (!mOwnFile)
        return false;

    QString t = QStringLiteral("/*\n");
    t += QStringLiteral(" * J1939 PGN definitions for %1 - generated by %2 %3")
             .arg(CText::commentSafe(projectName), CText::commentSafe(QCoreApplication::applicationName()),
                  CText::commentSafe(toolVersion));
    t += isV4() ? QLatin1String(" (V4)\n") : QLatin1String("\n");
    t += QLatin1String(" * ")
         + CText::bannerDate()
         + QLatin1Char('\n');
    t += QLatin1String(" */\n\n");
    if (!noStdlib)
        t += QLatin1String("#include <stdlib.h>\n\n");
    t += QLatin1String("#include <gen_define.h>\n");
    t += QLatin1String("#include <j1939_j1939.h>\n");
    if (CText::decimal(database->getGeneralSettingsValue(QStringLiteral("udsserver_supported"))) == 1
        || CText::decimal(database->getGeneralSettingsValue(QStringLiteral("udsclient_supported"))) == 1)
        t += QLatin1String("#include <iso_tp.h>\n#include <uds_uds.h>\n");
    t += QLatin1String("#include <gen_extern_decl.h>\n");
    t += QLatin1String("\n");
    const QString constName = stackName(StackName::Const);
    t += QLatin1String("/* definition of memory specifier */\n");
    // The #ifndef lets a definition from the headers included above, or from the compiler's
    // command line, take precedence over this fallback.
    t += QStringLiteral("#ifndef %1\n#define %1 const\n#endif\n\n").arg(constName);
    const QString watchdog = stackName(StackName::HandleWatchdog);
    t += QLatin1String("/* definition of watchdog handle during initialization */\n");
    t += QStringLiteral("#ifndef %1\n#define %1\n#endif /* %1 */\n\n").arg(watchdog);
    t += QLatin1String("\n");
    write(t);
    return true;
}

QString PGNGenerator::indexStrFromKey(quint64 key) const
{
    const quint64 line = key >> 56;
    const quint64 group = (key >> 24) & 0xFFFFFFFFu;
    const quint64 number = key & 0xFFFFFFu;
    if (multiLine)
        return tr(" /* %1-%2:%3 */").arg(line).arg(group).arg(number);
    return tr(" /* %1:%2 */").arg(group).arg(number);
}

// ---------------------------------------------------------------------------
// Address-claim parameter group
// ---------------------------------------------------------------------------

bool PGNGenerator::declareIdentify(bool)
{
    // metaObject is virtual, so a derived class with its own meta-object translates and logs under
    // its own name.
    const char *context = metaObject()->className();
    const QByteArray signature = QByteArray("bool ") + context + "::declareIdentify(bool)";
    // The lines whose group was added or brought up to date: a change of the
    // project like any other, named once in the output.
    QStringList changedLines;
    for (quint8 line : visitedLines()) {
        const int type = lineType(line);
        // A J1939 line qualifies by its type alone; a line of another type needs at least two
        // transmit PGNs.
        if (type != 2 && type != 5 && database->getPGNs(line, Transmit, false).size() < 2)
            continue;

        ObjectDataBase::PGN pgn;
        pgn.number = AddressClaimPgn;
        pgn.name = QCoreApplication::translate(context, "Address Claiming");
        pgn.desc = QCoreApplication::translate(context, "This PGN is used to send the Address Claiming.");
        pgn.priority = 6;
        pgn.inhibittime_ms = 250;
        pgn.direction = Transmit;
        // Whether the project changed is judged by this counter, not by the results of addPGN and
        // addSPN, which are only logged. A line whose count stays the same is left out of the
        // hint.
        const quint64 writesBefore = database->writeCount();
        const bool added = database->addPGN(line, AddressClaimPgn, pgn);
        qDebug() << signature.constData() << "add Address Claiming PGN returns: " << added;

        // One record is reused for all fields, so whatever differs between them must be set anew
        // in every round, or the previous field's value would carry over.
        ObjectDataBase::SPN spn;
        spn.pgnnumber = AddressClaimPgn;
        spn.direction = Transmit;
        spn.implementation = 0;
        bool last = false;
        for (const NameField &field : nameFields) {
            spn.datatype = field.dataType;
            spn.spnnumber = field.spn;
            spn.name = QLatin1String(field.name);
            // The default comes from one of three sources: the line's own setting, the
            // project-wide addresscapable setting for SPN 2844, or a constant 0 for the reserved
            // bit. addresscapable is reduced to one bit: "3" becomes "1", while empty or
            // non-numeric text becomes "0".
            if (field.setting)
                spn.defaultvalue = database->getJ1939SettingsValueLine(QLatin1String(field.setting), line);
            else if (field.spn == 2844)
                spn.defaultvalue = database->getJ1939SettingsValue(QStringLiteral("addresscapable"))
                                               .trimmed()
                                               .toUInt(nullptr, 10)
                                           != 0
                                       ? QStringLiteral("1")
                                       : QStringLiteral("0");
            else
                spn.defaultvalue = QStringLiteral("0");
            last = database->addSPN(line, AddressClaimPgn, Transmit, field.spn, spn);
        }
        qDebug() << signature.constData() << "add Address Claiming last SPN returns: " << last;
        if (database->writeCount() != writesBefore)
            changedLines << QString::number(line);
    }
    if (!changedLines.isEmpty())
        addHint(tr("The Address Claiming parameter group (PGN %1) was written into the project on line %2.")
                    .arg(AddressClaimPgn)
                    .arg(changedLines.join(QStringLiteral(", "))));
    return true;
}

// ---------------------------------------------------------------------------
// Stack initialisation function
// ---------------------------------------------------------------------------

namespace {

// Written after the retVal assignments below, so the generated function returns the first error
// and skips the remaining steps.
const char *const retValCheck = "\tif (retVal != RET_OK) {\n\t\treturn(retVal);\n\t}\n";

// One text of the common generator helper of the stack generation, made
// for that one text and released right after.
template <typename Text>
QString commonText(ObjectDataBase *database, bool v4, Text text)
{
    // The temporary helper lives until the end of the return statement, so the callback may use it
    // freely but must not keep a reference to it. The cast to the base lets one callback serve
    // both helper classes.
    if (v4)
        return text(static_cast<const CommonGeneratorHelperBase &>(CommonGeneratorHelperV4(database)));
    return text(static_cast<const CommonGeneratorHelperBase &>(CommonGeneratorHelper(database)));
}

} // namespace

bool PGNGenerator::generateStackInit(bool multi)
{
    // Assembles the whole function in one string and writes it once at the end. The generated
    // calls run from the common part through the J1939 service part and the single lines to the
    // object dictionary, with a check of retVal between them.
    auto general = [this](const char *key) { return database->getGeneralSettingsValue(QLatin1String(key)); };
    auto j1939 = [this](const char *key) { return database->getJ1939SettingsValue(QLatin1String(key)); };
    const bool canFd = CText::decimal(general("canfd_supported")) > 0;
    // Only the value 1 selects the new structure, whereas canfd_supported and safetysupport count
    // for any value above 0.
    const bool newInit = general("new_init_structure").trimmed().toUInt(nullptr, 10) == 1;
    const bool safety = CText::decimal(j1939("safetysupport")) > 0;
    const bool uds = CText::decimal(general("udsserver_supported")) == 1
                     || CText::decimal(general("udsclient_supported")) == 1;
    const bool odInit = CText::cUnsigned(j1939("cia510serversupport")) == 1;
    // Written without a semicolon because the macro expands to nothing unless it was defined
    // elsewhere.
    const QString watchdog = QLatin1Char('\t') + stackName(StackName::HandleWatchdog) + QLatin1Char('\n');

    // Lines that get their own calls: the J1939 lines of the walk.
    QList<quint8> lines;
    for (quint8 line : visitedLines()) {
        if (isJ1939Line(line))
            lines << line;
    }

    QString t = QStringLiteral("\n/*  J1939 stack initialization function */\n\nRET_T j1939StackInit(\n");
    // With CAN FD the caller passes the modes as an array, so the signature of the generated
    // function depends on the project setting.
    t += canFd ? QLatin1String("\tBOOL_T *pModes\n") : QLatin1String("\tvoid\n");
    t += QLatin1String("\t)\n{\nRET_T retVal;\n");
    // The loop counter only where the FD-mode copy loops over the lines.
    if (canFd && multi && newInit)
        t += QLatin1String("UNSIGNED8 i;\n");

    if (newInit) {
        quint8 version = 0;
        // commonText hands back only the text, so the version leaves the callback through the
        // captured reference. It is set by the time the call returns and can be used in the
        // initialiser below.
        t += commonText(database, isV4(), [&version](const CommonGeneratorHelperBase &h) {
            version = h.getInitStructVersion(CommonGeneratorHelperBase::InitStructJ1939);
            return h.getCommonInitVars();
        });
        t += stackName(StackName::Const) + QLatin1String(" J1939_SERVICE_INIT_VAL_T\tserviceInitVars = {\n");
        t += QStringLiteral("\t%1u,\n").arg(version);
        t += QLatin1String("\t{ J1939_RECEIVE_PGN_COUNTS },\n\t{ J1939_TRANSMIT_PGN_COUNTS },\n"
                           "\t{ J1939_SSDO_COUNTS },\n\t{ J1939_CSDO_COUNTS }");
        // Each optional part brings its own leading comma, so the list is well formed with none,
        // one or both of them. The initialiser is positional: the order of the parts must match
        // the members of the structure.
        if (safety)
            t += QLatin1String(",\n\t{ J1939_SDG_TRANS_COUNTS },\n\t{ J1939_SDG_REC_COUNTS }");
        if (canFd)
            t += QLatin1String(",\n\t{ J1939_DEST_BUFFER_COUNTS }\n");
        t += QLatin1String("};\n\n");
        if (canFd) {
            // A null pModes leaves the modes as commonInitVars was initialised. Otherwise the
            // array needs one entry per line in a multi-line project, while only entry 0 is read
            // in a single-line one.
            t += QLatin1String("\tif (pModes != NULL) {\n");
            if (multi)
                t += QStringLiteral("\t\tfor (i = 0; i < %1; i++)  {\n"
                                    "\t\t\tcommonInitVars.fdMode[i] = pModes[i];\n\t\t}\n")
                         .arg(stackName(StackName::MultiLineCount));
            else
                t += QLatin1String("\t\tcommonInitVars.fdMode[0] = pModes[0];\n");
            t += QLatin1String("\t}\n");
        }
    } else {
        // This form carries the receive, transmit and COB buffer counts itself, because no common
        // initialisation call is generated without the new structure.
        t += QLatin1String("const J1939_SERVICE_INIT_VAL_T\tserviceInitVars = {\n\t3u,\n"
                           "\t{ CO_REC_BUFFER_COUNTS },\n\t{ CO_TR_BUFFER_COUNTS },\n\t{ CO_COB_COUNTS },\n"
                           "\t{ J1939_RECEIVE_PGN_COUNTS },\n\t{ J1939_TRANSMIT_PGN_COUNTS }\n};\n\n");
    }

    if (uds)
        t += commonText(database, isV4(), [](const CommonGeneratorHelperBase &h) { return h.getUDSInitStructures(); })
             + QLatin1Char('\n');
    // Tied to the same condition as the declaration of commonInitVars above; one without the other
    // would not compile.
    if (newInit) {
        t += QStringLiteral("\tretVal = %1(&commonInitVars);\n").arg(stackName(StackName::CommonStackInit));
        t += QLatin1String(retValCheck);
    }
    t += watchdog;
    t += QLatin1String("\tretVal = j1939StackInit_common(&serviceInitVars);\n");
    t += QLatin1String(retValCheck);
    if (uds)
        t += commonText(database, isV4(), [](const CommonGeneratorHelperBase &h) { return h.getUDSInit_common(); })
             + QLatin1Char('\n');
    t += watchdog;

    if (!multi) {
        t += QLatin1String("\tretVal = j1939StackInit_line(&j1939Config);\n");
        t += QLatin1String(retValCheck);
        if (uds) {
            t += commonText(database, isV4(),
                            [](const CommonGeneratorHelperBase &h) { return h.getUDSInit_lines(0, false); })
                 + QLatin1Char('\n');
            t += watchdog;
        }
    } else {
        for (quint8 line : qAsConst(lines)) {
            t += QStringLiteral("\tretVal = j1939StackInit_line(%1, &j1939Config_l%1);\n").arg(line);
            t += QLatin1String(retValCheck);
            if (uds)
                t += commonText(database, isV4(),
                                [line](const CommonGeneratorHelperBase &h) { return h.getUDSInit_lines(line, true); })
                     + QLatin1Char('\n');
            t += watchdog;
        }
    }
    t += watchdog;

    // Stands after the line calls, so the dictionaries are set up once all lines are initialised.
    // A multi-line project gets one call per J1939 line.
    if (odInit) {
        t += QLatin1String("\n\t/* initialize object dictionary for CiA510 server */\n");
        if (!multi) {
            t += QLatin1String("\tretVal = j1939OdInit();\n");
            t += QLatin1String(retValCheck);
        } else {
            for (quint8 line : qAsConst(lines)) {
                t += QStringLiteral("\tretVal = j1939OdInit(%1);\n").arg(line);
                t += QLatin1String(retValCheck);
                t += watchdog;
            }
        }
    }
    // Reached in the generated code only when none of the checks above has returned an error.
    t += QLatin1String("\n\treturn RET_OK;\n}\n");
    write(t);
    return true;
}
