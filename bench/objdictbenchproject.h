/*
 * Fills an object database with a synthetic project whose content follows from the object count
 * alone, so that runs with the same count work on like data. buildProject drives the rest: for
 * each line it creates the objects, hands over their sub-objects in one batch and then adds the
 * PDOs, whose mappings point back at those objects. A refused database, node, object or batch of
 * objects' entries ends the build with false.
 */
#ifndef OBJDICTBENCHPROJECT_H
#define OBJDICTBENCHPROJECT_H

// The object dictionary benchmark project: 4 CANopen lines of the given
// number of objects with 8 sub-objects each and a few PDOs per line.

#include "objectdatabase.h"

namespace ObjDictBench {

constexpr int kLines = 4;
constexpr int kSubs = 8;
constexpr quint16 kFirstIndex = 0x2000;

// Sub 0 holds the highest sub-index, 7, as a constant; the others vary with the object number.
// Object 4, sub 3 becomes an UNSIGNED32 with default (4 + 3) % 50 = 7, implementation 1 and the
// name app_4[3].
inline ObjectDataBase::SUBINDEX_DATA_T subRecord(int object, int sub)
{
    ObjectDataBase::SUBINDEX_DATA_T d;
    d.datatype = sub == 0 ? CAN::UNSIGNED8 : (object % 3 == 0 ? CAN::UNSIGNED16 : CAN::UNSIGNED32);
    d.accesstype = sub == 0 ? QStringLiteral("const") : QStringLiteral("rw");
    d.defaultvalue = QString::number(sub == 0 ? kSubs - 1 : (object + sub) % 50);
    d.implementation = sub == 0 ? 1 : quint8(object % 3); // managed, constant or application
    d.varname = QStringLiteral("app_%1[%2]").arg(object).arg(sub);
    d.pdomapping = PDOMapping(sub == 0 ? PDOMapping::NOT_MAPPABLE : PDOMapping::MAPPABLE);
    return d;
}

// Adds four PDOs in each direction: communication objects from 0x1400 and 0x1800, each with its
// mapping object 0x200 above. The mappings name objects 0, 3, 6 and 9, so a line needs at least
// ten objects for these to exist.
inline void addPdos(ObjectDataBase &db, quint8 line)
{
    QList<ObjectDataBase::SubEntry> entries;
    for (int n = 0; n < 4; ++n) {
        for (quint16 base : {quint16(0x1400), quint16(0x1800)}) {
            ObjectDataBase::INDEX_DATA_T object;
            object.objecttype = 9;
            db.addIndex(line, quint16(base + n), object);
            db.addIndex(line, quint16(base + 0x200 + n), object);
            for (int sub = 0; sub <= 2; ++sub) {
                ObjectDataBase::SubEntry comm;
                comm.line = line;
                comm.index = quint16(base + n);
                comm.subIndex = quint8(sub);
                comm.data.datatype = sub == 1 ? CAN::UNSIGNED32 : CAN::UNSIGNED8;
                comm.data.defaultvalue = sub == 1 ? QStringLiteral("$NODEID+0x%1").arg(0x180 + n * 0x100, 0, 16)
                                                  : QStringLiteral("2");
                entries << comm;
                ObjectDataBase::SubEntry map;
                map.line = line;
                map.index = quint16(base + 0x200 + n);
                map.subIndex = quint8(sub);
                map.data.datatype = sub == 0 ? CAN::UNSIGNED8 : CAN::UNSIGNED32;
                // Index in the upper 16 bits, sub-index in the next 8: n = 1, sub 1 gives
                // 0x20030120.
                map.data.defaultvalue = sub == 0 ? QStringLiteral("2")
                                                 : QStringLiteral("0x%1").arg((quint32(kFirstIndex + 3 * n) << 16)
                                                                                  | (quint32(sub) << 8) | 32,
                                                                              8, 16, QLatin1Char('0'));
                entries << map;
            }
        }
    }
    db.addSubIndices(entries);
}

inline bool buildProject(ObjectDataBase &db, int objects)
{
    if (!db.createNewDataBase())
        return false;
    db.setGeneralSettingsValue(QStringLiteral("new_init_structure"), QStringLiteral("1"));
    db.setGeneralSettingsValue(QStringLiteral("init_static_variables"), QStringLiteral("1"));
    for (quint8 line = 0; line < kLines; ++line) {
        if (line > 0 && !db.addNode(line, ObjectDataBase::NODE_DATA_T()))
            return false;
        QList<ObjectDataBase::SubEntry> entries;
        for (int object = 0; object < objects; ++object) {
            ObjectDataBase::INDEX_DATA_T record;
            record.objecttype = 9;
            // The cast keeps 16 bits, so object 57344 would wrap round to index 0.
            const quint16 index = quint16(kFirstIndex + object);
            if (!db.addIndex(line, index, record))
                return false;
            for (int sub = 0; sub < kSubs; ++sub) {
                ObjectDataBase::SubEntry entry;
                entry.line = line;
                entry.index = index;
                entry.subIndex = quint8(sub);
                entry.data = subRecord(object, sub);
                entries << entry;
            }
        }
        if (!db.addSubIndices(entries))
            return false;
        addPdos(db, line);
    }
    return true;
}

} // namespace ObjDictBench

#endif // OBJDICTBENCHPROJECT_H
