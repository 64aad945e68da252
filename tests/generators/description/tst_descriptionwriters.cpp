/*
 * The tests fill an object database, let one writer turn a line of it into a file in a temporary
 * directory, and judge that file by its text, against golden files or expected fragments, or by
 * what an importer reads back into a second database. init() and cleanup() run around every test
 * function and every data row, so mDb and mDir start fresh each time. sub() and addObject() build
 * the records, makeWriter() turns the "kind" of a data row into a configured writer, and run()
 * carries the writer to the end of its worker thread. The database has to be filled before run(),
 * and the file may be read only after it.
 */
#include "cohelper.h"
#include "csvgenerator.h"
#include "csvimporter.h"
#include "edsgenerator.h"
#include "edsimporter.h"
#include "generatorregistry.h"
#include "htmlgenerator.h"
#include "icsvgenerator.h"
#include "importedobject.h"
#include "objectdatabase.h"
#include "plaintext.h"
#include "textdocgenerator.h"
#include "xddgenerator.h"
#include "xddimporter.h"

#include "../../import/importrunner.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QtTest>

#include "generatedtext.h"

#include <functional>
#include <unistd.h>
#include <memory>

namespace {

// The build has to define the macro as a string literal, because QStringLiteral works on the
// literal at compile time. The golden files are therefore found from a path fixed in the binary.
const QString GoldenDir = QStringLiteral(ZVX_TEST_DATA_DIR);

// Lines that carry the time of generation. Only the forms other tools
// read are masked (EDS: hh:mmAM/PM and mm-dd-yyyy; XDD: an XML Schema
// date), so a date in another form still differs from the golden file.
QString maskDates(QString text)
{
    // MultilineOption lets ^ and $ match at every line. Without it they would match at the ends of
    // the whole text only, and a key in the middle of the file would stay unmasked. The patterns
    // are static, so they are compiled once and not for each data row.
    static const QRegularExpression edsTime(QStringLiteral("^(Creation|Modification)Time=\\d\\d:\\d\\d[AP]M$"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression edsDate(QStringLiteral("^(Creation|Modification)Date=\\d\\d-\\d\\d-\\d{4}$"),
                                            QRegularExpression::MultilineOption);
    // Matches a date and time in parentheses that ends in Z. A stamp without the Z, or without the
    // parentheses, is left in the text and makes the comparison with the golden file fail.
    static const QRegularExpression xddComment(QStringLiteral("\\(\\d{4}-\\d\\d-\\d\\dT[0-9:]+Z\\)"));
    static const QRegularExpression xddDate(QStringLiteral("fileCreationDate=\"\\d{4}-\\d\\d-\\d\\d\""));
    // The captured word goes back in through \1, so "CreationTime=09:41AM" becomes
    // "CreationTime=<date>" and the modification line keeps its own key. The golden file thus
    // still checks that both keys are there and in which order.
    text.replace(edsTime, QStringLiteral("\\1Time=<date>"));
    text.replace(edsDate, QStringLiteral("\\1Date=<date>"));
    text.replace(xddComment, QStringLiteral("(<date>)"));
    text.replace(xddDate, QStringLiteral("fileCreationDate=\"<date>\""));
    return text;
}

using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// A default value for each family of data types.
QString sampleValue(quint16 type)
{
    // The values are picked so that each family takes another path through rendering and reading
    // back: a negative number, a decimal fraction, plain text and a hexadecimal number. Types that
    // are not listed get 0x10 from the default branch, which also takes in a type added later.
    switch (type) {
    case CAN::BOOLEAN:
        return QStringLiteral("1");
    case CAN::INTEGER8:
    case CAN::INTEGER16:
    case CAN::INTEGER24:
    case CAN::INTEGER32:
    case CAN::INTEGER40:
    case CAN::INTEGER48:
    case CAN::INTEGER56:
    case CAN::INTEGER64:
        return QStringLiteral("-5");
    case CAN::REAL32:
        return QStringLiteral("3.14159274");
    case CAN::REAL64:
        return QStringLiteral("0.1");
    case CAN::VISIBLE_STRING:
    case CAN::UNICODE_STRING:
    case CAN::VIS_STRING_NULL:
    case CAN::VIS_STRING_ASTERIKS:
    case CAN::UTF8_STRING:
        return QStringLiteral("text");
    // The "|x" marker is part of the stored text. The EDS round trip expects it to be gone from
    // the file and compares with "0102".
    case CAN::OCTET_STRING:
        return QStringLiteral("|x0102");
    // A DOMAIN entry has no default value. In the EDS round trip this is the case where a value
    // may be written but is empty, so the flag is expected to come back as 0.
    case CAN::DOMAIN:
        return QString();
    default:
        return QStringLiteral("0x10");
    }
}

} // namespace

// Qt Test calls the private slots as tests, in the order of their declaration, and takes a slot
// whose name ends in _data as the source of rows for the slot of the same name. The helpers stand
// under plain "private:" so that they are not run as tests.
class TestDescriptionWriters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each data row too, not just once per function. Two rows may therefore write a
    // file of the same name without meeting each other's output.
    void init();
    void cleanup();

    void goldenFiles_data();
    void goldenFiles();
    void roundTrip_data();
    void roundTrip();
    void xddRoundTrip();

    void fileNames_data();
    void fileNames();
    void frame();
    void unopenableFileIsAnError();
    void abortLeavesCompleteBlocks();
    void registeredForTheRun();

    void renderValue_data();
    void renderValue();
    void dataTypes_data();
    void dataTypes();
    void edsDetails();
    void edsHeaderRules_data();
    void edsHeaderRules();
    void edsDeviceInfoKeys();
    void xddElements();
    void icsvLayout();
    void commasAndQuotesAreQuoted();
    void plainTextAtEveryLengthAndPosition();
    void cachedRecordsWriteAsRead_data();
    void cachedRecordsWriteAsRead();
    void objectListRoundTrip_data();
    void objectListRoundTrip();
    void lineBreaksInTexts_data();
    void lineBreaksInTexts();
    void lineBreaksInXddAttributes();
    void manyLineBreaks_data();
    void manyLineBreaks();

private:
    void makeFixture();
    // Objects whose names, values and descriptions hold line breaks.
    void makeLineBreakFixture(const QString &lineBreak);
    // The position in subs is the sub-index: the first element becomes sub-index 0, the next one
    // 1. A record with a gap needs a separate addSubIndex() call after this one, as object 0x1800
    // has. A define that is not empty ties the object to that define.
    void addObject(quint16 index, qint32 code, const QString &name, quint16 type,
                   const QList<Sub> &subs, const QString &description = QString(),
                   const QString &define = QString());
    Sub sub(const QString &name, quint16 type, const QString &access, const QString &value) const;
    // Runs one writer to its end; false when it could not be started.
    bool run(AbstractGenerator &writer, quint8 line = 0);

    // Owned here; the writers get the raw pointer from mDb.get(). A writer's thread has to be
    // finished before cleanup() resets the database, which is why run() waits for it.
    std::unique_ptr<ObjectDataBase> mDb;
    // Deleting the object removes the directory and the files in it, so a test reads all it needs
    // before cleanup().
    std::unique_ptr<QTemporaryDir> mDir;
};

void TestDescriptionWriters::initTestCase()
{
    // These strings end up in the generated files: edsHeaderRules() and xddElements() compare
    // texts that hold them. They are set once for the process, before any writer runs; a change
    // here has to be made in the expected texts as well.
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
}

void TestDescriptionWriters::init()
{
    mDb = std::make_unique<ObjectDataBase>();
    // When a check fails in init(), Qt Test does not go on to the test function, so the tests can
    // use both pointers without testing them.
    QVERIFY(mDb->createNewDataBase());
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TestDescriptionWriters::cleanup()
{
    // lineBreaksInXddAttributes() calls this by hand as well, between its passes. Resetting an
    // empty pointer does nothing, so a further call by Qt Test after that does no harm.
    mDb.reset();
    mDir.reset();
}

Sub TestDescriptionWriters::sub(const QString &name, quint16 type, const QString &access,
                                const QString &value) const
{
    // Fields not set here keep the defaults of the record type. Several expected rows, such as
    // those in icsvLayout(), show those defaults, so a changed default shows up there.
    Sub s;
    s.name = name;
    s.datatype = type;
    s.accesstype = access;
    s.defaultvalue = value;
    // The size is in whole bytes and the division drops the rest: 16 bits give 2, while a length
    // below 8 bits gives 0. roundTrip() compares the size for both object lists.
    s.size = COHelper::getDataLengthBits(type) / 8;
    return s;
}

void TestDescriptionWriters::addObject(quint16 index, qint32 code, const QString &name, quint16 type,
                                       const QList<Sub> &subs, const QString &description,
                                       const QString &define)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    object.objecttype = code;
    object.datatype = type;
    object.description = description;
    // The key is inserted only when there is a define, since roundTrip() asks whether the key is
    // present and does not look at its value. An entry with an empty value would make an ordinary
    // object count as part of a define.
    if (!define.isEmpty())
        object.metadata.insert(QStringLiteral("eds_define"), define);
    // The object goes in before its sub-indices. A failed QVERIFY is recorded but returns from
    // this helper only, so the caller continues with an incomplete fixture and may report further
    // failures that follow from the first one.
    QVERIFY(mDb->addIndex(0, index, object));
    for (int i = 0; i < subs.size(); ++i)
        QVERIFY(mDb->addSubIndex(0, index, quint8(i), subs.at(i)));
}

// One CANopen line of a CAN FD device: communication objects, PDOs with a
// gap in a record, an object and a sub-object of the define "ext", a
// compact array of equal elements and a record with one element of every
// data type.
void TestDescriptionWriters::makeFixture()
{
    // Both settings together describe the line as a CAN FD device. The classical EDS is made from
    // the same fixture, so what the two files differ in comes from the writer's arguments and not
    // from the data.
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1")));
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("canfd_supported"), QStringLiteral("1")));
    // The calls in the loop below name no line; they act on the line selected here. Without this
    // step the settings could land on another line than the one the writers are given.
    mDb->setDescriptionSettingsLine(0);
    // The comment has an empty line in the middle to show how the writer treats it.
    // AdditionalSections is a piece of finished EDS text, and abortLeavesCompleteBlocks() relies
    // on it being the last thing in the file.
    const QList<QPair<const char *, const char *>> settings = {
        {"VendorName", "Tavrin Devices"}, {"ProductName", "Pump"}, {"OrderCode", "P-1"},
        {"FileVersion", "2"}, {"FileRevision", "7"}, {"CreatedBy", "Dev"}, {"ModifiedBy", "Dev2"},
        {"Comment", "First line\n\nThird line"}, {"BaudRate_125", "1"}, {"BaudRate_500", "1"},
        {"LSS_Supported", "1"}, {"Dummy0005", "1"},
        {"AdditionalSections", "[M1Extra]\nKey=Value\n"}};
    for (const auto &s : settings)
        mDb->setDescriptionSettingsValue(QLatin1String(s.first), QLatin1String(s.second));

    const QString ro = QStringLiteral("ro");
    const QString rw = QStringLiteral("rw");
    const QString co = QStringLiteral("const");

    // The object codes are 7 for a variable, 8 for an array and 9 for a record. A variable has its
    // value in sub-index 0, so the object and that entry carry the same name and data type.
    addObject(0x1000, 7, QStringLiteral("Device type"), CAN::UNSIGNED32,
              {sub(QStringLiteral("Device type"), CAN::UNSIGNED32, ro, QStringLiteral("0x00000191"))},
              QStringLiteral("The profile of the device"));
    addObject(0x1001, 7, QStringLiteral("Error register"), CAN::UNSIGNED8,
              {sub(QStringLiteral("Error register"), CAN::UNSIGNED8, ro, QStringLiteral("0"))});
    Sub heartbeat = sub(QStringLiteral("Producer heartbeat time"), CAN::UNSIGNED16, rw, QStringLiteral("1000"));
    // The limits are marked for the EDS here, because the round trip compares limits only for
    // entries that have this mark. It is the one entry of the fixture that brings the limit
    // comparison into play.
    heartbeat.limitineds = true;
    heartbeat.lowlimit = QStringLiteral("0");
    heartbeat.uplimit = QStringLiteral("0xFFFF");
    // Differs from the default so that the ICSV round trip, which is the only one to compare this
    // field, has something to lose.
    heartbeat.nvstorage = 1;
    addObject(0x1017, 7, heartbeat.name, CAN::UNSIGNED16, {heartbeat});
    Sub count = sub(QStringLiteral("Highest sub-index supported"), CAN::UNSIGNED8, co, QStringLiteral("3"));
    // The fixture gives kind 1 to its "const" entries. The ICSV round trip compares the kind, and
    // the XDD round trip expects 1 for every constant, so a "const" entry with another kind would
    // need its own exception there.
    count.implementation = 1;
    // This value makes the front part of the XDD file name: 0x31A is written with eight lower-case
    // hexadecimal digits, which gives "0000031a_Pump.xdd". A change here needs new file names in
    // several tests.
    Sub vendor = sub(QStringLiteral("Vendor-ID"), CAN::UNSIGNED32, ro, QStringLiteral("0x31A"));
    vendor.description = QStringLiteral("Assigned by CiA");
    addObject(0x1018, 9, QStringLiteral("Identity object"), CAN::UNSIGNED32,
              {count, vendor, sub(QStringLiteral("Product code"), CAN::UNSIGNED32, ro, QStringLiteral("0x1234")),
               sub(QStringLiteral("Revision number"), CAN::UNSIGNED32, ro, QStringLiteral("0x00010002"))},
              QStringLiteral("Who made the device"));
    addObject(0x1030, 7, QStringLiteral("CAN FD bit timing"), CAN::UNSIGNED8,
              {sub(QStringLiteral("CAN FD bit timing"), CAN::UNSIGNED8, rw, QStringLiteral("2"))});

    // Receive PDO 1 with its mapping.
    Sub pdoCount = sub(QStringLiteral("Highest sub-index supported"), CAN::UNSIGNED8, co, QStringLiteral("2"));
    pdoCount.implementation = 1;
    // The COB-ID is a formula and not a number. It has to come through the writers and importers
    // as text; sameValue() accepts it because the texts are equal, before any attempt to parse it.
    addObject(0x1400, 9, QStringLiteral("RPDO communication parameter"), CAN::UNSIGNED32,
              {pdoCount, sub(QStringLiteral("COB-ID"), CAN::UNSIGNED32, rw, QStringLiteral("$NODEID+0x200")),
               sub(QStringLiteral("Transmission type"), CAN::UNSIGNED8, rw, QStringLiteral("0xFF"))});
    Sub mapCount = sub(QStringLiteral("Number of mapped objects"), CAN::UNSIGNED8, rw, QStringLiteral("1"));
    // A mapping entry packs index, sub-index and length in bits: 0x21000110 is index 0x2100,
    // sub-index 0x01 and 0x10 = 16 bits, which is the first UNSIGNED16 element of the array
    // "Speeds" below.
    addObject(0x1600, 9, QStringLiteral("RPDO mapping parameter"), CAN::UNSIGNED32,
              {mapCount, sub(QStringLiteral("Mapping entry 1"), CAN::UNSIGNED32, rw, QStringLiteral("0x21000110"))});
    // Transmit PDO 1: sub-index 4 is not there.
    Sub tpdoCount = sub(QStringLiteral("Highest sub-index supported"), CAN::UNSIGNED8, co, QStringLiteral("5"));
    tpdoCount.implementation = 1;
    addObject(0x1800, 9, QStringLiteral("TPDO communication parameter"), CAN::UNSIGNED32,
              {tpdoCount, sub(QStringLiteral("COB-ID"), CAN::UNSIGNED32, rw, QStringLiteral("$NODEID+0x180")),
               sub(QStringLiteral("Transmission type"), CAN::UNSIGNED8, rw, QStringLiteral("254")),
               sub(QStringLiteral("Inhibit time"), CAN::UNSIGNED16, rw, QStringLiteral("0"))});
    // addObject() has filled sub-indices 0 to 3, so the timer is added on its own at 5. Sub-index
    // 0 says 5, the highest sub-index, although only four entries follow it. A writer that counted
    // entries instead of using their numbers would be caught here.
    Sub event = sub(QStringLiteral("Event timer"), CAN::UNSIGNED16, rw, QStringLiteral("100"));
    QVERIFY(mDb->addSubIndex(0, 0x1800, 5, event));
    addObject(0x1A00, 9, QStringLiteral("TPDO mapping parameter"), CAN::UNSIGNED32,
              {sub(QStringLiteral("Number of mapped objects"), CAN::UNSIGNED8, rw, QStringLiteral("1")),
               sub(QStringLiteral("Mapping entry 1"), CAN::UNSIGNED32, rw, QStringLiteral("0x60000108"))});

    // A record whose sub-index 3 and a variable that belong to "ext" only.
    Sub extCount = sub(QStringLiteral("Highest sub-index supported"), CAN::UNSIGNED8, ro, QStringLiteral("3"));
    // Sub-index 0 holds 3 as stored, but a file without the define "ext" has no sub-index 3.
    // roundTrip() therefore expects the EDS to give 2 as the count.
    QList<Sub> extSubs{extCount};
    for (int i = 1; i <= 3; ++i) {
        // The loop number goes into each field: i = 2 gives "Setting 2", the value 20 and the
        // variable name "setting2". An entry that took a neighbour's field would be seen by its
        // number.
        Sub s = sub(QStringLiteral("Setting %1").arg(i), CAN::UNSIGNED16, rw, QString::number(i * 10));
        s.implementation = 2;
        s.varname = QStringLiteral("setting%1").arg(i);
        s.pdomapping = PDOMapping(PDOMapping::MAPPABLE);
        if (i == 3)
            s.metadata.insert(QStringLiteral("eds_define"), QStringLiteral("ext"));
        extSubs << s;
    }
    addObject(0x2000, 9, QStringLiteral("Settings"), CAN::UNSIGNED16, extSubs, QStringLiteral("Line one\nLine two"));
    addObject(0x2050, 7, QStringLiteral("Extension value"), CAN::INTEGER16,
              {sub(QStringLiteral("Extension value"), CAN::INTEGER16, rw, QStringLiteral("-7"))}, QString(),
              QStringLiteral("ext"));

    // A compact array: equal elements.
    QList<Sub> elements{sub(QStringLiteral("Number of elements"), CAN::UNSIGNED8, ro, QStringLiteral("4"))};
    // The names differ by their number alone and the other fields are the same, which is what
    // makes the array a compact one.
    for (int i = 1; i <= 4; ++i) {
        Sub s = sub(QStringLiteral("Speed %1").arg(i), CAN::UNSIGNED16, rw, QStringLiteral("0"));
        // "rww" goes together with the receive-only mapping. The XDD form can tell "rww" from "rw"
        // only through that direction, so with another mapping the access type would be expected
        // back as "rw".
        s.pdomapping = PDOMapping(PDOMapping::RPDO_ONLY);
        s.accesstype = QStringLiteral("rww");
        elements << s;
    }
    addObject(0x2100, 8, QStringLiteral("Speeds"), CAN::UNSIGNED16, elements);

    // One element of every data type.
    QList<Sub> types{sub(QStringLiteral("Highest sub-index supported"), CAN::UNSIGNED8, ro, QString())};
    // The map's key is the data type code and its value is the name, which serves as the entry's
    // name. The sub-indices follow the order of the map, so a type added to it gives the golden
    // files one more entry and can shift the ones after it.
    for (auto it = COHelper::stringDataTypeIndexMap.cbegin(); it != COHelper::stringDataTypeIndexMap.cend(); ++it) {
        Sub s = sub(it.value(), it.key(), it.key() == CAN::DOMAIN ? rw : ro, sampleValue(it.key()));
        s.pdomapping = PDOMapping(PDOMapping::TPDO_ONLY);
        // These two types are set to no mapping at all, while the other types may be mapped into a
        // transmit PDO.
        if (it.key() == CAN::DOMAIN || it.key() == CAN::VISIBLE_STRING)
            s.pdomapping = PDOMapping();
        types << s;
    }
    // The size includes sub-index 0 itself, which is not counted, hence the minus one.
    types[0].defaultvalue = QString::number(types.size() - 1);
    addObject(0x3000, 9, QStringLiteral("Every data type"), CAN::UNSIGNED8, types);

    Sub status = sub(QStringLiteral("Status word"), CAN::UNSIGNED16, ro, QStringLiteral("0"));
    status.pdomapping = PDOMapping(PDOMapping::TPDO_ONLY);
    status.description = QString();
    // The value 2 has the default written although defaultineds is false. Together with the
    // entries that use the ordinary flags this covers both ways in which roundTrip() and
    // xddRoundTrip() decide that a value is in the file.
    status.writedefaulttoeds = 2;
    status.defaultineds = false;
    addObject(0x6000, 7, QStringLiteral("Status word"), CAN::UNSIGNED16, {status}, QStringLiteral("Device status"));
}

