/*
 * Builds an object dictionary by copying template objects, chosen by their device_class text, into
 * a working database, with one sub-index per virtual device in the per-device objects. After
 * startRun has cleared the counters, addVDNObjects takes the devices one by one from number 1 and
 * counts them by kind. addNewEBCSettings or addEBCSettings must come later, because they subtract
 * these counts from the configured maxima to find the external devices. The former places those
 * from sub-index 128, the latter directly behind the listed devices. boundsViolation checks the
 * former layout without building it.
 */
#include "energybusbuilder.h"

#include "cohelper.h"
#include "helper.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

namespace {

// The builder works on this one project line, in the template as well as in the working database.
constexpr quint8 kLine = 0;

// Profile objects (those with one entry per virtual device) start here.
constexpr quint16 kProfileStart = 0x5FFF;

// The kinds whose external devices get virtual device numbers from 128
// upward, in the order of their ranges.
const QStringList &externalKinds()
{
    // The position in this list decides the numbers: a kind starts where the external devices of
    // the kinds before it end. The name table in getExternalTypeName runs parallel to it, so an
    // insertion or a swap must be made in both places.
    static const QStringList kinds = {QStringLiteral("bat"), QStringLiteral("hmi"),   QStringLiteral("lmd"),
                                      QStringLiteral("mcu"), QStringLiteral("sec"),   QStringLiteral("vc"),
                                      QStringLiteral("manup"), QStringLiteral("manua")};
    return kinds;
}

// A value with C-style prefixes (0x hexadecimal, leading 0 octal); 0 when
// it is no number.
quint32 readNumber(const QString &text)
{
    // Base 0 makes "0x1A" 26 and "010" 8, while "12ab" fails as a whole and gives 0. A number
    // wider than 32 bits keeps its low 32 bits.
    bool ok = false;
    const qulonglong value = text.trimmed().toULongLong(&ok, 0);
    return ok ? quint32(value) : 0;
}

QString hexValue(quint32 value, int digits)
{
    // The digit count is a minimum, padded with zeros: 0x181 with 4 digits gives "0x0181", and an
    // eight-digit value passed with 4 digits is not cut.
    return QStringLiteral("0x%1").arg(value, digits, 16, QLatin1Char('0'));
}

// Fills the placeholders of a sub-index's name and variable name for the
// object index and a device number.
void expand(ObjectDataBase::SUBINDEX_DATA_T &record, quint16 index, quint8 number)
{
    record.name = Helper::substituteVariables(record.name, index, number);
    record.varname = Helper::substituteVariables(record.varname, index, number);
}

// The fwsupported flag of the object marks one entry per virtual device. An object absent from the
// database counts as not per-device, so callers need no separate test for existence.
bool perDevice(ObjectDataBase *db, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    return db->getIndexData(kLine, index, object) && object.fwsupported;
}

// The type byte of a kind in object 0x6000.
quint32 deviceType(const QString &kind)
{
    // A kind without an entry gives 0, as "tool" does, although startRun sets up a counter for it.
    static const QMap<QString, quint32> types = {
        {QStringLiteral("ebc"), 4},    {QStringLiteral("vc"), 5},      {QStringLiteral("bat"), 6},
        {QStringLiteral("mcu"), 7},    {QStringLiteral("lmd"), 8},     {QStringLiteral("hmi"), 9},
        {QStringLiteral("sec"), 10},   {QStringLiteral("manup"), 0x80}, {QStringLiteral("manua"), 0x81}};
    return types.value(kind, 0);
}

} // namespace

EnergyBusBuilder::EnergyBusBuilder()
{
    startRun();
}

// Must run before the devices of a new dictionary are added. A battery count of 1 left over from
// the last run would make the next first battery instance 2, with shifted PDOs and names. The
// value -1 stands for a position that is not set, and the tests on the positions further down
// reject it.
void EnergyBusBuilder::startRun()
{
    mComponentCount.clear();
    for (const char *kind : {"bat", "ebc", "vc", "lmd", "sec", "mcu", "hmi", "manup", "manua", "tool"})
        mComponentCount.insert(QLatin1String(kind), 0);
    mSecurityExtensionPosition = -1;
    mVirtualDevicePositions.clear();
    mDeviceEntries.clear();
    mChargerPosition = -1;
    mPendingGeneral.clear();
    mPendingDescription.clear();
}

// Returns the indexes of the template objects of one class in ascending order; an empty class text
// selects the objects that belong to no particular kind. The id is valid only within the pool it
// came from, so it must be looked up in the same database that is searched.
QList<quint16> EnergyBusBuilder::classList(ObjectDataBase *templateDb, const QString &deviceClass)
{
    // The column holds the id of the class text in the string pool.
    const int id = templateDb->getStringId(deviceClass);
    QList<quint16> indices =
        templateDb->getIndicesByProperty(kLine, QStringLiteral("device_class"), QString::number(id));
    // The lookup answers in row order; the builders rely on index order.
    std::sort(indices.begin(), indices.end());
    return indices;
}

// Takes only the part of the empty class up to 0x1FFF. The profile objects of the same class come
// in with virtual device 1 in addVDNObjects.
void EnergyBusBuilder::addBasicCommunicationObjects(ObjectDataBase *working, ObjectDataBase *templateDb)
{
    for (const quint16 index : classList(templateDb, QString())) {
        if (index <= 0x1FFF)
            working->copyIndexFromDatabase(templateDb, kLine, index, kLine, index, true);
    }
}

// Brings in the security profile objects without a security device in the list. The template
// supplies sub-index 1, which is also the model for the further entries. The upper bound is
// exclusive: entryCount 5 adds the sub-indexes 2, 3 and 4.
void EnergyBusBuilder::addSecExtension(ObjectDataBase *working, ObjectDataBase *templateDb, quint8 entryCount)
{
    for (const quint16 index : classList(templateDb, QStringLiteral("sec"))) {
        ObjectDataBase::INDEX_DATA_T object;
        templateDb->getIndexData(kLine, index, object);
        // The transmit PDO pair of the security device is not part of the
        // extension.
        if (index < kProfileStart)
            continue;
        working->copyIndexFromDatabase(templateDb, kLine, index, kLine, index, true);
        if (!object.fwsupported)
            continue;
        ObjectDataBase::SUBINDEX_DATA_T model;
        templateDb->getSubIndexData(kLine, index, 1, model);
        for (int sub = 2; sub < int(entryCount); ++sub)
            working->addSubIndex(kLine, index, quint8(sub), model);
    }
}

