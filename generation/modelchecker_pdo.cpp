/*
 * Checks the PDO and SRDO objects of one line against each other and against the objects they map,
 * and reports what does not fit. checkPdoMappings walks the mapping objects, compares their
 * entries with the mapped objects and notes in the CANopenLineState whether bitwise or dynamic
 * mapping occurs. checkMappingVerdicts turns these notes into messages, so it has to run
 * afterwards with the same state. The communication parameters and the SRDOs are checked without
 * that state. The one write to the database here is the COB-ID correction at the end of
 * checkPdoMappings.
 */
#include "modelchecker.h"
#include "modelchecker_numbers.h"

#include "cohelper.h"
#include "objectdatabase.h"

// PDO mappings, PDO communication parameters and SRDOs of a CANopen line
// (CiA 301, CiA 304).

namespace {

// A mapping entry: bits 31..16 the mapped index, 15..8 the sub-index, 7..0
// the length in bits.
struct MappingEntry
{
    // The narrowing casts do the splitting: each keeps just the low bits left after the shift. The
    // value 0x20000110 gives index 0x2000, sub-index 0x01 and a length of 0x10, that is 16 bits.
    explicit MappingEntry(const QString &text)
    {
        const quint32 value = checknumbers::cUnsigned32(text);
        index = quint16(value >> 16);
        subIndex = quint8(value >> 8);
        length = quint8(value);
    }
    quint16 index = 0;
    quint8 subIndex = 0;
    quint8 length = 0;
};

// Tells whether a default value ends up in the EDS file. A writedefaulttoeds of 2 is enough alone,
// 1 leaves the choice to the defaultineds flag of the sub-index, and other values count as no.
bool defaultReachesEds(const ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    return sub.writedefaulttoeds == 2 || (sub.writedefaulttoeds == 1 && sub.defaultineds);
}

} // namespace

