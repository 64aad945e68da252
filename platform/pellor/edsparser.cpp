#include "edsparser.h"

#include "cohelper.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>
#include <QVector>

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>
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

// A stretch of the file's text (start, length) and the line it stands on.
struct Span
{
    int start = -1;
    int length = 0;
    int line = 0;

    bool present() const { return start >= 0; }
};

// One object or sub-object section: where its entries stand in the text.
// Sections are kept this small because large files hold hundreds of
// thousands of them.
struct ObjectSection
{
    quint16 index = 0;
    quint8 subIndex = 0;
    bool isSub = false;
    Span name; // the section name as first written, for messages
    Span keys[KeyCount];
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
    QString text;
    std::vector<ObjectSection> objects; // in the order first seen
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

// An unsigned number in the notation of CiA 306 (the C notation): "0x" for
// hexadecimal, a leading 0 for octal, else decimal. A trailing ";" comment
// is ignored.
bool parseNumber(QStringRef text, quint64 &value)
{
    const int comment = text.indexOf(QLatin1Char(';'));
    if (comment >= 0)
        text.truncate(comment);
    text = text.trimmed();
    int base = 10;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(2);
    } else if (text.size() > 1 && text.startsWith(QLatin1Char('0'))) {
        base = 8;
        text = text.mid(1);
    }
    if (text.isEmpty())
        return false;
    quint64 result = 0;
    for (const QChar c : text) {
        const int digit = digitValue(c);
        if (digit >= base)
            return false;
        if (result > (std::numeric_limits<quint64>::max() - quint64(digit)) / quint64(base))
            return false; // beyond 64 bits
        result = result * quint64(base) + quint64(digit);
    }
    value = result;
    return true;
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
        // About one section per hundred characters in large files.
        if (keepObjects)
            out.objects.reserve(size_t(text.size() / 128));
        const QChar *data = text.constData();
        const int size = text.size();
        int pos = 0;
        int lineNo = 0;
        for (;;) {
            int end = pos;
            while (end < size && data[end] != QLatin1Char('\n') && data[end] != QLatin1Char('\r'))
                ++end;
            const bool hasLineEnd = end < size;
            ++lineNo;
            readLine(pos, end, hasLineEnd, lineNo);
            if (!hasLineEnd)
                break;
            pos = end + 1;
            if (data[end] == QLatin1Char('\r') && pos < size && data[pos] == QLatin1Char('\n'))
                ++pos;
        }
        // A comment block in the last section ends with the file.
        flushComment();
    }

