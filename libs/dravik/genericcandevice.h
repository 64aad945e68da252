#ifndef GENERICCANDEVICE_H
#define GENERICCANDEVICE_H

#include "canmessage.h"
#include "dravik_global.h"

#include <QObject>
#include <QString>

// Abstract base of one device on a CAN network: a name, a relevance flag and
// a device type that the derived class sets. Frames reach the device through
// handleCANMessage(); derived classes announce changed data and device
// events through the signals.
class DRAVIK_EXPORT GenericCANDevice : public QObject
{
    Q_OBJECT

public:
    enum class DeviceEvent {
        MultipleDevicesDetected = 0,
        DeviceLostDetected = 1
    };
    Q_ENUM(DeviceEvent)

    explicit GenericCANDevice(QObject *parent = nullptr);
    ~GenericCANDevice() override;

    QString name() const { return deviceName; }
    // Replaces the name, also with an empty text.
    void setName(QString newName) { deviceName = newName; }

    // Does nothing here; derived devices evaluate the frame.
    virtual void handleCANMessage(const CAN::CanRxMessage &message);

    int getCANDeviceType() const { return deviceType; }
    bool getIsRelevant() const { return relevant; }
    void setIsRelevant(bool isRelevant) { relevant = isRelevant; }

    // Text that describes the device to a user.
    virtual QString getDeviceDescription() const = 0;
    // Returns the device to the state it had before any frame arrived.
    virtual void resetDevice() = 0;

signals:
    void sigDeviceDataChanged();
    void sigDeviceEventOccured(GenericCANDevice::DeviceEvent deviceEvent);

protected:
    QString deviceName;
    bool relevant = false;
    // Set by the derived class; 0 until it does.
    int deviceType = 0;
};

#endif // GENERICCANDEVICE_H
