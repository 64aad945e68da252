// J1939 parameter groups and SPNs: storage, readers, the SPN caches, copying
// between databases, comparison and the three repair passes.

#include "objectdatabase.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using ChangeSet = ObjectDataBase::ChangeSet;
using PGN = ObjectDataBase::PGN;
using SPN = ObjectDataBase::SPN;

namespace {

// In SQL text and result rows these appear in decimal: 0x55 is 85 and 0x77 is 119. The raw
// statements and expected rows further down rely on that.
const quint8 TX = 0x55;
const quint8 RX = 0x77;

// The ChangeSet constructor takes only kind and line, so the key fields are filled in afterwards.
// Notifications about a whole PGN are expected with spn 0.
ChangeSet change(qint32 kind, quint8 line, quint32 pgn, quint32 spn, quint8 direction)
{
    ChangeSet c(kind, line);
    c.pgn = pgn;
    c.spn = spn;
    c.direction = direction;
    return c;
}

// Returns the recorded notifications in the order they were emitted and empties the spy, so each
// call sees only what happened since the call before. That lets one test check several steps with
// a single spy.
QList<ChangeSet> changes(QSignalSpy &spy)
{
    QList<ChangeSet> list;
    // The const view keeps the range-for from detaching the spy's implicitly shared list.
    for (const QList<QVariant> &args : qAsConst(spy))
        list << args.at(0).value<ChangeSet>();
    spy.clear();
    return list;
}

// Runs the statement and hands back the text rows that executeSql leaves in mSqlResult. Each row
// is one string with a bar after every column, so a count of two reads "2|" and two columns read
// "100|3|".
QStringList rows(ObjectDataBase &db, const QString &statement)
{
    db.executeSql(statement);
    return db.mSqlResult;
}

// Builds a record whose numeric fields mostly differ from one another and from zero, so a column
// that is dropped or swapped on the way through the table shows up in comparePgn. The number stays
// unset because addPGN takes it as an argument. The mapping count is stored as given, which lets
// tests plant a wrong one.
PGN pgnRecord(const QString &name, quint8 direction, quint16 mappingcount = 0)
{
    PGN p;
    p.name = name;
    p.desc = name + QStringLiteral(" description");
    p.edp_dp_key = 0;
    p.priority = 6;
    p.cycletime_ms = 100;
    p.inhibittime_ms = 10;
    p.mappingcount = mappingcount;
    p.direction = direction;
    p.srvt_ms = 250;
    p.issafe = false;
    p.FD_TrailerFormat = 1;
    p.FD_AssuranceType = 2;
    p.FD_AssuranceDataSize = 3;
    return p;
}

// The key fields pgnnumber, spnnumber and direction are left unset, since addSPN takes them as
// arguments. The bit size stays 8 whatever data type is passed.
SPN spnRecord(const QString &name, quint8 pos, quint16 datatype = CAN::UNSIGNED8)
{
    SPN s;
    s.pos = pos;
    s.name = name;
    s.desc = name + QStringLiteral(" text");
    s.defaultvalue = QStringLiteral("7");
    s.datatype = datatype;
    s.implementation = 0;
    s.varname = QStringLiteral("v_") + name;
    s.bitsize = 8;
    s.slot_df = 4;
    return s;
}

// A PGN with SPNs given as (spn number, pos) pairs.
void addPgnWithSpns(ObjectDataBase &db, quint8 line, quint32 pgn, quint8 direction,
                    const QList<QPair<quint32, quint8>> &spns, const QString &name = QStringLiteral("P"))
{
    // The stored mapping count is set to the number of SPNs, so the group starts out consistent
    // and the count repair has nothing to change unless a test damages it. A failing QVERIFY
    // leaves only this helper, not the calling test, though the test is still recorded as failed.
    QVERIFY(db.addPGN(line, pgn, pgnRecord(name, direction, quint16(spns.size()))));
    // The name follows from the number, so SPN 5 is called "S5", and tests can recognise a record
    // by its name.
    for (const auto &s : spns)
        QVERIFY(db.addSPN(line, pgn, direction, s.first,
                          spnRecord(QStringLiteral("S%1").arg(s.first), s.second)));
}

// Compares field by field so that a failure names the field that differs. The number is included,
// so a caller that built its expected record with pgnRecord must set the number first.
void comparePgn(const PGN &a, const PGN &b)
{
    QCOMPARE(a.number, b.number);
    QCOMPARE(a.name, b.name);
    QCOMPARE(a.desc, b.desc);
    QCOMPARE(a.edp_dp_key, b.edp_dp_key);
    QCOMPARE(a.priority, b.priority);
    QCOMPARE(a.cycletime_ms, b.cycletime_ms);
    QCOMPARE(a.inhibittime_ms, b.inhibittime_ms);
    QCOMPARE(a.mappingcount, b.mappingcount);
    QCOMPARE(a.direction, b.direction);
    QCOMPARE(a.srvt_ms, b.srvt_ms);
    QCOMPARE(a.issafe, b.issafe);
    QCOMPARE(a.FD_TrailerFormat, b.FD_TrailerFormat);
    QCOMPARE(a.FD_AssuranceType, b.FD_AssuranceType);
    QCOMPARE(a.FD_AssuranceDataSize, b.FD_AssuranceDataSize);
}

// Covers the three key fields too, which the caller has to fill in on the expected record. It also
// checks slot_df, which pgnEqual leaves out of its comparison.
void compareSpn(const SPN &a, const SPN &b)
{
    QCOMPARE(a.pgnnumber, b.pgnnumber);
    QCOMPARE(a.spnnumber, b.spnnumber);
    QCOMPARE(a.direction, b.direction);
    QCOMPARE(a.pos, b.pos);
    QCOMPARE(a.name, b.name);
    QCOMPARE(a.desc, b.desc);
    QCOMPARE(a.defaultvalue, b.defaultvalue);
    QCOMPARE(a.datatype, b.datatype);
    QCOMPARE(a.implementation, b.implementation);
    QCOMPARE(a.varname, b.varname);
    QCOMPARE(a.bitsize, b.bitsize);
    QCOMPARE(a.slot_df, b.slot_df);
}

} // namespace

