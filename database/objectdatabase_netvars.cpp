// Network variables: the objects 0xA000-0xAFFF of a line are arrays of
// integer variables laid out over one byte-addressed process image (the
// network-variable areas of CiA 302-4). Positions are computed from the
// objects; nothing of the image is stored apart from them.

#include "objectdatabase.h"
#include "objectdatabase_copy.h"

#include <QDebug>

namespace {

// Area bases in ascending order; each area holds one data type.
const quint16 kAreaBases[] = {0xA000, 0xA040, 0xA0C0, 0xA100, 0xA1C0, 0xA200,
                              0xA480, 0xA4C0, 0xA540, 0xA580, 0xA640, 0xA680};

constexpr int kVariablesPerObject = 254;
const ObjectDataBase::SubAddress kNoPlace(0xFFFF, 0xFF);

const char kFindFreeSignature[] =
    "ObjectDataBase::SubAddress ObjectDataBase::findFreeNVVariable(quint8, quint16, bool)";

// Element size in bytes of a data type.
int elementSize(quint16 dataType)
{
    return quint8(COHelper::getDataLengthBits(dataType)) >> 3;
}

// The position raised to the next multiple of size (unchanged for size 0).
int alignUp(int position, int size)
{
    if (size <= 0)
        return position;
    const int rest = position % size;
    return rest == 0 ? position : position + size - rest;
}

int modulo(int position, int size)
{
    return size <= 0 ? 0 : position % size;
}

// Base of the area of a data type: the first six areas hold transmitted
// variables (flag set), the last six received ones; 0 for other data types.
quint16 areaBase(quint16 dataType, bool flag)
{
    const int first = flag ? 0 : 6;
    for (int i = first; i < first + 6; ++i) {
        if (index2DataType(kAreaBases[i]) == dataType)
            return kAreaBases[i];
    }
    return 0;
}

} // namespace

int ObjectDataBase::startPosInProcessImage(quint16 index, quint8 sub)
{
    quint16 base = 0;
    for (int i = int(sizeof(kAreaBases) / sizeof(kAreaBases[0])) - 1; i >= 0; --i) {
        if (kAreaBases[i] <= index) {
            base = kAreaBases[i];
            break;
        }
    }
    const int offset = base == 0 ? 0 : index - base;
    return (sub + offset * kVariablesPerObject - 1) * elementSize(index2DataType(base));
}

QMap<quint16, ObjectDataBase::NVEntry> ObjectDataBase::processImageMap(quint8 line) const
{
    QMap<quint16, NVEntry> map;
    for (const quint16 index : getIndices(line, 0xA000, 0xAFFF)) {
        for (const quint8 sub : getSubIndices(line, index, 1)) {
            NVEntry entry;
            entry.address = SubAddress(index, sub);
            entry.size = quint8(getSubIndexBitSize(line, index, sub) / 8);
            map.insert(quint16(startPosInProcessImage(index, sub)), entry);
        }
    }
    return map;
}

ObjectDataBase::SubAddress ObjectDataBase::findFreeNVVariable(quint8 line, quint16 dataType, bool flag) const
{
    const int n = elementSize(dataType);
    const QMap<quint16, NVEntry> map = processImageMap(line);
    const int maxPos = map.isEmpty() ? 0 : map.lastKey();
    qDebug().noquote() << kFindFreeSignature << "\n\n";

    int p = 0;
    if (!map.isEmpty()) {
        bool gap = false;
        int previousPos = 0;
        int previousSize = 0;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            const int k = it.key();
            int size = previousSize;
            if (size == 0 && k == 0)
                size = map.value(0).size;
            if (k - previousPos > size + n + modulo(previousPos, n)) {
                qDebug().noquote() << kFindFreeSignature << "gap found:" << previousPos;
                p = alignUp(previousPos + size, n);
                gap = true;
                break;
            }
            previousPos = k;
            previousSize = it.value().size;
        }
        if (!gap) {
            // The first position after the last entry, aligned for the new size.
            const int z = map.value(quint16(maxPos)).size;
            p = alignUp(alignUp(alignUp(maxPos, z) + 1, z), n);
        }
    }
    qDebug().noquote() << kFindFreeSignature << "free start pos = " << p;

    const quint16 base = areaBase(dataType, flag);
    for (int index = base; index <= base + 0x7F; ++index) {
        for (int sub = 1; sub <= kVariablesPerObject; ++sub) {
            if (quint16(startPosInProcessImage(quint16(index), quint8(sub))) == quint16(p))
                return SubAddress(quint16(index), quint8(sub));
        }
    }
    return kNoPlace;
}

