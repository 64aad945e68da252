#include "modelchecker.h"
#include "objectdatabase.h"

#include "data/checker/checkerfixture.h"

#include <QtTest>

using namespace checkerfixture;

namespace {

QString PE(const QString &text) { return ModelChecker::ProjectErrorPrefix + text; }

// The two findings that close a check with errors.
QStringList closing()
{
    // Adjacent literals are joined, so this list has two entries, split at the comma after the
    // word modules. The line break at the end is part of the compared text.
    return {"The features of the stack are either limited by the stack version (Slave basic, Master/Slave, Manager) "
            "and licensed extension modules",
            "or in case of a pre-compiled binary package by the library itself. Please contact "
            "stack-support@tavrin.example for any questions.\n"};
}

} // namespace

// The check of a CANopen line against the feature limits of the installed
// stack. The folder stack-fit holds two fitting feature files whose limits
// merge to: 4 SDO servers and clients, 4 transmit and receive PDOs, 2
// emergency and heartbeat consumers, dynamic mapping, SYNC producer, NMT
// master and slave, LSS slave; no MPDO, SRDO, SYNC consumer, LSS master,
// bootup or configuration manager.
class TestModelCheckerStack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void group();
    void limits_data();
    void limits();
    void limitsOnlyGrow();

private:
    CheckRun check(ModelChecker &checker, const QStringList &fixture);
    std::unique_ptr<ObjectDataBase> mDb;
};

void TestModelCheckerStack::initTestCase()
{
    // Feature files name the tool version they require. With 3.11.1 a file asking for 3.11 fits,
    // as in limitsOnlyGrow, while stack-old asks for 3.10 and is refused.
    QCoreApplication::setApplicationVersion("3.11.1");
}

void TestModelCheckerStack::init()
{
    // Settings outlive a test function, so a folder left by one row would be found by the next and
    // break the row that expects no folder.
    resetSettings();
    mDb.reset(new ObjectDataBase);
    QVERIFY(mDb->createNewDataBase());
}

CheckRun TestModelCheckerStack::check(ModelChecker &checker, const QStringList &fixture)
{
    // Must come before the run, since the check reads the stack folder and the project data that
    // this puts in place.
    build(*mDb, fixture);
    return run(checker, [this](ModelChecker &c) { return c.startCANopenFeatureCheck(0, mDb.get()); });
}

void TestModelCheckerStack::group()
{
    ModelChecker checker;
    const QStringList fixture = readLines(dataDir() + "/stack.fixture");
    QVERIFY(!fixture.isEmpty());
    compareGolden(check(checker, fixture), "stack");
}

