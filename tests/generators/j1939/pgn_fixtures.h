/*
 * Fills an ObjectDataBase with small J1939 projects through its own setters and runs a generator
 * on the result. Four helpers each add one setting, line, PGN or SPN; the fixtures are built from
 * them, and many start from basic() and then change a setting or add groups. rows() pairs fixtures
 * with names and compiler flags, and addRows() turns that list into QtTest data rows whose builder
 * the test calls on its own database. The helpers check with QVERIFY, which on failure returns
 * only from the helper itself, so a test has to ask QTest::currentTestFailed() after building.
 */
#ifndef PGN_FIXTURES_H
#define PGN_FIXTURES_H

// Projects for the gen_pgn.c tests, built through the project's own API,
// and the run of a generator on one of them.

#include <QtTest>

#include <functional>

#include "abstractgenerator.h"
#include "objectdatabase.h"

namespace PgnFixtures {

using Builder = std::function<void(ObjectDataBase &)>;

} // namespace PgnFixtures

// QtTest stores column values in QVariant, so the builder type must be declared as a metatype. The
// macro has to stand at global scope, which is why the namespace is closed before it and opened
// again after it.
Q_DECLARE_METATYPE(PgnFixtures::Builder)

namespace PgnFixtures {

// Direction codes handed to addPGN() and addSPN(). An SPN must carry the code of the PGN it
// belongs to, because the same number may exist in both directions, as in bothDirections().
const quint8 Tx = 0x55;
const quint8 Rx = 0x77;

// QVERIFY contains a plain return, so this helper and those built like it must return void.
inline void general(ObjectDataBase &db, const char *key, const QString &value)
{
    QVERIFY(db.setGeneralSettingsValue(QLatin1String(key), value));
}

inline void j1939(ObjectDataBase &db, const char *key, const QString &value)
{
    QVERIFY(db.setJ1939SettingsValue(QLatin1String(key), value));
}

inline void line(ObjectDataBase &db, quint8 number, const QString &type = QStringLiteral("2"))
{
    if (!db.existNode(number))
        QVERIFY(db.addNode(number, ObjectDataBase::NODE_DATA_T()));
    // The temporary byte array behind constData() lives until the end of the full expression, so
    // the key stays valid for the whole call. Don't store the pointer in a variable first.
    if (!type.isNull())
        general(db, QStringLiteral("line%1type").arg(number).toLatin1().constData(), type);
}

// The number goes in twice, as the key for addPGN() and inside the record, and the two must agree.
// The mapping count is stored as given; nothing here derives it from the spn() calls that follow.
inline void pgn(ObjectDataBase &db, quint8 ln, quint32 number, quint8 direction, const QString &name,
                quint16 mappings = 0, bool safe = false, quint8 trailer = 0, quint8 assurance = 0, quint8 size = 0)
{
    ObjectDataBase::PGN p;
    p.name = name;
    p.number = number;
    p.direction = direction;
    p.priority = 6;
    p.cycletime_ms = 100;
    p.inhibittime_ms = 10;
    p.mappingcount = mappings;
    p.issafe = safe;
    p.FD_TrailerFormat = trailer;
    p.FD_AssuranceType = assurance;
    p.FD_AssuranceDataSize = size;
    QVERIFY(db.addPGN(ln, number, p));
}

// An SPN; pos is its start position. A managed SPN has no variable name.
inline void spn(ObjectDataBase &db, quint8 ln, quint32 group, quint8 direction, quint32 number, quint16 type,
                const QString &varname, quint8 pos, const QString &defaultValue = QStringLiteral("0"),
                quint16 bitsize = 0, const QString &name = QString())
{
    ObjectDataBase::SPN s;
    s.datatype = type;
    // The implementation follows from the variable name: 0 for a managed SPN without one, 2 for an
    // SPN that names an application variable.
    s.implementation = varname.isEmpty() ? 0 : 2;
    s.varname = varname;
    s.defaultvalue = defaultValue;
    s.pos = pos;
    s.bitsize = bitsize;
    // Only a null name gets the default, such as "spn 5000"; an empty but non-null one would be
    // kept.
    s.name = name.isNull() ? QStringLiteral("spn %1").arg(number) : name;
    QVERIFY(db.addSPN(ln, group, direction, number, s));
}

// The NAME settings of lines 0 to 2 and a start address.
inline void nameSettings(ObjectDataBase &db)
{
    j1939(db, "identitynumber", QStringLiteral("5,7,9"));
    j1939(db, "manufacturercode", QStringLiteral("0x123"));
    j1939(db, "ecuinstance", QStringLiteral("1"));
    j1939(db, "functioninstance", QStringLiteral("2"));
    j1939(db, "function", QStringLiteral("130"));
    j1939(db, "vehiclesystem", QStringLiteral("3"));
    j1939(db, "vehicleinstance", QStringLiteral("4"));
    j1939(db, "industrygroup", QStringLiteral("5"));
    j1939(db, "addresscapable", QStringLiteral("1"));
    j1939(db, "startaddress", QStringLiteral("128"));
}

// One J1939 line with a transmit and a receive PGN of managed SPNs.
inline void basicLine(ObjectDataBase &db, quint8 ln)
{
    line(db, ln);
    pgn(db, ln, 65280, Tx, QStringLiteral("engine out"), 2);
    spn(db, ln, 65280, Tx, 5000, CAN::UNSIGNED16, QString(), 0, QStringLiteral("10"));
    // Starts at 16, directly behind the 16 bits of SPN 5000.
    spn(db, ln, 65280, Tx, 5001, CAN::UNSIGNED8, QString(), 16, QStringLiteral("3"));
    pgn(db, ln, 65281, Rx, QStringLiteral("engine in"), 1);
    spn(db, ln, 65281, Rx, 5002, CAN::UNSIGNED32, QString(), 0, QStringLiteral("0x20"));
}

inline void basic(ObjectDataBase &db)
{
    nameSettings(db);
    general(db, "init_static_variables", QStringLiteral("1"));
    basicLine(db, 0);
}

// Managed SPNs of every data type with a managed array and application
// SPNs of every type, texts with bit sizes among them.
inline void everyType(ObjectDataBase &db)
{
    nameSettings(db);
    general(db, "init_static_variables", QStringLiteral("1"));
    line(db, 0);
    const QList<quint16> managed = {1, 2, 3, 4, 5, 6, 7, 16, 22, 24, 25, 26, 27, 100, 101, 102, 103, 104, 105,
                                    106, 107, 108, 109, 110, 111, 112, 117, 118, 119, 129};
    // The first seven types take these texts, which mix signs, hexadecimal and a leading zero.
    // From index 7 on, value() falls back to the index itself, so type 16 gets "7".
    const QStringList defaults = {"1", "-5", "-300", "-70000", "0x7f", "0777", "4000000000"};
    // The positions are list indexes, 0 to 29, and the SPN numbers count up from 6000 alongside
    // them, so both are unique within the group.
    pgn(db, 0, 65282, Tx, QStringLiteral("managed"), quint16(managed.size()));
    for (int i = 0; i < managed.size(); ++i)
        spn(db, 0, 65282, Tx, quint32(6000 + i), managed.at(i), QString(), quint8(i),
            defaults.value(i, QString::number(i)));
    const QList<quint16> application = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 22, 24, 25, 26, 27, 100, 107, 117, 120, 121};
    pgn(db, 0, 65283, Rx, QStringLiteral("application"), quint16(application.size()));
    for (int i = 0; i < application.size(); ++i) {
        const quint16 type = application.at(i);
        // These types get a bit size that grows with the index, so that no two are equal: type 9
        // at index 8 gets 72 bits, type 121 at index 21 gets 176. The other types pass 0.
        const bool text = type == 9 || type == 10 || type == 15 || type == 120 || type == 121;
        spn(db, 0, 65283, Rx, quint32(7000 + i), type, QStringLiteral("app_%1").arg(type), quint8(i), QStringLiteral("0"),
            text ? quint16(8 * (i + 1)) : quint16(0));
    }
    // Pointer and address forms of the variable name.
    spn(db, 0, 65283, Rx, 7100, CAN::UNSIGNED8, QStringLiteral("&app_ref"), 40);
    // Positions 40 and 41 lie beyond the last list index, 21, and so collide with none of the SPNs
    // above.
    spn(db, 0, 65283, Rx, 7101, CAN::UNSIGNED8, QStringLiteral("(UNSIGNED8 *)app_buf"), 41);
}

