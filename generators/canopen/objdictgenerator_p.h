#ifndef OBJDICTGENERATOR_P_H
#define OBJDICTGENERATOR_P_H

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <QTime>

#include "commongeneratorhelper.h"
#include "commongeneratorhelperv4.h"
#include "objdictgenerator.h"

// Number readings and text escapes shared by the sections of gen_objdict.c.
namespace ObjDictText {

// A number in C notation ("0x" hexadecimal, a leading 0 octal, else
// decimal); 0 when it is no number, negative, or (for 32 bits) too large.
quint64 cUnsigned(const QString &text, int bits);
// A signed number within the 32-bit range in the given base (0: C
// notation); 0 otherwise.
qint64 cSigned32(const QString &text, int base);
// A decimal integer; 0 when the text is no number.
int decimal(const QString &text);
// A value text of an integer data type as COHelper::readInteger reads it,
// as its 64-bit two's complement pattern; 0 for a text it refuses (which
// the model check refuses too).
quint64 valueOf(quint16 dataType, const QString &text);
// A text that stays inside the comment it is written into (CText).
QString commentSafe(const QString &text);
// The stack type a sub-object of the data type is described as (the data
// type table's: a bit field as the smallest stack type that holds it, the
// time types as UNSIGNED48); a type without one stays itself.
quint16 generatedAs(quint16 dataType);
// Whether the stack checks limits of the data type's values, so that they
// go into the constants and the description row.
bool hasGeneratedLimits(quint16 dataType);
// The stack's name of the data type, as in CO_DTYPE_<name>: the data type
// table's stack type, for a type without one its short name in upper case.
QString stackTypeName(quint16 dataType);

// One static indication function pointer: the setting that names the
// application's function and the pointer's type and name (written after
// the stack's constant macro).
struct IndicationRow
{
    const char *key;
    const char *prefix;
};
// The indication pointers of the object dictionary sources: the 26 of the
// CANopen stack first, then those of the USDO services.
extern const IndicationRow indicationRows[];
extern const int indicationRowCount;
const int classicIndicationRowCount = 26;

// Shared by the start-up sections (single line, several lines):
// the rows of the service counts in the stack's initialisation values;
extern const char *const serviceCounts;
// "CO_TRUE" or "CO_FALSE";
QString boolText(bool value);
// the node-id offset of a COB-ID formula: "$NODEID" plus a C integer
// literal, in either order; empty when the text is no such formula.
QString nodeIdOffset(const QString &text);

// One text of the common generator helper of the stack generation
// (CommonGeneratorHelper, CommonGeneratorHelperV4), made for that one text
// and released right after: commonText(db, dialect, [](const
// CommonGeneratorHelperBase &h) { return h.getCommonInitVars(); }).
template <typename Text>
QString commonText(ObjectDataBase *database, ObjDictGenerator::Dialect dialect, Text text)
{
    if (dialect == ObjDictGenerator::Dialect::V4)
        return text(static_cast<const CommonGeneratorHelperBase &>(CommonGeneratorHelperV4(database)));
    return text(static_cast<const CommonGeneratorHelperBase &>(CommonGeneratorHelper(database)));
}

} // namespace ObjDictText

#endif // OBJDICTGENERATOR_P_H
