#ifndef DRAVIK_H
#define DRAVIK_H

#include "dravik_global.h"

// The library class of Dravik. Constructing one makes the frame types known
// to Qt's meta-type system under their names, so that they can travel
// through queued connections; the object may be destroyed at once.
class DRAVIK_EXPORT Dravik
{
public:
    Dravik();

    // Bytes that one CAN::CanRxMessage occupies in memory.
    static int getSizeOfCanStruct();
};

#endif // DRAVIK_H
