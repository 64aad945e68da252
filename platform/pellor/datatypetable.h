#ifndef DATATYPETABLE_H
#define DATATYPETABLE_H

// The one table of the data types the project stores: what each code is
// (name, width, sign), how the generated sources hold it (C type, value
// array, stack type, whether its limits are generated), whether the model
// check lets the object dictionary generate it and what it proposes
// instead, how the J1939 and raw CAN stacks hold it, and the type that
// device description files write for it. COHelper's names, widths and
// ranges, the model check, every generator and writer, the importers and
// the desktop's type lists read it; nothing else keeps a list of types.

#include "cantypes.h"

#include <QtGlobal>

namespace DataTypeTable {

// What the values of a type are.
enum class Kind : quint8 {
    Boolean,  // 0 and 1
    Unsigned, // unsigned integers of the row's width
    Signed,   // two's complement integers of the row's width
    Real32,   // single precision
    Real64,   // double precision
    Text,     // strings of a declared length
    Domain    // data the application handles
};

struct Row
{
    quint16 code;
    const char *name;      // long name, a C identifier ("UNSIGNED12")
    const char *shortName; // own short name as files write it ("u12")
    quint8 bits;           // width; 0 for the types without a fixed width
    Kind kind;

    // The C type under which generated declarations hold a variable of the
    // type: the bit fields widen to the smallest stack type that holds
    // them, the time types are UNSIGNED48, the visible and octet strings
    // and DOMAIN UNSIGNED8 arrays.
    const char *cType;

    // The object dictionary (gen_objdict.c, both stack generations). A type
    // is generated as generatedAs (the smallest stack type that holds a bit
    // field, UNSIGNED48 for the time types, else itself); 0 where the check
    // refuses it, with `instead` as its advice.
    quint16 generatedAs;
    const char *valueTable; // family of od_<t>, od_const_<t>, od_ptr_<t>; null: no typed array
    const char *stackType;  // the stack's data type CO_DTYPE_<stackType>; null where refused
    bool limitsGenerated;   // low and high limits go into od_const_<t> and the row
    bool extended;          // the arrays are the stack's extended data types
    quint16 instead;        // the type the check proposes for a refused one

    // The J1939 and raw CAN stacks: the array of a managed signal
    // (mv_<t>; null: no managed signal of the type), and the stack's data
    // type of a mapped signal (CORE_DTYPE_<k>; null: no signal of the type),
    // which also says what the stack writes into the signal's variable
    // (signalCType).
    const char *signalTable;
    const char *signalKind;

    // The CiA 301 type that EDS and XDD files give (the system's own codes
    // are not in CiA 306): the type the object dictionary holds it as.
    quint16 descriptionType;

    bool isInteger() const { return kind == Kind::Boolean || kind == Kind::Unsigned || kind == Kind::Signed; }
    bool isSigned() const { return kind == Kind::Signed; }
    bool isGenerated() const { return generatedAs != 0; }
};

// The row of a code; null for a code without a row (0 among them).
const Row *find(quint16 code);

// The model check's verdict on a sub-object of the object dictionary with
// this data type code: generated, or refused because the code names no data
// type (NO_DATATYPE) or because the generated object dictionary holds no
// value of the type (a row that is not generated). A code without a row is
// not refused here. The check and the object import both ask it.
enum class Verdict : quint8 { Generated, NoType, NotGenerated };
Verdict objectDictionaryVerdict(quint16 code);

// Every row in ascending code order.
const Row *begin();
const Row *end();

// The C type that the J1939 and raw CAN stacks write a mapped signal of the
// row's type into, by the row's signal kind: UNSIGNED8 for the kinds of 1
// to 8 bits, UNSIGNED16, UNSIGNED32, UNSIGNED64 for 40 to 64 bits (the
// managed array of such a signal), INTEGER8, 16, 32, INTEGER64 for 40 to 64
// bits, REAL32, REAL64, and UNSIGNED8 (the bytes of an array) for texts,
// octet strings and domains. So an UNSIGNED24 signal, which the stack maps
// as 32 bits, is held in an UNSIGNED32. Null for a row without signals.
const char *signalCType(const Row &row);

// The integer type of exactly this width and sign: BOOLEAN for one bit,
// the CiA 301 type where there is one (UNSIGNED48, not TIME_OF_DAY), else
// the system's own bit field; NO_DATATYPE where the table has none (a
// signed type of 12 bits, an unsigned one of 17).
quint16 ofWidth(quint32 bits, bool isSigned);

} // namespace DataTypeTable

#endif // DATATYPETABLE_H
