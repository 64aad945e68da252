/*
 * Runs the text, HTML and DBC writers against small projects built in memory and checks the files
 * they leave, along with their names, errors and hints. Each test fills a fresh database through
 * the helper methods, hands a generator to run(), which waits until the work is over, and only
 * then reads the output folder or the generator's state. The fixtures are shared by several tests,
 * so a changed name, width or order in them shifts golden files, start bits and counts elsewhere.
 * The last tests also step into a running DBC job through a build hook that passes its findings
 * back in a static record.
 */
#include "abstractgenerator.h"
#include "dbcgenerator.h"
#include "generatorregistry.h"
#include "htmlgenerator.h"
#include "j1939htmlgenerator.h"
#include "j1939textdocgenerator.h"
#include "objectdatabase.h"
#include "outputfile.h"
#include "textdocgenerator.h"

#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "generatedtext.h"

#include <memory>

namespace {

// The macro must expand to a string literal, since QStringLiteral builds its data at compile time.
const QString GoldenDir = QStringLiteral(ZVX_TEST_DATA_DIR);
// Directions of a parameter group. The direction belongs to the key of a group, so
// makeParameterGroups can add 0xFEF1 once for each of them, and an SPN has to be added with the
// direction of its group.
const quint8 TX = 0x55;
const quint8 RX = 0x77;

// The time of generation, as the documents write it.
QString maskDates(QString text)
{
    // Matches weekday, month, day, time and year with single blanks between them, the day with one
    // or two digits. The golden files hold the replacement text at these places; a time in another
    // form would stay as it is and make the comparison fail on each run.
    static const QRegularExpression time(QStringLiteral("[A-Z][a-z]{2} [A-Z][a-z]{2} \\d{1,2} \\d\\d:\\d\\d:\\d\\d \\d{4}"));
    return text.replace(time, QStringLiteral("<date>"));
}

using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// Sets the four fields that nearly every entry needs and leaves the rest at the defaults of the
// structure; callers change limits, kind or size on the returned copy.
Sub sub(const QString &name, quint16 type, const QString &access, const QString &value)
{
    Sub s;
    s.name = name;
    s.datatype = type;
    s.accesstype = access;
    s.defaultvalue = value;
    return s;
}

// Derives the kind from the variable name: without one the SPN gets kind 0, with one kind 2. A bit
// size of 0 leaves the width to the data type, as with Torque, whose UNSIGNED16 takes 16 bits in
// dbcContent.
ObjectDataBase::SPN spn(quint8 pos, const QString &name, quint16 type, quint16 bitsize = 0,
                        const QString &varname = QString())
{
    ObjectDataBase::SPN s;
    s.pos = pos;
    s.name = name;
    s.datatype = type;
    s.bitsize = bitsize;
    s.varname = varname;
    s.implementation = varname.isEmpty() ? 0 : 2;
    return s;
}

// An invalid QVariant removes the key instead of storing an empty value, which is how the row
// "missing" of implementationRows gets a store without the setting. The default constructor of
// QSettings relies on the names set in initTestCase.
void setImplInfo(const QVariant &value)
{
    QSettings settings;
    if (value.isValid())
        settings.setValue(QStringLiteral("General/implinfo"), value);
    else
        settings.remove(QStringLiteral("General/implinfo"));
}

// The BO_ lines of a DBC text: identifier and name.
QList<QPair<quint32, QString>> messages(const QString &dbc)
{
    QList<QPair<quint32, QString>> list;
    // With the multiline option the anchor holds at each line start, so the BA_ and CM_ lines that
    // mention BO_ further on are not counted as messages.
    static const QRegularExpression bo(QStringLiteral("^BO_ (\\d+) (\\w+): "), QRegularExpression::MultilineOption);
    for (auto it = bo.globalMatch(dbc); it.hasNext();) {
        const auto m = it.next();
        list << qMakePair(m.captured(1).toUInt(), m.captured(2));
    }
    // The list keeps the order of the file, which dbcContent relies on when it checks messages by
    // position.
    return list;
}

} // namespace

// Qt Test calls the private slots: initTestCase once, init and cleanup around each test or data
// row, and a slot ending in _data to supply the rows of the test it is named after. The database
// and the folder therefore never carry anything from one row to the next.
class TestDocWriters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void goldenFiles_data();
    void goldenFiles();
    void implementationRows_data();
    void implementationRows();
    void escaping();
    void fileNames_data();
    void fileNames();
    void unwritableFileIsAnError();
    void registeredForTheRun();
    void manyLineBreaks_data();
    void manyLineBreaks();

    void dbcIdentifiers_data();
    void dbcIdentifiers();
    void dbcContent();
    void dbcWithoutImplementationInfo();
    void dbcStartBits_data();
    void dbcStartBits();
    void dbcFillEntries_data();
    void dbcFillEntries();
    void dbcFailedWriteKeepsTarget();
    void dbcFolderMissing();
    void dbcScratchLockedWhileBuilt();
    void dbcScratchReplacedByLink();

private:
    void makeObjectDictionary();
    void makeParameterGroups(quint8 line = 0);
    void addObject(quint16 index, qint32 code, const QString &name, const QList<Sub> &subs,
                   const QString &description = QString());
    void addPGN(quint8 line, quint32 number, quint8 direction, const QString &name, quint8 priority,
                quint16 cycle, const QString &description, const QList<QPair<quint32, ObjectDataBase::SPN>> &spns,
                quint16 inhibit = 0);
    // The result tells only whether the job was started and waited for. A job that could not write
    // its file still gives true, so tests must ask getWasError() as well.
    bool run(AbstractGenerator &writer, quint8 line = 0, bool multiLine = false);
    QString file(const QString &name) const { return GeneratedText::read(mDir->filePath(name)); }

    // Generators get this as a raw pointer, so it has to outlive them; they are locals of the
    // tests, gone before cleanup resets it.
    std::unique_ptr<ObjectDataBase> mDb;
    // Output folder of one test row; the folder and its content are deleted with the object.
    std::unique_ptr<QTemporaryDir> mDir;
};

// These names select the store that a default QSettings opens, so they have to be set before the
// first call of setImplInfo, which init makes.
void TestDocWriters::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.11.1"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));
}

void TestDocWriters::init()
{
    // Puts back the setting that implementationRows and dbcWithoutImplementationInfo change, so
    // the other tests can count on implementation details being written whatever ran before.
    setImplInfo(1);
    mDb = std::make_unique<ObjectDataBase>();
    QVERIFY(mDb->createNewDataBase());
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TestDocWriters::cleanup()
{
    // The limit is static and would outlast the test that sets it. It is lifted here and not in
    // that test because a failed check leaves a test function early, while cleanup still runs.
    AbstractGenerator::limitOutputSpace(-1);
    mDb.reset();
    mDir.reset();
}

bool TestDocWriters::run(AbstractGenerator &writer, quint8 line, bool multiLine)
{
    writer.multiLine = multiLine;
    writer.setOutputDirectory(mDir->path());
    writer.setDataBase(mDb.get());
    writer.setProjectName(QStringLiteral("Pump"));
    writer.setActiveLine(line);
    // The short circuit keeps a job from starting when the check of the output fails. Done from
    // startGeneration is not yet a success: dbcFolderMissing gets it too, and sees the error after
    // the wait.
    if (!writer.checkWritability() || writer.startGeneration() != AbstractGenerator::Done)
        return false;
    writer.wait();
    // The worker thread may be null and is then skipped. Waiting for it as well means that no
    // thread is still using the database, the folder or the generator when a test goes on.
    if (QThread *thread = writer.getWorkerThread())
        thread->wait();
    return true;
}

// The position in the list becomes the sub-index, counted from 0, so a gap needs a separate
// addSubIndex call, as for entry 10 of 0x1A00. A failed QVERIFY in here returns only from this
// helper; the test is marked as failed, but its caller carries on.
void TestDocWriters::addObject(quint16 index, qint32 code, const QString &name, const QList<Sub> &subs,
                               const QString &description)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    object.objecttype = code;
    // The last entry gives the type because sub-index 0 of a record holds the count: 0x1018 gets
    // UNSIGNED32 from its vendor entry and not UNSIGNED8. With no entries the type falls back to
    // UNSIGNED8.
    object.datatype = subs.isEmpty() ? quint16(CAN::UNSIGNED8) : subs.last().datatype;
    object.description = description;
    QVERIFY(mDb->addIndex(0, index, object));
    for (int i = 0; i < subs.size(); ++i)
        QVERIFY(mDb->addSubIndex(0, index, quint8(i), subs.at(i)));
}

