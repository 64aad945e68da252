#ifndef CANNETWORK_H
#define CANNETWORK_H

#include "canmessage.h"
#include "dravik_global.h"

#include <QList>
#include <QObject>
#include <QString>

class GenericCANDevice;

// Abstract base of one CAN network (a bus with its protocol): identifier,
// display name, protocol type, validity and live flags, and the devices
// found on it.
//
// The network keeps plain pointers to its devices. It deletes them only in
// clearCanDevices(); adding a device does not make the network its parent,
// and destroying the network deletes no device.
class DRAVIK_EXPORT CANNetwork : public QObject
{
    Q_OBJECT

public:
    enum class CANNetworkType {
        CNT_Undefined = 0,
        CNT_CANopen = 1,
        CNT_J1939 = 2
    };
    Q_ENUM(CANNetworkType)

    enum class NetworkChangeType {
        DeviceAdded = 0
    };
    Q_ENUM(NetworkChangeType)

    explicit CANNetwork(unsigned int networkId, QObject *parent = nullptr);
    ~CANNetwork() override;

    unsigned int networkID() const { return networkId; }
    const QString &getName() const { return name; }
    // An empty text is ignored.
    void setName(const QString &newName);
    // The network's own list; callers may change it.
    QList<GenericCANDevice *> &getDeviceList() { return devices; }
    CANNetworkType getNetworkType() const { return networkType; }
    bool getIsValid() const { return valid; }
    // Stores the flag and emits sigValidityChanged, also when it is unchanged.
    void setIsValid(bool isValid);
    void setIsLive(bool isLive) { live = isLive; }

    // Lists the device and announces it. A device that is listed already is
    // not listed a second time, so clearCanDevices() deletes it once.
    void addCANDevice(GenericCANDevice *device);
    // Deletes every listed device and empties the list.
    void clearCanDevices();

    // Evaluates one frame received on this network.
    virtual void handleNetworkMessage(const CAN::CanRxMessage &message) = 0;
    // Text that names the network's protocol to a user.
    virtual QString getProtocolDescription() const = 0;

signals:
    void sigNetworkChanged(CANNetwork::NetworkChangeType changeType, QObject *pDevice = nullptr);
    void sigValidityChanged(bool isValid);
    // For derived networks; the base class never emits it.
    void sigRatingChanged(uchar rating);

protected:
    CANNetworkType networkType = CANNetworkType::CNT_Undefined;

private:
    QList<GenericCANDevice *> devices;
    unsigned int networkId = 0;
    QString name;
    bool valid = true;
    bool live = false;
};

#endif // CANNETWORK_H
