#include "outputbuffer.h"

#include <QIODevice>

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

// Most generated text is ASCII. Whether a text is, is told by an OR over
// all of it, and the copy narrows each character: two loops without an
// early exit, which the compiler runs many characters at a time.
void OutputBuffer::append(const QChar *data, int size)
{
    if (size <= 0)
        return;
    const ushort *chars = reinterpret_cast<const ushort *>(data);
    ushort any = 0;
    for (int at = 0; at < size; ++at)
        any |= chars[at];
    if (any < 0x80) {
        char *out = room(size);
        for (int at = 0; at < size; ++at)
            out[at] = char(chars[at]);
        mUsed += size;
    } else {
        const QByteArray utf8 = QString::fromRawData(data, size).toUtf8();
        appendBytes(utf8.constData(), utf8.size());
    }
    handOverFullBlock();
}

OutputBuffer &OutputBuffer::operator<<(QLatin1String text)
{
    const uchar *data = reinterpret_cast<const uchar *>(text.data());
    const int size = text.size();
    uchar any = 0;
    for (int at = 0; at < size; ++at)
        any |= data[at];
    if (any < 0x80) {
        appendBytes(text.data(), size);
    } else {
        const QByteArray utf8 = QString(text).toUtf8();
        appendBytes(utf8.constData(), utf8.size());
    }
    handOverFullBlock();
    return *this;
}

OutputBuffer &OutputBuffer::number(quint64 value)
{
    char digits[20];
    int count = 0;
    do {
        digits[19 - count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    appendBytes(digits + 20 - count, count);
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
    static const char digits[] = "0123456789abcdef";
    char buffer[8];
    int count = 0;
    do {
        buffer[7 - count++] = digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    if (width > count) {
        std::memset(room(width - count), '0', size_t(width - count));
        mUsed += width - count;
    }
    appendBytes(buffer + 8 - count, count);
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
