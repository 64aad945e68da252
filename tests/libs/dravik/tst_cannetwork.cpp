/*
 * Checks the base behaviour of CANNetwork and GenericCANDevice through two minimal subclasses
 * whose overrides return fixed text or do nothing. Signal spies record what a network or device
 * announces, while a counter that the test device increments in its destructor shows when devices
 * are really deleted. Together the tests fix the ownership rule: a network deletes its listed
 * devices when clearCanDevices() is called, but not when it is itself destroyed. Each test builds
 * its own objects, so only the meta-type registration in initTestCase() is shared.
 */
#include "cannetwork.h"
#include "genericcandevice.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

class TestDevice : public GenericCANDevice
{
    Q_OBJECT

public:
    // The counter is borrowed, not owned, and must outlive the device because the destructor
    // writes to it. Without one, deletions simply go uncounted.
    explicit TestDevice(int *destroyedCount = nullptr, QObject *parent = nullptr)
        : GenericCANDevice(parent), destroyedCount(destroyedCount)
    {
    }
    ~TestDevice() override
    {
        if (destroyedCount)
            ++*destroyedCount;
    }
    QString getDeviceDescription() const override { return QStringLiteral("test device"); }
    void resetDevice() override {}

private:
    int *destroyedCount;
};

class TestNetwork : public CANNetwork
{
    Q_OBJECT

public:
    using CANNetwork::CANNetwork;
    void handleNetworkMessage(const CAN::CanRxMessage &) override {}
    QString getProtocolDescription() const override { return QStringLiteral("test"); }
};

} // namespace

class tst_CanNetwork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void networkDefaults();
    void networkName();
    void validitySignal();
    void addDeviceAnnounces();
    void addSameDeviceTwice();
    void clearDeletesDevices();
    void destroyingNetworkKeepsDevices();
    void deviceDefaults();
    void baseDeviceIgnoresFrames();
};

void tst_CanNetwork::initTestCase()
{
    // Runs once before the other tests. Signal spies keep arguments as QVariant values, which
    // requires these enum types to be known to the meta-type system.
    qRegisterMetaType<CANNetwork::NetworkChangeType>();
    qRegisterMetaType<GenericCANDevice::DeviceEvent>();
}

void tst_CanNetwork::networkDefaults()
{
    TestNetwork network(7);
    QCOMPARE(network.networkID(), 7u);
    // The default name is built from the ID, so ID 7 gives "Network 7".
    QCOMPARE(network.getName(), QStringLiteral("Network 7"));
    QCOMPARE(network.getNetworkType(), CANNetwork::CANNetworkType::CNT_Undefined);
    QVERIFY(network.getIsValid());
    QVERIFY(network.getDeviceList().isEmpty());

    // The enumerations are known to the meta-object system as scoped enums.
    const QMetaEnum type = QMetaEnum::fromType<CANNetwork::CANNetworkType>();
    QVERIFY(type.isScoped());
    // keyToValue() returns -1 for an unknown key, so this pins both the enumerator's name and its
    // number.
    QCOMPARE(type.keyToValue("CNT_J1939"), 2);
    QVERIFY(QMetaEnum::fromType<CANNetwork::NetworkChangeType>().isScoped());
    QVERIFY(QMetaEnum::fromType<GenericCANDevice::DeviceEvent>().isScoped());
    QCOMPARE(QMetaEnum::fromType<GenericCANDevice::DeviceEvent>().keyToValue("DeviceLostDetected"), 1);
}

void tst_CanNetwork::networkName()
{
    TestNetwork network(1);
    network.setName(QStringLiteral("Body bus"));
    QCOMPARE(network.getName(), QStringLiteral("Body bus"));
    // An empty name is ignored and the previous one stays, unlike GenericCANDevice::setName(),
    // which accepts it.
    network.setName(QString());
    QCOMPARE(network.getName(), QStringLiteral("Body bus"));
}

void tst_CanNetwork::validitySignal()
{
    TestNetwork network(1);
    QSignalSpy spy(&network, &CANNetwork::sigValidityChanged);
    network.setIsValid(true); // unchanged, still announced
    network.setIsValid(false);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QVERIFY(!network.getIsValid());

    // This spy is created after the validity changes, so its zero count speaks only for
    // setIsLive().
    QSignalSpy changes(&network, &CANNetwork::sigNetworkChanged);
    network.setIsLive(true);
    QCOMPARE(changes.count(), 0);
}

