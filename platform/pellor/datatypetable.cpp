#include "datatypetable.h"

namespace DataTypeTable {

namespace {

using namespace CAN;

constexpr Kind B = Kind::Boolean;
constexpr Kind U = Kind::Unsigned;
constexpr Kind I = Kind::Signed;
constexpr Kind T = Kind::Text;

// One row per code, in ascending code order. Columns: code, name, short
// name, width, kind, C type; object dictionary: generated as, value
// array, stack type, limits, extended, proposed instead; signals: managed
// array, stack type; description file type.
//
// The object dictionary's stack has the value arrays u8, u16, u24, u32,
// u40, u48, u64, i8, i16, i32 and r32 (besides texts and domains), and
// checks limits in u8, u16, u32, i8, i16, i32 and r32 only. A bit field is
// generated as the smallest of UNSIGNED8, UNSIGNED16 and UNSIGNED32 that
// holds it: as UNSIGNED24 it would lose its limits. The J1939 and raw CAN
// stacks keep managed signals in u8, i8, u16, i16, u32, i32 and u64 and
// know no UNICODE or UTF-8 texts.
constexpr Row rows[] = {
    {BOOLEAN, "BOOLEAN", "b", 1, B, "UNSIGNED8", BOOLEAN, "u8", "BOOL", true, false, 0, "u8", "U1", BOOLEAN},
    {INTEGER8, "INTEGER8", "i8", 8, I, "INTEGER8", INTEGER8, "i8", "I8", true, false, 0, "i8", "I8", INTEGER8},
    {INTEGER16, "INTEGER16", "i16", 16, I, "INTEGER16", INTEGER16, "i16", "I16", true, false, 0, "i16", "I16",
     INTEGER16},
    {INTEGER32, "INTEGER32", "i32", 32, I, "INTEGER32", INTEGER32, "i32", "I32", true, false, 0, "i32", "I32",
     INTEGER32},
    {UNSIGNED8, "UNSIGNED8", "u8", 8, U, "UNSIGNED8", UNSIGNED8, "u8", "U8", true, false, 0, "u8", "U8", UNSIGNED8},
    {UNSIGNED16, "UNSIGNED16", "u16", 16, U, "UNSIGNED16", UNSIGNED16, "u16", "U16", true, false, 0, "u16", "U16",
     UNSIGNED16},
    {UNSIGNED32, "UNSIGNED32", "u32", 32, U, "UNSIGNED32", UNSIGNED32, "u32", "U32", true, false, 0, "u32", "U32",
     UNSIGNED32},
    {REAL32, "REAL32", "r32", 32, Kind::Real32, "REAL32", REAL32, "r32", "R32", true, false, 0, nullptr, "R32",
     REAL32},
    {VISIBLE_STRING, "VISIBLE_STRING", "vs", 0, T, "UNSIGNED8", VISIBLE_STRING, "vis_string", "VS", false, false, 0,
     nullptr, "VS", VISIBLE_STRING},
    {OCTET_STRING, "OCTET_STRING", "os", 0, T, "UNSIGNED8", OCTET_STRING, "octet_string", "OS", false, false, 0,
     nullptr, "OS", OCTET_STRING},
    // No array of the object dictionary holds UTF-16 texts.
    {UNICODE_STRING, "UNICODE_STRING", "us", 0, T, "UNICODE_STRING", 0, nullptr, "US", false, false, OCTET_STRING,
     nullptr, nullptr, UNICODE_STRING},
    // The time types are 48-bit structures, held as UNSIGNED48.
    {TIME_OF_DAY, "TIME_OF_DAY", "u48", 48, U, "UNSIGNED48", UNSIGNED48, "u48", "U48", false, true, 0, nullptr,
     "U48", TIME_OF_DAY},
    {TIME_DIFFERENCE, "TIME_DIFFERENCE", "u48", 48, U, "UNSIGNED48", UNSIGNED48, "u48", "U48", false, true, 0,
     nullptr, "U48", TIME_DIFFERENCE},
    {DOMAIN, "DOMAIN", "d", 0, Kind::Domain, "UNSIGNED8", DOMAIN, "domain", "DOMAIN", false, false, 0, nullptr, "D",
     DOMAIN},
    // The stack's table of value arrays has no INTEGER24 array.
    {INTEGER24, "INTEGER24", "i24", 24, I, "INTEGER24", 0, "i24", "I24", true, false, INTEGER32, "i32", "I32",
     INTEGER24},
    {REAL64, "REAL64", "r64", 64, Kind::Real64, "REAL64", 0, nullptr, "R64", false, false, REAL32, nullptr, "R64",
     REAL64},
    {INTEGER40, "INTEGER40", "i40", 40, I, "INTEGER40", 0, nullptr, "I40", false, false, INTEGER32, nullptr, "I40",
     INTEGER40},
    {INTEGER48, "INTEGER48", "i48", 48, I, "INTEGER48", 0, nullptr, "I48", false, false, INTEGER32, nullptr, "I48",
     INTEGER48},
    {INTEGER56, "INTEGER56", "i56", 56, I, "INTEGER56", 0, nullptr, "I56", false, false, INTEGER32, nullptr, "I56",
     INTEGER56},
    {INTEGER64, "INTEGER64", "i64", 64, I, "INTEGER64", 0, nullptr, "I64", false, false, INTEGER32, nullptr, "I64",
     INTEGER64},
    {UNSIGNED24, "UNSIGNED24", "u24", 24, U, "UNSIGNED24", UNSIGNED24, "u24", "U24", false, true, 0, "u32", "U32",
     UNSIGNED24},
    {UNSIGNED40, "UNSIGNED40", "u40", 40, U, "UNSIGNED40", UNSIGNED40, "u40", "U40", false, true, 0, "u64", "U40",
     UNSIGNED40},
    {UNSIGNED48, "UNSIGNED48", "u48", 48, U, "UNSIGNED48", UNSIGNED48, "u48", "U48", false, true, 0, "u64", "U48",
     UNSIGNED48},
    {UNSIGNED56, "UNSIGNED56", "u56", 56, U, "UNSIGNED56", 0, nullptr, "U56", false, false, UNSIGNED64, "u64", "U56",
     UNSIGNED56},
    {UNSIGNED64, "UNSIGNED64", "u64", 64, U, "UNSIGNED64", UNSIGNED64, "u64", "U64", false, true, 0, "u64", "U64",
     UNSIGNED64},
    // Bit fields of the system's own codes.
    {UNSIGNED2, "UNSIGNED2", "u2", 2, U, "UNSIGNED8", UNSIGNED8, "u8", "U8", true, false, 0, "u8", "U2", UNSIGNED8},
    {UNSIGNED3, "UNSIGNED3", "u3", 3, U, "UNSIGNED8", UNSIGNED8, "u8", "U8", true, false, 0, "u8", "U3", UNSIGNED8},
    {UNSIGNED4, "UNSIGNED4", "u4", 4, U, "UNSIGNED8", UNSIGNED8, "u8", "U8", true, false, 0, "u8", "U4", UNSIGNED8},
    {UNSIGNED5, "UNSIGNED5", "u5", 5, U, "UNSIGNED8", UNSIGNED8, "u8", "U8", true, false, 0, "u8", "U5", UNSIGNED8},
    {UNSIGNED6, "UNSIGNED6", "u6", 6, U, "UNSIGNED8", UNSIGNED8, "u8", "U8", true, false, 0, "u8", "U6", UNSIGNED8},
    {UNSIGNED7, "UNSIGNED7", "u7", 7, U, "UNSIGNED8", UNSIGNED8, "u8", "U8", true, false, 0, "u8", "U7", UNSIGNED8},
    {UNSIGNED9, "UNSIGNED9", "u9", 9, U, "UNSIGNED16", UNSIGNED16, "u16", "U16", true, false, 0, "u16", "U16",
     UNSIGNED16},
    {UNSIGNED10, "UNSIGNED10", "u10", 10, U, "UNSIGNED16", UNSIGNED16, "u16", "U16", true, false, 0, "u16", "U16",
     UNSIGNED16},
    {UNSIGNED11, "UNSIGNED11", "u11", 11, U, "UNSIGNED16", UNSIGNED16, "u16", "U16", true, false, 0, "u16", "U16",
     UNSIGNED16},
    {UNSIGNED12, "UNSIGNED12", "u12", 12, U, "UNSIGNED16", UNSIGNED16, "u16", "U16", true, false, 0, "u16", "U16",
     UNSIGNED16},
    {UNSIGNED13, "UNSIGNED13", "u13", 13, U, "UNSIGNED16", UNSIGNED16, "u16", "U16", true, false, 0, "u16", "U16",
     UNSIGNED16},
    {UNSIGNED14, "UNSIGNED14", "u14", 14, U, "UNSIGNED16", UNSIGNED16, "u16", "U16", true, false, 0, "u16", "U16",
     UNSIGNED16},
    {UNSIGNED15, "UNSIGNED15", "u15", 15, U, "UNSIGNED16", UNSIGNED16, "u16", "U16", true, false, 0, "u16", "U16",
     UNSIGNED16},
    {UNSIGNED19, "UNSIGNED19", "u19", 19, U, "UNSIGNED32", UNSIGNED32, "u32", "U32", true, false, 0, "u32", "U32",
     UNSIGNED32},
    {UNSIGNED18, "UNSIGNED18", "u18", 18, U, "UNSIGNED32", UNSIGNED32, "u32", "U32", true, false, 0, "u32", "U32",
     UNSIGNED32},
    {UNSIGNED21, "UNSIGNED21", "u21", 21, U, "UNSIGNED32", UNSIGNED32, "u32", "U32", true, false, 0, "u32", "U32",
     UNSIGNED32},
    // J1939 texts of variable length, ended by a NUL or by an asterisk,
    // which the object dictionary holds as visible strings.
    {VIS_STRING_NULL, "VIS_STRING_NULL", "vs", 0, T, "UNSIGNED8", 0, nullptr, "VS", false, false, VISIBLE_STRING,
     nullptr, "VS", VISIBLE_STRING},
    {VIS_STRING_ASTERIKS, "VIS_STRING_ASTERIKS", "vs", 0, T, "UNSIGNED8", 0, nullptr, "VS", false, false,
     VISIBLE_STRING, nullptr, "VS", VISIBLE_STRING},
    {UTF8_STRING, "UTF8_STRING", "utf8", 0, T, "UTF8_STRING", UTF8_STRING, "utf8_string", "UTF8", false, false, 0,
     nullptr, nullptr, VISIBLE_STRING},
    {UNSIGNED29, "UNSIGNED29", "u29", 29, U, "UNSIGNED32", UNSIGNED32, "u32", "U32", true, false, 0, "u32", "U32",
     UNSIGNED32},
};

constexpr int rowCount = int(sizeof(rows) / sizeof(rows[0]));

// Codes index a direct table up to the largest code.
constexpr quint16 largestCode = UNSIGNED29;

struct Index
{
    const Row *byCode[largestCode + 1] = {};
    Index()
    {
        for (const Row &row : rows)
            byCode[row.code] = &row;
    }
};

// What the signal stacks write for each of their data types (the kinds of
// CORE_DTYPE_<kind>): the numbers in the variable type of their width, the
// wide ones as 64-bit numbers, the texts and data byte by byte.
struct SignalKind
{
    const char *kind;
    const char *cType;
};

constexpr SignalKind signalKinds[] = {
    {"U1", "UNSIGNED8"},   {"U2", "UNSIGNED8"},   {"U3", "UNSIGNED8"},   {"U4", "UNSIGNED8"},
    {"U5", "UNSIGNED8"},   {"U6", "UNSIGNED8"},   {"U7", "UNSIGNED8"},   {"U8", "UNSIGNED8"},
    {"U16", "UNSIGNED16"}, {"U32", "UNSIGNED32"}, {"U40", "UNSIGNED64"}, {"U48", "UNSIGNED64"},
    {"U56", "UNSIGNED64"}, {"U64", "UNSIGNED64"}, {"I8", "INTEGER8"},    {"I16", "INTEGER16"},
    {"I32", "INTEGER32"},  {"I40", "INTEGER64"},  {"I48", "INTEGER64"},  {"I56", "INTEGER64"},
    {"I64", "INTEGER64"},  {"R32", "REAL32"},     {"R64", "REAL64"},     {"VS", "UNSIGNED8"},
    {"OS", "UNSIGNED8"},   {"D", "UNSIGNED8"},
};

} // namespace

const Row *find(quint16 code)
{
    static const Index index;
    return code <= largestCode ? index.byCode[code] : nullptr;
}

Verdict objectDictionaryVerdict(quint16 code)
{
    if (code == CAN::NO_DATATYPE)
        return Verdict::NoType;
    const Row *row = find(code);
    return row && !row->isGenerated() ? Verdict::NotGenerated : Verdict::Generated;
}

const Row *begin()
{
    return rows;
}

const Row *end()
{
    return rows + rowCount;
}

const char *signalCType(const Row &row)
{
    if (!row.signalKind)
        return nullptr;
    for (const SignalKind &k : signalKinds) {
        if (qstrcmp(k.kind, row.signalKind) == 0)
            return k.cType;
    }
    return nullptr;
}

quint16 ofWidth(quint32 bits, bool isSigned)
{
    if (bits == 1 && !isSigned)
        return BOOLEAN;
    quint16 found = NO_DATATYPE;
    for (const Row &row : rows) {
        // The time types share the width of UNSIGNED48 but are structures.
        if (row.bits != bits || row.isSigned() != isSigned
            || (row.kind != Kind::Unsigned && row.kind != Kind::Signed) || row.code == TIME_OF_DAY
            || row.code == TIME_DIFFERENCE)
            continue;
        if (found == NO_DATATYPE || (row.code < 100 && found >= 100))
            found = row.code;
    }
    return found;
}

} // namespace DataTypeTable
