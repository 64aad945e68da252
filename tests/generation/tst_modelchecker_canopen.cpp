/*
 * Feeds small CANopen device descriptions to the model checker and compares what it reports, text
 * by text and in order, along with its error count. A table row holds fixture lines that are put
 * on top of a line without findings, so a finding can be traced to the row's own lines. The data
 * functions fill the rows through one column layout, and one shared routine builds, checks and
 * compares them. Larger descriptions are read from fixture files and compared with stored results.
 * The last tests work on the database directly, to see that corrections are stored, announced,
 * reported alike with and without a cache, and left out when switched off.
 */
#include "modelchecker.h"
#include "objectdatabase.h"

#include "data/checker/checkerfixture.h"

#include <QtTest>

using namespace checkerfixture;

namespace {

// A CANopen line 0 that passes every check: the tests add what they need.
const QStringList cleanLine = {
    "gen line0type=1 co_node_id=1 receivebuffersize=32 transmitbuffersize=32 co_timer_interval=1000",
    "user General/costackpath=@DATA@/stack-fit",
    "var 0 1000 type=7 value=0x191",
    "var 0 1001 type=5",
    "var 0 1017 type=6 access=rw value=1000",
    "obj 0 1018 RECORD",
    "sub 0 1018 0 value=4 access=const impl=1",
    "sub 0 1018 1 type=7 value=0x1234",
    "sub 0 1018 2 type=7 value=1",
    "sub 0 1018 3 type=7 value=1",
    "sub 0 1018 4 type=7 value=1",
};

// The fixture lines of objects moved to another line.
QStringList onLine(const QStringList &fixture, int line)
{
    // Only object lines are carried over. The gen and user lines of the fixture are dropped,
    // because they hold settings and not objects, and the caller has to give values for both lines
    // itself.
    QStringList moved;
    for (const QString &l : fixture) {
        QStringList t = l.split(' ');
        if (QStringList{"var", "obj", "sub", "del"}.contains(t.at(0))) {
            t[1] = QString::number(line);
            moved << t.join(' ');
        }
    }
    return moved;
}

// The prefixes come from the checker itself, so a changed prefix does not break the rows; the text
// after it is compared literally. Of these kinds the rows count E and PE as errors, while W, SW, H
// and C add a finding but leave the error count as it is.
QString E(const QString &text) { return ModelChecker::ErrorPrefix + text; }
QString PE(const QString &text) { return ModelChecker::ProjectErrorPrefix + text; }
QString W(const QString &text) { return ModelChecker::WarningPrefix + text; }
QString SW(const QString &text) { return ModelChecker::StrongWarningPrefix + text; }
QString H(const QString &text) { return ModelChecker::HintPrefix + text; }
// The prefix of a correction holds a placeholder for the object index, which callers give as bare
// hex digits: "1a01", not "0x1a01".
QString C(const QString &index, const QString &text)
{
    return ModelChecker::CorrectedPrefix.arg(index) + text;
}

} // namespace

// Qt Test runs a slot with a matching _data slot once per row of that table, and the slots without
// one a single time. The names must therefore stay in pairs, and helpers such as check() stay
// outside the slots so that they are not run as tests.
class TestModelCheckerCANopen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void groups_data();
    void groups();
    void objectRules_data();
    void objectRules();
    void lineFrame_data();
    void lineFrame();
    void stackVersion_data();
    void stackVersion();
    void stackSettings_data();
    void stackSettings();
    void communicationObjects_data();
    void communicationObjects();
    void pdoMapping_data();
    void pdoMapping();
    void pdoCommunicationAndSrdo_data();
    void pdoCommunicationAndSrdo();
    // From here on the tests have no table. They look at the database after the check, which the
    // shared row comparison does not do.
    void correctionsReachCachedRecords();
    void correctionsOfManyObjectsStored();
    void longLineReadInRanges();
    void noCorrectionWhenDisabled();
    void linesStartFresh();

private:
    void addRows();
    // With corrected left null, the caller does not learn whether the check changed the database.
    CheckRun check(const QStringList &fixture, quint8 line = 0, bool *corrected = nullptr);
    void compareRow();
    // The database of the running row, replaced by init(). Tests that build it themselves before
    // calling check() rely on check() adding to it and not starting anew.
    std::unique_ptr<ObjectDataBase> mDb;
};

void TestModelCheckerCANopen::initTestCase()
{
    // Set once before the first test, so that code which asks for the application version gets the
    // same answer whichever build runs the tests.
    QCoreApplication::setApplicationVersion("3.11.1");
}

// Qt Test calls this before each test function and before each of its rows. A correction that one
// row stores in the database therefore cannot reach the next.
void TestModelCheckerCANopen::init()
{
    // Rows write user and sibling settings, such as an empty stack path or the switch that
    // disables corrections. Without the reset they would still hold for the following rows.
    resetSettings();
    mDb.reset(new ObjectDataBase);
    QVERIFY(mDb->createNewDataBase());
}

// Adds the fixture to what the database already holds, then checks one line with a new checker. An
// empty fixture checks the present state again, which is how the correction tests look at a
// database they have prepared or already corrected.
CheckRun TestModelCheckerCANopen::check(const QStringList &fixture, quint8 line, bool *corrected)
{
    build(*mDb, fixture);
    ModelChecker checker;
    // Takes the checker's answer when the caller passed no flag, since the check needs a variable
    // to refer to.
    bool flag = false;
    const CheckRun result = run(checker, [&](ModelChecker &c) {
        // Both branches of the conditional are bool variables, so the result is the variable
        // itself and not a copy. The checker thus writes straight into the caller's flag where one
        // was given.
        return c.startCANopenCheck(line, mDb.get(), corrected ? *corrected : flag);
    });
    return result;
}

// Declares the columns for the tables that compareRow() reads. The values streamed into a row must
// follow this order and have these types: fixture lines, line number, findings, error count.
void TestModelCheckerCANopen::addRows()
{
    QTest::addColumn<QStringList>("fixture"); // added to the clean line
    QTest::addColumn<int>("line");
    QTest::addColumn<QStringList>("findings");
    QTest::addColumn<int>("errors");
}

// One edge case: the clean line plus the row's fixture, checked on the
// row's line, gives exactly the row's findings and error count.
void TestModelCheckerCANopen::compareRow()
{
    // QFETCH finds the columns by name in the current row, so the names here and in addRows() must
    // agree.
    QFETCH(QStringList, fixture);
    QFETCH(int, line);
    QFETCH(QStringList, findings);
    QFETCH(int, errors);
    // The row's lines come after the clean line and so can replace or delete what it set, for
    // example "gen co_node_id=5" or "del 0 1000".
    const CheckRun result = check(cleanLine + fixture, quint8(line));
    // The whole list is compared, so a changed order, a missing finding and an extra one all fail
    // the row. It comes before the count because a difference in texts tells more than a
    // difference in numbers.
    QCOMPARE(result.findings, findings);
    QCOMPARE(result.errors, quint32(errors));
}

void TestModelCheckerCANopen::groups_data()
{
    // The group names both the fixture file and the stored result, so a new group needs the two
    // under one name.
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("line");
    QTest::newRow("objects") << "canopen-objects" << 0;
    QTest::newRow("stack settings") << "canopen-settings" << 1;
    QTest::newRow("communication objects") << "canopen-communication" << 0;
    QTest::newRow("pdo mapping") << "canopen-pdo" << 0;
    QTest::newRow("pdo communication and srdo") << "canopen-srdo" << 0;
}

void TestModelCheckerCANopen::groups()
{
    QFETCH(QString, group);
    QFETCH(int, line);
    // These fixtures stand alone: the clean line is not added, so the file has to hold everything
    // its line needs.
    const QStringList fixture = readLines(dataDir() + "/" + group + ".fixture");
    // Stops when nothing was read, so that an empty description is not compared with the stored
    // result.
    QVERIFY(!fixture.isEmpty());
    compareGolden(check(fixture, quint8(line)), group);
}

