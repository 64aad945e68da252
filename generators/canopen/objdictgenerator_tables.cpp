// Tables of gen_objdict.c: object descriptions, the object dictionary
// assignment, the static PDO mapping tables and the data type structure.

#include "objdictgenerator.h"
#include "objdictgenerator_p.h"

#include "cohelper.h"
#include "datatypetable.h"
#include "helper.h"

#include <cstring>

using namespace ObjDictText;

namespace {

bool inRange(quint16 index, quint16 first, quint16 last)
{
    // Both bounds belong to the range, so 0x1200 and 0x127F both count as inside 0x1200 to 0x127F.
    return index >= first && index <= last;
}

// Whether the text has no upper-case letter (toLower would keep it).
bool isLowerAscii(const QString &text)
{
    // A character outside ASCII also answers false, which sends the text through the full toLower
    // in appendODAttributes. An empty text answers true.
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || (c.unicode() >= 'A' && c.unicode() <= 'Z'))
            return false;
    }
    return true;
}

// Whether the text is the word, character for character.
bool isWord(const QString &text, QLatin1String word)
{
    // The equal length is checked first because the loop below indexes both texts with the same
    // counter and has no other bound.
    if (text.size() != word.size())
        return false;
    const QChar *chars = text.constData();
    for (int at = 0; at < word.size(); ++at) {
        // The cast to uchar keeps a Latin-1 byte above 0x7F from turning negative where char is
        // signed; it would then never equal the character's code.
        if (chars[at].unicode() != uchar(word.data()[at]))
            return false;
    }
    return true;
}

// A text of a row gathered before it goes to the output in one piece.
struct RowText
{
    // The longest attribute text appendODAttributes can build has 144 characters (numeric, read,
    // write, both mapping directions, default, limit, store and compact), so it fits. Recheck that
    // sum when an attribute is added.
    char bytes[192];
    int size = 0;
    void put(QLatin1String word)
    {
        // No bound is checked here, unlike in putAscii, so this is for short fixed words whose
        // total the caller keeps below the array size.
        std::memcpy(bytes + size, word.data(), size_t(word.size()));
        size += word.size();
    }
    void put(const char *word) { put(QLatin1String(word)); }
    // The text if it is ASCII; false (and nothing added) otherwise.
    bool putAscii(const QString &text)
    {
        // A text that would not fit is refused like a non-ASCII one, and the caller then has to
        // write it another way.
        if (size + text.size() > int(sizeof bytes))
            return false;
        const QChar *chars = text.constData();
        for (int at = 0; at < text.size(); ++at) {
            if (chars[at].unicode() >= 0x80)
                return false;
            // Bytes are stored beyond size while size itself stays put, so a refusal halfway
            // through leaves the gathered text as it was; the stray bytes are overwritten by the
            // next put.
            bytes[size + at] = char(chars[at].unicode());
        }
        size += text.size();
        return true;
    }
    // The result is a view into bytes without a copy or a terminating zero. It has to be used
    // before the row changes or goes out of scope.
    QLatin1String text() const { return QLatin1String(bytes, size); }
};

} // namespace

// ---------------------------------------------------------------------------
// Object descriptions
// ---------------------------------------------------------------------------

bool ObjDictGenerator::describeObjects()
{
    // Besides writing the table, this fills descriptionStartRows, which assignIndex reads, so it
    // has to run before assignObjects. The positions of constants, limits and variables must be
    // known by then too, because the rows look them up.
    OutputBuffer &out = text();
    out << "\n/* description of the objects */\n" << constDeclaration("CO_OBJECT_DESC_T")
        << " od_description[CO_OBJ_DESC_CNT] = {\n";
    // Counts only the rows really written, so it is the array index of the next row in
    // od_description.
    quint16 row = 0;
    for (const LinePlan &plan : linePlans()) {
        for (const ObjectPlan &object : plan.objects) {
            // 255 means no end: no sub-index is greater, so the loop runs through all sub-objects.
            // When describeSubObject meets the start of a compact run it sets this to that
            // sub-index. With sub-indices 0 to 4 and a run starting at 1, rows 0 and 1 are written
            // and sub-index 2 ends the object. This relies on subs being in ascending order.
            quint8 last = 255;
            for (int at = 0; at < object.subs.size(); ++at) {
                if (object.subs.at(at) > last)
                    break;
                // An object without sub-index 0 starts at its first row, so
                // that its assignment row never points at another object.
                if (at == 0)
                    descriptionStartRows.insert((uint(plan.line) << 24) | object.index, row);
                // A sub-object without a row leaves the counter alone. The start row was stored
                // before this call, so if the first sub-object is skipped the start still names
                // the next row written.
                if (describeSubObject(out, plan.line, object, at, last))
                    ++row;
            }
        }
    }
    out << "};\n";
    endSection();
    return true;
}

