// XDD import into the staging line of a second database, as the object
// import dialog runs it: object and sub-object attributes, the access and
// PDO-mapping table, limits, the product name, the place of elements in the
// document, and the messages of broken files.

#include "cnames.h"
#include "importrunner.h"
#include "objectdatabase.h"
#include "xddimporter.h"
#include "edsparser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Sub = ObjectDataBase::SUBINDEX_DATA_T;
using Index = ObjectDataBase::INDEX_DATA_T;

namespace {

constexpr quint8 Line = 255;

// A document with the given content inside its object list.
QByteArray document(const QByteArray &objects)
{
    // The content stands between the list's start and end tags, so it must be well-formed unless a
    // test wants a reader error. boundedRead also cuts this text apart at a tag it passes in.
    return "<?xml version=\"1.0\"?>\n<ISO15745ProfileContainer>\n<ISO15745Profile><ProfileBody>\n"
           "<ApplicationLayers><CANopenFDObjectList>\n"
        + objects + "\n</CANopenFDObjectList></ApplicationLayers>\n</ProfileBody></ISO15745Profile>\n"
                    "</ISO15745ProfileContainer>\n";
}

} // namespace

// Qt Test calls init and cleanup around every data row, so each row starts with an empty project.
// The temporary directory and the file counter live as long as the object and are shared by all
// rows.
class tst_XDDImporter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void objectAttributes_data();
    void objectAttributes();
    void subObjectAttributes_data();
    void subObjectAttributes();
    void stringKinds_data();
    void stringKinds();
    void stringNamesUnique();
    void documentStructure();
    void brokenFiles_data();
    void brokenFiles();
    void unopenableFile();
    void boundedRead_data();
    void boundedRead();

private:
    // Puts the content in a file of its own and returns the path. A failed write is only logged,
    // and the path comes back all the same; the import that follows then shows the failure.
    QString write(const QByteArray &content)
    {
        // The counter is raised before use and never reset: the first file is device1.xdd, the
        // next device2.xdd, so no row reads what another one wrote.
        const QString path = tmp.filePath(QStringLiteral("device%1.xdd").arg(++files));
        QFile file(path);
        // Nothing closes the file by hand: the QFile does it on leaving the function, which also
        // flushes the content before an importer opens the path.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qWarning("cannot write %s", qPrintable(path));
        return path;
    }
    // Runs a new importer over one file into the staging line, so nothing carries over from an
    // earlier run. Tests that need the importer itself, for a second run or for a file removed in
    // between, set one up themselves.
    ImportRun import(const QString &path)
    {
        XDDImporter importer;
        importer.setDatabase(db);
        importer.setActiveLine(Line);
        // Not used by this importer: objects outside it come in too.
        importer.setIndexRange(0x1000, 0x1FFF);
        importer.setImportFileName(path);
        ImportRun run = runImport(importer);
        // A run, failed or not, has to report progress once, with 100, and leave the database's
        // updates unblocked. QCOMPARE leaves its function by a bare return, which a function
        // returning an ImportRun cannot contain, so a mismatch is logged here.
        if (run.progressValues != QList<int>{100} || db->blockUpdates())
            qWarning("run did not end with one progress 100 and released updates");
        return run;
    }

    // Owned by the fixture: made in init, deleted in cleanup. Only valid between the two.
    ObjectDataBase *db = nullptr;
    QTemporaryDir tmp;
    int files = 0;
};

// Also called by stringNamesUnique for a second project. It overwrites the pointer without
// deleting the old database, so such a caller deletes that one first.
void tst_XDDImporter::init()
{
    db = new ObjectDataBase;
    QVERIFY(db->createNewDataBase());
    QVERIFY(db->addNode(Line, ObjectDataBase::NODE_DATA_T()));
}

void tst_XDDImporter::cleanup()
{
    // Runs after a failed check too, since a failing QVERIFY only returns from the test function;
    // the database is therefore freed on every path.
    delete db;
    db = nullptr;
}