void TestModelCheckerCANopen::objectRules_data()
{
    addRows();
    // The base of all rows that use the clean line: it must give no finding of its own, otherwise
    // the expected lists of the other rows would be wrong as well.
    QTest::newRow("clean line") << QStringList() << 0 << QStringList() << 0;
    // The error about the object's structure does not end its check: the access type of sub-index
    // 0 is still examined, and its finding follows that of the object.
    QTest::newRow("VAR with two sub-indices, both checked")
        << QStringList{"var 0 2000 access=RW", "sub 0 2000 1 name=\"\""} << 0
        << QStringList{E("Object 0x2000: The object is a VARIABLE but has multiple subindices."),
                       E("Object 0x2000-0x00: The access type 'RW' is invalid. Use ro, rw, const, wo, rww or rwr "
                         "instead.")}
        << 2;
    // Findings are rich text, as the <i> and <strong> in other rows show. A text typed by the user
    // must have its marks escaped, so r<w& appears as r&lt;w&amp; and cannot be taken for a tag.
    QTest::newRow("access type text is escaped")
        << QStringList{"var 0 2000 access=\"r<w&\""} << 0
        << QStringList{E("Object 0x2000-0x00: The access type 'r&lt;w&amp;' is invalid. Use ro, rw, const, wo, rww or "
                         "rwr instead.")}
        << 1;
    // Six objects give four errors: wo at 0x2003 and rww at 0x2004 are valid and show that the
    // list is not refused as a whole. 'Const' is refused for its capital letter, so the comparison
    // depends on case.
    QTest::newRow("access types one letter off")
        << QStringList{"var 0 2000 access=wr", "var 0 2001 access=rwo", "var 0 2002 access=Const",
                       "var 0 2003 access=wo", "var 0 2004 access=rww", "var 0 2005 access=r"}
        << 0
        << QStringList{E("Object 0x2000-0x00: The access type 'wr' is invalid. Use ro, rw, const, wo, rww or rwr "
                         "instead."),
                       E("Object 0x2001-0x00: The access type 'rwo' is invalid. Use ro, rw, const, wo, rww or rwr "
                         "instead."),
                       E("Object 0x2002-0x00: The access type 'Const' is invalid. Use ro, rw, const, wo, rww or rwr "
                         "instead."),
                       E("Object 0x2005-0x00: The access type 'r' is invalid. Use ro, rw, const, wo, rww or rwr "
                         "instead.")}
        << 4;
    QTest::newRow("VAR without name")
        << QStringList{"var 0 2000 name=\"\""} << 0
        << QStringList{E("Object 0x2000: The object does not have a name. (Required for EDS)")} << 1;
    // The object lacks a name too, but only the missing sub-indices are reported: an empty array
    // gets one finding, not two.
    QTest::newRow("array without sub-indices and name")
        << QStringList{"obj 0 2000 ARRAY name=\"\""} << 0
        << QStringList{E("Object 0x2000: This array does not contain any sub-indices")} << 1;
    // Sub-index 0 says 2 while the highest sub-index is 3. This is corrected and reported, but it
    // is no error, so the count stays 0.
    QTest::newRow("array sub 0 corrected to highest")
        << QStringList{"obj 0 2000 ARRAY", "sub 0 2000 0 value=2 access=const impl=1", "sub 0 2000 1",
                       "sub 0 2000 2", "sub 0 2000 3"}
        << 0 << QStringList{C("2000", "The value of subindex 0 does not fit to the highest subindex.")} << 0;
    // Sub-index 0 of 0x1003 counts the errors stored at run time, so 0 is right although sub-index
    // 1 exists. Object 0x1014 is added because 0x1003 without it would be an error of its own.
    QTest::newRow("pre-defined error field never corrected")
        << QStringList{"obj 0 1014 VAR", "sub 0 1014 0 type=7 value=0x80", "obj 0 1003 ARRAY",
                       "sub 0 1003 0 value=0 access=rw", "sub 0 1003 1 type=7 access=ro"}
        << 0 << QStringList() << 0;
    // The two mapping objects differ in their count. The 254 of 0x1a00 marks a multiplexed PDO and
    // is no number of entries, so it stays although there are none. The 2 of 0x1a01 is an ordinary
    // count below its three entries and is corrected.
    QTest::newRow("MPDO mapping 254 not corrected, 2 corrected")
        << QStringList{"obj 0 1800 RECORD", "sub 0 1800 0 value=2 access=const impl=1", "sub 0 1800 1 type=7 value=0x80000180",
                       "sub 0 1800 2 value=254", "obj 0 1a00 RECORD", "sub 0 1a00 0 value=254 access=const impl=1",
                       "obj 0 1a01 RECORD", "sub 0 1a01 0 value=2 access=const impl=1",
                       "sub 0 1a01 1 access=const type=7 value=0", "sub 0 1a01 2 access=const type=7 value=0",
                       "sub 0 1a01 3 access=const type=7 value=0", "obj 0 1801 RECORD",
                       "sub 0 1801 0 value=2 access=const impl=1", "sub 0 1801 1 type=7 value=0x80000181",
                       "sub 0 1801 2 value=254"}
        << 0
        << QStringList{C("1a01", "The value of subindex 0 does not fit to the highest subindex.")} << 0;
    // The value 1 already fits the highest sub-index, so the only correction left is that of the
    // implementation, from 0 to Managed Const, which is 1.
    QTest::newRow("const sub 0 becomes Managed Const")
        << QStringList{"obj 0 2000 ARRAY", "sub 0 2000 0 value=1 access=const impl=0", "sub 0 2000 1"} << 0
        << QStringList{"<i>Corrected: Object 0x2000-0</i>:'Managed Const' is used as implementation type for this "
                       "subindex."}
        << 0;
    // The sub-object checks of sub-index 0 see it as corrected.
    QTest::newRow("const string sub 0 is checked as Managed Const")
        << QStringList{"obj 0 2000 ARRAY", "sub 0 2000 0 type=9 value=1 access=const impl=0", "sub 0 2000 1"} << 0
        << QStringList{"<i>Corrected: Object 0x2000-0</i>:'Managed Const' is used as implementation type for this "
                       "subindex."}
        << 0;
    // The order of the steps decides this row. The value 2 would pass the upper limit 2, but it is
    // first corrected to the highest sub-index, 3, and the limit check then sees 3 and reports it.
    // The correction adds no error, the limit does: two findings, one error.
    QTest::newRow("corrected sub 0 value is checked against its limits")
        << QStringList{"gen limit_check=1", "obj 0 2000 ARRAY", "sub 0 2000 0 value=2 access=const impl=1 limit=1 low=0 up=2",
                       "sub 0 2000 1", "sub 0 2000 2", "sub 0 2000 3"}
        << 0
        << QStringList{C("2000", "The value of subindex 0 does not fit to the highest subindex."),
                       E("Object 0x2000-0x00: The defaultvalue is not in the range of the limits.")}
        << 1;
    // The access type is const as in the rows above, but implementation 3 is left as it is: only
    // some implementations are turned into Managed Const.
    QTest::newRow("virtual sub 0 stays")
        << QStringList{"obj 0 2000 ARRAY", "sub 0 2000 0 value=1 access=const impl=3", "sub 0 2000 1"} << 0
        << QStringList() << 0;
    // Three findings but two errors, since the advice to write the default into the EDS is a
    // warning. The findings of sub-index 0 come before the one about the missing name of the
    // object.
    QTest::newRow("sub 0 flags")
        << QStringList{"obj 0 2000 RECORD name=\"\"", "sub 0 2000 0 value=1 access=ro hasdef=0 impl=1", "sub 0 2000 1"}
        << 0
        << QStringList{E("Object 0x2000-0:The 'default value' flag must be set for this subindex."),
                       W("Object 0x2000-0:The defaultvalue of this subindex should be written into the EDS/XDD file."),
                       E("Object 0x2000: The object does not have a name. (Required for EDS)")}
        << 2;
    // Sub-index 1 gets two findings, as a missing name does not hide a missing variable. Managed
    // Const is refused with rww but passes with ro at sub-index 4, because only write access
    // contradicts a constant.
    QTest::newRow("sub-object names, variables, access")
        << QStringList{"obj 0 2000 RECORD", "sub 0 2000 0 value=4 access=const impl=1",
                       "sub 0 2000 1 name=\"\" impl=2", "sub 0 2000 2 impl=2 var=\"a b\"",
                       "sub 0 2000 3 impl=1 access=rww", "sub 0 2000 4 impl=1 access=ro"}
        << 0
        << QStringList{E("Object 0x2000-0x01: The object does not have a name. (Required for EDS)"),
                       E("Object 0x2000-0x01: The variable name is missing."),
                       E("Object 0x2000-0x02: The variable name contains invalid characters like spaces or commas."),
                       E("Object 0x2000-0x03: The implementation type is Managed Const, but the access type allows "
                         "write access.")}
        << 4;
    // One object per data type. The visible string at 0x2000 passes because it is held in a
    // variable, while the same type as a Managed Variable at 0x2002 is refused. The value 300 does
    // not fit the 8-bit type 5, which ends at 255, and type 0 is no known type.
    QTest::newRow("strings and data types")
        << QStringList{"var 0 2000 type=9 value=\"any text\" impl=2 var=s", "var 0 2001 type=10",
                       "var 0 2002 type=9", "var 0 2003 type=124", "var 0 2004 type=5 value=300",
                       "var 0 2005 type=0"}
        << 0
        << QStringList{E("Object 0x2001-0x00: The implementation type 'Managed Variable' is not possible for octet "
                         "strings."),
                       E("Object 0x2002-0x00: The implementation type 'Managed Variable' is not possible for visible "
                         "strings. Use 'Managed Const' or 'Variable' instead."),
                       E("Object 0x2003-0x00: The implementation type 'Managed Variable' is not possible for UTF8 "
                         "strings. Use 'Managed Const' or 'Variable' instead."),
                       E("Object 0x2004-0x00: The values of the limits or defaultvalue does to fit to the datatype."),
                       E("Object 0x2005-0x00: Unknown or unsupported datatype.")}
        << 5;
    // The values are tested although the global limit check is off; that alone gives a warning, so
    // six findings hold three errors. 20 lies above the limit 10, and abc is no number. 08 is
    // refused as well: a leading 0 starts an octal number in C, and 8 is no octal digit.
    QTest::newRow("limits: range, non-number, limit check off")
        << QStringList{"var 0 2000 type=3 limit=1 low=-10 up=10 value=20", "var 0 2001 type=3 limit=1 low=-10 up=10 value=abc",
                       "var 0 2002 type=3 limit=1 low=-10 up=10 value=08"}
        << 0
        << QStringList{W("Object 0x2000-0x00: Limit Check is activated, but it is deactivated in the global settings."),
                       E("Object 0x2000-0x00: The defaultvalue is not in the range of the limits."),
                       W("Object 0x2001-0x00: Limit Check is activated, but it is deactivated in the global settings."),
                       E("Object 0x2001-0x00: The default value 'abc' is no number of the data type."),
                       W("Object 0x2002-0x00: Limit Check is activated, but it is deactivated in the global settings."),
                       E("Object 0x2002-0x00: The default value '08' is no number of the data type.")}
        << 3;
    // An empty default is written as 0: outside the limits it is named as
    // missing, inside them it passes; a typed 0 outside them is out of range.
    QTest::newRow("limits: missing default")
        << QStringList{"gen limit_check=1", "var 0 2000 type=3 limit=1 low=5 up=10",
                       "var 0 2001 type=3 limit=1 low=-10 up=10", "var 0 2002 type=3 limit=1 low=5 up=10 value=0"}
        << 0
        << QStringList{E("Object 0x2000-0x00: The defaultvalue is missing. It is written as 0, which is not in the "
                         "range of the limits."),
                       E("Object 0x2002-0x00: The defaultvalue is not in the range of the limits.")}
        << 2;
    // The same limit texts read as other numbers, or none, in another type.
    QTest::newRow("limits: the same texts in another type")
        << QStringList{"gen limit_check=1", "var 0 2000 type=5 limit=1 low=0 up=200 value=100",
                       "var 0 2001 type=2 limit=1 low=0 up=200 value=100",
                       "var 0 2002 type=5 limit=1 low=0 up=200 value=100",
                       "var 0 2003 type=2 limit=1 low=0 up=100 value=100"}
        << 0
        << QStringList{E("Object 0x2001-0x00: The values of the limits or defaultvalue does to fit to the datatype.")}
        << 1;
    // The setting is also understood in hex: 0x1 switches the check on, and the warning of the
    // rows above disappears. The value -11 lies just below the limit -10.
    QTest::newRow("limit check on: no warning")
        << QStringList{"gen limit_check=0x1", "var 0 2000 type=3 limit=1 low=-10 up=10 value=-11"} << 0
        << QStringList{E("Object 0x2000-0x00: The defaultvalue is not in the range of the limits.")} << 1;
}