bool ObjDictGenerator::describeSubObject(OutputBuffer &out, quint8 line, const ObjectPlan &object, int at,
                                         quint8 &lastSub)
{
    // Set before the early return below, so that a skipped sub-object does not end the object's
    // rows.
    lastSub = 255;
    const ObjectDataBase::SUBINDEX_DATA_T &data = *object.records.at(at);
    if ((line != 0 && data.sharedlines) || data.implementation == 3)
        return false;
    const quint16 index = object.index;
    const quint8 sub = object.subs.at(at);
    // The row describes the value as the stack type that holds it.
    const quint16 dataType = generatedAs(data.datatype);
    const uint k = key(line, index, sub);
    // Position 0 is also what a sub-object without a recorded constant gets. The number goes into
    // the default value field of each row, and for implementation 1 it serves as the reference
    // too, so such a row carries it twice.
    const quint16 constant = constPositions.value(k, 0);
    out.literal("\t{ (UNSIGNED8)");
    out.number(uint(sub)).literal("u, ");
    appendImplementationDataType(out, dataType, data.implementation, index, sub);
    out.literal(", (UNSIGNED16)");
    const quint16 reference =
        data.implementation == 1 ? constant : getReferencePosition(line, index, sub, data.sharedlines);
    out.number(uint(reference)).literal("u, ");

    // The start of the compact run ends the object's rows.
    const bool compactStart = object.sameStart != 255 && object.sameStart == sub;
    // Hands the end of the run back to describeObjects, which stops at the next higher sub-index.
    // The same flag adds CO_ATTR_COMPACT to this row, and the two have to stay together.
    if (compactStart)
        lastSub = sub;
    appendODAttributes(out, dataType, data.accesstype, data.pdomapping, data.defaultineds, data.limitineds,
                       data.nvstorage != 0, compactStart);
    // The literals from here on begin with the "u" that belongs to the number before them. A field
    // added or removed has to keep this pattern, or a number loses its suffix.
    out.literal(",  (UNSIGNED16)");
    out.number(uint(constant));
    // The two limit fields exist only with limit checking switched on, so the row has two fields
    // fewer without it.
    if (limitCheck()) {
        out.literal("u, (UNSIGNED16)");
        out.number(uint(lowLimitPositions.value(k, 0))).literal("u, (UNSIGNED16)");
        out.number(uint(highLimitPositions.value(k, 0)));
    }
    if (isMultiLine()) {
        out.literal("u},/* ");
        out.number(uint(line)).literal("-0x");
    } else {
        out.literal("u},/* 0x");
    }
    out.hex(index, 4) << ':';
    out.number(uint(sub)).literal("*/ \n");
    return true;
}

void ObjDictGenerator::appendImplementationDataType(OutputBuffer &out, quint16 dataType, quint8 implementation,
                                                    quint16 index, quint8 sub) const
{
    // The names are cached per data type, since this runs once for each row. The cache is changed
    // although the method is const. base refers to the cached string, so nothing may be inserted
    // into the cache while it is in use.
    auto baseIt = mDataTypeBases.constFind(dataType);
    if (baseIt == mDataTypeBases.constEnd())
        baseIt = mDataTypeBases.insert(dataType, stackTypeName(dataType));
    const QString &base = baseIt.value();
    // The macro is gathered and written at once; a base name that is not
    // ASCII (none of the table's) goes through the buffer's converter.
    RowText macro;
    macro.put("CO_DTYPE_");
    // The width is counted apart from macro.size, because putBase may flush the gathered text and
    // set that size back to 0. It starts at 9, the length of "CO_DTYPE_".
    int length = 9;
    const auto putBase = [&]() {
        // On refusal the prefix and the name go out directly and the row is emptied, so that the
        // final write adds just the suffix and does not repeat the prefix.
        if (!macro.putAscii(base)) {
            out << macro.text() << base;
            macro.size = 0;
        }
        length += base.size();
    };

    if (implementation == 1) {
        // Octet string constants use the visible string macro, CO_DTYPE_VS_CONST. This fits the
        // structure of initDataTypeStructure, which has an entry for visible string constants but
        // none for octet string constants.
        if (isWord(base, QLatin1String("OS"))) {
            macro.put("VS");
            length += 2;
        } else {
            putBase();
        }
        macro.put("_CONST");
        length += 6;
    } else {
        putBase();
        const bool above0 = sub > 0;
        // The first match wins and comes before the _VAR and _PTR choice below, so a communication
        // object gets its service suffix even when it is an application variable (implementation
        // 2). Many branches need a sub-index above 0: 0x1400 sub-index 1 gets _RPDO, while its
        // sub-index 0 falls through to _VAR when it is a managed variable. Mapping objects
        // (0x1600, 0x1A00) take their suffix for sub-index 0 as well.
        const char *suffix = nullptr;
        if (index >= 0x2000)
            ; // no communication object
        else if (index == 0x1005 || index == 0x1006 || index == 0x1019)
            suffix = "_SYNC";
        else if (index == 0x1003 || index == 0x1014 || index == 0x1015)
            suffix = "_EMCY";
        else if (index == 0x1028 && above0)
            suffix = "_EMCY";
        else if (index == 0x1032)
            suffix = "_EMCY";
        else if (index == 0x1016 && above0)
            suffix = "_ERRCTRL";
        else if (index == 0x100C || index == 0x100D || index == 0x1017)
            suffix = "_ERRCTRL";
        else if (index == 0x1029 && sub == 1)
            suffix = "_ERRCTRL";
        else if ((index == 0x1010 || index == 0x1011) && above0)
            suffix = "_STORE";
        else if (index == 0x1012)
            suffix = "_TIME";
        else if (index == 0x102A)
            suffix = "_NMT";
        else if (inRange(index, 0x1200, 0x127F) && above0)
            suffix = "_SDO_SERVER";
        else if (inRange(index, 0x1280, 0x12FF) && above0)
            suffix = "_SDO_CLIENT";
        else if (index == 0x1300)
            suffix = "_GFC";
        else if (inRange(index, 0x1301, 0x13F0) && above0)
            suffix = "_SRDO";
        else if (index == 0x13FE || index == 0x13FF)
            suffix = "_SRDO";
        else if (inRange(index, 0x1400, 0x15FF) && above0)
            suffix = "_RPDO";
        else if (inRange(index, 0x1600, 0x17FF))
            suffix = "_RMAP";
        else if (inRange(index, 0x1800, 0x19FF) && above0)
            suffix = "_TPDO";
        else if (inRange(index, 0x1A00, 0x1BFF))
            suffix = "_TMAP";
        else if (index == 0x1F10 || index == 0x1F11)
            suffix = "_SRD";
        else if (index == 0x1F2C && above0)
            suffix = "_NETWORK";
        else if (inRange(index, 0x1F80, 0x1F82))
            suffix = "_NMT";
        else if (index == 0x1F90)
            suffix = "_FLYMA";
        // Reached by manufacturer and profile objects and by the communication sub-objects left
        // over above. A domain keeps the bare macro name without a suffix.
        if (!suffix) {
            if (dataType == CAN::DOMAIN)
                ;
            else if (implementation == 0)
                suffix = "_VAR";
            else if (implementation == 2)
                suffix = "_PTR";
        }
        if (suffix) {
            const QLatin1String word(suffix);
            macro.put(word);
            length += word.size();
        }
    }
    out << macro.text();
    // Lines up the next field at column 18 of the macro: "CO_DTYPE_OS_VAR" has 9 + 2 + 4 = 15
    // characters and is padded by 3.
    out.pad(18 - length);
}

