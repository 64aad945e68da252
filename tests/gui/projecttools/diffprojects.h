#ifndef DIFFPROJECTS_H
#define DIFFPROJECTS_H

// Two small projects for the comparison tests, built through the project's
// own API. On line 0:
//   0x1000  the same in both
//   0x1018  a RECORD in both; sub-index 1 differs in its data type only,
//           sub-index 2 in its default value (changed by the user in B),
//           sub-index 3 in its lower limit written once in hexadecimal and
//           once in decimal ("0x10" and "16")
//   0x2000  only in A, two sub-indices
//   0x2100  only in B, one sub-index
// A also has line 40 with object 0x2200; B's line 40 is empty (so the
// per-line settings lists of both have the same length). Both carry the
// general settings that the window writes when it opens a project, so that
// a project opened from either file is equal to it in its settings.
//
// addSignalsAndSettings adds, on line 0, parameter groups and CAN
// identifiers in both directions and general and J1939 settings; see there.

#include "objectdatabase.h"

#include <QString>
#include <QtTest>

namespace DiffProjects {

inline ObjectDataBase::SUBINDEX_DATA_T entry(const QString &name, quint16 datatype, const QString &value)
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.name = name;
    sub.datatype = datatype;
    sub.defaultvalue = value;
    return sub;
}

inline void addObject(ObjectDataBase *db, quint8 line, quint16 index, const QString &name, qint32 objectType,
                      const QList<ObjectDataBase::SUBINDEX_DATA_T> &subs)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    object.objecttype = objectType;
    object.datatype = objectType == 9 ? 0 : subs.value(0).datatype;
    QVERIFY(db->addIndex(line, index, object));
    for (int s = 0; s < subs.size(); ++s)
        QVERIFY(db->addSubIndex(line, index, quint8(s), subs.at(s)));
}

// A new project with line 0 (and line 40 for A), filled as listed above.
inline void build(ObjectDataBase *db, bool isA)
{
    QVERIFY(db->createNewDataBase());
    QVERIFY(db->addNode(0, ObjectDataBase::NODE_DATA_T()));
    addObject(db, 0, 0x1000, QStringLiteral("Device type"), 7,
              {entry(QStringLiteral("Device type"), 7, QStringLiteral("0x191"))});

    ObjectDataBase::SUBINDEX_DATA_T vendor = entry(QStringLiteral("Vendor-ID"), isA ? 7 : 4, QStringLiteral("0x100"));
    ObjectDataBase::SUBINDEX_DATA_T product = entry(QStringLiteral("Product code"), 7, isA ? QStringLiteral("1") : QStringLiteral("2"));
    product.changedbyuser = !isA;
    ObjectDataBase::SUBINDEX_DATA_T revision = entry(QStringLiteral("Revision number"), 7, QStringLiteral("3"));
    revision.lowlimit = isA ? QStringLiteral("0x10") : QStringLiteral("16");
    addObject(db, 0, 0x1018, QStringLiteral("Identity object"), 9,
              {entry(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("3")), vendor, product, revision});

    if (isA) {
        addObject(db, 0, 0x2000, QStringLiteral("Motor"), 9,
                  {entry(QStringLiteral("Highest sub-index supported"), 5, QStringLiteral("1")),
                   entry(QStringLiteral("Speed"), 6, QStringLiteral("0"))});
        QVERIFY(db->addNode(40, ObjectDataBase::NODE_DATA_T()));
        addObject(db, 40, 0x2200, QStringLiteral("Valve"), 7, {entry(QStringLiteral("Valve"), 5, QStringLiteral("0"))});
    } else {
        addObject(db, 0, 0x2100, QStringLiteral("Gear ratio"), 7,
                  {entry(QStringLiteral("Gear ratio"), 6, QStringLiteral("4"))});
        QVERIFY(db->addNode(40, ObjectDataBase::NODE_DATA_T()));
    }
    QVERIFY(db->setGeneralSettingsValue(QStringLiteral("line40type"), QStringLiteral("1")));
    QVERIFY(db->setGeneralSettingsValue(QStringLiteral("new_init_structure"), QStringLiteral("1")));
}

constexpr quint8 Transmit = 0x55;
constexpr quint8 Receive = 0x77;

