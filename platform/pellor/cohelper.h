#ifndef COHELPER_H
#define COHELPER_H

// Conversions between the CANopen codes that the project stores (data types,
// object codes, access types, PDO-mapping kinds, implementation kinds,
// categories) and their texts, plus the bit widths and value ranges of the
// data types, all of these read from the one data type table
// (DataTypeTable). Everything is static and reentrant; the tables are built
// when the program loads and never change.

#include "cantypes.h"
#include "pdomapping.h"

#include <QMap>
#include <QString>
#include <QtGlobal>

class COHelper
{
public:
    // Nothing to set up; the console program keeps one for its lifetime.
    COHelper() = default;

    // Display names of the data types, by code, in ascending code order:
    // every code of CAN::CANopenDataType except 0 (no data type), under its
    // long name (see index2DataTypeString).
    static const QMap<quint16, QString> stringDataTypeIndexMap;

    // Long name of a data type: the CiA 301 name ("UNSIGNED8",
    // "VISIBLE_STRING", ...), "UNSIGNED<width>" for the bit-field codes,
    // "VIS_STRING_NULL" (120), "VIS_STRING_ASTERIKS" (121), "UTF8_STRING"
    // (124) and "NO_DATATYPE" for 0. A code without a name gives
    // "DATATYPE_<4 hex digits>". Every result is a C identifier and maps
    // back to its code through mapDataTypeString.
    static QString index2DataTypeString(quint16 dataType);

    // Short lower-case name of a data type as files write it: "b", "i8",
    // "i16", "i24", "i32", "i40" ... "i64", "u2" ... "u64" (every unsigned
    // width, the odd bit-field widths included), "u48" also for TIME_OF_DAY
    // and TIME_DIFFERENCE, "r32", "r64", "vs" (VISIBLE_STRING and the two
    // J1939 texts), "os", "us" (UNICODE_STRING), "utf8", "d" (DOMAIN). A
    // code without a name gives an empty text. (The typed value array a
    // type goes into is the data type table's valueTable: "u16" for
    // UNSIGNED12.)
    static QString index2DataTypeShortString(quint16 dataType);

    // Code of a data-type text as EDS, CSV, CODB and documentation files
    // write it: a long name or a short name in any letter case, with blanks
    // around it ignored, or a number in C notation ("0x0007") that is a known
    // code. 0 for a text it does not know.
    static quint16 mapDataTypeString(const QString& text);

    // Width of a data type in bits: the CiA 301 widths (1 for BOOLEAN, 48 for
    // the time types), the own width of each bit-field code, and 0 for the
    // types without a fixed width (strings, DOMAIN, the J1939 texts) and for
    // unknown codes.
    static quint32 getDataLengthBits(CAN::CANopenDataType dataType);
    static quint32 getDataLengthBits(quint16 dataType)
    {
        return getDataLengthBits(static_cast<CAN::CANopenDataType>(dataType));
    }

    // Value range of a data type as decimal texts ("-128" and "127" for
    // INTEGER8, "0" and "4294967295" for UNSIGNED32; REAL32 and REAL64 in
    // exponent notation). A type without a numeric range (strings, DOMAIN,
    // unknown codes) gives "0" and "0", the limits of a new sub-object
    // record, and the result false; otherwise the result is true.
    static bool getDefaultLimits(CAN::CANopenDataType dataType, QString& low, QString& high);
    static bool getDefaultLimits(quint16 dataType, QString& low, QString& high)
    {
        return getDefaultLimits(static_cast<CAN::CANopenDataType>(dataType), low, high);
    }

    // A number of an integer data type as readInteger gives it: the value
    // as its 64-bit two's complement pattern, with whether it is below 0,
    // so that every value from the least INTEGER64 to the largest
    // UNSIGNED64 has one representation.
    struct IntegerValue
    {
        enum Status {
            Ok,          // a number of the type, within its range
            NoNumber,    // not a number in C notation
            OutOfRange,  // a number, but outside the type's range
            NoIntegerType // the data type holds no integer (REAL32, strings, ...)
        };
        Status status = NoNumber;
        quint64 bits = 0;
        bool negative = false;
        // The base the text gives its number in: 16, 8 (a leading 0) or 10.
        // Not part of the value: equal numbers compare equal in any base.
        int base = 10;

        bool isOk() const { return status == Ok; }
        // The value as a signed 64-bit number: exact for every signed type
        // and for unsigned values up to 2^63 - 1.
        qint64 toSigned() const { return qint64(bits); }
        // The value's pattern: exact for every unsigned type.
        quint64 toUnsigned() const { return bits; }
        // The value in decimal with its sign ("-1", "18446744073709551615").
        QString toDecimal() const;
        // -1, 0 or 1 as the value is below, equal to or above other's.
        int compare(const IntegerValue& other) const;
        bool operator==(const IntegerValue& other) const
        {
            return status == other.status && bits == other.bits && negative == other.negative;
        }
    };

