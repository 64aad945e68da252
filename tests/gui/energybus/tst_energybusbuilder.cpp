// The EnergyBus object builders on the compiled-in template and an empty
// working database: communication objects, the security extension,
// transmit PDOs per device instance, receive PDOs, the helpers for
// variable names and external device numbers, and whole devices built
// one after the other as Apply builds the sorted device list.

#include "energybusbuilder.h"
#include "objectdatabase.h"

#include <QtTest>

#include <memory>

namespace {

// The ":/" prefix makes this a path into the Qt resource system, not the disk, so it can be opened
// only once the resource is registered, which initTestCase() does first.
const char *const TemplatePath = ":/databases/data/p454_database.data";

// Returns a list in the order the database gives it. Tests compare it with QCOMPARE, so a missing,
// extra or reordered sub-index fails.
QList<quint8> subs(ObjectDataBase *db, quint16 index)
{
    return db->getSubIndices(0, index, 0);
}

// The value comes back as stored text. Most tests compare it character by character, so leading
// zeros and the case of hex digits matter: "0x62e90210" and "0x62E90210" would differ.
QString value(ObjectDataBase *db, quint16 index, quint8 sub)
{
    return db->getSubIndexValue(0, index, sub);
}

// Fetches the whole record through an output parameter, so that two entries can be compared with
// one == instead of field by field. The result of the lookup is not passed on, so a caller that
// needs the entry to exist has to check that itself.
ObjectDataBase::SUBINDEX_DATA_T record(ObjectDataBase *db, quint16 index, quint8 sub)
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    db->getSubIndexData(0, index, sub, data);
    return data;
}

} // namespace

// Qt Test calls initTestCase() once, then init() and cleanup() around each test function and, for
// functions with a _data slot, around each data row. Every row therefore starts with an empty
// working database and a freshly started builder run, while the template is opened once and shared
// by all rows. Tests must only read from the template, or later rows would see the change.
class TestEnergyBusBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void basicCommunicationObjects();
    void securityExtension_data();
    void securityExtension();
    void transmitPdos_data();
    void transmitPdos();
    void dynamicReceivePdo_data();
    void dynamicReceivePdo();
    void receivePdos();
    void arrayIndexValue_data();
    void arrayIndexValue();
    void mappedTpdoSubValue_data();
    void mappedTpdoSubValue();
    void externalNumbers_data();
    void externalNumbers();

    void displayAsThirdDevice();
    void controllerAsFirstDevice();
    void secondBattery();
    void secondMotorController();
    void voltageConverter();
    void activeObjectsRemovedAndCopiedAgain_data();
    void activeObjectsRemovedAndCopiedAgain();

private:
    // Builds the kind names in order as virtual devices 1, 2, ...
    void build(const QStringList &kindNames);
    // Copies the template objects of a class between first and last.
    void copyClass(const QString &deviceClass, quint16 first, quint16 last);

    // Owned by the fixture: created in initTestCase(), deleted in cleanupTestCase().
    ObjectDataBase *mTemplate = nullptr;
    // Replaced before each row, so pointers taken from it with get() must not outlive the row.
    std::unique_ptr<ObjectDataBase> mWorking;
    // One builder serves all rows and keeps device counts between calls. Tests such as
    // secondBattery() expect counting to begin at zero, which is why init() calls startRun().
    EnergyBusBuilder mBuilder;
};

void TestEnergyBusBuilder::initTestCase()
{
    // Registers the resource by hand. When resources are linked in from a static library, the
    // linker can drop their automatic registration, and the template path would then not resolve.
    Q_INIT_RESOURCE(zvx_gui);
    mTemplate = new ObjectDataBase;
    // A failed check here makes Qt Test skip the test functions, so none of them runs against a
    // template that did not open.
    QVERIFY2(mTemplate->openDataBase(QString::fromLatin1(TemplatePath), true),
             qPrintable(mTemplate->getLastErrorString()));
}

void TestEnergyBusBuilder::init()
{
    // Assigning a new object destroys the previous database, if there still is one, so nothing
    // from an earlier row is left over.
    mWorking = std::make_unique<ObjectDataBase>();
    QVERIFY(mWorking->createNewDataBase());
    // Must come before any device is added in the row, because the instance numbers depend on the
    // counts the builder holds.
    mBuilder.startRun();
}

void TestEnergyBusBuilder::cleanup()
{
    // Qt Test calls this after a failed row as well, so the database is released in either case.
    mWorking.reset();
}

void TestEnergyBusBuilder::cleanupTestCase()
{
    delete mTemplate;
}

// The position in the list decides the virtual device number: in {controller, battery, display}
// the display is at i = 2 and becomes device 3. The instance number within a kind is not passed;
// the builder derives it from its own counts, so the order of the names matters twice.
void TestEnergyBusBuilder::build(const QStringList &kindNames)
{
    // The communication objects go in first and once only, before any device adds its own objects.
    mBuilder.addBasicCommunicationObjects(mWorking.get(), mTemplate);
    for (int i = 0; i < kindNames.size(); ++i)
        mBuilder.addVDNObjects(mWorking.get(), mTemplate, kindNames.at(i), quint8(i + 1));
}

