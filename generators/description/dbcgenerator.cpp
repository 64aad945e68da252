/*
 * Turns the J1939 PGNs and SPNs of the active line into a DBC file by way of the kvaDb library.
 * doJob runs the steps in order: open the library database on a scratch file, define the
 * attributes, add received and then sent messages with their signals, write the database, read the
 * text back and put it into the target. The mAdh handles link these steps: createAttributes fills
 * them and addMessages and addSignals attach values through them, so the definitions have to come
 * first. An attribute whose handle is null is left out, and the job goes on.
 */
#include "dbcgenerator.h"

#include "cohelper.h"
#include "generatorregistry.h"
#include "j1939fillentry.h"
#include "objectdatabase.h"
#include "outputfile.h"
#include "signalwidth.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <atomic>

namespace {

// Passed to the database as the direction of a PGN. messageId compares with Receive only and
// treats any other value as sent.
const quint8 Transmit = 0x55;
const quint8 Receive = 0x77;
const quint16 StringWithoutLength = 121; // VIS_STRING_ASTERIKS: bit size stored per SPN
// Position of "StringDelimiter" in the list of the constructor, counted from 0. The attribute is
// written as a number, so a change to that list has to be followed here.
const int StringDelimiter = 8;

// Atomic because the job reads it in its own thread while another thread may be setting it; null
// means no hook.
std::atomic<DBCGenerator::BuildHook> sBuildHook{nullptr};

} // namespace

DBCGenerator::DBCGenerator()
    : DescriptionWriter(QStringLiteral("DBC File"), QStringLiteral("%1/%2.dbc"))
{
    const char *types[] = {"Default", "Range", "RangeSigned", "ASCII", "Discrete", "Control",
                           "ReferencePGN", "DTC", "StringDelimiter", "StringLength", "StringLengthControl"};
    for (int i = 0; i < int(sizeof(types) / sizeof(types[0])); ++i)
        mSigTypes.insert(i, QLatin1String(types[i]));
}

DBCGenerator::~DBCGenerator()
{
    closeDatabase();
}

quint8 DBCGenerator::startGeneration()
{
    return startJobThread(label(), [this] { mImplementationInfo = implementationInfoWanted(); });
}

// Builds the 29-bit J1939 identifier: priority in bits 26 to 28, the 18-bit PGN in bits 8 to 25,
// an address in the low byte. PGN 0xFEF1 sent with priority 6 from address 0x80 gives 0x18FEF180.
quint32 DBCGenerator::messageId(quint32 pgn, quint8 priority, quint8 direction, quint8 ownAddress)
{
    pgn &= 0x3FFFF;
    quint32 id = (quint32(priority & 0x7) << 26) | (pgn << 8);
    if (direction != Receive)
        return id | ownAddress;
    // Below 0xF0 the message is addressed to one node, and the low byte of the PGN field holds the
    // destination. A received message is meant for this device, so its own address goes there: PGN
    // 0xEF00 with priority 6 and own address 0x80 gives 0x18EF80FE.
    if (((pgn >> 8) & 0xFF) < 0xF0)
        id = (id & ~0xFF00u) | (quint32(ownAddress) << 8);
    // The sender of a received message is not known here; 0xFE is the null address of J1939.
    return id | 0xFE;
}

// DBC names may hold only ASCII letters, digits and underscores and may not begin with a digit:
// "2nd Gear" becomes "_2nd_Gear". Different names can end up equal, as "Oil Temp" and "Oil-Temp"
// do, and an empty name stays empty; the callers deal with both.
QString DBCGenerator::dbcName(const QString &name)
{
    QString result;
    result.reserve(name.size() + 1);
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        result += keep ? c : QLatin1Char('_');
    }
    if (!result.isEmpty() && result.at(0).isDigit())
        result.prepend(QLatin1Char('_'));
    return result;
}

quint8 DBCGenerator::ownAddress() const
{
    const QString element = database->getJ1939SettingsValueLine(QStringLiteral("startaddress"), activeLine).trimmed();
    if (element.isEmpty())
        return 0xFE;
    // Base 0 takes the base from the prefix, so "128" and "0x80" give the same address.
    return quint8(element.toUInt(nullptr, 0));
}

// Logs a failing call and returns whether it succeeded, so that calls can be chained with && and
// the first failure stops the rest.
bool DBCGenerator::check(KvaDbResult status, const char *call) const
{
    if (status != KVADB_OK)
        qDebug() << "Error" << call << status;
    return status == KVADB_OK;
}