    // The one reading of a value text (default value, limit, current value)
    // of an integer data type. The text is C notation with an optional sign,
    // as device descriptions give numbers: "0x" or "0X" and hexadecimal
    // digits, a leading 0 and octal digits, or decimal digits; blanks around
    // the text are ignored. A hexadecimal number without a sign of a signed
    // type is the two's complement of the type's width ("0xFFFF" is -1 for
    // INTEGER16, "0x80000000" the least INTEGER32, 64 bits for INTEGER64)
    // and must fit that width; with a sign ("-0x80", "+0x10") it is the
    // number it says. Nothing else is a number: no blank inside, no second
    // prefix, no sign after the prefix, no digit outside the base. A number
    // outside the type's range is OutOfRange, never cut or wrapped. BOOLEAN
    // takes 0 and 1, the bit-field types and the time types their widths.
    // A $NODEID formula is no number here: the callers that allow one take
    // its offset through splitNodeIdFormula first. Every reader of such
    // values (the model check, the generators, the writers) takes them
    // through this one reading, so that they agree on every number.
    static IntegerValue readInteger(quint16 dataType, const QString& text);

    // A number of the integer data type that readInteger gave, written so
    // that readInteger reads it back as the same number: in base 10 with its
    // sign ("-16", "18446744073709551615"); in base 16 as "0x" and lower-case
    // digits without leading zeros, a value below 0 as the two's complement
    // of the type's width, as device descriptions write it ("0xfff0" for -16
    // of an INTEGER16); in base 8 as "0" and octal digits, a sign before
    // them ("-020"). An empty text for a value that is not Ok.
    static QString integerText(quint16 dataType, const IntegerValue& value, int base);

    // Whether the data type holds integers that readInteger reads.
    static bool isIntegerType(quint16 dataType);
    // Whether it holds signed integers (INTEGER8 ... INTEGER64).
    static bool isSignedType(quint16 dataType);

    // A value written relative to the node-id, as device descriptions
    // write COB-IDs: the sum of "$NODEID" in any letter case and one number,
    // in either order, blanks allowed around the "+" and the whole
    // ("$NODEID+0x180", "$NodeID + 0x80", "0x80+$NODEID", "1280 + $nodeid").
    // The number is one term: no blank, "+" or "$" inside it. True for such
    // a text, with the number as written in *offset and in *offsetFirst
    // whether it stands before the marker; false for any other text, both
    // left unchanged. Every reader of default values and every generator
    // takes the formula through this one test, so that all of them agree on
    // what is a formula.
    static bool splitNodeIdFormula(const QString& text, QString* offset = nullptr, bool* offsetFirst = nullptr);
    // The formula with its number replaced by offset, the marker, the
    // blanks and the order kept as written ("$NodeID + 0x0080" with "0x80"
    // gives "$NodeID + 0x80"); any other text unchanged.
    static QString replaceNodeIdOffset(const QString& text, const QString& offset);

    // "VAR", "ARRAY", "RECORD"; "UNKNOWN" for any other code.
    static QString objectCode2String(CANopen::ObjectCode code);
    // Object code of a text, any letter case, blanks ignored: "VAR" and
    // "Variable" give 7, "ARRAY" and "Array" 8, "RECORD" and "Record" 9; the
    // numbers 7, 8 and 9 in C notation ("0x7", "0x0009") give themselves.
    // Any other text gives VAR, the kind of a plain entry.
    static CANopen::ObjectCode string2objectCode(const QString& text);

    // Access type in the lower-case form that the project stores: "ro",
    // "rw", "wo", "rww", "rwr" or "const" in any letter case, blanks around
    // ignored. Any other text gives "ro", the access of a new sub-object,
    // which never lets a device accept writes it was not meant to take.
    static QString normalizeAccessType(const QString& text);

    // Display text of a PDO-mapping value: "Forbidden", "Allowed", "Default",
    // "RPDO", "TPDO" for kinds 0 to 4, "Unknown (<number>)" otherwise.
    static QString pdoMapping2String(PDOMapping mapping);

    // Display text of an implementation kind: "Managed Variable",
    // "Managed Const", "Variable", "Virtual Object" for 0 to 3,
    // "Unknown (<number>)" otherwise.
    static QString implementation2String(quint8 implementation);

    // Category number of a profile object's category text: "mandatory" 0,
    // "optional" 1, "conditional" 2, any letter case, blanks ignored; any
    // other text gives 1 (optional), the category of a new object.
    static qint32 convertCategory(const QString& text);

    // Display text of a settings key: underscores become blanks and the
    // first letter is upper case ("canfd_supported" gives "Canfd supported").
    static QString convertDbNames(const QString& key);

    // Kind key of an EnergyBus device kind name ("Battery" gives "bat",
    // "EnergyBus Controller" "ebc", ...); an empty text for a name that is
    // not a device kind.
    static QString convertEBType(const QString& kindName);
};

#endif // COHELPER_H
