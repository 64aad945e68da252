// The builders of the EnergyBus controller's objects on the compiled-in
// template, without the page: the controller's communication objects and
// stack settings, its entries for the network's external devices, and the
// earlier one-pass builder.

#include "energybusbuilder.h"
#include "objectdatabase.h"

#include <QtTest>

#include <memory>

namespace {

// The leading ":/" names a Qt resource, so the path can be opened only after initTestCase has
// registered zvx_gui.
const char *const TemplatePath = ":/databases/data/p454_database.data";

// The result of getSubIndexData is not looked at, so this helper cannot tell a missing sub-index
// from one with default columns. Tests that care about presence ask existSubIndex or getSubIndices
// instead.
ObjectDataBase::SUBINDEX_DATA_T record(ObjectDataBase *db, quint16 index, quint8 sub)
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    db->getSubIndexData(0, index, sub, data);
    return data;
}

// Turns the dictionary into text, one line per sub-index such as "1000.0 Device Type ro 0x01c6",
// so that two states can be compared at once. Only the name, access type and default value enter
// the text: a change in another column, or an object without sub-indices, does not show.
QString snapshot(ObjectDataBase *db)
{
    QStringList lines;
    for (const quint16 index : db->getIndices(0, 0x1000, 0xFFFF))
        for (const quint8 sub : db->getSubIndices(0, index, 0)) {
            const auto r = record(db, index, sub);
            // The three texts go in through one arg call, which replaces their markers together,
            // so a percent sign inside a name is not taken for a marker.
            lines << QStringLiteral("%1.%2 %3 %4 %5").arg(index, 0, 16).arg(sub).arg(r.name, r.accesstype, r.defaultvalue);
        }
    return lines.join(QLatin1Char('\n'));
}

// Flattens the pairs to "key=value" and keeps their order, so the list comparisons below also fix
// the order in which the builder queues its settings.
QStringList keys(const QList<QPair<QString, QString>> &settings)
{
    QStringList list;
    for (const auto &s : settings)
        list << s.first + QLatin1Char('=') + s.second;
    return list;
}

} // namespace

// QtTest calls the private slots itself: initTestCase once, then init and cleanup around each data
// row, and cleanupTestCase at the end. A test therefore starts from empty working and project
// databases, while the template and the builder object are shared by the whole run.
class TestEnergyBusController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // QtTest pairs a slot with its data slot by the suffix _data, so both names must be changed
    // together.
    void controllerExample_data();
    void controllerExample();
    void maximumReadings_data();
    void maximumReadings();
    void indicationSwitches_data();
    void indicationSwitches();
    void queueKeys_data();
    void queueKeys();
    void writableMappings();
    void externalExample();
    void noExternalDevices_data();
    void noExternalDevices();
    void externalMotorControllers_data();
    void externalMotorControllers();
    void chargerObjectsOfVoltageConverter_data();
    void chargerObjectsOfVoltageConverter();
    void securityEntries_data();
    void securityEntries();
    void chargerPosition_data();
    void chargerPosition();
    void earlierBuilderExample();
    void earlierBuilderMaximumBelowList();

private:
    // Builds the kinds as virtual devices 1, 2, ... with the given settings.
    void build(const QStringList &kindNames, const QStringList &settings = {});
    // Counts from sub-index 3 because entries 1 and 2 of 0x1016 are the fixed ones that
    // controllerExample checks by value; the result is the number of entries added for further
    // devices.
    int heartbeatEntries() const { return mWorking->getSubIndices(0, 0x1016, 3).size(); }

    ObjectDataBase *mTemplate = nullptr;
    // Receives the objects under test. It is made anew for each row, so nothing from an earlier
    // row can satisfy an existence check.
    std::unique_ptr<ObjectDataBase> mWorking;
    // Stands for the open project, whose general settings the builder consults. The builder is
    // only handed a raw pointer; ownership stays here.
    std::unique_ptr<ObjectDataBase> mProject;
    // Outlives the single rows, which is why init calls startRun and sets the new project database
    // before each of them.
    EnergyBusBuilder mBuilder;
};