// One CANopen line: communication objects (0x1A00 with a sub-index 0x0a),
// manufacturer objects with a $NODEID name, limits, an application
// variable and a managed constant, and a profile object.
void TestDocWriters::makeObjectDictionary()
{
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1")));
    // Selects the line that the following setDescriptionSettingsValue calls write to, so it must
    // come before them.
    mDb->setDescriptionSettingsLine(0);
    // The comment has blanks at both ends and an empty line in the middle, so the golden files pin
    // down how the writers treat both.
    const QList<QPair<const char *, const char *>> settings = {
        {"VendorName", "Tavrin Devices"}, {"ProductName", "Pump"}, {"OrderCode", "P-1"}, {"FileVersion", "2"},
        {"FileRevision", "7"}, {"CreatedBy", "Dev"}, {"ModifiedBy", "Dev2"},
        {"Comment", "  First line\n\nThird line  "}};
    for (const auto &s : settings)
        mDb->setDescriptionSettingsValue(QLatin1String(s.first), QLatin1String(s.second));

    // One below 0x1000, where the communication objects of CANopen begin, so the golden files also
    // fix what happens to an index under that border.
    addObject(0x0FFF, 7, QStringLiteral("Below the dictionary"), {sub("Hidden", CAN::UNSIGNED8, "ro", "1")});
    addObject(0x1000, 7, QStringLiteral("Device type"), {sub("Device type", CAN::UNSIGNED32, "ro", "0x00000191")});
    Sub count = sub("Highest sub-index supported", CAN::UNSIGNED8, "const", "4");
    count.implementation = 1;
    count.defaultineds = false;
    Sub vendor = sub("Vendor-ID", CAN::UNSIGNED32, "ro", "0x31A");
    // Letters outside ASCII together with a line break: one text that tests both the encoding and
    // the line handling of the documents.
    vendor.description = QStringLiteral("Gr\u00f6\u00dfe\nZ\u00e4hler \u00dc");
    vendor.size = 4;
    addObject(0x1018, 9, QStringLiteral("Identity object"), {count, vendor},
              QStringLiteral("Who made the device"));
    Sub mapCount = sub("Number of mapped objects", CAN::UNSIGNED8, "rw", "1");
    mapCount.pdomapping = PDOMapping(PDOMapping::MAPPABLE);
    addObject(0x1A00, 9, QStringLiteral("TPDO mapping parameter"), {mapCount});
    // Added by hand because addObject numbers its entries without gaps. Sub-index 10 needs a
    // hexadecimal letter, which a decimal output would show as 10.
    QVERIFY(mDb->addSubIndex(0, 0x1A00, 10, sub("Mapping entry 10", CAN::UNSIGNED32, "rw", "0x60000108")));

    // The one entry with limits, a variable name and a size of its own. implementationRows looks
    // for its variable name in the page, so renaming it breaks that test as well as the golden
    // files.
    Sub speed = sub("Speed of node $NODEID+2", CAN::UNSIGNED16, "rww", "$NODEID+0x180");
    speed.limitineds = true;
    speed.lowlimit = QStringLiteral("0");
    speed.uplimit = QStringLiteral("0x1000");
    speed.implementation = 2;
    speed.varname = QStringLiteral("speed");
    speed.size = 2;
    addObject(0x2000, 7, QStringLiteral("Speed $NODEID"), {speed});
    // An empty value with the default switched off, the counterpart to the entries that do have
    // one.
    Sub mode = sub("Mode", CAN::UNSIGNED8, "ro", "");
    mode.defaultineds = false;
    addObject(0x2100, 7, QStringLiteral("Mode"), {mode});
    addObject(0x6000, 7, QStringLiteral("Status word"), {sub("Status word", CAN::UNSIGNED16, "ro", "0")},
              QStringLiteral("Device status"));
}

// The group has to exist before its SPNs, which are found again by line, number and direction. The
// mapping count is taken from the list, so the two cannot disagree. As in addObject, a failed
// check ends only this helper.
void TestDocWriters::addPGN(quint8 line, quint32 number, quint8 direction, const QString &name, quint8 priority,
                            quint16 cycle, const QString &description,
                            const QList<QPair<quint32, ObjectDataBase::SPN>> &spns, quint16 inhibit)
{
    ObjectDataBase::PGN pgn;
    pgn.name = name;
    pgn.desc = description;
    pgn.priority = priority;
    pgn.cycletime_ms = cycle;
    pgn.inhibittime_ms = inhibit;
    pgn.direction = direction;
    pgn.mappingcount = quint16(spns.size());
    QVERIFY(mDb->addPGN(line, number, pgn));
    for (const auto &s : spns)
        QVERIFY(mDb->addSPN(line, number, direction, s.first, s.second));
}