bool TestDescriptionWriters::run(AbstractGenerator &writer, quint8 line)
{
    // The settings come before checkWritability(), which needs them to know the file it has to
    // test. The writer keeps no share in the database, so mDb has to outlive the job.
    writer.setOutputDirectory(mDir->path());
    writer.setDataBase(mDb.get());
    writer.setProjectName(QStringLiteral("Pump"));
    writer.setActiveLine(line);
    // False means that the job did not start. True does not mean that it went well: a file that
    // cannot be opened is found by the job itself, so callers check getWasError() as a second
    // step.
    if (!writer.checkWritability() || writer.startGeneration() != AbstractGenerator::Done)
        return false;
    // Both waits are needed before a test goes on: the file is complete only when the job is done,
    // and the writer is destroyed at the end of the test, by which time its thread must have
    // stopped. The thread pointer may be null, hence the test.
    writer.wait();
    if (QThread *thread = writer.getWorkerThread())
        thread->wait();
    return true;
}

// ---------------------------------------------------------------------------
// Golden files and round trips
// ---------------------------------------------------------------------------

void TestDescriptionWriters::goldenFiles_data()
{
    // A row names the writer's configuration, the file it must produce and the golden file to
    // compare with. The values of a row have to follow the order of these columns. Both ICSV rows
    // produce "Pump.icsv"; they differ in the golden file only.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("golden");
    QTest::newRow("eds canfd") << "eds" << "Pump.eds" << "pump_canfd.eds";
    QTest::newRow("eds classical") << "classical" << "Pump_classical.eds" << "pump_classical.eds";
    QTest::newRow("eds define") << "ext" << "Pump_ext.eds" << "pump_ext.eds";
    QTest::newRow("xdd") << "xdd" << "0000031a_Pump.xdd" << "pump.xdd";
    QTest::newRow("icsv") << "icsv" << "Pump.icsv" << "pump.icsv";
    QTest::newRow("icsv without descriptions") << "icsv-nodoc" << "Pump.icsv" << "pump_nodoc.icsv";
    QTest::newRow("csv") << "csv" << "Pump.csv" << "pump.csv";
}

std::unique_ptr<AbstractGenerator> makeWriter(const QString &kind)
{
    // The first argument is the define, empty for the plain file. The two flags that follow are
    // set opposite to each other: true and false for the CAN FD file, false and true for the
    // classical one, whose name gets "_classical".
    if (kind == QLatin1String("eds"))
        return std::make_unique<EDSGenerator>(QString(), true, false);
    if (kind == QLatin1String("classical"))
        return std::make_unique<EDSGenerator>(QString(), false, true);
    if (kind == QLatin1String("ext"))
        return std::make_unique<EDSGenerator>(QStringLiteral("ext"), true, false);
    if (kind == QLatin1String("xdd"))
        return std::make_unique<XDDGenerator>();
    // Takes both ICSV kinds. Descriptions are turned on for the exact kind "icsv" only, so
    // "icsv-nodoc" gets them turned off.
    if (kind.startsWith(QLatin1String("icsv"))) {
        auto writer = std::make_unique<ICSVGenerator>();
        writer->setIncludeDescription(kind == QLatin1String("icsv"));
        return writer;
    }
    // Any other text ends here, including a misspelt kind. Such a row then fails because the file
    // it names is not there, not because of an error from this function.
    return std::make_unique<CSVGenerator>();
}

void TestDescriptionWriters::goldenFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QFETCH(QString, golden);
    makeFixture();
    auto writer = makeWriter(kind);
    QVERIFY(run(*writer));
    // run() answers true even when the job failed, so the error is asked for here. Its text goes
    // into the test report.
    QVERIFY2(!writer->getWasError(), qPrintable(writer->getLastErrorString()));
    // Only the generated text is masked; the golden files are stored with "<date>" already in
    // place.
    const QString text = maskDates(GeneratedText::read(mDir->filePath(file)));
    // Stops an empty result before the update step below, which would otherwise store it as the
    // new golden file.
    QVERIFY(!text.isEmpty());
    const QString goldenPath = GoldenDir + QLatin1Char('/') + golden;
    // With the variable set, to any value, the masked output replaces the golden file and the
    // comparison that follows succeeds. The new files have to be looked at before they are kept,
    // since this run cannot find a mistake in them. QFile closes at the end of the block, so the
    // text is on disk when it is read back.
    if (qEnvironmentVariableIsSet("ZVX_UPDATE_GOLDEN")) {
        QFile out(goldenPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    QCOMPARE(text, GeneratedText::read(goldenPath));
}

void TestDescriptionWriters::roundTrip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    // XDD files are read back by xddRoundTrip.
    QTest::newRow("eds") << "eds" << "Pump.eds";
    // The two object lists are read by the same CsvImporter, although they differ in columns and
    // in what they carry.
    QTest::newRow("icsv") << "icsv" << "Pump.icsv";
    QTest::newRow("csv") << "csv" << "Pump.csv";
}