void TestEnergyBusController::initTestCase()
{
    // Has to come before openDataBase: resources linked in from a static library are not
    // registered without this call.
    Q_INIT_RESOURCE(zvx_gui);
    mTemplate = new ObjectDataBase;
    // When this check fails, QtTest runs none of the test functions, so they may use mTemplate
    // without testing it.
    QVERIFY(mTemplate->openDataBase(QString::fromLatin1(TemplatePath), true));
}

void TestEnergyBusController::init()
{
    mWorking = std::make_unique<ObjectDataBase>();
    QVERIFY(mWorking->createNewDataBase());
    mProject = std::make_unique<ObjectDataBase>();
    QVERIFY(mProject->createNewDataBase());
    mBuilder.startRun();
    mBuilder.setProjectDatabase(mProject.get());
}

void TestEnergyBusController::cleanup()
{
    mWorking.reset();
    mProject.reset();
}

void TestEnergyBusController::cleanupTestCase()
{
    delete mTemplate;
}

// The settings are a flat list of key, value, key, value; a last key without a value is ignored.
// They are stored before the builder is called, so it finds them from its first step on. The
// device number is the place in kindNames plus one: in {"EnergyBus Controller", "Battery"} the
// battery becomes virtual device 2.
void TestEnergyBusController::build(const QStringList &kindNames, const QStringList &settings)
{
    for (int i = 0; i + 1 < settings.size(); i += 2)
        mWorking->setEnergyBusSettingsValue(settings.at(i), settings.at(i + 1));
    mBuilder.addBasicCommunicationObjects(mWorking.get(), mTemplate);
    for (int i = 0; i < kindNames.size(); ++i)
        mBuilder.addVDNObjects(mWorking.get(), mTemplate, kindNames.at(i), quint8(i + 1));
}

// The five values are, in order, 0x1005, then 0x1016 sub-indices 1 and 2, then 0x1028 sub-indices
// 1 and 2. In CANopen terms 0x7c012c watches node 0x7c with a time of 0x012c = 300 ms, and the
// emergency identifier of the same node is 0x80 + 0x7c = 0xfc. Bit 30 in 0x40000080 makes the
// device the SYNC producer, which is expected only outside a charger.
void TestEnergyBusController::controllerExample_data()
{
    QTest::addColumn<QString>("charger");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("outside a charger") << "0" << QStringList{"0x40000080", "0x7c012c", "0x7f012c", "0xfc", "0xff"};
    QTest::newRow("in a charger") << "1" << QStringList{"0x00000080", "0x1012c", "0x7c012c", "0x81", "0xfc"};
}

// With a maximum of 4 and one listed device, three devices remain. They appear as heartbeat
// entries 3 to 5 and as SDO clients 0x1280 to 0x1282, while 0x1028 gets four entries. The further
// heartbeat entries stay at 0x0 and the last emergency entry at 0x80000000, whose bit 31 marks it
// as not valid.
void TestEnergyBusController::controllerExample()
{
    QFETCH(QString, charger);
    QFETCH(QStringList, values);
    build({QStringLiteral("EnergyBus Controller")}, {"ebc_max_dev_number", "4", "ebc_in_charger", charger});
    mBuilder.addNewEBCSettings(mWorking.get(), mTemplate);
    QCOMPARE(mWorking->getSubIndexValue(0, 0x1005, 0), values.at(0));
    QCOMPARE(mWorking->getSubIndexValue(0, 0x1006, 0), QStringLiteral("100000"));
    QCOMPARE(mWorking->getSubIndexValue(0, 0x1016, 1), values.at(1));
    QCOMPARE(mWorking->getSubIndexValue(0, 0x1016, 2), values.at(2));
    QCOMPARE(mWorking->getSubIndices(0, 0x1016, 3), (QList<quint8>{3, 4, 5}));
    for (quint8 sub = 3; sub <= 5; ++sub)
        QCOMPARE(mWorking->getSubIndexValue(0, 0x1016, sub), QStringLiteral("0x0"));
    QCOMPARE(mWorking->getSubIndices(0, 0x1028, 1), (QList<quint8>{1, 2, 3, 4}));
    QCOMPARE(mWorking->getSubIndexValue(0, 0x1028, 1), values.at(3));
    QCOMPARE(mWorking->getSubIndexValue(0, 0x1028, 2), values.at(4));
    QCOMPARE(mWorking->getSubIndexValue(0, 0x1028, 4), QStringLiteral("0x80000000"));
    QCOMPARE(mWorking->getIndices(0, 0x1280, 0x12FF), (QList<quint16>{0x1280, 0x1281, 0x1282}));
}