// Prepares the state handleTPDOs() starts from: template objects of the class already in the
// working database at their template indices. Both bounds are inclusive, and objects outside them
// are left out so that a test sees only the range it is about.
void TestEnergyBusBuilder::copyClass(const QString &deviceClass, quint16 first, quint16 last)
{
    for (const quint16 index : EnergyBusBuilder::classList(mTemplate, deviceClass)) {
        // Source and target index are the same, so the copies keep their template numbers; moving
        // them to another instance's numbers is left to the builder.
        if (index >= first && index <= last)
            mWorking->copyIndexFromDatabase(mTemplate, 0, index, 0, index, true);
    }
}

// Compares the complete list of indices, so an object too many fails just as a missing one does.
// No PDO object is in the list; those come with the devices.
void TestEnergyBusBuilder::basicCommunicationObjects()
{
    mBuilder.addBasicCommunicationObjects(mWorking.get(), mTemplate);
    const QList<quint16> expected = {0x1000, 0x1001, 0x1003, 0x1005, 0x1006, 0x1007, 0x1014,
                                     0x1015, 0x1016, 0x1017, 0x1018, 0x1029, 0x1200, 0x1F51};
    QCOMPARE(mWorking->getIndices(0, 0, 0xFFFF), expected);
    for (const quint16 index : expected) {
        // The sub-index lists are compared first because the loop below runs over the template's
        // sub-indices only and would not notice an additional one in the copy.
        QCOMPARE(subs(mWorking.get(), index), subs(mTemplate, index));
        for (const quint8 sub : subs(mTemplate, index))
            QVERIFY(record(mWorking.get(), index, sub) == record(mTemplate, index, sub));
    }
}

// The entry count includes sub-index 0: 2 entries give sub-indices 0 and 1, and 4 entries give 0
// to 3, which means one to three device entries.
void TestEnergyBusBuilder::securityExtension_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QList<quint8>>("perDeviceSubs");
    QTest::newRow("2 entries") << 2 << QList<quint8>{0, 1};
    QTest::newRow("4 entries") << 4 << QList<quint8>{0, 1, 2, 3};
}

void TestEnergyBusBuilder::securityExtension()
{
    QFETCH(int, entries);
    QFETCH(QList<quint8>, perDeviceSubs);
    mBuilder.addSecExtension(mWorking.get(), mTemplate, quint8(entries));
    // These are the objects that grow with the entry count. 0x6317 is missing here on purpose: it
    // is copied too, but keeps the template's size.
    const QList<quint16> flagged = {0x6310, 0x6311, 0x6312, 0x6315, 0x6316, 0x6320, 0x6321};
    QCOMPARE(mWorking->getIndices(0, 0, 0xFFFF),
             (QList<quint16>{0x6310, 0x6311, 0x6312, 0x6315, 0x6316, 0x6317, 0x6320, 0x6321}));
    for (const quint16 index : flagged) {
        QCOMPARE(subs(mWorking.get(), index), perDeviceSubs);
        // The added entries are unchanged copies of the model entry.
        for (const quint8 sub : perDeviceSubs) {
            // Sub-index 0 is left out because it has no counterpart in the model entry, which is
            // sub-index 1 of the template object.
            if (sub >= 1)
                QVERIFY(record(mWorking.get(), index, sub) == record(mTemplate, index, 1));
        }
    }
    // Holds for both rows, so the number of entries has no influence on this object.
    QCOMPARE(subs(mWorking.get(), 0x6317), subs(mTemplate, 0x6317));
}

// The rows separate two numbers that are easily mixed up. The instance moves the PDO: battery 2
// goes from 0x1811 to 0x1812 and its identifier from 0x192 to 0x193. The virtual device number
// goes into the mapping entries. A mapping value holds the object index, the sub-index and the
// length in bits, so 0x60020310 is object 0x6002, sub-index 3, 16 bits.
void TestEnergyBusBuilder::transmitPdos_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("virtualDevice");
    QTest::addColumn<int>("instance");
    // Object and sub-index with the value it has afterwards.
    QTest::addColumn<QList<QPair<quint32, QString>>>("values");
    // Objects that must not exist afterwards, used to show that instance 1 creates no PDOs under
    // the next instance's number.
    QTest::addColumn<QList<quint16>>("absent");
    auto at = [](quint16 index, quint8 sub, const char *text) {
        // Packs both numbers into one key, the sub-index in the low byte: 0x1811 with sub-index 1
        // becomes 0x181101. The test takes it apart again with a shift and a mask.
        return qMakePair((quint32(index) << 8) | sub, QString::fromLatin1(text));
    };
    // Instance 1 keeps its numbers; only the mapped sub-index changes.
    QTest::newRow("battery, instance 1")
        << "bat" << 2 << 1
        << QList<QPair<quint32, QString>>{at(0x1811, 1, "0x40000192"), at(0x1890, 1, "0x40000292"),
                                          at(0x1A11, 1, "0x60020210"), at(0x1A11, 4, "0x60200210"),
                                          at(0x1A90, 2, "0x60400220"), at(0x1B0F, 1, "0x61600220"),
                                          at(0x1B0F, 3, "0x61640210"), at(0x1A11, 0, "4")}
        << QList<quint16>{0x1812, 0x1A12};
    // The last two values belong to the template's own PDO, 0x1811 and 0x1A11. They must keep
    // identifier 0x192 and mapped sub-index 1, which shows that instance 2 is written to new
    // objects and does not alter the source.
    QTest::newRow("second battery as device 3")
        << "bat" << 3 << 2
        << QList<QPair<quint32, QString>>{at(0x1812, 1, "0x40000193"), at(0x1A12, 1, "0x60020310"),
                                          at(0x1A12, 2, "0x60220310"), at(0x1891, 1, "0x40000293"),
                                          at(0x1910, 1, "0x40000393"), at(0x1B10, 2, "0x61050310"),
                                          at(0x1811, 1, "0x40000192"), at(0x1A11, 1, "0x60020110")}
        << QList<quint16>{};
    // The actual values of motor controller n are object 0x62E8 + n - 1.
    QTest::newRow("second motor controller as device 5")
        << "mcu" << 5 << 2
        << QList<QPair<quint32, QString>>{at(0x1908, 1, "0x4000038b"), at(0x1B08, 1, "0x62e90210"),
                                          at(0x1B08, 3, "0x62e90510"), at(0x1B08, 4, "0x60420510"),
                                          at(0x180A, 1, "0x4000018b"), at(0x1A0A, 1, "0x60020510")}
        << QList<quint16>{};
}