// Sets flags in state but does not clear them, so they sum up over the mapping objects of the
// line. The same holds for corrected: it is set to true after a change to the database and
// otherwise keeps the caller's value.
void ModelChecker::checkPdoMappings(CANopenLineState &state, bool &corrected)
{
    const QList<quint16> mappings = db->getIndices(line, 0x1600, 0x17FF) + db->getIndices(line, 0x1A00, 0x1BFF);
    for (quint16 mapping : mappings) {
        const QString idx = objectIndexText(mapping);
        // PDO mapping objects lie 0x200 above their communication parameters, for RPDOs and TPDOs
        // alike: 0x1600 belongs to 0x1400 and 0x1A00 to 0x1800.
        const quint16 communication = mapping - 0x200;
        const bool receive = mapping <= 0x17FF;
        if (!db->existIndex(line, communication))
            reportError(ErrorPrefix
                        + tr("Object 0x%1: The corresponding PDO communication parameter object 0x%2 does not "
                             "exist.")
                              .arg(idx, objectIndexText(communication)));

        // Needed before the loop for the check of an empty table, and kept as the count if the
        // loop finds no readable sub-index 0.
        quint8 entries = quint8(checknumbers::cUnsigned32(db->getSubIndexValue(line, mapping, 0)));
        const QList<quint8> subs = db->getSubIndices(line, mapping, 0);
        // At most 64 objects fit into a PDO, so a larger count in sub-index 0 is no number of
        // entries but a special code, such as those for MPDOs. Such tables may lack mapped
        // objects. With a normal count, fewer than two sub-indices means that nothing stands
        // beside sub-index 0.
        if (entries <= 64 && subs.size() < 2)
            reportError(ErrorPrefix
                        + tr("Object 0x%1 of line %2: The PDO mapping table does not contain any mapped object.")
                              .arg(idx)
                              .arg(line));

        quint16 total = 0;
        for (quint8 sub : subs) {
            ObjectDataBase::SUBINDEX_DATA_T record;
            const bool read = db->getSubIndexData(line, mapping, sub, record);
            // Sub-index 0 supplies the access type that the later ones are compared with, and the
            // entry count that limits the total. This relies on subs listing it first.
            if (sub == 0) {
                if (read) {
                    state.referenceAccess = record.accesstype;
                    entries = quint8(checknumbers::cUnsigned32(record.defaultvalue));
                }
            } else if (read && record.accesstype != state.referenceAccess) {
                reportError(ErrorPrefix
                            + tr("Object 0x%1: All subindices of a PDO mapping object must have the same access "
                                 "type. (const for static mapping or rw for dynamic mapping")
                                  .arg(idx));
            }
            // One mapping object with access rw is enough to mark the whole line as using dynamic
            // mapping.
            if (state.referenceAccess == QLatin1String("rw"))
                state.dynamicInUse = true;
            if (sub == 0)
                continue;

            // The length is evaluated before the dummy test below, because dummy entries also take
            // up room in the PDO.
            const MappingEntry entry(record.defaultvalue);
            // Just the active entries count towards the size. With a count of 2 and entries of 16,
            // 32 and 8 bits the total is 48, as the third is not transmitted.
            if (sub <= entries)
                total += entry.length;
            if (entry.length >= 1 && entry.length <= 7)
                state.bitwiseInUse = true;
            // Indices 1 to 7 are data types of CiA 301, which an RPDO maps to skip received bits.
            // There is no object to look up for them.
            if (entry.index <= 7)
                continue; // dummy or empty entry
            const QString mapped = QStringLiteral("0x%1:%2").arg(objectIndexText(entry.index),
                                                                 subIndexText(entry.subIndex));
            if (!db->existSubIndex(line, entry.index, entry.subIndex)) {
                reportError(ErrorPrefix + tr("Object 0x%1: The mapped object %2 does not exist.").arg(idx, mapped));
                continue;
            }
            // From here on the entry is judged by the properties of the object it points to.
            // Several messages may result for the same entry.
            ObjectDataBase::SUBINDEX_DATA_T target;
            if (!db->getSubIndexData(line, entry.index, entry.subIndex, target))
                continue;
            if (target.pdomapping.isEqualToType(PDOMapping::PDOMappingType(0)))
                reportError(ErrorPrefix
                            + tr("Object 0x%1: PDO mapping is not allowed for object %2.").arg(idx, mapped));
            // A mapping shorter than the object is just a warning, a longer one an error, since
            // the object cannot supply the extra bits. For a 16-bit object, 8 mapped bits give the
            // warning and 32 the error.
            const quint8 width = quint8(COHelper::getDataLengthBits(CAN::CANopenDataType(target.datatype)));
            if (entry.length < width)
                report(WarningPrefix
                       + tr("Object 0x%1: The size of the mapped object %2 is too small.").arg(idx, mapped));
            else if (entry.length > width)
                reportError(ErrorPrefix
                            + tr("Object 0x%1: The size of the mapped object %2 is too large.").arg(idx, mapped));
            // An RPDO writes into the mapped object and a TPDO reads from it. So ro, const and rwr
            // do not fit for receiving, and wo and rww do not fit for sending, while plain rw fits
            // both.
            const QString &access = target.accesstype;
            if (receive && (access == QLatin1String("ro") || access == QLatin1String("const")
                            || access == QLatin1String("rwr")))
                reportError(ErrorPrefix
                            + tr("Object 0x%1: The access right of the mapped object %2 does not fit for an RPDO.")
                                  .arg(idx, mapped));
            else if (!receive && (access == QLatin1String("wo") || access == QLatin1String("rww")))
                reportError(ErrorPrefix
                            + tr("Object 0x%1: The access right of the mapped object %2 does not fit for a TPDO.")
                                  .arg(idx, mapped));
        }

        if (total > state.pdoLengthLimit)
            reportError(ErrorPrefix + tr("Object 0x%1: Size of PDO exceeds the limit. ").arg(idx));
        // Number of sub-indices without sub-index 0. For 0, 1, 2, 3 this is 4 - 1 = 3, so a count
        // of 4 in sub-index 0 is reported. The default of 1 in value() keeps an empty list at 0
        // instead of wrapping to 255.
        const quint8 present = quint8(subs.size() - (subs.value(0, 1) == 0 ? 1 : 0));
        if (entries > present && entries <= 64)
            reportError(ErrorPrefix + tr("Object 0x%1:  Invalid number of mapping entries.").arg(idx));

        // An empty dynamic TPDO among the first four would be sent without
        // content: its COB-ID is marked invalid.
        if (entries == 0 && mapping >= 0x1A00 && mapping <= 0x1A03 && isDynamicMapping(line, mapping)) {
            const QString cobId = db->getSubIndexValue(line, communication, 1);
            const QString disabled = disableCob(cobId);
            // An unchanged text means that there is nothing to correct, so neither a message nor a
            // write follows. The user can also switch the correction off; readStackSettings loads
            // that choice into noAutoCorrection.
            if (disabled != cobId && !noAutoCorrection) {
                report(CorrectedPrefix.arg(objectIndexText(communication))
                       + tr("The COB-ID of this PDO has been disabled (%1), because it does not contain active "
                            "mapping entries.")
                             .arg(disabled.toHtmlEscaped()));
                corrected = true;
                db->setSubIndexValue(line, communication, 1, disabled);
            }
        }
    }
}

