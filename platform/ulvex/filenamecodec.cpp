/*
 * Converts between bytes and text as UTF-8 without losing bytes that are not valid UTF-8. Decoding
 * turns such a byte into a lone low surrogate, which valid UTF-8 can never yield, and encoding
 * turns that surrogate back into the byte, so bytes decoded and encoded again come out unchanged.
 * fromBytes and toBytes use the codec directly and need no earlier install, which makes it the
 * locale codec where that was plain UTF-8.
 */
#include "filenamecodec.h"

#include <QTextCodec>

#include <mutex>

namespace {

constexpr ushort kEscapeBase = 0xDC00; // byte b (0x80 to 0xFF) <-> U+DC00 + b

// Length of the sequence that a lead byte starts; 0 for a byte that starts
// none.
int sequenceLength(uchar lead)
{
    // 0xC0 and 0xC1 could only start overlong forms, and leads from 0xF5 up would pass U+10FFFF,
    // so neither starts a sequence.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether byte (at position 1 to 3 of a sequence led by lead) may stand
// there in valid UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF.
bool validFollower(uchar lead, int position, uchar byte)
{
    if ((byte & 0xC0) != 0x80)
        return false;
    // Only the second byte has a range that depends on the lead. After 0xE0, for example, a byte
    // below 0xA0 would encode a code under U+0800, which fits in two bytes.
    if (position != 1)
        return true;
    switch (lead) {
    case 0xE0: return byte >= 0xA0;
    case 0xED: return byte <= 0x9F;
    case 0xF0: return byte >= 0x90;
    case 0xF4: return byte <= 0x8F;
    default: return true;
    }
}

class ByteKeepingUtf8Codec : public QTextCodec
{
public:
    QByteArray name() const override { return QByteArrayLiteral("UTF-8 (bytes kept)"); }
    // No registered number: codecForMib(106) stays the plain UTF-8 codec.
    int mibEnum() const override { return 2999106; }

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override
    {
        // Bytes of a sequence cut at the end of the previous chunk.
        QByteArray bytes;
        // The state holds up to three bytes, the first in the lowest 8 bits. A chunk ending in E2
        // 82 leaves 0x82E2 and a count of 2; when the next chunk starts with AC, the joined bytes
        // give U+20AC.
        if (state && state->remainingChars > 0) {
            for (int i = 0; i < state->remainingChars; ++i)
                bytes += char((state->state_data[0] >> (8 * i)) & 0xFF);
            state->remainingChars = 0;
            state->state_data[0] = 0;
        }
        bytes.append(in, length);
        const uchar *d = reinterpret_cast<const uchar *>(bytes.constData());
        const int size = bytes.size();
        QString result;
        result.reserve(size);
        int i = 0;
        while (i < size) {
            const uchar lead = d[i];
            if (lead < 0x80) {
                result += QChar(ushort(lead));
                ++i;
                continue;
            }
            const int n = sequenceLength(lead);
            // Counts the lead and the followers accepted so far; 0 means the byte cannot start a
            // sequence.
            int valid = n > 0 ? 1 : 0;
            while (valid > 0 && valid < n && i + valid < size && validFollower(lead, valid, d[i + valid]))
                ++valid;
            if (n > 0 && valid == n) {
                // The mask strips the length bits of the lead: for n = 3 it is 0x0F, so E2 gives
                // 2, and 82 and AC extend that to 0x20AC.
                uint code = lead & (0xFF >> (n + 1));
                for (int k = 1; k < n; ++k)
                    code = (code << 6) | (d[i + k] & 0x3F);
                if (code > 0xFFFF) {
                    result += QChar(QChar::highSurrogate(code));
                    result += QChar(QChar::lowSurrogate(code));
                } else {
                    result += QChar(ushort(code));
                }
                i += n;
                continue;
            }
            // Holds only if the input ends inside a sequence that is valid so far. Without a state
            // there is no next chunk, and these bytes are kept one by one below.
            if (n > 0 && i + valid == size && state) {
                // A sequence that may go on in the next chunk.
                for (int k = 0; k < valid; ++k)
                    state->state_data[0] |= uint(d[i + k]) << (8 * k);
                state->remainingChars = valid;
                break;
            }
            // A byte that is no part of valid UTF-8 is kept as itself.
            result += QChar(ushort(kEscapeBase + lead));
            // Steps over the lead alone, so the bytes after it are examined afresh: E2 41 gives
            // U+DCE2 and then "A".
            ++i;
        }
        return result;
    }

    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override
    {
        QByteArray result;
        result.reserve(length * 3);
        ushort pendingHigh = 0;
        if (state && state->remainingChars > 0) {
            pendingHigh = ushort(state->state_data[0]);
            state->remainingChars = 0;
            state->state_data[0] = 0;
        }
        auto appendCode = [&result](uint code) {
            if (code < 0x80) {
                result += char(code);
            } else if (code < 0x800) {
                result += char(0xC0 | (code >> 6));
                result += char(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                result += char(0xE0 | (code >> 12));
                result += char(0x80 | ((code >> 6) & 0x3F));
                result += char(0x80 | (code & 0x3F));
            } else {
                result += char(0xF0 | (code >> 18));
                result += char(0x80 | ((code >> 12) & 0x3F));
                result += char(0x80 | ((code >> 6) & 0x3F));
                result += char(0x80 | (code & 0x3F));
            }
        };
        for (int i = 0; i < length; ++i) {
            const ushort c = in[i].unicode();
            // A waiting high surrogate is settled before the escape test, because a real pair may
            // end in the escape range: U+1F480 is D83D DC80, and its second half must not become
            // the byte 0x80.
            if (pendingHigh) {
                const ushort high = pendingHigh;
                pendingHigh = 0;
                if (QChar::isLowSurrogate(c)) {
                    appendCode(QChar::surrogateToUcs4(high, c));
                    continue;
                }
                // The unpaired high surrogate is replaced, and c is then handled on its own below.
                result += '?';
                if (state)
                    ++state->invalidChars;
            }
            if (QChar::isHighSurrogate(c)) {
                pendingHigh = c;
            } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
                result += char(c - kEscapeBase);
            } else if (QChar::isLowSurrogate(c)) {
                result += '?';
                if (state)
                    ++state->invalidChars;
            } else {
                appendCode(c);
            }
        }
        // With a state, a high surrogate at the end waits for its partner in the next call;
        // without one it becomes "?".
        if (pendingHigh) {
            if (state) {
                state->state_data[0] = pendingHigh;
                state->remainingChars = 1;
            } else {
                result += '?';
            }
        }
        return result;
    }
};

// The one instance: a codec registers itself with Qt when it is made and
// lives as long as the program.
QTextCodec *byteKeepingCodec()
{
    static QTextCodec *const codec = new ByteKeepingUtf8Codec;
    return codec;
}

} // namespace

void FileNameCodec::install()
{
    static std::once_flag once;
    // Runs once, so later calls change nothing. MIB 106 is UTF-8; under another locale codec the
    // setting stays as it was.
    std::call_once(once, [] {
        QTextCodec *current = QTextCodec::codecForLocale();
        if (!current || current->mibEnum() != 106)
            return;
        QTextCodec::setCodecForLocale(byteKeepingCodec());
    });
}

QString FileNameCodec::fromBytes(const QByteArray &bytes)
{
    // Converts in one go without a state, so a cut sequence at the end is kept too: 61 C3 gives
    // "a" and U+DCC3.
    return byteKeepingCodec()->toUnicode(bytes);
}

QByteArray FileNameCodec::toBytes(const QString &text)
{
    return byteKeepingCodec()->fromUnicode(text);
}