namespace {

// Values compared as numbers of their type where both parse, else as texts.
bool sameValue(quint16 type, const QString &a, const QString &b)
{
    // The equality of texts is tried first, because it settles empty values, formulas and strings,
    // which are no numbers. After that "0x10" and "16" count as the same value, since the writers
    // render numbers anew.
    if (a == b)
        return true;
    // Compared as float and not as double: "3.14159274" and "3.1415927" are different doubles but
    // the same REAL32 value.
    if (type == CAN::REAL32)
        return a.toFloat() == b.toFloat();
    if (type == CAN::REAL64)
        return a.toDouble() == b.toDouble();
    bool okA = false;
    bool okB = false;
    const qint64 x = BaseDataImporter::parseCNumber(a, &okA);
    const qint64 y = BaseDataImporter::parseCNumber(b, &okB);
    // Both texts have to parse. Without the two flags, two texts that are not numbers could pass
    // as equal through whatever value the parser returns for them.
    return okA && okB && x == y;
}

QString trimmedDescription(const QString &text)
{
    // Every run of white space, line breaks included, becomes one blank: "Line one\nLine two"
    // compares as "Line one Line two". The comparison covers the words of a description and not
    // its division into lines, which the ICSV does not keep.
    return text.simplified();
}

} // namespace

void TestDescriptionWriters::roundTrip()
{
    QFETCH(QString, kind);
    QFETCH(QString, file);
    makeFixture();
    auto writer = makeWriter(kind);
    QVERIFY(run(*writer));

    // A second database is used so that what is found after the import can come from the file
    // alone.
    ObjectDataBase target;
    QVERIFY(target.createNewDataBase());
    std::unique_ptr<BaseDataImporter> importer;
    if (kind == QLatin1String("eds"))
        importer = std::make_unique<EDSImporter>();
    else
        importer = std::make_unique<CsvImporter>();
    importer->setDatabase(&target);
    importer->setActiveLine(0);
    importer->setIndexRange(0x1000, 0xFFFF);
    // The importer gets its database, line and index range first and the file last; runImport()
    // then carries the import out.
    QVERIFY(importer->setImportFileName(mDir->filePath(file)));
    const ImportRun result = runImport(*importer);
    QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join(QLatin1Char('\n'))));

    // The two flags steer the exceptions below. ICSV has neither flag set, so "!csv && !eds"
    // stands for ICSV alone and gets the strictest comparison.
    const bool eds = kind == QLatin1String("eds");
    const bool csv = kind == QLatin1String("csv");

    // What each format cannot carry (or what its importer decides itself):
    // - EDS: varname, implementation, size, nvstorage and metadata; the
    //   PDO-mapping kind beyond mappable or not (the importer derives it
    //   from the access type); the EDS flags (writedefaulttoeds is read
    //   back as "given" or not, defaultineds not at all); limits not marked
    //   for the EDS; the data type of a record; the description of
    //   sub-index 0 (the object's description is written into the same
    //   section); OCTET_STRING values lose the "|x" marker; the system's
    //   own data-type codes are written as standard types.
    // - ICSV: sub-index 0 of arrays and records is read as UNSIGNED8 with
    //   the default EDS flags; descriptions of sub-index 0; the variable
    //   name of DOMAIN entries (the importer names them); managed
    //   constants that are not "const".
    // - CSV as ICSV, and further: no descriptions, no non-volatile storage;
    //   the names of array and record elements carry the object's name
    //   before them; "hasDefault" is written yes/no, which the importer
    //   reads as a number; "varname" NONE is read as a variable name, so
    //   implementation and varname do not come back; the data type of an
    //   array is that of its sub-index 0.
    const QList<quint16> source = mDb->getIndices(0, 0x1000, 0xFFFF);
    // The EDS writer was made without a define, so objects that belong to one are not expected in
    // its file; in the fixture this is 0x2050. The object lists have to contain them.
    QList<quint16> expected;
    for (quint16 index : source) {
        ObjectDataBase::INDEX_DATA_T object;
        mDb->getIndexData(0, index, object);
        if (eds && object.metadata.contains(QStringLiteral("eds_define")))
            continue;
        expected << index;
    }
    // Compares the complete lists, so an object too many fails as well as one that was lost. It
    // comes before the loop, which reads each expected object from the target.
    QCOMPARE(target.getIndices(0, 0x1000, 0xFFFF), expected);

    for (quint16 index : qAsConst(expected)) {
        const QString where = QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
        ObjectDataBase::INDEX_DATA_T a;
        ObjectDataBase::INDEX_DATA_T b;
        QVERIFY(mDb->getIndexData(0, index, a));
        QVERIFY(target.getIndexData(0, index, b));
        QCOMPARE(b.objecttype, a.objecttype);
        if (!csv || a.objecttype == CANopen::VAR)
            QVERIFY2(b.name == a.name, qPrintable(where + QStringLiteral(" name ") + b.name));
        if (!csv)
            QVERIFY2(trimmedDescription(b.description) == trimmedDescription(a.description),
                     qPrintable(where + QStringLiteral(" description ") + b.description));
        // Either form of the type is accepted: the EDS writes UTF8_STRING as VISIBLE_STRING, while
        // the object lists keep the type as it is stored.
        if (a.objecttype != CANopen::RECORD && !(csv && a.objecttype == CANopen::ARRAY))
            QVERIFY2(b.datatype == EDSGenerator::descriptionDataType(a.datatype) || b.datatype == a.datatype,
                     qPrintable(where + QStringLiteral(" datatype")));

        QList<quint8> subs = mDb->getSubIndices(0, index, 0);
        // The same rule as for whole objects, one level down: of 0x2000 the sub-indices 0, 1 and 2
        // stay and 3 is dropped, because its own metadata names a define.
        if (eds) {
            QList<quint8> kept;
            for (quint8 s : qAsConst(subs)) {
                Sub record;
                mDb->getSubIndexData(0, index, s, record);
                if (!record.metadata.contains(QStringLiteral("eds_define")))
                    kept << s;
            }
            subs = kept;
        }
        QCOMPARE(target.getSubIndices(0, index, 0), subs);
        for (quint8 s : qAsConst(subs)) {
            const QString at = where + QStringLiteral(" sub %1").arg(s);
            Sub x;
            Sub y;
            QVERIFY(mDb->getSubIndexData(0, index, s, x));
            QVERIFY(target.getSubIndexData(0, index, s, y));
            // Sub-index 0 of an array or record holds the number of entries and no value of its
            // own. The importers set several of its fields themselves, so it is left out of part
            // of the checks.
            const bool countEntry = s == 0 && a.objecttype != CANopen::VAR;
            // For the CSV this leaves the name of variables only, as its element names have the
            // object's name in front. The exact form of those names is checked in
            // objectListRoundTrip().
            if (!(csv && countEntry && a.objecttype != CANopen::VAR) && !(csv && s > 0))
                QVERIFY2(y.name == x.name, qPrintable(at + QStringLiteral(" name ") + y.name));
            if (eds)
                QCOMPARE(y.datatype, EDSGenerator::descriptionDataType(x.datatype));
            else if (!countEntry)
                QCOMPARE(y.datatype, x.datatype);
            QCOMPARE(y.accesstype, x.accesstype);
            // The EDS states only whether an entry can be mapped. toBinary() brings both sides
            // down to that before they are compared; the lists carry the full kind.
            if (eds)
                QCOMPARE(y.pdomapping.toBinary(), x.pdomapping.toBinary());
            else
                QCOMPARE(y.pdomapping, x.pdomapping);

            QString value = x.defaultvalue;
            // From 0x2000 on, the count in the EDS is expected to be the highest sub-index that
            // was written. For 0x2000 itself the stored 3 becomes 2, as sub-index 3 is left out.
            // Below 0x2000 the stored value is expected unchanged.
            if (eds && index >= 0x2000 && countEntry)
                value = QString::number(subs.last());
            // Brings the expected value into the form the EDS gives back: "|x0102" is compared as
            // "0102".
            if (eds && value.startsWith(QLatin1String("|x")))
                value = value.mid(2);
            // The rule for the EDS: 2 has the value written in any case, 1 leaves the decision to
            // defaultineds, and with other values it is not written. The object lists carry the
            // value in every case.
            const bool valueWritten = !eds || x.writedefaulttoeds == 2 || (x.writedefaulttoeds == 1 && x.defaultineds);
            if (valueWritten)
                QVERIFY2(sameValue(x.datatype, y.defaultvalue, value),
                         qPrintable(at + QStringLiteral(" value ") + y.defaultvalue + QStringLiteral(" != ") + value));
            if (!eds && !countEntry) {
                QCOMPARE(y.writedefaulttoeds, x.writedefaulttoeds);
                if (!csv)
                    QCOMPARE(y.defaultineds, x.defaultineds);
                QCOMPARE(y.size, x.size);
            }
            // The importer can see only whether a value stood in the file. The status word goes
            // out with 2 and comes back as 1, while a DOMAIN entry with its empty value comes back
            // as 0.
            if (eds)
                QCOMPARE(y.writedefaulttoeds, quint8(valueWritten && !value.isEmpty() ? 1 : 0));
            QCOMPARE(y.limitineds, x.limitineds);
            // Limits without the mark are not in the EDS, so their texts are compared only when
            // the mark is set. The line above has already made sure that the mark itself came
            // back.
            if (x.limitineds) {
                QVERIFY(sameValue(x.datatype, y.lowlimit, x.lowlimit));
                QVERIFY(sameValue(x.datatype, y.uplimit, x.uplimit));
            }
            if (eds) {
                QCOMPARE(y.refuseread, x.refuseread);
                QCOMPARE(y.refusewrite, x.refusewrite);
            }
            if (!csv && !eds) {
                // DOMAIN entries are left out because the importer gives them a variable name of
                // its own.
                if (x.datatype != CAN::DOMAIN) {
                    // A string held as a Managed Variable comes in with the
                    // kind the model check takes.
                    Sub taken = x;
                    ImportedObject::takeStringKind(index, s, taken);
                    QCOMPARE(y.varname, taken.varname);
                    QCOMPARE(y.implementation, taken.implementation);
                }
                QCOMPARE(y.nvstorage, x.nvstorage);
            }
            // Sub-index 0 is skipped because its description is not carried: in the EDS the
            // description of the object stands in that place.
            if (!csv && s > 0)
                QVERIFY2(trimmedDescription(y.description) == trimmedDescription(x.description),
                         qPrintable(at + QStringLiteral(" description ") + y.description));
        }
    }
}