void tst_XDDImporter::objectAttributes_data()
{
    // The text goes into the object's start tag as it stands. The other columns are what the
    // database must hold afterwards; with index -1 the test returns before it looks at them.
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<int>("index"); // -1: nothing written
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");

    // Index and data type are read as hexadecimal with or without a 0x in front: "1A00" here and
    // "0x1A00" in the next row both give 0x1A00, and "0007" gives 7.
    QTest::newRow("hex index, record") << QByteArray("index=\"1A00\" name=\"Map\" objectType=\"9\" dataType=\"0007\"")
                                       << 0x1A00 << 9 << 7 << "Map";
    QTest::newRow("0x index") << QByteArray("index=\"0x1A00\" objectType=\"8\" dataType=\"06\"") << 0x1A00 << 8 << 6
                              << "";
    // Missing attributes have defaults: object type 7 and data type 5. A missing name and an empty
    // one both come in as an empty name.
    QTest::newRow("defaults") << QByteArray("index=\"6000\" name=\"\"") << 0x6000 << 7 << 5 << "";
    // The import helper sets an index range of 0x1000 to 0x1FFF, and 0xA000 is written
    // nevertheless.
    QTest::newRow("outside the range") << QByteArray("index=\"A000\" objectType=\"7\"") << 0xA000 << 7 << 5 << "";
    // Object types other than 7, 8 and 9 are mapped onto these: 2 and 5 become 7, while 6 becomes
    // 9.
    QTest::newRow("domain") << QByteArray("index=\"2000\" objectType=\"2\"") << 0x2000 << 7 << 5 << "";
    QTest::newRow("deftype") << QByteArray("index=\"2000\" objectType=\"5\"") << 0x2000 << 7 << 5 << "";
    QTest::newRow("defstruct") << QByteArray("index=\"2000\" objectType=\"6\"") << 0x2000 << 9 << 5 << "";
    // Unreadable is not the same as missing for the data type: "zz" gives 0, where a missing
    // attribute gives 5. For the object type both give 7.
    QTest::newRow("unreadable code") << QByteArray("index=\"2000\" objectType=\"REC\" dataType=\"zz\"") << 0x2000 << 7
                                     << 0 << "";
    // Only the low 16 bits of the index count: 0x12000 loses its leading 1 and lands at 0x2000.
    QTest::newRow("index too wide") << QByteArray("index=\"12000\"") << 0x2000 << 7 << 5 << "";
    // Index 0 is treated like an unreadable or missing one: neither the object nor its element is
    // stored.
    QTest::newRow("index 0") << QByteArray("index=\"0\" objectType=\"7\"") << -1 << 0 << 0 << "";
    QTest::newRow("index unreadable") << QByteArray("index=\"xyz\"") << -1 << 0 << 0 << "";
    QTest::newRow("no index") << QByteArray("name=\"Lost\"") << -1 << 0 << 0 << "";
}

// Each object carries one element: it is written with its object and
// skipped with it.
void tst_XDDImporter::objectAttributes()
{
    QFETCH(QByteArray, attributes);
    QFETCH(int, index);
    QFETCH(int, code);
    QFETCH(int, type);
    QFETCH(QString, name);

    const ImportRun run = import(write(document(
        "<CANopenFDDataObject " + attributes + "><CANopenFDDataElement subIndex=\"00\" name=\"e\"/>"
        "</CANopenFDDataObject>")));
    // An object without index still counts as an object of the format.
    QCOMPARE(run.errors, QStringList());

    // Asks for the whole range of 16 bits, so that an object stored under a wrong index shows up
    // as well.
    const QList<quint16> indices = db->getIndices(Line, 0, 0xFFFF);
    if (index < 0) {
        QCOMPARE(indices, QList<quint16>());
        // The element must not have slipped in under index 0 either, where an object without a
        // usable index might leave it.
        QVERIFY(!db->existSubIndex(Line, 0, 0));
        return;
    }
    QCOMPARE(indices, QList<quint16>{quint16(index)});
    Index object;
    QVERIFY(db->getIndexData(Line, quint16(index), object));
    QCOMPARE(object.objecttype, code);
    QCOMPARE(int(object.datatype), type);
    QCOMPARE(object.name, name);
    // Exactly one sub-index, 0, shows that the element followed its object to the index the row
    // expects.
    QCOMPARE(db->getSubIndices(Line, quint16(index), 0), QList<quint8>{0});
}