quint16 ObjDictGenerator::getReferencePosition(quint8 line, quint16 index, quint8 sub, bool shared) const
{
    // What the reference means depends on the object: the index itself for single services, a
    // channel number counted from 1 for SDO and PDO objects, and otherwise the position in the
    // variable table. The branches go hand in hand with the suffixes of
    // appendImplementationDataType, so a change to one calls for a look at the other.
    const bool above0 = sub > 0;
    switch (index) {
    case 0x1003: case 0x1005: case 0x1006: case 0x100C: case 0x100D: case 0x102A:
    case 0x1014: case 0x1015: case 0x1017: case 0x1019: case 0x1032:
        return index;
    default:
        break;
    }
    if ((index == 0x1010 || index == 0x1011 || index == 0x1016) && above0)
        return index;
    if (inRange(index, 0x1301, 0x13FF))
        return index;
    if (index == 0x1029 && sub == 1)
        return index;
    if ((index == 0x1028 || index == 0x1F90) && above0)
        return index;
    // Subtracting one less than the first index makes the numbers start at 1: 0x1200 gives 1 and
    // 0x127F gives 128.
    if (inRange(index, 0x1200, 0x127F) && above0)
        return index - 0x11FF;
    if (inRange(index, 0x1280, 0x12FF) && above0)
        return index - 0x127F;
    if (inRange(index, 0x1400, 0x15FF) && above0)
        return index - 0x13FF;
    // Sub-index 0 is included here, unlike for the communication parameters. Mapping and
    // communication objects of one PDO get the same number: 0x1601 - 0x15FF and 0x1401 - 0x13FF
    // are both 2.
    if (inRange(index, 0x1600, 0x17FF))
        return index - 0x15FF;
    if (inRange(index, 0x1800, 0x19FF) && above0)
        return index - 0x17FF;
    if (inRange(index, 0x1A00, 0x1BFF))
        return index - 0x19FF;
    if (inRange(index, 0x1F80, 0x1F82))
        return index;
    if (index == 0x1F2C && above0)
        return index;
    return variablePositions.value(key(shared ? 0 : line, index, sub), 0);
}