// One J1939 line: the 0xEA00 request, a group in both directions with
// SPNs of 8, 16 and 1 bits around a 4-bit SPN named like a fill entry
// (but made by the user, so a signal like any other), an unnamed octet
// string of 12 bits, a text without fixed length, duplicate names; a
// group above 0xFFFF, one of two 64-bit SPNs and one without SPNs.
void TestDocWriters::makeParameterGroups(quint8 line)
{
    if (line != 0)
        QVERIFY(mDb->addNode(line, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line%1type").arg(line), QStringLiteral("2")));
    // Becomes the source address of the transmit groups: 0xFEF1 with priority 6 turns into the
    // identifier 0x98FEF180 in dbcContent.
    QVERIFY(mDb->setJ1939SettingsValue(QStringLiteral("startaddress"), QStringLiteral("0x80")));

    // Quotes and a line feed in the description: dbcContent expects the quotes escaped with a
    // backslash and the line feed written as it is.
    ObjectDataBase::SPN speed = spn(0, QStringLiteral("Engine Speed"), CAN::UNSIGNED8, 0, QStringLiteral("engineSpeed"));
    speed.desc = QStringLiteral("Says \"fast\"\nin rpm");
    // The 200 bits are the length of the text. The DBC signal is only 8 bits wide and the length
    // goes into an attribute, so the next SPN starts 8 bits later and not 200.
    ObjectDataBase::SPN text = spn(6, QStringLiteral("Text"), 121, 200, QStringLiteral("text"));
    // The blank at the end of the name turns into an underscore in the DBC file, and with no SPNs
    // the message still has a length of 8 bytes.
    addPGN(line, 0xEA00, TX, QStringLiteral("Request "), 6, 100, QString(), {});
    // The widths 8, 16, 4, 1, 1, 12 and 8 give the start bits 0, 8, 24, 28, 29, 30, 42 and 50. The
    // cycle time of 0 makes this the group without a cycle attribute. The second "Flag", the empty
    // name and the name starting with a digit each need a changed signal name.
    addPGN(line, 0xFEF1, TX, QStringLiteral("Engine Speed (rpm)"), 6, 0, QStringLiteral("A"),
           {{190, speed},
            {191, spn(1, QStringLiteral("Torque"), CAN::UNSIGNED16)},
            {0, spn(2, QStringLiteral("DUMMY fill"), 102)},
            {192, spn(3, QStringLiteral("Flag"), CAN::BOOLEAN, 0, QStringLiteral("flagA"))},
            {193, spn(4, QStringLiteral("Flag"), CAN::BOOLEAN)},
            {194, spn(5, QString(), CAN::OCTET_STRING, 12)},
            {195, text},
            {196, spn(7, QStringLiteral("9 Volt"), CAN::UNSIGNED8)}});
    // Same number and name as the transmit group above, which forces the DBC writer to tell the
    // two messages apart.
    addPGN(line, 0xFEF1, RX, QStringLiteral("Engine Speed (rpm)"), 6, 100, QStringLiteral("Two\nlines"),
           {{190, spn(0, QStringLiteral("Engine Speed"), CAN::UNSIGNED8)}});
    // A number that needs 17 bits, to show that the bit above 0xFFFF reaches the identifier.
    addPGN(line, 0x1F004, RX, QStringLiteral("Big group"), 3, 50, QStringLiteral("xy"),
           {{300, spn(0, QStringLiteral("Level"), CAN::UNSIGNED32, 32, QStringLiteral("level"))}}, 10);
    // Two 64-bit SPNs fill 128 bits, so this message is 16 bytes long, more than a single classic
    // CAN frame carries.
    addPGN(line, 0xFF10, TX, QStringLiteral("Long"), 7, 1000, QStringLiteral("Several\nlines\nof text"),
           {{200, spn(0, QStringLiteral("First"), CAN::UNSIGNED64)},
            {201, spn(1, QStringLiteral("Second"), CAN::UNSIGNED64)}});
}

// ---------------------------------------------------------------------------
// Golden files
// ---------------------------------------------------------------------------

void TestDocWriters::goldenFiles_data()
{
    // The writer column holds the class name under which the registry knows the generator; file is
    // what it leaves in the output folder, golden the name of the expected text.
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("golden");
    QTest::newRow("object dictionary text") << "TextDocGenerator" << "Pump_doc.txt" << "pump_od_doc.txt";
    QTest::newRow("object dictionary html") << "HTMLGenerator" << "Pump.html" << "pump_od.html";
    QTest::newRow("j1939 text") << "J1939TextDocGenerator" << "Pump_doc.txt" << "pump_j1939_doc.txt";
    QTest::newRow("j1939 html") << "J1939HTMLGenerator" << "Pump.html" << "pump_j1939.html";
    QTest::newRow("dbc") << "DBCGenerator" << "Pump.dbc" << "pump.dbc";
}

void TestDocWriters::goldenFiles()
{
    QFETCH(QString, writer);
    QFETCH(QString, file);
    QFETCH(QString, golden);
    // The J1939 and DBC writers need parameter groups and the others an object dictionary; the
    // class name decides, so a new writer with another prefix lands in the second branch.
    if (writer.startsWith(QLatin1String("J1939")) || writer == QLatin1String("DBCGenerator"))
        makeParameterGroups();
    else
        makeObjectDictionary();
    // Created through the registry, as in the other data-driven tests, so that one test body
    // serves all five classes.
    std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::entry(writer).create(GeneratorOptions()));
    QVERIFY(run(*generator));
    QVERIFY2(!generator->getWasError(), qPrintable(generator->getLastErrorString()));
    // this-> is needed because the local variable from QFETCH hides the method of the same name.
    // The expected text is not masked and has to contain the placeholder itself.
    const QString written = maskDates(this->file(file));
    QVERIFY(!written.isEmpty());
    const QString expected = GeneratedText::read(GoldenDir + QLatin1Char('/') + golden);
    // On a difference the new text is kept in the system's temporary folder, since the output
    // folder vanishes in cleanup. It is stored with the date masked, in the form that the
    // comparison uses.
    if (written != expected) {
        QFile out(QDir::temp().filePath(golden));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(written.toUtf8());
        QFAIL(qPrintable(QStringLiteral("%1 differs from its golden file; written to %2").arg(file, out.fileName())));
    }
}

void TestDocWriters::implementationRows_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<bool>("shown");
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("2") << QVariant(2) << false;
    // The invalid value makes setImplInfo remove the key, so this row covers a user who has never
    // touched the setting.
    QTest::newRow("missing") << QVariant() << false;
}

// Only the setting 1 adds the implementation rows of both pages.
void TestDocWriters::implementationRows()
{
    QFETCH(QVariant, setting);
    QFETCH(bool, shown);
    // Overrides the 1 that init has just stored.
    setImplInfo(setting);
    makeObjectDictionary();
    HTMLGenerator od;
    QVERIFY(run(od));
    // Read into a string now because the J1939 page further down has the same file name and
    // replaces this one.
    const QString page = file("Pump.html");
    QCOMPARE(page.contains("Implementation Type"), shown);
    QCOMPARE(page.contains("<td>Variable Name</td>\n    <td>speed</td>"), shown);
    QCOMPARE(page.contains("Size in bytes"), shown);

    makeParameterGroups(1);
    J1939HTMLGenerator j1939;
    QVERIFY(run(j1939, 1));
    const QString pgns = file("Pump.html");
    QCOMPARE(pgns.contains("Implementation Type"), shown);
    // Four SPNs of the fixture have a variable name: engineSpeed, flagA, text and level. Adding or
    // removing one there changes this number.
    QCOMPARE(pgns.count("Variable Name"), shown ? 4 : 0);
}

// Every model text reaches both pages escaped.
void TestDocWriters::escaping()
{
    // Holds each character that HTML reserves, a script tag and the end of a C comment; the last
    // has no meaning in HTML and is expected unchanged.
    const QString evil = QStringLiteral("<script>alert(\"x\")</script> & 'q' */");
    const QString escaped = QStringLiteral("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;q&#39; */");
    // Type 5 makes the line carry both protocols, so the object dictionary page gets the suffix
    // _od and the two pages lie side by side instead of one replacing the other.
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("5")));
    mDb->setDescriptionSettingsLine(0);
    for (const char *key : {"VendorName", "ProductName", "Comment", "CreatedBy"})
        mDb->setDescriptionSettingsValue(QLatin1String(key), evil);
    Sub s = sub(evil, CAN::UNSIGNED8, evil, evil);
    s.description = evil;
    s.varname = evil;
    // Kind 2 together with the setting 1 from init makes the variable name part of the page, so
    // that it is checked too.
    s.implementation = 2;
    s.limitineds = true;
    s.lowlimit = evil;
    s.uplimit = evil;
    addObject(0x2000, 7, evil, {s}, evil);
    ObjectDataBase::SPN e = spn(0, evil, CAN::UNSIGNED8, 0, evil);
    addPGN(0, 0xFEF1, TX, evil, 6, 0, evil, {{190, e}});

    HTMLGenerator od;
    QVERIFY(run(od));
    J1939HTMLGenerator j1939;
    QVERIFY(run(j1939));
    // The counts are the number of places where each page prints one of the texts. A page that
    // gains or loses such a place needs a new count here, even when its escaping is right.
    struct
    {
        QString name;
        int count;
    } pages[] = {{QStringLiteral("Pump_od.html"), 14}, {QStringLiteral("Pump.html"), 5}};
    for (const auto &p : pages) {
        const QString page = file(p.name);
        QVERIFY2(!page.contains(QLatin1String("<script")), qPrintable(p.name));
        QCOMPARE(page.count(escaped), p.count);
    }
}

