#include "modelchecker.h"
#include "cnames.h"
#include "modelchecker_numbers.h"

#include "makerdata.h"
#include "objectdatabase.h"

#include <QCoreApplication>

// The CANopen line check: its frame, the stack settings of the line and the
// communication profile objects (CiA 301, CiA 302).

namespace {

// The element of a per-line setting: split at every comma, nothing
// trimmed, the element at the line's position; empty past the end.
QString lineElement(const QString &value, quint8 line)
{
    return value.split(QLatin1Char(',')).value(line);
}

} // namespace

quint32 ModelChecker::startCANopenCheck(quint8 checkedLine, ObjectDataBase *database, bool &corrected)
{
    line = checkedLine;
    db = database;
    errorCount = 0;
    limitCheck = false;
    granularity = 8;

    limitCheck = checknumbers::cSigned(db->getGeneralSettingsValue(QStringLiteral("limit_check"))) == 1;
    limitCheckOffText = tr("Limit Check is activated, but it is deactivated in the global settings.");
    db->setDescriptionSettingsLine(line);
    granularity = quint8(checknumbers::cUnsigned(db->getDescriptionSettingsValue(QStringLiteral("Granularity"))));

    CANopenLineState state;
    if (checknumbers::decimal(db->getGeneralSettingsValue(QStringLiteral("canfd_supported"))) == 1)
        state.pdoLengthLimit = 512; // CAN FD frames of 64 bytes
    state.bitwiseEnabled =
        quint8(checknumbers::decimal(db->getGeneralSettingsValue(QStringLiteral("bitwise_mapping")))) != 0;
    state.stackFolder = readStackSettings({QStringLiteral("2.2"), QStringLiteral("2.3")});

    checkStackVersion(state.stackFolder);
    checkStackSettings();
    checkCommunicationObjects();
    // How gen_objdict.c will describe the objects: compact runs of equal
    // sub-objects, and for which stack generation.
    const bool compactRuns =
        db->getGeneralSettingsValue(QStringLiteral("compact_array_description")).toInt() == 1;
    const bool v4Stack = db->getGeneralSettingsValue(QStringLiteral("use_core_headers")) == QLatin1String("V4");
    // The records of the line are read a range of objects at a time, one
    // statement per range instead of one per sub-object, so the check of a
    // long line holds no more than one range of them; a run that has cached
    // the whole line already is read from that cache. Corrections keep the
    // cached records current, and the check leaves no cache behind that it
    // did not find.
    const bool cachedBefore = db->hasCompleteSubCache(line);
    if (cachedBefore) {
        const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> records = db->cachedSubs(line);
        checkedLineSubs.clear();
        for (auto it = records.constBegin(); it != records.constEnd(); ++it)
            checkedLineSubs[quint16(it.key() >> 8)].append(quint8(it.key() & 0xFF));
        checkedLineSubsRead = true;
    }
    // A run that holds the line's object records gives them from there.
    if (db->hasIndexCache(line)) {
        checkedLineObjects = db->cachedIndices(line);
        checkedLineObjectsRead = true;
    } else {
        checkedLineObjectsRead = db->getLineIndexData(line, checkedLineObjects);
    }
    checkedLineSrdoSubs = srdoMappedSubs();
    checkedLineNodeIds = deviceNodeIds();
    checkedLineNodeIdFits.clear();
    queueCorrections = true;
    const QList<quint16> indices = db->getIndices(line, 0x1000, 0xFFFF);
    // The table rows of a line read in ranges are counted from each range
    // while it is held, so the line is not read again for them. The
    // corrections of the object pass change only sub-index 0, and neither
    // whether it is virtual nor whether it is shared, nor anything of a
    // compact run (which leaves sub-index 0 out): the rows counted before
    // them are those after them.
    TableRows lineRows;
    bool lineRowsCounted = !cachedBefore && line <= 31;
    // At most 16,384 sub-objects per range (some 4,000 of a line of records
    // of 60), sized by the objects without a read of the sub-objects: a
    // variable holds its one sub-index, any other object as many as 256.
    constexpr int kRangeSubs = 16384;
    int rangeEnd = 0;
    for (int i = 0; i < indices.size(); ++i) {
        const quint16 index = indices.at(i);
        if (!cachedBefore && i >= rangeEnd) {
            int subs = 0;
            rangeEnd = i;
            do {
                const auto object = checkedLineObjects.constFind(indices.at(rangeEnd++));
                subs += object != checkedLineObjects.constEnd() && object->objecttype == CANopen::VAR ? 1 : 256;
            } while (rangeEnd < indices.size() && subs < kRangeSubs);
            db->cacheSubRange(line, index, indices.at(rangeEnd - 1));
            // The range's sub-index lists and table rows, from a copy
            // dropped before the objects are checked: a correction then
            // changes the cached records without copying them.
            const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> records = db->cachedSubs(line);
            checkedLineSubs.clear();
            for (auto it = records.constBegin(); it != records.constEnd(); ++it)
                checkedLineSubs[quint16(it.key() >> 8)].append(quint8(it.key() & 0xFF));
            // A range whose read failed leaves the cache empty: its objects
            // are then read one at a time, and the line's rows afterwards
            // (as they are for a range without sub-objects).
            checkedLineSubsRead = !records.isEmpty();
            if (!checkedLineSubsRead)
                lineRowsCounted = false;
            else if (lineRowsCounted)
                addTableRows(line, indices.mid(i, rangeEnd - i), records, compactRuns, v4Stack, lineRows);
        }
        // A long check keeps the program responsive.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        checkIndex(index, corrected);
        checkObjectDescriptionSize(index, compactRuns, v4Stack);
    }
    if (!cachedBefore)
        db->clearCachedSubs(line);
    queueCorrections = false;
    storeSub0Corrections();
    checkedLineSubs.clear();
    checkedLineSubsRead = false;
    checkedLineObjects.clear();
    checkedLineObjectsRead = false;
    checkedLineSrdoSubs.clear();
    checkedLineNodeIds.clear();
    checkedLineNodeIdFits.clear();
    if (cachedBefore) {
        // The records as corrected.
        const QMap<quint32, ObjectDataBase::SUBINDEX_DATA_T> records = db->cachedSubs(line);
        checkTableRows(compactRuns, v4Stack, db->hasCompleteSubCache(line) ? &records : nullptr);
    } else {
        checkTableRows(compactRuns, v4Stack, nullptr, lineRowsCounted ? &lineRows : nullptr);
    }
    checkPdoMappings(state, corrected);
    checkPdoCommunication();
    checkSrdos();
    checkMappingVerdicts(state);
    return errorCount;
}