// Qt Test runs each private slot as a test, with init and cleanup around every one and around
// every data row. A slot ending in _data supplies the rows for the test of the same name. No state
// passes from one test to the next, because both databases are rebuilt each time.
class tst_ObjectDataBaseJ1939 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pgnKeysAndRewrite();
    void spnKeysAndRewrite();
    void lineWithoutTables();
    void writeLockRefusesWriters();
    void deletions();
    void nullColumnsAndSafeFilter();

    void recordCacheAnswersUntilWrite();
    void loadReplacesOtherLine();
    void dataTypeCaches();

    void copyRange_data();
    void copyRange();
    void copyReplacesTargetPgn();
    void copySinglePgn_data();
    void copySinglePgn();
    void copyOntoItselfKeepsSpns();

    void pgnEqual_data();
    void pgnEqual();

    void fixSpnCount();
    void fixSpnCountPerKey();
    void fixSpnCountOfManyGroups();
    void fixEdpDp_data();
    void fixEdpDp();
    void fixEdpDpFailedMoveKeepsPgn();
    void directionAttributes();

private:
    // Owned by the fixture: init creates both databases and cleanup deletes them. The object under
    // test is db, while other serves as the source for copies and the partner for comparisons.
    ObjectDataBase *db = nullptr;
    ObjectDataBase *other = nullptr;
};

void tst_ObjectDataBaseJ1939::init()
{
    db = new ObjectDataBase;
    QVERIFY(db->createNewDataBase());
    QVERIFY(db->addNode(2, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db->addNode(3, ObjectDataBase::NODE_DATA_T()));
    other = new ObjectDataBase;
    QVERIFY(other->createNewDataBase());
    QVERIFY(other->addNode(1, ObjectDataBase::NODE_DATA_T()));
}

// Runs after a test that stopped early at a failed check as well, so the databases are released
// here and not at the end of each test.
void tst_ObjectDataBaseJ1939::cleanup()
{
    delete db;
    db = nullptr;
    delete other;
    other = nullptr;
}

// A PGN is identified by number and direction together. Writing 100 with TX twice leaves one row
// with the second content, and 100 with RX becomes a row of its own.
void tst_ObjectDataBaseJ1939::pgnKeysAndRewrite()
{
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);

    // The record's number field is not read: the argument decides.
    PGN first = pgnRecord(QStringLiteral("Engine"), TX, 2);
    first.number = 200;
    QVERIFY(db->addPGN(0, 100, first));
    PGN rewritten = pgnRecord(QStringLiteral("Engine 2"), TX, 4);
    rewritten.priority = 3;
    rewritten.issafe = true;
    rewritten.edp_dp_key = 1;
    QVERIFY(db->addPGN(0, 100, rewritten));
    QVERIFY(db->addPGN(0, 100, pgnRecord(QStringLiteral("Engine rx"), RX)));

    // A rewrite is announced with the same kind as a first insert, so a listener cannot tell the
    // two apart.
    QCOMPARE(changes(spy), (QList<ChangeSet>{change(ChangeSet::PGNChanged, 0, 100, 0, TX),
                                             change(ChangeSet::PGNChanged, 0, 100, 0, TX),
                                             change(ChangeSet::PGNChanged, 0, 100, 0, RX)}));
    QCOMPARE(rows(*db, QStringLiteral("SELECT count(*) FROM PGNs0")), QStringList{"2|"});
    QVERIFY(!db->existsPGN(0, 200, TX));
    // Direction 0 asks for both directions and the numbers are not merged, so 100 is listed once
    // for TX and once for RX.
    QCOMPARE(db->getPGNs(0, 0, false), (QList<quint32>{100, 100}));
    QCOMPARE(db->getPGNs(0, TX, false), (QList<quint32>{100}));
    // The last argument leaves out PGNs marked as safe. The rewrite marked the only TX row, so
    // nothing remains.
    QCOMPARE(db->getPGNs(0, TX, true), QList<quint32>());

    PGN read;
    QVERIFY(db->getPGNData(0, 100, TX, read));
    // The record was never given a number, but the reader fills it in from the row, so the
    // expected value needs it before the comparison.
    rewritten.number = 100;
    comparePgn(read, rewritten);
    QCOMPARE(db->getPGNName(0, 100, RX), QStringLiteral("Engine rx"));
    QCOMPARE(db->getPGNMappingCount(0, 100, TX), quint8(4));
    QVERIFY(db->existsPGN(0, 100, RX));
    // Here direction 0 is an ordinary key value and matches no row, unlike in getPGNs, where it
    // selects both directions.
    QVERIFY(!db->existsPGN(0, 100, 0));
}

// An SPN is identified by PGN number, direction and SPN number, and the lists come back sorted by
// position.
void tst_ObjectDataBaseJ1939::spnKeysAndRewrite()
{
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);

    // Key fields of the record are not read; position decides the order.
    SPN a = spnRecord(QStringLiteral("Speed"), 2, CAN::UNSIGNED16);
    a.pgnnumber = 999;
    a.spnnumber = 999;
    a.direction = RX;
    QVERIFY(db->addSPN(0, 100, TX, 190, a));
    QVERIFY(db->addSPN(0, 100, TX, 84, spnRecord(QStringLiteral("Load"), 1)));
    // Position 0 moves SPN 190 in front of SPN 84, which sits at 1. With its first position of 2
    // it would have come second.
    SPN a2 = spnRecord(QStringLiteral("Speed 2"), 0, CAN::UNSIGNED32);
    QVERIFY(db->addSPN(0, 100, TX, 190, a2));
    QVERIFY(db->addSPN(0, 100, RX, 190, spnRecord(QStringLiteral("Rx speed"), 5)));

    QCOMPARE(changes(spy).first(), change(ChangeSet::SPNChanged, 0, 100, 190, TX));
    // Four writes leave three rows: 190 and 84 for TX and 190 for RX. The second write of 190 for
    // TX replaced the first.
    QCOMPARE(rows(*db, QStringLiteral("SELECT count(*) FROM SPNs0")), QStringList{"3|"});
    QCOMPARE(db->getSPNs(0, 100, TX), (QList<quint32>{190, 84}));
    QCOMPARE(db->getSPNs(0, 100, RX), (QList<quint32>{190}));
    QVERIFY(!db->existsSPN(0, 999, 999, RX));
    QVERIFY(db->existsSPN(0, 100, 84, TX));
    QCOMPARE(db->getSPNDataType(0, 100, 190, TX), quint16(CAN::UNSIGNED32));

    SPN read;
    QVERIFY(db->getSPNData(0, 100, TX, 190, read));
    a2.pgnnumber = 100;
    a2.spnnumber = 190;
    a2.direction = TX;
    compareSpn(read, a2);
    // The preset text shows whether a failed lookup writes to its output argument. It must leave
    // the caller's value alone.
    QString name = QStringLiteral("untouched");
    QVERIFY(!db->getSPNName(0, 100, TX, 191, name));
    QCOMPARE(name, QStringLiteral("untouched"));
    QVERIFY(db->getSPNName(0, 100, RX, 190, name));
    QCOMPARE(name, QStringLiteral("Rx speed"));
}

