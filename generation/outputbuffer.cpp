#include "outputbuffer.h"

#include <QIODevice>

void OutputBuffer::start(QIODevice *device, qint64 sizeHint)
{
    mDevice = device;
    mHandedOver = 0;
    mBuffer.resize(0);
    mBuffer.reserve(int(qBound<qint64>(64 * 1024, sizeHint + sizeHint / 8, kBlock + kBlock / 4)));
}

void OutputBuffer::finish()
{
    if (mDevice && !mBuffer.isEmpty())
        handOver();
    mDevice = nullptr;
    mBuffer.clear();
    mBuffer.squeeze();
}

void OutputBuffer::handOver()
{
    // A failed write is remembered by the file and fails its commit.
    if (mDevice)
        mDevice->write(mBuffer.constData(), mBuffer.size());
    mHandedOver += mBuffer.size();
    mBuffer.resize(0);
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
        const int start = mBuffer.size();
        mBuffer.resize(start + size);
        char *out = mBuffer.data() + start;
        for (int at = 0; at < size; ++at)
            out[at] = char(chars[at]);
    } else {
        mBuffer += QString::fromRawData(data, size).toUtf8();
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
    if (any < 0x80)
        mBuffer.append(text.data(), size);
    else
        mBuffer += QString(text).toUtf8();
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
    mBuffer.append(digits + 20 - count, count);
    return *this;
}

OutputBuffer &OutputBuffer::number(qint64 value)
{
    if (value < 0) {
        mBuffer.append('-');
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
    for (int i = count; i < width; ++i)
        mBuffer.append('0');
    mBuffer.append(buffer + 8 - count, count);
    return *this;
}

OutputBuffer &OutputBuffer::pad(int count)
{
    if (count > 0)
        mBuffer.append(count, ' ');
    return *this;
}