// Only handleTPDOs() is under test, so the objects it works on are copied beforehand and no device
// is built.
void TestEnergyBusBuilder::transmitPdos()
{
    QFETCH(QString, kind);
    QFETCH(int, virtualDevice);
    QFETCH(int, instance);
    QFETCH(QList<quint16>, absent);
    using Values = QList<QPair<quint32, QString>>;
    // The alias is needed because QFETCH is a macro: the comma in QPair<quint32, QString> would be
    // read as a separator between macro arguments.
    QFETCH(Values, values);
    // The range covers the communication and mapping objects of receive and transmit PDOs; the
    // other objects of the class are not needed here.
    copyClass(kind, 0x1400, 0x1BFF);
    mBuilder.handleTPDOs(mWorking.get(), mTemplate, quint8(virtualDevice), quint8(instance), kind);
    for (const auto &v : values) {
        const quint16 index = quint16(v.first >> 8);
        const quint8 sub = quint8(v.first & 0xFF);
        // Existence is checked before the value, so a missing entry is reported with its object
        // number in hex and not as a mismatch of texts.
        QVERIFY2(mWorking->existSubIndex(0, index, sub), qPrintable(QString::number(index, 16)));
        QCOMPARE(value(mWorking.get(), index, sub), v.second);
    }
    for (const quint16 index : absent)
        QVERIFY(!mWorking->existIndex(0, index));
}

// Both PDO numbers are offsets, not object indices: 0x11 stands for 0x1411 and 0x1611 on the
// receive side. The expected names take their ending from the transmit PDO.
void TestEnergyBusBuilder::dynamicReceivePdo_data()
{
    QTest::addColumn<int>("rpdo");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("tpdo");
    QTest::addColumn<QString>("communicationName");
    QTest::addColumn<QString>("mappingName");
    QTest::addColumn<QList<quint8>>("mappingSubs");
    const QString rx = QStringLiteral("Receive PDO Communication Parameter");
    const QString map = QStringLiteral("Receive PDO Mapping Parameter");
    const QString battery = QStringLiteral(" Battery pack - MSN 1");
    QTest::newRow("r = p") << 0x11 << 4 << 0x11 << rx + ":" + battery << map + ":" + battery
                           << QList<quint8>{0, 1, 2, 3, 4};
    // Receive PDO 0x12 for transmit PDO 0x11 is the second one, 0x12 - 0x11 + 1 = 2, and the name
    // gets "2." in front of the device text.
    QTest::newRow("second for the same PDO") << 0x12 << 1 << 0x11 << rx + ": 2." + battery
                                             << map + ": 2." + battery << QList<quint8>{0, 1};
    // Even with no entries requested, the mapping object gets sub-index 1, so it is not left with
    // sub-index 0 alone.
    QTest::newRow("no entries") << 0x11 << 0 << 0x11 << rx + ":" + battery << map + ":" + battery
                                << QList<quint8>{0, 1};
    // With no transmit PDO to take a text from, both names stay plain. There is no number either,
    // although the two offsets differ.
    QTest::newRow("transmit PDO not in the template") << 0x05 << 2 << 0x02 << rx << map << QList<quint8>{0, 1, 2};
}

void TestEnergyBusBuilder::dynamicReceivePdo()
{
    QFETCH(int, rpdo);
    QFETCH(int, entries);
    QFETCH(int, tpdo);
    QFETCH(QString, communicationName);
    QFETCH(QString, mappingName);
    QFETCH(QList<quint8>, mappingSubs);
    mBuilder.createDynamicRPDO(mWorking.get(), mTemplate, quint16(rpdo), quint8(entries), quint16(tpdo));
    // The communication and mapping objects of one PDO lie 0x200 apart, so a single offset
    // addresses both.
    const quint16 communication = quint16(0x1400 + rpdo);
    const quint16 mapping = quint16(0x1600 + rpdo);
    QCOMPARE(mWorking->getIndices(0, 0, 0xFFFF), (QList<quint16>{communication, mapping}));
    QCOMPARE(mWorking->getIndexName(0, communication), communicationName);
    QCOMPARE(mWorking->getIndexName(0, mapping), mappingName);
    QCOMPARE(subs(mWorking.get(), communication), (QList<quint8>{0, 1, 2}));
    // In CANopen, bit 31 of a PDO's identifier entry marks the PDO as not valid, so the receive
    // PDO starts switched off.
    QCOMPARE(value(mWorking.get(), communication, 1), QStringLiteral("0x80000000"));
    QCOMPARE(subs(mWorking.get(), mapping), mappingSubs);
    // The device fills the mapping at run time.
    QCOMPARE(value(mWorking.get(), mapping, 0), QStringLiteral("0"));
    // The mapping entries are copies of one model, sub-index 1 of template object 0x1600,
    // whichever transmit PDO the receive PDO belongs to.
    for (const quint8 sub : mappingSubs) {
        if (sub >= 1)
            QVERIFY(record(mWorking.get(), mapping, sub) == record(mTemplate, 0x1600, 1));
    }
}