// Clearing the handle makes a second call harmless, which lets the destructor call this after
// doJob has already closed the database.
void DBCGenerator::closeDatabase()
{
    if (mDb)
        kvaDbClose(mDb);
    mDb = nullptr;
}

void DBCGenerator::setBuildHook(BuildHook hook)
{
    sBuildHook.store(hook);
}

// On failure the library database and the scratch file may still be open; doJob closes both.
bool DBCGenerator::prepareOutputFile(QString &target, QString &temporary)
{
    qDebug() << "DBC prprae output";
    if (kvaDbOpen(&mDb) != KVADB_OK) {
        qDebug() << "Error open dbc Database";
        // Keeps closeDatabase from closing a handle that was never opened.
        mDb = nullptr;
        return false;
    }
    target = perLineFileName(QStringLiteral(".dbc"));
    // The library writes into a descriptor: a new file beside the target,
    // made and held open and locked by this writer. Its name carries the
    // process id, so that a later run removes it when this program was
    // killed, and the lock keeps it while it is being written.
    mScratch = std::make_unique<ScratchFile>(target);
    QString reason;
    if (!mScratch->create(&reason)) {
        qDebug() << "DBC temporary file" << reason;
        return false;
    }
    temporary = mScratch->path();
    // With no source file as the last argument, the library starts from an empty database.
    KvaDbResult status = kvaDbCreate(mDb, QFile::encodeName(temporary).constData(), nullptr);
    if (status != KVADB_OK) {
        qDebug() << "Error create database" << status;
        return false;
    }
    // The empty database is written once, so that a file the library
    // cannot write fails before any work is done.
    status = kvaDbWriteFile(mDb, mScratch->descriptor());
    if (status != KVADB_OK) {
        qDebug() << "Error create dbc file" << status;
        return false;
    }
    qDebug() << "Creating Done";
    return true;
}

// The owner decides whether the database, its messages or its signals can carry the attribute.
// Null is returned when any step fails.
KvaDbDefHandle DBCGenerator::defineAttribute(const char *name, int owner, int type)
{
    KvaDbDefHandle definition = nullptr;
    if (!check(kvaDbAddAttributeDefinition(mDb, &definition), "kvaDbAddAttributeDefinition")
        || !check(kvaDbSetAttributeDefinitionName(definition, name), "kvaDbSetAttributeDefinitionName")
        || !check(kvaDbSetAttributeDefinitionOwner(definition, owner), "kvaDbSetAttributeDefinitionOwner")
        || !check(kvaDbSetAttributeDefinitionType(definition, type), "kvaDbSetAttributeDefinitionType"))
        return nullptr;
    return definition;
}

// The number of an enumeration value is its position in texts, and setAttribute later writes that
// number. A null definition is accepted and reported as failure, so callers can pass on the result
// of defineAttribute unchecked.
bool DBCGenerator::defineEnum(KvaDbDefHandle definition, const QStringList &texts, int defaultValue)
{
    if (!definition)
        return false;
    for (int i = 0; i < texts.size(); ++i) {
        if (!check(kvaDbAddAttributeDefinitionEnum(definition, texts.at(i).toUtf8().constData(), i),
                   "kvaDbAddAttributeDefinitionEnum"))
            return false;
    }
    return check(kvaDbSetAttributeDefinitionEnumDefault(definition, defaultValue),
                 "kvaDbSetAttributeDefinitionEnumDefault");
}

// The definition alone says nothing about this file, so the value is attached at once; no handle
// has to be kept. The 5 is the length of "J1939".
bool DBCGenerator::createDbAttributes()
{
    KvaDbDefHandle definition = defineAttribute("ProtocolType", KVADB_OWNER_DATABASE, KVADB_TYPE_STRING);
    if (!definition)
        return false;
    KvaDbAttrHandle attribute = nullptr;
    return check(kvaDbSetAttributeDefinitionString(definition, ""), "kvaDbSetAttributeDefinitionString")
        && check(kvaDbAddAttribute(mDb, definition, &attribute), "kvaDbAddAttribute")
        && check(kvaDbSetAttributeValueString(attribute, "J1939", 5), "kvaDbSetAttributeValueString");
}