void TestModelCheckerCANopen::objectRules()
{
    compareRow();
}

void TestModelCheckerCANopen::lineFrame_data()
{
    addRows();
    const QString granularity0 =
        E("Dynamic mapping cannot be used with a granularity of 0. Correct device description settings or PDO mapping.");
    // A dynamic mapping with one 8-bit entry of an RPDO.
    const QStringList dynamicRpdo = {"obj 0 1400 RECORD", "sub 0 1400 0 value=1 access=const impl=1",
                                     "sub 0 1400 1 type=7 value=0x200", "var 0 2000 access=rw map=1",
                                     "obj 0 1600 RECORD", "sub 0 1600 0 value=1 access=rw",
                                     "sub 0 1600 1 access=rw type=7 value=0x20000008"};
    // The mapping is dynamic because sub-index 0 of 0x1600 is writable. Its entry 0x20000008 reads
    // as object 0x2000, sub-index 00, length 8 bits. With no Granularity given the value counts as
    // 0, which a dynamic mapping does not allow.
    QTest::newRow("no Granularity setting reads 0") << dynamicRpdo << 0 << QStringList{granularity0} << 1;
    QTest::newRow("Granularity 8") << dynamicRpdo + QStringList{"desc 0 Granularity=8"} << 0 << QStringList() << 0;
    QTest::newRow("Granularity of line 2 under its own key")
        << dynamicRpdo + QStringList{"line 2", "gen co_node_id=1,1,1 receivebuffersize=1,1,1 transmitbuffersize=1,1,1",
                                     "desc 0 Granularity=0", "desc 2 Granularity=8"}
        << 0 << QStringList{granularity0} << 1;
    // Nine entries of 8 bits make 72 bits, one byte more than the 64 bits of a classic CAN frame.
    // All of them map the same object, so one mappable object is enough.
    const QStringList nineBytes = {
        "obj 0 1800 RECORD", "sub 0 1800 0 value=1 access=const impl=1", "sub 0 1800 1 type=7 value=0x180",
        "var 0 2000 type=5 map=1", "obj 0 1a00 RECORD", "sub 0 1a00 0 value=9 access=const impl=1",
        "sub 0 1a00 1 access=const type=7 value=0x20000008", "sub 0 1a00 2 access=const type=7 value=0x20000008",
        "sub 0 1a00 3 access=const type=7 value=0x20000008", "sub 0 1a00 4 access=const type=7 value=0x20000008",
        "sub 0 1a00 5 access=const type=7 value=0x20000008", "sub 0 1a00 6 access=const type=7 value=0x20000008",
        "sub 0 1a00 7 access=const type=7 value=0x20000008", "sub 0 1a00 8 access=const type=7 value=0x20000008",
        "sub 0 1a00 9 access=const type=7 value=0x20000008"};
    // The blank at the end belongs to the expected text, since texts are compared exactly.
    const QString tooLong = E("Object 0x1a00: Size of PDO exceeds the limit. ");
    QTest::newRow("classic frame: 72 bits too long") << nineBytes << 0 << QStringList{tooLong} << 1;
    // The word true does not switch CAN FD on: the frame is still measured as a classic one. The
    // row below uses 1.
    QTest::newRow("canfd_supported true is no CAN FD")
        << nineBytes + QStringList{"gen canfd_supported=true"} << 0 << QStringList{tooLong} << 1;
    // A CAN FD frame holds up to 64 bytes, so the nine bytes fit. The device type is turned into
    // an ARRAY because a CAN FD line requires it; otherwise that error would show up here.
    QTest::newRow("CAN FD frame")
        << nineBytes + QStringList{"gen canfd_supported=1", "obj 0 1000 ARRAY", "sub 0 1000 0 value=0 access=const impl=1"}
        << 0 << QStringList() << 0;
    // One static entry of a single bit: 0x20000001 is object 0x2000, sub-index 00, length 1.
    // Granularity 8 comes with it, so a row that needs another value has to set it again.
    const QStringList oneBit = {"obj 0 1400 RECORD", "sub 0 1400 0 value=1 access=const impl=1",
                                "sub 0 1400 1 type=7 value=0x200", "var 0 2000 type=1 access=rw map=1",
                                "obj 0 1600 RECORD", "sub 0 1600 0 value=1 access=const impl=1",
                                "sub 0 1600 1 access=const type=7 value=0x20000001", "desc 0 Granularity=8"};
    const QString bitwiseOff =
        E("Bitwise mapping not enabled in general settings. Correct general settings or PDO mapping.");
    const QString granularity8 =
        SW("Bitwise mapping cannot be used with a granularity of 8. Correct device description settings or PDO mapping.");
    // Two findings and one error: the clash with granularity 8 is a strong warning, the missing
    // setting an error. The value 256 is not 0, yet it does not switch bitwise mapping on.
    QTest::newRow("bitwise_mapping 256 is off")
        << oneBit + QStringList{"gen bitwise_mapping=256"} << 0 << QStringList{granularity8, bitwiseOff} << 1;
    // Both conditions have to be met: the setting is 1, and the later Granularity line replaces
    // the 8 of the shared lines.
    QTest::newRow("bitwise_mapping 1 is on")
        << oneBit + QStringList{"gen bitwise_mapping=1", "desc 0 Granularity=1"} << 0 << QStringList() << 0;
}

