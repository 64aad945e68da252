// The address-claim model change and the section writers of the parameter
// group generator driven on their own, as the multi-protocol generators use
// them.

#include <QtTest>

#include "generatedtext.h"
#include "pgn_fixtures.h"
#include "pgngenerator.h"
#include "pgngeneratorv4.h"

using namespace PgnFixtures;

namespace {

// Parameter group number of the address claim, the group that declareIdentify() writes.
const quint32 AddressClaim = 60928;

// The two parts of an SPN record that these tests compare.
struct NameSpn
{
    quint32 number;
    QString defaultValue;
};

// The address-claim SPNs of a line in the order the database returns them.
QList<NameSpn> nameSpns(ObjectDataBase &db, quint8 ln)
{
    // Returns an empty list for a line without the group, because the database then has no SPN to
    // loop over.
    QList<NameSpn> spns;
    for (quint32 number : db.getSPNs(ln, AddressClaim, Tx)) {
        ObjectDataBase::SPN s;
        db.getSPNData(ln, AddressClaim, Tx, number, s);
        spns << NameSpn{number, s.defaultvalue};
    }
    return spns;
}

// A generator whose writers append to a file of the test.
struct WriterRun
{
    // The folder is declared before the file, because members are initialised in this order and
    // the file takes its path from the folder. They are destroyed in reverse, so the file is
    // closed before its folder is removed.
    QTemporaryDir dir;
    QFile file;
    PGNGenerator *generator;

    // Takes ownership of the generator. The database is merely referenced and has to outlive this
    // object, since the writers read the project from it.
    WriterRun(PGNGenerator *g, ObjectDataBase &db)
        : file(dir.filePath(QStringLiteral("out.c")))
        , generator(g)
    {
        g->setDataBase(&db);
        file.open(QIODevice::WriteOnly | QIODevice::Text);
        g->setOutputFile(&file);
    }
    // The generator holds a pointer to the file. It is deleted here, before the members are
    // destroyed, so that pointer does not outlive its target.
    ~WriterRun() { delete generator; }
    // Closing writes out what is still buffered; without it the text read back could be
    // incomplete. All writers have to be called before this, as the file is not opened again.
    QString text()
    {
        file.close();
        return GeneratedText::read(file.fileName());
    }
};

} // namespace

// Lets the list type be stored in a QVariant, which the test data columns need. It must stand at
// global scope and before the first use of the type.
Q_DECLARE_METATYPE(QList<quint8>)

class tst_PgnWriters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addressClaim_data();
    void addressClaim();
    void nameSpnOrder();
    void repeatedAndLocked();
    void jobLeavesDatabaseFree();
    void rawCanMappings();
    void mappingTablesWithoutSignals();
    void keyComments_data();
    void keyComments();
    void unopenableFile();
    void fileHead_data();
    void fileHead();
    void startAddress_data();
    void startAddress();
};

