// The job of the multi-protocol generators, the head of their file, the
// indication table and the dictionary counts.

#include "multiprogeneratorbase.h"

#include "ctext.h"
#include "generatednames.h"
#include "objdictgenerator_p.h"
#include "objdictgeneratorv4.h"
#include "pgngenerator.h"
#include "pgngeneratorv4.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include "outputfile.h"

// CAN FD starts switched off and is raised in doJob() once the project settings can be read.
template <class DictBase, class Pgn>
MultiProGeneratorBase<DictBase, Pgn>::MultiProGeneratorBase()
    : DictBase(false), mPgn(new Pgn)
{
    this->canFd = false;
}

template <class DictBase, class Pgn>
MultiProGeneratorBase<DictBase, Pgn>::~MultiProGeneratorBase() = default;

// Picks a name by stack generation and purpose. The enum value is used directly as the column, so
// a new MpName entry needs a string at the same position in both rows. The returned QLatin1String
// doesn't copy the text; it stays valid because the literals have static storage.
template <class DictBase, class Pgn>
QLatin1String MultiProGeneratorBase<DictBase, Pgn>::mpName(MpName which) const
{
    // Classic stack, V4 stack; in the order of MpName.
    static const char *const names[2][6] = {
        {"MP_PROT_TYPE_", "MP_PROTOCOL_TYPE_T", "CO_LINE", "CO_LINE_TYPE", "CO_MULTI_LINE_CNT", "ico_"},
        {"CORE_PROT_TYPE_", "CORE_PROTOCOL_TYPE_T", "CAN_LINE", "CAN_LINE_TYPE", "CAN_MULTI_LINE_CNT", "icore_"},
    };
    return QLatin1String(names[this->isV4() ? 1 : 0][int(which)]);
}

// The name of the watchdog macro that head() defines and the start code repeats between its steps.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::watchdog() const
{
    return this->stackName(ObjDictGenerator::StackName::HandleWatchdog);
}

// Joins prefix and protocol, so "J1939" gives MP_PROT_TYPE_J1939 on the classic stack and
// CORE_PROT_TYPE_J1939 on V4.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::protBit(const char *protocol) const
{
    return mpName(MpName::ProtType) + QLatin1String(protocol);
}

// ---------------------------------------------------------------------------
// Settings and lines
// ---------------------------------------------------------------------------

template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::setting(const char *key) const
{
    return this->database->getGeneralSettingsValue(QLatin1String(key));
}

// Reads a general setting as a number. It needs a database, as setting() does not test for one.
template <class DictBase, class Pgn>
int MultiProGeneratorBase<DictBase, Pgn>::settingDecimal(const char *key) const
{
    return CText::decimal(setting(key));
}

template <class DictBase, class Pgn>
int MultiProGeneratorBase<DictBase, Pgn>::lineType(quint8 line) const
{
    return CText::decimal(this->database->getGeneralSettingsValue(QStringLiteral("line%1type").arg(line)));
}

// Only the exact value 1 of either setting switches UDS on, unlike canFdEnabled(), which takes any
// value above 0.
template <class DictBase, class Pgn>
bool MultiProGeneratorBase<DictBase, Pgn>::udsEnabled() const
{
    return settingDecimal("udsserver_supported") == 1 || settingDecimal("udsclient_supported") == 1;
}

template <class DictBase, class Pgn>
bool MultiProGeneratorBase<DictBase, Pgn>::canFdEnabled() const
{
    return settingDecimal("canfd_supported") > 0;
}

// Accepts surrounding blanks but no other text: " 1 " counts as set, while "1x" fails to convert
// and counts as not set.
template <class DictBase, class Pgn>
bool MultiProGeneratorBase<DictBase, Pgn>::newInitStructures() const
{
    bool ok = false;
    return setting("new_init_structure").trimmed().toUInt(&ok, 10) == 1 && ok;
}

// This switch lives in the J1939 settings, not in the general settings that setting() reads.
template <class DictBase, class Pgn>
bool MultiProGeneratorBase<DictBase, Pgn>::cia510() const
{
    return CText::cUnsigned(this->database->getJ1939SettingsValue(QStringLiteral("cia510serversupport"))) == 1;
}