// The setting must come after basic(), which writes 1 to the same key.
inline void withoutInit(ObjectDataBase &db)
{
    basic(db);
    general(db, "init_static_variables", QStringLiteral("0"));
}

inline void dynamicPgns(ObjectDataBase &db)
{
    basic(db);
    j1939(db, "dynsupport", QStringLiteral("1"));
}

// CAN FD with every trailer format and assurance data type.
inline void canFd(ObjectDataBase &db)
{
    nameSettings(db);
    general(db, "canfd_supported", QStringLiteral("1"));
    general(db, "new_init_structure", QStringLiteral("1"));
    line(db, 0);
    // Trailer format, assurance type and data size vary together. For i = 6 this gives PGN 65296
    // with trailer 6, assurance type 6 % 5 = 1 and size 24; types 0 and 1 thus occur twice, each
    // time with another trailer and size.
    for (quint8 i = 0; i <= 6; ++i) {
        pgn(db, 0, 65290u + i, Tx, QStringLiteral("fd %1").arg(i), 1, false, i, quint8(i % 5), quint8(4 * i));
        spn(db, 0, 65290u + i, Tx, 8000u + i, CAN::UNSIGNED8, QStringLiteral("fd_%1").arg(i), 0);
    }
}

// Leaves CAN FD on while the new init structure is off. Its row in rows() is the one that carries
// a compiler flag, so change the two together.
inline void oldInit(ObjectDataBase &db)
{
    basic(db);
    general(db, "new_init_structure", QStringLiteral("0"));
    general(db, "canfd_supported", QStringLiteral("1"));
}

