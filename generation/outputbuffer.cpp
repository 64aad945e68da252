#include "outputbuffer.h"

#include <QIODevice>
#include <QtEndian>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

quint64 load64(const void *at)
{
    quint64 value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

quint32 load32(const void *at)
{
    quint32 value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

#ifndef __SSE2__
// Whether the size bytes at data are all ASCII. Eight bytes are tested at a
// time, the last eight (overlapping) among them, so a short text costs a
// few instructions and no loop over single bytes.
bool isAscii(const uchar *data, int size)
{
    if (size >= 8) {
        quint64 any = load64(data + size - 8);
        for (int at = 0; at + 8 <= size; at += 8)
            any |= load64(data + at);
        return (any & 0x8080808080808080ull) == 0;
    }
    if (size >= 4)
        return ((load32(data) | load32(data + size - 4)) & 0x80808080u) == 0;
    uchar any = 0;
    for (int at = 0; at < size; ++at)
        any |= data[at];
    return any < 0x80;
}

// The same for size UTF-16 code units, four at a time.
bool isAscii(const ushort *chars, int size)
{
    if (size >= 4) {
        quint64 any = load64(chars + size - 4);
        for (int at = 0; at + 4 <= size; at += 4)
            any |= load64(chars + at);
        return (any & 0xFF80FF80FF80FF80ull) == 0;
    }
    ushort any = 0;
    for (int at = 0; at < size; ++at)
        any |= chars[at];
    return any < 0x80;
}

// Narrows size ASCII code units to bytes. A long text goes through a plain
// loop, which the compiler runs many units at a time; a short one four at a
// time: the low bytes of the four units are gathered into one 32-bit word.
void narrowAscii(char *out, const ushort *chars, int size)
{
    int at = 0;
    if (size >= 32) {
        for (; at < size; ++at)
            out[at] = char(chars[at]);
        return;
    }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    for (; at + 4 <= size; at += 4) {
        const quint64 units = load64(chars + at);
        const quint64 pairs = (units | (units >> 8)) & 0x0000FFFF0000FFFFull;
        const quint32 bytes = quint32(pairs | (pairs >> 16));
        std::memcpy(out + at, &bytes, sizeof bytes);
    }
#endif
    for (; at < size; ++at)
        out[at] = char(chars[at]);
}

bool narrowIfAscii(char *out, const ushort *chars, int size)
{
    if (!isAscii(chars, size))
        return false;
    narrowAscii(out, chars, size);
    return true;
}

bool copyIfAscii(char *out, const char *bytes, int size)
{
    if (!isAscii(reinterpret_cast<const uchar *>(bytes), size))
        return false;
    std::memcpy(out, bytes, size_t(size));
    return true;
}
#else
// Narrows size UTF-16 code units to bytes at out and tells whether they
// were all ASCII; out has room for size bytes. Where they were not, the
// bytes written are no text and must be written again. Eight units go at a
// time, the last eight overlapping the ones before; a text shorter than
// eight units goes one unit at a time.
bool narrowIfAscii(char *out, const ushort *chars, int size)
{
    if (size < 8) {
        ushort any = 0;
        for (int at = 0; at < size; ++at) {
            any |= chars[at];
            out[at] = char(chars[at]);
        }
        return any < 0x80;
    }
    const auto narrowEight = [out, chars](int at) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + at));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + at), _mm_packus_epi16(units, units));
        return units;
    };
    __m128i any = narrowEight(size - 8);
    for (int at = 0; at + 8 <= size; at += 8)
        any = _mm_or_si128(any, narrowEight(at));
    const __m128i high = _mm_and_si128(any, _mm_set1_epi16(short(0xFF80)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(high, _mm_setzero_si128())) == 0xFFFF;
}

// Copies size bytes to out and tells whether they were all ASCII: sixteen
// at a time, the last sixteen overlapping the ones before, a shorter text
// as two overlapping words.
bool copyIfAscii(char *out, const char *bytes, int size)
{
    if (size >= 16) {
        const auto copySixteen = [out, bytes](int at) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + at), block);
            return block;
        };
        __m128i any = copySixteen(size - 16);
        for (int at = 0; at + 16 <= size; at += 16)
            any = _mm_or_si128(any, copySixteen(at));
        return _mm_movemask_epi8(any) == 0;
    }
    if (size >= 8) {
        const quint64 first = load64(bytes);
        const quint64 last = load64(bytes + size - 8);
        std::memcpy(out, &first, sizeof first);
        std::memcpy(out + size - 8, &last, sizeof last);
        return ((first | last) & 0x8080808080808080ull) == 0;
    }
    if (size >= 4) {
        const quint32 first = load32(bytes);
        const quint32 last = load32(bytes + size - 4);
        std::memcpy(out, &first, sizeof first);
        std::memcpy(out + size - 4, &last, sizeof last);
        return ((first | last) & 0x80808080u) == 0;
    }
    uchar any = 0;
    for (int at = 0; at < size; ++at) {
        any |= uchar(bytes[at]);
        out[at] = bytes[at];
    }
    return any < 0x80;
}
#endif

