// The INI notation of the text form. Writing streams section by section;
// reading splits the file into sections once and parses each when it is
// read, so neither direction holds a map of the whole file.

#include "textformini.h"

#include <QDataStream>
#include <QTextCodec>

#include <algorithm>
#include <deque>
#include <vector>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace TextFormIni {

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

bool isLineSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The characters that end a run of plain text in a line, one flag per byte
// (one look-up per byte of every line read).
struct SpecialBytes
{
    bool flags[256] = {};
    constexpr SpecialBytes()
    {
        for (const char c : {'\n', '\r', '"', ';', '=', '\\'})
            flags[uchar(c)] = true;
    }
};
// Filled at compile time. skipPlain compares with the same six characters on its own, so a change
// here has to be made there as well, or its two loops would stop at different bytes.
constexpr SpecialBytes kSpecialBytes;

inline bool isSpecial(char c)
{
    return kSpecialBytes.flags[uchar(c)];
}

// The position of the first special byte in [i, end), or end: sixteen
// bytes at a time where the processor compares them at once.
inline int skipPlain(const char *d, int i, int end)
{
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i ret = _mm_set1_epi8('\r');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i equals = _mm_set1_epi8('=');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end - i >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i));
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, newline), _mm_cmpeq_epi8(v, ret)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, semicolon))),
            _mm_or_si128(_mm_cmpeq_epi8(v, equals), _mm_cmpeq_epi8(v, backslash)));
        // Bit k of the mask stands for byte i + k, so the lowest set bit is the first hit: a mask
        // of 0x28 has bits 3 and 5 set and gives i + 3.
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return i + __builtin_ctz(unsigned(mask));
        i += 16;
    }
#endif
    while (i < end && !isSpecial(d[i]))
        ++i;
    return i;
}