inline void uds(ObjectDataBase &db)
{
    basic(db);
    general(db, "udsserver_supported", QStringLiteral("1"));
    general(db, "uds_physical_request_id", QStringLiteral("0x7E0"));
    general(db, "uds_physical_response_id", QStringLiteral("0x7E8"));
    general(db, "uds_functional_request_id", QStringLiteral("0x7DF"));
    general(db, "udsserver_version", QStringLiteral("4"));
}

inline void cia510(ObjectDataBase &db)
{
    basic(db);
    j1939(db, "cia510serversupport", QStringLiteral("0x1"));
}

// Safety support: the safe PGNs stay out of every table.
inline void safety(ObjectDataBase &db)
{
    basic(db);
    j1939(db, "safetysupport", QStringLiteral("1"));
    pgn(db, 0, 65300, Tx, QStringLiteral("safe out"), 1, true);
    spn(db, 0, 65300, Tx, 9000, CAN::UNSIGNED16, QStringLiteral("safe_out"), 0);
    pgn(db, 0, 65301, Rx, QStringLiteral("safe in"), 1, true);
    spn(db, 0, 65301, Rx, 9001, CAN::UNSIGNED16, QStringLiteral("safe_in"), 0);
}

// Both lines hold the same PGN and SPN numbers, so only the line number tells their entries apart.
inline void lines01(ObjectDataBase &db)
{
    basic(db);
    basicLine(db, 1);
}

inline void lines02(ObjectDataBase &db)
{
    basic(db);
    j1939(db, "startaddress", QStringLiteral("10,20,30"));
    basicLine(db, 2);
}

inline void canFdLines01(ObjectDataBase &db)
{
    lines01(db);
    general(db, "canfd_supported", QStringLiteral("1"));
    general(db, "new_init_structure", QStringLiteral("1"));
}

inline void forced(ObjectDataBase &db)
{
    basic(db);
    QVERIFY(db.setMiscSettingsValue(QStringLiteral("generateML"), QStringLiteral("true")));
}

