#include "edsparser.h"

#include "cohelper.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>
#include <QVector>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// A fault of the file; LoadEds catches it and turns it into the last error.
struct EdsError
{
    QString text;
};

struct Entry
{
    QString value;
    int line = 0;
};

// One section of the file. Object and sub-object sections are keyed by
// their numbers, so "[1A00sub01]" and "[1a00sub1]" are the same section.
struct Section
{
    enum Kind { Other, Object, SubObject };

    Kind kind = Other;
    quint16 index = 0;
    quint8 subIndex = 0;
    QString name; // as first written in the file, for messages
    int line = 0;
    std::map<QString, Entry> entries; // key in lower case

    const Entry *find(const QString &key) const
    {
        auto it = entries.find(key.toLower());
        return it == entries.end() ? nullptr : &it->second;
    }
};

using SectionMap = std::map<QString, Section>;

struct ParsedObject
{
    CANopen::CANopenIndex object;
    QVector<CANopenSubindex> subs;
};

QString sectionText(const Section &section)
{
    return QStringLiteral("[%1]").arg(section.name);
}

QString hexDigits(quint32 value)
{
    return QString::number(value, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QString hex4(quint32 value)
{
    return QStringLiteral("0x") + hexDigits(value);
}

// The value of hex digits without leading zeros, when it has at most
// maxDigits digits.
bool hexValue(const QString &digits, int maxDigits, uint &value)
{
    int first = 0;
    while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0'))
        ++first;
    if (digits.size() - first > maxDigits)
        return false;
    bool ok = false;
    value = digits.midRef(first).toUInt(&ok, 16);
    return ok;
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
    const ushort u = c.toLower().unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return 99;
}

bool isHex(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (digitValue(c) >= 16)
            return false;
    }
    return true;
}

// An unsigned number in the notation of CiA 306 (the C notation): "0x" for
// hexadecimal, a leading 0 for octal, else decimal. A trailing ";" comment
// is ignored.
bool parseNumber(QString text, quint64 &value)
{
    const int comment = text.indexOf(QLatin1Char(';'));
    if (comment >= 0)
        text.truncate(comment);
    text = text.trimmed();
    int base = 10;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    } else if (text.size() > 1 && text.startsWith(QLatin1Char('0'))) {
        base = 8;
        text.remove(0, 1);
    }
    if (text.isEmpty())
        return false;
    for (const QChar c : qAsConst(text)) {
        if (digitValue(c) >= base)
            return false;
    }
    bool ok = false;
    value = text.toULongLong(&ok, base);
    return ok;
}

// Parses the raw text into sections. Object and sub-object section names
// are checked here, where the line number is known.
class IniReader
{
public:
    explicit IniReader(const QString &file) : file(file) {}

    SectionMap read(QString text)
    {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));

        SectionMap sections;
        Section *current = nullptr;
        for (int i = 0; i < lines.size(); ++i) {
            const int lineNo = i + 1;
            const QStringRef line = lines.at(i).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            if (line.startsWith(QLatin1Char('['))) {
                current = &openSection(sections, line.toString(), lineNo);
                continue;
            }
            const int eq = line.indexOf(QLatin1Char('='));
            // Lines that are neither a section, a comment nor a key (stray
            // text, editor debris at the end of the file) carry nothing, and
            // keys before the first section belong to no section.
            if (eq <= 0 || !current)
                continue;
            const QString key = line.left(eq).trimmed().toString().toLower();
            current->entries[key] = Entry{line.mid(eq + 1).trimmed().toString(), lineNo};
        }
        return sections;
    }