void tst_XDDImporter::subObjectAttributes_data()
{
    // The attributes are added to an element that already has a sub-index, a name and a default
    // value, so a row must not repeat those: a doubled attribute is an XML error.
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QString>("access");
    QTest::addColumn<int>("mapping");
    QTest::addColumn<int>("implementation");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<bool>("limited");

    // Data type UNSIGNED8 unless the row says otherwise.
    const QString u8Low = QStringLiteral("0");
    // The full range of UNSIGNED8, expected wherever the file gives no limit of its own. The last
    // column tells whether the file gave at least one.
    const QString u8High = QStringLiteral("255");
    // A modification of "false" outranks the access attributes: despite rw and tr the entry
    // becomes const, gets no mapping and has implementation 1.
    QTest::newRow("const by modification") << QByteArray("modification=\"false\" accessUSDO=\"rw\" accessPDO=\"tr\"")
                                           << "const" << 0 << 1 << u8Low << u8High << false;
    // The value is compared with its case: "FALSE" does not count as "false", so accessUSDO and
    // accessPDO decide and the entry stays rw.
    QTest::newRow("FALSE is writable") << QByteArray("modification=\"FALSE\" accessUSDO=\"rw\" accessPDO=\"tr\"")
                                       << "rw" << 1 << 0 << u8Low << u8High << false;
    QTest::newRow("ro, r") << QByteArray("accessUSDO=\"ro\" accessPDO=\"r\"") << "ro" << 3 << 0 << u8Low << u8High
                           << false;
    QTest::newRow("ro, no") << QByteArray("accessUSDO=\"ro\" accessPDO=\"no\"") << "ro" << 0 << 0 << u8Low << u8High
                            << false;
    QTest::newRow("wo, t") << QByteArray("accessUSDO=\"wo\" accessPDO=\"t\"") << "wo" << 4 << 0 << u8Low << u8High
                           << false;
    // On an rw entry a single PDO direction changes the access text as well: t gives rwr with
    // mapping 4, r gives rww with mapping 3. Both directions, or none, leave it rw.
    QTest::newRow("rw, t") << QByteArray("accessUSDO=\"rw\" accessPDO=\"t\"") << "rwr" << 4 << 0 << u8Low << u8High
                           << false;
    QTest::newRow("rw, r") << QByteArray("accessUSDO=\"rw\" accessPDO=\"r\"") << "rww" << 3 << 0 << u8Low << u8High
                           << false;
    QTest::newRow("rw, tr") << QByteArray("accessUSDO=\"rw\" accessPDO=\"tr\"") << "rw" << 1 << 0 << u8Low << u8High
                            << false;
    QTest::newRow("rw, no") << QByteArray("accessUSDO=\"rw\" accessPDO=\"no\"") << "rw" << 0 << 0 << u8Low << u8High
                            << false;
    // The PDO access is case-sensitive too: "TR" is unknown and gives mapping 0, where "tr" gives
    // 1.
    QTest::newRow("rw, unknown pdo") << QByteArray("accessUSDO=\"rw\" accessPDO=\"TR\"") << "rw" << 0 << 0 << u8Low
                                     << u8High << false;
    // In accessUSDO the word const has no meaning of its own. Like "RW" or a missing attribute it
    // falls back to ro, and the mapping is still taken from accessPDO.
    QTest::newRow("const on a writable") << QByteArray("accessUSDO=\"const\" accessPDO=\"t\"") << "ro" << 4 << 0
                                         << u8Low << u8High << false;
    QTest::newRow("RW in capitals") << QByteArray("accessUSDO=\"RW\"") << "ro" << 0 << 0 << u8Low << u8High << false;
    QTest::newRow("no access attributes") << QByteArray() << "ro" << 0 << 0 << u8Low << u8High << false;
    // One limit is enough to mark the entry as limited. The other is filled from the data type:
    // 255 here, and -32768 for the INTEGER16 of the next row.
    QTest::newRow("low limit only") << QByteArray("lowLimit=\"5\"") << "ro" << 0 << 0 << "5" << u8High << true;
    QTest::newRow("high limit only, INTEGER16") << QByteArray("dataType=\"0003\" highLimit=\"100\"") << "ro" << 0
                                                << 0 << "-32768" << "100" << true;
    // Limits are kept as the text of the file: "0x10" is not turned into 16.
    QTest::newRow("both limits") << QByteArray("lowLimit=\"1\" highLimit=\"0x10\"") << "ro" << 0 << 0 << "1"
                                 << "0x10" << true;
    // An empty limit counts as a missing one, so the type's range is used and the entry is not
    // marked as limited.
    QTest::newRow("empty limits") << QByteArray("lowLimit=\"\" highLimit=\"\"") << "ro" << 0 << 0 << u8Low << u8High
                                  << false;
}