// The XDD file read into the staging line of a fresh database, as the
// object import dialog reads it. What XDD cannot carry is left out of the
// comparison: limits, implementation kinds other than "const", variable
// names, descriptions, sizes, the data type of a record, "rww" and "rwr"
// without their own PDO direction (both are "rw" there), and the system's
// own data-type codes 100 to 129 (written as standard types).
void TestDescriptionWriters::xddRoundTrip()
{
    makeFixture();
    XDDGenerator writer;
    QVERIFY(run(writer));
    QVERIFY2(!writer.getWasError(), qPrintable(writer.getLastErrorString()));

    const quint8 staging = 255;
    ObjectDataBase target;
    QVERIFY(target.createNewDataBase());
    QVERIFY(target.addNode(staging, ObjectDataBase::NODE_DATA_T()));
    XDDImporter importer;
    importer.setDatabase(&target);
    importer.setActiveLine(staging);
    QVERIFY(importer.setImportFileName(mDir->filePath(QStringLiteral("0000031a_Pump.xdd"))));
    const ImportRun result = runImport(importer);
    QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join(QLatin1Char('\n'))));

    // The getter names no line and reads from the selected one, so the staging line has to be
    // selected first.
    target.setDescriptionSettingsLine(staging);
    QCOMPARE(target.getDescriptionSettingsValue(QStringLiteral("ProductName")), QStringLiteral("Pump"));

    // The upper end is 0xBFFF because the XDD writer covers 0x1000 to 0xBFFF; xddElements() tests
    // both borders. The XDD writer knows no define, so 0x2050 and sub-index 3 of 0x2000 are
    // expected here, unlike in the EDS.
    const QList<quint16> indices = mDb->getIndices(0, 0x1000, 0xBFFF);
    // The fixture has 14 objects in this range. The check keeps an empty list from making the
    // comparison and the loop below succeed without testing anything.
    QVERIFY(indices.size() > 10);
    // The target is asked for the full range, so that an object imported outside the expected
    // range would be noticed too.
    QCOMPARE(target.getIndices(staging, 0, 0xFFFF), indices);
    for (quint16 index : indices) {
        const QString where = QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
        ObjectDataBase::INDEX_DATA_T a;
        ObjectDataBase::INDEX_DATA_T b;
        QVERIFY(mDb->getIndexData(0, index, a));
        QVERIFY(target.getIndexData(staging, index, b));
        QCOMPARE(b.objecttype, a.objecttype);
        QCOMPARE(b.name, a.name);
        if (a.objecttype != CANopen::RECORD)
            QCOMPARE(b.datatype, XDDGenerator::descriptionDataType(a.datatype));

        const QList<quint8> subs = mDb->getSubIndices(0, index, 0);
        QCOMPARE(target.getSubIndices(staging, index, 0), subs);
        for (quint8 s : subs) {
            const QString at = where + QStringLiteral(" sub %1").arg(s);
            Sub x;
            Sub y;
            QVERIFY(mDb->getSubIndexData(0, index, s, x));
            QVERIFY(target.getSubIndexData(staging, index, s, y));
            QVERIFY2(y.name == x.name, qPrintable(at));
            QVERIFY2(y.datatype == XDDGenerator::descriptionDataType(x.datatype), qPrintable(at));

            const bool constant = x.accesstype == QLatin1String("const");
            QString access = x.accesstype;
            // XDD has only "rw" and a PDO direction to express these two. "rww" with receive-only
            // mapping, as in 0x2100, comes back as it was; with any other mapping it is expected
            // as "rw", and "rwr" likewise with transmit-only.
            if ((access == QLatin1String("rww") && x.pdomapping != PDOMapping(PDOMapping::RPDO_ONLY))
                || (access == QLatin1String("rwr") && x.pdomapping != PDOMapping(PDOMapping::TPDO_ONLY)))
                access = QStringLiteral("rw");
            QVERIFY2(y.accesstype == access, qPrintable(at + QStringLiteral(" access ") + y.accesstype));
            PDOMapping mapping = x.pdomapping;
            // A constant loses its mapping on the way, and a default-mapped entry comes back as
            // merely mappable, since the file does not tell these two apart.
            if (constant)
                mapping = PDOMapping();
            else if (mapping == PDOMapping(PDOMapping::DEFAULT_MAPPED))
                mapping = PDOMapping(PDOMapping::MAPPABLE);
            QVERIFY2(y.pdomapping == mapping, qPrintable(at + QStringLiteral(" mapping")));
            // A string comes in with a kind the check takes: Managed Const
            // when read-only, else an Application Variable.
            const bool string = y.datatype == CAN::VISIBLE_STRING || y.datatype == CAN::OCTET_STRING
                || y.datatype == CAN::UTF8_STRING;
            // Read from the left: 1 for a constant or a read-only string, 2 for any other string,
            // 0 for the rest. The data type is that of the imported entry, so a text type that is
            // written as VISIBLE_STRING counts as a string here.
            const int kind = constant || (string && y.accesstype == QLatin1String("ro")) ? 1 : string ? 2 : 0;
            QVERIFY2(int(y.implementation) == kind, qPrintable(at + QStringLiteral(" kind")));

            // Only a default value meant for description files is written.
            const bool written = x.writedefaulttoeds == 2 || (x.writedefaulttoeds == 1 && x.defaultineds);
            // The text has to come back unchanged, not just the same number: "0x00000191" keeps
            // its leading zeros. A value that was not written comes back empty.
            QVERIFY2(y.defaultvalue == (written ? x.defaultvalue : QString()),
                     qPrintable(at + QStringLiteral(" value ") + y.defaultvalue));
        }
    }
}

// ---------------------------------------------------------------------------
// Names, frame and registration
// ---------------------------------------------------------------------------

void TestDescriptionWriters::fileNames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("define");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("file");
    // The rows fix the order of the parts in a name: project, then the line in a multi-line run,
    // then the define, then "classical". The XDD name has the vendor number in front. A row is
    // needed for each combination because the tests elsewhere open files by these names.
    QTest::newRow("eds") << "eds" << "" << false << "Pump.eds";
    QTest::newRow("eds line") << "eds" << "" << true << "Pump_2.eds";
    QTest::newRow("eds classical") << "classical" << "" << false << "Pump_classical.eds";
    QTest::newRow("eds classical line") << "classical" << "" << true << "Pump_2_classical.eds";
    QTest::newRow("eds define") << "eds" << "ext" << false << "Pump_ext.eds";
    QTest::newRow("eds define line") << "eds" << "ext" << true << "Pump_2_ext.eds";
    QTest::newRow("eds define classical") << "classical" << "ext" << false << "Pump_ext_classical.eds";
    // The define is "../a:b\c/d" once the escape is resolved. After the separating underscore,
    // "../" gives two underscores and the colon, the backslash and the slash one each, so the name
    // stays a plain file name inside the output directory.
    QTest::newRow("eds unsafe define") << "eds" << "../a:b\\c/d" << false << "Pump___a_b_c_d.eds";
    QTest::newRow("xdd") << "xdd" << "" << false << "0000031a_Pump.xdd";
    QTest::newRow("xdd line") << "xdd" << "" << true << "0000031a_Pump_2.xdd";
    QTest::newRow("icsv line") << "icsv" << "" << true << "Pump_2.icsv";
    QTest::newRow("csv line") << "csv" << "" << true << "Pump_2.csv";
}

void TestDescriptionWriters::fileNames()
{
    QFETCH(QString, kind);
    QFETCH(QString, define);
    QFETCH(bool, multiLine);
    QFETCH(QString, file);
    ObjectDataBase::NODE_DATA_T node;
    QVERIFY(mDb->addNode(2, node));
    ObjectDataBase::INDEX_DATA_T identity;
    identity.objecttype = 9;
    QVERIFY(mDb->addIndex(2, 0x1018, identity));
    Sub vendor;
    // The decimal text has to give the same "0000031a" as the hexadecimal one in the fixture,
    // which shows that the value is read as a number before it goes into the name.
    vendor.defaultvalue = QStringLiteral("794"); // 0x31A
    QVERIFY(mDb->addSubIndex(2, 0x1018, 1, vendor));
    std::unique_ptr<AbstractGenerator> writer;
    // Only the EDS writer takes a define, so it is built here; makeWriter() has no way to pass one
    // on. For the other kinds the define column is empty.
    if (kind == QLatin1String("eds") || kind == QLatin1String("classical"))
        writer = std::make_unique<EDSGenerator>(define, kind == QLatin1String("eds"), kind != QLatin1String("eds"));
    else
        writer = makeWriter(kind);
    writer->multiLine = multiLine;
    QVERIFY(run(*writer, 2));
    QVERIFY2(!writer->getWasError(), qPrintable(writer->getLastErrorString()));
    // Compares the whole content of the directory, so a temporary or additional file left behind
    // fails the test too. entryList() sorts by name, but with one file that plays no part.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files), QStringList{file});
    QCOMPARE(writer->getGeneratedFiles(), QStringList{mDir->filePath(file)});
}

void TestDescriptionWriters::frame()
{
    makeFixture();
    const QList<QPair<QString, QString>> labels = {
        {"eds", "EDS file"}, {"xdd", "XDD file"}, {"icsv", "ICSV documentation"}, {"csv", "CSV documentation"}};
    for (const auto &label : labels) {
        auto writer = makeWriter(label.first);
        // Before the first start there is nothing to stop, and the writer has to say so instead of
        // reporting success.
        QCOMPARE(int(writer->abortGeneration()), int(AbstractGenerator::NotRunning));
        writer->setOutputDirectory(mDir->path());
        writer->setDataBase(mDb.get());
        writer->setProjectName(QStringLiteral("Pump"));
        writer->setActiveLine(0);
        QVERIFY(writer->checkWritability());
        // The spy has to be in place before the start, otherwise the first progress signals of a
        // quick job would be lost.
        QSignalSpy spy(writer.get(), &AbstractGenerator::progress);
        QCOMPARE(int(writer->startGeneration()), int(AbstractGenerator::Done));
        // A second start is answered with Busy while the first job is still running. The job is
        // short and may be over by then, so the test cannot insist on that answer and also accepts
        // a writer that is no longer running.
        const quint8 second = writer->startGeneration();
        writer->wait();
        writer->getWorkerThread()->wait();
        QCOMPARE(writer->objectName(), label.second);
        QVERIFY(second == AbstractGenerator::Busy || !writer->isRunning());
        QVERIFY(!spy.isEmpty());
        // The last signal has to be 100, and the count below demands that 100 is sent exactly
        // once. A receiver can thus take it as the end of the job.
        QCOMPARE(spy.last().at(0).value<quint8>(), quint8(100));
        int hundreds = 0;
        for (const auto &args : spy)
            hundreds += args.at(0).value<quint8>() == 100 ? 1 : 0;
        QCOMPARE(hundreds, 1);
        // The job must not leave the updates of the database blocked, as the next writer of the
        // loop works on the same database.
        QVERIFY(!mDb->blockUpdates());
    }

    // The writability test looks at the single-line name, also in a
    // multi-line run. The super-user may write read-only files.
    if (geteuid() == 0)
        QSKIP("read-only files are writable for the super-user");
    // These files were written by the loop above. Nothing has cleared the directory since, so it
    // is enough to take away the permission to write.
    for (const char *name : {"Pump.eds", "0000031a_Pump.xdd", "Pump.icsv", "Pump.csv"}) {
        QFile::setPermissions(mDir->filePath(QLatin1String(name)), QFile::ReadOwner);
    }
    for (const auto &label : labels) {
        auto writer = makeWriter(label.first);
        writer->multiLine = true;
        writer->setOutputDirectory(mDir->path());
        writer->setDataBase(mDb.get());
        writer->setProjectName(QStringLiteral("Pump"));
        QVERIFY2(!writer->checkWritability(), qPrintable(label.first));
    }
}

// A folder with the file's name lets the job start but not open its file. That run() is true and
// getWasError() is true as well shows that the error comes from the job and not from
// checkWritability(). The error text has to name the file, and no generated file may be reported.
void TestDescriptionWriters::unopenableFileIsAnError()
{
    makeFixture();
    // A folder in the place of the file: nothing can be written there.
    for (const char *kind : {"eds", "xdd", "icsv", "csv"}) {
        auto writer = makeWriter(QLatin1String(kind));
        const QString blocked = QLatin1String(kind) == QLatin1String("xdd")
            ? QStringLiteral("0000031a_Pump.xdd")
            : QStringLiteral("Pump.") + QLatin1String(kind);
        QVERIFY(QDir(mDir->path()).mkpath(blocked));
        QVERIFY(run(*writer));
        QVERIFY2(writer->getWasError(), kind);
        QVERIFY(writer->getLastErrorString().contains(blocked));
        QVERIFY(writer->getGeneratedFiles().isEmpty());
        QVERIFY(!mDb->blockUpdates());
    }
}

void TestDescriptionWriters::abortLeavesCompleteBlocks()
{
    makeFixture();
    // However far the job got, the file ends after a complete object.
    ICSVGenerator icsv;
    icsv.setOutputDirectory(mDir->path());
    icsv.setDataBase(mDb.get());
    icsv.setProjectName(QStringLiteral("Pump"));
    QCOMPARE(int(icsv.startGeneration()), int(AbstractGenerator::Done));
    // The abort follows the start at once, so the job may have written nothing, some objects or
    // all of them. The checks below have to hold for each of these cases.
    QCOMPARE(int(icsv.abortGeneration()), int(AbstractGenerator::Done));
    icsv.wait();
    icsv.getWorkerThread()->wait();
    QVERIFY(!icsv.getWasError());
    const QString text = GeneratedText::read(mDir->filePath(QStringLiteral("Pump.icsv")));
    // A blank line after an object, or the end of the header when the job stopped before the first
    // one. A half-written row would match neither.
    QVERIFY(text.endsWith(QLatin1String(" \n")) || text.endsWith(QLatin1String("nvstorage\n")));
    QVERIFY(!mDb->blockUpdates());

    EDSGenerator eds(QString(), true, false);
    eds.setOutputDirectory(mDir->path());
    eds.setDataBase(mDb.get());
    eds.setProjectName(QStringLiteral("Pump"));
    QCOMPARE(int(eds.startGeneration()), int(AbstractGenerator::Done));
    eds.abortGeneration();
    eds.wait();
    eds.getWorkerThread()->wait();
    // The additional sections come at the very end, after the objects. They are expected even
    // after an abort, so what stands before them is cut short between sections and the end of the
    // file is complete.
    QVERIFY(GeneratedText::read(mDir->filePath(QStringLiteral("Pump.eds"))).endsWith(QLatin1String("\n\n[M1Extra]\nKey=Value\n\n")));
}

