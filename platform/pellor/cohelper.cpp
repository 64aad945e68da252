/*
 * Translates CANopen codes to texts and back, and reads, writes and bounds numbers of the integer
 * data types. Data type questions go through findDataType or a walk over DataTypeTable, so names,
 * widths and ranges come from the same rows. readInteger turns a text into an IntegerValue that
 * toDecimal, compare and integerText then work on; a text relative to the node-id goes through
 * splitNodeIdFormula first, which yields its number as text. The remaining functions are fixed
 * lookups in which an unknown input gets a fallback result rather than an error. The lookup tables
 * are filled once and only read afterwards.
 */
#include "cohelper.h"

#include "datatypetable.h"

#include <QHash>

#include <limits>

namespace {

using DataTypeTable::Kind;
using DataTypeInfo = DataTypeTable::Row;

// Null for a code the table does not hold, so callers test the result before they use it.
const DataTypeInfo* findDataType(quint16 code)
{
    return DataTypeTable::find(code);
}

// Built on first use rather than at load time, so callers from other
// files' static initialisers see complete tables.
QString noDataTypeName()
{
    return QStringLiteral("NO_DATATYPE");
}

// Written by index2DataTypeString and recognised, in lower case, by mapDataTypeString; both take
// it from here so that unnamed codes survive the round trip.
QString unnamedPrefix()
{
    return QStringLiteral("DATATYPE_");
}

// Lower-case long and short names to their codes. A short name that several
// codes share ("u48", "vs") belongs to the plain type that carries it in its
// long name: UNSIGNED48 and VISIBLE_STRING.
QHash<QString, quint16> buildNameCodes()
{
    QHash<QString, quint16> names;
    names.insert(noDataTypeName().toLower(), CAN::NO_DATATYPE);
    // Long names go in before the short ones, so the contains test below keeps a short name from
    // displacing a long name.
    for (const DataTypeInfo* info = DataTypeTable::begin(); info != DataTypeTable::end(); ++info)
        names.insert(QString::fromLatin1(info->name).toLower(), info->code);
    for (const DataTypeInfo* info = DataTypeTable::begin(); info != DataTypeTable::end(); ++info) {
        // Short names are inserted as the table spells them, while mapDataTypeString looks up
        // lower-case text; a short name with a capital in the table would not be found.
        const QString shortName = QString::fromLatin1(info->shortName);
        if (!names.contains(shortName))
            names.insert(shortName, info->code);
    }
    // insert replaces the value of a present key, so these two lines must follow the loop, which
    // leaves a shared short name with whichever row came first.
    names.insert(QStringLiteral("u48"), CAN::UNSIGNED48);
    names.insert(QStringLiteral("vs"), CAN::VISIBLE_STRING);
    return names;
}

// The local static is initialised once, even with several threads calling. Each call returns the
// same object, which lets mapDataTypeString compare iterators taken from two separate calls.
const QHash<QString, quint16>& nameCodes()
{
    static const QHash<QString, quint16> names = buildNameCodes();
    return names;
}

QString numberedText(const char* prefix, quint32 number)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(prefix)).arg(number);
}

} // namespace

// Unlike nameCodes, this map is filled during static initialisation. The order between source
// files is unspecified, so another file's static initialiser must not count on finding it filled.
const QMap<quint16, QString> COHelper::stringDataTypeIndexMap = [] {
    QMap<quint16, QString> map;
    for (const DataTypeInfo* info = DataTypeTable::begin(); info != DataTypeTable::end(); ++info)
        map.insert(info->code, QString::fromLatin1(info->name));
    return map;
}();

QString COHelper::index2DataTypeString(quint16 dataType)
{
    if (dataType == CAN::NO_DATATYPE)
        return noDataTypeName();
    // The names of the table's types, built once: generators ask for them
    // at every sub-index.
    static const QHash<quint16, QString> names = [] {
        QHash<quint16, QString> built;
        for (const DataTypeInfo* info = DataTypeTable::begin(); info != DataTypeTable::end(); ++info)
            built.insert(info->code, QString::fromLatin1(findDataType(info->code)->name));
        return built;
    }();
    const auto named = names.constFind(dataType);
    if (named != names.constEnd())
        return named.value();
    // Padded to four hexadecimal digits, so 0xab ends in "00ab"; mapDataTypeString accepts exactly
    // four characters after the prefix.
    return unnamedPrefix() + QStringLiteral("%1").arg(dataType, 4, 16, QLatin1Char('0'));
}