void tst_XDDImporter::subObjectAttributes()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QString, access);
    QFETCH(int, mapping);
    QFETCH(int, implementation);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(bool, limited);

    // The first element carries the row's attributes, the second none at all, so every row also
    // checks the entry without a default value.
    const ImportRun run = import(write(document(
        "<CANopenFDDataObject index=\"2000\" objectType=\"9\">"
        "<CANopenFDDataElement subIndex=\"01\" name=\"Value\" defaultValue=\"7\" " + attributes + "/>"
        "<CANopenFDDataElement subIndex=\"02\" name=\"No default\"/>"
        "</CANopenFDDataObject>")));
    QCOMPARE(run.errors, QStringList());

    Sub sub;
    QVERIFY(db->getSubIndexData(Line, 0x2000, 1, sub));
    QCOMPARE(sub.name, QStringLiteral("Value"));
    QCOMPARE(sub.accesstype, access);
    // The mapping is stored as text. toUInt gives 0 for text that is no number, so an expected 0
    // does not tell "0" from an empty text.
    QCOMPARE(int(sub.pdomapping.toUInt()), mapping);
    QCOMPARE(int(sub.implementation), implementation);
    QCOMPARE(sub.lowlimit, low);
    QCOMPARE(sub.uplimit, high);
    QCOMPARE(sub.limitineds, limited);
    QCOMPARE(sub.defaultvalue, QStringLiteral("7"));
    QVERIFY(sub.defaultineds);
    QCOMPARE(int(sub.writedefaulttoeds), 1);

    // Without a default value nothing of it goes to a description file.
    QVERIFY(db->getSubIndexData(Line, 0x2000, 2, sub));
    QCOMPARE(sub.defaultvalue, QString());
    QVERIFY(!sub.defaultineds);
    QCOMPARE(int(sub.writedefaulttoeds), 0);
    // An element without a data type gets 5, as an object does.
    QCOMPARE(int(sub.datatype), 5);
}

void tst_XDDImporter::stringKinds_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<int>("implementation");

    // Two ways to a constant string: access ro, or modification "false", which outranks rw here as
    // it does for numbers.
    QTest::newRow("visible string ro") << QByteArray("dataType=\"0009\" accessUSDO=\"ro\"") << 1;
    QTest::newRow("visible string not modifiable")
        << QByteArray("dataType=\"0009\" modification=\"false\" accessUSDO=\"rw\"") << 1;
    QTest::newRow("visible string rw") << QByteArray("dataType=\"0009\" accessUSDO=\"rw\" accessPDO=\"no\"") << 2;
    // Being writable is what counts, not being readable: wo gives an Application Variable just as
    // rw does.
    QTest::newRow("visible string wo") << QByteArray("dataType=\"0009\" accessUSDO=\"wo\"") << 2;
    QTest::newRow("octet string rw") << QByteArray("dataType=\"000A\" accessUSDO=\"rw\"") << 2;
    QTest::newRow("UTF-8 string rw") << QByteArray("dataType=\"007C\" accessUSDO=\"rw\"") << 2;
    // DOMAIN is not handled as a string: although writable it keeps implementation 0 and gets no
    // variable name.
    QTest::newRow("domain rw stays") << QByteArray("dataType=\"000F\" accessUSDO=\"rw\"") << 0;
}