bool isHexDigit(uint c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The escape has no fixed length: code 31 gives \x1f and code 5 gives \x5. The reader takes hex
// digits as long as they come, which is why the caller must also escape a hex digit that follows.
void appendHexEscape(uint c, QByteArray &out)
{
    out += "\\x";
    out += QByteArray::number(c, 16);
}

// Escapes a text of size characters for a value; charAt(i) gives the code
// of character i. With a codec, characters from U+007F on are written in it
// (appendRun writes the run [i, j) of them), without one they are escaped
// as \xNN.
template <typename CharAt, typename AppendRun>
void appendEscapedChars(int size, CharAt charAt, AppendRun appendRun, bool withCodec, QByteArray &out)
{
    const int start = out.size();
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (int i = 0; i < size; ++i) {
        const uint ch = charAt(i);
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        // A digit after a numeric escape would be read as part of it.
        if (escapeNextIfDigit && isHexDigit(ch)) {
            // The flag stays set through the continue, so a whole run of digits is escaped: the
            // code 1 followed by "23" becomes \x1\x32\x33.
            appendHexEscape(ch, out);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        // NUL is written as an octal escape, so a following digit would be read into it: "\01" is
        // the code 1, not NUL and "1".
        case '\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1F || (ch >= 0x7F && !withCodec)) {
                appendHexEscape(ch, out);
                escapeNextIfDigit = true;
            } else if (ch >= 0x7F) {
                // A run of such characters at once, so that a character
                // beyond U+FFFF keeps both halves.
                int j = i + 1;
                while (j < size && charAt(j) >= 0x7F)
                    ++j;
                appendRun(i, j, out);
                i = j - 1;
            } else {
                out += char(ch);
            }
        }
    }
    // An unquoted value loses its outer spaces when it is read, so a space at either end needs
    // quotes. The size test keeps an empty text from being indexed.
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void appendEscapedString(const QString &str, QTextCodec *codec, QByteArray &out)
{
    const QChar *unicode = str.unicode();
    appendEscapedChars(
        str.size(), [unicode](int i) { return uint(unicode[i].unicode()); },
        [unicode, codec](int from, int to, QByteArray &o) { o += codec->fromUnicode(unicode + from, to - from); },
        codec != nullptr, out);
}

// Characters before limit are kept even when they are blanks: the caller moves limit past whatever
// came from an escape or a closed quote.
void chopTrailingSpaces(QString &str, int limit)
{
    int n = str.size() - 1;
    while (n >= limit && (str.at(n) == QLatin1Char(' ') || str.at(n) == QLatin1Char('\t')))
        str.truncate(n--);
}

// Parses a value into text (or a list of texts). True for a list.
bool unescapedStringList(const QByteArray &str, int from, int to, QString &text, QStringList &list,
                         QTextCodec *codec)
{
    static const char escapeCodes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
                                          {'r', '\r'}, {'t', '\t'}, {'v', '\v'}, {'"', '"'},
                                          {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    bool isList = false;
    bool inQuotes = false;
    bool currentQuoted = false;
    // An escape cut off by the end of the value keeps the spaces before it.
    bool cutOff = false;
    int i = from;
    const char *d = str.constData();
    const bool utf8 = codec && codec->mibEnum() == 106;

    auto skipSpaces = [&] {
        while (i < to && (d[i] == ' ' || d[i] == '\t'))
            ++i;
    };
    skipSpaces();
    // Everything in text before this position survives the final trim. It moves forward after each
    // escape and closing quote, so that "a\t" with two spaces behind it keeps the tab and loses
    // the spaces.
    int chopLimit = text.size();
    while (i < to && !cutOff) {
        const char c = d[i];
        if (c == '\\') {
            ++i;
            if (i >= to) {
                cutOff = true;
                break;
            }
            const char e = d[i++];
            bool named = false;
            for (const auto &code : escapeCodes) {
                if (e == code[0]) {
                    text += QLatin1Char(code[1]);
                    named = true;
                    break;
                }
            }
            if (named) {
                chopLimit = text.size();
                continue;
            }
            if (e == 'x' || (e >= '0' && e <= '7')) {
                const bool hex = e == 'x';
                if (hex && i >= to) {
                    cutOff = true;
                    break;
                }
                // Without a digit after the x the escape gives no character, and the text goes on
                // from here: "\xg" reads as "g".
                if (hex && !isHexDigit(uchar(d[i]))) {
                    chopLimit = text.size();
                    continue;
                }
                // In an octal escape e is itself the first digit; in a hex one the digits start
                // after the x. For "\x1F" the value goes 0, 1, 31; for "\12" it goes 1, 10.
                uint value = hex ? 0 : uint(e - '0');
                while (i < to && (hex ? isHexDigit(uchar(d[i])) : (d[i] >= '0' && d[i] <= '7'))) {
                    char h = d[i];
                    if (!hex)
                        value = (value << 3) + uint(h - '0');
                    else {
                        if (h >= 'a')
                            h = char(h - ('a' - 'A'));
                        value = (value << 4) + uint(std::strchr(kHexDigits, h) - kHexDigits);
                    }
                    ++i;
                }
                // One escape gives one UTF-16 code unit: only the low 16 bits of the number are
                // kept, so a character beyond U+FFFF takes two escapes.
                text += QChar(ushort(value));
                if (i >= to)
                    cutOff = true;
                chopLimit = text.size();
                continue;
            }
            // An escape not matched so far adds nothing to the text. For a line end, the second
            // half of a CR LF or LF CR pair is skipped too, so that it does not enter the value.
            if (e == '\n' || e == '\r') {
                // An escaped line end continues the value on the next line.
                if (i < to && (d[i] == '\n' || d[i] == '\r') && d[i] != e)
                    ++i;
            }
            chopLimit = text.size();
            continue;
        }
        if (c == '"') {
            ++i;
            currentQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = text.size();
            }
            continue;
        }
        // The first comma outside quotes turns the value into a list. Quoting and trimming start
        // afresh for each item, so "a , b" gives "a" and "b" without blanks.
        if (c == ',' && !inQuotes) {
            if (!currentQuoted)
                chopTrailingSpaces(text, chopLimit);
            if (!isList) {
                isList = true;
                list.clear();
            }
            list.append(text);
            text.clear();
            currentQuoted = false;
            ++i;
            skipSpaces();
            chopLimit = text.size();
            continue;
        }
        // The run starts with c whatever it is: a comma inside quotes lands here, and searching
        // from i + 1 takes it as text and makes sure that i moves on.
        int j = i + 1;
        while (j < to && d[j] != '\\' && d[j] != '"' && d[j] != ',')
            ++j;
        // An ASCII run reads the same in UTF-8: it needs no decoder.
        bool ascii = utf8;
        for (int k = i; ascii && k < j; ++k)
            ascii = uchar(d[k]) < 0x80;
        if (codec && !ascii) {
            // Decoded as a part of the text, not a file of its own: a
            // leading U+FEFF is a character of the value, no byte-order mark.
            QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
            text += codec->toUnicode(d + i, j - i, &state);
        }
        else
            text += QString::fromLatin1(d + i, j - i);
        i = j;
    }
    if (!currentQuoted && !cutOff)
        chopTrailingSpaces(text, chopLimit);
    // Items are appended at their commas, so the last one is still in text: "a,b" appends "a" in
    // the loop and "b" here, and "a," ends with an empty item.
    if (isList)
        list.append(text);
    return isList;
}

QVariant stringToVariant(const QString &s)
{
    if (s.startsWith(QLatin1Char('@'))) {
        if (s.endsWith(QLatin1Char(')'))) {
            // The prefix has 11 characters and the closing bracket one, hence size - 12:
            // "@ByteArray(ab)" has 14 characters and gives the 2 bytes from position 11. Latin-1
            // turns each character back into one byte.
            if (s.startsWith(QLatin1String("@ByteArray(")))
                return QVariant(s.midRef(11, s.size() - 12).toLatin1());
            if (s.startsWith(QLatin1String("@String(")))
                return QVariant(s.mid(8, s.size() - 9));
            if (s.startsWith(QLatin1String("@Variant(")) || s.startsWith(QLatin1String("@DateTime("))) {
                const bool dateTime = s.at(1) == QLatin1Char('D');
                QByteArray bytes = s.midRef(dateTime ? 10 : 9).toLatin1();
                QDataStream stream(&bytes, QIODevice::ReadOnly);
                // The stream version has to match the one the bytes were written with, and the
                // prefix decides it. The closing bracket stays in bytes, behind the one value that
                // is read.
                stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
                QVariant result;
                stream >> result;
                return result;
            }
            if (s == QLatin1String("@Invalid()"))
                return QVariant();
        }
        // A doubled "@" marks a text that really begins with one: "@@a" gives "@a".
        if (s.startsWith(QLatin1String("@@")))
            return QVariant(s.mid(1));
    }
    return QVariant(s);
}

QVariant stringListToVariant(const QStringList &list)
{
    QStringList out = list;
    for (int i = 0; i < out.size(); ++i) {
        const QString &s = out.at(i);
        if (!s.startsWith(QLatin1Char('@')))
            continue;
        if (s.size() >= 2 && s.at(1) == QLatin1Char('@')) {
            out[i].remove(0, 1);
        } else {
            QVariantList variants;
            variants.reserve(list.size());
            // The items are taken from list, not from out, where a leading "@" may be gone
            // already: "@@String(a)" is the text "@String(a)", but taken from out it would become
            // "a".
            for (const QString &item : list)
                variants.append(stringToVariant(item));
            return variants;
        }
    }
    return out;
}

} // namespace