// Judges the line as a whole after checkPdoMappings has seen its mapping objects, so a message
// appears once and not per entry. Granularity is the smallest mappable unit in bits: 8 rules out
// entries of 1 to 7 bits, and 0 means that the device has no dynamic mapping.
void ModelChecker::checkMappingVerdicts(const CANopenLineState &state)
{
    if (state.bitwiseInUse) {
        if (granularity == 8)
            report(StrongWarningPrefix
                   + tr("Bitwise mapping cannot be used with a granularity of 8. Correct device description "
                        "settings or PDO mapping."));
        if (!state.bitwiseEnabled)
            reportError(ErrorPrefix
                        + tr("Bitwise mapping not enabled in general settings. Correct general settings or PDO "
                             "mapping."));
    }
    if (state.dynamicInUse && granularity == 0)
        reportError(ErrorPrefix
                    + tr("Dynamic mapping cannot be used with a granularity of 0. Correct device description "
                         "settings or PDO mapping."));
}

void ModelChecker::checkPdoCommunication()
{
    // Kept in a variable because the second loop needs the TPDOs alone: the comparison of inhibit
    // time and event timer concerns sending.
    const QList<quint16> transmit = db->getIndices(line, 0x1800, 0x19FF);
    for (quint16 communication : db->getIndices(line, 0x1400, 0x15FF) + transmit) {
        const QString idx = objectIndexText(communication);
        if (!db->existIndex(line, communication + 0x200))
            reportError(ErrorPrefix
                        + tr("Object 0x%1: The corresponding PDO mapping object 0x%2 does not exist.")
                              .arg(idx, objectIndexText(communication + 0x200)));
        // The COB-ID and the transmission type must reach the EDS file.
        ObjectDataBase::SUBINDEX_DATA_T sub;
        // A missing sub-index gives no hint here. In the text, arg() replaces the lowest numbered
        // marker, so %2 receives idx although there is no %1.
        if (db->getSubIndexData(line, communication, 1, sub) && !defaultReachesEds(sub))
            report(HintPrefix + tr("Subindex 1 of 0x%2 should have its default value in the EDS file.").arg(idx));
        // The record is reused, so it is emptied first; otherwise fields of sub-index 1 could
        // remain in it and decide the check of sub-index 2.
        sub = ObjectDataBase::SUBINDEX_DATA_T();
        if (db->getSubIndexData(line, communication, 2, sub) && !defaultReachesEds(sub))
            report(HintPrefix + tr("Subindex 2 of 0x%2 should have its default value in the EDS file.").arg(idx));
    }

    for (quint16 communication : transmit) {
        if (!db->existSubIndex(line, communication, 5) || !db->existSubIndex(line, communication, 3))
            continue;
        const quint32 inhibit = checknumbers::cUnsigned32(db->getSubIndexValue(line, communication, 3));
        // A timer of 0 means that the event timer is off, so it is not compared. Otherwise an
        // inhibit time of 1000 is 1000 / 10 = 100 ms: a timer of 100 is warned about, 101 is not.
        const quint32 timer = checknumbers::cUnsigned32(db->getSubIndexValue(line, communication, 5));
        // The inhibit time counts in 100 microseconds, the event timer in ms.
        if (timer != 0 && timer <= inhibit / 10)
            report(StrongWarningPrefix
                   + tr("Subindex 3 and 5 of 0x%1: Event timer value should be greater than inhibit time value.")
                         .arg(objectIndexText(communication)));
    }
}