// A string cannot be a Managed Variable: a read-only one comes in as a
// Managed Const, a writable one as an Application Variable whose name the
// check takes.
void tst_XDDImporter::stringKinds()
{
    QFETCH(QByteArray, attributes);
    QFETCH(int, implementation);

    const ImportRun run = import(write(document(
        "<CANopenFDDataObject index=\"2000\" name=\"Device\" objectType=\"7\">"
        "<CANopenFDDataElement subIndex=\"00\" name=\"Device Name\" " + attributes + "/>"
        "</CANopenFDDataObject>")));
    QCOMPARE(run.errors, QStringList());

    Sub sub;
    QVERIFY(db->getSubIndexData(Line, 0x2000, 0, sub));
    QCOMPARE(int(sub.implementation), implementation);
    if (implementation == 2) {
        // The name comes from the element's text alone, "Device Name"; the object's name "Device"
        // is not put in front as long as the short name is free.
        QCOMPARE(sub.varname, QStringLiteral("device_name"));
        QVERIFY(CNames::isAddressable(sub.varname));
    } else {
        QCOMPARE(sub.varname, QString());
    }
}

// Strings of one name in two objects get two variables, and so does a
// string whose name another line of the device holds; a second run of the
// same importer does not hold the names of the first.
void tst_XDDImporter::stringNamesUnique()
{
    Sub held;
    held.name = QStringLiteral("Held");
    held.datatype = CAN::UNSIGNED8;
    held.accesstype = QStringLiteral("rw");
    held.implementation = 2;
    held.varname = QStringLiteral("serial");
    QVERIFY(db->addNode(0, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db->addIndex(0, 0x2100, Index()));
    QVERIFY(db->addSubIndex(0, 0x2100, 0, held));

    const QByteArray string = "dataType=\"0009\" accessUSDO=\"rw\"";
    // Built by hand rather than through the import helper, because the same importer has to run a
    // second time further down.
    XDDImporter importer;
    importer.setDatabase(db);
    importer.setActiveLine(Line);
    importer.setImportFileName(write(document(
        "<CANopenFDDataObject index=\"2000\" name=\"Left\" objectType=\"7\">"
        "<CANopenFDDataElement subIndex=\"00\" name=\"Name\" " + string + "/></CANopenFDDataObject>"
        "<CANopenFDDataObject index=\"2001\" name=\"Right\" objectType=\"7\">"
        "<CANopenFDDataElement subIndex=\"00\" name=\"Name\" " + string + "/></CANopenFDDataObject>"
        "<CANopenFDDataObject index=\"2002\" name=\"Device\" objectType=\"7\">"
        "<CANopenFDDataElement subIndex=\"00\" name=\"Serial\" " + string + "/></CANopenFDDataObject>")));
    QCOMPARE(runImport(importer).errors, QStringList());

    QStringList names;
    for (quint16 index : {0x2000, 0x2001, 0x2002}) {
        Sub sub;
        QVERIFY(db->getSubIndexData(Line, index, 0, sub));
        QCOMPARE(int(sub.implementation), 2);
        QVERIFY2(CNames::isAddressable(sub.varname), qPrintable(sub.varname));
        names << sub.varname;
    }
    QCOMPARE(names, (QStringList{QStringLiteral("name"), QStringLiteral("right_name"),
                                 QStringLiteral("device_serial")}));

    // The same importer on a fresh project: the first run's names are gone
    // with it.
    delete db;
    // Deleting first matters, as init only overwrites the pointer. The cleanup after the test
    // frees the database made here.
    init();
    // Until this call the importer still points at the deleted database. The active line is kept
    // from the first run.
    importer.setDatabase(db);
    importer.setImportFileName(write(document(
        "<CANopenFDDataObject index=\"2001\" name=\"Right\" objectType=\"7\">"
        "<CANopenFDDataElement subIndex=\"00\" name=\"Name\" " + string + "/></CANopenFDDataObject>")));
    QCOMPARE(runImport(importer).errors, QStringList());
    Sub again;
    QVERIFY(db->getSubIndexData(Line, 0x2001, 0, again));
    // Had the first run's names survived in the importer, this would be right_name again.
    QCOMPARE(again.varname, QStringLiteral("name"));
}

// Where elements stand: an element before the first object and the
// elements of an object without index belong to nothing; an element after
// an object's end still belongs to it; the last product name wins, and it
// goes to the line of the import.
void tst_XDDImporter::documentStructure()
{
    db->setDescriptionSettingsLine(0);
    QVERIFY(db->setDescriptionSettingsValue(QStringLiteral("ProductName"), QStringLiteral("Line 0 device")));
    const QByteArray content =
        "<?xml version=\"1.0\"?>\n<ISO15745ProfileContainer>\n"
        "<DeviceIdentity><productName>First</productName></DeviceIdentity>\n"
        "<CANopenFDDataElement subIndex=\"05\" name=\"Before every object\"/>\n"
        "<CANopenFDDataObject index=\"1000\" name=\"Device type\" objectType=\"7\" dataType=\"0007\">\n"
        "  <CANopenFDDataElement subIndex=\"00\" name=\"Device type\" dataType=\"0007\" defaultValue=\"0x191\"/>\n"
        "</CANopenFDDataObject>\n"
        "<CANopenFDDataElement subIndex=\"01\" name=\"After its object\"/>\n"
        "<CANopenFDDataObject name=\"No index\">\n"
        "  <CANopenFDDataElement subIndex=\"00\" name=\"Lost\"/>\n"
        "</CANopenFDDataObject>\n"
        "<CANopenFDDataElement name=\"No sub-index\"/>\n"
        "<CANopenFDDataObject index=\"2000\" objectType=\"9\">\n"
        "  <CANopenFDDataElement subIndex=\"0\" name=\"Count\" dataType=\"0005\"/>\n"
        "  <CANopenFDDataElement name=\"No sub-index\"/>\n"
        "</CANopenFDDataObject>\n"
        "<DeviceIdentity><productName>Second &amp; last</productName></DeviceIdentity>\n"
        "</ISO15745ProfileContainer>\n";
    const ImportRun run = import(write(content));
    QCOMPARE(run.errors, QStringList());

    // The object without an index leaves no entry, and neither does the element before the first
    // object.
    QCOMPARE(db->getIndices(Line, 0, 0xFFFF), (QList<quint16>{0x1000, 0x2000}));
    // Sub-index 1 stood after the end tag of 0x1000: an object stays the current one until the
    // next object starts.
    QCOMPARE(db->getSubIndices(Line, 0x1000, 0), (QList<quint8>{0, 1}));
    // The element without a sub-index is skipped; it is not taken as sub-index 0, which "Count"
    // already has.
    QCOMPARE(db->getSubIndices(Line, 0x2000, 0), QList<quint8>{0});
    Sub sub;
    QVERIFY(db->getSubIndexData(Line, 0x1000, 1, sub));
    QCOMPARE(sub.name, QStringLiteral("After its object"));
    QVERIFY(!db->existIndex(Line, 0));

    db->setDescriptionSettingsLine(Line);
    // The second name replaced the first, and the entity &amp; was resolved into a plain
    // ampersand.
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("ProductName")), QStringLiteral("Second & last"));
    db->setDescriptionSettingsLine(0);
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("ProductName")), QStringLiteral("Line 0 device"));
}