// Every reader and writer has to cope with a line whose tables do not exist: writers return false,
// lists come back empty, and records passed in by reference keep their content.
void tst_ObjectDataBaseJ1939::lineWithoutTables()
{
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);
    QVERIFY(!db->addPGN(7, 100, pgnRecord(QStringLiteral("P"), TX)));
    QVERIFY(changes(spy).isEmpty());
    // addSPN announces every attempt, also a failed one.
    QVERIFY(!db->addSPN(7, 100, TX, 5, spnRecord(QStringLiteral("S"), 0)));
    QCOMPARE(changes(spy), QList<ChangeSet>{change(ChangeSet::SPNChanged, 7, 100, 5, TX)});

    // The two placeholders tell the cases apart: "--" for a line without tables, "-" for a line
    // that has them but lacks the PGN.
    QCOMPARE(db->getPGNName(7, 100, TX), QStringLiteral("--"));
    QCOMPARE(db->getPGNName(0, 100, TX), QStringLiteral("-"));
    QVERIFY(db->getPGNs(7, 0, false).isEmpty());
    QVERIFY(db->getSPNs(7, 100, TX).isEmpty());
    QVERIFY(!db->existsPGN(7, 100, TX));
    QCOMPARE(db->getSPNDataType(7, 100, 5, TX), quint16(0));
    PGN p;
    p.name = QStringLiteral("kept");
    QVERIFY(!db->getPGNData(7, 100, TX, p));
    QCOMPARE(p.name, QStringLiteral("kept"));
    SPN s;
    s.name = QStringLiteral("kept");
    QVERIFY(!db->getSPNData(0, 100, TX, 5, s));
    QCOMPARE(s.name, QStringLiteral("kept"));
    QVERIFY(!db->delPGN(7, 100, TX));
    QVERIFY(changes(spy).isEmpty());
}

// While the lock is set, each writer must return false, change no row and send no notification.
// This differs from a missing table, where a failed addSPN is still announced.
void tst_ObjectDataBaseJ1939::writeLockRefusesWriters()
{
    addPgnWithSpns(*db, 0, 100, TX, {{1, 0}});
    // The count of Strings is included because a refused writer must not leave its texts behind
    // either. The names used below are new, so storing one of them would raise that count.
    const QString dump = QStringLiteral(
        "SELECT (SELECT count(*) FROM PGNs0), (SELECT count(*) FROM SPNs0), (SELECT count(*) FROM Strings)");
    const QStringList before = rows(*db, dump);

    // The spy is attached after the setup, so the writes that fill the table are not counted.
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);
    db->setLockWriteAccess(true);
    QVERIFY(!db->addPGN(0, 101, pgnRecord(QStringLiteral("new text"), TX)));
    QVERIFY(!db->addSPN(0, 100, TX, 2, spnRecord(QStringLiteral("other new text"), 1)));
    QVERIFY(!db->delPGN(0, 100, TX));
    QVERIFY(!db->delSPN(0, 100, TX, 1));
    QVERIFY(changes(spy).isEmpty());
    QCOMPARE(rows(*db, dump), before);
    db->setLockWriteAccess(false);
}

// Deleting a PGN takes its SPNs along, but only those of the same direction: the RX group with the
// same number must survive.
void tst_ObjectDataBaseJ1939::deletions()
{
    addPgnWithSpns(*db, 0, 100, TX, {{1, 0}, {2, 1}});
    addPgnWithSpns(*db, 0, 100, RX, {{1, 0}});
    QSignalSpy spy(db, &ObjectDataBase::updateNotify);

    QVERIFY(db->delPGN(0, 100, TX));
    QVERIFY(!db->existsPGN(0, 100, TX));
    QVERIFY(db->getSPNs(0, 100, TX).isEmpty());
    QVERIFY(db->existsPGN(0, 100, RX));
    QCOMPARE(db->getSPNs(0, 100, RX), QList<quint32>{1});

    QVERIFY(db->delSPN(0, 100, RX, 1));
    QVERIFY(db->getSPNs(0, 100, RX).isEmpty());
    // Deleting an SPN leaves the stored count.
    QCOMPARE(db->getPGNMappingCount(0, 100, RX), quint8(1));

    // Absent rows: success and a notification all the same.
    QVERIFY(db->delPGN(0, 555, TX));
    QVERIFY(db->delSPN(0, 555, TX, 9));
    // The first deletion removed a PGN and two SPNs yet appears as one PGNDeleted entry. Listeners
    // have to treat that entry as covering the SPNs as well.
    QCOMPARE(changes(spy), (QList<ChangeSet>{change(ChangeSet::PGNDeleted, 0, 100, 0, TX),
                                             change(ChangeSet::SPNDeleted, 0, 100, 1, RX),
                                             change(ChangeSet::PGNDeleted, 0, 555, 0, TX),
                                             change(ChangeSet::SPNDeleted, 0, 555, 9, TX)}));
}

