#include "edsparser.h"

#include "cohelper.h"
#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>
#include <QVector>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace {

// A fault of the file; LoadEds catches it and turns it into the last error.
struct EdsError
{
    QString text;
};

// Entries of object and sub-object sections that the records are made
// of; other keys of these sections are not read.
enum Key
{
    ParameterName,
    ObjectType,
    DataType,
    AccessType,
    DefaultValue,
    ParameterValue,
    Denotation,
    LowLimit,
    HighLimit,
    ObjFlags,
    PDOMapping,
    SubNumber,
    CompactSubObj,
    KeyCount
};

struct KeyInfo
{
    QLatin1String name;
    // A value of this key ends where a ";" after a blank or a tab begins a
    // comment; names and descriptive texts keep their text.
    bool takesComment;
};

const KeyInfo keyInfo[KeyCount] = {
    {QLatin1String("ParameterName"), false}, {QLatin1String("ObjectType"), true},
    {QLatin1String("DataType"), true},       {QLatin1String("AccessType"), true},
    {QLatin1String("DefaultValue"), true},   {QLatin1String("ParameterValue"), true},
    {QLatin1String("Denotation"), false},    {QLatin1String("LowLimit"), true},
    {QLatin1String("HighLimit"), true},      {QLatin1String("ObjFlags"), false},
    {QLatin1String("PDOMapping"), true},     {QLatin1String("SubNumber"), true},
    {QLatin1String("CompactSubObj"), true},
};

// The file's text as it was read: its bytes in UTF-8 or Windows-1252 (a
// UTF-16 file is turned into UTF-8 first). Large files are kept as bytes,
// half the size of their decoded text; texts are decoded where a record or
// a message needs them.
class Source
{
public:
    QByteArray bytes;
    bool utf8 = true;

    const char *data() const { return bytes.constData(); }
    int size() const { return bytes.size(); }

    QString decode(int start, int length) const
    {
        if (start < 0 || length <= 0)
            return QString();
        const char *from = bytes.constData() + start;
        int ascii = 0;
        while (ascii < length && uchar(from[ascii]) < 0x80)
            ++ascii;
        if (ascii == length)
            return QString::fromLatin1(from, length);
        if (utf8) {
            QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
            return QTextCodec::codecForName("UTF-8")->toUnicode(from, length, &state);
        }
        if (QTextCodec *cp1252 = QTextCodec::codecForName("windows-1252"))
            return cp1252->toUnicode(from, length);
        return QString::fromLatin1(from, length);
    }

    // The length in bytes of a white-space character (as QChar::isSpace
    // tells it) that starts at at, 0 for none.
    int spaceAt(int at, int end) const
    {
        const uchar c = uchar(bytes.at(at));
        if (c == ' ' || (c >= 0x09 && c <= 0x0D))
            return 1;
        if (c < 0x80)
            return 0;
        if (!utf8)
            return c == 0xA0 ? 1 : 0;
        return utf8SpaceLength(at, end);
    }

    // The same for a white-space character that ends just before at.
    int spaceBefore(int begin, int at) const
    {
        const uchar c = uchar(bytes.at(at - 1));
        if (c == ' ' || (c >= 0x09 && c <= 0x0D))
            return 1;
        if (c < 0x80)
            return 0;
        if (!utf8)
            return c == 0xA0 ? 1 : 0;
        for (int length = 2; length <= 3; ++length) {
            if (at - length >= begin && utf8SpaceLength(at - length, at) == length)
                return length;
        }
        return 0;
    }

    // The line (from 1) on which the byte at offset stands: lines end with
    // LF, CR or CR LF. The line starts are found on the first question.
    int lineOf(int offset) const
    {
        if (lineStarts.empty()) {
            const char *d = bytes.constData();
            const int n = bytes.size();
            lineStarts.push_back(0);
            for (int i = 0; i < n; ++i) {
                if (d[i] == '\n' || d[i] == '\r') {
                    if (d[i] == '\r' && i + 1 < n && d[i + 1] == '\n')
                        ++i;
                    lineStarts.push_back(i + 1);
                }
            }
        }
        return int(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin());
    }

private:
    int utf8SpaceLength(int at, int end) const
    {
        const uchar *u = reinterpret_cast<const uchar *>(bytes.constData()) + at;
        const int left = end - at;
        if (left >= 2 && u[0] == 0xC2 && (u[1] == 0x85 || u[1] == 0xA0))
            return 2;
        if (left < 3)
            return 0;
        // U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000
        if (u[0] == 0xE1 && u[1] == 0x9A && u[2] == 0x80)
            return 3;
        if (u[0] == 0xE2 && u[1] == 0x80 && ((u[2] >= 0x80 && u[2] <= 0x8A) || u[2] == 0xA8 || u[2] == 0xA9 || u[2] == 0xAF))
            return 3;
        if (u[0] == 0xE2 && u[1] == 0x81 && u[2] == 0x9F)
            return 3;
        if (u[0] == 0xE3 && u[1] == 0x80 && u[2] == 0x80)
            return 3;
        return 0;
    }

    mutable std::vector<int> lineStarts;
};

// One object or sub-object section: where its name and the values of its
// entries begin in the text (-1: not written); each value runs to the end
// of its line, less a trailing comment where the key takes one, trimmed.
// Sections are kept this small because large files hold hundreds of
// thousands of them.
struct ObjectSection
{
    quint16 index = 0;
    quint8 subIndex = 0;
    bool isSub = false;
    int name = -1; // the section name as first written, for messages
    int keys[KeyCount];

    ObjectSection() { std::fill(std::begin(keys), std::end(keys), -1); }
    bool has(int key) const { return keys[key] >= 0; }
    quint32 address() const { return (quint32(index) << 9) | (isSub ? 0x100u | subIndex : 0u); }
};

// Any other section, with its entries as texts; keys in lower case.
struct OtherEntry
{
    QString value;
    int line = 0;
};

struct OtherSection
{
    QString name;
    int line = 0;
    QHash<QString, OtherEntry> entries;
};

// What one pass over the text yields.
struct ParsedFile
{
    Source text;
    // In the order written; a section written twice stands here twice and
    // is read as one, its later entries winning.
    std::vector<ObjectSection> objects;
    // By lower-case name; the [xxxxName] and [xxxxValue] sections of
    // compact forms by "%04xname" and "%04xvalue" of their object index.
    QHash<QString, OtherSection> others;
    QVector<EdsParser::CommentBlock> comments;
};