// Derives the PDOs of a further device from those of the first one of its kind, which must already
// be in the working database. Instance 1 has step 0, so its objects keep their index and COB-ID,
// and only the mapped sub-indexes change to its virtual device number. That keeps them usable as
// the source for instance 2 and later.
void EnergyBusBuilder::handleTPDOs(ObjectDataBase *working, ObjectDataBase *templateDb, quint8 virtualDevice,
                                   quint8 instance, const QString &kind)
{
    // The subtraction works modulo 2^32, so instance 0 steps back by one, in line with the target
    // index computed below.
    const quint32 step = instance > 0 ? quint32(instance - 1) : 0xFFFFFFFFu;
    for (const quint16 index : classList(templateDb, kind)) {
        if (index < 0x1400 || index > 0x1BFF)
            continue;
        const quint16 target = quint16(index + instance - 1);
        working->copyIndex(kLine, index, kLine, target);
        // Sub-index 1 of a transmit PDO's communication object is its COB-ID, which must differ
        // between devices: 0x181 becomes 0x183 for instance 3.
        if (index >= 0x1800 && index <= 0x19FF) {
            const quint32 cobId = readNumber(working->getSubIndexValue(kLine, target, 1)) + step;
            working->setSubIndexValue(kLine, target, 1, hexValue(cobId, 4));
        } else if (index >= 0x1A00) {
            for (const quint8 sub : working->getSubIndices(kLine, target, 1)) {
                // A mapping entry packs index, sub-index and bit length into 16, 8 and 8 bits. For
                // virtual device 3, 0x60700110 becomes 0x60700310. For the second motor
                // controller, 0x62E80210 becomes 0x62E90210, with the sub-index kept.
                const quint32 entry = readNumber(working->getSubIndexValue(kLine, target, sub));
                quint32 mapped = entry >> 16;
                quint32 mappedSub = (entry >> 8) & 0xFF;
                const quint32 length = entry & 0xFF;
                // The actual values of motor controller n are an object of
                // their own (0x62E8 + n - 1); every other mapped object holds
                // one sub-index per virtual device.
                if (mapped == 0x62E8)
                    mapped = (mapped + step) & 0xFFFF;
                else
                    mappedSub = virtualDevice;
                working->setSubIndexValue(kLine, target, sub, hexValue((mapped << 16) | (mappedSub << 8) | length, 4));
            }
        }
    }
}

// Gives the controller one receive PDO for each transmit PDO of each external device of the kind.
// A transmit PDO at 0x1805 and a count of 3 yield the offsets 5, 6 and 7, that is 0x1405 to 0x1407
// with mappings 0x1605 to 0x1607. Kinds share this number space, and boundsViolation looks for
// overlaps between them.
void EnergyBusBuilder::addRpdos(ObjectDataBase *working, ObjectDataBase *templateDb, quint8 count, QString kind)
{
    if (count == 0)
        return;
    for (const quint16 index : classList(templateDb, kind)) {
        if (index < 0x1800 || index > 0x19FF)
            continue;
        const quint16 tpdoOffset = quint16(index - 0x1800);
        // The mapping entries besides sub-index 0 (a missing mapping object
        // gives 255, kept in eight bits).
        const quint8 entries = quint8(templateDb->getSubIndices(kLine, quint16(0x1A00 + tpdoOffset), 0).size() - 1);
        for (int r = tpdoOffset; r < tpdoOffset + count; ++r)
            createDynamicRPDO(working, templateDb, quint16(r), entries, tpdoOffset);
    }
}

// Creates one receive PDO from the template's first pair, 0x1400 and 0x1600, and names it after
// the transmit PDO it listens to. The two offsets differ for the second and later devices of a
// kind, since those reuse the same transmit pattern.
void EnergyBusBuilder::createDynamicRPDO(ObjectDataBase *working, ObjectDataBase *templateDb, quint16 rpdoOffset,
                                         quint8 entryCount, quint16 tpdoOffset)
{
    // Receive PDOs end at 0x15FF and their mappings at 0x17FF; a larger
    // offset would overwrite mapping or transmit PDO objects.
    if (rpdoOffset > 0x1FF) {
        qDebug() << "createDynamicRPDO: receive PDO offset out of range" << rpdoOffset;
        return;
    }
    const quint16 communication = quint16(0x1400 + rpdoOffset);
    const quint16 mapping = quint16(0x1600 + rpdoOffset);
    working->copyIndexFromDatabase(templateDb, kLine, 0x1400, kLine, communication, true);
    working->copyIndexFromDatabase(templateDb, kLine, 0x1600, kLine, mapping, true);

    const quint16 transmit = quint16(0x1800 + tpdoOffset);
    if (templateDb->existIndex(kLine, transmit)) {
        ObjectDataBase::INDEX_DATA_T pattern;
        templateDb->getIndexData(kLine, transmit, pattern);
        // The device part of "Transmit PDO ... : Battery pack - MSN 1".
        const int colon = pattern.name.lastIndexOf(QLatin1Char(':'));
        const QString devicePart = colon >= 0 ? pattern.name.mid(colon + 1) : pattern.name;
        for (const quint16 index : {communication, mapping}) {
            if (!working->existIndex(kLine, index))
                continue;
            ObjectDataBase::INDEX_DATA_T object;
            working->getIndexData(kLine, index, object);
            object.description = pattern.description;
            // The first device gets the plain device part, later ones a number before it. With
            // receive offset 6 and transmit offset 5 the suffix is ": 2. Battery pack - MSN 1".
            if (rpdoOffset == tpdoOffset)
                object.name += QLatin1Char(':') + devicePart;
            else
                object.name += QStringLiteral(": %1.").arg(rpdoOffset - tpdoOffset + 1) + devicePart;
            working->addIndex(kLine, index, object);
        }
    }

    // Entry 1 is the pattern for the others, so the loop starts at 2. The counter is an int
    // because entryCount can be 255, a bound that an eight-bit counter would never pass.
    for (int sub = 2; sub <= int(entryCount); ++sub)
        working->copySubIndex(kLine, mapping, 1, quint8(sub));
    // The device fills the mapping at run time.
    working->setSubIndexValue(kLine, mapping, 0, QStringLiteral("0"));
}

// Points the variable name of a sub-index at another array element: with arrayIndex 2, both "x[0]"
// and "x[1]" become "x[2]". Only these two subscripts are recognised, so a name that already holds
// "[2]" is not renumbered. A missing sub-index is left missing.
void EnergyBusBuilder::setArrayIndexValue(ObjectDataBase *db, quint8 line, quint16 index, quint8 sub,
                                          quint8 arrayIndex)
{
    if (!db->existSubIndex(line, index, sub))
        return;
    ObjectDataBase::SUBINDEX_DATA_T record;
    db->getSubIndexData(line, index, sub, record);
    const QString replacement = QStringLiteral("[%1]").arg(arrayIndex);
    record.varname.replace(QStringLiteral("[1]"), replacement);
    record.varname.replace(QStringLiteral("[0]"), replacement);
    db->addSubIndex(line, index, sub, record);
}

// Chooses the sub-index that a mapping entry should refer to and changes nothing in the database.
// An object that is missing or has no entry per device keeps the given sub-index. Shared objects
// (no class, "act" or "sec") take choiceA, and objects belonging to a single kind take choiceB.
quint8 EnergyBusBuilder::correctMappedTPDOSubValue(ObjectDataBase *db, quint8 line, quint16 index, quint8 sub,
                                                   quint8 choiceA, quint8 choiceB)
{
    ObjectDataBase::INDEX_DATA_T object;
    if (!db->getIndexData(line, index, object) || !object.fwsupported)
        return sub;
    const QString &cls = object.device_class;
    if (cls.isEmpty() || cls == QLatin1String("act") || cls == QLatin1String("sec"))
        return choiceA;
    return choiceB;
}

// The number of devices of a kind that are expected on the bus but not in the local list. A
// maximum of 3 with one local battery gives 2. An absent, non-decimal or too small maximum gives
// 0, and the maximum is cut to its low eight bits first. The result depends on the counters, so it
// is final only once the local devices have been added.
quint8 EnergyBusBuilder::externalCount(ObjectDataBase *db, const QString &kind) const
{
    bool ok = false;
    const uint maximum =
        db->getEnergyBusSettingsValue(QStringLiteral("ebc_max_%1_number").arg(kind)).trimmed().toUInt(&ok, 10);
    const int highest = ok ? int(maximum & 0xFF) : 0;
    const int local = componentCount(kind);
    return highest > local ? quint8(highest - local) : 0;
}