void TestModelCheckerCANopen::lineFrame()
{
    compareRow();
}

// The rows choose the stack folder through settings. The clean line points to a folder that fits,
// so a row has to empty or replace that path before anything about the stack is reported.
void TestModelCheckerCANopen::stackVersion_data()
{
    addRows();
    const QString info = "Info: Path to protocol stack not specified. Cannot check if generated code fits to "
                         "installed stack/framework.";
    const QString specify = "Specify path to protocol stack at Options -> Settings.";
    // With no path in any setting the check cannot decide, so it reports an information and a hint
    // where to enter the path. Neither counts as an error.
    QTest::newRow("no folder anywhere") << QStringList{"user General/costackpath=\"\""} << 0
                                        << QStringList{info, specify} << 0;
    // The own path is empty, so the one of the sibling 2.2 is taken, and its folder fits. The
    // folder under 2.3 does not fit and would give the version error of a row below; no finding
    // means that it was not used.
    QTest::newRow("sibling 2.2 used, 2.3 not read")
        << QStringList{"user General/costackpath=\"\"", "sibling 2.2 General/costackpath=@DATA@/stack-fit",
                       "sibling 2.3 General/costackpath=@DATA@/stack-old"}
        << 0 << QStringList() << 0;
    // The same proof with the roles changed: 2.4 holds the folder that does not fit and 2.3 the
    // one that does. Without 2.2 the path of 2.3 is taken, and 2.4 is left alone.
    QTest::newRow("sibling 2.4 is not read by the line check")
        << QStringList{"user General/costackpath=\"\"", "sibling 2.4 General/costackpath=@DATA@/stack-old",
                       "sibling 2.3 General/costackpath=@DATA@/stack-fit"}
        << 0 << QStringList() << 0;
    // The folder that does not fit gives a single project error.
    QTest::newRow("first mismatch only")
        << QStringList{"user General/costackpath=@DATA@/stack-old"} << 0
        << QStringList{PE("Version of installed stack does not fit. It requires tool version 3.10. Cannot generate files.")}
        << 1;
    // The message names the full folder, so the expected text has to be put together from the data
    // directory at run time.
    QTest::newRow("folder without feature files")
        << QStringList{"user General/costackpath=@DATA@/stack-empty"} << 0
        << QStringList{"Info: No *_featureinfo_*.xml file found in protocol stack folder " + dataDir()
                       + "/stack-empty. Cannot check if generated code fits to installed stack/framework."}
        << 0;
    // A folder that does not exist is reported like one without feature files: an information, no
    // error.
    QTest::newRow("missing folder")
        << QStringList{"user General/costackpath=/no/such/folder"} << 0
        << QStringList{"Info: No *_featureinfo_*.xml file found in protocol stack folder /no/such/folder. Cannot "
                       "check if generated code fits to installed stack/framework."}
        << 0;
}

void TestModelCheckerCANopen::stackVersion()
{
    compareRow();
}

void TestModelCheckerCANopen::stackSettings_data()
{
    addRows();
    const QStringList line1 =
        QStringList{"line 1", "gen receivebuffersize=32,32 transmitbuffersize=32,32"} + onLine(cleanLine, 1);
    QTest::newRow("one node-id for two lines")
        << line1 + QStringList{"gen co_node_id=5"} << 1
        << QStringList{E("CANopen basic Stack Settings: No Node-Id specified for line 1: Specify a number between 1 "
                         "and 127, or 255 for LSS or a function name like e.g. readDipSwitch in the line below.")}
        << 1;
    // An empty node-id passes when a function is named that supplies it.
    QTest::newRow("node-id function instead of a number")
        << QStringList{"gen co_node_id=\"\" co_node_id_fct=readDipSwitch"} << 0 << QStringList() << 0;
    // Each parenthesis gets its own finding, and the general finding about C names does not come
    // on top: two errors, not three.
    QTest::newRow("node-id function with parentheses")
        << QStringList{"gen co_node_id=\"\" co_node_id_fct=readDipSwitch()"} << 0
        << QStringList{E("CANopen basic Stack Settings: The name of the NodeId function may not include a (."),
                       E("CANopen basic Stack Settings: The name of the NodeId function may not include a ).")}
        << 2;
    QTest::newRow("node-id function that is no C name")
        << QStringList{"gen co_node_id=\"\" co_node_id_fct=\"read switch\""} << 0
        << QStringList{E("CANopen basic Stack Settings: The NodeId function 'read switch' of line 0 is no C function "
                         "name (an identifier that is no keyword and no name the generated files use).")}
        << 1;
    // The name is a valid C identifier, but the generated code uses it already. The check
    // therefore needs more than a test of the characters.
    QTest::newRow("node-id function named like a parameter of the start-up")
        << QStringList{"gen co_node_id=\"\" co_node_id_fct=pLoadFunction"} << 0
        << QStringList{E("CANopen basic Stack Settings: The NodeId function 'pLoadFunction' of line 0 is no C "
                         "function name (an identifier that is no keyword and no name the generated files use).")}
        << 1;
    QTest::newRow("transmit buffer of line 1 missing")
        << QStringList{"line 1", "gen co_node_id=1,2 receivebuffersize=32,32 transmitbuffersize=32"}
               + onLine(cleanLine, 1)
        << 1
        << QStringList{E("Common Settings: CAN transmit buffer size must be specified individually for each line.")}
        << 1;
    // The size 0 counts as specified, and blanks around the 8 are ignored.
    QTest::newRow("buffer sizes 0, and blanks, pass")
        << QStringList{"gen receivebuffersize=0 transmitbuffersize=\" 8 \""} << 0 << QStringList() << 0;
    // A negative size and a word are reported with the text for a missing size; there is no
    // finding of their own for a bad value.
    QTest::newRow("negative and text buffer sizes")
        << QStringList{"gen receivebuffersize=-1 transmitbuffersize=many"} << 0
        << QStringList{E("Common Settings: CAN receive buffer size must be specified individually for each line."),
                       E("Common Settings: CAN transmit buffer size must be specified individually for each line.")}
        << 2;
    // Used by the rows with nmtmaster=2, where master or slave is chosen line by line.
    const QString mlms = E("General Settings: The ML master/slave settings size must be specified individually for "
                           "each line. (e.g 0,1)");
    QTest::newRow("per-line master without list, line 1")
        << line1 + QStringList{"gen co_node_id=1,2 nmtmaster=2 co_ml_ms=1"} << 1 << QStringList{mlms} << 1;
    QTest::newRow("per-line master without list, line 0")
        << line1 + QStringList{"gen co_node_id=1,2 nmtmaster=2 co_ml_ms=1"} << 0 << QStringList() << 0;
    QTest::newRow("slave: co_ml_ms not examined")
        << line1 + QStringList{"gen co_node_id=1,2 nmtmaster=0 co_ml_ms=1"} << 1 << QStringList() << 0;
}