void TestDescriptionWriters::registeredForTheRun()
{
    GeneratorOptions options;
    options.edsDefine = QStringLiteral("ext");
    options.classical = true;
    options.includeDescription = false;
    for (const char *name : {"EDSGenerator", "XDDGenerator", "ICSVGenerator", "CSVGenerator"}) {
        const GeneratorEntry entry = GeneratorRegistry::entry(QLatin1String(name));
        // The factory is tested before it is called, since an unknown name could give an entry
        // without one. What it returns is owned by the caller, hence the unique_ptr.
        QVERIFY2(entry.create, name);
        std::unique_ptr<AbstractGenerator> writer(entry.create(options));
        // Compares the class name from the meta-object with the name of the registration, so an
        // entry that creates another writer is found.
        QCOMPARE(QLatin1String(writer->metaObject()->className()), QLatin1String(name));
    }
    // The options reach the writer: the classical file of define "ext".
    makeFixture();
    std::unique_ptr<AbstractGenerator> eds(GeneratorRegistry::entry(QStringLiteral("EDSGenerator")).create(options));
    QVERIFY(run(*eds));
    QVERIFY(QFile::exists(mDir->filePath(QStringLiteral("Pump_ext_classical.eds"))));
    std::unique_ptr<AbstractGenerator> icsv(GeneratorRegistry::entry(QStringLiteral("ICSVGenerator")).create(options));
    QVERIFY(run(*icsv));
    // Searches the whole file for the word, not just its header. No name or value in makeFixture()
    // may therefore contain "description" in lower case.
    QVERIFY(!GeneratedText::read(mDir->filePath(QStringLiteral("Pump.icsv"))).contains(QLatin1String("description")));
}

// ---------------------------------------------------------------------------
// Value rendering, data types and layout details
// ---------------------------------------------------------------------------

void TestDescriptionWriters::renderValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    // The rows of the integer types show one rule: what can be read as a value of the type is
    // written in decimal, and anything else keeps its text. 0x1FF is 511 and does not fit into
    // UNSIGNED8, so it stays.
    QTest::newRow("u8 hex") << int(CAN::UNSIGNED8) << "0x10" << "16";
    // A text the one reading of values refuses stays as it stands.
    QTest::newRow("u8 beyond its range") << int(CAN::UNSIGNED8) << "0x1FF" << "0x1FF";
    // A signed type's hexadecimal pattern is its two's complement, written
    // as the number our importer reads back.
    QTest::newRow("i16 pattern") << int(CAN::INTEGER16) << "0xFFFF" << "-1";
    // 0x80 is 128, and 128 - 256 = -128: the pattern is read in the width of the type. The same
    // digits in INTEGER16 would be a positive number.
    QTest::newRow("i8 pattern") << int(CAN::INTEGER8) << "0x80" << "-128";
    QTest::newRow("i16 blank after the prefix") << int(CAN::INTEGER16) << "0x 10" << "0x 10";
    QTest::newRow("i16 negative") << int(CAN::INTEGER16) << "-5" << "-5";
    // A leading zero means octal, as in C: "010" is 8 and not 10.
    QTest::newRow("u16 octal") << int(CAN::UNSIGNED16) << "010" << "8";
    QTest::newRow("u32 formula") << int(CAN::UNSIGNED32) << "$NODEID+0x180" << "$NODEID+0x180";
    QTest::newRow("u32 negative") << int(CAN::UNSIGNED32) << "-1" << "-1";
    QTest::newRow("u64 beyond 32 bits") << int(CAN::UNSIGNED64) << "0x100000000" << "4294967296";
    // The largest unsigned value would not fit into a signed 64-bit number, so this row fails if
    // the value is taken through one.
    QTest::newRow("u64 largest") << int(CAN::UNSIGNED64) << "0xFFFFFFFFFFFFFFFF" << "18446744073709551615";
    QTest::newRow("bit field 3 bits") << int(CAN::UNSIGNED3) << "0x7" << "7";
    QTest::newRow("bit field 10 bits") << int(CAN::UNSIGNED10) << "0x3FF" << "1023";
    QTest::newRow("r32 1.5") << int(CAN::REAL32) << "1.5" << "1.5";
    // Floating-point numbers come out in the shortest text that still reads back as the same
    // value, with an exponent where that is shorter. "3.14159274" thus loses its last digit as
    // REAL32, while the REAL64 row keeps all of its digits.
    QTest::newRow("r32 million") << int(CAN::REAL32) << "1000000" << "1e+06";
    QTest::newRow("r32 seven digits") << int(CAN::REAL32) << "3.14159274" << "3.1415927";
    QTest::newRow("r32 0.1") << int(CAN::REAL32) << "0.1" << "0.1";
    QTest::newRow("r64 many digits") << int(CAN::REAL64) << "0.123456789012345" << "0.123456789012345";
    QTest::newRow("r64 not a number") << int(CAN::REAL64) << "abc" << "abc";
    // Strings and booleans are not read as numbers, so "0x10" and "0x1" stay as they are.
    QTest::newRow("string") << int(CAN::VISIBLE_STRING) << "0x10" << "0x10";
    QTest::newRow("boolean") << int(CAN::BOOLEAN) << "0x1" << "0x1";
}

void TestDescriptionWriters::renderValue()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(ObjectListWriter::renderValue(quint16(type), value), written);
}

void TestDescriptionWriters::dataTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("written");
    QTest::newRow("u32 stays") << int(CAN::UNSIGNED32) << int(CAN::UNSIGNED32);
    // Bit fields go up to the next of 8, 16 and 32 bits. The rows lie near the borders: 7 bits
    // still fit into 8, 9 bits need 16. 19 bits go to 32 and not to the 24-bit type.
    QTest::newRow("2 bits") << int(CAN::UNSIGNED2) << int(CAN::UNSIGNED8);
    QTest::newRow("7 bits") << int(CAN::UNSIGNED7) << int(CAN::UNSIGNED8);
    QTest::newRow("9 bits") << int(CAN::UNSIGNED9) << int(CAN::UNSIGNED16);
    QTest::newRow("15 bits") << int(CAN::UNSIGNED15) << int(CAN::UNSIGNED16);
    // The type the object dictionary holds a bit field as.
    QTest::newRow("19 bits") << int(CAN::UNSIGNED19) << int(CAN::UNSIGNED32);
    QTest::newRow("29 bits") << int(CAN::UNSIGNED29) << int(CAN::UNSIGNED32);
    QTest::newRow("text with NUL") << int(CAN::VIS_STRING_NULL) << int(CAN::VISIBLE_STRING);
    QTest::newRow("utf8 text") << int(CAN::UTF8_STRING) << int(CAN::VISIBLE_STRING);
}

void TestDescriptionWriters::dataTypes()
{
    QFETCH(int, type);
    QFETCH(int, written);
    QCOMPARE(int(DescriptionWriter::descriptionDataType(quint16(type))), written);
}

void TestDescriptionWriters::edsDetails()
{
    // Descriptions: 250 characters per line, a longer line going on in ";+"
    // lines, empty pieces kept.
    const QString long600(600, QLatin1Char('a'));
    // 600 characters split into 250 + 250 + 100. The first piece starts with ";;" and the two
    // others with ";+", so a reader can tell a continued line from a new one.
    QCOMPARE(EDSGenerator::descriptionLines(long600),
             QStringLiteral(";;%1\n;+%1\n;+%2\n").arg(QString(250, QLatin1Char('a')), QString(100, QLatin1Char('a'))));
    // The empty line gives a bare ";;". Dropping it would join two paragraphs when the file is
    // read back.
    QCOMPARE(EDSGenerator::descriptionLines(QStringLiteral("a\n\nb")), QStringLiteral(";;a\n;;\n;;b\n"));

    // 0x1000 stored as an array is a variable in the classical file and an
    // array in the CAN FD file; the eds_datatype override wins.
    makeFixture();
    // The fixture has 0x1000 as a variable. It is removed first so that it can be added again as
    // an array, with the count in sub-index 0 and the device type in sub-index 1.
    QVERIFY(mDb->delIndex(0, 0x1000, false));
    Sub first = sub(QStringLiteral("Device type"), CAN::UNSIGNED32, QStringLiteral("ro"), QStringLiteral("0x191"));
    first.metadata.insert(QStringLiteral("eds_datatype"), QStringLiteral("0x0007"));
    Sub count = sub(QStringLiteral("Count"), CAN::UNSIGNED8, QStringLiteral("ro"), QStringLiteral("1"));
    addObject(0x1000, 8, QStringLiteral("Device type"), CAN::UNSIGNED32, {count, first});
    EDSGenerator classical(QString(), false, true);
    QVERIFY(run(classical));
    const QString text = GeneratedText::read(mDir->filePath(QStringLiteral("Pump_classical.eds")));
    // The expected text runs on into [1001]. This shows that the value was taken from sub-index 1
    // and also that no [1000sub...] section follows.
    QVERIFY(text.contains(QLatin1String("[1000]\nParameterName=Device type\nObjectType=7\nDataType=7\n"
                                        "AccessType=ro\nPDOMapping=0\nDefaultValue=0x191\n\n[1001]")));
    // The bit timing object belongs to CAN FD. It has to be absent both as a section and in the
    // lists of objects, since a list that names it without a section would not agree with the
    // file.
    QVERIFY(!text.contains(QLatin1String("[1030]")));
    QVERIFY(!text.contains(QLatin1String("0x1030")));
    EDSGenerator canFd(QString(), true, false);
    QVERIFY(run(canFd));
    // The number of entries includes sub-index 0, so one value and its count give 2.
    QVERIFY(GeneratedText::read(mDir->filePath(QStringLiteral("Pump.eds")))
                .contains(QLatin1String("[1000]\nParameterName=Device type\nObjectType=8\nSubNumber=2\n")));
}

void TestDescriptionWriters::edsHeaderRules_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("mappingCount");
    QTest::addColumn<bool>("with1001");
    QTest::addColumn<QStringList>("expected");
    // The text that stands in for a comment without content. A comment of blanks only is treated
    // the same way, which the first row tests.
    const QString generated = QStringLiteral("[Comments]\nLines=1\nLine1=generated by CANopen Corvane by Tavrin\n\n");
    // The row also shows that "0xFE" is read as the number 254. With 0x1000, 0x1001 and 0x1018
    // present there are three mandatory objects.
    QTest::newRow("empty comment, 0xFE entries")
        << "  " << "0xFE" << true << QStringList{generated, "GroupMessaging=1\n", "SupportedObjects=3\n"};
    QTest::newRow("254 entries") << "" << "254" << true << QStringList{"GroupMessaging=1\n"};
    // One below 254 gives 0, so the writer looks for that number and not for a large count. The
    // formula in the next row is no number and gives 0 as well.
    QTest::newRow("253 entries") << "" << "253" << true << QStringList{"GroupMessaging=0\n"};
    QTest::newRow("formula") << "" << "$NODEID+0x100" << true << QStringList{"GroupMessaging=0\n"};
    QTest::newRow("comment of three lines")
        << "one\n\nthree\n" << "1" << true << QStringList{"[Comments]\nLines=2\nLine1=one\nLine2=three\n\n"};
    // A mandatory object the line lacks is not listed, so the file stays
    // readable.
    QTest::newRow("no 0x1001") << "" << "1" << false
                               << QStringList{"[MandatoryObjects]\nSupportedObjects=2\n1=0x1000\n2=0x1018\n\n"};
}

void TestDescriptionWriters::edsHeaderRules()
{
    QFETCH(QString, comment);
    QFETCH(QString, mappingCount);
    QFETCH(bool, with1001);
    QFETCH(QStringList, expected);
    makeFixture();
    mDb->setDescriptionSettingsLine(0);
    mDb->setDescriptionSettingsValue(QStringLiteral("Comment"), comment);
    // Overrides the count that makeFixture() has set, so it has to come after it.
    QVERIFY(mDb->setSubIndexValue(0, 0x1a00, 0, mappingCount));
    if (!with1001)
        QVERIFY(mDb->delIndex(0, 0x1001, false));
    EDSGenerator writer(QString(), true, false);
    QVERIFY(run(writer));
    const QString path = mDir->filePath(QStringLiteral("Pump.eds"));
    const QString text = GeneratedText::read(path);
    for (const QString &part : expected)
        QVERIFY2(text.contains(part), qPrintable(part));

    // The import runs for every row. For the row without 0x1001 it is the proof that the shortened
    // list of mandatory objects is still accepted.
    ObjectDataBase target;
    QVERIFY(target.createNewDataBase());
    EDSImporter importer;
    importer.setDatabase(&target);
    importer.setActiveLine(0);
    QVERIFY(importer.setImportFileName(path));
    const ImportRun result = runImport(importer);
    QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join(QLatin1Char('\n'))));
}

