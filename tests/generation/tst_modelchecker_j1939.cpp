#include "cohelper.h"
#include "modelchecker.h"
#include "objectdatabase.h"

#include "data/checker/checkerfixture.h"

#include <QtTest>

using namespace checkerfixture;

namespace {

// A J1939 line 0 whose configuration is complete.
const QStringList cleanLine = {
    "gen line0type=2",
    "j1939 identitynumber=1 manufacturercode=100 ecuinstance=0 functioninstance=0 function=0",
    "j1939 vehiclesystem=0 vehicleinstance=0 industrygroup=0 startaddress=0x80",
};

// Handed to startJ1939Check as the PGNs a project may not define itself. The "special PGNs" row
// expects its findings in the order of this list (0xEA00, 0x0E00, 0xFED8), although its fixture
// names them the other way round, so reordering the list changes expected results.
const QList<unsigned int> stackPGNs = {0xEA00, 0xEE00, 0xEC00, 0xEB00, 0xE800, 0x0E00, 0xFED8, 0x2500};

// Findings carry their severity as a text prefix, so expected texts must be built with the
// checker's own constants. A finding made with E counts towards CheckRun::errors; one made with SW
// appears in the list but is not counted.
QString E(const QString &text) { return ModelChecker::ErrorPrefix + text; }
QString SW(const QString &text) { return ModelChecker::StrongWarningPrefix + text; }

// SPN lines of a group, one per data type, at ascending positions.
QStringList spns(const QString &pgn, const QString &direction, const QList<int> &types, int first = 1)
{
    // The index i drives both the SPN number and the position. For example, spns("ff00", "55", {5,
    // 6}) gives "spn 0 ff00 55 1 type=5 pos=0" and "spn 0 ff00 55 2 type=6 pos=1". A different
    // first value keeps SPN numbers distinct when one fixture holds two groups. Types are written
    // in decimal, so 0x1B becomes 27.
    QStringList lines;
    for (int i = 0; i < types.size(); ++i)
        lines << QStringLiteral("spn 0 %1 %2 %3 type=%4 pos=%5").arg(pgn, direction).arg(first + i).arg(types.at(i)).arg(i);
    return lines;
}

} // namespace

// Qt Test calls the private slots by name: a slot ending in _data supplies the rows for the slot
// without that ending, and init() runs before every row. Helpers such as check() must stay outside
// the slots section, or they would be treated as tests.
class TestModelCheckerJ1939 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void group();
    void rules_data();
    void rules();
    void safeStructure_data();
    void safeStructure();
    void rawCanVariableNames_data();
    void rawCanVariableNames();
    void narrowSignedDefaults_data();
    void narrowSignedDefaults();
    void textLengths_data();
    void textLengths();

private:
    CheckRun check(const QStringList &fixture, quint8 lineCount = 1);
    // Owned by the test object and replaced in init(), so no row sees the groups or settings of
    // the row before it.
    std::unique_ptr<ObjectDataBase> mDb;
};

void TestModelCheckerJ1939::init()
{
    // A failing QVERIFY here makes Qt Test skip the test function that would follow, so the tests
    // can rely on mDb being set.
    mDb.reset(new ObjectDataBase);
    QVERIFY(mDb->createNewDataBase());
}

// Builds the model first, because the checker reads it through the plain pointer passed in the
// lambda. The checker lives for one call, while the database stays in mDb. With lineCount above 1,
// settings that are kept per line must hold one value for each line.
CheckRun TestModelCheckerJ1939::check(const QStringList &fixture, quint8 lineCount)
{
    build(*mDb, fixture);
    ModelChecker checker;
    return run(checker, [&](ModelChecker &c) { return c.startJ1939Check(lineCount, 0, mDb.get(), stackPGNs); });
}

void TestModelCheckerJ1939::group()
{
    const QStringList fixture = readLines(dataDir() + "/j1939.fixture");
    // Stops before an empty model is compared with the stored result, which would give a
    // misleading difference.
    QVERIFY(!fixture.isEmpty());
    compareGolden(check(fixture, 2), "j1939");
}