bool DBCGenerator::createAttributeCycleTime()
{
    mAdhCycleTime = defineAttribute("GenMsgCycleTime", KVADB_OWNER_MESSAGE, KVADB_TYPE_INTEGER);
    // Default 0, then the range: 0 to 3600000 ms, which is one hour.
    return mAdhCycleTime
        && check(kvaDbSetAttributeDefinitionInt(mAdhCycleTime, 0, 0, 3600000), "kvaDbSetAttributeDefinitionInt");
}

bool DBCGenerator::createAttributeSendType()
{
    // The reserved entries only hold places, so that cyclic is 0 and noMsgSendType is 8, the two
    // numbers addMessages writes.
    const QString reserved = QStringLiteral("reserved");
    mAdhSendType = defineAttribute("GenMsgSendType", KVADB_OWNER_MESSAGE, KVADB_TYPE_ENUMERATION);
    return defineEnum(mAdhSendType,
                      {QStringLiteral("cyclic"), reserved, QStringLiteral("cyclicIfActive"), reserved, reserved,
                       reserved, reserved, reserved, QStringLiteral("noMsgSendType")},
                      8);
}

bool DBCGenerator::createAttributeSigType()
{
    mAdhSigType = defineAttribute("SigType", KVADB_OWNER_SIGNAL, KVADB_TYPE_ENUMERATION);
    return defineEnum(mAdhSigType, mSigTypes.values(), 0);
}

bool DBCGenerator::createAttributeVFrameFormat()
{
    mAdhVFrameFormat = defineAttribute("VFrameFormat", KVADB_OWNER_MESSAGE, KVADB_TYPE_ENUMERATION);
    // J1939PG must stay at position 3: it is the default, and addMessages writes that number for
    // each message.
    return defineEnum(mAdhVFrameFormat,
                      {QStringLiteral("StandardCAN"), QStringLiteral("ExtendedCAN"), QStringLiteral("reserved"),
                       QStringLiteral("J1939PG")},
                      3);
}

bool DBCGenerator::createSignalAtrributeSpn()
{
    mAdhSpn = defineAttribute("SPN", KVADB_OWNER_SIGNAL, KVADB_TYPE_INTEGER);
    // 524287 is 2^19 - 1, the largest value a 19-bit SPN can have.
    return mAdhSpn && check(kvaDbSetAttributeDefinitionInt(mAdhSpn, 0, 0, 524287), "kvaDbSetAttributeDefinitionInt");
}

bool DBCGenerator::createTavrinAttributes()
{
    // Not asking for implementation details counts as success; addSignals tests the same flag
    // before it uses these two handles.
    if (!mImplementationInfo)
        return true;
    mAdhImplementationType = defineAttribute("tavrin_implementation_type", KVADB_OWNER_SIGNAL, KVADB_TYPE_ENUMERATION);
    if (!defineEnum(mAdhImplementationType, {QStringLiteral("Managed"), QStringLiteral("Variable")}, 0))
        return false;
    mAdhVariableName = defineAttribute("tavrin_variable_name", KVADB_OWNER_SIGNAL, KVADB_TYPE_STRING);
    return mAdhVariableName;
}

// Defined even without implementation details, because addSignals writes a string of type 121 as 8
// bits and keeps its stored size in this attribute.
bool DBCGenerator::createTavrinBitsizeAttribute()
{
    mAdhBitsize = defineAttribute("tavrin_bitsize", KVADB_OWNER_SIGNAL, KVADB_TYPE_INTEGER);
    return mAdhBitsize
        && check(kvaDbSetAttributeDefinitionInt(mAdhBitsize, 64, 0, 5120), "kvaDbSetAttributeDefinitionInt");
}

// One failing definition does not stop the others, and the result is true in every case. The
// failure itself is logged by check.
bool DBCGenerator::createAttributes()
{
    createDbAttributes();
    createAttributeCycleTime();
    createAttributeSendType();
    createAttributeSigType();
    createAttributeVFrameFormat();
    createSignalAtrributeSpn();
    createTavrinAttributes();
    createTavrinBitsizeAttribute();
    return true;
}

// A null definition is passed over without a message, since its failure was logged when it was
// defined.
void DBCGenerator::setAttribute(KvaDbMsgHandle message, KvaDbDefHandle definition, int value)
{
    KvaDbAttrHandle attribute = nullptr;
    if (definition && check(kvaDbAddMsgAttribute(message, definition, &attribute), "kvaDbAddMsgAttribute"))
        check(kvaDbSetAttributeValueInt(attribute, value), "kvaDbSetAttributeValueInt");
}

