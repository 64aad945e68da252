/*
 * Gives the abstract device its construction and a default handler that ignores the frame.
 */
#include "genericcandevice.h"

GenericCANDevice::GenericCANDevice(QObject *parent)
    : QObject(parent)
{
}

GenericCANDevice::~GenericCANDevice() = default;

void GenericCANDevice::handleCANMessage(const CAN::CanRxMessage &message)
{
    Q_UNUSED(message)
}