// Each fixture is appended to cleanLine, so a row states just what differs from a model without
// findings, and a later setting replaces the one in cleanLine. The errors column is separate from
// the length of findings because warnings are listed but not counted.
void TestModelCheckerJ1939::rules_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QStringList>("fixture"); // added to the clean line, unless it starts with "empty"
    QTest::addColumn<QStringList>("findings");
    QTest::addColumn<int>("errors");

    // The order matters, as rules() compares whole lists: this is the sequence in which the
    // checker reports missing settings.
    const QStringList configuration = {
        E("Identity number not defined in J1939 configuration tab."),
        E("Manufacturer code not defined in J1939 configuration tab."),
        E("ECU instance not defined in J1939 configuration tab."),
        E("Function instance not defined in J1939 configuration tab."),
        E("Function not defined in J1939 configuration tab."),
        E("Vehicle system not defined in J1939 configuration tab."),
        E("Vehicle instance not defined in J1939 configuration tab."),
        E("Industry Group not defined in J1939 configuration tab."),
        E("An address needs to defined in the J1939 configuration.")};
    QTest::newRow("clean line") << 1 << QStringList() << QStringList() << 0;
    // The "empty" marker leaves cleanLine out, so all nine settings are missing. The identity
    // number is given as a blank, which shows that white space counts as not defined.
    QTest::newRow("empty configuration")
        << 1 << QStringList{"empty", "j1939 identitynumber=\" \""} << configuration << 9;
    // Three findings but two errors, since the group filter is a strong warning.
    QTest::newRow("general settings")
        << 1 << QStringList{"gen sorted_coblist=1 drv_group_filter=0x1", "j1939 dynsupport=1", "gen additional_cob_count=\" \""}
        << QStringList{E("Sorted COB list may not used with J1939 projects."),
                       SW("Group filter is only useful for CANopen or mixed projects."),
                       E("Additional COBs need to be specific with dynamic PGN support.")}
        << 2;
    // With two lines, the single values 5 and 1187 are each one short. The other settings in
    // cleanLine also have one value but bring no finding. The manufacturer warning is the third
    // entry and is not counted, hence two errors.
    QTest::newRow("two lines, one identity number and manufacturer code")
        << 2 << QStringList{"j1939 identitynumber=5 manufacturercode=1187"}
        << QStringList{E("Identity number not specified correctly for each line in J1939 configuration tab."),
                       "<strong>Warning: The manufacturer ID 1187 (Tavrin Systems GmbH) may not be used for production. "
                       "</strong>",
                       E("Manufacturer code not specified correctly for each line in J1939 configuration tab.")}
        << 2;
    QTest::newRow("two lines, empty identity number")
        << 2 << QStringList{"j1939 identitynumber=\"\" manufacturercode=100,101"}
        << QStringList{E("Identity number not defined in J1939 configuration tab."),
                       E("Identity number not specified correctly for each line in J1939 configuration tab.")}
        << 2;
    // The warning of the row above depends on 1187 being the whole setting; as part of a list it
    // is not reported. The list also shows that both lines may share one manufacturer code.
    QTest::newRow("maker's code in a list: no warning")
        << 2 << QStringList{"j1939 identitynumber=1,2 manufacturercode=1187,1187"} << QStringList() << 0;
    QTest::newRow("special PGNs")
        << 1 << QStringList{"pgn 0 fed8 55", "pgn 0 e00 77", "pgn 0 ea00 77"}
        << QStringList{E("Special PGN 59904/0xea00 is handled by the J1939 stack directly and may not be included in "
                         "the signal definitions.\n"),
                       E("Special PGN 3584/0x0e00 is handled by the J1939 stack directly and may not be included in the "
                         "signal definitions.\n"),
                       E("Special PGN 65240/0xfed8 is handled by the J1939 stack directly and may not be included in "
                         "the signal definitions.\n")}
        << 3;
    // Nine UNSIGNED8 already take 72 bits, and the UNSIGNED64 adds the complaint about data types.
    // BAM is switched on so that the error about long groups without a transport protocol does not
    // join the list.
    QTest::newRow("safety group of 72 bits with an UNSIGNED64")
        << 1 << QStringList{"j1939 safetysupport=1 bamsupport=1 sdm_loop_counter=10", "pgn 0 ff00 55 safe=1"}
                    + spns("ff00", "55", {5, 5, 5, 5, 5, 5, 5, 5, 5, 0x1B})
        << QStringList{E("PG (65280/0xff00) contains unsuppported data types."),
                       E("PG (65280/0xff00) transmitted as SDM may not exceed 64 bit.")}
        << 2;
    // 9 x 8 = 72 bits, just one byte over the limit, so the length is the sole finding.
    QTest::newRow("safety group of nine bytes")
        << 1 << QStringList{"j1939 safetysupport=1 bamsupport=1 sdm_loop_counter=10", "pgn 0 ff00 55 safe=1"}
                    + spns("ff00", "55", {5, 5, 5, 5, 5, 5, 5, 5, 5})
        << QStringList{E("PG (65280/0xff00) transmitted as SDM may not exceed 64 bit.")} << 1;
    // The managed-variable finding comes once per SPN with impl=0, hence twice with the same text.
    // SPN 2 has data type 0, which adds the unsupported type and, after the findings on the group,
    // the missing managed variable.
    QTest::newRow("managed variable in a safety group")
        << 1 << QStringList{"j1939 safetysupport=1 sdm_loop_counter=10", "pgn 0 ff00 77 safe=1", "spn 0 ff00 77 1 type=5 impl=0 pos=0",
                            "spn 0 ff00 77 2 type=0 impl=0 pos=1"}
        << QStringList{E("PG (65280/0xff00) transmitted as SDM may not contain managed variables."),
                       E("PG (65280/0xff00) transmitted as SDM may not contain managed variables."),
                       E("PG (65280/0xff00) contains unsuppported data types."),
                       E("Line 0, PGN 65280, SPN 2: the stack keeps no managed variable of data type NO_DATATYPE.")}
        << 4;
    QTest::newRow("safety support without loop counter")
        << 1 << QStringList{"j1939 safetysupport=1 sdm_loop_counter=\" \""}
        << QStringList{E("The SDM loop counter is not defined in the J1939 configuration tab.")} << 1;
    QTest::newRow("loop counter not needed without safety support")
        << 1 << QStringList{"j1939 safetysupport=0"} << QStringList() << 0;
    // The warning comes once for the group, not once per SPN, and as it is no error the structure
    // check still runs. It fails because the first byte would start at bit 2, after the 2-bit
    // field.
    QTest::newRow("no SHM support: one warning, structure still checked")
        << 1 << QStringList{"pgn 0 ff00 55 safe=1"} + spns("ff00", "55", {100, 5, 5})
        << QStringList{SW("PG (65280/0xff00) shall be transmitted as SDM but SHM support is not activated."),
                       E("Structure of PG (65280/0xff00) not supported.")}
        << 1;
    // Without SPNs even the warning about missing SHM support stays away.
    QTest::newRow("no SHM support, safety group without SPNs")
        << 1 << QStringList{"pgn 0 ff00 55 safe=1"} << QStringList() << 0;
    // The types {100, 5} form a structure that is refused elsewhere, yet no structure finding is
    // expected: the missing address is an error, and one error is enough to skip that step.
    QTest::newRow("structure not checked after any error")
        << 1 << QStringList{"j1939 startaddress=\"\"", "pgn 0 ff00 55 safe=1"} + spns("ff00", "55", {100, 5})
        << QStringList{E("An address needs to defined in the J1939 configuration."),
                       SW("PG (65280/0xff00) shall be transmitted as SDM but SHM support is not activated.")}
        << 1;
    // The groups take 32 + 32 + 8 = 72 and 3 x 32 = 96 bits. Both are too long for one frame, but
    // the finding is about the line's configuration and appears once.
    QTest::newRow("long group without transport protocol")
        << 1 << QStringList{"pgn 0 ff00 55", "pgn 0 ff01 55"} + spns("ff00", "55", {7, 7, 5})
                    + spns("ff01", "55", {7, 7, 7}, 10)
        << QStringList{E("Neither BAM nor TP.CMDT supported but PGNs with length > 64 bit defined.")} << 1;
    // A setting of 256 is reported as a packet count of 0. Enabling CMDT also removes the error
    // that the same 72-bit group gets in the row above.
    QTest::newRow("CMDT without packets")
        << 1 << QStringList{"j1939 cmdtsupport=1 cmdtpackets=256", "pgn 0 ff00 55"} + spns("ff00", "55", {7, 7, 5})
        << QStringList{E("CMDT packet count should not be 0 in J1939 configuration.")} << 1;
    // Five signed 12-bit SPNs take 60 bits, not the 80 of their INTEGER16.
    QTest::newRow("signed SPNs narrower than their type take their bit size")
        << 1 << QStringList{"pgn 0 ff00 55", "spn 0 ff00 55 1 type=3 bits=12 pos=0",
                            "spn 0 ff00 55 2 type=3 bits=12 pos=1", "spn 0 ff00 55 3 type=3 bits=12 pos=2",
                            "spn 0 ff00 55 4 type=3 bits=12 pos=3", "spn 0 ff00 55 5 type=3 bits=12 pos=4"}
        << QStringList() << 0;
    QTest::newRow("string SPN takes its bit size")
        << 1 << QStringList{"pgn 0 ff00 77", "spn 0 ff00 77 1 type=9 bits=72"}
        << QStringList{E("Neither BAM nor TP.CMDT supported but PGNs with length > 64 bit defined.")} << 1;
    // A variable name of blanks counts as missing for SPN 7. SPN 8 is managed (impl=0) and needs
    // no name.
    QTest::newRow("variable names")
        << 1 << QStringList{"pgn 0 ff00 77", "spn 0 ff00 77 7 impl=2 var=\"  \" pos=0", "spn 0 ff00 77 8 impl=0 var=\"\" pos=1"}
        << QStringList{E("The SPN 7 in PGN 65280 needs a variable name.")} << 1;
    // Among the managed SPNs, REAL32 and VISIBLE_STRING are refused, while types 3 and 26 pass.
    // SPN 5 is a REAL32 too, but with impl=2 it lives in a variable of the application and is
    // accepted. The string has bits=8 so that its missing length is not reported as well.
    QTest::newRow("managed SPNs of types without managed array")
        << 1 << QStringList{"pgn 0 ff00 77", "spn 0 ff00 77 1 type=8 impl=0 pos=0", "spn 0 ff00 77 2 type=3 impl=0 pos=1",
                            "spn 0 ff00 77 3 type=9 impl=0 pos=2 bits=8", "pgn 0 ff01 55",
                            "spn 0 ff01 55 4 type=26 impl=0 pos=0", "pgn 0 ff02 55",
                            "spn 0 ff02 55 5 type=8 impl=2 var=x pos=0"}
        << QStringList{E("Line 0, PGN 65280, SPN 1: the stack keeps no managed variable of data type REAL32."),
                       E("Line 0, PGN 65280, SPN 3: the stack keeps no managed variable of data type VISIBLE_STRING.")}
        << 2;
}