private:
    [[noreturn]] void fail(int lineNo, const QString &what) const
    {
        throw EdsError{EdsParser::tr("%1, line %2: %3").arg(file).arg(lineNo).arg(what)};
    }

    void readLine(int begin, int end, bool hasLineEnd, int lineNo)
    {
        const QChar *data = text.constData();
        const int rawEnd = end;
        while (begin < end && data[begin].isSpace())
            ++begin;
        while (end > begin && data[end - 1].isSpace())
            --end;
        if (begin == end)
            return;
        if (data[begin] == QLatin1Char(';')) {
            if (end - begin >= 2 && data[begin + 1] == QLatin1Char(';')) {
                // The text after ";;" as written, up to the line end, with
                // its line feed.
                comment += text.midRef(begin + 2, rawEnd - begin - 2);
                if (hasLineEnd)
                    comment += QLatin1Char('\n');
                commentSeen = true;
            }
            return;
        }
        if (data[begin] == QLatin1Char('[')) {
            flushComment();
            openSection(text.midRef(begin, end - begin), lineNo);
            return;
        }
        int eq = begin;
        while (eq < end && data[eq] != QLatin1Char('='))
            ++eq;
        if (eq == end || eq == begin) {
            // Stray text and editor debris carry nothing; on the last line
            // of the file, without a line end, it is a key line cut off.
            if (!hasLineEnd)
                fail(lineNo, EdsParser::tr("the last line \"%1\" is cut off (the file is truncated).")
                                 .arg(text.mid(begin, qMin(end - begin, 80))));
            return;
        }
        // Keys before the first section belong to no section.
        if (currentObject < 0 && !currentOther)
            return;
        const QStringRef key = text.midRef(begin, eq - begin).trimmed();
        int valueBegin = eq + 1;
        int valueEnd = end;
        if (currentObject >= 0) {
            const int k = keyOf(key);
            if (k == KeyCount)
                return;
            if (keyInfo[k].takesComment) {
                for (int i = valueBegin + 1; i < valueEnd; ++i) {
                    if (data[i] == QLatin1Char(';') && isBlank(data[i - 1])) {
                        valueEnd = i;
                        break;
                    }
                }
            }
            while (valueBegin < valueEnd && data[valueBegin].isSpace())
                ++valueBegin;
            while (valueEnd > valueBegin && data[valueEnd - 1].isSpace())
                --valueEnd;
            out.objects[size_t(currentObject)].keys[k] = Span{valueBegin, valueEnd - valueBegin, lineNo};
            return;
        }
        currentOther->entries[key.toString().toLower()] =
            OtherEntry{text.midRef(valueBegin, valueEnd - valueBegin).trimmed().toString(), lineNo};
    }

    static int keyOf(const QStringRef &key)
    {
        for (int k = 0; k < KeyCount; ++k) {
            if (key.size() == keyInfo[k].name.size()
                && key.compare(keyInfo[k].name, Qt::CaseInsensitive) == 0)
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

    void openSection(const QStringRef &line, int lineNo)
    {
        const int close = line.indexOf(QLatin1Char(']'));
        if (close < 0)
            fail(lineNo, EdsParser::tr("section header \"%1\" has no closing bracket (the file may be truncated).")
                             .arg(line.left(80)));
        const QStringRef name = line.mid(1, close - 1).trimmed();
        if (name.isEmpty())
            fail(lineNo, EdsParser::tr("empty section name."));
        const Span nameSpan{int(name.position()), name.size(), lineNo};

        // Object and sub-object headers are told apart without a lower-case
        // copy: there are hundreds of thousands of them in large files.
        const int sub = name.indexOf(QLatin1String("sub"), 0, Qt::CaseInsensitive);
        currentObject = -1;
        currentOther = nullptr;
        commentTarget = false;
        if (isHex(name)) {
            openObject(objectIndex(name, name, lineNo), false, 0, nameSpan);
            return;
        }
        if (sub > 0 && isHex(name.left(sub))) {
            const quint16 index = objectIndex(name.left(sub), name, lineNo);
            const QStringRef subText = name.mid(sub + 3);
            uint subIndex = 0;
            if (!isHex(subText))
                fail(lineNo, EdsParser::tr("section [%1] names no valid sub-index.").arg(name));
            if (!hexValue(subText, 2, subIndex))
                fail(lineNo, EdsParser::tr("section [%1]: sub-index out of range (at most 0xFF).").arg(name));
            openObject(index, true, quint8(subIndex), nameSpan);
            return;
        }

        const QString lower = name.toString().toLower();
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
            it->name = name.toString();
            it->line = lineNo;
        }
        // A section written twice is read as one; its later keys win.
        currentOther = &it.value();
    }

    void openObject(quint16 index, bool isSub, quint8 subIndex, const Span &nameSpan)
    {
        target.index = index;
        target.hasSub = isSub;
        target.subIndex = subIndex;
        commentTarget = true;
        if (!keepObjects)
            return;
        const quint32 address = isSub ? (0x1000000u | (quint32(index) << 8) | subIndex) : index;
        const auto found = positions.find(address);
        if (found != positions.end()) {
            // A section written twice is read as one; its later keys win.
            currentObject = found->second;
            return;
        }
        ObjectSection section;
        section.index = index;
        section.isSub = isSub;
        section.subIndex = subIndex;
        section.name = nameSpan;
        currentObject = int(out.objects.size());
        out.objects.push_back(section);
        positions.emplace(address, currentObject);
    }

    quint16 objectIndex(const QStringRef &hex, const QStringRef &name, int lineNo) const
    {
        uint index = 0;
        if (!hexValue(hex, 4, index))
            fail(lineNo, EdsParser::tr("section [%1]: object index out of range (at most 0xFFFF).").arg(name));
        return quint16(index);
    }

    QString file;
    ParsedFile &out;
    const QString &text;
    bool keepObjects;
    std::unordered_map<quint32, int> positions;
    int currentObject = -1;
    OtherSection *currentOther = nullptr;
    // The comment block being collected and the section it stands in.
    EdsParser::CommentBlock target;
    bool commentTarget = false;
    bool commentSeen = false;
    QString comment;
};

struct ParsedObject
{
    CANopen::CANopenIndex object;
    QVector<CANopenSubindex> subs;
};

// Builds the records from the sections and checks that they describe an
// object dictionary; what is sloppy but readable becomes a warning.
class RecordBuilder
{
public:
    RecordBuilder(const QString &file, const ParsedFile &parsed, QStringList &warnings)
        : file(file), parsed(parsed), text(parsed.text), warnings(warnings)
    {
    }