QString EnergyBusBuilder::getExternalTypeName(ObjectDataBase *db, quint8 virtualDevice) const
{
    // Same order as externalKinds, because the loop uses one position for both lists.
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("Pavrost", "Battery Pack - external"),
        QT_TRANSLATE_NOOP("Pavrost", "Display - external"),
        QT_TRANSLATE_NOOP("Pavrost", "Load Monitoring Device - external"),
        QT_TRANSLATE_NOOP("Pavrost", "Motor  Controller Unit - external"),
        QT_TRANSLATE_NOOP("Pavrost", "Security Device  - external"),
        QT_TRANSLATE_NOOP("Pavrost", "Voltage Controller - external"),
        QT_TRANSLATE_NOOP("Pavrost", "Manufacturer specific device (passive) - external"),
        QT_TRANSLATE_NOOP("Pavrost", "Manufacturer specific device (active) - external")};
    // Walks the consecutive ranges. With two external batteries and one display, 128 and 129 are
    // batteries and 130 is the display; 131 belongs to the next kind that has devices, or is
    // unknown. An empty kind takes no number.
    int first = 128;
    for (int k = 0; k < externalKinds().size(); ++k) {
        const int count = externalCount(db, externalKinds().at(k));
        if (virtualDevice >= first && virtualDevice < first + count)
            return QCoreApplication::translate("Pavrost", names[k]);
        first += count;
    }
    return QCoreApplication::translate("Pavrost", "unknown - external");
}

// Returns the first virtual device number of a kind's external devices and also stores it in the
// project as ext_start_pos_ plus the kind. It writes to the database although the method is const,
// and some callers use it for that effect alone. With two external batteries and one display,
// "lmd" starts at 131. An unknown kind gives 250.
quint8 EnergyBusBuilder::getExternalStartPos(ObjectDataBase *db, const QString &kind) const
{
    int start = 250;
    const int place = externalKinds().indexOf(kind);
    if (place < 0) {
        qDebug() << "getExternalStartpos: should not happen";
    } else {
        start = 128;
        for (int k = 0; k < place; ++k)
            start += externalCount(db, externalKinds().at(k));
    }
    const quint8 result = quint8(start & 0xFF);
    db->setEnergyBusSettingsValue(QStringLiteral("ext_start_pos_") + kind, QString::number(result));
    return result;
}

// Adds one local device. Two numbers are in play: the virtual device number, which is the
// sub-index in per-device objects, and the instance within the kind, which numbers names and PDOs.
// A second battery that is virtual device 3 gets sub-index 3 but battery number 2. Number 1 has to
// be added first, since it brings the shared profile objects that later devices extend.
void EnergyBusBuilder::addVDNObjects(ObjectDataBase *working, ObjectDataBase *templateDb, const QString &kindName,
                                     quint8 virtualDevice)
{
    const quint8 v = virtualDevice;
    const QString kind = COHelper::convertEBType(kindName);

    // 1. The first device of a kind records its virtual device number: the
    // devices of a kind stand together in the sorted list, and the header
    // generation takes the number as the offset of the kind's block.
    const QString offsetKey = QStringLiteral("int_offset_") + kind;
    const QString recorded = working->getEnergyBusSettingsValue(offsetKey);
    if (recorded.isEmpty()) {
        working->setEnergyBusSettingsValue(offsetKey, QString::number(v));
        qDebug() << "set " << offsetKey << v;
    } else {
        qDebug() << offsetKey << "was " << recorded;
    }

    // 2. The instance number of the device within its kind.
    const quint8 instance = ++mComponentCount[kind];

    // 3. Profile objects of the empty class: the first device brings them,
    // every later one adds its sub-index to the per-device ones.
    const QList<quint16> common = classList(templateDb, QString());
    for (const quint16 index : common) {
        if (index < kProfileStart)
            continue;
        if (v == 1) {
            working->copyIndexFromDatabase(templateDb, kLine, index, kLine, index, true);
        } else if (perDevice(working, index)) {
            // The model is sub-index 1 of the working copy, so this branch relies on device 1
            // having been processed.
            ObjectDataBase::SUBINDEX_DATA_T record;
            working->getSubIndexData(kLine, index, 1, record);
            expand(record, index, v);
            working->addSubIndex(kLine, index, v, record);
        }
    }

    // 4. and 5. Objects of the device's own class. The motor controller
    // keeps its objects whole, the voltage converter's battery objects
    // 0x60F0 to 0x60FF keep the template's entries.
    const auto ownEntries = [&](quint16 index) {
        return index >= kProfileStart && kind != QLatin1String("mcu") && (index < 0x60F0 || index > 0x60FF);
    };
    const QList<quint16> own = classList(templateDb, kind);
    // The template brings its entry as sub-index 1, but the device may have another number. The
    // entry is therefore removed here and added as sub-index v in the next loop; left in, it would
    // describe virtual device 1 as a device of this kind. Objects that exist already are skipped,
    // which preserves the entries of earlier devices of the kind.
    for (const quint16 index : own) {
        if (index <= 0x0FFF || working->existIndex(kLine, index))
            continue;
        working->copyIndexFromDatabase(templateDb, kLine, index, kLine, index, true);
        if (ownEntries(index))
            working->delSubIndex(kLine, index, 1, false);
    }
    for (const quint16 index : own) {
        if (!ownEntries(index))
            continue;
        ObjectDataBase::INDEX_DATA_T object;
        templateDb->getIndexData(kLine, index, object);
        // Object type 7 is a plain variable, which has no sub-index per device to add.
        if (object.objecttype == 7)
            continue;
        ObjectDataBase::SUBINDEX_DATA_T record;
        templateDb->getSubIndexData(kLine, index, 1, record);
        expand(record, index, instance);
        working->addSubIndex(kLine, index, v, record);
    }

    // 6. Objects of active devices.
    static const QStringList activeKinds = {QStringLiteral("bat"), QStringLiteral("mcu"),   QStringLiteral("vc"),
                                            QStringLiteral("manua"), QStringLiteral("ebc"), QStringLiteral("lmd")};
    // Displays, security devices and passive manufacturer devices skip this block. Unlike in step
    // 4, the names are numbered with the virtual device number, not with the instance, because the
    // objects are shared by different kinds.
    if (activeKinds.contains(kind)) {
        const QList<quint16> active = classList(templateDb, QStringLiteral("act"));
        for (const quint16 index : active) {
            if (index <= 0x0FFF)
                continue;
            // The first active device brings the object and later ones find it in place. Removing
            // the template's sub-index 1 makes room for the entry under the device's own number,
            // which is added just below.
            if (!working->existIndex(kLine, index)) {
                working->copyIndexFromDatabase(templateDb, kLine, index, kLine, index, true);
                if (index >= kProfileStart && kind != QLatin1String("mcu"))
                    working->delSubIndex(kLine, index, 1, false);
            }
            if (index >= kProfileStart && perDevice(working, index)) {
                ObjectDataBase::SUBINDEX_DATA_T record;
                templateDb->getSubIndexData(kLine, index, 1, record);
                working->addSubIndex(kLine, index, v, record);
            }
        }
        // The device's entries get their numbers once all are in place
        // (filling an entry again leaves it as it is).
        for (const quint16 index : active) {
            if (!working->existSubIndex(kLine, index, v))
                continue;
            ObjectDataBase::SUBINDEX_DATA_T record;
            working->getSubIndexData(kLine, index, v, record);
            expand(record, index, v);
            working->addSubIndex(kLine, index, v, record);
        }
        // Whole objects are removed, not just entry v. This has to follow the copying above, which
        // would otherwise put them back for this device. The kinds "ebc" and "manua" remove
        // nothing.
        QList<quint16> removed;
        if (kind == QLatin1String("bat") || kind == QLatin1String("lmd"))
            removed = {0x6046, 0x604A, 0x604B};
        else if (kind == QLatin1String("mcu"))
            removed = {0x6046};
        else if (kind == QLatin1String("vc"))
            removed = {0x604A};
        for (const quint16 index : removed)
            working->delIndex(kLine, index, false);
    }

    // 7. A second motor controller has objects of its own next to the
    // first one's.
    if (kind == QLatin1String("mcu") && instance > 1) {
        for (const quint16 index : classList(templateDb, QStringLiteral("mcu"))) {
            if (index < kProfileStart)
                continue;
            // The objects move up by one index, so 0x62E8 becomes 0x62E9, the same shift that
            // handleTPDOs applies to the mapped index. The blanks around the number keep the
            // replacement away from digits inside other words, and the variable names move to
            // array element 1.
            const quint16 second = quint16(index + 1);
            working->copyIndexFromDatabase(templateDb, kLine, index, kLine, second, true);
            QString name = working->getIndexName(kLine, second);
            working->setIndexName(kLine, second, name.replace(QStringLiteral(" 1 "), QStringLiteral(" 2 ")));
            for (const quint8 sub : working->getSubIndices(kLine, second, 1)) {
                QString subName = working->getSubIndexName(kLine, second, sub, true);
                working->setSubIndexParameterName(kLine, second, sub,
                                                  subName.replace(QStringLiteral(" 1 "), QStringLiteral(" 2 ")));
                setArrayIndexValue(working, kLine, second, sub, 1);
            }
        }
    }

    // 8. Transmit PDOs; virtual device 1 keeps the template's.
    if (v != 1)
        handleTPDOs(working, templateDb, v, instance, kind);

    // 9. The device's type in the list of supported virtual devices.
    if (working->existSubIndex(kLine, 0x6000, v)) {
        // The low byte is the kind, bit 8 is set for any device and bit 24 only for the kinds
        // listed below. A battery gives 0x01000106 and a display 0x00000109.
        quint32 type = deviceType(kind) | (1u << 8);
        static const QStringList typeKinds = {QStringLiteral("bat"), QStringLiteral("mcu"), QStringLiteral("vc"),
                                              QStringLiteral("ebc"), QStringLiteral("lmd")};
        if (typeKinds.contains(kind))
            type |= 1u << 24;
        working->setSubIndexValue(kLine, 0x6000, v, hexValue(type, 8));
    }
}

