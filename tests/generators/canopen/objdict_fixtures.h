#ifndef OBJDICT_FIXTURES_H
#define OBJDICT_FIXTURES_H

// Projects for the object dictionary generators, built through the project
// database; both stack generations are generated from the same fixtures.

#include <QtTest>

#include "objdictgenerator.h"
#include "objectdatabase.h"

#include <functional>

using Builder = std::function<void(ObjectDataBase &)>;
Q_DECLARE_METATYPE(Builder)

namespace ObjDictFixtures {

using Sub = ObjectDataBase::SUBINDEX_DATA_T;
Sub S(quint16 type, const QString &value, const QString &access = QStringLiteral("ro"), quint8 impl = 0,
      const QString &var = QString(), quint32 size = 0)
{
    Sub s;
    s.datatype = type;
    s.defaultvalue = value;
    s.accesstype = access;
    s.implementation = impl;
    s.varname = var;
    s.size = size;
    return s;
}

Sub mappable(Sub s)
{
    s.pdomapping = PDOMapping(PDOMapping::MAPPABLE);
    return s;
}

Sub shared(Sub s)
{
    s.sharedlines = true;
    return s;
}

void addObject(ObjectDataBase &db, quint8 line, quint16 index, qint32 code, const QMap<int, Sub> &subs)
{
    ObjectDataBase::INDEX_DATA_T data;
    data.objecttype = code;
    QVERIFY(db.addIndex(line, index, data));
    for (auto it = subs.constBegin(); it != subs.constEnd(); ++it)
        QVERIFY(db.addSubIndex(line, index, quint8(it.key()), it.value()));
}

void addLine(ObjectDataBase &db, quint8 line)
{
    if (!db.existNode(line))
        QVERIFY(db.addNode(line, ObjectDataBase::NODE_DATA_T()));
}

// Device type, heartbeat producer and identity of one line.
void addCommunication(ObjectDataBase &db, quint8 line)
{
    addLine(db, line);
    addObject(db, line, 0x1000, 7, {{0, S(CAN::UNSIGNED32, QStringLiteral("0x191"), QStringLiteral("ro"), 1)}});
    addObject(db, line, 0x1017, 7, {{0, S(CAN::UNSIGNED16, QStringLiteral("1000"), QStringLiteral("rw"))}});
    addObject(db, line, 0x1018, 9,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("1"), QStringLiteral("const"), 1)},
               {1, S(CAN::UNSIGNED32, QStringLiteral("0x319"), QStringLiteral("ro"), 1)}});
}

// A PDO: communication object and mapping object with the given entries.
void addPdo(ObjectDataBase &db, quint8 line, bool transmit, int number, const QList<quint32> &entries,
            const QString &mapAccess = QStringLiteral("ro"), const QString &cobId = QString())
{
    const quint16 comm = quint16((transmit ? 0x17FF : 0x13FF) + number);
    QMap<int, Sub> subs{{0, S(CAN::UNSIGNED8, transmit ? QStringLiteral("6") : QStringLiteral("5"),
                              QStringLiteral("const"), 1)},
                        {1, S(CAN::UNSIGNED32,
                              cobId.isEmpty() ? QStringLiteral("$NODEID+0x%1").arg(transmit ? 0x180 : 0x200, 0, 16)
                                              : cobId,
                              QStringLiteral("rw"))},
                        {2, S(CAN::UNSIGNED8, QStringLiteral("254"), QStringLiteral("rw"))},
                        {3, S(CAN::UNSIGNED16, QStringLiteral("0"), QStringLiteral("rw"))},
                        {5, S(CAN::UNSIGNED16, QStringLiteral("100"), QStringLiteral("rw"))}};
    if (transmit)
        subs.insert(6, S(CAN::UNSIGNED8, QStringLiteral("0"), QStringLiteral("rw")));
    addObject(db, line, comm, 9, subs);
    QMap<int, Sub> map{{0, S(CAN::UNSIGNED8, QString::number(entries.size()), mapAccess)}};
    for (int k = 0; k < entries.size(); ++k)
        map.insert(k + 1, S(CAN::UNSIGNED32, QStringLiteral("0x%1").arg(entries.at(k), 8, 16, QLatin1Char('0')),
                            mapAccess));
    addObject(db, line, quint16(comm + 0x200), 9, map);
}

void setting(ObjectDataBase &db, const char *key, const QString &value)
{
    QVERIFY(db.setGeneralSettingsValue(QLatin1String(key), value));
}

// --- Fixtures -------------------------------------------------------------