void tst_PgnWriters::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QCoreApplication::setApplicationName(QStringLiteral("zvx"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
}

void tst_PgnWriters::addressClaim_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QList<quint8>>("claimed");    // lines that get the PGN
    QTest::addColumn<QList<quint8>>("unclaimed");  // lines that do not
    QTest::addColumn<quint32>("spn");
    QTest::addColumn<QStringList>("defaults");     // of that SPN, per claimed line

    QTest::newRow("two lines, per-line identity")
        << Builder([](ObjectDataBase &db) {
               line(db, 1);
               j1939(db, "identitynumber", QStringLiteral("5,7"));
           })
        << QList<quint8>{0, 1} << QList<quint8>{} << quint32(2837) << QStringList{"5", "7"};
    QTest::newRow("line 33 and the scratch nodes")
        << Builder([](ObjectDataBase &db) {
               line(db, 33);
               line(db, 254);
               line(db, 255);
           })
        << QList<quint8>{0} << QList<quint8>{33, 254, 255} << quint32(2837) << QStringList{""};
    QTest::newRow("raw CAN line with two transmit PGNs")
        << Builder([](ObjectDataBase &db) {
               line(db, 1, QStringLiteral("4"));
               pgn(db, 1, 65280, Tx, QStringLiteral("a"));
               pgn(db, 1, 65281, Tx, QStringLiteral("b"));
               line(db, 2, QStringLiteral("4"));
               pgn(db, 2, 65280, Tx, QStringLiteral("a"));
           })
        << QList<quint8>{0, 1} << QList<quint8>{2} << quint32(2841) << QStringList{"", ""};
    // The elements are stored as they are split, without trimming: the part after the comma is a
    // single space and arrives as such.
    QTest::newRow("padded element")
        << Builder([](ObjectDataBase &db) {
               line(db, 1);
               j1939(db, "function", QStringLiteral("12, "));
           })
        << QList<quint8>{0, 1} << QList<quint8>{} << quint32(2841) << QStringList{"12", " "};
    // A setting without a comma is valid for both lines, and its hexadecimal notation is kept as
    // text.
    QTest::newRow("one value for every line")
        << Builder([](ObjectDataBase &db) {
               line(db, 1);
               j1939(db, "manufacturercode", QStringLiteral("0x123"));
           })
        << QList<quint8>{0, 1} << QList<quint8>{} << quint32(2838) << QStringList{"0x123", "0x123"};
    QTest::newRow("address capable")
        << Builder([](ObjectDataBase &db) { j1939(db, "addresscapable", QStringLiteral("1")); })
        << QList<quint8>{0} << QList<quint8>{} << quint32(2844) << QStringList{"1"};
    QTest::newRow("not address capable")
        << Builder([](ObjectDataBase &db) { j1939(db, "addresscapable", QStringLiteral("0")); })
        << QList<quint8>{0} << QList<quint8>{} << quint32(2844) << QStringList{"0"};
    // Number 0 is the reserved field of the NAME. It has the default "0" without any setting,
    // whereas the unset fields in the rows above are empty.
    QTest::newRow("reserved field")
        << Builder([](ObjectDataBase &) {}) << QList<quint8>{0} << QList<quint8>{} << quint32(0) << QStringList{"0"};
}

void tst_PgnWriters::addressClaim()
{
    QFETCH(Builder, build);
    QFETCH(QList<quint8>, claimed);
    QFETCH(QList<quint8>, unclaimed);
    QFETCH(quint32, spn);
    QFETCH(QStringList, defaults);
    // Both dialects must change the project in the same way, so each gets a fresh database and the
    // same expectations.
    for (bool v4 : {false, true}) {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        line(db, 0);
        build(db);
        std::unique_ptr<PGNGenerator> generator(v4 ? new PGNGeneratorV4 : new PGNGenerator);
        generator->setDataBase(&db);
        // Called directly, without a job around it, so the change of the project is tested apart
        // from the writing of a file.
        QVERIFY(generator->declareIdentify(true));
        for (int i = 0; i < claimed.size(); ++i) {
            // The lists claimed and defaults run in parallel: entry i of defaults belongs to the
            // line at entry i of claimed.
            const quint8 ln = claimed.at(i);
            ObjectDataBase::PGN record;
            QVERIFY2(db.getPGNData(ln, AddressClaim, Tx, record), qPrintable(QString::number(ln)));
            QCOMPARE(record.priority, quint8(6));
            QCOMPARE(record.inhibittime_ms, quint16(250));
            QCOMPARE(record.name, QStringLiteral("Address Claiming"));
            // Ten records, with the reserved field counted as one of them.
            QCOMPARE(db.getSPNs(ln, AddressClaim, Tx).size(), 10);
            ObjectDataBase::SPN s;
            QVERIFY(db.getSPNData(ln, AddressClaim, Tx, spn, s));
            QCOMPARE(s.defaultvalue, defaults.at(i));
            // Implementation 0 makes the fields managed signals, so the application need not
            // supply variables for them.
            QCOMPARE(s.implementation, quint8(0));
        }
        for (quint8 ln : unclaimed)
            QVERIFY(!db.existsPGN(ln, AddressClaim, Tx));
    }
}