void TestEnergyBusController::maximumReadings_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<int>("heartbeat");
    QTest::addColumn<int>("clients");
    const QStringList one{"EnergyBus Controller"};
    QTest::newRow("0x10") << one << "0x10" << 15 << 15;
    QTest::newRow("010 octal") << one << "010" << 7 << 7;
    QTest::newRow("absent") << one << QString() << 1 << 1;
    QTest::newRow("0") << one << "0" << 1 << 1;
    QTest::newRow("below the list") << QStringList{"EnergyBus Controller", "Battery"} << "1" << 1 << 1;
    QTest::newRow("M - I = 253") << one << "254" << 253 << 253;
    QTest::newRow("M - I = 254") << one << "255" << 1 << 254;
}

void TestEnergyBusController::maximumReadings()
{
    QFETCH(QStringList, kinds);
    QFETCH(QString, maximum);
    QFETCH(int, heartbeat);
    QFETCH(int, clients);
    // A null text means that the key is not stored at all, which is a different case from a stored
    // "0".
    build(kinds, maximum.isNull() ? QStringList{} : QStringList{"ebc_max_dev_number", maximum});
    mBuilder.addNewEBCSettings(mWorking.get(), mTemplate);
    QCOMPARE(heartbeatEntries(), heartbeat);
    // The range must reach beyond 0x12FF, since 254 clients run from 0x1280 to 0x137D.
    QCOMPARE(mWorking->getIndices(0, 0x1280, 0x137F).size(), clients);
}

// Lists stored texts that count as switched off and so make the builder queue event_sync=1. "256"
// is among them, as its low byte is 0; "1" is already on and queues nothing.
void TestEnergyBusController::indicationSwitches_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("switched");
    QTest::newRow("0") << "0" << true;
    QTest::newRow("0x0") << "0x0" << true;
    QTest::newRow("256") << "256" << true;
    QTest::newRow("absent") << QString() << true;
    QTest::newRow("1") << "1" << false;
}

void TestEnergyBusController::indicationSwitches()
{
    QFETCH(QString, stored);
    QFETCH(bool, switched);
    if (!stored.isNull())
        QVERIFY(mProject->setGeneralSettingsValue(QStringLiteral("event_sync"), stored));
    build({QStringLiteral("EnergyBus Controller")});
    mBuilder.addNewEBCSettings(mWorking.get(), mTemplate);
    const QStringList pending = keys(mBuilder.pendingGeneralSettings());
    // Only event_sync depends on the row. event_lss is never stored here, so it has to be queued
    // in each row.
    QCOMPARE(pending.contains(QStringLiteral("event_sync=1")), switched);
    QVERIFY(pending.contains(QStringLiteral("event_lss=1")));
    QCOMPARE(keys(mBuilder.pendingDescriptionSettings()), (QStringList{"Granularity=8", "LSS_Supported=1"}));
    // Nothing reaches the project during the build.
    QCOMPARE(mProject->getGeneralSettingsValue(QStringLiteral("event_sync")), stored.isNull() ? QString() : stored);
}

void TestEnergyBusController::queueKeys_data()
{
    QTest::addColumn<QString>("supported");
    QTest::addColumn<QStringList>("pending");
    const QStringList all{"sdo_client_queue_supported=1", "sdo_client_queue_size=20",
                          "sdo_client_queue_internal_access_supported=1"};
    QTest::newRow("off") << "0" << all;
    QTest::newRow("absent") << QString() << all;
    QTest::newRow("on") << "1" << QStringList{};
}