// The count of decimal digits of value, which has at most maxDigits.
template <typename Unsigned>
int decimalDigits(Unsigned value, int maxDigits)
{
    int count = 1;
    for (Unsigned power = 10; count < maxDigits && value >= power; power *= 10)
        ++count;
    return count;
}

// Writes the decimal digits of value backwards, the last one before end.
template <typename Unsigned>
void writeDecimal(char *end, Unsigned value)
{
    do {
        *--end = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
}

} // namespace

void OutputBuffer::start(QIODevice *device, qint64 sizeHint)
{
    mDevice = device;
    mHandedOver = 0;
    mUsed = 0;
    mBuffer.resize(int(qBound<qint64>(64 * 1024, sizeHint + sizeHint / 8, kBlock + kBlock / 4)));
    mData = mBuffer.data();
    mCapacity = mBuffer.size();
}

void OutputBuffer::finish()
{
    if (mDevice && mUsed > 0)
        handOver();
    mDevice = nullptr;
    mUsed = 0;
    mBuffer.clear();
    mBuffer.squeeze();
    mData = nullptr;
    mCapacity = 0;
}

void OutputBuffer::grow(int count)
{
    const qint64 wanted = qMax<qint64>(qint64(mCapacity) * 2, qint64(mUsed) + count + 64 * 1024);
    mBuffer.resize(int(wanted));
    mData = mBuffer.data();
    mCapacity = mBuffer.size();
}

void OutputBuffer::handOver()
{
    // A failed write is remembered by the file and fails its commit.
    if (mDevice)
        mDevice->write(mData, mUsed);
    mHandedOver += mUsed;
    mUsed = 0;
}

// Most generated text is ASCII: it is narrowed straight into the buffer
// and tested in the same pass; anything else goes through the UTF-8
// converter, over what the pass left.
void OutputBuffer::append(const QChar *data, int size)
{
    if (size <= 0)
        return;
    if (narrowIfAscii(room(size), reinterpret_cast<const ushort *>(data), size)) {
        mUsed += size;
    } else {
        const QByteArray utf8 = QString::fromRawData(data, size).toUtf8();
        appendBytes(utf8.constData(), utf8.size());
    }
    handOverFullBlock();
}

OutputBuffer &OutputBuffer::appendLatin1(QLatin1String text)
{
    const int size = text.size();
    if (size <= 0) {
        // nothing to add
    } else if (copyIfAscii(room(size), text.data(), size)) {
        mUsed += size;
    } else {
        const QByteArray utf8 = QString(text).toUtf8();
        appendBytes(utf8.constData(), utf8.size());
    }
    handOverFullBlock();
    return *this;
}

OutputBuffer &OutputBuffer::number(quint64 value)
{
    // The digits are counted first and written backwards in place; a
    // number of 32 bits (most are) in 32-bit steps.
    const bool small = value <= 0xFFFFFFFFu;
    const int count = small ? decimalDigits(quint32(value), 10) : decimalDigits(value, 20);
    char *const end = room(count) + count;
    mUsed += count;
    if (small)
        writeDecimal(end, quint32(value));
    else
        writeDecimal(end, value);
    return *this;
}

OutputBuffer &OutputBuffer::number(qint64 value)
{
    if (value < 0) {
        *this << '-';
        return number(quint64(0) - quint64(value));
    }
    return number(quint64(value));
}

OutputBuffer &OutputBuffer::hex(quint32 value, int width)
{
    // The digits are counted first and written backwards in place, then
    // the padding zeros in front of them.
    static const char digits[] = "0123456789abcdef";
    int count = 1;
    while (count < 8 && (value >> (4 * count)) != 0)
        ++count;
    const int size = qMax(width, count);
    char *const begin = room(size);
    char *end = begin + size;
    mUsed += size;
    do {
        *--end = digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (end != begin)
        *--end = '0';
    return *this;
}

OutputBuffer &OutputBuffer::pad(int count)
{
    if (count > 0) {
        std::memset(room(count), ' ', size_t(count));
        mUsed += count;
    }
    return *this;
}
