#include "energybusbuilder.h"

#include "cohelper.h"
#include "helper.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

namespace {

constexpr quint8 kLine = 0;

// Profile objects (those with one entry per virtual device) start here.
constexpr quint16 kProfileStart = 0x5FFF;

// The kinds whose external devices get virtual device numbers from 128
// upward, in the order of their ranges.
const QStringList &externalKinds()
{
    static const QStringList kinds = {QStringLiteral("bat"), QStringLiteral("hmi"),   QStringLiteral("lmd"),
                                      QStringLiteral("mcu"), QStringLiteral("sec"),   QStringLiteral("vc"),
                                      QStringLiteral("manup"), QStringLiteral("manua")};
    return kinds;
}

// A value with C-style prefixes (0x hexadecimal, leading 0 octal); 0 when
// it is no number.
quint32 readNumber(const QString &text)
{
    bool ok = false;
    const qulonglong value = text.trimmed().toULongLong(&ok, 0);
    return ok ? quint32(value) : 0;
}

QString hexValue(quint32 value, int digits)
{
    return QStringLiteral("0x%1").arg(value, digits, 16, QLatin1Char('0'));
}

// Fills the placeholders of a sub-index's name and variable name for the
// object index and a device number.
void expand(ObjectDataBase::SUBINDEX_DATA_T &record, quint16 index, quint8 number)
{
    record.name = Helper::substituteVariables(record.name, index, number);
    record.varname = Helper::substituteVariables(record.varname, index, number);
}

bool perDevice(ObjectDataBase *db, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    return db->getIndexData(kLine, index, object) && object.fwsupported;
}

// The type byte of a kind in object 0x6000.
quint32 deviceType(const QString &kind)
{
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

void EnergyBusBuilder::startRun()
{
    mComponentCount.clear();
    for (const char *kind : {"bat", "ebc", "vc", "lmd", "sec", "mcu", "hmi", "manup", "manua", "tool"})
        mComponentCount.insert(QLatin1String(kind), 0);
    mSecurityExtensionPosition = -1;
    mVirtualDevicePositions.clear();
}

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

void EnergyBusBuilder::addBasicCommunicationObjects(ObjectDataBase *working, ObjectDataBase *templateDb)
{
    for (const quint16 index : classList(templateDb, QString())) {
        if (index <= 0x1FFF)
            working->copyIndexFromDatabase(templateDb, kLine, index, kLine, index, true);
    }
}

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

void EnergyBusBuilder::handleTPDOs(ObjectDataBase *working, ObjectDataBase *templateDb, quint8 virtualDevice,
                                   quint8 instance, const QString &kind)
{
    const quint32 step = instance > 0 ? quint32(instance - 1) : 0xFFFFFFFFu;
    for (const quint16 index : classList(templateDb, kind)) {
        if (index < 0x1400 || index > 0x1BFF)
            continue;
        const quint16 target = quint16(index + instance - 1);
        working->copyIndex(kLine, index, kLine, target);
        if (index >= 0x1800 && index <= 0x19FF) {
            const quint32 cobId = readNumber(working->getSubIndexValue(kLine, target, 1)) + step;
            working->setSubIndexValue(kLine, target, 1, hexValue(cobId, 4));
        } else if (index >= 0x1A00) {
            for (const quint8 sub : working->getSubIndices(kLine, target, 1)) {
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
            if (rpdoOffset == tpdoOffset)
                object.name += QLatin1Char(':') + devicePart;
            else
                object.name += QStringLiteral(": %1.").arg(rpdoOffset - tpdoOffset + 1) + devicePart;
            working->addIndex(kLine, index, object);
        }
    }

    for (int sub = 2; sub <= int(entryCount); ++sub)
        working->copySubIndex(kLine, mapping, 1, quint8(sub));
    // The device fills the mapping at run time.
    working->setSubIndexValue(kLine, mapping, 0, QStringLiteral("0"));
}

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
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("Pavrost", "Battery Pack - external"),
        QT_TRANSLATE_NOOP("Pavrost", "Display - external"),
        QT_TRANSLATE_NOOP("Pavrost", "Load Monitoring Device - external"),
        QT_TRANSLATE_NOOP("Pavrost", "Motor  Controller Unit - external"),
        QT_TRANSLATE_NOOP("Pavrost", "Security Device  - external"),
        QT_TRANSLATE_NOOP("Pavrost", "Voltage Controller - external"),
        QT_TRANSLATE_NOOP("Pavrost", "Manufacturer specific device (passive) - external"),
        QT_TRANSLATE_NOOP("Pavrost", "Manufacturer specific device (active) - external")};
    int first = 128;
    for (int k = 0; k < externalKinds().size(); ++k) {
        const int count = externalCount(db, externalKinds().at(k));
        if (virtualDevice >= first && virtualDevice < first + count)
            return QCoreApplication::translate("Pavrost", names[k]);
        first += count;
    }
    return QCoreApplication::translate("Pavrost", "unknown - external");
}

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
    if (activeKinds.contains(kind)) {
        const QList<quint16> active = classList(templateDb, QStringLiteral("act"));
        for (const quint16 index : active) {
            if (index <= 0x0FFF)
                continue;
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
        quint32 type = deviceType(kind) | (1u << 8);
        static const QStringList typeKinds = {QStringLiteral("bat"), QStringLiteral("mcu"), QStringLiteral("vc"),
                                              QStringLiteral("ebc"), QStringLiteral("lmd")};
        if (typeKinds.contains(kind))
            type |= 1u << 24;
        working->setSubIndexValue(kLine, 0x6000, v, hexValue(type, 8));
    }
}
