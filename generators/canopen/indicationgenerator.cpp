/*
 * Writes gen_indication.h, the prototypes of the indication functions that the project names in
 * its settings. A table pairs a settings key with a return type and a parameter list, while the
 * function name itself comes from the settings. doJob() checks the database, has
 * prepareOutputFile() open the file and write its head, then walks the table once and writes a
 * prototype for each row that is switched on and named. mOutputFile carries the open file from
 * prepareOutputFile() to the commit that ends the job.
 */
#include "indicationgenerator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include "outputfile.h"
#include <QTextStream>

#include "generatorregistry.h"
#include "objdictgenerator_p.h"
#include "objectdatabase.h"

namespace {

// Always rows depend on their name alone; the other two also need usdo_server_enabled or
// usdo_client_enabled to be on.
enum Group { Always, UsdoServer, UsdoClient };

// The text around the function name. The parameters end with the closing bracket and line end but
// leave out the opening bracket, so that doJob() can put CO_LINE in front of them.
struct Prototype
{
    const char *key;
    const char *returnType;
    const char *parameters;
    Group group;
};

// The indication functions in the order of the header.
const Prototype Prototypes[] = {
    {"fct_sdo_server_read", "RET_T ", "BOOL_T execute, UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 subIndex);\n", Always},
    {"fct_sdo_server_write", "RET_T ", "BOOL_T execute, UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 subIndex);\n", Always},
    {"fct_sdo_server_check_write", "RET_T ",
     "BOOL_T execute, UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 subIndex, const UNSIGNED8 *pData);\n", Always},
    {"fct_pdo", "void ", "UNSIGNED16 pdoNr);\n", Always},
    {"fct_pdo_receive", "void ", "UNSIGNED16 pdoNr);\n", Always},
    {"fct_pdo_sync", "void ", "UNSIGNED16 pdoNr);\n", Always},
    {"fct_nmt", "RET_T ", "BOOL_T execute, CO_NMT_STATE_T nmtState);\n", Always},
    {"fct_errctrl", "void ", "UNSIGNED8 nodeId, CO_ERRCTRL_T errCtrlState, CO_NMT_STATE_T nmtState);\n", Always},
    {"fct_sync", "void ", "UNSIGNED8 syncCounter);\n", Always},
    {"fct_sync_finished", "void ", "UNSIGNED8 syncCounter);\n", Always},
    {"fct_led_green", "void ", "BOOL_T ledState);\n", Always},
    {"fct_led_red", "void ", "BOOL_T ledState);\n", Always},
    {"fct_can", "void ", "CO_CAN_STATE_T canState);\n", Always},
    {"fct_cfgman", "void ",
     "CO_CFG_TRANSFER_T type, UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 sub, UNSIGNED32 reason);\n", Always},
    {"fct_flyma", "void ", "CO_FLYMA_STATE_T state, UNSIGNED8 node, UNSIGNED8 priority);\n", Always},
    {"fct_sdo_client_read", "void ",
     "UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 size, UNSIGNED32 result);\n", Always},
    {"fct_sdo_client_write", "void ", "UNSIGNED8 sdoNr, UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 result);\n",
     Always},
    {"fct_emcy", "RET_T ", "UNSIGNED16 errCode, UNSIGNED8 *addErrorCode);\n", Always},
    {"fct_emcy_consumer", "void ",
     "UNSIGNED8 node, UNSIGNED16 errCode, UNSIGNED8 errorRegister, UNSIGNED8 const *addErrorCode);\n", Always},
    {"fct_time", "void ", "CO_TIME_T *pTime);\n", Always},
    {"fct_store", "RET_T ", "UNSIGNED8 subIndex);\n", Always},
    {"fct_lss", "void ", "CO_LSS_SERVICE_T service, UNSIGNED16 bitrate, UNSIGNED8 *pErrCode, UNSIGNED8 *pErrSpec);\n",
     Always},
    {"fct_lss_master", "void ",
     "CO_LSS_MASTER_SERVICE_T, UNSIGNED16 errorCode, UNSIGNED8 errorSpec, UNSIGNED32 *pIdentity);\n", Always},
    {"fct_comm", "void ", "CO_COMM_STATE_EVENT_T commEvent);\n", Always},
    {"fct_manager", "void ", "UNSIGNED8 node, CO_MANAGER_EVENT_T event);\n", Always},
    {"fct_mpdo", "void ", "UNSIGNED16 pdoNr, UNSIGNED16 index, UNSIGNED8 subIndex);\n", Always},
    {"usdo_server_read_ind_function", "RET_T ",
     "BOOL_T execute, UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex);\n", UsdoServer},
    {"usdo_server_read_finished_ind_function", "void ", "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex);\n",
     UsdoServer},
    {"usdo_server_write_ind_function", "RET_T ",
     "BOOL_T execute, UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex);\n", UsdoServer},
    {"usdo_server_ind_check_write_function", "RET_T ",
     "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex, CO_CONST UNSIGNED8* pData);\n", UsdoServer},
    {"usdo_server_domain_write_ind_function", "RET_T ",
     "UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 domainBufSize, UNSIGNED32 transferSize);\n", UsdoServer},
    {"usdo_server_domain_read_ind_function", "RET_T ",
     "UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 domainBufSize, UNSIGNED32 transferSize);\n", UsdoServer},
    {"usdo_client_read_ind_function", "void ", "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex, RET_T result);\n",
     UsdoClient},
    {"usdo_client_write_ind_function", "void ",
     "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex, RET_T result);\n", UsdoClient},
    {"usdo_client_domain_write_ind_function", "RET_T ",
     "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 domainBufSize, UNSIGNED32 transferSize);\n",
     UsdoClient},
    {"usdo_client_domain_read_ind_function", "RET_T ",
     "UNSIGNED8 nodeId, UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 domainBufSize, UNSIGNED32 transferSize);\n",
     UsdoClient},
};

// Unsigned decimal switch: empty, 0 or not a number is off.
bool switchOn(const QString &text)
{
    bool ok = false;
    // The base is fixed at 10, so "0x1" does not parse and counts as off, while "2" is on.
    const qulonglong value = text.toULongLong(&ok, 10);
    return ok && value != 0;
}

} // namespace

