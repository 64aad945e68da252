/*
 * Runs the project-wide check of ModelChecker on small projects and compares its findings, error
 * count and one stored setting with expected values. The check helper turns fixture lines into
 * project data in the current database, runs a new checker on it and returns the result. The group
 * test compares a fixture file with a golden result, the table rows hold fixture and findings side
 * by side, and the last test checks one database twice. The edition comes from the application
 * name, which is global to the process, so init sets it again, with a new database, before each
 * test function and row.
 */
#include "modelchecker.h"
#include "objectdatabase.h"

#include "data/checker/checkerfixture.h"

#include <QtTest>

using namespace checkerfixture;

namespace {

// Objects at namespace scope in different translation units are initialised in no fixed order, so
// a string built here at start-up could read a prefix before it exists. A call at run time cannot.
QString PE(const QString &text) { return ModelChecker::ProjectErrorPrefix + text; }
QString H(const QString &text) { return ModelChecker::HintPrefix + text; }

// Functions, not constants: the prefixes are statics of the library.
QString udsError() { return PE("UDS server and UDS client together on one line is not possible."); }
QString timerError() { return PE("Timer interval not set in Common Settings -> Hardware/Target."); }
QString blockError() { return PE("CANopen SDO block size may not exceed 127."); }

} // namespace

// The check of the settings that concern the whole project.
class TestModelCheckerProject : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void group();
    void rules_data();
    void rules();
    void hintsOnlyOnce();

private:
    CheckRun check(const QStringList &fixture);
    // Owned here and replaced by init. The checker gets the raw pointer, but it is a local of
    // check and gone before the next replacement.
    std::unique_ptr<ObjectDataBase> mDb;
};

void TestModelCheckerProject::init()
{
    // The default for tests that set no edition themselves; without it the name from the last
    // rules row would stay in force.
    QCoreApplication::setApplicationName("J1939 Corvane");
    mDb.reset(new ObjectDataBase);
    QVERIFY(mDb->createNewDataBase());
}

CheckRun TestModelCheckerProject::check(const QStringList &fixture)
{
    build(*mDb, fixture);
    ModelChecker checker;
    return run(checker, [this](ModelChecker &c) { return c.startGlobalCheck(mDb.get()); });
}

void TestModelCheckerProject::group()
{
    // Every rule at once: the largest count is 3.
    const QStringList fixture = readLines(dataDir() + "/project.fixture");
    // Stops when no lines were read, so that a missing fixture shows as such and not as a
    // difference from the golden result.
    QVERIFY(!fixture.isEmpty());
    compareGolden(check(fixture), "project");
}