void ObjDictGenerator::appendODAttributes(OutputBuffer &text, quint16 dataType, const QString &accessType,
                                          PDOMapping mapping, bool defaultInEds, bool limitInEds, bool nvStorage,
                                          bool compactStart) const
{
    // The attributes are gathered and written at once.
    RowText attributes;
    if (dataType <= 8 || dataType == CAN::UNSIGNED24)
        attributes.put("CO_ATTR_NUM | ");
    // Decides alone whether a mapping attribute is written; its direction comes from the access
    // type below.
    const bool mappable = !mapping.isEqualToType(PDOMapping::NOT_MAPPABLE);
    // Access types are stored in lower case; another spelling is folded.
    const QString folded = isLowerAscii(accessType) ? QString() : accessType.toLower();
    const QString &access = folded.isNull() ? accessType : folded;
    // Readable objects can be sent in a PDO and writable ones received. Hence a mappable "ro" gets
    // MAP_TR only, "wo" MAP_REC only, and "rww" becomes "CO_ATTR_READ | CO_ATTR_WRITE |
    // CO_ATTR_MAP_REC".
    if (isWord(access, QLatin1String("const")) || isWord(access, QLatin1String("ro"))) {
        attributes.put("CO_ATTR_READ");
        if (mappable)
            attributes.put(" | CO_ATTR_MAP_TR");
    } else if (isWord(access, QLatin1String("wo"))) {
        attributes.put("CO_ATTR_WRITE");
        if (mappable)
            attributes.put(" | CO_ATTR_MAP_REC");
    } else if (isWord(access, QLatin1String("rwr"))) {
        attributes.put("CO_ATTR_READ | CO_ATTR_WRITE");
        if (mappable)
            attributes.put(" | CO_ATTR_MAP_TR");
    } else if (isWord(access, QLatin1String("rww"))) {
        attributes.put("CO_ATTR_READ | CO_ATTR_WRITE");
        if (mappable)
            attributes.put(" | CO_ATTR_MAP_REC");
    } else {
        // Takes "rw" and every spelling not named above, an empty one included: full access and,
        // if mappable, both directions.
        attributes.put("CO_ATTR_READ | CO_ATTR_WRITE");
        if (mappable)
            attributes.put(" | CO_ATTR_MAP_TR | CO_ATTR_MAP_REC");
    }
    if (defaultInEds)
        attributes.put(" | CO_ATTR_DEFVAL");
    // The stack checks limits only of the types whose limits are
    // generated; for the others the row's limit positions point nowhere.
    if (limitInEds && hasGeneratedLimits(dataType))
        attributes.put(" | CO_ATTR_LIMIT");
    if (nvStorage)
        attributes.put(" | CO_ATTR_STORE");
    if (compactStart)
        attributes.put(" | CO_ATTR_COMPACT");
    text << attributes.text();
}

// ---------------------------------------------------------------------------
// Object dictionary assignment
// ---------------------------------------------------------------------------

bool ObjDictGenerator::assignObjects()
{
    // Without any line plan nothing is written, not even an empty array.
    if (linePlans().isEmpty())
        return false;
    OutputBuffer &out = text();
    out << "\n/* object dictionary assignment */\n" << constDeclaration("CO_OD_ASSIGN_T")
        << " od_assign[CO_OD_ASSIGN_CNT] = {\n";
    for (const LinePlan &plan : linePlans()) {
        // The rows follow the order of the plans, the same order in which describeObjects numbered
        // its rows. Objects without an assignment row are left out by assignIndex itself.
        for (const ObjectPlan &object : plan.objects)
            assignIndex(out, plan.line, object.index, compactArrayDescription);
    }
    out << "};\n";
    endSection();
    return true;
}

bool ObjDictGenerator::assignIndex(OutputBuffer &out, quint8 line, quint16 index, bool /*compact*/)
{
    const ObjectPlan *object = objectPlan(line, index);
    if (!object || !object->assignRow)
        return false;
    ObjectDataBase::INDEX_DATA_T indexData;
    database->getIndexData(line, index, indexData);
    const char *code = "";
    switch (indexData.objecttype) {
    case 2: code = "CO_ODTYPE_DOM"; break;
    case 7: code = "CO_ODTYPE_VAR"; break;
    case 8: code = "CO_ODTYPE_ARRAY"; break;
    case 9: code = "CO_ODTYPE_STRUCT"; break;
    default: break;
    }
    // The last element is the highest sub-index because subs is ascending. It can be well above
    // the row count written next to it: sub-indices 0 to 16 with a compact run from 1 have two
    // description rows but a highest sub-index of 16.
    const quint8 highest = object->subs.isEmpty() ? 0 : object->subs.last();
    // The entry covers the rows the object has: its own, or with a shared
    // sub-index 0 those of the same object on line 0. Shared sub-objects
    // have no row of their own above line 0, so the count stays within
    // the object's rows.
    const ObjectPlan *line0Object = line != 0 && subData(line, index, 0).sharedlines ? objectPlan(0, index) : nullptr;
    const ObjectPlan *rows = line0Object ? line0Object : object;
    const uint startKey = line0Object ? uint(index) : ((uint(line) << 24) | index);
    out << "\t{ 0x";
    out.hex(index, 4) << "u, ";
    out.number(rows->described) << "u, ";
    out.number(uint(highest)) << "u, " << code << ", ";
    out.number(uint(descriptionStartRows.value(startKey, 0))) << "u },\n";
    return true;
}

// ---------------------------------------------------------------------------
// Static PDO mapping tables
// ---------------------------------------------------------------------------

bool ObjDictGenerator::isStaticMapping(quint8 line, quint16 index)
{
    // The mapping object lies 0x200 above the communication object in both directions: 0x1400
    // belongs to 0x1600 and 0x1800 to 0x1A00.
    const quint16 mapIndex = quint16(index + 0x200);
    bool exists = false;
    const ObjectDataBase::SUBINDEX_DATA_T &data = subData(line, mapIndex, 0, &exists);
    // The mapping counts as static unless its sub-index 0 exists and is "rw" in any letter case. A
    // PDO without a mapping object is therefore static too.
    return !exists || data.accesstype.compare(QLatin1String("rw"), Qt::CaseInsensitive) != 0;
}

