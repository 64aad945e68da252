#ifndef TABLEKEYS_H
#define TABLEKEYS_H

// The ranges of the integer keys of the project's tables: a stored key
// outside its range names no entry. The writers and the readers of a
// project's rows (the text form, the generic setters) take them from here,
// so that what one writes the other reads.

#include <QtGlobal>

namespace TableKeys {

constexpr qint64 kMaxObjectIndex = 0xFFFF;
constexpr qint64 kMaxSubIndex = 0xFF;
// A UDS service id is a byte.
constexpr qint64 kMaxServiceId = 0xFF;
// A line of the Nodes table (real lines and the clipboard and staging
// lines beyond them).
constexpr qint64 kMaxLine = 255;

constexpr bool inRange(qint64 key, qint64 max)
{
    return key >= 0 && key <= max;
}

} // namespace TableKeys

#endif // TABLEKEYS_H
