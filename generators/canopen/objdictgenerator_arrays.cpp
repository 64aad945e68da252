// Value arrays of gen_objdict.c: managed variables, constants, string
// default values and the pointer arrays of application variables.

#include "objdictgenerator.h"
#include "objdictgenerator_p.h"

#include "cohelper.h"
#include "ctext.h"
#include "datatypetable.h"
#include "helper.h"

#include <cstring>

using namespace ObjDictText;

namespace {

// The typed array families, in the order of the managed-variable section.
enum Family { U8, U16, U24, U32, U40, U48, U64, I8, I16, I24, I32, R32, FamilyCount, NoFamily = -1 };

// Indexed by Family, so the order must stay that of the enum. The same words are matched against
// the valueTable column in familyOf and end the generated array names: "u8" gives od_u8,
// od_const_u8 and od_ptr_u8.
const char *const familyNames[FamilyCount] = {"u8", "u16", "u24", "u32", "u40", "u48",
                                              "u64", "i8", "i16", "i24", "i32", "r32"};
// Element types of the generated arrays, parallel to familyNames: entry f here must belong to
// entry f there.
const char *const familyTypes[FamilyCount] = {"UNSIGNED8", "UNSIGNED16", "UNSIGNED24", "UNSIGNED32",
                                              "UNSIGNED40", "UNSIGNED48", "UNSIGNED64", "INTEGER8",
                                              "INTEGER16", "INTEGER24", "INTEGER32", "REAL32"};

// The typed array of a sub-object's data type, as the data type table
// gives it (a bit field in the array of the stack type that holds it, the
// time types in u48); NoFamily for texts, domains and the types the model
// check refuses for having no array.
int familyOf(quint16 dataType)
{
    // Built on the first call by walking the whole data type table once; later calls are a plain
    // hash lookup.
    static const QHash<quint16, int> families = [] {
        QHash<quint16, int> map;
        for (const DataTypeTable::Row *row = DataTypeTable::begin(); row != DataTypeTable::end(); ++row) {
            // A row without a valueTable ends the loop before its first round, so its type stays
            // out of the map and the lookup yields NoFamily.
            for (int f = 0; f < FamilyCount && row->valueTable; ++f) {
                if (qstrcmp(row->valueTable, familyNames[f]) == 0)
                    map.insert(row->code, f);
            }
        }
        return map;
    }();
    return families.value(dataType, NoFamily);
}

// One value of a typed array, held as raw 64 bits (signed values
// sign-extended, REAL32 as its bit pattern). An integer is read by the
// sub-object's own data type through the one reading of value texts, so
// the array holds the number the model check accepted; a text it refuses
// gives 0.
quint64 readValue(int family, quint16 dataType, const QString &text)
{
    // The family only chooses between integer and real reading. Width and sign of an integer come
    // from the data type handed to valueOf, which is why both parameters are needed.
    switch (family) {
    case U8:
    case U16:
    case U24:
    case U32:
    case U40:
    case U48:
    case U64:
    case I8:
    case I16:
    case I24:
    case I32:
        return valueOf(dataType, text);
    case R32: {
        bool ok = false;
        // Surrounding blanks are dropped first. The test below also catches negative zero, since
        // -0.0f == 0.0f holds: both zeros end up as bit pattern 0 and can share one constant.
        float value = text.trimmed().toFloat(&ok);
        // "nan" and "inf" are no decimal numbers (and no C literal either).
        if (!ok || !qIsFinite(value) || value == 0.0f)
            value = 0.0f;
        // Copies the bit pattern instead of converting the number: 1.0 is held as 0x3F800000, not
        // as 1. realOf turns it back when the element is written.
        quint32 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    default:
        return 0;
    }
}

// Inverse of the R32 branch of readValue. Only the low 32 bits carry the real number.
float realOf(quint64 bits)
{
    const quint32 raw = quint32(bits);
    float value = 0;
    std::memcpy(&value, &raw, sizeof value);
    return value;
}

// The element text of a value, without its tab.
QString elementText(int family, quint64 value, bool managed)
{
    // Families that convertValue handles get the number as its second argument if unsigned and as
    // its third if signed; the other argument is 0. The remaining ones are written here as a cast
    // plus a C literal, so 5 in u8 becomes "(UNSIGNED8)5u".
    switch (family) {
    case U8:
        return QStringLiteral("(UNSIGNED8)%1u").arg(value);
    case U16:
        return QStringLiteral("(UNSIGNED16)%1u").arg(value);
    case U32:
        return QStringLiteral("(UNSIGNED32)%1UL").arg(value);
    case U24:
        return AbstractGenerator::convertValue(CAN::UNSIGNED24, value, 0);
    case U40:
        return AbstractGenerator::convertValue(CAN::UNSIGNED40, value, 0);
    case U48:
        return AbstractGenerator::convertValue(CAN::UNSIGNED48, value, 0);
    case U64:
        return AbstractGenerator::convertValue(CAN::UNSIGNED64, value, 0);
    case I8:
        // The cast brings back the sign lost in the raw 64 bits: 0xFFFFFFFFFFFFFFFF prints as -1
        // and not as a huge unsigned number.
        return QStringLiteral("(INTEGER8)%1").arg(qint64(value));
    case I16:
        return QStringLiteral("(INTEGER16)%1").arg(qint64(value));
    case I24:
        return AbstractGenerator::convertValue(CAN::INTEGER24, 0, qint64(value));
    case I32:
        return QStringLiteral("(INTEGER32)%1L").arg(qint64(value));
    case R32:
        // The fixed format writes a decimal point even for whole numbers, which C demands before
        // the suffix f. Managed variables show 7 decimals and constants 8: 0.5 becomes 0.5000000f
        // or 0.50000000f.
        return QStringLiteral("(REAL32)%1f").arg(double(realOf(value)), 0, 'f', managed ? 7 : 8);
    default:
        return QStringLiteral("0");
    }
}

// Selection of the managed variables among the communication objects.
bool managedTaken(quint16 index, quint8 sub)
{
    // Three outcomes: an object is left out whole, kept for some of its sub-indices, or kept
    // whole. Indices named neither here nor in the ranges below are kept whole, such as 0x1018 or
    // anything from 0x2000 on.
    switch (index) {
    case 0x1005: case 0x1006: case 0x100C: case 0x100D: case 0x1012: case 0x1016: case 0x1017:
    case 0x1019: case 0x102A: case 0x1F10: case 0x1F11: case 0x1300:
        return false;
    // Only sub-index 1 is left out; sub-index 0 and those from 2 on stay managed.
    case 0x1029:
        return sub != 1;
    case 0x1010: case 0x1011: case 0x1028: case 0x1F81: case 0x1F82:
        return sub == 0;
    default:
        break;
    }
    // Of these ranges only the entry count in sub-index 0 is managed. 0x1300 is missing between
    // the first two ranges because the switch has already refused it.
    if ((index >= 0x1200 && index <= 0x12FF) || (index >= 0x1301 && index <= 0x13FF)
        || (index >= 0x1400 && index <= 0x1BFF))
        return sub == 0;
    return true;
}

// A value list with its positions; equal values share one element.
struct ValueList
{
    // Values in the order of their first appearance. The place in this vector is the place in the
    // generated array, so nothing may be reordered or removed once a position has been handed out.
    QVector<quint64> values;
    // Reverse lookup from a value to its place in values. Both are filled together in add.
    QHash<quint64, int> positions;
    // Returns the place of the value and appends it only when it is new: adding 5, 7 and 5 returns
    // 0, 1 and 0 and leaves the list {5, 7}. Reals are compared by bit pattern, as that is how
    // they are held.
    quint16 add(quint64 value)
    {
        auto it = positions.constFind(value);
        if (it != positions.constEnd())
            return quint16(it.value());
        values << value;
        positions.insert(value, values.size() - 1);
        return quint16(values.size() - 1);
    }
};

} // namespace

// Calls visit(index, sub, data) for the sub-objects of one line. A negative implementation visits
// them regardless of that property, otherwise only those with the given value. The cached route
// and the database route below serve the same purpose; a change in what is selected has to be made
// in both.
template <typename Visit>
void ObjDictGenerator::forEachLineSub(const LinePlan &plan, int implementation, Visit visit)
{
    // A generation run holds the line's records and objects: the objects
    // below 0x1000 are walked in the records, those of the plan through
    // the plan's own records, in key order.
    const quint8 line = plan.line;
    const auto records = mLineRecords.constFind(line);
    // Both caches must be present: the records supply the data, the index cache tells which
    // objects exist. With one missing, the slower route at the end is taken.
    if (records != mLineRecords.constEnd() && database->hasIndexCache(line)) {
        const QMap<quint16, ObjectDataBase::INDEX_DATA_T> objects = database->cachedIndices(line);
        // -1 equals no 16-bit index, so the very first record is sure to trigger the existence
        // lookup.
        int object = -1;
        bool exists = false;
        // A key holds the index above eight bits of sub-index, so 0x000502 is index 0x0005,
        // sub-index 2. The walk ends at 0x100000, the first key that belongs to object 0x1000,
        // because the plan covers the objects from there on.
        for (auto it = records->constBegin(); it != records->constEnd() && it.key() < (0x1000u << 8); ++it) {
            const quint16 index = quint16(it.key() >> 8);
            if (index != object) {
                object = index;
                // Looked up once for each run of records of the same object and reused for its
                // other sub-indices. Records whose object is not in the index cache are passed
                // over.
                exists = objects.contains(index);
            }
            if (exists && (implementation < 0 || it->implementation == implementation))
                visit(index, quint8(it.key() & 0xFF), it.value());
        }
        // subs and records of a planned object run in parallel: the record at a position belongs
        // to the sub-index at the same position.
        for (const ObjectPlan &planned : plan.objects) {
            for (int at = 0; at < planned.subs.size(); ++at) {
                const ObjectDataBase::SUBINDEX_DATA_T &data = *planned.records.at(at);
                if (implementation < 0 || data.implementation == implementation)
                    visit(planned.index, planned.subs.at(at), data);
            }
        }
        return;
    }
    // Without the caches the addresses are collected first and the data is fetched one by one
    // afterwards.
    QList<ObjectDataBase::SubAddress> subs;
    if (implementation < 0) {
        for (quint16 index : database->getIndices(line, 0x0000, 0xFFFF)) {
            for (quint8 sub : database->getSubIndices(line, index, 0))
                subs << ObjectDataBase::SubAddress(index, sub);
        }
    } else {
        // The database searches the property by its text, hence the number is passed as "0" or
        // "2".
        subs = database->getSubsByProperty(line, QStringLiteral("implementation"), QString::number(implementation));
    }
    for (const ObjectDataBase::SubAddress &a : qAsConst(subs)) {
        bool exists = false;
        // An address for which no sub-object is reported is skipped, so visit never gets
        // placeholder data.
        const ObjectDataBase::SUBINDEX_DATA_T &data = subData(line, a.index, a.subIndex, &exists);
        if (exists)
            visit(a.index, a.subIndex, data);
    }
}

void ObjDictGenerator::appendKeyComment(QString &text, uint k) const
{
    // " /* 0x2000:1 */", on a multi-line device " /* 1-0x2000:1 */". The
    // comment is formatted into a local buffer and appended at once: the
    // arrays hold one per element.
    static const char digits[] = "0123456789abcdef";
    char buffer[32];
    int at = 0;
    // Copies the word without its terminating zero; the length is kept in at alone.
    const auto put = [&](const char *word) {
        while (*word)
            buffer[at++] = *word++;
    };
    // Division yields the last digit first, so the digits are parked and then copied backwards.
    // The do loop runs at least once and so writes "0" for zero. Ten places hold any 32-bit
    // number.
    const auto decimal = [&](uint value) {
        char reversed[10];
        int count = 0;
        do {
            reversed[count++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0)
            buffer[at++] = reversed[--count];
    };
    put(" /* ");
    if (isMultiLine()) {
        decimal(k >> 24);
        buffer[at++] = '-';
    }
    put("0x");
    const uint index = (k >> 8) & 0xFFFF;
    // Writes four digits from the highest down, with leading zeros: 0x18 would appear as 0018.
    for (int shift = 12; shift >= 0; shift -= 4)
        buffer[at++] = digits[(index >> shift) & 0xF];
    buffer[at++] = ':';
    decimal(k & 0xFF);
    put(" */");
    // The buffer has no terminating zero, so the length has to be given.
    text.append(QLatin1String(buffer, at));
}

// Decides in defineAllConsts whether a sub-object gets limit constants. The case of the text does
// not matter; "ro", "const" and unknown texts count as not writeable.
bool ObjDictGenerator::isWriteable(const QString &accessType)
{
    const QString a = accessType.toLower();
    return a == QLatin1String("rw") || a == QLatin1String("rwr") || a == QLatin1String("rww")
           || a == QLatin1String("wo");
}

// Turns a text of the form "|x41ff" into the C escapes \x41\xff. The first two characters are
// dropped unseen, so the caller must have tested for the "|x" mark.
QString ObjDictGenerator::toByteValues(const QString &text) const
{
    const QString rest = text.mid(2);
    QString out;
    // Takes two digits at a time. With an odd number of digits the last one stands alone: "|x414"
    // gives \x41\x04.
    for (int pos = 0; pos < rest.size(); pos += 2) {
        bool ok = false;
        const uint value = rest.mid(pos, 2).toUInt(&ok, 16);
        // A pair that is no hex number still writes one zero byte, so that the bytes after it keep
        // their places.
        out += QStringLiteral("\\x%1").arg(ok ? value & 0xFF : 0, 2, 16, QLatin1Char('0'));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Managed variables
// ---------------------------------------------------------------------------

bool ObjDictGenerator::defineManagedVariables()
{
    // In the order of Family. A flag is set only where its array is really written, further down.
    bool *flags[FamilyCount] = {&hasManagedU8, &hasManagedU16, &hasManagedU24, &hasManagedU32,
                                &hasManagedU40, &hasManagedU48, &hasManagedU64, &hasManagedI8,
                                &hasManagedI16, &hasManagedI24, &hasManagedI32, &hasManagedR32};
    // values and keys grow in step: keys[f] at a position names the sub-object that owns the
    // element at that position, and is used for the comment behind it.
    QVector<quint64> values[FamilyCount];
    QVector<uint> keys[FamilyCount];

    QString t = QStringLiteral("\n/* definition of managed variables */\n");
    for (const LinePlan &plan : linePlans()) {
        const quint8 line = plan.line;
        forEachLineSub(plan, 0, [&](quint16 index, quint8 sub, const ObjectDataBase::SUBINDEX_DATA_T &data) {
            if (!managedTaken(index, sub) || (data.sharedlines && line != 0))
                return;
            const int family = familyOf(data.datatype);
            if (family == NoFamily)
                return;
            const uint k = key(line, index, sub);
            // Equal values are not merged here, unlike in defineAllConsts: each managed variable
            // needs an element of its own. Its position is the size of the list after appending,
            // less one.
            values[family] << readValue(family, data.datatype, data.defaultvalue);
            keys[family] << k;
            variablePositions.insert(k, quint16(values[family].size() - 1));
        });
    }

    // The data type structure has no place for INTEGER24 arrays: they are
    // written only where a PDO mapping table names their elements.
    if (!mappedImplementations(CAN::INTEGER24).contains(0))
        values[I24].clear();

    // Without this setting the arrays are declared with their size only, and the collected values
    // serve just for the count.
    const bool init = settingDecimal("init_static_variables") == 1;
    // The specifier lands between the "]" and the "= {" or ";", so it is given a blank on either
    // side. An empty setting adds nothing.
    QString specifier = settingText("static_memory_specifier");
    if (!specifier.isEmpty())
        specifier = QLatin1Char(' ') + specifier + QLatin1Char(' ');
    for (int f = 0; f < FamilyCount; ++f) {
        if (values[f].isEmpty())
            continue;
        // The four texts are filled in first and the element count last. Three u16 values give a
        // declaration ending in od_u16[3]; i8 gets an extra blank after its type.
        t += QStringLiteral("static %1%2 %3\tod_%4[%5]")
                 .arg(QLatin1String(familyTypes[f]), f == I8 ? QStringLiteral(" ") : QString(),
                      stackName(StackName::StorageClass), QLatin1String(familyNames[f]))
                 .arg(values[f].size());
        t += specifier;
        if (init) {
            t += QLatin1String("= {\n");
            // The comma is written ahead of the next element, so it follows the key comment of the
            // previous one and the last element has none. Lines after the first in i32 start with
            // an extra blank.
            for (int i = 0; i < values[f].size(); ++i) {
                if (i > 0)
                    t += f == I32 ? QStringLiteral(",\n ") : QStringLiteral(",\n");
                t += QLatin1Char('\t');
                t += elementText(f, values[f].at(i), true);
                appendKeyComment(t, keys[f].at(i));
            }
            t += QLatin1String("};\n");
        } else {
            t += QLatin1String(";\n");
        }
        *flags[f] = true;
    }
    write(t);
    return true;
}

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------

void ObjDictGenerator::defineAllConsts()
{
    bool *flags[FamilyCount] = {&hasConstU8, &hasConstU16, &hasConstU24, &hasConstU32,
                                &hasConstU40, &hasConstU48, &hasConstU64, &hasConstI8,
                                &hasConstI16, &hasConstI24, &hasConstI32, &hasConstR32};
    // One list per family for the whole device: a value used on several lines, or as default and
    // limit at once, is written a single time.
    ValueList lists[FamilyCount];
    // Texts are not merged. Each string constant has its own entry, and the length lists must get
    // exactly one entry per text, as the stack pairs them by position.
    QStringList visTexts, utf8Texts;
    QVector<quint32> visLengths, utf8Lengths;

    const bool limits = cSigned32(settingText("limit_check"), 0) > 0;
    for (const LinePlan &plan : linePlans()) {
        const quint8 line = plan.line;
        // Every sub-object of the line, the objects below 0x1000 included.
        forEachLineSub(plan, -1, [&](quint16 index, quint8 sub, const ObjectDataBase::SUBINDEX_DATA_T &data) {
            const uint k = key(line, index, sub);
            // A node-id formula of a number contributes its offset; the
            // node-id is added when the stack starts. A string's text is
            // written as the project holds it.
            QString text = data.defaultvalue;
            const int family = familyOf(data.datatype);
            if (family != NoFamily) {
                COHelper::splitNodeIdFormula(text, &text);
                // Numbers get a constant whatever their implementation, since the walk was started
                // with -1. Managed and application variables thus have their default here too.
                constPositions.insert(k, lists[family].add(readValue(family, data.datatype, text)));
                // Limits share the list of the default value. A default of 10 with limits 0 and 10
                // gives the positions 0, 1 and 0. All conditions must hold; otherwise no limit
                // position is recorded for the key.
                if (hasGeneratedLimits(data.datatype) && limits && data.limitineds && isWriteable(data.accesstype)) {
                    lowLimitPositions.insert(k, lists[family].add(readValue(family, data.datatype, data.lowlimit)));
                    highLimitPositions.insert(k, lists[family].add(readValue(family, data.datatype, data.uplimit)));
                }
            } else if (data.implementation == 1) {
                // Texts become constants only with implementation 1. Visible and octet strings
                // share one array, so their positions count through both types together.
                if (data.datatype == CAN::VISIBLE_STRING || data.datatype == CAN::OCTET_STRING) {
                    visTexts << text;
                    // The declared size is stored, not the length of the text; the two are
                    // reconciled when the literal is written.
                    visLengths << data.size;
                    constPositions.insert(k, quint16(visTexts.size() - 1));
                } else if (data.datatype == CAN::UTF8_STRING) {
                    utf8Texts << text;
                    utf8Lengths << data.size;
                    constPositions.insert(k, quint16(utf8Texts.size() - 1));
                }
            }
        });
    }

    // INTEGER24 constants only where a PDO mapping table names them (see
    // the managed variables).
    if (!mappedImplementations(CAN::INTEGER24).contains(1))
        lists[I24].values.clear();

    // "static <const> <type> <const storage class>\t<name>[<count>] = {\n"
    auto declaration = [this](const char *type, const QString &name, int count) {
        // The array name and constant declaration are inserted before the count. Callers have to
        // add the elements and the closing brace.
        return QStringLiteral("static %1\t%2[%3] = {\n").arg(constDeclaration(type), name).arg(count);
    };
    QString t = QStringLiteral("\n/* definition of constants */\n");
    // Only the order of the arrays in the output; u32 comes before u24. Positions are counted
    // inside each family and do not depend on it.
    static const int order[FamilyCount] = {U8, U16, U32, U24, U40, U48, U64, I8, I16, I24, I32, R32};
    for (int f : order) {
        const QVector<quint64> &values = lists[f].values;
        if (values.isEmpty())
            continue;
        t += declaration(familyTypes[f], QLatin1String("od_const_") + QLatin1String(familyNames[f]),
                         values.size());
        for (int i = 0; i < values.size(); ++i) {
            if (i > 0)
                t += QLatin1String(",\n");
            // No key comment here, because one element may stand for many sub-objects.
            t += QLatin1Char('\t') + elementText(f, values.at(i), false);
        }
        t += QLatin1String("};\n");
        *flags[f] = true;
    }
    // Appends to t directly, so it has to be called after the text array has been closed.
    auto lengthArray = [&t, &declaration](const char *name, const QVector<quint32> &lengths) {
        t += declaration("UNSIGNED32", QLatin1String(name), lengths.size());
        for (int i = 0; i < lengths.size(); ++i)
            t += (i > 0 ? QStringLiteral(",\n\t") : QStringLiteral("\t")) + QString::number(lengths.at(i));
        t += QLatin1String("};\n");
    };
    // The stack reads as many bytes as the length element says: a shorter
    // text is filled up with zero bytes.
    auto filled = [](QString literal, int bytes, quint32 length) {
        // Inserts ahead of the closing quote: "ab" with length 4 becomes "ab\000\000". Three-digit
        // octal escapes end by themselves, whereas a hex escape would swallow hex digits that
        // follow. A text at or above the length stays as it is.
        if (qint64(length) > bytes)
            literal.insert(literal.size() - 1, QStringLiteral("\\000").repeated(int(length) - bytes));
        return literal;
    };
    if (!visTexts.isEmpty()) {
        t += declaration("VIS_STRING", QStringLiteral("od_const_vis_string"), visTexts.size());
        for (int i = 0; i < visTexts.size(); ++i) {
            const QString &text = visTexts.at(i);
            const bool byteForm = text.startsWith(QLatin1String("|x"));
            const QString literal = byteForm ? QLatin1Char('"') + toByteValues(text) + QLatin1Char('"')
                                             : Helper::cStringLiteral(text.toUtf8());
            // Counts the bytes toByteValues writes, rounding a lone last digit up: "|x4142" has 6
            // characters and gives 2, "|x414" has 5 and also gives 2, a bare "|x" gives 0. Plain
            // texts are counted in UTF-8 bytes, not in characters.
            const int bytes = byteForm ? int((text.size() - 1) / 2) : int(text.toUtf8().size());
            t += (i > 0 ? QStringLiteral(",\n") : QString()) + QLatin1Char('\t')
                 + filled(literal, bytes, visLengths.at(i));
        }
        t += QLatin1String("};\n");
        lengthArray("od_const_vis_string_len", visLengths);
        hasConstVisString = true;
    }
    if (!utf8Texts.isEmpty()) {
        // UTF-8 texts know no "|x" form and are written as they are.
        t += declaration("UTF8_STRING", QStringLiteral("od_const_utf8_string"), utf8Texts.size());
        for (int i = 0; i < utf8Texts.size(); ++i)
            t += (i > 0 ? QStringLiteral(",\n") : QString()) + QLatin1Char('\t')
                 + filled(Helper::UTF8String2ArrayString(utf8Texts.at(i)), int(utf8Texts.at(i).toUtf8().size()),
                          utf8Lengths.at(i));
        t += QLatin1String("};\n");
        lengthArray("od_const_utf8_string_len", utf8Lengths);
        hasConstUtf8String = true;
    }
    write(t);
}

// ---------------------------------------------------------------------------
// String default values
// ---------------------------------------------------------------------------

bool ObjDictGenerator::generateStringDefaultValues()
{
    // Both maps are refilled on each call. generateStringDefaultValueFunction reads them, so it
    // has to run after this method.
    stringDefaultOffsets.clear();
    stringDefaultLengths.clear();
    const QList<quint8> lines = linesWithObjects(2);
    // Runs on across the lines, since one byte array serves them all. Strings with the sizes 8 and
    // 5 start at 0 and 8, and the next one at 13.
    uint offset = 0;
    for (const LinePlan &plan : linePlans()) {
        if (!lines.contains(plan.line))
            continue;
        for (const ObjectPlan &object : plan.objects) {
            for (quint8 sub : object.subs) {
                bool exists = false;
                const ObjectDataBase::SUBINDEX_DATA_T &data = subData(plan.line, object.index, sub, &exists);
                // Only visible and octet strings of application variables take part; UTF-8 strings
                // and domains get no default bytes.
                if (!exists || data.implementation != 2
                    || (data.datatype != CAN::VISIBLE_STRING && data.datatype != CAN::OCTET_STRING))
                    continue;
                const uint k = key(plan.line, object.index, sub);
                stringDefaultOffsets.insert(k, offset);
                stringDefaultLengths.insert(k, data.size);
                offset += data.size;
            }
        }
    }
    // With nothing collected no array is written, and the copy function later has no entries to
    // refer to it.
    if (stringDefaultOffsets.isEmpty())
        return true;

    QString t = QStringLiteral("\n/* definition of string default values for variables */\n"
                               "static %1 unsigned char stringDefaultValues[] = {\n")
                    .arg(stackName(StackName::Const));
    // The offsets were handed out in plan order while the bytes are written in the order of this
    // map. The two orders must agree, or the copies would read bytes of another string.
    for (auto it = stringDefaultLengths.constBegin(); it != stringDefaultLengths.constEnd(); ++it) {
        // The casts take the key apart: the top byte is the line, the middle 16 bits the index,
        // the lowest byte the sub-index.
        const uint k = it.key();
        const QString value = database->getSubIndexValue(quint8(k >> 24), quint16(k >> 8), quint8(k));
        QByteArray bytes;
        QString shown = value;
        if (value.startsWith(QLatin1String("|x"))) {
            shown = value.mid(2);
            // Reads the pairs by the same rules as toByteValues, but into raw bytes: a bad pair
            // gives zero and a lone last digit stands for itself.
            for (int pos = 0; pos < shown.size(); pos += 2) {
                bool ok = false;
                const uint b = shown.mid(pos, 2).toUInt(&ok, 16);
                bytes += char(ok ? b & 0xFF : 0);
            }
        } else {
            bytes = value.toUtf8();
        }
        // Each string occupies exactly its declared size, so every copy
        // reads its own bytes only: padded with zero bytes or cut.
        bytes = bytes.left(int(it.value()));
        // The cut above keeps this difference from going negative. With size 4, "ab" gives 61 62
        // 00 00 and "abcdef" gives 61 62 63 64.
        bytes.append(QByteArray(int(it.value()) - bytes.size(), '\0'));
        t += QStringLiteral("/* %1 */ \n").arg(commentSafe(shown));
        for (int i = 0; i < bytes.size(); ++i) {
            t += QStringLiteral("0x%1, ").arg(uint(uchar(bytes.at(i))), 2, 16, QLatin1Char('0'));
            // Breaks the line after every 13th byte.
            if ((i + 1) % 13 == 0)
                t += QLatin1Char('\n');
        }
        t += QLatin1Char('\n');
    }
    // Follows the trailing comma of the last string and closes the list. The array is therefore
    // one byte longer than the sum of the sizes.
    t += QLatin1String("0x00}; \n\n");
    write(t);
    return true;
}

// Writes a C function that copies each default into its variable, taking offset and length from
// the maps that generateStringDefaultValues filled. An entry at offset 8 with size 5 becomes
// memcpy(<variable>, &stringDefaultValues[8], 5).
bool ObjDictGenerator::generateStringDefaultValueFunction()
{
    QString t = QStringLiteral("\n\nRET_T userOverwriteStringDefaultvalues(void)\n{\n");
    for (auto it = stringDefaultLengths.constBegin(); it != stringDefaultLengths.constEnd(); ++it) {
        const uint k = it.key();
        const quint8 line = quint8(k >> 24);
        const quint16 index = quint16(k >> 8);
        const quint8 sub = quint8(k);
        const ObjectDataBase::SUBINDEX_DATA_T &data = subData(line, index, sub);
        t += QStringLiteral("    /* %1: %2 - %3 */\n").arg(line).arg(index, 4, 16, QLatin1Char('0')).arg(sub);
        t += QStringLiteral("    memcpy(%1, &stringDefaultValues[%2], %3);\n")
                 .arg(data.varname)
                 .arg(stringDefaultOffsets.value(k))
                 .arg(it.value());
    }
    // Written even when there are no strings, so the function exists in any case and then just
    // returns RET_OK.
    t += QLatin1String("\n    return(RET_OK);\n}\n");
    write(t);
    return true;
}

// ---------------------------------------------------------------------------
// Application variables
// ---------------------------------------------------------------------------

bool ObjDictGenerator::defineApplicationVariables()
{
    bool *flags[FamilyCount] = {&hasPtrU8, &hasPtrU16, &hasPtrU24, &hasPtrU32, &hasPtrU40, &hasPtrU48,
                                &hasPtrU64, &hasPtrI8, &hasPtrI16, &hasPtrI24, &hasPtrI32, &hasPtrR32};
    QStringList names[FamilyCount];
    QVector<uint> keys[FamilyCount];
    // Used as subscripts of the lists here and of the arrays table below, so both must keep this
    // order.
    enum { Vis, Utf8, Octet, Dom, StringCount };
    QStringList stringNames[StringCount];
    QVector<quint32> stringSizes[StringCount];

    for (const LinePlan &plan : linePlans()) {
        const quint8 line = plan.line;
        forEachLineSub(plan, 2, [&](quint16 index, quint8 sub, const ObjectDataBase::SUBINDEX_DATA_T &data) {
            const uint k = key(line, index, sub);
            const QString name = Helper::substituteVariables(data.varname, index, sub);
            const int family = familyOf(data.datatype);
            if (family != NoFamily) {
                names[family] << name;
                keys[family] << k;
                // Positions count within the family, in the order the pointers are written.
                variablePositions.insert(k, quint16(names[family].size() - 1));
                return;
            }
            // Stays -1 for a type that has neither a typed array nor a pointer array; such a
            // sub-object is passed over without a position.
            int kind = -1;
            switch (data.datatype) {
            case CAN::VISIBLE_STRING: kind = Vis; break;
            case CAN::UTF8_STRING: kind = Utf8; break;
            case CAN::OCTET_STRING: kind = Octet; break;
            case CAN::DOMAIN: kind = Dom; break;
            default: break;
            }
            if (kind < 0)
                return;
            stringNames[kind] << name;
            stringSizes[kind] << data.size;
            variablePositions.insert(k, quint16(stringNames[kind].size() - 1));
        });
    }

    // Mapping tables name application variables directly, and the data
    // type structure has no place for INTEGER24 pointers: no such array.
    names[I24].clear();

    QString t = QStringLiteral("\n/* definition of application variables */\n");
    for (int f = 0; f < FamilyCount; ++f) {
        if (names[f].isEmpty())
            continue;
        t += QStringLiteral("static %1%2 %3 * %4 \tod_ptr_%5[%6] = {\n")
                 .arg(QLatin1String(familyTypes[f]), f == I8 ? QStringLiteral(" ") : QString(),
                      stackName(StackName::ConstStorageClass), stackName(StackName::Const), QLatin1String(familyNames[f]))
                 .arg(names[f].size());
        // Here the comma is written behind the key comment of an element and left out after the
        // last one.
        for (int i = 0; i < names[f].size(); ++i) {
            t += QLatin1Char('\t');
            appendVariableAddress(t, names[f].at(i));
            appendKeyComment(t, keys[f].at(i));
            if (i + 1 < names[f].size())
                t += QLatin1String(",\n");
        }
        t += QLatin1String("};\n");
        *flags[f] = true;
    }
    // The pointer array of each kind, then its maximum and actual length
    // arrays "<name>_len" and "<name>_actLen" (those of octet strings and
    // domains with the storage class). The domain pointer type keeps its
    // classic name in both stack generations.
    struct StringArray
    {
        const char *head;
        const char *name;
        bool lengthStorageClass;
        bool *flag;
    };
    // One row per kind, in the order Vis, Utf8, Octet, Dom. Each head ends in an open bracket so
    // that the element count can follow directly.
    const StringArray arrays[StringCount] = {
        {"static VIS_STRING\tod_vis_string[", "od_vis_string", false, &hasVisString},
        {"static VIS_STRING\tod_utf8_string[", "od_utf8_string", false, &hasUtf8String},
        {"static OCTET_STRING\t*od_octet_string[", "od_octet_string", true, &hasOctetString},
        {"static CO_DOMAIN_PTR\tod_domain[", "od_domain", true, &hasDomain},
    };
    for (int s = 0; s < StringCount; ++s) {
        const QStringList &list = stringNames[s];
        if (list.isEmpty())
            continue;
        // The pointer array and both length arrays use the same count, as the stack finds the
        // length by the position of the pointer.
        const QString count = QString::number(list.size());
        t += QLatin1String(arrays[s].head) + count + QLatin1String("] = {\n");
        for (int i = 0; i < list.size(); ++i) {
            // Domains start without a buffer; the other kinds point to the first element of the
            // application's array.
            t += s == Dom ? QStringLiteral("\tNULL") : QStringLiteral("\t&(%1[0])").arg(list.at(i));
            if (i + 1 < list.size())
                t += QLatin1String(",\n");
        }
        t += QLatin1String("};\n");
        *arrays[s].flag = true;
        const QString lengthHead = arrays[s].lengthStorageClass
                                       ? QStringLiteral("static UNSIGNED32 %1\t").arg(stackName(StackName::StorageClass))
                                       : QStringLiteral("static UNSIGNED32\t");
        // Both arrays get the same numbers: the actual length starts at the declared maximum. For
        // domains both start at 0, matching their NULL pointers.
        for (const char *suffix : {"_len[", "_actLen["}) {
            t += lengthHead + QLatin1String(arrays[s].name) + QLatin1String(suffix) + count + QLatin1String("] = {\n");
            for (int i = 0; i < list.size(); ++i) {
                t += QStringLiteral("\t%1ul").arg(s == Dom ? 0u : stringSizes[s].at(i));
                if (i + 1 < list.size())
                    t += QLatin1String(",\n");
            }
            t += QLatin1String("};\n");
        }
    }
    write(t);
    return true;
}