// The separator "/" becomes a backslash, which cannot clash with a backslash in the key, as that
// one is written %5C. "a b/c" gives a%20b\c, and U+20AC gives %U20AC.
QByteArray escapedKey(const QString &key)
{
    QByteArray out;
    out.reserve(key.size() + key.size() / 2);
    for (const QChar qc : key) {
        uint ch = qc.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
                   || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += kHexDigits[ch / 16];
            out += kHexDigits[ch % 16];
        } else {
            out += "%U";
            char code[4];
            for (int i = 3; i >= 0; --i) {
                code[i] = kHexDigits[ch % 16];
                ch >>= 4;
            }
            out.append(code, 4);
        }
    }
    return out;
}

// Values that a bare text cannot express get a form that begins with "@", which stringToVariant
// recognizes; only then is the text escaped.
void appendEscapedValue(const QVariant &value, QTextCodec *codec, QByteArray &out)
{
    if (value.type() == QVariant::ByteArray) {
        const QByteArray bytes = value.toByteArray();
        const QString text = QLatin1String("@ByteArray(") + QLatin1String(bytes.constData(), bytes.size())
            + QLatin1Char(')');
        // Without a codec each byte from 0x7F on is written as its number: the byte 0xE9 becomes
        // \xe9, whatever the file's encoding.
        appendEscapedString(text, nullptr, out);
        return;
    }
    if (!value.isValid()) {
        appendEscapedString(QStringLiteral("@Invalid()"), codec, out);
        return;
    }
    QString text = value.toString();
    // The test for NUL comes first: inside the @String form the text stands as it is, so a leading
    // "@" of its own is not doubled, and the reader undoes no doubling there.
    if (text.contains(QChar::Null))
        text = QLatin1String("@String(") + text + QLatin1Char(')');
    else if (text.startsWith(QLatin1Char('@')))
        text.prepend(QLatin1Char('@'));
    appendEscapedString(text, codec, out);
}