// The calls build on the same working database, so their order matters: the empty result can be
// checked only before the batteries are added, and the battery objects are still there when the
// displays follow.
void TestEnergyBusBuilder::receivePdos()
{
    // The third argument is the number of devices of the kind; zero writes nothing.
    mBuilder.addRpdos(mWorking.get(), mTemplate, 0, QStringLiteral("bat"));
    QVERIFY(mWorking->getIndices(0, 0, 0xFFFF).isEmpty());

    // One battery: one receive PDO per transmit PDO of the battery, with as
    // many mapping entries as the transmit PDO maps.
    mBuilder.addRpdos(mWorking.get(), mTemplate, 1, QStringLiteral("bat"));
    QCOMPARE(mWorking->getIndices(0, 0, 0xFFFF),
             (QList<quint16>{0x1411, 0x1490, 0x150F, 0x1611, 0x1690, 0x170F}));
    // The sizes include sub-index 0. Transmit PDO mapping 0x1A11 has four entries, so 0x1611 has
    // five sub-indices.
    QCOMPARE(subs(mWorking.get(), 0x1611).size(), 5);
    QCOMPARE(subs(mWorking.get(), 0x1690).size(), 3);
    QCOMPARE(subs(mWorking.get(), 0x170F).size(), 4);
    QCOMPARE(mWorking->getIndexName(0, 0x150F),
             QStringLiteral("Receive PDO Communication Parameter: Battery pack - MSN 3"));

    // Two displays: the second receive PDO carries its number.
    mBuilder.addRpdos(mWorking.get(), mTemplate, 2, QStringLiteral("hmi"));
    // The first display uses offset 0x3F and the second 0x40. Only the second has a number in its
    // name, as in the rows of dynamicReceivePdo().
    QCOMPARE(mWorking->getIndexName(0, 0x143F), QStringLiteral("Receive PDO Communication Parameter: HMI -  MSN 10"));
    QCOMPARE(mWorking->getIndexName(0, 0x1640), QStringLiteral("Receive PDO Mapping Parameter: 2. HMI -  MSN 10"));
    QCOMPARE(subs(mWorking.get(), 0x1640), (QList<quint8>{0, 1}));

    // Offsets beyond 0x1FF write nothing: 0x200 would overwrite the first
    // receive PDO mapping object, 0x400 the first transmit PDO.
    const QList<quint16> before = mWorking->getIndices(0, 0, 0xFFFF);
    // 0x1400 + 0x200 is 0x1600 and 0x1400 + 0x400 is 0x1800. Neither index is in the list taken
    // before, so a write there would show up as a new object.
    mBuilder.createDynamicRPDO(mWorking.get(), mTemplate, 0x200, 3, 0x11);
    mBuilder.createDynamicRPDO(mWorking.get(), mTemplate, 0x400, 3, 0x11);
    QCOMPARE(mWorking->getIndices(0, 0, 0xFFFF), before);
}

// Both [0] and [1] are replaced by the given index, wherever they stand in the name: with index 2,
// "[1].temperature[0]" becomes "[2].temperature[2]". Other indices such as [3], and names without
// brackets, stay as they are.
void TestEnergyBusBuilder::arrayIndexValue_data()
{
    QTest::addColumn<QString>("varname");
    QTest::addColumn<int>("arrayIndex");
    QTest::addColumn<QString>("expected");
    QTest::newRow("[0]") << "ebMcuData[0].actMotorSpeed" << 1 << "ebMcuData[1].actMotorSpeed";
    QTest::newRow("[1] and [0]") << "ebBatData[1].temperature[0]" << 2 << "ebBatData[2].temperature[2]";
    QTest::newRow("without") << "tavrinVendorId" << 3 << "tavrinVendorId";
    QTest::newRow("other index") << "securityKey[3].dev" << 1 << "securityKey[3].dev";
}

// Object 0x62E8, sub-index 2 serves only as a carrier. Its variable name is overwritten with the
// row's text, so the rows do not depend on what the template has there.
void TestEnergyBusBuilder::arrayIndexValue()
{
    QFETCH(QString, varname);
    QFETCH(int, arrayIndex);
    QFETCH(QString, expected);
    mWorking->copyIndexFromDatabase(mTemplate, 0, 0x62E8, 0, 0x62E8, true);
    ObjectDataBase::SUBINDEX_DATA_T data = record(mWorking.get(), 0x62E8, 2);
    data.varname = varname;
    mWorking->addSubIndex(0, 0x62E8, 2, data);

    EnergyBusBuilder::setArrayIndexValue(mWorking.get(), 0, 0x62E8, 2, quint8(arrayIndex));
    ObjectDataBase::SUBINDEX_DATA_T after = record(mWorking.get(), 0x62E8, 2);
    QCOMPARE(after.varname, expected);
    // Putting the old name back makes the comparison cover the rest of the record: it can only
    // hold if the call changed nothing but the variable name.
    after.varname = varname;
    QVERIFY(after == data);

    // A sub-index that does not exist is not created.
    EnergyBusBuilder::setArrayIndexValue(mWorking.get(), 0, 0x62E8, 9, quint8(arrayIndex));
    QVERIFY(!mWorking->existSubIndex(0, 0x62E8, 9));
}