// ---------------------------------------------------------------------------
// The controller's objects
// ---------------------------------------------------------------------------

namespace {

// A decimal setting, low eight bits; absent or no number gives 0.
quint8 decimalSetting(ObjectDataBase *db, const QString &key)
{
    // Decimal only, so "0x10" gives 0 here, while maxDeviceNumber reads the same text as 16. A
    // value of 300 keeps its low eight bits and gives 44.
    bool ok = false;
    const uint value = db->getEnergyBusSettingsValue(key).trimmed().toUInt(&ok, 10);
    return ok ? quint8(value & 0xFF) : 0;
}

bool inCharger(ObjectDataBase *db)
{
    // Any decimal number other than 0 counts as yes; an absent setting or a word counts as no.
    bool ok = false;
    const int value = db->getEnergyBusSettingsValue(QStringLiteral("ebc_in_charger")).trimmed().toInt(&ok, 10);
    return ok && value != 0;
}

ObjectDataBase::SUBINDEX_DATA_T model(ObjectDataBase *templateDb, quint16 index)
{
    // Sub-index 1 of the template object is the pattern for further entries. If it cannot be read,
    // the caller gets a default-built record and can go on without a test of its own.
    ObjectDataBase::SUBINDEX_DATA_T record;
    if (!templateDb->getSubIndexData(kLine, index, 1, record))
        record = ObjectDataBase::SUBINDEX_DATA_T();
    return record;
}

// Written by received PDOs: "rww", mapping kind 3, no default value.
void makeReceived(ObjectDataBase::SUBINDEX_DATA_T &record)
{
    record.accesstype = QStringLiteral("rww");
    record.pdomapping.setValue(static_cast<PDOMapping::PDOMappingType>(3));
    record.defaultineds = false;
    record.defaultvalue.clear();
    record.writedefaulttoeds = 0;
}

// Rewrites an existing sub-index through `change`.
template <typename F>
void changeSubIndex(ObjectDataBase *db, quint16 index, quint8 sub, F change)
{
    // Reads, changes and writes back one entry. A missing sub-index is never created, so callers
    // can run over whole ranges without checking what exists.
    ObjectDataBase::SUBINDEX_DATA_T record;
    if (!db->existSubIndex(kLine, index, sub) || !db->getSubIndexData(kLine, index, sub, record))
        return;
    change(record);
    db->addSubIndex(kLine, index, sub, record);
}

// The template objects of the empty class followed by those of "act".
QList<quint16> sharedObjects(ObjectDataBase *templateDb)
{
    // Each half is sorted by index but the joined list is not, so callers must not rely on
    // ascending order across it.
    return EnergyBusBuilder::classList(templateDb, QString())
           + EnergyBusBuilder::classList(templateDb, QStringLiteral("act"));
}

// A second or third motor controller: copies of the first one's objects
// (from 0x62E8 + base, 0x62F9 + base, 0x62FD + base) with " n " names.
void copyMotorController(ObjectDataBase *working, quint16 base, int number, quint8 arrayIndex)
{
    const QString from = QStringLiteral(" 1 ");
    const QString to = QStringLiteral(" %1 ").arg(number);
    for (const quint16 first : {0x62E8, 0x62F9, 0x62FD}) {
        // With one local controller, base is 1 and the first external one sits at 0x62E9. Number 2
        // is then copied from 0x62E9 to 0x62EA and number 3 from 0x62E9 to 0x62EB, so the source
        // has to be complete before this runs.
        const quint16 source = quint16(first + base);
        const quint16 target = quint16(source + number - 1);
        working->copyIndex(kLine, source, kLine, target);
        QString name = working->getIndexName(kLine, target);
        working->setIndexName(kLine, target, name.replace(from, to));
        for (const quint8 sub : working->getSubIndices(kLine, target, 1)) {
            QString subName = working->getSubIndexName(kLine, target, sub, true);
            working->setSubIndexParameterName(kLine, target, sub, subName.replace(from, to));
            EnergyBusBuilder::setArrayIndexValue(working, kLine, target, sub, arrayIndex);
        }
    }
}

// Step 7 of the external devices and of the earlier builder: the profile
// objects' entries of the devices beyond the list.
void externalAccess(ObjectDataBase *working, int first, int last, bool roKeepsEds)
{
    // Runs one change over a range of devices in several objects. Entries that do not exist are
    // skipped, so this must come after the external entries have been added. The int counter with
    // its limit of 0xFF matters because a caller passes 0x80 plus the device count as the end,
    // which may exceed 255; narrowed without the limit, it would wrap to the local devices'
    // entries.
    auto apply = [&](const QList<quint16> &objects, auto change) {
        for (const quint16 index : objects)
            for (int sub = first; sub <= last && sub <= 0xFF; ++sub)
                changeSubIndex(working, index, quint8(sub), change);
    };
    const auto received = [](ObjectDataBase::SUBINDEX_DATA_T &r) { makeReceived(r); };
    const auto readOnly = [](ObjectDataBase::SUBINDEX_DATA_T &r) { r.accesstype = QStringLiteral("ro"); };
    apply({0x6002}, received);
    // The flag decides whether the default value stays in the EDS: addEBCSettings keeps it,
    // addEBCExternalDevices drops it.
    apply({0x6008}, [roKeepsEds](ObjectDataBase::SUBINDEX_DATA_T &r) {
        r.accesstype = QStringLiteral("ro");
        if (!roKeepsEds)
            r.defaultineds = false;
    });
    apply({0x6020, 0x6022, 0x6023}, received);
    apply({0x6024, 0x6025}, readOnly);
    apply({0x6026, 0x6027}, [](ObjectDataBase::SUBINDEX_DATA_T &r) {
        r.defaultvalue.clear();
        r.writedefaulttoeds = 0;
        r.defaultineds = false;
    });
    apply({0x603E, 0x6040, 0x6042, 0x6046, 0x6047, 0x604A}, received);
    // Only the entries of the external range go; the objects and the local devices' entries stay.
    for (const quint16 index : {0x6046, 0x604A, 0x604B})
        for (int sub = first; sub <= last && sub <= 0xFF; ++sub)
            if (working->existSubIndex(kLine, index, quint8(sub)))
                working->delSubIndex(kLine, index, quint8(sub), false);
    // makeReceived clears the default value, so the "0" has to be set after it.
    apply({0x6311}, [](ObjectDataBase::SUBINDEX_DATA_T &r) {
        makeReceived(r);
        r.defaultvalue = QStringLiteral("0");
    });
}

const QStringList &eventSwitches()
{
    static const QStringList keys = {
        QStringLiteral("event_sdo_server_read"), QStringLiteral("event_sdo_server_write"),
        QStringLiteral("event_sdo_server_check_write"), QStringLiteral("event_pdo"), QStringLiteral("event_nmt"),
        QStringLiteral("event_errctrl"), QStringLiteral("event_sync"), QStringLiteral("event_sync_finished"),
        QStringLiteral("event_finished"), QStringLiteral("event_can"), QStringLiteral("event_sdo_client_read"),
        QStringLiteral("event_sdo_client_write"), QStringLiteral("event_emcy_consumer"),
        QStringLiteral("event_store"), QStringLiteral("event_lss")};
    return keys;
}

} // namespace