void everyDataType(ObjectDataBase &db)
{
    addCommunication(db, 0);
    setting(db, "init_static_variables", QStringLiteral("1"));
    setting(db, "limit_check", QStringLiteral("1"));
    setting(db, "applicationheader", QStringLiteral("objdict_app.h"));
    setting(db, "fct_nmt", QStringLiteral("  appNmtInd "));
    const QList<QPair<quint16, QString>> numeric = {
        {CAN::BOOLEAN, QStringLiteral("1")},        {CAN::UNSIGNED8, QStringLiteral("0x1F")},
        {CAN::UNSIGNED16, QStringLiteral("010")},   {CAN::UNSIGNED24, QStringLiteral("0x1000005")},
        {CAN::UNSIGNED32, QStringLiteral("4000000000")}, {CAN::UNSIGNED40, QStringLiteral("0x123456789a")},
        {CAN::UNSIGNED48, QStringLiteral("0x123456789abc")}, {CAN::TIME_OF_DAY, QStringLiteral("5")},
        {CAN::UNSIGNED64, QStringLiteral("0xffffffffffffffff")}, {CAN::INTEGER8, QStringLiteral("200")},
        {CAN::INTEGER16, QStringLiteral("-2")},     {CAN::INTEGER24, QStringLiteral("-1")},
        {CAN::INTEGER32, QStringLiteral("0xFFFFFFFF")}, {CAN::REAL32, QStringLiteral("1.5")},
        {CAN::UNSIGNED2, QStringLiteral("3")},
    };
    QMap<int, Sub> managed{{0, S(CAN::UNSIGNED8, QString::number(numeric.size()))}};
    QMap<int, Sub> constants{{0, S(CAN::UNSIGNED8, QString::number(numeric.size()))}};
    for (int i = 0; i < numeric.size(); ++i) {
        Sub m = mappable(S(numeric.at(i).first, numeric.at(i).second, QStringLiteral("rw")));
        m.limitineds = true;
        m.lowlimit = QStringLiteral("1");
        m.uplimit = QStringLiteral("100");
        managed.insert(i + 1, m);
        constants.insert(i + 1, S(numeric.at(i).first, numeric.at(i).second, QStringLiteral("const"), 1));
    }
    addObject(db, 0, 0x2000, 9, managed);
    addObject(db, 0, 0x2100, 9, constants);
    const QStringList names = {QStringLiteral("appBool"), QStringLiteral("appU8"),  QStringLiteral("appU16"),
                               QStringLiteral("appU24"),  QStringLiteral("appU32"), QStringLiteral("appU40"),
                               QStringLiteral("appU48"),  QStringLiteral("appU48"), QStringLiteral("appU64"),
                               QStringLiteral("appI8"),   QStringLiteral("appI16"), QStringLiteral("appI24"),
                               QStringLiteral("appI32"),  QStringLiteral("appR32"), QStringLiteral("&(appByteArray[2])")};
    QMap<int, Sub> application{{0, S(CAN::UNSIGNED8, QString::number(numeric.size() + 4))}};
    for (int i = 0; i < numeric.size(); ++i)
        application.insert(i + 1, S(numeric.at(i).first, QStringLiteral("0"), QStringLiteral("rw"), 2, names.at(i)));
    application.insert(16, S(CAN::VISIBLE_STRING, QStringLiteral("abc"), QStringLiteral("rw"), 2,
                             QStringLiteral("appText"), 16));
    application.insert(17, S(CAN::UTF8_STRING, QString(), QStringLiteral("rw"), 2, QStringLiteral("appUtf8"), 8));
    application.insert(18, S(CAN::OCTET_STRING, QString(), QStringLiteral("rw"), 2, QStringLiteral("appOctets"), 4));
    application.insert(19, S(CAN::DOMAIN, QString(), QStringLiteral("rw"), 2, QStringLiteral("appDomain")));
    addObject(db, 0, 0x2200, 9, application);
    addObject(db, 0, 0x2300, 9,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("4"))},
               {1, S(CAN::VISIBLE_STRING, QStringLiteral("say \"hi\"\\"), QStringLiteral("const"), 1, QString(), 10)},
               {2, S(CAN::VISIBLE_STRING, QStringLiteral("|x414243"), QStringLiteral("const"), 1, QString(), 3)},
               {3, S(CAN::OCTET_STRING, QStringLiteral("|x0102"), QStringLiteral("const"), 1, QString(), 2)},
               {4, S(CAN::UTF8_STRING, QString::fromUtf8("gr\xc3\xbc\xc3\x9f"), QStringLiteral("const"), 1,
                     QString(), 6)}});
    // An upper-case access type is still read-only.
    addObject(db, 0, 0x2400, 7, {{0, S(CAN::UNSIGNED8, QStringLiteral("7"), QStringLiteral("RO"))}});
}

void compactArrays(ObjectDataBase &db)
{
    addCommunication(db, 0);
    QMap<int, Sub> all{{0, S(CAN::UNSIGNED8, QStringLiteral("10"))}};
    QMap<int, Sub> tail{{0, S(CAN::UNSIGNED8, QStringLiteral("10"))}};
    QMap<int, Sub> gap{{0, S(CAN::UNSIGNED8, QStringLiteral("5"))}};
    for (int i = 1; i <= 10; ++i) {
        all.insert(i, S(CAN::UNSIGNED16, QStringLiteral("7"), QStringLiteral("rw")));
        tail.insert(i, S(CAN::UNSIGNED16, i == 4 ? QStringLiteral("1") : QStringLiteral("7"), QStringLiteral("rw")));
    }
    for (int i : {1, 3, 4, 5})
        gap.insert(i, S(CAN::UNSIGNED16, QStringLiteral("7"), QStringLiteral("rw")));
    addObject(db, 0, 0x2000, 8, all);
    addObject(db, 0, 0x2001, 8, tail);
    addObject(db, 0, 0x2002, 8, gap);
}

void managedConstApplication(ObjectDataBase &db)
{
    addCommunication(db, 0);
    setting(db, "static_memory_specifier", QStringLiteral("__attribute__((aligned(4)))"));
    setting(db, "applicationheader", QStringLiteral("objdict_app.h"));
    addObject(db, 0, 0x2000, 9,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("3"))},
               {1, S(CAN::UNSIGNED8, QStringLiteral("300"), QStringLiteral("rw"))},
               {2, S(CAN::INTEGER32, QStringLiteral("-5"), QStringLiteral("rw"))},
               {3, S(CAN::INTEGER32, QStringLiteral("6"), QStringLiteral("rw"))}});
    addObject(db, 0, 0x2001, 7, {{0, S(CAN::UNSIGNED8, QStringLiteral("0x1F"), QStringLiteral("const"), 1)}});
    addObject(db, 0, 0x2002, 7, {{0, S(CAN::UNSIGNED16, QStringLiteral("0"), QStringLiteral("rw"), 2,
                                       QStringLiteral("appU16"))}});
    // A virtual object keeps its default value but gets no row.
    addObject(db, 0, 0x2003, 7, {{0, S(CAN::UNSIGNED32, QStringLiteral("9"), QStringLiteral("rw"), 3)}});
}