private:
    [[noreturn]] void fail(int lineNo, const QString &what) const
    {
        throw EdsError{EdsParser::tr("%1, line %2: %3").arg(file).arg(lineNo).arg(what)};
    }

    Section &openSection(SectionMap &sections, const QString &line, int lineNo)
    {
        const int close = line.indexOf(QLatin1Char(']'));
        if (close < 0)
            fail(lineNo, EdsParser::tr("section header \"%1\" has no closing bracket (the file may be truncated).").arg(line.left(80)));
        const QString name = line.mid(1, close - 1).trimmed();
        if (name.isEmpty())
            fail(lineNo, EdsParser::tr("empty section name."));

        Section probe;
        probe.name = name;
        probe.line = lineNo;
        const QString lower = name.toLower();
        QString key = lower;
        const int sub = lower.indexOf(QLatin1String("sub"));
        if (isHex(lower)) {
            probe.kind = Section::Object;
            probe.index = objectIndex(lower, name, lineNo);
            key = QStringLiteral("%1").arg(probe.index, 4, 16, QLatin1Char('0'));
        } else if (sub > 0 && isHex(lower.left(sub))) {
            probe.kind = Section::SubObject;
            probe.index = objectIndex(lower.left(sub), name, lineNo);
            const QString subText = lower.mid(sub + 3);
            uint subIndex = 0;
            if (!isHex(subText))
                fail(lineNo, EdsParser::tr("section [%1] names no valid sub-index.").arg(name));
            if (!hexValue(subText, 2, subIndex))
                fail(lineNo, EdsParser::tr("section [%1]: sub-index out of range (at most 0xFF).").arg(name));
            probe.subIndex = quint8(subIndex);
            key = QStringLiteral("%1sub%2").arg(probe.index, 4, 16, QLatin1Char('0')).arg(probe.subIndex, 2, 16, QLatin1Char('0'));
        }

        auto it = sections.find(key);
        if (it == sections.end())
            it = sections.emplace(key, probe).first;
        // A section written twice is read as one; its later keys win.
        return it->second;
    }

    quint16 objectIndex(const QString &hex, const QString &name, int lineNo) const
    {
        uint index = 0;
        if (!hexValue(hex, 4, index))
            fail(lineNo, EdsParser::tr("section [%1]: object index out of range (at most 0xFFFF).").arg(name));
        return quint16(index);
    }

    QString file;
};

// Builds the records from the sections and checks that they describe a
// complete object dictionary.
class RecordBuilder
{
public:
    RecordBuilder(const QString &file, const SectionMap &sections) : file(file), sections(sections) {}

    std::vector<ParsedObject> build()
    {
        std::map<quint16, const Section *> objects;
        std::map<quint16, std::map<quint8, const Section *>> subObjects;
        for (const auto &item : sections) {
            const Section &section = item.second;
            if (section.kind == Section::Object)
                objects[section.index] = &section;
            else if (section.kind == Section::SubObject)
                subObjects[section.index][section.subIndex] = &section;
        }

        // Objects named in the object lists must have their sections; a
        // section that no list names is read too, so nothing of the file is
        // lost.
        for (const QString &list : {QStringLiteral("MandatoryObjects"), QStringLiteral("OptionalObjects"),
                                    QStringLiteral("ManufacturerObjects")}) {
            auto it = sections.find(list.toLower());
            if (it == sections.end())
                continue;
            for (const auto &entry : it->second.entries) {
                if (!isDecimalKey(entry.first))
                    continue;
                quint64 index = 0;
                if (!parseNumber(entry.second.value, index) || index > 0xFFFF)
                    throw EdsError{EdsParser::tr("%1, line %2: entry %3 of [%4] is not an object index: \"%5\".")
                                       .arg(file).arg(entry.second.line).arg(entry.first, it->second.name,
                                                                             entry.second.value.left(40))};
                if (objects.find(quint16(index)) == objects.end())
                    throw EdsError{EdsParser::tr("%1: object %2 is listed in [%3] but the file has no section [%4] (the file may be truncated).")
                                       .arg(file, hex4(quint32(index)), it->second.name,
                                            hexDigits(quint32(index)))};
            }
        }
        if (objects.empty())
            throw EdsError{EdsParser::tr("%1: the file holds no object dictionary entries; it is not an EDS or DCF file.").arg(file)};
        for (const auto &item : subObjects) {
            if (objects.find(item.first) == objects.end())
                throw EdsError{EdsParser::tr("%1: section %2 is a sub-object of object %3, which has no section of its own.")
                                   .arg(file, sectionText(*item.second.begin()->second), hex4(item.first))};
        }

        std::vector<ParsedObject> result;
        result.reserve(objects.size());
        for (const auto &item : objects) {
            const auto subs = subObjects.find(item.first);
            result.push_back(buildObject(*item.second, subs == subObjects.end() ? noSubs : subs->second));
        }
        return result;
    }

private:
    static bool isDecimalKey(const QString &key)
    {
        if (key.isEmpty())
            return false;
        for (const QChar c : key) {
            if (digitValue(c) >= 10)
                return false;
        }
        return true;
    }