void TestModelCheckerCANopen::stackSettings()
{
    compareRow();
}

void TestModelCheckerCANopen::communicationObjects_data()
{
    addRows();
    // The clean line has the device type as a plain variable, which is right for classic CAN only.
    // Switching to CAN FD is enough to make it an error.
    QTest::newRow("CAN FD device type must be an array")
        << QStringList{"gen canfd_supported=1"} << 0
        << QStringList{E("Object 0x1000 (Device Type) must be an ARRAY according to the CANopen FD specification.")}
        << 1;
    // The reverse case: without CAN FD an ARRAY is refused.
    QTest::newRow("device type an array on a classic line")
        << QStringList{"del 0 1000", "obj 0 1000 ARRAY", "sub 0 1000 0 value=0 access=const impl=1"} << 0
        << QStringList{E("Object 0x1000 (Device Type) must be a VARIABLE according to the CANopen specification.")} << 1;
    // CAN FD is on, but a missing 0x1000 is reported only as missing, not also for its object
    // type. Heartbeat and guard time share one finding, since either of them is enough.
    QTest::newRow("mandatory objects missing")
        << QStringList{"del 0 1000", "del 0 1001", "del 0 1017", "gen canfd_supported=1"} << 0
        << QStringList{E("Object 0x1000 (Device Type) does not exist, but it is mandatory according to CANopen "
                         "specification."),
                       E("Object 0x1001 (Error Register) does not exist, but it is mandatory according to CANopen "
                         "specification."),
                       E("Object 0x1017 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, but one of them "
                         "is mandatory.")}
        << 3;
    // The clean line has the heartbeat only; with that deleted, guard time alone meets the rule.
    QTest::newRow("guard time instead of heartbeat")
        << QStringList{"del 0 1017", "var 0 100c type=6 access=rw"} << 0 << QStringList() << 0;
    // Four sub-indices beside sub-index 0: the count setting in the rows below is measured against
    // this 4.
    const QStringList slaves = {"obj 0 1f81 ARRAY", "sub 0 1f81 0 value=4 access=const impl=1",
                                "sub 0 1f81 1 type=7 access=rw", "sub 0 1f81 2 type=7 access=rw",
                                "sub 0 1f81 3 type=7 access=rw", "sub 0 1f81 4 type=7 access=rw"};
    // The blanks around the 5 are ignored, and 5 is one more than the four sub-indices.
    QTest::newRow("slave assignment count above sub-indices")
        << slaves + QStringList{"gen max_slave_assignment=\" 5 \""} << 0
        << QStringList{E("Object 0x1f81: Value of 'max slave Assigment count' may not exceed number of subindices of "
                         "object 0x1f81.")}
        << 1;
    // The limit itself is allowed: 4 assignments for 4 sub-indices.
    QTest::newRow("slave assignment count 4, empty, 0")
        << slaves + QStringList{"gen max_slave_assignment=4"} << 0 << QStringList() << 0;
    // Sub-index 0 is 4, which fits the highest sub-index, so no correction takes place. Sub-index
    // 3 is missing, and that gap is the only finding.
    QTest::newRow("heartbeat consumers with a gap")
        << QStringList{"obj 0 1016 ARRAY", "sub 0 1016 0 value=4 access=const impl=1", "sub 0 1016 1 type=7 access=rw",
                       "sub 0 1016 2 type=7 access=rw", "sub 0 1016 4 type=7 access=rw"}
        << 0 << QStringList{E("Object 0x1016 may not have gaps.")} << 1;
    QTest::newRow("heartbeat consumer with sub-index 0 only")
        << QStringList{"obj 0 1016 ARRAY", "sub 0 1016 0 value=0 access=const impl=1"} << 0 << QStringList() << 0;
    // Three values chosen for the two ranges: 2 fits only the wider one, 4 fits neither, and the
    // third sub-index has no value at all.
    const QStringList store = {"obj 0 1010 ARRAY", "sub 0 1010 0 value=3 access=const impl=1",
                               "sub 0 1010 1 type=7 access=rw value=0x2", "sub 0 1010 2 type=7 access=rw value=4",
                               "sub 0 1010 3 type=7 access=rw"};
    // Without storing by the application the range ends at 1, so 2 and 4 are both refused. The
    // empty value of sub-index 3 passes.
    QTest::newRow("store values without application storing")
        << store << 0
        << QStringList{E("Object 0x1010:1 only default values between 0 and 1 are supported. Enable "
                         "CO_AUTO_STORE_HANDLED_BY_APPLICATION to support other values"),
                       E("Object 0x1010:2 only default values between 0 and 1 are supported. Enable "
                         "CO_AUTO_STORE_HANDLED_BY_APPLICATION to support other values")}
        << 2;
    // The setting widens the range to 3: the value 2 of sub-index 1 now passes, 4 is still
    // refused, and the text names the new range.
    QTest::newRow("store values with application storing")
        << store + QStringList{"gen 1010autostore_by_application=1"} << 0
        << QStringList{E("Object 0x1010:2 only default values between 0 and 3 are supported.")} << 1;
    // The master setting is given in hex and still makes the line a master. The missing object is
    // only recommended, so the error count stays 0.
    QTest::newRow("master without NMT inhibit time")
        << QStringList{"gen nmtmaster=0x1"} << 0
        << QStringList{W("Object 0x102a: The object 0x102A (NMT inhibit time) is highly recommended for masters. It "
                         "may be added via 'Add Communication Service'.")}
        << 0;
    // A missing sub-index 1 is treated like an empty vendor-ID, while a missing sub-index 3 gives
    // no finding. Sub-index 0 is 2 to match the highest sub-index, which keeps a correction out of
    // the list.
    QTest::newRow("identity: no vendor-ID, no revision sub-index")
        << QStringList{"del 0 1018", "obj 0 1018 RECORD", "sub 0 1018 0 value=2 access=const impl=1",
                       "sub 0 1018 2 type=7 value=\"\""}
        << 0
        << QStringList{E("Object 0x1018-0x01: The value of subindex 1 (vendor-ID) is empty."),
                       E("Object 0x1018: The value of subindex 2 (product code) is empty.")}
        << 2;
    // These lines replace the identity values of the clean line. Two of the three findings are
    // warnings written out in full, because their markup differs from the shared warning prefix.
    // The only error is the empty revision number.
    QTest::newRow("identity: maker's vendor-ID, serial number constant, empty revision")
        << QStringList{"sub 0 1018 1 type=7 value=0x4A7", "sub 0 1018 3 type=7 value=\"\"",
                       "sub 0 1018 4 type=7 value=1 impl=1"}
        << 0
        << QStringList{"<strong>Warning: Object 0x1018-0x01: The vendor-ID 0x4a7 (Tavrin Systems GmbH) may not be "
                       "used for production. </strong>",
                       E("Object 0x1018: The value of subindex 3 (revision number) is empty."),
                       "<strong>Warning</strong>: Object 0x1018: The implementation type of subindex 4 (serial "
                       "number) is 'Managed Const'. This is not useful in most cases."}
        << 1;
    // The clean line has no 0x1014, so adding 0x1003 alone is enough for the error. The value 0 in
    // sub-index 0 is not corrected.
    QTest::newRow("error history without EMCY")
        << QStringList{"obj 0 1003 ARRAY", "sub 0 1003 0 value=0 access=rw", "sub 0 1003 1 type=7"} << 0
        << QStringList{E("Object 0x1003: This object can only be used, if object 0x1014 exists as well.")} << 1;
    QTest::newRow("emergency consumer of 0 and of a formula")
        << QStringList{"obj 0 1028 ARRAY", "sub 0 1028 0 value=2 access=const impl=1",
                       "sub 0 1028 1 type=7 access=rw value=0x81", "sub 0 1028 2 type=7 access=rw value=$NODEID+0x80"}
        << 0 << QStringList{E("Object 0x1028-2: The value of this sub index may not be 0x00000000.")} << 1;
}

