#include "modelchecker.h"
#include "modelchecker_numbers.h"

#include "cnames.h"
#include "cohelper.h"
#include "makerdata.h"
#include "datatypetable.h"
#include "objectdatabase.h"
#include "signalwidth.h"

#include <QDebug>
#include <QHash>
#include <QMap>
#include <QSet>

// The J1939 line check: the device's J1939 configuration, the parameter
// groups that the stack handles itself, safety parameter groups (sent as
// safety data messages, SDM), transport protocols and SPN variable names.

namespace {

const quint8 receive = 0x77;
const quint8 transmit = 0x55;

// Data types that a safety parameter group may not contain.
bool unsafeDataType(quint16 type)
{
    switch (type) {
    case CAN::NO_DATATYPE:
    case CAN::VISIBLE_STRING:
    case CAN::DOMAIN:
    case CAN::UNSIGNED40:
    case CAN::UNSIGNED48:
    case CAN::UNSIGNED64:
    case CAN::UNSIGNED5:
    case CAN::UNSIGNED6:
    case CAN::UNSIGNED7:
    case CAN::UNSIGNED9:
    case CAN::UNSIGNED11:
    case CAN::UNSIGNED12:
    case CAN::UNSIGNED19:
    case CAN::UNSIGNED18:
    case CAN::UNSIGNED21:
    case CAN::VIS_STRING_NULL:
    case CAN::VIS_STRING_ASTERIKS:
        return true;
    default:
        return false;
    }
}

// The width of an SPN: its data type's, else (and for a signed SPN
// narrower than its type) its own bit size.
quint16 spnWidth(const ObjectDataBase::SPN &spn)
{
    return SignalWidth::bits(spn.datatype, spn.bitsize);
}

// Whether the J1939 adapter gives the SPN a setter (whose parameter is
// named value): a variable of its own, no member, element, address or
// pointer expression, that is no text.
bool adapterSets(const ObjectDataBase::SPN &spn)
{
    for (const char mark : {'&', '.', '*', '[', ']'}) {
        if (spn.varname.contains(QLatin1Char(mark)))
            return false;
    }
    QString array;
    CNames::declaredType(spn.datatype, spn.bitsize, &array);
    return array.isEmpty();
}

// "PG (59904/0xea00)"-style number text.
QString pgText(quint32 pgn)
{
    return QStringLiteral("%1/0x%2").arg(pgn).arg(pgn, 4, 16, QLatin1Char('0'));
}

} // namespace

bool ModelChecker::checkSafePGNStructure(quint8 checkedLine, quint32 pgn, quint8 direction)
{
    quint8 position = 0; // only its value modulo 8 matters
    for (quint32 number : db->getSPNs(checkedLine, pgn, direction)) {
        ObjectDataBase::SPN spn;
        db->getSPNData(checkedLine, pgn, direction, number, spn);
        const quint8 offset = position % 8;
        quint8 advance = 0;
        switch (spn.datatype) {
        case CAN::UNSIGNED8: advance = 8; break;
        case CAN::UNSIGNED16: advance = 16; break;
        case CAN::UNSIGNED24: advance = 24; break;
        case CAN::UNSIGNED32: advance = 32; break;
        case CAN::UNSIGNED2: advance = 2; break;
        case CAN::UNSIGNED3: advance = 3; break;
        case CAN::UNSIGNED4: advance = 4; break;
        case CAN::UNSIGNED10: advance = 10; break;
        default: return false;
        }
        if (advance % 8 == 0 && offset != 0)
            return false; // whole bytes start on a byte boundary
        if (spn.datatype == CAN::UNSIGNED10 && offset != 6)
            return false; // a 10-bit value ends on a byte boundary
        position = quint8(position + advance);
    }
    return true;
}