// Returns the mapped sub-indices as keys of the form index * 256 + sub-index, so 0x2000:01 becomes
// 0x200001. An object mapped more than once appears once in the set. The entry count in sub-index
// 0 is not consulted.
QSet<quint32> ModelChecker::srdoMappedSubs() const
{
    // The entries of the mapping object of each SRDO, as gen_srdo.c reads
    // them.
    QSet<quint32> mapped;
    for (quint16 communication : db->getIndices(line, 0x1301, 0x1340)) {
        const quint16 mapping = quint16(communication + 0x80);
        for (quint8 sub : db->getSubIndices(line, mapping, 1)) {
            const MappingEntry entry(db->getSubIndexValue(line, mapping, sub));
            mapped.insert(quint32(entry.index) << 8 | entry.subIndex);
        }
    }
    return mapped;
}

// Works in two passes: first whether the communication objects have their mapping object 0x80
// higher, for example 0x1381 for 0x1301, then whether the mapped objects are suitable.
void ModelChecker::checkSrdos()
{
    for (quint16 communication : db->getIndices(line, 0x1301, 0x1340)) {
        if (!db->existIndex(line, communication + 0x80))
            reportError(ErrorPrefix
                        + tr("Object 0x%1: The corresponding SRDO mapping object 0x%2 does not exist.")
                              .arg(objectIndexText(communication), objectIndexText(communication + 0x80)));
    }
    for (quint16 mapping : db->getIndices(line, 0x1381, 0x13BF)) {
        const QString idx = objectIndexText(mapping);
        for (quint8 sub : db->getSubIndices(line, mapping, 1)) {
            // Every entry is examined: an SRDO knows no dummy entries.
            const MappingEntry entry(db->getSubIndexValue(line, mapping, sub));
            const QString mapped = QStringLiteral("0x%1:%2").arg(objectIndexText(entry.index),
                                                                 subIndexText(entry.subIndex));
            // An entry of 0 is therefore looked up as 0x0000:00 like any other. Without the object
            // there are no properties to judge, so the remaining checks are skipped.
            if (!db->existSubIndex(line, entry.index, entry.subIndex)) {
                reportError(ErrorPrefix
                            + tr("Object 0x%1: The object %2 mapped into an SRDO does not exist.").arg(idx, mapped));
                continue;
            }
            ObjectDataBase::SUBINDEX_DATA_T target;
            if (!db->getSubIndexData(line, entry.index, entry.subIndex, target))
                continue;
            if (target.implementation != 2)
                reportError(ErrorPrefix
                            + tr("Object 0x%1: The object %2 mapped into an SRDO must be an application variable.")
                                  .arg(idx, mapped));
            if (target.pdomapping.isEqualToType(PDOMapping::PDOMappingType(0)))
                reportError(ErrorPrefix
                            + tr("Object 0x%1: The PDO mapping must be enabled for object %2 to use it in an SRDO.")
                                  .arg(idx, mapped));
        }
    }
}