void tst_XDDImporter::brokenFiles_data()
{
    // The two messages are independent: one says that no object of the format was found, the other
    // comes from the XML reader. The last column lists the objects that stay despite the error.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("formatMessage");
    QTest::addColumn<bool>("readerMessage");
    QTest::addColumn<QList<quint16>>("kept");

    QTest::newRow("not XML") << QByteArray("[FileInfo]\nFileName=device.eds\n") << true << true << QList<quint16>();
    QTest::newRow("empty file") << QByteArray() << true << true << QList<quint16>();
    // Well-formed XML without a single object: only the format message, even though a product name
    // was read.
    QTest::newRow("XML without objects") << document("<productName>X</productName>") << true << false
                                         << QList<quint16>();
    // The CiA 311 form, that of public XDD files: its objects are not read.
    QTest::newRow("CiA 311 form")
        << QByteArray("<?xml version=\"1.0\"?>\n<ISO15745ProfileContainer><ISO15745Profile><ProfileBody>"
                      "<ApplicationLayers><CANopenObjectList>"
                      "<CANopenObject index=\"1000\" name=\"Device type\" objectType=\"7\" dataType=\"0007\" "
                      "accessType=\"ro\" defaultValue=\"0x00000191\"/>"
                      "<CANopenObject index=\"1018\" name=\"Identity\" objectType=\"9\" subNumber=\"2\">"
                      "<CANopenSubObject subIndex=\"00\" name=\"Count\" objectType=\"7\" dataType=\"0005\" "
                      "accessType=\"const\" defaultValue=\"1\"/>"
                      "<CANopenSubObject subIndex=\"01\" name=\"Vendor\" objectType=\"7\" dataType=\"0007\" "
                      "accessType=\"ro\" defaultValue=\"0x12\"/></CANopenObject>"
                      "</CANopenObjectList></ApplicationLayers></ProfileBody></ISO15745Profile>"
                      "</ISO15745ProfileContainer>\n")
        << true << false << QList<quint16>();
    // The end tag does not match <broken>, so reading stops there. What came before stays: 0x1000
    // with its element, and 0x2000, whose start tag had been read. 0x3000 is never reached. Since
    // objects were found, the format message is absent.
    QTest::newRow("error halfway")
        << QByteArray("<?xml version=\"1.0\"?><list>"
                      "<CANopenFDDataObject index=\"1000\" objectType=\"7\">"
                      "<CANopenFDDataElement subIndex=\"00\" name=\"kept\"/></CANopenFDDataObject>"
                      "<CANopenFDDataObject index=\"2000\"><broken></CANopenFDDataObject>"
                      "<CANopenFDDataObject index=\"3000\"/></list>")
        << false << true << QList<quint16>{0x1000, 0x2000};
    // A child element inside the product name is an error for the reader. It stops before object
    // 0x1000, so no object has been found and both messages appear.
    QTest::newRow("element in the product name")
        << QByteArray("<?xml version=\"1.0\"?><list><productName>A<b/>B</productName>"
                      "<CANopenFDDataObject index=\"1000\"/></list>")
        << true << true << QList<quint16>();
}

