#include "dravik.h"

#include "canmessage.h"

// The size is part of the library's interface; the layout of the received
// frame (natural alignment, no padding beyond it) gives it on every target.
static_assert(sizeof(CAN::CanRxMessage) == 96, "unexpected layout of CAN::CanRxMessage");

Dravik::Dravik()
{
    // Registering a name a second time is harmless.
    qRegisterMetaType<CAN::CanRxMessage>("CAN::CanRxMessage");
    qRegisterMetaType<CAN::CanMessage>("CAN::CanMessage");
    qRegisterMetaType<CAN::CanState>("CAN::CanState");
}

int Dravik::getSizeOfCanStruct()
{
    return 96;
}