// Reads C notation and keeps the low eight bits. A result of 0 means that no maximum is
// configured; addNewEBCSettings, addEBCExternalDevices and boundsViolation then fall back to the
// number of local devices, or to 1 if there are none.
quint8 EnergyBusBuilder::maxDeviceNumber(ObjectDataBase *db)
{
    return quint8(readNumber(db->getEnergyBusSettingsValue(QStringLiteral("ebc_max_dev_number"))) & 0xFF);
}

// Sums the counters of all kinds, which grow by one with each addVDNObjects call. Asked before the
// last device is added, it gives too small a number, and too many devices would count as external.
quint8 EnergyBusBuilder::internalDeviceCount() const
{
    int sum = 0;
    for (const quint8 count : mComponentCount)
        sum += count;
    return quint8(sum & 0xFF);
}

// Sets up the communication objects of the controller for the expected number of devices, then
// adds the external devices. Project settings are only read here: wanted changes are collected in
// mPendingGeneral and mPendingDescription, both emptied first so that a repeated call does not
// list them twice.
void EnergyBusBuilder::addNewEBCSettings(ObjectDataBase *working, ObjectDataBase *templateDb)
{
    if (!working || !templateDb) {
        qDebug() << "error invalid databases";
        return;
    }
    mPendingGeneral.clear();
    mPendingDescription.clear();

    const bool charger = inCharger(working);
    // Bit 30 of the SYNC COB-ID makes a CANopen device the SYNC producer. It is set unless the
    // controller sits in a charger. The cycle period is in microseconds, so 100000 is 100 ms.
    working->setSubIndexValue(kLine, 0x1005, 0, charger ? QStringLiteral("0x00000080") : QStringLiteral("0x40000080"));
    working->setSubIndexValue(kLine, 0x1006, 0, QStringLiteral("100000"));
    const quint8 internal = internalDeviceCount();

    const auto general = [this](const QString &key) {
        // Without a project each setting reads as empty, which counts as 0, so all the defaults
        // below are queued.
        return mProject ? mProject->getGeneralSettingsValue(key) : QString();
    };
    // Switches that are already on are not queued; those that are 0, absent or no number get "1".
    for (const QString &key : eventSwitches()) {
        if ((readNumber(general(key)) & 0xFF) == 0)
            mPendingGeneral.append({key, QStringLiteral("1")});
    }

    quint8 maximum = maxDeviceNumber(working);
    if (maximum == 0)
        maximum = internal > 0 ? internal : 1;
    // The number of external devices. It is negative when the configured maximum is below the
    // length of the list, which is why the steps below test n or use loops that then do not run.
    const int k = int(maximum) - int(internal);

    // A heartbeat consumer entry holds the node id above bit 16 and the time in ms below it:
    // 0x7c012c watches node 124 with 300 ms. In a charger, nodes 1 and 124 are watched, otherwise
    // 124 and 127.
    working->setSubIndexValue(kLine, 0x1016, 1, charger ? QStringLiteral("0x1012c") : QStringLiteral("0x7c012c"));
    working->setSubIndexValue(kLine, 0x1016, 2, charger ? QStringLiteral("0x7c012c") : QStringLiteral("0x7f012c"));
    // One further entry per external device, behind the two fixed ones. A maximum of 8 with 3
    // local devices gives 7, so sub-indexes 3 to 7 are added. With no external device there is
    // still sub-index 3.
    int last = (int(maximum) - int(internal) + 2) & 0xFF;
    if (last <= 2 || maximum < internal)
        last = 3;
    // A time of 0 leaves a heartbeat consumer entry unused until something is written to it.
    ObjectDataBase::SUBINDEX_DATA_T heartbeat = model(templateDb, 0x1016);
    heartbeat.defaultvalue = QStringLiteral("0x0");
    for (int sub = 3; sub <= last; ++sub)
        working->addSubIndex(kLine, 0x1016, quint8(sub), heartbeat);

    mPendingDescription.append({QStringLiteral("Granularity"), QStringLiteral("8")});
    mPendingDescription.append({QStringLiteral("LSS_Supported"), QStringLiteral("1")});

    bool ok = false;
    // A queue that is already enabled keeps its own size; the three values are queued together
    // only when it is off or not set.
    const int queue = general(QStringLiteral("sdo_client_queue_supported")).trimmed().toInt(&ok, 10);
    if (!ok || queue == 0) {
        mPendingGeneral.append({QStringLiteral("sdo_client_queue_supported"), QStringLiteral("1")});
        mPendingGeneral.append({QStringLiteral("sdo_client_queue_size"), QStringLiteral("20")});
        mPendingGeneral.append({QStringLiteral("sdo_client_queue_internal_access_supported"), QStringLiteral("1")});
    }

    // Covers the mapping objects of receive PDOs (0x1600 to 0x17FF) and transmit PDOs (0x1A00 to
    // 0x1BFF); the communication objects between them are passed over. Making the entries "rw"
    // allows the mapping to be written at run time.
    for (const quint16 index : working->getIndices(kLine, 0x1600, 0x1BFF)) {
        if (index >= 0x1800 && index <= 0x19FF)
            continue;
        for (const quint8 sub : working->getSubIndices(kLine, index, 0))
            changeSubIndex(working, index, sub, [](ObjectDataBase::SUBINDEX_DATA_T &r) {
                r.accesstype = QStringLiteral("rw");
                r.implementation = 0;
            });
    }

    const int n = k + 1;
    ObjectDataBase::SUBINDEX_DATA_T emergency;
    // Bit 31 marks an emergency consumer entry as not valid, so the entries start out switched
    // off. Sub-index 1 is the model and is rewritten too. With 5 external devices n is 6.
    if (n >= 1 && working->getSubIndexData(kLine, 0x1028, 1, emergency)) {
        emergency.defaultvalue = QStringLiteral("0x80000000");
        for (int sub = 1; sub <= n && sub <= 0xFF; ++sub)
            working->addSubIndex(kLine, 0x1028, quint8(sub), emergency);
    }
    // The emergency COB-ID is 0x80 plus the node id, so 0x81, 0xfc and 0xff belong to nodes 1, 124
    // and 127, the same nodes as in the heartbeat entries above. They must be written after the
    // loop, which has just set the first entries to the disabled value.
    const QString fixed[2] = {charger ? QStringLiteral("0x81") : QStringLiteral("0xfc"),
                              charger ? QStringLiteral("0xfc") : QStringLiteral("0xff")};
    for (quint8 sub = 1; sub <= 2; ++sub)
        if (working->existSubIndex(kLine, 0x1028, sub))
            working->setSubIndexValue(kLine, 0x1028, sub, fixed[sub - 1]);

    // One SDO client per external device. The first is 0x1280 itself, so 5 devices need the copies
    // 0x1281 to 0x1284.
    for (int client = 1; client < k; ++client)
        working->copyIndex(kLine, 0x1280, kLine, quint16(0x1280 + client));

    if (templateDb->existIndex(kLine, 0x1F80))
        working->copyIndexFromDatabase(templateDb, kLine, 0x1F80, kLine, 0x1F80, true);
    for (const quint16 index : {0x1F85, 0x1F86, 0x1F87, 0x1F88}) {
        if (!templateDb->existIndex(kLine, index))
            continue;
        working->copyIndexFromDatabase(templateDb, kLine, index, kLine, index, true);
        // Sub-index 1 of the fresh copy is the model for entries 1 to n.
        ObjectDataBase::SUBINDEX_DATA_T identity;
        if (n >= 1 && working->getSubIndexData(kLine, index, 1, identity))
            for (int sub = 1; sub <= n && sub <= 0xFF; ++sub)
                working->addSubIndex(kLine, index, quint8(sub), identity);
    }

    addEBCExternalDevices(working, templateDb);
}

