/*
 * Checks how feature values and version numbers are read from XML description files, how feature
 * sets are merged and how a tool version is shortened. In the parsing tests, XML text goes through
 * write() into a new file of a temporary directory, and a reader created inside the test parses
 * that file. Counts and flags are compared as a list and a string of digits, whose positions are
 * fixed by countList() and flagText(). Two rules recur: XML that is not well-formed gives the
 * defaults, and an empty element is not the same as a missing one.
 */
#include "featureset.h"
#include "featuresetextractor.h"
#include "modelchecker.h"
#include "versionreader.h"

#include <QtTest>

// The readers of the stack's feature description files.
class TestFeatureSet : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first to fill a table, then runs the slot of the same
    // name once per row.
    void requiredVersion_data();
    void requiredVersion();
    void missingFile();
    void features_data();
    void features();
    void valueBeforeParsing();
    void mergeTakesMaxima();
    void cutToolVersion_data();
    void cutToolVersion();

private:
    QString write(const QByteArray &content);
    QTemporaryDir mDir;
    int mFiles = 0;
};

// The counter gives each call its own file name, such as f1_featureinfo_x.xml, so no row can read
// the content of an earlier one. The QFile is closed on return, so the content is written out
// before a reader opens the path.
QString TestFeatureSet::write(const QByteArray &content)
{
    const QString path = mDir.filePath(QStringLiteral("f%1_featureinfo_x.xml").arg(++mFiles));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

void TestFeatureSet::requiredVersion_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("required");
    QTest::addColumn<QString>("current");
    QTest::newRow("plain") << QByteArray("<s><required_tool_version>3.11</required_tool_version><version>7.1</version></s>")
                           << "3.11" << "7.1";
    // The reader hands back the text with its blanks and line breaks; trimming is left to the
    // caller.
    QTest::newRow("untrimmed") << QByteArray("<s><required_tool_version>\n  3.11 \n</required_tool_version></s>")
                               << "\n  3.11 \n" << "0.0";
    // An element that is present but empty gives an empty string. The fallback "0.0" stands for an
    // element that was not found.
    QTest::newRow("empty element") << QByteArray("<s><required_tool_version/></s>") << "" << "0.0";
    QTest::newRow("first in document order, at any depth")
        << QByteArray("<s><a><b><required_tool_version>3.9</required_tool_version></b></a>"
                      "<required_tool_version>3.11</required_tool_version></s>")
        << "3.9" << "0.0";
    // The first matching element decides even when it holds a child instead of text: the 3.11
    // inside x is not taken.
    QTest::newRow("nested element first: empty value")
        << QByteArray("<s><required_tool_version><x>3.11</x></required_tool_version></s>") << "" << "0.0";
    QTest::newRow("no element") << QByteArray("<s><sdo_server>2</sdo_server></s>") << "0.0" << "0.0";
    // The mismatched end tag voids the document, so the 3.11 in front of it does not count.
    QTest::newRow("broken XML") << QByteArray("<s><required_tool_version>3.11</s>") << "0.0" << "0.0";
}

void TestFeatureSet::requiredVersion()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, required);
    QFETCH(QString, current);
    VersionReader reader;
    QVERIFY(reader.setFeatureFile(write(content)));
    QCOMPARE(reader.getReqiuredToolVersion(), required);
    QCOMPARE(reader.getCurrentVersion(), current);
}

void TestFeatureSet::missingFile()
{
    VersionReader reader;
    QVERIFY(!reader.setFeatureFile(mDir.filePath("missing_featureinfo_x.xml")));
    QCOMPARE(reader.getReqiuredToolVersion(), QString("0.0"));
    // A missing file keeps the path set before.
    const QString good = write("<s><required_tool_version>3.11</required_tool_version></s>");
    QVERIFY(reader.setFeatureFile(good));
    QVERIFY(!reader.setFeatureFile(mDir.filePath("missing_featureinfo_x.xml")));
    QCOMPARE(reader.getReqiuredToolVersion(), QString("3.11"));

    // The extractor has no return value for a missing file; it shows as a set with zero counts and
    // cleared flags.
    FeatureSetExtractor extractor;
    extractor.filePath = mDir.filePath("missing_featureinfo_x.xml");
    const FeatureSet features = extractor.getFeatures();
    QCOMPARE(int(features.sdoServer), 0);
    QVERIFY(!features.nmtSlave);
}

