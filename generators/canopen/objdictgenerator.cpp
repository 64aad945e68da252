/*
 * Writes gen_objdict.c, the C source of the object dictionary, and gen_user.h where the settings
 * call for it. doJob() settles the multi-line and CAN FD choices, writes the prologue and then
 * calls the section writers in the order of the file. The counts in the prologue rest on a plan of
 * lines and objects that linePlans() builds on first use and keeps. Text gathers in mText, which
 * text() starts once the file is open and which must be finished before the commit. The helpers at
 * the top turn setting and database texts into numbers, with 0 for what they can't read.
 */
#include "objdictgenerator.h"

#include <algorithm>

#include "generatorregistry.h"
#include "objdictgenerator_p.h"

#include "cohelper.h"
#include "compactrun.h"
#include "datatypetable.h"
#include "ctext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include "outputfile.h"
#include <QTextStream>

using namespace ObjDictText;

namespace ObjDictText {

// Base 0 follows the C prefixes: "0x10" is 16 and "010" is 8. Unreadable or negative text gives 0.
// The range is checked for a width of 32 alone, where "0x100000000" gives 0; with other widths the
// value comes back uncut, so "300" with 8 bits stays 300.
quint64 cUnsigned(const QString &text, int bits)
{
    bool ok = false;
    const quint64 value = text.trimmed().toULongLong(&ok, 0);
    if (!ok || text.trimmed().startsWith(QLatin1Char('-')))
        return 0;
    // The test for less than 64 bits comes first because shifting a 64-bit value by 64 is
    // undefined.
    if (bits < 64 && value > ((quint64(1) << bits) - 1) && bits == 32)
        return 0;
    return value;
}

// Parsed in 64 bits and then checked, so a value out of range gives 0 and is not wrapped or
// clamped: with base 0 "0xFFFFFFFF" reads as 4294967295 and returns 0, not -1.
qint64 cSigned32(const QString &text, int base)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, base);
    if (!ok || value < -2147483648LL || value > 2147483647LL)
        return 0;
    return value;
}

// Returns the bit pattern of the value. A failed read also gives 0, so the caller can't tell it
// from a real zero.
quint64 valueOf(quint16 dataType, const QString &text)
{
    const COHelper::IntegerValue value = COHelper::readInteger(dataType, text);
    return value.isOk() ? value.bits : 0;
}

// Base 10 without prefixes: "010" is 10 and "0x10" gives 0.
int decimal(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

QString commentSafe(const QString &text)
{
    return CText::commentSafe(text);
}

// A type that is not in the table, or is not a generated one, stands for itself.
quint16 generatedAs(quint16 dataType)
{
    const DataTypeTable::Row *row = DataTypeTable::find(dataType);
    return row && row->isGenerated() ? row->generatedAs : dataType;
}

bool hasGeneratedLimits(quint16 dataType)
{
    const DataTypeTable::Row *row = DataTypeTable::find(dataType);
    return row && row->limitsGenerated;
}

// The name in the table wins; without a row or a name in it, the short name from COHelper is used
// in upper case.
QString stackTypeName(quint16 dataType)
{
    const DataTypeTable::Row *row = DataTypeTable::find(dataType);
    return row && row->stackType ? QString::fromLatin1(row->stackType)
                                 : COHelper::index2DataTypeShortString(dataType).toUpper();
}

} // namespace ObjDictText

ObjDictGenerator::ObjDictGenerator(bool compactArrayDescription)
    : ObjDictGenerator(compactArrayDescription, Dialect::Classic)
{
}

ObjDictGenerator::ObjDictGenerator(bool compactArrayDescription, Dialect dialect)
    : compactArrayDescription(compactArrayDescription), mDialect(dialect)
{
}

ObjDictGenerator::~ObjDictGenerator() = default;

QString ObjDictGenerator::outputPath() const
{
    return outputDirectory + QStringLiteral("/gen_objdict.c");
}

bool ObjDictGenerator::checkWritability()
{
    return isTargetWritable(outputPath());
}