QString ObjDictGenerator::variableAddress(const QString &name)
{
    QString address;
    appendVariableAddress(address, name);
    return address;
}

void ObjDictGenerator::appendVariableAddress(QString &out, const QString &name)
{
    // A name that begins with "&" is an address expression already.
    const QString trimmed = name.trimmed();
    // " &buf[2]" becomes "&buf[2]", trimmed and without brackets, whereas "s.value" becomes
    // "&(s.value)". The brackets make the address apply to the whole expression the name may hold.
    if (trimmed.startsWith(QLatin1Char('&'))) {
        out += trimmed;
        return;
    }
    out += QLatin1String("&(");
    out += name;
    out += QLatin1Char(')');
}

QString ObjDictGenerator::getObjectAddress(quint8 line, quint16 index, quint8 sub)
{
    bool exists = false;
    const ObjectDataBase::SUBINDEX_DATA_T &data = subData(line, index, sub, &exists);
    // A mapping entry may name an object that the line does not have; the table then gets a null
    // pointer in its place.
    if (!exists)
        return QStringLiteral("NULL");
    // The typed array that holds the value (a bit field in that of the
    // stack type holding it); other types by their short name.
    const DataTypeTable::Row *row = DataTypeTable::find(data.datatype);
    const bool numeric = row && row->valueTable && row->kind != DataTypeTable::Kind::Text
        && row->kind != DataTypeTable::Kind::Domain;
    const QString family = numeric ? QString::fromLatin1(row->valueTable)
                                   : COHelper::index2DataTypeShortString(data.datatype).toLower();
    switch (data.implementation) {
    case 0:
        return QStringLiteral("&od_%1[%2]")
            .arg(family)
            .arg(variablePositions.value(key(data.sharedlines ? 0 : line, index, sub), 0));
    case 1:
        return QStringLiteral("&od_const_%1[%2]").arg(family).arg(constPositions.value(key(line, index, sub), 0));
    case 2: {
        return variableAddress(Helper::substituteVariables(data.varname, index, sub));
    }
    default:
        return QStringLiteral("0");
    }
}

quint16 ObjDictGenerator::getTPDO(quint8 line, quint32 mappingValue)
{
    quint16 result = 0;
    for (quint16 index : database->getIndices(line, 0x1A00, 0x1BFF)) {
        for (quint8 sub : database->getSubIndices(line, index, 1)) {
            // The whole 32-bit entry is compared, so index, sub-index and bit length must all
            // agree. If several TPDOs map the object, the one with the highest position in the
            // list wins; 0 means that none does.
            if (valueOf(CAN::UNSIGNED32, subData(line, index, sub).defaultvalue) == mappingValue)
                result = quint16(index - 0x19FF);
        }
    }
    return result;
}

ObjDictGenerator::PDO_MappingDesc_T ObjDictGenerator::rpdoDescription(quint8 line, quint16 commIndex)
{
    PDO_MappingDesc_T desc;
    const quint16 mapIndex = quint16(commIndex + 0x200);
    desc.mappedCount = quint8(valueOf(CAN::UNSIGNED8, subData(line, mapIndex, 0).defaultvalue));
    // Above 64 the number cannot be a count of entries, so only the first entry is read while the
    // original number is kept for output: 255 gives mappedCount 255 and entryCount 1. The same
    // rule is repeated in mappedImplementations and createMappingTables and has to stay equal in
    // all of them.
    desc.entryCount = desc.mappedCount > 64 ? 1 : desc.mappedCount;
    for (int k = 1; k <= desc.entryCount; ++k) {
        bool exists = false;
        const ObjectDataBase::SUBINDEX_DATA_T &entry = subData(line, mapIndex, quint8(k), &exists);
        const quint32 value = exists ? quint32(valueOf(CAN::UNSIGNED32, entry.defaultvalue)) : 0;
        PDO_MappingDesc_T::Entry &e = desc.entries[k - 1];
        e.mappingValue = value;
        // A mapping value holds the index in the upper 16 bits, then the sub-index, then the
        // length in bits: 0x62000108 is object 0x6200, sub-index 1, 8 bits. The cast to quint8
        // cuts off the index bits left after the shift. An entry that does not exist counts as 0.
        e.variableName = getObjectAddress(line, quint16(value >> 16), quint8(value >> 8));
        e.length = quint8(value & 0xFF);
        e.used = 1;
    }
    return desc;
}

bool ObjDictGenerator::updatePdoVarName(quint8 line, quint16 index, QString &name)
{
    // Takes effect for every line, also for those that return just below without a look at the
    // tables.
    database->setDescriptionSettingsLine(line);
    if (line >= 32)
        return true;
    // The description is built anew and searched among those createMappingTables kept, so that
    // method has to run first, on unchanged data. The position is the number in the table's name:
    // position 2 gives "&mapTableRPDO" plus the line suffix plus "2". If nothing matches, name
    // keeps its value; this also happens with routing, where the list stays empty.
    const int position = rpdoMappingTables[line].indexOf(rpdoDescription(line, index));
    if (position >= 0)
        name = QStringLiteral("&mapTableRPDO") + lineSuffix(line) + QString::number(position);
    return true;
}

