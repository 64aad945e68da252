#ifndef OUTPUTBUFFER_H
#define OUTPUTBUFFER_H

#include <QByteArray>
#include <QLatin1String>
#include <QString>

#include <cstring>

class QIODevice;

// The text of one output file gathered as UTF-8 bytes and handed to the
// file in large blocks. Most generated text is ASCII: it is copied byte by
// byte without a converter, and numbers are formatted straight into the
// buffer, so a row costs no temporary strings. The buffer is used again
// after each block, so a large file costs no large allocation. A failed
// write is remembered by the device (see the generators' output files).
class OutputBuffer
{
public:
    OutputBuffer() = default;
    OutputBuffer(const OutputBuffer &) = delete;
    OutputBuffer &operator=(const OutputBuffer &) = delete;

    // The buffer goes to the device in blocks of this size.
    static constexpr int kBlock = 1024 * 1024;

    // Starts a file; the buffer gets room for sizeHint bytes (at least
    // 64 KB, at most a little more than one block).
    void start(QIODevice *device, qint64 sizeHint = 0);
    // Hands what is buffered to the device and keeps the buffer.
    void flush()
    {
        if (mUsed > 0)
            handOver();
    }
    // Hands the rest to the device and releases the buffer; the device
    // stays open.
    void finish();
    bool isActive() const { return mDevice != nullptr; }

    OutputBuffer &operator<<(const QString &text)
    {
        append(text.constData(), text.size());
        return *this;
    }
    // A text of 8 to 16 characters (most of those given as literals) is
    // copied here as two overlapping words; another one, or one that is not
    // ASCII, by appendLatin1.
    OutputBuffer &operator<<(QLatin1String text)
    {
        const int size = text.size();
        if (size >= 8 && size <= 16 && mUsed + 16 <= mCapacity) {
            quint64 first;
            quint64 last;
            std::memcpy(&first, text.data(), sizeof first);
            std::memcpy(&last, text.data() + size - 8, sizeof last);
            if (((first | last) & 0x8080808080808080ull) == 0) {
                std::memcpy(mData + mUsed, &first, sizeof first);
                std::memcpy(mData + mUsed + size - 8, &last, sizeof last);
                mUsed += size;
                handOverFullBlock();
                return *this;
            }
        }
        return appendLatin1(text);
    }
    OutputBuffer &operator<<(const char *text) { return *this << QLatin1String(text); }
    // An ASCII literal of the program (`out.literal("u, ")`), copied as its
    // bytes: its size is known where it is written, so the copy is a few
    // moves and no test.
    template <int N>
    OutputBuffer &literal(const char (&text)[N])
    {
        appendBytes(text, N - 1);
        handOverFullBlock();
        return *this;
    }
    OutputBuffer &operator<<(char c)
    {
        *room(1) = c;
        ++mUsed;
        return *this;
    }
    // Numbers go through number(): none is taken for a character.
    OutputBuffer &operator<<(signed char) = delete;
    OutputBuffer &operator<<(unsigned char) = delete;
    OutputBuffer &operator<<(short) = delete;
    OutputBuffer &operator<<(unsigned short) = delete;
    OutputBuffer &operator<<(int) = delete;
    OutputBuffer &operator<<(unsigned) = delete;
    OutputBuffer &operator<<(long) = delete;
    OutputBuffer &operator<<(unsigned long) = delete;
    OutputBuffer &operator<<(long long) = delete;
    OutputBuffer &operator<<(unsigned long long) = delete;

    // A decimal number.
    OutputBuffer &number(qint64 value);
    OutputBuffer &number(quint64 value);
    OutputBuffer &number(int value) { return number(qint64(value)); }
    // One digit (most sub-indices and many positions) is written here.
    OutputBuffer &number(uint value)
    {
        if (value < 10 && mUsed < mCapacity) {
            mData[mUsed++] = char('0' + value);
            return *this;
        }
        return number(quint64(value));
    }
    // The number in at least width lower-case hexadecimal digits, padded
    // with zeros, without prefix (as CText::hex).
    OutputBuffer &hex(quint32 value, int width);
    // count blanks.
    OutputBuffer &pad(int count);

    // Bytes of the file gathered so far (written and buffered).
    qint64 size() const { return mHandedOver + mUsed; }

    // For a writer that forms a piece in place: room for count bytes at the
    // end, of which commit takes the first used; what is not committed is
    // not written.
    char *reserve(int count) { return room(count); }
    void commit(int used)
    {
        mUsed += used;
        handOverFullBlock();
    }

private:
    // Room for count more bytes at the end of what is gathered; the caller
    // writes them and counts them into mUsed.
    char *room(int count)
    {
        if (mUsed + count > mCapacity)
            grow(count);
        return mData + mUsed;
    }
    void grow(int count);
    void appendBytes(const char *data, int size)
    {
        if (size <= 0)
            return;
        std::memcpy(room(size), data, size_t(size));
        mUsed += size;
    }
    void append(const QChar *data, int size);
    OutputBuffer &appendLatin1(QLatin1String text);
    void handOverFullBlock()
    {
        if (mUsed >= kBlock)
            handOver();
    }
    void handOver();

    QIODevice *mDevice = nullptr;
    // The storage: mCapacity bytes at mData, of which the first mUsed are
    // gathered text.
    QByteArray mBuffer;
    char *mData = nullptr;
    int mUsed = 0;
    int mCapacity = 0;
    qint64 mHandedOver = 0;
};

#endif // OUTPUTBUFFER_H
