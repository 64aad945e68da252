#ifndef J1939DUMP_H
#define J1939DUMP_H

// One text per parameter group and per SPN of a line, for comparisons.

#include "objectdatabase.h"

#include <QStringList>

inline QString pgnText(const ObjectDataBase::PGN &p, quint32 number)
{
    return QStringLiteral("PGN %1 %2 \"%3\" prio=%4 cycle=%5 inhibit=%6 desc=\"%7\"")
        .arg(number)
        .arg(p.direction == 0x55 ? QStringLiteral("TX") : QStringLiteral("RX"))
        .arg(p.name)
        .arg(p.priority)
        .arg(p.cycletime_ms)
        .arg(p.inhibittime_ms)
        .arg(p.desc);
}

inline QString spnText(const ObjectDataBase::SPN &s, quint32 number)
{
    return QStringLiteral("  %1: SPN %2 \"%3\" type=%4 bits=%5 impl=%6 var=%7 slot=%8")
        .arg(s.pos)
        .arg(number)
        .arg(s.name)
        .arg(s.datatype)
        .arg(s.bitsize)
        .arg(s.implementation)
        .arg(s.varname)
        .arg(s.slot_df);
}

// Groups by direction (transmit first) and number, each followed by its
// SPNs in position order.
inline QStringList dumpJ1939(ObjectDataBase *db, quint8 line = 0)
{
    QStringList out;
    for (const quint8 direction : {quint8(0x55), quint8(0x77)}) {
        for (const quint32 pgn : db->getPGNs(line, direction, false)) {
            ObjectDataBase::PGN p;
            db->getPGNData(line, pgn, direction, p);
            out << pgnText(p, pgn);
            for (const quint32 spn : db->getSPNs(line, pgn, direction)) {
                ObjectDataBase::SPN s;
                db->getSPNData(line, pgn, direction, spn, s);
                out << spnText(s, spn);
            }
        }
    }
    return out;
}

#endif // J1939DUMP_H