void tst_ObjectDataBaseJ1939::nullColumnsAndSafeFilter()
{
    // Rows of older files without the later columns.
    QVERIFY(db->executeSql(QStringLiteral("INSERT INTO PGNs0 (number, direction, mappingcount) VALUES "
                                          "(10, 85, 300), (20, 85, NULL)")));
    QVERIFY(db->executeSql(QStringLiteral("INSERT INTO SPNs0 (pgnnumber, spnnumber, direction) "
                                          "VALUES (10, 1, 85)")));
    PGN safe = pgnRecord(QStringLiteral("Safe"), TX);
    safe.issafe = true;
    QVERIFY(db->addPGN(0, 30, safe));
    QVERIFY(db->addPGN(0, 40, pgnRecord(QStringLiteral("Plain"), TX)));

    // A NULL in issafe counts as not safe, so 10 and 20 pass the filter and only 30 is left out.
    QCOMPARE(db->getPGNs(0, TX, true), (QList<quint32>{10, 20, 40}));
    QCOMPARE(db->getPGNs(0, TX, false), (QList<quint32>{10, 20, 30, 40}));
    // The getter returns eight bits, so a stored 300 comes back as 300 - 256 = 44. NULL reads as
    // 0.
    QCOMPARE(db->getPGNMappingCount(0, 10, TX), quint8(44));
    QCOMPARE(db->getPGNMappingCount(0, 20, TX), quint8(0));

    // The record is filled beforehand with a name, priority 6 and a time of 250. Reading a row of
    // NULLs must overwrite these with empty or zero values, not leave old content from the caller.
    PGN p = pgnRecord(QStringLiteral("x"), RX);
    QVERIFY(db->getPGNData(0, 20, TX, p));
    QCOMPARE(p.name, QString());
    QCOMPARE(p.desc, QString());
    QCOMPARE(p.issafe, false);
    QCOMPARE(p.priority, quint8(0));
    QCOMPARE(p.srvt_ms, quint16(0));
    QCOMPARE(db->getPGNName(0, 20, TX), QString());

    // Again a record with content, here position 3 and the varname "v_x", so that fields skipped
    // because of NULL would be noticed.
    SPN s = spnRecord(QStringLiteral("x"), 3);
    QVERIFY(db->getSPNData(0, 10, TX, 1, s));
    QCOMPARE(s.name, QString());
    QCOMPARE(s.varname, QString());
    QCOMPARE(s.defaultvalue, QString());
    QCOMPARE(s.pos, quint8(0));
    QCOMPARE(s.implementation, quint8(0));
}

// Follows the record cache through its life: loading a line, answering from memory, being dropped
// by each kind of writer, and being cleared by hand.
void tst_ObjectDataBaseJ1939::recordCacheAnswersUntilWrite()
{
    addPgnWithSpns(*db, 2, 100, TX, {{5, 1}, {6, 0}});
    addPgnWithSpns(*db, 3, 100, TX, {{5, 0}});
    QVERIFY(db->cacheAllSpnDataForLine(2));

    QList<quint32> spns;
    QVERIFY(db->getSPNsFromCache(2, 100, TX, spns));
    // The cached list is sorted by position as well: SPN 6 is at 0 and SPN 5 at 1.
    QCOMPARE(spns, (QList<quint32>{6, 5}));
    // A false result means the cache holds nothing for this key, either because the group has no
    // SPNs or because the line is not loaded. It does not tell the two apart.
    QVERIFY(!db->getSPNsFromCache(2, 100, RX, spns));
    QVERIFY(!db->getSPNsFromCache(3, 100, TX, spns));
    SPN s;
    QVERIFY(db->getSPNDataFromCache(2, 100, TX, 5, s));
    QCOMPARE(s.name, QStringLiteral("S5"));
    QCOMPARE(s.spnnumber, 5u);

    // A change made outside the writers is not seen: the reads come from
    // memory.
    QVERIFY(db->executeSql(QStringLiteral("UPDATE SPNs2 SET pos = 9 WHERE spnnumber = 6")));
    QCOMPARE(db->getSPNs(2, 100, TX), (QList<quint32>{6, 5}));

    // A writer drops its line's cached entries; the readers then answer
    // from the table.
    QVERIFY(db->addSPN(2, 100, TX, 5, spnRecord(QStringLiteral("Renamed"), 1)));
    QVERIFY(!db->getSPNDataFromCache(2, 100, TX, 5, s));
    QVERIFY(db->getSPNData(2, 100, TX, 5, s));
    QCOMPARE(s.name, QStringLiteral("Renamed"));
    // Now the table answers and the direct update becomes visible: SPN 5 is at 1 and SPN 6 at 9,
    // so the order is reversed.
    QCOMPARE(db->getSPNs(2, 100, TX), (QList<quint32>{5, 6}));

    // Reloaded before each deletion, since the previous writer emptied the cache. Without this the
    // test would not show that delSPN and delPGN drop entries too.
    QVERIFY(db->cacheAllSpnDataForLine(2));
    QVERIFY(db->delSPN(2, 100, TX, 6));
    QCOMPARE(db->getSPNs(2, 100, TX), QList<quint32>{5});
    QVERIFY(db->cacheAllSpnDataForLine(2));
    QVERIFY(db->delPGN(2, 100, TX));
    QVERIFY(db->getSPNs(2, 100, TX).isEmpty());
    QVERIFY(!db->getSPNData(2, 100, TX, 5, s));

    // A write on another line leaves the loaded line cached.
    addPgnWithSpns(*db, 2, 200, TX, {{1, 0}});
    QVERIFY(db->cacheAllSpnDataForLine(2));
    QVERIFY(db->addSPN(3, 100, TX, 7, spnRecord(QStringLiteral("S7"), 1)));
    QVERIFY(db->getSPNsFromCache(2, 200, TX, spns));

    db->clearAllCachedSpnData();
    QVERIFY(!db->getSPNsFromCache(2, 200, TX, spns));
    QVERIFY(!db->getSPNDataFromCache(2, 200, TX, 1, s));
}