    std::vector<ParsedObject> build()
    {
        // Objects by ascending index, each followed by its sub-objects by
        // ascending sub-index.
        std::vector<std::pair<quint32, int>> sorted(parsed.objects.size());
        for (size_t i = 0; i < sorted.size(); ++i) {
            const ObjectSection &s = parsed.objects[i];
            sorted[i] = {(quint32(s.index) << 9) | (s.isSub ? 0x100u | s.subIndex : 0u), int(i)};
        }
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> order(sorted.size());
        for (size_t i = 0; i < sorted.size(); ++i)
            order[i] = sorted[i].second;
        sorted = {};

        std::map<quint16, const ObjectSection *> objects;
        for (const ObjectSection &section : parsed.objects) {
            if (!section.isSub)
                objects.emplace(section.index, &section);
        }
        checkObjectLists(objects);
        if (objects.empty())
            throw EdsError{EdsParser::tr("%1: the file holds no object dictionary entries; it is not an EDS or DCF file.").arg(file)};
        for (int i : order) {
            const ObjectSection &section = parsed.objects[size_t(i)];
            if (section.isSub && objects.find(section.index) == objects.end())
                throw EdsError{EdsParser::tr("%1: section %2 is a sub-object of object %3, which has no section of its own.")
                                   .arg(file, sectionText(section), hex4(section.index))};
        }

        std::vector<ParsedObject> result;
        result.reserve(objects.size());
        size_t at = 0;
        std::vector<const ObjectSection *> subs;
        while (at < order.size()) {
            const ObjectSection &object = parsed.objects[size_t(order[at++])];
            subs.clear();
            while (at < order.size() && parsed.objects[size_t(order[at])].index == object.index)
                subs.push_back(&parsed.objects[size_t(order[at++])]);
            result.push_back(buildObject(object, subs));
        }
        return result;
    }

private:
    QStringRef value(const Span &span) const { return text.midRef(span.start, span.length); }

    QString sectionText(const ObjectSection &section) const
    {
        return QLatin1Char('[') + value(section.name) + QLatin1Char(']');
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

    [[noreturn]] void fail(const ObjectSection &section, const Span *span, const QString &what) const
    {
        const int line = span ? span->line : section.name.line;
        throw EdsError{EdsParser::tr("%1, line %2: section %3: %4").arg(file).arg(line).arg(sectionText(section), what)};
    }

    void warn(const ObjectSection &section, const Span *span, const QString &what) const
    {
        const int line = span && span->present() ? span->line : section.name.line;
        warnings << EdsParser::tr("%1, line %2: section %3: %4").arg(file).arg(line).arg(sectionText(section), what);
    }

    const Span &required(const ObjectSection &section, Key key) const
    {
        const Span &span = section.keys[key];
        if (!span.present())
            fail(section, nullptr, EdsParser::tr("the entry %1 is missing (the file may be truncated).").arg(keyInfo[key].name));
        return span;
    }

    // A number that shapes the object dictionary; a value that is no number
    // or out of range makes the file unusable.
    quint64 number(const ObjectSection &section, Key key, quint64 max) const
    {
        const Span &span = section.keys[key];
        quint64 result = 0;
        if (!parseNumber(value(span), result))
            fail(section, &span, EdsParser::tr("%1 \"%2\" is not a number.").arg(keyInfo[key].name, value(span).left(40)));
        if (result > max)
            fail(section, &span, EdsParser::tr("%1 %2 is out of range (at most %3).")
                                     .arg(keyInfo[key].name, value(span).left(40)).arg(max));
        return result;
    }

    quint64 optionalNumber(const ObjectSection &section, Key key, quint64 max, quint64 absent) const
    {
        return section.keys[key].present() ? number(section, key, max) : absent;
    }

    // An attribute flag word; a text that does not convert counts as 0.
    quint64 flags(const ObjectSection &section, Key key) const
    {
        quint64 result = 0;
        const Span &span = section.keys[key];
        if (!span.present() || !parseNumber(value(span), result))
            return 0;
        return result;
    }

    QString optionalText(const ObjectSection &section, Key key) const
    {
        const Span &span = section.keys[key];
        return span.present() ? text.mid(span.start, span.length) : QString();
    }

    QString accessType(const ObjectSection &section, const Span &span) const
    {
        // The usual spellings share one text each.
        static const QString known[] = {QStringLiteral("ro"), QStringLiteral("wo"), QStringLiteral("rw"),
                                        QStringLiteral("rwr"), QStringLiteral("rww"), QStringLiteral("const")};
        const QStringRef written = value(span);
        for (const QString &access : known) {
            if (written == access)
                return access;
        }
        for (const QString &access : known) {
            if (written.compare(access, Qt::CaseInsensitive) == 0)
                return written.toString();
        }
        fail(section, &span, EdsParser::tr("unknown AccessType \"%1\".").arg(written.left(40)));
    }

    CANopen::ObjectCode objectCode(const ObjectSection &section) const
    {
        const Span &span = section.keys[ObjectType];
        if (!span.present())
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
            fail(section, &span, EdsParser::tr("unknown ObjectType \"%1\".").arg(value(span).left(40)));
        }
    }