    [[noreturn]] void fail(const Section &section, const Entry *entry, const QString &what) const
    {
        const int line = entry ? entry->line : section.line;
        throw EdsError{EdsParser::tr("%1, line %2: section %3: %4").arg(file).arg(line).arg(sectionText(section), what)};
    }

    const Entry &required(const Section &section, const QString &key) const
    {
        const Entry *entry = section.find(key);
        if (!entry)
            fail(section, nullptr, EdsParser::tr("the entry %1 is missing (the file may be truncated).").arg(key));
        return *entry;
    }

    // A number that shapes the object dictionary; a value that is no number
    // or out of range makes the file unusable.
    quint64 number(const Section &section, const Entry &entry, const QString &key, quint64 max) const
    {
        quint64 value = 0;
        if (!parseNumber(entry.value, value))
            fail(section, &entry, EdsParser::tr("%1 \"%2\" is not a number.").arg(key, entry.value.left(40)));
        if (value > max)
            fail(section, &entry, EdsParser::tr("%1 %2 is out of range (at most %3).").arg(key, entry.value.left(40)).arg(max));
        return value;
    }

    quint64 optionalNumber(const Section &section, const QString &key, quint64 max, quint64 absent) const
    {
        const Entry *entry = section.find(key);
        return entry ? number(section, *entry, key, max) : absent;
    }

    // An attribute flag word; a text that does not convert counts as 0.
    static quint64 flags(const Section &section, const QString &key)
    {
        quint64 value = 0;
        const Entry *entry = section.find(key);
        if (!entry || !parseNumber(entry->value, value))
            return 0;
        return value;
    }

    QString accessType(const Section &section, const Entry &entry) const
    {
        static const QStringList known = {QStringLiteral("ro"), QStringLiteral("wo"), QStringLiteral("rw"),
                                          QStringLiteral("rwr"), QStringLiteral("rww"), QStringLiteral("const")};
        if (!known.contains(entry.value, Qt::CaseInsensitive))
            fail(section, &entry, EdsParser::tr("unknown AccessType \"%1\".").arg(entry.value.left(40)));
        return entry.value;
    }

    CANopen::ObjectCode objectCode(const Section &section) const
    {
        const Entry *entry = section.find(QStringLiteral("ObjectType"));
        if (!entry)
            return CANopen::VAR;
        switch (number(section, *entry, QStringLiteral("ObjectType"), 0xFF)) {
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
            fail(section, entry, EdsParser::tr("unknown ObjectType \"%1\".").arg(entry->value.left(40)));
        }
    }

    // The entries of one sub-object; a variable's own section is read the
    // same way as sub-index 0.
    CANopenSubindex buildSub(const Section &section, quint16 index, quint8 subIndex) const
    {
        CANopenSubindex sub;
        sub.index = index;
        sub.subIndex = subIndex;
        sub.parameterName = required(section, QStringLiteral("ParameterName")).value;
        sub.dataType = quint16(number(section, required(section, QStringLiteral("DataType")),
                                      QStringLiteral("DataType"), 0xFFFF));
        sub.accessType = accessType(section, required(section, QStringLiteral("AccessType")));
        if (const Entry *value = section.find(QStringLiteral("DefaultValue"))) {
            sub.defaultValue = value->value;
            sub.defaultValueGiven = true;
        }
        if (const Entry *value = section.find(QStringLiteral("ParameterValue")))
            sub.parameterValue = value->value;
        if (const Entry *value = section.find(QStringLiteral("Denotation")))
            sub.denotation = value->value;
        const Entry *low = section.find(QStringLiteral("LowLimit"));
        const Entry *high = section.find(QStringLiteral("HighLimit"));
        // A file may bound one side only; the other side is then the range
        // limit of the data type.
        sub.limitsGiven = low || high;
        if (sub.limitsGiven && !(low && high))
            COHelper::getDefaultLimits(sub.dataType, sub.lowLimit, sub.highLimit);
        if (low)
            sub.lowLimit = low->value;
        if (high)
            sub.highLimit = high->value;
        const quint64 objFlags = flags(section, QStringLiteral("ObjFlags"));
        sub.refuseWrite = objFlags & 0x1;
        sub.refuseRead = objFlags & 0x2;
        sub.pdoMapping = flags(section, QStringLiteral("PDOMapping")) != 0;
        return sub;
    }