// Escaped is returned as soon as one character needs it, whatever quoted holds by then; Quoted
// therefore means that the bytes can be copied between quotes unchanged.
ValueForm asciiValueForm(const char *text, int size)
{
    if (size == 0)
        return ValueForm::Plain;
    if (text[0] == '@')
        return ValueForm::Escaped;
    bool quoted = text[0] == ' ' || text[size - 1] == ' ';
    for (int i = 0; i < size; ++i) {
        const uchar c = uchar(text[i]);
        // Control characters, the backslash and the double quote are
        // escaped; from U+0080 on the codec writes the text. U+007F is its
        // own byte in UTF-8.
        if (c < 0x20 || c > 0x7F || c == '"' || c == '\\')
            return ValueForm::Escaped;
        if (c == ';' || c == ',' || c == '=')
            quoted = true;
    }
    return quoted ? ValueForm::Quoted : ValueForm::Plain;
}

// False leaves out untouched: both refusals come before anything is appended, so the caller can
// still write the value another way.
bool appendEscapedAsciiValue(const char *text, int size, QByteArray &out)
{
    const ValueForm form = asciiValueForm(text, size);
    if (form != ValueForm::Escaped) {
        if (form == ValueForm::Quoted)
            out += '"';
        out.append(text, size);
        if (form == ValueForm::Quoted)
            out += '"';
        return true;
    }
    if (size > 0 && text[0] == '@')
        return false;
    for (int i = 0; i < size; ++i) {
        if (text[i] <= 0) // NUL, or a byte of a character beyond ASCII
            return false;
    }
    // Only U+007F itself reaches the run: its UTF-8 form is the byte.
    appendEscapedChars(
        size, [text](int i) { return uint(uchar(text[i])); },
        [text](int from, int to, QByteArray &o) { o.append(text + from, to - from); }, true, out);
    return true;
}

// Reverses escapedKey, but is lenient: a "%" without enough valid hex digits after it stands for
// itself, and the characters behind it are read on as usual.
QString unescapedKey(const QByteArray &bytes, int from, int to)
{
    const char *d = bytes.constData();
    // Most keys hold no escape: their bytes are their characters.
    int plain = from;
    while (plain < to && d[plain] != '\\' && d[plain] != '%')
        ++plain;
    if (plain == to)
        return QString::fromLatin1(d + from, to - from);
    QString result;
    result.reserve(to - from);
    result += QLatin1String(d + from, plain - from);
    int i = plain;
    while (i < to) {
        const uchar ch = uchar(d[i]);
        if (ch == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != '%' || i == to - 1) {
            result += QLatin1Char(char(ch));
            ++i;
            continue;
        }
        int digits = 2;
        int first = i + 1;
        if (d[i + 1] == 'U') {
            ++first;
            digits = 4;
        }
        if (first + digits > to) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        bool ok = false;
        const int code = bytes.mid(first, digits).toInt(&ok, 16);
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(ushort(code));
        i = first + digits;
    }
    return result;
}

QVariant unescapedValue(const QByteArray &bytes, int from, int to, QTextCodec *codec)
{
    QString text;
    QStringList list;
    if (unescapedStringList(bytes, from, to, text, list, codec))
        return stringListToVariant(list);
    return stringToVariant(text);
}

// Refuses whatever unescapedValue would treat in a special way: a leading "@", outer blanks,
// escapes, quotes and the comma that makes a list. Bytes beyond ASCII are refused too, as they
// need the codec. An empty range is plain.
bool isPlainValue(const char *bytes, int from, int to)
{
    if (from >= to)
        return true;
    if (bytes[from] == '@' || bytes[from] == ' ' || bytes[to - 1] == ' ')
        return false;
    char previous = 0;
    for (int i = from; i < to; ++i) {
        const char c = bytes[i];
        if (c < 0x20 || c > 0x7E || c == '\\' || c == '"' || c == ',' || (c == ' ' && previous == ' '))
            return false;
        previous = c;
    }
    return true;
}