// Only the low byte of the connection count matters: 1 switches ISO-TP on, while 256 masks to 0
// and leaves it off.
template <class DictBase, class Pgn>
bool MultiProGeneratorBase<DictBase, Pgn>::isoTp() const
{
    return (ObjDictText::cSigned32(setting("isotp_connection_cnt"), 0) & 0xFF) != 0;
}

template <class DictBase, class Pgn>
QList<quint8> MultiProGeneratorBase<DictBase, Pgn>::lines() const
{
    return AbstractGenerator::realLines(this->database.data());
}

template <class DictBase, class Pgn>
quint8 MultiProGeneratorBase<DictBase, Pgn>::singleLine() const
{
    const QList<quint8> all = lines();
    return all.isEmpty() ? 0 : all.first();
}

// The lines that get a mpStackInit_line function: one of the four types handled here and a number
// below 32. doJob() reports lines of these types from 32 on with a hint, using the same type test,
// so both places have to be changed together.
template <class DictBase, class Pgn>
QList<quint8> MultiProGeneratorBase<DictBase, Pgn>::functionLines() const
{
    QList<quint8> result;
    for (quint8 line : lines()) {
        const int type = lineType(line);
        if (line < 32 && (type == 1 || type == 2 || type == 4 || type == 5))
            result << line;
    }
    return result;
}

// Derives the protocol flags and the multi-line flag from the project. It has to run before
// outputPath() and head(), which depend on them, and it starts from false so that a second run
// keeps nothing of the first.
template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::deriveFlags()
{
    mCanopen = mJ1939 = mRawCan = mRawCanOnly = false;
    // The file of the run decides multi-line as the configuration header
    // does: two or more real lines, or the forced setting.
    this->multiLine = AbstractGenerator::isMultiLineDevice(this->database.data());
    for (quint8 line : lines()) {
        const int type = lineType(line);
        // Type 5 sets the CANopen flag but not the J1939 flag, which only type 2 sets.
        mCanopen = mCanopen || type == 1 || type == 5;
        mRawCan = mRawCan || type == 4;
        mJ1939 = mJ1939 || type == 2;
    }
    mRawCanOnly = this->multiLine ? (mRawCan && !mCanopen && !mJ1939) : mRawCan;
}

// The file name depends on mRawCanOnly, so the result is only valid after deriveFlags().
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::outputPath() const
{
    return this->outputDirectory + (mRawCanOnly ? QStringLiteral("/gen_rawcan.c") : QStringLiteral("/gen_mp.c"));
}

// Finds where the rows of a line begin in the shared assign table and how many rows it has. The
// offset adds up the rows of all lower line numbers and doesn't depend on the order of the plans.
// A line without a plan gets 0 objects and 0 descriptions, but still the offset of the lines
// before it.
template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::lineCounts(quint8 line, quint16 &offset, quint16 &objects, quint16 &subs)
{
    int before = 0;
    objects = subs = 0;
    for (const ObjDictGenerator::LinePlan &plan : this->linePlans()) {
        if (plan.line < line)
            before += plan.assignRows;
        if (plan.line == line) {
            objects = quint16(plan.assignRows);
            subs = quint16(plan.descRows);
        }
    }
    offset = quint16(before);
}

// ---------------------------------------------------------------------------
// Start and job
// ---------------------------------------------------------------------------

template <class DictBase, class Pgn>
bool MultiProGeneratorBase<DictBase, Pgn>::checkWritability()
{
    // Without a project the flags can't be derived, so the usual file name is tested. With one,
    // the flags are refreshed first, because the settings decide which of the two files would be
    // written.
    if (!this->database)
        return this->isTargetWritable(this->outputDirectory + QStringLiteral("/gen_mp.c"));
    deriveFlags();
    return this->isTargetWritable(outputPath());
}

template <class DictBase, class Pgn>
quint8 MultiProGeneratorBase<DictBase, Pgn>::startGeneration()
{
    return this->startJobThread(QStringLiteral("gen_mp.c"), [this] {
        if (!this->database)
            return;
        // The PGN generator works on the same database and has to agree with this class on
        // multi-line mode, so both are handed over before it declares anything.
        deriveFlags();
        mPgn->setDataBase(this->database.data());
        mPgn->multiLine = this->multiLine;
        // The model changes in this thread with writes allowed and other
        // threads held back, as for the J1939 source of its own.
        this->database->setLockWriteAccess(false);
        // Updates are blocked only around declareIdentify(). The lock and the block are put back
        // right after it, so a new change to the project has to be made between these calls.
        this->database->setBlockUpdates(true);
        mPgn->declareIdentify(true);
        this->database->setLockWriteAccess(true);
        this->database->setBlockUpdates(false);
        // What it wrote into the project is named also when the job fails.
        takeMemberHints();
    });
}