// The three candidate results 7, 20 and 30 differ, so the returned number tells which argument was
// picked. An absent or unflagged object keeps the sub-index it had, objects shared between kinds
// take the first choice, and objects of a single kind take the second.
void TestEnergyBusBuilder::mappedTpdoSubValue_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    // Sub-index 7, choices 20 and 30.
    QTest::newRow("absent object") << 0x2000 << 7;
    QTest::newRow("without the per-device flag") << 0x1800 << 7;
    QTest::newRow("VDN object of every device") << 0x6000 << 20;
    QTest::newRow("active device object") << 0x6020 << 20;
    QTest::newRow("security object") << 0x6310 << 20;
    QTest::newRow("battery object") << 0x6100 << 30;
    QTest::newRow("controller object") << 0x6080 << 30;
}

void TestEnergyBusBuilder::mappedTpdoSubValue()
{
    QFETCH(int, index);
    QFETCH(int, expected);
    // The cast makes QCOMPARE compare and print numbers; a quint8 is a character type.
    QCOMPARE(int(EnergyBusBuilder::correctMappedTPDOSubValue(mTemplate, 0, quint16(index), 7, 20, 30)), expected);
}

// External devices are numbered from 128 upwards, kind after kind in the order bat, hmi, lmd, mcu,
// sec, vc, manup, manua. A kind gets its maximum minus the devices built locally, and the next
// kind starts where it ends. A kind with no external device therefore has the same start as the
// one after it.
void TestEnergyBusBuilder::externalNumbers_data()
{
    // Maxima by kind, devices built by kind; the name of each virtual
    // device number from 126 to 140 that is not "unknown", and the start of
    // every kind.
    QTest::addColumn<QVariantMap>("maxima");
    QTest::addColumn<QVariantMap>("local");
    // Numbers not listed here are expected to be "unknown - external".
    QTest::addColumn<QMap<int, QString>>("names");
    QTest::addColumn<QVariantMap>("starts");

    const QVariantMap allAt128 = {{"bat", 128}, {"hmi", 128}, {"lmd", 128}, {"mcu", 128},
                                  {"sec", 128}, {"vc", 128},  {"manup", 128}, {"manua", 128}};
    QTest::newRow("no maxima") << QVariantMap() << QVariantMap() << QMap<int, QString>() << allAt128;
    QTest::newRow("maxima equal to the local counts")
        << QVariantMap{{"bat", "2"}, {"mcu", "1"}, {"hmi", "1"}} << QVariantMap{{"bat", 2}, {"mcu", 1}, {"hmi", 1}}
        << QMap<int, QString>() << allAt128;
    // Battery: 2 - 1 gives one device at 128. Display: 2 - 0 gives 129 and 130. The maximum "x" is
    // not a number and counts as zero, so lmd starts at 131 without using it. Motor controller: 3
    // - 1 gives 131 and 132, and the remaining kinds follow with one number each.
    QTest::newRow("mixed") << QVariantMap{{"bat", "2"}, {"hmi", "2"}, {"mcu", "3"}, {"sec", "1"},
                                          {"vc", "1"},  {"manup", "1"}, {"manua", "1"}, {"lmd", "x"}}
                           << QVariantMap{{"bat", 1}, {"mcu", 1}}
                           << QMap<int, QString>{{128, "Battery Pack - external"},
                                                 {129, "Display - external"},
                                                 {130, "Display - external"},
                                                 {131, "Motor  Controller Unit - external"},
                                                 {132, "Motor  Controller Unit - external"},
                                                 {133, "Security Device  - external"},
                                                 {134, "Voltage Controller - external"},
                                                 {135, "Manufacturer specific device (passive) - external"},
                                                 {136, "Manufacturer specific device (active) - external"}}
                           << QVariantMap{{"bat", 128}, {"hmi", 129},   {"lmd", 131},   {"mcu", 131},
                                          {"sec", 133}, {"vc", 134},    {"manup", 135}, {"manua", 136}};
    // A maximum below the kind's count gives that kind no external device
    // and shifts nothing.
    QTest::newRow("maximum below the count")
        << QVariantMap{{"bat", "1"}, {"lmd", "1"}} << QVariantMap{{"bat", 2}}
        << QMap<int, QString>{{128, "Load Monitoring Device - external"}}
        << QVariantMap{{"bat", 128}, {"hmi", 128}, {"lmd", 128}, {"mcu", 129},
                       {"sec", 129}, {"vc", 129},  {"manup", 129}, {"manua", 129}};
    // Only the low eight bits of a maximum count.
    QTest::newRow("maximum 257") << QVariantMap{{"vc", "257"}} << QVariantMap()
                                 << QMap<int, QString>{{128, "Voltage Controller - external"}}
                                 << QVariantMap{{"bat", 128}, {"hmi", 128}, {"lmd", 128}, {"mcu", 128},
                                                {"sec", 128}, {"vc", 128},  {"manup", 129}, {"manua", 129}};
}