// from and to are moved past the quotes only when true is returned: "a,b" with its quotes, at 0 to
// 5, becomes 1 to 4. The comma is allowed here, since inside quotes it makes no list. An empty
// pair of quotes fails the length test.
bool isQuotedPlainValue(const char *bytes, int &from, int &to)
{
    if (to - from < 3 || bytes[from] != '"' || bytes[to - 1] != '"')
        return false;
    const int innerFrom = from + 1;
    const int innerTo = to - 1;
    if (bytes[innerFrom] == '@' || bytes[innerFrom] == ' ' || bytes[innerTo - 1] == ' ')
        return false;
    char previous = 0;
    for (int i = innerFrom; i < innerTo; ++i) {
        const char c = bytes[i];
        if (c < 0x20 || c > 0x7E || c == '\\' || c == '"' || (c == ' ' && previous == ' '))
            return false;
        previous = c;
    }
    from = innerFrom;
    to = innerTo;
    return true;
}

// ---------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------

Writer::Writer(Sink sink, QTextCodec *codec)
    : mSink(std::move(sink))
    , mCodec(codec)
{
}

// Whatever is still buffered goes to the sink here, so the sink must still be usable at this
// point. The result is lost; a caller that needs it calls flush() before.
Writer::~Writer()
{
    flush();
}

// An empty name is the root section, written [General]. A section really named so, in whatever
// case, is written [%General], so that the reader does not take its keys for root keys.
void Writer::beginSection(const QString &name)
{
    QByteArray header = escapedKey(name);
    if (header.isEmpty())
        header = "[General]";
    else if (qstricmp(header.constData(), "general") == 0)
        header = "[%General]";
    else
        header = '[' + header + ']';
    if (!mFirstSection)
        mBuffer += '\n';
    mFirstSection = false;
    mBuffer += header;
    mBuffer += '\n';
}

void Writer::add(const QString &key, const QVariant &value)
{
    addEscaped(escapedKey(key), value);
}

// The key goes in as given, so it has to be in the form that escapedKey makes; a bare "=" in it
// would end it early for the reader.
void Writer::addEscaped(const QByteArray &key, const QVariant &value)
{
    mBuffer += key;
    mBuffer += '=';
    appendEscapedValue(value, mCodec, mBuffer);
    mBuffer += '\n';
    if (mBuffer.size() >= (1 << 16))
        flush();
}

void Writer::addRaw(const char *data, int size)
{
    if (size <= 0)
        return;
    if (mBuffer.size() + size < (1 << 16)) {
        mBuffer.append(data, size);
        return;
    }
    // What is buffered has to go out first to keep the order of the output.
    flush();
    // The array only wraps the caller's memory, so the sink must use the bytes during the call and
    // not keep the array.
    if (!mFailed && !mSink(QByteArray::fromRawData(data, size)))
        mFailed = true;
}

// A failure is remembered: the sink is not called again and each later flush gives false, so one
// test at the end covers the whole output.
bool Writer::flush()
{
    if (mBuffer.isEmpty() || mFailed)
        return !mFailed;
    if (!mSink(mBuffer))
        mFailed = true;
    mBuffer.clear();
    return !mFailed;
}

// ---------------------------------------------------------------------------
// Reader
// ---------------------------------------------------------------------------