// Copies the hints of the PGN generator that were not copied before. The counter makes repeated
// calls harmless: with 2 taken and 5 present, only the entries 2 to 4 are added. It is called
// after the start and again at the end of the job.
template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::takeMemberHints()
{
    const QStringList hints = mPgn->getHints();
    for (int i = mMemberHintsTaken; i < hints.size(); ++i)
        this->addHint(hints.at(i));
    mMemberHintsTaken = hints.size();
}

template <class DictBase, class Pgn>
quint8 MultiProGeneratorBase<DictBase, Pgn>::abortGeneration()
{
    return this->requestAbort();
}

template <class DictBase, class Pgn>
void MultiProGeneratorBase<DictBase, Pgn>::doJob()
{
    // The scope has to be declared before memberHints. C++ destroys local objects in reverse
    // order, so the hints are taken while the job is still open, also on the early returns below.
    typename DictBase::JobScope scope(this);
    // The PGN generator's hints of the job are taken on every way out,
    // before the scope ends the job and its hints are printed.
    struct MemberHints
    {
        MultiProGeneratorBase *generator;
        ~MemberHints() { generator->takeMemberHints(); }
    } memberHints{this};
    if (!this->database) {
        this->setError(QCoreApplication::translate("MultiProGenerator", "No project database is set."));
        return;
    }
    // This also derives the flags anew and writes the head, so everything below appends to a file
    // that is already open.
    if (!prepareOutputFile())
        return;

    // Both generators write into the same file. The PGN generator only borrows the pointer, so it
    // has to be set again for each job, after prepareOutputFile() has opened the new file.
    mPgn->setOutputFile(this->outputFile.data());
    if (canFdEnabled())
        this->canFd = true;
    // Safe PGNs stay out of the ordinary tables in both generations.
    mPgn->initialze();
    const bool multi = this->multiLine;
    // The order of these calls is the order of the tables in the generated file, and C needs a
    // definition before its use.
    mPgn->defineManagedVariables(multi);
    mPgn->declareMappings(multi);
    mPgn->defineIdentify(multi);
    mPgn->defineTransmitPGNs(multi);
    mPgn->defineReceivePGNs(multi);
    // From here on the flag tells whether a J1939 configuration was written.
    mJ1939 = mPgn->defineJ1939Config(multi);

    // The dictionary part is written if at least one line has type 1 or 5. The flag still has the
    // value from deriveFlags(), unlike mJ1939, which was replaced just above.
    if (mCanopen) {
        this->defineManagedVariables();
        this->defineAllConsts();
        this->defineApplicationVariables();
        this->describeObjects();
        this->assignObjects();
        this->createMappingTables();
        this->initDataTypeStructure();
    }
    if (mRawCan)
        generateCANRawConfigurations();
    // The start functions come after the tables, since they refer to od_assign, od_description and
    // the constant arrays.
    generateMPInit();
    this->overwrite301();

    // These lines are otherwise left out without a sign, as functionLines() skips them. The hint
    // does not stop the job.
    for (quint8 line : lines()) {
        const int type = lineType(line);
        if (line >= 32 && (type == 1 || type == 2 || type == 4 || type == 5))
            this->addHint(QCoreApplication::translate("MultiProGenerator",
                                                      "Line %1 gets no initialization function in gen_mp.c: "
                                                      "only lines 0 to 31 are started.")
                              .arg(line));
    }
    // The file is committed only when the job gets this far; the early returns above leave before
    // it.
    this->commitOutputFile(dynamic_cast<OutputFile *>(this->outputFile.data()));
}

// ---------------------------------------------------------------------------
// Head, gen_user.h, indication table and counts
// ---------------------------------------------------------------------------