void TestModelCheckerStack::limits_data()
{
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<QStringList>("findings"); // without the closing findings
    // -1 marks a row whose check ends before the limits are compared. For it limits expects
    // exactly one error and no closing findings.
    QTest::addColumn<int>("errors");

    // The placeholder stands for the test data directory, which the last row spells out with
    // dataDir() in its expected text.
    const QString fit = "user General/costackpath=@DATA@/stack-fit";
    const QStringList slave = {fit, "gen nmtmaster=0"};
    QTest::newRow("within the limits") << slave << QStringList() << 0;
    QTest::newRow("three SDO servers: the larger limit of two files")
        << slave + QStringList{"obj 0 1200 RECORD", "obj 0 1201 RECORD", "obj 0 1202 RECORD"} << QStringList() << 0;
    QTest::newRow("five SDO servers and clients, TPDOs, RPDOs")
        << slave + QStringList{"obj 0 1200 RECORD", "obj 0 1201 RECORD", "obj 0 1202 RECORD", "obj 0 1203 RECORD",
                               "obj 0 1204 RECORD", "obj 0 1280 RECORD", "obj 0 1281 RECORD", "obj 0 1282 RECORD",
                               "obj 0 1283 RECORD", "obj 0 1284 RECORD", "obj 0 1800 RECORD", "obj 0 1801 RECORD",
                               "obj 0 1802 RECORD", "obj 0 1803 RECORD", "obj 0 1804 RECORD", "obj 0 1400 RECORD",
                               "obj 0 1401 RECORD", "obj 0 1402 RECORD", "obj 0 1403 RECORD", "obj 0 1404 RECORD"}
        << QStringList{PE("Number of SDO servers in project exceed limit (4) of stack version."),
                       PE("Number of SDO clients in project exceed limit (4) of stack version."),
                       PE("Number of Transmit-PDOs in project exceed limit (4) of stack version."),
                       PE("Number of Recieve-PDOs in project exceed limit (4) of stack version.")}
        << 4;
    // Sub-index 0 is not a consumer. Object 0x1028 has sub-indexes 1 to 3, so 3 exceeds the limit
    // of 2; object 0x1016 has 1 and 2, which just fits and would fail if sub-index 0 counted.
    QTest::newRow("consumers")
        << slave + QStringList{"obj 0 1028 ARRAY", "sub 0 1028 0", "sub 0 1028 1", "sub 0 1028 2", "sub 0 1028 3",
                               "obj 0 1016 ARRAY", "sub 0 1016 0", "sub 0 1016 1", "sub 0 1016 2"}
        << QStringList{PE("Number of Emergency consumers in project exceed limit (2) of stack version.")} << 1;
    // The role is read in C notation, so 0x1 is a master. The merged limits include an LSS slave
    // but no LSS master, hence the one finding.
    QTest::newRow("NMT master 0x1 with LSS")
        << QStringList{fit, "gen nmtmaster=0x1 lss_supported=1"}
        << QStringList{PE("LSS master functionality is not supported by stack version.")} << 1;
    QTest::newRow("NMT role per line: no NMT or LSS check")
        << QStringList{fit, "gen nmtmaster=2 lss_supported=1"} << QStringList() << 0;
    // Read as master, the list would bring the LSS master finding of the row with 0x1.
    QTest::newRow("NMT role listed per line reads as slave")
        << QStringList{fit, "gen nmtmaster=0,1 lss_supported=1,1"} << QStringList() << 0;
    // Bit 30 of object 0x1005 makes a device the SYNC producer. 0x40000080 has it set, and the
    // limits allow a producer.
    QTest::newRow("SYNC producer")
        << slave + QStringList{"var 0 1005 type=7 value=0x40000080"} << QStringList() << 0;
    // The formula counts as 0 here, so bit 30 is clear and the line is taken for a consumer.
    QTest::newRow("SYNC consumer, formula reads 0")
        << slave + QStringList{"var 0 1005 type=7 value=$NODEID+0x80"}
        << QStringList{PE("SYNC consumer functionality is not supported by stack version.")} << 1;
    QTest::newRow("SRDO object")
        << slave + QStringList{"obj 0 13fe RECORD"}
        << QStringList{PE("SRDO functionality is not supported by stack version.")} << 1;
    // The values 254 and 255 in sub-index 0 of a mapping object mark an MPDO. Two objects have
    // one, yet the finding is expected once.
    QTest::newRow("MPDOs reported once")
        << slave + QStringList{"obj 0 1600 RECORD", "obj 0 1a00 RECORD", "sub 0 1a00 0 value=0xFE",
                               "obj 0 1a01 RECORD", "sub 0 1a01 0 value=255 access=rw"}
        << QStringList{PE("MPDOs are not supported by stack version.")} << 1;
    QTest::newRow("bootup and configuration manager")
        << slave + QStringList{"gen bootup_manager=1 config_manager=01"}
        << QStringList{PE("CANopen Bootup Manager functionality is not supported by stack version."),
                       PE("CANopen Configuration Manager functionality is not supported by stack version.")}
        << 2;
    QTest::newRow("no folder in any settings")
        << QStringList{"gen bootup_manager=1"}
        << QStringList{"\n<strong><font color='red'>Error: Path to protocol stack not specified. </font></strong>Cannot "
                       "check if generated code fits to installed stack/framework.",
                       "Info: Specify path to protocol stack at Options -> Settings."}
        << -1;
    // The empty entry is passed over and the search goes on to 2.3. If 2.2 were read, stack-old
    // would add a version error.
    QTest::newRow("sibling 2.3 when 2.4 is empty; 2.2 not read")
        << QStringList{"sibling 2.4 General/costackpath=\"\"", "sibling 2.3 General/costackpath=@DATA@/stack-fit",
                       "sibling 2.2 General/costackpath=@DATA@/stack-old", "gen nmtmaster=0"}
        << QStringList() << 0;
    // The two SDO servers give no finding because that limit is not compared after a mismatch. The
    // manager check still runs and finds no manager in the empty set, which makes two errors.
    QTest::newRow("first file requires another version: only the manager checks, on the empty set")
        << QStringList{"user General/costackpath=@DATA@/stack-old", "gen bootup_manager=1",
                       "obj 0 1200 RECORD", "obj 0 1201 RECORD"}
        << QStringList{PE("Version of installed stack does not fit. It requires tool version 3.10. Cannot generate files."),
                       PE("CANopen Bootup Manager functionality is not supported by stack version.")}
        << 2;
    QTest::newRow("folder without feature files")
        << QStringList{"user General/costackpath=@DATA@/stack-empty"}
        << QStringList{"<strong><font color='red'>Error: No *_featureinfo_*.xml file found in protocol stack folder "
                       + dataDir() + "/stack-empty.</font></strong> Cannot check if generated code fits to installed "
                                     "stack/framework."}
        << 1;
}