void TestModelCheckerJ1939::rules()
{
    QFETCH(int, lineCount);
    QFETCH(QStringList, fixture);
    QFETCH(QStringList, findings);
    QFETCH(int, errors);
    // value(0) returns an empty string for an empty list, so the "clean line" row needs no special
    // case.
    const bool empty = fixture.value(0) == "empty";
    const CheckRun result = check(empty ? fixture.mid(1) : cleanLine + fixture, quint8(lineCount));
    // Comparing the texts before the count makes a failure show which finding differs, since
    // QCOMPARE leaves the function at the first mismatch.
    QCOMPARE(result.findings, findings);
    QCOMPARE(result.errors, quint32(errors));
}

// A supported group is judged by where each field starts, taking the widths in the row names.
// Whole-byte types must start on a byte boundary, and signed or other types are refused wherever
// they stand.
void TestModelCheckerJ1939::safeStructure_data()
{
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<bool>("supported");
    QTest::newRow("no SPN") << QList<int>{} << true;
    QTest::newRow("bytes and a 2-bit field") << QList<int>{5, 6, 100} << true;
    QTest::newRow("byte after a 2-bit field") << QList<int>{100, 5} << false;
    // The 32-bit value starts at bit 24, so a byte boundary is enough; it need not sit at a
    // multiple of its own size.
    QTest::newRow("24 and 32 bits") << QList<int>{0x16, 7, 5} << true;
    // 3 + 4 + 2 + 2 = 11 bits, so the byte would start in the middle of another. The next row adds
    // 2 + 3 bits, reaches 16, and its byte is accepted.
    QTest::newRow("fields of 3 and 4 bits, then a byte") << QList<int>{101, 102, 100, 100, 5} << false;
    QTest::newRow("fields of 3 and 4 bits fill a byte with one bit") << QList<int>{101, 102, 100, 100, 100, 101, 5} << true;
    // The 10-bit field starts at bit 6 and ends at bit 16. The same field at bit 0 is refused in
    // the next row, so a byte boundary is not what it needs.
    QTest::newRow("10 bits after three 2-bit fields") << QList<int>{100, 100, 100, 107} << true;
    QTest::newRow("10 bits at position 0") << QList<int>{107} << false;
    QTest::newRow("byte after 2+2+2+10 bits") << QList<int>{100, 100, 100, 107, 5} << true;
    QTest::newRow("other type") << QList<int>{5, 1} << false;
    QTest::newRow("signed byte") << QList<int>{2} << false;
}