void tst_ObjectDataBaseJ1939::loadReplacesOtherLine()
{
    addPgnWithSpns(*db, 2, 100, TX, {{5, 0}});
    addPgnWithSpns(*db, 3, 100, TX, {{6, 0}});
    QVERIFY(db->cacheAllSpnDataForLine(2));
    QVERIFY(db->cacheAllSpnDataForLine(3));
    QList<quint32> spns;
    SPN s;
    QVERIFY(!db->getSPNsFromCache(2, 100, TX, spns));
    QVERIFY(!db->getSPNDataFromCache(2, 100, TX, 5, s));
    QVERIFY(db->getSPNDataFromCache(3, 100, TX, 6, s));
    // A line without tables empties the caches and still reports success.
    QVERIFY(db->cacheAllSpnDataForLine(7));
    QVERIFY(!db->getSPNDataFromCache(3, 100, TX, 6, s));
}

// Data types have a cache of their own, loaded by cacheAllSpnDataTypes, with a different lifetime
// from the record cache and no direction in its lookup.
void tst_ObjectDataBaseJ1939::dataTypeCaches()
{
    QVERIFY(db->addSPN(2, 100, TX, 1, spnRecord(QStringLiteral("a"), 0, CAN::UNSIGNED16)));
    QVERIFY(db->addSPN(2, 100, TX, 2, spnRecord(QStringLiteral("b"), 1, CAN::INTEGER8)));
    QVERIFY(db->addSPN(2, 100, RX, 3, spnRecord(QStringLiteral("c"), 0, CAN::REAL32)));
    // Loaded first so that the later checks can show that loading the types does not disturb the
    // records.
    QVERIFY(db->cacheAllSpnDataForLine(2));

    QVERIFY(db->cacheAllSpnDataTypes(2));
    QList<CAN::CANopenDataType> types;
    // The answer follows the order of the request and has one entry per number. The unknown 99
    // yields NO_DATATYPE, which keeps the following entries in place, and SPN 3 is found although
    // it belongs to RX.
    QVERIFY(db->getSPNDataTypesFromCache(2, 100, {2, 99, 3}, types));
    QCOMPARE(types, (QList<CAN::CANopenDataType>{CAN::INTEGER8, CAN::NO_DATATYPE, CAN::REAL32}));
    QList<quint32> spns;
    QVERIFY(db->getSPNsFromCache(2, 100, TX, spns));
    QCOMPARE(spns, (QList<quint32>{1, 2}));
    // The record cache is left as it was by the type load.
    SPN s;
    QVERIFY(db->getSPNDataFromCache(2, 100, TX, 1, s));

    // The type cache outlives clearAllCachedSpnData.
    db->clearAllCachedSpnData();
    types.clear();
    QVERIFY(db->getSPNDataTypesFromCache(2, 100, {1}, types));
    QCOMPARE(types, QList<CAN::CANopenDataType>{CAN::UNSIGNED16});

    // An SPN rewritten on the cached line carries its new type into the
    // type cache; one on another line does not.
    QVERIFY(db->addSPN(2, 100, TX, 1, spnRecord(QStringLiteral("a"), 0, CAN::UNSIGNED32)));
    QVERIFY(db->addSPN(3, 100, TX, 2, spnRecord(QStringLiteral("b"), 0, CAN::REAL64)));
    types.clear();
    QVERIFY(db->getSPNDataTypesFromCache(2, 100, {1, 2}, types));
    QCOMPARE(types, (QList<CAN::CANopenDataType>{CAN::UNSIGNED32, CAN::INTEGER8}));

    // The statement form reads both directions, in table order: the SPN
    // stored last comes last, although its key sorts first.
    QVERIFY(db->addSPN(2, 100, TX, 0, spnRecord(QStringLiteral("d"), 0, CAN::INTEGER16)));
    types.clear();
    // The request order 3, 1, 0 has no influence here, unlike with the cache. SPN 1 was rewritten
    // but kept its place in the table, so its type comes first, then those of 3 and 0.
    QVERIFY(db->getSPNDataTypes(2, 100, {3, 1, 0}, types));
    QCOMPARE(types, (QList<CAN::CANopenDataType>{CAN::UNSIGNED32, CAN::REAL32, CAN::INTEGER16}));
    QVERIFY(!db->getSPNDataTypes(7, 100, {1}, types));
    QVERIFY(!db->cacheAllSpnDataTypes(7));
}

void tst_ObjectDataBaseJ1939::copyRange_data()
{
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("last");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<quint32>>("copied");

    QTest::newRow("whole line") << 0u << 0x3FFFFu << true << QList<quint32>{100, 200, 300};
    QTest::newRow("both ends belong") << 100u << 200u << true << QList<quint32>{100, 200};
    // An empty range still reports success, because the source line does have PGNs of the
    // requested direction.
    QTest::newRow("outside") << 400u << 500u << true << QList<quint32>();
}

void tst_ObjectDataBaseJ1939::copyRange()
{
    QFETCH(quint32, first);
    QFETCH(quint32, last);
    QFETCH(bool, result);
    QFETCH(QList<quint32>, copied);

    addPgnWithSpns(*other, 1, 100, RX, {{1, 0}, {2, 1}});
    addPgnWithSpns(*other, 1, 200, RX, {{3, 0}});
    // A group without SPNs has to be copied like the others.
    addPgnWithSpns(*other, 1, 300, RX, {});
    // Number 150 lies inside two of the tested ranges but is a TX group, so it would appear in the
    // result if the direction were ignored.
    addPgnWithSpns(*other, 1, 150, TX, {{4, 0}});

    QCOMPARE(db->copyPGNsFromDatabase(other, 1, 2, first, last, RX), result);
    // Listed with direction 0, so a PGN stored under the wrong direction would show up too.
    QCOMPARE(db->getPGNs(2, 0, false), copied);
    for (quint32 pgn : copied)
        QVERIFY(db->pgnEqual(other, 2, 1, pgn, pgn, RX));

    // A source without PGNs of the direction gives false.
    QVERIFY(!db->copyPGNsFromDatabase(other, 0, 3, 0, 0x3FFFF, RX));
    QVERIFY(db->getPGNs(3, 0, false).isEmpty());
}