void DBCGenerator::setAttribute(KvaDbSigHandle signal, KvaDbDefHandle definition, int value, bool asEnum)
{
    KvaDbAttrHandle attribute = nullptr;
    if (!definition || !check(kvaDbAddSignalAttribute(signal, definition, &attribute), "kvaDbAddSignalAttribute"))
        return;
    if (asEnum)
        check(kvaDbSetAttributeValueEnumeration(attribute, value), "kvaDbSetAttributeValueEnumeration");
    else
        check(kvaDbSetAttributeValueInt(attribute, value), "kvaDbSetAttributeValueInt");
}

// May return 0, which addSignals takes as an unknown width.
int DBCGenerator::spnLength(const ObjectDataBase::SPN &record)
{
    if (record.datatype == StringWithoutLength || record.datatype == CAN::OCTET_STRING)
        return record.bitsize;
    // A width that no fixed-width type holds (a 55-bit gap, say) is the
    // SPN's bit size, and so is that of a signed SPN narrower than its type.
    return SignalWidth::bits(record.datatype, record.bitsize);
}

// Lays the signals out in the order getSPNs gives them and returns the end of the last bit that a
// written signal covers, from which addMessages derives the message length. Entries of 16 bits, an
// 8-bit gap and 8 bits put the signals at bits 0 and 24 and return 32.
int DBCGenerator::addSignals(KvaDbMsgHandle message, quint32 pgn, quint8 direction)
{
    // Each signal starts where the entries before it end, so an entry of
    // unknown width leaves the start bits of the signals after it unknown:
    // they are written as if it took no bits, and a hint names them.
    int startBit = 0;
    int covered = 0;
    // Signal names need to be unique only within their message, so the set starts empty for each
    // PGN.
    QSet<QString> names;
    quint32 unknownWidth = 0;
    bool widthUnknown = false;
    QStringList unplaced;
    QStringList gaps;
    for (quint32 spn : database->getSPNs(activeLine, pgn, direction)) {
        ObjectDataBase::SPN record;
        if (!database->getSPNData(activeLine, pgn, direction, spn, record))
            continue;
        int length = spnLength(record);
        // The fill entries of an import are gaps, not signals; every other
        // SPN is a signal, whatever its name.
        const bool gap = J1939FillEntry::isFillEntry(spn, record);
        // Only the first entry of unknown width is kept for the hint. This is tested before gaps
        // are sorted out, since a gap without a width shifts the later signals just as much.
        if (length == 0 && !widthUnknown) {
            widthUnknown = true;
            unknownWidth = spn;
        }
        if (gap) {
            gaps << QString::number(spn);
            // A gap moves the next start bit but not covered, so a gap at the end does not
            // lengthen the message.
            startBit += length;
            continue;
        }
        // Replaced only after the test for an unknown width has seen the stored size. From here on
        // the string takes 8 bits, for the limit below and for the start of the next signal.
        if (record.datatype == StringWithoutLength)
            length = 8;
        if (length == 0) {
            addHint(tr("SPN %1 of PGN %2 has no bit length; it is left out of the DBC file.").arg(spn).arg(pgn));
            continue;
        }
        if (startBit + length > KVADB_MAX_DLC * 8) {
            addHint(tr("SPN %1 of PGN %2 would end at bit %3, beyond the longest message of %4 bytes; it is left "
                       "out of the DBC file.")
                        .arg(spn)
                        .arg(pgn)
                        .arg(startBit + length)
                        .arg(KVADB_MAX_DLC));
            // The position still moves on, past the limit, so each later signal with a width is
            // left out too, with a hint of its own, and none slides into the place of this one.
            startBit += length;
            continue;
        }
        KvaDbSigHandle signal = nullptr;
        if (!check(kvaDbAddSignal(message, &signal), "kvaDbAddSignal"))
            continue;
        QString name = dbcName(record.name);
        if (name.isEmpty())
            name = QStringLiteral("SPN_%1").arg(spn);
        // A second "Speed" with SPN 84 becomes "Speed_84"; the loop repeats the suffix should that
        // name be taken as well.
        while (names.contains(name))
            name += QStringLiteral("_%1").arg(spn);
        names.insert(name);
        if (widthUnknown)
            unplaced << name;
        check(kvaDbSetSignalName(signal, name.toUtf8().constData()), "kvaDbSetSignalName");
        check(kvaDbSetSignalValueSize(signal, startBit, length), "kvaDbSetSignalValueSize");
        // A reader of the file decodes the device's values with their sign.
        if (COHelper::isSignedType(record.datatype))
            check(kvaDbSetSignalRepresentationType(signal, KVADB_SIGNAL_TYPE_SIGNED),
                  "kvaDbSetSignalRepresentationType");
        if (record.datatype == StringWithoutLength)
            setAttribute(signal, mAdhBitsize, record.bitsize, true);
        if (!record.desc.isEmpty())
            check(kvaDbSetSignalComment(signal, record.desc.toUtf8().constData()), "kvaDbSetSignalComment");
        setAttribute(signal, mAdhSpn, int(spn), false);
        if (record.datatype == StringWithoutLength)
            setAttribute(signal, mAdhSigType, StringDelimiter, false);
        if (mImplementationInfo) {
            // Matches the order in createTavrinAttributes: 0 is Managed, and every other kind of
            // implementation is written as Variable, 1.
            setAttribute(signal, mAdhImplementationType, record.implementation == 0 ? 0 : 1, true);
            if (record.implementation != 0) {
                KvaDbAttrHandle attribute = nullptr;
                const QByteArray variable = record.varname.toUtf8();
                if (mAdhVariableName
                    && check(kvaDbAddSignalAttribute(signal, mAdhVariableName, &attribute), "kvaDbAddSignalAttribute"))
                    check(kvaDbSetAttributeValueString(attribute, variable.constData(), variable.size()),
                          "kvaDbSetAttributeValueString");
            }
        }
        // Reached only for signals that were added, so neither gaps nor entries left out count
        // towards the message length.
        covered = qMax(covered, startBit + length);
        startBit += length;
    }
    if (!gaps.isEmpty())
        addHint(tr("PGN %1: the fill entries of an import are gaps in the DBC file, not signals: SPN %2.")
                    .arg(pgn)
                    .arg(gaps.join(QLatin1String(", "))));
    if (!unplaced.isEmpty())
        addHint(tr("PGN %1: SPN %2 has no bit length, so the start bits of the signals after it are not known; "
                   "they are written as if it took no bits: %3.")
                    .arg(pgn)
                    .arg(unknownWidth)
                    .arg(unplaced.join(QLatin1String(", "))));
    return covered;
}