template <typename Signal>
void ModelChecker::checkSignal(const QString &where, const Signal &signal, const QString &missingName,
                               unsigned writtenBy)
{
    checkSignalValue(where, signal.datatype, signal.defaultvalue, signal.bitsize);
    const bool unnamed = signal.varname.trimmed().isEmpty();
    if (unnamed && !missingName.isEmpty())
        reportError(ErrorPrefix + missingName);
    else if (signal.implementation != 0 && !unnamed)
        checkVariableName(where, signal.varname, writtenBy);
    checkSignalType(where, signal.datatype, signal.implementation, signal.bitsize);
}

quint32 ModelChecker::startJ1939Check(quint8 lineCount, quint8 checkedLine, ObjectDataBase *database,
                                      QList<unsigned int> stackPGNs)
{
    line = checkedLine;
    db = database;
    errorCount = 0;

    const auto general = [this](const char *item) { return db->getGeneralSettingsValue(QLatin1String(item)); };
    const auto j1939 = [this](const char *item) { return db->getJ1939SettingsValue(QLatin1String(item)); };
    const auto empty = [&j1939](const char *item) { return j1939(item).trimmed().isEmpty(); };
    const auto tooFewLines = [lineCount](const QString &perLine) {
        return lineCount > 1 && perLine.count(QLatin1Char(',')) < lineCount - 1;
    };

    if (checknumbers::decimal(general("sorted_coblist")) > 0)
        reportError(ErrorPrefix + tr("Sorted COB list may not used with J1939 projects."));
    if (checknumbers::cSigned(general("drv_group_filter")) == 1)
        report(StrongWarningPrefix + tr("Group filter is only useful for CANopen or mixed projects."));
    if (checknumbers::decimal(j1939("dynsupport")) > 0 && general("additional_cob_count").trimmed().isEmpty())
        reportError(ErrorPrefix + tr("Additional COBs need to be specific with dynamic PGN support."));
    if (empty("identitynumber"))
        reportError(ErrorPrefix + tr("Identity number not defined in J1939 configuration tab."));
    if (tooFewLines(j1939("identitynumber")))
        reportError(ErrorPrefix
                    + tr("Identity number not specified correctly for each line in J1939 configuration tab."));
    const QString manufacturer = j1939("manufacturercode");
    if (manufacturer.trimmed().isEmpty())
        reportError(ErrorPrefix + tr("Manufacturer code not defined in J1939 configuration tab."));
    bool isNumber = false;
    const quint16 code = quint16(manufacturer.trimmed().toLongLong(&isNumber, 10));
    if (isNumber && code == MakerData::j1939ManufacturerCode)
        report(tr("<strong>Warning: The manufacturer ID %1 (%2) may not be used for production. </strong>")
                   .arg(QString::number(MakerData::j1939ManufacturerCode), MakerData::firmName));
    if (tooFewLines(manufacturer))
        reportError(ErrorPrefix
                    + tr("Manufacturer code not specified correctly for each line in J1939 configuration tab."));
    qDebug() << Q_FUNC_INFO << j1939("ecuinstance").trimmed();
    if (empty("ecuinstance"))
        reportError(ErrorPrefix + tr("ECU instance not defined in J1939 configuration tab."));
    if (empty("functioninstance"))
        reportError(ErrorPrefix + tr("Function instance not defined in J1939 configuration tab."));
    if (empty("function"))
        reportError(ErrorPrefix + tr("Function not defined in J1939 configuration tab."));
    if (empty("vehiclesystem"))
        reportError(ErrorPrefix + tr("Vehicle system not defined in J1939 configuration tab."));
    if (empty("vehicleinstance"))
        reportError(ErrorPrefix + tr("Vehicle instance not defined in J1939 configuration tab."));
    if (empty("industrygroup"))
        reportError(ErrorPrefix + tr("Industry Group not defined in J1939 configuration tab."));
    if (empty("startaddress"))
        reportError(ErrorPrefix + tr("An address needs to defined in the J1939 configuration."));
    // gen_sdg.c cannot define its loop counter without a value.
    if (checknumbers::decimal(j1939("safetysupport")) > 0 && empty("sdm_loop_counter"))
        reportError(ErrorPrefix + tr("The SDM loop counter is not defined in the J1939 configuration tab."));

    // Parameter groups that the stack handles itself.
    for (quint8 direction : {receive, transmit}) {
        const QList<quint32> groups = db->getPGNs(line, direction, false);
        for (unsigned int pgn : stackPGNs) {
            if (groups.contains(pgn))
                reportError(ErrorPrefix
                            + tr("Special PGN %1 is handled by the J1939 stack directly and may not be included "
                                 "in the signal definitions.\n")
                                  .arg(pgText(pgn)));
        }
    }

    const bool bam = checknumbers::decimal(j1939("bamsupport")) > 0;
    const bool cmdt = checknumbers::decimal(j1939("cmdtsupport")) > 0;
    const bool safety = checknumbers::decimal(j1939("safetysupport")) > 0;
    db->cacheAllSpnDataForLine(line);

    bool longGroup = false;
    // The safety groups (direction << 32 | number), whose SPN variables the
    // safety data mapping writes.
    QSet<quint64> safeGroups;
    for (quint8 direction : {receive, transmit}) {
        for (quint32 number : db->getPGNs(line, direction, false)) {
            ObjectDataBase::PGN group;
            db->getPGNData(line, number, direction, group);
            if (group.issafe)
                safeGroups.insert(quint64(direction) << 32 | number);
            const QString pg = pgText(number);
            quint32 length = 0;
            bool warned = false;
            for (quint32 spnNumber : db->getSPNs(line, number, direction)) {
                ObjectDataBase::SPN spn;
                if (!db->getSPNData(line, number, direction, spnNumber, spn))
                    continue;
                length += spnWidth(spn);
                if (!group.issafe)
                    continue;
                if (!safety) {
                    if (!warned)
                        report(StrongWarningPrefix
                               + tr("PG (%1) shall be transmitted as SDM but SHM support is not activated.").arg(pg));
                    warned = true;
                    continue;
                }
                if (spn.implementation == 0)
                    reportError(ErrorPrefix + tr("PG (%1) transmitted as SDM may not contain managed variables.").arg(pg));
                if (unsafeDataType(spn.datatype))
                    reportError(ErrorPrefix + tr("PG (%1) contains unsuppported data types.").arg(pg));
            }
            if (group.issafe) {
                if (errorCount == 0 && !checkSafePGNStructure(line, number, direction))
                    reportError(ErrorPrefix + tr("Structure of PG (%1) not supported.").arg(pg));
                if (length > 64 && safety)
                    reportError(ErrorPrefix + tr("PG (%1) transmitted as SDM may not exceed 64 bit.").arg(pg));
            }
            longGroup = longGroup || length > 64;
        }
    }

    if (!bam && !cmdt && longGroup)
        reportError(ErrorPrefix + tr("Neither BAM nor TP.CMDT supported but PGNs with length > 64 bit defined."));
    if (cmdt && quint8(checknumbers::decimal(j1939("cmdtpackets"))) == 0)
        reportError(ErrorPrefix + tr("CMDT packet count should not be 0 in J1939 configuration."));

    // The generated functions that write SPN variables: the adapter's
    // setters those of line 0, the safety data mapping those of the safety
    // groups.
    const bool adapter = line == 0 && generatesJ1939Adapter(db);
    for (quint8 direction : {receive, transmit}) {
        for (quint32 number : db->getPGNs(line, direction, false)) {
            const bool safeGroup = safety && safeGroups.contains(quint64(direction) << 32 | number);
            for (quint32 spnNumber : db->getSPNs(line, number, direction)) {
                ObjectDataBase::SPN spn;
                if (!db->getSPNData(line, number, direction, spnNumber, spn))
                    continue;
                unsigned writtenBy = GeneratedNames::Writer::None;
                if (safeGroup)
                    writtenBy |= GeneratedNames::Writer::SafetyMapping;
                if (adapter && adapterSets(spn))
                    writtenBy |= GeneratedNames::Writer::Adapter;
                checkSignal(tr("Line %1, PGN %2, SPN %3: ").arg(line).arg(number).arg(spnNumber), spn,
                            spn.implementation == 2
                                ? tr("The SPN %1 in PGN %2 needs a variable name.").arg(spnNumber).arg(number)
                                : QString(),
                            writtenBy);
            }
        }
    }

    db->clearAllCachedSpnData();
    return errorCount;
}

