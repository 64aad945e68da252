// Batch write of SPNs: the same rows as addSPN one by one, updates of rows
// already there, the write lock and the SPN caches.

#include "objectdatabase.h"

#include <QtTest>

namespace {

// Derives the remaining fields from pos, so rows with different positions differ in several
// columns. For pos 3: datatype 5 + 0 = 5, bitsize 3, implementation 2 because 3 is odd, default
// "3" and slot_df 53.
ObjectDataBase::SPN spn(quint32 pgn, quint8 direction, quint32 number, const QString &name, quint8 pos)
{
    ObjectDataBase::SPN s;
    s.pgnnumber = pgn;
    s.direction = direction;
    s.spnnumber = number;
    s.name = name;
    s.desc = name + QStringLiteral(" text");
    s.pos = pos;
    s.datatype = quint16(5 + pos % 3);
    s.bitsize = pos;
    s.varname = name.toLower();
    s.implementation = pos % 2 ? 2 : 0;
    s.defaultvalue = QString::number(pos);
    s.slot_df = 50 + pos;
    return s;
}

// Keeps the order in which getSPNs returns the numbers, so comparing two results checks sorting as
// well as content.
QStringList rows(ObjectDataBase &db, quint32 pgn, quint8 direction)
{
    QStringList out;
    for (const quint32 number : db.getSPNs(0, pgn, direction)) {
        // Declared inside the loop so that no field carries over from the previous SPN.
        ObjectDataBase::SPN s;
        db.getSPNData(0, pgn, direction, number, s);
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
                   .arg(number)
                   .arg(s.pos)
                   .arg(s.name, s.desc)
                   .arg(s.datatype)
                   .arg(s.bitsize)
                   .arg(s.varname)
                   .arg(s.implementation)
                   .arg(s.defaultvalue)
                   .arg(s.slot_df);
    }
    return out;
}

} // namespace

class tst_ObjectDataBaseJ1939Import : public QObject
{
    Q_OBJECT

private slots:
    void sameAsSingleWrites();
    void updatesExistingRows();
    void refusedWhileLocked();
    void dropsCachedSpns();
};

void tst_ObjectDataBaseJ1939Import::sameAsSingleWrites()
{
    ObjectDataBase single, batch;
    QVERIFY(single.createNewDataBase());
    QVERIFY(batch.createNewDataBase());
    QList<ObjectDataBase::SPN> spns;
    // Spreads 20 SPNs over all four PGN and direction pairs: multiples of 4 get 0x77, which gives
    // 3 and 7 rows for 61444, 2 and 8 for 65265.
    for (quint8 i = 0; i < 20; ++i)
        spns << spn(i < 10 ? 61444 : 65265, i % 4 ? 0x55 : 0x77, 100 + i, QStringLiteral("S%1").arg(i), i);
    for (const ObjectDataBase::SPN &s : qAsConst(spns))
        QVERIFY(single.addSPN(0, s.pgnnumber, s.direction, s.spnnumber, s));
    QVERIFY(batch.addSPNs(0, spns));
    // An empty batch counts as success and must leave the rows as they are.
    QVERIFY(batch.addSPNs(0, {}));
    for (const quint32 pgn : {61444u, 65265u}) {
        for (const quint8 direction : {quint8(0x55), quint8(0x77)}) {
            // Without this check, two empty lists would compare equal and hide a lost write.
            QVERIFY(!rows(batch, pgn, direction).isEmpty());
            QCOMPARE(rows(batch, pgn, direction), rows(single, pgn, direction));
        }
    }
}

void tst_ObjectDataBaseJ1939Import::updatesExistingRows()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addSPN(0, 61444, 0x55, 1, spn(61444, 0x55, 1, QStringLiteral("Old"), 0)));
    // Same PGN and number in the other direction: direction is part of the key, so the batch must
    // not touch this row.
    QVERIFY(db.addSPN(0, 61444, 0x77, 1, spn(61444, 0x77, 1, QStringLiteral("Receive"), 0)));
    // Row 1 rewritten; row 2 written twice within the batch, last wins.
    QVERIFY(db.addSPNs(0, {spn(61444, 0x55, 1, QStringLiteral("New"), 3), spn(61444, 0x55, 2, QStringLiteral("A"), 1),
                           spn(61444, 0x55, 2, QStringLiteral("B"), 2)}));
    // SPN 2 at pos 2 comes before SPN 1 at pos 3, so the order follows position, not number.
    QCOMPARE(rows(db, 61444, 0x55), (QStringList{"2 2 B B text 7 2 b 0 2 52", "1 3 New New text 5 3 new 2 3 53"}));
    QCOMPARE(rows(db, 61444, 0x77), QStringList{"1 0 Receive Receive text 5 0 receive 0 0 50"});
}

void tst_ObjectDataBaseJ1939Import::refusedWhileLocked()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    db.setLockWriteAccess(true);
    QVERIFY(!db.addSPNs(0, {spn(1, 0x55, 1, QStringLiteral("A"), 0)}));
    db.setLockWriteAccess(false);
    // Confirms that the refused batch left no row behind.
    QVERIFY(db.getSPNs(0, 1, 0x55).isEmpty());
}

void tst_ObjectDataBaseJ1939Import::dropsCachedSpns()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addSPN(0, 1, 0x55, 1, spn(1, 0x55, 1, QStringLiteral("A"), 0)));
    QVERIFY(db.cacheAllSpnDataForLine(0));
    QVERIFY(db.cacheAllSpnDataTypes(0));
    QList<quint32> cached;
    // Proves the list is served from the cache before the write; otherwise the failure expected
    // after the batch would show nothing.
    QVERIFY(db.getSPNsFromCache(0, 1, 0x55, cached));
    QVERIFY(db.addSPNs(0, {spn(1, 0x55, 2, QStringLiteral("B"), 1)}));
    QVERIFY(!db.getSPNsFromCache(0, 1, 0x55, cached));
    QCOMPARE(db.getSPNs(0, 1, 0x55), (QList<quint32>{1, 2}));
    QList<CAN::CANopenDataType> types;
    // SPN 2 did not exist when the types were cached, yet its type must be found: pos 1 gives 5 +
    // 1 = 6.
    QVERIFY(db.getSPNDataTypesFromCache(0, 1, {2}, types));
    QCOMPARE(types, QList<CAN::CANopenDataType>{CAN::CANopenDataType(6)});
}

QTEST_GUILESS_MAIN(tst_ObjectDataBaseJ1939Import)
#include "tst_objectdatabase_j1939import.moc"