quint8 ObjDictGenerator::startGeneration()
{
    return startJobThread(QStringLiteral("gen_objdict.c"));
}

quint8 ObjDictGenerator::abortGeneration()
{
    return requestAbort();
}

// The enumerator's value is the column, unchecked, so a new StackName needs its text at the same
// place in both rows and a larger array bound.
QLatin1String ObjDictGenerator::stackName(StackName which) const
{
    // Classic stack, V4 stack; in the order of StackName.
    static const char *const names[2][6] = {
        {"CO_CONST", "CO_STORAGE_CLASS", "CO_CONST_STORAGE_CLASS", "CO_HANDLE_WATCHDOG", "commonStackInit", "QVX"},
        {"CORE_CONST", "CORE_STORAGE_CLASS", "CORE_CONST_STORAGE_CLASS", "CORE_HANDLE_WATCHDOG", "coreStackInit",
         "Qvx"},
    };
    return QLatin1String(names[isV4() ? 1 : 0][int(which)]);
}

// For "UNSIGNED8" the classic stack gets "CO_CONST UNSIGNED8 CO_CONST_STORAGE_CLASS"; the variable
// name is left to the caller.
QString ObjDictGenerator::constDeclaration(const char *type) const
{
    return stackName(StackName::Const) + QLatin1Char(' ') + QLatin1String(type) + QLatin1Char(' ')
           + stackName(StackName::ConstStorageClass);
}

QString ObjDictGenerator::settingText(const char *key) const
{
    return database->getGeneralSettingsValue(QLatin1String(key));
}

// An empty or unreadable setting counts as 0, which the "> 0" tests of the job take as off.
int ObjDictGenerator::settingDecimal(const char *key) const
{
    return decimal(settingText(key));
}

// Starts the buffer on first use instead of at the open, so mWholeFileBuffered must be set before
// the first text is written. Without an open file the buffer is returned inactive.
OutputBuffer &ObjDictGenerator::text()
{
    if (!mText.isActive() && outputFile && outputFile->isOpen()) {
        // Room for a file as large as the previous one (up to one block).
        mText.start(outputFile.data(), mWholeFileBuffered ? QFileInfo(outputPath()).size() : 0);
    }
    return mText;
}

// Flushes after a section unless the whole file is buffered, as it is once prepareOutputFile() has
// run.
void ObjDictGenerator::endSection()
{
    if (!mWholeFileBuffered && mText.isActive())
        mText.flush();
}

void ObjDictGenerator::write(const QString &text)
{
    if (!outputFile || !outputFile->isOpen())
        return;
    // The parameter hides the method of the same name, hence the explicit this.
    this->text() << text;
    endSection();
}

QString ObjDictGenerator::lineSuffix(quint8 line) const
{
    if (!isMultiLine())
        return QString();
    return QString(QChar(ushort(97 + line)));
}

// ---------------------------------------------------------------------------
// The job
// ---------------------------------------------------------------------------

void ObjDictGenerator::doJob()
{
    JobScope scope(this);
    if (!database) {
        setError(tr("No project database is set."));
        return;
    }

    // Multi-line as every file of the run decides it.
    checkForceMLFlag();
    multiLine = isMultiLineDevice(database);
    // Only the lines that get a start-up function of their own are called.
    initLines.clear();
    // A line with a single object from 0x1000 upwards is left out. This call also builds the plan,
    // ahead of the prologue.
    if (isMultiLine())
        initLines = linesWithObjects(2);

    // Must be known before the prologue, whose prototypes take an extra pModes parameter with CAN
    // FD.
    canFd = settingDecimal("canfd_supported") > 0;

    if (!prepareOutputFile())
        return;
    // Room in the position maps for every record of the planned lines.
    int records = 0;
    for (const LinePlan &plan : linePlans())
        records += plan.records.size();
    variablePositions.reserve(records);
    constPositions.reserve(records);
    defineManagedVariables();
    defineAllConsts();
    if (settingDecimal("generate_string_defaults") > 0)
        generateStringDefaultValues();
    defineApplicationVariables();
    emit progress(25);
    describeObjects();
    emit progress(50);
    assignObjects();
    emit progress(75);
    if (!camMode)
        createMappingTables();
    initDataTypeStructure();
    // One initialiser is written per file. CAM mode is tested first, so it wins over multi-line.
    if (camMode)
        initCAMOD();
    else if (isMultiLine())
        initObjectDictionary_ml();
    else
        initObjectDictionary();
    if (!camMode)
        overwrite301();
    if (settingDecimal("generate_string_defaults") > 0 && !camMode)
        generateStringDefaultValueFunction();

    // Hands over the text still in the buffer; a commit before this would miss the end of the
    // file.
    mText.finish();
    commitOutputFile(dynamic_cast<OutputFile *>(outputFile.data()));
}