void TestModelCheckerCANopen::communicationObjects()
{
    compareRow();
}

void TestModelCheckerCANopen::pdoMapping_data()
{
    addRows();
    // RPDO 0x1600 and TPDO 0x1a00 with their communication objects, and
    // mappable objects of 8 and 16 bits in every access type.
    const QStringList pdos = {
        "obj 0 1400 RECORD", "sub 0 1400 0 value=1 access=const impl=1", "sub 0 1400 1 type=7 value=0x200",
        "obj 0 1800 RECORD", "sub 0 1800 0 value=1 access=const impl=1", "sub 0 1800 1 type=7 value=0x180",
        "var 0 2000 type=5 access=rw map=1", "var 0 2001 type=6 access=rw map=1", "var 0 2002 type=5 access=wo map=1",
        "var 0 2003 type=5 access=const map=1", "var 0 2004 type=5 access=rw map=0",
        "obj 0 1600 RECORD", "obj 0 1a00 RECORD"};
    // The entries match their objects exactly: 0x20000008 is 8 bits of the 8-bit object 0x2000,
    // and 0x20010010 is 0x10, that is 16, bits of the 16-bit object 0x2001.
    QTest::newRow("two fitting entries")
        << pdos + QStringList{"sub 0 1600 0 value=2 access=const impl=1", "sub 0 1600 1 access=const type=7 value=0x20000008",
                              "sub 0 1600 2 access=const type=7 value=0x20010010", "sub 0 1a00 0 value=1 access=const impl=1",
                              "sub 0 1a00 1 access=const type=7 value=0x20000008"}
        << 0 << QStringList() << 0;
    // 0x20000108 asks for sub-index 01 of object 0x2000, which only has sub-index 00. The object
    // exists, so the finding has to name the sub-index too.
    QTest::newRow("entry of a missing sub-index")
        << pdos + QStringList{"sub 0 1600 0 value=1 access=const impl=1", "sub 0 1600 1 access=const type=7 value=0x20000108",
                              "sub 0 1a00 0 value=1 access=const impl=1", "sub 0 1a00 1 access=const type=7 value=0x20000008"}
        << 0 << QStringList{E("Object 0x1600: The mapped object 0x2000:01 does not exist.")} << 1;
    // 0x50008 is a dummy entry, index 0x0005 with 8 bits, and passes. Entry 2 is writable among
    // constants, and its target is const, which an RPDO cannot write. Entry 3 takes 8 of the 16
    // bits of 0x2001, only a warning. Entry 4 asks for 16 bits of an 8-bit object that is not
    // mappable. The TPDO maps a write-only object. Six findings, five errors.
    QTest::newRow("dummy entries, mixed access, size, mapping, direction")
        << pdos + QStringList{"sub 0 1600 0 value=4 access=const impl=1", "sub 0 1600 1 access=const type=7 value=0x50008",
                              "sub 0 1600 2 access=rw type=7 value=0x20030008", "sub 0 1600 3 access=const type=7 value=0x20010008",
                              "sub 0 1600 4 access=const type=7 value=0x20040010",
                              "sub 0 1a00 0 value=1 access=const impl=1", "sub 0 1a00 1 access=const type=7 value=0x20020008"}
        << 0
        << QStringList{E("Object 0x1600: All subindices of a PDO mapping object must have the same access type. (const "
                         "for static mapping or rw for dynamic mapping"),
                       E("Object 0x1600: The access right of the mapped object 0x2003:00 does not fit for an RPDO."),
                       W("Object 0x1600: The size of the mapped object 0x2001:00 is too small."),
                       E("Object 0x1600: PDO mapping is not allowed for object 0x2004:00."),
                       E("Object 0x1600: The size of the mapped object 0x2004:00 is too large."),
                       E("Object 0x1a00: The access right of the mapped object 0x2002:00 does not fit for a TPDO.")}
        << 5;
    // Dynamic mappings keep their entry count, which the object pass would
    // otherwise correct.
    QTest::newRow("entries above n: tested, not counted in length")
        << pdos + QStringList{"desc 0 Granularity=8", "sub 0 1600 0 value=1 access=rw", "sub 0 1600 1 access=rw type=7 value=0x20000040",
                              "sub 0 1600 2 access=rw type=7 value=0x20000040",
                              "sub 0 1a00 0 value=1 access=const impl=1", "sub 0 1a00 1 access=const type=7 value=0x20000008"}
        << 0
        << QStringList{E("Object 0x1600: The size of the mapped object 0x2000:00 is too large."),
                       E("Object 0x1600: The size of the mapped object 0x2000:00 is too large.")}
        << 2;
    // The writable sub-index 0 says 3 but only two entries exist. In a dynamic mapping this is
    // reported and not corrected. The 255 of 0x1a00 marks a multiplexed PDO, so it passes without
    // any entry.
    QTest::newRow("entry count above entries, 255 passes")
        << pdos + QStringList{"desc 0 Granularity=8", "sub 0 1600 0 value=3 access=rw", "sub 0 1600 1 access=rw type=7 value=0x20000008",
                              "sub 0 1600 2 access=rw type=7 value=0x20000008", "sub 0 1a00 0 value=255 access=const impl=1"}
        << 0 << QStringList{E("Object 0x1600:  Invalid number of mapping entries.")} << 1;
    // Mapping and communication objects of a PDO lie 0x200 apart: 0x1601 needs 0x1401.
    QTest::newRow("mapping object without communication object")
        << QStringList{"var 0 2000 type=5 access=rw map=1", "obj 0 1601 RECORD", "sub 0 1601 0 value=1 access=const impl=1",
                       "sub 0 1601 1 access=const type=7 value=0x20000008"}
        << 0 << QStringList{E("Object 0x1601: The corresponding PDO communication parameter object 0x1401 does not exist.")} << 1;
    // The entry 0x90000008 has its highest bit set and would be negative as a signed 32-bit
    // number. The finding must still name 0x9000, so entries have to be read as unsigned.
    QTest::newRow("object at 0x8000 or above")
        << QStringList{"obj 0 1801 RECORD", "sub 0 1801 0 value=1 access=const impl=1", "sub 0 1801 1 type=7 value=0x181",
                       "obj 0 1a01 RECORD", "sub 0 1a01 0 value=1 access=const impl=1",
                       "sub 0 1a01 1 access=const type=7 value=0x90000008"}
        << 0 << QStringList{E("Object 0x1a01: The mapped object 0x9000:00 does not exist.")} << 1;
    // Two entries exist but the writable count is 0, so the PDO is dynamic and maps nothing. The
    // order of the lines matters: one row cuts the last two off.
    const QStringList emptyDynamic = {"desc 0 Granularity=8", "var 0 2000 type=5 access=rw map=1",
                                      "obj 0 1802 RECORD", "sub 0 1802 0 value=1 access=const impl=1",
                                      "sub 0 1802 1 type=7 value=$NODEID+0x380", "obj 0 1a02 RECORD",
                                      "sub 0 1a02 0 value=0 access=rw", "sub 0 1a02 1 access=rw type=7 value=0x20000008",
                                      "sub 0 1a02 2 access=rw type=7 value=0x20000008"};
    // A PDO without active entries is switched off by setting bit 31 of its COB-ID: 0x380 becomes
    // 0x80000380. The $NODEID part of the formula stays in front.
    QTest::newRow("empty dynamic TPDO among the first four")
        << emptyDynamic << 0
        << QStringList{C("1802", "The COB-ID of this PDO has been disabled ($NODEID+0x80000380), because it does not "
                                 "contain active mapping entries.")}
        << 0;
    // The same fixture moved to 0x1804 and 0x1a04. Only the numbers change, yet the COB-ID is left
    // alone from the fifth PDO on. The list is copied first because replaceInStrings changes the
    // list it is called on.
    QTest::newRow("empty dynamic fifth TPDO")
        << QStringList(emptyDynamic).replaceInStrings("1802", "1804").replaceInStrings("1a02", "1a04") << 0
        << QStringList() << 0;
    // The first seven lines leave out both entries, so the mapping object has sub-index 0 only.
    // That is an error in addition to the disabled COB-ID.
    QTest::newRow("empty dynamic TPDO without entries")
        << QStringList(emptyDynamic.mid(0, 7)) << 0
        << QStringList{E("Object 0x1a02 of line 0: The PDO mapping table does not contain any mapped object."),
                       C("1802", "The COB-ID of this PDO has been disabled ($NODEID+0x80000380), because it does not "
                                 "contain active mapping entries.")}
        << 1;
    // 0x10001 is a dummy entry, index 0x0001 with a length of 1 bit. It maps no object of the
    // line, but it still needs the setting for bitwise mapping.
    QTest::newRow("dummy of 1 bit is bitwise mapping")
        << QStringList{"obj 0 1400 RECORD", "sub 0 1400 0 value=1 access=const impl=1", "sub 0 1400 1 type=7 value=0x200",
                       "obj 0 1600 RECORD", "sub 0 1600 0 value=1 access=const impl=1",
                       "sub 0 1600 1 access=const type=7 value=0x10001"}
        << 0
        << QStringList{E("Bitwise mapping not enabled in general settings. Correct general settings or PDO mapping.")}
        << 1;
}