void TestModelCheckerJ1939::safeStructure()
{
    QFETCH(QList<int>, types);
    QFETCH(bool, supported);
    build(*mDb, QStringList{"pgn 0 ff00 55 safe=1"} + spns("ff00", "55", types));
    ModelChecker checker;
    run(checker, [this](ModelChecker &c) { return c.startJ1939Check(1, 0, mDb.get(), {}); }); // sets the database
    // Called directly because a full check skips the structure once there is an error, and this
    // model has no cleanLine and so lacks its configuration. The findings of the run above are
    // therefore ignored.
    QCOMPARE(checker.checkSafePGNStructure(0, 0xFF00, 0x55), supported);
    QVERIFY(checker.checkSafePGNStructure(0, 0xFF01, 0x55)); // no such group: no SPN
}

// Raw CAN signals kept in application variables need a variable name, as
// SPNs do; a managed signal needs none. The signal is named by its name,
// or by its number when it has none.
void TestModelCheckerJ1939::rawCanVariableNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("implementation");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QStringList>("findings");
    QTest::newRow("named variable") << "Mode" << 2 << "v_mode" << QStringList();
    QTest::newRow("managed without variable") << "Mode" << 0 << "" << QStringList();
    QTest::newRow("blank variable")
        << "Mode" << 2 << "  " << QStringList{E("The signal &quot;Mode&quot; in CAN-ID 0x181 needs a variable name.")};
    // The value 255 shows that anything other than 0 needs a variable. The angle brackets in the
    // name must arrive escaped, because findings are HTML text.
    QTest::newRow("any implementation but managed, no variable")
        << "<Mode>" << 255 << "" << QStringList{E("The signal &quot;&lt;Mode&gt;&quot; in CAN-ID 0x181 needs a variable name.")};
    // The 3 is the element number that rawCanVariableNames() passes to addDataElement().
    QTest::newRow("no name, no variable")
        << "" << 2 << "" << QStringList{E("The signal 3 in CAN-ID 0x181 needs a variable name.")};
}