// The size must be a power of two, as size - 1 serves as the mask for wrapping round. Growing is
// the use intended here: the entries are put back with insert(), which must not find the new table
// too full and call this again.
void ObjDictGenerator::PositionMap::rehash(int size)
{
    const QVector<quint64> old = mSlots;
    mSlots = QVector<quint64>(size, Empty);
    mMask = uint(size - 1);
    mShift = 32;
    // Leaves 32 minus the base 2 logarithm of the size: 1024 slots take ten halvings and give a
    // shift of 22.
    for (int bits = size; bits > 1; bits >>= 1)
        --mShift;
    // Reset because insert() counts the entries again as they return.
    mCount = 0;
    for (const quint64 slot : old) {
        // A slot holds the key in its upper 32 bits and the position in its lowest 16.
        if (slot != Empty)
            insert(uint(slot >> 32), quint16(slot));
    }
}

// Doubles until the entries fill at most half the table: 600 entries need 1200 slots, so 1024
// becomes 2048. The table never shrinks, and even a count of 0 sets up the first 1024 slots.
void ObjDictGenerator::PositionMap::reserve(int count)
{
    int size = qMax(1024, mSlots.size());
    while (size < 2 * count)
        size *= 2;
    if (size > mSlots.size())
        rehash(size);
}

// Probes slot by slot from the key's hash position, wrapping at the end. A key already present
// gets the new position, so the last insert wins. The search ends because at least half the slots
// stay empty: with 512 entries in 1024 slots, the next insert first grows the table to 2048.
void ObjDictGenerator::PositionMap::insert(uint key, quint16 position)
{
    // Kept at most half full; a key with all bits set is no sub-object's.
    if (2 * (mCount + 1) > mSlots.size())
        rehash(qMax(1024, 2 * mSlots.size()));
    quint64 *table = mSlots.data();
    for (uint at = slotOf(key);; at = (at + 1) & mMask) {
        quint64 &slot = table[at];
        if (slot == Empty) {
            ++mCount;
        } else if (uint(slot >> 32) != key) {
            continue;
        }
        slot = (quint64(key) << 32) | position;
        return;
    }
}

// ---------------------------------------------------------------------------
// Object plan: which sub-objects get rows, computed once per job
// ---------------------------------------------------------------------------

const ObjectDataBase::SUBINDEX_DATA_T &ObjDictGenerator::subData(quint8 line, quint16 index, quint8 sub,
                                                               bool *exists)
{
    // A planned line answers from the records read for its plan.
    const auto lineIt = index >= 0x1000 ? mLineRecords.constFind(line) : mLineRecords.constEnd();
    // A key missing here means that the sub-object does not exist, and the database is not asked
    // again. This holds because linePlans() stores a line's records only when its cache is
    // complete.
    if (lineIt != mLineRecords.constEnd()) {
        // Index and sub-index form one key: 0x1018 sub 1 is 0x101801.
        const auto record = lineIt->constFind((quint32(index) << 8) | sub);
        const bool found = record != lineIt->constEnd();
        if (exists)
            *exists = found;
        return found ? record.value() : mMissingSub;
    }
    const uint k = key(line, index, sub);
    auto it = mSubCache.constFind(k);
    if (it == mSubCache.constEnd()) {
        // Other lookups go to the database once per key. A miss is cached too, as an empty record
        // with a false entry in mSubExists, so asking again costs no second query.
        ObjectDataBase::SUBINDEX_DATA_T data;
        const bool found = database->getSubIndexData(line, index, sub, data);
        mSubExists.insert(k, found);
        it = mSubCache.insert(k, found ? data : ObjectDataBase::SUBINDEX_DATA_T());
    }
    if (exists)
        *exists = mSubExists.value(k);
    return it.value();
}