inline ObjectDataBase::PGN group(const QString &name, quint8 direction, quint16 cycle = 0)
{
    ObjectDataBase::PGN pgn;
    pgn.name = name;
    pgn.direction = direction;
    pgn.cycletime_ms = cycle;
    return pgn;
}

inline ObjectDataBase::SPN signal(const QString &name, quint8 pos, quint16 bits, quint16 datatype = 5)
{
    ObjectDataBase::SPN spn;
    spn.name = name;
    spn.pos = pos;
    spn.bitsize = bits;
    spn.datatype = datatype;
    return spn;
}

inline void addGroup(ObjectDataBase *db, quint32 number, const ObjectDataBase::PGN &pgn,
                     const QList<QPair<quint32, ObjectDataBase::SPN>> &spns)
{
    QVERIFY(db->addPGN(0, number, pgn));
    for (const auto &spn : spns) {
        ObjectDataBase::SPN record = spn.second;
        record.spnnumber = spn.first;
        QVERIFY(db->addSPN(0, number, pgn.direction, spn.first, record));
    }
}

inline ObjectDataBase::CANID message(const QString &name, quint8 direction, quint16 cycle = 0)
{
    ObjectDataBase::CANID id;
    id.name = name;
    id.direction = direction;
    id.cycletime_ms = cycle;
    return id;
}

inline ObjectDataBase::DataElement element(const QString &name, quint8 pos, quint16 bits)
{
    ObjectDataBase::DataElement e;
    e.name = name;
    e.pos = pos;
    e.bitsize = bits;
    e.datatype = 5;
    return e;
}

inline void addMessage(ObjectDataBase *db, quint32 id, const ObjectDataBase::CANID &data,
                       const QList<QPair<quint32, ObjectDataBase::DataElement>> &elements)
{
    ObjectDataBase::CANID record = data;
    record.id = id;
    QVERIFY(db->addCANID(0, id, record));
    for (const auto &e : elements)
        QVERIFY(db->addDataElement(0, id, data.direction, e.first, e.second));
}