ObjectDataBase::SubAddress ObjectDataBase::addNVObj(quint8 line, quint16 dataType, bool flag, QString name)
{
    const SubAddress place = findFreeNVVariable(line, dataType, flag);
    if (place == kNoPlace)
        return place;

    INDEX_DATA_T object;
    object.datatype = dataType;
    object.objecttype = CANopen::ARRAY;
    object.name = tr("PLC_ARRAY_%1_%2")
                      .arg(COHelper::index2DataTypeString(dataType),
                           flag ? QStringLiteral("OUTPUT") : QStringLiteral("INPUT"));
    bool ok = addIndex(line, place.index, object);

    SUBINDEX_DATA_T count;
    count.name = tr("Heighest Subindex supported");
    ok = addSubIndex(line, place.index, 0, count) && ok;

    SUBINDEX_DATA_T variable = count;
    variable.name = name;
    variable.datatype = dataType;
    if (flag) {
        variable.accesstype = QStringLiteral("ro");
        variable.pdomapping = PDOMapping(PDOMapping::TPDO_ONLY);
    } else {
        variable.accesstype = QStringLiteral("rww");
        variable.pdomapping = PDOMapping(PDOMapping::RPDO_ONLY);
    }
    ok = addSubIndex(line, place.index, place.subIndex, variable) && ok;

    // A variable that could not be written has no place.
    if (!ok) {
        noteWriteFailure(Q_FUNC_INFO);
        return kNoPlace;
    }
    return place;
}

QString ObjectDataBase::getProcessImage(quint8 line) const
{
    QString text;
    int previousPos = 0;
    int previousSize = 0;
    const QMap<quint16, NVEntry> map = processImageMap(line);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const int k = it.key();
        const NVEntry &entry = it.value();
        text += QStringLiteral("Pos: %1: Index: 0x%2 sub: %3 size = %4")
                    .arg(k)
                    .arg(QString::number(entry.address.index, 16).toUpper().rightJustified(4, QLatin1Char('0')))
                    .arg(entry.address.subIndex)
                    .arg(entry.size);
        // An entry that starts inside the previous one overlaps it.
        if (k - previousPos < previousSize)
            text += QStringLiteral(" ERROR");
        text += QLatin1Char('\n');
        previousPos = k;
        previousSize = entry.size;
    }
    return text;
}

bool ObjectDataBase::removeUnusedNV()
{
    bool ok = true;
    for (const quint8 line : getNodes()) {
        if (isScratchLine(line))
            continue;
        for (const quint16 index : getIndices(line, 0xA000, 0xAFFF)) {
            for (const quint8 sub : getSubIndices(line, index, 1)) {
                if (!isConsumerConnected(line, index, sub) && !isProducerConnected(line, index, sub))
                    ok = delSubIndex(line, index, sub, false) && ok;
            }
        }
    }
    return ok || noteWriteFailure(Q_FUNC_INFO);
}

bool ObjectDataBase::deleteAllNV(quint8 line, bool ignored)
{
    Q_UNUSED(ignored)
    QList<quint8> lines;
    if (line != 0) {
        lines.append(line);
    } else {
        // Line 0 stands for the lines 1 to 127 (only those that exist have objects).
        for (const quint8 l : getNodes()) {
            if (l >= 1 && l <= 127)
                lines.append(l);
        }
    }

    bool ok = true;
    for (const quint8 l : qAsConst(lines)) {
        for (const quint16 index : getIndices(l, 0xA000, 0xAFFF))
            ok = delIndex(l, index, false) && ok;
    }
    if (line == 0)
        cleanUpStrings();
    return ok || noteWriteFailure(Q_FUNC_INFO);
}