    // The entries of one sub-object; a variable's own section is read the
    // same way as sub-index 0.
    CANopenSubindex buildSub(const ObjectSection &section, quint16 index, quint8 subIndex) const
    {
        CANopenSubindex sub;
        sub.index = index;
        sub.subIndex = subIndex;
        const Span &name = required(section, ParameterName);
        sub.parameterName = text.mid(name.start, name.length);
        required(section, DataType);
        sub.dataType = quint16(number(section, DataType, 0xFFFF));
        sub.accessType = accessType(section, required(section, AccessType));
        sub.defaultValueGiven = section.keys[DefaultValue].present();
        sub.defaultValue = optionalText(section, DefaultValue);
        sub.parameterValue = optionalText(section, ParameterValue);
        sub.denotation = optionalText(section, Denotation);
        const bool low = section.keys[LowLimit].present();
        const bool high = section.keys[HighLimit].present();
        // A file may bound one side only; the other side is then the range
        // limit of the data type.
        sub.limitsGiven = low || high;
        if (sub.limitsGiven && !(low && high))
            COHelper::getDefaultLimits(sub.dataType, sub.lowLimit, sub.highLimit);
        if (low)
            sub.lowLimit = optionalText(section, LowLimit);
        if (high)
            sub.highLimit = optionalText(section, HighLimit);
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
                warnings << EdsParser::tr("%1, line %2: entry %3 of [%4] is outside CompactSubObj=%5; it is ignored.")
                                .arg(file).arg(entry->line).arg(entry.key(), it->name).arg(count);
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
        const Span &name = required(section, ParameterName);
        object.parameterName = text.mid(name.start, name.length);
        object.objectCode = objectCode(section);
        object.pdoMapping = flags(section, PDOMapping) != 0;
        object.compactSubObj = quint8(optionalNumber(section, CompactSubObj, 0xFF, 0));

        if (object.objectCode == CANopen::VAR) {
            parsedObject.subs.append(buildSub(section, section.index, 0));
            object.dataType = parsedObject.subs.first().dataType;
            object.accessType = parsedObject.subs.first().accessType;
            return parsedObject;
        }

        // An object in compact form describes its elements in the object
        // section, so their data type and access type must be there.
        const bool compact = object.compactSubObj != 0;
        if (compact || section.keys[DataType].present()) {
            required(section, DataType);
            object.dataType = quint16(number(section, DataType, 0xFFFF));
        }
        if (compact || section.keys[AccessType].present())
            object.accessType = accessType(section, required(section, AccessType));
        object.defaultValueGiven = section.keys[DefaultValue].present();
        object.defaultValue = optionalText(section, DefaultValue);
        if (compact) {
            object.compactNames = compactEntries(section.index, "name", object.compactSubObj);
            object.compactValues = compactEntries(section.index, "value", object.compactSubObj);
        }

        // Fewer sub-objects than announced, or none at all, is a sloppy
        // SubNumber of a complete file wherever the object stands: the
        // sub-objects present are taken. A file cut off shows itself by a
        // cut line or a section that lacks its entries.
        const quint64 subNumber = optionalNumber(section, SubNumber, 0x100, 0);
        if (!compact && quint64(subs.size()) < subNumber)
            warn(section, &section.keys[SubNumber],
                 EdsParser::tr("SubNumber announces %1 sub-objects, but the file has %2; the sub-objects present are read.")
                     .arg(subNumber).arg(subs.size()));
        else if (!compact && subs.empty())
            warn(section, nullptr, EdsParser::tr("the %1 object has no sub-objects.")
                                       .arg(object.objectCode == CANopen::ARRAY ? QStringLiteral("ARRAY") : QStringLiteral("RECORD")));
        parsedObject.subs.reserve(int(subs.size()));
        for (const ObjectSection *sub : subs)
            parsedObject.subs.append(buildSub(*sub, section.index, sub->subIndex));
        return parsedObject;
    }