// On line 0 of A or B:
// Transmit PGNs
//   234     Request              equal, one SPN
//   61444   EEC1                 different: cycle time 50/100; SPN 899 differs
//                                in bit size only, 513 in its data type, 190
//                                equal, 91 only in B
//   60928   Address claimed      different names (never listed)
//   65262   ET1                  different in issafe only
//   65265   CCVS                 only in B, two SPNs
//   126996  Product information  only in A, two SPNs
// Receive PGNs
//   61444   EEC1 in              equal, one SPN
//   59904   Request in           only in B
//   60928   Address claimed      only in A (never listed)
// Transmit CAN-IDs
//   0x100        Status    equal; elements 5 (pos 0) and 2 (pos 8)
//   0x20000123   Extended  (bit 29 set) cycle time 10/20; element 1 differs
//                          in its start position only, element 3 only in B
//   0x7FF        Debug     only in A, one element
// Receive CAN-IDs
//   0x80         Sync      only in B, elements 2 and 1 (added in this order)
//   60928        Claim     equal (an identifier is never left out)
// General settings: "use_test_zero" "0" / absent, "use_test_empty" "0" / "",
// "use_test_digits" "0" / "00", "use_test_lines" "1,0,5" / "1,0,6",
// "use_test_only_b" only in B. J1939 settings: "j1939_test_name" "A" / "B"
// and "j1939_test_same" "1" / "1".
inline void addSignalsAndSettings(ObjectDataBase *db, bool isA)
{
    addGroup(db, 234, group(QStringLiteral("Request"), Transmit),
             {{2540, signal(QStringLiteral("Requested PGN"), 0, 24)}});
    addGroup(db, 61444, group(QStringLiteral("EEC1"), Transmit, isA ? 50 : 100),
             {{899, signal(QStringLiteral("Torque mode"), 0, isA ? 4 : 8)},
              {513, signal(QStringLiteral("Actual torque"), 16, 8, isA ? 5 : 6)},
              {190, signal(QStringLiteral("Engine speed"), 24, 16, 6)}});
    if (!isA)
        QVERIFY(db->addSPN(0, 61444, Transmit, 91, signal(QStringLiteral("Pedal position"), 56, 8)));
    addGroup(db, 60928, group(isA ? QStringLiteral("Address claimed") : QStringLiteral("Claimed"), Transmit),
             {{2848, signal(QStringLiteral("Identity"), 0, 21, 7)}});
    ObjectDataBase::PGN et1 = group(QStringLiteral("ET1"), Transmit, 1000);
    et1.issafe = !isA;
    addGroup(db, 65262, et1, {{110, signal(QStringLiteral("Coolant temperature"), 0, 8)}});
    if (isA) {
        addGroup(db, 126996, group(QStringLiteral("Product information"), Transmit),
                 {{2001, signal(QStringLiteral("Database version"), 0, 16, 6)},
                  {2002, signal(QStringLiteral("Product code"), 16, 16, 6)}});
        addGroup(db, 60928, group(QStringLiteral("Address claimed"), Receive), {});
    } else {
        addGroup(db, 65265, group(QStringLiteral("CCVS"), Transmit, 100),
                 {{84, signal(QStringLiteral("Vehicle speed"), 8, 16, 6)},
                  {70, signal(QStringLiteral("Parking brake"), 2, 2)}});
        addGroup(db, 59904, group(QStringLiteral("Request in"), Receive), {});
    }
    addGroup(db, 61444, group(QStringLiteral("EEC1 in"), Receive, 50),
             {{190, signal(QStringLiteral("Engine speed"), 24, 16, 6)}});

    addMessage(db, 0x100, message(QStringLiteral("Status"), Transmit),
               {{5, element(QStringLiteral("State"), 0, 8)}, {2, element(QStringLiteral("Error"), 8, 8)}});
    addMessage(db, 0x20000123, message(QStringLiteral("Extended"), Transmit, isA ? 10 : 20),
               {{1, element(QStringLiteral("Level"), isA ? 0 : 8, 8)}});
    if (isA) {
        addMessage(db, 0x7FF, message(QStringLiteral("Debug"), Transmit), {{1, element(QStringLiteral("Code"), 0, 8)}});
    } else {
        QVERIFY(db->addDataElement(0, 0x20000123, Transmit, 3, element(QStringLiteral("Flags"), 16, 8)));
        addMessage(db, 0x80, message(QStringLiteral("Sync"), Receive),
                   {{2, element(QStringLiteral("Counter"), 8, 8)}, {1, element(QStringLiteral("Phase"), 0, 8)}});
    }
    addMessage(db, 60928, message(QStringLiteral("Claim"), Receive), {{1, element(QStringLiteral("Name"), 0, 64)}});

    if (isA) {
        QVERIFY(db->setGeneralSettingsValue(QStringLiteral("use_test_zero"), QStringLiteral("0")));
        QVERIFY(db->setGeneralSettingsValue(QStringLiteral("use_test_empty"), QStringLiteral("0")));
        QVERIFY(db->setGeneralSettingsValue(QStringLiteral("use_test_digits"), QStringLiteral("0")));
        QVERIFY(db->setGeneralSettingsValue(QStringLiteral("use_test_lines"), QStringLiteral("1,0,5")));
    } else {
        QVERIFY(db->setGeneralSettingsValue(QStringLiteral("use_test_empty"), QString()));
        QVERIFY(db->setGeneralSettingsValue(QStringLiteral("use_test_digits"), QStringLiteral("00")));
        QVERIFY(db->setGeneralSettingsValue(QStringLiteral("use_test_lines"), QStringLiteral("1,0,6")));
        QVERIFY(db->setGeneralSettingsValue(QStringLiteral("use_test_only_b"), QStringLiteral("7")));
    }
    QVERIFY(db->setJ1939SettingsValue(QStringLiteral("j1939_test_name"), isA ? QStringLiteral("A") : QStringLiteral("B")));
    QVERIFY(db->setJ1939SettingsValue(QStringLiteral("j1939_test_same"), QStringLiteral("1")));
}

// Saves A or B as a project file at path, with the signals and settings
// when asked.
inline void save(const QString &path, bool isA, bool withSignals = false)
{
    ObjectDataBase db;
    build(&db, isA);
    if (withSignals && !QTest::currentTestFailed())
        addSignalsAndSettings(&db, isA);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(db.saveDataBase(path));
}