bool ModelChecker::generatesJ1939Adapter(ObjectDataBase *database)
{
    if (database->getJ1939SettingsValue(QStringLiteral("j1939adapter")).toUInt(nullptr, 10) != 1)
        return false;
    bool j1939 = false;
    for (quint8 n : database->getNodes()) {
        if (n > 239)
            continue;
        const int type = database->getGeneralSettingsValue(QStringLiteral("line%1type").arg(n)).toInt();
        if (type == 1 || type == 4 || type == 5)
            return false;
        j1939 = j1939 || type == 2;
    }
    return j1939;
}

void ModelChecker::checkSignalType(const QString &where, quint16 type, quint8 implementation, quint16 bitSize)
{
    // The signal stacks map a signal by their own data type and keep a
    // managed one in a typed array; the table says which types have them.
    const DataTypeTable::Row *row = DataTypeTable::find(type);
    if (row && !row->signalKind) {
        reportError(ErrorPrefix + where
                    + tr("the stack has no signals of data type %1.").arg(COHelper::index2DataTypeString(type)));
        return;
    }
    // A text, octet string or domain is as long as its bit size says: its
    // variable is an array of that many bytes, and its message carries them.
    if (row && SignalWidth::bits(type, bitSize) == 0)
        reportError(ErrorPrefix + where
                    + tr("a signal of data type %1 needs its length: its bit size is 0.")
                          .arg(COHelper::index2DataTypeString(type)));
    if (implementation == 0 && (!row || !row->signalTable))
        reportError(ErrorPrefix + where
                    + tr("the stack keeps no managed variable of data type %1.")
                          .arg(COHelper::index2DataTypeString(type)));
}