void TestModelCheckerJ1939::rawCanVariableNames()
{
    QFETCH(QString, name);
    QFETCH(int, implementation);
    QFETCH(QString, variable);
    QFETCH(QStringList, findings);
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("4")));
    ObjectDataBase::CANID message;
    message.direction = 0x77;
    QVERIFY(mDb->addCANID(0, 0x181, message));
    ObjectDataBase::DataElement element;
    element.name = name;
    element.datatype = 5;
    element.implementation = quint8(implementation);
    element.varname = variable;
    // Line, CAN-ID and direction must match those given to addCANID(), as together they select the
    // message that holds the signal.
    QVERIFY(mDb->addDataElement(0, 0x181, 0x77, 3, element));
    ModelChecker checker;
    const CheckRun result = run(checker, [&](ModelChecker &c) { return c.startRawCanCheck(0, mDb.get()); });
    QCOMPARE(result.findings, findings);
    // Every finding expected here is an error, so the length of the list serves as the error
    // count.
    QCOMPARE(result.errors, quint32(findings.size()));
}


// The default of a signed SPN or raw CAN signal narrower than its type
// (a 12-bit DBC signal kept as INTEGER16) fits its own bits, which is what
// the stack sends; a type as wide as the signal checks its own range only.
void TestModelCheckerJ1939::narrowSignedDefaults_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("range"); // empty when the value fits
    // A signed field of n bits holds -2^(n-1) to 2^(n-1) - 1, which for 12 bits is -2048 to 2047.
    // The first four rows test both ends and one step beyond each.
    QTest::newRow("12 bits, least") << 3 << 12 << "-2048" << "";
    QTest::newRow("12 bits, largest") << 3 << 12 << "2047" << "";
    QTest::newRow("12 bits, above") << 3 << 12 << "2048" << "-2048 to 2047";
    QTest::newRow("12 bits, below") << 3 << 12 << "-2049" << "-2048 to 2047";
    // Hexadecimal text is read as a pattern of the data type, not of the narrower field: 0xFFFF is
    // -1 as INTEGER16 and fits. In the next row 0xFFF is 4095 and exceeds 2047.
    QTest::newRow("12 bits, -1 as INTEGER16 pattern") << 3 << 12 << "0xFFFF" << "";
    QTest::newRow("12 bits, 4095 as unsigned pattern") << 3 << 12 << "0xFFF" << "-2048 to 2047";
    // One signed bit holds -1 and 0, so the value 1 of the next row is out of range.
    QTest::newRow("1 bit, -1") << 2 << 1 << "-1" << "";
    QTest::newRow("1 bit, 1") << 2 << 1 << "1" << "-1 to 0";
    // 2^39 is one above the largest value of 40 bits, and needs 64-bit arithmetic in the range
    // check.
    QTest::newRow("40 bits, above") << 0x15 << 40 << "549755813888" << "-549755813888 to 549755813887";
    QTest::newRow("16 bits in INTEGER16") << 3 << 16 << "32767" << "";
    // A bit size of 0 means that no narrower width is given, so the range of INTEGER16 applies.
    QTest::newRow("no bit size") << 3 << 0 << "32767" << "";
}