void TestModelCheckerCANopen::pdoMapping()
{
    compareRow();
}

void TestModelCheckerCANopen::pdoCommunicationAndSrdo_data()
{
    addRows();
    // TPDO 0x1800 has no mapping object, while 0x1801 has one with 255 and needs no entries.
    // Sub-index 1 of 0x1800 lacks the default flag and sub-index 2 of 0x1801 has wdte=0: each
    // gives a hint. Sub-index 2 of 0x1800 with wdte=2 gives none, although its hasdef is 0.
    QTest::newRow("TPDO without mapping object, hints")
        << QStringList{"obj 0 1800 RECORD", "sub 0 1800 0 value=2 access=const impl=1",
                       "sub 0 1800 1 type=7 value=0x180 hasdef=0", "sub 0 1800 2 value=254 wdte=2 hasdef=0",
                       "obj 0 1801 RECORD", "sub 0 1801 0 value=2 access=const impl=1", "sub 0 1801 1 type=7 value=0x181",
                       "sub 0 1801 2 value=254 wdte=0", "obj 0 1a01 RECORD", "sub 0 1a01 0 value=255 access=const impl=1"}
        << 0
        << QStringList{E("Object 0x1800: The corresponding PDO mapping object 0x1a00 does not exist."),
                       H("Subindex 1 of 0x1800 should have its default value in the EDS file."),
                       H("Subindex 2 of 0x1801 should have its default value in the EDS file.")}
        << 1;
    // The two times have different units: the inhibit time counts in 0.1 ms, so 100 is 10 ms,
    // while the event timer counts in ms, so 10 is 10 ms as well.
    const QStringList timers = {"obj 0 1801 RECORD", "sub 0 1801 0 value=5 access=const impl=1",
                                "sub 0 1801 1 type=7 value=0x181", "sub 0 1801 3 type=6 value=100",
                                "sub 0 1801 5 type=6 value=10", "obj 0 1a01 RECORD",
                                "sub 0 1a01 0 value=255 access=const impl=1"};
    const QString timerWarning =
        SW("Subindex 3 and 5 of 0x1801: Event timer value should be greater than inhibit time value.");
    // Equal times already give the warning, as the event timer has to be greater. A comparison of
    // the raw numbers, 10 and 100, would not tell this limit from others.
    QTest::newRow("event timer 10 ms, inhibit 10 ms") << timers << 0 << QStringList{timerWarning} << 0;
    // The added line replaces the timer of the shared list. 11 ms is the first whole value above
    // the 10 ms inhibit time.
    QTest::newRow("event timer 11 ms") << timers + QStringList{"sub 0 1801 5 type=6 value=11"} << 0 << QStringList() << 0;
    // An event timer of 0 is switched off, so it is not compared although 0 is below 10 ms.
    QTest::newRow("event timer 0") << timers + QStringList{"sub 0 1801 5 type=6 value=0"} << 0 << QStringList() << 0;
    // 99 is 9.9 ms, just below the 10 ms timer. Rounding it to whole milliseconds could bring the
    // warning back.
    QTest::newRow("inhibit 9.9 ms") << timers + QStringList{"sub 0 1801 3 type=6 value=99"} << 0 << QStringList() << 0;
    // Mapping objects of SRDOs lie 0x80 above their communication objects: 0x1301 needs 0x1381.
    QTest::newRow("SRDO without mapping object")
        << QStringList{"obj 0 1301 RECORD", "sub 0 1301 0 value=0 access=const impl=1"} << 0
        << QStringList{E("Object 0x1301: The corresponding SRDO mapping object 0x1381 does not exist.")} << 1;
    // The empty entry 0 is looked up like any other and named 0x0000:00. Object 0x2000 breaks two
    // rules and gets two findings, for its implementation and for its mapping flag. Entry 4 points
    // to an application variable with mapping enabled and passes, so four entries give four
    // errors.
    QTest::newRow("SRDO entries: empty, managed unmappable, high index, fitting")
        << QStringList{"var 0 2000 type=5 access=rw impl=0 map=0", "var 0 2001 type=5 access=rw impl=2 var=v map=1",
                       "obj 0 1381 RECORD", "sub 0 1381 0 value=4 access=const impl=1",
                       "sub 0 1381 1 type=7 access=const value=0", "sub 0 1381 2 type=7 access=const value=0x20000008",
                       "sub 0 1381 3 type=7 access=const value=0x80000008",
                       "sub 0 1381 4 type=7 access=const value=0x20010008"}
        << 0
        << QStringList{E("Object 0x1381: The object 0x0000:00 mapped into an SRDO does not exist."),
                       E("Object 0x1381: The object 0x2000:00 mapped into an SRDO must be an application variable."),
                       E("Object 0x1381: The PDO mapping must be enabled for object 0x2000:00 to use it in an SRDO."),
                       E("Object 0x1381: The object 0x8000:00 mapped into an SRDO does not exist.")}
        << 4;
}

void TestModelCheckerCANopen::pdoCommunicationAndSrdo()
{
    compareRow();
}

void TestModelCheckerCANopen::correctionsReachCachedRecords()
{
    // The run caches every sub-object before the check; the generators of
    // the same run read the corrected values from that cache.
    build(*mDb, cleanLine
                    + QStringList{"obj 0 2000 ARRAY", "sub 0 2000 0 value=1 access=const impl=0", "sub 0 2000 1",
                                  "sub 0 2000 2", "desc 0 Granularity=8", "obj 0 1800 RECORD",
                                  "sub 0 1800 0 value=1 access=const impl=1", "sub 0 1800 1 type=7 value=0x180",
                                  "obj 0 1a00 RECORD", "sub 0 1a00 0 value=0 access=rw"});
    // The records are cached before the check, so a correction that went only to the stored data
    // would leave old values here.
    mDb->cacheAllSubs(0, 0);
    bool corrected = false;
    // The empty fixture leaves the prepared database as it is; only the check runs.
    const CheckRun result = check({}, 0, &corrected);
    QVERIFY(corrected);
    QCOMPARE(result.findings.size(), 4); // sub 0 value, Managed Const, empty table, COB-ID

    ObjectDataBase::SUBINDEX_DATA_T sub0;
    QVERIFY(mDb->getSubIndexData(0, 0x2000, 0, sub0));
    // The count was 1 and the highest sub-index is 2.
    QCOMPARE(sub0.defaultvalue, QString("2"));
    QCOMPARE(int(sub0.implementation), 1);
    // 0x180 with bit 31 set, because the dynamic mapping object 0x1a00 has no entries.
    QCOMPARE(mDb->getSubIndexValue(0, 0x1800, 1), QString("0x80000180"));
    // With the cache dropped, the same questions are answered from the stored data. Both halves
    // are needed: the first shows that the cache was updated, the second that the correction was
    // saved.
    mDb->clearAllCachedSubs();
    QVERIFY(mDb->getSubIndexData(0, 0x2000, 0, sub0));
    QCOMPARE(sub0.defaultvalue, QString("2"));
    QCOMPARE(int(sub0.implementation), 1);
    QCOMPARE(mDb->getSubIndexValue(0, 0x1800, 1), QString("0x80000180"));

    // A second check finds nothing left to correct.
    bool again = false;
    // The flag starts as false and is only turned on by a correction. If a stored value did not
    // satisfy its own rule, each run would correct it again.
    check({}, 0, &again);
    QVERIFY(!again);
}