void TestModelCheckerProject::rules_data()
{
    // Rows stream their values in the order of these columns, and the types must match. A bare
    // string literal fits the QString columns because QtTest converts it.
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<QStringList>("findings");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QString>("previousAfter"); // PreviousToolVersion after the check

    // Put in front of the fixture in the rows below so that the timer error stays out of their
    // findings; the row without an interval leaves it out.
    const QStringList timer = {"gen co_timer_interval=10000"};
    const QString j1939 = "J1939 Corvane";
    const QString canopen = "CANopen Corvane";
    QTest::newRow("nothing to find") << j1939 << timer << QStringList() << 0 << "";
    QTest::newRow("no timer interval") << j1939 << QStringList() << QStringList{timerError()} << 1 << "";
    // With a single line the two support flags decide: the error is expected although the server
    // is inactive and the client count is 0.
    QTest::newRow("one line, server and client, whatever the line says")
        << j1939 << timer + QStringList{"gen udsserver_supported=1 udsclient_supported=1 uds_server_active=0 uds_client_cnt=0"}
        << QStringList{udsError()} << 1 << "";
    // 256 is 0x100 and its low 8 bits are 0, so the server flag counts as off and the client flag
    // alone gives no finding.
    QTest::newRow("256 reads as not supported")
        << j1939 << timer + QStringList{"gen udsserver_supported=256 udsclient_supported=1"} << QStringList() << 0 << "";
    QTest::newRow("two lines, both on line 1")
        << j1939
        << timer + QStringList{"line 1", "gen udsserver_supported=1 udsclient_supported=1 uds_server_active=1,1 "
                                         "uds_client_cnt=0,2"}
        << QStringList{udsError()} << 1 << "";
    QTest::newRow("two lines, server on 0, clients on 1")
        << j1939
        << timer + QStringList{"line 1", "gen udsserver_supported=1 udsclient_supported=1 uds_server_active=1,0 "
                                         "uds_client_cnt=0,2"}
        << QStringList() << 0 << "";
    // If node 254 counted as a second line, the zeros would decide per line and clear the error.
    // It is expected, so the single-line rule applies.
    QTest::newRow("clipboard node is no line")
        << j1939
        << timer + QStringList{"line 254", "gen udsserver_supported=1 udsclient_supported=1 uds_server_active=0 "
                                           "uds_client_cnt=0"}
        << QStringList{udsError()} << 1 << "";
    // After a hint the stored version is expected to be empty, which is what keeps the hint from
    // coming back at the next check.
    QTest::newRow("3.6.2 in the J1939 edition")
        << j1939 << timer + QStringList{"misc PreviousToolVersion=3.6.2"}
        << QStringList{H("Add <font color='red'>co_common.c, co_memcpy.c and co_mapping.c</font> to your project or "
                         "Makefile.")}
        << 0 << "";
    QTest::newRow("3.6 in the CANopen edition")
        << canopen << timer + QStringList{"misc PreviousToolVersion=3.6"}
        << QStringList{H("Add <font color='red'>co_common.c and co_memcpy.c</font> to your project or Makefile.")} << 0
        << "";
    QTest::newRow("3.8.0 with a UDS server in the CANopen edition")
        << canopen << timer + QStringList{"misc PreviousToolVersion=3.8.0", "gen udsserver_supported=1"}
        << QStringList{H("Add <font color='red'>co_memcpy.c</font> to your project or Makefile."),
                       H("Add <font color='red'>uds_init.c</font> to your project or Makefile.")}
        << 0 << "";
    QTest::newRow("3.7 in the J1939 edition")
        << j1939 << timer + QStringList{"misc PreviousToolVersion=3.7.4"}
        << QStringList{H("Add <font color='red'>co_memcpy.c and co_mapping.c</font> to your project or Makefile.")} << 0
        << "";
    // No hint is due for this version, so the stored value stays as it was, unlike in the rows
    // with a hint.
    QTest::newRow("3.9.1 stays") << j1939 << timer + QStringList{"misc PreviousToolVersion=3.9.1"} << QStringList() << 0
                                 << "3.9.1";
    QTest::newRow("2.5.0 stays") << j1939 << timer + QStringList{"misc PreviousToolVersion=2.5.0"} << QStringList() << 0
                                 << "2.5.0";
    QTest::newRow("block size 127") << j1939 << timer + QStringList{"gen sdo_blocktransfer_block_size=127"}
                                    << QStringList() << 0 << "";
    QTest::newRow("block size 0x7F") << j1939 << timer + QStringList{"gen sdo_blocktransfer_block_size=0x7F"}
                                     << QStringList() << 0 << "";
    QTest::newRow("block size 128") << j1939 << timer + QStringList{"gen sdo_blocktransfer_block_size=128"}
                                    << QStringList{blockError()} << 1 << "";
    // 300 is 0x12C with the low byte 44. Cut to 8 bits it would pass the limit of 127, so the full
    // value has to be compared.
    QTest::newRow("block size 300") << j1939 << timer + QStringList{"gen sdo_blocktransfer_block_size=300"}
                                    << QStringList{blockError()} << 1 << "";
    QTest::newRow("block size not a number") << j1939 << timer + QStringList{"gen sdo_blocktransfer_block_size=many"}
                                             << QStringList() << 0 << "";
    QTest::newRow("security levels: literals and identifiers pass")
        << j1939 << timer + QStringList{"uds 0 27 levels=\"1, 0x3u,LEVEL_2\"", "uds 0 2e active=0 levels=\"a b\""}
        << QStringList() << 0 << "";
    QTest::newRow("security levels that are no C")
        << j1939 << timer + QStringList{"uds 0 27 levels=\"1,2);\"", "uds 0 31 levels=\"1,,2\""}
        << QStringList{"<strong>Warning: </strong>Line 0, UDS service 0x27: the security levels '1,2);' are not C "
                       "integer literals or identifiers.",
                       "<strong>Warning: </strong>Line 0, UDS service 0x31: the security levels '1,,2' are not C "
                       "integer literals or identifiers."}
        << 0 << "";
    // Findings are shown as markup, so angle brackets from project data must be escaped, or the
    // text would act as a tag and be missing from the message.
    QTest::newRow("security level text is escaped")
        << j1939 << timer + QStringList{"uds 0 27 levels=\"<b>\""}
        << QStringList{"<strong>Warning: </strong>Line 0, UDS service 0x27: the security levels '&lt;b&gt;' are not C "
                       "integer literals or identifiers."}
        << 0 << "";
}

void TestModelCheckerProject::rules()
{
    QFETCH(QString, edition);
    QFETCH(QStringList, fixture);
    QFETCH(QStringList, findings);
    QFETCH(int, errors);
    QFETCH(QString, previousAfter);
    // Replaces the name set by init and has to come before the check.
    QCoreApplication::setApplicationName(edition);
    const CheckRun result = check(fixture);
    QCOMPARE(result.findings, findings);
    QCOMPARE(result.errors, quint32(errors));
    QCOMPARE(mDb->getMiscSettingsValue("PreviousToolVersion"), previousAfter);
}

void TestModelCheckerProject::hintsOnlyOnce()
{
    QCOMPARE(check({"gen co_timer_interval=1", "misc PreviousToolVersion=3.6.2"}).findings.size(), 1);
    // The empty fixture adds nothing, so this runs on the data of the first call. The timer
    // interval must still be there, or its error would appear, while the previous version has been
    // cleared and gives no second hint.
    QCOMPARE(check({}).findings, QStringList());
}

QTEST_MAIN(TestModelCheckerProject)
#include "tst_modelchecker_project.moc"