QSet<quint8> ObjDictGenerator::mappedImplementations(quint16 dataType)
{
    QSet<quint8> kinds;
    // In this mode the answer is an empty set for every data type, without a look at the mappings.
    if (camMode)
        return kinds;
    for (quint8 line : linesWithObjects(2)) {
        const QList<quint16> pdos = database->getIndices(line, 0x1400, 0x15FF) + database->getIndices(line, 0x1800, 0x19FF);
        for (quint16 index : pdos) {
            if (!isStaticMapping(line, index))
                continue;
            const quint16 mapIndex = quint16(index + 0x200);
            const quint8 count = quint8(valueOf(CAN::UNSIGNED8, subData(line, mapIndex, 0).defaultvalue));
            const int entries = count > 64 ? 1 : count;
            for (int k = 1; k <= entries; ++k) {
                bool exists = false;
                const ObjectDataBase::SUBINDEX_DATA_T &entry = subData(line, mapIndex, quint8(k), &exists);
                const quint32 value = exists ? quint32(valueOf(CAN::UNSIGNED32, entry.defaultvalue)) : 0u;
                // exists is reused here and from now on tells about the mapped object, not about
                // the mapping entry.
                const ObjectDataBase::SUBINDEX_DATA_T &target =
                    subData(line, quint16(value >> 16), quint8(value >> 8), &exists);
                // The object's own data type is compared, not the stack type it is generated as. A
                // bit field is therefore not found under the type that holds it.
                if (exists && target.datatype == dataType)
                    kinds.insert(target.implementation);
            }
        }
    }
    return kinds;
}

