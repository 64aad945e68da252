#ifndef STREAMRECORD_P_H
#define STREAMRECORD_P_H

// Internal to Dravik: the opening of every stream record of the library.

#include <QDataStream>

namespace DravikStream {

constexpr qint32 magicNumber = static_cast<qint32>(0xC0DE1EFFu);
constexpr qint16 version1 = 1;

inline void writeRecordHeader(QDataStream &stream)
{
    stream << magicNumber << version1;
}

// Reads the magic number and then the version. Returns false as soon as one
// of them differs (a read past the end gives 0, which differs as well); what
// has been read stays consumed and the stream status is left to the stream.
inline bool readRecordHeader(QDataStream &stream)
{
    qint32 magic = 0;
    stream >> magic;
    if (magic != magicNumber)
        return false;
    qint16 version = 0;
    stream >> version;
    return version == version1;
}

} // namespace DravikStream

#endif // STREAMRECORD_P_H