void stringDefaults(ObjectDataBase &db)
{
    addCommunication(db, 0);
    setting(db, "generate_string_defaults", QStringLiteral("1"));
    setting(db, "applicationheader", QStringLiteral("objdict_app.h"));
    addObject(db, 0, 0x2000, 9,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("6"))},
               {1, S(CAN::VISIBLE_STRING, QStringLiteral("ab"), QStringLiteral("rw"), 2, QStringLiteral("appString1"), 4)},
               {2, S(CAN::VISIBLE_STRING, QStringLiteral("abcdefgh"), QStringLiteral("rw"), 2,
                     QStringLiteral("appString2"), 4)},
               {3, S(CAN::VISIBLE_STRING, QString::fromUtf8("\xc3\xa4*/x"), QStringLiteral("rw"), 2,
                     QStringLiteral("appString3"), 6)},
               {4, S(CAN::VISIBLE_STRING, QString(), QStringLiteral("rw"), 2, QStringLiteral("appString4"), 3)},
               {5, S(CAN::VISIBLE_STRING, QStringLiteral("|X41"), QStringLiteral("rw"), 2,
                     QStringLiteral("appString5"), 8)},
               {6, S(CAN::OCTET_STRING, QStringLiteral("|x414"), QStringLiteral("rw"), 2,
                     QStringLiteral("appString6"), 2)}});
}

void pdoMappings(ObjectDataBase &db)
{
    addCommunication(db, 0);
    setting(db, "overwrite_predef", QStringLiteral("1"));
    addObject(db, 0, 0x1201, 9,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("2"))},
               {1, S(CAN::UNSIGNED32, QStringLiteral("$NODEID+0x600"), QStringLiteral("rw"))},
               {2, S(CAN::UNSIGNED32, QStringLiteral("0x580+$NODEID"), QStringLiteral("rw"))}});
    addObject(db, 0, 0x2000, 9,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("3"))},
               {1, mappable(S(CAN::UNSIGNED8, QStringLiteral("0"), QStringLiteral("rw")))},
               {2, mappable(S(CAN::UNSIGNED16, QStringLiteral("0"), QStringLiteral("rw")))},
               {3, mappable(S(CAN::BOOLEAN, QStringLiteral("0"), QStringLiteral("rw")))}});
    addPdo(db, 0, true, 1, {0x20000108, 0x20000210});
    addPdo(db, 0, true, 2, {0x20000308}, QStringLiteral("rw"));
    addPdo(db, 0, true, 3, {});
    // A formula whose offset is no plain number is copied, not computed.
    addPdo(db, 0, true, 4, {0x00050008}, QStringLiteral("ro"), QStringLiteral("$NODEID+0x480+1"));
    addPdo(db, 0, false, 1, {0x20000108});
    addPdo(db, 0, false, 2, {0x20000108});
    // The node-id formula with its number first reads as "$NODEID+0x200".
    addPdo(db, 0, false, 3, {0x20000210, 0x20000308}, QStringLiteral("ro"), QStringLiteral("0x200 + $nodeid"));
    // Upper-case RW is a changeable mapping: no table.
    addPdo(db, 0, false, 4, {0x20000108}, QStringLiteral("RW"));
}

void networkVariant(ObjectDataBase &db)
{
    setting(db, "bitwise_mapping", QStringLiteral("1"));
    for (quint8 line : {quint8(0), quint8(1)}) {
        addCommunication(db, line);
        addObject(db, line, 0x2000, 9,
                  {{0, S(CAN::UNSIGNED8, QStringLiteral("1"))},
                   {1, shared(mappable(S(CAN::UNSIGNED32, QStringLiteral("0"), QStringLiteral("rw"))))}});
        addPdo(db, line, true, 1, {0x20000120});
        addPdo(db, line, false, 1, {0x20000120});
        addPdo(db, line, false, 2, {});
    }
    addObject(db, 0, 0x1F2C, 9,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("1"))},
               {1, S(CAN::UNSIGNED32, QStringLiteral("0"), QStringLiteral("rw"))}});
}

void multiLine013(ObjectDataBase &db)
{
    setting(db, "nmtmaster", QStringLiteral("0,2"));
    setting(db, "lss_supported", QStringLiteral("1"));
    setting(db, "new_init_structure", QStringLiteral("1"));
    setting(db, "overwrite_predef", QStringLiteral("0,1"));
    for (quint8 line : {quint8(0), quint8(1), quint8(3)}) {
        addCommunication(db, line);
        addObject(db, line, 0x2000, 7,
                  {{0, mappable(S(CAN::UNSIGNED8, QString::number(line), QStringLiteral("rw")))}});
        addPdo(db, line, true, 1, {0x20000008});
        addPdo(db, line, false, 1, {0x20000008});
    }
    // Line 2 with a single object gets no start-up function of its own.
    addLine(db, 2);
    addObject(db, 2, 0x1000, 7, {{0, S(CAN::UNSIGNED32, QStringLiteral("0"), QStringLiteral("ro"), 1)}});
    // A virtual sub-index 0 takes its object out of line 1's slice.
    addObject(db, 1, 0x2100, 7, {{0, S(CAN::UNSIGNED8, QStringLiteral("0"), QStringLiteral("rw"), 3)}});
}