// Texts that would end a comment.
inline void commentText(ObjectDataBase &db)
{
    basic(db);
    pgn(db, 0, 65310, Tx, QStringLiteral("x */ y"), 1);
    spn(db, 0, 65310, Tx, 9100, CAN::UNSIGNED8, QString(), 0, QStringLiteral("1"), 0, QStringLiteral("a */ b"));
}

// One PGN and SPN number in both directions, each with its own element.
inline void bothDirections(ObjectDataBase &db)
{
    basic(db);
    pgn(db, 0, 65320, Tx, QStringLiteral("both"), 1);
    spn(db, 0, 65320, Tx, 9200, CAN::UNSIGNED16, QString(), 0, QStringLiteral("1"));
    pgn(db, 0, 65320, Rx, QStringLiteral("both"), 1);
    spn(db, 0, 65320, Rx, 9200, CAN::UNSIGNED16, QString(), 0, QStringLiteral("2"));
}

// A line of unset type holding PGNs gets nothing.
inline void unsetType(ObjectDataBase &db)
{
    basic(db);
    // The explicit null string keeps line() from writing line1type; its default argument would set
    // the type to 2.
    line(db, 1, QString());
    pgn(db, 1, 65330, Tx, QStringLiteral("orphan"), 1);
    spn(db, 1, 65330, Tx, 9300, CAN::UNSIGNED16, QString(), 0);
    pgn(db, 1, 65331, Rx, QStringLiteral("orphan in"), 1);
    spn(db, 1, 65331, Rx, 9301, CAN::UNSIGNED16, QString(), 0);
}

// Empty and blank per-line elements.
inline void paddedSettings(ObjectDataBase &db)
{
    lines01(db);
    j1939(db, "startaddress", QStringLiteral(" ,"));
    j1939(db, "identitynumber", QStringLiteral(" ,"));
    j1939(db, "function", QString());
}

// Every fixture whose files compile, with the compiler flags its stack
// build needs.
struct Row
{
    // Becomes the QtTest row tag, so it must be unique in the list.
    const char *name;
    Builder build;
    QStringList flags;
};

// A new fixture has to be entered here to reach the tests that use addRows().
inline QList<Row> rows()
{
    return {{"every_type", everyType, {}},
            {"without_init", withoutInit, {}},
            {"dynamic", dynamicPgns, {}},
            {"canfd", canFd, {}},
            {"old_init", oldInit, {QStringLiteral("-DJ1939_STUB_OLD_INIT")}},
            {"uds", uds, {}},
            {"cia510", cia510, {}},
            {"safety", safety, {}},
            {"lines01", lines01, {}},
            {"lines02", lines02, {}},
            {"canfd_lines01", canFdLines01, {}},
            {"forced", forced, {}},
            {"comment_text", commentText, {}},
            {"both_directions", bothDirections, {}},
            {"unset_type", unsetType, {}},
            {"padded", paddedSettings, {}}};
}

// To be called from a test's _data function. The builders are only stored here; the test fetches
// build and flags by these column names and fills its database itself.
inline void addRows()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QStringList>("flags");
    // The values must be streamed in the order in which the columns were added.
    for (const Row &row : rows())
        QTest::newRow(row.name) << row.build << row.flags;
}

// Runs a generator on a database through its start and job; false when the
// job reports an error.
inline bool run(AbstractGenerator &generator, ObjectDataBase &db, const QString &folder)
{
    generator.setOutputDirectory(folder);
    generator.setDataBase(&db);
    generator.setProjectName(QStringLiteral("fixture"));
    generator.setActiveLine(0);
    // Checks the folder first, so no job starts when it cannot be written. Any start result other
    // than Done also counts as failure.
    if (!generator.checkWritability() || generator.startGeneration() != AbstractGenerator::Done)
        return false;
    // Both waits must come before the error state is read; otherwise a job that is still running
    // could pass as a success. The worker thread may be absent, hence the test for null.
    generator.wait();
    if (generator.getWorkerThread())
        generator.getWorkerThread()->wait();
    return !generator.getWasError();
}

} // namespace PgnFixtures

#endif // PGN_FIXTURES_H