quint32 ModelChecker::startRawCanCheck(quint8 checkedLine, ObjectDataBase *database)
{
    line = checkedLine;
    db = database;
    errorCount = 0;
    for (quint8 direction : {receive, transmit}) {
        // The tables of a message are named by its identifier: one
        // identifier twice in a direction defines them twice.
        QMap<quint32, int> seen;
        for (quint32 id : db->getCANIDs(line, direction))
            ++seen[id];
        for (auto it = seen.constBegin(); it != seen.constEnd(); ++it) {
            if (it.value() > 1)
                reportError(ErrorPrefix
                            + tr("Line %1: the %2 CAN-ID 0x%3 is defined %4 times; a message needs an identifier "
                                 "of its own in its direction.")
                                  .arg(line)
                                  .arg(direction == transmit ? tr("transmit") : tr("receive"))
                                  .arg(it.key(), 0, 16)
                                  .arg(it.value()));
        }
        // The messages of a direction with their elements come in one read
        // of the two tables, not in a few statements per element.
        const QList<ObjectDataBase::CANIDWithElements> messages = db->getCANIDsWithElements(line, direction);
        for (const ObjectDataBase::CANIDWithElements &message : messages) {
            const quint32 id = message.id;
            for (const ObjectDataBase::DataElement &element : message.elements) {
                const quint32 number = element.number;
                const QString signal = element.name.trimmed().isEmpty()
                                           ? QString::number(number)
                                           : (QLatin1Char('"') + element.name + QLatin1Char('"')).toHtmlEscaped();
                // A signal kept in an application variable is mapped by the
                // variable's address, so without a name its row cannot be written.
                checkSignal(tr("Line %1, CAN-ID 0x%2, signal %3: ").arg(line).arg(QString::number(id, 16), signal),
                            element,
                            element.implementation != 0 ? tr("The signal %1 in CAN-ID 0x%2 needs a variable name.")
                                                              .arg(signal, QString::number(id, 16))
                                                        : QString(),
                            GeneratedNames::Writer::None);
            }
        }
    }
    return errorCount;
}