// Builds the plan on the first call and returns the same one from then on, so database changes
// made later do not show in it. The flag marks it as done, since a project without objects leaves
// mPlans empty.
const QVector<ObjDictGenerator::LinePlan> &ObjDictGenerator::linePlans()
{
    if (mPlanReady)
        return mPlans;
    mPlanReady = true;
    // Lines 0 to 31 only: the scratch lines 254 and 255 are never lines.
    for (quint8 line : database->getNodes()) {
        if (line >= 32)
            continue;
        // A line without objects from 0x1000 upwards gets no plan, and so never appears in
        // linesWithObjects().
        const QList<quint16> indices = database->getIndices(line, 0x1000, 0xFFFF);
        if (indices.isEmpty())
            continue;
        // One statement for the records of the line (none when the run has
        // cached them all); the sub-index lists of its objects come from
        // them too.
        if (!database->hasCompleteSubCache(line))
            database->cacheAllSubs(line, 0);
        LinePlan plan;
        plan.line = line;
        // The object plans keep pointers into this map. Copying a plan shares the map's nodes, so
        // the pointers hold as long as the map is not changed or detached; it is therefore read
        // through a const reference below.
        plan.records = database->cachedSubs(line);
        const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> &records = plan.records;
        if (database->hasCompleteSubCache(line))
            mLineRecords.insert(line, records);
        // One iterator moves through the records in step with the indices. This needs both in
        // ascending order: the map is sorted by index and sub-index, and the index list has to be
        // sorted as well.
        auto record = records.constBegin();
        plan.objects.reserve(indices.size());
        for (quint16 index : indices) {
            ObjectPlan object;
            object.index = index;
            // Passes over records of indices that are not in the list, such as those below 0x1000.
            while (record != records.constEnd() && quint16(record.key() >> 8) < index)
                ++record;
            const auto first = record;
            int count = 0;
            for (; record != records.constEnd() && quint16(record.key() >> 8) == index; ++record)
                ++count;
            // The records were counted first so that both lists are allocated once.
            object.subs.reserve(count);
            object.records.reserve(count);
            for (auto it = first; it != record; ++it) {
                // The two lists run in parallel: position n of subs belongs to position n of
                // records, and the sub-indices ascend.
                object.subs.append(quint8(it.key() & 0xFF));
                object.records.append(&it.value());
            }
            if (compactArrayDescription)
                object.sameStart = CompactRun::start(
                    index, object.subs.toList(), isV4(),
                    [&object](quint8 sub) -> const ObjectDataBase::SUBINDEX_DATA_T & {
                        // The binary search relies on that ascending order. The sub-index asked
                        // for must be in the list, as the end is not checked.
                        const auto at = std::lower_bound(object.subs.cbegin(), object.subs.cend(), sub);
                        return *object.records.at(int(at - object.subs.cbegin()));
                    });
            // In an ascending list, sub-index 0 can only be the first entry.
            object.hasSub0 = !object.subs.isEmpty() && object.subs.first() == 0;
            for (int at = 0; at < object.subs.size(); ++at) {
                // Sub-indices after sameStart get no description row of their own: with 0 to 8 and
                // a sameStart of 1, at most the two rows for 0 and 1 are counted.
                if (object.subs.at(at) > object.sameStart)
                    break;
                const ObjectDataBase::SUBINDEX_DATA_T &data = *object.records.at(at);
                if (data.implementation == 3)
                    continue;
                if (line != 0 && data.sharedlines)
                    continue;
                ++object.described;
            }
            // A missing sub-index 0 reads as a managed one: the object still
            // gets its row.
            object.assignRow = (object.hasSub0 ? *object.records.first() : subData(line, index, 0)).implementation != 3;
            // These totals become CO_OBJ_DESC_CNT and CO_OD_ASSIGN_CNT in the prologue.
            plan.descRows += object.described;
            plan.assignRows += object.assignRow ? 1 : 0;
            // Stores the positions that the plan and the object are about to take, so it has to
            // come before both are appended: the first object of the first line gets (0, 0).
            mObjectSlots.insert((uint(line) << 16) | index, qMakePair(mPlans.size(), plan.objects.size()));
            plan.objects << object;
        }
        mPlans << plan;
    }
    return mPlans;
}