void TestModelCheckerCANopen::correctionsOfManyObjectsStored()
{
    // The corrections of a line are stored together after the object pass:
    // every one reaches the file, each with its change notice.
    QStringList fixture = cleanLine;
    // Each of the three arrays needs two corrections: the count 5 becomes 2, the highest
    // sub-index, and the implementation 0 becomes 1.
    for (int i = 0; i < 3; ++i) {
        const QString index = QString::number(0x2000 + i, 16);
        fixture << "obj 0 " + index + " ARRAY" << "sub 0 " + index + " 0 value=5 access=const impl=0"
                << "sub 0 " + index + " 1" << "sub 0 " + index + " 2";
    }
    build(*mDb, fixture);
    QList<ObjectDataBase::ChangeSet> notices;
    // Connected after the build, so the notices of creating the objects are not in the list, and
    // those found below come from the check.
    connect(mDb.get(), &ObjectDataBase::updateNotify, this,
            [&notices](const ObjectDataBase::ChangeSet &change) { notices << change; });
    bool corrected = false;
    const CheckRun result = check({}, 0, &corrected);
    QVERIFY(corrected);
    QCOMPARE(result.errors, quint32(0));
    // Two corrections for each of three objects; none of them counts as an error.
    QCOMPARE(result.findings.size(), 6);
    // The values below have to come from the stored data, otherwise a correction that stayed in
    // the cache would pass.
    mDb->clearAllCachedSubs();
    for (int i = 0; i < 3; ++i) {
        const quint16 index = quint16(0x2000 + i);
        ObjectDataBase::SUBINDEX_DATA_T sub0;
        QVERIFY(mDb->getSubIndexData(0, index, 0, sub0));
        QCOMPARE(sub0.defaultvalue, QString("2"));
        QCOMPARE(int(sub0.implementation), 1);
        QVERIFY(notices.contains(ObjectDataBase::ChangeSet(ObjectDataBase::ChangeSet::SubIndexChanged, 0, index, 0)));
    }
}

void TestModelCheckerCANopen::longLineReadInRanges()
{
    // A line that the run has not cached is read a range of objects at a
    // time: over several ranges it gives the findings and corrections of
    // the line read whole, in the same order.
    QStringList fixture = cleanLine;
    // Switched off so that each sub-index with a limit gives a warning. This puts findings on all
    // objects, and a changed order at the border between two ranges would be noticed.
    fixture << "gen limit_check=0";
    for (int i = 0; i < 700; ++i) {
        const QString index = QString::number(0x2000 + i, 16);
        fixture << "obj 0 " + index + " ARRAY" << "sub 0 " + index + " 0 value=9 access=const impl=0";
        // Seven sub-indices with a limit, while sub-index 0 claims 9: the count will be corrected
        // to 7.
        for (int sub = 1; sub <= 7; ++sub)
            fixture << "sub 0 " + index + " " + QString::number(sub) + " limit=1 up=100";
    }
    // A second database with the same content. The check corrects what it reads, so both ways need
    // their own untouched copy.
    std::unique_ptr<ObjectDataBase> whole(new ObjectDataBase);
    QVERIFY(whole->createNewDataBase());
    build(*whole, fixture);
    // Caching the line beforehand makes the check read it whole; the database of the other run is
    // left without a cache.
    whole->cacheAllSubs(0, 0);
    ModelChecker wholeChecker;
    bool wholeCorrected = false;
    const CheckRun fromCache = run(wholeChecker, [&](ModelChecker &c) {
        return c.startCANopenCheck(0, whole.get(), wholeCorrected);
    });

    bool corrected = false;
    const CheckRun inRanges = check(fixture, 0, &corrected);
    // Both runs have to correct something, or the comparison of the stored values would mean
    // little.
    QVERIFY(corrected && wholeCorrected);
    // Each object should give two corrections and seven limit warnings, together 6300 findings.
    // The bound of 5600 makes sure that two short or empty lists do not pass as equal.
    QVERIFY(inRanges.findings.size() > 700 * 8);
    QCOMPARE(inRanges.findings, fromCache.findings);
    QCOMPARE(inRanges.errors, fromCache.errors);
    // Had the check filled the cache for the whole line, both runs would have used the same path
    // and the comparison would prove nothing about ranges.
    QVERIFY(!mDb->hasCompleteSubCache(0));
    // The first object, one from the middle and the last, so that corrections from different parts
    // of the line are looked at.
    for (const quint16 index : {quint16(0x2000), quint16(0x2000 + 349), quint16(0x2000 + 699)}) {
        ObjectDataBase::SUBINDEX_DATA_T sub0;
        QVERIFY(mDb->getSubIndexData(0, index, 0, sub0));
        QCOMPARE(sub0.defaultvalue, QString("7"));
        QCOMPARE(int(sub0.implementation), 1);
    }
}

void TestModelCheckerCANopen::noCorrectionWhenDisabled()
{
    // With corrections switched off nothing changes and nothing is said
    // about the corrections; the findings that remain are those that are
    // not corrections.
    bool corrected = false;
    // The same objects as in correctionsReachCachedRecords(), where they give four findings. The
    // setting is a user setting, and init() resets it for the next test.
    const CheckRun result =
        check(cleanLine
                  + QStringList{"user General/disableautocorrection=true", "obj 0 2000 ARRAY",
                                "sub 0 2000 0 value=1 access=const impl=0", "sub 0 2000 1", "sub 0 2000 2",
                                "desc 0 Granularity=8", "obj 0 1800 RECORD",
                                "sub 0 1800 0 value=1 access=const impl=1", "sub 0 1800 1 type=7 value=0x180",
                                "obj 0 1a00 RECORD", "sub 0 1a00 0 value=0 access=rw"},
              0, &corrected);
    QVERIFY(!corrected);
    // Three of the four findings were corrections and are gone. The empty mapping table remains,
    // as the check cannot repair it.
    QCOMPARE(result.findings,
             QStringList{E("Object 0x1a00 of line 0: The PDO mapping table does not contain any mapped object.")});
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    QVERIFY(mDb->getSubIndexData(0, 0x2000, 0, sub0));
    // All three values are as the fixture wrote them: count, implementation and COB-ID.
    QCOMPARE(sub0.defaultvalue, QString("1"));
    QCOMPARE(int(sub0.implementation), 0);
    QCOMPARE(mDb->getSubIndexValue(0, 0x1800, 1), QString("0x180"));
}

void TestModelCheckerCANopen::linesStartFresh()
{
    // Two lines in one checker: the second count does not include the
    // first's errors, the corrected flag keeps its true, and the database
    // keeps the description line of the last check.
    build(*mDb, cleanLine
                    + QStringList{"line 2", "gen co_node_id=1,1 receivebuffersize=1,1,1 transmitbuffersize=1,1,1",
                                  "obj 0 2000 ARRAY", "sub 0 2000 0 value=0 access=const impl=1", "sub 0 2000 1",
                                  "desc 2 Granularity=8"});
    ModelChecker checker;
    bool corrected = false;
    // The count 0 of object 0x2000 is corrected to 1, so this run sets the flag without adding an
    // error.
    const CheckRun first = run(checker, [&](ModelChecker &c) { return c.startCANopenCheck(0, mDb.get(), corrected); });
    QVERIFY(corrected);
    QCOMPARE(first.errors, quint32(0));
    const CheckRun second = run(checker, [&](ModelChecker &c) { return c.startCANopenCheck(2, mDb.get(), corrected); });
    QVERIFY(corrected);
    QCOMPARE(second.errors, quint32(5)); // node-id, three mandatory objects and the vendor-ID of line 2
    QCOMPARE(mDb->getDescriptionSettingsValue("Granularity"), QString("8"));
}

// The test class is declared in this source, so its moc output has to be included after it;
// without that the slots would not be found.
QTEST_MAIN(TestModelCheckerCANopen)
#include "tst_modelchecker_canopen.moc"