// The copy replaces a group as a whole. SPN 8, which exists only in the target, has to go, while
// the TX group with the same number stays.
void tst_ObjectDataBaseJ1939::copyReplacesTargetPgn()
{
    addPgnWithSpns(*other, 1, 100, RX, {{1, 0}});
    addPgnWithSpns(*db, 2, 100, RX, {{1, 0}, {8, 1}}, QStringLiteral("Old"));
    addPgnWithSpns(*db, 2, 100, TX, {{9, 0}}, QStringLiteral("Other direction"));

    QVERIFY(db->copyPGNsFromDatabase(other, 1, 2, 0, 0x1FFFF, RX));
    QCOMPARE(db->getSPNs(2, 100, RX), QList<quint32>{1});
    QVERIFY(db->pgnEqual(other, 2, 1, 100, 100, RX));
    QCOMPARE(db->getSPNs(2, 100, TX), QList<quint32>{9});
}

// Values 0 and 2 are written to every copied SPN. The value 255 is a marker for keeping what each
// source SPN has, here 0 and 2.
void tst_ObjectDataBaseJ1939::copySinglePgn_data()
{
    QTest::addColumn<quint8>("implementation");
    QTest::addColumn<QList<quint8>>("expected");

    QTest::newRow("managed") << quint8(0) << QList<quint8>{0, 0};
    QTest::newRow("plain") << quint8(2) << QList<quint8>{2, 2};
    QTest::newRow("keep source") << quint8(255) << QList<quint8>{0, 2};
}

// The single copy can also change the direction: the source is RX and the target TX. The group
// already stored there, with SPN 7, must be replaced completely.
void tst_ObjectDataBaseJ1939::copySinglePgn()
{
    QFETCH(quint8, implementation);
    QFETCH(QList<quint8>, expected);

    QVERIFY(other->addPGN(1, 100, pgnRecord(QStringLiteral("Src"), RX, 2)));
    SPN a = spnRecord(QStringLiteral("a"), 0);
    a.implementation = 0;
    SPN b = spnRecord(QStringLiteral("b"), 1);
    b.implementation = 2;
    QVERIFY(other->addSPN(1, 100, RX, 1, a));
    QVERIFY(other->addSPN(1, 100, RX, 2, b));
    addPgnWithSpns(*db, 2, 100, TX, {{7, 0}}, QStringLiteral("Old"));

    QVERIFY(db->copyPGNFromDatabase(other, 1, 2, 100, RX, TX, implementation));
    PGN p;
    QVERIFY(db->getPGNData(2, 100, TX, p));
    QCOMPARE(p.name, QStringLiteral("Src"));
    QCOMPARE(p.direction, TX);
    QCOMPARE(db->getSPNs(2, 100, TX), (QList<quint32>{1, 2}));
    QList<quint8> implementations;
    for (quint32 spn : {1u, 2u}) {
        SPN s;
        QVERIFY(db->getSPNData(2, 100, TX, spn, s));
        // The direction has to change in the SPN rows as well as in the PGN row, or the SPNs would
        // no longer be found under their group.
        QCOMPARE(s.direction, TX);
        implementations << s.implementation;
    }
    QCOMPARE(implementations, expected);
    // Nothing may be left in the target line under the direction of the source.
    QVERIFY(!db->existsPGN(2, 100, RX));

    QVERIFY(!db->copyPGNFromDatabase(other, 1, 2, 555, RX, TX, implementation));
    QVERIFY(!db->copyPGNFromDatabase(nullptr, 1, 2, 100, RX, TX, implementation));
}

// Source and target are the same rows here. Clearing the target before the source has been read
// would lose the SPNs, so the order inside both copy functions matters.
void tst_ObjectDataBaseJ1939::copyOntoItselfKeepsSpns()
{
    addPgnWithSpns(*db, 2, 100, RX, {{1, 0}, {2, 1}});
    QVERIFY(db->copyPGNFromDatabase(db, 2, 2, 100, RX, RX, 255));
    QCOMPARE(db->getSPNs(2, 100, RX), (QList<quint32>{1, 2}));
    QVERIFY(db->copyPGNsFromDatabase(db, 2, 2, 0, 0x3FFFF, RX));
    QCOMPARE(db->getSPNs(2, 100, RX), (QList<quint32>{1, 2}));
}

using DbChange = std::function<void(ObjectDataBase &)>;
// Test data columns are stored as QVariant, which needs the type declared to the meta-type system.
// The declaration has to stand before the first use as a column.
Q_DECLARE_METATYPE(DbChange)

void tst_ObjectDataBaseJ1939::pgnEqual_data()
{
    // Each row supplies an edit that is applied to other only, after both databases have received
    // the same group.
    QTest::addColumn<DbChange>("changeOther");
    QTest::addColumn<quint32>("otherPgn");
    QTest::addColumn<bool>("equal");

    // Typed as DbChange because a test data value must have exactly the type of its column. The
    // lambdas in the rows are wrapped for the same reason.
    const DbChange none = [](ObjectDataBase &) {};
    QTest::newRow("same") << none << 100u << true;
    QTest::newRow("slot_df only") << DbChange([](ObjectDataBase &o) {
        SPN s;
        // Reading the record, changing one field and writing it back makes sure that the two sides
        // differ in that field alone.
        o.getSPNData(1, 100, RX, 2, s);
        s.slot_df = 77;
        o.addSPN(1, 100, RX, 2, s);
    }) << 100u << true;
    QTest::newRow("other order") << DbChange([](ObjectDataBase &o) {
        SPN s;
        o.getSPNData(1, 100, RX, 1, s);
        // Position 5 puts SPN 1 behind SPN 2, which is at 1, so the order becomes 2, 1.
        s.pos = 5;
        o.addSPN(1, 100, RX, 1, s);
    }) << 100u << false;
    QTest::newRow("spn varname") << DbChange([](ObjectDataBase &o) {
        SPN s;
        o.getSPNData(1, 100, RX, 2, s);
        s.varname = QStringLiteral("changed");
        o.addSPN(1, 100, RX, 2, s);
    }) << 100u << false;
    QTest::newRow("pgn description") << DbChange([](ObjectDataBase &o) {
        PGN p;
        o.getPGNData(1, 100, RX, p);
        p.desc = QStringLiteral("changed");
        o.addPGN(1, 100, p);
    }) << 100u << false;
    QTest::newRow("extra spn") << DbChange([](ObjectDataBase &o) {
        o.addSPN(1, 100, RX, 3, spnRecord(QStringLiteral("S3"), 3));
    }) << 100u << false;
    QTest::newRow("other number, same content") << DbChange([](ObjectDataBase &o) {
        PGN p;
        o.getPGNData(1, 100, RX, p);
        o.addPGN(1, 101, p);
    }) << 101u << false;
    QTest::newRow("absent on one side") << DbChange([](ObjectDataBase &o) { o.delPGN(1, 100, RX); })
                                        << 100u << false;
}