// Readers that compare key names case-sensitively find every [DeviceInfo]
// key in its standard spelling; a file with the older spellings still
// imports with its PDO counts.
void TestDescriptionWriters::edsDeviceInfoKeys()
{
    makeFixture();
    EDSGenerator writer(QString(), true, false);
    QVERIFY(run(writer));
    const QString path = mDir->filePath(QStringLiteral("Pump.eds"));
    const QString text = GeneratedText::read(path);

    QStringList keys;
    // The flag follows the section headers: it is set at [DeviceInfo] and cleared at the next
    // header. Keys of the same name in other sections are thus not collected.
    bool inDeviceInfo = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inDeviceInfo = line == QLatin1String("[DeviceInfo]");
        else if (inDeviceInfo && line.contains(QLatin1Char('=')))
            keys << line.section(QLatin1Char('='), 0, 0);
    }
    for (const char *key : {"VendorName", "VendorNumber", "ProductName", "ProductNumber", "RevisionNumber",
                            "OrderCode", "BaudRate_10", "BaudRate_20", "BaudRate_50", "BaudRate_125",
                            "BaudRate_250", "BaudRate_500", "BaudRate_800", "BaudRate_1000",
                            "SimpleBootUpMaster", "SimpleBootUpSlave", "Granularity",
                            "DynamicChannelsSupported", "GroupMessaging", "NrOfRXPDO", "NrOfTXPDO",
                            "LSS_Supported"})
        QVERIFY2(keys.contains(QLatin1String(key)), key);

    // The same file in the spellings written before.
    QString old = text;
    // The replacements respect upper and lower case, and the third one changes both the master and
    // the slave key, as they share that beginning.
    old.replace(QLatin1String("NrOfRXPDO="), QLatin1String("NrOfRxPDO="));
    old.replace(QLatin1String("NrOfTXPDO="), QLatin1String("NrOfTxPDO="));
    old.replace(QLatin1String("SimpleBootUp"), QLatin1String("SimpleBootup"));
    // Makes sure that the replacements have found their keys. Otherwise the import below would
    // test the current spellings a second time.
    QVERIFY(old != text);
    const QString oldPath = mDir->filePath(QStringLiteral("old.eds"));
    QFile out(oldPath);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(old.toUtf8());
    // The file has to be closed before the importer opens it, as part of the text may still be in
    // the buffer of this QFile.
    out.close();

    ObjectDataBase target;
    QVERIFY(target.createNewDataBase());
    EDSImporter importer;
    importer.setDatabase(&target);
    importer.setActiveLine(0);
    QVERIFY(importer.setImportFileName(oldPath));
    target.setDescriptionSettingsLine(0);
    // Called directly instead of through a complete import, so the values checked next come from
    // this section and not from the objects of the file.
    importer.importFileDeviceInfo();
    // One of each: the fixture has a single receive PDO at 0x1400 and a single transmit PDO at
    // 0x1800.
    QCOMPARE(target.getDescriptionSettingsValue(QStringLiteral("NrOfRXPDO")), QStringLiteral("1"));
    QCOMPARE(target.getDescriptionSettingsValue(QStringLiteral("NrOfTXPDO")), QStringLiteral("1"));
}

void TestDescriptionWriters::xddElements()
{
    Sub vendor;
    vendor.defaultvalue = QStringLiteral("0x31A");
    // The objects 0x0FFF and 0xC000 lie just outside the range of the XDD writer and 0xBFFF is the
    // last one inside it. The 5 is the code of UNSIGNED8, which shows as dataType="05" below.
    addObject(0x0FFF, 7, QStringLiteral("Below"), CAN::UNSIGNED8, {sub(QStringLiteral("Below"), 5, "ro", "1")});
    addObject(0x1018, 9, QStringLiteral("Identity"), CAN::UNSIGNED32, {sub(QStringLiteral("Count"), 5, "const", "1"), vendor});
    Sub formula = sub(QStringLiteral("COB-ID"), CAN::UNSIGNED32, "rww", "$NODEID+0x180");
    // The value 2 outweighs defaultineds, so the formula has to be in the file. The entry "Hidden"
    // has just the flag switched off, and its element has to be without a defaultValue attribute.
    formula.writedefaulttoeds = 2;
    formula.defaultineds = false;
    Sub hidden = sub(QStringLiteral("Hidden"), CAN::UNSIGNED8, "rwr", "7");
    hidden.defaultineds = false;
    addObject(0x2000, 8, QStringLiteral("Array"), CAN::UNSIGNED32, {sub(QStringLiteral("Count"), 5, "ro", ""), formula, hidden});
    // Without sub-objects the element is closed in its own tag, with no empty content between a
    // start and an end tag.
    addObject(0x2001, 9, QStringLiteral("Empty record"), CAN::UNSIGNED8, {});
    addObject(0xBFFF, 7, QStringLiteral("Last"), CAN::UNSIGNED8, {sub(QStringLiteral("Last"), 5, "wo", "")});
    addObject(0xC000, 7, QStringLiteral("Above"), CAN::UNSIGNED8, {sub(QStringLiteral("Above"), 5, "ro", "1")});
    XDDGenerator writer;
    QVERIFY(run(writer));
    const QString text = GeneratedText::read(mDir->filePath(QStringLiteral("0000031a_Pump.xdd")));
    QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY(lines.at(0).startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    // The line is compared only up to the opening parenthesis, because the time of generation
    // follows there.
    QVERIFY(lines.at(1).startsWith(QLatin1String("<!--XDD file for Pump - generated by CANopen Corvane 3.11.1 (")));
    QCOMPARE(lines.at(2), QStringLiteral("-->"));
    QVERIFY(lines.at(3).startsWith(QLatin1String("<ISO15745ProfileContainer ")));
    // Attribute numbers are hexadecimal in lower case and padded, as in "bfff" and "07". An empty
    // value leaves the attribute out instead of writing defaultValue="", which the entry "Count"
    // of the array shows.
    for (const char *part : {
             "<CANopenFDDataObject index=\"1018\" name=\"Identity\" objectType=\"9\">",
             "<CANopenFDDataElement subIndex=\"00\" name=\"Count\" dataType=\"05\" modification=\"false\" "
             "accessUSDO=\"ro\" accessPDO=\"no\" defaultValue=\"1\"/>",
             "<CANopenFDDataObject index=\"2000\" name=\"Array\" objectType=\"8\" dataType=\"07\">",
             "<CANopenFDDataElement subIndex=\"00\" name=\"Count\" dataType=\"05\" modification=\"true\" "
             "accessUSDO=\"ro\" accessPDO=\"no\"/>",
             "<CANopenFDDataElement subIndex=\"01\" name=\"COB-ID\" dataType=\"07\" modification=\"true\" "
             "accessUSDO=\"rw\" accessPDO=\"no\" defaultValue=\"$NODEID+0x180\"/>",
             "<CANopenFDDataElement subIndex=\"02\" name=\"Hidden\" dataType=\"05\" modification=\"true\" "
             "accessUSDO=\"rw\" accessPDO=\"no\"/>",
             "<CANopenFDDataObject index=\"2001\" name=\"Empty record\" objectType=\"9\"/>",
             "<CANopenFDDataObject index=\"bfff\" name=\"Last\" objectType=\"7\" dataType=\"05\">",
             "accessUSDO=\"wo\""})
        QVERIFY2(text.contains(QLatin1String(part)), part);
    QVERIFY(!text.contains(QLatin1String("index=\"0fff\"")));
    QVERIFY(!text.contains(QLatin1String("index=\"c000\"")));

    // A line without objects in the range has an empty object list.
    ObjectDataBase::NODE_DATA_T node;
    // The new line has no identity object, so the vendor part of the name is all zeros, and the
    // multi-line run adds "_1".
    QVERIFY(mDb->addNode(1, node));
    XDDGenerator empty;
    empty.multiLine = true;
    QVERIFY(run(empty, 1));
    QVERIFY(GeneratedText::read(mDir->filePath(QStringLiteral("00000000_Pump_1.xdd")))
                .contains(QLatin1String("<ApplicationLayers>\n                <CANopenFDObjectList/>\n")));
}

void TestDescriptionWriters::icsvLayout()
{
    // A first object at 0x6000 gets both boundary lines after the header.
    addObject(0x6000, 7, QStringLiteral("Status"), CAN::UNSIGNED16,
              {sub(QStringLiteral("Status"), CAN::UNSIGNED16, QStringLiteral("ro"), QStringLiteral("0"))});
    ICSVGenerator icsv;
    QVERIFY(run(icsv));
    QStringList lines = GeneratedText::read(mDir->filePath(QStringLiteral("Pump.icsv"))).split(QLatin1Char('\n'));
    // The first four lines are passed over as the header, then come the two boundary lines and the
    // row. Each boundary line holds a single blank, which is why the joined text begins with " |
    // |".
    QCOMPARE(lines.mid(4, 3).join(QLatin1Char('|')),
             QStringLiteral(" | |0x6000,0x00,VARIABLE,UNSIGNED16,Status,,ro,no,1,1,0,,2,ManagedVariable,no,0,0,no"));
    CSVGenerator csv;
    QVERIFY(run(csv));
    lines = GeneratedText::read(mDir->filePath(QStringLiteral("Pump.csv"))).split(QLatin1Char('\n'));
    // The CSV header is one line, so the same three lines are found from position 1 on.
    QCOMPARE(lines.mid(1, 3).join(QLatin1Char('|')),
             QStringLiteral(" | |0x6000,0x00,Status,UNSIGNED16,ro,0,NONE,0,0,yes,no,no,no,1,ManagedVariable,2,,no"));
}

// A text with a comma or a quote is written quoted, as RFC 4180 has it; a
// plain text as it stands; neither gives a hint.
// The test that decides whether a text is written as it stands: a stop, a
// character beyond ASCII (also one whose low byte is a stop) at every
// position of texts of every length up to five blocks, alone and joined.
void TestDescriptionWriters::plainTextAtEveryLengthAndPosition()
{
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    OutputBuffer out;
    out.start(&device);
    QByteArray expected;
    // Besides the two stops the list has '$', which is plain here, and characters chosen for their
    // bytes: 0x012c ends in the code of the comma and 0x240a in that of the line feed. A test that
    // looked at the low byte alone would take them for stops. 0xd83d is half of a surrogate pair.
    const QList<ushort> kinds{',', '$', '\n', 0x00fc, 0x012c, 0x240a, 0xac00, 0xd83d, 0xffff};
    using Stops = PlainText::Set<',', '\n'>;
    const auto holdsStop = [](const QString &text) { return Stops::holds(text); };
    // With the template argument true, any character from 0x80 on is reported as well as the
    // stops.
    const auto holdsStopOrMore = [](const QString &text) { return Stops::holds<true>(text); };
    const auto append = [&out](const QString &text) { return Stops::append(out, text); };
    const auto appendJoined = [&out](const QString &first, const QString &second) {
        return Stops::appendJoined(out, first, second);
    };
    // Up to 40 characters, so five blocks of eight. Every remainder after whole blocks occurs, and
    // with it each way in which the end of a text can lie inside a block.
    for (int length = 0; length <= 40; ++length) {
        QString plain;
        for (int at = 0; at < length; ++at)
            plain += QLatin1Char(char('a' + at % 26));
        QVERIFY(!holdsStopOrMore(plain));
        QVERIFY(append(plain));
        QVERIFY(appendJoined(plain, plain));
        // One text from append() and two from appendJoined(), which puts a blank between its
        // arguments. The expected bytes are added in the order of the calls.
        expected += plain.toLatin1() + plain.toLatin1() + ' ' + plain.toLatin1();
        for (int at = 0; at < length; ++at) {
            for (ushort kind : kinds) {
                QString text = plain;
                text[at] = QChar(kind);
                const bool stop = kind == ',' || kind == '\n';
                QCOMPARE(holdsStop(text), stop);
                QCOMPARE(holdsStopOrMore(text), stop || kind >= 0x80);
                const bool asItStands = !stop && kind < 0x80;
                QCOMPARE(append(text), asItStands);
                QCOMPARE(appendJoined(plain, text), asItStands);
                QCOMPARE(appendJoined(text, plain), asItStands);
                // When a call refuses a text, it must not have written any part of it. Nothing is
                // added to the expected bytes in that case, so a partial write would show in the
                // comparison at the end.
                if (asItStands)
                    expected += text.toLatin1() + plain.toLatin1() + ' ' + text.toLatin1() + text.toLatin1() + ' '
                        + plain.toLatin1();
                // The bar is written in each round, refused or not. It keeps a surplus in one
                // round from being made up for by a gap in the next.
                out << '|';
                expected += '|';
            }
        }
    }
    // The data may still be held in the OutputBuffer, so it has to be finished before the device
    // is read.
    out.finish();
    QCOMPARE(device.data(), expected);
}

void TestDescriptionWriters::cachedRecordsWriteAsRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("fragments");
    // The entry names show the variable at work: "$s" becomes the sub-index, so "Flow $s" in
    // sub-index 1 reads "Flow 1". Only names with a comma or quotes are put into quotes, with the
    // inner ones doubled. The CSV also puts the object's name in front of its elements.
    QTest::newRow("csv") << "csv" << "Pump.csv"
                         << QStringList{"\n0x2000,0x00,\"Pump, main\",UNSIGNED8,rw,5,",
                                        "\n0x2001,0x01,\"Gr\u00f6\u00dfe <b>&co Flow 1 of \"\"pump\"\"\",UNSIGNED16,",
                                        "\n0x2001,0x02,Gr\u00f6\u00dfe <b>&co ab,UNSIGNED8,ro,1,NONE,",
                                        "\n0x2002,0x02,Elements Elem 2,UNSIGNED8,rw,7,var_2,0,100,"};
    QTest::newRow("icsv") << "icsv" << "Pump.icsv"
                          << QStringList{"\n0x2000,0x00,VARIABLE,UNSIGNED8,\"Pump, main\",,rw,",
                                         "\n0x2001,0x01,,UNSIGNED16,\"Flow 1 of \"\"pump\"\"\",,rw,",
                                         "\n0x2002,0x02,,UNSIGNED8,Elem 2,var_2,rw,"};
    QTest::newRow("eds") << "eds" << "Pump.eds"
                         << QStringList{"\n[2001]\nParameterName=Gr\u00f6\u00dfe <b>&co\nObjectType=9\nSubNumber=3\n",
                                        "\n[2001sub1]\nParameterName=Flow 1 of \"pump\"\n",
                                        "\n[2002sub2]\nParameterName=Elem 2\n"};
    // The writer for HTML escapes <, & and quotes and turns a line break into <br>. The link
    // target is the index in decimal: 0x2002 is 8194.
    QTest::newRow("html") << "html" << "Pump.html"
                          << QStringList{"> Object: 0x2001 Gr\u00f6\u00dfe &lt;b&gt;&amp;co</th>",
                                         "<td>Flow 1 of &quot;pump&quot;</td>",
                                         "<td>Line one<br>&Ouml;l</td>",
                                         "<a href=\"#8194\">0x2002 Elements</a><br>"};
    QTest::newRow("textdoc") << "textdoc" << "Pump_doc.txt"
                             << QStringList{"\nIndex:       0x2001 - Gr\u00f6\u00dfe <b>&co\n",
                                            "  Sub:          0x01 - Flow 1 of \"pump\"\n",
                                            "  Sub:          0x02 - Elem 2\n"};
}