void tst_XDDImporter::brokenFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, formatMessage);
    QFETCH(bool, readerMessage);
    QFETCH(QList<quint16>, kept);

    const QString path = write(content);
    const ImportRun run = import(path);
    QStringList expected;
    if (formatMessage)
        expected << QStringLiteral("%1 has is not in CiA 1311 XDD format.").arg(path);
    // Each flag counts as 0 or 1, so a file with both faults must give exactly two messages.
    QCOMPARE(run.errors.size(), int(formatMessage) + int(readerMessage));
    // The format message comes first. Where none is expected, two empty lists are compared.
    QCOMPARE(run.errors.mid(0, expected.size()), expected);
    if (readerMessage)
        QVERIFY(!run.errors.last().isEmpty() && !run.errors.last().contains(QLatin1String("CiA 1311")));
    // Nothing is rolled back after a reader error: the objects read up to that point are still in
    // the database.
    QCOMPARE(db->getIndices(Line, 0, 0xFFFF), kept);
    if (!kept.isEmpty())
        QVERIFY(db->existSubIndex(Line, 0x1000, 0));
}

// A file that goes away between its choice and the run.
void tst_XDDImporter::unopenableFile()
{
    const QString path = write(document("<CANopenFDDataObject index=\"1000\"/>"));
    XDDImporter importer;
    importer.setDatabase(db);
    importer.setActiveLine(Line);
    // The name has to be set while the file exists, as this call must succeed; only the removal
    // after it makes the run fail.
    QVERIFY(importer.setImportFileName(path));
    QVERIFY(QFile::remove(path));
    const ImportRun run = runImport(importer);
    // A run that cannot open its file still reports progress once, and further down it must have
    // released the updates.
    QCOMPARE(run.progressCount, 1);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.first().startsWith(QLatin1String("Cannot open the file")), qPrintable(run.errors.first()));
    QVERIFY(run.errors.first().contains(path));
    QCOMPARE(db->getIndices(Line, 0, 0xFFFF), QList<quint16>());
    QVERIFY(!db->blockUpdates());
}