// Line 1 stays empty: line 2 alone makes the dictionary multi-line.
void linesZeroAndTwo(ObjectDataBase &db)
{
    addCommunication(db, 0);
    addLine(db, 1);
    addCommunication(db, 2);
    addObject(db, 2, 0x2000, 7, {{0, mappable(S(CAN::UNSIGNED8, QStringLiteral("0"), QStringLiteral("rw")))}});
    addPdo(db, 2, true, 1, {0x20000008});
}

void canFdSingle(ObjectDataBase &db)
{
    addCommunication(db, 0);
    setting(db, "canfd_supported", QStringLiteral("1"));
    setting(db, "new_init_structure", QStringLiteral("0"));
    setting(db, "usdo_client_cnt", QStringLiteral("1"));
    addObject(db, 0, 0x1280, 9,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("2"))},
               {1, S(CAN::UNSIGNED32, QStringLiteral("0x600"), QStringLiteral("rw"))},
               {2, S(CAN::UNSIGNED32, QStringLiteral("0x580"), QStringLiteral("rw"))}});
}

void canFdMulti(ObjectDataBase &db)
{
    setting(db, "canfd_supported", QStringLiteral("1"));
    setting(db, "new_init_structure", QStringLiteral("1"));
    addCommunication(db, 0);
    addCommunication(db, 1);
}

void camSingle(ObjectDataBase &db)
{
    addCommunication(db, 0);
}

void camTwoLines(ObjectDataBase &db)
{
    addCommunication(db, 0);
    addLine(db, 1);
    addCommunication(db, 2);
}

// Counting faults: an object without sub-index 0, shared sub-objects of a
// line above 0, a virtual sub-index 0 and a line with a single object.
void countingFaults(ObjectDataBase &db)
{
    addCommunication(db, 0);
    addCommunication(db, 1);
    addObject(db, 0, 0x2000, 9,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("2"))},
               {1, shared(S(CAN::UNSIGNED16, QStringLiteral("1"), QStringLiteral("rw")))},
               {2, S(CAN::UNSIGNED16, QStringLiteral("2"), QStringLiteral("rw"))}});
    addObject(db, 1, 0x2000, 9,
              {{0, shared(S(CAN::UNSIGNED8, QStringLiteral("2")))},
               {1, shared(S(CAN::UNSIGNED16, QStringLiteral("1"), QStringLiteral("rw")))},
               {2, S(CAN::UNSIGNED16, QStringLiteral("2"), QStringLiteral("rw"))}});
    addObject(db, 1, 0x2001, 9, {{1, S(CAN::UNSIGNED8, QStringLiteral("4"), QStringLiteral("rw"))}});
    addObject(db, 1, 0x2002, 9,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("1"), QStringLiteral("ro"), 3)},
               {1, S(CAN::UNSIGNED8, QStringLiteral("4"), QStringLiteral("rw"), 3)}});
    addLine(db, 2);
    addObject(db, 2, 0x1000, 7, {{0, S(CAN::UNSIGNED32, QStringLiteral("0"), QStringLiteral("ro"), 1)}});
}

// A mapped TIME_OF_DAY variable: its value lives in the 48-bit array.
void timeOfDay(ObjectDataBase &db)
{
    addCommunication(db, 0);
    addObject(db, 0, 0x2000, 9,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("1"))},
               {1, mappable(S(CAN::TIME_OF_DAY, QStringLiteral("0"), QStringLiteral("rw")))}});
    addPdo(db, 0, true, 1, {0x20000130});
}

// Application variables named by address expressions.
void u24AddressName(ObjectDataBase &db)
{
    addCommunication(db, 0);
    setting(db, "applicationheader", QStringLiteral("objdict_app.h"));
    addObject(db, 0, 0x2000, 9,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("2"))},
               {1, S(CAN::UNSIGNED24, QStringLiteral("0"), QStringLiteral("rw"), 2, QStringLiteral("&(appU24s[1])"))},
               {2, S(CAN::UNSIGNED32, QStringLiteral("0"), QStringLiteral("rw"), 2, QStringLiteral("&(appU32s[1])"))}});
}

// Static indication functions: one SDO server function, the USDO server
// functions switched on, the USDO client ones named but switched off by a
// value that is no decimal number.
void indications(ObjectDataBase &db)
{
    addCommunication(db, 0);
    setting(db, "applicationheader", QStringLiteral("objdict_app.h"));
    setting(db, "fct_sdo_server_read", QStringLiteral(" appSdoRead "));
    setting(db, "usdo_server_enabled", QStringLiteral("1"));
    setting(db, "usdo_server_read_ind_function", QStringLiteral("appUsdoRead"));
    setting(db, "usdo_client_enabled", QStringLiteral("0x1"));
    setting(db, "usdo_client_read_ind_function", QStringLiteral("appUsdoClientRead"));
}

// REAL32 values that are no numbers for C: they read as 0.
void realNotANumber(ObjectDataBase &db)
{
    addCommunication(db, 0);
    setting(db, "init_static_variables", QStringLiteral("1"));
    addObject(db, 0, 0x2000, 7, {{0, S(CAN::REAL32, QStringLiteral("nan"), QStringLiteral("rw"))}});
    addObject(db, 0, 0x2001, 7, {{0, S(CAN::REAL32, QStringLiteral("-inf"), QStringLiteral("const"), 1)}});
}