// The queue size is stored as 5 in each row. While the queue is off or absent, all three keys are
// queued and the size becomes 20 in spite of the stored 5; once it is on, none is queued and the
// project keeps its own size.
void TestEnergyBusController::queueKeys()
{
    QFETCH(QString, supported);
    QFETCH(QStringList, pending);
    if (!supported.isNull())
        QVERIFY(mProject->setGeneralSettingsValue(QStringLiteral("sdo_client_queue_supported"), supported));
    QVERIFY(mProject->setGeneralSettingsValue(QStringLiteral("sdo_client_queue_size"), QStringLiteral("5")));
    build({QStringLiteral("EnergyBus Controller")});
    mBuilder.addNewEBCSettings(mWorking.get(), mTemplate);
    // Filtering drops the unrelated event keys but keeps the order, so the comparison covers
    // content and sequence.
    QStringList queue = keys(mBuilder.pendingGeneralSettings()).filter(QStringLiteral("sdo_client_queue"));
    QCOMPARE(queue, pending);
}

// After the controller settings, each sub-index of the PDO mapping objects, sub-index 0 included,
// must be "rw" with implementation 0. The range 0x1600 to 0x1BFF also spans the transmit
// communication parameters 0x1800 to 0x19FF, which are skipped and must keep their access type.
void TestEnergyBusController::writableMappings()
{
    build({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery")});
    const QString transmitAccess = record(mWorking.get(), 0x1800, 1).accesstype;
    mBuilder.addNewEBCSettings(mWorking.get(), mTemplate);
    int mappings = 0;
    for (const quint16 index : mWorking->getIndices(0, 0x1600, 0x1BFF)) {
        if (index >= 0x1800 && index <= 0x19FF)
            continue;
        ++mappings;
        for (const quint8 sub : mWorking->getSubIndices(0, index, 0)) {
            QCOMPARE(record(mWorking.get(), index, sub).accesstype, QStringLiteral("rw"));
            // The cast gives both arguments the type int, which QCOMPARE requires, and makes a
            // failure print a number rather than a character.
            QCOMPARE(int(record(mWorking.get(), index, sub).implementation), 0);
        }
    }
    // Without this count the loop would also pass on a dictionary that holds no mapping objects.
    QVERIFY(mappings >= 2);
    QCOMPARE(record(mWorking.get(), 0x1800, 1).accesstype, transmitAccess);
}

// A maximum of 6 less three listed devices leaves three external ones. The limits of 2 batteries
// and 2 converters, less one local device each, name the first two; the third has no kind left and
// is called unknown. External entries start at sub-index 0x80 = 128, apart from the local ones, so
// the battery sits at 0x80 and the converter at 0x81 = 129.
void TestEnergyBusController::externalExample()
{
    build({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery"), QStringLiteral("Voltage Converter")},
          {"ebc_max_dev_number", "6", "ebc_max_bat_number", "2", "ebc_max_vc_number", "2", "ebc_in_charger", "1"});
    mBuilder.addEBCExternalDevices(mWorking.get(), mTemplate);
    QCOMPARE(mWorking->getSubIndices(0, 0x6000, 0x80), (QList<quint8>{0x80, 0x81, 0x82}));
    QCOMPARE(record(mWorking.get(), 0x6000, 0x80).name, QStringLiteral("Battery Pack - external"));
    QCOMPARE(record(mWorking.get(), 0x6000, 0x81).name, QStringLiteral("Voltage Controller - external"));
    QCOMPARE(record(mWorking.get(), 0x6000, 0x82).name, QStringLiteral("unknown - external"));
    QVERIFY(!record(mWorking.get(), 0x6000, 0x80).defaultineds);
    // The template has 0x6001 as "rw" and 0x6105 as "ro"; for external devices they turn into "ro"
    // and "rww".
    QCOMPARE(record(mWorking.get(), 0x6001, 0x80).accesstype, QStringLiteral("ro"));
    // One battery entry at 128 and one voltage converter entry at 129.
    QVERIFY(mWorking->existSubIndex(0, 0x6100, 0x80));
    QVERIFY(!mWorking->existSubIndex(0, 0x6100, 0x81));
    QVERIFY(record(mWorking.get(), 0x6100, 0x80).name.endsWith(QLatin1String(" - external")));
    QCOMPARE(record(mWorking.get(), 0x6105, 0x80).accesstype, QStringLiteral("rww"));
    QVERIFY(mWorking->existSubIndex(0, 0x60A0, 0x81));
    QCOMPARE(mWorking->getEnergyBusSettingsValue(QStringLiteral("ext_start_pos_vc")), QStringLiteral("129"));
    // Receive PDOs for the battery's and the converter's transmit PDOs.
    QVERIFY(mWorking->existIndex(0, 0x1411));
    QVERIFY(mWorking->existIndex(0, 0x1401));
    QVERIFY(!mWorking->existIndex(0, 0x1412));
    // Profile objects without external entries.
    for (const quint16 index : {0x6046, 0x604A, 0x604B})
        QVERIFY(!mWorking->existSubIndex(0, quint16(index), 0x80));
}

void TestEnergyBusController::noExternalDevices_data()
{
    QTest::addColumn<QString>("maximum");
    QTest::newRow("absent") << QString();
    QTest::newRow("empty") << "";
    QTest::newRow("no number") << "many";
    QTest::newRow("equal to the list") << "2";
    QTest::newRow("below the list") << "1";
}

// When the maximum is unusable or leaves no device beyond the list, as with 2 - 2 or 1 - 2, the
// call must change nothing. The limit of 3 batteries shows that a limit per kind adds no device
// without room in the total.
void TestEnergyBusController::noExternalDevices()
{
    QFETCH(QString, maximum);
    build({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery")},
          maximum.isNull() ? QStringList{} : QStringList{"ebc_max_dev_number", maximum, "ebc_max_bat_number", "3"});
    const QString before = snapshot(mWorking.get());
    mBuilder.addEBCExternalDevices(mWorking.get(), mTemplate);
    QCOMPARE(snapshot(mWorking.get()), before);
}

// Each external motor controller adds three objects, counted on from the local 0x62E8, 0x62F9 and
// 0x62FD. Up to three fit; a fourth configuration object would fall on 0x62FD, which the local
// device uses. For 4 the expected set is that of 2.
void TestEnergyBusController::externalMotorControllers_data()
{
    QTest::addColumn<int>("external");
    QTest::addColumn<QList<quint16>>("objects");
    QTest::newRow("1") << 1 << QList<quint16>{0x62E9, 0x62FA, 0x62FE};
    QTest::newRow("2") << 2 << QList<quint16>{0x62E9, 0x62EA, 0x62FA, 0x62FB, 0x62FE, 0x62FF};
    QTest::newRow("3") << 3 << QList<quint16>{0x62E9, 0x62EA, 0x62EB, 0x62FA, 0x62FB, 0x62FC, 0x62FE, 0x62FF, 0x6300};
    QTest::newRow("4") << 4 << QList<quint16>{0x62E9, 0x62EA, 0x62FA, 0x62FB, 0x62FE, 0x62FF};
}

void TestEnergyBusController::externalMotorControllers()
{
    QFETCH(int, external);
    QFETCH(QList<quint16>, objects);
    // One local motor controller (Lm = 1) with its objects 0x62E8, 0x62F9, 0x62FD.
    build({QStringLiteral("EnergyBus Controller"), QStringLiteral("Motor Controller Unit")},
          {"ebc_max_dev_number", "10", "ebc_max_mcu_number", QString::number(external + 1)});
    mBuilder.addEBCExternalDevices(mWorking.get(), mTemplate);
    QList<quint16> present;
    // The queried range also contains the local objects 0x62F9 and 0x62FD. The condition keeps
    // only the three places of each external group, so the list comparison stays exact.
    for (const quint16 index : mWorking->getIndices(0, 0x62E9, 0x6300))
        if ((index >= 0x62E9 && index <= 0x62EB) || (index >= 0x62FA && index <= 0x62FC) || index >= 0x62FE)
            present << index;
    QCOMPARE(present, objects);
    QVERIFY(record(mWorking.get(), 0x62E9, 1).name.endsWith(QLatin1String(" - external")));
    if (external >= 2) {
        // The two numbers count differently: the name numbers the external devices from 1, while
        // the array index also counts the local device at [0], so the second external controller
        // is "2" in both.
        QVERIFY(mWorking->getIndexName(0, 0x62EA).contains(QLatin1String(" 2 ")));
        QVERIFY(record(mWorking.get(), 0x62EA, 1).varname.contains(QLatin1String("[2]")));
    }
}

// The battery objects 0x60F0 and 0x60FC of the local converter are dropped only outside a charger
// and with at least one external converter. The number of external ones is the maximum less the
// local one, so a maximum of 1 means none.
void TestEnergyBusController::chargerObjectsOfVoltageConverter_data()
{
    QTest::addColumn<QString>("charger");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("kept");
    QTest::newRow("outside, one external") << "0" << 2 << false;
    QTest::newRow("outside, none external") << "0" << 1 << true;
    QTest::newRow("in a charger") << "1" << 2 << true;
}

void TestEnergyBusController::chargerObjectsOfVoltageConverter()
{
    QFETCH(QString, charger);
    QFETCH(int, maximum);
    QFETCH(bool, kept);
    build({QStringLiteral("EnergyBus Controller"), QStringLiteral("Voltage Converter")},
          {"ebc_max_dev_number", "4", "ebc_max_vc_number", QString::number(maximum), "ebc_in_charger", charger});
    // Shows that the object was there before the call, so that its later absence is the work of
    // addEBCExternalDevices.
    QVERIFY(mWorking->existIndex(0, 0x60F0));
    mBuilder.addEBCExternalDevices(mWorking.get(), mTemplate);
    QCOMPARE(mWorking->existIndex(0, 0x60F0), kept);
    QCOMPARE(mWorking->existIndex(0, 0x60FC), kept);
    QVERIFY(mWorking->existIndex(0, 0x60A0));
}

void TestEnergyBusController::securityEntries_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<int>("extension");
    QTest::addColumn<bool>("entries");
    QTest::newRow("none") << QStringList{"EnergyBus Controller"} << -1 << false;
    QTest::newRow("extension") << QStringList{"EnergyBus Controller"} << 2 << true;
    QTest::newRow("local security device")
        << QStringList{"EnergyBus Controller", "Security Device/Extension"} << -1 << true;
}

// The total is the listed kinds plus 3, so the external entries end at 0x82 even though the
// security limit of 5 would allow more. Entries in 0x6310 need either a local security device or
// an extension position; -1 stands for no extension.
void TestEnergyBusController::securityEntries()
{
    QFETCH(QStringList, kinds);
    QFETCH(int, extension);
    QFETCH(bool, entries);
    build(kinds, {"ebc_max_dev_number", QString::number(kinds.size() + 3), "ebc_max_sec_number", "5"});
    mBuilder.setSecurityExtensionPosition(qint8(extension));
    mBuilder.addEBCExternalDevices(mWorking.get(), mTemplate);
    QCOMPARE(mWorking->existSubIndex(0, 0x6310, 0x82), entries);
    QCOMPARE(mWorking->existSubIndex(0, 0x6310, 0x83), false);
    if (entries)
        QVERIFY(record(mWorking.get(), 0x6310, 0x80).name.endsWith(QLatin1String(" - external")));
    // The receive PDOs of external security devices come regardless.
    QVERIFY(mWorking->existIndex(0, 0x1447));
}

void TestEnergyBusController::chargerPosition_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("access");
    QTest::newRow("1") << 1 << "ro";
    QTest::newRow("3") << 3 << "rw";
}

// Writes "ro" into the control command entry first, because the template model is "rw" and an
// unchanged entry would otherwise pass as rewritten. The builder must then turn position 3 to "rw"
// and leave position 1 alone.
void TestEnergyBusController::chargerPosition()
{
    QFETCH(int, position);
    QFETCH(QString, access);
    build({QStringLiteral("Voltage Converter"), QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery")},
          {"ebc_max_dev_number", "4", "ebc_in_charger", "1"});
    // Starting from the existing record keeps the other columns as built; only the access type
    // differs when it is stored again.
    ObjectDataBase::SUBINDEX_DATA_T r = record(mWorking.get(), 0x6001, quint8(position));
    r.accesstype = QStringLiteral("ro");
    mWorking->addSubIndex(0, 0x6001, quint8(position), r);
    mBuilder.setChargerPosition(position);
    mBuilder.addEBCExternalDevices(mWorking.get(), mTemplate);
    QCOMPARE(record(mWorking.get(), 0x6001, quint8(position)).accesstype, access);
}

// The earlier builder places further devices straight after the listed ones, at sub-indices 4 to 6
// of 0x6000, and not from 0x80. With 6 - 3 = 3 devices, 0x1016, 0x1028 and the SDO clients have
// three entries each. One external battery (2 - 1) brings 0x1411; no external converter (1 - 1)
// means no 0x1401.
void TestEnergyBusController::earlierBuilderExample()
{
    const QStringList list{"1 EnergyBus Controller", "2 Battery", "3 Voltage Converter"};
    build({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery"), QStringLiteral("Voltage Converter")},
          {"ebc_max_dev_number", "6", "ebc_max_bat_number", "2", "ebc_max_vc_number", "1"});
    // addEBCSettings gets its list here as "position kind" texts, so the list must match the kinds
    // and the order passed to build.
    mBuilder.setDeviceEntries(list);
    mBuilder.addEBCSettings(mWorking.get(), mTemplate);
    QCOMPARE(heartbeatEntries(), 1);
    QCOMPARE(mWorking->getSubIndices(0, 0x1028, 1), (QList<quint8>{1, 2, 3}));
    QCOMPARE(mWorking->getSubIndexValue(0, 0x1028, 2), QStringLiteral("0x80000000"));
    QCOMPARE(mWorking->getIndices(0, 0x1280, 0x12FF), (QList<quint16>{0x1280, 0x1281, 0x1282}));
    QCOMPARE(record(mWorking.get(), 0x6000, 2).name, QStringLiteral("Battery"));
    QCOMPARE(record(mWorking.get(), 0x6000, 4).name, record(mTemplate, 0x6000, 1).name);
    QVERIFY(mWorking->existSubIndex(0, 0x6000, 6));
    QVERIFY(!mWorking->existSubIndex(0, 0x6000, 7));
    QVERIFY(mWorking->existSubIndex(0, 0x6100, 2));
    QVERIFY(!mWorking->existSubIndex(0, 0x6100, 3));
    QCOMPARE(record(mWorking.get(), 0x6002, 4).accesstype, QStringLiteral("rww"));
    QVERIFY(mWorking->existIndex(0, 0x1411));
    QVERIFY(!mWorking->existIndex(0, 0x1401));
}

// Both limits lie below the list: 1 - 3 = -2 devices and 1 - 2 = -1 batteries.
void TestEnergyBusController::earlierBuilderMaximumBelowList()
{
    build({QStringLiteral("EnergyBus Controller"), QStringLiteral("Battery"), QStringLiteral("Battery")},
          {"ebc_max_dev_number", "1", "ebc_max_bat_number", "1"});
    mBuilder.setDeviceEntries({"1 EnergyBus Controller", "2 Battery", "3 Battery"});
    mBuilder.addEBCSettings(mWorking.get(), mTemplate);
    // The differences count as 0: no heartbeat beyond 2, no receive PDOs.
    QCOMPARE(heartbeatEntries(), 0);
    QVERIFY(!mWorking->existIndex(0, 0x1411));
    QVERIFY(!mWorking->existSubIndex(0, 0x6000, 4));
}

// The moc output is included after the class because a Q_OBJECT class declared in a source file
// has no header for moc to process.
QTEST_MAIN(TestEnergyBusController)
#include "tst_energybuscontroller.moc"