void tst_XDDImporter::boundedRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("refusal");
    // The bound is 64 MiB, 67108864 bytes. The refusals below spell out this number and the next
    // one, so they must change together with MaxFileSize.
    const qint64 bound = EdsParser::MaxFileSize;
    QTest::newRow("at the bound") << "padded" << bound << QString();
    QTest::newRow("one byte over the bound")
        << "padded" << bound + 1 << "%1: the file is too large (67108865 bytes, at most 67108864).";
    // Here the surplus lies inside the product name, so the bound is passed while one long text is
    // being read and not in the blanks after the document.
    QTest::newRow("product name over the bound")
        << "name" << bound + 1 << "%1: the file is too large (67108865 bytes, at most 67108864).";
}

// The objects stand at the start of the file: a file refused for its size
// keeps none of them, nor its product name.
void tst_XDDImporter::boundedRead()
{
    QFETCH(QString, kind);
    QFETCH(qint64, size);
    QFETCH(QString, refusal);

    const QByteArray objects = "<CANopenFDDataObject index=\"2000\" name=\"First\">"
                               "<CANopenFDDataElement subIndex=\"00\" name=\"kept\"/></CANopenFDDataObject>";
    // Both kinds use one fixed path, so the large files replace each other instead of piling up in
    // the temporary directory.
    const QString path = tmp.filePath(QStringLiteral("bounded.xdd"));
    QFile::remove(path);
    {
        // Written in pieces, so that the test holds no file of that size.
        const QByteArray whole = document(objects + "<productName>");
        // 13 is the length of "<productName>": the head ends right behind the start tag, with the
        // objects in it and the name still open.
        const QByteArray head = whole.left(whole.indexOf("<productName>") + 13);
        const QByteArray name = kind == QLatin1String("padded") ? "Pump" : "";
        // Closes the product name and the document. For a padded file the name is "Pump"; for the
        // other kind the fill is the name.
        const QByteArray tail = name + "</productName>" + whole.mid(head.size());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(head) == head.size());
        const char fill = kind == QLatin1String("name") ? 'N' : ' ';
        // A padded file ends its product name at once and is padded after
        // the document.
        if (kind == QLatin1String("padded"))
            QVERIFY(file.write(tail) == tail.size());
        // The long name still needs its tail after the fill, so the fill stops that much earlier;
        // the padded file has its tail already and is filled up to the full size.
        const qint64 end = kind == QLatin1String("name") ? size - tail.size() : size;
        const QByteArray piece(1 << 20, fill);
        // Pieces of 1 MiB, the last one cut to what is left, so the file ends on the byte. A
        // failed write ends the test instead of looping for ever.
        while (file.size() < end)
            QVERIFY(file.write(piece.constData(), qMin<qint64>(piece.size(), end - file.size())) > 0);
        if (kind == QLatin1String("name"))
            QVERIFY(file.write(tail) == tail.size());
        file.close();
        // The rows differ by a single byte, so the result means something only if the size is
        // exact.
        QCOMPARE(QFileInfo(path).size(), size);
    }

    const ImportRun run = import(path);
    if (refusal.isEmpty()) {
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(db->getIndices(Line, 0, 0xFFFF), QList<quint16>{0x2000});
        QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("ProductName")), QStringLiteral("Pump"));
        return;
    }
    // The refusal is the only message: a file too large is not also reported as one of the wrong
    // format.
    QCOMPARE(run.errors, QStringList{refusal.arg(path)});
    QCOMPARE(db->getIndices(Line, 0, 0xFFFF), QList<quint16>());
    QCOMPARE(db->getDescriptionSettingsValue(QStringLiteral("ProductName")), QString());
}

QTEST_MAIN(tst_XDDImporter)
#include "tst_xddimporter.moc"
