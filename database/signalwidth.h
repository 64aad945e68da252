#ifndef SIGNALWIDTH_H
#define SIGNALWIDTH_H

// The bits a signal (an SPN of a J1939 line, a data element of a raw CAN
// line) takes in its message, as every writer of its layout takes them:
// the mapping tables of the generated sources, the DBC writer, the model
// check and the editors' counts.
//
// A signal of a fixed-width data type takes the type's width, one of a
// type without a fixed width (texts, octet strings) its bit size. A signed
// signal is held in the smallest of INTEGER8, 16, 32 and 64 that holds it
// and keeps its own width as bit size where the type is wider: a signed
// DBC signal of 12 bits is an INTEGER16 of bit size 12 and takes 12 bits;
// the stack extends its sign into the variable.

#include <QtGlobal>

namespace SignalWidth {

// Whether the signal is a signed integer narrower than its data type: a
// bit size from 1 to below the type's width.
bool isNarrowedSigned(quint16 dataType, quint16 bitSize);

// The signal's bits in its message; 0 where neither the type nor the bit
// size gives any.
quint16 bits(quint16 dataType, quint16 bitSize);

} // namespace SignalWidth

#endif // SIGNALWIDTH_H