template <class DictBase, class Pgn>
bool MultiProGeneratorBase<DictBase, Pgn>::prepareOutputFile()
{
    // The mere presence of this file in the output directory drops the stdlib include; its content
    // is not read.
    const bool noStdlib = QFileInfo::exists(this->outputDirectory + QStringLiteral("/no_stdlib_include.txt"));
    // Has to come before outputPath(), which chooses between gen_rawcan.c and gen_mp.c by the
    // flags.
    deriveFlags();
    // A file object left from an earlier job is removed before the new one is opened.
    if (this->outputFile)
        delete this->outputFile.data();
    this->outputFile = this->openOutputFile(outputPath());
    if (!this->outputFile)
        return false;
    this->write(head(noStdlib));
    this->write(indicationsAndCounts());
    return true;
}

// Builds everything ahead of the tables: banner, includes, prototypes and macros. It also has an
// effect on disk, as it writes or removes gen_user.h.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::head(bool noStdlib)
{
    using CText::commentSafe;
    const bool v4 = this->isV4();
    QString t = QStringLiteral("/*\n");
    t += mRawCanOnly ? QStringLiteral(" * CAN-ID table + initialization for %1 - generated by %2 %3\n")
                     : QStringLiteral(" * object dictionary + PGN/SPN table + CAN-ID table + initialization for %1 - "
                                      "generated by %2 %3\n");
    // The three texts go into one arg() call, which replaces all places in one pass. With chained
    // calls, a project name containing "%2" would be filled by the next argument.
    t = t.arg(commentSafe(this->projectName), commentSafe(QCoreApplication::applicationName()),
              commentSafe(this->toolVersion));
    t += QLatin1String(" * ") + CText::bannerDate() + QLatin1Char('\n');
    t += QLatin1String(" */\n");
    if (!noStdlib)
        t += QLatin1String("#include <stdlib.h>\n\n");
    t += QLatin1String("#include <gen_define.h>\n");
    t += mRawCanOnly ? QLatin1String("#include <rawcan_rawcan.h>\n") : QLatin1String("#include <mp_mp.h>\n");
    if (udsEnabled())
        t += QLatin1String("#include <iso_tp.h>\n#include <uds_uds.h>\n");
    // Depends on the CANopen flag, so a pure J1939 or raw CAN project does not include the
    // indication header.
    if (mCanopen)
        t += QLatin1String("#include <gen_indication.h>\n");
    // The V4 stack always has the core headers; the classic one on request.
    const QString internal = v4 || setting("use_core_headers") == QLatin1String("1") ? QStringLiteral("icore_")
                                                                                        : QStringLiteral("ico_");
    for (const char *name : {"commtask", "cobhandler", "queue"})
        t += QLatin1String("#include <") + internal + QLatin1String(name) + QLatin1String(".h>\n");
    t += QLatin1String("#include <gen_extern_decl.h>\n");
    if (cia510()) {
        t += QLatin1String("#include <j1939_cam11_cam21.h>\n");
        if (!mRawCanOnly)
            t += QLatin1String("#include <ico_odaccess.h>\n");
    }
    t += QLatin1String("\n");
    if (this->database->existGeneralSettingsValue(QStringLiteral("applicationheader")))
        t += CText::applicationHeaders(setting("applicationheader"));
    t += QLatin1String("\n");
    t += QStringLiteral("/* definition of watchdog handle during initialization */\n#ifndef %1\n#define %1\n"
                        "#endif /* %1 */\n\n")
             .arg(watchdog());
    t += QLatin1String("\n");

    int overwrite = settingDecimal("overwrite_predef");
    // The settings of the single lines count only if the general one is 0. The sum is used just as
    // a yes or no: two lines with the value 1 give 2, which is above 0 like a general 1.
    if (overwrite == 0) {
        for (quint8 line = 0; line < 32; ++line)
            overwrite += CText::decimal(
                this->database->getGeneralSettingsValueLine(QStringLiteral("overwrite_predef"), line));
    }
    if (overwrite + settingDecimal("generate_string_defaults") > 0) {
        t += QLatin1String("#include <gen_user.h>\n");
        this->writeUserHeader();
    } else {
        // A gen_user.h from an earlier run would otherwise stay behind although the generated file
        // no longer includes it.
        QFile::remove(this->outputDirectory + QStringLiteral("/gen_user.h"));
    }

    // Single-line devices get none of these prototypes. The two generations order the first
    // parameters differently: V4 takes the protocol type first, the classic stack the load
    // function. The definitions have to keep the same order.
    if (this->multiLine) {
        t += QLatin1String("/* these functions may be used by the application to initialize only a sub set of all "
                           "lines.*/\n");
        if (mRawCanOnly) {
            t += QLatin1String("RET_T mpStackInit_common(void);\n");
        } else {
            const QString fd = canFdEnabled() ? QStringLiteral(", BOOL_T *pModes") : QString();
            if (v4)
                t += QLatin1String("RET_T mpStackInit_common(CORE_PROTOCOL_TYPE_T *pProtType, "
                                   "CO_EVENT_STORE_T pLoadFunction")
                     + fd + QLatin1String(");\n");
            else
                t += QLatin1String("RET_T mpStackInit_common(CO_EVENT_STORE_T pLoadFunction, "
                                   "MP_PROTOCOL_TYPE_T *pProtType")
                     + fd + QLatin1String(");\n");
        }
        for (quint8 line : functionLines()) {
            t += mRawCanOnly ? QStringLiteral("RET_T mpStackInit_line%1(UNSIGNED8 canLine);").arg(line)
                             : QStringLiteral("RET_T mpStackInit_line%1(UNSIGNED8 canLine, "
                                              "CO_INIT_OPTION_T *pCoOptions);")
                                   .arg(line);
            t += QLatin1String("\n");
        }
        t += QLatin1String("RET_T mpStackInit_finish(void);\n\n");
    }

    using SN = ObjDictGenerator::StackName;
    // Each macro is defined only if the application headers included above have not set it, so
    // this block has to stay behind the includes.
    t += QStringLiteral("/* definition of memory specifier */\n#ifndef %1\n#define %1 const\n#endif\n\n"
                        "/* definition of compiler-specific storage classes */\n#ifndef %2\n#define %2\n#endif\n"
                        "#ifndef %3\n#define %3\n#endif\n\n\n")
             .arg(this->stackName(SN::Const), this->stackName(SN::StorageClass),
                  this->stackName(SN::ConstStorageClass));
    return t;
}