QString hexDigits(quint32 value)
{
    return QString::number(value, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QString hex4(quint32 value)
{
    return QStringLiteral("0x") + hexDigits(value);
}

} // namespace

// The longest text a value of a number type is written with: the digits of
// the notation that needs the most of them (octal for whole numbers, but
// at least the 8 hexadecimal digits files also give small types; a real's
// largest value written out, with room for a fraction), a sign, a base
// prefix and a node-id formula ("$NODEID + "). 0 for a type without a
// numeric range (texts, DOMAIN), whose values are not bounded so.
int EdsParser::longestNumberText(quint16 dataType)
{
    QString low;
    QString high;
    if (!COHelper::getDefaultLimits(dataType, low, high))
        return 0;
    int digits = 0;
    if (dataType == CAN::REAL32)
        digits = 39 + 24;
    else if (dataType == CAN::REAL64)
        digits = 309 + 24;
    else
        digits = qMax(8, int(COHelper::getDataLengthBits(dataType) + 2) / 3 + 1);
    return digits + 1 + 2 + 10;
}

namespace {

// UTF-8 when the bytes are valid UTF-8, else Windows-1252 (the encoding of
// most EDS files written on Windows).
QString decodeText(const QByteArray &bytes)
{
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return text;
    if (QTextCodec *cp1252 = QTextCodec::codecForName("windows-1252"))
        return cp1252->toUnicode(bytes);
    return QString::fromLatin1(bytes);
}

// The value of an ASCII digit or letter as a hexadecimal digit; 99 for any
// other character.
int digitValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return 99;
}

bool isHex(const QStringRef &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (digitValue(c) >= 16)
            return false;
    }
    return true;
}

bool isDecimal(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (digitValue(c) >= 10)
            return false;
    }
    return true;
}

// The value of hex digits without leading zeros, when it has at most
// maxDigits digits.
bool hexValue(const QStringRef &digits, int maxDigits, uint &value)
{
    int first = 0;
    while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0'))
        ++first;
    if (digits.size() - first > maxDigits)
        return false;
    bool ok = false;
    value = digits.mid(first).toUInt(&ok, 16);
    return ok;
}

uint unitCode(QChar c)
{
    return c.unicode();
}

uint unitCode(char c)
{
    return uchar(c);
}

bool unitIsSpace(QChar c)
{
    return c.isSpace();
}

