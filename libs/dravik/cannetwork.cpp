#include "cannetwork.h"

#include "genericcandevice.h"

#include <QSet>

#include <utility>

CANNetwork::CANNetwork(unsigned int networkId, QObject *parent)
    : QObject(parent),
      networkId(networkId),
      name(QStringLiteral("Network %1").arg(networkId))
{
}

CANNetwork::~CANNetwork() = default;

void CANNetwork::setName(const QString &newName)
{
    if (!newName.isEmpty())
        name = newName;
}

void CANNetwork::setIsValid(bool isValid)
{
    valid = isValid;
    emit sigValidityChanged(valid);
}

void CANNetwork::addCANDevice(GenericCANDevice *device)
{
    if (devices.contains(device))
        return;
    devices.append(device);
    emit sigNetworkChanged(NetworkChangeType::DeviceAdded, device);
}

void CANNetwork::clearCanDevices()
{
    // Take the list first: a device's destructor must not see a half-cleared
    // list of its network. A pointer that a caller listed twice through
    // getDeviceList() is deleted once.
    const QList<GenericCANDevice *> listed = std::exchange(devices, {});
    QSet<GenericCANDevice *> deleted;
    for (GenericCANDevice *device : listed) {
        if (!device || deleted.contains(device))
            continue;
        deleted.insert(device);
        delete device;
    }
}