void ObjDictGenerator::createMappingTables()
{
    const QList<quint8> lines = linesWithObjects(2);
    int width = 0;
    quint32 routing = 0;
    for (quint8 line : lines) {
        // Finds the largest number of mapping entries among all lines and both directions, leaving
        // out sub-index 0. Every table is filled up to this width: with nine sub-indices in the
        // largest mapping object, width is 8 and a table with three entries gets five NULL rows.
        for (quint16 index : database->getIndices(line, 0x1600, 0x17FF) + database->getIndices(line, 0x1A00, 0x1BFF))
            width = qMax(width, int(database->getSubIndices(line, index, 0).size()) - 1);
        // Summed over all lines before the first table is written, because a single routing entry
        // on one line changes the form of the RPDO tables on every line.
        routing += quint32(database->getSubIndices(line, 0x1F2C, 1).size());
    }
    const bool bitwise = cUnsigned(settingText("bitwise_mapping"), 32) != 0;
    // The low byte of the mapping value is the length in bits. Without bitwise mapping it is
    // turned into bytes, so 0x10 gives 2 instead of 16.
    auto lengthText = [bitwise](quint32 value) { return bitwise ? value & 0xFF : (value & 0xFF) >> 3; };
    auto emptyRows = [width](QString &t, int used, const QString &zeroList) {
        for (int row = used; row < width; ++row) {
            t += QLatin1String("\t\t{NULL, (UNSIGNED8)0u, CO_FALSE, 0ul") + zeroList + QLatin1Char('}');
            // Only the last row goes without a comma. The used rows written before always end with
            // one, which C allows at the end of an initialiser.
            if (row + 1 < width)
                t += QLatin1Char(',');
            t += QLatin1Char('\n');
        }
    };
    auto readCount = [this](quint8 line, quint16 mapIndex) {
        return quint8(valueOf(CAN::UNSIGNED8, subData(line, mapIndex, 0).defaultvalue));
    };
    auto mappingValue = [this](quint8 line, quint16 mapIndex, int k) {
        bool exists = false;
        const ObjectDataBase::SUBINDEX_DATA_T &entry = subData(line, mapIndex, quint8(k), &exists);
        return exists ? quint32(valueOf(CAN::UNSIGNED32, entry.defaultvalue)) : 0u;
    };
    const QString close = QStringLiteral("\t}\n};\n");
    const QString tpdoHead = QLatin1String("static ") + constDeclaration("PDO_TR_MAP_TABLE_T") + QLatin1String("\tmapTableTPDO");
    const QString rpdoHead = QLatin1String("static ") + constDeclaration("PDO_REC_MAP_TABLE_T") + QLatin1String("\tmapTableRPDO");
    // Version 4 of the stack writes the count of a routing table without
    // the unsigned suffix.
    const QString routingCountSuffix = isV4() ? QString() : QStringLiteral("u");

    QString t = QStringLiteral("\n/* static PDO mapping tables */\n");
    for (quint8 line : lines) {
        // The list outlives this method for updatePdoVarName, so entries of an earlier run have to
        // go; they would shift the positions that number the tables.
        rpdoMappingTables[line].clear();
        const QString suffix = lineSuffix(line);

        for (quint16 index : database->getIndices(line, 0x1800, 0x19FF)) {
            if (!isStaticMapping(line, index))
                continue;
            // TPDO tables are named after the PDO number counted from 1: 0x1800 gives 1. Each
            // static TPDO has its own table, even if two mappings are equal.
            const int n = index - 0x17FF;
            const quint16 mapIndex = quint16(index + 0x200);
            t += QStringLiteral("/* Mapping table TPDO %1*/\n").arg(n);
            const quint8 count = readCount(line, mapIndex);
            // A count of 0 still gets its (empty) table: the start-up call
            // names a table for every PDO with a static mapping.
            t += tpdoHead + suffix + QString::number(n) + QLatin1String(" = {\n");
            t += QStringLiteral("\t(UNSIGNED8)%1u,\n\t{\n").arg(count);
            const int entries = count > 64 ? 1 : count;
            for (int k = 1; k <= entries; ++k) {
                const quint32 value = mappingValue(line, mapIndex, k);
                const quint16 dt =
                    generatedAs(database->getSubIndexDatatype(line, quint16(value >> 16), quint8(value >> 8)));
                t += QStringLiteral("\t\t{%1, %2u, %3, 0x%4UL },\n")
                         .arg(getObjectAddress(line, quint16(value >> 16), quint8(value >> 8)))
                         .arg(lengthText(value))
                         .arg(QLatin1String(dt <= 8 || dt == 16 ? "CO_TRUE" : "CO_FALSE"))
                         .arg(value, 8, 16, QLatin1Char('0'));
            }
            emptyRows(t, entries, QString());
            t += close;
        }

        // Without routing, RPDOs with equal mappings share one table, numbered from 0 in the order
        // of first appearance. If RPDO 1 and 3 map the same and RPDO 2 differs, tables 0 and 1 are
        // written. The name thus carries no PDO number, and updatePdoVarName is needed to find the
        // table of a PDO.
        if (routing == 0) {
            for (quint16 index : database->getIndices(line, 0x1400, 0x15FF)) {
                if (!isStaticMapping(line, index))
                    continue;
                const PDO_MappingDesc_T desc = rpdoDescription(line, index);
                if (!rpdoMappingTables[line].contains(desc))
                    rpdoMappingTables[line] << desc;
            }
            for (int n = 0; n < rpdoMappingTables[line].size(); ++n) {
                const PDO_MappingDesc_T &desc = rpdoMappingTables[line].at(n);
                t += QLatin1String("/* unique rpdo defintion */\n");
                t += rpdoHead + suffix + QString::number(n) + QLatin1String(" = {\n");
                t += QStringLiteral("\t(UNSIGNED8)%1u,\n\t{\n").arg(desc.mappedCount);
                int used = 0;
                for (int k = 0; k < desc.entryCount; ++k) {
                    const PDO_MappingDesc_T::Entry &e = desc.entries[k];
                    if (!e.used)
                        continue;
                    ++used;
                    t += QStringLiteral("\t\t{%1, %2u, CO_TRUE, 0x%3UL },\n")
                             .arg(e.variableName)
                             .arg(lengthText(e.mappingValue))
                             .arg(e.mappingValue, 8, 16, QLatin1Char('0'));
                }
                emptyRows(t, used, QString());
                t += close;
            }
        } else {
            // Fills the routing column of the empty rows with one zero per line, so that it has as
            // many elements as the lists of the used rows: three lines give ",{0,0,0}". The
            // leading comma is part of it because emptyRows appends it straight after the last
            // field.
            QString zeroList = QStringLiteral("{");
            for (int i = 0; i < lines.size(); ++i)
                zeroList += (i > 0 ? QStringLiteral(",0") : QStringLiteral("0"));
            zeroList = QLatin1Char(',') + zeroList + QLatin1Char('}');
            for (quint16 index : database->getIndices(line, 0x1400, 0x15FF)) {
                if (!isStaticMapping(line, index))
                    continue;
                // With routing each RPDO keeps its own table, since the routing list belongs to
                // the entries. The number is the PDO number counted from 1, not a position as
                // above.
                const int n = index - 0x13FF;
                const quint16 mapIndex = quint16(index + 0x200);
                t += QStringLiteral("/* Mapping table RPDO %1*/\n").arg(n);
                const quint8 count = readCount(line, mapIndex);
                t += rpdoHead + suffix + QString::number(n) + QLatin1String(" = {\n");
                t += QStringLiteral("\t(UNSIGNED8)%1%2,\n\t{\n").arg(count).arg(routingCountSuffix);
                const int entries = count > 64 ? 1 : count;
                for (int k = 1; k <= entries; ++k) {
                    const quint32 value = mappingValue(line, mapIndex, k);
                    const quint16 mIndex = quint16(value >> 16);
                    const quint8 mSub = quint8(value >> 8);
                    QString list = QStringLiteral("{");
                    for (int i = 0; i < lines.size(); ++i) {
                        const quint8 other = lines.at(i);
                        bool exists = false;
                        const ObjectDataBase::SUBINDEX_DATA_T &d = subData(other, mIndex, mSub, &exists);
                        const quint16 tpdo = exists && d.sharedlines ? getTPDO(other, value) : 0;
                        list += (i > 0 ? QStringLiteral(",") : QString()) + QString::number(tpdo);
                    }
                    list += QLatin1Char('}');
                    t += QStringLiteral("\t\t{%1, %2u, CO_TRUE, 0x%3UL, %4 },\n")
                             .arg(getObjectAddress(line, mIndex, mSub))
                             .arg((value & 0xFF) >> 3)
                             .arg(value, 8, 16, QLatin1Char('0'))
                             .arg(list);
                }
                emptyRows(t, entries, zeroList);
                t += close;
            }
        }
    }
    t += QLatin1Char('\n');
    write(t);
}