// Texts that are written as they stand and texts that need quotes, escapes,
// variables expanded or more than ASCII: each writer writes the same file
// from the records it reads and from the complete cache a checked run
// leaves, and writes each text as its file form has it.
void TestDescriptionWriters::cachedRecordsWriteAsRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QFETCH(QStringList, fragments);
    Sub main = sub(QStringLiteral("Pump, main"), CAN::UNSIGNED8, QStringLiteral("rw"), QStringLiteral("5"));
    addObject(0x2000, 7, main.name, CAN::UNSIGNED8, {main});
    Sub flow = sub(QStringLiteral("Flow $s of \"pump\""), CAN::UNSIGNED16, QStringLiteral("rw"), QStringLiteral("0x10"));
    // The literal is split before the "e" because a hexadecimal escape takes in all the
    // hexadecimal digits that follow: \x9fe would be read as one number.
    addObject(0x2001, 9, QString::fromUtf8("Gr\xc3\xb6\xc3\x9f" "e <b>&co"), CAN::UNSIGNED32,
              {sub(QStringLiteral("Highest sub-index supported"), CAN::UNSIGNED8, QStringLiteral("ro"),
                   QStringLiteral("2")),
               flow, sub(QStringLiteral("ab"), CAN::UNSIGNED8, QStringLiteral("ro"), QStringLiteral("1"))});
    // The same record is added twice below. Its name and variable name hold "$s", so the two
    // entries still come out different.
    Sub element = sub(QStringLiteral("Elem $s"), CAN::UNSIGNED8, QStringLiteral("rw"), QStringLiteral("7"));
    element.implementation = 2;
    element.varname = QStringLiteral("var_$s");
    element.limitineds = true;
    element.lowlimit = QStringLiteral("0");
    element.uplimit = QStringLiteral("100");
    element.description = QString::fromUtf8("Line one\n\xc3\x96l");
    addObject(0x2002, 8, QStringLiteral("Elements"), CAN::UNSIGNED8,
              {sub(QStringLiteral("Count"), CAN::UNSIGNED8, QStringLiteral("ro"), QStringLiteral("2")), element,
               element});

    // Any failure gives an empty array, so the check after the first call covers the start, the
    // job and the reading. Each call replaces the same file, which is why the bytes are returned
    // and not the name.
    const auto write = [&]() -> QByteArray {
        std::unique_ptr<AbstractGenerator> writer;
        if (kind == QLatin1String("html"))
            writer = std::make_unique<HTMLGenerator>();
        else if (kind == QLatin1String("textdoc"))
            writer = std::make_unique<TextDocGenerator>();
        else
            writer = makeWriter(kind);
        if (!run(*writer) || writer->getWasError())
            return QByteArray();
        QFile written(mDir->filePath(file));
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    };
    const QByteArray read = write();
    QVERIFY(!read.isEmpty());
    // Filled between the two runs, so the first one reads its records singly and the second finds
    // them in the cache. The check after it makes sure that the second run really has the complete
    // cache to work from.
    mDb->cacheAllIndices(0);
    mDb->cacheAllSubs(0, 0);
    QVERIFY(mDb->hasIndexCache(0) && mDb->hasCompleteSubCache(0));
    const QByteArray cached = write();
    // The two files are written a moment apart.
    QCOMPARE(GeneratedText::maskDates(QString::fromUtf8(cached)), GeneratedText::maskDates(QString::fromUtf8(read)));
    const QString text = QString::fromUtf8(cached);
    for (const QString &fragment : fragments)
        QVERIFY2(text.contains(fragment), qPrintable(fragment + QLatin1String("\n---\n") + text));
}

void TestDescriptionWriters::commasAndQuotesAreQuoted()
{
    addObject(0x2001, 7, QStringLiteral("List"), CAN::VISIBLE_STRING,
              {sub(QStringLiteral("List"), CAN::VISIBLE_STRING, QStringLiteral("ro"), QStringLiteral("a,b"))});
    addObject(0x2002, 7, QStringLiteral("Plain"), CAN::VISIBLE_STRING,
              {sub(QStringLiteral("Plain"), CAN::VISIBLE_STRING, QStringLiteral("ro"), QStringLiteral("ab"))});
    // The name holds quotes in the middle and the value begins with one. The value "12 with a
    // leading quote is written as """12": the opening quote, the doubled inner one, the text and
    // the closing quote.
    addObject(0x2003, 7, QStringLiteral("Say \"hi\""), CAN::VISIBLE_STRING,
              {sub(QStringLiteral("Say \"hi\""), CAN::VISIBLE_STRING, QStringLiteral("ro"), QStringLiteral("\"12"))});
    for (const char *kind : {"icsv", "csv"}) {
        auto generator = makeWriter(QLatin1String(kind));
        QVERIFY(run(*generator));
        // The cast holds because the loop uses the two object lists only. The hints have to be
        // empty, as quoting loses nothing and there is nothing to tell the user.
        QCOMPARE(static_cast<ObjectListWriter *>(generator.get())->getHints(), QStringList());
        QVERIFY(!generator->getWasError());
        const QString text = GeneratedText::read(mDir->filePath(QStringLiteral("Pump.") + QLatin1String(kind)));
        if (QLatin1String(kind) == QLatin1String("icsv")) {
            QVERIFY2(text.contains(QLatin1String("\n0x2001,0x00,VARIABLE,VISIBLE_STRING,List,,ro,no,1,1,\"a,b\",")),
                     qPrintable(text));
            QVERIFY2(text.contains(QLatin1String("\n0x2002,0x00,VARIABLE,VISIBLE_STRING,Plain,,ro,no,1,1,ab,")),
                     qPrintable(text));
            QVERIFY2(text.contains(QLatin1String(
                         "\n0x2003,0x00,VARIABLE,VISIBLE_STRING,\"Say \"\"hi\"\"\",,ro,no,1,1,\"\"\"12\",")),
                     qPrintable(text));
        } else {
            QVERIFY2(text.contains(QLatin1String("\n0x2001,0x00,List,VISIBLE_STRING,ro,\"a,b\",NONE,")), qPrintable(text));
            QVERIFY2(text.contains(QLatin1String("\n0x2003,0x00,\"Say \"\"hi\"\"\",VISIBLE_STRING,ro,\"\"\"12\",")),
                     qPrintable(text));
        }
    }
}

void TestDescriptionWriters::makeLineBreakFixture(const QString &lineBreak)
{
    // If its line breaks were written raw, the name would continue as a section header and a key
    // of an EDS file. Both places of %1 are filled with the same line break.
    const QString forged = QStringLiteral("Pwned%1[1018sub5]%1ParameterName=Forged").arg(lineBreak);
    const QString ro = QStringLiteral("ro");
    Sub var = sub(forged, CAN::VISIBLE_STRING, ro, QStringLiteral("a%1[1018]").arg(lineBreak));
    // Has the value written to the EDS in any case, so that the test of its line break does not
    // depend on the default flags.
    var.writedefaulttoeds = 2;
    addObject(0x2001, 7, forged, CAN::VISIBLE_STRING, {var}, QStringLiteral("One%1Two").arg(lineBreak));
    Sub element = sub(forged, CAN::UNSIGNED16, ro, QStringLiteral("7"));
    element.description = QStringLiteral("Line%1[1018sub6]").arg(lineBreak);
    addObject(0x2002, 9, QStringLiteral("Record"), CAN::UNSIGNED16,
              {sub(QStringLiteral("Highest sub-index supported"), CAN::UNSIGNED8, ro, QStringLiteral("1")), element});
}

void TestDescriptionWriters::lineBreaksInTexts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("lineBreak");
    // Three kinds with three forms of line break give nine rows. The row name carries both, so a
    // failure tells which form was not handled.
    for (const char *kind : {"eds", "icsv", "csv"}) {
        const QString file = QStringLiteral("Pump.") + QLatin1String(kind);
        QTest::addRow("%s LF", kind) << kind << file << "\n";
        QTest::addRow("%s CR LF", kind) << kind << file << "\r\n";
        QTest::addRow("%s CR", kind) << kind << file << "\r";
    }
}

// Line breaks in a name, a value and a description start no section or
// row of their own. The EDS writes each as a blank (it keeps description
// lines as its ";;" lines), with a hint; the object lists keep them inside
// quoted fields, without a hint. The file reads back with the same objects.
void TestDescriptionWriters::lineBreaksInTexts()
{
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QFETCH(QString, lineBreak);
    makeLineBreakFixture(lineBreak);
    auto writer = makeWriter(kind);
    QVERIFY(run(*writer));
    QVERIFY(!writer->getWasError());
    const bool eds = kind == QLatin1String("eds");
    const QStringList hints = writer->getHints();
    if (eds) {
        // The complete wording is compared for the record's entry. For 0x2001 at least one hint is
        // asked for, since several of its texts hold a line break.
        QVERIFY2(hints.contains(QStringLiteral("Object 0x2002 sub-index 0x01: a text holds a line break, which is "
                                               "written as a blank.")),
                 qPrintable(hints.join(QLatin1Char('\n'))));
        QVERIFY2(hints.filter(QStringLiteral("0x2001")).size() >= 1, qPrintable(hints.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(hints, QStringList());
    }

    QFile raw(mDir->filePath(file));
    // Opened without the text flag, so a carriage return would stay visible in the bytes.
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    if (eds) {
        QVERIFY(!bytes.contains('\r'));
        for (const QByteArray &line : bytes.split('\n'))
            QVERIFY2(!line.startsWith("[1018") && !line.startsWith("ParameterName=Forged"), line.constData());
        // A pair of carriage return and line feed becomes one blank and not two: the expected line
        // is the same for all three forms.
        QVERIFY(bytes.contains("\nParameterName=Pwned [1018sub5] ParameterName=Forged\n"));
        QVERIFY(bytes.contains("\nDefaultValue=a [1018]\n"));
        // In a description each form of line break starts a new ";;" line. The prefix keeps
        // "[1018sub6]" from standing at the start of a line, where it would be a section.
        QVERIFY(bytes.contains("\n;;One\n;;Two\n"));
        QVERIFY(bytes.contains("\n;;Line\n;;[1018sub6]\n"));
    }

    ObjectDataBase target;
    QVERIFY(target.createNewDataBase());
    std::unique_ptr<BaseDataImporter> importer;
    if (eds)
        importer = std::make_unique<EDSImporter>();
    else
        importer = std::make_unique<CsvImporter>();
    importer->setDatabase(&target);
    importer->setActiveLine(0);
    importer->setIndexRange(0x1000, 0xFFFF);
    QVERIFY(importer->setImportFileName(mDir->filePath(file)));
    const ImportRun result = runImport(*importer);
    QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join(QLatin1Char('\n'))));
    // Only the CsvImporter offers warnings here, hence the cast, which is right for both object
    // lists.
    if (!eds)
        QCOMPARE(static_cast<CsvImporter *>(importer.get())->getWarnings(), QStringList());

    const QString forged = QStringLiteral("Pwned%1[1018sub5]%1ParameterName=Forged").arg(lineBreak);
    // The EDS gives the name back with blanks, the object lists with the line breaks it had. This
    // is the difference between the two ways of writing that the test is about.
    const QString name = eds ? QStringLiteral("Pwned [1018sub5] ParameterName=Forged") : forged;
    // The two objects and their sub-indices have to be all there is. A text that had become a
    // section of its own would add an object or an entry.
    QCOMPARE(target.getIndices(0, 0x1000, 0xFFFF), (QList<quint16>{0x2001, 0x2002}));
    QCOMPARE(target.getSubIndices(0, 0x2001, 0), QList<quint8>{0});
    QCOMPARE(target.getSubIndices(0, 0x2002, 0), (QList<quint8>{0, 1}));
    ObjectDataBase::INDEX_DATA_T object;
    QVERIFY(target.getIndexData(0, 0x2001, object));
    QCOMPARE(object.name, name);
    Sub value;
    QVERIFY(target.getSubIndexData(0, 0x2001, 0, value));
    QCOMPARE(value.defaultvalue, eds ? QStringLiteral("a [1018]") : QStringLiteral("a%1[1018]").arg(lineBreak));
    Sub element;
    QVERIFY(target.getSubIndexData(0, 0x2002, 1, element));
    QCOMPARE(element.name, kind == QLatin1String("csv") ? QStringLiteral("Record ") + name : name);
    // The lines come back joined by a line feed, whichever form was in the source, as the file
    // keeps only the division into lines.
    if (eds)
        QCOMPARE(element.description, QStringLiteral("Line\n[1018sub6]"));
    else if (kind == QLatin1String("icsv"))
        QCOMPARE(element.description, QStringLiteral("Line [1018sub6]")); // descriptions are simplified
}