// Two lines whose NMT settings differ in the bits above the low byte: the
// V4 file takes the low byte of each line's value (257: slave).
void nmtAboveLowByte(ObjectDataBase &db)
{
    setting(db, "nmtmaster", QStringLiteral("0,257"));
    addCommunication(db, 0);
    addCommunication(db, 1);
}

// A single line that is NMT master or slave by run-time choice, with LSS,
// CAN FD, the LED and ID negotiation services, ISO-TP connections and the
// service objects that the start-up initialises.
void singleLineServices(ObjectDataBase &db)
{
    addCommunication(db, 0);
    setting(db, "nmtmaster", QStringLiteral("2"));
    setting(db, "lss_supported", QStringLiteral("1"));
    setting(db, "canfd_supported", QStringLiteral("1"));
    setting(db, "new_init_structure", QStringLiteral("1"));
    setting(db, "event_led", QStringLiteral("1"));
    setting(db, "idnego_supported", QStringLiteral("1"));
    setting(db, "isotp_connection_cnt", QStringLiteral("0x02"));
    const QString rw = QStringLiteral("rw");
    addObject(db, 0, 0x1005, 7, {{0, S(CAN::UNSIGNED32, QStringLiteral("0x80"), rw)}});
    addObject(db, 0, 0x1012, 7, {{0, S(CAN::UNSIGNED32, QStringLiteral("0x40000100"), rw)}});
    // The node-id formula spelled as some device files write it: the table
    // holds its offset as for "$NODEID+0x80".
    addObject(db, 0, 0x1014, 7, {{0, S(CAN::UNSIGNED32, QStringLiteral("$NodeID + 0x80"), rw)}});
    addObject(db, 0, 0x1016, 8,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("2"))},
               {1, S(CAN::UNSIGNED32, QStringLiteral("0"), rw)},
               {2, S(CAN::UNSIGNED32, QStringLiteral("0"), rw)}});
    addObject(db, 0, 0x1028, 8,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("1"))}, {1, S(CAN::UNSIGNED32, QStringLiteral("0x81"), rw)}});
    for (quint16 index : {quint16(0x1F10), quint16(0x1300), quint16(0x1301)})
        addObject(db, 0, index, 7, {{0, S(CAN::UNSIGNED8, QStringLiteral("1"), rw)}});
    addObject(db, 0, 0x1F81, 8,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("1"))}, {1, S(CAN::UNSIGNED32, QStringLiteral("0"), rw)}});
}

// CAM mode on two lines with a virtual object on line 0: the per-line
// counts and offsets follow the rows that od_assign holds.
void camVirtualObject(ObjectDataBase &db)
{
    camTwoLines(db);
    addObject(db, 0, 0x2100, 7, {{0, S(CAN::UNSIGNED8, QStringLiteral("0"), QStringLiteral("rw"), 3)}});
}

// An array whose 255 sub-objects from sub-index 1 on are all equal.
void array256(ObjectDataBase &db)
{
    addCommunication(db, 0);
    QMap<int, Sub> subs{{0, S(CAN::UNSIGNED8, QStringLiteral("255"))}};
    for (int i = 1; i <= 255; ++i)
        subs.insert(i, S(CAN::UNSIGNED16, QStringLiteral("7"), QStringLiteral("rw")));
    addObject(db, 0, 0x2000, 8, subs);
}

// TIME_OF_DAY and TIME_DIFFERENCE side by side, managed and constant, with
// different defaults: each keeps its own 48-bit element.
void timeTypes(ObjectDataBase &db)
{
    addCommunication(db, 0);
    setting(db, "init_static_variables", QStringLiteral("1"));
    addObject(db, 0, 0x2000, 9,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("4"))},
               {1, S(CAN::TIME_OF_DAY, QStringLiteral("0x111111"), QStringLiteral("rw"))},
               {2, S(CAN::TIME_DIFFERENCE, QStringLiteral("0x222222"), QStringLiteral("rw"))},
               {3, S(CAN::TIME_OF_DAY, QStringLiteral("0x333333"), QStringLiteral("const"), 1)},
               {4, S(CAN::TIME_DIFFERENCE, QStringLiteral("0x444444"), QStringLiteral("const"), 1)}});
}

// A TIME_DIFFERENCE object alone: its array exists and is listed.
void timeDifferenceAlone(ObjectDataBase &db)
{
    addCommunication(db, 0);
    addObject(db, 0, 0x2000, 7, {{0, S(CAN::TIME_DIFFERENCE, QStringLiteral("7"), QStringLiteral("rw"))}});
}

// Virtual sub-objects between managed ones on the second line of a
// multi-line dictionary: the line's description count skips them.
void multiLineVirtualSubs(ObjectDataBase &db)
{
    addCommunication(db, 0);
    addCommunication(db, 1);
    addObject(db, 1, 0x2000, 9,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("3"))},
               {1, S(CAN::UNSIGNED16, QStringLiteral("1"), QStringLiteral("rw"), 3)},
               {2, S(CAN::UNSIGNED16, QStringLiteral("2"), QStringLiteral("rw"))},
               {3, S(CAN::UNSIGNED16, QStringLiteral("3"), QStringLiteral("rw"), 3)}});
    addObject(db, 1, 0x2001, 7, {{0, S(CAN::UNSIGNED8, QStringLiteral("4"), QStringLiteral("rw"))}});
}