QString COHelper::index2DataTypeShortString(quint16 dataType)
{
    if (const DataTypeInfo* info = findDataType(dataType))
        return QString::fromLatin1(info->shortName);
    return QString();
}

// Tries known names first, then the generated form for unnamed codes, then a plain number.
// NO_DATATYPE is both the answer for the name of code 0 and for a text that is not recognised, so
// a caller cannot tell the two apart.
quint16 COHelper::mapDataTypeString(const QString& text)
{
    const QString name = text.trimmed().toLower();
    if (name.isEmpty())
        return CAN::NO_DATATYPE;

    const auto it = nameCodes().constFind(name);
    if (it != nameCodes().constEnd())
        return it.value();

    // The name index2DataTypeString gives a code without a name of its own.
    const QString prefix = unnamedPrefix().toLower();
    if (name.startsWith(prefix) && name.size() == prefix.size() + 4) {
        bool ok = false;
        // Four hexadecimal digits cannot exceed 0xFFFF, so the cast below loses nothing. The code
        // is not checked against the table, because this form stands for codes that have no row
        // there.
        const uint code = name.mid(prefix.size()).toUInt(&ok, 16);
        if (ok)
            return static_cast<quint16>(code);
    }

    // EDS files give the data type as a number ("0x0007").
    bool ok = false;
    // Base 0 follows C notation: "0x10" is 16, "010" is 8 and "10" is 10. The size test comes
    // before the cast, otherwise 0x10007 would be cut to 0x0007 and pass as a known code.
    const uint code = name.toUInt(&ok, 0);
    if (ok && code <= 0xFFFF && findDataType(static_cast<quint16>(code)))
        return static_cast<quint16>(code);

    return CAN::NO_DATATYPE;
}

// 0 means either no fixed width or an unknown code, so a caller must rule it out before shifting
// by width - 1, as integerText does before building its mask.
quint32 COHelper::getDataLengthBits(CAN::CANopenDataType dataType)
{
    if (const DataTypeInfo* info = findDataType(dataType))
        return info->bits;
    return 0;
}

// The flag decides how the pattern is read: sixty-four set bits are -1 when negative is set and
// 18446744073709551615 when it is not.
QString COHelper::IntegerValue::toDecimal() const
{
    return negative ? QString::number(qint64(bits)) : QString::number(bits);
}

