#ifndef MANAGEDSIGNALARRAYS_H
#define MANAGEDSIGNALARRAYS_H

#include <QtGlobal>

#include "cantypes.h"

// The typed arrays in which the embedded J1939 stack keeps managed signals
// (SPNs and raw CAN data elements of implementation kind 0).
namespace ManagedSignalArrays {

// Family name of the array that keeps a managed signal of the data type
// ("u8", "i8", "u16", "i16", "u32", "i32", "u64"); null for a type the
// stack keeps in no array (REAL32, texts, DOMAIN, time and the wider
// signed types).
inline const char *arrayOf(quint16 type)
{
    switch (type) {
    case CAN::BOOLEAN:
    case CAN::UNSIGNED8:
        return "u8";
    case CAN::INTEGER8:
        return "i8";
    case CAN::UNSIGNED16:
        return "u16";
    case CAN::INTEGER16:
        return "i16";
    case CAN::UNSIGNED24:
    case CAN::UNSIGNED32:
    case 117: // 19 bits
    case 118: // 18 bits
    case 119: // 21 bits
    case 129: // 29 bits
        return "u32";
    case CAN::INTEGER24:
    case CAN::INTEGER32:
        return "i32";
    case CAN::UNSIGNED40:
    case CAN::UNSIGNED48:
    case CAN::UNSIGNED56:
    case CAN::UNSIGNED64:
        return "u64";
    default:
        if (type >= 100 && type <= 105) // 2 to 7 bits
            return "u8";
        if (type >= 106 && type <= 112) // 9 to 15 bits
            return "u16";
        return nullptr;
    }
}

} // namespace ManagedSignalArrays

#endif // MANAGEDSIGNALARRAYS_H