bool Reader::readLine(int &pos, int end, int &lineStart, int &lineLength, int &equals) const
{
    // Finds the next line with content from pos on. On true, [lineStart, lineStart + lineLength)
    // is its text and pos the place to go on from; equals is the first "=" outside quotes, or -1.
    const char *d = mData.constData();
    bool inQuotes = false;
    equals = -1;
    lineStart = pos;
    while (lineStart < end && isLineSpace(d[lineStart]))
        ++lineStart;
    int i = lineStart;
    while (i < end) {
        i = skipPlain(d, i, end);
        if (i == end)
            goto done;
        const char ch = d[i];
        ++i;
        if (ch == '=') {
            if (!inQuotes && equals == -1)
                equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            // A line end inside quotes passes both tests and stays in the line, so a quoted value
            // may span several lines.
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        } else if (ch == '\\') {
            // The character after a backslash is passed over unseen: an escaped quote does not
            // toggle inQuotes, and an escaped line end, also as a pair of CR and LF, does not end
            // the line.
            if (i < end) {
                const char e = d[i++];
                if (i < end) {
                    const char e2 = d[i];
                    if ((e == '\n' && e2 == '\r') || (e == '\r' && e2 == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else { // ';': a comment line, or the end of this line's text
            if (i == lineStart + 1) {
                while (i < end && d[i] != '\n' && d[i] != '\r')
                    ++i;
                while (i < end && isLineSpace(d[i]))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                // Stopping on the semicolon makes the next call begin with it and skip the rest as
                // a comment line.
                --i;
                goto done;
            }
        }
    }
done:
    pos = i;
    lineLength = i - lineStart;
    return lineLength > 0;
}

namespace {

// The unescaped section name [from, to) followed by "/", made at once in
// the usual case of a name without escapes.
QString prefixOf(const QByteArray &bytes, int from, int to)
{
    const char *d = bytes.constData();
    int plain = from;
    while (plain < to && d[plain] != '\\' && d[plain] != '%')
        ++plain;
    if (plain < to)
        return unescapedKey(bytes, from, to) + QLatin1Char('/');
    QString prefix(to - from + 1, Qt::Uninitialized);
    QChar *out = prefix.data();
    for (int i = from; i < to; ++i)
        *out++ = QLatin1Char(d[i]);
    *out = QLatin1Char('/');
    return prefix;
}

} // namespace

// Notes positions in mData instead of copying lines; only the keys of root sections are parsed
// here, by buildIndex. Lines before the first header belong to a root section with an empty
// prefix. buildIndex comes last, since it needs the finished sections.
void Reader::setData(const QByteArray &data, QTextCodec *codec)
{
    mData = data;
    mCodec = codec;
    mSections.clear();
    mFormatError = false;

    int pos = 0;
    // A UTF-8 byte-order mark outweighs the codec that was passed in, and its 3 bytes are not part
    // of the first line.
    if (mData.startsWith("\xef\xbb\xbf")) {
        mCodec = QTextCodec::codecForName("UTF-8");
        pos = 3;
    }
    // Room for every section, so that the list is not copied as it grows.
    int headers = mData.startsWith('[') ? 1 : 0;
    size_t lines = 1;
    for (const char *at = mData.constData(), *end = at + mData.size();
         (at = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)))) != nullptr; ++at) {
        ++lines;
        if (at + 1 < end && at[1] == '[')
            ++headers;
    }
    mSections.reserve(headers + 1);
    // The key lines are kept as they are found, so that reading a section
    // does not parse its lines again.
    mKeyLines.clear();
    mKeyLines.reserve(lines);
    Section current;
    current.begin = pos;
    int lineStart = 0;
    int lineLength = 0;
    int equals = -1;
    const int size = mData.size();
    const char *d = mData.constData();
    while (readLine(pos, size, lineStart, lineLength, equals)) {
        if (d[lineStart] != '[') {
            if (equals >= 0) {
                current.hasKeys = true;
                mKeyLines.push_back(KeyLine{lineStart, equals, lineStart + lineLength});
            }
            continue;
        }
        // The header ends the section before it, whose keys are the entries from firstKey up to,
        // but not including, endKey.
        current.end = lineStart;
        current.endKey = int(mKeyLines.size());
        mSections.append(current);

        // Only the header line itself is searched: a header without "]"
        // must not make every later header search the rest of the file.
        const char *closing =
            static_cast<const char *>(std::memchr(mData.constData() + lineStart, ']', size_t(lineLength)));
        const int close = closing ? int(closing - mData.constData()) : -1;
        int nameFrom = lineStart + 1;
        int nameTo = close == -1 ? lineStart + lineLength : close;
        if (close == -1)
            mFormatError = true;
        // Blanks around the name do not count (as QByteArray::trimmed).
        auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (nameFrom < nameTo && isBlank(d[nameFrom]))
            ++nameFrom;
        while (nameTo > nameFrom && isBlank(d[nameTo - 1]))
            --nameTo;
        const int length = nameTo - nameFrom;
        current = Section();
        current.firstKey = int(mKeyLines.size());
        // [General] in whatever case leaves the prefix empty, so its keys are root keys;
        // [%General] drops the "%" and gives "General/". The lengths are compared first, as
        // qstrnicmp alone would also match a longer name.
        if (!(length == 7 && qstrnicmp(d + nameFrom, "general", 7) == 0)) {
            if (length == 8 && qstrnicmp(d + nameFrom, "%general", 8) == 0)
                current.prefix = QLatin1String(d + nameFrom + 1, 7) + QLatin1Char('/');
            else
                current.prefix = prefixOf(mData, nameFrom, nameTo);
        }
        current.begin = pos;
    }
    current.end = size;
    current.endKey = int(mKeyLines.size());
    mSections.append(current);
    buildIndex();
}

QString Reader::groupOf(const QString &prefix)
{
    const int slash = prefix.indexOf(QLatin1Char('/'));
    return slash < 0 ? prefix : prefix.left(slash);
}

// Fills three lists that work together: with group A in sections 1 and 3 and B in 2, mGroups is A,
// B, mGroupSections is 1, 3, 2 and mGroupStart is 0, 2, 3: the start of each group and the closing
// end.
void Reader::buildIndex()
{
    mGroups.clear();
    mGroupStart.clear();
    mGroupSections.clear();
    mRootKeys.clear();
    // The pairs (group, section) in file order, sorted by group name and
    // then by section: one sort gives the ordered list of groups without
    // duplicates and the sections of each in file order. The names are
    // views of the sections' prefixes; a text is made only per group.
    struct Entry
    {
        QStringView group;
        int section;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(mSections.size()));
    // The entries hold views only, so the texts they point into must live until the last loop.
    std::deque<QString> rootGroups; // the names that root keys give
    for (int i = 0; i < mSections.size(); ++i) {
        const Section &section = mSections.at(i);
        if (!section.hasKeys)
            continue;
        if (!section.prefix.isEmpty()) {
            const int slash = section.prefix.indexOf(QLatin1Char('/'));
            const QStringView group = QStringView(section.prefix).left(slash < 0 ? section.prefix.size() : slash);
            if (!group.isEmpty())
                entries.push_back(Entry{group, i});
            continue;
        }
        // Keys of the root section name their groups themselves.
        QHash<QString, QVector<RootKey>> &keys = mRootKeys[i];
        readSection(section, [&](const QString &key, const QVariant &value) {
            const int slash = key.indexOf(QLatin1Char('/'));
            // Covers a key without a slash (-1) and one that begins with it (0): neither names a
            // group.
            if (slash <= 0)
                return;
            const QString group = key.left(slash);
            QVector<RootKey> &ofGroup = keys[group];
            // Only the first key of a group in this section adds an entry; otherwise the section
            // would be listed once per key.
            if (ofGroup.isEmpty()) {
                rootGroups.push_back(group);
                entries.push_back(Entry{QStringView(rootGroups.back()), i});
            }
            ofGroup.append(RootKey(key, value));
        });
    }
    // The order of QString (by UTF-16 code unit), compared in line.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // sectionsOf finds a group by binary search with QString's own comparison, so both orders
        // must agree.
        const QChar *x = a.group.data();
        const QChar *y = b.group.data();
        const qsizetype common = qMin(a.group.size(), b.group.size());
        for (qsizetype k = 0; k < common; ++k) {
            if (x[k] != y[k])
                return x[k].unicode() < y[k].unicode();
        }
        if (a.group.size() != b.group.size())
            return a.group.size() < b.group.size();
        return a.section < b.section;
    });
    mGroupSections.reserve(int(entries.size()));
    for (size_t k = 0; k < entries.size(); ++k) {
        if (k == 0 || entries[k].group != entries[k - 1].group) {
            mGroups.append(entries[k].group.toString());
            mGroupStart.append(mGroupSections.size());
        }
        mGroupSections.append(entries[k].section);
    }
    // One entry more than there are groups, so that g + 1 is valid for the last one too.
    mGroupStart.append(mGroupSections.size());
}

// The range points into mGroupSections and holds until the next setData, which rebuilds it. The
// name has to match exactly, case included; an unknown one gives a default range.
Reader::SectionRange Reader::sectionsOf(const QString &group) const
{
    const auto it = std::lower_bound(mGroups.cbegin(), mGroups.cend(), group);
    if (it == mGroups.cend() || *it != group)
        return SectionRange();
    const int g = int(it - mGroups.cbegin());
    const int *data = mGroupSections.constData();
    return SectionRange{data + mGroupStart.at(g), data + mGroupStart.at(g + 1)};
}

// The static empty list lets a reference be returned when nothing is found. A reference into
// mRootKeys holds until the next setData.
const QVector<Reader::RootKey> &Reader::rootKeysOf(int section, const QString &group) const
{
    static const QVector<RootKey> none;
    const auto keys = mRootKeys.constFind(section);
    if (keys == mRootKeys.constEnd())
        return none;
    const auto it = keys.value().constFind(group);
    return it == keys.value().constEnd() ? none : it.value();
}

} // namespace TextFormIni