// Mapped INTEGER24 objects: the mapping table names their managed and
// constant elements, so those arrays are written; the application
// variable is named directly.
void integer24Mapped(ObjectDataBase &db)
{
    addCommunication(db, 0);
    setting(db, "applicationheader", QStringLiteral("objdict_app.h"));
    addObject(db, 0, 0x2000, 9,
              {{0, S(CAN::UNSIGNED8, QStringLiteral("3"))},
               {1, mappable(S(CAN::INTEGER24, QStringLiteral("-3"), QStringLiteral("rw")))},
               {2, mappable(S(CAN::INTEGER24, QStringLiteral("5"), QStringLiteral("ro"), 1))},
               {3, mappable(S(CAN::INTEGER24, QStringLiteral("0"), QStringLiteral("rw"), 2, QStringLiteral("appI24")))}});
    addPdo(db, 0, true, 1, {0x20000118, 0x20000218, 0x20000318});
}

// Lines 0 and 1 where line 1 holds nothing from 0x1000 up: still two
// lines, so multi-line.
void secondLineEmpty(ObjectDataBase &db)
{
    addCommunication(db, 0);
    addLine(db, 1);
}

// A UDS server of structure version 1 on one line with active services:
// that version refers to no session or security table.
void udsVersion1(ObjectDataBase &db)
{
    addCommunication(db, 0);
    setting(db, "udsserver_supported", QStringLiteral("1"));
    setting(db, "udsserver_version", QStringLiteral("1"));
    setting(db, "uds_physical_request_id", QStringLiteral("0x7E0"));
    setting(db, "uds_physical_response_id", QStringLiteral("0x7E8"));
    for (int sid : {0x10, 0x11, 0x22}) {
        db.setUDSServiceActive(0, UDS::SID(sid), true);
        db.setUDSServiceSessions(0, UDS::SID(sid), QStringLiteral("1"));
        db.setUDSServiceUserLevels(0, UDS::SID(sid), QStringLiteral("1"));
    }
}

// Forced multi-line on a project whose only line holds a single object.
void forcedMultiLine(ObjectDataBase &db)
{
    QVERIFY(db.setMiscSettingsValue(QStringLiteral("generateML"), QStringLiteral("true")));
    addObject(db, 0, 0x1000, 7, {{0, S(CAN::UNSIGNED32, QStringLiteral("0"), QStringLiteral("ro"), 1)}});
}

// The fixtures as test rows: builder, compact description, CAM mode and
// the extra compiler flags their files need.
inline void addFixtureRows()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<bool>("cam");
    QTest::addColumn<QStringList>("flags");

    QTest::newRow("types") << Builder(everyDataType) << false << false << QStringList();
    QTest::newRow("compact") << Builder(compactArrays) << true << false << QStringList();
    QTest::newRow("compact_off") << Builder(compactArrays) << false << false << QStringList();
    QTest::newRow("kinds") << Builder(managedConstApplication) << false << false << QStringList();
    QTest::newRow("strings") << Builder(stringDefaults) << false << false << QStringList();
    QTest::newRow("pdo") << Builder(pdoMappings) << false << false << QStringList();
    QTest::newRow("network") << Builder(networkVariant) << false << false << QStringList();
    QTest::newRow("multiline") << Builder(multiLine013) << false << false << QStringList();
    QTest::newRow("lines02") << Builder(linesZeroAndTwo) << false << false << QStringList();
    QTest::newRow("canfd") << Builder(canFdSingle) << false << false
                           << QStringList{QStringLiteral("-DCO_STUB_NO_INIT_VERSION")};
    QTest::newRow("canfd_multiline") << Builder(canFdMulti) << false << false << QStringList();
    QTest::newRow("cam") << Builder(camSingle) << false << true << QStringList();
    QTest::newRow("cam_lines") << Builder(camTwoLines) << false << true << QStringList();
    QTest::newRow("counting") << Builder(countingFaults) << true << false << QStringList();
    QTest::newRow("time_of_day") << Builder(timeOfDay) << false << false << QStringList();
    QTest::newRow("indications") << Builder(indications) << false << false << QStringList();
    QTest::newRow("real_nan") << Builder(realNotANumber) << false << false << QStringList();
    QTest::newRow("single_all") << Builder(singleLineServices) << false << false << QStringList();
    QTest::newRow("cam_virtual") << Builder(camVirtualObject) << false << true << QStringList();
    QTest::newRow("forced_ml") << Builder(forcedMultiLine) << false << false << QStringList();
    QTest::newRow("time_types") << Builder(timeTypes) << false << false << QStringList();
    QTest::newRow("time_difference") << Builder(timeDifferenceAlone) << false << false << QStringList();
    QTest::newRow("multiline_virtual") << Builder(multiLineVirtualSubs) << false << false << QStringList();
    QTest::newRow("i24_mapped") << Builder(integer24Mapped) << false << false << QStringList();
    QTest::newRow("line1_empty") << Builder(secondLineEmpty) << false << false << QStringList();
    QTest::newRow("u24_address") << Builder(u24AddressName) << false << false << QStringList();
    QTest::newRow("uds_v1") << Builder(udsVersion1) << false << false << QStringList();
}

// --- Running a generator and compiling its output ---------------------------

// Builds the fixture in a new project and runs the generator on it into
// the folder; false when the project cannot be built or the job reports
// an error.
inline bool runGenerator(AbstractGenerator &generator, const Builder &build, const QString &folder)
{
    ObjectDataBase db;
    if (!db.createNewDataBase())
        return false;
    // The run sets the new structure layout on every project it opens.
    db.setGeneralSettingsValue(QStringLiteral("new_init_structure"), QStringLiteral("1"));
    build(db);
    if (QTest::currentTestFailed())
        return false;
    generator.setOutputDirectory(folder);
    generator.setDataBase(&db);
    generator.setProjectName(QStringLiteral("fixture"));
    generator.setActiveLine(0);
    if (!generator.checkWritability())
        return false;
    if (generator.startGeneration() != AbstractGenerator::Done)
        return false;
    generator.wait();
    if (generator.getWorkerThread())
        generator.getWorkerThread()->wait();
    return !generator.getWasError();
}