void ModelChecker::checkStackSettings()
{
    const auto element = [this](const char *item) {
        return lineElement(db->getGeneralSettingsValue(QLatin1String(item)), line);
    };
    const QString nodeId = element("co_node_id");
    const QString nodeIdFunction = element("co_node_id_fct");
    if (nodeId.isEmpty() && nodeIdFunction.isEmpty())
        reportError(ErrorPrefix
                    + tr("CANopen basic Stack Settings: No Node-Id specified for line %1: Specify a number "
                         "between 1 and 127, or 255 for LSS or a function name like e.g. readDipSwitch in "
                         "the line below.")
                          .arg(line));
    if (nodeIdFunction.contains(QLatin1Char('(')))
        reportError(ErrorPrefix
                    + tr("CANopen basic Stack Settings: The name of the NodeId function may not include a (."));
    if (nodeIdFunction.contains(QLatin1Char(')')))
        reportError(ErrorPrefix
                    + tr("CANopen basic Stack Settings: The name of the NodeId function may not include a )."));
    // The function is written into the generated start-up as C; a name
    // that is no identifier, or one the generated files use themselves,
    // would not compile or would call something else.
    if (!nodeIdFunction.contains(QLatin1Char('(')) && !nodeIdFunction.contains(QLatin1Char(')'))
        && !CNames::isFunctionSetting(nodeIdFunction))
        reportError(ErrorPrefix
                    + tr("CANopen basic Stack Settings: The NodeId function '%1' of line %2 is no C function name "
                         "(an identifier that is no keyword and no name the generated files use).")
                          .arg(nodeIdFunction.toHtmlEscaped())
                          .arg(line));

    bool receiveOk = false;
    bool transmitOk = false;
    element("receivebuffersize").toUInt(&receiveOk, 10);
    element("transmitbuffersize").toUInt(&transmitOk, 10);
    if (!receiveOk)
        reportError(ErrorPrefix
                    + tr("Common Settings: CAN receive buffer size must be specified individually for each "
                         "line."));
    if (!transmitOk)
        reportError(ErrorPrefix
                    + tr("Common Settings: CAN transmit buffer size must be specified individually for each "
                         "line."));

    if (line != 0 && checknumbers::cSigned(db->getGeneralSettingsValue(QStringLiteral("nmtmaster"))) == 2
        && !db->getGeneralSettingsValue(QStringLiteral("co_ml_ms")).contains(QLatin1Char(',')))
        reportError(ErrorPrefix
                    + tr("General Settings: The ML master/slave settings size must be specified individually "
                         "for each line. (e.g 0,1)"));
}