void tst_ObjectDataBaseJ1939::pgnEqual()
{
    QFETCH(DbChange, changeOther);
    QFETCH(quint32, otherPgn);
    QFETCH(bool, equal);

    addPgnWithSpns(*db, 2, 100, RX, {{1, 0}, {2, 1}});
    addPgnWithSpns(*other, 1, 100, RX, {{1, 0}, {2, 1}});
    changeOther(*other);
    QCOMPARE(db->pgnEqual(other, 2, 1, 100, otherPgn, RX), equal);
    // Two absent PGNs are equal.
    QVERIFY(db->pgnEqual(other, 2, 1, 500, 500, RX));
}

// The pass covers all lines and replaces stored mapping counts that differ from the number of SPN
// rows. It works without notifications, so a view that shows the counts has to be refreshed by its
// own means.
void tst_ObjectDataBaseJ1939::fixSpnCount()
{
    addPgnWithSpns(*db, 2, 100, RX, {{1, 0}, {2, 1}, {3, 2}});
    QVERIFY(db->executeSql(QStringLiteral("UPDATE PGNs2 SET mappingcount = 5 WHERE number = 100")));
    // A stored count of 256 reads as 0 in eight bits but is still wrong.
    QVERIFY(db->addPGN(3, 200, pgnRecord(QStringLiteral("empty"), TX, 256)));
    addPgnWithSpns(*db, 3, 300, TX, {{1, 0}});
    // Filled in advance, so that the empty cache at the end is an effect of the pass.
    QVERIFY(db->cacheAllSpnDataForLine(3));

    QSignalSpy spy(db, &ObjectDataBase::updateNotify);
    db->fixFaultyPGNSPNCount();
    QVERIFY(spy.isEmpty());
    QCOMPARE(rows(*db, QStringLiteral("SELECT number, mappingcount FROM PGNs2")), QStringList{"100|3|"});
    QCOMPARE(rows(*db, QStringLiteral("SELECT number, mappingcount FROM PGNs3 ORDER BY number")),
             (QStringList{"200|0|", "300|1|"}));
    // The pass leaves the caches empty.
    QList<quint32> spns;
    QVERIFY(!db->getSPNsFromCache(3, 300, TX, spns));
}

// Counts belong to number and direction together. PGN 100 has four SPNs for TX and two for RX, and
// the pass must not add them up or mix them.
void tst_ObjectDataBaseJ1939::fixSpnCountPerKey()
{
    // One number in both directions with SPNs of its own in each.
    addPgnWithSpns(*db, 2, 100, RX, {{1, 0}, {2, 1}});
    addPgnWithSpns(*db, 2, 100, TX, {{1, 0}, {2, 1}, {3, 2}, {4, 3}});
    // A group stored twice: the first row decides, and both rows are
    // corrected.
    QVERIFY(db->addPGN(2, 200, pgnRecord(QStringLiteral("twice"), RX, 7)));
    QVERIFY(db->executeSql(QStringLiteral("INSERT INTO PGNs2 SELECT * FROM PGNs2 WHERE number = 200")));
    QVERIFY(db->addSPN(2, 200, RX, 1, spnRecord(QStringLiteral("a"), 0)));
    // A group of neither direction is no business of the pass.
    QVERIFY(db->addPGN(2, 300, pgnRecord(QStringLiteral("other"), 0x11, 9)));
    // Every row starts at 9, which is wrong for each TX and RX group. The 9 that remains on PGN
    // 300 then shows that the pass left it alone.
    QVERIFY(db->executeSql(QStringLiteral("UPDATE PGNs2 SET mappingcount = 9")));

    db->fixFaultyPGNSPNCount();
    // Direction 85 is TX, 119 is RX and 17 is the 0x11 of the last group. Sorting by rowid as well
    // gives the duplicate rows a fixed order.
    QCOMPARE(rows(*db, QStringLiteral("SELECT number, direction, mappingcount FROM PGNs2 ORDER BY number, "
                                      "direction, rowid")),
             (QStringList{"100|85|4|", "100|119|2|", "200|119|1|", "200|119|1|", "300|17|9|"}));
}

void tst_ObjectDataBaseJ1939::fixSpnCountOfManyGroups()
{
    // Groups without SPNs are not in the SPN cache: the pass must not look
    // each of them up in the table on its own.
    constexpr int count = 20000;
    // One recursive statement creates numbers 65536 to 85535, each with a stored count of 3. This
    // is much quicker than 20000 calls of addPGN.
    QVERIFY(db->executeSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                          "WHERE i < %1) INSERT INTO PGNs2 (number, direction, mappingcount) "
                                          "SELECT 65536 + i, %2, 3 FROM n")
                               .arg(count - 1)
                               .arg(TX)));
    // Only the first group, 0x10000 or 65536, gets the three SPNs its count promises. The other
    // 19999 have to be set to 0.
    for (quint32 spn = 1; spn <= 3; ++spn)
        QVERIFY(db->addSPN(2, 0x10000, TX, spn, spnRecord(QStringLiteral("S%1").arg(spn), quint8(spn - 1))));
    // Started after the setup so that only the pass is measured.
    QElapsedTimer timer;
    timer.start();
    db->fixFaultyPGNSPNCount();
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(rows(*db, QStringLiteral("SELECT mappingcount, COUNT(*) FROM PGNs2 GROUP BY mappingcount")),
             (QStringList{"0|19999|", "3|1|"}));
}