void TestModelCheckerJ1939::narrowSignedDefaults()
{
    QFETCH(int, type);
    QFETCH(int, bits);
    QFETCH(QString, value);
    QFETCH(QString, range);
    // Shared by both halves of the test, since SPNs and raw CAN signals get the same wording after
    // a different item name. With an empty range the text is built but not used.
    const QString fits = QStringLiteral("The default value '%1' does not fit the %2 bits of the signed signal (%3).")
                             .arg(value)
                             .arg(bits)
                             .arg(range);

    build(*mDb, cleanLine + QStringList{"pgn 0 ff00 55"});
    ObjectDataBase::SPN spn;
    spn.datatype = quint16(type);
    spn.bitsize = quint16(bits);
    spn.defaultvalue = value;
    // Named so that a missing variable name cannot add a finding of its own.
    spn.varname = QStringLiteral("level");
    QVERIFY(mDb->addSPN(0, 0xFF00, 0x55, 7, spn));
    ModelChecker checker;
    CheckRun result = run(checker, [&](ModelChecker &c) { return c.startJ1939Check(1, 0, mDb.get(), stackPGNs); });
    QCOMPARE(result.findings,
             range.isEmpty() ? QStringList() : QStringList{E("Line 0, PGN 65280, SPN 7: " + fits)});

    // The same database now serves as a raw CAN model, so the J1939 check has to be finished
    // before this line. A new checker is used below, which keeps the first run out of the second
    // result.
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("4")));
    ObjectDataBase::CANID message;
    message.direction = 0x55;
    QVERIFY(mDb->addCANID(0, 0x181, message));
    ObjectDataBase::DataElement element;
    element.name = QStringLiteral("Level");
    element.datatype = quint16(type);
    element.bitsize = quint16(bits);
    element.defaultvalue = value;
    element.varname = QStringLiteral("level");
    QVERIFY(mDb->addDataElement(0, 0x181, 0x55, 0, element));
    ModelChecker rawChecker;
    result = run(rawChecker, [&](ModelChecker &c) { return c.startRawCanCheck(0, mDb.get()); });
    QCOMPARE(result.findings, range.isEmpty()
                                  ? QStringList()
                                  : QStringList{E("Line 0, CAN-ID 0x181, signal &quot;Level&quot;: " + fits)});
}