// Compares the numbers only and ignores status, so it is meaningful just for two values that are
// Ok.
int COHelper::IntegerValue::compare(const IntegerValue& other) const
{
    // Signs are settled first because -1 and the largest UNSIGNED64 share one bit pattern. After
    // that, both sides can be compared as signed or both as unsigned.
    if (negative != other.negative)
        return negative ? -1 : 1;
    if (negative) {
        const qint64 a = qint64(bits);
        const qint64 b = qint64(other.bits);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    return bits < other.bits ? -1 : (bits > other.bits ? 1 : 0);
}

bool COHelper::isIntegerType(quint16 dataType)
{
    const DataTypeInfo* info = findDataType(dataType);
    return info && info->isInteger();
}

bool COHelper::isSignedType(quint16 dataType)
{
    const DataTypeInfo* info = findDataType(dataType);
    return info && info->isSigned();
}

namespace {

// The digits of one number in one base, without sign or prefix, as an
// unsigned magnitude; false for an empty text, a character that is no
// digit of the base, or a magnitude beyond 64 bits (*overflow set).
bool readMagnitude(const QChar* data, int size, unsigned base, quint64& magnitude, bool& overflow)
{
    if (size <= 0)
        return false;
    quint64 value = 0;
    for (int i = 0; i < size; ++i) {
        const ushort c = data[i].unicode();
        // 16 is a digit in none of the bases used (8, 10, 16), so a character that matches no
        // range below fails the test against base. Only ASCII digits match.
        unsigned digit = 16;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        if (digit >= base)
            return false;
        // Tests value * base + digit against the maximum without computing it. In base 10, with
        // 1844674407370955161 read so far, a next digit 5 gives exactly 2^64 - 1 and passes, while
        // 6 exceeds the limit of 1844674407370955160 and sets overflow.
        if (value > (std::numeric_limits<quint64>::max() - digit) / base)
            overflow = true; // keep reading: a later non-digit still makes it no number
        else
            value = value * base + digit;
    }
    // After an overflow this is not the number of the text; the caller has to look at overflow
    // before using it.
    magnitude = value;
    return true;
}

} // namespace

// Works in stages: check the type, trim, take the sign, take the base prefix, read the magnitude,
// then test it against the type's range. The base is recorded before the digits are read, so it is
// also set for texts that turn out to be no number.
COHelper::IntegerValue COHelper::readInteger(quint16 dataType, const QString& text)
{
    IntegerValue result;
    const DataTypeInfo* info = findDataType(dataType);
    if (!info || !info->isInteger()) {
        result.status = IntegerValue::NoIntegerType;
        return result;
    }

    // Blanks around the number, not inside it.
    const QChar* data = text.constData();
    int from = 0;
    int to = text.size();
    while (from < to && data[from].isSpace())
        ++from;
    while (to > from && data[to - 1].isSpace())
        --to;

    bool sign = false;
    bool minus = false;
    if (from < to && (data[from] == QLatin1Char('-') || data[from] == QLatin1Char('+'))) {
        sign = true;
        minus = data[from] == QLatin1Char('-');
        ++from;
    }
    unsigned base = 10;
    // The hexadecimal prefix is tested before the octal one, since both begin with 0. "0x" alone
    // leaves no digits and becomes NoNumber; a single "0" is too short for either test and stays
    // decimal; "08" is NoNumber because 8 is no octal digit.
    if (to - from >= 2 && data[from] == QLatin1Char('0')
        && (data[from + 1] == QLatin1Char('x') || data[from + 1] == QLatin1Char('X'))) {
        base = 16;
        from += 2;
    } else if (to - from >= 2 && data[from] == QLatin1Char('0')) {
        base = 8;
        from += 1;
    }
    result.base = int(base);
    quint64 magnitude = 0;
    bool overflow = false;
    if (!readMagnitude(data + from, to - from, base, magnitude, overflow)) {
        result.status = IntegerValue::NoNumber;
        return result;
    }
    // Set in advance so that each early return in the range tests below reports OutOfRange; only
    // reaching the end turns it into Ok.
    result.status = IntegerValue::OutOfRange;
    if (overflow)
        return result;

    const quint32 width = info->bits;
    if (info->kind == Kind::Signed) {
        const quint64 top = quint64(1) << (width - 1); // 2^(width-1); width is at most 64
        if (base == 16 && !sign) {
            // The type's two's complement: the pattern must fit its width.
            if (width < 64 && magnitude >= (top << 1))
                return result;
            // Extends the sign to 64 bits. For INTEGER16 and "0xFFF0", top is 0x8000 and is set in
            // the magnitude, so the bits above the low 16 are filled with ones:
            // 0xFFFFFFFFFFFFFFF0, which is -16. "0x7FFF" has that bit clear and stays 32767.
            result.bits = (magnitude & top) ? (magnitude | ~((top << 1) - 1)) : magnitude;
            if (width == 64)
                result.bits = magnitude;
            result.negative = (magnitude & top) != 0;
        } else if (minus && magnitude != 0) {
            // The negative side reaches one further than the positive: INTEGER8 has top 128, so
            // "-128" passes here and "-129" does not.
            if (magnitude > top)
                return result;
            result.bits = quint64(0) - magnitude;
            result.negative = true;
        } else {
            // Also takes "-0", which stays non-negative and so equals "0", and signed hexadecimal:
            // "+0x80" is 128 and therefore out of range for INTEGER8, whereas "0x80" is -128.
            if (magnitude > top - 1)
                return result;
            result.bits = magnitude;
        }
    } else {
        if (minus && magnitude != 0)
            return result;
        // Shifting a 64-bit value by 64 is undefined, so the full width takes its maximum
        // directly. A 12-bit type gives (1 << 12) - 1 = 4095.
        const quint64 largest = info->kind == Kind::Boolean ? 1
            : width >= 64                                    ? std::numeric_limits<quint64>::max()
                                                             : (quint64(1) << width) - 1;
        if (magnitude > largest)
            return result;
        result.bits = magnitude;
    }
    result.status = IntegerValue::Ok;
    return result;
}

// A base other than 16 or 8 gives decimal. The data type matters only for base 16, where its width
// decides how many digits a negative value has.
QString COHelper::integerText(quint16 dataType, const IntegerValue& value, int base)
{
    if (!value.isOk())
        return QString();
    if (base == 16) {
        quint64 pattern = value.bits;
        const quint32 width = getDataLengthBits(dataType);
        // Removes the sign extension that readInteger added: -16 of an INTEGER16 is cut from
        // 0xFFFFFFFFFFFFFFF0 to 0xfff0. Left in, the extra digits would be OutOfRange when read
        // back.
        if (value.negative && width > 0 && width < 64)
            pattern &= (quint64(1) << width) - 1;
        return QStringLiteral("0x") + QString::number(pattern, 16);
    }
    if (base == 8) {
        // Octal has no two's complement form in readInteger, so a negative value is written as
        // sign and magnitude: -16 becomes 16, then "-020".
        const quint64 magnitude = value.negative ? quint64(0) - value.bits : value.bits;
        if (magnitude == 0)
            return QStringLiteral("0");
        return (value.negative ? QStringLiteral("-0") : QStringLiteral("0")) + QString::number(magnitude, 8);
    }
    return value.toDecimal();
}

bool COHelper::getDefaultLimits(CAN::CANopenDataType dataType, QString& low, QString& high)
{
    const DataTypeInfo* info = findDataType(dataType);
    // An unknown code is handled as Text, so it also ends with the limits "0" and "0" and the
    // result false.
    switch (info ? info->kind : Kind::Text) {
    case Kind::Boolean:
        low = QStringLiteral("0");
        high = QStringLiteral("1");
        return true;
    case Kind::Unsigned:
        low = QStringLiteral("0");
        high = info->bits >= 64 ? QString::number(std::numeric_limits<quint64>::max())
                                : QString::number((quint64(1) << info->bits) - 1);
        return true;
    case Kind::Signed:
        // The 64-bit range is taken from numeric_limits because 1 << 63 does not fit a qint64.
        // Narrower types are computed: 8 bits give -(1 << 7) = -128 and (1 << 7) - 1 = 127.
        if (info->bits >= 64) {
            low = QString::number(std::numeric_limits<qint64>::min());
            high = QString::number(std::numeric_limits<qint64>::max());
        } else {
            low = QString::number(-(qint64(1) << (info->bits - 1)));
            high = QString::number((qint64(1) << (info->bits - 1)) - 1);
        }
        return true;
    case Kind::Real32:
        // The largest finite single-precision value: the shortest text that
        // reads back as exactly that float without exceeding it as a double.
        low = QStringLiteral("-3.4028234e+38");
        high = QStringLiteral("3.4028234e+38");
        return true;
    case Kind::Real64:
        low = QStringLiteral("-1.7976931348623157e+308");
        high = QStringLiteral("1.7976931348623157e+308");
        return true;
    case Kind::Text:
    case Kind::Domain:
        break;
    }
    low = QStringLiteral("0");
    high = QStringLiteral("0");
    return false;
}

namespace {

// Whether text holds the node-id marker at [at, at + 7), any letter case.
bool markerAt(const QString& text, int at)
{
    static const QLatin1String marker("$NODEID");
    if (at < 0 || text.size() - at < marker.size())
        return false;
    // ASCII characters compare by their ASCII letter case, as Qt folds them;
    // any other character is left to Qt's folding.
    const QChar* data = text.constData() + at;
    // A non-ASCII character ends the loop, and what equal holds by then is not used.
    bool ascii = true;
    bool equal = true;
    for (int i = 0; i < marker.size() && ascii; ++i) {
        const ushort c = data[i].unicode();
        ascii = c < 0x80;
        const ushort lower = (c >= 'A' && c <= 'Z') ? ushort(c + ('a' - 'A')) : c;
        const char m = marker.data()[i];
        const ushort markerLower = (m >= 'A' && m <= 'Z') ? ushort(m + ('a' - 'A')) : ushort(m);
        equal = equal && lower == markerLower;
    }
    if (ascii)
        return equal;
    return QStringRef(&text, at, marker.size()).compare(marker, Qt::CaseInsensitive) == 0;
}

// The number of a formula: one term without blanks, signs of addition or
// a second marker. What it must look like beyond that is the caller's test.
bool isOneTerm(const QStringRef& term)
{
    if (term.isEmpty())
        return false;
    for (const QChar c : term) {
        if (c.isSpace() || c == QLatin1Char('+') || c == QLatin1Char('$'))
            return false;
    }
    return true;
}

// The bounds of the text without its leading and trailing blanks.
void trimmedBounds(const QString& text, int& begin, int& end)
{
    begin = 0;
    end = text.size();
    while (begin < end && text.at(begin).isSpace())
        ++begin;
    while (end > begin && text.at(end - 1).isSpace())
        --end;
}

} // namespace

// Splits at the first "+" and expects the marker to be the whole of one side. Whether the other
// side is a valid number is not tested: "$NODEID+abc" is accepted with "abc", and the caller reads
// it with its own data type.
bool COHelper::splitNodeIdFormula(const QString& text, QString* offset, bool* offsetFirst)
{
    constexpr int markerSize = 7; // "$NODEID"
    int begin = 0;
    int end = 0;
    trimmedBounds(text, begin, end);
    const int plus = text.indexOf(QLatin1Char('+'), begin);
    if (plus < 0 || plus >= end)
        return false;
    // The two sides of the one "+", blanks around them removed.
    int leftEnd = plus;
    while (leftEnd > begin && text.at(leftEnd - 1).isSpace())
        --leftEnd;
    int rightBegin = plus + 1;
    while (rightBegin < end && text.at(rightBegin).isSpace())
        ++rightBegin;
    // These refer into text without copying it, so text must stay unchanged while they are in use.
    const QStringRef left(&text, begin, leftEnd - begin);
    const QStringRef right(&text, rightBegin, end - rightBegin);

    QStringRef number;
    bool first = false;
    if (left.size() == markerSize && markerAt(text, begin)) {
        number = right;
    } else if (right.size() == markerSize && markerAt(text, rightBegin)) {
        number = left;
        first = true;
    } else {
        return false;
    }
    // Rejects "$NODEID+" for its empty number, "$NODEID+1+2" because the right side still holds a
    // "+", and "$NODEID+$NODEID" for its second marker.
    if (!isOneTerm(number))
        return false;
    // Outputs are written only after each test has passed, which keeps the caller's variables
    // unchanged for a text that is no formula.
    if (offset)
        *offset = number.toString();
    if (offsetFirst)
        *offsetFirst = first;
    return true;
}

QString COHelper::replaceNodeIdOffset(const QString& text, const QString& offset)
{
    QString written;
    bool first = false;
    if (!splitNodeIdFormula(text, &written, &first))
        return text;
    // The number stands first or last among the characters that are no
    // blanks.
    int begin = 0;
    int end = 0;
    trimmedBounds(text, begin, end);
    // In "$NodeID + 0x0080" the trimmed text ends at 16 and the number has 6 characters, so it
    // starts at 10. Locating it by position avoids searching for its digits.
    const int at = first ? begin : end - written.size();
    QString replaced = text;
    return replaced.replace(at, written.size(), offset);
}

QString COHelper::objectCode2String(CANopen::ObjectCode code)
{
    switch (code) {
    case CANopen::VAR:
        return QStringLiteral("VAR");
    case CANopen::ARRAY:
        return QStringLiteral("ARRAY");
    case CANopen::RECORD:
        return QStringLiteral("RECORD");
    }
    // Reached by a value outside the three enumerators, such as one cast from a plain number.
    return QStringLiteral("UNKNOWN");
}

// "var" and 7 need no test of their own, as they share the final fallback with unknown texts.
CANopen::ObjectCode COHelper::string2objectCode(const QString& text)
{
    const QString name = text.trimmed().toLower();
    if (name == QLatin1String("array"))
        return CANopen::ARRAY;
    if (name == QLatin1String("record"))
        return CANopen::RECORD;

    bool ok = false;
    const uint code = name.toUInt(&ok, 0);
    // The number is compared before the cast, so no value outside the enumeration is ever
    // returned.
    if (ok && (code == CANopen::ARRAY || code == CANopen::RECORD))
        return static_cast<CANopen::ObjectCode>(code);

    return CANopen::VAR;
}

QString COHelper::normalizeAccessType(const QString& text)
{
    static const QStringList known = {QStringLiteral("ro"),  QStringLiteral("rw"),
                                      QStringLiteral("wo"),  QStringLiteral("rww"),
                                      QStringLiteral("rwr"), QStringLiteral("const")};
    // Already in the stored form: the text itself, without a copy.
    if (known.contains(text))
        return text;
    const QString access = text.trimmed().toLower();
    // " RW " becomes "rw"; an empty or unknown text becomes "ro".
    return known.contains(access) ? access : QStringLiteral("ro");
}

QString COHelper::pdoMapping2String(PDOMapping mapping)
{
    switch (mapping.toUInt()) {
    case PDOMapping::NOT_MAPPABLE:
        return QStringLiteral("Forbidden");
    case PDOMapping::MAPPABLE:
        return QStringLiteral("Allowed");
    case PDOMapping::DEFAULT_MAPPED:
        return QStringLiteral("Default");
    case PDOMapping::RPDO_ONLY:
        return QStringLiteral("RPDO");
    case PDOMapping::TPDO_ONLY:
        return QStringLiteral("TPDO");
    default:
        return numberedText("Unknown", mapping.toUInt());
    }
}

QString COHelper::implementation2String(quint8 implementation)
{
    switch (implementation) {
    case 0:
        return QStringLiteral("Managed Variable");
    case 1:
        return QStringLiteral("Managed Const");
    case 2:
        return QStringLiteral("Variable");
    case 3:
        return QStringLiteral("Virtual Object");
    default:
        return numberedText("Unknown", implementation);
    }
}

qint32 COHelper::convertCategory(const QString& text)
{
    const QString category = text.trimmed().toLower();
    if (category == QLatin1String("mandatory"))
        return 0;
    if (category == QLatin1String("conditional"))
        return 2;
    // "optional" is not tested for because it has the same number as the fallback.
    return 1;
}

QString COHelper::convertDbNames(const QString& key)
{
    QString text = key;
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    // An empty key has no first character to change. A key that begins with an underscore now
    // begins with a blank, so its first letter stays as it was.
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

QString COHelper::convertEBType(const QString& kindName)
{
    static const QHash<QString, QString> kinds = {
        {QStringLiteral("Battery"), QStringLiteral("bat")},
        {QStringLiteral("EnergyBus Controller"), QStringLiteral("ebc")},
        {QStringLiteral("Voltage Converter"), QStringLiteral("vc")},
        {QStringLiteral("Motor Controller Unit"), QStringLiteral("mcu")},
        {QStringLiteral("Load Monitoring Device"), QStringLiteral("lmd")},
        {QStringLiteral("Display"), QStringLiteral("hmi")},
        {QStringLiteral("Security Device/Extension"), QStringLiteral("sec")},
        {QStringLiteral("Manufacturer specific device (passive)"), QStringLiteral("manup")},
        {QStringLiteral("Manufacturer specific device (active)"), QStringLiteral("manua")},
    };
    // The match is exact in letter case and blanks, unlike convertCategory: "battery" finds
    // nothing and gives an empty text.
    return kinds.value(kindName);
}