void tst_ObjectDataBaseJ1939::fixEdpDp_data()
{
    QTest::addColumn<quint8>("key");
    QTest::newRow("extended data page") << quint8(1);
    QTest::newRow("both bits") << quint8(3);
}

// A non-zero edp_dp_key is folded into the PGN number and then set to 0, and the SPNs move along.
// The key no longer has any effect afterwards, so a second pass would not move the group again.
void tst_ObjectDataBaseJ1939::fixEdpDp()
{
    QFETCH(quint8, key);

    PGN p = pgnRecord(QStringLiteral("Paged"), RX, 2);
    p.edp_dp_key = key;
    QVERIFY(db->addPGN(2, 100, p));
    QVERIFY(db->addSPN(2, 100, RX, 1, spnRecord(QStringLiteral("a"), 0)));
    QVERIFY(db->addSPN(2, 100, RX, 2, spnRecord(QStringLiteral("b"), 1)));
    // Same number but key 0, in the other direction: this group must not be taken along by the
    // move.
    addPgnWithSpns(*db, 2, 100, TX, {{9, 0}}, QStringLiteral("Unpaged"));

    db->fixEDP_DP_PGNs();

    // Key 1 gives 100 + 65536 = 65636 and key 3 gives 100 + 196608 = 196708.
    const quint32 moved = 100u + quint32(key) * 65536u;
    QVERIFY(!db->existsPGN(2, 100, RX));
    QVERIFY(db->getSPNs(2, 100, RX).isEmpty());
    PGN read;
    QVERIFY(db->getPGNData(2, moved, RX, read));
    // Apart from the key and the number, all fields must survive the move unchanged.
    p.edp_dp_key = 0;
    p.number = moved;
    comparePgn(read, p);
    QCOMPARE(db->getSPNs(2, moved, RX), (QList<quint32>{1, 2}));
    SPN s;
    QVERIFY(db->getSPNData(2, moved, RX, 2, s));
    QCOMPARE(s.name, QStringLiteral("b"));
    // PGNs without the bits stay where they are.
    QCOMPARE(db->getSPNs(2, 100, TX), QList<quint32>{9});
    QList<quint32> spns;
    QVERIFY(!db->getSPNsFromCache(2, 100, TX, spns));
}

// The old group may be removed only once the new one is stored completely. The test makes writing
// fail in two ways and expects the old rows to be still there.
void tst_ObjectDataBaseJ1939::fixEdpDpFailedMoveKeepsPgn()
{
    PGN p = pgnRecord(QStringLiteral("Paged"), RX, 1);
    p.edp_dp_key = 1;
    QVERIFY(db->addPGN(2, 100, p));
    QVERIFY(db->addSPN(2, 100, RX, 1, spnRecord(QStringLiteral("a"), 0)));

    // Refused writes move nothing and lose nothing.
    db->setLockWriteAccess(true);
    db->fixEDP_DP_PGNs();
    db->setLockWriteAccess(false);
    // Listing both directions also shows that no group has appeared under the new number.
    QCOMPARE(db->getPGNs(2, 0, false), QList<quint32>{100});
    QCOMPARE(db->getSPNs(2, 100, RX), QList<quint32>{1});

    // An SPN that cannot be stored under the new number keeps the old PGN
    // with its SPNs.
    QVERIFY(db->executeSql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON SPNs2 "
                                          "WHEN NEW.pgnnumber = 65636 "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    db->fixEDP_DP_PGNs();
    QVERIFY(db->existsPGN(2, 100, RX));
    QCOMPARE(db->getSPNs(2, 100, RX), QList<quint32>{1});
}

// SPN rows take over the direction of their PGN only where it is unambiguous. With both directions
// present, or with no PGN at all, they stay as they are.
void tst_ObjectDataBaseJ1939::directionAttributes()
{
    // Transmit PGN 100 whose SPN rows say receive; PGN 200 in both
    // directions; SPN rows of PGN 300 without a PGN.
    QVERIFY(db->addPGN(2, 100, pgnRecord(QStringLiteral("a"), TX)));
    QVERIFY(db->addSPN(2, 100, RX, 1, spnRecord(QStringLiteral("s1"), 0)));
    QVERIFY(db->addSPN(2, 100, RX, 2, spnRecord(QStringLiteral("s2"), 1)));
    QVERIFY(db->addPGN(2, 200, pgnRecord(QStringLiteral("b"), TX)));
    QVERIFY(db->addPGN(2, 200, pgnRecord(QStringLiteral("b"), RX)));
    QVERIFY(db->addSPN(2, 200, RX, 3, spnRecord(QStringLiteral("s3"), 0)));
    QVERIFY(db->addSPN(2, 200, TX, 4, spnRecord(QStringLiteral("s4"), 0)));
    QVERIFY(db->addSPN(2, 300, RX, 5, spnRecord(QStringLiteral("s5"), 0)));

    QSignalSpy spy(db, &ObjectDataBase::updateNotify);
    QVERIFY(db->updatePGNdirectionAttributes(2));
    // Like the count repair, this pass sends no notifications.
    QVERIFY(spy.isEmpty());
    // Only the two SPNs of PGN 100 change, from 119 to 85. SPNs 3, 4 and 5 keep the direction they
    // were stored with.
    QCOMPARE(rows(*db, QStringLiteral("SELECT pgnnumber, spnnumber, direction FROM SPNs2 "
                                      "ORDER BY pgnnumber, spnnumber")),
             (QStringList{"100|1|85|", "100|2|85|", "200|3|119|", "200|4|85|", "300|5|119|"}));
    // A line without tables has nothing to correct and counts as success.
    QVERIFY(db->updatePGNdirectionAttributes(7));
}

// The test class is declared in this source file, so its moc output has to be included below it;
// otherwise the meta-object code would be missing at link time.
QTEST_MAIN(tst_ObjectDataBaseJ1939)
#include "tst_objectdatabase_j1939.moc"