void tst_CanNetwork::addDeviceAnnounces()
{
    TestNetwork network(1);
    TestDevice device;
    QSignalSpy spy(&network, &CANNetwork::sigNetworkChanged);
    QList<CANNetwork::NetworkChangeType> shortForm;
    // The signal is also declared without its device argument.
    QVERIFY(network.metaObject()->indexOfSignal("sigNetworkChanged(CANNetwork::NetworkChangeType)") >= 0);
    // A slot may take fewer arguments than the signal, so this lambda receives the change type
    // alone.
    connect(&network, &CANNetwork::sigNetworkChanged, this,
            [&shortForm](CANNetwork::NetworkChangeType change) { shortForm.append(change); });

    network.addCANDevice(&device);
    QCOMPARE(network.getDeviceList(), QList<GenericCANDevice *>{&device});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<CANNetwork::NetworkChangeType>(),
             CANNetwork::NetworkChangeType::DeviceAdded);
    // The device argument is read back as a QObject pointer, which QVariant can produce from a
    // pointer to a derived class.
    QCOMPARE(spy.at(0).at(1).value<QObject *>(), static_cast<QObject *>(&device));
    QCOMPARE(shortForm, QList<CANNetwork::NetworkChangeType>{CANNetwork::NetworkChangeType::DeviceAdded});
    // The list is returned by reference, so this empties the network's own list. The device is
    // declared after the network and dies first, which would otherwise leave a dangling pointer
    // listed.
    network.getDeviceList().clear(); // the device lives on the stack
}

void tst_CanNetwork::addSameDeviceTwice()
{
    int destroyed = 0;
    TestNetwork network(1);
    auto *device = new TestDevice(&destroyed);
    QSignalSpy spy(&network, &CANNetwork::sigNetworkChanged);
    network.addCANDevice(device);
    // The second add is dropped silently: the list keeps one entry and no second signal is sent.
    network.addCANDevice(device);
    QCOMPARE(network.getDeviceList().size(), 1);
    QCOMPARE(spy.count(), 1);

    // Even when a caller lists it twice through the open list.
    network.getDeviceList().append(device);
    // The list now holds the same pointer twice, yet clearing must delete it once; a count of 2
    // would mean a double delete.
    network.clearCanDevices();
    QCOMPARE(destroyed, 1);
}

void tst_CanNetwork::clearDeletesDevices()
{
    int destroyed = 0;
    TestNetwork network(1);
    network.clearCanDevices(); // nothing listed: nothing happens
    QCOMPARE(destroyed, 0);

    QPointer<TestDevice> first = new TestDevice(&destroyed);
    QPointer<TestDevice> second = new TestDevice(&destroyed);
    network.addCANDevice(first);
    network.addCANDevice(nullptr); // listed, skipped when clearing
    network.addCANDevice(second);
    // The null entry counts towards the size, so three entries lead to only two deletions below.
    QCOMPARE(network.getDeviceList().size(), 3);

    // Attached after the adds, so the zero count below shows that clearing itself announces
    // nothing.
    QSignalSpy spy(&network, &CANNetwork::sigNetworkChanged);
    network.clearCanDevices();
    // No event loop runs between the call and this check, so the devices must be deleted directly,
    // not through deleteLater().
    QCOMPARE(destroyed, 2);
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
    QVERIFY(network.getDeviceList().isEmpty());
    QCOMPARE(spy.count(), 0);
}

void tst_CanNetwork::destroyingNetworkKeepsDevices()
{
    int destroyed = 0;
    auto *device = new TestDevice(&destroyed);
    {
        TestNetwork network(3);
        network.addCANDevice(device);
        // Adding does not make the network the QObject parent, which would delete the device at
        // the end of this scope. Whoever adds a device must therefore clear the list or delete the
        // device.
        QVERIFY(device->parent() == nullptr);
    }
    QCOMPARE(destroyed, 0);
    delete device;
    QCOMPARE(destroyed, 1);
}

void tst_CanNetwork::deviceDefaults()
{
    TestDevice device;
    QVERIFY(device.name().isEmpty());
    QVERIFY(!device.getIsRelevant());
    QCOMPARE(device.getCANDeviceType(), 0);

    device.setName(QStringLiteral("Drive"));
    QCOMPARE(device.name(), QStringLiteral("Drive"));
    device.setName(QString());
    QVERIFY(device.name().isEmpty());
    device.setIsRelevant(true);
    QVERIFY(device.getIsRelevant());
}

void tst_CanNetwork::baseDeviceIgnoresFrames()
{
    TestDevice device;
    device.setName(QStringLiteral("Drive"));
    QSignalSpy data(&device, &GenericCANDevice::sigDeviceDataChanged);
    QSignalSpy events(&device, &GenericCANDevice::sigDeviceEventOccured);
    CAN::CanRxMessage frame;
    frame.message.id = 0x181;
    // TestDevice does not override handleCANMessage(), so the inherited handling runs: it emits
    // neither signal and leaves name and relevance as they were.
    device.handleCANMessage(frame);
    QCOMPARE(data.count(), 0);
    QCOMPARE(events.count(), 0);
    QCOMPARE(device.name(), QStringLiteral("Drive"));
    QVERIFY(!device.getIsRelevant());
}

// The .moc include below is needed because the Q_OBJECT classes are defined in this source file
// rather than in a header.
QTEST_MAIN(tst_CanNetwork)
#include "tst_cannetwork.moc"