// The texts of the CANopen tree for A against B on line 0, objects with
// their sub-indices below them, ascending.
inline QStringList expectedTree()
{
    return {QStringLiteral("0x1000 - Device type"),
            QStringLiteral("  0 - Device type"),
            QStringLiteral("0x1018 - Identity object - different"),
            QStringLiteral("  0 - Highest sub-index supported"),
            QStringLiteral("  1 - Vendor-ID - different"),
            QStringLiteral("  2 - Product code - different"),
            QStringLiteral("  3 - Revision number - different"),
            QStringLiteral("0x2000 - Motor - current"),
            QStringLiteral("  0 - Highest sub-index supported - current"),
            QStringLiteral("  1 - Speed - current"),
            QStringLiteral("0x2100 - Gear ratio - other"),
            QStringLiteral("  0 - Gear ratio - other")};
}

// 0x1018 with three sub-indices, 0x2000 with two, 0x2100 with one.
constexpr int ExpectedDifferences = 1 + 3 + 1 + 2 + 1 + 1;

inline void appendTexts(QTreeWidgetItem *item, const QString &indent, QStringList &texts)
{
    texts << indent + item->text(0);
    for (int c = 0; c < item->childCount(); ++c)
        appendTexts(item->child(c), indent + QStringLiteral("  "), texts);
}

// Every item's text, indented by its depth.
inline QStringList treeTexts(QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        appendTexts(tree->topLevelItem(i), QString(), texts);
    return texts;
}

// The parameter group tree of A against B on line 0.
inline QStringList expectedPGNTree()
{
    return {QStringLiteral("Transmit PGNs"),
            QStringLiteral("  0x00ea - 234 Request"),
            QStringLiteral("    2540 - Requested PGN"),
            QStringLiteral("  0xf004 - 61444 EEC1 - different"),
            QStringLiteral("    899 - Torque mode - different"),
            QStringLiteral("    513 - Actual torque - different"),
            QStringLiteral("    190 - Engine speed"),
            QStringLiteral("    91 - Pedal position - other"),
            QStringLiteral("  0xfeee - 65262 ET1 - different"),
            QStringLiteral("    110 - Coolant temperature"),
            QStringLiteral("  0xfef1 - 65265 CCVS - other"),
            QStringLiteral("    70 - Parking brake - other"),
            QStringLiteral("    84 - Vehicle speed - other"),
            QStringLiteral("  0x1f014 - 126996 Product information - current"),
            QStringLiteral("    2001 - Database version - current"),
            QStringLiteral("    2002 - Product code - current"),
            QStringLiteral("Receive PGNs"),
            QStringLiteral("  0xea00 - 59904 Request in - other"),
            QStringLiteral("  0xf004 - 61444 EEC1 in"),
            QStringLiteral("    190 - Engine speed")};
}
// 61444 with three signals, 65262, 65265 and 126996 with two each, 59904.
constexpr int ExpectedPGNDifferences = 4 + 1 + 3 + 3 + 1;

inline QStringList expectedCANIDTree()
{
    return {QStringLiteral("Transmit CAN-IDs"),
            QStringLiteral("  0x0100 - 256 Status"),
            QStringLiteral("    2 - Error"),
            QStringLiteral("    5 - State"),
            QStringLiteral("  0x07ff - 2047 Debug - current"),
            QStringLiteral("    1 - Code - current"),
            QStringLiteral("  0x20000123 - 536871203 Extended - different"),
            QStringLiteral("    1 - Level - different"),
            QStringLiteral("    3 - Flags - other"),
            QStringLiteral("Receive CAN-IDs"),
            QStringLiteral("  0x0080 - 128 Sync - other"),
            QStringLiteral("    1 - Phase - other"),
            QStringLiteral("    2 - Counter - other"),
            QStringLiteral("  0xee00 - 60928 Claim"),
            QStringLiteral("    1 - Name")};
}
constexpr int ExpectedCANIDDifferences = 2 + 3 + 3;
// "use_test_digits", "use_test_lines" and "j1939_test_name".
constexpr int ExpectedSettingsDifferences = 3;

} // namespace DiffProjects

#endif // DIFFPROJECTS_H