// The ten NAME fields, all at position 0, come back in the order of the
// NAME from its lowest bit, also from the line cache.
void tst_PgnWriters::nameSpnOrder()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    line(db, 0);
    PGNGenerator generator;
    generator.setDataBase(&db);
    generator.declareIdentify(true);
    // This is not the numeric order: 2840 comes before 2839, 2846 before 2844, and the reserved
    // field 0 sits in the middle. A query that sorted by number would fail here.
    const QList<quint32> expected = {2837, 2838, 2840, 2839, 2841, 0, 2842, 2843, 2846, 2844};
    QCOMPARE(db.getSPNs(0, AddressClaim, Tx), expected);
    // From here the same query can be answered from the cache, which has to keep the same order as
    // the database.
    db.cacheAllSpnDataForLine(0);
    QCOMPARE(db.getSPNs(0, AddressClaim, Tx), expected);
    db.clearAllCachedSpnData();
}

void tst_PgnWriters::repeatedAndLocked()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    line(db, 0);
    j1939(db, "identitynumber", QStringLiteral("5"));
    PGNGenerator generator;
    generator.setDataBase(&db);
    generator.declareIdentify(true);
    // The setting changes between the two calls, which tells an update of the stored records apart
    // from a second call that leaves them alone.
    j1939(db, "identitynumber", QStringLiteral("6"));
    generator.declareIdentify(true);
    // Twice is once, with the newer value.
    QCOMPARE(db.getPGNs(0, Tx, false), QList<quint32>{AddressClaim});
    QCOMPARE(nameSpns(db, 0).size(), 10);
    // The first entry is SPN 2837, the identity number, because of the order checked in
    // nameSpnOrder().
    QCOMPARE(nameSpns(db, 0).first().defaultValue, QStringLiteral("6"));

    // Nothing is written while the project is locked.
    ObjectDataBase locked;
    QVERIFY(locked.createNewDataBase());
    line(locked, 0);
    PGNGenerator other;
    other.setDataBase(&locked);
    locked.setLockWriteAccess(true);
    // The call reports success although it writes nothing. A locked project is not an error for
    // the generator.
    QVERIFY(other.declareIdentify(true));
    locked.setLockWriteAccess(false);
    QVERIFY(!locked.existsPGN(0, AddressClaim, Tx));
}

// After a job the project accepts writes and statements of every thread
// again, and the address-claim PGN stays in it.
void tst_PgnWriters::jobLeavesDatabaseFree()
{
    for (bool v4 : {false, true}) {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        basic(db);
        QTemporaryDir dir;
        std::unique_ptr<PGNGenerator> generator(v4 ? new PGNGeneratorV4 : new PGNGenerator);
        QVERIFY(run(*generator, db, dir.path()));
        // The flag alone would not prove that the project is usable again, so the test also writes
        // a setting below.
        QVERIFY(!db.blockUpdates());
        QVERIFY(db.existsPGN(0, AddressClaim, Tx));
        QVERIFY(db.setGeneralSettingsValue(QStringLiteral("after"), QStringLiteral("1")));
        QCOMPARE(generator->objectName(), QStringLiteral("gen_pgn.c"));
        // The class name comes from the meta object. A subclass without its own Q_OBJECT would
        // report the name of its base class here.
        QCOMPARE(QLatin1String(generator->metaObject()->className()),
                 QLatin1String(v4 ? "PGNGeneratorV4" : "PGNGenerator"));
    }
}