// Writes the indication pointers named in the settings and the table sizes. Rows with an empty
// setting are skipped.
template <class DictBase, class Pgn>
QString MultiProGeneratorBase<DictBase, Pgn>::indicationsAndCounts()
{
    QString t = QStringLiteral("/* definition of static indication function pointers */\n");
    const QString constName = this->stackName(ObjDictGenerator::StackName::Const);
    // The CANopen stack's pointers only; the USDO services have none here.
    for (int row = 0; row < ObjDictText::classicIndicationRowCount; ++row) {
        const QString value = setting(ObjDictText::indicationRows[row].key).trimmed();
        if (!value.isEmpty())
            t += constName + QLatin1Char(' ') + QLatin1String(ObjDictText::indicationRows[row].prefix) + value
                 + QLatin1String(";\n");
    }
    t += QLatin1String("\n/* number of objects */\n");
    // The counts of the row plan the dictionary tables are written from.
    int objects = 0;
    int descriptions = 0;
    // The sums use the same plans as lineCounts(), so the offsets passed at the start stay within
    // the announced size: 40 and 25 assign rows give a count of 65.
    for (const ObjDictGenerator::LinePlan &plan : this->linePlans()) {
        objects += plan.assignRows;
        descriptions += plan.descRows;
    }
    // Without dictionary rows neither macro is defined, rather than being defined as 0.
    if (objects > 0)
        t += QStringLiteral("#define CO_OD_ASSIGN_CNT %1u\n#define CO_OBJ_DESC_CNT %2u\n\n\n")
                 .arg(objects)
                 .arg(descriptions);
    return t;
}

// The options parameter of a line function, which no line function reads:
// marked as used, so that -Wextra builds take the function.
static const QLatin1String UnusedOptions("    (void) pCoOptions; /* currently unused */\n");

#include "multiprogenerator_init_impl.h"
#include "multiprogenerator_lines_impl.h"

// The member definitions are visible only in this source file, so other files can link only
// against the pairs instantiated here; another pair needs its own line. The instantiations come
// after both includes because they need the definitions, and UnusedOptions comes before them
// because a name that doesn't depend on a template parameter is looked up where the template is
// defined.
template class MultiProGeneratorBase<ObjDictGenerator, PGNGenerator>;
// The V4 dictionary generator is paired with the V4 PGN generator.
template class MultiProGeneratorBase<ObjDictGeneratorV4, PGNGeneratorV4>;