// Adds the messages of one direction with their signals. messageNames is shared by both calls from
// doJob, because a message name must be unique in the whole file and not just within a direction.
void DBCGenerator::addMessages(quint8 direction, quint8 address, QSet<QString> &messageNames)
{
    for (quint32 pgn : database->getPGNs(activeLine, direction, false)) {
        ObjectDataBase::PGN record;
        if (!database->getPGNData(activeLine, pgn, direction, record))
            continue;
        KvaDbMsgHandle message = nullptr;
        if (!check(kvaDbAddMsg(mDb, &message), "kvaDbAddMsg"))
            continue;
        const quint32 id = messageId(pgn, record.priority, direction, address);
        QString name = dbcName(record.name);
        if (name.isEmpty())
            name = QStringLiteral("PGN_%1").arg(pgn);
        // The suffix is the identifier in upper-case hexadecimal, for example "_18FEF180". It
        // tells apart a PGN that is both received and sent under one name, as the two identifiers
        // differ in their address bytes.
        while (messageNames.contains(name))
            name += QStringLiteral("_%1").arg(id, 0, 16).toUpper();
        messageNames.insert(name);
        check(kvaDbSetMsgName(message, name.toUtf8().constData()), "kvaDbSetMsgName");
        // J1939 uses 29-bit identifiers; the flag marks the message as an extended frame.
        check(kvaDbSetMsgId(message, id | KVADB_EXTENDED_ID, KVADB_EXTENDED_ID), "kvaDbSetMsgId");
        if (!record.desc.isEmpty())
            check(kvaDbSetMsgComment(message, record.desc.toUtf8().constData()), "kvaDbSetMsgComment");
        const int bits = addSignals(message, pgn, direction);
        // Bits are rounded up to whole bytes, with 8 as the minimum: 20 bits give 8 bytes, 70 bits
        // give 9.
        check(kvaDbSetMsgDlc(message, qMax(8, (bits + 7) / 8)), "kvaDbSetMsgDlc");
        KvaDbAttrHandle frameFormat = nullptr;
        // A missing definition is turned into an error status, so it takes the same logging path
        // as a failed call.
        const KvaDbResult status = mAdhVFrameFormat ? kvaDbAddMsgAttribute(message, mAdhVFrameFormat, &frameFormat)
                                                    : KvaDbResult(KVADB_NOT_READY);
        if (status != KVADB_OK)
            qDebug() << "Error kvaDbAddMsgAttribute mAdhVFrameFormat" << status;
        else
            check(kvaDbSetAttributeValueEnumeration(frameFormat, 3), "kvaDbSetAttributeValueEnumeration");
        // Without a cycle time the message gets no GenMsgCycleTime value of its own and is marked
        // noMsgSendType, 8, instead of cyclic, 0.
        if (record.cycletime_ms != 0) {
            setAttribute(message, mAdhCycleTime, record.cycletime_ms);
            setAttribute(message, mAdhSendType, 0);
        } else {
            setAttribute(message, mAdhSendType, 8);
        }
    }
}

