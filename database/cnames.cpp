#include "cnames.h"

#include "cohelper.h"
#include "datatypetable.h"
#include "generatednames.h"
#include "wordset.h"

#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <iterator>
#include <limits>

namespace CNames
{
namespace {

bool isLetter(ushort u)
{
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isDigit(ushort u)
{
    return u >= '0' && u <= '9';
}

bool isIdentifierChar(ushort u)
{
    return isLetter(u) || isDigit(u) || u == '_';
}

bool isIdentifierText(const QString &name)
{
    if (name.isEmpty() || isDigit(name.at(0).unicode()))
        return false;
    for (const QChar c : name) {
        if (!isIdentifierChar(c.unicode()))
            return false;
    }
    return true;
}

} // namespace

bool isKeyword(QStringView word)
{
    static const WordSet keywords({
        // C99 to C23
        "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum", "extern",
        "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict", "return", "short", "signed",
        "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void", "volatile", "while",
        "_Bool", "_Complex", "_Imaginary", "_Alignas", "_Alignof", "_Atomic", "_Generic", "_Noreturn",
        "_Static_assert", "_Thread_local", "_BitInt", "_Decimal32", "_Decimal64", "_Decimal128", "_Pragma",
        "alignas", "alignof", "bool", "constexpr", "false", "nullptr", "static_assert", "thread_local", "true",
        "typeof", "typeof_unqual",
        // words of GCC, clang and the embedded compilers that are no
        // identifiers there
        "asm", "fortran", "__asm", "__asm__", "__attribute", "__attribute__", "__typeof", "__typeof__",
        "__inline", "__inline__", "__restrict", "__restrict__", "__volatile", "__volatile__", "__const",
        "__const__", "__signed", "__signed__", "__extension__", "__label__", "__thread", "__auto_type",
        "__alignof", "__alignof__", "__complex", "__complex__", "__real", "__real__", "__imag", "__imag__",
        "__int128", "__int8", "__int16", "__int32", "__int64", "__float80", "__float128", "__ibm128", "__fp16",
        "__bf16", "_Float16", "_Float32", "_Float64", "_Float128", "_Float32x", "_Float64x", "_Float128x",
        "_Decimal64x", "_Accum", "_Fract", "_Sat", "__builtin_va_list", "__builtin_offsetof", "__declspec",
        "__cdecl", "__stdcall", "__fastcall", "__far", "__near", "__interrupt", "__irq", "__packed", "__weak",
        "__no_init", "__root", "__ramfunc",
    });
    return keywords.contains(word);
}

bool isReserved(QStringView word)
{
    // C keeps every identifier that begins with "_" for names of file scope.
    return !word.isEmpty() && word.front() == QLatin1Char('_');
}

namespace {

// Reserved for every use, a member's name included.
bool isReservedEverywhere(QStringView word)
{
    return word.size() >= 2 && word.at(0) == QLatin1Char('_')
        && (word.at(1) == QLatin1Char('_') || (word.at(1) >= QLatin1Char('A') && word.at(1) <= QLatin1Char('Z')));
}

// What the stacks' headers and the generated files declare at file scope.
bool isTakenAtFileScope(QStringView word)
{
    // The types, macros and functions of the stacks' headers and of the C
    // library headers that the generated files include.
    static const WordSet names({
        "NULL", "main", "BOOL_T", "BOOLEAN", "UNSIGNED8", "UNSIGNED16", "UNSIGNED24", "UNSIGNED32", "UNSIGNED40",
        "UNSIGNED48", "UNSIGNED56", "UNSIGNED64", "INTEGER8", "INTEGER16", "INTEGER24", "INTEGER32", "INTEGER40",
        "INTEGER48", "INTEGER56", "INTEGER64", "REAL32", "REAL64", "VIS_STRING", "OCTET_STRING", "UTF8_STRING",
        "CAN_LINE_TYPE", "CAN_MULTI_LINE", "CAN_MULTI_LINE_CNT", "CANOPEN_SUPPORTED", "I24_SET", "U24_SET",
        "U40_SET", "U48_SET", "U64_SET", "INVALID_VALUE", "EXTERN_DECL", "PDO_REC_MAP_ENTRY_T",
        "PDO_REC_MAP_TABLE_T", "PDO_TR_MAP_ENTRY_T", "PDO_TR_MAP_TABLE_T", "SDG_REC_CONFIG_T", "SDG_REC_T",
        "coCanOpenStackVarInit", "coEmcyConsumerInit", "coEmcyProducerInit", "coErrorCtrlInit", "coGfcInit",
        "coGuardingInit", "coIdNegoInit", "coLedInit", "coLssInit", "coLssMasterInit", "coNmtGetNodeId", "coNmtInit",
        "coOdGetDefaultVal_u32", "coOdInitOdPtr", "coOdSetCobid", "coPdoNetworkRouting", "coPdoReceiveInit",
        "coPdoTransmitInit", "coSdoClientInit", "coSdoServerInit", "coSrdInit", "coSrdoInit", "coSyncInit",
        "coTimeInit", "coUsdoClientInit", "coUsdoServerInit", "coreStackInit", "commonStackInit",
        "icoOdAccessVarInit", "isoTpInit",
        "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t", "intptr_t",
        "uintptr_t", "intmax_t", "uintmax_t", "size_t", "ptrdiff_t", "offsetof", "memcpy", "memset", "memcmp",
        "memmove", "strlen", "strcpy", "strncpy", "strcmp",
    });
    // The stacks' families of names: every name that begins so.
    static const QLatin1String families[] = {
        QLatin1String("CO_"),    QLatin1String("CORE_"),    QLatin1String("J1939_"), QLatin1String("RAWCAN_"),
        QLatin1String("UDS_"),   QLatin1String("ISOTP_"),   QLatin1String("MP_PROT_"), QLatin1String("RET_"),
        QLatin1String("coEvent"), QLatin1String("udsStackInit"),
    };
    return names.contains(word)
        || std::any_of(std::begin(families), std::end(families),
                       [word](QLatin1String family) { return WordLookup::startsWith(word, family); })
        || GeneratedNames::isFileScope(word);
}

// The finding about a name of file scope of the project, which the
// generated functions of writtenBy write.
Finding checkFileScopeName(QStringView name, unsigned writtenBy)
{
    if (isKeyword(name))
        return {Verdict::Keyword, name.toString()};
    if (isReserved(name))
        return {Verdict::Reserved, name.toString()};
    if (isTakenAtFileScope(name) || (GeneratedNames::localWriters(name) & writtenBy) != 0)
        return {Verdict::Taken, name.toString()};
    return {};
}

} // namespace

bool isTaken(QStringView word)
{
    return isTakenAtFileScope(word) || GeneratedNames::isLocal(word);
}

bool isIntegerConstant(QStringView text)
{
    // Digits and suffix apart: the suffix is the letters u, U, l and L at
    // the end (a hexadecimal digit is never one of them).
    int end = text.size();
    while (end > 0) {
        const QChar c = text.at(end - 1);
        if (c != QLatin1Char('u') && c != QLatin1Char('U') && c != QLatin1Char('l') && c != QLatin1Char('L'))
            break;
        --end;
    }
    static const WordSet suffixes({"", "u", "U", "l", "L", "ll", "LL", "ul", "uL", "Ul", "UL", "ull", "uLL", "Ull",
                                   "ULL", "lu", "lU", "Lu", "LU", "llu", "llU", "LLu", "LLU"});
    const QStringView suffix = text.mid(end);
    if (!suffixes.contains(suffix))
        return false;
    const QStringView digits = text.left(end);
    if (digits.isEmpty())
        return false;
    int base = 10;
    int start = 0;
    if (digits.size() > 2 && digits.at(0) == QLatin1Char('0')
        && (digits.at(1) == QLatin1Char('x') || digits.at(1) == QLatin1Char('X'))) {
        base = 16;
        start = 2;
    } else if (digits.at(0) == QLatin1Char('0')) {
        base = 8;
    }
    // An unsuffixed decimal constant, or one with l or ll only, has a signed
    // type (int, long, long long): it has no type above the largest of them.
    const bool unsignedSuffix = std::any_of(suffix.begin(), suffix.end(), [](QChar c) {
        return c == QLatin1Char('u') || c == QLatin1Char('U');
    });
    const bool isSigned = base == 10 && !unsignedSuffix;
    const quint64 largest = isSigned ? quint64(std::numeric_limits<qint64>::max()) : std::numeric_limits<quint64>::max();
    quint64 value = 0;
    for (int i = start; i < digits.size(); ++i) {
        const ushort u = digits.at(i).unicode();
        int d = 99;
        if (isDigit(u))
            d = u - '0';
        else if (u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        if (d >= base)
            return false;
        // A value that no type of C holds makes the constant an error.
        if (value > (largest - quint64(d)) / quint64(base))
            return false;
        value = value * quint64(base) + quint64(d);
    }
    return true;
}

Finding checkIdentifier(const QString &name)
{
    if (!isIdentifierText(name))
        return {Verdict::NoExpression, QString()};
    return checkFileScopeName(name, GeneratedNames::Writer::Any);
}

bool isIdentifier(const QString &name)
{
    return checkIdentifier(name).verdict == Verdict::Fine;
}

Finding checkAddressable(const QString &name, unsigned writtenBy)
{
    // & (operand), & operand or operand; an operand is an identifier with
    // .member, ->member and [constant] parts. The parts are looked at in
    // place, never copied.
    const QStringView text(name);
    int at = 0;
    const int size = text.size();
    bool parenthesised = false;
    if (at < size && text.at(at) == QLatin1Char('&')) {
        ++at;
        if (at < size && text.at(at) == QLatin1Char('(')) {
            ++at;
            parenthesised = true;
        }
    }
    QVarLengthArray<QStringView, 8> words;
    const auto identifier = [&]() {
        const int start = at;
        if (at >= size || !(isLetter(text.at(at).unicode()) || text.at(at) == QLatin1Char('_')))
            return false;
        while (at < size && isIdentifierChar(text.at(at).unicode()))
            ++at;
        words.append(text.mid(start, at - start));
        return true;
    };
    if (!identifier())
        return {Verdict::NoExpression, QString()};
    while (at < size) {
        const QChar c = text.at(at);
        if (c == QLatin1Char('.') || (c == QLatin1Char('-') && at + 1 < size && text.at(at + 1) == QLatin1Char('>'))) {
            at += c == QLatin1Char('.') ? 1 : 2;
            if (!identifier())
                return {Verdict::NoExpression, QString()};
        } else if (c == QLatin1Char('[')) {
            int close = at + 1;
            while (close < size && text.at(close) != QLatin1Char(']'))
                ++close;
            if (close >= size || !isIntegerConstant(text.mid(at + 1, close - at - 1)))
                return {Verdict::NoExpression, QString()};
            at = close + 1;
        } else {
            break;
        }
    }
    if (parenthesised) {
        if (at >= size || text.at(at) != QLatin1Char(')'))
            return {Verdict::NoExpression, QString()};
        ++at;
    }
    if (at != size)
        return {Verdict::NoExpression, QString()};
    // The first name is of file scope; a member's name is the structure's.
    const Finding first = checkFileScopeName(words.front(), writtenBy);
    if (first.verdict != Verdict::Fine)
        return first;
    for (int i = 1; i < words.size(); ++i) {
        const QStringView w = words.at(i);
        if (isKeyword(w))
            return {Verdict::Keyword, w.toString()};
        if (isReservedEverywhere(w))
            return {Verdict::Reserved, w.toString()};
        // A generated function's local hides no member; a name of file
        // scope (a macro among them) stands for a member as well.
        if (isTakenAtFileScope(w))
            return {Verdict::Taken, w.toString()};
    }
    return {};
}

bool isAddressable(const QString &name)
{
    return checkAddressable(name).verdict == Verdict::Fine;
}

QString macroName(QString name)
{
    static const QStringList table = {
        QStringLiteral(" "),      QStringLiteral("*"),     QStringLiteral("|"),    QStringLiteral("&"),
        QStringLiteral("-"),      QStringLiteral(":"),     QStringLiteral(";"),    QStringLiteral(","),
        QStringLiteral("."),      QStringLiteral("("),     QStringLiteral(")"),    QStringLiteral("<"),
        QStringLiteral(">"),      QStringLiteral("/"),     QStringLiteral("\\"),   QStringLiteral("$"),
        QString(QChar(0x20AC)),   QString(QChar(0x00A7)),  QStringLiteral("%"),    QStringLiteral("["),
        QStringLiteral("]"),      QStringLiteral("?"),     QStringLiteral("="),    QStringLiteral("'"),
        QStringLiteral("#"),      QStringLiteral("~"),     QStringLiteral("\""),   QStringLiteral("______"),
        QStringLiteral("_____"),  QStringLiteral("____"),  QStringLiteral("___"),  QStringLiteral("__")};
    // A name of identifier characters without a run of underscores is
    // left as it is by every step below.
    bool plain = true;
    for (int i = 0; i < name.size() && plain; ++i) {
        const ushort u = name.at(i).unicode();
        plain = isLetter(u) || isDigit(u) || (u == '_' && (i == 0 || name.at(i - 1) != QLatin1Char('_')));
    }
    if (plain)
        return name;
    for (const QString &text : table)
        name.replace(text, QStringLiteral("_"));
    // Whatever the table leaves outside the C identifier characters would
    // end the macro name early, so it becomes an underscore as well.
    for (QChar &c : name) {
        if (!isIdentifierChar(c.unicode()))
            c = QLatin1Char('_');
    }
    return name;
}

QString objectDefineName(const QString &value)
{
    return macroName(value.toUpper().replace(QLatin1Char(' '), QLatin1Char('_')));
}

bool isFunctionSetting(const QString &value)
{
    const QString name = value.trimmed();
    return name.isEmpty() || isIdentifier(name);
}

bool isHeaderSetting(const QString &value)
{
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('"') || c == QLatin1Char('\'')
            || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    return !value.contains(QLatin1String("/*")) && !value.contains(QLatin1String("*/"))
        && !value.contains(QLatin1String("//"));
}

QString derive(const QString &text, Style style)
{
    static const QString dropped = QStringLiteral(" -#().,/");
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (style == Style::Compact && dropped.contains(c))
            continue;
        if (u >= 'A' && u <= 'Z')
            result += QChar(u - 'A' + 'a');
        else if ((u >= 'a' && u <= 'z') || isDigit(u) || (u == '_' && style != Style::Letters))
            result += c;
    }
    if (result.isEmpty())
        return result;
    // A name at file scope that begins with "_" is the C library's.
    if (result.startsWith(QLatin1Char('_')))
        result.prepend(QLatin1Char('v'));
    else if (!isIdentifier(result))
        result.prepend(QLatin1String("v_"));
    return result;
}

namespace {

// A type held as bytes, the array of a text's or domain's length.
QString declared(const DataTypeTable::Row &row, const char *cType, quint16 bitSize, QString *arraySize)
{
    arraySize->clear();
    if ((row.kind == DataTypeTable::Kind::Text || row.kind == DataTypeTable::Kind::Domain)
        && qstrcmp(cType, "UNSIGNED8") == 0)
        *arraySize = QStringLiteral("[%1]").arg((quint32(bitSize) + 7) / 8);
    return QLatin1String(cType);
}

} // namespace

QString declaredType(quint16 dataType, quint16 bitSize, QString *arraySize)
{
    const DataTypeTable::Row *row = DataTypeTable::find(dataType);
    if (!row) {
        arraySize->clear();
        return COHelper::index2DataTypeString(dataType);
    }
    return declared(*row, row->cType, bitSize, arraySize);
}

QString signalType(quint16 dataType, quint16 bitSize, QString *arraySize)
{
    const DataTypeTable::Row *row = DataTypeTable::find(dataType);
    const char *cType = row ? DataTypeTable::signalCType(*row) : nullptr;
    if (!cType)
        return declaredType(dataType, bitSize, arraySize);
    return declared(*row, cType, bitSize, arraySize);
}

} // namespace CNames