// The bytes given here are ASCII: these are the characters QChar::isSpace
// takes among them.
bool unitIsSpace(char c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// An unsigned number in the notation of CiA 306 (the C notation): "0x" for
// hexadecimal, a leading 0 for octal, else decimal. A trailing ";" comment
// is ignored. The text is given as characters, or as the bytes of an ASCII
// text, which read the same.
template <typename Unit>
bool parseNumberUnits(const Unit *text, int size, quint64 &value)
{
    for (int i = 0; i < size; ++i) {
        if (unitCode(text[i]) == ';') {
            size = i;
            break;
        }
    }
    int begin = 0;
    while (begin < size && unitIsSpace(text[begin]))
        ++begin;
    while (size > begin && unitIsSpace(text[size - 1]))
        --size;
    int base = 10;
    if (size - begin >= 2 && unitCode(text[begin]) == '0' && (unitCode(text[begin + 1]) | 0x20) == 'x') {
        base = 16;
        begin += 2;
    } else if (size - begin > 1 && unitCode(text[begin]) == '0') {
        base = 8;
        begin += 1;
    }
    if (begin == size)
        return false;
    quint64 result = 0;
    for (int i = begin; i < size; ++i) {
        const int digit = digitValue(QChar(ushort(unitCode(text[i]))));
        if (digit >= base)
            return false;
        if (result > (std::numeric_limits<quint64>::max() - quint64(digit)) / quint64(base))
            return false; // beyond 64 bits
        result = result * quint64(base) + quint64(digit);
    }
    value = result;
    return true;
}

bool parseNumber(QStringRef text, quint64 &value)
{
    return parseNumberUnits(text.unicode(), text.size(), value);
}

bool parseNumber(const QString &text, quint64 &value)
{
    return parseNumber(QStringRef(&text), value);
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Reads the text into sections in one pass. Section headers are checked
// here, where the line number is known; the entries of object and
// sub-object sections are kept as places in the text.
class IniReader
{
public:
    IniReader(const QString &file, ParsedFile &out, bool keepObjects)
        : file(file), out(out), text(out.text), keepObjects(keepObjects)
    {
    }

    void read()
    {
        const char *data = text.data();
        const int size = text.size();
        // One record per section header: they are counted first so that
        // the records of a large file are allocated once.
        if (keepObjects) {
            size_t headers = 0;
            for (const char *at = data; (at = static_cast<const char *>(memchr(at, '[', size_t(data + size - at))));
                 ++at)
                ++headers;
            out.objects.reserve(headers);
        }
        int pos = 0;
        int lineNo = 0;
        for (;;) {
            int end = pos;
            while (end < size && data[end] != '\n' && data[end] != '\r')
                ++end;
            const bool hasLineEnd = end < size;
            ++lineNo;
            readLine(pos, end, hasLineEnd, lineNo);
            if (!hasLineEnd)
                break;
            pos = end + 1;
            if (data[end] == '\r' && pos < size && data[pos] == '\n')
                ++pos;
        }
        // A comment block in the last section ends with the file.
        flushComment();
    }

    // The value of an entry that begins at start: to the end of its line,
    // without a trailing comment where the key takes one, trimmed.
    static void valueExtent(const Source &text, int key, int start, int &end)
    {
        const char *data = text.data();
        const int size = text.size();
        int lineEnd = start;
        while (lineEnd < size && data[lineEnd] != '\n' && data[lineEnd] != '\r')
            ++lineEnd;
        while (lineEnd > start) {
            const int space = text.spaceBefore(start, lineEnd);
            if (space == 0)
                break;
            lineEnd -= space;
        }
        end = lineEnd;
        if (keyInfo[key].takesComment) {
            for (int i = start; i < lineEnd; ++i) {
                if (data[i] == ';' && i > 0 && isBlank(QLatin1Char(data[i - 1]))) {
                    end = i;
                    break;
                }
            }
        }
        while (end > start) {
            const int space = text.spaceBefore(start, end);
            if (space == 0)
                break;
            end -= space;
        }
    }

    // The section name that begins at start, up to its closing bracket,
    // trimmed.
    static void nameExtent(const Source &text, int start, int &end)
    {
        const char *data = text.data();
        end = start;
        while (end < text.size() && data[end] != ']')
            ++end;
        while (end > start) {
            const int space = text.spaceBefore(start, end);
            if (space == 0)
                break;
            end -= space;
        }
    }

private:
    [[noreturn]] void fail(int lineNo, const QString &what) const
    {
        throw EdsError{EdsParser::tr("%1, line %2: %3").arg(file).arg(lineNo).arg(what)};
    }

    void trim(int &begin, int &end) const
    {
        // Nearly every line and entry begins and ends with a character that
        // is plain ASCII and no white space: nothing to take off.
        const char *const data = text.data();
        const auto plain = [](uchar c) { return c > ' ' && c < 0x80; };
        if (begin < end && plain(uchar(data[begin])) && plain(uchar(data[end - 1])))
            return;
        while (begin < end) {
            const int space = text.spaceAt(begin, end);
            if (space == 0)
                break;
            begin += space;
        }
        while (end > begin) {
            const int space = text.spaceBefore(begin, end);
            if (space == 0)
                break;
            end -= space;
        }
    }

    void readLine(int begin, int end, bool hasLineEnd, int lineNo)
    {
        const char *data = text.data();
        const int rawEnd = end;
        trim(begin, end);
        const bool continues = commentLineLast;
        commentLineLast = false;
        if (begin == end)
            return;
        if (data[begin] == ';') {
            if (end - begin >= 2 && data[begin + 1] == ';') {
                // The text after ";;" as written, up to the line end; the
                // lines of a block are joined by line feeds, so a text
                // written one line per ";;" comes back as it was.
                if (commentSeen)
                    comment += QLatin1Char('\n');
                comment += text.decode(begin + 2, rawEnd - begin - 2);
                commentSeen = true;
                commentLineLast = true;
            } else if (continues && end - begin >= 2 && data[begin + 1] == '+') {
                // A long line goes on in ";+" lines right after it: their
                // text joins it without a line break.
                comment += text.decode(begin + 2, rawEnd - begin - 2);
                commentLineLast = true;
            }
            return;
        }
        if (data[begin] == '[') {
            flushComment();
            openSection(begin, end, lineNo);
            return;
        }
        int eq = begin;
        while (eq < end && data[eq] != '=')
            ++eq;
        if (eq == end || eq == begin) {
            // Stray text and editor debris carry nothing; on the last line
            // of the file, without a line end, it is a key line cut off.
            if (!hasLineEnd)
                fail(lineNo, EdsParser::tr("the last line \"%1\" is cut off (the file is truncated).")
                                 .arg(text.decode(begin, end - begin).left(80)));
            return;
        }
        // Keys before the first section belong to no section.
        if (currentObject < 0 && !currentOther)
            return;
        int keyBegin = begin;
        int keyEnd = eq;
        trim(keyBegin, keyEnd);
        int valueBegin = eq + 1;
        int valueEnd = end;
        if (currentObject >= 0) {
            const int k = keyOf(keyBegin, keyEnd);
            if (k == KeyCount)
                return;
            if (keyInfo[k].takesComment) {
                for (int i = valueBegin + 1; i < valueEnd; ++i) {
                    if (data[i] == ';' && isBlank(QLatin1Char(data[i - 1]))) {
                        valueEnd = i;
                        break;
                    }
                }
            }
            trim(valueBegin, valueEnd);
            out.objects[size_t(currentObject)].keys[k] = valueBegin;
            return;
        }
        trim(valueBegin, valueEnd);
        currentOther->entries[text.decode(keyBegin, keyEnd - keyBegin).toLower()] =
            OtherEntry{text.decode(valueBegin, valueEnd - valueBegin), lineNo};
    }

    // Whether the bytes are the key name's letters, in either case (key
    // names are ASCII letters and digits: a byte matches a letter of
    // either case, anything else only itself).
    static bool sameLetters(const char *bytes, const char *name, int length)
    {
        for (int i = 0; i < length; ++i) {
            const uchar c = uchar(bytes[i]);
            const uchar n = uchar(name[i]);
            if (c != n && !(((n | 0x20) >= 'a' && (n | 0x20) <= 'z') && (c | 0x20) == (n | 0x20)))
                return false;
        }
        return true;
    }

    int keyOf(int begin, int end) const
    {
        const char *data = text.data();
        const int length = end - begin;
        // The first letter is told apart before the whole key is compared
        // (the key names are ASCII letters).
        const uchar first = uchar(data[begin]) | 0x20;
        for (int k = 0; k < KeyCount; ++k) {
            if (length == keyInfo[k].name.size() && first == (uchar(keyInfo[k].name.at(0).toLatin1()) | 0x20)
                && sameLetters(data + begin, keyInfo[k].name.data(), length))
                return k;
        }
        return KeyCount;
    }

    void flushComment()
    {
        if (commentSeen && commentTarget && !comment.isEmpty()) {
            EdsParser::CommentBlock block = target;
            block.text = comment;
            out.comments.append(block);
        }
        comment.clear();
        commentSeen = false;
    }

    static bool hexBytes(const char *data, int length)
    {
        if (length <= 0)
            return false;
        for (int i = 0; i < length; ++i) {
            if (digitValue(QLatin1Char(data[i])) >= 16)
                return false;
        }
        return true;
    }

    // The value of hex digits without leading zeros, when it has at most
    // maxDigits digits.
    static bool hexBytesValue(const char *data, int length, int maxDigits, uint &value)
    {
        int first = 0;
        while (first < length - 1 && data[first] == '0')
            ++first;
        if (length - first > maxDigits)
            return false;
        value = 0;
        for (int i = first; i < length; ++i)
            value = value * 16 + uint(digitValue(QLatin1Char(data[i])));
        return true;
    }

    void openSection(int begin, int end, int lineNo)
    {
        const char *data = text.data();
        int close = begin;
        while (close < end && data[close] != ']')
            ++close;
        if (close == end)
            fail(lineNo, EdsParser::tr("section header \"%1\" has no closing bracket (the file may be truncated).")
                             .arg(text.decode(begin, end - begin).left(80)));
        int nameBegin = begin + 1;
        int nameEnd = close;
        trim(nameBegin, nameEnd);
        if (nameBegin == nameEnd)
            fail(lineNo, EdsParser::tr("empty section name."));
        const char *name = data + nameBegin;
        const int length = nameEnd - nameBegin;

        // Object and sub-object headers are told apart on the bytes: there
        // are hundreds of thousands of them in large files.
        int sub = -1;
        for (int i = 0; i + 3 <= length; ++i) {
            if (qstrnicmp(name + i, "sub", 3) == 0) {
                sub = i;
                break;
            }
        }
        currentObject = -1;
        currentOther = nullptr;
        commentTarget = false;
        const auto nameText = [&] { return text.decode(nameBegin, length); };
        if (hexBytes(name, length)) {
            openObject(objectIndex(name, length, nameText, lineNo), false, 0, nameBegin);
            return;
        }
        if (sub > 0 && hexBytes(name, sub)) {
            const quint16 index = objectIndex(name, sub, nameText, lineNo);
            const char *subText = name + sub + 3;
            const int subLength = length - sub - 3;
            uint subIndex = 0;
            if (!hexBytes(subText, subLength))
                fail(lineNo, EdsParser::tr("section [%1] names no valid sub-index.").arg(nameText()));
            if (!hexBytesValue(subText, subLength, 2, subIndex))
                fail(lineNo, EdsParser::tr("section [%1]: sub-index out of range (at most 0xFF).").arg(nameText()));
            openObject(index, true, quint8(subIndex), nameBegin);
            return;
        }

        const QString original = nameText();
        const QString lower = original.toLower();
        const QStringRef lowerRef(&lower);
        // [xxxxName] and [xxxxValue] of a compact form, by their object.
        QString key = lower;
        for (const QLatin1String suffix : {QLatin1String("name"), QLatin1String("value")}) {
            const QStringRef prefix = lowerRef.left(lower.size() - suffix.size());
            uint index = 0;
            if (lower.endsWith(suffix) && isHex(prefix) && hexValue(prefix, 4, index))
                key = QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0')) + suffix;
        }
        auto it = out.others.find(key);
        if (it == out.others.end()) {
            it = out.others.insert(key, OtherSection());
            it->name = original;
            it->line = lineNo;
        }
        // A section written twice is read as one; its later keys win.
        currentOther = &it.value();
    }

    void openObject(quint16 index, bool isSub, quint8 subIndex, int nameBegin)
    {
        target.index = index;
        target.hasSub = isSub;
        target.subIndex = subIndex;
        commentTarget = true;
        if (!keepObjects)
            return;
        // A section written twice gets a second record; the two are read as
        // one when the records are built.
        ObjectSection section;
        section.index = index;
        section.isSub = isSub;
        section.subIndex = subIndex;
        section.name = nameBegin;
        currentObject = int(out.objects.size());
        out.objects.push_back(section);
    }

    template <typename NameText>
    quint16 objectIndex(const char *hex, int length, const NameText &nameText, int lineNo) const
    {
        uint index = 0;
        if (!hexBytesValue(hex, length, 4, index))
            fail(lineNo, EdsParser::tr("section [%1]: object index out of range (at most 0xFFFF).").arg(nameText()));
        return quint16(index);
    }

    QString file;
    ParsedFile &out;
    const Source &text;
    bool keepObjects;
    int currentObject = -1;
    OtherSection *currentOther = nullptr;
    // The comment block being collected and the section it stands in.
    EdsParser::CommentBlock target;
    bool commentTarget = false;
    bool commentSeen = false;
    // Whether the line before was a line of the comment block.
    bool commentLineLast = false;
    QString comment;
};

struct ParsedObject
{
    CANopen::CANopenIndex object;
    QVector<CANopenSubindex> subs;
};

// Builds the records from the sections and checks that they describe an
// object dictionary; what is sloppy but readable becomes a warning. The
// whole file is checked first; then the records are built again and handed
// over one object at a time, so that a large file never holds the records
// of all its objects at once.
class RecordBuilder
{
public:
    RecordBuilder(const QString &file, ParsedFile &parsed, QStringList &warnings)
        : file(file), parsed(parsed), text(parsed.text), warnings(warnings)
    {
    }

    // Checks the file; a fault throws.
    void check()
    {
        // Objects by ascending index, each followed by its sub-objects by
        // ascending sub-index; a section written twice is one, its later
        // entries winning.
        std::vector<std::pair<quint32, int>> sorted(parsed.objects.size());
        for (size_t i = 0; i < sorted.size(); ++i)
            sorted[i] = {parsed.objects[i].address(), int(i)};
        std::sort(sorted.begin(), sorted.end());
        order.clear();
        order.reserve(sorted.size());
        for (size_t i = 0; i < sorted.size(); ++i) {
            ObjectSection &section = parsed.objects[size_t(sorted[i].second)];
            if (!order.empty() && sorted[i - 1].first == sorted[i].first) {
                ObjectSection &first = parsed.objects[size_t(order.back())];
                for (int k = 0; k < KeyCount; ++k) {
                    if (section.has(k))
                        first.keys[k] = section.keys[k];
                }
                continue;
            }
            order.push_back(sorted[i].second);
        }
        sorted = {};

        std::map<quint16, const ObjectSection *> objects;
        for (int i : order) {
            const ObjectSection &section = parsed.objects[size_t(i)];
            if (!section.isSub)
                objects.emplace(section.index, &section);
        }
        checkObjectLists(objects);
        // A device description of a device without objects of its own (its
        // line holds data type definitions only) is still one.
        if (objects.empty() && !parsed.others.contains(QStringLiteral("fileinfo"))
            && !parsed.others.contains(QStringLiteral("deviceinfo")))
            throw EdsError{EdsParser::tr("%1: the file holds no object dictionary entries; it is not an EDS or DCF file.").arg(file)};
        for (int i : order) {
            const ObjectSection &section = parsed.objects[size_t(i)];
            if (section.isSub && objects.find(section.index) == objects.end())
                throw EdsError{EdsParser::tr("%1: section %2 is a sub-object of object %3, which has no section of its own.")
                                   .arg(file, sectionText(section), hex4(section.index))};
        }
        checking = true;
        copied = 0;
        projected = 0;
        forEachObject([](const ParsedObject &) {});
        checking = false;
    }

    // Builds the records of a checked file and hands each object to report.
    template <typename Report>
    void build(const Report &report)
    {
        forEachObject(report);
    }

private:
    template <typename Report>
    void forEachObject(const Report &report)
    {
        size_t at = 0;
        std::vector<const ObjectSection *> subs;
        while (at < order.size()) {
            const ObjectSection &object = parsed.objects[size_t(order[at++])];
            subs.clear();
            while (at < order.size() && parsed.objects[size_t(order[at])].index == object.index)
                subs.push_back(&parsed.objects[size_t(order[at++])]);
            report(buildObject(object, subs));
        }
    }

    // The value of an entry of the section, as written (trimmed). A value
    // written as the last one read of the same key shares that one's text:
    // the limits of a large file's sub-objects repeat from one to the next,
    // and their records are held until they are written.
    QString value(const ObjectSection &section, int key) const
    {
        if (!section.has(key))
            return QString();
        const int start = section.keys[key];
        const int length = valueEnd(section, key) - start;
        if (length <= 0)
            return QString();
        LastValue &last = lastValues[key];
        if (last.length != length || std::memcmp(text.data() + last.start, text.data() + start, size_t(length)) != 0) {
            last.start = start;
            last.length = length;
            last.text = text.decode(start, length);
        }
        return last.text;
    }

    // Where the value of an entry ends (IniReader::valueExtent), found once
    // for each entry of the section whose record is being built.
    int valueEnd(const ObjectSection &section, int key) const
    {
        if (&section != endsOf) {
            endsOf = &section;
            endsKnown = 0;
        }
        const quint32 bit = 1u << key;
        if (!(endsKnown & bit)) {
            IniReader::valueExtent(text, key, section.keys[key], ends[key]);
            endsKnown |= bit;
        }
        return ends[key];
    }

    // EdsParser::longestNumberText of a data type, for the data type asked
    // last: the sub-objects of an object mostly share theirs.
    int longestNumberText(quint16 dataType) const
    {
        if (int(dataType) != longestAskedType) {
            longestOfAskedType = EdsParser::longestNumberText(dataType);
            longestAskedType = dataType;
        }
        return longestOfAskedType;
    }

    // The length in bytes of an entry's value as written; nothing decoded.
    int valueLength(const ObjectSection &section, int key) const
    {
        if (!section.has(key))
            return 0;
        const int end = valueEnd(section, key);
        return end - section.keys[key];
    }

    // The length in characters of an entry's value as decoded, counted on
    // the bytes: a Windows-1252 file has one byte per character, a UTF-8
    // one a byte that continues none.
    int valueCharacters(const ObjectSection &section, int key) const
    {
        if (!section.has(key))
            return 0;
        const int end = valueEnd(section, key);
        const int start = section.keys[key];
        if (!text.utf8)
            return end - start;
        const char *d = text.data();
        int characters = 0;
        for (int i = start; i < end; ++i) {
            if ((uchar(d[i]) & 0xC0) != 0x80)
                ++characters;
        }
        return characters;
    }

    // A default, value or limit of a number type that is longer than any
    // number of the type would be kept as text and copied on; the file is
    // refused instead. The length is counted in characters, as the text is
    // kept and written again: a file that writes it in another encoding
    // reads back alike.
    void checkNumberTexts(const ObjectSection &section, quint16 dataType, std::initializer_list<Key> keys) const
    {
        if (!checking)
            return;
        const int longest = longestNumberText(dataType);
        if (longest == 0)
            return;
        for (const Key key : keys) {
            // No value has more characters than bytes.
            if (valueLength(section, key) <= longest)
                continue;
            const int length = valueCharacters(section, key);
            if (length > longest)
                fail(section, key, EdsParser::tr("%1 has %2 characters, more than a value of %3 can have (at most %4).")
                                       .arg(keyInfo[key].name)
                                       .arg(length)
                                       .arg(COHelper::index2DataTypeString(dataType))
                                       .arg(longest));
        }
    }

    // The entries that a compact form copies to each of its elements count
    // once per element against the size of a file read, so that a small
    // file cannot multiply into a project of any size.
    void countCopies(const ObjectSection &section, int elements, int named) const
    {
        if (!checking)
            return;
        const qint64 each = valueLength(section, DefaultValue) + valueLength(section, LowLimit)
            + valueLength(section, HighLimit) + valueLength(section, AccessType);
        copied += qint64(elements) * each + qint64(elements - named) * valueLength(section, ParameterName);
        const qint64 total = qint64(text.size()) + copied;
        if (total > EdsParser::MaxFileSize)
            fail(section, CompactSubObj,
                 EdsParser::tr("its %1 elements each take the entries of the object section; the file would import "
                               "as %2 bytes of text, more than the %3 bytes of the largest file read.")
                     .arg(elements)
                     .arg(total)
                     .arg(EdsParser::MaxFileSize));
    }

    // What the objects read so far put into a project, estimated from
    // above: every row they make (the object, its sub-objects, and the
    // elements and sub-index 0 of a compact form) at ProjectRowBytes, and
    // the texts of the file and those a compact form copies at
    // ProjectTextFactor times their bytes. A file whose objects would make
    // a project larger than a save writes is refused at the first object
    // past that size, before anything is imported, so that what the read
    // takes can be saved.
    void countProjectBytes(const ObjectSection &section, int rows) const
    {
        if (!checking)
            return;
        projected += qint64(rows) * EdsParser::ProjectRowBytes;
        const qint64 total = projected + EdsParser::ProjectTextFactor * (qint64(text.size()) + copied);
        if (total > RegularFile::kMaxProjectFileSize)
            fail(section, -1,
                 EdsParser::tr("with this object the file would make about %1 bytes of project (%2 rows up to "
                               "here), more than the %3 bytes of the largest project file saved.")
                     .arg(total)
                     .arg(projected / EdsParser::ProjectRowBytes)
                     .arg(RegularFile::kMaxProjectFileSize));
    }

    QString sectionText(const ObjectSection &section) const
    {
        int end = 0;
        IniReader::nameExtent(text, section.name, end);
        return QLatin1Char('[') + text.decode(section.name, end - section.name) + QLatin1Char(']');
    }

    // The records are built twice; the check tells what it found.
    void warn(const QString &text) const
    {
        if (checking)
            warnings << text;
    }

    // Objects named in the object lists should have their sections; a
    // section that no list names is read too, so nothing of the file is
    // lost.
    void checkObjectLists(const std::map<quint16, const ObjectSection *> &objects) const
    {
        for (const char *list : {"mandatoryobjects", "optionalobjects", "manufacturerobjects"}) {
            const auto it = parsed.others.constFind(QLatin1String(list));
            if (it == parsed.others.constEnd())
                continue;
            const OtherSection &section = it.value();
            // Without a readable SupportedObjects every entry counts.
            quint64 supported = std::numeric_limits<quint64>::max();
            const auto count = section.entries.constFind(QStringLiteral("supportedobjects"));
            const bool counted = count != section.entries.constEnd() && parseNumber(count->value, supported);
            if (!counted)
                supported = std::numeric_limits<quint64>::max();

            std::map<quint64, const OtherEntry *> entries;
            for (auto entry = section.entries.constBegin(); entry != section.entries.constEnd(); ++entry) {
                quint64 number = 0;
                if (isDecimal(entry.key()) && parseNumber(entry.key(), number))
                    entries.emplace(number, &entry.value());
            }
            int beyond = 0;
            for (const auto &entry : entries) {
                if (entry.first == 0 || entry.first > supported) {
                    ++beyond;
                    continue;
                }
                quint64 index = 0;
                if (!parseNumber(entry.second->value, index) || index > 0xFFFF)
                    throw EdsError{EdsParser::tr("%1, line %2: entry %3 of [%4] is not an object index: \"%5\".")
                                       .arg(file).arg(entry.second->line).arg(entry.first)
                                       .arg(section.name, entry.second->value.left(40))};
                if (objects.find(quint16(index)) == objects.end())
                    warnings << EdsParser::tr("%1, line %2: object %3 is listed in [%4] but the file has no section [%5]; it is skipped.")
                                    .arg(file).arg(entry.second->line)
                                    .arg(hex4(quint32(index)), section.name, hexDigits(quint32(index)));
            }
            if (beyond > 0)
                warnings << EdsParser::tr("%1, line %2: [%3] has %4 entries outside SupportedObjects=%5; they are ignored.")
                                .arg(file).arg(counted ? count->line : section.line).arg(section.name).arg(beyond)
                                .arg(counted ? count->value : QString());
        }
    }

    // key -1: the section itself.
    [[noreturn]] void fail(const ObjectSection &section, int key, const QString &what) const
    {
        const int line = text.lineOf(key >= 0 ? section.keys[key] : section.name);
        throw EdsError{EdsParser::tr("%1, line %2: section %3: %4").arg(file).arg(line).arg(sectionText(section), what)};
    }

    void warn(const ObjectSection &section, int key, const QString &what) const
    {
        if (!checking)
            return;
        const int line = text.lineOf(key >= 0 && section.has(key) ? section.keys[key] : section.name);
        warnings << EdsParser::tr("%1, line %2: section %3: %4").arg(file).arg(line).arg(sectionText(section), what);
    }

    void required(const ObjectSection &section, Key key) const
    {
        if (!section.has(key))
            fail(section, -1, EdsParser::tr("the entry %1 is missing (the file may be truncated).").arg(keyInfo[key].name));
    }

    // A number that shapes the object dictionary; a value that is no number
    // or out of range makes the file unusable.
    quint64 number(const ObjectSection &section, Key key, quint64 max) const
    {
        quint64 result = 0;
        if (!readNumber(section, key, result))
            fail(section, key, EdsParser::tr("%1 \"%2\" is not a number.")
                                   .arg(keyInfo[key].name, value(section, key).left(40)));
        if (result > max)
            fail(section, key, EdsParser::tr("%1 %2 is out of range (at most %3).")
                                   .arg(keyInfo[key].name, value(section, key).left(40)).arg(max));
        return result;
    }

    // The bytes of an entry's value as written (trimmed); false where the
    // section has no such entry.
    bool valueBytes(const ObjectSection &section, int key, const char *&bytes, int &length) const
    {
        if (!section.has(key))
            return false;
        const int end = valueEnd(section, key);
        bytes = text.data() + section.keys[key];
        length = end - section.keys[key];
        return true;
    }

    static bool isAscii(const char *bytes, int length)
    {
        for (int i = 0; i < length; ++i) {
            if (uchar(bytes[i]) >= 0x80)
                return false;
        }
        return true;
    }

    // The number an entry's value gives, as parseNumber reads its text: an
    // ASCII value (nearly all) is read on its bytes, without decoding it.
    bool readNumber(const ObjectSection &section, int key, quint64 &result) const
    {
        const char *bytes = nullptr;
        int length = 0;
        if (!valueBytes(section, key, bytes, length))
            return false;
        if (isAscii(bytes, length))
            return parseNumberUnits(bytes, length, result);
        return parseNumber(value(section, key), result);
    }

    quint64 optionalNumber(const ObjectSection &section, Key key, quint64 max, quint64 absent) const
    {
        return section.has(key) ? number(section, key, max) : absent;
    }

    // An attribute flag word; a text that does not convert counts as 0.
    quint64 flags(const ObjectSection &section, Key key) const
    {
        quint64 result = 0;
        if (!readNumber(section, key, result))
            return 0;
        return result;
    }

    // A text entry; the check reads none of them.
    QString optionalText(const ObjectSection &section, Key key) const
    {
        return checking ? QString() : value(section, key);
    }

    QString accessType(const ObjectSection &section) const
    {
        // The usual spellings share one text each.
        static const QString known[] = {QStringLiteral("ro"), QStringLiteral("wo"), QStringLiteral("rw"),
                                        QStringLiteral("rwr"), QStringLiteral("rww"), QStringLiteral("const")};
        static const char *const knownBytes[] = {"ro", "wo", "rw", "rwr", "rww", "const"};
        required(section, AccessType);
        // Written as one of them, it is found on the bytes.
        const char *bytes = nullptr;
        int length = 0;
        if (valueBytes(section, AccessType, bytes, length)) {
            for (size_t i = 0; i < std::size(known); ++i) {
                if (length == known[i].size() && std::memcmp(bytes, knownBytes[i], size_t(length)) == 0)
                    return known[i];
            }
        }
        const QString written = value(section, AccessType);
        for (const QString &access : known) {
            if (written == access)
                return access;
        }
        for (const QString &access : known) {
            if (written.compare(access, Qt::CaseInsensitive) == 0)
                return written;
        }
        fail(section, AccessType, EdsParser::tr("unknown AccessType \"%1\".").arg(written.left(40)));
    }

    CANopen::ObjectCode objectCode(const ObjectSection &section) const
    {
        if (!section.has(ObjectType))
            return CANopen::VAR;
        switch (number(section, ObjectType, 0xFF)) {
        case 0x0: // NULL
        case 0x2: // DOMAIN
        case 0x5: // DEFTYPE
        case 0x7:
            return CANopen::VAR;
        case 0x6: // DEFSTRUCT
        case 0x9:
            return CANopen::RECORD;
        case 0x8:
            return CANopen::ARRAY;
        default:
            fail(section, ObjectType,
                 EdsParser::tr("unknown ObjectType \"%1\".").arg(value(section, ObjectType).left(40)));
        }
    }

    void readLimits(const ObjectSection &section, quint16 dataType, bool &given, QString &low, QString &high) const
    {
        const bool hasLow = section.has(LowLimit);
        const bool hasHigh = section.has(HighLimit);
        // A file may bound one side only; the other side is then the range
        // limit of the data type.
        given = hasLow || hasHigh;
        if (given && !(hasLow && hasHigh) && !checking)
            COHelper::getDefaultLimits(dataType, low, high);
        if (hasLow)
            low = optionalText(section, LowLimit);
        if (hasHigh)
            high = optionalText(section, HighLimit);
    }

    // The entries of one sub-object; a variable's own section is read the
    // same way as sub-index 0.
    CANopenSubindex buildSub(const ObjectSection &section, quint16 index, quint8 subIndex) const
    {
        CANopenSubindex sub;
        sub.index = index;
        sub.subIndex = subIndex;
        required(section, ParameterName);
        sub.parameterName = optionalText(section, ParameterName);
        required(section, DataType);
        sub.dataType = quint16(number(section, DataType, 0xFFFF));
        sub.accessType = accessType(section);
        sub.defaultValueGiven = section.has(DefaultValue);
        sub.defaultValue = optionalText(section, DefaultValue);
        sub.parameterValue = optionalText(section, ParameterValue);
        sub.denotation = optionalText(section, Denotation);
        checkNumberTexts(section, sub.dataType, {DefaultValue, ParameterValue, LowLimit, HighLimit});
        readLimits(section, sub.dataType, sub.limitsGiven, sub.lowLimit, sub.highLimit);
        const quint64 objFlags = flags(section, ObjFlags);
        sub.refuseWrite = objFlags & 0x1;
        sub.refuseRead = objFlags & 0x2;
        sub.pdoMapping = flags(section, PDOMapping) != 0;
        return sub;
    }

    // The entries of an [xxxxName] or [xxxxValue] section by element
    // sub-index 1..count.
    QMap<quint8, QString> compactEntries(quint16 index, const char *suffix, quint8 count) const
    {
        QMap<quint8, QString> result;
        const auto it = parsed.others.constFind(QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0'))
                                                + QLatin1String(suffix));
        if (it == parsed.others.constEnd())
            return result;
        for (auto entry = it->entries.constBegin(); entry != it->entries.constEnd(); ++entry) {
            quint64 number = 0;
            if (!isDecimal(entry.key()) || !parseNumber(entry.key(), number))
                continue;
            if (number == 0 || number > count) {
                warn(EdsParser::tr("%1, line %2: entry %3 of [%4] is outside CompactSubObj=%5; it is ignored.")
                         .arg(file).arg(entry->line).arg(entry.key(), it->name).arg(count));
                continue;
            }
            result.insert(quint8(number), entry->value);
        }
        return result;
    }

    ParsedObject buildObject(const ObjectSection &section, const std::vector<const ObjectSection *> &subs) const
    {
        ParsedObject parsedObject;
        CANopen::CANopenIndex &object = parsedObject.object;
        object.index = section.index;
        required(section, ParameterName);
        object.parameterName = optionalText(section, ParameterName);
        object.objectCode = objectCode(section);
        object.pdoMapping = flags(section, PDOMapping) != 0;
        object.compactSubObj = quint8(optionalNumber(section, CompactSubObj, 0xFF, 0));

        if (object.objectCode == CANopen::VAR) {
            parsedObject.subs.append(buildSub(section, section.index, 0));
            object.dataType = parsedObject.subs.first().dataType;
            object.accessType = parsedObject.subs.first().accessType;
            countProjectBytes(section, 2);
            return parsedObject;
        }

        // An object in compact form describes its elements in the object
        // section, so their data type and access type must be there.
        const bool compact = object.compactSubObj != 0;
        if (compact || section.has(DataType)) {
            required(section, DataType);
            object.dataType = quint16(number(section, DataType, 0xFFFF));
        }
        if (compact || section.has(AccessType))
            object.accessType = accessType(section);
        object.defaultValueGiven = section.has(DefaultValue);
        object.defaultValue = optionalText(section, DefaultValue);
        if (compact) {
            checkNumberTexts(section, object.dataType, {DefaultValue, LowLimit, HighLimit});
            readLimits(section, object.dataType, object.limitsGiven, object.lowLimit, object.highLimit);
            object.compactNames = compactEntries(section.index, "name", object.compactSubObj);
            object.compactValues = compactEntries(section.index, "value", object.compactSubObj);
            countCopies(section, object.compactSubObj, object.compactNames.size());
        }
        // The object, its sub-object sections, and the elements of a
        // compact form with their sub-index 0.
        countProjectBytes(section, 1 + int(subs.size()) + (compact ? object.compactSubObj + 1 : 0));

        // Fewer sub-objects than announced, or none at all, is a sloppy
        // SubNumber of a complete file wherever the object stands: the
        // sub-objects present are taken. A file cut off shows itself by a
        // cut line or a section that lacks its entries.
        const quint64 subNumber = optionalNumber(section, SubNumber, 0x100, 0);
        if (!compact && quint64(subs.size()) < subNumber)
            warn(section, SubNumber,
                 EdsParser::tr("SubNumber announces %1 sub-objects, but the file has %2; the sub-objects present are read.")
                     .arg(subNumber).arg(subs.size()));
        else if (!compact && subs.empty())
            warn(section, -1, EdsParser::tr("the %1 object has no sub-objects.")
                                       .arg(object.objectCode == CANopen::ARRAY ? QStringLiteral("ARRAY") : QStringLiteral("RECORD")));
        parsedObject.subs.reserve(int(subs.size()));
        for (const ObjectSection *sub : subs)
            parsedObject.subs.append(buildSub(*sub, section.index, sub->subIndex));
        return parsedObject;
    }

    QString file;
    ParsedFile &parsed;
    const Source &text;
    QStringList &warnings;
    // The sections in the order of their records, each address once.
    std::vector<int> order;
    // The check is building the records: texts are not read, warnings are
    // gathered.
    bool checking = false;
    // The bytes of the entries that the compact forms checked so far copy
    // to their elements.
    mutable qint64 copied = 0;
    // The bytes that the rows of the objects checked so far take in a
    // project, beyond their texts.
    mutable qint64 projected = 0;
    // The text value gave last for each key, and the bytes it was read from.
    struct LastValue
    {
        int start = 0;
        int length = -1;
        QString text;
    };
    mutable std::array<LastValue, KeyCount> lastValues;
    // The value ends valueEnd found in the section endsOf (a bit per key).
    mutable const ObjectSection *endsOf = nullptr;
    mutable quint32 endsKnown = 0;
    mutable int ends[KeyCount] = {};
    mutable int longestAskedType = -1;
    mutable int longestOfAskedType = 0;
};

} // namespace

EdsParser::EdsParser(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<CANopen::CANopenIndex>();
    qRegisterMetaType<CANopenSubindex>();
}

namespace {

// The bytes of a text file as readTextFile reads it, left undecoded: UTF-8
// (a UTF-16 file is turned into UTF-8) or, when utf8 is false,
// Windows-1252. The validity of UTF-8 is tested in pieces, so a large file
// is never held twice.
bool readTextBytes(const QString &fileName, Source &source, QString &error)
{
    QByteArray &bytes = source.bytes;
    if (!EdsParser::readFileBytes(fileName, bytes, error))
        return false;
    const QString file = QDir::toNativeSeparators(fileName);

    // A UTF-16 file says so with its byte-order mark; every other file is
    // UTF-8 when its bytes are valid UTF-8, else Windows-1252.
    const bool utf16le = bytes.startsWith("\xFF\xFE");
    const bool utf16be = bytes.startsWith("\xFE\xFF");
    if (utf16le || utf16be) {
        QTextCodec *codec = QTextCodec::codecForName(utf16le ? "UTF-16LE" : "UTF-16BE");
        QString text = codec->toUnicode(bytes.constData() + 2, int(bytes.size() - 2) & ~1);
        bytes.clear();
        // NUL padding and a DOS end-of-file mark after the text are left by
        // some device file systems and old editors; anywhere else a NUL
        // character means the file is not text at all.
        int end = text.size();
        while (end > 0 && (text.at(end - 1) == QChar(0) || text.at(end - 1) == QChar(0x1A)))
            --end;
        text.truncate(end);
        const int nul = text.indexOf(QChar(0));
        if (nul >= 0) {
            error = EdsParser::tr("%1: not a text file (NUL byte at offset %2).").arg(file).arg(2 + 2 * nul);
            return false;
        }
        bytes = text.toUtf8();
        source.utf8 = true;
        return true;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    int end = bytes.size();
    while (end > 0 && (bytes.at(end - 1) == '\0' || bytes.at(end - 1) == '\x1A'))
        --end;
    bytes.truncate(end);
    const void *const nulAt = std::memchr(bytes.constData(), 0, size_t(bytes.size()));
    const int nul = nulAt ? int(static_cast<const char *>(nulAt) - bytes.constData()) : -1;
    if (nul >= 0) {
        bytes.clear();
        error = EdsParser::tr("%1: not a text file (NUL byte at offset %2).").arg(file).arg(nul);
        return false;
    }
    // Bytes below 0x80 alone are valid UTF-8: most description files are
    // ASCII and need no decoding to tell.
    const char *const data = bytes.constData();
    const int size = bytes.size();
    int ascii = 0;
    for (quint64 word; ascii + 8 <= size; ascii += 8) {
        std::memcpy(&word, data + ascii, 8);
        if (word & 0x8080808080808080ull)
            break;
    }
    while (ascii < size && uchar(data[ascii]) < 0x80)
        ++ascii;
    if (ascii == size) {
        source.utf8 = true;
        return true;
    }
    QTextDecoder utf8(QTextCodec::codecForName("UTF-8"), QTextCodec::IgnoreHeader);
    constexpr int piece = 1 << 20;
    for (int at = 0; at < bytes.size() && !utf8.hasFailure(); at += piece)
        utf8.toUnicode(bytes.constData() + at, qMin(piece, bytes.size() - at));
    source.utf8 = !utf8.hasFailure() && !utf8.needsMoreData();
    return true;
}

} // namespace

bool EdsParser::readFileBytes(const QString &fileName, QByteArray &bytes, QString &error)
{
    bytes.clear();
    error.clear();
    const QString file = QDir::toNativeSeparators(fileName);
    // Opened once without waiting and read through that descriptor: a FIFO
    // or device put at the name is refused, never waited on.
    QFile in;
    QString reason;
    if (fileName.isEmpty()
        || !RegularFile::open(fileName, std::numeric_limits<qint64>::max(), in, reason)) {
        error = EdsParser::tr("Cannot open the file \"%1\": %2")
                    .arg(file, fileName.isEmpty() ? EdsParser::tr("no file name given") : reason);
        return false;
    }
    if (in.size() > EdsParser::MaxFileSize) {
        error = EdsParser::tr("%1: the file is too large (%2 bytes, at most %3).")
                    .arg(file).arg(in.size()).arg(EdsParser::MaxFileSize);
        return false;
    }
    // Read what the file holds now, not a buffer of the largest size
    // allowed: one byte more than the size shows a file that grew meanwhile.
    const qint64 wanted = in.isSequential() ? EdsParser::MaxFileSize + 1 : qMin(in.size(), EdsParser::MaxFileSize) + 1;
    if (!in.isSequential())
        bytes.reserve(int(wanted));
    while (bytes.size() < wanted) {
        const int start = bytes.size();
        const int piece = int(qMin<qint64>(wanted - start, 1 << 20));
        bytes.resize(start + piece);
        const qint64 got = in.read(bytes.data() + start, piece);
        bytes.resize(start + int(qMax<qint64>(got, 0)));
        if (got <= 0)
            break;
    }
    if (bytes.size() > EdsParser::MaxFileSize) {
        bytes.clear();
        error = EdsParser::tr("%1: the file is too large (at most %2 bytes).").arg(file).arg(EdsParser::MaxFileSize);
        return false;
    }
    return true;
}

bool EdsParser::readTextFile(const QString &fileName, QString &text, QString &error)
{
    text.clear();
    Source source;
    if (!readTextBytes(fileName, source, error))
        return false;
    if (source.utf8) {
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        text = QTextCodec::codecForName("UTF-8")->toUnicode(source.bytes.constData(), source.bytes.size(), &state);
    } else {
        text = decodeText(source.bytes);
    }
    return true;
}

bool EdsParser::read(const QString &fileName, bool buildRecords)
{
    lastError.clear();
    warnings.clear();
    otherSections.clear();
    commentBlocks.clear();
    const QString file = QDir::toNativeSeparators(fileName);
    ParsedFile parsed;
    try {
        QString error;
        if (!readTextBytes(fileName, parsed.text, error))
            throw EdsError{error};
        IniReader(file, parsed, buildRecords).read();
        // The whole file is checked before anything is reported.
        RecordBuilder builder(file, parsed, warnings);
        if (buildRecords)
            builder.check();
        for (auto it = parsed.others.constBegin(); it != parsed.others.constEnd(); ++it) {
            SectionEntries &entries = otherSections[it.key()];
            for (auto entry = it->entries.constBegin(); entry != it->entries.constEnd(); ++entry)
                entries.insert(entry.key(), entry->value);
        }
        commentBlocks = parsed.comments;
        // Only a file that was read as a whole is reported, one object at a
        // time: its records are made as it is reported and dropped after.
        if (buildRecords) {
            builder.build([this](const ParsedObject &object) {
                emit newIndex(object.object);
                for (const CANopenSubindex &sub : object.subs)
                    emit newSubIndex(sub);
            });
        }
    } catch (const EdsError &error) {
        lastError = error.text;
        warnings.clear();
        otherSections.clear();
        commentBlocks.clear();
        return false;
    }
    return true;
}

bool EdsParser::LoadEds(const QString &fileName)
{
    return read(fileName, true);
}

bool EdsParser::LoadSections(const QString &fileName)
{
    return read(fileName, false);
}

QString EdsParser::getLastError() const
{
    return lastError;
}

QStringList EdsParser::getWarnings() const
{
    return warnings;
}

bool EdsParser::hasSection(const QString &name) const
{
    return otherSections.contains(name);
}

EdsParser::SectionEntries EdsParser::sectionEntries(const QString &name) const
{
    return otherSections.value(name);
}

QVector<EdsParser::CommentBlock> EdsParser::getCommentBlocks() const
{
    return commentBlocks;
}