// Adds entries for devices that are expected on the bus but not in the local list. External device
// j gets sub-index 0x7F + j in the shared objects, so local numbers stay below 128 and external
// ones start at 128. The local devices must all be in place, because their counts decide how many
// external ones there are and how names and array elements go on.
void EnergyBusBuilder::addEBCExternalDevices(ObjectDataBase *working, ObjectDataBase *templateDb)
{
    qDebug() << "addEBCExternalDevices in" << working << templateDb;
    const quint8 internal = internalDeviceCount();
    const quint8 maximum = maxDeviceNumber(working);
    if (maximum != 0 && maximum < internal)
        return;
    // Without a configured maximum the list itself is the expectation, so external is 0 and the
    // method ends below. Only an empty list then still yields one external device.
    const quint8 overall = maximum != 0 ? maximum : (internal > 0 ? internal : 1);
    const int external = int(overall) - int(internal);

    QMap<QString, int> extra;
    for (const char *kind : {"bat", "mcu", "vc", "hmi", "manup", "manua", "lmd", "sec"})
        extra[QLatin1String(kind)] = externalCount(working, QLatin1String(kind));
    const auto local = [this](const char *kind) { return int(componentCount(QLatin1String(kind))); };
    qDebug() << "internalDevCount" << internal << "overallDevCount" << overall << "additonalDevCount" << external
             << "localBatCount" << local("bat") << "overallBatCount"
             << decimalSetting(working, QStringLiteral("ebc_max_bat_number")) << "addBatCount" << extra["bat"]
             << "localVCCount" << local("vc") << "overallVCCount"
             << decimalSetting(working, QStringLiteral("ebc_max_vc_number")) << "addVCCount" << extra["vc"];
    if (external <= 0)
        return;

    // 2. Shared per-device objects.
    for (const quint16 index : sharedObjects(templateDb)) {
        if (index <= 0x5FFE || !perDevice(working, index))
            continue;
        // The sub-index and the number in the variable name differ. With 3 local devices, the
        // first external one has sub-index 0x80 but variable number 4, because the variables of
        // local and external devices follow one another without a gap.
        for (int j = 1; j <= external; ++j) {
            ObjectDataBase::SUBINDEX_DATA_T record = model(templateDb, index);
            record.defaultineds = false;
            record.defaultvalue.clear();
            record.writedefaulttoeds = 0;
            record.name = getExternalTypeName(working, quint8(0x7F + j));
            record.varname = Helper::substituteVariables(record.varname, index, quint8(internal + j));
            working->addSubIndex(kLine, index, quint8(0x7F + j), record);
        }
    }
    // 3. Device control command.
    for (int sub = 0x80; sub <= 0x7F + external; ++sub)
        changeSubIndex(working, 0x6001, quint8(sub), [](ObjectDataBase::SUBINDEX_DATA_T &r) {
            r.accesstype = QStringLiteral("ro");
            r.defaultineds = false;
        });

    // 4. Kind objects.
    for (const char *kindText : {"bat", "mcu", "hmi", "manup", "manua", "lmd", "vc"}) {
        const QString kind = QLatin1String(kindText);
        const int count = extra.value(kind);
        // A kind without external devices adds nothing. Security devices are not in this list, as
        // step 5 handles them.
        if (count == 0)
            continue;
        // Called for the setting it stores; the result is not needed here. Batteries get theirs in
        // the inner loop below, which also uses the number.
        if (kind != QLatin1String("bat"))
            getExternalStartPos(working, kind);
        const int localCount = componentCount(kind);
        const QList<quint16> objects = classList(templateDb, kind);
        if (kind == QLatin1String("mcu")) {
            for (const quint16 index : objects) {
                if (index <= 0x5FFE)
                    continue;
                // Motor controllers have one set of objects each instead of one sub-index each.
                // With one local controller, the first external one takes 0x62E9; with none, it
                // takes 0x62E8 itself.
                const quint16 target = quint16(index + localCount);
                if (!working->existIndex(kLine, target))
                    working->copyIndexFromDatabase(templateDb, kLine, index, kLine, target, true);
                // The count includes sub-index 0, so the loop ends at the last entry when they are
                // numbered without gaps. A number that the template lacks is skipped.
                const int subs = working->getSubIndices(kLine, target, 0).size();
                for (int s = 1; s < subs; ++s) {
                    ObjectDataBase::SUBINDEX_DATA_T record;
                    if (!templateDb->getSubIndexData(kLine, index, quint8(s), record))
                        continue;
                    record.name += QStringLiteral(" - external");
                    record.defaultineds = false;
                    working->addSubIndex(kLine, target, quint8(s), record);
                    // Array elements count from 0, so with one local controller in element 0 the
                    // first external one uses element 1.
                    setArrayIndexValue(working, kLine, target, quint8(s), quint8(localCount));
                }
                if (index == 0x62E8)
                    for (const quint8 s : {2, 4, 5})
                        changeSubIndex(working, target, s, makeReceived);
            }
            // The copies start from the first external set, so they come after the loop that
            // completed it. With one local and two external controllers, 0x62E9 is copied to
            // 0x62EA and its variables move to element 2.
            if (count >= 2)
                copyMotorController(working, quint16(localCount), 2, quint8(localCount + 1));
            if (count == 3)
                copyMotorController(working, quint16(localCount), 3, quint8(localCount + 2));
            continue;
        }
        // Batteries and voltage controllers take their sub-indexes from the common layout of
        // getExternalStartPos; the remaining kinds in this branch count from 0x80 on their own.
        // boundsViolation repeats this distinction and has to be changed along with it.
        const bool shared = kind == QLatin1String("bat") || kind == QLatin1String("vc");
        for (const quint16 index : objects) {
            ObjectDataBase::INDEX_DATA_T object;
            if (index <= 0x5FFE || !templateDb->getIndexData(kLine, index, object) || !object.fwsupported)
                continue;
            // No local device of the kind has brought the object in. The template's sub-index 1 is
            // dropped, as it would stand for a local device.
            if (!working->existIndex(kLine, index)) {
                working->copyIndexFromDatabase(templateDb, kLine, index, kLine, index, true);
                working->delSubIndex(kLine, index, 1, false);
            }
            for (int j = 1; j <= count; ++j) {
                ObjectDataBase::SUBINDEX_DATA_T record = model(templateDb, index);
                int sub = 0x7F + j;
                if (shared) {
                    // With two external batteries and one display before it, the first voltage
                    // controller gets 131 and the second 132.
                    sub = getExternalStartPos(working, kind) + j - 1;
                    if (index == 0x6105 || index == 0x6160 || index == 0x6164)
                        makeReceived(record);
                    if (kind == QLatin1String("vc"))
                        record.defaultineds = false;
                    record.name = Helper::substituteVariables(record.name, index, quint8(j))
                                  + QStringLiteral(" - external");
                } else {
                    record.name = Helper::substituteVariables(record.name, index, quint8(localCount + j - 1))
                                  + QStringLiteral(" - external");
                    record.defaultineds = false;
                }
                // Variable numbers go on behind the local devices of the same kind: one local
                // device and j = 2 give 3.
                record.varname = Helper::substituteVariables(record.varname, index, quint8(localCount + j));
                working->addSubIndex(kLine, index, quint8(sub), record);
            }
        }
        // The battery objects of the voltage controller remain only when the controller sits in a
        // charger.
        if (kind == QLatin1String("vc") && !inCharger(working))
            for (int index = 0x60F0; index <= 0x60FC; ++index)
                working->delIndex(kLine, quint16(index), false);
    }

    // 5. Security entries for every external device.
    if (mSecurityExtensionPosition > 0 || componentCount(QStringLiteral("sec")) != 0) {
        // Again only for the stored start position; the entries below are placed by the overall
        // device number.
        getExternalStartPos(working, QStringLiteral("sec"));
        for (const quint16 index : classList(templateDb, QStringLiteral("sec"))) {
            ObjectDataBase::INDEX_DATA_T object;
            if (index <= 0x5FFE || !templateDb->getIndexData(kLine, index, object) || !object.fwsupported)
                continue;
            if (!working->existIndex(kLine, index))
                working->copyIndexFromDatabase(templateDb, kLine, index, kLine, index, true);
            // The loop runs over external devices of whatever kind, not over external security
            // devices, so the entries line up with those of the shared objects in step 2.
            for (int j = 1; j <= external; ++j) {
                ObjectDataBase::SUBINDEX_DATA_T record = model(templateDb, index);
                record.defaultineds = false;
                record.writedefaulttoeds = 0;
                record.defaultvalue.clear();
                record.name = Helper::substituteVariables(record.name, index, quint8(internal + j - 1))
                              + QStringLiteral(" - external");
                record.varname = Helper::substituteVariables(record.varname, index, quint8(internal + j));
                working->addSubIndex(kLine, index, quint8(0x7F + j), record);
            }
        }
    }

    // 6. The charger's command entry is written by the controller.
    if (inCharger(working) && mChargerPosition > 1 && mChargerPosition <= 0xFF)
        changeSubIndex(working, 0x6001, quint8(mChargerPosition), [](ObjectDataBase::SUBINDEX_DATA_T &r) {
            r.accesstype = QStringLiteral("rw");
            r.defaultineds = false;
        });

    // 7. and 8.
    externalAccess(working, 0x80, 0x80 + overall, false);
    // A count of 0 makes addRpdos return at once, so kinds without external devices need no test
    // here.
    for (const char *kind : {"bat", "lmd", "mcu", "sec", "hmi", "manup", "manua", "vc"})
        addRpdos(working, templateDb, quint8(extra.value(QLatin1String(kind))), QLatin1String(kind));
    qDebug() << "addEBCExternalDevices out";
}