// Sets the maxima and counts directly, so that the numbering is tested without building devices.
void TestEnergyBusBuilder::externalNumbers()
{
    QFETCH(QVariantMap, maxima);
    QFETCH(QVariantMap, local);
    using Names = QMap<int, QString>;
    // The alias keeps the comma of the map type out of the macro, as in transmitPdos().
    QFETCH(Names, names);
    QFETCH(QVariantMap, starts);
    // Kinds that the row does not name get no setting at all, which covers the case of a missing
    // maximum.
    for (auto it = maxima.cbegin(); it != maxima.cend(); ++it)
        mWorking->setEnergyBusSettingsValue(QStringLiteral("ebc_max_%1_number").arg(it.key()), it.value().toString());
    for (auto it = local.cbegin(); it != local.cend(); ++it)
        mBuilder.setComponentCount(it.key(), quint8(it.value().toInt()));

    // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would not end.
    for (int v = 0; v <= 255; ++v) {
        const QString expected = names.value(v, QStringLiteral("unknown - external"));
        QCOMPARE(mBuilder.getExternalTypeName(mWorking.get(), quint8(v)), expected);
    }
    for (auto it = starts.cbegin(); it != starts.cend(); ++it) {
        // The call also has a side effect: it stores the start as decimal text under
        // ext_start_pos_ and the kind, which the next check reads back.
        QCOMPARE(int(mBuilder.getExternalStartPos(mWorking.get(), it.key())), it.value().toInt());
        QCOMPARE(mWorking->getEnergyBusSettingsValue(QStringLiteral("ext_start_pos_") + it.key()),
                 it.value().toString());
    }
    // A key outside the eight kinds.
    QCOMPARE(int(mBuilder.getExternalStartPos(mWorking.get(), QStringLiteral("ebc"))), 250);
    QCOMPARE(mWorking->getEnergyBusSettingsValue(QStringLiteral("ext_start_pos_ebc")), QStringLiteral("250"));
}