// Raw CAN mapping tables of a raw CAN line, written into a handed-over file.
void tst_PgnWriters::rawCanMappings()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    line(db, 0);
    line(db, 1, QStringLiteral("4"));
    ObjectDataBase::CANID id;
    // Identifier 0x181 is 385 in decimal, the number that appears in the table names below.
    id.id = 0x181;
    id.name = QStringLiteral("status");
    id.direction = Tx;
    QVERIFY(db.addCANID(1, id.id, id));
    ObjectDataBase::DataElement e;
    // The first element is managed (implementation 0) and is addressed as mv_i8[0].
    e.datatype = CAN::INTEGER8;
    e.implementation = 0;
    e.defaultvalue = QStringLiteral("-5");
    e.name = QStringLiteral("temperature");
    QVERIFY(db.addDataElement(1, id.id, Tx, 1, e));
    // The record is used again, so every field that differs is set anew. This element belongs to
    // an application variable and is addressed as &speed, and its empty name leaves out the
    // comment at the end of the row.
    e.datatype = CAN::UNSIGNED16;
    e.implementation = 2;
    e.varname = QStringLiteral("speed");
    e.name = QString();
    QVERIFY(db.addDataElement(1, id.id, Tx, 2, e));
    // A PGN of the same number as the identifier on a J1939 line keeps its
    // own element.
    pgn(db, 0, 0x181, Tx, QStringLiteral("same number"), 1);
    // This managed signal is what fills mv_u16. The other UNSIGNED16 in the project is the
    // application variable speed, so the array has one element. If number 385 were looked up
    // without its line, the two tables would mix up their elements.
    spn(db, 0, 0x181, Tx, 1, CAN::UNSIGNED16, QString(), 0, QStringLiteral("7"));

    for (bool v4 : {false, true}) {
        WriterRun w(v4 ? new PGNGeneratorV4 : new PGNGenerator, db);
        w.generator->multiLine = true;
        // The arrays are written before the mapping tables because the rows take the addresses of
        // array elements, and C needs the declaration first.
        w.generator->defineManagedVariables(true);
        w.generator->declareMappings(true);
        const QString constWord = v4 ? QStringLiteral("CORE_CONST") : QStringLiteral("CO_CONST");
        // The defaults -5 and 7 do not appear in this text. Unlike keyComments(), this project
        // does not set init_static_variables, so the arrays are written without initial values.
        const QString expected = QStringLiteral(
                                     "\n/* definition of managed variables */\n"
                                     "static INTEGER8\tmv_i8[1];\n"
                                     "static UNSIGNED16\tmv_u16[1];\n"
                                     "\n/*  PGN Mapping Definitions */\n"
                                     "/* PGN 385/0x0181 same number */\n"
                                     "static  %1 J1939_MAPPING_T l0_tx_mapping_385[] = {\n"
                                     "\t{ &mv_u16[0], 16u, 1u, CORE_DTYPE_U16 }\t/* spn 1 */\n"
                                     "};\n\n"
                                     "/* canid 385/0x0181 status */\n"
                                     "static  %1 CORE_MAPPING_T l1_tx_mapping_385[] = {\n"
                                     "\t{ &mv_i8[0], 8u, CORE_DTYPE_I8 }\t/* temperature */,\n"
                                     "\t{ &speed, 16u, CORE_DTYPE_U16 }\n"
                                     "};\n")
                                     .arg(constWord);
        QCOMPARE(w.text(), expected);
    }
}

// A PGN without SPNs and a CAN identifier without elements: ISO C has no
// empty array, so each table gets one row of zeros (their counts are 0).
void tst_PgnWriters::mappingTablesWithoutSignals()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    line(db, 0);
    line(db, 1, QStringLiteral("4"));
    pgn(db, 0, 65226, Rx, QStringLiteral("no signal yet"));
    ObjectDataBase::CANID id;
    // 0x201 is 513 in decimal. The identifier gets no data element on purpose.
    id.id = 0x201;
    id.name = QStringLiteral("command");
    id.direction = Rx;
    QVERIFY(db.addCANID(1, id.id, id));

    for (bool v4 : {false, true}) {
        WriterRun w(v4 ? new PGNGeneratorV4 : new PGNGenerator, db);
        // The managed variables are left out here, so the expected text starts with the mapping
        // definitions.
        w.generator->declareMappings(true);
        const QString expected = QStringLiteral("\n/*  PGN Mapping Definitions */\n"
                                                "/* PGN 65226/0xfeca no signal yet */\n"
                                                "static  %1 J1939_MAPPING_T l0_rx_mapping_65226[] = {\n"
                                                "\t{ 0 }\t/* no signal */\n"
                                                "};\n\n"
                                                "/* canid 513/0x0201 command */\n"
                                                "static  %1 CORE_MAPPING_T l1_rx_mapping_513[] = {\n"
                                                "\t{ 0 }\t/* no signal */\n"
                                                "};\n")
                                     .arg(v4 ? QStringLiteral("CORE_CONST") : QStringLiteral("CO_CONST"));
        QCOMPARE(w.text(), expected);
    }
}