// Tells whether the layout of addEBCExternalDevices fits the available numbers. It returns the
// settings key of the first maximum that is too large, or an empty text if all fits or nothing
// would be added. It repeats the arithmetic of that method without building entries, so a change
// to the numbering there has to be made here as well. The local devices must already be counted.
QString EnergyBusBuilder::boundsViolation(ObjectDataBase *working, ObjectDataBase *templateDb) const
{
    const QString deviceKey = QStringLiteral("ebc_max_dev_number");
    const auto kindKey = [](const QString &kind) { return QStringLiteral("ebc_max_%1_number").arg(kind); };
    const quint8 internal = internalDeviceCount();
    const quint8 maximum = maxDeviceNumber(working);
    // The external step stops for a maximum below the list.
    if (maximum != 0 && maximum < internal)
        return QString();
    const int overall = maximum != 0 ? maximum : (internal > 0 ? internal : 1);
    const int external = overall - int(internal);
    if (external <= 0)
        return QString();
    // 127 external devices reach sub-index 0x7F + 127 = 254. An overall count of 126 likewise ends
    // the range of externalAccess at 0x80 + 126 = 254.
    if (external >= 128 || overall >= 127)
        return deviceKey;
    // Kinds placed from 0x80, and the kinds placed in the shared layout.
    for (const char *kind : {"hmi", "manup", "manua", "lmd"})
        if (externalCount(working, QLatin1String(kind)) >= 128)
            return kindKey(QLatin1String(kind));
    int start = 128;
    for (const QString &kind : externalKinds()) {
        const int count = externalCount(working, kind);
        // The int sum does not wrap, unlike the stored start position. From 200, 55 devices end at
        // 254 and pass, while 56 would end at 255 and are reported.
        if ((kind == QLatin1String("bat") || kind == QLatin1String("vc")) && count > 0 && start + count >= 256)
            return kindKey(kind);
        start += count;
    }
    // Receive PDOs: kind K takes the offsets t ... t + N(K) - 1 for each of
    // its transmit PDOs 0x1800 + t.
    QVector<QString> owner(0x200);
    for (const char *kindText : {"bat", "lmd", "mcu", "sec", "hmi", "manup", "manua", "vc"}) {
        const QString kind = QLatin1String(kindText);
        const int count = externalCount(working, kind);
        if (count == 0)
            continue;
        for (const quint16 index : classList(templateDb, kind)) {
            if (index < 0x1800 || index > 0x19FF)
                continue;
            for (int r = index - 0x1800; r < index - 0x1800 + count; ++r) {
                // The range test has to come first, as owner has no slot above 0x1FF. Overlaps
                // within one kind are accepted, but a slot of another kind is a conflict. If
                // batteries use offsets 0 to 2 and a later kind has a transmit PDO at offset 2,
                // the later kind's key is returned.
                if (r > 0x1FF || (!owner[r].isEmpty() && owner[r] != kind))
                    return kindKey(kind);
                owner[r] = kind;
            }
        }
    }
    return QString();
}