// A folder of the stack headers that generated files include, each leading
// to one stub header, and the compiler run over a generated file.
class StubCompiler
{
public:
    StubCompiler(const char *stubHeader, const QString &extraIncludeDir)
        : mExtraInclude(extraIncludeDir)
    {
        for (const char *name : {"gen_define.h", "co_canopen.h", "gen_indication.h", "co_datatype.h",
                                 "core_datatype.h", "co_odaccess.h", "j1939_cam11_cam21.h"}) {
            QFile file(mIncludes.filePath(QLatin1String(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray("#include \"") + stubHeader + "\"\n");
        }
        // The UDS headers add their names to those of the stack.
        for (const char *name : {"iso_tp.h", "uds_uds.h"}) {
            QFile file(mIncludes.filePath(QLatin1String(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray("#include \"uds_types_stub.h\"\n"));
        }
    }

    // Compiles fully (unused arrays are found only past the syntax check)
    // with -Wall -Werror; the compiler's messages on failure.
    void compile(const QString &file, const QStringList &extra)
    {
        QProcess gcc;
        QStringList args{QStringLiteral("-c"), QStringLiteral("-o"), mIncludes.filePath(QStringLiteral("out.o")),
                         QStringLiteral("-Wall"), QStringLiteral("-Werror"),
                         QStringLiteral("-I") + mIncludes.path(),
                         QStringLiteral("-I") + QStringLiteral(ZVX_SOURCE_DIR "/tests/stubs"),
                         QStringLiteral("-I") + mExtraInclude,
                         QStringLiteral("-I") + QFileInfo(file).absolutePath()};
        args << extra << file;
        gcc.start(QStringLiteral("gcc"), args);
        QVERIFY2(gcc.waitForFinished(60000), "gcc did not finish");
        QVERIFY2(gcc.exitStatus() == QProcess::NormalExit && gcc.exitCode() == 0,
                 qPrintable(QString::fromLocal8Bit(gcc.readAllStandardError())));
    }

private:
    QTemporaryDir mIncludes;
    QString mExtraInclude;
};


// Rows of a table from its declaration to its closing brace that begin
// with the given text; -1 when the table is missing.
int countBetween(const QString &text, const QString &begin, const QString &rowStart)
{
    const int start = text.indexOf(begin);
    if (start < 0)
        return -1;
    const int end = text.indexOf(QLatin1String("\n};"), start);
    int rows = 0;
    for (const QString &line : text.mid(start, end - start).split(QLatin1Char('\n')))
        rows += line.startsWith(rowStart) ? 1 : 0;
    return rows;
}

int defineValue(const QString &text, const QString &name)
{
    const QRegularExpression re(QStringLiteral("#define %1 (\\d+)u").arg(name));
    return re.match(text).captured(1).toInt();
}

// The lines of a table from its declaration to its closing brace.
QStringList tableLines(const QString &text, const QString &begin)
{
    const int start = text.indexOf(begin);
    if (start < 0)
        return {};
    return text.mid(start, text.indexOf(QLatin1String("\n};"), start) - start).split(QLatin1Char('\n'));
}

// One row of od_description: the line (0 in a single-line file) and the
// object it describes, read from its comment.
struct DescriptionRow
{
    int line = 0;
    int index = 0;
};

QList<DescriptionRow> descriptionRows(const QString &source)
{
    static const QRegularExpression row(QStringLiteral("^\t\\{ \\(UNSIGNED8\\).*/\\* (?:(\\d+)-)?0x([0-9a-f]{4}):\\d+\\*/"));
    QList<DescriptionRow> rows;
    for (const QString &line : tableLines(source, QStringLiteral("od_description[CO_OBJ_DESC_CNT]"))) {
        const QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch())
            rows.append({m.captured(1).toInt(), m.captured(2).toInt(nullptr, 16)});
    }
    return rows;
}

// One row of od_assign: the object, its number of description rows and
// its first description row.
struct AssignRow
{
    int index = 0;
    int count = 0;
    int first = 0;
};

QList<AssignRow> assignRows(const QString &source)
{
    static const QRegularExpression row(
        QStringLiteral("^\t\\{ 0x([0-9a-fA-F]{4})u, (\\d+)u, \\d+u, \\w*, (\\d+)u \\},"));
    QList<AssignRow> rows;
    for (const QString &line : tableLines(source, QStringLiteral("od_assign[CO_OD_ASSIGN_CNT]"))) {
        const QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch())
            rows.append({m.captured(1).toInt(nullptr, 16), m.captured(2).toInt(), m.captured(3).toInt()});
    }
    return rows;
}

// The per-line start of the object dictionary in a multi-line file: the
// line, its first od_assign row, its number of objects and of description
// rows as passed to the stack.
struct LineInit
{
    int line = 0;
    int offset = 0;
    int objects = 0;
    int descriptions = 0;
};

QList<LineInit> lineInits(const QString &source)
{
    static const QRegularExpression call(
        QStringLiteral("coOdInitOdPtr\\(canLine, &od_assign\\[(\\d+)\\], (\\d+), od_description, (\\d+),"));
    static const QRegularExpression owner(QStringLiteral("(?:coCanOpenStackInit_line(\\d+)\\(\n|case (\\d+):\n)"));
    QList<LineInit> inits;
    for (auto it = call.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        int line = -1;
        for (auto o = owner.globalMatch(source.left(m.capturedStart())); o.hasNext();) {
            const QRegularExpressionMatch om = o.next();
            line = (om.captured(1).isEmpty() ? om.captured(2) : om.captured(1)).toInt();
        }
        inits.append({line, m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()});
    }
    return inits;
}

// What every generated gen_objdict.c must keep, whatever the project: the
// tables hold the rows their declared sizes count, every od_assign row
// reaches only rows of its own object, each line passes the stack the
// rows it has, and every per-line start-up function that is called is
// also defined.
inline void checkConsistency(const QString &source)
{
    // Each table holds exactly the rows its declared size counts.
    QCOMPARE(countBetween(source, QStringLiteral("od_description[CO_OBJ_DESC_CNT]"), QStringLiteral("\t{ (UNSIGNED8)")),
             defineValue(source, QStringLiteral("CO_OBJ_DESC_CNT")));
    QCOMPARE(countBetween(source, QStringLiteral("od_assign[CO_OD_ASSIGN_CNT]"), QStringLiteral("\t{ 0x")),
             defineValue(source, QStringLiteral("CO_OD_ASSIGN_CNT")));

    const QList<DescriptionRow> rows = descriptionRows(source);
    const QList<AssignRow> assigns = assignRows(source);
    QCOMPARE(rows.size(), defineValue(source, QStringLiteral("CO_OBJ_DESC_CNT")));
    QCOMPARE(assigns.size(), defineValue(source, QStringLiteral("CO_OD_ASSIGN_CNT")));
    for (int a = 0; a < assigns.size(); ++a) {
        const AssignRow &entry = assigns.at(a);
        for (int r = entry.first; r < entry.first + entry.count; ++r)
            QVERIFY2(r < rows.size() && rows.at(r).index == entry.index,
                     qPrintable(QStringLiteral("od_assign row %1 (0x%2) reaches description row %3")
                                    .arg(a)
                                    .arg(entry.index, 4, 16, QLatin1Char('0'))
                                    .arg(r)));
    }
    int previousEnd = 0;
    for (const LineInit &init : lineInits(source)) {
        QVERIFY2(init.line >= 0, "a start of the object dictionary outside a line");
        QVERIFY(init.offset >= previousEnd);
        previousEnd = init.offset + init.objects;
        QVERIFY(previousEnd <= assigns.size());
        int lineRows = 0;
        for (const DescriptionRow &row : rows)
            lineRows += row.line == init.line ? 1 : 0;
        QVERIFY2(init.descriptions == lineRows,
                 qPrintable(QStringLiteral("line %1 passes %2 description rows, has %3")
                                .arg(init.line)
                                .arg(init.descriptions)
                                .arg(lineRows)));
        // The line's assignment rows describe objects of that line (or of
        // line 0, for objects shared with it).
        for (int a = init.offset; a < previousEnd; ++a) {
            const AssignRow &entry = assigns.at(a);
            if (entry.count > 0 && entry.first < rows.size())
                QVERIFY(rows.at(entry.first).line == init.line || rows.at(entry.first).line == 0);
        }
    }
    // Every per-line start-up function that is called is also defined.
    const QRegularExpression call(QStringLiteral("retVal = (coCanOpenStackInit_line\\d+)\\("));
    for (auto it = call.globalMatch(source); it.hasNext();) {
        const QString function = it.next().captured(1);
        QVERIFY2(source.contains(QStringLiteral("RET_T %1(\n").arg(function)), qPrintable(function));
    }
}

// The switches a configuration header defines, as compiler flags: the
// object dictionary lists its extended and UTF-8 arrays only under the data
// type switches, and the stubs declare the limit positions, the CAN FD
// modes, the routing lists and the ISO-TP counts only under theirs.
inline QStringList configurationSwitches(const QString &header)
{
    QStringList flags;
    for (const char *name : {"CO_EXTENDED_DATA_TYPES", "CO_UTF8_DATA_TYPE", "CO_CONFIG_LIMIT_CHECK",
                             "CO_CANFD_SUPPORTED", "CO_NETWORK_ROUTING_CNT", "ISOTP_SUPPORTED"}) {
        if (QRegularExpression(QStringLiteral("#define %1\\s").arg(QLatin1String(name))).match(header).hasMatch())
            flags << QStringLiteral("-D%1").arg(QLatin1String(name));
    }
    return flags;
}

// The object counts of gen_define.h against the od_assign rows of
// gen_objdict.c generated from the same project: each line's count is the
// rows the line has, in the per-line list and in the line's own define.
inline void checkDefineCounts(const QString &source, const QString &header)
{
    static const QRegularExpression lineCount(QStringLiteral("#define CO_OBJECTS_LINE_(\\d+)_CNT\t(\\d+)u"));
    QMap<int, int> counts;
    for (auto it = lineCount.globalMatch(header); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        counts.insert(m.captured(1).toInt(), m.captured(2).toInt());
    }
    int total = 0;
    QStringList listed;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        total += it.value();
        listed << QStringLiteral("%1u").arg(it.value());
    }
    QCOMPARE(total, defineValue(source, QStringLiteral("CO_OD_ASSIGN_CNT")));
    const QRegularExpression list(QStringLiteral("#define CO_OBJECT_COUNTS\t([^\n]*)\n"));
    QCOMPARE(list.match(header).captured(1), listed.join(QLatin1String(", ")));
    for (const LineInit &init : lineInits(source))
        QCOMPARE(counts.value(init.line, -1), init.objects);
}

} // namespace ObjDictFixtures

#endif // OBJDICT_FIXTURES_H