void TestModelCheckerStack::limits()
{
    QFETCH(QStringList, fixture);
    QFETCH(QStringList, findings);
    QFETCH(int, errors);
    // A new checker for each row, since limits loaded for one row would otherwise count in the
    // next.
    ModelChecker checker;
    const CheckRun result = check(checker, fixture);
    if (errors < 0) { // the check ends before any limit: no closing findings
        QCOMPARE(result.findings, findings);
        QCOMPARE(result.errors, quint32(1));
        return;
    }
    // Rows list their own findings; the closing pair is added here as soon as one error is
    // expected.
    QCOMPARE(result.findings, errors ? findings + closing() : findings);
    QCOMPARE(result.errors, quint32(errors));
}

void TestModelCheckerStack::limitsOnlyGrow()
{
    // A second check on the same checker keeps the limits of the first: the
    // manager checks after a version mismatch use them.
    build(*mDb, {"gen nmtmaster=0 bootup_manager=1", "user General/costackpath=@DATA@/stack-fit"});
    ModelChecker checker;
    QCOMPARE(check(checker, {}).errors, quint32(1)); // no bootup manager in either file
    // Deletes the folder when it goes out of scope, so it has to live until the check that reads
    // it is done.
    QTemporaryDir folder;
    // The name has to match the pattern *_featureinfo_*.xml by which the check finds its files.
    QFile file(folder.filePath("boot_featureinfo_1.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<f><required_tool_version>3.11</required_tool_version><bootup_manager>1</bootup_manager></f>");
    // Writes the buffered text to disk before the check opens the file.
    file.close();
    QSettings().setValue("General/costackpath", folder.path());
    QCOMPARE(check(checker, {}).errors, quint32(0));
    QSettings().setValue("General/costackpath", dataDir() + "/stack-old");
    const CheckRun mismatch = check(checker, {});
    // A new checker would count two errors here, as the row with the mismatching first file does:
    // the version and the missing bootup manager.
    QCOMPARE(mismatch.errors, quint32(1)); // the version only: the bootup manager is known from before
}

QTEST_MAIN(TestModelCheckerStack)
#include "tst_modelchecker_stack.moc"