void TestDocWriters::fileNames_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("lineType");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("expected");
    QTest::newRow("od text") << "TextDocGenerator" << 1 << false << "Pump_doc.txt";
    QTest::newRow("od text per line") << "TextDocGenerator" << 1 << true << "Pump_3.txt";
    QTest::newRow("od text, line with J1939") << "TextDocGenerator" << 5 << false << "Pump_od_doc.txt";
    QTest::newRow("od text per line, line with J1939") << "TextDocGenerator" << 5 << true << "Pump_3_od.txt";
    QTest::newRow("od html") << "HTMLGenerator" << 1 << false << "Pump.html";
    QTest::newRow("od html per line") << "HTMLGenerator" << 1 << true << "Pump_3.html";
    QTest::newRow("od html, line with J1939") << "HTMLGenerator" << 5 << false << "Pump_od.html";
    QTest::newRow("od html per line, line with J1939") << "HTMLGenerator" << 5 << true << "Pump_3_od.html";
    QTest::newRow("j1939 text") << "J1939TextDocGenerator" << 5 << false << "Pump_doc.txt";
    QTest::newRow("j1939 text per line") << "J1939TextDocGenerator" << 2 << true << "Pump_3.txt";
    QTest::newRow("j1939 html per line") << "J1939HTMLGenerator" << 5 << true << "Pump_3.html";
    QTest::newRow("dbc") << "DBCGenerator" << 2 << false << "Pump.dbc";
    QTest::newRow("dbc per line") << "DBCGenerator" << 5 << true << "Pump_3.dbc";
}

void TestDocWriters::fileNames()
{
    QFETCH(QString, writer);
    QFETCH(int, lineType);
    QFETCH(bool, multiLine);
    QFETCH(QString, expected);
    QVERIFY(mDb->addNode(3, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line3type"), QString::number(lineType)));
    std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::entry(writer).create(GeneratorOptions()));
    QVERIFY(run(*generator, 3, multiLine));
    QVERIFY2(!generator->getWasError(), qPrintable(generator->getLastErrorString()));
    // Hidden files are listed as well, because the DBC writer's temporary names start with a dot;
    // one left behind would make the list longer than the single expected name.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{expected});
    QCOMPARE(generator->getGeneratedFiles(), QStringList{mDir->filePath(expected)});
}

// A folder in the place of the file: the writer reports it and writes
// nothing.
void TestDocWriters::unwritableFileIsAnError()
{
    // This fixture serves the J1939 and DBC writers too: the line then has no groups, but only the
    // failure to place the file matters here.
    makeObjectDictionary();
    const QList<QPair<const char *, const char *>> writers = {
        {"TextDocGenerator", "Pump_doc.txt"}, {"HTMLGenerator", "Pump.html"},
        {"J1939TextDocGenerator", "Pump_doc.txt"}, {"J1939HTMLGenerator", "Pump.html"}, {"DBCGenerator", "Pump.dbc"}};
    for (const auto &w : writers) {
        // A directory under the target's name cannot be replaced by a file, whatever rights the
        // user running the test has, which a write-protected file would not guarantee.
        QVERIFY(QDir(mDir->path()).mkpath(QLatin1String(w.second)));
        std::unique_ptr<AbstractGenerator> generator(
            GeneratorRegistry::entry(QLatin1String(w.first)).create(GeneratorOptions()));
        // Still expected to be true, since the failure shows up in the error state and not in the
        // start.
        QVERIFY(run(*generator));
        QVERIFY2(generator->getWasError(), w.first);
        QVERIFY2(generator->getLastErrorString().contains(QLatin1String(w.second)),
                 qPrintable(generator->getLastErrorString()));
        QVERIFY(generator->getGeneratedFiles().isEmpty());
        // rmdir removes only empty directories, so its success also shows that nothing was written
        // inside. It also clears the name for a later writer with the same file name.
        QVERIFY(QDir(mDir->path()).rmdir(QLatin1String(w.second)));
    }
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestDocWriters::registeredForTheRun()
{
    const QList<QPair<const char *, const char *>> writers = {
        {"TextDocGenerator", "textual documenation"}, {"HTMLGenerator", "HTML documentation"},
        {"J1939TextDocGenerator", "j1939 textual documenation"}, {"J1939HTMLGenerator", "HTML documentation"},
        {"DBCGenerator", "DBC File"}};
    makeObjectDictionary();
    for (const auto &w : writers) {
        const GeneratorEntry entry = GeneratorRegistry::entry(QLatin1String(w.first));
        // Checked before the call below, which would otherwise run into an empty function for an
        // unknown name.
        QVERIFY2(entry.create, w.first);
        std::unique_ptr<AbstractGenerator> generator(entry.create(GeneratorOptions()));
        QCOMPARE(QLatin1String(generator->metaObject()->className()), QLatin1String(w.first));
        // Before the start there is nothing to abort. The cast is needed because QCOMPARE wants
        // both sides to have the same type.
        QCOMPARE(generator->abortGeneration(), quint8(AbstractGenerator::NotRunning));
        QVERIFY(run(*generator));
        // Compared only after the run, letter by letter, so these strings and the generators have
        // to be changed together.
        QCOMPARE(generator->objectName(), QLatin1String(w.second));
    }
}

void TestDocWriters::manyLineBreaks_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<int>("times");
    // Has to equal the number of repetitions in manyLineBreaks, as the expected counts are built
    // from it.
    const int n = 1000000;
    // The object dictionary pages: the object's description with "<br>"
    // for each line feed; the text: names, value and description as they
    // are. The J1939 pages: the group's description with "<br>"; the text
    // on one line each; DBC: the group's and the signal's comments.
    QTest::newRow("object dictionary html") << "HTMLGenerator" << "Pump.html" << QByteArray("L<br>") << n;
    // Four times, because the text goes in as object name, entry name, default value and
    // description.
    QTest::newRow("object dictionary text") << "TextDocGenerator" << "Pump_doc.txt" << QByteArray("L\n") << 4 * n;
    QTest::newRow("j1939 html") << "J1939HTMLGenerator" << "Pump.html" << QByteArray("L<br>") << n;
    QTest::newRow("j1939 text") << "J1939TextDocGenerator" << "Pump_doc.txt" << QByteArray("L ") << n;
    // Twice: once in the comment of the group and once in that of the signal.
    QTest::newRow("dbc") << "DBCGenerator" << "Pump.dbc" << QByteArray("L\n") << 2 * n;
}

// A million line breaks in the texts of one object or parameter group are
// written as each document writes a line break, every one of them (the
// time it takes is a figure of bench_longtexts).
void TestDocWriters::manyLineBreaks()
{
    QFETCH(QString, writer);
    QFETCH(QString, file);
    QFETCH(QByteArray, piece);
    QFETCH(int, times);
    // The tail after the last break holds the reserved characters and a letter outside ASCII, so a
    // writer that handles breaks in bulk is also seen to reach the end of the text.
    const QString text = QStringLiteral("L\n").repeated(1000000) + QStringLiteral("*/&<>'\"\u00e4");
    const bool j1939 = writer.startsWith(QLatin1String("J1939")) || writer == QLatin1String("DBCGenerator");
    if (j1939) {
        QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2")));
        // The group and the SPN have short fixed names here, so only their descriptions add to the
        // count.
        ObjectDataBase::SPN level = spn(0, QStringLiteral("Level"), CAN::UNSIGNED8);
        level.desc = text;
        addPGN(0, 0xFF10, TX, QStringLiteral("Long"), 7, 1000, text, {{200, level}});
    } else {
        QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("1")));
        addObject(0x2001, 7, text, {sub(text, CAN::VISIBLE_STRING, "ro", text)}, text);
    }
    std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::entry(writer).create(GeneratorOptions()));
    QVERIFY(generator);
    QVERIFY(run(*generator));
    QVERIFY2(!generator->getWasError(), qPrintable(generator->getLastErrorString()));
    // Read as raw bytes, so the line feeds are counted as they are stored in the file.
    QFile raw(mDir->filePath(file));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    int found = 0;
    // Continues behind each hit, so matches do not overlap. The total must agree exactly: fixed
    // text of a document that happened to contain the piece would break the test just like a lost
    // line break.
    for (int at = bytes.indexOf(piece); at >= 0; at = bytes.indexOf(piece, at + piece.size()))
        ++found;
    QCOMPARE(found, times);
    if (file.endsWith(QLatin1String(".html")))
        QVERIFY(bytes.contains("L<br>*/&amp;&lt;&gt;&#39;&quot;&auml;</td>"));
}