void tst_PgnWriters::keyComments_data()
{
    QTest::addColumn<bool>("v4");
    QTest::addColumn<bool>("multiFlag");
    QTest::addColumn<QString>("element");
    // The project gives the signal the default 9. The classic dialect starts it with all bits set,
    // 255 for eight bits, and V4 with the default. The multi-line flag changes just the "1-" in
    // the comment.
    QTest::newRow("classic, multi-line") << false << true << QStringLiteral("\t(UNSIGNED8)255u /* 1-65280:1234 */};\n");
    QTest::newRow("classic, single-line") << false << false << QStringLiteral("\t(UNSIGNED8)255u /* 65280:1234 */};\n");
    QTest::newRow("V4, multi-line") << true << true << QStringLiteral("\t(UNSIGNED8)9u /* 1-65280:1234 */};\n");
    QTest::newRow("V4, single-line") << true << false << QStringLiteral("\t(UNSIGNED8)9u /* 65280:1234 */};\n");
}

// The comment after each element follows the generator's multi-line flag.
void tst_PgnWriters::keyComments()
{
    QFETCH(bool, v4);
    QFETCH(bool, multiFlag);
    QFETCH(QString, element);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // Without this setting the array has no initialiser and so no element to comment.
    general(db, "init_static_variables", QStringLiteral("1"));
    line(db, 0, QStringLiteral("1"));
    line(db, 1);
    pgn(db, 1, 65280, Rx, QStringLiteral("x"), 1);
    spn(db, 1, 65280, Rx, 1234, CAN::UNSIGNED8, QString(), 0, QStringLiteral("9"));
    WriterRun w(v4 ? new PGNGeneratorV4 : new PGNGenerator, db);
    w.generator->multiLine = multiFlag;
    // The argument is deliberately the opposite of the member, which shows that the comment
    // follows the member multiLine and not the parameter of the call.
    w.generator->defineManagedVariables(!multiFlag);
    QCOMPARE(w.text(), QStringLiteral("\n/* definition of managed variables */\nstatic UNSIGNED8\tmv_u8[1]= {\n") + element);
    QCOMPARE(w.generator->indexStrFromKey((quint64(1) << 56) + (quint64(65280) << 24) + 1234),
             multiFlag ? QStringLiteral(" /* 1-65280:1234 */") : QStringLiteral(" /* 65280:1234 */"));
}

// A gen_pgn.c that cannot be opened is an error of the job, which still
// ends and releases the project.
void tst_PgnWriters::unopenableFile()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    basic(db);
    QTemporaryDir dir;
    // A directory of the same name blocks the output file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("gen_pgn.c")));
    PGNGenerator generator;
    QVERIFY(!run(generator, db, dir.path()));
    QVERIFY(generator.getWasError());
    QVERIFY(!db.blockUpdates());
    // A write after the failed job shows that the error path gives the project back just as a
    // successful one does.
    QVERIFY(db.setGeneralSettingsValue(QStringLiteral("after"), QStringLiteral("1")));
}

// The last three rows pin down when the UDS headers are included: server "1" is enough, server "2"
// needs a client beside it, and server "2" alone gives none.
void tst_PgnWriters::fileHead_data()
{
    QTest::addColumn<bool>("marker");  // no_stdlib_include.txt in the output folder
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("client");
    QTest::addColumn<bool>("stdlib");
    QTest::addColumn<bool>("udsIncludes");
    QTest::newRow("plain") << false << QString() << QString() << true << false;
    QTest::newRow("marker file") << true << QString() << QString() << false << false;
    QTest::newRow("UDS server") << false << QStringLiteral("1") << QString() << true << true;
    QTest::newRow("UDS server 2, client") << false << QStringLiteral("2") << QStringLiteral("1") << true << true;
    QTest::newRow("UDS server 2") << false << QStringLiteral("2") << QString() << true << false;
}