void TestFeatureSet::features_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("counts"); // sdo server, client, pdo producer, consumer, emcy, heartbeat
    QTest::addColumn<QString>("flags");     // srdo mpdo dynamic syncP syncC nmtM nmtS boot config led lssS lssM
    // The second flag is 0 because mpdo_supported is the one key given as 0. The count 512 needs
    // more than eight bits.
    QTest::newRow("all keys")
        << QByteArray("<f><sdo_server>2</sdo_server><sdo_client>1</sdo_client><pdo_producer>512</pdo_producer>"
                      "<pdo_consumer>4</pdo_consumer><emcy_consumer>3</emcy_consumer><heartbeat_consumer>5"
                      "</heartbeat_consumer><srdo_supported>1</srdo_supported><mpdo_supported>0</mpdo_supported>"
                      "<pdo_mapping>dynamic</pdo_mapping><sync_producer>1</sync_producer><sync_consumer>1"
                      "</sync_consumer><nmt_master>1</nmt_master><nmt_slave>1</nmt_slave><bootup_manager>1"
                      "</bootup_manager><config_manager>1</config_manager><led>1</led><lss_slave>1</lss_slave>"
                      "<lss_master>1</lss_master></f>")
        << QList<int>{2, 1, 512, 4, 3, 5} << "101111111111";
    // The SDO count keeps eight bits, 300 - 256 = 44, and the PDO count sixteen, 70000 - 65536 =
    // 4464.
    QTest::newRow("counts cut to their width")
        << QByteArray("<f><sdo_server>300</sdo_server><pdo_producer>70000</pdo_producer></f>")
        << QList<int>{44, 0, 4464, 0, 0, 0} << "000000000000";
    // Numbers may have blanks around them, but words are compared exactly, so " dynamic" does not
    // match. A flag needs a number above zero: 2 sets nmt_slave, while "true" and -1 set nothing.
    QTest::newRow("untrimmed values and words")
        << QByteArray("<f><sdo_server> 4 </sdo_server><sdo_client>x</sdo_client><nmt_master>true</nmt_master>"
                      "<nmt_slave>2</nmt_slave><pdo_mapping> dynamic</pdo_mapping><lss_slave>-1</lss_slave></f>")
        << QList<int>{4, 0, 0, 0, 0, 0} << "000000100000";
    QTest::newRow("dynamic in another case") << QByteArray("<f><pdo_mapping>Dynamic</pdo_mapping></f>")
                                             << QList<int>{0, 0, 0, 0, 0, 0} << "000000000000";
    // The sdo_server element is complete, yet its 2 is dropped because the root is never closed.
    QTest::newRow("broken XML") << QByteArray("<f><sdo_server>2</sdo_server>")
                                << QList<int>{0, 0, 0, 0, 0, 0} << "000000000000";
}

namespace {

// One digit per flag, in the order named at the flags column; a change of order here must be made
// in the expected strings too.
QString flagText(const FeatureSet &f)
{
    QString text;
    for (bool flag : {f.srdoSupported, f.mpdoSupported, f.dynamicMapping, f.syncProducer, f.syncConsumer,
                      f.nmtMaster, f.nmtSlave, f.bootupManager, f.configManager, f.led, f.lssSlave, f.lssMaster})
        text += flag ? '1' : '0';
    return text;
}

QList<int> countList(const FeatureSet &f)
{
    return {f.sdoServer, f.sdoClient, f.pdoProducer, f.pdoConsumer, f.emcyConsumer, f.heartbeatConsumer};
}

} // namespace

void TestFeatureSet::features()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, counts);
    QFETCH(QString, flags);
    FeatureSetExtractor extractor;
    extractor.filePath = write(content);
    const FeatureSet features = extractor.getFeatures();
    QCOMPARE(countList(features), counts);
    QCOMPARE(flagText(features), flags);
}

// getValue() reads what getFeatures() parsed, so that call is needed although its result is
// dropped. A null string means the key was not found; the empty led element gives a string that is
// not null.
void TestFeatureSet::valueBeforeParsing()
{
    FeatureSetExtractor extractor;
    QVERIFY(extractor.getValue("sdo_server").isNull());
    extractor.filePath = write("<f><sdo_server>2</sdo_server><led/></f>");
    extractor.getFeatures();
    QCOMPARE(extractor.getValue("sdo_server"), QString("2"));
    QVERIFY(!extractor.getValue("led").isNull());
    QVERIFY(extractor.getValue("lss_master").isNull());
}

// Each count takes the larger value, 4 over 2 and 300 over 8, and a flag is set once either set
// has it. Merging into a fresh set works because it starts with zeros and cleared flags.
void TestFeatureSet::mergeTakesMaxima()
{
    FeatureSet merged;
    FeatureSet a;
    a.sdoServer = 2;
    a.pdoProducer = 300;
    a.nmtSlave = true;
    FeatureSet b;
    b.sdoServer = 4;
    b.pdoProducer = 8;
    b.mpdoSupported = true;
    merged.merge(a);
    merged.merge(b);
    QCOMPARE(countList(merged), (QList<int>{4, 0, 300, 0, 0, 0}));
    QCOMPARE(flagText(merged), QString("010000100000"));
}

void TestFeatureSet::cutToolVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("cut");
    QTest::newRow("major.minor.patch") << "3.11.1" << "3.11";
    QTest::newRow("four parts") << "3.11.1.0" << "3.11";
    QTest::newRow("major.minor") << "3.11" << "3.11";
    QTest::newRow("no dot") << "3" << "3";
    // Versions of three or four parts are cut to two; five parts, like one or two, come back
    // unchanged.
    QTest::newRow("five parts") << "3.1.1.1.1" << "3.1.1.1.1";
}

void TestFeatureSet::cutToolVersion()
{
    QFETCH(QString, version);
    QFETCH(QString, cut);
    QCOMPARE(ModelChecker::cutToolVersion(version), cut);
}

// No application object is created, so these tests must not depend on an event loop.
QTEST_APPLESS_MAIN(TestFeatureSet)
#include "tst_featureset.moc"
