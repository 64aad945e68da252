/*
 * Picks between a signal's bit size and its type's width: the narrowing test comes first, and a
 * width of 0 falls back to the bit size.
 */
#include "signalwidth.h"

#include "cohelper.h"

namespace SignalWidth {

bool isNarrowedSigned(quint16 dataType, quint16 bitSize)
{
    return COHelper::isSignedType(dataType) && bitSize > 0 && bitSize < COHelper::getDataLengthBits(dataType);
}

quint16 bits(quint16 dataType, quint16 bitSize)
{
    if (isNarrowedSigned(dataType, bitSize))
        return bitSize;
    const quint32 width = COHelper::getDataLengthBits(dataType);
    return width != 0 ? quint16(width) : bitSize;
}

} // namespace SignalWidth