// ---------------------------------------------------------------------------
// Data type structure
// ---------------------------------------------------------------------------

bool ObjDictGenerator::initDataTypeStructure()
{
    QString t = QStringLiteral("\n/**********************************************************************/\n"
                               "/* Structure for all OD variables */\n");
    // The initialiser goes by position, so the calls below have to keep the order of the members
    // of CO_OD_DATA_VARIABLES_T. A table that does not exist must still be written as NULL;
    // leaving it out would move every later pointer to the wrong member.
    t += stackName(StackName::Const) + QLatin1String(" CO_OD_DATA_VARIABLES_T od_data_variables = {\n");
    bool first = true;
    // One flag stands for all arrays of a kind, which are either all named or all NULL. The comma
    // is written before each entry but the first, so an #ifdef block that is compiled out takes
    // its commas along. For this to work the first entry must stay outside such a block.
    auto entry = [&t, &first](bool flag, std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (first)
                t += flag ? QStringLiteral("   &%1[0]\n").arg(QLatin1String(name)) : QStringLiteral("   NULL\n");
            else
                t += flag ? QStringLiteral("    , &%1[0]\n").arg(QLatin1String(name)) : QStringLiteral("    , NULL\n");
            first = false;
        }
    };
    const QString ext = QStringLiteral("#ifdef CO_EXTENDED_DATA_TYPES\n");
    const QString extEnd = QStringLiteral("#endif /* CO_EXTENDED_DATA_TYPES */\n");
    // The flags must be final at this point: each one decides whether the structure refers to an
    // array by name, and that array then has to exist in the generated source.
    entry(hasConstU8, {"od_const_u8"});
    entry(hasConstU16, {"od_const_u16"});
    entry(hasConstU32, {"od_const_u32"});
    entry(hasConstR32, {"od_const_r32"});
    t += ext;
    entry(hasConstU24, {"od_const_u24"});
    entry(hasConstU40, {"od_const_u40"});
    entry(hasConstU48, {"od_const_u48"});
    entry(hasConstU64, {"od_const_u64"});
    t += extEnd;
    entry(hasManagedU8, {"od_u8"});
    entry(hasManagedU16, {"od_u16"});
    entry(hasManagedU32, {"od_u32"});
    entry(hasManagedR32, {"od_r32"});
    t += ext;
    entry(hasManagedU24, {"od_u24"});
    entry(hasManagedU40, {"od_u40"});
    entry(hasManagedU48, {"od_u48"});
    entry(hasManagedU64, {"od_u64"});
    t += extEnd;
    entry(hasConstI8, {"od_const_i8"});
    entry(hasConstI16, {"od_const_i16"});
    entry(hasConstI32, {"od_const_i32"});
    entry(hasManagedI8, {"od_i8"});
    entry(hasManagedI16, {"od_i16"});
    entry(hasManagedI32, {"od_i32"});
    entry(hasPtrU8, {"od_ptr_u8"});
    entry(hasPtrU16, {"od_ptr_u16"});
    entry(hasPtrU32, {"od_ptr_u32"});
    t += ext;
    entry(hasPtrU24, {"od_ptr_u24"});
    entry(hasPtrU40, {"od_ptr_u40"});
    entry(hasPtrU48, {"od_ptr_u48"});
    entry(hasPtrU64, {"od_ptr_u64"});
    t += extEnd;
    entry(hasPtrI8, {"od_ptr_i8"});
    entry(hasPtrI16, {"od_ptr_i16"});
    entry(hasPtrI32, {"od_ptr_i32"});
    entry(hasPtrR32, {"od_ptr_r32"});
    // String constants take two members, the texts and their lengths. String variables take a
    // third one for the actual length, so the number of names in a call matters as much as the
    // order of the calls.
    entry(hasConstVisString, {"od_const_vis_string", "od_const_vis_string_len"});
    entry(hasVisString, {"od_vis_string", "od_vis_string_len", "od_vis_string_actLen"});
    t += QLatin1String("#ifdef CO_UTF8_DATA_TYPE\n");
    entry(hasConstUtf8String, {"od_const_utf8_string", "od_const_utf8_string_len"});
    entry(hasUtf8String, {"od_utf8_string", "od_utf8_string_len", "od_utf8_string_actLen"});
    t += QLatin1String("#endif\n");
    // Octet strings and domains have no constant counterpart in the structure, only the three
    // arrays of the variable form.
    entry(hasOctetString, {"od_octet_string", "od_octet_string_len", "od_octet_string_actLen"});
    entry(hasDomain, {"od_domain", "od_domain_len", "od_domain_actLen"});
    t += QLatin1String("};\n\n");
    write(t);
    return true;
}