void ModelChecker::checkCommunicationObjects()
{
    const auto exists = [this](quint16 index) { return db->existIndex(line, index); };
    const auto number = [this](quint16 index, quint8 sub) {
        return checknumbers::cUnsigned(db->getSubIndexValue(line, index, sub));
    };
    const bool canFd =
        checknumbers::decimal(db->getGeneralSettingsValue(QStringLiteral("canfd_supported"))) == 1;

    // Object code of the device type.
    if (exists(0x1000)) {
        ObjectDataBase::INDEX_DATA_T deviceType;
        db->getIndexData(line, 0x1000, deviceType);
        if (canFd && deviceType.objecttype != CANopen::ARRAY)
            reportError(ErrorPrefix
                        + tr("Object 0x%1 (Device Type) must be an ARRAY according to the CANopen FD "
                             "specification.")
                              .arg(objectIndexText(0x1000)));
        else if (!canFd && deviceType.objecttype != CANopen::VAR)
            reportError(ErrorPrefix
                        + tr("Object 0x%1 (Device Type) must be a VARIABLE according to the CANopen "
                             "specification.")
                              .arg(objectIndexText(0x1000)));
    }

    // Mandatory objects.
    if (!exists(0x1000))
        reportError(ErrorPrefix
                    + tr("Object 0x%1 (Device Type) does not exist, but it is mandatory according to CANopen "
                         "specification.")
                          .arg(objectIndexText(0x1000)));
    if (!exists(0x1001))
        reportError(ErrorPrefix
                    + tr("Object 0x%1 (Error Register) does not exist, but it is mandatory according to "
                         "CANopen specification.")
                          .arg(objectIndexText(0x1001)));
    if (!exists(0x1017) && !exists(0x100C))
        reportError(ErrorPrefix
                    + tr("Object 0x%1 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, but one of "
                         "them is mandatory.")
                          .arg(objectIndexText(0x1017)));

    // Slave assignment count.
    if (exists(0x1F81)) {
        const QString text = db->getGeneralSettingsValue(QStringLiteral("max_slave_assignment")).trimmed();
        const quint16 slaves = quint16(checknumbers::decimal(text));
        if (!text.isEmpty() && slaves != 0 && slaves > db->getSubIndices(line, 0x1F81, 1).size())
            reportError(ErrorPrefix
                        + tr("Object 0x1f81: Value of 'max slave Assigment count' may not exceed number of "
                             "subindices of object 0x1f81."));
    }

    // Sub-indices 1, 2, ... without a gap.
    for (quint16 index : {quint16(0x1016), quint16(0x1028), quint16(0x1F81)}) {
        if (!exists(index))
            continue;
        const QList<quint8> subs = db->getSubIndices(line, index, 1);
        if (!subs.isEmpty() && subs.last() != subs.size())
            reportError(ErrorPrefix + tr("Object 0x%1 may not have gaps.").arg(objectIndexText(index)));
    }

    // Store and restore defaults.
    const bool storedByApplication =
        quint8(checknumbers::decimal(db->getGeneralSettingsValue(QStringLiteral("1010autostore_by_application"))))
        != 0;
    for (quint16 index : {quint16(0x1010), quint16(0x1011)}) {
        if (!exists(index))
            continue;
        for (quint8 sub = 1; sub <= 3; ++sub) {
            if (!db->existSubIndex(line, index, sub) || db->getSubIndexValue(line, index, sub).isEmpty())
                continue;
            const quint64 value = number(index, sub);
            if (!storedByApplication && value > 1)
                reportError(ErrorPrefix
                            + tr("Object 0x%1:%2 only default values between 0 and 1 are supported. Enable "
                                 "CO_AUTO_STORE_HANDLED_BY_APPLICATION to support other values")
                                  .arg(objectIndexText(index))
                                  .arg(sub));
            else if (storedByApplication && value > 3)
                reportError(ErrorPrefix
                            + tr("Object 0x%1:%2 only default values between 0 and 3 are supported.")
                                  .arg(objectIndexText(index))
                                  .arg(sub));
        }
    }

    // NMT inhibit time of a master.
    if (checknumbers::cSigned(db->getGeneralSettingsValue(QStringLiteral("nmtmaster"))) == 1 && !exists(0x102A))
        report(WarningPrefix
               + tr("Object 0x%1: The object 0x102A (NMT inhibit time) is highly recommended for masters. It "
                    "may be added via 'Add Communication Service'.")
                     .arg(objectIndexText(0x102A)));

    // Identity object.
    const QString identity = objectIndexText(0x1018);
    ObjectDataBase::SUBINDEX_DATA_T vendor;
    if (!db->getSubIndexData(line, 0x1018, 1, vendor) || vendor.defaultvalue.isEmpty())
        reportError(ErrorPrefix + tr("Object 0x%1-0x01: The value of subindex 1 (vendor-ID) is empty.").arg(identity));
    else if (checknumbers::cUnsigned(vendor.defaultvalue) == MakerData::ciaVendorId)
        report(tr("<strong>Warning: Object 0x%1-0x01: The vendor-ID 0x%2 (%3) may not be used for production. "
                  "</strong>")
                   .arg(identity, QString::number(MakerData::ciaVendorId, 16), MakerData::firmName));
    if (db->existSubIndex(line, 0x1018, 2) && db->getSubIndexValue(line, 0x1018, 2).isEmpty())
        reportError(ErrorPrefix + tr("Object 0x%1: The value of subindex 2 (product code) is empty.").arg(identity));
    if (db->existSubIndex(line, 0x1018, 3) && db->getSubIndexValue(line, 0x1018, 3).isEmpty())
        reportError(ErrorPrefix
                    + tr("Object 0x%1: The value of subindex 3 (revision number) is empty.").arg(identity));
    ObjectDataBase::SUBINDEX_DATA_T serial;
    if (db->getSubIndexData(line, 0x1018, 4, serial) && serial.implementation == 1)
        report(QStringLiteral("<strong>Warning</strong>: ")
               + tr("Object 0x%1: The implementation type of subindex 4 (serial number) is 'Managed Const'. "
                    "This is not useful in most cases.")
                     .arg(identity));

    // Error history without EMCY.
    if (exists(0x1003) && !exists(0x1014))
        reportError(ErrorPrefix
                    + tr("Object 0x%1: This object can only be used, if object 0x1014 exists as well.")
                          .arg(objectIndexText(0x1003)));

    // Emergency consumer: no COB-ID of 0.
    if (exists(0x1028)) {
        for (quint8 sub : db->getSubIndices(line, 0x1028, 1)) {
            if (sub > 127)
                break;
            if (number(0x1028, sub) == 0)
                reportError(ErrorPrefix
                            + tr("Object 0x%1-%2: The value of this sub index may not be 0x00000000.")
                                  .arg(objectIndexText(0x1028))
                                  .arg(sub));
        }
    }
}