void tst_PgnWriters::fileHead()
{
    QFETCH(bool, marker);
    QFETCH(QString, server);
    QFETCH(QString, client);
    QFETCH(bool, stdlib);
    QFETCH(bool, udsIncludes);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    basic(db);
    general(db, "udsserver_supported", server);
    general(db, "udsclient_supported", client);
    QTemporaryDir dir;
    // The marker counts by its existence, so an empty file is enough. It has to be there before
    // the run, and the block closes it.
    if (marker) {
        QFile file(dir.filePath(QStringLiteral("no_stdlib_include.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    PGNGenerator generator;
    QVERIFY(run(generator, db, dir.path()));
    const QString text = GeneratedText::read(dir.filePath(QStringLiteral("gen_pgn.c")));
    const int end = text.indexOf(QLatin1String(" */\n\n")) + 5;
    QString expected = stdlib ? QStringLiteral("#include <stdlib.h>\n\n") : QString();
    expected += QStringLiteral("#include <gen_define.h>\n#include <j1939_j1939.h>\n");
    if (udsIncludes)
        expected += QStringLiteral("#include <iso_tp.h>\n#include <uds_uds.h>\n");
    expected += QStringLiteral("#include <gen_extern_decl.h>\n\n");
    // Just as many characters as expected are compared, so the rest of the file does not matter.
    // An unwanted include still fails the test, because it would shift the lines after it.
    QCOMPARE(text.mid(end, expected.size()), expected);
}

void tst_PgnWriters::startAddress_data()
{
    QTest::addColumn<QList<quint8>>("lines");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("addresses");
    QTest::newRow("single") << QList<quint8>{0} << QStringLiteral("128") << QStringList{"128u"};
    QTest::newRow("single with u") << QList<quint8>{0} << QStringLiteral("128u") << QStringList{"128u"};
    QTest::newRow("per line") << QList<quint8>{0, 1} << QStringLiteral("128,129u") << QStringList{"128u", "129u"};
    // A value shared by several lines is written as it stands, without a "u", while a single line
    // or a list element gets the suffix unless it already has one.
    QTest::newRow("one for all lines") << QList<quint8>{0, 1} << QStringLiteral("128") << QStringList{"128", "128"};
    QTest::newRow("by line number") << QList<quint8>{0, 2} << QStringLiteral("10,20,30") << QStringList{"10u", "30u"};
    QTest::newRow("shorter list") << QList<quint8>{0, 1, 2} << QStringLiteral("10,20") << QStringList{"10u", "20u", "254"};
    QTest::newRow("blank") << QList<quint8>{0} << QStringLiteral(" ") << QStringList{"254"};
    QTest::newRow("empty") << QList<quint8>{0} << QString() << QStringList{"254"};
    QTest::newRow("blank element") << QList<quint8>{0, 1} << QStringLiteral(" ,7") << QStringList{"254", "7u"};
}

// The last field of each line's J1939 configuration.
void tst_PgnWriters::startAddress()
{
    QFETCH(QList<quint8>, lines);
    QFETCH(QString, setting);
    QFETCH(QStringList, addresses);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    for (quint8 ln : lines)
        line(db, ln);
    j1939(db, "startaddress", setting);
    WriterRun w(new PGNGenerator, db);
    // The argument tells the writer whether there is more than one line, in agreement with the
    // project just built.
    QVERIFY(w.generator->defineJ1939Config(lines.size() > 1));
    // Captures the last token before the closing bracket of an initialiser, so "\t128u \n};" gives
    // "128u". The pattern relies on the tab before the field and the space after it.
    const QRegularExpression last(QStringLiteral("\t(\\S+) \n\\};"));
    QStringList found;
    for (auto it = last.globalMatch(w.text()); it.hasNext();)
        found << it.next().captured(1);
    // Comparing whole lists also checks that there is exactly one configuration per line, in the
    // order of the lines.
    QCOMPARE(found, addresses);
}

QTEST_GUILESS_MAIN(tst_PgnWriters)
#include "tst_pgnwriters.moc"