// The result reaches the target only at the very end, so a failure in any earlier step leaves an
// existing file as it was.
void DBCGenerator::doJob()
{
    JobScope scope(this);
    if (!database)
        return;
    QString target;
    QString temporary;
    if (!prepareOutputFile(target, temporary)) {
        setError(tr("Could not create output file."));
        closeDatabase();
        mScratch.reset();
        return;
    }
    // Called once the scratch file holds the empty database and before any message is added.
    if (BuildHook hook = sBuildHook.load())
        hook(temporary);
    emit progress(25);
    createAttributes();
    QSet<QString> messageNames;
    const quint8 address = ownAddress();
    // The SPN data of the line serves both calls of addMessages, so it is cleared only after the
    // second.
    database->cacheAllSpnDataForLine(activeLine);
    // Received messages come first and so keep the plain name when a sent one has the same; the
    // sent one gets the suffix.
    addMessages(Receive, address, messageNames);
    addMessages(Transmit, address, messageNames);
    database->clearAllCachedSpnData();

    // Goes into the same descriptor that took the empty database. The status is kept so that the
    // library database can be closed at once, whatever the outcome.
    const KvaDbResult status = kvaDbWriteFile(mDb, mScratch->descriptor());
    closeDatabase();
    QByteArray text;
    QString reason;
    // Read back through the descriptor the library wrote into; the name is
    // only checked: should it stand for anything else now (a link put in
    // its place, say), that was neither written nor read, and the file is
    // refused.
    const bool read = status == KVADB_OK && mScratch->readAll(text, &reason);
    // An empty text means the file is unchanged. It is asked for only after a good read, since a
    // failed one is reported on its own.
    const QString changed = read ? mScratch->changed() : QString();
    // Removed before the target's own new file is made, so that only one
    // new file of the run stands in the folder at a time.
    mScratch.reset();
    if (status != KVADB_OK) {
        qDebug() << "Error create dbc file" << status;
        setError(tr("Could not write DBC database. %1").arg(tr("The library could not write %1 (status %2).")
                                                                 .arg(temporary).arg(status)));
    } else if (!read) {
        setError(tr("Could not write DBC database. %1").arg(tr("%1 could not be read: %2.").arg(temporary, reason)));
    } else if (!changed.isEmpty()) {
        setError(tr("Could not write DBC database. %1")
                     .arg(tr("%1 was changed by another program while the database was written into it: %2; "
                             "the previous file was left unchanged.")
                              .arg(temporary, changed)));
    } else {
        // The target is replaced only when the whole database was written.
        if (openOutputFile(target))
            outputFile->write(text);
        // Called whether or not the target could be opened, so both kinds of failure are reported
        // at this one place.
        if (!finishOutputFile())
            setError(tr("Could not write DBC database. %1").arg(getLastErrorString()));
    }
}

namespace {

// Constructing this object at program start makes the generator known under its name; the options
// passed to the factory are not used.
const GeneratorRegistration registration(
    QStringLiteral("DBCGenerator"),
    GeneratorEntry{[](const GeneratorOptions &) -> AbstractGenerator * { return new DBCGenerator; }, {}, {}});

} // namespace