// ---------------------------------------------------------------------------
// DBC
// ---------------------------------------------------------------------------

void TestDocWriters::dbcIdentifiers_data()
{
    QTest::addColumn<QString>("startAddress");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("direction");
    QTest::addColumn<quint32>("pgn");
    QTest::addColumn<quint32>("expected");
    const struct
    {
        const char *setting;
        int line;
        quint8 own;
    } addresses[] = {{"0x80,0x81", 0, 0x80}, {"0x80,0x81", 1, 0x81}, {"0x80,0x81", 2, 0xFE},
                     {"010", 1, 0x08},       {"", 1, 0xFE}};
    for (const auto &a : addresses) {
        const QString where = QStringLiteral("\"%1\" line %2").arg(QLatin1String(a.setting)).arg(a.line);
        // Widened before it is shifted in the rows below.
        const quint32 own = a.own;
        // Bit 31 marks an extended identifier in a DBC file, priority 6 sits at bit 26, the group
        // number at bit 8 and the sender in the low byte. For 0xFEF1 sent by 0x80 this gives
        // 0x80000000 + 0x18000000 + 0x00FEF100 + 0x80 = 0x98FEF180.
        QTest::newRow(qPrintable(where + " transmit PDU2")) << a.setting << a.line << int(TX) << 0xFEF1u
                                                            << (0x98FEF100u | own);
        // A received PDU1 group is addressed to this node: its own address goes into the
        // destination byte and 0xFE stands for the sender. With 0x80 that is 0x98EA80FE; the shift
        // binds more tightly than the or.
        QTest::newRow(qPrintable(where + " receive 0xEA00")) << a.setting << a.line << int(RX) << 0xEA00u
                                                             << (0x98EA00FEu | own << 8);
        // A PDU2 group has no destination byte, so the own address does not appear at all.
        QTest::newRow(qPrintable(where + " receive PDU2")) << a.setting << a.line << int(RX) << 0xFEF1u
                                                           << 0x98FEF1FEu;
        // The low byte 0x12 of the group number gives way to the own address: with 0x80 the result
        // is 0x98EF80FE, without a trace of 0x12.
        QTest::newRow(qPrintable(where + " receive PDU1 with PS byte")) << a.setting << a.line << int(RX) << 0xEF12u
                                                                        << (0x98EF00FEu | own << 8);
    }
}

