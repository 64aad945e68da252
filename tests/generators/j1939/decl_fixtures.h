#ifndef DECL_FIXTURES_H
#define DECL_FIXTURES_H

// Projects for the tests of gen_extern_decl.h, gen_var_decl.c, gen_sdg.c and
// the adapter sources, and the run of their generators.

#include "codefinegenerator.h"
#include "gendefinegenerator.h"
#include "generatedtext.h"
#include "pgn_fixtures.h"

namespace DeclFixtures {

using namespace PgnFixtures;

// An SPN of an explicit implementation kind.
inline void var(ObjectDataBase &db, quint8 ln, quint32 group, quint8 direction, quint32 number, quint16 type,
                const QString &varname, quint8 pos, quint8 kind = 2, quint16 bitsize = 0,
                const QString &name = QString())
{
    ObjectDataBase::SPN s;
    s.datatype = type;
    s.implementation = kind;
    s.varname = varname;
    s.pos = pos;
    s.bitsize = bitsize;
    // Tests for null, not for empty: a caller that leaves the name out gets "spn 100" for number
    // 100, while one passing QStringLiteral("") stores an SPN with an empty name.
    s.name = name.isNull() ? QStringLiteral("spn %1").arg(number) : name;
    // On failure QVERIFY marks the test as failed and returns from this helper only; the project
    // function that called it carries on with its next entry.
    QVERIFY(db.addSPN(ln, group, direction, number, s));
}

// The id goes in twice, as a field of the record and as the key beside the line number, and the
// two have to agree. The cycle time is fixed at 100 ms.
inline void canId(ObjectDataBase &db, quint8 ln, quint32 id, quint8 direction, const QString &name)
{
    ObjectDataBase::CANID c;
    c.id = id;
    c.direction = direction;
    c.name = name;
    c.cycletime_ms = 100;
    QVERIFY(db.addCANID(ln, id, c));
}

// Counterpart of var() for raw CAN: the id takes the place of the PGN number, and the same id,
// line and direction are given to canId() first. The name is built from the number, so no element
// has an empty one.
inline void element(ObjectDataBase &db, quint8 ln, quint32 id, quint8 direction, quint32 number, quint16 type,
                    const QString &varname, quint8 pos, quint8 kind = 2, quint16 bitsize = 0)
{
    ObjectDataBase::DataElement e;
    e.datatype = type;
    e.implementation = kind;
    e.varname = varname;
    e.pos = pos;
    e.bitsize = bitsize;
    e.name = QStringLiteral("element %1").arg(number);
    QVERIFY(db.addDataElement(ln, id, direction, number, e));
}

// Line 0 with every name class, text sizes, group kinds and PGN numbers.
inline void names(ObjectDataBase &db)
{
    nameSettings(db);
    line(db, 0);
    pgn(db, 0, 65280, Rx, QStringLiteral("name classes"));
    // The order matters: "plain" comes before "plain[2]" but "arr[2]" before "arr", so a scalar
    // and an indexed form of one base name meet both ways round. "Speed" and "speed" differ only
    // in case, and "buf[1]" comes twice, as SPN 104 and again as SPN 113.
    const QStringList varnames = {"a.b",  "*p",  "&x",   "buf[0]", "buf[1]", "plain", "plain[2]", "arr[2]",
                                  "arr",  "[2]", "",     "Speed",  "speed",  "buf[1]"};
    for (int i = 0; i < varnames.size(); ++i)
        var(db, 0, 65280, Rx, quint32(100 + i), CAN::UNSIGNED8, varnames.at(i), quint8(i));
    pgn(db, 0, 65281, Rx, QStringLiteral("texts"));
    // The last two arguments are the kind and the size in bits. The sizes cover 20, which is no
    // whole number of bytes, 64, zero, and 16 on a name that carries an index itself.
    var(db, 0, 65281, Rx, 200, CAN::VISIBLE_STRING, QStringLiteral("text20"), 0, 2, 20);
    var(db, 0, 65281, Rx, 201, CAN::OCTET_STRING, QStringLiteral("text64"), 1, 2, 64);
    var(db, 0, 65281, Rx, 202, CAN::VIS_STRING_NULL, QStringLiteral("text0"), 2, 2, 0);
    var(db, 0, 65281, Rx, 203, CAN::OCTET_STRING, QStringLiteral("octets[4]"), 3, 2, 16);
    // The empty but non-null name suppresses the "spn 204" default.
    var(db, 0, 65281, Rx, 204, CAN::UNSIGNED16, QStringLiteral("unnamed"), 4, 2, 0, QStringLiteral(""));
    // A group whose only member is of kind 1, one of kind 0 only.
    pgn(db, 0, 256, Tx, QStringLiteral("kind one"));
    var(db, 0, 256, Tx, 300, CAN::UNSIGNED32, QStringLiteral("kindOne"), 0, 1);
    pgn(db, 0, 65282, Tx, QStringLiteral("managed only"));
    // Kind 0 goes with a null variable name here, so this group offers no name to declare.
    var(db, 0, 65282, Tx, 301, CAN::UNSIGNED8, QString(), 0, 0);
    // An 18-bit PGN, widened types and a variable of both directions.
    pgn(db, 0, 0x1FF00, Tx, QString());
    // The name of each variable ends in the numeric value of its type constant, which keeps the
    // names distinct and lets a differing output line be traced back to its type. SPN numbers run
    // from 400 to 410.
    const QList<quint16> types = {CAN::BOOLEAN, CAN::UNSIGNED7, CAN::UNSIGNED11, CAN::UNSIGNED13, CAN::UNSIGNED15,
                                  CAN::UNSIGNED18, CAN::UNSIGNED21, CAN::UNSIGNED29, CAN::UNSIGNED24, CAN::INTEGER16,
                                  CAN::REAL32};
    for (int i = 0; i < types.size(); ++i)
        var(db, 0, 0x1FF00, Tx, quint32(400 + i), types.at(i), QStringLiteral("type%1").arg(types.at(i)), quint8(i));
    // The same name is SPN 111 in receive PGN 65280, there as UNSIGNED8 and here as UNSIGNED16, so
    // the two entries disagree on the type. Position 20 lies clear of 0 to 10 used by the loop.
    var(db, 0, 0x1FF00, Tx, 420, CAN::UNSIGNED16, QStringLiteral("Speed"), 20);
}

// Line 0 J1939, line 1 raw CAN, line 2 CANopen; one variable in both lines
// and directions.
inline void lines(ObjectDataBase &db)
{
    nameSettings(db);
    line(db, 0);
    pgn(db, 0, 65290, Rx, QStringLiteral("shared in"));
    var(db, 0, 65290, Rx, 500, CAN::UNSIGNED16, QStringLiteral("shared"), 0);
    pgn(db, 0, 65291, Tx, QStringLiteral("shared out"));
    var(db, 0, 65291, Tx, 501, CAN::UNSIGNED32, QStringLiteral("shared"), 0);
    var(db, 0, 65291, Tx, 502, CAN::UNSIGNED8, QStringLiteral("own0"), 4);
    line(db, 1, QStringLiteral("4"));
    // This id has its top bit set and 0x124 below does not; the elements must repeat the full
    // value, top bit included, to belong to the same entry.
    canId(db, 1, 0x80000123u, Rx, QStringLiteral("Status"));
    element(db, 1, 0x80000123u, Rx, 1, CAN::UNSIGNED16, QStringLiteral("shared"), 0);
    element(db, 1, 0x80000123u, Rx, 2, CAN::VISIBLE_STRING, QStringLiteral("rawText"), 2, 2, 40);
    canId(db, 1, 0x124, Tx, QStringLiteral("Command"));
    element(db, 1, 0x124, Tx, 1, CAN::UNSIGNED8, QStringLiteral("rawOut"), 0);
    element(db, 1, 0x124, Tx, 2, CAN::UNSIGNED8, QString(), 1, 0);
    line(db, 2, QStringLiteral("1"));
}

inline void coreHeaders(ObjectDataBase &db)
{
    lines(db);
    // Set after lines() has entered its own settings, so the project differs from lines() in this
    // one entry.
    general(db, "use_core_headers", QStringLiteral("1"));
}

// Safety PGNs in both directions: gen_sdg.c defines their variables.
inline void safetyGroups(ObjectDataBase &db)
{
    nameSettings(db);
    line(db, 0);
    j1939(db, "safetysupport", QStringLiteral("1"));
    j1939(db, "sdm_loop_counter", QStringLiteral("10"));
    // The number after the name matches the SPNs that follow: 2 here, 1 for 65301 and 2 for 65302.
    // The final true marks the PGN as a safety one.
    pgn(db, 0, 65300, Tx, QStringLiteral("safe out"), 2, true);
    var(db, 0, 65300, Tx, 600, CAN::UNSIGNED8, QStringLiteral("safeOut"), 0);
    var(db, 0, 65300, Tx, 601, CAN::UNSIGNED16, QStringLiteral("safeArr[1]"), 8);
    pgn(db, 0, 65301, Rx, QStringLiteral("safe in"), 1, true);
    var(db, 0, 65301, Rx, 602, CAN::UNSIGNED16, QStringLiteral("safeIn"), 0);
    pgn(db, 0, 65302, Rx, QStringLiteral("plain in"), 2);
    var(db, 0, 65302, Rx, 603, CAN::UNSIGNED8, QStringLiteral("plainIn"), 0);
    // Shares the base name safeArr with SPN 601, so one array has index 1 in a safety PGN and
    // index 3 in an ordinary one.
    var(db, 0, 65302, Rx, 604, CAN::UNSIGNED16, QStringLiteral("safeArr[3]"), 8);
}

// A safety PGN of SPNs v0, v1, ... of the given data types, one after
// another.
inline void safePgn(ObjectDataBase &db, quint8 ln, quint32 number, quint8 direction, const QList<quint16> &types,
                    quint8 priority = 6, quint16 cycle = 100, quint16 inhibit = 10, const QString &prefix = "v")
{
    ObjectDataBase::PGN p;
    p.name = QStringLiteral("safe %1").arg(number);
    p.number = number;
    p.direction = direction;
    p.priority = priority;
    p.cycletime_ms = cycle;
    p.inhibittime_ms = inhibit;
    // Derived from the type list, so the count cannot drift from the SPNs added below.
    p.mappingcount = quint16(types.size());
    p.issafe = true;
    QVERIFY(db.addPGN(ln, number, p));
    // SPN numbers are the PGN number times ten plus the index: 65280 with four types gives 652800
    // to 652803. Keep a list to ten types at most, since an eleventh would get 652810, the first
    // number of PGN 65281. The position is the index in the list, not a bit offset.
    for (int i = 0; i < types.size(); ++i)
        var(db, ln, number, direction, number * 10 + quint32(i), types.at(i), prefix + QString::number(i), quint8(i));
}

// Safety support on line 0: a transmit PGN with every packing, the two
// receive PGNs of the records example and an ordinary PGN.
inline void sdgSingle(ObjectDataBase &db)
{
    nameSettings(db);
    line(db, 0);
    j1939(db, "safetysupport", QStringLiteral("1"));
    j1939(db, "sdm_loop_counter", QStringLiteral("10"));
    // Two header names in one setting, parted by two spaces.
    general(db, "applicationheader", QStringLiteral("app.h  hw.h"));
    safePgn(db, 0, 65280, Tx, {5, 102, 102, 6}, 6, 20, 0, QStringLiteral("out"));
    // The two receive PGNs differ in priority, cycle time and inhibit time (3, 100, 0 against 6,
    // 50, 10), so values swapped between them would show in the output.
    safePgn(db, 0, 65296, Rx, {5, 6}, 3, 100, 0, QStringLiteral("inA"));
    safePgn(db, 0, 65297, Rx, {100, 100, 100, 107}, 6, 50, 10, QStringLiteral("inB"));
    pgn(db, 0, 65298, Rx, QStringLiteral("ordinary"), 1);
    var(db, 0, 65298, Rx, 900, CAN::UNSIGNED8, QStringLiteral("ordinary"), 0);
}

// Lines 0 and 1; line 1 receives no safety PGN.
inline void sdgLines01(ObjectDataBase &db)
{
    nameSettings(db);
    j1939(db, "safetysupport", QStringLiteral("2"));
    j1939(db, "sdm_loop_counter", QStringLiteral("4"));
    line(db, 0);
    safePgn(db, 0, 65280, Tx, {5, 5}, 6, 20, 0, QStringLiteral("out0_"));
    safePgn(db, 0, 65281, Tx, {6}, 6, 30, 0, QStringLiteral("outB0_"));
    safePgn(db, 0, 65282, Rx, {7}, 3, 40, 5, QStringLiteral("in0_"));
    line(db, 1);
    // PGN 65280 exists on both lines and so gives SPN 652800 twice; the line number in the prefix
    // keeps the variables apart, as out0_0 and out1_0.
    safePgn(db, 1, 65280, Tx, {22}, 5, 50, 0, QStringLiteral("out1_"));
    pgn(db, 1, 65283, Rx, QStringLiteral("ordinary"), 1);
    var(db, 1, 65283, Rx, 901, CAN::UNSIGNED8, QStringLiteral("ordinary"), 0);
}

// Lines 0 and 10; line 10 receives twelve safety PGNs.
inline void sdgLine10(ObjectDataBase &db)
{
    nameSettings(db);
    j1939(db, "safetysupport", QStringLiteral("1"));
    j1939(db, "sdm_loop_counter", QStringLiteral("3"));
    line(db, 0);
    safePgn(db, 0, 65280, Tx, {5}, 6, 20, 0, QStringLiteral("out0_"));
    pgn(db, 0, 65283, Rx, QStringLiteral("ordinary"), 1);
    line(db, 10);
    // Twelve PGNs, 65300 to 65311, take the index into two digits just as the line number is. Each
    // has its own cycle time, 10 to 21 ms, and variable, in0_0 to in11_0, which makes a mixed-up
    // order visible.
    for (quint32 i = 0; i < 12; ++i)
        safePgn(db, 10, 65300 + i, Rx, {5}, 6, quint16(10 + i), 0, QStringLiteral("in%1_").arg(i));
}

// Line 0 for the adapter sources: name classes, a shared variable, the
// types whose names change and a second SPN of one number; line 1 stays out.
inline void adapter(ObjectDataBase &db)
{
    nameSettings(db);
    line(db, 0);
    pgn(db, 0, 65280, Rx, QStringLiteral("inputs"));
    var(db, 0, 65280, Rx, 10, CAN::BOOLEAN, QStringLiteral("flag"), 0);
    var(db, 0, 65280, Rx, 11, CAN::UNSIGNED7, QStringLiteral("seven"), 1);
    var(db, 0, 65280, Rx, 12, CAN::UNSIGNED14, QStringLiteral("fourteen"), 2);
    var(db, 0, 65280, Rx, 13, CAN::REAL32, QStringLiteral("real"), 3);
    var(db, 0, 65280, Rx, 14, CAN::UNSIGNED24, QStringLiteral("u24"), 4);
    var(db, 0, 65280, Rx, 15, CAN::UNSIGNED8, QStringLiteral("a.b"), 5);
    var(db, 0, 65280, Rx, 16, CAN::UNSIGNED8, QStringLiteral("buf[0]"), 6);
    var(db, 0, 65280, Rx, 17, CAN::UNSIGNED8, QStringLiteral("buf[1]"), 7);
    var(db, 0, 65280, Rx, 18, CAN::VISIBLE_STRING, QStringLiteral("label"), 8, 2, 32);
    var(db, 0, 65280, Rx, 19, CAN::INTEGER16, QStringLiteral("shared"), 9);
    pgn(db, 0, 65281, Tx, QStringLiteral("outputs"));
    var(db, 0, 65281, Tx, 20, CAN::INTEGER16, QStringLiteral("shared"), 0);
    // SPN number 10 again, after "flag" in PGN 65280, with another type and variable; only the PGN
    // and direction tell the two apart.
    var(db, 0, 65281, Tx, 10, CAN::UNSIGNED8, QStringLiteral("other"), 1);
    // A null variable name with the default kind 2, unlike the kind 0 entries of the other
    // projects.
    var(db, 0, 65281, Tx, 21, CAN::UNSIGNED32, QString(), 2);
    var(db, 0, 65281, Tx, 22, CAN::UNSIGNED64, QStringLiteral("big"), 3, 2, 0, QStringLiteral(""));
    line(db, 1);
    pgn(db, 1, 65282, Tx, QStringLiteral("line one"));
    var(db, 1, 65282, Tx, 30, CAN::UNSIGNED8, QStringLiteral("lineOne"), 0);
}

// Runs the configuration header generator of the dialect into the folder.
inline void writeDefine(ObjectDataBase &db, bool v4, const QString &folder)
{
    // The cast gives both branches a common type; pointers to the two generator classes would not
    // convert to each other in the conditional.
    std::unique_ptr<AbstractGenerator> define(v4 ? static_cast<AbstractGenerator *>(new GenDefineGenerator)
                                                 : new CoDefineGenerator);
    // Set before run(), which starts the generator.
    define->j1939Present = true;
    QVERIFY(run(*define, db, folder));
}

// A generated file with its banner date masked.
inline QString generated(const QString &folder, const QString &file)
{
    return GeneratedText::maskBannerDate(GeneratedText::read(folder + QLatin1Char('/') + file));
}

// Compares a generated text with its golden file (written anew when
// ZVX_UPDATE_GOLDEN is set); the first differing line on failure.
inline void compareGolden(const QString &actual, const QString &goldenName)
{
    const QString golden = QStringLiteral(ZVX_TEST_DATA_DIR "/") + goldenName;
    // Only the presence of the variable counts, so a value of 0 also rewrites the file.
    if (qEnvironmentVariableIsSet("ZVX_UPDATE_GOLDEN")) {
        QFile g(golden);
        QVERIFY(g.open(QIODevice::WriteOnly));
        // The text is stored as passed in. The file object closes at the end of this block, so the
        // read below sees the complete new content.
        g.write(actual.toUtf8());
    }
    // Only the golden side is masked here; the actual text must already have its date masked, as
    // generated() does.
    const QString expected = GeneratedText::maskBannerDate(GeneratedText::read(golden));
    const QStringList a = expected.split(QLatin1Char('\n'));
    const QStringList b = actual.split(QLatin1Char('\n'));
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        // Both lines go into one arg() call, which fills %3 and %4 together, so a percent sign and
        // digit inside generated code are not taken for a placeholder.
        if (a.value(i) != b.value(i))
            QFAIL(qPrintable(QStringLiteral("%1 line %2\n  expected %3\n  actual   %4")
                                 .arg(goldenName)
                                 .arg(i + 1)
                                 .arg(a.value(i, QStringLiteral("<end>")), b.value(i, QStringLiteral("<end>")))));
    }
}

} // namespace DeclFixtures

#endif // DECL_FIXTURES_H