    ParsedObject buildObject(const Section &section, const std::map<quint8, const Section *> &subs) const
    {
        ParsedObject parsed;
        CANopen::CANopenIndex &object = parsed.object;
        object.index = section.index;
        object.parameterName = required(section, QStringLiteral("ParameterName")).value;
        object.objectCode = objectCode(section);
        object.pdoMapping = flags(section, QStringLiteral("PDOMapping")) != 0;
        object.compactSubObj = quint8(optionalNumber(section, QStringLiteral("CompactSubObj"), 0xFF, 0));

        if (object.objectCode == CANopen::VAR) {
            parsed.subs.append(buildSub(section, section.index, 0));
            object.dataType = parsed.subs.first().dataType;
            object.accessType = parsed.subs.first().accessType;
            return parsed;
        }

        // An object in compact form describes its elements in the object
        // section, so their data type and access type must be there.
        const bool compact = object.compactSubObj != 0;
        const Entry *dataType = compact ? &required(section, QStringLiteral("DataType"))
                                        : section.find(QStringLiteral("DataType"));
        if (dataType)
            object.dataType = quint16(number(section, *dataType, QStringLiteral("DataType"), 0xFFFF));
        const Entry *access = compact ? &required(section, QStringLiteral("AccessType"))
                                      : section.find(QStringLiteral("AccessType"));
        if (access)
            object.accessType = accessType(section, *access);

        const quint64 subNumber = optionalNumber(section, QStringLiteral("SubNumber"), 0x100, 0);
        // Fewer sub-objects than announced, or none at all: at the end of
        // the file this is a file cut off, and the file is refused; inside
        // the file it is a sloppy SubNumber of a complete file, which other
        // readers accept too, so the sub-objects present are taken.
        const bool atEnd = holdsLastSection(section, subs);
        if (!compact && atEnd && quint64(subs.size()) < subNumber)
            fail(section, section.find(QStringLiteral("SubNumber")),
                 EdsParser::tr("SubNumber announces %1 sub-objects, but the file has %2 (the file may be truncated).")
                     .arg(subNumber).arg(subs.size()));
        if (!compact && atEnd && subs.empty())
            fail(section, nullptr, EdsParser::tr("the %1 object has no sub-objects (the file may be truncated).")
                                       .arg(object.objectCode == CANopen::ARRAY ? QStringLiteral("ARRAY") : QStringLiteral("RECORD")));
        for (const auto &item : subs)
            parsed.subs.append(buildSub(*item.second, section.index, item.first));
        return parsed;
    }

    // The object's section or one of its sub-object sections is the last
    // section of the file.
    bool holdsLastSection(const Section &section, const std::map<quint8, const Section *> &subs) const
    {
        if (lastSectionLine < 0) {
            lastSectionLine = 0;
            for (const auto &item : sections)
                lastSectionLine = std::max(lastSectionLine, item.second.line);
        }
        if (section.line == lastSectionLine)
            return true;
        for (const auto &item : subs) {
            if (item.second->line == lastSectionLine)
                return true;
        }
        return false;
    }

    QString file;
    const SectionMap &sections;
    const std::map<quint8, const Section *> noSubs;
    mutable int lastSectionLine = -1;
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

bool EdsParser::LoadEds(const QString &fileName)
{
    lastError.clear();
    const QString file = QDir::toNativeSeparators(fileName);
    std::vector<ParsedObject> objects;
    try {
        QString text;
        QString error;
        if (!readTextFile(fileName, text, error))
            throw EdsError{error};
        const SectionMap sections = IniReader(file).read(text);
        objects = RecordBuilder(file, sections).build();
    } catch (const EdsError &error) {
        lastError = error.text;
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

QString EdsParser::getLastError() const
{
    return lastError;
}