void TestDescriptionWriters::objectListRoundTrip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("icsv") << "icsv";
    QTest::newRow("csv") << "csv";
}

// The object lists read back field by field as written: texts that begin
// with a quote or hold one, separators and line breaks, between the blank
// lines the lists put between objects; neither the writer nor the importer
// notes anything.
void TestDescriptionWriters::objectListRoundTrip()
{
    QFETCH(QString, kind);
    const QString ro = QStringLiteral("ro");
    // Despite its name this variable holds the access type, which the entries below share.
    const QString string = QStringLiteral("rw");
    // Makes a string entry that also has limits. They are compared at the end without regard to
    // the limit flag, so a separator inside a limit, such as "1,5", is tested too.
    auto text = [&](const QString &name, const QString &value, const QString &low = QStringLiteral("0"),
                    const QString &high = QStringLiteral("0")) {
        Sub s = sub(name, CAN::VISIBLE_STRING, string, value);
        s.lowlimit = low;
        s.uplimit = high;
        return s;
    };
    addObject(0x1008, 7, QStringLiteral("Device name"), CAN::VISIBLE_STRING,
              {text(QStringLiteral("Device name"), QStringLiteral("\"On\""))}, QStringLiteral("quoted value"));
    addObject(0x2000, 7, QStringLiteral("Out, byte"), CAN::VISIBLE_STRING,
              {text(QStringLiteral("Out, byte"), QStringLiteral("\"12"), QStringLiteral("0"), QStringLiteral("1,5"))},
              QStringLiteral("He said \"hi\", twice"));
    addObject(0x2001, 7, QStringLiteral("\"Quoted\" first"), CAN::VISIBLE_STRING,
              {text(QStringLiteral("\"Quoted\" first"), QStringLiteral("say \"hi\""))}, QStringLiteral("\""));
    // The value combines both forms of line break, a separator on a line of its own and a quote at
    // the start of a line. The field has to stay closed over all four lines for the columns after
    // it to be found.
    addObject(0x2002, 7, QStringLiteral("Two\nlines"), CAN::VISIBLE_STRING,
              {text(QStringLiteral("Two\nlines"), QStringLiteral("a\r\nb\n,\n\"c"))});
    // The name is a single quote and the value consists of two. Doubled and enclosed they are rows
    // of quotes only, where a reader that miscounts would end the field too early.
    addObject(0x2003, 7, QStringLiteral("\""), CAN::VISIBLE_STRING,
              {text(QStringLiteral("\""), QStringLiteral("\"\""))});
    Sub variable = sub(QStringLiteral("Half \"quoted"), CAN::UNSIGNED8, string, QStringLiteral("7"));
    variable.implementation = 2;
    variable.varname = QStringLiteral("app.level");
    addObject(0x2100, 9, QStringLiteral("Record, with \"comma\""), 0,
              {sub(QStringLiteral("Highest sub-index supported"), CAN::UNSIGNED8, ro, QStringLiteral("2")),
               variable, text(QStringLiteral("line\rbreak"), QStringLiteral(",")) });
    // An empty value in a row with quoted neighbours elsewhere in the file, and an object far
    // enough from the others to have boundary lines before it.
    addObject(0x6000, 7, QStringLiteral("Plain"), CAN::VISIBLE_STRING, {text(QStringLiteral("Plain"), QString())});

    auto writer = makeWriter(kind);
    QVERIFY(run(*writer));
    QVERIFY(!writer->getWasError());
    QCOMPARE(writer->getHints(), QStringList());
    const QString path = mDir->filePath(QStringLiteral("Pump.") + kind);
    // Confirms that the file does hold a blank line between rows, so the import below has to cope
    // with it.
    QVERIFY(GeneratedText::read(path).contains(QLatin1String("\n \n")));

    ObjectDataBase target;
    QVERIFY(target.createNewDataBase());
    CsvImporter importer;
    importer.setDatabase(&target);
    importer.setActiveLine(0);
    QVERIFY(importer.setImportFileName(path));
    const ImportRun result = runImport(importer);
    QCOMPARE(result.errors, QStringList());
    QCOMPARE(importer.getWarnings(), QStringList());

    const bool csv = kind == QLatin1String("csv");
    const QList<quint16> indices = mDb->getIndices(0, 0, 0xFFFF);
    QCOMPARE(target.getIndices(0, 0, 0xFFFF), indices);
    for (quint16 index : indices) {
        ObjectDataBase::INDEX_DATA_T a;
        ObjectDataBase::INDEX_DATA_T b;
        QVERIFY(mDb->getIndexData(0, index, a));
        QVERIFY(target.getIndexData(0, index, b));
        const QString where = QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
        // An object's own name comes from its object row, which the CSV
        // list has not; a VAR's from its only row.
        if (!csv || a.objecttype == CANopen::VAR)
            QVERIFY2(b.name == a.name, qPrintable(where + QStringLiteral(": ") + b.name));
        if (!csv)
            QVERIFY2(b.description == a.description, qPrintable(where + QStringLiteral(": ") + b.description));
        QCOMPARE(target.getSubIndices(0, index, 0), mDb->getSubIndices(0, index, 0));
        for (quint8 s : mDb->getSubIndices(0, index, 0)) {
            Sub x;
            Sub y;
            QVERIFY(mDb->getSubIndexData(0, index, s, x));
            QVERIFY(target.getSubIndexData(0, index, s, y));
            const QString at = where + QStringLiteral(" sub %1").arg(s);
            // In the CSV an element is called by the object's name and its own: "Elements" and
            // "Elem 2" would be read as "Elements Elem 2". Sub-index 0 of a record follows the
            // same rule.
            const QString name = csv && a.objecttype != CANopen::VAR ? a.name + QLatin1Char(' ') + x.name : x.name;
            QVERIFY2(y.name == name, qPrintable(at + QStringLiteral(" name: ") + y.name));
            // Compared as text, unlike in roundTrip(): for strings every character counts, and the
            // one number in this data is decimal already.
            QVERIFY2(y.defaultvalue == x.defaultvalue, qPrintable(at + QStringLiteral(" value: ") + y.defaultvalue));
            QVERIFY2(y.accesstype == x.accesstype, qPrintable(at));
            // Only the entries made by text() have been given limits; the numeric ones keep the
            // defaults of the record type.
            if (x.datatype == CAN::VISIBLE_STRING) {
                QVERIFY2(y.lowlimit == x.lowlimit, qPrintable(at + QStringLiteral(" low: ") + y.lowlimit));
                QVERIFY2(y.uplimit == x.uplimit, qPrintable(at + QStringLiteral(" high: ") + y.uplimit));
            }
            if (x.implementation == 2)
                QCOMPARE(y.varname, x.varname);
            if (!csv && s > 0)
                QVERIFY2(y.description == x.description, qPrintable(at + QStringLiteral(" description")));
        }
    }
}

// The XML writer keeps a line break inside an attribute value as a
// character reference, so the XDD file has none raw and reads back the
// names as they are.
void TestDescriptionWriters::lineBreaksInXddAttributes()
{
    for (const QString &lineBreak : {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")}) {
        // The three forms are handled in one function and not as data rows, so the fresh database
        // and directory have to be set up by hand. The second pass would otherwise add objects
        // that exist already.
        cleanup();
        init();
        makeLineBreakFixture(lineBreak);
        XDDGenerator writer;
        QVERIFY(run(writer));
        QVERIFY2(!writer.getWasError(), qPrintable(writer.getLastErrorString()));
        // The fixture has no identity object, so the vendor number in the name is zero.
        QFile raw(mDir->filePath(QStringLiteral("00000000_Pump.xdd")));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!bytes.contains('\r'));
        QVERIFY(!bytes.contains("Pwned\n"));
        // The start of a character reference right after "Pwned" shows that the break was written
        // and not dropped. Which reference follows depends on the form of the break.
        QVERIFY(bytes.contains("Pwned&#"));

        ObjectDataBase target;
        QVERIFY(target.createNewDataBase());
        QVERIFY(target.addNode(255, ObjectDataBase::NODE_DATA_T()));
        XDDImporter importer;
        importer.setDatabase(&target);
        importer.setActiveLine(255);
        QVERIFY(importer.setImportFileName(raw.fileName()));
        const ImportRun result = runImport(importer);
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join(QLatin1Char('\n'))));
        QCOMPARE(target.getIndices(255, 0, 0xFFFF), (QList<quint16>{0x2001, 0x2002}));
        Sub element;
        QVERIFY(target.getSubIndexData(255, 0x2002, 1, element));
        // The exact form has to come back, so a pair of carriage return and line feed stays two
        // characters. This holds only because of the references: an XML parser turns raw breaks in
        // an attribute into blanks.
        QCOMPARE(element.name, QStringLiteral("Pwned%1[1018sub5]%1ParameterName=Forged").arg(lineBreak));
    }
}

void TestDescriptionWriters::manyLineBreaks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<int>("times");
    const int n = 1000000;
    // EDS: the description's lines as ";;" lines (names and values on one
    // line each); XDD: the object's and the sub-object's name and the value
    // with escaped line feeds; the object lists: names and the value inside
    // quoted fields (ICSV: the description on one line).
    QTest::newRow("eds") << "eds" << "Pump.eds" << QByteArray(";;L\n") << n;
    QTest::newRow("xdd") << "xdd" << "00000000_Pump.xdd" << QByteArray("L&#10;") << 3 * n;
    QTest::newRow("csv") << "csv" << "Pump.csv" << QByteArray("L\n") << 2 * n;
    QTest::newRow("icsv") << "icsv" << "Pump.icsv" << QByteArray("L\n") << 2 * n;
}

// A million line breaks in the names, the value and the description of one
// object are written as each file writes a line break, every one of them
// (the time it takes is a figure of bench_longtexts).
void TestDescriptionWriters::manyLineBreaks()
{
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QFETCH(QByteArray, piece);
    QFETCH(int, times);
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1")));
    // The tail holds characters with a meaning in XML, in comments or in quoted fields and one
    // beyond ASCII, so the text as a whole cannot pass as plain. It follows the last line break
    // and is not part of the count.
    const QString text = QStringLiteral("L\n").repeated(1000000) + QStringLiteral("*/&<>'\"\u00e4");
    Sub var = sub(text, CAN::VISIBLE_STRING, QStringLiteral("ro"), text);
    var.writedefaulttoeds = 2;
    addObject(0x2001, 7, text, CAN::VISIBLE_STRING, {var}, text);
    auto writer = makeWriter(kind);
    QVERIFY(run(*writer));
    QVERIFY2(!writer->getWasError(), qPrintable(writer->getLastErrorString()));
    QFile raw(mDir->filePath(file));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    int found = 0;
    // The search goes on behind the piece just found, so occurrences do not overlap. The total has
    // to be exact: one break lost or doubled among millions fails the test.
    for (int at = bytes.indexOf(piece); at >= 0; at = bytes.indexOf(piece, at + piece.size()))
        ++found;
    QCOMPARE(found, times);
}

// Supplies main(), which creates the application object and runs the slots. The class with
// Q_OBJECT is defined in a source file and not in a header, so the generated moc file has to be
// included after it.
QTEST_MAIN(TestDescriptionWriters)

#include "tst_descriptionwriters.moc"
