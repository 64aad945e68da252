/*
 * Builds frames, extracts byte ranges from them and moves both frame types to and from a
 * QDataStream. Each writer puts a record header before its fields, and each reader passes on to
 * deserializeVersion1() only when the header is accepted. The order of fields in a writer and its
 * reader must stay identical, since the stream carries no field names.
 */
#include "canmessage.h"

#include "streamrecord_p.h"

#include <algorithm>
#include <cstring>

namespace CAN {

namespace {

int clampedLength(unsigned int count)
{
    // Compared while still unsigned: 4294967295 becomes 64, where an earlier cast to int would
    // give -1.
    return static_cast<int>(std::min<unsigned int>(count, CanMessage::maxDataLength));
}

} // namespace

CanMessage::CanMessage(unsigned int identifier, unsigned int byteCount, unsigned char *bytes)
    : id(identifier)
{
    const int n = clampedLength(byteCount);
    length = static_cast<quint8>(n);
    // With null bytes the length is still set and the data stays zero from its initialisers.
    if (bytes && n > 0)
        std::memcpy(data, bytes, static_cast<size_t>(n));
}

QByteArray CanMessage::dataToByteArray(int from, int to, bool append) const
{
    QByteArray result;
    if (to == -1)
        to = clampedLength(length);
    from = std::max(from, 0);
    to = std::min(to, maxDataLength);
    // For data 01 02 03, from 0 and to 2 give 01 02, or 02 01 when prepending. An empty or
    // reversed range gives an empty array.
    for (int i = from; i < to; ++i) {
        const char byte = static_cast<char>(data[i]);
        if (append)
            result.append(byte);
        else
            result.prepend(byte);
    }
    return result;
}

void CanMessage::deserializeVersion1(QDataStream &stream)
{
    qint8 count = 0;
    stream >> count;
    // The count is stored signed: a byte of 200 arrives as -56 and is turned back into 200, of
    // which 64 are kept and 136 skipped.
    const int total = static_cast<quint8>(count);
    const int kept = clampedLength(static_cast<unsigned int>(total));
    length = static_cast<quint8>(kept);
    // Bytes missing at the end of the stream leave the old data in place.
    if (kept > 0)
        stream.readRawData(reinterpret_cast<char *>(data), kept);
    // Bytes of an oversize record beyond the data array are skipped so the
    // fields that follow are read from their own place.
    if (total > kept)
        stream.skipRawData(total - kept);
    stream >> flag2 >> id >> flag1 >> flag5 >> flag3 >> flag4 >> flag6;
}

QDataStream &operator<<(QDataStream &stream, const CanMessage &message)
{
    const int n = clampedLength(message.length);
    DravikStream::writeRecordHeader(stream);
    stream << static_cast<qint8>(n);
    if (n > 0)
        stream.writeRawData(reinterpret_cast<const char *>(message.data), n);
    stream << message.flag2 << message.id << message.flag1 << message.flag5
           << message.flag3 << message.flag4 << message.flag6;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, CanMessage &message)
{
    // If the header is refused, the message keeps its previous contents.
    if (DravikStream::readRecordHeader(stream))
        message.deserializeVersion1(stream);
    return stream;
}

void CanRxMessage::deserializeVersion1(QDataStream &stream)
{
    stream >> auxInt >> auxShort >> auxFlag;
    stream >> timeStamp;
    // The time stamp and the frame each bring a record header of their own, checked by their own
    // operators.
    stream >> message;
}

QDataStream &operator<<(QDataStream &stream, const CanRxMessage &message)
{
    DravikStream::writeRecordHeader(stream);
    stream << message.auxInt << message.auxShort << message.auxFlag;
    stream << message.timeStamp << message.message;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, CanRxMessage &message)
{
    if (DravikStream::readRecordHeader(stream))
        message.deserializeVersion1(stream);
    return stream;
}

} // namespace CAN