// A text, octet string or domain signal is as long as its bit size: its
// variable is an array of that many bytes. Without a bit size the SPN or
// raw CAN signal is refused with the item named; a fixed-width type needs
// none.
void TestModelCheckerJ1939::textLengths_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("refused");
    const QList<QPair<int, const char *>> texts = {{9, "VISIBLE_STRING"},
                                                   {10, "OCTET_STRING"},
                                                   {15, "DOMAIN"},
                                                   {120, "VIS_STRING_NULL"},
                                                   {121, "VIS_STRING_ASTERIKS"}};
    // Gives two rows per type: refused at 0 bits, accepted at 24 bits, which is an array of three
    // bytes. addRow() formats the row name printf-style.
    for (const auto &text : texts) {
        QTest::addRow("%s without bit size", text.second) << text.first << 0 << true;
        QTest::addRow("%s of 24 bits", text.second) << text.first << 24 << false;
    }
    QTest::newRow("UNSIGNED16 without bit size") << 6 << 0 << false;
}

void TestModelCheckerJ1939::textLengths()
{
    QFETCH(int, type);
    QFETCH(int, bits);
    QFETCH(bool, refused);
    // The type name comes from the helper rather than from the row, so this test does not pin its
    // spelling.
    const QString finding = QStringLiteral("a signal of data type %1 needs its length: its bit size is 0.")
                                .arg(COHelper::index2DataTypeString(quint16(type)));

    build(*mDb, cleanLine + QStringList{"pgn 0 ff00 55"});
    ObjectDataBase::SPN spn;
    spn.datatype = quint16(type);
    spn.bitsize = quint16(bits);
    spn.varname = QStringLiteral("label");
    QVERIFY(mDb->addSPN(0, 0xFF00, 0x55, 7, spn));
    ModelChecker checker;
    CheckRun result = run(checker, [&](ModelChecker &c) { return c.startJ1939Check(1, 0, mDb.get(), stackPGNs); });
    // The group itself is identical in every row, so a difference can come only from the type and
    // bit size of SPN 7. PGN 65280 is 0xFF00 in decimal; the raw CAN finding below gives its
    // identifier in hexadecimal.
    QCOMPARE(result.findings, refused ? QStringList{E("Line 0, PGN 65280, SPN 7: " + finding)} : QStringList());
    QCOMPARE(result.errors, quint32(refused ? 1 : 0));

    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("4")));
    ObjectDataBase::CANID message;
    message.direction = 0x55;
    QVERIFY(mDb->addCANID(0, 0x181, message));
    ObjectDataBase::DataElement element;
    element.name = QStringLiteral("Label");
    element.datatype = quint16(type);
    element.bitsize = quint16(bits);
    element.varname = QStringLiteral("label");
    QVERIFY(mDb->addDataElement(0, 0x181, 0x55, 0, element));
    ModelChecker rawChecker;
    result = run(rawChecker, [&](ModelChecker &c) { return c.startRawCanCheck(0, mDb.get()); });
    QCOMPARE(result.findings, refused ? QStringList{E("Line 0, CAN-ID 0x181, signal &quot;Label&quot;: " + finding)}
                                      : QStringList());
    QCOMPARE(result.errors, quint32(refused ? 1 : 0));
}

// Supplies main(), which runs the slots of the class. The .moc include has to follow the class
// because Q_OBJECT is used in a source file, and its meta-object code is compiled as part of it.
QTEST_MAIN(TestModelCheckerJ1939)
#include "tst_modelchecker_j1939.moc"