// The counterpart of addNewEBCSettings with another numbering: external devices follow the local
// ones directly, from internal + 1 up to the configured maximum, instead of starting at 128. It
// reads the maximum as a decimal number and queues description values only; mPendingGeneral is
// left as it is.
void EnergyBusBuilder::addEBCSettings(ObjectDataBase *working, ObjectDataBase *templateDb)
{
    if (!working || !templateDb)
        return;
    // Part A: communication objects.
    const bool charger = inCharger(working);
    working->setSubIndexValue(kLine, 0x1005, 0, charger ? QStringLiteral("0x00000080") : QStringLiteral("0x40000080"));
    working->setSubIndexValue(kLine, 0x1006, 0, QStringLiteral("100000"));
    const int internal = internalDeviceCount();
    const int maximum = decimalSetting(working, QStringLiteral("ebc_max_dev_number"));
    // Differences below 0 count as 0.
    const int d = qMax(0, maximum - internal);
    working->setSubIndexValue(kLine, 0x1016, 1, charger ? QStringLiteral("0x1012c") : QStringLiteral("0x7c012c"));
    working->setSubIndexValue(kLine, 0x1016, 2, charger ? QStringLiteral("0x7c012c") : QStringLiteral("0x7f012c"));
    // In a charger, d = 5 gives 6 and d = 0 gives 3, so at least sub-index 3 is added. Otherwise d
    // = 5 gives 5, and up to d = 2 the two fixed entries suffice.
    const int last = charger ? qMax(2, d) + 1 : (d >= 2 ? d : 2);
    ObjectDataBase::SUBINDEX_DATA_T heartbeat = model(templateDb, 0x1016);
    heartbeat.defaultvalue = QStringLiteral("0x0");
    for (int sub = 3; sub <= last && sub <= 0xFF; ++sub)
        working->addSubIndex(kLine, 0x1016, quint8(sub), heartbeat);
    mPendingDescription = {{QStringLiteral("Granularity"), QStringLiteral("8")},
                           {QStringLiteral("LSS_Supported"), QStringLiteral("1")}};
    for (const quint16 index : working->getIndices(kLine, 0x1600, 0x1BFF)) {
        if (index >= 0x1800 && index <= 0x19FF)
            continue;
        for (const quint8 sub : working->getSubIndices(kLine, index, 0))
            changeSubIndex(working, index, sub, [](ObjectDataBase::SUBINDEX_DATA_T &r) {
                r.accesstype = QStringLiteral("rw");
                r.implementation = 0;
            });
    }
    ObjectDataBase::SUBINDEX_DATA_T emergency;
    // With d = 0 the entries stay as they are; otherwise sub-indexes 1 to d are written as not
    // valid (bit 31).
    if (d >= 1 && working->getSubIndexData(kLine, 0x1028, 1, emergency)) {
        emergency.defaultvalue = QStringLiteral("0x80000000");
        for (int sub = 1; sub <= d; ++sub)
            working->addSubIndex(kLine, 0x1028, quint8(sub), emergency);
    }
    for (int client = 1; client < d; ++client)
        working->copyIndex(kLine, 0x1280, kLine, quint16(0x1280 + client));

    // Part B: devices.
    const QList<quint16> shared = sharedObjects(templateDb);
    for (const quint16 index : shared) {
        if (index <= 0x5FFE || !perDevice(working, index))
            continue;
        // Sub-indexes count from 1 and the list from 0. The first word of the entry is dropped, so
        // "1 Battery Pack" gives the name "Battery Pack". The test against the list size covers a
        // list shorter than the device count.
        for (int s = 1; s <= internal && s <= mDeviceEntries.size(); ++s)
            changeSubIndex(working, index, quint8(s), [&](ObjectDataBase::SUBINDEX_DATA_T &r) {
                r.name = mDeviceEntries.at(s - 1).section(QLatin1Char(' '), 1).trimmed();
            });
        // With 3 local devices and a maximum of 5, this adds sub-indexes 4 and 5.
        for (int s = internal + 1; s <= maximum; ++s)
            working->addSubIndex(kLine, index, quint8(s), model(templateDb, index));
    }
    // Applies to local and external devices alike, so the charger's entry has to be made writable
    // again afterwards.
    for (int s = 1; s <= maximum; ++s)
        changeSubIndex(working, 0x6001, quint8(s),
                       [](ObjectDataBase::SUBINDEX_DATA_T &r) { r.accesstype = QStringLiteral("ro"); });
    // Lists the profile objects of a kind and, as a side effect, copies those that the working
    // database still lacks, so the callers can add entries at once. Motor controllers are asked
    // for without the flag test, since their objects exist once per controller and not per device.
    const auto kindObjects = [&](const QString &kind, bool testFlag) {
        QList<quint16> kept;
        for (const quint16 index : classList(templateDb, kind)) {
            ObjectDataBase::INDEX_DATA_T object;
            if (index <= 0x5FFE || !templateDb->getIndexData(kLine, index, object) || (testFlag && !object.fwsupported))
                continue;
            if (!working->existIndex(kLine, index))
                working->copyIndexFromDatabase(templateDb, kLine, index, kLine, index, true);
            kept.append(index);
        }
        return kept;
    };
    for (const char *kindText : {"bat", "mcu", "hmi", "manup", "manua", "lmd"}) {
        const QString kind = QLatin1String(kindText);
        const bool motor = kind == QLatin1String("mcu");
        const QList<quint16> objects = kindObjects(kind, !motor);
        const int localCount = componentCount(kind);
        const int kindMax = decimalSetting(working, QStringLiteral("ebc_max_%1_number").arg(kind));
        if (!motor) {
            // Counts within the kind: one local device and a maximum of 3 give sub-indexes 2 and
            // 3.
            for (const quint16 index : objects)
                for (int s = localCount + 1; s <= kindMax; ++s) {
                    ObjectDataBase::SUBINDEX_DATA_T record = model(templateDb, index);
                    if (index == 0x6105 || index == 0x6160 || index == 0x6164)
                        makeReceived(record);
                    working->addSubIndex(kLine, index, quint8(s), record);
                }
        } else if (kindMax > localCount) {
            // Done before the copying, so that the further controllers inherit the received
            // entries. The source is always the first controller: 0x62E8 goes to 0x62E9 with
            // element 1 and to 0x62EA with element 2.
            for (const quint8 s : {2, 4, 5})
                changeSubIndex(working, 0x62E8, s, makeReceived);
            if (kindMax > 1)
                copyMotorController(working, 0, 2, 1);
            if (kindMax == 3)
                copyMotorController(working, 0, 3, 2);
        }
    }
    if (mSecurityExtensionPosition > 0 || componentCount(QStringLiteral("sec")) != 0) {
        const int devices = decimalSetting(working, QStringLiteral("ebc_max_dev_number"));
        for (const quint16 index : kindObjects(QStringLiteral("sec"), true))
            for (int s = internal + 1; s <= devices; ++s) {
                ObjectDataBase::SUBINDEX_DATA_T record = model(templateDb, index);
                record.defaultineds = false;
                record.writedefaulttoeds = 0;
                record.defaultvalue.clear();
                working->addSubIndex(kLine, index, quint8(s), record);
            }
    }
    // Must follow the loop that made the whole object read-only. The unset position -1 fails the
    // test.
    if (charger && mChargerPosition > 1 && mChargerPosition <= 0xFF)
        changeSubIndex(working, 0x6001, quint8(mChargerPosition),
                       [](ObjectDataBase::SUBINDEX_DATA_T &r) { r.accesstype = QStringLiteral("rw"); });
    // Runs once the entries exist, because missing ones are skipped. If the maximum does not
    // exceed the local count, the range is empty.
    externalAccess(working, internal + 1, maximum, true);
    for (const char *kindText : {"bat", "lmd", "mcu", "sec", "hmi", "vc", "manup", "manua"}) {
        const QString kind = QLatin1String(kindText);
        // The clamp at 0 comes before the narrowing: a maximum of 1 with 2 local devices gives -1,
        // which would otherwise turn into 255 devices.
        const int kindMax = decimalSetting(working, QStringLiteral("ebc_max_%1_number").arg(kind));
        addRpdos(working, templateDb, quint8(qMax(0, kindMax - int(componentCount(kind)))), kind);
    }
}