void TestDocWriters::dbcIdentifiers()
{
    QFETCH(QString, startAddress);
    QFETCH(int, line);
    QFETCH(int, direction);
    QFETCH(quint32, pgn);
    QFETCH(quint32, expected);
    for (quint8 l = 1; l <= 2; ++l)
        QVERIFY(mDb->addNode(l, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line%1type").arg(line), QStringLiteral("2")));
    QVERIFY(mDb->setJ1939SettingsValue(QStringLiteral("startaddress"), startAddress));
    addPGN(quint8(line), pgn, quint8(direction), QStringLiteral("Group"), 6, 0, QString(), {});
    DBCGenerator dbc;
    QVERIFY(run(dbc, quint8(line)));
    const auto list = messages(file("Pump.dbc"));
    QCOMPARE(list.size(), 1);
    // Compared as hexadecimal text so that a failure shows the identifiers in a readable form.
    QCOMPARE(QString::number(list.first().first, 16), QString::number(expected, 16));
}

// Signals, attributes and names of the fixture; receive groups come first
// and the model is left as it was.
void TestDocWriters::dbcContent()
{
    makeParameterGroups();
    // Taken before the run to show afterwards that the writer, which changes the order and the
    // names for its file, did so on data of its own.
    const QList<quint32> before = mDb->getPGNs(0, 0, false);
    DBCGenerator dbc;
    QVERIFY(run(dbc));
    QVERIFY2(!dbc.getWasError(), qPrintable(dbc.getLastErrorString()));
    QCOMPARE(mDb->getPGNs(0, 0, false), before);
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Pump.dbc"});
    const QString text = file("Pump.dbc");
    const auto list = messages(text);
    QCOMPARE(list.size(), 5);
    QCOMPARE(list.at(0).second, QStringLiteral("Engine_Speed__rpm_"));  // receive 0xFEF1
    QCOMPARE(list.at(1).second, QStringLiteral("Big_group"));           // receive 0x1F004
    QCOMPARE(list.at(2).second, QStringLiteral("Request_"));            // transmit 0xEA00
    // The receive message was written first and keeps the plain name; this one gets its identifier
    // appended, without bit 31, so 0x98FEF180 becomes 18FEF180.
    QCOMPARE(list.at(3).second, QStringLiteral("Engine_Speed__rpm__18FEF180"));
    QCOMPARE(list.at(4).second, QStringLiteral("Long"));
    // Priority 3 shifted by 26 is 0x0C000000 and 0x1F004 shifted by 8 is 0x01F00400; with bit 31
    // and the sender 0xFE this makes 0x8DF004FE.
    QCOMPARE(list.at(1).first, 0x8DF004FEu);

    const quint32 tx = 0x98FEF180;
    // Each start bit is the sum of the widths before it, for instance 24 + 4 = 28 for the first
    // flag. Changed names show the rules as well: a repeated name gets its SPN number, an empty
    // one becomes SPN_194, and a leading digit gets an underscore in front.
    for (const char *sg : {" SG_ Engine_Speed : 0|8@1+", " SG_ Torque : 8|16@1+", " SG_ DUMMY_fill : 24|4@1+",
                           " SG_ Flag : 28|1@1+", " SG_ Flag_193 : 29|1@1+", " SG_ SPN_194 : 30|12@1+",
                           " SG_ Text : 42|8@1+", " SG_ _9_Volt : 50|8@1+"})
        QVERIFY2(text.contains(QLatin1String(sg)), sg);
    // Number 0 and a name beginning with "DUMMY" do not make a fill entry, so the SPN keeps its
    // signal and attribute, and no hint about a gap is expected.
    QVERIFY(text.contains(QStringLiteral("BA_ \"SPN\" SG_ %1 DUMMY_fill 0;\n").arg(tx)));
    QCOMPARE(dbc.getHints(), QStringList());
    QVERIFY(text.contains(QStringLiteral("BO_ %1 Long: 16 Vector__XXX\n").arg(0x9CFF1080u)));
    // The empty line straight after the message shows that it has no signals.
    QVERIFY(text.contains(QStringLiteral("BO_ %1 Request_: 8 Vector__XXX\n\n").arg(0x98EA0080u)));
    QVERIFY(text.contains(QStringLiteral("CM_ SG_ %1 Engine_Speed \"Says \\\"fast\\\"\nin rpm\";\n").arg(tx)));
    QVERIFY(text.contains(QStringLiteral("BA_ \"SigType\" SG_ %1 Text 8;\n").arg(tx)));
    // Carries the real length of the text, which the 8-bit signal cannot express.
    QVERIFY(text.contains(QStringLiteral("BA_ \"tavrin_bitsize\" SG_ %1 Text 200;\n").arg(tx)));
    QVERIFY(text.contains(QStringLiteral("BA_ \"SPN\" SG_ %1 Flag_193 193;\n").arg(tx)));
    QVERIFY(text.contains(QStringLiteral("BA_ \"tavrin_implementation_type\" SG_ %1 Torque 0;\n").arg(tx)));
    QVERIFY(text.contains(QStringLiteral("BA_ \"tavrin_variable_name\" SG_ %1 Flag \"flagA\";\n").arg(tx)));
    // Torque has kind 0 and no variable name, so only its kind is written. The blank at the end of
    // the pattern keeps it from matching a longer signal name.
    QVERIFY(!text.contains(QStringLiteral("BA_ \"tavrin_variable_name\" SG_ %1 Torque ").arg(tx)));
    // The cycle time decides two attributes together: with 0 the send type is 8 and no cycle time
    // is written, with 100 the send type is 0 and the 100 appears.
    QVERIFY(text.contains(QStringLiteral("BA_ \"GenMsgSendType\" BO_ %1 8;\n").arg(tx)));
    QVERIFY(!text.contains(QStringLiteral("BA_ \"GenMsgCycleTime\" BO_ %1 ").arg(tx)));
    QVERIFY(text.contains(QStringLiteral("BA_ \"GenMsgCycleTime\" BO_ %1 100;\n").arg(0x98FEF1FEu)));
    QVERIFY(text.contains(QStringLiteral("BA_ \"GenMsgSendType\" BO_ %1 0;\n").arg(0x98FEF1FEu)));
    QVERIFY(text.contains(QStringLiteral("BA_ \"VFrameFormat\" BO_ %1 3;\n").arg(0x98EA0080u)));
    QVERIFY(text.contains(QLatin1String("BA_ \"ProtocolType\" \"J1939\";\n")));
}

// Without the implementation details; an SPN without bit length cannot
// be a signal and is named in a hint.
void TestDocWriters::dbcWithoutImplementationInfo()
{
    setImplInfo(2);
    makeParameterGroups();
    // The label is a string type with bit size 0, so nothing tells its width, and the count behind
    // it has no known start.
    addPGN(0, 0xFF20, TX, QStringLiteral("Texts"), 6, 0, QString(),
           {{400, spn(0, QStringLiteral("Label"), CAN::VISIBLE_STRING)},
            {401, spn(1, QStringLiteral("Count"), CAN::UNSIGNED8)}});
    DBCGenerator dbc;
    QVERIFY(run(dbc));
    QVERIFY(!dbc.getWasError());
    // Two hints for one cause: the first names the SPN that is left out, the second the signals
    // whose position is uncertain because of it. 65312 is 0xFF20 in decimal, and the groups of the
    // shared fixture add no hint.
    QCOMPARE(dbc.getHints(),
             (QStringList{"SPN 400 of PGN 65312 has no bit length; it is left out of the DBC file.",
                          "PGN 65312: SPN 400 has no bit length, so the start bits of the signals after it are not "
                          "known; they are written as if it took no bits: Count."}));
    const QString text = file("Pump.dbc");
    // Count starts at 0 because the label before it is taken as having no bits.
    QVERIFY(text.contains(QLatin1String("Texts: 8 Vector__XXX\n SG_ Count : 0|8@1+")));
    QVERIFY(!text.contains(QLatin1String("tavrin_implementation_type")));
    QVERIFY(!text.contains(QLatin1String("tavrin_variable_name")));
    // The bit length attribute is still defined, so it does not depend on the setting for
    // implementation details.
    QVERIFY(text.contains(QLatin1String("BA_DEF_ SG_ \"tavrin_bitsize\" INT 0 5120;\n")));
}

// Each signal starts where the entries before it end: a fill entry or a
// signal whose width no fixed-width type holds takes its bit size; an
// entry of unknown width, or a signal beyond the longest message, is named.
// "Dummy" entries are fill entries as the DBC import makes them.
void TestDocWriters::dbcStartBits_data()
{
    QTest::addColumn<QString>("entries"); // name:type:bitsize, SPN numbers 1, 2, ...
    QTest::addColumn<QStringList>("signalLines");
    QTest::addColumn<QStringList>("hints");

    // The text leaves a place for the SPN number. The fill entry is the second in each row that
    // has one, hence SPN 2.
    const QString gap = QStringLiteral("PGN 65312: the fill entries of an import are gaps in the DBC file, not "
                                       "signals: SPN %1.");
    // 8 bits of A and 55 of the gap put B at bit 63.
    QTest::newRow("55-bit fill entry") << "A:5:0 Dummy:0:55 B:1:0" << QStringList{"A : 0|8", "B : 63|1"}
                                       << QStringList{gap.arg(2)};
    QTest::newRow("fill entry of more than 64 bits") << "A:5:0 Dummy:10:236 C:6:0"
                                                     << QStringList{"A : 0|8", "C : 244|16"}
                                                     << QStringList{gap.arg(2)};
    // Without a bit size the type decides: type 102 takes 4 bits, so B starts at 12.
    QTest::newRow("typed fill entry") << "A:5:0 Dummy:102:0 B:1:0" << QStringList{"A : 0|8", "B : 12|1"}
                                      << QStringList{gap.arg(2)};
    QTest::newRow("signals of widths without a type") << "Nine:0:9 Byte:5:0 Odd:0:33"
                                                      << QStringList{"Nine : 0|9", "Byte : 9|8", "Odd : 17|33"}
                                                      << QStringList();
    // The gap counts as no bits, so B takes over bit 8 and C follows at 9. Both are named, since
    // both lie behind the unknown width.
    QTest::newRow("fill entry of unknown width")
        << "A:5:0 Dummy:0:0 B:1:0 C:5:0" << QStringList{"A : 0|8", "B : 8|1", "C : 9|8"}
        << QStringList{gap.arg(2),
                       "PGN 65312: SPN 2 has no bit length, so the start bits of the signals after it are not "
                       "known; they are written as if it took no bits: B, C."};
    // The gap ends at 8 + 14264 = 14272. The longest message has 1785 * 8 = 14280 bits, so the
    // single bit of Last still fits, while B would run from 14273 to 14281 and is left out.
    QTest::newRow("beyond the longest message")
        << "A:5:0 Dummy:10:14264 Last:1:0 B:5:0" << QStringList{"A : 0|8", "Last : 14272|1"}
        << QStringList{"SPN 4 of PGN 65312 would end at bit 14281, beyond the longest message of 1785 bytes; it is "
                       "left out of the DBC file.",
                       gap.arg(2)};
}

void TestDocWriters::dbcStartBits()
{
    QFETCH(QString, entries);
    QFETCH(QStringList, signalLines);
    QFETCH(QStringList, hints);

    QList<QPair<quint32, ObjectDataBase::SPN>> spns;
    for (const QString &entry : entries.split(QLatin1Char(' '))) {
        const QStringList f = entry.split(QLatin1Char(':'));
        // The position counts from 0 and the SPN number from 1, both taken from the size of the
        // list before the entry is appended.
        ObjectDataBase::SPN s = spn(quint8(spns.size()), f[0], quint16(f[1].toUInt()), quint16(f[2].toUInt()));
        // The description is part of what makes a fill entry; with the one spn() leaves, these
        // entries would come out as signals.
        if (s.name == QLatin1String("Dummy"))
            s.desc = QStringLiteral("Dummy Entry");
        spns << qMakePair(quint32(spns.size() + 1), s);
    }
    addPGN(0, 0xFF20, TX, QStringLiteral("Long"), 6, 0, QString(), spns);
    DBCGenerator dbc;
    QVERIFY(run(dbc));
    QVERIFY2(!dbc.getWasError(), qPrintable(dbc.getLastErrorString()));
    QCOMPARE(dbc.getHints(), hints);
    QStringList written;
    // Captures name, start bit and length and stops at the @, so the rows need not repeat byte
    // order and sign.
    static const QRegularExpression sg(QStringLiteral("^ SG_ (\\w+ : \\d+\\|\\d+)@"), QRegularExpression::MultilineOption);
    for (auto it = sg.globalMatch(file("Pump.dbc")); it.hasNext();)
        written << it.next().captured(1);
    QCOMPARE(written, signalLines);
}

// Only the fill entries as the importers make them are gaps: the DBC
// import's "Dummy" ("Dummy Entry", managed, no variable name) and the
// Digital Annex import's "dummy<bits>" (an application variable of that
// name, numbered from 10000). Every other SPN is a signal with its SPN
// number and comment, whatever its name.
void TestDocWriters::dbcFillEntries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("desc");
    // An empty name also gives the entry kind 0 through spn(), so this column decides two of the
    // features by which a fill entry is known.
    QTest::addColumn<QString>("varname"); // empty: managed by the stack
    QTest::addColumn<quint32>("number");
    QTest::addColumn<bool>("gap");

    QTest::newRow("DBC import fill entry") << "Dummy" << "Dummy Entry" << "" << 0u << true;
    QTest::newRow("Digital Annex fill entry") << "dummy4" << "" << "dummy4" << 10000u << true;
    QTest::newRow("DummyLevel") << "DummyLevel" << "Tank level" << "dummyLevel" << 0u << false;
    QTest::newRow("dummy_x") << "dummy_x" << "" << "" << 0u << false;
    QTest::newRow("Dummy with a description of its own") << "Dummy" << "Spare" << "" << 0u << false;
    QTest::newRow("Dummy as an application variable") << "Dummy" << "Dummy Entry" << "dummy" << 0u << false;
    // One below the first number the Digital Annex import gives out, which fixes the border on
    // both sides together with the row for 10000.
    QTest::newRow("dummy4 numbered below 10000") << "dummy4" << "" << "dummy4" << 9999u << false;
    QTest::newRow("dummy4 with another variable name") << "dummy4" << "" << "spare" << 10000u << false;
    QTest::newRow("dummy4 with a description") << "dummy4" << "Spare" << "dummy4" << 10000u << false;
}

void TestDocWriters::dbcFillEntries()
{
    QFETCH(QString, name);
    QFETCH(QString, desc);
    QFETCH(QString, varname);
    QFETCH(quint32, number);
    QFETCH(bool, gap);

    QVERIFY(mDb->setGeneralSettingsValue(QStringLiteral("line0type"), QStringLiteral("2")));
    QVERIFY(mDb->setJ1939SettingsValue(QStringLiteral("startaddress"), QStringLiteral("0x80")));
    // Type 102 takes 4 bits, placed between two signals of 8 bits, so the entry covers bits 8 to
    // 11.
    ObjectDataBase::SPN entry = spn(1, name, 102, 0, varname);
    entry.desc = desc;
    // 20000 stays clear of the numbers 0, 9999 and 10000 that the rows give to the entry in the
    // middle.
    addPGN(0, 0xFF20, TX, QStringLiteral("Tank"), 6, 0, QString(),
           {{1, spn(0, QStringLiteral("A"), CAN::UNSIGNED8)},
            {number, entry},
            {20000, spn(2, QStringLiteral("B"), CAN::UNSIGNED8)}});
    DBCGenerator dbc;
    QVERIFY(run(dbc));
    QVERIFY2(!dbc.getWasError(), qPrintable(dbc.getLastErrorString()));
    const QString text = file("Pump.dbc");
    const quint32 id = 0x98FF2080;
    QVERIFY(text.contains(QLatin1String(" SG_ A : 0|8@1+")));
    // The same in all rows: whether the entry becomes a gap or a signal, it takes its 4 bits and B
    // starts at 12.
    QVERIFY(text.contains(QLatin1String(" SG_ B : 12|8@1+")));
    const QString signal = QStringLiteral(" SG_ %1 : 8|4@1+").arg(name);
    const QString spnAttribute = QStringLiteral("BA_ \"SPN\" SG_ %1 %2 %3;\n").arg(id).arg(name).arg(number);
    if (gap) {
        // A gap leaves neither a signal nor an SPN attribute; the hint is then the only sign of it
        // to the user.
        QVERIFY(!text.contains(signal));
        QVERIFY(!text.contains(spnAttribute));
        QCOMPARE(dbc.getHints(),
                 QStringList{QStringLiteral("PGN 65312: the fill entries of an import are gaps in the DBC file, not "
                                            "signals: SPN %1.")
                                 .arg(number)});
    } else {
        QVERIFY2(text.contains(signal), qPrintable(text));
        QVERIFY(text.contains(spnAttribute));
        // Checks both directions at once: a comment line has to be there for an SPN with a
        // description and must be absent for one without.
        QCOMPARE(text.contains(QStringLiteral("CM_ SG_ %1 %2 \"%3\";\n").arg(id).arg(name, desc)), !desc.isEmpty());
        QCOMPARE(dbc.getHints(), QStringList());
    }
}

// A final write that fails keeps the previous file and no temporary one.
void TestDocWriters::dbcFailedWriteKeepsTarget()
{
    makeParameterGroups();
    {
        // The inner block closes the file, so its content is on disk before the generator starts.
        QFile old(mDir->filePath("Pump.dbc"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Fewer bytes than this fixture's database needs, so the write breaks off part of the way;
    // cleanup lifts the limit again.
    AbstractGenerator::limitOutputSpace(100);
    DBCGenerator dbc;
    QVERIFY(run(dbc));
    QVERIFY(dbc.getWasError());
    QVERIFY2(dbc.getLastErrorString().startsWith(QLatin1String("Could not write DBC database. ")),
             qPrintable(dbc.getLastErrorString()));
    QCOMPARE(file("Pump.dbc"), QStringLiteral("old"));
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Pump.dbc"});
}

void TestDocWriters::dbcFolderMissing()
{
    makeParameterGroups();
    // Set up by hand because run() would use the existing folder and call checkWritability()
    // first; here the job itself has to meet the missing folder.
    DBCGenerator dbc;
    dbc.setDataBase(mDb.get());
    dbc.setOutputDirectory(mDir->filePath("missing"));
    dbc.setProjectName(QStringLiteral("Pump"));
    // The start succeeds although the folder is not there; the error can be read only after both
    // waits.
    QCOMPARE(dbc.startGeneration(), quint8(AbstractGenerator::Done));
    dbc.wait();
    dbc.getWorkerThread()->wait();
    QVERIFY(dbc.getWasError());
    QCOMPARE(dbc.getLastErrorString(), QStringLiteral("Could not create output file."));
}

namespace {

// What the build hook saw and did.
struct ScratchSeen
{
    QString path;
    QString outside;     // a link to it is put at the scratch name
    qint64 endedPid = 0; // a program that has ended
    bool locked = false;
    // Stays at -1 if the sweep never ran, which keeps that case apart from a sweep that removed
    // nothing.
    int swept = -1;
    QString alias; // the scratch file under that program's name
};
// Static because the hooks receive nothing but the path. The test fills in its part before the run
// and reads the rest after run() has waited for the job, so the two sides do not use it at the
// same time.
ScratchSeen sScratch;

// Another program's run (one that cannot see this process) sweeps the
// folder: the scratch file appears to it under the name of a program
// that has ended, and only its lock keeps it.
void sweepDuringBuild(const QString &path)
{
    sScratch.path = path;
    const QByteArray name = QFile::encodeName(path);
    // A lock of flock belongs to the open file description, so this second open meets the
    // generator's lock as another program would, although both are in one process. O_NOFOLLOW
    // makes the open fail if the name is a link.
    const int other = ::open(name.constData(), O_RDONLY | O_NOFOLLOW);
    // Without LOCK_NB the call would wait for a lock that is not released while the hook runs.
    // Only EWOULDBLOCK counts as locked; other errors leave the flag false.
    sScratch.locked = other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (other >= 0)
        ::close(other);
    const QFileInfo info(path);
    // Built in the pattern of the temporary names, with the number of the ended process in the
    // place of the writer's.
    sScratch.alias = info.absolutePath()
        + QStringLiteral("/.Pump.dbc.zvx%1-0123abcd.tmp").arg(sScratch.endedPid);
    // A hard link is a second name for the same file, so the lock holds for it too. If the sweep
    // went by the process number alone, it would remove this name and return 1.
    if (::link(name.constData(), QFile::encodeName(sScratch.alias).constData()) == 0)
        sScratch.swept = OutputFile::removeLeftovers(info.absolutePath());
}

// A link to a file outside the folder is put in the scratch file's place.
void linkDuringBuild(const QString &path)
{
    sScratch.path = path;
    const QByteArray name = QFile::encodeName(path);
    // The link is placed only if the old name could be removed. The generator's open descriptor
    // still refers to the file without a name, so the name and the descriptor now lead to
    // different files.
    if (::unlink(name.constData()) == 0)
        ::symlink(QFile::encodeName(sScratch.outside).constData(), name.constData());
}

// Runs a short program to its end and returns its process number, or 0 if it could not be started
// or did not finish.
qint64 endedProcess()
{
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    if (!ended.waitForStarted())
        return 0;
    // Has to be read while the process counts as running, as QProcess gives 0 afterwards. Waiting
    // for the end also collects the process, so its number no longer belongs to a living program.
    const qint64 pid = ended.processId();
    return ended.waitForFinished() ? pid : 0;
}

} // namespace

// The file the library writes has a new file's name beside the target and
// is held locked while the job works: a sweep of another program that
// takes its writer for ended leaves it, and the run completes. It is gone
// after the run; files of other programs that look alike stay.
void TestDocWriters::dbcScratchLockedWhileBuilt()
{
    makeParameterGroups();
    // Similar to temporary names but not in the writer's own pattern, so neither the run nor the
    // sweep may touch them.
    const QStringList others{QStringLiteral(".dbc_123_Ab12Cd.tmp"), QStringLiteral("Pump.dbc.a1b2c3")};
    for (const QString &name : others) {
        QFile other(mDir->filePath(name));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("VERSION \"\"\n");
    }
    // Clears what an earlier test left in the static record.
    sScratch = ScratchSeen();
    sScratch.endedPid = endedProcess();
    QVERIFY(sScratch.endedPid > 0);
    DBCGenerator::setBuildHook(sweepDuringBuild);
    DBCGenerator dbc;
    const bool ran = run(dbc);
    // Taken away before the first check, because a failing check would leave the function and the
    // hook would act on later tests.
    DBCGenerator::setBuildHook(nullptr);
    QVERIFY(ran);
    QVERIFY2(!dbc.getWasError(), qPrintable(dbc.getLastErrorString()));
    const QFileInfo scratch(sScratch.path);
    QCOMPARE(scratch.absolutePath(), QFileInfo(mDir->path()).absoluteFilePath());
    QVERIFY2(OutputFile::isTemporaryName(QFile::encodeName(scratch.fileName())), qPrintable(scratch.fileName()));
    // The scratch name holds the number of this process, which is what a sweep in another program
    // judges the writer by.
    QVERIFY(scratch.fileName().startsWith(QStringLiteral(".Pump.dbc.zvx%1-").arg(::getpid())));
    QVERIFY(sScratch.locked);
    // 0 means the sweep ran and removed nothing; an older value of -1 would mean that the hard
    // link could not be made.
    QCOMPARE(sScratch.swept, 0);
    QVERIFY(QFile::exists(sScratch.alias));
    QVERIFY(file("Pump.dbc").contains(QLatin1String("BO_ ")));
    // The second name outlives the run, which removes only its own, and has to go before the
    // folder is listed.
    QVERIFY(QFile::remove(sScratch.alias));
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{others.at(0), "Pump.dbc", others.at(1)}));
}

// A link put at the scratch file's name while the job works leads nowhere
// the job writes or reads: the file outside stays as it was, the target
// too, and the job refuses naming the scratch file and what it became.
void TestDocWriters::dbcScratchReplacedByLink()
{
    makeParameterGroups();
    // A folder of its own, so the file the link points to lies outside the output folder; it is
    // deleted at the end of the test.
    QTemporaryDir outside;
    sScratch = ScratchSeen();
    sScratch.outside = outside.filePath(QStringLiteral("keep.txt"));
    {
        QFile keep(sScratch.outside);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("outside\n");
        QFile old(mDir->filePath("Pump.dbc"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    DBCGenerator::setBuildHook(linkDuringBuild);
    DBCGenerator dbc;
    const bool ran = run(dbc);
    DBCGenerator::setBuildHook(nullptr);
    QVERIFY(ran);
    QVERIFY(dbc.getWasError());
    // The message is compared in full, with the scratch path as the hook received it, so it has to
    // name the file and also say that the previous one is unchanged.
    QCOMPARE(dbc.getLastErrorString(),
             QStringLiteral("Could not write DBC database. %1 was changed by another program while the database was "
                            "written into it: it is a symbolic link; only a regular file is replaced; the previous "
                            "file was left unchanged.")
                 .arg(sScratch.path));
    // Would hold the database if the job had opened the scratch name again and followed the link.
    QCOMPARE(GeneratedText::read(sScratch.outside), QStringLiteral("outside\n"));
    QCOMPARE(file("Pump.dbc"), QStringLiteral("old"));
    // The link is not this run's to remove.
    QVERIFY(QFileInfo(sScratch.path).isSymLink());
}

// Provides a main with a QCoreApplication, so the test needs no display. The moc file has to be
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestDocWriters)
#include "tst_docwriters.moc"