// Returns null for a line or index outside the plan. linePlans() must run first, as it fills
// mObjectSlots; the pointer leads into mPlans and is not the caller's to delete.
const ObjDictGenerator::ObjectPlan *ObjDictGenerator::objectPlan(quint8 line, quint16 index)
{
    const QVector<LinePlan> &plans = linePlans();
    const auto it = mObjectSlots.constFind((uint(line) << 16) | index);
    if (it == mObjectSlots.constEnd())
        return nullptr;
    return &plans.at(it.value().first).objects.at(it.value().second);
}

// The setting is read once; a negative mLimitCheck means not read yet. Base 0 lets "0x1" switch it
// on, unlike the settings read through settingDecimal().
bool ObjDictGenerator::limitCheck()
{
    if (mLimitCheck < 0)
        mLimitCheck = cSigned32(settingText("limit_check"), 0) > 0 ? 1 : 0;
    return mLimitCheck == 1;
}

// Counts the planned objects of a line, whether or not they get rows of their own.
QList<quint8> ObjDictGenerator::linesWithObjects(int minimum)
{
    QList<quint8> lines;
    for (const LinePlan &plan : linePlans()) {
        if (plan.objects.size() >= minimum)
            lines << plan.line;
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Prologue and gen_user.h
// ---------------------------------------------------------------------------

namespace ObjDictText {

// The order matters: prepareOutputFile() picks the USDO rows by position, 26 to 31 for the server
// and from 32 on for the client. A row added or moved before them shifts these limits.
const IndicationRow indicationRows[] = {
    {"fct_sdo_server_read", "CO_EVENT_SDO_SERVER_T coEventSdoServerReadInd = "},
    {"fct_sdo_server_write", "CO_EVENT_SDO_SERVER_T coEventSdoServerWriteInd = "},
    {"fct_sdo_server_check_write", "CO_EVENT_SDO_SERVER_CHECK_WRITE_T coEventSdoServerCheckWriteInd = "},
    {"fct_pdo", "CO_EVENT_PDO_T coEventPdoInd = "},
    {"fct_pdo_receive", "CO_EVENT_PDO_T coEventPdoRecInd = "},
    {"fct_pdo_sync", "CO_EVENT_PDO_T coEventPdoSyncInd = "},
    {"fct_nmt", "CO_EVENT_NMT_T coEventNmtInd = "},
    {"fct_errctrl", "CO_EVENT_ERRCTRL_T coEventErrCtrlInd = "},
    {"fct_sync", "CO_EVENT_SYNC_T coEventSyncInd = "},
    {"fct_sync_finished", "CO_EVENT_SYNC_FINISHED_T coEventSyncFinishedInd = "},
    {"fct_led_green", "CO_EVENT_LED_T coEventLedGreenInd = "},
    {"fct_led_red", "CO_EVENT_LED_T coEventLedRedInd = "},
    {"fct_can", "CO_EVENT_CAN_STATE_T coEventCanStateInd = "},
    {"fct_cfgman", "CO_EVENT_CFG_MANAGER_T coEventCfgManInd = "},
    {"fct_flyma", "CO_EVENT_FLYMA_T coEventFlyMaInd = "},
    {"fct_sdo_client_read", "CO_EVENT_SDO_CLIENT_READ_T coEventSdoClientReadInd = "},
    {"fct_sdo_client_write", "CO_EVENT_SDO_CLIENT_WRITE_T coEventSdoClientWriteInd = "},
    {"fct_emcy", "CO_EVENT_EMCY_T coEventEmcyInd = "},
    {"fct_emcy_consumer", "CO_EVENT_EMCY_CONS_T coEventEmcyConsumerInd = "},
    {"fct_time", "CO_EVENT_TIME_T coEventTimeInd = "},
    {"fct_store", "CO_EVENT_STORE_T coEventStoreInd = "},
    {"fct_lss", "CO_EVENT_LSS_T coEventLssInd = "},
    {"fct_lss_master", "CO_EVENT_LSS_MASTER_T coEventLssMasterInd = "},
    {"fct_comm", "CO_EVENT_COMM_T coEventCommInd = "},
    {"fct_manager", "CO_EVENT_MANAGER_BOOTUP_T coEventManagerInd = "},
    {"fct_mpdo", "CO_EVENT_MPDO_T coEventMPdoInd = "},
    {"usdo_server_read_ind_function", "CO_EVENT_USDO_SERVER_T coEventUsdoServerReadInd = "},
    {"usdo_server_read_finished_ind_function",
     "CO_EVENT_USDO_SERVER_FINISHED_T coEventUsdoServerReadFinishedInd = "},
    {"usdo_server_write_ind_function", "CO_EVENT_USDO_SERVER_T coEventUsdoServerWriteInd = "},
    {"usdo_server_ind_check_write_function",
     "CO_EVENT_USDO_SERVER_CHECK_WRITE_T coEventUsdoServerCheckWriteInd = "},
    {"usdo_server_domain_read_ind_function",
     "CO_EVENT_USDO_SERVER_DOMAIN_READ_T coEventUsdoServerDomainReadInd = "},
    {"usdo_server_domain_write_ind_function",
     "CO_EVENT_USDO_SERVER_DOMAIN_WRITE_T coEventUsdoServerDomainWriteInd = "},
    {"usdo_client_read_ind_function", "CO_EVENT_USDO_CLIENT_READ_T coEventUsdoClientReadInd = "},
    {"usdo_client_write_ind_function", "CO_EVENT_USDO_CLIENT_WRITE_T coEventUsdoClientWriteInd = "},
    {"usdo_client_domain_read_ind_function",
     "CO_EVENT_USDO_CLIENT_DOMAIN_TRANSFER_T coEventUsdoClientDomainReadInd = "},
    {"usdo_client_domain_write_ind_function",
     "CO_EVENT_USDO_CLIENT_DOMAIN_TRANSFER_T coEventUsdoClientDomainWriteInd = "},
};

const int indicationRowCount = int(sizeof(indicationRows) / sizeof(indicationRows[0]));

} // namespace ObjDictText

bool ObjDictGenerator::prepareOutputFile()
{
    // The mere presence of this file in the output directory leaves out the stdlib include; its
    // content is not read.
    const bool noStdlib = QFileInfo::exists(outputDirectory + QStringLiteral("/no_stdlib_include.txt"));
    if (outputFile)
        delete outputFile.data();
    outputFile = openOutputFile(outputPath());
    if (!outputFile)
        return false;
    // Set before the first write(), so that text() can take the size of the existing file as its
    // starting room.
    mWholeFileBuffered = true;

    const QString appName = QCoreApplication::applicationName();
    QString t;
    t += QLatin1String("/*\n");
    t += QStringLiteral(" * object dictionary for %1 - generated by %2 %3")
             .arg(commentSafe(projectName), commentSafe(appName), commentSafe(toolVersion));
    t += isV4() ? QLatin1String(" (V4)\n") : QLatin1String("\n");
    t += QLatin1String(" * ")
         + QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd MMM d HH:mm:ss yyyy"))
         + QLatin1Char('\n');
    t += QLatin1String(" */\n");
    if (!noStdlib)
        t += QLatin1String("#include <stdlib.h>\n\n");
    t += QLatin1String("#include <gen_define.h>\n");
    const bool uds = settingDecimal("udsserver_supported") == 1 || settingDecimal("udsclient_supported") == 1;
    if (!camMode) {
        t += QLatin1String("#include <co_canopen.h>\n");
        if (uds)
            t += QLatin1String("#include <iso_tp.h>\n#include <uds_uds.h>\n");
        t += QLatin1String("#include <gen_indication.h>\n");
    } else {
        if (settingText("use_core_headers") == QLatin1String("1"))
            t += QLatin1String("#include <core_datatype.h>\n");
        else
            t += QLatin1String("#include <co_datatype.h>\n");
        t += QLatin1String("#include <co_odaccess.h>\n#include <j1939_cam11_cam21.h>\n");
        if (uds)
            t += QLatin1String("#include <iso_tp.h>\n#include <uds_uds.h>\n");
    }

    int overwrite = settingDecimal("overwrite_predef");
    // The settings of the single lines count only when the general one is 0; one line that is set
    // is enough to bring in gen_user.h.
    if (overwrite == 0) {
        for (quint8 line = 0; line < 32; ++line)
            overwrite += decimal(database->getGeneralSettingsValueLine(QStringLiteral("overwrite_predef"), line));
    }
    const int strings = settingDecimal("generate_string_defaults");
    if (overwrite + strings >= 1) {
        t += QLatin1String("#include <gen_user.h>\n");
        writeUserHeader();
    } else {
        // Removes the header of an earlier run whose settings still called for it.
        QFile::remove(outputDirectory + QStringLiteral("/gen_user.h"));
    }
    t += QLatin1String("\n");

    if (isMultiLine() && !camMode) {
        t += QLatin1String("/* these functions may be used by the application to initialize only a sub set of all lines.*/\n");
        const QString fd = canFd ? QStringLiteral(", BOOL_T *pModes") : QString();
        t += QStringLiteral("RET_T coCanOpenStackInit_common(CO_EVENT_STORE_T pLoadFunction%1);\n").arg(fd);
        for (quint8 line : qAsConst(initLines))
            t += QStringLiteral("RET_T coCanOpenStackInit_line%1(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions%2);\n")
                     .arg(line)
                     .arg(fd);
        t += QLatin1String("RET_T coCanOpenStackInit_finish(void);\n");
        t += QStringLiteral("RET_T coCanOpenStackInit_line(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions%1);\n")
                 .arg(fd);
        t += QLatin1String("\n");
    }

    if (appName == QLatin1String("EnergyBus Brelvant"))
        t += QLatin1String("/* EnergyBus header files */\n#include <eb_energybus.h>\n\n");

    if (database->existGeneralSettingsValue(QStringLiteral("applicationheader"))) {
        const QString headers = settingText("applicationheader").trimmed();
        if (!headers.isEmpty()) {
            t += QLatin1String("/* application header file(s) */\n");
            // Blanks separate the headers: "a.h b.h" gives two include lines.
            for (const QString &part : headers.split(QLatin1Char(' ')))
                t += QStringLiteral("#include \"%1\"\n").arg(part);
            t += QLatin1String("\n");
        }
    }

    // Stands after the includes so that a header can define these macros first; the #ifndef then
    // keeps that definition.
    t += QStringLiteral("/* definition of memory specifier */\n#ifndef %1\n#define %1 const\n#endif\n\n"
                        "/* definition of compiler-specific storage classes */\n#ifndef %2\n"
                        "#define %2\n#endif\n#ifndef %3\n"
                        "#define %3\n#endif\n\n"
                        "/* definition of watchdog handle during initialization */\n#ifndef %4\n"
                        "#define %4\n#endif /* %4 */\n\n\n")
             .arg(stackName(StackName::Const), stackName(StackName::StorageClass),
                  stackName(StackName::ConstStorageClass), stackName(StackName::HandleWatchdog));

    t += QLatin1String("/* definition of static indication function pointers */\n");
    // Unsigned decimal numbers: anything else reads as 0 (off).
    const auto enabled = [this](const char *key) { return settingText(key).trimmed().toUInt(nullptr, 10) != 0; };
    const bool usdoServer = enabled("usdo_server_enabled");
    const bool usdoClient = enabled("usdo_client_enabled");
    for (int row = 0; row < indicationRowCount; ++row) {
        if (row >= 26 && row <= 31 && !usdoServer)
            continue;
        if (row >= 32 && !usdoClient)
            continue;
        // With fct_sync set to "mySync" the classic stack gets "CO_CONST CO_EVENT_SYNC_T
        // coEventSyncInd = mySync;". An empty setting writes no pointer.
        const QString value = settingText(indicationRows[row].key).trimmed();
        if (!value.isEmpty())
            t += stackName(StackName::Const) + QLatin1Char(' ') + QLatin1String(indicationRows[row].prefix) + value
                 + QLatin1String(";\n");
    }

    qDebug() << "ObjDictGenerator::prepareOutputFile" << QTime::currentTime().toString() << 2;
    t += QLatin1String("\n/* number of objects */\n");
    int objects = 0;
    int descriptions = 0;
    // Sums over all lines: 40 and 25 assigned objects give a CO_OD_ASSIGN_CNT of 65u.
    for (const LinePlan &plan : linePlans()) {
        objects += plan.assignRows;
        descriptions += plan.descRows;
    }
    qDebug() << "ObjDictGenerator::prepareOutputFile" << QTime::currentTime().toString() << 3;
    t += QStringLiteral("#define CO_OD_ASSIGN_CNT %1u\n#define CO_OBJ_DESC_CNT %2u\n").arg(objects).arg(descriptions);
    qDebug() << "ObjDictGenerator::prepareOutputFile" << QTime::currentTime().toString() << 4;
    write(t);
    return true;
}

void ObjDictGenerator::writeUserHeader()
{
    const QString path = outputDirectory + QStringLiteral("/gen_user.h");
    if (userHeaderFile)
        delete userHeaderFile.data();
    OutputFile *file = openOutputFile(path);
    userHeaderFile = file;
    if (!file)
        return;
    const QString appName = QCoreApplication::applicationName();
    QString t;
    t += QLatin1String("/*\n");
    t += QStringLiteral(" * gen_user.h for %1 - generated by %2 %3\n")
             .arg(commentSafe(projectName), commentSafe(appName), commentSafe(toolVersion));
    t += QLatin1String(" */\n\n/* protect against multiple inclusion of the file */\n#ifndef GEN_USER_H\n"
                       "#define GEN_USER_H 1\n\n#include <gen_define.h>\n#include <co_canopen.h>\n\n"
                       "/* prototype for function to overwrite predefined connection set */\n"
                       "RET_T userOverwriteCobIdSettings(void);\n\n"
                       "/* prototype for function to set default values of strings */\n"
                       "RET_T userOverwriteStringDefaultvalues(void);\n\n#endif /* GEN_USER */\n");
    {
        // The inner block ends the stream's life before the commit, as its destructor flushes the
        // text into the file.
        QTextStream out(file);
        out.setCodec("UTF-8");
        out << t;
    }
    commitOutputFile(file);
}

namespace {

const GeneratorRegistration registration(
    QStringLiteral("ObjDictGenerator"),
    GeneratorEntry{[](const GeneratorOptions &options) -> AbstractGenerator * {
                       // CAM mode drops the compact option and describes its arrays in full.
                       auto *generator = new ObjDictGenerator(options.camMode ? false
                                                                              : options.compactArrayDescription);
                       // Set right after construction, because the prologue and the choice of
                       // sections in doJob() depend on it.
                       generator->camMode = options.camMode;
                       return generator;
                   },
                   {},
                   {}});

} // namespace