    QString file;
    const ParsedFile &parsed;
    const QString &text;
    QStringList &warnings;
};

} // namespace

EdsParser::EdsParser(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<CANopen::CANopenIndex>();
    qRegisterMetaType<CANopenSubindex>();
}

bool EdsParser::readTextFile(const QString &fileName, QString &text, QString &error)
{
    text.clear();
    error.clear();
    const QString file = QDir::toNativeSeparators(fileName);
    QFile in(fileName);
    if (fileName.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        error = tr("Cannot open the file \"%1\": %2").arg(file, fileName.isEmpty() ? tr("no file name given") : in.errorString());
        return false;
    }
    if (in.size() > MaxFileSize) {
        error = tr("%1: the file is too large (%2 bytes, at most %3).").arg(file).arg(in.size()).arg(MaxFileSize);
        return false;
    }
    // Read what the file holds now, not a buffer of the largest size
    // allowed: one byte more than the size shows a file that grew meanwhile.
    const qint64 wanted = in.isSequential() ? MaxFileSize + 1 : qMin(in.size(), MaxFileSize) + 1;
    QByteArray bytes;
    if (!in.isSequential())
        bytes.reserve(int(wanted));
    while (bytes.size() < wanted) {
        const QByteArray chunk = in.read(qMin<qint64>(wanted - bytes.size(), 1 << 20));
        if (chunk.isEmpty())
            break;
        bytes.append(chunk);
    }
    if (bytes.size() > MaxFileSize) {
        error = tr("%1: the file is too large (at most %2 bytes).").arg(file).arg(MaxFileSize);
        return false;
    }
    in.close();

    // A UTF-16 file says so with its byte-order mark; every other file is
    // UTF-8 when its bytes are valid UTF-8, else Windows-1252.
    const bool utf16le = bytes.startsWith("\xFF\xFE");
    const bool utf16be = bytes.startsWith("\xFE\xFF");
    if (utf16le || utf16be) {
        QTextCodec *codec = QTextCodec::codecForName(utf16le ? "UTF-16LE" : "UTF-16BE");
        text = codec->toUnicode(bytes.constData() + 2, int(bytes.size() - 2) & ~1);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    // NUL padding and a DOS end-of-file mark after the text are left by
    // some device file systems and old editors; anywhere else a NUL byte
    // means the file is not text at all.
    if (utf16le || utf16be) {
        int end = text.size();
        while (end > 0 && (text.at(end - 1) == QChar(0) || text.at(end - 1) == QChar(0x1A)))
            --end;
        text.truncate(end);
        const int nul = text.indexOf(QChar(0));
        if (nul >= 0) {
            text.clear();
            error = tr("%1: not a text file (NUL byte at offset %2).").arg(file).arg(2 + 2 * nul);
            return false;
        }
        return true;
    }
    int end = bytes.size();
    while (end > 0 && (bytes.at(end - 1) == '\0' || bytes.at(end - 1) == '\x1A'))
        --end;
    bytes.truncate(end);
    const int nul = bytes.indexOf('\0');
    if (nul >= 0) {
        error = tr("%1: not a text file (NUL byte at offset %2).").arg(file).arg(nul);
        return false;
    }
    text = decodeText(bytes);
    return true;
}

bool EdsParser::read(const QString &fileName, bool buildRecords)
{
    lastError.clear();
    warnings.clear();
    otherSections.clear();
    commentBlocks.clear();
    const QString file = QDir::toNativeSeparators(fileName);
    std::vector<ParsedObject> objects;
    try {
        ParsedFile parsed;
        QString error;
        if (!readTextFile(fileName, parsed.text, error))
            throw EdsError{error};
        IniReader(file, parsed, buildRecords).read();
        if (buildRecords)
            objects = RecordBuilder(file, parsed, warnings).build();
        // The text and the sections go here; the records own their texts.
        for (auto it = parsed.others.constBegin(); it != parsed.others.constEnd(); ++it) {
            SectionEntries &entries = otherSections[it.key()];
            for (auto entry = it->entries.constBegin(); entry != it->entries.constEnd(); ++entry)
                entries.insert(entry.key(), entry->value);
        }
        commentBlocks = parsed.comments;
    } catch (const EdsError &error) {
        lastError = error.text;
        warnings.clear();
        otherSections.clear();
        commentBlocks.clear();
        return false;
    }

    // Only a file that was read as a whole is reported.
    for (const ParsedObject &parsed : objects) {
        emit newIndex(parsed.object);
        for (const CANopenSubindex &sub : parsed.subs)
            emit newSubIndex(sub);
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
