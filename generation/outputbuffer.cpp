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

void OutputBuffer::append(const QChar *data, int size)
{
    if (size <= 0)
        return;
    // One pass: the characters are copied while they are ASCII; a text
    // with others is converted as a whole instead.
    const int start = mBuffer.size();
    mBuffer.resize(start + size);
    char *out = mBuffer.data() + start;
    int at = 0;
    for (; at < size; ++at) {
        const ushort c = data[at].unicode();
        if (c >= 0x80)
            break;
        out[at] = char(c);
    }
    if (at < size) {
        mBuffer.resize(start);
        mBuffer += QString::fromRawData(data, size).toUtf8();
    }
    handOverFullBlock();
}

OutputBuffer &OutputBuffer::operator<<(QLatin1String text)
{
    const char *data = text.data();
    int at = 0;
    while (at < text.size() && uchar(data[at]) < 0x80)
        ++at;
    if (at == text.size())
        mBuffer.append(data, text.size());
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
