#ifndef VALUEITEM_H
#define VALUEITEM_H

// The one item under test of the value and data type tests: an object at
// ObjectIndex, or on a J1939 line the SPN "value" of the transmit PGN
// "values", or on a raw CAN line the signal "value" of the transmit CAN-ID
// "values". The callers give the SPN or signal its type and values; the
// lines and NAME settings come from the PGN fixtures.

#include "../generators/j1939/pgn_fixtures.h"

namespace ValueItem {

const quint8 Tx = PgnFixtures::Tx;
const quint16 ObjectIndex = 0x2000;
const quint32 Pgn = 65280;
const quint32 SpnNumber = 520000;
const quint32 CanId = 0x100;
const quint32 SignalNumber = 1;

// The PGN with its one SPN, named "value".
inline void addSpn(ObjectDataBase &db, quint8 line, ObjectDataBase::SPN spn)
{
    ObjectDataBase::PGN group;
    group.name = QStringLiteral("values");
    group.number = Pgn;
    group.direction = Tx;
    group.priority = 6;
    group.cycletime_ms = 100;
    group.mappingcount = 1;
    QVERIFY(db.addPGN(line, Pgn, group));
    spn.name = QStringLiteral("value");
    QVERIFY(db.addSPN(line, Pgn, Tx, SpnNumber, spn));
}

// The CAN-ID with its one signal, named "value".
inline void addSignal(ObjectDataBase &db, quint8 line, ObjectDataBase::DataElement element)
{
    ObjectDataBase::CANID message;
    message.id = CanId;
    message.name = QStringLiteral("values");
    message.direction = Tx;
    message.mappingcount = 1;
    QVERIFY(db.addCANID(line, CanId, message));
    element.name = QStringLiteral("value");
    element.canid = CanId;
    element.direction = Tx;
    QVERIFY(db.addDataElement(line, CanId, Tx, SignalNumber, element));
}

} // namespace ValueItem

#endif // VALUEITEM_H