indicationgenerator::indicationgenerator() = default;

// Forms the path in one place, so that the writability test and the later open work on the same
// file.
QString indicationgenerator::outputPath() const
{
    return QStringLiteral("%1/gen_indication.h").arg(outputDirectory);
}

bool indicationgenerator::checkWritability()
{
    return isTargetWritable(outputPath());
}

quint8 indicationgenerator::startGeneration()
{
    return startJobThread(QStringLiteral("gen_indication.h"));
}

quint8 indicationgenerator::abortGeneration()
{
    return requestAbort();
}

// Asks about the rows of all groups, so a name under a usdo key counts even while its switch is
// off. The database must be set; doJob() tests that before it calls.
bool indicationgenerator::staticIndisAvailable() const
{
    for (const Prototype &row : Prototypes) {
        if (!database->getGeneralSettingsValue(QLatin1String(row.key)).isEmpty())
            return true;
    }
    return false;
}

// Writes the comment head and opens the include guard, which doJob() closes after the last
// prototype. On failure mOutputFile is left null and doJob() stops without a commit.
bool indicationgenerator::prepareOutputFile()
{
    OutputFile *file = openOutputFile(outputPath());
    mOutputFile = file;
    if (!file)
        return false;
    // This stream is local: its destructor flushes the head into the file before doJob() writes
    // through a stream of its own.
    QTextStream out(file);
    out.setCodec("UTF-8");
    out << "/*\n";
    out << QStringLiteral(" * static indication definitions for %1 - generated by %2 %3\n")
               .arg(ObjDictText::commentSafe(projectName), QCoreApplication::applicationName(), toolVersion);
    // The C locale gives English day and month names whatever the system language is.
    out << " * " << QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd MMM d hh:mm:ss yyyy"))
        << "\n";
    out << " */\n\n";
    out << "/* protect against multiple inclusion of the file */\n";
    out << "#ifndef GEN_INDICATION\n";
    out << "#define GEN_INDICATION 1\n\n";
    return true;
}

void indicationgenerator::doJob()
{
    JobScope scope(this);
    if (!database) {
        setError(tr("No project database is set."));
        return;
    }
    checkForceMLFlag();
    // Multi-line as every file of the run decides it.
    const bool multiLineForm = isMultiLineDevice(database) || forcedMultiLine;

    if (!prepareOutputFile())
        return;
    QTextStream out(mOutputFile.data());
    out.setCodec("UTF-8");
    emit progress(25);

    if (staticIndisAvailable()) {
        // Both switches are read once before the loop, as several rows share them.
        const bool server = switchOn(database->getGeneralSettingsValue(QStringLiteral("usdo_server_enabled")));
        const bool client = switchOn(database->getGeneralSettingsValue(QStringLiteral("usdo_client_enabled")));
        for (const Prototype &row : Prototypes) {
            if ((row.group == UsdoServer && !server) || (row.group == UsdoClient && !client))
                continue;
            // Trimmed before the test, so a name of blanks alone writes no prototype.
            const QString name = database->getGeneralSettingsValue(QLatin1String(row.key)).trimmed();
            if (name.isEmpty())
                continue;
            // With fct_sync set to "mySync" a multi-line project gets "void mySync(UNSIGNED8
            // CO_LINE, UNSIGNED8 syncCounter);". The comma after CO_LINE is sound because each row
            // of the table has at least one parameter.
            out << row.returnType << name << "(";
            if (multiLineForm)
                out << "UNSIGNED8 CO_LINE, ";
            out << row.parameters;
        }
    } else {
        out << "/* \n";
        out << "   There are not any static indication functions defined.\n";
        out << "   If there were some, they would be declared here. \n";
        out << " */\n";
    }
    out << "\n" << "#endif /* GEN_INDICATION*/\n";
    // The stream buffers its text, so it is flushed first: only then is the text in the file and
    // does status() show a failed write to the commit.
    out.flush();
    commitOutputFile(mOutputFile, out.status() == QTextStream::Ok);
}

namespace {

// Built with the program's static objects, so no explicit call is needed to register the factory.
// The options are ignored, as the generator takes none.
const GeneratorRegistration registration(
    QStringLiteral("indicationgenerator"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new indicationgenerator; }, {}, {}});

} // namespace