// Uses a device whose virtual number, 3, differs from its instance number, 1, so that a mix-up of
// the two shows in the results.
void TestEnergyBusBuilder::displayAsThirdDevice()
{
    build({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery"), QStringLiteral("Display")});
    // The offset is the virtual device number of the first device of the kind.
    QCOMPARE(mWorking->getEnergyBusSettingsValue(QStringLiteral("int_offset_hmi")), QStringLiteral("3"));
    QCOMPARE(mBuilder.componentCount(QStringLiteral("hmi")), quint8(1));

    // The display's transmit PDO stays at its template number and maps
    // its own entry.
    QCOMPARE(subs(mWorking.get(), 0x183F), subs(mTemplate, 0x183F));
    // Compared as a number, so the spelling of the hex digits does not matter; base 0 makes
    // toUInt() accept the 0x prefix.
    QCOMPARE(value(mWorking.get(), 0x183F, 1).toUInt(nullptr, 0), 0x400001C0u);
    QCOMPARE(value(mWorking.get(), 0x1A3F, 1), QStringLiteral("0x60020310"));
    // 0x1840 would be the number of a second display.
    QVERIFY(!mWorking->existIndex(0, 0x1840));

    // Every per-device object of the empty class has the display's entry.
    for (const quint16 index : {0x6000, 0x6001, 0x6002, 0x6003, 0x6008, 0x600D, 0x6042, 0x6064, 0x6065, 0x6066,
                                0x6067}) {
        QVERIFY2(mWorking->existSubIndex(0, index, 3), qPrintable(QString::number(index, 16)));
        // Sub-index 1 of the template object is the model. Its texts contain placeholders: $s
        // becomes the device number, here 3, and $z the same number counted from zero, here 2.
        const ObjectDataBase::SUBINDEX_DATA_T model = record(mTemplate, index, 1);
        const ObjectDataBase::SUBINDEX_DATA_T entry = record(mWorking.get(), index, 3);
        QCOMPARE(entry.name, QString(model.name).replace(QStringLiteral("$s"), QStringLiteral("3")));
        QCOMPARE(entry.varname, QString(model.varname).replace(QStringLiteral("$z"), QStringLiteral("2")));
    }
    // A fixed text in addition to the computed ones: the loop would also pass if the model had no
    // placeholder.
    QCOMPARE(record(mWorking.get(), 0x6001, 3).name, QStringLiteral("VDN 3"));
    // A display is no active device.
    for (const quint16 index : {0x6020, 0x6022, 0x6026, 0x603E, 0x6040})
        QVERIFY(!mWorking->existSubIndex(0, index, 3));
    // Read after all three devices are built, so these values also show that a later device leaves
    // the entries of the earlier ones alone.
    QCOMPARE(value(mWorking.get(), 0x6000, 3), QStringLiteral("0x00000109"));
    QCOMPARE(value(mWorking.get(), 0x6000, 2), QStringLiteral("0x01000106"));
    QCOMPARE(value(mWorking.get(), 0x6000, 1), QStringLiteral("0x01000104"));
}

// Device 1 is a special case because its sub-index is the one the model entry occupies. The
// profile objects keep the model with its placeholder, "VDN $s", while the active objects have it
// replaced by the filled entry, "VDN 1".
void TestEnergyBusBuilder::controllerAsFirstDevice()
{
    build({QStringLiteral("EnergyBus Controller")});
    QCOMPARE(mWorking->getEnergyBusSettingsValue(QStringLiteral("int_offset_ebc")), QStringLiteral("1"));
    // The profile objects of the empty class keep the template's entry.
    for (const quint16 index : {0x5FFF, 0x6000, 0x6001, 0x6002, 0x6003, 0x6008, 0x600D, 0x600E, 0x6042, 0x6064,
                                0x6065, 0x6066, 0x6067}) {
        QCOMPARE(subs(mWorking.get(), index), subs(mTemplate, index));
        QCOMPARE(record(mWorking.get(), index, 1).name, record(mTemplate, index, 1).name);
    }
    QCOMPARE(record(mWorking.get(), 0x6000, 1).name, QStringLiteral("VDN $s"));
    // Without handleTPDOs the controller's PDOs are the template's.
    for (const quint16 index : {0x1800, 0x187F, 0x1A00, 0x1A7F}) {
        for (const quint8 sub : subs(mTemplate, index))
            QVERIFY(record(mWorking.get(), index, sub) == record(mTemplate, index, sub));
    }
    QVERIFY(mWorking->existSubIndex(0, 0x6080, 0));
    QVERIFY(mWorking->existSubIndex(0, 0x6081, 0));
    // The active objects carry the controller's filled entry.
    QCOMPARE(subs(mWorking.get(), 0x6020), (QList<quint8>{0, 1}));
    QCOMPARE(record(mWorking.get(), 0x6020, 1).name, QStringLiteral("VDN 1"));
    QCOMPARE(record(mWorking.get(), 0x6020, 1).varname, QStringLiteral("ebData[0].reqDynVoltageLimitation"));
    QCOMPARE(value(mWorking.get(), 0x6000, 1), QStringLiteral("0x01000104"));
}

// Sub-index and text follow different numbers: in the battery objects the second battery is
// entered at sub-index 3, its virtual device number, but is called "Battery pack 2" and uses
// ebBatData[1], the instance counted from zero. In the shared objects the text follows the device
// number as well: "VDN 3" and ebData[2].
void TestEnergyBusBuilder::secondBattery()
{
    build({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery"), QStringLiteral("Battery")});
    // The offset stays the first battery's: the header takes it as the
    // start of the batteries' block.
    QCOMPARE(mWorking->getEnergyBusSettingsValue(QStringLiteral("int_offset_bat")), QStringLiteral("2"));
    QCOMPARE(mBuilder.componentCount(QStringLiteral("bat")), quint8(2));
    // Battery objects: the model entry gives way to one entry per battery,
    // filled with its instance number.
    QCOMPARE(subs(mWorking.get(), 0x6100), (QList<quint8>{0, 2, 3}));
    QCOMPARE(record(mWorking.get(), 0x6100, 2).name, QStringLiteral("Battery pack 1"));
    QCOMPARE(record(mWorking.get(), 0x6100, 3).name, QStringLiteral("Battery pack 2"));
    QCOMPARE(record(mWorking.get(), 0x6100, 3).varname, QStringLiteral("ebBatData[1].type"));
    QCOMPARE(record(mWorking.get(), 0x6102, 3).name, QStringLiteral("Battery pack 2 rated Wh capacity"));
    // Shared objects are filled with the virtual device number.
    QCOMPARE(record(mWorking.get(), 0x6000, 3).name, QStringLiteral("VDN 3"));
    QCOMPARE(record(mWorking.get(), 0x6020, 3).varname, QStringLiteral("ebData[2].reqDynVoltageLimitation"));
    QCOMPARE(value(mWorking.get(), 0x1812, 1), QStringLiteral("0x40000193"));
    QCOMPARE(value(mWorking.get(), 0x1A12, 1), QStringLiteral("0x60020310"));
    // The first battery's mapping still points to sub-index 2 after the second battery has been
    // added.
    QCOMPARE(value(mWorking.get(), 0x1A11, 1), QStringLiteral("0x60020210"));
    QCOMPARE(value(mWorking.get(), 0x6000, 3), QStringLiteral("0x01000106"));

    // An offset that the working database already holds is kept.
    mBuilder.addVDNObjects(mWorking.get(), mTemplate, QStringLiteral("Display"), 4);
    mBuilder.addVDNObjects(mWorking.get(), mTemplate, QStringLiteral("Display"), 5);
    QCOMPARE(mWorking->getEnergyBusSettingsValue(QStringLiteral("int_offset_hmi")), QStringLiteral("4"));
}

// Motor controllers differ from batteries: a further one gets whole objects of its own at the next
// index, 0x62E8 to 0x62E9, 0x62F9 to 0x62FA and 0x62FD to 0x62FE, and not a further sub-index in
// the existing objects.
void TestEnergyBusBuilder::secondMotorController()
{
    build({QStringLiteral("EnergyBus Controller"), QStringLiteral("Motor Controller Unit"),
           QStringLiteral("Motor Controller Unit")});
    // The first motor controller's objects keep the template's entries.
    for (const quint16 index : {0x62E8, 0x62F9, 0x62FD})
        QCOMPARE(subs(mWorking.get(), index), subs(mTemplate, index));
    QCOMPARE(mWorking->getIndexName(0, 0x62E9), QStringLiteral("MCU 2 actual motor values"));
    QCOMPARE(mWorking->getIndexName(0, 0x62FA), QStringLiteral("MCU 2 set motor configuration"));
    QCOMPARE(mWorking->getIndexName(0, 0x62FE), QStringLiteral("MCU 2 set motor encoder configuration"));
    QCOMPARE(subs(mWorking.get(), 0x62E9), subs(mTemplate, 0x62E8));
    QCOMPARE(record(mWorking.get(), 0x62E9, 2).name, QStringLiteral("MCU 2 actual motor speed"));
    QCOMPARE(record(mWorking.get(), 0x62E9, 2).varname, QStringLiteral("ebMcuData[1].actMotorSpeed"));
    QCOMPARE(record(mWorking.get(), 0x62FA, 1).name, QStringLiteral("Motor Type"));
    QCOMPARE(record(mWorking.get(), 0x62FA, 5).varname, QStringLiteral("ebMcuData[1].maxPeakMotorCurrentTime"));
    // The first controller's entry must keep index 0, which shows that the names are changed in
    // the copy and not in the source.
    QCOMPARE(record(mWorking.get(), 0x62E8, 2).varname, QStringLiteral("ebMcuData[0].actMotorSpeed"));
    QVERIFY(!mWorking->existIndex(0, 0x62EA));
    // The second one's transmit PDO maps its own actual values.
    QCOMPARE(value(mWorking.get(), 0x1B08, 1), QStringLiteral("0x62e90210"));
    QCOMPARE(value(mWorking.get(), 0x1B08, 4), QStringLiteral("0x60420310"));
    QCOMPARE(value(mWorking.get(), 0x6000, 3), QStringLiteral("0x01000107"));
}

void TestEnergyBusBuilder::voltageConverter()
{
    build({QStringLiteral("EnergyBus Controller"), QStringLiteral("Voltage Converter")});
    // The battery objects of the converter keep the template's entries.
    for (quint16 index = 0x60F0; index <= 0x60FC; ++index) {
        // Not every index of the range has to be in the template; gaps are skipped. The entry
        // stays at sub-index 1 although the converter is device 2.
        if (mTemplate->existIndex(0, index))
            QCOMPARE(subs(mWorking.get(), index), (QList<quint8>{0, 1}));
    }
    // Here the model entry is replaced: the sub-index is the device number 2, while the name
    // carries the instance number 1.
    QCOMPARE(subs(mWorking.get(), 0x60A0), (QList<quint8>{0, 2}));
    QCOMPARE(record(mWorking.get(), 0x60A0, 2).name, QStringLiteral("Converter 1"));
    // A converter removes 0x604A only.
    QVERIFY(!mWorking->existIndex(0, 0x604A));
    QVERIFY(mWorking->existSubIndex(0, 0x6046, 2));
    QCOMPARE(value(mWorking.get(), 0x6000, 2), QStringLiteral("0x01000105"));
    QCOMPARE(value(mWorking.get(), 0x1A01, 1), QStringLiteral("0x60020210"));
}

// Which active objects remain depends on the kind of the device added last, so the rows list both
// the objects that must be present and those that must be gone.
void TestEnergyBusBuilder::activeObjectsRemovedAndCopiedAgain_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QList<quint16>>("present");
    QTest::addColumn<QList<quint16>>("absent");
    const QString ebc = QStringLiteral("EnergyBus Controller");
    QTest::newRow("battery") << QStringList{ebc, QStringLiteral("Battery")} << QList<quint16>{0x6020, 0x6040}
                             << QList<quint16>{0x6046, 0x604A, 0x604B};
    QTest::newRow("load monitoring device") << QStringList{ebc, QStringLiteral("Load Monitoring Device")}
                                            << QList<quint16>{0x6020, 0x6040}
                                            << QList<quint16>{0x6046, 0x604A, 0x604B};
    // A motor controller after the battery copies 0x604A and 0x604B again
    // and removes 0x6046 only.
    QTest::newRow("battery, then motor controller")
        << QStringList{ebc, QStringLiteral("Battery"), QStringLiteral("Motor Controller Unit")}
        << QList<quint16>{0x604A, 0x604B} << QList<quint16>{0x6046};
}

void TestEnergyBusBuilder::activeObjectsRemovedAndCopiedAgain()
{
    QFETCH(QStringList, kinds);
    QFETCH(QList<quint16>, present);
    QFETCH(QList<quint16>, absent);
    build(kinds);
    for (const quint16 index : present)
        QVERIFY2(mWorking->existIndex(0, index), qPrintable(QString::number(index, 16)));
    for (const quint16 index : absent)
        QVERIFY2(!mWorking->existIndex(0, index), qPrintable(QString::number(index, 16)));
    // Only the row with the motor controller has three devices; in the other rows 0x604A does not
    // exist.
    if (kinds.size() == 3) {
        // Copied by the motor controller, whose objects keep the model
        // entry, with its own entry filled for virtual device 3.
        QCOMPARE(subs(mWorking.get(), 0x604A), (QList<quint8>{0, 1, 3}));
        QCOMPARE(record(mWorking.get(), 0x604A, 3).name, QStringLiteral("VDN 3"));
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestEnergyBusBuilder)
#include "tst_energybusbuilder.moc"
